#pragma once
// The school's user roles at "/users/roles": a card that adds one, and the list of roles with
// rename and delete (where the server allows them), the role's members and adding a member.

#include "core/endpoints/admin_api.h"
#include "core/http/errors.h"
#include "core/models/json.h"
#include "core/support/async.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace zorvane {

class LoadSign;
class AppTextField;
class GridTable;

class RolesScreen : public QWidget {
    Q_OBJECT
public:
    explicit RolesScreen(QWidget* parent = nullptr);

    std::optional<JsonRows> roles() const { return roles_; }
    std::optional<QString> loadError() const { return error_; }
    GridTable* table() const { return table_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> load();
    QCoro::Task<void> create();
    QCoro::Task<void> rename(Json row);
    QCoro::Task<void> remove(Json row);
    QCoro::Task<void> members(Json row);
    QCoro::Task<void> assign(Json row);
    void refresh();
    std::optional<AdminApi> api();

    bool started_ = false;
    std::optional<AdminApi> api_;
    std::optional<JsonRows> roles_;
    RequestSerial loads_;
    FieldErrors errors_;
    bool busy_ = false;
    std::optional<QString> error_;

    QLabel* errorLabel_;
    AppTextField* name_;
    QPushButton* save_;
    LoadSign* progress_;
    GridTable* table_;
};

}  // namespace zorvane
