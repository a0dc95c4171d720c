#include "core/support/async.h"

#include "core/http/errors.h"

#include <QLoggingCategory>

#include <exception>

Q_LOGGING_CATEGORY(lcZorvaneTasks, "zorvane.tasks")

namespace zorvane {

namespace {
// Nobody waits for the task, so its failure goes to the log for whoever looks after the
// school's computers. Failure texts carry no token, password or request body.
QCoro::Task<void> swallow(QCoro::Task<void> task)
{
    try {
        co_await std::move(task);
    } catch (const std::exception& e) {
        qCWarning(lcZorvaneTasks).noquote() << "A background task failed:" << e.what();
    } catch (...) {
        qCWarning(lcZorvaneTasks) << "A background task failed";
    }
}
}  // namespace

void runDetached(QCoro::Task<void> task) { swallow(std::move(task)); }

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
