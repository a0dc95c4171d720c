#pragma once
// The timetable pages in the table of record pages: one row per page (see record_page.h).

#include "features/admin/record_pages/record_page.h"

#include <QList>

namespace zorvane::testing {

inline QList<RecordPage> timetablePages()
{
    return {
        // The campus's configuration loads when its campus is chosen. The period length goes
        // as a number: typing after it makes it none, refused on the spot, so the ways out are
        // its cases, with the configuration's load.
        {.name = "Time Table Auto",
         .location = "/timetable/auto",
         .title = "TimeTableAutoDesigner",
         .list = "timetable/config",
         .field = "Period Duration *"},
    };
}

}  // namespace zorvane::testing
