// The login screen against the fake school server: its texts, the local checks, what is sent,
// the two banners, the busy state, the password toggle and "Change".
#include "auth_fixture.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/auth/auth_layout.h"
#include "shared/auth/auth_widgets.h"
#include "shared/auth/login_screen.h"

#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

using namespace zorvane;
using namespace zorvane::fake;
using namespace zorvane::testing;

namespace {
const QString kGeneric = QStringLiteral("Something went wrong. Please try again.");
const QString kEnded = QStringLiteral("Your session has ended. Please sign in again.");
// The path as the server records it. The tests script the same endpoint through onAdmin() by its
// short name, "login".
const QByteArray kLogin = "/api/admin/login";

// Filled by position, so the order matters: title, subtitle, footer, label of the user name, error
// for a blank user name, and style. The texts of the password field are not among them; they come
// from the screen itself.
LoginScreenOptions adminOptions()
{
    return {"School admin", "Sign in to manage students, fees, attendance and notices.",
            "Forgot your password? Please contact your system administrator.", "User name", "Enter your user name",
            AuthStyle::Clean};
}
}  // namespace

class LoginScreenTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AuthFixture> fx;
    std::unique_ptr<Session> session;
    std::unique_ptr<LoginScreen> screen;

    // Kept out of init() because the session reads the store while loading. A test first stores a
    // sign-in or another address, or scripts the server, and then opens the screen.
    void open()
    {
        session = fx->loadedSession();
        screen = std::make_unique<LoginScreen>(session.get(), adminOptions());
        screen->resize(600, 900);
        screen->show();
    }
    QLineEdit* userEdit() const { return screen->userNameField()->lineEdit(); }
    QLineEdit* passwordEdit() const { return screen->passwordField()->lineEdit(); }
    // Clears both fields first, so the result does not depend on what was typed before.
    void fill(const QString& user, const QString& password)
    {
        userEdit()->clear();
        passwordEdit()->clear();
        QTest::keyClicks(userEdit(), user);
        QTest::keyClicks(passwordEdit(), password);
    }
    // Asks whether the widget would show if the screen did, so the answer does not hang on the
    // window system having mapped the window.
    bool shown(QWidget* w) const { return w->isVisibleTo(screen.get()); }
    QList<RecordedRequest> logins() const { return fx->server->requestsTo("POST", kLogin); }

private slots:
    // Each test starts with a school and nobody signed in; those that need an earlier sign-in add
    // it before open().
    void init()
    {
        fx = std::make_unique<AuthFixture>();
        fx->storeSchool();
    }
    // The screen holds a raw pointer to the session and so goes first.
    void cleanup()
    {
        screen.reset();
        session.reset();
    }

    void texts()
    {
        open();
        AuthLayout* layout = screen->layoutView();
        QCOMPARE(layout->titleLabel()->text(), QString("School admin"));
        QCOMPARE(layout->subtitleLabel()->text(), QString("Sign in to manage students, fees, attendance and notices."));
        QCOMPARE(screen->footerLabel()->text(), QString("Forgot your password? Please contact your system administrator."));
        QCOMPARE(screen->userNameField()->label(), QString("User name"));
        QCOMPARE(screen->passwordField()->label(), QString("Password"));
        QCOMPARE(screen->signInButton()->text(), QString("Sign in"));
        QCOMPARE(screen->changeButton()->text(), QString("Change"));
        // The fake school is plain http: its address shows under the name it claims.
        QCOMPARE(screen->schoolLabel()->text(), kSchool + "\n" + fx->base());
        QVERIFY(!shown(screen->sessionBanner()));
        QVERIFY(!shown(screen->errorBanner()));
        // In order: the banners, the school box, the two fields, the button, the footer.
        const QList<QWidget*> children = layout->children();
        QCOMPARE(children.indexOf(screen->sessionBanner()), 0);
        QCOMPARE(children.indexOf(screen->errorBanner()), 1);
        // Positions 0 and 1 are the banners, and hidden ones keep their place. An index above 2
        // leaves position 2 free for the school box.
        QVERIFY(children.indexOf(screen->userNameField()) > 2);
        QVERIFY(children.indexOf(screen->passwordField()) > children.indexOf(screen->userNameField()));
        QVERIFY(children.indexOf(screen->signInButton()) > children.indexOf(screen->passwordField()));
        QCOMPARE(children.last(), screen->footerLabel());
    }

    void schoolBoxShowsTheAddressWithoutAName()
    {
        // Replaces the school stored by init(), so the label has only the address to show and no
        // blank line above it.
        fx->storeSchool("");
        open();
        QCOMPARE(screen->schoolLabel()->text(), fx->base());
    }

    // A name is what the server claims: over plain http the address shows beside it before
    // the password is typed; over https (its certificate checked) the name alone.
    void schoolBoxShowsAPlainServersAddress_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("shown");
        QTest::newRow("http") << "http://10.0.0.5:8080" << kSchool + "\nhttp://10.0.0.5:8080";
        QTest::newRow("https") << "https://school.example" << kSchool;
    }
    void schoolBoxShowsAPlainServersAddress()
    {
        QFETCH(QString, server);
        QFETCH(QString, shown);
        // Overwrites the address alone; the name from init() stays, and the two rows differ only
        // in the scheme. Opening the screen is enough, so neither server has to exist.
        fx->setStored("server", server);
        open();
        QCOMPARE(screen->schoolLabel()->text(), shown);
    }

    // Both fields are checked in one go: with nothing typed, both errors show at once. A user name
    // of blanks counts as missing.
    void localChecks_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("userError");      // "" none
        QTest::addColumn<QString>("passwordError");  // "" none
        QTest::newRow("nothing typed") << "" << "" << "Enter your user name" << "Enter your password";
        QTest::newRow("user name of blanks") << "   " << "secret" << "Enter your user name" << "";
        QTest::newRow("no password") << "admin" << "" << "" << "Enter your password";
    }
    void localChecks()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, userError);
        QFETCH(QString, passwordError);
        open();
        fill(user, password);
        QTest::keyClick(passwordEdit(), Qt::Key_Return);
        // A field without an error reports no value at all, not an empty text, so the blank cells
        // of the table are turned into nullopt before comparing.
        auto asOptional = [](const QString& s) { return s.isEmpty() ? std::nullopt : std::optional<QString>(s); };
        QCOMPARE(screen->userNameField()->errorText(), asOptional(userError));
        QCOMPARE(screen->passwordField()->errorText(), asOptional(passwordError));
        QVERIFY(!screen->isBusy());
        // Gives a request sent in spite of the errors time to arrive and be counted.
        QTest::qWait(20);
        QCOMPARE(fx->server->requestCount(), 0);
    }

    // The two fields are treated differently. The blanks around the user name are dropped, so "
    // admin " goes out as "admin", while the password is left alone: three blanks are a valid
    // password, are not taken for a missing one, and reach the server as three blanks.
    void sendsTheTextsAsTyped()
    {
        fx->scriptLogin();
        open();
        QSignalSpy changed(session.get(), &Session::changed);
        fill("  admin ", "   ");
        QTest::mouseClick(screen->signInButton(), Qt::LeftButton);
        // One sign-in must announce itself once; a listener such as the gate decides anew on each
        // signal.
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(logins().size(), 1);
        QCOMPARE(logins().first().json(), (Json{{"userName", "admin"}, {"password", "   "}}));
        QCOMPARE(session->token(), std::optional<QString>("new-token"));
        QVERIFY(!screen->errorText());
    }

    // A refusal shows the server's own words. An answer with status 200 but no usable token is a
    // failure too, and since it brings no error text the generic message stands in.
    void failures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("refused by the server") << 401 << QByteArray(R"({"error":"Invalid user name or password."})")
                                               << "Invalid user name or password.";
        QTest::newRow("answer without a token") << 200 << QByteArray(R"({"userType":"Admin"})") << kGeneric;
        QTest::newRow("token that is not text") << 200 << QByteArray(R"({"token":5})") << kGeneric;
    }
    void failures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        fx->server->onAdmin("POST", "login", FakeReply::json(status, body));
        open();
        fill("admin", "wrong");
        QTest::keyClick(passwordEdit(), Qt::Key_Return);
        // Checked right after the key press: the busy state has to begin at once and not when the
        // request goes out, or a quick second Enter could slip through.
        QVERIFY(screen->isBusy());
        QTRY_VERIFY(!screen->isBusy());
        QVERIFY(shown(screen->errorBanner()));
        QCOMPARE(screen->errorBanner()->text(), message);
        QCOMPARE(screen->errorBanner()->tone(), Tone::Danger);
        // The reply with a number for its token must not leave anything behind in the session.
        QVERIFY(!session->token());
        // The typed texts stay.
        QCOMPARE(screen->userNameField()->text(), QString("admin"));
        QCOMPARE(screen->passwordField()->text(), QString("wrong"));
    }

    // After the session ended, a failed sign-in shows the session's message in the warning
    // tone first and the error in the danger tone below it.
    void bothBanners()
    {
        // The last argument stores the sign-in as expired, so loading the session in open() ends
        // it and sets the message for the first banner.
        fx->storeSignIn("Admin", "Sara Ahmed", true);
        fx->server->onAdmin("POST", "login", FakeReply::json(401, QByteArray(R"({"error":"Invalid user name or password."})")));
        open();
        QVERIFY(shown(screen->sessionBanner()));
        QCOMPARE(screen->sessionBanner()->text(), kEnded);
        QCOMPARE(screen->sessionBanner()->tone(), Tone::Warning);
        fill("admin", "wrong");
        QTest::mouseClick(screen->signInButton(), Qt::LeftButton);
        QTRY_VERIFY(shown(screen->errorBanner()));
        // The new error must not push out the session's message.
        QVERIFY(shown(screen->sessionBanner()));
        QVERIFY(screen->sessionBanner()->y() < screen->errorBanner()->y());
        // The school box may lie deeper in the layout, so its position is mapped to the column
        // before it is compared with that of the banner.
        QVERIFY(screen->errorBanner()->y() < screen->schoolBox()->mapTo(screen->layoutView()->column(), QPoint()).y());
    }

    // The message comes while the screen is already open, so the banner has to follow the
    // session's signal and not just read the message once when built. No gate is involved here,
    // which is why a login screen can stand over a signed-in session.
    void followsTheSessionMessage()
    {
        fx->storeSignIn("Admin");
        open();
        QVERIFY(!shown(screen->sessionBanner()));
        runTask(session->signOut(kEnded));
        QVERIFY(shown(screen->sessionBanner()));
        QCOMPARE(screen->sessionBanner()->text(), kEnded);
    }

    // While a sign-in runs: the button shows the spinner and is disabled, "Change" is
    // disabled, and Enter in the password field starts no second sign-in.
    void busyState()
    {
        // A refused sign-in is used so that the session stays signed out and the screen has to
        // find its way back to idle. The 300 ms leave time for the checks in between.
        fx->server->onAdmin("POST", "login",
                            FakeReply::json(401, QByteArray(R"({"error":"Invalid user name or password."})")).withDelay(300));
        open();
        fill("admin", "secret");
        QTest::keyClick(passwordEdit(), Qt::Key_Return);
        QVERIFY(screen->isBusy());
        QVERIFY(!screen->signInButton()->isEnabled());
        QVERIFY(screen->signInButton()->text().isEmpty());
        QVERIFY(screen->signInButton()->ring()->isVisibleTo(screen->signInButton()));
        QVERIFY(!screen->changeButton()->isEnabled());
        // The field stays enabled, so the second Enter does reach the screen and must be stopped
        // by the busy state, not by a disabled widget.
        QVERIFY(passwordEdit()->isEnabled());
        QTest::keyClick(passwordEdit(), Qt::Key_Return);
        QTRY_VERIFY(!screen->isBusy());
        // Counted only after the reply, when a second sign-in would have been recorded as well.
        QCOMPARE(logins().size(), 1);
        QVERIFY(screen->signInButton()->isEnabled());
        QVERIFY(screen->changeButton()->isEnabled());
        QCOMPARE(screen->signInButton()->text(), QString("Sign in"));
    }

    // Enter here is a step to the next field and not a submission, so neither an error nor a
    // request may follow. The window must be active first, because hasFocus() is true only in the
    // active window.
    void enterInTheUserNameMovesToThePassword()
    {
        open();
        screen->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(screen.get()));
        userEdit()->setFocus();
        QTest::keyClicks(userEdit(), "admin");
        QTest::keyClick(userEdit(), Qt::Key_Return);
        QVERIFY(passwordEdit()->hasFocus());
        QVERIFY(!screen->isBusy());
        QCOMPARE(fx->server->requestCount(), 0);
    }

    // The icon and the tool tip name what the next click does, not the present state: while the
    // password is hidden, the button offers to show it. The second click proves that the way back
    // works too.
    void passwordToggle()
    {
        open();
        QToolButton* toggle = screen->visibilityButton();
        QCOMPARE(passwordEdit()->echoMode(), QLineEdit::Password);
        QCOMPARE(toggle->toolTip(), QString("Show password"));
        QCOMPARE(toggle->property("iconName").toString(), QString("visibility"));
        QTest::mouseClick(toggle, Qt::LeftButton);
        QCOMPARE(passwordEdit()->echoMode(), QLineEdit::Normal);
        QCOMPARE(toggle->toolTip(), QString("Hide password"));
        QCOMPARE(toggle->property("iconName").toString(), QString("visibility_off"));
        QTest::mouseClick(toggle, Qt::LeftButton);
        QCOMPARE(passwordEdit()->echoMode(), QLineEdit::Password);
    }

    // The signal is awaited because forgetting the school runs as a task; the store is looked at
    // only after that. The address and the name must both go, or a later start could find half a
    // school.
    void changeForgetsTheSchool()
    {
        open();
        QSignalSpy changed(session.get(), &Session::changed);
        QTest::mouseClick(screen->changeButton(), Qt::LeftButton);
        QTRY_COMPARE(changed.count(), 1);
        QVERIFY(!session->hasSchool());
        QVERIFY(!fx->stored("server"));
        QVERIFY(!fx->stored("schoolName"));
    }

    void closedScreenIgnoresTheReply()
    {
        fx->server->onAdmin("POST", "login",
                            FakeReply::json(401, QByteArray(R"({"error":"Invalid user name or password."})")).withDelay(100));
        open();
        fill("admin", "secret");
        QTest::keyClick(passwordEdit(), Qt::Key_Return);
        // Makes sure the sign-in is under way before the screen is destroyed. The reply, due after
        // 100 ms, then falls into the 250 ms wait, with the session still alive but the screen
        // gone.
        QVERIFY(fx->server->waitForRequests(1));
        screen.reset();
        QTest::qWait(250);
        QVERIFY(!session->token());
    }
};

QTEST_MAIN(LoginScreenTest)
#include "tst_login_screen.moc"
