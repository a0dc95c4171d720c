// The plain result table and its pager as the criteria screens use them.
#include "shared/admin_ui/cell_painting.h"
#include "shared/admin_ui/grid_table.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <vector>

using namespace zorvane;

namespace {

// Tests GridTable and PagerBar the way a screen drives them: rows, selection and page state go in
// through setters, and the result is read back from the Qt model, the visible widgets, the
// callbacks and, for colours, the drawn pixels. The window's width chooses the layout, a table at
// 1000 and cards at 500. Widget tests build their own Window and put widgets in with add(), while
// the theme is installed once before them. Sizes that depend on a font are compared with
// QFontMetrics instead of fixed numbers. The functions linesShown and pagerText are tested without
// a window.
std::vector<GridTable::Row> rowsOf(int count)
{
    std::vector<GridTable::Row> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({TableCell(QStringLiteral("R-%1").arg(i)), TableCell(QStringLiteral("Name %1").arg(i))});
    return rows;
}

// The window is declared before the column because the column's initializer uses it; swapping them
// would hand the layout a window not yet constructed. Widgets added become children of the window
// and are deleted with it.
struct Window {
    QWidget window;
    QVBoxLayout* column = new QVBoxLayout(&window);
    explicit Window(int width)
    {
        window.resize(width, 800);
        window.show();
    }
    template <typename W>
    W* add(W* widget)
    {
        column->addWidget(widget);
        // The window is already on screen when the widget arrives, so it is shown explicitly.
        // Visibility can then be checked as soon as add() returns, without waiting for the event
        // loop.
        widget->show();
        return widget;
    }
};

}  // namespace

// QtTest runs each private slot as a test, and a slot ending in _data first fills the rows with
// which the slot of that name is repeated.
class GridTableTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Drops the messages about propagateSizeHints, which some platform plugins print for each
        // window, and passes everything else to the handler that was active before. The variable
        // is static because the handler must be a plain function: a lambda that captured it could
        // not be installed.
        static const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
                if (!message.contains(QLatin1String("propagateSizeHints")))
                    previous(type, context, message);
            });
        AdminTheme::instance().install();
    }

    void noRowsShowsOnlyTheText()
    {
        Window w(1000);
        auto* grid = w.add(new GridTable({"Reg. No", "Name"}, "Choose the criteria and press Search."));
        QVERIFY(grid->showsEmptyText());
        QVERIFY(grid->emptyLabel()->isVisible());
        QCOMPARE(grid->emptyLabel()->text(), QString("Choose the criteria and press Search."));
        // As plain text, a message with characters such as < is shown as written and not read as
        // markup.
        QCOMPARE(grid->emptyLabel()->textFormat(), Qt::PlainText);
        QVERIFY(!grid->table()->isVisible());

        grid->setRows(rowsOf(2));
        QVERIFY(!grid->showsEmptyText());
        QVERIFY(grid->table()->isVisible());
        // Without a selection there is no column of check boxes, so model column 1 is the second
        // header.
        QCOMPARE(grid->table()->tableView()->model()->headerData(1, Qt::Horizontal).toString(), QString("Name"));
        // A new text while rows are shown waits for a list without rows: the rows are not
        // built again (a screen sets both before its new rows).
        QSignalSpy resets(grid->table()->tableView()->model(), &QAbstractItemModel::modelReset);
        grid->setEmptyText("No student found.");
        // No reset means that the model kept its rows, and with them the state a view ties to
        // them, such as its scroll position.
        QCOMPARE(resets.size(), 0);
        QVERIFY(!grid->showsEmptyText());
        grid->setRows({});
        QCOMPARE(grid->emptyLabel()->text(), QString("No student found."));
        QVERIFY(grid->showsEmptyText());
    }

    // An empty set and no set are different: the first means that rows can be chosen and none is,
    // the second that there is nothing to choose. Two headers therefore give three model columns
    // with an empty set and two with nullopt.
    void emptySelectionStillHasCheckBoxes()
    {
        Window w(1000);
        auto* grid = w.add(new GridTable({"Reg. No", "Name"}));
        grid->setRows(rowsOf(3));
        grid->setSelection(std::set<int>{});
        auto* model = grid->table()->tableView()->model();
        QCOMPARE(model->columnCount(), 3);
        for (int row = 0; row < 3; ++row)
            QCOMPARE(model->index(row, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QVERIFY(grid->table()->tableView()->header()->hasCheckBox());

        grid->setSelection(std::nullopt);
        // The model is fetched from the view again, so the check does not depend on the same model
        // object surviving the change of selection.
        QCOMPARE(grid->table()->tableView()->model()->columnCount(), 2);
    }

    void selectionCallbacks()
    {
        Window w(1000);
        std::set<int> selected{1};
        QList<QPair<int, bool>> rowCalls;
        QList<bool> allCalls;
        auto* grid = w.add(new GridTable({"Reg. No", "Name"}));
        grid->setRows(rowsOf(3));
        grid->setSelection(selected, [&](int i, bool on) { rowCalls << qMakePair(i, on); },
                           [&](bool on) { allCalls << on; });
        auto* model = grid->table()->tableView()->model();
        QCOMPARE(model->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        // Acts as a click on the check box of the third row would. The callback gets the index of
        // the row as passed to setRows, counted from 0, and the new state.
        model->setData(model->index(2, 0), Qt::Checked, Qt::CheckStateRole);
        QCOMPARE(rowCalls, (QList<QPair<int, bool>>{{2, true}}));
        grid->table()->tableView()->header()->toggleCheckBox();
        // One row of three is selected, so the header's box is not fully checked and a toggle asks
        // for all of them.
        QCOMPARE(allCalls, QList<bool>{true});

        // Without callbacks a toggle does nothing.
        grid->setSelection(selected);
        model = grid->table()->tableView()->model();
        model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole);
        grid->table()->tableView()->header()->toggleCheckBox();
        QCOMPARE(rowCalls.size(), 1);
        QCOMPARE(allCalls.size(), 1);
    }

    void phoneCardsWithSelectAll()
    {
        Window w(500);
        QList<bool> allCalls;
        auto* grid = w.add(new GridTable({"Reg No", "Name", "Status"}));
        grid->setRows(rowsOf(2));
        // The empty braces leave out the callback for single rows; only the one for all rows is
        // needed here.
        grid->setSelection(std::set<int>{0, 1}, {}, [&](bool on) { allCalls << on; });
        QVERIFY(grid->table()->isPhoneLayout());
        QCheckBox* all = grid->table()->selectAllBox();
        QVERIFY(all->isVisible());
        QCOMPARE(all->checkState(), Qt::Checked);
        QTest::mouseClick(all, Qt::LeftButton);
        // Both rows are selected, so the box starts checked and a click asks to clear them all.
        QCOMPARE(allCalls, QList<bool>{false});
    }

    // A coloured text cell is drawn in its theme colour on wide windows and on phone cards;
    // other cells keep the table's text colour.
    void colouredTextCells_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("table") << 1000;
        QTest::newRow("cards") << 500;
    }
    void colouredTextCells()
    {
        QFETCH(int, width);
        Window w(width);
        auto* grid = w.add(new GridTable({"Code", "Status"}));
        // The pixel search wants the exact colour, but smoothed letter edges are mixed with the
        // background. Many wide bold letters give strokes with pixels of the pure colour inside.
        TableCell status(QStringLiteral("WWWWWWWWWWWW"));
        status.strong = true;
        status.color = ColorRole::Error;
        grid->setRows({{TableCell("R-1"), status}});
        const QAbstractItemModel* model = grid->table()->tableView()->model();
        QCOMPARE(model->index(0, 1).data(Qt::ForegroundRole).value<QBrush>().color(), colorOf(ColorRole::Error));
        // An invalid value leaves the choice of colour to the view, so a cell without a role of
        // its own keeps the table's text colour.
        QVERIFY(!model->index(0, 0).data(Qt::ForegroundRole).isValid());
        // Below 640 the grid shows cards. The view on screen has to be the one grabbed, since the
        // other would not show what the user sees.
        QWidget* view = width < 640 ? static_cast<QWidget*>(grid->table()->cardView())
                                    : static_cast<QWidget*>(grid->table()->tableView());
        QTRY_VERIFY(view->isVisible());
        const QImage image = view->grab().toImage();
        bool drawn = false;
        for (int y = 0; y < image.height() && !drawn; ++y)
            for (int x = 0; x < image.width() && !drawn; ++x)
                drawn = image.pixelColor(x, y) == colorOf(ColorRole::Error);
        QVERIFY(drawn);
    }

    // A note stands under its cell's text or pill in the muted colour, in a row tall enough
    // for both lines, on wide windows and on phone cards; screen readers read it after the text.
    void notesUnderTheText_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("pill");
        QTest::newRow("table, text") << 1000 << false;
        QTest::newRow("table, pill") << 1000 << true;
        QTest::newRow("cards, text") << 500 << false;
    }
    void notesUnderTheText()
    {
        QFETCH(int, width);
        QFETCH(bool, pill);
        Window w(width);
        auto* grid = w.add(new GridTable({"Student", "Status"}));
        TableCell student = pill ? TableCell::pillOf(QStringLiteral("Approved"), Tone::Success) : TableCell("Ayesha");
        student.note = QStringLiteral("WWWWWWWWWWWWWWWWWWWW");
        grid->setRows({{student, TableCell("Pending")}, {TableCell("Bilal"), TableCell("Pending")}});
        const QAbstractItemModel* model = grid->table()->tableView()->model();
        QCOMPARE(model->index(0, 0).data(Qt::AccessibleTextRole).toString(),
                 (pill ? QStringLiteral("Approved") : QStringLiteral("Ayesha")) + ", WWWWWWWWWWWWWWWWWWWW");
        QWidget* view = width < 640 ? static_cast<QWidget*>(grid->table()->cardView())
                                    : static_cast<QWidget*>(grid->table()->tableView());
        QTRY_VERIFY(view->isVisible());
        if (width >= 640) {
            auto* table = grid->table()->tableView();
            // The second row has no note, so it gives the height of a single line in the same
            // table.
            QVERIFY(table->rowHeight(0) > table->rowHeight(1));
            // A loose bound, since the note need not be drawn in the table's font. Half of twenty
            // Ws is still wider than "Ayesha" or "Approved", so a column measured by those texts
            // alone would not reach it.
            QVERIFY(table->columnWidth(0) >= QFontMetrics(table->font()).horizontalAdvance(student.note) / 2);
        }
        const QImage image = view->grab().toImage();
        bool drawn = false;
        for (int y = 0; y < image.height() && !drawn; ++y)
            for (int x = 0; x < image.width() && !drawn; ++x)
                drawn = image.pixelColor(x, y) == colorOf(ColorRole::Muted);
        QVERIFY(drawn);
    }

    // A text with a note gets at least the room the same text gets alone, so it is not cut.
    void aNotedTextIsNotCut()
    {
        Window w(1000);
        auto* noted = w.add(new GridTable({"Student", "Status"}));
        auto* plain = w.add(new GridTable({"Student", "Status"}));
        TableCell student(QStringLiteral("Ayesha Khan Siddiqui"));
        // The note is much shorter than the text, so the text decides the width. Both grids have
        // the same headers and the same second cell, which leaves the note as the only difference.
        student.note = QStringLiteral("R-1");
        noted->setRows({{student, TableCell("Pending")}});
        plain->setRows({{TableCell(student.text), TableCell("Pending")}});
        QTRY_VERIFY(noted->table()->tableView()->isVisible());
        QVERIFY(noted->table()->tableView()->columnWidth(0) >= plain->table()->tableView()->columnWidth(0));
    }

    // A column with a wrap width is never wider than that on a wide window, and a longer text
    // wraps onto as many lines as it needs, so nothing of it is cut; also when the column is
    // the last one, which the table stretches.
    // Rows made when shown are measured as those given whole, at the width the column gets.
    void aWrappingColumnGrowsItsRowsNotItsWidth_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("whenShown");
        QTest::newRow("between others") << 1 << false;
        QTest::newRow("the last, stretched") << 2 << false;
        QTest::newRow("between others, rows made when shown") << 1 << true;
        QTest::newRow("the last, rows made when shown") << 2 << true;
    }
    void aWrappingColumnGrowsItsRowsNotItsWidth()
    {
        QFETCH(int, column);
        QFETCH(bool, whenShown);
        constexpr int kWrap = 160;
        const QString message = QStringLiteral("Your child was absent today without leave. ").repeated(4).trimmed();
        Window w(1000);
        auto* grid = w.add(new GridTable({"Reg No", "Message", "Name"}));
        grid->setWrapWidth(column, kWrap);
        GridTable::Row shortRow{TableCell("R-1"), TableCell("Fee paid"), TableCell("Ali")};
        GridTable::Row longRow{TableCell("R-2"), TableCell("Fee paid"), TableCell("Sara")};
        // Only the column under test differs in length between the two rows, so a difference in
        // their heights comes from the wrapping there.
        longRow[std::size_t(column)] = TableCell(message);
        shortRow[std::size_t(column)] = TableCell("Fee paid");
        const std::vector<GridTable::Row> rows{shortRow, longRow};
        if (whenShown)
            grid->setRowSource(int(rows.size()), [rows](int index) { return rows.at(std::size_t(index)); });
        else
            grid->setRows(rows);
        QTableView* view = grid->table()->tableView();
        QTRY_VERIFY(view->isVisible());
        // Checked only between other columns: the last one is stretched over the space left in the
        // table and may come out wider than 160. For it the row heights below are what counts.
        if (column == 1)
            QVERIFY(view->columnWidth(1) <= kWrap);
        const QFontMetrics metrics(view->font());
        // The rectangle is far taller than the text, so its height sets no limit and the result is
        // the height of all wrapped lines at 160. Divided by the line spacing this gives their
        // number.
        const int lines = metrics.boundingRect(QRect(0, 0, kWrap, 10000), Qt::TextWordWrap, message).height()
                          / metrics.lineSpacing();
        // Guards the test itself: if a font made the message fit on a few lines, the height checks
        // would say little.
        QVERIFY2(lines >= 4, qPrintable(QString::number(lines)));
        QVERIFY(view->rowHeight(1) >= lines * metrics.lineSpacing());
        if (whenShown) {
            // As tall as the same row given whole, at the width the column gets, not as at the
            // width it had before its columns were measured.
            Window whole(1000);
            auto* given = whole.add(new GridTable({"Reg No", "Message", "Name"}));
            given->setWrapWidth(column, kWrap);
            given->setRows(rows);
            QTableView* givenView = given->table()->tableView();
            QTRY_VERIFY(givenView->isVisible());
            // The width is compared first because the height follows from it; with different
            // widths the heights could differ for a good reason.
            QCOMPARE(view->columnWidth(column), givenView->columnWidth(column));
            QCOMPARE(view->rowHeight(1), givenView->rowHeight(1));
        }
        // Half of the row's own height stands on both sides, so this asks for less than about four
        // line spacings. With a spacing of 20, a row of 78 passes and one of 79 fails. The long
        // row has at least four lines, so the short row cannot have taken its height.
        QVERIFY(view->rowHeight(0) < 2 * metrics.lineSpacing() + view->rowHeight(0) / 2);
        // The text is drawn wrapped, not cut short with an ellipsis.
        QCOMPARE(view->model()->index(1, column).data(Qt::DisplayRole).toString(), message);
    }

    // A column of at most two lines: a row of a long text is two lines tall, no more, the text
    // read whole.
    void aColumnOfTwoLinesHoldsItsRowsToThem()
    {
        constexpr int kWrap = 160;
        const QString message = QStringLiteral("Your child was absent today without leave. ").repeated(4).trimmed();
        Window w(1000);
        auto* grid = w.add(new GridTable({"Reg No", "Message"}));
        // The third argument is the most lines a row may show in this column.
        grid->setWrapWidth(1, kWrap, 2);
        grid->setRows({{TableCell("R-1"), TableCell(message)}});
        QTableView* view = grid->table()->tableView();
        QTRY_VERIFY(view->isVisible());
        const QFontMetrics metrics(view->font());
        QVERIFY(view->rowHeight(0) >= metrics.lineSpacing() + metrics.height());
        // Together with the check above this allows two lines and some padding but not a third
        // line: with a spacing and a font height of 20, from 40 to 59.
        QVERIFY2(view->rowHeight(0) < 3 * metrics.lineSpacing(), qPrintable(QString::number(view->rowHeight(0))));
        QCOMPARE(view->model()->index(0, 1).data(Qt::AccessibleTextRole).toString(), message);
    }

    // What such a column shows of a text 160 pixels wide: its lines, the last cut with an
    // ellipsis when more follow.
    void linesShownInAColumn_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("shownLines");
        QTest::addColumn<bool>("cut");
        const QString longText = QStringLiteral("Your child was absent today without leave. ").repeated(4).trimmed();
        QTest::newRow("a short text") << "Read" << 2 << 1 << false;
        QTest::newRow("a long text, two lines") << longText << 2 << 2 << true;
        QTest::newRow("a long text, one line") << longText << 1 << 1 << true;
        // Here it is the number of lines that cuts, not the width: "Two" would fit, but "Three"
        // follows it, so the second line must end with an ellipsis.
        QTest::newRow("three short lines of its own") << "One\nTwo\nThree" << 2 << 2 << true;
        QTest::newRow("two short lines of its own") << "One\nTwo" << 2 << 2 << false;
    }
    void linesShownInAColumn()
    {
        QFETCH(QString, text);
        QFETCH(int, lines);
        QFETCH(int, shownLines);
        QFETCH(bool, cut);
        constexpr int kWidth = 160;
        const QFont font = AdminTheme::instance().text().style(TextRole::BodyMedium).font();
        // The result is one string whose lines are separated by line feeds, ready to be drawn as
        // it is.
        const QStringList shown = tables::linesShown(text, font, kWidth, lines).split(u'\n');
        QCOMPARE(shown.size(), shownLines);
        QCOMPARE(shown.last().endsWith(QChar(0x2026)), cut);
        const QFontMetrics metrics(font);
        for (const QString& line : shown)
            QVERIFY2(metrics.horizontalAdvance(line) <= kWidth, qPrintable(line));
        // The first line must be the beginning of the text. Only when it is also the last line and
        // cut does it end with an ellipsis, which is not part of the text and is taken off first.
        QVERIFY(text.startsWith(shown.first().chopped(cut && shownLines == 1 ? 1 : 0)));
    }

    void pagerText_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("pageSize");
        // The cells of a column must have exactly its type, hence the qint64 around each total.
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("text");  // "" when hidden
        QTest::newRow("exactly one page") << 1 << 15 << qint64(15) << "";
        QTest::newRow("nothing") << 1 << 15 << qint64(0) << "";
        QTest::newRow("one more than a page") << 1 << 15 << qint64(16) << "1 - 15 of 16";
        // Pages count from 1, so page 2 of 15 starts at 15 + 1 = 16. Its end would be 30 but stops
        // at the total, which makes a last page with one row read "16 - 16 of 16".
        QTest::newRow("second page") << 2 << 15 << qint64(16) << "16 - 16 of 16";
        QTest::newRow("middle page") << 2 << 15 << qint64(100) << "16 - 30 of 100";
    }
    void pagerText()
    {
        QFETCH(int, page);
        QFETCH(int, pageSize);
        QFETCH(qint64, total);
        QFETCH(QString, text);
        // pagerText gives no value when there is nothing to page through; value_or turns that into
        // an empty string so that hidden and shown rows share one column.
        QCOMPARE(zorvane::pagerText(page, pageSize, total).value_or(QString()), text);
    }

    void pagerButtons()
    {
        Window w(1000);
        QList<int> asked;
        auto* pager = w.add(new PagerBar([&](int page) { asked << page; }));
        // Fifteen rows fill exactly one page, so there is nowhere to go and the bar hides; the
        // sixteenth row brings it back.
        pager->setState(1, 15, 15);
        QVERIFY(!pager->isVisible());
        pager->setState(1, 15, 16);
        QVERIFY(pager->isVisible());
        QCOMPARE(pager->textLabel()->text(), QString("1 - 15 of 16"));
        QVERIFY(!pager->previousButton()->isEnabled());
        QVERIFY(pager->nextButton()->isEnabled());
        QCOMPARE(pager->previousButton()->toolTip(), QString("Previous"));
        QCOMPARE(pager->nextButton()->toolTip(), QString("Next"));
        QTest::mouseClick(pager->nextButton(), Qt::LeftButton);
        // The callback gets the number of the page wanted, not a step. The test then plays the
        // part of the screen and reports the new page through setState.
        QCOMPARE(asked, QList<int>{2});
        pager->setState(2, 15, 16);
        QCOMPARE(pager->textLabel()->text(), QString("16 - 16 of 16"));
        QVERIFY(pager->previousButton()->isEnabled());
        QVERIFY(!pager->nextButton()->isEnabled());
        QTest::mouseClick(pager->previousButton(), Qt::LeftButton);
        QCOMPARE(asked, (QList<int>{2, 1}));
        // A new search can leave fewer rows than a page holds, so a bar already in use must be
        // able to hide again.
        pager->setState(1, 15, 0);
        QVERIFY(!pager->isVisible());
    }
};

QTEST_MAIN(GridTableTest)
#include "tst_grid_table.moc"
