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
         .field = "remarks",
         .save = "exams/remark-config",
         .saveLabel = "Create",
         .fill = {"code=7"}},
        {.name = "Exams Held", .location = "/exams/helds", .title = "New Exam Helds", .list = "exams/held-list"},
    };
}

}  // namespace zorvane::testing
