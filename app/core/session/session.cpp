#include "core/session/session.h"

#include "core/models/json_values.h"
#include "core/http/http_exchange.h"
#include "core/session/tenant.h"
#include "core/support/async.h"

#include <QPointer>

namespace zorvane {

const QString Session::kSessionEnded = QStringLiteral("Your session has ended. Please sign in again.");

namespace {
const QString kServer = QStringLiteral("server");
const QString kSchoolName = QStringLiteral("schoolName");
const QString kSchoolCode = QStringLiteral("schoolCode");
const QString kToken = QStringLiteral("token");
const QString kExpiresAt = QStringLiteral("expiresAt");
const QString kUserType = QStringLiteral("userType");
const QString kFullName = QStringLiteral("fullName");
const QString kUnusableToken =
    QStringLiteral("The school server's sign-in answer cannot be used (its token holds control characters). Please contact the school.");
}  // namespace

Session::Session(std::shared_ptr<SecureStore> store, QObject* parent) : QObject(parent), store_(std::move(store)) {}

QString Session::expiryText(const QDateTime& expiry)
{
    return expiry.toUTC().toString("yyyy-MM-ddTHH:mm:ss.zzz") + "Z";
}

std::shared_ptr<ApiClient> Session::client()
{
    if (!client_)
        client_ = buildClient();
    return client_;
}

std::shared_ptr<ApiClient> Session::buildClient()
{
    // A late 401 to a client that has since been replaced must not sign out whoever signed
    // in after it: the callback acts only while the session still holds this client's token.
    QPointer<Session> self(this);
    const std::optional<QString> tokenAtBuild = token_;
    return ApiClient::create(server_, token_, [self, tokenAtBuild] {
        if (self && self->token_ && self->token_ == tokenAtBuild)
            runDetached(self->signOut(kSessionEnded));
    });
}

QCoro::Task<void> Session::load()
{
    QPointer<Session> self(this);
    auto store = store_;
    try {
        const auto server = co_await store->read(kServer);
        if (!self)
            co_return;
        server_ = server.value_or(QString());
        const auto name = co_await store->read(kSchoolName);
        if (!self)
            co_return;
        schoolName_ = name.value_or(QString());

        const auto token = co_await store->read(kToken);
        const auto expiryText = co_await store->read(kExpiresAt);
        if (!self)
            co_return;
        std::optional<QDateTime> expiry;
        if (expiryText)
            expiry = parseDate(Json(expiryText->toStdString()));
        // A token that could not be sent is no session either.
        if (token && expiry && *expiry > QDateTime::currentDateTimeUtc() && isSafeHeaderValue(token->toUtf8())) {
            token_ = token;
            expiresAt_ = expiry->toUTC();
            const auto userType = co_await store->read(kUserType);
            if (!self)
                co_return;
            userType_ = userType.value_or(QString());
            const auto fullName = co_await store->read(kFullName);
            if (!self)
                co_return;
            fullName_ = fullName.value_or(QString());
        } else if (token) {
            message_ = kSessionEnded;
            co_await clearToken();
        }
    } catch (const StoreError&) {
        // What was read before the failure stays.
    }
    if (!self)
        co_return;
    ready_ = true;
    Q_EMIT changed();
}

QCoro::Task<void> Session::connectSchool(QString input)
{
    QPointer<Session> self(this);
    auto store = store_;
    const TenantInfo info = co_await TenantResolver::resolve(std::move(input));
    if (!self)
        co_return;
    server_ = info.server;
    schoolName_ = info.name;
    message_.reset();
    client_.reset();
    try {
        co_await store->write(kServer, info.server);
        co_await store->write(kSchoolName, info.name);
        co_await store->write(kSchoolCode, info.code);
    } catch (const StoreError&) {
    }
    if (self)
        Q_EMIT self->changed();
}

QCoro::Task<void> Session::signIn(QString userName, QString password)
{
    QPointer<Session> self(this);
    auto store = store_;
    const QString server = server_;
    auto login = ApiClient::create(server);
    Json body = Json::object();
    body["userName"] = userName.trimmed().toStdString();
    body["password"] = password.toStdString();
    // Signing in books nothing: it fails as a read does.
    const Json answer = co_await login->postQuery("login", std::move(body));
    if (!answer.is_object() || !answer.contains("token") || !answer["token"].is_string())
        throw TypeError("The sign-in answer has no token");
    // The token goes into a header line of every later request: a line break in it would
    // start a header of its own.
    if (!isSafeHeaderValue(QString::fromStdString(answer["token"].get<std::string>()).toUtf8()))
        throw ApiException(kUnusableToken);
    if (!self)
        co_return;

    token_ = QString::fromStdString(answer["token"].get<std::string>());
    expiresAt_.reset();
    if (auto it = answer.find("expiresAt"); it != answer.end())
        if (auto expiry = parseDate(*it))
            expiresAt_ = expiry->toUTC();
    userType_ = answer.contains("userType") ? asText(answer["userType"]) : QString();
    fullName_ = answer.contains("fullName") ? asText(answer["fullName"]) : QString();
    message_.reset();
    client_.reset();

    const QString token = *token_;
    const std::optional<QDateTime> expiry = expiresAt_;
    const QString userType = userType_;
    const QString fullName = fullName_;
    try {
        co_await store->write(kServer, server);
        co_await store->write(kToken, token);
        if (expiry)
            co_await store->write(kExpiresAt, expiryText(*expiry));
        else
            co_await store->remove(kExpiresAt);
        co_await store->write(kUserType, userType);
        co_await store->write(kFullName, fullName);
    } catch (const StoreError&) {
    }
    if (self)
        Q_EMIT self->changed();
}

QCoro::Task<void> Session::signOut(std::optional<QString> message)
{
    if (!token_)
        co_return;
    QPointer<Session> self(this);
    message_ = std::move(message);
    co_await clearToken();
    if (self)
        Q_EMIT self->changed();
}

QCoro::Task<void> Session::clearToken()
{
    token_.reset();
    expiresAt_.reset();
    userType_.clear();
    fullName_.clear();
    client_.reset();
    auto store = store_;
    try {
        co_await store->remove(kToken);
        co_await store->remove(kExpiresAt);
        co_await store->remove(kUserType);
        co_await store->remove(kFullName);
    } catch (const StoreError&) {
    }
}

QCoro::Task<void> Session::forgetSchool()
{
    QPointer<Session> self(this);
    auto store = store_;
    co_await clearToken();
    if (!self)
        co_return;
    server_.clear();
    schoolName_.clear();
    try {
        co_await store->remove(kServer);
        co_await store->remove(kSchoolName);
        co_await store->remove(kSchoolCode);
    } catch (const StoreError&) {
    }
    if (self)
        Q_EMIT self->changed();
}

}  // namespace zorvane
