// The fake school server seen from both ends: exact bytes from a raw socket where the
// request must be kept as sent, and QNetworkAccessManager where the client's view of a
// reply or a fault matters.
#include "fake_server/demo/demo_school.h"
#include "fake_server/fake_server.h"
#include "fake_server/fault_server.h"
#include "fake_server/tls_test_server.h"

#include <QElapsedTimer>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QTcpSocket>
#include <QtTest>
#include <memory>

using namespace zorvane::fake;

using Pairs = QList<QPair<QString, QString>>;
// Lets these types be stored in a QVariant, which is how Qt Test carries the values of data
// columns.
Q_DECLARE_METATYPE(FakeReply)
Q_DECLARE_METATYPE(FaultServer::Fault)

class FakeServerTest : public QObject {
    Q_OBJECT

private:
    // Shared by all tests in the class, so its connection cache outlives the server of each test;
    // see init().
    QNetworkAccessManager nam_;

    // Sends raw bytes and returns what came back once the server closed or n requests were answered.
    static QByteArray exchange(FakeServer& server, const QByteArray& raw, int requests = 1)
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server.port());
        // The short texts returned on failure appear in the message of a caller that compares the
        // answer.
        if (!socket.waitForConnected(5000))
            return "not connected";
        socket.write(raw);
        // The count to wait for is what the server has logged so far plus the requests in raw, so
        // one server can serve several exchanges.
        if (!server.waitForRequests(server.requestCount() + requests))
            return "no request";
        QByteArray answer;
        (void)QTest::qWaitFor([&] {
            // Reads as data comes in and stops once there are as many status lines as requests, or
            // the server has closed. The result of the wait is dropped: after a timeout the caller
            // gets whatever arrived and judges that.
            answer += socket.readAll();
            return answer.count("HTTP/1.1 ") >= requests || socket.state() != QAbstractSocket::ConnectedState;
        });
        return answer;
    }

    // Strict mode takes the text as finished, encoded URL and does not repair it, so a mistake in
    // a test's URL is not hidden. The caller owns the reply, and letting go of it early also ends
    // the request.
    std::unique_ptr<QNetworkReply> get(const QString& url)
    {
        QNetworkRequest request{QUrl::fromEncoded(url.toUtf8(), QUrl::StrictMode)};
        return std::unique_ptr<QNetworkReply>(nam_.get(request));
    }

    // Without a token no Authorization header is sent, which is what a login request needs.
    std::unique_ptr<QNetworkReply> postJson(const QString& url, const QByteArray& body, const QByteArray& token = {})
    {
        QNetworkRequest request{QUrl(url)};
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token);
        return std::unique_ptr<QNetworkReply>(nam_.post(request, body));
    }

private slots:
    // Closes connections kept from the previous test or data row, whose server is gone by now, so
    // that each one starts with a new connection.
    void init() { nam_.clearConnectionCache(); }

    void rawTargetIsKept_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("rawPath");
        QTest::addColumn<QString>("path");
        // Tells "/p?" from "/p", which have the same path and the same empty raw query.
        QTest::addColumn<bool>("hasQuery");
        QTest::addColumn<QByteArray>("rawQuery");
        QTest::addColumn<Pairs>("pairs");
        // One flag per query item, true when the item was written without an equals sign.
        QTest::addColumn<QList<bool>>("bare");

        // In a query a plus sign is a space and %2B is a plus, so x+y reads as "x y". The pieces
        // "bare" and "e=" give the same kind of pair; only the bare flag keeps them apart.
        QTest::newRow("form rules") << QByteArray("/api/admin/students?a=1&b=x+y&c=%2B&bare&e=")
                                    << QByteArray("/api/admin/students") << "/api/admin/students" << true
                                    << QByteArray("a=1&b=x+y&c=%2B&bare&e=")
                                    << Pairs{{"a", "1"}, {"b", "x y"}, {"c", "+"}, {"bare", ""}, {"e", ""}}
                                    << QList<bool>{false, false, false, true, false};
        // In the path %2F decodes to a slash and the plus stays a plus, giving "/a/b/~A x+y",
        // while rawPath keeps every escape. The malformed %zz is left as plain text instead of
        // failing the request.
        QTest::newRow("escapes Qt would rewrite")
            << QByteArray("/a%2Fb/%7E%41%20x+y?q=%zz&%C3%A9=%E2%82%AC%20") << QByteArray("/a%2Fb/%7E%41%20x+y")
            << "/a/b/~A x+y" << true << QByteArray("q=%zz&%C3%A9=%E2%82%AC%20")
            << Pairs{{"q", "%zz"}, {QString::fromUtf8("é"), QString::fromUtf8("€ ")}} << QList<bool>{false, false};
        QTest::newRow("empty query") << QByteArray("/p?") << QByteArray("/p") << "/p" << true << QByteArray()
                                     << Pairs{} << QList<bool>{};
        QTest::newRow("no query") << QByteArray("/p") << QByteArray("/p") << "/p" << false << QByteArray() << Pairs{}
                                  << QList<bool>{};
        // The query splits at "&" into five pieces, two of them empty and skipped, which leaves
        // three items. Only the first equals sign divides name from value, so b gets "c=d", and
        // only the first question mark starts the query, so the second belongs to the name "?x".
        QTest::newRow("empty pieces and a second ?")
            << QByteArray("/p?a=1&&b=c=d&?x&") << QByteArray("/p") << "/p" << true << QByteArray("a=1&&b=c=d&?x&")
            << Pairs{{"a", "1"}, {"b", "c=d"}, {"?x", ""}} << QList<bool>{false, false, true};
    }

    void rawTargetIsKept()
    {
        QFETCH(QByteArray, target);
        FakeServer server;
        // Answers whatever path the row asks for, so that exchange() gets a reply and does not run
        // into its time limit.
        server.onAnyOther(FakeReply::empty(204));
        // Written to a raw socket because QUrl would rewrite some of these escapes before sending.
        exchange(server, "GET " + target + " HTTP/1.1\r\nHost: x\r\n\r\n");
        QCOMPARE(server.requestCount(), 1);
        const RecordedRequest& r = server.lastRequest();
        QCOMPARE(r.target, target);
        QTEST(r.rawPath, "rawPath");
        QTEST(r.path(), "path");
        QTEST(r.hasQuery, "hasQuery");
        QTEST(r.rawQuery, "rawQuery");
        QTEST(r.queryPairs(), "pairs");
        // Collected in the order of the query, so the list lines up with the expected pairs.
        QList<bool> bare;
        for (const QueryItem& item : r.query)
            bare << item.bare;
        QTEST(bare, "bare");
    }

    // What a client test relies on: a URL built from already encoded text goes out unchanged
    // (but for QUrl's own rewriting of escaped unreserved characters: %7E leaves as "~").
    void clientQueryReachesServerUnchanged()
    {
        FakeServer server;
        server.onAdmin("GET", "students", FakeReply::json(200, Json::array()));
        const auto reply = get(server.url("/api/admin/students?a=1&b=x+y&c=%2B&bare&e=&f=%C3%A9%26"));
        QTRY_VERIFY(reply->isFinished());
        // An unscripted request would be answered 404 and be an error here, so this also shows
        // that the route matched in spite of the query.
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(server.lastRequest().rawQuery, QByteArray("a=1&b=x+y&c=%2B&bare&e=&f=%C3%A9%26"));
    }

    void headersAndBodiesAsSent_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QByteArray>("body");

        QTest::newRow("content-length") << QByteArray("POST /x HTTP/1.1\r\nHost: h\r\nContent-Length: 5\r\n\r\nhello")
                                        << QByteArray("hello");
        // The sizes are 5 for "hello" and 7 for ", world". The extension after the semicolon and
        // the trailer after the zero chunk must not leak into the body.
        QTest::newRow("chunked with extension and trailer")
            << QByteArray("POST /x HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n"
                          "5;ext=1\r\nhello\r\n7\r\n, world\r\n0\r\nX-Trailer: t\r\n\r\n")
            << QByteArray("hello, world");
        // With neither a length nor chunked encoding the request ends at the blank line, and the
        // body is empty.
        QTest::newRow("no body") << QByteArray("DELETE /x HTTP/1.1\r\nHost: h\r\n\r\n") << QByteArray();
    }

    void headersAndBodiesAsSent()
    {
        QFETCH(QByteArray, raw);
        FakeServer server;
        server.onAnyOther(FakeReply::empty(204));
        // Header order, letter case and repeats are kept.
        raw.replace("Host: h\r\n", "Host: h\r\nX-B: 1\r\nx-a:  two words \r\nX-B: 3\r\n");
        const QByteArray answer = exchange(server, raw);
        QVERIFY2(answer.startsWith("HTTP/1.1 204 No Content\r\n"), answer);
        const RecordedRequest& r = server.lastRequest();
        QTEST(r.body, "body");
        // Blanks around a value are trimmed, while names keep the letter case in which they were
        // sent.
        const HeaderList firstFour{{"Host", "h"}, {"X-B", "1"}, {"x-a", "two words"}, {"X-B", "3"}};
        // Only the first four are compared, because the rows differ in the headers that follow
        // them.
        QCOMPARE(r.headers.mid(0, 4), firstFour);
        // Lookup ignores letter case. header() gives the first of several values, and
        // headerValues() gives them all in the order sent.
        QCOMPARE(r.header("x-b"), QByteArray("1"));
        QCOMPARE(r.headerValues("X-B"), QList<QByteArray>({"1", "3"}));
    }

    // Keep-alive: two requests in one write are answered in order on the same connection.
    void pipelinedRequestsAnsweredInOrder()
    {
        FakeServer server;
        // The delay is on the first request on purpose: a server that sent each reply as soon as
        // it was ready would put "second" ahead of "first".
        server.on("GET", "/slow", FakeReply::text(200, "first").withDelay(50));
        server.on("GET", "/fast", FakeReply::text(200, "second"));
        const QByteArray answer =
            exchange(server, "GET /slow HTTP/1.1\r\nHost: h\r\n\r\nGET /fast HTTP/1.1\r\nHost: h\r\n\r\n", 2);
        QVERIFY2(answer.indexOf("first") >= 0 && answer.indexOf("first") < answer.indexOf("second"), answer);
        QCOMPARE(server.connectionCount(), 1);
    }

    void multipartFromClient()
    {
        FakeServer server;
        server.onAdmin("POST", "students/7/photo", FakeReply::json(200, Json::object()));
        auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart field;
        field.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"note\"");
        // The line break inside the value must come through as content and not end the part.
        field.setBody("line one\r\nline two");
        QHttpPart file;
        file.setHeader(QNetworkRequest::ContentDispositionHeader,
                       "form-data; name=\"file\"; filename=\"photo \\\"1\\\".png\"");
        file.setHeader(QNetworkRequest::ContentTypeHeader, "image/png");
        // Binary bytes, a NUL and a line that looks like a boundary among them.
        static constexpr char kPng[] = "\x89PNG\r\n\x1a\n\x00\x01--\r\n--";
        // The size is taken from the array less its final terminator, because the data has a NUL
        // in the middle where a plain char pointer would end.
        const QByteArray png(kPng, sizeof kPng - 1);
        file.setBody(png);
        multi->append(field);
        multi->append(file);
        QNetworkRequest request(QUrl(server.url("/api/admin/students/7/photo")));
        std::unique_ptr<QNetworkReply> reply(nam_.post(request, multi));
        // The request does not take over the multipart object, which has to live as long as the
        // reply does. As a child of the reply it is deleted together with it.
        multi->setParent(reply.get());
        QTRY_VERIFY(reply->isFinished());

        const RecordedRequest& r = server.lastRequest();
        QVERIFY(r.isMultipart);
        QCOMPARE(r.multipartError, QString());
        QCOMPARE(r.parts.size(), 2);
        QCOMPARE(r.parts[0].name, QByteArray("note"));
        // A plain form field must be told from a file by this flag.
        QVERIFY(!r.parts[0].hasFileName);
        QCOMPARE(r.parts[0].body, QByteArray("line one\r\nline two"));
        const MultipartPart* photo = r.part("file");
        // part() hands back a pointer, so this check has to stand before the uses below.
        QVERIFY(photo);
        // The quotes were sent with backslashes and arrive without them.
        QCOMPARE(photo->fileName, QByteArray("photo \"1\".png"));
        QCOMPARE(photo->contentType, QByteArray("image/png"));
        QCOMPARE(photo->body, png);
    }

    void multipartParser_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QList<QByteArray>>("names");
        QTest::addColumn<QList<QByteArray>>("contents");
        QTest::addColumn<QByteArray>("fileName");  // of the last part
        QTest::addColumn<bool>("ok");

        // Text before the first delimiter and after the closing one is ignored, and blanks after a
        // boundary are allowed. A part without headers still counts, with an empty name.
        QTest::newRow("preamble, padding, part without headers, epilogue")
            << QByteArray("ignored preamble\r\n--XyZ  \r\nContent-Disposition: form-data; name=a\r\n\r\n1\r\n"
                          "--XyZ\r\n\r\nno headers\r\n--XyZ--\r\nepilogue")
            << QList<QByteArray>{"a", ""} << QList<QByteArray>{"1", "no headers"} << QByteArray() << true;
        // When both are given, filename* wins over filename, and its percent escapes are decoded
        // to UTF-8 bytes.
        QTest::newRow("filename* and empty content")
            << QByteArray("--XyZ\r\nContent-Disposition: form-data; name=\"f\"; filename=\"a.txt\"; "
                          "filename*=UTF-8''%C3%A9t%C3%A9.txt\r\n\r\n\r\n--XyZ--")
            << QList<QByteArray>{"f"} << QList<QByteArray>{""} << QByteArray("été.txt") << true;
        // A delimiter counts only at the start of a line and with nothing more attached. "x--XyZ"
        // fails the first condition and "--XyZy" the second, so both stay in the content.
        QTest::newRow("boundary-like text inside content")
            << QByteArray("--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nx--XyZ\r\n--XyZy\r\n--XyZ--")
            << QList<QByteArray>{"a"} << QList<QByteArray>{"x--XyZ\r\n--XyZy"} << QByteArray() << true;
        // The first part is ended by the next delimiter and is kept. The second never ends, so it
        // is left out and the parse is not ok.
        QTest::newRow("no closing delimiter")
            << QByteArray("--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--XyZ\r\n"
                          "Content-Disposition: form-data; name=\"b\"\r\n\r\n2")
            << QList<QByteArray>{"a"} << QList<QByteArray>{"1"} << QByteArray() << false;
        // Without a single matching delimiter there are no parts, and the parse reports failure
        // instead of an empty success.
        QTest::newRow("wrong boundary") << QByteArray("--Other\r\n\r\n1\r\n--Other--") << QList<QByteArray>{}
                                        << QList<QByteArray>{} << QByteArray() << false;
    }

    void multipartParser()
    {
        QFETCH(QByteArray, body);
        // The boundary comes from a quoted Content-Type parameter, as the server reads it.
        const auto boundary = headerParameter("multipart/form-data; charset=x; boundary=\"XyZ\"", "BOUNDARY");
        // The name was asked for in capitals, so this covers the lookup ignoring case as well as
        // the removal of the quotes. It also guards the dereference on the next line.
        QCOMPARE(boundary, std::optional<QByteArray>("XyZ"));
        const MultipartBody parsed = parseMultipart(body, *boundary);
        QList<QByteArray> names, contents;
        for (const MultipartPart& part : parsed.parts) {
            names << part.name;
            contents << part.body;
        }
        QTEST(names, "names");
        QTEST(contents, "contents");
        QTEST(parsed.ok(), "ok");
        // last() must not be called on an empty list, which is what the row with the wrong
        // boundary gives.
        if (!parsed.parts.isEmpty())
            QTEST(parsed.parts.last().fileName, "fileName");
    }

    void replyAsScripted()
    {
        FakeServer server;
        server.on("GET", "/r",
                  FakeReply::json(201, Json{{"b", 90.0}, {"a", "é"}})
                      .withHeader("X-Order", "2")
                      .withHeader("Set-Cookie", "x=1")
                      .withReason("Made"));
        server.on("GET", "/latin", FakeReply::text(200, "caf\xe9", "text/plain; charset=ISO-8859-1"));
        server.on("GET", "/no-type", FakeReply::bytes(200, "%PDF", ""));

        const QByteArray answer = exchange(server, "GET /r HTTP/1.1\r\nHost: h\r\n\r\n");
        // Compares every byte: the extra headers follow Content-Type in the order they were added,
        // and the JSON keeps b ahead of a and 90.0 with its decimal. Content-Length is 19 because
        // it counts bytes, and the é takes two of them.
        QCOMPARE(answer, QByteArray("HTTP/1.1 201 Made\r\nContent-Type: application/json; charset=utf-8\r\n"
                                    "X-Order: 2\r\nSet-Cookie: x=1\r\nContent-Length: 19\r\n\r\n"
                                    "{\"b\":90.0,\"a\":\"\xc3\xa9\"}"));

        const auto latin = get(server.url("/latin"));
        const auto noType = get(server.url("/no-type"));
        QTRY_VERIFY(latin->isFinished() && noType->isFinished());
        QCOMPARE(latin->rawHeader("Content-Type"), QByteArray("text/plain; charset=ISO-8859-1"));
        // The single byte E9 must arrive as it was scripted, not converted to UTF-8.
        QCOMPARE(latin->readAll(), QByteArray("caf\xe9"));
        QVERIFY(!noType->hasRawHeader("Content-Type"));
        QCOMPARE(noType->readAll(), QByteArray("%PDF"));
    }

    void delayHoldsTheReply()
    {
        FakeServer server;
        server.on("GET", "/slow", FakeReply::json(200, Json::object()).withDelay(300));
        QElapsedTimer clock;
        // Started before the request is sent, so the time spent sending can only add to the 300 ms
        // checked below.
        clock.start();
        const auto reply = get(server.url("/slow"));
        QVERIFY(server.waitForRequests(1));
        QVERIFY(!reply->isFinished());  // logged at once, answered later
        QTRY_VERIFY(reply->isFinished());
        QVERIFY(clock.elapsed() >= 300);
        QCOMPARE(reply->error(), QNetworkReply::NoError);
    }

    void faultyRepliesAreClientErrors_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QNetworkReply::NetworkError>("error");

        QTest::newRow("drop") << FakeReply::drop() << QNetworkReply::RemoteHostClosedError;
        QTest::newRow("close early") << FakeReply::closeEarly() << QNetworkReply::RemoteHostClosedError;
        QTest::newRow("truncated body") << FakeReply::truncatedBody() << QNetworkReply::RemoteHostClosedError;
        // Qt reports a reply that is not HTTP as a closed connection.
        QTest::newRow("garbage") << FakeReply::garbage() << QNetworkReply::RemoteHostClosedError;
        // This error comes from the client's own abort() in the test, not from anything the server
        // sends.
        QTest::newRow("never answers") << FakeReply::neverAnswer() << QNetworkReply::OperationCanceledError;
    }

    void faultyRepliesAreClientErrors()
    {
        QFETCH(FakeReply, reply);
        FakeServer server;
        server.on("GET", "/f", reply);
        const auto answer = get(server.url("/f"));
        // An answer that never comes: the client gives up, as its time limit would, once the
        // request is there (however slowly a busy machine sent it).
        if (reply.mode == FakeReply::Mode::NeverAnswer) {
            QTRY_VERIFY(server.requestCount() >= 1);
            // Aborting finishes the reply, so the wait below ends for this row too.
            answer->abort();
        }
        QTRY_VERIFY(answer->isFinished());
        QTEST(answer->error(), "error");
        // At least one and not exactly one, as Qt may send a request again when the connection
        // closes before a reply.
        QVERIFY(server.requestCount() >= 1);
    }

    void transportFaults_data()
    {
        QTest::addColumn<FaultServer::Fault>("fault");
        QTest::addColumn<QNetworkReply::NetworkError>("error");
        // False for the refused connection alone, since there the listener is closed before the
        // client tries.
        QTest::addColumn<bool>("accepted");

        QTest::newRow("refuse") << FaultServer::Fault::Refuse << QNetworkReply::ConnectionRefusedError << false;
        QTest::newRow("reset") << FaultServer::Fault::Reset << QNetworkReply::RemoteHostClosedError << true;
        QTest::newRow("close early") << FaultServer::Fault::CloseEarly << QNetworkReply::RemoteHostClosedError << true;
        QTest::newRow("garbage") << FaultServer::Fault::Garbage << QNetworkReply::RemoteHostClosedError << true;
        QTest::newRow("silence") << FaultServer::Fault::Silence << QNetworkReply::OperationCanceledError << true;
    }

    void transportFaults()
    {
        QFETCH(FaultServer::Fault, fault);
        QFETCH(bool, accepted);
        FaultServer server(fault);
        // Holds for Refuse as well: the port number is remembered after the listener has closed,
        // so url() still points at it.
        QVERIFY(server.isReady());
        const QByteArray sent = "GET /api/mobile/tenant-info?code=X HTTP/1.1\r\n";
        const auto reply = get(server.url("/api/mobile/tenant-info?code=X"));
        // A silent server: the client gives up, as its time limit would, once the request is
        // there (however slowly a busy machine sent it).
        if (fault == FaultServer::Fault::Silence) {
            // The blank line marks the end of a GET request, so the abort comes only after the
            // whole request has arrived.
            QTRY_VERIFY(server.received().startsWith(sent) && server.received().endsWith("\r\n\r\n"));
            reply->abort();
        }
        QTRY_VERIFY(reply->isFinished());
        QTEST(reply->error(), "error");
        // Tests for more than zero because a client that tries again makes further connections,
        // and each of them is counted.
        QCOMPARE(server.connectionCount() > 0, accepted);
        if (accepted)
            QVERIFY(server.received().startsWith(sent));
    }

    void queuedRepliesComeFirstInOrder()
    {
        FakeServer server;
        server.enqueueAdmin("GET", "students", FakeReply::empty(500));
        server.enqueue("GET", "/api/admin/students", {FakeReply::empty(503), FakeReply::json(200, Json{{"n", 1}})});
        server.onAdmin("GET", "students", FakeReply::json(200, Json{{"n", 2}}));
        // Both ways of queueing name the same path, so they share one queue: one reply from
        // enqueueAdmin() and two from enqueue(). The standing reply from onAdmin() is not counted.
        QCOMPARE(server.queuedReplies("GET", "/api/admin/students"), 3);

        QList<int> statuses;
        QByteArrayList bodies;
        // Five requests use up the three queued replies, 500, 503 and the 200 with n = 1, and then
        // get the standing reply with n = 2 twice. Each one finishes before the next is sent,
        // which settles the order.
        for (int i = 0; i < 5; ++i) {
            const auto reply = get(server.url("/api/admin/students"));
            QTRY_VERIFY(reply->isFinished());
            statuses << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            bodies << reply->readAll();
        }
        QCOMPARE(statuses, QList<int>({500, 503, 200, 200, 200}));
        QCOMPARE(bodies, QByteArrayList({"", "", "{\"n\":1}", "{\"n\":2}", "{\"n\":2}"}));
        QCOMPARE(server.queuedReplies("GET", "/api/admin/students"), 0);
    }

    void routeChoice_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        // Each route in the test answers with a status of its own, so the status tells which route
        // was chosen.
        QTest::addColumn<int>("status");

        // The query plays no part in the match. The path fits the exact route and both prefixes,
        // and the exact one wins.
        QTest::newRow("exact beats prefix") << QByteArray("GET") << QByteArray("/api/admin/students/5?x=1") << 200;
        // Both prefixes fit this path; the longer one, with the trailing slash after students,
        // answers 201.
        QTest::newRow("longest prefix") << QByteArray("GET") << QByteArray("/api/admin/students/6") << 201;
        QTest::newRow("shorter prefix") << QByteArray("GET") << QByteArray("/api/admin/fees") << 202;
        QTest::newRow("any method") << QByteArray("PATCH") << QByteArray("/any") << 203;
        // The path has an exact route, but for GET only, so a POST passes it by and reaches the
        // fallback.
        QTest::newRow("fallback") << QByteArray("POST") << QByteArray("/api/admin/students/5") << 299;
        // The %2F is not decoded for matching, so the path does not start with
        // "/api/admin/students/" and only the shorter prefix fits.
        QTest::newRow("path compared encoded") << QByteArray("GET") << QByteArray("/api/admin/students%2F5") << 202;
    }

    void routeChoice()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        FakeServer server;
        server.onAdmin("GET", "students/5", FakeReply::empty(200));
        server.onPrefix("GET", "/api/admin/students/", FakeReply::empty(201));
        server.onPrefix("GET", "/api/admin/", FakeReply::empty(202));
        server.on("*", "/any", FakeReply::empty(203));
        server.onAnyOther(FakeReply::empty(299));
        const QByteArray answer = exchange(server, method + ' ' + target + " HTTP/1.1\r\nHost: h\r\n\r\n");
        QFETCH(int, status);
        QVERIFY2(answer.startsWith("HTTP/1.1 " + QByteArray::number(status)), answer);
    }

    void unscriptedIs404AndLogged()
    {
        FakeServer server;
        server.on("GET", "/known", FakeReply::empty(204));
        // Has to be set before the request is sent. Qt Test also fails the test if the announced
        // warning never appears, so this checks the log text too.
        QTest::ignoreMessage(QtWarningMsg, "fake server: nothing scripted for POST /unknown?a=1; answering 404");
        const QByteArray answer = exchange(server, "POST /unknown?a=1 HTTP/1.1\r\nHost: h\r\nContent-Length: 0\r\n\r\n");
        QCOMPARE(answer, QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"));
        QCOMPARE(server.unscriptedRequests().size(), 1);
        QCOMPARE(server.unscriptedRequests().first().target, QByteArray("/unknown?a=1"));
    }

    void tenantDirectory_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");

        QTest::newRow("known code") << "?code=OTHER" << 200
                                    << QByteArray("{\"server\":\"https://other.example\",\"name\":\"Other\",\"code\":\"OTHER\"}");
        // SELF is swapped in the test for the server's own address, whose port is known only once
        // it runs.
        QTest::newRow("letter case ignored") << "?code=demo" << 200
                                             << QByteArray(R"({"server":"SELF","name":"Green Valley School","code":"DEMO"})");
        QTest::newRow("unknown code") << "?code=NOPE" << 404 << QByteArray(R"({"error":"No school has this code."})");
        // With two schools listed, a request without a code gets DEMO.
        QTest::newRow("asked without a code") << "" << 200
                                              << QByteArray(R"({"server":"SELF","name":"Green Valley School","code":"DEMO"})");
    }

    void tenantDirectory()
    {
        QFETCH(QString, query);
        QFETCH(QByteArray, body);
        FakeServer server;
        server.addTenant({"DEMO", "Green Valley School", ""});
        server.addTenant({"OTHER", "Other", "https://other.example"});
        const auto reply = get(server.url("/api/mobile/tenant-info" + query));
        QTRY_VERIFY(reply->isFinished());
        QTEST(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), "status");
        QCOMPARE(reply->readAll(), body.replace("SELF", server.baseUrl().toString().toUtf8()));
    }

    void untrustedCertificateFailsTheHandshake()
    {
        TlsTestServer tls;
        // May leave the test function here, either as skipped or as failed.
        ZORVANE_START_TLS_OR_SKIP(tls);

        // Sent through the shared manager with the default settings, in which the certificate made
        // for this run is unknown.
        const auto untrusted = get(tls.url("/ok"));
        QTRY_VERIFY_WITH_TIMEOUT(untrusted->isFinished(), 10000);
        QCOMPARE(untrusted->error(), QNetworkReply::SslHandshakeFailedError);

        // Trusting the certificate makes the same server answer: the failure was the trust.
        QNetworkRequest request{QUrl(tls.url("/ok"))};
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        // Replaces the list of authorities instead of adding to it, so this one certificate is all
        // that the request trusts.
        ssl.setCaCertificates(QSslCertificate::fromData(tls.certificatePem()));
        request.setSslConfiguration(ssl);
        // A manager of its own: Qt reuses a host's cached connection settings across requests.
        QNetworkAccessManager trusting;
        // Declared after its manager so that it is destroyed before it; a manager deletes the
        // replies it still owns, and this one would then be deleted twice.
        std::unique_ptr<QNetworkReply> trusted(trusting.get(request));
        QTRY_VERIFY_WITH_TIMEOUT(trusted->isFinished(), 10000);
        QCOMPARE(trusted->error(), QNetworkReply::NoError);
        QCOMPARE(trusted->readAll(), QByteArray("{}"));
    }

    void demoSchoolSignIn()
    {
        FakeServer server;
        zorvane::demo::DemoSchool school(server);

        // None of these three requests needs the result of another, so they run side by side and
        // are awaited together.
        const auto wrong = postJson(server.url("/api/admin/login"), R"({"userName":"admin","password":"x"})");
        const auto anonymous = get(server.url("/api/admin/me"));
        const auto login = postJson(server.url("/api/admin/login"), R"({"userName":"admin","password":"admin"})");
        QTRY_VERIFY(wrong->isFinished() && anonymous->isFinished() && login->isFinished());
        QCOMPARE(wrong->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 401);
        QCOMPARE(wrong->readAll(), QByteArray(R"({"error":"Invalid user name or password."})"));
        QCOMPARE(anonymous->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 401);

        const Json session = Json::parse(login->readAll().toStdString());
        QCOMPARE(session["userType"], Json("Admin"));
        QCOMPARE(session["fullName"], Json("Sara Ahmed"));
        const QDateTime expiry =
            QDateTime::fromString(QString::fromStdString(session["expiresAt"].get<std::string>()), Qt::ISODateWithMs);
        // The session must last more than 23 hours from now, that is 82,800 seconds.
        QVERIFY(expiry > QDateTime::currentDateTimeUtc().addSecs(23 * 3600));
        // The token is used exactly as the login returned it, which ties the two requests below to
        // this sign-in.
        const QByteArray token = QByteArray::fromStdString(session["token"].get<std::string>());

        QNetworkRequest meRequest(QUrl(server.url("/api/admin/me")));
        meRequest.setRawHeader("Authorization", "Bearer " + token);
        QNetworkRequest dashboardRequest(QUrl(server.url("/api/admin/dashboard?campusId=2")));
        dashboardRequest.setRawHeader("Authorization", "Bearer " + token);
        std::unique_ptr<QNetworkReply> me(nam_.get(meRequest));
        std::unique_ptr<QNetworkReply> dashboard(nam_.get(dashboardRequest));
        QTRY_VERIFY(me->isFinished() && dashboard->isFinished());
        QCOMPARE(me->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        // The second campus has id 2, the same id the dashboard request filters by.
        QCOMPARE(Json::parse(me->readAll().toStdString())["campuses"][1],
                 Json({{"id", 2}, {"name", "City Campus"}}));
        const Json figures = Json::parse(dashboard->readAll().toStdString());
        QCOMPARE(figures["students"], Json(4));
        // The amount must be written with a decimal point, as 90.0 and not 90, for the parser to
        // see a floating-point number.
        QVERIFY(figures["feesDue"].is_number_float());
        // Each value in the trend needs a label of its own.
        QCOMPARE(figures["feeTrend"]["labels"].size(), figures["feeTrend"]["data"].size());
    }
};

// Provides main() with a Qt application object, which the network classes need for their events,
// and runs the private slots as tests.
QTEST_MAIN(FakeServerTest)
#include "tst_fake_server.moc"
