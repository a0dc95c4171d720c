#include "features/admin/campus/library_screens.h"

#include "core/endpoints/admin_api.h"
#include "core/endpoints/campus_services_api.h"
#include "core/http/errors.h"
#include "core/models/json_values.h"
#include "shared/admin_ui/campus_drop.h"
#include "shared/admin_ui/row_helpers.h"
#include "shared/admin_ui/scaffolding.h"

#include <QDate>
#include <QTime>

#include <algorithm>
#include <memory>

namespace zorvane {

namespace {

using LibraryChoices = QList<std::pair<qint64, QString>>;

LibraryChoices libraryCampusOptions(const QWidget* context)
{
    LibraryChoices options;
    for (const AdminCampus& campus : campusesOf(context))
        options.append({campus.id, campus.name});
    return options;
}

// One list of the lookups read in place (thousands of copies and titles are not copied to be
// read): absent or null gives no rows; a list of another shape fails as rowsOf fails.
const Json& libraryList(const Json& lookups, const char* list)
{
    static const Json none = Json::array();
    const auto it = lookups.is_object() ? lookups.find(list) : lookups.end();
    if (lookups.is_object() && (it == lookups.end() || it->is_null()))
        return none;
    if (!lookups.is_object() || !it->is_array()
        || !std::all_of(it->begin(), it->end(), [](const Json& row) { return row.is_object(); }))
        (void)rowsOf(lookups, list);  // throws TypeError, saying what is wrong
    return *it;
}

// Id to text over one list of the lookups, in its order; the text is `label` of the object.
LibraryChoices libraryOptions(const Json& lookups, const char* list, const std::function<QString(const Json&)>& label)
{
    const Json& rows = libraryList(lookups, list);
    LibraryChoices options;
    options.reserve(qsizetype(rows.size()));
    for (const Json& row : rows)
        options.append({asInt(member(row, "id")), label(row)});
    return options;
}

// The named rows of one list of the lookups as choices, made once for the screen's lookups.
LibraryChoices libraryNamed(const Lookups& lookups, const char* list)
{
    return lookups.choices(list, [list](const Json& json) {
        return libraryOptions(json, list, [](const Json& row) { return asText(member(row, "name")); });
    });
}

// The id of the first row of one list of the lookups (the first choice of its field), or null
// when it has none; the choices themselves are not made for it.
Json libraryFirst(const Json& lookups, const char* list)
{
    const Json& rows = libraryList(lookups, list);
    return rows.empty() ? Json(nullptr) : Json(asInt(member(rows.front(), "id")));
}

Json libraryOptional(std::optional<qint64> id)
{
    return id ? Json(*id) : Json(nullptr);
}

// The day the value names, as written, as "yyyy-MM-dd"; null when unreadable.
Json libraryDateValue(const Json& value)
{
    const auto date = writtenDay(value);
    return date ? Json(ymd(*date).toStdString()) : Json(nullptr);
}

std::string libraryToday()
{
    return ymd(QDate::currentDate()).toStdString();
}

std::string libraryNowClock()
{
    return QTime::currentTime().toString(QStringLiteral("HH:mm")).toStdString();
}

std::string libraryText(const Json& row, const char* key)
{
    return asText(member(row, key)).toStdString();
}

// A time the server may leave out: null then, so the field shows nothing and is not sent.
Json libraryTimeValue(const Json& row, const char* key)
{
    const Json& value = member(row, key);
    return value.is_null() ? Json(nullptr) : Json(asText(value).toStdString());
}

QCoro::Task<Json> libraryLookupsOf(PageApi api)
{
    CampusServicesApi group = api->campusServices();
    co_return co_await group.libraryLookups();
}

QCoro::Task<JsonRows> libraryStudentPick(PageApi holder, QString text)
{
    AdminApi api = apiIn(holder);
    CampusServicesApi group = api.campusServices();
    co_return co_await group.studentPick(text);
}

RecordScreenConfig libraryTexts(QString title, QString createCard, QString listCard, QString editDialog,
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

// The keys and labels of a book title, in the form's order.
struct LibraryBookField {
    const char* key;
    const char* label;
    FieldKind kind;
    double width;
    bool required;
    bool integer;
};

constexpr LibraryBookField kLibraryBookFields[] = {
    {"accessionNo", "Accession No", FieldKind::Number, 200, true, true},
    {"classficationNo", "Classfication No", FieldKind::Text, 200, false, false},
    {"title", "Title", FieldKind::Text, 300, true, false},
    {"author", "Author", FieldKind::Text, 260, false, false},
    {"publisher", "Publisher", FieldKind::Text, 260, false, false},
    {"edition", "Edition", FieldKind::Text, 200, false, false},
    {"subject", "Subject", FieldKind::Text, 260, false, false},
    {"yearOfPublishing", "Year Of Publishing", FieldKind::Number, 200, false, false},
    {"volumeNo", "Volume No", FieldKind::Text, 200, false, false},
    {"language", "Language", FieldKind::Text, 200, false, false},
    {"pages", "Pages", FieldKind::Text, 160, false, false},
    {"price", "Price", FieldKind::Text, 160, false, false},
    {"source", "Sources", FieldKind::Text, 260, false, false},
    {"presentPosition", "Present Position", FieldKind::Text, 260, false, false},
    {"remarks", "Remarks", FieldKind::Text, 260, false, false},
    {"translator", "Translator", FieldKind::Text, 260, false, false},
    {"cornor", "Cornor", FieldKind::Text, 200, false, false},
};

// The issue fields shared by the student and staff pages, around the borrower's field.
QList<FieldSpec> libraryIssueSpecs(const Lookups& lookups, const QString& copyLabel, FieldSpec borrower)
{
    return QList<FieldSpec>{
        {.key = "libraryBookRecordId", .label = copyLabel, .kind = FieldKind::Choice,
         .options = lookups.choices("copies", libraryCopyOptions), .width = 300, .required = true},
        std::move(borrower),
        {.key = "bookCondition", .label = "Book Condition", .width = 220, .required = true},
        {.key = "issuedDate", .label = "Issued Date", .kind = FieldKind::Date, .width = 200},
        {.key = "dueDate", .label = "Due Date", .kind = FieldKind::Date, .width = 200},
        {.key = "returnDate", .label = "Return Date", .kind = FieldKind::Date, .width = 200},
        {.key = "remarks", .label = "Remarks", .width = 300, .required = true},
    };
}

std::vector<TableCell> libraryIssueCells(const Json& row, const char* borrower, TableCell action)
{
    return std::vector<TableCell>{asText(member(row, "bookname")),       asText(member(row, borrower)),
                                  asText(member(row, "bookCondition")),  dateText(member(row, "issuedDate")),
                                  dateText(member(row, "dueDate")),      dateText(member(row, "returnDate")),
                                  asText(member(row, "remarks")),        action};
}

}  // namespace

QList<std::pair<qint64, QString>> libraryCopyOptions(const Json& lookups)
{
    return libraryOptions(lookups, "copies", [](const Json& row) {
        return asText(member(row, "name")) + QStringLiteral(" (Shelf ") + asText(member(row, "shelfNo")) + u')';
    });
}

RecordScreenConfig libraryConfig()
{
    RecordScreenConfig c = libraryTexts("Library", "Add Libraries", "Library List", "Edit Library",
                                        "Search library, code or campus", "Library saved.",
                                        "Library record deleted successfully.");
    // The campus choices come from the signed-in user, read once when the form is first filled.
    auto campuses = std::make_shared<LibraryChoices>();
    c.initialValues = [campuses](QWidget* context, const Json&) {
        *campuses = libraryCampusOptions(context);
        return Json{{"campusId", libraryOptional(firstCampus(context))},
                    {"code", ""},
                    {"libraryName", ""},
                    {"openingTime", libraryNowClock()},
                    {"closingTime", libraryNowClock()}};
    };
    c.createSpecs = [campuses](const Json&, const Json&) {
        return QList<FieldSpec>{
            {.key = "campusId", .label = "Campus", .kind = FieldKind::Choice, .options = *campuses, .width = 220},
            {.key = "code", .label = "Code", .width = 160, .required = true},
            {.key = "libraryName", .label = "Library Name", .width = 300, .required = true},
            {.key = "openingTime", .label = "Opening Time", .kind = FieldKind::Time, .width = 200},
            {.key = "closingTime", .label = "Closing Time", .kind = FieldKind::Time, .width = 200},
        };
    };
    c.editSpecs = [](const Json&, const Json&) {
        return QList<FieldSpec>{
            {.key = "code", .label = "Code", .width = 160, .required = true},
            {.key = "libraryName", .label = "Library Name", .width = 300, .required = true},
            {.key = "openingTime", .label = "Opening Time", .kind = FieldKind::Time, .width = 200},
            {.key = "closingTime", .label = "Closing Time", .kind = FieldKind::Time, .width = 200},
        };
    };
    // The list shows the server's display times; the dialog edits the "HH:mm" values beside them.
    c.editValues = [](const Json& row, const Json&) {
        return Json{{"code", libraryText(row, "code")},
                    {"libraryName", libraryText(row, "libraryName")},
                    {"openingTime", libraryTimeValue(row, "openingValue")},
                    {"closingTime", libraryTimeValue(row, "closingValue")}};
    };
    c.pageLoader = [](PageApi api, QString search, int page, int pageSize) {
        return api->campusServices().libraries(page, pageSize, search);
    };
    c.columnHeaders = {"Library Name", "Code", "Opening Time", "Closing Time", "Campus Name", "Action"};
    c.rowCells = [](const Json& row, TableCell action) {
        return std::vector<TableCell>{asText(member(row, "libraryName")), asText(member(row, "code")),
                                      asText(member(row, "openingTime")), asText(member(row, "closingTime")),
                                      asText(member(row, "campusName")),  action};
    };
    c.save = [](PageApi api, Json body, std::optional<qint64> id) -> QCoro::Task<void> {
        CampusServicesApi group = api->campusServices();
        co_await group.saveLibrary(body, id);
    };
    c.del = [](PageApi api, qint64 id) { return api->campusServices().deleteLibrary(id); };
    c.rowLabel = [](const Json& row) { return asText(member(row, "libraryName")); };
    return c;
}

RecordScreenConfig bookListConfig()
{
    RecordScreenConfig c = libraryTexts("Book List", "Add Book List", "Book List & Details", "Edit Book List",
                                        "Search title, author, subject or accession no", "Book saved.",
                                        "Library record deleted successfully.");
    c.createSpecs = [](const Json&, const Json&) {
        QList<FieldSpec> specs;
        for (const LibraryBookField& f : kLibraryBookFields)
            specs.append({.key = f.key, .label = f.label, .kind = f.kind, .width = f.width, .required = f.required,
                          .integer = f.integer});
        return specs;
    };
    c.initialValues = [](QWidget*, const Json&) {
        Json values = Json::object();
        for (const LibraryBookField& f : kLibraryBookFields)
            values[f.key] = "";
        return values;
    };
    c.editValues = [](const Json& row, const Json&) {
        Json values = Json::object();
        for (const LibraryBookField& f : kLibraryBookFields)
            values[f.key] = libraryText(row, f.key);
        return values;
    };
    c.pageLoader = [](PageApi api, QString search, int page, int pageSize) {
        return api->campusServices().bookList(page, pageSize, search);
    };
    c.columnHeaders = {"AccessionNo", "ClassficationNo", "Title", "Author", "Publisher",
                       "Edition",     "Subject",         "VolumeNo", "Language", "action"};
    c.rowCells = [](const Json& row, TableCell action) {
        std::vector<TableCell> cells;
        for (const char* key : {"accessionNo", "classficationNo", "title", "author", "publisher", "edition", "subject",
                                "volumeNo", "language"})
            cells.push_back(asText(member(row, key)));
        cells.push_back(std::move(action));
        return cells;
    };
    c.save = [](PageApi api, Json body, std::optional<qint64> id) -> QCoro::Task<void> {
        CampusServicesApi group = api->campusServices();
        co_await group.saveBook(body, id);
    };
    c.del = [](PageApi api, qint64 id) { return api->campusServices().deleteBook(id); };
    c.rowLabel = [](const Json& row) { return asText(member(row, "title")); };
    return c;
}

RecordScreenConfig booksRecordConfig()
{
    RecordScreenConfig c = libraryTexts("Books Record", "Add Books Record", "Library Books Record List",
                                        "Edit Book Record", "Search library, book or shelf", "Book record saved.",
                                        "Book record deleted successfully.");
    c.lookupsLoader = libraryLookupsOf;
    c.createSpecs = [](const Json&, const Lookups& lookups) {
        return QList<FieldSpec>{
            {.key = "libraryId", .label = "Library Name", .kind = FieldKind::Choice,
             .options = libraryNamed(lookups, "libraries"), .width = 260, .required = true},
            {.key = "libraryBookListId", .label = "Book List", .kind = FieldKind::Choice,
             .options = libraryNamed(lookups, "books"), .width = 300, .required = true},
            {.key = "shelfNo", .label = "Shelf No", .width = 200, .required = true},
        };
    };
    c.initialValues = [](QWidget*, const Json& lookups) {
        return Json{{"libraryId", libraryFirst(lookups, "libraries")},
                    {"libraryBookListId", libraryFirst(lookups, "books")},
                    {"shelfNo", ""}};
    };
    c.editValues = [](const Json& row, const Json&) {
        return Json{{"libraryId", asInt(member(row, "libraryId"))},
                    {"libraryBookListId", asInt(member(row, "libraryBookListId"))},
                    {"shelfNo", libraryText(row, "shelfNo")}};
    };
    c.pageLoader = [](PageApi api, QString search, int page, int pageSize) {
        return api->campusServices().bookRecords(page, pageSize, search);
    };
    c.columnHeaders = {"Library Name", "Book Name", "Shelf No", "Entry Date", "Action"};
    c.rowCells = [](const Json& row, TableCell action) {
        return std::vector<TableCell>{asText(member(row, "library")), asText(member(row, "book")),
                                      asText(member(row, "shelfNo")), dateText(member(row, "entryDate")), action};
    };
    c.save = [](PageApi api, Json body, std::optional<qint64> id) -> QCoro::Task<void> {
        CampusServicesApi group = api->campusServices();
        co_await group.saveBookRecord(body, id);
    };
    c.del = [](PageApi api, qint64 id) { return api->campusServices().deleteBookRecord(id); };
    c.rowLabel = [](const Json& row) {
        return asText(member(row, "book")) + QStringLiteral(" (") + asText(member(row, "shelfNo")) + u')';
    };
    return c;
}

RecordScreenConfig booksIssuedConfig()
{
    RecordScreenConfig c = libraryTexts("Books Issued To Students", "Create Book", "Issued Book List", "Edit Book Issue",
                                        "Search book, student or remarks", "Book issue saved.",
                                        "Library record deleted successfully.");
    // The student search runs on the screen's own API, held from the moment the screen opens
    // (the lookups load then), so the field's search works for the form and the edit dialog alike.
    PageApi api;
    c.lookupsLoader = [api](PageApi screenApi) {
        api.take(*screenApi);
        return libraryLookupsOf(screenApi);
    };
    StudentSearch search = [api](QString text) { return libraryStudentPick(api, std::move(text)); };
    c.createSpecs = [search](const Json&, const Lookups& lookups) {
        return libraryIssueSpecs(lookups, "Books",
                                 {.key = "studentId", .label = "Student Name", .kind = FieldKind::Student, .width = 300,
                                  .required = true, .studentSearch = search});
    };
    c.initialValues = [](QWidget*, const Json& lookups) {
        return Json{{"libraryBookRecordId", libraryFirst(lookups, "copies")},
                    {"studentId", nullptr},
                    {"bookCondition", ""},
                    {"issuedDate", libraryToday()},
                    {"dueDate", nullptr},
                    {"returnDate", nullptr},
                    {"remarks", ""}};
    };
    c.editValues = [](const Json& row, const Json&) {
        Json student = nullptr;
        if (!member(row, "studentId").is_null())
            student = Json{{"id", asInt(member(row, "studentId"))},
                           {"label", (asText(member(row, "regNo")) + QStringLiteral(" - ") +
                                      asText(member(row, "studentName"))).toStdString()}};
        return Json{{"libraryBookRecordId", asInt(member(row, "libraryBookRecordId"))},
                    {"studentId", student},
                    {"bookCondition", libraryText(row, "bookCondition")},
                    {"issuedDate", libraryDateValue(member(row, "issuedDate"))},
                    {"dueDate", libraryDateValue(member(row, "dueDate"))},
                    {"returnDate", libraryDateValue(member(row, "returnDate"))},
                    {"remarks", libraryText(row, "remarks")}};
    };
    c.pageLoader = [](PageApi api, QString search, int page, int pageSize) {
        return api->campusServices().bookIssues(page, pageSize, search);
    };
    c.columnHeaders = {"Book Name", "Student Name", "Book Condition", "Issued Date", "Due Date", "Return Date",
                       "Remarks",   "Action"};
    c.rowCells = [](const Json& row, TableCell action) { return libraryIssueCells(row, "studentName", std::move(action)); };
    c.save = [](PageApi api, Json body, std::optional<qint64> id) -> QCoro::Task<void> {
        CampusServicesApi group = api->campusServices();
        co_await group.saveBookIssue(body, id);
    };
    c.del = [](PageApi api, qint64 id) { return api->campusServices().deleteBookIssue(id); };
    c.rowLabel = [](const Json& row) {
        return asText(member(row, "bookname")) + QStringLiteral(" - ") + asText(member(row, "studentName"));
    };
    return c;
}

RecordScreenConfig booksIssuedToStaffConfig()
{
    RecordScreenConfig c = libraryTexts("Books Issued To Staff", "Issue Book To Staff", "Issued Books to Staff",
                                        "Edit Staff Book Issue", "Search book, teacher or remarks", "Book issue saved.",
                                        "Library record deleted successfully.");
    c.lookupsLoader = libraryLookupsOf;
    c.createSpecs = [](const Json&, const Lookups& lookups) {
        return libraryIssueSpecs(lookups, "Library Books Record",
                                 {.key = "staffId", .label = "Staff Name", .kind = FieldKind::Choice,
                                  .options = libraryNamed(lookups, "staff"), .width = 260, .required = true});
    };
    c.initialValues = [](QWidget*, const Json& lookups) {
        return Json{{"libraryBookRecordId", libraryFirst(lookups, "copies")},
                    {"staffId", libraryFirst(lookups, "staff")},
                    {"bookCondition", ""},
                    {"issuedDate", libraryToday()},
                    {"dueDate", nullptr},
                    {"returnDate", nullptr},
                    {"remarks", ""}};
    };
    c.editValues = [](const Json& row, const Json&) {
        return Json{{"libraryBookRecordId", asInt(member(row, "libraryBookRecordId"))},
                    {"staffId", asInt(member(row, "staffId"))},
                    {"bookCondition", libraryText(row, "bookCondition")},
                    {"issuedDate", libraryDateValue(member(row, "issuedDate"))},
                    {"dueDate", libraryDateValue(member(row, "dueDate"))},
                    {"returnDate", libraryDateValue(member(row, "returnDate"))},
                    {"remarks", libraryText(row, "remarks")}};
    };
    c.pageLoader = [](PageApi api, QString search, int page, int pageSize) {
        return api->campusServices().staffIssues(page, pageSize, search);
    };
    c.columnHeaders = {"Book Name", "Teacher Name", "Book Condition", "Issued Date", "Due Date", "Return Date",
                       "Remarks",   "Action"};
    c.rowCells = [](const Json& row, TableCell action) { return libraryIssueCells(row, "staffName", std::move(action)); };
    c.save = [](PageApi api, Json body, std::optional<qint64> id) -> QCoro::Task<void> {
        CampusServicesApi group = api->campusServices();
        co_await group.saveStaffIssue(body, id);
    };
    c.del = [](PageApi api, qint64 id) { return api->campusServices().deleteStaffIssue(id); };
    c.rowLabel = [](const Json& row) {
        return asText(member(row, "bookname")) + QStringLiteral(" - ") + asText(member(row, "staffName"));
    };
    return c;
}

}  // namespace zorvane
