#include "core/secure_store.h"

#include <QCoreApplication>
#include <QFuture>
#include <QPromise>
#include <QThread>
#include <qcoro/qcorofuture.h>
#include <qt6keychain/keychain.h>

namespace zorvane {

namespace {

// What a finished keychain job reports.
struct JobOutcome {
    QKeychain::Error error = QKeychain::OtherError;
    QString text;
};

// The thread every keychain job runs on. Reaching the Secret Service may mean starting a D-Bus
// session (autolaunch), waiting for a keyring daemon or for a locked keyring; none of that may
// hold up the window. The thread lives as long as the application.
class KeychainThread {
public:
    static QObject* context() { return instance().context_; }

private:
    static KeychainThread& instance()
    {
        static KeychainThread* thread = new KeychainThread;  // never deleted: it may be stuck in a call
        return *thread;
    }

    KeychainThread()
    {
        thread_->setObjectName(QStringLiteral("keychain"));
        context_->moveToThread(thread_);
        thread_->start();
        // Stopped with the application; a thread still stuck in a D-Bus call is left to the
        // end of the process rather than waited for.
        qAddPostRoutine([] {
            instance().thread_->quit();
            instance().thread_->wait(QDeadlineTimer(2000));
        });
    }

    QThread* thread_ = new QThread;
    QObject* context_ = new QObject;
};

// The answer to one job. A job that never ran (the thread stopped first) answers with an error,
// so no caller waits for ever.
class PendingJob {
public:
    PendingJob() { promise_.start(); }
    ~PendingJob()
    {
        if (!done_)
            finish({});
    }
    QFuture<JobOutcome> future() { return promise_.future(); }
    void finish(JobOutcome outcome)
    {
        done_ = true;
        promise_.addResult(std::move(outcome));
        promise_.finish();
    }

private:
    QPromise<JobOutcome> promise_;
    bool done_ = false;
};

// Makes the job on the keychain thread, runs it there and answers with its outcome.
QCoro::Task<JobOutcome> runJob(std::function<QKeychain::Job*()> make)
{
    auto pending = std::make_shared<PendingJob>();
    QFuture<JobOutcome> future = pending->future();
    QMetaObject::invokeMethod(
        KeychainThread::context(),
        [pending, make = std::move(make)] {
            QKeychain::Job* job = make();
            job->setAutoDelete(false);
            QObject::connect(job, &QKeychain::Job::finished, job, [pending, job] {
                JobOutcome outcome{job->error(), {}};
                if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(job))
                    outcome.text = read->textData();
                pending->finish(std::move(outcome));
                job->deleteLater();
            });
            job->start();
        },
        Qt::QueuedConnection);
    co_return co_await future;
}

}  // namespace

KeychainStore::KeychainStore(QString service) : service_(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainStore::read(QString key)
{
    const JobOutcome outcome = co_await runJob([service = service_, key] {
        auto* job = new QKeychain::ReadPasswordJob(service);
        job->setKey(key);
        return job;
    });
    if (outcome.error == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (outcome.error != QKeychain::NoError)
        throw StoreError("The protected store could not be read");
    co_return outcome.text;
}

QCoro::Task<void> KeychainStore::write(QString key, QString value)
{
    const JobOutcome outcome = co_await runJob([service = service_, key, value] {
        auto* job = new QKeychain::WritePasswordJob(service);
        job->setKey(key);
        job->setTextData(value);
        return job;
    });
    if (outcome.error != QKeychain::NoError)
        throw StoreError("The protected store could not be written");
}

QCoro::Task<void> KeychainStore::remove(QString key)
{
    const JobOutcome outcome = co_await runJob([service = service_, key] {
        auto* job = new QKeychain::DeletePasswordJob(service);
        job->setKey(key);
        return job;
    });
    if (outcome.error != QKeychain::NoError && outcome.error != QKeychain::EntryNotFound)
        throw StoreError("The protected store could not delete a value");
}

void MemoryStore::check(const QString& operation)
{
    operations << operation;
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
    values.remove(key);
    co_return;
}

}  // namespace zorvane
