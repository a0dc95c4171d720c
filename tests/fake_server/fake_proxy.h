#pragma once
// An office's HTTP proxy for tests: it forwards plain requests written with the full address in
// the request line, tunnels CONNECT requests, or asks for credentials, and keeps the request
// line of everything it was asked.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class QTcpServer;
class QTcpSocket;

namespace zorvane::fake {

class FakeProxy : public QObject {
    Q_OBJECT

public:
    enum class Mode {
        Forward,         // forwards and tunnels
        AskCredentials,  // answers every request with 407 Proxy Authentication Required
    };

    explicit FakeProxy(Mode mode = Mode::Forward, QObject* parent = nullptr);
    ~FakeProxy() override;

    quint16 port() const;
    QString address() const;  // http://127.0.0.1:PORT, as the proxy variables name it

    // The request line of every request, CONNECT included, in order.
    QList<QByteArray> requestLines() const { return lines_; }
    int connectionCount() const { return connections_; }

private:
    struct Client;
    void accept();
    void readClient(Client* client);
    void answer(Client* client, const QByteArray& statusLine, bool close);

    Mode mode_;
    QTcpServer* listener_ = nullptr;
    // Every connected client; those still open when the proxy goes are freed with it.
    std::vector<std::unique_ptr<Client>> clients_;
    QList<QByteArray> lines_;
    int connections_ = 0;
};

}  // namespace zorvane::fake
