#pragma once
// What the accounts pages share: the plain amount text of their lists and forms, the four
// natures of an account group, and the list card of the paged group and ledger lists.

#include "core/http/errors.h"
#include "shared/admin_ui/grid_table.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

class QLabel;

namespace zorvane {

// The rows a page of an accounts list holds.
constexpr int kAccountsPageSize = 15;

// An amount as the ledger list, vouchers and budgets write it: no thousands separators, two
// decimals when the amount is not whole and none when it is (250, 12.50, -3.50). Not the
// grouped `money` of the accounts landing page.
QString accountsMoney(double x);

// "Assets", "Income", "Liabilities", "Expenses", in this order.
const QStringList& accountNatures();

// Widgets one under another with no gap (a drop-down and the line under it that says why
// its list failed or what the server refused), as one cell of a form.
QWidget* accountsColumn(std::initializer_list<QWidget*> widgets);

// The server's field errors once row `index` has left a grid of lines: the errors it named
// "lines[<index>].<field>" go with the row, and those of the rows below move up one place with
// their rows, so that no message stands under a line it was not meant for. Other keys stay.
FieldErrors errorsWithoutLine(const FieldErrors& errors, int index);

// A line's input shows the server's message for `key`, if any, under it in the error colour.
void markFieldError(TableCell& cell, const FieldErrors& errors, const QString& key);

// The lower card of the group and ledger pages: the load failure in the danger colour in
// place of the list, else the table and its pager (hidden while one page holds everything).
class AccountsListCard : public QWidget {
    Q_OBJECT
public:
    AccountsListCard(QStringList headers, std::function<void(int page)> onPage, QWidget* parent = nullptr);

    void setFailure(const std::optional<QString>& failure);
    void setRows(std::vector<GridTable::Row> rows, int page, std::int64_t total);

    GridTable* table() const { return table_; }
    PagerBar* pager() const { return pager_; }
    QLabel* failureLabel() const { return failure_; }

private:
    QLabel* failure_;
    GridTable* table_;
    PagerBar* pager_;
    int page_ = 1;
    std::int64_t total_ = 0;
};

}  // namespace zorvane
