#include "core/support/async.h"

#include "core/http/errors.h"

#include <exception>

namespace zorvane {

namespace {
QCoro::Task<void> swallow(QCoro::Task<void> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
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
