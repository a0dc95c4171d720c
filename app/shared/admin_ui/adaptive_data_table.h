#pragma once
// Tables whose rows are all on the client: column headers and rows of cells. On wide windows
// a table view over a model that scrolls sideways; below 640 logical pixels of window width
// one card per row. The model, the views and the card layout are shared with the
// server-paged table.
//
// Cells are data drawn by a delegate (text, a status pill, icon buttons), so a table of many
// thousand rows stays a model. Only a cell that must be a live control (an amount input, a
// check box of the screen's) is a widget, made by the screen's factory whenever the table
// is rebuilt; the screen keeps the value, as it does for every other control.

#include "theme/theme.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QHeaderView>
#include <QListView>
#include <QPointer>
#include <QString>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QHBoxLayout;
class QToolButton;
class QVBoxLayout;

namespace zorvane {

// An icon button drawn in a cell.
struct CellAction {
    QString icon;     // theme icon name ("edit_outlined", "delete_outline")
    QString tooltip;  // also its accessible name
    std::function<void()> onTriggered;
    ColorRole color = ColorRole::Muted;
    bool enabled = true;
    // The tasks onTriggered started through runDetached that still run. While there are any,
    // a click, tap or key on the action does nothing, so a slow delete cannot be confirmed and
    // sent twice. The actions of one cell made by TableCell share it: while one runs, none of
    // them starts.
    std::shared_ptr<int> running = std::make_shared<int>(0);
};

// Calls the action as a click on it does: nothing when it is disabled, has no call or still
// runs what it started before (answering whether it was there to press).
bool triggerCellAction(const CellAction& action);

// What one cell shows. A cell without text, actions or control is an "empty box": phone
// cards leave its label out.
struct TableCell {
    QString text;                      // always drawn as plain text
    std::optional<Tone> pill;          // the text in a small pill of the tone's colours
    bool strong = false;               // bold text
    std::optional<ColorRole> color;    // the text in this theme colour (not a pill's)
    std::vector<CellAction> actions;   // icon buttons, in order
    std::function<QWidget*()> widget;  // a live control; made again on every rebuild
    QString note;                      // a second line under the text or pill, small and muted
    // An input drawn by the delegate: the text in an input's outline (with a drop-down arrow
    // for a choice), `fieldWidth` wide (0: as its text). Its control is made by `editor` only
    // while the cell is edited (a click, F2 or typing on it) and reports to the screen, which
    // shows the new value with AdaptiveDataTable::setCell; a table of thousands of inputs
    // thus holds one control at most. On phone cards the control stands in the card.
    std::function<QWidget*(QWidget* parent)> editor;
    bool dropDown = false;
    bool invalid = false;  // the outline in the error colour (the message as the note)
    int fieldWidth = 0;
    // A tick drawn by the delegate (`text` is then its accessible name, not shown): a click or
    // Space on it calls onTick with the new state, and the screen shows it with setCell. On
    // phone cards it is a check box of the card.
    std::optional<bool> ticked;
    std::function<void(bool)> onTick;

    TableCell() = default;
    TableCell(QString value) : text(std::move(value)) {}  // NOLINT: a cell is most often a text
    TableCell(const char* value) : text(QString::fromUtf8(value)) {}  // NOLINT
    static TableCell pillOf(QString text, Tone tone);
    static TableCell actionsOf(std::vector<CellAction> actions);
    // The action cell of a record row: an outlined pen with the edit tooltip ("Edit" when
    // empty), then, given a delete action, an outlined bin with the tooltip "Delete". The icons
    // call nothing once `owner` is gone, so a row outliving its screen cannot reach it.
    static TableCell editDelete(QObject* owner, std::function<void()> onEdit, std::function<void()> onDelete = {},
                                QString editTip = {});
    // The same for a row whose edit and delete run tasks, started detached.
    using RowTask = std::function<QCoro::Task<void>()>;
    static TableCell editDeleteOnce(QObject* owner, RowTask onEdit, RowTask onDelete = {}, QString editTip = {});
    static TableCell control(std::function<QWidget*()> make);
    static TableCell input(QString text, int fieldWidth, std::function<QWidget*(QWidget* parent)> editor,
                           bool dropDown = false);
    static TableCell tick(bool on, QString accessibleName, std::function<void(bool)> onTick);

    bool isEmpty() const
    {
        return text.isEmpty() && note.isEmpty() && actions.empty() && !widget && !editor && !ticked;
    }
};

struct AdaptiveColumn {
    QString label;                           // the header text
    bool numeric = false;                    // right-aligned on wide windows
    std::function<QWidget*()> headerWidget;  // a control standing in for the header text
    int wrapWidth = 0;                       // > 0: on wide windows at most this wide, longer text wraps
};

struct AdaptiveRow {
    std::vector<TableCell> cells;  // one per column, in column order
    bool selected = false;
    std::function<void(bool)> onSelectChanged;  // none: the row cannot be selected
};

// The header rules of phone cards, matched on the trimmed header without regard to case.
bool isActionsHeader(const QString& header);  // "action", "actions"
// The row actions that have keys: the pen (Return, Enter, F2) and the bin (Delete).
bool isEditAction(const CellAction& action);
bool isDeleteAction(const CellAction& action);
bool isSerialHeader(const QString& header);   // "S.No", "Sr. No.", "#", "No.", "serial"...

// How the columns of an adaptive table appear on a phone card.
struct AdaptiveCardColumns {
    std::optional<int> title;        // the first data column
    std::vector<int> pairs;          // the other data columns: label-value pairs
    std::vector<int> titleActions;   // "Action"/"Actions" columns: on the title line
    std::vector<int> bottomActions;  // blank-header columns: right-aligned lines at the bottom
    std::vector<int> headerControls; // blank-header columns with a header control: above the cards
};
// The header text of a column is its label trimmed; a header control counts as blank.
AdaptiveCardColumns classifyAdaptiveColumns(const std::vector<AdaptiveColumn>& columns);

// The "Select all" state: checked when there are rows and all are selected, partly checked
// when some are, unchecked otherwise.
Qt::CheckState selectAllState(const std::vector<AdaptiveRow>& rows);

// The "Select all" box of a selectable table, a stop of its own that keys and screen readers
// reach: three states, which the rows decide. A press of any kind (a click, Space, a screen
// reader's press or toggle) calls onPress with the state the box showed, and the box goes on
// showing that state until it is given another.
class SelectAllBox : public QCheckBox {
    Q_OBJECT
public:
    explicit SelectAllBox(const QString& text, QWidget* parent = nullptr);
    void setOnPress(std::function<void(Qt::CheckState shown)> onPress) { onPress_ = std::move(onPress); }
    void setShownState(Qt::CheckState state);

protected:
    void nextCheckState() override;
    void checkStateSet() override;
    bool hitButton(const QPoint& pos) const override;

private:
    void press();
    std::function<void(Qt::CheckState)> onPress_;
    Qt::CheckState shown_ = Qt::Unchecked;
};

namespace tables {

// Everything a table shows.
struct TableData {
    std::vector<AdaptiveColumn> columns;
    std::vector<AdaptiveRow> rows;
    bool checkboxColumn = false;  // a leading check box per row on wide windows
    const TableCell& cell(int row, int column) const;
};

// The model both views share. Column 0 is the check box column when there is one.
class CellTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CellTableModel(QObject* parent = nullptr);

    void setTableData(std::shared_ptr<const TableData> data);
    const TableData& tableData() const { return *data_; }
    // The cell column shown in a view column, or -1 for the check box column.
    int cellColumn(int viewColumn) const;
    int viewColumn(int cellColumn) const;
    bool hasCheckboxColumn() const { return data_->checkboxColumn; }
    // A row added at the end: call before and after the table data gets it.
    void beginAppendRow() { beginInsertRows({}, rowCount(), rowCount()); }
    void endAppendRow() { endInsertRows(); }
    // The views repaint rows first..last (all columns), without a reset.
    void rowsChanged(int first, int last);
    // The views repaint one cell, or a column's cells of rows 0..lastRow.
    void cellChanged(int row, int cellColumn);
    void columnChanged(int cellColumn, int lastRow);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::shared_ptr<const TableData> data_;
};

// Icon buttons of a cell: where they stand inside the cell rectangle.
std::vector<QRect> actionRects(const QRect& cell, int count, bool alignRight);

// Draws text, pills and icon buttons of the wide table.
class CellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CellDelegate(CellTableModel* model, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // A control stands inside the cell's padding, as wide and tall as it asks for (or as the
    // cell where it grows), centred on the row's line.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    // The action under a point of a cell, or -1.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The editor reports to the screen itself: nothing goes through the model.
    void setEditorData(QWidget*, const QModelIndex&) const override {}
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
    int actionAt(const QRect& cellRect, const QModelIndex& index, const QPoint& point) const;
    std::vector<QRect> actionBoxes(const QRect& cellRect, const QModelIndex& index) const;

private:
    CellTableModel* model_;
};

// The header of the wide table, with the "Select all" check box over the check box column:
// the first stop inside the table, named "Select all".
class TableHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit TableHeader(QWidget* parent = nullptr);
    void setCheckBox(bool shown, Qt::CheckState state, std::function<void(bool)> onToggle);
    void setCheckState(Qt::CheckState state);
    Qt::CheckState checkState() const { return checkState_; }
    bool hasCheckBox() const { return checkShown_; }
    // The "Select all" box; nullptr or hidden while the table has no check box column.
    SelectAllBox* selectAllBox() const { return checkBox_; }
    // Presses the header check box as a user would (the callback decides what happens).
    void toggleCheckBox();
    // The arrow of the column the list is sorted by (-1: none): up ascending, down descending.
    void setSortMark(int section, bool descending);
    int sortMarkSection() const { return sortSection_; }
    bool sortMarkDescending() const { return sortDescending_; }
    // Controls that stand in a header section, kept over their sections.
    void setSectionWidgets(std::map<int, QWidget*> widgets);
    void placeSectionWidgets();
    // The controls standing in sections, left to right ("Select all" first when shown).
    std::vector<QWidget*> sectionWidgets() const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    QSize sectionSizeFromContents(int logicalIndex) const override;

private:
    void paintExtras(QPainter* painter, const QRect& rect, int logicalIndex) const;
    SelectAllBox* checkBox_ = nullptr;
    bool checkShown_ = false;
    Qt::CheckState checkState_ = Qt::Unchecked;
    std::function<void(bool)> onToggle_;
    bool pressedOnCheck_ = false;
    std::map<int, QPointer<QWidget>> sectionWidgets_;
    int sortSection_ = -1;
    bool sortDescending_ = false;
};

// The focusable buttons standing over the icons of a view's current row (a table row or a
// card), so that Tab and screen readers reach the icons its delegate paints: a few, reused
// for whichever row is current, never a widget per row. They draw only a focus ring; the
// mouse goes through them to the view.
class RowActionButtons {
public:
    // An icon of the row: its cell column, its place among the cell's actions, and where it
    // stands in the viewport.
    struct Icon {
        int column = -1;
        std::size_t action = 0;
        QRect rect;
    };
    RowActionButtons(const CellTableModel* model, QWidget* viewport) : model_(model), viewport_(viewport) {}
    // Shows a button over each icon of `row`, named by its tooltip; true when the buttons must
    // be put in the Tab chain again (their number changed, or after reset()).
    bool place(int row, const std::vector<Icon>& icons);
    void reset() { row_ = -2; }
    // All the buttons made, the unused ones hidden.
    const std::vector<QToolButton*>& buttons() const { return buttons_; }
    // The buttons in use, in order.
    std::vector<QWidget*> shown() const;

private:
    void press(std::size_t button) const;

    const CellTableModel* model_;
    QWidget* viewport_;
    std::vector<QToolButton*> buttons_;
    std::vector<std::pair<int, std::size_t>> actions_;  // per button in use: cell column, action
    int row_ = -1;
};

// The wide table: as tall as its rows (the page scrolls, not the table), sideways scrolling
// when the columns need more room, taps on rows and icon buttons.
class CellTableView : public QTableView {
    Q_OBJECT
public:
    explicit CellTableView(CellTableModel* model, QWidget* parent = nullptr);

    TableHeader* header() const { return header_; }
    // The view's own options for painting an item, as its delegate is handed them.
    void itemOption(QStyleOptionViewItem* option) const { initViewItemOption(option); }
    // Called with the row index when a row is tapped outside its icon buttons and check box.
    void setOnRowTap(std::function<void(int)> onTap) { onRowTap_ = std::move(onTap); }
    bool rowsTappable() const { return static_cast<bool>(onRowTap_); }
    void setRowHeights(std::optional<int> minHeight, std::optional<int> maxHeight);
    void setHeadingHeight(std::optional<int> height);
    // Makes the cells' controls and fits the height; call after the model changed.
    void rebuild();
    // Gives a row the height its cells now need.
    void refitRow(int row);
    // The control made for a cell, or nullptr.
    QWidget* cellWidget(int row, int cellColumn) const;
    // The rectangle of an icon button, in viewport coordinates (for tests and tooltips).
    QRect actionRect(int row, int cellColumn, int action) const;
    int fittedHeight() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int sizeHintForColumn(int column) const override;
    // The focusable buttons standing over the icon buttons of the current row (the first row
    // while none is current), in order; hidden when the row has none.
    const std::vector<QToolButton*>& rowActionButtons() const { return rowButtons_.buttons(); }

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void keepLastColumnWhole();
    void fitHeight();
    void placeRowButtons();
    // Runs the first enabled action of the current row that `matches`; false when there is none.
    bool triggerCurrentRowAction(const std::function<bool(const CellAction&)>& matches);
    void chainControls();
    int rowHeightFor(int row) const;
    // The width a column's content asks for, before a wrapping column's limit.
    int naturalWidthForColumn(int viewColumn) const;
    // The height of a cell whose column wraps, at the width that column gets (0: not such a cell).
    int wrappedHeight(int row, int column) const;

    CellTableModel* model_;
    CellDelegate* delegate_;
    TableHeader* header_;
    std::function<void(int)> onRowTap_;
    std::optional<int> minRowHeight_;
    std::optional<int> maxRowHeight_;
    int lastNatural_ = 0;  // what the last column's heading and cells need, as last sized to them
    std::optional<int> headingHeight_;
    QPersistentModelIndex pressed_;
    RowActionButtons rowButtons_;
    QPoint keptCurrent_{-1, -1};  // the current cell (column, row) before the rows were replaced
    // The natural widths found while rebuild() sizes the columns, by the rows they were
    // measured over.
    struct Measured {
        int viewColumn;
        int top;
        int bottom;
        int precision;
        int width;
    };
    bool measuring_ = false;
    mutable std::vector<Measured> measured_;
};

// How the cells of a row stand on a phone card.
struct CardPlan {
    std::optional<int> title;         // cell column of the bold title
    std::vector<int> titleActions;    // cells after the title, on its line
    std::vector<int> pairs;           // label-value pairs flowing under the title line
    std::vector<int> bottom;          // cells on lines of their own, at the right
    bool chevron = false;             // a muted right chevron at the end of the title line
    bool checkbox = false;            // a leading check box
    int pairMinWidth = 72;
    int pairMaxWidth = 220;
};

// Where the parts of one card stand, relative to the card's top left corner.
struct CardGeometry {
    struct Placed {
        int column = -1;
        QRect rect;
    };
    struct Pair {
        int column = -1;
        QRect label;
        QRect value;
    };
    QRect checkbox;  // null without one
    Placed title;    // column -1 without a title line
    std::vector<Placed> titleActions;
    QRect chevron;   // null without one
    std::vector<Pair> pairs;
    std::vector<Placed> bottom;
    int height = 0;  // the card's own height, without the gap below it
};

// Measures of the parts of one card, given by whoever knows the fonts.
struct CardMeasures {
    std::function<bool(int column)> isEmpty;
    std::function<QSize(int column, int maxWidth)> cell;   // the content of a cell
    std::function<QSize(int column, int maxWidth)> label;  // the header text above a value
    std::function<QSize(int maxWidth)> title;              // the title cell in the title font
};

// The card layout: padding all round, an optional check box, the title line, the pairs in a
// wrapping flow (24 apart, lines 8 apart) and the bottom cells, each right-aligned.
CardGeometry layoutCard(const CardPlan& plan, int width, const CardMeasures& measures);

// Draws one card per row and answers taps on cards, icon buttons and check boxes.
class CardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    CardDelegate(CellTableModel* model, QListView* view);
    void setPlan(CardPlan plan)
    {
        plan_ = std::move(plan);
        invalidate();
    }
    // Forgets the measured cards (rows, fonts or plan changed).
    void invalidate();
    const CardPlan& plan() const { return plan_; }
    void setTappable(std::function<bool(int row)> tappable) { tappable_ = std::move(tappable); }
    bool isTappable(int row) const { return tappable_ && tappable_(row); }

    // The card measured exactly (what is painted and tapped).
    const CardGeometry& geometry(int row, int width) const;
    // Measures a card exactly if it was laid out from an estimate; true when its height
    // turned out different, so the list must be laid out again.
    bool settle(int row, int width) const;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The whole text of what a card `width` wide shows cut with an ellipsis at `local` (a point
    // relative to the card's top left corner); empty where nothing is cut.
    QString cutTextAt(int row, int width, const QPoint& local) const;

    // Lists up to this many rows measure every card exactly. Longer lists measure exactly the
    // cards of the first window height and those that come into view; the others are laid out
    // with heights estimated from character advances (no text shaping), which are almost
    // always the exact ones.
    static constexpr int kExactRows = 200;

private:
    CardMeasures measuresFor(int row) const;
    CardMeasures estimatesFor(int row) const;
    void checkWidth(int width) const;
    int cardHeight(int row, int width) const;
    CellTableModel* model_;
    QListView* view_;
    CardPlan plan_;
    std::function<bool(int)> tappable_;
    QFont titleFont_;
    QFont valueFont_;
    QFont labelFont_;
    // Cards measured at cacheWidth_, by row: a list of thousands lays out without measuring
    // a card twice.
    mutable std::vector<std::optional<CardGeometry>> cache_;
    // The height each row was laid out with (0: not yet), exact or estimated.
    mutable std::vector<int> heights_;
    // Rows 0..exactPrefix_-1 are measured exactly; together they are exactPrefixHeight_ tall.
    mutable int exactPrefix_ = 0;
    mutable int exactPrefixHeight_ = 0;
    mutable int cacheWidth_ = -1;
    mutable std::map<std::pair<int, int>, QSize> labelCache_;
    struct Advances;
    std::shared_ptr<Advances> advances_;  // per font: the advances of Latin characters
};

// The phone cards: as tall as its cards, no scrolling of its own.
class CardListView : public QListView {
    Q_OBJECT
public:
    explicit CardListView(CellTableModel* model, QWidget* parent = nullptr);

    CardDelegate* cardDelegate() const { return delegate_; }
    // A tap on a card outside its buttons and check box.
    void setOnCardTap(std::function<void(int)> onTap) { onCardTap_ = std::move(onTap); }
    // A tap on a card's check box (the row and the new state).
    void setOnCheck(std::function<void(int, bool)> onCheck) { onCheck_ = std::move(onCheck); }
    void rebuild();
    void releaseWidgets();
    QWidget* cellWidget(int row, int cellColumn) const;
    // The rectangle of a card, and of parts of it, in viewport coordinates.
    QRect cardRect(int row) const;
    CardGeometry cardGeometry(int row) const;
    // The icons a card paints, in viewport coordinates, in the order Tab meets them.
    std::vector<RowActionButtons::Icon> cardIcons(int row) const;
    // The focusable buttons standing over the icons of the current card (the first card while
    // none is current), in order; hidden when the card has none.
    const std::vector<QToolButton*>& rowActionButtons() const { return rowButtons_.buttons(); }
    int fittedHeight() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void updateGeometries() override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class CardDelegate;
    // A card's height turned out different from its estimate: lay the list out again soon.
    void heightSettled();
    void placeWidgets();
    void placeRowButtons();
    // The view, then the current card's icon buttons, then the controls of the cards.
    void chainControls();
    void fitHeight();
    void activate(int row, const QPoint& pointInViewport);

    CellTableModel* model_;
    CardDelegate* delegate_;
    std::function<void(int)> onCardTap_;
    std::function<void(int, bool)> onCheck_;
    std::map<std::pair<int, int>, QPointer<QWidget>> widgets_;
    RowActionButtons rowButtons_;
    QPersistentModelIndex pressed_;
    bool deferFit_ = false;
};

}  // namespace tables

// A client-side table: the table view on wide windows, cards on phones.
class AdaptiveDataTable : public QWidget {
    Q_OBJECT
public:
    // Rows of a height without limit (the row grows with its controls).
    static constexpr int kUnbounded = QWIDGETSIZE_MAX;

    explicit AdaptiveDataTable(QWidget* parent = nullptr);
    AdaptiveDataTable(std::vector<AdaptiveColumn> columns, std::vector<AdaptiveRow> rows, QWidget* parent = nullptr);

    // Replaces columns and rows in one rebuild.
    void setContent(std::vector<AdaptiveColumn> columns, std::vector<AdaptiveRow> rows);
    // The same with the selection settings, still in one rebuild.
    void setContent(std::vector<AdaptiveColumn> columns, std::vector<AdaptiveRow> rows, bool showCheckboxColumn,
                    std::function<void(bool)> onSelectAll);
    void setRows(std::vector<AdaptiveRow> rows);
    // One row ticked or not: that row repaints, and the "select all" box follows; nothing is
    // rebuilt, so a tick costs the same in a list of ten rows or of thousands.
    void setRowSelected(int row, bool selected);
    // Every row ticked as `selected` says (a row past its end: not ticked), in one repaint.
    void setSelectedRows(const std::vector<bool>& selected);
    // A row added at the end, of the kinds of cells the others have: the rows above stay as
    // they are, so an added line costs one line however long the table.
    void appendRow(AdaptiveRow row);
    // One cell shows new content of the same kind (an input's new value, its error): that
    // cell repaints, and its row grows when the content needs more height.
    void setCell(int row, int column, TableCell cell);
    // A column's cells of the first rows (one per cell given) in one repaint: a tick of every
    // row costs about a bare table's.
    void setColumnCells(int column, std::vector<TableCell> cells);
    const std::vector<AdaptiveColumn>& columns() const { return data_->columns; }
    const std::vector<AdaptiveRow>& rows() const { return data_->rows; }

    // Check boxes per row (and "Select all" on phones) when rows are selectable.
    void setShowCheckboxColumn(bool show);
    void setOnSelectAll(std::function<void(bool)> onSelectAll);
    void setHeadingRowHeight(std::optional<int> height);
    void setDataRowHeights(std::optional<int> minHeight, std::optional<int> maxHeight);

    bool isPhoneLayout() const { return phone_; }
    tables::CellTableView* tableView() const { return table_; }
    tables::CardListView* cardView() const { return cards_; }
    // The phone "Select all" line's check box; nullptr or hidden when it is not offered.
    SelectAllBox* selectAllBox() const { return selectAll_; }
    // The phone row of header controls above the cards.
    QWidget* headerControlsRow() const { return headerControls_; }

private:
    void rebuild();
    void selectionChanged(int first, int last);
    // Puts a cell in place; true when its row may need another height.
    bool replaceCell(int row, int column, TableCell cell);
    void relayout(int windowWidth);
    bool anySelectable() const;
    void pressSelectAll();

    std::shared_ptr<tables::TableData> data_;
    tables::CellTableModel* model_;
    tables::CellTableView* table_ = nullptr;
    tables::CardListView* cards_ = nullptr;
    QWidget* headerControls_ = nullptr;
    QHBoxLayout* headerControlsLayout_ = nullptr;
    QWidget* selectAllLine_ = nullptr;
    SelectAllBox* selectAll_ = nullptr;
    QVBoxLayout* layout_;
    std::function<void(bool)> onSelectAll_;
    bool showCheckboxColumn_ = false;
    std::optional<int> headingHeight_;
    std::optional<int> minRowHeight_;
    std::optional<int> maxRowHeight_;
    bool phone_ = false;
};

}  // namespace zorvane
