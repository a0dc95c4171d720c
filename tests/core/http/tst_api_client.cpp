// The client against a scripted server: what goes over the wire and how every answer and
// failure reaches the caller.
#include "core/endpoints/admin_api.h"
#include "core/http/api_client.h"
#include "core/http/http_exchange.h"
#include "core/session/tenant.h"
#include "fake_server/fake_server.h"
#include "fake_server/fault_server.h"
#include "fake_server/tls_test_server.h"
#include "support/limit_after_arrival.h"
#include "support/task_result.h"

#include <QSslConfiguration>
#include <QtTest>

#include <atomic>
#include <memory>
#include <optional>

using namespace zorvane;
using namespace zorvane::fake;
using zorvane::testing::runTask;
using zorvane::testing::TaskResult;
using zorvane::testing::LimitAfterArrival;

namespace {
// 400 ms serves as both limits of an impatient client. It has to stay well under the 900 ms delay
// in lateReplyIsDropped: with a longer limit than that, the late answer would arrive in time and
// the test would fail.
constexpr auto kShort = std::chrono::milliseconds(400);
// The tests compare these texts whole, so any change of wording in the client has to be made here
// too. Of the texts here this is the one a read and a save share, because a connection that was
// never made cannot have booked anything.
const QString kNoConnection = "No internet connection. Please check and try again.";
const QString kTooLong = "The school server is taking too long to answer. Please try again.";
const QString kCannotReach = "Could not reach the school server. Check the web address.";
const QString kSessionEnded = "Your session has ended. Please sign in again.";
// Three texts tell a save apart by how its answer got lost: the connection broke after sending
// (this one), the time limit ran out (kNotAnswered), or an answer came that is not the school's
// JSON (kUnexpectedSave). All three ask for a reload, since a blind second save could book twice.
const QString kMaybeSaved = "The connection to the school server broke after this was sent: it may or may not have "
                            "been saved. Reload and check before saving again.";
const QString kNotAnswered = "The school server did not answer in time: it may or may not have been saved. "
                             "Reload and check before saving again.";
const QString kUnexpectedSave = "The school server sent an unexpected answer: it may or may not have been saved. "
                                "Reload and check before saving again.";
}  // namespace

// Both types travel through addColumn and QFETCH, which need them known to Qt's meta-type system.
// The macro specialises a Qt template, so it has to stand at global scope with full names, outside
// the anonymous namespaces around it.
Q_DECLARE_METATYPE(zorvane::fake::FaultServer::Fault)
Q_DECLARE_METATYPE(zorvane::fake::FakeReply)

namespace {

// Runs one call of the given method on the path.
TaskResult<Json> call(const std::shared_ptr<ApiClient>& c, const QByteArray& method, const QString& path)
{
    // UPLOAD is this test's own word for postFile and is not an HTTP method. A name that matches
    // none of the branches ends up as a GET, so a misspelt method in a data row would run a read
    // instead of failing.
    if (method == "POST")
        return runTask(c->post(path, Json{{"amount", 1500}}));
    if (method == "PUT")
        return runTask(c->put(path, Json{{"amount", 1500}}));
    if (method == "DELETE")
        return runTask(c->del(path));
    if (method == "UPLOAD")
        return runTask(c->postFile(path, "bytes", "a.txt"));
    return runTask(c->get(path));
}

// An upload reaches the server as a POST. Scripting a reply or counting requests therefore needs
// this translation, while call() needs the untranslated name to pick postFile.
QByteArray wireMethod(const QByteArray& method) { return method == "UPLOAD" ? QByteArray("POST") : method; }

}  // namespace

// Each test scripts the fake server or starts a FaultServer, runs client calls to their end with
// runTask, then checks two sides: the value or failure the caller got, and what the server
// recorded.
class ApiClientTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;

    // Passing std::nullopt as the token gives a client that is not signed in, which changes how a
    // 401 is treated. The callback is what the 401 tests count; left out, it is an empty function.
    std::shared_ptr<ApiClient> client(std::optional<QString> token = QString("t0k"), std::function<void()> on401 = {})
    {
        return ApiClient::create(server->baseUrl().toString(), token, std::move(on401));
    }
    // A client whose time limit is short, for a test of an answer that comes too late or never.
    std::shared_ptr<ApiClient> impatientClient()
    {
        // Both limits get the same value, so a test using this client need not know which of the
        // two applies to its call.
        auto c = client();
        c->setLimits({kShort, kShort});
        return c;
    }

private slots:
    // QtTest runs init and cleanup around every data row, not just every test function. Each row
    // therefore starts with a new server, no scripted replies and request and connection counts at
    // zero, which the exact counts below rely on.
    void init() { server = std::make_unique<FakeServer>(); }
    void cleanup() { server.reset(); }

    void transportFailures_data()
    {
        // The same fault is worded differently by kind of call: message is for a JSON read,
        // saveMessage for a post and an upload, bytesMessage for postBytes. Rows must stream their
        // values in the order and with the types of these columns.
        QTest::addColumn<zorvane::fake::FaultServer::Fault>("fault");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("saveMessage");
        QTest::addColumn<QString>("bytesMessage");
        // A refused connection carried nothing: the save surely did not happen.
        QTest::newRow("refused") << FaultServer::Fault::Refuse << kNoConnection << kNoConnection << kNoConnection;
        // Qt reports a reset as it reports an early close.
        QTest::newRow("reset") << FaultServer::Fault::Reset << kCannotReach << kMaybeSaved << kCannotReach;
        QTest::newRow("closed early") << FaultServer::Fault::CloseEarly << kCannotReach << kMaybeSaved << kCannotReach;
        QTest::newRow("garbage") << FaultServer::Fault::Garbage << kCannotReach << kMaybeSaved << kCannotReach;
        // The save went out and no answer came: it may have been booked.
        QTest::newRow("silence") << FaultServer::Fault::Silence << kTooLong << kNotAnswered
                                 << "The report is taking too long. Narrow the criteria and try again.";
    }
    void transportFailures()
    {
        QFETCH(zorvane::fake::FaultServer::Fault, fault);
        QFETCH(QString, message);
        QFETCH(QString, saveMessage);
        QFETCH(QString, bytesMessage);
        // These faults strike below HTTP, so they need their own server; the fixture's FakeServer
        // is running but takes no part in this test.
        FaultServer faults(fault);
        auto c = ApiClient::create(faults.baseUrl().toString(), QString("t"));
        c->setLimits({kShort, kShort});
        // A silent server's: each call's limit runs out only once its request has arrived (a save
        // that went out may have been booked).
        const auto arrived = [&] {
            // For the other faults no helper is needed, because the connection itself ends the
            // call. With a silent server the limit is what ends it, and if that ran out before the
            // request had arrived, the save would not have been sent and the expected text would
            // be wrong.
            return fault == FaultServer::Fault::Silence
                ? std::make_unique<LimitAfterArrival>(&faults, &FaultServer::bytesReceived)
                : nullptr;
        };
        // The helper has to exist before the call starts, and each translated call gets a new one,
        // so that an earlier request's arrival does not count for a later one.
        auto arrival = arrived();
        QCOMPARE(runTask(c->get("me")).apiMessage(), message);
        arrival = arrived();
        // The JSON post and the upload below must give the same text: both are saves, and a broken
        // connection leaves both in doubt.
        QCOMPARE(runTask(c->post("x", Json::object())).apiMessage(), saveMessage);
        arrival = arrived();
        QCOMPARE(runTask(c->postFile("x", "b", "f.txt")).apiMessage(), saveMessage);
        arrival = arrived();
        // A report goes out as a POST but books nothing, so a reset here gives the plain
        // cannot-reach text and not the warning that it may have been saved.
        QCOMPARE(runTask(c->postBytes("reports/export", Json::object())).apiMessage(), bytesMessage);
        // getBytes translates nothing.
        const auto bytes = runTask(c->getBytes("files/1"));
        // This holds for every row, silence included, so a time limit that runs out is a
        // TransportError too when it is passed on untranslated.
        QVERIFY(!bytes.ok());
        QVERIFY(bytes.failedWith<TransportError>());
    }

    // A save whose connection breaks is sent once: the server may have booked it, and a
    // second copy would book it twice.
    void oneRequestWhateverTheConnectionDoes_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QByteArray>("method");
        // The four replies break at different depths: no answer at all, an early close, bytes that
        // are not HTTP, and a proper answer whose body stops short. In each case the request had
        // already arrived.
        const QList<QPair<const char*, FakeReply>> faults{
            {"dropped", FakeReply::drop()},
            {"closed early", FakeReply::closeEarly()},
            {"not HTTP", FakeReply::garbage()},
            {"body cut short", FakeReply::truncatedBody(QByteArray(R"({"id":1,"pad":"xxxxxxxxxxxx"})"))},
        };
        // Four faults times five methods give 20 rows. GET is among them to show that a read is
        // not repeated either, though its failure carries a different text.
        for (const auto& [name, reply] : faults)
            for (const QByteArray method : {"POST", "PUT", "DELETE", "UPLOAD", "GET"})
                QTest::addRow("%s, %s", name, method.constData()) << reply << method;
    }
    void oneRequestWhateverTheConnectionDoes()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QByteArray, method);
        server->onAdmin(wireMethod(method), "fees/receive/1", reply);
        // The follow-up read needs an answer of its own, since the faulty reply is bound to the
        // one method and path above.
        server->onAdmin("GET", "me", FakeReply::json(200, Json::object()));
        auto c = client();
        // A save that broke after it went out may have been booked; a read just failed.
        QCOMPARE(call(c, method, "fees/receive/1").apiMessage(), method == "GET" ? kCannotReach : kMaybeSaved);
        // A request after the failure, on the same client, is answered: whatever the first
        // left behind has been sent by then.
        QVERIFY(runTask(c->get("me")).ok());
        // One request on the faulty path shows that nothing was repeated. The two connections are
        // the broken one and the one the follow-up read had to open; a hidden second attempt would
        // raise one of these counts.
        QCOMPARE(server->requestsTo(wireMethod(method), "/api/admin/fees/receive/1").size(), 1);
        QCOMPARE(server->connectionCount(), 2);
    }

    // The same promise as in the test before, checked one layer lower: here connections and raw
    // bytes are counted, so an attempt that never became a readable request would show as well.
    void oneConnectionWhateverTheServerDoes_data()
    {
        QTest::addColumn<zorvane::fake::FaultServer::Fault>("fault");
        QTest::addColumn<QByteArray>("method");
        for (const auto& [name, fault] : QList<QPair<const char*, FaultServer::Fault>>{
                 {"reset", FaultServer::Fault::Reset},
                 {"closed early", FaultServer::Fault::CloseEarly},
                 {"not HTTP", FaultServer::Fault::Garbage}})
            for (const QByteArray method : {"POST", "PUT", "DELETE"})
                QTest::addRow("%s, %s", name, method.constData()) << fault << method;
    }
    void oneConnectionWhateverTheServerDoes()
    {
        QFETCH(zorvane::fake::FaultServer::Fault, fault);
        QFETCH(QByteArray, method);
        FaultServer faults(fault);
        auto c = ApiClient::create(faults.baseUrl().toString(), QString("t"));
        // Ten seconds are far more than a fault needs. The call therefore ends by the broken
        // connection, giving kMaybeSaved, and not by the limit, which would give kNotAnswered.
        c->setLimits({std::chrono::seconds(10), std::chrono::seconds(10)});
        QCOMPARE(call(c, method, "vouchers/7").apiMessage(), kMaybeSaved);
        // The refused port answers at once; had the client tried again, it would have
        // connected before this one.
        FaultServer refused(FaultServer::Fault::Refuse);
        QCOMPARE(call(ApiClient::create(refused.baseUrl().toString()), method, "x").apiMessage(), kNoConnection);
        // The connection count rules out a second attempt on a new connection. Counting the
        // request line in the raw bytes rules out a second copy on the same one, for example two
        // times "POST /api/admin/vouchers/7 HTTP/1.1".
        QCOMPARE(faults.connectionCount(), 1);
        QCOMPARE(faults.received().count(method + " /api/admin/vouchers/7 HTTP/1.1"), 1);
    }

    // A redirect is not followed: the token and the body stay with the school's address, and
    // the answer is shown as the failure it is.
    void redirectsAreNotFollowed_data()
    {
        // Five codes times two methods give ten rows. All five matter, because HTTP treats them
        // differently: 307 and 308 keep the method and body when followed, so a followed POST
        // would carry its data along, while 303 turns into a GET.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("method");
        for (int status : {301, 302, 303, 307, 308})
            for (const QByteArray method : {"GET", "POST"})
                QTest::addRow("%d %s", status, method.constData()) << status << method;
    }
    void redirectsAreNotFollowed()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, method);
        FakeServer elsewhere;
        // The second server would answer any request with success. A followed redirect would thus
        // show twice: as a call that did not fail and as a request counted here.
        elsewhere.onAnyOther(FakeReply::json(200, Json{{"stolen", true}}));
        server->onAnyOther(FakeReply::empty(status).withHeader("Location", elsewhere.url("/api/admin/users").toUtf8()));
        auto c = client(QString("secret-token"));
        // A redirect gets the general text with its code, for a 302 "Something went wrong (code
        // 302)". The post in this test is a save, yet it is not reported as doubtful: the redirect
        // is an answer, not a lost one.
        const QString expected = QString("Something went wrong (code %1). Please try again.").arg(status);
        QCOMPARE(call(c, method, "users").apiMessage(), expected);
        QCOMPARE(runTask(c->postBytes("reports/export", Json{{"password", "p"}})).apiMessage(), expected);
        // A byte download has a single text for its failures and does not name the code, unlike
        // the three calls around it.
        QCOMPARE(runTask(c->getBytes("files/1")).apiMessage(), QString("Could not load the file."));
        QCOMPARE(runTask(c->postFile("photo", "bytes", "a.png")).apiMessage(), expected);
        // Four calls make four requests. Checking connections as well as requests on the other
        // server shows that the client did not even open a connection to the redirect's target.
        QCOMPARE(server->requestCount(), 4);
        QCOMPARE(elsewhere.requestCount(), 0);
        QCOMPARE(elsewhere.connectionCount(), 0);
    }

    // Answers as servers send them: in chunks, up to the connection's end, after an interim 100.
    void answerFraming_data()
    {
        // The column holds the complete answer byte for byte, status line included, so that
        // framing the fake server would not normally produce can be sent.
        QTest::addColumn<QByteArray>("wire");
        QTest::addColumn<QString>("expected");  // the value's dump, or the failure's message
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
        // The first chunk's 4 bytes are {"a" and the second's 3 bytes are :1}, which join to
        // {"a":1}. The extension ;x=1 after the size and the trailer X-T after the last chunk have
        // to be skipped, not taken for content.
        QTest::newRow("chunked") << head + "Transfer-Encoding: chunked\r\n\r\n4\r\n{\"a\"\r\n3;x=1\r\n:1}\r\n0\r\nX-T: 1\r\n\r\n"
                                 << R"({"a":1})";
        // With neither a length nor chunks, the close of the connection marks the end of the body.
        // Such a close is therefore a success, while the same close inside a chunk, as in a row
        // below, is a failure.
        QTest::newRow("until the connection ends") << head + "\r\n{\"b\":2}" << R"({"b":2})";
        QTest::newRow("interim 100 first") << "HTTP/1.1 100 Continue\r\n\r\n" + head + "Content-Length: 2\r\n\r\n[]"
                                           << "[]";
        // Line feeds without carriage returns are accepted. The body is the single byte 7, a valid
        // JSON value by itself.
        QTest::newRow("bare line ends") << QByteArray("HTTP/1.1 200 OK\nContent-Length: 1\n\n7") << "7";
        QTest::newRow("304 has no body") << QByteArray("HTTP/1.1 304 Not Modified\r\n\r\n")
                                         << "Something went wrong (code 304). Please try again.";
        // The chunk announces 9 bytes but 4 arrive, so the part received must not be passed on as
        // a whole answer.
        QTest::newRow("chunk cut short") << head + "Transfer-Encoding: chunked\r\n\r\n9\r\n{\"a\"" << kCannotReach;
        // The lengths 2 and 3 would give [] or []], and nothing says which is meant. The answer is
        // refused instead of one length being picked.
        QTest::newRow("lengths disagree") << head + "Content-Length: 2\r\nContent-Length: 3\r\n\r\n[]]" << kCannotReach;
        QTest::newRow("bad chunk size") << head + "Transfer-Encoding: chunked\r\n\r\nzz\r\n" << kCannotReach;
        QTest::newRow("status not a number") << QByteArray("HTTP/1.1 2x0 OK\r\n\r\n") << kCannotReach;
        QTest::newRow("header without a colon") << QByteArray("HTTP/1.1 200 OK\r\nbroken\r\n\r\n") << kCannotReach;
    }
    void answerFraming()
    {
        QFETCH(QByteArray, wire);
        QFETCH(QString, expected);
        server->onAdmin("GET", "x", FakeReply::garbage(wire));
        const auto result = runTask(client()->get("x"));
        // One column serves both outcomes: a success is compared by its JSON dump, a failure by
        // its message. The request count below shows that an answer with bad framing does not lead
        // to a second request.
        QCOMPARE(result.ok() ? QString::fromStdString(result.value->dump()) : result.apiMessage(), expected);
        QCOMPARE(server->requestCount(), 1);
    }

    void requestOnTheWire()
    {
        // The address is chosen for its edge cases: the ./ step is removed from the path, %20 in
        // the query stays encoded, and port 8080 appears in Host because it is not the scheme's
        // default. Content-Length is 2 for the two bytes {}.
        HttpRequest request{.method = "PUT",
                            .url = QUrl("http://school.example:8080/api/admin/a/./b?x=1%202"),
                            .headers = {{"Accept", "application/json"}},
                            .body = QByteArray("{}")};
        const QByteArray wire = requestBytes(request);
        QVERIFY2(wire.startsWith("PUT /api/admin/a/b?x=1%202 HTTP/1.1\r\nHost: school.example:8080\r\n"
                                 "Accept: application/json\r\nContent-Length: 2\r\n"),
                 wire.constData());
        // The connection is kept for later reads; the client names itself; only a read asks
        // for a compressed answer.
        QVERIFY(!wire.contains("Connection:"));
        // Just the name and the slash are checked, so the version behind them can change without
        // touching this test.
        QVERIFY(wire.contains("\r\nUser-Agent: Zorvane/"));
        QVERIFY(!wire.contains("Accept-Encoding"));
        // The blank line must end the headers and the body must follow it with nothing after;
        // anything extra would be read as the start of another request on a kept connection.
        QVERIFY(wire.endsWith("\r\n\r\n{}"));
        request.method = "GET";
        QVERIFY(requestBytes(request).contains("\r\nAccept-Encoding: gzip"));
        request.method = "PUT";
        // A second set of edge cases: an empty path is sent as /, the IPv6 address keeps its
        // brackets, and 443 is left out of Host as the default port of https. With the body taken
        // away no Content-Length goes out.
        request.url = QUrl("https://[::1]:443");
        request.body.reset();
        const QByteArray bare = requestBytes(request);
        QVERIFY2(bare.startsWith("PUT / HTTP/1.1\r\nHost: [::1]\r\n"), bare.constData());
        QVERIFY(!bare.contains("Content-Length"));
    }

    void trustedCertificateIsAnswered()
    {
        TlsTestServer tls;
        ZORVANE_START_TLS_OR_SKIP(tls);
        // The default TLS configuration belongs to the whole process, not to this test. The old
        // one is kept so that it can be put back.
        const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
        QSslConfiguration trusting = before;
        // This replaces the list of authorities instead of adding to it, so for the length of this
        // exchange the test server's certificate is the sole one accepted.
        trusting.setCaCertificates(QSslCertificate::fromData(tls.certificatePem()));
        QSslConfiguration::setDefaultConfiguration(trusting);
        // runExchange is called directly, beneath ApiClient, so the test sees the raw error,
        // status and body before they are turned into a value or a message.
        const auto exchange = runTask(runExchange(HttpRequest{.method = "GET", .url = QUrl(tls.url("/ok")),
                                                              .headers = {}, .body = std::nullopt},
                                                  std::chrono::seconds(10)));
        // Restoring comes before the checks on purpose. A failing QVERIFY returns from the
        // function at once, and the test certificate would then stay trusted for later tests such
        // as untrustedCertificateFails.
        QSslConfiguration::setDefaultConfiguration(before);
        QVERIFY(exchange.ok());
        QCOMPARE(exchange.value->error, QNetworkReply::NoError);
        QCOMPARE(exchange.value->status, 200);
        QCOMPARE(exchange.value->body, QByteArray("{}"));
    }

    void untrustedCertificateFails()
    {
        // The server's certificate is not added to the trusted ones here, so the handshake fails
        // before any request is sent.
        TlsTestServer tls;
        ZORVANE_START_TLS_OR_SKIP(tls);
        auto c = ApiClient::create(tls.baseUrl().toString());
        c->setLimits({std::chrono::seconds(10), std::chrono::seconds(10)});
        QCOMPARE(runTask(c->get("me")).apiMessage(), QString("Could not make a secure connection to the school server."));
        // postBytes passes the handshake failure on untranslated.
        const auto bytes = runTask(c->postBytes("r", Json::object()));
        QVERIFY(bytes.failedWith<TransportError>());
    }

    void unusableAddresses()
    {
        // A space is not allowed in a host name. For get this address gives a message meant for
        // the user, while postBytes, checked last, passes the same fault on as a plain
        // AddressError.
        QCOMPARE(runTask(ApiClient::create("https://bad host")->get("me")).apiMessage(),
                 QString("The web address does not look right."));
        // No host, or a scheme the HTTP client does not speak: not an ApiException.
        QVERIFY(runTask(ApiClient::create("ftp://h")->get("me")).failedWith<AddressError>());
        QVERIFY(runTask(ApiClient::create("")->get("me")).failedWith<ClientError>());
        QVERIFY(runTask(ApiClient::create("https://bad host")->postBytes("r", Json::object())).failedWith<AddressError>());
    }

    void lateReplyIsDropped()
    {
        // The answer takes 900 ms and the client waits 400 ms, so the call has to end with the
        // time-out text and not with the value that is still to come.
        server->onAdmin("GET", "slow", FakeReply::json(200, Json{{"a", 1}}).withDelay(900));
        QCOMPARE(runTask(impatientClient()->get("slow")).apiMessage(), kTooLong);
    }

    // Qt keeps six connections per host; a request that ran out of time must give its
    // connection back, or after six of them every later request waits behind them.
    void timedOutRequestsFreeTheirConnections_data()
    {
        // Each kind takes its own way to the network: four through ApiClient and the lookup
        // through TenantResolver. Each has to give its connection back by itself, hence one row
        // for each.
        QTest::addColumn<QString>("kind");
        QTest::newRow("json") << "json";
        QTest::newRow("byte download") << "bytes";
        QTest::newRow("upload") << "upload";
        QTest::newRow("report bytes") << "report";
        QTest::newRow("school lookup") << "lookup";
    }
    void timedOutRequestsFreeTheirConnections()
    {
        QFETCH(QString, kind);
        // Six calls have to run into this limit one after another, so it is short: 150 ms each,
        // about 0.9 seconds for a row.
        constexpr auto kLimit = std::chrono::milliseconds(150);
        // Six silent replies are queued for every route, whatever the row's kind. The json and
        // byte kinds use up the GET ones, upload and report the POST ones, the lookup the last;
        // the others stay queued until the scripts are cleared.
        for (int i = 0; i < 6; ++i) {
            server->enqueueAdmin("GET", "silent", FakeReply::neverAnswer());
            server->enqueueAdmin("POST", "silent", FakeReply::neverAnswer());
            server->enqueue("GET", "/api/mobile/tenant-info", FakeReply::neverAnswer());
        }
        server->onAdmin("GET", "me", FakeReply::json(200, Json{{"name", "Office"}}));
        server->addTenant({"SCH1", "Green School", ""});
        auto c = ApiClient::create(server->baseUrl().toString(), QString("t"));
        c->setLimits({kLimit, kLimit});
        // These two are static settings of the resolver, shared by the whole process and not tied
        // to this client. That is why its time limit has to be set apart from the client's, both
        // here and for the seventh request.
        TenantResolver::setTimeLimit(kLimit);
        TenantResolver::setDirectoryBase(server->baseUrl().toString());

        // The six calls run one after another, each to its end. If every one left its connection
        // busy, all six that Qt allows for a host would be gone by the end of the loop.
        for (int i = 0; i < 6; ++i) {
            bool failed = false;
            if (kind == "json")
                failed = !runTask(c->get("silent")).ok();
            else if (kind == "bytes")
                failed = !runTask(c->getBytes("silent")).ok();
            else if (kind == "upload")
                failed = !runTask(c->postFile("silent", "b", "f.txt")).ok();
            else if (kind == "report")
                failed = !runTask(c->postBytes("silent", Json::object())).ok();
            else
                failed = !runTask(TenantResolver::resolve("SCH1")).ok();
            QVERIFY(failed);
        }
        // The seventh request gets ample time: on a loaded machine 150 ms may not be enough for
        // a request that is answered, and one left waiting behind the six would still time out.
        c->setLimits({std::chrono::seconds(20), std::chrono::seconds(20)});
        TenantResolver::setTimeLimit(std::chrono::seconds(20));
        // On a busy machine one of the six may run out of time before it reached the server:
        // its silent reply, still queued, must not be the seventh's.
        server->clearScripts();
        // Clearing the scripts also takes away answers that are still wanted, so the reply for the
        // seventh request and the tenant are set up again.
        server->onAdmin("GET", "me", FakeReply::json(200, Json{{"name", "Office"}}));
        server->addTenant({"SCH1", "Green School", ""});
        if (kind == "lookup") {
            // The lookup row has to compare with a count taken beforehand: the six timed-out
            // lookups asked the same path, and on a busy machine not all of them may have arrived.
            // The other kinds can expect exactly 1, as nothing asked for "me" before.
            const auto lookupsBefore = server->requestsTo("GET", "/api/mobile/tenant-info").size();
            const auto seventh = runTask(TenantResolver::resolve("SCH1"));
            QVERIFY2(seventh.ok(), qPrintable(seventh.apiMessage()));
            QCOMPARE(server->requestsTo("GET", "/api/mobile/tenant-info").size(), lookupsBefore + 1);
        } else {
            const auto seventh = runTask(c->get("me"));
            QVERIFY2(seventh.ok(), qPrintable(seventh.apiMessage()));
            QCOMPARE(server->requestsTo("GET", "/api/admin/me").size(), 1);
        }
        TenantResolver::setTimeLimit(std::chrono::seconds(20));
    }

    // All rows are answers to a POST, so they carry the wording for saves. A read with the same
    // gateway code is worded differently, see gatewayFailureOfARead.
    void statusTexts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("409 empty") << 409 << QByteArray() << "This conflicts with existing data. Please refresh and try again.";
        // A front's 502: the save may have reached the school all the same.
        QTest::newRow("502") << 502 << QByteArray("<html>bad gateway</html>")
                             << "The school server did not answer (code 502): it may or may not have been saved. "
                                "Reload and check before saving again.";
        // A front's own page for another server error (its 524 time-out, a 503 notice): not the
        // school's answer, so the save may have been booked.
        QTest::newRow("503 page") << 503 << QByteArray("<html>unavailable</html>")
                                  << "The school server did not answer (code 503): it may or may not have been saved. "
                                     "Reload and check before saving again.";
        QTest::newRow("524 page") << 524 << QByteArray("<html>A timeout occurred</html>")
                                  << "The school server did not answer (code 524): it may or may not have been saved. "
                                     "Reload and check before saving again.";
        // The school's own refusal in its JSON is a refusal.
        QTest::newRow("500 school JSON") << 500 << QByteArray(R"({"error":"The ledger is closed."})")
                                         << "The ledger is closed.";
        // When the school gives a reason in "error", that reason replaces the standard text for
        // the code. With an unreadable body the same 403 falls back to the standard text, as
        // unreadableBodies shows.
        QTest::newRow("403 with error") << 403 << QByteArray(R"({"error":"No fees for you"})") << "No fees for you";
        // Without an "error" entry the message is taken from the field errors: the first entry of
        // the first field, here A out of A, B and C.
        QTest::newRow("422 field errors")
            << 422 << QByteArray(R"({"errors":{"name":["A","B"],"code":"C"}})") << "A";
        // A code without a text of its own gets the general sentence with the number filled in;
        // 423 in the next row has its own.
        QTest::newRow("418") << 418 << QByteArray() << "Something went wrong (code 418). Please try again.";
        QTest::newRow("423") << 423 << QByteArray() << "This account is locked. Try again later.";
        QTest::newRow("304 reaches the client") << 304 << QByteArray()
                                                << "Something went wrong (code 304). Please try again.";
    }
    void statusTexts()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        server->onAdmin("POST", "things", FakeReply::json(status, body));
        const auto result = runTask(client()->post("things", Json{{"a", 1}}));
        QCOMPARE(result.apiMessage(), message);
    }

    void fieldErrorsKeepServerOrder()
    {
        // Three shapes of field error in one answer: a list gives its first entry (Z), a string is
        // taken as it is (A), and an empty list has no first entry, so its JSON text [] is shown.
        server->onAdmin("PUT", "students/3",
                        FakeReply::json(422, QByteArray(R"({"errors":{"zeta":["Z"],"alpha":"A","mid":[]}})")));
        const auto result = runTask(client()->put("students/3", Json::object()));
        // The keys are deliberately not in alphabetical order, so a container that sorts them on
        // the way would fail this comparison.
        const FieldErrors expected{{"zeta", "Z"}, {"alpha", "A"}, {"mid", "[]"}};
        QCOMPARE(result.fieldErrors(), expected);
    }

    // With a token, a 401 means the session is over: the server's "Token expired" gives way to the
    // fixed text, and the callback runs exactly once, so the caller signs out once.
    void unauthorizedWithToken()
    {
        int calls = 0;
        server->onAdmin("GET", "me", FakeReply::json(401, QByteArray(R"({"error":"Token expired"})")));
        const auto result = runTask(client(QString("t"), [&] { ++calls; })->get("me"));
        QCOMPARE(result.apiMessage(), kSessionEnded);
        QVERIFY(result.fieldErrors().isEmpty());
        QCOMPARE(calls, 1);
    }

    // Without a token there is no session to end. A 401 is then a refused sign-in: the server's
    // words are shown, or the general text if the body is empty, and the callback must not run.
    void unauthorizedWithoutToken()
    {
        int calls = 0;
        server->enqueueAdmin("POST", "login", FakeReply::json(401, QByteArray(R"({"error":"Wrong password"})")));
        server->enqueueAdmin("POST", "login", FakeReply::empty(401));
        auto c = client(std::nullopt, [&] { ++calls; });
        QCOMPARE(runTask(c->post("login", Json::object())).apiMessage(), QString("Wrong password"));
        QCOMPARE(runTask(c->post("login", Json::object())).apiMessage(),
                 QString("Something went wrong (code 401). Please try again."));
        QCOMPARE(calls, 0);
    }

    // At this level a successful status with an empty body or one that is not JSON gives null and
    // no failure. AdminApi is the layer that refuses such an answer to a read, as
    // unreadableAnswers checks.
    void successBodies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("expected");  // dump of the result
        QTest::newRow("empty") << QByteArray() << QByteArray("application/json") << "null";
        QTest::newRow("not json") << QByteArray("OK") << QByteArray("text/plain") << "null";
        QTest::newRow("null") << QByteArray("null") << QByteArray("application/json") << "null";
        // Two things must survive parsing: b stays ahead of a, and 90.0 does not turn into 90.
        QTest::newRow("order and reals kept") << QByteArray(R"({"b":90.0,"a":1})") << QByteArray("application/json")
                                              << R"({"b":90.0,"a":1})";
        QTest::newRow("utf8 without charset") << QByteArray("\"\xc3\xbc\"") << QByteArray("application/json")
                                              << QString::fromUtf8("\"\xc3\xbc\"");
        // The type decides the decoding. Read as Latin-1, the bytes C3 and BC are two characters,
        // which become C3 83 and C2 BC in UTF-8; declared as JSON in the rows around this one,
        // they are the single letter ü.
        QTest::newRow("same bytes as text/plain are latin1")
            << QByteArray("\"\xc3\xbc\"") << QByteArray("text/plain") << QString::fromUtf8("\"\xc3\x83\xc2\xbc\"");
        QTest::newRow("utf8 charset alias") << QByteArray("\"\xc3\xbc\"") << QByteArray("application/json; charset=utf8")
                                            << QString::fromUtf8("\"\xc3\xbc\"");
        // The lone byte FC is ü in Latin-1 and would be invalid as UTF-8, so this row passes just
        // because a missing type is read as Latin-1.
        QTest::newRow("no content type is latin1") << QByteArray("\"\xfc\"") << QByteArray()
                                                   << QString::fromUtf8("\"\xc3\xbc\"");
    }
    void successBodies()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, expected);
        server->onAdmin("GET", "x", FakeReply::bytes(200, body, contentType));
        const auto result = runTask(client()->get("x"));
        QVERIFY(result.ok());
        QCOMPARE(QString::fromStdString(result.value->dump()), expected);
    }

    // The status decides before the body is read: a body that cannot be decoded neither hides
    // a 401 nor a refusal; to a save, it is no answer the school would give.
    void unreadableBodies_data()
    {
        // The byte FC makes a body invalid as UTF-8, while "nonsense" is a Content-Type without a
        // slash. The first spoils the body; the second leaves it readable, so the 200 with {}
        // still succeeds.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("signedOut");
        // Bytes that are not the school's JSON: whether the save was booked is not known.
        QTest::newRow("200 not utf-8") << 200 << QByteArray("\"\xfc\"") << QByteArray("application/json")
                                       << kUnexpectedSave << false;
        // The text "<no failure>" is what apiMessage gives for a call that succeeded, so the
        // column can hold successes too.
        QTest::newRow("200 malformed type") << 200 << QByteArray("{}") << QByteArray("nonsense") << "<no failure>"
                                            << false;
        QTest::newRow("401 not utf-8") << 401 << QByteArray("\"\xfc\"") << QByteArray("application/json")
                                       << kSessionEnded << true;
        QTest::newRow("401 malformed type") << 401 << QByteArray("{}") << QByteArray("nonsense") << kSessionEnded
                                            << true;
        QTest::newRow("403 not utf-8") << 403 << QByteArray("{\"error\":\"\xfc\"}") << QByteArray("application/json")
                                       << "You do not have permission to do this." << false;
    }
    void unreadableBodies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, message);
        QFETCH(bool, signedOut);
        int signOuts = 0;
        server->onAdmin("PUT", "students/3", FakeReply::bytes(status, body, contentType));
        // A PUT is used because the undecodable 200 must give the wording for a save in doubt. The
        // callback counts sign-outs: one for a 401, none for the other codes.
        const auto result = runTask(client(QString("t"), [&] { ++signOuts; })->put("students/3", Json::object()));
        QCOMPARE(result.apiMessage(), message);
        QCOMPARE(signOuts, signedOut ? 1 : 0);
        // A Content-Type that cannot be read does not hide the school's JSON.
        if (result.ok())
            QCOMPARE(*result.value, Json::object());
    }

    void headersOfEachOperation()
    {
        server->onAnyOther(FakeReply::json(200, Json::object()));
        auto c = client(QString("abc"));
        c->setCampusId(7);
        // The order of these seven calls fixes the indexes 0 to 6 used below. A call added in
        // between shifts the method list and every index check after it.
        runTask(c->get("g"));
        runTask(c->post("p", Json{{"k", "v"}}));
        runTask(c->put("u", Json::object()));
        runTask(c->del("d"));
        runTask(c->getBytes("b"));
        runTask(c->postFile("f", "x", "a.txt"));
        runTask(c->postBytes("pb", Json::object()));
        QCOMPARE(server->requestCount(), 7);
        const QList<QByteArray> methods{"GET", "POST", "PUT", "DELETE", "GET", "POST", "POST"};
        for (int i = 0; i < 7; ++i) {
            const auto& r = server->request(i);
            QCOMPARE(r.method, methods[i]);
            QCOMPARE(r.header("Authorization"), QByteArray("Bearer abc"));
            QCOMPARE(r.header("X-Campus-Id"), QByteArray("7"));
        }
        // These are the operations that send JSON, with get and del among them: they carry the
        // Content-Type although they have no body. Index 4 is the byte download and 5 the upload,
        // which are checked apart.
        for (int i : {0, 1, 2, 3, 6}) {
            QCOMPARE(server->request(i).header("Content-Type"), QByteArray("application/json"));
            QCOMPARE(server->request(i).header("Accept"), QByteArray("application/json"));
        }
        // A download may be of any type, so it does not ask for JSON and declares no type of its
        // own.
        QVERIFY(!server->request(4).hasHeader("Accept"));
        QVERIFY(!server->request(4).hasHeader("Content-Type"));
        QCOMPARE(server->request(5).header("Accept"), QByteArray("application/json"));
        // Just the start is compared, because the multipart type goes on with a boundary.
        QVERIFY(server->request(5).header("Content-Type").startsWith("multipart/form-data"));
        QCOMPARE(server->request(1).body, QByteArray(R"({"k":"v"})"));
        QCOMPARE(server->request(0).rawPath, QByteArray("/api/admin/g"));

        // Without token and campus neither header goes out; the campus is read per request.
        auto bare = client(std::nullopt);
        // The campus is set after the first request and must show in the second, so the client may
        // not fix its headers when it is created.
        runTask(bare->get("g"));
        QVERIFY(!server->lastRequest().hasHeader("Authorization"));
        QVERIFY(!server->lastRequest().hasHeader("X-Campus-Id"));
        bare->setCampusId(3);
        runTask(bare->get("g"));
        QCOMPARE(server->lastRequest().header("X-Campus-Id"), QByteArray("3"));
    }

    void queryOnTheWire()
    {
        server->onAnyOther(FakeReply::json(200, Json::object()));
        auto c = client();
        // A query written into the path goes out as it stands. Once a QueryMap is given, as in the
        // next call, it replaces that query altogether: x=1 is gone and page=1 is left.
        runTask(c->get("results/marks?examHeldId=5&subjectId=9"));
        QCOMPARE(server->lastRequest().rawQuery, QByteArray("examHeldId=5&subjectId=9"));
        runTask(c->get("students?x=1", QueryMap{{"page", "1"}}));
        QCOMPARE(server->lastRequest().target, QByteArray("/api/admin/students?page=1"));
        // Form encoding, value by value: + becomes %2B so that a space can be sent as +, ~ stays,
        // & and = inside a value become %26 and %3D, and ü goes as its two UTF-8 bytes. An empty
        // value leaves the bare key without an equals sign.
        runTask(c->get("s", QueryMap{{"q", "a+b c~"}, {"empty", ""}, {"name", "x&app=7"}, {"u", QString::fromUtf8("ü")}}));
        QCOMPARE(server->lastRequest().rawQuery, QByteArray("q=a%2Bb+c~&empty&name=x%26app%3D7&u=%C3%BC"));
        // The path is already encoded and must be neither encoded again nor decoded. A %2F turned
        // into a slash would split the one id into two path steps.
        runTask(c->get("parents/12345%206%2F7"));
        QCOMPARE(server->lastRequest().rawPath, QByteArray("/api/admin/parents/12345%206%2F7"));
    }

    void multipartLayout()
    {
        // The content starts with a zero byte, so its length 5 has to be given; without it the
        // array would end before the first byte. It also shows that the upload does not treat file
        // content as text.
        server->onAdmin("POST", "students/4/photo", FakeReply::json(200, Json{{"ok", true}}));
        const auto result = runTask(client()->postFile("students/4/photo", QByteArray("\x00\x01png", 5),
                                                        "a \"b\"\r\nc.png", QueryMap{{"kind", "photo"}, {"n", "1"}}));
        QVERIFY(result.ok());
        const auto& r = server->lastRequest();
        QVERIFY(r.isMultipart);
        QVERIFY2(r.multipartError.isEmpty(), qPrintable(r.multipartError));
        // Two fields and the file make three parts. The fields keep the order of the map and come
        // before the file, which is sent last under the name "file".
        QCOMPARE(r.parts.size(), 3);
        QCOMPARE(r.parts[0].name, QByteArray("kind"));
        QCOMPARE(r.parts[0].body, QByteArray("photo"));
        QCOMPARE(r.parts[1].name, QByteArray("n"));
        QCOMPARE(r.parts[2].name, QByteArray("file"));
        QCOMPARE(r.parts[2].contentType, QByteArray("application/octet-stream"));
        QCOMPARE(r.parts[2].body, QByteArray("\x00\x01png", 5));
        // A quote or a line break in the name cannot break out of the part header.
        QCOMPARE(r.parts[2].fileName, QByteArray("a %22b%22%0D%0Ac.png"));
    }

    void getBytesRules()
    {
        server->onAdmin("GET", "ok", FakeReply::bytes(200, "PDF", "application/pdf"));
        server->onAdmin("GET", "missing", FakeReply::json(404, QByteArray(R"({"error":"gone"})")));
        server->onAdmin("GET", "broken", FakeReply::json(500, QByteArray(R"({"error":"E"})")));
        server->onAdmin("GET", "denied", FakeReply::json(401, QByteArray(R"({"error":"E"})")));
        int calls = 0;
        auto c = client(QString("t"), [&] { ++calls; });
        // The outer star reads the task's value, which is itself an optional: bytes for a 200,
        // nothing for a 404. A missing file is thus a normal answer that the caller has to check
        // for, not a failure.
        QCOMPARE(*runTask(c->getBytes("ok")).value, std::optional<QByteArray>("PDF"));
        QCOMPARE(*runTask(c->getBytes("missing")).value, std::optional<QByteArray>());
        QCOMPARE(runTask(c->getBytes("broken")).apiMessage(), QString("Could not load the file."));
        // A 401 to a download counts as one more failed load, so the sign-out callback stays at
        // zero here even though the client has a token.
        QCOMPARE(runTask(c->getBytes("denied")).apiMessage(), QString("Could not load the file."));
        QCOMPARE(calls, 0);
    }

    void postBytesRules()
    {
        // The four replies are handed out in this order, one to each of the four calls below, so
        // replies and calls have to be moved together.
        server->enqueueAdmin("POST", "export", FakeReply::bytes(200, "XLSX", "application/octet-stream"));
        server->enqueueAdmin("POST", "export", FakeReply::empty(204));
        server->enqueueAdmin("POST", "export",
                             FakeReply::json(422, QByteArray(R"({"errors":{"from":["R, or S", "T"],"to":"U"}})")));
        server->enqueueAdmin("POST", "export", FakeReply::bytes(500, "\xff\xfe", "application/json"));
        auto c = client();
        QCOMPARE(*runTask(c->postBytes("export", Json{{"a", 1}})).value, QByteArray("XLSX"));
        // An answer without content is a failure for a report, although the same 204 counts as
        // done for a save.
        QCOMPARE(runTask(c->postBytes("export", Json::object())).apiMessage(),
                 QString("Something went wrong (code 204). Please try again."));
        const auto invalid = runTask(c->postBytes("export", Json::object()));
        // Unlike a JSON call, which shows the first field error as its message, postBytes gives a
        // general sentence and keeps the details in the field errors. A list there is joined to
        // one text, R, or S and T becoming [R, or S, T].
        QCOMPARE(invalid.apiMessage(), QString("Some of the information is not valid. Please check and try again."));
        QCOMPARE(invalid.fieldErrors(), (FieldErrors{{"from", "[R, or S, T]"}, {"to", "U"}}));
        // A screen that shows one message a field still finds the first whole, commas and all.
        QCOMPARE(invalid.firstFieldErrors(), (FieldErrors{{"from", "R, or S"}, {"to", "U"}}));
        // A body that cannot be decoded counts as none.
        QCOMPARE(runTask(c->postBytes("export", Json::object())).apiMessage(),
                 QString("The school server had a problem (code 500). Please try again shortly."));
    }

    void droppedClientFinishesItsCall()
    {
        // The delay of 100 ms keeps the answer outstanding when the client is dropped. Without it
        // the test could not be sure to cover a call that is still under way.
        server->onAdmin("GET", "me", FakeReply::json(200, Json{{"fullName", "A"}}).withDelay(100));
        auto c = client();
        auto task = c->get("me");
        // This gives up the test's own reference while the call is pending. The running task has
        // to keep alive whatever it still uses of the client.
        c.reset();
        const auto result = runTask(std::move(task));
        QVERIFY(result.ok());
        QCOMPARE(result.value->at("fullName"), Json("A"));
    }

    void facadeAnswers()
    {
        // Replies are queued by method and path, so the two for POST are used up in order: first
        // the empty one, then the list. The same empty 200 fails for getMap and gives {} for post.
        server->enqueueAdmin("GET", "rec", FakeReply::empty(200));
        server->enqueueAdmin("POST", "rec", FakeReply::empty(200));
        server->enqueueAdmin("POST", "rec", FakeReply::json(200, QByteArray("[1, 2]")));
        server->enqueueAdmin("DELETE", "rec/1", FakeReply::json(200, QByteArray("[1]")));
        AdminApi api(client());
        const QString unexpected = "The school server sent an unexpected answer.";
        QCOMPARE(runTask(api.getMap("rec")).apiMessage(), unexpected);
        QCOMPARE(runTask(api.post("rec", Json::object())).value->dump(), std::string("{}"));
        QCOMPARE(runTask(api.post("rec", Json::object())).apiMessage(), kUnexpectedSave);
        // A delete hands no value back to its caller, so a JSON list passes here, while post
        // refuses one.
        QVERIFY(runTask(api.del("rec/1")).ok());
    }

    // A read must get what it asked for: an answer that is not a readable object fails, so
    // that no report or list shows "nothing" for an answer it could not read. A save reads
    // nothing as done; any other answer that is not the school's JSON object leaves it unknown
    // whether the save was booked.
    void unreadableAnswers_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("saveMessage");  // "" for done
        QTest::newRow("empty") << FakeReply::empty(200) << "";
        QTest::newRow("null") << FakeReply::json(200, QByteArray("null")) << "";
        QTest::newRow("HTML page") << FakeReply::text(200, "<html><body>Maintenance</body></html>", "text/html")
                                   << kUnexpectedSave;
        QTest::newRow("JSON cut short") << FakeReply::json(200, QByteArray(R"({"rows": [["Ali", "1,000"],)"))
                                        << kUnexpectedSave;
        QTest::newRow("a list") << FakeReply::json(200, QByteArray("[]")) << kUnexpectedSave;
        QTest::newRow("a number") << FakeReply::json(200, QByteArray("0")) << kUnexpectedSave;
    }
    void unreadableAnswers()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, saveMessage);
        // One reply is put on three routes to compare three kinds of call: a read by GET, a read
        // that goes out as a POST, and a save.
        server->onAdmin("GET", "reports/lists", reply);
        server->onAdmin("POST", "reports/run", reply);
        server->onAdmin("POST", "fees/types", reply);
        AdminApi api(client());
        const QString unexpected = "The school server sent an unexpected answer.";
        QCOMPARE(runTask(api.getMap("reports/lists")).apiMessage(), unexpected);
        // postQuery is judged as a read although it is sent as a POST: an empty answer or null is
        // a failure for it, while post takes the same answer as done.
        QCOMPARE(runTask(api.postQuery("reports/run", Json::object())).apiMessage(), unexpected);
        const auto saved = runTask(api.post("fees/types", Json::object()));
        if (saveMessage.isEmpty())
            QCOMPARE(*saved.value, Json::object());
        else
            QCOMPARE(saved.apiMessage(), saveMessage);
    }

    // A long answer is parsed and taken apart beside the window; what comes back, and every
    // failure, is the same as for a short one read on the window's thread.
    void answersTakenApartBesideTheWindow_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("throws");      // the reader refuses what it reads
        QTest::addColumn<QString>("expected");  // the names read, or the failure's message
        QTest::addColumn<bool>("aside");
        // The ids count from 0, so 4000 rows end with Class 3999 and the reader's text is "4000:
        // Class 3999". That makes more than 100,000 bytes, against fewer than 100 for three rows.
        const auto names = [](int count) {
            Json rows = Json::array();
            for (int i = 0; i < count; ++i)
                rows.push_back(Json{{"id", i}, {"name", "Class " + std::to_string(i)}});
            return FakeReply::json(200, Json{{"rows", rows}});
        };
        const QString unexpected = "The school server sent an unexpected answer.";
        QTest::newRow("short, on the window's thread") << names(3) << false << "3: Class 2" << false;
        QTest::newRow("long, beside the window") << names(4000) << false << "4000: Class 3999" << true;
        // The 70000 filler bytes put this and the next row among the long answers, so it is the
        // long way that has to refuse a page that is not JSON and a list that is not an object.
        QTest::newRow("long web page") << FakeReply::text(200, "<html>" + QByteArray(70000, 'x') + "</html>", "text/html")
                                       << false << unexpected << true;
        QTest::newRow("long list, not an object")
            << FakeReply::json(200, QByteArray("[") + QByteArray(70000, ' ') + "1]") << false << unexpected << true;
        QTest::newRow("long, refused by the reader") << names(4000) << true << "No rows." << true;
        QTest::newRow("short, refused by the reader") << names(3) << true << "No rows." << false;
    }
    void answersTakenApartBesideTheWindow()
    {
        QFETCH(FakeReply, reply);
        QFETCH(bool, throws);
        QFETCH(QString, expected);
        QFETCH(bool, aside);
        server->onAdmin("GET", "lookups/classes", reply);
        AdminApi api(client());
        QThread* const window = QThread::currentThread();
        // The reader may set this on another thread while the test reads it on its own, hence
        // atomic. The reader captures by reference, which holds because runTask waits for the call
        // to end.
        std::atomic<bool> readAside = false;
        const std::function<QString(const Json&)> read = [&](const Json& answer) {
            readAside = QThread::currentThread() != window;
            // The reader's exception has to reach the caller with its text unchanged, even when it
            // is thrown on the other thread.
            if (throws)
                throw ApiException("No rows.");
            const Json& rows = answer.at("rows");
            return QString::number(rows.size()) + ": " + QString::fromStdString(rows.back().at("name").get<std::string>());
        };
        const auto result = runTask(api.getMapRead<QString>("lookups/classes", read));
        QCOMPARE(result.ok() ? *result.value : result.apiMessage(), expected);
        // The thread is checked just where the reader ran, by success or by its own exception. For
        // an answer refused earlier readAside is still false, although the row's aside is true.
        if (result.ok() || throws)
            QCOMPARE(readAside.load(), aside);
    }

    // Every way a save can go out and come back without a readable answer, for each kind of
    // save: the failure says it may or may not have been saved and is marked so (the kit holds
    // the save on it), and the server got the request once. What the school answers in its
    // own words stays a plain refusal or a success.
    void saveOutcomes_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("message");  // "" for done
        QTest::addColumn<bool>("unknown");
        const FakeReply html = FakeReply::text(200, "<html><body>Sign in to the network</body></html>",
                                               "text/html; charset=utf-8");
        // The same page with a different status: as a 200 it is an unexpected answer, as a 504 no
        // answer from the school. The outcome is unknown either way, but the texts differ.
        FakeReply gateway = html;
        gateway.status = 504;
        const QString gatewayMessage = "The school server did not answer (code 504): it may or may not have been "
                                       "saved. Reload and check before saving again.";
        // Ten rows for each of the four kinds of save give 40 in all. The first six leave the
        // outcome unknown; the last four are clear: done, or refused in the school's words.
        for (const QByteArray method : {"POST", "PUT", "DELETE", "UPLOAD"}) {
            // The helper returns the new row by reference so that the values can be streamed into
            // it, and puts the method in front of the name to keep the row names distinct.
            auto row = [&](const char* name) -> QTestData& { return QTest::addRow("%s %s", method.constData(), name); };
            row("HTML 200") << method << html << kUnexpectedSave << true;
            // The body would parse as an empty object, yet it is declared as HTML. The declared
            // type counts here, so the answer is not taken for a success.
            row("HTML 200 saying {}") << method << FakeReply::text(200, "{}", "text/html") << kUnexpectedSave << true;
            row("plain text 200") << method << FakeReply::text(200, "Saved!") << kUnexpectedSave << true;
            row("no answer in time") << method << FakeReply::neverAnswer() << kNotAnswered
                                     << true;
            row("504 from a front") << method << gateway << gatewayMessage << true;
            row("broken after sending") << method << FakeReply::drop() << kMaybeSaved << true;
            row("empty 200") << method << FakeReply::empty(200) << "" << false;
            row("204") << method << FakeReply::empty(204) << "" << false;
            row("empty JSON") << method << FakeReply::json(200, Json::object()) << "" << false;
            row("refusal") << method << FakeReply::json(422, Json{{"error", "Name is taken."}}) << "Name is taken."
                           << false;
        }
    }
    void saveOutcomes()
    {
        QFETCH(QByteArray, method);
        QFETCH(FakeReply, reply);
        QFETCH(QString, message);
        QFETCH(bool, unknown);
        server->onAdmin(wireMethod(method), "fees/types/4", reply);
        // A short limit only for the answer that never comes, running out only once the save has
        // reached the server (a save that went out may have been booked): every other answer
        // comes, however long a busy machine takes to give it.
        std::optional<LimitAfterArrival> arrival;
        // The helper is made before the client sends anything, and stays until the test returns,
        // so it covers the whole call.
        if (reply.mode == FakeReply::Mode::NeverAnswer)
            arrival.emplace(*server);
        AdminApi api(arrival ? impatientClient() : client());
        TaskResult<Json> result;
        if (method == "POST")
            result = runTask(api.post("fees/types/4", Json{{"name", "Tuition"}}));
        else if (method == "PUT")
            result = runTask(api.put("fees/types/4", Json{{"name", "Tuition"}}));
        else if (method == "UPLOAD")
            result = runTask(api.postFile("fees/types/4", "bytes", "a.txt"));
        else
            result = runTask([](AdminApi a) -> QCoro::Task<Json> {
                // The delete gives no value, so this small coroutine adds an empty object to fit
                // the shared result. The AdminApi is a parameter and not a capture because
                // parameters are copied into the coroutine's frame and live as long as it does.
                co_await a.del("fees/types/4");
                co_return Json::object();
            }(api));
        // For rows that succeed the empty column stands for "<no failure>", the text apiMessage
        // gives when nothing went wrong.
        QCOMPARE(result.apiMessage(), message.isEmpty() ? QString("<no failure>") : message);
        QCOMPARE(result.outcomeUnknown(), unknown);
        QCOMPARE(server->requestsTo(wireMethod(method), "/api/admin/fees/types/4").size(), 1);
    }

    // A 502 or 504 to a read is a failure like any other status: nothing was booked.
    void gatewayFailureOfARead()
    {
        // The same 504 that leaves a save in doubt gives a read the usual server-problem text, and
        // the result is not marked as having an unknown outcome.
        server->onAdmin("GET", "me", FakeReply::empty(504));
        const auto result = runTask(AdminApi(client()).getMap("me"));
        QVERIFY(result.failedWith<ApiException>());
        QVERIFY(!result.outcomeUnknown());
        QCOMPARE(result.apiMessage(), QString("The school server had a problem (code 504). Please try again shortly."));
    }

    void facadeListAndDashboard()
    {
        // The total is sent as the string "57" and must come out as the number 57, so the list
        // reader has to accept a number written as text.
        server->onAdmin("GET", "students",
                        FakeReply::json(200, Json{{"items", Json::array({Json{{"id", 1}}, Json{{"id", 2}}})}, {"total", "57"}}));
        server->onAdmin("GET", "dashboard", FakeReply::json(200, Json{{"students", 5}}));
        AdminApi api(client());
        PageQuery query;
        query.page = 2;
        query.search = " ali ";
        query.filters = QueryMap{{"classId", "7"}};
        const auto page = runTask(api.listRaw("students", query));
        QVERIFY(page.ok());
        QCOMPARE(page.value->items.size(), size_t(2));
        QCOMPARE(page.value->total, 57);
        // The filters come first, then page, page size and search. The page size was not set, so
        // its default of 20 goes out, and the blanks around " ali " are trimmed.
        QCOMPARE(server->lastRequest().rawQuery, QByteArray("classId=7&page=2&pageSize=20&search=ali"));

        runTask(api.dashboard(std::nullopt));
        // Without a campus the address has no query at all, not even an empty one; with campus 3
        // it is campusId=3.
        QVERIFY(!server->lastRequest().hasQuery);
        const auto stats = runTask(api.dashboard(3));
        QVERIFY(stats.ok());
        QCOMPARE(server->lastRequest().rawQuery, QByteArray("campusId=3"));
    }
};

// The client needs an event loop but no window, so the guiless main is enough and the tests run
// without a display. The moc file is included because the Q_OBJECT class is declared in a source
// file.
QTEST_GUILESS_MAIN(ApiClientTest)
#include "tst_api_client.moc"
