#pragma once
// The privileges of each role at "/users/authentications": the role's privileges grouped by
// the server's controllers, an allow box each, and Save for what the user changed.

#include "core/endpoints/admin_api.h"
#include "core/endpoints/settings_api.h"
#include "core/models/json.h"
#include "core/support/async.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace zorvane {

class LoadSign;
class AppDropdown;

class AuthenticationsScreen : public QWidget {
    Q_OBJECT
public:
    explicit AuthenticationsScreen(QWidget* parent = nullptr);

    std::optional<QString> roleId() const { return roleId_; }
    bool hasRows() const { return rows_.has_value(); }
    std::optional<QString> loadError() const { return error_; }
    // Every privilege whose flag differs from the loaded one, in the order of the rows.
    IdFlags changes() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> loadRoles();
    // Loads the chosen role's flags; `keep` are ticks of the user's laid over the loaded flags.
    QCoro::Task<void> load(IdFlags keep = {});
    QCoro::Task<void> save();
    void setFlag(qint64 id, bool allow);
    void refresh();
    void showRows();
    std::optional<AdminApi> api();

    bool started_ = false;
    std::optional<AdminApi> api_;
    std::optional<JsonRows> roles_;  // none until the roles have come
    std::optional<QString> roleId_;
    std::optional<JsonRows> rows_;
    IdFlags loaded_;
    IdFlags current_;
    RequestSerial loads_;
    std::uint64_t flagLoads_ = 0;  // how often the flags were emptied for a load
    bool busy_ = false;
    std::optional<QString> error_;

    QLabel* errorLabel_;
    AppDropdown* roleBox_;
    QPushButton* save_;
    LoadSign* progress_;
    QLabel* noRoles_;
    QWidget* sections_;
    QVBoxLayout* sectionsColumn_;
};

}  // namespace zorvane
