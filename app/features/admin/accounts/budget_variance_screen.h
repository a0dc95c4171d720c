#pragma once
// Budget variance at "/budget/variance": for a chosen budget, the server's budgeted, actual
// and variance amounts of each line on the debit and the credit side.

#include "core/endpoints/accounts_api.h"
#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "shared/admin_ui/page_start.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace zorvane {

class ChoiceFailure;
class GridTable;
class PickDropdown;
class RecordList;
class RecordListHandle;
class SearchButton;
class SectionCard;

class BudgetVarianceScreen : public QWidget {
    Q_OBJECT
public:
    explicit BudgetVarianceScreen(QWidget* parent = nullptr);

    // The budgets offered.
    const QList<std::pair<qint64, QString>>& budgets() const;
    // The figures on screen; none before the first Search has been answered.
    std::optional<JsonRows> rows() const;
    // The list of figures; nullptr before the first Search.
    RecordList* list() const;
    // Why the budgets could not be offered, with "Try again".
    ChoiceFailure* budgetsFailure() const { return budgetsFailure_; }

protected:
    void start();

private:
    QCoro::Task<void> loadBudgets();
    void search();

    PageApi api_;
    std::optional<qint64> budgetId_;
    // The budget of the last Search: the list shows its figures.
    std::optional<qint64> searched_;
    std::shared_ptr<RecordListHandle> list_;

    PickDropdown* budgetBox_;
    ChoiceFailure* budgetsFailure_;
    SearchButton* searchButton_;
    SectionCard* listCard_;
    QWidget* listHolder_;
    PageStart pageStart_{this, api_, [this] { start(); }};
};

}  // namespace zorvane
