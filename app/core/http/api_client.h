#pragma once
// The one client of the school server's JSON web API. Every failure that a user can act on
// becomes an ApiException with a message ready to show.

#include "core/http/errors.h"
#include "core/http/http_exchange.h"
#include "core/http/query_map.h"
#include "core/models/json.h"

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace zorvane {

class ApiClient : public std::enable_shared_from_this<ApiClient> {
public:
    struct Limits {
        std::chrono::milliseconds request{25000};  // every call but postBytes
        std::chrono::milliseconds bytes{150000};   // postBytes
    };

    // Create through make_shared: a call in flight keeps its client alive.
    static std::shared_ptr<ApiClient> create(QString baseUrl, std::optional<QString> token = std::nullopt,
                                             std::function<void()> onUnauthorized = {});
    ApiClient(QString baseUrl, std::optional<QString> token, std::function<void()> onUnauthorized);
    ~ApiClient();

    const QString& baseUrl() const { return baseUrl_; }
    const QString& app() const { return app_; }
    const std::optional<QString>& token() const { return token_; }
    std::optional<qint64> campusId() const { return campusId_; }
    void setCampusId(std::optional<qint64> id) { campusId_ = id; }

    // How many calls of all clients are under way (sent, or their answer still being read), for
    // a test that waits until the answers have all been taken in.
    static int callsUnderWay();

    // Tests shorten the limits.
    void setLimits(Limits limits) { limits_ = limits; }
    static void setDefaultLimits(Limits limits);

    // Each answers the decoded JSON value, or null for an empty or non-JSON body and for one
    // that cannot be decoded in its charset. A save (post, put, del, postFile) answers null
    // only for an empty body (or the JSON null); any other body that is not JSON, an HTML page
    // whatever it holds, a 502 or 504, no answer in time or a connection broken once the
    // request went out fail with an ApiException whose outcomeUnknown() is true.
    // A query map replaces any query written into the path.
    QCoro::Task<Json> get(QString path, std::optional<QueryMap> query = std::nullopt);
    // A read whose answer `read` takes apart (an answer that could not be decoded as null, as
    // get's). A long answer is parsed and handed to `read` on the thread pool, so that reading
    // it does not hold the window; what `read` throws is thrown here.
    QCoro::Task<void> getReading(QString path, std::optional<QueryMap> query, std::function<void(Json)> read);
    QCoro::Task<Json> post(QString path, Json body);
    QCoro::Task<Json> put(QString path, Json body);
    QCoro::Task<Json> del(QString path);
    // A read sent as a POST (a report, a preview): it fails as get does.
    QCoro::Task<Json> postQuery(QString path, Json body);
    // The reply's bytes; none for 404.
    QCoro::Task<std::optional<QByteArray>> getBytes(QString path);
    QCoro::Task<Json> postFile(QString path, QByteArray bytes, QString fileName,
                               std::optional<QueryMap> fields = std::nullopt);
    // The bytes of a 200 reply (a document or spreadsheet); any other status is a refusal.
    // `changes`: the request makes something on the server (logins generated), so that a
    // connection broken after it went out leaves it unknown whether it did, as a save's does.
    QCoro::Task<QByteArray> postBytes(QString path, Json body, bool changes = false);

    // A typed server address in the form the client expects: trimmed, "https://" unless it
    // already names http or https (in any letter case; written in lower case), no trailing "/".
    static QString normalizeUrl(const QString& text);

    // The address of an endpoint; exposed for tests.
    QUrl endpointUrl(const QString& path, const std::optional<QueryMap>& query) const;
    // The endpoint's path as the log shows it: outside segments as placeholders, no query.
    QString logPathOf(const QString& path) const;

    // The fixed message for a refused status.
    static QString defaultMessage(int status);

private:
    enum class Method { Get, Post, Put, Delete, PostQuery };
    QCoro::Task<Json> send(Method method, QString path, std::optional<QueryMap> query, std::optional<Json> body);
    HttpHeaders jsonHeaders() const;
    void addAuthHeaders(HttpHeaders& headers) const;
    // save: the answer to a request that changes something (see outcomeUnknown).
    Json readReply(const struct HttpExchange& exchange, bool save);

    QString baseUrl_;
    QString app_ = QStringLiteral("admin");
    std::optional<QString> token_;
    std::function<void()> onUnauthorized_;
    std::optional<qint64> campusId_;
    Limits limits_;
};

// Reads a refusal's body into an ApiException. Exposed for the reply fuzzer and tests.
// wholeValues: field error values are the text form of the whole value, lists included, and
// the first field error never becomes the message.
ApiException refusalFromBody(int status, const Json& body, bool wholeValues);

}  // namespace zorvane
