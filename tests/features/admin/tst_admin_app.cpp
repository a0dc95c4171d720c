// The application root against the demo school: from an empty store to the dashboard location
// inside the shell, a restart that keeps the sign-in, and a theme change that keeps the
// location and the open page.
#include "core/session/secure_store.h"
#include "core/session/session.h"
#include "core/session/tenant.h"
#include "core/session/theme_mode.h"
#include "fake_server/demo/demo_school.h"
#include "fake_server/fake_server.h"
#include "features/admin/admin_app.h"
#include "features/admin/admin_context.h"
#include "features/admin/admin_shell.h"
#include "features/admin/router.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/auth/app_scope.h"
#include "shared/auth/auth_gate.h"
#include "shared/auth/auth_widgets.h"
#include "shared/auth/connect_screen.h"
#include "shared/auth/login_screen.h"
#include "support/test_theme.h"
#include "theme/theme.h"
#include "support/under_way.h"

#include <QLabel>
#include <QPropertyAnimation>
#include <QtTest>

using namespace zorvane;
using namespace zorvane::fake;

class AdminAppTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::unique_ptr<demo::DemoSchool> school;
    std::shared_ptr<MemoryStore> store;

    std::unique_ptr<AdminApp> app()
    {
        auto root = std::make_unique<AdminApp>(store);
        root->resize(1280, 720);
        root->show();
        return root;
    }

    static AdminShell* shellOf(AdminApp& root) { return root.gate() ? qobject_cast<AdminShell*>(root.gate()->current()) : nullptr; }

    // Connects to the demo school and signs in as its administrator.
    void signInThroughTheScreens(AdminApp& root)
    {
        QTRY_VERIFY(root.gate() && qobject_cast<ConnectScreen*>(root.gate()->current()));
        auto* connectScreen = qobject_cast<ConnectScreen*>(root.gate()->current());
        QTest::keyClicks(connectScreen->input()->lineEdit(), "DEMO");
        QTest::keyClick(connectScreen->input()->lineEdit(), Qt::Key_Return);
        QTRY_VERIFY(qobject_cast<LoginScreen*>(root.gate()->current()));
        auto* login = qobject_cast<LoginScreen*>(root.gate()->current());
        // Found by its code, the demo school is plain http: its address shows under its name.
        QVERIFY(login->schoolLabel()->text().startsWith("Green Valley School\nhttp://127.0.0.1:"));
        QTest::keyClicks(login->userNameField()->lineEdit(), "admin");
        QTest::keyClicks(login->passwordField()->lineEdit(), "admin");
        QTest::keyClick(login->passwordField()->lineEdit(), Qt::Key_Return);
        QTRY_VERIFY(shellOf(root));
        QTRY_COMPARE(shellOf(root)->state(), AdminShell::State::Ready);
    }

private slots:
    void init()
    {
        server = std::make_unique<FakeServer>();
        school = std::make_unique<demo::DemoSchool>(*server);
        TenantResolver::setDirectoryBase(server->baseUrl().toString());
        store = std::make_shared<MemoryStore>();
        AdminTheme::instance().setBrightness(Brightness::Light);
    }
    void cleanup()
    {
        school.reset();
        zorvane::testing::finishCalls(server.get());
        server.reset();
    }

    void providesTheSessionAndTheController()
    {
        auto root = app();
        QCOMPARE(AppScope::sessionOf(root->view()), root->session());
        QCOMPARE(AppScope::themeModeOf(root->view()), root->themeMode());
        QCOMPARE(root->themeMode()->mode(), ThemeMode::System);
        QCOMPARE(root->router()->location().path, QString("/"));
    }

    // No page is built before the gate lets a user through; an unknown location shows the
    // router's error page without the gate, and "/" brings the gate back.
    void nothingBehindTheGateBeforeSignIn()
    {
        auto root = app();
        QTRY_VERIFY(root->gate() && qobject_cast<ConnectScreen*>(root->gate()->current()));
        QVERIFY(!root->findChild<PageNavigator*>());
        QVERIFY(!root->findChild<AdminShell*>());

        root->router()->go("/no/such/page");
        QTRY_VERIFY(!root->gate());
        root->router()->go("/");
        QTRY_VERIFY(root->gate() && qobject_cast<ConnectScreen*>(root->gate()->current()));
    }

    void fromAnEmptyStoreToTheShellAndARestart()
    {
        {
            auto root = app();
            signInThroughTheScreens(*root);
            AdminShell* shell = shellOf(*root);
            QCOMPARE(shell->path(), QString("/"));
            AdminContext* ctx = shell->context();
            QCOMPARE(ctx->me()->fullName, QString("Sara Ahmed"));
            QCOMPARE(ctx->me()->campuses.size(), 2);
            QVERIFY(qobject_cast<PageNavigator*>(shell->child()));
            QCOMPARE(AdminContext::of(shell->child()), ctx);

            // Navigation keeps the shell and its context.
            root->router()->go("/fees/receive?reg=12");
            QCOMPARE(shellOf(*root), shell);
            QCOMPARE(shell->path(), QString("/fees/receive?reg=12"));  // the menu tells single reports by the query
            QCOMPARE(shell->context(), ctx);
        }
        // A restart over the same store shows the shell without signing in again.
        auto root = app();
        QTRY_VERIFY(shellOf(*root));
        QCOMPARE(root->session()->fullName(), QString("Sara Ahmed"));
        QTRY_COMPARE(shellOf(*root)->state(), AdminShell::State::Ready);
    }

    void themeChangeKeepsTheLocationAndThePage()
    {
        auto root = app();
        signInThroughTheScreens(*root);
        root->router()->go("/fees/receive");
        AdminShell* shell = shellOf(*root);
        auto* navigator = qobject_cast<PageNavigator*>(shell->child());
        QWidget* page = navigator->currentScreen();
        AdminContext* ctx = shell->context();

        QTest::qWait(0);
        runDetachedToggle(*root);
        QTRY_COMPARE(root->themeMode()->mode(), ThemeMode::Dark);
        QCOMPARE(AdminTheme::instance().brightness(), Brightness::Dark);
        QPointer<QLabel> fade = root->themeFade();
        QVERIFY(fade);
        auto* animation = fade->findChild<QPropertyAnimation*>();
        QVERIFY(animation);
        QCOMPARE(animation->duration(), 200);
        QCOMPARE(animation->easingCurve().type(), QEasingCurve::Linear);
        QTRY_VERIFY(fade.isNull());

        QCOMPARE(root->router()->location().path, QString("/fees/receive"));
        QCOMPARE(shellOf(*root), shell);
        QCOMPARE(shell->context(), ctx);
        QCOMPARE(navigator->currentScreen(), page);
    }

    // Whoever signs in next starts at the dashboard with nothing to go back to, after a
    // sign-out and after a change of school alike.
    void signOutAndSchoolChangeStartAtTheRoot_data()
    {
        QTest::addColumn<bool>("changeSchool");
        QTest::newRow("sign-out") << false;
        QTest::newRow("change of school") << true;
    }
    void signOutAndSchoolChangeStartAtTheRoot()
    {
        QFETCH(bool, changeSchool);
        auto root = app();
        signInThroughTheScreens(*root);
        Router* router = root->router();
        router->go("/hr/payslips?employee=7&month=2026-11");
        router->push("/fees/receive?reg=12");
        QCOMPARE(router->stack().size(), 2);

        if (changeSchool)
            QCoro::waitFor(root->session()->forgetSchool());
        else
            QCoro::waitFor(root->session()->signOut());
        QTRY_VERIFY(root->gate() && !shellOf(*root));
        QCOMPARE(router->location().toString(), QString("/"));
        QCOMPARE(router->stack().size(), 1);

        if (changeSchool) {
            signInThroughTheScreens(*root);
        } else {
            QTRY_VERIFY(qobject_cast<LoginScreen*>(root->gate()->current()));
            auto* login = qobject_cast<LoginScreen*>(root->gate()->current());
            QTest::keyClicks(login->userNameField()->lineEdit(), "admin");
            QTest::keyClicks(login->passwordField()->lineEdit(), "admin");
            QTest::keyClick(login->passwordField()->lineEdit(), Qt::Key_Return);
            QTRY_VERIFY(shellOf(*root));
        }
        QCOMPARE(shellOf(*root)->path(), QString("/"));
        QCOMPARE(router->location().toString(), QString("/"));
        QVERIFY(!router->canPop());
    }

    // The program's entry holds the style sheet back for the first frame; the root puts it on
    // right after that frame, before the stored session is read and anything else shows.
    void theStyleSheetGoesOnAfterTheFirstFrame()
    {
        testing::installTestTheme();
        AdminTheme& theme = AdminTheme::instance();
        const QString sheet = theme.styleSheetFor(theme.brightness(), theme.screenClass());
        qApp->setStyleSheet(QString());
        theme.holdStyleSheet();
        const auto release = qScopeGuard([&] {
            theme.releaseStyleSheet();
            qApp->setStyleSheet(sheet);
        });

        auto root = app();
        QString sheetWhenRead = QStringLiteral("<not read>");
        connect(root->session(), &Session::changed, this, [&] {
            if (sheetWhenRead == QStringLiteral("<not read>"))
                sheetWhenRead = qApp->styleSheet();
        });
        QVERIFY(qApp->styleSheet().isEmpty());
        QVERIFY(!root->session()->ready());
        QTRY_VERIFY(root->gate() && qobject_cast<ConnectScreen*>(root->gate()->current()));
        QVERIFY(!theme.styleSheetHeld());
        QCOMPARE(sheetWhenRead, sheet);
    }

    // The program's first frame is the root's spinner, drawn before the style sheet is put on
    // (right after that frame): the root looks the same without the sheet as with it.
    void theFirstFrameNeedsNoStyleSheet_data()
    {
        QTest::addColumn<Brightness>("brightness");
        QTest::newRow("light") << Brightness::Light;
        QTest::newRow("dark") << Brightness::Dark;
    }
    void theFirstFrameNeedsNoStyleSheet()
    {
        QFETCH(Brightness, brightness);
        testing::installTestTheme();
        AdminTheme& theme = AdminTheme::instance();
        const auto restore = qScopeGuard([&] { theme.setBrightness(Brightness::Light); });
        // Never painted on screen, the root keeps waiting for the stored session.
        AdminApp root(store);
        root.resize(1280, 720);
        theme.setBrightness(brightness);
        QVERIFY(root.gate() && qobject_cast<SpinnerPage*>(root.gate()->current()));

        const QString sheet = qApp->styleSheet();
        QCOMPARE(sheet, theme.styleSheetFor(brightness, theme.screenClass()));
        const QImage withSheet = root.grab().toImage();
        qApp->setStyleSheet(QString());
        const auto putBack = qScopeGuard([&] { qApp->setStyleSheet(sheet); });
        const QImage withoutSheet = root.grab().toImage();
        QCOMPARE(withoutSheet, withSheet);
    }

private:
    static void runDetachedToggle(AdminApp& root)
    {
        QCoro::waitFor(root.themeMode()->toggle(false));
    }
};

QTEST_MAIN(AdminAppTest)
#include "tst_admin_app.moc"
