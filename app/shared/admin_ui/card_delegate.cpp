// The phone cards: how a card is laid out, measured and drawn.
#include "shared/admin_ui/card_delegate.h"

#include "shared/admin_ui/card_list_view.h"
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

namespace zorvane::tables {

// Works down the card with y as the top of the next part, and takes sizes from the measures alone.
// Exact and estimated measures therefore go through the same placing rules, and an estimated
// height differs from the exact one only where the measures differ.
CardGeometry layoutCard(const CardPlan& plan, int width, const CardMeasures& measures)
{
    CardGeometry geometry;
    // The check box keeps its own column for the full height of the card, so pairs and bottom
    // cells are indented as well as the title. The floor of 1 keeps the widths handed to the
    // measures positive on a very narrow card.
    const int left = kPhoneCardPadding + (plan.checkbox ? indicatorSize() + kCheckGap : 0);
    const int content = std::max(1, width - left - kPhoneCardPadding);
    int y = kPhoneCardPadding;

    auto nonEmpty = [&](const std::vector<int>& columns) {
        std::vector<int> kept;
        for (int column : columns)
            if (!measures.isEmpty(column))
                kept.push_back(column);
        return kept;
    };

    // The title line: the title taking the free width, then the title-line cells, then the
    // chevron.
    if (plan.title) {
        // The cells after the title are measured first, because the title gets the width they and
        // the chevron leave over, and its height is then measured at that width.
        std::vector<std::pair<int, QSize>> inline_;
        int trailing = 0;
        for (int column : plan.titleActions) {
            if (measures.isEmpty(column))
                continue;
            const QSize size = measures.cell(column, content);
            inline_.emplace_back(column, size);
            trailing += size.width() + kInlineGap;
        }
        if (plan.chevron)
            trailing += kChevronSize + kInlineGap;
        const int titleWidth = std::max(1, content - trailing);
        const QSize title = measures.title(titleWidth);
        int lineHeight = title.height();
        for (const auto& [column, size] : inline_)
            lineHeight = std::max(lineHeight, size.height());
        if (plan.chevron)
            lineHeight = std::max(lineHeight, kChevronSize);
        if (plan.checkbox)
            lineHeight = std::max(lineHeight, indicatorSize());
        // The line is as tall as its tallest part, and each part is centred in it. The title's
        // rectangle takes the whole free width, not just the width of its text.
        geometry.title = {*plan.title, QRect(left, y + (lineHeight - title.height()) / 2, titleWidth, title.height())};
        int x = left + content;
        if (plan.chevron) {
            x -= kChevronSize;
            geometry.chevron = QRect(x, y + (lineHeight - kChevronSize) / 2, kChevronSize, kChevronSize);
            x -= kInlineGap;
        }
        // Placed from the right edge inwards, so the cells are walked backwards; inserting at the
        // front puts them back in the plan's order, which painting and the icon buttons follow.
        for (auto it = inline_.rbegin(); it != inline_.rend(); ++it) {
            x -= it->second.width();
            geometry.titleActions.insert(geometry.titleActions.begin(),
                                         {it->first, QRect(x, y + (lineHeight - it->second.height()) / 2,
                                                           it->second.width(), it->second.height())});
            x -= kInlineGap;
        }
        if (plan.checkbox)
            geometry.checkbox = QRect(kPhoneCardPadding, y + (lineHeight - indicatorSize()) / 2, indicatorSize(), indicatorSize());
        y += lineHeight;
    } else if (plan.checkbox) {
        // Without a title y stays where it is: the pairs start beside the check box, not under it.
        geometry.checkbox = QRect(kPhoneCardPadding, y, indicatorSize(), indicatorSize());
    }

    // The label-value pairs, flowing left to right and wrapping.
    const std::vector<int> pairs = nonEmpty(plan.pairs);
    const std::vector<int> bottom = nonEmpty(plan.bottom);
    if (!pairs.empty()) {
        if (plan.title)
            y += kLineGap;
        // std::clamp below needs its lower limit not above its upper one. With 60 of content and
        // the default limits 72 and 220, both become 60.
        const int maxWidth = std::max(1, std::min(plan.pairMaxWidth, content));
        const int minWidth = std::min(plan.pairMinWidth, maxWidth);
        int x = 0;
        int lineHeight = 0;
        for (int column : pairs) {
            const QSize label = measures.label(column, maxWidth);
            const QSize valueNatural = measures.cell(column, maxWidth);
            const int pairWidth = std::clamp(std::max(label.width(), valueNatural.width()), minWidth, maxWidth);
            const QSize value = valueNatural.width() <= pairWidth ? valueNatural : measures.cell(column, pairWidth);
            const int pairHeight = label.height() + kLabelGap + value.height();
            // Wraps when the pair would pass the right edge. With 300 of content and a gap of 24,
            // pairs 100 and 150 wide stand at 0 and 124; a third, 72 wide, would start at 298 and
            // end at 370, so it opens a new line.
            if (x > 0 && x + pairWidth > content) {
                y += lineHeight + kLineGap;
                x = 0;
                lineHeight = 0;
            }
            CardGeometry::Pair pair;
            pair.column = column;
            pair.label = QRect(left + x, y, pairWidth, label.height());
            pair.value = QRect(left + x, y + label.height() + kLabelGap, pairWidth, value.height());
            geometry.pairs.push_back(pair);
            x += pairWidth + kPairGap;
            lineHeight = std::max(lineHeight, pairHeight);
        }
        // Wrapping adds the height of finished lines only, so the last line is added here.
        y += lineHeight;
    }

    // Cells on lines of their own, at the right.
    for (int column : bottom) {
        // The gap goes between parts: a card with nothing but bottom cells starts right at the
        // padding.
        if (plan.title || !pairs.empty() || !geometry.bottom.empty())
            y += kLineGap;
        const QSize size = measures.cell(column, content);
        geometry.bottom.push_back({column, QRect(left + content - size.width(), y, size.width(), size.height())});
        y += size.height();
    }
    // Without a title the check box may reach lower than the cells beside it. QRect::bottom() is
    // the last row inside the rectangle, hence the + 1: a box at 12 that is 18 tall has bottom()
    // 29 and needs y to be at least 30.
    if (plan.checkbox)
        y = std::max(y, geometry.checkbox.bottom() + 1);
    geometry.height = y + kPhoneCardPadding;
    return geometry;
}

// One table for each font in its plain and strong form, so that estimatesFor() can choose by the
// cell's strong flag. The pointers don't own the tables.
struct CardDelegate::Advances {
    AdvanceTable* value;
    AdvanceTable* valueStrong;
    AdvanceTable* title;
    AdvanceTable* titleStrong;
};

// The view becomes the delegate's parent. It must be a CardListView although the type allows any
// QListView: the methods below cast it to reach the controls in the cells and to report settled
// cards.
CardDelegate::CardDelegate(CellTableModel* model, QListView* view)
    : QStyledItemDelegate(view), model_(model), view_(view)
{
    invalidate();
    connect(model_, &QAbstractItemModel::modelReset, this, &CardDelegate::invalidate);
    connect(&AdminTheme::instance(), &AdminTheme::changed, this, &CardDelegate::invalidate);
}

// Fonts are fetched again before the caches are dropped, since every cached size depends on them.
// With the heights gone too, the next measurement of a card has nothing to differ from and asks
// for no new layout. The width of -1 matches no real width, so the next checkWidth() sizes the
// caches anew and restarts the exact prefix.
void CardDelegate::invalidate()
{
    titleFont_ = styleFont(TextRole::BodyMedium, kCardTitleWeight, kCardTitleSize);
    valueFont_ = styleFont(TextRole::BodyMedium, kPairValueWeight);
    labelFont_ = styleFont(TextRole::BodySmall);
    TableCell strong;
    strong.strong = true;
    advances_ = std::make_shared<Advances>(Advances{&AdvanceTable::of(valueFont_), &AdvanceTable::of(cellFont(valueFont_, strong)),
                                                    &AdvanceTable::of(titleFont_), &AdvanceTable::of(cellFont(titleFont_, strong))});
    cache_.clear();
    heights_.clear();
    labelCache_.clear();
    cacheWidth_ = -1;
}

// The functions hold a reference to the model's data, so they are for immediate use, not for
// keeping. The control standing in a cell is handed to the measurement, which is why a card has to
// be forgotten once its controls are made.
CardMeasures CardDelegate::measuresFor(int row) const
{
    const TableData& data = model_->tableData();
    auto* list = static_cast<CardListView*>(view_);
    const QFont& valueFont = valueFont_;
    const QFont& labelFont = labelFont_;
    const QFont& titleFont = titleFont_;
    CardMeasures measures;
    measures.isEmpty = [&data, row](int column) { return data.cell(row, column).isEmpty(); };
    measures.cell = [&data, row, valueFont, list](int column, int maxWidth) {
        return measureCardContent(data.cell(row, column), valueFont, maxWidth, list->cellWidget(row, column));
    };
    // Every card has the same labels: each is measured once per width.
    measures.label = [this, &data, labelFont](int column, int maxWidth) {
        // The key has no row, and a change of width doesn't clear this cache; invalidate() does.
        const auto key = std::make_pair(column, maxWidth);
        if (auto it = labelCache_.find(key); it != labelCache_.end())
            return it->second;
        const QString label = column < int(data.columns.size()) ? data.columns[std::size_t(column)].label.trimmed()
                                                                : QString();
        const CardLines lines = cardLines(label, labelFont, maxWidth);
        const QSize size(lines.width, lines.height);
        labelCache_[key] = size;
        return size;
    };
    const std::optional<int> title = plan_.title;
    measures.title = [&data, row, title, titleFont, list](int maxWidth) {
        if (!title)
            return QSize(0, 0);
        return measureCardContent(data.cell(row, *title), titleFont, maxWidth, list->cellWidget(row, *title));
    };
    return measures;
}

// Replaces only the cell and title measures. They hold a bare pointer to the advances, which
// invalidate() replaces, so the result must be used before that.
CardMeasures CardDelegate::estimatesFor(int row) const
{
    CardMeasures measures = measuresFor(row);  // the same emptiness and labels
    const TableData& data = model_->tableData();
    auto* list = static_cast<CardListView*>(view_);
    Advances* advances = advances_.get();
    measures.cell = [&data, row, advances, list](int column, int maxWidth) {
        const TableCell& cell = data.cell(row, column);
        return estimateContent(cell, cell.strong ? *advances->valueStrong : *advances->value, maxWidth,
                               list->cellWidget(row, column));
    };
    const std::optional<int> title = plan_.title;
    measures.title = [&data, row, title, advances, list](int maxWidth) {
        if (!title)
            return QSize(0, 0);
        const TableCell& cell = data.cell(row, *title);
        return estimateContent(cell, cell.strong ? *advances->titleStrong : *advances->title, maxWidth,
                               list->cellWidget(row, *title));
    };
    return measures;
}

// Has to run before the caches are indexed, as it makes them match the row count. Sizes are kept
// for a single width: with 500 cards known at 360, one question at 340 discards all 500, so
// callers should agree on the width.
void CardDelegate::checkWidth(int width) const
{
    const auto rows = std::size_t(model_->rowCount());
    if (width == cacheWidth_ && cache_.size() == rows)
        return;
    cache_.assign(rows, std::nullopt);
    heights_.assign(rows, 0);
    exactPrefix_ = 0;
    exactPrefixHeight_ = 0;
    cacheWidth_ = width;
}

// Measures the card if needed, and has the list laid out again when the height it was given proves
// wrong. The reference points into the cache and lasts until the card is forgotten or the cache is
// rebuilt, so callers that go on to other work take a copy. A row out of range gives an empty
// geometry.
const CardGeometry& CardDelegate::geometry(int row, int width) const
{
    const int before = row >= 0 && std::size_t(row) < heights_.size() && width == cacheWidth_ ? heights_[std::size_t(row)] : 0;
    if (settle(row, width) && before != 0)
        static_cast<CardListView*>(view_)->heightSettled();
    static const CardGeometry none;
    return row >= 0 && row < model_->rowCount() ? *cache_[std::size_t(row)] : none;
}

bool CardDelegate::settle(int row, int width) const
{
    checkWidth(width);
    if (row < 0 || row >= model_->rowCount())
        return false;
    auto& slot = cache_[std::size_t(row)];
    if (slot)
        return false;
    slot = layoutCard(plan_, width, measuresFor(row));
    int& height = heights_[std::size_t(row)];
    // A height of 0 means the row was not laid out yet, which is no change. A card laid out at 96
    // and measured at 112 returns true; one going from 0 to 112 returns false.
    const bool changed = height != 0 && height != slot->height;
    height = slot->height;
    // A card measured exactly is one in sight or about to be: its controls are made now.
    static_cast<CardListView*>(view_)->cardSettled(row);
    // cardSettled() queues the row, so this geometry may still lack the controls;
    // makeSettledControls() forgets the card if it makes some.
    return changed;
}

// The height in heights_ stays, so that the next settle() can compare the new measurement with
// what the list was laid out with.
void CardDelegate::forget(int row) const
{
    if (row >= 0 && std::size_t(row) < cache_.size())
        cache_[std::size_t(row)].reset();
}

// Finds a row's height at the lowest cost that will do: the known one, an exact measurement, the
// average of the exact prefix, or an estimate. Whatever it finds is kept, so repeated layouts
// agree until the card is settled.
int CardDelegate::cardHeight(int row, int width) const
{
    checkWidth(width);
    if (row < 0 || row >= model_->rowCount())
        return 0;
    if (const int known = heights_[std::size_t(row)])
        return known;
    // The cards of the first window height are seen first (and shown by the first frame).
    const int leading = std::max(view_->window()->height(), 1080);
    // In a long list the prefix grows only when rows are asked for in order from the top. If cards
    // take 120 each with their gap and the limit is 1080, row 8 is still measured, as 960 is below
    // it; row 9 finds 1080 and is not.
    if (model_->rowCount() <= kExactRows || (row == exactPrefix_ && exactPrefixHeight_ < leading)) {
        settle(row, width);
        if (row == exactPrefix_) {
            ++exactPrefix_;
            exactPrefixHeight_ += heights_[std::size_t(row)] + kPhoneCardGap;
        }
    } else if (model_->tableData().rows.madeWhenAsked() && exactPrefix_ > 0) {
        // The prefix height counts a gap for each card, so one gap comes off the average: 1080
        // over 9 cards is 120, less the gap. At least 1 is stored because 0 would read as not laid
        // out. The test for a non-empty prefix above also prevents a division by zero.
        heights_[std::size_t(row)] = std::max(1, exactPrefixHeight_ / exactPrefix_ - kPhoneCardGap);
    } else {
        // Only the height is kept. The cache slot stays empty, which is how settle() knows that
        // the card still needs its exact measurement.
        heights_[std::size_t(row)] = layoutCard(plan_, width, estimatesFor(row)).height;
    }
    return heights_[std::size_t(row)];
}

// The gap below a card is part of its item, except for the last one. An item's rectangle is
// therefore usually taller than its card, and painting and tapping must go by the geometry's
// height.
QSize CardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const int width = view_->viewport()->width();
    const bool last = index.row() == model_->rowCount() - 1;
    return {width, cardHeight(index.row(), width) + (last ? 0 : kPhoneCardGap)};
}

void CardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int row = index.row();
    const TableData& data = model_->tableData();
    const AdaptiveRow& rowData = data.rows[std::size_t(row)];
    const ColorScheme& colors = AdminTheme::instance().colors();
    const CardGeometry geometry = this->geometry(row, option.rect.width());
    const QRect card(option.rect.topLeft(), QSize(option.rect.width(), geometry.height));
    const qreal ratio = view_->devicePixelRatioF();

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QColor fill = colors.surface;
    // The hover tint is blended over the selection tint, so a selected card under the mouse shows
    // both.
    if (rowData.selected)
        fill = blend(colors.surface, colors.primaryContainer, kSelectedTint);
    if ((option.state & QStyle::State_MouseOver) && isTappable(row))
        fill = blend(fill, colors.onSurface, kHoverTint);
    painter->setPen(QPen(colors.outlineVariant, 1));
    painter->setBrush(fill);
    // Half a pixel inwards, the one-pixel line falls on whole pixels and stays inside the card;
    // the two-pixel focus ring below needs a full pixel.
    painter->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), Metrics::cardRadius, Metrics::cardRadius);
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(colors.primary, 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(card).adjusted(1, 1, -1, -1), Metrics::cardRadius, Metrics::cardRadius);
    }
    painter->restore();

    const QPoint origin = card.topLeft();
    // Passes on whether the row has onSelectChanged, which activate() also requires before it
    // reports a tick.
    if (!geometry.checkbox.isNull())
        paintCheck(painter, geometry.checkbox.translated(origin), rowData.selected ? Qt::Checked : Qt::Unchecked,
                   static_cast<bool>(rowData.onSelectChanged), view_);

    const QFont& valueFont = valueFont_;
    const QFont& labelFont = labelFont_;
    const QFont& titleFont = titleFont_;
    const auto* list = static_cast<const CardListView*>(view_);
    // The fonts given here must be those used in measuresFor(), the title font for the title and
    // the value font for the rest, or the text would not fit its rectangle.
    auto drawCell = [&](int column, const QRect& rect, const QFont& font) {
        if (list->cellWidget(row, column))
            return;  // the control stands there itself
        paintCardContent(painter, rect.translated(origin), data.cell(row, column), font, colors.onSurface, ratio);
    };
    if (geometry.title.column >= 0)
        drawCell(geometry.title.column, geometry.title.rect, titleFont);
    for (const auto& placed : geometry.titleActions)
        drawCell(placed.column, placed.rect, valueFont);
    if (!geometry.chevron.isNull())
        painter->drawPixmap(geometry.chevron.translated(origin).topLeft(),
                            materialPixmap(QStringLiteral("chevron_right"), PalTheme::muted(), kChevronSize, ratio));
    for (const auto& pair : geometry.pairs) {
        const QRect label = pair.label.translated(origin);
        const QString text = data.columns[std::size_t(pair.column)].label.trimmed();
        paintCardLines(painter, label, cardLines(text, labelFont, label.width()), labelFont, PalTheme::muted());
        drawCell(pair.column, pair.value, valueFont);
    }
    for (const auto& placed : geometry.bottom)
        drawCell(placed.column, placed.rect, valueFont);
}

// Looks up the part under the point in the exact geometry and asks whether its text is cut there.
// A point in the gap or padding lies in no part and gives an empty text.
QString CardDelegate::cutTextAt(int row, int width, const QPoint& local) const
{
    if (row < 0 || row >= model_->rowCount())
        return {};
    const CardGeometry geometry = this->geometry(row, width);
    const TableData& data = model_->tableData();
    const auto* list = static_cast<const CardListView*>(view_);
    auto wholeText = [](const TableCell& cell) {
        return cell.note.isEmpty() ? cell.text : cell.text.isEmpty() ? cell.note : cell.text + u'\n' + cell.note;
    };
    auto cutHere = [&](int column, const QRect& rect, const QFont& font) {
        // A cell with a control is skipped, as paint() draws no text there.
        return rect.contains(local) && !list->cellWidget(row, column)
               && cardContentCut(data.cell(row, column), font, rect);
    };
    if (geometry.title.column >= 0 && cutHere(geometry.title.column, geometry.title.rect, titleFont_))
        return wholeText(data.cell(row, geometry.title.column));
    // Title-line cells, bottom cells and pair values share the value font, so one loop can test
    // them all; the title was tested apart with its own font.
    std::vector<CardGeometry::Placed> values = geometry.titleActions;
    values.insert(values.end(), geometry.bottom.begin(), geometry.bottom.end());
    for (const auto& pair : geometry.pairs) {
        values.push_back({pair.column, pair.value});
        const QString label = data.columns[std::size_t(pair.column)].label.trimmed();
        if (pair.label.contains(local) && cardLines(label, labelFont_, pair.label.width()).cut)
            return label;
    }
    for (const auto& placed : values)
        if (cutHere(placed.column, placed.rect, valueFont_))
            return wholeText(data.cell(row, placed.column));
    return {};
}

}  // namespace zorvane::tables
