// Printing is offered only where a print service is installed, and an installed one serves until
// it is removed.
#include "shared/admin_ui/pdf_printer.h"
#include "support/fake_pdf_printer.h"

#include <QtTest>

using namespace zorvane;

class PdfPrinterTest : public QObject {
    Q_OBJECT

private slots:
    void withoutAServiceNothingPrints()
    {
        PdfPrinter::install(nullptr);
        QVERIFY(!PdfPrinter::current().canPrint());
        QVERIFY(PdfPrinter::current().printPdf("%PDF-1.4", "x.pdf").failed());
    }

    void anInstalledPrinterServesUntilRemoved()
    {
        auto fake = testing::FakePdfPrinter::install();
        QVERIFY(PdfPrinter::current().canPrint());
        QCOMPARE(PdfPrinter::current().printPdf("%PDF-1.4", "Fee_Slip.pdf").kind, PrintOutcome::Kind::Printed);
        QCOMPARE(fake->printed.size(), 1);
        QCOMPARE(fake->printed.first().name, QString("Fee_Slip.pdf"));
        PdfPrinter::install(nullptr);
        QVERIFY(!PdfPrinter::current().canPrint());
    }
};

QTEST_MAIN(PdfPrinterTest)
#include "tst_pdf_printer.moc"
