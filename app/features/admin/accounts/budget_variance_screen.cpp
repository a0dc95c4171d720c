/*
 * Compares a chosen budget with what was actually booked, one row per line, using amounts that
 * come ready from the server. start() fills the budget choices, and picking one merely notes it in
 * budgetId_. search() copies that choice to searched_, which the list's loader reads, so the
 * figures follow the last Search and not the box. The list is created by the first Search and
 * restarted by later ones.
 */
#include "features/admin/accounts/budget_variance_screen.h"

#include "core/models/json_values.h"
#include "features/admin/accounts/accounts_common.h"
#include "shared/admin_ui/flow_layout.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/status_lines.h"

#include <QPointer>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

namespace {

constexpr int kVarianceGap = 12;
constexpr double kVarianceBudgetWidth = 320;
// The choices come from a single request with this page size; no further page is asked for.
constexpr int kVarianceBudgetsOffered = 200;

}  // namespace

BudgetVarianceScreen::BudgetVarianceScreen(QWidget* parent)
    : QWidget(parent), list_(std::make_shared<RecordListHandle>())
{
    auto* criteria = new QWidget;
    auto* criteriaColumn = new QVBoxLayout(criteria);
    criteriaColumn->setContentsMargins(0, 0, 0, 0);
    auto* pick = new QWidget;
    auto* flow = new FlowLayout(pick, kVarianceGap, kVarianceGap);
    budgetBox_ = new PickDropdown(QStringLiteral("Budget"), kVarianceBudgetWidth);
    budgetBox_->setObjectName(QStringLiteral("budget"));
    // A new choice leaves the figures on screen alone until Search is pressed.
    connect(budgetBox_, &PickDropdown::changed, this, [this](qint64 id) { budgetId_ = id; });
    flow->addWidget(budgetBox_);
    searchButton_ = new SearchButton(QStringLiteral("search"), [this] { search(); });
    searchButton_->setObjectName(QStringLiteral("searchButton"));
    flow->addWidget(searchButton_);
    criteriaColumn->addWidget(pick);
    budgetsFailure_ = new ChoiceFailure;
    budgetsFailure_->setObjectName(QStringLiteral("budgetsFailure"));
    criteriaColumn->addWidget(budgetsFailure_);

    // The figures come with the first Search.
    listHolder_ = new QWidget;
    auto* listColumn = new QVBoxLayout(listHolder_);
    listColumn->setContentsMargins(0, 0, 0, 0);

    auto* page = new SectionPage(QStringLiteral("Budget Variance"));
    page->addChild(new SectionCard(QStringLiteral("Budget"), criteria));
    listCard_ = new SectionCard(QStringLiteral("Budget List"), listHolder_);
    // An empty card would say nothing, so it stays hidden until search() shows it.
    listCard_->hide();
    page->addChild(listCard_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page);
}

void BudgetVarianceScreen::start()
{
    runDetached(loadBudgets());
}

QCoro::Task<void> BudgetVarianceScreen::loadBudgets()
{
    const PageApi api = api_;
    // The reader captures a copy of the api instead of this, so it can run without touching the
    // screen.
    const std::function<QCoro::Task<ChoiceFailure::Choices>()> read = [api]() -> QCoro::Task<ChoiceFailure::Choices> {
        PageApi local = api;
        BudgetQuery query;
        query.pageSize = kVarianceBudgetsOffered;
        const Json reply = co_await apiIn(local).accounts().budgets(query);
        co_return choicesOf(rowsOf(reply), "budgetName");
    };
    co_await budgetsFailure_->fill(budgetBox_, read);
}

const QList<std::pair<qint64, QString>>& BudgetVarianceScreen::budgets() const { return budgetBox_->items(); }

void BudgetVarianceScreen::search()
{
    // Must be set before the list is created or restarted, because the loader takes the budget
    // from here.
    searched_ = budgetId_;
    listCard_->show();
    // A list from an earlier Search is reused; building another would put a second table in the
    // holder.
    if (RecordList* shown = list_->grid()) {
        runDetached(shown->startOver());
        return;
    }
    // The loader can run after the screen is gone; it then finds null here, and so no budget, and
    // returns an empty list.
    const QPointer<BudgetVarianceScreen> self(this);
    RecordList::Options options;
    options.controller = list_;
    options.searchable = false;
    // All rows come in one answer, which is why the serial number below is just the index plus
    // one.
    options.paged = false;
    options.firstLoadSearched = true;
    options.headers = {QStringLiteral("S.No"),      QStringLiteral("Particular"), QStringLiteral("Budget Dr"),
                       QStringLiteral("Actual Dr"), QStringLiteral("Variance Dr"), QStringLiteral("Budget Cr"),
                       QStringLiteral("Actual Cr"), QStringLiteral("Variance Cr")};
    // Without a budget nothing is asked: the list stands empty.
    options.loader = RecordList::wholeList([self]() -> QCoro::Task<JsonRows> {
        PageApi api = self ? self->api_ : PageApi();
        // The id is copied before the request, so a Search made meanwhile does not change what
        // this one asks for.
        const std::optional<qint64> id = self ? self->searched_ : std::nullopt;
        if (!id)
            co_return JsonRows{};
        co_return co_await apiIn(api).accounts().budgetVariance(*id);
    });
    options.rowBuilder = [](const Json& row, int index) -> std::vector<TableCell> {
        std::vector<TableCell> line{QString::number(index + 1), asText(member(row, "name"))};
        // These keys follow the headers: after serial and name come budget, actual and variance
        // for debit, then the same three for credit. Changing one list means changing the other.
        for (const char* key : {"budgetDr", "actualDr", "varianceDr", "budgetCr", "actualCr", "varianceCr"})
            line.push_back(accountsMoney(asNum(member(row, key))));
        return line;
    };
    auto* shown = new RecordList(std::move(options));
    shown->setObjectName(QStringLiteral("varianceList"));
    listHolder_->layout()->addWidget(shown);
}

// Also gives nothing while the list does not exist, which is the case until the first Search.
std::optional<JsonRows> BudgetVarianceScreen::rows() const
{
    const RecordList* shown = list_->grid();
    return shown ? shown->rows() : std::nullopt;
}

RecordList* BudgetVarianceScreen::list() const
{
    return list_->grid();
}

}  // namespace zorvane
