// The way into the reports as office staff meet it: the catalogue page with its groups and the
// designer entry, a group's report tiles and the routes they lead to, and the designer link,
// of which only a web address may reach the browser.
#include "core/http/api_client.h"
#include "core/session/secure_store.h"
#include "fake_server/fake_server.h"
#include "features/admin/admin_context.h"
#include "features/admin/page_builders.h"
#include "features/admin/reports/reports_screen.h"
#include "features/admin/router.h"
#include "shared/admin_ui/async_view.h"
#include "shared/admin_ui/line_list.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/tile_list.h"
#include "support/fake_url_launcher.h"
#include "support/task_result.h"
#include "support/test_theme.h"
#include "support/under_way.h"
#include "support/messages_said.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QToolTip>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace zorvane;
using namespace zorvane::fake;
using zorvane::testing::FakeUrlLauncher;
using zorvane::testing::runTask;


namespace {

// Just the key, title and kind differ between entries; the template flag and the empty filter list
// are the same for all. The key is what ends up in a report's route, the title is what a tile
// shows.
Json reportEntry(const char* key, const char* title, const char* kind)
{
    return Json{{"key", key}, {"title", title}, {"kind", kind}, {"hasTemplates", false}, {"filters", Json::array()}};
}

// Each group is here for a case. Exam Reports has no reports, so the catalogue page must leave it
// out. Employee Reports has one and is left out there too, yet must open by its id. Fee Reports
// has three reports of three kinds, which gives the tiles an order to move through. Changing an
// id, title or order here breaks the expected lists in the tests below.
Json catalogue()
{
    return Json{{"groups",
                 Json::array({
                     Json{{"id", "feereports"},
                          {"title", "Fee Reports"},
                          {"reports", Json::array({reportEntry("FeeReports/FeeSlip", "Fee Slip", "rdlc"),
                                                   reportEntry("FeeReports/Defaulters", "Defaulters", "grid"),
                                                   reportEntry("FeeReports/Old", "Old Slip", "none")})}},
                     Json{{"id", "examreports"}, {"title", "Exam Reports"}, {"reports", Json::array()}},
                     Json{{"id", "employeereports"},
                          {"title", "Employee Reports"},
                          {"reports", Json::array({reportEntry("Emp/Card", "Employee Card", "rdlc")})}},
                     Json{{"id", "studentreports"},
                          {"title", "Student Reports"},
                          {"reports", Json::array({reportEntry("Students/List", "Student List", "grid")})}},
                 })}};
}

// Collects texts from labels at any depth. isVisibleTo() asks whether a label would show once its
// window does, so labels on hidden parts are skipped while the window itself need not be exposed
// yet.
QStringList reportsLabelTexts(const QWidget* widget)
{
    QStringList texts;
    for (const QLabel* label : widget->findChildren<QLabel*>())
        if (label->isVisibleTo(widget->window()) && !label->text().isEmpty())
            texts << label->text();
    return texts;
}

}  // namespace

// Every test function, and every data row of one, runs between init() and cleanup() with its own
// fake server and URL launcher. A test changes the server's replies if it needs to, builds a
// screen, and hands it to openInShell() or openCatalogPage(), which put the context, router and
// host around it. It then acts through keys, clicks or the router and checks the router's
// location, the recorded requests, the launched addresses or the messages.
class ReportsScreenTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    // Host, router and context are made by prepareShell(), not by init(), so they are null in a
    // test that opens no page, such as the route encoding one.
    std::unique_ptr<AdminContext> context;
    std::unique_ptr<Router> router;
    std::unique_ptr<QWidget> host;
    // Shared with the installed launcher: tests set its answer beforehand and read the addresses
    // it was given afterwards.
    std::shared_ptr<FakeUrlLauncher> launcher;
    QStringList snacks;  // "error: " before an error message

    // Reads the server's address at the call, so init() must have started the server.
    AdminApi api() { return AdminApi(ApiClient::create(server->baseUrl().toString(), QString("t"))); }

    // The screen is built by the caller before the context and router exist, so its constructor
    // cannot count on them. It meets them once it is placed in the host.
    void openInShell(QWidget* screen, Json campusIds = Json::array({7, 9}), std::optional<qint64> campus = std::nullopt)
    {
        prepareShell(std::move(campusIds), campus);
        // Adding the screen to the layout makes the host its parent. That is why the tests create
        // screens with a bare new and do not delete them: they go with the host in cleanup().
        host->layout()->addWidget(screen);
        host->show();
    }

    // The shell without a screen yet: the context, the router and the host they are provided to.
    void prepareShell(Json campusIds = Json::array({7, 9}), std::optional<qint64> campus = std::nullopt)
    {
        // Must be set before the context loads below. The campus ids given here are what the
        // designer link falls back on when no campus is selected.
        server->onAdmin("GET", "me",
                        FakeReply::json(200, Json{{"fullName", "Sara Ahmed"},
                                                  {"campuses", Json::array()},
                                                  {"campusIds", std::move(campusIds)}}));
        context = std::make_unique<AdminContext>(api(), "Sara Ahmed", std::make_shared<MemoryStore>());
        runTask(context->load());
        // Comes after the load, so the choice is made on a context that already knows the user's
        // campuses. No value stands for all campuses.
        context->selectCampus(campus);
        router = std::make_unique<Router>(adminPages());
        host = std::make_unique<QWidget>();
        host->resize(1100, 800);
        // Context and router are provided before any screen is added, so a screen can find both as
        // soon as it sits in the host.
        context->provideTo(host.get());
        router->provideTo(host.get());
        zorvane::testing::recordMessages(host.get(), snacks);
        // Constructed with the host as parent, the layout installs itself there; openInShell() and
        // the navigator test fetch it again through host->layout().
        new QVBoxLayout(host.get());
    }

    // Shows the page and waits until its catalogue has arrived, then hands the same pointer back.
    // Use it just for pages expected to reach Content; a failing load would run into the timeout.
    ReportCatalogPage* openCatalogPage(ReportCatalogPage* screen)
    {
        openInShell(screen);
        // QTRY_COMPARE leaves its function with a plain return on failure, which would not compile
        // in one that returns a pointer, so it runs inside a lambda. A failure therefore ends the
        // lambda alone: it is recorded, but the caller still gets the page and carries on. A page
        // without a view yet counts as Idle and is polled again.
        [&] { QTRY_COMPARE(screen->view() ? screen->view()->state() : AsyncView::State::Idle, AsyncView::State::Content); }();
        return screen;
    }

    // Reads both kinds of list, as the catalogue page shows entry cards and a group's page shows
    // tiles. A null list adds nothing, so a page with neither gives an empty result.
    QStringList entryTitles(ReportCatalogPage* screen) const
    {
        QStringList titles;
        if (TileList* tiles = screen->tiles())
            for (int row = 0; row < tiles->count(); ++row)
                titles << tiles->tile(row).title;
        if (EntryCardList* entries = screen->entries())
            for (const EntryCardList::Entry& entry : entries->entries())
                titles << entry.title;
        return titles;
    }

private slots:
    void initTestCase() { zorvane::testing::installTestTheme(); }
    // Runs before every data row too, so requests, launches and messages are counted from zero in
    // each.
    void init()
    {
        server = std::make_unique<FakeServer>();
        // The default reply. A test that needs another catalogue or an error registers it for the
        // same path before opening its page.
        server->onAdmin("GET", "reports/catalog", FakeReply::json(200, catalogue()));
        launcher = FakeUrlLauncher::install();
        snacks.clear();
    }
    // The order matters. The host goes first and takes the screens with it, since they use the
    // router and context provided to it. Those two follow, and the server goes last because
    // finishCalls() still needs it.
    void cleanup()
    {
        host.reset();
        router.reset();
        context.reset();
        zorvane::testing::finishCalls(server.get());
        server.reset();
        UrlLauncher::install(nullptr);
    }

    // ---- The catalogue page ---------------------------------------------------------------

    void catalogueListsGroupsWithReportsAndTheDesigner()
    {
        ReportCatalogPage* screen = openCatalogPage(new ReportsScreen);
        // No empty group, and the employee reports are reached from elsewhere.
        QCOMPARE(entryTitles(screen), QStringList({"Fee Reports", "Student Reports", "Modify Reports"}));
        // Each entry is read as its title, described by its subtitle (a single report too is
        // "1 reports").
        QAbstractItemModel* model = screen->entries()->model();
        QStringList read;
        for (int row = 0; row < model->rowCount(); ++row)
            read << model->index(row, 0).data(Qt::AccessibleTextRole).toString() + " / "
                        + model->index(row, 0).data(Qt::AccessibleDescriptionRole).toString();
        QCOMPARE(read, QStringList({"Fee Reports / 3 reports", "Student Reports / 1 reports",
                                    "Modify Reports / Report designer (opens in the web app)"}));
        // Showing the page costs a single request; a second load on being placed or shown would
        // fail here.
        QCOMPARE(server->requestsTo("GET", "/api/admin/reports/catalog").size(), 1);
    }

    // The entries are one stop: the keys start on the first, the arrows move, Return, Enter or
    // Space opens the current one, as a click does.
    void catalogueEntriesLeadOn_data()
    {
        // An empty key list stands for the mouse row: the test then clicks the second entry
        // instead of typing.
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("location");
        QTest::newRow("group, Space") << QList<int>{Qt::Key_Space} << "/reports/group/feereports";
        QTest::newRow("group, Return") << QList<int>{Qt::Key_Return} << "/reports/group/feereports";
        QTest::newRow("Down, Return") << QList<int>{Qt::Key_Down, Qt::Key_Return} << "/reports/group/studentreports";
        QTest::newRow("designer, End, Enter") << QList<int>{Qt::Key_End, Qt::Key_Enter} << "/reports/designer";
        QTest::newRow("a click on the second") << QList<int>{} << "/reports/group/studentreports";
    }
    void catalogueEntriesLeadOn()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QString, location);
        ReportCatalogPage* screen = openCatalogPage(new ReportsScreen);
        EntryCardList* entries = screen->entries();
        // An entry has no usable rectangle until the list is laid out, so the click waits for one.
        // Row 1 is Student Reports, because the empty exam group takes up no row.
        if (keys.isEmpty()) {
            QTRY_VERIFY(entries->isVisible() && entries->visualRect(entries->model()->index(1, 0)).isValid());
            QTest::mouseClick(entries->viewport(), Qt::LeftButton, {},
                              entries->visualRect(entries->model()->index(1, 0)).center());
        } else {
            // A widget gets keyboard focus only in the active window, so the window is activated
            // first. The Tab reason makes focus arrive as it does for someone using the keyboard,
            // which is when the first entry has to become current.
            QApplication::setActiveWindow(entries->window());
            entries->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(entries->hasFocus());
            for (int key : keys)
                QTest::keyClick(entries, Qt::Key(key));
        }
        // Compared without waiting: opening an entry has to change the location before the key or
        // click call returns.
        QCOMPARE(router->location().toString(), location);
    }

    // A group's title longer than its card is cut with "…" on a narrow window, read whole, and
    // whole in its tooltip; on a wide one it shows whole.
    void longGroupTitlesReadWhole_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("cut");
        QTest::newRow("wide") << 1100 << false;
        QTest::newRow("phone") << 320 << true;
    }
    void longGroupTitlesReadWhole()
    {
        QFETCH(int, width);
        QFETCH(bool, cut);
        const QString title = "Monthly Attendance Registers of All Classes and Sections";
        const Json group{{"id", "attendancereports"},
                         {"title", title.toUtf8().constData()},
                         {"reports", Json::array({reportEntry("Attendance/Sheet", "Sheet", "rdlc")})}};
        // Replaces the catalogue from init(). With this single group, row 0 is the long title and
        // row 1 the designer entry, which the test uses as the short title.
        server->onAdmin("GET", "reports/catalog", FakeReply::json(200, Json{{"groups", Json::array({group})}}));
        ReportCatalogPage* screen = openCatalogPage(new ReportsScreen);
        // The host starts 1100 wide, so the wide row changes nothing, while the phone row narrows
        // a page already laid out and checks that the cut is worked out again.
        host->resize(width, 800);
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
        EntryCardList* entries = screen->entries();
        QTRY_COMPARE(entries->isCut(0), cut);
        QCOMPARE(entries->model()->index(0, 0).data(Qt::AccessibleTextRole).toString(), title);
        QVERIFY(!entries->isCut(1));
        const QPoint at = entries->visualRect(entries->model()->index(0, 0)).center();
        // Tooltips of an item view are asked for at its viewport, so the event goes there, with
        // the same point given in viewport and in screen coordinates.
        QHelpEvent hover(QEvent::ToolTip, at, entries->viewport()->mapToGlobal(at));
        QApplication::sendEvent(entries->viewport(), &hover);
        // QToolTip::text() is empty unless a tip is on show, so an empty text proves that an uncut
        // title brings up none.
        if (cut)
            QTRY_COMPARE(QToolTip::text(), title);
        else
            QVERIFY(QToolTip::text().isEmpty());
    }

    // Opened with openInShell(), since openCatalogPage() would wait for a Content state that does
    // not come. The text shown must be the one from the reply's error field.
    void aFailedCatalogueOffersTryAgain()
    {
        server->onAdmin("GET", "reports/catalog", FakeReply::json(403, Json{{"error", "Not allowed here."}}));
        auto* screen = new ReportsScreen;
        openInShell(screen);
        QTRY_COMPARE(screen->view() ? screen->view()->state() : AsyncView::State::Idle, AsyncView::State::Failed);
        QVERIFY(reportsLabelTexts(screen).contains("Not allowed here."));
    }

    // ---- A group's page -------------------------------------------------------------------

    // The tiles are one stop: the keys start on the first, the arrows move, Return, Enter or
    // Space opens the current one, as a click does.
    void groupPageShowsItsReportsAndOpensThem_data()
    {
        // Tiles sit side by side, so Right moves to the next one where the entry cards use Down.
        // The slash of a key appears as %2F in the location. The End row opens a report of kind
        // "none", so the kind does not keep a tile from leading on.
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("location");
        QTest::newRow("Return on the first") << QList<int>{Qt::Key_Return} << "/reports/view?key=FeeReports%2FFeeSlip";
        QTest::newRow("Right, Space") << QList<int>{Qt::Key_Right, Qt::Key_Space} << "/reports/view?key=FeeReports%2FDefaulters";
        QTest::newRow("End, Enter") << QList<int>{Qt::Key_End, Qt::Key_Enter} << "/reports/view?key=FeeReports%2FOld";
        QTest::newRow("a click on the second") << QList<int>{} << "/reports/view?key=FeeReports%2FDefaulters";
    }
    void groupPageShowsItsReportsAndOpensThem()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QString, location);
        // The page is given an id alone and takes its title and tiles from the same catalogue
        // reply as the catalogue page.
        ReportCatalogPage* screen = openCatalogPage(new ReportGroupScreen("feereports"));
        QCOMPARE(screen->findChild<PageHeader*>()->title(), QString("Fee Reports"));
        QCOMPARE(entryTitles(screen), QStringList({"Fee Slip", "Defaulters", "Old Slip"}));
        TileList* tiles = screen->tiles();
        QCOMPARE(tiles->model()->index(1, 0).data(Qt::AccessibleTextRole).toString(), QString("Defaulters"));
        if (keys.isEmpty()) {
            QTRY_VERIFY(tiles->isVisible() && tiles->tileRect(1).isValid());
            QTest::mouseClick(tiles->viewport(), Qt::LeftButton, {}, tiles->tileRect(1).center());
        } else {
            QApplication::setActiveWindow(tiles->window());
            tiles->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(tiles->hasFocus());
            for (int key : keys)
                QTest::keyClick(tiles, Qt::Key(key));
        }
        QCOMPARE(router->location().toString(), location);
    }

    // The menu goes from one group's page to another's: each shows its own title and tiles.
    void eachGroupPageShowsItsOwnTiles()
    {
        // No screen is handed in here: the navigator builds the pages itself from the router's
        // location.
        prepareShell();
        auto* navigator = new PageNavigator(router.get());
        host->layout()->addWidget(navigator);
        host->show();
        // Gives the header title followed by the tile titles, or an empty list while there is no
        // report page or header. It looks up the current screen at every call, so QTRY_COMPARE can
        // poll it while one page is replaced by the next.
        const auto shown = [navigator]() -> QStringList {
            auto* page = qobject_cast<ReportCatalogPage*>(navigator->currentScreen());
            auto* header = page ? page->findChild<PageHeader*>() : nullptr;
            if (!header)
                return {};
            QStringList texts{header->title()};
            TileList* tiles = page->tiles();
            for (int row = 0; tiles && row < tiles->count(); ++row)
                texts << tiles->tile(row).title;
            return texts;
        };

        router->go("/reports/group/feereports");
        QTRY_COMPARE(shown(), QStringList({"Fee Reports", "Fee Slip", "Defaulters", "Old Slip"}));
        router->go("/reports/group/studentreports");
        QTRY_COMPARE(shown(), QStringList({"Student Reports", "Student List"}));
        // Going back to the first group shows that nothing of the second one is left over.
        router->go("/reports/group/feereports");
        QTRY_COMPARE(shown(), QStringList({"Fee Reports", "Fee Slip", "Defaulters", "Old Slip"}));
        // Three visits make three requests: each page loads the catalogue for itself, even for a
        // group seen before.
        QCOMPARE(server->requestsTo("GET", "/api/admin/reports/catalog").size(), 3);
    }

    // A title longer than a tile widens its tile while the line has room; on a narrower window
    // it is cut with "…" (and reads whole in its tooltip) and read whole. The tile never
    // reaches past the page.
    void longTitlesReadWhole_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("cut");
        QTest::newRow("wide") << 1100 << false;
        QTest::newRow("tablet") << 600 << false;
        QTest::newRow("phone") << 320 << true;
    }
    void longTitlesReadWhole()
    {
        QFETCH(int, width);
        QFETCH(bool, cut);
        const QString title = "Monthly Attendance Register: All Classes";
        // The long title is tile 0 and the short one tile 1; the checks below rely on that order.
        const Json reports = Json::array({reportEntry("Attendance/All", title.toUtf8().constData(), "grid"),
                                          reportEntry("Attendance/Sheet", "Sheet", "rdlc")});
        const Json group{{"id", "attendancereports"}, {"title", "Attendance Reports"}, {"reports", reports}};
        server->onAdmin("GET", "reports/catalog", FakeReply::json(200, Json{{"groups", Json::array({group})}}));
        ReportCatalogPage* screen = openCatalogPage(new ReportGroupScreen("attendancereports"));
        host->resize(width, 800);
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
        // A window can end up wider than asked, for instance through a minimum size of its
        // content. The cut expected at 320 would then mean nothing, so the real width is checked
        // first.
        QCOMPARE(host->width(), width);
        TileList* tiles = screen->tiles();
        // QRect::right() is the last column inside the rectangle, hence the strict comparison: a
        // tile starting at 0 and 320 wide ends at 319 and just fits a viewport of 320.
        QTRY_VERIFY(tiles->tileRect(0).isValid() && tiles->tileRect(0).right() < tiles->viewport()->width());
        QTRY_COMPARE(tiles->isCut(0), cut);
        if (!cut)
            QVERIFY(tiles->tileRect(0).width() > tiles->tileRect(1).width());
        QCOMPARE(tiles->model()->index(0, 0).data(Qt::AccessibleTextRole).toString(), title);
        // The tile's rectangle is in the list's own coordinates, so it is moved into the host's to
        // count whatever lies to the left of the list.
        QVERIFY(QRect(tiles->mapTo(host.get(), tiles->tileRect(0).topLeft()), tiles->tileRect(0).size()).right()
                < host->width());
        // The short title is never cut.
        QVERIFY(!tiles->isCut(1));
    }

    void groupIdsMatchExactly_data()
    {
        QTest::addColumn<QString>("groupId");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("employee reports still open") << "employeereports" << QStringList({"Employee Card"});
        QTest::newRow("letter case counts") << "FeeReports" << QStringList();
        QTest::newRow("unknown") << "nothing" << QStringList();
    }
    // An id without a match is not a failed load: the page still reaches Content, then says that
    // there is no such group. The message must appear exactly when no titles are expected, so it
    // is checked in the rows that do open as well.
    void groupIdsMatchExactly()
    {
        QFETCH(QString, groupId);
        QFETCH(QStringList, titles);
        ReportCatalogPage* screen = openCatalogPage(new ReportGroupScreen(groupId));
        QCOMPARE(entryTitles(screen), titles);
        QCOMPARE(reportsLabelTexts(screen).contains("No such report group."), titles.isEmpty());
    }

    // The encoding is that of a form value: a blank becomes "+", while letters, digits and "-",
    // ".", "_", "~" stay. A star is encoded although many encoders leave it alone. Other
    // characters go byte by byte in UTF-8, so "é" gives %C3%A9.
    void reportRouteEncodesTheKeyAsAQueryValue_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("route");
        QTest::newRow("plain") << "fee.daily_2-x~" << "/reports/view?key=fee.daily_2-x~";
        QTest::newRow("slash") << "FeeReports/FeeSlip" << "/reports/view?key=FeeReports%2FFeeSlip";
        QTest::newRow("blank") << "Fee Slip" << "/reports/view?key=Fee+Slip";
        QTest::newRow("star and query signs") << "a*b&c=d#e" << "/reports/view?key=a%2Ab%26c%3Dd%23e";
        QTest::newRow("non-ASCII") << QString::fromUtf8("Fé") << "/reports/view?key=F%C3%A9";
        QTest::newRow("empty") << "" << "/reports/view?key=";
    }
    void reportRouteEncodesTheKeyAsAQueryValue()
    {
        QFETCH(QString, key);
        QFETCH(QString, route);
        QCOMPARE(reportRoute(key), route);
        // The route reads back the very key.
        QCOMPARE(Location::parse(route).queryValue("key").value_or(QString()), key);
    }

    // ---- The designer ---------------------------------------------------------------------

    void designerAddresses_data()
    {
        // "launches" tells whether the address may reach the launcher, "opens" what the launcher
        // answers, and "snack" the one message expected, empty for none. Where nothing is
        // launched, "opens" has no effect.
        QTest::addColumn<Json>("url");
        QTest::addColumn<bool>("launches");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("snack");
        const QString generic = "error: Something went wrong. Please try again.";
        QTest::newRow("https") << Json("https://school.example/Reports/ReportDesigner?t=1") << true << true << "";
        QTest::newRow("http") << Json("http://school.example/d") << true << true << "";
        // A good address whose launch fails: the launcher is still called once, but the user gets
        // a message of its own instead of the general one.
        QTest::newRow("browser refuses") << Json("https://school.example/d") << true << false
                                         << "error: Could not open the browser.";
        QTest::newRow("empty") << Json("") << false << true << generic;
        QTest::newRow("missing") << Json(nullptr) << false << true << generic;
        // A string holding the word, unlike the JSON null in the row above; neither counts as an
        // address.
        QTest::newRow("the word null") << Json("null") << false << true << generic;
        QTest::newRow("relative") << Json("/Reports/ReportDesigner") << false << true << generic;
        QTest::newRow("file scheme") << Json("file:///etc/passwd") << false << true << generic;
        QTest::newRow("script scheme") << Json("javascript:alert(1)") << false << true << generic;
    }
    void designerAddresses()
    {
        QFETCH(Json, url);
        QFETCH(bool, launches);
        QFETCH(bool, opens);
        QFETCH(QString, snack);
        server->onAdmin("GET", "report-link", FakeReply::json(200, Json{{"url", url}}));
        launcher->answer = opens;
        auto* screen = new ReportDesignerScreen;
        openInShell(screen);
        QTest::mouseClick(screen->openButton(), Qt::LeftButton);
        QTRY_COMPARE(server->requestsTo("GET", "/api/admin/report-link").size(), 1);
        // The address is read as a string only in these rows, because the "missing" row holds a
        // JSON null.
        if (launches) {
            QTRY_COMPARE(launcher->launched.size(), 1);
            QCOMPARE(launcher->launched.first().toString(), QString::fromStdString(url.get<std::string>()));
        }
        // Waiting for the message first makes sure the reply has been dealt with, so the check
        // below that nothing was launched is not made too early.
        if (!snack.isEmpty())
            QTRY_COMPARE(snacks, QStringList({snack}));
        // Whatever the outcome, the button must be usable again for another try.
        QVERIFY(screen->openButton()->isEnabled());
        QCOMPARE(launcher->launched.size(), launches ? 1 : 0);
        // The whole list is compared, so a second message, or one beside a successful launch,
        // fails too.
        QCOMPARE(snacks, snack.isEmpty() ? QStringList() : QStringList({snack}));
    }

    void designerLinkAsksForTheReportCampus_data()
    {
        QTest::addColumn<Json>("campusIds");
        QTest::addColumn<int>("selected");  // -1: all campuses
        QTest::addColumn<QString>("campusId");
        QTest::newRow("the selected campus") << Json::array({7, 9}) << 9 << "9";
        QTest::newRow("all: the first of the user's") << Json::array({7, 9}) << -1 << "7";
        QTest::newRow("none") << Json::array() << -1 << "0";
    }
    // A selected campus wins; otherwise the first of the user's ids is sent, 7 out of 7 and 9;
    // without any, the request still carries a campus id, "0". The selection of -1 is turned into
    // no value before it reaches the context.
    void designerLinkAsksForTheReportCampus()
    {
        QFETCH(Json, campusIds);
        QFETCH(int, selected);
        QFETCH(QString, campusId);
        server->onAdmin("GET", "report-link", FakeReply::json(200, Json{{"url", "https://school.example/d"}}));
        auto* screen = new ReportDesignerScreen;
        openInShell(screen, campusIds, selected < 0 ? std::nullopt : std::optional<qint64>(selected));
        screen->openButton()->click();
        QTRY_COMPARE(launcher->launched.size(), 1);
        const RecordedRequest request = server->requestsTo("GET", "/api/admin/report-link").first();
        QCOMPARE(request.queryValue("path").value_or(QString()), QString("/Reports/ReportDesigner"));
        QCOMPARE(request.queryValue("campusId").value_or(QString()), campusId);
        // Every tap asks afresh.
        screen->openButton()->click();
        // Waiting for the second launch makes the request count below final: one request per
        // click, with no link kept from the first.
        QTRY_COMPARE(launcher->launched.size(), 2);
        QCOMPARE(server->requestsTo("GET", "/api/admin/report-link").size(), 2);
    }

    // The reply's own error text has to be shown here, not the general message that an unusable
    // address brings.
    void aRefusedLinkShowsTheServersMessage()
    {
        server->onAdmin("GET", "report-link", FakeReply::json(403, Json{{"error", "Not allowed here."}}));
        auto* screen = new ReportDesignerScreen;
        openInShell(screen);
        screen->openButton()->click();
        QTRY_COMPARE(snacks, QStringList({"error: Not allowed here."}));
        QVERIFY(launcher->launched.isEmpty());
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(ReportsScreenTest)
#include "tst_reports_screen.moc"
