/*
 * Listens on a loopback port and applies one transport fault, fixed at construction, to the
 * connections it accepts. accept() takes each connection, and its read handler records the bytes
 * before it acts on the fault. The byte buffer and the connection count are shared by all
 * connections. Everything after construction is driven by the event loop, so waitForConnections()
 * runs a nested one.
 */
#include "fault_server.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <sys/socket.h>

namespace zorvane::fake {

FaultServer::FaultServer(Fault fault, QObject* parent) : QObject(parent), fault_(fault)
{
    listener_ = new QTcpServer(this);
    // On failure port_ stays 0, which isReady() reports.
    if (!listener_->listen(QHostAddress::LocalHost, 0))
        return;
    // Read before Refuse closes the listener, since a closed QTcpServer reports port 0.
    port_ = listener_->serverPort();
    if (fault_ == Fault::Refuse) {
        // The port was free a moment ago and nothing listens on it now.
        listener_->close();
        return;
    }
    connect(listener_, &QTcpServer::newConnection, this, &FaultServer::accept);
}

FaultServer::~FaultServer()
{
    listener_->close();
    // Accepted sockets are children of the listener. Their handlers are dropped before abort(), so
    // none runs on a half-destroyed server.
    const auto sockets = listener_->findChildren<QTcpSocket*>();
    for (QTcpSocket* socket : sockets) {
        socket->disconnect();
        socket->abort();
    }
}

QUrl FaultServer::baseUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port_)); }

QString FaultServer::url(const QString& pathAndQuery) const { return baseUrl().toString() + pathAndQuery; }

void FaultServer::accept()
{
    // One signal may stand for several pending connections.
    while (QTcpSocket* socket = listener_->nextPendingConnection()) {
        ++connections_;
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            received_ += socket->readAll();
            emit bytesReceived();
            if (socket->state() != QAbstractSocket::ConnectedState)
                return;
            switch (fault_) {
            case Fault::Reset: {
                // A zero linger time makes close() send RST instead of FIN.
                const linger option{1, 0};
                ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &option, sizeof option);
                // This also drops the deleteLater connection made in accept(), hence the explicit
                // call below.
                socket->disconnect();
                socket->abort();
                socket->deleteLater();
                break;
            }
            case Fault::CloseEarly:
                socket->write("HTTP/1.1 200 OK\r\nContent-Ty");
                socket->disconnectFromHost();
                break;
            case Fault::Garbage:
                // The length is passed because the data begins with a NUL.
                socket->write(QByteArray("\x00\x13\x37 this is not an HTTP reply \xff\xfe\x80\r\n\r\n", 36));
                socket->disconnectFromHost();
                break;
            case Fault::Refuse:
            case Fault::Silence:
                break;
            }
        });
        emit connectionAccepted();
    }
}

bool FaultServer::waitForConnections(int n, int timeoutMs)
{
    if (connections_ >= n)
        return true;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &FaultServer::connectionAccepted, &loop, [&] {
        if (connections_ >= n)
            loop.quit();
    });
    timer.start(timeoutMs);
    loop.exec();
    // Tells success from a timeout, as both end the loop.
    return connections_ >= n;
}

}  // namespace zorvane::fake
