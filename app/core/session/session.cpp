#include "core/session/session.h"

#include "core/models/json_values.h"
#include "core/http/http_exchange.h"
#include "core/session/tenant.h"
#include "core/support/async.h"

#include <QPointer>

namespace zorvane {

const QString Session::kSessionEnded = QStringLiteral("Your session has ended. Please sign in again.");
const QString Session::kStoreRefused =
    QStringLiteral("This computer's keyring refused to delete the saved sign-in. It may still be there at the next start.");
const QString Session::kStoreKey = QStringLiteral("session");

namespace {
// The separate keys of the entry in earlier versions, read once and then removed.
const QString kServer = QStringLiteral("server");
const QString kSchoolName = QStringLiteral("schoolName");
const QString kSchoolCode = QStringLiteral("schoolCode");
const QString kToken = QStringLiteral("token");
const QString kExpiresAt = QStringLiteral("expiresAt");
const QString kUserType = QStringLiteral("userType");
const QString kFullName = QStringLiteral("fullName");
const QString kUnusableToken =
    QStringLiteral("The school server's sign-in answer cannot be used (its token holds control characters). Please contact the school.");

std::optional<QString> textMember(const Json& entry, const char* key)
{
    const auto it = entry.find(key);
    if (it == entry.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// What the store held: the school, and a sign-in that is still to be checked.
struct StoredEntry {
    QString server;
    QString schoolName;
    QString schoolCode;
    std::optional<QString> token;
    std::optional<QString> expiresAt;
    QString userType;
    QString fullName;
};

// An entry that is not a JSON object of texts holds nothing.
StoredEntry parseEntry(const QString& text)
{
    StoredEntry stored;
    const Json entry = Json::parse(text.toStdString(), nullptr, false);
    if (!entry.is_object())
        return stored;
    stored.server = textMember(entry, "server").value_or(QString());
    stored.schoolName = textMember(entry, "schoolName").value_or(QString());
    stored.schoolCode = textMember(entry, "schoolCode").value_or(QString());
    stored.token = textMember(entry, "token");
    stored.expiresAt = textMember(entry, "expiresAt");
    stored.userType = textMember(entry, "userType").value_or(QString());
    stored.fullName = textMember(entry, "fullName").value_or(QString());
    return stored;
}

// The values an earlier version kept under separate keys. A token is taken only with the
// school it was kept beside; a read that fails leaves the sign-in out.
struct EarlierKeys {
    StoredEntry entry;
    bool found = false;     // any of the keys was there
    bool complete = false;  // every key could be read
};

QCoro::Task<EarlierKeys> readEarlierKeys(std::shared_ptr<SecureStore> store)
{
    EarlierKeys earlier;
    StoredEntry& e = earlier.entry;
    try {
        const auto server = co_await store->read(kServer);
        const auto schoolName = co_await store->read(kSchoolName);
        const auto schoolCode = co_await store->read(kSchoolCode);
        earlier.found = server || schoolName || schoolCode;
        e.server = server.value_or(QString());
        e.schoolName = schoolName.value_or(QString());
        e.schoolCode = schoolCode.value_or(QString());
        const auto token = co_await store->read(kToken);
        const auto expiresAt = co_await store->read(kExpiresAt);
        const auto userType = co_await store->read(kUserType);
        const auto fullName = co_await store->read(kFullName);
        earlier.found = earlier.found || token || expiresAt || userType || fullName;
        e.token = token;
        e.expiresAt = expiresAt;
        e.userType = userType.value_or(QString());
        e.fullName = fullName.value_or(QString());
        earlier.complete = true;
    } catch (const StoreError&) {
        e.token.reset();
    }
    co_return earlier;
}

// Removes the earlier keys once their values live in the entry; a token the store will not
// delete is blanked instead.
QCoro::Task<void> removeEarlierKeys(std::shared_ptr<SecureStore> store)
{
    for (const QString& key : {kToken, kExpiresAt, kUserType, kFullName, kServer, kSchoolName, kSchoolCode}) {
        bool removed = true;
        try {
            co_await store->remove(key);
        } catch (const StoreError&) {
            removed = false;
        }
        if (removed || key != kToken)
            continue;
        try {
            co_await store->write(key, QString());
        } catch (const StoreError&) {
        }
    }
}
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
    StoredEntry stored;
    bool migrate = false;
    try {
        const auto entry = co_await store->read(kStoreKey);
        if (!self)
            co_return;
        if (entry) {
            stored = parseEntry(*entry);
        } else {
            const EarlierKeys earlier = co_await readEarlierKeys(store);
            if (!self)
                co_return;
            stored = earlier.entry;
            migrate = earlier.found && earlier.complete;
        }
    } catch (const StoreError&) {
        // Nothing could be read: no school, no sign-in.
    }
    server_ = stored.server;
    schoolName_ = stored.schoolName;
    schoolCode_ = stored.schoolCode;

    std::optional<QDateTime> expiry;
    if (stored.expiresAt)
        expiry = parseDate(Json(stored.expiresAt->toStdString()));
    // A token is only ever sent to the school it was kept with; one that could not be sent
    // is no session either.
    const bool usable = stored.token && !server_.isEmpty() && expiry && *expiry > QDateTime::currentDateTimeUtc()
                        && isSafeHeaderValue(stored.token->toUtf8());
    if (usable) {
        token_ = stored.token;
        expiresAt_ = expiry->toUTC();
        userType_ = stored.userType;
        fullName_ = stored.fullName;
    }
    if (stored.token && !usable && !server_.isEmpty())
        message_ = kSessionEnded;
    if (migrate) {
        // The earlier keys are read once: once the entry holds them, they are gone.
        if (co_await keep())
            co_await removeEarlierKeys(store);
    } else if (stored.token && !usable) {
        co_await keepWithoutUser();
    }
    if (!self)
        co_return;
    ready_ = true;
    Q_EMIT changed();
}

QString Session::entry() const
{
    Json entry = Json::object();
    if (!server_.isEmpty()) {
        entry["server"] = server_.toStdString();
        entry["schoolName"] = schoolName_.toStdString();
        entry["schoolCode"] = schoolCode_.toStdString();
        if (token_) {
            entry["token"] = token_->toStdString();
            if (expiresAt_)
                entry["expiresAt"] = expiryText(*expiresAt_).toStdString();
            entry["userType"] = userType_.toStdString();
            entry["fullName"] = fullName_.toStdString();
        }
    }
    return QString::fromStdString(entry.dump());
}

QCoro::Task<bool> Session::keep()
{
    auto store = store_;
    const QString text = entry();
    try {
        co_await store->write(kStoreKey, text);
    } catch (const StoreError&) {
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> Session::keepWithoutUser()
{
    auto store = store_;
    if (co_await keep())
        co_return true;
    try {
        co_await store->remove(kStoreKey);
    } catch (const StoreError&) {
        co_return false;
    }
    co_return true;
}

void Session::dropUser()
{
    token_.reset();
    expiresAt_.reset();
    userType_.clear();
    fullName_.clear();
    client_.reset();
}

QCoro::Task<void> Session::connectSchool(QString input)
{
    QPointer<Session> self(this);
    const TenantInfo info = co_await TenantResolver::resolve(std::move(input));
    if (!self)
        co_return;
    server_ = info.server;
    schoolName_ = info.name;
    schoolCode_ = info.code;
    // A sign-in belongs to the school that issued it: a school connected to starts without one.
    dropUser();
    message_.reset();
    storeRefused_ = false;
    // One write replaces the whole entry, any earlier sign-in with it.
    co_await keep();
    if (self)
        Q_EMIT self->changed();
}

QCoro::Task<void> Session::signIn(QString userName, QString password)
{
    QPointer<Session> self(this);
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
    // The school was changed while the answer was on its way: its token is not for this one.
    if (!self || self->server_ != server)
        co_return;

    token_ = QString::fromStdString(answer["token"].get<std::string>());
    expiresAt_.reset();
    if (auto it = answer.find("expiresAt"); it != answer.end())
        if (auto expiry = parseDate(*it))
            expiresAt_ = expiry->toUTC();
    userType_ = answer.contains("userType") ? asText(answer["userType"]) : QString();
    fullName_ = answer.contains("fullName") ? asText(answer["fullName"]) : QString();
    message_.reset();
    storeRefused_ = false;
    client_.reset();
    co_await keep();
    if (self)
        Q_EMIT self->changed();
}

QCoro::Task<void> Session::signOut(std::optional<QString> message)
{
    if (!token_)
        co_return;
    QPointer<Session> self(this);
    message_ = std::move(message);
    dropUser();
    // The entry is rewritten without the sign-in rather than parts of it deleted: a store
    // that refuses deletions still forgets it.
    const bool forgotten = co_await keepWithoutUser();
    if (!self)
        co_return;
    if (!forgotten) {
        storeRefused_ = true;
        message_ = message_ ? *message_ + QLatin1Char('\n') + kStoreRefused : kStoreRefused;
    }
    Q_EMIT changed();
}

QCoro::Task<void> Session::forgetSchool()
{
    QPointer<Session> self(this);
    auto store = store_;
    dropUser();
    server_.clear();
    schoolName_.clear();
    schoolCode_.clear();
    bool forgotten = true;
    try {
        co_await store->remove(kStoreKey);
    } catch (const StoreError&) {
        // Refused: an empty entry holds nothing either.
        forgotten = false;
    }
    if (!self)
        co_return;
    if (!forgotten)
        forgotten = co_await keep();
    if (!self)
        co_return;
    if (!forgotten) {
        storeRefused_ = true;
        message_ = kStoreRefused;
    }
    Q_EMIT changed();
}

}  // namespace zorvane
