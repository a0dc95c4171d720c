#pragma once
// The exams pages in the table of record pages: one row per page (see record_page.h).

#include "features/admin/record_pages/record_page.h"

#include <QList>

namespace zorvane::testing {

inline QList<RecordPage> examsPages()
{
    return {
        {.name = "Remark Configuration",
         .location = "/exams/remarks",
         .title = "Remark Configuration",
         .list = "exams/remark-config",
         .field = "remarks"},
        {.name = "Exams Held", .location = "/exams/helds", .title = "New Exam Helds", .list = "exams/held-list"},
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
