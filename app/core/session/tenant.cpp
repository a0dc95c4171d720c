/*
 * Turns what was typed or scanned into a school's server, name and code. The input is first parsed
 * into a code, a server or both, then one request is made: a known server is asked about itself,
 * while a code alone goes to the directory, whose record must name the server. Failed exchanges
 * and unusable replies become exceptions, so a caller gets either a filled TenantInfo or an error.
 * The directory address and the time limit are shared by the whole process.
 */
#include "core/session/tenant.h"
#include "core/session/tenant_directory.h"  // made in the build directory (app/CMakeLists.txt)

#include "core/models/json_values.h"
#include "core/http/api_client.h"
#include "core/http/errors.h"
#include "core/http/form_encoding.h"
#include "core/http/http_exchange.h"
#include "core/http/reply_decoding.h"

#include <QUrl>

namespace zorvane {

namespace {

const QString kEnterCode = QStringLiteral("Please scan the QR code or type your school code.");
const QString kNotFound =
    QStringLiteral("We could not find a school with that code or address. Please check it and try again.");
const QString kCannotReach =
    QStringLiteral("Could not reach the school server. Check your internet connection and the code or address.");

// Both settings are read when a lookup makes its request, so a change reaches later lookups only.
// The default limit is 20 seconds.
QString g_directoryBase = QStringLiteral(ZORVANE_TENANT_DIRECTORY);
std::chrono::milliseconds g_timeLimit{20000};

// Reads a query parameter of a link: percent escapes and "+" decoded.
std::optional<QString> linkParameter(const QUrl& url, const QString& name)
{
    // The query is split while still encoded, so an escaped "&" or "=" inside a value does not cut
    // it.
    const QString query = url.query(QUrl::FullyEncoded);
    for (const QString& pair : query.split('&', Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf('=');
        const QString key = pair.left(eq < 0 ? pair.size() : eq);
        auto decode = [](QString text) {
            // "+" must become a space before the percent escapes are decoded: "a%2Bb+c" gives "a+b
            // c", whereas the other order would lose the real plus.
            text.replace('+', ' ');
            return QUrl::fromPercentEncoding(text.toUtf8());
        };
        // The first match wins. A name without "=" gives an empty text, which differs from the
        // nullopt of an absent parameter.
        if (decode(key) == name)
            return eq < 0 ? QString() : decode(pair.mid(eq + 1));
    }
    return std::nullopt;
}

}  // namespace

QString TenantResolver::directoryBase() { return ApiClient::normalizeUrl(g_directoryBase); }
void TenantResolver::setDirectoryBase(const QString& base) { g_directoryBase = base; }
void TenantResolver::setTimeLimit(std::chrono::milliseconds limit) { g_timeLimit = limit; }

bool TenantResolver::looksLikeAddress(const QString& text)
{
    return text.contains('.') || text.contains(':') || text.contains('/');
}

TenantResolver::Parsed TenantResolver::parse(const QString& input)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return {};
    const QUrl link(text, QUrl::StrictMode);
    // The link is tested before looksLikeAddress(), because its ":" would make it pass for a web
    // address. Its scheme matches in any letter case.
    if (link.isValid() && link.scheme().compare("zorvane", Qt::CaseInsensitive) == 0) {
        Parsed parsed;
        parsed.code = linkParameter(link, "code");
        // An empty server counts as absent, so that resolve() falls back to the directory.
        if (auto server = linkParameter(link, "server"); server && !server->isEmpty())
            parsed.server = ApiClient::normalizeUrl(*server);
        return parsed;
    }
    // "school.example" and "localhost:8080" are taken as addresses, "ABC12" as a code.
    if (looksLikeAddress(text))
        return {std::nullopt, ApiClient::normalizeUrl(text)};
    return {text, std::nullopt};
}

// The parameters are taken by value because the coroutine still needs them after it suspends, when
// a caller's temporaries may be gone.
QCoro::Task<Json> TenantResolver::fetchInfo(QString base, std::optional<QString> code)
{
    QUrl url(base + "/api/mobile/tenant-info", QUrl::StrictMode);
    if (!url.isValid())
        throw AddressError("Invalid address: " + base.toStdString());
    if (code)
        url.setQuery(QString::fromLatin1(formEncodeQuery(QueryMap{{"code", *code}})), QUrl::StrictMode);

    HttpRequest request{.method = "GET", .url = url, .headers = {{"Accept", "application/json"}}, .body = std::nullopt};
    const QString scheme = url.scheme();
    // A URL can be valid and still lack a host or use another scheme, so this is checked before
    // anything is sent.
    if ((scheme != "http" && scheme != "https") || url.host().isEmpty())
        throw ApiException(kCannotReach);  // the HTTP client refuses such an address
    const HttpExchange exchange = co_await runExchange(std::move(request), g_timeLimit);
    // The transport is checked before the status, as a failed exchange has no status worth
    // reading. A timeout gets the general text; other failures use their own named text when there
    // is one.
    if (exchange.transportFailed())
        throw ApiException(exchange.timedOut ? kCannotReach : exchange.namedFailure().value_or(kCannotReach));
    if (exchange.status == 404)
        throw ApiException(kNotFound);
    if (exchange.status != 200)
        throw ApiException(QString("The school server did not answer properly (code %1).").arg(exchange.status));
    Json record;
    try {
        record = parseJsonOrNull(decodeToUtf8(exchange.body, replyCharset(exchange.contentType, exchange.hasContentType)));
    } catch (const DecodeError&) {
        // A body that cannot be decoded, or that is not a JSON object, means that the address
        // answered but not as a school server.
        throw ApiException(kNotFound);
    }
    if (!record.is_object())
        throw ApiException(kNotFound);
    co_return record;
}

QCoro::Task<TenantInfo> TenantResolver::resolve(QString input)
{
    const Parsed parsed = parse(input);
    if (!parsed.code && !parsed.server)
        throw ApiException(kEnterCode);

    // Treats a missing member and a null one alike, so each value_or below covers both.
    auto member = [](const Json& record, const char* key) -> std::optional<QString> {
        auto it = record.find(key);
        if (it == record.end() || it->is_null())
            return std::nullopt;
        return asText(*it);
    };

    TenantInfo info;
    if (!parsed.server) {
        // parsed.code is set here: the check above let through only input with a code or a server,
        // and there is no server.
        const Json record = co_await fetchInfo(directoryBase(), parsed.code);
        const auto server = record.find("server");
        if (server != record.end() && !server->is_string() && !server->is_null())
            throw TypeError("\"server\" is not a text");
        // Missing, null and empty all end up as an empty text and so as "not found"; a number or
        // an object has already thrown.
        const QString serverText =
            (server == record.end() || server->is_null()) ? QString() : QString::fromStdString(server->get<std::string>());
        if (serverText.isEmpty())
            throw ApiException(kNotFound);
        info.server = ApiClient::normalizeUrl(serverText);
        info.name = member(record, "name").value_or(QString());
        info.code = member(record, "code").value_or(*parsed.code);
    } else {
        const Json record = co_await fetchInfo(*parsed.server, std::nullopt);
        // The address that answered is kept, whatever "server" its record may hold. A code from
        // the link serves only when the record has none.
        info.server = *parsed.server;
        info.name = member(record, "name").value_or(QString());
        info.code = member(record, "code").value_or(parsed.code.value_or(QString()));
    }
    co_return info;
}

}  // namespace zorvane
