// Generating a month's fee slips: the body the server gets for each choice, the dates a month
// pick sets, the optional fees, the month's list (only the latest load counts), and editing
// or deleting a listed slip.
#include "core/endpoints/hr_api.h"
#include "features/admin/fees/fee_setup_fixture.h"
#include "features/admin/fees/fee_slip_screen.h"
#include "shared/admin_ui/campus_class_picker.h"
#include "shared/admin_ui/month_field.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/status_lines.h"
#include "support/table_keys.h"
#include "support/limit_after_arrival.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>
#include <optional>

using namespace zorvane;
using namespace zorvane::fees_test;
using namespace zorvane::testing;
using zorvane::testing::LimitAfterArrival;

// The unknown-outcome test carries whole replies in a data column, which needs the type
// registered, and the macro has to stand at global scope.
Q_DECLARE_METATYPE(zorvane::fake::FakeReply)

namespace {

// Month and amount are taken as Json and not as fixed types, so that a row can hold what a server
// may send: a null month, or an amount as the text "900".
Json slipRow(int id, const char* reg, Json month, Json amount)
{
    return Json{{"id", id}, {"registrationNo", reg}, {"studentName", std::string("Student ") + reg},
                {"forMonth", month}, {"amount", std::move(amount)}};
}

}  // namespace

// Tests that can live with the standing replies call open(). Those that need a different reply for
// the page's first requests repeat its steps by hand (start, scriptServer, their own reply, then
// the page), because a reply scripted after open() could come too late for the opening load.
class FeeSlipScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    FeeSlipScreen* screen = nullptr;

    // Needs a started fixture, and has to run before the page opens, as the page asks for its list
    // by itself. Scripting a route again replaces its standing reply, while an enqueued reply is
    // used once and the standing one answers after it.
    void scriptServer()
    {
        f.server->onAdmin("GET", "fees/slips/generate/status", FakeReply::json(200, Json{{"running", false}}));
        f.server->onAdmin("GET", "fees/optional",
                          FakeReply::json(200, Json{{"items", Json::array({Json{{"id", 5}, {"typeName", "Lab"}},
                                                                           Json{{"id", 6}, {"typeName", "Trip"}}})}}));
        // Class 4 gets one slip and any other choice gets two, so the row count alone tells which
        // choice the list on screen belongs to.
        f.server->onAdmin("GET", "fees/slips/monthly", [](const RecordedRequest& r) {
            const QString classId = r.queryValue("classId").value_or(QString());
            if (classId == "4")
                return FakeReply::json(200, Json{{"items", Json::array({slipRow(41, "R-4", "2024-03-01", "900")})}});
            return FakeReply::json(200, Json{{"items", Json::array({slipRow(7, "R-1", "2024-03-01", 1500),
                                                                     slipRow(8, "R-2", nullptr, 2000)})}});
        });
        f.server->onAdmin("POST", "fees/slips/generate", FakeReply::json(200, Json{{"message", "Generated 2 slips."}}));
    }

    // With an empty list of campuses the page has none to choose, and then it asks for no monthly
    // list at all.
    void open(QList<AdminCampus> campuses = {{1, "Main"}, {2, "City"}})
    {
        f.start(campuses);
        scriptServer();
        screen = f.open(new FeeSlipScreen);
    }

    // Reads through slipList(), which can be null until the list is there, so tests wait on
    // shownRows() before using this.
    GridTable* list() const { return screen->slipList()->table(); }
    // The rows of the month's list; -1 before the list is there.
    int shownRows() const { return screen->slipList() ? list()->rowCount() : -1; }
    GridTable* fees() const { return screen->feeGrid()->table(); }
    void pressSave() { QTest::mouseClick(screen->findChild<QPushButton*>("save"), Qt::LeftButton); }
    // Needs a generation that has already arrived; callers wait for the POST count first.
    Json lastBody() const { return f.sent("POST", "fees/slips/generate").last().json(); }

private slots:
    void initTestCase()
    {
        // The page starts from today's month, so the clock is fixed before a screen is made. With
        // 15 March 2024 the month is 2024-03, the due date the 10th and the fine date the 20th,
        // and the expected bodies are written for these.
        FieldClock::setToday([] { return QDate(2024, 3, 15); });
    }
    // An empty function takes the fixed date away again.
    void cleanupTestCase() { FieldClock::setToday({}); }
    void cleanup() { f.stop(); }

    // The body keys go in this order; "All Classes" is 0 in the body but -1 in the list query.
    void generationBodyFollowsTheChoice_data()
    {
        QTest::addColumn<bool>("campuses");
        QTest::addColumn<QString>("pickClass");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("listQuery");

        // What the three bodies have in common: the dates that follow from March 2024, the default
        // choices, and an empty "fee" because the optional fees are not touched here.
        const QString tail = R"("dueDate":"2024-03-10","lastFineDate":"2024-03-20","overWrite":true,)"
                             R"("addTransport":false,"addSmsCharges":false,"sendMessage":false,"fee":[]})";
        // Without a campus both ids go as 0, and the empty query stands for a list that is never
        // asked for.
        QTest::newRow("no campus, no class") << false << "" << R"({"month":"2024-03","campusId":0,"classId":0,)" + tail << "";
        QTest::newRow("all classes") << true << "" << R"({"month":"2024-03","campusId":1,"classId":0,)" + tail
                                     << "campusId=1&classId=-1&month=2024-03&page=1&pageSize=200";
        QTest::newRow("one class") << true << "Class 4" << R"({"month":"2024-03","campusId":1,"classId":4,)" + tail
                                   << "campusId=1&classId=4&month=2024-03&page=1&pageSize=200";
    }
    void generationBodyFollowsTheChoice()
    {
        QFETCH(bool, campuses);
        QFETCH(QString, pickClass);
        QFETCH(QString, body);
        QFETCH(QString, listQuery);
        open(campuses ? QList<AdminCampus>{{1, "Main"}, {2, "City"}} : QList<AdminCampus>{});
        if (campuses) {
            // The opening load must have gone out before a class is picked; otherwise the counts
            // of one and two requests would not tell the two loads apart.
            QTRY_COMPARE(f.sent("GET", "fees/slips/monthly").size(), 1);
            if (!pickClass.isEmpty()) {
                // The classes come with the lookups, so there is nothing to choose from before
                // they arrive.
                QTRY_VERIFY(screen->picker()->lookups().has_value());
                choose(screen->picker()->classDrop(), pickClass);
                QTRY_COMPARE(f.sent("GET", "fees/slips/monthly").size(), 2);
            }
            QCOMPARE(QString::fromUtf8(f.sent("GET", "fees/slips/monthly").last().rawQuery), listQuery);
        }
        pressSave();
        QTRY_COMPARE(f.sent("POST", "fees/slips/generate").size(), 1);
        QCOMPARE(bodyText(f.sent("POST", "fees/slips/generate").at(0)), body);
        QTRY_VERIFY(f.snacks.contains("Generated 2 slips."));
        // Nothing reloads after a generation.
        f.settle();
        // Counted after settling, so a late reload would show: 0 without a campus, 1 for all
        // classes, and 2 once a class was picked.
        QCOMPARE(f.sent("GET", "fees/slips/monthly").size(), pickClass.isEmpty() ? (campuses ? 1 : 0) : 2);
    }

    // A generation whose outcome is unknown says so and is held; the running notice and the
    // month's slips are read again, and the server got it once.
    void unknownOutcomeHoldsTheGeneration_data()
    {
        // Four ways for the answer to say nothing about the save: a page that is not the expected
        // JSON, no answer, a gateway's error, and a broken connection. The message begins
        // differently for each and ends with the same tail.
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("message");
        const QString tail = ": it may or may not have been saved. Reload and check before saving again.";
        QTest::newRow("HTML 200") << FakeReply::text(200, "<html>Sign in</html>", "text/html")
                                  << "The school server sent an unexpected answer" + tail;
        QTest::newRow("no answer in time") << FakeReply::neverAnswer()
                                           << "The school server did not answer in time" + tail;
        QTest::newRow("504") << FakeReply::text(504, "<html>Gateway Time-out</html>", "text/html")
                             << "The school server did not answer (code 504)" + tail;
        QTest::newRow("broken after sending") << FakeReply::drop()
                                              << "The connection to the school server broke after this was sent" + tail;
    }
    void unknownOutcomeHoldsTheGeneration()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, message);
        open();
        // The client's time limit is shortened only for the answer that comes too late, and runs out
        // only once the request has reached the server: every other answer comes, however long a busy
        // machine takes to give it, and the request goes, however long it takes to send.
        std::optional<LimitAfterArrival> arrival;
        // Matches the "no answer in time" row only: the message of the 504 row goes on with "(code
        // 504)" after "did not answer".
        if (message.startsWith("The school server did not answer in time")) {
            // Set up before the save so that it can see the request arrive, and held in the
            // optional outside this block so that it lives until the test ends.
            arrival.emplace(*f.server);
            f.shell->api().sharedClient()->setLimits({std::chrono::milliseconds(800), std::chrono::milliseconds(800)});
        }
        // Enqueued for one request: the first generation gets this reply, and a second would be
        // answered by the standing success. The count at the end shows that no second one was
        // sent.
        f.server->enqueueAdmin("POST", "fees/slips/generate", reply);
        QTRY_COMPARE(f.sent("GET", "fees/slips/monthly").size(), 1);
        // The slips listed when it goes out are what the check compares with.
        QTRY_COMPARE(shownRows(), 2);
        pressSave();
        QTRY_COMPARE(f.snacks, QStringList{"error: " + message});
        QPushButton* reload = heldSaveButton(screen);
        QVERIFY(reload && reload->isVisible());
        QVERIFY(!screen->findChild<QPushButton*>("save")->isEnabled());
        // Taken just before the reload, so the later check for one more read does not depend on
        // how many the page made while opening.
        const int statusReads = int(f.sent("GET", "fees/slips/generate/status").size());
        // Nothing runs, the month's slips stood before, and every student of the month before
        // has one: a second generation could not be told from the first, so the generation
        // stays held and the page says so.
        QTest::mouseClick(reload, Qt::LeftButton);
        QTRY_VERIFY(f.snacks.contains("error: " + kCannotTell));
        // The button is enabled again once the check is over, while Save stays disabled: the user
        // may check again but not generate again.
        QTRY_VERIFY(reload->isEnabled());
        QVERIFY(!screen->findChild<QPushButton*>("save")->isEnabled());
        // One read from opening the page and two from the check, which reads the chosen month and
        // then the month before it.
        QCOMPARE(f.sent("GET", "fees/slips/monthly").size(), 3);
        // March 2024 less one month, so the last query has to ask for February.
        const QDate before = screen->month().addMonths(-1);
        QVERIFY(f.sent("GET", "fees/slips/monthly").last().rawQuery.contains("month=" + hrMonth(before).toUtf8()));
        QCOMPARE(int(f.sent("GET", "fees/slips/generate/status").size()), statusReads + 1);
        QTRY_COMPARE(shownRows(), 2);
        f.settle();
        QCOMPARE(f.sent("POST", "fees/slips/generate").size(), 1);
    }

    void datesFollowTheMonthAndTheDueDate()
    {
        open();
        QTRY_COMPARE(f.sent("GET", "fees/slips/monthly").size(), 1);
        // The signal is raised directly, which runs the page's handler without going through a
        // calendar. The handler has finished when this returns, so the dates are compared without
        // waiting; only the list request needs a wait.
        Q_EMIT screen->findChild<MonthField*>("month")->changed(QDate(2024, 5, 1));
        QCOMPARE(screen->month(), QDate(2024, 5, 1));
        // The day numbers stay and the month follows: the 10th and the 20th of May.
        QCOMPARE(screen->dueDate(), QDate(2024, 5, 10));
        QCOMPARE(screen->fineDate(), QDate(2024, 5, 20));
        QTRY_COMPARE(f.sent("GET", "fees/slips/monthly").size(), 2);
        QVERIFY(f.sent("GET", "fees/slips/monthly").last().rawQuery.contains("month=2024-05"));

        // A later due date moves the fine date; an earlier fine date is taken as picked.
        Q_EMIT screen->findChild<DateBox*>("dueDate")->changed(QDate(2024, 5, 25));
        // The fine date stood at 20 May, before the new due date of 25 May, so it is moved up to
        // the same day.
        QCOMPARE(screen->fineDate(), QDate(2024, 5, 25));
        // The rule works one way only: 12 May lies before the due date of 25 May, yet neither date
        // is corrected.
        Q_EMIT screen->findChild<DateBox*>("lastFineDate")->changed(QDate(2024, 5, 12));
        QCOMPARE(screen->dueDate(), QDate(2024, 5, 25));
        QCOMPARE(screen->fineDate(), QDate(2024, 5, 12));
        // The box shows day first, while the body further down carries the same date as
        // 2024-05-12.
        QCOMPARE(screen->findChild<DateBox*>("lastFineDate")->box()->text(), QString("12/05/2024"));
        pressSave();
        QTRY_COMPARE(f.sent("POST", "fees/slips/generate").size(), 1);
        QCOMPARE(QString::fromStdString(lastBody()["dueDate"].get<std::string>()), QString("2024-05-25"));
        QCOMPARE(QString::fromStdString(lastBody()["lastFineDate"].get<std::string>()), QString("2024-05-12"));
    }

    // Once the grid is touched every optional fee goes, unticked ones with "select" false; a
    // ticked amount that is not a number stops the save.
    void optionalFees_data()
    {
        // The amount is typed for the first fee, which has id 5. An empty "fee" column means that
        // nothing may be sent, which is not the same as an empty amount: that one is sent as 0.0.
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("fee");

        QTest::newRow("plain") << "300" << R"([{"id":5,"select":true,"amount":300.0},{"id":6,"select":false,"amount":0.0}])";
        // The comma is accepted as a thousands mark and does not reach the body: 2,500 goes as
        // 2500.0.
        QTest::newRow("thousands") << "2,500" << R"([{"id":5,"select":true,"amount":2500.0},{"id":6,"select":false,"amount":0.0}])";
        QTest::newRow("empty") << "" << R"([{"id":5,"select":true,"amount":0.0},{"id":6,"select":false,"amount":0.0}])";
        // The last character is the letter o, so the text only looks like 250.
        QTest::newRow("not a number") << "25o" << "";
    }
    void optionalFees()
    {
        QFETCH(QString, amount);
        QFETCH(QString, fee);
        open();
        QTRY_COMPARE(fees()->rowCount(), 2);
        // Read with the fee it selects, as a screen reader hears the cell.
        QCOMPARE(cellReading(fees(), 0, 0), QString("Select Lab"));
        // Column 0 holds the tick and column 2 the amount. The second fee is left alone, so the
        // body shows what an unticked row sends.
        pressTick(fees(), 0, 0);
        QVERIFY(isTicked(fees(), 0, 0));
        QVERIFY(typeIntoCell(fees(), 0, 2, amount));
        QCOMPARE(cellReading(fees(), 0, 2), amount);
        pressSave();
        if (fee.isEmpty()) {
            // The error is part of what the cell reads out, so it can be noticed without opening
            // the field.
            QCOMPARE(cellReading(fees(), 0, 2), amount + ", Enter a number");
            QCOMPARE(openField(fees(), 0, 2)->errorText(), std::optional<QString>("Enter a number"));
            f.settle();
            QVERIFY(f.sent("POST", "fees/slips/generate").isEmpty());
            return;
        }
        QTRY_COMPARE(f.sent("POST", "fees/slips/generate").size(), 1);
        QCOMPARE(QString::fromStdString(lastBody()["fee"].dump()), fee);
    }

    void listShowsTheMonthsSlips()
    {
        open();
        QTRY_COMPARE(shownRows(), 2);
        QCOMPARE(columnTexts(list(), 0), (QStringList{"R-1", "R-2"}));
        // The second slip came with a null month, which leaves its cell empty.
        QCOMPARE(columnTexts(list(), 2), (QStringList{"March, 2024", ""}));
        QCOMPARE(actionTips(list(), 0, 4), (QStringList{"Edit", "Delete"}));
    }

    // A month with more slips than one page lists them all.
    void everySlipOfTheMonthIsListed()
    {
        // The steps of open() are written out because the paged reply has to replace the standing
        // one before the page asks for its first list.
        f.start();
        scriptServer();
        f.server->onAdmin("GET", "fees/slips/monthly", [](const RecordedRequest& r) {
            const int page = r.queryValue("page").value_or("1").toInt();
            Json items = Json::array();
            // Page 1 covers 0 to 199 and page 2 stops at 229 because of the smaller bound, which
            // gives ids 100 to 329. A third page would be empty.
            for (int i = (page - 1) * 200; i < std::min(230, page * 200); ++i)
                items.push_back(slipRow(100 + i, "R", "2024-03-01", 1500));
            // The total is sent as text here, and the page has to read 230 from it to know that a
            // second page is needed.
            return FakeReply::json(200, Json{{"items", items}, {"total", "230"}});
        });
        screen = f.open(new FeeSlipScreen);
        QTRY_COMPARE(shownRows(), 230);
        const auto asked = f.sent("GET", "fees/slips/monthly");
        QCOMPARE(asked.size(), 2);
        QVERIFY(asked.at(0).rawQuery.endsWith("&page=1&pageSize=200"));
        QVERIFY(asked.at(1).rawQuery.endsWith("&page=2&pageSize=200"));
        // The last row, 229, holds id 100 + 229 = 329, so the action still fits its row beyond the
        // first page.
        pressAction(list(), 229, 4, 0);
        QCOMPARE(f.router->location().toString(), QString("/fees/edit?slip=329"));
    }

    // Slips of an earlier choice must not stay on screen to be edited or deleted.
    void aStaleListReplyIsDropped()
    {
        f.start();
        scriptServer();
        // The opening choice answers after 400 ms and class 4 at once, so the older reply arrives
        // after the newer one.
        f.server->onAdmin("GET", "fees/slips/monthly", [](const RecordedRequest& r) {
            if (r.queryValue("classId") == QString("4"))
                return FakeReply::json(200, Json{{"items", Json::array({slipRow(41, "R-4", "2024-03-01", "900")})}});
            return FakeReply::json(200, Json{{"items", Json::array({slipRow(7, "R-1", "2024-03-01", 1500)})}})
                .withDelay(400);
        });
        screen = f.open(new FeeSlipScreen);
        // Waits for the request and not for its rows: the class has to be changed while the first
        // answer is still on its way.
        QTRY_COMPARE(f.sent("GET", "fees/slips/monthly").size(), 1);
        QTRY_VERIFY(screen->picker()->lookups().has_value());
        choose(screen->picker()->classDrop(), "Class 4");
        QTRY_COMPARE(shownRows(), 1);
        // Longer than the 400 ms delay, so the late reply has had time to arrive before the rows
        // are read.
        f.settle(600);
        QCOMPARE(columnTexts(list(), 0), QStringList{"R-4"});
    }

    // A list that fails after one that loaded does not leave the earlier class's slips to be
    // edited or deleted: the failure stands in their place, and "Try again" asks for the chosen
    // class again.
    void aFailedListDropsTheEarlierSlips()
    {
        open();
        QTRY_COMPARE(shownRows(), 2);
        QTRY_VERIFY(screen->picker()->lookups().has_value());
        // Enqueued only after the opening list is shown; earlier, the opening request would have
        // used it up. The failure therefore meets the request for class 4, and the retry gets the
        // standing reply with its one slip.
        f.server->enqueueAdmin("GET", "fees/slips/monthly", FakeReply::json(500, Json{{"error", "Slips are down."}}));
        choose(screen->picker()->classDrop(), "Class 4");
        RecordList* shown = screen->slipList();
        QTRY_COMPARE(shown->loadSign()->state(), LoadSign::State::Failed);
        // The rows are gone from the screen's own state too, not just hidden behind the sign.
        QVERIFY(!screen->slips().has_value());
        QVERIFY(shown->loadSign()->isVisible());
        QVERIFY(!list()->isVisible());
        QPushButton* retry = buttonOf(shown->loadSign(), "Try again");
        QVERIFY(retry && retry->isVisible());
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_VERIFY(screen->slips().has_value());
        QCOMPARE(shownRows(), 1);
        QVERIFY(f.sent("GET", "fees/slips/monthly").last().rawQuery.contains("classId=4"));
        QCOMPARE(columnTexts(list(), 0), QStringList{"R-4"});
        QVERIFY(list()->isVisible());
        QVERIFY(!shown->loadSign()->isVisible());
    }

    void editReplacesTheLocation()
    {
        open();
        QTRY_COMPARE(shownRows(), 2);
        // Row 1 holds slip 8, and action 0 in column 4 is Edit.
        pressAction(list(), 1, 4, 0);
        QCOMPARE(f.router->location().toString(), QString("/fees/edit?slip=8"));
    }

    void deleteAsksThenReloads()
    {
        open();
        // Enough to script it after opening, since the request goes out only when the question has
        // been confirmed.
        f.server->onAdmin("DELETE", "fees/slips/7", FakeReply::empty(200));
        QTRY_COMPARE(shownRows(), 2);
        pressAction(list(), 0, 4, 1);
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()));
        QCOMPARE(prompt->messageLabel()->text(),
                 QString("The fee slip is deleted with its fee lines, its payments and its ledger entries."));
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("DELETE", "fees/slips/7").size(), 1);
        // The opening load and the reload after the delete.
        QTRY_COMPARE(f.sent("GET", "fees/slips/monthly").size(), 2);
        QVERIFY(f.snacks.contains("Fee slip deleted."));
    }

    // The notice does not block a generation.
    void runningNoticeLeavesSaveEnabled()
    {
        f.start();
        scriptServer();
        // Replaces the standing "not running" reply before the page opens, because the page asks
        // for the status while opening.
        f.server->onAdmin("GET", "fees/slips/generate/status", FakeReply::json(200, Json{{"running", true}}));
        screen = f.open(new FeeSlipScreen);
        QTRY_VERIFY(screen->findChild<NoticeBanner*>("running")->isVisible());
        pressSave();
        QTRY_COMPARE(f.sent("POST", "fees/slips/generate").size(), 1);
    }

    void aRefusedGenerationShowsFieldErrors()
    {
        open();
        // The dates' error is filed under "dueDate", the same key the body uses, and has to appear
        // on the page in addition to the general message.
        f.server->onAdmin("POST", "fees/slips/generate",
                          FakeReply::json(422, Json{{"error", "Check the dates."},
                                                    {"errors", Json{{"dueDate", Json::array({"Due date is closed."})}}}}));
        pressSave();
        QTRY_VERIFY(f.snacks.contains("error: Check the dates."));
        bool shown = false;
        // Only a visible label counts, as a text held by a hidden one would not be read by the
        // user.
        for (QLabel* label : screen->findChildren<QLabel*>())
            shown = shown || (label->text() == "Due date is closed." && label->isVisible());
        QVERIFY(shown);
    }

    void routeOpensTheScreen()
    {
        f.start();
        // Asks the router alone and opens no page, so this covers the path and the function that
        // makes the screen, not its loading.
        const std::optional<RouteMatch> match = f.router->match(Location::parse("/fees/slips"));
        QVERIFY(match && match->screen.make);
        // The new widget has no parent yet, so the pointer owns it and deletes it when the test
        // ends.
        std::unique_ptr<QWidget> made(match->screen.make());
        QVERIFY(qobject_cast<FeeSlipScreen*>(made.get()));
    }
};

QTEST_MAIN(FeeSlipScreenTest)
#include "tst_fee_slip_screen.moc"
