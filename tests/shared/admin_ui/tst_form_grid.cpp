// The form grid, field boxes and the flow layout: columns, cell widths, spans and where the
// fields of a real form land.
#include "shared/admin_ui/field_box.h"
#include "support/test_theme.h"
#include "shared/admin_ui/flow_layout.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "theme/fonts.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QtTest>

#include <limits>

using namespace zorvane;

// Tests how form fields get their widths and places, at three levels. FormGrid's static functions
// are checked with plain numbers, then fields are laid out in real windows and their geometry is
// read back, and last FlowLayout is driven by hand. In the window tests a WindowWidthTracker turns
// the window's width into a screen class, the class and the grid's width decide the columns, and
// the spans decide the cells. The class lives in the one AdminTheme instance, so each window test
// makes its own tracker. The metatypes let both enums serve as test data columns.
Q_DECLARE_METATYPE(zorvane::ScreenClass)
Q_DECLARE_METATYPE(zorvane::FormSpan)

namespace {

// A fixed-height stand-in for a form control.
class Control : public QWidget {
public:
    explicit Control(int height = 42) : height_(height) {}
    // The hint is 100 wide, so a wider geometry in a check comes from the layout: the quarter cell
    // below ends up 241 wide although its control asks for 100.
    QSize sizeHint() const override { return QSize(100, height_); }

private:
    int height_;
};

// A component of its own that shows a field box but states no span.
class CustomComponent : public QWidget {
public:
    CustomComponent()
    {
        auto* column = new QVBoxLayout(this);
        // A box of 200 would count as Normal by itself. The spanOfChildren row for this class
        // expects Full, so the grid must not take the span from inside a component of its own.
        column->addWidget(new FieldBox(200, new Control));
    }
};

// A window of the given width whose width the theme follows, holding one form grid.
struct GridWindow {
    QWidget window;
    QWidget* host = new QWidget;
    FormGrid* grid = new FormGrid(host);
    WindowWidthTracker* tracker = nullptr;

    // The grid gets gridWidth of the window's width (the rest is margin around it).
    explicit GridWindow(int width, int gridWidth = -1)
    {
        auto* column = new QVBoxLayout(&window);
        // The margin is worked out once: 1100 with a grid of 1000 gives 50 on each side. It stays
        // 50 when a test resizes the window, so at 800 the grid has 700. Without a gridWidth there
        // is no margin and the grid gets the whole width.
        const int margin = gridWidth < 0 ? 0 : (width - gridWidth) / 2;
        column->setContentsMargins(margin, 0, margin, 0);
        // Adding the host to the window's layout makes it a child of the window, so the window
        // deletes it. The stretch below takes the spare height, which lets the tests read the
        // host's height as the height of the form.
        column->addWidget(host);
        column->addStretch(1);
        window.resize(width, 800);
        tracker = new WindowWidthTracker(&window);
    }
    // The tracker was given a pointer to the window, so it has to go first. The destructor's body
    // runs before the members are destroyed, which keeps that order.
    ~GridWindow() { delete tracker; }
    bool show()
    {
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }
};

}  // namespace

// QtTest runs each private slot as a test. A slot whose name ends in _data is run first and fills
// the table for the slot it is named after, which then runs once for each row.
class FormGridTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all tests. Fixed numbers further down, such as the button height of 38,
    // hold for this theme.
    void initTestCase() { zorvane::testing::installTestTheme(); }

    void columnsAndCellWidths_data()
    {
        QTest::addColumn<ScreenClass>("screen");
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QList<double>>("widths");  // short, normal, wide, full
        // The gap between cells is 12. Short is a quarter of the row, (1000 - 3 * 12) / 4 = 241;
        // normal is a third, (1000 - 2 * 12) / 3 = 325.33; wide is two thirds and the gap between
        // them, 2 * 325.33 + 12 = 662.67.
        QTest::newRow("desktop 1000") << ScreenClass::Desktop << 1000.0 << 3 << QList<double>{241, 325.33, 662.67, 1000};
        QTest::newRow("desktop 640") << ScreenClass::Desktop << 640.0 << 3 << QList<double>{151, 205.33, 422.67, 640};
        // Three columns of at least 200 need 3 * 200 + 2 * 12 = 624, so 620 falls back to two.
        // Short and normal are then both half of the row, (620 - 12) / 2 = 304, and wide takes
        // both columns.
        QTest::newRow("desktop 620") << ScreenClass::Desktop << 620.0 << 2 << QList<double>{304, 304, 620, 620};
        QTest::newRow("large 1000") << ScreenClass::Large << 1000.0 << 3 << QList<double>{241, 325.33, 662.67, 1000};
        QTest::newRow("tablet 700") << ScreenClass::Tablet << 700.0 << 2 << QList<double>{344, 344, 700, 700};
        QTest::newRow("tablet 412") << ScreenClass::Tablet << 412.0 << 2 << QList<double>{200, 200, 412, 412};
        // Two columns need 2 * 200 + 12 = 412. One pixel less leaves a single column, in which all
        // spans have the same width.
        QTest::newRow("tablet 411") << ScreenClass::Tablet << 411.0 << 1 << QList<double>{411, 411, 411, 411};
        QTest::newRow("phone 360") << ScreenClass::Phone << 360.0 << 1 << QList<double>{360, 360, 360, 360};
        // A phone keeps one column however wide it is; the same width on a desktop would have room
        // for three.
        QTest::newRow("phone 900") << ScreenClass::Phone << 900.0 << 1 << QList<double>{900, 900, 900, 900};
        QTest::newRow("desktop 100") << ScreenClass::Desktop << 100.0 << 1 << QList<double>{100, 100, 100, 100};
    }
    void columnsAndCellWidths()
    {
        QFETCH(ScreenClass, screen);
        QFETCH(double, width);
        QFETCH(int, columns);
        QFETCH(QList<double>, widths);
        QCOMPARE(FormGrid::columnsFor(screen, width), columns);
        // The order must match the widths listed in each data row, since the loop pairs them by
        // index.
        const QList<FormSpan> spans{FormSpan::Short, FormSpan::Normal, FormSpan::Wide, FormSpan::Full};
        for (int i = 0; i < spans.size(); ++i) {
            const double actual = FormGrid::cellWidth(spans[i], columns, width);
            // The expected widths are rounded to two decimals, so 325.3333 against 325.33 is off
            // by 0.0033. The tolerance covers this rounding and nothing larger.
            QVERIFY2(qAbs(actual - widths[i]) < 0.005, qPrintable(QString("span %1: %2").arg(i).arg(actual)));
        }
    }

    void narrowerMinimumCellKeepsColumns()
    {
        // The contacts page passes 150: 480 wide on a desktop keeps three columns.
        QCOMPARE(FormGrid::columnsFor(ScreenClass::Desktop, 480, 150), 3);
        // The default minimum asks for 624 for three columns, but two need only 412.
        QCOMPARE(FormGrid::columnsFor(ScreenClass::Desktop, 480), 2);
    }

    void unboundedWidthLaysOutAt640()
    {
        QCOMPARE(FormGrid::usableWidth(std::numeric_limits<double>::infinity()), 640.0);
        QCOMPARE(FormGrid::usableWidth(std::numeric_limits<double>::quiet_NaN()), 640.0);
        // Placing must go through the same fallback as usableWidth: a third of 640 is (640 - 24) /
        // 3 = 205.33 and the full cell is 640, where an infinite width would give infinite cells.
        // The callback answers 42 as the height of any cell.
        const auto placement = FormGrid::place(ScreenClass::Desktop, std::numeric_limits<double>::infinity(), 200,
                                               {FormSpan::Normal, FormSpan::Full}, {0, 0}, [](int, int) { return 42; });
        QVERIFY(qAbs(placement.cells[0].width - 205.33) < 0.005);
        QCOMPARE(placement.cells[1].width, 640.0);
    }

    void spanForWidth_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<FormSpan>("span");
        QTest::newRow("140") << 140.0 << FormSpan::Normal;
        // Both limits belong to the smaller span: 300 is still normal and 460 still wide, and
        // anything above moves up one.
        QTest::newRow("300") << 300.0 << FormSpan::Normal;
        QTest::newRow("300.5") << 300.5 << FormSpan::Wide;
        QTest::newRow("460") << 460.0 << FormSpan::Wide;
        QTest::newRow("461") << 461.0 << FormSpan::Full;
        // Comparisons such as <= are false for a NaN, so it belongs to no range of widths and
        // needs a row of its own.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << FormSpan::Full;
    }
    void spanForWidth()
    {
        QFETCH(double, width);
        QFETCH(FormSpan, span);
        QCOMPARE(zorvane::spanForWidth(width), span);
        FieldBox box(width);
        // The box has no parent, no child and has never been shown, so its span must come from the
        // stated width alone.
        QCOMPARE(FormGrid::spanOf(&box), span);
    }

    void spanOfChildren_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<FormSpan>("span");
        QTest::newRow("fixed width 300") << "fixed300" << FormSpan::Normal;
        QTest::newRow("fixed width 301") << "fixed301" << FormSpan::Wide;
        QTest::newRow("fixed width 461") << "fixed461" << FormSpan::Full;
        QTest::newRow("no width") << "label" << FormSpan::Full;
        QTest::newRow("button") << "button" << FormSpan::Auto;
        QTest::newRow("check box") << "check" << FormSpan::Normal;
        QTest::newRow("radio button") << "radio" << FormSpan::Normal;
        // The plain column holds a box of 320 and an error label. The box gives the span, wide
        // because 320 lies between 300 and 460; the label, which would be full by itself, does not
        // widen it.
        QTest::newRow("column of a field and its error") << "column" << FormSpan::Wide;
        QTest::newRow("empty column") << "emptyColumn" << FormSpan::Full;
        QTest::newRow("custom component") << "custom" << FormSpan::Full;
        QTest::newRow("cell") << "cell" << FormSpan::Short;
        QTest::newRow("one-line text field") << "text1" << FormSpan::Normal;
        QTest::newRow("two-line text field") << "text2" << FormSpan::Full;
    }
    void spanOfChildren()
    {
        QFETCH(QString, kind);
        QFETCH(FormSpan, span);
        std::unique_ptr<QWidget> widget;
        if (kind.startsWith("fixed")) {
            // The digits after "fixed" are the width, so "fixed301" gives 301. A new row of this
            // kind needs only its number in the name.
            widget = std::make_unique<QWidget>();
            widget->setFixedWidth(kind.mid(5).toInt());
        } else if (kind == "label") {
            widget = std::make_unique<QLabel>("Total");
        } else if (kind == "button") {
            widget = std::make_unique<QPushButton>("Search");
        } else if (kind == "check") {
            widget = std::make_unique<QCheckBox>("Active");
        } else if (kind == "radio") {
            widget = std::make_unique<QRadioButton>("Male");
        } else if (kind == "column") {
            widget = std::make_unique<QWidget>();
            auto* column = new QVBoxLayout(widget.get());
            column->addWidget(new FieldBox(320, new Control));
            column->addWidget(new QLabel("Choose a class"));
        } else if (kind == "emptyColumn") {
            widget = std::make_unique<QWidget>();
            new QVBoxLayout(widget.get());
        } else if (kind == "custom") {
            widget = std::make_unique<CustomComponent>();
        } else if (kind == "cell") {
            widget = std::make_unique<FormCell>(FormSpan::Short, new Control);
        } else if (kind == "text1") {
            widget = std::make_unique<AppTextField>("Name");
        } else if (kind == "text2") {
            widget = std::make_unique<AppTextField>("Reason/Notes", 2);
        }
        QVERIFY(widget);
        QCOMPARE(FormGrid::spanOf(widget.get()), span);
    }

    // Three thirds share a row, a full cell stands alone, an auto cell keeps its natural width.
    void fieldsLandInRows()
    {
        // At 1100 the window is a desktop, and the margins of 50 leave the grid the 1000 for which
        // the widths below are worked out.
        GridWindow w(1100, 1000);
        QList<QWidget*> fields;
        for (int i = 0; i < 3; ++i) {
            fields << new FieldBox(220, new Control(42));
            w.grid->addWidget(fields.last());
        }
        auto* notes = new AppTextField("Reason/Notes", 2);
        w.grid->addWidget(notes);
        auto* quarter = new Control(42);
        w.grid->addWidget(quarter, FormSpan::Short);
        auto* search = new QPushButton("Search");
        w.grid->addWidget(search);
        QVERIFY(w.show());
        QCOMPARE(AdminTheme::instance().screenClass(), ScreenClass::Desktop);

        // W = 1000: normal cells 325.33 wide at 0, 337.33 and 674.67, snapped to whole pixels
        // at both edges so that the gaps stay 12.
        QTRY_COMPARE(fields[0]->geometry(), QRect(0, 0, 325, 42));
        // The second cell runs from 337.33 to 662.67. Its edges round to 337 and 663, so it is 326
        // wide, one pixel more than its neighbours. Rounding the width instead would give 325 and
        // a gap of 13 before the next cell at 675.
        QCOMPARE(fields[1]->geometry(), QRect(337, 0, 326, 42));
        QCOMPARE(fields[2]->geometry(), QRect(675, 0, 325, 42));
        // Row gap of a desktop: 16.
        QCOMPARE(notes->geometry().topLeft(), QPoint(0, 42 + 16));
        QCOMPARE(notes->width(), 1000);
        // QRect::bottom() is the last row of pixels inside the rectangle, hence the 1 before the
        // gap of 16.
        const int third = notes->geometry().bottom() + 1 + 16;
        QCOMPARE(quarter->geometry(), QRect(0, third, 241, 42));
        // The button sits beside the quarter cell at its own width, centred in 42.
        QCOMPARE(search->x(), 241 + 12);
        QCOMPARE(search->width(), search->sizeHint().width());
        QCOMPARE(search->height(), 38);
        QCOMPARE(search->y(), third + (42 - 38) / 2);
        QCOMPARE(w.host->height(), third + 42);

        // Narrowed to a tablet: two columns, each field half of the row.
        w.window.resize(800, 800);
        // The margins still take 100, so the grid has 700: (700 - 12) / 2 = 344, with the second
        // column at 344 + 12 = 356. The third field wraps to y = 54 because the row gap of a
        // tablet is 12, not 16.
        QTRY_COMPARE(fields[0]->geometry(), QRect(0, 0, 344, 42));
        QCOMPARE(fields[1]->geometry(), QRect(356, 0, 344, 42));
        QCOMPARE(fields[2]->geometry(), QRect(0, 42 + 12, 344, 42));
    }

    // A check box beside a field stands level with the field's box, also in a row made taller
    // by a field with a line under its box; a row of check boxes alone keeps their own height.
    void aCheckBoxBesideAFieldCentresOnItsBox()
    {
        GridWindow w(1100, 1000);
        auto* field = new FieldBox(220, new Control(42));
        auto* active = new QCheckBox("Active");
        auto* counted = new FieldBox(220, new Control(58));  // a box of 42 and a counter line
        auto* partial = new QCheckBox("Allow Partial Payment");
        auto* optional = new QCheckBox("Is Optional");
        auto* discount = new QCheckBox("Allow Discount");
        for (QWidget* cell : QList<QWidget*>{field, active, counted, partial, optional, discount})
            w.grid->addWidget(cell);
        QVERIFY(w.show());
        const int box = active->sizeHint().height();
        // The centring below would prove nothing if the check box were as tall as the field.
        QVERIFY(box < 42);
        QTRY_COMPARE(field->geometry(), QRect(0, 0, 325, 42));
        // Centred in the field box of 42, not in the row of 58. A check box 20 tall stands at y =
        // 11; centred in the whole row it would stand at 19.
        QCOMPARE(active->geometry(), QRect(337, (42 - box) / 2, 326, box));
        QCOMPARE(counted->geometry(), QRect(675, 0, 325, 58));
        // The tallest cell, the counted field of 58, sets where the second row begins: 58 + 16 =
        // 74.
        const int second = 58 + 16;
        for (QCheckBox* alone : {partial, optional, discount})
            QCOMPARE(alone->geometry().top(), second);
        QCOMPARE(w.host->height(), second + box);
    }

    void heightForWidthFollowsTheFlow_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("height");
        // Four normal fields of 42: one row of three and one more on a desktop; on a tablet
        // two rows of two; on a phone four rows.
        QTest::newRow("desktop") << 1200 << 42 + 16 + 42;
        QTest::newRow("tablet") << 800 << 42 + 12 + 42;
        QTest::newRow("phone") << 500 << 4 * 42 + 3 * 12;
    }
    void heightForWidthFollowsTheFlow()
    {
        QFETCH(int, windowWidth);
        QFETCH(int, height);
        GridWindow w(windowWidth);
        for (int i = 0; i < 4; ++i)
            w.grid->addWidget(new FieldBox(200, new Control(42)));
        // Asked before the window is shown, so the columns must already follow the screen class of
        // this width and cannot depend on an earlier layout pass.
        QCOMPARE(w.grid->heightForWidth(windowWidth), height);
        QVERIFY(w.show());
        QTRY_COMPARE(w.host->height(), height);
    }

    void hiddenFieldsTakeNoCell()
    {
        GridWindow w(1100, 1000);
        auto* a = new FieldBox(200, new Control);
        auto* hidden = new FieldBox(200, new Control);
        auto* b = new FieldBox(200, new Control);
        w.grid->addWidget(a);
        w.grid->addWidget(hidden);
        w.grid->addWidget(b);
        // Hidden by an explicit call before the window is shown; Qt does not bring such a child
        // back when its parent appears. The grid must then give b the second column at 337 instead
        // of the third at 675.
        hidden->hide();
        QVERIFY(w.show());
        QTRY_COMPARE(b->x(), 337);
    }

    // Outside a grid a field box keeps its width; on phone-sized windows boxes of 200 and more
    // stretch.
    void fieldBoxOutsideAGrid_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<double>("boxWidth");
        QTest::addColumn<int>("shown");
        QTest::newRow("180 on 500") << 500 << 180.0 << 180;
        QTest::newRow("200 on 500") << 500 << 200.0 << 500;
        // The switch lies at 640: 639 is still a phone and stretches the box, 640 is not. A box of
        // 180 is under the limit of 200 and keeps its width on both sides.
        QTest::newRow("200 on 639") << 639 << 200.0 << 639;
        QTest::newRow("180 on 640") << 640 << 180.0 << 180;
        QTest::newRow("200 on 640") << 640 << 200.0 << 200;
        QTest::newRow("700 on 640: clamped") << 640 << 700.0 << 640;
    }
    void fieldBoxOutsideAGrid()
    {
        QFETCH(int, windowWidth);
        QFETCH(double, boxWidth);
        QFETCH(int, shown);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        auto* box = new FieldBox(boxWidth, new Control(44));
        column->addWidget(box);
        column->addStretch(1);
        window.resize(windowWidth, 400);
        // Declared after the window, so it is destroyed before the window it follows.
        WindowWidthTracker tracker(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(box->width(), shown);
        QCOMPARE(box->height(), 44);
        QCOMPARE(box->child()->geometry(), box->rect());
        // Being cut down is not filling: the box of 700 shown at 640 gives false, the box of 200
        // shown at 500 gives true.
        QCOMPARE(box->fills(), shown > boxWidth);
    }

    void fieldBoxFillsOnlyAcrossThePhoneSwitch()
    {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        auto* box = new FieldBox(260, new Control(44));
        column->addWidget(box);
        column->addStretch(1);
        window.resize(800, 400);
        WindowWidthTracker tracker(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(box->width(), 260);
        window.resize(600, 400);
        QTRY_COMPARE(box->width(), 600);
        // 700 is less than the first width, but already past the switch at 640. The box must
        // return to its stated 260 and not keep the stretched 600.
        window.resize(700, 400);
        QTRY_COMPARE(box->width(), 260);
    }

    void fieldBoxWithoutAChild()
    {
        FieldBox box(220);
        // Without a child there is nothing to take a height from, so the hint is 0 high, while the
        // width and the span still follow the stated 220.
        QCOMPARE(box.sizeHint(), QSize(220, 0));
        QCOMPARE(box.formSpan(), FormSpan::Normal);
    }

    void fieldsDropTheirGapInsideAGrid()
    {
        GridWindow w(1100);
        auto* inside = new AppTextField("Name");
        auto* nested = new AppTextField("Father's Name");
        auto* cell = new QWidget;
        auto* cellColumn = new QVBoxLayout(cell);
        cellColumn->addWidget(nested);
        w.grid->addWidget(inside);
        // The nested field is not itself an item of the grid but sits in the layout of one, and
        // has to lose its gap all the same.
        w.grid->addWidget(cell, FormSpan::Wide);
        auto* outside = new AppTextField("Search");
        // The window's layout is the column made by GridWindow, so this field is a sibling of the
        // host and outside the grid.
        static_cast<QVBoxLayout*>(w.window.layout())->addWidget(outside);
        QVERIFY(w.show());
        QCOMPARE(formFieldBottom(inside), 0);
        QCOMPARE(formFieldBottom(nested), 0);
        QCOMPARE(formFieldBottom(outside), 12);
        QCOMPARE(inside->bottomGap(), 0);
        QCOMPARE(nested->bottomGap(), 0);
        QCOMPARE(outside->bottomGap(), 12);

        // Taken out of the grid, the field keeps its gap again.
        w.grid->removeWidget(inside);
        QCOMPARE(formFieldBottom(inside), 12);
        QCOMPARE(inside->bottomGap(), 12);
    }

    void flowWraps_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("height");
        // Month 150 and year 110 with a gap of 8: 268 on one line.
        QTest::newRow("room for both") << 268 << 1 << 44;
        QTest::newRow("one short") << 267 << 2 << 44 + 8 + 44;
        QTest::newRow("narrower than one") << 100 << 2 << 44 + 8 + 44;
    }
    // The flow is asked and placed by hand on a host that is never shown, so no event loop is
    // needed. heightForWidth and setGeometry must agree on where the lines break, or a parent
    // would reserve the wrong height.
    void flowWraps()
    {
        QFETCH(int, width);
        QFETCH(int, lines);
        QFETCH(int, height);
        QWidget host;
        auto* flow = new FlowLayout(&host, 8, 8);
        auto* month = new FieldBox(150, new Control(44));
        auto* year = new FieldBox(110, new Control(44));
        flow->addWidget(month);
        flow->addWidget(year);
        QCOMPARE(flow->heightForWidth(width), height);
        flow->setGeometry(QRect(0, 0, width, height));
        QCOMPARE(flow->lineCount(), lines);
        // A box wider than the line is cut to the line: at 100 the month is 100 wide, not 150.
        QCOMPARE(month->geometry(), QRect(0, 0, std::min(150, width), 44));
        if (lines == 1)
            QCOMPARE(year->geometry(), QRect(158, 0, 110, 44));
        else
            QCOMPARE(year->geometry().topLeft(), QPoint(0, 52));
    }
};

// QTEST_MAIN supplies main() with the application object that widgets need. The moc include after
// it is required because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(FormGridTest)
#include "tst_form_grid.moc"
