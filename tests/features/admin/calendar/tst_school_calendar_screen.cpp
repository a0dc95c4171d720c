// The school calendar: month grids from Sunday, loads keyed by campus and month (the latest
// one counting), chips matched by exact date, and the entry dialog's bodies, refusals, failures
// and the question before typed work is dropped.
#include "../fees/fee_setup_fixture.h"

#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/criteria_picker.h"
#include "features/admin/calendar/school_calendar_screen.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/page_parts.h"
#include "core/models/json_values.h"
#include "shared/admin_ui/fake_picker.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/outside_text.h"
#include "shared/admin_ui/scaffolding.h"
#include "support/outside_texts.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>

using namespace zorvane;
using namespace zorvane::fees_test;


namespace {

// Drives the school calendar against a fake server, with today's date and the date picker under
// the test's control. A test sets the reply for the month's entries, opens the page on a fixed
// day, and reads the chips, labels and loading sign of the shown month. Clicking a day opens the
// dialog for a new entry, and clicking a chip opens it for that entry; the dialog tests then
// compare the body sent, what stays on screen after a refusal, and how often the month was read.
// The clock and the picker are set for the whole program, so each test sets them up and cleanup
// takes them back.
Json calendarEntry(int id, const char* start, const char* title, const char* color = "#28a745")
{
    return Json{{"id", id}, {"start", start}, {"title", title}, {"color", color}, {"isHoliday", false}};
}

}  // namespace

// The helpers find cells, chips and the dialog afresh on each call, since the screen may rebuild
// them when entries arrive or the month changes.
class SchoolCalendarScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    SchoolCalendarScreen* screen = nullptr;
    // Stands in for the real date picker. When the page asks for a date, answerDate is filled in,
    // and the test calls it with the day it wants.
    std::shared_ptr<testing::FakePicker> picker;

    // Opens the page; with `untilShown`, until the month's first load has ended, as a user
    // waits for the month to show (or to say why it cannot).
    void open(QDate today = QDate(2025, 3, 10), bool untilShown = true)
    {
        // Must come before the screen is made, as the month it opens on is taken from this date.
        FieldClock::setToday([today] { return today; });
        screen = f.open(new SchoolCalendarScreen);
        QTRY_VERIFY(screen->picker());
        // Both parts are needed: a sign that is not loading could also mean that nothing has been
        // asked yet. A failed load ends the wait too.
        if (untilShown)
            QTRY_VERIFY(!loads().isEmpty() && screen->loadSign()->state() != LoadSign::State::Loading);
    }
    QList<RecordedRequest> loads() { return f.sent("GET", "schedules/events"); }
    QString lastQuery() { return QString::fromUtf8(loads().last().rawQuery); }
    // Chips are the buttons inside a day's cell, so the result is what can be clicked there, in
    // order, without the "+N" label.
    QStringList chipTitles(int day)
    {
        QStringList titles;
        for (QAbstractButton* chip : screen->dayCell(day)->findChildren<QAbstractButton*>())
            titles << chip->text();
        return titles;
    }
    // The plain labels of a cell, which is where "+N" is found.
    QStringList cellTexts(int day)
    {
        QStringList texts;
        for (QLabel* label : screen->dayCell(day)->findChildren<QLabel*>())
            texts << label->text();
        return texts;
    }
    // Looks the dialog up by its object name and gives null when there is none. Tests rely on that
    // to see that it has closed.
    QDialog* dialog() { return f.window->findChild<QDialog*>("CalendarEventDialog"); }
    QDialog* openDay(int day)
    {
        // Clicks close to the bottom left corner, away from the chips, as a click on a chip would
        // open that entry instead of a new one.
        QTest::mouseClick(screen->dayCell(day), Qt::LeftButton, {}, QPoint(2, screen->dayCell(day)->height() - 3));
        QDialog* shown = nullptr;
        // QTRY_VERIFY contains a plain return, which does not compile in a function that returns a
        // pointer; the lambda gives it a void function to return from.
        [&] { QTRY_VERIFY((shown = dialog())); }();
        return shown;
    }
    QDialog* openChip(int day, int chip)
    {
        auto chips = screen->dayCell(day)->findChildren<QAbstractButton*>();
        chips.at(chip)->click();
        QDialog* shown = nullptr;
        [&] { QTRY_VERIFY((shown = dialog())); }();
        return shown;
    }
    static AppTextField* description(QDialog* d) { return d->findChild<AppTextField*>("title"); }

private slots:
    void init()
    {
        // Installed before any screen exists, so no test can bring up the real picker.
        picker = testing::FakePicker::install();
        f.start();
        // An empty month and a plain acceptance are the standing replies; tests that need entries
        // or failures replace them.
        f.server->onAdmin("GET", "schedules/events", FakeReply::json(200, Json{{"items", Json::array()}}));
        f.server->onAdmin("POST", "schedules/events", FakeReply::json(200, Json::object()));
    }
    void cleanup()
    {
        f.stop();
        screen = nullptr;
        // The clock and the picker outlive the screen, so both are reset here; otherwise a fixed
        // date or the fake would carry over.
        FieldClock::setToday({});
        DateTimePicker::install(nullptr);
    }

    void theGridStartsOnSunday_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("blanks");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("title");
        // Blanks are the cells before the 1st, with Sunday as column 0: a 1st on a Sunday has none
        // and a 1st on a Saturday has 6. February 2024 begins on a Thursday, which makes 4.
        QTest::newRow("1st on a Sunday") << QDate(2025, 6, 14) << 0 << 30 << "June, 2025";
        QTest::newRow("1st on a Saturday") << QDate(2025, 3, 10) << 6 << 31 << "March, 2025";
        QTest::newRow("leap February") << QDate(2024, 2, 29) << 4 << 29 << "February, 2024";
        QTest::newRow("common February") << QDate(2025, 2, 1) << 6 << 28 << "February, 2025";
    }
    void theGridStartsOnSunday()
    {
        QFETCH(QDate, today);
        QFETCH(int, blanks);
        QFETCH(int, days);
        QFETCH(QString, title);
        open(today);
        QCOMPARE(screen->findChild<PageHeader*>()->title(), QString("School Calender"));
        QCOMPARE(screen->grid()->leadingBlanks(), blanks);
        QCOMPARE(screen->grid()->dayCells().size(), days);
        QCOMPARE(screen->monthCard()->titleLabel()->text(), title);
        // The first day sits in the column of its weekday, the headers above from Sunday.
        QCOMPARE(screen->dayCell(1)->x(), screen->grid()->findChildren<QLabel*>().at(blanks)->x());
        QTRY_COMPARE(loads().size(), 1);
        const QDate first(today.year(), today.month(), 1);
        // The end is the first day of the next month, not the last of this one: for June 2025 the
        // query holds start=2025-06-01 and end=2025-07-01.
        QCOMPARE(lastQuery(), QString("start=%1&end=%2&campusId=1").arg(ymd(first), ymd(first.addMonths(1))));
    }

    // On a phone the grid keeps seven columns inside the window, cells 0.85 as wide as tall.
    void theGridFitsANarrowWindow()
    {
        // Sets the clock and opens the screen itself, because open() has no way to give the window
        // a width of 420.
        FieldClock::setToday([] { return QDate(2025, 3, 10); });
        screen = f.open(new SchoolCalendarScreen, 420);
        QTRY_VERIFY(screen->picker() && screen->grid()->isVisible());
        QWidget* cell = screen->dayCell(31);
        QTRY_VERIFY(cell->isVisible());
        // The cell's right edge is turned into window coordinates, as its own x counts only from
        // its parent.
        const QPoint right = cell->mapTo(f.window.get(), QPoint(cell->width(), 0));
        QVERIFY(right.x() <= f.window->width());
        // Cell sizes are whole pixels, so the ratio can only come near 0.85; the margin allows for
        // the rounding.
        QVERIFY(qAbs(double(cell->width()) / cell->height() - 0.85) < 0.03);
        // The 1st is a Saturday: the 2nd starts the next row at the left.
        QVERIFY(screen->dayCell(2)->y() > screen->dayCell(1)->y());
        QVERIFY(screen->dayCell(2)->x() < screen->dayCell(1)->x());
        QDialog* d = openDay(12);
        QVERIFY(d->width() <= f.window->width());
    }

    void theMonthMovesAcrossTheYear_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("query");
        // December plus one month must also raise the year, both in the title and in the query,
        // whose end is already February.
        QTest::newRow("next from December") << QDate(2024, 12, 5) << "nextMonth" << "January, 2025"
                                            << "start=2025-01-01&end=2025-02-01&campusId=1";
        QTest::newRow("previous from January") << QDate(2025, 1, 20) << "previousMonth" << "December, 2024"
                                               << "start=2024-12-01&end=2025-01-01&campusId=1";
    }
    void theMonthMovesAcrossTheYear()
    {
        QFETCH(QDate, today);
        QFETCH(QString, button);
        QFETCH(QString, title);
        QFETCH(QString, query);
        open(today);
        QTRY_COMPARE(loads().size(), 1);
        f.find<QAbstractButton>(button)->click();
        // The title is compared without waiting: the month changes at the click, and its entries
        // come later.
        QCOMPARE(screen->monthCard()->titleLabel()->text(), title);
        QTRY_COMPARE(loads().size(), 2);
        QCOMPARE(lastQuery(), query);
        buttonOf(screen, "Today")->click();
        QCOMPARE(screen->shownMonth(), QDate(today.year(), today.month(), 1));
        // "Today" goes back to a month that was loaded before, and it is read again all the same.
        QTRY_COMPARE(loads().size(), 3);
    }

    // Redraws ask nothing again; a campus change and a month change each ask once.
    void loadsFollowTheCampusAndTheMonthOnly()
    {
        open();
        QTRY_COMPARE(loads().size(), 1);
        // A resize and a repaint lay the grid out again; settle then gives a stray request the
        // time to be counted.
        screen->resize(screen->width() - 20, screen->height());
        screen->repaint();
        f.settle();
        QCOMPARE(loads().size(), 1);
        choose(screen->picker()->campusDrop(), "City");
        QTRY_COMPARE(loads().size(), 2);
        QCOMPARE(lastQuery(), QString("start=2025-03-01&end=2025-04-01&campusId=2"));
    }

    void onlyTheLatestMonthCounts()
    {
        // March answers 300 ms late and April at once, so the older reply comes in last. Both
        // entries start on 2 April, so a late "Old" would show on the very day that is checked.
        f.server->onAdmin("GET", "schedules/events", [](const RecordedRequest& r) {
            if (r.queryValue("start") == std::optional<QString>("2025-03-01"))
                return FakeReply::json(200, Json{{"items", Json::array({calendarEntry(1, "2025-04-02", "Old")})}})
                    .withDelay(300);
            return FakeReply::json(200, Json{{"items", Json::array({calendarEntry(2, "2025-04-02", "New")})}});
        });
        // Does not wait for the first load, since the next month must be pressed while March is
        // still on its way.
        open(QDate(2025, 3, 10), false);
        QTRY_COMPARE(loads().size(), 1);
        f.find<QAbstractButton>("nextMonth")->click();
        QTRY_COMPARE(chipTitles(2), QStringList{"New"});
        // Longer than the 300 ms delay, so the March reply has come by now and must have been
        // ignored.
        f.settle(400);
        QCOMPARE(chipTitles(2), QStringList{"New"});
        QCOMPARE(screen->entries().size(), std::size_t(1));
    }

    // The month's entries on their way show the loading sign over the month; it goes when they
    // arrive, and when they fail.
    void entriesOnTheirWayShowTheLoadingSign()
    {
        // A queued reply is used before the standing one from init; the delay leaves time to see
        // the sign while the month loads.
        f.server->enqueueAdmin("GET", "schedules/events", FakeReply::json(200, Json{{"items", Json::array()}}).withDelay(400));
        open(QDate(2025, 3, 10), false);
        QTRY_COMPARE(loads().size(), 1);
        QVERIFY(screen->loadSign()->isVisible());
        QCOMPARE(screen->loadSign()->state(), LoadSign::State::Loading);
        QTRY_VERIFY(!screen->loadSign()->isVisible());

        // The second queued reply meets the next month's request, so one test sees both ways the
        // loading can end.
        f.server->enqueueAdmin("GET", "schedules/events", FakeReply::json(500, Json{{"error", "Calendar is down."}}));
        f.find<QAbstractButton>("nextMonth")->click();
        QTRY_COMPARE(screen->loadSign()->state(), LoadSign::State::Failed);
        QVERIFY(screen->loadSign()->isVisible());
        QVERIFY(!screen->grid()->isVisible());
    }

    // A failed month says why with "Try again" in the month's place, until a load comes: by
    // "Try again", or by another month.
    void aFailedLoadShowsItsMessageUntilTheNextGoodOne()
    {
        f.server->onAdmin("GET", "schedules/events", FakeReply::json(500, Json{{"error", "Calendar is down."}}));
        // open() returns here as well, because a failed sign is no longer loading.
        open();
        QTRY_COMPARE(screen->loadSign()->state(), LoadSign::State::Failed);
        QCOMPARE(screen->loadSign()->errorBox()->messageLabel()->text(), QString("Calendar is down."));
        QVERIFY(!screen->grid()->isVisible());
        f.server->onAdmin("GET", "schedules/events", FakeReply::json(200, Json{{"items", Json::array()}}));
        // The server is good again before the retry is pressed, so the one new request must bring
        // the grid back.
        QTest::mouseClick(screen->loadSign()->errorBox()->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(screen->grid()->isVisible());
        QVERIFY(!screen->loadSign()->isVisible());
        // The failed load and the retry, so pressing the button asks once and no more.
        QCOMPARE(loads().size(), 2);

        f.server->onAdmin("GET", "schedules/events", FakeReply::json(500, Json{{"error", "Calendar is down."}}));
        f.find<QAbstractButton>("nextMonth")->click();
        QTRY_COMPARE(screen->loadSign()->state(), LoadSign::State::Failed);
        f.server->onAdmin("GET", "schedules/events", FakeReply::json(200, Json{{"items", Json::array()}}));
        // The second way out: no retry this time, only a move to another month that loads well.
        f.find<QAbstractButton>("nextMonth")->click();
        QTRY_VERIFY(screen->grid()->isVisible());
        QVERIFY(!screen->loadSign()->isVisible());
    }

    // Two chips, then "+N"; only a start equal to the day's yyyy-MM-dd matches.
    // An entry titled from outside: its chip shows the title as typed, a cut title reads as
    // typed in the tip and to a screen reader, and no "&" in it takes an Alt key of the window
    // ("R&D fair" would open its edit dialog, with Delete, on Alt+D from anywhere).
    void outsideTitlesShowAsTypedAndTakeNoKey_data() { testing::addOutsideTextColumn(); }
    void outsideTitlesShowAsTypedAndTakeNoKey()
    {
        QFETCH(QString, text);
        const std::string title = text.toStdString();
        f.server->onAdmin("GET", "schedules/events",
                          FakeReply::json(200, Json{{"items", Json::array({calendarEntry(1, "2025-03-05", title.c_str())})}}));
        open();
        QAbstractButton* chip = nullptr;
        QTRY_VERIFY((chip = screen->dayCell(5)->findChild<QAbstractButton*>()) != nullptr);
        // A "&" in a button's text marks a key, and a doubled one shows as a single "&", so the
        // text is compared as it appears and not as it is stored.
        QCOMPARE(textShownOn(chip->text()), text);
        // mnemonic gives the Alt key that a text would claim; an empty result means it claims
        // none.
        QVERIFY(QKeySequence::mnemonic(chip->text()).isEmpty());
        QCOMPARE(QAccessible::queryAccessibleInterface(chip)->text(QAccessible::Name), text);
        chip->grab();
        // Starts at -1, so the 0 compared below must have been written by shownTip and is not a
        // leftover. Within this test the name hides the loads() helper.
        int loads = -1;
        QCOMPARE(testing::shownTip(testing::askedTip(chip), &loads), text);
        QCOMPARE(loads, 0);
        const QString description = QAccessible::queryAccessibleInterface(chip)->text(QAccessible::Description);
        // A screen reader may get no description at all, but if there is one it must be the title
        // unchanged.
        QVERIFY2(description.isEmpty() || description == text, qPrintable(description.left(200)));
        QToolTip::hideText();

        // Pressed where no control of the page has the keyboard.
        for (Qt::Key key : {Qt::Key_D, Qt::Key_Space, Qt::Key_G, Qt::Key_B})
            QTest::keyClick(screen, key, Qt::AltModifier);
        // Gives a dialog opened by mistake the time to appear before its absence is checked.
        f.settle();
        QVERIFY(!dialog());
    }

    void chipsMatchTheExactDay()
    {
        f.server->onAdmin("GET", "schedules/events",
                          FakeReply::json(200, Json{{"items", Json::array({
                                                         calendarEntry(1, "2025-03-05", "One"),
                                                         calendarEntry(2, "2025-03-05", "Two"),
                                                         calendarEntry(3, "2025-03-05", "Three"),
                                                         calendarEntry(4, "2025-03-06", "Alone"),
                                                         calendarEntry(5, "2025-03-06", "Pair"),
                                                         calendarEntry(6, "2025-03-07T09:00:00", "Timed"),
                                                     })}}));
        open();
        // Three entries start on the 5th: two get chips and the third is counted in "+1".
        QTRY_COMPARE(chipTitles(5), (QStringList{"One", "Two"}));
        QVERIFY(cellTexts(5).contains("+1"));
        QCOMPARE(chipTitles(6), (QStringList{"Alone", "Pair"}));
        // Exactly two entries fill the day with nothing left over, so no "+0" may show.
        QVERIFY(!cellTexts(6).join(' ').contains('+'));
        // "2025-03-07T09:00:00" is not equal to "2025-03-07", so an entry with a time in its start
        // gets no chip.
        QCOMPARE(chipTitles(7), QStringList{});
    }

    // A title cut to a narrow day reads whole in the chip's tooltip; a title that fits has none.
    void aCutTitleReadsWholeInItsTooltip()
    {
        f.server->onAdmin("GET", "schedules/events",
                          FakeReply::json(200, Json{{"items", Json::array({
                                                         calendarEntry(1, "2025-03-05", "Parent-teacher meeting"),
                                                         calendarEntry(2, "2025-03-06", "PTM"),
                                                     })}}));
        FieldClock::setToday([] { return QDate(2025, 3, 10); });
        // The width of 600 makes the days narrow enough to cut the long title while "PTM" still
        // fits.
        screen = f.open(new SchoolCalendarScreen, 600);
        QTRY_COMPARE(chipTitles(5), QStringList{"Parent-teacher meeting"});
        QAbstractButton* cut = screen->dayCell(5)->findChildren<QAbstractButton*>().at(0);
        QAbstractButton* whole = screen->dayCell(6)->findChildren<QAbstractButton*>().at(0);
        // Makes sure that the title really is cut; without that the tooltip check would prove
        // nothing about cutting.
        QVERIFY(cut->width() < cut->sizeHint().width());
        QTRY_COMPARE(cut->toolTip(), QString("Parent-teacher meeting"));
        QVERIFY(whole->width() >= whole->sizeHint().width());
        QCOMPARE(whole->toolTip(), QString());
    }

    void colours_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hex");
        // Blanks around a colour are dropped, and its hex digits come out in lower case.
        QTest::newRow("hex with blanks") << " #1D4ED8 " << "#1d4ed8";
        // Names are matched in any case and give the calendar's own shades: "GrEeN" is #0f7a4a,
        // not the green a browser would draw.
        QTest::newRow("named, any case") << "GrEeN" << "#0f7a4a";
        QTest::newRow("red") << "red" << "#b42318";
        QTest::newRow("orange") << "Orange" << "#b45309";
        // Only six digits are taken as hex. Other lengths, unlisted names and an empty text all
        // fall back to #0056b3.
        QTest::newRow("three digits") << "#1D4" << "#0056b3";
        // Qt itself would read eight digits as a colour with alpha in front; refusing them keeps
        // every colour here opaque.
        QTest::newRow("eight digits") << "#FF1D4ED8" << "#0056b3";
        QTest::newRow("other name") << "purple" << "#0056b3";
        QTest::newRow("empty") << "" << "#0056b3";
        // A small value must be written out to six digits, not shortened to "#a".
        QTest::newRow("leading zeros kept") << "#00000a" << "#00000a";
    }
    void colours()
    {
        QFETCH(QString, text);
        QFETCH(QString, hex);
        QCOMPARE(calendarHex(calendarColor(text)), hex);
        QCOMPARE(calendarColor(text).alpha(), 255);
    }

    void aNewEntrySendsItsBody()
    {
        open();
        // The first load is in before the dialog opens, so the count at the end of the test starts
        // from a known 1.
        QTRY_COMPARE(loads().size(), 1);
        QDialog* d = openDay(5);
        QCOMPARE(d->windowTitle(), QString("New Calendar Entry 05/03/2025"));
        // buttonOf gives null here: a new entry has nothing to remove, so the button is not made
        // at all.
        QVERIFY(!buttonOf(d, "Remove Event"));
        // Typed with blanks on both sides; the body below holds the title without them.
        QTest::keyClicks(description(d)->textEdit(), "  Sports day ");
        d->findChild<QCheckBox*>()->click();
        // The colour circles carry their hex value as object name, which is how the tests pick
        // one.
        d->findChild<QAbstractButton*>("#28a745")->click();
        buttonOf(d, "Save Event")->click();
        QTRY_COMPARE(f.sent("POST", "schedules/events").size(), 1);
        // Id 0 stands for a new entry, and an empty last day goes out as null instead of being
        // left out.
        QCOMPARE(bodyText(f.sent("POST", "schedules/events").at(0)),
                 QString(R"({"id":0,"campusId":1,"from":"2025-03-05","to":null,"title":"Sports day",)"
                         R"("color":"#28a745","isHoliday":true})"));
        // The dialog closes only after the server has accepted the entry.
        QTRY_VERIFY(!dialog());
        // The month, the entries equal to it counted before it went, and the month after it.
        QTRY_COMPARE(loads().size(), 3);
    }

    // An edited entry keeps its last day (when the server sent one) and its own colour.
    void anEditedEntrySendsItsBody_data()
    {
        QTest::addColumn<Json>("entry");
        QTest::addColumn<QString>("body");
        // The id comes as text and goes back as a number, and the named colour goes back as its
        // hex value.
        QTest::newRow("with end") << Json{{"id", "7"}, {"start", "2025-03-05"}, {"end", "2025-03-07"}, {"title", "Trip"},
                                          {"color", "Green"}, {"isHoliday", true}}
                                  << R"({"id":7,"campusId":1,"from":"2025-03-05","to":"2025-03-07","title":"Trip",)"
                                     R"("color":"#0f7a4a","isHoliday":true})";
        // isHoliday is the text "true" here and not a boolean, so it counts as false; a missing
        // end is sent as null.
        QTest::newRow("without end") << Json{{"id", 8}, {"start", "2025-03-05"}, {"title", "Fair"},
                                             {"color", "#123456"}, {"isHoliday", "true"}}
                                     << R"({"id":8,"campusId":1,"from":"2025-03-05","to":null,"title":"Fair",)"
                                        R"("color":"#123456","isHoliday":false})";
    }
    // Nothing is changed in the dialog before saving, so the body shows what the dialog itself
    // makes of the entry it was given.
    void anEditedEntrySendsItsBody()
    {
        QFETCH(Json, entry);
        QFETCH(QString, body);
        f.server->onAdmin("GET", "schedules/events", FakeReply::json(200, Json{{"items", Json::array({entry})}}));
        open();
        QTRY_COMPARE(chipTitles(5).size(), 1);
        QDialog* d = openChip(5, 0);
        QCOMPARE(d->windowTitle(), QString("New Calendar Entry 05/03/2025"));
        QCOMPARE(description(d)->text(), QString::fromStdString(entry["title"].get<std::string>()));
        // A colour outside the palette rings no circle.
        for (QAbstractButton* circle : d->findChildren<QAbstractButton*>())
            if (circle->objectName().startsWith('#'))
                QVERIFY(!circle->isChecked());
        buttonOf(d, "Save Event")->click();
        QTRY_COMPARE(f.sent("POST", "schedules/events").size(), 1);
        QCOMPARE(bodyText(f.sent("POST", "schedules/events").at(0)), body);
    }

    void clearingTheToDateSendsNull()
    {
        open();
        QDialog* d = openDay(5);
        // This button exists from the start and is only hidden while there is no last day, unlike
        // "Remove Event" on a new entry.
        QVERIFY(!buttonOf(d, "Clear To Date")->isVisible());
        d->findChild<DateBox*>("toDate")->openPicker();
        // The page has asked for a date once answerDate is set; calling it earlier would call an
        // empty function.
        QTRY_VERIFY(picker->answerDate);
        picker->answerDate(QDate(2025, 3, 9));
        QCOMPARE(d->findChild<DateBox*>("toDate")->box()->text(), QString("09/03/2025"));
        QVERIFY(buttonOf(d, "Clear To Date")->isVisible());
        buttonOf(d, "Clear To Date")->click();
        // The box must be empty before the save, so the null sent comes from clearing and not from
        // a date that was never taken.
        QCOMPARE(d->findChild<DateBox*>("toDate")->box()->text(), QString());
        QTest::keyClicks(description(d)->textEdit(), "Exams");
        buttonOf(d, "Save Event")->click();
        QTRY_COMPARE(f.sent("POST", "schedules/events").size(), 1);
        QCOMPARE(f.sent("POST", "schedules/events").at(0).json()["to"], Json(nullptr));
    }

    void shortDescriptionsAreRefused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("blanks only") << "   " << "This field is required";
        // Four characters are typed, but blanks are dropped before counting, which leaves 2 of the
        // 3 needed.
        QTest::newRow("two characters") << " ab " << "Holiday Description must be at least 3 characters.";
    }
    void shortDescriptionsAreRefused()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        open();
        QDialog* d = openDay(3);
        QTest::keyClicks(description(d)->textEdit(), typed);
        buttonOf(d, "Save Event")->click();
        QCOMPARE(description(d)->errorText(), std::optional<QString>(message));
        // Waits for a request that must not come; the dialog stays open with the message under the
        // field.
        f.settle();
        QVERIFY(f.sent("POST", "schedules/events").isEmpty());
        QVERIFY(d->isVisible());
    }

    // Typing stops at 50; a longer stored title stays whole.
    void theDescriptionCountsToFifty()
    {
        const std::string longTitle(60, 'x');
        f.server->onAdmin("GET", "schedules/events",
                          FakeReply::json(200, Json{{"items", Json::array({calendarEntry(1, "2025-03-05", longTitle.c_str())})}}));
        open();
        // Day 4 has no entries, so this is a new one; the entry with the long title sits on the
        // 5th.
        QDialog* d = openDay(4);
        QCOMPARE(description(d)->counterLabel()->text(), QString("0/50"));
        // 55 characters are typed and the last five are not taken, so both text and counter stop
        // at 50.
        QTest::keyClicks(description(d)->textEdit(), QString(55, 'a'));
        QCOMPARE(description(d)->text(), QString(50, 'a'));
        QCOMPARE(description(d)->counterLabel()->text(), QString("50/50"));
        buttonOf(d, "Close")->click();
        // The typed text makes "Close" ask first, and the question has to be answered before the
        // dialog can go.
        answerDiscardChanges(f.window.get(), true);
        // The first dialog must be gone before the next opens, or the search by name could find
        // the old one.
        QTRY_VERIFY(!dialog());
        QTRY_COMPARE(chipTitles(5).size(), 1);
        d = openChip(5, 0);
        // The limit applies to typing only. The stored 60 characters are neither cut nor refused
        // on opening, and the counter shows them as 60/50.
        QCOMPARE(description(d)->text().size(), 60);
        QCOMPARE(description(d)->counterLabel()->text(), QString("60/50"));
    }

    void aFailedSaveKeepsTheDialog_data()
    {
        QTest::addColumn<Json>("reply");
        QTest::addColumn<QString>("shown");
        QTest::newRow("message") << Json{{"error", "Campus is closed."}} << "Campus is closed.";
        // When the reply names the title field, its own message is shown and the general "Check
        // the form." is not.
        QTest::newRow("field error") << Json{{"error", "Check the form."}, {"errors", {{"title", Json::array({"Taken."})}}}}
                                     << "Taken.";
    }
    void aFailedSaveKeepsTheDialog()
    {
        QFETCH(Json, reply);
        QFETCH(QString, shown);
        f.server->onAdmin("POST", "schedules/events", FakeReply::json(422, reply));
        open();
        QTRY_COMPARE(loads().size(), 1);
        QDialog* d = openDay(5);
        QTest::keyClicks(description(d)->textEdit(), "Sports day");
        buttonOf(d, "Save Event")->click();
        QTRY_COMPARE(description(d)->errorText(), std::optional<QString>(shown));
        // The button comes back after the refusal, so the same text can be sent again without
        // typing it anew.
        QTRY_VERIFY(buttonOf(d, "Save Event")->isEnabled());
        QVERIFY(d->isVisible());
        QCOMPARE(description(d)->text(), QString("Sports day"));
        f.settle();
        // The month, and the entries equal to it counted before it went: nothing after.
        QCOMPARE(loads().size(), 2);
    }

    void removingSendsTheIdWithoutAsking()
    {
        f.server->onAdmin("GET", "schedules/events",
                          FakeReply::json(200, Json{{"items", Json::array({calendarEntry(9, "2025-03-05", "Fair")})}}));
        // Queued for the first DELETE only; the standing reply set further down answers the
        // second.
        f.server->enqueueAdmin("DELETE", "schedules/events/9", FakeReply::json(400, Json{{"error", "Locked."}}));
        open();
        QTRY_COMPARE(chipTitles(5).size(), 1);
        QDialog* d = openChip(5, 0);
        buttonOf(d, "Remove Event")->click();
        // A refused removal shows as a snack and not under the description, since no field is at
        // fault.
        QTRY_COMPARE(f.snacks, QStringList{"error: Locked."});
        QVERIFY(d->isVisible());
        // The second click waits for this, because a disabled button ignores clicks.
        QTRY_VERIFY(buttonOf(d, "Remove Event")->isEnabled());
        f.server->onAdmin("DELETE", "schedules/events/9", FakeReply::json(200, Json::object()));
        buttonOf(d, "Remove Event")->click();
        QTRY_VERIFY(!dialog());
        QCOMPARE(f.sent("DELETE", "schedules/events/9").size(), 2);
        // The first load and the one after the removal that worked; the refused one read nothing
        // again.
        QTRY_COMPARE(loads().size(), 2);
    }

    // Every way out of the dialog: an untouched one closes at once; with typed work it asks
    // "Discard changes?" first, "Cancel" keeping the dialog as typed and "Discard" closing it.
    // Nothing is sent, and the month is not read again.
    void waysOutAskBeforeTypedWorkGoes_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("Close") << "close";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("the window's close") << "window";
    }
    void waysOutAskBeforeTypedWorkGoes()
    {
        QFETCH(QString, way);
        f.server->onAdmin("GET", "schedules/events",
                          FakeReply::json(200, Json{{"items", Json::array({calendarEntry(9, "2025-03-05", "Fair")})}}));
        open();
        QTRY_COMPARE(chipTitles(5).size(), 1);
        // One place for the three ways out, so each row goes through exactly the same steps.
        const auto leave = [&](QDialog* d) {
            if (way == "close")
                buttonOf(d, "Close")->click();
            else if (way == "escape")
                QTest::keyClick(d, Qt::Key_Escape);
            else
                d->close();
        };
        // Nothing has been typed here, so the dialog must go without a question.
        QDialog* d = openDay(5);
        leave(d);
        QTRY_VERIFY(!dialog());
        QVERIFY(!f.window->findChild<ConfirmPrompt*>());

        // A new entry's description, an entry's colour.
        for (const bool edited : {false, true}) {
            // The first round types into a new entry; the second only changes the colour of a
            // stored one, which must count as a change too.
            d = edited ? openChip(5, 0) : openDay(5);
            // A different colour from the entry's own #28a745, as picking the same one would
            // change nothing.
            if (edited)
                d->findChild<QAbstractButton*>("#dc3545")->click();
            else
                QTest::keyClicks(description(d)->textEdit(), "Sports day");
            leave(d);
            // Answers "Cancel": the dialog must stay with its text, and the same way out is then
            // tried again with "Discard".
            answerDiscardChanges(f.window.get(), false);
            QVERIFY(d->isVisible());
            QCOMPARE(description(d)->text(), QString(edited ? "Fair" : "Sports day"));
            leave(d);
            answerDiscardChanges(f.window.get(), true);
            QTRY_VERIFY(!dialog());
        }
        f.settle();
        QVERIFY(f.sent("POST", "schedules/events").isEmpty());
        // Still the one load from opening: leaving without saving does not refresh the month,
        // however often the dialog was opened.
        QCOMPARE(loads().size(), 1);
    }

    void weeklyHolidaysReplaceTheCalendar()
    {
        // Puts the calendar's own address on the router's stack first, so there is something to be
        // replaced.
        f.router->go("/schedules");
        open();
        buttonOf(screen, "Weekly Holydays")->click();
        QCOMPARE(f.router->location().toString(), QString("/schedules/holiday"));
        // One entry means that the new page took the calendar's place; a page put on top would
        // make two.
        QCOMPARE(f.router->stack().size(), 1);
    }

    // The demo school keeps a new entry and the last day of a multi-day one.
    void theDemoSchoolKeepsEntries()
    {
        // The server from init gives way to the demo school, which holds its own entries, so the
        // month may not be empty.
        f.stop();
        f.startDemo();
        FieldClock::setToday([] { return QDate::currentDate(); });
        screen = f.open(new SchoolCalendarScreen);
        QTRY_VERIFY(screen->picker());
        QTRY_VERIFY(!loads().isEmpty());
        f.settle();
        // Goes back from the last day of the month to the nearest one without chips, stopping at
        // the 1st, so that the new entry will be alone on its day.
        int day = int(screen->grid()->dayCells().size());
        while (day > 1 && !chipTitles(day).isEmpty())
            --day;
        QDialog* d = openDay(day);
        QTest::keyClicks(description(d)->textEdit(), "Staff training");
        d->findChild<DateBox*>("toDate")->openPicker();
        QTRY_VERIFY(picker->answerDate);
        const QDate last(screen->shownMonth().year(), screen->shownMonth().month(), day);
        // Two days after the start, counted as a date, so it may fall into the next month: 31
        // March gives 2 April.
        picker->answerDate(last.addDays(2));
        buttonOf(d, "Save Event")->click();
        QTRY_VERIFY(!dialog());
        // The chip can come only from the month read again after the save, as the dialog has
        // already closed.
        QTRY_COMPARE(chipTitles(day), QStringList{"Staff training"});
        // Opening the stored entry shows that its last day came back from the demo school.
        d = openChip(day, 0);
        QCOMPARE(d->findChild<DateBox*>("toDate")->value(), last.addDays(2));
    }
};

// The generated main runs the tests in the order they are declared, with init and cleanup around
// each row.
QTEST_MAIN(SchoolCalendarScreenTest)
#include "tst_school_calendar_screen.moc"
