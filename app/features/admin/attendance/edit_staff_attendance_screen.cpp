/*
 * Configures the shared ticked-attendance page for staff by handing its texts, columns and
 * messages to the base class; it adds no behaviour of its own.
 */
#include "features/admin/attendance/edit_staff_attendance_screen.h"

namespace zorvane {

// Headers and keys run in the same order, four of each, so "Attendance" stands over "status".
EditStaffAttendanceScreen::EditStaffAttendanceScreen(QWidget* parent)
    : TickedAttendanceScreen(Marked::Staff,
                             {QStringLiteral("Edit Staff Attendance"), QStringLiteral("Staff Attendance list"),
                              {QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Designation"),
                               QStringLiteral("Attendance")},
                              {"code", "name", "designation", "status"},
                              QStringLiteral("Select at least one employee."),
                              QStringLiteral("Attendance successfully saved for selected employees.")},
                             parent)
{
}

}  // namespace zorvane
