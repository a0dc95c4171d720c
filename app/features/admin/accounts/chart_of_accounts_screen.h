#pragma once
// The chart of accounts at "/accounts/chart": the whole tree of account groups, read-only,
// drawn as an indented tree whose top two levels start expanded.

#include "core/endpoints/admin_api.h"
#include "core/models/json.h"

#include <QHash>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace zorvane {

class ChartOfAccountsScreen : public QWidget {
    Q_OBJECT
public:
    explicit ChartOfAccountsScreen(QWidget* parent = nullptr);

    // The key a group's open or closed state is kept under: "chart", its id and its name.
    static QString tileKey(const Json& node);
    // Whether the group under `key` is open now; none for a key the page has not drawn.
    std::optional<bool> isExpanded(const QString& key) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> load();
    void showTree();
    QWidget* node(const Json& node, int depth);

    bool started_ = false;
    std::optional<JsonRows> nodes_;
    std::optional<QString> failure_;
    // Open or closed per tile key, for as long as the page is open.
    QHash<QString, bool> expanded_;

    QLabel* failureLabel_;
    QWidget* loading_;
    QWidget* tree_;
    QVBoxLayout* treeColumn_;
};

}  // namespace zorvane
