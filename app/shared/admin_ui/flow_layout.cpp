/*
 * Packs items into lines from left to right and wraps where the next one no longer fits. One walk,
 * arrange(), serves two purposes: heightForWidth() runs it as a dry measurement and keeps the
 * results, setGeometry() runs it to move the items. Whatever changes the items or their alignment
 * has to go through invalidate(), which forgets the kept heights and the last placement.
 */
#include "shared/admin_ui/flow_layout.h"

#include <QWidget>

#include <algorithm>

namespace zorvane {

FlowLayout::FlowLayout(QWidget* parent, int horizontalGap, int verticalGap)
    : QLayout(parent), hGap_(horizontalGap), vGap_(verticalGap)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    while (!items_.isEmpty())
        delete items_.takeLast();
}

void FlowLayout::setLineAlignment(Qt::Alignment alignment)
{
    lineAlignment_ = alignment;
    invalidate();
}

void FlowLayout::addItem(QLayoutItem* item)
{
    items_.append(item);
    invalidate();
}

int FlowLayout::count() const
{
    return int(items_.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    return items_.value(index);
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= items_.size())
        return nullptr;
    QLayoutItem* item = items_.takeAt(index);
    invalidate();
    return item;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    for (const auto& [asked, height] : heights_)
        if (asked == width)
            return height;
    const int height = arrange(QRect(0, 0, width, 0), false);
    constexpr qsizetype kWidthsKept = 4;
    if (heights_.size() >= kWidthsKept)
        heights_.removeFirst();
    heights_.append({width, height});
    return height;
}

void FlowLayout::invalidate()
{
    heights_.clear();
    // Without this, setGeometry() with the same position and width would return early and leave
    // changed items unplaced.
    placedIn_.reset();
    QLayout::invalidate();
}

QSize FlowLayout::sizeHint() const
{
    // One line of everything.
    int width = 0;
    int height = 0;
    int visible = 0;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        width += hint.width();
        height = std::max(height, hint.height());
        ++visible;
    }
    // Gaps stand only between visible items: widths 100, 50 and 30 with a gap of 8 give 180 + 16 =
    // 196.
    if (visible > 1)
        width += (visible - 1) * hGap_;
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

QSize FlowLayout::minimumSize() const
{
    int width = 0;
    for (QLayoutItem* item : items_) {
        if (!item->isEmpty())
            width = std::max(width, item->minimumSize().width());
    }
    const QMargins m = contentsMargins();
    width += m.left() + m.right();
    // The width passed on includes the margins, as arrange() takes them off again. The height is
    // the one needed at this narrowest width.
    return QSize(width, heightForWidth(width));
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    // The boxes stand by the flow's width and place alone: given another height (a column that
    // squeezes and frees it as it grows), none of them moves.
    if (placedIn_ && placedIn_->topLeft() == rect.topLeft() && placedIn_->width() == rect.width())
        return;
    arrange(rect, true);
    placedIn_ = rect;
}

int FlowLayout::arrange(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int available = std::max(0, area.width());
    struct Placed {
        QLayoutItem* item;
        QRect rect;
    };
    QList<Placed> line;
    int x = 0;
    int y = 0;
    int lineHeight = 0;
    int lines = 0;

    auto flush = [&] {
        for (Placed& placed : line) {
            // Centring waits for the flush because the line's height is known only once its last
            // box is in: a 20 high box in a 40 high line moves down by 10.
            if (lineAlignment_ & Qt::AlignVCenter)
                placed.rect.moveTop(placed.rect.top() + (lineHeight - placed.rect.height()) / 2);
            // A box that stands where it stood is left alone: placing thousands again costs each
            // a repaint's bookkeeping, when one was added at the end.
            const QRect target = placed.rect.translated(area.topLeft());
            if (apply && placed.item->geometry() != target)
                placed.item->setGeometry(target);
        }
        line.clear();
    };

    for (QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        const bool stretches = item->expandingDirections() & Qt::Horizontal;
        int width = stretches ? available : std::min(item->sizeHint().width(), available);
        // The minimum wins over a smaller hint, yet neither passes the row: with 300 available, a
        // hint of 80 and a minimum of 120 give 120, a minimum of 400 gives 300.
        width = std::max(width, std::min(item->minimumSize().width(), available));
        const int height = item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
        // The gap counts: with 200 available, a gap of 8 and x at 100, a box of 92 still fits and
        // one of 93 wraps. The first box of a line has no gap before it, so it skips the test.
        if (!line.isEmpty() && x + hGap_ + width > available) {
            flush();
            y += lineHeight + vGap_;
            x = 0;
            lineHeight = 0;
        }
        if (line.isEmpty())
            ++lines;
        const int left = line.isEmpty() ? 0 : x + hGap_;
        line.append({item, QRect(left, y, width, height)});
        x = left + width;
        lineHeight = std::max(lineHeight, height);
    }
    flush();
    // Measuring leaves the count alone, so lineCount() tells of the placed lines, not of a width
    // merely asked about.
    if (apply)
        lines_ = lines;
    const QMargins m = contentsMargins();
    return (lines ? y + lineHeight : 0) + m.top() + m.bottom();
}

}  // namespace zorvane
