#pragma once
// The protected key-value store of the current user: the only place where the client keeps
// anything on the machine (the school, the session and per-user choices).

#include <QHash>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <stdexcept>

namespace zorvane {

// A read, write or deletion that the store could not do. Callers ignore it and go on.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SecureStore {
public:
    virtual ~SecureStore() = default;
    // None when the key is not stored. Each operation may throw StoreError.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    virtual QCoro::Task<void> remove(QString key) = 0;
};

// The operating system's credential store (Secret Service, Windows credentials), all
// values under one service name.
class KeychainStore : public SecureStore {
public:
    explicit KeychainStore(QString service = QStringLiteral("zorvane"));
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

private:
    QString service_;
};

// Values in memory only; for tests, with a switch that makes every operation fail.
class MemoryStore : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    QHash<QString, QString> values;
    bool failing = false;
    // Fail every operation after this many have succeeded (-1: never).
    int failAfter = -1;
    // Refuse every deletion, as a keyring may, while reads and writes work.
    bool refusingRemovals = false;
    QStringList operations;  // "read key", "write key", "remove key", in order

private:
    void check(const QString& operation);
};

}  // namespace zorvane
