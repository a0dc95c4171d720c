#pragma once
// The accounts landing page at "/accounts": the school's cash and bank position and its fee
// collection, read-only: four figure cards and the cash and bank accounts with their balances.

#include "core/endpoints/finance_api.h"
#include "shared/admin_ui/page_start.h"
#include "theme/theme.h"

#include <QList>
#include <QWidget>

class QVBoxLayout;

namespace zorvane {

class AsyncView;
class KpiCard;
class LineList;

// How an account's line shows it: the bank building for a bank, the payments icon for any
// other kind; a balance below zero in the error colour.
QString accountIconName(const QString& kind);
ColorRole accountBalanceColor(Money balance);

// One loaded summary as the page shows it.
class AccountsView : public QWidget {
    Q_OBJECT
public:
    explicit AccountsView(const AccountsSummary& summary, QWidget* parent = nullptr);

    const QList<KpiCard*>& cards() const { return cards_; }
    // The accounts, a line each; none when there are none.
    LineList* accountList() const { return list_; }

private:
    QList<KpiCard*> cards_;
    LineList* list_ = nullptr;
};

// Loads the summary once it is first shown; F5 loads it again.
class AccountsScreen : public QWidget {
    Q_OBJECT
public:
    explicit AccountsScreen(QWidget* parent = nullptr);

    AsyncView* view() const { return view_; }
    AccountsView* accounts() const;

protected:
    void start();

private:
    QVBoxLayout* layout_;
    AsyncView* view_ = nullptr;
    PageApi api_;
    PageStart pageStart_{this, api_, [this] { start(); }, true};
};

}  // namespace zorvane
