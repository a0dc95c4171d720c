#pragma once
// The students pages in the table of record pages: one row per page (see record_page.h).

#include "features/admin/record_pages/record_page.h"

#include <QList>

namespace zorvane::testing {

inline QList<RecordPage> studentsPages()
{
    return {
        {.name = "Students", .location = "/students", .title = "Students", .list = "students"},
        {.name = "Parents", .location = "/parents", .title = "Parents", .list = "parents"},
        {.name = "Online Applications",
         .location = "/students/applications",
         .title = "Online admission applications",
         .list = "students/applications"},
        {.name = "Classes", .location = "/classes", .title = "Classes", .list = "classes"},
        {.name = "Edit Student", .location = "/students/1/edit", .field = "field-remarks"},
    };
}

}  // namespace zorvane::testing
