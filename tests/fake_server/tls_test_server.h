#pragma once
// An HTTPS server with a self-signed certificate made for this run: `openssl s_server -HTTP`
// on a free loopback port. A client that does not trust the certificate must fail the
// handshake; one that trusts certificatePem() gets 200 and the body {} for GET /ok (other
// paths get no proper HTTP reply).
//
//     TlsTestServer tls;
//     ZORVANE_START_TLS_OR_SKIP(tls);
//     ... request tls.url("/ok") and expect the handshake to fail ...

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

class QProcess;

namespace zorvane::fake {

class TlsTestServer {
public:
    TlsTestServer();
    ~TlsTestServer();
    TlsTestServer(const TlsTestServer&) = delete;
    TlsTestServer& operator=(const TlsTestServer&) = delete;

    static bool opensslAvailable();

    // Makes the key and certificate and starts the server; false with the reason in *error.
    bool start(QString* error = nullptr);
    void stop();
    bool isRunning() const;

    quint16 port() const { return port_; }
    QUrl baseUrl() const;  // https://127.0.0.1:PORT
    QString url(const QString& pathAndQuery) const;
    QString certificateFile() const;
    QByteArray certificatePem() const;  // to trust it in a test: QSslCertificate::fromData

private:
    bool startOnce(QString* error);

    QTemporaryDir dir_;
    std::unique_ptr<QProcess> process_;
    quint16 port_ = 0;
};

}  // namespace zorvane::fake

// In a Qt Test function: skips when openssl is missing, fails when the server does not start.
#define ZORVANE_START_TLS_OR_SKIP(server)                                  \
    do {                                                                   \
        if (!zorvane::fake::TlsTestServer::opensslAvailable())             \
            QSKIP("openssl is not installed");                             \
        QString tlsStartError_;                                            \
        if (!(server).start(&tlsStartError_))                              \
            QFAIL(qPrintable(tlsStartError_));                             \
    } while (false)
