#include "features/admin/accounts/voucher_register_screen.h"

#include "core/endpoints/path_segment.h"
#include "core/models/json_values.h"
#include "features/admin/accounts/accounts_common.h"
#include "features/admin/fees/fee_setup_parts.h"
#include "features/admin/router.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/paged_table_controller.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/small_inputs.h"

#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace zorvane {

namespace {

constexpr double kVoucherRegisterDateWidth = 200;
constexpr double kVoucherRegisterPickWidth = 220;

// A cell amount: a number as it is, a text read as a decimal number, anything else 0.
QString voucherRegisterAmount(const Json& row, const char* key) { return accountsMoney(asNum(member(row, key))); }

QString voucherRegisterDate(const Json& row)
{
    const auto date = writtenDay(member(row, "voucherDate"));
    return date ? dmy(*date) : QString();
}

}  // namespace

VoucherRegisterScreen::VoucherRegisterScreen(VoucherKind kind, QWidget* parent) : QWidget(parent), kind_(kind)
{
    auto* criteria = new QWidget;
    auto* grid = new FormGrid(criteria);
    fromBox_ = new DateBox(QStringLiteral("From Date"), kVoucherRegisterDateWidth);
    fromBox_->setObjectName(QStringLiteral("fromDate"));
    connect(fromBox_, &DateBox::changed, this, [this](QDate date) {
        from_ = date.isValid() ? std::optional<QDate>(date) : std::nullopt;
    });
    grid->addWidget(new FormCell(spanForWidth(kVoucherRegisterDateWidth), fromBox_));
    toBox_ = new DateBox(QStringLiteral("To Date"), kVoucherRegisterDateWidth);
    toBox_->setObjectName(QStringLiteral("toDate"));
    connect(toBox_, &DateBox::changed, this, [this](QDate date) {
        to_ = date.isValid() ? std::optional<QDate>(date) : std::nullopt;
    });
    grid->addWidget(new FormCell(spanForWidth(kVoucherRegisterDateWidth), toBox_));
    ledger_ = new PickDropdown(QStringLiteral("Bank/Cash"), kVoucherRegisterPickWidth);
    ledger_->setObjectName(QStringLiteral("ledgerId"));
    ledger_->setItems({{-1, QStringLiteral("All")}});
    ledger_->setValue(-1);
    connect(ledger_, &PickDropdown::changed, this, [this](qint64 id) { ledgerId_ = id; });
    connect(ledger_->comboBox(), &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0)
            ledgerId_ = -1;  // cleared: all ledgers
    });
    grid->addWidget(ledger_);
    number_ = new AppTextField(QStringLiteral("Voucher No"));
    number_->setObjectName(QStringLiteral("voucherNo"));
    connect(number_, &AppTextField::submitted, this, [this] { runDetached(search(1)); });
    grid->addWidget(new FieldBox(kVoucherRegisterPickWidth, number_));
    searchButton_ = new SearchButton(QStringLiteral("Search"), [this] { runDetached(search(1)); });
    searchButton_->setObjectName(QStringLiteral("searchButton"));

    QStringList headers{QStringLiteral("S.No"), QStringLiteral("Voucher Date"), QStringLiteral("Voucher No"),
                        QStringLiteral("Cash/Bank")};
    if (kind_ == VoucherKind::journal)
        headers << QStringLiteral("Debit") << QStringLiteral("Credit");
    else
        headers << QStringLiteral("Amount");
    headers << QStringLiteral("Action");
    list_ = new AccountsListCard(headers, [this](int page) { runDetached(search(page)); });
    QPushButton* add = actionButton(QStringLiteral("Add New Record"), QStringLiteral("add_circle"), ButtonKind::Filled);
    add->setObjectName(QStringLiteral("addNew"));
    connect(add, &QPushButton::clicked, this, [this] { go(QStringLiteral("/accounts/%1/new").arg(kind_.path())); });

    auto* page = new SectionPage(kind_.registerTitle());
    page->addChild(new SectionCard(QStringLiteral("Select Criteria"), criteria, searchButton_));
    page->addChild(new SectionCard(kind_.registerTitle(), list_, add));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page);
    showRows();
}

void VoucherRegisterScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    if (AdminApi* shellApi = apiOf(this))
        api_ = *shellApi;
    runDetached(loadLedgers());
    runDetached(search(1));
}

QCoro::Task<void> VoucherRegisterScreen::loadLedgers()
{
    Alive<VoucherRegisterScreen> self(this);
    std::optional<AdminApi> api = api_;
    std::optional<AccountLookups> lookups;
    try {
        lookups = co_await usableApi(api).accounts().accountLookups();
    } catch (const std::exception&) {
        // Without the lookups the filter offers "All" only.
    }
    if (!self || !lookups)
        co_return;
    PickDropdown::Items items{{-1, QStringLiteral("All")}};
    for (const auto& [id, name] : lookups->bankCash)
        items.append({id, name});
    ledger_->setItems(items);
    ledger_->setValue(ledgerId_);
}

QCoro::Task<void> VoucherRegisterScreen::search(int page)
{
    const auto ticket = serial_.next();
    Alive<VoucherRegisterScreen> self(this);
    busy_ = true;
    searchButton_->setBusy(true);
    failure_.reset();
    showRows();
    std::optional<AdminApi> api = api_;
    const VoucherKind kind = kind_;
    const std::optional<QDate> from = from_;
    const std::optional<QDate> to = to_;
    const qint64 ledger = ledgerId_;
    const QString number = number_->text();
    std::optional<Json> reply;
    std::optional<QString> failure;
    try {
        reply = co_await usableApi(api).accounts().voucherRegister(kind, from, ledger, page, to, number);
        rowsOf(*reply);
    } catch (const std::exception& e) {
        failure = failureText(e);
        reply.reset();
    } catch (...) {
        failure = kGenericFailure;
        reply.reset();
    }
    if (!self || !serial_.isLatest(ticket))
        co_return;
    if (reply) {
        if (const auto lastPage = lastPageInstead(page, kAccountsPageSize, asInt(member(*reply, "total")),
                                                  rowsOf(*reply).size())) {
            co_await search(*lastPage);
            co_return;
        }
        rows_ = rowsOf(*reply);
        total_ = asInt(member(*reply, "total"));
        page_ = page;
    }
    failure_ = failure;
    busy_ = false;
    searchButton_->setBusy(false);
    showRows();
}

void VoucherRegisterScreen::showRows()
{
    list_->setFailure(failure_);
    const QPointer<VoucherRegisterScreen> self(this);
    std::vector<GridTable::Row> cells;
    const JsonRows rows = rows_.value_or(JsonRows{});
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Json& row = rows.at(i);
        const qint64 id = asInt(member(row, "id"));
        const TableCell action = TableCell::editDelete(self,
            [self, id] { self->go(QStringLiteral("/accounts/%1/%2").arg(self->kind_.path()).arg(id)); },
            [self, row] { runDetached(self->remove(row)); });
        const std::int64_t serial = std::int64_t(page_ - 1) * kAccountsPageSize + std::int64_t(i) + 1;
        GridTable::Row line{QString::number(serial), voucherRegisterDate(row), asText(member(row, "voucherNo")),
                            asText(member(row, "ledgerName"))};
        if (kind_ == VoucherKind::journal) {
            line.push_back(voucherRegisterAmount(row, "debit"));
            line.push_back(voucherRegisterAmount(row, "credit"));
        } else {
            line.push_back(voucherRegisterAmount(row, "amount"));
        }
        line.push_back(action);
        cells.push_back(std::move(line));
    }
    list_->setRows(std::move(cells), page_, total_);
}

void VoucherRegisterScreen::go(const QString& location)
{
    if (Router* router = Router::of(this))
        router->go(location);
}

QCoro::Task<void> VoucherRegisterScreen::remove(Json row)
{
    Alive<VoucherRegisterScreen> self(this);
    ConfirmRequest request;
    request.title = QStringLiteral("Are you sure to delete this record?");
    request.message = QStringLiteral("Voucher No ") + asText(member(row, "voucherNo"));
    request.confirmLabel = QStringLiteral("Delete");
    request.destructive = true;
    const bool yes = co_await confirmDialog(this, request);
    if (!yes || !self)
        co_return;
    const qint64 id = asInt(member(row, "id"));
    const std::optional<AdminApi> api = api_;
    const VoucherKind kind = kind_;
    ServerAction action = [api, kind, id]() -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        co_await usableApi(local).accounts().deleteVoucher(kind, id);
    };
    const std::optional<QString> done = QStringLiteral("Deleted");
    const bool deleted = co_await runDelete(this, action, done);
    if (deleted && self)
        co_await search(page_);
}

}  // namespace zorvane
