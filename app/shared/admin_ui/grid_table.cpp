/*
 * Shows rows in an AdaptiveDataTable, or a text in its place when there are none, and steps
 * through pages with a small bar. Rows come either ready made or from a function that makes them
 * on demand; both ways end in a rebuild, which hands columns, rows and selection to the table and
 * picks the visible page of the stack. The table wrapper keeps the selection, so a rebuild can
 * tick the rows again. The bar never turns the page itself: it reports the wanted page and waits
 * for setState().
 */
#include "shared/admin_ui/grid_table.h"

#include "shared/admin_ui/kit_style.h"
#include "theme/icons.h"
#include "theme/theme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedLayout>
#include <QToolButton>

#include <algorithm>

namespace zorvane {

using kit::pagerButton;

namespace {

constexpr int kEmptyInset = 16;
constexpr int kPagerTop = 8;

}  // namespace

GridTable::GridTable(QStringList headers, QString emptyText, QWidget* parent)
    : QWidget(parent), headers_(std::move(headers)), emptyText_(std::move(emptyText))
{
    stack_ = new QStackedLayout(this);
    auto* emptyBox = new QWidget(this);
    auto* emptyLayout = new QVBoxLayout(emptyBox);
    emptyLayout->setContentsMargins(kEmptyInset, kEmptyInset, kEmptyInset, kEmptyInset);
    empty_ = new QLabel(emptyBox);
    empty_->setTextFormat(Qt::PlainText);
    empty_->setWordWrap(true);
    kit::setText(empty_, TextRole::BodyMedium, ColorRole::Muted);
    emptyLayout->addWidget(empty_);
    table_ = new AdaptiveDataTable(this);
    // The order fixes the indices used elsewhere: 0 is the empty text, 1 the table.
    stack_->addWidget(emptyBox);
    stack_->addWidget(table_);
    // Maximum keeps the widget from growing taller than its size hint when the page has height to
    // spare.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    rebuild();
}

void GridTable::setWrapWidth(int column, int width)
{
    // The map holds only real limits; a column without an entry gets 0 in adaptiveColumns().
    if (width > 0)
        wrapWidths_[column] = width;
    else
        wrapWidths_.erase(column);
    rebuild();
}

void GridTable::setHeaders(QStringList headers)
{
    headers_ = std::move(headers);
    rebuild();
}

void GridTable::setEmptyText(QString emptyText)
{
    // Shown only while there are no rows: the rows, if any, stay as they are.
    emptyText_ = std::move(emptyText);
    empty_->setText(emptyText_);
}

void GridTable::setRows(std::vector<Row> rows)
{
    // The source has to go first: a later rebuild() prefers it whenever cellsOf_ is set and would
    // bring the old rows back.
    sourceCount_ = 0;
    cellsOf_ = {};
    rebuild(std::move(rows));
}

void GridTable::setRowSource(int count, std::function<Row(int index)> cellsOf)
{
    // A negative count or a missing function means no rows. cellsOf_ is therefore set exactly when
    // sourceCount_ is above 0, which rebuild() relies on to tell the two kinds of rows apart.
    sourceCount_ = cellsOf ? std::max(0, count) : 0;
    cellsOf_ = sourceCount_ > 0 ? std::move(cellsOf) : std::function<Row(int)>();
    rebuild(sourceCount_, cellsOf_);
}

void GridTable::setSelection(std::optional<std::set<int>> selected, std::function<void(int, bool)> onSelect,
                             std::function<void(bool)> onSelectAll)
{
    // Read before selected_ is replaced. Only going from one selection to another can skip the
    // rebuild; turning check boxes on or off changes every row.
    const bool wasSelectable = selected_.has_value();
    selected_ = std::move(selected);
    onSelect_ = std::move(onSelect);
    onSelectAll_ = std::move(onSelectAll);
    // The rows reach the callbacks through this table: new callbacks and ticks need no
    // rebuild, only the rows whose ticks changed repaint.
    if (wasSelectable && selected_) {
        // Hands the function its own member; the assignment in it is then a self-assignment, which
        // leaves the set as it is.
        setSelectedRows(*selected_);
        return;
    }
    rebuild();
}

void GridTable::setRowSelected(int index, bool on)
{
    if (!selected_ || index < 0 || index >= rowCount())
        return;
    // The set is kept in step with the table, so that the next rebuild shows the same ticks.
    if (on)
        selected_->insert(index);
    else
        selected_->erase(index);
    table_->setRowSelected(index, on);
}

void GridTable::setSelectedRows(const std::set<int>& selected)
{
    if (!selected_)
        return;
    // The set is stored whole, but only indices of present rows reach the table. With 3 rows, {1,
    // 7} gives the ticks no, yes, no; the 7 stays stored and counts if a later rebuild has that
    // many rows.
    selected_ = selected;
    std::vector<bool> ticks(std::size_t(rowCount()), false);
    for (int index : selected)
        if (index >= 0 && index < int(ticks.size()))
            ticks[std::size_t(index)] = true;
    table_->setSelectedRows(ticks);
}

void GridTable::setCell(int row, int column, TableCell cell) { table_->setCell(row, column, std::move(cell)); }

void GridTable::setColumnCells(int column, std::vector<TableCell> cells) { table_->setColumnCells(column, std::move(cells)); }

int GridTable::rowCount() const { return int(table_->rows().size()); }

bool GridTable::showsEmptyText() const { return stack_->currentIndex() == 0; }

void GridTable::rebuild()
{
    // Rows from a source are not collected here: only the count and the function are passed on, so
    // the cells are still made on demand.
    if (cellsOf_) {
        rebuild(sourceCount_, cellsOf_);
        return;
    }
    // The rows as the table holds them, laid out again.
    std::vector<Row> rows;
    // The cells are copied out because the rebuild replaces the table's content. Ticks and
    // callbacks are not copied; they are made anew from selected_.
    rows.reserve(table_->rows().size());
    for (const AdaptiveRow& row : table_->rows())
        rows.push_back(row.cells);
    rebuild(std::move(rows));
}

std::vector<AdaptiveColumn> GridTable::adaptiveColumns() const
{
    std::vector<AdaptiveColumn> columns;
    for (const QString& header : headers_) {
        // The number of columns gathered so far is the index of the column about to be added.
        const auto wrap = wrapWidths_.find(int(columns.size()));
        columns.push_back({header, false, {}, wrap == wrapWidths_.end() ? 0 : wrap->second});
    }
    return columns;
}

void GridTable::showRows(std::vector<AdaptiveColumn> columns, TableRows rows)
{
    std::function<void(bool)> selectAll;
    if (selected_)
        selectAll = [this](bool ticked) {
            if (onSelectAll_) {
                // Called through a copy, because the callback may set a new selection and so
                // replace onSelectAll_ while it is still running.
                const auto call = onSelectAll_;
                call(ticked);
            }
        };
    table_->setContent(std::move(columns), std::move(rows), selected_.has_value(), std::move(selectAll));
    stack_->setCurrentIndex(1);
}

void GridTable::rebuild(std::vector<Row> cells)
{
    empty_->setText(emptyText_);
    // Headers are cleared with the rows, and rowCount() then gives 0.
    if (cells.empty()) {
        // Nothing to show: the text alone, no headers.
        table_->setContent({}, {});
        stack_->setCurrentIndex(0);
        return;
    }
    std::vector<AdaptiveRow> rows;
    rows.reserve(cells.size());
    for (int i = 0; i < int(cells.size()); ++i) {
        AdaptiveRow row;
        row.cells = std::move(cells[std::size_t(i)]);
        if (selected_) {
            // The tick comes from the stored set by row index, so a selection follows positions,
            // not records: after new rows are set, index 2 ticks whatever is third now.
            row.selected = selected_->count(i) > 0;
            row.onSelectChanged = [this, i](bool ticked) {
                if (onSelect_) {
                    // The copy keeps the function alive if it replaces the selection callbacks
                    // during the call.
                    const auto select = onSelect_;
                    select(i, ticked);
                }
            };
        }
        rows.push_back(std::move(row));
    }
    showRows(adaptiveColumns(), std::move(rows));
}

void GridTable::rebuild(int count, std::function<Row(int)> cellsOf)
{
    empty_->setText(emptyText_);
    if (count == 0) {
        table_->setContent({}, {});
        stack_->setCurrentIndex(0);
        return;
    }
    std::function<void(int, bool)> onSelect;
    // One callback serves all rows and is given the index. It holds a guarded pointer, so a call
    // after this widget is gone does nothing.
    if (selected_)
        onSelect = [self = QPointer<GridTable>(this)](int i, bool ticked) {
            if (self && self->onSelect_) {
                const auto select = self->onSelect_;
                select(i, ticked);
            }
        };
    showRows(adaptiveColumns(), TableRows(count, std::move(cellsOf), std::move(onSelect), selected_.value_or(std::set<int>{})));
}

std::optional<QString> pagerText(int page, int pageSize, std::int64_t total)
{
    if (total <= pageSize)
        return std::nullopt;
    // Pages count from 1, and the product is taken in 64 bits. With 15 a page and 16 in all, page
    // 2 runs from 16 to min(30, 16) and reads "16 - 16 of 16".
    const std::int64_t first = std::int64_t(pageSize) * (page - 1) + 1;
    const std::int64_t last = std::clamp<std::int64_t>(std::int64_t(pageSize) * page, 0, total);
    return QStringLiteral("%1 - %2 of %3").arg(first).arg(last).arg(total);
}

PagerBar::PagerBar(std::function<void(int page)> onPage, QWidget* parent) : QWidget(parent), onPage_(std::move(onPage))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, kPagerTop, 0, 0);
    row->addStretch();
    text_ = new QLabel(this);
    text_->setTextFormat(Qt::PlainText);
    kit::setText(text_, TextRole::BodySmall, ColorRole::Muted);
    previous_ = pagerButton(QStringLiteral("chevron_left"), QStringLiteral("Previous"), this);
    next_ = pagerButton(QStringLiteral("chevron_right"), QStringLiteral("Next"), this);
    row->addWidget(text_);
    row->addWidget(previous_);
    row->addWidget(next_);
    connect(previous_, &QToolButton::clicked, this, [this] {
        if (onPage_) {
            // Copied before the call, so the callback stays alive for as long as it runs. page_ is
            // left alone until the owner calls setState().
            const auto go = onPage_;
            go(page_ - 1);
        }
    });
    connect(next_, &QToolButton::clicked, this, [this] {
        if (onPage_) {
            const auto go = onPage_;
            go(page_ + 1);
        }
    });
    // A total of 0 fits on one page, so the bar starts hidden.
    setState(1, 15, 0);
}

void PagerBar::setState(int page, int pageSize, std::int64_t total)
{
    // Stored even when the bar is about to be hidden, so page() always gives the last page set.
    page_ = page;
    const auto text = pagerText(page, pageSize, total);
    // When everything fits the pager takes no room at all.
    setVisible(text.has_value());
    if (!text)
        return;
    text_->setText(*text);
    // The end of this page, capped at the total. With 31 rows, page 2 ends at 30 and leaves the
    // next button enabled; page 3 ends at 31 and disables it.
    const std::int64_t last = std::clamp<std::int64_t>(std::int64_t(pageSize) * page, 0, total);
    previous_->setEnabled(page >= 2);
    next_->setEnabled(last < total);
}

}  // namespace zorvane
