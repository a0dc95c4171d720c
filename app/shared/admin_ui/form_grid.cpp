/*
 * Lays form fields out in rows: each visible item gets a span, the span and the column count give
 * a width, and a cell that no longer fits starts a new row. FormGrid keeps the items and runs one
 * placement routine both for measuring and for setting geometry, so the two agree as long as they
 * skip the same empty items. Only the last measured height is cached, and invalidate() drops it.
 * Widgets entering the grid are marked with a property and told by an event, from which fields
 * decide whether to keep their own bottom gap.
 */
#include "shared/admin_ui/form_grid.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QRadioButton>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>

namespace zorvane {

namespace {

// Cells whose widths add up to W up to rounding still share a row.
constexpr double kFitTolerance = 1e-6;
const char* const kGridCellProperty = "_zorvane_form_grid_cell";

}  // namespace

int twelfthsOf(FormSpan span)
{
    switch (span) {
    case FormSpan::Short: return 3;
    case FormSpan::Normal: return 4;
    case FormSpan::Wide: return 8;
    case FormSpan::Full: return 12;
    case FormSpan::Auto: break;
    }
    // Reached by Auto, which cellWidth() turns into a full row itself instead of asking here.
    return 0;
}

FormSpan spanForWidth(double width)
{
    if (width <= 300)
        return FormSpan::Normal;
    if (width <= 460)
        return FormSpan::Wide;
    return FormSpan::Full;  // also NaN
}

QEvent::Type formGridScopeEvent()
{
    // Registered once and kept: every registration gives a new number, so sender and receivers
    // would no longer agree on the type.
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

bool inFormGrid(const QWidget* widget)
{
    // The widget itself counts too. The walk ends at the first window, so a dialog opened from a
    // field in a grid is not taken as lying in that grid.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->property(kGridCellProperty).toBool())
            return true;
        if (w->isWindow())
            break;
    }
    return false;
}

int formFieldBottom(const QWidget* widget)
{
    return inFormGrid(widget) ? 0 : Metrics::fieldBottomGap;
}

// ---- FormCell ------------------------------------------------------------------------------

FormCell::FormCell(FormSpan span, QWidget* child, QWidget* parent) : QWidget(parent), span_(span), child_(child)
{
    if (child_) {
        child_->setParent(this);
        // Copied once, when the cell is made: a later change of the child's policy does not reach
        // the cell.
        setSizePolicy(child_->sizePolicy());
    }
}

QSize FormCell::sizeHint() const
{
    return child_ ? child_->sizeHint() : QSize(0, 0);
}

QSize FormCell::minimumSizeHint() const
{
    return child_ ? child_->minimumSizeHint() : QSize(0, 0);
}

bool FormCell::hasHeightForWidth() const
{
    return child_ && child_->hasHeightForWidth();
}

int FormCell::heightForWidth(int width) const
{
    return child_ ? child_->heightForWidth(width) : 0;
}

bool FormCell::event(QEvent* event)
{
    // The cell has no layout of its own, so Qt posts a child's changed size hint here as a
    // LayoutRequest. Passing it on with updateGeometry() lets the surrounding grid measure again.
    if (event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QWidget::event(event);
}

void FormCell::resizeEvent(QResizeEvent* event)
{
    // Stands in for a layout: the child fills the cell from its top left corner.
    if (child_)
        child_->setGeometry(QRect(QPoint(0, 0), event->size()));
}

// ---- FormGrid ------------------------------------------------------------------------------

FormGrid::FormGrid(QWidget* parent) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    // The column count and the row measures depend on the screen class, so a change of class must
    // lay the grid out again even at the same width.
    connect(&AdminTheme::instance(), &AdminTheme::screenClassChanged, this, [this] { invalidate(); });
}

FormGrid::~FormGrid()
{
    // The layout owns its items, not their widgets. Widgets that outlive the grid lose the mark,
    // but get no scope event here, unlike in takeAt().
    while (!entries_.isEmpty()) {
        Entry entry = entries_.takeLast();
        if (QWidget* w = entry.item->widget())
            w->setProperty(kGridCellProperty, QVariant());
        delete entry.item;
    }
}

void FormGrid::setMinCellWidth(double width)
{
    if (width == minCellWidth_)
        return;
    minCellWidth_ = width;
    invalidate();
}

void FormGrid::markWidget(QWidget* widget, bool inGrid)
{
    if (!widget)
        return;
    // The mark must change before the events go out, because a receiver that calls inFormGrid()
    // while handling one has to see the new state. An invalid QVariant removes the property.
    widget->setProperty(kGridCellProperty, inGrid ? QVariant(true) : QVariant());
    QEvent scope(formGridScopeEvent());
    QCoreApplication::sendEvent(widget, &scope);
    const auto descendants = widget->findChildren<QWidget*>();
    for (QWidget* child : descendants) {
        QEvent childScope(formGridScopeEvent());
        QCoreApplication::sendEvent(child, &childScope);
    }
}

void FormGrid::addItem(QLayoutItem* item)
{
    // Without a stored span the entry is judged by spanOf() at each placement, so a changed fixed
    // width counts from the next layout on.
    entries_.append({item, std::nullopt});
    markWidget(item->widget(), true);
    invalidate();
}

void FormGrid::addWidget(QWidget* widget, FormSpan span)
{
    // The widget has to become a child of the grid's parent first; QWidgetItem only wraps it and
    // does not reparent.
    addChildWidget(widget);
    entries_.append({new QWidgetItem(widget), span});
    markWidget(widget, true);
    invalidate();
}

int FormGrid::count() const
{
    return int(entries_.size());
}

QLayoutItem* FormGrid::itemAt(int index) const
{
    return index >= 0 && index < entries_.size() ? entries_[index].item : nullptr;
}

QLayoutItem* FormGrid::takeAt(int index)
{
    // Null past the end is what ends the usual loop that takes items until none is left.
    if (index < 0 || index >= entries_.size())
        return nullptr;
    QLayoutItem* item = entries_.takeAt(index).item;
    markWidget(item->widget(), false);
    invalidate();
    // From here on the caller owns the item.
    return item;
}

Qt::Orientations FormGrid::expandingDirections() const
{
    return Qt::Horizontal;
}

bool FormGrid::hasHeightForWidth() const
{
    return true;
}

void FormGrid::invalidate()
{
    // No cached height may survive a change of items, spans or minimum cell width:
    // heightForWidth() compares only the inner width and the screen class.
    cachedWidth_ = -1;
    QLayout::invalidate();
}

ScreenClass FormGrid::screenClass() const
{
    return screenClassOf(parentWidget());
}

double FormGrid::usableWidth(double availableWidth)
{
    if (std::isnan(availableWidth) || std::isinf(availableWidth))
        return kUnboundedWidth;
    return availableWidth;
}

int FormGrid::columnsFor(ScreenClass screen, double availableWidth, double minCellWidth)
{
    int columns = 3;
    if (screen == ScreenClass::Phone)
        columns = 1;
    else if (screen == ScreenClass::Tablet)
        columns = 2;
    // Drops columns until each is wide enough or one is left. With a minimum of 200, a width of
    // 640 gives (640 - 24) / 3 = 205.3 and keeps three; 600 gives 192, so two columns of 294 are
    // used.
    while (columns > 1 && (availableWidth - (columns - 1) * kSpacing) / columns < minCellWidth)
        --columns;
    return columns;
}

double FormGrid::cellWidth(FormSpan span, int columns, double availableWidth)
{
    int twelfths = 12;
    // With two columns the short and normal spans both take half a row, and the rest a whole one.
    if (columns == 2)
        twelfths = (span == FormSpan::Short || span == FormSpan::Normal) ? 6 : 12;
    else if (columns >= 3)
        twelfths = span == FormSpan::Auto ? 12 : twelfthsOf(span);
    // Adding one spacing to the row and taking one off each cell makes the shares add up with
    // their gaps. At 640, a normal cell is 4 / 12 * 652 - 12 = 205.33, and three of them with two
    // gaps fill exactly 640.
    const double width = twelfths / 12.0 * (availableWidth + kSpacing) - kSpacing;
    // The upper bound is kept at 0 or more because std::clamp needs its bounds in order, even when
    // margins leave a negative width.
    return std::clamp(width, 0.0, std::max(0.0, availableWidth));
}

FormSpan FormGrid::spanOf(const QWidget* widget)
{
    if (!widget)
        return FormSpan::Full;
    // A stated span comes first, so a FormCell of fixed width still keeps the span it was given.
    if (const auto* spanned = dynamic_cast<const FormSpanned*>(widget))
        return spanned->formSpan();
    // A box of fixed width.
    if (widget->minimumWidth() == widget->maximumWidth() && widget->maximumWidth() < QWIDGETSIZE_MAX)
        return spanForWidth(widget->maximumWidth());
    // A plain column of widgets takes the span of its first one (a field with its error line).
    // (Only a plain container: a component of its own counts as full, whatever it shows.)
    if (typeid(*widget) == typeid(QWidget) || typeid(*widget) == typeid(QFrame)) {
        const auto* column = qobject_cast<const QBoxLayout*>(widget->layout());
        if (column && column->direction() == QBoxLayout::TopToBottom) {
            if (column->count() == 0)
                return FormSpan::Full;
            // When the first item is a spacer or a nested layout there is no widget, and the null
            // check above makes the column full.
            return spanOf(column->itemAt(0)->widget());
        }
    }
    // Must stand before the test for QAbstractButton, from which both classes derive; otherwise
    // they would become Auto.
    if (qobject_cast<const QCheckBox*>(widget) || qobject_cast<const QRadioButton*>(widget))
        return FormSpan::Normal;
    if (qobject_cast<const QAbstractButton*>(widget))
        return FormSpan::Auto;
    return FormSpan::Full;
}

FormSpan FormGrid::spanOfEntry(const Entry& entry) const
{
    // A span given to addWidget() wins over anything the widget says about itself.
    if (entry.span)
        return *entry.span;
    if (QWidget* w = entry.item->widget())
        return spanOf(w);
    return FormSpan::Full;
}

FormGrid::Placement FormGrid::place(ScreenClass screen, double availableWidth, double minCellWidth,
                                    const QList<FormSpan>& spans, const QList<int>& naturalWidths,
                                    const std::function<int(int, int)>& heightOf)
{
    const double w = usableWidth(availableWidth);
    const Dims& dims = Dims::of(screen);
    const int columns = columnsFor(screen, w, minCellWidth);
    Placement placement;
    double x = 0;
    double y = 0;
    double rowHeight = 0;
    bool rowEmpty = true;
    qsizetype rowStart = 0;
    // A cell lower than an input (a check box beside a field) centres on the row's first
    // input line, level with the field's box rather than its top edge; a row of such cells
    // alone keeps their own height.
    auto centreLowCells = [&placement, &rowStart, &rowHeight, &spans, &dims](qsizetype rowEnd) {
        // The band never exceeds the row's height, so raising a cell to it cannot make the row
        // taller. childHeight stays as it was, and setGeometry() centres by the difference: a
        // child of 20 in a band of 40 moves down by 10.
        const double band = std::min<double>(rowHeight, dims.controlHeight);
        for (qsizetype k = rowStart; k < rowEnd; ++k) {
            Cell& low = placement.cells[k];
            if (spans[k] != FormSpan::Auto && low.height < band)
                low.height = band;
        }
    };
    for (int i = 0; i < spans.size(); ++i) {
        Cell cell;
        if (spans[i] == FormSpan::Auto) {
            // An auto cell keeps its natural width, but never more than the row. A missing entry
            // in naturalWidths counts as 0.
            cell.width = std::min<double>(naturalWidths.value(i), w);
            cell.height = dims.controlHeight;
            cell.childHeight = heightOf(i, int(std::lround(cell.width)));
        } else {
            cell.width = cellWidth(spans[i], columns, w);
            cell.childHeight = heightOf(i, int(std::lround(cell.width)));
            cell.height = cell.childHeight;
        }
        const double start = rowEmpty ? 0 : x + kSpacing;
        // Only a row that already holds a cell can wrap, so no empty row arises. At 640 in three
        // columns, wide (422.67) and normal (205.33) end at 640 and share a row; another normal
        // would start at 652 and wraps.
        if (!rowEmpty && start + cell.width > w + kFitTolerance) {
            // The finished row has to be adjusted before rowStart and rowHeight are reset, as the
            // lambda reads both by reference.
            centreLowCells(i);
            rowStart = i;
            y += rowHeight + dims.rowGap;
            x = 0;
            rowHeight = 0;
            rowEmpty = true;
        }
        cell.x = rowEmpty ? 0 : x + kSpacing;
        cell.y = y;
        x = cell.x + cell.width;
        rowHeight = std::max(rowHeight, cell.height);
        rowEmpty = false;
        placement.cells.append(cell);
    }
    // No wrap follows the last row, so it is adjusted here.
    centreLowCells(placement.cells.size());
    placement.height = spans.isEmpty() ? 0 : y + rowHeight;
    return placement;
}

FormGrid::Placement FormGrid::placeFor(double width) const
{
    QList<FormSpan> spans;
    QList<int> natural;
    QList<QLayoutItem*> items;
    for (const Entry& entry : entries_) {
        // Empty items, such as hidden widgets, take no cell. The three lists stay in step, and
        // setGeometry() must skip the same items for its index to match.
        if (entry.item->isEmpty())
            continue;
        items.append(entry.item);
        spans.append(spanOfEntry(entry));
        natural.append(entry.item->sizeHint().width());
    }
    auto heightOf = [&items, &spans](int index, int cellWidth) {
        QLayoutItem* item = items[index];
        if (spans[index] != FormSpan::Auto && item->hasHeightForWidth())
            return item->heightForWidth(cellWidth);
        return item->sizeHint().height();
    };
    return place(screenClass(), width, minCellWidth_, spans, natural, heightOf);
}

int FormGrid::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    const int inner = width - m.left() - m.right();
    const ScreenClass screen = screenClass();
    if (inner != cachedWidth_ || screen != cachedScreen_) {
        cachedWidth_ = inner;
        cachedScreen_ = screen;
        // The tolerance keeps a rounding error just above a whole number from adding a pixel.
        cachedHeight_ = int(std::ceil(placeFor(inner).height - kFitTolerance));
    }
    return cachedHeight_ + m.top() + m.bottom();
}

QSize FormGrid::sizeHint() const
{
    const QMargins m = contentsMargins();
    const int width = int(kUnboundedWidth) + m.left() + m.right();
    return QSize(width, heightForWidth(width));
}

QSize FormGrid::minimumSize() const
{
    const QMargins m = contentsMargins();
    int widest = 0;
    for (const Entry& entry : entries_) {
        // Each item counts for at most 200, so a child with a minimum of 500 does not keep the
        // whole form from narrowing.
        if (!entry.item->isEmpty())
            widest = std::max(widest, std::min(entry.item->minimumSize().width(), int(kDefaultMinCellWidth)));
    }
    const int width = widest + m.left() + m.right();
    return QSize(width, heightForWidth(width));
}

void FormGrid::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    const Placement placement = placeFor(inner.width());
    int index = 0;
    for (const Entry& entry : entries_) {
        if (entry.item->isEmpty())
            continue;
        const Cell& cell = placement.cells[index++];
        // Both edges are rounded, not the width, so neighbours keep even gaps. The second normal
        // cell at 640 runs from 217.33 to 422.67 and lands on 217 to 423.
        const int left = inner.x() + int(std::lround(cell.x));
        const int right = inner.x() + int(std::lround(cell.x + cell.width));
        const int top = inner.y() + int(std::lround(cell.y + (cell.height - cell.childHeight) / 2));
        const QRect target(left, top, right - left, cell.childHeight);
        // A cell hands its child exactly its width, whatever the child's own limits.
        if (QWidget* w = entry.item->widget())
            w->setGeometry(target);
        else
            entry.item->setGeometry(target);
    }
}

}  // namespace zorvane
