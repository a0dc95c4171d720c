// Finding the school server from a code, an address or the school's link, against a
// scripted directory and school server.
#include "core/models/json.h"
#include "core/session/tenant.h"
#include "fake_server/fake_server.h"
#include "fake_server/fault_server.h"
#include "support/limit_after_arrival.h"
#include "support/task_result.h"

#include <QtTest>

using namespace zorvane;
using namespace zorvane::fake;
using zorvane::testing::LimitAfterArrival;
using zorvane::testing::runTask;

// Table columns and QFETCH pass cells through Qt's metatype system, so the enum is registered for
// the "fault" column. The macro specialises a Qt template and has to stand outside any namespace,
// hence the full name.
Q_DECLARE_METATYPE(zorvane::fake::FaultServer::Fault)

namespace {
const QString kNone = QStringLiteral("<none>");  // a table's way of saying "none"
const QString kBase = QStringLiteral("@");       // stands for the scripted server's address
// The expected messages are written out here and not taken from the resolver, so a change of
// wording shows up as a failing test.
const QString kEnterCode = "Please scan the QR code or type your school code.";
// Expected for a 404 and also for a 200 whose body yields no server.
const QString kNotFound = "We could not find a school with that code or address. Please check it and try again.";
const QString kCannotReach = "Could not reach the school server. Check your internet connection and the code or address.";

QString orNone(const std::optional<QString>& value) { return value.value_or(kNone); }
}  // namespace

// One FakeServer plays both the directory and the school server. The resolver's directory address
// and time limit are static settings that outlive a test, so init() and cleanup() set and restore
// them around each row.
class TenantTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    QString directory;

    // Valid only between init() and cleanup(), while the server exists.
    QString base() const { return server->baseUrl().toString(); }
    // Qt Test runs a _data function before init(), when there is no server to ask for its address.
    // Tables therefore write "@" and the test fills it in at run time. The text is taken by value
    // because replace() edits it in place.
    QString withBase(QString text) const { return text.replace(kBase, base()); }

private slots:
    // Runs once, ahead of the first init(), so it reads the address before a test has replaced it.
    void initTestCase() { directory = TenantResolver::directoryBase(); }
    void init()
    {
        // A new server per row starts the request count at zero and drops the replies scripted for
        // the row before.
        server = std::make_unique<FakeServer>();
        TenantResolver::setDirectoryBase(base());
    }
    void cleanup()
    {
        // Qt Test calls cleanup() after a failed row too, so an early return from a QCOMPARE does
        // not leave a changed address or limit behind.
        server.reset();
        TenantResolver::setDirectoryBase(directory);
        // Undoes the limits of 300 and 400 ms that the timing tests set.
        TenantResolver::setTimeLimit(std::chrono::seconds(20));
    }

    void parse_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("server");
        QTest::newRow("code") << "ABC123" << "ABC123" << kNone;
        QTest::newRow("code with blanks around") << "  ABC123 \t" << "ABC123" << kNone;
        QTest::newRow("address with port") << "10.0.0.5:8080" << kNone << "https://10.0.0.5:8080";
        QTest::newRow("http address stays http") << "http://10.0.0.5/" << kNone << "http://10.0.0.5";
        QTest::newRow("host name") << "school.example" << kNone << "https://school.example";
        QTest::newRow("path only") << "a/b" << kNone << "https://a/b";
        QTest::newRow("link in capitals") << "ZORVANE://x?code=C1&server=10.0.0.9" << "C1" << "https://10.0.0.9";
        QTest::newRow("link with code only") << "zorvane://x?code=C1" << "C1" << kNone;
        // Values are form-decoded: %2B gives a plus and a bare + gives a blank, so "A%2BB+1"
        // becomes "A+B 1". The server is decoded first and loses its closing slash afterwards.
        QTest::newRow("link with escapes") << "zorvane://join?server=http%3A%2F%2F10.0.0.9%3A81%2F&code=A%2BB+1"
                                           << "A+B 1" << "http://10.0.0.9:81";
        QTest::newRow("link with an empty server") << "zorvane://x?server=&code=C1" << "C1" << kNone;
        QTest::newRow("link with neither") << "zorvane://x?school=C1" << kNone << kNone;
        QTest::newRow("link without query") << "zorvane://x" << kNone << kNone;
        QTest::newRow("empty") << "" << kNone << kNone;
        QTest::newRow("blank") << "   " << kNone << kNone;
    }
    void parse()
    {
        QFETCH(QString, input);
        QFETCH(QString, code);
        QFETCH(QString, server);
        const auto parsed = TenantResolver::parse(input);
        QCOMPARE(orNone(parsed.code), code);
        QCOMPARE(orNone(parsed.server), server);
    }

    void nothingToLookUp_data()
    {
        QTest::addColumn<QString>("input");
        QTest::newRow("empty") << "";
        QTest::newRow("blank") << " \t ";
        QTest::newRow("link with neither") << "zorvane://x?school=C1";
        QTest::newRow("link with an empty server") << "ZORVANE://x?server=";
    }
    void nothingToLookUp()
    {
        QFETCH(QString, input);
        // A usable answer is ready, so a resolver that did ask would not end with the message
        // expected below.
        server->onAnyOther(FakeReply::json(200, Json{{"server", "10.0.0.5"}}));
        QCOMPARE(runTask(TenantResolver::resolve(input)).apiMessage(), kEnterCode);
        // The input is refused before anything goes out on the network.
        QCOMPARE(server->requestCount(), 0);
    }

    // The directory (asked for a code) and a school server (asked by its address) answer;
    // "@" stands for the scripted server's address in input and answers.
    void resolve_data()
    {
        // Status and body script the single reply. A row expects either a message or the server,
        // name and code; when a message is given, the last three cells are not compared.
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("query");    // the raw query sent; kNone: no query
        QTest::addColumn<QString>("message");  // kNone: resolved
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::newRow("directory record without code")
            << "ABC123" << 200 << QByteArray(R"({"server":"10.0.0.5/","name":"N"})") << "code=ABC123" << kNone
            << "https://10.0.0.5" << "N" << "ABC123";
        // The record's spelling of the code wins over the typed one, though the query carries it
        // as typed. A number as name is read as text, 7 giving "7".
        QTest::newRow("directory record with code")
            << "abc123" << 200 << QByteArray("{\"server\":\"http://10.0.0.5:81\",\"name\":7,\"code\":\"ABC123\"}")
            << "code=abc123" << kNone << "http://10.0.0.5:81" << "7" << "ABC123";
        // A null name becomes empty text, and a null code counts as missing, so the typed code
        // stands.
        QTest::newRow("directory record with null members")
            << "ABC123" << 200 << QByteArray(R"({"server":"s.example","name":null,"code":null})") << "code=ABC123"
            << kNone << "https://s.example" << "" << "ABC123";
        // The code is decoded from the link to "A+B 1" and encoded again for the query, plus as
        // %2B and blank as +.
        QTest::newRow("code with plus and blank is form-encoded")
            << "zorvane://x?code=A%2BB+1" << 200 << QByteArray(R"({"server":"s.example"})") << "code=A%2BB+1"
            << kNone << "https://s.example" << "" << "A+B 1";
        QTest::newRow("directory record with empty server")
            << "ABC123" << 200 << QByteArray(R"({"server":""})") << "code=ABC123" << kNotFound << "" << "" << "";
        QTest::newRow("directory record without server")
            << "ABC123" << 200 << QByteArray(R"({"name":"N","code":"ABC123"})") << "code=ABC123" << kNotFound << ""
            << "" << "";
        QTest::newRow("directory record with null server")
            << "ABC123" << 200 << QByteArray(R"({"server":null})") << "code=ABC123" << kNotFound << "" << "" << "";
        QTest::newRow("404") << "ABC123" << 404 << QByteArray(R"({"error":"No school"})") << "code=ABC123"
                             << kNotFound << "" << "" << "";
        // A 200 whose body is a list, not JSON or empty ends as "not found", the same as a record
        // without a server.
        QTest::newRow("200 list") << "ABC123" << 200 << QByteArray(R"([{"server":"s.example"}])") << "code=ABC123"
                                  << kNotFound << "" << "" << "";
        QTest::newRow("200 not json") << "ABC123" << 200 << QByteArray("<html>hello</html>") << "code=ABC123"
                                      << kNotFound << "" << "" << "";
        QTest::newRow("200 empty") << "ABC123" << 200 << QByteArray() << "code=ABC123" << kNotFound << "" << ""
                                   << "";
        QTest::newRow("500") << "ABC123" << 500 << QByteArray(R"({"error":"boom"})") << "code=ABC123"
                             << "The school server did not answer properly (code 500)." << "" << "" << "";
        // Only 200 counts as success: the body here would resolve, yet the status is reported as
        // an error.
        QTest::newRow("201 is not 200") << "ABC123" << 201 << QByteArray(R"({"server":"s.example"})")
                                        << "code=ABC123" << "The school server did not answer properly (code 201)."
                                        << "" << "" << "";
        // The address the user typed is kept even when the record names another server; name and
        // code still come from the record.
        QTest::newRow("address keeps the typed server")
            << kBase << 200 << QByteArray("{\"server\":\"https://elsewhere.example\",\"name\":\"Green\",\"code\":\"G1\"}")
            << kNone << kNone << kBase << "Green" << "G1";
        // The closing slash is dropped before the request, and with no code from any side the
        // result holds an empty one.
        QTest::newRow("address with an empty record") << kBase + "/" << 200 << QByteArray("{}") << kNone << kNone
                                                      << kBase << "" << "";
        QTest::newRow("address not found") << kBase << 404 << QByteArray() << kNone << kNotFound << "" << "" << "";
        QTest::newRow("address answering 503") << kBase << 503 << QByteArray() << kNone
                                               << "The school server did not answer properly (code 503)." << ""
                                               << "" << "";
        // With a server in the link, that server is asked directly and the code is not sent. L1 is
        // used because the record has none; the next row shows R1 replacing it.
        QTest::newRow("link's code is only the fallback")
            << "Zorvane://x?code=L1&server=" + kBase << 200 << QByteArray(R"({"name":"N"})") << kNone << kNone
            << kBase << "N" << "L1";
        QTest::newRow("record's code wins over the link's")
            << "zorvane://x?code=L1&server=" + kBase << 200 << QByteArray(R"({"name":"N","code":"R1"})") << kNone
            << kNone << kBase << "N" << "R1";
    }
    void resolve()
    {
        QFETCH(QString, input);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, query);
        QFETCH(QString, message);
        QFETCH(QString, server);
        QFETCH(QString, name);
        QFETCH(QString, code);
        // The QFETCH local named server hides the member, hence this->. Directory and school
        // server are asked on the same path, so one scripted reply serves both kinds of row.
        this->server->on("GET", FakeServer::tenantInfoPath, FakeReply::json(status, body));

        const auto result = runTask(TenantResolver::resolve(withBase(input)));
        if (message == kNone) {
            QVERIFY(result.ok());
            QCOMPARE(result.value->server, withBase(server));
            QCOMPARE(result.value->name, name);
            QCOMPARE(result.value->code, code);
        } else {
            QCOMPARE(result.apiMessage(), message);
            // A failed lookup carries the overall message without errors for single fields.
            QVERIFY(result.fieldErrors().isEmpty());
        }

        // On address rows this also shows that the directory, which is the same fake server, is
        // not asked as well.
        QCOMPARE(this->server->requestCount(), 1);
        const RecordedRequest& asked = this->server->lastRequest();
        QCOMPARE(asked.method, QByteArray("GET"));
        QCOMPARE(asked.rawPath, QByteArray(FakeServer::tenantInfoPath));
        QCOMPARE(asked.hasQuery, query != kNone);
        // The raw query is compared so that the encoding itself is checked, not just the value it
        // decodes to.
        if (query != kNone)
            QCOMPARE(QString::fromLatin1(asked.rawQuery), query);
        QCOMPARE(asked.header("Accept"), QByteArray("application/json"));
        // The lookup must go out without credentials, a body type or a campus header.
        for (const char* header : {"Authorization", "Content-Type", "X-Campus-Id"})
            QVERIFY2(!asked.hasHeader(header), header);
    }

    // A null, empty or missing server means "not found", but one of the wrong JSON kind is a
    // TypeError. Unlike the name, the number 5 is not turned into text.
    void serverOfAnotherKindIsATypeError_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("number") << QByteArray(R"({"server":5,"name":"N"})");
        QTest::newRow("object") << QByteArray(R"({"server":{"host":"s.example"}})");
        QTest::newRow("list") << QByteArray(R"({"server":["s.example"]})");
        QTest::newRow("boolean") << QByteArray(R"({"server":false})");
    }
    void serverOfAnotherKindIsATypeError()
    {
        QFETCH(QByteArray, body);
        server->on("GET", FakeServer::tenantInfoPath, FakeReply::json(200, body));
        const auto result = runTask(TenantResolver::resolve("ABC123"));
        QVERIFY(result.failedWith<TypeError>());
        // It must not arrive as an API exception, or a malformed record would look like an
        // ordinary refusal with a message.
        QVERIFY(!result.isApiException());
    }

    void transportFailures_data()
    {
        QTest::addColumn<zorvane::fake::FaultServer::Fault>("fault");
        QTest::newRow("refused") << FaultServer::Fault::Refuse;
        QTest::newRow("reset") << FaultServer::Fault::Reset;
        QTest::newRow("closed early") << FaultServer::Fault::CloseEarly;
        QTest::newRow("garbage") << FaultServer::Fault::Garbage;
        QTest::newRow("silence") << FaultServer::Fault::Silence;
    }
    void transportFailures()
    {
        QFETCH(zorvane::fake::FaultServer::Fault, fault);
        FaultServer faults(fault);
        // A silent server is given up only when the limit runs out. Two lookups follow, so that
        // row takes about 0.8 s.
        TenantResolver::setTimeLimit(std::chrono::milliseconds(400));
        // Asked by its address and, as the directory, for a code.
        QCOMPARE(runTask(TenantResolver::resolve(faults.baseUrl().toString())).apiMessage(), kCannotReach);
        // Replaces the address init() set; cleanup() puts the original one back.
        TenantResolver::setDirectoryBase(faults.baseUrl().toString());
        QCOMPARE(runTask(TenantResolver::resolve("ABC123")).apiMessage(), kCannotReach);
    }

    void replyAfterTheTimeLimitIsIgnored()
    {
        TenantResolver::setTimeLimit(std::chrono::milliseconds(300));
        // The reply would resolve if accepted, so the error below can only come from the limit:
        // 300 ms against a delay of 900 ms.
        server->on("GET", FakeServer::tenantInfoPath,
                   FakeReply::json(200, QByteArray(R"({"server":"s.example","name":"N"})")).withDelay(900));
        // The limit runs out only once the lookup has arrived, however slowly a busy machine sends it.
        LimitAfterArrival arrival(server.get(), &FakeServer::requestReceived);
        QCOMPARE(runTask(TenantResolver::resolve("ABC123")).apiMessage(), kCannotReach);
        // Running out of time does not lead to a second attempt.
        QCOMPARE(server->requestCount(), 1);
    }

};

QTEST_MAIN(TenantTest)
#include "tst_tenant.moc"
