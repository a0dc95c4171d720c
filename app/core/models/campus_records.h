#pragma once
// The records of the campus services pages (hostels, their rooms, hostel admissions, hostel
// attendance, the visitors of hostel students and of the school), typed over the rows the school sends: each
// server key is named once, in its record's table of fields (see typed_record.h), and the pages
// read their fields, columns and edits through them.

#include "core/models/typed_record.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace zorvane {

struct HostelRecord {
    std::optional<qint64> id;
    std::optional<qint64> campusId;
    QString campusName;
    QString hostelName;
    QString totalStudents;  // counts as the server writes them (a number or its text)
    QString totalRooms;
    QString location;
    Json loaded = Json::object();

    static const std::vector<RecordField<HostelRecord>>& fields();
};

struct HostelRoomRecord {
    std::optional<qint64> id;
    std::optional<qint64> hostelId;
    QString hostelName;
    QString roomNo;
    QString floor;
    QString capacity;
    Json loaded = Json::object();

    static const std::vector<RecordField<HostelRoomRecord>>& fields();
};

struct HostelAdmissionRecord {
    std::optional<qint64> id;
    std::optional<qint64> hostelId;
    std::optional<qint64> roomId;
    QString roomNo;
    QString regNo;
    QString studentName;
    std::optional<QDate> admissionDate;
    QString fee;
    bool expelled = false;
    Json loaded = Json::object();

    static const std::vector<RecordField<HostelAdmissionRecord>>& fields();
};

struct HostelAttendanceRecord {
    std::optional<qint64> id;
    std::optional<qint64> hostelId;
    QString hostel;  // the hostel's name
    QString regNo;
    std::optional<qint64> attendanceTypeId;
    QString attendanceName;
    std::optional<QDate> date;
    Json loaded = Json::object();

    static const std::vector<RecordField<HostelAttendanceRecord>>& fields();
};

struct HostelVisitorRecord {
    std::optional<qint64> id;
    std::optional<qint64> hostelId;
    QString regNo;
    QString studentName;
    QString name;  // the visitor's
    QString relationship;
    QString cnic;
    std::optional<QDate> date;
    Json loaded = Json::object();

    static const std::vector<RecordField<HostelVisitorRecord>>& fields();
};

// A visitor of the school (the Visitor pages).
struct VisitorRecord {
    std::optional<qint64> id;
    QString name;
    QString relationship;
    QString cnic;
    QString contact;
    QString date;  // the moment as the server wrote it (a zone may follow)
    QString description;
    QString visitorType;
    Json loaded = Json::object();

    static const std::vector<RecordField<VisitorRecord>>& fields();
};

// One entry of the hostel lookups' lists: a hostel, an attendance type, or a room with its
// hostel, capacity and occupants.
struct HostelChoiceRecord {
    std::optional<qint64> id;
    QString name;
    std::optional<qint64> hostelId;
    QString capacity;  // as written ("4", "4.0"): the admission page counts its whole places
    std::optional<qint64> occupants;
    Json loaded = Json::object();

    static const std::vector<RecordField<HostelChoiceRecord>>& fields();
};

}  // namespace zorvane
