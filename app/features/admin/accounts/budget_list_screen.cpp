#include "features/admin/accounts/budget_list_screen.h"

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

#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace zorvane {

namespace {

constexpr double kBudgetListNameWidth = 260;
constexpr double kBudgetListTypeWidth = 220;

QString budgetListDate(const Json& row, const char* key)
{
    const auto date = writtenDay(member(row, key));
    return date ? dmy(*date) : QString();
}

}  // namespace

const QStringList& budgetTypes()
{
    static const QStringList types{QStringLiteral("Account Ledger"), QStringLiteral("Account Group")};
    return types;
}

BudgetListScreen::BudgetListScreen(QWidget* parent) : QWidget(parent)
{
    auto* criteria = new QWidget;
    auto* grid = new FormGrid(criteria);
    name_ = new AppTextField(QStringLiteral("Budget Name"));
    name_->setObjectName(QStringLiteral("budgetName"));
    connect(name_, &AppTextField::submitted, this, [this] { runDetached(search(1)); });
    grid->addWidget(new FieldBox(kBudgetListNameWidth, name_));
    typeBox_ = new AppDropdown(QStringLiteral("Type"));
    typeBox_->setObjectName(QStringLiteral("type"));
    AppDropdown::Items types{{QString(), QString()}};
    for (const QString& type : budgetTypes())
        types.append({type, type});
    typeBox_->setItems(types);
    typeBox_->setValue(QVariant(QString()));
    connect(typeBox_, &AppDropdown::changed, this, [this](const QVariant& value) { type_ = value.toString(); });
    grid->addWidget(new FieldBox(kBudgetListTypeWidth, typeBox_));
    searchButton_ = new SearchButton(QStringLiteral("Search"), [this] { runDetached(search(1)); });
    searchButton_->setObjectName(QStringLiteral("searchButton"));

    list_ = new AccountsListCard({QStringLiteral("S.No"), QStringLiteral("Budget Name"), QStringLiteral("Type"),
                                  QStringLiteral("From"), QStringLiteral("To"), QStringLiteral("Debit"),
                                  QStringLiteral("Credit"), QStringLiteral("Action")},
                                 [this](int page) { runDetached(search(page)); });
    QPushButton* add = actionButton(QStringLiteral("Add New Record"), QStringLiteral("add_circle"), ButtonKind::Filled);
    connect(add, &QPushButton::clicked, this, [this] { go(QStringLiteral("/budget/new")); });

    auto* page = new SectionPage(QStringLiteral("Budgets"));
    page->addChild(new SectionCard(QStringLiteral("Select Criteria"), criteria, searchButton_));
    page->addChild(new SectionCard(QStringLiteral("Budgets"), list_, add));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page);
    showRows();
}

void BudgetListScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    if (AdminApi* shellApi = apiOf(this))
        api_ = *shellApi;
    runDetached(search(1));
}

QCoro::Task<void> BudgetListScreen::search(int page)
{
    const auto ticket = serial_.next();
    Alive<BudgetListScreen> self(this);
    busy_ = true;
    searchButton_->setBusy(true);
    std::optional<AdminApi> api = api_;
    BudgetQuery query;
    query.name = name_->text();
    query.page = page;
    query.type = type_;
    std::optional<Json> reply;
    JsonRows rows;
    std::optional<QString> failure;
    try {
        reply = co_await usableApi(api).accounts().budgets(query);
        rows = rowsOf(*reply);
    } catch (const std::exception& e) {
        failure = failureText(e);
    } catch (...) {
        failure = kGenericFailure;
    }
    if (!self || !serial_.isLatest(ticket))
        co_return;
    if (!failure) {
        if (const auto lastPage = lastPageInstead(page, kAccountsPageSize, asInt(member(*reply, "total")), rows.size())) {
            co_await search(*lastPage);
            co_return;
        }
    }
    if (failure) {
        failure_ = failure;
    } else {
        failure_.reset();
        rows_ = std::move(rows);
        total_ = asInt(member(*reply, "total"));
        page_ = page;
    }
    busy_ = false;
    searchButton_->setBusy(false);
    showRows();
}

void BudgetListScreen::showRows()
{
    list_->setFailure(failure_);
    const QPointer<BudgetListScreen> self(this);
    std::vector<GridTable::Row> cells;
    const JsonRows rows = rows_.value_or(JsonRows{});
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Json& row = rows.at(i);
        const qint64 id = asInt(member(row, "id"));
        const TableCell action = TableCell::editDelete(self,
            [self, id] { self->go(QStringLiteral("/budget/%1").arg(id)); },
            [self, row] { runDetached(self->remove(row)); });
        const std::int64_t serial = std::int64_t(page_ - 1) * kAccountsPageSize + std::int64_t(i) + 1;
        cells.push_back({QString::number(serial), asText(member(row, "budgetName")), asText(member(row, "type")),
                         budgetListDate(row, "fromDate"), budgetListDate(row, "toDate"),
                         accountsMoney(asNum(member(row, "debit"))), accountsMoney(asNum(member(row, "credit"))), action});
    }
    list_->setRows(std::move(cells), page_, total_);
}

void BudgetListScreen::go(const QString& location)
{
    if (Router* router = Router::of(this))
        router->go(location);
}

QCoro::Task<void> BudgetListScreen::remove(Json row)
{
    Alive<BudgetListScreen> self(this);
    ConfirmRequest request;
    request.title = QStringLiteral("Are you sure to delete this record?");
    request.message = asText(member(row, "budgetName"));
    request.confirmLabel = QStringLiteral("Delete");
    request.destructive = true;
    const bool yes = co_await confirmDialog(this, request);
    if (!yes || !self)
        co_return;
    const qint64 id = asInt(member(row, "id"));
    const std::optional<AdminApi> api = api_;
    ServerAction action = [api, id]() -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        co_await usableApi(local).accounts().deleteBudget(id);
    };
    const std::optional<QString> done = QStringLiteral("Deleted");
    const bool deleted = co_await runDelete(this, action, done);
    if (deleted && self)
        co_await search(page_);
}

}  // namespace zorvane
