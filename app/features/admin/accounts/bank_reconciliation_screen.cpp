/*
 * Lets the user match the postings of one bank account with the bank's statement by recording a
 * statement date on each, and shows the balances the server sends with them. The criteria fields
 * write bank_, status_, from_ and to_ at once, but rows_ is replaced only by a load: the editor
 * runs options.load, and the function it returns fills shown_, rows_, totals_ and dates_ together
 * and redraws. Picking or clearing a date changes dates_ and one cell. A save builds its items
 * from rows_ and dates_ by bodyOf, after reading the postings again for shown_.
 */
#include "features/admin/accounts/bank_reconciliation_screen.h"

#include "core/http/errors.h"
#include "core/models/json_values.h"
#include "features/admin/accounts/accounts_common.h"
#include "shared/admin_ui/action_buttons.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/save_merge.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"
#include "theme/theme.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <tuple>
#include <utility>

namespace zorvane {

namespace {

constexpr int kReconcileGap = 12;
constexpr double kReconcileBankWidth = 220;
constexpr double kReconcileNarrowWidth = 200;
// Counted from 0, so 9 is the tenth heading in postingsTable and the last cell in showRows. The
// three have to change together, or showStatement would write over another column.
constexpr int kStatementColumn = 9;

std::optional<QDate> reconcileDate(const Json& value)
{
    return writtenDay(value);
}

QString reconcileDateText(const Json& value)
{
    const auto parsed = writtenDay(value);
    return parsed ? dmy(*parsed) : QString();
}

}  // namespace

// The two dates are set before criteriaRow, which copies them into its boxes. The editor is made
// last because it takes the table, the load sign, the totals and both buttons; the load sign's
// lambda can name editor_ earlier since it reads it when pressed.
BankReconciliationScreen::BankReconciliationScreen(QWidget* parent) : QWidget(parent)
{
    // Opened on 31 March, the range starts on 1 March and ends on 31 March.
    from_ = FieldClock::today().addDays(-30);
    to_ = FieldClock::today();

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kReconcileGap);

    column->addWidget(criteriaRow());

    // The postings until they have come: the busy line, or what failed and "Try again".
    auto* sign = new LoadSign([this] { runDetached(editor_->load()); });
    sign->setObjectName(QStringLiteral("loadSign"));
    column->addWidget(sign);

    table_ = postingsTable();
    column->addWidget(table_);

    auto* totals = totalsPanel();
    column->addWidget(totals);

    // The press only raises the flag; the editor is given the button below, and options.load takes
    // the flag down again as it starts.
    searchButton_ = new SearchButton(QStringLiteral("Search"), [this] { sayCount_ = true; });
    searchButton_->setObjectName(QStringLiteral("searchButton"));
    saveButton_ = filledSaveButton(QStringLiteral("Save"));
    saveButton_->setObjectName(QStringLiteral("saveButton"));

    auto* page = new SectionPage(QStringLiteral("Bank Reconciliation"));
    page->addChild(new SectionCard(QStringLiteral("Bank Reconciliation"), body, actionRow({searchButton_, saveButton_})));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(page);

    editor_ = new RecordEditor(this, table_, sign, editorOptions());
    editor_->addContent(totals);
    editor_->setSaveButton(saveButton_);
    editor_->setLoadButton(searchButton_);
    editor_->needList(banksFailure_);
    editor_->setCanSave(false);
    showRows();
    showTotals();
}

// Each box gets its starting value here and then reports changes into a member, which the next
// load reads. None of them starts a load, so the table may stand for older criteria until Search
// is pressed; shown_ remembers which.
QWidget* BankReconciliationScreen::criteriaRow()
{
    auto* criteria = new QWidget;
    // Four criteria in a row on a wide window, two on a tablet, one under another on a phone;
    // a grid keeps their rows evenly apart whatever gap each field keeps below itself.
    auto* criteriaGrid = new FormGrid(criteria);
    bankBox_ = new PickDropdown(QStringLiteral("Bank Account"), kReconcileBankWidth);
    bankBox_->setObjectName(QStringLiteral("bankAccount"));
    connect(bankBox_, &PickDropdown::changed, this, [this](qint64 id) { bank_ = id; });
    // The bank accounts that could not be read: why, and "Try again", which reads them and
    // then the postings of the first.
    banksFailure_ = new ChoiceFailure([this] { runDetached(start()); });
    banksFailure_->setObjectName(QStringLiteral("banksFailure"));
    criteriaGrid->addWidget(accountsColumn({bankBox_, banksFailure_}), FormSpan::Short);
    statusBox_ = new AppDropdown(QStringLiteral("Status"));
    statusBox_->setObjectName(QStringLiteral("status"));
    statusBox_->setItems({{QStringLiteral("Reconciled"), QStringLiteral("Reconciled")},
                          {QStringLiteral("Unreconciled"), QStringLiteral("Unreconciled")}});
    statusBox_->setValue(QVariant(status_));
    connect(statusBox_, &AppDropdown::changed, this, [this](const QVariant& value) {
        const QString status = value.toString();
        status_ = status.isEmpty() ? QStringLiteral("Reconciled") : status;
    });
    criteriaGrid->addWidget(new FieldBox(kReconcileNarrowWidth, statusBox_), FormSpan::Short);
    fromBox_ = new DateBox(QStringLiteral("Date From"), kReconcileNarrowWidth);
    fromBox_->setObjectName(QStringLiteral("dateFrom"));
    fromBox_->setValue(from_);
    connect(fromBox_, &DateBox::changed, this, [this](QDate date) {
        // A date that is not valid is passed over, so a load still has both ends of a range to ask
        // for.
        if (date.isValid())
            from_ = date;
    });
    criteriaGrid->addWidget(fromBox_, FormSpan::Short);
    toBox_ = new DateBox(QStringLiteral("Date To"), kReconcileNarrowWidth);
    toBox_->setObjectName(QStringLiteral("dateTo"));
    toBox_->setValue(to_);
    connect(toBox_, &DateBox::changed, this, [this](QDate date) {
        if (date.isValid())
            to_ = date;
    });
    criteriaGrid->addWidget(toBox_, FormSpan::Short);
    return criteria;
}

GridTable* BankReconciliationScreen::postingsTable()
{
    return new GridTable({QStringLiteral("S. No"), QStringLiteral("Date"), QStringLiteral("Particular"),
                          QStringLiteral("VoucherType"), QStringLiteral("voucherNo"), QStringLiteral("Cheque No"),
                          QStringLiteral("Cheque Date"), QStringLiteral("Deposit"), QStringLiteral("WithDraw"),
                          QStringLiteral("Statement Date")});
}

// Builds the grid of balances and fills totalLabels_. Each value's label is filed under the key
// its number has in totals_, so showTotals needs no list of its own: companyDr sits at row 2,
// column 1 and reads the companyDr of the answer.
QFrame* BankReconciliationScreen::totalsPanel()
{
    auto* totals = new QFrame;
    totals->setObjectName(QStringLiteral("totals"));
    totals->setFrameShape(QFrame::StyledPanel);
    auto* totalsGrid = new QGridLayout(totals);
    auto* title = kit::plainLabel(QStringLiteral("Debit Credit"), totals);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    totalsGrid->addWidget(title, 0, 0, 1, 3);
    auto* debitHead = kit::plainLabel(QStringLiteral("Debit"), totals);
    auto* creditHead = kit::plainLabel(QStringLiteral("Credit"), totals);
    debitHead->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    creditHead->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    totalsGrid->addWidget(debitHead, 1, 1);
    totalsGrid->addWidget(creditHead, 1, 2);
    const std::tuple<const char*, const char*, const char*> lines[] = {
        {"Balance As per Company Book", "companyDr", "companyCr"},
        {"Balance As per Bank", "bankDr", "bankCr"},
        {"Difference", "differenceDr", "differenceCr"}};
    int line = 2;
    for (const auto& [label, dr, cr] : lines) {
        totalsGrid->addWidget(kit::plainLabel(QString::fromUtf8(label), totals), line, 0);
        for (const auto& [key, at] : {std::pair{dr, 1}, std::pair{cr, 2}}) {
            auto* value = kit::plainLabel(QString(), totals);
            value->setObjectName(QString::fromLatin1(key));
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            totalsGrid->addWidget(value, line, at);
            totalLabels_.insert(QString::fromLatin1(key), value);
        }
        ++line;
    }
    // The label takes three times the width of each value.
    totalsGrid->setColumnStretch(0, 3);
    totalsGrid->setColumnStretch(1, 1);
    totalsGrid->setColumnStretch(2, 1);
    return totals;
}

RecordEditorOptions BankReconciliationScreen::editorOptions()
{
    // The statement dates picked are the typed work; a save reads the postings again first, so
    // that dates another user recorded on other postings go back as they are.
    const QPointer<BankReconciliationScreen> self(this);
    RecordEditorOptions options;
    // The coroutine only gathers the answer, and the function it returns puts it on the page in
    // one step. A read that fails therefore leaves rows_ and dates_ as they were.
    options.load = [self]() -> QCoro::Task<std::function<void()>> {
        // A lambda's captures live in the lambda, not in the coroutine's frame, so the pointer is
        // copied into a local that lasts past the co_await.
        const QPointer<BankReconciliationScreen> page = self;
        if (!page)
            throw SaveCancelled();
        // Only a press of Search says what it found, not a reload after a save.
        const bool sayCount = std::exchange(page->sayCount_, false);
        // Copied before the wait: the user can change the boxes while the answer is on its way,
        // and shown_ must name what was asked.
        const Criteria asked{page->bank_, page->from_, page->status_, page->to_};
        PageApi api = page->api_;
        // Shared because a std::function has to be copyable and its captures are const in the
        // call; through the pointer the rows can still be moved out. The function returned is
        // therefore good for one call.
        auto read = std::make_shared<BankPostings>();
        // Without a bank nothing is asked, and the empty result clears the table and turns saving
        // off.
        if (asked.bank)
            *read = co_await apiIn(api).accounts().bankReconciliation(*asked.bank, asked.from, asked.status, asked.to);
        co_return [page, asked, read, sayCount] {
            if (!page)
                return;
            page->shown_ = asked;
            page->rows_ = std::move(read->rows);
            page->totals_ = std::move(read->totals);
            // Dates picked and not saved give way to what the server holds now.
            page->dates_.clear();
            // Each posting gets an entry, also one without a date. Two rows with the same
            // ledgerPostingId would share one entry, and the later row's date would count for
            // both.
            for (const Json& row : page->rows_)
                page->dates_.insert(asInt(member(row, "ledgerPostingId")), reconcileDate(member(row, "statementDate")));
            page->showRows();
            page->showTotals();
            page->editor_->setCanSave(!page->rows_.empty());
            if (sayCount)
                sayFound(page, std::int64_t(page->rows_.size()));
        };
    };
    options.body = [this] { return bodyOf(rows_, dates_); };
    // Asks with shown_ and not with the boxes. If the rows were read for bank 3 and the user has
    // since chosen bank 5 without searching, the fresh dates still have to be those of bank 3, or
    // they would be compared with other postings.
    options.reread = [self]() -> QCoro::Task<Json> {
        const QPointer<BankReconciliationScreen> page = self;
        if (!page)
            throw SaveCancelled();
        const Criteria asked = page->shown_;
        const JsonRows rows = co_await page->postingsOf(asked);
        co_return bodyOf(rows);
    };
    // The postings sent stand under either status: one given a date leaves the unreconciled
    // ones once saved, and one cleared the reconciled ones. Both are read before the save and
    // again after a lost answer, and each posting whose date the save changes shows it.
    options.readBack.rows = [self](Json) -> QCoro::Task<JsonRows> {
        if (!self || !self->shown_.bank)
            throw ApiException(kNothingReadAgain);
        const Criteria shown = self->shown_;
        PageApi api = self->api_;
        JsonRows postings;
        for (const QString& status : {QStringLiteral("Reconciled"), QStringLiteral("Unreconciled")}) {
            const BankPostings read = co_await apiIn(api).accounts().bankReconciliation(*shown.bank, shown.from, status,
                                                                                         shown.to);
            // Passed through bodyOf so that each item has the same two fields, with the date
            // written the same way, as the items sent.
            for (const Json& item : rowsOf(bodyOf(read.rows), "items"))
                postings.push_back(item);
        }
        co_return postings;
    };
    options.readBack.records = [](const Json& sent) { return rowsOf(sent, "items"); };
    options.readBack.setsBy = {QStringLiteral("ledgerPostingId")};
    options.send = [self](Json body) -> QCoro::Task<QString> {
        PageApi api = self ? self->api_ : PageApi();
        const Json items = member(body, "items");
        co_await apiIn(api).accounts().saveBankReconciliation(items);
        co_return QString();
    };
    options.savedMessage = QStringLiteral("Info! Reconciliation saved successfully.");
    ListEntries postings = entriesById("items", "ledgerPostingId");
    // Finds the posting among the rows shown and names it by ledger and voucher number, such as
    // Fees 118. One that is not among them goes by its id, such as Posting 42.
    postings.name = [self](const Json& item) {
        const qint64 posting = asInt(member(item, "ledgerPostingId"));
        if (self)
            for (const Json& row : self->rows_)
                if (asInt(member(row, "ledgerPostingId")) == posting)
                    return asText(member(row, "ledgerName")) + u' ' + asText(member(row, "voucherNo"));
        return QStringLiteral("Posting ") + QString::number(posting);
    };
    postings.text = [](const Json& item) { return reconcileDateText(member(item, "statementDate")); };
    options.lists = {postings};
    return options;
}

bool BankReconciliationScreen::isBusy() const { return editor_->isBusy(); }

// Fills the bank box and then loads the postings; pageStart_ runs it, and so does "Try again" at
// the bank box. If the banks cannot be read, or there are none, the editor is cleared and no load
// starts.
QCoro::Task<void> BankReconciliationScreen::start()
{
    QPointer<BankReconciliationScreen> self(this);
    const PageApi api = api_;
    std::function<QCoro::Task<ChoiceFailure::Choices>()> read = [api]() -> QCoro::Task<ChoiceFailure::Choices> {
        PageApi local = api;
        const AccountLookups lookups = co_await apiIn(local).accounts().accountLookups();
        ChoiceFailure::Choices banks;
        for (const auto& [id, name] : lookups.banks)
            banks.append({id, name});
        co_return banks;
    };
    const bool filled = co_await banksFailure_->fill(bankBox_, read, QStringLiteral("The bank accounts could not be loaded. "));
    if (!self)
        co_return;
    if (!filled) {
        editor_->clear();
        co_return;
    }
    // A bank chosen earlier is kept. bank_ is set along with the box, as the load below reads
    // bank_ and not the box.
    if (!bank_ && !bankBox_->items().isEmpty()) {
        bank_ = bankBox_->items().first().first;
        bankBox_->setValue(bank_);
    }
    if (bank_)
        co_await editor_->load();
    else
        editor_->clear();
}

// The criteria come by value because the coroutine's frame keeps such a copy, while a reference
// could end during the wait. Criteria without a bank give no rows and make no request.
QCoro::Task<JsonRows> BankReconciliationScreen::postingsOf(Criteria asked)
{
    PageApi api = api_;
    if (!asked.bank)
        co_return JsonRows{};
    BankPostings read = co_await apiIn(api).accounts().bankReconciliation(*asked.bank, asked.from, asked.status, asked.to);
    co_return std::move(read.rows);
}

// Takes the dates from the rows themselves and hands them to the overload below, so the server's
// state and the user's have one form and differ only where a posting or its date does.
Json BankReconciliationScreen::bodyOf(const JsonRows& rows)
{
    QHash<qint64, std::optional<QDate>> dates;
    for (const Json& row : rows)
        dates.insert(asInt(member(row, "ledgerPostingId")), reconcileDate(member(row, "statementDate")));
    return bodyOf(rows, dates);
}

// Walks the rows and not the dates, so a date kept for a posting that is not in the rows is not
// sent. A posting without a date goes out with an explicit null, which is how a cleared date
// reaches the server.
Json BankReconciliationScreen::bodyOf(const JsonRows& rows, const QHash<qint64, std::optional<QDate>>& dates)
{
    Json items = Json::array();
    for (const Json& row : rows) {
        const qint64 posting = asInt(member(row, "ledgerPostingId"));
        const std::optional<QDate> date = dates.value(posting);
        items.push_back(Json{{"ledgerPostingId", posting},
                             {"statementDate", date ? Json(ymd(*date).toStdString()) : Json(nullptr)}});
    }
    return Json{{"items", items}};
}

// The row has to exist; showRows and showStatement check that before they call. Clear is offered
// only where there is a date, so the cell is made anew whenever a date comes or goes.
TableCell BankReconciliationScreen::statementCell(int row)
{
    const QPointer<BankReconciliationScreen> self(this);
    const qint64 posting = asInt(member(rows_[std::size_t(row)], "ledgerPostingId"));
    const std::optional<QDate> date = dates_.value(posting);
    TableCell statement(date ? dmy(*date) : QString());
    statement.actions.push_back(CellAction{.icon = QStringLiteral("calendar_today"),
                                           .tooltip = QStringLiteral("Statement date"),
                                           .onTriggered = [self, row] {
                                               if (self)
                                                   self->pickDate(row);
                                           }});
    if (date)
        statement.actions.push_back(CellAction{.icon = QStringLiteral("clear"), .tooltip = QStringLiteral("Clear"),
                                               .onTriggered = [self, posting, row] {
                                                   if (!self)
                                                       return;
                                                   self->dates_.insert(posting, std::nullopt);
                                                   self->showStatement(row);
                                               }});
    return statement;
}

// The range is checked because the calls come from buttons and the date picker, whose answer can
// follow a load that brought fewer rows.
void BankReconciliationScreen::showStatement(int row)
{
    if (row >= 0 && row < int(rows_.size()))
        table_->setCell(row, kStatementColumn, statementCell(row));
}

void BankReconciliationScreen::showRows()
{
    // A row's cells are made from the postings the page keeps when the row is shown.
    const QPointer<BankReconciliationScreen> self(this);
    // The table calls this later, so an index can lie past the end of a list replaced since; such
    // a row stays empty.
    table_->setRowSource(int(rows_.size()), [self](int index) -> GridTable::Row {
        if (!self || index >= int(self->rows_.size()))
            return {};
        const Json& row = self->rows_[std::size_t(index)];
        // Follows the order of the headings. The debit stands under Deposit and the credit under
        // WithDraw, since money coming into a bank account is a debit in the company's books.
        return {QString::number(asInt(member(row, "slNo"))), reconcileDateText(member(row, "date")),
                asText(member(row, "ledgerName")), asText(member(row, "voucherType")),
                asText(member(row, "voucherNo")), asText(member(row, "chequeNo")),
                reconcileDateText(member(row, "chequeDate")), accountsMoney(asNum(member(row, "debit"))),
                accountsMoney(asNum(member(row, "credit"))), self->statementCell(index)};
    });
}

void BankReconciliationScreen::showTotals()
{
    for (auto it = totalLabels_.constBegin(); it != totalLabels_.constEnd(); ++it)
        it.value()->setText(accountsMoney(asNum(member(totals_, it.key().toStdString()))));
}

// The picker answers later, so its function holds the posting's id as well as the row. If a load
// has come between, the date is still filed under the posting it was picked for, and bodyOf leaves
// it out when that posting is no longer shown.
void BankReconciliationScreen::pickDate(int row)
{
    if (row < 0 || row >= int(rows_.size()))
        return;
    const qint64 postingId = asInt(member(rows_[std::size_t(row)], "ledgerPostingId"));
    const std::optional<QDate> current = dates_.value(postingId);
    const QPointer<BankReconciliationScreen> self(this);
    DateTimePicker::current().pickDate(this, current.value_or(FieldClock::today()), DateBox::defaultFirstDate(),
                                       DateBox::defaultLastDate(), [self, postingId, row](QDate picked) {
                                           if (!self || !picked.isValid())
                                               return;
                                           self->dates_.insert(postingId, picked);
                                           self->showStatement(row);
                                       });
}

}  // namespace zorvane
