#pragma once
// The model the wide table and the phone cards share.

#include "shared/admin_ui/table_cells.h"

#include <QAbstractTableModel>

#include <memory>

namespace zorvane::tables {

// Everything a table shows.
struct TableData {
    std::vector<AdaptiveColumn> columns;
    TableRows rows;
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

}  // namespace zorvane::tables
