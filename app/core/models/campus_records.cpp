/*
 * Maps the server's keys to record members for hostels, their rooms, admissions, attendance and
 * visitors, for general visitors, and for the choices offered. Each fields() builds its table
 * once, on the first call, and hands out a reference to that same constant table afterwards. The
 * member pointers are checked by the compiler but the keys are plain text, so a mistyped key still
 * builds.
 */
#include "core/models/campus_records.h"

namespace zorvane {

const std::vector<RecordField<HostelRecord>>& HostelRecord::fields()
{
    using R = HostelRecord;
    static const std::vector<RecordField<R>> table{
        {"id", &R::id},
        {"campusId", &R::campusId},
        {"campusName", &R::campusName},
        {"hostelName", &R::hostelName},
        {"totalStudents", &R::totalStudents},
        {"totalRooms", &R::totalRooms},
        {"location", &R::location},
    };
    return table;
}

// Carries both the hostel's id and its name, under separate keys.
const std::vector<RecordField<HostelRoomRecord>>& HostelRoomRecord::fields()
{
    using R = HostelRoomRecord;
    static const std::vector<RecordField<R>> table{
        {"id", &R::id},
        {"hostelId", &R::hostelId},
        {"hostelName", &R::hostelName},
        {"roomNo", &R::roomNo},
        {"floor", &R::floor},
        {"capacity", &R::capacity},
    };
    return table;
}

// The room likewise comes as roomId and roomNo, but the hostel only as hostelId, with no name
// beside it.
const std::vector<RecordField<HostelAdmissionRecord>>& HostelAdmissionRecord::fields()
{
    using R = HostelAdmissionRecord;
    static const std::vector<RecordField<R>> table{
        {"id", &R::id},
        {"hostelId", &R::hostelId},
        {"roomId", &R::roomId},
        {"roomNo", &R::roomNo},
        {"regNo", &R::regNo},
        {"studentName", &R::studentName},
        {"admissionDate", &R::admissionDate},
        {"fee", &R::fee},
        {"expelled", &R::expelled},
    };
    return table;
}

// The hostel's name travels under "hostel" here, not "hostelName" as in the hostel and room
// tables, so keys cannot be copied from one table to another.
const std::vector<RecordField<HostelAttendanceRecord>>& HostelAttendanceRecord::fields()
{
    using R = HostelAttendanceRecord;
    static const std::vector<RecordField<R>> table{
        {"id", &R::id},
        {"hostelId", &R::hostelId},
        {"hostel", &R::hostel},
        {"regNo", &R::regNo},
        {"attendanceTypeId", &R::attendanceTypeId},
        {"attendanceName", &R::attendanceName},
        {"date", &R::date},
    };
    return table;
}

// Ties the visitor to a hostel and a student through hostelId, regNo and studentName; "name" is a
// separate key from "studentName".
const std::vector<RecordField<HostelVisitorRecord>>& HostelVisitorRecord::fields()
{
    using R = HostelVisitorRecord;
    static const std::vector<RecordField<R>> table{
        {"id", &R::id},
        {"hostelId", &R::hostelId},
        {"regNo", &R::regNo},
        {"studentName", &R::studentName},
        {"name", &R::name},
        {"relationship", &R::relationship},
        {"cnic", &R::cnic},
        {"date", &R::date},
    };
    return table;
}

// Shares name, relationship, cnic and date with the hostel visitor but has no hostel or student
// keys.
const std::vector<RecordField<VisitorRecord>>& VisitorRecord::fields()
{
    using R = VisitorRecord;
    static const std::vector<RecordField<R>> table{
        {"id", &R::id},
        {"name", &R::name},
        {"relationship", &R::relationship},
        {"cnic", &R::cnic},
        {"contact", &R::contact},
        {"date", &R::date},
        {"description", &R::description},
        {"vistorType", &R::visitorType},  // the school's own spelling
    };
    return table;
}

// Uses "name" as its label and has hostelId, capacity and occupants beside it.
const std::vector<RecordField<HostelChoiceRecord>>& HostelChoiceRecord::fields()
{
    using R = HostelChoiceRecord;
    static const std::vector<RecordField<R>> table{
        {"id", &R::id},
        {"name", &R::name},
        {"hostelId", &R::hostelId},
        {"capacity", &R::capacity},
        {"occupants", &R::occupants},
    };
    return table;
}

}  // namespace zorvane
