#pragma once
// The homework and school calendar pages in the table of record pages: one row per page (see
// record_page.h).

#include "features/admin/record_pages/record_page.h"

#include <QList>

namespace zorvane::testing {

inline QList<RecordPage> homeworkPages()
{
    return {
        // A complaint about a student, filed under the typed registration number.
        {.name = "Complaints", .location = "/homework/complaints", .title = "Student Complaints", .field = "registrationNo"},
        // Homework set for a class and subject, typed over the list of what was set before, which
        // comes once the subject is chosen.
        {.name = "Homework",
         .location = "/homework",
         .title = "Create Homework",
         .list = "homework",
         .listSteps = {"criteria"},
         .field = "description",
         .save = "homework",
         .saveLabel = "Create",
         .formSteps = {"criteria"}},
        // The school calendar's month of entries, read for the campus and month shown.
        {.name = "School Calendar", .location = "/schedules", .title = "School Calender", .list = "schedules/events"},
        // The campus's session, read before the weekly holidays can be set.
        {.name = "Weekly Holydays", .location = "/schedules/holiday", .title = "Weekly Holydays", .list = "schedules/holiday"},
    };
}

}  // namespace zorvane::testing
