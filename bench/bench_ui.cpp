// What the client's start-up and list kit cost against a bare Qt Widgets program doing the
// same, measured side by side in one run (offscreen, the theme installed for the kit's side):
//   start-up                  process start to the first painted frame: a bare QWidget window
//                             of 1280x720, and the host with data/app.so, started in rounds of
//                             one each after the benchmarks below (a filter that leaves out
//                             "BM_Startup" leaves them out); judged by the CPU time that the
//                             child's main thread spent until its first frame
//   100-row page              100 rows of 8 columns in a scrolling page: a QTableView over a
//                             QStandardItemModel, or a PagedDataTable fed by its controller;
//                             filled, laid out and painted; measured after the benchmarks below
//                             in rounds that fill a fresh page of each side in turn, judged by the
//                             median of the rounds' ratios (a filter that leaves out "BM_Page100"
//                             leaves it out)
//   BM_Rows10k*/bare|kit      10,000 rows of 8 columns in a scrolling page: the QTableView, or an
//                             AdaptiveDataTable, at desktop (1280) and phone (390) width;
//                             filled, laid out and painted
//   BM_Scroll*/bare|kit       one step of the page's scroll bar over those 10,000 rows, painted,
//                             down to the end and back up
//
// Each benchmark alternates between two sets of rows, so every iteration really refills. Times
// are CPU time of this thread (the start-up: of the child's main thread), so other programs on a
// busy machine slow neither side: a wall clock also counts the time a process waits for a core,
// and on a loaded machine that flipped the start-up verdict. After the run the program prints
// the median of the repetitions (twelve by default, interleaved) for each pair, the median ratio
// of the start-up rounds (with the CPU time of all threads and the wall clock beside it), and
// the ratios against the goals:
//   start-up <= 1.3x bare; 100-row page <= 1.5x bare; 10,000 rows filled <= 1.5x bare at both
//   widths; a scroll step <= 1.5x bare at both widths; and the page and a scroll step under one
//   frame (16 ms) where bare Qt's own takes at most half of it in this run (bench_judge.h: on a
//   machine too slow or busy for that, the cap is left out and the line says so).
// It exits 1 when a goal is missed.
// --no-check prints the figures without judging them. Any --benchmark_* option may be added.

#include "engine_project.h"
#include "host_window.h"

#include "shared/admin_ui/adaptive_data_table.h"
#include "shared/admin_ui/paged_data_table.h"
#include "shared/admin_ui/paged_table_controller.h"
#include "shared/admin_ui/scaffolding.h"
#include "theme/fonts.h"
#include "theme/theme.h"

#include "bench_args.h"
#include "bench_judge.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QTableView>
#include <QTimer>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace zorvane;

namespace {

constexpr int kColumns = 8;
constexpr int kDesktopWidth = 1280;
constexpr int kPhoneWidth = 390;
constexpr int kWindowHeight = 800;
constexpr int kScrollStep = 120;  // a wheel notch of three lines
constexpr double kScrollMaxRatio = 1.5;
// Twelve interleaved repetitions: on a machine with every core busy, the CPU time of one
// 10,000-row fill still varies by half between repetitions (caches and memory shared with the
// other work), and the median of six moved a ratio by a third.
constexpr int kRepetitions = 12;

QString binDir;  // where bin/zorvane and bin/data live

// ---- rows ------------------------------------------------------------------------------

struct Student {
    qint64 id;
    QString regNo;
    QString name;
    QString father;
    QString className;
    QString mobile;
    double fee;
    bool active;
};

std::vector<Student> students(int count, int set)
{
    static const char* const first[] = {"Ayesha", "Bilal", "Fatima", "Hamza", "Zainab", "Usman", "Maryam", "Ali"};
    static const char* const last[] = {"Khan", "Ahmed", "Malik", "Qureshi", "Siddiqui", "Chaudhry", "Sheikh"};
    std::vector<Student> rows;
    rows.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const int k = i + set * 7;
        rows.push_back({100000 + i, QStringLiteral("R-%1-%2").arg(2015 + k % 10).arg(i + 1, 5, 10, QChar('0')),
                        QStringLiteral("%1 %2").arg(first[k % 8], last[(k / 8) % 7]),
                        QStringLiteral("%1 %2").arg(first[(k + 3) % 8], last[(k / 8) % 7]),
                        QStringLiteral("Grade %1").arg(1 + k % 10), QStringLiteral("0300-%1").arg(1000000 + k * 37),
                        2500.0 + 250.0 * (k % 12), k % 20 != 0});
    }
    return rows;
}

const std::vector<Student>& rowSet(int count, int set)
{
    static std::map<std::pair<int, int>, std::vector<Student>> sets;
    auto& rows = sets[{count, set}];
    if (rows.empty())
        rows = students(count, set);
    return rows;
}

const QStringList kHeaders{"Reg. no", "Name", "Father", "Class", "Mobile", "Fee", "Status", "Id"};

QString feeText(double fee) { return QString::number(fee, 'f', 2); }

// ---- the two looks -----------------------------------------------------------------------

// The bare side draws with Fusion and no style sheet; the kit's side with the application's
// theme. Switched before a benchmark starts timing.
void useBareLook()
{
    qApp->setStyleSheet(QString());
    qApp->setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

void useTheme()
{
    AdminTheme::instance().install();
}

// Runs what is queued (layout requests, deferred deletions) and the paint that follows, as the
// event loop would before the next frame.
void settleAndPaint(QWidget*)
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// ---- bare floor ---------------------------------------------------------------------------

// A QTableView as tall as its rows in a scroll area: the page scrolls, not the table.
struct BarePage {
    QWidget window;
    QScrollArea* scroll = new QScrollArea(&window);
    QStandardItemModel* model = new QStandardItemModel(0, kColumns, &window);
    QTableView* table = new QTableView;

    explicit BarePage(int width)
    {
        window.resize(width, kWindowHeight);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(scroll);
        scroll->setWidgetResizable(true);
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->addWidget(table);
        column->addStretch();
        scroll->setWidget(content);
        model->setHorizontalHeaderLabels(kHeaders);
        table->setModel(model);
        table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        table->verticalHeader()->hide();
        window.show();
        settleAndPaint(&window);
    }

    // The quickest bare way: a new model filled before any view sees it, then swapped in.
    void fill(const std::vector<Student>& rows)
    {
        auto* next = new QStandardItemModel(int(rows.size()), kColumns, &window);
        next->setHorizontalHeaderLabels(kHeaders);
        int r = 0;
        for (const Student& s : rows) {
            next->setItem(r, 0, new QStandardItem(s.regNo));
            next->setItem(r, 1, new QStandardItem(s.name));
            next->setItem(r, 2, new QStandardItem(s.father));
            next->setItem(r, 3, new QStandardItem(s.className));
            next->setItem(r, 4, new QStandardItem(s.mobile));
            auto* fee = new QStandardItem(feeText(s.fee));
            fee->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            next->setItem(r, 5, fee);
            next->setItem(r, 6, new QStandardItem(s.active ? QStringLiteral("Active") : QStringLiteral("Left")));
            next->setItem(r, 7, new QStandardItem(QString::number(s.id)));
            ++r;
        }
        table->setModel(next);
        delete std::exchange(model, next);
        table->setFixedHeight(table->horizontalHeader()->height() + table->verticalHeader()->length()
                              + 2 * table->frameWidth());
        settleAndPaint(&window);
    }
};

// ---- the kit -------------------------------------------------------------------------------

TableCell statusCell(const Student& s)
{
    return s.active ? TableCell::pillOf(QStringLiteral("Active"), Tone::Success)
                    : TableCell::pillOf(QStringLiteral("Left"), Tone::Danger);
}

struct KitPage {
    QWidget window;
    int set = 0;
    PagedTableController<Student> controller{[this](PageQuery query) { return load(this, std::move(query)); }};
    SectionPage* page = nullptr;

    static QCoro::Task<PagedResult<Student>> load(KitPage* self, PageQuery)
    {
        PagedResult<Student> result;
        result.items = rowSet(100, self->set);
        result.total = 1000;
        co_return result;
    }

    KitPage()
    {
        setSurface(&window, Surface::Page);  // as the shell's frame
        window.resize(kDesktopWidth, kWindowHeight);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        std::vector<TableColumn<Student>> columns{
            {"Reg. no", [](const Student& s) { return TableCell(s.regNo); }, QStringLiteral("regNo")},
            {"Name", [](const Student& s) { return TableCell(s.name); }, QStringLiteral("name")},
            {"Father", [](const Student& s) { return TableCell(s.father); }, std::nullopt},
            {"Class", [](const Student& s) { return TableCell(s.className); }, QStringLiteral("class")},
            {"Mobile", [](const Student& s) { return TableCell(s.mobile); }, std::nullopt},
            {"Fee", [](const Student& s) { return TableCell(feeText(s.fee)); }, std::nullopt, true},
            {"Status", statusCell, std::nullopt},
            {"Id", [](const Student& s) { return TableCell(QString::number(s.id)); }, std::nullopt, true},
        };
        auto* table = new PagedDataTable(&controller, std::move(columns), QStringLiteral("No students."),
                                         [](const Student&) {}, {10, 20, 50, 100});
        page = new SectionPage(QStringLiteral("Students"), {table});
        layout->addWidget(page);
        window.show();
        settleAndPaint(&window);
    }

    void fill(int next)
    {
        set = next;
        controller.load();
        settleAndPaint(&window);
    }
};

struct KitRows {
    QWidget window;
    SectionPage* page = nullptr;
    AdaptiveDataTable* table = new AdaptiveDataTable;

    explicit KitRows(int width)
    {
        setSurface(&window, Surface::Page);  // as the shell's frame
        window.resize(width, kWindowHeight);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        std::vector<AdaptiveColumn> columns;
        for (int c = 0; c < kColumns; ++c)
            columns.push_back({kHeaders[c], c == 5 || c == 7, {}});
        table->setContent(std::move(columns), {});
        page = new SectionPage(QStringLiteral("Students"), {table});
        layout->addWidget(page);
        window.show();
        settleAndPaint(&window);
    }

    void fill(const std::vector<Student>& students)
    {
        std::vector<AdaptiveRow> rows;
        rows.reserve(students.size());
        for (const Student& s : students)
            rows.push_back({{s.regNo, s.name, s.father, s.className, s.mobile, feeText(s.fee), statusCell(s),
                             QString::number(s.id)},
                            false,
                            {}});
        table->setRows(std::move(rows));
        settleAndPaint(&window);
    }
};

QScrollBar* pageScrollBar(QWidget* window) { return window->findChild<QScrollArea*>()->verticalScrollBar(); }

// ---- benchmarks ----------------------------------------------------------------------------

template <typename Page>
void fillRows(benchmark::State& state, int width)
{
    Page page(width);
    int set = 0;
    for (auto _ : state)
        page.fill(rowSet(10000, set ^= 1));
}

void BM_Rows10kDesktop_bare(benchmark::State& state) { useBareLook(); fillRows<BarePage>(state, kDesktopWidth); }
void BM_Rows10kDesktop_kit(benchmark::State& state) { useTheme(); fillRows<KitRows>(state, kDesktopWidth); }
void BM_Rows10kPhone_bare(benchmark::State& state) { useBareLook(); fillRows<BarePage>(state, kPhoneWidth); }
void BM_Rows10kPhone_kit(benchmark::State& state) { useTheme(); fillRows<KitRows>(state, kPhoneWidth); }

// One scroll step per iteration, down to the end and back up.
template <typename Page>
void scrollRows(benchmark::State& state, int width)
{
    Page page(width);
    page.fill(rowSet(10000, 0));
    QScrollBar* bar = pageScrollBar(&page.window);
    int direction = 1;
    for (auto _ : state) {
        if ((direction > 0 && bar->value() >= bar->maximum()) || (direction < 0 && bar->value() <= 0))
            direction = -direction;
        bar->setValue(bar->value() + direction * kScrollStep);
        settleAndPaint(&page.window);
    }
}

void BM_ScrollDesktop_bare(benchmark::State& state) { useBareLook(); scrollRows<BarePage>(state, kDesktopWidth); }
void BM_ScrollDesktop_kit(benchmark::State& state) { useTheme(); scrollRows<KitRows>(state, kDesktopWidth); }
void BM_ScrollPhone_bare(benchmark::State& state) { useBareLook(); scrollRows<BarePage>(state, kPhoneWidth); }
void BM_ScrollPhone_kit(benchmark::State& state) { useTheme(); scrollRows<KitRows>(state, kPhoneWidth); }

// ---- the 100-row page in paired rounds -------------------------------------------------------

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Fills of the 100-row page, bare and the kit's, in rounds: each round fills a fresh bare page
// and a fresh kit page kPageFills times each (which first taking turns, one fill of each before
// the clock starts), so that what the machine does in that round weighs on both sides. Answers
// the median time of a fill of each side and the median of the rounds' ratios.
constexpr int kPageRounds = 21;
constexpr int kPageFills = 8;

struct PairedFigure {
    double kit = -1;
    double bare = -1;
    double ratio = -1;
};

double median(std::vector<double> values);

PairedFigure measurePage100()
{
    const auto bareRound = [] {
        useBareLook();
        BarePage page(kDesktopWidth);
        int set = 0;
        page.fill(rowSet(100, set ^= 1));
        const double start = threadCpuMs();
        for (int i = 0; i < kPageFills; ++i)
            page.fill(rowSet(100, set ^= 1));
        return (threadCpuMs() - start) / kPageFills;
    };
    const auto kitRound = [] {
        useTheme();
        KitPage page;
        int set = 0;
        page.fill(set ^= 1);
        const double start = threadCpuMs();
        for (int i = 0; i < kPageFills; ++i)
            page.fill(set ^= 1);
        const double ms = (threadCpuMs() - start) / kPageFills;
        return page.controller.rowCount() == 100 ? ms : -1;
    };
    std::vector<double> kit, bare, ratios;
    kitRound(), bareRound();  // warming up, not kept
    for (int i = 0; i < kPageRounds; ++i) {
        const bool bareFirst = i % 2 == 0;
        const double first = bareFirst ? bareRound() : kitRound();
        const double second = bareFirst ? kitRound() : bareRound();
        const double k = bareFirst ? second : first;
        const double b = bareFirst ? first : second;
        if (k < 0 || b <= 0)
            return {};
        kit.push_back(k), bare.push_back(b), ratios.push_back(k / b);
    }
    return {median(kit), median(bare), median(ratios)};
}

// One start of a child up to its first frame, in milliseconds: the CPU time (user and system,
// from its exec on) of the child's main thread, which loads the library and draws the frame, and
// of all its threads; and the wall time seen from here.
struct Start {
    double thread = -1;
    double process = -1;
    double wall = -1;
};

// Starts this program again as a child that shows its first frame and says so with its CPU
// times; answers them, or -1 when it showed none.
Start startChild(const char* mode)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child=%1").arg(mode)});
    QByteArray out;
    while (!out.contains('\n') && child.waitForReadyRead(30000))
        out += child.readAll();
    const double wall = clock.nsecsElapsed() / 1e6;
    child.waitForFinished(30000);
    static const QRegularExpression painted(QStringLiteral("^painted ([0-9.]+) ([0-9.]+)$"),
                                            QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = painted.match(QString::fromLatin1(out));
    if (!match.hasMatch())
        return {};
    return {match.captured(1).toDouble(), match.captured(2).toDouble(), wall};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? -1 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Start-up side by side: each round starts the bare window and the client right after one
// another, in turns which first, so that whatever the machine does at that moment weighs on
// both. The verdict is the median of the rounds' ratios of the CPU time of the main thread: it
// counts the work on the way to the first frame and not the time spent waiting for a core, so
// a loaded machine does not move it, and the median ignores the odd round that other work
// disturbed. Two more figures are shown but judge nothing: the CPU time of all threads, which
// adds however far the fonts' loading thread got beside the first frame, and the wall clock,
// which on a loaded machine counts the wait for a core.
constexpr int kStartupRounds = 15;
constexpr double kStartupMaxRatio = 1.3;

// The medians of each side and of the rounds' ratios.
struct Figure {
    double app = -1;
    double bare = -1;
    double ratio = -1;
};

struct Startup {
    Figure thread;
    Figure process;
    Figure wall;
};

Startup measureStartup(int rounds)
{
    struct Samples {
        std::vector<double> app, bare, ratio;
        void add(double a, double b) { app.push_back(a), bare.push_back(b), ratio.push_back(a / b); }
        Figure figure() const { return {median(app), median(bare), median(ratio)}; }
    } thread, process, wall;
    // One start of each first, not kept: it reads the libraries and fonts into the file cache.
    if (startChild("bare").thread <= 0 || startChild("app").thread <= 0)
        return {};
    for (int i = 0; i < rounds; ++i) {
        const bool bareFirst = i % 2 == 0;
        const Start first = startChild(bareFirst ? "bare" : "app");
        const Start second = startChild(bareFirst ? "app" : "bare");
        if (first.thread <= 0 || second.thread <= 0)
            return {};
        const Start& b = bareFirst ? first : second;
        const Start& a = bareFirst ? second : first;
        thread.add(a.thread, b.thread);
        process.add(a.process, b.process);
        wall.add(a.wall, b.wall);
    }
    return {thread.figure(), process.figure(), wall.figure()};
}

void configure(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)->DisplayAggregatesOnly(true);
}

BENCHMARK(BM_Rows10kDesktop_bare)->Apply(configure)->Iterations(4);
BENCHMARK(BM_Rows10kDesktop_kit)->Apply(configure)->Iterations(4);
BENCHMARK(BM_Rows10kPhone_bare)->Apply(configure)->Iterations(4);
BENCHMARK(BM_Rows10kPhone_kit)->Apply(configure)->Iterations(4);
BENCHMARK(BM_ScrollDesktop_bare)->Apply(configure)->Iterations(60);
BENCHMARK(BM_ScrollDesktop_kit)->Apply(configure)->Iterations(60);
BENCHMARK(BM_ScrollPhone_bare)->Apply(configure)->Iterations(60);
BENCHMARK(BM_ScrollPhone_kit)->Apply(configure)->Iterations(60);

// ---- the child of the start-up benchmark -----------------------------------------------------

// Says "painted" once a widget of a visible window has been painted, then leaves at once.
class FirstFrame : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !done_) {
            auto* widget = qobject_cast<QWidget*>(watched);
            // A widget is visible only once its window is shown: the host's off-screen
            // drawing of the hidden window does not count. Whether the window itself gets a
            // paint of its own depends on what covers it.
            if (widget && widget->isVisible()) {
                done_ = true;
                // After this paint has reached the window.
                QTimer::singleShot(0, [] {
                    timespec thread{}, process{};
                    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &thread);
                    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &process);
                    std::printf("painted %.3f %.3f\n", thread.tv_sec * 1e3 + thread.tv_nsec / 1e6,
                                process.tv_sec * 1e3 + process.tv_nsec / 1e6);
                    std::fflush(stdout);
                    std::_Exit(0);
                });
            }
        }
        return false;
    }

private:
    bool done_ = false;
};

int runChild(int argc, char** argv, const std::string& mode)
{
    QApplication app(argc, argv);
    FirstFrame watch;
    app.installEventFilter(&watch);
    if (mode == "bare") {
        QWidget window;
        window.setWindowTitle(QStringLiteral("Zorvane"));
        window.setGeometry(QRect(QPoint(10, 10), QSize(1280, 720)));
        window.show();
        return app.exec();
    }
    // What bin/zorvane does, with the library of this build.
    QApplication::setQuitOnLastWindowClosed(false);
    EngineProject project("data");
    HostWindow window(project, binDir);
    if (!window.Open("Zorvane", QPoint(10, 10), QSize(1280, 720)))
        return 1;
    QCoreApplication::processEvents();
    return app.exec();
}

// Keeps the median of each benchmark's repetitions, in milliseconds, and its counters.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    using ConsoleReporter::ConsoleReporter;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.error_occurred || !(single || median))
                continue;
            const double scale = 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            times[run.run_name.function_name] = run.GetAdjustedCPUTime() * scale;
        }
    }

    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--child=", 8) == 0) {
            binDir = QString::fromLocal8Bit(ZORVANE_BIN_DIR);
            return runChild(1, argv, argv[i] + 8);
        }

    bool check = true;
    auto args = bench::benchArgs(argc, argv, [&](const char* arg) {
        if (std::strcmp(arg, "--no-check") != 0)
            return false;
        check = false;
        return true;
    }, kRepetitions);
    const bool filterGiven = args.filterGiven();

    bench::steadyAllocator();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    loadBundledFonts(QString::fromLocal8Bit(ZORVANE_BIN_DIR) + "/data/assets");
    AdminTheme::instance().install();
    (void)rowSet(100, 0), (void)rowSet(100, 1), (void)rowSet(10000, 0), (void)rowSet(10000, 1);

    benchmark::Initialize(&args.argc, args.argv.data());
    if (benchmark::ReportUnrecognizedArguments(args.argc, args.argv.data()))
        return 2;
    MedianReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const bool startupWanted =
        !filterGiven || QRegularExpression(QString::fromStdString(args.filter)).match(QStringLiteral("BM_Startup")).hasMatch();
    const Startup startup = startupWanted ? measureStartup(kStartupRounds) : Startup{};
    const bool pageWanted =
        !filterGiven || QRegularExpression(QString::fromStdString(args.filter)).match(QStringLiteral("BM_Page100")).hasMatch();
    const PairedFigure page = pageWanted ? measurePage100() : PairedFigure{};

    const auto time = [&](const std::string& name) {
        const auto it = reporter.times.find(name);
        return it == reporter.times.end() ? -1.0 : it->second;
    };
    bench::Judge judge(30);
    bool failed = false;
    bool missing = false;
    std::printf("\nmedian per run, kit or app against bare Qt\n");
    struct Ratio {
        const char* label;
        std::string name;
        double maxRatio;
        double maxMs;  // a cap on the kit's own time, 0: none
    };
    if (startup.thread.ratio > 0) {
        const Figure& t = startup.thread;
        const bool ok = t.ratio <= kStartupMaxRatio;
        std::printf("  %-30s %9.2f ms vs %9.2f ms  %5.2fx (limit %.1fx)  %s\n", "start-up to the first frame", t.app,
                    t.bare, t.ratio, kStartupMaxRatio, ok ? "ok" : "FAIL");
        std::printf("  %-30s judged: CPU time of the main thread until the first frame, the median of\n"
                    "  %-30s the ratios of %d interleaved rounds; not judged:\n", "", "", kStartupRounds);
        std::printf("  %-30s all threads %.2f ms vs %.2f ms %.2fx, wall clock %.2f ms vs %.2f ms %.2fx\n", "",
                    startup.process.app, startup.process.bare, startup.process.ratio, startup.wall.app,
                    startup.wall.bare, startup.wall.ratio);
        failed = failed || !ok;
    } else if (startupWanted) {
        std::printf("  start-up: a child showed no frame\n");
        failed = true;
    }
    // The kit's median against bare Qt's, and a frame (16 ms) where bare Qt's own floor leaves
    // room under it.
    const Ratio ratios[] = {
        {"10,000 rows filled, desktop", "BM_Rows10kDesktop", 1.5, 0},
        {"10,000 rows filled, phone", "BM_Rows10kPhone", 1.5, 0},
        {"scroll step, desktop", "BM_ScrollDesktop", kScrollMaxRatio, 16},
        {"scroll step, phone", "BM_ScrollPhone", kScrollMaxRatio, 16},
    };
    if (pageWanted) {
        judge.pairedRatio("100-row page", page.kit, page.bare, page.ratio, 1.5, bench::Cap{16, page.bare});
        std::printf("  %-30s judged: the median of the ratios of %d rounds of %d fills of each\n", "", kPageRounds,
                    kPageFills);
    }
    for (const Ratio& r : ratios) {
        const double bare = time(r.name + "_bare");
        const double kit = time(r.name + "_kit");
        if (bare <= 0 || kit < 0) {
            missing = true;
            continue;
        }
        judge.ratio(r.label, kit, bare, r.maxRatio,
                    r.maxMs > 0 ? std::optional(bench::Cap{r.maxMs, bare}) : std::nullopt);
    }
    if (missing && !filterGiven) {
        std::printf("not every pair was measured\n");
        failed = true;
    }
    failed = failed || judge.failed();
    return check && failed ? 1 : 0;
}
