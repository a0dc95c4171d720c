#pragma once
// The homework and school calendar pages in the table of record pages: one row per page (see
// record_page.h).

#include "features/admin/record_pages/record_page.h"

#include <QList>

namespace zorvane::testing {

inline QList<RecordPage> homeworkPages()
{
    return {
        // The school calendar's month of entries, read for the campus and month shown.
        {.name = "School Calendar", .location = "/schedules", .title = "School Calender", .list = "schedules/events"},
    };
}

}  // namespace zorvane::testing
