/*
 * Takes a fee payment from one student: looks the student up by registration number, shows the
 * unpaid slips and splits the amount received over them. The slips_ list is the shared state:
 * typing an amount, ticking a line or typing a late fee changes it, and the table cells, totals
 * and request body are worked out from it. SearchedRecord drives the server traffic through the
 * callbacks built here: its read ends in take(), and its send notes the receipt and the expected
 * balances before posting. After a booking the receipt is shown first, then the same student is
 * read again. Table rows and slips_ share their indexes, so a change of the slips must be followed
 * by rebuildTable().
 */
#include "features/admin/fees/receive_by_student_screen.h"

#include "core/endpoints/fee_setup_api.h"
#include "core/http/errors.h"
#include "core/models/json_values.h"
#include "core/models/money.h"
#include "shared/admin_ui/fee_receipt_dialog.h"
#include "shared/admin_ui/month_field.h"
#include "shared/admin_ui/student_card_box.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/flow_layout.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/numbers.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/searched_record.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/typed_cells.h"
#include "shared/admin_ui/unsaved_edits.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QHash>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace zorvane {

namespace {
namespace receive_student {

constexpr int kBoxWidth = 220;
constexpr int kBoxPadding = 12;
constexpr int kRowGap = 12;
constexpr int kAboveTotals = 8;
constexpr double kLateFeeWidth = 90;
// The columns of a slip's line.
constexpr int kSelectColumn = 0;
// The numbers follow the header order in feeDetails() and the cell order in rebuildTable(), so all
// three change together. Month (1) and Receiveable (2) have no constant because those cells change
// only when the whole table is rebuilt.
constexpr int kLateFeeColumn = 3;
constexpr int kReceivedColumn = 4;
constexpr int kBalanceColumn = 5;

// Plain text is set explicitly since a QLabel otherwise guesses the format, and the framed figures
// rely on "\n" to break the line between caption and amount.
QLabel* plain(const QString& text = {})
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A framed figure: its caption, and the amount on the next line.
QLabel* framedBox(const QString& objectName)
{
    QLabel* box = plain();
    box->setObjectName(objectName);
    box->setAttribute(Qt::WA_StyledBackground);
    setSurface(box, Surface::Field);
    box->setMargin(kBoxPadding);
    box->setFixedWidth(kBoxWidth);
    kit::setText(box, TextRole::BodyMedium, ColorRole::OnSurface, 600);
    return box;
}

QString typedAmount(Money amount) { return amount.typedText(); }

}  // namespace receive_student
}  // namespace

namespace rs = receive_student;

// Fills the slips in list order, each up to its due, until the amount runs out. With 150 over dues
// of 100, 0 and 80 they receive 100, 0 and 50. With 200 they receive 100, 0 and 80, and the 20
// left over is given to no slip.
void spreadAmount(Money amount, QList<SlipDue>& slips)
{
    Money rest = amount;
    for (SlipDue& slip : slips) {
        // Cleared before the skip below, so a slip the amount no longer reaches loses what an
        // earlier spread gave it.
        slip.received = Money();
        if (slip.due <= Money() || rest <= Money())
            continue;
        const Money taken = std::min(rest, slip.due);
        slip.received = taken;
        rest -= taken;
    }
}

// The late fee is held as the typed text, so half-typed or unreadable text counts as zero here;
// refuseUnreadable() stops such text from being saved on a slip that is paid on.
Money ReceiveByStudentScreen::Slip::late() const { return Money::typedOrZero(lateFee); }

// Totals, the spread, the Balance column and the expected balance after a save all use this
// figure, so they follow a late fee as soon as it is typed. A balance of 500 with a late fee of 50
// is due 550.
Money ReceiveByStudentScreen::Slip::due() const { return balance + late(); }

// The order matters: the two form builders create the fields, table and boxes, then the sheet
// takes over the card and save button, and rebuildTable() and refresh() come last because they
// write to those widgets. The date is set in the initialiser list because lookupForm() already
// reads it.
ReceiveByStudentScreen::ReceiveByStudentScreen(QWidget* parent) : QWidget(parent), receivedOn_(FieldClock::today())
{
    QWidget* formBody = lookupForm();
    cardBox_ = new StudentCardBox;
    QWidget* detailBody = feeDetails();

    save_ = filledSaveButton(QStringLiteral("Save"));
    save_->setObjectName(QStringLiteral("save"));
    // Amounts that do not read as numbers are refused where they were typed, before the save.
    connect(save_, &QPushButton::clicked, this, [this] {
        if (!refuseUnreadable())
            sheet_->editor()->press();
    });

    // The student's card and slips show what was looked up; the loading sign and a failure with
    // "Try again" stand in their place.
    auto* shown = new QWidget;
    auto* shownColumn = new QVBoxLayout(shown);
    shownColumn->setContentsMargins(0, 0, 0, 0);
    shownColumn->addWidget(withCardGap(cardBox_));
    shownColumn->addWidget(new SectionCard(QStringLiteral("Student Fee details"), detailBody, save_));

    sheet_ = new SearchedRecord(shown, sheetOptions(editorOptions()));
    sheet_->setObjectName(QStringLiteral("studentSheet"));
    sheet_->editor()->setSaveButton(save_, false);
    // The sheet does not reload by itself after a save (reloadAfterSave is off); booked() does it
    // once the receipt has been shown.
    connect(sheet_, &SearchedRecord::changed, this, [this] { runDetached(booked()); });

    auto* page = new SectionPage(QStringLiteral("Recieve Fee By Individual Student"),
                                 {new SectionCard(QStringLiteral("Recieve Fee By Individual Student"), formBody), sheet_});
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page);
    rebuildTable();
    refresh();
}

QWidget* ReceiveByStudentScreen::lookupForm()
{
    auto* formBody = new QWidget;
    auto* form = new FormGrid(formBody);
    auto* date = new DateBox(QStringLiteral("Received on"), 200);
    date->setObjectName(QStringLiteral("receivedOn"));
    date->setValue(receivedOn_);
    // The last selectable day is the day the screen was built, which is also the starting value.
    date->setLastDate(FieldClock::today());
    connect(date, &DateBox::changed, this, [this](QDate day) { receivedOn_ = day; });
    form->addWidget(date, FormSpan::Normal);
    reg_ = new AppTextField(QStringLiteral("Registration No"));
    reg_->setObjectName(QStringLiteral("registrationNo"));
    // The lookup waits for the number to be submitted, so typing alone leaves the student on
    // screen and their slips in place.
    connect(reg_, &AppTextField::submitted, this, [this] { lookup(reg_->text().trimmed()); });
    form->addWidget(new FieldBox(220, reg_));
    return formBody;
}

QWidget* ReceiveByStudentScreen::feeDetails()
{
    auto* detailBody = new QWidget;
    auto* detailColumn = new QVBoxLayout(detailBody);
    detailColumn->setContentsMargins(0, 0, 0, 0);
    detailColumn->setSpacing(0);
    table_ = new GridTable({QStringLiteral("Select"), QStringLiteral("Month"), QStringLiteral("Receiveable"),
                            QStringLiteral("Late Fee"), QStringLiteral("Received"), QStringLiteral("Balance")},
                           QStringLiteral("No record found."));
    detailColumn->addWidget(table_);
    sendBox_ = new QCheckBox(QStringLiteral("Sent mobile Message to parent after save"));
    sendBox_->setObjectName(QStringLiteral("sendMessage"));
    connect(sendBox_, &QCheckBox::toggled, this, [this](bool on) { sendMessage_ = on; });
    detailColumn->addWidget(sendBox_);
    detailColumn->addSpacing(rs::kAboveTotals);
    auto* totals = new QWidget;
    auto* flow = new FlowLayout(totals, rs::kRowGap, rs::kRowGap);
    receivableBox_ = rs::framedBox(QStringLiteral("totalReceivable"));
    amount_ = new AppTextField(QStringLiteral("Recieved Amount"));
    amount_->setObjectName(QStringLiteral("receivedAmount"));
    amount_->setKeyboardKind(KeyboardKind::Number);
    amount_->setText(QStringLiteral("0"));
    // Typing here spreads the amount over the slips; toggle() works the other way and writes the
    // sum of the slips into this field.
    connect(amount_, &AppTextField::textEdited, this, [this] { distribute(); });
    auto* amountBox = new FieldBox(rs::kBoxWidth, amount_);
    amountBox->setFixedWidth(rs::kBoxWidth);
    balanceBox_ = rs::framedBox(QStringLiteral("balance"));
    flow->addWidget(receivableBox_);
    flow->addWidget(amountBox);
    flow->addWidget(balanceBox_);
    detailColumn->addWidget(totals);
    return detailBody;
}

RecordEditorOptions ReceiveByStudentScreen::editorOptions()
{
    // The slips ticked and their late fees are the typed work of the student looked up.
    RecordEditorOptions options;
    // Slips that receive nothing are left out, so a late fee changed on an unpaid line is not
    // sent. The number comes from cardRegNo_, the student whose slips are listed, and not from the
    // field, which may already hold another number.
    options.body = [this] {
        Json lines = Json::array();
        for (const Slip& slip : slips_)
            if (slip.received > Money())
                lines.push_back(
                    Json{{"slipId", slip.id}, {"received", slip.received.json()}, {"lateFee", slip.late().json()}});
        return Json{{"registrationNo", cardRegNo_.toStdString()}, {"lines", lines}};
    };
    // The amount as typed, also when it reads as no number.
    options.typed = [this] { return Json(amount_->text().toStdString()); };
    // One slip with an amount is enough to let the save go on. An amount of 0, or one typed while
    // no slip has anything due, leaves all slips empty and is refused here.
    options.check = [this] {
        for (const Slip& slip : slips_)
            if (slip.received > Money())
                return FieldErrors{};
        return FieldErrors{{QStringLiteral("lines"), QStringLiteral("No record selected")}};
    };
    options.savedMessage = QStringLiteral("Information added to database successfully.");
    // After the save its receipt shows, then what is left unpaid is read again.
    options.reloadAfterSave = false;
    // Each slip paid on owes, once booked, its due as sent (the late fee as set) less what was
    // received on it; untouched, what the school held before. The student's slips, read before
    // the save and again after a lost answer, tell which it was; where a slip owes neither, or
    // both are the same, it cannot be told.
    options.notSavedMessage =
        QStringLiteral("The fee was not received: what the student owes is unchanged. Save again when ready.");
    const QPointer<ReceiveByStudentScreen> self(this);
    // Gives what each slip owes now in the same shape as the expected records below: a balance of
    // 500 with a late fee of 50 gives 550, in cents. A page that has gone throws, because an empty
    // list would read as a student who owes nothing. The page is not touched after the wait, as it
    // may be gone by then.
    options.readBack.rows = [self](Json sent) -> QCoro::Task<JsonRows> {
        if (!self)
            throw ApiException(kNothingReadAgain);
        AdminApi usable = apiIn(self->api_);
        const Json receivable = co_await usable.feeSetup().receivables(asText(member(sent, "registrationNo")));
        JsonRows owed;
        for (const Json& item : rowsOf(receivable, "items"))
            owed.push_back(Json{{"id", asInt(member(item, "id"))},
                                {"owes", (Money::held(member(item, "balance")) + Money::held(member(item, "lateFee"))).cents()}});
        co_return owed;
    };
    // Each slip of the save as it reads once booked.
    options.readBack.records = [self](const Json&) {
        // These come from sentSlips_, filled by the send, and not from slips_, whose amounts and
        // late fees can change afterwards.
        JsonRows records;
        if (self)
            for (const SentSlip& slip : self->sentSlips_)
                records.push_back(Json{{"id", slip.id}, {"owes", slip.paidDown}});
        return records;
    };
    options.readBack.setsBy = {QStringLiteral("id")};
    // What was received leaves at once, before the receipt: Save has nothing to send again.
    options.foundBooked = [self] {
        if (!self)
            return;
        // Spreading 0 clears the received amount of every slip, so the request body has no lines
        // and the check above refuses another press of Save.
        self->amount_->setText(QStringLiteral("0"));
        self->distribute();
    };
    return options;
}

// Joins the lookup and the save into one sheet. The callbacks can outlive the screen, so they hold
// it through a QPointer and copy the api out before the first wait.
SearchedRecord::Options ReceiveByStudentScreen::sheetOptions(RecordEditorOptions options)
{
    const QPointer<ReceiveByStudentScreen> self(this);
    SearchedRecord::Options sheet;
    sheet.read = [self](Json criteria) -> QCoro::Task<std::function<void()>> {
        PageApi api = self ? self->api_ : PageApi();
        const QString reg = asText(member(criteria, "regNo"));
        AdminApi usable = apiIn(api);
        FeeSetupApi fees = usable.feeSetup();
        const Json card = co_await fees.studentCard(reg);
        // A page that has gone asks nothing more.
        if (!self)
            co_return std::function<void()>();
        const Json receivable = co_await fees.receivables(reg);
        const JsonRows unpaid = rowsOf(receivable, "items");  // unreadable slips fail the read
        // So does an amount the client cannot hold: it is never counted as 0.
        for (const Json& item : unpaid) {
            Money::held(member(item, "balance"));
            Money::held(member(item, "lateFee"));
        }
        // The screen is changed by this returned step, not during the reads: if the card or the
        // slips fail to load, neither is shown half filled.
        co_return [self, reg, card, unpaid] {
            if (self)
                self->take(reg, card, unpaid);
        };
    };
    sheet.send = [self](Json, Json lines) -> QCoro::Task<QString> {
        PageApi api = self ? self->api_ : PageApi();
        Json body = Json::object();
        body["registrationNo"] = member(lines, "registrationNo");
        body["receivedOn"] = self ? ymd(self->receivedOn_).toStdString() : std::string();
        body["sendMessage"] = self && self->sendMessage_;
        body["lines"] = member(lines, "lines");
        if (self) {
            // The receipt and the expected balances are noted before the post. If the answer is
            // lost they are needed to tell whether the payment was booked, and once it is booked
            // the amounts on the slips are cleared.
            self->receipt_ = self->receiptOf(lines);
            self->sentSlips_.clear();
            for (const Json& line : member(lines, "lines"))
                for (const Slip& slip : self->slips_)
                    if (slip.id == asInt(member(line, "slipId"))) {
                        // What the slip should owe once booked. Due 550 with 300 received leaves
                        // 250. The received part is capped at the due because a late fee can be
                        // lowered after the amount was spread: 600 received on a slip now due 500
                        // gives 0, not -100.
                        const Money due = slip.due();
                        const Money received = Money::of(member(line, "received")).value_or(Money());
                        self->sentSlips_.append({slip.id, (due - std::min(received, due)).cents()});
                    }
        }
        AdminApi usable = apiIn(api);
        FeeSetupApi fees = usable.feeSetup();
        co_await fees.receiveStudent(body);
        co_return QString();
    };
    sheet.editing = std::move(options);
    return sheet;
}

bool ReceiveByStudentScreen::isBusy() const { return sheet_->editor()->isBusy(); }

// Counts every unpaid slip, ticked or not, with its late fee as typed.
Money ReceiveByStudentScreen::totalReceivable() const
{
    Money total;
    for (const Slip& slip : slips_)
        total += slip.due();
    return total;
}

Money ReceiveByStudentScreen::totalReceived() const
{
    Money total;
    for (const Slip& slip : slips_)
        total += slip.received;
    return total;
}

// An empty number, a screen without its api yet or a save or read under way ends here with the old
// error cleared and the slips on screen untouched.
void ReceiveByStudentScreen::lookup(const QString& reg)
{
    if (reg.isEmpty() || !api_ || sheet_->editor()->isBusy()) {
        regError_.reset();
        refresh();
        return;
    }
    // The next student replaces the amounts typed for this one: asked first; kept, the field
    // shows the student whose slips are on screen again.
    const QString shown = cardRegNo_;
    changeAfterAsking(
        this, [this, reg] { showStudent(reg); },
        [this, shown] {
            if (!shown.isEmpty())
                reg_->setText(shown);
        });
}

void ReceiveByStudentScreen::showStudent(const QString& reg)
{
    regError_.reset();
    refresh();
    // Checked again although lookup() did so, since the question about unsaved amounts can stay
    // open while other work starts.
    if (sheet_->editor()->isBusy())
        return;
    // The student before leaves at once: nothing of theirs can be booked for this one.
    slips_.clear();
    card_.reset();
    cardRegNo_.clear();
    rebuildTable();
    sheet_->search(Json{{"regNo", reg.toStdString()}}, false);
}

// Runs when both reads have succeeded. The number, card and slips are replaced together, so a save
// names the student whose slips are listed.
void ReceiveByStudentScreen::take(const QString& reg, const Json& card, const JsonRows& unpaid)
{
    slips_.clear();
    card_ = card;
    cardRegNo_ = reg;
    regError_.reset();
    for (const Json& item : unpaid) {
        Slip slip;
        slip.id = asInt(member(item, "id"));
        // A slip whose month cannot be read is still listed and can be paid; its month is left
        // blank in the table and on the receipt.
        if (const auto month = writtenDay(member(item, "forMonth")))
            slip.month = *month;
        // The read held every amount (Money::held above).
        slip.balance = Money::of(member(item, "balance")).value_or(Money());
        // The held fee becomes the starting text of the editable cell; from then on late() reads
        // that text, not this figure.
        slip.heldLate = Money::of(member(item, "lateFee")).value_or(Money());
        slip.lateFee = rs::typedAmount(slip.heldLate);
        slips_.append(slip);
    }
    // A student without unpaid slips is a successful read, so the message goes under the
    // registration field while the card still shows.
    if (slips_.isEmpty())
        regError_ = QStringLiteral("This student has no unpaid fee.");
    amount_->setText(QStringLiteral("0"));
    amountError_.reset();
    rebuildTable();
    refresh();
}

// Gives the typed amount out again from the start, replacing ticks made by hand. With dues of 550
// and 400, typing 700 gives 550 and 150. Text that is not a number counts as 0 and clears all
// slips.
void ReceiveByStudentScreen::distribute()
{
    // Typing can take the error away but does not raise one; that is left to refuseUnreadable() at
    // the save, so a half-typed figure is not marked.
    if (amountError_ && !Money::refused(amount_->text()))
        amountError_.reset();
    QList<SlipDue> dues;
    for (const Slip& slip : slips_)
        dues.append({slip.due(), Money()});
    spreadAmount(Money::typedOrZero(amount_->text()), dues);
    // The dues were copied in slip order, so the same index leads back to the slip.
    for (int i = 0; i < slips_.size(); ++i)
        slips_[i].received = dues[i].received;
    refreshLines();
    refresh();
}

// Ticking takes the whole due of that slip and leaves the others as they are, then the amount
// field becomes the new sum. From 550 and 150 received on dues of 550 and 400, unticking the
// second writes 550; ticking it again takes all 400 and writes 950.
void ReceiveByStudentScreen::toggle(int index, bool ticked)
{
    if (index < 0 || index >= slips_.size())
        return;
    // A slip with nothing due takes nothing, ticked or not.
    slips_[index].received = ticked ? std::max(slips_[index].due(), Money()) : Money();
    amount_->setText(rs::typedAmount(totalReceived()));
    // The field now holds a figure written by the code, so an error about earlier typing no longer
    // applies.
    amountError_.reset();
    refreshLine(index);
    refresh();
}

// Marks each unreadable amount where it stands and returns whether there is one. All slips are
// gone through without stopping at the first, so the user sees every error at once.
bool ReceiveByStudentScreen::refuseUnreadable()
{
    bool refused = false;
    amountError_ = Money::refused(amount_->text()) ? std::optional<QString>(Validators::kNotANumber) : std::nullopt;
    refused = amountError_.has_value();
    for (int i = 0; i < slips_.size(); ++i) {
        Slip& slip = slips_[i];
        // A late fee matters only where the slip is paid on, as the others are not sent. Errors
        // left from an earlier press are cleared by the same assignment.
        slip.lateError = slip.received > Money() && Money::refused(slip.lateFee)
                             ? std::optional<QString>(Validators::kNotANumber)
                             : std::nullopt;
        refused = refused || slip.lateError.has_value();
    }
    std::vector<TableCell> lateFees;
    lateFees.reserve(std::size_t(slips_.size()));
    for (int i = 0; i < slips_.size(); ++i)
        lateFees.push_back(lateFeeCell(i));
    // The whole column is set again so that new errors appear and old ones disappear.
    table_->setColumnCells(rs::kLateFeeColumn, std::move(lateFees));
    refresh();
    return refused;
}

// Built from the lines being sent, so the receipt matches the request even if the slips change
// later. The slips only supply the month, matched by id, which is why this must run before they
// are replaced.
ReceiptLines ReceiveByStudentScreen::receiptOf(const Json& sent) const
{
    const QString name = card_ ? asText(member(*card_, "name")) : QString();
    ReceiptLines receipt{{QStringLiteral("Student"), asText(member(sent, "registrationNo")) + QStringLiteral(" ") + name},
                         {QStringLiteral("Received on"), dmy(receivedOn_)}};
    Money total;
    for (const Json& line : member(sent, "lines")) {
        const qint64 id = asInt(member(line, "slipId"));
        const Money received = Money::of(member(line, "received")).value_or(Money());
        for (const Slip& slip : slips_)
            if (slip.id == id)
                receipt.append({slip.month ? monthLong(*slip.month) : QString(), received.text()});
        total += received;
    }
    receipt.append({QStringLiteral("Total"), total.text()});
    return receipt;
}

// Works on a copy of the receipt, since the dialog stays open across the wait. The screen may be
// closed meanwhile, hence the check before the sheet is used. The reload goes through take() again
// and resets the amount to 0.
QCoro::Task<void> ReceiveByStudentScreen::booked()
{
    QPointer<ReceiveByStudentScreen> alive(this);
    const ReceiptLines receipt = receipt_;
    co_await showFeeReceipt(this, receipt);
    if (!alive)
        co_return;
    // What is left unpaid of the student the payment went to.
    co_await sheet_->reload();
}

// For a new set of slips. Changes to amounts go through refreshLine() or refreshLines(), which
// replace single cells or columns.
void ReceiveByStudentScreen::rebuildTable()
{
    std::vector<GridTable::Row> rows;
    rows.reserve(std::size_t(slips_.size()));
    for (int i = 0; i < slips_.size(); ++i) {
        const Slip& slip = slips_[i];
        const QString month = slip.month ? monthLong(*slip.month) : QString();
        // What is received and left are the table's own texts: a longer figure widens its
        // column rather than being cut to the width of the first.
        rows.push_back({selectCell(i), month, slip.balance.text(), lateFeeCell(i), receivedText(slip), balanceText(slip)});
    }
    table_->setRows(std::move(rows));
}

// The tick is derived from the received amount and not stored: a slip that got only part of its
// due from the spread, such as 150 of 400, shows as ticked too.
TableCell ReceiveByStudentScreen::selectCell(int index)
{
    const Slip& slip = slips_[index];
    const QString month = slip.month ? monthLong(*slip.month) : QString();
    const QPointer<ReceiveByStudentScreen> self(this);
    return TableCell::tick(slip.received > Money(), QStringLiteral("Select ") + month, [self, index](bool ticked) {
        if (self)
            self->toggle(index, ticked);
    });
}

TableCell ReceiveByStudentScreen::lateFeeCell(int index)
{
    const Slip& slip = slips_[index];
    const QString month = slip.month ? monthLong(*slip.month) : QString();
    const QPointer<ReceiveByStudentScreen> self(this);
    // The due follows the late fee at once; what was booked changes only with the amount.
    return typedFigureCell({.text = slip.lateFee,
                            .name = QStringLiteral("Late Fee ") + month,
                            .width = int(rs::kLateFeeWidth),
                            .error = slip.lateError,
                            .onTyped = [self, index](const QString& text) -> std::optional<QString> {
                                // The cell knows its slip by position, and the list may have
                                // become shorter since the cell was made.
                                if (!self || index >= self->slips_.size())
                                    return std::nullopt;
                                Slip& typed = self->slips_[index];
                                // Kept exactly as typed, readable or not, so the field does not
                                // change under the user's hands. On a slip of 500 with 550
                                // received, changing the fee from 50 to 80 raises the due to 580:
                                // Received stays 550 and Balance shows 30.
                                typed.lateFee = text;
                                if (typed.lateError && !Money::refused(text))
                                    typed.lateError.reset();
                                // The stored cell is renewed with the new text, so the table does
                                // not keep the figure from before the typing.
                                self->table_->setCell(index, rs::kLateFeeColumn, self->lateFeeCell(index));
                                self->refreshLine(index);
                                self->refresh();
                                return typed.lateError;
                            }});
}

// Renews the cells that depend on the amounts. The late fee cell is left alone, as neither a tick
// nor a spread changes it. The row count is checked as well, because the table can lag behind
// slips_ until it is rebuilt.
void ReceiveByStudentScreen::refreshLine(int index)
{
    if (index < 0 || index >= slips_.size() || index >= table_->rowCount())
        return;
    const Slip& slip = slips_[index];
    table_->setCell(index, rs::kSelectColumn, selectCell(index));
    table_->setCell(index, rs::kReceivedColumn, receivedText(slip));
    table_->setCell(index, rs::kBalanceColumn, balanceText(slip));
}

void ReceiveByStudentScreen::refreshLines()
{
    // One repaint a column, however many slips the amount spreads over.
    std::vector<TableCell> ticks;
    std::vector<TableCell> received;
    std::vector<TableCell> balances;
    for (int i = 0; i < slips_.size(); ++i) {
        ticks.push_back(selectCell(i));
        received.emplace_back(receivedText(slips_[i]));
        balances.emplace_back(balanceText(slips_[i]));
    }
    table_->setColumnCells(rs::kSelectColumn, std::move(ticks));
    table_->setColumnCells(rs::kReceivedColumn, std::move(received));
    table_->setColumnCells(rs::kBalanceColumn, std::move(balances));
}

QString ReceiveByStudentScreen::receivedText(const Slip& slip) { return slip.received.text(); }

QString ReceiveByStudentScreen::balanceText(const Slip& slip) { return (slip.due() - slip.received).text(); }

// Brings errors, card and totals in line with the fields of the class; the table is updated
// separately. Callers change the state first and call this last.
void ReceiveByStudentScreen::refresh()
{
    reg_->setErrorText(regError_);
    amount_->setErrorText(amountError_);
    cardBox_->setStudent(card_);
    const Money receivable = totalReceivable();
    receivableBox_->setText(QStringLiteral("Total Recieveable Amount\n") + receivable.text());
    // The balance is taken from the amount as typed, not from the sum of the slips, so an
    // overpayment shows: 1000 typed against 950 due gives -50, though the slips take only 950. A
    // negative amount counts as 0.
    const Money typed = std::max(Money::typedOrZero(amount_->text()), Money());
    balanceBox_->setText(QStringLiteral("Balance\n") + (receivable - typed).text());
}

}  // namespace zorvane
