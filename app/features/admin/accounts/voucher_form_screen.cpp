#include "features/admin/accounts/voucher_form_screen.h"

#include "core/models/json_values.h"
#include "features/admin/accounts/accounts_common.h"
#include "features/admin/fees/fee_setup_parts.h"
#include "features/admin/router.h"
#include "shared/admin_ui/adaptive_data_table.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/flow_layout.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/numbers.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/save_merge.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/unsaved_edits.h"
#include "theme/theme.h"

#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace zorvane {

namespace {

constexpr int kVoucherGap = 12;
constexpr int kVoucherRowHeight = 76;
constexpr double kVoucherNarrowWidth = 200;
constexpr double kVoucherPickWidth = 220;
constexpr double kVoucherNotesWidth = 420;
constexpr double kVoucherLedgerWidth = 260;
constexpr double kVoucherAmountWidth = 130;

// A loaded amount as the field shows it: 12, not 12.0; 12.5 as it is.
QString voucherAmountText(double value)
{
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::fromStdString(realText(value));
}

QString voucherLineKey(std::size_t index, const char* field)
{
    return QStringLiteral("lines[%1].%2").arg(index).arg(QLatin1String(field));
}

AdaptiveColumn voucherColumn(const QString& label, bool numeric = false)
{
    AdaptiveColumn column;
    column.label = label;
    column.numeric = numeric;
    return column;
}

// The error line of a key, named by it.
FieldErrorText* voucherFieldError(const FieldErrors& errors, const QString& key)
{
    FieldErrorText* line = fieldError(errors, key);
    line->setObjectName(key);
    return line;
}


// A stored voucher as the form holds it once loaded: amounts through their text and back, and
// one empty line when it has none.
VoucherForm asLoaded(VoucherForm form)
{
    for (VoucherLine& line : form.lines) {
        line.amount = numOf(voucherAmountText(line.amount));
        line.debit = numOf(voucherAmountText(line.debit));
        line.credit = numOf(voucherAmountText(line.credit));
    }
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
        return labels.value(name, name);
    };
    return texts;
}

// A voucher's body as the form sends it: a new line goes without an id, so that the lines
// merge with another user's entry by entry, each saved line by its id.
Json voucherBody(const VoucherForm& form, bool cash)
{
    Json body = form.toJson(cash);
    for (Json& line : body["lines"])
        if (line.is_object() && asInt(member(line, "id")) < 1)
            line.erase("id");
    return body;
}

}  // namespace

VoucherFormScreen::VoucherFormScreen(VoucherKind kind, qint64 id, QWidget* parent) : QWidget(parent), kind_(kind), id_(id)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The voucher and its choice lists until they have come: the busy line, or what failed
    // and "Try again".
    loading_ = new LoadSign([this] {
        if (editor_)
            runDetached(editor_->load());
    });
    loading_->setObjectName(QStringLiteral("loadSign"));
    column->addWidget(loading_);

    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    formError_ = kit::plainLabel(QString(), body);
    formError_->setObjectName(QStringLiteral("formError"));
    formError_->setWordWrap(true);
    setTextColor(formError_, ColorRole::DangerFg);
    bodyColumn->addWidget(formError_);

    auto* header = new QWidget;
    auto* flow = new FlowLayout(header, kVoucherGap, kVoucherGap);
    voucherNo_ = new AppTextField(QStringLiteral("Voucher No *"));
    voucherNo_->setObjectName(QStringLiteral("voucherNo"));
    flow->addWidget(new FieldBox(kVoucherNarrowWidth, voucherNo_));
    voucherDateBox_ = new DateBox(QStringLiteral("Voucher Date *"), kVoucherNarrowWidth);
    voucherDateBox_->setObjectName(QStringLiteral("voucherDate"));
    connect(voucherDateBox_, &DateBox::changed, this, [this](QDate date) {
        voucherDate_ = date.isValid() ? std::optional<QDate>(date) : std::nullopt;
        voucherDateBox_->setValue(date);
    });
    voucherDateError_ = voucherFieldError({}, QStringLiteral("voucherDate"));
    flow->addWidget(accountsColumn({voucherDateBox_, voucherDateError_}));
    notes_ = new AppTextField(QStringLiteral("Notes"));
    notes_->setObjectName(QStringLiteral("narration"));
    flow->addWidget(new FieldBox(kVoucherNotesWidth, notes_));
    ledger_ = new PickDropdown(QStringLiteral("Bank/Cash *"), kVoucherPickWidth);
    ledger_->setObjectName(QStringLiteral("ledgerId"));
    connect(ledger_, &PickDropdown::changed, this, [this](qint64 id) {
        ledgerId_ = id;
        showHeader();
    });
    ledgerError_ = voucherFieldError({}, QStringLiteral("ledgerId"));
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
    bodyColumn->addWidget(header);
    bodyColumn->addSpacing(16);

    linesError_ = voucherFieldError({}, QStringLiteral("lines"));
    bodyColumn->addWidget(linesError_);
    grid_ = new AdaptiveDataTable;
    grid_->setObjectName(QStringLiteral("lineGrid"));
    grid_->setDataRowHeights(kVoucherRowHeight, AdaptiveDataTable::kUnbounded);
    bodyColumn->addWidget(grid_);
    bodyColumn->addSpacing(8);

    auto* totals = new QWidget;
    auto* totalsRow = new QHBoxLayout(totals);
    totalsRow->setContentsMargins(0, 0, 0, 0);
    totalsRow->setSpacing(16);
    totalsRow->addStretch(1);
    if (kind_ == VoucherKind::journal) {
        totalDebit_ = kit::plainLabel(QString(), totals);
        totalDebit_->setObjectName(QStringLiteral("totalDebit"));
        totalCredit_ = kit::plainLabel(QString(), totals);
        totalCredit_->setObjectName(QStringLiteral("totalCredit"));
        totalsRow->addWidget(totalDebit_);
        totalsRow->addWidget(totalCredit_);
    } else {
        totalAmount_ = kit::plainLabel(QString(), totals);
        totalAmount_->setObjectName(QStringLiteral("totalAmount"));
        QFont bold = totalAmount_->font();
        bold.setBold(true);
        totalAmount_->setFont(bold);
        totalsRow->addWidget(totalAmount_);
    }
    bodyColumn->addWidget(totals);

    QPushButton* back = actionButton(QStringLiteral("Back to List"), QStringLiteral("chevron_left"), ButtonKind::Outlined);
    connect(back, &QPushButton::clicked, this, [this] { go(QStringLiteral("/accounts/") + kind_.path()); });
    saveButton_ = new SpinnerButton(QStringLiteral("Save"), QStringLiteral("save"), [this] {
        if (editor_)
            editor_->press();
    });
    saveButton_->setObjectName(QStringLiteral("saveButton"));

    auto* page = new SectionPage(kind_.title());
    page->addChild(new SectionCard(kind_.title() + QStringLiteral(" Creation"), body, actionRow({back, saveButton_})));
    page_ = page;
    column->addWidget(page_, 1);

    const QPointer<VoucherFormScreen> self(this);
    RecordEditorOptions options;
    options.load = [this] { return load(); };
    options.body = [this] { return voucherBody(formToSend(), isCash()); };
    options.typed = [this] {
        Json typed = Json::array();  // the amounts as typed: text that reads as no number counts too
        for (const LineRow& row : rows_)
            typed.push_back(Json::array({row.amount.toStdString(), row.debit.toStdString(), row.credit.toStdString()}));
        return typed;
    };
    if (id_ > 0) {
        // Someone else may have saved the voucher since it was loaded: what this user left
        // alone goes back as the server holds it now, line by line.
        options.reread = [self]() -> QCoro::Task<Json> {
            if (!self)
                throw SaveCancelled();
            std::optional<AdminApi> api = self->api_;
            const VoucherKind kind = self->kind_;
            const qint64 id = self->id_;
            const VoucherForm fresh = co_await usableApi(api).accounts().voucher(kind, id);
            if (!self)
                throw SaveCancelled();
            co_return voucherBody(asLoaded(fresh), self->isCash());
        };
        options.holdsSent = [](const Json& held, const Json& sent) {
            return withoutLineIds(held) == withoutLineIds(sent);
        };
    } else {
        options.reloadAfterSave = false;
        // A new voucher that may have been filed is looked for in its register.
        options.recheck = [self](Json sent) -> QCoro::Task<void> {
            if (self)
                co_await self->recheckNew(std::move(sent));
        };
    }
    options.check = [this] { return refusal(); };
    options.showErrors = [this](const FieldErrors& errors) {
        errors_ = errors;
        showErrors();
        showGrid();
    };
    options.send = [self](Json body) -> QCoro::Task<QString> {
        std::optional<AdminApi> api = self ? self->api_ : std::nullopt;
        const VoucherKind kind = self ? self->kind_ : VoucherKind(VoucherKind::payment);
        const bool cash = self && self->isCash();
        co_return co_await usableApi(api).accounts().saveVoucher(kind, VoucherForm::fromJson(body), cash);
    };
    options.savedMessage = QStringLiteral("Info! Voucher Saved successfully.");
    options.texts = voucherConflictTexts();
    ListEntries lines = entriesById("lines", "id");
    lines.name = [self](const Json& line) {
        const QString name = self ? self->ledgerName(asInt(member(line, "ledgerId"))) : QString();
        return name.isEmpty() ? QStringLiteral("Line ") + asText(member(line, "id")) : name;
    };
    lines.text = [](const Json& line) {
        return QStringLiteral("amount %1, debit %2, credit %3")
            .arg(voucherAmountText(asNum(member(line, "amount"))), voucherAmountText(asNum(member(line, "debit"))),
                 voucherAmountText(asNum(member(line, "credit"))));
    };
    options.lists = {lines};
    editor_ = new RecordEditor(this, page_, loading_, std::move(options));
    editor_->setSaveButton(saveButton_, false);
    connect(editor_, &RecordEditor::saved, this, [this] {
        if (id_ > 0)
            return;
        // Ready for the next voucher, from the same cash/bank ledger.
        voucherNo_->setText(QString());
        notes_->setText(QString());
        chequeNo_->setText(QString());
        voucherDate_.reset();
        chequeDate_.reset();
        rows_.assign(1, LineRow{});
        showHeader();
        showGrid();
        editor_->startAgain();
    });
}


void VoucherFormScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    if (AdminApi* shellApi = apiOf(this))
        api_ = *shellApi;
    runDetached(editor_->load());
}

bool VoucherFormScreen::isLoaded() const { return editor_->isLoaded(); }

bool VoucherFormScreen::isBusy() const { return editor_->isBusy(); }

bool VoucherFormScreen::isCash() const { return ledgerId_ && lookups_ && *ledgerId_ == lookups_->cashLedgerId; }

QCoro::Task<std::function<void()>> VoucherFormScreen::load()
{
    const QPointer<VoucherFormScreen> self(this);
    std::optional<AdminApi> api = api_;
    const VoucherKind kind = kind_;
    const qint64 id = id_;
    const AccountLookups lookups = co_await usableApi(api).accounts().accountLookups();
    std::optional<VoucherForm> voucher;
    if (id > 0)
        voucher = co_await usableApi(api).accounts().voucher(kind, id);
    co_return [self, lookups, voucher] {
        if (!self)
            return;
        self->lookups_ = lookups;
        if (voucher) {
            self->voucherNo_->setText(voucher->voucherNo);
            self->notes_->setText(voucher->narration);
            self->chequeNo_->setText(voucher->chequeNo);
            self->voucherDate_ = voucher->voucherDate;
            self->chequeDate_ = voucher->chequeDate;
            self->ledgerId_ = voucher->ledgerId;
            self->rows_.clear();
            for (const VoucherLine& line : voucher->lines)
                self->rows_.push_back({line, voucherAmountText(line.amount), voucherAmountText(line.debit),
                                       voucherAmountText(line.credit)});
        } else if (!self->ledgerId_) {
            self->ledgerId_ = lookups.bankCash.isEmpty() ? std::nullopt
                                                         : std::optional<qint64>(lookups.bankCash.begin()->first);
        }
        if (self->rows_.empty())
            self->rows_.push_back({});
        PickDropdown::Items items;
        for (const auto& [ledgerId, name] : lookups.bankCash)
            items.append({ledgerId, name});
        self->ledger_->setItems(items);
        self->errors_.clear();
        self->showHeader();
        self->showErrors();
        self->showGrid();
    };
}

void VoucherFormScreen::showHeader()
{
    voucherDateBox_->setValue(voucherDate_.value_or(QDate()));
    chequeDateBox_->setValue(chequeDate_.value_or(QDate()));
    ledger_->setValue(ledgerId_);
    // Cheque details stay in the state while hidden; a cash save leaves them out.
    const bool cash = isCash();
    chequeDateCell_->setVisible(!cash);
    chequeNoCell_->setVisible(!cash);
}

void VoucherFormScreen::showErrors()
{
    const QString form = fieldErrorFor(errors_, QStringLiteral("form"));
    formError_->setText(form);
    formError_->setVisible(!form.isEmpty());
    showErrorOf(voucherNo_, errors_, QStringLiteral("voucherNo"));
    showErrorOf(notes_, errors_, QStringLiteral("narration"));
    showErrorOf(chequeNo_, errors_, QStringLiteral("chequeNo"));
    voucherDateError_->setErrors(errors_);
    ledgerError_->setErrors(errors_);
    linesError_->setErrors(errors_);
}

QString VoucherFormScreen::ledgerName(std::optional<qint64> id) const
{
    return id && lookups_ ? lookups_->ledgers.value(*id) : QString();
}

// The cells of a line: its ledger and amounts are drawn, and their controls made only while
// one is edited, so a voucher of many lines over a long ledger list stays quick.
AdaptiveRow VoucherFormScreen::lineRow(std::size_t i) const
{
    const QPointer<VoucherFormScreen> self(const_cast<VoucherFormScreen*>(this));
    AdaptiveRow row;
    row.cells.push_back(QString::number(i + 1));
    row.cells.push_back(ledgerCell(i));
    if (kind_ == VoucherKind::journal) {
        row.cells.push_back(amountCell(i, "debit"));
        row.cells.push_back(amountCell(i, "credit"));
    } else {
        row.cells.push_back(amountCell(i, "amount"));
    }
    row.cells.push_back(TableCell::actionsOf({CellAction{.icon = QStringLiteral("delete_outline"),
                                                         .tooltip = QStringLiteral("Delete"),
                                                         .onTriggered = [self, i] {
                                                             if (self)
                                                                 runDetached(self->removeRow(int(i)));
                                                         }}}));
    return row;
}

TableCell VoucherFormScreen::ledgerCell(std::size_t i) const
{
    const QPointer<VoucherFormScreen> self(const_cast<VoucherFormScreen*>(this));
    TableCell cell = TableCell::input(
        ledgerName(rows_[i].line.ledgerId), int(kVoucherLedgerWidth),
        [self, i](QWidget* parent) -> QWidget* {
            auto* drop = new PickDropdown(QStringLiteral("Ledger"), kVoucherLedgerWidth, parent);
            drop->setObjectName(QStringLiteral("lineLedger"));
            drop->setFocusProxy(drop->comboBox());
            if (!self || i >= self->rows_.size())
                return drop;
            PickDropdown::Items items;
            if (self->lookups_)
                for (const auto& [id, name] : self->lookups_->ledgers)
                    items.append({id, name});
            drop->setItems(items);
            drop->setValue(self->rows_[i].line.ledgerId);
            QObject::connect(drop, &PickDropdown::changed, drop, [self, drop, i](qint64 id) {
                if (!self || i >= self->rows_.size())
                    return;
                drop->setValue(id);
                self->rows_[i].line.ledgerId = id;
                self->grid_->setCell(int(i), 1, self->ledgerCell(i));
            });
            return drop;
        },
        true);
    markFieldError(cell, errors_, voucherLineKey(i, "ledgerId"));
    return cell;
}

TableCell VoucherFormScreen::amountCell(std::size_t i, const char* field) const
{
    const QPointer<VoucherFormScreen> self(const_cast<VoucherFormScreen*>(this));
    QString LineRow::*text = std::strcmp(field, "debit") == 0    ? &LineRow::debit
                             : std::strcmp(field, "credit") == 0 ? &LineRow::credit
                                                                 : &LineRow::amount;
    const int column = std::strcmp(field, "credit") == 0 ? 3 : 2;
    TableCell cell = TableCell::input(rows_[i].*text, int(kVoucherAmountWidth), [self, i, field, text, column](QWidget* parent) {
        auto* input = new AppTextField(QString(), 1, parent);
        input->setObjectName(QStringLiteral("line_") + QLatin1String(field));
        input->setAccessibleName(QString::fromLatin1(field).replace(0, 1, QChar::fromLatin1(field[0]).toUpper()));
        if (input->lineEdit()) {
            input->setInputName(input->accessibleName());
            input->setFocusProxy(input->lineEdit());
        }
        input->setKeyboardKind(KeyboardKind::Number);
        if (self && i < self->rows_.size()) {
            input->setText(self->rows_[i].*text);
            showErrorOf(input, self->errors_, voucherLineKey(i, field));
        }
        QObject::connect(input, &AppTextField::textEdited, input, [self, i, field, text, column](const QString& typed) {
            if (!self || i >= self->rows_.size())
                return;
            self->rows_[i].*text = typed;
            self->grid_->setCell(int(i), column, self->amountCell(i, field));
            self->showTotals();
        });
        return input;
    });
    markFieldError(cell, errors_, voucherLineKey(i, field));
    return cell;
}

void VoucherFormScreen::showGrid()
{
    const QPointer<VoucherFormScreen> self(this);
    const bool journal = kind_ == VoucherKind::journal;
    std::vector<AdaptiveColumn> columns{voucherColumn(QStringLiteral("S. No")), voucherColumn(QStringLiteral("Ledger"))};
    if (journal) {
        columns.push_back(voucherColumn(QStringLiteral("Debit"), true));
        columns.push_back(voucherColumn(QStringLiteral("Credit"), true));
    } else {
        columns.push_back(voucherColumn(QStringLiteral("Amount"), true));
    }
    AdaptiveColumn add;
    add.headerWidget = [self]() -> QWidget* {
        QToolButton* button = kit::pagerButton(QStringLiteral("add_circle"), QStringLiteral("Add row"), nullptr);
        button->setObjectName(QStringLiteral("addRow"));
        QObject::connect(button, &QToolButton::clicked, button, [self] {
            if (!self)
                return;
            // One line more: the lines above stay as they are.
            self->rows_.push_back({});
            self->grid_->appendRow(self->lineRow(self->rows_.size() - 1));
            self->grid_->focusRow(int(self->rows_.size()) - 1);
            showSnack(self, rowAddedText(self->rows_.size()));
        });
        return button;
    };
    columns.push_back(add);

    std::vector<AdaptiveRow> rows;
    rows.reserve(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i)
        rows.push_back(lineRow(i));
    grid_->setContent(std::move(columns), std::move(rows));
    showTotals();
}

void VoucherFormScreen::showTotals()
{
    std::int64_t amount = 0;
    std::int64_t debit = 0;
    std::int64_t credit = 0;
    for (const LineRow& row : rows_) {
        amount += centsOf(numOf(row.amount));
        debit += centsOf(numOf(row.debit));
        credit += centsOf(numOf(row.credit));
    }
    if (totalAmount_)
        totalAmount_->setText(QStringLiteral("Total Amount: ") + accountsMoney(fromCents(amount)));
    if (totalDebit_)
        totalDebit_->setText(QStringLiteral("Total Debit: ") + accountsMoney(fromCents(debit)));
    if (totalCredit_)
        totalCredit_->setText(QStringLiteral("Total Credit: ") + accountsMoney(fromCents(credit)));
}

VoucherForm VoucherFormScreen::formToSend() const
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
        VoucherLine line = row.line;
        line.amount = numOf(row.amount);
        line.debit = numOf(row.debit);
        line.credit = numOf(row.credit);
        form.lines.append(line);
    }
    return form;
}

FieldErrors VoucherFormScreen::refusal() const
{
    FieldErrors refused;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const std::pair<const char*, const QString*> texts[] = {
            {"amount", &rows_[i].amount}, {"debit", &rows_[i].debit}, {"credit", &rows_[i].credit}};
        for (const auto& [field, text] : texts)
            if (unreadableAmount(*text))
                refused.append({voucherLineKey(i, field), Validators::kNotANumber});
    }
    return refused;
}

QCoro::Task<void> VoucherFormScreen::removeRow(int index)
{
    if (index < 0 || std::size_t(index) >= rows_.size())
        co_return;
    const QPointer<VoucherFormScreen> self(this);
    const std::optional<AdminApi> api = api_;
    const VoucherKind kind = kind_;
    LineDelete how = lineDeleteOn(this, &VoucherFormScreen::takeRowOut, &VoucherFormScreen::dropLine);
    how.message = QStringLiteral("The row is deleted from the voucher and the ledger now.");
    how.del = [api, kind](qint64 lineId) -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        co_await usableApi(local).accounts().deleteVoucherLine(kind, lineId);
    };
    how.stillHeld = [self](qint64 lineId) -> QCoro::Task<bool> {
        std::optional<AdminApi> api = self ? self->api_ : std::nullopt;
        const VoucherKind kind = self ? self->kind_ : VoucherKind(VoucherKind::payment);
        const qint64 id = self ? self->id_ : 0;
        const VoucherForm fresh = co_await usableApi(api).accounts().voucher(kind, id);
        co_return std::any_of(fresh.lines.begin(), fresh.lines.end(),
                              [lineId](const VoucherLine& line) { return line.id == lineId; });
    };
    const qint64 lineId = rows_[std::size_t(index)].line.id;
    co_await deleteLine(this, editor_, index, lineId, how);
}

void VoucherFormScreen::dropLine(qint64 lineId)
{
    // The server has dropped the line already: its going is no edit of the user's.
    const bool unsaved = editor_->edits()->pending();
    // The rows may have moved while the delete ran: take out the line that was deleted.
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].line.id == lineId) {
            takeRowOut(int(i));
            break;
        }
    if (!unsaved)
        editor_->startAgain();
}

QCoro::Task<void> VoucherFormScreen::recheckNew(Json sent)
{
    Alive<VoucherFormScreen> self(this);
    std::optional<AdminApi> api = api_;
    const VoucherKind kind = kind_;
    const bool cash = isCash();
    // The school numbers a voucher sent without a number: then the number is not compared.
    const QString number = asText(member(sent, "voucherNo")).trimmed();
    const auto comparable = [number](Json body) {
        body = withoutLineIds(std::move(body));
        body.erase("id");
        if (number.isEmpty())
            body.erase("voucherNo");
        return body;
    };
    const Json asked = comparable(sent);
    const QDate date = QDate::fromString(asText(member(sent, "voucherDate")), Qt::ISODate);
    const std::optional<QDate> day = date.isValid() ? std::optional<QDate>(date) : std::nullopt;
    const qint64 ledger = asInt(member(sent, "ledgerId"));
    // The register narrowed to the day, the ledger and the number, page by page.
    std::function<QCoro::Task<Json>(int)> page = [api, kind, day, ledger, number](int at) -> QCoro::Task<Json> {
        std::optional<AdminApi> local = api;
        Json found = co_await usableApi(local).accounts().voucherRegister(kind, day, ledger, at, day, number);
        co_return found;
    };
    std::function<QCoro::Task<bool>(Json)> isIt = [api, kind, cash, number, asked,
                                                   comparable](Json row) -> QCoro::Task<bool> {
        const qint64 id = asInt(member(row, "id"));
        if (id < 1 || (!number.isEmpty() && asText(member(row, "voucherNo")).trimmed() != number))
            co_return false;
        std::optional<AdminApi> local = api;
        const VoucherForm voucher = co_await usableApi(local).accounts().voucher(kind, id);
        co_return comparable(voucherBody(asLoaded(voucher), cash)) == asked;
    };
    const std::optional<qint64> filed = co_await findFiled(page, isIt);
    if (!self)
        co_return;
    if (filed) {
        // Filed: the voucher opens as saved, and a second Save would edit it, not file it again.
        editor_->startAgain();
        showSnack(this, QStringLiteral("Info! Voucher Saved successfully."));
        go(QStringLiteral("/accounts/%1/%2").arg(kind.path()).arg(*filed));
        co_return;
    }
    showSnack(this, QStringLiteral("The voucher was not saved."), true);
}

void VoucherFormScreen::takeRowOut(int index)
{
    if (index < 0 || std::size_t(index) >= rows_.size())
        return;
    if (rows_.size() < 2)
        rows_.assign(1, LineRow{});
    else
        rows_.erase(rows_.begin() + index);
    // The server named the lines by their places: the messages follow their lines.
    errors_ = errorsWithoutLine(errors_, index);
    showErrors();
    showGrid();
}

void VoucherFormScreen::go(const QString& location)
{
    if (Router* router = Router::of(this))
        router->go(location);
}

}  // namespace zorvane
