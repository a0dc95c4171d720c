/*
 * Shows one set of columns and rows either as a table or as a list of cards, depending on the
 * window's width. Both views read the same model, and the model reads the same shared data, so
 * content is changed in place and the views are then told. Replacing content or settings goes
 * through rebuild(), which creates the view it needs on first use and hides the other. Ticks,
 * single cells and rows appended to a wide table skip the rebuild and notify the model directly.
 * Clicks go out through the screen's callbacks; this code does not change the ticks itself when
 * one comes in.
 */
#include "shared/admin_ui/adaptive_data_table.h"

#include "shared/admin_ui/cell_painting.h"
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

namespace zorvane {

// ---- The adaptive table ------------------------------------------------------------------

AdaptiveDataTable::AdaptiveDataTable(QWidget* parent)
    : QWidget(parent), data_(std::make_shared<tables::TableData>()), model_(new tables::CellTableModel(this)),
      layout_(new QVBoxLayout(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(tables::kPhoneCardGap);
    // With a vertical policy of Maximum the widget is never stretched beyond its size hint, so a
    // change in content has to be followed by updateGeometry() for the parent layout to ask for
    // the new height.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    new kit::WindowWidthWatch(this, [this](int width) { relayout(width); });
}

AdaptiveDataTable::AdaptiveDataTable(std::vector<AdaptiveColumn> columns, std::vector<AdaptiveRow> rows, QWidget* parent)
    : AdaptiveDataTable(parent)
{
    setContent(std::move(columns), std::move(rows));
}

void AdaptiveDataTable::setContent(std::vector<AdaptiveColumn> columns, TableRows rows)
{
    data_->columns = std::move(columns);
    data_->rows = std::move(rows);
    rebuild();
}

void AdaptiveDataTable::setContent(std::vector<AdaptiveColumn> columns, TableRows rows,
                                   bool showCheckboxColumn, std::function<void(bool)> onSelectAll)
{
    data_->columns = std::move(columns);
    data_->rows = std::move(rows);
    showCheckboxColumn_ = showCheckboxColumn;
    onSelectAll_ = std::move(onSelectAll);
    rebuild();
}

// Columns, the check box setting and the select-all callback stay as they were, so the new rows
// must fit the present columns.
void AdaptiveDataTable::setRows(TableRows rows)
{
    data_->rows = std::move(rows);
    rebuild();
}

// A row out of range or already in the wanted state ends here without a repaint. The row's own
// onSelectChanged is not called, so a screen may call this from that callback without looping.
void AdaptiveDataTable::setRowSelected(int row, bool selected)
{
    if (row < 0 || row >= int(data_->rows.size()) || data_->rows.isSelected(std::size_t(row)) == selected)
        return;
    data_->rows.setSelected(std::size_t(row), selected);
    selectionChanged(row, row);
}

// Collects the changes into one range. With row 1 ticked out of five and `selected` = {true,
// false, false, true}, rows 0, 1 and 3 change and row 4 counts as not ticked, so first = 0, last =
// 3 and one notice covers rows 0 to 3. When nothing differs, first stays -1 and no notice goes
// out.
void AdaptiveDataTable::setSelectedRows(const std::vector<bool>& selected)
{
    int first = -1;
    int last = -1;
    for (int row = 0; row < int(data_->rows.size()); ++row) {
        const bool on = row < int(selected.size()) && selected[std::size_t(row)];
        if (data_->rows.isSelected(std::size_t(row)) == on)
            continue;
        data_->rows.setSelected(std::size_t(row), on);
        first = first < 0 ? row : first;
        last = row;
    }
    if (first >= 0)
        selectionChanged(first, last);
}

// Expects the rows to hold their new ticks already, since the select-all state is computed from
// them. After a change of layout both views exist, and the hidden one's box is brought up to date
// too.
void AdaptiveDataTable::selectionChanged(int first, int last)
{
    model_->rowsChanged(first, last);
    const Qt::CheckState all = selectAllState(data_->rows);
    if (table_)
        table_->header()->setCheckState(all);
    if (selectAll_)
        selectAll_->setShownState(all);
}

void AdaptiveDataTable::appendRow(AdaptiveRow row)
{
    if (phone_ || !table_ || data_->rows.empty()) {
        // Cards lay themselves out anew anyway; a first row may bring the columns' widths.
        data_->rows.push_back(std::move(row));
        rebuild();
        return;
    }
    // The row is pushed between the two calls because a Qt model has to announce an insertion
    // before its row count changes and close it afterwards; views would otherwise hold stale
    // indexes.
    model_->beginAppendRow();
    data_->rows.push_back(std::move(row));
    model_->endAppendRow();
    table_->refitRow(int(data_->rows.size()) - 1);
    // The new row counts towards the select-all state, so the header's box is worked out again.
    table_->header()->setCheckState(selectAllState(data_->rows));
    updateGeometry();
}

void AdaptiveDataTable::focusRow(int row)
{
    if (row < 0 || row >= int(data_->rows.size()))
        return;
    const auto& cells = data_->rows[std::size_t(row)].cells;
    int column = 0;
    // Stops at the first cell with an editor or a widget. A row without either, or without cells,
    // falls back to column 0.
    while (column < int(cells.size()) && !cells[std::size_t(column)].editor && !cells[std::size_t(column)].widget)
        ++column;
    if (column == int(cells.size()))
        column = 0;
    QAbstractItemView* view = phone_ ? static_cast<QAbstractItemView*>(cards_) : table_;
    if (!view)
        return;
    // A live control takes the keyboard itself; an input drawn by the delegate is the view's
    // current cell, edited as soon as the user types or presses F2.
    QWidget* control = phone_ ? cards_->cellWidget(row, column) : table_->cellWidget(row, column);
    // A card is a single item, so its index is in column 0 whatever cell was found. The table's
    // index goes through viewColumn(), as the view's columns need not line up with the data's.
    const QModelIndex index = model_->index(row, phone_ ? 0 : model_->viewColumn(column));
    view->setCurrentIndex(index);
    view->scrollTo(index);
    // The control itself, or the first field inside it (an input in its box).
    QWidget* stop = control && (control->focusProxy() || (control->focusPolicy() & Qt::TabFocus)) ? control : nullptr;
    if (control && !stop)
        for (QWidget* child : control->findChildren<QWidget*>())
            if (!stop && (child->focusPolicy() & Qt::TabFocus) && child->isEnabled())
                stop = child;
    (stop ? stop : static_cast<QWidget*>(view))->setFocus(Qt::OtherFocusReason);
}

namespace {

// Whether a cell's content may set its row's height (plain texts and ticks fit any row).
bool shapesRow(const TableCell& cell)
{
    return !cell.note.isEmpty() || cell.editor || cell.widget || !cell.actions.empty();
}

}  // namespace

// Does no range check of its own: setCell() and setColumnCells() check the indexes first. It
// changes the data without telling the model, which the caller does next.
bool AdaptiveDataTable::replaceCell(int row, int column, TableCell cell)
{
    const bool wraps = data_->columns[std::size_t(column)].wrapWidth > 0;
    // Both the old and the new cell are asked, before the old one is overwritten: a note that
    // disappears may let the row shrink just as a new one may make it grow.
    const bool reshape = wraps || shapesRow(data_->rows.at(std::size_t(row)).cells[std::size_t(column)]) || shapesRow(cell);
    // Copied now because the cell is moved away on the next line and the tick is still needed
    // after it.
    const std::optional<bool> ticked = cell.ticked;
    data_->rows.setCell(std::size_t(row), std::size_t(column), std::move(cell));
    // A phone card's box is the kit's own: it shows the tick the screen set.
    if (phone_ && cards_ && ticked)
        if (auto* box = qobject_cast<QCheckBox*>(cards_->cellWidget(row, column)))
            box->setChecked(*ticked);
    return reshape;
}

void AdaptiveDataTable::setCell(int row, int column, TableCell cell)
{
    // The column is checked against the row as well as the columns, since a row may hold fewer
    // cells than there are columns.
    if (row < 0 || row >= int(data_->rows.size()) || column < 0
        || column >= int(data_->rows[std::size_t(row)].cells.size()) || column >= int(data_->columns.size()))
        return;
    const bool reshape = replaceCell(row, column, std::move(cell));
    model_->cellChanged(row, column);
    // What the cell now shows reads whole: its column widens when it needs more room.
    if (table_ && !phone_)
        table_->fitCell(row, column);
    if (!reshape)
        return;
    // The table refits just this row, after its column has had the chance to widen. The cards are
    // laid out again as a whole.
    if (table_ && !phone_) {
        table_->refitRow(row);
    } else if (cards_ && phone_) {
        cards_->cardDelegate()->invalidate();
        cards_->doItemsLayout();
    }
}

void AdaptiveDataTable::setColumnCells(int column, std::vector<TableCell> cells)
{
    if (column < 0 || column >= int(data_->columns.size()))
        return;
    std::vector<int> reshaped;
    // Surplus cells are dropped and rows past the last cell keep theirs: 3 cells for 10 rows
    // replace rows 0 to 2, and the model is told of last row 2.
    const int count = std::min(int(cells.size()), int(data_->rows.size()));
    for (int row = 0; row < count; ++row)
        if (column < int(data_->rows[std::size_t(row)].cells.size())
            && replaceCell(row, column, std::move(cells[std::size_t(row)])))
            reshaped.push_back(row);
    // With no rows touched, count - 1 would be -1, which is not a row.
    if (count == 0)
        return;
    model_->columnChanged(column, count - 1);
    if (table_ && !phone_)
        for (int row = 0; row < count; ++row)
            table_->fitCell(row, column);
    if (reshaped.empty())
        return;
    if (table_ && !phone_) {
        for (int row : reshaped)
            table_->refitRow(row);
    } else if (cards_ && phone_) {
        cards_->cardDelegate()->invalidate();
        cards_->doItemsLayout();
    }
}

void AdaptiveDataTable::setHeadingRowHeight(std::optional<int> height)
{
    headingHeight_ = height;
    rebuild();
}

void AdaptiveDataTable::setDataRowHeights(std::optional<int> minHeight, std::optional<int> maxHeight)
{
    minRowHeight_ = minHeight;
    maxRowHeight_ = maxHeight;
    rebuild();
}

bool AdaptiveDataTable::anySelectable() const
{
    return data_->rows.anySelectable();
}

void AdaptiveDataTable::relayout(int windowWidth)
{
    const bool phone = isPhoneWidth(windowWidth);
    // phone_ starts out false, so on a wide window nothing seems to have changed at first; without
    // this test the first call would return with no view built.
    const bool first = !table_ && !cards_;
    // Within one layout there is little to do. Going from 600 to 500 wide keeps the cards and
    // changes only how wide their pairs may be, 900 to 800 does nothing here, and 700 to 600
    // crosses the limit of 640 and rebuilds.
    if (phone == phone_ && !first) {
        if (phone_ && cards_) {
            tables::CardPlan plan = cards_->cardDelegate()->plan();
            plan.pairMaxWidth = tables::pairMaxWidthFor(windowWidth);
            cards_->cardDelegate()->setPlan(plan);
            cards_->doItemsLayout();
        }
        return;
    }
    phone_ = phone;
    rebuild();
}

void AdaptiveDataTable::pressSelectAll()
{
    // Unchecked selects all; checked or partly checked clears all.
    if (onSelectAll_) {
        // A copy is called because the screen may answer with setContent(), which replaces
        // onSelectAll_ while the function is still running.
        const auto select = onSelectAll_;
        select(selectAllState(data_->rows) == Qt::Unchecked);
    }
}

void AdaptiveDataTable::rebuild()
{
    // Check boxes need both the screen's setting and at least one selectable row. On a wide window
    // they become a column of the model, on a phone a part of the card, so checkboxColumn is set
    // before the model is handed the data.
    const bool selectable = showCheckboxColumn_ && anySelectable();
    data_->checkboxColumn = selectable && !phone_;
    // The views read the rows the table keeps.
    model_->setTableData(data_);

    if (phone_) {
        if (table_)
            table_->hide();
        // Built once and kept: later rebuilds refresh these widgets, so the handlers below look up
        // the row when called rather than holding one.
        if (!cards_) {
            headerControls_ = new QWidget(this);
            headerControlsLayout_ = new QHBoxLayout(headerControls_);
            headerControlsLayout_->setContentsMargins(0, 0, 0, 0);
            headerControlsLayout_->setSpacing(tables::kInlineGap);
            selectAllLine_ = new QWidget(this);
            auto* line = new QHBoxLayout(selectAllLine_);
            line->setContentsMargins(0, 0, 0, 0);
            selectAll_ = new SelectAllBox(QStringLiteral("Select all"), selectAllLine_);
            kit::setText(selectAll_, TextRole::LabelLarge, ColorRole::OnSurface);
            line->addWidget(selectAll_);
            line->addStretch();
            // The state the box passes is ignored; pressSelectAll() decides from the rows
            // themselves.
            selectAll_->setOnPress([this](Qt::CheckState) { pressSelectAll(); });
            cards_ = new tables::CardListView(model_, this);
            cards_->setOnCheck([this](int row, bool checked) {
                // Copied out first, since the callback may replace the rows and with them the
                // function being run.
                const auto callback = data_->rows[std::size_t(row)].onSelectChanged;
                if (callback)
                    callback(checked);
            });
            cards_->setOnCardTap([this](int row) {
                const AdaptiveRow& target = data_->rows[std::size_t(row)];
                if (target.onSelectChanged) {
                    const auto callback = target.onSelectChanged;
                    callback(!target.selected);
                }
            });
            layout_->addWidget(headerControls_);
            layout_->addWidget(selectAllLine_);
            layout_->addWidget(cards_);
        }
        const AdaptiveCardColumns roles = classifyAdaptiveColumns(data_->columns);

        // The trailing stretch is an item without a widget, hence the test. Widgets go by
        // deleteLater() because a rebuild may have been set off by one of these very controls,
        // which must outlive its own signal.
        while (QLayoutItem* item = headerControlsLayout_->takeAt(0)) {
            if (item->widget())
                item->widget()->deleteLater();
            delete item;
        }
        headerControlsLayout_->addStretch();
        // headerWidget() is called on each rebuild and its earlier result is deleted above, so it
        // has to return a new widget every time.
        for (int column : roles.headerControls)
            headerControlsLayout_->addWidget(data_->columns[std::size_t(column)].headerWidget());
        headerControls_->setVisible(!roles.headerControls.empty());

        const bool offerSelectAll = selectable && static_cast<bool>(onSelectAll_);
        selectAllLine_->setVisible(offerSelectAll && !data_->rows.empty());
        selectAll_->setShownState(selectAllState(data_->rows));

        tables::CardPlan plan;
        plan.title = roles.title;
        plan.titleActions = roles.titleActions;
        plan.pairs = roles.pairs;
        plan.bottom = roles.bottomActions;
        plan.checkbox = selectable;
        plan.pairMaxWidth = tables::pairMaxWidthFor(int(windowWidthFor(this)));
        cards_->cardDelegate()->setPlan(plan);
        cards_->cardDelegate()->setTappable(
            [this](int row) { return static_cast<bool>(data_->rows[std::size_t(row)].onSelectChanged); });
        cards_->show();
        cards_->rebuild();
    } else {
        if (cards_) {
            cards_->hide();
            headerControls_->hide();
            selectAllLine_->hide();
        }
        if (!table_) {
            table_ = new tables::CellTableView(model_, this);
            table_->setOnRowTap([this](int row) {
                const AdaptiveRow& target = data_->rows[std::size_t(row)];
                if (target.onSelectChanged) {
                    const auto callback = target.onSelectChanged;
                    callback(!target.selected);
                }
            });
            layout_->addWidget(table_);
        }
        table_->setHeadingHeight(headingHeight_);
        table_->setRowHeights(minRowHeight_, maxRowHeight_);
        // Without a select-all callback the header gets an empty function. Otherwise the wrapper
        // reads onSelectAll_ at the time of the click and calls a copy, as the screen may replace
        // it meanwhile. Unlike the phone's box, the header passes on the state it reports.
        table_->header()->setCheckBox(data_->checkboxColumn, selectAllState(data_->rows),
                                      onSelectAll_ ? std::function<void(bool)>([this](bool checked) {
                                          const auto select = onSelectAll_;
                                          select(checked);
                                      })
                                                   : std::function<void(bool)>());
        table_->show();
        table_->rebuild();
    }
    // The height wanted may differ after any rebuild, in either layout, so the parent layout is
    // asked to measure again.
    updateGeometry();
}

}  // namespace zorvane
