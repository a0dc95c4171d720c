/*
 * Fills in one RecordScreenConfig for the campus page: its forms, list, loader and save. Two field
 * tables drive the forms, and an entry yields both the form's spec and, through campusValues, its
 * starting text, so a spec and its value share one key. Rows come from pageLoader as JSON and are
 * read into a CampusBranchRecord for the list cells and the edit dialog. The callbacks capture
 * nothing, so they stay usable after campusesConfig returns.
 */
#include "features/admin/settings/campuses_screen.h"

#include "core/endpoints/settings_api.h"
#include "core/models/settings_records.h"

#include <coroutine>

namespace zorvane {

namespace {

constexpr double kCampusFieldWidth = 300;
constexpr double kCampusDialogWidth = 260;
constexpr int kCampusAddressLines = 2;

// The member pointer serves two ends: keyOf turns it into the JSON key, and campusValues reads the
// record through it.
struct CampusFieldEntry {
    QString CampusBranchRecord::*member;
    const char* label;
    bool required;
};

// The creation form, in the order of the screen and of the body.
const CampusFieldEntry kCampusCreateFields[] = {
    {&CampusBranchRecord::campusName, "Campus/Branch Name", true},
    {&CampusBranchRecord::address, "Address", false},
    {&CampusBranchRecord::mailingName, "Mailing Name", true},
    {&CampusBranchRecord::phone, "Phone", true},
    {&CampusBranchRecord::mobile, "Mobile", true},
    {&CampusBranchRecord::web, "Web", true},
    {&CampusBranchRecord::email, "Email", true},
    {&CampusBranchRecord::username, "Username", true},
    {&CampusBranchRecord::password, "Password", true},
};

// The edit dialog: never the e-mail address, user name or password.
const CampusFieldEntry kCampusEditFields[] = {
    {&CampusBranchRecord::campusName, "Campus Name", true},
    {&CampusBranchRecord::address, "Address", false},
    {&CampusBranchRecord::mailingName, "Mailing Name", true},
    {&CampusBranchRecord::phone, "Phone", true},
    {&CampusBranchRecord::mobile, "Mobile", true},
    {&CampusBranchRecord::web, "Web", true},
};

// A form's values for `campus`, one per field of `entries`.
template <std::size_t N>
Json campusValues(const CampusBranchRecord& campus, const CampusFieldEntry (&entries)[N])
{
    // Keys come from the table passed in, not from the record: the edit table gives six, the
    // creation table nine.
    Json values = Json::object();
    for (const CampusFieldEntry& f : entries)
        values[keyOf(f.member)] = typed::formText(campus.*f.member);
    return values;
}

}  // namespace

RecordScreenConfig campusesConfig()
{
    RecordScreenConfig c;
    c.title = "Campuses/Branches";
    c.createCardTitle = "Create Campus/Branch";
    c.listCardTitle = "Campus List";
    c.editDialogTitle = "Campus Edit";
    c.savedMessage = "Information added to database successfully.";
    using R = CampusBranchRecord;
    // A default-built record supplies the starting texts, under the same nine keys createSpecs
    // uses.
    c.initialValues = [](QWidget*, const Json&) { return campusValues(R{}, kCampusCreateFields); };
    c.createSpecs = [](const Json&, const Json&) {
        QList<FieldSpec> fields;
        for (const CampusFieldEntry& f : kCampusCreateFields) {
            FieldSpec spec{.key = keyOf(f.member), .label = QString::fromLatin1(f.label), .width = kCampusFieldWidth,
                           .required = f.required};
            // Picked out by member, not by label or place, so rewording or reordering the table
            // keeps the right field multiline.
            if (f.member == &R::address) {
                spec.kind = FieldKind::Multiline;
                spec.lines = kCampusAddressLines;
            }
            // The password goes exactly as typed: spaces may be part of it.
            if (f.member == &R::password) {
                spec.secret = true;
                spec.untrimmed = true;
            }
            fields.append(spec);
        }
        return fields;
    };
    c.editSpecs = [](const Json&, const Json&) {
        QList<FieldSpec> fields;
        for (const CampusFieldEntry& f : kCampusEditFields)
            fields.append({.key = keyOf(f.member), .label = QString::fromLatin1(f.label), .width = kCampusDialogWidth,
                           .required = f.required});
        return fields;
    };
    c.editValues = [](const Json& row, const Json&) { return campusValues(readValues<R>(row), kCampusEditFields); };
    c.editWriter = typedEdit<R>;
    c.paged = false;
    c.numbered = true;
    // The last three arguments are unused, since paged is off and one answer holds the whole list.
    c.pageLoader = [](PageApi api, QString, int, int) -> QCoro::Task<Json> {
        const JsonRows rows = co_await api->settings().campusRows();
        co_return wholeList(rows);
    };
    c.columnHeaders = {"S.No", "Name", "Mailing Name", "Phone", "Mobile", "Address", "Action"};
    // Six cells for seven headers: S.No gets none here, as numbered is set. The order must follow
    // columnHeaders from Name on, with the action cell last.
    c.rowCells = [](const Json& row, TableCell action) {
        const R campus = readValues<R>(row);
        return std::vector<TableCell>{campus.campusName, campus.mailingName, campus.phone,
                                      campus.mobile,     campus.address,     std::move(action)};
    };
    // The parameters and the local settings live in the coroutine's frame until the save has
    // answered; id is handed on as it came, empty or set.
    c.save = [](PageApi api, Json body, std::optional<qint64> id) -> QCoro::Task<void> {
        SettingsApi settings = api->settings();
        co_await settings.saveCampus(std::move(body), id);
    };
    // An edit sends exactly the dialog's keys: a campus carries its sign-in details, which never
    // go back.
    c.editKeys = EditKeys::Form;
    return c;
}

}  // namespace zorvane
