/*
 * Listens on a local port and passes traffic between an HTTP client and the servers it asks for.
 * Each accepted socket gets a Client record; readyRead adds bytes to pending, from which
 * readClient cuts whole requests, logs the request line, then refuses, tunnels or forwards.
 * Connecting upstream is asynchronous, so bytes for the server wait in toUpstream until it is
 * done. The upstream's handlers hold a bare pointer to the record, so they must be cut off before
 * the record is freed.
 */
#include "fake_proxy.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace zorvane::fake {

// clients_ owns the record, while upstream is a child of socket and is freed with it. Once tunnel
// is set, bytes are passed on unparsed.
struct FakeProxy::Client {
    QTcpSocket* socket = nullptr;
    QTcpSocket* upstream = nullptr;
    QByteArray pending;      // read from the client, not yet handled
    QByteArray toUpstream;   // waiting for the upstream connection
    bool tunnel = false;
};

FakeProxy::FakeProxy(Mode mode, QObject* parent) : QObject(parent), mode_(mode), listener_(new QTcpServer(this))
{
    // Port 0 lets the system pick a free port, which port() then reports.
    listener_->listen(QHostAddress::LocalHost, 0);
    connect(listener_, &QTcpServer::newConnection, this, &FakeProxy::accept);
}

FakeProxy::~FakeProxy() = default;

quint16 FakeProxy::port() const { return listener_->serverPort(); }

QString FakeProxy::address() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

void FakeProxy::accept()
{
    while (QTcpSocket* socket = listener_->nextPendingConnection()) {
        ++connections_;
        Client* client = clients_.emplace_back(std::make_unique<Client>()).get();
        client->socket = socket;
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, client] { readClient(client); });
        connect(socket, &QTcpSocket::disconnected, this, [this, client] {
            if (client->upstream) {
                // Without this, abort() would emit disconnected into a handler that still uses
                // client.
                client->upstream->disconnect();
                client->upstream->abort();
            }
            client->socket->deleteLater();
            // Frees client, so it has to come last. The socket is deleted later because its own
            // signal is still being delivered.
            std::erase_if(clients_, [client](const std::unique_ptr<Client>& c) { return c.get() == client; });
        });
    }
}

void FakeProxy::answer(Client* client, const QByteArray& statusLine, bool close)
{
    // The zero length marks the end of the reply, so the connection can carry another request when
    // close is false.
    QByteArray out = statusLine + "\r\nContent-Length: 0\r\n";
    if (mode_ == Mode::AskCredentials)
        out += "Proxy-Authenticate: Basic realm=\"office\"\r\n";
    client->socket->write(out + "\r\n");
    if (close)
        client->socket->disconnectFromHost();
}

void FakeProxy::readClient(Client* client)
{
    client->pending += client->socket->readAll();
    auto sendUp = [client](const QByteArray& bytes) {
        if (client->upstream->state() == QAbstractSocket::ConnectedState)
            client->upstream->write(bytes);
        else
            client->toUpstream += bytes;
    };
    auto openUpstream = [this, client](const QString& host, quint16 port, bool tunnel) {
        client->upstream = new QTcpSocket(client->socket);
        // In a tunnel the client must see the 200 before any byte from the server; what it sent
        // early follows from toUpstream.
        connect(client->upstream, &QTcpSocket::connected, this, [client, tunnel] {
            if (tunnel)
                client->socket->write("HTTP/1.1 200 Connection established\r\n\r\n");
            client->upstream->write(client->toUpstream);
            client->toUpstream.clear();
        });
        connect(client->upstream, &QTcpSocket::readyRead, this,
                [client] { client->socket->write(client->upstream->readAll()); });
        connect(client->upstream, &QTcpSocket::disconnected, this, [client] { client->socket->disconnectFromHost(); });
        // A close by the server is left to the disconnected handler; other errors, such as a
        // refused connection, become a 502.
        connect(client->upstream, &QTcpSocket::errorOccurred, this, [this, client](QAbstractSocket::SocketError error) {
            if (error != QAbstractSocket::RemoteHostClosedError)
                answer(client, "HTTP/1.1 502 Bad Gateway", true);
        });
        client->upstream->connectToHost(host, port);
    };

    while (!client->pending.isEmpty()) {
        if (client->tunnel) {
            sendUp(client->pending);
            client->pending.clear();
            return;
        }
        const qsizetype headEnd = client->pending.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QByteArray head = client->pending.left(headEnd);
        QList<QByteArray> lines = head.split('\n');
        for (QByteArray& line : lines)
            line = line.trimmed();
        const QByteArray requestLine = lines.first();
        qint64 length = 0;
        for (const QByteArray& line : lines.mid(1))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        // With headEnd at 60 and a length of 10 the request is whole at 74 bytes. Until then
        // pending stays as it is and is parsed again on the next read.
        if (client->pending.size() < headEnd + 4 + length)
            return;
        const QByteArray body = client->pending.mid(headEnd + 4, length);
        client->pending.remove(0, headEnd + 4 + length);
        lines_.append(requestLine);

        if (mode_ == Mode::AskCredentials) {
            answer(client, "HTTP/1.1 407 Proxy Authentication Required", false);
            continue;
        }
        const QList<QByteArray> parts = requestLine.split(' ');
        if (parts.size() != 3) {
            answer(client, "HTTP/1.1 400 Bad Request", true);
            return;
        }
        if (parts[0] == "CONNECT") {
            const qsizetype colon = parts[1].lastIndexOf(':');
            client->tunnel = true;
            openUpstream(QString::fromLatin1(parts[1].left(colon)), quint16(parts[1].mid(colon + 1).toUInt()), true);
            // Bytes that came right behind the CONNECT are still in pending; the next round sends
            // them as tunnel data.
            continue;
        }
        // A plain request: to its server in origin form, without what was meant for the proxy.
        const QUrl target(QString::fromLatin1(parts[1]));
        if (!target.isValid() || target.scheme() != QLatin1String("http")) {
            answer(client, "HTTP/1.1 400 Bad Request", true);
            return;
        }
        QByteArray forwarded = parts[0] + ' ' + target.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority) + ' '
            + parts[2] + "\r\n";
        for (const QByteArray& line : lines.mid(1))
            if (!line.toLower().startsWith("proxy-"))
                forwarded += line + "\r\n";
        forwarded += "\r\n" + body;
        // Must come before sendUp, which reads the upstream's state.
        if (!client->upstream)
            openUpstream(target.host(), quint16(target.port(80)), false);
        sendUp(forwarded);
    }
}

}  // namespace zorvane::fake
