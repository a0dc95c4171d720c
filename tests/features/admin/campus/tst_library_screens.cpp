// The library pages as a user meets them against the fake server: what each list shows, the
// bodies its create form and edit dialog send, the copy and student choices and refused numbers.
#include "core/endpoints/admin_api.h"
#include "core/http/api_client.h"
#include "core/models/json_values.h"
#include "core/session/shell_context.h"
#include "fake_server/demo/demo_school.h"
#include "fake_server/fake_server.h"
#include "features/admin/campus/library_screens.h"
#include "shared/admin_ui/adaptive_data_table.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_dialog_widget.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/record_fields.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/student_search_dialog.h"
#include "shared/admin_ui/time_boxes.h"
#include "support/next_load.h"
#include "support/under_way.h"
#include "support/page_fixture.h"

#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTime>
#include <QtTest>

using namespace zorvane;
using namespace zorvane::fake;
using namespace zorvane::testing;

namespace {

// Answer for the lookups the create forms and dialogs choose from. Each list has two entries, so a
// test can tell the starting choice from a changed one. The staff ids 3 and 4 differ from their
// positions, which shows that ids are sent and not indexes. The second copy has its id as text,
// "2", so reading ids given as text is covered too.
const Json kLibraryLookups = {
    {"libraries", Json::array({Json{{"id", 1}, {"name", "Main Library"}}, Json{{"id", 2}, {"name", "Junior Library"}}})},
    {"books", Json::array({Json{{"id", 1}, {"name", "Geometry"}}, Json{{"id", 2}, {"name", "Algebra"}}})},
    {"copies", Json::array({Json{{"id", 1}, {"name", "Geometry"}, {"shelfNo", "A1"}},
                            Json{{"id", "2"}, {"name", "Algebra"}, {"shelfNo", "B2"}}})},
    {"staff", Json::array({Json{{"id", 3}, {"name", "Saba Rehman"}}, Json{{"id", 4}, {"name", "Adeel Anwar"}}})}};

// Travels through the data tables as a plain int, so the int columns need no metatype for it.
enum LibraryPage { Libraries, Books, Copies, StudentIssues, StaffIssues };

// Any value without a case of its own falls to the staff issues page, so a new page needs its case
// before the default or its rows would quietly test the wrong screen.
RecordScreen* makeLibraryScreen(int which)
{
    switch (which) {
    case Libraries: return new LibraryScreen;
    case Books: return new BookListScreen;
    case Copies: return new BooksRecordScreen;
    case StudentIssues: return new BooksIssuedScreen;
    default: return new BooksIssuedToStaffScreen;
    }
}

// Replaces TODAY in expected bodies, written as in 2024-03-05, because the issue date a fresh form
// sends changes with the day of the run.
QString libraryToday()
{
    return QDate::currentDate().toString(Qt::ISODate);
}

// The 24-hour form the time fields send, such as 14:30, not the "02:30 PM" the list shows.
QString libraryClockNow()
{
    return QTime::currentTime().toString("HH:mm");
}

}  // namespace

// Qt Test calls init before and cleanup after each test function and each data row, so no recorded
// request or answer carries over between rows. A test registers its answers first, then calls
// open, acts on the create form or a dialog, and reads the bodies back from the recorded requests.
class LibraryScreensTest : public QObject {
    Q_OBJECT

    PageFixture f;
    // Set by open and cleared in cleanup; the helpers below use it unchecked, so open has to come
    // first.
    RecordScreen* screen = nullptr;

    // Returns once the first rows are in and the create form exists, as the tests use both without
    // a null check. Answers must be registered before this call, since the screen loads while it
    // waits. A timeout here ends only this helper, but still marks the test as failed.
    void open(int which)
    {
        screen = f.open(makeLibraryScreen(which));
        QTRY_VERIFY(screen->grid() && screen->grid()->rows().has_value());
        QTRY_VERIFY(screen->createFields());
    }

    // Scripts one list for reading, creating and updating. The GET answer is fixed, so a reload
    // after a save lists the same rows again; tests therefore count requests and do not look for
    // changed rows. The PUT is matched by prefix, so a record with any id is answered. No DELETE
    // is scripted here.
    void serveList(const QString& path, const Json& rows)
    {
        f.server->onAdmin("GET", path.toUtf8(), FakeReply::json(200, Json{{"items", rows}, {"total", rows.size()}}));
        f.server->onAdmin("POST", path.toUtf8(), FakeReply::json(200, Json{{"id", 99}}));
        f.server->onPrefix("PUT", ("/api/admin/" + path + "/").toUtf8(), FakeReply::json(200, Json{{"id", 1}}));
    }

    // Presses a button in the first row's last column, where the actions are: action 0 edits and 1
    // deletes. With the ten book title headers the column is 9.
    void pressAction(int action)
    {
        const int column = int(screen->config().columnHeaders.size()) - 1;
        // The full qualification is needed, because this member hides the free function of the
        // same name and an unqualified call would find the member.
        zorvane::testing::pressAction(screen->grid()->table(), 0, column, action);
    }

    // Gives the edit dialog of the first row, or null when none appears in time, so callers check
    // the result before using it.
    FormDialog* openEdit()
    {
        pressAction(0);
        FormDialog* dialog = nullptr;
        // QTRY_VERIFY leaves with a plain return on failure, which does not compile in a function
        // returning a pointer. The lambda returns void and takes that return, and the dialog
        // pointer then stays null.
        [&] { QTRY_VERIFY((dialog = f.window->findChild<FormDialog*>())); }();
        return dialog;
    }

    // Only clicks. The request goes out later, so callers wait for the POST with a QTRY check
    // before reading it.
    void saveCreate()
    {
        QTest::mouseClick(screen->createSaveButton(), Qt::LeftButton);
    }

    // The demo school in place of the scripted server, signed in, with its campuses.
    void startDemo()
    {
        // init has already started the scripted server, so it is stopped first; cleanup then stops
        // the demo as it would the other.
        f.stop();
        f.startDemo();
    }

private slots:
    // The first campus, 4, is the one a new library is expected to carry as its campusId. The
    // lookups are registered for every test; one that needs others registers the same path again
    // before open.
    void init()
    {
        f.start({{4, "Campus A"}, {9, "Campus B"}});
        f.server->onAdmin("GET", "lookups/library-form", FakeReply::json(200, kLibraryLookups));
    }

    // Qt Test runs this after a failed test too, so the next one starts from a stopped fixture and
    // no stale screen pointer.
    void cleanup()
    {
        f.stop();
        screen = nullptr;
    }

    // Headers and cells are joined with "|", and the bodies are compared as text, so the order of
    // keys counts as well as their values. A step "key=text" types into a field, and "key#n" picks
    // the choice at position n counted from 0: "staffId#1" picks the second staff member, id 4.
    void listCreateEditDelete_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("headers");
        QTest::addColumn<QString>("cells");
        QTest::addColumn<QString>("deleteLabel");
        QTest::addColumn<QStringList>("createSteps");
        QTest::addColumn<QString>("createBody");
        QTest::addColumn<QStringList>("editSteps");
        QTest::addColumn<QString>("updateBody");

        // The list shows the server's display times; the dialog edits the "HH:mm" values.
        QTest::newRow("libraries")
            << int(Libraries) << "library/libraries"
            << R"({"id":3,"libraryName":"Main Library","code":"ML","openingTime":"08:00 AM","closingTime":"02:30 PM",)"
               R"("openingValue":"08:00","closingValue":"14:30","campusName":"Main Campus"})"
            << "Library Name|Code|Opening Time|Closing Time|Campus Name|Action"
            << "Main Library|ML|08:00 AM|02:30 PM|Main Campus" << "Main Library"
            << QStringList{"code= JL ", "libraryName=Junior Library"}
            << R"({"campusId":4,"code":"JL","libraryName":"Junior Library","openingTime":"NOW","closingTime":"NOW"})"
            << QStringList{"code=ML2"}
            << R"({"id":3,"libraryName":"Main Library","code":"ML2","openingTime":"08:00","closingTime":"14:30",)"
               R"("openingValue":"08:00","closingValue":"14:30","campusName":"Main Campus"})";
        // Every one of the seventeen keys goes, the accession number as a whole number and
        // the year as trimmed text; an edit sends the record as loaded with the change over it,
        // and the keys the record lacks as the form has them.
        QTest::newRow("book titles")
            << int(Books) << "library/book-list"
            << R"({"id":5,"accessionNo":1001,"classficationNo":"510","title":"Geometry","author":"Euclid",)"
               R"("publisher":"Dover","edition":"2nd","subject":"Maths","volumeNo":"1","language":"English","cornor":"East"})"
            << "AccessionNo|ClassficationNo|Title|Author|Publisher|Edition|Subject|VolumeNo|Language|action"
            << "1001|510|Geometry|Euclid|Dover|2nd|Maths|1|English" << "Geometry"
            << QStringList{"accessionNo= 12 ", "title=Algebra", "yearOfPublishing= 2019 "}
            << R"({"accessionNo":12,"classficationNo":"","title":"Algebra","author":"","publisher":"","edition":"",)"
               R"("subject":"","yearOfPublishing":"2019","volumeNo":"","language":"","pages":"","price":"","source":"",)"
               R"("presentPosition":"","remarks":"","translator":"","cornor":""})"
            << QStringList{"cornor=West"}
            << R"({"id":5,"accessionNo":1001,"classficationNo":"510","title":"Geometry","author":"Euclid","publisher":"Dover",)"
               R"("edition":"2nd","subject":"Maths","volumeNo":"1","language":"English","cornor":"West","yearOfPublishing":"",)"
               R"("pages":"","price":"","source":"","presentPosition":"","remarks":"","translator":""})";
        // The create picks nothing, so the first library and the first book go, both with id 1.
        // The edit changes only libraryId: the book id goes back as the text "2" it came as, and
        // the library name stays "Main Library" beside the new id 2. The entry date loses its time
        // in the list but keeps it in the update.
        QTest::newRow("copies")
            << int(Copies) << "library/book-records"
            << R"({"id":6,"libraryId":1,"libraryBookListId":"2","library":"Main Library","book":"Algebra","shelfNo":"B2",)"
               R"("entryDate":"2024-03-05T10:00:00"})"
            << "Library Name|Book Name|Shelf No|Entry Date|Action"
            << "Main Library|Algebra|B2|05/03/2024" << "Algebra (B2)"
            << QStringList{"shelfNo= C3 "}
            << R"({"libraryId":1,"libraryBookListId":1,"shelfNo":"C3"})"
            << QStringList{"libraryId#1"}
            << R"({"id":6,"libraryId":2,"libraryBookListId":"2","library":"Main Library","book":"Algebra","shelfNo":"B2",)"
               R"("entryDate":"2024-03-05T10:00:00"})";
        // No student picked: no "studentId"; the dates an issue has are sent again.
        QTest::newRow("issues to students")
            << int(StudentIssues) << "library/issues"
            << R"({"id":8,"libraryBookRecordId":2,"bookname":"Algebra","studentId":10,"regNo":"GVS-1932",)"
               R"("studentName":"Daniyal","bookCondition":"Good","issuedDate":"2024-03-05","dueDate":"2024-03-19",)"
               R"("returnDate":null,"remarks":"Term"})"
            << "Book Name|Student Name|Book Condition|Issued Date|Due Date|Return Date|Remarks|Action"
            << "Algebra|Daniyal|Good|05/03/2024|19/03/2024||Term" << "Algebra - Daniyal"
            << QStringList{"bookCondition=New", "remarks= Lent "}
            << R"({"libraryBookRecordId":1,"bookCondition":"New","issuedDate":"TODAY","remarks":"Lent"})"
            << QStringList{"remarks=Returned"}
            << R"({"id":8,"libraryBookRecordId":2,"bookname":"Algebra","studentId":10,"regNo":"GVS-1932",)"
               R"("studentName":"Daniyal","bookCondition":"Good","issuedDate":"2024-03-05","dueDate":"2024-03-19",)"
               R"("returnDate":null,"remarks":"Returned"})";
        // A due date that cannot be read shows as an empty cell, yet the update returns "not a
        // date" untouched. A create carries no dueDate or returnDate key while those are empty.
        // Picking the second copy changes the id to 2 and leaves the loaded bookname as it was.
        QTest::newRow("issues to staff")
            << int(StaffIssues) << "library/staff-issues"
            << R"({"id":9,"libraryBookRecordId":1,"bookname":"Geometry","staffId":3,"staffName":"Saba Rehman",)"
               R"("bookCondition":"Fair","issuedDate":"2024-03-01","dueDate":"not a date","returnDate":"2024-03-10","remarks":"Ok"})"
            << "Book Name|Teacher Name|Book Condition|Issued Date|Due Date|Return Date|Remarks|Action"
            << "Geometry|Saba Rehman|Fair|01/03/2024||10/03/2024|Ok" << "Geometry - Saba Rehman"
            << QStringList{"staffId#1", "bookCondition=Good", "remarks=Reference"}
            << R"({"libraryBookRecordId":1,"staffId":4,"bookCondition":"Good","issuedDate":"TODAY","remarks":"Reference"})"
            << QStringList{"libraryBookRecordId#1"}
            << R"({"id":9,"libraryBookRecordId":2,"bookname":"Geometry","staffId":3,"staffName":"Saba Rehman",)"
               R"("bookCondition":"Fair","issuedDate":"2024-03-01","dueDate":"not a date","returnDate":"2024-03-10","remarks":"Ok"})";
    }

    // Takes one page through its whole round: first load, create, edit, and a delete that is
    // cancelled. The request counts build on one another, so the steps cannot be reordered without
    // changing the expected numbers.
    void listCreateEditDelete()
    {
        QFETCH(int, which);
        QFETCH(QString, path);
        QFETCH(QString, row);
        QFETCH(QString, headers);
        QFETCH(QString, cells);
        QFETCH(QString, deleteLabel);
        QFETCH(QStringList, createSteps);
        QFETCH(QString, createBody);
        QFETCH(QStringList, editSteps);
        QFETCH(QString, updateBody);

        const QString collection = "/api/admin/" + path;
        const QByteArray collectionPath = collection.toUtf8();
        const Json record = Json::parse(row.toStdString());
        serveList(path, Json::array({record}));
        // Read before the screen opens, because a time field takes its minute when the form is
        // filled, which may be earlier than the minute at the check.
        const QString before = libraryClockNow();
        open(which);

        // Exactly one load on opening, with an empty search, page 1 and 15 rows to a page.
        const QList<RecordedRequest> loads = f.server->requestsTo("GET", collectionPath);
        QCOMPARE(loads.size(), 1);
        QCOMPARE(loads.at(0).queryPairs(),
                 (QList<QPair<QString, QString>>{{"search", ""}, {"page", "1"}, {"pageSize", "15"}}));
        QCOMPARE(screen->config().columnHeaders.join('|'), headers);
        QStringList shown;
        const auto& rowCells = screen->grid()->table()->table()->rows().at(0).cells;
        // Leaves out the last cell, which holds the actions. Adding to i and not subtracting from
        // the unsigned size keeps an empty row from wrapping round to a huge bound.
        for (std::size_t i = 0; i + 1 < rowCells.size(); ++i)
            shown << rowCells.at(i).text;
        QCOMPARE(shown.join('|'), cells);

        fillIn(screen->createFields(), createSteps);
        saveCreate();
        QTRY_COMPARE(f.sentWith("POST").size(), 1);
        QCOMPARE(f.sentWith("POST").at(0).path(), collection);
        const Json posted = f.sentWith("POST").at(0).json();
        // The opening and closing times start at the clock's minute when the form was filled.
        const QString now = QString::fromStdString(posted.value("openingTime", std::string()));
        QString expected = QString(createBody).replace("TODAY", libraryToday());
        // The minute may turn during the test: with 09:59 before opening and 10:00 now, a posted
        // 09:59 or 10:00 is accepted. With any other time NOW stays in the expected text and the
        // comparison fails. Pages without times post no openingTime, so nothing is replaced.
        if (now == before || now == libraryClockNow())
            expected.replace("NOW", now);
        QCOMPARE(QString::fromStdString(posted.dump()), expected);
        // The second GET is the reload after the create, and it asks for the first page.
        QTRY_COMPARE(f.server->requestsTo("GET", collectionPath).size(), 2);
        QCOMPARE(f.server->requestsTo("GET", collectionPath).at(1).queryValue("page"), std::optional<QString>("1"));

        FormDialog* dialog = openEdit();
        QVERIFY(dialog);
        QCOMPARE(dialog->titleLabel()->text(), screen->config().editDialogTitle);
        fillIn(dialog->fields(), editSteps);
        // Set up before the click, so that the rows the save brings in are noticed however soon
        // they arrive.
        testing::NextRows reloaded(screen->grid());
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sentWith("PUT").size(), 1);
        // The id goes in the path as well as in the body: record 3 of the libraries is put to
        // library/libraries/3.
        QCOMPARE(f.sentWith("PUT").at(0).path(), collection + "/" + QString::number(record["id"].get<int>()));
        QCOMPARE(QString::fromStdString(f.sentWith("PUT").at(0).json().dump()), updateBody);
        QTRY_VERIFY(!f.window->findChild<FormDialog*>());
        // The save's fresh read of the record's page, then the reload.
        QTRY_COMPARE(f.server->requestsTo("GET", collectionPath).size(), 4);
        // The delete below presses a button in the table, so it waits for the new rows; otherwise
        // the press could land on a row about to be replaced.
        QTRY_VERIFY(reloaded.shown());

        pressAction(1);
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()));
        QCOMPARE(prompt->messageLabel()->text(), deleteLabel);
        QTest::mouseClick(prompt->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!f.window->findChild<ConfirmPrompt*>());
        // Checked after the prompt has gone, when cancelling has run its course.
        QCOMPARE(f.sentWith("DELETE").size(), 0);
    }

    // The confirmed side of the delete that listCreateEditDelete cancels.
    void deleteSendsTheIdAndReloads()
    {
        f.server->onAdmin("GET", "library/book-list",
                        FakeReply::json(200, Json{{"items", Json::array({Json{{"id", 5}, {"title", "Geometry"}}})}, {"total", 1}}));
        // Registered for the exact path with id 5.
        f.server->onAdmin("DELETE", "library/book-list/5", FakeReply::json(200, Json{{"message", "Deleted."}}));
        open(Books);
        pressAction(1);
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()));
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sentWith("DELETE").size(), 1);
        QCOMPARE(f.sentWith("DELETE").at(0).path(), QString("/api/admin/library/book-list/5"));
        // One load from opening and one after the delete.
        QTRY_COMPARE(f.server->requestsTo("GET", "/api/admin/library/book-list").size(), 2);
        QTRY_VERIFY(f.snacks.contains("Library record deleted successfully."));
    }

    void copyLabels()
    {
        QStringList shown;
        // The ids come out as numbers, even for the copy whose id was given as text.
        for (const auto& [id, label] : libraryCopyOptions(kLibraryLookups))
            shown << QString::number(id) + ":" + label;
        QCOMPARE(shown, (QStringList{"1:Geometry (Shelf A1)", "2:Algebra (Shelf B2)"}));
        // Lookups without a "copies" key give an empty list, not an error.
        QVERIFY(libraryCopyOptions(Json::object()).isEmpty());
    }

    // A number that does not read as one is refused under its field and nothing is sent; an
    // empty accession number goes as 0 and spaces around a number are dropped.
    void accessionAndYear_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        // Holds the value as JSON text, so a number and a string can be told apart: 40 for a
        // number, and two quote marks for an empty string. Refused rows leave it unused.
        QTest::addColumn<QString>("sentAs");
        QTest::newRow("accession A-12") << "accessionNo" << "A-12" << true << "";
        QTest::newRow("accession empty") << "accessionNo" << "" << false << "0";
        QTest::newRow("accession  40 ") << "accessionNo" << " 40 " << false << "40";
        QTest::newRow("year 2019a") << "yearOfPublishing" << "2019a" << true << "";
        QTest::newRow("year empty") << "yearOfPublishing" << "" << false << R"("")";
    }

    void accessionAndYear()
    {
        QFETCH(QString, key);
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        QFETCH(QString, sentAs);
        // The POST is scripted to succeed even for the refused rows, so a form that did send would
        // show up in the recorded requests.
        serveList("library/book-list", Json::array());
        open(Books);
        RecordFields* form = screen->createFields();
        // An empty typed value makes the step "accessionNo=", which leaves the field blank.
        fillIn(form, {"title=Algebra", key + "=" + typed});
        saveCreate();
        if (refused) {
            // The wait for the message comes first, so the count of zero below is taken after the
            // save has been handled. The typed text must still be there for correcting.
            QTRY_COMPARE(form->textField(key)->errorText(), std::optional<QString>("Enter a number"));
            QCOMPARE(form->textField(key)->text(), typed);
            QCOMPARE(f.sentWith("POST").size(), 0);
            return;
        }
        QTRY_COMPARE(f.sentWith("POST").size(), 1);
        // Looks at the one key under test; listCreateEditDelete compares the whole body.
        QCOMPARE(QString::fromStdString(f.sentWith("POST").at(0).json()[key.toStdString()].dump()), sentAs);
    }

    // Without lookups a choice starts empty and a create leaves its key out.
    void emptyLookupsSendNoChoice_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("body");
        QTest::newRow("copies") << int(Copies) << "library/book-records" << QStringList{"shelfNo=B2"}
                                << R"({"shelfNo":"B2"})";
        // The date is still sent, since it comes from the form and not from the lookups.
        QTest::newRow("issues to staff") << int(StaffIssues) << "library/staff-issues"
                                         << QStringList{"bookCondition=Good", "remarks=x"}
                                         << R"({"bookCondition":"Good","issuedDate":"TODAY","remarks":"x"})";
    }

    void emptyLookupsSendNoChoice()
    {
        QFETCH(int, which);
        QFETCH(QString, path);
        QFETCH(QStringList, steps);
        QFETCH(QString, body);
        // Libraries and copies are empty lists while books and staff are left out altogether, so
        // the rows cover both ways a lookup can have nothing to offer.
        f.server->onAdmin("GET", "lookups/library-form",
                        FakeReply::json(200, Json{{"libraries", Json::array()}, {"copies", Json::array()}}));
        serveList(path, Json::array());
        open(which);
        fillIn(screen->createFields(), steps);
        saveCreate();
        QTRY_COMPARE(f.sentWith("POST").size(), 1);
        QCOMPARE(QString::fromStdString(f.sentWith("POST").at(0).json().dump()), QString(body).replace("TODAY", libraryToday()));
    }

    // After a create the form starts again from the first copy and staff member and today.
    void createStartsAfresh()
    {
        serveList("library/staff-issues", Json::array());
        open(StaffIssues);
        RecordFields* form = screen->createFields();
        // Takes the second copy and the second staff member, ids 2 and 4, so a form that kept its
        // choices would differ from one that went back to 1 and 3.
        fillIn(form, {"libraryBookRecordId#1", "staffId#1", "bookCondition=Good", "remarks=x"});
        saveCreate();
        QTRY_COMPARE(f.sentWith("POST").size(), 1);
        // Asks the screen for its form each time and does not use the earlier pointer, so the
        // check holds even if the form is built anew. The first check waits for the reset; the
        // next two can then read at once.
        QTRY_COMPARE(screen->createFields()->choiceBox("staffId")->value(), std::optional<qint64>(3));
        QCOMPARE(screen->createFields()->choiceBox("libraryBookRecordId")->value(), std::optional<qint64>(1));
        QCOMPARE(screen->createFields()->textField("remarks")->text(), QString());
        QTRY_VERIFY(f.snacks.contains("Book issue saved."));
    }

    // The student field searches the student pick list and sends the picked id.
    void studentIsPickedBySearch()
    {
        serveList("library/issues", Json::array());
        // The scripted answer is the same whatever is searched, so the test has to look at the
        // recorded query to know that the typed text was sent.
        f.server->onAdmin("GET", "lookups/student-pick",
                        FakeReply::json(200, Json{{"items", Json::array({Json{{"id", 10},
                                                                              {"registrationNo", "GVS-1932"},
                                                                              {"name", "Daniyal Sheikh"},
                                                                              {"fatherName", "Kamran"}}})}}));
        open(StudentIssues);
        RecordFields* form = screen->createFields();
        QCOMPARE(form->choiceBox("libraryBookRecordId")->items().at(1).second, QString("Algebra (Shelf B2)"));
        // Emits the field's signal directly, which needs no mouse position or focus.
        Q_EMIT form->studentBox("studentId")->pressed();
        StudentSearchDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = f.window->findChild<StudentSearchDialog*>()));
        QTest::keyClicks(dialog->searchField()->lineEdit(), "Dan");
        QTRY_COMPARE(dialog->resultList()->count(), 1);
        const QList<RecordedRequest> asks = f.server->requestsTo("GET", "/api/admin/lookups/student-pick");
        // Searches typed one after another may go out together on kept connections and reach
        // the server in either order.
        QVERIFY(std::any_of(asks.begin(), asks.end(),
                            [](const RecordedRequest& ask) { return ask.queryValue("search") == QString("Dan"); }));
        // Position 0 in the results, which is safe to pick only after the wait for one result
        // above.
        dialog->choose(0);
        // The field shows the registration number and name, while the body below carries the id 10
        // as a number.
        QTRY_COMPARE(form->studentBox("studentId")->text(), QString("GVS-1932 - Daniyal Sheikh"));
        fillIn(form, {"bookCondition=Good", "remarks=x"});
        saveCreate();
        QTRY_COMPARE(f.sentWith("POST").size(), 1);
        QCOMPARE(f.sentWith("POST").at(0).json()["studentId"], Json(10));
    }

    // An issue without a student opens with an empty field and its update sends none; the
    // dialog shows the held student otherwise.
    void issueWithoutStudent()
    {
        // The record has no student and no dates, so the save below, made with nothing changed,
        // shows what the dialog adds by itself.
        serveList("library/issues",
                  Json::array({Json{{"id", 8}, {"libraryBookRecordId", 2}, {"bookname", "Algebra"}, {"bookCondition", "Good"},
                                    {"remarks", "r"}}}));
        open(StudentIssues);
        FormDialog* dialog = openEdit();
        QVERIFY(dialog);
        QCOMPARE(dialog->fields()->studentBox("studentId")->text(), QString());
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sentWith("PUT").size(), 1);
        QVERIFY(!f.sentWith("PUT").at(0).json().contains("studentId"));
    }

    // The server may leave out the edit times: the fields show nothing, and the update sends the
    // times as the school wrote them.
    void libraryWithoutTimeValues()
    {
        // Has a display time for opening but no openingValue, and nothing at all for closing.
        serveList("library/libraries",
                  Json::array({Json{{"id", 3}, {"libraryName", "Main"}, {"code", "M"}, {"openingTime", "08:00 AM"}}}));
        open(Libraries);
        FormDialog* dialog = openEdit();
        QVERIFY(dialog);
        QCOMPARE(dialog->fields()->timeBox("openingTime")->box()->text(), QString());
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sentWith("PUT").size(), 1);
        // The blank time fields neither overwrite "08:00 AM" nor add a closingTime key. Where the
        // record has an openingValue, as in the "libraries" row, the update sends that value as
        // openingTime instead.
        QCOMPARE(QString::fromStdString(f.sentWith("PUT").at(0).json().dump()), QString(R"({"id":3,"libraryName":"Main","code":"M","openingTime":"08:00 AM"})"));
    }

    // A refused save keeps what was typed and shows the server's error under its field.
    void refusedSaveKeepsTheForm()
    {
        serveList("library/book-records", Json::array());
        // Replaces the successful POST answer from serveList, so it has to come after that call.
        f.server->onAdmin("POST", "library/book-records",
                        FakeReply::json(422, Json{{"error", "Check the shelf."}, {"errors", Json{{"shelfNo", Json::array({"Shelf taken."})}}}}));
        open(Copies);
        RecordFields* form = screen->createFields();
        fillIn(form, {"shelfNo=B2"});
        saveCreate();
        // The message listed for shelfNo goes under that field, and the general one goes to the
        // snack with "error: " in front.
        QTRY_COMPARE(form->textField("shelfNo")->errorText(), std::optional<QString>("Shelf taken."));
        QCOMPARE(form->textField("shelfNo")->text(), QString("B2"));
        QTRY_VERIFY(f.snacks.contains("error: Check the shelf."));
        // The button has to work again, or the corrected form could not be sent.
        QVERIFY(screen->createSaveButton()->isEnabled());
    }

    // The demo school keeps a saved issue: the reload lists it with the picked student and the
    // book of the chosen copy.
    void demoSchoolKeepsAnIssue()
    {
        // Has to come before open, so that the screen loads from the demo school and not from the
        // scripted answers.
        startDemo();
        open(StudentIssues);
        // The check is relative to this count, so it does not depend on how many issues the demo
        // school starts with.
        const std::int64_t before = screen->grid()->total();
        RecordFields* form = screen->createFields();
        Q_EMIT form->studentBox("studentId")->pressed();
        StudentSearchDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = f.window->findChild<StudentSearchDialog*>()));
        QTest::keyClicks(dialog->searchField()->lineEdit(), "Daniyal");
        QTRY_COMPARE(dialog->resultList()->count(), 1);
        dialog->choose(0);
        // No copy is picked, so the one the form starts on is sent; the book title expected below
        // belongs to it.
        fillIn(form, {"bookCondition=Good", "remarks=Reading week"});
        saveCreate();
        QTRY_COMPARE(screen->grid()->total(), before + 1);
        // Without loaded rows this gives an empty list, and the search below then fails the test
        // instead of reading an empty optional.
        const JsonRows rows = screen->grid()->rows().value_or(JsonRows{});
        // Looks for the issue anywhere among the rows, so the order of the list does not matter.
        // All three values must be in the same row.
        QVERIFY(std::any_of(rows.begin(), rows.end(), [](const Json& row) {
            return row.value("studentName", std::string()) == "Daniyal Sheikh"
                   && row.value("bookname", std::string()) == "Oxford English Dictionary"
                   && row.value("remarks", std::string()) == "Reading week";
        }));
    }
};

// Supplies main and the application object that widgets need. The moc include after it is required
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(LibraryScreensTest)
#include "tst_library_screens.moc"
