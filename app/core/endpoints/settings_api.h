#pragma once
// The school's settings: the endpoint group SettingsApi.
//
// Role ids, user ids, settings tab names and image names are texts; each goes into its path
// as one percent-encoded segment, so that a "/", "?" or "#" in it stays inside that segment.

#include "core/models/json.h"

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
// state. Only settingsImage catches failures (it answers none instead).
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
    // None for 404 (no logo stored); any other failure is thrown.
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

}  // namespace zorvane
