/*
 * Turns timetable calls into single requests of the AdminApi: reads put their ids in a query and
 * take the rows out of the answer with rowsOf, or return the whole Json for the configuration;
 * writes put their ids in a Json body or in the path. No call keeps anything for another, so the
 * screen carries the data between them: the rows that autoPreview answers are what it later hands
 * to autoSave.
 */
#include "core/endpoints/timetable_api.h"

#include "core/endpoints/endpoint_calls.h"
#include "core/models/json_values.h"

namespace zorvane {

using endpoints::id;

// Every operation copies api_ before its first suspension: the group is a temporary that is
// gone by the time the answer arrives.
//
// Bodies and queries are built in locals before the co_await: GCC 12 rejects a braced list
// inside a co_await expression ("array used as initializer").

TimetableApi AdminApi::timetable() { return TimetableApi(*this); }

namespace {

}  // namespace

QCoro::Task<JsonRows> TimetableApi::classTeachers(qint64 classId, qint64 campusId)
{
    AdminApi* api = api_;
    QueryMap query{{"classId", id(classId)}, {"campusId", id(campusId)}};
    co_return rowsOf(co_await api->getMap("timetable/class-teachers", std::move(query)));
}

// The class-section in the path says which assignment to set, and the body holds the teacher
// alone: (12, 7) puts {"staffId": 7} to timetable/class-teachers/12.
QCoro::Task<void> TimetableApi::assignClassTeacher(qint64 classSectionId, qint64 staffId)
{
    AdminApi* api = api_;
    Json body{{"staffId", staffId}};
    co_await api->put("timetable/class-teachers/" + id(classSectionId), std::move(body));
}

QCoro::Task<JsonRows> TimetableApi::staffPick(qint64 campusId)
{
    AdminApi* api = api_;
    QueryMap query{{"campusId", id(campusId)}};
    co_return rowsOf(co_await api->getMap("timetable/staff", std::move(query)));
}

QCoro::Task<JsonRows> TimetableApi::teachingSubjects(qint64 classId, qint64 sectionId, qint64 campusId)
{
    AdminApi* api = api_;
    QueryMap query{{"classId", id(classId)}, {"sectionId", id(sectionId)}, {"campusId", id(campusId)}};
    co_return rowsOf(co_await api->getMap("timetable/teaching-subjects", std::move(query)));
}

// Unlike assignClassTeacher, there is no single id for the assignment, so campus, class, section
// and subject together name it in the body. All five arguments are qint64, so a swapped pair still
// compiles; keep to the declared order.
QCoro::Task<void> TimetableApi::assignSubjectTeacher(qint64 campusId, qint64 classId, qint64 sectionId, qint64 subjectId,
                                                     qint64 staffId)
{
    AdminApi* api = api_;
    Json body{
        {"campusId", campusId},
        {"classId", classId},
        {"sectionId", sectionId},
        {"subjectId", subjectId},
        {"staffId", staffId},
    };
    co_await api->put("timetable/teaching-subjects", std::move(body));
}

QCoro::Task<JsonRows> TimetableApi::manualTimetable(qint64 classId, qint64 sectionId, qint64 campusId)
{
    AdminApi* api = api_;
    QueryMap query{{"classId", id(classId)}, {"sectionId", id(sectionId)}, {"campusId", id(campusId)}};
    co_return rowsOf(co_await api->getMap("timetable/manual", std::move(query)));
}

// The rows are moved into the body and travel in one request together with the ids they belong to.
// The answer is returned whole, not reduced to rows.
QCoro::Task<Json> TimetableApi::saveManualTimetable(qint64 campusId, qint64 classId, qint64 sectionId, JsonRows rows)
{
    AdminApi* api = api_;
    Json body{{"campusId", campusId}, {"classId", classId}, {"sectionId", sectionId}, {"rows", std::move(rows)}};
    co_return co_await api->put("timetable/manual", std::move(body));
}

// A decimal id cannot read as one of the fixed names beside it, such as timetable/manual or
// timetable/config. The parameter is not called id because that would hide endpoints::id.
QCoro::Task<void> TimetableApi::deletePeriod(qint64 periodId)
{
    AdminApi* api = api_;
    co_await api->del("timetable/" + id(periodId));
}

QCoro::Task<JsonRows> TimetableApi::savedTimetable()
{
    AdminApi* api = api_;
    co_return rowsOf(co_await api->getMap("timetable/saved"));
}

QCoro::Task<Json> TimetableApi::timetableConfig(qint64 campusId)
{
    AdminApi* api = api_;
    QueryMap query{{"campusId", id(campusId)}};
    co_return co_await api->getMap("timetable/config", std::move(query));
}

QCoro::Task<void> TimetableApi::saveTimetableConfig(Json body)
{
    AdminApi* api = api_;
    co_await api->put("timetable/config", std::move(body));
}

// Goes through postQuery and not post, although it sends a body: it asks for proposed rows, and
// autoSave is the separate call that submits them.
QCoro::Task<JsonRows> TimetableApi::autoPreview(Json body)
{
    AdminApi* api = api_;
    co_return rowsOf(co_await api->postQuery("timetable/auto-preview", std::move(body)));
}

QCoro::Task<Json> TimetableApi::autoSave(JsonRows rows)
{
    AdminApi* api = api_;
    // Wraps the list in an object under "rows", without the campus, class and section that
    // saveManualTimetable adds, so each row must already carry what the server needs.
    Json body{{"rows", std::move(rows)}};
    co_return co_await api->post("timetable/auto-save", std::move(body));
}

}  // namespace zorvane
