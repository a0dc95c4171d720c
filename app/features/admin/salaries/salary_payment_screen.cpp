/*
 * Lets a user enter a new salary payment or change a stored one. The editor runs the load, which
 * reads the ledgers and, for an edit, the payment, puts them into the members and then builds the
 * page from those members. A change of employee or month goes through loadPayable, which asks the
 * server for the amount and holds back saving until the answer for that very choice is in. Members
 * hold the state and showState carries it to the widgets, so it has to run after a change they
 * should show. A save sends what body() makes of the form; afterwards an edit leaves for the list,
 * while a new payment goes on to the next one.
 */
#include "features/admin/salaries/salary_payment_screen.h"

#include "core/endpoints/hr_api.h"
#include "core/models/json_values.h"
#include "core/models/money.h"
#include "core/support/async.h"
#include "shared/admin_ui/action_buttons.h"
#include "shared/admin_ui/field_refusals.h"
#include "shared/admin_ui/month_field.h"
#include "features/admin/router.h"
#include "shared/admin_ui/employee_selector.h"
#include "shared/admin_ui/staff_inputs.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/numbers.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/text_controller.h"
#include "theme/theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <coroutine>
#include <cstdint>
#include <memory>

namespace zorvane {

namespace {
namespace salary_payment {

constexpr double kNarrowWidth = 200;
constexpr double kLedgerWidth = 240;
constexpr double kTypeWidth = 220;
constexpr double kNotesWidth = 320;
constexpr int kPayableWidth = 520;
constexpr int kPayablePadding = 10;

const QString kRegular = QStringLiteral("Regular Payment");
const QString kAdvance = QStringLiteral("Advance Payment");

// A month is held as its first day, so two dates of one month compare equal: 17 March becomes 1
// March.
QDate thisMonth()
{
    const QDate today = FieldClock::today();
    return QDate(today.year(), today.month(), 1);
}

// The grouping commas go, so that the field holds a plain number: "12,500" becomes "12500".
QString typedAmount(const Json& value) { return moneyText(value).remove(u','); }

// Whether the ledger of `id` among `ledgers` is the cash ledger (a cash payment has no cheque).
bool isCashLedger(const JsonRows& ledgers, std::optional<qint64> id)
{
    if (!id)
        return false;
    // The first row with the id decides, and the name must match exactly: a ledger named "cash" or
    // "Cash Box" is treated as a bank ledger and keeps its cheque.
    for (const Json& ledger : ledgers)
        if (asInt(member(ledger, "id")) == *id)
            return asText(member(ledger, "name")) == QStringLiteral("Cash");
    return false;
}

// A stored payment as the page would send it back untouched, to tell what another user changed
// since the page loaded it from what this user changed.
Json storedBody(const Json& p, const JsonRows& ledgers)
{
    // The keys and the trimming here mirror body(). A key added or formed differently in only one
    // of the two would look like a change although nobody touched the field.
    const std::optional<QDate> forMonth = writtenDay(member(p, "forMonth"));
    const QDate month = forMonth ? QDate(forMonth->year(), forMonth->month(), 1) : QDate();
    const qint64 ledgerId = asInt(member(p, "ledgerId"));
    const bool cash = isCashLedger(ledgers, ledgerId);
    const std::optional<QDate> chequeDate = writtenDay(member(p, "chequeDate"));
    Json body = Json::object();
    body["employeeId"] = asInt(member(p, "employeeId"));
    body["month"] = hrMonth(month).toStdString();
    body["voucherNo"] = asText(member(p, "voucherNo")).trimmed().toStdString();
    body["amount"] = Money::of(member(p, "amount")).value_or(Money()).json();
    body["ledgerId"] = ledgerId;
    body["chequeNo"] = cash ? std::string() : asText(member(p, "chequeNo")).trimmed().toStdString();
    // A cash ledger, a missing date and an unreadable one all give null, as in body(), so a cheque
    // date left on a cash payment does not count as a difference.
    body["chequeDate"] =
        (cash || !chequeDate || !chequeDate->isValid()) ? Json(nullptr) : Json(ymd(*chequeDate).toStdString());
    // Anything but the exact text "advance", a missing value included, counts as "normal";
    // takeStored reads it the same way.
    body["paymentType"] = member(p, "paymentType") == Json("advance") ? "advance" : "normal";
    body["narration"] = asText(member(p, "narration")).trimmed().toStdString();
    return body;
}

// The cast is unchecked, so this may only be given a box whose child is an AppTextField, as the
// boxes from hrText are here.
AppTextField* textOf(FieldBox* box) { return static_cast<AppTextField*>(box->child()); }

}  // namespace salary_payment
}  // namespace

namespace sp = salary_payment;

// The four text controllers belong to the screen and not to the page, so their text lives on when
// buildPage replaces the fields that show it.
SalaryPaymentScreen::SalaryPaymentScreen(std::optional<qint64> id, QWidget* parent)
    : QWidget(parent),
      id_(id),
      month_(sp::thisMonth()),
      voucher_(new TextController(QString(), this)),
      amount_(new TextController(QString(), this)),
      chequeNo_(new TextController(QString(), this)),
      notes_(new TextController(QString(), this))
{
    formHolder_ = new QWidget;
    auto* holderColumn = new QVBoxLayout(formHolder_);
    holderColumn->setContentsMargins(0, 0, 0, 0);
    // The sign is needed to make the editor, so it comes first. Its action reads editor_ only when
    // it is called, by which time the editor is set.
    auto* sign = new LoadSign([this] { runDetached(editor_->load()); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sign);
    layout->addWidget(formHolder_);

    editor_ = new RecordEditor(this, formHolder_, sign, editorOptions());
    connect(editor_, &RecordEditor::saved, this, [this] {
        // Only an edit leaves the screen; a new payment stays on the same form, ready for the next
        // one.
        if (id_) {
            if (Router* router = Router::of(this))
                router->go(QStringLiteral("/hr/payments"));
            return;
        }
        runDetached(startNext());
    });
}

// Callbacks that await a reply work from copies of the API and the id, and reach the screen only
// through a QPointer that they test first, because the screen can be closed while a request is
// under way.
RecordEditorOptions SalaryPaymentScreen::editorOptions()
{
    const std::optional<qint64> id = id_;
    const QPointer<SalaryPaymentScreen> self(this);
    const PageApi api = api_;
    RecordEditorOptions options;
    // The payment as last read: what a save writes the changes over. The record names its month
    // otherwise than the body ("forMonth"), so only the body's keys go, each left alone as it came.
    const auto record = id ? std::make_shared<Json>(Json::object()) : std::shared_ptr<Json>();
    // The editor, the load and the reread share this one object. The callbacks assign into it and
    // never swap the pointer, so the editor sees the newest record. For a new payment it is null.
    options.record = record;
    options.keys = EditKeys::Form;
    // The ledgers, and for an edit the stored payment; the payable amount is not asked by the
    // first load (an edit keeps its stored amount until the employee or the month changes).
    options.load = [self, api, id, record]() -> QCoro::Task<std::function<void()>> {
        AdminApi local = apiIn(api);
        const JsonRows ledgers = co_await local.hr().cashBankLedgers();
        std::optional<Json> payment;
        if (id) {
            Json stored = co_await local.hr().salaryPayment(*id);
            payment = std::move(stored);
        }
        // The screen is touched only in this returned function. If either read throws, it is never
        // made, and the form and the ledgers stay as they were.
        co_return [self, ledgers, payment, record] {
            if (!self)
                return;
            if (record && payment)
                *record = *payment;
            self->ledgers_ = ledgers;
            // The first ledger is the default, and takeStored then replaces it with the stored
            // one, so this has to come before it. With no ledgers the choice stays empty and
            // body() sends 0.
            self->ledgerId_ =
                ledgers.empty() ? std::nullopt : std::optional<qint64>(asInt(member(ledgers.front(), "id")));
            if (payment)
                self->takeStored(*payment);
            // This comes last because the selector, the month, the ledger, the cheque date and the
            // payment type take their starting values from the members while they are built.
            self->buildPage();
        };
    };
    options.body = [this] { return body(); };
    // What the page fills in by itself is no edit: on a new payment the selector picks an
    // employee and the server proposes the amount; on a stored one the employee and month
    // are the record's own.
    options.unsaved = [this] { return typedWork(); };
    // A typed amount that does not read as a number would be saved as 0.
    options.check = [this] {
        return Money::refused(amount_->text()) ? numberRefusal(QStringLiteral("amount"), amount_->text(), false)
                                                 : FieldErrors{};
    };
    options.showErrors = [this](const FieldErrors& errors) {
        // The errors are kept in a member because showState also runs for other reasons, such as a
        // change of ledger, and has to draw them again each time.
        fieldErrors_ = errors;
        showState();
    };
    options.send = [api, id](Json sent) -> QCoro::Task<QString> {
        // The amount goes as a number, also when the stored one came as text.
        if (sent.contains("amount") && !sent["amount"].is_number())
            sent["amount"] = Money::typedOrZero(asText(sent["amount"])).json();
        AdminApi local = apiIn(api);
        co_await local.hr().saveSalaryPayment(sent, id);
        co_return QString();
    };
    options.savedMessage = id ? QStringLiteral("Salary payment updated.") : QStringLiteral("Salary payment saved.");
    options.notSavedMessage = QStringLiteral("The salary payment was not saved.");
    // The saved handler in the constructor decides what follows: an edit leaves the page and a new
    // payment empties its fields, so the saved record need not be shown again.
    options.reloadAfterSave = false;
    // "New": the form of an empty payment, made anew on the ledgers read.
    options.afresh = [self] {
        if (self)
            self->reset();
    };
    if (id) {
        // Someone else may have changed the payment since it was loaded: what this user left
        // alone goes back as the server holds it now.
        options.reread = [self, api, id, record]() -> QCoro::Task<Json> {
            AdminApi local = apiIn(api);
            const Json fresh = co_await local.hr().salaryPayment(*id);
            *record = fresh;
            // If the screen has gone there are no ledgers to look in, so no ledger counts as cash
            // and the cheque details stay as stored.
            co_return sp::storedBody(fresh, self ? self->ledgers_ : JsonRows{});
        };
    } else {
        options.bookedMessage = QStringLiteral("Salary payment saved.");
        options.notSavedMessage = QStringLiteral("The salary payment was not saved.");
        // A new payment stands among the month's payments of the campus (every page of them),
        // by its employee, voucher and amount; an equal one may stand already, so those are
        // counted before it goes.
        options.readBack.rows = [self, api](Json sent) -> QCoro::Task<JsonRows> {
            // Without a campus the list cannot be asked for. Throwing keeps that apart from an
            // empty list, which would mean that the payment is not there.
            const std::optional<qint64> campus = self ? self->campusId_ : std::nullopt;
            if (!campus)
                throw ApiException(kNothingReadAgain);
            const QString month = asText(member(sent, "month"));
            JsonRows payments;
            for (int page = 1;; ++page) {
                AdminApi local = apiIn(api);
                const Json reply = co_await local.hr().salaryPayments(*campus, month, page);
                const JsonRows rows = rowsOf(reply, "items");
                payments.insert(payments.end(), rows.begin(), rows.end());
                // Stops at an empty page or once the pages read cover the total. With 20 rows a
                // page and a total of 45, pages 1 and 2 cover 20 and 40, so page 3 is read and 60
                // ends the loop. The empty page check ends it even if the total is larger than
                // what can be read.
                if (rows.empty() || std::int64_t(page) * RecordList::kPageSize >= asInt(member(reply, "total")))
                    break;
            }
            co_return payments;
        };
        // The three values come from the body that was sent and not from the form, so typing in
        // the meantime cannot change what is looked for.
        options.readBack.records = [](const Json& sent) {
            return JsonRows{Json{{"employeeId", member(sent, "employeeId")},
                                 {"voucherNo", member(sent, "voucherNo")},
                                 {"amount", member(sent, "amount")}}};
        };
        options.readBack.repeats = true;
        // Once the check has told, what the employee is owed is read again.
        options.onHeld = [self](bool held) {
            // This goes through payableAgain and not straight to loadPayable, which would write
            // the proposed amount over the one the user typed.
            if (self && !held)
                runDetached(self->payableAgain());
        };
    }
    return options;
}

// Fills members and text controllers only. It has to run before buildPage, since the month,
// ledger, date and type widgets are not updated from here.
void SalaryPaymentScreen::takeStored(const Json& p)
{
    campusId_ = asInt(member(p, "campusId"));
    employeeId_ = asInt(member(p, "employeeId"));
    const std::optional<QDate> forMonth = writtenDay(member(p, "forMonth"));
    month_ = forMonth ? QDate(forMonth->year(), forMonth->month(), 1) : sp::thisMonth();
    voucher_->setText(asText(member(p, "voucherNo")));
    chequeNo_->setText(asText(member(p, "chequeNo")));
    notes_->setText(asText(member(p, "narration")));
    amount_->setText(sp::typedAmount(member(p, "amount")));
    // Read back from the controller, so it equals the field's text exactly and typedWork sees no
    // edit until someone types.
    proposedAmount_ = amount_->text();
    ledgerId_ = asInt(member(p, "ledgerId"));
    const std::optional<QDate> chequeDate = writtenDay(member(p, "chequeDate"));
    chequeDate_ = chequeDate ? *chequeDate : QDate();
    paymentType_ = member(p, "paymentType") == Json("advance") ? QStringLiteral("advance") : QStringLiteral("normal");
    // The stored amount is this employee's and month's until either is changed.
    payableFor_ = std::pair(*employeeId_, month_);
}

void SalaryPaymentScreen::start()
{
    runDetached(editor_->load());
}

bool SalaryPaymentScreen::isReady() const { return editor_->sign()->state() != LoadSign::State::Loading; }

// Both showState and body() go by this, so the cheque number is read-only in just the cases where
// it is sent empty.
bool SalaryPaymentScreen::isCash() const
{
    return sp::isCashLedger(ledgers_, ledgerId_);
}

// Makes a whole new page from the members, after each load and on reset. The widget pointers then
// refer to the new fields, and the old page is deleted.
void SalaryPaymentScreen::buildPage()
{
    const bool edit = id_.has_value();
    auto* formBody = new QWidget;
    auto* form = new FormGrid(formBody);
    addPaymentFields(form);
    addPayableLines(form);

    auto* fresh = actionButton(QStringLiteral("New"), QStringLiteral("refresh"), ButtonKind::Outlined);
    fresh->setObjectName(QStringLiteral("new"));
    // "New" starts the payment afresh through the editor: what was on the form counts as
    // unsaved no more.
    connect(fresh, &QPushButton::clicked, editor_, &RecordEditor::startAfresh);
    save_ = filledSaveButton(QStringLiteral("Save"));
    save_->setObjectName(QStringLiteral("save"));
    // Every page has its own save button, so the editor must be given the new one each time; the
    // one before goes with its page.
    editor_->setSaveButton(save_);

    const QString title = edit ? QStringLiteral("Salary Payment Edit") : QStringLiteral("Salary Payments");
    auto* page = new SectionPage(
        title, {new SectionCard(edit ? QStringLiteral("Salary Payment Edit") : QStringLiteral("Add New Payment"),
                                formBody, actionRow({fresh, save_}))});
    page->setProperty("generation", generation_);
    // The form of the generation before goes with its fields.
    for (QWidget* before : formHolder_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        before->deleteLater();
    // The page is added only after the loop, because the layout makes it a child of formHolder_
    // and the loop would then delete it too. The old page is removed with deleteLater since the
    // click on its own "New" button can be what led here.
    formHolder_->layout()->addWidget(page);
    showState();
}

void SalaryPaymentScreen::addPaymentFields(FormGrid* form)
{
    if (api_) {
        selector_ = new EmployeeSelector(*api_, campusId_, employeeId_);
        connect(selector_, &EmployeeSelector::changed, this,
                [this](std::optional<qint64> campusId, std::optional<qint64> employeeId) {
                    campusId_ = campusId;
                    // Compared before employeeId_ is overwritten. A new campus that leaves the
                    // employee as it was asks for no payable amount.
                    const bool another = employeeId != employeeId_;
                    employeeId_ = employeeId;
                    if (selector_)
                        selector_->setChoice(campusId_, employeeId_);
                    if (another)
                        runDetached(loadPayable());
                });
        form->addWidget(selector_, FormSpan::Full);
    }
    auto* month = new MonthField(QStringLiteral("Salary Month:"), month_, sp::kNarrowWidth);
    month->setObjectName(QStringLiteral("month"));
    connect(month, &MonthField::changed, this, [this, month](QDate m) {
        month_ = m;
        // The chosen month is written back, so the field and month_ agree.
        month->setValue(month_);
        runDetached(loadPayable());
    });
    form->addWidget(month);

    HrTextOptions narrow;
    narrow.width = sp::kNarrowWidth;
    FieldBox* voucher = hrText(voucher_, QStringLiteral("Voucher No *"), narrow);
    voucherField_ = sp::textOf(voucher);
    voucherField_->setObjectName(QStringLiteral("voucherNo"));
    form->addWidget(voucher);
    HrTextOptions number = narrow;
    number.number = true;
    FieldBox* amount = hrText(amount_, QStringLiteral("Amount"), number);
    amountField_ = sp::textOf(amount);
    amountField_->setObjectName(QStringLiteral("amount"));
    form->addWidget(amount);

    auto* ledger = new PickDropdown(QStringLiteral("Cash/Bank a/c"), sp::kLedgerWidth);
    ledger->setObjectName(QStringLiteral("ledgerId"));
    PickDropdown::Items items;
    for (const Json& row : ledgers_)
        items.append({asInt(member(row, "id")), asText(member(row, "name"))});
    ledger->setItems(items);
    ledger->setValue(ledgerId_);
    // The cheque number depends on the ledger, so the state is shown again. Text already typed
    // there is not cleared: body() leaves it out for cash, and it counts again once a bank ledger
    // is picked.
    connect(ledger, &PickDropdown::changed, this, [this](qint64 id) {
        ledgerId_ = id;
        showState();
    });
    form->addWidget(ledger);
    FieldBox* chequeNo = hrText(chequeNo_, QStringLiteral("Check No"), narrow);
    chequeNoField_ = sp::textOf(chequeNo);
    chequeNoField_->setObjectName(QStringLiteral("chequeNo"));
    form->addWidget(chequeNo);
    auto* chequeDate = new DateBox(QStringLiteral("Check Date:"), sp::kNarrowWidth);
    chequeDate->setObjectName(QStringLiteral("chequeDate"));
    chequeDate->setValue(chequeDate_);
    connect(chequeDate, &DateBox::changed, this, [this, chequeDate](QDate date) {
        chequeDate_ = date;
        chequeDate->setValue(date);
    });
    form->addWidget(chequeDate, FormSpan::Normal);
    HrChoiceOptions typeOptions;
    typeOptions.width = sp::kTypeWidth;
    // The choice works with the labels, while paymentType_ holds "advance" or "normal", the values
    // that are sent; both directions are mapped here.
    FieldBox* type = hrChoice(
        QStringLiteral("Payment Type"), paymentType_ == QStringLiteral("advance") ? sp::kAdvance : sp::kRegular,
        {sp::kRegular, sp::kAdvance},
        [this](const QString& picked) {
            paymentType_ = picked == sp::kAdvance ? QStringLiteral("advance") : QStringLiteral("normal");
        },
        typeOptions);
    type->setObjectName(QStringLiteral("paymentType"));
    form->addWidget(type);
    HrTextOptions wide;
    wide.width = sp::kNotesWidth;
    FieldBox* notes = hrText(notes_, QStringLiteral("Notes"), wide);
    sp::textOf(notes)->setObjectName(QStringLiteral("narration"));
    form->addWidget(notes);
}

// The lines are made once per page and start without content; showState fills them and decides
// which are visible.
void SalaryPaymentScreen::addPayableLines(FormGrid* form)
{
    formErrors_ = new QLabel;
    formErrors_->setObjectName(QStringLiteral("formErrors"));
    formErrors_->setTextFormat(Qt::PlainText);
    formErrors_->setWordWrap(true);
    setTextColor(formErrors_, ColorRole::Error);
    form->addWidget(formErrors_, FormSpan::Full);
    // The amount the school proposes is on its way.
    payableBusy_ = progressLine(nullptr);
    payableBusy_->setObjectName(QStringLiteral("payableBusy"));
    payableBusy_->setAccessibleName(QStringLiteral("Loading the payable amount"));
    form->addWidget(payableBusy_, FormSpan::Full);
    payableBox_ = new QLabel;
    payableBox_->setObjectName(QStringLiteral("payable"));
    payableBox_->setTextFormat(Qt::PlainText);
    payableBox_->setWordWrap(true);
    payableBox_->setMaximumWidth(sp::kPayableWidth);
    payableBox_->setContentsMargins(sp::kPayablePadding, sp::kPayablePadding, sp::kPayablePadding,
                                    sp::kPayablePadding);
    setTone(payableBox_, Tone::Danger);
    form->addWidget(payableBox_, FormSpan::Full);
    // An amount that could not be fetched (not one the server refused) can be asked for again.
    payableAgain_ = actionButton(QStringLiteral("Try again"), QStringLiteral("refresh"), ButtonKind::Text);
    payableAgain_->setObjectName(QStringLiteral("payableAgain"));
    payableAgain_->setAccessibleName(QStringLiteral("Fetch the payable amount again"));
    // The button calls loadPayable and not the method payableAgain, which would put the field's
    // present text, empty after a failure, back over the new proposal.
    connect(payableAgain_, &QPushButton::clicked, this, [this] { runDetached(loadPayable()); });
    form->addWidget(payableAgain_, FormSpan::Full);
}

void SalaryPaymentScreen::showState()
{
    // Before the first page is built there is no save button and nothing to show. The other
    // widgets are tested one by one because they go with their page.
    if (!save_)
        return;
    editor_->setCanSave(canSave());
    const QString amountError = fieldErrorFor(fieldErrors_, QStringLiteral("amount"));
    const QString voucherError = fieldErrorFor(fieldErrors_, QStringLiteral("voucherNo"));
    if (amountField_)
        amountField_->setErrorText(amountError.isEmpty() ? std::nullopt : std::optional<QString>(amountError));
    if (voucherField_)
        voucherField_->setErrorText(voucherError.isEmpty() ? std::nullopt : std::optional<QString>(voucherError));
    if (chequeNoField_)
        chequeNoField_->setReadOnly(isCash());
    QStringList lines;
    // These three have no error text of their own on the form, so their messages are gathered
    // here, one to a line.
    for (const char* key : {"employeeId", "month", "ledgerId"}) {
        const QString message = fieldErrorFor(fieldErrors_, QString::fromLatin1(key));
        if (!message.isEmpty())
            lines << message;
    }
    if (formErrors_) {
        formErrors_->setText(lines.join(u'\n'));
        formErrors_->setVisible(!lines.isEmpty());
    }
    if (payableBox_) {
        payableBox_->setText(payableMessage_.value_or(QString()));
        payableBox_->setVisible(payableMessage_.has_value());
    }
    if (payableAgain_)
        payableAgain_->setVisible(payableFailed_ && !payablePending_);
    if (payableBusy_)
        payableBusy_->setVisible(payablePending_);
}

// An empty payableFor_ equals no pair, so saving waits from the moment a request starts. An edit
// can be saved at once, because takeStored sets the pair. A refusal or a failed request also sets
// it, and there it is payableMessage_ that blocks.
bool SalaryPaymentScreen::canSave() const
{
    return !payableMessage_ && !payablePending_ && employeeId_ && payableFor_ == std::pair(*employeeId_, month_);
}

QCoro::Task<void> SalaryPaymentScreen::loadPayable()
{
    if (!employeeId_) {
        // Nothing can be paid to nobody; an answer still on its way is for someone else.
        payableSerial_.invalidate();
        payablePending_ = false;
        payableFailed_ = false;
        payableFor_.reset();
        amount_->setText(QString());
        showState();
        co_return;
    }
    // Each request takes a new ticket and only the latest may write its answer. If March and then
    // April are picked quickly, March's reply is dropped even when it arrives last.
    const auto ticket = payableSerial_.next();
    // Copied before the await, because the employee and the month may change while the reply is on
    // its way.
    const std::pair<qint64, QDate> choice(*employeeId_, month_);
    // The amount on screen belongs to the employee and month it was proposed for.
    if (payableFor_ != choice)
        amount_->setText(QString());
    // Cleared only after the comparison above, which needs the earlier choice. When the same
    // choice is asked again, the amount stays on screen until the answer comes.
    payableFor_.reset();
    payablePending_ = true;
    payableFailed_ = false;
    showState();
    const qint64 employeeId = choice.first;
    const QString month = hrMonth(choice.second);
    const std::optional<qint64> exclude = id_;
    QPointer<SalaryPaymentScreen> self(this);
    const PageApi api = api_;
    try {
        AdminApi local = apiIn(api);
        Json reply = co_await local.hr().payable(employeeId, month, exclude);
        // The screen is tested first, since payableSerial_ is a member of it and must not be read
        // once it is gone.
        if (!self || !payableSerial_.isLatest(ticket))
            co_return;
        payablePending_ = false;
        // Set for a refusal as well: it records which choice was answered, not that the answer was
        // favourable.
        payableFor_ = choice;
        if (member(reply, "ok") == Json(true)) {
            payableMessage_.reset();
            amount_->setText(sp::typedAmount(member(reply, "amount")));
            proposedAmount_ = amount_->text();
        } else {
            payableMessage_ = asText(member(reply, "message"));
        }
    } catch (const std::exception& e) {
        // An outdated request that fails must be dropped too, or its error would block the choice
        // made since.
        if (!self || !payableSerial_.isLatest(ticket))
            co_return;
        payablePending_ = false;
        payableFor_ = choice;
        // No amount is proposed for a payable that is not known.
        amount_->setText(QString());
        payableMessage_ = failureText(e);
        payableFailed_ = true;
    }
    showState();
}

// A missing employee or ledger goes out as 0; canSave holds back a form without an employee. An
// amount that cannot be read would become zero here, which is why the editor's check refuses it
// beforehand.
Json SalaryPaymentScreen::body() const
{
    const bool cash = isCash();
    Json body = Json::object();
    body["employeeId"] = employeeId_.value_or(0);
    body["month"] = hrMonth(month_).toStdString();
    body["voucherNo"] = voucher_->text().trimmed().toStdString();
    body["amount"] = Money::typedOrZero(amount_->text()).json();
    body["ledgerId"] = ledgerId_.value_or(0);
    body["chequeNo"] = cash ? std::string() : chequeNo_->text().trimmed().toStdString();
    body["chequeDate"] = (cash || !chequeDate_.isValid()) ? Json(nullptr) : Json(ymd(chequeDate_).toStdString());
    body["paymentType"] = paymentType_.toStdString();
    body["narration"] = notes_->text().trimmed().toStdString();
    return body;
}

Json SalaryPaymentScreen::typedWork() const
{
    // With 12500 proposed, an untouched amount gives an empty text and a typed 12000 gives
    // "12000"; an emptied field also gives an empty text. The texts are not trimmed as in body(),
    // so even an added space counts as typed work.
    Json form = Json::array({voucher_->text().toStdString(),
                             amount_->text() == proposedAmount_ ? std::string() : amount_->text().toStdString(),
                             ledgerId_.value_or(0), chequeNo_->text().toStdString(), ymd(chequeDate_).toStdString(),
                             paymentType_.toStdString(), notes_->text().toStdString()});
    if (id_) {
        form.push_back(employeeId_.value_or(0));
        form.push_back(ymd(month_).toStdString());
    }
    return form;
}

QCoro::Task<void> SalaryPaymentScreen::payableAgain()
{
    QPointer<SalaryPaymentScreen> self(this);
    // Noted before the await. If startNext runs in the meantime the count differs, and the old
    // amount is not put into the next payment.
    const int nexts = nextStarts_;
    const QString typed = amount_->text();
    co_await loadPayable();
    // With 5000 typed and 8000 now proposed, the field shows 5000 while proposedAmount_ is 8000,
    // so the amount still counts as the user's work. After a refusal or a failure nothing is put
    // back.
    if (self && nextStarts_ == nexts && !payableMessage_)
        amount_->setText(typed);
}

// Keeps the page and, unlike reset, also the cheque date and the payment type. Employee, month and
// ledger stay in both. The payable amount is asked again although the choice is the same, and
// saving waits for that answer.
QCoro::Task<void> SalaryPaymentScreen::startNext()
{
    QPointer<SalaryPaymentScreen> self(this);
    ++nextStarts_;
    voucher_->setText(QString());
    amount_->setText(QString());
    chequeNo_->setText(QString());
    notes_->setText(QString());
    editor_->startAgain();
    // The amount the server proposes for the next payment is no edit either.
    co_await loadPayable();
}

void SalaryPaymentScreen::reset()
{
    // Raised before buildPage, which stamps the number on the new page.
    ++generation_;
    voucher_->setText(QString());
    amount_->setText(QString());
    chequeNo_->setText(QString());
    notes_->setText(QString());
    chequeDate_ = QDate();
    paymentType_ = QStringLiteral("normal");
    payableMessage_.reset();
    payableFailed_ = false;
    // The errors have to go before buildPage, whose call to showState would otherwise put them on
    // the new, empty fields.
    fieldErrors_.clear();
    // This is a plain pointer that does not clear itself, unlike the QPointer members, and its
    // widget goes with the old page.
    selector_ = nullptr;
    buildPage();
}

}  // namespace zorvane
