// The signed-in state against the in-memory store and a scripted school server: what a
// start restores, what sign-in sends and keeps, who gets signed out by a 401, and that a
// token never reaches a school other than the one that issued it.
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
// Tests compare these texts word for word with Session::message() or with the error a request
// fails with, so a change of wording in the session has to be repeated here.
const QString kSessionEnded = "Your session has ended. Please sign in again.";
const QString kStaffOnly = "The admin app is for school staff only.";
// orNone() turns an empty optional into this text, so one QString column can hold both a message
// and its absence. A real value must not read the same.
const QString kNone = QStringLiteral("<none>");  // a table's way of saying "none"
// Expected alone when the sign-out asked for no banner, otherwise on a second line below that
// banner.
const QString kStoreRefused =
    "This computer's keyring refused to delete the saved sign-in. It may still be there at the next start.";
const QStringList kEarlierKeys{"server", "schoolName", "schoolCode", "token", "expiresAt", "userType", "fullName"};

// A negative argument gives a moment already past: expiryIn(-60) expired a minute ago. The text
// comes from Session::expiryText, so it can be compared directly with what the session makes of
// the value after a load.
QString expiryIn(qint64 seconds) { return Session::expiryText(QDateTime::currentDateTimeUtc().addSecs(seconds)); }

QString orNone(const std::optional<QString>& value) { return value.value_or(kNone); }

// QHash has no fixed order. Sorting makes the result comparable with a literal list, which must
// itself be in sorted order: "admin_campus:..." before "admin_theme:..." before "session".
QStringList sortedKeys(const QHash<QString, QString>& values)
{
    QStringList keys = values.keys();
    keys.sort();
    return keys;
}

// The answer to a successful login, valid for an hour from the moment it is built, so the token
// does not run out while a test is running.
FakeReply loginAnswer(const QString& token, const QString& fullName = "Ali Khan")
{
    return FakeReply::json(200, Json{{"token", token.toStdString()},
                                     {"expiresAt", expiryIn(3600).toStdString()},
                                     {"userType", "Admin"},
                                     {"fullName", fullName.toStdString()}});
}
}  // namespace

// Each test function, and each row of a table, runs between init() and cleanup() with its own
// server, store and session. The usual course is to seed the store, load, attach a QSignalSpy,
// act, then compare three things: the session in memory, the store's values and its log of
// operations. The spy comes after the load where the load's own changed signal must not count. A
// second Session on the same store stands for the next start of the app.
class SessionTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    // Shared with the session under test and with any second Session a test builds, so what the
    // first one wrote is what the second one reads.
    std::shared_ptr<MemoryStore> store;
    std::unique_ptr<Session> session;
    // The resolver's directory address as it was before the first test; cleanup() puts it back.
    QString directory;

    QString base() const { return server->baseUrl().toString(); }

    // The stored entry of a user signed in at the fake server, with an unexpired token.
    void storeSignedIn(const QString& token = "t0", const QString& expiresAt = QString())
    {
        // Written straight into the store's values, not through its operations, so seeding leaves
        // no trace in the log that tests compare.
        Json entry{{"server", base().toStdString()},
                   {"schoolName", "Green Valley"},
                   {"schoolCode", "GV1"},
                   {"token", token.toStdString()},
                   {"expiresAt", (expiresAt.isNull() ? expiryIn(3600) : expiresAt).toStdString()},
                   {"userType", "Admin"},
                   {"fullName", "Ali Khan"}};
        // Two special arguments are told apart here: a null expiresAt has already become an expiry
        // an hour ahead, while kNone removes the member, leaving a token whose end is unknown.
        if (expiresAt == kNone)
            entry.erase("expiresAt");
        store->values.insert("session", QString::fromStdString(entry.dump()));
    }
    // The same values under the separate keys an earlier version kept.
    void storeSignedInAsBefore(const QString& token = "t0")
    {
        // There is no "session" entry in this layout. That absence is what makes a load turn to
        // the separate keys; beside an entry they are ignored.
        store->values.insert("server", base());
        store->values.insert("schoolName", "Green Valley");
        store->values.insert("schoolCode", "GV1");
        store->values.insert("token", token);
        store->values.insert("expiresAt", expiryIn(3600));
        store->values.insert("userType", "Admin");
        store->values.insert("fullName", "Ali Khan");
    }
    // A member of the stored entry; kNone when there is no entry or no such member.
    QString stored(const char* key) const
    {
        if (!store->values.contains("session"))
            return kNone;
        // With exceptions switched off, text that is not JSON parses to a discarded value. That
        // value is not an object, so the next check reports kNone.
        const Json entry = Json::parse(store->values.value("session").toStdString(), nullptr, false);
        if (!entry.is_object() || !entry.contains(key))
            return kNone;
        // get<std::string>() throws for a member of another type, so a number or null written by
        // mistake breaks the test and does not pass for a missing member.
        return QString::fromStdString(entry[key].get<std::string>());
    }

    // Brings the session to the state after a start, for tests about what happens later. Seed the
    // store and set the expected school before calling it; switch on store failures afterwards if
    // the load itself is meant to succeed.
    void load()
    {
        QVERIFY(runTask(session->load()).ok());
        QVERIFY(session->ready());
        // Drops the operations of the load, so later comparisons such as {"write session"} see the
        // tested action alone.
        store->operations.clear();
    }

    void signIn(const QString& token, const QString& fullName = "Ali Khan")
    {
        // The answer has to be queued before the request goes out. The full name also serves as
        // the user name, which the scripted answer does not depend on.
        server->enqueueAdmin("POST", "login", loginAnswer(token, fullName));
        const auto result = runTask(session->signIn(fullName, "pw"));
        QVERIFY(result.ok());
        QCOMPARE(session->token(), std::optional<QString>(token));
    }

private slots:
    void initTestCase()
    {
        // Set before init() builds the first session. The 600 ms by which one test holds back a
        // reply stays well below both values.
        ApiClient::setDefaultLimits({std::chrono::seconds(5), std::chrono::seconds(5)});
        // The directory base is static state of the resolver, so a test that points it at its own
        // server would affect the ones after it unless the original is kept.
        directory = TenantResolver::directoryBase();
    }

    void init()
    {
        // A new server per test keeps queued answers, standing replies and the list of received
        // requests from leaking into the next one.
        server = std::make_unique<FakeServer>();
        store = std::make_shared<MemoryStore>();
        // Built but not loaded: ready() stays false until load() has run, which lets tests seed
        // the store first.
        session = std::make_unique<Session>(store);
    }
    void cleanup()
    {
        // Taken down in the reverse of init(), so the session and its client are gone before the
        // server they talk to.
        session.reset();
        store.reset();
        server.reset();
        // Undoes setDirectoryBase() of the tests that look schools up. It runs after failed tests
        // too, because Qt calls cleanup() for them as well.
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
        // A token whose end is unknown counts as ended, not as endless; the unreadable expiry
        // below is treated the same way.
        QTest::newRow("no expiry") << kNone << true << QString("t0") << false << kSessionEnded;
        QTest::newRow("unreadable expiry") << "next week" << true << QString("t0") << false << kSessionEnded;
        // Without a token there was no sign-in that could end, so no banner is expected although
        // the rest of the entry is intact.
        QTest::newRow("expiry but no token") << expiryIn(3600) << false << QString("t0") << false << kNone;
        // The expiry is fine here; the token alone ends the session. Sent in an Authorization
        // header, its line break would start a header line of its own.
        QTest::newRow("token with a line break") << expiryIn(3600) << true << QString("t0\r\nX-Campus-Id: 9") << false << kSessionEnded;
    }
    // Loads a stored entry and checks both sides of the result: the session in memory, and the
    // entry as the load left it. In the ended rows the school has to survive while token, user
    // type and name go.
    void loadRestoresOrEnds()
    {
        QFETCH(QString, expiresAt);
        QFETCH(bool, withToken);
        QFETCH(QString, token);
        QFETCH(bool, signedIn);
        QFETCH(QString, message);
        storeSignedIn(token, expiresAt);
        // Removes the token but leaves expiry, user type and name, so the row shows that these
        // alone do not make a sign-in.
        if (!withToken) {
            Json entry = Json::parse(store->values.value("session").toStdString());
            entry.erase("token");
            store->values.insert("session", QString::fromStdString(entry.dump()));
        }
        // A user's choices lie under keys of their own beside the entry, with the name in lower
        // case, so ending a session must not touch them.
        store->values.insert("admin_theme:ali khan", "dark");
        store->values.insert("admin_campus:ali khan", "2");
        // Attached before the load on purpose: a load that ends the session still announces itself
        // once, not once for loading and again for ending.
        QSignalSpy changed(session.get(), &Session::changed);

        QVERIFY(runTask(session->load()).ok());
        QVERIFY(session->ready());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(session->server(), base());
        QCOMPARE(session->schoolName(), QString("Green Valley"));
        QCOMPARE(orNone(session->message()), message);
        QCOMPARE(session->token().has_value(), signedIn);
        // In the signed-in case the client must carry the restored token as well, since requests
        // are sent through it and not through the session.
        if (signedIn) {
            QCOMPARE(session->userType(), QString("Admin"));
            QCOMPARE(session->fullName(), QString("Ali Khan"));
            // A round trip: the text made by expiryIn() is read into a date and must come out as
            // the same text, milliseconds included.
            QCOMPARE(Session::expiryText(*session->expiresAt()), expiresAt);
            QCOMPARE(session->client()->token(), std::optional<QString>("t0"));
            QCOMPARE(session->client()->baseUrl(), base());
        } else {
            QCOMPARE(session->userType(), QString());
            QCOMPARE(session->fullName(), QString());
            QVERIFY(!session->expiresAt());
            QVERIFY(!session->client()->token());
        }
        // A token that ends at load is gone from the store; the school and the choices stay.
        QCOMPARE(sortedKeys(store->values), (QStringList{"admin_campus:ali khan", "admin_theme:ali khan", "session"}));
        QCOMPARE(stored("server"), base());
        QCOMPARE(stored("token"), signedIn ? token : kNone);
        if (withToken)
            QCOMPARE(stored("fullName"), signedIn ? QString("Ali Khan") : kNone);
    }

    // With nothing stored the session still becomes ready and signals once, so whoever waits for
    // the start is not left waiting. No message appears, because nothing has ended.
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
        // Reading an empty store writes nothing back, not even an empty entry.
        QVERIFY(store->values.isEmpty());
    }

    void loadWithAFailingStoreKnowsNothing_data()
    {
        QTest::addColumn<int>("failAfter");  // -1: the store fails every operation
        QTest::addColumn<bool>("earlierKeys");
        QTest::newRow("failing store") << -1 << false;
        QTest::newRow("failing store, earlier keys") << -1 << true;
        // Reads in order: the entry, then server, schoolName, schoolCode, token, ...
        QTest::newRow("earlier keys, at the token") << 4 << true;
        // Seven reads succeed: the entry, server, schoolName, schoolCode, token, expiresAt and
        // userType. The eighth, fullName, fails. The token had been read by then and must still be
        // dropped. With 4, the failure hits the fifth read, the token itself.
        QTest::newRow("earlier keys, at the full name") << 7 << true;
    }
    // A store that cannot be read must not stop the start: the load succeeds, the session is
    // ready, and it counts as signed out.
    void loadWithAFailingStoreKnowsNothing()
    {
        QFETCH(int, failAfter);
        QFETCH(bool, earlierKeys);
        if (earlierKeys)
            storeSignedInAsBefore("t0");
        else
            storeSignedIn("t0");
        // A negative value fails the store from the first read on; a positive one lets that many
        // operations through first.
        if (failAfter < 0)
            store->failing = true;
        else
            store->failAfter = failAfter;
        QSignalSpy changed(session.get(), &Session::changed);

        QVERIFY(runTask(session->load()).ok());
        QVERIFY(session->ready());
        QCOMPARE(changed.count(), 1);
        // A sign-in is never half read: without everything, no token.
        QVERIFY(!session->token());
        QVERIFY(!session->client()->token());
        // In the rows that fail partway, the school's values were read before the failure and are
        // kept, so the user need not pick the school again. Where the first read fails, nothing is
        // known.
        QCOMPARE(session->server(), failAfter > 0 ? base() : QString());
        QCOMPARE(session->schoolName(), failAfter > 0 ? QString("Green Valley") : QString());
    }

    void unreadableEntryHoldsNothing_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("not JSON") << "server=https://a.example;token=t0";
        QTest::newRow("a list") << QString::fromStdString(Json::array({"https://a.example", "t0"}).dump());
        QTest::newRow("empty") << "";
        // One member of the wrong type spoils the whole entry: the token and its far-off expiry
        // would do by themselves, yet neither is taken.
        QTest::newRow("a number for the server") << R"({"server":5,"token":"t0","expiresAt":"2999-01-01T00:00:00Z"})";
    }
    // An entry that cannot be understood counts as an entry without content, not as a missing one.
    // The difference matters, because a missing entry would send the load to the earlier keys.
    void unreadableEntryHoldsNothing()
    {
        QFETCH(QString, entry);
        store->values.insert("session", entry);
        // Earlier keys beside an entry are never read again.
        store->values.insert("server", "https://old.example");
        store->values.insert("token", "t-old");
        QVERIFY(runTask(session->load()).ok());
        QVERIFY(!session->hasSchool());
        QVERIFY(!session->token());
        // The log proves the path and not just the result: the entry is read first, and the
        // token's old key is not asked for at all.
        QCOMPARE(store->operations.first(), QString("read session"));
        QVERIFY(!store->operations.contains("read token"));
    }

    void earlierKeysAreReadOnce_data()
    {
        QTest::addColumn<bool>("withServer");
        QTest::addColumn<bool>("refusingRemovals");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("signed in at its school") << true << false << true;
        // A token that cannot be tied to a school is dropped, since it might otherwise go to
        // whichever school is connected next.
        QTest::newRow("a token without its school") << false << false << false;
        QTest::newRow("store refusing deletions") << true << true << true;
        QTest::newRow("token without school, store refusing deletions") << false << true << false;
    }
    // The first load moves the separate keys into one "session" entry and removes them; a second
    // session then has to manage with the entry alone. The rows cover both a store that deletes
    // and one that refuses to.
    void earlierKeysAreReadOnce()
    {
        QFETCH(bool, withServer);
        QFETCH(bool, refusingRemovals);
        QFETCH(bool, signedIn);
        // What this version kept: the school's address is gone (a "Change" whose deletion of
        // the token was refused) or still there beside its token.
        storeSignedInAsBefore("t0");
        // Takes away the three school keys and leaves token, expiry, user type and name behind.
        if (!withServer) {
            store->values.remove("server");
            store->values.remove("schoolName");
            store->values.remove("schoolCode");
        }
        store->values.insert("admin_theme:ali khan", "dark");
        store->refusingRemovals = refusingRemovals;

        QVERIFY(runTask(session->load()).ok());
        QCOMPARE(session->token().has_value(), signedIn);
        QCOMPARE(session->hasSchool(), withServer);
        // The move is silent, even where a token without a school is dropped or the store refuses
        // to delete.
        QVERIFY(!session->message());
        QCOMPARE(stored("server"), withServer ? base() : kNone);
        QCOMPARE(stored("token"), signedIn ? QString("t0") : kNone);
        if (refusingRemovals) {
            // Kept where the store would not delete it, the earlier token is blanked.
            QCOMPARE(store->values.value("token"), QString());
        } else {
            // All seven separate keys are gone. The entry exists even when neither school nor
            // token was worth keeping, which is what spares the next start the old keys.
            QCOMPARE(sortedKeys(store->values), (QStringList{"admin_theme:ali khan", "session"}));
        }

        // The next start reads the entry only.
        store->operations.clear();
        // The first session is still alive, but only the store is shared, so this one knows no
        // more than a fresh start would.
        Session next(store);
        QVERIFY(runTask(next.load()).ok());
        // Exactly one read, also in the rows where the old keys could not be deleted and are still
        // in the store.
        QCOMPARE(store->operations, QStringList{"read session"});
        QCOMPARE(next.token().has_value(), signedIn);
        QCOMPARE(next.server(), withServer ? base() : QString());
    }

    // Follows one sign-in from the typed values to the request, the session and the store,
    // replacing a user who was signed in already.
    void signInSendsAndKeeps()
    {
        storeSignedIn("t0");
        load();
        QSignalSpy changed(session.get(), &Session::changed);
        // The answer gives its expiry with an offset: 14:30 at +05:00 is 09:30 UTC, the value
        // expected below in memory and in the store. A date already gone by does not stop the
        // sign-in; the expiry is judged at a load.
        server->enqueueAdmin("POST", "login",
                             FakeReply::json(200, QByteArray(R"({"token":"t1","expiresAt":"2025-01-31T14:30:00+05:00",)"
                                                             R"("userType":"Admin","fullName":"Sara Ahmed"})")));

        QVERIFY(runTask(session->signIn("  sara  ", "  p w  ")).ok());
        const auto logins = server->requestsTo("POST", "/api/admin/login");
        QCOMPARE(logins.size(), 1);
        // The user name loses its outer spaces; the password keeps them, since they may be part of
        // it. The bytes are compared exactly, so the order of members and the lack of spaces count
        // too.
        QCOMPARE(logins[0].body, QByteArray(R"({"userName":"sara","password":"  p w  "})"));
        // A new sign-in is never sent with the token of the one before.
        QVERIFY(!logins[0].hasHeader("Authorization"));

        QCOMPARE(changed.count(), 1);
        QCOMPARE(session->token(), std::optional<QString>("t1"));
        QCOMPARE(session->expiresAt(), std::optional<QDateTime>(QDateTime(QDate(2025, 1, 31), QTime(9, 30), Qt::UTC)));
        QCOMPARE(session->userType(), QString("Admin"));
        QCOMPARE(session->fullName(), QString("Sara Ahmed"));
        // The school and its sign-in go into the store as one entry, in one write.
        QCOMPARE(store->operations, QStringList{"write session"});
        QCOMPARE(stored("server"), base());
        QCOMPARE(stored("schoolName"), QString("Green Valley"));
        QCOMPARE(stored("token"), QString("t1"));
        // Stored in UTC with milliseconds, whatever form the server used.
        QCOMPARE(stored("expiresAt"), QString("2025-01-31T09:30:00.000Z"));
        QCOMPARE(stored("userType"), QString("Admin"));
        QCOMPARE(stored("fullName"), QString("Sara Ahmed"));
    }

    // Expiry texts a server may send, beside the form that must be stored. For the first row,
    // 02:00 at -03:30 is 05:30 UTC. What is absent, null or unreadable leads to no expiry at all,
    // while the sign-in itself still succeeds.
    void signInExpiry_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("stored");  // kNone: the key is deleted
        QTest::newRow("offset") << QByteArray(R"({"token":"t1","expiresAt":"2030-06-01T02:00:00-03:30"})")
                                << "2030-06-01T05:30:00.000Z";
        // A space in place of the T is accepted, and the fraction .25 is a quarter of a second,
        // hence .250.
        QTest::newRow("utc with fraction") << QByteArray(R"({"token":"t1","expiresAt":"2030-06-01 10:00:00.25Z"})")
                                           << "2030-06-01T10:00:00.250Z";
        // A time without zone is taken as this computer's local time. The expected text is worked
        // out at run time, so the row holds in any time zone.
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
        // This expiry equals none of the expected values, so if it survived the new sign-in, each
        // row would notice, above all those that expect none.
        storeSignedIn("t0", "2030-01-01T00:00:00.000Z");  // an earlier sign-in
        load();
        server->enqueueAdmin("POST", "login", FakeReply::json(200, answer));

        QVERIFY(runTask(session->signIn("sara", "pw")).ok());
        QCOMPARE(session->token(), std::optional<QString>("t1"));
        // The fetched column hides the method of the same name, hence the explicit this.
        QCOMPARE(this->stored("expiresAt"), stored);
        QCOMPARE(session->expiresAt() ? Session::expiryText(*session->expiresAt()) : kNone, stored);
        // The answers name no user, so the fields must be empty and not still hold "Ali Khan" from
        // the entry loaded before.
        QCOMPARE(session->userType(), QString());
        QCOMPARE(session->fullName(), QString());
    }

    // A token without an expiry is good for as long as the app runs, but the next start cannot
    // tell whether it still holds and ends the session.
    void signInWithoutExpiryEndsAtNextStart()
    {
        storeSignedIn("t0", kNone);
        load();
        server->enqueueAdmin("POST", "login", FakeReply::json(200, Json{{"token", "t1"}, {"fullName", "Sara"}}));
        QVERIFY(runTask(session->signIn("sara", "pw")).ok());
        QCOMPARE(session->token(), std::optional<QString>("t1"));
        // The load had put up the session-ended banner, because t0 has no expiry either. The
        // successful sign-in takes it down.
        QVERIFY(!session->message());

        Session next(store);
        QVERIFY(runTask(next.load()).ok());
        QVERIFY(!next.token());
        QCOMPARE(next.message(), std::optional<QString>(kSessionEnded));
        // Only the sign-in ends; the school stays, so the user has just the sign-in to repeat.
        QCOMPARE(next.server(), base());
        QCOMPARE(stored("token"), kNone);
        QCOMPARE(stored("fullName"), kNone);
    }

    // Three kinds of failure: a 200 whose body has the wrong shape gives a TypeError, an error
    // status gives an ApiException with a message for the user, and a 200 whose token holds
    // control characters is refused with a message of its own.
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
        // A 401 to a login speaks about the typed password, not about an ended session, so the
        // server's own text is shown here and not the session-ended message.
        QTest::newRow("401 with the server's text") << 401 << QByteArray(R"({"error":"Wrong user name or password."})")
                                                    << "Wrong user name or password.";
        QTest::newRow("401 without a body") << 401 << QByteArray()
                                            << "Something went wrong (code 401). Please try again.";
        QTest::newRow("423") << 423 << QByteArray() << "This account is locked. Try again later.";
        // A token that would write a header line of its own into every later request.
        const QString unusable = "The school server's sign-in answer cannot be used (its token holds control "
                                 "characters). Please contact the school.";
        // In a raw string literal \r\n stays as written. It is a JSON escape, so the line break
        // comes into being when the answer is parsed.
        QTest::newRow("line break in the token") << 200 << QByteArray(R"({"token":"t1\r\nX-Campus-Id: 9"})") << unusable;
        QTest::newRow("bare line feed in the token") << 200 << QByteArray(R"({"token":"t1\nX: 1"})") << unusable;
        QTest::newRow("other control in the token") << 200 << QByteArray(R"({"token":"t1\u0000"})") << unusable;
    }
    // A refused sign-in leaves the session as it was: no signal, no write, and the banner that was
    // up stays up.
    void failedSignInChangesNothing()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        // A start after an expired session: school known, banner shown.
        storeSignedIn("t0", expiryIn(-60));
        load();
        QCOMPARE(session->message(), std::optional<QString>(kSessionEnded));
        // Taken after the load, since the load itself removes the expired token from the entry.
        const auto valuesBefore = store->values;
        QSignalSpy changed(session.get(), &Session::changed);
        server->enqueueAdmin("POST", "login", FakeReply::json(status, body));

        const auto result = runTask(session->signIn("sara", "pw"));
        QVERIFY(!result.ok());
        // kNone in the table selects the check by exception type; any other text is compared as
        // the message.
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

    // A client keeps the token it was built with. Signing in replaces the session's client and
    // does not alter the old one, so a request still held by an earlier screen cannot go out under
    // the next user's name.
    void clientFollowsTheSignedInUser()
    {
        // The missing expiry makes the load end the session, which gives a first client without a
        // token.
        storeSignedIn("t0", kNone);
        load();
        const auto before = session->client();
        QCOMPARE(session->client(), before);  // built once
        QVERIFY(!before->token());

        signIn("t1");
        const auto first = session->client();
        QVERIFY(first != before);
        QCOMPARE(first->token(), std::optional<QString>("t1"));
        // The old client stays without a token even after the session has one; the same holds for
        // t1 after the second sign-in below.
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
    // Signing out removes the user but keeps the school and the choices. The banner is whatever
    // the caller passes, or none.
    void signOutWithAToken()
    {
        QFETCH(QString, message);
        storeSignedIn("t0");
        store->values.insert("admin_theme:ali khan", "dark");
        load();
        const auto oldClient = session->client();
        QSignalSpy changed(session.get(), &Session::changed);

        // Turns the table's kNone back into an empty optional, which is how a caller asks for no
        // banner.
        const auto banner = message == kNone ? std::nullopt : std::optional<QString>(message);
        QVERIFY(runTask(session->signOut(banner)).ok());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(session->message(), banner);
        QVERIFY(!session->token());
        QVERIFY(!session->expiresAt());
        QCOMPARE(session->userType(), QString());
        QCOMPARE(session->fullName(), QString());
        QCOMPARE(session->server(), base());
        // A new client is built here too, so code that fetches the client after the sign-out gets
        // one without the token.
        QVERIFY(session->client() != oldClient);
        QVERIFY(!session->client()->token());
        // Rewritten without the sign-in: nothing is deleted, so a store that refuses
        // deletions forgets it too.
        QCOMPARE(store->operations, QStringList{"write session"});
        QCOMPARE(sortedKeys(store->values), (QStringList{"admin_theme:ali khan", "session"}));
        QCOMPARE(stored("server"), base());
        QCOMPARE(stored("schoolCode"), QString("GV1"));
        QCOMPARE(stored("token"), kNone);
        QCOMPARE(stored("fullName"), kNone);
    }

    // With no token to give up, signOut() does nothing at all: no signal, no write, and the
    // message passed in the second call does not replace the session-ended banner.
    void signOutWithoutATokenDoesNothing()
    {
        storeSignedIn("t0", expiryIn(-60));
        load();
        QSignalSpy changed(session.get(), &Session::changed);
        QVERIFY(runTask(session->signOut()).ok());
        QVERIFY(runTask(session->signOut(kStaffOnly)).ok());
        QCOMPARE(changed.count(), 0);
        QCOMPARE(session->message(), std::optional<QString>(kSessionEnded));
        QVERIFY(store->operations.isEmpty());
    }

    void signOutWhenTheStoreRefuses_data()
    {
        QTest::addColumn<bool>("refusingEverything");  // else only deletions
        QTest::addColumn<QString>("banner");           // kNone: none asked
        QTest::newRow("deletions refused") << false << kNone;
        QTest::newRow("deletions refused, staff only") << false << kStaffOnly;
        QTest::newRow("everything refused") << true << kNone;
        QTest::newRow("everything refused, staff only") << true << kStaffOnly;
    }
    // Whatever the store does, the user is signed out in memory and the call succeeds. A refusal
    // by the store shows up in storeRefused() and in the message.
    void signOutWhenTheStoreRefuses()
    {
        QFETCH(bool, refusingEverything);
        QFETCH(QString, banner);
        storeSignedIn("t0");
        load();
        // Set after the load, which needs a working store to restore t0.
        store->refusingRemovals = true;
        store->failing = refusingEverything;
        QSignalSpy changed(session.get(), &Session::changed);

        QVERIFY(runTask(session->signOut(banner == kNone ? std::nullopt : std::optional<QString>(banner))).ok());
        QCOMPARE(changed.count(), 1);
        QVERIFY(!session->token());
        QVERIFY(!session->client()->token());
        // Refused deletions alone do no harm, because a sign-out rewrites the entry and deletes
        // nothing. Only a store that refuses writes as well keeps the token.
        const bool refused = refusingEverything;
        QCOMPARE(session->storeRefused(), refused);
        QString expected = banner;
        // With the staff-only banner the expected message has two lines: that banner first, then
        // the keyring text. Without a banner the keyring text stands alone.
        if (refused)
            expected = banner == kNone ? kStoreRefused : banner + "\n" + kStoreRefused;
        QCOMPARE(orNone(session->message()), expected);
        if (refused)
            return;  // the store kept what it had: nothing more can be done

        // Nothing of the sign-in is there at the next start.
        Session next(store);
        QVERIFY(runTask(next.load()).ok());
        QVERIFY(!next.token());
        QCOMPARE(next.server(), base());
        QCOMPARE(stored("token"), kNone);
    }

    void forgetSchool_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("refusal");  // "", "removals" or "everything"
        QTest::addColumn<QString>("message");
        QTest::newRow("signed in") << true << "" << kNone;
        // The banner that was up before outlives the change of school, as this row expects it
        // still to be there.
        QTest::newRow("after the session ended") << false << "" << kSessionEnded;
        QTest::newRow("deletions refused") << true << "removals" << kNone;
        QTest::newRow("store refusing everything") << true << "everything" << kStoreRefused;
    }
    // Forgetting the school removes the whole entry, not just the sign-in, and leaves the user's
    // choices. The fallbacks are tested in order: delete, else overwrite, else report the refusal.
    void forgetSchool()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, refusal);
        QFETCH(QString, message);
        // A null expiry means an hour ahead, so the session starts signed in; the other case is a
        // session that ended at the load.
        storeSignedIn("t0", signedIn ? QString() : expiryIn(-60));
        store->values.insert("admin_theme:ali khan", "dark");
        store->values.insert("admin_campus:ali khan", "3");
        load();
        QCOMPARE(session->token().has_value(), signedIn);
        const auto valuesBefore = store->values;
        // Both refusal rows block deletions; only "everything" makes the other operations fail
        // too.
        store->refusingRemovals = !refusal.isEmpty();
        store->failing = refusal == "everything";
        QSignalSpy changed(session.get(), &Session::changed);

        QVERIFY(runTask(session->forgetSchool()).ok());
        QCOMPARE(changed.count(), 1);
        QVERIFY(!session->token());
        QCOMPARE(session->fullName(), QString());
        QCOMPARE(session->server(), QString());
        QCOMPARE(session->schoolName(), QString());
        QVERIFY(!session->hasSchool());
        QCOMPARE(orNone(session->message()), message);
        QCOMPARE(session->storeRefused(), refusal == "everything");
        if (refusal == "everything") {
            // Nothing could be changed, so the entry still holds school and token, which is why
            // the message has to warn the user.
            QCOMPARE(store->values, valuesBefore);
        } else if (refusal == "removals") {
            // Refused a deletion, the entry is emptied instead.
            QCOMPARE(store->operations, (QStringList{"remove session", "write session"}));
            QCOMPARE(store->values.value("session"), QString("{}"));
        } else {
            QCOMPARE(store->operations, QStringList{"remove session"});
            QCOMPARE(sortedKeys(store->values), (QStringList{"admin_campus:ali khan", "admin_theme:ali khan"}));
        }
        // The next session must be able to read. In the "everything" row it then finds the school
        // again, exactly what the warning said might happen.
        store->failing = false;
        Session next(store);
        QVERIFY(runTask(next.load()).ok());
        QCOMPARE(next.hasSchool(), refusal == "everything");
    }

    // Several requests are often under way when a token runs out. The first 401 signs the user
    // out; the second must find nothing left to do and not signal again.
    void twoUnauthorizedRepliesSignOutOnce()
    {
        storeSignedIn("t0");
        load();
        server->onAdmin("GET", "me", FakeReply::json(401, QByteArray(R"({"error":"Token expired"})")));
        const auto client = session->client();
        QSignalSpy changed(session.get(), &Session::changed);

        // Both are started before either is awaited. A QCoro task runs from the moment it is
        // called, and one client sends both, so each request carries t0.
        auto first = client->get("me");
        auto second = client->get("me");
        const auto firstResult = runTask(std::move(first));
        const auto secondResult = runTask(std::move(second));
        QCOMPARE(server->requestsTo("GET", "/api/admin/me").size(), 2);
        // The caller gets the session-ended text and not the server's "Token expired", the same
        // wording as the session's banner.
        QCOMPARE(firstResult.apiMessage(), kSessionEnded);
        QCOMPARE(secondResult.apiMessage(), kSessionEnded);
        QCOMPARE(changed.count(), 1);
        QVERIFY(!session->token());
        QCOMPARE(session->message(), std::optional<QString>(kSessionEnded));
        QCOMPARE(stored("token"), kNone);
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
    // A 401 belongs to the token the request was sent with. Here it comes from the client of t1
    // while t2 is signed in, so it must not sign the second user out.
    void lateUnauthorizedLeavesTheNextUserSignedIn()
    {
        QFETCH(bool, signOutBetween);
        QFETCH(bool, inFlight);
        storeSignedIn("t0", kNone);
        load();
        signIn("t1", "Ali Khan");
        const auto oldClient = session->client();
        // The delay applies to the in-flight row only. It must leave enough time for the second
        // sign-in to finish before the 401 arrives, which is checked below.
        server->onAdmin("GET", "me", FakeReply::json(401, QByteArray(R"({"error":"Token expired"})")).withDelay(inFlight ? 600 : 0));
        std::optional<QCoro::Task<Json>> pending;
        if (inFlight) {
            // Counted relative to now, because the sign-in above has already made a request.
            // Waiting for one more ensures the old request has reached the server before the user
            // changes.
            const int asked = server->requestCount();
            pending = oldClient->get("me");
            QVERIFY(server->waitForRequests(asked + 1));
        }
        if (signOutBetween)
            QVERIFY(runTask(session->signOut()).ok());
        signIn("t2", "Sara Ahmed");
        if (inFlight)
            QVERIFY(!pending->isReady());  // the 401 really comes after the new sign-in
        // Attached after the second sign-in, so any signal counted here could come only from the
        // late 401.
        QSignalSpy changed(session.get(), &Session::changed);

        // In the other two rows the old client sends its request only now, after the second user
        // has signed in.
        const auto result = inFlight ? runTask(std::move(*pending)) : runTask(oldClient->get("me"));
        // The caller that asked with the old token still learns that its session is over; only the
        // session object stays untouched.
        QCOMPARE(result.apiMessage(), kSessionEnded);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(session->token(), std::optional<QString>("t2"));
        QCOMPARE(session->fullName(), QString("Sara Ahmed"));
        QVERIFY(!session->message());
        QCOMPARE(stored("token"), QString("t2"));
        QCOMPARE(session->client()->token(), std::optional<QString>("t2"));
    }

    void connectSchool_data()
    {
        QTest::addColumn<bool>("byCode");
        QTest::addColumn<bool>("failing");
        QTest::newRow("by address") << false << false;
        QTest::newRow("by code") << true << false;
        QTest::newRow("store failing") << true << true;
    }
    // Connecting by code and by address must lead to the same school. It also clears the banner
    // and replaces the client, which would otherwise keep pointing at the old address.
    void connectSchool()
    {
        QFETCH(bool, byCode);
        QFETCH(bool, failing);
        server->addTenant({"GV1", "Green Valley", ""});
        // Sends code lookups to the fake server, which knows the one school added above.
        TenantResolver::setDirectoryBase(base());
        // A start after an expired session at another school: the banner is up.
        store->values.insert("session", QString::fromStdString(Json{{"server", "https://old.example"}, {"token", "t0"}}.dump()));
        load();
        // Emptied so that whatever is in the store afterwards was put there by connectSchool().
        store->values.clear();
        QCOMPARE(session->message(), std::optional<QString>(kSessionEnded));
        const auto oldClient = session->client();
        store->failing = failing;
        QSignalSpy changed(session.get(), &Session::changed);

        // The code is typed in lower case while the school is registered as GV1, so case must not
        // matter.
        QVERIFY(runTask(session->connectSchool(byCode ? "gv1" : base())).ok());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(session->server(), base());
        QCOMPARE(session->schoolName(), QString("Green Valley"));
        QVERIFY(!session->message());
        QVERIFY(session->client() != oldClient);
        QCOMPARE(session->client()->baseUrl(), base());
        // Also true in the failing row: the log holds the attempt, although nothing was stored.
        QCOMPARE(store->operations, QStringList{"write session"});
        // A store that cannot save does not prevent connecting; the school is then known in memory
        // alone.
        if (failing) {
            QVERIFY(store->values.isEmpty());
        } else {
            QCOMPARE(sortedKeys(store->values), QStringList{"session"});
            QCOMPARE(stored("server"), base());
            QCOMPARE(stored("schoolName"), QString("Green Valley"));
            QCOMPARE(stored("schoolCode"), QString("GV1"));
            QCOMPARE(stored("token"), kNone);
        }
    }

    // The school's address is gone but the keyring refused to delete the token beside it:
    // the next school connected to never receives it.
    void aTokenNeverReachesAnotherSchool_data()
    {
        QTest::addColumn<bool>("earlierKeys");  // the values as this version's predecessor kept them
        QTest::addColumn<bool>("signOutFirst");
        QTest::newRow("Change") << false << false;
        QTest::newRow("sign out, then Change") << false << true;
        QTest::newRow("earlier keys, token left without its school") << true << false;
    }
    // Each row leaves the store as a change of school would with deletions refused, then starts
    // anew, connects to school B and looks at what B actually receives.
    void aTokenNeverReachesAnotherSchool()
    {
        QFETCH(bool, earlierKeys);
        QFETCH(bool, signOutFirst);
        // Declared before the session that connects to it, so it is destroyed after that session.
        FakeServer schoolB;
        schoolB.addTenant({"B1", "School B", ""});
        schoolB.onAdmin("GET", "me", FakeReply::json(200, Json{{"fullName", "B"}}));
        // Set ahead of everything else, so neither the sign-out, the change of school nor the next
        // load can delete anything.
        store->refusingRemovals = true;
        if (earlierKeys) {
            // A sign-out and "Change" of the earlier version: the address went, the token stayed.
            storeSignedInAsBefore("token-of-A");
            for (const char* key : {"server", "schoolName", "schoolCode"})
                store->values.remove(key);
        } else {
            storeSignedIn("token-of-A");
            load();
            QCOMPARE(session->token(), std::optional<QString>("token-of-A"));
            if (signOutFirst)
                QVERIFY(runTask(session->signOut()).ok());
            QVERIFY(runTask(session->forgetSchool()).ok());
            // Not a refusal in the session's eyes: the entry could not be deleted but was
            // overwritten, and the token went with it.
            QVERIFY(!session->storeRefused());
        }

        Session next(store);
        QVERIFY(runTask(next.load()).ok());
        QVERIFY(!next.hasSchool());
        QVERIFY(!next.token());
        QVERIFY(runTask(next.connectSchool(schoolB.baseUrl().toString())).ok());
        QVERIFY(!next.token());
        // The real proof is the request that reaches B; an empty token() in the session would not
        // show what the client sends.
        QVERIFY(runTask(next.client()->get("me")).ok());
        const auto asked = schoolB.requestsTo("GET", "/api/admin/me");
        QCOMPARE(asked.size(), 1);
        QVERIFY(!asked[0].hasHeader("Authorization"));
        QVERIFY(!store->values.value("session").contains("token-of-A"));
    }

    // Goes straight from one school to another without forgetSchool() in between. The sign-in
    // belongs to the first school and has to go from session, client and store.
    void connectSchoolStartsWithoutASignIn()
    {
        FakeServer schoolB;
        schoolB.addTenant({"B1", "School B", ""});
        storeSignedIn("t0");
        load();
        QVERIFY(runTask(session->connectSchool(schoolB.baseUrl().toString())).ok());
        QCOMPARE(session->server(), schoolB.baseUrl().toString());
        QVERIFY(!session->token());
        QVERIFY(!session->client()->token());
        QCOMPARE(stored("token"), kNone);
    }

    void failedLookupChangesNothing_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing typed") << "   " << "Please scan the QR code or type your school code.";
        QTest::newRow("unknown code") << "NOPE"
                                      << "We could not find a school with that code or address. Please check it and try again.";
    }
    // The lookup has to succeed before anything is given up. When it fails, the old school, the
    // client, the banner and the stored entry remain as they were.
    void failedLookupChangesNothing()
    {
        QFETCH(QString, input);
        QFETCH(QString, message);
        // The directory works and knows a school, so "NOPE" fails for being unknown and not
        // because the lookup could not be made.
        server->addTenant({"GV1", "Green Valley", ""});
        TenantResolver::setDirectoryBase(base());
        store->values.insert("session", QString::fromStdString(Json{{"server", "https://old.example"}, {"schoolName", "Old School"}, {"token", "t0"}}.dump()));
        load();
        // Taken after the load, which has already dropped t0 from the entry for lack of an expiry.
        const auto valuesBefore = store->values;
        const auto oldClient = session->client();
        QSignalSpy changed(session.get(), &Session::changed);

        QCOMPARE(runTask(session->connectSchool(input)).apiMessage(), message);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(session->server(), QString("https://old.example"));
        QCOMPARE(session->schoolName(), QString("Old School"));
        QCOMPARE(session->message(), std::optional<QString>(kSessionEnded));
        // The very same client object, so screens holding it and screens asking for it anew still
        // agree.
        QCOMPARE(session->client(), oldClient);
        QVERIFY(store->operations.isEmpty());
        QCOMPARE(store->values, valuesBefore);
    }
};

// Supplies main() with an application object, which the network requests and coroutines need for
// their events. As the Q_OBJECT class is defined in a .cpp file, its moc output has to be included
// below it.
QTEST_MAIN(SessionTest)
#include "tst_session.moc"
