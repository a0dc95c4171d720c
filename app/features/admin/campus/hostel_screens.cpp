#include "features/admin/campus/hostel_screens.h"

#include "core/endpoints/admin_api.h"
#include "core/endpoints/campus_services_api.h"
#include "core/models/json_values.h"
#include "features/admin/staff/campus_drop.h"
#include "features/admin/staff/row_helpers.h"
#include "shared/admin_ui/scaffolding.h"

#include <QDate>

namespace zorvane {

namespace {

using HostelChoices = QList<std::pair<qint64, QString>>;

HostelChoices hostelCampusOptions(const QWidget* context)
{
    HostelChoices options;
    for (const AdminCampus& campus : campusesOf(context))
        options.append({campus.id, campus.name});
    return options;
}

HostelChoices hostelNamed(const Json& lookups, const char* list)
{
    HostelChoices options;
    for (const Json& row : rowsOf(lookups, list))
        options.append({asInt(member(row, "id")), asText(member(row, "name"))});
    return options;
}

std::optional<qint64> hostelFirstId(const HostelChoices& options)
{
    if (options.isEmpty())
        return std::nullopt;
    return options.front().first;
}

Json hostelOptional(std::optional<qint64> id)
{
    return id ? Json(*id) : Json(nullptr);
}

// The day the value names, as written, as "yyyy-MM-dd"; null when unreadable.
Json hostelDateValue(const Json& value)
{
    const auto date = writtenDay(value);
    return date ? Json(ymd(*date).toStdString()) : Json(nullptr);
}

std::string hostelToday()
{
    return ymd(QDate::currentDate()).toStdString();
}

std::string hostelText(const Json& row, const char* key)
{
    return asText(member(row, key)).toStdString();
}

QCoro::Task<Json> hostelLookupsOf(PageApi api)
{
    CampusServicesApi group = api->campusServices();
    co_return co_await group.hostelLookups();
}

// The texts every hostel page shares.
RecordScreenConfig hostelTexts(QString title, QString createCard, QString listCard, QString editDialog,
                               QString searchHint, QString saved, QString deleted)
{
    RecordScreenConfig c;
    c.title = std::move(title);
    c.createCardTitle = std::move(createCard);
    c.listCardTitle = std::move(listCard);
    c.editDialogTitle = std::move(editDialog);
    c.searchHint = std::move(searchHint);
    c.savedMessage = std::move(saved);
    c.deletedMessage = std::move(deleted);
    return c;
}

}  // namespace

QList<std::pair<qint64, QString>> hostelRoomOptions(const Json& lookups, std::optional<qint64> hostelId,
                                                    std::optional<qint64> heldRoom)
{
    HostelChoices options;
    if (!hostelId)
        return options;
    for (const Json& room : rowsOf(lookups, "rooms")) {
        if (asInt(member(room, "hostelId")) != *hostelId)
            continue;
        // The capacity counts only when its text is a whole number: 4.0 reads as 0.
        const qint64 capacity = intFromText(textForm(member(room, "capacity"))).value_or(0);
        const qint64 id = asInt(member(room, "id"));
        qint64 free = capacity - asInt(member(room, "occupants"));
        if (heldRoom && id == *heldRoom)
            ++free;
        options.append({id, asText(member(room, "name")) + " (" + QString::number(free) + " free)"});
    }
    return options;
}

RecordScreenConfig hostelConfig()
{
    RecordScreenConfig c = hostelTexts("Hostel", "Create Hostel", "Hostel List", "Edit Hostel",
                                       "Search hostel, address or campus", "Hostel saved.",
                                       "Hostel record deleted successfully.");
    // The campus choices come from the signed-in user, read once when the lookups arrive.
    auto campuses = std::make_shared<HostelChoices>();
    c.initialValues = [campuses](QWidget* context, const Json&) {
        *campuses = hostelCampusOptions(context);
        return Json{{"campusId", hostelOptional(firstCampus(context))},
                    {"hostelName", ""},
                    {"totalStudents", ""},
                    {"totalRooms", ""},
                    {"location", ""}};
    };
    c.createSpecs = [campuses](const Json&, const Json&) {
        return QList<FieldSpec>{
            {.key = "campusId", .label = "Campus", .kind = FieldKind::Choice, .options = *campuses, .width = 220},
            {.key = "hostelName", .label = "Hostel", .width = 260, .required = true},
            {.key = "totalStudents", .label = "Total Strengths", .kind = FieldKind::Number, .width = 200, .required = true},
            {.key = "totalRooms", .label = "Total Rooms", .kind = FieldKind::Number, .width = 200, .required = true},
            {.key = "location", .label = "Address", .width = 320, .required = true},
        };
    };
    c.editSpecs = [](const Json&, const Json&) {
        return QList<FieldSpec>{
            {.key = "hostelName", .label = "Hostel Name", .width = 260, .required = true},
            {.key = "totalStudents", .label = "Total Students", .kind = FieldKind::Number, .width = 200, .required = true},
            {.key = "totalRooms", .label = "Total Rooms", .kind = FieldKind::Number, .width = 200, .required = true},
            {.key = "location", .label = "Location", .width = 320, .required = true},
        };
    };
    c.editValues = [](const Json& row, const Json&) {
        return Json{{"hostelName", hostelText(row, "hostelName")},
                    {"totalStudents", hostelText(row, "totalStudents")},
                    {"totalRooms", hostelText(row, "totalRooms")},
                    {"location", hostelText(row, "location")}};
    };
    c.pageLoader = [](PageApi api, QString search, int page, int pageSize) {
        return api->campusServices().hostels(page, pageSize, search);
    };
    c.columnHeaders = {"Campus", "Hostel Name", "Total Students", "Total Rooms", "Location", "Action"};
    c.rowCells = [](const Json& row, TableCell action) {
        return std::vector<TableCell>{asText(member(row, "campusName")), asText(member(row, "hostelName")),
                                      asText(member(row, "totalStudents")), asText(member(row, "totalRooms")),
                                      asText(member(row, "location")), action};
    };
    c.save = [](PageApi api, Json body, std::optional<qint64> id) -> QCoro::Task<void> {
        CampusServicesApi group = api->campusServices();
        co_await group.saveHostel(body, id);
    };
    c.del = [](PageApi api, qint64 id) { return api->campusServices().deleteHostel(id); };
    c.rowLabel = [](const Json& row) { return asText(member(row, "hostelName")); };
    return c;
}

RecordScreenConfig hostelRoomConfig()
{
    RecordScreenConfig c = hostelTexts("Hostel Room", "Rooms Record", "Rooms List", "Edit Room", "Search hostel or floor",
                                       "Room saved.", "Room record deleted successfully.");
    c.lookupsLoader = hostelLookupsOf;
    c.createSpecs = [](const Json&, const Json& lookups) {
        return QList<FieldSpec>{
            {.key = "hostelId", .label = "Hostel", .kind = FieldKind::Choice, .options = hostelNamed(lookups, "hostels"),
             .width = 240, .required = true},
            {.key = "roomNo", .label = "Room Number", .kind = FieldKind::Number, .width = 200, .required = true,
             .integer = true},
            {.key = "floor", .label = "Floor", .width = 200, .required = true},
            {.key = "capacity", .label = "Capacity", .kind = FieldKind::Number, .width = 200, .required = true},
        };
    };
    c.initialValues = [](QWidget*, const Json& lookups) {
        return Json{{"hostelId", hostelOptional(hostelFirstId(hostelNamed(lookups, "hostels")))},
                    {"roomNo", ""},
                    {"floor", ""},
                    {"capacity", ""}};
    };
    c.editValues = [](const Json& row, const Json&) {
        return Json{{"hostelId", asInt(member(row, "hostelId"))},
                    {"roomNo", hostelText(row, "roomNo")},
                    {"floor", hostelText(row, "floor")},
                    {"capacity", hostelText(row, "capacity")}};
    };
    c.pageLoader = [](PageApi api, QString search, int page, int pageSize) {
        return api->campusServices().hostelRooms(page, pageSize, search);
    };
    c.columnHeaders = {"Hostel Name", "Room No", "Floor No", "Capacity", "Action"};
    c.rowCells = [](const Json& row, TableCell action) {
        return std::vector<TableCell>{asText(member(row, "hostelName")), asText(member(row, "roomNo")),
                                      asText(member(row, "floor")), asText(member(row, "capacity")), action};
    };
    c.save = [](PageApi api, Json body, std::optional<qint64> id) -> QCoro::Task<void> {
        CampusServicesApi group = api->campusServices();
        co_await group.saveHostelRoom(body, id);
    };
    c.del = [](PageApi api, qint64 id) { return api->campusServices().deleteHostelRoom(id); };
    c.rowLabel = [](const Json& row) {
        return "Room " + asText(member(row, "roomNo")) + " (" + asText(member(row, "hostelName")) + ")";
    };
    return c;
}

namespace {

// The admission fields, worked out again on every redraw: the rooms follow the chosen hostel,
// and a room of another hostel is dropped from the values.
QList<FieldSpec> hostelAdmissionSpecs(const Json& values, const Json& lookups, bool edit)
{
    const Json& hostel = member(values, "hostelId");
    const std::optional<qint64> hostelId = hostel.is_null() ? std::nullopt : std::optional<qint64>(asInt(hostel));
    const Json& held = member(values, "originalRoom");
    const std::optional<qint64> heldRoom =
        edit && !held.is_null() ? std::optional<qint64>(asInt(held)) : std::nullopt;
    const HostelChoices rooms = hostelRoomOptions(lookups, hostelId, heldRoom);
    const Json& room = member(values, "roomId");
    if (!room.is_null()) {
        const qint64 roomId = asInt(room);
        const bool offered = std::any_of(rooms.begin(), rooms.end(), [roomId](const auto& o) { return o.first == roomId; });
        // The values map is the form's own (never a constant), so the stale room can go.
        if (!offered && values.is_object())
            const_cast<Json&>(values).erase("roomId");
    }
    return QList<FieldSpec>{
        {.key = "hostelId", .label = "Hostel", .kind = FieldKind::Choice, .options = hostelNamed(lookups, "hostels"),
         .width = 240, .required = true},
        {.key = "roomId", .label = "Room", .kind = FieldKind::Choice, .options = rooms, .width = 220, .required = true},
        // A registration number is text such as "GVS-1932": a number field would refuse it.
        {.key = "regNo", .label = edit ? "Student Reg No" : "Reg No", .width = 200, .required = !edit, .readOnly = edit},
        {.key = "admissionDate", .label = "Admission Date", .kind = FieldKind::Date, .width = 200},
        {.key = "fee", .label = "Fee", .kind = FieldKind::Number, .width = 160, .integer = true},
    };
}

}  // namespace

RecordScreenConfig hostelAdmissionConfig()
{
    RecordScreenConfig c = hostelTexts("Hostel Admission", "Hostel Admission Record", "Hostel Admission List",
                                       "Edit Hostel Admission", "Search reg no, student or hostel",
                                       "Hostel admission saved.", "Hostel record deleted successfully.");
    c.lookupsLoader = hostelLookupsOf;
    c.createSpecs = [](const Json& values, const Json& lookups) { return hostelAdmissionSpecs(values, lookups, false); };
    c.editSpecs = [](const Json& values, const Json& lookups) { return hostelAdmissionSpecs(values, lookups, true); };
    c.initialValues = [](QWidget*, const Json& lookups) {
        return Json{{"hostelId", hostelOptional(hostelFirstId(hostelNamed(lookups, "hostels")))},
                    {"roomId", nullptr},
                    {"regNo", ""},
                    {"admissionDate", hostelToday()},
                    {"fee", ""}};
    };
    c.editValues = [](const Json& row, const Json&) {
        return Json{{"hostelId", asInt(member(row, "hostelId"))},
                    {"roomId", asInt(member(row, "roomId"))},
                    {"originalRoom", asInt(member(row, "roomId"))},
                    {"regNo", hostelText(row, "regNo")},
                    {"admissionDate", hostelDateValue(member(row, "admissionDate"))},
                    {"fee", hostelText(row, "fee")}};
    };
    c.pageLoader = [](PageApi api, QString search, int page, int pageSize) {
        return api->campusServices().hostelAdmissions(page, pageSize, search);
    };
    c.columnHeaders = {"Reg No", "Students", "Room No", "Admission Date", "Fee", "Action"};
    c.rowCells = [](const Json& row, TableCell action) {
        QString student = asText(member(row, "studentName"));
        if (member(row, "expelled") == Json(true))
            student += " (removed)";
        return std::vector<TableCell>{asText(member(row, "regNo")), student, asText(member(row, "roomNo")),
                                      dateText(member(row, "admissionDate")), asText(member(row, "fee")), action};
    };
    c.save = [](PageApi api, Json body, std::optional<qint64> id) -> QCoro::Task<void> {
        CampusServicesApi group = api->campusServices();
        co_await group.saveHostelAdmission(body, id);
    };
    c.del = [](PageApi api, qint64 id) { return api->campusServices().deleteHostelAdmission(id); };
    c.rowLabel = [](const Json& row) { return asText(member(row, "regNo")) + " - " + asText(member(row, "studentName")); };
    return c;
}

RecordScreenConfig hostelAttendanceConfig()
{
    RecordScreenConfig c = hostelTexts("Hostel Attendance", "Create Hostel Attendance", "Attendance List",
                                       "Edit Hostel Attendance", "Search reg no, student or hostel", "Attendance saved.",
                                       "Attendance record deleted successfully.");
    c.lookupsLoader = hostelLookupsOf;
    c.createSpecs = [](const Json&, const Json& lookups) {
        return QList<FieldSpec>{
            {.key = "hostelId", .label = "Hostel", .kind = FieldKind::Choice, .options = hostelNamed(lookups, "hostels"),
             .width = 240, .required = true},
            {.key = "regNo", .label = "Student RegNo", .width = 200, .required = true},
            {.key = "date", .label = "Date", .kind = FieldKind::Date, .width = 200},
            {.key = "attendanceTypeId", .label = "Type", .kind = FieldKind::Choice,
             .options = hostelNamed(lookups, "attendanceTypes"), .width = 200, .required = true},
        };
    };
    c.editSpecs = [](const Json&, const Json& lookups) {
        return QList<FieldSpec>{
            {.key = "date", .label = "Date", .kind = FieldKind::Date, .width = 200},
            {.key = "attendanceTypeId", .label = "Type", .kind = FieldKind::Choice,
             .options = hostelNamed(lookups, "attendanceTypes"), .width = 200, .required = true},
        };
    };
    c.initialValues = [](QWidget*, const Json& lookups) {
        return Json{{"hostelId", hostelOptional(hostelFirstId(hostelNamed(lookups, "hostels")))},
                    {"regNo", ""},
                    {"date", hostelToday()},
                    {"attendanceTypeId", hostelOptional(hostelFirstId(hostelNamed(lookups, "attendanceTypes")))}};
    };
    c.editValues = [](const Json& row, const Json&) {
        return Json{{"date", hostelDateValue(member(row, "date"))},
                    {"attendanceTypeId", asInt(member(row, "attendanceTypeId"))}};
    };
    c.pageLoader = [](PageApi api, QString search, int page, int pageSize) {
        return api->campusServices().hostelAttendance(page, pageSize, search);
    };
    c.columnHeaders = {"Hostel Name", "Reg No", "Attendance Type", "Date", "Action"};
    c.rowCells = [](const Json& row, TableCell action) {
        return std::vector<TableCell>{asText(member(row, "hostel")), asText(member(row, "regNo")),
                                      asText(member(row, "attendanceName")), dateText(member(row, "date")), action};
    };
    c.save = [](PageApi api, Json body, std::optional<qint64> id) -> QCoro::Task<void> {
        CampusServicesApi group = api->campusServices();
        co_await group.saveHostelAttendance(body, id);
    };
    c.del = [](PageApi api, qint64 id) { return api->campusServices().deleteHostelAttendance(id); };
    c.rowLabel = [](const Json& row) { return asText(member(row, "regNo")) + " - " + dateText(member(row, "date")); };
    return c;
}

RecordScreenConfig hostelVisitorConfig()
{
    RecordScreenConfig c = hostelTexts("Visitors", "Visitors Record", "visitors List", "Edit Visitor",
                                       "Search visitor, relationship or cnic", "Visitor saved.",
                                       "Visitor record deleted successfully.");
    c.lookupsLoader = hostelLookupsOf;
    c.createSpecs = [](const Json&, const Json& lookups) {
        return QList<FieldSpec>{
            {.key = "hostelId", .label = "Hostel", .kind = FieldKind::Choice, .options = hostelNamed(lookups, "hostels"),
             .width = 240, .required = true},
            {.key = "name", .label = "VisitorName", .width = 240, .required = true},
            {.key = "relationship", .label = "Relationship", .width = 200, .required = true},
            {.key = "cnic", .label = "Cnic", .width = 200},
            {.key = "date", .label = "Date", .kind = FieldKind::Date, .width = 200},
            {.key = "regNo", .label = "Student Reg No", .width = 200},
        };
    };
    c.editSpecs = [](const Json&, const Json&) {
        return QList<FieldSpec>{
            {.key = "name", .label = "Visitor", .width = 240, .required = true},
            {.key = "relationship", .label = "Relationship", .width = 200, .required = true},
            {.key = "cnic", .label = "Cnic", .width = 200},
            {.key = "date", .label = "Date", .kind = FieldKind::Date, .width = 200},
        };
    };
    c.initialValues = [](QWidget*, const Json& lookups) {
        return Json{{"hostelId", hostelOptional(hostelFirstId(hostelNamed(lookups, "hostels")))},
                    {"name", ""},
                    {"relationship", ""},
                    {"cnic", ""},
                    {"date", hostelToday()},
                    {"regNo", ""}};
    };
    c.editValues = [](const Json& row, const Json&) {
        return Json{{"name", hostelText(row, "name")},
                    {"relationship", hostelText(row, "relationship")},
                    {"cnic", hostelText(row, "cnic")},
                    {"date", hostelDateValue(member(row, "date"))}};
    };
    c.pageLoader = [](PageApi api, QString search, int page, int pageSize) {
        return api->campusServices().hostelVisitors(page, pageSize, search);
    };
    c.columnHeaders = {"RegNo", "Student", "Visitor", "Relationship", "Cnic", "Date", "Action"};
    c.rowCells = [](const Json& row, TableCell action) {
        return std::vector<TableCell>{asText(member(row, "regNo")),        asText(member(row, "studentName")),
                                      asText(member(row, "name")),         asText(member(row, "relationship")),
                                      asText(member(row, "cnic")),         dateText(member(row, "date")),
                                      action};
    };
    c.save = [](PageApi api, Json body, std::optional<qint64> id) -> QCoro::Task<void> {
        CampusServicesApi group = api->campusServices();
        co_await group.saveHostelVisitor(body, id);
    };
    c.del = [](PageApi api, qint64 id) { return api->campusServices().deleteHostelVisitor(id); };
    c.rowLabel = [](const Json& row) { return asText(member(row, "name")); };
    return c;
}

}  // namespace zorvane
