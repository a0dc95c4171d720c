#pragma once
// How long a benchmark's page holds the window's thread: the CPU time of this thread between
// ticks of a 1 ms timer. CPU time, so that a busy machine, which takes the thread away between
// ticks, does not lengthen a stretch the page did not make longer.

#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <functional>

namespace zorvane::bench {

inline double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The widest stretch of this thread's CPU time between two ticks from `open` (itself counted
// as a stretch) until `wait` returns, having run the event loop until what it waits for holds:
// -1 when `wait` says it never did.
inline double widestHold(const std::function<void()>& open, const std::function<bool()>& wait)
{
    double last = threadCpuMs();
    double widest = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const double now = threadCpuMs();
        widest = std::max(widest, now - last);
        last = now;
    });
    ticker.start();
    open();
    const bool ok = wait();
    widest = std::max(widest, threadCpuMs() - last);
    return ok ? widest : -1;
}

// The floor of such a hold: the widest stretch over 300 ms of nothing but the event loop.
inline double idleHold()
{
    return widestHold([] {}, [] {
        QEventLoop loop;
        QTimer::singleShot(300, &loop, &QEventLoop::quit);
        loop.exec();
        return true;
    });
}

}  // namespace zorvane::bench
