#pragma once
// A relay between the client and a school server (the demo school on the fake server), as a
// web front or an office's network stands between them: it passes every request on to the
// school and its answer back, except for the one request it is told to lose. That one reaches
// the school, which books it, and then its answer is lost on the way back in one of the ways
// an office meets: the connection broken, a front's own error page (502, 504, 524), no answer
// at all, an answer cut short. Or the request is dropped before it reaches the school, which
// then books nothing, while the client sees the same broken connection. Or the answer of one
// request the school booked is held until the test lets it go (a save still running).

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zorvane::testing {

class SaveRelay : public QObject {
public:
    enum class Loss {
        BrokenAfterSending,  // the school booked it; the connection breaks before its answer
        Gateway502,          // the school booked it; a front answers its 502 page
        Gateway504,          // ... its 504 page
        FrontTimeout524,     // ... its own 524 time-out page
        NoAnswer,            // the school booked it; nothing comes back before the client's limit
        CutShort,            // the school booked it; its answer stops half way
        DroppedBeforeSchool, // the school never got it; the connection breaks all the same
    };

    // Relays to `school` (http://127.0.0.1:PORT), listening on a free port of 127.0.0.1.
    explicit SaveRelay(QUrl school, QObject* parent = nullptr) : QObject(parent), school_(std::move(school))
    {
        listener_ = new QTcpServer(this);
        listener_->listen(QHostAddress::LocalHost, 0);
        connect(listener_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = listener_->nextPendingConnection())
                accept(socket);
        });
    }

    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(listener_->serverPort()); }

    // Loses the answer to the next request of `method` whose path (without the query) is
    // `path`, in the way `loss` says; every other request passes.
    void loseNext(QByteArray method, QByteArray path, Loss loss)
    {
        lose_ = Lose{std::move(method), std::move(path), loss};
    }
    // Loses the answer to the next request that asks for a change (any method but GET and
    // HEAD), whatever its path, in the way `loss` says: for a test that presses what a page
    // offers without knowing where it sends. lostRequest() then says what it was.
    void loseNextChange(Loss loss)
    {
        lose_ = Lose{QByteArray(), QByteArray(), loss};
    }
    // The method and path (without the query) of the request that was lost, once it has come,
    // and its body.
    std::pair<QByteArray, QByteArray> lostRequest() const { return lostRequest_; }
    QByteArray lostBody() const { return lostBody_; }
    // Whether the request it was told to lose has come (and been dealt with so far).
    bool lostOne() const { return lost_; }
    // Called once the school has booked the request whose answer it keeps from the client
    // (Loss::NoAnswer), so that the client's time limit may run out (support/limit_after_arrival.h).
    void whenHoldingSilent(std::function<void()> then) { holdingSilent_ = std::move(then); }
    // The status the school answered the lost request with, once its answer has come to the
    // relay (a 2xx: the school booked it); none while it has not, or when the request was
    // dropped before the school.
    std::optional<int> lostAnswerStatus() const { return lostStatus_; }

    // Holds the school's answer to the next request of `method` whose path (without the query)
    // is `path`: the request reaches the school, which books it, and its answer waits in the
    // relay until release(), as a slow line would keep it. Every other request passes.
    void holdNext(QByteArray method, QByteArray path)
    {
        hold_ = std::make_pair(std::move(method), std::move(path));
        held_.reset();
        released_ = false;
    }
    // Whether the school has answered the held request (its answer now waits in the relay).
    bool holding() const { return held_.has_value(); }
    // Hands the held answer on; one that has not come yet goes on as soon as it comes.
    void release()
    {
        released_ = true;
        if (held_) {
            const auto [client, answer] = *held_;
            held_.reset();
            deliverHeld(client, answer);
        }
    }
    // Whether the held answer has been handed on.
    bool releasedHeld() const { return handedOn_; }

    // Passes everything again, as when it was made, for the next test of a run that keeps its
    // client: nothing left to lose or hold, and the connections kept silent (whose client's
    // time limit has ended them) closed. False while an answer is held for the client, which
    // then still waits for it.
    bool reset()
    {
        if (held_)
            return false;
        lose_.reset();
        lost_ = false;
        lostStatus_.reset();
        lostRequest_ = {};
        lostBody_.clear();
        hold_.reset();
        released_ = false;
        handedOn_ = false;
        for (const std::shared_ptr<Client>& client : std::as_const(silent_))
            if (client->socket)
                client->socket->abort();
        silent_.clear();
        return true;
    }

private:
    struct Lose {
        QByteArray method;
        QByteArray path;
        Loss loss;
    };
    // One connection of the client, and the request it is sending.
    struct Client {
        QPointer<QTcpSocket> socket;
        QByteArray buffer;
        bool busy = false;  // a request of it is at the school
    };

    // The whole request at the head of `buffer` (its length), or 0 while it is still coming.
    static qsizetype requestLength(const QByteArray& buffer)
    {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return 0;
        qsizetype length = 0;
        for (const QByteArray& line : buffer.left(end).split('\n')) {
            const QByteArray trimmed = line.trimmed();
            if (trimmed.toLower().startsWith("content-length:"))
                length = trimmed.mid(15).trimmed().toLongLong();
        }
        const qsizetype whole = end + 4 + length;
        return buffer.size() >= whole ? whole : 0;
    }

    // The whole answer at the head of `buffer` (its length), or 0 while it is still coming;
    // an answer without a length runs until the school closes.
    static qsizetype answerLength(const QByteArray& buffer, bool closed)
    {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return closed ? buffer.size() : 0;
        std::optional<qsizetype> length;
        for (const QByteArray& line : buffer.left(end).split('\n')) {
            const QByteArray trimmed = line.trimmed();
            if (trimmed.toLower().startsWith("content-length:"))
                length = trimmed.mid(15).trimmed().toLongLong();
        }
        if (!length)
            return closed ? buffer.size() : 0;
        const qsizetype whole = end + 4 + *length;
        return buffer.size() >= whole ? whole : 0;
    }

    void accept(QTcpSocket* socket)
    {
        auto client = std::make_shared<Client>();
        client->socket = socket;
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, client] {
            if (!client->socket)
                return;
            client->buffer += client->socket->readAll();
            next(client);
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    // Passes the next whole request of `client` on, once the one before has been answered.
    void next(const std::shared_ptr<Client>& client)
    {
        if (client->busy || !client->socket)
            return;
        const qsizetype length = requestLength(client->buffer);
        if (length == 0)
            return;
        const QByteArray request = client->buffer.left(length);
        client->buffer.remove(0, length);
        const QList<QByteArray> requestLine = request.left(request.indexOf("\r\n")).split(' ');
        const QByteArray method = requestLine.value(0);
        const QByteArray path = requestLine.value(1).split('?').value(0);
        std::optional<Loss> loss;
        bool hold = false;
        if (hold_ && hold_->first == method && hold_->second == path) {
            hold = true;
            hold_.reset();
            handedOn_ = false;
        }
        const bool change = method != "GET" && method != "HEAD";
        if (lose_ && (lose_->method.isEmpty() ? change : lose_->method == method && lose_->path == path)) {
            loss = lose_->loss;
            lose_.reset();
            lost_ = true;
            lostRequest_ = {method, path};
            lostBody_ = request.mid(request.indexOf("\r\n\r\n") + 4);
            lostStatus_.reset();
        }
        if (loss == Loss::DroppedBeforeSchool) {
            client->socket->abort();
            return;
        }
        client->busy = true;
        auto* school = new QTcpSocket(this);
        auto answer = std::make_shared<QByteArray>();
        auto done = std::make_shared<bool>(false);
        const auto finish = [this, client, school, answer, done, loss, hold](bool closed) {
            if (*done)
                return;
            const qsizetype length = answerLength(*answer, closed);
            if (length == 0 && !closed)
                return;
            *done = true;
            school->deleteLater();
            if (hold) {
                held_ = std::make_pair(client, answer->left(length ? length : answer->size()));
                if (released_)
                    release();
                return;
            }
            client->busy = false;
            if (loss)
                lostStatus_ = answer->left(answer->indexOf("\r\n")).split(' ').value(1).toInt();
            if (!client->socket)
                return;
            deliver(client, answer->left(length ? length : answer->size()), loss);
            next(client);
        };
        connect(school, &QTcpSocket::connected, school, [school, request] { school->write(request); });
        connect(school, &QTcpSocket::readyRead, school, [school, answer, finish] {
            *answer += school->readAll();
            finish(false);
        });
        connect(school, &QTcpSocket::disconnected, school, [finish] { finish(true); });
        school->connectToHost(QHostAddress::LocalHost, quint16(school_.port()));
    }

    // Hands a held answer on, then the client's next request.
    void deliverHeld(const std::shared_ptr<Client>& client, const QByteArray& answer)
    {
        handedOn_ = true;
        client->busy = false;
        if (!client->socket)
            return;
        client->socket->write(answer);
        next(client);
    }

    // Hands the school's answer to the client, or loses it as told.
    void deliver(const std::shared_ptr<Client>& client, const QByteArray& answer, std::optional<Loss> loss)
    {
        QTcpSocket* socket = client->socket;
        if (!loss) {
            socket->write(answer);
            return;
        }
        const auto page = [socket](int status, const char* reason, const QByteArray& html) {
            socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
                          "\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: " +
                          QByteArray::number(html.size()) + "\r\n\r\n" + html);
            socket->disconnectFromHost();
        };
        switch (*loss) {
        case Loss::BrokenAfterSending:
        case Loss::DroppedBeforeSchool:
            socket->abort();
            break;
        case Loss::Gateway502:
            page(502, "Bad Gateway", "<html><body><h1>502 Bad Gateway</h1></body></html>");
            break;
        case Loss::Gateway504:
            page(504, "Gateway Time-out", "<html><body><h1>504 Gateway Time-out</h1></body></html>");
            break;
        case Loss::FrontTimeout524:
            page(524, "A Timeout Occurred", "<html><body><h1>A timeout occurred</h1></body></html>");
            break;
        case Loss::NoAnswer:
            // Held open and silent: the client's own time limit ends it.
            silent_.append(client);
            if (holdingSilent_)
                std::exchange(holdingSilent_, {})();
            break;
        case Loss::CutShort: {
            // Half of the body; half of the head when there is no body to cut.
            const qsizetype head = answer.indexOf("\r\n\r\n") + 4;
            const qsizetype body = answer.size() - head;
            socket->write(answer.left(body > 1 ? head + body / 2 : head / 2));
            socket->flush();
            socket->disconnectFromHost();
            break;
        }
        }
    }

    QUrl school_;
    std::function<void()> holdingSilent_;
    QTcpServer* listener_ = nullptr;
    std::optional<Lose> lose_;
    bool lost_ = false;
    std::optional<int> lostStatus_;
    std::pair<QByteArray, QByteArray> lostRequest_;
    QByteArray lostBody_;
    std::optional<std::pair<QByteArray, QByteArray>> hold_;
    std::optional<std::pair<std::shared_ptr<Client>, QByteArray>> held_;
    bool released_ = false;
    bool handedOn_ = false;
    QList<std::shared_ptr<Client>> silent_;
};

}  // namespace zorvane::testing
