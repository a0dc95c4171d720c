// Staff short leave: one staff request per campus chosen (a failed one asked again only after
// another campus), the card and its button, the empty body a save posts and the card loaded
// again after it.
#include "attendance_fixture.h"

#include "shared/admin_ui/criteria_picker.h"
#include "features/admin/attendance/staff_short_leave_screen.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/scaffolding.h"

using namespace zorvane;
using namespace zorvane::attendance_test;

namespace {

// Opens the staff short leave screen against a fake server, chooses campuses and staff as a user
// would, and compares the requests recorded with what the screen shows. The two builders here make
// the replies: a staff list that differs by campus, and one person's card that differs only in
// whether they are out. The usual path is open, wait for the staff list, choose "Amna", wait for
// the card, then save. Replies are replaced in the middle of a test to make a later request fail
// or to bring back a changed card. The last test leaves the fake replies behind and uses the demo
// school.
Json staffOf(int campus)
{
    if (campus == 1)
        return Json{{"items", Json::array({Json{{"id", 3}, {"name", "Amna"}}, Json{{"id", 7}, {"name", "Bilal"}}})}};
    return Json{{"items", Json::array({Json{{"id", 9}, {"name", "Nida"}}})}};
}

// Only outToday varies, so any difference between two cards on screen comes from it.
Json cardOf(bool out)
{
    return Json{{"name", "Amna"}, {"fatherName", "Umar"}, {"cnic", "35202-1"}, {"address", "Main Road"},
                {"designation", "Teacher"}, {"outToday", out}};
}

}  // namespace

// Holds the fixture and the screen under test, which a test opens itself after setting the replies
// it needs.
class StaffShortLeaveScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    StaffShortLeaveScreen* screen = nullptr;

    // Returns once the picker is there; the staff list may still be on its way, so tests wait for
    // its entries themselves.
    void open()
    {
        screen = f.open(new StaffShortLeaveScreen);
        QTRY_VERIFY(screen->picker());
    }
    // Counts by the campus asked for, so a repeated request for one campus is not hidden among
    // those for another. A request without campusId is not counted.
    int staffRequests(const QString& campus)
    {
        int count = 0;
        for (const RecordedRequest& r : f.sent("GET", "attendance/short-leave/staff"))
            count += r.queryValue("campusId") == std::optional<QString>(campus) ? 1 : 0;
        return count;
    }
    // With no card the list is empty, so a caller can look for a text without checking for the
    // card first.
    QStringList cardTexts()
    {
        QStringList texts;
        if (screen->card())
            for (QLabel* label : screen->card()->findChildren<QLabel*>())
                texts << label->text();
        return texts;
    }

private slots:
    void init()
    {
        f.start();
        // The answer is worked out for each request: campus 1 gets two people, and any other
        // campus, or none, gets one.
        f.server->onAdmin("GET", "attendance/short-leave/staff", [](const RecordedRequest& r) {
            return FakeReply::json(200, staffOf(r.queryValue("campusId").value_or("") == "1" ? 1 : 2));
        });
        // Only id 3, Amna, has a card here, so the tests that open one choose her.
        f.server->onAdmin("GET", "attendance/short-leave/3", FakeReply::json(200, cardOf(false)));
    }
    void cleanup()
    {
        f.stop();
        screen = nullptr;
    }

    void eachCampusIsAskedOnce()
    {
        open();
        QTRY_COMPARE(screen->staffDrop()->items().size(), 2);
        QCOMPARE(screen->findChild<PageHeader*>()->title(), QString("Staff Short Leave"));
        // Redrawing and resizing must not ask again; settle gives a stray request time to show up
        // before the count.
        screen->repaint();
        screen->resize(screen->width() - 10, screen->height());
        f.settle();
        QCOMPARE(staffRequests("1"), 1);
        choose(screen->staffDrop(), "Amna");
        QTRY_VERIFY(screen->card());
        choose(screen->picker()->campusDrop(), "City");
        // The whole list is compared, so Main's two entries must be gone and not merely joined by
        // Nida.
        QTRY_COMPARE(screen->staffDrop()->items(), (PickDropdown::Items{{9, "Nida"}}));
        QCOMPARE(staffRequests("2"), 1);
        // Amna does not belong to the new campus, so her card goes and the choice is emptied with
        // it.
        QTRY_VERIFY(!screen->card());
        QCOMPARE(screen->staffDrop()->value(), std::optional<qint64>());
    }

    // A failed campus keeps the entries before it and is asked again only after another.
    void aFailedCampusIsAskedAgainAfterSwitching()
    {
        open();
        QTRY_COMPARE(screen->staffDrop()->items().size(), 2);
        // Set only after Main has loaded, so the failure falls on City alone.
        f.server->onAdmin("GET", "attendance/short-leave/staff", FakeReply::json(400, Json{{"error", "Staff down."}}));
        choose(screen->picker()->campusDrop(), "City");
        QTRY_COMPARE(screen->errorLabel()->text(), QString("Staff down."));
        QVERIFY(screen->errorLabel()->isVisible());
        // Still the two people of Main, although City is now the campus chosen.
        QCOMPARE(screen->staffDrop()->items().size(), 2);
        // Choosing the same campus again is no retry: the count for City stays at 1.
        choose(screen->picker()->campusDrop(), "City");
        f.settle();
        QCOMPARE(staffRequests("2"), 1);
        // The server works again from here, but City is asked only after the move to Main below.
        f.server->onAdmin("GET", "attendance/short-leave/staff", [](const RecordedRequest& r) {
            return FakeReply::json(200, staffOf(r.queryValue("campusId").value_or("") == "1" ? 1 : 2));
        });
        choose(screen->picker()->campusDrop(), "Main");
        // Main is asked a second time although it loaded well before, because the campus asked
        // last was City.
        QTRY_COMPARE(staffRequests("1"), 2);
        choose(screen->picker()->campusDrop(), "City");
        QTRY_COMPARE(screen->staffDrop()->items(), (PickDropdown::Items{{9, "Nida"}}));
        // One failed and one good request for City; the good one also takes the error line away.
        QCOMPARE(staffRequests("2"), 2);
        QVERIFY(!screen->errorLabel()->isVisible());
    }

    void theCardFollowsOutToday_data()
    {
        QTest::addColumn<bool>("out");
        QTest::addColumn<QString>("label");
        // The label names what the save will do next: someone who is in gets "time out", and
        // someone who is out gets "time in".
        QTest::newRow("in") << false << "Save (time out)";
        QTest::newRow("out") << true << "Save (time in)";
    }
    void theCardFollowsOutToday()
    {
        QFETCH(bool, out);
        QFETCH(QString, label);
        // Replaces the card from init before the screen opens, so the first load already has the
        // wanted state.
        f.server->onAdmin("GET", "attendance/short-leave/3", FakeReply::json(200, cardOf(out)));
        open();
        QTRY_COMPARE(screen->staffDrop()->items().size(), 2);
        choose(screen->staffDrop(), "Amna");
        QTRY_VERIFY(screen->card());
        QCOMPARE(screen->card()->titleLabel()->text(), QString("Amna"));
        QCOMPARE(screen->saveButton()->text(), label);
        QVERIFY(cardTexts().contains("Father's Name: Umar"));
        // The line must be present when out and absent when in; one comparison covers both rows.
        QCOMPARE(cardTexts().contains("Out on short leave now"), out);
    }

    // The body is {} whatever the label; the reply's message shows and the card reloads.
    void aSavePostsNothingAndReloadsTheCard()
    {
        f.server->onAdmin("POST", "attendance/short-leave/3", FakeReply::json(200, Json{{"message", "Time out recorded."}}));
        open();
        QTRY_COMPARE(screen->staffDrop()->items().size(), 2);
        choose(screen->staffDrop(), "Amna");
        QTRY_VERIFY(screen->saveButton());
        // Changed after the card has loaded but before the click, so the button can read "time in"
        // only if the card was read again.
        f.server->onAdmin("GET", "attendance/short-leave/3", FakeReply::json(200, cardOf(true)));
        QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.snacks, QStringList{"Time out recorded."});
        QCOMPARE(f.sent("POST", "attendance/short-leave/3").size(), 1);
        QCOMPARE(bodyText(f.sent("POST", "attendance/short-leave/3").at(0)), QString("{}"));
        // The button is tested for null first, since the wait may look while the card is being
        // replaced.
        QTRY_VERIFY(screen->saveButton() && screen->saveButton()->text() == "Save (time in)");
        // Loaded, read once more just before the save (what a check after a lost answer compares
        // with), and read again after it.
        QCOMPARE(f.sent("GET", "attendance/short-leave/3").size(), 3);
    }

    // A refused save shows the server's message as an error snack and lets the user try again: the
    // button comes back, and the card and the chosen person stay.
    void aFailedSaveKeepsTheCard()
    {
        f.server->onAdmin("POST", "attendance/short-leave/3", FakeReply::json(400, Json{{"error", "Clock is off."}}));
        open();
        QTRY_COMPARE(screen->staffDrop()->items().size(), 2);
        choose(screen->staffDrop(), "Amna");
        QTRY_VERIFY(screen->saveButton());
        QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
        // The "error: " in front tells a failure apart from a plain message in the fixture's list
        // of snacks.
        QTRY_COMPARE(f.snacks, QStringList{"error: Clock is off."});
        QTRY_VERIFY(screen->saveButton()->isEnabled());
        QVERIFY(screen->card());
        QCOMPARE(screen->staffDrop()->value(), std::optional<qint64>(3));
    }

    // The demo school flips between out and in on each save.
    void theDemoSchoolTogglesOutToday()
    {
        // The server started by init is stopped first, as the demo school takes its place and
        // answers without any registered replies.
        f.stop();
        f.startDemo();
        screen = f.open(new StaffShortLeaveScreen);
        QTRY_VERIFY(!screen->staffDrop()->items().isEmpty());
        // Takes whoever comes first, so the test does not depend on the names in the demo data.
        choose(screen->staffDrop(), screen->staffDrop()->items().first().second);
        QTRY_VERIFY(screen->saveButton());
        QCOMPARE(screen->saveButton()->text(), QString("Save (time out)"));
        QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.snacks, QStringList{"Time out recorded."});
        QTRY_VERIFY(screen->saveButton() && screen->saveButton()->text() == "Save (time in)");
        QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
        // The list of snacks grows through the test, so the second save must add exactly one
        // message after the first.
        QTRY_COMPARE(f.snacks, (QStringList{"Time out recorded.", "Time in recorded."}));
        QTRY_VERIFY(screen->saveButton() && screen->saveButton()->text() == "Save (time out)");
    }
};

// Each test file is a program of its own, with its main made here; the .moc include must follow
// the class it describes.
QTEST_MAIN(StaffShortLeaveScreenTest)
#include "tst_staff_short_leave_screen.moc"
