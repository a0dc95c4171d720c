// Weekly holidays: the days in the order they were chosen (Sunday at first, whatever the
// server holds), the apply-from choice and its date, the session line per campus, and the
// refusals that send nothing.
#include "../fees/fee_setup_fixture.h"

#include "shared/admin_ui/criteria_picker.h"
#include "features/admin/calendar/weekly_holiday_screen.h"
#include "shared/admin_ui/fake_picker.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/status_lines.h"

#include <QLabel>
#include <QRadioButton>

using namespace zorvane;
using namespace zorvane::fees_test;


// Drives the weekly holiday page through its buttons and compares the requests a fake server
// recorded and the snacks shown. QtTest runs init before and cleanup after each test and each data
// row, so a case starts with the default answers, a fixed date and a fake date picker. A handler
// registered inside a test replaces the one from init, which is how failed and empty answers are
// staged. Answers arrive through the event loop, so results are awaited with the QTRY macros, and
// a claim that nothing was sent is checked after f.settle().
class WeeklyHolidayScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    WeeklyHolidayScreen* screen = nullptr;
    std::shared_ptr<testing::FakePicker> picker;

    // Opens the page; with `loaded`, waits for the form its campus's session brings.
    void open(bool loaded = true)
    {
        screen = f.open(new WeeklyHolidayScreen);
        QTRY_VERIFY(screen->picker());
        // A failed QTRY check returns from this helper only, and the test carries on. Tests with
        // no campus, or with a slow or failing session, pass false because the day buttons would
        // not show up in time.
        if (loaded)
            QTRY_VERIFY(f.find<QAbstractButton>("Sunday")->isVisible());
    }
    void press(const QString& name) { f.find<QAbstractButton>(name)->click(); }
    QList<RecordedRequest> posts() { return f.sent("POST", "schedules/holiday"); }
    QList<RecordedRequest> infos() { return f.sent("GET", "schedules/holiday"); }

private slots:
    void init()
    {
        picker = testing::FakePicker::install();
        // Fixes the day the date box starts on, 10/03/2025 on screen, so the expected text does
        // not move with the real date.
        FieldClock::setToday([] { return QDate(2025, 3, 10); });
        f.start();
        // Echoes the campus asked for: campusId=1 gives "Session 1", so the label tells which
        // campus was queried.
        f.server->onAdmin("GET", "schedules/holiday", [](const RecordedRequest& r) {
            return FakeReply::json(200, Json{{"session", "Session " + r.queryValue("campusId").value_or("").toStdString()}});
        });
        f.server->onAdmin("POST", "schedules/holiday", FakeReply::json(200, Json{{"message", "Saved."}}));
    }
    void cleanup()
    {
        // The fixture stops while the fixed clock and the fake picker are still in place; those
        // two are reset afterwards so they do not leak out of this case.
        f.stop();
        screen = nullptr;
        FieldClock::setToday({});
        DateTimePicker::install(nullptr);
    }

    // Sunday is on although the answer names no days, and the whole session is the starting
    // choice, so the body has one day and no applyFromDate key.
    void sundayAloneGoesOutUntouched()
    {
        open();
        QCOMPARE(screen->findChild<PageHeader*>()->title(), QString("Weekly Holydays"));
        QTRY_COMPARE(screen->sessionLabel()->text(), QString("Session 1"));
        QVERIFY(screen->sessionLabel()->isVisible());
        // The session panel stands apart from the card under it.
        QWidget* card = screen->createButton();
        // Climbs from the Create button to the nearest Card; running out of parents leaves null,
        // which the next check catches before the pointer is used.
        while (card && !qobject_cast<Card*>(card))
            card = card->parentWidget();
        QVERIFY(card);
        QLabel* session = screen->sessionLabel();
        // Both edges are mapped into the screen's coordinates, since y values of widgets with
        // different parents cannot be compared. With the label's bottom at 50, the card's top must
        // be at 66 or lower.
        QTRY_VERIFY(card->mapTo(screen, QPoint(0, 0)).y() - session->mapTo(screen, QPoint(0, session->height())).y() >= 16);
        // The raw query is compared so that an extra parameter fails as well.
        QCOMPARE(QString::fromUtf8(infos().at(0).rawQuery), QString("campusId=1"));
        QVERIFY(f.find<QAbstractButton>("Sunday")->isChecked());
        screen->createButton()->click();
        QTRY_COMPARE(posts().size(), 1);
        QCOMPARE(bodyText(posts().at(0)), QString(R"({"campusId":1,"weeklyHolidays":["Sunday"],"applyFrom":"ApplySession"})"));
        QTRY_COMPARE(f.snacks, QStringList{"success"});
        QTRY_VERIFY(screen->createButton()->isEnabled());
    }

    // Each row's first tap is on the Sunday already chosen, which takes it off.
    void daysGoOutInTheOrderChosen_data()
    {
        QTest::addColumn<QStringList>("taps");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("Friday before Saturday") << QStringList{"Sunday", "Friday", "Saturday"}
                                                << QStringList{"Friday", "Saturday"};
        QTest::newRow("Saturday first") << QStringList{"Sunday", "Saturday", "Friday"} << QStringList{"Saturday", "Friday"};
        // Traced from [Sunday]: off gives [], on [Sunday], Monday [Sunday, Monday], off [Monday],
        // on [Monday, Sunday]. A day chosen again joins the end and does not get its old place
        // back.
        QTest::newRow("Sunday again goes last") << QStringList{"Sunday", "Sunday", "Monday", "Sunday", "Sunday"}
                                                << QStringList{"Monday", "Sunday"};
    }
    void daysGoOutInTheOrderChosen()
    {
        QFETCH(QStringList, taps);
        QFETCH(QStringList, sent);
        open();
        for (const QString& day : taps)
            press(day);
        QCOMPARE(screen->chosenDays(), sent);
        screen->createButton()->click();
        QTRY_COMPARE(posts().size(), 1);
        Json days = Json::array();
        for (const QString& day : sent)
            days.push_back(day.toStdString());
        QCOMPARE(posts().at(0).json()["weeklyHolidays"], days);
    }

    void theDateGoesOutOnlyFromADate_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("body");
        QTest::newRow("whole session") << "ApplySession"
                                       << R"({"campusId":1,"weeklyHolidays":["Sunday"],"applyFrom":"ApplySession"})";
        QTest::newRow("today") << "ApplyFromToday"
                               << R"({"campusId":1,"weeklyHolidays":["Sunday"],"applyFrom":"ApplyFromToday"})";
        QTest::newRow("a date") << "ApplyFromDate"
                                << R"({"campusId":1,"weeklyHolidays":["Sunday"],"applyFrom":"ApplyFromDate",)"
                                   R"("applyFromDate":"2025-04-01"})";
    }
    // A date is picked in every row before the row's own choice is made, so the first two rows
    // prove that a date already held stays out of the body.
    void theDateGoesOutOnlyFromADate()
    {
        QFETCH(QString, choice);
        QFETCH(QString, body);
        open();
        f.find<QRadioButton>("ApplyFromDate")->click();
        QVERIFY(screen->fromDateBox()->isVisible());
        QCOMPARE(screen->fromDateBox()->box()->text(), QString("10/03/2025"));
        screen->fromDateBox()->openPicker();
        // answerDate can be called once the page has asked for a date; the wait keeps the test
        // from calling it too early.
        QTRY_VERIFY(picker->answerDate);
        picker->answerDate(QDate(2025, 4, 1));
        // In the date row this clicks a radio button that is already on, which leaves it on.
        f.find<QRadioButton>(choice)->click();
        QCOMPARE(screen->fromDateBox()->isVisible(), choice == "ApplyFromDate");
        screen->createButton()->click();
        QTRY_COMPARE(posts().size(), 1);
        QCOMPARE(bodyText(posts().at(0)), body);
    }

    void refusalsSendNothing_data()
    {
        QTest::addColumn<bool>("campuses");
        QTest::addColumn<QString>("snack");
        QTest::newRow("no day") << true << "error: Select at least one weekly holiday.";
        QTest::newRow("no campus") << false << "error: Campus Not Selected";
    }
    void refusalsSendNothing()
    {
        QFETCH(bool, campuses);
        QFETCH(QString, snack);
        // init has already started the fixture with its default campuses, so it is restarted with
        // an empty list.
        if (!campuses) {
            f.stop();
            f.start({});
        }
        open(campuses);
        if (campuses) {
            QTRY_COMPARE(infos().size(), 1);
            press("Sunday");
        }
        screen->createButton()->click();
        QTRY_COMPARE(f.snacks, QStringList{snack});
        // Gives an unwanted request time to reach the server; checking at once could pass too
        // early.
        f.settle();
        QVERIFY(posts().isEmpty());
        if (!campuses) {
            QVERIFY(infos().isEmpty());
            QVERIFY(!screen->sessionLabel()->isVisible());
        }
    }

    void anEmptySessionShowsNoPanel_data()
    {
        QTest::addColumn<Json>("answer");
        QTest::newRow("empty") << Json{{"session", ""}};
        QTest::newRow("missing") << Json::object();
    }
    void anEmptySessionShowsNoPanel()
    {
        QFETCH(Json, answer);
        f.server->onAdmin("GET", "schedules/holiday", FakeReply::json(200, answer));
        open();
        QTRY_COMPARE(infos().size(), 1);
        // The label is hidden before the answer as well as after it, so the page gets time to act
        // on the answer first.
        f.settle();
        QVERIFY(!screen->sessionLabel()->isVisible());
    }

    // Each campus is asked when chosen; only the latest answer sets the session.
    void theSessionFollowsTheLatestCampus()
    {
        f.server->onAdmin("GET", "schedules/holiday", [](const RecordedRequest& r) {
            // Campus 1 answers 300 ms late and the other at once, so the answers come back in the
            // reverse of the order asked.
            const bool first = r.queryValue("campusId") == std::optional<QString>("1");
            return FakeReply::json(200, Json{{"session", first ? "Main session" : "City session"}})
                .withDelay(first ? 300 : 0);
        });
        open(false);
        // The first request must be out before the campus changes, or there would be no late
        // answer to ignore.
        QTRY_COMPARE(infos().size(), 1);
        choose(screen->picker()->campusDrop(), "City");
        QTRY_COMPARE(screen->sessionLabel()->text(), QString("City session"));
        // 400 ms outlasts the 300 ms delay, so the late answer has come in by the next check.
        f.settle(400);
        QCOMPARE(screen->sessionLabel()->text(), QString("City session"));
    }

    // A campus whose session cannot be read says what failed with "Try again" in the form's
    // place, and Create sends nothing until it has been read.
    void aFailedInfoShowsItsMessage()
    {
        f.server->onAdmin("GET", "schedules/holiday", FakeReply::json(500, Json{{"error", "No session."}}));
        open(false);
        QTRY_COMPARE(screen->sessionSign()->state(), LoadSign::State::Failed);
        QVERIFY(screen->sessionSign()->errorBox()->messageLabel()->text().contains("No session."));
        QVERIFY(!f.find<QAbstractButton>("Sunday")->isVisible());
        QVERIFY(!screen->createButton()->isEnabled());
        // Swapped before the click so that the retry meets a good answer.
        f.server->onAdmin("GET", "schedules/holiday", FakeReply::json(200, Json{{"session", "2025"}}));
        screen->sessionSign()->errorBox()->retryButton()->click();
        QTRY_COMPARE(screen->sessionLabel()->text(), QString("2025"));
        QVERIFY(screen->sessionSign()->isHidden());
        QVERIFY(f.find<QAbstractButton>("Sunday")->isVisible());
        QTRY_VERIFY(screen->createButton()->isEnabled());
        // Another campus whose session fails says so in its turn.
        f.server->onAdmin("GET", "schedules/holiday", FakeReply::json(500, Json{{"error", "No session."}}));
        choose(screen->picker()->campusDrop(), "City");
        QTRY_COMPARE(screen->sessionSign()->state(), LoadSign::State::Failed);
        screen->createButton()->click();
        f.settle();
        // The list covers the whole test, so it also shows that the retry sent no holidays by
        // itself.
        QVERIFY(posts().isEmpty());
    }

    void aFailedSendKeepsTheForm()
    {
        f.server->onAdmin("POST", "schedules/holiday", FakeReply::json(400, Json{{"error", "Session is closed."}}));
        open();
        press("Friday");
        screen->createButton()->click();
        QTRY_COMPARE(f.snacks, QStringList{"error: Session is closed."});
        QTRY_VERIFY(screen->createButton()->isEnabled());
        // Friday joined after the starting Sunday, and the refusal neither clears nor reorders the
        // choice.
        QCOMPARE(screen->chosenDays(), (QStringList{"Sunday", "Friday"}));
    }

    void backReplacesTheScreen()
    {
        f.router->go("/schedules/holiday");
        open();
        buttonOf(screen, "Back")->click();
        QCOMPARE(f.router->location().toString(), QString("/schedules"));
        // One entry means /schedules took the page's place; pushing it on top would have left the
        // page underneath.
        QCOMPARE(f.router->stack().size(), 1);
    }
};

// Supplies main(). The moc include below is needed because the Q_OBJECT class is defined in a
// source file and not in a header.
QTEST_MAIN(WeeklyHolidayScreenTest)
#include "tst_weekly_holiday_screen.moc"
