// The connect screen against the fake tenant directory: its local check, every failure text,
// the busy state, success, and replies that come after the screen was closed.
#include "auth_fixture.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/auth/auth_layout.h"
#include "shared/auth/auth_widgets.h"
#include "shared/auth/connect_screen.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

using namespace zorvane;
using namespace zorvane::fake;
using namespace zorvane::testing;

namespace {
// The full texts are repeated here and not taken from the screen's code, so a changed wording
// fails the test.
const QString kNotFound =
    QStringLiteral("We could not find a school with that code or address. Please check it and try again.");
const QString kCannotReach =
    QStringLiteral("Could not reach the school server. Check your internet connection and the code or address.");
const QString kScan = QStringLiteral("Please scan the QR code or type your school code.");
const QString kGeneric = QStringLiteral("Something went wrong. Please try again.");
}  // namespace

// The screen points to the session and the session works on the fixture's store, so the members
// are declared in that order and go away in reverse.
class ConnectScreenTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AuthFixture> fx;
    std::unique_ptr<Session> session;
    std::unique_ptr<ConnectScreen> screen;

    FieldLineEdit* edit() const { return screen->input()->lineEdit(); }
    // Clears first because key clicks add to what is there: after "NOPE", typing "SLOW" would
    // otherwise give "NOPESLOW".
    void type(const QString& text)
    {
        edit()->clear();
        QTest::keyClicks(edit(), text);
    }
    void submitWithEnter() { QTest::keyClick(edit(), Qt::Key_Return); }
    // Picks only the directory lookups out of the recorded requests, so a test can count them.
    QList<RecordedRequest> lookups() const { return fx->server->requestsTo("GET", FakeServer::tenantInfoPath); }

private slots:
    // No school is stored, so the session is loaded but has none, the state in which this screen
    // is used.
    void init()
    {
        fx = std::make_unique<AuthFixture>();
        session = fx->loadedSession();
        screen = std::make_unique<ConnectScreen>(session.get());
        screen->resize(600, 800);
        screen->show();
    }
    // The screen goes before the session it points to. The fixture stays until the next init(), so
    // its server and store are still there while both are torn down.
    void cleanup()
    {
        screen.reset();
        session.reset();
    }

    void texts()
    {
        AuthLayout* layout = screen->layoutView();
        QCOMPARE(layout->titleLabel()->text(), QString("Find your school"));
        QCOMPARE(layout->subtitleLabel()->text(), QString("Connect once, then sign in with the user name the school gave you."));
        QVERIFY(isMarkedAsHeading(layout->titleLabel()));
        QCOMPARE(screen->input()->label(), QString("School code or web address"));
        QCOMPARE(edit()->leadingIcon(), QString("location_on"));
        QCOMPARE(screen->continueButton()->text(), QString("Continue"));
        QCOMPARE(screen->helpLabel()->text(), QString("Don't know your school code? Ask the school office, or open your "
                                                      "school's website and look for \u201cGet the app\u201d."));
        QVERIFY(!screen->errorBanner()->isVisibleTo(screen.get()));
        QVERIFY(layout->column()->width() <= AuthMetrics::maxWidth);
        QCOMPARE(screen->continueButton()->height(), AuthMetrics::buttonHeight);
    }

    void blankInputSendsNothing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "   ";
    }
    // The complaint belongs to the field and not to the banner. The short wait runs the event
    // loop, so a request sent by mistake would have time to reach the server and be counted.
    void blankInputSendsNothing()
    {
        QFETCH(QString, typed);
        type(typed);
        QTest::mouseClick(screen->continueButton(), Qt::LeftButton);
        QCOMPARE(screen->input()->errorText(), std::optional<QString>("Type your school code"));
        QVERIFY(!screen->isBusy());
        QTest::qWait(20);
        QCOMPARE(fx->server->requestCount(), 0);
    }

    // The code is sent as typed, "demo", and kept as "DEMO". The changed signal is awaited and not
    // just the end of the busy state, because it tells that the session has taken the school.
    void success()
    {
        QSignalSpy changed(session.get(), &Session::changed);
        type("demo");
        submitWithEnter();
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(lookups().size(), 1);
        QCOMPARE(lookups().first().queryValue("code"), std::optional<QString>("demo"));
        QCOMPARE(session->server(), fx->base());
        QCOMPARE(session->schoolName(), kSchool);
        QCOMPARE(fx->stored("schoolCode"), std::optional<QString>("DEMO"));
        QVERIFY(!screen->input()->errorText());
    }

    // The script column says how to prepare the directory: left blank it answers as the fixture
    // set it up, otherwise failures() changes it before anything is typed.
    void failures_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown code") << "NOPE" << "" << kNotFound;
        QTest::newRow("neither link, address nor code") << "zorvane://open" << "" << kScan;
        QTest::newRow("directory unreachable") << "DEMO" << "unreachable" << kCannotReach;
        QTest::newRow("record with a server that is not text") << "DEMO" << "malformed" << kGeneric;
    }
    void failures()
    {
        QFETCH(QString, typed);
        QFETCH(QString, script);
        QFETCH(QString, message);
        if (script == "unreachable") {
            // Listening without a port number makes the system pick a free one. Once closed,
            // nobody answers there, so the connection is refused quickly instead of running into a
            // timeout.
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            const quint16 port = closed.serverPort();
            closed.close();
            // The screen is already open here, so the new address has to take effect at the next
            // lookup.
            TenantResolver::setDirectoryBase(QString("http://127.0.0.1:%1").arg(port));
        } else if (script == "malformed") {
            // Status 200 with a number where the server's address should be: the request itself
            // succeeds, and the failure has to come from reading the record.
            fx->server->on("GET", FakeServer::tenantInfoPath, FakeReply::json(200, Json{{"server", 5}, {"name", "X"}}));
        }
        type(typed);
        submitWithEnter();
        // Holds at once when the input is turned down without a lookup, and otherwise waits for
        // the reply.
        QTRY_VERIFY(!screen->isBusy());
        QVERIFY(screen->errorBanner()->isVisibleTo(screen.get()));
        QCOMPARE(screen->errorBanner()->text(), message);
        QCOMPARE(screen->errorBanner()->tone(), Tone::Danger);
        QCOMPARE(screen->input()->text(), typed);  // the typed text stays
        QVERIFY(!session->hasSchool());
        QVERIFY(screen->continueButton()->isEnabled());
    }

    // While a lookup runs the button shows the spinner and is disabled, the banner of the
    // last failure is gone, and Enter starts no second lookup.
    void busyState()
    {
        // A first failure puts up the banner that the second lookup must take away.
        type("NOPE");
        submitWithEnter();
        QTRY_VERIFY(screen->errorBanner()->isVisibleTo(screen.get()));

        // The delay of 300 ms keeps the lookup running while the checks below look at the busy
        // state.
        fx->server->on("GET", FakeServer::tenantInfoPath,
                       FakeReply::json(200, Json{{"server", fx->base().toStdString()}, {"name", "Slow School"}, {"code", "SLOW"}})
                           .withDelay(300));
        type("SLOW");
        QTest::mouseClick(screen->continueButton(), Qt::LeftButton);
        QVERIFY(screen->isBusy());
        QVERIFY(!screen->errorBanner()->isVisibleTo(screen.get()));
        QVERIFY(!screen->continueButton()->isEnabled());
        QVERIFY(screen->continueButton()->ring()->isVisibleTo(screen->continueButton()));
        QVERIFY(screen->continueButton()->text().isEmpty());
        // The field stays enabled on purpose of this check: the Enter below really reaches the
        // screen, so the screen itself has to turn it down.
        QVERIFY(edit()->isEnabled());
        submitWithEnter();
        QTRY_VERIFY(!screen->isBusy());
        // One lookup for "NOPE" and one for "SLOW"; a third would come from the Enter pressed
        // while busy.
        QCOMPARE(lookups().size(), 2);
        QCOMPARE(session->schoolName(), QString("Slow School"));
        QCOMPARE(screen->continueButton()->text(), QString("Continue"));
        QVERIFY(!screen->continueButton()->ring()->isVisibleTo(screen->continueButton()));
    }

    void closedScreenIgnoresTheReply()
    {
        fx->server->on("GET", FakeServer::tenantInfoPath,
                       FakeReply::json(404, QByteArray("{}")).withDelay(100));
        type("NOPE");
        submitWithEnter();
        // The request must have arrived before the screen is destroyed, or there would be no reply
        // left to ignore. The 250 ms wait outlasts the 100 ms delay, so the 404 comes when the
        // screen is gone; a callback still using it would then show up, most likely as a crash.
        QVERIFY(fx->server->waitForRequests(1));
        screen.reset();
        QTest::qWait(250);
        QVERIFY(!session->hasSchool());
    }
};

QTEST_MAIN(ConnectScreenTest)
#include "tst_connect_screen.moc"
