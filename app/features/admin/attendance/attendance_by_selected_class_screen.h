#pragma once
// Whole class-sections of a campus marked at once, at "/attendance/selected-class": the
// class-sections are listed with their counts for a date, and one type and time are saved
// for every student of the ticked class-sections.

#include "features/admin/attendance/ticked_attendance_screen.h"

namespace zorvane {

class AttendanceBySelectedClassScreen : public TickedAttendanceScreen {
    Q_OBJECT
public:
    explicit AttendanceBySelectedClassScreen(QWidget* parent = nullptr);
};

}  // namespace zorvane
