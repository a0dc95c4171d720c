#include "core/http/http_exchange.h"

#include "core/http/errors.h"
#include "core/http/proxy_settings.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QHostInfo>
#include <QLocale>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslError>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <QCoreApplication>

#include <zlib.h>

#include <coroutine>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#ifndef ZORVANE_VERSION
#define ZORVANE_VERSION "0"
#endif

Q_LOGGING_CATEGORY(lcZorvaneHttp, "zorvane.http")

namespace zorvane {

namespace {

// Limits on what the server may send before the body (and after a chunked one): a status line
// and headers that never end would otherwise grow without bound. Chunk-size lines are not
// part of the head; the body's limit bounds them.
constexpr qsizetype kMaxHeadLine = 64 * 1024;
constexpr qsizetype kMaxHeadBytes = 1024 * 1024;
constexpr int kMaxInformational = 16;
// The most of an answer taken from the connection in one turn.
constexpr qint64 kReadSlice = 1024 * 1024;

// Kept-alive connections: how many may wait per server, and how long one is trusted to be
// still open. Servers close idle connections after some seconds; a read that meets one the
// server closed is sent again on a fresh connection, so this only saves that second try.
constexpr int kMaxIdlePerServer = 6;
constexpr qint64 kIdleTrustMs = 30000;

const QString kAnswerTooLarge = QStringLiteral("The school server's answer is too large to be read.");
const QString kAnswerUnreadable = QStringLiteral("The school server's answer could not be read.");
const QString kProxyRefused = QStringLiteral("The proxy server refused the connection. Check the proxy settings.");
const QString kProxyCredentials =
    QStringLiteral("The proxy server asks for a user name and password. Check the proxy settings.");

// What Qt's own HTTP stack sent, so a server that reads the language sees what it saw before.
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

bool hasToken(const QByteArray& list, QByteArrayView token)
{
    for (const QByteArray& part : list.split(','))
        if (part.trimmed().compare(token, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Reads an HTTP/1.x answer as its bytes arrive.
class ResponseReader {
public:
    enum class Result { More, Done, Bad, TooLarge };

    explicit ResponseReader(qint64 maxBody) : maxBody_(maxBody) {}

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
            closeDelimited_ = true;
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

    // The connection may carry another request: the answer was framed by its length or its
    // chunks, nothing came after it, and the server did not say it closes.
    bool keepsConnection() const
    {
        if (state_ != State::Done || closeDelimited_ || !buffer_.isEmpty())
            return false;
        const QByteArray connection = header("Connection").value_or(QByteArray());
        if (hasToken(connection, "close"))
            return false;
        return http11_ || hasToken(connection, "keep-alive");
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

    // One line without its end; none while the line is not complete. A line of the head
    // counts against the head's limit.
    std::optional<QByteArray> takeLine(bool* tooLong, bool ofHead)
    {
        const qsizetype end = buffer_.indexOf('\n');
        if (end < 0) {
            *tooLong = buffer_.size() > kMaxHeadLine;
            return std::nullopt;
        }
        QByteArray line = buffer_.left(end);
        buffer_.remove(0, end + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        if (ofHead)
            headBytes_ += line.size();
        *tooLong = line.size() > kMaxHeadLine || headBytes_ > kMaxHeadBytes;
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
        http11_ = line[7] != '0';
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
    Result startBody()
    {
        if (status_ >= 100 && status_ < 200) {
            if (++informational_ > kMaxInformational)
                return Result::Bad;
            state_ = State::StatusLine;
            return Result::More;
        }
        if (status_ == 204 || status_ == 304) {
            state_ = State::Done;
            return Result::More;
        }
        if (const auto coding = header("Transfer-Encoding")) {
            const QList<QByteArray> codings = coding->split(',');
            state_ = codings.last().trimmed().compare("chunked", Qt::CaseInsensitive) == 0 ? State::ChunkSize
                                                                                              : State::UntilClose;
            return Result::More;
        }
        if (const auto length = header("Content-Length")) {
            // Several values must all agree.
            std::optional<qint64> agreed;
            for (const QByteArray& part : length->split(',')) {
                bool ok = false;
                const QByteArray digits = part.trimmed();
                const qint64 value = digits.toLongLong(&ok);
                if (!ok || value < 0 || digits.startsWith('+') || (agreed && *agreed != value))
                    return Result::Bad;
                agreed = value;
            }
            if (*agreed > maxBody_)
                return Result::TooLarge;
            remaining_ = *agreed;
            // The room of the whole body at once: a long answer taken in as it arrives is never
            // copied again and again to grow, each copy on the window's thread.
            body_.reserve(qsizetype(remaining_));
            state_ = remaining_ == 0 ? State::Done : State::Length;
            return Result::More;
        }
        state_ = State::UntilClose;
        return Result::More;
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
                const auto line = takeLine(&tooLong, true);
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
                const auto line = takeLine(&tooLong, true);
                if (tooLong)
                    return Result::Bad;
                if (!line)
                    return Result::More;
                if (line->isEmpty()) {
                    if (const Result started = startBody(); started != Result::More)
                        return started;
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
                const auto line = takeLine(&tooLong, false);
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
                if (body_.size() + remaining_ > maxBody_)
                    return Result::TooLarge;
                state_ = remaining_ == 0 ? State::Trailers : State::ChunkData;
                break;
            }
            case State::ChunkData:
                if (!takeBodyBytes())
                    return Result::More;
                state_ = State::ChunkEnd;
                break;
            case State::ChunkEnd: {
                const auto line = takeLine(&tooLong, false);
                if (!line)
                    return tooLong || buffer_.size() > 2 ? Result::Bad : Result::More;
                if (!line->isEmpty())
                    return Result::Bad;
                state_ = State::ChunkSize;
                break;
            }
            case State::Trailers: {
                const auto line = takeLine(&tooLong, true);
                if (tooLong)
                    return Result::Bad;
                if (!line)
                    return Result::More;
                if (line->isEmpty())
                    state_ = State::Done;
                break;
            }
            case State::UntilClose:
                if (body_.size() + buffer_.size() > maxBody_)
                    return Result::TooLarge;
                body_ += buffer_;
                buffer_.clear();
                return Result::More;
            case State::Done:
                return Result::Done;
            }
        }
    }

    qint64 maxBody_;
    State state_ = State::StatusLine;
    QByteArray buffer_;
    qsizetype headBytes_ = 0;
    int informational_ = 0;
    int status_ = 0;
    bool http11_ = true;
    bool closeDelimited_ = false;
    HttpHeaders headers_;
    qint64 remaining_ = 0;
    QByteArray body_;
};

enum class Decoded { Ok, TooLarge, Bad };

// Inflates a gzip or zlib body, stopping as soon as the output passes the limit.
Decoded inflateBody(const QByteArray& in, qint64 limit, QByteArray* out)
{
    z_stream stream{};
    // 32 + 15: a gzip or a zlib header, found by the stream itself.
    if (inflateInit2(&stream, 32 + MAX_WBITS) != Z_OK)
        return Decoded::Bad;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    stream.avail_in = uInt(in.size());
    QByteArray result;
    char chunk[64 * 1024];
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        rc = inflate(&stream, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            inflateEnd(&stream);
            return Decoded::Bad;
        }
        const qsizetype produced = qsizetype(sizeof chunk - stream.avail_out);
        if (result.size() + produced > limit) {
            inflateEnd(&stream);
            return Decoded::TooLarge;
        }
        result.append(chunk, produced);
        if (rc == Z_OK && produced == 0 && stream.avail_in == 0) {
            inflateEnd(&stream);
            return Decoded::Bad;  // the stream ends before its end
        }
    }
    inflateEnd(&stream);
    *out = std::move(result);
    return Decoded::Ok;
}

// The body as sent before the server's content coding, whether the client asked for one or
// not: an answer is never read as its compressed bytes.
Decoded decodeContent(const std::optional<QByteArray>& codings, const QByteArray& body, qint64 limit,
                      QByteArray* out)
{
    *out = body;
    // An empty body is empty whatever coding it names (a 204 or an empty 200 marked gzip).
    if (!codings || body.isEmpty())
        return Decoded::Ok;
    // Codings that really compress; any other value ("none", "identity", a charset written
    // into the header) changes nothing and is read as no coding.
    static const QList<QByteArray> inflatable{"gzip", "x-gzip", "deflate"};
    static const QList<QByteArray> notUndone{"br", "compress", "x-compress", "zstd", "pack200-gzip", "exi", "aes128gcm"};
    QList<QByteArray> applied = codings->split(',');
    // Codings are listed in the order they were applied: undo the last first.
    for (auto it = applied.crbegin(); it != applied.crend(); ++it) {
        const QByteArray coding = it->trimmed().toLower();
        if (notUndone.contains(coding))
            return Decoded::Bad;
        if (!inflatable.contains(coding))
            continue;
        QByteArray inflated;
        if (const Decoded d = inflateBody(*out, limit, &inflated); d != Decoded::Ok)
            return d;
        *out = std::move(inflated);
    }
    return Decoded::Ok;
}

// How a request reaches its server.
struct Route {
    QNetworkProxy proxy{QNetworkProxy::NoProxy};
    // The proxy is asked for the full address in plain HTTP instead of a tunnel.
    bool absoluteForm = false;
    // The proxy setting cannot be read: the request is not sent, and the message says why.
    std::optional<QString> problem;
    QString key;  // kept-alive connections are shared by requests of the same key
};

Route routeFor(const QUrl& url)
{
    Route route;
    const bool secure = url.scheme() == QLatin1String("https");
#ifndef Q_OS_WIN
    const ProxySetting setting = proxyFor(url);
    route.problem = setting.problem;
    switch (setting.kind) {
    case ProxySetting::Kind::Direct:
        break;
    case ProxySetting::Kind::Http:
        route.proxy = QNetworkProxy(QNetworkProxy::HttpProxy, setting.host, setting.port, setting.user, setting.password);
        route.absoluteForm = !secure;
        break;
    case ProxySetting::Kind::Socks5:
        route.proxy = QNetworkProxy(QNetworkProxy::Socks5Proxy, setting.host, setting.port, setting.user, setting.password);
        break;
    }
#else
    const QList<QNetworkProxy> proxies = QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url));
    for (const QNetworkProxy& candidate : proxies) {
        if (candidate.type() == QNetworkProxy::NoProxy || candidate.type() == QNetworkProxy::DefaultProxy)
            break;
        if (candidate.type() == QNetworkProxy::HttpProxy || candidate.type() == QNetworkProxy::HttpCachingProxy) {
            route.proxy = candidate;
            route.proxy.setType(QNetworkProxy::HttpProxy);
            route.absoluteForm = !secure;
            break;
        }
        if (candidate.type() == QNetworkProxy::Socks5Proxy) {
            route.proxy = candidate;
            break;
        }
    }
#endif
    route.key = url.scheme() + QLatin1String("://") + url.host(QUrl::EncodeUnicode) + QLatin1Char(':')
        + QString::number(url.port(secure ? 443 : 80));
    if (route.proxy.type() != QNetworkProxy::NoProxy)
        route.key += QLatin1String(" via ") + route.proxy.hostName() + QLatin1Char(':')
            + QString::number(route.proxy.port()) + QLatin1Char(' ') + route.proxy.user();
    return route;
}

// Connections whose last answer left them open, waiting for the next read to the same server.
class ConnectionPool : public QObject {
public:
    static ConnectionPool& instance()
    {
        static QPointer<ConnectionPool> pool;
        if (!pool)
            pool = new ConnectionPool(QCoreApplication::instance());
        return *pool;
    }

    // An idle connection to the key's server, now the caller's; none when there is none.
    QTcpSocket* take(const QString& key)
    {
        auto it = idle_.find(key);
        while (it != idle_.end() && !it->isEmpty()) {
            Idle entry = it->takeLast();
            entry.socket->disconnect(this);
            if (entry.since.elapsed() < kIdleTrustMs && entry.socket->state() == QAbstractSocket::ConnectedState
                && entry.socket->bytesAvailable() == 0) {
                entry.socket->setParent(nullptr);
                return entry.socket;
            }
            entry.socket->abort();
            entry.socket->deleteLater();
        }
        return nullptr;
    }

    void give(const QString& key, QTcpSocket* socket)
    {
        QList<Idle>& list = idle_[key];
        if (list.size() >= kMaxIdlePerServer) {
            socket->abort();
            socket->deleteLater();
            return;
        }
        socket->setParent(this);
        QElapsedTimer since;
        since.start();
        list.append({socket, since});
        // Anything the server does to an idle connection ends it: it closed it, or sent bytes
        // that belong to no request.
        auto drop = [this, key, socket] { forget(key, socket); };
        connect(socket, &QAbstractSocket::disconnected, this, drop);
        connect(socket, &QAbstractSocket::readyRead, this, drop);
        connect(socket, &QAbstractSocket::errorOccurred, this, drop);
    }

    void closeAll()
    {
        for (QList<Idle>& list : idle_)
            for (Idle& entry : list) {
                entry.socket->disconnect(this);
                entry.socket->abort();
                entry.socket->deleteLater();
            }
        idle_.clear();
    }

private:
    explicit ConnectionPool(QObject* parent) : QObject(parent) {}

    struct Idle {
        QTcpSocket* socket;
        QElapsedTimer since;
    };

    void forget(const QString& key, QTcpSocket* socket)
    {
        QList<Idle>& list = idle_[key];
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (list[i].socket == socket) {
                list.removeAt(i);
                socket->disconnect(this);
                socket->abort();
                socket->deleteLater();
                return;
            }
        }
    }

    QHash<QString, QList<Idle>> idle_;
};

// The TLS sessions of this run, in memory only, one per server: a new connection to a server
// resumes its last session, which saves it a round trip and the certificate's exchange.
class TlsSessions {
public:
    static TlsSessions& instance()
    {
        static TlsSessions sessions;
        return sessions;
    }
    QByteArray ticket(const QString& key) const { return tickets_.value(key); }
    void keep(const QString& key, const QByteArray& ticket)
    {
        if (!ticket.isEmpty())
            tickets_.insert(key, ticket);
    }
    void clear() { tickets_.clear(); }

private:
    QHash<QString, QByteArray> tickets_;
};

// How long a connection to one of a server's addresses may take before the next address is
// tried beside it.
constexpr std::chrono::milliseconds kNextAddressAfter{250};

std::function<QList<QHostAddress>(const QString&)> g_hostLookup;

// The address of a request for the log: no query (it may hold what was searched), no token,
// and no path segment of outside text (an identity-card number, a name): the request's log
// path has placeholders in their place.
QString logAddress(const HttpRequest& request)
{
    const QString origin = request.url.toString(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveUserInfo
                                                | QUrl::RemoveFragment);
    return QString::fromLatin1(request.method) + QLatin1Char(' ') + origin
        + (request.logPath.isEmpty() ? request.url.path(QUrl::FullyEncoded) : request.logPath);
}

// One request on one connection, fresh or kept alive. It reports its end once, from the event
// loop, never from inside a signal of its socket.
class Exchange : public QObject {
public:
    Exchange(const HttpRequest& request, bool mayReuse)
        : request_(request), route_(routeFor(request.url)), reader_(request.maxAnswer)
    {
        const QUrl& url = request.url;
        const bool secure = url.scheme() == QLatin1String("https");
        bytes_ = requestBytes(request, route_.absoluteForm ? RequestTarget::Absolute : RequestTarget::Origin);
        if (route_.absoluteForm && !route_.proxy.user().isEmpty()) {
            // Credentials the proxy's address carried, as Qt sends them for its own tunnels.
            const QByteArray credentials = (route_.proxy.user() + QLatin1Char(':') + route_.proxy.password()).toUtf8();
            const qsizetype end = bytes_.indexOf("\r\n") + 2;
            bytes_.insert(end, "Proxy-Authorization: Basic " + credentials.toBase64() + "\r\n");
        }

        if (route_.problem) {
            result_.proxyProblem = route_.problem;
            fail(QNetworkReply::ProxyNotFoundError, *route_.problem);
            return;
        }
        if (mayReuse)
            socket_ = ConnectionPool::instance().take(route_.key);
        if (socket_) {
            reused_ = true;
            socket_->setParent(this);
            watch();
            // Written at once (take() found it open): requests started one after another
            // reach the server in that order, as they did each on a connection of its own.
            result_.sent = true;
            socket_->write(bytes_);
            socket_->flush();
            return;
        }

        host_ = QString::fromLatin1(url.host(QUrl::EncodeUnicode).toLatin1());
        port_ = quint16(url.port(secure ? 443 : 80));
        secure_ = secure;
        if (route_.absoluteForm) {
            adopt(newSocket(false), false);
            socket_->setProxy(QNetworkProxy::NoProxy);
            socket_->connectToHost(route_.proxy.hostName(), route_.proxy.port());
            return;
        }
        if (route_.proxy.type() != QNetworkProxy::NoProxy) {
            // The proxy reaches the school by its name.
            adopt(newSocket(secure), false);
            socket_->setProxy(route_.proxy);
            if (secure)
                static_cast<QSslSocket*>(socket_)->connectToHostEncrypted(host_, port_);
            else
                socket_->connectToHost(host_, port_);
            return;
        }
        QHostAddress literal;
        if (literal.setAddress(host_)) {
            race({literal});
            return;
        }
        if (g_hostLookup) {
            const QList<QHostAddress> addresses = g_hostLookup(host_);
            QMetaObject::invokeMethod(this, [this, addresses] { raceOrFail(addresses, QString()); }, Qt::QueuedConnection);
            return;
        }
        QHostInfo::lookupHost(host_, this, [this](const QHostInfo& info) {
            raceOrFail(info.addresses(), info.errorString());
        });
    }

    bool isFinished() const { return reported_; }
    bool reused() const { return reused_; }
    // Nothing of an answer arrived: the server never read the request as one it answers.
    bool unanswered() const { return !reader_.started(); }
    const HttpExchange& result() const { return result_; }
    // Called once, when the exchange has ended.
    void setOnFinished(std::function<void()> onFinished) { onFinished_ = std::move(onFinished); }

    // Gives up: the connection is closed and nothing more is read.
    void abandon()
    {
        finished_ = true;
        for (QTcpSocket* attempt : std::as_const(attempts_)) {
            attempt->disconnect(this);
            attempt->abort();
        }
        attempts_.clear();
        if (nextAttempt_)
            nextAttempt_->stop();
        if (!socket_)
            return;
        socket_->disconnect(this);
        socket_->abort();
    }

private:
    // A socket for this exchange's server; a secure one resumes the last TLS session of the
    // same server, when there is one, and keeps the session it ends up with for the next.
    QTcpSocket* newSocket(bool secure)
    {
        if (!secure)
            return new QTcpSocket(this);
        auto* tls = new QSslSocket(this);
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setSslOption(QSsl::SslOptionDisableSessionPersistence, false);
        const QByteArray ticket = TlsSessions::instance().ticket(route_.key);
        if (!ticket.isEmpty())
            config.setSessionTicket(ticket);
        tls->setSslConfiguration(config);
        // The certificate is checked against the system's trust and the host's name; an error
        // of it fails the handshake, and no session of it is kept.
        connect(tls, &QSslSocket::sslErrors, this, [this](const QList<QSslError>& errors) {
            for (const QSslError& error : errors)
                qCWarning(lcZorvaneHttp).noquote() << logAddress(request_) << "certificate refused:" << error.errorString();
        });
        const QString key = route_.key;
        auto keep = [tls, key] { TlsSessions::instance().keep(key, tls->sslConfiguration().sessionTicket()); };
        connect(tls, &QSslSocket::encrypted, this, keep);
        connect(tls, &QSslSocket::newSessionTicketReceived, this, keep);
        return tls;
    }

    // Makes `socket` this exchange's connection; `connected`: its connection is made already.
    void adopt(QTcpSocket* socket, bool connected)
    {
        socket_ = socket;
        watch();
        if (auto* tls = qobject_cast<QSslSocket*>(socket))
            connect(tls, &QSslSocket::encrypted, this, &Exchange::write);
        else if (connected)
            write();
        else
            connect(socket_, &QTcpSocket::connected, this, &Exchange::write);
    }

    void raceOrFail(const QList<QHostAddress>& addresses, const QString& lookupError)
    {
        if (finished_)
            return;
        if (addresses.isEmpty()) {
            fail(QNetworkReply::HostNotFoundError,
                 lookupError.isEmpty() ? QStringLiteral("Host %1 not found").arg(host_) : lookupError);
            return;
        }
        race(addresses);
    }

    // Connects to the first of the server's addresses that answers: the next one is tried
    // when the one before fails or has not connected within kNextAddressAfter, the address
    // families taking turns; the first connection made is the exchange's, the others are
    // dropped before anything is written on them.
    void race(const QList<QHostAddress>& addresses)
    {
        QList<QHostAddress> first, second;
        for (const QHostAddress& address : addresses) {
            if (address.protocol() == addresses.first().protocol())
                first.append(address);
            else
                second.append(address);
        }
        while (!first.isEmpty() || !second.isEmpty()) {
            if (!first.isEmpty())
                pending_.append(first.takeFirst());
            if (!second.isEmpty())
                pending_.append(second.takeFirst());
        }
        nextAttempt_ = new QTimer(this);
        nextAttempt_->setSingleShot(true);
        connect(nextAttempt_, &QTimer::timeout, this, &Exchange::startAttempt);
        startAttempt();
    }

    void startAttempt()
    {
        if (finished_ || socket_)
            return;
        if (pending_.isEmpty()) {
            if (attempts_.isEmpty())
                fail(attemptError_, attemptErrorText_);
            return;
        }
        const QHostAddress address = pending_.takeFirst();
        QTcpSocket* attempt = newSocket(secure_);
        attempt->setProxy(QNetworkProxy::NoProxy);
        attempts_.append(attempt);
        connect(attempt, &QAbstractSocket::connected, this, [this, attempt] { won(attempt); });
        connect(attempt, &QAbstractSocket::errorOccurred, this,
                [this, attempt](QAbstractSocket::SocketError error) { attemptFailed(attempt, error); });
        if (auto* tls = qobject_cast<QSslSocket*>(attempt))
            tls->connectToHostEncrypted(address.toString(), port_, host_);
        else
            attempt->connectToHost(address, port_);
        nextAttempt_->start(kNextAddressAfter);
    }

    void won(QTcpSocket* winner)
    {
        if (finished_ || socket_)
            return;
        nextAttempt_->stop();
        for (QTcpSocket* attempt : std::as_const(attempts_)) {
            disconnect(attempt, &QAbstractSocket::connected, this, nullptr);
            disconnect(attempt, &QAbstractSocket::errorOccurred, this, nullptr);
            if (attempt != winner) {
                attempt->disconnect(this);
                attempt->abort();
                attempt->deleteLater();
            }
        }
        attempts_.clear();
        pending_.clear();
        adopt(winner, true);
    }

    void attemptFailed(QTcpSocket* attempt, QAbstractSocket::SocketError error)
    {
        if (finished_ || socket_)
            return;
        attemptError_ = fromSocketError(error);
        attemptErrorText_ = attempt->errorString();
        attempts_.removeOne(attempt);
        attempt->disconnect(this);
        attempt->abort();
        attempt->deleteLater();
        startAttempt();
    }

    void watch()
    {
        // A long answer is taken in a slice a turn (read): the socket holds no more than a
        // slice until it is read, so that no turn of the window's thread copies what the system
        // had piled up.
        socket_->setReadBufferSize(kReadSlice);
        connect(socket_, &QAbstractSocket::readyRead, this, &Exchange::read);
        connect(socket_, &QAbstractSocket::errorOccurred, this, &Exchange::failed);
        connect(socket_, &QAbstractSocket::disconnected, this,
                [this] { ended(QNetworkReply::RemoteHostClosedError, socket_->errorString()); });
    }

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
        // A slice a turn: what is left is told again by the connection in the next turn.
        switch (reader_.feed(socket_->read(kReadSlice))) {
        case ResponseReader::Result::More:
            // What the socket holds already is not told again: the next turn reads it.
            if (socket_->bytesAvailable() > 0)
                QMetaObject::invokeMethod(this, [this] { read(); }, Qt::QueuedConnection);
            return;
        case ResponseReader::Result::Done:
            succeed();
            return;
        case ResponseReader::Result::Bad:
            fail(QNetworkReply::ProtocolFailure, QStringLiteral("The server's answer is not HTTP"));
            return;
        case ResponseReader::Result::TooLarge:
            failTooLarge();
            return;
        }
    }

    void failed(QAbstractSocket::SocketError error)
    {
        QNetworkReply::NetworkError code = fromSocketError(error);
        // Through a proxy asked in plain HTTP, the connection that fails is the proxy's.
        if (route_.absoluteForm && !reader_.started()) {
            if (code == QNetworkReply::ConnectionRefusedError)
                code = QNetworkReply::ProxyConnectionRefusedError;
            else if (code == QNetworkReply::HostNotFoundError)
                code = QNetworkReply::ProxyNotFoundError;
        }
        ended(code, socket_->errorString());
    }

    // The connection ended or failed: what arrived before it may still be a whole answer.
    void ended(QNetworkReply::NetworkError error, const QString& text)
    {
        if (finished_)
            return;
        while (!finished_ && socket_->bytesAvailable() > 0)
            read();
        if (finished_)
            return;
        if (error == QNetworkReply::RemoteHostClosedError && reader_.started()) {
            switch (reader_.closed()) {
            case ResponseReader::Result::Done:
                succeed();
                return;
            case ResponseReader::Result::TooLarge:
                failTooLarge();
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
        if (route_.absoluteForm && result_.status == 407) {
            fail(QNetworkReply::ProxyAuthenticationRequiredError, QStringLiteral("The proxy asks for credentials"));
            return;
        }
        if (const auto type = reader_.header("Content-Type")) {
            result_.hasContentType = true;
            result_.contentType = *type;
        }
        switch (decodeContent(reader_.header("Content-Encoding"), reader_.body(), request_.maxAnswer, &result_.body)) {
        case Decoded::Ok:
            break;
        case Decoded::TooLarge:
            failTooLarge();
            return;
        case Decoded::Bad:
            result_.unreadable = true;
            fail(QNetworkReply::ProtocolFailure, QStringLiteral("The answer's content coding cannot be read"));
            return;
        }
        if (reader_.keepsConnection() && socket_->state() == QAbstractSocket::ConnectedState) {
            QTcpSocket* kept = socket_;
            socket_->disconnect(this);
            socket_ = nullptr;
            ConnectionPool::instance().give(route_.key, kept);
        }
        finish();
    }

    void failTooLarge()
    {
        result_.tooLarge = true;
        fail(QNetworkReply::ProtocolFailure, QStringLiteral("The answer passes the limit of %1 bytes").arg(request_.maxAnswer));
    }

    void fail(QNetworkReply::NetworkError error, const QString& text)
    {
        result_.status = 0;
        result_.body.clear();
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

    HttpRequest request_;
    Route route_;
    QByteArray bytes_;
    QString host_;
    quint16 port_ = 0;
    bool secure_ = false;
    // Connections being made to the server's addresses, until the first is made.
    QList<QHostAddress> pending_;
    QList<QTcpSocket*> attempts_;
    QTimer* nextAttempt_ = nullptr;
    QNetworkReply::NetworkError attemptError_ = QNetworkReply::HostNotFoundError;
    QString attemptErrorText_;
    QTcpSocket* socket_ = nullptr;
    ResponseReader reader_;
    HttpExchange result_;
    std::function<void()> onFinished_;
    bool reused_ = false;
    bool finished_ = false;
    bool reported_ = false;
};

// The time limits held for a test (holdTimeLimits), and those that ran out meanwhile: each its
// awaiter's guard and what ends its wait.
int g_limitHolds = 0;
std::vector<std::pair<QPointer<QObject>, std::function<void()>>>& limitsRunOutWhileHeld()
{
    static std::vector<std::pair<QPointer<QObject>, std::function<void()>>> parked;
    return parked;
}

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
        QTimer::singleShot(limit_, state->guard, [finish, guard = state->guard] {
            if (g_limitHolds > 0)
                limitsRunOutWhileHeld().emplace_back(guard, [finish] { finish(true); });
            else
                finish(true);
        });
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

using ExchangePtr = std::unique_ptr<Exchange, void (*)(Exchange*)>;

// Deleted from the event loop: its socket may still be inside one of its own signals.
ExchangePtr startExchange(const HttpRequest& request, bool mayReuse)
{
    return ExchangePtr(new Exchange(request, mayReuse), [](Exchange* e) { e->deleteLater(); });
}

}  // namespace

bool HttpExchange::transportFailed() const
{
    return timedOut || tooLarge || unreadable || proxyProblem || isTransportCode(error, status);
}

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

std::optional<QString> HttpExchange::namedFailure() const
{
    if (proxyProblem)
        return *proxyProblem;
    if (tooLarge)
        return kAnswerTooLarge;
    if (unreadable)
        return kAnswerUnreadable;
    if (error == QNetworkReply::ProxyConnectionRefusedError)
        return kProxyRefused;
    if (error == QNetworkReply::ProxyAuthenticationRequiredError)
        return kProxyCredentials;
    return std::nullopt;
}

bool isSafeHeaderValue(QByteArrayView value)
{
    for (char c : value) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f)
            return false;
    }
    return true;
}

QByteArray requestBytes(const HttpRequest& request, RequestTarget form)
{
    QUrl target = request.url;
    QUrl::FormattingOptions format = QUrl::RemoveUserInfo | QUrl::RemoveFragment | QUrl::FullyEncoded;
    if (form == RequestTarget::Origin)
        format |= QUrl::RemoveScheme | QUrl::RemoveAuthority;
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
    if (request.isRead())
        out += "Accept-Encoding: gzip, deflate\r\n";
    out += "Accept-Language: " + acceptLanguage() + "\r\n";
    out += "User-Agent: Zorvane/" ZORVANE_VERSION "\r\n\r\n";
    if (request.body)
        out += *request.body;
    return out;
}

QCoro::Task<HttpExchange> runExchange(HttpRequest request, std::chrono::milliseconds limit)
{
    for (const auto& [name, value] : request.headers)
        if (!isSafeHeaderValue(name) || !isSafeHeaderValue(value))
            throw ClientError("The request header " + name.toStdString() + " holds a control character");

    QElapsedTimer clock;
    clock.start();
    const bool read = request.isRead();
    ExchangePtr exchange = startExchange(request, read);
    for (;;) {
        const auto left = std::max(limit - std::chrono::milliseconds(clock.elapsed()), std::chrono::milliseconds(0));
        const bool inTime = co_await ExchangeAwaiter(exchange.get(), left);
        if (!inTime) {
            exchange->abandon();
            qCWarning(lcZorvaneHttp).noquote()
                << logAddress(request) << "no complete answer within" << limit.count() << "ms";
            HttpExchange late;
            late.timedOut = true;
            // A save that went out may have been booked although its answer never came.
            late.sent = exchange->result().sent;
            co_return late;
        }
        const HttpExchange& result = exchange->result();
        // A kept-alive connection the server had closed: the read was never answered, and goes
        // once more on a connection of its own. A save never came here (it never reuses one).
        if (read && exchange->reused() && exchange->unanswered() && isTransportCode(result.error, result.status)
            && !result.tooLarge) {
            exchange = startExchange(request, false);
            continue;
        }
        if (result.transportFailed())
            qCWarning(lcZorvaneHttp).noquote() << logAddress(request) << "failed:" << result.errorText;
        co_return result;
    }
}

void closeIdleConnections() { ConnectionPool::instance().closeAll(); }

void holdTimeLimits() { ++g_limitHolds; }

void releaseTimeLimits()
{
    if (g_limitHolds == 0 || --g_limitHolds > 0)
        return;
    // A wait that ended otherwise meanwhile has let its guard go.
    const auto parked = std::exchange(limitsRunOutWhileHeld(), {});
    for (const auto& [guard, runOut] : parked)
        if (guard)
            runOut();
}

void forgetTlsSessions() { TlsSessions::instance().clear(); }

void setHostLookup(std::function<QList<QHostAddress>(const QString& host)> lookup) { g_hostLookup = std::move(lookup); }

}  // namespace zorvane
