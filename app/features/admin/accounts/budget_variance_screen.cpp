#include "features/admin/accounts/budget_variance_screen.h"

#include "core/models/json_values.h"
#include "features/admin/accounts/accounts_common.h"
#include "features/admin/fees/fee_setup_parts.h"
#include "shared/admin_ui/flow_layout.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/small_inputs.h"
#include "theme/theme.h"

#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

namespace zorvane {

namespace {

constexpr int kVarianceGap = 12;
constexpr double kVarianceBudgetWidth = 320;
constexpr int kVarianceBudgetsOffered = 200;

}  // namespace

BudgetVarianceScreen::BudgetVarianceScreen(QWidget* parent) : QWidget(parent)
{
    auto* criteria = new QWidget;
    auto* flow = new FlowLayout(criteria, kVarianceGap, kVarianceGap);
    budgetBox_ = new PickDropdown(QStringLiteral("Budget"), kVarianceBudgetWidth);
    budgetBox_->setObjectName(QStringLiteral("budget"));
    connect(budgetBox_, &PickDropdown::changed, this, [this](qint64 id) { budgetId_ = id; });
    flow->addWidget(budgetBox_);
    searchButton_ = new SearchButton(QStringLiteral("search"), [this] { runDetached(search()); });
    searchButton_->setObjectName(QStringLiteral("searchButton"));
    flow->addWidget(searchButton_);

    auto* listBody = new QWidget;
    auto* listColumn = new QVBoxLayout(listBody);
    listColumn->setContentsMargins(0, 0, 0, 0);
    errorLabel_ = kit::plainLabel(QString(), listBody);
    errorLabel_->setObjectName(QStringLiteral("error"));
    errorLabel_->setWordWrap(true);
    setTextColor(errorLabel_, ColorRole::DangerFg);
    listColumn->addWidget(errorLabel_);
    table_ = new GridTable({QStringLiteral("S.No"), QStringLiteral("Particular"), QStringLiteral("Budget Dr"),
                            QStringLiteral("Actual Dr"), QStringLiteral("Variance Dr"), QStringLiteral("Budget Cr"),
                            QStringLiteral("Actual Cr"), QStringLiteral("Variance Cr")});
    listColumn->addWidget(table_);

    auto* page = new SectionPage(QStringLiteral("Budget Variance"));
    page->addChild(new SectionCard(QStringLiteral("Budget"), criteria));
    page->addChild(new SectionCard(QStringLiteral("Budget List"), listBody));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page);
    showRows();
}

void BudgetVarianceScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    if (AdminApi* shellApi = apiOf(this))
        api_ = *shellApi;
    runDetached(loadBudgets());
}

QCoro::Task<void> BudgetVarianceScreen::loadBudgets()
{
    Alive<BudgetVarianceScreen> self(this);
    std::optional<AdminApi> api = api_;
    BudgetQuery query;
    query.pageSize = kVarianceBudgetsOffered;
    ChoiceMap budgets;
    std::optional<QString> failure;
    try {
        const Json reply = co_await usableApi(api).accounts().budgets(query);
        for (const Json& row : rowsOf(reply))
            budgets.set(asInt(member(row, "id")), asText(member(row, "budgetName")));
    } catch (const std::exception& e) {
        failure = failureText(e);
    } catch (...) {
        failure = kGenericFailure;
    }
    if (!self)
        co_return;
    if (failure) {
        error_ = failure;
    } else {
        budgets_ = std::move(budgets);
        PickDropdown::Items items;
        for (const auto& [id, name] : budgets_)
            items.append({id, name});
        budgetBox_->setItems(items);
        budgetBox_->setValue(budgetId_);
    }
    showRows();
}

QCoro::Task<void> BudgetVarianceScreen::search()
{
    if (!budgetId_) {
        rows_.clear();
        showRows();
        co_return;
    }
    const auto ticket = serial_.next();
    Alive<BudgetVarianceScreen> self(this);
    busy_ = true;
    showRows();
    std::optional<AdminApi> api = api_;
    const qint64 id = *budgetId_;
    JsonRows rows;
    std::optional<QString> failure;
    try {
        rows = co_await usableApi(api).accounts().budgetVariance(id);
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
        error_.reset();
    }
    busy_ = false;
    showRows();
}

void BudgetVarianceScreen::showRows()
{
    searchButton_->setBusy(busy_);
    searchButton_->setEnabled(!busy_);
    errorLabel_->setText(error_.value_or(QString()));
    errorLabel_->setVisible(error_.has_value());
    table_->setVisible(!error_.has_value());
    std::vector<GridTable::Row> cells;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const Json& row = rows_.at(i);
        GridTable::Row line{QString::number(i + 1), asText(member(row, "name"))};
        for (const char* key : {"budgetDr", "actualDr", "varianceDr", "budgetCr", "actualCr", "varianceCr"})
            line.push_back(accountsMoney(asNum(member(row, key))));
        cells.push_back(std::move(line));
    }
    table_->setRows(std::move(cells));
}

}  // namespace zorvane
