// Attendance by selected class: the search of the campus, the counts shown, the body a save
// sends (the listed campus, the date and time shown at Save, ticks in tick order) and the
// silent search without a campus.
#include "attendance_fixture.h"

#include "shared/admin_ui/criteria_picker.h"
#include "features/admin/attendance/attendance_by_selected_class_screen.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_editor.h"
#include "support/next_load.h"

using namespace zorvane;
using namespace zorvane::attendance_test;

namespace {

// Runs the screen that marks whole classes at once: a search lists the class-sections of a campus
// with their counts, ticks choose some of them, and Save posts one status for all. The tests
// script the server's replies in `init`, act through the widgets, and compare the recorded
// requests, the cells and the messages. A search has to come before any tick, and each test opens
// its own screen on the shared fixture.
Json classSectionRows()
{
    // The first line has every count, the second only a total and an id given as text. Together
    // they show that a count of 0 is displayed while an absent one leaves its cell empty, and that
    // "12" is sent as the number 12.
    return Json{{"items", Json::array({
                              Json{{"id", 11}, {"className", "Class 1"}, {"sectionName", "A"}, {"total", 30}, {"present", 25},
                                   {"absent", 2}, {"leave", 1}, {"late", 2}, {"noAttendance", 0}},
                              Json{{"id", "12"}, {"className", "Class 2"}, {"sectionName", "B"}, {"total", 20}},
                          })}};
}

}  // namespace

class AttendanceBySelectedClassScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    AttendanceBySelectedClassScreen* screen = nullptr;

    // Waits for the picker and the three types only. No class lookups are awaited, as the tests
    // here choose nothing but a campus.
    void open()
    {
        screen = f.open(new AttendanceBySelectedClassScreen);
        QTRY_VERIFY(screen->picker());
        QTRY_COMPARE(screen->list()->typeDrop()->items().size(), 3);
    }
    GridTable* table() { return screen->list()->table(); }
    void search() { searchList(f, screen, "attendance/selected-classes"); }
    void pressSave() { QTest::mouseClick(screen->list()->saveButton(), Qt::LeftButton); }

private slots:
    // The GET reply is the same before and after a save, so with this server the counts do not
    // change. Only the demo school test can show that saved attendance is counted.
    void init()
    {
        f.start();
        f.server->onAdmin("GET", "lookups/attendance-types", FakeReply::json(200, typesReply()));
        f.server->onAdmin("GET", "attendance/selected-classes", FakeReply::json(200, classSectionRows()));
        f.server->onAdmin("POST", "attendance/selected-classes", FakeReply::empty(200));
    }
    void cleanup()
    {
        f.stop();
        screen = nullptr;
    }

    void beforeAndAfterASearch()
    {
        open();
        QCOMPARE(screen->findChild<PageHeader*>()->title(), QString("Attendance By Selected Class"));
        QCOMPARE(screen->list()->prompt()->text(), QString("Choose the date and press Search."));
        QVERIFY(screen->list()->prompt()->isVisible());
        QVERIFY(!table()->isVisible());
        QVERIFY(!screen->list()->saveButton()->isVisible());
        screen->dateBox()->setValue(QDate(2024, 5, 6));
        search();
        const RecordedRequest request = f.sent("GET", "attendance/selected-classes").at(0);
        QCOMPARE(request.queryValue("date"), std::optional<QString>("2024-05-06"));
        // No campus was chosen by the test, so 1 is the one the picker starts with.
        QCOMPARE(request.queryValue("campusId"), std::optional<QString>("1"));
        QCOMPARE(columnTexts(table(), 2), (QStringList{"30", "20"}));
        // Column 7 is noAttendance: the 0 of the first class is shown as "0", and the second
        // class, which has no such count, shows nothing.
        QCOMPARE(columnTexts(table(), 7), (QStringList{"0", ""}));
        QVERIFY(screen->list()->saveButton()->isVisible());
        // The same screen searches again, now with an empty list, so Save has to go from visible
        // back to hidden.
        f.server->onAdmin("GET", "attendance/selected-classes", FakeReply::json(200, Json{{"items", Json::array()}}));
        search();
        QCOMPARE(table()->emptyLabel()->text(), QString("No record found."));
        QVERIFY(!screen->list()->saveButton()->isVisible());
    }

    void withoutACampusNothingIsAsked()
    {
        // Starts the fixture over with an empty list in place of its default, which leaves the
        // screen without a campus. The types are registered again because `open()` waits for them.
        f.start({});
        f.server->onAdmin("GET", "lookups/attendance-types", FakeReply::json(200, typesReply()));
        open();
        QTest::mouseClick(screen->searchButton(), Qt::LeftButton);
        // That nothing happens cannot be awaited with a QTRY macro, so the test lets things settle
        // before it checks that there was no request and no message.
        f.settle();
        QVERIFY(f.sent("GET", "attendance/selected-classes").isEmpty());
        QVERIFY(f.snacks.isEmpty());
    }

    void saveChecksBeforeSending()
    {
        open();
        search();
        // With neither ticks nor type, only the missing class is reported. The type is asked for
        // on the second press, once a line is ticked.
        pressSave();
        QTRY_COMPARE(f.snacks, QStringList{"error: Select at least one class."});
        tick(table(), 1);
        pressSave();
        QTRY_COMPARE(f.snacks.size(), 2);
        QCOMPARE(f.snacks.at(1), QString("error: Choose the attendance type."));
        QVERIFY(f.sent("POST", "attendance/selected-classes").isEmpty());
    }

    // The campus is the listed one; date and time are those shown at Save.
    void theBodyOfASave_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QList<int>>("ticks");
        QTest::addColumn<QString>("body");
        // The early hour shows that the time is padded to "07:05"; the other row shows the 24-hour
        // form and that ticking position 1 first puts 12 before 11.
        QTest::newRow("07:05, 11 then 12") << QTime(7, 5) << QList<int>{0, 1}
                                         << R"({"date":"2024-05-06","time":"07:05","campusId":2,"typeId":1,"classSectionIds":[11,12]})";
        QTest::newRow("14:30, 12 then 11") << QTime(14, 30) << QList<int>{1, 0}
                                         << R"({"date":"2024-05-06","time":"14:30","campusId":2,"typeId":1,"classSectionIds":[12,11]})";
    }
    void theBodyOfASave()
    {
        QFETCH(QTime, time);
        QFETCH(QList<int>, ticks);
        QFETCH(QString, body);
        open();
        choose(screen->picker()->campusDrop(), "City");
        search();
        // The list was read for "City", campus 2, and "Main" is chosen only afterwards. The body
        // must still say 2, because the ticked classes belong to the listed campus.
        choose(screen->picker()->campusDrop(), "Main");
        screen->dateBox()->setValue(QDate(2024, 5, 6));
        screen->timeBox()->setValue(time);
        for (int position : ticks)
            tick(table(), position);
        choose(screen->list()->typeDrop(), "Present");
        pressSave();
        // Waits for the reload after the save, by which time the POST has been recorded. The
        // reload also empties the ticks, checked at the end.
        QTRY_COMPARE(f.sent("GET", "attendance/selected-classes").size(), 2);
        QCOMPARE(bodyText(f.sent("POST", "attendance/selected-classes").at(0)), body);
        QTRY_COMPARE(f.snacks, QStringList{"Attendance successfully saved for selected students."});
        QTRY_VERIFY(screen->list()->ticks().isEmpty());
    }

    void aFailedSaveKeepsTicksAndType()
    {
        f.server->onAdmin("POST", "attendance/selected-classes", FakeReply::json(400, Json{{"error", "Not now."}}));
        open();
        search();
        tick(table(), 1);
        choose(screen->list()->typeDrop(), "Leave");
        pressSave();
        QTRY_COMPARE(f.snacks, QStringList{"error: Not now."});
        QTRY_VERIFY(screen->list()->saveButton()->isEnabled());
        QCOMPARE(screen->list()->ticks(), QList<int>{1});
        QCOMPARE(screen->list()->chosenType(), std::optional<qint64>(3));
        QCOMPARE(table()->rowCount(), 2);
    }

    void theDemoSchoolKeepsTheAttendance()
    {
        f.stop();
        f.startDemo();
        screen = f.open(new AttendanceBySelectedClassScreen);
        QTRY_VERIFY(screen->picker());
        QTRY_VERIFY(!screen->list()->typeDrop()->items().isEmpty());
        QTest::mouseClick(screen->searchButton(), Qt::LeftButton);
        QTRY_VERIFY(table()->rowCount() > 0);
        // The search says what it found.
        QTRY_COMPARE(f.snacks, QStringList{foundText(table()->rowCount())});
        f.snacks.clear();
        tick(table(), 0);
        choose(screen->list()->typeDrop(), "Absent");
        // Has to exist before Save is pressed, or the reload could be over before anything watches
        // for it.
        testing::NextLoad reloaded(screen->list()->editor());
        pressSave();
        QTRY_COMPARE(f.snacks, QStringList{"Attendance successfully saved for selected students."});
        // The lines read again after the save.
        QTRY_VERIFY(reloaded.ended());
        // Column 2 is the total, 3 the present and 4 the absent. Marking the whole class "Absent"
        // makes absent equal to the total and present 0, whatever size the demo class has.
        QCOMPARE(cellText(table(), 0, 4), cellText(table(), 0, 2));
        QCOMPARE(cellText(table(), 0, 3), QString("0"));
    }
};

// Makes the `main()` of this test program; the .moc below holds the meta-object code for the class
// above.
QTEST_MAIN(AttendanceBySelectedClassScreenTest)
#include "tst_attendance_by_selected_class_screen.moc"
