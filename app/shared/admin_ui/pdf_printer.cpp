#include "shared/admin_ui/pdf_printer.h"

namespace zorvane {

namespace {

class NoPdfPrinter : public PdfPrinter {
public:
    bool canPrint() const override { return false; }
    PrintOutcome printPdf(const QByteArray&, const QString&) override
    {
        return PrintOutcome::failure(QStringLiteral("Printing is not available here."));
    }
};

std::shared_ptr<PdfPrinter>& installedPrinter()
{
    static std::shared_ptr<PdfPrinter> printer = std::make_shared<NoPdfPrinter>();
    return printer;
}

}  // namespace

PdfPrinter& PdfPrinter::current() { return *installedPrinter(); }

void PdfPrinter::install(std::shared_ptr<PdfPrinter> printer)
{
    // Null brings the refusing printer back, so current() always has an object to dereference.
    installedPrinter() = printer ? std::move(printer) : std::make_shared<NoPdfPrinter>();
}

}  // namespace zorvane
