/*
 * Turns calls made with Qt and JSON values into single requests to the school server and hands
 * back what it answers. The two groups hold nothing but a pointer to the AdminApi that made them,
 * and their operations share one path: build the query or body in a local, await one call on the
 * client, then return the whole answer, return its rows through rowsOf, or drop it. Small helpers
 * fix how ids, dates and percentages are written, and ExamRulesForm carries the grading rules in
 * both directions. No answer is cached, and an exception from a request passes through to whoever
 * awaits the task.
 */
#include "core/admin_academics.h"

#include "core/admin_q3.h"

#include <cmath>

namespace zorvane {

// Every operation copies api_ before its first suspension: the group is a temporary that is
// gone by the time the answer arrives.
//
// Bodies and queries are built in locals before the co_await: GCC 12 rejects a braced list
// inside a co_await expression ("array used as initializer").

Q3Api AdminApi::q3() { return Q3Api(*this); }
// The group returned by value keeps a pointer to this AdminApi, so the AdminApi has to outlive the
// group and every task started through it.
AcademicsApi AdminApi::academics() { return AcademicsApi(*this); }

namespace {

// Ids become plain decimal digits without group separators, whatever the locale: 12500 gives
// "12500". The operations below call their own parameters eventId, heldId and so on, because a
// parameter named id would hide this helper.
QString id(qint64 value) { return QString::number(value); }

// A percentage of the rules: a threshold of NaN or infinity means nothing and cannot travel
// in JSON, so it reads as 0 like any other unreadable value.
double percentageOf(const Json& object, const char* key)
{
    // asNum deals with a missing or unreadable member first; the next line then only has to catch
    // a number that is not finite.
    const double value = asNum(member(object, key));
    return std::isfinite(value) ? value : 0.0;
}

// JSON bodies take std::string while queries take QString, so bodies use this form and queries
// call ymd directly; the text is the same in both.
std::string wireDate(const QDate& date) { return ymd(date).toStdString(); }

// The first day of the date's month, as the exam-held endpoints take it.
std::string firstOfMonth(const QDate& date) { return wireDate(QDate(date.year(), date.month(), 1)); }

}  // namespace

// Each key is read on its own, so one bad value does not spoil the others: an object holding only
// "aPlus": 90 gives aPlus 90 and 0 everywhere else. A key spelt differently here and in toJson
// would silently come back as 0.
ExamRulesForm ExamRulesForm::fromJson(const Json& object)
{
    ExamRulesForm rules;
    rules.aPlus = percentageOf(object, "aPlus");
    rules.a = percentageOf(object, "a");
    rules.bPlus = percentageOf(object, "bPlus");
    rules.b = percentageOf(object, "b");
    rules.c = percentageOf(object, "c");
    rules.d = percentageOf(object, "d");
    rules.e = percentageOf(object, "e");
    rules.atLeastPercentage = percentageOf(object, "atLeastPercentage");
    // The three counts are whole numbers and go through asInt, so they need no check for NaN or
    // infinity.
    rules.coreFail = asInt(member(object, "coreFail"));
    rules.coreWithNoneCoreFail = asInt(member(object, "coreWithNoneCoreFail"));
    rules.noneCoreFail = asInt(member(object, "noneCoreFail"));
    return rules;
}

// Writes the same eleven keys that fromJson reads, so finite rules survive the round trip.
// Percentages set directly on the struct are not filtered here; only fromJson replaces NaN and
// infinity with 0.
Json ExamRulesForm::toJson() const
{
    return Json{
        {"aPlus", aPlus},
        {"a", a},
        {"bPlus", bPlus},
        {"b", b},
        {"c", c},
        {"d", d},
        {"e", e},
        {"atLeastPercentage", atLeastPercentage},
        {"coreFail", coreFail},
        {"coreWithNoneCoreFail", coreWithNoneCoreFail},
        {"noneCoreFail", noneCoreFail},
    };
}

// --- attendance ---

QCoro::Task<JsonRows> Q3Api::studentAttendanceTypes()
{
    // Copying the member works because a QCoro::Task starts running at the call itself: this line
    // is reached while the temporary group still exists. After the co_await, this may be gone, so
    // no operation may touch a member there.
    AdminApi* api = api_;
    co_return rowsOf(co_await api->getMap("lookups/attendance-types"));
}

QCoro::Task<JsonRows> Q3Api::staffAttendanceTypes()
{
    AdminApi* api = api_;
    co_return rowsOf(co_await api->getMap("lookups/staff-attendance-types"));
}

// The arguments are taken by value here and in the other operations, so they live in the
// coroutine's own frame and stay valid while the request is under way, even if the caller's
// variables are gone.
QCoro::Task<Json> Q3Api::scanAttendance(QString code, std::optional<qint64> campusId, bool staff, qint64 typeId)
{
    AdminApi* api = api_;
    Json body{{"code", code.toStdString()}, {"staff", staff}, {"typeId", typeId}};
    // Without a campus the key is left out instead of being sent as null. The test is for
    // presence, so a campus id of 0 would still be sent.
    if (campusId)
        body["campusId"] = *campusId;
    co_return co_await api->post("attendance/scan", std::move(body));
}

QCoro::Task<JsonRows> Q3Api::classAttendanceRows(qint64 classSectionId, QDate date)
{
    AdminApi* api = api_;
    QueryMap query{{"classSectionId", id(classSectionId)}, {"date", ymd(date)}};
    co_return rowsOf(co_await api->getMap("attendance/class", std::move(query)));
}

// Marks a whole list of students with one type in a single PUT. Type 2 with admissions 5 and 9
// sends the entries {5, 2} and {9, 2}; students of other types need a further call.
QCoro::Task<void> Q3Api::saveClassAttendance(qint64 classSectionId, QDate date, qint64 typeId,
                                             QList<qint64> admissionIds)
{
    AdminApi* api = api_;
    // Started as an explicit array so that an empty admission list goes out as [] and not as null;
    // the request is sent in that case too.
    Json entries = Json::array();
    for (const qint64 admissionId : admissionIds)
        entries.push_back(Json{{"admissionId", admissionId}, {"typeId", typeId}});
    // The date stands once beside the entries and applies to all of them, as does the class
    // section.
    Json body{{"classSectionId", classSectionId}, {"date", wireDate(date)}, {"entries", std::move(entries)}};
    co_await api->put("attendance/class", std::move(body));
}

QCoro::Task<JsonRows> Q3Api::selectedClassRows(QDate date, qint64 campusId)
{
    AdminApi* api = api_;
    QueryMap query{{"date", ymd(date)}, {"campusId", id(campusId)}};
    co_return rowsOf(co_await api->getMap("attendance/selected-classes", std::move(query)));
}

QCoro::Task<JsonRows> Q3Api::staffRows(QDate date, qint64 campusId)
{
    AdminApi* api = api_;
    QueryMap query{{"date", ymd(date)}, {"campusId", id(campusId)}};
    co_return rowsOf(co_await api->getMap("attendance/staff", std::move(query)));
}

QCoro::Task<JsonRows> Q3Api::shortLeaveStaff(qint64 campusId)
{
    AdminApi* api = api_;
    QueryMap query{{"campusId", id(campusId)}};
    co_return rowsOf(co_await api->getMap("attendance/short-leave/staff", std::move(query)));
}

QCoro::Task<Json> Q3Api::shortLeaveCard(qint64 staffId)
{
    AdminApi* api = api_;
    // The staff id is part of the path here, so the request carries no query.
    co_return co_await api->getMap("attendance/short-leave/" + id(staffId));
}

QCoro::Task<Json> Q3Api::saveShortLeave(qint64 staffId)
{
    AdminApi* api = api_;
    // The path alone says whose short leave is saved; the caller supplies no time or reason.
    co_return co_await api->post("attendance/short-leave/" + id(staffId), Json::object());
}

// --- calendar, holidays and leave applications ---

QCoro::Task<JsonRows> Q3Api::calendarEvents(QDate start, QDate end, qint64 campusId)
{
    AdminApi* api = api_;
    // Both ends of the range go out as given, without a check that start comes before end.
    QueryMap query{{"start", ymd(start)}, {"end", ymd(end)}, {"campusId", id(campusId)}};
    co_return rowsOf(co_await api->getMap("schedules/events", std::move(query)));
}

// New and changed events both go through this POST: the "id" inside the body tells them apart, so
// the caller has to set it to 0 for a new event. The answer is dropped, and a caller that needs
// the stored event has to load the calendar again.
QCoro::Task<void> Q3Api::saveCalendarEvent(Json body)
{
    AdminApi* api = api_;
    co_await api->post("schedules/events", std::move(body));
}

QCoro::Task<void> Q3Api::removeCalendarEvent(qint64 eventId)
{
    AdminApi* api = api_;
    co_await api->del("schedules/events/" + id(eventId));
}

QCoro::Task<Json> Q3Api::holidayInfo(qint64 campusId)
{
    AdminApi* api = api_;
    QueryMap query{{"campusId", id(campusId)}};
    // Returns the whole answer and not its rows, unlike the list operations, so the caller picks
    // the members itself.
    co_return co_await api->getMap("schedules/holiday", std::move(query));
}

QCoro::Task<Json> Q3Api::setHolidays(Json body)
{
    AdminApi* api = api_;
    co_return co_await api->post("schedules/holiday", std::move(body));
}

QCoro::Task<Json> Q3Api::studentLeaves(QString status)
{
    AdminApi* api = api_;
    // The status is passed on as text without being compared with a list of known values.
    QueryMap query{{"status", status}};
    co_return co_await api->getMap("student-leaves", std::move(query));
}

// Approval and refusal share this endpoint; only the "approve" flag in the body separates them.
// The comment is sent in both cases, also when it is empty.
QCoro::Task<Json> Q3Api::decideLeave(qint64 leaveId, bool approve, QString comment)
{
    AdminApi* api = api_;
    Json body{{"approve", approve}, {"comment", comment.toStdString()}};
    co_return co_await api->post("student-leaves/" + id(leaveId) + "/decide", std::move(body));
}

QCoro::Task<Json> Q3Api::myLeaveApplications()
{
    AdminApi* api = api_;
    co_return co_await api->getMap("teacher/applications");
}

// The dates arrive here as text, not as QDate, and are not converted, so the caller has to write
// them as "yyyy-MM-dd" itself.
QCoro::Task<void> Q3Api::applyLeave(QString dateFrom, QString dateTo, QString description)
{
    AdminApi* api = api_;
    Json body{
        {"dateFrom", dateFrom.toStdString()},
        {"dateTo", dateTo.toStdString()},
        {"description", description.toStdString()},
    };
    co_await api->post("teacher/applications", std::move(body));
}

// --- exams held, exam names, date sheets and remark codes ---

QCoro::Task<JsonRows> Q3Api::heldList(qint64 campusId)
{
    AdminApi* api = api_;
    QueryMap query{{"campusId", id(campusId)}};
    co_return rowsOf(co_await api->getMap("exams/held-list", std::move(query)));
}

QCoro::Task<Json> Q3Api::heldDetail(qint64 heldId)
{
    AdminApi* api = api_;
    co_return co_await api->getMap("exams/held/" + id(heldId));
}

// The day of the given date is lost on purpose of the format: 17 March 2025 goes out as
// "2025-03-01", so two dates in one month name the same month to the server.
QCoro::Task<Json> Q3Api::createHeld(qint64 campusId, qint64 examId, QDate month, ExamRulesForm rules)
{
    AdminApi* api = api_;
    Json body{{"examId", examId}, {"month", firstOfMonth(month)}, {"campusId", campusId}, {"rules", rules.toJson()}};
    co_return co_await api->post("exams/held", std::move(body));
}

// The exam held is named in the path, and unlike createHeld no campus is sent, so this call cannot
// express a move to another campus. The rules go out complete: a field left at its default is sent
// as 0, not skipped, so start from the stored rules when changing only one.
QCoro::Task<Json> Q3Api::updateHeld(qint64 heldId, qint64 examId, QDate month, ExamRulesForm rules)
{
    AdminApi* api = api_;
    Json body{{"examId", examId}, {"month", firstOfMonth(month)}, {"rules", rules.toJson()}};
    co_return co_await api->put("exams/held/" + id(heldId), std::move(body));
}

QCoro::Task<void> Q3Api::deleteHeld(qint64 heldId)
{
    AdminApi* api = api_;
    co_await api->del("exams/held/" + id(heldId));
}

QCoro::Task<void> Q3Api::createExamName(QString name)
{
    AdminApi* api = api_;
    Json body{{"examName", name.toStdString()}};
    co_await api->post("exams/names", std::move(body));
}

QCoro::Task<JsonRows> Q3Api::datesheetGrid(qint64 examHeldId, qint64 classId, qint64 sectionId, qint64 campusId)
{
    AdminApi* api = api_;
    // Class and section are two separate ids in the date sheet calls, while the marks and
    // attendance calls take one classSectionId. Both are qint64, so the compiler does not notice a
    // mix-up.
    QueryMap query{
        {"examHeldId", id(examHeldId)},
        {"classId", id(classId)},
        {"sectionId", id(sectionId)},
        {"campusId", id(campusId)},
    };
    co_return rowsOf(co_await api->getMap("exams/datesheet", std::move(query)));
}

// Uses the same four ids as datesheetGrid, so a grid loaded with one set is saved with that same
// set. The entries are moved into the body, which leaves the parameter unusable afterwards.
QCoro::Task<Json> Q3Api::saveDatesheet(qint64 examHeldId, qint64 classId, qint64 sectionId, qint64 campusId,
                                       JsonRows entries)
{
    AdminApi* api = api_;
    Json body{
        {"examHeldId", examHeldId},
        {"classId", classId},
        {"sectionId", sectionId},
        {"campusId", campusId},
        {"entries", std::move(entries)},
    };
    co_return co_await api->put("exams/datesheet", std::move(body));
}

// Takes the id of one date sheet row, not the id of the exam held.
QCoro::Task<void> Q3Api::deleteDatesheetRow(qint64 rowId)
{
    AdminApi* api = api_;
    co_await api->del("exams/datesheet/" + id(rowId));
}

QCoro::Task<JsonRows> Q3Api::remarkConfig()
{
    AdminApi* api = api_;
    co_return rowsOf(co_await api->getMap("exams/remark-config"));
}

// Adding sends a code and its text, but deleteRemarkConfig needs the id of the stored record, not
// the code. This operation returns nothing, so that id has to come from a fresh remarkConfig call.
QCoro::Task<void> Q3Api::addRemarkConfig(qint64 code, QString remarks)
{
    AdminApi* api = api_;
    Json body{{"code", code}, {"remarks", remarks.toStdString()}};
    co_await api->post("exams/remark-config", std::move(body));
}

QCoro::Task<void> Q3Api::deleteRemarkConfig(qint64 configId)
{
    AdminApi* api = api_;
    co_await api->del("exams/remark-config/" + id(configId));
}

QCoro::Task<JsonRows> Q3Api::remarkPresets()
{
    AdminApi* api = api_;
    co_return rowsOf(co_await api->getMap("lookups/remark-presets"));
}

// Asks by class and subject across a campus; no section is sent.
QCoro::Task<JsonRows> Q3Api::resultMissing(qint64 examHeldId, qint64 classId, qint64 subjectId, qint64 campusId)
{
    AdminApi* api = api_;
    QueryMap query{
        {"examHeldId", id(examHeldId)},
        {"classId", id(classId)},
        {"subjectId", id(subjectId)},
        {"campusId", id(campusId)},
    };
    co_return rowsOf(co_await api->getMap("exams/result-missing", std::move(query)));
}

// --- results ---

QCoro::Task<Json> Q3Api::studentResults(qint64 examHeldId, QString regNo, qint64 campusId)
{
    AdminApi* api = api_;
    QueryMap query{{"examHeldId", id(examHeldId)}, {"regNo", regNo}, {"campusId", id(campusId)}};
    co_return co_await api->getMap("results/student", std::move(query));
}

// The body carries all ids itself, so the path is the same for every student; studentResults finds
// its student by registration number instead.
QCoro::Task<Json> Q3Api::saveStudentResults(Json body)
{
    AdminApi* api = api_;
    co_return co_await api->put("results/student", std::move(body));
}

QCoro::Task<Json> Q3Api::marksSheet(qint64 examHeldId, qint64 classSectionId, qint64 subjectId)
{
    AdminApi* api = api_;
    QueryMap query{
        {"examHeldId", id(examHeldId)},
        {"classSectionId", id(classSectionId)},
        {"subjectId", id(subjectId)},
    };
    co_return co_await api->getMap("results/marks", std::move(query));
}

// The three ids are those that marksSheet loads by, which keeps the sheet read and the sheet
// written the same.
QCoro::Task<Json> Q3Api::saveMarks(qint64 examHeldId, qint64 classSectionId, qint64 subjectId, JsonRows entries)
{
    AdminApi* api = api_;
    Json body{
        {"examHeldId", examHeldId},
        {"classSectionId", classSectionId},
        {"subjectId", subjectId},
        {"entries", std::move(entries)},
    };
    co_return co_await api->put("results/marks", std::move(body));
}

// Removes the mark of one student in one subject. For the ids 7, 12, 3 and 450 the path becomes
// "results/marks?examHeldId=7&classSectionId=12&subjectId=3&admissionId=450".
QCoro::Task<void> Q3Api::deleteMark(qint64 examHeldId, qint64 classSectionId, qint64 subjectId, qint64 admissionId)
{
    AdminApi* api = api_;
    // Joining the query by hand works only because each value is a decimal number and needs no
    // percent-encoding. A text value added here would have to be encoded first.
    co_await api->del("results/marks?examHeldId=" + id(examHeldId) + "&classSectionId=" + id(classSectionId)
                      + "&subjectId=" + id(subjectId) + "&admissionId=" + id(admissionId));
}

QCoro::Task<JsonRows> Q3Api::remarksSheet(qint64 examHeldId, qint64 classSectionId)
{
    AdminApi* api = api_;
    QueryMap query{{"examHeldId", id(examHeldId)}, {"classSectionId", id(classSectionId)}};
    co_return rowsOf(co_await api->getMap("results/remarks", std::move(query)));
}

QCoro::Task<Json> Q3Api::saveRemarks(qint64 examHeldId, qint64 classSectionId, JsonRows entries)
{
    AdminApi* api = api_;
    Json body{{"examHeldId", examHeldId}, {"classSectionId", classSectionId}, {"entries", std::move(entries)}};
    co_return co_await api->put("results/remarks", std::move(body));
}

// --- homework and complaints ---

QCoro::Task<Json> Q3Api::homeworkList(qint64 classSectionId, qint64 subjectId)
{
    AdminApi* api = api_;
    // One request is made and no later page is asked for, so homework beyond this page size does
    // not reach the caller.
    QueryMap query{{"classSectionId", id(classSectionId)}, {"subjectId", id(subjectId)}, {"pageSize", "200"}};
    co_return co_await api->getMap("homework", std::move(query));
}

QCoro::Task<Json> Q3Api::addHomework(Json body)
{
    AdminApi* api = api_;
    co_return co_await api->post("homework", std::move(body));
}

// The id goes in the path and the body is passed through untouched, so an "id" in the body is
// neither added nor compared.
QCoro::Task<Json> Q3Api::editHomework(qint64 homeworkId, Json body)
{
    AdminApi* api = api_;
    co_return co_await api->put("homework/" + id(homeworkId), std::move(body));
}

QCoro::Task<JsonRows> Q3Api::evaluateHomework(QDate date, qint64 classSectionId, qint64 subjectId)
{
    AdminApi* api = api_;
    QueryMap query{{"date", ymd(date)}, {"classSectionId", id(classSectionId)}, {"subjectId", id(subjectId)}};
    co_return rowsOf(co_await api->getMap("homework/evaluate", std::move(query)));
}

QCoro::Task<Json> Q3Api::complaintStudent(QString regNo)
{
    AdminApi* api = api_;
    QueryMap query{{"regNo", regNo}};
    co_return co_await api->getMap("complaints/student", std::move(query));
}

// The key here is "registrationNo", while complaintStudent asks with "regNo" for the same kind of
// number; the two names cannot be swapped.
QCoro::Task<void> Q3Api::addComplaint(QString registrationNo, QString particular)
{
    AdminApi* api = api_;
    Json body{{"registrationNo", registrationNo.toStdString()}, {"particular", particular.toStdString()}};
    co_await api->post("complaints", std::move(body));
}

// --- timetable ---

QCoro::Task<JsonRows> Q3Api::classTeachers(qint64 classId, qint64 campusId)
{
    AdminApi* api = api_;
    QueryMap query{{"classId", id(classId)}, {"campusId", id(campusId)}};
    co_return rowsOf(co_await api->getMap("timetable/class-teachers", std::move(query)));
}

// The class section is the resource in the path and the teacher is the value in the body. Both are
// qint64, so arguments in the wrong order still compile.
QCoro::Task<void> Q3Api::assignClassTeacher(qint64 classSectionId, qint64 staffId)
{
    AdminApi* api = api_;
    Json body{{"staffId", staffId}};
    co_await api->put("timetable/class-teachers/" + id(classSectionId), std::move(body));
}

QCoro::Task<JsonRows> Q3Api::staffPick(qint64 campusId)
{
    AdminApi* api = api_;
    QueryMap query{{"campusId", id(campusId)}};
    co_return rowsOf(co_await api->getMap("timetable/staff", std::move(query)));
}

QCoro::Task<JsonRows> Q3Api::teachingSubjects(qint64 classId, qint64 sectionId, qint64 campusId)
{
    AdminApi* api = api_;
    QueryMap query{{"classId", id(classId)}, {"sectionId", id(sectionId)}, {"campusId", id(campusId)}};
    co_return rowsOf(co_await api->getMap("timetable/teaching-subjects", std::move(query)));
}

// Unlike assignClassTeacher, the whole assignment is named in the body: campus, class, section and
// subject say what is taught, and staffId says by whom.
QCoro::Task<void> Q3Api::assignSubjectTeacher(qint64 campusId, qint64 classId, qint64 sectionId, qint64 subjectId,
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

QCoro::Task<JsonRows> Q3Api::manualTimetable(qint64 classId, qint64 sectionId, qint64 campusId)
{
    AdminApi* api = api_;
    QueryMap query{{"classId", id(classId)}, {"sectionId", id(sectionId)}, {"campusId", id(campusId)}};
    co_return rowsOf(co_await api->getMap("timetable/manual", std::move(query)));
}

// The three ids stand beside the rows and match the query of manualTimetable; the rows themselves
// go out in the order given.
QCoro::Task<Json> Q3Api::saveManualTimetable(qint64 campusId, qint64 classId, qint64 sectionId, JsonRows rows)
{
    AdminApi* api = api_;
    Json body{{"campusId", campusId}, {"classId", classId}, {"sectionId", sectionId}, {"rows", std::move(rows)}};
    co_return co_await api->put("timetable/manual", std::move(body));
}

// The path is "timetable/<id>" directly, without the "manual" part used for loading and saving.
QCoro::Task<void> Q3Api::deletePeriod(qint64 periodId)
{
    AdminApi* api = api_;
    co_await api->del("timetable/" + id(periodId));
}

QCoro::Task<JsonRows> Q3Api::savedTimetable()
{
    AdminApi* api = api_;
    co_return rowsOf(co_await api->getMap("timetable/saved"));
}

QCoro::Task<Json> Q3Api::timetableConfig(qint64 campusId)
{
    AdminApi* api = api_;
    QueryMap query{{"campusId", id(campusId)}};
    co_return co_await api->getMap("timetable/config", std::move(query));
}

QCoro::Task<void> Q3Api::saveTimetableConfig(Json body)
{
    AdminApi* api = api_;
    co_await api->put("timetable/config", std::move(body));
}

// A POST that is read like a list: the settings are too structured for a query, so they travel as
// a body, and rowsOf takes the rows from the answer. The result is what autoSave expects.
QCoro::Task<JsonRows> Q3Api::autoPreview(Json body)
{
    AdminApi* api = api_;
    co_return rowsOf(co_await api->post("timetable/auto-preview", std::move(body)));
}

// Only the rows are sent, with no campus, class or section beside them, so rows from autoPreview
// should be passed on with all their members.
QCoro::Task<Json> Q3Api::autoSave(JsonRows rows)
{
    AdminApi* api = api_;
    Json body{{"rows", std::move(rows)}};
    co_return co_await api->post("timetable/auto-save", std::move(body));
}

// --- homework files ---

QCoro::Task<void> AcademicsApi::deleteHomework(qint64 homeworkId)
{
    AdminApi* api = api_;
    co_await api->del("homework/" + id(homeworkId));
}

// The homework has to exist before a file can be attached: await addHomework first and use the id
// from its answer. The two are separate requests, so a failed upload leaves the homework in place
// without its file.
QCoro::Task<void> AcademicsApi::attachHomework(qint64 homeworkId, QByteArray bytes, QString fileName)
{
    AdminApi* api = api_;
    co_await api->postFile("homework/" + id(homeworkId) + "/attachment", std::move(bytes), std::move(fileName));
}

}  // namespace zorvane
