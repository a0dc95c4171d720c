#pragma once
// The application-wide signed-in state: which school, who is signed in and until when. It is
// kept in the protected store across restarts, as one entry, so that a token is never read
// without the school that issued it; it owns the one shared ApiClient.

#include "core/http/api_client.h"
#include "core/session/secure_store.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace zorvane {

class Session : public QObject {
    Q_OBJECT
public:
    explicit Session(std::shared_ptr<SecureStore> store, QObject* parent = nullptr);

    static const QString kSessionEnded;
    // Said when the protected store would neither forget nor blank what was signed out or
    // forgotten.
    static const QString kStoreRefused;
    // The key of the one entry that holds the school and the sign-in.
    static const QString kStoreKey;

    const QString& app() const { return app_; }
    const QString& server() const { return server_; }
    const QString& schoolName() const { return schoolName_; }
    const std::optional<QString>& token() const { return token_; }
    const std::optional<QDateTime>& expiresAt() const { return expiresAt_; }
    const QString& userType() const { return userType_; }
    const QString& fullName() const { return fullName_; }
    bool ready() const { return ready_; }
    const std::optional<QString>& message() const { return message_; }
    bool hasSchool() const { return !server_.isEmpty(); }
    // The store refused to forget the last sign-out or "Change" (the banner says so).
    bool storeRefused() const { return storeRefused_; }
    SecureStore& store() const { return *store_; }
    const std::shared_ptr<SecureStore>& sharedStore() const { return store_; }

    // The shared client, built on first use and rebuilt after the school or the user changes.
    std::shared_ptr<ApiClient> client();

    // Reads the stored values; never fails. Sets ready and notifies.
    QCoro::Task<void> load();
    // Finds the school for what was typed or scanned and keeps it. Fails with the lookup's error.
    QCoro::Task<void> connectSchool(QString input);
    // Signs in at the known school. Fails with the sign-in request's error; nothing changes then.
    QCoro::Task<void> signIn(QString userName, QString password);
    // Forgets the signed-in user and shows the banner (none clears it). Without a token:
    // nothing at all.
    QCoro::Task<void> signOut(std::optional<QString> message = std::nullopt);
    QCoro::Task<void> forgetSchool();

    // The ISO-8601 text under which an expiry is stored: UTC with milliseconds and "Z".
    static QString expiryText(const QDateTime& expiry);

Q_SIGNALS:
    void changed();

private:
    void dropUser();
    // The entry of what is in memory: the school, and the sign-in only with its school.
    QString entry() const;
    // Writes the entry; answers whether the store took it.
    QCoro::Task<bool> keep();
    // Makes the stored entry hold no sign-in: rewritten without it, else deleted. Answers
    // whether the store did either.
    QCoro::Task<bool> keepWithoutUser();
    std::shared_ptr<ApiClient> buildClient();

    std::shared_ptr<SecureStore> store_;
    QString app_ = QStringLiteral("admin");
    QString server_;
    QString schoolName_;
    std::optional<QString> token_;
    std::optional<QDateTime> expiresAt_;
    QString userType_;
    QString fullName_;
    bool ready_ = false;
    QString schoolCode_;
    std::optional<QString> message_;
    bool storeRefused_ = false;
    std::shared_ptr<ApiClient> client_;
};

}  // namespace zorvane
