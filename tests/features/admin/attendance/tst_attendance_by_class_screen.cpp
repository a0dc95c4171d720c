// Attendance by class: the search of the chosen class-section, the statuses shown, the
// checks before a save, the body a save sends (ticks in tick order, the listed class-section,
// the date shown at Save) and what a failure keeps.
#include "attendance_fixture.h"

#include "shared/admin_ui/criteria_picker.h"
#include "features/admin/attendance/attendance_by_class_screen.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/status_lines.h"
#include "support/next_load.h"

using namespace zorvane;
using namespace zorvane::attendance_test;

namespace {

// Drives the screen against a scripted server: a test opens it, picks a class and section,
// searches, ticks lines, picks a status and presses Save, then compares the requests the server
// recorded and the messages in `f.snacks`. The fixture and the screen pointer are shared by the
// tests; `init` sets up the replies before a screen opens and `cleanup` drops both afterwards. The
// order matters, since lines can be ticked only once a search has filled the table, and a status
// chosen only once the types have arrived.
Json students()
{
    // One line for each way a status can come: the number 3, the text "3", null, and 9, which is
    // not among the types 1 to 3 of `typesReply()`. The last student also has no admissionId,
    // which a save sends as 0.
    return Json{{"items", Json::array({
                              Json{{"admissionId", 7}, {"registrationNo", "R-7"}, {"name", "Ali"}, {"fatherName", "Umar"}, {"typeId", 3}},
                              Json{{"admissionId", 8}, {"registrationNo", "R-8"}, {"name", "Hina"}, {"typeId", "3"}},
                              Json{{"admissionId", 9}, {"registrationNo", "R-9"}, {"name", "Sana"}, {"typeId", nullptr}},
                              Json{{"registrationNo", "R-10"}, {"name", "Omar"}, {"typeId", 9}},
                          })}};
}

}  // namespace

class AttendanceByClassScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    // Null until a test opens a screen. `table`, `search` and `pressSave` use it without a check,
    // so opening comes first in every test.
    AttendanceByClassScreen* screen = nullptr;

    // Returns only when the class lookups are in and the drop holds the three types of
    // `typesReply()`. Tests where the types come late or from the demo school open the screen
    // themselves, as this wait would not suit them.
    void open(bool edit = false)
    {
        screen = f.open(new AttendanceByClassScreen(edit));
        QTRY_VERIFY(screen->picker() && screen->picker()->classLookups().has_value());
        QTRY_COMPARE(screen->list()->typeDrop()->items().size(), 3);
    }
    // "Class 4" with section "A" is the pair that the requests carry as classSectionId 101.
    void chooseClass(const QString& name)
    {
        choose(screen->picker()->classDrop(), name);
        choose(screen->picker()->sectionDrop(), "A");
    }
    GridTable* table() { return screen->list()->table(); }
    // On return the rows are in the table and the "found" message is gone, so a test can tick at
    // once and compare `f.snacks` from an empty list.
    void search() { searchList(f, screen, "attendance/class"); }
    // Only clicks and does not wait. The caller waits for the message or the request that the
    // click should lead to.
    void pressSave() { QTest::mouseClick(screen->list()->saveButton(), Qt::LeftButton); }

private slots:
    // Qt Test runs this before each test function and before each data row, so replies changed by
    // one test do not reach the next. A test changes a reply by registering the same method and
    // path again.
    void init()
    {
        f.start();
        f.server->onAdmin("GET", "lookups/attendance-types", FakeReply::json(200, typesReply()));
        f.server->onAdmin("GET", "attendance/class", FakeReply::json(200, students()));
        f.server->onAdmin("PUT", "attendance/class", FakeReply::empty(200));
    }
    void cleanup()
    {
        f.stop();
        screen = nullptr;
    }

    // The edit variant puts "Father's Name" before "Status", which moves the status from column 2
    // to column 3. Tests that read statuses pick the column by the variant they open.
    void theVariants_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("headers");
        QTest::newRow("by class") << false << "Attendance By Class" << QStringList{"Reg No", "Name", "Status"};
        QTest::newRow("edit") << true << "Edit Student Attendance"
                              << QStringList{"Reg No", "Name", "Father's Name", "Status"};
    }
    void theVariants()
    {
        QFETCH(bool, edit);
        QFETCH(QString, title);
        QFETCH(QStringList, headers);
        open(edit);
        QCOMPARE(screen->findChild<PageHeader*>()->title(), title);
        QCOMPARE(table()->headers(), headers);
        QCOMPARE(screen->list()->prompt()->text(), QString("Choose the class and press Search."));
        QVERIFY(screen->list()->prompt()->isVisible());
        QVERIFY(!table()->isVisible());
        QVERIFY(!screen->list()->saveButton()->isVisible());
        QVERIFY(!screen->list()->typeDrop()->isVisible());
    }

    void searchNeedsTheClassSection()
    {
        open();
        QTest::mouseClick(screen->searchButton(), Qt::LeftButton);
        // No class was chosen, so the press ends in a message. Waiting for it first means the
        // press has been handled by the time the request list is checked for being empty.
        QTRY_COMPARE(f.snacks, QStringList{"error: Choose the campus, class and section."});
        QVERIFY(f.sent("GET", "attendance/class").isEmpty());
    }

    // "typeId" as a number or the text of one names the type; null, absent or unknown: "".
    void theStatusesOfTheListedStudents()
    {
        // The edit variant is needed here because only it shows the father's name. Just the first
        // student has one, so column 2 is empty for the other three.
        open(true);
        chooseClass("Class 4");
        screen->dateBox()->setValue(QDate(2024, 5, 6));
        search();
        const RecordedRequest request = f.sent("GET", "attendance/class").at(0);
        QCOMPARE(request.queryValue("classSectionId"), std::optional<QString>("101"));
        QCOMPARE(request.queryValue("date"), std::optional<QString>("2024-05-06"));
        QCOMPARE(columnTexts(table(), 2), (QStringList{"Umar", "", "", ""}));
        // 3 and "3" both find "Leave"; null and the unknown 9 leave the cell empty rather than
        // showing a raw id.
        QCOMPARE(columnTexts(table(), 3), (QStringList{"Leave", "Leave", "", ""}));
        QVERIFY(screen->list()->saveButton()->isVisible());
    }

    void anEmptyClassSaysSo()
    {
        // Registered before the screen opens, in place of the four students from `init`. With no
        // lines there is nothing to save, so Save stays hidden even after a search that succeeded.
        f.server->onAdmin("GET", "attendance/class", FakeReply::json(200, Json{{"items", Json::array()}}));
        open();
        chooseClass("Class 1");
        search();
        QCOMPARE(table()->emptyLabel()->text(), QString("No record found."));
        QVERIFY(!screen->list()->saveButton()->isVisible());
    }

    void saveChecksBeforeSending()
    {
        open();
        chooseClass("Class 1");
        search();
        // Neither a tick nor a type is there yet, and only the missing student is reported: ticks
        // are checked before the type.
        pressSave();
        QTRY_COMPARE(f.snacks, QStringList{"error: Select at least one student."});
        tick(table(), 0);
        pressSave();
        // The messages pile up in `f.snacks`, so the second is awaited by the count and read at
        // index 1.
        QTRY_COMPARE(f.snacks.size(), 2);
        QCOMPARE(f.snacks.at(1), QString("error: Choose the attendance type."));
        QVERIFY(f.sent("PUT", "attendance/class").isEmpty());
    }

    // Ticks go in the order made; the header box ticks every line from the first.
    void theBodyOfASave_data()
    {
        QTest::addColumn<QList<int>>("ticks");  // -1: the header box
        QTest::addColumn<QString>("entries");
        // Positions 2, 0, 1 are the students 9, 7 and 8, and the entries follow that order, not
        // the order of the table.
        QTest::newRow("2, 0, 1") << QList<int>{2, 0, 1}
                                 << R"([{"admissionId":9,"typeId":3},{"admissionId":7,"typeId":3},{"admissionId":8,"typeId":3}])";
        // Position 1 is ticked, then 3, then 1 is unticked and ticked again, which moves it behind
        // 3. The entries are therefore 0 (the student without an id) and then 8.
        QTest::newRow("untick and again") << QList<int>{1, 3, 1, 1}
                                          << R"([{"admissionId":0,"typeId":3},{"admissionId":8,"typeId":3}])";
        QTest::newRow("header box") << QList<int>{2, -1}
                                    << R"([{"admissionId":7,"typeId":3},{"admissionId":8,"typeId":3},{"admissionId":9,"typeId":3},{"admissionId":0,"typeId":3}])";
    }
    void theBodyOfASave()
    {
        QFETCH(QList<int>, ticks);
        QFETCH(QString, entries);
        open();
        chooseClass("Class 4");
        search();
        // A later class and date: the class-section stays the listed one, the date is the one shown.
        chooseClass("Class 1");
        screen->dateBox()->setValue(QDate(2024, 5, 7));
        // Remembers which lines are on, so that a position named again unticks its line. The
        // header box does not update it, so -1 has to be the last entry of a data row.
        QSet<int> on;
        for (int position : ticks) {
            if (position < 0) {
                tickAll(table());
                continue;
            }
            const bool tickIt = !on.contains(position);
            if (tickIt)
                on.insert(position);
            else
                on.remove(position);
            tick(table(), position, tickIt);
        }
        choose(screen->list()->typeDrop(), "Leave");
        pressSave();
        // The second GET is the reload that follows a successful save, so once it is there the PUT
        // has been recorded and `at(0)` can be read.
        QTRY_COMPARE(f.sent("GET", "attendance/class").size(), 2);
        // The body is compared as text, so the order of the keys counts as well as their values.
        QCOMPARE(bodyText(f.sent("PUT", "attendance/class").at(0)),
                 R"({"classSectionId":101,"date":"2024-05-07","entries":)" + entries + "}");
        QTRY_COMPARE(f.snacks, QStringList{"Attendance successfully saved for selected students."});
        // The reload lists the class-section saved for, whatever is chosen since.
        QCOMPARE(f.sent("GET", "attendance/class").at(1).queryValue("classSectionId"), std::optional<QString>("101"));
        // The reload empties the ticks but leaves the chosen type at 3, ready for the next group
        // of students.
        QTRY_VERIFY(screen->list()->ticks().isEmpty());
        QCOMPARE(screen->list()->chosenType(), std::optional<qint64>(3));
    }

    // The types arrive after the user searched and ticked: the statuses get their names and
    // the ticks stay, since only a search empties them.
    void ticksMadeBeforeTheTypesArriveStay()
    {
        f.server->onAdmin("GET", "lookups/attendance-types", FakeReply::json(200, typesReply()).withDelay(1000));
        // Opened without `open()`, which would wait for the delayed types and so defeat the test.
        screen = f.open(new AttendanceByClassScreen(false));
        QTRY_VERIFY(screen->picker() && screen->picker()->classLookups().has_value());
        chooseClass("Class 4");
        search();
        tick(table(), 2);
        tick(table(), 0);
        // Guards the premise: had the types arrived already, the checks below would pass without
        // showing that a late arrival keeps the ticks.
        QVERIFY2(screen->list()->typeDrop()->items().isEmpty(), "the types came before the ticks");
        QTRY_COMPARE(screen->list()->typeDrop()->items().size(), 3);
        QCOMPARE(columnTexts(table(), 2), (QStringList{"Leave", "Leave", "", ""}));
        QCOMPARE(screen->list()->ticks(), (QList<int>{2, 0}));
        choose(screen->list()->typeDrop(), "Present");
        pressSave();
        QTRY_COMPARE(f.sent("PUT", "attendance/class").size(), 1);
        // No date was set, so the body carries today's. The ticks 2, 0 give the students 9 and 7,
        // both with type 1 for "Present".
        QCOMPARE(bodyText(f.sent("PUT", "attendance/class").at(0)),
                 R"({"classSectionId":101,"date":")" + QDate::currentDate().toString("yyyy-MM-dd") +
                     R"(","entries":[{"admissionId":9,"typeId":1},{"admissionId":7,"typeId":1}]})");
    }

    void aFailedSaveKeepsTicksAndType()
    {
        f.server->onAdmin("PUT", "attendance/class", FakeReply::json(400, Json{{"error", "Date is closed."}}));
        open();
        chooseClass("Class 4");
        search();
        tick(table(), 1);
        tick(table(), 0);
        choose(screen->list()->typeDrop(), "Absent");
        pressSave();
        QTRY_COMPARE(f.snacks, QStringList{"error: Date is closed."});
        // Save has to be usable again after the failure, so that the user can retry with the ticks
        // and type still in place.
        QTRY_VERIFY(screen->list()->saveButton()->isEnabled());
        QCOMPARE(screen->list()->ticks(), (QList<int>{1, 0}));
        QCOMPARE(screen->list()->chosenType(), std::optional<qint64>(2));
        // Still the one GET of the search: a failed save does not reload, which is why the four
        // lines stay.
        QCOMPARE(f.sent("GET", "attendance/class").size(), 1);
        QCOMPARE(table()->rowCount(), 4);
    }

    // The rows of the search before leave at once; what failed stands in their place with
    // "Try again", which reads the same class-section again.
    void aFailedSearchSaysWhatFailedWithTryAgain()
    {
        open();
        chooseClass("Class 4");
        search();
        f.server->onAdmin("GET", "attendance/class", FakeReply::json(400, Json{{"error", "Class list is down."}}));
        // Clicked directly because `search()` also checks that the list has loaded, which cannot
        // hold for a failing reply.
        QTest::mouseClick(screen->searchButton(), Qt::LeftButton);
        LoadSign* sign = screen->list()->editor()->sign();
        QTRY_COMPARE(sign->state(), LoadSign::State::Failed);
        QCOMPARE(sign->errorBox()->messageLabel()->text(), QString("Class list is down."));
        QVERIFY(!table()->isVisible());
        QVERIFY(!screen->list()->saveButton()->isEnabled());
        // The good reply has to be in place before the retry is pressed, since the retry sends a
        // new request.
        f.server->onAdmin("GET", "attendance/class", FakeReply::json(200, students()));
        QTest::mouseClick(sign->errorBox()->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(table()->isVisible());
        QCOMPARE(table()->rowCount(), 4);
        QCOMPARE(f.sent("GET", "attendance/class").last().queryValue("classSectionId"), std::optional<QString>("101"));
    }

    // The demo school keeps what is saved for the date: the reload shows it.
    void theDemoSchoolKeepsTheAttendance()
    {
        // `init` has already started the scripted server, so it is stopped before the demo school
        // takes over.
        f.stop();
        f.startDemo();
        screen = f.open(new AttendanceByClassScreen(false));
        QTRY_VERIFY(screen->picker() && screen->picker()->classLookups().has_value());
        QTRY_VERIFY(!screen->list()->typeDrop()->items().isEmpty());
        // Class and section names are read from the drops instead of being written here, so the
        // test does not depend on what the demo school calls them.
        const auto classes = screen->picker()->classDrop()->items();
        QVERIFY(!classes.isEmpty());
        choose(screen->picker()->classDrop(), classes.first().second);
        const auto sections = screen->picker()->sectionDrop()->items();
        QVERIFY(!sections.isEmpty());
        choose(screen->picker()->sectionDrop(), sections.first().second);
        // Not `search()`, because that drops the "found" message which is checked below.
        QTest::mouseClick(screen->searchButton(), Qt::LeftButton);
        QTRY_VERIFY(table()->rowCount() > 0);
        // The search says what it found.
        QTRY_COMPARE(f.snacks, QStringList{foundText(table()->rowCount())});
        f.snacks.clear();
        tick(table(), 0);
        choose(screen->list()->typeDrop(), "Late");
        // Created before the press, so that the load it watches for is the one the save sets off.
        // Without that wait the cell could still show the status from before.
        testing::NextLoad reloaded(screen->list()->editor());
        pressSave();
        QTRY_COMPARE(f.snacks, QStringList{"Attendance successfully saved for selected students."});
        // The lines read again after the save.
        QTRY_VERIFY(reloaded.ended());
        QCOMPARE(cellText(table(), 0, 2), QString("Late"));
    }
};

// Supplies `main()` with the application object that widgets need. The class has Q_OBJECT inside a
// .cpp file, so the generated .moc has to be included after it.
QTEST_MAIN(AttendanceByClassScreenTest)
#include "tst_attendance_by_class_screen.moc"
