// The gate's decision on every change of the session, the refusal of other user types, the
// state kept across rebuilds, and the whole road from an empty store to the shell and back.
#include "auth_fixture.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/auth/auth_gate.h"
#include "shared/auth/auth_widgets.h"
#include "shared/auth/connect_screen.h"
#include "shared/auth/login_screen.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace zorvane;
using namespace zorvane::fake;
using namespace zorvane::testing;

// The data tables below carry this enum through addColumn and QFETCH, which need its metatype. The
// macro specialises a global Qt template, so it has to stand outside any namespace.
Q_DECLARE_METATYPE(AuthGate::Decision)

namespace {
// Handed to the gate as its denied message, and expected back both in session.message() and on the
// login screen's session banner.
const QString kDenied = QStringLiteral("The admin app is for school staff only.");

// What the user sees, kept apart from the gate's decision because the two can differ for a while:
// a refused user gets the spinner first and the login screen only after the sign-out has run.
enum class Shown { Spinner, Connect, Login, Shell };

// Sorts a screen by trying one cast after the other. Shell is the fallback for whatever is none of
// the three known classes, such as the plain QLabel that gate() builds, so a new kind of screen
// needs its own branch here or it counts as a shell.
Shown shownBy(QWidget* widget)
{
    if (qobject_cast<ConnectScreen*>(widget))
        return Shown::Connect;
    if (qobject_cast<LoginScreen*>(widget))
        return Shown::Login;
    if (qobject_cast<SpinnerPage*>(widget))
        return Shown::Spinner;
    return Shown::Shell;
}
}  // namespace
// Declared after the unnamed namespace closes, since the macro must stand at global scope; the
// enum's name is still visible here.
Q_DECLARE_METATYPE(Shown)

class AuthGateTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AuthFixture> fx;
    // Raised by the shell builder in gate(). One test object serves all the tests, so init() sets
    // it back to zero.
    int shellsBuilt = 0;

    // Builds and shows a gate for school admins over the given session. The gate works with a raw
    // pointer, so the session has to outlive it: tests declare the session first, and locals are
    // then destroyed in the right order. The builder captures this, which is fine as long as the
    // gate stays within the test.
    std::unique_ptr<AuthGate> gate(Session* session)
    {
        AuthGate::Options options;
        options.allowedUserTypes = {"Admin"};
        options.shellBuilder = [this](Session& s) {
            ++shellsBuilt;
            // The name in the text lets a test tell whose session the shell was built from.
            auto* shell = new QLabel("shell of " + s.fullName());
            shell->setObjectName("shell");
            // The account button that opens the menu with "Sign out".
            auto* account = new QPushButton("Account", shell);
            account->setObjectName("account");
            return shell;
        };
        options.loginScreen = {"School admin", "Sign in to manage students, fees, attendance and notices.",
                               "Forgot your password? Please contact your system administrator.", "User name",
                               "Enter your user name", AuthStyle::Clean};
        options.deniedMessage = kDenied;
        auto result = std::make_unique<AuthGate>(session, options);
        result->resize(800, 700);
        result->show();
        return result;
    }

    static LoginScreen* loginOf(AuthGate& g) { return qobject_cast<LoginScreen*>(g.current()); }

private slots:
    // Qt Test calls this before each test function and before each row of a data table, so no row
    // sees what another one stored.
    void init()
    {
        fx = std::make_unique<AuthFixture>();
        shellsBuilt = 0;
    }

    // The rows follow the order in which the gate has to ask its questions: a school first, then a
    // valid sign-in, then the user type. A stored token without a school therefore still leads to
    // the connect screen.
    void decisions_data()
    {
        QTest::addColumn<bool>("school");
        QTest::addColumn<QString>("userType");  // "<none>": nothing signed in
        QTest::addColumn<bool>("expired");
        QTest::addColumn<AuthGate::Decision>("decision");
        QTest::addColumn<Shown>("finallyShown");
        QTest::addColumn<QString>("banner");  // the login screen's session banner; "" none

        using D = AuthGate::Decision;
        QTest::newRow("empty store") << false << "<none>" << false << D::Connect << Shown::Connect << "";
        QTest::newRow("token but no school") << false << "Admin" << false << D::Connect << Shown::Connect << "";
        QTest::newRow("school, nobody signed in") << true << "<none>" << false << D::Login << Shown::Login << "";
        QTest::newRow("school, expired token")
            << true << "Admin" << true << D::Login << Shown::Login << "Your session has ended. Please sign in again.";
        QTest::newRow("admin") << true << "Admin" << false << D::Shell << Shown::Shell << "";
        // Pins that the user type is compared with regard to letter case: "admin" does not match
        // the allowed "Admin" and is refused like a teacher.
        QTest::newRow("admin in other letter case") << true << "admin" << false << D::Refused << Shown::Login << kDenied;
        QTest::newRow("teacher") << true << "Teacher" << false << D::Refused << Shown::Login << kDenied;
        QTest::newRow("no user type") << true << "" << false << D::Refused << Shown::Login << kDenied;
    }
    // Fills the store as the row says, puts the gate over a session that has not been loaded yet,
    // then loads it and checks the decision, the screen and what is left in the store.
    void decisions()
    {
        QFETCH(bool, school);
        QFETCH(QString, userType);
        QFETCH(bool, expired);
        QFETCH(AuthGate::Decision, decision);
        QFETCH(Shown, finallyShown);
        QFETCH(QString, banner);
        if (school)
            fx->storeSchool();
        if (userType != "<none>")
            fx->storeSignIn(userType, "Sara Ahmed", expired);

        Session session(fx->store);
        // The gate must come before load(), or the Loading decision and its spinner could not be
        // observed.
        auto g = gate(&session);
        QCOMPARE(g->decision(), AuthGate::Decision::Loading);
        QCOMPARE(shownBy(g->current()), Shown::Spinner);

        runTask(session.load());
        // Compared without waiting: the gate has to follow the session's change by the time load()
        // is done.
        QCOMPARE(g->decision(), decision);
        if (decision == AuthGate::Decision::Refused)
            QCOMPARE(shownBy(g->current()), Shown::Spinner);  // until the scheduled sign-out
        // Polls while events run. The refused rows need this, because their scheduled sign-out
        // only acts once the event loop turns.
        QTRY_COMPARE(shownBy(g->current()), finallyShown);
        // A refused user must not get a shell even for a moment; the count would show one that was
        // built and thrown away.
        QCOMPARE(shellsBuilt, finallyShown == Shown::Shell ? 1 : 0);
        // Null on the connect screen and the shell, so the banner is checked only in rows that end
        // on the login screen.
        if (auto* login = loginOf(*g)) {
            QCOMPARE(login->sessionBanner()->isVisibleTo(login), !banner.isEmpty());
            QCOMPARE(login->sessionBanner()->text(), banner);
            QCOMPARE(login->sessionBanner()->tone(), Tone::Warning);
        }
        if (decision == AuthGate::Decision::Refused) {
            // Refusing signs the user out of the store too, so a restart does not meet the same
            // token again. The school stays, which is why these rows end on the login screen and
            // not on the connect screen.
            for (const char* key : {"token", "expiresAt", "userType", "fullName"})
                QVERIFY2(!fx->stored(key), key);
            QVERIFY(fx->stored("server"));
        }
    }

    // Each rebuild in the refused state might schedule a sign-out of its own. The store's log of
    // operations tells how many really acted: three builds, one "write session".
    void onlyTheFirstScheduledSignOutActs()
    {
        fx->storeSchool();
        fx->storeSignIn("Teacher");
        Session session(fx->store);
        auto g = gate(&session);
        runTask(session.load());
        // Two more builds in the refused state before the first sign-out ran.
        Q_EMIT session.changed();
        Q_EMIT session.changed();
        QTRY_COMPARE(shownBy(g->current()), Shown::Login);
        QCOMPARE(fx->store->operations.count("write session"), 1);
        // The denial must survive the extra builds, as the login screen takes its banner from this
        // message.
        QCOMPARE(session.message(), std::optional<QString>(kDenied));
        // Nothing more runs later.
        QTest::qWait(50);
        // Counted again after the wait, since a late second sign-out would leave the screen
        // unchanged and show only in the log.
        QCOMPARE(fx->store->operations.count("write session"), 1);
    }

    // "Change" over a keyring that refuses to forget: the connect screen says so before
    // another school is connected; a keyring that only refuses deletions forgets all the same.
    void changeOverARefusingKeyring_data()
    {
        QTest::addColumn<bool>("refusingEverything");
        QTest::newRow("deletions refused") << false;
        QTest::newRow("everything refused") << true;
    }
    void changeOverARefusingKeyring()
    {
        QFETCH(bool, refusingEverything);
        fx->storeSchool();
        Session session(fx->store);
        auto g = gate(&session);
        runTask(session.load());
        QTRY_COMPARE(shownBy(g->current()), Shown::Login);
        // Set only after the login screen is up, so that loading still works on a willing store
        // and just the forgetting meets the refusal.
        fx->store->refusingRemovals = true;
        fx->store->failing = refusingEverything;

        QTest::mouseClick(loginOf(*g)->changeButton(), Qt::LeftButton);
        QTRY_COMPARE(shownBy(g->current()), Shown::Connect);
        auto* connect = qobject_cast<ConnectScreen*>(g->current());
        QCOMPARE(connect->errorBanner()->isVisibleTo(connect), refusingEverything);
        // With deletions alone refused the school must still be gone from the store, so forgetting
        // cannot rest on deletion alone. With everything refused, the user has to be told.
        if (refusingEverything)
            QCOMPARE(connect->errorBanner()->text(), Session::kStoreRefused);
        else
            QVERIFY(!fx->stored("server"));
    }

    // Compares pointers as well as contents: a rebuilt login screen would look the same but lose
    // the half-typed user name.
    void sameDecisionKeepsTheShownScreen()
    {
        fx->storeSchool();
        Session session(fx->store);
        auto g = gate(&session);
        runTask(session.load());
        auto* login = loginOf(*g);
        QVERIFY(login);
        QTest::keyClicks(login->userNameField()->lineEdit(), "sara");
        Q_EMIT session.changed();
        QCOMPARE(g->current(), login);
        QCOMPARE(login->userNameField()->text(), QString("sara"));

        fx->storeSignIn("Admin");
        // This session is already loaded when its gate is made, so the shell stands at once
        // without a spinner. The first gate stayed on the login screen, hence the total of one
        // shell.
        auto session2 = fx->loadedSession();
        auto g2 = gate(session2.get());
        QWidget* shell = g2->current();
        Q_EMIT session2->changed();
        QCOMPARE(g2->current(), shell);
        QCOMPARE(shellsBuilt, 1);
    }

    // Signed out from the account menu, by keys: the window may be inactive when the login
    // screen comes (the menu had the activation), and the keyboard last stood on the account
    // button of the shell that goes away. Once the window is active again, typing goes to the
    // user name.
    void signingOutLeavesTheKeyboardOnTheUserName()
    {
        fx->storeSchool();
        fx->storeSignIn("Admin");
        auto session = fx->loadedSession();
        auto g = gate(session.get());
        QVERIFY(QTest::qWaitForWindowExposed(g.get()));
        QApplication::setActiveWindow(g.get());
        QVERIFY(QTest::qWaitForWindowActive(g.get()));
        QTRY_COMPARE(shownBy(g->current()), Shown::Shell);
        auto* account = g->current()->findChild<QPushButton*>("account");
        QVERIFY(account);
        account->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), account);
        // Leaves the application without an active window, as an open menu would, so the login
        // screen arrives while focus cannot really be given.
        QApplication::setActiveWindow(nullptr);
        QTRY_VERIFY(!g->isActiveWindow());

        runTask(session->signOut());
        QCOMPARE(shownBy(g->current()), Shown::Login);
        QApplication::setActiveWindow(g.get());
        QVERIFY(QTest::qWaitForWindowActive(g.get()));
        QTRY_COMPARE(QApplication::focusWidget(), loginOf(*g)->userNameField()->lineEdit());
        // Types into whatever holds the focus, not into a named field, so the text shows where a
        // user's keys would land.
        QTest::keyClicks(QApplication::focusWidget(), "sara");
        QCOMPARE(loginOf(*g)->userNameField()->text(), QString("sara"));
    }

    // From an empty store through the connect and login screens to the shell; a restart over
    // the same store goes straight to the shell; signing out leaves it.
    void fromEmptyStoreToShellAndBack()
    {
        fx->scriptLogin();
        // Held by pointers so that the test can end the first session and its gate halfway and
        // start again.
        auto session = std::make_unique<Session>(fx->store);
        auto g = gate(session.get());
        runTask(session->load());

        auto* connectScreen = qobject_cast<ConnectScreen*>(g->current());
        QVERIFY(connectScreen);
        QTest::keyClicks(connectScreen->input()->lineEdit(), "demo");
        QTest::keyClick(connectScreen->input()->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(shownBy(g->current()), Shown::Login);
        QCOMPARE(loginOf(*g)->schoolLabel()->text(), kSchool + "\n" + fx->base());

        auto* login = loginOf(*g);
        QTest::keyClicks(login->userNameField()->lineEdit(), "admin");
        QTest::keyClicks(login->passwordField()->lineEdit(), "secret");
        QTest::mouseClick(login->signInButton(), Qt::LeftButton);
        QTRY_COMPARE(shownBy(g->current()), Shown::Shell);
        // A QPointer turns null when its widget is destroyed, which lets the test watch a shell go
        // without touching freed memory.
        QPointer<QWidget> shell = g->current();
        QCOMPARE(static_cast<QLabel*>(shell.data())->text(), QString("shell of Sara Ahmed"));

        // A restart: a new session over the same store.
        g.reset();
        // The gate is reset before the session it points to; the other order would leave it with a
        // dangling pointer.
        session.reset();
        auto restarted = std::make_unique<Session>(fx->store);
        auto g2 = gate(restarted.get());
        runTask(restarted->load());
        QCOMPARE(shownBy(g2->current()), Shown::Shell);
        // The token the login reply gave the first session, now read back from the store.
        QCOMPARE(restarted->token(), std::optional<QString>("new-token"));
        QPointer<QWidget> shell2 = g2->current();

        runTask(restarted->signOut());
        QCOMPARE(shownBy(g2->current()), Shown::Login);
        // A sign-out the user asked for carries no message, unlike an expired or refused session.
        QVERIFY(!loginOf(*g2)->sessionBanner()->isVisibleTo(g2->current()));
        QTRY_VERIFY(shell2.isNull());  // leaving the shell disposes it

        // "Change" forgets the school: the connect screen again.
        QTest::mouseClick(loginOf(*g2)->changeButton(), Qt::LeftButton);
        QTRY_COMPARE(shownBy(g2->current()), Shown::Connect);
        QVERIFY(!fx->stored("server"));
    }
};

QTEST_MAIN(AuthGateTest)
#include "tst_auth_gate.moc"
