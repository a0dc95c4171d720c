/*
 * Plays an HTTP server on a local port whose replies are scripted by the test. Bytes gather in a
 * Connection's buffer; readFrom cuts one whole request at a time, dispatch records it and picks a
 * reply through scriptedReply, and send writes it, at once or from a timer. While a reply is owed
 * the connection is busy and later requests wait in the buffer, which keeps replies in order.
 * Besides proper replies, send can drop, cut short, garble or withhold them. On shutdown going_
 * turns new requests away while replies already owed are still sent.
 */
#include "fake_server.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QVariant>

#include <algorithm>

namespace zorvane::fake {

namespace {

// Checked while the end of the head has not been found: more than 1048576 buffered bytes are
// answered with 431.
constexpr qsizetype maxHeadSize = 1 << 20;
// The socket's property that names its connection.
constexpr const char* kConnectionProperty = "zorvaneFakeConnection";

// ZORVANE_FAKE_DELAY_MS=n delays every reply by n ms more than its script says: a suite run so
// finds the tests that pass only because replies come at once (a wait on a state that was
// already true before the action it follows).
int extraDelayMs()
{
    // Read once per process, so a later change of the variable has no effect. Unset, negative or
    // non-numeric values give 0.
    static const int ms = qMax(0, qEnvironmentVariableIntValue("ZORVANE_FAKE_DELAY_MS"));
    return ms;
}

// The listeners of the servers that went last keep their ports: a request sent after its test's
// server has gone is told on the test's output (not refused unseen, and never answered by the
// next test's server on a port used again).
class Graveyard {
public:
    // Takes over the listener: it is either deleted here or kept listening. The port is passed by
    // value because the FakeServer is gone when the handler runs.
    static void take(QTcpServer* listener, quint16 port)
    {
        auto* app = QCoreApplication::instance();
        // A server of a thread of its own (a benchmark's) keeps no grave: the graves belong to
        // the application's thread.
        if (!app || !listener->isListening() || listener->thread() != app->thread()) {
            delete listener;
            return;
        }
        static Graveyard graves;
        // The new parent keeps the listener alive when the FakeServer deletes its children.
        listener->setParent(app);
        QObject::connect(listener, &QTcpServer::newConnection, listener, [listener, port] {
            while (QTcpSocket* socket = listener->nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, port] {
                    const QByteArray line = socket->readLine(512).trimmed();
                    qWarning("fake server: a request came after its server had gone (port %u): %s", unsigned(port),
                             line.constData());
                    socket->abort();
                    socket->deleteLater();
                });
            }
        });
        // With eight kept, a ninth deletes the oldest and so gives up its port. The application
        // may delete its children first; QPointer then turns null and the delete does nothing.
        graves.listeners_.append(listener);
        while (graves.listeners_.size() > kKept)
            delete graves.listeners_.takeFirst().data();
    }

private:
    static constexpr int kKept = 8;
    QList<QPointer<QTcpServer>> listeners_;
};

// Codes not listed, such as the 431 sent by readFrom, get the plain word "Status".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 413: return "Payload Too Large";
    case 415: return "Unsupported Media Type";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Status";
    }
}

// HTTP gives these replies no body, so send leaves out both the body and the computed
// Content-Length.
bool statusHasNoBody(int status) { return (status >= 100 && status < 200) || status == 204 || status == 304; }

// Compares whole comma-separated pieces without regard to case: "GZIP, br" contains "gzip", but
// "gzip;q=0.5" does not, since parameters are not split off.
bool containsToken(QByteArrayView value, QByteArrayView token)
{
    for (const QByteArray& piece : value.toByteArray().split(',')) {
        if (QByteArrayView(piece.trimmed()).compare(token, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The length is given because the first byte is zero, at which a plain C string would end.
const QByteArray defaultGarbage("\x00\x13\x37 this is not an HTTP reply \xff\xfe\x80\r\n\r\n", 36);

// A chunked body starting at `from`: the decoded bytes and where the message ends, none
// while incomplete. Sets *bad on a malformed chunk size.
std::optional<QPair<QByteArray, qsizetype>> readChunked(const QByteArray& buffer, qsizetype from, bool* bad)
{
    // Decoding starts over at each call, so the caller keeps the raw bytes until the message is
    // whole. "5\r\nhello\r\n0\r\n\r\n" read from 0 gives "hello" and the end 15.
    QByteArray body;
    qsizetype pos = from;
    for (;;) {
        const qsizetype lineEnd = buffer.indexOf("\r\n", pos);
        if (lineEnd < 0)
            return std::nullopt;
        QByteArray sizeText = buffer.mid(pos, lineEnd - pos);
        // Chunk extensions after the semicolon are ignored. The size itself is hexadecimal: "1a"
        // is 26.
        if (const qsizetype semicolon = sizeText.indexOf(';'); semicolon >= 0)
            sizeText.truncate(semicolon);
        bool ok = false;
        const qsizetype size = sizeText.trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0) {
            *bad = true;
            return std::nullopt;
        }
        pos = lineEnd + 2;
        if (size == 0) {
            // Trailer fields up to an empty line.
            for (;;) {
                const qsizetype end = buffer.indexOf("\r\n", pos);
                if (end < 0)
                    return std::nullopt;
                const bool emptyLine = end == pos;
                pos = end + 2;
                if (emptyLine)
                    return QPair<QByteArray, qsizetype>(body, pos);
            }
        }
        // The 2 stands for the line break after the data, which must have arrived too before pos
        // can move past it.
        if (buffer.size() < pos + size + 2)
            return std::nullopt;
        body += buffer.mid(pos, size);
        pos += size + 2;
    }
}

}  // namespace

// ---- FakeReply

FakeReply FakeReply::json(int status, const Json& body) { return json(status, QByteArray::fromStdString(body.dump())); }

// The text is not parsed here, so a test can also send JSON that is broken on purpose.
FakeReply FakeReply::json(int status, QByteArray rawText)
{
    return bytes(status, std::move(rawText), "application/json; charset=utf-8");
}

// An empty contentType leaves the header out altogether.
FakeReply FakeReply::bytes(int status, QByteArray body, QByteArray contentType)
{
    FakeReply reply;
    reply.status = status;
    if (!contentType.isEmpty())
        reply.headers.append({"Content-Type", std::move(contentType)});
    reply.body = std::move(body);
    return reply;
}

FakeReply FakeReply::text(int status, QByteArray body, QByteArray contentType)
{
    return bytes(status, std::move(body), std::move(contentType));
}

FakeReply FakeReply::empty(int status)
{
    FakeReply reply;
    reply.status = status;
    return reply;
}

// send closes the connection for this mode without writing a byte.
FakeReply FakeReply::drop()
{
    FakeReply reply;
    reply.mode = Mode::Drop;
    return reply;
}

// The 200 and "{}" only give send a head to build; it writes the first half of that head and
// closes.
FakeReply FakeReply::closeEarly()
{
    FakeReply reply = json(200, QByteArray("{}"));
    reply.mode = Mode::CloseEarly;
    return reply;
}

// The head announces the full length but half the body follows: of 10 bytes, 5 are sent before the
// close.
FakeReply FakeReply::truncatedBody(QByteArray body)
{
    FakeReply reply = bytes(200, std::move(body), "application/octet-stream");
    reply.mode = Mode::TruncatedBody;
    return reply;
}

// The bytes replace the entire reply, status line included; an empty argument selects
// defaultGarbage.
FakeReply FakeReply::garbage(QByteArray bytes)
{
    FakeReply reply;
    reply.body = bytes.isEmpty() ? defaultGarbage : std::move(bytes);
    reply.mode = Mode::Garbage;
    return reply;
}

// The connection stays open and busy, so further requests on it wait unread in its buffer.
FakeReply FakeReply::neverAnswer()
{
    FakeReply reply;
    reply.mode = Mode::NeverAnswer;
    return reply;
}

// Changes a copy, so one reply can serve as the base of several. The delay replaces an earlier one
// rather than adding to it.
FakeReply FakeReply::withDelay(int ms) const
{
    FakeReply copy = *this;
    copy.delayMs = ms;
    return copy;
}

// Appends without looking for the same name, so calling it twice sends the header twice.
FakeReply FakeReply::withHeader(QByteArray name, QByteArray value) const
{
    FakeReply copy = *this;
    copy.headers.append({std::move(name), std::move(value)});
    return copy;
}

FakeReply FakeReply::withReason(QByteArray reasonPhrase) const
{
    FakeReply copy = *this;
    copy.reason = std::move(reasonPhrase);
    return copy;
}

// ---- RecordedRequest

QByteArray RecordedRequest::header(QByteArrayView name) const { return findHeader(headers, name).value_or(QByteArray()); }

// Tells a missing header from an empty one, which header() returns alike.
bool RecordedRequest::hasHeader(QByteArrayView name) const { return findHeader(headers, name).has_value(); }

// Keeps repeated headers apart, in the order they arrived.
QList<QByteArray> RecordedRequest::headerValues(QByteArrayView name) const
{
    QList<QByteArray> values;
    for (const auto& [key, value] : headers) {
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            values << value;
    }
    return values;
}

// For reading only: routes are matched against rawPath, where "%20" is still encoded.
QString RecordedRequest::path() const { return QString::fromUtf8(percentDecode(rawPath)); }

// The first item wins when a key is repeated; queryPairs() shows them all. Keys are compared with
// regard to case.
std::optional<QString> RecordedRequest::queryValue(const QString& key) const
{
    for (const QueryItem& item : query) {
        if (item.key == key)
            return item.value;
    }
    return std::nullopt;
}

QList<QPair<QString, QString>> RecordedRequest::queryPairs() const
{
    QList<QPair<QString, QString>> pairs;
    for (const QueryItem& item : query)
        pairs.append({item.key, item.value});
    return pairs;
}

Json RecordedRequest::json() const { return Json::parse(body.constBegin(), body.constEnd()); }

QList<QueryItem> RecordedRequest::form() const { return parseForm(body); }

// The pointer leads into this request's own parts, so it must not outlive the request. Null means
// no part has that name.
const MultipartPart* RecordedRequest::part(QByteArrayView name) const
{
    for (const MultipartPart& p : parts) {
        if (p.name == name)
            return &p;
    }
    return nullptr;
}

// ---- FakeServer

struct FakeServer::Connection : QObject {
    // Being the socket's child, the record dies with it. It is also the context of the read
    // handler and the delay timer, so neither can run on a deleted record.
    explicit Connection(QTcpSocket* s) : QObject(s), socket(s) {}
    QTcpSocket* socket;
    QByteArray buffer;
    bool busy = false;     // a reply is pending (delayed, or never coming)
    bool closing = false;  // the reply ended the connection; later bytes are ignored
    // Set per request, so that a body arriving in pieces brings about a single 100 Continue.
    bool sentContinue = false;
    QByteArray pending;   // the request whose reply is pending
    bool silent = false;  // that reply is never to come
};

FakeServer::FakeServer(QObject* parent) : FakeServer(0, parent) {}

FakeServer::FakeServer(quint16 port, QObject* parent) : QObject(parent) { listenOn(port); }

FakeServer::~FakeServer()
{
    // A test that ends with a request under way does not leave it to a server that has gone: what
    // was asked is answered first (the time limit aside); what is asked meanwhile is refused.
    going_ = true;
    // Delayed replies are sent by timers, so events must keep running here; kDrainMs bounds the
    // wait. A server that does not record skips it.
    if (recording_) {
        const QDeadlineTimer deadline(kDrainMs);
        while (owesReplies() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    // No callback may reach a half-destroyed server.
    listener_->disconnect(this);
    const auto sockets = listener_->findChildren<QTcpSocket*>();
    for (QTcpSocket* socket : sockets) {
        // Reached when the time limit ran out first. Replies held back on purpose are not
        // reported.
        if (recording_)
            if (const Connection* connection = connectionOf(socket); connection && connection->busy && !connection->silent)
                qWarning("fake server: gone before its reply to %s was sent", connection->pending.constData());
        // Cuts the signals first, so that abort() cannot start a read or a deleteLater for a
        // socket deleted right below.
        socket->disconnect();
        socket->abort();
        delete socket;
    }
    if (recording_) {
        Graveyard::take(listener_, port());
    } else {
        listener_->close();
    }
}

// Null for a socket that acceptConnections has not handled, as the property is missing there;
// callers test for it.
FakeServer::Connection* FakeServer::connectionOf(const QTcpSocket* socket)
{
    return static_cast<Connection*>(socket->property(kConnectionProperty).value<void*>());
}

// Silent connections do not count, otherwise the destructor would wait its full time for a reply
// that is never to come.
bool FakeServer::owesReplies() const
{
    const auto sockets = listener_->findChildren<QTcpSocket*>();
    return std::any_of(sockets.begin(), sockets.end(), [](const QTcpSocket* socket) {
        const Connection* connection = connectionOf(socket);
        return connection && connection->busy && !connection->silent;
    });
}

// The clients of neverAnswer() replies see the connection break without a reply. Connections with
// a delayed reply are left alone.
void FakeServer::breakSilentConnections()
{
    const auto sockets = listener_->findChildren<QTcpSocket*>();
    for (QTcpSocket* socket : sockets)
        if (Connection* connection = connectionOf(socket); connection && connection->busy && connection->silent) {
            connection->closing = true;
            socket->abort();
        }
}

void FakeServer::listenOn(quint16 port)
{
    listener_ = new QTcpServer(this);
    // On failure the listener stays, not listening: isListening() is false, port() is 0 and
    // errorString() gives the reason.
    if (!listener_->listen(QHostAddress::LocalHost, port)) {
        error_ = listener_->errorString();
        return;
    }
    connect(listener_, &QTcpServer::newConnection, this, &FakeServer::acceptConnections);
}

bool FakeServer::isListening() const { return listener_->isListening(); }

QString FakeServer::errorString() const { return error_; }

quint16 FakeServer::port() const { return listener_->serverPort(); }

QUrl FakeServer::baseUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port())); }

// Plain concatenation, and baseUrl() has no slash at its end, so pathAndQuery has to begin with
// one.
QString FakeServer::url(const QString& pathAndQuery) const { return baseUrl().toString() + pathAndQuery; }

void FakeServer::acceptConnections()
{
    while (QTcpSocket* socket = listener_->nextPendingConnection()) {
        ++connections_;
        auto* connection = new Connection(socket);
        socket->setProperty(kConnectionProperty, QVariant::fromValue(static_cast<void*>(connection)));
        connect(socket, &QTcpSocket::readyRead, connection, [this, connection] { readFrom(connection); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Bytes that came before the handler was connected bring no new signal for themselves, so
        // they are read here.
        if (socket->bytesAvailable() > 0)
            readFrom(connection);
    }
}

void FakeServer::readFrom(Connection* connection)
{
    QTcpSocket* socket = connection->socket;
    // The last reply has been given; what still arrives is taken off the socket and thrown away.
    if (connection->closing) {
        socket->readAll();
        return;
    }
    connection->buffer += socket->readAll();
    QByteArray& buffer = connection->buffer;

    // Goes on as long as replies are sent at once. A delayed one sets busy and ends the loop, and
    // send resumes it.
    while (!connection->busy && !connection->closing) {
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            if (buffer.size() > maxHeadSize)
                send(connection, FakeReply::empty(431), true, false);
            return;
        }
        // Splitting at the line feed leaves a carriage return on each line but the last, hence the
        // chop below.
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        QByteArray requestLine = lines.first();
        requestLine.chop(requestLine.endsWith('\r') ? 1 : 0);
        const QList<QByteArray> words = requestLine.split(' ');
        // A target with a bare space, as in "GET /a b HTTP/1.1", makes four words and is refused.
        // The connection closes, since the end of such a message is unknown.
        if (words.size() != 3 || words[0].isEmpty() || words[1].isEmpty() || !words[2].startsWith("HTTP/")) {
            qWarning("fake server: malformed request line \"%s\"; answering 400", requestLine.constData());
            send(connection, FakeReply::empty(400), true, false);
            return;
        }

        RecordedRequest request;
        request.method = words[0];
        request.target = words[1];
        request.httpVersion = words[2];
        for (qsizetype i = 1; i < lines.size(); ++i) {
            QByteArray line = lines[i];
            line.chop(line.endsWith('\r') ? 1 : 0);
            const qsizetype colon = line.indexOf(':');
            // Lines without a colon or with an empty name are skipped, not refused.
            if (colon <= 0)
                continue;
            request.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
        }

        const qsizetype bodyStart = headEnd + 4;
        qsizetype messageEnd = bodyStart;
        // Chunked coding is looked at first, so it wins over a Content-Length. With neither, the
        // message ends with its head.
        if (containsToken(request.header("Transfer-Encoding"), "chunked")) {
            bool bad = false;
            const auto chunked = readChunked(buffer, bodyStart, &bad);
            if (bad) {
                send(connection, FakeReply::empty(400), true, false);
                return;
            }
            // Not whole yet: the buffer is untouched and the head is parsed again when more
            // arrives.
            if (!chunked)
                return;
            request.body = chunked->first;
            messageEnd = chunked->second;
        } else if (const auto length = findHeader(request.headers, "Content-Length")) {
            bool ok = false;
            const qsizetype size = length->toLongLong(&ok);
            if (!ok || size < 0) {
                send(connection, FakeReply::empty(400), true, false);
                return;
            }
            if (buffer.size() < bodyStart + size) {
                // Such a client holds its body back until told to go on, so without this line both
                // sides would wait.
                if (!connection->sentContinue && containsToken(request.header("Expect"), "100-continue")) {
                    connection->sentContinue = true;
                    socket->write("HTTP/1.1 100 Continue\r\n\r\n");
                }
                return;
            }
            request.body = buffer.mid(bodyStart, size);
            messageEnd = bodyStart + size;
        }
        // Removed before dispatch, because send looks at what is left in the buffer to decide
        // whether another read is needed.
        buffer.remove(0, messageEnd);
        connection->sentContinue = false;
        dispatch(connection, std::move(request));
    }
}

void FakeServer::dispatch(Connection* connection, RecordedRequest request)
{
    if (going_) {
        // The scripts may already be gone with the test: only what was asked before is answered.
        qWarning("fake server: a request came while its server was going: %s %s", request.method.constData(),
                 request.target.constData());
        send(connection, FakeReply::empty(503), true, request.method == "HEAD");
        return;
    }
    // "/a?b=1" gives the path "/a" and the query "b=1". "/a?" has an empty query, which hasQuery
    // tells from none.
    const qsizetype question = request.target.indexOf('?');
    request.hasQuery = question >= 0;
    request.rawPath = request.hasQuery ? request.target.left(question) : request.target;
    request.rawQuery = request.hasQuery ? request.target.mid(question + 1) : QByteArray();
    request.query = parseForm(request.rawQuery);
    const QByteArray contentType = request.header("Content-Type");
    if (mediaType(contentType) == "multipart/form-data") {
        // Without a boundary the body cannot be split, and the request stays marked as not
        // multipart.
        if (const auto boundary = headerParameter(contentType, "boundary")) {
            request.isMultipart = true;
            MultipartBody multipart = parseMultipart(request.body, *boundary);
            request.parts = multipart.parts;
            request.multipartError = multipart.error;
        }
    }

    std::optional<FakeReply> scripted = scriptedReply(request);
    if (!scripted) {
        // Set before the request is recorded, as unscriptedRequests() looks for this mark in the
        // record.
        request.scripted = false;
        qWarning("fake server: nothing scripted for %s %s; answering 404", request.method.constData(),
                 request.target.constData());
    }
    FakeReply reply = scripted.value_or(FakeReply::empty(404));
    // Runs before the compression and for the 404 above as well.
    if (shape_)
        shape_(request, reply);
    // Counts the gzip size of each normal reply, whether or not it goes out compressed.
    if (reply.mode == FakeReply::Mode::Normal)
        compressedBodyBytes_ += reply.body.isEmpty() ? 0 : gzip(reply.body).size();
    // A scripted Content-Encoding is respected: such a body is taken as already encoded.
    if (compress_ && reply.mode == FakeReply::Mode::Normal && !reply.body.isEmpty()
        && containsToken(request.header("Accept-Encoding"), "gzip") && !findHeader(reply.headers, "Content-Encoding")) {
        reply.body = gzip(reply.body);
        reply.headers.append({QByteArray("Content-Encoding"), QByteArray("gzip")});
    }
    if (verbose_) {
        qInfo("%s %s -> %d", request.method.constData(), request.target.constData(), reply.status);
    }

    const bool http10 = request.httpVersion == "HTTP/1.0";
    const QByteArray connectionHeader = request.header("Connection");
    // HTTP/1.1 stays open unless either side says close; HTTP/1.0 closes unless the client asks
    // for keep-alive.
    const bool closeAfter = containsToken(connectionHeader, "close")
        || (http10 && !containsToken(connectionHeader, "keep-alive"))
        || containsToken(findHeader(reply.headers, "Connection").value_or(QByteArray()), "close");
    const bool head = request.method == "HEAD";

    // Copied now because request may be moved into requests_ below; after that the record is
    // reached through logged.
    QByteArray pending = request.method + ' ' + request.target;
    const RecordedRequest* logged = &request;
    if (recording_) {
        requests_.append(std::move(request));
        logged = &requests_.back();
    }
    // Comes after the append and before the reply, so a slot finds the request already recorded
    // while its client is still waiting.
    emit requestReceived(*logged);
    if (reply.mode == FakeReply::Mode::NeverAnswer)
        emit requestHeldUnanswered(*logged);

    connection->busy = true;
    connection->pending = std::move(pending);
    connection->silent = reply.mode == FakeReply::Mode::NeverAnswer;
    reply.delayMs += extraDelayMs();
    if (reply.delayMs > 0) {
        // The reply is captured by value. If the client leaves first, the connection is deleted
        // and the timer's call is dropped.
        QTimer::singleShot(reply.delayMs, connection, [=, this] { send(connection, reply, closeAfter, head); });
    } else {
        send(connection, reply, closeAfter, head);
    }
}

void FakeServer::send(Connection* connection, const FakeReply& reply, bool closeAfter, bool headRequest)
{
    QTcpSocket* socket = connection->socket;
    // Marks the connection and empties the buffer before disconnecting, so that readFrom's loop
    // stops and no further request is parsed.
    auto close = [connection, socket] {
        socket->flush();
        connection->closing = true;
        connection->buffer.clear();
        socket->disconnectFromHost();
    };

    switch (reply.mode) {
    case FakeReply::Mode::NeverAnswer:
        // busy stays set, which is what holds the connection.
        return;
    case FakeReply::Mode::Drop:
        close();
        return;
    case FakeReply::Mode::Garbage:
        socket->write(reply.body.isEmpty() ? defaultGarbage : reply.body);
        close();
        return;
    default:
        break;
    }

    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' '
        + (reply.reason.isEmpty() ? reasonPhrase(reply.status) : reply.reason) + "\r\n";
    for (const auto& [name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    const bool noBody = statusHasNoBody(reply.status);
    // A scripted length or transfer coding is sent as given, even if it does not fit the body. For
    // HEAD the computed length is that of the body left out below.
    if (!noBody && !findHeader(reply.headers, "Content-Length") && !findHeader(reply.headers, "Transfer-Encoding"))
        head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    if (closeAfter && !findHeader(reply.headers, "Connection"))
        head += "Connection: close\r\n";
    head += "\r\n";

    if (reply.mode == FakeReply::Mode::CloseEarly) {
        // Half the head has no empty line at its end, so the client cannot take it for a complete
        // one.
        socket->write(head.left(head.size() / 2));
        close();
        return;
    }
    if (reply.mode == FakeReply::Mode::TruncatedBody) {
        socket->write(head + reply.body.left(reply.body.size() / 2));
        close();
        return;
    }

    socket->write((noBody || headRequest) ? head : head + reply.body);
    socket->flush();
    if (closeAfter) {
        close();
        return;
    }
    connection->busy = false;
    // After a delayed reply no loop is running, so the waiting bytes need a new read. It is queued
    // because send may also be called from inside readFrom, whose own loop goes on.
    if (!connection->buffer.isEmpty())
        QMetaObject::invokeMethod(connection, [this, connection] { readFrom(connection); }, Qt::QueuedConnection);
}

// Tries the exact path with the request's method, then with "*", then the longest matching prefix,
// then the fallback. rawPath is compared, so the query plays no part.
std::optional<FakeReply> FakeServer::scriptedReply(const RecordedRequest& request)
{
    for (const QByteArray& method : {request.method, QByteArray("*")}) {
        const auto it = routes_.find(method + ' ' + request.rawPath);
        if (it == routes_.end())
            continue;
        // Queued replies come before the handler and are used once each. When they run out and
        // there is no handler, the search goes on.
        if (!it->queue.empty()) {
            FakeReply reply = std::move(it->queue.front());
            it->queue.pop_front();
            return reply;
        }
        if (it->handler) {
            const Handler handler = *it->handler;  // the handler may replace its own route
            return handler(request);
        }
    }

    const PrefixRoute* best = nullptr;
    // For "/api/users/7" the prefix "/api/users/" beats "/api/". At equal length the one added
    // later wins, even a "*" over the exact method.
    for (const PrefixRoute& route : prefixes_) {
        if ((route.method == "*" || route.method == request.method) && request.rawPath.startsWith(route.prefix)
            && (!best || route.prefix.size() >= best->prefix.size())) {
            best = &route;
        }
    }
    if (best) {
        // Copied because the handler may add prefixes or clear the scripts, which would leave best
        // dangling.
        const Handler handler = best->handler;
        return handler(request);
    }
    if (fallback_) {
        const Handler handler = *fallback_;
        return handler(request);
    }
    return std::nullopt;
}

namespace {
// The closure keeps the reply and hands out a copy at each call, so it does not run out as a queue
// does.
Handler always(FakeReply reply)
{
    return [reply = std::move(reply)](const RecordedRequest&) { return reply; };
}
}  // namespace

void FakeServer::on(const QByteArray& method, const QByteArray& path, FakeReply reply)
{
    on(method, path, always(std::move(reply)));
}

// Replaces an earlier handler of the same method and path but leaves replies already queued in
// place, and those go first.
void FakeServer::on(const QByteArray& method, const QByteArray& path, Handler handler)
{
    routes_[method + ' ' + path].handler = std::move(handler);
}

void FakeServer::enqueue(const QByteArray& method, const QByteArray& path, FakeReply reply)
{
    routes_[method + ' ' + path].queue.push_back(std::move(reply));
}

void FakeServer::enqueue(const QByteArray& method, const QByteArray& path, const QList<FakeReply>& replies)
{
    for (const FakeReply& reply : replies)
        enqueue(method, path, reply);
}

void FakeServer::onPrefix(const QByteArray& method, const QByteArray& prefix, FakeReply reply)
{
    onPrefix(method, prefix, always(std::move(reply)));
}

// Appends even if the prefix is already there; the older entry stays but loses to the newer one.
void FakeServer::onPrefix(const QByteArray& method, const QByteArray& prefix, Handler handler)
{
    prefixes_.append({method, prefix, std::move(handler)});
}

void FakeServer::onAnyOther(FakeReply reply) { onAnyOther(always(std::move(reply))); }

void FakeServer::onAnyOther(Handler handler) { fallback_ = std::move(handler); }

void FakeServer::onAdmin(const QByteArray& method, const QByteArray& endpoint, FakeReply reply)
{
    on(method, adminPrefix + endpoint, std::move(reply));
}

void FakeServer::onAdmin(const QByteArray& method, const QByteArray& endpoint, Handler handler)
{
    on(method, adminPrefix + endpoint, std::move(handler));
}

void FakeServer::enqueueAdmin(const QByteArray& method, const QByteArray& endpoint, FakeReply reply)
{
    enqueue(method, adminPrefix + endpoint, std::move(reply));
}

// Looks up this exact key: replies queued under "*" are not counted for "GET". find() avoids
// creating an empty route.
int FakeServer::queuedReplies(const QByteArray& method, const QByteArray& path) const
{
    const auto it = routes_.find(method + ' ' + path);
    return it == routes_.end() ? 0 : int(it->queue.size());
}

// tenants_ has to go together with routes_, since addTenant installs its route only for the first
// tenant. Recorded requests are kept.
void FakeServer::clearScripts()
{
    routes_.clear();
    prefixes_.clear();
    fallback_.reset();
    tenants_.clear();
}

void FakeServer::addTenant(const Tenant& tenant)
{
    tenants_.append(tenant);
    // The handler reads tenants_ at each request, so the route set up for the first tenant serves
    // the later ones too.
    if (tenants_.size() > 1)
        return;
    on("GET", tenantInfoPath, [this](const RecordedRequest& request) {
        const std::optional<QString> code = request.queryValue(QStringLiteral("code"));
        for (const Tenant& t : std::as_const(tenants_)) {
            // A request without a code gets the first tenant; codes are compared without regard to
            // case.
            if (!code || t.code.compare(*code, Qt::CaseInsensitive) == 0) {
                Json record = Json::object();
                record["server"] = (t.server.isEmpty() ? baseUrl().toString() : t.server).toStdString();
                record["name"] = t.name.toStdString();
                record["code"] = t.code.toStdString();
                return FakeReply::json(200, record);
            }
        }
        return FakeReply::json(404, Json{{"error", "No school has this code."}});
    });
}

// Takes effect at the next lookup. An empty server brings back this server's own address, and an
// unknown code changes nothing.
void FakeServer::setTenantServer(const QString& code, const QString& server)
{
    for (Tenant& tenant : tenants_)
        if (tenant.code.compare(code, Qt::CaseInsensitive) == 0)
            tenant.server = server;
}

// Returns copies in order of arrival. Method and raw path must match exactly; "*" has no special
// meaning here.
QList<RecordedRequest> FakeServer::requestsTo(const QByteArray& method, const QByteArray& path) const
{
    QList<RecordedRequest> matching;
    for (const RecordedRequest& request : requests_) {
        if (request.method == method && request.rawPath == path)
            matching << request;
    }
    return matching;
}

// Requests turned away with 503 while the server is going are not among these, as dispatch returns
// before recording them.
QList<RecordedRequest> FakeServer::unscriptedRequests() const
{
    QList<RecordedRequest> matching;
    for (const RecordedRequest& request : requests_) {
        if (!request.scripted)
            matching << request;
    }
    return matching;
}

// n is the count to reach, not a number of further requests. Events run meanwhile, which the
// server needs in order to read anything.
bool FakeServer::waitForRequests(int n, int timeoutMs)
{
    if (requestCount() >= n)
        return true;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The local loop is the context, so the connection ends with this call and the captured
    // references cannot be used later.
    connect(this, &FakeServer::requestReceived, &loop, [&] {
        if (requestCount() >= n)
            loop.quit();
    });
    timer.start(timeoutMs);
    loop.exec();
    return requestCount() >= n;
}

// Also frees clients held by neverAnswer(), with a 503 and a close. Delayed replies still go out
// as scripted.
void FakeServer::refuseNewRequests()
{
    going_ = true;
    const auto sockets = listener_->findChildren<QTcpSocket*>();
    // The closing test matters on a second call: send leaves busy and silent set, so a socket not
    // yet deleted would be answered twice.
    for (QTcpSocket* socket : sockets)
        if (Connection* connection = connectionOf(socket); connection && connection->busy && connection->silent
                                                            && !connection->closing)
            send(connection, FakeReply::empty(503), true, connection->pending.startsWith("HEAD "));
}

}  // namespace zorvane::fake
