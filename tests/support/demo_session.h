#pragma once
// A session with the demo school on the fake server, signed in through the screens as a
// newcomer does (school code "DEMO", admin/admin), in a window of a chosen size. Pages open as
// the menu opens them and are awaited until they have stopped loading.
//
// The rows of a long class share one session: a sign-in, with the dashboard it opens, is most
// of a row's CPU. Each row starts from a session as signIn() left it: keptFor() signs in once,
// and putBack() after each row brings the client and the school back, or says that the next
// row needs a session of its own.
//
//   void init() { QVERIFY(DemoSession::keptFor(session)); }
//   void cleanup() { DemoSession::endRow(session); }

#include "core/models/admin_models.h"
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
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/paged_data_table.h"
#include "shared/auth/auth_gate.h"
#include "shared/auth/connect_screen.h"
#include "shared/auth/login_screen.h"
#include "shared/admin_ui/snack.h"
#include "support/save_relay.h"
#include "support/under_way.h"
#include "theme/keyboard.h"

#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QMenu>
#include <QProgressBar>
#include <QtTest>

#include <functional>
#include <memory>

namespace zorvane::testing {

// Nothing on the screen is still loading: no loading view, skeleton or busy line. The screen
// is walked once, each object told by its class, each class looked up once: a check after
// every turn of the loop over a page of tens of thousands of widgets would otherwise cost more
// than the page's own turn (five searches, each casting every object).
inline bool demoScreenBusy(const QWidget* screen)
{
    enum class Kind { Other, View, Skeleton, Report, Bar, Table };
    static QHash<const QMetaObject*, Kind> kinds;
    const auto kindOf = [](const QObject* object) {
        const QMetaObject* meta = object->metaObject();
        auto known = kinds.constFind(meta);
        if (known != kinds.constEnd())
            return *known;
        Kind kind = Kind::Other;
        if (meta->inherits(&AsyncView::staticMetaObject))
            kind = Kind::View;
        else if (meta->inherits(&SkeletonList::staticMetaObject))
            kind = Kind::Skeleton;
        else if (meta->inherits(&ReportBody::staticMetaObject))
            kind = Kind::Report;
        else if (meta->inherits(&QProgressBar::staticMetaObject))
            kind = Kind::Bar;
        else if (meta->inherits(&PagedDataTable::staticMetaObject))
            kind = Kind::Table;
        kinds.insert(meta, kind);
        return kind;
    };
    auto shown = [screen](const QWidget* widget) { return widget->isVisibleTo(screen->window()); };
    const std::function<bool(const QObject*)> busyIn = [&](const QObject* parent) {
        for (const QObject* object : parent->children()) {
            switch (kindOf(object)) {
            case Kind::View: {
                const auto* view = static_cast<const AsyncView*>(object);
                if (shown(view) && view->state() == AsyncView::State::Loading)
                    return true;
                break;
            }
            case Kind::Skeleton:
                if (shown(static_cast<const SkeletonList*>(object)))
                    return true;
                break;
            case Kind::Report:
                if (static_cast<const ReportBody*>(object)->isBusy())
                    return true;
                break;
            case Kind::Bar: {
                const auto* bar = static_cast<const QProgressBar*>(object);
                if (shown(bar) && bar->maximum() == 0)
                    return true;
                break;
            }
            case Kind::Table: {
                const auto* table = static_cast<const PagedDataTable*>(object);
                if (shown(table) && (table->progressShown() || table->body() == PagedDataTable::Body::Skeleton))
                    return true;
                break;
            }
            case Kind::Other:
                break;
            }
            if (busyIn(object))
                return true;
        }
        return false;
    };
    return busyIn(screen);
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

// The locations of the demo school's menu, in the menu's order, as the signed-in shell resolves
// them (DemoSession::menuPaths), read before any session signs in: a test's rows drawn from the
// menu itself.
inline QList<QString> demoMenuPaths()
{
    QList<AdminMenuNode> nodes;
    for (const Json& node : demo::serverMenu())
        nodes << AdminMenuNode::fromJson(node);
    return leafPaths(resolveMenu(nodes, pagePaths(adminPages())));
}

// Pages the demo school's menu does not name, which another page or a link opens: a record's,
// a report of a group, every report, the parents.
inline QList<QString> pagesOpenedFromPages()
{
    return {
        "/hr/payslips?employee=1", "/hr/salary-register/1202601", "/hr/employees/1", "/students/1",
        "/reports/view?key=AdminReports/IncomeMap", "/reports", "/parents",
    };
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
        windowSize_ = windowSize;
        if (!signInThroughScreens(*root))
            return false;
        campusSignedIn_ = shell()->context()->campusId();
        return true;
    }

    // A row's session: the one kept from the row before, put back (see putBack), or a new one
    // signed in (relayed, when `relay`), in a window of this size. `made` runs for a new one
    // only (what a test connects once to the window). False when the new one never got ready.
    static bool keptFor(std::unique_ptr<DemoSession>& session, QSize windowSize = {1440, 900}, bool relay = false,
                        const std::function<void(DemoSession&)>& made = {})
    {
        if (session && session->windowSize_ == windowSize && bool(session->relay) == relay && session->putBack_) {
            session->putBack_ = false;  // put back once, for this row
            return true;
        }
        session.reset();
        session = std::make_unique<DemoSession>();
        if (relay)
            session->relayed();
        if (!session->signIn(windowSize))
            return false;
        if (made)
            made(*session);
        return true;
    }

    // After a row (a test class's cleanup()): puts the session back for the next row, or
    // ends it where the row failed or left what cannot be put back.
    static void endRow(std::unique_ptr<DemoSession>& session)
    {
        if (!session)
            return;
        session->putBack_ = !QTest::currentTestFailed() && session->putBack();
        if (!session->putBack_)
            session.reset();
    }

    // Brings the session back to what signIn() left: every dialog closed with what it held,
    // the dashboard alone on the router, for the campus chosen at sign-in, the window at its
    // size, the keyboard on the window's first stop, no message left to show, and the demo
    // school with its first records and none of the row's scripts, its request log empty. Once
    // every answer of the row is in: none reaches the school put back. False when
    // the row left what is not put back (the window closed or placed in another, the user
    // signed out, an answer still on its way after a while, a dialog that does not close).
    bool putBack()
    {
        if (!root || !root->isVisible() || root->parentWidget() || !shell()
            || shell()->state() != AdminShell::State::Ready)
            return false;
        if (!closeDialogs())
            return false;
        root->router()->go(QStringLiteral("/"), Router::Edits::Drop);
        if (root->size() != windowSize_)
            root->resize(windowSize_);
        // What the pages gone asked and was never to be answered ends now, not at the client's
        // time limit.
        server->breakSilentConnections();
        if ((relay && !relay->reset()) || !quiet())
            return false;
        school->reset();
        if (relay)
            server->setTenantServer(QString::fromLatin1(demo::schoolCode), relay->address());
        // The campus of a fresh sign-in, chosen as the window's selector does: the dashboard is
        // opened anew for it. Otherwise the dashboard, which no row reads, stays as it was read
        // before the school was put back: opening it anew cost as much as the sign-in saved.
        AdminContext* context = shell()->context();
        if (context->campusId() != campusSignedIn_)
            root->router()->reopenAfter(
                [context, campus = campusSignedIn_] {
                    if (context)
                        context->selectCampus(campus);
                },
                [] {});
        if (context->campusId() != campusSignedIn_ || !settle())
            return false;
        SnackHost* snacks = SnackHost::of(root.get());
        if (!QTest::qWaitFor([snacks] { return snacks->pendingCount() == 0 && !snacks->current(); }))
            return false;
        QApplication::setActiveWindow(root.get());
        keys::focusFirstStop(shell());
        server->clearRequests();
        return true;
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

private:
    // No answer on its way and nothing more asked over a few looks in a row.
    bool quiet()
    {
        qsizetype seen = -1;
        int still = 0;
        return QTest::qWaitFor(
            [&] {
                const qsizetype now = server->requestCount();
                still = now == seen && nothingUnderWay(*server) ? still + 1 : 0;
                seen = now;
                return still >= 2;
            },
            10000);
    }

    // Closes the menus, questions and dialogs open over the window, dropping what they hold
    // (a "Discard changes?" is answered Discard, any other question Cancel); false when one
    // stays.
    bool closeDialogs()
    {
        const auto open = [] {
            QList<QWidget*> shown;
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (!window->isVisible())
                    continue;
                if (qobject_cast<QDialog*>(window) || qobject_cast<QMenu*>(window))
                    shown << window;
                for (QDialog* dialog : window->findChildren<QDialog*>())
                    if (dialog->isVisible())
                        shown << dialog;
            }
            return shown;
        };
        for (int round = 0; round < 6; ++round) {
            const QList<QWidget*> shown = open();
            if (shown.isEmpty())
                return true;
            // The question on top first: it is the one asked last.
            QWidget* top = shown.last();
            for (QWidget* widget : shown)
                if (qobject_cast<ConfirmPrompt*>(widget))
                    top = widget;
            if (auto* prompt = qobject_cast<ConfirmPrompt*>(top)) {
                const bool discard = prompt->titleLabel()->text() == QLatin1String("Discard changes?");
                (discard ? prompt->confirmButton() : prompt->cancelButton())->click();
            } else if (auto* dialog = qobject_cast<QDialog*>(top)) {
                dialog->reject();
            } else {
                top->close();
            }
            for (int turn = 0; turn < 3; ++turn)
                QCoreApplication::processEvents();
        }
        return open().isEmpty();
    }

    QSize windowSize_;
    std::optional<qint64> campusSignedIn_;
    bool putBack_ = false;
};

}  // namespace zorvane::testing
