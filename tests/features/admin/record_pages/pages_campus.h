/*
 * Supplies table rows for tests in which an edit on a page meets a change made by somebody else. A
 * row is data plus callbacks: the endpoint and field the page edits, a coroutine that plays the
 * second user through the API, and a check on the body the page then sends. Building the rows
 * touches neither a page nor the server; that happens when the callbacks run. The checks lean on
 * exact texts and on the order of the server's records, so a changed name or replacement text has
 * to be changed at both ends of its row.
 */
#pragma once
// The campus pages in the table of record pages: one row per page (see record_page.h).

#include "features/admin/record_pages/record_page.h"

#include "core/models/json_values.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_fields.h"
#include "shared/admin_ui/small_inputs.h"
#include "features/admin/campus/visitor_screens.h"

#include <QCalendarWidget>
#include <QDate>
#include <QDialog>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include <QList>
#include <QtTest>

namespace zorvane::testing {

// Another user's change of the first record of `endpoint` whose `key` reads `value`, made
// through the API: `change` applied to it, then put back.
inline std::function<QCoro::Task<void>(AdminApi api)> otherChanges(QString endpoint, std::string key, QString value,
                                                                  std::function<void(Json& record)> change)
{
    // The captures live in the function object and not in the coroutine's frame, so the returned
    // std::function must stay alive until its task has finished. They are copies because the
    // arguments of otherChanges are gone by then; api is a by-value parameter and is kept in the
    // frame.
    return [endpoint, key, value, change](AdminApi api) -> QCoro::Task<void> {
        // Each record is a copy of its row, so change may edit it freely. The comparison is exact:
        // for the value "Present", a row reading "Present late" is passed over.
        for (Json record : rowsOf(co_await api.getMap(endpoint)))
            if (asText(member(record, key)) == value) {
                // The whole record goes back to the server, so the fields that change leaves alone
                // return as they were read. The id for the address is read after this call, so
                // change must not touch it.
                change(record);
                co_await api.put(endpoint + "/" + asText(member(record, "id")), record);
                // Stopping here keeps the change to one record even when several read the same,
                // and skips the failure below.
                co_return;
            }
        // QFAIL cannot stand here, because the macro contains a plain return, which a coroutine
        // may not have. qFail records the failure without leaving anything, so the awaiting code
        // still goes on.
        QTest::qFail(qPrintable("no record reads " + value), __FILE__, __LINE__);
    };
}

// Another user deletes the first record of `endpoint`.
inline std::function<QCoro::Task<void>(AdminApi api)> otherDeletesFirst(QString endpoint)
{
    // As in otherChanges, the endpoint is held by the function object, which has to outlast the
    // running task.
    return [endpoint](AdminApi api) -> QCoro::Task<void> {
        // The listing is read without a search, so the server's own order decides which record
        // goes. It must hold at least one row.
        const Json first = rowsOf(co_await api.getMap(endpoint)).at(0);
        co_await api.del(endpoint + "/" + asText(member(first, "id")));
    };
}

// The visitor register searched for a name, as its Search button does.
inline std::function<void(QWidget* page)> searchVisitors(QString name)
{
    return [name](QWidget* page) {
        // The page itself has to be the visitor screen, since the cast does not look among its
        // children. Any other widget gives null, and QVERIFY leaves the lambda before the pointer
        // is used.
        auto* screen = qobject_cast<VisitorListScreen*>(page);
        QVERIFY(screen);
        screen->nameField()->lineEdit()->setFocus();
        // Key events make the line edit emit textEdited as a user's typing does, which setText
        // would not. The field is not cleared first, so it should be empty when this runs.
        QTest::keyClicks(screen->nameField()->lineEdit(), name);
        // Nothing here waits for the answer to the search; the caller has to do so before it
        // relies on the rows.
        QTest::mouseClick(screen->searchButton(), Qt::LeftButton);
    };
}

// The value under `key` of a body, as text.
inline QString sentText(const Json& sent, const char* key) { return asText(member(sent, key)); }

// The day before the one in the open edit dialog's date box `key`, picked in its calendar.
inline void pickDayBefore(QWidget* page, const QString& key)
{
    // The loops do not stop at a match, so the last visible box with this key wins. Visibility is
    // asked for because a closed dialog can remain a child of the window.
    DateBox* box = nullptr;
    for (QDialog* dialog : page->window()->findChildren<QDialog*>())
        if (dialog->isVisible())
            for (RecordFields* fields : dialog->findChildren<RecordFields*>())
                if (DateBox* date = fields->dateBox(key); date && date->isVisible())
                    box = date;
    // A failed check returns from this helper alone, so a caller with further steps would carry on
    // after it.
    QVERIFY(box);
    // Worked out before the calendar opens, as a fixed target for both comparisons below. addDays
    // crosses month ends: 1 March gives the last day of February.
    const QDate before = box->value().addDays(-1);
    QTest::mouseClick(box->box()->trailingButton(), Qt::LeftButton);
    CalendarDialog* calendar = nullptr;
    // The dialog may appear only after events have been handled, so the lookup is repeated until
    // it is found and visible or the macro gives up. The assignment inside the condition leaves
    // the pointer of the last try for the lines below.
    QTRY_VERIFY((calendar = page->window()->findChild<CalendarDialog*>()) && calendar->isVisible());
    // QCalendarWidget shows its days in an inner table view that handles the arrow keys, so the
    // focus and the key go to that view.
    auto* days = calendar->calendar()->findChild<QTableView*>();
    QVERIFY(days);
    days->setFocus();
    QTest::keyClick(days, Qt::Key_Left);
    // This proves two things at once: the calendar opened on the box's own date, and the key moved
    // it one day back.
    QCOMPARE(calendar->selectedDate(), before);
    QPushButton* ok = nullptr;
    // The lookup stays within the calendar, so an OK button of the edit dialog beneath it cannot
    // be pressed by mistake. The text must match exactly.
    for (QPushButton* button : calendar->findChildren<QPushButton*>())
        if (button->text() == QLatin1String("OK"))
            ok = button;
    QVERIFY(ok);
    QTest::mouseClick(ok, Qt::LeftButton);
    // The box may take the date only after the calendar has closed, hence the retries. The edit
    // dialog is left open and unsaved; saving is a later step for the caller.
    QTRY_COMPARE(box->value(), before);
}

// The rows come in a few kinds. With otherUser and bothKept, two users change different fields and
// both changes must be in the body. With movedKept, the list is narrowed by movedSearch or
// searchFirst, then moveAway changes the record so that it no longer fits. With moveAway alone the
// record is deleted, so there is no body to check.
inline QList<RecordPage> campusPages()
{
    // Designated initializers must follow the order in which RecordPage declares its fields, or
    // the row does not compile. Fields left out keep their defaults, so a row states just what its
    // case needs.
    return {
        {.name = "Hostels",
         .location = "/hostel",
         .title = "Hostel",
         .list = "hostels",
         .paged = true,
         .prepare = copiesOfFirst("hostels", "hostelName"),
         .field = "hostelName",
         .save = "hostels",
         .fill = {"totalStudents=40", "totalRooms=10"},
         // The warden moves the first hostel while the office renames it.
         .otherUser = [](AdminApi api, QueryMap) -> QCoro::Task<void> {
             const Json hostels = co_await api.getMap("hostels");
             Json hostel = rowsOf(hostels).at(0);
             // The warden's field has to differ from editField. If both users wrote hostelName,
             // bothKept could not tell a merged save from one that overwrote the other.
             hostel["location"] = "Block Z";
             co_await api.put("hostels/" + asText(member(hostel, "id")), hostel);
         },
         .editField = "hostelName",
         .bothKept = [](const Json& sent) { QCOMPARE(asText(member(sent, "location")), QString("Block Z")); },
         .records = "hostels"},
        // The office searched "Iqbal" and edits the hostel's location while the warden renames
        // it out of that search.
        {.name = "Hostels, renamed out of the search",
         .location = "/hostel",
         .title = "Hostel",
         .save = "hostels",
         .editField = "location",
         .movedSearch = "Iqbal",
         .moveAway = [](AdminApi api) -> QCoro::Task<void> {
             // Unlike otherChanges, this loop goes on after a match, so every hostel with the name
             // is renamed, and it reports nothing when there is none.
             for (Json hostel : rowsOf(co_await api.getMap("hostels")))
                 if (asText(member(hostel, "hostelName")) == "Iqbal House") {
                     // The new name must not contain "Iqbal", or the hostel would stay within the
                     // search and the case would not arise.
                     hostel["hostelName"] = "Jinnah House";
                     co_await api.put("hostels/" + asText(member(hostel, "id")), hostel);
                 }
         },
         .movedKept = [](const Json& sent) {
             // An edit built on the row as first listed would send "Iqbal House" and fail here.
             QCOMPARE(asText(member(sent, "hostelName")), QString("Jinnah House"));
             // Without an editText the edit is expected to leave " 2" at the end of the old text.
             // Comparing the ending alone keeps the check free of the hostel's actual location.
             QVERIFY(asText(member(sent, "location")).endsWith(" 2"));
         }},
        // The hostel the office edits is deleted by the warden meanwhile: nothing is saved over it.
        {.name = "Hostels, deleted meanwhile",
         .location = "/hostel",
         .title = "Hostel",
         .save = "hostels",
         .editField = "location",
         .moveAway = [](AdminApi api) -> QCoro::Task<void> {
             // The same two calls as otherDeletesFirst("hostels"): read the list, then delete its
             // first row by id.
             const Json first = rowsOf(co_await api.getMap("hostels")).at(0);
             co_await api.del("hostels/" + asText(member(first, "id")));
         }},
        // The school's visitors, edited in a dialog over the register: an edit never sends the campus.
        {.name = "Visitors",
         .location = "/visitors",
         .title = "Visitor",
         .editField = "name",
         .records = "visitors",
         .formKeys = true},
        {.name = "Hostel Rooms",
         .location = "/hostel/room",
         .title = "Hostel Room",
         .list = "hostel-rooms",
         .paged = true,
         .prepare = copiesOfFirst("hostel-rooms", "floor"),
         .field = "floor",
         .save = "hostel-rooms",
         .fill = {"roomNo=7", "capacity=2"},
         // The warden changes the first room's capacity while the office renames its floor.
         .otherUser = [](AdminApi api, QueryMap) -> QCoro::Task<void> {
             const Json rooms = co_await api.getMap("hostel-rooms");
             Json room = rowsOf(rooms).at(0);
             // The 9 differs from the capacity of 2 that fill gives a new room, so the two cannot
             // be confused in the check.
             room["capacity"] = "9";
             co_await api.put("hostel-rooms/" + asText(member(room, "id")), room);
         },
         .editField = "floor",
         .bothKept = [](const Json& sent) { QCOMPARE(asText(member(sent, "capacity")), QString("9")); },
         .records = "hostel-rooms"},

        // The rooms of "Fatima" searched; the warden moves the room to Iqbal House while the
        // office corrects its floor.
        {.name = "Hostel Rooms, moved out of the search",
         .location = "/hostel/room",
         .title = "Hostel Room",
         .save = "hostel-rooms",
         .editField = "floor",
         .movedSearch = "Fatima",
         .moveAway = otherChanges("hostel-rooms", "hostelName", "Fatima House",
                                  [](Json& room) {
                                      // Id and name change together because the whole record is
                                      // sent back; with the id alone, "Fatima House" would return
                                      // beside another hostel's id.
                                      room["hostelId"] = 1;
                                      room["hostelName"] = "Iqbal House";
                                  }),
         .movedKept = [](const Json& sent) {
             QCOMPARE(sentText(sent, "hostelId"), QString("1"));
             QCOMPARE(sentText(sent, "hostelName"), QString("Iqbal House"));
             // The floor read "Ground" before the edit, and " 2" was added to it.
             QCOMPARE(sentText(sent, "floor"), QString("Ground 2"));
         }},
        {.name = "Hostel Rooms, deleted meanwhile",
         .location = "/hostel/room",
         .title = "Hostel Room",
         .save = "hostel-rooms",
         .editField = "floor",
         .moveAway = otherDeletesFirst("hostel-rooms")},
        // "Maryam" searched; the student's name is put right meanwhile while the office changes
        // her hostel fee.
        {.name = "Hostel Admission, renamed out of the search",
         .location = "/hostel/admission",
         .title = "Hostel Admission",
         .save = "hostel-admissions",
         .editField = "fee",
         .editText = "14000",
         .movedSearch = "Maryam",
         .moveAway = otherChanges("hostel-admissions", "studentName", "Maryam Iqbal",
                                  [](Json& admission) { admission["studentName"] = "Mariam Iqbal"; }),
         .movedKept = [](const Json& sent) {
             QCOMPARE(sentText(sent, "studentName"), QString("Mariam Iqbal"));
             // The fee is replaced by editText, since " 2" added to an amount would no longer read
             // as a number. The whole text can therefore be compared.
             QCOMPARE(sentText(sent, "fee"), QString("14000"));
         }},
        {.name = "Hostel Admission, deleted meanwhile",
         .location = "/hostel/admission",
         .title = "Hostel Admission",
         .save = "hostel-admissions",
         .editField = "fee",
         .editText = "14000",
         .moveAway = otherDeletesFirst("hostel-admissions")},
        // "Present" searched; the warden marks the student on leave while the office moves the
        // day back by one.
        {.name = "Hostel Attendance, changed out of the search",
         .location = "/hostel/attendance",
         .title = "Hostel Attendance",
         .save = "hostel-attendance",
         .change = [](QWidget* page) { pickDayBefore(page, "date"); },
         .movedSearch = "Present",
         .moveAway = otherChanges("hostel-attendance", "attendanceName", "Present",
                                  [](Json& mark) {
                                      // The type's id and its name are set as a pair, and
                                      // movedKept looks for both.
                                      mark["attendanceTypeId"] = 3;
                                      mark["attendanceName"] = "Leave";
                                  }),
         .movedKept = [](const Json& sent) {
             QCOMPARE(sentText(sent, "attendanceTypeId"), QString("3"));
             QCOMPARE(sentText(sent, "attendanceName"), QString("Leave"));
             // The picker goes back one day and the expected date lies two days before today, so
             // the record must be dated yesterday: on the 10th it reads the 9th and the edit sends
             // the 8th. left(10) keeps the yyyy-MM-dd part and drops any time after it.
             QCOMPARE(sentText(sent, "date").left(10), QDate::currentDate().addDays(-2).toString(Qt::ISODate));
         }},
        {.name = "Hostel Attendance, deleted meanwhile",
         .location = "/hostel/attendance",
         .title = "Hostel Attendance",
         .save = "hostel-attendance",
         .change = [](QWidget* page) { pickDayBefore(page, "date"); },
         .moveAway = otherDeletesFirst("hostel-attendance")},
        // "Father" searched; the warden puts the visitor's relationship right while the office
        // corrects the name.
        {.name = "Hostel Visitors, changed out of the search",
         .location = "/hostel/visitors",
         .title = "Visitors",
         .save = "hostel-visitors",
         .editField = "name",
         .movedSearch = "Father",
         .moveAway = otherChanges("hostel-visitors", "relationship", "Father",
                                  [](Json& visitor) { visitor["relationship"] = "Uncle"; }),
         .movedKept = [](const Json& sent) {
             QCOMPARE(sentText(sent, "relationship"), QString("Uncle"));
             // The relationship shows that the warden's change survived, and the name that the
             // office's edit still went out with it.
             QCOMPARE(sentText(sent, "name"), QString("Kamran Sheikh 2"));
         }},
        {.name = "Hostel Visitors, deleted meanwhile",
         .location = "/hostel/visitors",
         .title = "Visitors",
         .save = "hostel-visitors",
         .editField = "name",
         .moveAway = otherDeletesFirst("hostel-visitors")},
        // "Junior" searched; the librarian renames the library while the office changes its code.
        {.name = "Library, renamed out of the search",
         .location = "/library",
         .title = "Library",
         .save = "library/libraries",
         .editField = "code",
         .movedSearch = "Junior",
         .moveAway = otherChanges("library/libraries", "libraryName", "Junior Library",
                                  [](Json& library) { library["libraryName"] = "Primary Library"; }),
         .movedKept = [](const Json& sent) {
             QCOMPARE(sentText(sent, "libraryName"), QString("Primary Library"));
             // The code was "JL" before the edit added its " 2".
             QCOMPARE(sentText(sent, "code"), QString("JL 2"));
         }},
        {.name = "Library, deleted meanwhile",
         .location = "/library",
         .title = "Library",
         .save = "library/libraries",
         .editField = "code",
         .moveAway = otherDeletesFirst("library/libraries")},
        // "Jungle" searched; the librarian retitles the book while the office corrects its author.
        {.name = "Book List, retitled out of the search",
         .location = "/library/book-list",
         .title = "Book List",
         .save = "library/book-list",
         .editField = "author",
         .movedSearch = "Jungle",
         .moveAway = otherChanges("library/book-list", "title", "The Jungle Book",
                                  [](Json& book) { book["title"] = "Mowgli Stories"; }),
         .movedKept = [](const Json& sent) {
             QCOMPARE(sentText(sent, "title"), QString("Mowgli Stories"));
             QCOMPARE(sentText(sent, "author"), QString("Rudyard Kipling 2"));
         }},
        {.name = "Book List, deleted meanwhile",
         .location = "/library/book-list",
         .title = "Book List",
         .save = "library/book-list",
         .editField = "author",
         .moveAway = otherDeletesFirst("library/book-list")},
        // "Junior" searched; the librarian moves the copy to the main library while the office
        // changes its shelf.
        {.name = "Books Record, moved out of the search",
         .location = "/library/books-record",
         .title = "Books Record",
         .save = "library/book-records",
         .editField = "shelfNo",
         .movedSearch = "Junior",
         .moveAway = otherChanges("library/book-records", "library", "Junior Library",
                                  [](Json& copy) { copy["libraryId"] = 1; }),
         .movedKept = [](const Json& sent) {
             // The librarian's change sets libraryId and leaves the library text as it was, so the
             // id is what can show that the move was kept.
             QCOMPARE(sentText(sent, "libraryId"), QString("1"));
             // The shelf itself is "B2"; the second 2 comes from the edit.
             QCOMPARE(sentText(sent, "shelfNo"), QString("B2 2"));
         }},
        {.name = "Books Record, deleted meanwhile",
         .location = "/library/books-record",
         .title = "Books Record",
         .save = "library/book-records",
         .editField = "shelfNo",
         .moveAway = otherDeletesFirst("library/book-records")},
        // "Project" searched; the librarian rewrites the remarks while the office notes the
        // book's condition.
        {.name = "Books Issued To Students, changed out of the search",
         .location = "/library/issued",
         .title = "Books Issued To Students",
         .save = "library/issues",
         .editField = "bookCondition",
         .movedSearch = "Project",
         .moveAway = otherChanges("library/issues", "remarks", "Project work",
                                  [](Json& issue) { issue["remarks"] = "Returned late"; }),
         .movedKept = [](const Json& sent) {
             QCOMPARE(sentText(sent, "remarks"), QString("Returned late"));
             QCOMPARE(sentText(sent, "bookCondition"), QString("Good 2"));
         }},
        {.name = "Books Issued To Students, deleted meanwhile",
         .location = "/library/issued",
         .title = "Books Issued To Students",
         .save = "library/issues",
         .editField = "bookCondition",
         .moveAway = otherDeletesFirst("library/issues")},
        {.name = "Books Issued To Staff, changed out of the search",
         .location = "/library/issued-staff",
         .title = "Books Issued To Staff",
         .save = "library/staff-issues",
         .editField = "bookCondition",
         .movedSearch = "Class reference",
         .moveAway = otherChanges("library/staff-issues", "remarks", "Class reference",
                                  [](Json& issue) { issue["remarks"] = "Kept in the staff room"; }),
         .movedKept = [](const Json& sent) {
             // The search text of this row is the complete old remark, which otherChanges also
             // matches exactly. The new remark does not contain it, so the issue drops out of the
             // search.
             QCOMPARE(sentText(sent, "remarks"), QString("Kept in the staff room"));
             QCOMPARE(sentText(sent, "bookCondition"), QString("Good 2"));
         }},
        {.name = "Books Issued To Staff, deleted meanwhile",
         .location = "/library/issued-staff",
         .title = "Books Issued To Staff",
         .save = "library/staff-issues",
         .editField = "bookCondition",
         .moveAway = otherDeletesFirst("library/staff-issues")},
        // The register searched for "Sadia"; the gate puts her name right while the office adds
        // to the purpose of the visit.
        {.name = "Visitors, renamed out of the search",
         .location = "/visitors",
         .title = "Visitor",
         .save = "visitors",
         .editField = "description",
         .searchFirst = searchVisitors("Sadia"),
         .moveAway = otherChanges("visitors", "name", "Sadia Rehman",
                                  [](Json& visitor) { visitor["name"] = "Saima Rehman"; }),
         .movedKept = [](const Json& sent) {
             // This row narrows the register with searchFirst, through the screen's own name field
             // and button, where the other rows give a movedSearch. "Saima Rehman" no longer
             // contains the "Sadia" typed there.
             QCOMPARE(sentText(sent, "name"), QString("Saima Rehman"));
             QCOMPARE(sentText(sent, "description"), QString("Fee matter 2"));
         }},
        {.name = "Visitors, deleted meanwhile",
         .location = "/visitors",
         .title = "Visitor",
         .save = "visitors",
         .editField = "description",
         .moveAway = otherDeletesFirst("visitors")},
    };
}

}  // namespace zorvane::testing
