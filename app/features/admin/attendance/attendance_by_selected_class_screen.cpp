/*
 * Sets up TickedAttendanceScreen for marking whole class-sections and adds no behaviour of its
 * own: it passes the titles, column headers, row keys and messages. The eight headers and the
 * eight keys pair up by position, "Late Coming" with "late" for instance, so a column must be
 * added, moved or removed in both lists.
 */
#include "features/admin/attendance/attendance_by_selected_class_screen.h"

namespace zorvane {

AttendanceBySelectedClassScreen::AttendanceBySelectedClassScreen(QWidget* parent)
    : TickedAttendanceScreen(Marked::ClassSections,
                             {QStringLiteral("Attendance By Selected Class"),
                              QStringLiteral("Attendances by Selected Class"),
                              {QStringLiteral("Class"), QStringLiteral("Section"), QStringLiteral("Total"),
                               QStringLiteral("Present"), QStringLiteral("Absent"), QStringLiteral("Leave"),
                               QStringLiteral("Late Coming"), QStringLiteral("No Attendance")},
                              {"className", "sectionName", "total", "present", "absent", "leave", "late", "noAttendance"},
                              QStringLiteral("Select at least one class."),
                              QStringLiteral("Attendance successfully saved for selected students.")},
                             parent)
{
}

}  // namespace zorvane
