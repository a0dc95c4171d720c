// How requests travel: kept-alive connections for reads, a fresh one for every save, the
// office's proxy, compressed answers and the limits on what a server may send.
#include "core/http/api_client.h"
#include "core/http/http_exchange.h"
#include "core/http/proxy_settings.h"
#include "core/session/tenant.h"
#include "core/support/async.h"
#include "fake_server/fake_proxy.h"
#include "fake_server/fake_server.h"
#include "fake_server/fault_server.h"
#include "fake_server/tls_test_server.h"
#include "support/limit_after_arrival.h"
#include "support/task_result.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace zorvane;
using namespace zorvane::fake;
using zorvane::testing::LimitAfterArrival;
using zorvane::testing::runTask;

Q_DECLARE_METATYPE(zorvane::fake::FakeReply)

namespace {
const QString kCannotReach = "Could not reach the school server. Check the web address.";
// A save whose answer is lost once it went out may have been saved: the user is told to check.
const QString kMaybeSaved = "The connection to the school server broke after this was sent: it may or may not have "
                            "been saved. Reload and check before saving again.";
const QString kTooLarge = "The school server's answer is too large to be read.";
const QString kProxyRefused = "The proxy server refused the connection. Check the proxy settings.";
const QString kProxyCredentials = "The proxy server asks for a user name and password. Check the proxy settings.";

const QList<QByteArray> kProxyVariables{"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy",
                                        "ALL_PROXY",  "no_proxy",    "NO_PROXY"};

void clearProxyVariables()
{
    for (const QByteArray& name : kProxyVariables)
        qunsetenv(name.constData());
}

// A JSON list long enough that a server compresses it, as a page of records is.
Json pageOfRecords()
{
    Json items = Json::array();
    for (int i = 0; i < 200; ++i)
        items.push_back(Json{{"id", i}, {"name", "Student " + std::to_string(i)}, {"className", "Class 5"}});
    return Json{{"items", items}, {"total", 200}};
}

QCoro::Task<void> failingInTheBackground()
{
    throw ClientError("The store is locked");
    co_return;
}

// A loopback address on the given port that takes no connection: it listens, but its queue
// of connections is full, so a connection to it waits as one to a host whose packets are lost.
class Blackhole {
public:
    Blackhole(const char* address, quint16 port)
    {
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_port = htons(port);
        ::inet_pton(AF_INET, address, &where.sin_addr);
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        bound_ = ::bind(listener_, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0 && ::listen(listener_, 0) == 0;
        for (int i = 0; bound_ && i < 3; ++i) {
            const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(filler, reinterpret_cast<sockaddr*>(&where), sizeof where);
            fillers_.append(filler);
        }
    }
    ~Blackhole()
    {
        for (int filler : fillers_)
            ::close(filler);
        ::close(listener_);
    }
    bool isReady() const { return bound_; }

private:
    int listener_ = -1;
    bool bound_ = false;
    QList<int> fillers_;
};

HttpRequest getRequest(const QString& url, qint64 maxAnswer)
{
    return HttpRequest{.method = "GET", .url = QUrl(url), .headers = {}, .body = std::nullopt, .maxAnswer = maxAnswer};
}
}  // namespace

class TransportTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    QString directory;

    std::shared_ptr<ApiClient> client(const QString& base, std::optional<QString> token = QString("t0k"))
    {
        auto c = ApiClient::create(base, std::move(token));
        c->setLimits({std::chrono::seconds(10), std::chrono::seconds(10)});
        return c;
    }

private slots:
    void initTestCase()
    {
        clearProxyVariables();
        directory = TenantResolver::directoryBase();
    }
    void init()
    {
        closeIdleConnections();
        server = std::make_unique<FakeServer>();
    }
    void cleanup()
    {
        clearProxyVariables();
        closeIdleConnections();
        TenantResolver::setDirectoryBase(directory);
        server.reset();
    }

    // A page that reads one thing after another pays for one connection; a save gets one of
    // its own, and the reads after it go on over a kept one.
    void readsShareAKeptConnection()
    {
        server->setCompression(true);
        server->onAdmin("GET", "students", FakeReply::json(200, pageOfRecords()));
        server->onAdmin("POST", "students", FakeReply::json(201, Json{{"id", 7}}));
        auto c = client(server->baseUrl().toString());
        for (int i = 0; i < 10; ++i) {
            const auto page = runTask(c->get("students"));
            QVERIFY(page.ok());
            QCOMPARE(*page.value, pageOfRecords());
        }
        QCOMPARE(server->connectionCount(), 1);
        for (const RecordedRequest& r : server->requests())
            QVERIFY(r.header("Accept-Encoding").contains("gzip"));

        QVERIFY(runTask(c->post("students", Json{{"name", "A"}})).ok());
        QCOMPARE(server->connectionCount(), 2);
        QVERIFY(!server->lastRequest().hasHeader("Accept-Encoding"));
        // Another client of the same school (the session's, after sign-in) reads on.
        for (int i = 0; i < 3; ++i)
            QVERIFY(runTask(client(server->baseUrl().toString())->get("students")).ok());
        QCOMPARE(server->connectionCount(), 2);
    }

    // A read that meets a kept connection the server has closed goes once more on a fresh
    // one; a save never goes on a kept connection, so it never needs to; and a read the server
    // began to answer is not sent again.
    void closedKeptConnection_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<FakeReply>("fault");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<int>("sent");
        QTest::newRow("read, closed before answering") << QByteArray("GET") << FakeReply::drop() << true << 2;
        QTest::newRow("read, closed while answering") << QByteArray("GET") << FakeReply::closeEarly() << false << 1;
        QTest::newRow("save, closed before answering") << QByteArray("POST") << FakeReply::drop() << false << 1;
    }
    void closedKeptConnection()
    {
        QFETCH(QByteArray, method);
        QFETCH(FakeReply, fault);
        QFETCH(bool, answered);
        QFETCH(int, sent);
        server->onAdmin("GET", "me", FakeReply::json(200, Json::object()));
        server->enqueue(method, "/api/admin/fees/1", QList<FakeReply>{fault, FakeReply::json(200, Json{{"ok", true}})});
        auto c = client(server->baseUrl().toString());
        QVERIFY(runTask(c->get("me")).ok());
        const auto result = runTask(method == "GET" ? c->get("fees/1") : c->post("fees/1", Json::object()));
        QCOMPARE(result.ok(), answered);
        if (!answered)
            QCOMPARE(result.apiMessage(), method == "GET" ? kCannotReach : kMaybeSaved);
        QCOMPARE(server->requestsTo(method, "/api/admin/fees/1").size(), sent);
        QCOMPARE(server->connectionCount(), method == "GET" ? sent : 2);
    }

    // An answer is refused as soon as what it declares or what arrived passes the limit.
    void answersPastTheLimit_data()
    {
        QTest::addColumn<QByteArray>("wire");
        QTest::addColumn<bool>("refused");
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
        const QByteArray limitBody = '"' + QByteArray(998, 'a') + '"';
        QTest::newRow("declared past it") << head + "Content-Length: 2147483648\r\n\r\n[1," << true;
        QTest::newRow("declared at it") << head + "Content-Length: 1000\r\n\r\n" + limitBody << false;
        QByteArray chunks = head + "Transfer-Encoding: chunked\r\n\r\n";
        for (int i = 0; i < 5; ++i)
            chunks += "1f4\r\n" + QByteArray(500, ' ') + "\r\n";
        QTest::newRow("chunks past it") << chunks + "0\r\n\r\n" << true;
        QTest::newRow("until the end past it") << head + "\r\n" + QByteArray(1001, ' ') << true;
        const QByteArray bomb = gzip(QByteArray(50000, ' '));
        QTest::newRow("compressed past it") << head + "Content-Encoding: gzip\r\nContent-Length: "
                + QByteArray::number(bomb.size()) + "\r\n\r\n" + bomb
                                            << true;
        const QByteArray fits = gzip(limitBody);
        QTest::newRow("compressed at it") << head + "Content-Encoding: gzip\r\nContent-Length: "
                + QByteArray::number(fits.size()) + "\r\n\r\n" + fits
                                          << false;
    }
    void answersPastTheLimit()
    {
        QFETCH(QByteArray, wire);
        QFETCH(bool, refused);
        server->onAdmin("GET", "big", FakeReply::garbage(wire));
        const auto exchange = runTask(runExchange(getRequest(server->url("/api/admin/big"), 1000), std::chrono::seconds(10)));
        QVERIFY(exchange.ok());
        QCOMPARE(exchange.value->tooLarge, refused);
        QCOMPARE(exchange.value->transportFailed(), refused);
        if (!refused)
            QCOMPARE(exchange.value->body.size(), 1000);
    }

    // A server that declares more than any answer holds, then sends slowly: the call fails at
    // once with what happened, not after its time limit.
    void declaredTooLargeFailsAtOnce()
    {
        server->onAdmin("*", "huge",
                        FakeReply::bytes(200, "[", "application/json").withHeader("Content-Length", "2147483648"));
        auto c = client(server->baseUrl().toString());
        c->setLimits({std::chrono::seconds(60), std::chrono::seconds(60)});
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(runTask(c->get("huge")).apiMessage(), kTooLarge);
        // A save's answer that cannot be read leaves its outcome unknown.
        QCOMPARE(runTask(c->post("huge", Json::object())).apiMessage(),
                 QString("The school server sent an unexpected answer: it may or may not have been saved. "
                         "Reload and check before saving again."));
        QCOMPARE(runTask(c->getBytes("huge")).apiMessage(), kTooLarge);
        QCOMPARE(runTask(c->postBytes("huge", Json::object())).apiMessage(), kTooLarge);
        QVERIFY(clock.elapsed() < 30000);
    }

    // Chunk framing is body, not head: a long answer in many small chunks is read whole.
    void manySmallChunks()
    {
        QByteArray wire = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
        const QByteArray text = '"' + QByteArray(600000 - 2, 'a') + '"';
        wire.reserve(wire.size() + text.size() * 6 + 5);
        for (char c : text)
            wire += QByteArray("1\r\n") + c + "\r\n";
        wire += "0\r\n\r\n";
        server->onAdmin("GET", "long", FakeReply::garbage(wire));
        const auto result = runTask(client(server->baseUrl().toString())->get("long"));
        QVERIFY2(result.ok(), qPrintable(result.apiMessage()));
        QCOMPARE(result.value->get<std::string>().size(), size_t(600000 - 2));
    }

    // An answer many times what is taken from the connection in a turn arrives whole, byte for
    // byte, however it is framed.
    void longAnswersArriveWhole_data()
    {
        QTest::addColumn<QByteArray>("framing");
        QTest::newRow("its length") << QByteArray("length");
        QTest::newRow("chunks") << QByteArray("chunks");
        QTest::newRow("to the end") << QByteArray("end");
    }
    void longAnswersArriveWhole()
    {
        QFETCH(QByteArray, framing);
        QByteArray text(9 * 1024 * 1024 + 7, Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i)
            text[i] = char('a' + i % 23);
        const QByteArray body = '"' + text + '"';
        QByteArray wire = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
        if (framing == "length") {
            wire += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        } else if (framing == "chunks") {
            wire += "Transfer-Encoding: chunked\r\n\r\n";
            for (qsizetype at = 0; at < body.size(); at += 300000) {
                const QByteArray chunk = body.mid(at, 300000);
                wire += QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
            }
            wire += "0\r\n\r\n";
        } else {
            wire += "\r\n" + body;
        }
        server->onAdmin("GET", "long", FakeReply::garbage(wire));
        const auto exchange =
            runTask(runExchange(getRequest(server->url("/api/admin/long"), kMaxJsonAnswer), std::chrono::seconds(60)));
        QVERIFY(exchange.ok());
        QVERIFY(!exchange.value->transportFailed());
        QCOMPARE(exchange.value->body.size(), body.size());
        QVERIFY(exchange.value->body == body);
    }

    // A compressed answer is read as what it holds, asked for or not; a coding header that
    // names no compression ("none", a charset) is no coding; an empty body is empty whatever
    // its coding; only a real compression the client cannot undo fails, saying the answer
    // could not be read.
    void compressedAnswers_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("coding");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");  // the value's dump, or the failure's message
        const QByteArray json = R"({"id":5})";
        for (const QByteArray method : {"GET", "POST"}) {
            const QString unreadable = method == "GET" ? QString("The school server's answer could not be read.")
                                                       : QString("The school server sent an unexpected answer: it may "
                                                                 "or may not have been saved. Reload and check before "
                                                                 "saving again.");
            auto row = [&](const char* name) -> QTestData& { return QTest::addRow("%s, %s", name, method.constData()); };
            row("gzip") << method << 200 << QByteArray("gzip") << gzip(json) << R"({"id":5})";
            row("zlib") << method << 200 << QByteArray("deflate") << qCompress(json).mid(4) << R"({"id":5})";
            row("none") << method << 200 << QByteArray("none") << json << R"({"id":5})";
            row("a charset") << method << 200 << QByteArray("UTF-8") << json << R"({"id":5})";
            row("identity") << method << 200 << QByteArray("Identity") << json << R"({"id":5})";
            row("empty header") << method << 200 << QByteArray("") << json << R"({"id":5})";
            row("empty 200 marked gzip") << method << 200 << QByteArray("gzip") << QByteArray() << "null";
            row("204 marked gzip") << method << 204 << QByteArray("gzip") << QByteArray() << "null";
            row("brotli") << method << 200 << QByteArray("br") << json << unreadable;
            row("zstd") << method << 200 << QByteArray("zstd") << json << unreadable;
            row("gzip then brotli") << method << 200 << QByteArray("gzip, br") << gzip(json) << unreadable;
            row("broken gzip") << method << 200 << QByteArray("gzip") << gzip(json).left(12) << unreadable;
        }
    }
    void compressedAnswers()
    {
        QFETCH(QByteArray, method);
        QFETCH(int, status);
        QFETCH(QByteArray, coding);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        server->onAdmin(method, "x",
                        FakeReply::bytes(status, body, "application/json").withHeader("Content-Encoding", coding));
        auto c = client(server->baseUrl().toString());
        const auto result = runTask(method == "GET" ? c->get("x") : c->post("x", Json::object()));
        QCOMPARE(result.ok() ? QString::fromStdString(result.value->dump()) : result.apiMessage(), expected);
    }

    // The proxy variables as curl reads them.
    void proxyVariables_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QStringList>("environment");  // NAME=value
        QTest::addColumn<QString>("proxy");            // "direct", "http host:port", "socks5 host:port" or the problem
        const QString http = "http://school.lan/api";
        const QString https = "https://school.lan/api";
        QTest::newRow("nothing set") << https << QStringList{} << "direct";
        QTest::newRow("no scheme is http") << http << QStringList{"http_proxy=proxy:3128"} << "http proxy:3128";
        QTest::newRow("no scheme for https") << https << QStringList{"https_proxy=proxy:3128"} << "http proxy:3128";
        QTest::newRow("https:// proxy") << https << QStringList{"https_proxy=https://proxy:3128"} << "http proxy:3128";
        QTest::newRow("https:// proxy with a password")
            << https << QStringList{"https_proxy=https://ann:secret@proxy:3128"}
            << "The proxy setting https_proxy cannot be used: a password for an https:// proxy would be sent "
               "unprotected. Check the proxy settings.";
        QTest::newRow("no port is 1080") << http << QStringList{"http_proxy=proxy"} << "http proxy:1080";
        QTest::newRow("credentials") << http << QStringList{"http_proxy=http://ann:p%40ss@proxy:8080"}
                                     << "http proxy:8080 ann p@ss";
        QTest::newRow("HTTPS_PROXY") << https << QStringList{"HTTPS_PROXY=proxy:3128"} << "http proxy:3128";
        QTest::newRow("HTTP_PROXY is not read") << http << QStringList{"HTTP_PROXY=proxy:3128"} << "direct";
        QTest::newRow("https_proxy is not for http") << http << QStringList{"https_proxy=proxy:3128"} << "direct";
        QTest::newRow("all_proxy") << http << QStringList{"all_proxy=proxy:3128"} << "http proxy:3128";
        QTest::newRow("ALL_PROXY socks5") << https << QStringList{"ALL_PROXY=socks5h://proxy"} << "socks5 proxy:1080";
        QTest::newRow("lower case first") << https << QStringList{"https_proxy=a:1", "HTTPS_PROXY=b:2"} << "http a:1";
        QTest::newRow("empty value is none") << https << QStringList{"https_proxy=", "all_proxy=c:3"} << "http c:3";
        QTest::newRow("unknown kind") << https << QStringList{"https_proxy=ftp://proxy:21"}
                                      << "The proxy setting https_proxy cannot be used: proxies of the kind \"ftp\" "
                                         "are not supported. Check the proxy settings.";
        QTest::newRow("no host") << https << QStringList{"https_proxy=http://:3128"}
                                 << "The proxy setting https_proxy cannot be used: it names no proxy server. Check "
                                    "the proxy settings.";
        QTest::newRow("bad port") << http << QStringList{"http_proxy=proxy:port"}
                                  << "The proxy setting http_proxy cannot be used: it names no proxy server. Check "
                                     "the proxy settings.";
        QTest::newRow("no_proxy names the school") << https << QStringList{"https_proxy=p:1", "no_proxy=school.lan"}
                                                   << "direct";
        QTest::newRow("NO_PROXY") << https << QStringList{"https_proxy=p:1", "NO_PROXY=school.lan"} << "direct";
        QTest::newRow("no_proxy before NO_PROXY") << https << QStringList{"https_proxy=p:1", "no_proxy=other",
                                                                           "NO_PROXY=school.lan"}
                                                  << "http p:1";
    }
    void proxyVariables()
    {
        QFETCH(QString, url);
        QFETCH(QStringList, environment);
        QFETCH(QString, proxy);
        const auto read = [&environment](const char* name) {
            for (const QString& entry : environment)
                if (entry.section('=', 0, 0) == QLatin1String(name))
                    return entry.section('=', 1).toUtf8();
            return QByteArray();
        };
        const ProxySetting setting = proxyFor(QUrl(url), read);
        QString seen;
        if (setting.problem)
            seen = *setting.problem;
        else if (setting.kind == ProxySetting::Kind::Direct)
            seen = "direct";
        else
            seen = QString(setting.kind == ProxySetting::Kind::Http ? "http " : "socks5 ") + setting.host + ":"
                + QString::number(setting.port)
                + (setting.user.isEmpty() ? QString() : " " + setting.user + " " + setting.password);
        QCOMPARE(seen, proxy);
    }

    void noProxy_data()
    {
        QTest::addColumn<QByteArray>("noProxy");
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("direct");
        QTest::newRow("*") << QByteArray("*") << "school.lan" << true;
        QTest::newRow("* padded") << QByteArray(" * ") << "10.0.0.1" << true;
        QTest::newRow("the name") << QByteArray("school.lan") << "school.lan" << true;
        QTest::newRow("letter case") << QByteArray("School.LAN") << "school.lan" << true;
        QTest::newRow("a host in the domain") << QByteArray("school.lan") << "api.school.lan" << true;
        QTest::newRow("leading dot, the domain itself") << QByteArray(".school.lan") << "school.lan" << true;
        QTest::newRow("leading dot, a host in it") << QByteArray(".school.lan") << "api.school.lan" << true;
        QTest::newRow("only at a dot") << QByteArray("school.lan") << "myschool.lan" << false;
        QTest::newRow("another name") << QByteArray("other.lan,.corp") << "school.lan" << false;
        QTest::newRow("in a list with blanks") << QByteArray("localhost, .corp  school.lan") << "school.lan" << true;
        QTest::newRow("host's trailing dot") << QByteArray("school.lan") << "school.lan." << true;
        QTest::newRow("an address") << QByteArray("192.168.1.20") << "192.168.1.20" << true;
        QTest::newRow("another address") << QByteArray("192.168.1.20") << "192.168.1.21" << false;
        QTest::newRow("CIDR holds it") << QByteArray("10.0.0.0/8") << "10.20.30.40" << true;
        QTest::newRow("CIDR does not") << QByteArray("192.168.0.0/16") << "10.20.30.40" << false;
        QTest::newRow("IPv6 CIDR") << QByteArray("fd00::/8") << "[fd12::1]" << true;
        QTest::newRow("IPv6 address") << QByteArray("::1") << "[::1]" << true;
        QTest::newRow("a name is no address") << QByteArray("10.0.0.0/8") << "school.lan" << false;
        QTest::newRow("*.lan is no wildcard") << QByteArray("*.lan") << "school.lan" << false;
        QTest::newRow("empty") << QByteArray("") << "school.lan" << false;
    }
    void noProxy()
    {
        QFETCH(QByteArray, noProxy);
        QFETCH(QString, host);
        QFETCH(bool, direct);
        QCOMPARE(noProxyNames(noProxy, host), direct);
    }

    // A proxy setting that cannot be read fails every call with what is wrong, and nothing is
    // sent, directly or otherwise.
    void unreadableProxySettingIsSaid()
    {
        qputenv("http_proxy", "gopher://proxy:70");
        auto c = client(server->baseUrl().toString());
        const QString message = "The proxy setting http_proxy cannot be used: proxies of the kind \"gopher\" are not "
                                "supported. Check the proxy settings.";
        QCOMPARE(runTask(c->get("me")).apiMessage(), message);
        QCOMPARE(runTask(c->post("fees", Json::object())).apiMessage(), message);
        QCOMPARE(server->requestCount(), 0);
    }

    // A proxy written without a scheme carries the school's calls.
    void proxyWithoutASchemeIsUsed()
    {
        FakeProxy proxy;
        qputenv("http_proxy", proxy.address().toUtf8().mid(int(strlen("http://"))));
        server->onAdmin("GET", "me", FakeReply::json(200, Json::object()));
        QVERIFY(runTask(client(server->baseUrl().toString())->get("me")).ok());
        QCOMPARE(proxy.requestLines().size(), 1);
    }

    // A school whose name also stands for an address that loses every packet is reached at
    // its other address, about 250 ms later, for reads, saves and the school lookup alike; a
    // save is written on one connection only.
    void anAddressThatNeverAnswersIsPassedBy_data()
    {
        QTest::addColumn<QStringList>("addresses");
        QTest::newRow("the silent one first") << QStringList{"127.0.0.2", "127.0.0.1"};
        QTest::newRow("the silent one second") << QStringList{"127.0.0.1", "127.0.0.2"};
        QTest::newRow("two silent ones first") << QStringList{"127.0.0.2", "127.0.0.3", "127.0.0.1"};
    }
    void anAddressThatNeverAnswersIsPassedBy()
    {
        QFETCH(QStringList, addresses);
        std::vector<std::unique_ptr<Blackhole>> silent;
        for (const QString& address : addresses) {
            if (address != "127.0.0.1") {
                silent.push_back(std::make_unique<Blackhole>(qPrintable(address), server->port()));
                QVERIFY(silent.back()->isReady());
            }
        }
        QStringList lookedUp;
        setHostLookup([&](const QString& host) {
            lookedUp << host;
            QList<QHostAddress> found;
            for (const QString& address : addresses)
                found << QHostAddress(address);
            return found;
        });
        const auto resetLookup = qScopeGuard([] { setHostLookup({}); });
        server->onAdmin("GET", "me", FakeReply::json(200, Json{{"fullName", "A"}}));
        server->onAdmin("POST", "fees", FakeReply::json(200, Json{{"id", 1}}));
        server->addTenant({"SCH1", "Green School", ""});
        const QString base = "http://school.test:" + QString::number(server->port());
        TenantResolver::setDirectoryBase(base);
        auto c = client(base);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(runTask(c->get("me")).ok());
        QVERIFY(runTask(c->post("fees", Json::object())).ok());
        const auto school = runTask(TenantResolver::resolve("SCH1"));
        QVERIFY2(school.ok(), qPrintable(school.apiMessage()));
        // Three connections made one after another, each within a few tries of 250 ms, far
        // from the 10 s the calls may take.
        QVERIFY2(clock.elapsed() < 6000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(lookedUp.first(), QString("school.test"));
        QCOMPARE(server->requestsTo("POST", "/api/admin/fees").size(), 1);
        QCOMPARE(server->requestCount(), 3);
    }

    // A time limit that passes records whether the request went out: a save that never found
    // its connection surely was not booked and may be tried again; one that went out may
    // have been booked.
    void aTimedOutSaveSaysWhetherItWentOut()
    {
        Blackhole silent("127.0.0.2", server->port());
        QVERIFY(silent.isReady());
        setHostLookup([](const QString&) { return QList<QHostAddress>{QHostAddress("127.0.0.2")}; });
        const auto resetLookup = qScopeGuard([] { setHostLookup({}); });
        HttpRequest save{.method = "POST", .url = QUrl("http://school.test:" + QString::number(server->port()) + "/x"),
                         .headers = {}, .body = QByteArray("{}")};
        const auto unsent = runTask(runExchange(save, std::chrono::milliseconds(400)));
        QVERIFY(unsent.value->timedOut);
        QVERIFY(!unsent.value->sent);
        auto c = ApiClient::create("http://school.test:" + QString::number(server->port()), QString("t"));
        c->setLimits({std::chrono::milliseconds(400), std::chrono::milliseconds(400)});
        QCOMPARE(runTask(c->post("x", Json::object())).apiMessage(),
                 QString("The school server is taking too long to answer. Please try again."));

        server->onAdmin("POST", "x", FakeReply::neverAnswer());
        save.url = server->url("/api/admin/x");
        // Its limit runs out only once it has arrived, however slowly a busy machine sends it.
        LimitAfterArrival arrival(*server);
        const auto lost = runTask(runExchange(save, std::chrono::milliseconds(400)));
        QVERIFY(lost.value->timedOut);
        QVERIFY(lost.value->sent);
    }

    // A test's held time limits run out only once the request has arrived: a machine that stands
    // still for longer than the limit just after the call starts does not end it first.
    void aHeldLimitRunsOutOnlyOnceTheRequestHasArrived()
    {
        server->onAdmin("POST", "x", FakeReply::neverAnswer());
        HttpRequest save{.method = "POST", .url = QUrl(server->url("/api/admin/x")), .headers = {},
                         .body = QByteArray("{}")};
        LimitAfterArrival arrival(*server);
        QTimer::singleShot(0, [] { QThread::msleep(400); });
        const auto lost = runTask(runExchange(save, std::chrono::milliseconds(100)));
        QVERIFY(lost.value->timedOut);
        QVERIFY(lost.value->sent);
        QCOMPARE(server->requestsTo("POST", "/api/admin/x").size(), 1);
        QVERIFY(!arrival.held());
    }

    // A name with no address fails as a host that is not found.
    void aNameWithoutAddresses()
    {
        setHostLookup([](const QString&) { return QList<QHostAddress>{}; });
        const auto resetLookup = qScopeGuard([] { setHostLookup({}); });
        auto c = client("http://school.test:" + QString::number(server->port()));
        QCOMPARE(runTask(c->get("me")).apiMessage(), QString("No internet connection. Please check and try again."));
        QCOMPARE(runTask(c->post("fees", Json::object())).apiMessage(),
                 QString("No internet connection. Please check and try again."));
        QCOMPARE(server->requestCount(), 0);
    }

    // The first address refuses at once: the next is tried without waiting.
    void aRefusingAddressIsPassedAtOnce()
    {
        QTcpServer other;
        QVERIFY(other.listen(QHostAddress("127.0.0.4"), server->port()));
        other.close();  // nothing listens there now: a connection is refused
        setHostLookup([](const QString&) { return QList<QHostAddress>{QHostAddress("127.0.0.4"), QHostAddress::LocalHost}; });
        const auto resetLookup = qScopeGuard([] { setHostLookup({}); });
        server->onAdmin("GET", "me", FakeReply::json(200, Json::object()));
        QElapsedTimer clock;
        clock.start();
        QVERIFY(runTask(client("http://school.test:" + QString::number(server->port()))->get("me")).ok());
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    }

    // A header value from outside with a line break is never written into a request.
    void controlCharactersAreNeverSent_data()
    {
        QTest::addColumn<QString>("token");
        QTest::newRow("CR LF") << "t\r\nX-Campus-Id: 9";
        QTest::newRow("LF") << "t\nX: 1";
        QTest::newRow("NUL") << QString("t") + QChar(0) + "x";
        QTest::newRow("DEL") << QString("t") + QChar(0x7f);
    }
    void controlCharactersAreNeverSent()
    {
        QFETCH(QString, token);
        auto c = client(server->baseUrl().toString(), token);
        QVERIFY(runTask(c->get("me")).failedWith<ClientError>());
        QVERIFY(runTask(c->post("fees", Json::object())).failedWith<ClientError>());
        QVERIFY(runTask(c->getBytes("f")).failedWith<ClientError>());
        QCOMPARE(server->connectionCount(), 0);
    }

    void clientNamesItself()
    {
        server->onAdmin("GET", "me", FakeReply::json(200, Json::object()));
        QVERIFY(runTask(client(server->baseUrl().toString())->get("me")).ok());
        QVERIFY(server->lastRequest().header("User-Agent").startsWith("Zorvane/"));
    }

    // Whoever looks after the school's computers finds why a call failed in the log, without
    // the token, the password or the body that went out.
    void failuresAreLogged()
    {
        static QStringList logged;
        logged.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext& context, const QString& message) {
                logged << QString::fromLatin1(context.category) + ": " + message;
            });
        FaultServer refused(FaultServer::Fault::Refuse);
        auto c = client(refused.baseUrl().toString(), QString("secret-token"));
        runTask(c->post("login", Json{{"userName", "office"}, {"password", "hunter2"}}));
        runDetached(failingInTheBackground());
        TlsTestServer tls;
        const bool withTls = TlsTestServer::opensslAvailable() && tls.start();
        if (withTls)
            runTask(client(tls.baseUrl().toString())->get("me"));
        qInstallMessageHandler(previous);

        const QString all = logged.join('\n');
        QVERIFY2(all.contains("zorvane.http: POST " + refused.url("/api/admin/login") + " failed: Connection refused"),
                 qPrintable(all));
        QVERIFY2(all.contains("zorvane.tasks: A background task failed: The store is locked"), qPrintable(all));
        if (withTls)
            QVERIFY2(all.contains("certificate refused: The certificate is self-signed"), qPrintable(all));
        for (const char* secret : {"secret-token", "hunter2", "office"})
            QVERIFY2(!all.contains(secret), secret);
    }

    // The proxy is chosen per address as the variables of the office's computers say.
    void plainSchoolThroughProxy_data()
    {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QByteArray>("noProxy");
        QTest::addColumn<bool>("throughProxy");
        QTest::newRow("http_proxy") << QByteArray("http_proxy") << QByteArray() << true;
        QTest::newRow("https_proxy alone is for https") << QByteArray("https_proxy") << QByteArray() << false;
        QTest::newRow("HTTPS_PROXY alone is for https") << QByteArray("HTTPS_PROXY") << QByteArray() << false;
        QTest::newRow("no_proxy names the school") << QByteArray("http_proxy") << QByteArray("127.0.0.1") << false;
    }
    void plainSchoolThroughProxy()
    {
        QFETCH(QByteArray, variable);
        QFETCH(QByteArray, noProxy);
        QFETCH(bool, throughProxy);
        FakeProxy proxy;
        qputenv(variable.constData(), proxy.address().toUtf8());
        if (!noProxy.isEmpty())
            qputenv("no_proxy", noProxy);
        server->onAdmin("GET", "me", FakeReply::json(200, Json{{"fullName", "A"}}));
        server->onAdmin("POST", "fees", FakeReply::json(200, Json{{"id", 1}}));
        server->addTenant({"SCH1", "Green School", ""});
        TenantResolver::setDirectoryBase(server->baseUrl().toString());

        auto c = client(server->baseUrl().toString());
        QVERIFY(runTask(c->get("me")).ok());
        QVERIFY(runTask(c->get("me")).ok());
        QVERIFY(runTask(c->post("fees", Json::object())).ok());
        const auto school = runTask(TenantResolver::resolve("SCH1"));
        QVERIFY2(school.ok(), qPrintable(school.apiMessage()));

        const QByteArray origin = server->baseUrl().toEncoded();
        const QList<QByteArray> expected{"GET " + origin + "/api/admin/me HTTP/1.1", "GET " + origin + "/api/admin/me HTTP/1.1",
                                         "POST " + origin + "/api/admin/fees HTTP/1.1",
                                         "GET " + origin + "/api/mobile/tenant-info?code=SCH1 HTTP/1.1"};
        QCOMPARE(proxy.requestLines(), throughProxy ? expected : QList<QByteArray>());
        QCOMPARE(server->requestCount(), 4);
        // What the proxy forwards is what the client would have sent the school itself.
        QCOMPARE(server->request(0).target, QByteArray("/api/admin/me"));
        QCOMPARE(server->request(2).json(), Json::object());
    }

    void secureSchoolThroughProxy_data()
    {
        QTest::addColumn<QByteArray>("variable");
        QTest::newRow("https_proxy") << QByteArray("https_proxy");
        QTest::newRow("HTTPS_PROXY") << QByteArray("HTTPS_PROXY");
    }
    void secureSchoolThroughProxy()
    {
        QFETCH(QByteArray, variable);
        TlsTestServer tls;
        ZORVANE_START_TLS_OR_SKIP(tls);
        FakeProxy proxy;
        qputenv(variable.constData(), proxy.address().toUtf8());
        const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
        QSslConfiguration trusting = before;
        trusting.setCaCertificates(QSslCertificate::fromData(tls.certificatePem()));
        QSslConfiguration::setDefaultConfiguration(trusting);
        const auto exchange = runTask(runExchange(getRequest(tls.url("/ok"), kMaxJsonAnswer), std::chrono::seconds(10)));
        QSslConfiguration::setDefaultConfiguration(before);
        QVERIFY(exchange.ok());
        QCOMPARE(exchange.value->status, 200);
        QCOMPARE(proxy.requestLines(), QList<QByteArray>{"CONNECT 127.0.0.1:" + QByteArray::number(tls.port()) + " HTTP/1.1"});
    }

    // A proxy that refuses or asks for credentials is named in the message, for the school and
    // the school directory alike.
    void proxyFailures_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<bool>("refuses");
        QTest::addColumn<QString>("message");
        for (const QString scheme : {"http", "https"}) {
            QTest::addRow("%s, refused", qPrintable(scheme)) << scheme << true << kProxyRefused;
            QTest::addRow("%s, credentials", qPrintable(scheme)) << scheme << false << kProxyCredentials;
        }
    }
    void proxyFailures()
    {
        QFETCH(QString, scheme);
        QFETCH(bool, refuses);
        QFETCH(QString, message);
        FaultServer refusing(FaultServer::Fault::Refuse);
        FakeProxy asking(FakeProxy::Mode::AskCredentials);
        const QByteArray proxy = (refuses ? refusing.baseUrl().toString() : asking.address()).toUtf8();
        qputenv("http_proxy", proxy);
        qputenv("https_proxy", proxy);
        const QString base = scheme + "://127.0.0.1:" + QString::number(server->port());
        auto c = client(base);
        QCOMPARE(runTask(c->get("me")).apiMessage(), message);
        QCOMPARE(runTask(c->post("fees", Json::object())).apiMessage(), message);
        QCOMPARE(runTask(c->postBytes("reports/x", Json::object())).apiMessage(), message);
        TenantResolver::setDirectoryBase(base);
        QCOMPARE(runTask(TenantResolver::resolve("SCH1")).apiMessage(), message);
        QCOMPARE(server->requestCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TransportTest)
#include "tst_transport.moc"
