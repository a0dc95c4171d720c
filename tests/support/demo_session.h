#pragma once
// A session with the demo school on the fake server, signed in through the screens as a
// newcomer does (school code "DEMO", admin/admin), in a window of a chosen size. Pages open as
// the menu opens them and are awaited until they have stopped loading.

#include "core/session/secure_store.h"
#include "core/session/tenant.h"
#include "fake_server/demo/demo_school.h"
#include "fake_server/fake_server.h"
#include "features/admin/admin_app.h"
#include "features/admin/admin_context.h"
#include "features/admin/admin_menu.h"
#include "features/admin/admin_shell.h"
#include "features/admin/reports/report_screen.h"
#include "features/admin/route_table.h"
#include "features/admin/router.h"
#include "shared/admin_ui/async_view.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/paged_data_table.h"
#include "shared/auth/auth_gate.h"
#include "shared/auth/connect_screen.h"
#include "shared/auth/login_screen.h"
#include "support/save_relay.h"
#include "support/under_way.h"

#include <QProgressBar>
#include <QtTest>

#include <memory>

namespace zorvane::testing {

// Nothing on the screen is still loading: no loading view, skeleton or busy line.
inline bool demoScreenBusy(const QWidget* screen)
{
    auto shown = [screen](const QWidget* widget) { return widget->isVisibleTo(screen->window()); };
    for (const AsyncView* view : screen->findChildren<AsyncView*>())
        if (shown(view) && view->state() == AsyncView::State::Loading)
            return true;
    for (const SkeletonList* skeleton : screen->findChildren<SkeletonList*>())
        if (shown(skeleton))
            return true;
    for (const ReportBody* body : screen->findChildren<ReportBody*>())
        if (body->isBusy())
            return true;
    for (const QProgressBar* bar : screen->findChildren<QProgressBar*>())
        if (shown(bar) && bar->maximum() == 0)
            return true;
    for (const PagedDataTable* table : screen->findChildren<PagedDataTable*>())
        if (shown(table) && (table->progressShown() || table->body() == PagedDataTable::Body::Skeleton))
            return true;
    return false;
}

// A newcomer's sign-in on the shown root: the school code "DEMO" on the connect screen, then
// admin/admin; false when the shell never got ready.
inline bool signInThroughScreens(AdminApp& root)
{
    auto shell = [&root] { return root.gate() ? qobject_cast<AdminShell*>(root.gate()->current()) : nullptr; };
    if (!QTest::qWaitFor([&root] { return root.gate() && qobject_cast<ConnectScreen*>(root.gate()->current()); }))
        return false;
    auto* connectScreen = qobject_cast<ConnectScreen*>(root.gate()->current());
    QTest::keyClicks(connectScreen->input()->lineEdit(), "DEMO");
    QTest::keyClick(connectScreen->input()->lineEdit(), Qt::Key_Return);
    if (!QTest::qWaitFor([&root] { return qobject_cast<LoginScreen*>(root.gate()->current()) != nullptr; }))
        return false;
    auto* login = qobject_cast<LoginScreen*>(root.gate()->current());
    QTest::keyClicks(login->userNameField()->lineEdit(), "admin");
    QTest::keyClicks(login->passwordField()->lineEdit(), "admin");
    QTest::keyClick(login->passwordField()->lineEdit(), Qt::Key_Return);
    return QTest::qWaitFor([&shell] { return shell() && shell()->state() == AdminShell::State::Ready; }, 30000);
}

class DemoSession {
public:
    std::unique_ptr<fake::FakeServer> server = std::make_unique<fake::FakeServer>();
    std::unique_ptr<demo::DemoSchool> school = std::make_unique<demo::DemoSchool>(*server);
    std::unique_ptr<AdminApp> root;
    // The relay the client reaches the school through, when relayed() made one.
    std::unique_ptr<SaveRelay> relay;

    ~DemoSession()
    {
        root.reset();
        relay.reset();
        finishCalls(server.get());
        school.reset();
        server.reset();
    }

    AdminShell* shell() const { return root && root->gate() ? qobject_cast<AdminShell*>(root->gate()->current()) : nullptr; }
    QWidget* screen() const
    {
        auto* navigator = root ? root->findChild<PageNavigator*>() : nullptr;
        return navigator ? navigator->currentScreen() : nullptr;
    }

    // Puts a relay between the client and the demo school (before signIn): the school's
    // address in the directory becomes the relay's.
    SaveRelay* relayed()
    {
        relay = std::make_unique<SaveRelay>(server->baseUrl());
        server->setTenantServer(QString::fromLatin1(demo::schoolCode), relay->address());
        return relay.get();
    }

    // Signs in through the connect and login screens; false when the shell never got ready.
    bool signIn(QSize windowSize = {1440, 900})
    {
        TenantResolver::setDirectoryBase(server->baseUrl().toString());
        root = std::make_unique<AdminApp>(std::make_shared<MemoryStore>());
        root->resize(windowSize);
        root->show();
        return signInThroughScreens(*root);
    }

    // Waits until the page has stopped loading, the server owes no reply, and nothing more was
    // asked over two looks in a row (what a reply builds is shown in the turn after it); false
    // when it is still loading after a while.
    bool settle()
    {
        qsizetype seen = -1;
        int quiet = 0;
        return QTest::qWaitFor(
            [&] {
                const qsizetype now = server->requestCount();
                quiet = now == seen && nothingUnderWay(*server) && screen() && !demoScreenBusy(screen()) ? quiet + 1 : 0;
                seen = now;
                return quiet >= 2;
            },
            30000);
    }

    // Opens a location as the menu does and waits for its page.
    bool open(const QString& location)
    {
        server->clearRequests();
        root->router()->go(location);
        return settle();
    }

    // The locations of the menu's pages, in the menu's order.
    QList<QString> menuPaths() const
    {
        return leafPaths(resolveMenu(shell()->context()->me()->menu, pagePaths(adminPages())));
    }
};

}  // namespace zorvane::testing
