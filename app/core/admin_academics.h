#pragma once
// The academic endpoints: attendance of students and staff and short leave of staff, the
// school calendar and weekly holidays, leave applications, exams held, exam names, date
// sheets and remark codes, results, homework and complaints, and the timetable (Q3Api); the
// deletion of a homework and its attachment (AcademicsApi); and ExamRulesForm, the grading
// and promotion rules of one exam held.
//
// Each operation makes exactly one request and catches nothing. Ids are decimal text in paths
// and queries and JSON integers in bodies; dates are "yyyy-MM-dd" (ymd) in queries and bodies
// alike; texts go out exactly as the caller gives them. Bodies and lists that a screen builds
// go out unchanged.

#include "core/admin_api.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>

namespace zorvane {

// The grading and promotion rules of one exam held; the server applies them.
struct ExamRulesForm {
    double aPlus = 0;  // lowest percentage for grade "A+"
    double a = 0;
    double bPlus = 0;
    double b = 0;
    double c = 0;
    double d = 0;
    double e = 0;
    double atLeastPercentage = 0;         // passing percentage
    std::int64_t coreFail = 0;            // failing this many subjects fails the student
    std::int64_t coreWithNoneCoreFail = 0;  // failed core subjects of the second rule
    std::int64_t noneCoreFail = 0;          // failed non-core subjects of the second rule

    // Reals by asNum, integers by asInt; missing, null or unreadable values (NaN and the
    // infinities among them) give 0.
    static ExamRulesForm fromJson(const Json& object);
    // The eleven keys in order, the percentages as JSON reals (90 as 90.0), the counts as
    // JSON integers.
    Json toJson() const;

    bool operator==(const ExamRulesForm&) const = default;
};

class Q3Api {
public:
    explicit Q3Api(AdminApi& api) : api_(&api) {}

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

    // --- exams held, exam names, date sheets and remark codes ---
    QCoro::Task<JsonRows> heldList(qint64 campusId);
    QCoro::Task<Json> heldDetail(qint64 id);
    // "month" goes out as the first day of the given date's month.
    QCoro::Task<Json> createHeld(qint64 campusId, qint64 examId, QDate month, ExamRulesForm rules);
    QCoro::Task<Json> updateHeld(qint64 id, qint64 examId, QDate month, ExamRulesForm rules);
    QCoro::Task<void> deleteHeld(qint64 id);
    QCoro::Task<void> createExamName(QString name);
    QCoro::Task<JsonRows> datesheetGrid(qint64 examHeldId, qint64 classId, qint64 sectionId, qint64 campusId);
    // entries: {"subjectId", "date", "timeFrom", "toTime", "totalMarks"}.
    QCoro::Task<Json> saveDatesheet(qint64 examHeldId, qint64 classId, qint64 sectionId, qint64 campusId,
                                    JsonRows entries);
    QCoro::Task<void> deleteDatesheetRow(qint64 id);
    QCoro::Task<JsonRows> remarkConfig();
    QCoro::Task<void> addRemarkConfig(qint64 code, QString remarks);
    QCoro::Task<void> deleteRemarkConfig(qint64 id);
    QCoro::Task<JsonRows> remarkPresets();
    QCoro::Task<JsonRows> resultMissing(qint64 examHeldId, qint64 classId, qint64 subjectId, qint64 campusId);

    // --- results ---
    QCoro::Task<Json> studentResults(qint64 examHeldId, QString regNo, qint64 campusId);
    // body: "admissionId", "examHeldId", "marks", and "remarks" when the remark block shows.
    QCoro::Task<Json> saveStudentResults(Json body);
    QCoro::Task<Json> marksSheet(qint64 examHeldId, qint64 classSectionId, qint64 subjectId);
    // entries: {"admissionId", "marks"} or {"admissionId", "absent": true}.
    QCoro::Task<Json> saveMarks(qint64 examHeldId, qint64 classSectionId, qint64 subjectId, JsonRows entries);
    // The four ids travel as a query written into the DELETE's path.
    QCoro::Task<void> deleteMark(qint64 examHeldId, qint64 classSectionId, qint64 subjectId, qint64 admissionId);
    QCoro::Task<JsonRows> remarksSheet(qint64 examHeldId, qint64 classSectionId);
    QCoro::Task<Json> saveRemarks(qint64 examHeldId, qint64 classSectionId, JsonRows entries);

    // --- homework and complaints ---
    // Up to 200 homework rows ("pageSize" only, no page).
    QCoro::Task<Json> homeworkList(qint64 classSectionId, qint64 subjectId);
    // body: "classSectionId", "subjectId", "date", "dueDate", "description"; the caller
    // reads the new homework's "id" from the answer.
    QCoro::Task<Json> addHomework(Json body);
    QCoro::Task<Json> editHomework(qint64 id, Json body);
    QCoro::Task<JsonRows> evaluateHomework(QDate date, qint64 classSectionId, qint64 subjectId);
    QCoro::Task<Json> complaintStudent(QString regNo);
    QCoro::Task<void> addComplaint(QString registrationNo, QString particular);

    // --- timetable ---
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

// Homework: deleting one and attaching a file to one (creating and editing are Q3Api's).
class AcademicsApi {
public:
    explicit AcademicsApi(AdminApi& api) : api_(&api) {}

    QCoro::Task<void> deleteHomework(qint64 id);
    // The file part "file" alone, under the given name.
    QCoro::Task<void> attachHomework(qint64 id, QByteArray bytes, QString fileName);

private:
    AdminApi* api_;
};

}  // namespace zorvane
