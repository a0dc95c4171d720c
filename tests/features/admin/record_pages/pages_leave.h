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
        // The campus's staff are a choice list; the card of the one chosen comes with the choice.
        {.name = "Staff Short Leave",
         .location = "/attendance/short-leave",
         .title = "Staff Short Leave",
         .list = "attendance/short-leave/staff"},
        // The attendance types are a choice list; each code scanned is saved at once.
        {.name = "Attendance By Reg No",
         .location = "/attendance/by-reg-nos",
         .title = "Attendance By Reg No",
         .list = "lookups/attendance-types"},
        {.name = "Student Leave Applications",
         .location = "/student-leaves",
         .title = "Student Leave Applications",
         .list = "student-leaves"},
        // The lines of the criteria searched, ticked and marked at once.
        {.name = "Attendance By Class",
         .location = "/attendance/by-class",
         .title = "Attendance By Class",
         .list = "attendance/class",
         .listSteps = {"criteria"},
         .listButton = "Search"},
        {.name = "Edit Student Attendance",
         .location = "/attendance/edit-student",
         .title = "Edit Student Attendance",
         .list = "attendance/class",
         .listSteps = {"criteria"},
         .listButton = "Search"},
        {.name = "Attendance By Selected Class",
         .location = "/attendance/selected-class",
         .title = "Attendance By Selected Class",
         .list = "attendance/selected-classes",
         .listSteps = {"criteria"},
         .listButton = "Search"},
        {.name = "Edit Staff Attendance",
         .location = "/attendance/edit-staff",
         .title = "Edit Staff Attendance",
         .list = "attendance/staff",
         .listSteps = {"criteria"},
         .listButton = "Search"},
        {.name = "Attendance By Staff Codes",
         .location = "/attendance/by-staff-codes",
         .title = "Attendance By Staff Codes",
         .list = "lookups/staff-attendance-types"},
    };
}

}  // namespace zorvane::testing
