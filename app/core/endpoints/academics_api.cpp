#include "core/endpoints/academics_api.h"

#include "core/endpoints/endpoint_calls.h"
#include "core/models/json_values.h"

namespace zorvane {

using endpoints::id;

// Every operation copies api_ before its first suspension: the group is a temporary that is
// gone by the time the answer arrives.
//
// Bodies and queries are built in locals before the co_await: GCC 12 rejects a braced list
// inside a co_await expression ("array used as initializer").

AcademicsApi AdminApi::academics() { return AcademicsApi(*this); }

namespace {

}  // namespace

QCoro::Task<Json> AcademicsApi::homeworkList(qint64 classSectionId, qint64 subjectId)
{
    AdminApi* api = api_;
    QueryMap query{{"classSectionId", id(classSectionId)}, {"subjectId", id(subjectId)}, {"pageSize", "200"}};
    co_return co_await api->getMap("homework", std::move(query));
}

QCoro::Task<Json> AcademicsApi::addHomework(Json body)
{
    AdminApi* api = api_;
    co_return co_await api->post("homework", std::move(body));
}

QCoro::Task<Json> AcademicsApi::editHomework(qint64 homeworkId, Json body)
{
    AdminApi* api = api_;
    co_return co_await api->put("homework/" + id(homeworkId), std::move(body));
}

QCoro::Task<JsonRows> AcademicsApi::homeworkSubjects(qint64 classId, qint64 campusId)
{
    AdminApi* api = api_;
    QueryMap query{{"classId", id(classId)}, {"campusId", id(campusId)}};
    co_return rowsOf(co_await api->getMap("lookups/subjects", std::move(query)));
}

QCoro::Task<JsonRows> AcademicsApi::evaluateHomework(QDate date, qint64 classSectionId, qint64 subjectId)
{
    AdminApi* api = api_;
    QueryMap query{{"date", ymd(date)}, {"classSectionId", id(classSectionId)}, {"subjectId", id(subjectId)}};
    co_return rowsOf(co_await api->getMap("homework/evaluate", std::move(query)));
}

QCoro::Task<Json> AcademicsApi::complaintStudent(QString regNo)
{
    AdminApi* api = api_;
    QueryMap query{{"regNo", regNo}};
    co_return co_await api->getMap("complaints/student", std::move(query));
}

QCoro::Task<void> AcademicsApi::addComplaint(QString registrationNo, QString particular)
{
    AdminApi* api = api_;
    Json body{{"registrationNo", registrationNo.toStdString()}, {"particular", particular.toStdString()}};
    co_await api->post("complaints", std::move(body));
}

QCoro::Task<void> AcademicsApi::deleteHomework(qint64 homeworkId)
{
    AdminApi* api = api_;
    co_await api->del("homework/" + id(homeworkId));
}

QCoro::Task<void> AcademicsApi::attachHomework(qint64 homeworkId, QByteArray bytes, QString fileName)
{
    AdminApi* api = api_;
    co_await api->postFile("homework/" + id(homeworkId) + "/attachment", std::move(bytes), std::move(fileName));
}

}  // namespace zorvane
