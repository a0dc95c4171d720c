/*
 * Takes fee payments for several students in one save. A registration number is looked up to a
 * card and a receivable, an amount is entered against it, and add() turns the two into a row of
 * rows_. The record editor then sends the rows as one request, and booked() takes the sent ones
 * off the list and opens the receipt. Two sets of state stay apart: the card being worked on
 * (card_, cardRegNo_, balance_, lateFee_, loaded_) and the list waiting to be saved. refresh()
 * redraws the first and refreshRows() the second, so a change to either must be followed by its
 * own redraw.
 */
#include "features/admin/fees/receive_fee_screen.h"

#include "core/endpoints/fee_setup_api.h"
#include "core/http/errors.h"
#include "core/models/json_values.h"
#include "shared/admin_ui/action_buttons.h"
#include "shared/admin_ui/campus_class_picker.h"
#include "shared/admin_ui/fee_receipt_dialog.h"
#include "shared/admin_ui/record_delete.h"
#include "shared/admin_ui/student_card_box.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/numbers.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/small_inputs.h"
#include "theme/icons.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace zorvane {

namespace {
namespace receive_list {

// Spacing and padding of the figure boxes and the totals, in pixels.
constexpr int kBoxGap = 8;
constexpr int kBoxPadding = 12;
constexpr int kTotalsGap = 10;

const QString kAlreadyAdded = QStringLiteral("Student already added.");
const QString kNoUnpaidFee = QStringLiteral("This student has no unpaid fee.");

// QLabel guesses by default whether its text is rich text. Fixing the format shows characters that
// look like markup as they are.
QLabel* plain(const QString& text = {})
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// One of the two highlighted figures under the card.
QLabel* figureBox()
{
    QLabel* box = plain();
    box->setAttribute(Qt::WA_StyledBackground);
    setSurface(box, Surface::Highest);
    box->setMargin(kBoxPadding);
    box->setAlignment(Qt::AlignCenter);
    kit::setText(box, TextRole::TitleSmall, ColorRole::OnSurface, 700);
    return box;
}

// The whole receivable offered as typed text: no thousands separators.
QString offeredAmount(Money amount) { return amount.typedText(); }

}  // namespace receive_list
}  // namespace

namespace rl = receive_list;

// The build order matters: entryForm() creates add_ and studentList() creates save_, and both
// buttons are handed to the section cards afterwards. The editor comes after the list body it is
// attached to, and the two redraws come last because they write to widgets made by all three
// builders.
ReceiveFeeScreen::ReceiveFeeScreen(std::optional<QString> registrationNo, QWidget* parent)
    : QWidget(parent), receivedOn_(FieldClock::today())
{
    QWidget* formBody = entryForm(registrationNo);
    // The student and the two figures.
    cardBox_ = new StudentCardBox;
    QWidget* figures = figureRow();
    QWidget* listBody = studentList();

    auto* page = new SectionPage(QStringLiteral("Recieve Fee"),
                                 {new SectionCard(QStringLiteral("Recieve Fee"), formBody, add_), withCardGap(cardBox_),
                                  withCardGap(figures),
                                  new SectionCard(QStringLiteral("Students"), listBody, save_)});
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page);

    editor_ = new RecordEditor(this, listBody, new LoadSign({}, listBody), editorOptions());
    editor_->setSaveButton(save_);
    connect(editor_, &RecordEditor::saved, this, [this] { booked(); });
    refresh();
    refreshRows();
}

// Builds the input row and keeps receivedOn_ in step with the date box. The registration number is
// only put in the field here; start() looks it up once the screen has its api.
QWidget* ReceiveFeeScreen::entryForm(const std::optional<QString>& registrationNo)
{
    auto* formBody = new QWidget;
    form_ = new FormGrid(formBody);
    date_ = new DateBox(QStringLiteral("Received on"), 200);
    date_->setObjectName(QStringLiteral("receivedOn"));
    date_->setValue(receivedOn_);
    // A payment cannot be dated later than today.
    date_->setLastDate(FieldClock::today());
    connect(date_, &DateBox::changed, this, [this](QDate day) { receivedOn_ = day; });
    form_->addWidget(date_, FormSpan::Normal);
    // The campus drop-down needs the shell: it moves in when the screen is first shown.
    campusHolder_ = new QWidget;
    auto* holderColumn = new QVBoxLayout(campusHolder_);
    holderColumn->setContentsMargins(0, 0, 0, 0);
    form_->addWidget(campusHolder_, FormSpan::Normal);

    reg_ = new AppTextField(QStringLiteral("Registration No *"));
    reg_->setObjectName(QStringLiteral("registrationNo"));
    reg_->setText(registrationNo.value_or(QString()));
    // The lookup runs as a detached coroutine, so several can be under way at once; lookup() sorts
    // out which one counts.
    connect(reg_, &AppTextField::submitted, this, [this] { runDetached(lookup()); });
    form_->addWidget(new FieldBox(200, reg_));

    amount_ = new AppTextField(QStringLiteral("Receive Amount *"));
    amount_->setObjectName(QStringLiteral("receiveAmount"));
    amount_->setKeyboardKind(KeyboardKind::Number);
    // Enter in the amount field takes the same path as the Add button, so add() makes its own
    // checks and does not lean on the button being enabled.
    connect(amount_, &AppTextField::submitted, this, [this] { add(); });
    form_->addWidget(new FieldBox(180, amount_));

    add_ = actionButton(QStringLiteral("Add"), QStringLiteral("add"), ButtonKind::Filled);
    add_->setObjectName(QStringLiteral("add"));
    connect(add_, &QPushButton::clicked, this, [this] { add(); });
    return formBody;
}

// The two boxes share the width equally through their stretch of 1; refresh() fills in their
// texts.
QWidget* ReceiveFeeScreen::figureRow()
{
    auto* figures = new QWidget;
    auto* figureRow = new QHBoxLayout(figures);
    figureRow->setContentsMargins(0, 0, 0, 0);
    figureRow->setSpacing(rl::kBoxGap);
    amountBox_ = rl::figureBox();
    amountBox_->setObjectName(QStringLiteral("amountBox"));
    lateFeeBox_ = rl::figureBox();
    lateFeeBox_->setObjectName(QStringLiteral("lateFeeBox"));
    figureRow->addWidget(amountBox_, 1);
    figureRow->addWidget(lateFeeBox_, 1);
    return figures;
}

// The column titles here and the cells built in refreshRows() are matched by position, so a column
// added or moved in one must change in the other.
QWidget* ReceiveFeeScreen::studentList()
{
    auto* listBody = new QWidget;
    auto* listColumn = new QVBoxLayout(listBody);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    table_ = new GridTable({QStringLiteral("Reg No"), QStringLiteral("Name"), QStringLiteral("Class"),
                            QStringLiteral("Receiveable"), QStringLiteral("Late Fee"), QStringLiteral("Total"),
                            QStringLiteral("Received"), QStringLiteral("Balance"), QStringLiteral("Action")},
                           QStringLiteral("No record found."));
    listColumn->addWidget(table_);
    listColumn->addSpacing(rl::kTotalsGap);
    totalStudents_ = rl::plain();
    totalStudents_->setObjectName(QStringLiteral("totalStudents"));
    totalAmount_ = rl::plain();
    totalAmount_->setObjectName(QStringLiteral("totalAmount"));
    listColumn->addWidget(totalStudents_);
    listColumn->addWidget(totalAmount_);
    sendBox_ = new QCheckBox(QStringLiteral("Sent mobile Message to parent afer save"));
    sendBox_->setObjectName(QStringLiteral("sendMessage"));
    connect(sendBox_, &QCheckBox::toggled, this, [this](bool on) { sendMessage_ = on; });
    listColumn->addWidget(sendBox_);
    save_ = filledSaveButton(QStringLiteral("Save"));
    save_->setObjectName(QStringLiteral("save"));
    return listBody;
}

// Describes the save to the record editor: what the typed work is, when it may go, how it is sent,
// and how a save whose answer was lost is checked against the school's figures.
RecordEditorOptions ReceiveFeeScreen::editorOptions()
{
    // The students listed are the typed work; the date and the message choice go with them.
    RecordEditorOptions options;
    // Items and keys run in parallel, one of each per row. The keys never reach the request: send
    // uses them to find the rows again, and a key still names the same row after others were added
    // or removed.
    options.body = [this] {
        Json items = Json::array();
        Json keys = Json::array();
        for (const Row& row : rows_) {
            items.push_back(Json{{"registrationNo", row.registrationNo.toStdString()}, {"received", row.received.json()}});
            keys.push_back(row.key);
        }
        return Json{{"items", items}, {"keys", keys}};
    };
    // Refuses an empty list before a request is made.
    options.check = [this] {
        return rows_.isEmpty() ? FieldErrors{{QStringLiteral("items"), QStringLiteral("Add at least one student.")}}
                               : FieldErrors{};
    };
    const QPointer<ReceiveFeeScreen> self(this);
    // The screen can be destroyed while the request runs, so it is held by a QPointer, and what is
    // needed from it is read before the first co_await. The date and the message choice are taken
    // at this moment, while the items come from the listed body.
    options.send = [self](Json listed) -> QCoro::Task<QString> {
        PageApi api = self ? self->api_ : PageApi();
        Json body = Json::object();
        body["receivedOn"] = self ? ymd(self->receivedOn_).toStdString() : std::string();
        body["sendMessage"] = self && self->sendMessage_;
        body["items"] = member(listed, "items");
        // The rows that go out, for the receipt and to leave the list once booked.
        if (self) {
            // Cleared first, so that a second attempt does not leave the rows of the first in it
            // twice. A key whose row is no longer listed adds nothing.
            self->sent_.clear();
            for (const Json& key : member(listed, "keys"))
                for (const Row& row : self->rows_)
                    if (row.key == asInt(key))
                        self->sent_.append(row);
        }
        AdminApi usable = apiIn(api);
        FeeSetupApi fees = usable.feeSetup();
        co_await fees.receiveList(body);
        co_return QString();
    };
    options.savedMessage = QStringLiteral("Information added to database successfully.");
    options.reloadAfterSave = false;
    // Each student sent owes, once booked, what the student owed less what was received; untouched,
    // what the student owed. Each student's receivable, read before the save and again after a
    // lost answer, tells which it was (another payment of the same student meanwhile, or an
    // amount the school took otherwise, cannot be told apart). Booked, the rows leave the list
    // and the receipt opens.
    options.notSavedMessage = QStringLiteral("The fee was not received: what the students owe is unchanged. "
                                             "Save again when ready.");
    // Asks for the receivables one student after another, one request each. If one of them fails,
    // the exception ends the whole reading, so a partial list is never returned.
    options.readBack.rows = [self](Json sent) -> QCoro::Task<JsonRows> {
        if (!self)
            throw ApiException(kNothingReadAgain);
        AdminApi usable = apiIn(self->api_);
        FeeSetupApi fees = usable.feeSetup();
        JsonRows owed;
        // The amounts are given in whole cents, so the comparison with the expected records is
        // between integers.
        for (const Json& item : rowsOf(sent, "items")) {
            const QString reg = asText(member(item, "registrationNo"));
            const Json receivable = co_await fees.receivables(reg);
            owed.push_back(Json{{"registrationNo", reg.toStdString()},
                                {"owes", (Money::held(member(receivable, "balance"))
                                          + Money::held(member(receivable, "lateFee"))).cents()}});
        }
        co_return owed;
    };
    // Each student of the save as the receivable reads once booked.
    options.readBack.records = [self](const Json&) {
        JsonRows records;
        // Relies on sent_ as send filled it. A student who owed 1500.10 plus a late fee of 50.10
        // and paid 1000.00 is expected at 55020 cents; untouched, the reading would give 155020.
        // The minimum keeps the figure from going below zero.
        if (self)
            for (const Row& row : self->sent_) {
                const Money owed = row.balance + row.lateFee;
                records.push_back(Json{{"registrationNo", row.registrationNo.toStdString()},
                                       {"owes", (owed - std::min(row.received, owed)).cents()}});
            }
        return records;
    };
    // add() refuses a number that is already listed, so one registration number stands for one row
    // of the save.
    options.readBack.setsBy = {QStringLiteral("registrationNo")};
    return options;
}

// Only the editor's work counts as busy; a lookup under way does not.
bool ReceiveFeeScreen::isBusy() const { return editor_->isBusy(); }

// Puts the campus picker into the holder that entryForm() left empty, then looks up a number that
// is already in the field, such as the one given to the constructor.
void ReceiveFeeScreen::start()
{
    if (api_) {
        // The campus stays on this screen: requests carry the shell's campus.
        campus_ = new CampusClassPicker(
            *api_, campusesOf(this), std::nullopt, std::nullopt,
            [this](std::optional<qint64> campusId, std::optional<qint64>) { campusId_ = campusId; }, false, false);
        campusHolder_->layout()->addWidget(campus_);
    }
    if (!reg_->text().trimmed().isEmpty())
        runDetached(lookup());
}

// Fetches the card and the receivable of the number in the field and makes them the current
// student. An empty or already listed number clears the card without a request; a failure clears
// it too and shows its text under the field.
QCoro::Task<void> ReceiveFeeScreen::lookup()
{
    const QString reg = reg_->text().trimmed();
    // The ticket is drawn before the early returns, so clearing the field or typing a listed
    // number also outdates a request still running, and its late answer cannot bring the old card
    // back.
    const auto ticket = lookups_.next();
    regError_.reset();
    if (reg.isEmpty()) {
        clearCard();
        refresh();
        co_return;
    }
    if (listed(reg)) {
        regError_ = rl::kAlreadyAdded;
        clearCard();
        refresh();
        co_return;
    }
    refresh();
    if (!api_)
        co_return;

    // Held as locals of the coroutine, so that nothing between the two requests reads a member of
    // a screen that may be gone.
    AdminApi api = *api_;
    FeeSetupApi fees = api.feeSetup();
    QPointer<ReceiveFeeScreen> alive(this);
    Json card;
    Json receivable;
    Money balance;
    Money lateFee;
    // The failure is kept as text and shown only after the check below, since the catch blocks may
    // run when the screen no longer exists.
    std::optional<QString> failure;
    try {
        card = co_await fees.studentCard(reg);
        receivable = co_await fees.receivables(reg);
        // An amount the client cannot hold fails the lookup; it never counts as 0.
        balance = Money::held(member(receivable, "balance"));
        lateFee = Money::held(member(receivable, "lateFee"));
    } catch (const std::exception& e) {
        failure = failureText(e);
    } catch (...) {
        failure = kGenericFailure;
    }
    // A later lookup has the say: its answer, not this one, is the card the rows go to.
    if (!alive || !lookups_.isLatest(ticket))
        co_return;

    if (failure) {
        clearCard();
        regError_ = failure;
        refresh();
        co_return;
    }
    card_ = card;
    // The number that was looked up is kept, not the field's text, which may have been edited
    // while the requests ran.
    cardRegNo_ = reg;
    if (balance > Money()) {
        balance_ = balance;
        lateFee_ = lateFee;
        loaded_ = true;
        // Offers the full debt, which the user may lower: a balance of 1500.10 and a late fee of
        // 50.10 put 1550.20 in the field.
        amount_->setText(rl::offeredAmount(balance + lateFee));
    } else {
        balance_ = Money();
        lateFee_ = Money();
        loaded_ = false;
        amount_->setText(QStringLiteral("0"));
        regError_ = rl::kNoUnpaidFee;
    }
    refresh();
}

// Drops the current student and the figures that go with it, but leaves the registration field and
// the error texts alone. It does not redraw: callers run refresh() afterwards, which also disables
// the amount field and Add.
void ReceiveFeeScreen::clearCard()
{
    card_.reset();
    cardRegNo_.clear();
    balance_ = Money();
    lateFee_ = Money();
    loaded_ = false;
    amount_->setText(QStringLiteral("0"));
}

// The comparison is exact, including letter case; callers pass trimmed text.
bool ReceiveFeeScreen::listed(const QString& registrationNo) const
{
    for (const Row& row : rows_) {
        if (row.registrationNo == registrationNo)
            return true;
    }
    return false;
}

// Checks the amount and moves the current student into the list. Nothing is sent here; the school
// hears of the payment when the list is saved.
void ReceiveFeeScreen::add()
{
    // The payment goes to the student on the card, whatever the input holds by now.
    const QString reg = loaded_ ? cardRegNo_ : reg_->text().trimmed();
    // Both fields are checked before returning, so that two empty fields show their messages
    // together.
    regError_ = reg.isEmpty() ? std::optional<QString>(QStringLiteral("Please enter the registration no."))
                              : std::nullopt;
    amountError_ = amount_->text().trimmed().isEmpty() ? std::optional<QString>(QStringLiteral("Enter received amount."))
                                                       : std::nullopt;
    if (regError_ || amountError_) {
        refresh();
        return;
    }
    // Asked again although lookup() asked already: two lookups of one number can overlap, and the
    // second may answer after the first one's student was added.
    if (listed(reg)) {
        regError_ = rl::kAlreadyAdded;
        refresh();
        return;
    }
    // Text that does not read as a number is turned away here, before it is converted below, and
    // so gets its own message.
    if (Money::refused(amount_->text())) {
        amountError_ = Validators::kNotANumber;
        refresh();
        return;
    }
    // In whole cents: the offered 1550.20 of 1500.10 + 50.10 is exactly what is owed.
    const Money amount = Money::typedOrZero(amount_->text());
    const Money receivable = balance_ + lateFee_;
    // With 1550.20 owed, 1550.20 and 1000.00 pass and 1550.21 is refused. With no student loaded
    // both figures are zero, so a positive amount stops here too.
    if (amount > receivable) {
        amountError_ = QStringLiteral("The received amount is more than the receivable amount (") +
                       receivable.text() + QStringLiteral(").");
        refresh();
        return;
    }
    if (receivable > Money() && amount > Money()) {
        // The row takes its own copy of the figures before clearCard() resets them. nextKey_ moves
        // on with each row, so a student removed and added again gets a new key.
        rows_.prepend(Row{nextKey_++, reg, card_ ? asText(member(*card_, "name")) : QString(),
                          card_ ? asText(member(*card_, "className")) : QString(), balance_, lateFee_,
                          amount});
        reg_->setText(QString());
        clearCard();
        refreshRows();
        // Ready for the next student: the amount field is about to be disabled under the keyboard.
        if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus))
            reg_->setFocus(Qt::OtherFocusReason);
        // The line goes to the top of the list below: said, so that the press is not met by silence.
        showSnack(this, QStringLiteral("%1 added to the list.").arg(reg));
    }
    refresh();
}

// Asks first, then removes the row with this key. If the row has gone in the meantime, removeIf
// finds nothing and the list stays as it is.
QCoro::Task<void> ReceiveFeeScreen::remove(qint64 key)
{
    // Copied before the question opens, because a reference into rows_ could dangle once the
    // coroutine is suspended.
    QString name;
    for (const Row& row : rows_) {
        if (row.key == key)
            name = row.name;
    }
    QPointer<ReceiveFeeScreen> alive(this);
    const bool yes =
        co_await deleteAfterAsking(this, {.record = name,
                                          .question = QStringLiteral("Are you sure to remove selected record?"),
                                          .confirmLabel = QStringLiteral("Yes")});
    if (!yes || !alive)
        co_return;
    // By key: a save may have changed the list while the question was open.
    rows_.removeIf([key](const Row& row) { return row.key == key; });
    refreshRows();
}

// Runs on the editor's saved signal and works from sent_, the rows as they stood when the request
// was built, not from the present list.
void ReceiveFeeScreen::booked()
{
    const QList<Row> sent = sent_;
    // The rows that went out leave the list; one added while the save ran stays.
    rows_.removeIf([&sent](const Row& row) {
        return std::any_of(sent.begin(), sent.end(), [&row](const Row& s) { return s.key == row.key; });
    });
    refreshRows();
    // The list starts again empty: a student added while the save ran is still to be saved.
    editor_->startAgain(Json{{"items", Json::array()}, {"keys", Json::array()}});

    // The receipt has the date first, then one line per student sent, then their sum.
    ReceiptLines lines{{QStringLiteral("Received on"), dmy(receivedOn_)}};
    Money total;
    for (const Row& row : sent) {
        lines.append({row.registrationNo + QStringLiteral(" ") + row.name, row.received.text()});
        total += row.received;
    }
    lines.append({QStringLiteral("Total"), total.text()});
    openFeeReceipt(this, lines);
}

// Writes the current student's state to the form: errors, card, figures, and whether an amount can
// be entered. It sends nothing and changes no state, so it can be called after any step.
void ReceiveFeeScreen::refresh()
{
    reg_->setErrorText(regError_);
    amount_->setErrorText(amountError_);
    amount_->setEnabled(loaded_);
    add_->setEnabled(loaded_);
    cardBox_->setStudent(card_);
    amountBox_->setText(QStringLiteral("Amount  ") + balance_.text());
    lateFeeBox_->setText(QStringLiteral("Late Fee  ") + lateFee_.text());
}

// Rebuilds the whole table and both totals from rows_, so they cannot drift apart from the list.
void ReceiveFeeScreen::refreshRows()
{
    std::vector<GridTable::Row> cells;
    Money total;
    for (const Row& row : rows_) {
        // The key is copied for the action, which runs long after this loop's row reference has
        // ended.
        const qint64 key = row.key;
        // The local variable hides the method of the same name, hence the explicit this-> in the
        // call.
        CellAction remove{QStringLiteral("delete"), QStringLiteral("Remove"),
                          [this, key] { runDetached(this->remove(key)); }, ColorRole::Error};
        // For a balance of 1500.10, a late fee of 50.10 and 1000.00 received, the Total cell shows
        // 1550.20 and the Balance cell 550.20.
        const Money owed = row.balance + row.lateFee;
        cells.push_back({row.registrationNo, row.name, row.className, row.balance.text(), row.lateFee.text(),
                         owed.text(), row.received.text(), (owed - row.received).text(),
                         TableCell::actionsOf({remove})});
        // The total adds up what is received, not what is owed.
        total += row.received;
    }
    table_->setRows(std::move(cells));
    totalStudents_->setText(QStringLiteral("Total Student   ") + QString::number(rows_.size()));
    totalAmount_->setText(QStringLiteral("Total Amount   ") + total.text());
}

}  // namespace zorvane
