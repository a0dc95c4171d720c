#pragma once
// The homework and complaint endpoints: the endpoint group AcademicsApi.
//
// Each operation makes exactly one request and catches nothing. Ids are decimal text in paths
// and queries and JSON integers in bodies; dates are "yyyy-MM-dd" (ymd) in queries and bodies
// alike; texts go out exactly as the caller gives them. Bodies and lists that a screen builds
// go out unchanged.

#include "core/endpoints/admin_api.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <qcoro/qcorotask.h>

namespace zorvane {

// Homework (listing, adding, editing, evaluating, deleting and attaching a file) and complaints.
class AcademicsApi {
public:
    explicit AcademicsApi(AdminApi& api) : api_(&api) {}

    // Up to 200 homework rows ("pageSize" only, no page).
    QCoro::Task<Json> homeworkList(qint64 classSectionId, qint64 subjectId);
    // body: "classSectionId", "subjectId", "date", "dueDate", "description"; the caller
    // reads the new homework's "id" from the answer.
    QCoro::Task<Json> addHomework(Json body);
    QCoro::Task<Json> editHomework(qint64 id, Json body);
    QCoro::Task<JsonRows> evaluateHomework(QDate date, qint64 classSectionId, qint64 subjectId);
    // The subjects a class is taught at a campus, which its homework is set under: rows of
    // "subjectId" and "name".
    QCoro::Task<JsonRows> homeworkSubjects(qint64 classId, qint64 campusId);
    QCoro::Task<Json> complaintStudent(QString regNo);
    QCoro::Task<void> addComplaint(QString registrationNo, QString particular);

    QCoro::Task<void> deleteHomework(qint64 id);
    // The file part "file" alone, under the given name.
    QCoro::Task<void> attachHomework(qint64 id, QByteArray bytes, QString fileName);

private:
    AdminApi* api_;
};

}  // namespace zorvane
