#include "core/support/async.h"

#include "core/http/errors.h"

#include <QLoggingCategory>

#include <exception>
#include <utility>

Q_LOGGING_CATEGORY(lcZorvaneTasks, "zorvane.tasks")

namespace zorvane {

namespace {

// The counter of the innermost DetachedWatch in scope on this thread, if any.
thread_local std::shared_ptr<int> watchedCounter;

// Holds one count of a watch's counter (when there is one) until it is destroyed.
struct Counted {
    explicit Counted(std::shared_ptr<int> c) : counter(std::move(c))
    {
        if (counter)
            ++*counter;
    }
    ~Counted()
    {
        if (counter)
            --*counter;
    }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
    std::shared_ptr<int> counter;
};

// Nobody waits for the task, so its failure goes to the log for whoever looks after the
// school's computers. Failure texts carry no token, password or request body.
QCoro::Task<void> swallow(QCoro::Task<void> task, std::shared_ptr<int> counter)
{
    const Counted counted(std::move(counter));
    try {
        co_await std::move(task);
    } catch (const std::exception& e) {
        qCWarning(lcZorvaneTasks).noquote() << "A background task failed:" << e.what();
    } catch (...) {
        qCWarning(lcZorvaneTasks) << "A background task failed";
    }
}

}  // namespace

void runDetached(QCoro::Task<void> task) { swallow(std::move(task), watchedCounter); }

DetachedWatch::DetachedWatch(std::shared_ptr<int> running) : previous_(std::exchange(watchedCounter, std::move(running)))
{
}

DetachedWatch::~DetachedWatch() { watchedCounter = std::move(previous_); }

QCoro::Task<std::optional<QString>> failureOf(QCoro::Task<void> action)
{
    std::optional<QString> failure;
    try {
        co_await std::move(action);
    } catch (const std::exception& e) {
        failure = failureText(e);
    } catch (...) {
        failure = kGenericFailure;
    }
    co_return failure;
}

}  // namespace zorvane
