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
        store->values.insert("server", base());
        store->values.insert("schoolName", name);
    }
    // A token that is valid for another day (expired: ended an hour ago).
    void storeSignIn(const QString& userType, const QString& fullName = "Sara Ahmed", bool expired = false)
    {
        const QDateTime expiry = QDateTime::currentDateTimeUtc().addSecs(expired ? -3600 : 86400);
        store->values.insert("token", "stored-token");
        store->values.insert("expiresAt", Session::expiryText(expiry));
        store->values.insert("userType", userType);
        store->values.insert("fullName", fullName);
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
