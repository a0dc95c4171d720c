/*
 * Keeps text values under string keys, in the system keychain or in a hash in memory. Each
 * keychain operation builds a job, awaits it in runJob and turns its error code into a result or a
 * StoreError. The in-memory operations go through check() first, which logs them and can throw.
 */
#include "core/session/secure_store.h"

#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

namespace zorvane {

namespace {

// Runs a keychain job to its end; the job is deleted afterwards.
QCoro::Task<QKeychain::Error> runJob(QKeychain::Job* job)
{
    // By default a keychain job deletes itself once finished, but its error and text are read
    // after that.
    job->setAutoDelete(false);
    // deleteLater waits for the event loop, so read() can still take textData() once this
    // coroutine has ended.
    std::unique_ptr<QKeychain::Job, void (*)(QKeychain::Job*)> owner(job, [](QKeychain::Job* j) { j->deleteLater(); });
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    co_return job->error();
}

}  // namespace

KeychainStore::KeychainStore(QString service) : service_(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainStore::read(QString key)
{
    auto* job = new QKeychain::ReadPasswordJob(service_);
    job->setKey(key);
    const QKeychain::Error error = co_await runJob(job);
    if (error == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (error != QKeychain::NoError)
        throw StoreError("The protected store could not be read");
    co_return job->textData();
}

QCoro::Task<void> KeychainStore::write(QString key, QString value)
{
    auto* job = new QKeychain::WritePasswordJob(service_);
    job->setKey(key);
    job->setTextData(value);
    if (co_await runJob(job) != QKeychain::NoError)
        throw StoreError("The protected store could not be written");
}

QCoro::Task<void> KeychainStore::remove(QString key)
{
    auto* job = new QKeychain::DeletePasswordJob(service_);
    job->setKey(key);
    const QKeychain::Error error = co_await runJob(job);
    // Deleting a key that is not there counts as done.
    if (error != QKeychain::NoError && error != QKeychain::EntryNotFound)
        throw StoreError("The protected store could not delete a value");
}

void MemoryStore::check(const QString& operation)
{
    operations << operation;
    // With failAfter at 2, two calls bring it to 0, where it stays, so the third and later ones
    // throw.
    if (failing || failAfter == 0)
        throw StoreError("store failure");
    if (failAfter > 0)
        --failAfter;
}

QCoro::Task<std::optional<QString>> MemoryStore::read(QString key)
{
    check("read " + key);
    if (!values.contains(key))
        co_return std::nullopt;
    co_return values.value(key);
}

QCoro::Task<void> MemoryStore::write(QString key, QString value)
{
    check("write " + key);
    values.insert(key, value);
    co_return;
}

QCoro::Task<void> MemoryStore::remove(QString key)
{
    check("remove " + key);
    // A refused removal is already logged and counted against failAfter.
    if (refusingRemovals)
        throw StoreError("store refuses deletions");
    values.remove(key);
    co_return;
}

}  // namespace zorvane
