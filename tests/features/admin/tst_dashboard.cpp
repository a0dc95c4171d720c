// The dashboard as a signed-in user meets it: its two requests and the campus they carry,
// the texts and numbers of its figures, the row lists, the greeting, the shortcut chips, a
// failure of either request, reloads, and replies that come too late.
#include "core/http/api_client.h"
#include "core/session/secure_store.h"
#include "fake_server/demo/demo_school.h"
#include "fake_server/fake_server.h"
#include "features/admin/admin_context.h"
#include "features/admin/dashboard_extras.h"
#include "features/admin/dashboard_screen.h"
#include "features/admin/router.h"
#include "shared/admin_ui/async_view.h"
#include "shared/admin_ui/bar_chart_card.h"
#include "shared/admin_ui/dashboard_pieces.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/page_parts.h"
#include "support/task_result.h"
#include "support/test_theme.h"
#include "support/tab_walk.h"
#include "support/under_way.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <memory>

using namespace zorvane;
using namespace zorvane::fake;
using zorvane::testing::runTask;


namespace {

// The tests run the real dashboard screen against a local FakeServer whose replies they script. In
// a typical test, signIn() loads a profile into an AdminContext, open() shows the screen in a host
// widget under a fixed clock, and loaded() waits for the view whose texts are then compared. The
// screen asks for the figures first and for the extras only after those have come, so many tests
// check which requests went out as well as what is shown. Replies must be scripted before the
// action that fetches them, and the context must exist before open(). init() gives every test a
// fresh server and store, and cleanup() takes everything down from the screen back to the server.
const QByteArray kDashboardPath = "/api/admin/dashboard";
// These are full paths, as requestsTo() matches them. The scripting calls name the same endpoints
// without the "/api/admin/" part.
const QByteArray kWidgetsPath = "/api/admin/dashboard/widgets";

// The answer to "me". Campus ids 1 and 2 are the ones the tests pass to selectCampus(), and the
// uneven blanks in the name must not reach the greeting. With no menu given, the school sends an
// empty one.
Json profile(Json menu = Json::array())
{
    return Json{{"fullName", "  Sara   Ahmed "},
                {"campuses", Json::array({Json{{"id", 1}, {"name", "Main"}}, Json{{"id", 2}, {"name", "City"}}})},
                {"menu", std::move(menu)}};
}

// A morning in December; the greeting and the date are read from it.
const QDateTime kMorning(QDate(2026, 12, 14), QTime(8, 30));

}  // namespace

class DashboardTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    // Holds the remembered campus choice. It is made in init(), before any context, so a test can
    // put a choice in it ahead of signIn().
    std::shared_ptr<MemoryStore> store;
    // Null until signIn() or a test makes it; open() dereferences it unchecked, so signing in has
    // to come first.
    std::unique_ptr<AdminContext> context;
    // Stays null unless a test makes one before open(), which is the only place it is handed to
    // the host.
    std::unique_ptr<Router> router;
    std::unique_ptr<QWidget> host;

    // Makes a new client on each call, bound to the address of the server that stands at that
    // moment.
    AdminApi api() { return AdminApi(ApiClient::create(server->baseUrl().toString(), QString("t"))); }

    // Scripts the profile, then loads it to the end, so the name, menu and campus are settled
    // before a screen is opened. A second call would replace the context that an open screen is
    // using.
    void signIn(const Json& me = profile())
    {
        server->onAdmin("GET", "me", FakeReply::json(200, me));
        // The store is shared with the test, which finds the user's entry through keyFor() with
        // this same name.
        context = std::make_unique<AdminContext>(api(), "Sara Ahmed", store);
        runTask(context->load());
    }

    // The screen inside a shell (and a router, when one is made), shown.
    DashboardScreen* open(QDateTime now = kMorning)
    {
        // Replacing the host also deletes the screen of an earlier open(), since the layout makes
        // the screen a child of the host.
        host = std::make_unique<QWidget>();
        host->resize(1200, 900);
        // Provided before the screen joins the host, so the context is there whenever the screen
        // looks for it. A screen with no such host loads nothing, as outsideAShellNothingLoads()
        // checks.
        context->provideTo(host.get());
        if (router)
            router->provideTo(host.get());
        // The clock is set for the whole process, not for this screen, so cleanup() has to clear
        // it. The time is captured by value because the function outlives this call.
        FieldClock::setNow([now] { return now; });
        auto* screen = new DashboardScreen;
        auto* layout = new QVBoxLayout(host.get());
        layout->addWidget(screen);
        host->show();
        return screen;
    }

    // For tests that did not keep the pointer from open(). Null when the host has no dashboard
    // screen.
    DashboardScreen* screenOf() const { return host->findChild<DashboardScreen*>(); }

    // The list of rows a screen reader meets under that name.
    static QAbstractItemView* listNamed(QWidget* view, const QString& name)
    {
        // The first list with exactly this accessible name wins; null when there is none, so
        // callers check before using it.
        for (QAbstractItemView* list : view->findChildren<QAbstractItemView*>())
            if (testing::accessibleNameOf(list) == name)
                return list;
        return nullptr;
    }
    // The rows of that list, each as a screen reader reads it.
    static QStringList linesRead(QWidget* view, const QString& name)
    {
        // Reads through the accessibility interface instead of the model, so it sees what
        // assistive tools are given. A missing list or interface yields an empty result, which
        // then fails the caller's comparison.
        QStringList read;
        QAbstractItemView* list = listNamed(view, name);
        QAccessibleInterface* face = list ? QAccessible::queryAccessibleInterface(list) : nullptr;
        for (int i = 0; face && i < face->childCount(); ++i)
            read << face->child(i)->text(QAccessible::Name);
        return read;
    }

    // QTRY_VERIFY leaves by a plain return when it fails, which a function returning a pointer
    // cannot contain, hence the lambda. After a timeout the test is marked failed but this
    // function still returns, possibly with null.
    static DashboardView* loaded(DashboardScreen* screen)
    {
        [&] { QTRY_VERIFY(screen->dashboard()); }();
        return screen->dashboard();
    }

    // Waits until every reply sent before now has been taken in.
    void settle()
    {
        // The ping is answered after 400 ms, later than the longest delay scripted in these tests,
        // 300 ms. A reply already on its way has therefore arrived by the time the ping returns. A
        // test with a longer delay would need a longer ping, or it would check too early.
        server->onAdmin("GET", "ping", FakeReply::json(200, Json::object()).withDelay(400));
        QVERIFY(runTask(api().getMap("ping")).ok());
        // Runs handlers that are still queued when the ping's own answer has been handled.
        QCoreApplication::processEvents();
    }

    // Counts from the server's start or its last clearRequests(), so tests compare running totals:
    // 1 after opening, 2 after one reload.
    QList<RecordedRequest> dashboardRequests() const { return server->requestsTo("GET", kDashboardPath); }
    QList<RecordedRequest> widgetRequests() const { return server->requestsTo("GET", kWidgetsPath); }

private slots:
    void initTestCase() { zorvane::testing::installTestTheme(); }
    void init()
    {
        // A new server for every test, so neither scripted replies nor recorded requests carry
        // over.
        server = std::make_unique<FakeServer>();
        // Standing answers, so a test scripts only the endpoint it is about. A later onAdmin()
        // replaces them, while enqueueAdmin() puts one reply ahead of them.
        server->onAdmin("GET", "dashboard", FakeReply::json(200, Json::object()));
        server->onAdmin("GET", "dashboard/widgets", FakeReply::json(200, Json::object()));
        store = std::make_shared<MemoryStore>();
    }
    void cleanup()
    {
        // The screen goes first because it works with the context and the router, which must
        // outlive it.
        host.reset();
        // An empty function takes away the fixed time, so the next test does not inherit it.
        FieldClock::setNow({});
        router.reset();
        context.reset();
        // Needs the server alive, so it comes before the reset below.
        zorvane::testing::finishCalls(server.get());
        server.reset();
    }

    // ---- Greeting and date -------------------------------------------------------------

    void greetingThresholds_data()
    {
        // The rows stand on both sides of each change: 11:59 and 12:00, 16:59 and 17:00, with the
        // two ends of the day added.
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("greeting");
        QTest::newRow("midnight") << QTime(0, 0) << "Good morning";
        QTest::newRow("11:59") << QTime(11, 59) << "Good morning";
        QTest::newRow("12:00") << QTime(12, 0) << "Good afternoon";
        QTest::newRow("16:59") << QTime(16, 59) << "Good afternoon";
        QTest::newRow("17:00") << QTime(17, 0) << "Good evening";
        QTest::newRow("23:59") << QTime(23, 59) << "Good evening";
    }
    void greetingThresholds()
    {
        QFETCH(QTime, time);
        QFETCH(QString, greeting);
        // Qualified because the fetched local variable of the same name hides the function.
        QCOMPARE(zorvane::greeting(QDateTime(QDate(2026, 12, 14), time)), greeting);
    }

    // The name is cut at any white space, tabs included, after leading blanks are skipped. When
    // nothing is left, the comma goes too, so the line is just the greeting.
    void greetingUsesFirstWordOfName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("line");
        QTest::newRow("two words, leading blanks") << "   Sara Ahmed" << "Good afternoon, Sara";
        QTest::newRow("tab between words") << "Sara\tAhmed" << "Good afternoon, Sara";
        QTest::newRow("one word") << "Sara" << "Good afternoon, Sara";
        QTest::newRow("empty") << "" << "Good afternoon";
        QTest::newRow("blanks only") << "  \t " << "Good afternoon";
    }
    void greetingUsesFirstWordOfName()
    {
        QFETCH(QString, name);
        QFETCH(QString, line);
        // One in the afternoon is fixed for every row, so only the name can change the line.
        QCOMPARE(greetingLine(QDateTime(QDate(2026, 12, 14), QTime(13, 0)), name), line);
    }

    void headerShowsGreetingAndDate()
    {
        signIn();
        // Exactly 17:00 is already evening. The name comes from the profile's "  Sara   Ahmed ",
        // of which only the first word is shown.
        DashboardView* view = loaded(open(QDateTime(QDate(2026, 12, 14), QTime(17, 0))));
        QCOMPARE(view->greetingLabel()->text(), QString("Good evening, Sara"));
        QCOMPARE(view->dateLabel()->text(), QString("Monday, 14 December"));
    }

    void updatedLine_data()
    {
        QTest::addColumn<Json>("asOf");
        QTest::addColumn<QString>("line");  // "<none>": no line
        // The time is turned into a 12-hour clock without a leading zero and the seconds are
        // dropped, so 17:05:30 reads 5:05 PM.
        QTest::newRow("morning") << Json("2026-12-14T09:41:00") << "Updated 9:41 AM · press F5 to refresh";
        QTest::newRow("afternoon") << Json("2026-12-14T17:05:30") << "Updated 5:05 PM · press F5 to refresh";
        QTest::newRow("noon") << Json("2026-12-14T12:00:00") << "Updated 12:00 PM · press F5 to refresh";
        QTest::newRow("not a date") << Json("yesterday") << "<none>";
        // A null here tells the test to leave the key out altogether.
        QTest::newRow("absent") << Json() << "<none>";
    }
    void updatedLine()
    {
        QFETCH(Json, asOf);
        QFETCH(QString, line);
        Json answer = Json::object();
        // Keeps the "absent" row a truly empty answer, not one that carries a null.
        if (!asOf.is_null())
            answer["asOf"] = asOf;
        server->onAdmin("GET", "dashboard", FakeReply::json(200, answer));
        signIn();
        DashboardView* view = loaded(open());
        // With a missing or unreadable time no label is made at all, so the accessor returns null
        // instead of an empty label.
        if (line == "<none>")
            QVERIFY(!view->updatedLabel());
        else
            QCOMPARE(view->updatedLabel()->text(), line);
    }

    // ---- Figures -----------------------------------------------------------------------

    void figures_data()
    {
        QTest::addColumn<Json>("answer");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("caption");  // "<none>": no caption
        QTest::addColumn<double>("meter");     // -1: no meter

        // 37 of 40 is 92.5%, shown as 93%. The meter takes the share before rounding, 0.925.
        QTest::newRow("present share rounds half away from zero")
            << Json{{"attendanceMarkedToday", 40}, {"presentToday", 37}} << "Present today" << "37 / 40"
            << "93% attendance" << 0.925;
        // 11,999 of 12,000 is 99.99%, so the caption rounds to 100% while the meter stays just
        // short of full. The present count is sent as text and must be read as a number.
        QTest::newRow("present with separators")
            << Json{{"attendanceMarkedToday", 12000}, {"presentToday", "11999"}} << "Present today" << "11,999 / 12,000"
            << "100% attendance" << 11999.0 / 12000.0;
        // 1 of 40 is exactly 2.5%. Rounding halves to the even digit would give 2%, so this row
        // pins the rounding away from zero.
        QTest::newRow("2.5% rounds up") << Json{{"attendanceMarkedToday", 40}, {"presentToday", 1}} << "Present today"
                                        << "1 / 40" << "3% attendance" << 0.025;
        // With nobody marked there is no share to work out, so the card shows words and no meter,
        // even though a present count was sent.
        QTest::newRow("not marked, present ignored")
            << Json{{"attendanceMarkedToday", 0}, {"presentToday", 5}} << "Present today" << "Not marked"
            << "Attendance not taken yet" << -1.0;
        QTest::newRow("missing counts: not marked") << Json::object() << "Present today" << "Not marked"
                                                    << "Attendance not taken yet" << -1.0;
        // Unlike the student card, these counts have no thousands separators, and the caption
        // gives the absent count the server sent instead of a percentage.
        QTest::newRow("staff in plain digits")
            << Json{{"staffMarkedToday", 1200}, {"staffPresentToday", 1150}, {"staffAbsentToday", 50}}
            << "Staff present today" << "1150 / 1200" << "50 absent" << 1150.0 / 1200.0;
        // A missing marked count is treated like zero: the 3 present are not shown.
        QTest::newRow("staff not marked") << Json{{"staffPresentToday", 3}} << "Staff present today" << "Not marked"
                                          << "Attendance not taken yet" << -1.0;
        // 926400.5 goes up to 926,401. An amount has no caption and no meter.
        QTest::newRow("collected, rounded and grouped") << Json{{"collectedThisMonth", 926400.5}}
                                                        << "Collected this month" << "926,401" << "<none>" << -1.0;
        QTest::newRow("fees due sent as text") << Json{{"feesDue", "184500"}} << "Fees due" << "184,500" << "<none>"
                                               << -1.0;
        // -2.5 becomes -3; rounding halves upwards would give -2.
        QTest::newRow("negative half rounds away from zero") << Json{{"feesDue", -2.5}} << "Fees due" << "-3"
                                                             << "<none>" << -1.0;
        // A whole rate gets one decimal, 85 to 85.0%, and the meter is the rate over 100, 0.85.
        // The invoiced amount in the caption rounds like the other amounts, 1110899.5 to
        // 1,110,900.
        QTest::newRow("whole rate keeps .0")
            << Json{{"collectionRate", 85}, {"invoicedThisMonth", 1110899.5}} << "Fee collection (month)" << "85.0%"
            << "Invoiced 1,110,900" << 0.85;
        QTest::newRow("rate with a fraction") << Json{{"collectionRate", 92.5}} << "Fee collection (month)" << "92.5%"
                                              << "Invoiced 0" << 0.925;
        // A rate that has decimals keeps them: 87.25 is not cut to one place, and the meter
        // becomes 0.8725.
        QTest::newRow("rate as text") << Json{{"collectionRate", "87.25"}} << "Fee collection (month)" << "87.25%"
                                      << "Invoiced 0" << 0.8725;
        QTest::newRow("rate of 100: full meter") << Json{{"collectionRate", 100}} << "Fee collection (month)"
                                                 << "100.0%" << "Invoiced 0" << 1.0;
        // Only the meter is capped, at 1.0; the text still tells the rate that was sent.
        QTest::newRow("rate above 100: meter stays full") << Json{{"collectionRate", 150}} << "Fee collection (month)"
                                                          << "150.0%" << "Invoiced 0" << 1.0;
        QTest::newRow("students grouped") << Json{{"students", 1234567}} << "Students" << "1,234,567" << "<none>"
                                          << -1.0;
        QTest::newRow("employees") << Json{{"employees", 59}} << "Employees" << "59" << "<none>" << -1.0;
        QTest::newRow("parents") << Json{{"parents", "1563"}} << "Parents" << "1,563" << "<none>" << -1.0;
        QTest::newRow("new admissions") << Json{{"newAdmissions", 14}} << "New admissions" << "14" << "This month"
                                        << -1.0;
    }
    void figures()
    {
        QFETCH(Json, answer);
        QFETCH(QString, label);
        QFETCH(QString, value);
        QFETCH(QString, caption);
        QFETCH(double, meter);
        server->onAdmin("GET", "dashboard", FakeReply::json(200, answer));
        signIn();
        DashboardView* view = loaded(open());
        // Cards are looked up by their visible label, so a changed label makes this null and stops
        // the test on the next line.
        KpiCard* card = view->card(label);
        QVERIFY(card);
        QCOMPARE(card->value(), value);
        // Without a caption there is no label object, and the accessible name ends after the value
        // with no trailing comma.
        if (caption == "<none>") {
            QVERIFY(!card->captionLabel());
            QCOMPARE(card->accessibleName(), label + ": " + value);
        } else {
            QCOMPARE(card->accessibleName(), label + ": " + value + ", " + caption);
        }
        // Any negative value in the table means no meter, so 0 would still ask for one. The
        // doubles are compared with QCOMPARE's tolerance, which allows for the division behind the
        // filled share.
        if (meter < 0)
            QVERIFY(!card->progressBar());
        else
            QCOMPARE(card->progressBar()->filled(), meter);
    }

    // Labels and amounts are paired by position, and an amount sent as text counts as a number:
    // 1200 reads 1.2K, while "950" is below a thousand and stays whole.
    void feeTrendChart()
    {
        server->onAdmin("GET", "dashboard",
                        FakeReply::json(200, Json{{"feeTrend", {{"labels", {"Oct", "Nov"}}, {"data", {1200, "950"}}}}}));
        signIn();
        DashboardView* view = loaded(open());
        QVERIFY(view->feeChart());
        QCOMPARE(view->feeChart()->description(), QString("Chart: Oct 1.2K, Nov 950"));
    }

    void noFeeTrendNoChart()
    {
        // Labels come without any amounts here, so there is nothing to draw and the chart is left
        // out instead of shown empty.
        server->onAdmin("GET", "dashboard", FakeReply::json(200, Json{{"feeTrend", {{"labels", {"Oct"}}}}}));
        signIn();
        QVERIFY(!loaded(open())->feeChart());
    }

    // ---- Row lists ---------------------------------------------------------------------

    void rowLists()
    {
        // Three cases in one answer: a full record beside one with only an empty name, a list with
        // no records, and a record without number, section or date.
        const Json answer = {
            {"recentAdmissions",
             Json::array({Json{{"name", "  ayesha Khan"}, {"registrationNo", "GVS-2041"}, {"className", "Grade 3"},
                               {"sectionName", "A"}, {"admissionDate", "2026-12-13T00:00:00"}},
                          Json{{"name", ""}}})},
            {"recentReceipts", Json::array()},
            {"birthdays", Json::array({Json{{"name", "Ali Raza"}, {"className", "Grade 4"}}})},
        };
        server->onAdmin("GET", "dashboard", FakeReply::json(200, answer));
        signIn();
        DashboardView* view = loaded(open());
        const QList<DashboardRowList*> lists = view->rowLists();
        // The empty list is left out, title and all.
        QCOMPARE(lists.size(), 2);
        QCOMPARE(lists[0]->title(), QString("Recent admissions"));
        // The row keeps the name as sent, leading blanks included, and turns the date into
        // day/month/year. A record with nothing for the middle text gets "-" there.
        QCOMPARE(lists[0]->rows(), (QList<DashboardRow>{{"  ayesha Khan", "GVS-2041 - Grade 3 A", "13/12/2026"},
                                                         {"", "-", ""}}));
        // The letter is the name's first one after the blanks, in upper case; a record with no
        // name gets "?".
        QCOMPARE(lists[0]->avatarLetters(), (QStringList{"A", "?"}));
        QCOMPARE(lists[1]->title(), QString("Birthdays today"));
        // With only a class to show, the middle text has no dash or blank left over from the
        // missing parts.
        QCOMPARE(lists[1]->rows(), (QList<DashboardRow>{{"Ali Raza", "Grade 4", ""}}));

        // Each row is read as its texts, the empty ones left out.
        QCOMPARE(linesRead(view, "Recent admissions"),
                 (QStringList{"ayesha Khan, GVS-2041 - Grade 3 A, 13/12/2026", "-"}));
        QCOMPARE(linesRead(view, "Birthdays today"), (QStringList{"Ali Raza, Grade 4"}));
    }

    // However many rows the school sends, a list is lines over a model: no widget per row,
    // one Tab stop named by its title, each row read on its own, the page scrolling with the
    // keys that move through it, and the school's text read as it is, never as markup.
    void aLongListIsLinesOverAModel()
    {
        // 2000 records make a widget per row show up clearly in the count below. Record 1 carries
        // tags in its name, to be read back letter for letter.
        Json admissions = Json::array();
        for (int i = 0; i < 2000; ++i)
            admissions.push_back(Json{{"name", i == 1 ? std::string("<b>Zara</b>") : "Student " + std::to_string(i)},
                                      {"registrationNo", "GVS-" + std::to_string(i)}, {"className", "Grade 3"},
                                      {"sectionName", "A"}, {"admissionDate", "2026-12-13T00:00:00"}});
        server->onAdmin("GET", "dashboard",
                        FakeReply::json(200, Json{{"recentAdmissions", admissions},
                                                  {"birthdays", Json::array({Json{{"name", "Ali Raza"}}})}}));
        signIn();
        DashboardView* view = loaded(open());
        QCOMPARE(view->rowLists().size(), 2);
        QCOMPARE(view->rowLists()[0]->rows().size(), 2000);
        // A single widget for each row would already pass 2000, so the limit has room for the rest
        // of the page and still catches that.
        QVERIFY2(view->findChildren<QWidget*>().size() < 300,
                 qPrintable(QString::number(view->findChildren<QWidget*>().size()) + " widgets"));

        const QStringList read = linesRead(view, "Recent admissions");
        // Every row must be reachable for a screen reader, including those far outside the visible
        // part of the page.
        QCOMPARE(read.size(), 2000);
        QCOMPARE(read.at(0), QString("Student 0, GVS-0 - Grade 3 A, 13/12/2026"));
        QCOMPARE(read.at(1), QString("<b>Zara</b>, GVS-1 - Grade 3 A, 13/12/2026"));
        QCOMPARE(read.at(1999), QString("Student 1999, GVS-1999 - Grade 3 A, 13/12/2026"));

        // Tab enters each list once and leaves it.
        QAbstractItemView* admissionsList = listNamed(view, "Recent admissions");
        QAbstractItemView* birthdaysList = listNamed(view, "Birthdays today");
        QVERIFY(admissionsList && birthdaysList);
        // Walks the Tab order from the host's first stop. A list that took one stop per row would
        // show up as many stops within it.
        const testing::TabWalk walk = testing::walkTabs(testing::firstStopIn(host.get()));
        QVERIFY2(walk.problemsWithin(view).isEmpty(), qPrintable(walk.problemsWithin(view).join('\n')));
        QCOMPARE(walk.stopsWithin(admissionsList).size(), 1);
        QCOMPARE(walk.stopsWithin(admissionsList).at(0).name, QString("Recent admissions"));
        QCOMPARE(walk.stopsWithin(birthdaysList).size(), 1);

        // End goes to the last row, and the page scrolls to show it.
        auto* page = screenOf()->findChild<QScrollArea*>();
        QVERIFY(page);
        // Focus arriving by Tab makes the first row current, which gives the End key a known
        // starting point.
        admissionsList->setFocus(Qt::TabFocusReason);
        QCOMPARE(admissionsList->currentIndex().row(), 0);
        QTest::keyClick(admissionsList, Qt::Key_End);
        QCOMPARE(admissionsList->currentIndex().row(), 1999);
        // The row's rectangle is relative to the list's viewport, so it is mapped into the page's
        // viewport before the check that both its edges lie inside. Looking at the list alone
        // would not tell whether the page had scrolled.
        const auto lastRowShown = [&] {
            const QRect last = admissionsList->visualRect(admissionsList->currentIndex());
            const QPoint top = admissionsList->viewport()->mapTo(page->viewport(), last.topLeft());
            return top.y() >= 0 && top.y() + last.height() <= page->viewport()->height();
        };
        // Tried repeatedly, as the scrolling may follow the key press only after more events have
        // run.
        QTRY_VERIFY(lastRowShown());
    }

    // The amount comes as text and rounds up from 15250.5, but it is shown as 15251 without the
    // separator that the money cards use.
    void receiptAmountRoundsWithoutSeparators()
    {
        const Json answer = {{"recentReceipts", Json::array({Json{{"name", "Fatima"}, {"registrationNo", "GVS-1877"},
                                                                  {"method", "Cash"}, {"amount", "15250.5"}}})}};
        server->onAdmin("GET", "dashboard", FakeReply::json(200, answer));
        signIn();
        DashboardView* view = loaded(open());
        QCOMPARE(view->rowLists().size(), 1);
        QCOMPARE(view->rowLists()[0]->title(), QString("Recent fee receipts"));
        QCOMPARE(view->rowLists()[0]->rows(), (QList<DashboardRow>{{"Fatima", "GVS-1877 - Cash", "15251"}}));
    }

    // ---- Quick actions -----------------------------------------------------------------

    void quickActionsByLeafPaths_data()
    {
        QTest::addColumn<QStringList>("leaves");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("paths");
        // No leaves means that no menu is known, which offers everything; it does not mean that
        // nothing is allowed.
        QTest::newRow("empty menu: all four")
            << QStringList() << QStringList{"Add student", "Mark attendance", "Collect fee", "Send message"}
            << QStringList{"/students/new", "/attendance", "/fees/receive", "/messages"};
        // The leaf for student attendance is enough for the attendance action, which still leads
        // to the general page. "/students" alone does not grant adding a student.
        QTest::newRow("student attendance only")
            << QStringList{"/attendance/student", "/students"} << QStringList{"Mark attendance"}
            << QStringList{"/attendance"};
        QTest::newRow("attendance page") << QStringList{"/attendance"} << QStringList{"Mark attendance"}
                                         << QStringList{"/attendance"};
        // The leaves are given in the opposite order, to show that the result follows the actions'
        // own order.
        QTest::newRow("in fixed order") << QStringList{"/messages", "/students/new"}
                                        << QStringList{"Add student", "Send message"}
                                        << QStringList{"/students/new", "/messages"};
        // A parent path does not stand for the pages below it: "/students" is not "/students/new",
        // nor "/fees" "/fees/receive". A menu that matches no action leaves the list empty, unlike
        // an empty menu.
        QTest::newRow("none of them") << QStringList{"/students", "/fees"} << QStringList() << QStringList();
    }
    void quickActionsByLeafPaths()
    {
        QFETCH(QStringList, leaves);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, paths);
        QStringList gotLabels;
        QStringList gotPaths;
        for (const QuickAction& action : quickActions(leaves)) {
            gotLabels << action.label;
            gotPaths << action.path;
        }
        // Labels and paths are gathered in the same loop, so the two comparisons together also
        // check that each label has its own path.
        QCOMPARE(gotLabels, labels);
        QCOMPARE(gotPaths, paths);
    }

    void withoutServerMenuAllChipsShow()
    {
        // The default profile carries an empty menu, which leads to the same four actions as an
        // empty list of leaves.
        signIn();
        DashboardView* view = loaded(open());
        QStringList labels;
        for (QPushButton* chip : view->actionChips())
            labels << chip->text();
        QCOMPARE(labels, (QStringList{"Add student", "Mark attendance", "Collect fee", "Send message"}));
    }

    void chipsFollowTheServerMenu_data()
    {
        QTest::addColumn<Json>("menu");
        QTest::addColumn<QStringList>("labels");
        // The group itself has no controller or action; only its child leads to a page. The leaf
        // therefore has to be found one level down.
        const Json attendanceOnly = Json::array({Json{
            {"text", "Attendance"},
            {"children", Json::array({Json{{"text", "Student attendance"}, {"controller", "Attendances"},
                                           {"action", "StudentAttendance"}}})}}});
        QTest::newRow("student attendance only") << attendanceOnly << QStringList{"Mark attendance"};
        // One leaf at the top level and one inside a group, so both depths count in the same menu.
        const Json admitAndMessage = Json::array({
            Json{{"text", "Admit"}, {"controller", "Students"}, {"action", "Create"}},
            Json{{"text", "Messages"},
                 {"children", Json::array({Json{{"text", "By student"}, {"controller", "Message"},
                                                {"action", "SendMessageByStudentName"}}})}},
        });
        QTest::newRow("admit and message") << admitAndMessage << QStringList{"Add student", "Send message"};
        // Nothing the application knows: the menu resolves to nothing, so all four show.
        const Json unknown = Json::array({Json{{"text", "Old page"}, {"controller", "Legacy"}, {"action", "Index"}}});
        QTest::newRow("nothing resolves")
            << unknown << QStringList{"Add student", "Mark attendance", "Collect fee", "Send message"};
    }
    void chipsFollowTheServerMenu()
    {
        QFETCH(Json, menu);
        QFETCH(QStringList, labels);
        // The menu is part of the profile, so it has to be scripted before the context loads.
        signIn(profile(menu));
        DashboardView* view = loaded(open());
        QStringList shown;
        for (QPushButton* chip : view->actionChips())
            shown << chip->text();
        QCOMPARE(shown, labels);
    }

    // On a narrow window the chips keep their labels whole and the row scrolls sideways.
    void narrowWindowScrollsTheChips()
    {
        signIn();
        DashboardView* view = loaded(open());
        // The window is narrowed after the view was built, so this checks that a live layout
        // adapts, not just a first one.
        host->resize(360, 800);
        QTRY_COMPARE(host->width(), 360);
        for (QPushButton* chip : view->actionChips()) {
            // A chip narrower than its size hint would have its label cut. The check is retried
            // because the new layout settles after the resize.
            QTRY_VERIFY2(chip->width() >= chip->sizeHint().width(), qPrintable(chip->text()));
            QCOMPARE(chip->height(), 44);
        }
        // The steps up go from the chip to its row, to the viewport and then to the scroll area.
        // One more wrapper in between would make the cast null.
        auto* scroller = qobject_cast<QScrollArea*>(view->actionChips().first()->parentWidget()->parentWidget()->parentWidget());
        QVERIFY(scroller);
        // A maximum above zero means that the row is wider than its viewport, so there is
        // something to scroll to.
        QTRY_VERIFY(scroller->horizontalScrollBar()->maximum() > 0);
    }

    void chipGoesThroughTheRouter()
    {
        // Has to exist before open(), which hands it to the host; made later, it would never reach
        // the screen.
        router = std::make_unique<Router>(adminPages());
        signIn();
        DashboardView* view = loaded(open());
        QTest::mouseClick(view->actionChips().at(1), Qt::LeftButton);
        QCOMPARE(router->location().path, QString("/attendance"));
        // The shortcut leaves a single entry on the stack.
        QCOMPARE(router->stack().size(), 1);
    }

    // The router is left null, so open() provides none, and a click must leave the dashboard
    // standing.
    void chipWithoutRouterDoesNothing()
    {
        signIn();
        DashboardView* view = loaded(open());
        QTest::mouseClick(view->actionChips().at(0), Qt::LeftButton);
        QVERIFY(view->isVisible());
    }

    // ---- Requests, campus and reloads --------------------------------------------------

    void requestsCarryCampusOnlyWhenSelected_data()
    {
        QTest::addColumn<QString>("stored");  // the remembered campus choice
        QTest::addColumn<QString>("campusId");  // "" for none
        QTest::newRow("all campuses") << "" << "";
        QTest::newRow("campus 2") << "2" << "2";
    }
    void requestsCarryCampusOnlyWhenSelected()
    {
        QFETCH(QString, stored);
        QFETCH(QString, campusId);
        // Stored before signing in, since the context loads there and takes up the remembered
        // choice.
        store->values.insert(AdminContext::keyFor("Sara Ahmed"), stored);
        signIn();
        // Drops the profile request, so that request 0 below is the first one the screen itself
        // sends.
        server->clearRequests();
        DashboardScreen* screen = open();
        // The extras are asked for last, so once their request is here the one for the figures has
        // been recorded too, and its count needs no waiting.
        QTRY_COMPARE(widgetRequests().size(), 1);
        QCOMPARE(dashboardRequests().size(), 1);
        // The extras ask after the figures above them have come.
        QCOMPARE(server->request(0).rawPath, kDashboardPath);
        // Fails if both requests go out together or in the other order.
        QCOMPARE(server->request(1).rawPath, kWidgetsPath);
        for (const RecordedRequest& request : {dashboardRequests()[0], widgetRequests()[0]}) {
            // For all campuses the query must be missing altogether, not present with an empty
            // campus. With a campus, the pair is the only one in the query.
            QCOMPARE(request.hasQuery, !campusId.isEmpty());
            if (!campusId.isEmpty())
                QCOMPARE(request.queryPairs(), (QList<QPair<QString, QString>>{{"campusId", campusId}}));
        }
        QVERIFY(loaded(screen));
    }

    void campusChangeReloadsBoth()
    {
        signIn();
        DashboardScreen* screen = open();
        QVERIFY(loaded(screen));
        // Waits for the first round to finish asking; otherwise its extras request could be
        // counted with the second round.
        QTRY_COMPARE(widgetRequests().size(), 1);

        // The 100 ms delay keeps the reply away long enough for the loading state to be seen
        // below.
        server->onAdmin("GET", "dashboard", FakeReply::json(200, Json{{"students", 226}}).withDelay(100));
        context->selectCampus(2);
        // The skeleton stands in while the campus loads.
        QCOMPARE(screen->loadingView()->state(), AsyncView::State::Loading);
        // The old figures are gone as soon as the campus changes, so they cannot be taken for
        // those of the new one. Any view pointer kept from before is of no use after this.
        QVERIFY(!screen->dashboard());
        QTRY_COMPARE(widgetRequests().size(), 2);
        QCOMPARE(dashboardRequests().size(), 2);
        QCOMPARE(dashboardRequests()[1].queryValue("campusId"), std::optional<QString>("2"));
        QCOMPARE(widgetRequests()[1].queryValue("campusId"), std::optional<QString>("2"));
        QCOMPARE(loaded(screen)->card("Students")->value(), QString("226"));

        // No campus means all of them again: a third round goes out, this time without a query.
        context->selectCampus(std::nullopt);
        QTRY_COMPARE(widgetRequests().size(), 3);
        QCOMPARE(dashboardRequests().size(), 3);
        QVERIFY(!dashboardRequests()[2].hasQuery);
        QVERIFY(!widgetRequests()[2].hasQuery);
    }

    void onlyTheLatestCampusCounts()
    {
        signIn();
        // The queued reply answers the first request only, 300 ms late; later requests get the
        // quick standing answer. The older reply is thus the last to arrive.
        server->enqueueAdmin("GET", "dashboard", FakeReply::json(200, Json{{"students", 1}}).withDelay(300));
        server->onAdmin("GET", "dashboard", FakeReply::json(200, Json{{"students", 2}}));
        DashboardScreen* screen = open();
        // The first request must have reached the server before the campus changes, or the second
        // one could take the slow reply.
        QTRY_COMPARE(dashboardRequests().size(), 1);
        context->selectCampus(1);
        QCOMPARE(loaded(screen)->card("Students")->value(), QString("2"));
        settle();
        // The slower reply for all campuses came last and changed nothing.
        QCOMPARE(screen->dashboard()->card("Students")->value(), QString("2"));
        // Only one round of extras went out, for campus 1: the figures for all campuses were
        // dropped, so nothing was asked on their behalf.
        QCOMPARE(widgetRequests().size(), 1);
        QCOMPARE(widgetRequests()[0].queryValue("campusId"), std::optional<QString>("1"));
    }

    void extrasOfTheEarlierCampusAreDropped()
    {
        // The same race one step later: the figures have come, and the extras of the first view
        // are still 300 ms away when the campus changes.
        server->enqueueAdmin("GET", "dashboard/widgets", FakeReply::json(200, Json{{"classes", 1}}).withDelay(300));
        server->onAdmin("GET", "dashboard/widgets", FakeReply::json(200, Json{{"classes", 2}}));
        signIn();
        DashboardScreen* screen = open();
        QTRY_COMPARE(widgetRequests().size(), 1);
        context->selectCampus(2);
        DashboardView* view = loaded(screen);
        QTRY_COMPARE(view->extras()->state(), DashboardExtras::State::Content);
        settle();
        // The late reply neither built the dashboard again nor put its own class count, 1, in
        // place of the 2.
        QCOMPARE(screen->dashboard(), view);
        QCOMPARE(view->extras()->view()->card("Classes")->value(), QString("2"));
        // A late answer added next to the right one would leave two views here.
        QCOMPARE(screen->findChildren<DashboardExtrasView*>().size(), 1);
    }

    void profileReloadKeepsWhatIsShown()
    {
        signIn();
        DashboardScreen* screen = open();
        DashboardView* view = loaded(screen);
        QTRY_COMPARE(widgetRequests().size(), 1);
        server->onAdmin("GET", "me", FakeReply::json(200, Json{{"fullName", "Hina Malik"}}));
        // Loads the profile again in the same context, without touching the campus. Comparing view
        // pointers shows that the dashboard was updated in place and not rebuilt.
        runTask(context->load());
        QCOMPARE(screen->dashboard(), view);
        QCOMPARE(view->greetingLabel()->text(), QString("Good morning, Hina"));
        // A new name needs no new figures, so both counts stay where they were.
        QCOMPARE(dashboardRequests().size(), 1);
        QCOMPARE(widgetRequests().size(), 1);
    }

    void refreshReloadsBoth()
    {
        signIn();
        DashboardScreen* screen = open();
        QVERIFY(loaded(screen));
        QTRY_COMPARE(widgetRequests().size(), 1);
        QAction* refresh = screen->loadingView()->refreshAction();
        // Compared with the platform's standard refresh key, not a fixed one. The action is then
        // triggered directly, so the test does not depend on which widget has the focus.
        QCOMPARE(refresh->shortcut(), QKeySequence(QKeySequence::Refresh));
        refresh->trigger();
        QTRY_COMPARE(widgetRequests().size(), 2);
        QCOMPARE(dashboardRequests().size(), 2);
        QVERIFY(loaded(screen));
    }

    // ---- Failures ----------------------------------------------------------------------

    void extrasFailureLeavesTheFiguresWithRetry()
    {
        server->onAdmin("GET", "dashboard", FakeReply::json(200, Json{{"students", 412}}));
        // One failure with an empty body, then the standing answer for the retry. With no error
        // text from the server, the message is made from the status code.
        server->enqueueAdmin("GET", "dashboard/widgets", FakeReply::json(500, QByteArray()));
        server->onAdmin("GET", "dashboard/widgets", FakeReply::json(200, Json{{"classes", 14}}));
        signIn();
        DashboardScreen* screen = open();
        DashboardView* view = loaded(screen);
        DashboardExtras* extras = view->extras();
        QTRY_COMPARE(extras->state(), DashboardExtras::State::Failed);
        QCOMPARE(extras->messageLabel()->text(),
                 QString("The school server had a problem (code 500). Please try again shortly."));
        // The figures stay; "Retry" is offered only for the extras.
        QCOMPARE(screen->loadingView()->state(), AsyncView::State::Content);
        QCOMPARE(view->card("Students")->value(), QString("412"));
        QVERIFY(screen->findChildren<ErrorBox*>().isEmpty());
        // Lists all buttons except the shortcut chips, so a second retry button anywhere on the
        // screen would show up here.
        QStringList buttons;
        for (QPushButton* button : screen->findChildren<QPushButton*>())
            if (!view->actionChips().contains(button))
                buttons << button->text();
        QCOMPARE(buttons, QStringList{"Retry"});

        QTest::mouseClick(extras->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(extras->state(), DashboardExtras::State::Content);
        QCOMPARE(extras->view()->card("Classes")->value(), QString("14"));
        QCOMPARE(screen->dashboard(), view);
        // The retry asks for the extras alone: one request for figures, two for extras, and the
        // same view as before.
        QCOMPARE(dashboardRequests().size(), 1);
        QCOMPARE(widgetRequests().size(), 2);
    }

    void dashboardFailureShowsTryAgain()
    {
        // The server's own error text is shown as it stands, unlike a failure with an empty body.
        server->enqueueAdmin("GET", "dashboard", FakeReply::json(403, Json{{"error", "No access to this campus."}}));
        signIn();
        DashboardScreen* screen = open();
        QTRY_COMPARE(screen->loadingView()->state(), AsyncView::State::Failed);
        ErrorBox* box = screen->loadingView()->errorBox();
        QCOMPARE(box->messageLabel()->text(), QString("No access to this campus."));
        QCOMPARE(box->retryButton()->text(), QString("Try again"));
        // The extras wait for the figures, so a failed first request means that the second is
        // never sent.
        QVERIFY(widgetRequests().isEmpty());

        // The queued failure is used up, so this attempt gets the empty answer from init(), which
        // is enough to build a dashboard.
        QTest::mouseClick(box->retryButton(), Qt::LeftButton);
        QVERIFY(loaded(screen));
        QTRY_COMPARE(widgetRequests().size(), 1);
    }

    void malformedDashboardGivesGenericText()
    {
        // The status is 200 and the JSON is valid, but a number stands where a record belongs.
        // Such an answer must fail the whole load instead of giving a dashboard with a broken
        // list.
        server->onAdmin("GET", "dashboard", FakeReply::json(200, Json{{"recentAdmissions", Json::array({1})}}));
        signIn();
        DashboardScreen* screen = open();
        QTRY_COMPARE(screen->loadingView()->state(), AsyncView::State::Failed);
        QCOMPARE(screen->loadingView()->errorBox()->messageLabel()->text(),
                 QString("Something went wrong. Please try again."));
    }

    void replyAfterTheScreenClosedIsIgnored()
    {
        // The delay leaves time to delete the screen while its request is still open.
        server->onAdmin("GET", "dashboard", FakeReply::json(200, Json{{"students", 5}}).withDelay(100));
        signIn();
        QPointer<DashboardScreen> screen = open();
        QTRY_COMPARE(dashboardRequests().size(), 1);
        delete screen.data();
        // Gives the delayed reply time to arrive with no screen left. A handler that still used
        // the deleted screen would do so here.
        settle();
        QVERIFY(host->findChildren<DashboardView*>().isEmpty());
        // No extras are asked for either, as no figures were ever taken in.
        QVERIFY(widgetRequests().isEmpty());
    }

    // ---- The demo school ----------------------------------------------------------------

    void demoSchoolFillsTheFirstScreen()
    {
        // Takes the place of the server from init(), so that only the demo school's replies are in
        // it.
        server = std::make_unique<FakeServer>();
        // Works on the server by reference, and as a local it is gone before cleanup() resets that
        // server.
        demo::DemoSchool school(*server);
        // Built by hand instead of through signIn(), which would script its own profile and use a
        // token the school did not hand out.
        context = std::make_unique<AdminContext>(
            AdminApi(ApiClient::create(server->baseUrl().toString(), school.signIn())), "Sara Ahmed", store);
        runTask(context->load());
        // Shows that the profile really loaded, so a failed sign-in stops the test here and not at
        // some later figure.
        QVERIFY(context->me());

        DashboardView* view = loaded(open());
        QCOMPARE(view->greetingLabel()->text(), QString("Good morning, Sara"));
        QVERIFY(!view->actionChips().isEmpty());
        QCOMPARE(view->card("Present today")->value(), QString("10 / 11"));
        QVERIFY(view->feeChart());
        QCOMPARE(view->rowLists().size(), 3);
        QVERIFY(view->updatedLabel());

        DashboardExtras* extras = view->extras();
        QTRY_COMPARE(extras->state(), DashboardExtras::State::Content);
        DashboardExtrasView* lower = extras->view();
        QVERIFY(lower->classStrengthBars());
        QVERIFY(lower->sessionMeter());
        QVERIFY(lower->sessionMeter()->figures().fraction > 0);
        QVERIFY(lower->attendanceChart());
        QCOMPARE(lower->tables().size(), 4);

        // Another campus narrows both parts down.
        context->selectCampus(2);
        // The view is fetched again because the campus change threw the old one away. The extras
        // are waited for separately, since they come after the figures.
        view = loaded(screenOf());
        QCOMPARE(view->card("Students")->value(), QString("4"));
        QTRY_COMPARE(view->extras()->state(), DashboardExtras::State::Content);
        QCOMPARE(view->extras()->view()->card("Classes")->value(), QString("3"));
    }

    // With no host there is no context to be found, so the screen builds no loading view and sends
    // nothing, and showing it must still not crash.
    void outsideAShellNothingLoads()
    {
        auto lone = std::make_unique<DashboardScreen>();
        lone->show();
        QCoreApplication::processEvents();
        QVERIFY(!lone->loadingView());
        QCOMPARE(server->requestCount(), 0);
    }
};

// Supplies main() with an application object and runs the private slots as tests, each with the
// rows of its matching _data slot where there is one.
QTEST_MAIN(DashboardTest)
#include "tst_dashboard.moc"
