#pragma once
// The timetable endpoints: the endpoint group TimetableApi.
//
// Each operation makes exactly one request and catches nothing. Ids are decimal text in paths
// and queries and JSON integers in bodies; dates are "yyyy-MM-dd" (ymd) in queries and bodies
// alike; texts go out exactly as the caller gives them. Bodies and lists that a screen builds
// go out unchanged.

#include "core/endpoints/admin_api.h"

#include <qcoro/qcorotask.h>

namespace zorvane {

// Class and subject teachers, the staff to pick from, and the manual and automatic timetable.
class TimetableApi {
public:
    explicit TimetableApi(AdminApi& api) : api_(&api) {}

    QCoro::Task<JsonRows> classTeachers(qint64 classId, qint64 campusId);
    QCoro::Task<void> assignClassTeacher(qint64 classSectionId, qint64 staffId);
    QCoro::Task<JsonRows> staffPick(qint64 campusId);
    QCoro::Task<JsonRows> teachingSubjects(qint64 classId, qint64 sectionId, qint64 campusId);
    QCoro::Task<void> assignSubjectTeacher(qint64 campusId, qint64 classId, qint64 sectionId, qint64 subjectId,
                                           qint64 staffId);
    QCoro::Task<JsonRows> manualTimetable(qint64 classId, qint64 sectionId, qint64 campusId);
    // rows: {"id", "subjectId", "subjectName", "staffId", "pno", "timeFrom", "timeTo"}.
    QCoro::Task<Json> saveManualTimetable(qint64 campusId, qint64 classId, qint64 sectionId, JsonRows rows);
    QCoro::Task<void> deletePeriod(qint64 id);
    QCoro::Task<JsonRows> savedTimetable();
    QCoro::Task<Json> timetableConfig(qint64 campusId);
    QCoro::Task<void> saveTimetableConfig(Json body);
    // The rows under "items" of the POST's answer.
    QCoro::Task<JsonRows> autoPreview(Json body);
    // rows: the previewed rows, copied.
    QCoro::Task<Json> autoSave(JsonRows rows);

private:
    AdminApi* api_;
};

}  // namespace zorvane
