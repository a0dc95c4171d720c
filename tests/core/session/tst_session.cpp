// The signed-in state against the in-memory store and a scripted school server: what a
// start restores, what sign-in sends and keeps, and who gets signed out by a 401.
#include "core/models/json.h"
#include "core/session/secure_store.h"
#include "core/session/session.h"
#include "core/session/tenant.h"
#include "fake_server/fake_server.h"
#include "support/task_result.h"

#include <QSignalSpy>
#include <QtTest>

using namespace zorvane;
using namespace zorvane::fake;
using zorvane::testing::runTask;

namespace {
const QString kSessionEnded = "Your session has ended. Please sign in again.";
const QString kStaffOnly = "The admin app is for school staff only.";
const QString kNone = QStringLiteral("<none>");  // a table's way of saying "none"
const QStringList kUserKeys{"token", "expiresAt", "userType", "fullName"};

QString expiryIn(qint64 seconds) { return Session::expiryText(QDateTime::currentDateTimeUtc().addSecs(seconds)); }

QString orNone(const std::optional<QString>& value) { return value.value_or(kNone); }

QStringList sortedKeys(const QHash<QString, QString>& values)
{
    QStringList keys = values.keys();
    keys.sort();
    return keys;
}

FakeReply loginAnswer(const QString& token, const QString& fullName = "Ali Khan")
{
    return FakeReply::json(200, Json{{"token", token.toStdString()},
                                     {"expiresAt", expiryIn(3600).toStdString()},
                                     {"userType", "Admin"},
                                     {"fullName", fullName.toStdString()}});
}
}  // namespace

class SessionTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::shared_ptr<MemoryStore> store;
    std::unique_ptr<Session> session;
    QString directory;

    QString base() const { return server->baseUrl().toString(); }

    // The stored values of a user signed in at the fake server, with an unexpired token.
    void storeSignedIn(const QString& token = "t0")
    {
        store->values.insert("server", base());
        store->values.insert("schoolName", "Green Valley");
        store->values.insert("schoolCode", "GV1");
        store->values.insert("token", token);
        store->values.insert("expiresAt", expiryIn(3600));
        store->values.insert("userType", "Admin");
        store->values.insert("fullName", "Ali Khan");
    }

    void load()
    {
        QVERIFY(runTask(session->load()).ok());
        QVERIFY(session->ready());
        store->operations.clear();
    }

    void signIn(const QString& token, const QString& fullName = "Ali Khan")
    {
        server->enqueueAdmin("POST", "login", loginAnswer(token, fullName));
        const auto result = runTask(session->signIn(fullName, "pw"));
        QVERIFY(result.ok());
        QCOMPARE(session->token(), std::optional<QString>(token));
    }

private slots:
    void initTestCase()
    {
        ApiClient::setDefaultLimits({std::chrono::seconds(5), std::chrono::seconds(5)});
        directory = TenantResolver::directoryBase();
    }

    void init()
    {
        server = std::make_unique<FakeServer>();
        store = std::make_shared<MemoryStore>();
        session = std::make_unique<Session>(store);
    }
    void cleanup()
    {
        session.reset();
        store.reset();
        server.reset();
        TenantResolver::setDirectoryBase(directory);
    }

    void loadRestoresOrEnds_data()
    {
        QTest::addColumn<QString>("expiresAt");  // kNone: not stored
        QTest::addColumn<bool>("withToken");
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("message");
        const QString past = expiryIn(-60);
        QTest::newRow("unexpired") << expiryIn(3600) << true << QString("t0") << true << kNone;
        QTest::newRow("expired a minute ago") << past << true << QString("t0") << false << kSessionEnded;
        QTest::newRow("no expiry") << kNone << true << QString("t0") << false << kSessionEnded;
        QTest::newRow("unreadable expiry") << "next week" << true << QString("t0") << false << kSessionEnded;
        QTest::newRow("expiry but no token") << expiryIn(3600) << false << QString("t0") << false << kNone;
        QTest::newRow("token with a line break") << expiryIn(3600) << true << QString("t0\r\nX-Campus-Id: 9") << false << kSessionEnded;
    }
    void loadRestoresOrEnds()
    {
        QFETCH(QString, expiresAt);
        QFETCH(bool, withToken);
        QFETCH(QString, token);
        QFETCH(bool, signedIn);
        QFETCH(QString, message);
        storeSignedIn(token);
        store->values.insert("admin_theme:ali khan", "dark");
        store->values.insert("admin_campus:ali khan", "2");
        if (expiresAt == kNone)
            store->values.remove("expiresAt");
        else
            store->values.insert("expiresAt", expiresAt);
        if (!withToken)
            store->values.remove("token");
        const QStringList storedBefore = sortedKeys(store->values);
        QSignalSpy changed(session.get(), &Session::changed);

        QVERIFY(runTask(session->load()).ok());
        QVERIFY(session->ready());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(session->server(), base());
        QCOMPARE(session->schoolName(), QString("Green Valley"));
        QCOMPARE(orNone(session->message()), message);
        QCOMPARE(session->token().has_value(), signedIn);
        if (signedIn) {
            QCOMPARE(session->userType(), QString("Admin"));
            QCOMPARE(session->fullName(), QString("Ali Khan"));
            QCOMPARE(Session::expiryText(*session->expiresAt()), expiresAt);
            QCOMPARE(session->client()->token(), std::optional<QString>("t0"));
            QCOMPARE(session->client()->baseUrl(), base());
        } else {
            QCOMPARE(session->userType(), QString());
            QCOMPARE(session->fullName(), QString());
            QVERIFY(!session->expiresAt());
        }
        QStringList expectedKeys = storedBefore;
        if (withToken && !signedIn) {
            for (const QString& key : kUserKeys)
                expectedKeys.removeAll(key);
        }
        QCOMPARE(sortedKeys(store->values), expectedKeys);
    }

    void firstStartWithEmptyStore()
    {
        QSignalSpy changed(session.get(), &Session::changed);
        QVERIFY(!session->ready());
        QVERIFY(runTask(session->load()).ok());
        QVERIFY(session->ready());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(session->server(), QString());
        QVERIFY(!session->hasSchool());
        QVERIFY(!session->message());
        QVERIFY(!session->token());
        QVERIFY(store->values.isEmpty());
    }

    void loadKeepsWhatWasReadBeforeAStoreFailure_data()
    {
        QTest::addColumn<bool>("expired");
        QTest::addColumn<int>("failAfter");  // -1: the store fails every operation
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("schoolName");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<QString>("message");
        // Reads in order: server, schoolName, token, expiresAt, userType, fullName.
        QTest::newRow("failing store") << false << -1 << "" << "" << kNone << "" << kNone;
        QTest::newRow("after the server") << false << 1 << "@" << "" << kNone << "" << kNone;
        QTest::newRow("at the expiry") << false << 3 << "@" << "Green Valley" << kNone << "" << kNone;
        QTest::newRow("at the user type") << false << 4 << "@" << "Green Valley" << "t0" << "" << kNone;
        QTest::newRow("at the full name") << false << 5 << "@" << "Green Valley" << "t0" << "" << kNone;
        // The removals of an expired token fail; the token is still forgotten in memory.
        QTest::newRow("removing an expired token") << true << 4 << "@" << "Green Valley" << kNone << ""
                                                   << kSessionEnded;
    }
    void loadKeepsWhatWasReadBeforeAStoreFailure()
    {
        QFETCH(bool, expired);
        QFETCH(int, failAfter);
        QFETCH(QString, server);
        QFETCH(QString, schoolName);
        QFETCH(QString, token);
        QFETCH(QString, fullName);
        QFETCH(QString, message);
        storeSignedIn("t0");
        if (expired)
            store->values.insert("expiresAt", expiryIn(-60));
        if (failAfter < 0)
            store->failing = true;
        else
            store->failAfter = failAfter;
        QSignalSpy changed(session.get(), &Session::changed);

        QVERIFY(runTask(session->load()).ok());
        QVERIFY(session->ready());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(session->server(), server == "@" ? base() : server);
        QCOMPARE(session->schoolName(), schoolName);
        QCOMPARE(orNone(session->token()), token);
        QCOMPARE(session->fullName(), fullName);
        QCOMPARE(orNone(session->message()), message);
    }

    void signInSendsAndKeeps()
    {
        storeSignedIn("t0");
        load();
        QSignalSpy changed(session.get(), &Session::changed);
        server->enqueueAdmin("POST", "login",
                             FakeReply::json(200, QByteArray(R"({"token":"t1","expiresAt":"2025-01-31T14:30:00+05:00",)"
                                                             R"("userType":"Admin","fullName":"Sara Ahmed"})")));

        QVERIFY(runTask(session->signIn("  sara  ", "  p w  ")).ok());
        const auto logins = server->requestsTo("POST", "/api/admin/login");
        QCOMPARE(logins.size(), 1);
        QCOMPARE(logins[0].body, QByteArray(R"({"userName":"sara","password":"  p w  "})"));
        // A new sign-in is never sent with the token of the one before.
        QVERIFY(!logins[0].hasHeader("Authorization"));

        QCOMPARE(changed.count(), 1);
        QCOMPARE(session->token(), std::optional<QString>("t1"));
        QCOMPARE(session->expiresAt(), std::optional<QDateTime>(QDateTime(QDate(2025, 1, 31), QTime(9, 30), Qt::UTC)));
        QCOMPARE(session->userType(), QString("Admin"));
        QCOMPARE(session->fullName(), QString("Sara Ahmed"));
        QCOMPARE(store->operations, (QStringList{"write server", "write token", "write expiresAt", "write userType",
                                                 "write fullName"}));
        QCOMPARE(store->values.value("server"), base());
        QCOMPARE(store->values.value("token"), QString("t1"));
        QCOMPARE(store->values.value("expiresAt"), QString("2025-01-31T09:30:00.000Z"));
        QCOMPARE(store->values.value("userType"), QString("Admin"));
        QCOMPARE(store->values.value("fullName"), QString("Sara Ahmed"));
    }

    void signInExpiry_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("stored");  // kNone: the key is deleted
        QTest::newRow("offset") << QByteArray(R"({"token":"t1","expiresAt":"2030-06-01T02:00:00-03:30"})")
                                << "2030-06-01T05:30:00.000Z";
        QTest::newRow("utc with fraction") << QByteArray(R"({"token":"t1","expiresAt":"2030-06-01 10:00:00.25Z"})")
                                           << "2030-06-01T10:00:00.250Z";
        QTest::newRow("local time") << QByteArray(R"({"token":"t1","expiresAt":"2030-06-01T10:00:00"})")
                                    << Session::expiryText(QDateTime(QDate(2030, 6, 1), QTime(10, 0), Qt::LocalTime));
        QTest::newRow("absent") << QByteArray(R"({"token":"t1"})") << kNone;
        QTest::newRow("null") << QByteArray(R"({"token":"t1","expiresAt":null})") << kNone;
        QTest::newRow("unreadable") << QByteArray(R"({"token":"t1","expiresAt":"in an hour"})") << kNone;
    }
    void signInExpiry()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, stored);
        store->values.insert("server", base());
        store->values.insert("expiresAt", "2030-01-01T00:00:00.000Z");  // of an earlier sign-in
        load();
        server->enqueueAdmin("POST", "login", FakeReply::json(200, answer));

        QVERIFY(runTask(session->signIn("sara", "pw")).ok());
        QCOMPARE(session->token(), std::optional<QString>("t1"));
        QCOMPARE(store->values.value("expiresAt", kNone), stored);
        QCOMPARE(session->expiresAt() ? Session::expiryText(*session->expiresAt()) : kNone, stored);
        QVERIFY(store->operations.contains(stored == kNone ? "remove expiresAt" : "write expiresAt"));
        QCOMPARE(session->userType(), QString());
        QCOMPARE(session->fullName(), QString());
    }

    void signInWithoutExpiryEndsAtNextStart()
    {
        store->values.insert("server", base());
        load();
        server->enqueueAdmin("POST", "login", FakeReply::json(200, Json{{"token", "t1"}, {"fullName", "Sara"}}));
        QVERIFY(runTask(session->signIn("sara", "pw")).ok());
        QCOMPARE(session->token(), std::optional<QString>("t1"));
        QVERIFY(!session->message());

        Session next(store);
        QVERIFY(runTask(next.load()).ok());
        QVERIFY(!next.token());
        QCOMPARE(next.message(), std::optional<QString>(kSessionEnded));
        QCOMPARE(next.server(), base());
        QVERIFY(!store->values.contains("token"));
        QVERIFY(!store->values.contains("fullName"));
    }

    void failedSignInChangesNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");  // kNone: a type error, not an ApiException
        QTest::newRow("token missing") << 200 << QByteArray(R"({"userType":"Admin","fullName":"S"})") << kNone;
        QTest::newRow("token a number") << 200 << QByteArray(R"({"token":12345})") << kNone;
        QTest::newRow("token null") << 200 << QByteArray(R"({"token":null})") << kNone;
        QTest::newRow("answer a list") << 200 << QByteArray(R"([{"token":"t1"}])") << kNone;
        QTest::newRow("empty answer") << 200 << QByteArray() << kNone;
        QTest::newRow("401 with the server's text") << 401 << QByteArray(R"({"error":"Wrong user name or password."})")
                                                    << "Wrong user name or password.";
        QTest::newRow("401 without a body") << 401 << QByteArray()
                                            << "Something went wrong (code 401). Please try again.";
        QTest::newRow("423") << 423 << QByteArray() << "This account is locked. Try again later.";
        // A token that would write a header line of its own into every later request.
        const QString unusable = "The school server's sign-in answer cannot be used (its token holds control "
                                 "characters). Please contact the school.";
        QTest::newRow("line break in the token") << 200 << QByteArray(R"({"token":"t1\r\nX-Campus-Id: 9"})") << unusable;
        QTest::newRow("bare line feed in the token") << 200 << QByteArray(R"({"token":"t1\nX: 1"})") << unusable;
        QTest::newRow("other control in the token") << 200 << QByteArray(R"({"token":"t1\u0000"})") << unusable;
    }
    void failedSignInChangesNothing()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        // A start after an expired session: school known, banner shown.
        storeSignedIn("t0");
        store->values.insert("expiresAt", expiryIn(-60));
        load();
        QCOMPARE(session->message(), std::optional<QString>(kSessionEnded));
        const auto valuesBefore = store->values;
        QSignalSpy changed(session.get(), &Session::changed);
        server->enqueueAdmin("POST", "login", FakeReply::json(status, body));

        const auto result = runTask(session->signIn("sara", "pw"));
        QVERIFY(!result.ok());
        if (message == kNone) {
            QVERIFY(result.failedWith<TypeError>());
        } else {
            QCOMPARE(result.apiMessage(), message);
        }
        QCOMPARE(changed.count(), 0);
        QVERIFY(!session->token());
        QCOMPARE(session->message(), std::optional<QString>(kSessionEnded));
        QVERIFY(store->operations.isEmpty());
        QCOMPARE(store->values, valuesBefore);
    }

    void clientFollowsTheSignedInUser()
    {
        store->values.insert("server", base());
        load();
        const auto before = session->client();
        QCOMPARE(session->client(), before);  // built once
        QVERIFY(!before->token());

        signIn("t1");
        const auto first = session->client();
        QVERIFY(first != before);
        QCOMPARE(first->token(), std::optional<QString>("t1"));
        QVERIFY(!before->token());

        signIn("t2", "Sara Ahmed");
        const auto second = session->client();
        QVERIFY(second != first);
        QCOMPARE(second->token(), std::optional<QString>("t2"));
        QCOMPARE(first->token(), std::optional<QString>("t1"));

        // The old client still works for whoever holds it, with its own token.
        server->onAdmin("GET", "me", FakeReply::json(200, Json::object()));
        QVERIFY(runTask(first->get("me")).ok());
        QVERIFY(runTask(second->get("me")).ok());
        const auto asked = server->requestsTo("GET", "/api/admin/me");
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked[0].header("Authorization"), QByteArray("Bearer t1"));
        QCOMPARE(asked[1].header("Authorization"), QByteArray("Bearer t2"));
    }

    void signOutWithAToken_data()
    {
        QTest::addColumn<QString>("message");  // kNone: no banner
        QTest::newRow("from the shell") << kNone;
        QTest::newRow("staff only") << kStaffOnly;
    }
    void signOutWithAToken()
    {
        QFETCH(QString, message);
        storeSignedIn("t0");
        store->values.insert("admin_theme:ali khan", "dark");
        load();
        const auto oldClient = session->client();
        QSignalSpy changed(session.get(), &Session::changed);

        const auto banner = message == kNone ? std::nullopt : std::optional<QString>(message);
        QVERIFY(runTask(session->signOut(banner)).ok());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(session->message(), banner);
        QVERIFY(!session->token());
        QVERIFY(!session->expiresAt());
        QCOMPARE(session->userType(), QString());
        QCOMPARE(session->fullName(), QString());
        QCOMPARE(session->server(), base());
        QVERIFY(session->client() != oldClient);
        QVERIFY(!session->client()->token());
        QCOMPARE(store->operations, (QStringList{"remove token", "remove expiresAt", "remove userType", "remove fullName"}));
        QCOMPARE(sortedKeys(store->values), (QStringList{"admin_theme:ali khan", "schoolCode", "schoolName", "server"}));
    }

    void signOutWithoutATokenDoesNothing()
    {
        storeSignedIn("t0");
        store->values.insert("expiresAt", expiryIn(-60));
        load();
        QSignalSpy changed(session.get(), &Session::changed);
        QVERIFY(runTask(session->signOut()).ok());
        QVERIFY(runTask(session->signOut(kStaffOnly)).ok());
        QCOMPARE(changed.count(), 0);
        QCOMPARE(session->message(), std::optional<QString>(kSessionEnded));
        QVERIFY(store->operations.isEmpty());
    }

    void signOutIgnoresStoreFailure()
    {
        storeSignedIn("t0");
        load();
        store->failAfter = 1;
        QSignalSpy changed(session.get(), &Session::changed);
        QVERIFY(runTask(session->signOut(kStaffOnly)).ok());
        QCOMPARE(changed.count(), 1);
        QVERIFY(!session->token());
        QCOMPARE(session->message(), std::optional<QString>(kStaffOnly));
        // The first removal went through; the rest were skipped after the failure.
        QCOMPARE(store->operations, (QStringList{"remove token", "remove expiresAt"}));
        QVERIFY(!store->values.contains("token"));
        QVERIFY(store->values.contains("userType"));
    }

    void forgetSchool_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("failing");
        QTest::addColumn<QString>("message");
        QTest::newRow("signed in") << true << false << kNone;
        QTest::newRow("after the session ended") << false << false << kSessionEnded;
        QTest::newRow("store failing") << true << true << kNone;
    }
    void forgetSchool()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, failing);
        QFETCH(QString, message);
        storeSignedIn("t0");
        if (!signedIn)
            store->values.insert("expiresAt", expiryIn(-60));
        store->values.insert("admin_theme:ali khan", "dark");
        store->values.insert("admin_campus:ali khan", "3");
        load();
        QCOMPARE(session->token().has_value(), signedIn);
        const QStringList keysBefore = sortedKeys(store->values);
        store->failing = failing;
        QSignalSpy changed(session.get(), &Session::changed);

        QVERIFY(runTask(session->forgetSchool()).ok());
        QCOMPARE(changed.count(), 1);
        QVERIFY(!session->token());
        QCOMPARE(session->fullName(), QString());
        QCOMPARE(session->server(), QString());
        QCOMPARE(session->schoolName(), QString());
        QVERIFY(!session->hasSchool());
        QCOMPARE(orNone(session->message()), message);
        if (failing) {
            QCOMPARE(sortedKeys(store->values), keysBefore);
        } else {
            QCOMPARE(store->operations, (QStringList{"remove token", "remove expiresAt", "remove userType",
                                                     "remove fullName", "remove server", "remove schoolName",
                                                     "remove schoolCode"}));
            QCOMPARE(sortedKeys(store->values), (QStringList{"admin_campus:ali khan", "admin_theme:ali khan"}));
        }
    }

    void twoUnauthorizedRepliesSignOutOnce()
    {
        storeSignedIn("t0");
        load();
        server->onAdmin("GET", "me", FakeReply::json(401, QByteArray(R"({"error":"Token expired"})")));
        const auto client = session->client();
        QSignalSpy changed(session.get(), &Session::changed);

        auto first = client->get("me");
        auto second = client->get("me");
        const auto firstResult = runTask(std::move(first));
        const auto secondResult = runTask(std::move(second));
        QCOMPARE(server->requestsTo("GET", "/api/admin/me").size(), 2);
        QCOMPARE(firstResult.apiMessage(), kSessionEnded);
        QCOMPARE(secondResult.apiMessage(), kSessionEnded);
        QCOMPARE(changed.count(), 1);
        QVERIFY(!session->token());
        QCOMPARE(session->message(), std::optional<QString>(kSessionEnded));
        QVERIFY(!store->values.contains("token"));
        QCOMPARE(session->server(), base());
    }

    void lateUnauthorizedLeavesTheNextUserSignedIn_data()
    {
        QTest::addColumn<bool>("signOutBetween");
        QTest::addColumn<bool>("inFlight");
        QTest::newRow("signed in again") << false << false;
        QTest::newRow("signed out and in again") << true << false;
        QTest::newRow("reply in flight across the sign-in") << false << true;
    }
    void lateUnauthorizedLeavesTheNextUserSignedIn()
    {
        QFETCH(bool, signOutBetween);
        QFETCH(bool, inFlight);
        store->values.insert("server", base());
        load();
        signIn("t1", "Ali Khan");
        const auto oldClient = session->client();
        server->onAdmin("GET", "me", FakeReply::json(401, QByteArray(R"({"error":"Token expired"})")).withDelay(inFlight ? 600 : 0));
        std::optional<QCoro::Task<Json>> pending;
        if (inFlight) {
            const int asked = server->requestCount();
            pending = oldClient->get("me");
            QVERIFY(server->waitForRequests(asked + 1));
        }
        if (signOutBetween)
            QVERIFY(runTask(session->signOut()).ok());
        signIn("t2", "Sara Ahmed");
        if (inFlight)
            QVERIFY(!pending->isReady());  // the 401 really comes after the new sign-in
        QSignalSpy changed(session.get(), &Session::changed);

        const auto result = inFlight ? runTask(std::move(*pending)) : runTask(oldClient->get("me"));
        QCOMPARE(result.apiMessage(), kSessionEnded);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(session->token(), std::optional<QString>("t2"));
        QCOMPARE(session->fullName(), QString("Sara Ahmed"));
        QVERIFY(!session->message());
        QCOMPARE(store->values.value("token"), QString("t2"));
        QCOMPARE(session->client()->token(), std::optional<QString>("t2"));
    }

    void connectSchool_data()
    {
        QTest::addColumn<bool>("byCode");
        QTest::addColumn<int>("failAfter");
        QTest::addColumn<int>("operations");
        QTest::addColumn<QStringList>("storedKeys");
        const QStringList all{"schoolCode", "schoolName", "server"};
        QTest::newRow("by address") << false << -1 << 3 << all;
        QTest::newRow("by code") << true << -1 << 3 << all;
        QTest::newRow("store fails after the server") << false << 1 << 2 << QStringList{"server"};
        QTest::newRow("store failing") << true << 0 << 1 << QStringList{};
    }
    void connectSchool()
    {
        QFETCH(bool, byCode);
        QFETCH(int, failAfter);
        QFETCH(int, operations);
        QFETCH(QStringList, storedKeys);
        server->addTenant({"GV1", "Green Valley", ""});
        TenantResolver::setDirectoryBase(base());
        // A start after an expired session at another school: the banner is up.
        store->values.insert("server", "https://old.example");
        store->values.insert("token", "t0");
        load();
        store->values.clear();
        QCOMPARE(session->message(), std::optional<QString>(kSessionEnded));
        const auto oldClient = session->client();
        store->failAfter = failAfter;
        QSignalSpy changed(session.get(), &Session::changed);

        QVERIFY(runTask(session->connectSchool(byCode ? "gv1" : base())).ok());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(session->server(), base());
        QCOMPARE(session->schoolName(), QString("Green Valley"));
        QVERIFY(!session->message());
        QVERIFY(session->client() != oldClient);
        QCOMPARE(session->client()->baseUrl(), base());
        QCOMPARE(store->operations, QStringList({"write server", "write schoolName", "write schoolCode"}).mid(0, operations));
        QCOMPARE(sortedKeys(store->values), storedKeys);
        if (storedKeys.size() == 3) {
            QCOMPARE(store->values.value("server"), base());
            QCOMPARE(store->values.value("schoolName"), QString("Green Valley"));
            QCOMPARE(store->values.value("schoolCode"), QString("GV1"));
        }
    }

    void connectSchoolKeepsTheToken()
    {
        server->addTenant({"GV1", "Green Valley", ""});
        storeSignedIn("t0");
        store->values.insert("server", "https://old.example");
        load();
        QVERIFY(runTask(session->connectSchool(base())).ok());
        QCOMPARE(session->server(), base());
        QCOMPARE(session->token(), std::optional<QString>("t0"));
        QCOMPARE(session->client()->token(), std::optional<QString>("t0"));
        QCOMPARE(store->values.value("token"), QString("t0"));
    }

    void failedLookupChangesNothing_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing typed") << "   " << "Please scan the QR code or type your school code.";
        QTest::newRow("unknown code") << "NOPE"
                                      << "We could not find a school with that code or address. Please check it and try again.";
    }
    void failedLookupChangesNothing()
    {
        QFETCH(QString, input);
        QFETCH(QString, message);
        server->addTenant({"GV1", "Green Valley", ""});
        TenantResolver::setDirectoryBase(base());
        store->values.insert("server", "https://old.example");
        store->values.insert("schoolName", "Old School");
        store->values.insert("token", "t0");
        load();
        const auto valuesBefore = store->values;
        const auto oldClient = session->client();
        QSignalSpy changed(session.get(), &Session::changed);

        QCOMPARE(runTask(session->connectSchool(input)).apiMessage(), message);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(session->server(), QString("https://old.example"));
        QCOMPARE(session->schoolName(), QString("Old School"));
        QCOMPARE(session->message(), std::optional<QString>(kSessionEnded));
        QCOMPARE(session->client(), oldClient);
        QVERIFY(store->operations.isEmpty());
        QCOMPARE(store->values, valuesBefore);
    }
};

QTEST_MAIN(SessionTest)
#include "tst_session.moc"
