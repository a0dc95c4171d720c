// Edit staff attendance: the staff of the campus for a date, the body a save sends (date and
// time shown at Save, ticks in tick order, no campus) and the silent search without a campus.
#include "attendance_fixture.h"

#include "shared/admin_ui/criteria_picker.h"
#include "features/admin/attendance/edit_staff_attendance_screen.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/status_lines.h"
#include "support/next_load.h"

using namespace zorvane;
using namespace zorvane::attendance_test;

namespace {

// Checks the screen that corrects staff attendance: a search lists the employees of a campus for a
// date, and Save puts one status, date and time on the ticked ones. Each test scripts the replies,
// works the widgets and then reads the recorded requests, the cells and the messages. The fixture
// is shared and restarted around each test, and the screen pointer is valid only between opening
// and `cleanup`.
Json staffRows()
{
    // Here the status comes as its text, not as a type id to look up. The last two employees have
    // none, and the third has no id either, which a save sends as 0.
    return Json{{"items", Json::array({
                              Json{{"id", 3}, {"code", "E-3"}, {"name", "Amna"}, {"designation", "Teacher"}, {"status", "Present"}},
                              Json{{"id", 7}, {"code", "E-7"}, {"name", "Bilal"}, {"designation", "Clerk"}},
                              Json{{"code", "E-9"}, {"name", "Nida"}},
                          })}};
}

}  // namespace

class EditStaffAttendanceScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    EditStaffAttendanceScreen* screen = nullptr;

    // The count of 3 matches `typesReply()`, so this fits the scripted server only; the demo
    // school test waits for any types at all.
    void open()
    {
        screen = f.open(new EditStaffAttendanceScreen);
        QTRY_VERIFY(screen->picker());
        QTRY_COMPARE(screen->list()->typeDrop()->items().size(), 3);
    }
    GridTable* table() { return screen->list()->table(); }
    void search() { searchList(f, screen, "attendance/staff"); }
    void pressSave() { QTest::mouseClick(screen->list()->saveButton(), Qt::LeftButton); }

private slots:
    // Staff have their own types endpoint, though the reply is the one used for students. Without
    // it the drop would stay empty and `open()` would time out.
    void init()
    {
        f.start();
        f.server->onAdmin("GET", "lookups/staff-attendance-types", FakeReply::json(200, typesReply()));
        f.server->onAdmin("GET", "attendance/staff", FakeReply::json(200, staffRows()));
        f.server->onAdmin("PUT", "attendance/staff", FakeReply::empty(200));
    }
    void cleanup()
    {
        f.stop();
        screen = nullptr;
    }

    void beforeAndAfterASearch()
    {
        open();
        QCOMPARE(screen->findChild<PageHeader*>()->title(), QString("Edit Staff Attendance"));
        QCOMPARE(table()->headers(), (QStringList{"Code", "Name", "Designation", "Attendance"}));
        QCOMPARE(screen->list()->prompt()->text(), QString("Choose the date and press Search."));
        QVERIFY(screen->list()->prompt()->isVisible());
        QVERIFY(!table()->isVisible());
        QVERIFY(!screen->list()->saveButton()->isVisible());
        screen->dateBox()->setValue(QDate(2024, 5, 6));
        search();
        const RecordedRequest request = f.sent("GET", "attendance/staff").at(0);
        QCOMPARE(request.queryValue("date"), std::optional<QString>("2024-05-06"));
        // The campus goes with the search although the test chose none: 1 is the picker's starting
        // choice.
        QCOMPARE(request.queryValue("campusId"), std::optional<QString>("1"));
        // A missing status shows as an empty cell, and such employees stay in the list so that
        // they can be marked.
        QCOMPARE(columnTexts(table(), 3), (QStringList{"Present", "", ""}));
        QVERIFY(screen->list()->saveButton()->isVisible());
    }

    void withoutACampusNothingIsAsked()
    {
        // The restart replaces the server from `init`, so the types have to be registered anew.
        // The staff list gets no reply, as no request for it is expected.
        f.start({});
        f.server->onAdmin("GET", "lookups/staff-attendance-types", FakeReply::json(200, typesReply()));
        open();
        QTest::mouseClick(screen->searchButton(), Qt::LeftButton);
        // Gives a stray request or message time to turn up, since the two checks below would pass
        // trivially right after the click.
        f.settle();
        QVERIFY(f.sent("GET", "attendance/staff").isEmpty());
        QVERIFY(f.snacks.isEmpty());
    }

    void saveChecksBeforeSending()
    {
        open();
        search();
        // The ticks are checked first, so the missing type is not mentioned until an employee is
        // ticked.
        pressSave();
        QTRY_COMPARE(f.snacks, QStringList{"error: Select at least one employee."});
        tick(table(), 0);
        pressSave();
        QTRY_COMPARE(f.snacks.size(), 2);
        QCOMPARE(f.snacks.at(1), QString("error: Choose the attendance type."));
        QVERIFY(f.sent("PUT", "attendance/staff").isEmpty());
    }

    // No campus goes: the ticked ids are what counts, whatever campus is chosen now.
    void theBodyOfASave_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QList<int>>("ticks");
        QTest::addColumn<QString>("body");
        // Positions 1 then 0 are the employees 7 and 3, sent in that order; 8:50 goes out as
        // "08:50".
        QTest::newRow("08:50, 7 then 3") << QTime(8, 50) << QList<int>{1, 0}
                                       << R"({"date":"2024-05-06","time":"08:50","typeId":2,"staffIds":[7,3]})";
        QTest::newRow("14:30, no id") << QTime(14, 30) << QList<int>{2}
                                    << R"({"date":"2024-05-06","time":"14:30","typeId":2,"staffIds":[0]})";
    }
    void theBodyOfASave()
    {
        QFETCH(QTime, time);
        QFETCH(QList<int>, ticks);
        QFETCH(QString, body);
        open();
        search();
        // Changed after the search on purpose: the ids stay those of the listed employees, and the
        // exact comparison of the body would fail if a campus were added to it.
        choose(screen->picker()->campusDrop(), "City");
        screen->dateBox()->setValue(QDate(2024, 5, 6));
        screen->timeBox()->setValue(time);
        for (int position : ticks)
            tick(table(), position);
        choose(screen->list()->typeDrop(), "Absent");
        pressSave();
        // One GET is the search and the second is the reload after the save, so the PUT is already
        // there to be read.
        QTRY_COMPARE(f.sent("GET", "attendance/staff").size(), 2);
        QCOMPARE(bodyText(f.sent("PUT", "attendance/staff").at(0)), body);
        QTRY_COMPARE(f.snacks, QStringList{"Attendance successfully saved for selected employees."});
        QTRY_VERIFY(screen->list()->ticks().isEmpty());
    }

    // What failed stands in the rows' place with "Try again".
    void aFailedSearchSaysWhatFailedWithTryAgain()
    {
        open();
        search();
        f.server->onAdmin("GET", "attendance/staff", FakeReply::json(400, Json{{"error", "Staff list is down."}}));
        // A plain click, because `search()` insists on a loaded list. The earlier good search put
        // rows on screen, so the hidden table below shows that they were taken away.
        QTest::mouseClick(screen->searchButton(), Qt::LeftButton);
        LoadSign* sign = screen->list()->editor()->sign();
        QTRY_COMPARE(sign->state(), LoadSign::State::Failed);
        QCOMPARE(sign->errorBox()->messageLabel()->text(), QString("Staff list is down."));
        QVERIFY(!table()->isVisible());
    }

    void theDemoSchoolKeepsTheAttendance()
    {
        f.stop();
        f.startDemo();
        screen = f.open(new EditStaffAttendanceScreen);
        QTRY_VERIFY(screen->picker());
        QTRY_VERIFY(!screen->list()->typeDrop()->items().isEmpty());
        // Clicked directly to keep the "found" message, which `search()` would remove before it
        // could be compared.
        QTest::mouseClick(screen->searchButton(), Qt::LeftButton);
        QTRY_VERIFY(table()->rowCount() > 0);
        // The search says what it found.
        QTRY_COMPARE(f.snacks, QStringList{foundText(table()->rowCount())});
        f.snacks.clear();
        tick(table(), 0);
        choose(screen->list()->typeDrop(), "Short Leave");
        // Set up ahead of the press so that it catches the reload; the cell is read only after
        // that has ended.
        testing::NextLoad reloaded(screen->list()->editor());
        pressSave();
        QTRY_COMPARE(f.snacks, QStringList{"Attendance successfully saved for selected employees."});
        // The lines read again after the save.
        QTRY_VERIFY(reloaded.ended());
        // Column 3 is the attendance. "Short Leave" comes from the demo school's own staff types
        // and is not in `typesReply()`.
        QCOMPARE(cellText(table(), 0, 3), QString("Short Leave"));
    }
};

// Each of these test files builds its own program through this macro, so a second one in the same
// program would clash over `main()`.
QTEST_MAIN(EditStaffAttendanceScreenTest)
#include "tst_edit_staff_attendance_screen.moc"
