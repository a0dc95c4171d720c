#pragma once
// The leave pages in the table of record pages: one row per page (see record_page.h).

#include "features/admin/record_pages/record_page.h"

#include <QList>

namespace zorvane::testing {

inline QList<RecordPage> leavePages()
{
    return {
        {.name = "Leave Application",
         .location = "/teacher-leave",
         .title = "Leave Application",
         .list = "teacher/applications"},
    };
}

}  // namespace zorvane::testing
