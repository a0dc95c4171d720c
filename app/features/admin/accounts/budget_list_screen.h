#pragma once
// The saved budgets at "/budget": a name and type filter, a paged list of fifteen, the way
// to the budget form, and deleting a budget.

#include "core/endpoints/accounts_api.h"
#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "core/support/async.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>

namespace zorvane {

class AccountsListCard;
class AppDropdown;
class AppTextField;
class SearchButton;

// "Account Ledger" and "Account Group", in this order: what a budget's lines name.
const QStringList& budgetTypes();

class BudgetListScreen : public QWidget {
    Q_OBJECT
public:
    explicit BudgetListScreen(QWidget* parent = nullptr);

    const std::optional<JsonRows>& rows() const { return rows_; }
    int page() const { return page_; }
    bool isBusy() const { return busy_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> search(int page = 1);
    QCoro::Task<void> remove(Json row);
    void showRows();
    void go(const QString& location);

    bool started_ = false;
    std::optional<AdminApi> api_;
    RequestSerial serial_;
    QString type_;
    std::optional<JsonRows> rows_;
    int page_ = 1;
    std::int64_t total_ = 0;
    bool busy_ = false;
    std::optional<QString> failure_;

    AppTextField* name_;
    AppDropdown* typeBox_;
    SearchButton* searchButton_;
    AccountsListCard* list_;
};

}  // namespace zorvane
