#include "core/http/http_exchange.h"

#include <QLocale>
#include <QPointer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <coroutine>
#include <functional>
#include <memory>

namespace zorvane {

namespace {

// Limits on what the server may send before the body: a status line and headers that never
// end would otherwise grow without bound.
constexpr qsizetype kMaxLine = 64 * 1024;
constexpr qsizetype kMaxHeaderBytes = 1024 * 1024;
constexpr int kMaxInformational = 16;

// What Qt's own HTTP stack sent, so a server that reads the language or the agent sees what
// it saw before.
QByteArray acceptLanguage()
{
    QString locale = QLocale::system().name().replace(QLatin1Char('_'), QLatin1Char('-'));
    if (locale == QLatin1String("C"))
        return "en,*";
    if (locale.startsWith(QLatin1String("en-")))
        return (locale + QLatin1String(",*")).toLatin1();
    return (locale + QLatin1String(",en,*")).toLatin1();
}

QNetworkReply::NetworkError fromSocketError(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return QNetworkReply::ConnectionRefusedError;
    case QAbstractSocket::RemoteHostClosedError:
        return QNetworkReply::RemoteHostClosedError;
    case QAbstractSocket::HostNotFoundError:
        return QNetworkReply::HostNotFoundError;
    case QAbstractSocket::SocketTimeoutError:
        return QNetworkReply::TimeoutError;
    case QAbstractSocket::TemporaryError:
        return QNetworkReply::TemporaryNetworkFailureError;
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
        return QNetworkReply::SslHandshakeFailedError;
    case QAbstractSocket::ProxyAuthenticationRequiredError:
        return QNetworkReply::ProxyAuthenticationRequiredError;
    case QAbstractSocket::ProxyConnectionRefusedError:
        return QNetworkReply::ProxyConnectionRefusedError;
    case QAbstractSocket::ProxyConnectionClosedError:
        return QNetworkReply::ProxyConnectionClosedError;
    case QAbstractSocket::ProxyConnectionTimeoutError:
        return QNetworkReply::ProxyTimeoutError;
    case QAbstractSocket::ProxyNotFoundError:
        return QNetworkReply::ProxyNotFoundError;
    case QAbstractSocket::ProxyProtocolError:
        return QNetworkReply::UnknownProxyError;
    default:
        return QNetworkReply::UnknownNetworkError;
    }
}

// Reads an HTTP/1.x answer as its bytes arrive.
class ResponseReader {
public:
    enum class Result { More, Done, Bad };

    Result feed(const QByteArray& bytes)
    {
        buffer_ += bytes;
        return advance();
    }

    // The connection has ended: an answer whose body runs to the end is complete now.
    Result closed()
    {
        const Result result = advance();
        if (result != Result::More)
            return result;
        if (state_ == State::UntilClose || state_ == State::Trailers) {
            state_ = State::Done;
            return Result::Done;
        }
        return Result::Bad;
    }

    bool started() const { return state_ != State::StatusLine || !buffer_.isEmpty(); }
    int status() const { return status_; }
    const QByteArray& body() const { return body_; }
    std::optional<QByteArray> header(QByteArrayView name) const
    {
        std::optional<QByteArray> joined;
        for (const auto& [key, value] : headers_) {
            if (key.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            joined = joined ? *joined + ", " + value : value;
        }
        return joined;
    }

private:
    enum class State { StatusLine, Headers, Length, ChunkSize, ChunkData, ChunkEnd, Trailers, UntilClose, Done };

    // Moves what has arrived of the remaining body bytes into the body; true when none remain.
    bool takeBodyBytes()
    {
        const qsizetype n = qsizetype(std::min<qint64>(remaining_, buffer_.size()));
        body_ += buffer_.left(n);
        buffer_.remove(0, n);
        remaining_ -= n;
        return remaining_ == 0;
    }

    // One line without its end; none while the line is not complete.
    std::optional<QByteArray> takeLine(bool* tooLong)
    {
        const qsizetype end = buffer_.indexOf('\n');
        if (end < 0) {
            *tooLong = buffer_.size() > kMaxLine;
            return std::nullopt;
        }
        QByteArray line = buffer_.left(end);
        buffer_.remove(0, end + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        headerBytes_ += line.size();
        *tooLong = line.size() > kMaxLine || headerBytes_ > kMaxHeaderBytes;
        return line;
    }

    bool readStatus(const QByteArray& line)
    {
        // HTTP/1.1 200 OK
        if (!line.startsWith("HTTP/1.") || line.size() < 12 || line[8] != ' ')
            return false;
        const QByteArray code = line.mid(9, 3);
        for (char c : code)
            if (c < '0' || c > '9')
                return false;
        if (line.size() > 12 && line[12] != ' ')
            return false;
        status_ = code.toInt();
        headers_.clear();
        return true;
    }

    bool readHeader(const QByteArray& line)
    {
        if ((line.startsWith(' ') || line.startsWith('\t')) && !headers_.isEmpty()) {
            headers_.last().second += ' ' + line.trimmed();
            return true;
        }
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return false;
        const QByteArray name = line.left(colon);
        for (char c : name)
            if (c == ' ' || c == '\t')
                return false;
        headers_.append({name, line.mid(colon + 1).trimmed()});
        return true;
    }

    // Where the body ends, once the headers are read.
    bool startBody()
    {
        if (status_ >= 100 && status_ < 200) {
            if (++informational_ > kMaxInformational)
                return false;
            state_ = State::StatusLine;
            return true;
        }
        if (status_ == 204 || status_ == 304) {
            state_ = State::Done;
            return true;
        }
        if (const auto coding = header("Transfer-Encoding")) {
            const QList<QByteArray> codings = coding->split(',');
            state_ = codings.last().trimmed().compare("chunked", Qt::CaseInsensitive) == 0 ? State::ChunkSize
                                                                                              : State::UntilClose;
            return true;
        }
        if (const auto length = header("Content-Length")) {
            // Several values must all agree.
            std::optional<qint64> agreed;
            for (const QByteArray& part : length->split(',')) {
                bool ok = false;
                const QByteArray digits = part.trimmed();
                const qint64 value = digits.toLongLong(&ok);
                if (!ok || value < 0 || digits.startsWith('+') || (agreed && *agreed != value))
                    return false;
                agreed = value;
            }
            remaining_ = *agreed;
            state_ = remaining_ == 0 ? State::Done : State::Length;
            return true;
        }
        state_ = State::UntilClose;
        return true;
    }

    Result advance()
    {
        for (;;) {
            bool tooLong = false;
            switch (state_) {
            case State::StatusLine: {
                // Bytes that cannot begin a status line are not HTTP; say so without waiting
                // for a line end that may never come.
                const QByteArray prefix("HTTP/1.");
                const qsizetype n = std::min(buffer_.size(), prefix.size());
                if (buffer_.left(n) != prefix.left(n))
                    return Result::Bad;
                const auto line = takeLine(&tooLong);
                if (tooLong)
                    return Result::Bad;
                if (!line)
                    return Result::More;
                if (!readStatus(*line))
                    return Result::Bad;
                state_ = State::Headers;
                break;
            }
            case State::Headers: {
                const auto line = takeLine(&tooLong);
                if (tooLong)
                    return Result::Bad;
                if (!line)
                    return Result::More;
                if (line->isEmpty()) {
                    if (!startBody())
                        return Result::Bad;
                } else if (!readHeader(*line)) {
                    return Result::Bad;
                }
                break;
            }
            case State::Length:
                if (!takeBodyBytes())
                    return Result::More;
                state_ = State::Done;
                break;
            case State::ChunkSize: {
                const auto line = takeLine(&tooLong);
                if (tooLong)
                    return Result::Bad;
                if (!line)
                    return Result::More;
                const qsizetype extension = line->indexOf(';');
                const QByteArray digits = (extension < 0 ? *line : line->left(extension)).trimmed();
                if (digits.isEmpty() || digits.size() > 15)
                    return Result::Bad;
                bool ok = false;
                remaining_ = digits.toLongLong(&ok, 16);
                if (!ok || remaining_ < 0 || digits.startsWith('+') || digits.startsWith('-'))
                    return Result::Bad;
                state_ = remaining_ == 0 ? State::Trailers : State::ChunkData;
                break;
            }
            case State::ChunkData:
                if (!takeBodyBytes())
                    return Result::More;
                state_ = State::ChunkEnd;
                break;
            case State::ChunkEnd: {
                const auto line = takeLine(&tooLong);
                if (!line)
                    return tooLong || buffer_.size() > 2 ? Result::Bad : Result::More;
                if (!line->isEmpty())
                    return Result::Bad;
                state_ = State::ChunkSize;
                break;
            }
            case State::Trailers: {
                const auto line = takeLine(&tooLong);
                if (tooLong)
                    return Result::Bad;
                if (!line)
                    return Result::More;
                if (line->isEmpty())
                    state_ = State::Done;
                break;
            }
            case State::UntilClose:
                body_ += buffer_;
                buffer_.clear();
                return Result::More;
            case State::Done:
                return Result::Done;
            }
        }
    }

    State state_ = State::StatusLine;
    QByteArray buffer_;
    qsizetype headerBytes_ = 0;
    int informational_ = 0;
    int status_ = 0;
    HttpHeaders headers_;
    qint64 remaining_ = 0;
    QByteArray body_;
};

// One request on one connection of its own. It reports its end once, from the event loop,
// never from inside a signal of its socket.
class Exchange : public QObject {
public:
    explicit Exchange(const HttpRequest& request) : bytes_(requestBytes(request))
    {
        const QUrl& url = request.url;
        const bool secure = url.scheme() == QLatin1String("https");
        const QString host = QString::fromLatin1(url.host(QUrl::EncodeUnicode).toLatin1());
        const quint16 port = quint16(url.port(secure ? 443 : 80));
        if (secure) {
            auto* tls = new QSslSocket(this);
            socket_ = tls;
            // The certificate is checked against the system's trust and the host's name; an
            // error of it fails the handshake.
            connect(tls, &QSslSocket::encrypted, this, &Exchange::write);
        } else {
            socket_ = new QTcpSocket(this);
            connect(socket_, &QTcpSocket::connected, this, &Exchange::write);
        }
        connect(socket_, &QAbstractSocket::readyRead, this, &Exchange::read);
        connect(socket_, &QAbstractSocket::errorOccurred, this, &Exchange::failed);
        connect(socket_, &QAbstractSocket::disconnected, this,
                [this] { ended(QNetworkReply::RemoteHostClosedError, socket_->errorString()); });
        if (secure)
            static_cast<QSslSocket*>(socket_)->connectToHostEncrypted(host, port);
        else
            socket_->connectToHost(host, port);
    }

    bool isFinished() const { return reported_; }
    const HttpExchange& result() const { return result_; }
    // Called once, when the exchange has ended.
    void setOnFinished(std::function<void()> onFinished) { onFinished_ = std::move(onFinished); }

    // Gives up: the connection is closed and nothing more is read.
    void abandon()
    {
        finished_ = true;
        socket_->disconnect(this);
        socket_->abort();
    }

private:
    void write()
    {
        if (finished_)
            return;
        result_.sent = true;
        socket_->write(bytes_);
    }

    void read()
    {
        if (finished_)
            return;
        switch (reader_.feed(socket_->readAll())) {
        case ResponseReader::Result::More:
            return;
        case ResponseReader::Result::Done:
            succeed();
            return;
        case ResponseReader::Result::Bad:
            fail(QNetworkReply::ProtocolFailure, QStringLiteral("The server's answer is not HTTP"));
            return;
        }
    }

    void failed(QAbstractSocket::SocketError error)
    {
        ended(fromSocketError(error), socket_->errorString());
    }

    // The connection ended or failed: what arrived before it may still be a whole answer.
    void ended(QNetworkReply::NetworkError error, const QString& text)
    {
        if (finished_)
            return;
        if (socket_->bytesAvailable() > 0)
            read();
        if (finished_)
            return;
        if (error == QNetworkReply::RemoteHostClosedError && reader_.started()) {
            switch (reader_.closed()) {
            case ResponseReader::Result::Done:
                succeed();
                return;
            case ResponseReader::Result::More:
            case ResponseReader::Result::Bad:
                break;
            }
        }
        fail(error, text);
    }

    void succeed()
    {
        result_.status = reader_.status();
        if (const auto type = reader_.header("Content-Type")) {
            result_.hasContentType = true;
            result_.contentType = *type;
        }
        result_.body = reader_.body();
        finish();
    }

    void fail(QNetworkReply::NetworkError error, const QString& text)
    {
        result_.error = error;
        result_.errorText = text;
        finish();
    }

    void finish()
    {
        abandon();
        QMetaObject::invokeMethod(
            this,
            [this] {
                reported_ = true;
                if (onFinished_)
                    onFinished_();
            },
            Qt::QueuedConnection);
    }

    QByteArray bytes_;
    QTcpSocket* socket_ = nullptr;
    ResponseReader reader_;
    HttpExchange result_;
    std::function<void()> onFinished_;
    bool finished_ = false;
    bool reported_ = false;
};

// Waits for an exchange to end or for the time limit, whichever comes first.
class ExchangeAwaiter {
public:
    ExchangeAwaiter(Exchange* exchange, std::chrono::milliseconds limit)
        : exchange_(exchange), limit_(limit), state_(std::make_shared<State>())
    {
    }

    bool await_ready() const noexcept { return exchange_->isFinished(); }

    void await_suspend(std::coroutine_handle<> handle)
    {
        auto state = state_;
        state->guard = new QObject;
        auto finish = [state, handle](bool timedOut) {
            if (state->done)
                return;
            state->done = true;
            state->timedOut = timedOut;
            state->guard->deleteLater();
            handle.resume();
        };
        exchange_->setOnFinished([finish] { finish(false); });
        QTimer::singleShot(limit_, state->guard, [finish] { finish(true); });
    }

    // True when the exchange ended in time.
    bool await_resume() const noexcept { return !state_->timedOut; }

private:
    struct State {
        QObject* guard = nullptr;
        bool done = false;
        bool timedOut = false;
    };
    Exchange* exchange_;
    std::chrono::milliseconds limit_;
    std::shared_ptr<State> state_;
};

// Some HTTP statuses are reported with a protocol error by HTTP stacks, so a protocol error
// counts only when no status arrived; network and proxy errors always count (a connection
// that breaks in the middle of the body, say).
bool isTransportCode(QNetworkReply::NetworkError error, int status)
{
    const int code = int(error);
    return (code >= 1 && code <= 199) || (status == 0 && code >= 301 && code <= 399);
}

}  // namespace

bool HttpExchange::transportFailed() const { return timedOut || isTransportCode(error, status); }

bool HttpExchange::connectionFailed() const
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::UnknownNetworkError:
        return true;
    default:
        return false;
    }
}

QByteArray requestBytes(const HttpRequest& request)
{
    QUrl target = request.url;
    QUrl::FormattingOptions format = QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment
        | QUrl::FullyEncoded;
    if (target.path().isEmpty())
        target.setPath(QStringLiteral("/"));
    else
        format |= QUrl::NormalizePathSegments;

    const QUrl& url = request.url;
    QByteArray host = url.host(QUrl::EncodeUnicode).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    const int defaultPort = url.scheme() == QLatin1String("https") ? 443 : 80;
    if (url.port() >= 0 && url.port() != defaultPort)
        host += ':' + QByteArray::number(url.port());

    QByteArray out = request.method + ' ' + target.toEncoded(format) + " HTTP/1.1\r\n";
    out += "Host: " + host + "\r\n";
    for (const auto& [name, value] : request.headers)
        out += name + ": " + value + "\r\n";
    if (request.body)
        out += "Content-Length: " + QByteArray::number(request.body->size()) + "\r\n";
    out += "Accept-Language: " + acceptLanguage() + "\r\n";
    out += "User-Agent: Mozilla/5.0\r\n";
    out += "Connection: close\r\n\r\n";
    if (request.body)
        out += *request.body;
    return out;
}

QCoro::Task<HttpExchange> runExchange(HttpRequest request, std::chrono::milliseconds limit)
{
    // Deleted from the event loop: its socket may still be inside one of its own signals.
    std::unique_ptr<Exchange, void (*)(Exchange*)> exchange(new Exchange(request),
                                                            [](Exchange* e) { e->deleteLater(); });
    const bool inTime = co_await ExchangeAwaiter(exchange.get(), limit);
    if (!inTime) {
        exchange->abandon();
        HttpExchange late;
        late.timedOut = true;
        co_return late;
    }
    co_return exchange->result();
}

}  // namespace zorvane
