#pragma once
// Work taken off the window's thread: a coroutine awaits `besideWindow(work)`, `work` runs on
// the thread pool, and the coroutine goes on on the thread it was on with what `work` gave
// (what it threw is thrown there). The window keeps answering meanwhile, so a long read (a
// school's thousands of choices) does not hold it. `work` must touch nothing that the window's
// thread may touch meanwhile: it takes what it needs by value and gives its result back.
// The awaiting coroutine checks its guard and its serial after the await, as after a reply.

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace zorvane {

namespace beside {

// Whether this thread runs an event loop that can take the coroutine back; without one the
// work runs in place.
bool canLeave();
// Runs `work` on the thread pool, then resumes `resume` on the calling thread.
void run(std::function<void()> work, std::coroutine_handle<> resume);

class Awaiter {
public:
    explicit Awaiter(std::function<void()> work) : work_(std::move(work)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> resume) { run(std::move(work_), resume); }
    void await_resume() const noexcept {}

private:
    std::function<void()> work_;
};

}  // namespace beside

template <typename T>
QCoro::Task<T> besideWindow(std::function<T()> work)
{
    if (!beside::canLeave())
        co_return work();
    std::optional<T> result;
    std::exception_ptr failure;
    beside::Awaiter aside([&result, &failure, &work] {
        try {
            result.emplace(work());
        } catch (...) {
            failure = std::current_exception();
        }
    });
    co_await aside;
    if (failure)
        std::rethrow_exception(failure);
    co_return std::move(*result);
}

}  // namespace zorvane
