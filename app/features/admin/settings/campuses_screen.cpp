#include "features/admin/settings/campuses_screen.h"

#include "core/endpoints/settings_api.h"
#include "core/models/json_values.h"

#include <coroutine>

namespace zorvane {

namespace {

constexpr double kCampusFieldWidth = 300;
constexpr double kCampusDialogWidth = 260;
constexpr int kCampusAddressLines = 2;

struct CampusFieldEntry {
    const char* key;
    const char* label;
    bool required;
};

// The creation form, in the order of the screen and of the body.
const CampusFieldEntry kCampusCreateFields[] = {
    {"campusName", "Campus/Branch Name", true}, {"address", "Address", false}, {"mailingName", "Mailing Name", true},
    {"phone", "Phone", true},                   {"mobile", "Mobile", true},    {"web", "Web", true},
    {"email", "Email", true},                   {"username", "Username", true}, {"password", "Password", true},
};

// The edit dialog: never the e-mail address, user name or password.
const CampusFieldEntry kCampusEditFields[] = {
    {"campusName", "Campus Name", true}, {"address", "Address", false}, {"mailingName", "Mailing Name", true},
    {"phone", "Phone", true},            {"mobile", "Mobile", true},    {"web", "Web", true},
};

}  // namespace

RecordScreenConfig campusesConfig()
{
    RecordScreenConfig c;
    c.title = "Campuses/Branches";
    c.createCardTitle = "Create Campus/Branch";
    c.listCardTitle = "Campus List";
    c.editDialogTitle = "Campus Edit";
    c.savedMessage = "Information added to database successfully.";
    c.initialValues = [](QWidget*, const Json&) {
        Json values = Json::object();
        for (const CampusFieldEntry& f : kCampusCreateFields)
            values[f.key] = "";
        return values;
    };
    c.createSpecs = [](const Json&, const Json&) {
        QList<FieldSpec> fields;
        for (const CampusFieldEntry& f : kCampusCreateFields) {
            const QString key = QString::fromLatin1(f.key);
            FieldSpec spec{.key = key, .label = QString::fromLatin1(f.label), .width = kCampusFieldWidth,
                           .required = f.required};
            if (key == u"address") {
                spec.kind = FieldKind::Multiline;
                spec.lines = kCampusAddressLines;
            }
            // The password goes exactly as typed: spaces may be part of it.
            if (key == u"password") {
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
            fields.append({.key = QString::fromLatin1(f.key), .label = QString::fromLatin1(f.label),
                           .width = kCampusDialogWidth, .required = f.required});
        return fields;
    };
    c.editValues = [](const Json& row, const Json&) {
        Json values = Json::object();
        for (const CampusFieldEntry& f : kCampusEditFields)
            values[f.key] = asText(member(row, f.key)).toStdString();
        return values;
    };
    c.paged = false;
    c.numbered = true;
    c.pageLoader = [](PageApi api, QString, int, int) -> QCoro::Task<Json> {
        const JsonRows rows = co_await api->settings().campusRows();
        co_return wholeList(rows);
    };
    c.columnHeaders = {"S.No", "Name", "Mailing Name", "Phone", "Mobile", "Address", "Action"};
    c.rowCells = [](const Json& row, TableCell action) {
        std::vector<TableCell> cells;
        for (const char* key : {"campusName", "mailingName", "phone", "mobile", "address"})
            cells.emplace_back(asText(member(row, key)));
        cells.push_back(std::move(action));
        return cells;
    };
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
