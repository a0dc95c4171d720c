// Campus services: hostels with their rooms, admissions, attendance and visitors; libraries
// with their books, book records and issues; and the school's visitors.
#include "record_store.h"
#include "roster.h"

#include <QDate>
#include <QTime>

#include <functional>

namespace zorvane::demo {

namespace {

// Serves the hostel, library and visitor resources of the demo school from in-memory record stores
// filled with sample rows. installCampusServices() is the entry point: it creates the hostel
// stores and routes, then calls the library and visitor installers. Plain resources go through
// installRecords(), while those that show names from other records go through installCompleted(),
// whose completion step fills in the names at save time. Handlers share the stores through
// shared_ptr, so a save on one route is seen by the others. Sample dates come from day(), which
// counts back from today; a negative count gives a coming day.
std::string day(int back)
{
    return QDate::currentDate().addDays(-back).toString(Qt::ISODate).toStdString();
}

// Returns a shared_ptr because several route handlers hold the same store after the install
// function has returned. The search keys come before the required keys; both lists have the same
// type, so swapping them would still compile.
std::shared_ptr<RecordStore> store(QList<Json> rows, QList<const char*> searchKeys, QList<const char*> required)
{
    return std::make_shared<RecordStore>(std::move(rows), std::move(searchKeys), std::move(required));
}

// Reduces the staff list to id and name pairs for the staff choices of the library form.
Json staffChoices()
{
    Json list = Json::array();
    for (const DemoStaff& s : staffList())
        list.push_back({{"id", s.id}, {"name", s.name}});
    return list;
}

// The library and visitor resources keep what the server adds for its lists (names of the
// campus, library, book, copy, student or staff member, display times): `complete` fills them
// in from a saved body and the record it replaces (none for a new one).
using Completion = std::function<Json(Json body, const std::optional<Json>& before)>;

// Registers list, create, read, update and delete for one resource on one shared store. The
// completion runs on create and update only, so the read routes return the names and times as they
// were when the record was last saved.
void installCompleted(DemoSchool& school, const QByteArray& path, std::shared_ptr<RecordStore> store, Completion complete)
{
    // A request without a search parameter passes an empty string to matching(); paging is applied
    // to the rows it returns.
    school.onAdmin("GET", path, [store](const RecordedRequest& request) {
        return ok(pageOf(store->matching(request.queryValue("search").value_or(QString())), request));
    });
    school.onAdmin("POST", path, [store, complete](const RecordedRequest& request) {
        const std::optional<Json> body = bodyObject(request);
        if (!body)
            return badBody();
        // Required fields are checked on the body as sent, before the completion runs, so a value
        // the completion would add cannot stand in for one the caller left out.
        if (const auto key = store->missingKey(*body))
            return fieldError(*key, QStringLiteral("This field is required."));
        // nullopt tells the completion that there is no earlier record to carry values over from.
        const qint64 id = store->add(complete(*body, std::nullopt));
        return ok(Json{{"id", id}, {"message", "Saved."}});
    });
    onAdminUnder(school, "GET", path, [store](const RecordedRequest& request) {
        const auto id = lastId(request);
        // A path without a usable id and an id that is not in the store both end in the same
        // not-found reply.
        const auto record = id ? store->find(*id) : std::nullopt;
        return record ? ok(*record) : notFound();
    });
    onAdminUnder(school, "PUT", path, [store, complete](const RecordedRequest& request) {
        const std::optional<Json> body = bodyObject(request);
        if (!body)
            return badBody();
        const auto id = lastId(request);
        // The old record is fetched before anything is written, because the completion may carry
        // over fields from it, such as a copy's entry date. It can only be present when id is,
        // which makes the *id further down valid.
        const std::optional<Json> before = id ? store->find(*id) : std::nullopt;
        if (!before)
            return notFound();
        if (const auto key = store->missingKey(*body))
            return fieldError(*key, QStringLiteral("This field is required."));
        store->replace(*id, complete(*body, before));
        return ok(Json{{"id", *id}, {"message", "Saved."}});
    });
    onAdminUnder(school, "DELETE", path, [store](const RecordedRequest& request) {
        const auto id = lastId(request);
        // The && binds tighter than the ?:, so remove() runs only with an id, and its result picks
        // the reply.
        return id && store->remove(*id) ? message(QStringLiteral("Deleted.")) : notFound();
    });
}

// Turns a 24-hour time into the 12-hour form shown in lists: "14:30" becomes "02:30 PM". Text that
// does not parse as HH:mm, the empty string included, gives an empty string.
QString libraryClock(const QString& hhmm)
{
    const QTime time = QTime::fromString(hhmm, QStringLiteral("HH:mm"));
    return time.isValid() ? time.toString(QStringLiteral("hh:mm AP")) : QString();
}

// Builds a seed row in the shape that the completion in installLibrary() gives a saved library:
// the 24-hour time under the Value keys and the display time under the Time keys. Closing at
// "14:30" is kept as closingValue "14:30" and closingTime "02:30 PM".
Json libraryRow(const char* name, const char* code, const char* opens, const char* closes, int campusId)
{
    return Json{{"libraryName", name},
                {"code", code},
                {"openingValue", opens},
                {"closingValue", closes},
                {"openingTime", libraryClock(opens).toStdString()},
                {"closingTime", libraryClock(closes).toStdString()},
                {"campusId", campusId},
                {"campusName", campusId == 1 ? "Main Campus" : "City Campus"}};
}

// Looks up one text field of a linked record. An id that is missing, null, not an integer or not
// in the store gives an empty string, so a save with a broken link still goes through, with a
// blank name. With the seeded books, id 2 and key "title" give "A Brief History of Time".
std::string nameOf(const std::shared_ptr<RecordStore>& store, const Json& id, const char* key)
{
    const std::optional<Json> row = id.is_number_integer() ? store->find(id.get<qint64>()) : std::nullopt;
    return row ? row->value(key, std::string()) : std::string();
}

Json bookRow(int accessionNo, const char* title, const char* author, const char* subject, const char* year)
{
    Json book = Json::object();
    // Each of these keys starts out blank so that every seed book has the full set of fields. The
    // loop must run before the assignments below, which replace two of the blanks, and the key
    // spelling must be the same in both places or the row would hold two separate keys.
    for (const char* key : {"classficationNo", "publisher", "edition", "volumeNo", "pages", "price", "source",
                            "presentPosition", "remarks", "translator", "cornor"})
        book[key] = "";
    book["accessionNo"] = accessionNo;
    book["title"] = title;
    book["author"] = author;
    book["subject"] = subject;
    book["yearOfPublishing"] = year;
    book["language"] = "English";
    // The number is built from the accession number, so book 1001 gets "823.1001".
    book["classficationNo"] = "823." + std::to_string(accessionNo);
    book["cornor"] = "Reading Corner";
    return book;
}

// The stores are created in the order of their links: copies refer to libraries and books, and
// both kinds of issue refer to copies. Each completion captures the stores it reads names from, so
// those must exist first.
void installLibrary(DemoSchool& school)
{
    auto libraries = store({libraryRow("Main Library", "ML", "08:00", "14:30", 1),
                            libraryRow("Junior Library", "JL", "08:30", "13:00", 2)},
                           {"libraryName", "code", "campusName"}, {"code", "libraryName"});
    installCompleted(school, "library/libraries", libraries, [](Json body, const std::optional<Json>& before) {
        // A saved body brings its times in 24-hour form under openingTime and closingTime, the
        // keys that hold the display form in a stored record. Both are read out before being
        // overwritten: "08:30" ends up as openingValue "08:30" and openingTime "08:30 AM".
        const QString opens = QString::fromStdString(body.value("openingTime", std::string()));
        const QString closes = QString::fromStdString(body.value("closingTime", std::string()));
        body["openingValue"] = opens.toStdString();
        body["closingValue"] = closes.toStdString();
        body["openingTime"] = libraryClock(opens).toStdString();
        body["closingTime"] = libraryClock(closes).toStdString();
        // A campus id in the body wins, even when it is 0. Without one an update keeps the campus
        // of the old record, and a new library gets 0.
        const qint64 campusId = body.contains("campusId") ? body.value("campusId", qint64(0))
                                                          : (before ? before->value("campusId", qint64(0)) : 0);
        body["campusId"] = campusId;
        // The name is cleared first so that an id matching no campus leaves it blank instead of
        // keeping whatever name the body carried.
        body["campusName"] = "";
        for (const Campus& campus : campuses()) {
            if (campus.id == campusId)
                body["campusName"] = campus.name;
        }
        return body;
    });

    auto books = store({bookRow(1001, "Oxford English Dictionary", "Oxford", "English", "2010"),
                        bookRow(1002, "A Brief History of Time", "Stephen Hawking", "Science", "1998"),
                        bookRow(1003, "The Jungle Book", "Rudyard Kipling", "Stories", "1894")},
                       {"title", "author", "subject", "accessionNo"}, {"title"});
    // A book shows no names from other stores, so its body is kept as it was sent.
    installCompleted(school, "library/book-list", books, [](Json body, const std::optional<Json>&) { return body; });

    // The link numbers count the seed rows above from 1: libraryBookListId 3 is The Jungle Book
    // and libraryId 2 the Junior Library. Reordering those rows means changing the links here and
    // the names beside them.
    auto copies = store({{{"libraryId", 1}, {"libraryBookListId", 1}, {"library", "Main Library"},
                          {"book", "Oxford English Dictionary"}, {"shelfNo", "R-1"}, {"entryDate", day(200)}},
                         {{"libraryId", 1}, {"libraryBookListId", 2}, {"library", "Main Library"},
                          {"book", "A Brief History of Time"}, {"shelfNo", "S-4"}, {"entryDate", day(150)}},
                         {{"libraryId", 2}, {"libraryBookListId", 3}, {"library", "Junior Library"},
                          {"book", "The Jungle Book"}, {"shelfNo", "B2"}, {"entryDate", day(30)}}},
                        {"library", "book", "shelfNo"}, {"libraryId", "libraryBookListId", "shelfNo"});
    installCompleted(school, "library/book-records", copies,
                     [libraries, books](Json body, const std::optional<Json>& before) {
                         // Both names are looked up again on each save, replacing any the body
                         // carried. Renaming a library or title later does not touch the copies; a
                         // copy takes the new name when it is next saved.
                         body["library"] = nameOf(libraries, body.value("libraryId", Json()), "libraryName");
                         body["book"] = nameOf(books, body.value("libraryBookListId", Json()), "title");
                         // The entry date is set to today when the copy is created and carried
                         // over on updates, so a date sent in the body has no effect.
                         body["entryDate"] = before ? before->value("entryDate", day(0)) : day(0);
                         return body;
                     });

    // libraryBookRecordId points to a copy, not to a title: 2 is the second copy above, which
    // holds A Brief History of Time. The due date day(-4) lies four days ahead of today.
    auto issues = store({{{"libraryBookRecordId", 2}, {"bookname", "A Brief History of Time"}, {"studentId", 1},
                          {"regNo", "GVS-2041"}, {"studentName", "Ayesha Khan"}, {"bookCondition", "Good"},
                          {"issuedDate", day(10)}, {"dueDate", day(-4)}, {"returnDate", nullptr}, {"remarks", "Project work"}}},
                        {"bookname", "studentName", "remarks"}, {"libraryBookRecordId", "studentId", "bookCondition"});
    installCompleted(school, "library/issues", issues, [copies](Json body, const std::optional<Json>&) {
        // The title is taken from the copy's own book field, so the book store is not needed here.
        // Issue, copy and title form a chain, and a copy saved with a blank title passes that
        // blank on.
        body["bookname"] = nameOf(copies, body.value("libraryBookRecordId", Json()), "book");
        const qint64 studentId = body.value("studentId", qint64(0));
        // Registration number and name are replaced only when the student is found; for an unknown
        // id the fields stay as the body sent them.
        for (const DemoStudent& s : studentList()) {
            if (s.id == studentId) {
                body["regNo"] = s.registrationNo;
                body["studentName"] = s.name;
            }
        }
        return body;
    });

    auto staffIssues = store({{{"libraryBookRecordId", 1}, {"bookname", "Oxford English Dictionary"}, {"staffId", 3},
                               {"staffName", "Saba Rehman"}, {"bookCondition", "Good"}, {"issuedDate", day(20)},
                               {"dueDate", day(-10)}, {"remarks", "Class reference"}}},
                             {"bookname", "staffName", "remarks"}, {"libraryBookRecordId", "staffId", "bookCondition"});
    // Works like the student issues, but the person is looked up in the staff list and only the
    // name is filled in.
    installCompleted(school, "library/staff-issues", staffIssues, [copies](Json body, const std::optional<Json>&) {
        body["bookname"] = nameOf(copies, body.value("libraryBookRecordId", Json()), "book");
        const qint64 staffId = body.value("staffId", qint64(0));
        for (const DemoStaff& s : staffList()) {
            if (s.id == staffId)
                body["staffName"] = s.name;
        }
        return body;
    });

    // The choices follow the records: a library, title or copy added shows up in the forms.
    school.onAdmin("GET", "lookups/library-form", [libraries, books, copies](const RecordedRequest&) {
        // The lists are built inside the handler, on each request, from the captured stores.
        // Building them once at install time would freeze them at the seed rows.
        Json libraryChoices = Json::array();
        for (const Json& l : libraries->records())
            libraryChoices.push_back({{"id", l.value("id", 0)}, {"name", l.value("libraryName", std::string())}});
        Json bookChoices = Json::array();
        for (const Json& b : books->records())
            bookChoices.push_back({{"id", b.value("id", 0)}, {"name", b.value("title", std::string())}});
        Json copyChoices = Json::array();
        // Copies of one title share the same name, so the shelf number goes along to tell them
        // apart.
        for (const Json& c : copies->records())
            copyChoices.push_back({{"id", c.value("id", 0)},
                                   {"name", c.value("book", std::string())},
                                   {"shelfNo", c.value("shelfNo", std::string())}});
        return ok(Json{{"libraries", libraryChoices}, {"books", bookChoices}, {"staff", staffChoices()}, {"copies", copyChoices}});
    });
}

void installVisitors(DemoSchool& school)
{
    // Joins a day and a clock time into an ISO date and time: at(0, "09:40") is today's date
    // followed by "T09:40:00". The date filter of the register relies on the date filling the
    // first ten characters.
    const auto at = [](int back, const char* time) { return day(back) + "T" + time + ":00"; };
    auto visitors = store({{{"name", "Khalid Mahmood"}, {"relationship", "Father"}, {"cnic", "35202-4455667-1"},
                            {"contact", "0321-4455667"}, {"description", "Admission inquiry"}, {"date", at(0, "09:40")},
                            {"vistorType", "Parent"}},
                           {{"name", "Sadia Rehman"}, {"relationship", "Mother"}, {"cnic", "35202-1122334-2"},
                            {"contact", "0333-1122334"}, {"description", "Fee matter"}, {"date", at(2, "14:07")},
                            {"vistorType", "Parent"}},
                           {{"name", "Asif Ali"}, {"relationship", "Vendor"}, {"cnic", "35201-9988776-5"},
                            {"contact", "0300-9988776"}, {"description", "Stationery delivery"}, {"date", at(5, "11:15")},
                            {"vistorType", "Guest"}}},
                          {"name"}, {"name"});
    installCompleted(school, "visitors", visitors, [](Json body, const std::optional<Json>& before) {
        // The type is not taken from the body: a new visitor becomes "Guest", and an update keeps
        // the type already stored, so a seeded "Parent" stays one.
        body["vistorType"] = before ? before->value("vistorType", std::string("Guest")) : std::string("Guest");
        return body;
    });
    // The register is searched by name and by the day of the visit.
    school.onAdmin("GET", "visitors", [visitors](const RecordedRequest& request) {
        const QString from = request.queryValue("fromDate").value_or(QString());
        const QString to = request.queryValue("toDate").value_or(QString());
        QList<Json> rows;
        // The name is matched by the store, whose only search key is "name"; the day range is then
        // applied to the rows it returns.
        for (const Json& v : visitors->matching(request.queryValue("name").value_or(QString()).trimmed())) {
            // Only the date part is compared, so a visit at 14:07 still counts for a toDate of the
            // same day. With the time left on, the longer text would sort after the bare date and
            // drop out.
            const QString date = QString::fromStdString(v.value("date", std::string())).left(10);
            // ISO dates sort as text in calendar order, so QString comparison is enough. Both ends
            // are inclusive and an empty one is open. A row without a date fails any fromDate but
            // passes a toDate on its own.
            if ((from.isEmpty() || date >= from) && (to.isEmpty() || date <= to))
                rows.append(v);
        }
        // Paging comes last, so that pages are cut from the filtered rows and not from the whole
        // register.
        return ok(pageOf(rows, request));
    });
}

// The hostel attendance types of the lookups, by id.
const char* attendanceTypeName(qint64 id)
{
    // These ids and names have to agree with the attendanceTypes list of lookups/hostel-form
    // below, from which a mark's type is chosen.
    switch (id) {
    case 1:
        return "Present";
    case 2:
        return "Absent";
    case 3:
        return "Leave";
    // An unknown id gives an empty name, and the mark is still saved.
    default:
        return "";
    }
}

}  // namespace

void installCampusServices(DemoSchool& school)
{
    // This store has a variable of its own because the attendance completion below also reads
    // hostel names from it; the other hostel stores are passed straight to their routes.
    auto hostels = store({{{"campusId", 1}, {"campusName", "Main Campus"}, {"hostelName", "Iqbal House"}, {"totalStudents", "60"},
                           {"totalRooms", "15"}, {"location", "Block C, Main Campus"}},
                          {{"campusId", 1}, {"campusName", "Main Campus"}, {"hostelName", "Fatima House"}, {"totalStudents", "48"},
                           {"totalRooms", "12"}, {"location", "Block D, Main Campus"}}},
                         {"hostelName", "location", "campusName"}, {"hostelName"});
    installRecords(school, "hostels", hostels, Listing::Paged);
    installRecords(school, "hostel-rooms",
                   store({{{"hostelId", 1}, {"hostelName", "Iqbal House"}, {"roomNo", 12}, {"floor", "Ground"}, {"capacity", "4"}},
                          {{"hostelId", 1}, {"hostelName", "Iqbal House"}, {"roomNo", 14}, {"floor", "First"}, {"capacity", "2"}},
                          {{"hostelId", 2}, {"hostelName", "Fatima House"}, {"roomNo", 21}, {"floor", "Ground"}, {"capacity", "3"}}},
                         {"hostelName", "floor"}, {"hostelId", "floor"}),
                   Listing::Paged);
    // hostelId and roomId follow the order of the seed rows above: room id 3 is the third room,
    // number 21 in Fatima House. The room number is stored beside the id, so the two must be
    // changed together.
    installRecords(school, "hostel-admissions",
                   store({{{"hostelId", 1}, {"roomId", 1}, {"roomNo", 12}, {"regNo", "GVS-1932"}, {"studentName", "Daniyal Sheikh"},
                           {"admissionDate", day(120)}, {"fee", 12000}, {"expelled", false}},
                          {{"hostelId", 2}, {"roomId", 3}, {"roomNo", 21}, {"regNo", "GVS-1654"}, {"studentName", "Maryam Iqbal"},
                           {"admissionDate", day(90)}, {"fee", 13500}, {"expelled", true}}},
                         {"regNo", "studentName"}, {"regNo"}),
                   Listing::Paged);
    // A mark is listed with its hostel's and its type's names.
    installCompleted(school, "hostel-attendance",
                     store({{{"hostelId", 1}, {"hostel", "Iqbal House"}, {"regNo", "GVS-1932"}, {"attendanceTypeId", 1},
                             {"attendanceName", "Present"}, {"date", day(1)}},
                            {{"hostelId", 2}, {"hostel", "Fatima House"}, {"regNo", "GVS-1654"}, {"attendanceTypeId", 3},
                             {"attendanceName", "Leave"}, {"date", day(1)}}},
                           {"regNo", "hostel", "attendanceName"}, {"date"}),
                     [hostels](Json mark, const std::optional<Json>&) {
                         // The hostel name comes from the live store, so a mark for a newly added
                         // hostel gets its name too.
                         mark["hostel"] = nameOf(hostels, mark.value("hostelId", Json()), "hostelName");
                         // The type is read as raw JSON and converted only if it is an integer,
                         // since get() would throw on null or text. Anything else becomes 0, which
                         // has no name.
                         const Json type = mark.value("attendanceTypeId", Json());
                         mark["attendanceName"] = attendanceTypeName(type.is_number_integer() ? type.get<qint64>() : 0);
                         return mark;
                     });
    installRecords(school, "hostel-visitors",
                   store({{{"hostelId", 1}, {"regNo", "GVS-1932"}, {"studentName", "Daniyal Sheikh"}, {"name", "Kamran Sheikh"},
                           {"relationship", "Father"}, {"cnic", "35202-1234567-1"}, {"date", day(3)}}},
                         {"name", "relationship", "cnic"}, {"name"}),
                   Listing::Paged);

    installLibrary(school);
    installVisitors(school);

    // These choices are fixed and do not read the hostel stores, so a change to the seeded hostels
    // or rooms has to be repeated here. Room 14 is the full one, with 2 occupants for a capacity
    // of 2.
    school.onAdmin("GET", "lookups/hostel-form", [](const RecordedRequest&) {
        return ok(Json{
            {"hostels", Json::array({{{"id", 1}, {"name", "Iqbal House"}}, {{"id", 2}, {"name", "Fatima House"}}})},
            {"rooms", Json::array({{{"id", 1}, {"name", "Room 12"}, {"hostelId", 1}, {"capacity", "4"}, {"occupants", 1}},
                                   {{"id", 2}, {"name", "Room 14"}, {"hostelId", 1}, {"capacity", "2"}, {"occupants", 2}},
                                   {{"id", 3}, {"name", "Room 21"}, {"hostelId", 2}, {"capacity", "3"}, {"occupants", 1}}})},
            {"attendanceTypes",
             Json::array({{{"id", 1}, {"name", "Present"}}, {{"id", 2}, {"name", "Absent"}}, {{"id", 3}, {"name", "Leave"}}})}});
    });
    school.onAdmin("GET", "lookups/student-pick", [](const RecordedRequest& request) {
        const QString search = request.queryValue("search").value_or(QString()).trimmed();
        Json items = Json::array();
        for (const DemoStudent& s : studentList()) {
            // Expelled students are left out whatever the search is. For the others an empty
            // search matches everyone, and other text may appear anywhere in the name or the
            // registration number, in either case: "2041" finds GVS-2041.
            if (s.expelled
                || (!search.isEmpty() && !QString::fromUtf8(s.name).contains(search, Qt::CaseInsensitive)
                    && !QString::fromUtf8(s.registrationNo).contains(search, Qt::CaseInsensitive)))
                continue;
            items.push_back({{"id", s.id}, {"registrationNo", s.registrationNo}, {"name", s.name}, {"fatherName", s.fatherName}});
        }
        // All matches go back in one items list, without paging.
        return ok(Json{{"items", items}});
    });
}

}  // namespace zorvane::demo
