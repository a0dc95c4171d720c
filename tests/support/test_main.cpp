// The main of a directory's test program: runs the test class registered under the name given
// first on the command line, with the application object its QTEST_MAIN would have created.
#include "support/test_main.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

// What the last test function left under way ends before the application object goes: a
// dialog's answer that its closing queued, a read whose server has gone, an object waiting to
// be deleted. Without this their coroutine frames and objects outlive the program's event loop
// and are never freed, which the leak checker rightly reports. Stops once a few passes in a row
// find nothing to do.
void finishPendingWork()
{
    auto* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return;
    const QDeadlineTimer deadline(std::chrono::seconds(5));
    for (int idlePasses = 0; idlePasses < 3 && !deadline.hasExpired();) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        idlePasses = dispatcher->processEvents(QEventLoop::AllEvents) ? 0 : idlePasses + 1;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace zorvane::testing;
    const auto& tests = registeredTests();
    const auto found = argc > 1 ? tests.find(argv[1]) : tests.end();
    if (found == tests.end()) {
        std::fprintf(stderr, "usage: %s TEST [Qt Test options]\ntests:\n", argv[0]);
        for (const auto& [name, test] : tests)
            std::fprintf(stderr, "  %s\n", name.c_str());
        return 2;
    }
    // The test sees its own name as the program's, as if it were built alone.
    argv[1] = argv[0];
    --argc;
    ++argv;

    const RegisteredTest& test = found->second;
    test.initMain();
    std::unique_ptr<QCoreApplication> app;
    if (test.app == TestApp::Widgets)
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    app->setAttribute(Qt::AA_Use96Dpi, true);
    const int result = test.run(argc, argv);
    finishPendingWork();
    return result;
}
