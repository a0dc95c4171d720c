// The class fee screen: which picker changes load the links, the order of the two missing
// choices, the link a save sends (twice when pressed twice), the amounts, and the two links
// to the structure screens, which load at once when opened.
#include "fee_setup_fixture.h"

#include "features/admin/fees/class_fee_screen.h"
#include "features/admin/fees/fee_structure_screen.h"
#include "features/admin/fees/group_structure_screen.h"
#include "shared/admin_ui/campus_class_picker.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/status_lines.h"

#include <QLabel>
#include <QPushButton>

using namespace zorvane;
using namespace zorvane::fees_test;

namespace {

// Ids 1 and 2 come back as feeGroupId in the links and in the saved bodies, where "Senior" is 2.
// The waits for two items in the fee group drop-down count these entries, so adding a group here
// means changing those waits too.
const Json kGroups = {{"items", Json::array({Json{{"id", 1}, {"feeGroupName", "Junior"}},
                                             Json{{"id", 2}, {"feeGroupName", "Senior"}}})}};

// The three rows differ on purpose in how they carry their values. The amount is a number, then
// text, then absent; the second row has its campusId as text; the third has no classId, which the
// structure link tests use as row 2. The reply is the same for both campuses, so tests tell
// campuses apart by the query sent, not by the rows.
Json links()
{
    return Json{{"items", Json::array({
                              Json{{"id", 11}, {"campusId", 1}, {"classId", 1}, {"className", "Class 1"},
                                   {"feeGroupId", 1}, {"feeGroupName", "Junior"}, {"amount", 4500}},
                              Json{{"id", 14}, {"campusId", "1"}, {"classId", 4}, {"className", "Class 4"},
                                   {"feeGroupId", 2}, {"feeGroupName", "Senior"}, {"amount", "12.5"}},
                              Json{{"id", 15}, {"campusId", 1}, {"className", "Class 5"}, {"feeGroupId", 2},
                                   {"feeGroupName", "Senior"}},
                          })}};
}

}  // namespace

// Each test runs against the replies that init() registers, and reads the result from the widgets
// and from the requests the fixture recorded. A reply given with enqueueAdmin answers one request
// ahead of the standing one, which is how a load can fail once and then succeed on "Try again".
class ClassFeeScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    // Set by each test when it opens the screen and cleared in cleanup(), so no test can reach the
    // screen of the one before.
    ClassFeeScreen* screen = nullptr;

    // Waits for three separate loads: the links, the picker's lookups and the fee groups. Tests
    // that choose a class or count requests rely on all three being finished. A test where one of
    // them fails must open the screen itself, since the wait would run out.
    void open()
    {
        screen = f.open(new ClassFeeScreen);
        QTRY_VERIFY(screen->rows().has_value());
        QTRY_VERIFY(screen->picker()->lookups().has_value());
        QTRY_COMPARE(screen->feeGroupDrop()->items().size(), 2);
    }
    GridTable* table() { return screen->findChild<GridTable*>(); }
    void pressSave() { QTest::mouseClick(buttonOf(screen, "Save"), Qt::LeftButton); }

private slots:
    // The replies are registered before any screen exists, because the screen starts loading as
    // soon as it is opened. Tests that need another answer add it on top of these.
    void init()
    {
        f.start();
        f.server->onAdmin("GET", "fees/groups", FakeReply::json(200, kGroups));
        f.server->onAdmin("GET", "fees/class-groups", FakeReply::json(200, links()));
        f.server->onAdmin("POST", "fees/class-groups", FakeReply::empty(200));
    }
    void cleanup()
    {
        f.stop();
        screen = nullptr;
    }

    // The class is part of the picker too, but the links are asked for by campus alone. Only the
    // campus choice may therefore send a new request.
    void onlyACampusChangeLoadsTheLinks()
    {
        open();
        QCOMPARE(f.sent("GET", "fees/class-groups").size(), 1);
        QCOMPARE(f.sent("GET", "fees/class-groups").at(0).queryValue("campusId"), std::optional<QString>("1"));
        choose(screen->picker()->classDrop(), "Class 4");
        choose(screen->picker()->classDrop(), "Class 1");
        // A request sent by mistake would arrive a little later, so the count is compared only
        // after things have settled. Without this wait the check could pass before the request was
        // recorded.
        f.settle();
        QCOMPARE(f.sent("GET", "fees/class-groups").size(), 1);
        choose(screen->picker()->campusDrop(), "City");
        QTRY_COMPARE(f.sent("GET", "fees/class-groups").size(), 2);
        QCOMPARE(f.sent("GET", "fees/class-groups").at(1).queryValue("campusId"), std::optional<QString>("2"));
    }

    // The columns are checked by index, and the same indexes serve the other tests: column 3 holds
    // the actions.
    void theListShowsEachLinkWithItsAmount()
    {
        open();
        QCOMPARE(table()->headers(), (QStringList{"Class", "Fee Group", "Amount", "Action"}));
        QCOMPARE(columnTexts(table(), 0), (QStringList{"Class 1", "Class 4", "Class 5"}));
        // Follows the amounts in links(): 4500 gets a thousands separator and no decimals, the
        // text "12.5" is read as a number and shown as 12.50, and the row without an amount shows
        // 0.
        QCOMPARE(columnTexts(table(), 2), (QStringList{"4,500", "12.50", "0"}));
        // The order matters to the other tests, which press actions by index: 0 deletes, 1 opens
        // the class structure, 2 opens the group structure.
        QCOMPARE(actionTips(table(), 0, 3), (QStringList{"Delete", "Fee Structure", "Fee Structure by group"}));
    }

    // At the first press both choices are missing, yet only the class is reported. The snacks pile
    // up in the fixture, so the second comparison holds both messages in the order they came.
    void missingChoicesAreReportedBeforeAnythingIsSent()
    {
        open();
        pressSave();
        QTRY_COMPARE(f.snacks, QStringList{"error: Select the class."});
        choose(screen->picker()->classDrop(), "Class 4");
        pressSave();
        QTRY_COMPARE(f.snacks, (QStringList{"error: Select the class.", "error: Select the fee group."}));
        QVERIFY(f.sentWith("POST").isEmpty());
    }

    void aSaveSendsTheLinkAndASecondSendsItAgain()
    {
        open();
        choose(screen->picker()->classDrop(), "Class 4");
        choose(screen->feeGroupDrop(), "Senior");
        pressSave();
        // The first GET came from opening the screen; the second is the reload after the save.
        // Once it is there the POST has been recorded, so at(0) below has an entry to read.
        QTRY_COMPARE(f.sent("GET", "fees/class-groups").size(), 2);
        QCOMPARE(bodyText(f.sent("POST", "fees/class-groups").at(0)),
                 QString(R"({"campusId":1,"classId":4,"feeGroupId":2})"));
        QTRY_COMPARE(f.snacks, QStringList{"Information added to database successfully."});
        // The class and the group stay chosen after a save. That is why the second press needs no
        // new choice and sends the same body.
        QCOMPARE(screen->picker()->classDrop()->shownValue(), std::optional<qint64>(4));
        QCOMPARE(screen->feeGroupDrop()->shownValue(), std::optional<qint64>(2));
        // A click on a disabled button does nothing, so the second press waits until Save can be
        // pressed again.
        QTRY_VERIFY(buttonOf(screen, "Save")->isEnabled());
        pressSave();
        QTRY_COMPARE(f.sent("POST", "fees/class-groups").size(), 2);
        QCOMPARE(bodyText(f.sent("POST", "fees/class-groups").at(1)),
                 QString(R"({"campusId":1,"classId":4,"feeGroupId":2})"));
    }

    void aFailedLoadSaysWhyAndAsksAgain()
    {
        // Queued for the first request only. The retry further down is answered by the standing
        // reply from init().
        f.server->enqueueAdmin("GET", "fees/class-groups", FakeReply::json(500, Json{{"error", "Links are down."}}));
        screen = f.open(new ClassFeeScreen);
        // open() cannot be used here, as it waits for rows that this load never brings. The list
        // is checked for null first because the condition is tried repeatedly from the moment the
        // screen opens.
        QTRY_VERIFY(screen->list() && screen->list()->loadSign()->state() == LoadSign::State::Failed);
        ErrorBox* failure = screen->list()->loadSign()->errorBox();
        QVERIFY(failure->isVisible());
        QVERIFY(!table()->isVisible());
        QCOMPARE(failure->messageLabel()->text(), QString("Links are down."));
        QTest::mouseClick(failure->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(screen->rows().has_value());
        QTRY_VERIFY(table()->isVisible());
        QVERIFY(!failure->isVisible());
    }

    // Without the fee groups the drop-down has nothing to offer: the page says why under it,
    // no link is sent, and "Try again" asks for the groups again and lets the save go.
    void aFailedFeeGroupListHoldsTheSave_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("500 with an error") << FakeReply::json(500, Json{{"error", "Groups are down."}})
                                           << "The fee groups could not be loaded. Groups are down.";
        QTest::newRow("200 with a page") << FakeReply::text(200, "<html><body>Welcome</body></html>", "text/html")
                                         << "The fee groups could not be loaded. The school server sent an unexpected answer.";
        QTest::newRow("items that are no list") << FakeReply::json(200, Json{{"items", "none"}})
                                                << "The fee groups could not be loaded. Something went wrong. Please try again.";
    }
    // Each row fails the first groups request in a different way: an error status, a page in place
    // of JSON, and JSON of the wrong shape. The message is a fixed sentence followed by the
    // reason, and the rest of the test is the same for all three.
    void aFailedFeeGroupListHoldsTheSave()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, message);
        f.server->enqueueAdmin("GET", "fees/groups", reply);
        screen = f.open(new ClassFeeScreen);
        auto* failure = screen->findChild<ChoiceFailure*>("feeGroupsError");
        QVERIFY(failure);
        QTRY_VERIFY(failure->failed());
        QCOMPARE(failure->messageLabel()->text(), message);
        QVERIFY(screen->feeGroupDrop()->items().isEmpty());
        // The picker loads apart from the fee groups, so a class can be chosen although the groups
        // failed. With the class set, the missing groups are what holds the save back.
        QTRY_VERIFY(screen->picker() && screen->picker()->lookups().has_value());
        choose(screen->picker()->classDrop(), "Class 4");
        QPushButton* save = buttonOf(screen, "Save");
        QVERIFY(!save->isEnabled());
        // Clicked although disabled, to show that no POST leaves. The single groups request
        // counted below also shows that the screen does not ask again by itself.
        QTest::mouseClick(save, Qt::LeftButton);
        f.settle();
        QVERIFY(f.sentWith("POST").isEmpty());
        QCOMPARE(f.sent("GET", "fees/groups").size(), 1);

        QTest::mouseClick(failure->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(screen->feeGroupDrop()->items().size(), 2);
        QCOMPARE(f.sent("GET", "fees/groups").size(), 2);
        QVERIFY(!failure->isVisible());
        QVERIFY(save->isEnabled());
        // Only the group is chosen now. The classId 4 in the body comes from the choice made
        // before the retry, so reloading the groups must leave the picker as it was.
        choose(screen->feeGroupDrop(), "Senior");
        pressSave();
        QTRY_COMPARE(f.sent("POST", "fees/class-groups").size(), 1);
        QCOMPARE(bodyText(f.sent("POST", "fees/class-groups").at(0)),
                 QString(R"({"campusId":1,"classId":4,"feeGroupId":2})"));
    }

    // The amounts of the campus before are not left standing for a campus whose list failed.
    void aFailedLoadAfterACampusChangeDropsTheEarlierList()
    {
        open();
        QCOMPARE(table()->rowCount(), 3);
        // Queued after open(), so that it meets the request for City. Queued earlier, it would
        // have been used up by the first load.
        f.server->enqueueAdmin("GET", "fees/class-groups", FakeReply::json(500, Json{{"error", "Links are down."}}));
        choose(screen->picker()->campusDrop(), "City");
        QTRY_COMPARE(screen->list()->loadSign()->state(), LoadSign::State::Failed);
        QVERIFY(!screen->rows().has_value());
        QVERIFY(!table()->isVisible());
        ErrorBox* failure = screen->list()->loadSign()->errorBox();
        QVERIFY(failure->isVisible());
        QCOMPARE(failure->messageLabel()->text(), QString("Links are down."));
        QTest::mouseClick(failure->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(screen->rows().has_value());
        // The retry has to ask for the campus now chosen, 2, and not for campus 1, whose list was
        // shown before.
        QCOMPARE(f.sent("GET", "fees/class-groups").last().queryValue("campusId"), std::optional<QString>("2"));
    }

    void deleteNamesClassAndGroup()
    {
        f.server->onAdmin("DELETE", "fees/class-groups/14", FakeReply::empty(200));
        open();
        // Row 1, column 3, action 0 is Delete on the "Class 4" link, whose id 14 ends up in the
        // DELETE path.
        pressAction(table(), 1, 3, 0);
        ConfirmPrompt* prompt = nullptr;
        // The prompt is looked for in the window, not in the screen. The inner parentheses mark
        // the assignment as meant; it is repeated until a prompt is found.
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()));
        QCOMPARE(prompt->messageLabel()->text(), QString("Class 4 - Senior"));
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("GET", "fees/class-groups").size(), 2);
        QCOMPARE(f.sent("DELETE", "fees/class-groups/14").size(), 1);
    }

    // A deleted link can be added again: the demo school adds a link for a class without one.
    void theDemoSchoolKeepsTheLinks()
    {
        // init() has already started the fixture with the fixed replies, so it is stopped before
        // the demo school is started in its place.
        f.stop();
        f.startDemo();
        screen = f.open(new ClassFeeScreen);
        QTRY_VERIFY(screen->rows().has_value());
        QTRY_VERIFY(screen->picker()->lookups().has_value());
        QTRY_COMPARE(screen->feeGroupDrop()->items().size(), 2);
        QCOMPARE(columnTexts(table(), 0), (QStringList{"Nursery", "Grade 1", "Grade 3", "Grade 5", "Grade 7"}));
        pressAction(table(), 2, 3, 0);
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()));
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(table()->rowCount(), 4);

        choose(screen->picker()->classDrop(), "Grade 3");
        choose(screen->feeGroupDrop(), "Senior");
        pressSave();
        QTRY_COMPARE(table()->rowCount(), 5);
        // The new link is added at the end: Grade 3 was row 2 before it was deleted and is row 4,
        // the last of five, afterwards.
        QCOMPARE(cellText(table(), 4, 0), QString("Grade 3"));
        QCOMPARE(cellText(table(), 4, 1), QString("Senior"));
    }

    // The links carry the row's values as text; the screens they open load at once.
    void structureLinksOpenTheirScreens_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QByteArray>("loads");
        QTest::addColumn<QString>("query");

        QTest::newRow("class structure") << 1 << 1 << "/fees/structure?campusId=1&classId=4"
                                         << QByteArray("fees/structure/class") << "campusId=1&classId=4";
        QTest::newRow("group structure") << 1 << 2 << "/fees/structure-group?campusId=1&feeGroupId=2"
                                         << QByteArray("fees/structure/group") << "campusId=1&feeGroupId=2";
        // Row 2 is the link without a classId. The parameter stays in the address with an empty
        // value, and the empty "loads" marks the case where nothing may be requested.
        QTest::newRow("class structure without a class") << 2 << 1 << "/fees/structure?campusId=1&classId="
                                                         << QByteArray() << "";
    }
    void structureLinksOpenTheirScreens()
    {
        QFETCH(int, row);
        QFETCH(int, action);
        QFETCH(QString, location);
        QFETCH(QByteArray, loads);
        QFETCH(QString, query);
        f.server->onAdmin("GET", "fees/structure/class", FakeReply::json(200, Json{{"feeGroupName", "Senior"}, {"lines", Json::array()}}));
        f.server->onAdmin("GET", "fees/structure/group", FakeReply::json(200, Json{{"feeGroupName", "Senior"}, {"lines", Json::array()}}));
        open();
        pressAction(table(), row, 3, action);
        QCOMPARE(f.router->location().toString(), location);

        const std::optional<RouteMatch> match = f.router->match(f.router->location());
        QVERIFY(match && match->screen.make);
        // The widget is made from the route while the router still stands at the pressed link. It
        // is opened only after the fixture has been restarted, which is why the two structure
        // replies are registered a second time.
        QWidget* next = match->screen.make();
        f.stop();
        f.start();
        f.server->onAdmin("GET", "fees/structure/class", FakeReply::json(200, Json{{"feeGroupName", "Senior"}, {"lines", Json::array()}}));
        f.server->onAdmin("GET", "fees/structure/group", FakeReply::json(200, Json{{"feeGroupName", "Senior"}, {"lines", Json::array()}}));
        f.open(next);
        // An empty classId is read as no class at all, not as 0, and the screen then asks for
        // nothing. The wait gives a wrong request time to show up.
        if (loads.isEmpty()) {
            f.settle();
            QVERIFY(f.sent("GET", "fees/structure/class").isEmpty());
            QCOMPARE(qobject_cast<FeeStructureScreen*>(next)->classId(), std::nullopt);
            return;
        }
        QTRY_COMPARE(f.sent("GET", loads).size(), 1);
        QCOMPARE(QString::fromUtf8(f.sent("GET", loads).at(0).rawQuery), query);
    }
};

QTEST_MAIN(ClassFeeScreenTest)
#include "tst_class_fee_screen.moc"
