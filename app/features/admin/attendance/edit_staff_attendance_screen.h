#pragma once
// Several staff members marked or corrected at once, at "/attendance/edit-staff": the staff of
// a campus are listed with their attendance for a date, and one type and time are saved for
// every ticked staff member.

#include "features/admin/attendance/ticked_attendance_screen.h"

namespace zorvane {

class EditStaffAttendanceScreen : public TickedAttendanceScreen {
    Q_OBJECT
public:
    explicit EditStaffAttendanceScreen(QWidget* parent = nullptr);
};

}  // namespace zorvane
