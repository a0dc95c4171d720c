// The fee structure of a fee group: what it asks for, the lines, and the revision dialog:
// what it starts from, the body it sends, an amount that is not a number, refusals with and
// without field errors, a second press of "Save" while the first is out, and another user's
// revision of the same line kept where this user left it alone.
#include "fee_setup_fixture.h"

#include "features/admin/fees/group_structure_screen.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_dialog_widget.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/small_inputs.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

using namespace zorvane;
using namespace zorvane::fees_test;

namespace {

// The day the screen takes as today in these tests, set through FieldClock. It differs from the
// dates in structure(), so a body with "2026-12-15" shows that the date was filled in and not
// loaded.
const QDate kToday(2026, 12, 15);

// Row 0 is complete. Row 1 gives its type id and amount as strings and has no date or flags. Row 2
// has a date that cannot be read, "soon", and both flags the other way round from the defaults.
// Each call builds a new value, so aRevisionKeepsAnotherUsersFlag() can change its copy freely.
Json structure()
{
    return Json{{"feeGroupName", "Senior"},
                {"lines", Json::array({
                              Json{{"feeTypeId", 1}, {"typeName", "Tuition Fee"}, {"amount", 15}, {"effectiveFrom", "2024-04-01"},
                                   {"isActive", true}, {"isDeleted", false}},
                              Json{{"feeTypeId", "3"}, {"typeName", "Exam Fee"}, {"amount", "1200.5"}},
                              Json{{"feeTypeId", 5}, {"typeName", "Computer Lab"}, {"amount", 800}, {"effectiveFrom", "soon"},
                                   {"isActive", false}, {"isDeleted", true}},
                          })}};
}

}  // namespace

// A revision runs through the same path in these tests: open() loads the group, openDialog()
// presses a line's action, and Save reads the group again, sends one PUT and, when that succeeds,
// closes the dialog and reloads. That makes three GETs for a good save, two for a refused one and
// one when nothing is sent. The tests rely on these counts to tell where a save stopped.
class GroupStructureScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    GroupStructureScreen* screen = nullptr;

    // The default ids are those the expected bodies contain, "campusId":1 and "feeGroupId":2. It
    // returns when the answer is in, so the table can be used at once.
    void open(qint64 campus = 1, qint64 group = 2)
    {
        screen = f.open(new GroupStructureScreen(campus, group));
        QTRY_VERIFY(screen->answer().has_value());
    }
    // Looked up in the window by object name, and null when the dialog is closed, which is how the
    // tests wait for it to go.
    FormDialog* dialog() { return f.window->findChild<FormDialog*>("EditStructureDialog"); }
    FormDialog* openDialog(int row)
    {
        pressAction(screen->table(), row, 2, 0);
        // On failure QTRY_VERIFY leaves its function with a plain return, which does not compile
        // in one that returns a pointer. The lambda gives it a void function to return from.
        [&] { QTRY_VERIFY(dialog()); }();
        return dialog();
    }
    QList<RecordedRequest> revisions() { return f.sent("PUT", "fees/structure/group"); }

private slots:
    void initTestCase()
    {
        // The clock is global to the program, so it is set once for the run and handed back in
        // cleanupTestCase().
        FieldClock::setToday([] { return kToday; });
    }
    void cleanupTestCase() { FieldClock::setToday({}); }
    void init()
    {
        f.start();
        f.server->onAdmin("GET", "fees/structure/group", FakeReply::json(200, structure()));
        f.server->onAdmin("PUT", "fees/structure/group", FakeReply::empty(200));
    }
    void cleanup()
    {
        f.stop();
        screen = nullptr;
    }

    void loadsTheGroupOfTheLocation_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("query");
        QTest::newRow("both given") << "/fees/structure-group?campusId=1&feeGroupId=2" << "campusId=1&feeGroupId=2";
        // Ids absent from the location are sent as 0 and not left out of the query.
        QTest::newRow("neither given") << "/fees/structure-group" << "campusId=0&feeGroupId=0";
    }
    void loadsTheGroupOfTheLocation()
    {
        QFETCH(QString, location);
        QFETCH(QString, query);
        // Replaces the answer from init() with a slow one. Without the 200 ms the group name could
        // be there before the "..." label is looked at.
        f.server->onAdmin("GET", "fees/structure/group", FakeReply::json(200, structure()).withDelay(200));
        // The screen is made by the router from the location, unlike in open(), so the reading of
        // the query parameters is tested too.
        const std::optional<RouteMatch> match = f.router->match(Location::parse(location));
        QVERIFY(match && match->screen.make);
        screen = qobject_cast<GroupStructureScreen*>(f.open(match->screen.make()));
        QVERIFY(screen);
        QCOMPARE(screen->groupLabel()->text(), QString("..."));
        QTRY_VERIFY(screen->answer().has_value());
        QCOMPARE(QString::fromUtf8(f.sent("GET", "fees/structure/group").at(0).rawQuery), query);
        QCOMPARE(screen->groupLabel()->text(), QString("Fee Group: Senior"));
        QCOMPARE(columnTexts(screen->table(), 0), (QStringList{"Tuition Fee", "Exam Fee", "Computer Lab"}));
        // The table shows whole amounts bare and others with two decimals, grouped by thousands:
        // the string "1200.5" becomes "1,200.50". The dialog shows the same amount as "1200.5".
        QCOMPARE(columnTexts(screen->table(), 1), (QStringList{"15", "1,200.50", "800"}));
    }

    void aRevisionSendsTheDialogsValues_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("startAmount");
        QTest::addColumn<QString>("typed");  // "<keep>" leaves the amount
        QTest::addColumn<QString>("body");

        // An untouched amount must still go out as a decimal: 15 is loaded, the field shows "15.0"
        // and the body has 15.0.
        QTest::newRow("as loaded") << 0 << "15.0" << "<keep>"
                                   << R"({"campusId":1,"feeGroupId":2,"feeTypeId":1,"amount":15.0,"effectiveFrom":"2024-04-01","isActive":true,"isDeleted":false})";
        // Shows the defaults for absent keys: today's date, active and not deleted. The type id
        // loaded as the string "3" is sent as the number 3.
        QTest::newRow("no date or flags, blanks around the amount") << 1 << "1200.5" << " 12.5 "
                                   << R"({"campusId":1,"feeGroupId":2,"feeTypeId":3,"amount":12.5,"effectiveFrom":"2026-12-15","isActive":true,"isDeleted":false})";
        // An empty amount is sent as null and is not refused. The date "soon" gives way to today,
        // while the flags, which are present, keep their loaded values.
        QTest::newRow("an empty amount, an unreadable date") << 2 << "800.0" << ""
                                   << R"({"campusId":1,"feeGroupId":2,"feeTypeId":5,"amount":null,"effectiveFrom":"2026-12-15","isActive":false,"isDeleted":true})";
    }
    void aRevisionSendsTheDialogsValues()
    {
        QFETCH(int, row);
        QFETCH(QString, startAmount);
        QFETCH(QString, typed);
        QFETCH(QString, body);
        open();
        FormDialog* d = openDialog(row);
        auto* amount = d->findChild<AppTextField*>("amount");
        QCOMPARE(amount->label(), QString("Amount: *"));
        QCOMPARE(amount->text(), startAmount);
        // The marker is needed because an empty string already has a meaning here, which is to
        // clear the amount.
        if (typed != "<keep>")
            type(amount, typed);
        QTest::mouseClick(buttonOf(d, "Save"), Qt::LeftButton);
        QTRY_VERIFY(!dialog());
        QCOMPARE(revisions().size(), 1);
        QCOMPARE(bodyText(revisions().at(0)), body);
        // Read again before the save and after it.
        QTRY_COMPARE(f.sent("GET", "fees/structure/group").size(), 3);
        QVERIFY(f.snacks.isEmpty());
    }

    void theDialogNamesGroupAndType()
    {
        open();
        FormDialog* d = openDialog(1);
        QStringList texts;
        for (QLabel* label : d->findChildren<QLabel*>())
            texts << label->text();
        QVERIFY(texts.contains("Fee Group: Senior"));
        QVERIFY(texts.contains("Fee Type: Exam Fee"));
        QVERIFY(d->findChild<QCheckBox*>("Is Active")->isChecked());
        QVERIFY(!d->findChild<QCheckBox*>("Is Deleted")->isChecked());
        QCOMPARE(d->fields()->dateBox("effectiveFrom")->value(), kToday);
        // Nothing was changed, so the dialog goes without a question to answer, and neither a PUT
        // nor a second GET follows.
        QTest::mouseClick(buttonOf(d, "Close"), Qt::LeftButton);
        QTRY_VERIFY(!dialog());
        f.settle();
        QCOMPARE(f.sent("GET", "fees/structure/group").size(), 1);
        QVERIFY(revisions().isEmpty());
    }

    void anAmountThatIsNotANumberIsRefusedUnderIt()
    {
        open();
        FormDialog* d = openDialog(0);
        auto* amount = d->findChild<AppTextField*>("amount");
        type(amount, "15 rupees");
        QTest::mouseClick(buttonOf(d, "Save"), Qt::LeftButton);
        QTRY_COMPARE(amount->errorText(), std::optional<QString>("Enter a number"));
        // Time for a request that should not come; the PUTs are counted after it.
        f.settle();
        QVERIFY(revisions().isEmpty());
        QVERIFY(dialog());
    }

    // The school's message shows as the error snack; a field error for the amount stands under
    // it, one for a key the dialog has no field for is left to the message.
    void refusals_data()
    {
        QTest::addColumn<Json>("reply");
        QTest::addColumn<QString>("underAmount");  // "" none
        QTest::addColumn<QStringList>("snacks");
        QTest::newRow("field errors only under the amount")
            << Json{{"error", "Please correct the form."}, {"errors", {{"amount", Json::array({"Too high."})}}}}
            << "Too high." << QStringList{"error: Please correct the form."};
        QTest::newRow("field errors of other keys")
            << Json{{"error", "Please correct the form."}, {"errors", {{"feeTypeId", Json::array({"Unknown."})}}}}
            << "" << QStringList{"error: Please correct the form."};
        QTest::newRow("the amount and another key")
            << Json{{"error", "Please correct the form."},
                    {"errors", {{"amount", Json::array({"Too high."})}, {"feeTypeId", Json::array({"Unknown."})}}}}
            << "Too high." << QStringList{"error: Please correct the form."};
        QTest::newRow("no field errors") << Json{{"error", "Revisions are closed."}} << ""
                                         << QStringList{"error: Revisions are closed."};
    }
    void refusals()
    {
        QFETCH(Json, reply);
        QFETCH(QString, underAmount);
        QFETCH(QStringList, snacks);
        // Stands in place of the good answer from init() for the whole test, so any repeated save
        // would be refused as well.
        f.server->onAdmin("PUT", "fees/structure/group", FakeReply::json(422, reply));
        open();
        FormDialog* d = openDialog(0);
        QTest::mouseClick(buttonOf(d, "Save"), Qt::LeftButton);
        QTRY_COMPARE(revisions().size(), 1);
        f.settle();
        QTRY_COMPARE(f.snacks, snacks);
        auto* amount = d->findChild<AppTextField*>("amount");
        QCOMPARE(amount->errorText(), underAmount.isEmpty() ? std::nullopt : std::optional<QString>(underAmount));
        // The refused dialog keeps its amount as it stood, ready for another try.
        QCOMPARE(amount->text(), QString("15.0"));
        QVERIFY(dialog());
        // Read again before the save only.
        QCOMPARE(f.sent("GET", "fees/structure/group").size(), 2);
    }

    void theDemoSchoolKeepsARevision()
    {
        // The server started by init() is stopped first, because this test runs against the demo
        // school and its own data. cleanup() then stops that one in the usual way.
        f.stop();
        f.startDemo();
        open(1, 2);
        QCOMPARE(columnTexts(screen->table(), 1), (QStringList{"6,500", "1,200", "800"}));
        FormDialog* d = openDialog(1);
        type(d->findChild<AppTextField*>("amount"), "1500.5");
        d->findChild<QCheckBox*>("Is Active")->click();
        QTest::mouseClick(buttonOf(d, "Save"), Qt::LeftButton);
        QTRY_VERIFY(!dialog());
        QTRY_COMPARE(columnTexts(screen->table(), 1), (QStringList{"6,500", "1,500.50", "800"}));

        // A second screen loads from the server afresh, which shows that the revision was stored
        // and not just drawn in the first table. The date, left alone in the dialog, must come
        // back unchanged.
        screen = f.open(new GroupStructureScreen(1, 2));
        QTRY_VERIFY(screen->answer().has_value());
        QCOMPARE(columnTexts(screen->table(), 1), (QStringList{"6,500", "1,500.50", "800"}));
        d = openDialog(1);
        QVERIFY(!d->findChild<QCheckBox*>("Is Active")->isChecked());
        QCOMPARE(d->fields()->dateBox("effectiveFrom")->value(), QDate(2024, 4, 1));
    }

    // Another user deactivates the line while this user's dialog is open; this user changes the
    // amount: the save reads the line again and keeps the other user's flag.
    void aRevisionKeepsAnotherUsersFlag()
    {
        open();
        FormDialog* d = openDialog(0);
        // The change is made after the dialog has opened, so the dialog still holds the old flag.
        // Made earlier, it would be loaded with the line and the test would prove nothing about
        // the second read.
        Json changed = structure();
        changed["lines"][0]["isActive"] = false;
        f.server->onAdmin("GET", "fees/structure/group", FakeReply::json(200, changed));
        type(d->fields()->textField("amount"), "20");
        QTest::mouseClick(buttonOf(d, "Save"), Qt::LeftButton);
        QTRY_COMPARE(revisions().size(), 1);
        QCOMPARE(bodyText(revisions().at(0)),
                 QString(R"({"campusId":1,"feeGroupId":2,"feeTypeId":1,"amount":20.0,"effectiveFrom":"2024-04-01","isActive":false,"isDeleted":false})"));
        QTRY_VERIFY(!dialog());
    }

    // The dialog goes with its screen; the revision's answer then changes nothing.
    void closingTheScreenClosesTheDialog()
    {
        // The delay keeps the PUT unanswered while the screen is deleted. settle(400) below
        // outlasts the 300 ms, so the answer has had its chance to cause a reload when the GETs
        // are counted.
        f.server->onAdmin("PUT", "fees/structure/group", FakeReply::empty(200).withDelay(300));
        open();
        FormDialog* d = openDialog(0);
        QTest::mouseClick(buttonOf(d, "Save"), Qt::LeftButton);
        QTRY_COMPARE(revisions().size(), 1);
        delete screen;
        screen = nullptr;
        QTRY_VERIFY(!dialog());
        f.settle(400);
        // Read before the save, never after it.
        QCOMPARE(f.sent("GET", "fees/structure/group").size(), 2);
    }

    // Save is disabled while the revision is out: a second press sends nothing.
    void aSecondPressWhileSavingSendsNothing()
    {
        f.server->onAdmin("PUT", "fees/structure/group", FakeReply::empty(200).withDelay(200));
        open();
        FormDialog* d = openDialog(0);
        QPushButton* save = buttonOf(d, "Save");
        QTest::mouseClick(save, Qt::LeftButton);
        // Checked without waiting: the button has to be disabled by the click itself, before the
        // event loop runs again, or a fast second press could slip through.
        QVERIFY(!save->isEnabled());
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_VERIFY(!dialog());
        QCOMPARE(revisions().size(), 1);
    }
};

QTEST_MAIN(GroupStructureScreenTest)
#include "tst_group_structure_screen.moc"
