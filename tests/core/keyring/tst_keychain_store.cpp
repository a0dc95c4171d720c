// The real protected store: the operating system's credential store through QtKeychain.
// Run by ctest twice: inside a private D-Bus session with gnome-keyring (the store works and
// a session survives a restart), and with no Secret Service at all (every operation fails
// and the session keeps working in memory).
#include "core/session/secure_store.h"
#include "core/session/session.h"
#include "core/session/tenant.h"
#include "fake_server/fake_server.h"
#include "support/task_result.h"

#include <QtTest>

using namespace zorvane;
using namespace zorvane::fake;
using zorvane::testing::runTask;

class KeychainStoreTest : public QObject {
    Q_OBJECT

    bool withService() const { return qEnvironmentVariable("ZORVANE_KEYRING") == "available"; }
    QString service() const { return "zorvane-test-" + QString::number(QCoreApplication::applicationPid()); }

private slots:
    void readWriteRemove()
    {
        KeychainStore store(service());
        const auto written = runTask(store.write("token", QString::fromUtf8("t\xc3\xbc-1")));
        if (!withService()) {
            QVERIFY(written.failedWith<StoreError>());
            QVERIFY(runTask(store.read("token")).failedWith<StoreError>());
            return;
        }
        QVERIFY(written.ok());
        QCOMPARE(*runTask(store.read("token")).value, std::optional<QString>(QString::fromUtf8("t\xc3\xbc-1")));
        QCOMPARE(*runTask(store.read("missing")).value, std::optional<QString>());
        QVERIFY(runTask(store.remove("token")).ok());
        QCOMPARE(*runTask(store.read("token")).value, std::optional<QString>());
        QVERIFY(runTask(store.remove("token")).ok());  // removing what is gone is fine
    }

    void sessionSurvivesRestart()
    {
        FakeServer server;
        server.onAdmin("POST", "login",
                       FakeReply::json(200, Json{{"token", "abc"}, {"expiresAt", "2999-01-01T00:00:00Z"},
                                                 {"userType", "Admin"}, {"fullName", "Sara Ahmed"}}));
        server.addTenant({"DEMO", "Green Valley School", ""});
        TenantResolver::setDirectoryBase(server.baseUrl().toString());

        {
            Session session(std::make_shared<KeychainStore>(service()));
            runTask(session.load());
            QVERIFY(session.ready());
            QVERIFY(runTask(session.connectSchool("DEMO")).ok());
            QVERIFY(runTask(session.signIn("admin", "admin")).ok());
            QCOMPARE(session.token(), std::optional<QString>("abc"));
        }

        Session restarted(std::make_shared<KeychainStore>(service()));
        runTask(restarted.load());
        QVERIFY(restarted.ready());
        if (withService()) {
            QCOMPARE(restarted.server(), server.baseUrl().toString());
            QCOMPARE(restarted.schoolName(), QString("Green Valley School"));
            QCOMPARE(restarted.token(), std::optional<QString>("abc"));
            QCOMPARE(restarted.fullName(), QString("Sara Ahmed"));
            runTask(restarted.forgetSchool());
        } else {
            // Nothing could be kept: a new start knows no school.
            QVERIFY(!restarted.hasSchool());
            QVERIFY(!restarted.token());
        }
    }

    // What the earlier version kept under separate keys is read once into the one entry: a
    // sign-in beside its school goes on, a token whose school was deleted is dropped, and a
    // sign-out leaves nothing of the session for the next start.
    void earlierKeysAreReadOnce_data()
    {
        QTest::addColumn<bool>("withSchool");
        QTest::newRow("token beside its school") << true;
        QTest::newRow("token without its school") << false;
    }
    void earlierKeysAreReadOnce()
    {
        if (!withService())
            QSKIP("needs the keyring");
        QFETCH(bool, withSchool);
        FakeServer server;
        auto store = std::make_shared<KeychainStore>(service());
        if (withSchool) {
            QVERIFY(runTask(store->write("server", server.baseUrl().toString())).ok());
            QVERIFY(runTask(store->write("schoolName", "Green Valley School")).ok());
        }
        QVERIFY(runTask(store->write("token", "abc")).ok());
        QVERIFY(runTask(store->write("expiresAt", "2999-01-01T00:00:00.000Z")).ok());
        QVERIFY(runTask(store->write("fullName", "Sara Ahmed")).ok());

        Session session(store);
        runTask(session.load());
        QCOMPARE(session.token().has_value(), withSchool);
        QCOMPARE(session.hasSchool(), withSchool);
        for (const char* key : {"server", "schoolName", "token", "expiresAt", "fullName"})
            QCOMPARE(*runTask(store->read(key)).value, std::optional<QString>());
        QVERIFY(runTask(session.signOut()).ok());

        Session restarted(std::make_shared<KeychainStore>(service()));
        runTask(restarted.load());
        QVERIFY(!restarted.token());
        QCOMPARE(restarted.hasSchool(), withSchool);
        const auto entry = runTask(store->read(Session::kStoreKey));
        QVERIFY(entry.ok());
        QVERIFY(!entry.value->value_or(QString()).contains("abc"));
        runTask(restarted.forgetSchool());
        QCOMPARE(*runTask(store->read(Session::kStoreKey)).value, std::optional<QString>());
    }
};

QTEST_GUILESS_MAIN(KeychainStoreTest)
#include "tst_keychain_store.moc"
