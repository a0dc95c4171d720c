#pragma once
// Runs a task to its end in a test and keeps either its value or its failure.

#include "core/http/errors.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <typeinfo>

namespace zorvane::testing {

template <typename T>
struct TaskResult {
    std::optional<T> value;
    std::exception_ptr error;

    bool ok() const { return !error; }
    // The ApiException's message; "<not an ApiException>" or "<no failure>" otherwise.
    QString apiMessage() const { return withApi([](const ApiException& e) { return e.message(); }); }
    FieldErrors fieldErrors() const
    {
        FieldErrors result;
        withApi([&](const ApiException& e) {
            result = e.fieldErrors();
            return QString();
        });
        return result;
    }
    FieldErrors firstFieldErrors() const
    {
        FieldErrors result;
        withApi([&](const ApiException& e) {
            result = e.firstFieldErrors();
            return QString();
        });
        return result;
    }
    bool isApiException() const { return apiMessage() != "<not an ApiException>" && !ok(); }
    // The failure is an ApiException that leaves unknown whether a save was booked.
    bool outcomeUnknown() const
    {
        bool unknown = false;
        withApi([&](const ApiException& e) {
            unknown = e.outcomeUnknown();
            return QString();
        });
        return unknown;
    }
    template <typename E>
    bool failedWith() const
    {
        if (!error)
            return false;
        try {
            std::rethrow_exception(error);
        } catch (const E&) {
            return true;
        } catch (...) {
            return false;
        }
    }

private:
    template <typename F>
    QString withApi(F f) const
    {
        if (!error)
            return "<no failure>";
        try {
            std::rethrow_exception(error);
        } catch (const ApiException& e) {
            return f(e);
        } catch (...) {
            return "<not an ApiException>";
        }
    }
};

struct Done {};

// The wrapper never fails, so the nested event loop always ends (waitFor itself would wait
// forever for a task that throws).
template <typename T>
QCoro::Task<void> captureInto(QCoro::Task<T> task, TaskResult<T>& result)
{
    try {
        result.value = co_await std::move(task);
    } catch (...) {
        result.error = std::current_exception();
    }
}

inline QCoro::Task<void> captureInto(QCoro::Task<void> task, TaskResult<Done>& result)
{
    try {
        co_await std::move(task);
        result.value = Done{};
    } catch (...) {
        result.error = std::current_exception();
    }
}

template <typename T>
TaskResult<T> runTask(QCoro::Task<T> task)
{
    TaskResult<T> result;
    QCoro::waitFor(captureInto(std::move(task), result));
    return result;
}

inline TaskResult<Done> runTask(QCoro::Task<void> task)
{
    TaskResult<Done> result;
    QCoro::waitFor(captureInto(std::move(task), result));
    return result;
}

}  // namespace zorvane::testing
