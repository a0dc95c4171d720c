/*
 * Gives tests an HTTPS endpoint by running openssl's s_server as a child process. start() makes a
 * key and certificate in the temporary directory, writes the reply file, then calls startOnce() up
 * to three times. startOnce() ends any earlier process, picks a port and waits until the server
 * says it listens. The port is chosen anew on each attempt, so URLs should be taken only after
 * start() has succeeded.
 */
#include "tls_test_server.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>

namespace zorvane::fake {

namespace {

QString opensslPath() { return QStandardPaths::findExecutable(QStringLiteral("openssl")); }

quint16 freePort()
{
    // The probe closes on return, which frees the port for s_server to bind; 0 means that
    // listening failed.
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

}  // namespace

TlsTestServer::TlsTestServer() = default;

TlsTestServer::~TlsTestServer() { stop(); }

bool TlsTestServer::opensslAvailable() { return !opensslPath().isEmpty(); }

QUrl TlsTestServer::baseUrl() const { return QUrl(QStringLiteral("https://127.0.0.1:%1").arg(port_)); }

QString TlsTestServer::url(const QString& pathAndQuery) const { return baseUrl().toString() + pathAndQuery; }

QString TlsTestServer::certificateFile() const { return dir_.filePath(QStringLiteral("cert.pem")); }

QByteArray TlsTestServer::certificatePem() const
{
    QFile file(certificateFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool TlsTestServer::isRunning() const { return process_ && process_->state() == QProcess::Running; }

bool TlsTestServer::start(QString* error)
{
    QString reason;
    // Stores the reason if the caller asked for one and returns false, so each check can leave
    // with a single return.
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!opensslAvailable())
        return fail(QStringLiteral("openssl is not installed"));
    if (!dir_.isValid())
        return fail(QStringLiteral("no temporary directory: %1").arg(dir_.errorString()));

    QProcess req;
    req.setProcessChannelMode(QProcess::MergedChannels);
    // The key is left unencrypted, so s_server asks for no passphrase. The subjectAltName carries
    // the IP address that baseUrl() uses, which a client compares with the host.
    req.start(opensslPath(), {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                              "-nodes", "-keyout", dir_.filePath("key.pem"), "-out", certificateFile(),
                              "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
    if (!req.waitForFinished(30000) || req.exitStatus() != QProcess::NormalExit || req.exitCode() != 0)
        return fail(QStringLiteral("openssl req failed: %1").arg(QString::fromLocal8Bit(req.readAll())));

    // What s_server -HTTP sends for GET /ok: a complete reply, so the client sees where it ends.
    QDir(dir_.path()).mkpath(QStringLiteral("www"));
    QFile ok(dir_.filePath(QStringLiteral("www/ok")));
    if (!ok.open(QIODevice::WriteOnly)
        || ok.write("HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: 2\r\n"
                    "Connection: close\r\n\r\n{}") < 0)
        return fail(QStringLiteral("cannot write %1").arg(ok.fileName()));
    // Flushes the file before s_server can read it.
    ok.close();

    // The free port may be taken between the probe and s_server's bind: try a few.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (startOnce(&reason))
            return true;
    }
    return fail(reason);
}

bool TlsTestServer::startOnce(QString* error)
{
    stop();
    port_ = freePort();
    process_ = std::make_unique<QProcess>();
    process_->setProcessChannelMode(QProcess::MergedChannels);
    // With -HTTP the request path names a file under the working directory, so /ok is www/ok.
    process_->setWorkingDirectory(dir_.filePath(QStringLiteral("www")));
    process_->start(opensslPath(), {"s_server", "-accept", QStringLiteral("127.0.0.1:%1").arg(port_), "-cert",
                                    certificateFile(), "-key", dir_.filePath("key.pem"), "-HTTP"});
    // s_server prints ACCEPT once it listens.
    QByteArray out;
    // Output is gathered across reads because the word may arrive in pieces. The 10 second limit
    // applies to each wait, not to the whole start.
    while (!out.contains("ACCEPT")) {
        if (!process_->waitForReadyRead(10000)) {
            *error = QStringLiteral("openssl s_server did not start: %1").arg(QString::fromLocal8Bit(out));
            stop();
            return false;
        }
        out += process_->readAll();
    }
    // Its later chatter is read and dropped so that the pipe never fills.
    QProcess* process = process_.get();
    QObject::connect(process, &QProcess::readyRead, process, [process] { process->readAll(); });
    return true;
}

void TlsTestServer::stop()
{
    if (!process_)
        return;
    if (process_->state() != QProcess::NotRunning) {
        // Waiting after the kill lets the child end before its QProcess is destroyed.
        process_->kill();
        process_->waitForFinished(5000);
    }
    process_.reset();
}

}  // namespace zorvane::fake
