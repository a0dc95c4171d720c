/*
 * Sends requests to the school server's web API and turns the outcome into JSON, bytes or an
 * exception. A call builds its address with endpointUrl, rejects an unusable one before anything
 * is sent, adds the sign-in and campus headers and awaits runExchange under a time limit.
 * Transport failures are handled first; only a completed exchange has its status and body read.
 * Requests that change data are judged differently in both steps: once one has gone out, a missing
 * or strange answer means an unknown outcome, not a plain failure. Calls keep their client alive
 * while suspended, so it must be owned by a shared_ptr.
 */
#include "core/http/api_client.h"

#include "core/models/json_values.h"
#include "core/http/form_encoding.h"
#include "core/http/http_exchange.h"
#include "core/http/reply_decoding.h"

#include <QAbstractEventDispatcher>
#include <QRandomGenerator>
#include <QThread>
#include <QThreadPool>
#include <QUrl>

#include <coroutine>

namespace zorvane {

namespace {

const QString kNoConnection = QStringLiteral("No internet connection. Please check and try again.");
const QString kTooLong = QStringLiteral("The school server is taking too long to answer. Please try again.");
const QString kReportTooLong = QStringLiteral("The report is taking too long. Narrow the criteria and try again.");
const QString kNoSecureConnection = QStringLiteral("Could not make a secure connection to the school server.");
const QString kCannotReach = QStringLiteral("Could not reach the school server. Check the web address.");
const QString kBadAddress = QStringLiteral("The web address does not look right.");
const QString kSessionEnded = QStringLiteral("Your session has ended. Please sign in again.");
const QString kCannotLoadFile = QStringLiteral("Could not load the file.");
const QString kMaybeSaved = QStringLiteral(
    "The connection to the school server broke after this was sent: it may or may not have been saved. "
    "Reload and check before saving again.");
const QString kSaveNotAnswered = QStringLiteral(
    "The school server did not answer in time: it may or may not have been saved. "
    "Reload and check before saving again.");
const QString kSaveGatewayFailed = QStringLiteral(
    "The school server did not answer (code %1): it may or may not have been saved. "
    "Reload and check before saving again.");

// Copied into each client by its constructor, so setDefaultLimits affects clients created
// afterwards and leaves existing ones as they are.
ApiClient::Limits g_defaultLimits;


// dump() throws when a string in the body is not valid UTF-8. That becomes a ClientError here, so
// callers do not have to know the JSON library's exceptions.
QByteArray encodeBody(const Json& body)
{
    try {
        const std::string text = body.dump();
        return QByteArray(text.data(), qsizetype(text.size()));
    } catch (const nlohmann::json::exception& e) {
        throw ClientError(std::string("The request cannot be written as JSON: ") + e.what());
    }
}

// A quoted form-data parameter value: the characters that would end the quote or the header
// line are percent-escaped.
QByteArray quotedParameter(const QString& value)
{
    // Works on the UTF-8 bytes, so letters outside ASCII pass through unchanged: a"b.pdf becomes
    // "a%22b.pdf" with the outer quotes included.
    QByteArray out;
    for (char c : value.toUtf8()) {
        if (c == '"')
            out += "%22";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out += c;
    }
    return '"' + out + '"';
}

struct MultipartPart {
    QByteArray disposition;
    QByteArray contentType;  // "" sends none
    QByteArray body;
};

// A boundary that none of the parts contains.
QByteArray boundaryFor(const QList<MultipartPart>& parts)
{
    for (;;) {
        // 24 bytes are filled as six 32-bit numbers and give 32 base64 characters without padding.
        // With the 15-character prefix the boundary has 47, within the 70 that the multipart
        // format allows.
        QByteArray random(24, Qt::Uninitialized);
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(random.data()), random.size() / 4);
        const QByteArray boundary = "boundary_.oOo._" + random.toBase64(QByteArray::Base64UrlEncoding);
        bool clash = false;
        for (const MultipartPart& part : parts)
            clash = clash || part.body.contains(boundary);
        if (!clash)
            return boundary;
    }
}

// The line break written after a part's body belongs to the next delimiter, not to the body, so a
// file's bytes arrive exactly as given, even when they end without a newline.
QByteArray multipartBody(const QList<MultipartPart>& parts, const QByteArray& boundary)
{
    QByteArray out;
    for (const MultipartPart& part : parts) {
        out += "--" + boundary + "\r\n";
        out += "Content-Disposition: " + part.disposition + "\r\n";
        if (!part.contentType.isEmpty())
            out += "Content-Type: " + part.contentType + "\r\n";
        out += "\r\n" + part.body + "\r\n";
    }
    // The two extra dashes after the boundary mark the end of the whole body; without them a
    // receiver would take it as cut short.
    out += "--" + boundary + "--\r\n";
    return out;
}

}  // namespace

std::shared_ptr<ApiClient> ApiClient::create(QString baseUrl, std::optional<QString> token,
                                             std::function<void()> onUnauthorized)
{
    return std::make_shared<ApiClient>(std::move(baseUrl), std::move(token), std::move(onUnauthorized));
}

ApiClient::ApiClient(QString baseUrl, std::optional<QString> token, std::function<void()> onUnauthorized)
    : baseUrl_(std::move(baseUrl)),
      token_(std::move(token)),
      onUnauthorized_(std::move(onUnauthorized)),
      limits_(g_defaultLimits)
{
}

ApiClient::~ApiClient() = default;

void ApiClient::setDefaultLimits(Limits limits) { g_defaultLimits = limits; }

QString ApiClient::normalizeUrl(const QString& text)
{
    QString url = text.trimmed();
    if (url.isEmpty())
        return url;
    if (url.startsWith("https://", Qt::CaseInsensitive))
        url = "https://" + url.mid(8);
    else if (url.startsWith("http://", Qt::CaseInsensitive))
        url = "http://" + url.mid(7);
    else
        url = "https://" + url;
    // endpointUrl adds "/api/" itself, so a slash left here would give a double one in every
    // address.
    while (url.endsWith('/'))
        url.chop(1);
    return url;
}

QString ApiClient::defaultMessage(int status)
{
    switch (status) {
    case 400:
    case 422:
        return "Some of the information is not valid. Please check and try again.";
    case 403:
        return "You do not have permission to do this.";
    case 404:
        return "That could not be found. It may have been removed.";
    case 409:
        return "This conflicts with existing data. Please refresh and try again.";
    case 423:
        return "This account is locked. Try again later.";
    default:
        break;
    }
    // Statuses without a text of their own split at 500: a 429 reads as "Something went wrong
    // (code 429)", a 503 as a problem of the school server.
    if (status < 500)
        return QString("Something went wrong (code %1). Please try again.").arg(status);
    return QString("The school server had a problem (code %1). Please try again shortly.").arg(status);
}

QString ApiClient::logPathOf(const QString& path) const { return "/api/" + app_ + "/" + loggedPath(path); }

// Does not throw: a malformed address comes back invalid, and callers must test isValid() before
// using it. With no query map, a query written into the path is kept.
QUrl ApiClient::endpointUrl(const QString& path, const std::optional<QueryMap>& query) const
{
    QUrl url(baseUrl_ + "/api/" + app_ + "/" + unmarkedPath(path), QUrl::StrictMode);
    if (url.isValid() && query) {
        if (query->isEmpty())
            url.setQuery(QString());
        else
            url.setQuery(QString::fromLatin1(formEncodeQuery(*query)), QUrl::StrictMode);
    }
    return url;
}

namespace {

// Throws for addresses the HTTP client cannot use.
void checkUsable(const QUrl& url)
{
    // QUrl stores the scheme in lower case, so a plain comparison is enough. The error text names
    // only scheme and host, which keeps ids in the path and query values out of it.
    const QString scheme = url.scheme();
    if ((scheme != "http" && scheme != "https") || url.host().isEmpty())
        throw AddressError("Unsupported server address: " + url.scheme().toStdString() + "://" + url.host().toStdString());
}

}  // namespace

// Shared by the JSON calls and by getBytes and postFile, which build their other headers
// themselves. A missing token or campus sends no header at all, not an empty one.
void ApiClient::addAuthHeaders(HttpHeaders& headers) const
{
    if (token_)
        headers.emplaceBack(QByteArray("Authorization"), "Bearer " + token_->toUtf8());
    if (campusId_)
        headers.emplaceBack(QByteArray("X-Campus-Id"), QByteArray::number(*campusId_));
}

HttpHeaders ApiClient::jsonHeaders() const
{
    HttpHeaders headers{{"Content-Type", "application/json"}, {"Accept", "application/json"}};
    addAuthHeaders(headers);
    return headers;
}

// For {"errors": {"name": ["Required", "Too short"]}} without wholeValues, the field error and the
// message are both "Required". With wholeValues the field error is the text of the whole list,
// "Required" goes into firstMessages, and the message is the default one for the status.
ApiException refusalFromBody(int status, const Json& body, bool wholeValues)
{
    std::optional<QString> message;
    FieldErrors fieldErrors;
    FieldErrors firstMessages;
    if (body.is_object()) {
        if (auto it = body.find("error"); it != body.end() && it->is_string())
            message = QString::fromStdString(it->get<std::string>());
        if (auto it = body.find("errors"); it != body.end() && it->is_object()) {
            for (const auto& [key, value] : it->items()) {
                const QString field = QString::fromStdString(key);
                // front() on an empty list is undefined, so an empty list is turned into text as a
                // whole, just like a value that is not a list.
                const QString first = asText(value.is_array() && !value.empty() ? value.front() : value);
                fieldErrors.append({field, wholeValues ? asText(value) : first});
                if (wholeValues)
                    firstMessages.append({field, first});
            }
        }
    }
    // A text under "error" wins over the field errors, and the status's fixed message is used only
    // when neither gave one.
    if (!message && !wholeValues && !fieldErrors.isEmpty())
        message = fieldErrors.first().second;
    ApiException refusal(message ? *message : ApiClient::defaultMessage(status), std::move(fieldErrors),
                         std::move(firstMessages));
    refusal.setStatus(status);
    return refusal;
}

namespace {

// A missing or unreadable Content-Type counts as not HTML, which leaves the decision to the body
// itself.
bool isHtml(const HttpExchange& exchange)
{
    if (!exchange.hasContentType)
        return false;
    const std::optional<MediaType> type = parseMediaType(exchange.contentType);
    return type && type->type == QLatin1String("text") && type->subtype == QLatin1String("html");
}

// Whether a body is the school's own JSON (an object or a list, as the school writes its
// refusals), not a web page or text of something standing in front of it.
bool isSchoolJson(const HttpExchange& exchange)
{
    if (isHtml(exchange))
        return false;
    QByteArray text;
    try {
        text = decodeToUtf8(exchange.body, replyCharset(exchange.contentType, exchange.hasContentType));
    } catch (const DecodeError&) {
        return false;
    }
    // A bare string, number or null is valid JSON but does not count: only an object or a list is
    // taken as the school speaking.
    const Json value = parseJsonOrNull(text);
    return value.is_object() || value.is_array();
}

// A web server in front of the school answers these when the school did not answer it (its
// 502 and 504, a front's own 52x time-outs with a web page of its own): the request may have
// reached the school all the same. A server error in the school's own JSON is the school's
// refusal.
bool isGatewayFailure(const HttpExchange& exchange)
{
    // A 502 or 504 counts whatever its body holds. Other 5xx answers depend on the body: a 503
    // with {"error": "..."} is a refusal, while a 503 with a web page or an empty body is a
    // gateway failure.
    if (exchange.status == 502 || exchange.status == 504)
        return true;
    return exchange.status >= 500 && exchange.status <= 599 && !isSchoolJson(exchange);
}

// The answer of a completed save: nothing at all, or the school's JSON. Anything else (a sign-in
// page of the office's network, a proxy's notice, bytes that are not JSON) came from something
// that may have stood between the client and the school, so whether the school booked the save
// is not known.
Json readSaveAnswer(const HttpExchange& exchange)
{
    if (exchange.body.trimmed().isEmpty())
        return nullptr;
    // Tested before parsing, so an answer labelled as HTML is turned down even if its text would
    // parse as JSON.
    if (isHtml(exchange))
        throw outcomeUnknown(kUnexpectedSaveAnswer, exchange.status);
    QByteArray text;
    try {
        text = decodeToUtf8(exchange.body, replyCharset(exchange.contentType, exchange.hasContentType));
    } catch (const DecodeError&) {
        // A Content-Type that cannot be read over JSON that can: the school's answer.
        if (!isValidUtf8(exchange.body.constData(), std::size_t(exchange.body.size())))
            throw outcomeUnknown(kUnexpectedSaveAnswer, exchange.status);
        text = exchange.body;
    }
    Json value = parseJsonOrNull(text);
    // parseJsonOrNull gives null both for text it cannot parse and for a literal null. Comparing
    // the text tells them apart: "null" is accepted as an answer, "OK" leaves the outcome unknown.
    if (value.is_null() && text.trimmed() != "null")
        throw outcomeUnknown(kUnexpectedSaveAnswer, exchange.status);
    return value;
}

}  // namespace

// Needs a completed exchange: callers deal with transport failures first. It returns a value only
// for statuses 200 to 299 and throws for all others, redirects included.
Json ApiClient::readReply(const HttpExchange& exchange, bool save)
{
    // The status decides first: a body that cannot be decoded must not hide an ended session
    // or turn a request the server completed into a failure. Such a body reads as no value,
    // except as the answer to a save, where it leaves the save's outcome unknown.
    if (exchange.status == 401 && token_) {
        // Without a token there is no session to end, so a 401 then goes on as an ordinary refusal
        // and can show the server's own message. The callback runs before the throw, so its
        // effects are in place when the caller sees the exception.
        if (onUnauthorized_)
            onUnauthorized_();
        throw ApiException(kSessionEnded);
    }
    // Must come before the general refusal below, which would tell the user that the save failed
    // although the school may have carried it out.
    if (save && isGatewayFailure(exchange))
        throw outcomeUnknown(kSaveGatewayFailed.arg(exchange.status), exchange.status);
    if (save && exchange.status >= 200 && exchange.status <= 299)
        return readSaveAnswer(exchange);
    Json value;
    try {
        value = parseJsonOrNull(decodeToUtf8(exchange.body, replyCharset(exchange.contentType, exchange.hasContentType)));
    } catch (const DecodeError&) {
        value = nullptr;
    }
    if (exchange.status >= 200 && exchange.status <= 299)
        return value;
    throw refusalFromBody(exchange.status, value, false);
}

namespace {

// changes: the request would change something on the server (anything but a GET), so a
// connection that broke after it went out leaves the user not knowing whether it did.
[[noreturn]] void throwTranslated(const HttpExchange& exchange, bool changes)
{
    // The order of the tests decides the message. A change that was sent is checked first, since
    // "please try again" after a timeout could lead the user to save the same thing twice. A read,
    // or a change that never went out, gets the plain messages below.
    if (changes && exchange.sent) {
        // The request went out: the school may have booked it whatever happened next.
        if (exchange.timedOut || exchange.error == QNetworkReply::TimeoutError)
            throw outcomeUnknown(kSaveNotAnswered);
        if (exchange.tooLarge || exchange.unreadable)
            throw outcomeUnknown(kUnexpectedSaveAnswer);
    }
    if (exchange.timedOut)
        throw ApiException(kTooLong);
    // A failure that brings its own message is more exact than the general texts that follow, so
    // it goes before them.
    if (const auto named = exchange.namedFailure())
        throw ApiException(*named);
    if (exchange.connectionFailed())
        throw ApiException(kNoConnection);
    if (exchange.error == QNetworkReply::SslHandshakeFailedError)
        throw ApiException(kNoSecureConnection);
    if (exchange.error == QNetworkReply::TimeoutError)
        throw ApiException(kTooLong);
    // For a sent change that matched nothing above, the result cannot be told. The same error on a
    // read, or before sending, only means that the server was not reached.
    if (changes && exchange.sent)
        throw outcomeUnknown(kMaybeSaved);
    throw ApiException(kCannotReach);
}

// From this size on, a read's answer is parsed and taken apart on the thread pool, so that a
// school's long lists do not hold the window while they are read.
constexpr qsizetype kReadAsideFrom = 64 * 1024;

// Awaits a completed read's answer parsed and handed to `read` on the thread pool; the
// coroutine goes on on the thread it was on, where what `read` threw is thrown. The parsed
// tree ends where it was made: the window's thread only takes what `read` kept.
class ReadAside {
public:
    // The answer's fields are copied, but `read` is held by reference and must outlive the wait.
    // In getReading it is a coroutine parameter, so it lives in the suspended frame.
    ReadAside(const HttpExchange& exchange, const std::function<void(Json)>& read)
        : body_(exchange.body), contentType_(exchange.contentType), hasContentType_(exchange.hasContentType), read_(read)
    {
    }

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> resume)
    {
        // Taken before the work starts, while still on the caller's thread. It must not be null,
        // because the resumption is queued to it; getReading checks this before choosing this
        // route.
        QObject* const home = QAbstractEventDispatcher::instance(QThread::currentThread());
        QThreadPool::globalInstance()->start([this, resume, home] {
            try {
                Json value;
                try {
                    value = parseJsonOrNull(decodeToUtf8(body_, replyCharset(contentType_, hasContentType_)));
                } catch (const DecodeError&) {
                    // An answer that cannot be decoded reaches `read` as null, the same as on the
                    // direct route through readReply.
                    value = nullptr;
                }
                read_(std::move(value));
            } catch (...) {
                // An exception must not leave a pool thread, so it is kept here and thrown again
                // by await_resume on the caller's thread.
                failure_ = std::current_exception();
            }
            // Has to be the last step: once this is queued, the coroutine may go on and destroy
            // this awaiter, so the task must not touch its members afterwards. Queuing also means
            // that the coroutine never continues on the pool thread.
            QMetaObject::invokeMethod(home, [resume] { resume.resume(); }, Qt::QueuedConnection);
        });
    }
    void await_resume()
    {
        if (failure_)
            std::rethrow_exception(failure_);
    }

private:
    QByteArray body_;
    QByteArray contentType_;
    bool hasContentType_;
    const std::function<void(Json)>& read_;
    std::exception_ptr failure_;
};

}  // namespace

namespace {

// Calls of every client under way: from the call until its caller has the answer.
int callsUnderWayNow = 0;

// Held as a local of a call's coroutine, so the count goes down on a return and on a throw alike.
// Copying is forbidden because a copy would lower the count without having raised it.
struct CallUnderWay {
    CallUnderWay() { ++callsUnderWayNow; }
    ~CallUnderWay() { --callsUnderWayNow; }
    CallUnderWay(const CallUnderWay&) = delete;
    CallUnderWay& operator=(const CallUnderWay&) = delete;
};

}  // namespace

int ApiClient::callsUnderWay() { return callsUnderWayNow; }

// The path, query and body are taken by value because the coroutine outlives the caller's
// expression; references could dangle after the first suspension. Post, PostQuery and Put need a
// body, since it is dereferenced unchecked; the wrappers below supply it.
QCoro::Task<Json> ApiClient::send(Method method, QString path, std::optional<QueryMap> query, std::optional<Json> body)
{
    const CallUnderWay underWay;
    // Keeps the client alive until the call ends, even if its owner drops it meanwhile: limits_,
    // token_ and onUnauthorized_ are members used around and after the wait.
    auto self = shared_from_this();
    const QUrl url = endpointUrl(path, query);
    if (!url.isValid())
        throw ApiException(kBadAddress);
    checkUsable(url);
    HttpRequest request{.method = {}, .url = url, .headers = jsonHeaders(), .body = std::nullopt, .logPath = logPathOf(path)};
    switch (method) {
    case Method::Get:
        request.method = "GET";
        break;
    case Method::Post:
    case Method::PostQuery:
        request.method = "POST";
        request.body = encodeBody(*body);
        break;
    case Method::Put:
        request.method = "PUT";
        request.body = encodeBody(*body);
        break;
    case Method::Delete:
        request.method = "DELETE";
        break;
    }
    const HttpExchange exchange = co_await runExchange(std::move(request), limits_.request);
    // PostQuery travels as a POST but counts as a read, so a broken connection gives the plain
    // message and not the warning that something may have been saved.
    const bool save = method != Method::Get && method != Method::PostQuery;
    if (exchange.transportFailed())
        throwTranslated(exchange, save);
    co_return readReply(exchange, save);
}

QCoro::Task<void> ApiClient::getReading(QString path, std::optional<QueryMap> query, std::function<void(Json)> read)
{
    const CallUnderWay underWay;
    auto self = shared_from_this();
    const QUrl url = endpointUrl(path, query);
    if (!url.isValid())
        throw ApiException(kBadAddress);
    checkUsable(url);
    HttpRequest request{.method = "GET", .url = url, .headers = jsonHeaders(), .body = std::nullopt, .logPath = logPathOf(path)};
    const HttpExchange exchange = co_await runExchange(std::move(request), limits_.request);
    if (exchange.transportFailed())
        throwTranslated(exchange, false);
    // Only a success of 65536 bytes or more goes to the pool; 65535 bytes are read in place.
    // Refusals and ended sessions always take readReply, which knows how to report them. A thread
    // without an event dispatcher could not be resumed, so it reads in place too.
    if (exchange.status >= 200 && exchange.status <= 299 && exchange.body.size() >= kReadAsideFrom
        && QAbstractEventDispatcher::instance(QThread::currentThread())) {
        co_await ReadAside(exchange, read);
        co_return;
    }
    read(readReply(exchange, false));
}

// Not a coroutine itself, like the four wrappers after it: it hands on send's task, so the call is
// counted once and its failures surface when that task is awaited.
QCoro::Task<Json> ApiClient::get(QString path, std::optional<QueryMap> query)
{
    return send(Method::Get, std::move(path), std::move(query), std::nullopt);
}

QCoro::Task<Json> ApiClient::post(QString path, Json body)
{
    return send(Method::Post, std::move(path), std::nullopt, std::move(body));
}

QCoro::Task<Json> ApiClient::put(QString path, Json body)
{
    return send(Method::Put, std::move(path), std::nullopt, std::move(body));
}

QCoro::Task<Json> ApiClient::postQuery(QString path, Json body)
{
    return send(Method::PostQuery, std::move(path), std::nullopt, std::move(body));
}

QCoro::Task<Json> ApiClient::del(QString path)
{
    return send(Method::Delete, std::move(path), std::nullopt, std::nullopt);
}

QCoro::Task<std::optional<QByteArray>> ApiClient::getBytes(QString path)
{
    const CallUnderWay underWay;
    auto self = shared_from_this();
    const QUrl url = endpointUrl(path, std::nullopt);
    if (!url.isValid())
        throw AddressError("Invalid address: " + ("/api/" + app_ + "/" + loggedPath(path)).toStdString());
    checkUsable(url);
    HttpRequest request{.method = "GET",
                        .url = url,
                        .headers = {},
                        .body = std::nullopt,
                        .maxAnswer = kMaxFileAnswer,
                        .logPath = logPathOf(path)};
    // Starts from empty headers instead of jsonHeaders(), because the answer is a file and there
    // is no JSON body to announce.
    addAuthHeaders(request.headers);
    const HttpExchange exchange = co_await runExchange(std::move(request), limits_.request);
    // Unlike the JSON calls, a download reports timeouts and network errors as TransportError, so
    // the caller can tell them apart by code. A failure with its own message is still an
    // ApiException.
    if (exchange.timedOut)
        throw TransportError(QNetworkReply::TimeoutError, "The download took too long", true);
    if (const auto named = exchange.namedFailure())
        throw ApiException(*named);
    if (exchange.transportFailed())
        throw TransportError(exchange.error, exchange.errorText);
    if (exchange.status == 200)
        co_return exchange.body;
    if (exchange.status == 404)
        co_return std::nullopt;
    // Covers every status but 200 and 404. A 401 ends here as well, without calling
    // onUnauthorized_.
    throw ApiException(kCannotLoadFile);
}

QCoro::Task<Json> ApiClient::postFile(QString path, QByteArray bytes, QString fileName, std::optional<QueryMap> fields)
{
    const CallUnderWay underWay;
    auto self = shared_from_this();
    const QUrl url = endpointUrl(path, std::nullopt);
    if (!url.isValid())
        throw ApiException(kBadAddress);
    checkUsable(url);
    QList<MultipartPart> parts;
    if (fields) {
        for (const auto& [key, value] : *fields)
            parts.append({"form-data; name=" + quotedParameter(key), {}, value.toUtf8()});
    }
    // The file comes after the fields. Fields such as {"type": "photo"} become parts of their own
    // without a Content-Type, with the value as UTF-8 bytes.
    parts.append({"form-data; name=\"file\"; filename=" + quotedParameter(fileName), "application/octet-stream", bytes});
    // Chosen only when the list of parts is complete, since it is checked against the body of each
    // one.
    const QByteArray boundary = boundaryFor(parts);

    HttpRequest request{
        .method = "POST", .url = url, .headers = {}, .body = multipartBody(parts, boundary), .logPath = logPathOf(path)};
    request.headers.emplaceBack(QByteArray("Accept"), QByteArray("application/json"));
    addAuthHeaders(request.headers);
    // This must be the same boundary that multipartBody wrote, or the receiver cannot split the
    // body into its parts.
    request.headers.emplaceBack(QByteArray("Content-Type"), "multipart/form-data; boundary=\"" + boundary + '"');
    request.headers.emplaceBack(QByteArray("MIME-Version"), QByteArray("1.0"));
    const HttpExchange exchange = co_await runExchange(std::move(request), limits_.request);
    if (exchange.transportFailed())
        throwTranslated(exchange, true);
    co_return readReply(exchange, true);
}

// Runs under the longer limits_.bytes. Failures of a request that makes something go through
// throwTranslated; the others get messages worded for a report.
QCoro::Task<QByteArray> ApiClient::postBytes(QString path, Json body, bool changes)
{
    const CallUnderWay underWay;
    auto self = shared_from_this();
    const QUrl url = endpointUrl(path, std::nullopt);
    if (!url.isValid())
        throw AddressError("Invalid address: " + ("/api/" + app_ + "/" + loggedPath(path)).toStdString());
    checkUsable(url);
    HttpRequest request{.method = "POST",
                        .url = url,
                        .headers = jsonHeaders(),
                        .body = encodeBody(body),
                        .maxAnswer = kMaxFileAnswer,
                        .logPath = logPathOf(path)};
    const HttpExchange exchange = co_await runExchange(std::move(request), limits_.bytes);
    // Comes before the report messages, because "try again" would be wrong advice once the server
    // may have made something. If nothing was sent, the tests below apply even with `changes` set.
    if (changes && exchange.sent && (exchange.timedOut || exchange.transportFailed()))
        throwTranslated(exchange, true);
    if (exchange.timedOut)
        throw ApiException(kReportTooLong);
    if (const auto named = exchange.namedFailure())
        throw ApiException(*named);
    if (exchange.transportFailed()) {
        if (exchange.connectionFailed())
            throw ApiException(kNoConnection);
        if (exchange.error == QNetworkReply::SslHandshakeFailedError)
            throw TransportError(exchange.error, exchange.errorText);
        throw ApiException(kCannotReach);
    }
    // Only 200 carries a document. Even a 204 goes on to the refusal below, as there are no bytes
    // to hand over.
    if (exchange.status == 200)
        co_return exchange.body;

    Json value;
    try {
        value = parseJsonOrNull(decodeToUtf8(exchange.body, replyCharset(exchange.contentType, exchange.hasContentType)));
    } catch (const DecodeError&) {
        // An unreadable body becomes null so that the 401 test below is still reached and the
        // status still yields its message.
        value = nullptr;
    }
    if (exchange.status == 401 && token_) {
        if (onUnauthorized_)
            onUnauthorized_();
        throw ApiException(kSessionEnded);
    }
    // With wholeValues set, a field error never becomes the message; the caller finds the full
    // texts in the field errors.
    throw refusalFromBody(exchange.status, value, true);
}

}  // namespace zorvane
