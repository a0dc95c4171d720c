/*
 * Edits one voucher, new when its id is below 1, on top of LineGridForm through the overrides
 * below. loadRecord() fetches the ledgers and the stored voucher, then fills the header and rows_
 * in one step; edits land in that state, and body() turns it back into JSON. recordBody() brings a
 * stored record into the same shape as body(). The dates and the ledger live in members that
 * showHeader() writes to their boxes, while the number, notes and cheque number live in their text
 * fields alone. Amounts stay as typed text in rows_ until body(), refusal() or showTotals() reads
 * them.
 */
#include "features/admin/accounts/voucher_form_screen.h"

#include "core/models/json_values.h"
#include "core/models/money.h"
#include "features/admin/accounts/accounts_common.h"
#include "shared/admin_ui/field_refusals.h"
#include "shared/admin_ui/adaptive_data_table.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/flow_layout.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/numbers.h"
#include "shared/admin_ui/save_merge.h"
#include "shared/admin_ui/small_inputs.h"

#include <QHash>
#include <QLabel>
#include <QPointer>

#include <cstring>

namespace zorvane {

namespace {

constexpr double kVoucherNarrowWidth = 200;
constexpr double kVoucherPickWidth = 220;
constexpr double kVoucherNotesWidth = 420;

// A stored voucher as the form holds it once loaded: one empty line when it has none (its
// amounts are Money already, as their fields read them back).
VoucherForm asLoaded(VoucherForm form)
{
    // loadRecord() gives a voucher without lines one blank row, and body() sends that row. The
    // stored side needs the same blank line, or the two bodies would differ before the user has
    // edited anything.
    if (form.lines.isEmpty())
        form.lines.append(VoucherLine{});
    return form;
}

// How the question asked when another user changed the same field names the voucher's fields.
ConflictTexts voucherConflictTexts()
{
    ConflictTexts texts;
    texts.label = [](const std::string& key) {
        static const QHash<QString, QString> labels{
            {"voucherNo", "Voucher No"}, {"voucherDate", "Voucher Date"}, {"chequeDate", "Cheque Date"},
            {"chequeNo", "Cheque No"},   {"narration", "Narration"},      {"ledgerId", "Cash/Bank"},
            {"lines", "Lines"}};
        const QString name = QString::fromStdString(key);
        // A key without a label is shown as it is: "chequeNo" becomes "Cheque No", while an
        // unlisted key comes back unchanged.
        return labels.value(name, name);
    };
    return texts;
}

// A voucher's body as the form sends it: a new line goes without an id, so that the lines
// merge with another user's entry by entry, each saved line by its id.
Json voucherBody(const VoucherForm& form, bool cash)
{
    Json body = form.toJson(cash);
    // A saved line with id 17 keeps it; a line whose id is 0 loses the key altogether, which is
    // how send() later tells an added line from a saved one.
    for (Json& line : body["lines"])
        if (line.is_object() && asInt(member(line, "id")) < 1)
            line.erase("id");
    return body;
}

LineGridForm::Texts voucherTexts(const VoucherKind& kind)
{
    // The %1 in filedAt stays in the text, as nothing here fills it in; in the voucher addresses
    // that place belongs to the voucher's id.
    return {.title = kind.title(),
            .cardTitle = kind.title() + QStringLiteral(" Creation"),
            .backTo = QStringLiteral("/accounts/") + kind.path(),
            .saved = QStringLiteral("Info! Voucher Saved successfully."),
            .notSaved = QStringLiteral("The voucher was not saved."),
            .lineDeleted = QStringLiteral("The row is deleted from the voucher and the ledger now."),
            .filedAt = QStringLiteral("/accounts/") + kind.path() + QStringLiteral("/%1")};
}

}  // namespace

VoucherFormScreen::VoucherFormScreen(VoucherKind kind, qint64 id, QWidget* parent)
    : LineGridForm(id, voucherTexts(kind), parent), kind_(kind)
{
    FlowLayout* flow = header();
    voucherNo_ = new AppTextField(QStringLiteral("Voucher No *"));
    voucherNo_->setObjectName(QStringLiteral("voucherNo"));
    flow->addWidget(new FieldBox(kVoucherNarrowWidth, voucherNo_));
    voucherDateBox_ = new DateBox(QStringLiteral("Voucher Date *"), kVoucherNarrowWidth);
    voucherDateBox_->setObjectName(QStringLiteral("voucherDate"));
    // An invalid date means no date: the state is emptied, so body() carries no day instead of an
    // invalid one.
    connect(voucherDateBox_, &DateBox::changed, this, [this](QDate date) {
        voucherDate_ = date.isValid() ? std::optional<QDate>(date) : std::nullopt;
        voucherDateBox_->setValue(date);
    });
    voucherDateError_ = errorLine(QStringLiteral("voucherDate"));
    flow->addWidget(accountsColumn({voucherDateBox_, voucherDateError_}));
    notes_ = new AppTextField(QStringLiteral("Notes"));
    notes_->setObjectName(QStringLiteral("narration"));
    flow->addWidget(new FieldBox(kVoucherNotesWidth, notes_));
    ledger_ = new PickDropdown(QStringLiteral("Bank/Cash *"), kVoucherPickWidth);
    ledger_->setObjectName(QStringLiteral("ledgerId"));
    // The choice goes into the state first, because showHeader() decides through isCash() whether
    // the cheque cells are shown.
    connect(ledger_, &PickDropdown::changed, this, [this](qint64 id) {
        ledgerId_ = id;
        showHeader();
    });
    ledgerError_ = errorLine(QStringLiteral("ledgerId"));
    flow->addWidget(accountsColumn({ledger_, ledgerError_}));
    chequeDateBox_ = new DateBox(QStringLiteral("Check Date"), kVoucherNarrowWidth);
    chequeDateBox_->setObjectName(QStringLiteral("chequeDate"));
    connect(chequeDateBox_, &DateBox::changed, this, [this](QDate date) {
        chequeDate_ = date.isValid() ? std::optional<QDate>(date) : std::nullopt;
        chequeDateBox_->setValue(date);
    });
    chequeDateCell_ = accountsColumn({chequeDateBox_});
    flow->addWidget(chequeDateCell_);
    chequeNo_ = new AppTextField(QStringLiteral("Check Number"));
    chequeNo_->setObjectName(QStringLiteral("chequeNo"));
    chequeNoCell_ = new FieldBox(kVoucherPickWidth, chequeNo_);
    flow->addWidget(chequeNoCell_);

    // Only the labels that fit the kind are made. The others stay null, and showTotals() tests for
    // that.
    if (kind_ == VoucherKind::journal) {
        totalDebit_ = addTotal(QStringLiteral("totalDebit"));
        totalCredit_ = addTotal(QStringLiteral("totalCredit"));
    } else {
        totalAmount_ = addTotal(QStringLiteral("totalAmount"), true);
    }

    // The callbacks below are handed on and may be called later, so they hold a QPointer, which
    // turns null when the screen is destroyed.
    const QPointer<VoucherFormScreen> self(this);
    ListEntries lines = entriesById("lines", "id");
    lines.name = [self](const Json& line) {
        const QString name = self ? self->ledgerName(asInt(member(line, "ledgerId"))) : QString();
        return name.isEmpty() ? QStringLiteral("Line ") + asText(member(line, "id")) : name;
    };
    lines.text = [](const Json& line) {
        // An amount that does not read as Money is written as zero, so the text has its three
        // parts for any line.
        return QStringLiteral("amount %1, debit %2, credit %3")
            .arg(lineAmountText(Money::of(member(line, "amount")).value_or(Money())),
                 lineAmountText(Money::of(member(line, "debit")).value_or(Money())),
                 lineAmountText(Money::of(member(line, "credit")).value_or(Money())));
    };
    // This comes last, since the header widgets that showHeader(), showFieldErrors() and
    // clearHeader() use have no initial value in the class and are set only by the code above.
    startEditor(voucherConflictTexts(), std::move(lines));
}

// False until both a ledger is chosen and the lookups are loaded, so the cheque cells show until
// then.
bool VoucherFormScreen::isCash() const { return ledgerId_ && lookups_ && *ledgerId_ == lookups_->cashLedgerId; }

QCoro::Task<std::function<void()>> VoucherFormScreen::loadRecord()
{
    // The screen may be destroyed while a request is under way. What the requests need is copied
    // into locals first, and no member is read after the first co_await.
    const QPointer<VoucherFormScreen> self(this);
    PageApi api = api_;
    const VoucherKind kind = kind_;
    const qint64 id = id_;
    const AccountLookups lookups = co_await apiIn(api).accounts().accountLookups();
    std::optional<Json> record;
    std::optional<VoucherForm> voucher;
    // Only a stored voucher is fetched; for a new one record and voucher stay empty, and the
    // function below takes its other branch.
    if (id > 0) {
        record = co_await apiIn(api).accounts().voucherRecord(kind, id);
        voucher = VoucherForm::fromJson(*record);
    }
    // The widgets are changed only in this returned function, once both replies are in. It holds
    // copies of the replies and does nothing if the screen has gone meanwhile.
    co_return [self, lookups, record, voucher] {
        if (!self)
            return;
        self->lookups_ = lookups;
        if (voucher) {
            self->keepRecord(*record);
            self->voucherNo_->setText(voucher->voucherNo);
            self->notes_->setText(voucher->narration);
            self->chequeNo_->setText(voucher->chequeNo);
            self->voucherDate_ = voucher->voucherDate;
            self->chequeDate_ = voucher->chequeDate;
            self->ledgerId_ = voucher->ledgerId;
            // Loading again replaces the rows instead of adding to them. Each row gets its amounts
            // as text too, since the cells edit the text and not the line.
            self->rows_.clear();
            for (const VoucherLine& line : voucher->lines)
                self->rows_.push_back({line, lineAmountText(line.amount), lineAmountText(line.debit),
                                       lineAmountText(line.credit)});
        } else if (!self->ledgerId_) {
            // A new voucher starts on the first cash/bank ledger, or on none if the list is empty.
            // A ledger already chosen is kept, so a later load does not undo the user's choice.
            self->ledgerId_ = lookups.bankCash.isEmpty() ? std::nullopt
                                                         : std::optional<qint64>(lookups.bankCash.begin()->first);
        }
        // The grid starts with at least one row to type in, for a new voucher as for a stored one
        // without lines.
        if (self->rows_.empty())
            self->rows_.push_back({});
        PickDropdown::Items items;
        for (const auto& [ledgerId, name] : lookups.bankCash)
            items.append({ledgerId, name});
        self->ledger_->setItems(items);
        // Shown last, when the lookups, the ledger, the rows and the dropdown's items are in
        // place, since the ledger names and isCash() depend on them.
        self->showAll();
    };
}

Json VoucherFormScreen::body() const
{
    VoucherForm form;
    form.id = id_;
    form.voucherNo = voucherNo_->text();
    form.voucherDate = voucherDate_;
    form.chequeDate = chequeDate_;
    form.chequeNo = chequeNo_->text();
    form.narration = notes_->text();
    form.ledgerId = ledgerId_;
    for (const LineRow& row : rows_) {
        // The copy keeps the line's id and ledger, while the amounts come from the typed texts.
        // The amounts in row.line itself are those last loaded and do not follow the typing.
        VoucherLine line = row.line;
        line.amount = Money::typedOrZero(row.amount);
        line.debit = Money::typedOrZero(row.debit);
        line.credit = Money::typedOrZero(row.credit);
        form.lines.append(line);
    }
    // With the cash ledger chosen, toJson() is told so; chequeDate_ and the cheque number stay in
    // the form and come back if another ledger is picked.
    return voucherBody(form, isCash());
}

// Complements body(), where a text that is no number can end as the same zero as "0". Here the two
// stay different, so such typing is not lost from a comparison. One entry of three texts stands
// for each row, in row order.
Json VoucherFormScreen::typed() const
{
    Json typed = Json::array();  // the amounts as typed: text that reads as no number counts too
    for (const LineRow& row : rows_)
        typed.push_back(Json::array({row.amount.toStdString(), row.debit.toStdString(), row.credit.toStdString()}));
    return typed;
}

QCoro::Task<Json> VoucherFormScreen::storedRecord(qint64 id)
{
    // Copied before the request, so that the coroutine does not depend on the screen while it
    // waits.
    PageApi api = api_;
    const VoucherKind kind = kind_;
    co_return co_await apiIn(api).accounts().voucherRecord(kind, id);
}

Json VoucherFormScreen::recordBody(const Json& record) const
{
    // The record goes through the same form and the same voucherBody() as the user's input.
    // Whether it counts as cash follows the ledger chosen on the screen now, as in body(), and not
    // the record's own ledger.
    return voucherBody(asLoaded(VoucherForm::fromJson(record)), isCash());
}

QCoro::Task<QString> VoucherFormScreen::send(Json body)
{
    PageApi api = api_;
    const VoucherKind kind = kind_;
    const qint64 id = id_;
    // A new voucher is read back into a VoucherForm and written from there, with the cash flag
    // beside it. An edit goes out as the JSON it came in, so keys of the record that VoucherForm
    // does not know are not dropped by a round trip.
    if (id < 1) {
        const bool cash = isCash();
        co_return co_await apiIn(api).accounts().saveVoucher(kind, VoucherForm::fromJson(body), cash);
    }
    // An edit: the voucher as read with the user's changes over it. A line added here goes as
    // a new line is written.
    if (body.contains("lines") && body["lines"].is_array())
        for (Json& line : body["lines"])
            if (line.is_object() && !line.contains("id"))
                line = VoucherLine::fromJson(line).toJson();
    // Saved lines go as they stand in body. A line without an id has just been rebuilt through
    // VoucherLine, which writes it out in full.
    co_return co_await apiIn(api).accounts().saveVoucher(kind, std::move(body), id);
}

FieldErrors VoucherFormScreen::refusal() const
{
    FieldErrors refused;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        // The three texts are checked for any kind, also those without a column; a new row starts
        // them at "0".
        const std::pair<const char*, const QString*> texts[] = {
            {"amount", &rows_[i].amount}, {"debit", &rows_[i].debit}, {"credit", &rows_[i].credit}};
        // The error is filed under lineKey(), the same key lineAmountCell() gives its cell: a bad
        // debit in the second row is filed under lineKey(1, "debit").
        for (const auto& [field, text] : texts)
            if (Money::refused(*text))
                refused.append({lineKey(i, field), Validators::kNotANumber});
    }
    return refused;
}

QCoro::Task<void> VoucherFormScreen::deleteSavedLine(qint64 lineId)
{
    // Removes the line on the server only. The row on the screen is taken out by eraseLine().
    PageApi api = api_;
    const VoucherKind kind = kind_;
    co_await apiIn(api).accounts().deleteVoucherLine(kind, lineId);
}

// The register narrowed to the day, the ledger and the number of the voucher sent.
std::function<QCoro::Task<Json>(int)> VoucherFormScreen::filedPages(const Json& sent) const
{
    // The returned function may outlive both the screen and the body sent, so it captures values
    // and neither this nor a reference to sent.
    const PageApi api = api_;
    const VoucherKind kind = kind_;
    const QString number = asText(member(sent, "voucherNo")).trimmed();
    const QDate date = QDate::fromString(asText(member(sent, "voucherDate")), Qt::ISODate);
    // The day is passed below as the first and as the last day, which narrows the register to that
    // single day. Without a readable date both ends stay open.
    const std::optional<QDate> day = date.isValid() ? std::optional<QDate>(date) : std::nullopt;
    const qint64 ledger = asInt(member(sent, "ledgerId"));
    return [api, kind, day, ledger, number](int at) -> QCoro::Task<Json> {
        // The captured api is const and belongs to the closure; local is a writable copy in the
        // coroutine's own frame, which lasts through the wait.
        PageApi local = api;
        Json found = co_await apiIn(local).accounts().voucherRegister(kind, day, ledger, at, day, number);
        co_return found;
    };
}

bool VoucherFormScreen::mayBeFiled(const Json& row, const Json& sent) const
{
    const QString number = asText(member(sent, "voucherNo")).trimmed();
    // Without a number in the body sent, any row may be the voucher. Otherwise the trimmed numbers
    // must be equal: " 12 " matches "12" but not "123".
    return number.isEmpty() || asText(member(row, "voucherNo")).trimmed() == number;
}

// The school numbers a voucher sent without a number: then the number is not compared.
Json VoucherFormScreen::comparable(Json body, const Json& sent) const
{
    // Ids are taken out of the lines and the voucher, so two bodies that differ only in their ids
    // compare as equal.
    body = withoutLineIds(std::move(body));
    body.erase("id");
    if (asText(member(sent, "voucherNo")).trimmed().isEmpty())
        body.erase("voucherNo");
    return body;
}

// The caller passes an index below lineCount(); it is not checked here. The rows after it move up
// by one, and rows_ may end up empty.
void VoucherFormScreen::eraseLine(std::size_t line) { rows_.erase(rows_.begin() + std::ptrdiff_t(line)); }

std::vector<AdaptiveColumn> VoucherFormScreen::lineColumns() const
{
    // cellAt() counts these columns from 1: Ledger is 1, Debit or Amount is 2 and Credit is 3. A
    // change of order here needs the same change there.
    if (kind_ == VoucherKind::journal)
        return {column(QStringLiteral("Ledger")), column(QStringLiteral("Debit"), true),
                column(QStringLiteral("Credit"), true)};
    return {column(QStringLiteral("Ledger")), column(QStringLiteral("Amount"), true)};
}

TableCell VoucherFormScreen::cellAt(std::size_t line, int column) const
{
    if (column == 1) {
        // QPointer needs a non-const object, and the cell writes to the row later, outside this
        // const method. The callbacks keep the row's index and not the row, so a cell made before
        // eraseLine() must not be used after it.
        const QPointer<VoucherFormScreen> self(const_cast<VoucherFormScreen*>(this));
        return pickCell(
            line, column, ledgerName(rows_[line].line.ledgerId), QStringLiteral("lineLedger"),
            [self]() -> const ChoiceMap* { return self && self->lookups_ ? &self->lookups_->ledgers : nullptr; },
            rows_[line].line.ledgerId, [self, line](qint64 id) {
                if (self)
                    self->rows_[line].line.ledgerId = id;
            });
    }
    if (kind_ != VoucherKind::journal)
        return lineAmountCell(line, column, "amount");
    return lineAmountCell(line, column, column == 2 ? "debit" : "credit");
}

TableCell VoucherFormScreen::lineAmountCell(std::size_t line, int column, const char* field) const
{
    // A pointer to a member lets one callback serve the three amounts; a field that is neither
    // "debit" nor "credit" edits the amount.
    QString LineRow::*text = std::strcmp(field, "debit") == 0    ? &LineRow::debit
                             : std::strcmp(field, "credit") == 0 ? &LineRow::credit
                                                                 : &LineRow::amount;
    const QPointer<VoucherFormScreen> self(const_cast<VoucherFormScreen*>(this));
    // The label is the field with its first letter raised, so "debit" gives "Debit" and the cell's
    // own name becomes "line_debit".
    const QString name = QString::fromLatin1(field).replace(0, 1, QChar::fromLatin1(field[0]).toUpper());
    return amountCell(line, column, rows_[line].*text, QStringLiteral("line_") + QLatin1String(field), name,
                      lineKey(line, field), [self, line, text](const QString& typed) {
                          if (self)
                              self->rows_[line].*text = typed;
                      });
}

QString VoucherFormScreen::ledgerName(std::optional<qint64> id) const
{
    // Empty without an id and before the lookups are loaded, so callers need no check of their
    // own.
    return id && lookups_ ? lookups_->ledgers.value(*id) : QString();
}

void VoucherFormScreen::showHeader()
{
    // A missing date is passed as a null QDate, which is how the boxes are told to show none.
    voucherDateBox_->setValue(voucherDate_.value_or(QDate()));
    chequeDateBox_->setValue(chequeDate_.value_or(QDate()));
    ledger_->setValue(ledgerId_);
    // Cheque details stay in the state while hidden; a cash save leaves them out.
    const bool cash = isCash();
    chequeDateCell_->setVisible(!cash);
    chequeNoCell_->setVisible(!cash);
}

void VoucherFormScreen::showFieldErrors()
{
    showErrorOf(voucherNo_, errors_, QStringLiteral("voucherNo"));
    showErrorOf(notes_, errors_, QStringLiteral("narration"));
    showErrorOf(chequeNo_, errors_, QStringLiteral("chequeNo"));
    // These lines were made with their own key by errorLine(), so they take the whole set of
    // errors and need no key here.
    voucherDateError_->setErrors(errors_);
    ledgerError_->setErrors(errors_);
}

void VoucherFormScreen::showTotals()
{
    // Summed anew from the texts at each call, so no running total can drift from the rows: debits
    // "100" and "50" give 150.
    Money amount;
    Money debit;
    Money credit;
    for (const LineRow& row : rows_) {
        amount += Money::typedOrZero(row.amount);
        debit += Money::typedOrZero(row.debit);
        credit += Money::typedOrZero(row.credit);
    }
    if (totalAmount_)
        totalAmount_->setText(QStringLiteral("Total Amount: ") + accountsMoney(amount));
    if (totalDebit_)
        totalDebit_->setText(QStringLiteral("Total Debit: ") + accountsMoney(debit));
    if (totalCredit_)
        totalCredit_->setText(QStringLiteral("Total Credit: ") + accountsMoney(credit));
}

void VoucherFormScreen::clearHeader()
{
    // Ready for the next voucher, from the same cash/bank ledger.
    voucherNo_->setText(QString());
    notes_->setText(QString());
    chequeNo_->setText(QString());
    // The fields above hold their own text, so emptying them is enough. The dates are state, and
    // their boxes follow at the next showHeader().
    voucherDate_.reset();
    chequeDate_.reset();
}

}  // namespace zorvane
