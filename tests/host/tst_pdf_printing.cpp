// Printing hands the PDF itself to the print system: what the dialog chose travels as options,
// the bytes arrive untouched, what is not a PDF is never offered, and the window keeps running
// while the document is sent.
#include "plugins/pdf_printing.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace zorvane::printing;

namespace {

QByteArray pdfOf(int pages)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        for (int page = 0; page < pages; ++page) {
            if (page > 0)
                writer.newPage();
            painter.drawText(QPointF(200, 200), QStringLiteral("Fee slip, page %1").arg(page + 1));
        }
    }
    return buffer.data();
}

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

struct RecordingTarget : PrintTarget {
    QList<QByteArray> sent;
    QList<PrintChoice> choices;
    QString failure;
    std::function<void()> whileSending;
    QString send(const QByteArray& pdf, const QString&, const PrintChoice& choice) override
    {
        if (whileSending)
            whileSending();
        sent.append(pdf);
        choices.append(choice);
        return failure;
    }
};

PrintChoice printerChoice(int copies = 1, int first = 0, int last = 0, QString media = QStringLiteral("A4"))
{
    PrintChoice choice;
    choice.printer = QStringLiteral("Office");
    choice.copies = copies;
    choice.firstPage = first;
    choice.lastPage = last;
    choice.media = std::move(media);
    return choice;
}

using Options = QList<std::pair<QByteArray, QByteArray>>;

}  // namespace

Q_DECLARE_METATYPE(zorvane::printing::PrintChoice)

class PdfPrintingTest : public QObject {
    Q_OBJECT

private slots:
    void theDocumentGoesAsItIsWithTheChosenOptions_data()
    {
        QTest::addColumn<PrintChoice>("choice");
        QTest::addColumn<Options>("options");
        QTest::newRow("every page once") << printerChoice() << Options{{"media", "A4"}};
        QTest::newRow("pages 2 to 3, twice, Letter")
            << printerChoice(2, 2, 3, "Letter") << Options{{"copies", "2"}, {"page-ranges", "2-3"}, {"media", "Letter"}};
    }

    void theDocumentGoesAsItIsWithTheChosenOptions()
    {
        QFETCH(PrintChoice, choice);
        QFETCH(Options, options);
        const QByteArray pdf = pdfOf(4);
        FakeChooser chooser;
        chooser.answer = choice;
        RecordingTarget target;
        QVERIFY(printPdf(pdf, "Fee_Slip.pdf", "A4", chooser, target));
        QCOMPARE(chooser.pageCount, 4);
        QCOMPARE(target.sent, QList<QByteArray>{pdf});
        QCOMPARE(cupsOptions(target.choices.at(0)), options);
    }

    void whatIsNotAPdfIsNeverOffered_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("nothing") << QByteArray();
        QTest::newRow("an HTML page") << QByteArray("<html><body>Service Unavailable</body></html>");
        QTest::newRow("a PDF cut short") << pdfOf(3).left(200);
    }

    void whatIsNotAPdfIsNeverOffered()
    {
        QFETCH(QByteArray, bytes);
        FakeChooser chooser;
        chooser.answer = printerChoice();
        RecordingTarget target;
        QVERIFY(!printPdf(bytes, "ID_Card.pdf", "A4", chooser, target));
        QCOMPARE(chooser.asked, 0);
        QVERIFY(target.sent.isEmpty());
    }

    void aCancelledDialogSendsNothing()
    {
        FakeChooser chooser;
        RecordingTarget target;
        QVERIFY(!printPdf(pdfOf(1), "x.pdf", "A4", chooser, target));
        QCOMPARE(chooser.asked, 1);
        QVERIFY(target.sent.isEmpty());
    }

    void aRefusalOfThePrintSystemIsNotPrinted()
    {
        FakeChooser chooser;
        chooser.answer = printerChoice();
        RecordingTarget target;
        target.failure = QStringLiteral("The printer or class does not exist.");
        QVERIFY(!printPdf(pdfOf(1), "x.pdf", "A4", chooser, target));
        QCOMPARE(target.sent.size(), 1);
    }

    void printingToAFileWritesThePdfAsItIs()
    {
        QTemporaryDir dir;
        const QByteArray pdf = pdfOf(5);
        FakeChooser chooser;
        chooser.answer = PrintChoice{};
        chooser.answer->outputFile = dir.filePath("report.pdf");
        QVERIFY(printPdf(pdf, "report.pdf", "A4", chooser, systemTarget()));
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
        const QString failure = systemTarget().send(pdfOf(1), QStringLiteral("x.pdf"), choice);
        QVERIFY(!failure.isEmpty());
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
        bool second = true;
        target.whileSending = [&released] { released.tryAcquire(1, 10000); };
        QTimer::singleShot(0, [&] {
            RecordingTarget other;
            second = printPdf(pdf, "again.pdf", "A4", chooser, other);
            released.release();
        });
        QVERIFY(printPdf(pdf, "first.pdf", "A4", chooser, target));
        QVERIFY(!second);
        QCOMPARE(target.sent.size(), 1);
    }
};

QTEST_MAIN(PdfPrintingTest)
#include "tst_pdf_printing.moc"
