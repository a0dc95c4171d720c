// Prints a PDF document through the system's print dialog, handing the document as it is to
// the print system.
#include "pdf_printing.h"
#include "plugins.h"

void PrintingPluginRegisterWithRegistrar(zorvane::engine::PluginRegistrar* registrar)
{
    registrar->setMethodHandler(zorvane::engine::kPrintingChannel,
        [](const QString& method, const QVariantMap& args) -> QVariant {
            if (method != "printPdf")
                return {};
            using zorvane::printing::PrintOutcome;
            const PrintOutcome outcome = zorvane::printing::printPdf(
                args.value("bytes").toByteArray(), args.value("name").toString(), args.value("format").toString(),
                zorvane::printing::dialogChooser(), zorvane::printing::systemTarget());
            // "printed", "cancelled" (silently), or "failed" with a message to show.
            const QString kind = outcome.kind == PrintOutcome::Kind::Printed     ? QStringLiteral("printed")
                                 : outcome.kind == PrintOutcome::Kind::Cancelled ? QStringLiteral("cancelled")
                                                                                 : QStringLiteral("failed");
            return QVariantMap{{QStringLiteral("outcome"), kind}, {QStringLiteral("message"), outcome.message}};
        });
}
