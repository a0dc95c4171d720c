// The shell's context: loading the profile, restoring and remembering the campus choice, and
// the campus header on every later request.
#include "core/http/api_client.h"
#include "core/session/secure_store.h"
#include "fake_server/fake_server.h"
#include "features/admin/admin_context.h"
#include "support/task_result.h"

#include <QSignalSpy>
#include <QtTest>

using namespace zorvane;
using namespace zorvane::fake;
using zorvane::testing::runTask;

namespace {
// Two campuses with the ids 1 and 2. The restore rows below depend on that: 2 is a campus of this
// user and 9 is not.
const Json kMe = {{"fullName", "Sara Ahmed"},
                  {"campuses", Json::array({Json{{"id", 1}, {"name", "Main"}}, Json{{"id", 2}, {"name", "City"}}})}};
}

class AdminContextTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::shared_ptr<MemoryStore> store;

    // Gives a context that is not loaded yet, so a test can put values in the store or set up
    // replies before it runs load() itself. Contexts made within one test share the store.
    std::unique_ptr<AdminContext> context(const QString& userKey = "Sara Ahmed")
    {
        return std::make_unique<AdminContext>(AdminApi(ApiClient::create(server->baseUrl().toString(), QString("t"))),
                                              userKey, store);
    }

    // The X-Campus-Id of the next request the context's client makes; "" when none is sent.
    QByteArray campusHeaderOf(AdminContext& ctx)
    {
        // The call runs to its end here, so the last request the server saw is this ping and not
        // the profile call made by load().
        runTask(ctx.api().getMap("ping"));
        return server->lastRequest().header("X-Campus-Id");
    }

private slots:
    void init()
    {
        server = std::make_unique<FakeServer>();
        server->onAdmin("GET", "me", FakeReply::json(200, kMe));
        server->onAdmin("GET", "ping", FakeReply::json(200, Json::object()));
        store = std::make_shared<MemoryStore>();
    }

    // The key trims and lower-cases the user's name, so the same person typed differently finds
    // the same entry. An empty name leaves the bare prefix.
    void keys()
    {
        QCOMPARE(AdminContext::keyFor("  Sara AHMED "), QString("admin_campus:sara ahmed"));
        QCOMPARE(AdminContext::keyFor(""), QString("admin_campus:"));
    }

    void restoresStoredCampus_data()
    {
        QTest::addColumn<QString>("stored");  // "<none>" for no value
        QTest::addColumn<QByteArray>("header");
        QTest::newRow("a campus of the user") << "2" << QByteArray("2");
        QTest::newRow("all campuses") << "" << QByteArray();
        QTest::newRow("no longer the user's") << "9" << QByteArray();
        QTest::newRow("not a number") << "two" << QByteArray();
        QTest::newRow("nothing stored") << "<none>" << QByteArray();
    }
    void restoresStoredCampus()
    {
        QFETCH(QString, stored);
        QFETCH(QByteArray, header);
        if (stored != "<none>")
            store->values.insert("admin_campus:sara ahmed", stored);
        // Blanks and capitals differ from the key used for the insert above, so the value is found
        // only through the trimmed, lower-cased form.
        auto ctx = context("  SARA Ahmed ");
        QVERIFY(ctx->loading());
        QSignalSpy changed(ctx.get(), &AdminContext::changed);
        runTask(ctx->load());
        QCOMPARE(changed.count(), 2);  // entering and leaving the load
        QVERIFY(!ctx->loading());
        QVERIFY(!ctx->error());
        QCOMPARE(ctx->me()->fullName, QString("Sara Ahmed"));
        QCOMPARE(campusHeaderOf(*ctx), header);
        // The selection and the header must agree: "9" and "two" give neither, "2" gives both.
        QCOMPARE(ctx->campusId().has_value(), !header.isEmpty());
        // The stored value stays as it was.
        QCOMPARE(store->values.value("admin_campus:sara ahmed", "<none>"), stored);
    }

    void failedLoadThenRetryRestores()
    {
        store->values.insert("admin_campus:sara ahmed", "1");
        // Answers only the first profile call. The second load() falls back to the standing reply
        // from init().
        server->enqueueAdmin("GET", "me", FakeReply::json(500, QByteArray()));
        auto ctx = context();
        runTask(ctx->load());
        QCOMPARE(ctx->error(), std::optional<QString>("The school server had a problem (code 500). Please try again shortly."));
        QVERIFY(!ctx->me());
        // The stored 1 is not taken over when the profile fails to load; it must wait for the
        // retry.
        QVERIFY(!ctx->campusId());
        QVERIFY(!ctx->loading());

        runTask(ctx->load());
        QVERIFY(!ctx->error());
        QCOMPARE(ctx->campusId(), std::optional<qint64>(1));
        QCOMPARE(campusHeaderOf(*ctx), QByteArray("1"));
    }

    void malformedProfileGivesGenericText()
    {
        // An object where the list of campuses belongs. The load must still end, with an error
        // text, although the status is 200.
        server->onAdmin("GET", "me", FakeReply::json(200, Json{{"campuses", Json::object()}}));
        auto ctx = context();
        runTask(ctx->load());
        QCOMPARE(ctx->error(), std::optional<QString>("Something went wrong. Please try again."));
    }

    void storeFailureIsIgnored()
    {
        // The profile comes from the server, so a store that fails costs only the remembered
        // campus, not the load.
        store->failing = true;
        auto ctx = context();
        runTask(ctx->load());
        QVERIFY(!ctx->error());
        QVERIFY(!ctx->campusId());
    }

    void selectCampus()
    {
        auto ctx = context();
        runTask(ctx->load());
        // Made after load(), so that its two notifications are not counted here.
        QSignalSpy changed(ctx.get(), &AdminContext::changed);

        ctx->selectCampus(2);
        QCOMPARE(changed.count(), 1);
        // The selection is written by a call that may end after selectCampus() returns, so the
        // store is polled.
        QTRY_COMPARE(store->values.value("admin_campus:sara ahmed"), QString("2"));
        QCOMPARE(campusHeaderOf(*ctx), QByteArray("2"));

        // The same campus again: neither a notification nor a write.
        const int writes = store->operations.count();
        ctx->selectCampus(2);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(store->operations.count(), writes);

        // No campus is stored as empty text, the same value the "all campuses" row above restores
        // from.
        ctx->selectCampus(std::nullopt);
        QCOMPARE(changed.count(), 2);
        QTRY_COMPARE(store->values.value("admin_campus:sara ahmed"), QString(""));
        QCOMPARE(campusHeaderOf(*ctx), QByteArray());

        // A failing store keeps the selection for this sign-in.
        store->failing = true;
        ctx->selectCampus(1);
        QCOMPARE(ctx->campusId(), std::optional<qint64>(1));
    }

    // The context is looked up from a widget two levels below the one it was provided to, and not
    // found before provideTo() or from a separate window.
    void foundFromInsideTheShell()
    {
        auto ctx = context();
        QWidget shell;
        auto* page = new QWidget(&shell);
        auto* field = new QWidget(page);
        QVERIFY(!AdminContext::of(field));
        ctx->provideTo(&shell);
        QCOMPARE(AdminContext::of(field), ctx.get());
        QWidget outside;
        QVERIFY(!AdminContext::of(&outside));
    }
};

// Starts the application object and runs the slots. The moc include after it is needed because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(AdminContextTest)
#include "tst_admin_context.moc"
