/*
 * Runs work on the global thread pool, then resumes the waiting coroutine through the event loop
 * it came from.
 */
#include "core/support/beside_window.h"

#include <QAbstractEventDispatcher>
#include <QMetaObject>
#include <QThread>
#include <QThreadPool>

namespace zorvane::beside {

bool canLeave() { return QAbstractEventDispatcher::instance(QThread::currentThread()) != nullptr; }

void run(std::function<void()> work, std::coroutine_handle<> resume)
{
    // Looked up before the switch, since inside the job currentThread() is the pool's thread.
    QObject* const home = QAbstractEventDispatcher::instance(QThread::currentThread());
    QThreadPool::globalInstance()->start([work = std::move(work), resume, home] {
        work();
        QMetaObject::invokeMethod(home, [resume] { resume.resume(); }, Qt::QueuedConnection);
    });
}

}  // namespace zorvane::beside
