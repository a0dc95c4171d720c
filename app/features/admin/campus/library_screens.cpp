/*
 * Builds the page configurations for libraries, book titles, shelved copies, and issues to
 * students and to staff. Each public config function starts from libraryTexts and then fills a
 * RecordScreenConfig with callbacks for form fields, starting values, edit values, page loading,
 * saving, deleting and row labels. Rows arrive as Json, are read into typed records, and go back
 * to the CampusServicesApi calls as a Json body. The copies page and the two issue pages also load
 * the library lookups, from which both the choice lists and the preselected first ids are taken.
 * The two issue pages share one record type and the libraryIssue helpers, and differ mainly in how
 * the borrower is chosen.
 */
#include "features/admin/campus/library_screens.h"

#include "core/endpoints/admin_api.h"
#include "core/endpoints/campus_services_api.h"
#include "core/http/errors.h"
#include "core/models/json_values.h"
#include "core/models/library_records.h"
#include "shared/admin_ui/campus_drop.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/row_helpers.h"
#include "shared/admin_ui/scaffolding.h"

#include <QDate>
#include <QTime>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>

namespace zorvane {

namespace {

using LibraryChoices = QList<std::pair<qint64, QString>>;

// The lists of the library lookups.
constexpr const char* kLibraryLibraries = "libraries";
constexpr const char* kLibraryBooks = "books";
constexpr const char* kLibraryStaff = "staff";
constexpr const char* kLibraryCopies = "copies";

// Keeps the order campusesOf gives, with the campus id as the stored value and its name as the
// text. The widget is needed because the campuses come from its context and not from the lookups.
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
    // The function returns a reference, so the empty result has to outlive the call; a local array
    // would leave the caller with a dangling reference.
    static const Json none = Json::array();
    const auto it = lookups.is_object() ? lookups.find(list) : lookups.end();
    // A missing list and a null list both count as empty. This test has to come before the next
    // one, which reads `it` and so must not see the end iterator of an object.
    if (lookups.is_object() && (it == lookups.end() || it->is_null()))
        return none;
    // Checks that the list is an array and that each row in it is an object, since callers hand
    // rows straight to readValues. The order matters: `it` is read only once the lookups are known
    // to be an object.
    if (!lookups.is_object() || !it->is_array()
        || !std::all_of(it->begin(), it->end(), [](const Json& row) { return row.is_object(); }))
        (void)rowsOf(lookups, list);  // throws TypeError, saying what is wrong
    // The reference points into `lookups` itself, so it may be used only while that value lives
    // and is unchanged. Both callers finish with it before they return.
    return *it;
}

// Id to text over one list of the lookups, in its order; the text is `label` of the entry.
LibraryChoices libraryOptions(const Json& lookups, const char* list,
                              const std::function<QString(const LibraryChoiceRecord&)>& label)
{
    // Held by reference on purpose; taking it by value would copy the whole list, which is what
    // libraryList exists to avoid.
    const Json& rows = libraryList(lookups, list);
    LibraryChoices options;
    options.reserve(qsizetype(rows.size()));
    for (const Json& row : rows) {
        // Rows are neither skipped nor sorted, so the choices match the list one for one. A row
        // without an id still becomes a choice, with id 0.
        const auto choice = readValues<LibraryChoiceRecord>(row);
        options.append({choice.id.value_or(0), label(choice)});
    }
    return options;
}

// The named rows of one list of the lookups as choices.
std::function<LibraryChoices(const Json&)> libraryNamedOf(const char* list)
{
    // The returned function keeps the pointer, not the text, and may run long after this call. The
    // list name must therefore have static lifetime, as the constants above have.
    return [list](const Json& json) {
        return libraryOptions(json, list, [](const LibraryChoiceRecord& choice) { return choice.name; });
    };
}

// The named rows of one list of the lookups as choices, made once for the screen's lookups.
LibraryChoices libraryNamed(const Lookups& lookups, const char* list)
{
    // Asks by the same list name and with the same builder that libraryChoicesMade registers. A
    // page using this for a field should name that list there too, so that the two stay in step.
    return lookups.choices(list, libraryNamedOf(list));
}

// The choice lists a page's fields ask for, made as the lookups are read, beside the window:
// a library holds thousands of copies and titles.
void libraryChoicesMade(RecordScreenConfig& c, std::initializer_list<const char*> named, bool copies)
{
    // Each entry pairs a list name with the function that turns the lookups into its choices; the
    // name is the key under which libraryNamed later asks for them.
    for (const char* list : named)
        c.lookupsChoices.emplace_back(list, libraryNamedOf(list));
    // Copies have their own flag because their text is more than a name: they are built by
    // libraryCopyOptions, which adds the shelf, and not by libraryNamedOf.
    if (copies)
        c.lookupsChoices.emplace_back(kLibraryCopies, libraryCopyOptions);
}

// The id of the first row of one list of the lookups (the first choice of its field), or null
// when it has none; the choices themselves are not made for it.
Json libraryFirst(const Json& lookups, const char* list)
{
    // The empty test has to precede front(), which is undefined on an empty array. Only the first
    // row is converted, yet the result matches the first choice because libraryOptions keeps the
    // list's order.
    const Json& rows = libraryList(lookups, list);
    return rows.empty() ? Json(nullptr) : typed::formId(readValues<LibraryChoiceRecord>(rows.front()).id);
}

// Turns a missing id into an explicit Json null, so the key stays present in the form values with
// nothing chosen.
Json libraryOptional(std::optional<qint64> id)
{
    return id ? Json(*id) : Json(nullptr);
}

// A day as a list shows it ("dd/MM/yyyy"); "" for none.
QString libraryDay(const std::optional<QDate>& day)
{
    return day ? dmy(*day) : QString();
}

// Reads the time through FieldClock, the same source the issue pages use for today's date. The
// text is 24-hour with leading zeros: five past nine in the morning gives "09:05".
QString libraryNowClock()
{
    return FieldClock::now().time().toString(QStringLiteral("HH:mm"));
}

// A time the server may leave out: null then, so the field shows nothing and is not sent.
Json libraryTimeValue(const QString& time)
{
    return time.isEmpty() ? Json(nullptr) : typed::formText(time);
}

// The handle is taken by value so that the coroutine's own frame keeps it while the request is
// pending; a reference could outlive what the caller passed. `group` is a named local for the same
// reason.
QCoro::Task<Json> libraryLookupsOf(PageApi api)
{
    CampusServicesApi group = api->campusServices();
    co_return co_await group.libraryLookups();
}

// Both parameters are by value, since the search text and the holder are still needed after the
// caller has moved on. The API is fetched from the holder when a search runs, not when the page is
// configured, so the holder must be filled by then.
QCoro::Task<JsonRows> libraryStudentPick(PageApi holder, QString text)
{
    AdminApi api = apiIn(holder);
    CampusServicesApi group = api.campusServices();
    co_return co_await group.studentPick(text);
}

// All seven parameters have the same type, so two swapped texts would still compile; the argument
// order at the call sites is the only thing that keeps each text in its place.
RecordScreenConfig libraryTexts(QString title, QString createCard, QString listCard, QString editDialog,
                                QString searchHint, QString saved, QString deleted)
{
    // Sets the texts only. The callbacks stay at their defaults until the calling config function
    // assigns them.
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

// The fields of a book title, in the form's order.
struct LibraryBookField {
    // Points at the BookRecord member the field edits. The form key comes from it through keyOf
    // and the value is read through it, so the two cannot drift apart.
    QString BookRecord::*member;
    const char* label;
    FieldKind kind;
    double width;
    bool required;
    bool integer;
};

// This one table drives both the form fields and their values, so a row added here appears in the
// create form, the edit dialog and the blank values together. The list's columns are written out
// separately in bookListConfig. Only the accession number and the title are required, and only the
// accession number is limited to integers.
const LibraryBookField kLibraryBookFields[] = {
    {&BookRecord::accessionNo, "Accession No", FieldKind::Number, 200, true, true},
    {&BookRecord::classficationNo, "Classfication No", FieldKind::Text, 200, false, false},
    {&BookRecord::title, "Title", FieldKind::Text, 300, true, false},
    {&BookRecord::author, "Author", FieldKind::Text, 260, false, false},
    {&BookRecord::publisher, "Publisher", FieldKind::Text, 260, false, false},
    {&BookRecord::edition, "Edition", FieldKind::Text, 200, false, false},
    {&BookRecord::subject, "Subject", FieldKind::Text, 260, false, false},
    {&BookRecord::yearOfPublishing, "Year Of Publishing", FieldKind::Number, 200, false, false},
    {&BookRecord::volumeNo, "Volume No", FieldKind::Text, 200, false, false},
    {&BookRecord::language, "Language", FieldKind::Text, 200, false, false},
    {&BookRecord::pages, "Pages", FieldKind::Text, 160, false, false},
    {&BookRecord::price, "Price", FieldKind::Text, 160, false, false},
    {&BookRecord::source, "Sources", FieldKind::Text, 260, false, false},
    {&BookRecord::presentPosition, "Present Position", FieldKind::Text, 260, false, false},
    {&BookRecord::remarks, "Remarks", FieldKind::Text, 260, false, false},
    {&BookRecord::translator, "Translator", FieldKind::Text, 260, false, false},
    {&BookRecord::cornor, "Cornor", FieldKind::Text, 200, false, false},
};

// The book list's form values for a title, every field in the form's order.
Json libraryBookValues(const BookRecord& book)
{
    // Values go through typed::formText whatever the field's kind, because the table's members are
    // all QString, including those shown as Number fields.
    Json values = Json::object();
    for (const LibraryBookField& f : kLibraryBookFields)
        values[keyOf(f.member)] = typed::formText(book.*f.member);
    return values;
}

// The issue fields shared by the student and staff pages, around the borrower's field.
QList<FieldSpec> libraryIssueSpecs(const Lookups& lookups, const QString& copyLabel, FieldSpec borrower)
{
    using R = BookIssueRecord;
    // The borrower's spec is built by the caller, because students are searched for and staff are
    // picked from a list. The copy, condition and remarks are marked required here, while the
    // three dates are not, so an issue can be entered before its return is known.
    return QList<FieldSpec>{
        {.key = keyOf(&R::libraryBookRecordId), .label = copyLabel, .kind = FieldKind::Choice,
         .options = lookups.choices(kLibraryCopies, libraryCopyOptions), .width = 300, .required = true},
        std::move(borrower),
        {.key = keyOf(&R::bookCondition), .label = "Book Condition", .width = 220, .required = true},
        {.key = keyOf(&R::issuedDate), .label = "Issued Date", .kind = FieldKind::Date, .width = 200},
        {.key = keyOf(&R::dueDate), .label = "Due Date", .kind = FieldKind::Date, .width = 200},
        {.key = keyOf(&R::returnDate), .label = "Return Date", .kind = FieldKind::Date, .width = 200},
        {.key = keyOf(&R::remarks), .label = "Remarks", .width = 300, .required = true},
    };
}

// A new issue's values, with the borrower's (`borrower`, null for none) after the copy.
Json libraryIssueStart(const Json& lookups, std::optional<qint64> BookIssueRecord::*borrower, Json firstBorrower)
{
    using R = BookIssueRecord;
    // A blank record supplies the starting values, and only the issue date is set on it. The due
    // and return dates stay as the record's defaults leave them.
    R fresh;
    fresh.issuedDate = FieldClock::today();
    Json values = Json::object();
    // Preselects the first copy in the lookups, or null when there are no copies.
    values[keyOf(&R::libraryBookRecordId)] = libraryFirst(lookups, kLibraryCopies);
    values[keyOf(borrower)] = std::move(firstBorrower);
    // update() merges these keys into the object. The copy and borrower keys are not among them,
    // so the two values set above survive.
    values.update(formValues(fresh, {&R::bookCondition, &R::issuedDate, &R::dueDate, &R::returnDate, &R::remarks}));
    return values;
}

// An issue's edit values, with the borrower's value (`borrower`) after the copy.
Json libraryIssueValues(const BookIssueRecord& issue, std::optional<qint64> BookIssueRecord::*borrower,
                        Json borrowerValue)
{
    using R = BookIssueRecord;
    // The copy is written first, then the borrower, then the rest, matching the field order of
    // libraryIssueSpecs. The borrower's value comes ready-made because its shape depends on the
    // field: an id with a label for a student, a plain id for a staff member.
    Json values = formValues(issue, {&R::libraryBookRecordId});
    values[keyOf(borrower)] = std::move(borrowerValue);
    values.update(formValues(issue, {&R::bookCondition, &R::issuedDate, &R::dueDate, &R::returnDate, &R::remarks}));
    return values;
}

// The eight cells follow the column headers of both issue pages by position. A column added or
// moved here has to be changed in the headers of both pages as well.
std::vector<TableCell> libraryIssueCells(const BookIssueRecord& issue, const QString& borrower, TableCell action)
{
    return std::vector<TableCell>{issue.bookname,
                                  borrower,
                                  issue.bookCondition,
                                  libraryDay(issue.issuedDate),
                                  libraryDay(issue.dueDate),
                                  libraryDay(issue.returnDate),
                                  issue.remarks,
                                  std::move(action)};
}

}  // namespace

// The shelf lets copies of one title on different shelves be told apart: name "Atlas" with shelf
// "B2" reads "Atlas (Shelf B2)".
QList<std::pair<qint64, QString>> libraryCopyOptions(const Json& lookups)
{
    return libraryOptions(lookups, kLibraryCopies, [](const LibraryChoiceRecord& copy) {
        return copy.name + QStringLiteral(" (Shelf ") + copy.shelfNo + u')';
    });
}

// The create form and the edit dialog differ in one field: the campus is chosen when a library is
// added and is not offered when it is edited.
RecordScreenConfig libraryConfig()
{
    RecordScreenConfig c = libraryTexts("Library", "Add Libraries", "Library List", "Edit Library",
                                        "Search library, code or campus", "Library saved.",
                                        "Library record deleted successfully.");
    using R = LibraryRecord;
    // The campus choices come from the signed-in user, read once when the form is first filled.
    auto campuses = std::make_shared<LibraryChoices>();
    // Fills the list that createSpecs reads, so it has to run first, or the campus field has no
    // choices. The list is behind a shared pointer because both callbacks outlive this function
    // and must see the same one. Assigning replaces the earlier choices, so a repeated call adds
    // no duplicates.
    c.initialValues = [campuses](QWidget* context, const Json&) {
        *campuses = libraryCampusOptions(context);
        R fresh;
        fresh.openingTime = fresh.closingTime = libraryNowClock();
        Json values = formValues(fresh, {&R::campusId, &R::code, &R::libraryName, &R::openingTime, &R::closingTime});
        // Overwrites the blank record's campus, which was listed above with the other keys. It
        // becomes null when firstCampus gives none.
        values[keyOf(&R::campusId)] = libraryOptional(firstCampus(context));
        return values;
    };
    // Shared by both forms: the edit dialog uses it as it is, and the create form puts the campus
    // in front. It captures nothing, so it can be copied into both callbacks.
    const auto editSpecs = [](const Json&, const Json&) {
        return QList<FieldSpec>{
            {.key = keyOf(&R::code), .label = "Code", .width = 160, .required = true},
            {.key = keyOf(&R::libraryName), .label = "Library Name", .width = 300, .required = true},
            {.key = keyOf(&R::openingTime), .label = "Opening Time", .kind = FieldKind::Time, .width = 200},
            {.key = keyOf(&R::closingTime), .label = "Closing Time", .kind = FieldKind::Time, .width = 200},
        };
    };
    c.createSpecs = [campuses, editSpecs](const Json& values, const Json& lookups) {
        QList<FieldSpec> fields = editSpecs(values, lookups);
        // The choices are copied out of the shared list at the moment the specs are built; a later
        // change to the list does not reach fields already made.
        fields.prepend(
            {.key = keyOf(&R::campusId), .label = "Campus", .kind = FieldKind::Choice, .options = *campuses, .width = 220});
        return fields;
    };
    c.editSpecs = editSpecs;
    // The list shows the server's display times; the dialog edits the "HH:mm" values beside them.
    c.editValues = [](const Json& row, const Json&) {
        const R library = readRecord<R>(row);
        Json values = formValues(library, {&R::code, &R::libraryName});
        // The value is stored under openingTime's key, since that is the key of the field in
        // editSpecs, although it is read from openingValue. Using openingTime itself would put the
        // display text into a time field.
        values[keyOf(&R::openingTime)] = libraryTimeValue(library.openingValue);
        values[keyOf(&R::closingTime)] = libraryTimeValue(library.closingValue);
        return values;
    };
    c.editWriter = typedEdit<R>;
    // The callback receives the search text first, but the API call takes it last, after the page
    // and page size.
    c.pageLoader = [](PageApi api, QString search, int page, int pageSize) {
        return api->campusServices().libraries(page, pageSize, search);
    };
    c.columnHeaders = {"Library Name", "Code", "Opening Time", "Closing Time", "Campus Name", "Action"};
    c.rowCells = [](const Json& row, TableCell action) {
        const R library = readRecord<R>(row);
        return std::vector<TableCell>{library.libraryName, library.code,       library.openingTime,
                                      library.closingTime, library.campusName, action};
    };
    // A coroutine lambda should capture nothing here: captures live in the lambda object, not in
    // the coroutine frame, and could be gone when it resumes. The parameters are by value and so
    // are kept in the frame.
    c.save = [](PageApi api, Json body, std::optional<qint64> id) -> QCoro::Task<void> {
        CampusServicesApi group = api->campusServices();
        co_await group.saveLibrary(body, id);
    };
    c.del = [](PageApi api, qint64 id) { return api->campusServices().deleteLibrary(id); };
    c.rowLabel = [](const Json& row) { return readRecord<R>(row).libraryName; };
    return c;
}

// The only text-and-number page here: it needs no lookups, since none of its fields is a choice,
// and its form comes wholly from kLibraryBookFields.
RecordScreenConfig bookListConfig()
{
    RecordScreenConfig c = libraryTexts("Book List", "Add Book List", "Book List & Details", "Edit Book List",
                                        "Search title, author, subject or accession no", "Book saved.",
                                        "Library record deleted successfully.");
    using R = BookRecord;
    c.createSpecs = [](const Json&, const Json&) {
        QList<FieldSpec> specs;
        for (const LibraryBookField& f : kLibraryBookFields)
            specs.append({.key = keyOf(f.member), .label = f.label, .kind = f.kind, .width = f.width,
                          .required = f.required, .integer = f.integer});
        return specs;
    };
    // Blank and edited titles go through the same function, so both forms hold the same seventeen
    // keys, and each field made by createSpecs finds its value.
    c.initialValues = [](QWidget*, const Json&) { return libraryBookValues(R{}); };
    c.editValues = [](const Json& row, const Json&) { return libraryBookValues(readRecord<R>(row)); };
    c.editWriter = typedEdit<R>;
    c.pageLoader = [](PageApi api, QString search, int page, int pageSize) {
        return api->campusServices().bookList(page, pageSize, search);
    };
    // Shows nine of the seventeen fields plus the action column; the others, such as the price and
    // remarks, are seen only in the form. The order must match the cells below.
    c.columnHeaders = {"AccessionNo", "ClassficationNo", "Title", "Author", "Publisher",
                       "Edition",     "Subject",         "VolumeNo", "Language", "action"};
    c.rowCells = [](const Json& row, TableCell action) {
        const R book = readRecord<R>(row);
        return std::vector<TableCell>{book.accessionNo, book.classficationNo, book.title,
                                      book.author,      book.publisher,       book.edition,
                                      book.subject,     book.volumeNo,        book.language,
                                      std::move(action)};
    };
    c.save = [](PageApi api, Json body, std::optional<qint64> id) -> QCoro::Task<void> {
        CampusServicesApi group = api->campusServices();
        co_await group.saveBook(body, id);
    };
    c.del = [](PageApi api, qint64 id) { return api->campusServices().deleteBook(id); };
    c.rowLabel = [](const Json& row) { return readRecord<R>(row).title; };
    return c;
}

// A record here places one title from the book list on a shelf of one library, so both of those
// are picked from the lookups and only the shelf is typed.
RecordScreenConfig booksRecordConfig()
{
    RecordScreenConfig c = libraryTexts("Books Record", "Add Books Record", "Library Books Record List",
                                        "Edit Book Record", "Search library, book or shelf", "Book record saved.",
                                        "Book record deleted successfully.");
    using R = BookCopyRecord;
    c.lookupsLoader = libraryLookupsOf;
    // Names the two lists that createSpecs asks for below. The last argument is false because this
    // page offers no copies to choose from.
    libraryChoicesMade(c, {kLibraryLibraries, kLibraryBooks}, false);
    c.createSpecs = [](const Json&, const Lookups& lookups) {
        return QList<FieldSpec>{
            {.key = keyOf(&R::libraryId), .label = "Library Name", .kind = FieldKind::Choice,
             .options = libraryNamed(lookups, kLibraryLibraries), .width = 260, .required = true},
            {.key = keyOf(&R::libraryBookListId), .label = "Book List", .kind = FieldKind::Choice,
             .options = libraryNamed(lookups, kLibraryBooks), .width = 300, .required = true},
            {.key = keyOf(&R::shelfNo), .label = "Shelf No", .width = 200, .required = true},
        };
    };
    // Works on the lookups' Json and not on the made choices, so it takes only the first row of
    // each list. With an empty list the field starts at null.
    c.initialValues = [](QWidget*, const Json& lookups) {
        Json values = Json::object();
        values[keyOf(&R::libraryId)] = libraryFirst(lookups, kLibraryLibraries);
        values[keyOf(&R::libraryBookListId)] = libraryFirst(lookups, kLibraryBooks);
        values.update(formValues(R{}, {&R::shelfNo}));
        return values;
    };
    // Uses the ids held in the row, not the first choices, so the dialog opens on the library and
    // title the copy already has.
    c.editValues = [](const Json& row, const Json&) {
        return formValues(readRecord<R>(row), {&R::libraryId, &R::libraryBookListId, &R::shelfNo});
    };
    c.editWriter = typedEdit<R>;
    c.pageLoader = [](PageApi api, QString search, int page, int pageSize) {
        return api->campusServices().bookRecords(page, pageSize, search);
    };
    c.columnHeaders = {"Library Name", "Book Name", "Shelf No", "Entry Date", "Action"};
    // The library and title are shown by the names the row carries, so listing needs no search in
    // the lookups. The entry date appears here only; the forms do not edit it.
    c.rowCells = [](const Json& row, TableCell action) {
        const R copy = readRecord<R>(row);
        return std::vector<TableCell>{copy.library, copy.book, copy.shelfNo, libraryDay(copy.entryDate), action};
    };
    c.save = [](PageApi api, Json body, std::optional<qint64> id) -> QCoro::Task<void> {
        CampusServicesApi group = api->campusServices();
        co_await group.saveBookRecord(body, id);
    };
    c.del = [](PageApi api, qint64 id) { return api->campusServices().deleteBookRecord(id); };
    // Combines title and shelf because the title alone may fit several copies: "Atlas" on shelf
    // "B2" gives "Atlas (B2)".
    c.rowLabel = [](const Json& row) {
        const R copy = readRecord<R>(row);
        return copy.book + QStringLiteral(" (") + copy.shelfNo + u')';
    };
    return c;
}

RecordScreenConfig booksIssuedConfig()
{
    RecordScreenConfig c = libraryTexts("Books Issued To Students", "Create Book", "Issued Book List", "Edit Book Issue",
                                        "Search book, student or remarks", "Book issue saved.",
                                        "Library record deleted successfully.");
    using R = BookIssueRecord;
    // The student search runs on the screen's own API, held from the moment the screen opens
    // (the lookups load then), so the field's search works for the form and the edit dialog alike.
    PageApi api;
    // Fills the holder before asking for the lookups. The search lambda below has its own copy of
    // `api`, so this relies on copies sharing what they hold, and on the loader having run before
    // the first search.
    c.lookupsLoader = [api](PageApi screenApi) {
        api.take(*screenApi);
        return libraryLookupsOf(screenApi);
    };
    // No named list is made: the borrower is found by searching, so copies are the only choices
    // this page needs.
    libraryChoicesMade(c, {}, true);
    StudentSearch search = [api](QString text) { return libraryStudentPick(api, std::move(text)); };
    c.createSpecs = [search](const Json&, const Lookups& lookups) {
        return libraryIssueSpecs(lookups, "Books",
                                 {.key = keyOf(&R::studentId), .label = "Student Name", .kind = FieldKind::Student,
                                  .width = 300, .required = true, .studentSearch = search});
    };
    // Starts with no student, unlike the staff page, which preselects the first person; there is
    // no student list in hand to take a first entry from.
    c.initialValues = [](QWidget*, const Json& lookups) { return libraryIssueStart(lookups, &R::studentId, nullptr); };
    c.editValues = [](const Json& row, const Json&) {
        const R issue = readRecord<R>(row);
        Json student = nullptr;
        // A student field needs text to show as well as an id, because there is no choice list to
        // find the name in. The inner pairs start with strings, so the braces make an object: id
        // 7, regNo "17" and name "Sam" give id 7 with label "17 - Sam". Without a student id the
        // value stays null.
        if (issue.studentId)
            student = Json{{"id", *issue.studentId},
                           {"label", (issue.regNo + QStringLiteral(" - ") + issue.studentName).toStdString()}};
        return libraryIssueValues(issue, &R::studentId, std::move(student));
    };
    c.editWriter = typedEdit<R>;
    c.pageLoader = [](PageApi api, QString search, int page, int pageSize) {
        return api->campusServices().bookIssues(page, pageSize, search);
    };
    c.columnHeaders = {"Book Name", "Student Name", "Book Condition", "Issued Date", "Due Date", "Return Date",
                       "Remarks",   "Action"};
    c.rowCells = [](const Json& row, TableCell action) {
        const R issue = readRecord<R>(row);
        return libraryIssueCells(issue, issue.studentName, std::move(action));
    };
    c.save = [](PageApi api, Json body, std::optional<qint64> id) -> QCoro::Task<void> {
        CampusServicesApi group = api->campusServices();
        co_await group.saveBookIssue(body, id);
    };
    c.del = [](PageApi api, qint64 id) { return api->campusServices().deleteBookIssue(id); };
    // Names both the book and the borrower, since one title may be issued to several students.
    c.rowLabel = [](const Json& row) {
        const R issue = readRecord<R>(row);
        return issue.bookname + QStringLiteral(" - ") + issue.studentName;
    };
    return c;
}

// Uses the same record type and helpers as the student page, but the borrower is an ordinary
// choice field filled from the staff list, so no search or held API is needed.
RecordScreenConfig booksIssuedToStaffConfig()
{
    RecordScreenConfig c = libraryTexts("Books Issued To Staff", "Issue Book To Staff", "Issued Books to Staff",
                                        "Edit Staff Book Issue", "Search book, teacher or remarks", "Book issue saved.",
                                        "Library record deleted successfully.");
    using R = BookIssueRecord;
    c.lookupsLoader = libraryLookupsOf;
    // The staff list feeds the borrower field and the copies feed the first field; both are what
    // createSpecs asks for below.
    libraryChoicesMade(c, {kLibraryStaff}, true);
    c.createSpecs = [](const Json&, const Lookups& lookups) {
        return libraryIssueSpecs(lookups, "Library Books Record",
                                 {.key = keyOf(&R::staffId), .label = "Staff Name", .kind = FieldKind::Choice,
                                  .options = libraryNamed(lookups, kLibraryStaff), .width = 260, .required = true});
    };
    c.initialValues = [](QWidget*, const Json& lookups) {
        // Passing the staffId member decides which key the borrower is stored under. The first
        // staff member is preselected, or null when the list is empty.
        return libraryIssueStart(lookups, &R::staffId, libraryFirst(lookups, kLibraryStaff));
    };
    c.editValues = [](const Json& row, const Json&) {
        const R issue = readRecord<R>(row);
        // A plain id is enough, because the field can find the name among its own choices; the
        // student page has to send a label with it.
        return libraryIssueValues(issue, &R::staffId, typed::formId(issue.staffId));
    };
    c.editWriter = typedEdit<R>;
    c.pageLoader = [](PageApi api, QString search, int page, int pageSize) {
        return api->campusServices().staffIssues(page, pageSize, search);
    };
    c.columnHeaders = {"Book Name", "Teacher Name", "Book Condition", "Issued Date", "Due Date", "Return Date",
                       "Remarks",   "Action"};
    c.rowCells = [](const Json& row, TableCell action) {
        const R issue = readRecord<R>(row);
        return libraryIssueCells(issue, issue.staffName, std::move(action));
    };
    // Rows on this page come from staffIssues, so their ids are saved and deleted through the
    // staff calls, not through those of the student page, even though the record type is the same.
    c.save = [](PageApi api, Json body, std::optional<qint64> id) -> QCoro::Task<void> {
        CampusServicesApi group = api->campusServices();
        co_await group.saveStaffIssue(body, id);
    };
    c.del = [](PageApi api, qint64 id) { return api->campusServices().deleteStaffIssue(id); };
    c.rowLabel = [](const Json& row) {
        const R issue = readRecord<R>(row);
        return issue.bookname + QStringLiteral(" - ") + issue.staffName;
    };
    return c;
}

}  // namespace zorvane
