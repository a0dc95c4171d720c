// Printing into a real print system: a CUPS scheduler of the test's own, whose queue "Office"
// writes what it prints to a file, receives the document with the choices of the print dialog,
// and what comes out is checked for its pages, their order and the paper. Skipped where CUPS
// (cupsd, lpadmin and the filters of cups-filters) is not installed.
#include "plugins/pdf_printing.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace zorvane::printing;

namespace {

// Starts a private CUPS scheduler in a temporary directory, prints a four-page PDF through it and
// reads back the file its queue wrote. initTestCase prepares the scheduler and points CUPS_SERVER
// at it, which has to happen before a test or an admin tool contacts the print system. The tests
// then hand printPdf either a ready-made choice or the real dialog filled in by a timer. Because
// the scheduler writes the output in its own time, results are polled through printedPages. The
// queue, its output path and its accept or reject state are shared between tests, so each test has
// to leave the queue usable for the next.
const QString kPpd = QStringLiteral("/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd");

// Looks only in the three listed directories, not in PATH, since the sbin ones are often absent
// from a user's PATH. The result is empty when the program is not found, which initTestCase uses
// to skip.
QString tool(const QString& name)
{
    return QStandardPaths::findExecutable(name, {"/usr/sbin", "/sbin", "/usr/bin"});
}

// Four A4 pages that say which they are.
QByteArray fourPages()
{
    // The buffer is declared outside the inner block so that it outlives the writer and the
    // painter.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block ends the painter first and the writer second, which finishes the PDF
        // before the buffer is read. Reading the data inside the block would give an incomplete
        // document.
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&writer);
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 20));
        for (int page = 1; page <= 4; ++page) {
            if (page > 1)
                writer.newPage();
            // The position is in the writer's own units, 1200 to the inch by default: 400 is 24
            // points from the left and 800 puts the baseline 48 points down. The wording has to
            // keep matching the pattern in pageLabel.
            painter.drawText(QPointF(400, 800), QStringLiteral("Report page %1").arg(page));
        }
    }
    return buffer.data();
}

// Stands in for the dialog: it ignores what it is asked and answers with the choice set
// beforehand, so printPdf runs without a user.
struct FixedChooser : PrintChooser {
    PrintChoice choice;
    std::optional<PrintChoice> choose(int, const QString&, const QString&) override { return choice; }
};

// What a page of the output says: the numbers of the report's pages on it, "1+2" for two on one sheet.
QString pageLabel(QPdfDocument& document, int page)
{
    // Static, so the pattern is compiled once. The captured digits identify the source page,
    // whatever position it has in the output.
    static const QRegularExpression number(QStringLiteral("Report page (\\d+)"));
    QStringList found;
    auto it = number.globalMatch(document.getAllText(page).text());
    while (it.hasNext())
        found << it.next().captured(1);
    return found.join(QLatin1Char('+'));
}

}  // namespace

// Lets the test table carry a PrintChoice through addColumn and QFETCH. The macro has to stand
// outside the namespaces.
Q_DECLARE_METATYPE(zorvane::printing::PrintChoice)

class CupsPrintingTest : public QObject {
    Q_OBJECT

    QTemporaryDir box;
    // Runs from initTestCase to cleanupTestCase, because all tests print to the same scheduler.
    QProcess scheduler;
    QString output;  // where the queue "Office" writes
    QByteArray previousServer;

    // Runs one of the CUPS tools and waits up to 30 seconds. It is false when the tool does not
    // start, times out, crashes or exits with anything but 0. The tool inherits this process's
    // environment, so CUPS_SERVER must already name the test's socket.
    bool admin(const QString& program, const QStringList& args)
    {
        QProcess process;
        process.start(tool(program), args);
        return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    // What the queue wrote for the last job, once it is a whole PDF; empty until then.
    QStringList printedPages(QPdfDocument& document, QSizeF* paper)
    {
        // A missing or empty file has size 0, and a half-written one does not load. Both give an
        // empty list, which lets the caller simply ask again until the job is complete.
        if (!QFileInfo(output).size() || document.load(output) != QPdfDocument::Error::None || document.pageCount() == 0)
            return {};
        QStringList pages;
        for (int page = 0; page < document.pageCount(); ++page)
            pages << pageLabel(document, page);
        *paper = document.pagePointSize(0);
        return pages;
    }

    PrintOutcome print(const PrintChoice& choice)
    {
        FixedChooser chooser;
        chooser.choice = choice;
        return printPdf(fourPages(), QStringLiteral("Income_Map.pdf"), QStringLiteral("A4"), chooser, systemTarget());
    }

private slots:
    void initTestCase()
    {
        // A skip here skips the whole test class, so a machine without CUPS reports no failures.
        for (const char* name : {"cupsd", "lpadmin", "cupsreject", "cupsaccept"})
            if (tool(name).isEmpty())
                QSKIP(qPrintable(QStringLiteral("CUPS is not installed here (no %1)").arg(QLatin1String(name))));
        if (!QFile::exists(kPpd) || !QFile::exists("/usr/lib/cups/filter/pdftopdf"))
            QSKIP("cups-filters is not installed here (no generic PDF printer driver or pdftopdf)");
        QVERIFY(box.isValid());
        const QString root = box.path();
        for (const char* dir : {"spool", "cache", "state", "logs", "out"})
            QVERIFY(QDir(root).mkpath(dir));
        // The scheduler's filters may run as another user, who writes the output.
        QFile(root).setPermissions(QFile::permissions(root) | QFileDevice::ExeOther | QFileDevice::ReadOther);
        // The hex digits are the rights of owner, user, group and others, and 7 is read 4, write 2
        // and execute 1. Whoever runs the filters or the backend can thus create the output file.
        QFile(root + "/out").setPermissions(QFileDevice::Permissions(0x7777));
        output = root + "/out/office.pdf";
        const QString socket = root + "/cups.sock";
        QFile conf(root + "/cupsd.conf");
        QVERIFY(conf.open(QIODevice::WriteOnly));
        // Listening on a socket file needs no network port, so a scheduler already running on the
        // machine is not disturbed. The policy asks for no authentication, which lets the test's
        // own user add and change queues.
        conf.write(("Listen " + socket + "\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                    "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                    "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                       .toUtf8());
        conf.close();
        QFile files(root + "/cups-files.conf");
        QVERIFY(files.open(QIODevice::WriteOnly));
        // FileDevice has to be on, or the scheduler refuses a queue whose device is a file.
        // Whatever the scheduler writes goes below the test's directory, while its data and
        // filters come from the installed CUPS.
        files.write(QStringLiteral("FileDevice Yes\nServerRoot %1\nRequestRoot %1/spool\nCacheDir %1/cache\n"
                                   "StateDir %1/state\nTempDir %1/spool\nAccessLog %1/logs/access_log\n"
                                   "ErrorLog %1/logs/error_log\nPageLog %1/logs/page_log\nDataDir /usr/share/cups\n"
                                   "ServerBin /usr/lib/cups\nPrintcap %1/printcap\n")
                        .arg(root)
                        .toUtf8());
        files.close();
        scheduler.setProcessChannelMode(QProcess::MergedChannels);
        // With -f the scheduler stays in the foreground, so this QProcess is the scheduler itself
        // and its state and termination can be relied on.
        scheduler.start(tool("cupsd"), {"-f", "-c", root + "/cupsd.conf", "-s", root + "/cups-files.conf"});
        QVERIFY(scheduler.waitForStarted());
        // Also ends the wait when the scheduler has died, so that a bad configuration fails at
        // once with its output instead of after 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket) || scheduler.state() != QProcess::Running, 20000);
        QVERIFY2(scheduler.state() == QProcess::Running, scheduler.readAll().constData());
        previousServer = qgetenv("CUPS_SERVER");
        // A value beginning with a slash is taken as a socket path by the CUPS library. It has to
        // be set before lpadmin runs, or the queue would be created on another scheduler.
        qputenv("CUPS_SERVER", socket.toUtf8());
        // The -E after -p enables the queue and lets it accept jobs; placed before -p it would ask
        // for encryption instead.
        QVERIFY(admin("lpadmin", {"-p", "Office", "-E", "-v", "file://" + output, "-P", kPpd}));
    }

    void cleanupTestCase()
    {
        qputenv("CUPS_SERVER", previousServer);
        if (scheduler.state() == QProcess::Running) {
            scheduler.terminate();
            if (!scheduler.waitForFinished(10000))
                scheduler.kill();
        }
    }

    void whatComesOutIsWhatWasChosen_data()
    {
        QTest::addColumn<PrintChoice>("choice");
        QTest::addColumn<QStringList>("pages");
        QTest::addColumn<QSizeF>("paper");  // points, portrait
        PrintChoice base;
        base.printer = "Office";
        base.media = "A4";
        // A4 is 210 x 297 mm, at 72 points to 25.4 mm about 595.3 x 841.9. The A5 row's 420 x 595
        // comes from 148 x 210 mm in the same way.
        const QSizeF a4(595, 842);
        QTest::newRow("every page") << base << QStringList{"1", "2", "3", "4"} << a4;
        PrintChoice collated = base;
        collated.copies = 2;
        collated.pageRanges = "2-3";
        QTest::newRow("pages 2 to 3, two copies collated") << collated << QStringList{"2", "3", "2", "3"} << a4;
        PrintChoice uncollated = collated;
        uncollated.collate = false;
        // Same job as the row before except for collation: copies of one page now lie together, 2
        // 2 3 3, instead of whole sets, 2 3 2 3.
        QTest::newRow("pages 2 to 3, two copies not collated") << uncollated << QStringList{"2", "2", "3", "3"} << a4;
        PrintChoice odd = base;
        odd.pageSet = PrintChoice::PageSet::Odd;
        QTest::newRow("odd pages") << odd << QStringList{"1", "3"} << a4;
        PrintChoice reverse = base;
        reverse.reverse = true;
        QTest::newRow("last page first") << reverse << QStringList{"4", "3", "2", "1"} << a4;
        PrintChoice a5 = base;
        a5.media = "A5";
        QTest::newRow("A5") << a5 << QStringList{"1", "2", "3", "4"} << QSizeF(420, 595);
        PrintChoice twoUp = base;
        twoUp.jobOptions = {{"number-up", "2"}};
        // Four pages at two per sheet make two sheets, which pageLabel reads as "1+2" and "3+4".
        QTest::newRow("two pages per sheet") << twoUp << QStringList{"1+2", "3+4"} << a4;
    }
    void whatComesOutIsWhatWasChosen()
    {
        QFETCH(PrintChoice, choice);
        QFETCH(QStringList, pages);
        QFETCH(QSizeF, paper);
        // The queue writes to the same path for each job. Without this, a file left by an earlier
        // row with the same expected pages, such as "every page" before "A5", could satisfy the
        // poll.
        QFile::remove(output);
        const PrintOutcome outcome = print(choice);
        QCOMPARE(outcome.kind, PrintOutcome::Kind::Printed);
        QPdfDocument document;
        QSizeF size;
        QTRY_COMPARE_WITH_TIMEOUT(printedPages(document, &size), pages, 30000);
        // The paper, whichever way round the page lies.
        const QSizeF portrait(std::min(size.width(), size.height()), std::max(size.width(), size.height()));
        // Sorting the sides makes a sheet of 842 x 595 count as 595 x 842, and the 3 points of
        // tolerance absorb rounding of the paper size.
        QVERIFY2(std::abs(portrait.width() - paper.width()) < 3 && std::abs(portrait.height() - paper.height()) < 3,
                 qPrintable(QStringLiteral("%1 x %2 points").arg(size.width()).arg(size.height())));
    }

    // The print system's own refusals reach the user with its reason.
    void aRefusalIsShownWithThePrintSystemsReason()
    {
        PrintChoice gone;
        gone.printer = "Gone";
        PrintOutcome outcome = print(gone);
        QCOMPARE(outcome.kind, PrintOutcome::Kind::Failed);
        QCOMPARE(outcome.message, QString("The document was not printed: The printer or class does not exist."));

        QVERIFY(admin("cupsreject", {"Office"}));
        PrintChoice office;
        office.printer = "Office";
        outcome = print(office);
        // The queue is opened again before the outcome is checked, because a failing check leaves
        // the method at once and later tests would find the queue still rejecting.
        QVERIFY(admin("cupsaccept", {"Office"}));
        QCOMPARE(outcome.kind, PrintOutcome::Kind::Failed);
        QVERIFY2(outcome.message.startsWith("The document was not printed: ")
                     && outcome.message.contains("not accepting jobs", Qt::CaseInsensitive),
                 qPrintable(outcome.message));
    }

    // The system's print dialog as a user fills it in: pages 2 to 3, odd pages only, two collated
    // copies; every choice reaches the print system, and odd means the document's page 3.
    void theDialogsChoicesReachThePrintSystem()
    {
        bool filled = false;
        QTimer filler;
        filler.setInterval(20);
        // The dialog runs modally inside printPdf, so the test cannot act after the call. The
        // timer fires in the dialog's own event loop and tries again every 20 ms until the dialog
        // is visible.
        connect(&filler, &QTimer::timeout, this, [&] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            // Stopped before anything is filled in, so a later tick cannot fill the dialog twice.
            filler.stop();
            auto* printers = dialog->findChild<QComboBox*>("printers");
            auto* range = dialog->findChild<QRadioButton*>("printRange");
            auto* from = dialog->findChild<QSpinBox*>("from");
            auto* to = dialog->findChild<QSpinBox*>("to");
            auto* pageSet = dialog->findChild<QComboBox*>("pageSetCombo");
            auto* copies = dialog->findChild<QSpinBox*>("copies");
            auto* collate = dialog->findChild<QCheckBox*>("collate");
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            // The names are those of the widgets in Qt's own dialog. If one is absent, rejecting
            // closes the dialog and the test fails on "filled" rather than waiting for a user.
            if (!printers || !range || !from || !to || !pageSet || !copies || !collate || !buttons) {
                dialog->reject();
                return;
            }
            printers->setCurrentIndex(printers->findText("Office"));
            range->click();
            from->setValue(2);
            to->setValue(3);
            pageSet->setCurrentIndex(pageSet->findText("Odd Pages"));
            copies->setValue(2);
            collate->setChecked(true);
            filled = true;
            buttons->button(QDialogButtonBox::Ok)->click();
        });
        filler.start();
        QFile::remove(output);
        const PrintOutcome outcome =
            printPdf(fourPages(), QStringLiteral("Income_Map.pdf"), QStringLiteral("A4"), dialogChooser(), systemTarget());
        QVERIFY(filled);
        QCOMPARE(outcome.kind, PrintOutcome::Kind::Printed);
        QPdfDocument document;
        QSizeF size;
        // The range leaves pages 2 and 3, the odd ones among them are just 3, and two copies give
        // 3 3. Counting odd within the range would give 2 2 instead.
        QTRY_COMPARE_WITH_TIMEOUT(printedPages(document, &size), QStringList({"3", "3"}), 30000);
    }
};

// Creates a full QApplication, which the print dialog needs as a widget.
QTEST_MAIN(CupsPrintingTest)
#include "tst_cups_printing.moc"
