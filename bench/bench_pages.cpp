// Every page of the demo school's menu, and every page its pages open, opened over a school
// whose every list of records answers 8,000 of them (the demo school's own records, repeated
// with other ids): the longest the window's thread is held while the page opens, loads and
// paints, against 100 ms. The school answers from a thread of its own, so that only the
// client's work is counted; CPU time of the window's thread between ticks of a 1 ms timer, so
// that a busy machine, which takes the thread away between ticks, does not lengthen a stretch.
//
//   bench_pages [--rows=N] [--width=PX] [--only=LOCATION]... [--no-check]
//
// --width opens the window that wide (1440 unless told; below 640 the lists are cards).
//
// Fails when a page is held 100 ms or more at a stretch (where the idle loop's own widest
// stretch is well inside that, bench/bench_judge.h), or does not settle.

#include "bench_hold.h"
#include "bench_judge.h"

#include "fake_server/demo/demo_school.h"
#include "fake_server/fake_server.h"
#include "support/demo_session.h"

#include "core/http/api_client.h"
#include "features/admin/admin_app.h"
#include "features/admin/admin_shell.h"
#include "features/admin/router.h"
#include "shared/auth/auth_gate.h"
#include "shared/auth/connect_screen.h"
#include "shared/auth/login_screen.h"
#include "core/session/secure_store.h"
#include "theme/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QSemaphore>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include <malloc.h>
#include <unistd.h>

using namespace zorvane;
using fake::FakeReply;
using fake::FakeServer;
using fake::Json;

namespace {

constexpr double kHoldCapMs = 100;

// The resident memory of this process, in MB, what the allocator keeps freed given back.
double residentMb()
{
    malloc_trim(0);
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = status.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : -1;
}

// An id of a repeated record: another, above any the demo school gives.
void otherId(Json& record, std::size_t round)
{
    if (!record.is_object() || round == 0)
        return;
    for (auto& [key, value] : record.items())
        if (value.is_number_integer() && (key == "id" || key == "Id"))
            value = value.get<std::int64_t>() + std::int64_t(round) * 1000000;
}

// Every list of records in `value` (an array of objects, at whatever depth, outside a list
// already made long) repeated to `rows` records; lists of other values are left as they are.
void stretch(Json& value, std::size_t rows)
{
    if (value.is_object()) {
        for (auto& [key, member] : value.items())
            stretch(member, rows);
        return;
    }
    if (!value.is_array() || value.empty())
        return;
    const bool records = std::all_of(value.begin(), value.end(), [](const Json& item) { return item.is_object(); });
    if (!records) {
        for (Json& item : value)
            stretch(item, rows);
        return;
    }
    const std::size_t given = value.size();
    if (given >= rows)
        return;
    auto& list = value.get_ref<Json::array_t&>();
    list.reserve(rows);
    for (std::size_t i = given; i < rows; ++i) {
        Json copy = list[i % given];
        otherId(copy, i / given);
        list.push_back(std::move(copy));
    }
}

// The demo school on a thread of its own, its answers to reads stretched once `long_` is set.
class SchoolThread : public QThread {
public:
    explicit SchoolThread(std::size_t rows) : rows_(rows)
    {
        start();
        ready_.acquire();
    }
    ~SchoolThread() override
    {
        quit();
        wait();
    }
    QString baseUrl() const { return baseUrl_; }
    qsizetype requests() const { return requests_.load(); }
    void setLong(bool on) { long_.store(on); }

protected:
    void run() override
    {
        auto server = std::make_unique<FakeServer>();
        server->setRecording(false);
        auto school = std::make_unique<demo::DemoSchool>(*server);
        server->setReplyShaping([this](const fake::RecordedRequest& request, FakeReply& reply) {
            ++requests_;
            // The signed-in user (the menu, the campuses one may work in) stays as signed in: the
            // shell reads it again now and then, and a menu of thousands is no page's.
            if (!long_.load() || request.method != "GET" || reply.status != 200 || reply.mode != FakeReply::Mode::Normal
                || !reply.body.startsWith('{') || request.rawPath.endsWith("/me"))
                return;
            Json body = Json::parse(reply.body.constData(), reply.body.constData() + reply.body.size(), nullptr, false);
            if (body.is_discarded())
                return;
            stretch(body, rows_);
            const std::string text = body.dump();
            reply.body = QByteArray(text.data(), qsizetype(text.size()));
            for (auto& header : reply.headers)
                if (header.first.compare("Content-Length", Qt::CaseInsensitive) == 0)
                    header.second = QByteArray::number(reply.body.size());
        });
        baseUrl_ = server->baseUrl().toString();
        ready_.release();
        exec();
        school.reset();
        server.reset();
    }

private:
    std::size_t rows_;
    QString baseUrl_;
    QSemaphore ready_;
    std::atomic<qsizetype> requests_{0};
    std::atomic<bool> long_{false};
};

bool waitFor(const std::function<bool()>& done, int limitMs = 60000)
{
    QElapsedTimer clock;
    clock.start();
    QTimer tick;
    tick.start(20);
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
        // Outside a running event loop, what was deleted later (a page left) is deleted only
        // when asked: the client's loop would have.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

void type(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &press);
    }
}

void pressReturn(QWidget* widget)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::size_t rows = 8000;
    int width = 1440;
    bool check = true;
    QStringList only;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--rows=", 7) == 0)
            rows = std::size_t(std::max(1, std::atoi(argv[i] + 7)));
        else if (std::strncmp(argv[i], "--width=", 8) == 0)
            width = std::max(320, std::atoi(argv[i] + 8));
        else if (std::strncmp(argv[i], "--only=", 7) == 0)
            only << QString::fromUtf8(argv[i] + 7);
        else if (std::strcmp(argv[i], "--no-check") == 0)
            check = false;
    }
    AdminTheme::instance().install();
    ApiClient::setDefaultLimits({std::chrono::seconds(60), std::chrono::seconds(60)});

    SchoolThread school(rows);
    AdminApp root(std::make_shared<MemoryStore>());
    root.resize(width, 900);
    root.show();
    const auto fail = [](const char* what) {
        std::fprintf(stderr, "bench_pages: %s\n", what);
        return 1;
    };
    ConnectScreen* connectScreen = nullptr;
    if (!waitFor([&] { return root.gate() && (connectScreen = qobject_cast<ConnectScreen*>(root.gate()->current())); }))
        return fail("no connect screen");
    type(connectScreen->input()->lineEdit(), school.baseUrl());
    pressReturn(connectScreen->input()->lineEdit());
    LoginScreen* login = nullptr;
    if (!waitFor([&] { return (login = qobject_cast<LoginScreen*>(root.gate()->current())); }))
        return fail("no sign-in screen");
    type(login->userNameField()->lineEdit(), QString::fromLatin1(demo::adminUserName));
    type(login->passwordField()->lineEdit(), QString::fromLatin1(demo::adminPassword));
    pressReturn(login->passwordField()->lineEdit());
    if (!waitFor([&] {
            auto* shell = qobject_cast<AdminShell*>(root.gate()->current());
            return shell && shell->state() == AdminShell::State::Ready;
        }))
        return fail("the shell never got ready");

    const auto screen = [&]() -> QWidget* {
        auto* navigator = root.findChild<PageNavigator*>();
        return navigator ? navigator->currentScreen() : nullptr;
    };
    // Shown, nothing loading, and nothing more asked over three looks in a row.
    const auto settled = [&] {
        int quiet = 0;
        qsizetype seen = -1;
        return [&, quiet, seen]() mutable {
            const qsizetype now = school.requests();
            quiet = now == seen && screen() && !testing::demoScreenBusy(screen()) ? quiet + 1 : 0;
            seen = now;
            return quiet >= 3;
        };
    };
    if (!waitFor(settled()))
        return fail("the dashboard never settled");

    QList<QString> pages = testing::demoMenuPaths();
    pages += testing::pagesOpenedFromPages();
    school.setLong(true);
    const double idle = bench::idleHold();
    std::printf("every page opened over %zu records in every list, %d px wide (idle loop: %.2f ms at most)\n", rows, width, idle);
    struct Held {
        QString page;
        double ms;
    };
    std::vector<Held> held;
    int failed = 0;
    for (const QString& page : pages) {
        if (!only.isEmpty() && !only.contains(page))
            continue;
        // From a page of nothing, so that what one page leaves running is not counted on the next.
        root.router()->go(QStringLiteral("/"), Router::Edits::Drop);
        school.setLong(false);
        if (!waitFor(settled()))
            return fail(qPrintable(QStringLiteral("the dashboard never settled before ") + page));
        school.setLong(true);
        const double ms = bench::widestHold([&] { root.router()->go(page, Router::Edits::Drop); },
                                            [&] { return waitFor(settled()); });
        held.push_back({page, ms});
        if (ms < 0) {
            ++failed;
            std::printf("  %-62s did not settle  FAIL\n", qPrintable(page));
            continue;
        }
        const bench::Cap cap{kHoldCapMs, idle};
        const bool ok = !cap.applies() || ms < cap.ms;
        failed += ok ? 0 : 1;
        std::printf("  %-62s %8.2f ms  %7.0f MB  (cap %.0f ms%s)  %s\n", qPrintable(page), ms, residentMb(), cap.ms,
                    cap.applies() ? "" : ", left out: the idle loop is not well inside it", ok ? "ok" : "FAIL");
        std::fflush(stdout);
    }
    std::sort(held.begin(), held.end(), [](const Held& a, const Held& b) { return a.ms > b.ms; });
    std::printf("longest holds:\n");
    for (std::size_t i = 0; i < std::min<std::size_t>(10, held.size()); ++i)
        std::printf("  %8.2f ms  %s\n", held[i].ms, qPrintable(held[i].page));
    std::printf("%zu pages, %d over %.0f ms or not settled\n", held.size(), failed, kHoldCapMs);
    return check && failed > 0 ? 1 : 0;
}
