#pragma once
// A page loader for tests whose replies the test hands out by hand, in any order.

#include "core/endpoints/admin_api.h"
#include "core/http/errors.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <qcoro/qcorotask.h>

#include <coroutine>
#include <exception>
#include <memory>
#include <stdexcept>
#include <vector>

namespace zorvane::testing {

// One call of the loader, waiting for the test's answer.
template <typename T>
class PendingPage {
public:
    PageQuery query;
    PagedResult<T> result;
    std::exception_ptr error;
    bool answered = false;
    bool consumed = false;  // the loader has gone on with the answer

    void succeed(std::vector<T> items, std::int64_t total)
    {
        result.items = std::move(items);
        result.total = total;
        answer();
    }
    void failApi(const QString& message) { fail(std::make_exception_ptr(ApiException(message))); }
    void failOther() { fail(std::make_exception_ptr(std::runtime_error("boom"))); }
    void fail(const std::exception_ptr& e)
    {
        error = e;
        answer();
    }

    // What the loader waits on; the answer resumes it from the event loop, as a network
    // reply would. It refers to the page, so copies made on the way wait on the same page.
    struct Awaiter {
        PendingPage* page;
        bool await_ready() const { return page->answered; }
        void await_suspend(std::coroutine_handle<> handle) { page->waiter_ = handle; }
        void await_resume() const {}
    };
    Awaiter arrival() { return Awaiter{this}; }

private:
    void answer()
    {
        answered = true;
        if (auto handle = std::exchange(waiter_, nullptr))
            QMetaObject::invokeMethod(QCoreApplication::instance(), [handle] { handle.resume(); },
                                      Qt::QueuedConnection);
    }
    std::coroutine_handle<> waiter_;
};

// Each call records its query and waits until the test answers it.
template <typename T>
class FakePageLoader {
public:
    using Loader = std::function<QCoro::Task<PagedResult<T>>(PageQuery)>;

    FakePageLoader() = default;
    FakePageLoader(const FakePageLoader&) = delete;
    FakePageLoader& operator=(const FakePageLoader&) = delete;
    // A call the test left unanswered fails now and runs to its end: a suspended caller would
    // otherwise never finish, and its frame would leak. The list that asked is usually gone by
    // then (it is declared after the loader), so this also checks that it drops a late reply.
    ~FakePageLoader()
    {
        for (std::size_t i = 0; i < pending_.size(); ++i) {  // a reply may start another call
            if (!pending_[i]->answered)
                pending_[i]->failOther();
            if (!settle(*pending_[i]))
                qWarning("A load of the fake page loader did not take its answer in");
        }
    }

    Loader loader()
    {
        return [this](PageQuery query) { return wait(this, std::move(query)); };
    }

    int calls() const { return int(pending_.size()); }
    PendingPage<T>& call(int index) { return *pending_.at(index); }
    PendingPage<T>& last() { return *pending_.back(); }
    const PageQuery& lastQuery() const { return pending_.back()->query; }

    // Runs the event loop until the loader has taken the answer in and the caller's
    // continuation has run.
    static bool settle(PendingPage<T>& page, int timeoutMs = 2000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!page.consumed && clock.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::processEvents();
        return page.consumed;
    }

private:
    static QCoro::Task<PagedResult<T>> wait(FakePageLoader* self, PageQuery query)
    {
        auto page = std::make_shared<PendingPage<T>>();
        page->query = query;
        self->pending_.push_back(page);
        co_await page->arrival();
        page->consumed = true;
        if (page->error)
            std::rethrow_exception(page->error);
        co_return page->result;
    }

    std::vector<std::shared_ptr<PendingPage<T>>> pending_;
};

}  // namespace zorvane::testing
