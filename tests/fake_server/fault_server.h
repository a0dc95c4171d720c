#pragma once
// Transport faults below HTTP, for the client's "could not reach the server" paths. Every
// connection gets the same treatment; nothing of the request is parsed.

#include <QByteArray>
#include <QObject>
#include <QUrl>

class QTcpServer;

namespace zorvane::fake {

class FaultServer : public QObject {
    Q_OBJECT

public:
    enum class Fault {
        Refuse,      // nothing listens on the port: the connection is refused
        Reset,       // once the request's first bytes arrive, the connection is reset (RST)
        CloseEarly,  // once the request arrives, half a status line is sent and the connection closed
        Garbage,     // once the request arrives, bytes that are not HTTP are sent and the connection closed
        Silence,     // connections are accepted and never answered
    };

    explicit FaultServer(Fault fault, QObject* parent = nullptr);
    ~FaultServer() override;

    Fault fault() const { return fault_; }
    bool isReady() const { return port_ != 0; }
    quint16 port() const { return port_; }
    QUrl baseUrl() const;  // http://127.0.0.1:PORT
    QString url(const QString& pathAndQuery) const;

    int connectionCount() const { return connections_; }
    // Every byte received, all connections together.
    QByteArray received() const { return received_; }
    // Runs the event loop until n connections were accepted; false after timeoutMs.
    bool waitForConnections(int n, int timeoutMs = 5000);

signals:
    void connectionAccepted();
    // Bytes of a request have arrived (all that came so far: received()).
    void bytesReceived();

private:
    void accept();

    Fault fault_;
    QTcpServer* listener_ = nullptr;
    quint16 port_ = 0;
    int connections_ = 0;
    QByteArray received_;
};

}  // namespace zorvane::fake
