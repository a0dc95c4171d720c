#pragma once
// The exam endpoints: the endpoint group ExamsApi, and ExamRulesForm, the grading and
// promotion rules of one exam held.
//
// Each operation makes exactly one request and catches nothing. Ids are decimal text in paths
// and queries and JSON integers in bodies; dates are "yyyy-MM-dd" (ymd) in queries and bodies
// alike; texts go out exactly as the caller gives them. Bodies and lists that a screen builds
// go out unchanged.

#include "core/endpoints/admin_api.h"

#include <QDate>
#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>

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

// Exams held, exam names, date sheets, remark codes and presets, missing results, marks,
// remarks and the results of one student.
class ExamsApi {
public:
    explicit ExamsApi(AdminApi& api) : api_(&api) {}

    // --- exams held, exam names, date sheets and remark codes ---
    QCoro::Task<JsonRows> heldList(qint64 campusId);
    QCoro::Task<Json> heldDetail(qint64 id);
    // "month" goes out as the first day of the given date's month.
    QCoro::Task<Json> createHeld(qint64 campusId, qint64 examId, QDate month, ExamRulesForm rules);
    QCoro::Task<Json> updateHeld(qint64 id, qint64 examId, QDate month, ExamRulesForm rules);
    // The same with the body as the edit built it (heldBody's keys, each left alone as loaded).
    QCoro::Task<Json> updateHeld(qint64 id, Json body);
    // What an exam held's edit sends: "examId", "month" (the first day of the given date's
    // month) and "rules".
    static Json heldBody(qint64 examId, QDate month, const ExamRulesForm& rules);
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

private:
    AdminApi* api_;
};

}  // namespace zorvane
