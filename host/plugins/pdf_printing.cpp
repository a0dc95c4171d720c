#include "pdf_printing.h"

#include <QBuffer>
#include <QEventLoop>
#include <QLibrary>
#include <QPageSize>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QThread>

#include <vector>

namespace zorvane::printing {

namespace {

// The few calls of libcups (ABI 2) that stream a document into a new job. They are resolved
// when the first document is printed: linking libcups would load it and its own libraries
// (TLS, Kerberos, service discovery) at every start.
struct CupsOption {
    char* name;
    char* value;
};
using CreateJob = int (*)(void* http, const char* printer, const char* title, int optionCount, CupsOption* options);
using StartDocument = int (*)(void* http, const char* printer, int job, const char* name, const char* format,
                              int lastDocument);
using WriteRequestData = int (*)(void* http, const char* bytes, std::size_t length);
using FinishDocument = int (*)(void* http, const char* printer);
using LastErrorString = const char* (*)();
constexpr int kHttpContinue = 100;
constexpr int kIppOkEventsComplete = 0x0007;

struct Cups {
    CreateJob createJob = nullptr;
    StartDocument startDocument = nullptr;
    WriteRequestData writeRequestData = nullptr;
    FinishDocument finishDocument = nullptr;
    LastErrorString lastErrorString = nullptr;

    bool usable() const { return createJob && startDocument && writeRequestData && finishDocument && lastErrorString; }
    QString lastError() const { return QString::fromUtf8(lastErrorString()); }
};

const Cups& cups()
{
    static const Cups loaded = [] {
        Cups c;
        QLibrary library(QStringLiteral("cups"), 2);
        if (!library.load())
            return c;
        c.createJob = reinterpret_cast<CreateJob>(library.resolve("cupsCreateJob"));
        c.startDocument = reinterpret_cast<StartDocument>(library.resolve("cupsStartDocument"));
        c.writeRequestData = reinterpret_cast<WriteRequestData>(library.resolve("cupsWriteRequestData"));
        c.finishDocument = reinterpret_cast<FinishDocument>(library.resolve("cupsFinishDocument"));
        c.lastErrorString = reinterpret_cast<LastErrorString>(library.resolve("cupsLastErrorString"));
        return c;
    }();
    return loaded;
}

QString writeFile(const QByteArray& pdf, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.commit())
        return file.errorString();
    return {};
}

class SystemTarget : public PrintTarget {
public:
    QString send(const QByteArray& pdf, const QString& jobName, const PrintChoice& choice) override
    {
        if (!choice.outputFile.isEmpty())
            return writeFile(pdf, choice.outputFile);
        const Cups& c = cups();
        if (!c.usable())
            return QStringLiteral("The print system (CUPS) is not installed.");
        const QList<std::pair<QByteArray, QByteArray>> pairs = cupsOptions(choice);
        std::vector<CupsOption> options;
        for (const auto& [name, value] : pairs)
            options.push_back({const_cast<char*>(name.constData()), const_cast<char*>(value.constData())});
        const QByteArray printer = choice.printer.toUtf8();
        const QByteArray title = jobName.toUtf8();
        const int job = c.createJob(nullptr, printer.constData(), title.constData(), int(options.size()),
                                    options.empty() ? nullptr : options.data());
        if (job <= 0)
            return c.lastError();
        if (c.startDocument(nullptr, printer.constData(), job, title.constData(), "application/pdf", 1) != kHttpContinue)
            return c.lastError();
        constexpr qsizetype kChunk = 64 * 1024;
        for (qsizetype at = 0; at < pdf.size(); at += kChunk) {
            const qsizetype length = std::min(kChunk, pdf.size() - at);
            if (c.writeRequestData(nullptr, pdf.constData() + at, std::size_t(length)) != kHttpContinue) {
                c.finishDocument(nullptr, printer.constData());
                return c.lastError();
            }
        }
        if (c.finishDocument(nullptr, printer.constData()) > kIppOkEventsComplete)
            return c.lastError();
        return {};
    }
};

class DialogChooser : public PrintChooser {
public:
    std::optional<PrintChoice> choose(int pageCount, const QString& jobName, const QString& format) override
    {
        QPrinter printer;
        printer.setDocName(jobName);
        printer.setPageSize(QPageSize(format == QLatin1String("Letter") ? QPageSize::Letter : QPageSize::A4));
        QPrintDialog dialog(&printer);
        dialog.setMinMax(1, pageCount);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        PrintChoice choice;
        choice.printer = printer.printerName();
        choice.outputFile = printer.outputFileName();
        choice.copies = printer.copyCount();
        if (printer.printRange() == QPrinter::PageRange) {
            choice.firstPage = printer.fromPage();
            choice.lastPage = printer.toPage();
        }
        const QPageSize::PageSizeId size = printer.pageLayout().pageSize().id();
        choice.media = size == QPageSize::Letter ? QStringLiteral("Letter") : QStringLiteral("A4");
        return choice;
    }
};

// One document at a time: the wait below runs the event loop, where a second print could start.
bool sending = false;

}  // namespace

PrintTarget& systemTarget()
{
    static SystemTarget target;
    return target;
}

PrintChooser& dialogChooser()
{
    static DialogChooser chooser;
    return chooser;
}

QList<std::pair<QByteArray, QByteArray>> cupsOptions(const PrintChoice& choice)
{
    QList<std::pair<QByteArray, QByteArray>> options;
    if (choice.copies > 1)
        options.append({"copies", QByteArray::number(choice.copies)});
    if (choice.firstPage > 0 && choice.lastPage >= choice.firstPage)
        options.append({"page-ranges", QByteArray::number(choice.firstPage) + '-' + QByteArray::number(choice.lastPage)});
    if (!choice.media.isEmpty())
        options.append({"media", choice.media.toUtf8()});
    return options;
}

bool printPdf(const QByteArray& bytes, const QString& jobName, const QString& format, PrintChooser& chooser,
              PrintTarget& target)
{
    if (sending)
        return false;
    int pageCount = 0;
    {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument document;
        document.load(&buffer);
        if (document.status() != QPdfDocument::Status::Ready)
            return false;
        pageCount = document.pageCount();
    }
    if (pageCount <= 0)
        return false;
    const std::optional<PrintChoice> choice = chooser.choose(pageCount, jobName, format);
    if (!choice)
        return false;

    sending = true;
    QString failure;
    QEventLoop loop;
    QThread* worker = QThread::create([&] { failure = target.send(bytes, jobName, *choice); });
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker->wait();
    delete worker;
    sending = false;
    if (!failure.isEmpty())
        qWarning("zorvane: printing %s failed: %s", qUtf8Printable(jobName), qUtf8Printable(failure));
    return failure.isEmpty();
}

}  // namespace zorvane::printing
