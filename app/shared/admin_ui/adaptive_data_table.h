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

#include "shared/admin_ui/card_list_view.h"
#include "shared/admin_ui/cell_table_view.h"
#include "shared/admin_ui/table_cells.h"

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

// A client-side table: the table view on wide windows, cards on phones.
class AdaptiveDataTable : public QWidget {
    Q_OBJECT
public:
    // Rows of a height without limit (the row grows with its controls).
    static constexpr int kUnbounded = QWIDGETSIZE_MAX;

    explicit AdaptiveDataTable(QWidget* parent = nullptr);
    AdaptiveDataTable(std::vector<AdaptiveColumn> columns, std::vector<AdaptiveRow> rows, QWidget* parent = nullptr);

    // Replaces columns and rows in one rebuild. Rows made when asked for (TableRows) are made
    // for the rows in sight and those the columns are measured over, not for every row.
    void setContent(std::vector<AdaptiveColumn> columns, TableRows rows);
    // The same with the selection settings, still in one rebuild.
    void setContent(std::vector<AdaptiveColumn> columns, TableRows rows, bool showCheckboxColumn,
                    std::function<void(bool)> onSelectAll);
    void setRows(TableRows rows);
    // One row ticked or not: that row repaints, and the "select all" box follows; nothing is
    // rebuilt, so a tick costs the same in a list of ten rows or of thousands.
    void setRowSelected(int row, bool selected);
    // Every row ticked as `selected` says (a row past its end: not ticked), in one repaint.
    void setSelectedRows(const std::vector<bool>& selected);
    // A row added at the end, of the kinds of cells the others have: the rows above stay as
    // they are, so an added line costs one line however long the table.
    void appendRow(AdaptiveRow row);
    // The keyboard to `row` (a line just added): on its first input or control, else on the
    // row itself, scrolled into view.
    void focusRow(int row);
    // One cell shows new content of the same kind (an input's new value, its error): that
    // cell repaints, and its row grows when the content needs more height.
    void setCell(int row, int column, TableCell cell);
    // A column's cells of the first rows (one per cell given) in one repaint: a tick of every
    // row costs about a bare table's.
    void setColumnCells(int column, std::vector<TableCell> cells);
    const std::vector<AdaptiveColumn>& columns() const { return data_->columns; }
    const TableRows& rows() const { return data_->rows; }

    // Check boxes per row (and "Select all" on phones) when rows are selectable.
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
