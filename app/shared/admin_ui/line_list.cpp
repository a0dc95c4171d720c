// Lines painted over a model, as tall as they are, inside the page's own scrolling.
#include "shared/admin_ui/line_list.h"

#include "shared/admin_ui/kit_style.h"
#include "theme/theme.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>

namespace zorvane {

namespace {

constexpr int kFocusInset = 1;
constexpr int kFocusRadius = 6;
constexpr int kFocusPen = 2;

}  // namespace

// The lines as rows: a count and a text each; nothing is copied or made per line.
class LineList::Model : public QAbstractListModel {
public:
    Model(const LineList::Lines* lines, QObject* parent) : QAbstractListModel(parent), lines_(lines) {}

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : lines_->count; }
    QVariant data(const QModelIndex& index, int role) const override
    {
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

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        if (list_->lines_.paint)
            list_->lines_.paint(*painter, option.rect, index.row());
        painter->restore();
        if (list_->hasFocus() && list_->currentIndex() == index) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(QPen(colorOf(ColorRole::Primary), kFocusPen));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(QRectF(option.rect).adjusted(kFocusInset, kFocusInset, -kFocusInset, -kFocusInset),
                                     kFocusRadius, kFocusRadius);
            painter->restore();
        }
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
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
    kit::followTheme(this, [this] {
        height_ = lineHeightOf_ ? std::max(1, lineHeightOf_()) : 1;
        fit();
        doItemsLayout();
        viewport()->update();
    });
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (onActivate_ && index.isValid())
            onActivate_(index.row());
    });
}

void LineList::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (onActivate_ && currentIndex().isValid() && event->modifiers() == Qt::NoModifier
        && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        event->accept();
        onActivate_(currentIndex().row());
        return;
    }
    QListView::keyPressEvent(event);
}

QString LineList::lineText(int row) const
{
    return row >= 0 && row < lines_.count && lines_.text ? lines_.text(row) : QString();
}

QSize LineList::sizeHint() const
{
    return {QListView::sizeHint().width(), std::min(QWIDGETSIZE_MAX, height_ * lines_.count)};
}

QSize LineList::minimumSizeHint() const { return {0, sizeHint().height()}; }

void LineList::fit()
{
    setFixedHeight(std::min(QWIDGETSIZE_MAX, height_ * lines_.count));
    updateGeometry();
}

void LineList::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QListView::currentChanged(current, previous);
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
    showCurrent();
    viewport()->update();
}

void LineList::focusOutEvent(QFocusEvent* event)
{
    QListView::focusOutEvent(event);
    viewport()->update();
}

QModelIndex LineList::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // The list is as tall as its lines: a page is what the page that holds it shows.
    if (action == MovePageUp || action == MovePageDown) {
        const auto* area = [this]() -> QScrollArea* {
            for (QWidget* up = parentWidget(); up; up = up->parentWidget())
                if (auto* found = qobject_cast<QScrollArea*>(up))
                    return found;
            return nullptr;
        }();
        const int shown = area ? area->viewport()->height() : height();
        const int step = std::max(1, shown / std::max(1, height_) - 1);
        const int row = currentIndex().isValid() ? currentIndex().row() : 0;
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
        const QModelIndex current = currentIndex();
        if (!current.isValid())
            return;
        for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
            auto* area = qobject_cast<QScrollArea*>(up);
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

LineList::Lines pickLines(const std::shared_ptr<const std::vector<PickLineList::Line>>& lines)
{
    LineList::Lines painted;
    painted.count = int(lines->size());
    painted.text = [lines](int row) { return (*lines)[std::size_t(row)].title; };
    painted.description = [lines](int row) { return (*lines)[std::size_t(row)].subtitle; };
    painted.paint = [lines](QPainter& painter, const QRect& rect, int row) {
        const PickLineList::Line& line = (*lines)[std::size_t(row)];
        const QRect inner = rect.adjusted(kPickPadding, kPickPadding / 2, -kPickPadding, -kPickPadding / 2);
        const QFont titleFont = AdminTheme::instance().text().style(TextRole::LabelLarge).font();
        const QFont subtitleFont = AdminTheme::instance().text().style(TextRole::BodySmall).font();
        const int titleHeight = QFontMetrics(titleFont).height();
        painter.setFont(titleFont);
        painter.setPen(colorOf(ColorRole::Primary));
        painter.drawText(QRect(inner.left(), inner.top(), inner.width(), titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(titleFont).elidedText(line.title, Qt::ElideRight, inner.width()));
        painter.setFont(subtitleFont);
        painter.setPen(colorOf(ColorRole::Muted));
        painter.drawText(QRect(inner.left(), inner.top() + titleHeight, inner.width(), inner.height() - titleHeight),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(subtitleFont).elidedText(line.subtitle, Qt::ElideRight, inner.width()));
    };
    return painted;
}

}  // namespace

PickLineList::PickLineList(std::vector<Line> lines, std::function<void(int row)> onPick, QWidget* parent)
    : PickLineList(std::make_shared<const std::vector<Line>>(std::move(lines)), std::move(onPick), parent)
{
}

PickLineList::PickLineList(std::shared_ptr<const std::vector<Line>> lines, std::function<void(int row)> onPick,
                           QWidget* parent)
    : LineList(pickLines(lines),
               [] {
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
