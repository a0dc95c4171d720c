// Printing a 20-page report as the print channel does, to a file as the print dialog's "print
// to file" would: the longest time the GUI thread is held, the peak memory growth, and what
// reached the print system against the document's size. Fails when the window is held for
// 100 ms or more, memory grows by 50 MB or more, or more than 1.1 times the document is sent.
//   bench_print            offscreen (QT_QPA_PLATFORM=offscreen)
#include "plugins/pdf_printing.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace zorvane::printing;

namespace {

constexpr int kPages = 20;
constexpr double kMaxGuiMs = 100;
constexpr double kMaxGrowthMb = 50;
constexpr double kMaxSentRatio = 1.1;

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

    // The GUI thread's longest hold: the widest gap between ticks of a 1 ms timer while printing.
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

    bool printed = false;
    long before = 0;
    QTimer::singleShot(0, [&] {
        resetPeak();
        before = statusKb("VmRSS:");
        clock.start();
        last = 0;
        ticker.start();
        printed = printPdf(pdf, QStringLiteral("report.pdf"), QStringLiteral("A4"), chooser, systemTarget()).kind
                  == PrintOutcome::Kind::Printed;
        // The print call itself is the last hold.
        widest = std::max(widest, clock.nsecsElapsed() - last);
        ticker.stop();
        app.quit();
    });
    app.exec();

    const double guiMs = double(widest) / 1e6;
    const double growthMb = double(std::max(0L, statusKb("VmHWM:") - before)) / 1024;
    const qint64 sent = QFileInfo(chooser.path).size();
    const double ratio = double(sent) / double(pdf.size());
    const bool ok = printed && guiMs < kMaxGuiMs && growthMb < kMaxGrowthMb && ratio <= kMaxSentRatio;
    std::printf("print: %d pages, gui %.0f ms, memory +%.0f MB, sent %.0f KB of a %.0f KB document %s\n", kPages,
                guiMs, growthMb, double(sent) / 1024, double(pdf.size()) / 1024, ok ? "ok" : "FAIL");
    if (!printed)
        std::printf("  the document was not printed\n");
    return ok ? 0 : 1;
}
