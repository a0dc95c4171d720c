// Client-side tables: the header rules of phone cards, the "Select all" line, taps on cards
// and check boxes, controls in cells, card values drawn whole or cut with an ellipsis, the
// switch at 640 pixels, and a large table.
#include "shared/admin_ui/adaptive_data_table.h"
#include "shared/admin_ui/page_parts.h"
#include "theme/keyboard.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QColor>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <QVBoxLayout>
#include <QtTest>

using namespace zorvane;

namespace {

std::vector<AdaptiveColumn> columnsOf(const QStringList& headers)
{
    std::vector<AdaptiveColumn> columns;
    for (const QString& header : headers)
        columns.push_back({header, false, {}});
    return columns;
}

// A window of a given width holding one table, and the selection a screen would keep.
struct Harness {
    QWidget window;
    AdaptiveDataTable* table = new AdaptiveDataTable;
    std::vector<bool> selected;
    QList<QPair<int, bool>> rowCalls;
    QList<bool> allCalls;

    explicit Harness(int width)
    {
        window.resize(width, 900);
        auto* column = new QVBoxLayout(&window);
        column->addWidget(table);
        column->addStretch();
        window.show();
    }

    // Rows of names, selectable except those in `locked`; the screen rebuilds on each call.
    void selectable(int count, const std::set<int>& locked = {})
    {
        if (selected.empty())
            selected.assign(std::size_t(count), false);
        std::vector<AdaptiveRow> rows;
        for (int i = 0; i < count; ++i) {
            AdaptiveRow row;
            row.cells = {TableCell(QString::number(i + 1)), TableCell(QStringLiteral("Name %1").arg(i + 1))};
            row.selected = selected[std::size_t(i)];
            if (!locked.count(i))
                row.onSelectChanged = [this, i, count, locked](bool on) {
                    rowCalls << qMakePair(i, on);
                    selected[std::size_t(i)] = on;
                    selectable(count, locked);
                };
            rows.push_back(std::move(row));
        }
        table->setContent(columnsOf({"S.No", "Name"}), std::move(rows), true, [this, count, locked](bool on) {
            allCalls << on;
            selected.assign(std::size_t(count), on);
            selectable(count, locked);
        });
    }
};

// A paint device that keeps the texts drawn on it and the box of each: what a card shows,
// line by line, whatever clipping would have hidden.
class TextRecorder : public QPaintDevice {
public:
    struct Drawn {
        QString text;
        QRectF box;
    };

    explicit TextRecorder(QSize size) : size_(size) {}
    QPaintEngine* paintEngine() const override { return &engine_; }
    const std::vector<Drawn>& drawn() const { return engine_.drawn; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        const int dpi = qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch());
        switch (metric) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        case PdmWidthMM: return size_.width() * 254 / (10 * dpi);
        case PdmHeightMM: return size_.height() * 254 / (10 * dpi);
        case PdmNumColors: return std::numeric_limits<int>::max();
        case PdmDepth: return 32;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return dpi;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    struct Engine : QPaintEngine {
        Engine() : QPaintEngine(AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& state) override
        {
            if (state.state() & DirtyTransform)
                transform = state.transform();
        }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF& at, const QTextItem& item) override
        {
            const QRectF box(at.x(), at.y() - item.ascent(), item.width(), item.ascent() + item.descent());
            drawn.push_back({item.text(), transform.mapRect(box)});
        }
        Type type() const override { return User; }
        QTransform transform;
        std::vector<Drawn> drawn;
    };
    QSize size_;
    mutable Engine engine_;
};

// The lines of text drawn inside `area`, top to bottom (runs on one line joined).
QStringList linesIn(const std::vector<TextRecorder::Drawn>& drawn, const QRect& area)
{
    std::map<int, std::map<qreal, QString>> lines;  // by baseline, then by x
    for (const auto& item : drawn)
        if (area.contains(item.box.center().toPoint()))
            lines[qRound(item.box.bottom())][item.box.left()] += item.text;
    QStringList result;
    for (const auto& [y, runs] : lines) {
        QString line;
        for (const auto& [x, text] : runs)
            line += text;
        result << line;
    }
    return result;
}

}  // namespace

class AdaptiveDataTableTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        static const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
                if (!message.contains(QLatin1String("propagateSizeHints")))
                    previous(type, context, message);
            });
        AdminTheme::instance().install();
    }

    // A list holding a pen and a bin per row and an amount field per row, between two fields:
    // Tab enters the list once, then goes row by row in reading order, each row's amount before
    // its icons, each stop read with its row, then leaves; Shift+Tab walks the same stops back.
    void tabEntersTheListOnceAndLeaves()
    {
        QWidget window;
        window.resize(1200, 700);
        auto* column = new QVBoxLayout(&window);
        auto* before = new QLineEdit;
        before->setAccessibleName("Before");
        column->addWidget(before);
        auto* table = new AdaptiveDataTable;
        column->addWidget(table);
        auto* after = new QLineEdit;
        after->setAccessibleName("After");
        column->addWidget(after);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        std::vector<AdaptiveRow> rows;
        for (int i = 0; i < 3; ++i) {
            AdaptiveRow row;
            row.cells = {TableCell(QStringLiteral("Row %1").arg(i)),
                         TableCell::control([i] {
                             auto* amount = new QLineEdit;
                             amount->setAccessibleName(QStringLiteral("Amount %1").arg(i));
                             return amount;
                         }),
                         TableCell::editDelete(&window, [] {}, [] {})};
            rows.push_back(std::move(row));
        }
        table->setContent(columnsOf({"Name", "Amount", "Action"}), std::move(rows));
        tables::CellTableView* view = table->tableView();
        view->setAccessibleName("Fees");

        QStringList forward;
        before->setFocus(Qt::TabFocusReason);
        for (int press = 0; press < 16 && QApplication::focusWidget() != after; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            forward << QApplication::focusWidget()->accessibleName();
        }
        QCOMPARE(QApplication::focusWidget(), after);
        QCOMPARE(forward.mid(1), QStringList({"Amount 0, Row 0", "Edit, Row 0", "Delete, Row 0", "Amount 1, Row 1",
                                              "Edit, Row 1", "Delete, Row 1", "Amount 2, Row 2", "Edit, Row 2",
                                              "Delete, Row 2", "After"}));

        QStringList backward;
        for (int press = 0; press < 16 && QApplication::focusWidget() != before; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            backward.prepend(QApplication::focusWidget()->accessibleName());
        }
        QCOMPARE(QApplication::focusWidget(), before);
        QCOMPARE(backward.mid(1), forward.mid(0, forward.size() - 1));
        QCOMPARE(forward.first(), view->accessibleName());
    }

    // Keys on the current row: Return, Enter and F2 do what the pen does, Delete what the bin
    // does; the arrows choose the row; a row without a pen keeps Return for a tap on the row.
    void keysActOnTheCurrentRow_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("downs");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Return edits the first row") << int(Qt::Key_Return) << 0 << "edit 0";
        QTest::newRow("Enter edits the second row") << int(Qt::Key_Enter) << 1 << "edit 1";
        QTest::newRow("F2 edits") << int(Qt::Key_F2) << 1 << "edit 1";
        QTest::newRow("Delete deletes") << int(Qt::Key_Delete) << 1 << "delete 1";
        QTest::newRow("Return on a row without icons taps it") << int(Qt::Key_Return) << 2 << "tap 2";
        QTest::newRow("Delete on a row without icons does nothing") << int(Qt::Key_Delete) << 2 << "";
    }
    void keysActOnTheCurrentRow()
    {
        QFETCH(int, key);
        QFETCH(int, downs);
        QFETCH(QString, expected);
        Harness harness(1200);
        QStringList calls;
        std::vector<AdaptiveRow> rows;
        for (int i = 0; i < 3; ++i) {
            AdaptiveRow row;
            row.cells = {TableCell(QStringLiteral("Row %1").arg(i)),
                         i < 2 ? TableCell::editDelete(&harness.window, [&calls, i] { calls << QStringLiteral("edit %1").arg(i); },
                                                       [&calls, i] { calls << QStringLiteral("delete %1").arg(i); })
                               : TableCell()};
            rows.push_back(std::move(row));
        }
        harness.table->setContent(columnsOf({"Name", "Action"}), std::move(rows));
        tables::CellTableView* view = harness.table->tableView();
        view->setOnRowTap([&calls](int row) { calls << QStringLiteral("tap %1").arg(row); });
        harness.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&harness.window));
        view->setFocus(Qt::TabFocusReason);
        QCOMPARE(view->currentIndex().row(), 0);
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(view->currentIndex().row(), downs);
        QTest::keyClick(view, Qt::Key(key));
        QCOMPARE(calls.join(", "), expected);
    }

    // The icons of the current row are buttons named by their tooltips and the row that a screen reader can
    // press; after the rows are replaced the keyboard stays on the row it was on.
    void rowIconsAreNamedButtons()
    {
        Harness harness(1200);
        QStringList calls;
        auto fill = [&] {
            std::vector<AdaptiveRow> rows;
            for (int i = 0; i < 3; ++i) {
                AdaptiveRow row;
                row.cells = {TableCell(QStringLiteral("Row %1").arg(i)),
                             TableCell::editDelete(&harness.window, [&calls, i] { calls << QStringLiteral("edit %1").arg(i); },
                                                   [&calls, i] { calls << QStringLiteral("delete %1").arg(i); })};
                rows.push_back(std::move(row));
            }
            harness.table->setContent(columnsOf({"Name", "Action"}), std::move(rows));
        };
        fill();
        tables::CellTableView* view = harness.table->tableView();
        harness.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&harness.window));
        view->setFocus(Qt::TabFocusReason);
        QTest::keyClick(view, Qt::Key_Down);
        fill();  // a reload, as after an edit
        QCOMPARE(view->currentIndex().row(), 1);
        QStringList names;
        for (QToolButton* button : view->rowActionButtons())
            if (button->isVisible())
                names << QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name);
        QCOMPARE(names, QStringList({"Edit, Row 1", "Delete, Row 1"}));  // read with the row's record
        QAccessibleInterface* bin = QAccessible::queryAccessibleInterface(view->rowActionButtons()[1]);
        QCOMPARE(bin->role(), QAccessible::Button);
        bin->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(calls, QStringList({"delete 1"}));
    }

    // Rows replaced while the user types elsewhere leave the focus there, even when the list's
    // current cell holds a field.
    void aReloadLeavesTheFocusWhereItIs()
    {
        Harness harness(1200);
        auto* elsewhere = new QLineEdit;
        harness.window.layout()->addWidget(elsewhere);
        auto fill = [&] {
            std::vector<AdaptiveRow> rows;
            for (int i = 0; i < 2; ++i) {
                AdaptiveRow row;
                row.cells = {TableCell::control([] { return new QLineEdit; })};
                rows.push_back(std::move(row));
            }
            harness.table->setContent(columnsOf({"Amount"}), std::move(rows));
        };
        fill();
        harness.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&harness.window));
        tables::CellTableView* view = harness.table->tableView();
        view->setFocus(Qt::TabFocusReason);
        QVERIFY(view->currentIndex().isValid());
        elsewhere->setFocus(Qt::MouseFocusReason);
        fill();
        QCOMPARE(QApplication::focusWidget(), elsewhere);
    }

    // A list is read by the title of the card that holds it, unless its screen named it.
    void aListIsNamedAfterItsCard()
    {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        AdaptiveRow row;
        row.cells = {TableCell("A")};
        auto* table = new AdaptiveDataTable(columnsOf({"Name"}), {row});
        auto* card = new FormSection(QStringLiteral("Fee Type List"), table);
        column->addWidget(card);
        window.resize(1200, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(QAccessible::queryAccessibleInterface(table->tableView())->text(QAccessible::Name),
                 QStringLiteral("Fee Type List"));
    }

    void headerPatterns_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<bool>("serial");
        QTest::addColumn<bool>("actions");
        for (const char* h : {"S.No", "S. No", "S.No.", "s no", "SNO", "sr", "Sr.", "Sr No", "Sr. No.", "#", "no", "No.",
                              "serial", "SERIAL", "  S.No  "})
            QTest::newRow(h) << QString(h) << true << false;
        for (const char* h : {"number", "serial no", "Reg. No", "S.No.1", "Name", "No. of students", "##"})
            QTest::newRow(h) << QString(h) << false << false;
        for (const char* h : {"Action", "Actions", "ACTIONS", " action "})
            QTest::newRow(h) << QString(h) << false << true;
        QTest::newRow("Action items") << "Action items" << false << false;
    }
    void headerPatterns()
    {
        QFETCH(QString, header);
        QFETCH(bool, serial);
        QFETCH(bool, actions);
        QCOMPARE(isSerialHeader(header), serial);
        QCOMPARE(isActionsHeader(header), actions);
    }

    void cardRoles_data()
    {
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<int>("title");  // -1: none
        QTest::addColumn<QList<int>>("pairs");
        QTest::addColumn<QList<int>>("titleActions");
        QTest::addColumn<QList<int>>("bottom");
        QTest::newRow("serial, name, class, action")
            << QStringList{"S.No", "Name", "Class", "Action"} << 1 << QList<int>{2} << QList<int>{3} << QList<int>{};
        QTest::newRow("reg no is data, blank header at the bottom")
            << QStringList{"Reg. No", "Student", "Marks", ""} << 0 << QList<int>{1, 2} << QList<int>{} << QList<int>{3};
        QTest::newRow("serial and blank only")
            << QStringList{"#", " "} << -1 << QList<int>{} << QList<int>{} << QList<int>{1};
        QTest::newRow("named action without data goes to the bottom")
            << QStringList{"Sr.", "Actions"} << -1 << QList<int>{} << QList<int>{} << QList<int>{1};
    }
    void cardRoles()
    {
        QFETCH(QStringList, headers);
        QFETCH(int, title);
        QFETCH(QList<int>, pairs);
        QFETCH(QList<int>, titleActions);
        QFETCH(QList<int>, bottom);
        const auto roles = classifyAdaptiveColumns(columnsOf(headers));
        QCOMPARE(roles.title.value_or(-1), title);
        QCOMPARE(QList<int>(roles.pairs.begin(), roles.pairs.end()), pairs);
        QCOMPARE(QList<int>(roles.titleActions.begin(), roles.titleActions.end()), titleActions);
        QCOMPARE(QList<int>(roles.bottomActions.begin(), roles.bottomActions.end()), bottom);
    }

    void headerControlStandsAboveTheCards()
    {
        Harness h(400);
        int pressed = 0;
        auto columns = columnsOf({"Name", ""});
        columns[1].headerWidget = [&pressed] {
            auto* button = new QPushButton("Add");
            QObject::connect(button, &QPushButton::clicked, [&pressed] { ++pressed; });
            return button;
        };
        AdaptiveRow row;
        row.cells = {TableCell("Ali"), TableCell::actionsOf({{"edit_outlined", "Edit", {}}})};
        h.table->setContent(std::move(columns), {row});
        const auto roles = classifyAdaptiveColumns(h.table->columns());
        QCOMPARE(QList<int>(roles.headerControls.begin(), roles.headerControls.end()), QList<int>{1});
        QVERIFY(h.table->headerControlsRow()->isVisible());
        auto* add = h.table->headerControlsRow()->findChild<QPushButton*>();
        QVERIFY(add);
        QTest::mouseClick(add, Qt::LeftButton);
        QCOMPARE(pressed, 1);
        const auto geometry = h.table->cardView()->cardGeometry(0);
        QCOMPARE(int(geometry.bottom.size()), 1);

        // No rows: no cards, the header control stays.
        h.table->setRows({});
        QCOMPARE(h.table->cardView()->model()->rowCount(), 0);
        QCOMPARE(h.table->cardView()->height(), 0);
        QVERIFY(h.table->headerControlsRow()->isVisible());
        QVERIFY(!h.table->selectAllBox()->isVisible());
    }

    void selectAllState_data()
    {
        QTest::addColumn<QList<bool>>("rows");
        QTest::addColumn<int>("state");
        QTest::newRow("no rows") << QList<bool>{} << int(Qt::Unchecked);
        QTest::newRow("none") << QList<bool>{false, false} << int(Qt::Unchecked);
        QTest::newRow("some") << QList<bool>{true, false} << int(Qt::PartiallyChecked);
        QTest::newRow("all") << QList<bool>{true, true} << int(Qt::Checked);
    }
    void selectAllState()
    {
        QFETCH(QList<bool>, rows);
        QFETCH(int, state);
        std::vector<AdaptiveRow> built;
        for (bool on : rows)
            built.push_back({{}, on, {}});
        QCOMPARE(int(zorvane::selectAllState(built)), state);
    }

    void phoneSelectAll_data()
    {
        QTest::addColumn<QList<int>>("ticked");
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("asked");
        QTest::newRow("all selected: a tap clears") << QList<int>{0, 1, 2, 3, 4} << int(Qt::Checked) << false;
        QTest::newRow("two of five: a tap clears") << QList<int>{1, 3} << int(Qt::PartiallyChecked) << false;
        QTest::newRow("none: a tap selects all") << QList<int>{} << int(Qt::Unchecked) << true;
    }
    void phoneSelectAll()
    {
        QFETCH(QList<int>, ticked);
        QFETCH(int, shown);
        QFETCH(bool, asked);
        Harness h(500);
        h.selected.assign(5, false);
        for (int i : ticked)
            h.selected[std::size_t(i)] = true;
        h.selectable(5);
        QCheckBox* all = h.table->selectAllBox();
        QVERIFY(all->isVisible());
        QCOMPARE(all->text(), QString("Select all"));
        QCOMPARE(int(all->checkState()), shown);
        QTest::mouseClick(all, Qt::LeftButton);
        QCOMPARE(h.allCalls, QList<bool>{asked});
        QCOMPARE(int(all->checkState()), asked ? int(Qt::Checked) : int(Qt::Unchecked));
    }

    // "Select all" is a stop of its own, wide (the first stop inside the table, over the header's
    // check box column) and on phones (the line above the cards): a screen reader reads its name
    // and state, and Space, a click or a screen reader's press or toggle asks for all or none,
    // by the rule of each layout; the box then shows what the rows say.
    void selectAllIsAStopAScreenReaderPresses_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<int>>("ticked");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("asked");
        QTest::newRow("wide, none, Space selects all") << 1000 << QList<int>{} << "Space" << true;
        QTest::newRow("wide, some, a press selects all") << 1000 << QList<int>{1} << "press" << true;
        QTest::newRow("wide, some, a toggle selects all") << 1000 << QList<int>{1} << "toggle" << true;
        QTest::newRow("wide, all, a toggle clears") << 1000 << QList<int>{0, 1, 2} << "toggle" << false;
        QTest::newRow("wide, all, a click clears") << 1000 << QList<int>{0, 1, 2} << "click" << false;
        QTest::newRow("phone, none, a toggle selects all") << 500 << QList<int>{} << "toggle" << true;
        QTest::newRow("phone, some, a press clears") << 500 << QList<int>{1} << "press" << false;
        QTest::newRow("phone, some, Space clears") << 500 << QList<int>{1} << "Space" << false;
        QTest::newRow("phone, all, a toggle clears") << 500 << QList<int>{0, 1, 2} << "toggle" << false;
    }
    void selectAllIsAStopAScreenReaderPresses()
    {
        QFETCH(int, width);
        QFETCH(QList<int>, ticked);
        QFETCH(QString, how);
        QFETCH(bool, asked);
        Harness h(width);
        auto* before = new QLineEdit;
        before->setAccessibleName("Before");
        static_cast<QVBoxLayout*>(h.window.layout())->insertWidget(0, before);
        h.selected.assign(3, false);
        for (int i : ticked)
            h.selected[std::size_t(i)] = true;
        h.selectable(3);
        h.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&h.window));
        const bool phone = width < 640;
        SelectAllBox* box = phone ? h.table->selectAllBox() : h.table->tableView()->header()->selectAllBox();
        QVERIFY(box);

        // By Tab: wide, the table and then its box; on phones the box, then the cards.
        before->setFocus(Qt::TabFocusReason);
        QTest::keyClick(before, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), phone ? static_cast<QWidget*>(box) : h.table->tableView());
        if (!phone) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), box);
            // It stands over the header's check box column.
            auto* header = h.table->tableView()->header();
            const QRect section(header->sectionViewportPosition(0), 0, header->sectionSize(0), header->height());
            QVERIFY(section.contains(box->geometry()));
        }

        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(box);
        QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Select all"));
        QCOMPARE(face->role(), QAccessible::CheckBox);
        // Partly checked reads as mixed (Qt marks it checked as well).
        QCOMPARE(bool(face->state().checkStateMixed), ticked.size() == 1);
        QCOMPARE(bool(face->state().checked), !ticked.isEmpty());

        if (how == "Space")
            QTest::keyClick(box, Qt::Key_Space);
        else if (how == "click")
            QTest::mouseClick(box, Qt::LeftButton);
        else
            face->actionInterface()->doAction(how == "press" ? QAccessibleActionInterface::pressAction()
                                                             : QAccessibleActionInterface::toggleAction());
        QTRY_COMPARE(h.allCalls, QList<bool>{asked});
        QCOMPARE(box->checkState(), asked ? Qt::Checked : Qt::Unchecked);
        QCOMPARE(bool(face->state().checked), asked);
        QVERIFY(!face->state().checkStateMixed);
    }

    // A press that the screen does not follow (nothing changes) leaves the box as the rows are.
    void selectAllShowsOnlyWhatTheRowsSay()
    {
        Harness h(1000);
        std::vector<AdaptiveRow> rows;
        for (int i = 0; i < 2; ++i)
            rows.push_back({{TableCell("A")}, i == 0, [](bool) {}});
        int asked = 0;
        h.table->setContent(columnsOf({"Name"}), std::move(rows), true, [&asked](bool) { ++asked; });
        SelectAllBox* box = h.table->tableView()->header()->selectAllBox();
        QVERIFY(box->isVisible());
        QCOMPARE(box->checkState(), Qt::PartiallyChecked);
        box->toggle();
        QCOMPARE(asked, 1);
        QCOMPARE(box->checkState(), Qt::PartiallyChecked);
        QTest::mouseClick(box, Qt::LeftButton);
        QCOMPARE(asked, 2);
        QCOMPARE(box->checkState(), Qt::PartiallyChecked);
    }

    // A card whose fields stand above its icon (a row of inputs with Remove at the bottom, as
    // the timetable's other periods): Tab meets the fields first, then the icon, then the next
    // card, as the cards read.
    void tabReadsACardsFieldsBeforeItsIcon()
    {
        Harness h(500);
        auto* after = new QLineEdit;
        after->setAccessibleName("After");
        h.window.layout()->addWidget(after);
        std::vector<AdaptiveRow> rows;
        for (int i = 0; i < 2; ++i) {
            const auto input = [i](const char* name) {
                return TableCell::control([i, name] {
                    auto* edit = new QLineEdit;
                    edit->setAccessibleName(QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(i));
                    return edit;
                });
            };
            AdaptiveRow row;
            row.cells = {input("Period"), input("Duration"),
                         TableCell::actionsOf({CellAction{.icon = QStringLiteral("remove_circle_outline"),
                                                          .tooltip = QStringLiteral("Remove"),
                                                          .onTriggered = [] {}}})};
            rows.push_back(std::move(row));
        }
        h.table->setContent(columnsOf({"Period", "Duration", ""}), std::move(rows));
        tables::CardListView* cards = h.table->cardView();
        QVERIFY(cards && cards->isVisible());
        h.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&h.window));

        cards->setFocus(Qt::TabFocusReason);
        QStringList stops;
        for (int press = 0; press < 8 && QApplication::focusWidget() != after; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            stops << QAccessible::queryAccessibleInterface(QApplication::focusWidget())->text(QAccessible::Name).section(',', 0, 0);
        }
        QCOMPARE(stops, QStringList({"Period 0", "Duration 0", "Remove", "Period 1", "Duration 1", "After"}));
    }

    // On phones the pen and the bin of the current card are buttons: Tab goes from the cards to
    // them and on; the arrows choose the card; a screen reader reads "Edit" and "Delete" with the card and
    // presses them. However many cards, there are only the current card's buttons.
    void cardIconsAreButtonsOfTheCurrentCard()
    {
        Harness h(500);
        auto* after = new QLineEdit;
        after->setAccessibleName("After");
        h.window.layout()->addWidget(after);
        QStringList calls;
        std::vector<AdaptiveRow> rows;
        for (int i = 0; i < 30; ++i) {
            AdaptiveRow row;
            row.cells = {TableCell(QStringLiteral("Row %1").arg(i)), TableCell(QStringLiteral("Class %1").arg(i)),
                         TableCell::editDelete(&h.window, [&calls, i] { calls << QStringLiteral("edit %1").arg(i); },
                                               [&calls, i] { calls << QStringLiteral("delete %1").arg(i); })};
            rows.push_back(std::move(row));
        }
        h.table->setContent(columnsOf({"Name", "Class", "Action"}), std::move(rows));
        tables::CardListView* cards = h.table->cardView();
        QVERIFY(cards && cards->isVisible());
        h.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&h.window));

        cards->setFocus(Qt::TabFocusReason);
        QTest::keyClick(cards, Qt::Key_Down);
        QCOMPARE(cards->currentIndex().row(), 1);
        QStringList stops;
        for (int press = 0; press < 5 && QApplication::focusWidget() != after; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            stops << QAccessible::queryAccessibleInterface(QApplication::focusWidget())->text(QAccessible::Name);
        }
        QCOMPARE(stops, QStringList({"Edit, Row 1", "Delete, Row 1", "After"}));
        QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), cards);

        // The buttons stand over the icons of the card shown as current.
        std::vector<QToolButton*> shown;
        for (QToolButton* button : cards->rowActionButtons())
            if (button->isVisible())
                shown.push_back(button);
        QCOMPARE(int(shown.size()), 2);
        QCOMPARE(int(cards->viewport()->findChildren<QToolButton*>().size()), 2);
        for (QToolButton* button : shown)
            QVERIFY(cards->cardRect(1).contains(button->geometry()));
        QCOMPARE(shown[0]->geometry(), cards->cardIcons(1)[0].rect);

        for (QToolButton* button : shown) {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
            QCOMPARE(face->role(), QAccessible::Button);
            face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        }
        QCOMPARE(calls, QStringList({"edit 1", "delete 1"}));

        // Another card, another row.
        cards->setFocus(Qt::TabFocusReason);
        QTest::keyClick(cards, Qt::Key_Down);
        QAccessible::queryAccessibleInterface(shown[1])->actionInterface()->doAction(
            QAccessibleActionInterface::pressAction());
        QCOMPARE(calls.last(), QStringLiteral("delete 2"));
        QVERIFY(cards->cardRect(2).contains(shown[1]->geometry()));
    }

    void phoneCardsToggleTheirRow()
    {
        Harness h(500);
        h.selectable(3, {2});
        auto* cards = h.table->cardView();
        // The serial column is dropped; "Name" is the title.
        QCOMPARE(cards->cardGeometry(0).title.column, 1);
        QVERIFY(cards->cardGeometry(0).pairs.empty());
        QVERIFY(!cards->cardGeometry(0).checkbox.isNull());

        QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, cards->cardRect(1).center());
        QCOMPARE(h.rowCalls, (QList<QPair<int, bool>>{{1, true}}));
        QVERIFY(h.selected[1]);
        const QRect box = cards->cardGeometry(1).checkbox.translated(cards->cardRect(1).topLeft());
        QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, box.center());
        QCOMPARE(h.rowCalls.last(), qMakePair(1, false));

        // A row that cannot be selected ignores taps, on its card and on its check box.
        const int before = int(h.rowCalls.size());
        QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, cards->cardRect(2).center());
        const QRect locked = cards->cardGeometry(2).checkbox.translated(cards->cardRect(2).topLeft());
        QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, locked.center());
        QCOMPARE(int(h.rowCalls.size()), before);
    }

    // The wide table's header box follows the data table rule: partly or not ticked selects
    // all, ticked clears all.
    void wideHeaderCheckBox()
    {
        Harness h(1000);
        h.selected = {true, false, false};
        h.selectable(3);
        auto* header = h.table->tableView()->header();
        QVERIFY(header->hasCheckBox());
        QCOMPARE(header->checkState(), Qt::PartiallyChecked);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(0) + header->sectionSize(0) / 2, header->height() / 2));
        QCOMPARE(h.allCalls, QList<bool>{true});
        QCOMPARE(h.table->tableView()->header()->checkState(), Qt::Checked);
        h.table->tableView()->header()->toggleCheckBox();
        QCOMPARE(h.allCalls, (QList<bool>{true, false}));
    }

    void wideRowsToggleByCheckBoxAndTap()
    {
        Harness h(1000);
        h.selectable(2);
        QTableView* view = h.table->tableView();
        QCOMPARE(view->model()->columnCount(), 3);
        QCOMPARE(view->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QStyleOptionViewItem option;
        option.initFrom(view->viewport());
        option.rect = view->visualRect(view->model()->index(0, 0));
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect check = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, check.center());
        QCOMPARE(h.rowCalls, (QList<QPair<int, bool>>{{0, true}}));
        QCOMPARE(h.table->tableView()->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        view = h.table->tableView();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(1, 2)).center());
        QCOMPARE(h.rowCalls.last(), qMakePair(1, true));
    }

    void phoneAndWide_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("phone");
        QTest::newRow("639") << 639 << true;
        QTest::newRow("640") << 640 << false;
    }
    void phoneAndWide()
    {
        QFETCH(int, width);
        QFETCH(bool, phone);
        Harness h(width);
        h.table->setContent(columnsOf({"Name", "Class"}), {{{TableCell("Ali"), TableCell("7")}, false, {}}});
        QCOMPARE(h.table->isPhoneLayout(), phone);
        QCOMPARE(h.table->cardView() && h.table->cardView()->isVisible(), phone);
        QCOMPARE(h.table->tableView() && h.table->tableView()->isVisible(), !phone);
    }

    void emptyCellsLeaveNoPair()
    {
        Harness h(400);
        h.table->setContent(columnsOf({"Name", "Class", "Phone"}),
                            {{{TableCell("Ali"), TableCell(""), TableCell("0300")}, false, {}}});
        const auto geometry = h.table->cardView()->cardGeometry(0);
        QCOMPARE(int(geometry.pairs.size()), 1);
        QCOMPARE(geometry.pairs.front().column, 2);
    }

    void controlsInCells()
    {
        for (int width : {1000, 400}) {
            Harness h(width);
            QString typed;
            AdaptiveRow row;
            row.cells = {TableCell("Fee"), TableCell::control([&typed] {
                             auto* input = new QLineEdit;
                             input->setObjectName("amount");
                             QObject::connect(input, &QLineEdit::textEdited, [&typed](const QString& t) { typed = t; });
                             return input;
                         })};
            h.table->setContent(columnsOf({"Description", "Amount"}), {row});
            QWidget* input = width > 640 ? h.table->tableView()->cellWidget(0, 1) : h.table->cardView()->cellWidget(0, 1);
            QVERIFY(input);
            QCOMPARE(input->objectName(), QString("amount"));
            QVERIFY(input->isVisible());
            QTest::keyClicks(input, "450");
            QCOMPARE(typed, QString("450"));
        }
    }

    // A control in a cell stands on the row's line, inside the cell, at least as wide as it
    // asks for unless it grows to fill the cell: a link is not clipped, an icon or an input of
    // a fixed height is not lifted to the top of a tall row, and in an amount column it keeps
    // to the right.
    void controlsStandOnTheirRow_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("numeric");
        QTest::newRow("link") << "link" << false;
        QTest::newRow("fixed icon") << "icon" << false;
        QTest::newRow("input") << "input" << false;
        QTest::newRow("icon in an amount column") << "icon" << true;
    }
    void controlsStandOnTheirRow()
    {
        QFETCH(QString, kind);
        QFETCH(bool, numeric);
        Harness h(1400);
        auto make = [kind]() -> QWidget* {
            if (kind == "link")
                return new QPushButton("Kashif Mehmood Ahmed");
            if (kind == "icon") {
                auto* icon = new QWidget;
                icon->setFixedSize(18, 18);
                return icon;
            }
            return new QLineEdit("250");
        };
        std::vector<AdaptiveRow> rows;
        for (int i = 0; i < 3; ++i) {
            AdaptiveRow row;
            // A tall control in another cell makes the row taller than the one measured.
            row.cells = {TableCell(QString::number(i + 1)), TableCell::control(make), TableCell::control([] {
                             auto* tall = new QWidget;
                             tall->setFixedSize(10, 90);
                             return tall;
                         })};
            rows.push_back(std::move(row));
        }
        std::vector<AdaptiveColumn> columns = columnsOf({"S.No", "Value", "Other"});
        columns[1].numeric = numeric;
        h.table->setContent(columns, std::move(rows));
        auto* view = h.table->tableView();
        for (int r = 0; r < 3; ++r) {
            QWidget* control = view->cellWidget(r, 1);
            QVERIFY(control);
            const QRect cell = view->visualRect(view->model()->index(r, 1));
            QTRY_VERIFY2(cell.contains(control->geometry()), qPrintable(QString("row %1").arg(r)));
            QVERIFY2(cell.height() > control->height() + 8, "the row is taller than the control");
            QVERIFY(std::abs(control->geometry().center().y() - cell.center().y()) <= 1);
            if (control->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag)
                QVERIFY(control->width() >= cell.width() - 2 * 16);
            else
                QCOMPARE(control->width(), std::max(control->sizeHint().width(), control->minimumWidth()));
            if (numeric)
                QVERIFY(cell.right() - control->geometry().right() < control->geometry().left() - cell.left());
        }
    }

    // Cards of many controls are as tall as their controls, also when the window becomes
    // narrow after the table was filled: no card is drawn over the one before it.
    void cardsOfControlsDoNotOverlap_data()
    {
        QTest::addColumn<bool>("narrowedLater");
        QTest::addColumn<bool>("fixedIcons");
        QTest::newRow("narrow from the start") << false << false;
        QTest::newRow("narrowed after filling") << true << false;
        // A widget of a fixed size (a tick icon) may give no size hint of its own.
        QTest::newRow("icons of a fixed size") << false << true;
    }
    void cardsOfControlsDoNotOverlap()
    {
        QFETCH(bool, narrowedLater);
        QFETCH(bool, fixedIcons);
        Harness h(narrowedLater ? 1000 : 400);
        std::vector<AdaptiveColumn> columns = columnsOf({"Name", "A", "B", "C", "D", "E", "F", "G"});
        std::vector<AdaptiveRow> rows;
        for (int r = 0; r < 3; ++r) {
            AdaptiveRow row;
            row.cells.push_back(TableCell(QStringLiteral("Pupil %1").arg(r)));
            for (int c = 1; c < 8; ++c)
                row.cells.push_back(TableCell::control([fixedIcons]() -> QWidget* {
                    if (fixedIcons) {
                        auto* icon = new QWidget;
                        icon->setFixedSize(20, 20);
                        return icon;
                    }
                    auto* input = new QLineEdit;
                    input->setMinimumWidth(180);
                    return input;
                }));
            rows.push_back(std::move(row));
        }
        h.table->setContent(std::move(columns), std::move(rows));
        if (narrowedLater)
            h.window.resize(400, 900);
        tables::CardListView* cards = nullptr;
        QTRY_VERIFY((cards = h.table->cardView()) && cards->isVisible());
        QTRY_VERIFY(cards->cellWidget(2, 7));
        for (int r = 0; r < 3; ++r) {
            const QRect card = cards->cardRect(r);
            QVERIFY2(card.contains(cards->cellWidget(r, 7)->geometry()), qPrintable(QString::number(r)));
            if (r > 0)
                QVERIFY(card.top() > cards->cardRect(r - 1).bottom());
        }
    }

    void cellActionsOnWideRows()
    {
        Harness h(1000);
        QStringList pressed;
        AdaptiveRow row;
        row.cells = {TableCell("Ali"),
                     TableCell::actionsOf({{"edit_outlined", "Edit", [&] { pressed << "edit"; }},
                                           {"delete_outline", "Delete", [&] { pressed << "delete"; }, ColorRole::Error}})};
        h.table->setContent(columnsOf({"Name", "Action"}), {row});
        auto* view = h.table->tableView();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->actionRect(0, 1, 1).center());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->actionRect(0, 1, 0).center());
        QCOMPARE(pressed, (QStringList{"delete", "edit"}));
        QCOMPARE(view->model()->index(0, 1).data(Qt::AccessibleTextRole).toString(), QString("Edit, Delete"));
    }

    // Icon buttons after a text (a date with its calendar and clear buttons) are pressed
    // where they are drawn: inside the cell, after the text.
    void actionsAfterATextArePressedWhereTheyStand()
    {
        Harness h(1000);
        QStringList pressed;
        AdaptiveRow row;
        TableCell date("15/12/2026");
        date.actions = {{"calendar_today", "Statement date", [&] { pressed << "pick"; }},
                        {"close", "Clear", [&] { pressed << "clear"; }}};
        row.cells = {TableCell("Cheque 1"), date};
        h.table->setContent(columnsOf({"Description", "Statement Date"}), {row});
        auto* view = h.table->tableView();
        const QRect cell = view->visualRect(view->model()->index(0, 1));
        const int textRight = cell.left() + view->fontMetrics().horizontalAdvance("15/12/2026");
        for (int action = 0; action < 2; ++action) {
            const QRect box = view->actionRect(0, 1, action);
            QVERIFY2(cell.contains(box), qPrintable(QString("action %1").arg(action)));
            QVERIFY(box.left() > textRight);
        }
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->actionRect(0, 1, 1).center());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->actionRect(0, 1, 0).center());
        QCOMPARE(pressed, (QStringList{"clear", "pick"}));
    }

    // The last column is never squeezed below its heading and cells by the others: then the
    // table scrolls sideways.
    void theLastColumnIsNeverSqueezed_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("columns fit") << 1400;
        QTest::newRow("columns do not fit") << 700;
    }
    void theLastColumnIsNeverSqueezed()
    {
        QFETCH(int, width);
        Harness h(width);
        AdaptiveRow row;
        for (int i = 0; i < 7; ++i)
            row.cells.push_back(TableCell(QString("Some longer value %1").arg(i)));
        row.cells.push_back(TableCell("A statement date, whole"));
        h.table->setContent(columnsOf({"One", "Two", "Three", "Four", "Five", "Six", "Seven", "Statement Date"}), {row});
        auto* view = h.table->tableView();
        const int last = view->model()->columnCount() - 1;
        QTRY_VERIFY(view->columnWidth(last) >= view->sizeHintForColumn(last));
        QVERIFY(view->columnWidth(last) >= view->horizontalHeader()->sectionSizeHint(last));
        // Only what does not fit scrolls; what fits reaches the table's edge.
        QCOMPARE(view->horizontalScrollBar()->maximum() > 0, width < 1000);
        if (width > 1000)
            QTRY_COMPARE(view->horizontalHeader()->length(), view->viewport()->width());
        // Filled while narrow, then widened: the last column reaches the edge again.
        h.window.resize(1600, 900);
        QTRY_COMPARE(view->horizontalHeader()->length(), view->viewport()->width());
        // Filled again while wide (columns sized to their contents): still to the edge.
        AdaptiveRow again;
        for (int i = 0; i < 8; ++i)
            again.cells.push_back(TableCell("x"));
        h.table->setContent(columnsOf({"One", "Two", "Three", "Four", "Five", "Six", "Seven", "Statement Date"}), {again});
        QTRY_COMPARE(view->horizontalHeader()->length(), view->viewport()->width());
    }

    // A row's edit and delete icons must not reach a screen that is gone (a list row can be
    // clicked while its screen closes).
    void editDeleteCallsOnlyWhileItsOwnerLives()
    {
        Harness h(1000);
        QStringList pressed;
        auto* owner = new QObject;
        AdaptiveRow row;
        row.cells = {TableCell("Ali"), TableCell::editDelete(owner, [&] { pressed << "edit"; },
                                                             [&] { pressed << "delete"; }, "Edit Designation")};
        // Without a delete action only the pen, with the plain tooltip.
        AdaptiveRow editOnly;
        editOnly.cells = {TableCell("Sara"), TableCell::editDelete(owner, [&] { pressed << "edit only"; })};
        h.table->setContent(columnsOf({"Name", "Action"}), {row, editOnly});
        auto* view = h.table->tableView();
        QCOMPARE(view->model()->index(0, 1).data(Qt::AccessibleTextRole).toString(),
                 QString("Edit Designation, Delete"));
        QCOMPARE(view->model()->index(1, 1).data(Qt::AccessibleTextRole).toString(), QString("Edit"));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->actionRect(0, 1, 0).center());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->actionRect(0, 1, 1).center());
        QCOMPARE(pressed, (QStringList{"edit", "delete"}));
        delete owner;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->actionRect(0, 1, 0).center());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->actionRect(0, 1, 1).center());
        QCOMPARE(pressed, (QStringList{"edit", "delete"}));
    }

    // The table measures a column only on the rows that may be the widest, and cells alike
    // (inputs of one width and text, texts with a note, the rows' check boxes) once; its widths must be those
    // QTableView itself finds over every row it looks at (the first 1000 of a long list).
    void columnWidthsAsTheViewFindsThem_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("checkBoxes");
        QTest::newRow("a page") << 60 << false;
        QTest::newRow("more rows than the view looks at") << 1400 << false;
        QTest::newRow("a page with check boxes") << 60 << true;
        QTest::newRow("a long list with check boxes") << 1400 << true;
    }
    void columnWidthsAsTheViewFindsThem()
    {
        QFETCH(int, rows);
        QFETCH(bool, checkBoxes);
        struct PlainView : QTableView {
            using QTableView::sizeHintForColumn;
        };
        const QStringList texts{"Ayesha Tariq", "Wajid Younas", "AVAVAV Ty To", "Office affairs", "0300-1234567",
                                "R-2015-00001", "12,500.00", "Yo Yo", QString::fromUtf8("\u0645\u062d\u0645\u062f"),
                                "Zo\u00eb", "a\tb", "two\nlines", "P.r.", ""};
        auto data = std::make_shared<tables::TableData>();
        data->columns = columnsOf({"Name", "Code", "Status", "Action", "Amount", "Package", "Remarks", "Student"});
        data->checkboxColumn = checkBoxes;
        const auto noControl = [](QWidget*) -> QWidget* { return nullptr; };
        for (int i = 0; i < rows; ++i) {
            AdaptiveRow row;
            TableCell name(texts[i % texts.size()] + QString(i % 7, QChar('W')));
            name.strong = i % 4 == 0;
            // Inputs of one width with a few texts, some of them marked wrong.
            TableCell amount = TableCell::input(i % 5 ? "0" : "1,250", 100, noControl);
            if (i % 9 == 4) {
                amount.invalid = true;
                amount.note = "Enter a number";
            }
            row.cells = {name, TableCell(texts[(i * 5) % texts.size()]),
                         TableCell::pillOf(i % 3 ? "Active" : "Left", Tone::Success),
                         TableCell::actionsOf({{"edit_outlined", "Edit", [] {}}}), amount,
                         TableCell::input(i % 2 ? "Senior" : "Junior", 140, noControl, true),
                         // Inputs as wide as their texts.
                         TableCell::input(texts[(i * 3) % texts.size()], 0, noControl), TableCell()};
            // A name with a second line under it, the wider of the two now one, now the other;
            // now and then plain, bold or a pill among them.
            TableCell& student = row.cells.back();
            student = i % 11 == 5 ? TableCell::pillOf(texts[i % texts.size()], Tone::Warning) : TableCell(texts[(i * 7) % texts.size()]);
            if (i % 13 != 6)
                student.note = texts[(i * 2) % texts.size()] + QString(i % 5, QChar('i'));
            student.strong = i % 17 == 8;
            row.selected = i % 3 == 0;
            row.onSelectChanged = [](bool) {};
            data->rows.push_back(std::move(row));
        }
        // The widest cells of all stand after the rows the view looks at, in long lists: a
        // text, an input wider than the others and a long choice.
        data->rows[std::size_t(rows - 1)].cells[0] = TableCell(QString(80, QChar('W')));
        data->rows[std::size_t(rows - 2)].cells[4] = TableCell::input("0", 180, noControl);
        data->rows[std::size_t(rows - 3)].cells[5] = TableCell::input(QString(40, QChar('M')), 140, noControl, true);
        // A short name over the widest note, among the rows the view looks at.
        data->rows[std::size_t(rows / 2 + 1)].cells[7] = TableCell("Yo");
        data->rows[std::size_t(rows / 2 + 1)].cells[7].note = QString(60, QChar('W'));
        tables::CellTableModel model;
        model.setTableData(data);
        tables::CellTableView view(&model);
        view.ensurePolished();
        PlainView plain;
        plain.setModel(&model);
        plain.setItemDelegate(new tables::CellDelegate(&model, &plain));
        plain.setFont(view.font());
        plain.setWordWrap(false);
        plain.setShowGrid(false);
        for (int column = 0; column < model.columnCount(); ++column)
            QCOMPARE(view.sizeHintForColumn(column), plain.sizeHintForColumn(column));
    }

    // The widths found while the table is built are kept only while it is built: new rows, a
    // changed cell or another font give the widths they need.
    void columnWidthsFollowTheContent()
    {
        Harness h(1400);
        const auto noControl = [](QWidget*) -> QWidget* { return nullptr; };
        const auto rowsOf = [&](int count, int wideAt, const QString& amount) {
            std::vector<AdaptiveRow> rows;
            for (int i = 0; i < count; ++i) {
                AdaptiveRow row;
                row.cells = {TableCell(i == wideAt ? QString(30, QChar('W')) : QStringLiteral("Student %1").arg(i)),
                             TableCell::input(i == wideAt ? amount : QStringLiteral("0"), 0, noControl)};
                rows.push_back(std::move(row));
            }
            return rows;
        };
        auto* view = h.table->tableView();
        h.table->setContent(columnsOf({"Name", "Amount"}), rowsOf(200, -1, "0"));
        const int name = view->columnWidth(0);
        const int amount = view->sizeHintForColumn(1);
        // One more row, with a longer name and a longer amount.
        h.table->setContent(columnsOf({"Name", "Amount"}), rowsOf(201, 200, "1,234,567.50"));
        QVERIFY(view->columnWidth(0) > name);
        QVERIFY(view->sizeHintForColumn(1) > amount);
        // The same cells again: the widths they had.
        h.table->setContent(columnsOf({"Name", "Amount"}), rowsOf(200, -1, "0"));
        QCOMPARE(view->columnWidth(0), name);
        QCOMPARE(view->sizeHintForColumn(1), amount);
        // A larger font.
        QFont larger = view->font();
        larger.setPointSizeF(larger.pointSizeF() * 1.5);
        view->setFont(larger);
        h.table->setContent(columnsOf({"Name", "Amount"}), rowsOf(200, -1, "0"));
        QVERIFY(view->columnWidth(0) > name);
        QVERIFY(view->sizeHintForColumn(1) > amount);
    }

    // Rows of inputs are taller than text rows: each stands right under the one above, and the
    // table is as tall as all of them, also when the rows are built again.
    void inputRowsStandOneUnderAnother()
    {
        Harness h(1000);
        const auto noControl = [](QWidget*) -> QWidget* { return nullptr; };
        auto* view = h.table->tableView();
        for (const int count : {300, 40}) {
            std::vector<AdaptiveRow> rows;
            for (int i = 0; i < count; ++i) {
                AdaptiveRow row;
                // A plain row now and then keeps the lower height.
                row.cells = {TableCell(QStringLiteral("Student %1").arg(i)),
                             i % 7 == 3 ? TableCell("-") : TableCell::input("0", 100, noControl)};
                rows.push_back(std::move(row));
            }
            h.table->setContent(columnsOf({"Name", "Amount"}), std::move(rows));
            QVERIFY(view->rowHeight(0) > view->rowHeight(3));
            int top = view->rowViewportPosition(0);
            for (int row = 0; row < count; ++row) {
                QCOMPARE(view->rowViewportPosition(row), top);
                top += view->rowHeight(row);
            }
            QCOMPARE(view->verticalHeader()->length(), top - view->rowViewportPosition(0));
            QTRY_COMPARE(view->height(), view->fittedHeight());
        }
    }

    // Values on phone cards: one that fits is drawn whole on one line, a longer one wraps
    // whole onto more lines, and a word too long for the card is cut with an ellipsis and
    // reads whole in its tooltip. Every text drawn stands inside the rectangle laid out for it,
    // so none is cut by clipping.
    void cardValuesAreWholeOrElided_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("600 wide") << 600;
        QTest::newRow("phone") << 390;
    }
    void cardValuesAreWholeOrElided()
    {
        QFETCH(int, width);
        const QString email = "ayesha.tariq.and.wajid.younas.family.account@greenvalleyschool.example.edu.pk";
        const QString sentence =
            "Tuition fee deposited for the spring term by cheque at the city branch, with the late fee for March";
        const QStringList fitting{"Nursery - Blue", "Grade 5 - C",           "October, 2026",
                                  "Grade 1 - A",    "Tuition fee deposited", "Statement Date"};
        Harness h(width);
        std::vector<AdaptiveRow> rows;
        for (int i = 0; i < int(fitting.size()); ++i) {
            AdaptiveRow row;
            row.cells = {TableCell("Hira Malik"), TableCell(fitting[i]), TableCell(fitting[(i + 1) % fitting.size()]),
                         TableCell(i == 0 ? email : QStringLiteral("GVS-2039")), TableCell(i == 1 ? sentence : QString())};
            rows.push_back(std::move(row));
        }
        h.table->setContent(columnsOf({"Name", "Class", "Statement Date", "Email", "Particular"}), std::move(rows));
        auto* cards = h.table->cardView();
        QVERIFY(cards->isVisible());

        TextRecorder device(cards->viewport()->size());
        cards->viewport()->render(&device);
        const auto& drawn = device.drawn();
        QVERIFY(!drawn.empty());
        for (int row = 0; row < cards->model()->rowCount(); ++row) {
            const QRect card = cards->cardRect(row);
            const auto geometry = cards->cardGeometry(row);
            std::vector<QRect> laidOut{geometry.title.rect.translated(card.topLeft())};
            for (const auto& pair : geometry.pairs) {
                const QRect label = pair.label.translated(card.topLeft());
                const QRect value = pair.value.translated(card.topLeft());
                laidOut.push_back(label);
                laidOut.push_back(value);
                const QString text = h.table->rows()[std::size_t(row)].cells[std::size_t(pair.column)].text;
                const QString name = QStringLiteral("row %1, %2").arg(row).arg(text);
                QCOMPARE(linesIn(drawn, label).join(' '), h.table->columns()[std::size_t(pair.column)].label);
                const QStringList lines = linesIn(drawn, value);
                if (text == email) {
                    QCOMPARE(lines.size(), 1);
                    QVERIFY2(lines.front().endsWith(QChar(0x2026)), qPrintable(lines.front()));
                    QVERIFY(email.startsWith(lines.front().chopped(1)));
                    QHelpEvent hover(QEvent::ToolTip, value.center(), cards->viewport()->mapToGlobal(value.center()));
                    QApplication::sendEvent(cards->viewport(), &hover);
                    QTRY_COMPARE(QToolTip::text(), email);
                } else {
                    QVERIFY2(lines.join(' ') == text, qPrintable(name + ": " + lines.join(" | ")));
                    QCOMPARE(lines.size() > 1, text == sentence);
                }
            }
            for (const auto& item : drawn) {
                if (!card.contains(item.box.center().toPoint()))
                    continue;
                // Each run lies inside a laid out rectangle, give or take the rounding of its box.
                const bool inside = std::any_of(laidOut.begin(), laidOut.end(), [&](const QRect& rect) {
                    return QRectF(rect).adjusted(-1, -1, 1, 1).contains(item.box);
                });
                QVERIFY2(inside, qPrintable(QStringLiteral("\"%1\" drawn outside its place").arg(item.text)));
            }
        }
        // A value that is not cut has no tooltip of its own.
        const QRect whole = cards->cardGeometry(1).pairs.front().value.translated(cards->cardRect(1).topLeft());
        QHelpEvent hover(QEvent::ToolTip, whole.center(), cards->viewport()->mapToGlobal(whole.center()));
        QApplication::sendEvent(cards->viewport(), &hover);
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    // A long list lays its cards out from estimated heights and measures each card as it comes
    // into view: scrolled through, every card stands where its measured height puts it, and
    // the list is as tall as the measured cards (the estimates were right for these texts).
    void longCardListMatchesMeasuredCards()
    {
        QScrollArea window;
        window.resize(390, 800);
        window.setWidgetResizable(true);
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        auto* table = new AdaptiveDataTable;
        column->addWidget(table);
        column->addStretch();
        window.setWidget(page);
        window.show();

        const QStringList names{"Ayesha Tariq", "Wajid Younas", "Yousaf Awan", "AVAVAV WAWAWA To Ty Va",
                                QString::fromUtf8("\u0645\u062d\u0645\u062f \u0639\u0644\u06cc"), "Zo\u00eb L\u00f6we",
                                "A name long enough to wrap onto a second line on a card of a phone"};
        const int count = tables::CardDelegate::kExactRows * 3;
        std::vector<AdaptiveRow> rows;
        for (int i = 0; i < count; ++i) {
            AdaptiveRow row;
            TableCell name(names[i % names.size()]);
            name.strong = i % 5 == 0;
            row.cells = {name, TableCell(QStringLiteral("Grade %1").arg(i % 12)),
                         i % 3 ? TableCell::pillOf("Active", Tone::Success) : TableCell::pillOf("Left", Tone::Danger),
                         TableCell(i % 4 ? QStringLiteral("R-%1").arg(i) : names[(i + 3) % names.size()]),
                         TableCell::actionsOf({{"edit_outlined", "Edit", [] {}}}),
                         i % 2 ? TableCell() : TableCell::actionsOf({{"delete_outline", "Delete", [] {}}})};
            rows.push_back(std::move(row));
        }
        table->setContent(columnsOf({"Name", "Class", "Status", "Reg. no", "Action", ""}), std::move(rows));
        QCoreApplication::processEvents();
        auto* cards = table->cardView();
        const int estimated = cards->fittedHeight();

        QScrollBar* bar = window.verticalScrollBar();
        for (int value = 0; value <= bar->maximum(); value += bar->pageStep() / 2) {
            bar->setValue(value);
            QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        int expectedTop = cards->cardRect(0).top();
        for (int row = 0; row < count; ++row) {
            const QRect card = cards->cardRect(row);
            QCOMPARE(card.height(), cards->cardGeometry(row).height);
            QCOMPARE(card.top(), expectedTop);
            expectedTop = card.bottom() + 1 + 8;  // the gap between cards
        }
        QCOMPARE(cards->height(), cards->cardRect(count - 1).bottom() + 1);
        QCOMPARE(estimated, cards->height());
    }

    // Not a timed test: how long a large client-side table takes to fill, both ways.
    void benchmarkTenThousandRows()
    {
        for (int width : {1200, 500}) {
            QScrollArea window;
            window.resize(width, 900);
            window.setWidgetResizable(true);
            auto* page = new QWidget;
            auto* column = new QVBoxLayout(page);
            auto* table = new AdaptiveDataTable;
            column->addWidget(table);
            window.setWidget(page);
            window.show();
            std::vector<AdaptiveRow> rows;
            rows.reserve(10000);
            for (int i = 0; i < 10000; ++i) {
                AdaptiveRow row;
                for (int c = 0; c < 8; ++c)
                    row.cells.emplace_back(QStringLiteral("Value %1.%2").arg(i).arg(c));
                rows.push_back(std::move(row));
            }
            QElapsedTimer clock;
            clock.start();
            table->setContent(columnsOf({"A", "B", "C", "D", "E", "F", "G", "H"}), std::move(rows));
            QCoreApplication::processEvents();
            const qint64 filled = clock.elapsed();

            // Scrolling the page through the rows repaints only what is visible.
            clock.restart();
            for (int step = 0; step < 20; ++step) {
                window.verticalScrollBar()->setValue(window.verticalScrollBar()->maximum() * step / 20);
                QCoreApplication::processEvents();
            }
            qInfo("10,000 rows x 8 columns, %s: filled in %lld ms, 20 scroll steps in %lld ms",
                  width > 640 ? "table" : "cards", filled, clock.elapsed());
            QCOMPARE(table->isPhoneLayout() ? table->cardView()->model()->rowCount()
                                            : table->tableView()->model()->rowCount(),
                     10000);
        }
    }

    // ---- ticks, inputs and changes of one row ----

    // A tick repaints its row only: nothing is rebuilt, a control open in another row stays
    // open, and the "select all" box follows the rows.
    void aTickChangesOnlyItsRow()
    {
        Harness h(1000);
        std::vector<AdaptiveRow> rows;
        for (int i = 0; i < 3; ++i) {
            AdaptiveRow row;
            row.cells = {TableCell(QString::number(i + 1)),
                         TableCell::input(QStringLiteral("0"), 100, [](QWidget* parent) { return new QLineEdit(parent); })};
            row.onSelectChanged = [&h, i](bool on) {
                h.rowCalls << qMakePair(i, on);
                h.table->setRowSelected(i, on);
            };
            rows.push_back(std::move(row));
        }
        h.table->setContent(columnsOf({"S.No", "Amount"}), std::move(rows), true,
                            [&h](bool on) { h.table->setSelectedRows(std::vector<bool>(3, on)); });
        auto* view = h.table->tableView();
        QAbstractItemModel* model = view->model();
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(model, &QAbstractItemModel::dataChanged);
        const QModelIndex input = model->index(0, 2);
        view->edit(input);
        QVERIFY(view->indexWidget(input));

        model->setData(model->index(2, 0), Qt::Checked, Qt::CheckStateRole);
        QCOMPARE(h.rowCalls, (QList<QPair<int, bool>>{{2, true}}));
        QCOMPARE(model->index(2, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(view->header()->checkState(), Qt::PartiallyChecked);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.at(0).at(0).value<QModelIndex>().row(), 2);
        QCOMPARE(changes.at(0).at(1).value<QModelIndex>().row(), 2);

        view->header()->toggleCheckBox();
        QCOMPARE(view->header()->checkState(), Qt::Checked);
        QCOMPARE(model->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(resets.size(), 0);
        QVERIFY(view->indexWidget(input));
    }

    // An input cell is drawn; its control is made when the cell is edited, by any of the ways a
    // user starts an edit, and goes once the focus leaves it.
    void anInputMakesItsControlOnlyWhileEdited_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("a click") << "click";
        QTest::newRow("F2") << "F2";
        QTest::newRow("Return") << "Return";
        QTest::newRow("typing a digit") << "typing";
    }
    void anInputMakesItsControlOnlyWhileEdited()
    {
        QFETCH(QString, how);
        Harness h(1000);
        int made = 0;
        std::vector<AdaptiveRow> rows;
        for (int i = 0; i < 50; ++i) {
            AdaptiveRow row;
            row.cells = {TableCell(QString::number(i + 1)),
                         TableCell::input(QStringLiteral("12"), 120, [&made](QWidget* parent) {
                             ++made;
                             return new QLineEdit(parent);
                         })};
            rows.push_back(std::move(row));
        }
        h.table->setContent(columnsOf({"S.No", "Amount"}), std::move(rows));
        QVERIFY(QTest::qWaitForWindowActive(&h.window));
        auto* view = h.table->tableView();
        QCOMPARE(made, 0);
        QVERIFY(view->findChildren<QLineEdit*>().isEmpty());
        QCOMPARE(view->model()->index(3, 1).data().toString(), QString("12"));

        const QModelIndex cell = view->model()->index(3, 1);
        view->setFocus();
        view->setCurrentIndex(cell);
        if (how == "click")
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
        else if (how == "F2")
            QTest::keyClick(view, Qt::Key_F2);
        else if (how == "Return")
            QTest::keyClick(view, Qt::Key_Return);
        else
            QTest::keyClick(view, Qt::Key_7, {}, -1);
        QCOMPARE(made, 1);
        auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(cell));
        QVERIFY(editor);
        QVERIFY(view->visualRect(cell).contains(editor->geometry()));
        if (how == "typing")
            QCOMPARE(editor->text(), QString("7"));

        auto* elsewhere = new QLineEdit(&h.window);
        elsewhere->show();
        elsewhere->setFocus();
        QTRY_VERIFY(!view->indexWidget(cell));
        QCOMPARE(made, 1);
    }

    // A tick cell toggles with Space in the table and with its box on a phone card; it shows
    // the state the screen sets.
    void aTickCellTogglesAndShowsWhatTheScreenSets()
    {
        Harness h(1000);
        QList<bool> calls;
        std::function<TableCell(bool)> tick = [&](bool on) {
            return TableCell::tick(on, QStringLiteral("Result R-1"), [&](bool next) {
                calls << next;
                h.table->setCell(0, 1, tick(next));
            });
        };
        std::vector<AdaptiveRow> rows(1);
        rows[0].cells = {TableCell(QStringLiteral("R-1")), tick(false)};
        h.table->setContent(columnsOf({"Reg. No", "Result"}), std::move(rows));
        auto* view = h.table->tableView();
        const QModelIndex cell = view->model()->index(0, 1);
        QCOMPARE(cell.data(Qt::AccessibleTextRole).toString(), QString("Result R-1"));
        QCOMPARE(cell.data(Qt::DisplayRole).toString(), QString());
        view->setFocus();
        view->setCurrentIndex(cell);
        QTest::keyClick(view, Qt::Key_Space);
        QCOMPARE(calls, QList<bool>{true});
        QCOMPARE(cell.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QTest::keyClick(view, Qt::Key_Space);
        QCOMPARE(calls, (QList<bool>{true, false}));
        QCOMPARE(cell.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

        h.window.resize(400, 900);
        QTRY_VERIFY(h.table->isPhoneLayout());
        auto* box = qobject_cast<QCheckBox*>(h.table->cardView()->cellWidget(0, 1));
        QVERIFY(box);
        QCOMPARE(box->accessibleName(), QString("Result R-1"));
        QTRY_VERIFY(box->isVisible());
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Space);
        QCOMPARE(calls, (QList<bool>{true, false, true}));
    }

    // The yes/no mark of a column is drawn, not made: no widget stands in its cell and no button
    // over it (Tab does not stop on it), a screen reader reads it "Yes" or "No", and a click on
    // it is a click on its row.
    void aMarkIsDrawnAndReadAsYesOrNo()
    {
        Harness h(1000);
        QList<int> tapped;
        std::vector<AdaptiveRow> rows(2);
        rows[0].cells = {TableCell(QStringLiteral("Senior")), TableCell::mark(true)};
        rows[1].cells = {TableCell(QStringLiteral("Visiting")), TableCell::mark(false)};
        h.table->setContent(columnsOf({"Name", "Active"}), std::move(rows));
        auto* view = h.table->tableView();
        view->setOnRowTap([&tapped](int row) { tapped << row; });
        const QModelIndex yes = view->model()->index(0, 1);
        const QModelIndex no = view->model()->index(1, 1);
        QCOMPARE(yes.data(Qt::AccessibleTextRole).toString(), QString("Yes"));
        QCOMPARE(no.data(Qt::AccessibleTextRole).toString(), QString("No"));
        QCOMPARE(yes.data(Qt::DisplayRole).toString(), QString());
        QVERIFY(!view->indexWidget(yes) && !view->indexWidget(no));
        view->setFocus();
        view->setCurrentIndex(yes);
        for (QToolButton* button : view->rowActionButtons())
            QVERIFY(!button->isVisible());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->actionRect(1, 1, 0).center());
        QCOMPARE(tapped, QList<int>{1});
    }

    // A row's decisions drawn as buttons of their text after a pill: each as wide as its text,
    // side by side in the cell beside the pill, pressed by a click, read with the pill, and
    // reached by Tab as the current row's buttons, named with the row's record.
    void decisionsOfATextAreDrawnAfterTheirPill()
    {
        Harness h(1000);
        QStringList pressed;
        std::vector<AdaptiveRow> rows(2);
        for (int i = 0; i < 2; ++i) {
            TableCell cell = TableCell::pillOf(QStringLiteral("Pending"), QColor(), QColor());
            for (const QString& text : {QStringLiteral("Approve"), QStringLiteral("Not Approve")})
                cell.actions.push_back(CellAction{.tooltip = text,
                                                  .onTriggered = [&pressed, text, i] { pressed << text + QString::number(i); },
                                                  .color = ColorRole::Success,
                                                  .label = text});
            rows[std::size_t(i)].cells = {TableCell(QStringLiteral("Name %1").arg(i)), cell};
        }
        h.table->setContent(columnsOf({"Applicant", "Action"}), std::move(rows));
        auto* view = h.table->tableView();
        const QRect cell = view->visualRect(view->model()->index(1, 1));
        const QRect approve = view->actionRect(1, 1, 0);
        const QRect refuse = view->actionRect(1, 1, 1);
        QVERIFY(cell.contains(approve) && cell.contains(refuse));
        QVERIFY(approve.right() < refuse.left());
        QVERIFY(refuse.width() > approve.width());  // the longer text
        QVERIFY(!view->indexWidget(view->model()->index(1, 1)));
        QCOMPARE(view->model()->index(1, 1).data(Qt::AccessibleTextRole).toString(),
                 QString("Pending, Approve, Not Approve"));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, refuse.center());
        QCOMPARE(pressed, QStringList{"Not Approve1"});
        // The pill itself is no button.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 12, cell.center().y()));
        QCOMPARE(pressed, QStringList{"Not Approve1"});
        view->setFocus();
        view->setCurrentIndex(view->model()->index(0, 1));
        QStringList names;
        for (QToolButton* button : view->rowActionButtons())
            if (button->isVisible())
                names << button->accessibleName();
        QCOMPARE(names, (QStringList{"Approve, Name 0", "Not Approve, Name 0"}));
    }

    // A table of lines in a form: Return or Enter in an input's control puts the value in, the
    // control closes and the keyboard stays on the cell, the form's Save untouched; Return in a
    // control standing in its cell for good (a student's marks field) presses Save, as Return in a
    // field outside the table does.
    void returnPutsACellInAndSavesTheForm_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::newRow("Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    }
    void returnPutsACellInAndSavesTheForm()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Harness h(1000);
        QObject* keyboard = keys::createKeyboardFlow(&h.window);
        qApp->installEventFilter(keyboard);
        keys::markForm(&h.window);
        auto* outside = new QLineEdit(&h.window);
        outside->setAccessibleName("Voucher No");
        h.window.layout()->addWidget(outside);
        auto* save = new QPushButton("Save", &h.window);
        keys::markMainAction(save);
        h.window.layout()->addWidget(save);
        int saves = 0;
        connect(save, &QPushButton::clicked, this, [&saves] { ++saves; });
        QStringList typed(3);
        std::vector<AdaptiveRow> rows;
        for (int i = 0; i < 3; ++i) {
            AdaptiveRow row;
            row.cells = {TableCell(QString::number(i + 1)),
                         TableCell::input(QString(), 120,
                                          [&typed, i](QWidget* parent) {
                                              auto* line = new QLineEdit(parent);
                                              QObject::connect(line, &QLineEdit::textEdited, line,
                                                               [&typed, i](const QString& now) { typed[i] = now; });
                                              return line;
                                          }),
                         TableCell::control([i] {
                             auto* marks = new QLineEdit;
                             marks->setAccessibleName(QStringLiteral("Marks %1").arg(i));
                             return marks;
                         })};
            rows.push_back(std::move(row));
        }
        h.table->setContent(columnsOf({"S.No", "Debit", "Marks"}), std::move(rows));
        QApplication::setActiveWindow(&h.window);
        QVERIFY(QTest::qWaitForWindowActive(&h.window));
        auto* view = h.table->tableView();
        const QModelIndex cell = view->model()->index(1, 1);
        view->setFocus(Qt::TabFocusReason);
        view->setCurrentIndex(cell);
        QTest::keyClick(view, Qt::Key_5);
        QWidget* editor = view->indexWidget(cell);
        QVERIFY(editor && editor->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_COMPARE(QApplication::focusWidget(), view);
        QVERIFY(!view->indexWidget(cell));
        QCOMPARE(view->currentIndex(), cell);
        QCOMPARE(typed[1], QString("5"));
        QCOMPARE(saves, 0);

        QWidget* marks = view->cellWidget(2, 2);
        QVERIFY(marks);
        marks->setFocus(Qt::TabFocusReason);
        QTest::keyClick(marks, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(saves, 1);
        outside->setFocus(Qt::TabFocusReason);
        QTest::keyClick(outside, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(saves, 2);
        qApp->removeEventFilter(keyboard);
    }

    // A screen reader's action on a cell (Qt's one action there) does what the keys do on it: an
    // icon cell runs its action (a row's "Add"), a tick changes; nothing stays selected, and the
    // table's own clicks and keys select nothing.
    void aReadersActionOnACellDoesWhatTheKeysDo()
    {
        Harness h(1000);
        int added = -1;
        QList<bool> ticks;
        std::vector<AdaptiveRow> rows;
        for (int i = 0; i < 2; ++i) {
            AdaptiveRow row;
            row.cells = {TableCell(QStringLiteral("Name %1").arg(i)),
                         TableCell::actionsOf({CellAction{.icon = QStringLiteral("add_circle_outline"),
                                                          .tooltip = QStringLiteral("Add"),
                                                          .onTriggered = [&added, i] { added = i; }}}),
                         TableCell::tick(false, QStringLiteral("Present"), [&ticks](bool on) { ticks << on; })};
            rows.push_back(std::move(row));
        }
        h.table->setContent(columnsOf({"Name", "Action", "Present"}), std::move(rows));
        auto* view = h.table->tableView();
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(view);
        QVERIFY(face && face->tableInterface());
        QAccessibleInterface* add = face->tableInterface()->cellAt(1, 1);
        QVERIFY(add && add->actionInterface());
        QCOMPARE(add->text(QAccessible::Name), QString("Add"));
        QVERIFY(!add->actionInterface()->actionNames().isEmpty());
        add->actionInterface()->doAction(add->actionInterface()->actionNames().first());
        QTRY_COMPARE(added, 1);
        QVERIFY(view->selectionModel()->selectedIndexes().isEmpty());
        QAccessibleInterface* tick = face->tableInterface()->cellAt(0, 2);
        QVERIFY(tick && tick->actionInterface());
        tick->actionInterface()->doAction(tick->actionInterface()->actionNames().first());
        QTRY_COMPARE(ticks, QList<bool>{true});
        QVERIFY(view->selectionModel()->selectedIndexes().isEmpty());
        // The table's own click and Space select nothing.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, 0)).center());
        QTest::keyClick(view, Qt::Key_Space);
        QVERIFY(view->selectionModel()->selectedIndexes().isEmpty());
    }

    // A cell whose control shows a figure (a label kept up to date as amounts are typed
    // elsewhere) is read as the figure it shows now; one whose control is a field, by the field.
    void aCellOfAControlIsReadAsItShows()
    {
        Harness h(1000);
        QPointer<QLabel> balance;
        std::vector<AdaptiveRow> rows(1);
        rows[0].cells = {TableCell(QStringLiteral("March")), TableCell::control([&balance] {
                             balance = new QLabel(QStringLiteral("1,500.00"));
                             return balance.data();
                         }),
                         TableCell::control([] {
                             auto* fee = new QLineEdit;
                             fee->setAccessibleName(QStringLiteral("Late Fee March"));
                             return fee;
                         })};
        h.table->setContent(columnsOf({"Month", "Balance", "Late Fee"}), std::move(rows));
        QVERIFY(balance);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(h.table->tableView());
        QVERIFY(face && face->tableInterface());
        QCOMPARE(face->tableInterface()->cellAt(0, 1)->text(QAccessible::Name), QString("1,500.00"));
        balance->setText(QStringLiteral("1,200.00"));
        QCOMPARE(face->tableInterface()->cellAt(0, 1)->text(QAccessible::Name), QString("1,200.00"));
        QCOMPARE(face->tableInterface()->cellAt(0, 2)->text(QAccessible::Name), QString("Late Fee March"));
    }

    // A tick changed by Space is told to a reader as a change of the cell's state, which it
    // reads again. Qt tells only while a reader is there: run beside the accessibility bus
    // (tst_table_ticks_on_bus), skipped elsewhere.
    void aTickIsToldToAReader()
    {
        if (qEnvironmentVariableIntValue("QT_LINUX_ACCESSIBILITY_ALWAYS_ON") != 1)
            QSKIP("no accessibility bus: run as tst_table_ticks_on_bus");
        // The bridge is on once it has joined the bus.
        QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 20000);
        Harness h(1000);
        std::function<TableCell(bool)> tick = [&](bool on) {
            return TableCell::tick(on, QStringLiteral("Present R-1"), [&](bool next) { h.table->setCell(0, 1, tick(next)); });
        };
        std::vector<AdaptiveRow> rows(1);
        rows[0].cells = {TableCell(QStringLiteral("R-1")), tick(false)};
        h.table->setContent(columnsOf({"Reg. No", "Present"}), std::move(rows));
        auto* view = h.table->tableView();
        view->setFocus();
        view->setCurrentIndex(view->model()->index(0, 1));
        static QList<QPair<int, bool>> told;  // (row, checked) of each state change of a cell
        told.clear();
        QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
            if (event->type() != QAccessible::StateChanged
                || !static_cast<QAccessibleStateChangeEvent*>(event)->changedStates().checked)
                return;
            QAccessibleInterface* face = event->accessibleInterface();
            if (QAccessibleTableCellInterface* cell = face ? face->tableCellInterface() : nullptr)
                told << qMakePair(cell->rowIndex(), face->state().checked != 0);
        });
        QTest::keyClick(view, Qt::Key_Space);
        QTest::keyClick(view, Qt::Key_Space);
        QAccessible::installUpdateHandler(nullptr);
        QCOMPARE(told, (QList<QPair<int, bool>>{{0, true}, {0, false}}));
    }

    // A row added at the end leaves the rows above alone, and the table grows by one row.
    void anAddedRowLeavesTheRowsAbove()
    {
        Harness h(1000);
        const auto line = [](int i) {
            AdaptiveRow row;
            row.cells = {TableCell(QString::number(i + 1)),
                         TableCell::input(QStringLiteral("0"), 120, [](QWidget* parent) { return new QLineEdit(parent); })};
            return row;
        };
        std::vector<AdaptiveRow> rows;
        rows.push_back(line(0));
        h.table->setContent(columnsOf({"S. No", "Amount"}), std::move(rows));
        auto* view = h.table->tableView();
        QSignalSpy resets(view->model(), &QAbstractItemModel::modelReset);
        const QModelIndex first = view->model()->index(0, 1);
        view->edit(first);
        QVERIFY(view->indexWidget(first));
        const int height = view->height();
        h.table->appendRow(line(1));
        QCOMPARE(view->model()->rowCount(), 2);
        QCOMPARE(resets.size(), 0);
        QVERIFY(view->indexWidget(first));
        QCOMPARE(view->rowHeight(1), view->rowHeight(0));
        QCOMPARE(view->height(), height + view->rowHeight(1));
    }

    // An input refused with a message shows it under the input: its row grows to hold it.
    void anInputsMessageGrowsItsRow()
    {
        Harness h(1000);
        std::vector<AdaptiveRow> rows(2);
        for (auto& row : rows)
            row.cells = {TableCell(QStringLiteral("R")),
                         TableCell::input(QStringLiteral("12a"), 120, [](QWidget* parent) { return new QLineEdit(parent); })};
        h.table->setContent(columnsOf({"Reg. No", "Amount"}), std::move(rows));
        auto* view = h.table->tableView();
        const int before = view->rowHeight(1);
        TableCell refused = TableCell::input(QStringLiteral("12a"), 120, [](QWidget* parent) { return new QLineEdit(parent); });
        refused.invalid = true;
        refused.note = QStringLiteral("Enter a number");
        h.table->setCell(1, 1, refused);
        QVERIFY(view->rowHeight(1) > before);
        QCOMPARE(view->rowHeight(0), before);
        QCOMPARE(view->model()->index(1, 1).data(Qt::AccessibleTextRole).toString(), QString("12a, Enter a number"));
        QCOMPARE(view->height(), view->fittedHeight());
    }
};

QTEST_MAIN(AdaptiveDataTableTest)
#include "tst_adaptive_data_table.moc"
