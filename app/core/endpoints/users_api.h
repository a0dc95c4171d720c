#pragma once
// Users, roles and privileges: the endpoint group UsersApi.
//
// Role ids, user ids, settings tab names and image names are texts; each goes into its path
// as one percent-encoded segment, so that a "/", "?" or "#" in it stays inside that segment.

#include "core/endpoints/settings_api.h"
#include "core/models/json.h"

#include <QString>
#include <qcoro/qcorotask.h>

namespace zorvane {

class AdminApi;

// Users, roles and role membership, per-role privileges, and the signed-in user's own
// profile, password and one-time codes. User ids and role ids are texts.
//
// A short-lived value over the facade: every operation makes one request, keeps no state
// and catches nothing.
class UsersApi {
public:
    explicit UsersApi(AdminApi& api) : api_(&api) {}

    QCoro::Task<Json> users(int page, int pageSize, QString search);
    QCoro::Task<Json> user(QString id);
    QCoro::Task<Json> userForm();
    QCoro::Task<void> createUser(Json body);
    QCoro::Task<void> updateUser(QString id, Json body);
    QCoro::Task<void> deleteUser(QString id);
    QCoro::Task<JsonRows> searchEmployees(QString search);

    QCoro::Task<JsonRows> roles();
    QCoro::Task<void> createRole(QString roleName);
    QCoro::Task<void> renameRole(QString roleId, QString roleName);
    QCoro::Task<void> deleteRole(QString roleId);
    QCoro::Task<Json> roleUsers(QString roleId);
    QCoro::Task<JsonRows> assignableUsers();
    QCoro::Task<void> assignRole(QString roleId, QString userId);
    QCoro::Task<void> removeFromRole(QString roleId, QString userId);

    QCoro::Task<JsonRows> privilegeRoles();
    // "roleId", then an always empty "search".
    QCoro::Task<JsonRows> privileges(QString roleId);
    // {"changes": [{"id", "allow"}, ...]} in the given order.
    QCoro::Task<void> savePrivileges(QString roleId, IdFlags changes);

    QCoro::Task<Json> myProfile();
    QCoro::Task<void> saveMyProfile(Json body);
    QCoro::Task<void> changePassword(QString confirmPassword, QString currentPassword, QString password);
    QCoro::Task<QString> sendCode(QString type);
    QCoro::Task<QString> verifyCode(QString type, QString token, bool twoFa);

private:
    AdminApi* api_;
};

}  // namespace zorvane
