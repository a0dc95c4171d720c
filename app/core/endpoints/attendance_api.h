#pragma once
// The attendance endpoints: the endpoint group AttendanceApi.
//
// Each operation makes exactly one request and catches nothing. Ids are decimal text in paths
// and queries and JSON integers in bodies; dates are "yyyy-MM-dd" (ymd) in queries and bodies
// alike; texts go out exactly as the caller gives them. Bodies and lists that a screen builds
// go out unchanged.

#include "core/endpoints/admin_api.h"

#include <QDate>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace zorvane {

// Attendance of students and staff, short leave of staff, the school calendar, weekly
// holidays and leave applications.
class AttendanceApi {
public:
    explicit AttendanceApi(AdminApi& api) : api_(&api) {}

    // --- attendance ---
    QCoro::Task<JsonRows> studentAttendanceTypes();
    QCoro::Task<JsonRows> staffAttendanceTypes();
    // Body "code", "staff", "typeId", then "campusId" only when a campus is given.
    QCoro::Task<Json> scanAttendance(QString code, std::optional<qint64> campusId, bool staff, qint64 typeId);
    QCoro::Task<JsonRows> classAttendanceRows(qint64 classSectionId, QDate date);
    // One entry per admission id, in order, all with the same type.
    QCoro::Task<void> saveClassAttendance(qint64 classSectionId, QDate date, qint64 typeId, QList<qint64> admissionIds);
    QCoro::Task<JsonRows> selectedClassRows(QDate date, qint64 campusId);
    QCoro::Task<JsonRows> staffRows(QDate date, qint64 campusId);
    QCoro::Task<JsonRows> shortLeaveStaff(qint64 campusId);
    QCoro::Task<Json> shortLeaveCard(qint64 staffId);
    // Sends the empty object {}.
    QCoro::Task<Json> saveShortLeave(qint64 staffId);

    // --- calendar, holidays and leave applications ---
    QCoro::Task<JsonRows> calendarEvents(QDate start, QDate end, qint64 campusId);
    // body: "id" (0 for a new event), "campusId", "from", "to" (or null), "title", "color",
    // "isHoliday".
    QCoro::Task<void> saveCalendarEvent(Json body);
    QCoro::Task<void> removeCalendarEvent(qint64 id);
    QCoro::Task<Json> holidayInfo(qint64 campusId);
    // body: "campusId", "weeklyHolidays", "applyFrom", and "applyFromDate" with
    // "ApplyFromDate".
    QCoro::Task<Json> setHolidays(Json body);
    QCoro::Task<Json> studentLeaves(QString status);
    QCoro::Task<Json> decideLeave(qint64 id, bool approve, QString comment);
    QCoro::Task<Json> myLeaveApplications();
    QCoro::Task<void> applyLeave(QString dateFrom, QString dateTo, QString description);

private:
    AdminApi* api_;
};

}  // namespace zorvane
