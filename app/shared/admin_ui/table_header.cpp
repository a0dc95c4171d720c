// The header of the wide table, with its "Select all" box and sort marks.
#include "shared/admin_ui/table_header.h"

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

// Adds a "Select all" box, widgets standing over sections and a sort arrow to a horizontal header.
// The box and the widgets are children of the viewport that the base class does not lay out, so
// placeSectionWidgets runs when sections resize, when the geometry changes and when the widgets
// are set. A press on the box or beside it in section 0 ends in toggleCheckBox, which only reports
// the wanted state; checkState_ changes when setCheckBox or setCheckState is called. The sort
// arrow is just drawn here, on the section named by setSortMark.
TableHeader::TableHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setHighlightSections(false);
    setSectionsClickable(true);
    connect(this, &QHeaderView::sectionResized, this, &TableHeader::placeSectionWidgets);
    connect(this, &QHeaderView::geometriesChanged, this, &TableHeader::placeSectionWidgets);
}

void TableHeader::setCheckBox(bool shown, Qt::CheckState state, std::function<void(bool)> onToggle)
{
    checkShown_ = shown;
    checkState_ = state;
    onToggle_ = std::move(onToggle);
    if (shown && !checkBox_) {
        // Made once a table first offers it: most tables never select rows.
        checkBox_ = new SelectAllBox(QString(), viewport());
        setPlainToolTip(checkBox_, checkBox_->accessibleName());
        // The state the box reports can be left aside: both setters keep checkState_ equal to it,
        // and toggleCheckBox goes by that.
        checkBox_->setOnPress([this](Qt::CheckState) { toggleCheckBox(); });
    }
    // Also runs when shown is false: a box made earlier is hidden and kept for the next time.
    if (checkBox_) {
        checkBox_->setShownState(state);
        // Without a handler the box still shows the state but cannot be pressed.
        checkBox_->setEnabled(static_cast<bool>(onToggle_));
        checkBox_->setVisible(shown);
    }
    placeSectionWidgets();
    viewport()->update();
}

void TableHeader::setCheckState(Qt::CheckState state)
{
    if (checkState_ == state)
        return;
    checkState_ = state;
    if (checkBox_)
        checkBox_->setShownState(state);
    viewport()->update();
}

void TableHeader::toggleCheckBox()
{
    // As the header check box of a data table: unchecked or partly checked selects all,
    // checked clears all.
    if (checkShown_ && onToggle_) {
        // Copied because the handler may lead back to setCheckBox, which replaces onToggle_ while
        // it runs.
        const auto toggle = onToggle_;
        toggle(checkState_ != Qt::Checked);
    }
}

std::vector<QWidget*> TableHeader::sectionWidgets() const
{
    std::vector<std::pair<int, QWidget*>> placed;
    for (const auto& [section, widget] : sectionWidgets_)
        if (widget)
            placed.emplace_back(sectionViewportPosition(section), widget);
    // Sorted by where the sections stand, not by their numbers, so moved columns give their
    // widgets in the order seen. The box goes ahead of them all.
    std::sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<QWidget*> widgets;
    if (checkShown_ && checkBox_)
        widgets.push_back(checkBox_);
    for (const auto& [position, widget] : placed)
        widgets.push_back(widget);
    return widgets;
}

void TableHeader::setSectionWidgets(std::map<int, QWidget*> widgets)
{
    // The header owns the widgets it was given. deleteLater lets one of them be replaced from its
    // own signal, but a widget passed in a second time would still be deleted, so callers hand
    // over new ones.
    for (auto& [section, widget] : sectionWidgets_)
        if (widget)
            widget->deleteLater();
    sectionWidgets_.clear();
    for (auto& [section, widget] : widgets) {
        // The map must hold no null widget here. Setting a parent hides a widget, hence the show()
        // after it.
        widget->setParent(viewport());
        widget->show();
        sectionWidgets_[section] = widget;
    }
    placeSectionWidgets();
}

void TableHeader::placeSectionWidgets()
{
    // Section 0 must exist before its position is asked for. The box is centred in it: 20 wide in
    // a section of 48, it starts 14 from the section's left edge.
    if (checkShown_ && checkBox_ && count() > 0) {
        const QSize size = checkBox_->sizeHint();
        checkBox_->setGeometry(sectionViewportPosition(0) + (sectionSize(0) - size.width()) / 2,
                               (height() - size.height()) / 2, size.width(), size.height());
    }
    const int pad = AdminTheme::instance().phoneDependent().tableColumnGap / 2;
    for (auto& [section, widget] : sectionWidgets_) {
        if (!widget)
            continue;
        const QSize hint = widget->sizeHint();
        const int x = sectionViewportPosition(section) + pad;
        // Never wider than the section less its padding: with a pad of 8, a widget wanting 200
        // gets 104 in a section of 120, and 0 in a section of 10 rather than a negative width.
        const int width = std::min(hint.width(), std::max(0, sectionSize(section) - 2 * pad));
        widget->setGeometry(x, (height() - hint.height()) / 2, width, hint.height());
    }
}

void TableHeader::setSortMark(int section, bool descending)
{
    // A number that matches no section, such as -1, shows no arrow.
    sortSection_ = section;
    sortDescending_ = descending;
    viewport()->update();
}

void TableHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    QHeaderView::paintSection(painter, rect, logicalIndex);
    // The styled section leaves the painter clipped: draw the extras in the section itself.
    painter->save();
    painter->setClipRect(rect);
    paintExtras(painter, rect, logicalIndex);
    painter->restore();
}

void TableHeader::paintExtras(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (logicalIndex == sortSection_) {
        // The arrow of the sorted column: up for ascending, down for descending, after the
        // header text (before it for a right-aligned header).
        const bool right = model() && (model()->headerData(logicalIndex, Qt::Horizontal, Qt::TextAlignmentRole)
                                           .value<Qt::Alignment>() & Qt::AlignRight);
        const int pad = AdminTheme::instance().phoneDependent().tableColumnGap / 2;
        const QString text = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
        QFont font = this->font();
        const int textWidth = QFontMetrics(font).horizontalAdvance(text);
        const int y = rect.top() + (rect.height() - kSortMarkSize) / 2;
        // QRect::right() is the last pixel inside, one short of the edge, hence the + 1. In a
        // left-aligned header too narrow for its text, the arrow is held at the right edge and
        // covers the end of the text instead of being clipped away.
        const int x = right ? rect.right() - pad - textWidth - kSortMarkGap - kSortMarkSize + 1
                            : std::min(rect.left() + pad + textWidth + kSortMarkGap, rect.right() - kSortMarkSize);
        painter->drawPixmap(x, y, materialPixmap(sortDescending_ ? QStringLiteral("arrow_downward")
                                                                 : QStringLiteral("arrow_upward"),
                                                 colorOf(ColorRole::OnSurface), kSortMarkSize, devicePixelRatioF()));
    }
}

void TableHeader::mousePressEvent(QMouseEvent* event)
{
    // Remembered until the release. The base class never hears of such a press, so section 0
    // neither reports a click nor starts a resize while the box is shown.
    pressedOnCheck_ = checkShown_ && logicalIndexAt(event->position().toPoint()) == 0;
    if (pressedOnCheck_) {
        event->accept();
        return;
    }
    QHeaderView::mousePressEvent(event);
}

void TableHeader::mouseReleaseEvent(QMouseEvent* event)
{
    if (pressedOnCheck_) {
        pressedOnCheck_ = false;
        // As with a button, letting go outside section 0 toggles nothing.
        if (logicalIndexAt(event->position().toPoint()) == 0)
            toggleCheckBox();
        event->accept();
        return;
    }
    QHeaderView::mouseReleaseEvent(event);
}

QSize TableHeader::sectionSizeFromContents(int logicalIndex) const
{
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    const int pad = AdminTheme::instance().phoneDependent().tableColumnGap;
    // Replaces the width the header text asked for; the height stays. The box may not exist yet,
    // and then the indicator with its padding decides.
    if (checkShown_ && logicalIndex == 0)
        size.setWidth(std::max(indicatorSize() + pad, checkBox_ ? checkBox_->sizeHint().width() : 0));
    if (logicalIndex == sortSection_)
        size.setWidth(size.width() + kSortMarkGap + kSortMarkSize);
    // pad is the whole column gap, the two halves placeSectionWidgets takes off again: with a gap
    // of 16, a widget wanting 100 asks for 116 and is then given its 100. Width and height only
    // grow here.
    if (auto it = sectionWidgets_.find(logicalIndex); it != sectionWidgets_.end() && it->second)
        size = size.expandedTo(it->second->sizeHint() + QSize(pad, 0));
    return size;
}

}  // namespace zorvane::tables
