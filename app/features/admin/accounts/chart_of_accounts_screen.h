#pragma once
// The chart of accounts at "/accounts/chart": the whole tree of account groups, read-only,
// drawn as an indented tree whose top two levels start expanded. The tree is one view over a
// model: a chart of thousands of ledgers shows, opens and closes as fast as a bare tree.

#include "core/endpoints/accounts_api.h"
#include "core/endpoints/admin_api.h"
#include "shared/admin_ui/page_start.h"

#include <QHash>
#include <QString>
#include <QWidget>

#include <optional>

class QTreeView;
class QVBoxLayout;

namespace zorvane {

class ChartModel;
class RecordEditor;

class ChartOfAccountsScreen : public QWidget {
    Q_OBJECT
public:
    explicit ChartOfAccountsScreen(QWidget* parent = nullptr);

    // The key a group's open or closed state is kept under: "chart", its id and its name.
    static QString tileKey(const ChartOfAccounts::Line& line);
    // Whether the group under `key` is open now; none for a key the page has not drawn.
    std::optional<bool> isExpanded(const QString& key) const;

    // What the model holds besides the texts: on the name, where it starts (its indent) and a
    // group's key; the last column is a group's open/close button.
    static constexpr int kIndentRole = Qt::UserRole + 1;
    static constexpr int kKeyRole = Qt::UserRole + 2;
    enum Column { Name, Side, Agp, Toggle, ColumnCount };

protected:
    void start();

private:
    void showTree(ChartOfAccounts chart);

    PageApi api_;
    PageStart pageStart_{this, api_, [this] { start(); }};
    // Reads the chart under its loading sign; "Try again" after a failure.
    RecordEditor* chart_;
    // Open or closed per tile key, for as long as the page is open.
    QHash<QString, bool> expanded_;

    QVBoxLayout* column_;
    QTreeView* tree_ = nullptr;  // "chartTree", made once the chart is in
    // The chart as read, its lines drawn from it when they are shown.
    ChartModel* model_ = nullptr;
};

}  // namespace zorvane
