// The employee details against the fake server and the demo school: an employee in service
// and one who has left, the photo paths, empty lists and failures; the demo school's
// employees seen through the register, the details and the form.
#include "../fees/fee_setup_fixture.h"

#include "features/admin/employees/employee_details_screen.h"
#include "features/admin/employees/employee_form_screen.h"
#include "features/admin/employees/employee_register_screen.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/picture_view.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/text_controller.h"

#include <QLabel>
#include <QTabWidget>
#include <QToolButton>

using namespace zorvane;
using namespace zorvane::fees_test;

namespace {

// A record with its awkward values built in: a termination date that cannot be read, a null email
// and no "experiences" key at all. The tests rely on these to check empty lines and empty tables.
Json recordOf(bool left, bool hasPhoto = false)
{
    Json r{{"id", 3},
           {"name", "Saba Rehman"},
           {"campus", "Main"},
           {"joiningDate", "2015-08-01"},
           {"terminationDate", "not a date"},
           {"email", nullptr},
           {"qualifications", Json::array({Json{{"university", "PU"}, {"qualificationType", "MA"}, {"year", 2001}, {"grade", "A"}}})},
           {"subjects", Json::array({"Maths", "Urdu"})},
           {"hasPhoto", hasPhoto}};
    // The "left" object is the only difference between an employee in service and one who has
    // left.
    if (left)
        r["left"] = Json{{"leavingDate", "2025-06-30"}, {"reason", "Moved"}, {"remarks", "Good work"}};
    return r;
}

}  // namespace

// Tests script the record, open the screen and wait for its load sign, then read the labels,
// tables and buttons. The last two swap the scripted server for the demo school, where a change
// made on one screen has to show up on another.
class EmployeeDetailsScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    // The screen opened last in the current test; valuesOf() reads from it, so it must be set
    // first.
    EmployeeDetailsScreen* screen = nullptr;

    // Waits for the load to end either way, Done or Failed, since some tests expect the failure.
    // Tests that need a certain window width call the fixture directly.
    void open(qint64 id = 3)
    {
        screen = f.open(new EmployeeDetailsScreen(id));
        QTRY_VERIFY(screen->loadSign()->state() != LoadSign::State::Loading);
    }
    // The values of the lines of a tab with this label, in order.
    QStringList valuesOf(int tab, const QString& label)
    {
        // A value label is found by its accessible name, which repeats the caption of its line. No
        // such line gives an empty list, while a line without a value gives a list with one empty
        // string; the tests tell the two apart.
        QStringList values;
        for (QLabel* value : screen->tabs()->widget(tab)->findChildren<QLabel*>())
            if (value->accessibleName() == label)
                values << value->text();
        return values;
    }

private slots:
    void init() { f.start(); }
    void cleanup()
    {
        f.stop();
        // The pointer is cleared so that the next test cannot reach a screen from the one before.
        screen = nullptr;
    }

    void anEmployeeInServiceAndOneWhoLeft_data()
    {
        QTest::addColumn<bool>("left");
        QTest::newRow("in service") << false;
        QTest::newRow("left") << true;
    }
    void anEmployeeInServiceAndOneWhoLeft()
    {
        QFETCH(bool, left);
        f.server->onAdmin("GET", "staff/3", FakeReply::json(200, recordOf(left)));
        open();
        QCOMPARE(screen->profileCard()->property("left").toBool(), left);
        // For an employee who has left, the add and edit buttons do not exist at all; they are
        // null, not just hidden.
        QCOMPARE(screen->addButton() != nullptr, !left);
        QCOMPARE(screen->editButton() != nullptr, !left);
        QCOMPARE(valuesOf(0, "Joining Date"), QStringList{"01 Aug 2015"});
        // One who left has two lines with this caption: the record's own date, empty because it
        // cannot be read, and the leaving date from "left".
        QCOMPARE(valuesOf(0, "Termination Date"), left ? (QStringList{"", "30 Jun 2025"}) : QStringList{""});
        QCOMPARE(valuesOf(0, "Reason"), left ? QStringList{"Moved"} : QStringList());
        QCOMPARE(valuesOf(0, "Email"), QStringList{""});
        auto* quals = screen->findChild<GridTable*>("qualifications");
        QCOMPARE(columnTexts(quals, 2), QStringList{"2001"});
        QVERIFY(screen->findChild<GridTable*>("experiences")->showsEmptyText());
        QCOMPARE(columnTexts(screen->findChild<GridTable*>("subjects"), 0), (QStringList{"1", "2"}));
        // Without "hasPhoto" the photo is not even asked for.
        QCOMPARE(f.sent("GET", "staff/3/photo").size(), 0);
        QVERIFY(!screen->photoView()->hasPicture());
        if (!left) {
            QTest::mouseClick(screen->editButton(), Qt::LeftButton);
            QCOMPARE(f.router->location().path, QString("/hr/employees/3/edit"));
        }
    }

    void thePhotoPaths_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("shown");
        // A missing photo is no failure: the load ends as Done. Any other refusal, here a 500,
        // fails the whole load, although the record itself arrived.
        QTest::newRow("404: the person icon") << 404 << true;
        QTest::newRow("500: the error instead") << 500 << false;
    }
    void thePhotoPaths()
    {
        QFETCH(int, status);
        QFETCH(bool, shown);
        f.server->onAdmin("GET", "staff/3", FakeReply::json(200, recordOf(false, true)));
        f.server->onAdmin("GET", "staff/3/photo", FakeReply::empty(status));
        open();
        QCOMPARE(f.sent("GET", "staff/3/photo").size(), 1);
        QCOMPARE(screen->loadSign()->state(), shown ? LoadSign::State::Done : LoadSign::State::Failed);
        if (!shown)
            QVERIFY(!screen->loadSign()->errorBox()->messageLabel()->text().isEmpty());
    }

    void aWideWindowPutsTheCardsSideBySide()
    {
        f.server->onAdmin("GET", "staff/3", FakeReply::json(200, recordOf(false)));
        screen = f.open(new EmployeeDetailsScreen(3), 1280);
        QTRY_COMPARE(screen->loadSign()->state(), LoadSign::State::Done);
        QWidget* tabsCard = screen->tabs()->parentWidget();
        // The same top edge, with the tabs starting beyond the profile card's right edge, means
        // side by side. The check is retried because the layout may settle after the load ends.
        QTRY_COMPARE(tabsCard->y(), screen->profileCard()->y());
        QVERIFY(tabsCard->x() > screen->profileCard()->x() + screen->profileCard()->width());
    }

    void aNarrowWindowKeepsTheTabsInside()
    {
        f.server->onAdmin("GET", "staff/3", FakeReply::json(200, recordOf(false)));
        screen = f.open(new EmployeeDetailsScreen(3), 500);
        QTRY_COMPARE(screen->loadSign()->state(), LoadSign::State::Done);
        QTRY_VERIFY(screen->tabs()->width() <= 500);
        QVERIFY(screen->editButton()->isVisibleTo(screen));
    }

    void aRefusedRecordShowsItsMessage()
    {
        // A 404 for the record is an error, unlike a 404 for the photo.
        f.server->onAdmin("GET", "staff/3", FakeReply::json(404, Json{{"error", "No such employee."}}));
        open();
        QCOMPARE(screen->loadSign()->errorBox()->messageLabel()->text(), QString("No such employee."));
        // "Try again" reads the record once more.
        f.server->onAdmin("GET", "staff/3", FakeReply::json(200, recordOf(false)));
        // The good reply is scripted before this click, so the retry is the first read to get it.
        QTest::mouseClick(screen->loadSign()->errorBox()->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(screen->loadSign()->state(), LoadSign::State::Done);
        QVERIFY(screen->profileCard()->isVisible());
    }

    // The demo school: a leaving turns the row into "View" only and the details red.
    void theDemoSchoolKeepsALeaving()
    {
        f.stop();
        f.startDemo();
        auto* reg = f.open(new EmployeeRegisterScreen);
        QTRY_VERIFY(reg->table() && reg->table()->rowCount() > 0);
        // Column 11 holds the row's buttons, and their order gives the index to press: 1 is
        // "Delete".
        QCOMPARE(actionTips(reg->table(), 0, 11), (QStringList{"Edit", "Delete", "View"}));
        pressAction(reg->table(), 0, 11, 1);
        DeleteEmployeeDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = f.window->findChild<DeleteEmployeeDialog*>()) != nullptr);
        QTest::keyClicks(dialog->reasonField()->lineEdit(), "Retired");
        QTest::mouseClick(dialog->deleteButton(), Qt::LeftButton);
        QTRY_COMPARE(f.snacks, QStringList{"Employee record deleted successfully."});
        // The row stays in the register after the delete and only loses its other two buttons.
        QTRY_COMPARE(actionTips(reg->table(), 0, 11), QStringList{"View"});

        screen = f.open(new EmployeeDetailsScreen(1));
        QTRY_COMPARE(screen->loadSign()->state(), LoadSign::State::Done);
        QVERIFY(screen->profileCard()->property("left").toBool());
        QCOMPARE(valuesOf(0, "Reason"), QStringList{"Retired"});
        // The first employee has a stored photo.
        QVERIFY(screen->photoView()->hasPicture());
        // value(0) gives an empty string when the line is missing, so the test fails cleanly where
        // at(0) would stop the program.
        QVERIFY(!valuesOf(0, "Salary Package").value(0).isEmpty());
        QCOMPARE(columnTexts(screen->findChild<GridTable*>("subjects"), 0).size(), 2);
    }

    void theDemoSchoolKeepsAnEditedRecord()
    {
        f.stop();
        f.startDemo();
        auto* form = f.open(new EmployeeFormScreen(2));
        // The fields are read and changed only once the record is in the form.
        QTRY_VERIFY(form->isLoaded());
        QCOMPARE(form->text("name")->text(), QString("Kashif Mehmood"));
        QCOMPARE(form->qualifications().size(), 2);
        form->text("mobile")->setText("0300-1234567");
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.snacks, QStringList{"Employee updated."});
        // Opening the details anew shows that the number was stored by the server and not just
        // kept in the form.
        screen = f.open(new EmployeeDetailsScreen(2));
        QTRY_COMPARE(screen->loadSign()->state(), LoadSign::State::Done);
        QCOMPARE(valuesOf(0, "Mobile Number"), QStringList{"0300-1234567"});
    }
};

QTEST_MAIN(EmployeeDetailsScreenTest)
#include "tst_employee_details_screen.moc"
