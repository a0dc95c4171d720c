/*
 * Describes the five hostel record pages (hostels, rooms, admissions, attendance and visitors) as
 * RecordScreenConfig values: texts, column headers and the functions a record screen calls. Four
 * of them read the hostel lookups through hostelLookupsOf and draw their choice lists from these;
 * the hostel page takes its campuses from the signed-in user instead. Form fields, starting values
 * and edit values are keyed by keyOf on the record's members, so the parts of a page agree on one
 * name per field. The admission page is the one whose fields depend on each other: its rooms
 * follow the chosen hostel.
 */
#include "features/admin/campus/hostel_screens.h"

#include "core/endpoints/admin_api.h"
#include "core/endpoints/campus_services_api.h"
#include "core/models/campus_records.h"
#include "core/models/json_values.h"
#include "core/models/typed_record.h"
#include "shared/admin_ui/campus_drop.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/numbers.h"
#include "shared/admin_ui/record_fields.h"
#include "shared/admin_ui/row_helpers.h"
#include "shared/admin_ui/scaffolding.h"

#include <QDate>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>

namespace zorvane {

namespace {

using HostelChoices = QList<std::pair<qint64, QString>>;

// The lists of the hostel lookups.
constexpr const char* kHostelHostels = "hostels";
// Rooms are not turned into one full list of choices: hostelRoomOptions picks out those of a
// single hostel.
constexpr const char* kHostelRooms = "rooms";
constexpr const char* kHostelAttendanceTypes = "attendanceTypes";

// Takes a widget because campusesOf finds the user's campuses from one; their order is kept.
HostelChoices hostelCampusOptions(const QWidget* context)
{
    HostelChoices options;
    for (const AdminCampus& campus : campusesOf(context))
        options.append({campus.id, campus.name});
    return options;
}

// The named rows of one list of the lookups as choices, in its order.
std::function<HostelChoices(const Json&)> hostelNamedOf(const char* list)
{
    // The function keeps `list` as a bare pointer, so the name must outlive it, as the string
    // constants above do.
    return [list](const Json& lookups) {
        const Json::array_t& rows = rowsIn(lookups, list);
        HostelChoices options;
        options.reserve(qsizetype(rows.size()));
        for (const Json& row : rows) {
            const auto choice = readValues<HostelChoiceRecord>(row);
            // A row without an id stays in the list with id 0, so the choices match the lookup's
            // rows one for one.
            options.append({choice.id.value_or(0), choice.name});
        }
        return options;
    };
}

// The same, made once for the screen's lookups (beside the window, as they are read, for the
// lists a page names in its lookupsChoices).
HostelChoices hostelNamed(const Lookups& lookups, const char* list)
{
    // The list's key is also the name its choices are kept under, the same name and maker that
    // hostelChoicesMade registers. The two have to stay in step, or the choices made ahead would
    // not be the ones asked for here.
    return lookups.choices(list, hostelNamedOf(list));
}

// The lists a page's fields choose from, made as the lookups are read, beside the window: a
// school may keep thousands of hostels.
void hostelChoicesMade(RecordScreenConfig& c, std::initializer_list<const char*> lists)
{
    for (const char* list : lists)
        c.lookupsChoices.emplace_back(list, hostelNamedOf(list));
}

// The id of the first row of one list of the lookups (its field's first choice); none without
// rows. The choices themselves are not made for it.
std::optional<qint64> hostelFirstId(const Json& lookups, const char* list)
{
    const Json::array_t& rows = rowsIn(lookups, list);
    if (rows.empty())
        return std::nullopt;
    // The same fallback to 0 as in hostelNamedOf, so the preselected value equals the id of the
    // first choice offered even when that row has no id.
    return readValues<HostelChoiceRecord>(rows.front()).id.value_or(0);
}

// An absent id becomes JSON null and not 0, which keeps "nothing chosen" apart from a real id;
// hostelAdmissionSpecs relies on this when it tests the hostel for null.
Json hostelOptional(std::optional<qint64> id)
{
    return id ? Json(*id) : Json(nullptr);
}

// The api is taken by value and the group is held in a local, so both live in the coroutine's
// frame while the request is awaited. The save functions below follow the same pattern.
QCoro::Task<Json> hostelLookupsOf(PageApi api)
{
    CampusServicesApi group = api->campusServices();
    co_return co_await group.hostelLookups();
}

// The texts every hostel page shares.
RecordScreenConfig hostelTexts(QString title, QString createCard, QString listCard, QString editDialog,
                               QString searchHint, QString saved, QString deleted)
{
    // All seven parameters are QStrings, so two swapped arguments still compile; check a new call
    // against the parameter order. Loaders, fields and columns are left to the caller.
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

// Lists the rooms of one hostel in the lookup's order, each labelled with its free places. Without
// a hostel the list is empty. Full rooms are not left out: they are listed with "(0 free)".
// `heldRoom` is the room an edited admission already occupies, and is empty on the create form.
QList<std::pair<qint64, QString>> hostelRoomOptions(const Json& lookups, std::optional<qint64> hostelId,
                                                    std::optional<qint64> heldRoom)
{
    HostelChoices options;
    if (!hostelId)
        return options;
    const Json::array_t& rows = rowsIn(lookups, kHostelRooms);
    const char* const hostelKey = keyOf(&HostelChoiceRecord::hostelId);
    // A row whose hostel id cannot be read counts as hostel 0, so it is skipped for every other
    // hostel.
    for (const Json& row : rows) {
        // Only the rooms of the hostel are read whole: a school may keep thousands of rooms.
        if (typed::readId(member(row, hostelKey)).value_or(0) != *hostelId)
            continue;
        const auto room = readValues<HostelChoiceRecord>(row);
        // The capacity as the Rooms form sends it, as typed: "4" and "4.0" are four places (part
        // of a place is none); absent or unreadable, none.
        const qint64 capacity = truncInt(typedNumber(room.capacity).value_or(0.0));
        const qint64 id = room.id.value_or(0);
        // The student being edited is already among the occupants, so the held room gets that
        // place back. With capacity 4 and 4 occupants, another room shows "(0 free)" but the held
        // one "(1 free)". Nothing is clamped: 5 occupants in a room for 4 give -1.
        qint64 free = capacity - room.occupants.value_or(0);
        if (heldRoom && id == *heldRoom)
            ++free;
        options.append({id, room.name + " (" + QString::number(free) + " free)"});
    }
    return options;
}

// The one page here without a lookups loader, since its only choice list is the user's campuses.
RecordScreenConfig hostelConfig()
{
    RecordScreenConfig c = hostelTexts("Hostel", "Create Hostel", "Hostel List", "Edit Hostel",
                                       "Search hostel, address or campus", "Hostel saved.",
                                       "Hostel record deleted successfully.");
    // The campus choices come from the signed-in user, read once when the lookups arrive.
    using R = HostelRecord;
    // Shared by two functions: initialValues has the widget needed to find the campuses and fills
    // the list, createSpecs has no widget and only reads it. initialValues therefore has to run
    // first, or the campus field has no options.
    auto campuses = std::make_shared<HostelChoices>();
    c.initialValues = [campuses](QWidget* context, const Json&) {
        *campuses = hostelCampusOptions(context);
        R empty;
        empty.campusId = firstCampus(context);
        Json values = formValues(empty, {&R::campusId, &R::hostelName, &R::totalStudents, &R::totalRooms, &R::location});
        // Written again after formValues so that a user without any campus gets null here, however
        // an empty id is written by formValues.
        values[keyOf(&R::campusId)] = hostelOptional(empty.campusId);
        return values;
    };
    c.createSpecs = [campuses](const Json&, const Json&) {
        return QList<FieldSpec>{
            {.key = keyOf(&R::campusId), .label = "Campus", .kind = FieldKind::Choice, .options = *campuses, .width = 220},
            {.key = keyOf(&R::hostelName), .label = "Hostel", .width = 260, .required = true},
            {.key = keyOf(&R::totalStudents), .label = "Total Strengths", .kind = FieldKind::Number, .width = 200,
             .required = true},
            {.key = keyOf(&R::totalRooms), .label = "Total Rooms", .kind = FieldKind::Number, .width = 200, .required = true},
            {.key = keyOf(&R::location), .label = "Address", .width = 320, .required = true},
        };
    };
    // The campus is not offered when editing, and editValues leaves it out as well. The two
    // functions must name the same fields: one missing from editValues would open without the
    // row's value.
    c.editSpecs = [](const Json&, const Json&) {
        return QList<FieldSpec>{
            {.key = keyOf(&R::hostelName), .label = "Hostel Name", .width = 260, .required = true},
            {.key = keyOf(&R::totalStudents), .label = "Total Students", .kind = FieldKind::Number, .width = 200,
             .required = true},
            {.key = keyOf(&R::totalRooms), .label = "Total Rooms", .kind = FieldKind::Number, .width = 200, .required = true},
            {.key = keyOf(&R::location), .label = "Location", .width = 320, .required = true},
        };
    };
    c.editValues = [](const Json& row, const Json&) {
        return formValues(readRecord<R>(row), {&R::hostelName, &R::totalStudents, &R::totalRooms, &R::location});
    };
    c.editWriter = typedEdit<R>;
    c.pageLoader = [](PageApi api, QString search, int page, int pageSize) {
        return api->campusServices().hostels(page, pageSize, search);
    };
    c.columnHeaders = {"Campus", "Hostel Name", "Total Students", "Total Rooms", "Location", "Action"};
    // The cells follow columnHeaders one for one, with the action cell last. A column added, moved
    // or removed in one place has to be changed in the other; this holds for every page below.
    c.rowCells = [](const Json& row, TableCell action) {
        const R hostel = readRecord<R>(row);
        return std::vector<TableCell>{hostel.campusName, hostel.hostelName, hostel.totalStudents, hostel.totalRooms,
                                      hostel.location, action};
    };
    // `id` is passed on as it comes, empty or set, so one function serves records with and without
    // an id.
    c.save = [](PageApi api, Json body, std::optional<qint64> id) -> QCoro::Task<void> {
        CampusServicesApi group = api->campusServices();
        co_await group.saveHostel(body, id);
    };
    c.del = [](PageApi api, qint64 id) { return api->campusServices().deleteHostel(id); };
    c.rowLabel = [](const Json& row) { return readRecord<R>(row).hostelName; };
    return c;
}

// Sets no separate editSpecs, and editValues covers the same four fields as createSpecs, the
// hostel among them. A field added to one belongs in the other too.
RecordScreenConfig hostelRoomConfig()
{
    RecordScreenConfig c = hostelTexts("Hostel Room", "Rooms Record", "Rooms List", "Edit Room", "Search hostel or floor",
                                       "Room saved.", "Room record deleted successfully.");
    using R = HostelRoomRecord;
    c.lookupsLoader = hostelLookupsOf;
    hostelChoicesMade(c, {kHostelHostels});
    // Only the room number is marked as an integer. The capacity is not, so hostelRoomOptions cuts
    // off a fraction when it counts places: 4.5 counts as 4.
    c.createSpecs = [](const Json&, const Lookups& lookups) {
        return QList<FieldSpec>{
            {.key = keyOf(&R::hostelId), .label = "Hostel", .kind = FieldKind::Choice,
             .options = hostelNamed(lookups, kHostelHostels), .width = 240, .required = true},
            {.key = keyOf(&R::roomNo), .label = "Room Number", .kind = FieldKind::Number, .width = 200, .required = true,
             .integer = true},
            {.key = keyOf(&R::floor), .label = "Floor", .width = 200, .required = true},
            {.key = keyOf(&R::capacity), .label = "Capacity", .kind = FieldKind::Number, .width = 200, .required = true},
        };
    };
    c.initialValues = [](QWidget*, const Json& lookups) {
        Json values = formValues(R{}, {&R::hostelId, &R::roomNo, &R::floor, &R::capacity});
        // Replaces the blank record's hostel with the first one in the lookups, which is also the
        // first choice in the field, or with null when the school has no hostels.
        values[keyOf(&R::hostelId)] = hostelOptional(hostelFirstId(lookups, kHostelHostels));
        return values;
    };
    c.editValues = [](const Json& row, const Json&) {
        return formValues(readRecord<R>(row), {&R::hostelId, &R::roomNo, &R::floor, &R::capacity});
    };
    c.editWriter = typedEdit<R>;
    c.pageLoader = [](PageApi api, QString search, int page, int pageSize) {
        return api->campusServices().hostelRooms(page, pageSize, search);
    };
    c.columnHeaders = {"Hostel Name", "Room No", "Floor No", "Capacity", "Action"};
    c.rowCells = [](const Json& row, TableCell action) {
        const R room = readRecord<R>(row);
        return std::vector<TableCell>{room.hostelName, room.roomNo, room.floor, room.capacity, action};
    };
    c.save = [](PageApi api, Json body, std::optional<qint64> id) -> QCoro::Task<void> {
        CampusServicesApi group = api->campusServices();
        co_await group.saveHostelRoom(body, id);
    };
    c.del = [](PageApi api, qint64 id) { return api->campusServices().deleteHostelRoom(id); };
    // Names the hostel as well, because a room number alone need not be unique: room 12 of a
    // hostel called North reads "Room 12 (North)".
    c.rowLabel = [](const Json& row) {
        const R room = readRecord<R>(row);
        return "Room " + room.roomNo + " (" + room.hostelName + ")";
    };
    return c;
}

namespace {

// The admission fields, worked out again on every redraw: the rooms follow the chosen hostel,
// and a room of another hostel is dropped from the values.
// The room the edited admission held when its form opened: a value of the form alone, never sent.
constexpr const char* kHostelOriginalRoom = "originalRoom";

// The room choices of one hostel, made once for the screen's lookups and the room held.
HostelChoices hostelRoomsOf(const Lookups& lookups, std::optional<qint64> hostelId, std::optional<qint64> heldRoom)
{
    // Returned before any name is built, so "no hostel" does not take up an entry among the kept
    // choices.
    if (!hostelId)
        return {};
    // Gives "rooms 3 17" for hostel 3 with room 17 held, and "rooms 3 -" with none held. The held
    // room must be part of the name because it changes a label's free count; without it, one
    // admission's extra place would show up in another's list. The spaces keep hostel 1 with room
    // 12 apart from hostel 11 with room 2.
    const std::string name = std::string(kHostelRooms) + ' ' + std::to_string(*hostelId) + ' '
                             + (heldRoom ? std::to_string(*heldRoom) : std::string("-"));
    return lookups.choices(name, [hostelId, heldRoom](const Json& json) {
        return hostelRoomOptions(json, hostelId, heldRoom);
    });
}

// Serves both admission forms, with `edit` telling them apart. The order of the steps matters: the
// hostel decides the rooms, the rooms decide whether the chosen room may stay, and only then are
// the fields returned. The function can change `values`, so it does more than describe the form.
QList<FieldSpec> hostelAdmissionSpecs(const Json& values, const Lookups& lookups, bool edit)
{
    using R = HostelAdmissionRecord;
    const Json& hostel = member(values, keyOf(&R::hostelId));
    const std::optional<qint64> hostelId = hostel.is_null() ? std::nullopt : std::optional<qint64>(asInt(hostel));
    // Keeps the room from the time the form opened, whatever is chosen since. After a change of
    // hostel it matches no room in the new list, so no extra place is counted there.
    const Json& held = member(values, kHostelOriginalRoom);
    const std::optional<qint64> heldRoom =
        edit && !held.is_null() ? std::optional<qint64>(asInt(held)) : std::nullopt;
    const HostelChoices rooms = hostelRoomsOf(lookups, hostelId, heldRoom);
    const Json& room = member(values, keyOf(&R::roomId));
    if (!room.is_null()) {
        // Copied out because `room` refers into `values`, and must not be read once the erase
        // below has removed it.
        const qint64 roomId = asInt(room);
        // Example: room 17 was chosen in hostel 3, then the hostel is changed to 5, whose rooms
        // are 21 and 22. Room 17 is not offered there, so its value is removed and the required
        // field has to be filled again. Had it stayed, the form would hold a room that does not
        // belong to its hostel.
        const bool offered = std::any_of(rooms.begin(), rooms.end(), [roomId](const auto& o) { return o.first == roomId; });
        // The values map is the form's own (never a constant), so the stale room can go.
        if (!offered && values.is_object())
            const_cast<Json&>(values).erase(keyOf(&R::roomId));
    }
    // On the edit form the registration number is only shown: it is read-only and so not required
    // either. On the create form it must be typed in, as it says which student is admitted.
    return QList<FieldSpec>{
        {.key = keyOf(&R::hostelId), .label = "Hostel", .kind = FieldKind::Choice,
         .options = hostelNamed(lookups, kHostelHostels), .width = 240, .required = true},
        {.key = keyOf(&R::roomId), .label = "Room", .kind = FieldKind::Choice, .options = rooms, .width = 220,
         .required = true},
        // A registration number is text such as "GVS-1932": a number field would refuse it.
        {.key = keyOf(&R::regNo), .label = edit ? "Student Reg No" : "Reg No", .width = 200, .required = !edit,
         .readOnly = edit},
        {.key = keyOf(&R::admissionDate), .label = "Admission Date", .kind = FieldKind::Date, .width = 200},
        {.key = keyOf(&R::fee), .label = "Fee", .kind = FieldKind::Number, .width = 160, .integer = true},
    };
}

}  // namespace

// The page whose fields are rebuilt from the current values: its createSpecs and editSpecs pass
// `values` on to hostelAdmissionSpecs, where the other pages ignore that argument.
RecordScreenConfig hostelAdmissionConfig()
{
    RecordScreenConfig c = hostelTexts("Hostel Admission", "Hostel Admission Record", "Hostel Admission List",
                                       "Edit Hostel Admission", "Search reg no, student or hostel",
                                       "Hostel admission saved.", "Hostel record deleted successfully.");
    using R = HostelAdmissionRecord;
    c.lookupsLoader = hostelLookupsOf;
    // Only the hostels are made ahead. The room lists depend on the hostel and the held room, so
    // hostelRoomsOf makes them when they are first asked for.
    hostelChoicesMade(c, {kHostelHostels});
    c.createSpecs = [](const Json& values, const Lookups& lookups) { return hostelAdmissionSpecs(values, lookups, false); };
    c.editSpecs = [](const Json& values, const Lookups& lookups) { return hostelAdmissionSpecs(values, lookups, true); };
    c.initialValues = [](QWidget*, const Json& lookups) {
        R fresh;
        fresh.admissionDate = FieldClock::today();
        Json values = formValues(fresh, {&R::hostelId, &R::roomId, &R::regNo, &R::admissionDate, &R::fee});
        values[keyOf(&R::hostelId)] = hostelOptional(hostelFirstId(lookups, kHostelHostels));
        // The hostel is preselected but the room is left empty on purpose of the form's rules: the
        // field is required, so a room has to be picked rather than accepted by default.
        values[keyOf(&R::roomId)] = nullptr;
        return values;
    };
    c.editValues = [](const Json& row, const Json&) {
        const R admission = readRecord<R>(row);
        Json values = formValues(admission, {&R::hostelId, &R::roomId});
        // Starts out equal to roomId and is then left alone while roomId follows the user's
        // choice. That difference lets hostelAdmissionSpecs give the freed place to the right
        // room.
        values[kHostelOriginalRoom] = typed::formId(admission.roomId);
        // Merges the remaining fields into the same object, so the two ids and the original room
        // set above stay in it.
        values.update(formValues(admission, {&R::regNo, &R::admissionDate, &R::fee}));
        return values;
    };
    c.editWriter = typedEdit<R>;
    c.pageLoader = [](PageApi api, QString search, int page, int pageSize) {
        return api->campusServices().hostelAdmissions(page, pageSize, search);
    };
    c.columnHeaders = {"Reg No", "Students", "Room No", "Admission Date", "Fee", "Action"};
    c.rowCells = [](const Json& row, TableCell action) {
        const R admission = readRecord<R>(row);
        QString student = admission.studentName;
        // An expelled student's admission stays in the list and is marked in the name cell, not
        // filtered out.
        if (admission.expelled)
            student += " (removed)";
        // The date is optional in the record; without one the cell is left empty instead of
        // dereferencing nothing.
        return std::vector<TableCell>{admission.regNo, student, admission.roomNo,
                                      admission.admissionDate ? dmy(*admission.admissionDate) : QString(), admission.fee,
                                      action};
    };
    c.save = [](PageApi api, Json body, std::optional<qint64> id) -> QCoro::Task<void> {
        CampusServicesApi group = api->campusServices();
        co_await group.saveHostelAdmission(body, id);
    };
    c.del = [](PageApi api, qint64 id) { return api->campusServices().deleteHostelAdmission(id); };
    c.rowLabel = [](const Json& row) {
        const R admission = readRecord<R>(row);
        return admission.regNo + " - " + admission.studentName;
    };
    return c;
}

// Records one student's presence in a hostel on a date. It is the only page that uses two lookup
// lists, the hostels and the attendance types.
RecordScreenConfig hostelAttendanceConfig()
{
    RecordScreenConfig c = hostelTexts("Hostel Attendance", "Create Hostel Attendance", "Attendance List",
                                       "Edit Hostel Attendance", "Search reg no, student or hostel", "Attendance saved.",
                                       "Attendance record deleted successfully.");
    using R = HostelAttendanceRecord;
    c.lookupsLoader = hostelLookupsOf;
    // Both lists that createSpecs and editSpecs ask for through hostelNamed are named here; a
    // further choice list on this page should be added as well.
    hostelChoicesMade(c, {kHostelHostels, kHostelAttendanceTypes});
    c.createSpecs = [](const Json&, const Lookups& lookups) {
        return QList<FieldSpec>{
            {.key = keyOf(&R::hostelId), .label = "Hostel", .kind = FieldKind::Choice,
             .options = hostelNamed(lookups, kHostelHostels), .width = 240, .required = true},
            {.key = keyOf(&R::regNo), .label = "Student RegNo", .width = 200, .required = true},
            {.key = keyOf(&R::date), .label = "Date", .kind = FieldKind::Date, .width = 200},
            {.key = keyOf(&R::attendanceTypeId), .label = "Type", .kind = FieldKind::Choice,
             .options = hostelNamed(lookups, kHostelAttendanceTypes), .width = 200, .required = true},
        };
    };
    // Only the date and the type can be edited. The hostel and the student are left out here and
    // in editValues, so the two stay matched.
    c.editSpecs = [](const Json&, const Lookups& lookups) {
        return QList<FieldSpec>{
            {.key = keyOf(&R::date), .label = "Date", .kind = FieldKind::Date, .width = 200},
            {.key = keyOf(&R::attendanceTypeId), .label = "Type", .kind = FieldKind::Choice,
             .options = hostelNamed(lookups, kHostelAttendanceTypes), .width = 200, .required = true},
        };
    };
    c.initialValues = [](QWidget*, const Json& lookups) {
        R fresh;
        fresh.date = FieldClock::today();
        Json values = formValues(fresh, {&R::hostelId, &R::regNo, &R::date, &R::attendanceTypeId});
        values[keyOf(&R::hostelId)] = hostelOptional(hostelFirstId(lookups, kHostelHostels));
        // The first attendance type is preselected, so a form saved without touching the field
        // records that type. With no types in the lookups the value is null and the required field
        // stays open.
        values[keyOf(&R::attendanceTypeId)] = hostelOptional(hostelFirstId(lookups, kHostelAttendanceTypes));
        return values;
    };
    c.editValues = [](const Json& row, const Json&) {
        return formValues(readRecord<R>(row), {&R::date, &R::attendanceTypeId});
    };
    c.editWriter = typedEdit<R>;
    c.pageLoader = [](PageApi api, QString search, int page, int pageSize) {
        return api->campusServices().hostelAttendance(page, pageSize, search);
    };
    c.columnHeaders = {"Hostel Name", "Reg No", "Attendance Type", "Date", "Action"};
    c.rowCells = [](const Json& row, TableCell action) {
        const R attendance = readRecord<R>(row);
        return std::vector<TableCell>{attendance.hostel, attendance.regNo, attendance.attendanceName,
                                      attendance.date ? dmy(*attendance.date) : QString(), action};
    };
    c.save = [](PageApi api, Json body, std::optional<qint64> id) -> QCoro::Task<void> {
        CampusServicesApi group = api->campusServices();
        co_await group.saveHostelAttendance(body, id);
    };
    c.del = [](PageApi api, qint64 id) { return api->campusServices().deleteHostelAttendance(id); };
    // The date is part of the label because one student can have many attendance rows, which the
    // registration number alone would not tell apart.
    c.rowLabel = [](const Json& row) {
        const R attendance = readRecord<R>(row);
        return attendance.regNo + " - " + (attendance.date ? dmy(*attendance.date) : QString());
    };
    return c;
}

// Keeps the visits made to hostel students. The student is given by registration number on the
// create form, while the list also shows the student's name from the row.
RecordScreenConfig hostelVisitorConfig()
{
    RecordScreenConfig c = hostelTexts("Visitors", "Visitors Record", "visitors List", "Edit Visitor",
                                       "Search visitor, relationship or cnic", "Visitor saved.",
                                       "Visitor record deleted successfully.");
    using R = HostelVisitorRecord;
    c.lookupsLoader = hostelLookupsOf;
    hostelChoicesMade(c, {kHostelHostels});
    // Hostel, visitor name and relationship are required. The cnic, the date and the student's
    // registration number may stay empty, so rowCells has to cope with a row that has no date.
    c.createSpecs = [](const Json&, const Lookups& lookups) {
        return QList<FieldSpec>{
            {.key = keyOf(&R::hostelId), .label = "Hostel", .kind = FieldKind::Choice,
             .options = hostelNamed(lookups, kHostelHostels), .width = 240, .required = true},
            {.key = keyOf(&R::name), .label = "VisitorName", .width = 240, .required = true},
            {.key = keyOf(&R::relationship), .label = "Relationship", .width = 200, .required = true},
            {.key = keyOf(&R::cnic), .label = "Cnic", .width = 200},
            {.key = keyOf(&R::date), .label = "Date", .kind = FieldKind::Date, .width = 200},
            {.key = keyOf(&R::regNo), .label = "Student Reg No", .width = 200},
        };
    };
    // The hostel and the student's registration number are not offered when editing, so a visit
    // cannot be moved to another hostel or student from this form. editValues returns exactly the
    // four fields listed here.
    c.editSpecs = [](const Json&, const Json&) {
        return QList<FieldSpec>{
            {.key = keyOf(&R::name), .label = "Visitor", .width = 240, .required = true},
            {.key = keyOf(&R::relationship), .label = "Relationship", .width = 200, .required = true},
            {.key = keyOf(&R::cnic), .label = "Cnic", .width = 200},
            {.key = keyOf(&R::date), .label = "Date", .kind = FieldKind::Date, .width = 200},
        };
    };
    c.initialValues = [](QWidget*, const Json& lookups) {
        R fresh;
        // The date starts at today, taken from FieldClock like the other date fields on these
        // pages, so a visit is dated unless the user changes it.
        fresh.date = FieldClock::today();
        Json values = formValues(fresh, {&R::hostelId, &R::name, &R::relationship, &R::cnic, &R::date, &R::regNo});
        values[keyOf(&R::hostelId)] = hostelOptional(hostelFirstId(lookups, kHostelHostels));
        return values;
    };
    c.editValues = [](const Json& row, const Json&) {
        return formValues(readRecord<R>(row), {&R::name, &R::relationship, &R::cnic, &R::date});
    };
    c.editWriter = typedEdit<R>;
    c.pageLoader = [](PageApi api, QString search, int page, int pageSize) {
        return api->campusServices().hostelVisitors(page, pageSize, search);
    };
    c.columnHeaders = {"RegNo", "Student", "Visitor", "Relationship", "Cnic", "Date", "Action"};
    // Seven cells for seven headers. The first two describe the student and the next three the
    // visitor, so `name` here is the visitor's and `studentName` the student's.
    c.rowCells = [](const Json& row, TableCell action) {
        const R visitor = readRecord<R>(row);
        return std::vector<TableCell>{visitor.regNo,        visitor.studentName,
                                      visitor.name,         visitor.relationship,
                                      visitor.cnic,         visitor.date ? dmy(*visitor.date) : QString(),
                                      action};
    };
    c.save = [](PageApi api, Json body, std::optional<qint64> id) -> QCoro::Task<void> {
        CampusServicesApi group = api->campusServices();
        co_await group.saveHostelVisitor(body, id);
    };
    c.del = [](PageApi api, qint64 id) { return api->campusServices().deleteHostelVisitor(id); };
    c.rowLabel = [](const Json& row) { return readRecord<R>(row).name; };
    return c;
}

}  // namespace zorvane
