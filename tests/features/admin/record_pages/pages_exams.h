#pragma once
// The exams pages in the table of record pages: one row per page (see record_page.h).

#include "fake_server/demo/roster.h"
#include "features/admin/record_pages/record_page.h"

#include <QList>
#include <QtTest>

namespace zorvane::testing {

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
         .otherUser = [](AdminApi api) -> QCoro::Task<void> {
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
                 QCOMPARE(sent.at("rules").at("aPlus"), Json(95.0));
                 QCOMPARE(sent.at("rules").at("atLeastPercentage"), Json(45.0));
             }},
        // The sheets searched for the criteria chosen; a student's result by the first demo
        // student's number.
        {.name = "Bulk Result Entry",
         .location = "/results/bulk",
         .title = "Add/Edit Result",
         .list = "results/marks",
         .listSteps = {"criteria"},
         .listButton = "search"},
        {.name = "Exam Remarks",
         .location = "/results/remarks",
         .title = "Add Exam Remarks",
         .list = "results/remarks",
         .listSteps = {"criteria"},
         .listButton = "Search"},
        {.name = "Edit Student Result",
         .location = "/results/student",
         .title = "Edit Student Result",
         .list = "results/student",
         .listSteps = {"criteria", "regNo=" + QString::fromUtf8(demo::studentList().first().registrationNo)},
         .listButton = "Search"},
        // The subjects of the exam and class loaded.
        {.name = "Date Sheet",
         .location = "/exams/datesheet",
         .title = "DateSheet Entry",
         .list = "exams/datesheet",
         .listSteps = {"criteria"},
         .listButton = "Load"},
    };
}

}  // namespace zorvane::testing
