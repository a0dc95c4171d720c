// The main of a directory's test program: runs the test class registered under the name given
// first on the command line, with the application object its QTEST_MAIN would have created.
#include "support/test_main.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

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

// The class's test rows as "-datatags" lists them, listed by the program run again.
bool listRows(const char* test, QByteArray& listed)
{
    QProcess list;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("ZORVANE_TEST_SHARE"));
    list.setProcessEnvironment(environment);
    list.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    list.start(QCoreApplication::applicationFilePath(), {QString::fromLocal8Bit(test), QStringLiteral("-datatags")});
    if (!list.waitForFinished(120000) || list.exitStatus() != QProcess::NormalExit || list.exitCode() != 0) {
        std::fprintf(stderr, "%s: its list of test rows could not be read\n", test);
        return false;
    }
    listed = list.readAllStandardOutput();
    return true;
}

// ZORVANE_TEST_SHARE=k/n (ctest's entries "tst_x_share_k_of_n", see zorvane_test_program): the
// k-th of n shares of the class's test rows, one row of each n rows of its "-datatags" list, so
// that the shares of a long class run side by side and, together, run every row once. Each run
// of n rows is dealt one share further on than the run before it: a table whose rows repeat a
// pattern (each save with the same four outcomes, one of them a wait for a time limit) spreads
// its slow rows over every share instead of piling them into every fourth. A row added to a
// table lands in a share by itself. The rows are named to Qt Test as "function:tag" arguments;
// false when the list could not be read. ZORVANE_TEST_ROWS names a file that holds the list as
// ctest read it when it counted the shares (cmake/test_shares.cmake), so that each share need
// not start the program once more to list them.
bool selectShare(const char* test, std::vector<std::string>& rows)
{
    const QString share = qEnvironmentVariable("ZORVANE_TEST_SHARE");
    const int k = share.section('/', 0, 0).toInt();
    const int n = share.section('/', 1, 1).toInt();
    if (n < 1 || k < 1 || k > n) {
        std::fprintf(stderr, "ZORVANE_TEST_SHARE=%s: expected k/n with 1 <= k <= n\n", qPrintable(share));
        return false;
    }
    QByteArray listed;
    if (QFile file(qEnvironmentVariable("ZORVANE_TEST_ROWS")); !file.fileName().isEmpty() && file.open(QIODevice::ReadOnly))
        listed = file.readAll();
    if (listed.isEmpty() && !listRows(test, listed))
        return false;
    // "Class function" or "Class function tag"; the tag may hold spaces.
    int index = 0;
    for (const QByteArray& line : listed.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        const int first = trimmed.indexOf(' ');
        if (trimmed.isEmpty() || first < 0)
            continue;
        const int second = trimmed.indexOf(' ', first + 1);
        const QByteArray function = trimmed.mid(first + 1, second < 0 ? -1 : second - first - 1);
        const QByteArray tag = second < 0 ? QByteArray() : trimmed.mid(second + 1);
        if (tag.contains(" __global__ ")) {
            std::fprintf(stderr, "%s: a class with global test data cannot be run in shares\n", test);
            return false;
        }
        const int row = index++;
        if ((row + row / n) % n == k - 1)
            rows.push_back((tag.isEmpty() ? function : function + ':' + tag).toStdString());
    }
    return true;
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
    std::vector<std::string> shareRows;
    std::vector<char*> shareArgv;
    if (qEnvironmentVariableIsSet("ZORVANE_TEST_SHARE")) {
        if (!selectShare(found->first.c_str(), shareRows))
            return 1;
        if (shareRows.empty()) {
            std::printf("%s: no test row falls in this share\n", found->first.c_str());
            return 0;
        }
        shareArgv.assign(argv, argv + argc);
        for (std::string& row : shareRows)
            shareArgv.push_back(row.data());
        shareArgv.push_back(nullptr);
        argc = int(shareArgv.size()) - 1;
        argv = shareArgv.data();
    }
    const int result = test.run(argc, argv);
    finishPendingWork();
    return result;
}
