// Printing a 20-page report as the print channel does, to a file as the print dialog's "print
// to file" would: the longest time the GUI thread is held, the peak memory growth, and what
// reached the print system against the document's size over kRounds prints (the hold their
// median, memory the most any took).
// Fails when the window is held for 100 ms or more, memory grows by 50 MB or more, or more than
// 1.1 times the document is sent. The hold is the widest gap between ticks of a 1 ms timer; its
// floor is the widest gap of the same timer over as long with nothing printing, in rounds taken
// in turns with the prints: the cap is checked where that floor, what the machine alone does to
// the event loop, is well inside it (bench_judge.h), and left out, saying so, where it is not.
//   bench_print            offscreen (QT_QPA_PLATFORM=offscreen)
#include "plugins/pdf_printing.h"

#include "bench_judge.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace zorvane::printing;

namespace {

constexpr int kPages = 20;
constexpr double kMaxGuiMs = 100;
constexpr double kMaxGrowthMb = 50;
constexpr double kMaxSentRatio = 1.1;
constexpr int kRounds = 5;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? -1 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The widest gap, in ms, between ticks of a 1 ms timer while `work` runs on the GUI thread
// (started from the event loop); `work` ends it by returning, or later by calling `done`.
double widestGap(const std::function<void(const std::function<void()>& done)>& work)
{
    QEventLoop loop;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 widest = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        widest = std::max(widest, now - last);
        last = now;
    });
    bool finished = false;
    const auto done = [&] {
        if (finished)
            return;
        finished = true;
        // The call that ends is the last hold.
        widest = std::max(widest, clock.nsecsElapsed() - last);
        ticker.stop();
        loop.quit();
    };
    QTimer::singleShot(0, [&] {
        clock.start();
        last = 0;
        ticker.start();
        work(done);
    });
    loop.exec();
    return double(widest) / 1e6;
}

// A report of kPages pages, each a table of 50 rows of text, as the server's reports are.
QByteArray report()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    QPainter painter(&writer);
    painter.setFont(QFont(QStringLiteral("Inter"), 8));
    for (int page = 0; page < kPages; ++page) {
        if (page > 0)
            writer.newPage();
        for (int row = 0; row < 50; ++row) {
            const int y = 40 + row * 14;
            painter.drawText(QPointF(30, y), QStringLiteral("%1").arg(page * 50 + row + 1));
            painter.drawText(QPointF(70, y), QStringLiteral("Student %1 of Class %2").arg(row + 1).arg(page + 1));
            painter.drawText(QPointF(330, y), QStringLiteral("%1.00").arg((row + 1) * 1250));
            painter.drawLine(QPointF(30, y + 3), QPointF(560, y + 3));
        }
    }
    painter.end();
    return buffer.data();
}

// kB of a /proc/self/status line ("VmHWM:", "VmRSS:").
long statusKb(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Resets the peak resident size to the current one, so VmHWM afterwards is this run's peak.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

struct FileChooser : PrintChooser {
    QString path;
    std::optional<PrintChoice> choose(int, const QString&, const QString&) override
    {
        PrintChoice choice;
        choice.outputFile = path;
        return choice;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QByteArray pdf = report();
    QTemporaryDir dir;
    FileChooser chooser;
    chooser.path = dir.filePath(QStringLiteral("report.pdf"));

    std::vector<double> holds, floors, growths, ratios;
    bool printed = true;
    qint64 printMs = 200;
    for (int round = 0; round < kRounds; ++round) {
        const auto print = [&] {
            QFile::remove(chooser.path);
            long before = 0;
            QElapsedTimer took;
            const double hold = widestGap([&](const std::function<void()>& done) {
                resetPeak();
                before = statusKb("VmRSS:");
                took.start();
                printed = printPdf(pdf, QStringLiteral("report.pdf"), QStringLiteral("A4"), chooser, systemTarget()).kind
                              == PrintOutcome::Kind::Printed
                          && printed;
                done();
            });
            holds.push_back(hold);
            growths.push_back(double(std::max(0L, statusKb("VmHWM:") - before)) / 1024);
            ratios.push_back(double(QFileInfo(chooser.path).size()) / double(pdf.size()));
            printMs = took.elapsed();
            return printMs;
        };
        // The floor: the same timer, over as long, with nothing but the event loop running.
        const auto idle = [&](qint64 ms) {
            floors.push_back(widestGap([ms](const std::function<void()>& done) {
                QTimer::singleShot(std::max<qint64>(ms, 50), done);
            }));
        };
        if (round % 2 == 0) {
            idle(print());
        } else {
            idle(printMs);
            print();
        }
    }

    const double guiMs = median(holds);
    const double growthMb = *std::max_element(growths.begin(), growths.end());  // no time: the most any print took
    const double ratio = median(ratios);
    const zorvane::bench::Cap hold{kMaxGuiMs, median(floors)};
    const bool holdOk = !hold.applies() || guiMs < kMaxGuiMs;
    const bool ok = printed && holdOk && growthMb < kMaxGrowthMb && ratio <= kMaxSentRatio;
    std::printf("print: %d pages, %d rounds: gui held (median) %.0f ms (idle floor %.0f ms), memory +%.0f MB, sent %.2fx the "
                "document of %.0f KB %s\n",
                kPages, kRounds, guiMs, hold.floor, growthMb, ratio, double(pdf.size()) / 1024, ok ? "ok" : "FAIL");
    if (!hold.applies())
        std::printf("  %.0f ms cap on the hold left out: the event loop's own idle floor %.0f ms is not well inside it\n",
                    kMaxGuiMs, hold.floor);
    if (!printed)
        std::printf("  the document was not printed\n");
    return ok ? 0 : 1;
}
