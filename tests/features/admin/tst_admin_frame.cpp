// The frame as the signed-in user meets it: the layout at each window width, the title and
// trail, the refusal, the bottom bar, the campus selector, the user menu, the drawer and the
// menu sheet.
#include "core/http/api_client.h"
#include "core/session/secure_store.h"
#include "core/session/theme_mode.h"
#include "fake_server/fake_server.h"
#include "features/admin/admin_context.h"
#include "features/admin/admin_frame.h"
#include "features/admin/router.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/outside_text.h"
#include "support/outside_texts.h"
#include "support/task_result.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QWidgetAction>
#include <QtTest>

using namespace zorvane;
using namespace zorvane::fake;
using zorvane::testing::runTask;

namespace {

// The entry carries a controller and an action, not a path; the frame turns the pair into one. For
// example "students" with "search" shows up in the tests as the row for /students.
Json menuLeaf(const char* text, const char* controller, const char* action)
{
    return Json{{"text", text}, {"controller", controller}, {"action", action}};
}

// Takes the children by value and moves them in, so a caller can hand over a temporary list
// without a second copy.
Json menuGroup(const char* text, Json children)
{
    return Json{{"text", text}, {"icon", "fas fa-dollar-sign"}, {"children", std::move(children)}};
}

// A server menu: a fee group with the fee pages, a top-level leaf for the students list.
Json feeMenu()
{
    // The capitals and the spelling "RecieveFee" are part of the data: this entry must lead to
    // /fees/receive, as "recievefee" does in feesItemTarget(). Correcting the spelling here would
    // change what is tested.
    return Json::array({menuLeaf("Student search", "students", "search"),
                        menuGroup("Fee", Json::array({menuLeaf("Fee structure", "fee", "feestructure"),
                                                      menuLeaf("Receive fee", "Fee", "RecieveFee")}))});
}

// The count may be 0 to 3, since there are three names to take from. Ids start at 1, so
// campuses(2) gives Main as 1 and City as 2.
Json campuses(int count)
{
    Json list = Json::array();
    const char* names[] = {"Main", "City", "North"};
    for (int i = 0; i < count; ++i)
        list.push_back(Json{{"id", i + 1}, {"name", names[i]}});
    return list;
}

// Keeps the order of the items, so a comparison checks their places in the bar as well as their
// texts.
QStringList labels(const QList<QToolButton*>& items)
{
    QStringList out;
    for (QToolButton* item : items)
        out << item->text();
    return out;
}

// Finds an entry by its data rather than its text, because the theme entry changes its text with
// the brightness. Gives null when no entry carries the value, so callers that trigger the result
// must name one that exists.
QAction* actionOf(QMenu* menu, const QString& value)
{
    for (QAction* action : menu->actions()) {
        if (action->data().toString() == value)
            return action;
    }
    return nullptr;
}

}  // namespace

// The tests drive a real frame over a context loaded from the fake server. The frame's callbacks
// only record what was asked for, so nothing moves by itself: a test that wants the next location
// calls setPath() in the router's place. init() signs in a plain user; a test that needs another
// profile calls signIn() again before it builds its frame.
class AdminFrameTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    // Shared by the contexts made within a test. A campus put in before signIn() is restored by
    // the load that signIn() runs.
    std::shared_ptr<MemoryStore> store;
    // The frames get a plain pointer to it and do not own it.
    std::unique_ptr<AdminContext> context;
    // The targets the frame asked for, in order. Comparing the whole list also shows that nothing
    // was asked for twice.
    QStringList navigated;
    int signOuts = 0;
    // Null unless a test makes one. Every frame built afterwards receives the same object, which
    // is how two frames come to share the open and closed groups.
    std::shared_ptr<MenuExpansion> expansion;

    // Signs in a user whose profile is `me` and loads it into a fresh context.
    void signIn(Json me)
    {
        // Replaces the standing reply for the profile, so a second sign-in in the same test gets
        // the new user.
        server->onAdmin("GET", "me", FakeReply::json(200, me));
        context = std::make_unique<AdminContext>(
            AdminApi(ApiClient::create(server->baseUrl().toString(), QString("t"))), QString("Sara Ahmed"), store);
        // Waits for the load to end, so a frame built next has its profile from the start.
        // noProfileYet() goes without this helper for that reason.
        runTask(context->load());
        QVERIFY(context->me());
    }

    // Builds and shows a frame at the given width, which decides the layout. The height is always
    // 700, and the positions and sheet heights in the tests count on it. With no router given, the
    // frame works from the path alone.
    std::unique_ptr<AdminFrame> frame(const QString& path, int width, Router* router = nullptr, QString userName = "Sara Ahmed",
                                      QList<AdminPage> pages = adminPages(), ThemeModeController* themeMode = nullptr)
    {
        AdminFrameArgs args;
        args.path = path;
        args.pages = std::move(pages);
        // Made without a parent and handed to the frame. The tests find it again by its object
        // name among the frame's descendants.
        args.child = new QWidget;
        args.child->setObjectName("routed-page");
        // Only noted down, not carried out: after a click the frame still stands at its old path.
        args.onNavigate = [this](const QString& to) { navigated << to; };
        args.onSignOut = [this] { ++signOuts; };
        args.userName = std::move(userName);
        args.schoolName = "Green Valley School";
        args.themeMode = themeMode;
        args.expansion = expansion;
        auto f = std::make_unique<AdminFrame>(context.get(), router, std::move(args));
        // Sized before it is shown, so the window appears at the width under test.
        f->resize(width, 700);
        f->show();
        return f;
    }

private slots:
    // Runs before every test and every data row, each of which gets its own server and store. The
    // sign-in comes last because it needs both.
    void init()
    {
        server = std::make_unique<FakeServer>();
        server->onAdmin("GET", "ping", FakeReply::json(200, Json::object()));
        store = std::make_shared<MemoryStore>();
        navigated.clear();
        signOuts = 0;
        expansion.reset();
        // This profile has neither a menu nor campuses nor permissions, so the tests that keep it
        // see the built-in pages and no campus selector.
        signIn(Json{{"fullName", "Sara Ahmed"}, {"role", "Principal"}});
    }

    // Each threshold is tested from both sides: 639 and 640 for the bottom bar, 899 and 900 for
    // the side menu.
    void layoutByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("layout");
        QTest::newRow("639: bottom bar") << 639 << int(AdminFrame::Layout::Phone);
        QTest::newRow("640: drawer") << 640 << int(AdminFrame::Layout::Medium);
        QTest::newRow("899: drawer") << 899 << int(AdminFrame::Layout::Medium);
        QTest::newRow("900: side menu") << 900 << int(AdminFrame::Layout::Wide);
    }
    void layoutByWidth()
    {
        QFETCH(int, width);
        QFETCH(int, layout);
        auto f = frame("/students", width);
        // Polled, because the layout may settle only after the window has been shown.
        QTRY_COMPARE(int(f->layoutMode()), layout);
        const auto mode = AdminFrame::Layout(layout);
        QCOMPARE(f->sidePanel()->isVisible(), mode == AdminFrame::Layout::Wide);
        QCOMPARE(f->bottomBar()->isVisible(), mode == AdminFrame::Layout::Phone);
        QCOMPARE(f->leadingButton()->isVisible(), mode == AdminFrame::Layout::Medium);
        if (mode == AdminFrame::Layout::Wide) {
            // The page width checked below takes off 265, one pixel more than the panel. At 900
            // the page therefore gets 635, and at 639, without a panel, the full 639.
            QCOMPARE(f->sidePanel()->width(), 264);
            QVERIFY(f->navMenu()->isVisible());
        }
        if (mode == AdminFrame::Layout::Medium) {
            QCOMPARE(f->leadingButton()->toolTip(), QString("Menu"));
            // The drawer starts closed; the menu becomes visible only through the leading button.
            QVERIFY(!f->isDrawerOpen());
            QTest::mouseClick(f->leadingButton(), Qt::LeftButton);
            QVERIFY(f->isDrawerOpen());
            QCOMPARE(f->drawer()->width(), 304);
            QVERIFY(f->navMenu()->isVisible());
        }
        // The page: at the top, as wide as the room up to 1280.
        QTRY_COMPARE(f->pageBox()->width(), qMin(width - (mode == AdminFrame::Layout::Wide ? 265 : 0), 1280));
    }

    // Within one band a resize must leave open overlays alone, or a small change of the window
    // would shut the drawer under the user's hand.
    void relayoutsOnlyAcrossThresholds()
    {
        auto f = frame("/students", 700);
        QTRY_COMPARE(f->layoutMode(), AdminFrame::Layout::Medium);
        f->openDrawer();
        // From 700 to 850 stays between 640 and 899, so the layout is the same before and after.
        f->resize(850, 700);
        QCOMPARE(f->layoutMode(), AdminFrame::Layout::Medium);
        QVERIFY(f->isDrawerOpen());  // no relayout within the band
        f->resize(1700, 700);
        QTRY_COMPARE(f->layoutMode(), AdminFrame::Layout::Wide);
        // The side menu takes over at this width, so the drawer must not stay open beside it.
        QVERIFY(!f->isDrawerOpen());
        QTRY_COMPARE(f->pageBox()->width(), 1280);
        // The page stops at 1280 and is centred in what the panel leaves: 1700 - 265 - 1280 is
        // 155, and the integer half is 77.
        QCOMPARE(f->pageBox()->x(), (1700 - 265 - 1280) / 2);
    }

    // Choosing an entry closes the drawer as well as asking for the page; otherwise the new page
    // would appear underneath it.
    void drawerEntryClosesThenNavigates()
    {
        auto f = frame("/", 700);
        QTRY_COMPARE(f->layoutMode(), AdminFrame::Layout::Medium);
        f->openDrawer();
        // Rows of the built-in menu are named by "menu-" and the path. Rows of a server menu add
        // the text, as in "menu-/fees/structure-Fee structure".
        QWidget* row = f->navMenu()->row("menu-/fees");
        QVERIFY(row);
        QTest::mouseClick(row, Qt::LeftButton);
        QVERIFY(!f->isDrawerOpen());
        QCOMPARE(navigated, QStringList{"/fees"});
    }

    void overlaysCloseOutside()
    {
        auto f = frame("/", 700);
        QTRY_COMPARE(f->layoutMode(), AdminFrame::Layout::Medium);
        f->openDrawer();
        // The drawer lies inside the scrim, so its parent is the widget that takes clicks beside
        // it.
        QWidget* scrim = f->drawer()->parentWidget();
        // The drawer is 304 wide, so x 500 lies beside it and the click lands on the scrim.
        QTest::mouseClick(scrim, Qt::LeftButton, {}, QPoint(500, 300));
        QVERIFY(!f->isDrawerOpen());
        // Closing without a choice must not ask for any page.
        QVERIFY(navigated.isEmpty());

        f->resize(600, 700);
        QTRY_COMPARE(f->layoutMode(), AdminFrame::Layout::Phone);
        f->openMenuSheet();
        QWidget* sheetPanel = f->menuSheet()->parentWidget();
        // The sheet opens at 92 percent of the height: 644 of 700.
        QCOMPARE(sheetPanel->height(), qRound(700 * 0.92));
        // Dragged down a little it stays open; dragged down to half the height it closes.
        QWidget* handle = sheetPanel->findChild<QWidget*>("sheet-handle");
        // The handle is looked up by name; without it the drags below would have no target.
        QVERIFY(handle);
        QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(10, 5));
        QTest::mouseMove(handle, QPoint(10, 105));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(10, 105));
        // The drag of 100 pixels is short of the closing point, so the sheet only gets lower.
        QVERIFY(f->menuSheet());
        QVERIFY(sheetPanel->height() < qRound(700 * 0.92));
        // This drag of 395 pixels starts from a sheet already lower than 644, which takes it well
        // past the closing point.
        QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(10, 5));
        QTest::mouseMove(handle, QPoint(10, 400));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(10, 400));
        QVERIFY(!f->menuSheet());

        f->openMenuSheet();
        // The widget two levels up covers the area around the sheet. A sheet of 644 at the bottom
        // of 700 begins at 56, so y 20 is above it.
        QTest::mouseClick(f->menuSheet()->parentWidget()->parentWidget(), Qt::LeftButton, {}, QPoint(300, 20));
        QVERIFY(!f->menuSheet());
    }

    // The user's choice to close a group has to win over the rule that opens the group of the
    // current page, in the side menu, in the sheet and in a frame built later.
    void groupChoiceOutlivesTheFrame()
    {
        signIn(Json{{"fullName", "Sara Ahmed"}, {"menu", feeMenu()}});
        // Held by the test, not only by the frame, so it lives on when the frame is destroyed
        // further down.
        expansion = std::make_shared<MenuExpansion>();
        auto f = frame("/fees/receive", 1000);
        // Nobody has touched the group yet; it is open because the current page belongs to it.
        QVERIFY(f->navMenu()->isExpanded("menu-group-Fee"));
        QTest::mouseClick(f->navMenu()->row("menu-group-Fee"), Qt::LeftButton);
        QVERIFY(!f->navMenu()->isExpanded("menu-group-Fee"));
        // The new path is in the same group. It must not reopen what the user has closed.
        f->setPath("/fees/structure");
        QVERIFY(!f->navMenu()->isExpanded("menu-group-Fee"));
        // The sheet shows the same choice.
        f->resize(600, 700);
        QTRY_COMPARE(f->layoutMode(), AdminFrame::Layout::Phone);
        f->openMenuSheet();
        QVERIFY(!f->menuSheet()->menu()->isExpanded("menu-group-Fee"));
        // A frame made again for the same shell keeps it too.
        f.reset();
        // A new frame at a path inside the group would show it open, as the first one did, if the
        // choice were not taken from the shared object.
        auto again = frame("/fees/receive", 1000);
        QVERIFY(!again->navMenu()->isExpanded("menu-group-Fee"));
    }

    void swipeFromTheLeftEdgeOpensTheDrawer()
    {
        auto f = frame("/", 700);
        QTRY_COMPARE(f->layoutMode(), AdminFrame::Layout::Medium);
        // The swipe begins on the page, which covers the edge, so the frame has to notice mouse
        // events that go to its child.
        QWidget* page = f->findChild<QWidget*>("routed-page");
        // Waits until the page has been given its room, so that the points used below lie where
        // they are meant to.
        QTRY_VERIFY(page->width() > 100);
        // A drag that starts away from the edge does nothing.
        QTest::mousePress(page, Qt::LeftButton, {}, QPoint(60, 100));
        QTest::mouseMove(page, QPoint(160, 100));
        QTest::mouseRelease(page, Qt::LeftButton, {}, QPoint(160, 100));
        QVERIFY(!f->isDrawerOpen());
        // A press at the edge alone (a click) does nothing either.
        QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(4, 100));
        QVERIFY(!f->isDrawerOpen());
        QTest::mousePress(page, Qt::LeftButton, {}, QPoint(4, 100));
        // The drawer opens during the move, 56 pixels in from the start at x 4, without waiting
        // for the button to be released.
        QTest::mouseMove(page, QPoint(60, 100));
        QVERIFY(f->isDrawerOpen());
        // The release that ends the swipe must not count as a click that closes the drawer again.
        QTest::mouseRelease(page, Qt::LeftButton, {}, QPoint(60, 100));
        QVERIFY(f->isDrawerOpen());

        // Not in the other layouts.
        f->closeDrawer();
        f->resize(1000, 700);
        QTRY_COMPARE(f->layoutMode(), AdminFrame::Layout::Wide);
        // The same movement on the side panel, where the menu is already in view and a drawer
        // would be a second one.
        QTest::mousePress(f->sidePanel(), Qt::LeftButton, {}, QPoint(4, 100));
        QTest::mouseMove(f->sidePanel(), QPoint(60, 100));
        QTest::mouseRelease(f->sidePanel(), Qt::LeftButton, {}, QPoint(60, 100));
        QVERIFY(!f->isDrawerOpen());
    }

    // One button has two uses: it opens the drawer at the bottom of the router's stack and goes
    // back while a page is pushed on top.
    void backButtonWhileAPageIsPushed()
    {
        // Declared before the frame, so it is destroyed after it.
        Router router(adminPages());
        router.go("/students");
        auto f = frame("/students", 700, &router);
        QTRY_COMPARE(f->layoutMode(), AdminFrame::Layout::Medium);
        QCOMPARE(f->leadingButton()->toolTip(), QString("Menu"));
        // Only the router is told; setPath() is not called. The button changes because the frame
        // follows the router itself.
        router.push("/students/12");
        QCOMPARE(f->leadingButton()->toolTip(), QString("Back"));
        QTest::mouseClick(f->leadingButton(), Qt::LeftButton);
        // The click has popped the pushed page, so the stack is back to one entry.
        QVERIFY(!router.canPop());
        QCOMPARE(f->leadingButton()->toolTip(), QString("Menu"));
        // The click that went back must not open the drawer too.
        QVERIFY(!f->isDrawerOpen());
    }

    // The wide layout joins group and entry in one line with "›", the narrower one shows the group
    // as a separate trail. An empty trail means that there is no group to show.
    void titles_data()
    {
        QTest::addColumn<bool>("withServerMenu");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("wideTitle");
        QTest::addColumn<QString>("trail");
        QTest::addColumn<QString>("title");
        // A record's path takes the title of the page it lies under.
        QTest::newRow("fallback: page title") << false << "/students/12/edit" << "Students" << "" << "Students";
        QTest::newRow("fallback: no page") << false << "/nowhere" << "School admin" << "" << "School admin";
        QTest::newRow("fallback: dashboard") << false << "/" << "Dashboard" << "" << "Dashboard";
        QTest::newRow("group and leaf") << true << "/fees/receive" << "Fee › Receive fee" << "Fee" << "Receive fee";
        QTest::newRow("one label") << true << "/students/new" << "Student search" << "" << "Student search";
        // The server menu has no entry for this path, so the title comes from the list of pages.
        QTest::newRow("not in the server menu") << true << "/classes" << "Classes" << "" << "Classes";
        // Neither source knows the path, which leaves the general title.
        QTest::newRow("in no menu and no page") << true << "/nowhere" << "School admin" << "" << "School admin";
    }
    void titles()
    {
        QFETCH(bool, withServerMenu);
        QFETCH(QString, path);
        QFETCH(QString, wideTitle);
        QFETCH(QString, trail);
        QFETCH(QString, title);
        if (withServerMenu)
            signIn(Json{{"fullName", "Sara Ahmed"}, {"menu", feeMenu()}});

        auto wide = frame(path, 1000);
        QTRY_COMPARE(wide->layoutMode(), AdminFrame::Layout::Wide);
        // The server menu is used when the profile brings one, else the built-in pages are shown.
        QCOMPARE(wide->serverMenuInUse(), withServerMenu);
        QCOMPARE(wide->titleLabel()->text(), wideTitle);
        QVERIFY(!wide->trailLabel()->isVisible());
        // The page is given the short title without its group, even where the bar shows both
        // joined.
        QCOMPARE(PageTitleScope::of(wide->findChild<QWidget*>("routed-page")), std::optional<QString>(title));

        // A second frame over the same context, to compare the two layouts for one path.
        auto medium = frame(path, 700);
        QTRY_COMPARE(medium->layoutMode(), AdminFrame::Layout::Medium);
        QCOMPARE(medium->titleLabel()->text(), title);
        // With no group the trail is hidden, not shown as an empty line.
        QCOMPARE(medium->trailLabel()->isVisible(), !trail.isEmpty());
        if (!trail.isEmpty())
            QCOMPARE(medium->trailLabel()->text(), trail);
    }

    // Title, trail and marked row must change together when the path is set on a frame that
    // already exists.
    void followsTheLocation()
    {
        signIn(Json{{"fullName", "Sara Ahmed"}, {"menu", feeMenu()}});
        auto f = frame("/students", 1000);
        QCOMPARE(f->title(), QString("Student search"));
        QVERIFY(f->navMenu()->row("menu-/students-Student search")->property("current").toBool());
        f->setPath("/fees/structure");
        QCOMPARE(f->title(), QString("Fee structure"));
        QCOMPARE(f->trail(), QString("Fee"));
        // The old row has to lose its mark as well; otherwise two entries would look current.
        QVERIFY(!f->navMenu()->row("menu-/students-Student search")->property("current").toBool());
        QVERIFY(f->navMenu()->row("menu-/fees/structure-Fee structure")->property("current").toBool());
    }

    // A user without the permission sees the refusal in place of the page while the bar and menu
    // stay, so there is still a way to go elsewhere.
    void refusal()
    {
        QList<AdminPage> pages = adminPages();
        for (AdminPage& page : pages) {
            // The permissions are set on /fees, while the frames below open /fees/receive: the
            // page rules over the paths under it.
            if (page.path == "/fees")
                page.permissions = {"fee.manage", "fee.view"};
        }
        signIn(Json{{"fullName", "Sara Ahmed"}, {"permissions", Json::array({"student.view"})}});
        auto f = frame("/fees/receive", 1000, nullptr, "Sara Ahmed", pages);
        QVERIFY(!f->allowed());
        QVERIFY(f->refusal()->isVisible());
        // The page still exists inside the frame and is only hidden, so it can be shown again when
        // the path changes.
        QVERIFY(!f->findChild<QWidget*>("routed-page")->isVisible());
        bool shown = false;
        // The text is searched among all the labels, so the test does not depend on how the
        // refusal is laid out.
        for (QLabel* label : f->refusal()->findChildren<QLabel*>())
            shown = shown || label->text() == "You do not have access to this page.";
        QVERIFY(shown);
        QVERIFY(f->appBar()->isVisible());
        QVERIFY(!f->navMenu()->row("menu-/fees"));  // not among the visible pages
        QVERIFY(f->navMenu()->row("menu-/students"));

        // A location of no page is let through.
        f->setPath("/nowhere");
        QVERIFY(f->allowed());
        QVERIFY(!f->refusal()->isVisible());
        QVERIFY(f->findChild<QWidget*>("routed-page")->isVisible());

        // One of the two listed permissions is enough: this user has fee.view but not fee.manage.
        signIn(Json{{"fullName", "Sara Ahmed"}, {"permissions", Json::array({"fee.view"})}});
        auto allowed = frame("/fees/receive", 1000, nullptr, "Sara Ahmed", pages);
        QVERIFY(allowed->allowed());
        QVERIFY(!allowed->refusal()->isVisible());
    }

    // The items depend on what the menu offers, and the marked one on the path. A path that
    // belongs to no item marks "Menu".
    void bottomBar_data()
    {
        QTest::addColumn<QString>("menu");  // "fallback", "fee" or "noStudents"
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("selected");
        const QStringList all{"Home", "Students", "Attendance", "Fees", "Menu"};
        QTest::newRow("fees") << "fallback" << "/fees/receive" << all << "Fees";
        QTest::newRow("home") << "fallback" << "/" << all << "Home";
        QTest::newRow("under no item") << "fallback" << "/profile" << all << "Menu";
        QTest::newRow("students record") << "fallback" << "/students/3" << all << "Students";
        // This server menu offers neither the dashboard nor attendance, so those two items are
        // left out.
        QTest::newRow("server menu") << "fee" << "/students" << QStringList{"Students", "Fees", "Menu"} << "Students";
        // The path is a students page, but without a students item in the bar the mark goes to
        // "Menu".
        QTest::newRow("no students entry") << "noStudents" << "/students" << QStringList{"Fees", "Menu"} << "Menu";
    }
    void bottomBar()
    {
        QFETCH(QString, menu);
        QFETCH(QString, path);
        QFETCH(QStringList, items);
        QFETCH(QString, selected);
        // "fallback" matches neither case and keeps the profile from init(), which has no menu.
        if (menu == "fee")
            signIn(Json{{"fullName", "Sara Ahmed"}, {"menu", feeMenu()}});
        if (menu == "noStudents")
            signIn(Json{{"fullName", "Sara Ahmed"},
                        {"menu", Json::array({menuLeaf("Fee structure", "fee", "feestructure")})}});
        auto f = frame(path, 600);
        QTRY_COMPARE(f->layoutMode(), AdminFrame::Layout::Phone);
        QCOMPARE(labels(f->barItems()), items);
        QStringList chosen;
        for (QToolButton* item : f->barItems()) {
            if (item->property("selected").toBool())
                chosen << item->text();
        }
        // Comparing the whole list shows that exactly one item is marked.
        QCOMPARE(chosen, QStringList{selected});
        QCOMPARE(f->barItems().last()->objectName(), QString("nav-menu"));
    }

    // The "Fees" item prefers the page for receiving fees when the menu offers it, and otherwise
    // goes to /fees.
    void feesItemTarget_data()
    {
        QTest::addColumn<bool>("offersReceive");
        QTest::addColumn<QString>("target");
        QTest::newRow("only the structure") << false << "/fees";
        QTest::newRow("fee receiving") << true << "/fees/receive";
    }
    void feesItemTarget()
    {
        QFETCH(bool, offersReceive);
        QFETCH(QString, target);
        Json menu = Json::array({menuLeaf("Fee structure", "fee", "feestructure")});
        // All in small letters here and in mixed case in feeMenu(); both have to be recognised.
        if (offersReceive)
            menu.push_back(menuLeaf("Receive fee", "fee", "recievefee"));
        signIn(Json{{"fullName", "Sara Ahmed"}, {"menu", menu}});
        auto f = frame("/", 600);
        QTRY_COMPARE(f->layoutMode(), AdminFrame::Layout::Phone);
        QCOMPARE(labels(f->barItems()), (QStringList{"Fees", "Menu"}));  // "/" is no leaf: no "Home"
        // With "Home" missing, "Fees" is the first item.
        QTest::mouseClick(f->barItems().first(), Qt::LeftButton);
        QCOMPARE(navigated, QStringList{target});
    }

    void menuSheet()
    {
        signIn(Json{{"fullName", "Sara Ahmed"}, {"menu", feeMenu()}});
        auto f = frame("/students", 600);
        QTRY_COMPARE(f->layoutMode(), AdminFrame::Layout::Phone);
        // "Menu" is the last item of the bar in each case, so it can be taken by its place.
        QTest::mouseClick(f->barItems().last(), Qt::LeftButton);
        QVERIFY(f->menuSheet());
        QVERIFY(f->menuSheet()->isVisible());
        QVERIFY(f->menuSheet()->menu());
        // Capitals do not matter to the search. Of the three entries only "Receive fee" contains
        // the word.
        QTest::keyClicks(f->menuSheet()->searchField(), "RECEIVE");
        QCOMPARE(f->menuSheet()->resultRows().size(), 1);
        QCOMPARE(f->menuSheet()->resultRows()[0]->objectName(), QString("menu-/fees/receive-Receive fee"));
        // Choosing a result closes the sheet and asks for the page, as an entry in the drawer
        // does.
        QTest::mouseClick(f->menuSheet()->resultRows()[0], Qt::LeftButton);
        QVERIFY(!f->menuSheet());
        QCOMPARE(navigated, QStringList{"/fees/receive"});

        // Opened again, the search starts empty.
        QTest::mouseClick(f->barItems().last(), Qt::LeftButton);
        QVERIFY(f->menuSheet());
        QCOMPARE(f->menuSheet()->query(), QString());
        // Leaving the phone layout closes it.
        f->resize(700, 700);
        QTRY_COMPARE(f->layoutMode(), AdminFrame::Layout::Medium);
        // Polled separately, as the sheet may go a little after the layout has changed.
        QTRY_VERIFY(!f->menuSheet());
    }

    // With a single campus there is nothing to choose, so the box is hidden. From two on, "All
    // campuses" comes first.
    void campusSelector_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("shown");
        QTest::newRow("one campus") << 1 << "" << QStringList{} << "";
        QTest::newRow("two campuses") << 2 << "" << QStringList{"All campuses", "Main", "City"} << "All campuses";
        QTest::newRow("stored choice") << 3 << "3" << QStringList{"All campuses", "Main", "City", "North"} << "North";
    }
    void campusSelector()
    {
        QFETCH(int, count);
        QFETCH(QString, stored);
        QFETCH(QStringList, items);
        QFETCH(QString, shown);
        // Has to be stored before signIn(), whose load reads it.
        if (!stored.isEmpty())
            store->values.insert("admin_campus:sara ahmed", stored);
        signIn(Json{{"fullName", "Sara Ahmed"}, {"campuses", campuses(count)}});
        auto f = frame("/", 1000);
        QComboBox* box = f->campusSelect();
        QCOMPARE(box->objectName(), QString("campus-select"));
        QCOMPARE(box->isVisible(), !items.isEmpty());
        if (items.isEmpty())
            return;
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        QCOMPARE(texts, items);
        QCOMPARE(box->currentText(), shown);
        QVERIFY(box->maximumWidth() <= 180);
    }

    // A campus name cut to fit the narrow box reads whole in its tooltip.
    void aCutCampusNameReadsWholeInItsTip()
    {
        // Makes the long name the current one, so that it is the text the box has to cut.
        store->values.insert("admin_campus:sara ahmed", "1");
        signIn(Json{{"fullName", "Sara Ahmed"},
                    {"campuses", Json::array({Json{{"id", 1}, {"name", "Main Campus on Canal Road"}},
                                              Json{{"id", 2}, {"name", "City"}}})}});
        auto f = frame("/", 600);
        QComboBox* box = f->campusSelect();
        // The narrow window allows the box 112 pixels; campusSelector() allows it up to 180 in a
        // wide one.
        QTRY_COMPARE(box->maximumWidth(), 112);
        QTRY_VERIFY(box->isVisible());
        QCOMPARE(box->currentText(), QString("Main Campus on Canal Road"));
        // Paints the box at once. The tip is checked after a paint because it depends on whether
        // the drawn name had to be cut.
        box->grab();
        QCOMPARE(box->toolTip(), QString("Main Campus on Canal Road"));
        // Index 0 is "All campuses" and 1 the long name, so 2 is "City". It fits, and a tip
        // repeating it would be of no use.
        box->setCurrentIndex(2);
        box->grab();
        QCOMPARE(box->toolTip(), QString());
    }

    // A campus and a user named from outside: the cut campus name reads as typed in its tip
    // and to a screen reader, and the user's name in the menu takes no key.
    void outsideNamesShowAsTyped_data() { testing::addOutsideTextColumn(); }
    // Each row is a text that could be taken for markup or a key mark. It serves as campus name
    // and as user name, and must come out letter for letter in both places.
    void outsideNamesShowAsTyped()
    {
        QFETCH(QString, text);
        store->values.insert("admin_campus:sara ahmed", "1");
        signIn(Json{{"fullName", "Sara Ahmed"},
                    {"role", "Accountant"},
                    {"campuses", Json::array({Json{{"id", 1}, {"name", text.toStdString()}},
                                              Json{{"id", 2}, {"name", "City"}}})}});
        auto f = frame("/", 600, nullptr, text);
        QComboBox* box = f->campusSelect();
        QTRY_VERIFY(box->isVisible());
        QCOMPARE(box->currentText(), text);
        box->grab();
        // Starts at -1, so the 0 expected below can only come from the helper having set it.
        int loads = -1;
        QCOMPARE(testing::shownTip(testing::askedTip(box), &loads), text);
        // Showing the name must not make the tip load anything.
        QCOMPARE(loads, 0);
        const QString description = QAccessible::queryAccessibleInterface(box)->text(QAccessible::Description);
        // The box may give no description at all, but if it gives one it has to be the plain name.
        QVERIFY2(description.isEmpty() || description == text, qPrintable(description.left(200)));
        // Takes the tip away, so it is not still showing when the next row starts.
        QToolTip::hideText();

        QAction* header = f->userMenu()->actions().value(0);
        QVERIFY(header);
        // An "&" in the name must not turn the next letter into a shortcut.
        QVERIFY(QKeySequence::mnemonic(header->text()).isEmpty());
        // Compares what the reader sees, since the raw text of the action may hold escapes.
        QCOMPARE(textShownOn(header->text()), text + ", Accountant");
    }

    void campusChoiceGoesOutWithTheNextRequest()
    {
        signIn(Json{{"fullName", "Sara Ahmed"}, {"campuses", campuses(2)}});
        auto f = frame("/", 1000);
        QComboBox* box = f->campusSelect();
        // The first request is made before any choice, to show that the header is absent until a
        // campus is picked.
        runTask(context->api().getMap("ping"));
        QCOMPARE(server->lastRequest().header("X-Campus-Id"), QByteArray());

        box->setFocus();
        QTest::keyClick(box, Qt::Key_Down);  // "Main"
        QTest::keyClick(box, Qt::Key_Down);  // "City"
        // The choice reaches the context with the key press itself, so the very next request can
        // carry it.
        QCOMPARE(context->campusId(), std::optional<qint64>(2));
        QCOMPARE(box->currentText(), QString("City"));
        runTask(context->api().getMap("ping"));
        QCOMPARE(server->lastRequest().header("X-Campus-Id"), QByteArray("2"));
        QTRY_COMPARE(store->values.value("admin_campus:sara ahmed"), QString("2"));

        QTest::keyClick(box, Qt::Key_Home);  // "All campuses"
        QCOMPARE(context->campusId(), std::nullopt);
        // Going back to all campuses removes the header rather than sending an empty or old id.
        runTask(context->api().getMap("ping"));
        QCOMPARE(server->lastRequest().header("X-Campus-Id"), QByteArray());

        // Narrow windows give the box less room.
        f->resize(600, 700);
        QTRY_COMPARE(box->maximumWidth(), 112);
    }

    // The session's name comes before the profile's. The avatar shows its first letter as a
    // capital, the menu the name as it was given.
    void userMenu_data()
    {
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QString>("header");
        QTest::newRow("session name") << "sara Ahmed" << "Other" << "S" << "sara Ahmed";
        // The letter skips the leading blanks; the header keeps them.
        QTest::newRow("profile name when the session has none") << "" << "  zain Ali" << "Z" << "  zain Ali";
        // A name of blanks is not an empty one, so the header does not fall back to "Signed in",
        // but there is no letter to show.
        QTest::newRow("blanks only") << "   " << "" << "?" << "   ";
        QTest::newRow("no name") << "" << "" << "?" << "Signed in";
        // Such a character takes two units in a QString. Taking only the first would leave half a
        // character on the avatar.
        QTest::newRow("emoji outside the basic plane") << QString::fromUtf8("\xF0\x9F\x98\x80 Ali") << ""
                                                        << QString::fromUtf8("\xF0\x9F\x98\x80")
                                                        << QString::fromUtf8("\xF0\x9F\x98\x80 Ali");
    }
    void userMenu()
    {
        QFETCH(QString, userName);
        QFETCH(QString, fullName);
        QFETCH(QString, letter);
        QFETCH(QString, header);
        signIn(Json{{"fullName", fullName.toStdString()}, {"role", "Accountant"}});
        auto f = frame("/", 1000, nullptr, userName);
        QCOMPARE(f->userButton()->objectName(), QString("user-menu"));
        QCOMPARE(f->userButton()->toolTip(), QString("Account"));
        QCOMPARE(f->userButton()->text(), letter);
        QCOMPARE(f->userMenu()->findChild<QLabel*>("user-name")->text(), header);
        QCOMPARE(f->userMenu()->findChild<QLabel*>("user-role")->text(), QString("Accountant"));
        // The header is read as it reads: who, and as what.
        QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(f->userMenu());
        QVERIFY(menu->childCount() > 0);
        QCOMPARE(menu->child(0)->text(QAccessible::Name), header + ", Accountant");
    }

    void userMenuEntries()
    {
        // Declared before the frame that points to it, so it outlives the frame.
        ThemeModeController themeMode(store);
        auto f = frame("/", 1000, nullptr, "Sara Ahmed", adminPages(), &themeMode);
        QMenu* menu = f->userMenu();
        QStringList texts;
        for (QAction* action : menu->actions()) {
            // Leaves out separators, which have no text, and the name header, which is a widget
            // action.
            if (!action->text().isEmpty() && !qobject_cast<QWidgetAction*>(action))
                texts << action->text();
        }
        // The entry names the theme it leads to, not the one in use.
        const QString themeText = AdminTheme::instance().isDark() ? "Light theme" : "Dark theme";
        QCOMPARE(texts, (QStringList{"Profile", themeText, "Sign out"}));

        actionOf(menu, "profile")->trigger();
        QCOMPARE(navigated, QStringList{"/profile"});

        QSignalSpy flipped(&themeMode, &ThemeModeController::changed);
        actionOf(f->userMenu(), "theme")->trigger();
        // Polled, because the switch may end after the action has returned.
        QTRY_COMPARE(flipped.count(), 1);
        // The controller starts by following the system; using the entry makes it an explicit
        // choice.
        QVERIFY(themeMode.mode() != ThemeMode::System);

        actionOf(f->userMenu(), "signout")->trigger();
        QCOMPARE(signOuts, 1);
    }

    // The account menu is reached and named without a mouse: Tab to the avatar, a key opens
    // the menu on its first entry, and the entries read as what they do.
    void accountMenuByKeyboard_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("Down") << int(Qt::Key_Down);
    }
    void accountMenuByKeyboard()
    {
        QFETCH(int, key);
        auto f = frame("/", 1000);
        QVERIFY(QTest::qWaitForWindowExposed(f.get()));
        // Keyboard focus needs an active window, and showing one does not make sure of that.
        QApplication::setActiveWindow(f.get());
        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(f->userButton());
        QCOMPARE(button->text(QAccessible::Name), QString("Account"));
        QCOMPARE(button->text(QAccessible::Description), QString("Sara Ahmed"));
        QCOMPARE(button->role(), QAccessible::Button);

        // Tab reaches the avatar from the page.
        f->findChild<QWidget*>("routed-page")->setFocusPolicy(Qt::StrongFocus);
        f->findChild<QWidget*>("routed-page")->setFocus(Qt::OtherFocusReason);
        bool reached = false;
        // The limit of 200 lets the test fail when the avatar is not in the tab order, instead of
        // going round for ever.
        for (int i = 0; i < 200 && !reached; ++i) {
            // Sent to whichever widget has the focus now, as it moves with each step.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached = f->userButton()->hasFocus();
        }
        QVERIFY(reached);

        QTest::keyClick(f->userButton(), Qt::Key(key));
        QTRY_VERIFY(f->userMenu()->isVisible());
        // Opened by key, the menu already has its first real entry active, so the arrow keys count
        // from "Profile".
        QCOMPARE(f->userMenu()->activeAction(), actionOf(f->userMenu(), "profile"));
        QCOMPARE(QAccessible::queryAccessibleInterface(f->userMenu())->text(QAccessible::Name), QString("Account"));
        QStringList names;
        QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(f->userMenu());
        for (int i = 0; i < menu->childCount(); ++i) {
            const QString name = menu->child(i)->text(QAccessible::Name);
            // Separators appear among the children too; the role and the empty name keep them out.
            if (menu->child(i)->role() == QAccessible::MenuItem && !name.isEmpty())
                names << name;
        }
        const QString themeText = AdminTheme::instance().isDark() ? "Light theme" : "Dark theme";
        // Put together from the labels the menu shows, so what is read aloud is held against what
        // is seen. The role is added only if there is one.
        QString who = f->userMenu()->findChild<QLabel*>("user-name")->text();
        if (auto* role = f->userMenu()->findChild<QLabel*>("user-role"))
            who += ", " + role->text();
        QCOMPARE(names, (QStringList{who, "Profile", themeText, "Sign out"}));

        // From "Profile", the first Down reaches the theme entry and the second "Sign out", which
        // Return then triggers.
        QTest::keyClick(f->userMenu(), Qt::Key_Down);
        QTest::keyClick(f->userMenu(), Qt::Key_Down);
        QTest::keyClick(f->userMenu(), Qt::Key_Return);
        QTRY_COMPARE(signOuts, 1);
    }

    // Moving between pages leaves exactly the entry of the page shown marked and filled:
    // neither the dashboard nor an entry chosen before keeps looking chosen.
    void theCurrentEntryFollowsThePage()
    {
        // A dashboard entry outside any group and two groups of two, so that the mark can move
        // within a group, between groups and back to the top level.
        Json menu = Json::array({menuLeaf("Dashboard", "Home", "Dashboard"),
                                 menuGroup("Students", Json::array({menuLeaf("Search by Contact", "Students", "SearchByContact"),
                                                                    menuLeaf("Online Admissions", "Students", "OnlineAdmission")})),
                                 menuGroup("Accounts", Json::array({menuLeaf("Chart of Accounts", "AccountGroup", "ChartOfAccounts"),
                                                                    menuLeaf("Budgets", "Budget", "Index")}))});
        signIn(Json{{"fullName", "Sara Ahmed"}, {"menu", menu}});
        auto f = frame("/", 1440);
        QVERIFY(QTest::qWaitForWindowExposed(f.get()));
        QApplication::setActiveWindow(f.get());
        NavMenu* nav = f->navMenu();
        // The keys in menu order; the steps below refer to them by index.
        const QStringList leaves{"menu-/-Dashboard", "menu-/students/contact-Search by Contact",
                                 "menu-/students/applications-Online Admissions", "menu-/accounts/chart-Chart of Accounts",
                                 "menu-/budget-Budgets"};
        const QColor selected = AdminTheme::instance().colors().primaryContainer;
        // Takes one pixel near the right edge at half height as the colour of the row.
        auto fillOf = [](QWidget* row) {
            return row->grab().toImage().pixelColor(row->width() - 8, row->height() / 2);
        };
        // Gathers the property and the painted colour separately, because a row could lose its
        // mark and still be drawn as chosen.
        auto shownAsCurrent = [&] {
            QStringList marked;
            QStringList filled;
            for (const QString& key : leaves) {
                QWidget* row = nav->row(key);
                if (row->property("current").toBool())
                    marked << key;
                // Rows in closed groups are not on screen, so their colour says nothing.
                if (row->isVisible() && fillOf(row) == selected)
                    filled << key;
            }
            return std::pair{marked, filled};
        };
        // Clicks the row and then sets the path it asked for, since the frame's callback only
        // records it.
        auto go = [&](const QString& key) {
            QWidget* row = nav->row(key);
            QTRY_VERIFY(row->isVisible());
            QTest::mouseClick(row, Qt::LeftButton);
            f->setPath(navigated.last());
        };

        // Only the marks are compared at this point; the colours are checked after each step
        // below.
        QCOMPARE(shownAsCurrent().first, QStringList{"menu-/-Dashboard"});
        // Both groups are opened first, since go() waits for the row to be visible before it
        // clicks.
        QTest::mouseClick(nav->row("menu-group-Students"), Qt::LeftButton);
        QTest::mouseClick(nav->row("menu-group-Accounts"), Qt::LeftButton);
        // Covers a move within Students, a jump to Accounts, a move back up within it, a return to
        // the dashboard and a second visit to an entry already used.
        for (const QString& key : {leaves[1], leaves[2], leaves[4], leaves[3], leaves[0], leaves[4]}) {
            go(key);
            const auto [marked, filled] = shownAsCurrent();
            QCOMPARE(marked, QStringList{key});
            QCOMPARE(filled, QStringList{key});
        }
        // A page reached from outside the menu (the dashboard's shortcut) moves the mark too.
        f->setPath("/students/applications");
        // The mark is expected at once, the colour may follow a little later and is therefore
        // polled.
        QCOMPARE(shownAsCurrent().first, QStringList{leaves[2]});
        QTRY_COMPARE(shownAsCurrent().second, QStringList{leaves[2]});
    }

    // At 600 pixels a message stands above the bottom bar, which stays usable under it.
    void aSnackStandsAboveTheBottomBar()
    {
        using namespace std::chrono_literals;
        auto f = frame("/", 600);
        QTRY_COMPARE(f->layoutMode(), AdminFrame::Layout::Phone);
        SnackHost* host = SnackHost::of(f.get());
        // Long enough that the message cannot run out while the window is being resized.
        host->setTimings(SnackTimings{60s, 60s, 0ms});
        showSnack(f->findChild<QWidget*>("routed-page"), "Information added to database successfully.");
        QVERIFY(host->current());
        // The bar's top edge in the coordinates of the frame, whatever widgets lie between them.
        const int barTop = f->bottomBar()->mapTo(f.get(), QPoint(0, 0)).y();
        QVERIFY(host->current()->geometry().bottom() < barTop);
        // The window gets 200 pixels lower and the bar moves up with its edge, so the message has
        // to move as well.
        f->resize(600, 500);
        QTRY_VERIFY(host->current()->geometry().bottom() < f->bottomBar()->mapTo(f.get(), QPoint(0, 0)).y());
    }

    // The frame can be shown before the profile is there and has to fill in when it comes, without
    // being built again.
    void noProfileYet()
    {
        // Replaces the loaded context from init() with one whose load() has not run.
        context = std::make_unique<AdminContext>(
            AdminApi(ApiClient::create(server->baseUrl().toString(), QString("t"))), QString("Sara Ahmed"), store);
        auto f = frame("/students", 1000, nullptr, "");
        QVERIFY(!f->campusSelect()->isVisible());
        QVERIFY(!f->serverMenuInUse());
        // Without a profile no page is filtered out, so the menu holds the whole built-in list.
        QCOMPARE(f->menu().size(), adminPages().size());
        // The session name is empty and there is no profile name to fall back to.
        QCOMPARE(f->userButton()->text(), QString("?"));

        // The profile arrives: the frame follows the context.
        server->onAdmin("GET", "me",
                        FakeReply::json(200, Json{{"fullName", "Sara Ahmed"}, {"campuses", campuses(2)}, {"menu", feeMenu()}}));
        // The same frame is kept. It has to take up the menu, campuses and name from the context's
        // notification.
        runTask(context->load());
        QVERIFY(f->serverMenuInUse());
        QVERIFY(f->campusSelect()->isVisible());
        // The letter now comes from the profile, as the session name is still empty.
        QCOMPARE(f->userButton()->text(), QString("S"));
        QCOMPARE(f->findChild<QLabel*>("school-name")->text(), QString("Green Valley School"));
    }
};

// Creates the application object the widgets need and runs the slots. The moc include that follows
// belongs to the class defined above.
QTEST_MAIN(AdminFrameTest)
#include "tst_admin_frame.moc"
