// Prints a PDF document through the system's print dialog.
#include "plugins.h"

#include <QBuffer>
#include <QPainter>
#include <QPageSize>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>

namespace {

bool printPdf(const QByteArray& bytes, const QString& jobName, const QString& format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() == 0)
        return false;

    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(jobName);
    printer.setPageSize(QPageSize(format == "Letter" ? QPageSize::Letter : QPageSize::A4));
    QPrintDialog dialog(&printer);
    dialog.setMinMax(1, document.pageCount());
    if (dialog.exec() != QDialog::Accepted)
        return false;

    int first = printer.fromPage() > 0 ? printer.fromPage() - 1 : 0;
    int last = printer.toPage() > 0 ? printer.toPage() - 1 : document.pageCount() - 1;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    for (int page = first; page <= last; ++page) {
        if (page > first)
            printer.newPage();
        const QRect target = painter.viewport();
        const QSizeF pageSize = document.pagePointSize(page);
        QSize size = pageSize.scaled(target.size(), Qt::KeepAspectRatio).toSize();
        const QImage image = document.render(page, size);
        painter.drawImage(QRect(target.topLeft(), size), image);
    }
    painter.end();
    return true;
}

}  // namespace

void PrintingPluginRegisterWithRegistrar(zorvane::engine::PluginRegistrar* registrar)
{
    registrar->setMethodHandler(zorvane::engine::kPrintingChannel,
        [](const QString& method, const QVariantMap& args) -> QVariant {
            if (method == "printPdf")
                return printPdf(args.value("bytes").toByteArray(), args.value("name").toString(),
                                args.value("format").toString());
            return {};
        });
}
