// A grid report's rows as office staff meet them: counted, searched and paged on the client
// with serials from the whole answer, and an exported file saved, cancelled or failing.
#include "features/admin/reports/report_results.h"
#include "shared/admin_ui/adaptive_data_table.h"
#include "shared/admin_ui/snack.h"
#include "support/fake_file_dialogs.h"
#include "support/task_result.h"
#include "support/test_theme.h"
#include "support/messages_said.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace zorvane;
using zorvane::testing::FakeFileDialogs;
using zorvane::testing::runTask;

namespace {

// `count` rows of "Student <n>" and "Class <n % 3>", n counting from 1.
GridReportResult reportRows(int count, bool serialNo = true)
{
    GridReportResult result;
    result.title = "Student List";
    result.serialNo = serialNo;
    result.columns = {ReportColumn{"Name"}, ReportColumn{"Class"}};
    // Counting from 1 puts "Class 0" on every third row: of ten rows, numbers 3, 6 and 9 get it,
    // which are the indexes 2, 5 and 8 that the "any cell" search expects.
    for (int i = 1; i <= count; ++i)
        result.rows << QStringList{QStringLiteral("Student %1").arg(i), QStringLiteral("Class %1").arg(i % 3)};
    return result;
}

// Reads one row as the table holds it now, so `row` counts within the current page, not within the
// whole answer. With serial numbers on, the serial is the first cell.
QStringList gridCells(const ReportGridTable& grid, int row)
{
    QStringList cells;
    for (const TableCell& cell : grid.table()->rows().at(row).cells)
        cells << cell.text;
    return cells;
}

}  // namespace

class ReportResultsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> host;

    // Puts the grid into a shown host, because the tests ask isVisible(), which is false for
    // anything inside a hidden window. The layout hands the grid to the host, so the returned
    // pointer lives only until the next show() or cleanup().
    ReportGridTable* show(GridReportResult result)
    {
        host = std::make_unique<QWidget>();
        host->resize(1000, 700);
        // 50 is the page size: 50 rows still fit one page, 51 need two, and 160 need four.
        auto* grid = new ReportGridTable(std::move(result), 50);
        auto* layout = new QVBoxLayout(host.get());
        layout->addWidget(grid);
        host->show();
        return grid;
    }

private slots:
    void initTestCase() { zorvane::testing::installTestTheme(); }
    void cleanup() { host.reset(); }

    void countsAndPages_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("pager");
        QTest::addColumn<bool>("empty");
        QTest::newRow("none") << 0 << "Student List - 0 rows" << 0 << false << true;
        QTest::newRow("one") << 1 << "Student List - 1 row" << 1 << false << false;
        QTest::newRow("two") << 2 << "Student List - 2 rows" << 2 << false << false;
        QTest::newRow("a full page") << 50 << "Student List - 50 rows" << 50 << false << false;
        // The smallest answer that needs a pager; 50 of its rows stand on the first page.
        QTest::newRow("one more") << 51 << "Student List - 51 rows" << 50 << true << false;
    }
    void countsAndPages()
    {
        QFETCH(int, rows);
        QFETCH(QString, title);
        QFETCH(int, shown);
        QFETCH(bool, pager);
        QFETCH(bool, empty);
        ReportGridTable* grid = show(reportRows(rows));
        QCOMPARE(grid->titleLine()->text(), title);
        QCOMPARE(int(grid->table()->rows().size()), shown);
        QCOMPARE(grid->pager()->isVisible(), pager);
        QCOMPARE(grid->emptyLine()->isVisible(), empty);
        QVERIFY(!grid->truncatedNotice());
        // Only the 51-row case goes on from here to turn the page; the others have no pager to
        // click.
        if (!pager)
            return;
        QCOMPARE(grid->pageLine()->text(), QString("Page 1 of 2"));
        QVERIFY(!grid->previousButton()->isEnabled());
        QTest::mouseClick(grid->nextButton(), Qt::LeftButton);
        QCOMPARE(grid->pageLine()->text(), QString("Page 2 of 2"));
        QCOMPARE(grid->table()->rows().size(), size_t(1));
        // The serial runs on across pages: the only row of page two has index 0 there but serial
        // 51, and 51 % 3 gives "Class 0".
        QCOMPARE(gridCells(*grid, 0), QStringList({"51", "Student 51", "Class 0"}));
        QVERIFY(!grid->nextButton()->isEnabled());
        QVERIFY(grid->previousButton()->isEnabled());
    }

    void searching_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<int>>("matches");
        // The expected numbers are zero-based indexes into the rows, not serials, so "Student 7"
        // is 6.
        QTest::newRow("case and blanks do not count") << "  STUDENT 7 " << QList<int>({6});
        QTest::newRow("any cell") << "class 0" << QList<int>({2, 5, 8});
        // A query of blanks counts as no query, so it keeps all ten rows instead of looking for
        // spaces.
        QTest::newRow("blanks only match all") << "   " << QList<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
        QTest::newRow("no match") << "zebra" << QList<int>();
    }
    void searching()
    {
        QFETCH(QString, query);
        QFETCH(QList<int>, matches);
        const QList<int> found = ReportGridTable::matches(reportRows(10), query);
        QCOMPARE(found, matches);
    }

    void aFoundRowKeepsItsSerialAndTypingGoesBackToTheFirstPage()
    {
        ReportGridTable* grid = show(reportRows(160));
        QTest::mouseClick(grid->nextButton(), Qt::LeftButton);
        QTest::mouseClick(grid->nextButton(), Qt::LeftButton);
        // page() counts from 0 while the page line counts from 1, so two clicks on Next give 2.
        QCOMPARE(grid->page(), 2);
        QTest::keyClicks(grid->searchBox(), "student 37");
        // One match fills only the first page; staying on page index 2 would leave the table with
        // nothing to show.
        QCOMPARE(grid->page(), 0);
        QCOMPARE(grid->titleLine()->text(), QString("Student List - 1 row"));
        // The serial stays 37, the row's place in the whole answer, although it is now the first
        // row shown.
        QCOMPARE(gridCells(*grid, 0), QStringList({"37", "Student 37", "Class 1"}));
        QVERIFY(!grid->pager()->isVisible());
    }

    void shortAndLongRowsFitTheColumns()
    {
        // Without serials the cells are the report's own columns only, so the column count below
        // is exactly 2.
        GridReportResult result = reportRows(0, false);
        result.rows << QStringList{"Ali"} << QStringList{"Sara", "Class 2", "extra"};
        ReportGridTable* grid = show(result);
        QCOMPARE(int(grid->table()->columns().size()), 2);
        // A missing cell is filled with empty text, and in the next row the third value is
        // dropped, as there is no column for it.
        QCOMPARE(gridCells(*grid, 0), QStringList({"Ali", ""}));
        QCOMPARE(gridCells(*grid, 1), QStringList({"Sara", "Class 2"}));
    }

    void theTruncatedNoticeStaysWhenNothingMatches()
    {
        GridReportResult result = reportRows(3);
        result.truncated = true;
        ReportGridTable* grid = show(result);
        QTest::keyClicks(grid->searchBox(), "zebra");
        // The notice is about the whole answer, so a search that leaves no rows must not take it
        // away.
        QVERIFY(grid->truncatedNotice()->isVisible());
        QCOMPARE(grid->truncatedNotice()->text(), ReportGridTable::kTruncated);
        QCOMPARE(grid->titleLine()->text(), QString("Student List - 0 rows"));
        QVERIFY(grid->emptyLine()->isVisible());
        QCOMPARE(grid->emptyLine()->text(), QString("No data available in table"));
        QVERIFY(!grid->pager()->isVisible());
    }

    // ---- Saving an export -----------------------------------------------------------------

    void savingAFile_data()
    {
        QTest::addColumn<QString>("outcome");  // "save", "cancel", "fail"
        QTest::addColumn<QStringList>("snacks");
        QTest::newRow("saved") << "save" << QStringList({"Saved to /home/office/Fee_Card.xlsx"});
        QTest::newRow("cancelled: nothing written, nothing said") << "cancel" << QStringList();
        QTest::newRow("write fails") << "fail" << QStringList({"error: Could not save the file."});
    }
    void savingAFile()
    {
        QFETCH(QString, outcome);
        QFETCH(QStringList, snacks);
        auto dialogs = FakeFileDialogs::install();
        if (outcome == "cancel")
            dialogs->cancelSave();
        else
            dialogs->answerSave("/home/office/Fee_Card.xlsx");
        // The dialog still answers with a path here; only the write after it fails. The reason
        // "Disk full" is not part of the message expected.
        if (outcome == "fail")
            dialogs->saveFailure = QString("Disk full");
        host = std::make_unique<QWidget>();
        host->show();
        QStringList shown;
        // Recording starts before the task runs, or a message shown during it would be missed.
        zorvane::testing::recordMessages(host.get(), shown);
        runTask(saveReportFile(host.get(), QByteArray("PK\x03\x04"), "Fee_Card.xlsx"));
        QCOMPARE(dialogs->saves.size(), 1);
        QCOMPARE(dialogs->saves.first().suggestedName, QString("Fee_Card.xlsx"));
        // `saves` counts the dialogs asked for and `written` the files that came of them, so
        // cancel and failure both give 1 and 0.
        QCOMPARE(dialogs->written.size(), outcome == "save" ? 1 : 0);
        if (!snacks.isEmpty())
            QTRY_COMPARE(shown, snacks);
        QCOMPARE(shown, snacks);
        // The fake is installed for the whole process, so it is taken out again before the next
        // row installs its own.
        FileDialogs::install(nullptr);
    }
};

// The test class has Q_OBJECT in a .cpp file, so the generated moc file must be included below the
// class.
QTEST_MAIN(ReportResultsTest)
#include "tst_report_results.moc"
