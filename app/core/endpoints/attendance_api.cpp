/*
 * Builds the paths, queries and bodies for attendance, leave and calendar requests and passes them
 * to the AdminApi facade, which sends them and checks the answers. List reads go through getMap
 * and then rowsOf, while reads of a single record return the whole object. Saves use post or put,
 * so an empty answer still counts as success, and those returning void wait for the answer only to
 * let a failure reach the caller. The group holds a plain pointer and does not own the facade,
 * which must therefore exist when an operation is called.
 */
#include "core/endpoints/attendance_api.h"

#include "core/endpoints/endpoint_calls.h"
#include "core/models/json_values.h"

namespace zorvane {

using endpoints::id;
using endpoints::wireDate;

// Every operation copies api_ before its first suspension: the group is a temporary that is
// gone by the time the answer arrives.
//
// Bodies and queries are built in locals before the co_await: GCC 12 rejects a braced list
// inside a co_await expression ("array used as initializer").

AttendanceApi AdminApi::attendance() { return AttendanceApi(*this); }

namespace {

}  // namespace

QCoro::Task<JsonRows> AttendanceApi::studentAttendanceTypes()
{
    AdminApi* api = api_;
    // getMap has already refused anything but a JSON object, so rowsOf is given an object here.
    co_return rowsOf(co_await api->getMap("lookups/attendance-types"));
}

QCoro::Task<JsonRows> AttendanceApi::staffAttendanceTypes()
{
    AdminApi* api = api_;
    co_return rowsOf(co_await api->getMap("lookups/staff-attendance-types"));
}

QCoro::Task<Json> AttendanceApi::scanAttendance(QString code, std::optional<qint64> campusId, bool staff, qint64 typeId)
{
    AdminApi* api = api_;
    // A braced list whose items are all pairs starting with a text becomes a JSON object, not an
    // array; toStdString gives the UTF-8 that the JSON library expects.
    Json body{{"code", code.toStdString()}, {"staff", staff}, {"typeId", typeId}};
    // Without a campus the key is left out altogether and not sent as null.
    if (campusId)
        body["campusId"] = *campusId;
    co_return co_await api->post("attendance/scan", std::move(body));
}

QCoro::Task<JsonRows> AttendanceApi::classAttendanceRows(qint64 classSectionId, QDate date)
{
    AdminApi* api = api_;
    QueryMap query{{"classSectionId", id(classSectionId)}, {"date", ymd(date)}};
    co_return rowsOf(co_await api->getMap("attendance/class", std::move(query)));
}

QCoro::Task<void> AttendanceApi::saveClassAttendance(qint64 classSectionId, QDate date, qint64 typeId,
                                                     QList<qint64> admissionIds)
{
    AdminApi* api = api_;
    // Made an array explicitly because a default Json is null: with no admission ids the body
    // still carries "entries" as [].
    Json entries = Json::array();
    // Ids 4 and 9 with type 2 give [{"admissionId":4,"typeId":2},{"admissionId":9,"typeId":2}]; an
    // id listed twice gives two entries.
    for (const qint64 admissionId : admissionIds)
        entries.push_back(Json{{"admissionId", admissionId}, {"typeId", typeId}});
    Json body{{"classSectionId", classSectionId}, {"date", wireDate(date)}, {"entries", std::move(entries)}};
    co_await api->put("attendance/class", std::move(body));
}

QCoro::Task<JsonRows> AttendanceApi::selectedClassRows(QDate date, qint64 campusId)
{
    AdminApi* api = api_;
    QueryMap query{{"date", ymd(date)}, {"campusId", id(campusId)}};
    co_return rowsOf(co_await api->getMap("attendance/selected-classes", std::move(query)));
}

QCoro::Task<JsonRows> AttendanceApi::staffRows(QDate date, qint64 campusId)
{
    AdminApi* api = api_;
    QueryMap query{{"date", ymd(date)}, {"campusId", id(campusId)}};
    co_return rowsOf(co_await api->getMap("attendance/staff", std::move(query)));
}

QCoro::Task<JsonRows> AttendanceApi::shortLeaveStaff(qint64 campusId)
{
    AdminApi* api = api_;
    QueryMap query{{"campusId", id(campusId)}};
    co_return rowsOf(co_await api->getMap("attendance/short-leave/staff", std::move(query)));
}

QCoro::Task<Json> AttendanceApi::shortLeaveCard(qint64 staffId)
{
    AdminApi* api = api_;
    co_return co_await api->getMap("attendance/short-leave/" + id(staffId));
}

QCoro::Task<Json> AttendanceApi::saveShortLeave(qint64 staffId)
{
    AdminApi* api = api_;
    // The staff id in the path is all the request says; no date or time goes with it.
    co_return co_await api->post("attendance/short-leave/" + id(staffId), Json::object());
}

QCoro::Task<JsonRows> AttendanceApi::calendarEvents(QDate start, QDate end, qint64 campusId)
{
    AdminApi* api = api_;
    QueryMap query{{"start", ymd(start)}, {"end", ymd(end)}, {"campusId", id(campusId)}};
    co_return rowsOf(co_await api->getMap("schedules/events", std::move(query)));
}

QCoro::Task<void> AttendanceApi::saveCalendarEvent(Json body)
{
    AdminApi* api = api_;
    // New and changed events share this one POST, told apart by the "id" inside the body and not
    // by the path.
    co_await api->post("schedules/events", std::move(body));
}

// The parameter is eventId here, though the header says id, because a parameter named id would
// hide the function id() that turns it into path text.
QCoro::Task<void> AttendanceApi::removeCalendarEvent(qint64 eventId)
{
    AdminApi* api = api_;
    co_await api->del("schedules/events/" + id(eventId));
}

QCoro::Task<Json> AttendanceApi::holidayInfo(qint64 campusId)
{
    AdminApi* api = api_;
    QueryMap query{{"campusId", id(campusId)}};
    co_return co_await api->getMap("schedules/holiday", std::move(query));
}

QCoro::Task<Json> AttendanceApi::setHolidays(Json body)
{
    AdminApi* api = api_;
    co_return co_await api->post("schedules/holiday", std::move(body));
}

QCoro::Task<Json> AttendanceApi::studentLeaves(QString status)
{
    AdminApi* api = api_;
    QueryMap query{{"status", status}};
    co_return co_await api->getMap("student-leaves", std::move(query));
}

QCoro::Task<Json> AttendanceApi::decideLeave(qint64 leaveId, bool approve, QString comment)
{
    AdminApi* api = api_;
    Json body{{"approve", approve}, {"comment", comment.toStdString()}};
    // Approval and refusal share one path, such as student-leaves/7/decide for leave 7; only
    // "approve" in the body tells them apart. The comment is sent even when empty.
    co_return co_await api->post("student-leaves/" + id(leaveId) + "/decide", std::move(body));
}

QCoro::Task<Json> AttendanceApi::myLeaveApplications()
{
    AdminApi* api = api_;
    co_return co_await api->getMap("teacher/applications");
}

QCoro::Task<void> AttendanceApi::applyLeave(QString dateFrom, QString dateTo, QString description)
{
    AdminApi* api = api_;
    // These dates are already texts, so they bypass wireDate and reach the server in whatever form
    // the caller wrote them.
    Json body{
        {"dateFrom", dateFrom.toStdString()},
        {"dateTo", dateTo.toStdString()},
        {"description", description.toStdString()},
    };
    co_await api->post("teacher/applications", std::move(body));
}

}  // namespace zorvane
