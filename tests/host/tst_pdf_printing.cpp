// Printing hands the PDF itself to the print system: what the dialog chose travels as options,
// the bytes arrive untouched, what is not a PDF is never offered, and the window keeps running
// while the document is sent.
#include "plugins/pdf_printing.h"

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QPainter>
#include <QPdfWriter>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

using namespace zorvane::printing;

namespace {

// Builds a PDF in memory whose pages read "Fee slip, page 1", "Fee slip, page 2" and so on, so
// that a test can tell from the text of a written file which source page ended up where.
QByteArray pdfOf(int pages)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer and the painter live in a scope of their own because the end of the PDF is
        // written when they finish. Reading the buffer while they are alive would give a truncated
        // document.
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        for (int page = 0; page < pages; ++page) {
            // The writer starts out with a first page, so a new one is asked for from the second
            // round on; otherwise the document would open with a blank page and have one too many.
            if (page > 0)
                writer.newPage();
            painter.drawText(QPointF(200, 200), QStringLiteral("Fee slip, page %1").arg(page + 1));
        }
    }
    return buffer.data();
}

// Takes the place of the print dialog and answers at once. An empty answer means the user
// cancelled; asked and pageCount let a test check whether the question came up and what page count
// printPdf worked out.
struct FakeChooser : PrintChooser {
    std::optional<PrintChoice> answer;
    int asked = 0;
    int pageCount = 0;
    std::optional<PrintChoice> choose(int pages, const QString&, const QString&) override
    {
        ++asked;
        pageCount = pages;
        return answer;
    }
};

// Takes the place of the print system and keeps what it is given. An empty failure reports
// success; other text is the reason that printPdf is expected to pass on as its message.
struct RecordingTarget : PrintTarget {
    QList<QByteArray> sent;
    QList<PrintChoice> choices;
    QString failure;
    std::function<void()> whileSending;
    QString send(const QByteArray& pdf, const QString&, const PrintChoice& choice, const std::atomic<int>&) override
    {
        // The hook runs before the document is recorded, so a test can hold a send open here and
        // the lists still show nothing for it.
        if (whileSending)
            whileSending();
        sent.append(pdf);
        choices.append(choice);
        return failure;
    }
};

// Sets a printer, the copies, the ranges and the paper, and leaves the other fields at the
// defaults of PrintChoice. Empty page ranges stand for the whole document.
PrintChoice printerChoice(int copies = 1, QString pageRanges = {}, QString media = QStringLiteral("A4"))
{
    PrintChoice choice;
    choice.printer = QStringLiteral("Office");
    choice.copies = copies;
    choice.pageRanges = std::move(pageRanges);
    choice.media = std::move(media);
    return choice;
}

bool isPrinted(const PrintOutcome& outcome) { return outcome.kind == PrintOutcome::Kind::Printed; }

}  // namespace

// Needed for the QTest column of this type and for QFETCH. The macro specialises a Qt template, so
// it has to stand at global scope, after the anonymous namespace is closed.
Q_DECLARE_METATYPE(zorvane::printing::PrintChoice)

class PdfPrintingTest : public QObject {
    Q_OBJECT

private slots:
    void theDocumentGoesAsItIsWithTheChosenOptions_data()
    {
        QTest::addColumn<PrintChoice>("choice");
        QTest::addColumn<Options>("options");
        // Defaults are not spelled out: one copy of the whole document gives neither copies,
        // collate nor page-ranges, and the paper is the one option left.
        QTest::newRow("every page once") << printerChoice() << Options{{"media", "A4"}};
        // The collate option comes from the default of PrintChoice, which printerChoice leaves
        // alone; it shows up here because there is more than one copy.
        QTest::newRow("pages 2 to 3, twice, Letter")
            << printerChoice(2, "2-3", "Letter")
            << Options{{"copies", "2"}, {"collate", "true"}, {"page-ranges", "2-3"}, {"media", "Letter"}};
        // Moves the fields away from their defaults together, so a field dropped on the way to the
        // options shows as a missing entry. The jobOptions pairs are expected to come out beside
        // the translated ones under their own names.
        PrintChoice every = printerChoice(3, "1-2,4", "A5");
        every.collate = false;
        every.pageSet = PrintChoice::PageSet::Odd;
        every.reverse = true;
        every.landscape = true;
        every.sides = PrintChoice::Sides::LongEdge;
        every.grayscale = true;
        every.jobOptions = {{"number-up", "2"}, {"number-up-layout", "lrtb"}, {"job-hold-until", "night"}};
        QTest::newRow("every choice of the dialog")
            << every
            << Options{{"copies", "3"},         {"collate", "false"},
                       {"page-ranges", "1-2,4"}, {"page-set", "odd"},
                       {"outputorder", "reverse"}, {"media", "A5"},
                       {"orientation-requested", "4"}, {"sides", "two-sided-long-edge"},
                       {"print-color-mode", "monochrome"}, {"number-up", "2"},
                       {"number-up-layout", "lrtb"}, {"job-hold-until", "night"}};
    }

    void theDocumentGoesAsItIsWithTheChosenOptions()
    {
        QFETCH(PrintChoice, choice);
        QFETCH(Options, options);
        const QByteArray pdf = pdfOf(4);
        FakeChooser chooser;
        chooser.answer = choice;
        RecordingTarget target;
        QVERIFY(isPrinted(printPdf(pdf, "Fee_Slip.pdf", "A4", chooser, target)));
        QCOMPARE(chooser.pageCount, 4);
        // Four pages go out even in the row that asks for pages 2 to 3: for a printer the
        // selection travels as the page-ranges option and the bytes are not cut down.
        QCOMPARE(target.sent, QList<QByteArray>{pdf});
        // Translates the choice as it reached the target, not the one the chooser gave, so a field
        // lost inside printPdf would fail here too. The comparison above has already ensured that
        // there is an entry 0.
        QCOMPARE(cupsOptions(target.choices.at(0)), options);
    }

    void whatIsNotAPdfIsNeverOffered_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("nothing") << QByteArray();
        QTest::newRow("an HTML page") << QByteArray("<html><body>Service Unavailable</body></html>");
        // The first 200 bytes still begin like a PDF but lack the cross-reference data at its end,
        // so looking at the header alone would not be enough to turn it down.
        QTest::newRow("a PDF cut short") << pdfOf(3).left(200);
    }

    void whatIsNotAPdfIsNeverOffered()
    {
        QFETCH(QByteArray, bytes);
        FakeChooser chooser;
        // The chooser would say yes, so an empty target cannot be put down to a cancelled dialog.
        chooser.answer = printerChoice();
        RecordingTarget target;
        const PrintOutcome outcome = printPdf(bytes, "ID_Card.pdf", "A4", chooser, target);
        QCOMPARE(outcome.kind, PrintOutcome::Kind::Failed);
        QCOMPARE(outcome.message, QString("This document cannot be printed: it is not a readable PDF."));
        QCOMPARE(chooser.asked, 0);
        QVERIFY(target.sent.isEmpty());
    }

    void aCancelledDialogSendsNothing()
    {
        // The answer stays empty, which is how a chooser reports Cancel.
        FakeChooser chooser;
        RecordingTarget target;
        const PrintOutcome outcome = printPdf(pdfOf(1), "x.pdf", "A4", chooser, target);
        QCOMPARE(outcome.kind, PrintOutcome::Kind::Cancelled);
        QVERIFY(outcome.message.isEmpty());
        // One question shows that the document passed the check for a readable PDF and that the
        // job ended at the dialog.
        QCOMPARE(chooser.asked, 1);
        QVERIFY(target.sent.isEmpty());
    }

    void aRefusalOfThePrintSystemIsNotPrinted()
    {
        FakeChooser chooser;
        chooser.answer = printerChoice();
        RecordingTarget target;
        target.failure = QStringLiteral("The document was not printed: The printer or class does not exist.");
        const PrintOutcome outcome = printPdf(pdfOf(1), "x.pdf", "A4", chooser, target);
        QCOMPARE(outcome.kind, PrintOutcome::Kind::Failed);
        QCOMPARE(outcome.message, target.failure);
        // One entry: the document did reach the target, and a refusal does not lead to a second
        // attempt.
        QCOMPARE(target.sent.size(), 1);
    }

    void printingToAFileWritesThePdfAsItIs()
    {
        QTemporaryDir dir;
        const QByteArray pdf = pdfOf(5);
        FakeChooser chooser;
        chooser.answer = PrintChoice{};
        // With outputFile set the job goes to that path instead of a printer. No pages, order or
        // copies are chosen, so the file must equal the source byte for byte rather than be a PDF
        // written anew.
        chooser.answer->outputFile = dir.filePath("report.pdf");
        QVERIFY(isPrinted(printPdf(pdf, "report.pdf", "A4", chooser, systemTarget())));
        QFile file(dir.filePath("report.pdf"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), pdf);
    }

    // A printer the print system does not have (or no print system at all) is a failure with
    // the print system's reason, never a success.
    void thePrintSystemsRefusalIsNamed()
    {
        PrintChoice choice = printerChoice();
        choice.printer = QStringLiteral("zorvane-no-such-printer");
        // The cancel flag that send watches; it stays 0 here, so the failure can only come from
        // the print system.
        const std::atomic<int> cancelled{0};
        const QString failure = systemTarget().send(pdfOf(1), QStringLiteral("x.pdf"), choice, cancelled);
        QVERIFY(failure.startsWith("The document was not printed: "));
        // Guards against a message built from the status of a call that went well, which would
        // read as a refusal with "successful-ok" for its reason.
        QVERIFY2(!failure.contains("Success") && !failure.contains("successful-ok"), qPrintable(failure));
    }

    // The rows apply to a document of five pages. The page set travels as an int and is cast back
    // in the test, which spares the enum a metatype of its own.
    void theChosenPagesInTheirOrder_data()
    {
        QTest::addColumn<QString>("ranges");
        QTest::addColumn<int>("pageSet");
        QTest::addColumn<bool>("reverse");
        QTest::addColumn<int>("copies");
        QTest::addColumn<bool>("collate");
        QTest::addColumn<QList<int>>("pages");
        const int all = int(PrintChoice::PageSet::All);
        const int odd = int(PrintChoice::PageSet::Odd);
        const int even = int(PrintChoice::PageSet::Even);
        QTest::newRow("every page") << "" << all << false << 1 << true << QList<int>{1, 2, 3, 4, 5};
        QTest::newRow("pages 2 to 3") << "2-3" << all << false << 1 << true << QList<int>{2, 3};
        // The range gives 2, 3, 4, 5, of which 3 and 5 have odd numbers. Counting by position
        // within the range would give 2 and 4 instead.
        QTest::newRow("odd pages of 2 to 5, by the document's numbers") << "2-5" << odd << false << 1 << true
                                                                        << QList<int>{3, 5};
        QTest::newRow("even pages") << "" << even << false << 1 << true << QList<int>{2, 4};
        // Collated copies repeat the whole run, 1, 2 and then 1, 2 again; without collation, as in
        // the next row, each page is repeated in its place.
        QTest::newRow("two collated copies") << "1-2" << all << false << 2 << true << QList<int>{1, 2, 1, 2};
        QTest::newRow("two copies not collated") << "1-2" << all << false << 2 << false << QList<int>{1, 1, 2, 2};
        // The ranges are spread out to 1, 3, 4 first and the result is turned round, so the pages
        // within 3-4 change places as well.
        QTest::newRow("last page first") << "1,3-4" << all << true << 1 << true << QList<int>{4, 3, 1};
        QTest::newRow("a range past the end is cut") << "4-9" << all << false << 1 << true << QList<int>{4, 5};
        QTest::newRow("open range") << "4-" << all << false << 1 << true << QList<int>{4, 5};
        // A range that lies wholly past the end gives an empty list. It must not fall back to the
        // whole document, as an empty range string does.
        QTest::newRow("nothing left") << "7-9" << all << false << 1 << true << QList<int>{};
    }
    void theChosenPagesInTheirOrder()
    {
        QFETCH(QString, ranges);
        QFETCH(int, pageSet);
        QFETCH(bool, reverse);
        QFETCH(int, copies);
        QFETCH(bool, collate);
        QFETCH(QList<int>, pages);
        PrintChoice choice;
        choice.pageRanges = ranges;
        choice.pageSet = PrintChoice::PageSet(pageSet);
        choice.reverse = reverse;
        choice.copies = copies;
        choice.collate = collate;
        QCOMPARE(selectedPages(choice, 5), pages);
    }

    // "Print to File" with pages 2 to 3 writes those pages and no others, in the chosen order.
    void printingToAFileWritesTheChosenPagesOnly()
    {
        QTemporaryDir dir;
        FakeChooser chooser;
        chooser.answer = PrintChoice{};
        chooser.answer->outputFile = dir.filePath("pages.pdf");
        chooser.answer->pageRanges = "2-3";
        // Ranges and order together: 2-3 becomes 2, 3 and then 3, 2, so the first page of the
        // written file must carry the text of source page 3.
        chooser.answer->reverse = true;
        QVERIFY(isPrinted(printPdf(pdfOf(5), "pages.pdf", "A4", chooser, systemTarget())));
        QPdfDocument written;
        QCOMPARE(written.load(dir.filePath("pages.pdf")), QPdfDocument::Error::None);
        QCOMPARE(written.pageCount(), 2);
        // The text is trimmed because extraction may add white space around the line that was
        // drawn.
        QCOMPARE(written.getAllText(0).text().trimmed(), QString("Fee slip, page 3"));
        QCOMPARE(written.getAllText(1).text().trimmed(), QString("Fee slip, page 2"));
    }

    // A file to print to in a folder that is gone is a failure that names the file and why.
    void aFileInAVanishedFolderIsAFailureWithItsReason()
    {
        QTemporaryDir dir;
        // The folder "gone" is never created, so the temporary directory exists but the file
        // cannot be opened for writing.
        const QString path = dir.filePath("gone/report.pdf");
        FakeChooser chooser;
        chooser.answer = PrintChoice{};
        chooser.answer->outputFile = path;
        const PrintOutcome outcome = printPdf(pdfOf(2), "report.pdf", "A4", chooser, systemTarget());
        QCOMPARE(outcome.kind, PrintOutcome::Kind::Failed);
        // The part after the path is the reason given by the system and varies between machines,
        // so only the fixed beginning is compared.
        QVERIFY2(outcome.message.startsWith("The document was not written to " + path + ": "), qPrintable(outcome.message));
        QVERIFY(!QFile::exists(path));
    }

    // Cancel on the "Looking for printers" sign, pressed as it shows: no print dialog follows and
    // nothing is printed, even when the print system had answered (here: refused at once) before
    // the sign went.
    void cancelOnTheLookingSignIsHeldEvenWhenThePrintSystemAnswered()
    {
        // Listening without a port number takes a free one from the system, and the end of the
        // scope closes it again. A connection to it is then refused at once, the quick answer that
        // this test needs.
        quint16 closedPort = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            closedPort = probe.serverPort();
        }
        const QByteArray previousServer = qgetenv("CUPS_SERVER");
        // CUPS reads its server from this variable, so it has to be set before printPdf starts the
        // look-up.
        qputenv("CUPS_SERVER", "127.0.0.1:" + QByteArray::number(closedPort));
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Installed on the application, this filter sees an event before the widget it is meant
        // for, and so acts at the very moment a dialog is shown.
        struct CancelAsShown : QObject {
            bool signSeen = false;
            bool dialogShown = false;
            bool eventFilter(QObject* watched, QEvent* event) override
            {
                if (event->type() != QEvent::Show)
                    return false;
                // QPrintDialog is a QDialog as well, so it has to be tested first; in the other
                // order it could be taken for the sign.
                if (auto* dialog = qobject_cast<QPrintDialog*>(watched)) {
                    dialogShown = true;
                    // The dialog is still being shown at this point, so the rejection waits for
                    // the next turn of the event loop. Without it an unexpected print dialog would
                    // stay open and the test would hang instead of failing.
                    QTimer::singleShot(0, dialog, &QDialog::reject);
                } else if (auto* sign = qobject_cast<QDialog*>(watched); sign && !signSeen) {
                    signSeen = true;
                    // The look-up, which meets a refusal at once, ends before the press: the
                    // window's thread is held here, so the sign is still up when it comes.
                    QThread::msleep(300);
                    QTest::keyClick(sign, Qt::Key_Escape);
                }
                // Nothing is swallowed: the sign and the dialog still receive their own show
                // event.
                return false;
            }
        } canceller;
        qApp->installEventFilter(&canceller);
        const PrintOutcome outcome = printPdf(pdfOf(2), "Income_Map.pdf", "A4", dialogChooser(), systemTarget());
        qApp->removeEventFilter(&canceller);
        // Put back before the checks, because a failing QVERIFY or QCOMPARE returns from the
        // function and would leave later tests with the closed port.
        qputenv("CUPS_SERVER", previousServer);

        QVERIFY(canceller.signSeen);
        QVERIFY(!canceller.dialogShown);
        QCOMPARE(outcome.kind, PrintOutcome::Kind::Cancelled);
        QVERIFY(!QApplication::activeModalWidget());
    }

    // A print server that accepts and never answers: the window keeps running behind a busy sign
    // with Cancel, which ends the wait at once; left alone, the send fails after the silence limit
    // with a message that says so.
    void aSilentPrintServerHoldsNothing_data()
    {
        // With throughTheDialog false the fake chooser answers at once and the silence is met
        // while sending; with true the real chooser meets it while it looks for printers.
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("throughTheDialog");
        QTest::newRow("sending: the user cancels") << true << false;
        QTest::newRow("sending: the user waits") << false << false;
        // The system's print dialog asks the print system for its printers before it opens.
        QTest::newRow("looking for printers: the user cancels") << true << true;
        QTest::newRow("looking for printers: the user waits") << false << true;
    }
    void aSilentPrintServerHoldsNothing()
    {
        QFETCH(bool, cancel);
        QFETCH(bool, throughTheDialog);
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QList<QTcpSocket*> held;  // accepted, read from and answered never
        connect(&silent, &QTcpServer::newConnection, this, [&] {
            // One signal may stand for several waiting connections, hence the loop. The sockets
            // are kept open, since closing one would end the silence; a filled list also tells the
            // watcher that a client has connected.
            while (QTcpSocket* socket = silent.nextPendingConnection())
                held << socket;
        });
        const QByteArray server = "127.0.0.1:" + QByteArray::number(silent.serverPort());
        const QByteArray previousServer = qgetenv("CUPS_SERVER");
        qputenv("CUPS_SERVER", server);
        const auto previousLimit = silenceLimit();
        // With Cancel the limit is 60 seconds, far beyond the 10 seconds allowed below, so a quick
        // end can only come from the key press. Otherwise it is 1.5 seconds, the figure the
        // expected message names.
        setSilenceLimit(cancel ? std::chrono::milliseconds(60000) : std::chrono::milliseconds(1500));

        // The window: a line that takes typing, and a clock that shows the event loop turning.
        QWidget window;
        auto* line = new QLineEdit(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QElapsedTimer clock;
        qint64 last = 0;
        qint64 widest = 0;
        QTimer ticker;
        ticker.setInterval(5);
        // Keeps the longest gap between two ticks. If the window's thread were blocked from 5 ms
        // to 1505 ms, the next tick would record 1500, over the limit of 1000 checked at the end.
        connect(&ticker, &QTimer::timeout, this, [&] {
            widest = std::max(widest, clock.elapsed() - last);
            last = clock.elapsed();
        });

        FakeChooser chooser;
        chooser.answer = printerChoice();
        bool signSeen = false;
        bool dialogShown = false;
        QString typedBehind;
        QTimer watcher;
        watcher.setInterval(20);
        // Runs from the event loop that turns inside printPdf, which has not returned yet; this is
        // the test's way to act while the sign is up.
        connect(&watcher, &QTimer::timeout, this, [&] {
            auto* sign = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (qobject_cast<QPrintDialog*>(sign)) {
                // No print dialog is expected in these rows. It is noted for the check below and
                // dismissed at once, so that its appearance fails the test rather than stalls it.
                dialogShown = true;
                sign->reject();
                return;
            }
            // Waits until the server holds a connection, so that Cancel arrives while a request is
            // really pending, and acts on the sign once.
            if (signSeen || !sign || !sign->isVisible() || held.isEmpty())
                return;
            signSeen = true;
            // The sign stands over the window: it is modal and offers Cancel.
            QCOMPARE(sign->windowModality(), Qt::ApplicationModal);
            QPushButton* cancelButton = nullptr;
            for (QPushButton* button : sign->findChildren<QPushButton*>())
                if (button->text() == "Cancel")
                    cancelButton = button;
            QVERIFY(cancelButton && cancelButton->isEnabled());
            typedBehind = line->text();
            if (cancel)
                QTest::keyClick(sign, Qt::Key_Escape);
        });
        clock.start();
        ticker.start();
        watcher.start();
        const PrintOutcome outcome = printPdf(pdfOf(2), "Income_Map.pdf", "A4",
                                              throughTheDialog ? dialogChooser() : static_cast<PrintChooser&>(chooser),
                                              systemTarget());
        const qint64 took = clock.elapsed();
        ticker.stop();
        watcher.stop();
        // The server and the limit are shared by the whole process, so they are restored before
        // the first check that could leave the function.
        qputenv("CUPS_SERVER", previousServer);
        setSilenceLimit(previousLimit);
        qDeleteAll(held);

        QVERIFY(signSeen);
        QVERIFY(!dialogShown);
        QVERIFY(typedBehind.isEmpty());
        // The window's loop kept turning all along (generous for a machine with every core busy).
        QVERIFY2(widest < 1000, qPrintable(QString("held for %1 ms").arg(widest)));
        QVERIFY(!QApplication::activeModalWidget());
        if (cancel) {
            QCOMPARE(outcome.kind, PrintOutcome::Kind::Cancelled);
            QVERIFY(outcome.message.isEmpty());
            QVERIFY2(took < 10000, qPrintable(QString("took %1 ms").arg(took)));
        } else {
            QCOMPARE(outcome.kind, PrintOutcome::Kind::Failed);
            QCOMPARE(outcome.message,
                     QString("The document was not printed: the print system did not answer for 1.5 seconds."));
            // The lower bound shows that the wait was not given up early; the upper one leaves
            // room for a slow machine.
            QVERIFY2(took >= 1500 && took < 15000, qPrintable(QString("took %1 ms").arg(took)));
        }
    }

    // The document is sent on a worker: the window's timers run meanwhile, and a second print
    // started from the window then is refused rather than sent beside the first.
    void theWindowRunsWhileTheDocumentIsSent()
    {
        const QByteArray pdf = pdfOf(2);
        FakeChooser chooser;
        chooser.answer = printerChoice();
        RecordingTarget target;
        QSemaphore released;
        PrintOutcome second;
        // Holds the first send open until the second print has had its answer. The limit of 10
        // seconds lets the test go on, and fail, should the window's loop not turn meanwhile.
        target.whileSending = [&released] { released.tryAcquire(1, 10000); };
        // Queued before the first print starts, so it fires once printPdf turns the event loop
        // while it waits for its worker.
        QTimer::singleShot(0, [&] {
            RecordingTarget other;
            second = printPdf(pdf, "again.pdf", "A4", chooser, other);
            // Comes after the second call has returned, so the two really overlap; releasing
            // earlier could let the first send finish and the second be accepted.
            released.release();
        });
        QVERIFY(isPrinted(printPdf(pdf, "first.pdf", "A4", chooser, target)));
        QCOMPARE(second.kind, PrintOutcome::Kind::Failed);
        QCOMPARE(second.message, QString("Another document is still being sent to the printer."));
        QCOMPARE(target.sent.size(), 1);
    }
};

QTEST_MAIN(PdfPrintingTest)
#include "tst_pdf_printing.moc"
