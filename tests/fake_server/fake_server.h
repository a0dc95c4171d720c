#pragma once
// A scripted school server for tests and the demo: an HTTP/1.1 server on 127.0.0.1 that
// answers each method and path as a test tells it to and keeps every request exactly as it
// came over the wire.
//
// It reads requests itself from the socket rather than through QHttpServer: Qt 6.4's
// request URL rewrites the target (%7E becomes "~", %41 becomes "A", and "%2B" in a query
// turns into "%252B"), and the tests must see what the client really sent.

#include "wire.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QUrl>
#include <deque>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace zorvane::fake {

using Json = nlohmann::ordered_json;

// One reply as the server puts it on the wire.
struct FakeReply {
    enum class Mode {
        Normal,         // status line, headers, body
        Drop,           // close the connection without answering
        CloseEarly,     // send the first half of the status line and headers, then close
        TruncatedBody,  // send the headers (Content-Length of the whole body) and half the body, then close
        Garbage,        // send bytes that are not HTTP (`body`, or a default when empty), then close
        NeverAnswer,    // keep the connection open and never answer
    };

    int status = 200;
    QByteArray reason;   // "" gives the usual phrase for the status
    HeaderList headers;  // sent in this order; Content-Length is added unless present
    QByteArray body;
    int delayMs = 0;     // wait this long after the request before doing anything
    Mode mode = Mode::Normal;

    // JSON with "Content-Type: application/json; charset=utf-8". The value is written as
    // nlohmann writes it (key order kept, 90.0 stays 90.0); the raw form sends the text unchanged.
    static FakeReply json(int status, const Json& body);
    static FakeReply json(int status, QByteArray rawText);
    // Any body with the given Content-Type ("" sends no Content-Type).
    static FakeReply bytes(int status, QByteArray body, QByteArray contentType);
    static FakeReply text(int status, QByteArray body, QByteArray contentType = "text/plain; charset=utf-8");
    // Headers and an empty body.
    static FakeReply empty(int status);
    static FakeReply drop();
    static FakeReply closeEarly();
    static FakeReply truncatedBody(QByteArray body = QByteArray(200, 'x'));
    static FakeReply garbage(QByteArray bytes = {});
    static FakeReply neverAnswer();

    // Copies with one thing changed, for chaining: FakeReply::json(200, v).withDelay(300).
    FakeReply withDelay(int ms) const;
    FakeReply withHeader(QByteArray name, QByteArray value) const;
    FakeReply withReason(QByteArray reasonPhrase) const;
};

// A request as the client sent it.
struct RecordedRequest {
    QByteArray method;       // as sent ("GET", "POST", ...)
    QByteArray target;       // the request target as sent: raw path, then "?" and raw query
    QByteArray rawPath;      // the target before "?", still percent-encoded
    QByteArray rawQuery;     // the target after the first "?", exactly as sent
    bool hasQuery = false;   // the target had a "?" (an empty query is still a query)
    QList<QueryItem> query;  // rawQuery read as form-encoded pairs, in order
    QByteArray httpVersion;  // "HTTP/1.1"
    HeaderList headers;      // in order, names and values as sent
    QByteArray body;         // de-chunked when sent chunked
    bool isMultipart = false;  // Content-Type multipart/form-data with a boundary
    QList<MultipartPart> parts;
    QString multipartError;    // "" unless the multipart body was malformed
    bool scripted = true;      // false when no script matched and the server answered 404

    // The first header of that name (letter case ignored); "" when absent.
    QByteArray header(QByteArrayView name) const;
    bool hasHeader(QByteArrayView name) const;
    QList<QByteArray> headerValues(QByteArrayView name) const;
    // The path with percent escapes decoded, read as UTF-8.
    QString path() const;
    // The first value of a query key; none when the key is absent.
    std::optional<QString> queryValue(const QString& key) const;
    // The query as decoded (key, value) pairs, handy for QCOMPARE.
    QList<QPair<QString, QString>> queryPairs() const;
    // The body parsed as JSON; throws nlohmann::json::parse_error when it is not JSON.
    Json json() const;
    // The body read as form-encoded pairs (application/x-www-form-urlencoded).
    QList<QueryItem> form() const;
    // The first multipart part of that name; nullptr when there is none.
    const MultipartPart* part(QByteArrayView name) const;
};

using Handler = std::function<FakeReply(const RecordedRequest&)>;

// One school known to the tenant directory.
struct Tenant {
    QString code;
    QString name;
    QString server;  // "" answers the fake server's own base address
};

class FakeServer : public QObject {
    Q_OBJECT

public:
    static constexpr const char* adminPrefix = "/api/admin/";
    static constexpr const char* tenantInfoPath = "/api/mobile/tenant-info";

    // Listens on 127.0.0.1, on a free port when port is 0.
    explicit FakeServer(QObject* parent = nullptr);
    explicit FakeServer(quint16 port, QObject* parent = nullptr);
    ~FakeServer() override;

    bool isListening() const;
    QString errorString() const;
    quint16 port() const;
    QUrl baseUrl() const;  // http://127.0.0.1:PORT
    // baseUrl followed by path (which may carry a query), as text.
    QString url(const QString& pathAndQuery) const;

    // Scripts. A request is answered by, in this order: the next queued reply of its method
    // and path, the reply or handler set with `on` for them, the longest matching prefix,
    // the fallback, and else 404 with an empty body (logged as unscripted). Paths are
    // compared with the raw path as sent, without the query; the method "*" matches any method.
    void on(const QByteArray& method, const QByteArray& path, FakeReply reply);
    void on(const QByteArray& method, const QByteArray& path, Handler handler);
    // Replies used once each, in order, before the route's `on` reply.
    void enqueue(const QByteArray& method, const QByteArray& path, FakeReply reply);
    void enqueue(const QByteArray& method, const QByteArray& path, const QList<FakeReply>& replies);
    void onPrefix(const QByteArray& method, const QByteArray& prefix, FakeReply reply);
    void onPrefix(const QByteArray& method, const QByteArray& prefix, Handler handler);
    void onAnyOther(FakeReply reply);
    void onAnyOther(Handler handler);
    // The same, for an endpoint under /api/admin/ ("students" or "students/12").
    void onAdmin(const QByteArray& method, const QByteArray& endpoint, FakeReply reply);
    void onAdmin(const QByteArray& method, const QByteArray& endpoint, Handler handler);
    void enqueueAdmin(const QByteArray& method, const QByteArray& endpoint, FakeReply reply);
    // Queued replies of a route not used yet.
    int queuedReplies(const QByteArray& method, const QByteArray& path) const;
    // Forgets every script (the tenant directory included).
    void clearScripts();

    // The tenant directory: GET /api/mobile/tenant-info?code=X answers {"server", "name",
    // "code"} of the school with that code (letter case ignored) and 404 for an unknown
    // code; without a "code" key it answers the first school added, as a school server
    // asked by its own address does.
    void addTenant(const Tenant& tenant);
    // Points the school of this code at another server (a relay in front of this one).
    void setTenantServer(const QString& code, const QString& server);

    // The log.
    QList<RecordedRequest> requests() const { return requests_; }
    int requestCount() const { return int(requests_.size()); }
    const RecordedRequest& request(int index) const { return requests_.at(index); }
    const RecordedRequest& lastRequest() const { return requests_.back(); }
    // Requests of that method and raw path, in order.
    QList<RecordedRequest> requestsTo(const QByteArray& method, const QByteArray& path) const;
    QList<RecordedRequest> unscriptedRequests() const;
    void clearRequests() { requests_.clear(); }
    // Runs the event loop until at least n requests are logged; false after timeoutMs.
    bool waitForRequests(int n, int timeoutMs = 5000);
    // From now on a request is refused (503, "Connection: close") without reaching the scripts,
    // which may go with the test, while the replies already owed are still sent: for a test that
    // ends and lets what it asked be answered before its server goes. A reply scripted never to
    // come is given up now, answered so: a client whose kept-alive connection closed unanswered
    // sends its read again, which would reach the server after it had gone.
    void refuseNewRequests();
    // A request has come whose reply is still to be sent (a delayed one), other than a reply
    // scripted never to come: what a client asked is still on its way.
    bool owesReplies() const;
    // Breaks the connections whose reply is scripted never to come, so that their client's
    // calls end now rather than at its time limit: for a test run that keeps its server and
    // client from one test to the next, once the page that asked is gone.
    void breakSilentConnections();
    // Connections accepted so far (a client's keep-alive reuses one).
    int connectionCount() const { return connections_; }

    // The demo keeps no log and prints one line per request instead.
    void setRecording(bool on) { recording_ = on; }
    void setVerbose(bool on) { verbose_ = on; }
    // Answers a request that accepts gzip compressed, as a web server in front of a school does.
    void setCompression(bool on) { compress_ = on; }
    // What the bodies answered so far come to in gzip, whether they were sent so or not.
    qint64 compressedBodyBytes() const { return compressedBodyBytes_; }
    // Every reply to come passes through `shape` before it is sent (a school whose answers are
    // longer or odder than the scripts'); none: sent as scripted.
    void setReplyShaping(std::function<void(const RecordedRequest& request, FakeReply& reply)> shape)
    {
        shape_ = std::move(shape);
    }

signals:
    // Emitted once the request is logged, before its reply is sent.
    void requestReceived(const zorvane::fake::RecordedRequest& request);
    // Emitted once a request whose reply is scripted never to come is logged and held: what
    // the client asked has arrived, and only its time limit ends its wait now.
    void requestHeldUnanswered(const zorvane::fake::RecordedRequest& request);

private:
    struct Connection;
    struct Route {
        std::optional<Handler> handler;
        std::deque<FakeReply> queue;
    };
    struct PrefixRoute {
        QByteArray method;
        QByteArray prefix;
        Handler handler;
    };

    // How long a server that goes waits at most for the replies it still owes.
    static constexpr int kDrainMs = 3000;
    static Connection* connectionOf(const QTcpSocket* socket);
    void listenOn(quint16 port);
    void acceptConnections();
    void readFrom(Connection* connection);
    void dispatch(Connection* connection, RecordedRequest request);
    void send(Connection* connection, const FakeReply& reply, bool closeAfter, bool headRequest);
    std::optional<FakeReply> scriptedReply(const RecordedRequest& request);

    QTcpServer* listener_ = nullptr;
    QString error_;
    QHash<QByteArray, Route> routes_;  // key: METHOD + ' ' + path
    QList<PrefixRoute> prefixes_;
    std::optional<Handler> fallback_;
    QList<Tenant> tenants_;
    QList<RecordedRequest> requests_;
    int connections_ = 0;
    bool recording_ = true;
    bool going_ = false;  // being destroyed: sending the replies still owed
    bool verbose_ = false;
    std::function<void(const RecordedRequest&, FakeReply&)> shape_;
    bool compress_ = false;
    qint64 compressedBodyBytes_ = 0;
};

}  // namespace zorvane::fake
