// The fee pages' money figures against the demo school, at the window sizes of an office: every
// figure a table cell, an amount typed in a cell or a label shows reads in full, also once it
// has changed after the table was laid out (an amount received spread over the months).
#include "core/models/money.h"
#include "features/admin/fees/fee_setup_fixture.h"

#include "features/admin/fees/advance_fee_screen.h"
#include "features/admin/fees/class_fee_screen.h"
#include "features/admin/fees/edit_fee_screen.h"
#include "features/admin/fees/extra_fee_screen.h"
#include "features/admin/fees/fee_slip_screen.h"
#include "features/admin/fees/fee_structure_screen.h"
#include "features/admin/fees/group_structure_screen.h"
#include "features/admin/fees/receive_by_student_screen.h"
#include "features/admin/fees/receive_fee_screen.h"
#include "shared/admin_ui/campus_class_picker.h"
#include "shared/admin_ui/cell_table_view.h"
#include "shared/admin_ui/record_list.h"
#include "theme/theme.h"

#include <QAbstractItemDelegate>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

#include <functional>

using namespace zorvane;
using namespace zorvane::fees_test;
using zorvane::testing::enter;

namespace {

// Opens the page in the fixture's window of `size` and brings its figures on screen.
using Show = std::function<void(Fixture& f, QSize size)>;

// The open call takes only the width, so the resize that follows gives the window its full size,
// and the test compares the window with that size again before measuring. The template returns the
// concrete screen type, so a page's function can go on asking that screen about its rows or slips
// without a cast.
template <typename T>
T* openAt(Fixture& f, T* screen, QSize size)
{
    f.open(screen, size.width());
    f.window->resize(size);
    return screen;
}

// A page paired with the steps that bring its figures on screen. The name goes into the test row's
// name, and `show` runs later, once the fixture's demo server has been started.
struct Page {
    const char* name;
    Show show;
};

// A whole figure as the fee pages write money, "5", "2,800", "-1,234.50", or as an amount to be
// typed over stands in its input, "6500".
bool isFigure(const QString& text)
{
    // Either groups of exactly three digits follow the commas or there are no commas: "2,800" and
    // "6500" match, while "28,00", "5." and an empty text do not. The anchors make the whole
    // trimmed text count, so "GVS-1654" or "2024-03" is not taken for money.
    static const QRegularExpression figure(QStringLiteral("^-?(\\d{1,3}(,\\d{3})*|\\d+)(\\.\\d+)?$"));
    return figure.match(text.trimmed()).hasMatch();
}

// Receive Fee by Student: the student's slips, then `amount` received spread over them.
Show received(const QString& amount)
{
    // The amount is captured by copy because the data function builds this callable and the test
    // body runs it later. A QTRY_VERIFY that fails in here returns from the lambda only, so the
    // test has to look for the failure itself.
    return [amount](Fixture& f, QSize size) {
        auto* screen = openAt(f, new ReceiveByStudentScreen, size);
        auto* reg = screen->findChild<AppTextField*>("registrationNo");
        QTRY_VERIFY(reg);
        type(reg, "GVS-1654");
        enter(reg);
        // The slips have to be there before the amount is typed, since it is spread over them.
        QTRY_VERIFY(!screen->slips().isEmpty());
        type(screen->findChild<AppTextField*>("receivedAmount"), amount);
        // Waits until the spread has reached the screen's total, so that the cells are measured
        // with their changed figures and not with those they were first laid out for.
        QTRY_VERIFY(screen->totalReceived() > Money());
    };
}

QList<Page> pages()
{
    return {
        {"Receive Fee by Student, 5000 received", received("5000")},
        {"Receive Fee by Student, 15300 received", received("15300")},
        {"Receive Fee by Student, 5 received", received("5")},
        {"Receive Fee, a student added",
         [](Fixture& f, QSize size) {
             auto* screen = openAt(f, new ReceiveFeeScreen(QStringLiteral("GVS-1654")), size);
             QTRY_VERIFY(screen->card().has_value());
             auto* add = screen->findChild<QPushButton*>("add");
             // A click on a disabled button does nothing, so the test waits for the button before
             // pressing it once.
             QTRY_VERIFY(add->isEnabled());
             QTest::mouseClick(add, Qt::LeftButton);
             QTRY_VERIFY(!screen->rows().isEmpty());
         }},
        {"Edit Fee",
         [](Fixture& f, QSize size) {
             auto* screen = openAt(f, new EditFeeScreen(149), size);
             QTRY_VERIFY(screen->slip().has_value());
             QTRY_VERIFY(screen->findChild<GridTable*>("receipts")->rowCount() > 0);
         }},
        {"Fee Group Structure",
         [](Fixture& f, QSize size) {
             auto* screen = openAt(f, new GroupStructureScreen(1, 2), size);
             QTRY_VERIFY(screen->answer().has_value());
         }},
        {"Fee Structure",
         [](Fixture& f, QSize size) {
             auto* screen = openAt(f, new FeeStructureScreen(1, 4), size);
             QTRY_VERIFY(screen->isLoaded());
             QTRY_VERIFY(screen->table()->rowCount() > 0);
         }},
        {"Fee Slip, the month's slips and the optional fees",
         [](Fixture& f, QSize size) {
             auto* screen = openAt(f, new FeeSlipScreen, size);
             QTRY_VERIFY(screen->slips().has_value() && !screen->slips()->empty());
             QTRY_VERIFY(screen->feeGrid() && screen->feeGrid()->table()->rowCount() > 0);
         }},
        {"Advance Fee, a student's slips",
         [](Fixture& f, QSize size) {
             auto* screen = openAt(f, new AdvanceFeeScreen, size);
             auto* reg = screen->findChild<AppTextField*>("regNo");
             QTRY_VERIFY(reg);
             type(reg, "GVS-1654");
             enter(reg);
             QTRY_VERIFY(screen->slips().has_value() && !screen->slips()->empty());
         }},
        {"Class Fee",
         [](Fixture& f, QSize size) {
             auto* screen = openAt(f, new ClassFeeScreen, size);
             QTRY_VERIFY(screen->rows().has_value() && !screen->rows()->empty());
         }},
        {"Extra Fee, the amounts to charge",
         [](Fixture& f, QSize size) {
             auto* screen = openAt(f, new ExtraFeeScreen, size);
             QTRY_VERIFY(screen->picker()->campusId().has_value());
             // Typed before Search because rows take the criteria's amount when they are listed;
             // typed afterwards, 12500 would not reach the amount inputs that are to be measured.
             type(screen->findChild<AppTextField*>("amount"), "12500");
             QTest::mouseClick(screen->findChild<QPushButton*>("search"), Qt::LeftButton);
             QTRY_VERIFY(screen->rows().has_value() && !screen->rows()->empty());
         }},
    };
}

// The figures shown cut: "text (where)" for each, none when every figure reads in full.
QStringList cutFigures(QWidget* window, int* figures)
{
    // Two passes over the visible widgets: first table cells, measured against their column, then
    // labels, measured against their own width. The counter is added to and not reset here, so the
    // caller starts it at zero.
    QStringList cut;
    for (auto* view : window->findChildren<tables::CellTableView*>()) {
        if (!view->isVisible())
            continue;
        const auto* model = qobject_cast<const tables::CellTableModel*>(view->model());
        const tables::TableData& data = model->tableData();
        for (int row = 0; row < model->rowCount(); ++row)
            for (int column = 0; column < int(data.columns.size()); ++column) {
                // The table data is addressed by its own column number, while widths and model
                // indexes belong to the view's columns, which can be numbered differently. That is
                // why `column` reads the cell and the label, and viewColumn() is used for anything
                // asked of the view.
                const TableCell& cell = data.cell(row, column);
                if (cell.widget || !isFigure(cell.text))
                    continue;
                ++*figures;
                const int viewColumn = model->viewColumn(column);
                QStyleOptionViewItem option;
                view->itemOption(&option);
                // The delegate is asked for the width it wants with the view's own option, font
                // included, so the result follows how the cell is drawn. A cell wanting 80 px in a
                // column of 72 px is reported as "72 of 80 px".
                const int needed = view->itemDelegate()->sizeHint(option, model->index(row, viewColumn)).width();
                if (needed > view->columnWidth(viewColumn))
                    cut << QStringLiteral("%1 (%2, row %3: %4 of %5 px)")
                               .arg(cell.text, data.columns[std::size_t(column)].label)
                               .arg(row)
                               .arg(view->columnWidth(viewColumn))
                               .arg(needed);
                // An amount typed in a cell is drawn inside its input, within the input's insets.
                if (cell.editor && cell.fieldWidth > 0) {
                    // The input has its own fixed width, so a column that is wide enough proves
                    // nothing about it. The inset counts on both sides: with an inset of 10 px, a
                    // text of 45 px needs an input of at least 65 px.
                    const int inside = QFontMetrics(option.font).horizontalAdvance(cell.text) + 2 * Metrics::inputInset;
                    if (inside > cell.fieldWidth)
                        cut << QStringLiteral("%1 (%2, row %3: an input of %4 px for %5 px)")
                                   .arg(cell.text, data.columns[std::size_t(column)].label)
                                   .arg(row)
                                   .arg(cell.fieldWidth)
                                   .arg(inside);
                }
            }
    }
    // Labels that wrap are left out, because their text may break onto another line and a single
    // line's width says nothing about them.
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->wordWrap())
            continue;
        // QLabel keeps its margin on both sides inside the contents rectangle, so it is taken off
        // twice: 100 px with a margin of 4 leaves 92 px for text.
        const int room = label->contentsRect().width() - 2 * label->margin();
        // Judged line by line: "Total\n2,800" as a whole is no figure, but its second line is and
        // must fit by itself.
        for (const QString& line : label->text().split(u'\n')) {
            if (!isFigure(line))
                continue;
            ++*figures;
            const int needed = label->fontMetrics().horizontalAdvance(line.trimmed());
            if (needed > room)
                cut << QStringLiteral("%1 (a label %2 of %3 px)").arg(line).arg(room).arg(needed);
        }
    }
    return cut;
}

}  // namespace

// Lets a Show pass through the test's data columns. The macro specializes a Qt template, so it has
// to stand outside any namespace.
Q_DECLARE_METATYPE(Show)

class FeeFiguresTest : public QObject {
    Q_OBJECT

    Fixture f;

private slots:
    void cleanup() { f.stop(); }

    void everyFigureReadsInFull_data()
    {
        QTest::addColumn<Show>("show");
        QTest::addColumn<QSize>("size");
        // Eleven pages at three sizes give 33 rows, named like "Edit Fee, 1024x700", so a failure
        // tells both the page and the window.
        for (const Page& page : pages())
            for (const QSize size : {QSize(1024, 700), QSize(1280, 720), QSize(1920, 1080)})
                QTest::addRow("%s, %dx%d", page.name, size.width(), size.height()) << page.show << size;
    }
    void everyFigureReadsInFull()
    {
        QFETCH(Show, show);
        QFETCH(QSize, size);
        f.startDemo();
        show(f, size);
        // The waits inside `show` end only that function when they fail. Without this check the
        // test would go on to measure a page that never finished loading.
        if (QTest::currentTestFailed())
            return;
        // A layout's minimum size can keep a window larger than asked. Figures that fit in such a
        // window would say nothing about the size under test.
        QCOMPARE(f.window->size(), size);
        // Lets pending layout work finish, so the widths read next are those on screen.
        QCoreApplication::processEvents();
        int figures = 0;
        const QStringList cut = cutFigures(f.window.get(), &figures);
        // A page with no figures would have none cut either, so the count keeps an empty page from
        // passing.
        QVERIFY2(figures > 0, "the page shows figures");
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }
};

QTEST_MAIN(FeeFiguresTest)
#include "tst_fee_figures.moc"
