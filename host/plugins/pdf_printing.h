#pragma once
// Printing a PDF as the document it is: the print dialog only chooses where and how (printer,
// copies, pages, paper, or a file), and the PDF's own bytes go to the print system, which accepts
// PDF and applies the choices itself. Text stays text, the window keeps taking input (a busy
// sign with Cancel while the document is sent), and what is sent is the size of the document.
// The dialog and the print system sit behind small interfaces so tests and benchmarks inject
// their own.

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <chrono>
#include <optional>
#include <utility>

namespace zorvane::printing {

using Options = QList<std::pair<QByteArray, QByteArray>>;

// What the user chose in the print dialog.
struct PrintChoice {
    enum class PageSet { All, Odd, Even };
    enum class Sides { PrinterDefault, OneSided, LongEdge, ShortEdge };

    QString printer;     // the print system's destination; empty when printing to a file
    QString outputFile;  // printing to a file: the PDF is written there, its chosen pages only
    int copies = 1;
    bool collate = true;
    bool reverse = false;  // last page first
    QString pageRanges;    // "2-3,5" in the document's page numbers; empty: every page
    PageSet pageSet = PageSet::All;
    QString media;  // the paper by its print-system name ("A4", "A5", "Letter"); empty: the printer's
    bool landscape = false;
    Sides sides = Sides::PrinterDefault;
    bool grayscale = false;
    Options jobOptions;  // the dialog's further print-system options: pages per sheet, job hold, banners...
    int documentPages = 0;  // the document's page count, filled in by printPdf
};

// How a print ended. `message` is ready to show when it failed.
struct PrintOutcome {
    enum class Kind { Printed, Cancelled, Failed };
    Kind kind = Kind::Cancelled;
    QString message;

    static PrintOutcome printed() { return {Kind::Printed, {}}; }
    static PrintOutcome cancelled() { return {Kind::Cancelled, {}}; }
    static PrintOutcome failed(QString message) { return {Kind::Failed, std::move(message)}; }
};

// Asks the user where and how to print a document of `pageCount` pages; none when cancelled.
class PrintChooser {
public:
    virtual ~PrintChooser() = default;
    virtual std::optional<PrintChoice> choose(int pageCount, const QString& jobName, const QString& format) = 0;
    // Why the last choose answered none when the user did not cancel, ready to show; else empty.
    virtual QString failure() const { return {}; }
};

// Hands a PDF to the print system. send runs on a worker thread and must not touch widgets; it
// answers an empty text on success, else a message ready to show. `cancelled` turns non-zero when
// the user gives up waiting: a target stops as soon as it can and its answer is then ignored.
class PrintTarget {
public:
    virtual ~PrintTarget() = default;
    virtual QString send(const QByteArray& pdf, const QString& jobName, const PrintChoice& choice,
                         const std::atomic<int>& cancelled) = 0;
};

// The print system's own queue (CUPS), loaded when the first document is printed so that
// start-up does not pay for it; a file choice is written with its chosen pages.
PrintTarget& systemTarget();

// How long the print system may keep silent (connecting, or answering one request) before the
// send is given up as failed. 30 s unless set.
void setSilenceLimit(std::chrono::milliseconds limit);
std::chrono::milliseconds silenceLimit();

// The system's print dialog. It opens once the print system has answered: the dialog asks it for
// its printers over libcups' default connection, unbounded, and would hold the window meanwhile.
// A print system that stays silent past the silence limit is a failure.
PrintChooser& dialogChooser();

// Prints `bytes` named `jobName` on `format` paper: refuses what does not load as a PDF with at
// least one page, asks `chooser`, then sends the document through `target` on a worker thread.
// Meanwhile a busy sign with Cancel stands over the window, which keeps running; input goes to
// the sign, none is held back for later. Cancelled when the dialog or the sign was cancelled;
// failed with a message when the document is not one, the print system refused it or stayed
// silent, or another document is still being sent.
PrintOutcome printPdf(const QByteArray& bytes, const QString& jobName, const QString& format, PrintChooser& chooser,
                      PrintTarget& target);

// The print system's options for a choice, as (name, value) pairs in a fixed order.
Options cupsOptions(const PrintChoice& choice);

// The pages to write, 1-based and in order, for a document of `pageCount` pages: the ranges
// and the page set, last page first when reversed, and each copy (collated: the whole run
// again; else each page again). Empty when nothing is left.
QList<int> selectedPages(const PrintChoice& choice, int pageCount);

}  // namespace zorvane::printing
