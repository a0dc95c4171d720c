#pragma once
// The wide table and the buttons over its current row's icons.

#include "shared/admin_ui/cell_delegate.h"
#include "shared/admin_ui/cell_table_model.h"
#include "shared/admin_ui/table_header.h"

#include <QPointer>
#include <QTableView>

namespace zorvane::tables {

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
    // Shows a button over each icon of `row`, named by its tooltip and the row's record; true
    // when the buttons must be put in the Tab chain again (their number or row changed, or
    // after reset()).
    bool place(int row, const std::vector<Icon>& icons);
    void reset() { row_ = -2; }
    // All the buttons made, the unused ones hidden.
    const std::vector<QToolButton*>& buttons() const { return buttons_; }
    // The buttons in use, in order.
    std::vector<QWidget*> shown() const;
    // The row they stand on (-1: none), and the cell column of each button in use.
    int row() const { return row_; }
    int columnOf(std::size_t button) const { return button < actions_.size() ? actions_[button].first : -1; }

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
    using QTableView::edit;

    TableHeader* header() const { return header_; }
    // The view's own options for painting an item, as its delegate is handed them.
    void itemOption(QStyleOptionViewItem* option) const { initViewItemOption(option); }
    // Called with the row index when a row is tapped outside its icon buttons and check box.
    void setOnRowTap(std::function<void(int)> onTap) { onRowTap_ = std::move(onTap); }
    void setRowHeights(std::optional<int> minHeight, std::optional<int> maxHeight);
    void setHeadingHeight(std::optional<int> height);
    // Makes the cells' controls and fits the height; call after the model changed.
    void rebuild();
    // Gives a row the height its cells now need.
    void refitRow(int row);
    // Widens a cell's column when what the cell now shows needs more room than the column has
    // (a figure that grew): never narrower, so that the columns do not jump as figures change.
    void fitCell(int row, int cellColumn);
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
    // The view's own keys and clicks select nothing: a selection comes only from a screen
    // reader's action on a cell, which is done as the keys do it (see actOnCell).
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    // Shift+Tab has reached `widget`, a control in the cell at `index`, from below: the row's
    // icons after it take the keyboard instead (true).
    bool backIntoRow(QWidget* widget, const QModelIndex& index, Qt::FocusReason reason);
    // True when `focus` is in the control open on the current cell while it is edited.
    bool isEditorHolding(const QWidget* focus) const;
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
    // A cell's action asked by a screen reader: an icon cell does its first action, a tick
    // changes, an input opens its control and a control takes the keyboard, a row's box is
    // ticked; another cell does what a tap on its row does.
    void actOnCell(const QModelIndex& index);
    int rowHeightFor(int row) const;
    // Rows made when asked for: the controls and height a row needs, laid out once it is made
    // (those made while the table is painted, in the turn after). Rows kept as given are laid
    // out in rebuild().
    void rowMade(int row);
    void layOutMadeRows();
    // A row's controls made and its height given; true when a control was made. Without
    // `wrapped`, a row made when asked for is not measured for its wrapped text (rebuild()
    // measures it once the columns have their widths).
    bool layOutRow(int row, int base, bool wrapped = true);
    // The width a column's content asks for, before a wrapping column's limit.
    int naturalWidthForColumn(int viewColumn) const;
    // The height of a cell whose column wraps, at the width that column gets (0: not such a cell).
    int wrappedHeight(int row, int column) const;
    // Whether it is such a cell: wrappedHeight without laying the text out.
    bool wrapsText(int row, int column) const;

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
    QPoint keptCurrent_{-1, -1};
    QPointer<QWidget> lastFocus_;  // the control or icon of the table that last had the keyboard  // the current cell (column, row) before the rows were replaced
    // The natural widths found while rebuild() sizes the columns, by the rows they were
    // measured over.
    struct Measured {
        int viewColumn;
        int top;
        int bottom;
        int precision;
        int width;
    };
    std::vector<int> madePending_;
    bool layOutQueued_ = false;
    bool layingOut_ = false;
    bool measuring_ = false;
    mutable std::vector<Measured> measured_;
};

}  // namespace zorvane::tables
