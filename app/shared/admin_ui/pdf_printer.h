#pragma once
// Printing a PDF document through the system's print dialog, behind a small interface: the
// host's printing service in the application, a recording fake in tests. Without a service
// nothing can be printed and the screens offer no print action.

#include <QByteArray>
#include <QString>

#include <memory>

namespace zorvane {

class PdfPrinter {
public:
    virtual ~PdfPrinter() = default;
    // Whether printing can be offered at all.
    virtual bool canPrint() const = 0;
    // Hands the document, named `jobName`, to the print dialog; answers whether it was printed
    // (false also when the user cancelled).
    virtual bool printPdf(const QByteArray& bytes, const QString& jobName) = 0;

    static PdfPrinter& current();
    static void install(std::shared_ptr<PdfPrinter> printer);  // nullptr: none again
};

}  // namespace zorvane
