#pragma once
// One HTTP exchange awaited whole, with a time limit of our own for the complete exchange.

#include <QByteArray>
#include <QNetworkReply>
#include <QString>
#include <qcoro/qcorotask.h>

#include <chrono>

namespace zorvane {

struct HttpExchange {
    bool timedOut = false;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorText;
    int status = 0;                 // 0 without an HTTP status
    bool hasContentType = false;
    QByteArray contentType;
    QByteArray body;

    // The transport failed (connection, TLS, protocol) or the limit passed; an HTTP status
    // of any kind is not a transport failure.
    bool transportFailed() const;
    // No connection could be made: host not found, refused, network down. A connection that
    // the server closes or resets is not one of these: Qt's HTTP stack reports a reset and
    // an early close alike, as "remote host closed".
    bool connectionFailed() const;
};

// Waits for the reply to finish, at most `limit`. A reply that outlives its limit is aborted,
// so its connection is free for the next request.
QCoro::Task<HttpExchange> runExchange(QNetworkReply* reply, std::chrono::milliseconds limit);

}  // namespace zorvane
