/*
 * Prints a PDF held in memory, through libcups or into a file. printPdf drives it: it counts the
 * pages, gets a PrintChoice from a PrintChooser and has a PrintTarget send the bytes. The search
 * for printers and the sending each run on a worker thread behind a busy sign, with an atomic flag
 * that the sign sets and the worker polls. Watch ends a call to libcups when that flag is set or
 * the server stays silent too long. printPdf creates widgets, so it belongs on the GUI thread, and
 * a static flag admits one print at a time.
 */
#include "pdf_printing.h"

#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLibrary>
#include <QLineEdit>
#include <QPageRanges>
#include <QPageSize>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <memory>
#include <cerrno>
#include <vector>

namespace zorvane::printing {

namespace {

// The few calls of libcups (ABI 2) that stream a document into a new job over a connection of
// our own, whose silences we bound and which the user can cancel. They are resolved when the
// first document is printed: linking libcups would load it and its own libraries (TLS,
// Kerberos, service discovery) at every start.
struct CupsOption {
    // The two members have the layout of libcups' own option struct, because an array of these is
    // passed to the library as it is. The strings stay the caller's and must outlive the call.
    char* name;
    char* value;
};
using TimeoutCallback = int (*)(void* http, void* data);
using Connect = void* (*)(const char* host, int port, void* addresses, int family, int encryption, int blocking,
                          int msec, int* cancel);
using SetTimeout = void (*)(void* http, double seconds, TimeoutCallback callback, void* data);
using Close = void (*)(void* http);
using Server = const char* (*)();
using Port = int (*)();
using Encryption = int (*)();
using NewRequest = void* (*)(int operation);
using AssembleUri = int (*)(int coding, char* uri, int length, const char* scheme, const char* user, const char* host,
                            int port, const char* resourceFormat, ...);
using AddString = void* (*)(void* ipp, int group, int valueTag, const char* name, const char* language,
                            const char* value);
using User = const char* (*)();
using EncodeOptions = void (*)(void* ipp, int optionCount, CupsOption* options, int group);
using DoRequest = void* (*)(void* http, void* request, const char* resource);
using FindAttribute = void* (*)(void* ipp, const char* name, int valueTag);
using GetInteger = int (*)(void* attribute, int element);
using DeleteIpp = void (*)(void* ipp);
using StartDocument = int (*)(void* http, const char* printer, int job, const char* name, const char* format,
                              int lastDocument);
using WriteRequestData = int (*)(void* http, const char* bytes, std::size_t length);
using FinishDocument = int (*)(void* http, const char* printer);
using CancelJob = int (*)(void* http, const char* printer, int job, int purge);
using LastErrorString = const char* (*)();
// These repeat values of the CUPS and IPP interfaces, whose headers are not included here; they
// have to match the library that is loaded at run time.
constexpr int kHttpContinue = 100;
constexpr int kIppOkEventsComplete = 0x0007;
constexpr int kAnyAddressFamily = 0;  // AF_UNSPEC
constexpr int kIppCreateJob = 0x0005;
constexpr int kCupsGetDefault = 0x4001;
constexpr int kIppOperationGroup = 0x01;
constexpr int kIppJobGroup = 0x02;
constexpr int kIppInteger = 0x21;
constexpr int kIppName = 0x42;
constexpr int kIppUri = 0x45;
constexpr int kUriCodingAll = 0x0f;

// One pointer for each libcups call in use, null until it is resolved. The signatures are written
// by hand and nothing checks them against the library, so a change to an alias above must follow
// libcups exactly.
struct Cups {
    Connect connect = nullptr;
    SetTimeout setTimeout = nullptr;
    Close close = nullptr;
    Server server = nullptr;
    Port port = nullptr;
    Encryption encryption = nullptr;
    NewRequest newRequest = nullptr;
    AssembleUri assembleUri = nullptr;
    AddString addString = nullptr;
    User user = nullptr;
    EncodeOptions encodeOptions = nullptr;
    DoRequest doRequest = nullptr;
    FindAttribute findAttribute = nullptr;
    GetInteger getInteger = nullptr;
    DeleteIpp deleteIpp = nullptr;
    StartDocument startDocument = nullptr;
    WriteRequestData writeRequestData = nullptr;
    FinishDocument finishDocument = nullptr;
    CancelJob cancelJob = nullptr;
    LastErrorString lastErrorString = nullptr;

    // All or nothing: a library that lacks even one of the calls counts as not installed, so the
    // code that uses them needs no null checks of its own.
    bool usable() const
    {
        return connect && setTimeout && close && server && port && encryption && newRequest && assembleUri
            && addString && user && encodeOptions && doRequest && findAttribute && getInteger && deleteIpp
            && startDocument && writeRequestData && finishDocument && cancelJob && lastErrorString;
    }
};

// Loads the library on the first call and keeps the result, good or bad, for the life of the
// process. The initialisation of a local static is thread-safe, which matters because the callers
// run on worker threads.
const Cups& cups()
{
    static const Cups loaded = [] {
        Cups c;
        // Asks for major version 2 of the library. QLibrary's destructor does not unload it, so
        // the pointers stay valid after this object is gone.
        QLibrary library(QStringLiteral("cups"), 2);
        if (!library.load())
            return c;
        // The target type is taken from the member itself, so a pointer is cast to the alias it
        // was declared with. A symbol that is not found leaves null, which usable() reports.
        auto resolve = [&library](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(library.resolve(name));
        };
        resolve(c.connect, "httpConnect2");
        resolve(c.setTimeout, "httpSetTimeout");
        resolve(c.close, "httpClose");
        resolve(c.server, "cupsServer");
        resolve(c.port, "ippPort");
        resolve(c.encryption, "cupsEncryption");
        resolve(c.newRequest, "ippNewRequest");
        resolve(c.assembleUri, "httpAssembleURIf");
        resolve(c.addString, "ippAddString");
        resolve(c.user, "cupsUser");
        resolve(c.encodeOptions, "cupsEncodeOptions2");
        resolve(c.doRequest, "cupsDoRequest");
        resolve(c.findAttribute, "ippFindAttribute");
        resolve(c.getInteger, "ippGetInteger");
        resolve(c.deleteIpp, "ippDelete");
        resolve(c.startDocument, "cupsStartDocument");
        resolve(c.writeRequestData, "cupsWriteRequestData");
        resolve(c.finishDocument, "cupsFinishDocument");
        resolve(c.cancelJob, "cupsCancelJob2");
        resolve(c.lastErrorString, "cupsLastErrorString");
        return c;
    }();
    return loaded;
}

// qpdf's command line as a library call (libqpdf 29): takes the chosen pages out of a PDF
// without touching what is on them.
using RunQpdf = int (*)(const char* const argv[]);

// Null when the library or the symbol is missing. That answer is kept too, so a library installed
// later is found only after a restart.
RunQpdf qpdf()
{
    static const RunQpdf run = [] {
        QLibrary library(QStringLiteral("qpdf"), 29);
        return library.load() ? reinterpret_cast<RunQpdf>(library.resolve("qpdfjob_run_from_argv")) : nullptr;
    }();
    return run;
}

// Atomic because it is read both on the GUI thread, for messages, and on the worker threads that
// talk to the print system.
std::atomic<qint64> g_silenceLimitMs{30000};

// Words a limit for a message: 1000 ms gives "1 second", 1500 ms gives "1.5 seconds" and 30000 ms
// gives "30 seconds".
QString seconds(std::chrono::milliseconds limit)
{
    const double s = double(limit.count()) / 1000;
    return s == 1 ? QStringLiteral("1 second") : QStringLiteral("%1 seconds").arg(s);
}

// Wraps a reason in the sentence the user sees. An empty reason, or one that reports success
// although the call failed, is replaced, since repeating it would contradict the message.
QString notPrinted(const QString& reason)
{
    // libcups answers "Success" or "successful-ok" when it has nothing better to say.
    const QString trimmed = reason.trimmed();
    if (trimmed.isEmpty() || trimmed.compare(QLatin1String("Success"), Qt::CaseInsensitive) == 0
        || trimmed.startsWith(QLatin1String("successful-ok")))
        return QStringLiteral("The document was not printed: the print system gave no reason.");
    return QStringLiteral("The document was not printed: %1").arg(trimmed);
}

// Returns an empty text on success. QSaveFile writes to a temporary file and puts it in place at
// commit(), so a failed write leaves a file already at that path as it was.
QString writeFile(const QByteArray& pdf, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.commit())
        return QStringLiteral("The document was not written to %1: %2").arg(path, file.errorString());
    return {};
}

// The chosen pages of `pdf`, in the chosen order, as a PDF of their own.
std::optional<QByteArray> extractPages(const QByteArray& pdf, const QList<int>& pages, QString* failure)
{
    // Checked before anything is written, so a missing library costs no temporary files.
    const RunQpdf run = qpdf();
    if (!run) {
        *failure = QStringLiteral("Writing only some pages to a file needs qpdf's library (libqpdf29), which is not "
                                  "installed.");
        return std::nullopt;
    }
    // Removes itself and both files in it when the function returns, on the failure paths as well.
    QTemporaryDir dir;
    QFile in(dir.filePath(QStringLiteral("in.pdf")));
    if (!dir.isValid() || !in.open(QIODevice::WriteOnly) || in.write(pdf) != pdf.size()) {
        *failure = QStringLiteral("No room for a temporary copy of the document: %1").arg(in.errorString());
        return std::nullopt;
    }
    // Closing flushes what QFile still buffers; qpdf opens the file by its name and would
    // otherwise find it incomplete.
    in.close();
    QStringList numbers;
    for (int page : pages)
        numbers << QString::number(page);
    // The encoded names and the page list are kept in variables because argv only points into
    // them; they have to live until run() returns.
    const QByteArray inPath = QFile::encodeName(in.fileName());
    const QByteArray outPath = QFile::encodeName(dir.filePath(QStringLiteral("out.pdf")));
    const QByteArray list = numbers.join(QLatin1Char(',')).toLatin1();
    // Page numbers are passed in the order given and may repeat: 3, 3, 1 becomes "3,3,1". The "."
    // stands for the input file itself, "--" ends the page selection, and the null ends the array.
    const char* const argv[] = {"qpdf", inPath.constData(), "--pages", ".", list.constData(), "--",
                                outPath.constData(), nullptr};
    const int status = run(argv);
    QFile out(QFile::decodeName(outPath));
    // 0: done; 3: done with warnings about the input.
    if ((status != 0 && status != 3) || !out.open(QIODevice::ReadOnly)) {
        *failure = QStringLiteral("The chosen pages could not be taken out of the document.");
        return std::nullopt;
    }
    return out.readAll();
}

// Bounds every silence of the print system and lets the user's Cancel through: libcups asks
// this whenever it has waited a moment for the server.
struct Watch {
    // Points at the flag of the busy sign, which the GUI thread sets while the worker reads it
    // here.
    const std::atomic<int>* cancelled;
    // Start of the current silence. It begins as the clock's epoch, so restart() has to come
    // before the first request; otherwise the wait could count as over at once.
    std::chrono::steady_clock::time_point since;
    std::chrono::milliseconds limit;
    // Set when the limit ran out and never cleared by restart(). Callers copy it before they make
    // another request on the same connection.
    bool silent = false;
    // Set for the request that takes a job back: the cancel flag may already be up then and would
    // stop that request as well.
    bool ignoreCancel = false;

    // Called before each request, so the limit applies to one silence and not to the whole print.
    void restart(std::chrono::milliseconds newLimit)
    {
        since = std::chrono::steady_clock::now();
        limit = newLimit;
    }

    // Returning 0 makes libcups give up the call it is waiting in, 1 lets it wait on. Cancel is
    // looked at before the time, so a cancelled wait is not also marked as silent.
    static int keepWaiting(void*, void* data)
    {
        auto* watch = static_cast<Watch*>(data);
        if (!watch->ignoreCancel && watch->cancelled->load())
            return 0;
        if (std::chrono::steady_clock::now() - watch->since >= watch->limit) {
            watch->silent = true;
            return 0;
        }
        return 1;
    }
};

// Sends to a CUPS printer or writes a file, depending on the choice. It keeps no state between
// calls, and send() is run on a worker thread, so nothing in here may touch widgets.
class SystemTarget : public PrintTarget {
public:
    // Returns the text to show on failure. An empty text means either success or a cancelled
    // print; the caller tells them apart by the flag.
    QString send(const QByteArray& pdf, const QString& jobName, const PrintChoice& choice,
                 const std::atomic<int>& cancelled) override
    {
        // Decided before libcups is looked up, so writing to a file works where CUPS is not
        // installed.
        if (!choice.outputFile.isEmpty())
            return toFile(pdf, choice);
        const Cups& c = cups();
        if (!c.usable())
            return notPrinted(QStringLiteral("the print system (CUPS) is not installed."));
        const std::chrono::milliseconds limit = silenceLimit();

        // libcups polls the cancel flag while it connects; an atomic int is laid out as an int.
        static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free);
        int* cancelConnect = const_cast<int*>(reinterpret_cast<const int*>(&cancelled));
        // Copied so that the name used to connect is the one the failure message shows.
        const QByteArray server = c.server();
        void* http = c.connect(server.constData(), c.port(), nullptr, kAnyAddressFamily, c.encryption(), 1,
                               int(limit.count()), cancelConnect);
        if (cancelled)
            return {};
        if (!http)
            return notPrinted(QStringLiteral("the print system at %1 could not be reached (%2).")
                                  .arg(QString::fromUtf8(server), qt_error_string(errno)));
        // The connection keeps a pointer to this object, so it has to outlive the connection: it
        // is declared here and http is closed before the function returns.
        Watch watch{&cancelled, {}, limit};
        // The callback is asked after every 0.2 seconds without data, which is about how long
        // Cancel takes to be noticed during a request.
        c.setTimeout(http, 0.2, &Watch::keepWaiting, &watch);
        const QString result = sendOn(c, http, watch, pdf, jobName, choice);
        c.close(http);
        return result;
    }

private:
    // Copies, order, ranges and odd or even pages are worked out here, as no print system does it
    // for a file.
    static QString toFile(const QByteArray& pdf, const PrintChoice& choice)
    {
        // Without a page count a selection cannot be resolved, so the whole document is written.
        // printPdf always fills the count in before it sends.
        if (choice.documentPages <= 0)
            return writeFile(pdf, choice.outputFile);
        const QList<int> pages = selectedPages(choice, choice.documentPages);
        QList<int> every;
        for (int page = 1; page <= choice.documentPages; ++page)
            every << page;
        if (pages.isEmpty())
            return QStringLiteral("The document was not written: none of its pages is among those chosen.");
        // When each page is wanted once and in order, the bytes are written unchanged and qpdf is
        // not needed. With three pages, 1, 2, 3 takes this way, while two copies or reverse order
        // do not.
        if (pages == every)
            return writeFile(pdf, choice.outputFile);
        QString failure;
        const std::optional<QByteArray> chosen = extractPages(pdf, pages, &failure);
        if (!chosen)
            return QStringLiteral("The document was not written to %1: %2").arg(choice.outputFile, failure);
        return writeFile(*chosen, choice.outputFile);
    }

    // The job, asked for over this connection alone: libcups' own cupsCreateJob first looks the
    // printer up over its default connection, whose silences nothing bounds.
    static int createJob(const Cups& c, void* http, const QByteArray& printer, const QByteArray& title,
                         std::vector<CupsOption>& options)
    {
        void* request = c.newRequest(kIppCreateJob);
        char uri[1024];
        // Builds the URI that names the printer, with characters in the name escaped as a URI
        // requires. The request itself goes over http, whatever host is written here.
        c.assembleUri(kUriCodingAll, uri, int(sizeof(uri)), "ipp", nullptr, "localhost", c.port(), "/printers/%s",
                      printer.constData());
        // The printer's URI is the first attribute added, since IPP wants the target straight
        // after the character set and language that a new request starts with.
        c.addString(request, kIppOperationGroup, kIppUri, "printer-uri", nullptr, uri);
        c.addString(request, kIppOperationGroup, kIppName, "requesting-user-name", nullptr, c.user());
        c.addString(request, kIppOperationGroup, kIppName, "job-name", nullptr, title.constData());
        CupsOption* first = options.empty() ? nullptr : options.data();
        // The same list is encoded twice because each call takes only the options that belong to
        // its group; with one call the others would be missing from the request.
        c.encodeOptions(request, int(options.size()), first, kIppOperationGroup);
        c.encodeOptions(request, int(options.size()), first, kIppJobGroup);
        const QByteArray resource = "/printers/" + printer;
        void* response = c.doRequest(http, request, resource.constData());  // takes the request
        int job = 0;
        if (response) {
            if (void* id = c.findAttribute(response, "job-id", kIppInteger))
                job = c.getInteger(id, 0);
            c.deleteIpp(response);
        }
        return job;
    }

    // Creates the job, opens its document, streams the PDF and asks for the final status,
    // restarting the watch before each step. The first step that fails ends it, with a text that
    // depends on whether the user cancelled, the server was silent or it gave a reason.
    static QString sendOn(const Cups& c, void* http, Watch& watch, const QByteArray& pdf, const QString& jobName,
                          const PrintChoice& choice)
    {
        // The entries of `options` point into these byte arrays, so `pairs` has to stay alive and
        // unchanged until the job has been created.
        const Options pairs = cupsOptions(choice);
        std::vector<CupsOption> options;
        for (const auto& [name, value] : pairs)
            options.push_back({const_cast<char*>(name.constData()), const_cast<char*>(value.constData())});
        // "Office/duplex" is the printer "Office" with saved settings, which the dialog has applied.
        const QByteArray printer = choice.printer.section(QLatin1Char('/'), 0, 0).toUtf8();
        const QByteArray title = jobName.toUtf8();
        // Worded now, while watch.limit still is the full limit: abandon() shortens it, and a text
        // made afterwards could name 2 seconds where 30 had passed.
        const QString silence =
            notPrinted(QStringLiteral("the print system did not answer for %1.").arg(seconds(watch.limit)));

        watch.restart(watch.limit);
        const int job = createJob(c, http, printer, title, options);
        if (watch.cancelled->load())
            return {};
        if (job <= 0)
            return watch.silent ? silence : notPrinted(QString::fromUtf8(c.lastErrorString()));

        // A job given up on halfway is taken back, when the print system still answers.
        auto abandon = [&] {
            watch.ignoreCancel = true;
            // The clean-up gets 2 seconds at most, or less when the limit itself is shorter: 30000
            // ms becomes 2000 ms, 500 ms stays 500 ms. The user is still looking at the busy sign
            // meanwhile.
            watch.restart(std::min(watch.limit, std::chrono::milliseconds(2000)));
            c.cancelJob(http, printer.constData(), job, 0);
        };
        watch.restart(watch.limit);
        // The 1 marks this as the job's last document. The print system signals with "continue"
        // that it is ready for the data; any other status is a failure.
        if (c.startDocument(http, printer.constData(), job, title.constData(), "application/pdf", 1) != kHttpContinue) {
            // Both are read before abandon(), whose own request can set the silent mark and
            // replace libcups' last error.
            const bool silent = watch.silent;
            const QString reason = QString::fromUtf8(c.lastErrorString());
            abandon();
            return watch.cancelled->load() ? QString() : silent ? silence : notPrinted(reason);
        }
        // Small pieces let each write have a fresh time limit, so a large document may take longer
        // than the limit as long as it keeps moving. A PDF of 150000 bytes goes out as 65536,
        // 65536 and 18928 bytes.
        constexpr qsizetype kChunk = 64 * 1024;
        for (qsizetype at = 0; at < pdf.size(); at += kChunk) {
            const qsizetype length = std::min(kChunk, pdf.size() - at);
            watch.restart(watch.limit);
            if (c.writeRequestData(http, pdf.constData() + at, std::size_t(length)) != kHttpContinue) {
                // Saved first for the same reason as above: taking the job back is another request
                // on this connection.
                const bool silent = watch.silent;
                const QString reason = QString::fromUtf8(c.lastErrorString());
                abandon();
                return watch.cancelled->load() ? QString() : silent ? silence : notPrinted(reason);
            }
        }
        watch.restart(watch.limit);
        // This call returns an IPP status, not an HTTP one as the two before it do; values up to
        // the constant count as success, larger ones as errors.
        if (c.finishDocument(http, printer.constData()) > kIppOkEventsComplete) {
            if (watch.cancelled->load())
                return {};
            // The whole document went out; only the print system's word on it is missing.
            if (watch.silent)
                return QStringLiteral("The print system did not confirm the document within %1; it may or may not "
                                      "be printed.")
                    .arg(seconds(watch.limit));
            return notPrinted(QString::fromUtf8(c.lastErrorString()));
        }
        return {};
    }
};

// The print dialog's own print-system options (PPK_CupsOptions of Qt's print engine for CUPS):
// pages per sheet, page set, job hold, banners, priority and the printer's own settings, as
// name, value, name, value.
constexpr auto kDialogOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// Reads what the user set in the accepted dialog out of the printer object and its engine. The
// page count is not known here and is left for the caller to fill in.
PrintChoice choiceOf(QPrinter& printer)
{
    PrintChoice choice;
    choice.outputFile = printer.outputFileName();
    // The printer's name is kept only for a real printer; SystemTarget looks at the output file
    // first.
    if (choice.outputFile.isEmpty())
        choice.printer = printer.printerName();
    choice.copies = printer.copyCount();
    choice.collate = printer.collateCopies();
    choice.reverse = printer.pageOrder() == QPrinter::LastPageFirst;
    const bool range = printer.printRange() == QPrinter::PageRange;
    if (range) {
        choice.pageRanges = printer.pageRanges().toString();
        // Fallback for a range that is known only by its two ends: from 2 to 5 becomes "2-5". A
        // first page of 0 means none was set.
        if (choice.pageRanges.isEmpty() && printer.fromPage() > 0)
            choice.pageRanges = QStringLiteral("%1-%2").arg(printer.fromPage()).arg(printer.toPage());
    }
    const QPageLayout layout = printer.pageLayout();
    // The key is the size's standard name, such as "A4" or "Letter", and is passed on as the
    // "media" option.
    choice.media = layout.pageSize().key();
    choice.landscape = layout.orientation() == QPageLayout::Landscape;
    switch (printer.duplex()) {
    case QPrinter::DuplexNone: choice.sides = PrintChoice::Sides::OneSided; break;
    case QPrinter::DuplexLongSide: choice.sides = PrintChoice::Sides::LongEdge; break;
    case QPrinter::DuplexShortSide: choice.sides = PrintChoice::Sides::ShortEdge; break;
    case QPrinter::DuplexAuto:
        // Automatic duplex is settled here: landscape pages turn on the short edge and portrait
        // pages on the long one.
        choice.sides = choice.landscape ? PrintChoice::Sides::ShortEdge : PrintChoice::Sides::LongEdge;
        break;
    }
    choice.grayscale = printer.colorMode() == QPrinter::GrayScale;

    const QStringList dialogOptions = printer.printEngine()->property(kDialogOptions).toStringList();
    // Steps through name and value two at a time; the bound i + 1 drops a last name that has no
    // value.
    for (qsizetype i = 0; i + 1 < dialogOptions.size(); i += 2) {
        const QString& name = dialogOptions.at(i);
        const QString& value = dialogOptions.at(i + 1);
        // With the range 2-5, a user's "odd" arrives as "even" and is turned back, so that pages 3
        // and 5 are printed.
        if (name == QLatin1String("page-set")) {
            choice.pageSet = value == QLatin1String("odd")    ? PrintChoice::PageSet::Odd
                             : value == QLatin1String("even") ? PrintChoice::PageSet::Even
                                                              : PrintChoice::PageSet::All;
            // The dialog swaps odd and even when the range starts on an even page, for a program
            // that draws only the range and so numbers it from 1. The whole document goes out
            // here, and the print system counts in the document's own page numbers.
            if (range && printer.fromPage() % 2 == 0 && choice.pageSet != PrintChoice::PageSet::All)
                choice.pageSet = choice.pageSet == PrintChoice::PageSet::Odd ? PrintChoice::PageSet::Even
                                                                              : PrintChoice::PageSet::Odd;
        } else if (name == QLatin1String("page-ranges")) {
            // The printer's own range wins; the dialog's is used only when nothing was found
            // above.
            if (choice.pageRanges.isEmpty())
                choice.pageRanges = value;
        } else if (!value.isEmpty()) {
            // Options this code does not interpret are passed on by name. Those with an empty
            // value are left out.
            choice.jobOptions.append({name.toUtf8(), value.toUtf8()});
        }
    }
    return choice;
}

// A file gets the document's own pages, chosen and ordered: paper, orientation, pages per sheet,
// two-sided and colour are the print system's work, so the dialog does not offer them for a file.
void offerOnlyWhatReachesAFile(QPrintDialog& dialog)
{
    // The widgets are found by their object names inside Qt's dialog. Where a Qt version names
    // them otherwise, the dialog simply stays as Qt made it.
    auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
    auto* fileName = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
    if (!printers || !fileName)
        return;
    // Only ever disables: switching the widgets back on for a real printer is left to the dialog,
    // which knows what that printer supports. An enabled file name field is the sign that a file
    // is chosen.
    auto follow = [&dialog, fileName] {
        const bool toFile = fileName->isEnabled();
        for (const char* name : {"properties", "colorMode", "duplex"}) {
            if (auto* widget = dialog.findChild<QWidget*>(QLatin1String(name)); widget && toFile)
                widget->setEnabled(false);
        }
    };
    // After the dialog's own handling of a change, which enables what the printer supports, and
    // once it is shown, when it has set itself up for the printer it starts with.
    QObject::connect(printers, &QComboBox::currentIndexChanged, &dialog, follow);
    // Runs once the dialog's event loop has started. With the dialog as context, neither this nor
    // the connection above can fire after it is gone.
    QTimer::singleShot(0, &dialog, follow);
}

// Stands over the window while the print system is asked something or sent a document: Cancel,
// Escape or closing it asks the work to stop, and it stays until the work has ended.
class BusySign : public QDialog {
public:
    // `cancelled` is kept by reference and has to outlive the sign.
    BusySign(const QString& text, std::atomic<int>& cancelled, QWidget* parent)
        : QDialog(parent), cancelled_(cancelled)
    {
        setWindowTitle(QStringLiteral("Printing"));
        setWindowModality(Qt::ApplicationModal);
        auto* column = new QVBoxLayout(this);
        label_ = new QLabel(text, this);
        label_->setTextFormat(Qt::PlainText);
        auto* bar = new QProgressBar(this);
        // An empty range makes the bar show activity without a percentage, as nothing here reports
        // progress.
        bar->setRange(0, 0);
        bar->setAccessibleName(label_->text());
        cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
        // Keeps Enter from pressing Cancel by accident; the button still takes clicks and the
        // space bar.
        cancel_->setAutoDefault(false);
        column->addWidget(label_);
        column->addWidget(bar);
        auto* row = new QHBoxLayout;
        row->addStretch();
        row->addWidget(cancel_);
        column->addLayout(row);
        connect(cancel_, &QPushButton::clicked, this, &BusySign::reject);
    }

    // Does not call QDialog::reject(), which would hide the sign while the worker still runs.
    // Escape, Cancel and closing the window all end up here, and a second call changes nothing.
    void reject() override
    {
        cancelled_ = 1;
        label_->setText(QStringLiteral("Cancelling\u2026"));
        cancel_->setEnabled(false);
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // An accepted close would hide the sign before the work has ended.
        event->ignore();
        reject();
    }

private:
    std::atomic<int>& cancelled_;
    QLabel* label_;
    QPushButton* cancel_;
};

// Runs `work` on a worker thread behind a busy sign that says `text`. Every event is handled
// meanwhile; input meant for the window behind the sign is refused by Qt's modality, never held
// back and replayed.
void behindBusySign(const QString& text, std::atomic<int>& cancelled, const std::function<void()>& work)
{
    QEventLoop loop;
    BusySign busy(text, cancelled, QApplication::activeWindow());
    QThread* worker = QThread::create(work);
    // The signal comes from the worker and the loop lives in this thread, so the quit is queued.
    // Work that ends before exec() begins is therefore still noticed.
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    busy.show();
    loop.exec();
    // Makes sure the thread has ended before it is deleted, also when something else, such as the
    // application quitting, ended the loop early.
    worker->wait();
    delete worker;
    busy.hide();
}

// Silent means the time limit ran out; Cancelled means the user stopped the wait.
enum class Reply { Answers, Silent, Cancelled };

// Whether the print system answers a small question within the silence limit. One that refuses
// the connection answers too: the dialog then finds no printers at once.
Reply askPrintSystem(const std::atomic<int>& cancelled)
{
    const Cups& c = cups();
    // Without a usable library there is nothing to wait for; the dialog still opens, where a file
    // can be chosen.
    if (!c.usable())
        return Reply::Answers;
    const std::chrono::milliseconds limit = silenceLimit();
    const auto start = std::chrono::steady_clock::now();
    int* cancelConnect = const_cast<int*>(reinterpret_cast<const int*>(&cancelled));
    const QByteArray server = c.server();
    void* http = c.connect(server.constData(), c.port(), nullptr, kAnyAddressFamily, c.encryption(), 1,
                           int(limit.count()), cancelConnect);
    if (!http) {
        if (cancelled)
            return Reply::Cancelled;
        // A failed connection does not say why, so the time taken decides: with a limit of 30
        // seconds, a refusal after 5 ms is an answer, while a failure after 30 seconds is silence.
        return std::chrono::steady_clock::now() - start >= limit ? Reply::Silent : Reply::Answers;
    }
    Watch watch{&cancelled, {}, limit};
    c.setTimeout(http, 0.2, &Watch::keepWaiting, &watch);
    watch.restart(limit);
    // Only whether a reply comes matters, not what it says, so the response is freed unread.
    // doRequest takes over the request it is given.
    if (void* response = c.doRequest(http, c.newRequest(kCupsGetDefault), "/"))
        c.deleteIpp(response);
    c.close(http);
    if (cancelled)
        return Reply::Cancelled;
    return watch.silent ? Reply::Silent : Reply::Answers;
}

class DialogChooser : public PrintChooser {
public:
    std::optional<PrintChoice> choose(int pageCount, const QString& jobName, const QString& format) override
    {
        // Left from an earlier print, the text would make printPdf report a plain Cancel in the
        // dialog as that old failure.
        failure_.clear();
        std::atomic<int> cancelled{0};
        Reply reply = Reply::Answers;
        behindBusySign(QStringLiteral("Looking for printers\u2026"), cancelled,
                       [&] { reply = askPrintSystem(cancelled); });
        // Cancel pressed on the sign counts even when the print system had answered just before:
        // the sign stays until the work has ended, and the user asked for no dialog.
        if (cancelled || reply == Reply::Cancelled)
            return std::nullopt;
        if (reply == Reply::Silent) {
            failure_ = notPrinted(QStringLiteral("the print system did not answer for %1.").arg(seconds(silenceLimit())));
            return std::nullopt;
        }
        // Made only after the print system has answered: Qt looks up printers on this thread,
        // where a silent server would freeze the window.
        QPrinter printer;
        printer.setDocName(jobName);
        // Only the paper the dialog starts with. Anything but exactly "Letter" starts as A4.
        printer.setPageSize(QPageSize(format == QLatin1String("Letter") ? QPageSize::Letter : QPageSize::A4));
        QPrintDialog dialog(&printer, QApplication::activeWindow());
        dialog.setMinMax(1, pageCount);
        offerOnlyWhatReachesAFile(dialog);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return choiceOf(printer);
    }

    // Empty after choose() returned nothing because the user cancelled; otherwise the reason no
    // dialog was shown.
    QString failure() const override { return failure_; }

private:
    QString failure_;
};

// One document at a time: the wait below runs the event loop, where a second print could start.
bool sending = false;

}  // namespace

PrintTarget& systemTarget()
{
    static SystemTarget target;
    return target;
}

// Applies from the next operation on: one already under way has copied its limit.
void setSilenceLimit(std::chrono::milliseconds limit) { g_silenceLimitMs = limit.count(); }

std::chrono::milliseconds silenceLimit() { return std::chrono::milliseconds(g_silenceLimitMs.load()); }

PrintChooser& dialogChooser()
{
    static DialogChooser chooser;
    return chooser;
}

// Turns the choice into CUPS option names and values. Settings at their default add nothing, so
// the printer's own defaults hold for them.
Options cupsOptions(const PrintChoice& choice)
{
    Options options;
    auto add = [&options](const QByteArray& name, const QByteArray& value) { options.append(std::pair(name, value)); };
    // Collation only matters from the second copy on, so a single copy sends neither option.
    if (choice.copies > 1) {
        add("copies", QByteArray::number(choice.copies));
        add("collate", choice.collate ? "true" : "false");
    }
    if (!choice.pageRanges.isEmpty())
        add("page-ranges", choice.pageRanges.toLatin1());
    if (choice.pageSet != PrintChoice::PageSet::All)
        add("page-set", choice.pageSet == PrintChoice::PageSet::Odd ? "odd" : "even");
    if (choice.reverse)
        add("outputorder", "reverse");
    if (!choice.media.isEmpty())
        add("media", choice.media.toUtf8());
    if (choice.landscape)
        add("orientation-requested", "4");
    switch (choice.sides) {
    case PrintChoice::Sides::PrinterDefault: break;
    case PrintChoice::Sides::OneSided: add("sides", "one-sided"); break;
    case PrintChoice::Sides::LongEdge: add("sides", "two-sided-long-edge"); break;
    case PrintChoice::Sides::ShortEdge: add("sides", "two-sided-short-edge"); break;
    }
    if (choice.grayscale)
        add("print-color-mode", "monochrome");
    // The dialog's other options follow the ones worked out here, in the order they were read.
    options.append(choice.jobOptions);
    return options;
}

// Gives 1-based page numbers in output order, copies included. Ranges come first, then odd or
// even, then reversal, then copies. The result is empty when nothing matches, which toFile()
// reports to the user.
QList<int> selectedPages(const PrintChoice& choice, int pageCount)
{
    QList<int> run;
    const QString ranges = choice.pageRanges.trimmed();
    if (ranges.isEmpty()) {
        for (int page = 1; page <= pageCount; ++page)
            run << page;
    } else {
        // Parts are taken in the order written and overlaps are kept: "4-5,1,1-2" gives 4, 5, 1,
        // 1, 2.
        for (const QString& part : ranges.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QStringList ends = part.split(QLatin1Char('-'));
            bool firstOk = false;
            bool lastOk = true;
            const int first = ends.value(0).trimmed().toInt(&firstOk);
            // "4-" runs to the end.
            const int last = ends.size() < 2             ? first
                             : ends.at(1).trimmed().isEmpty() ? pageCount
                                                              : ends.at(1).trimmed().toInt(&lastOk);
            // Skips a part that is not a number or a range, such as "x", "-3" or "1-2-3", and
            // keeps the rest of the list.
            if (!firstOk || !lastOk || ends.size() > 2)
                continue;
            // Cut to the pages that exist: in a document of 5 pages "3-9" gives 3, 4, 5 and "7"
            // gives nothing. A backward range such as "5-3" gives nothing either.
            for (int page = std::max(first, 1); page <= std::min(last, pageCount); ++page)
                run << page;
        }
    }
    if (choice.pageSet != PrintChoice::PageSet::All) {
        // The remainder by 2 that a page must have to stay. It looks at the document's page
        // number, not the position in the list: 2-5 with Odd leaves 3 and 5.
        const int keep = choice.pageSet == PrintChoice::PageSet::Odd ? 1 : 0;
        run.removeIf([keep](int page) { return page % 2 != keep; });
    }
    if (choice.reverse)
        std::reverse(run.begin(), run.end());
    QList<int> pages;
    // A count of zero or less is treated as one copy.
    const int copies = std::max(choice.copies, 1);
    // For pages 1 and 2 in two copies, collated gives 1, 2, 1, 2 and uncollated gives 1, 1, 2, 2.
    if (choice.collate) {
        for (int copy = 0; copy < copies; ++copy)
            pages << run;
    } else {
        for (int page : std::as_const(run))
            for (int copy = 0; copy < copies; ++copy)
                pages << page;
    }
    return pages;
}

// Blocks until the print has ended, but events are handled meanwhile, so the caller must expect
// other code to run before this returns.
PrintOutcome printPdf(const QByteArray& bytes, const QString& jobName, const QString& format, PrintChooser& chooser,
                      PrintTarget& target)
{
    if (sending)
        return PrintOutcome::failed(QStringLiteral("Another document is still being sent to the printer."));
    // Stays 0 unless the document loads completely, so the check below covers unreadable files and
    // empty ones alike.
    int pageCount = 0;
    {
        // Declared before the document that reads from it, so it is destroyed after it. The block
        // releases both before the dialog opens.
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument document;
        document.load(&buffer);
        if (document.status() == QPdfDocument::Status::Ready)
            pageCount = document.pageCount();
    }
    if (pageCount <= 0)
        return PrintOutcome::failed(QStringLiteral("This document cannot be printed: it is not a readable PDF."));
    // From the dialog on, the event loop runs while this print is under way.
    sending = true;
    // Clears the flag on every way out from here on. Without it, one cancelled dialog would block
    // all later prints.
    const std::unique_ptr<bool, void (*)(bool*)> done(&sending, [](bool* flag) { *flag = false; });
    std::optional<PrintChoice> choice = chooser.choose(pageCount, jobName, format);
    if (!choice) {
        const QString why = chooser.failure();
        return why.isEmpty() ? PrintOutcome::cancelled() : PrintOutcome::failed(why);
    }
    // The chooser does not report the count, and writing only some pages to a file depends on it.
    choice->documentPages = pageCount;

    // A flag of its own for the sending, separate from the one the chooser used during its search.
    std::atomic<int> cancelled{0};
    QString failure;
    behindBusySign(QStringLiteral("Sending \u201C%1\u201D to the printer\u2026").arg(jobName), cancelled,
                   [&] { failure = target.send(bytes, jobName, *choice, cancelled); });
    // Read before the failure text, because a cancelled send also returns an empty one and would
    // otherwise count as printed.
    if (cancelled)
        return PrintOutcome::cancelled();
    if (!failure.isEmpty()) {
        qWarning("zorvane: printing %s failed: %s", qUtf8Printable(jobName), qUtf8Printable(failure));
        return PrintOutcome::failed(failure);
    }
    return PrintOutcome::printed();
}

}  // namespace zorvane::printing
