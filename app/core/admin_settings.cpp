/*
 * Turns calls about settings, users, roles and portal logins into requests on the shared AdminApi
 * facade, and unpacks the replies into rows, a message, raw bytes or nothing. The three API
 * classes hold just a pointer to that facade, which must outlive them and their running tasks.
 * Methods with a fixed or numeric path mostly hand a task from a helper or the facade straight
 * back. Methods that put outside text in a path are coroutines themselves, so a refused text
 * surfaces when the task is awaited, like a failed request.
 */
#include "core/admin_settings.h"

#include "core/admin_api.h"
#include "core/admin_q3.h"
#include "core/admin_segment.h"

#include <QUtf8StringView>

namespace zorvane {

namespace {

QString messageOf(const Json& answer)
{
    return asText(member(answer, "message"));
}

// Builds the list that saveViewExams and savePrivileges send, which differ in the name of the flag
// alone. With flagKey "allow", the entries (3, true) and (8, false) become
// [{"id":3,"allow":true},{"id":8,"allow":false}].
Json flagList(const IdFlags& flags, const char* flagKey)
{
    // Starting from an explicit array makes empty flags serialise as [] instead of null.
    Json list = Json::array();
    for (const auto& [id, flag] : flags)
        list.push_back(Json{{"id", id}, {flagKey, flag}});
    return list;
}

// Parameters are taken by value, here and in the helpers below, because a coroutine keeps its own
// copies of them across a suspension. The callers are plain functions that return at once, so
// references to their arguments would dangle.
QCoro::Task<JsonRows> rowsAt(AdminApi* api, QString path, std::optional<QueryMap> query = std::nullopt)
{
    const Json answer = co_await api->getMap(std::move(path), std::move(query));
    co_return rowsOf(answer);
}

QCoro::Task<QString> postForMessage(AdminApi* api, QString path, Json body)
{
    const Json answer = co_await api->post(std::move(path), std::move(body));
    co_return messageOf(answer);
}

QCoro::Task<QString> uploadForMessage(AdminApi* api, QString path, QByteArray bytes, QString fileName, QueryMap fields)
{
    const Json answer = co_await api->postFile(std::move(path), std::move(bytes), std::move(fileName), std::move(fields));
    co_return messageOf(answer);
}

// A picture the screen can do without: any failure, a name unusable in a path included,
// gives none.
QCoro::Task<std::optional<QByteArray>> pictureAt(AdminApi* api, QString path, std::optional<QString> name = std::nullopt)
{
    // Emptiness does not tell the caller why: getBytes can itself answer without bytes, and a
    // caught exception ends the same way.
    std::optional<QByteArray> bytes;
    try {
        // The segment is added inside the try block, so that the AddressError for a refused name
        // is swallowed too. Without a name the path is used as it stands, as for the school logo.
        if (name)
            path = withSegment(path, *name);
        bytes = co_await api->getBytes(std::move(path));
    } catch (const std::exception&) {
        bytes.reset();
    }
    co_return bytes;
}

// Awaits the reply and discards it, which gives callers a task without a value. A failure still
// passes through the await to the caller.
QCoro::Task<void> postAndDrop(AdminApi* api, QString path, Json body)
{
    co_await api->post(std::move(path), std::move(body));
}

QCoro::Task<void> putAndDrop(AdminApi* api, QString path, Json body)
{
    co_await api->put(std::move(path), std::move(body));
}

QCoro::Task<void> uploadAndDrop(AdminApi* api, QString path, QByteArray bytes, QString fileName)
{
    co_await api->postFile(std::move(path), std::move(bytes), std::move(fileName));
}

// Json holds its strings as std::string in UTF-8, so each QString is converted here before it goes
// into a body.
std::string utf8(const QString& text)
{
    return text.toStdString();
}

}  // namespace

SettingsApi AdminApi::settings()
{
    return SettingsApi(*this);
}

UsersApi AdminApi::users()
{
    return UsersApi(*this);
}

PortalAccessApi AdminApi::portalAccess()
{
    return PortalAccessApi(*this);
}

// SettingsApi

QCoro::Task<JsonRows> SettingsApi::campusRows()
{
    return rowsAt(api_, "campuses");
}

// The presence of the id decides, not its value: an id of 0 still makes a PUT, and only
// std::nullopt creates a campus.
QCoro::Task<void> SettingsApi::saveCampus(Json body, std::optional<qint64> id)
{
    if (id)
        return putAndDrop(api_, withId("campuses", *id), std::move(body));
    return postAndDrop(api_, "campuses", std::move(body));
}

QCoro::Task<JsonRows> SettingsApi::settingsTabs()
{
    return rowsAt(api_, "settings/pages");
}

QCoro::Task<JsonRows> SettingsApi::settingsCampuses()
{
    return rowsAt(api_, "settings/campuses");
}

QCoro::Task<Json> SettingsApi::settingsPage(QString tab, qint64 campusId)
{
    // The pointer is copied into the coroutine's own frame, so nothing after a suspension depends
    // on this object, which may be a temporary returned by AdminApi::settings(). The other
    // coroutine methods do the same.
    AdminApi* api = api_;
    QueryMap query{{"campusId", QString::number(campusId)}};
    co_return co_await api->getMap(withSegment("settings", tab), std::move(query));
}

QCoro::Task<QString> SettingsApi::saveSettings(QString tab, qint64 campusId, Json values,
                                               std::optional<JsonRows> discountCriteria)
{
    AdminApi* api = api_;
    Json body{{"values", std::move(values)}};
    // An absent list leaves the key out of the body, while a present but empty one sends
    // "discountCriteria": [].
    if (discountCriteria) {
        Json criteria = Json::array();
        // Copies just the two named fields, so anything else a row carries is not sent back.
        for (const Json& row : *discountCriteria)
            criteria.push_back(Json{{"percentage", member(row, "percentage")}, {"discount", member(row, "discount")}});
        body["discountCriteria"] = std::move(criteria);
    }
    // The put calls take a path and a body, so the campus is written into the path text. It is
    // appended after withSegment, which would otherwise escape the "?"; for tab "fees" and campus
    // 4 the path is settings/fees?campusId=4.
    const Json answer =
        co_await api->put(withSegment("settings", tab) + "?campusId=" + QString::number(campusId), std::move(body));
    co_return messageOf(answer);
}

QCoro::Task<std::optional<QByteArray>> SettingsApi::settingsImage(QString name)
{
    return pictureAt(api_, "settings/images", std::move(name));
}

// Unlike settingsImage, this lets a refused name or a failed upload reach the caller, who must
// know that nothing was confirmed as saved.
QCoro::Task<void> SettingsApi::saveSettingsImage(QString name, QByteArray bytes, QString fileName)
{
    AdminApi* api = api_;
    co_await api->postFile(withSegment("settings/images", name), std::move(bytes), std::move(fileName));
}

QCoro::Task<JsonRows> SettingsApi::viewExams(qint64 campusId)
{
    return rowsAt(api_, "settings/exam-view/list", QueryMap{{"campusId", QString::number(campusId)}});
}

QCoro::Task<void> SettingsApi::saveViewExams(qint64 campusId, IdFlags exams)
{
    return putAndDrop(api_, "settings/exam-view/list?campusId=" + QString::number(campusId),
                      Json{{"exams", flagList(exams, "viewAble")}});
}

QCoro::Task<JsonRows> SettingsApi::sessions()
{
    return rowsAt(api_, "sessions");
}

QCoro::Task<void> SettingsApi::addSession(bool current, QString fromDate, QString toDate)
{
    return postAndDrop(api_, "sessions", Json{{"fromDate", utf8(fromDate)}, {"toDate", utf8(toDate)}, {"current", current}});
}

QCoro::Task<void> SettingsApi::setCurrentSession(qint64 id)
{
    // The path already names the session, so the body is an empty object.
    return putAndDrop(api_, withId("sessions", id) + "/current", Json::object());
}

QCoro::Task<Json> SettingsApi::school()
{
    return api_->getMap("school");
}

QCoro::Task<void> SettingsApi::saveSchool(Json body)
{
    return putAndDrop(api_, "school", std::move(body));
}

QCoro::Task<std::optional<QByteArray>> SettingsApi::schoolLogo()
{
    return pictureAt(api_, "school/logo");
}

QCoro::Task<void> SettingsApi::saveSchoolLogo(QByteArray bytes, QString fileName)
{
    return uploadAndDrop(api_, "school/logo", std::move(bytes), std::move(fileName));
}

QCoro::Task<JsonRows> SettingsApi::applications()
{
    return rowsAt(api_, "school/applications");
}

QCoro::Task<void> SettingsApi::decideApplication(qint64 id, bool approve, QString comment)
{
    return putAndDrop(api_, withId("school/applications", id), Json{{"approve", approve}, {"comment", utf8(comment)}});
}

QCoro::Task<QString> SettingsApi::importEmployees(QByteArray bytes, QString fileName, qint64 campusId)
{
    return uploadForMessage(api_, "employees/import", std::move(bytes), std::move(fileName),
                            QueryMap{{"campusId", QString::number(campusId)}});
}

// Goes to the facade directly and not through pictureAt, so a failed download is reported instead
// of looking like a missing file. resultSample does likewise.
QCoro::Task<std::optional<QByteArray>> SettingsApi::employeeSample()
{
    return api_->getBytes("employees/import/sample");
}

QCoro::Task<QString> SettingsApi::importResults(QByteArray bytes, QString fileName, qint64 campusId, qint64 classId,
                                                qint64 examHeldId)
{
    return uploadForMessage(api_, "results/import", std::move(bytes), std::move(fileName),
                            QueryMap{{"campusId", QString::number(campusId)},
                                     {"classId", QString::number(classId)},
                                     {"examHeldId", QString::number(examHeldId)}});
}

QCoro::Task<std::optional<QByteArray>> SettingsApi::resultSample()
{
    return api_->getBytes("results/import/sample");
}

// UsersApi

QCoro::Task<Json> UsersApi::users(int page, int pageSize, QString search)
{
    return api_->getMap("users", QueryMap{{"search", search},
                                          {"page", QString::number(page)},
                                          {"pageSize", QString::number(pageSize)}});
}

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

// An empty id ends in AddressError before any request, so a delete can never be addressed to the
// whole users collection.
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

QCoro::Task<void> UsersApi::removeFromRole(QString roleId, QString userId)
{
    AdminApi* api = api_;
    // Each id is escaped on its own, the role first, while the "/users" between them stays
    // literal. Role "a/b" and user "7" give roles/a%2Fb/users/7.
    co_await api->del(withSegment(withSegment("roles", roleId) + "/users", userId));
}

QCoro::Task<JsonRows> UsersApi::privilegeRoles()
{
    return rowsAt(api_, "privileges/roles");
}

QCoro::Task<JsonRows> UsersApi::privileges(QString roleId)
{
    // Here the role id is a query value, so withSegment's refusals do not apply as they do in
    // savePrivileges.
    return rowsAt(api_, "privileges", QueryMap{{"roleId", roleId}, {"search", QString()}});
}

QCoro::Task<void> UsersApi::savePrivileges(QString roleId, IdFlags changes)
{
    AdminApi* api = api_;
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

// All three arguments have the same type, so a call with them in the wrong order still compiles.
// The order is confirmation, current, then password.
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
    return postForMessage(api_, "me/otp/verify", Json{{"type", utf8(type)}, {"token", utf8(token)}, {"twoFa", twoFa}});
}

// PortalAccessApi

QCoro::Task<JsonRows> PortalAccessApi::portalClasses()
{
    return rowsAt(api_, "portal-access/classes");
}

QCoro::Task<QString> PortalAccessApi::setStudentLogin(QString regNo, QString password)
{
    return postForMessage(api_, "portal-access/student", Json{{"regNo", utf8(regNo)}, {"password", utf8(password)}});
}

QCoro::Task<QString> PortalAccessApi::setParentLogin(QString cnic, QString password)
{
    return postForMessage(api_, "portal-access/parent", Json{{"cnic", utf8(cnic)}, {"password", utf8(password)}});
}

// The endpoint answers either a file or a JSON object with a message, so the raw bytes are fetched
// first and inspected. Exactly one half of the result is filled.
QCoro::Task<BulkLoginResult> PortalAccessApi::bulkLogins(qint64 classSectionId, bool onlyMissing, bool parents,
                                                         bool students)
{
    AdminApi* api = api_;
    Json body{{"classSectionId", classSectionId}, {"parents", parents}, {"students", students}, {"onlyMissing", onlyMissing}};
    const QByteArray bytes = co_await api->postBytes("portal-access/bulk", std::move(body));
    // The first byte decides: anything but "{" is passed on unparsed, even a JSON array or an
    // object after a leading space. The empty check must come first, because front() needs at
    // least one byte; an empty reply counts as an empty file.
    if (bytes.isEmpty() || bytes.front() != '{')
        co_return BulkLoginResult{bytes, std::nullopt};
    if (!QUtf8StringView(bytes).isValidUtf8())
        throw DecodeError("The bulk login answer is not valid UTF-8.");
    Json answer;
    try {
        answer = Json::parse(bytes.constBegin(), bytes.constEnd());
    } catch (const Json::parse_error& error) {
        // Rethrown as DecodeError, so that callers handle bad encoding and bad syntax as one type.
        throw DecodeError(std::string("The bulk login answer is not valid JSON: ") + error.what());
    }
    // A reply of {"message":"Done"} gives the text "Done" and no bytes.
    co_return BulkLoginResult{std::nullopt, answer.is_object() ? messageOf(answer) : QString()};
}

}  // namespace zorvane
