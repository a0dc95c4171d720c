#pragma once
// The hostel pages: hostels, their rooms, admissions, hostel attendance and the visitors of
// hostel students. Each is one configuration of RecordScreen.

#include "core/models/json.h"
#include "shared/admin_ui/record_screen.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace zorvane {

// The room choices of one hostel from the hostel lookups: "<name> (<free> free)" in the
// lookups' order, free = capacity - occupants, plus 1 for the room the edited admission holds
// (its own place counts as free). Full rooms stay offered. No hostel: no rooms.
QList<std::pair<qint64, QString>> hostelRoomOptions(const Json& lookups, std::optional<qint64> hostelId,
                                                    std::optional<qint64> heldRoom);

RecordScreenConfig hostelConfig();
RecordScreenConfig hostelRoomConfig();
RecordScreenConfig hostelAdmissionConfig();
RecordScreenConfig hostelAttendanceConfig();
RecordScreenConfig hostelVisitorConfig();

class HostelScreen : public RecordScreen {
    Q_OBJECT
public:
    explicit HostelScreen(QWidget* parent = nullptr) : RecordScreen(hostelConfig(), parent) {}
};

class HostelRoomScreen : public RecordScreen {
    Q_OBJECT
public:
    explicit HostelRoomScreen(QWidget* parent = nullptr) : RecordScreen(hostelRoomConfig(), parent) {}
};

class HostelAdmissionScreen : public RecordScreen {
    Q_OBJECT
public:
    explicit HostelAdmissionScreen(QWidget* parent = nullptr) : RecordScreen(hostelAdmissionConfig(), parent) {}
};

class HostelAttendanceScreen : public RecordScreen {
    Q_OBJECT
public:
    explicit HostelAttendanceScreen(QWidget* parent = nullptr) : RecordScreen(hostelAttendanceConfig(), parent) {}
};

class HostelVisitorScreen : public RecordScreen {
    Q_OBJECT
public:
    explicit HostelVisitorScreen(QWidget* parent = nullptr) : RecordScreen(hostelVisitorConfig(), parent) {}
};

}  // namespace zorvane
