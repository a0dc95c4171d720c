#pragma once
// One HTTP/1.1 exchange, awaited whole, with a time limit for the complete exchange.
//
// A save (any method but GET) is written once and never again: it goes out on a connection
// opened for it, and a connection that drops, closes before the answer or answers with bytes
// that are not HTTP fails the exchange, so a save the server may already have booked is not
// booked twice. A read (GET) goes over a kept-alive connection when one is idle, asks for a
// compressed answer, and is sent once more on a fresh connection when the kept-alive one turns
// out to have been closed by the server before any answer arrived.
//
// A connection to a server named by a name goes to the first of its addresses that answers:
// the next is tried beside it when one has not connected within 250 ms. TLS sessions are
// resumed across the connections to one server (kept in memory only); certificates are
// checked on every full handshake.
//
// The route is chosen per address as Linux programs choose it (https_proxy for https through a
// CONNECT tunnel, http_proxy for http with the full address in the request line, no_proxy
// honoured). A redirect is an answer like any other: the request, its token and its body go
// to the address asked and nowhere else. Every answer is bounded in size.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QPair>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcZorvaneHttp)

namespace zorvane {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// The largest answer read: far above any JSON reply, and above any report file.
inline constexpr qint64 kMaxJsonAnswer = 64LL * 1024 * 1024;
inline constexpr qint64 kMaxFileAnswer = 512LL * 1024 * 1024;

struct HttpRequest {
    QByteArray method;               // "GET", "POST", ...
    QUrl url;                        // http or https, with a host
    HttpHeaders headers;             // sent in this order after "Host"
    std::optional<QByteArray> body;  // sent with its Content-Length; none sends no body
    qint64 maxAnswer = kMaxJsonAnswer;  // the body's limit, once decoded
    // The path as a log line may show it (no outside text in it); none: the URL's path.
    QString logPath;

    bool isRead() const { return method == "GET"; }
};

struct HttpExchange {
    bool timedOut = false;
    bool tooLarge = false;          // the answer passed the request's limit
    bool unreadable = false;        // the answer is compressed in a way the client cannot undo
    std::optional<QString> proxyProblem;  // the proxy setting cannot be read: nothing was sent
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorText;
    // The request began to go out on a connection: from then on, a failure may come after the
    // server has acted on it.
    bool sent = false;
    int status = 0;                 // 0 without an HTTP status
    bool hasContentType = false;
    QByteArray contentType;
    QByteArray body;                // decoded when the server compressed it

    // The transport failed (connection, TLS, protocol, proxy, size) or the limit passed; an
    // HTTP status of any kind from the school's server is not a transport failure.
    bool transportFailed() const;
    // No connection could be made: host not found, refused, network down. A connection that
    // the server closes or resets is not one of these.
    bool connectionFailed() const;
    // The message for failures that name their cause whatever the call: an answer too large,
    // a proxy that refuses the connection or asks for credentials. None for the others.
    std::optional<QString> namedFailure() const;
};

// True when a header value holds no control characters (CR and LF above all: they would start
// a header line of their own).
bool isSafeHeaderValue(QByteArrayView value);

enum class RequestTarget { Origin, Absolute };

// The bytes of the request as they go on the wire; Absolute writes the full address in the
// request line, as a proxy is asked for a plain http address. Exposed for tests.
QByteArray requestBytes(const HttpRequest& request, RequestTarget target = RequestTarget::Origin);

// Sends the request and waits for the whole answer, at most `limit`. An exchange that outlives
// its limit is abandoned and its connection closed; whatever comes later is dropped. Throws
// ClientError, sending nothing, when a header holds a control character.
QCoro::Task<HttpExchange> runExchange(HttpRequest request, std::chrono::milliseconds limit);

// Drops every idle kept-alive connection (tests start from none).
void closeIdleConnections();

// For tests: while held (holds nest), no call's time limit runs out; a limit whose time passed
// meanwhile runs out as soon as the last hold ends. A test whose verdict needs its request to
// have reached the server before the limit runs out (an answer that never comes) holds them
// until the server has it, so that a busy machine slow to send it cannot end the call first.
void holdTimeLimits();
void releaseTimeLimits();

// Forgets the TLS sessions kept for resuming (tests and benchmarks count full handshakes).
void forgetTlsSessions();

// Tests name the addresses of a host themselves (none: the system's resolver).
void setHostLookup(std::function<QList<QHostAddress>(const QString& host)> lookup);

}  // namespace zorvane
