#include "features/admin/accounts/bank_reconciliation_screen.h"

#include "core/models/json_values.h"
#include "features/admin/accounts/accounts_common.h"
#include "features/admin/fees/fee_setup_parts.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/snack.h"
#include "theme/theme.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <tuple>

namespace zorvane {

namespace {

constexpr int kReconcileGap = 12;
constexpr double kReconcileBankWidth = 220;
constexpr double kReconcileNarrowWidth = 200;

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

BankReconciliationScreen::BankReconciliationScreen(QWidget* parent) : QWidget(parent)
{
    from_ = FieldClock::today().addDays(-30);
    to_ = FieldClock::today();

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kReconcileGap);

    auto* criteria = new QWidget;
    // Four criteria in a row on a wide window, two on a tablet, one under another on a phone;
    // a grid keeps their rows evenly apart whatever gap each field keeps below itself.
    auto* criteriaGrid = new FormGrid(criteria);
    bankBox_ = new PickDropdown(QStringLiteral("Bank Account"), kReconcileBankWidth);
    bankBox_->setObjectName(QStringLiteral("bankAccount"));
    connect(bankBox_, &PickDropdown::changed, this, [this](qint64 id) { bank_ = id; });
    criteriaGrid->addWidget(bankBox_, FormSpan::Short);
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
    column->addWidget(criteria);

    errorLabel_ = kit::plainLabel(QString(), body);
    errorLabel_->setObjectName(QStringLiteral("error"));
    errorLabel_->setWordWrap(true);
    setTextColor(errorLabel_, ColorRole::DangerFg);
    column->addWidget(errorLabel_);

    table_ = new GridTable({QStringLiteral("S. No"), QStringLiteral("Date"), QStringLiteral("Particular"),
                            QStringLiteral("VoucherType"), QStringLiteral("voucherNo"), QStringLiteral("Cheque No"),
                            QStringLiteral("Cheque Date"), QStringLiteral("Deposit"), QStringLiteral("WithDraw"),
                            QStringLiteral("Statement Date")});
    column->addWidget(table_);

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
    column->addWidget(totals);

    searchButton_ = new SearchButton(QStringLiteral("Search"), [this] {
        sayCount_ = true;
        runDetached(search());
    });
    searchButton_->setObjectName(QStringLiteral("searchButton"));
    saveButton_ = filledSaveButton(QStringLiteral("Save"));
    saveButton_->setObjectName(QStringLiteral("saveButton"));
    connect(saveButton_, &QPushButton::clicked, this, [this] { runDetached(save()); });

    auto* page = new SectionPage(QStringLiteral("Bank Reconciliation"));
    page->addChild(new SectionCard(QStringLiteral("Bank Reconciliation"), body, actionRow({searchButton_, saveButton_})));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(page);
    showRows();
    showTotals();
    showState();
}

void BankReconciliationScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    if (AdminApi* shellApi = apiOf(this))
        api_ = *shellApi;
    runDetached(loadBanks());
}

QCoro::Task<void> BankReconciliationScreen::loadBanks()
{
    Alive<BankReconciliationScreen> self(this);
    std::optional<AdminApi> api = api_;
    std::optional<AccountLookups> lookups;
    std::optional<QString> failure;
    try {
        lookups = co_await usableApi(api).accounts().accountLookups();
    } catch (const std::exception& e) {
        failure = failureText(e);
    } catch (...) {
        failure = kGenericFailure;
    }
    if (!self)
        co_return;
    if (failure) {
        error_ = failure;
        showState();
        co_return;
    }
    PickDropdown::Items items;
    for (const auto& [id, name] : lookups->banks)
        items.append({id, name});
    bankBox_->setItems(items);
    bank_ = items.isEmpty() ? std::nullopt : std::optional<qint64>(items.first().first);
    bankBox_->setValue(bank_);
    if (bank_)
        co_await search();
}

QCoro::Task<void> BankReconciliationScreen::search()
{
    // Only a press of Search says what it found, not a reload after a save.
    const bool sayCount = std::exchange(sayCount_, false);
    if (!bank_)
        co_return;
    const auto ticket = serial_.next();
    Alive<BankReconciliationScreen> self(this);
    busy_ = true;
    error_.reset();
    showState();
    std::optional<AdminApi> api = api_;
    const qint64 bank = *bank_;
    const QDate from = from_;
    const QDate to = to_;
    const QString status = status_;
    std::optional<Json> reply;
    JsonRows rows;
    std::optional<QString> failure;
    try {
        reply = co_await usableApi(api).accounts().bankReconciliation(bank, from, status, to);
        rows = rowsOf(*reply);
    } catch (const std::exception& e) {
        failure = failureText(e);
    } catch (...) {
        failure = kGenericFailure;
    }
    if (!self || !serial_.isLatest(ticket))
        co_return;
    if (failure) {
        error_ = failure;
    } else {
        rows_ = std::move(rows);
        const Json& totals = member(*reply, "totals");
        totals_ = totals.is_object() ? totals : Json::object();
        // Dates picked and not saved give way to what the server holds now.
        dates_.clear();
        for (const Json& row : rows_)
            dates_.insert(asInt(member(row, "ledgerPostingId")), reconcileDate(member(row, "statementDate")));
    }
    busy_ = false;
    showRows();
    showTotals();
    showState();
    if (sayCount && !failure)
        sayFound(this, std::int64_t(rows_.size()));
}

void BankReconciliationScreen::showRows()
{
    const QPointer<BankReconciliationScreen> self(this);
    std::vector<GridTable::Row> cells;
    for (const Json& row : rows_) {
        const qint64 posting = asInt(member(row, "ledgerPostingId"));
        const std::optional<QDate> date = dates_.value(posting);
        TableCell statement(date ? dmy(*date) : QString());
        statement.actions.push_back(CellAction{.icon = QStringLiteral("calendar_today"),
                                               .tooltip = QStringLiteral("Statement date"),
                                               .onTriggered = [self, posting] {
                                                   if (self)
                                                       self->pickDate(posting);
                                               }});
        if (date)
            statement.actions.push_back(CellAction{.icon = QStringLiteral("clear"), .tooltip = QStringLiteral("Clear"),
                                                   .onTriggered = [self, posting] {
                                                       if (!self)
                                                           return;
                                                       self->dates_.insert(posting, std::nullopt);
                                                       self->showRows();
                                                   }});
        cells.push_back({QString::number(asInt(member(row, "slNo"))), reconcileDateText(member(row, "date")),
                         asText(member(row, "ledgerName")), asText(member(row, "voucherType")),
                         asText(member(row, "voucherNo")), asText(member(row, "chequeNo")),
                         reconcileDateText(member(row, "chequeDate")), accountsMoney(asNum(member(row, "debit"))),
                         accountsMoney(asNum(member(row, "credit"))), statement});
    }
    table_->setRows(std::move(cells));
}

void BankReconciliationScreen::showTotals()
{
    for (auto it = totalLabels_.constBegin(); it != totalLabels_.constEnd(); ++it)
        it.value()->setText(accountsMoney(asNum(member(totals_, it.key().toStdString()))));
}

void BankReconciliationScreen::showState()
{
    errorLabel_->setText(error_.value_or(QString()));
    errorLabel_->setVisible(error_.has_value());
    searchButton_->setBusy(busy_);
    searchButton_->setEnabled(!busy_);
    saveButton_->setEnabled(!rows_.empty() && !saving_);
}

void BankReconciliationScreen::pickDate(qint64 postingId)
{
    const std::optional<QDate> current = dates_.value(postingId);
    const QPointer<BankReconciliationScreen> self(this);
    DateTimePicker::current().pickDate(this, current.value_or(FieldClock::today()), DateBox::defaultFirstDate(),
                                       DateBox::defaultLastDate(), [self, postingId](QDate picked) {
                                           if (!self || !picked.isValid())
                                               return;
                                           self->dates_.insert(postingId, picked);
                                           self->showRows();
                                       });
}

QCoro::Task<void> BankReconciliationScreen::save()
{
    Json items = Json::array();
    for (const Json& row : rows_) {
        const qint64 posting = asInt(member(row, "ledgerPostingId"));
        const std::optional<QDate> date = dates_.value(posting);
        items.push_back(Json{{"ledgerPostingId", posting},
                             {"statementDate", date ? Json(ymd(*date).toStdString()) : Json(nullptr)}});
    }
    if (items.empty() || saving_)
        co_return;
    Alive<BankReconciliationScreen> self(this);
    const std::optional<AdminApi> api = api_;
    ServerAction action = [api, items]() -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        co_await usableApi(local).accounts().saveBankReconciliation(items);
    };
    // One save at a time: a second press while it runs would send the same dates again.
    const auto busy = [self](bool on) {
        if (!self)
            return;
        self->saving_ = on;
        self->showState();
    };
    GuardOptions options;
    options.done = QStringLiteral("Info! Reconciliation saved successfully.");
    // Held on a lost answer until the postings have been read again.
    options.recheck = recheckThrough(this, &BankReconciliationScreen::search, &BankReconciliationScreen::error_);
    const bool saved = co_await guarded(this, busy, action, options);
    if (saved && self)
        co_await search();
}

}  // namespace zorvane
