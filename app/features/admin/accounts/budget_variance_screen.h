#pragma once
// Budget variance at "/budget/variance": for a chosen budget, the server's budgeted, actual
// and variance amounts of each line on the debit and the credit side.

#include "core/endpoints/accounts_api.h"
#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "core/support/async.h"

#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;

namespace zorvane {

class GridTable;
class PickDropdown;
class SearchButton;

class BudgetVarianceScreen : public QWidget {
    Q_OBJECT
public:
    explicit BudgetVarianceScreen(QWidget* parent = nullptr);

    const ChoiceMap& budgets() const { return budgets_; }
    const JsonRows& rows() const { return rows_; }
    bool isBusy() const { return busy_; }
    GridTable* table() const { return table_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> loadBudgets();
    QCoro::Task<void> search();
    void showRows();

    bool started_ = false;
    std::optional<AdminApi> api_;
    RequestSerial serial_;
    ChoiceMap budgets_;
    std::optional<qint64> budgetId_;
    JsonRows rows_;
    bool busy_ = false;
    std::optional<QString> error_;

    PickDropdown* budgetBox_;
    SearchButton* searchButton_;
    QLabel* errorLabel_;
    GridTable* table_;
};

}  // namespace zorvane
