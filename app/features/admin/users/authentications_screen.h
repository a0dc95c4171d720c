#pragma once
// The privileges of each role at "/users/authentications": the role's privileges grouped by
// the server's controllers, an allow box each, and Save for what the user changed. The roles
// and the chosen role's privileges load through a record editor (its loading sign, what failed
// with "Try again"); Save reads the role's privileges again first and sends only the flags
// that differ from what the school holds then, held after an answer that was lost.

#include "core/endpoints/admin_api.h"
#include "core/endpoints/settings_api.h"
#include "core/models/json.h"
#include "core/support/async.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/table_cells.h"

#include <QHash>
#include <QPointer>
#include <QString>

#include <QWidget>
#include <qcoro/qcorotask.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace zorvane {

class LoadSign;
class AppDropdown;
class GridTable;
class RecordEditor;

class AuthenticationsScreen : public QWidget {
    Q_OBJECT
public:
    explicit AuthenticationsScreen(QWidget* parent = nullptr);

    std::optional<QString> roleId() const { return roleId_; }
    bool hasRows() const { return rows_.has_value(); }
    // What failed to load, while it stands in the privileges' place.
    std::optional<QString> loadError() const;
    // Every privilege whose flag differs from the loaded one, in the order of the rows.
    IdFlags changes() const;

protected:
    void start();

private:
    // The roles (once) and the chosen role's privileges.
    QCoro::Task<std::function<void()>> load();
    void chooseRole(const QString& roleId);
    void setFlag(qint64 id, bool allow);
    void refresh();
    // One line of the privileges' table: a controller's heading, or a privilege under it.
    struct Line {
        QString text;
        qint64 id = 0;
        bool heading = false;
    };
    void showRows();
    // The tick of a privilege's row showing `on`; a press sets the flag and shows it on that row alone.
    static TableCell allowCell(QPointer<AuthenticationsScreen> self, QPointer<GridTable> table, int row, qint64 id,
                               QString text, bool on);

    PageApi api_;
    std::optional<JsonRows> roles_;  // none until the roles have come
    std::optional<QString> roleId_;
    std::optional<JsonRows> rows_;
    IdFlags loaded_;
    IdFlags current_;
    // The flags of the save under way, as they were sent: ticks made since outlive its reload.
    std::optional<IdFlags> sending_;

    RecordEditor* editor_;
    AppDropdown* roleBox_;
    QPushButton* save_;
    QLabel* noRoles_;
    QWidget* sections_;
    GridTable* table_;
    // The flags as the lines show them: as loaded, and each tick since.
    QHash<qint64, bool> shown_;
    PageStart pageStart_{this, api_, [this] { start(); }};
};

}  // namespace zorvane
