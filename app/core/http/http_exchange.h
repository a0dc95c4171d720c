#pragma once
// One HTTP/1.1 exchange on a connection of its own, awaited whole, with a time limit for the
// complete exchange.
//
// The request is written once and never again: a connection that drops, closes before the
// answer or answers with bytes that are not HTTP fails the exchange, so a save the server
// may already have booked is not booked twice. A redirect is an answer like any other: the
// request, its token and its body go to the address asked and nowhere else.

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QPair>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

namespace zorvane {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

struct HttpRequest {
    QByteArray method;               // "GET", "POST", ...
    QUrl url;                        // http or https, with a host
    HttpHeaders headers;             // sent in this order after "Host"
    std::optional<QByteArray> body;  // sent with its Content-Length; none sends no body
};

struct HttpExchange {
    bool timedOut = false;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorText;
    // The request began to go out on a connection: from then on, a failure may come after the
    // server has acted on it.
    bool sent = false;
    int status = 0;                 // 0 without an HTTP status
    bool hasContentType = false;
    QByteArray contentType;
    QByteArray body;

    // The transport failed (connection, TLS, protocol) or the limit passed; an HTTP status
    // of any kind is not a transport failure.
    bool transportFailed() const;
    // No connection could be made: host not found, refused, network down. A connection that
    // the server closes or resets is not one of these.
    bool connectionFailed() const;
};

// The bytes of the request as they go on the wire. Exposed for tests.
QByteArray requestBytes(const HttpRequest& request);

// Sends the request once and waits for the whole answer, at most `limit`. An exchange that
// outlives its limit is abandoned and its connection closed; whatever comes later is dropped.
QCoro::Task<HttpExchange> runExchange(HttpRequest request, std::chrono::milliseconds limit);

}  // namespace zorvane
