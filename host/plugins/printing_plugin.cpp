// Prints a PDF document through the system's print dialog, handing the document as it is to
// the print system.
#include "pdf_printing.h"
#include "plugins.h"

void PrintingPluginRegisterWithRegistrar(zorvane::engine::PluginRegistrar* registrar)
{
    registrar->setMethodHandler(zorvane::engine::kPrintingChannel,
        [](const QString& method, const QVariantMap& args) -> QVariant {
            if (method == "printPdf")
                return zorvane::printing::printPdf(args.value("bytes").toByteArray(), args.value("name").toString(),
                                                   args.value("format").toString(),
                                                   zorvane::printing::dialogChooser(),
                                                   zorvane::printing::systemTarget());
            return {};
        });
}
