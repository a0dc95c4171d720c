#pragma once
// The account groups at "/accounts/groups": a form that creates a group (its nature follows
// the parent group it is put under), the paged list of groups, and the edit dialog.

#include "core/endpoints/accounts_api.h"
#include "core/endpoints/admin_api.h"
#include "core/http/errors.h"
#include "core/models/json.h"
#include "core/support/async.h"

#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>

class QPushButton;

namespace zorvane {

class AccountsListCard;
class AppDropdown;
class AppTextField;
class FieldErrorText;
class PickDropdown;

class AccountGroupScreen : public QWidget {
    Q_OBJECT
public:
    explicit AccountGroupScreen(QWidget* parent = nullptr);

    // The rows of the last good load; none before it.
    const std::optional<JsonRows>& rows() const { return rows_; }
    const ChoiceMap& groups() const { return groups_; }
    const QString& nature() const { return nature_; }
    bool isBusy() const { return busy_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> loadGroups();
    QCoro::Task<void> followNature(qint64 groupId);
    QCoro::Task<void> load(int page);
    QCoro::Task<void> save();
    QCoro::Task<void> edit(qint64 id);
    QCoro::Task<void> remove(Json row);
    void setBusy(bool busy);
    void setNature(const QString& nature);
    void showUnder();
    void showErrors();
    void showList();

    bool started_ = false;
    std::optional<AdminApi> api_;
    RequestSerial listSerial_;
    RequestSerial groupSerial_;
    RequestSerial natureSerial_;
    QString nature_ = QStringLiteral("Assets");
    QString agp_ = QStringLiteral("No");
    std::optional<qint64> parent_;
    bool parentTaken_ = false;  // a parent was chosen once, from the list or by the user
    ChoiceMap groups_;
    FieldErrors errors_;
    std::optional<JsonRows> rows_;
    int page_ = 1;
    std::int64_t total_ = 0;
    bool busy_ = false;
    std::optional<QString> listFailure_;

    AppTextField* name_;
    AppDropdown* natureBox_;
    PickDropdown* under_;
    FieldErrorText* underError_;
    AppDropdown* agpBox_;
    AppTextField* narration_;
    QPushButton* save_;
    AccountsListCard* list_;
};

}  // namespace zorvane
