// The hostel pages as a user meets them against the fake server: what each list shows, the
// bodies its create form and edit dialog send, the room choices and refused numbers.
#include "core/endpoints/admin_api.h"
#include "core/http/api_client.h"
#include "core/models/json_values.h"
#include "core/session/shell_context.h"
#include "fake_server/fake_server.h"
#include "features/admin/campus/hostel_screens.h"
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
#include "support/under_way.h"
#include "support/page_fixture.h"

#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace zorvane;
using namespace zorvane::fake;
using namespace zorvane::testing;

namespace {

// Drives five hostel record pages against a fake server, from the loaded list through the create
// form and the edit dialog to the delete prompt, and compares the JSON sent with the text
// expected. A test registers its answers, calls open() with a page number, fills fields through
// step strings and presses Save, then reads the recorded requests. The lookups here feed the
// hostel, room and attendance choices and are also passed straight to hostelRoomOptions(). They
// hold ids and capacities both as numbers and as text, so the code under test has to read either
// form.
const Json kHostelLookups = {
    {"hostels", Json::array({Json{{"id", 1}, {"name", "Iqbal House"}}, Json{{"id", 2}, {"name", "Fatima House"}}})},
    {"rooms", Json::array({Json{{"id", 1}, {"name", "A-1"}, {"hostelId", 1}, {"capacity", "4"}, {"occupants", 2}},
                           Json{{"id", 2}, {"name", "A-2"}, {"hostelId", 1}, {"capacity", 4}, {"occupants", 4}},
                           Json{{"id", 3}, {"name", "B-1"}, {"hostelId", "2"}, {"capacity", "3"}, {"occupants", 4}},
                           Json{{"id", 4}, {"name", "A-3"}, {"hostelId", 1}, {"capacity", 4.0}, {"occupants", 0}}})},
    {"attendanceTypes",
     Json::array({Json{{"id", 1}, {"name", "Present"}}, Json{{"id", 2}, {"name", "Absent"}}, Json{{"id", 3}, {"name", "Leave"}}})}};

// The numbers are those of the tests' "which" column: 0 hostels, 1 rooms, 2 admissions, 3
// attendance, 4 visitors. Everything outside 0 to 3 gives the visitor page, so a new page needs
// its own case ahead of the default.
RecordScreen* makeHostelScreen(int which)
{
    switch (which) {
    case 0: return new HostelScreen;
    case 1: return new HostelRoomScreen;
    case 2: return new HostelAdmissionScreen;
    case 3: return new HostelAttendanceScreen;
    default: return new HostelVisitorScreen;
    }
}

// Takes the place of the word TODAY in the expected create bodies, which cannot name a fixed day
// because this reads the real date. The form is year first, such as 2024-03-05.
QString hostelToday()
{
    return QDate::currentDate().toString(Qt::ISODate);
}

}  // namespace

// A slot ending in _data fills the rows for the test it is named after. init and cleanup run
// around each row, so the request counts start from nothing every time.
class HostelScreensTest : public QObject {
    Q_OBJECT

    PageFixture f;
    RecordScreen* screen = nullptr;

    // Waits for the list's rows as well as the create form, because tests press buttons in the
    // first row. A failed wait returns from here only, and the test goes on.
    void open(int which)
    {
        screen = f.open(makeHostelScreen(which));
        QTRY_VERIFY(screen->grid() && screen->grid()->rows().has_value());
        QTRY_VERIFY(screen->createFields());
    }

    // Acts on row 0. The call must be qualified: inside the class the plain name finds this
    // two-argument member, which hides the free function.
    void pressAction(int column, int action) { zorvane::testing::pressAction(screen->grid()->table(), 0, column, action); }

    FormDialog* openEdit()
    {
        // The action buttons sit in the last column, so the index is the header count less one:
        // five data columns and the actions make six headers and index 5.
        const int actions = int(screen->config().columnHeaders.size()) - 1;
        pressAction(actions, 0);
        FormDialog* dialog = nullptr;
        // On failure QTRY_VERIFY expands to a bare return, which does not compile in a function
        // that returns a pointer. The lambda takes that return instead, and dialog stays null, so
        // callers check it before use.
        [&] { QTRY_VERIFY((dialog = f.window->findChild<FormDialog*>())); }();
        return dialog;
    }

private slots:
    void init()
    {
        // Campus 4 comes first and no step picks a campus, which is why the expected hostel bodies
        // carry campusId 4.
        f.start({{4, "Campus A"}, {9, "Campus B"}});
        // Registered before a page is opened, since the forms draw their choices from it.
        f.server->onAdmin("GET", "lookups/hostel-form", FakeReply::json(200, kHostelLookups));
    }

    void cleanup()
    {
        screen = nullptr;
        f.stop();
    }

    // A row carries a whole round: the record as the server holds it, the cells and delete text it
    // must show, and the steps and body for create and for edit. In a step, key=text types into a
    // field and key#n picks the choice at index n, counted from 0: attendanceTypeId#2 picks Leave,
    // id 3.
    void listCreateEditDelete_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("row");
        // Cell texts joined with |, without the action column. A trailing | stands for an empty
        // last cell.
        QTest::addColumn<QString>("cells");
        QTest::addColumn<QString>("deleteLabel");
        QTest::addColumn<QStringList>("createSteps");
        // Compared as dumped text, so the order of the keys counts, and 12 differs from "12".
        QTest::addColumn<QString>("createBody");
        QTest::addColumn<QStringList>("editSteps");
        QTest::addColumn<QString>("updateBody");

        // Outer blanks are dropped: " 40 " goes as "40". Both counts go as text on create, while
        // in the edit an untouched 5 stays a number and an untouched "30" stays text.
        QTest::newRow("hostels")
            << 0 << "hostels"
            << R"({"id":7,"campusName":"Campus A","hostelName":"Old","totalStudents":"30","totalRooms":5,"location":"X"})"
            << "Campus A|Old|30|5|X" << "Old"
            << QStringList{"hostelName=  Iqbal House ", "totalStudents= 40 ", "totalRooms=12", "location=Block C"}
            << R"({"campusId":4,"hostelName":"Iqbal House","totalStudents":"40","totalRooms":"12","location":"Block C"})"
            << QStringList{"hostelName=New"}
            << R"({"id":7,"campusName":"Campus A","hostelName":"New","totalStudents":"30","totalRooms":5,"location":"X"})";
        // A count the school wrote as a number goes back as a number when edited; a null left
        // alone stays null.
        QTest::newRow("hostels, a count loaded as a number")
            << 0 << "hostels"
            << R"({"id":7,"campusName":"Campus A","hostelName":"Old","totalStudents":"30","totalRooms":5,"location":null})"
            << "Campus A|Old|30|5|" << "Old"
            << QStringList{"hostelName=Iqbal House", "totalStudents=40", "totalRooms=12", "location=Block C"}
            << R"({"campusId":4,"hostelName":"Iqbal House","totalStudents":"40","totalRooms":"12","location":"Block C"})"
            << QStringList{"totalRooms= 6"}
            << R"({"id":7,"campusName":"Campus A","hostelName":"Old","totalStudents":"30","totalRooms":6,"location":null})";
        // The room number goes as a number but the capacity as text. No step picks a hostel, so
        // hostelId 1 in the create body shows that the form starts on the first hostel of the
        // lookups; the loaded record's own hostel 2 goes back unchanged.
        QTest::newRow("rooms")
            << 1 << "hostel-rooms"
            << R"({"id":3,"hostelId":2,"hostelName":"Iqbal House","roomNo":12,"floor":"First","capacity":"3"})"
            << "Iqbal House|12|First|3" << "Room 12 (Iqbal House)"
            << QStringList{"roomNo=12", "floor=Ground", "capacity= 4 "}
            << R"({"hostelId":1,"roomNo":12,"floor":"Ground","capacity":"4"})"
            << QStringList{"floor=Second"}
            << R"({"id":3,"hostelId":2,"hostelName":"Iqbal House","roomNo":12,"floor":"Second","capacity":"3"})";
        // The registration number is text; an empty fee goes as 0; an edit sends the record as
        // loaded with only the fee changed (its day as the school wrote it).
        QTest::newRow("admissions")
            << 2 << "hostel-admissions"
            << R"({"id":5,"hostelId":1,"roomId":2,"roomNo":"A-2","regNo":"GVS-1654","studentName":"Maryam","expelled":true,)"
               R"("admissionDate":"2024-03-05T00:00:00","fee":1500})"
            << "GVS-1654|Maryam (removed)|A-2|05/03/2024|1500" << "GVS-1654 - Maryam"
            << QStringList{"roomId#0", "regNo=GVS-1932"}
            << R"({"hostelId":1,"roomId":1,"regNo":"GVS-1932","admissionDate":"TODAY","fee":0})"
            << QStringList{"fee=1600"}
            << R"({"id":5,"hostelId":1,"roomId":2,"roomNo":"A-2","regNo":"GVS-1654","studentName":"Maryam","expelled":true,)"
               R"("admissionDate":"2024-03-05T00:00:00","fee":1600})";
        // The create form starts on the first hostel, today's date and the first attendance type.
        // The edit moves attendanceTypeId from 2 to 3, yet attendanceName still says Absent,
        // because the rest of the record goes back as it was loaded.
        QTest::newRow("attendance")
            << 3 << "hostel-attendance"
            << R"({"id":9,"hostelId":1,"hostel":"Iqbal House","regNo":"GVS-1932","attendanceName":"Absent",)"
               R"("attendanceTypeId":2,"date":"2024-03-05"})"
            << "Iqbal House|GVS-1932|Absent|05/03/2024" << "GVS-1932 - 05/03/2024"
            << QStringList{"regNo=GVS-1932"}
            << R"({"hostelId":1,"regNo":"GVS-1932","date":"TODAY","attendanceTypeId":1})"
            << QStringList{"attendanceTypeId#2"}
            << R"({"id":9,"hostelId":1,"hostel":"Iqbal House","regNo":"GVS-1932","attendanceName":"Absent",)"
               R"("attendanceTypeId":3,"date":"2024-03-05"})";
        // An unreadable date shows nothing, and goes back as the school wrote it.
        QTest::newRow("visitors")
            << 4 << "hostel-visitors"
            << R"({"id":4,"regNo":"GVS-1932","studentName":"Daniyal","name":"Kamran","relationship":"Father","cnic":"1",)"
               R"("date":"soon"})"
            << "GVS-1932|Daniyal|Kamran|Father|1|" << "Kamran"
            << QStringList{"name=Kamran Sheikh", "relationship=Father"}
            << R"({"hostelId":1,"name":"Kamran Sheikh","relationship":"Father","cnic":"","date":"TODAY","regNo":""})"
            << QStringList{"cnic=35202"}
            << R"({"id":4,"regNo":"GVS-1932","studentName":"Daniyal","name":"Kamran","relationship":"Father","cnic":"35202",)"
               R"("date":"soon"})";
    }

    // The phases run on one open page and build on each other: list, create, edit, delete. Each
    // waits for the reload set off by the one before it, so their order matters.
    void listCreateEditDelete()
    {
        QFETCH(int, which);
        QFETCH(QString, path);
        QFETCH(QString, row);
        QFETCH(QString, cells);
        QFETCH(QString, deleteLabel);
        QFETCH(QStringList, createSteps);
        QFETCH(QString, createBody);
        QFETCH(QStringList, editSteps);
        QFETCH(QString, updateBody);

        const QString collection = "/api/admin/" + path;
        const QByteArray collectionPath = collection.toUtf8();
        f.server->onAdmin("GET", path.toUtf8(),
                        FakeReply::json(200, Json{{"items", Json::array({Json::parse(row.toStdString())})}, {"total", 1}}));
        f.server->onAdmin("POST", path.toUtf8(), FakeReply::json(200, Json{{"id", 99}}));
        // Registered by prefix because an update's path ends in the record's id, as in hostels/7.
        f.server->onPrefix("PUT", collectionPath + "/", FakeReply::json(200, Json{{"id", 1}}));
        open(which);

        const QList<RecordedRequest> loads = f.server->requestsTo("GET", collectionPath);
        // Exactly one load: a page that asked twice while opening would fail here.
        QCOMPARE(loads.size(), 1);
        QCOMPARE(loads.at(0).queryPairs(),
                 (QList<QPair<QString, QString>>{{"search", ""}, {"page", "1"}, {"pageSize", "15"}}));
        QStringList shown;
        const auto& rowCells = screen->grid()->table()->table()->rows().at(0).cells;
        // Stops before the last cell, which belongs to the action buttons. Written as i + 1 <
        // size() because size() - 1 is unsigned and would wrap round to a huge value for a row
        // without cells.
        for (std::size_t i = 0; i + 1 < rowCells.size(); ++i)
            shown << rowCells.at(i).text;
        QCOMPARE(shown.join('|'), cells);

        fillIn(screen->createFields(), createSteps);
        QTest::mouseClick(screen->createSaveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sentWith("POST").size(), 1);
        QCOMPARE(f.sentWith("POST").at(0).path(), collection);
        QCOMPARE(QString::fromStdString(f.sentWith("POST").at(0).json().dump()), QString(createBody).replace("TODAY", hostelToday()));
        // A saved record makes the page read its list again, which is the second GET.
        QTRY_COMPARE(f.server->requestsTo("GET", collectionPath).size(), 2);

        FormDialog* dialog = openEdit();
        QVERIFY(dialog);
        QCOMPARE(dialog->titleLabel()->text(), screen->config().editDialogTitle);
        fillIn(dialog->fields(), editSteps);
        // By now the server holds a second record too: the list reloaded after the save shows it.
        Json rowAdded = Json::parse(row.toStdString());
        // The same record under another id, so the row count alone tells the reloaded list from
        // the earlier one.
        rowAdded["id"] = 98;
        // Swapped before Save is pressed, so the reload that follows the save is the first to see
        // two records.
        f.server->onAdmin("GET", path.toUtf8(),
                        FakeReply::json(200, Json{{"items", Json::array({Json::parse(row.toStdString()), rowAdded})},
                                                  {"total", 2}}));
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sentWith("PUT").size(), 1);
        QCOMPARE(f.sentWith("PUT").at(0).path(), collection + "/" + QString::number(Json::parse(row.toStdString())["id"].get<int>()));
        QCOMPARE(QString::fromStdString(f.sentWith("PUT").at(0).json().dump()), updateBody);
        QTRY_VERIFY(!f.window->findChild<FormDialog*>());
        // What the user waits for before the next press: the list as it now stands.
        QTRY_COMPARE(screen->grid()->table()->rowCount(), 2);

        // Action 1 is delete; openEdit() uses action 0 of the same column.
        pressAction(int(screen->config().columnHeaders.size()) - 1, 1);
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()));
        QCOMPARE(prompt->messageLabel()->text(), deleteLabel);
        QTest::mouseClick(prompt->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!f.window->findChild<ConfirmPrompt*>());
        // Cancelling closes the prompt and sends no request, so the test needs no answer for
        // DELETE.
        QCOMPARE(f.sentWith("DELETE").size(), 0);
    }

    void roomLabels_data()
    {
        QTest::addColumn<int>("hostel");
        QTest::addColumn<int>("held");  // 0: none
        QTest::addColumn<QStringList>("labels");

        // A-3's capacity 4.0 is four places.
        QTest::newRow("create") << 1 << 0 << QStringList{"A-1 (2 free)", "A-2 (0 free)", "A-3 (4 free)"};
        QTest::newRow("edit of the admission holding the full room")
            << 1 << 2 << QStringList{"A-1 (2 free)", "A-2 (1 free)", "A-3 (4 free)"};
        // Three places less four occupants is shown as -1 and not cut off at 0, and hostelId "2"
        // still matches hostel 2.
        QTest::newRow("over capacity, hostel id as text") << 2 << 0 << QStringList{"B-1 (-1 free)"};
        // No room in the lookups belongs to hostel 5, so the result is an empty list.
        QTest::newRow("hostel without rooms") << 5 << 0 << QStringList{};
    }

    // Calls the option builder directly, without a page. Free places are capacity less occupants,
    // plus one in the room the admission already holds: A-2 gives 4 - 4 = 0, or 1 when held is 2.
    void roomLabels()
    {
        QFETCH(int, hostel);
        QFETCH(int, held);
        QFETCH(QStringList, labels);
        QStringList shown;
        // A held value of 0 is passed on as nullopt, meaning that no place is added back for a
        // room.
        for (const auto& [id, label] :
             hostelRoomOptions(kHostelLookups, hostel, held ? std::optional<qint64>(held) : std::nullopt))
            shown << label;
        QCOMPARE(shown, labels);
        // Without a hostel no rooms are offered, rather than the rooms of every hostel.
        QVERIFY(hostelRoomOptions(kHostelLookups, std::nullopt, std::nullopt).isEmpty());
    }

    // A capacity typed on the Rooms form with a decimal point goes to the school as typed; held
    // so, it counts as its whole places on the admission page: an empty room is never full.
    void aCapacityTypedWithADecimalPointCountsItsPlaces_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("occupants");
        QTest::addColumn<QString>("label");
        QTest::newRow("4.0, empty") << "4.0" << 0 << "C-1 (4 free)";
        QTest::newRow("4.0, one in it") << "4.0" << 1 << "C-1 (3 free)";
        QTest::newRow("4.00, empty") << "4.00" << 0 << "C-1 (4 free)";
        // The fraction is dropped and not rounded: 4.5 with nobody in it shows 4 free, where
        // rounding up would show 5.
        QTest::newRow("4.5, empty: half a place is none") << "4.5" << 0 << "C-1 (4 free)";
        QTest::newRow("4, empty") << "4" << 0 << "C-1 (4 free)";
    }
    // Follows one value across two pages: the rooms form sends it, the lookups hand it back
    // exactly as sent, and the admission form turns it into a label.
    void aCapacityTypedWithADecimalPointCountsItsPlaces()
    {
        QFETCH(QString, typed);
        QFETCH(int, occupants);
        QFETCH(QString, label);
        f.server->onAdmin("GET", "hostel-rooms", FakeReply::json(200, Json{{"items", Json::array()}, {"total", 0}}));
        f.server->onAdmin("POST", "hostel-rooms", FakeReply::json(200, Json{{"id", 31}}));
        open(1);
        fillIn(screen->createFields(), {"roomNo=31", "floor=Ground", "capacity=" + typed});
        QTest::mouseClick(screen->createSaveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sentWith("POST").size(), 1);
        const Json capacity = f.sentWith("POST").at(0).json()["capacity"];
        // Compares with a JSON string, so the number 4 or a shortened "4" would fail for a typed
        // 4.0.
        QCOMPARE(capacity, Json(typed.toStdString()));

        // The school's lists now hold the room with its capacity as it was sent.
        Json lookups = kHostelLookups;
        // Leaves a single room, under hostel 1 because the admission form starts on that hostel.
        lookups["rooms"] = Json::array(
            {Json{{"id", 31}, {"name", "C-1"}, {"hostelId", 1}, {"capacity", capacity}, {"occupants", occupants}}});
        f.server->onAdmin("GET", "lookups/hostel-form", FakeReply::json(200, lookups));
        f.server->onAdmin("GET", "hostel-admissions", FakeReply::json(200, Json{{"items", Json::array()}, {"total", 0}}));
        // Drops the first window before the second page opens. Do not use screen between this line
        // and open(2), which sets it again.
        f.window.reset();
        open(2);
        QCOMPARE(screen->createFields()->choiceBox("roomId")->items(), (PickDropdown::Items{{31, label}}));
    }

    // The room follows the hostel: another hostel clears the chosen room, so none is sent; the
    // edit dialog counts the admission's own place as free.
    void admissionRoomFollowsTheHostel()
    {
        f.server->onAdmin("GET", "hostel-admissions",
                        FakeReply::json(200, Json{{"items", Json::array({Json{{"id", 5}, {"hostelId", 1}, {"roomId", 2},
                                                                              {"regNo", "GVS-1654"}}})},
                                                  {"total", 1}}));
        f.server->onAdmin("POST", "hostel-admissions", FakeReply::json(200, Json{{"id", 99}}));
        open(2);
        RecordFields* form = screen->createFields();
        // A-1, A-2 and A-3 belong to hostel 1, where the form starts; B-1 belongs to hostel 2.
        QCOMPARE(form->choiceBox("roomId")->items().size(), 3);
        // The order matters: A-2 is chosen first and Fatima House, id 2, after it, so there is a
        // choice to clear.
        fillIn(form, {"roomId#1", "hostelId#1"});
        QCOMPARE(form->choiceBox("roomId")->items(), (PickDropdown::Items{{3, "B-1 (-1 free)"}}));
        QCOMPARE(form->choiceBox("roomId")->value(), std::nullopt);
        fillIn(form, {"regNo=GVS-1932"});
        QTest::mouseClick(screen->createSaveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sentWith("POST").size(), 1);
        // The key is absent, not null, and the form still goes out without a room.
        QVERIFY(!f.sentWith("POST").at(0).json().contains("roomId"));
        QCOMPARE(f.sentWith("POST").at(0).json()["hostelId"], Json(2));

        FormDialog* dialog = openEdit();
        QVERIFY(dialog);
        // Index 1 is A-2, which the record holds. It is full at 4 of 4, and giving back the
        // admission's own place leaves 1 free.
        QCOMPARE(dialog->fields()->choiceBox("roomId")->items().at(1).second, QString("A-2 (1 free)"));
        QCOMPARE(dialog->fields()->choiceBox("roomId")->value(), std::optional<qint64>(2));
        // The create form takes a typed registration number, but an edit only displays it.
        QVERIFY(dialog->fields()->textField("regNo")->lineEdit()->isReadOnly());
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    }

    // A number that does not read as a whole number is refused under its field and nothing is
    // sent; the typed text stays.
    void unreadableNumbersAreRefused_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("typed");
        QTest::newRow("room number 12a") << 1 << "hostel-rooms" << "roomNo" << "12a";
        QTest::newRow("fee 15.5") << 2 << "hostel-admissions" << "fee" << "15.5";
        // This count is sent as text, yet it must still read as a whole number.
        QTest::newRow("total strengths forty") << 0 << "hostels" << "totalStudents" << "forty";
    }

    void unreadableNumbersAreRefused()
    {
        QFETCH(int, which);
        QFETCH(QString, path);
        QFETCH(QString, key);
        QFETCH(QString, typed);
        f.server->onAdmin("GET", path.toUtf8(), FakeReply::json(200, Json{{"items", Json::array()}, {"total", 0}}));
        f.server->onAdmin("POST", path.toUtf8(), FakeReply::json(200, Json{{"id", 99}}));
        open(which);
        RecordFields* form = screen->createFields();
        // Fills the one field under test and leaves the others as the form opened them.
        fillIn(form, {key + "=" + typed});
        QTest::mouseClick(screen->createSaveButton(), Qt::LeftButton);
        // Awaited first because the message shows that the press has been handled; counting
        // requests before that would prove nothing.
        QTRY_COMPARE(form->textField(key)->errorText(), std::optional<QString>("Enter a number"));
        QCOMPARE(f.sentWith("POST").size(), 0);
        QCOMPARE(form->textField(key)->text(), typed);
    }
};

// Supplies main() and runs the slots above; the moc include after it brings in the meta-object
// code for the class defined in this source file.
QTEST_MAIN(HostelScreensTest)
#include "tst_hostel_screens.moc"
