#pragma once
// The saved budgets at "/budget": a name and type filter, a paged list of fifteen, the way
// to the budget form, and deleting a budget.

#include "core/endpoints/accounts_api.h"
#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "shared/admin_ui/page_start.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

namespace zorvane {

class AppDropdown;
class AppTextField;
class RecordList;
class RecordListHandle;
class SearchButton;

// "Account Ledger" and "Account Group", in this order: what a budget's lines name.
const QStringList& budgetTypes();

class BudgetListScreen : public QWidget {
    Q_OBJECT
public:
    explicit BudgetListScreen(QWidget* parent = nullptr);

    // The budgets on screen; none before the first answer.
    std::optional<JsonRows> rows() const;
    RecordList* list() const;

protected:
    void start();

private:
    void search();
    void go(const QString& location);

    PageApi api_;
    // The criteria of the last Search: the pages of the list are asked with them.
    BudgetQuery query_;
    std::shared_ptr<RecordListHandle> list_;

    AppTextField* name_;
    AppDropdown* typeBox_;
    SearchButton* searchButton_;
    QWidget* listHolder_;
    PageStart pageStart_{this, api_, [this] { start(); }};
};

}  // namespace zorvane
