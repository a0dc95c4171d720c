/*
 * Describes exam pages where two users may work on one record or one sheet at a time. A row says
 * how to reach the page's data and what to type, while otherUser writes a different cell through
 * the API. For a single record the outcome is judged from the body the page sends; for the sheets
 * otherKept reads the server again afterwards. The query of the page's own read is handed to these
 * callbacks, so that both users address the same sheet.
 */
#pragma once
// The exams pages in the table of record pages: one row per page (see record_page.h).

#include "fake_server/demo/roster.h"
#include "features/admin/record_pages/record_page.h"

#include "core/models/json_values.h"

#include <QList>
#include <QtTest>

namespace zorvane::testing {

// The student number in the "Edit Student Result" steps is taken from the demo roster while the
// list is being built, so that roster must not be empty. The callbacks run later, when a test
// calls them.
inline QList<RecordPage> examsPages()
{
    return {
        {.name = "Remark Configuration",
         .location = "/exams/remarks",
         .title = "Remark Configuration",
         .list = "exams/remark-config",
         .field = "remarks",
         .save = "exams/remark-config",
         .saveLabel = "Create",
         .fill = {"code=7"}},
        // The other user raises the pass mark of the first exam held while this user's edit
        // of it is open; this user adjusts the A+ threshold: the pass mark stays theirs.
        {.name = "Exams Held",
         .location = "/exams/helds",
         .title = "New Exam Helds",
         .list = "exams/held-list",
         .save = "exams/held/1",
         .saveLabel = "Save",
         .otherUser = [](AdminApi api, QueryMap) -> QCoro::Task<void> {
             // The body is put together from examId, month and the rules instead of returning the
             // whole answer. The rules are copied complete, so the other thresholds go back
             // unchanged beside the new pass mark.
             Json held = co_await api.getMap(QStringLiteral("exams/held/1"));
             Json rules = held.at("rules");
             rules["atLeastPercentage"] = 45.0;
             co_await api.put(QStringLiteral("exams/held/1"),
                              Json{{"examId", held.at("examId")}, {"month", held.at("month")}, {"rules", rules}});
         },
         .editField = "aPlus",
         .editText = "95",
         .bothKept =
             [](const Json& sent) {
                 // Json compares numbers by value, so 95 and 95.0 are equal, but the text "95"
                 // would fail: the typed threshold has to be sent as a number.
                 QCOMPARE(sent.at("rules").at("aPlus"), Json(95.0));
                 QCOMPARE(sent.at("rules").at("atLeastPercentage"), Json(45.0));
             }},
        // The sheets searched for the criteria chosen; a student's result by the first demo
        // student's number. Two users on one sheet change different cells: the marks sheet of a
        // class of two students at the second campus, the other user filing the second
        // student's marks; the remarks of the first criteria's one student, the other user
        // noting attendance while this user types the remarks.
        {.name = "Bulk Result Entry",
         .location = "/results/bulk",
         .title = "Add/Edit Result",
         .list = "results/marks",
         .listSteps = {"Campus#1", "Class#2", "criteria"},
         .listButton = "search",
         .save = "results/marks",
         .otherUser = [](AdminApi api, QueryMap read) -> QCoro::Task<void> {
             // Reading with the page's own query gives the sheet the user has open; the same query
             // supplies the ids for the body, turned from text into numbers.
             const Json sheet = co_await api.getMap("results/marks", read);
             // The second row is needed, so the class must have at least two students.
             const Json second = rowsOf(sheet).at(1);
             // The entries name the second student alone, so this write says nothing about the
             // first student's marks. The 41 differs from the 33 typed on the page, which shows
             // whose value survived.
             co_await api.put("results/marks", Json{{"examHeldId", read.value("examHeldId").toLongLong()},
                                                    {"classSectionId", read.value("classSectionId").toLongLong()},
                                                    {"subjectId", read.value("subjectId").toLongLong()},
                                                    {"entries", Json::array({Json{{"admissionId", second.at("admissionId")},
                                                                                  {"marks", 41.0}}})}});
         },
         .editField = "Obt. Marks",
         .editText = "33",
         .otherKept = [](AdminApi api, QueryMap read) -> QCoro::Task<QString> {
             // The result is a text, empty when the other user's value is still there and
             // otherwise a description of what was found. QCOMPARE is no help inside a coroutine,
             // as it contains a plain return.
             const Json second = rowsOf(co_await api.getMap("results/marks", read)).at(1);
             co_return asNum(member(second, "marks")) == 41.0 ? QString() : "second student's marks: " + asText(member(second, "marks"));
         },
         .savedText = "Result record saved successfully."},
        {.name = "Exam Remarks",
         .location = "/results/remarks",
         .title = "Add Exam Remarks",
         .list = "results/remarks",
         .listSteps = {"criteria"},
         .listButton = "Search",
         .save = "results/remarks",
         .otherUser = [](AdminApi api, QueryMap read) -> QCoro::Task<void> {
             // Both users work on the same student here, in different fields. The entry carries
             // attendance and no remarks, so it does not state a value for the field being typed
             // on the page.
             const Json first = rowsOf(co_await api.getMap("results/remarks", read)).at(0);
             co_await api.put("results/remarks",
                              Json{{"examHeldId", read.value("examHeldId").toLongLong()},
                                   {"classSectionId", read.value("classSectionId").toLongLong()},
                                   {"entries", Json::array({Json{{"admissionId", first.at("admissionId")}, {"attendance", "97"}}})}});
         },
         .editField = "Remarks",
         .editText = "Works well",
         .otherKept = [](AdminApi api, QueryMap read) -> QCoro::Task<QString> {
             // A row keeps its values under "remark" when read, although the entry written above
             // has attendance directly beside admissionId.
             const Json remark = member(rowsOf(co_await api.getMap("results/remarks", read)).at(0), "remark");
             const QString attendance = asText(member(remark, "attendance"));
             const QString remarks = asText(member(remark, "remarks"));
             // Both halves must hold, so this check belongs after the page's save. With a lost
             // attendance of, say, 90 it returns "attendance 90, remarks Works well".
             co_return attendance == "97" && remarks == "Works well" ? QString() : "attendance " + attendance + ", remarks " + remarks;
         },
         .savedText = "Remarks for Students saved successfully."},
        // The other user corrects the student's second subject while this user types the first.
        {.name = "Edit Student Result",
         .location = "/results/student",
         .title = "Edit Student Result",
         .list = "results/student",
         .listSteps = {"criteria", "regNo=" + QString::fromUtf8(demo::studentList().first().registrationNo)},
         .listButton = "Search",
         .save = "results/student",
         .otherUser = [](AdminApi api, QueryMap read) -> QCoro::Task<void> {
             const Json result = co_await api.getMap("results/student", read);
             // The subjects are listed under "results", while admissionId stands at the top of the
             // same answer. At least two subjects are needed.
             const Json second = rowsOf(result, "results").at(1);
             // A mark is addressed by the id of its result row, sent as resultId, and the first
             // subject is left out.
             co_await api.put("results/student",
                              Json{{"examHeldId", read.value("examHeldId").toLongLong()},
                                   {"admissionId", result.at("admissionId")},
                                   {"marks", Json::array({Json{{"resultId", second.at("id")}, {"marks", 41.0}}})}});
         },
         .editField = "Marks",
         .editText = "33",
         .otherKept = [](AdminApi api, QueryMap read) -> QCoro::Task<QString> {
             // The sheet is read afresh, since the row fetched by otherUser would show the marks
             // as they were before either save.
             const Json second = rowsOf(co_await api.getMap("results/student", read), "results").at(1);
             co_return asNum(member(second, "marks")) == 41.0 ? QString() : "second subject's marks: " + asText(member(second, "marks"));
         },
         .savedText = "Result records modified successfully."},
        // The subjects of the exam and class loaded; the other user sets the second paper's
        // total marks.
        {.name = "Date Sheet",
         .location = "/exams/datesheet",
         .title = "DateSheet Entry",
         .list = "exams/datesheet",
         .listSteps = {"criteria"},
         .listButton = "Load",
         .save = "exams/datesheet",
         .otherUser = [](AdminApi api, QueryMap read) -> QCoro::Task<void> {
             // Every line of the date sheet is sent back, with one total changed, so the dates and
             // times are copied over as they were read.
             Json entries = Json::array();
             // entries.size() serves as the line's index, because it is read before the line is
             // added: 0 for the first, 1 for the second, 2 for the third. The 75 therefore lands
             // on the second paper, and a sheet of one line would go back unchanged.
             for (const Json& line : rowsOf(co_await api.getMap("exams/datesheet", read)))
                 entries.push_back(Json{{"subjectId", line.at("subjectId")},
                                        {"date", line.at("date")},
                                        {"timeFrom", line.at("timeFrom")},
                                        {"toTime", line.at("toTime")},
                                        {"totalMarks", entries.size() == 1 ? Json(75.0) : line.at("totalMarks")}});
             co_await api.put("exams/datesheet", Json{{"examHeldId", read.value("examHeldId").toLongLong()},
                                                      {"classId", read.value("classId").toLongLong()},
                                                      {"sectionId", read.value("sectionId").toLongLong()},
                                                      {"campusId", read.value("campusId").toLongLong()},
                                                      {"entries", entries}});
         },
         .editField = "T. Marks",
         .editText = "80",
         .otherKept = [](AdminApi api, QueryMap read) -> QCoro::Task<QString> {
             // The second paper is looked up by position again, so the server must list the papers
             // in the same order in both reads.
             const Json second = rowsOf(co_await api.getMap("exams/datesheet", read)).at(1);
             // If the page had sent its own older copy of the second line, the total from before
             // the other user's change would be reported here instead of 75.
             co_return asNum(member(second, "totalMarks")) == 75.0 ? QString()
                                                                   : "second paper's total marks: " + asText(member(second, "totalMarks"));
         },
         .savedText = "Datesheet records saved successfully."},
    };
}

}  // namespace zorvane::testing
