// The dashboard's lower part: its request, its figures, the class strength, the session
// meter, the attendance trend, the four tables, a failure with "Retry", and replies that
// come after the part is gone.
#include "core/http/api_client.h"
#include "fake_server/fake_server.h"
#include "features/admin/dashboard_extras.h"
#include "shared/admin_ui/adaptive_data_table.h"
#include "shared/admin_ui/bar_chart_card.h"
#include "shared/admin_ui/dashboard_pieces.h"
#include "support/task_result.h"
#include "support/under_way.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace zorvane;
using namespace zorvane::fake;

// Lets QTest::addColumn and QFETCH carry an optional campus id through a data table. The macro has
// to stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// Path as the fake server's admin stubs take it. The recorded requests are looked up by the full
// form, /api/admin/dashboard/widgets, so the two spellings must change together.
const char* const kWidgets = "dashboard/widgets";

}  // namespace

// Each test that shows the part first gives the fake server its reply, then builds the part
// through shown() or loadedWith(), and then reads the widgets. The stub has to come first, because
// the part sends its request by itself. The functions that turn an answer into rows, totals or
// amounts are also called directly, so a wrong conversion can be told from a wrong display.
class DashboardExtrasTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    // Parent, and so owner, of the part under test. Pointers returned by shown() and loadedWith()
    // are valid only until this is reset or replaced.
    std::unique_ptr<QWidget> host;

    // Reads the address of the current server, so it can be called only between init() and
    // cleanup().
    AdminApi api() { return AdminApi(ApiClient::create(server->baseUrl().toString(), QString("t"))); }

    // A part made and shown against the fake server; waits until the request has ended.
    DashboardExtras* shown(std::optional<qint64> campusId = std::nullopt)
    {
        host = std::make_unique<QWidget>();
        host->resize(1100, 900);
        auto* extras = new DashboardExtras(api(), campusId, host.get());
        host->show();
        // The part is handed back without a wait here. Callers wait for the state they expect with
        // QTRY_COMPARE, and some first check what shows while the request is still under way.
        return extras;
    }

    DashboardExtrasView* loadedWith(const Json& answer)
    {
        server->onAdmin("GET", kWidgets, FakeReply::json(200, answer));
        DashboardExtras* extras = shown();
        // QTRY_COMPARE leaves its function with a plain return on failure, which would not compile
        // in a function returning a pointer. The void lambda takes that return. After a timeout
        // the failure is recorded, but the next line still runs and the caller gets whatever
        // view() holds then.
        [&] { QTRY_COMPARE(extras->state(), DashboardExtras::State::Content); }();
        return extras->view();
    }

private slots:
    void init()
    {
        // A new server for every test and every data row, so stubs and recorded requests never
        // carry over and the exact request counts below hold.
        server = std::make_unique<FakeServer>();
    }
    void cleanup()
    {
        // The order matters: the part goes first, then calls still under way are finished while
        // the server they talk to exists, and the server goes last.
        host.reset();
        zorvane::testing::finishCalls(server.get());
        server.reset();
    }

    void requestCarriesCampusOnlyWhenSelected_data()
    {
        QTest::addColumn<std::optional<qint64>>("campus");
        QTest::addColumn<bool>("hasQuery");
        QTest::addColumn<QString>("campusId");
        // An empty optional stands for all campuses. That request must have no query at all, not
        // an empty campusId.
        QTest::newRow("all campuses") << std::optional<qint64>() << false << QString();
        QTest::newRow("campus 3") << std::optional<qint64>(3) << true << QString("3");
    }
    void requestCarriesCampusOnlyWhenSelected()
    {
        QFETCH(std::optional<qint64>, campus);
        QFETCH(bool, hasQuery);
        QFETCH(QString, campusId);
        server->onAdmin("GET", kWidgets, FakeReply::json(200, Json::object()));
        DashboardExtras* extras = shown(campus);
        // Checked before the event loop is given time to deliver the reply, so the part must still
        // be loading.
        QVERIFY(extras->spinner());
        QTRY_COMPARE(extras->state(), DashboardExtras::State::Content);
        const auto requests = server->requestsTo("GET", "/api/admin/dashboard/widgets");
        // Building and showing the part together must cause one request, not one each.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].hasQuery, hasQuery);
        if (hasQuery)
            QCOMPARE(requests[0].queryPairs(), (QList<QPair<QString, QString>>{{"campusId", campusId}}));
    }

    void figures_data()
    {
        QTest::addColumn<Json>("answer");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("caption");  // "<none>": no caption
        // Mixes the kinds a figure may arrive in: whole number, digits as text, and a real. The
        // rows below pick single cards out of this one answer.
        const Json full = {{"classes", 14},         {"scholarships", "23"}, {"studentsPresent", 1234},
                           {"studentsOnLeave", 6}, {"staffOnLeave", 2.9}};
        QTest::newRow("classes") << full << "Classes" << "14" << "<none>";
        QTest::newRow("scholarships as text") << full << "Scholarships" << "23" << "<none>";
        // The value comes from studentsPresent and the caption from studentsOnLeave. Counts have
        // no thousands separator, unlike the fee amounts, where 1234.9 gives "1,234".
        QTest::newRow("present, plain digits") << full << "Students present today" << "1234" << "6 on leave";
        // 2.9 becomes 2, not 3: a head count is cut, while the session days further down are
        // rounded.
        QTest::newRow("real truncated") << full << "Staff on leave today" << "2" << "<none>";
        QTest::newRow("absent keys give zeros") << Json::object() << "Students present today" << "0" << "0 on leave";
        QTest::newRow("unreadable text gives zero") << Json{{"classes", "many"}} << "Classes" << "0" << "<none>";
    }
    void figures()
    {
        QFETCH(Json, answer);
        QFETCH(QString, label);
        QFETCH(QString, value);
        QFETCH(QString, caption);
        DashboardExtrasView* view = loadedWith(answer);
        QVERIFY(view);
        KpiCard* card = view->card(label);
        QVERIFY(card);
        QCOMPARE(card->value(), value);
        if (caption == "<none>")
            QVERIFY(!card->captionLabel());
        else
            QCOMPARE(card->accessibleName(), label + ": " + value + ", " + caption);
    }

    void absentKeysShowOnlyTheFigures()
    {
        DashboardExtrasView* view = loadedWith(Json::object());
        // The cards stay with zeros, but a section without data must leave no title behind either.
        QCOMPARE(view->sectionTitles(), QStringList{"Classes and leave"});
        QVERIFY(!view->classStrengthBars());
        QVERIFY(!view->sessionMeter());
        QVERIFY(!view->attendanceChart());
        QVERIFY(view->tables().isEmpty());
    }

    void classStrengthSumsByNameInFirstOrder()
    {
        // Grade 1 comes twice, 20 + 18 = 38, and keeps its first place ahead of Grade 2. The text
        // "25" counts as a number, and the entry without a className is kept under an empty name
        // with its 4.
        const Json answer = {{"classStrength", Json::array({Json{{"className", "Grade 1"}, {"value", 20}},
                                                            Json{{"className", "Grade 2"}, {"value", "25"}},
                                                            Json{{"className", "Grade 1"}, {"value", 18}},
                                                            Json{{"value", 4}}})}};
        const auto totals = classStrength(answer);
        QCOMPARE(totals.size(), std::size_t(3));
        QCOMPARE(totals[0], (std::pair<QString, double>("Grade 1", 38)));
        QCOMPARE(totals[1], (std::pair<QString, double>("Grade 2", 25)));
        QCOMPARE(totals[2], (std::pair<QString, double>("", 4)));

        DashboardExtrasView* view = loadedWith(answer);
        QVERIFY(view->sectionTitles().contains("Class-wise student strength"));
        const auto fractions = view->classStrengthBars()->fractions();
        QCOMPARE(fractions.size(), std::size_t(3));
        // Bars are measured against the largest total: 38 / 38 fills the bar and Grade 2 gets 25 /
        // 38.
        QCOMPARE(fractions[0], 1.0);
        QCOMPARE(fractions[1], 25.0 / 38.0);
    }

    void sessionMeter_data()
    {
        QTest::addColumn<Json>("session");
        QTest::addColumn<QString>("elapsed");
        QTest::addColumn<QString>("remaining");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<QString>("holidays");
        QTest::addColumn<QString>("working");
        QTest::addColumn<QString>("dates");
        // Elapsed is total less remaining, 200 - 50 = 150, and the meter fills to 150 / 200 =
        // 0.75. Holidays and working days are shown as given and take no part in that sum.
        QTest::newRow("three quarters")
            << Json{{"start", "2026-04-01"}, {"end", "2027-03-31"}, {"total", 200}, {"working", 180},
                    {"holidays", 20}, {"remaining", 50}}
            << "150 days" << "50 days" << 0.75 << "20" << "180" << "01 Apr 2026 to 31 Mar 2027";
        // 200 - 250 would be -50; elapsed stops at 0 while remaining is still shown as sent. With
        // both dates missing only the joining " to " is left.
        QTest::newRow("more remaining than total")
            << Json{{"total", 200}, {"remaining", 250}} << "0 days" << "250 days" << 0.0 << "0" << "0" << " to ";
        // No known length: nothing has passed, rather than a whole session of one day.
        QTest::newRow("total 0, remaining 0")
            << Json{{"total", 0}, {"remaining", 0}} << "0 days" << "0 days" << 0.0 << "0" << "0" << " to ";
        QTest::newRow("nothing given") << Json::object() << "0 days" << "0 days" << 0.0 << "0" << "0" << " to ";
        QTest::newRow("total 0, remaining 5")
            << Json{{"total", 0}, {"remaining", 5}} << "0 days" << "5 days" << 0.0 << "0" << "0" << " to ";
        // 100.5 - 20 = 80.5 is shown as 81, but the fraction uses the unrounded 80.5. Likewise
        // 12.5 gives 13, and the text "70.5" gives 71.
        QTest::newRow("halves away from zero")
            << Json{{"total", 100.5}, {"remaining", 20}, {"holidays", 12.5}, {"working", "70.5"}}
            << "81 days" << "20 days" << 80.5 / 100.5 << "13" << "71" << " to ";
        // The time of day is dropped from the start date. An end that is no date becomes empty
        // text and does not spoil the start.
        QTest::newRow("date-times and an unreadable date")
            << Json{{"start", "2026-04-01T00:00:00Z"}, {"end", "soon"}, {"total", 10}, {"remaining", 10}}
            << "0 days" << "10 days" << 0.0 << "0" << "0" << "01 Apr 2026 to ";
    }
    void sessionMeter()
    {
        QFETCH(Json, session);
        QFETCH(QString, elapsed);
        QFETCH(QString, remaining);
        QFETCH(double, fraction);
        QFETCH(QString, holidays);
        QFETCH(QString, working);
        QFETCH(QString, dates);
        DashboardExtrasView* view = loadedWith(Json{{"session", session}});
        QVERIFY(view->sectionTitles().contains("Current session"));
        SessionMeter* meter = view->sessionMeter();
        QVERIFY(meter);
        QCOMPARE(meter->datesLabel()->text(), dates);
        QCOMPARE(meter->meter()->filled(), fraction);
        // Joining label and value into one list checks the number of stats, their order and their
        // texts in a single comparison.
        QStringList shown;
        for (MiniStat* stat : meter->stats())
            shown << stat->labelLabel()->text() + "=" + stat->valueLabel()->text();
        QCOMPARE(shown, (QStringList{"Elapsed=" + elapsed, "Remaining=" + remaining, "Holidays=" + holidays,
                                     "Working=" + working}));
    }

    void attendanceTrend_data()
    {
        QTest::addColumn<Json>("trend");
        QTest::addColumn<bool>("chart");
        // One value other than zero is enough to draw the chart; the null and the zero beside it
        // do not prevent it.
        QTest::newRow("values") << Json{{"labels", {"1 Dec", "2 Dec", "3 Dec"}}, {"data", {92.5, nullptr, 0}}} << true;
        QTest::newRow("all zero or null") << Json{{"labels", {"1 Dec", "2 Dec"}}, {"data", {0, nullptr}}} << false;
        QTest::newRow("no data") << Json{{"labels", {"1 Dec"}}} << false;
        QTest::newRow("not an object") << Json::array({1, 2}) << false;
    }
    void attendanceTrend()
    {
        QFETCH(Json, trend);
        QFETCH(bool, chart);
        DashboardExtrasView* view = loadedWith(Json{{"attendanceTrend", trend}});
        // Chart and section title must come and go together, so a title never stands over an empty
        // space.
        QCOMPARE(view->attendanceChart() != nullptr, chart);
        QCOMPARE(view->sectionTitles().contains("Attendance trend (last 14 days, %)"), chart);
        if (chart) {
            // The null day has an empty bar and is left out of the spoken summary.
            QCOMPARE(view->attendanceChart()->description(), QString("Chart: 1 Dec 92.5%, 3 Dec 0%"));
            // Pins the second of the theme's chart tones, since the index starts at 0.
            QCOMPARE(view->attendanceChart()->barColor(), AdminTheme::instance().tones().chart[1]);
        }
    }

    void feeAmounts_data()
    {
        QTest::addColumn<Json>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole number") << Json(1250000) << "1,250,000";
        // Cut, not rounded: 1234.9 would otherwise read 1,235.
        QTest::newRow("real cut to its whole part") << Json(1234.9) << "1,234";
        QTest::newRow("text of digits") << Json("12500") << "12,500";
        // The server sometimes sends decimals as text; they are amounts, not zero.
        QTest::newRow("text with decimals") << Json("12500.75") << "12,500";
        // The cut goes towards zero, so -1500.5 gives -1,500 where rounding down would give
        // -1,501.
        QTest::newRow("negative") << Json(-1500.5) << "-1,500";
        QTest::newRow("empty text") << Json("") << "0";
        QTest::newRow("unreadable text") << Json("n/a") << "0";
        QTest::newRow("missing") << Json() << "0";
    }
    void feeAmounts()
    {
        QFETCH(Json, amount);
        QFETCH(QString, text);
        QCOMPARE(feeAmount(amount), text);
    }

    void tables()
    {
        // Covers amounts sent as text, a row with and without a sectionName, a null name, an empty
        // list and an array entry that is not an object.
        const Json answer = {
            {"feeByMonth", Json::array({Json{{"label", "Nov 2026"}, {"total", 1110900}, {"received", "926400.50"},
                                             {"balance", 184499.5}}})},
            {"feeDefaulters", Json::array({Json{{"name", "Talha"}, {"className", "Grade 10"}, {"balance", 16200}},
                                           Json{{"name", "Mahnoor"}, {"className", "Grade 2"}, {"sectionName", "C"},
                                                {"balance", "9800"}}})},
            {"pendingLeaves", Json::array()},
            {"libraryOverdue", Json::array({Json{{"bookTitle", "Stars"}, {"studentName", nullptr}, {"dueDate", "2026-12-01"},
                                                 {"daysOverdue", 13}},
                                            "not a row"})},
        };
        QCOMPARE(feeByMonthRows(answer), (QList<QStringList>{{"Nov 2026", "1,110,900", "926,400", "184,499"}}));
        // Class and section are joined with a space, "Grade 2 C"; without a section there is no
        // trailing space after "Grade 10".
        QCOMPARE(feeDefaulterRows(answer),
                 (QList<QStringList>{{"Talha", "Grade 10", "16,200"}, {"Mahnoor", "Grade 2 C", "9,800"}}));
        // The null student name becomes an empty cell, so the columns keep their places, and the
        // plain string entry gives no row. The due date stays as the server wrote it.
        QCOMPARE(libraryOverdueRows(answer), (QList<QStringList>{{"Stars", "", "2026-12-01", "13"}}));

        DashboardExtrasView* view = loadedWith(answer);
        QStringList titles;
        for (DashboardTable* table : view->tables())
            titles << table->sectionTitle()->titleLabel()->text();
        // The table without rows is left out, title and all.
        QCOMPARE(titles, (QStringList{"Fee by month", "Fee defaulters", "Library overdue books"}));
    }

    void pendingLeavesKeepTheirTexts()
    {
        // Days keep their fraction here, 1.5 staying "1.5", unlike the cut fee amounts. Missing
        // dates leave empty cells.
        const Json answer = {{"pendingLeaves", Json::array({Json{{"name", "Nadia"}, {"dateFrom", "2026-12-15"},
                                                                 {"dateTo", "2026-12-16"}, {"days", 2}},
                                                            Json{{"name", "Imran"}, {"days", 1.5}}})}};
        QCOMPARE(pendingLeaveRows(answer),
                 (QList<QStringList>{{"Nadia", "2026-12-15", "2026-12-16", "2"}, {"Imran", "", "", "1.5"}}));
    }

    void unexpectedKindsStillShowThePart()
    {
        // Every key holds a kind the part does not expect. A wrong kind inside the answer must
        // only empty its own section, not send the whole part to the Failed state. The entries 1
        // and null give no defaulter rows, so that table is left out too.
        const Json answer = {{"classes", Json::array()},
                             {"classStrength", Json::object()},
                             {"session", Json::array()},
                             {"feeByMonth", "none"},
                             {"feeDefaulters", Json::array({1, nullptr})}};
        DashboardExtrasView* view = loadedWith(answer);
        QVERIFY(view);
        QCOMPARE(view->card("Classes")->value(), QString("0"));
        QVERIFY(!view->classStrengthBars());
        QVERIFY(!view->sessionMeter());
        QVERIFY(view->tables().isEmpty());
    }

    void failureThenRetry()
    {
        // The queued replies are used up first, in order, and then the standing one answers: 400,
        // 500, then 200. The 200 ms delay on the last keeps the third request under way while the
        // spinner is checked.
        server->enqueueAdmin("GET", kWidgets, FakeReply::json(400, Json{{"error", "Widgets are not set up."}}));
        server->enqueueAdmin("GET", kWidgets, FakeReply::json(500, QByteArray()));
        server->onAdmin("GET", kWidgets, FakeReply::json(200, Json{{"classes", 9}}).withDelay(200));
        DashboardExtras* extras = shown();
        QTRY_COMPARE(extras->state(), DashboardExtras::State::Failed);
        // For the 400 reply the user sees the server's own error text.
        QCOMPARE(extras->messageLabel()->text(), QString("Widgets are not set up."));
        // Plain text keeps any markup in the server's message from being rendered.
        QCOMPARE(extras->messageLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(extras->retryButton()->text(), QString("Retry"));

        QTest::mouseClick(extras->retryButton(), Qt::LeftButton);
        // The click itself must switch the state, before any reply is back.
        QCOMPARE(extras->state(), DashboardExtras::State::Loading);
        QTRY_COMPARE(extras->state(), DashboardExtras::State::Failed);
        // This reply has an empty body, so there is no server text to show and a general message
        // with the code takes its place.
        QCOMPARE(extras->messageLabel()->text(), QString("The school server had a problem (code 500). Please try again shortly."));

        QTest::mouseClick(extras->retryButton(), Qt::LeftButton);
        QVERIFY(extras->spinner());
        // The button is gone while loading, so a second click cannot start another request.
        QVERIFY(!extras->retryButton());
        QTRY_COMPARE(extras->state(), DashboardExtras::State::Content);
        QCOMPARE(extras->view()->card("Classes")->value(), QString("9"));
        // One first load and two clicks. A higher count would mean the part also retries by
        // itself.
        QCOMPARE(server->requestsTo("GET", "/api/admin/dashboard/widgets").size(), 3);
    }

    void malformedAnswerGivesGenericText()
    {
        // Valid JSON with status 200, but an array at the top instead of an object. That fails the
        // whole load, whereas wrong kinds under single keys are tolerated.
        server->onAdmin("GET", kWidgets, FakeReply::json(200, QByteArray("[1, 2]")));
        DashboardExtras* extras = shown();
        QTRY_COMPARE(extras->state(), DashboardExtras::State::Failed);
        QCOMPARE(extras->messageLabel()->text(), QString("The school server sent an unexpected answer."));
    }

    void replyAfterThePartIsGoneIsIgnored()
    {
        // The widgets reply is held for 100 ms so the part can be deleted first. The ping is sent
        // later and held for 400 ms, so it ends well after the widgets reply.
        server->onAdmin("GET", kWidgets, FakeReply::json(200, Json{{"classes", 9}}).withDelay(100));
        server->onAdmin("GET", "ping", FakeReply::json(200, Json::object()).withDelay(400));
        QPointer<DashboardExtras> extras = shown();
        // Makes sure the request has reached the server before the delete; otherwise there might
        // be no late reply to test.
        QVERIFY(server->waitForRequests(1));
        // Deleting a child also takes it off its parent's list, so the host will not delete it
        // again in cleanup().
        delete extras.data();
        // A later reply has come back, so the part's reply has too and found nothing to draw on.
        QVERIFY(testing::runTask(api().getMap("ping")).ok());
        QVERIFY(!extras);
        // The host outlives the part, so a view made by the late reply would be found here.
        QVERIFY(host->findChildren<DashboardExtrasView*>().isEmpty());
    }
};

// Supplies main() with the application object that widgets need. The moc file is included below
// because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(DashboardExtrasTest)
#include "tst_dashboard_extras.moc"
