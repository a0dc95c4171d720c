#pragma once
// Printing a PDF as the document it is: the print dialog only chooses where and how (printer,
// copies, pages, or a file), and the PDF's own bytes go to the print system, which accepts
// PDF. Text stays text, the window keeps running, and what is sent is the size of the document.
// The dialog and the print system sit behind small interfaces so tests and benchmarks inject
// their own.

#include <QByteArray>
#include <QString>

#include <optional>

namespace zorvane::printing {

// What the user chose in the print dialog.
struct PrintChoice {
    QString printer;     // the print system's destination; empty when printing to a file
    QString outputFile;  // printing to a file: the PDF is written there as it is
    int copies = 1;
    int firstPage = 0;  // 1-based; 0 and 0 print every page
    int lastPage = 0;
    QString media;  // "A4" or "Letter"
};

// Asks the user where and how to print a document of `pageCount` pages; none when cancelled.
class PrintChooser {
public:
    virtual ~PrintChooser() = default;
    virtual std::optional<PrintChoice> choose(int pageCount, const QString& jobName, const QString& format) = 0;
};

// Hands a PDF to the print system. Runs on a worker thread: it must not touch widgets.
// Answers an empty text on success, else what failed.
class PrintTarget {
public:
    virtual ~PrintTarget() = default;
    virtual QString send(const QByteArray& pdf, const QString& jobName, const PrintChoice& choice) = 0;
};

// The print system's own queue (CUPS), loaded when the first document is printed so that
// start-up does not pay for it; a file choice is written as it is.
PrintTarget& systemTarget();

// The system's print dialog.
PrintChooser& dialogChooser();

// Prints `bytes` named `jobName` on `format` paper: refuses what does not load as a PDF with at
// least one page, asks `chooser`, then sends the document through `target` on a worker thread
// while the event loop runs. Answers whether it was printed (false when cancelled, refused, or
// while another document is still being sent).
bool printPdf(const QByteArray& bytes, const QString& jobName, const QString& format, PrintChooser& chooser,
              PrintTarget& target);

// The print system's options for a choice, as (name, value) pairs: "copies", "page-ranges",
// "media", each only when it says more than the default.
QList<std::pair<QByteArray, QByteArray>> cupsOptions(const PrintChoice& choice);

}  // namespace zorvane::printing
