#pragma once
// Settings, users and portal logins: the endpoint groups SettingsApi, UsersApi and
// PortalAccessApi.
//
// Role ids, user ids, settings tab names and image names are texts; each goes into its path
// as one percent-encoded segment, so that a "/", "?" or "#" in it stays inside that segment.

#include "core/json.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace zorvane {

class AdminApi;

// Switches keyed by a numeric id, in the order they are sent: exam viewing, privilege allow.
using IdFlags = QList<QPair<qint64, bool>>;

// The configuration tabs and their images, the exam-view switches, campuses, academic
// sessions, the school record and logo, applications, and the spreadsheet imports.
//
// A short-lived value over the facade: every operation makes one request and keeps no
// state. Only settingsImage and schoolLogo catch failures (they answer none instead).
class SettingsApi {
public:
    explicit SettingsApi(AdminApi& api) : api_(&api) {}

    QCoro::Task<JsonRows> campusRows();
    // POST campuses without an id, PUT campuses/<id> with one.
    QCoro::Task<void> saveCampus(Json body, std::optional<qint64> id = std::nullopt);

    QCoro::Task<JsonRows> settingsTabs();
    QCoro::Task<JsonRows> settingsCampuses();
    // The fields, values and lookups of one tab.
    QCoro::Task<Json> settingsPage(QString tab, qint64 campusId);
    // PUT settings/<tab>?campusId=<id> with {"values": values}, and "discountCriteria" (each
    // row's "percentage" and "discount", null where missing) when a list is given, an empty
    // one included. Answers the reply's "message".
    QCoro::Task<QString> saveSettings(QString tab, qint64 campusId, Json values,
                                      std::optional<JsonRows> discountCriteria = std::nullopt);
    // None for 404 and for any failure of the request: the screen shows an empty picture.
    QCoro::Task<std::optional<QByteArray>> settingsImage(QString name);
    QCoro::Task<void> saveSettingsImage(QString name, QByteArray bytes, QString fileName);

    QCoro::Task<JsonRows> viewExams(qint64 campusId);
    // {"exams": [{"id", "viewAble"}, ...]} in the given order.
    QCoro::Task<void> saveViewExams(qint64 campusId, IdFlags exams);

    QCoro::Task<JsonRows> sessions();
    // {"fromDate", "toDate", "current"}; the dates ("yyyy-MM-dd", "" when not chosen) as given.
    QCoro::Task<void> addSession(bool current, QString fromDate, QString toDate);
    QCoro::Task<void> setCurrentSession(qint64 id);

    QCoro::Task<Json> school();
    QCoro::Task<void> saveSchool(Json body);
    // None for 404 and for any failure of the request.
    QCoro::Task<std::optional<QByteArray>> schoolLogo();
    QCoro::Task<void> saveSchoolLogo(QByteArray bytes, QString fileName);
    QCoro::Task<JsonRows> applications();
    QCoro::Task<void> decideApplication(qint64 id, bool approve, QString comment);

    // Spreadsheet imports answer the reply's "message"; the samples are none for 404 only.
    QCoro::Task<QString> importEmployees(QByteArray bytes, QString fileName, qint64 campusId);
    QCoro::Task<std::optional<QByteArray>> employeeSample();
    QCoro::Task<QString> importResults(QByteArray bytes, QString fileName, qint64 campusId, qint64 classId,
                                       qint64 examHeldId);
    QCoro::Task<std::optional<QByteArray>> resultSample();

private:
    AdminApi* api_;
};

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

// The answer of a bulk login run: either the CSV file of logins or the server's message.
struct BulkLoginResult {
    std::optional<QByteArray> csv;
    std::optional<QString> message;
};

// The portal logins of parents and students, one at a time or in bulk for a class-section.
//
// A short-lived value over the facade: every operation makes one request, keeps no state
// and catches nothing.
class PortalAccessApi {
public:
    explicit PortalAccessApi(AdminApi& api) : api_(&api) {}

    QCoro::Task<JsonRows> portalClasses();
    QCoro::Task<QString> setStudentLogin(QString regNo, QString password);
    QCoro::Task<QString> setParentLogin(QString cnic, QString password);
    // A reply that starts with "{" is the server's JSON message (its "message", "" when it
    // has none or is not an object; DecodeError when it is not UTF-8 JSON); anything else,
    // an empty reply included, is the CSV file.
    QCoro::Task<BulkLoginResult> bulkLogins(qint64 classSectionId, bool onlyMissing, bool parents, bool students);

private:
    AdminApi* api_;
};

}  // namespace zorvane
