#pragma once
// Small helpers for coroutines that run on the UI thread.
//
// GCC 12 miscompiles some expressions around co_await. Build paths, queries and bodies into
// local variables first and then await; never write
//   co_await f(Json{{"key", "text"}})   (a braced list of string literals: does not compile),
//   co_await f(flag ? a : b)            (the temporary is destroyed twice),
//   flag ? co_await f() : g()           (crashes),
//   co_await f([..] { .. })             (a lambda turned into a temporary std::function, or a
//                                        temporary awaiter: destroyed twice).

#include <QPointer>  // the guard a screen keeps across awaits
#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

#include <cstdint>

namespace zorvane {

// Starts a task without waiting for it. Its failure is only logged (category zorvane.tasks):
// use it only where a failure is to be ignored (a store write nobody waits for, a sign-out
// started from a callback).
void runDetached(QCoro::Task<void> task);

// Counts, in `running`, the tasks handed to runDetached on this thread while the watch is in
// scope, each until it ends. A control that starts a task through a callback it cannot see
// into (a row's icon button) opens one around the call, and so knows while what it started
// still runs. Watches nest: the innermost one counts.
class DetachedWatch {
public:
    explicit DetachedWatch(std::shared_ptr<int> running);
    ~DetachedWatch();
    DetachedWatch(const DetachedWatch&) = delete;
    DetachedWatch& operator=(const DetachedWatch&) = delete;

private:
    std::shared_ptr<int> previous_;
};

// Runs an action and answers why it failed: the ApiException's message, the generic failure
// text for any other error, or none when it succeeded.
QCoro::Task<std::optional<QString>> failureOf(QCoro::Task<void> action);

// "Only the latest counts": each load takes a ticket; a reply whose ticket is no longer the
// latest is dropped.
class RequestSerial {
public:
    std::uint64_t next() { return ++latest_; }
    bool isLatest(std::uint64_t ticket) const { return ticket == latest_; }
    // Makes every ticket handed out so far stale.
    void invalidate() { ++latest_; }

private:
    std::uint64_t latest_ = 0;
};

}  // namespace zorvane
