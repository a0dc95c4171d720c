// The model both views of a table share.
#include "shared/admin_ui/cell_table_model.h"

#include "shared/admin_ui/cell_painting.h"
#include "shared/admin_ui/cell_table_view.h"
#include "core/support/async.h"
#include "shared/admin_ui/kit_style.h"
#include "theme/icons.h"
#include "shared/admin_ui/outside_text.h"
#include "shared/admin_ui/page_parts.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QDialog>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTextBoundaryFinder>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <tuple>
#include <unordered_map>

namespace zorvane::tables {

// Any row or column outside the data gives one shared blank cell, so a row may hold fewer cells
// than the table has columns and callers need no range check. The result is a reference: a blank
// one lasts for the whole run, any other only as long as the rows it points into.
const TableCell& TableData::cell(int row, int column) const
{
    static const TableCell empty;
    if (row < 0 || row >= int(rows.size()))
        return empty;
    const auto& cells = rows[std::size_t(row)].cells;
    return column >= 0 && column < int(cells.size()) ? cells[std::size_t(column)] : empty;
}

// Lays the boxes side by side without gaps, in the order of the cell's actions, so box i belongs
// to action i. A count of 0 gives an empty list.
std::vector<QRect> actionRects(const QRect& cell, int count, bool alignRight)
{
    std::vector<QRect> boxes;
    const int box = iconBox();
    const int width = count * box;
    // QRect::right() is left + width - 1, hence the + 1. With a cell from x = 100 that is 200
    // wide, right() is 299; two boxes of 24 then start at 299 - 48 + 1 = 252 and 276, and the last
    // one ends on 299.
    int x = alignRight ? cell.right() - width + 1 : cell.left();
    const int y = cell.top() + (cell.height() - box) / 2;
    for (int i = 0; i < count; ++i, x += box)
        boxes.emplace_back(x, y, box, box);
    return boxes;
}

// Starts with an empty table instead of a null pointer, because the other methods dereference
// data_ without a check.
CellTableModel::CellTableModel(QObject* parent)
    : QAbstractTableModel(parent), data_(std::make_shared<TableData>())
{
}

// The data must not be null. The swap has to stand between the two reset calls: beginResetModel()
// makes CellTableView note its current cell while the old rows are still in place.
void CellTableModel::setTableData(std::shared_ptr<const TableData> data)
{
    beginResetModel();
    data_ = std::move(data);
    endResetModel();
}

void CellTableModel::rowsChanged(int first, int last)
{
    // Without columns the last index would be column -1, which is no valid index for the signal.
    if (first > last || columnCount() == 0)
        return;
    Q_EMIT dataChanged(index(first, 0), index(last, columnCount() - 1));
}

void CellTableModel::columnChanged(int cellColumn, int lastRow)
{
    // Takes a cell column, as the screens count them, and shifts it past the check box column for
    // the views.
    const int column = viewColumn(cellColumn);
    Q_EMIT dataChanged(index(0, column), index(lastRow, column));
}

void CellTableModel::cellChanged(int row, int cellColumn)
{
    // The range is a single cell, so it stays within one row; the view tells a screen reader of a
    // changed tick only for such one-row changes.
    const QModelIndex at = index(row, viewColumn(cellColumn));
    Q_EMIT dataChanged(at, at);
}

// With a check box column, view column 0 becomes -1 and view column 3 becomes cell column 2;
// without one the numbers are equal. viewColumn() is the exact inverse.
int CellTableModel::cellColumn(int viewColumn) const { return data_->checkboxColumn ? viewColumn - 1 : viewColumn; }
int CellTableModel::viewColumn(int cellColumn) const { return data_->checkboxColumn ? cellColumn + 1 : cellColumn; }

int CellTableModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no child rows.
    return parent.isValid() ? 0 : int(data_->rows.size());
}

int CellTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(data_->columns.size()) + (data_->checkboxColumn ? 1 : 0);
}

namespace {

// What a control standing in a cell shows, as a reader reads the cell: a label's text (a figure
// that follows what is typed elsewhere), else the control's name. The table's view made the
// control; the model is asked for the cell's reading.
QString shownByControl(const CellTableModel* model, const QModelIndex& index)
{
    // The views are looked for at any depth under the model's parent, so a model without a parent
    // has no control to read. Other tables may stand under the same parent, hence the check of
    // each view's model.
    const QObject* owner = model->parent();
    if (!owner)
        return {};
    for (const CellTableView* view : owner->findChildren<const CellTableView*>()) {
        if (view->model() != model)
            continue;
        if (const QWidget* control = view->indexWidget(index)) {
            if (const auto* label = qobject_cast<const QLabel*>(control))
                return label->text();
            return control->accessibleName();
        }
    }
    return {};
}

}  // namespace

QVariant CellTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // Not range checked: the index must belong to the rows now held.
    const AdaptiveRow& row = data_->rows[std::size_t(index.row())];
    const int column = cellColumn(index.column());
    // The check box column has no TableCell behind it; its state comes from the row itself.
    if (column < 0) {
        if (role == Qt::CheckStateRole)
            return row.selected ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::AccessibleTextRole)
            return QStringLiteral("Select row");
        return {};
    }
    const TableCell& cell = data_->cell(index.row(), column);
    switch (role) {
    case Qt::DisplayRole:
        // Cells with a pill, icons or a tick give no plain text to draw; their text is still read
        // out through the accessible text below.
        return (cell.pill || !cell.actions.empty() || cell.ticked) ? QVariant(QString()) : QVariant(cell.text);
    case Qt::CheckStateRole:
        // An unset tick gives an invalid value, which means no check box at all, while a tick set
        // to false gives an empty box.
        return cell.ticked ? QVariant(*cell.ticked ? Qt::Checked : Qt::Unchecked) : QVariant();
    // Joins what the cell shows into one phrase: text "Paid", note "Cash" and an action "Delete"
    // read as "Paid, Cash, Delete". A control is asked only when the cell has no text.
    case Qt::AccessibleTextRole: {
        QStringList parts;
        if (!cell.text.isEmpty())
            parts << cell.text;
        else if (const QString shown = cell.widget ? shownByControl(this, index) : QString(); !shown.isEmpty())
            parts << shown;
        if (!cell.note.isEmpty())
            parts << cell.note;
        for (const CellAction& action : cell.actions)
            parts << action.tooltip;
        return parts.join(QStringLiteral(", "));
    }
    case Qt::AccessibleDescriptionRole:
        // A tip that repeats the text is left out, or a reader would say it twice.
        return cell.tip.isEmpty() || cell.tip == cell.text ? QVariant() : QVariant(cell.tip);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter |
                                   (data_->columns[std::size_t(column)].numeric ? Qt::AlignRight : Qt::AlignLeft));
    case Qt::FontRole:
        if (cell.strong) {
            QFont font = styleFont(TextRole::BodyMedium);
            font.setWeight(QFont::Bold);
            return font;
        }
        return {};
    case Qt::ForegroundRole:
        if (cell.color && !cell.pill)
            return QBrush(colorOf(*cell.color));
        return {};
    case Qt::BackgroundRole:
        if (row.selected) {
            const ColorScheme& colors = AdminTheme::instance().colors();
            return QBrush(blend(colors.surface, colors.primaryContainer, kSelectedTint));
        }
        return {};
    default:
        return {};
    }
}

bool CellTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // True means that a callback was run, not that the data changed: nothing is stored and no
    // dataChanged is sent here.
    if (!index.isValid() || role != Qt::CheckStateRole)
        return false;
    if (const int column = cellColumn(index.column()); column >= 0) {
        // A tick cell reports the wish too; the screen shows the new state with setCell.
        const auto callback = data_->cell(index.row(), column).onTick;
        if (!callback)
            return false;
        // This runs a copy of the callback, since the handler may replace the table data that
        // holds the original.
        callback(value.value<Qt::CheckState>() == Qt::Checked);
        return true;
    }
    // The table holds no selection of its own: it reports the wish and the screen rebuilds.
    const auto callback = data_->rows[std::size_t(index.row())].onSelectChanged;
    if (!callback)
        return false;
    callback(value.value<Qt::CheckState>() == Qt::Checked);
    return true;
}

Qt::ItemFlags CellTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Every cell may be selected, and only by a screen reader's action on it, which the view
    // turns into what the keys do there: the view's own clicks and keys select nothing.
    if (cellColumn(index.column()) < 0) {
        // Without a callback the box still shows its state but is disabled, and the view's
        // actOnCell() leaves disabled cells alone.
        const bool selectable = static_cast<bool>(data_->rows[std::size_t(index.row())].onSelectChanged);
        return selectable ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable : Qt::ItemIsUserCheckable;
    }
    const TableCell& cell = data_->cell(index.row(), cellColumn(index.column()));
    // Tested before the tick, so a cell with both counts as an input; the view opens an editor on
    // the editable flag.
    if (cell.editor)
        return Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsSelectable;
    if (cell.ticked)
        return cell.onTick ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable : Qt::ItemIsUserCheckable;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QVariant CellTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    const int column = cellColumn(section);
    // The check box column, at -1, has a blank heading.
    if (column < 0 || column >= int(data_->columns.size()))
        return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    const AdaptiveColumn& header = data_->columns[std::size_t(column)];
    switch (role) {
    case Qt::DisplayRole:
        // A heading with its own widget gives no text, which would otherwise be drawn as well. The
        // label stays in the column data, where the view still uses it to find name columns.
        return header.headerWidget ? QString() : header.label;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter | (header.numeric ? Qt::AlignRight : Qt::AlignLeft));
    default:
        return {};
    }
}

}  // namespace zorvane::tables
