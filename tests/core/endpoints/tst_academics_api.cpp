// The academic endpoint groups (attendance and calendar, exams and results, timetable,
// homework and complaints) against a scripted server, and the exam rules.
#include "core/endpoints/academics_api.h"
#include "core/endpoints/attendance_api.h"
#include "core/endpoints/exams_api.h"
#include "core/endpoints/timetable_api.h"
#include "fake_server/fake_server.h"
#include "support/endpoint_table.h"
#include "support/task_result.h"

#include <QtTest>

using namespace zorvane;
using namespace zorvane::fake;
using zorvane::testing::requestRow;
using zorvane::testing::runTask;

namespace {

// Text that is not JSON throws here, so a typing slip in a test's literal shows up as an exception
// and not as a failed comparison.
Json j(const char* text)
{
    return Json::parse(text);
}

// The text must be a JSON array; the conversion to JsonRows throws for anything that does not fit
// it.
JsonRows rows(const char* text)
{
    return Json::parse(text).get<JsonRows>();
}

// The rules a new exam held starts from.
ExamRulesForm startingRules()
{
    // Filled by position, so the values depend on the order of the fields in ExamRulesForm: seven
    // grade limits from aPlus to e, then atLeastPercentage, then the three fail counts.
    // examRulesToJson checks them by name against startingRulesJson and would show a changed
    // order.
    return {90, 80, 70, 60, 50, 40, 33, 40, 1, 0, 0};
}

const QDate may17(2024, 5, 17);

// The same values as startingRules, to be changed together with it. The percentages are written as
// reals (90.0) and the counts as whole numbers (1), because the JSON library keeps the two kinds
// apart when it writes them.
constexpr const char* startingRulesJson = R"({"aPlus": 90.0, "a": 80.0, "bPlus": 70.0, "b": 60.0, "c": 50.0,
    "d": 40.0, "e": 33.0, "atLeastPercentage": 40.0, "coreFail": 1, "coreWithNoneCoreFail": 0, "noneCoreFail": 0})";

// Builds an expected body around the starting rules. The head must stop right after "rules": with
// its outer object still open; the brace added here closes that object, so the rules are the last
// key in the text.
QByteArray withRules(const char* head)
{
    return QByteArray(head) + startingRulesJson + "}";
}

}  // namespace

// Two kinds of test share this fixture. The requests table pins what each call sends: method, path
// with query, and body. The other tests script a reply on the fake server and check what the call
// makes of it, or, for the exam rules, use no server at all. Qt Test feeds a slot from the one of
// the same name ending in _data.
class AcademicsApiTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    // Declared after the server so that it is destroyed before it, the same order as in cleanup.
    std::unique_ptr<AdminApi> api;

private slots:
    // Qt Test runs init and cleanup around every data row as well as every plain test, so scripted
    // replies and request counts do not carry over.
    void init()
    {
        // The server has to exist first: the client is created with its address.
        server = std::make_unique<FakeServer>();
        api = std::make_unique<AdminApi>(ApiClient::create(server->baseUrl().toString(), QString("t")));
    }
    void cleanup()
    {
        // The client goes before the server it talks to.
        api.reset();
        server.reset();
    }

    // The api inside CALL is not the fixture's member, which is a pointer and is still empty here:
    // Qt Test collects the rows before it runs init. The expected paths leave out the /api/admin/
    // prefix that attachHomework sees in the raw path.
    void requests_data()
    {
        // Columns must be in place before the first row is added.
        zorvane::testing::addRequestColumns();
        // Attendance.
        requestRow("student attendance types", CALL(api.attendance().studentAttendanceTypes()), "GET", "lookups/attendance-types");
        requestRow("staff attendance types", CALL(api.attendance().staffAttendanceTypes()), "GET",
                   "lookups/staff-attendance-types");
        // Without a campus the campusId key is left out of the body altogether, not sent as null;
        // the next row shows it present.
        requestRow("scan without a campus", CALL(api.attendance().scanAttendance("QR 1", std::nullopt, true, 2)), "POST",
                   "attendance/scan", R"({"code": "QR 1", "staff": true, "typeId": 2})");
        requestRow("scan with a campus", CALL(api.attendance().scanAttendance("QR 1", 3, false, 2)), "POST", "attendance/scan",
                   R"({"code": "QR 1", "staff": false, "typeId": 2, "campusId": 3})");
        requestRow("class attendance", CALL(api.attendance().classAttendanceRows(7, may17)), "GET",
                   "attendance/class?classSectionId=7&date=2024-05-17");
        // The one type, 2, is repeated in an entry for each admission: {11, 12} becomes two
        // entries.
        requestRow("save class attendance", CALL(api.attendance().saveClassAttendance(7, may17, 2, {11, 12})), "PUT",
                   "attendance/class", R"({"classSectionId": 7, "date": "2024-05-17", "entries": [
                       {"admissionId": 11, "typeId": 2}, {"admissionId": 12, "typeId": 2}]})");
        // An empty list is still sent, with an empty array, and does not turn into a skipped
        // request or a missing key.
        requestRow("save class attendance of nobody", CALL(api.attendance().saveClassAttendance(7, may17, 2, {})), "PUT",
                   "attendance/class", R"({"classSectionId": 7, "date": "2024-05-17", "entries": []})");
        requestRow("selected classes", CALL(api.attendance().selectedClassRows(may17, 3)), "GET",
                   "attendance/selected-classes?date=2024-05-17&campusId=3");
        requestRow("staff attendance", CALL(api.attendance().staffRows(may17, 3)), "GET", "attendance/staff?date=2024-05-17&campusId=3");
        requestRow("short leave staff", CALL(api.attendance().shortLeaveStaff(3)), "GET", "attendance/short-leave/staff?campusId=3");
        requestRow("short leave card", CALL(api.attendance().shortLeaveCard(15)), "GET", "attendance/short-leave/15");
        // The call has no data to send, yet the body must be a JSON object and not empty.
        requestRow("save short leave: an empty object", CALL(api.attendance().saveShortLeave(15)), "POST",
                   "attendance/short-leave/15", "{}");

        // Calendar, holidays and leave applications.
        requestRow("calendar events", CALL(api.attendance().calendarEvents(QDate(2024, 5, 1), QDate(2024, 5, 31), 3)), "GET",
                   "schedules/events?start=2024-05-01&end=2024-05-31&campusId=3");
        // One text serves as the argument and as the expected body, so the event must go out as
        // given, including the null "to" and the id 0 of a new event.
        const char* event = R"({"id": 0, "campusId": 3, "from": "2024-05-17", "to": null, "title": "Sports day",
            "color": "ff9800", "isHoliday": false})";
        requestRow("save calendar event", CALL(api.attendance().saveCalendarEvent(j(event))), "POST", "schedules/events", event);
        requestRow("remove calendar event", CALL(api.attendance().removeCalendarEvent(8)), "DELETE", "schedules/events/8");
        requestRow("holiday info", CALL(api.attendance().holidayInfo(3)), "GET", "schedules/holiday?campusId=3");
        const char* holidays = R"({"campusId": 3, "weeklyHolidays": ["Sunday"], "applyFrom": "ApplyFromDate",
            "applyFromDate": "2024-06-01"})";
        requestRow("set holidays", CALL(api.attendance().setHolidays(j(holidays))), "POST", "schedules/holiday", holidays);
        // A space in a query value is written as a plus sign.
        requestRow("student leaves", CALL(api.attendance().studentLeaves("Pending review")), "GET",
                   "student-leaves?status=Pending+review");
        // The blanks around the comment must survive: nothing is trimmed on the way out.
        requestRow("decide leave", CALL(api.attendance().decideLeave(21, true, " ok ")), "POST", "student-leaves/21/decide",
                   R"({"approve": true, "comment": " ok "})");
        requestRow("my leave applications", CALL(api.attendance().myLeaveApplications()), "GET", "teacher/applications");
        // Here the dates are texts handed through as they are, unlike the QDate arguments above
        // that the client formats itself.
        requestRow("apply for leave: texts unchanged", CALL(api.attendance().applyLeave("2024-05-20", "2024-05-21", " Fever ")),
                   "POST", "teacher/applications",
                   R"({"dateFrom": "2024-05-20", "dateTo": "2024-05-21", "description": " Fever "})");

        // Exams held, exam names, date sheets and remark codes.
        requestRow("held list", CALL(api.exams().heldList(3)), "GET", "exams/held-list?campusId=3");
        requestRow("held detail", CALL(api.exams().heldDetail(9)), "GET", "exams/held/9");
        // The day is replaced by the first of the month: 17 May 2024 goes out as 2024-05-01.
        requestRow("create held: first of the month",
                   CALL(api.exams().createHeld(3, 2, QDate(2024, 5, 17), startingRules())), "POST", "exams/held",
                   withRules(R"({"examId": 2, "month": "2024-05-01", "campusId": 3, "rules": )"));
        // The last day of a 31-day month in December checks that neither the month nor the year
        // rolls over: 2024-12-31 becomes 2024-12-01. An update sends no campusId, while a create
        // does.
        requestRow("update held: no campus",
                   CALL(api.exams().updateHeld(9, 2, QDate(2024, 12, 31), startingRules())), "PUT", "exams/held/9",
                   withRules(R"({"examId": 2, "month": "2024-12-01", "rules": )"));
        requestRow("delete held", CALL(api.exams().deleteHeld(9)), "DELETE", "exams/held/9");
        requestRow("create exam name", CALL(api.exams().createExamName("Mid Term")), "POST", "exams/names",
                   R"({"examName": "Mid Term"})");
        // The section -1 stands for all sections and goes into the query as it is; it is not
        // dropped.
        requestRow("date sheet of all sections", CALL(api.exams().datesheetGrid(5, 2, -1, 3)), "GET",
                   "exams/datesheet?examHeldId=5&classId=2&sectionId=-1&campusId=3");
        // Kept as text so that the same entries can be parsed for the call and spliced unchanged
        // into the expected body.
        const char* entries = R"([{"subjectId": 4, "date": "2024-06-03", "timeFrom": "09:00", "toTime": "11:00",
            "totalMarks": 75}])";
        requestRow("save date sheet", CALL(api.exams().saveDatesheet(5, 2, 1, 3, rows(entries))), "PUT", "exams/datesheet",
                   QByteArray(R"({"examHeldId": 5, "classId": 2, "sectionId": 1, "campusId": 3, "entries": )") + entries
                       + "}");
        requestRow("delete date sheet row", CALL(api.exams().deleteDatesheetRow(44)), "DELETE", "exams/datesheet/44");
        requestRow("remark config", CALL(api.exams().remarkConfig()), "GET", "exams/remark-config");
        // Adding carries the code in the body; deleting, two rows below, carries it in the path.
        requestRow("add remark config", CALL(api.exams().addRemarkConfig(3, "Needs practice")), "POST",
                   "exams/remark-config", R"({"code": 3, "remarks": "Needs practice"})");
        requestRow("delete remark config", CALL(api.exams().deleteRemarkConfig(3)), "DELETE", "exams/remark-config/3");
        requestRow("remark presets", CALL(api.exams().remarkPresets()), "GET", "lookups/remark-presets");
        requestRow("missing results", CALL(api.exams().resultMissing(5, 2, 4, 3)), "GET",
                   "exams/result-missing?examHeldId=5&classId=2&subjectId=4&campusId=3");

        // Results.
        requestRow("student results: number unchanged", CALL(api.exams().studentResults(5, "R 9", 3)), "GET",
                   "results/student?examHeldId=5&regNo=R+9&campusId=3");
        // One entry has a mark and the other only an absent flag; neither may gain the key it
        // lacks.
        const char* result = R"({"admissionId": 100, "examHeldId": 5,
            "marks": [{"resultId": 1, "marks": 55.5}, {"resultId": 2, "absent": true}]})";
        requestRow("save student results", CALL(api.exams().saveStudentResults(j(result))), "PUT", "results/student", result);
        requestRow("marks sheet", CALL(api.exams().marksSheet(5, 7, 4)), "GET",
                   "results/marks?examHeldId=5&classSectionId=7&subjectId=4");
        // As with the student results, an absent entry goes out without a marks key. The three ids
        // sit beside the entries in the body, not in the path.
        requestRow("save marks", CALL(api.exams().saveMarks(5, 7, 4, rows(R"([{"admissionId": 100, "marks": 60.0},
                                                                         {"admissionId": 101, "absent": true}])"))),
                   "PUT", "results/marks", R"({"examHeldId": 5, "classSectionId": 7, "subjectId": 4,
                       "entries": [{"admissionId": 100, "marks": 60.0}, {"admissionId": 101, "absent": true}]})");
        // A DELETE with no body: all four ids that pick out the mark travel in the query.
        requestRow("delete mark: the query in the path", CALL(api.exams().deleteMark(5, 7, 9, 100)), "DELETE",
                   "results/marks?examHeldId=5&classSectionId=7&subjectId=9&admissionId=100");
        requestRow("remarks sheet", CALL(api.exams().remarksSheet(5, 7)), "GET", "results/remarks?examHeldId=5&classSectionId=7");
        requestRow("save remarks", CALL(api.exams().saveRemarks(5, 7, rows(R"([{"admissionId": 100, "remarks": "Good"}])"))),
                   "PUT", "results/remarks",
                   R"({"examHeldId": 5, "classSectionId": 7, "entries": [{"admissionId": 100, "remarks": "Good"}]})");

        // Homework and complaints.
        requestRow("homework list: 200 rows, no page", CALL(api.academics().homeworkList(7, 4)), "GET",
                   "homework?classSectionId=7&subjectId=4&pageSize=200");
        // Shared by adding and editing: both send the same body, and the id 31 of an edit appears
        // in the path alone.
        const char* homework = R"({"classSectionId": 7, "subjectId": 4, "date": "2024-05-17", "dueDate": "2024-05-20",
            "description": "Exercise 4.2"})";
        requestRow("add homework", CALL(api.academics().addHomework(j(homework))), "POST", "homework", homework);
        requestRow("edit homework", CALL(api.academics().editHomework(31, j(homework))), "PUT", "homework/31", homework);
        requestRow("evaluate homework", CALL(api.academics().evaluateHomework(may17, 7, 4)), "GET",
                   "homework/evaluate?date=2024-05-17&classSectionId=7&subjectId=4");
        requestRow("homework subjects", CALL(api.academics().homeworkSubjects(2, 3)), "GET",
                   "lookups/subjects?classId=2&campusId=3");
        requestRow("complaint student", CALL(api.academics().complaintStudent("R-9")), "GET", "complaints/student?regNo=R-9");
        // The same number is called registrationNo in this body but regNo in the query of the
        // lookup above.
        requestRow("add complaint", CALL(api.academics().addComplaint("R-9", "Late again")), "POST", "complaints",
                   R"({"registrationNo": "R-9", "particular": "Late again"})");

        // Timetable.
        requestRow("class teachers", CALL(api.timetable().classTeachers(2, 3)), "GET", "timetable/class-teachers?classId=2&campusId=3");
        // The class section is in the path and just the staff id in the body.
        requestRow("assign class teacher", CALL(api.timetable().assignClassTeacher(7, 15)), "PUT", "timetable/class-teachers/7",
                   R"({"staffId": 15})");
        requestRow("staff pick", CALL(api.timetable().staffPick(3)), "GET", "timetable/staff?campusId=3");
        requestRow("teaching subjects", CALL(api.timetable().teachingSubjects(2, 1, 3)), "GET",
                   "timetable/teaching-subjects?classId=2&sectionId=1&campusId=3");
        // Five ids in a row are easily swapped, so each has its own value: campus 3, class 2,
        // section 1, subject 4, staff 15. A swapped pair would change the body.
        requestRow("assign subject teacher", CALL(api.timetable().assignSubjectTeacher(3, 2, 1, 4, 15)), "PUT",
                   "timetable/teaching-subjects",
                   R"({"campusId": 3, "classId": 2, "sectionId": 1, "subjectId": 4, "staffId": 15})");
        requestRow("manual timetable", CALL(api.timetable().manualTimetable(2, 1, 3)), "GET",
                   "timetable/manual?classId=2&sectionId=1&campusId=3");
        // Used for two saves: the manual one wraps the rows together with campus, class and
        // section, the automatic one sends them under "rows" alone.
        const char* periods = R"([{"id": 0, "subjectId": 4, "subjectName": "Maths", "staffId": 15, "pno": 1,
            "timeFrom": "08:00", "timeTo": "08:40"}])";
        requestRow("save manual timetable", CALL(api.timetable().saveManualTimetable(3, 2, 1, rows(periods))), "PUT",
                   "timetable/manual",
                   QByteArray(R"({"campusId": 3, "classId": 2, "sectionId": 1, "rows": )") + periods + "}");
        requestRow("delete period", CALL(api.timetable().deletePeriod(61)), "DELETE", "timetable/61");
        requestRow("saved timetable", CALL(api.timetable().savedTimetable()), "GET", "timetable/saved");
        requestRow("timetable config", CALL(api.timetable().timetableConfig(3)), "GET", "timetable/config?campusId=3");
        // Saving and previewing both send the configuration itself as the body, with no wrapper;
        // they differ in method and path.
        const char* config = R"({"campusId": 3, "schoolStartTime": "08:00", "durationOfPeriod": 40, "perDayPeriod": 7})";
        requestRow("save timetable config", CALL(api.timetable().saveTimetableConfig(j(config))), "PUT", "timetable/config",
                   config);
        requestRow("auto preview", CALL(api.timetable().autoPreview(j(config))), "POST", "timetable/auto-preview", config);
        // No campus, class or section goes along here, unlike the manual save.
        requestRow("auto save", CALL(api.timetable().autoSave(rows(periods))), "POST", "timetable/auto-save",
                   QByteArray(R"({"rows": )") + periods + "}");

        // Homework files.
        requestRow("delete homework", CALL(api.academics().deleteHomework(31)), "DELETE", "homework/31");
    }
    // Runs once per row above and takes nothing from the fixture; the row holds the call and what
    // it must send.
    void requests() { zorvane::testing::checkRequestRow(); }

    // Kept out of the requests table because the body is a multipart upload, checked part by part.
    void attachHomework()
    {
        // An empty object is an accepted answer to an upload.
        server->onAnyOther(FakeReply::json(200, Json::object()));
        QVERIFY(runTask(api->academics().attachHomework(31, "%PDF", "sheet 1.pdf")).ok());
        // One upload is one request: nothing is fetched beforehand and nothing is repeated.
        QCOMPARE(server->requestCount(), 1);
        const RecordedRequest& request = server->lastRequest();
        QCOMPARE(request.method, QByteArray("POST"));
        // The raw path shows the full prefix and that the homework id is part of the path.
        QCOMPARE(request.rawPath, QByteArray("/api/admin/homework/31/attachment"));
        // The file alone, no other field.
        QCOMPARE(request.parts.size(), 1);
        QCOMPARE(request.parts[0].name, QByteArray("file"));
        // The space in the file name must arrive unchanged.
        QCOMPARE(request.parts[0].fileName, QByteArray("sheet 1.pdf"));
        QCOMPARE(request.parts[0].body, QByteArray("%PDF"));

        // An answer that is neither empty nor an object.
        server->onAnyOther(FakeReply::json(200, QByteArray("[1, 2]")));
        // The status is 200, so the upload may well have been stored although its answer cannot be
        // read. The message therefore warns against simply saving again, unlike the shorter one
        // for a reading in objectReplies.
        QCOMPARE(runTask(api->academics().attachHomework(31, "%PDF", "a.pdf")).apiMessage(),
                 QString("The school server sent an unexpected answer: it may or may not have been saved. "
                         "Reload and check before saving again."));
    }

    // Missing, empty and null items all mean no rows. Items of another kind are an error and must
    // not pass for an empty list.
    void rowsReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("rows");  // -1: a type error
        QTest::newRow("two rows") << QByteArray(R"({"items": [{"id": 1}, {"id": 2}]})") << 2;
        QTest::newRow("no items") << QByteArray(R"({"total": 0})") << 0;
        QTest::newRow("empty items") << QByteArray(R"({"items": []})") << 0;
        QTest::newRow("null items") << QByteArray(R"({"items": null})") << 0;
        QTest::newRow("items an object") << QByteArray(R"({"items": {"id": 1}})") << -1;
        // One bad row fails the whole answer; the good row before it is not returned by itself.
        QTest::newRow("a row a number") << QByteArray(R"({"items": [{"id": 1}, 2]})") << -1;
    }
    void rowsReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, rows);
        // The reply is not tied to a path, so the same one serves both calls in the loop.
        server->onAnyOther(FakeReply::json(200, reply));
        // One reading and the one POST whose answer is read as rows.
        for (auto result : {runTask(api->exams().heldList(3)), runTask(api->timetable().autoPreview(Json::object()))}) {
            // The marker -1 has to be told apart first: a failed result has no rows to count.
            if (rows < 0) {
                QVERIFY(result.failedWith<TypeError>());
            } else {
                QVERIFY(result.ok());
                // The size is converted to int to match the type of the expected count.
                QCOMPARE(int(result.value->size()), rows);
            }
        }
    }

    // Calls that answer one object, with four replies: an object with several keys, an array where
    // an object is due, a 201 and an empty body.
    void objectReplies()
    {
        server->onAdmin("GET", "results/marks", FakeReply::json(200, QByteArray(R"({"items": [], "totalMarks": 75})")));
        server->onAdmin("GET", "timetable/config", FakeReply::json(200, QByteArray("[]")));
        server->onAdmin("POST", "homework", FakeReply::json(201, QByteArray(R"({"id": 31})")));
        server->onAdmin("POST", "attendance/short-leave/15", FakeReply::empty(200));

        const auto marks = runTask(api->exams().marksSheet(5, 7, 4));
        QVERIFY(marks.ok());
        // The whole object comes back, totalMarks included, and not just its items.
        QCOMPARE(*marks.value, j(R"({"items": [], "totalMarks": 75})"));
        // A reading changes nothing on the server, so its message has no advice about saving.
        QCOMPARE(runTask(api->timetable().timetableConfig(3)).apiMessage(), QString("The school server sent an unexpected answer."));
        const auto added = runTask(api->academics().addHomework(Json::object()));
        QVERIFY(added.ok());
        // The fallback 0 differs from 31, so an answer that lost its id fails here and does not
        // throw.
        QCOMPARE(added.value->value("id", 0), 31);
        const auto leave = runTask(api->attendance().saveShortLeave(15));
        QVERIFY(leave.ok());
        // An empty body with status 200 counts as success and reads as an empty object.
        QCOMPARE(*leave.value, Json::object());
    }

    // The empty complaint is sent all the same: the refusal checked here is the server's answer,
    // not a check made by the client.
    void refusalsKeepFieldErrors()
    {
        server->onAdmin("POST", "complaints",
                        FakeReply::json(422, QByteArray(R"({"errors": {"particular": ["Write the complaint."]}})")));
        const auto result = runTask(api->academics().addComplaint("R-9", ""));
        // The reply has no message of its own, so the text shown is taken from its field errors.
        QCOMPARE(result.apiMessage(), QString("Write the complaint."));
        // The server sends a list of texts per field; the result holds a single text for it.
        QCOMPARE(result.fieldErrors(), (FieldErrors{{"particular", "Write the complaint."}}));
    }

    // --- exam rules ---

    void examRulesFromJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<double>("aPlus");
        QTest::addColumn<double>("atLeastPercentage");
        QTest::addColumn<qint64>("coreFail");
        QTest::addColumn<qint64>("noneCoreFail");
        // Numbers may arrive as text, both percentages and counts.
        QTest::newRow("texts") << QByteArray(R"({"aPlus": "85.5", "coreFail": "2"})") << 85.5 << 0.0 << qint64(2)
                               << qint64(0);
        QTest::newRow("numbers") << QByteArray(R"({"aPlus": 90, "atLeastPercentage": 33.3, "coreFail": 1,
            "noneCoreFail": 2})") << 90.0 << 33.3 << qint64(1) << qint64(2);
        // A count sent as a real is cut, not rounded: 2.9 gives 2.
        QTest::newRow("count as a real") << QByteArray(R"({"coreFail": 2.9})") << 0.0 << 0.0 << qint64(2) << qint64(0);
        // Text is stricter than a number: "2.5" is not a whole number, so it gives 0 and not 2.
        QTest::newRow("count as decimal text") << QByteArray(R"({"coreFail": "2.5"})") << 0.0 << 0.0 << qint64(0)
                                               << qint64(0);
        // Values of the wrong kind fall back to zero without an error, and true does not count as
        // 1.
        QTest::newRow("unreadable and null") << QByteArray(R"({"aPlus": "A", "atLeastPercentage": null,
            "coreFail": true})") << 0.0 << 0.0 << qint64(0) << qint64(0);
        // Many number parsers accept these words; here they must give 0, so that no percentage is
        // ever compared with NaN or infinity.
        QTest::newRow("NaN and infinity") << QByteArray(R"({"aPlus": "NaN", "atLeastPercentage": "-Infinity"})") << 0.0
                                          << 0.0 << qint64(0) << qint64(0);
        QTest::newRow("empty") << QByteArray("{}") << 0.0 << 0.0 << qint64(0) << qint64(0);
    }
    void examRulesFromJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(double, aPlus);
        QFETCH(double, atLeastPercentage);
        QFETCH(qint64, coreFail);
        QFETCH(qint64, noneCoreFail);
        const ExamRulesForm rules = ExamRulesForm::fromJson(j(json.constData()));
        // QCOMPARE allows doubles a small relative difference, which suits 33.3; an expected 0.0
        // still matches nothing but zero.
        QCOMPARE(rules.aPlus, aPlus);
        QCOMPARE(rules.atLeastPercentage, atLeastPercentage);
        QCOMPARE(rules.coreFail, coreFail);
        QCOMPARE(rules.noneCoreFail, noneCoreFail);
        // No row supplies these three keys, so they must be zero each time, whatever the other
        // keys held.
        QCOMPARE(rules.a, 0.0);
        QCOMPARE(rules.e, 0.0);
        QCOMPARE(rules.coreWithNoneCoreFail, 0);
    }

    void examRulesToJson()
    {
        // Compared as text, so key names and the form of the numbers count; the expected text is
        // first brought into canonical form, which makes its line break and spacing irrelevant.
        QCOMPARE(QByteArray::fromStdString(startingRules().toJson().dump()), zorvane::testing::canonicalJson(startingRulesJson));
        // What the server sends back reads as what went out.
        QCOMPARE(ExamRulesForm::fromJson(startingRules().toJson()), startingRules());
    }
};

// Runs with a core application and no display: the tests need an event loop for the network, but
// no widgets.
QTEST_GUILESS_MAIN(AcademicsApiTest)
#include "tst_academics_api.moc"
