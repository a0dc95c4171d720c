// The shell: loading, failed and ready pages, "Try again" and "Sign out", the user's theme
// choice, the context it provides, and the context kept across locations.
#include "core/session/secure_store.h"
#include "core/session/session.h"
#include "core/session/theme_mode.h"
#include "fake_server/fake_server.h"
#include "features/admin/admin_context.h"
#include "features/admin/admin_shell.h"
#include "shared/admin_ui/async_view.h"
#include "shared/admin_ui/page_parts.h"
#include "support/task_result.h"
#include "support/under_way.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace zorvane;
using namespace zorvane::fake;
using zorvane::testing::runTask;

namespace {
// Two campuses are needed so that a remembered choice of 2 can be told from simply taking the
// first.
const Json kMe = {{"fullName", "Sara Ahmed"},
                  {"campuses", Json::array({Json{{"id", 1}, {"name", "Main"}}, Json{{"id", 2}, {"name", "City"}}})}};
}

class AdminShellTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    // Shared by the session, the theme controller and the tests, which write the user's saved
    // choices into it before a shell is made.
    std::shared_ptr<MemoryStore> store;
    std::unique_ptr<Session> session;
    std::unique_ptr<ThemeModeController> themeMode;
    int childrenMade = 0;
    QStringList navigated;

    // The shell gets raw pointers to the session and the theme controller, so it must go before
    // cleanup() resets them; as a local of the test it does. The child callback counts its runs,
    // which shows when and how often a page is made.
    std::unique_ptr<AdminShell> shell()
    {
        AdminShellArgs args;
        args.session = session.get();
        args.themeMode = themeMode.get();
        args.path = "/";
        args.child = [this] {
            ++childrenMade;
            return new QLabel("page");
        };
        args.navigate = [this](const QString& location) { navigated << location; };
        auto result = std::make_unique<AdminShell>(args);
        result->resize(800, 600);
        result->show();
        return result;
    }

private slots:
    void init()
    {
        server = std::make_unique<FakeServer>();
        store = std::make_shared<MemoryStore>();
        store->values.insert("server", server->baseUrl().toString());
        store->values.insert("schoolName", "Green Valley School");
        store->values.insert("token", "t1");
        // One day ahead, written in the session's own format, so the loaded session hasn't expired
        // when the shell asks for the profile.
        store->values.insert("expiresAt", Session::expiryText(QDateTime::currentDateTimeUtc().addDays(1)));
        store->values.insert("userType", "Admin");
        store->values.insert("fullName", "Sara Ahmed");
        session = std::make_unique<Session>(store);
        // Loading is finished before a shell is built, so the token is there for its first
        // request.
        runTask(session->load());
        themeMode = std::make_unique<ThemeModeController>(store);
        // Qt Test runs the slots on one object, so the counters would carry over from the test
        // before.
        childrenMade = 0;
        navigated.clear();
    }
    void cleanup()
    {
        // What the shells asked is answered before their server goes.
        testing::finishCalls(server.get());
        server.reset();
        themeMode.reset();
        // The store isn't reset here; init() puts a new one in its place, so saved choices don't
        // reach the next test.
        session.reset();
    }

    void loadingThenReady()
    {
        // The delay keeps the reply back long enough to see the loading page; the state is checked
        // right after shell() returns.
        server->onAdmin("GET", "me", FakeReply::json(200, kMe).withDelay(150));
        // The stored key has the user's name in small letters, although userKey() keeps "Sara
        // Ahmed" as it is.
        store->values.insert("admin_campus:sara ahmed", "2");
        auto s = shell();
        QCOMPARE(s->state(), AdminShell::State::Loading);
        QVERIFY(s->loadingState());
        QCOMPARE(s->current()->findChild<LoadingState*>(), s->loadingState());
        QVERIFY(!s->child());  // no page is made before the profile is there

        QTRY_COMPARE(s->state(), AdminShell::State::Ready);
        QCOMPARE(childrenMade, 1);
        QVERIFY(s->child()->isVisibleTo(s.get()));
        QCOMPARE(s->current(), s->frame());

        AdminContext* ctx = s->context();
        QCOMPARE(ctx->userKey(), QString("Sara Ahmed"));
        QCOMPARE(ctx->me()->fullName, QString("Sara Ahmed"));
        QCOMPARE(ctx->campusId(), std::optional<qint64>(2));
        QCOMPARE(AdminContext::of(s->child()), ctx);
        // The request went out with the session's token over the session's client.
        const RecordedRequest me = server->requestsTo("GET", "/api/admin/me").first();
        QCOMPARE(me.header("Authorization"), QByteArray("Bearer t1"));
        QCOMPARE(&ctx->api().client(), session->client().get());
    }

    void failedThenTryAgain()
    {
        // The queued reply answers the first request and the standing one the next, so the retry
        // succeeds.
        server->enqueueAdmin("GET", "me", FakeReply::json(403, QByteArray(R"({"error":"Your account is locked."})")));
        server->onAdmin("GET", "me", FakeReply::json(200, kMe));
        auto s = shell();
        QTRY_COMPARE(s->state(), AdminShell::State::Failed);
        QVERIFY(s->errorBox()->isVisibleTo(s.get()));
        QCOMPARE(s->errorBox()->messageLabel()->text(), QString("Your account is locked."));
        QCOMPARE(s->signOutButton()->text(), QString("Sign out"));
        QVERIFY(!s->child());

        QTest::mouseClick(s->errorBox()->retryButton(), Qt::LeftButton);
        // Checked without waiting: the click itself must bring the loading state back, before the
        // reply arrives.
        QCOMPARE(s->state(), AdminShell::State::Loading);
        QTRY_COMPARE(s->state(), AdminShell::State::Ready);
        QCOMPARE(childrenMade, 1);
        QCOMPARE(server->requestsTo("GET", "/api/admin/me").size(), 2);
    }

    void signOutFromTheErrorPage()
    {
        server->onAdmin("GET", "me", FakeReply::json(500, QByteArray()));
        auto s = shell();
        QTRY_COMPARE(s->state(), AdminShell::State::Failed);
        QTest::mouseClick(s->signOutButton(), Qt::LeftButton);
        QTRY_VERIFY(!session->token());
        QVERIFY(!session->message());  // a sign-out without a message
        // Signing out must clear the saved copy too, or the token would outlive the session in the
        // store. The quotes make the search match the name of a field.
        QVERIFY(!store->values.value(Session::kStoreKey).contains("\"token\""));
    }

    void unauthorisedProfileEndsTheSession()
    {
        // A 401 differs from the 403 and 500 of the tests above: the session itself ends with a
        // message, where those leave the shell in its failed state.
        server->onAdmin("GET", "me", FakeReply::json(401, QByteArray("{}")));
        auto s = shell();
        QTRY_VERIFY(!session->token());
        QCOMPARE(session->message(), std::optional<QString>("Your session has ended. Please sign in again."));
    }

    void loadsTheUsersThemeChoice()
    {
        store->values.insert("admin_theme:sara ahmed", "dark");
        server->onAdmin("GET", "me", FakeReply::json(200, kMe));
        // init() creates the controller without loading a choice, so the stored "dark" has to take
        // effect through the shell.
        QCOMPARE(themeMode->mode(), ThemeMode::System);
        auto s = shell();
        QTRY_COMPARE(themeMode->mode(), ThemeMode::Dark);
        QCOMPARE(themeMode->userKey(), std::optional<QString>("Sara Ahmed"));
        // The profile the shell asked for has come.
        QTRY_COMPARE(s->state(), AdminShell::State::Ready);
    }

    void contextSurvivesNewPaths()
    {
        server->onAdmin("GET", "me", FakeReply::json(200, kMe));
        auto s = shell();
        QTRY_COMPARE(s->state(), AdminShell::State::Ready);
        AdminContext* ctx = s->context();
        QWidget* child = s->child();
        s->setPath("/students");
        s->setPath("/fees/receive");
        QCOMPARE(s->path(), QString("/fees/receive"));
        QCOMPARE(s->context(), ctx);
        QCOMPARE(s->child(), child);
        QCOMPARE(childrenMade, 1);
        // One request in total: a new path changes neither the context, the page nor the profile.
        QCOMPARE(server->requestsTo("GET", "/api/admin/me").size(), 1);
        // A change of campus keeps the frame.
        QWidget* frame = s->frame();
        ctx->selectCampus(1);
        QCOMPARE(s->frame(), frame);
        QCOMPARE(s->current(), frame);
    }

    void disposingTheShellDisposesTheContext()
    {
        // The delay leaves the profile request open when the shell is destroyed, so the reply
        // arrives with no context to receive it.
        server->onAdmin("GET", "me", FakeReply::json(200, kMe).withDelay(100));
        auto s = shell();
        QPointer<AdminContext> ctx = s->context();
        s.reset();
        QVERIFY(ctx.isNull());
        // The late profile reply, once taken in, finds nothing.
        QTRY_VERIFY(testing::nothingUnderWay(*server));
    }
};

QTEST_MAIN(AdminShellTest)
#include "tst_admin_shell.moc"
