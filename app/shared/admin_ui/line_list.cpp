// Lines painted over a model, as tall as they are, inside the page's own scrolling.
#include "shared/admin_ui/line_list.h"

#include "shared/admin_ui/kit_style.h"
#include "theme/theme.h"

#include "theme/icons.h"
#include "theme/outside_text.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

namespace zorvane {

namespace {

// Half of kFocusPen: a stroke runs centred on its path, so an inset of 1 keeps an outline 2 wide
// from spilling over the line's edge.
constexpr int kFocusInset = 1;
constexpr int kFocusRadius = 6;
constexpr int kFocusPen = 2;

// A title over a subtitle in `text`, each on one line cut with an ellipsis where it is too long.
void paintTitleOverSubtitle(QPainter& painter, const QRect& text, const QString& title, const QString& subtitle,
                            const QFont& titleFont, const QFont& subtitleFont)
{
    // The title takes its own font's height and the subtitle what is left: in a room 36 high with
    // a title 20 high, the subtitle gets 16.
    const int titleHeight = QFontMetrics(titleFont).height();
    painter.setFont(titleFont);
    painter.setPen(colorOf(ColorRole::Primary));
    painter.drawText(QRect(text.left(), text.top(), text.width(), titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(titleFont).elidedText(title, Qt::ElideRight, text.width()));
    painter.setFont(subtitleFont);
    painter.setPen(colorOf(ColorRole::Muted));
    painter.drawText(QRect(text.left(), text.top() + titleHeight, text.width(), text.height() - titleHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(subtitleFont).elidedText(subtitle, Qt::ElideRight, text.width()));
}

}  // namespace

// The lines as rows: a count and a text each; nothing is copied or made per line.
class LineList::Model : public QAbstractListModel {
public:
    // Rows are read through the pointer at each call. A count changed behind it would send no
    // model signal, and the view would keep its old layout.
    Model(const LineList::Lines* lines, QObject* parent) : QAbstractListModel(parent), lines_(lines) {}

    // A valid parent is itself a line, and lines have no children; answering 0 keeps the model
    // flat.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : lines_->count; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // The subclasses' callbacks index their vectors unchecked, so a row past the count has to
        // stop here. Without `text` no role is answered, not even the description.
        if (!index.isValid() || index.row() >= lines_->count || !lines_->text)
            return {};
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return lines_->text(index.row());
        if (role == Qt::AccessibleDescriptionRole && lines_->description)
            return lines_->description(index.row());
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

private:
    const LineList::Lines* lines_;
};

// Each line as its owner paints it; the current line of a focused list in a focus outline.
class LineList::Delegate : public QStyledItemDelegate {
public:
    Delegate(LineList* list) : QStyledItemDelegate(list), list_(list) {}

    // Does not call the base paint, so the style draws no selection or hover of its own under or
    // over the owner's painting.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Whatever pen, font, brush or render hint the owner sets is undone afterwards, so it
        // reaches neither the outline nor the next line.
        painter->save();
        if (list_->lines_.paint)
            list_->lines_.paint(*painter, option.rect, index.row());
        painter->restore();
        if (list_->hasFocus() && list_->currentIndex() == index) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(QPen(colorOf(ColorRole::Primary), kFocusPen));
            painter->setBrush(Qt::NoBrush);
            // A line of 300 by 60 with a bottom margin of 8 gives 300 by 52, and after the inset
            // an outline of 298 by 50 starting at (1, 1).
            const QRectF outline = QRectF(option.rect.marginsRemoved(list_->lines_.focusMargins))
                                       .adjusted(kFocusInset, kFocusInset, -kFocusInset, -kFocusInset);
            const int radius = list_->lines_.focusRadius > 0 ? list_->lines_.focusRadius : kFocusRadius;
            painter->drawRoundedRect(outline, radius, radius);
            painter->restore();
        }
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        // Reads the height cached by the theme callback instead of measuring fonts; the callback
        // must have set `height_` before the view lays out its lines.
        return {list_->viewport()->width(), list_->height_};
    }

private:
    LineList* list_;
};

LineList::LineList(Lines lines, std::function<int()> lineHeight, QWidget* parent)
    : QListView(parent), lines_(std::move(lines)), lineHeightOf_(std::move(lineHeight)), model_(new Model(&lines_, this))
{
    setModel(model_);
    setItemDelegate(new Delegate(this));
    // Lets the view measure one line and use that size for the rest. It holds because the delegate
    // gives the same size whatever the row.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setTabKeyNavigation(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The lines stand on their panel: no view background of its own.
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    viewport()->setAutoFillBackground(false);
    // The callback also runs at once, while a subclass is still being built: a `lineHeight`
    // function must therefore not touch the subclass's members, which do not exist yet.
    kit::followTheme(this, [this] {
        // The height comes first, as both fit() and the delegate's size hint read it. The new
        // layout is needed because the view holds on to the sizes it laid out before.
        height_ = lineHeightOf_ ? std::max(1, lineHeightOf_()) : 1;
        fit();
        doItemsLayout();
        viewport()->update();
    });
    // `onActivate_` is looked up at the click, not now, since it is still empty here and the
    // subclasses set it after this constructor has run.
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (onActivate_ && index.isValid())
            onActivate_(index.row());
    });
}

void LineList::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // With a modifier such as Ctrl held, without a current line or in a list that is only read,
    // the key goes on to QListView.
    if (onActivate_ && currentIndex().isValid() && event->modifiers() == Qt::NoModifier
        && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        // Accepted, so that the key does not travel on to a parent, where Return could press a
        // dialog's default button.
        event->accept();
        onActivate_(currentIndex().row());
        return;
    }
    QListView::keyPressEvent(event);
}

bool LineList::viewportEvent(QEvent* event)
{
    // A line's tip, when it has one; none otherwise.
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        // The event's position is in viewport coordinates, as indexAt and visualRect expect,
        // because the event was sent to the viewport.
        const QModelIndex index = indexAt(help->pos());
        const QRect line = index.isValid() ? visualRect(index) : QRect();
        const QString tip = index.isValid() && lines_.tip ? lines_.tip(index.row(), line) : QString();
        // Hiding matters when the pointer moves from a line with a tip to one without: the old tip
        // would otherwise stay up.
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            showPlainToolTip(help->globalPos(), tip, viewport(), line);
        // Handled in both cases; passing it on would let the view ask the delegate for a tooltip
        // as well.
        return true;
    }
    return QListView::viewportEvent(event);
}

void LineList::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // A line is as wide as the list: laid out again at another width, or it would keep the
    // width it was first laid out at.
    if (event->size().width() != event->oldSize().width())
        scheduleDelayedItemsLayout();
}

QString LineList::lineText(int row) const
{
    // Unlike the raw `text` callback, this takes a row out of range, negative ones included, and
    // answers with an empty string.
    return row >= 0 && row < lines_.count && lines_.text ? lines_.text(row) : QString();
}

QSize LineList::sizeHint() const
{
    // The height agrees with the one fit() fixes, so a layout reserves room for the whole list;
    // with no lines it is 0.
    return {QListView::sizeHint().width(), std::min(QWIDGETSIZE_MAX, height_ * lines_.count)};
}

// A width of 0 lets a narrow page squeeze the list, whose lines cut their texts; the height does
// not give way, as the list has no scroll bar of its own.
QSize LineList::minimumSizeHint() const { return {0, sizeHint().height()}; }

void LineList::fit()
{
    // Has to run after each change of `height_`: the fixed height would otherwise stay at the old
    // line height and cut off the last lines or leave a blank strip.
    setFixedHeight(std::min(QWIDGETSIZE_MAX, height_ * lines_.count));
    updateGeometry();
}

void LineList::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QListView::currentChanged(current, previous);
    // Two lines change their look, the one that loses the outline and the one that gains it, so
    // the whole viewport is repainted.
    viewport()->update();
    // The keys or a click moved it: the page follows.
    showCurrent();
}

void LineList::focusInEvent(QFocusEvent* event)
{
    // Entering the list reads its first line (or the one last visited).
    if (!currentIndex().isValid() && lines_.count > 0)
        setCurrentIndex(model_->index(0));
    QListView::focusInEvent(event);
    // Needed even though a change of the current line scrolls by itself: coming back to a line
    // visited before changes nothing, yet the page may have been scrolled away meanwhile.
    showCurrent();
    viewport()->update();
}

void LineList::focusOutEvent(QFocusEvent* event)
{
    QListView::focusOutEvent(event);
    // The delegate draws the outline just while the list has focus, so the current line must be
    // painted again without it.
    viewport()->update();
}

QModelIndex LineList::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // The list is as tall as its lines: a page is what the page that holds it shows.
    if (action == MovePageUp || action == MovePageDown) {
        // The nearest scroll area above the list; the search starts at the parent. Without one,
        // the list's own height counts as the page.
        const auto* area = [this]() -> QScrollArea* {
            for (QWidget* up = parentWidget(); up; up = up->parentWidget())
                if (auto* found = qobject_cast<QScrollArea*>(up))
                    return found;
            return nullptr;
        }();
        const int shown = area ? area->viewport()->height() : height();
        // One line less than fits, so a line of the old page stays in sight: 600 shown with lines
        // of 44 gives 13 - 1 = 12. A page lower than two lines still moves by 1.
        const int step = std::max(1, shown / std::max(1, height_) - 1);
        const int row = currentIndex().isValid() ? currentIndex().row() : 0;
        // With a step of 12 and 15 lines, Page Down from row 5 stops at 14 and Page Up at 0. The
        // inner max keeps the upper bound from falling below 0 in an empty list, which std::clamp
        // does not allow.
        const int to = std::clamp(action == MovePageDown ? row + step : row - step, 0, std::max(0, lines_.count - 1));
        return lines_.count > 0 ? model_->index(to) : QModelIndex();
    }
    return QListView::moveCursor(action, modifiers);
}

void LineList::showCurrent()
{
    // Once what is queued has run: a page whose layout has not yet taken in the list's height
    // could not scroll as far.
    QTimer::singleShot(0, this, [this] {
        // Read when the timer fires, not when it was started: after several quick moves each
        // queued call scrolls to the line that is current by then. The timer is bound to the list
        // and dies with it.
        const QModelIndex current = currentIndex();
        if (!current.isValid())
            return;
        for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
            auto* area = qobject_cast<QScrollArea*>(up);
            // Passes over a scroll area whose content does not hold the list; the first one that
            // does is scrolled, and outer ones are left as they are.
            if (!area || !area->widget() || !area->widget()->isAncestorOf(this))
                continue;
            const QRect line = visualRect(current);
            const QPoint center = viewport()->mapTo(area->widget(), line.center());
            area->ensureVisible(center.x(), center.y(), 0, line.height());
            return;
        }
    });
}

}  // namespace zorvane

namespace zorvane {

namespace {

constexpr int kPickPadding = 8;

// Each callback holds its own share of the vector, so the lines live as long as a callback can be
// called, and no text is copied until it is asked for.
LineList::Lines pickLines(const std::shared_ptr<const std::vector<PickLineList::Line>>& lines)
{
    LineList::Lines painted;
    painted.count = int(lines->size());
    painted.text = [lines](int row) { return (*lines)[std::size_t(row)].title; };
    painted.description = [lines](int row) { return (*lines)[std::size_t(row)].subtitle; };
    painted.paint = [lines](QPainter& painter, const QRect& rect, int row) {
        const PickLineList::Line& line = (*lines)[std::size_t(row)];
        // Half the padding above and half below, 8 in all, which is what the constructor's line
        // height adds to the two fonts; the sides get 8 each.
        const QRect inner = rect.adjusted(kPickPadding, kPickPadding / 2, -kPickPadding, -kPickPadding / 2);
        paintTitleOverSubtitle(painter, inner, line.title, line.subtitle,
                               AdminTheme::instance().text().style(TextRole::LabelLarge).font(),
                               AdminTheme::instance().text().style(TextRole::BodySmall).font());
    };
    return painted;
}

}  // namespace

// Moves the lines into shared storage first, because the private constructor needs them twice: for
// the callbacks given to the base and for `lines_`.
PickLineList::PickLineList(std::vector<Line> lines, std::function<void(int row)> onPick, QWidget* parent)
    : PickLineList(std::make_shared<const std::vector<Line>>(std::move(lines)), std::move(onPick), parent)
{
}

// The base is built before `lines_`, so pickLines has taken its shares by the time the pointer is
// moved from.
PickLineList::PickLineList(std::shared_ptr<const std::vector<Line>> lines, std::function<void(int row)> onPick,
                           QWidget* parent)
    : LineList(pickLines(lines),
               [] {
                   // Measured from the same two text styles the painting uses; a style changed in
                   // one place must change in the other. Fonts of 20 and 16 give 8 + 20 + 16 = 44.
                   return kPickPadding +
                          QFontMetrics(AdminTheme::instance().text().style(TextRole::LabelLarge).font()).height() +
                          QFontMetrics(AdminTheme::instance().text().style(TextRole::BodySmall).font()).height();
               },
               parent),
      lines_(std::move(lines))
{
    setOnActivate(std::move(onPick));
}

}  // namespace zorvane

namespace zorvane {

namespace {

constexpr int kEntryPadding = 16;
constexpr int kEntryIcon = 20;
constexpr int kEntryIconGap = 12;

QFont entryTitleFont() { return AdminTheme::instance().text().style(TextRole::LabelLarge).font(); }
QFont entrySubtitleFont() { return AdminTheme::instance().text().style(TextRole::BodyMedium).font(); }

// The card of an entry in its line, the gap left under it.
QRect entryCard(const QRect& line, int gap) { return line.adjusted(0, 0, -1, -gap - 1); }

// The room of an entry's title and subtitle inside its card, before the icon.
QRect entryText(const QRect& card)
{
    // A card 300 wide leaves 300 - 16 - 16 - 20 - 12 = 236 for the text.
    return card.adjusted(kEntryPadding, kEntryPadding, -kEntryPadding - kEntryIcon - kEntryIconGap, -kEntryPadding);
}

// Measures with the font and the room used in painting, so the tooltip and isCut() agree with what
// is drawn. Only the title counts; a cut subtitle gives no tip.
bool entryTitleCut(const QString& title, const QRect& line, int gap)
{
    return QFontMetrics(entryTitleFont()).horizontalAdvance(title) > entryText(entryCard(line, gap)).width();
}

LineList::Lines entryLines(const std::shared_ptr<const std::vector<EntryCardList::Entry>>& entries, int gap)
{
    LineList::Lines painted;
    painted.count = int(entries->size());
    painted.text = [entries](int row) { return (*entries)[std::size_t(row)].title; };
    painted.description = [entries](int row) { return (*entries)[std::size_t(row)].subtitle; };
    painted.paint = [entries, gap](QPainter& painter, const QRect& rect, int row) {
        const EntryCardList::Entry& entry = (*entries)[std::size_t(row)];
        const QRect card = entryCard(rect, gap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(colorOf(ColorRole::OutlineVariant), 1));
        painter.setBrush(colorOf(ColorRole::Surface));
        // Half a pixel inwards puts the 1 wide border on whole pixels; with antialiasing it would
        // otherwise blur over two.
        painter.drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), Metrics::cardRadius, Metrics::cardRadius);
        const QRect text = entryText(card);
        paintTitleOverSubtitle(painter, text, entry.title, entry.subtitle, entryTitleFont(), entrySubtitleFont());
        // The + 1 makes up for QRect::right() being the last pixel inside: a card at 0, 300 wide,
        // has right() 299, so the icon starts at 264 and leaves 16 after it.
        const QRect icon(card.right() - kEntryPadding - kEntryIcon + 1, card.center().y() - kEntryIcon / 2 + 1,
                         kEntryIcon, kEntryIcon);
        materialIcon(entry.icon, ColorRole::OnSurface, kEntryIcon).paint(&painter, icon);
    };
    // Leaves the gap out of the focus outline, which then follows the card and its corners and not
    // the empty strip below.
    painted.focusMargins = QMargins(0, 0, 0, gap);
    painted.focusRadius = Metrics::cardRadius;
    painted.tip = [entries, gap](int row, const QRect& line) {
        const QString& title = (*entries)[std::size_t(row)].title;
        return entryTitleCut(title, line, gap) ? title : QString();
    };
    return painted;
}

}  // namespace

EntryCardList::EntryCardList(std::vector<Entry> entries, int gap, std::function<void(int row)> onOpen, QWidget* parent)
    : EntryCardList(std::make_shared<const std::vector<Entry>>(std::move(entries)), gap, std::move(onOpen), parent)
{
}

// `gap` is captured by value because the base asks for the line height before `gap_` is set.
EntryCardList::EntryCardList(std::shared_ptr<const std::vector<Entry>> entries, int gap,
                             std::function<void(int row)> onOpen, QWidget* parent)
    : LineList(entryLines(entries, gap),
               [gap] {
                   // The gap belongs to the line, as the view puts no spacing between lines: fonts
                   // of 20 and 20 with a gap of 8 give 32 + 20 + 20 + 8 = 80.
                   return 2 * kEntryPadding + QFontMetrics(entryTitleFont()).height()
                          + QFontMetrics(entrySubtitleFont()).height() + gap;
               },
               parent),
      entries_(std::move(entries)),
      gap_(gap)
{
    setOnActivate(std::move(onOpen));
}

bool EntryCardList::isCut(int row) const
{
    // Takes the line's present rectangle from the view, so the answer can change when the list is
    // resized.
    return row >= 0 && row < count()
           && entryTitleCut((*entries_)[std::size_t(row)].title, visualRect(model()->index(row, 0)), gap_);
}

}  // namespace zorvane

namespace zorvane {

namespace {

constexpr int kSlipVertical = 6;
constexpr int kSlipColumnGap = 16;

QFont slipFont(bool bold)
{
    QFont font = AdminTheme::instance().text().style(TextRole::BodyMedium).font();
    if (bold)
        font.setWeight(QFont::ExtraBold);
    return font;
}

// The label's room in its line: what the value leaves.
int labelRoom(const LabelValueList::Line& line, const QRect& rect)
{
    const int value = QFontMetrics(slipFont(line.bold)).horizontalAdvance(line.value);
    return std::max(0, rect.width() - value - (line.value.isEmpty() ? 0 : kSlipColumnGap));
}

bool labelCut(const LabelValueList::Line& line, const QRect& rect)
{
    return QFontMetrics(slipFont(line.bold)).horizontalAdvance(line.label) > labelRoom(line, rect);
}

LineList::Lines labelValueLines(const std::shared_ptr<const std::vector<LabelValueList::Line>>& lines)
{
    LineList::Lines painted;
    painted.count = int(lines->size());
    painted.text = [lines](int row) {
        const LabelValueList::Line& line = (*lines)[std::size_t(row)];
        // No description is set for these lines, so the value has to be part of the text: "Total"
        // and "120" are read as "Total, 120".
        return line.value.isEmpty() ? line.label : line.label + QStringLiteral(", ") + line.value;
    };
    painted.paint = [lines](QPainter& painter, const QRect& rect, int row) {
        const LabelValueList::Line& line = (*lines)[std::size_t(row)];
        // Drawn on the line's top edge, inside the vertical padding, so it takes no height of its
        // own and lines with and without a rule stay equally tall.
        if (line.ruleAbove) {
            painter.setPen(QPen(colorOf(ColorRole::OutlineVariant), 1));
            painter.drawLine(rect.topLeft(), rect.topRight());
        }
        const QFont font = slipFont(line.bold);
        painter.setFont(font);
        painter.setPen(colorOf(ColorRole::OnSurface));
        const QRect inner = rect.adjusted(0, kSlipVertical, 0, -kSlipVertical);
        const int room = labelRoom(line, inner);
        painter.drawText(QRect(inner.left(), inner.top(), room, inner.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(font).elidedText(line.label, Qt::ElideRight, room));
        // Drawn whole, never with an ellipsis; the label's room was worked out to end before it.
        painter.drawText(inner, Qt::AlignRight | Qt::AlignVCenter, line.value);
    };
    painted.tip = [lines](int row, const QRect& rect) {
        const LabelValueList::Line& line = (*lines)[std::size_t(row)];
        return labelCut(line, rect) ? line.label : QString();
    };
    return painted;
}

}  // namespace

LabelValueList::LabelValueList(std::vector<Line> lines, QWidget* parent)
    : LabelValueList(std::make_shared<const std::vector<Line>>(std::move(lines)), parent)
{
}

LabelValueList::LabelValueList(std::shared_ptr<const std::vector<Line>> lines, QWidget* parent)
    : LineList(labelValueLines(lines),
               [] { return 2 * kSlipVertical + 1 + QFontMetrics(slipFont(true)).height(); }, parent),
      lines_(std::move(lines))
{
}

bool LabelValueList::isCut(int row) const
{
    // The vertical adjustment mirrors the painting but does not affect the result, which depends
    // on the width.
    return row >= 0 && row < count()
           && labelCut((*lines_)[std::size_t(row)],
                       visualRect(model()->index(row, 0)).adjusted(0, kSlipVertical, 0, -kSlipVertical));
}

}  // namespace zorvane
