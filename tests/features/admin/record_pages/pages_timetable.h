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
        // The lines of the class-section searched; the saved periods load with the page.
        {.name = "Manual Timetable",
         .location = "/timetable/manual",
         .title = "Time Table In Manual",
         .list = "timetable/manual",
         .listSteps = {"criteria"},
         .listButton = "Search"},
        {.name = "Class Teacher",
         .location = "/timetable/class-teacher",
         .title = "Class Teacher",
         .list = "timetable/class-teachers",
         .listSteps = {"criteria"},
         .listButton = "Search"},
        {.name = "Teaching Subject",
         .location = "/timetable/teaching-subject",
         .title = "Teaching Subject",
         .list = "timetable/teaching-subjects",
         .listSteps = {"criteria"},
         .listButton = "Search"},
    };
}

}  // namespace zorvane::testing
