#pragma once
// Printing a PDF document through the system's print dialog, behind a small interface: the
// host's printing service in the application, a recording fake in tests. Without a service
// nothing can be printed and the screens offer no print action.

#include <QByteArray>
#include <QString>

#include <memory>

namespace zorvane {

// How a print ended: a cancelled dialog says nothing, a failure says why.
struct PrintOutcome {
    enum class Kind { Printed, Cancelled, Failed };
    Kind kind = Kind::Cancelled;
    QString message;  // when failed: ready to show

    bool failed() const { return kind == Kind::Failed; }
    static PrintOutcome printed() { return {Kind::Printed, {}}; }
    static PrintOutcome cancelled() { return {Kind::Cancelled, {}}; }
    static PrintOutcome failure(QString message) { return {Kind::Failed, std::move(message)}; }
};

class PdfPrinter {
public:
    virtual ~PdfPrinter() = default;
    // Whether printing can be offered at all.
    virtual bool canPrint() const = 0;
    // Hands the document, named `jobName`, to the print dialog and then to the print system.
    virtual PrintOutcome printPdf(const QByteArray& bytes, const QString& jobName) = 0;

    static PdfPrinter& current();
    static void install(std::shared_ptr<PdfPrinter> printer);  // nullptr: none again
};

}  // namespace zorvane
