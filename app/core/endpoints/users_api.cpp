/*
 * Turns calls about user accounts, roles, privileges and the signed-in user's own profile into
 * requests of the AdminApi. Operations with a fixed path are plain functions that return the
 * client's or a helper's task; those with a role or user id in the path are coroutines that build
 * it with withSegment first. The group stores no answers, so ids read from one call are passed to
 * the next by the caller.
 */
#include "core/endpoints/users_api.h"

#include "core/endpoints/admin_api.h"
#include "core/endpoints/endpoint_calls.h"
#include "core/endpoints/path_segment.h"
#include "core/models/json_values.h"

namespace zorvane {

using namespace endpoints;

UsersApi AdminApi::users()
{
    return UsersApi(*this);
}

QCoro::Task<Json> UsersApi::users(int page, int pageSize, QString search)
{
    // No coroutine here: api_ is read during the call itself, so the temporary group may go as
    // soon as the task is returned.
    return api_->getMap("users", QueryMap{{"search", search},
                                          {"page", QString::number(page)},
                                          {"pageSize", QString::number(pageSize)}});
}

// The parameter id hides endpoints::id within the body, which is fine as this id is text and
// withSegment takes it directly. Anything thrown while the path is built stays in the task until
// it is awaited.
QCoro::Task<Json> UsersApi::user(QString id)
{
    AdminApi* api = api_;
    co_return co_await api->getMap(withSegment("users", id));
}

QCoro::Task<Json> UsersApi::userForm()
{
    return api_->getMap("users/form");
}

QCoro::Task<void> UsersApi::createUser(Json body)
{
    return postAndDrop(api_, "users", std::move(body));
}

QCoro::Task<void> UsersApi::updateUser(QString id, Json body)
{
    AdminApi* api = api_;
    co_await api->put(withSegment("users", id), std::move(body));
}

QCoro::Task<void> UsersApi::deleteUser(QString id)
{
    AdminApi* api = api_;
    co_await api->del(withSegment("users", id));
}

QCoro::Task<JsonRows> UsersApi::searchEmployees(QString search)
{
    return rowsAt(api_, "users/employees", QueryMap{{"search", search}});
}

QCoro::Task<JsonRows> UsersApi::roles()
{
    return rowsAt(api_, "roles");
}

QCoro::Task<void> UsersApi::createRole(QString roleName)
{
    return postAndDrop(api_, "roles", Json{{"roleName", utf8(roleName)}});
}

QCoro::Task<void> UsersApi::renameRole(QString roleId, QString roleName)
{
    AdminApi* api = api_;
    Json body{{"roleName", utf8(roleName)}};
    co_await api->put(withSegment("roles", roleId), std::move(body));
}

QCoro::Task<void> UsersApi::deleteRole(QString roleId)
{
    AdminApi* api = api_;
    co_await api->del(withSegment("roles", roleId));
}

QCoro::Task<Json> UsersApi::roleUsers(QString roleId)
{
    AdminApi* api = api_;
    co_return co_await api->getMap(withSegment("roles", roleId) + "/users");
}

QCoro::Task<JsonRows> UsersApi::assignableUsers()
{
    return rowsAt(api_, "roles/assignable-users");
}

QCoro::Task<void> UsersApi::assignRole(QString roleId, QString userId)
{
    AdminApi* api = api_;
    Json body{{"userId", utf8(userId)}};
    co_await api->post(withSegment("roles", roleId) + "/users", std::move(body));
}

// The inner withSegment encodes the role and the outer one the user, so each id stays one segment:
// role "a/b" and user "u1" give roles/a%2Fb/users/u1.
QCoro::Task<void> UsersApi::removeFromRole(QString roleId, QString userId)
{
    AdminApi* api = api_;
    co_await api->del(withSegment(withSegment("roles", roleId) + "/users", userId));
}

QCoro::Task<JsonRows> UsersApi::privilegeRoles()
{
    return rowsAt(api_, "privileges/roles");
}

QCoro::Task<JsonRows> UsersApi::privileges(QString roleId)
{
    // The role goes in the query here, whereas savePrivileges puts it in the path. There is no
    // search parameter, so that entry is a null QString.
    return rowsAt(api_, "privileges", QueryMap{{"roleId", roleId}, {"search", QString()}});
}

QCoro::Task<void> UsersApi::savePrivileges(QString roleId, IdFlags changes)
{
    AdminApi* api = api_;
    // Carries just the switches the caller lists, in their order, with "allow" as the key of each
    // switch's value.
    Json body{{"changes", flagList(changes, "allow")}};
    co_await api->put(withSegment("privileges", roleId), std::move(body));
}

QCoro::Task<Json> UsersApi::myProfile()
{
    return api_->getMap("me/profile");
}

QCoro::Task<void> UsersApi::saveMyProfile(Json body)
{
    return putAndDrop(api_, "me/profile", std::move(body));
}

// Mind the order: confirmation first, then the current password, then the new one. All three are
// QString, so a swapped call still compiles. The two new texts are not compared here.
QCoro::Task<void> UsersApi::changePassword(QString confirmPassword, QString currentPassword, QString password)
{
    return postAndDrop(api_, "me/password",
                       Json{{"currentPassword", utf8(currentPassword)},
                            {"password", utf8(password)},
                            {"confirmPassword", utf8(confirmPassword)}});
}

QCoro::Task<QString> UsersApi::sendCode(QString type)
{
    return postForMessage(api_, "me/otp/send", Json{{"type", utf8(type)}});
}

QCoro::Task<QString> UsersApi::verifyCode(QString type, QString token, bool twoFa)
{
    // The token is sent as text, so leading zeros survive: "0042" does not turn into 42. twoFa
    // goes out as a JSON boolean.
    return postForMessage(api_, "me/otp/verify", Json{{"type", utf8(type)}, {"token", utf8(token)}, {"twoFa", twoFa}});
}

}  // namespace zorvane
