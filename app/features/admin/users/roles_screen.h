#pragma once
// The school's user roles at "/users/roles": a card that adds one, and the list of roles with
// rename and delete (where the server allows them), the role's members and adding a member.

#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_list.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace zorvane {

class GridTable;
class RecordForm;

class RolesScreen : public QWidget {
    Q_OBJECT
public:
    explicit RolesScreen(QWidget* parent = nullptr);

    // The roles on screen; none before the first answer.
    std::optional<JsonRows> roles() const;
    // Why the last read of the roles failed; none when it did not.
    std::optional<QString> loadError() const;
    // The list of roles; nullptr until the screen is first shown.
    RecordList* list() const { return list_->grid(); }
    GridTable* table() const;

protected:
    void start();

private:
    QCoro::Task<void> rename(Json row);
    QCoro::Task<void> remove(Json row);
    QCoro::Task<void> members(Json row);
    QCoro::Task<void> assign(Json row);
    std::vector<TableCell> rowOf(const Json& row, int index);

    // Shared with the requests under way, which may outlive the screen.
    PageApi api_;
    std::shared_ptr<RecordListHandle> list_;
    RecordForm* form_;
    QWidget* listHolder_;
    PageStart pageStart_{this, api_, [this] { start(); }};
};

}  // namespace zorvane
