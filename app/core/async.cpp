/*
 * Lets a task run unawaited, with any exception it throws caught and dropped.
 */
#include "core/async.h"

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

}  // namespace zorvane
