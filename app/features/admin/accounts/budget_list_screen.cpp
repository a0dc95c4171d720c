/*
 * Shows a filterable, paged table of budgets whose rows can be edited or deleted. The constructor
 * lays out the criteria and an empty holder; start() later puts the RecordList into that holder,
 * and the list then asks for its pages through the loader given there. The criteria travel through
 * query_: search() writes it and restarts the list, and the loader reads it on each page request.
 * Screen and list share a RecordListHandle, through which the list is reached while it exists.
 */
#include "features/admin/accounts/budget_list_screen.h"

#include "core/models/json_values.h"
#include "features/admin/accounts/accounts_common.h"
#include "shared/admin_ui/action_buttons.h"
#include "features/admin/router.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_delete.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/record_screen.h"
#include "shared/admin_ui/scaffolding.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

namespace {

constexpr double kBudgetListNameWidth = 260;
constexpr double kBudgetListTypeWidth = 220;

// Gives a day as text, or an empty string when the field holds no readable day, so an open-ended
// budget shows a blank cell.
QString budgetListDate(const Json& row, const char* key)
{
    const auto date = writtenDay(member(row, key));
    return date ? dmy(*date) : QString();
}

}  // namespace

// The list is built on the first call and lives until the program ends, so the returned reference
// can be kept.
const QStringList& budgetTypes()
{
    static const QStringList types{QStringLiteral("Account Ledger"), QStringLiteral("Account Group")};
    return types;
}

BudgetListScreen::BudgetListScreen(QWidget* parent)
    : QWidget(parent), list_(std::make_shared<RecordListHandle>())
{
    auto* criteria = new QWidget;
    auto* grid = new FormGrid(criteria);
    name_ = new AppTextField(QStringLiteral("Budget Name"));
    name_->setObjectName(QStringLiteral("budgetName"));
    connect(name_, &AppTextField::submitted, this, [this] { search(); });
    grid->addWidget(new FieldBox(kBudgetListNameWidth, name_));
    typeBox_ = new AppDropdown(QStringLiteral("Type"));
    typeBox_->setObjectName(QStringLiteral("type"));
    // The blank first choice stands for no type; it is also the one selected when the screen
    // opens.
    AppDropdown::Items types{{QString(), QString()}};
    for (const QString& type : budgetTypes())
        types.append({type, type});
    typeBox_->setItems(types);
    typeBox_->setValue(QVariant(QString()));
    grid->addWidget(new FieldBox(kBudgetListTypeWidth, typeBox_));
    searchButton_ = new SearchButton(QStringLiteral("Search"), [this] { search(); });
    searchButton_->setObjectName(QStringLiteral("searchButton"));

    // The list is made once the screen stands in the shell, since it loads at once.
    listHolder_ = new QWidget;
    auto* listColumn = new QVBoxLayout(listHolder_);
    listColumn->setContentsMargins(0, 0, 0, 0);
    QPushButton* add = actionButton(QStringLiteral("Add New Record"), QStringLiteral("add_circle"), ButtonKind::Filled);
    connect(add, &QPushButton::clicked, this, [this] { go(QStringLiteral("/budget/new")); });

    auto* page = new SectionPage(QStringLiteral("Budgets"));
    page->addChild(new SectionCard(QStringLiteral("Select Criteria"), criteria, searchButton_));
    page->addChild(new SectionCard(QStringLiteral("Budgets"), listHolder_, add));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page);
}

// Each call adds another RecordList to listHolder_, so this must run once per screen.
void BudgetListScreen::start()
{

    // The lambdas below can run after the screen is destroyed; the guarded pointer then reads as
    // null, where a plain this would dangle.
    const QPointer<BudgetListScreen> self(this);
    RecordList::Options options;
    options.controller = list_;
    options.searchable = false;
    options.pageSize = kAccountsPageSize;
    options.headers = {QStringLiteral("S.No"),  QStringLiteral("Budget Name"), QStringLiteral("Type"),
                       QStringLiteral("From"),  QStringLiteral("To"),          QStringLiteral("Debit"),
                       QStringLiteral("Credit"), QStringLiteral("Action")};
    // The api and the criteria are copied before the request starts, so a Search made meanwhile
    // does not alter a request already under way. The text argument is ignored because the list's
    // own search is switched off.
    options.loader = [self](QString, int page, int pageSize) -> QCoro::Task<Json> {
        PageApi api = self ? self->api_ : PageApi();
        BudgetQuery query = self ? self->query_ : BudgetQuery{};
        query.page = page;
        query.pageSize = pageSize;
        co_return co_await apiIn(api).accounts().budgets(query);
    };
    const auto list = list_;
    options.rowBuilder = [self, list](const Json& row, int index) -> std::vector<TableCell> {
        const RecordList* shown = list->grid();
        // Numbering runs on across pages: with fifteen to a page, the first row of page 3 is (3 -
        // 1) * 15 + 0 + 1 = 31. The cast comes before the multiplication so that the product is
        // formed in 64 bits.
        const std::int64_t serial = std::int64_t((shown ? shown->page() : 1) - 1) * kAccountsPageSize + index + 1;
        const qint64 id = asInt(member(row, "id"));
        PageApi api = self ? self->api_ : PageApi();
        TableCell action = TableCell::editDeleteOnce(
            self,
            [self, id]() -> QCoro::Task<void> {
                if (self)
                    self->go(QStringLiteral("/budget/%1").arg(id));
                // Nothing is awaited here; this statement is what makes the lambda a coroutine and
                // so lets it return a Task.
                co_return;
            },
            [self, list, api, id, name = asText(member(row, "budgetName"))]() -> QCoro::Task<void> {
                if (!self)
                    co_return;
                ServerAction remove = [api, id]() -> QCoro::Task<void> {
                    // This copy lives in the coroutine's own frame, so it outlasts the lambda
                    // object if that goes while the request is pending.
                    PageApi local = api;
                    co_await apiIn(local).accounts().deleteBudget(id);
                };
                co_await deleteAfterAsking(self, {.record = name,
                                                  .send = std::move(remove),
                                                  .done = QStringLiteral("Deleted"),
                                                  .reload = [list] { return list->reload(); },
                                                  .listed = {list, id}});
            });
        // The cells must keep the order and number of options.headers, eight in all.
        return {QString::number(serial), asText(member(row, "budgetName")), asText(member(row, "type")),
                budgetListDate(row, "fromDate"), budgetListDate(row, "toDate"),
                accountsMoney(asNum(member(row, "debit"))), accountsMoney(asNum(member(row, "credit"))), action};
    };
    auto* shown = new RecordList(std::move(options));
    shown->setObjectName(QStringLiteral("budgetList"));
    listHolder_->layout()->addWidget(shown);
}

// Gives nothing while the handle has no list, as before start(), and otherwise whatever the list
// itself reports.
std::optional<JsonRows> BudgetListScreen::rows() const
{
    const RecordList* shown = list_->grid();
    return shown ? shown->rows() : std::nullopt;
}

RecordList* BudgetListScreen::list() const
{
    return list_->grid();
}

void BudgetListScreen::search()
{
    // The criteria are stored before the list restarts, since the loader reads query_. With no
    // list yet they are simply kept for its first load.
    query_.name = name_->text();
    query_.type = typeBox_->value().value_or(QVariant()).toString();
    if (RecordList* shown = list_->grid())
        runDetached(shown->startOver());
}

// Does nothing when no router is found for this widget.
void BudgetListScreen::go(const QString& location)
{
    if (Router* router = Router::of(this))
        router->go(location);
}

}  // namespace zorvane
