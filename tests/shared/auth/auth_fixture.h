#pragma once
// What the sign-in tests share: a fake school server known to the tenant directory, stored
// session values, and a session loaded from them.

#include "core/session/secure_store.h"
#include "core/session/session.h"
#include "core/session/tenant.h"
#include "fake_server/fake_server.h"
#include "support/task_result.h"

#include <QDateTime>

#include <memory>

namespace zorvane::testing {

inline const QString kSchool = QStringLiteral("Green Valley School");

struct AuthFixture {
    std::unique_ptr<fake::FakeServer> server = std::make_unique<fake::FakeServer>();
    std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();

    AuthFixture()
    {
        TenantResolver::setDirectoryBase(server->baseUrl().toString());
        server->addTenant({QStringLiteral("DEMO"), kSchool, QString()});
    }

    QString base() const { return server->baseUrl().toString(); }

    void storeSchool(const QString& name = kSchool)
    {
        setStored("server", base());
        setStored("schoolName", name);
    }
    // A token that is valid for another day (expired: ended an hour ago).
    void storeSignIn(const QString& userType, const QString& fullName = "Sara Ahmed", bool expired = false)
    {
        const QDateTime expiry = QDateTime::currentDateTimeUtc().addSecs(expired ? -3600 : 86400);
        setStored("token", "stored-token");
        setStored("expiresAt", Session::expiryText(expiry));
        setStored("userType", userType);
        setStored("fullName", fullName);
    }

    // The school and the sign-in are kept as one entry of the store.
    fake::Json storedEntry() const
    {
        const fake::Json entry = fake::Json::parse(store->values.value(Session::kStoreKey).toStdString(), nullptr, false);
        return entry.is_object() ? entry : fake::Json::object();
    }
    void setStored(const char* key, const QString& value)
    {
        fake::Json entry = storedEntry();
        entry[key] = value.toStdString();
        store->values.insert(Session::kStoreKey, QString::fromStdString(entry.dump()));
    }
    // A member of the stored entry; none when it is not there.
    std::optional<QString> stored(const char* key) const
    {
        const fake::Json entry = storedEntry();
        if (!entry.contains(key) || !entry[key].is_string())
            return std::nullopt;
        return QString::fromStdString(entry[key].get<std::string>());
    }

    // A session over the store, its stored values loaded.
    std::unique_ptr<Session> loadedSession()
    {
        auto session = std::make_unique<Session>(store);
        runTask(session->load());
        return session;
    }

    void scriptLogin(const QString& userType = "Admin", const QString& fullName = "Sara Ahmed")
    {
        server->onAdmin("POST", "login",
                        fake::FakeReply::json(200, fake::Json{{"token", "new-token"},
                                                              {"expiresAt", "2099-01-01T00:00:00Z"},
                                                              {"userType", userType.toStdString()},
                                                              {"fullName", fullName.toStdString()}}));
    }
};

}  // namespace zorvane::testing
