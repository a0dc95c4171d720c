// The phone cards' list view: one card per row, as tall as its cards.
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
#include <functional>
#include <limits>
#include <memory>
#include <tuple>
#include <unordered_map>

namespace zorvane::tables {

CardListView::CardListView(CellTableModel* model, QWidget* parent)
    : QListView(parent), model_(model), delegate_(new CardDelegate(model, this)), rowButtons_(model, viewport())
{
    setModel(model_);
    setItemDelegate(delegate_);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setResizeMode(QListView::Adjust);
    setLayoutMode(QListView::SinglePass);
    setUniformItemSizes(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setTabKeyNavigation(false);
    viewport()->setAttribute(Qt::WA_Hover);
    // The cards stand on the page: no view background or border of its own.
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    viewport()->setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The controls belong to the rows they were made for.
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, &CardListView::releaseWidgets);
}

void CardListView::releaseWidgets()
{
    for (auto& [key, widget] : widgets_)
        if (widget) {
            widget->hide();
            widget->deleteLater();
        }
    widgets_.clear();
    settled_.clear();
}

void CardListView::rebuild()
{
    releaseWidgets();
    settled_.clear();
    // The cards are measured as they are laid out: those measured exactly (the first window
    // height, the cards in sight) get their controls, and are measured again with them.
    delegate_->invalidate();
    doItemsLayout();
    makeSettledControls();
    fitHeight();
    rowButtons_.reset();
    placeWidgets();
}

void CardListView::cardSettled(int row)
{
    settled_.push_back(row);
    if (std::exchange(makeQueued_, true))
        return;
    const QPointer<CardListView> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self || !self->makeQueued_)
                return;
            if (self->makeSettledControls()) {
                self->rowButtons_.reset();  // chained again
                self->placeWidgets();
            }
        },
        Qt::QueuedConnection);
}

bool CardListView::makeSettledControls()
{
    makeQueued_ = false;
    bool made = false;
    // Making a control may measure a card again, which comes back here: taken first.
    const std::vector<int> rows = std::exchange(settled_, {});
    for (int row : rows)
        if (row >= 0 && row < model_->rowCount() && makeControls(row)) {
            // Measured without its controls: measured again with them.
            delegate_->forget(row);
            made = true;
        }
    return made;
}

bool CardListView::makeControls(int row)
{
    const TableData& data = model_->tableData();
    const CardPlan& plan = delegate_->plan();
    std::vector<int> shown = plan.pairs;
    if (plan.title)
        shown.push_back(*plan.title);
    shown.insert(shown.end(), plan.titleActions.begin(), plan.titleActions.end());
    shown.insert(shown.end(), plan.bottom.begin(), plan.bottom.end());
    bool made = false;
    for (int column : shown) {
        if (widgets_.count({row, column}))
            continue;
        const TableCell& cell = data.cell(row, column);
        if (!cell.widget && !cell.editor && !cell.ticked)
            continue;
        if (QWidget* control = cell.widget   ? cell.widget()
                               : cell.editor ? cell.editor(viewport())
                                             : tickBox(cell, viewport())) {
            control->setParent(viewport());
            control->show();
            widgets_[{row, column}] = control;
            made = true;
        }
    }
    return made;
}

void CardListView::chainControls()
{
    // Card by card, each as it reads: its title line, its pairs, the lines at the bottom, the
    // current card's icon buttons where their cells stand among them (a Remove at the bottom of
    // a card comes after the card's fields, not before them).
    const CardPlan& plan = delegate_->plan();
    std::vector<int> reading;
    const auto read = [&reading](int column) {
        if (std::find(reading.begin(), reading.end(), column) == reading.end())
            reading.push_back(column);
    };
    if (plan.title)
        read(*plan.title);
    for (const std::vector<int>* part : {&plan.titleActions, &plan.pairs, &plan.bottom})
        for (int column : *part)
            read(column);
    const std::vector<QWidget*> icons = rowButtons_.shown();
    const int iconRow = rowButtons_.row();
    const int rows = model_->rowCount();
    std::vector<bool> placed(icons.size(), false);
    std::vector<QWidget*> controls;
    const auto placeIcons = [&](const std::function<bool(std::size_t)>& here) {
        for (std::size_t i = 0; i < icons.size(); ++i)
            if (!placed[i] && here(i)) {
                controls.push_back(icons[i]);
                placed[i] = true;
            }
    };
    if (iconRow < 0 || iconRow >= rows)
        placeIcons([](std::size_t) { return true; });
    // The cards with controls (those seen), and the one with the icon buttons, in order.
    std::vector<int> withControls;
    for (const auto& [key, widget] : widgets_)
        if (withControls.empty() || withControls.back() != key.first)
            withControls.push_back(key.first);
    if (iconRow >= 0 && iconRow < rows && !std::binary_search(withControls.begin(), withControls.end(), iconRow))
        withControls.insert(std::lower_bound(withControls.begin(), withControls.end(), iconRow), iconRow);
    for (int row : withControls) {
        for (int column : reading) {
            if (QWidget* control = cellWidget(row, column))
                controls.push_back(control);
            if (row == iconRow)
                placeIcons([&](std::size_t i) { return rowButtons_.columnOf(i) == column; });
        }
        if (row == iconRow)
            placeIcons([](std::size_t) { return true; });
    }
    chainAfter(this, controls);
}

void CardListView::placeRowButtons()
{
    const int rows = model_->rowCount();
    const int row = currentIndex().isValid() ? currentIndex().row() : (rows > 0 ? 0 : -1);
    if (rowButtons_.place(row, row >= 0 && row < rows ? cardIcons(row) : std::vector<RowActionButtons::Icon>()))
        chainControls();
}

void CardListView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QListView::currentChanged(current, previous);
    placeRowButtons();
}

std::vector<RowActionButtons::Icon> CardListView::cardIcons(int row) const
{
    const QRect card = cardRect(row);
    const CardGeometry geometry = delegate_->geometry(row, card.width());
    const TableData& data = model_->tableData();
    // As the card reads: the title line, the pairs, the lines at the bottom.
    std::vector<CardGeometry::Placed> placed;
    if (geometry.title.column >= 0)
        placed.push_back(geometry.title);
    placed.insert(placed.end(), geometry.titleActions.begin(), geometry.titleActions.end());
    for (const auto& pair : geometry.pairs)
        placed.push_back({pair.column, pair.value});
    placed.insert(placed.end(), geometry.bottom.begin(), geometry.bottom.end());
    std::vector<RowActionButtons::Icon> icons;
    for (const auto& cell : placed) {
        const TableCell& content = data.cell(row, cell.column);
        if (content.actions.empty())
            continue;
        const QFont font = cell.column == geometry.title.column
                               ? styleFont(TextRole::BodyMedium, kCardTitleWeight, kCardTitleSize)
                               : styleFont(TextRole::BodyMedium, kPairValueWeight);
        const auto boxes = cardActionRects(content, cell.rect, font);
        for (std::size_t i = 0; i < boxes.size() && i < content.actions.size(); ++i)
            if (!content.actions[i].mark)  // only shown: no button
                icons.push_back({cell.column, i, boxes[i].translated(card.topLeft())});
    }
    return icons;
}

QWidget* CardListView::cellWidget(int row, int cellColumn) const
{
    const auto it = widgets_.find({row, cellColumn});
    return it == widgets_.end() ? nullptr : it->second.data();
}

QRect CardListView::cardRect(int row) const
{
    const QRect item = visualRect(model_->index(row, 0));
    return {item.topLeft(), QSize(item.width(), delegate_->geometry(row, item.width()).height)};
}

CardGeometry CardListView::cardGeometry(int row) const { return delegate_->geometry(row, viewport()->width()); }

void CardListView::placeWidgets()
{
    // The cards with controls measured first, and the list laid out again once should one be
    // taller or shorter than it was laid out: not once for each card placed.
    // (At the width the cards are placed at, as cardRect measures them: any other would measure
    // every card of the list afresh.)
    int width = -1;
    bool changed = false;
    int last = -1;
    for (const auto& [key, widget] : widgets_)
        if (widget && key.first != last && key.first < model_->rowCount()) {
            last = key.first;
            if (width < 0)
                width = visualRect(model_->index(key.first, 0)).width();
            changed = delegate_->settle(key.first, width) || changed;
        }
    if (changed && !deferFit_) {
        deferFit_ = true;
        doItemsLayout();
        deferFit_ = false;
        fitHeight();
    }
    for (auto& [key, widget] : widgets_) {
        if (!widget)
            continue;
        const auto [row, column] = key;
        const QRect card = cardRect(row);
        const CardGeometry geometry = delegate_->geometry(row, card.width());
        QRect rect;
        if (geometry.title.column == column)
            rect = geometry.title.rect;
        for (const auto& placed : geometry.titleActions)
            if (placed.column == column)
                rect = placed.rect;
        for (const auto& pair : geometry.pairs)
            if (pair.column == column)
                rect = pair.value;
        for (const auto& placed : geometry.bottom)
            if (placed.column == column)
                rect = placed.rect;
        widget->setVisible(!rect.isNull());
        if (!rect.isNull())
            widget->setGeometry(rect.translated(card.topLeft()));
    }
    placeRowButtons();
}

int CardListView::fittedHeight() const
{
    if (model_->rowCount() == 0)
        return 0;
    return contentsSize().height() + 2 * frameWidth();
}

void CardListView::fitHeight()
{
    const int height = fittedHeight();
    if (height != this->height() || minimumHeight() != height)
        setFixedHeight(height);
}

QSize CardListView::sizeHint() const { return {QListView::sizeHint().width(), fittedHeight()}; }
QSize CardListView::minimumSizeHint() const { return {0, fittedHeight()}; }

void CardListView::updateGeometries()
{
    QListView::updateGeometries();
    if (deferFit_)
        return;
    fitHeight();
    placeWidgets();
}

void CardListView::heightSettled() { scheduleDelayedItemsLayout(); }

void CardListView::paintEvent(QPaintEvent* event)
{
    // Cards laid out from an estimate are measured as they come into view. Should one turn out
    // taller or shorter, the cards are laid out again before they are painted; the list's own
    // height follows after this paint.
    const QRect area = event->rect();
    const int width = viewport()->width();
    for (int pass = 0; pass < 4; ++pass) {
        bool changed = false;
        for (int row = indexAt(QPoint(0, area.top())).row(); row >= 0 && row < model_->rowCount(); ++row) {
            if (visualRect(model_->index(row, 0)).top() > area.bottom())
                break;
            changed = delegate_->settle(row, width) || changed;
        }
        if (!changed)
            break;
        deferFit_ = true;
        doItemsLayout();
        deferFit_ = false;
        QMetaObject::invokeMethod(
            this,
            [this] {
                fitHeight();
                placeWidgets();
            },
            Qt::QueuedConnection);
    }
    QListView::paintEvent(event);
}

void CardListView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    placeWidgets();
}

void CardListView::mousePressEvent(QMouseEvent* event)
{
    pressed_ = indexAt(event->position().toPoint());
    QListView::mousePressEvent(event);
}

void CardListView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    const bool click = event->button() == Qt::LeftButton && index.isValid() && index == QModelIndex(pressed_);
    pressed_ = QPersistentModelIndex();
    if (!click) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    activate(index.row(), point);
}

void CardListView::activate(int row, const QPoint& pointInViewport)
{
    const QRect card = cardRect(row);
    if (!card.contains(pointInViewport))
        return;  // the gap below a card
    const QPoint local = pointInViewport - card.topLeft();
    const CardGeometry geometry = delegate_->geometry(row, card.width());
    const TableData& data = model_->tableData();
    const AdaptiveRow& rowData = data.rows[std::size_t(row)];

    if (!geometry.checkbox.isNull() && geometry.checkbox.adjusted(-kCheckGap, -kCheckGap, kCheckGap, kCheckGap).contains(local)) {
        if (rowData.onSelectChanged && onCheck_) {
            const auto check = onCheck_;
            check(row, !rowData.selected);
        }
        return;
    }
    for (const RowActionButtons::Icon& icon : cardIcons(row))
        if (icon.rect.contains(pointInViewport)) {
            triggerCellAction(data.cell(row, icon.column).actions[icon.action]);
            return;
        }
    if (delegate_->isTappable(row) && onCardTap_) {
        const auto tap = onCardTap_;
        tap(row);
    }
}

void CardListView::mouseMoveEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    viewport()->setCursor(index.isValid() && delegate_->isTappable(index.row()) ? Qt::PointingHandCursor
                                                                                 : Qt::ArrowCursor);
    QListView::mouseMoveEvent(event);
}

void CardListView::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex current = currentIndex();
    const int key = event->key();
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    // As on the wide table: Return, Enter and F2 do what the card's pen does, Delete what its
    // bin does; without them Return, Enter and Space tap the card.
    auto trigger = [&](const std::function<bool(const CellAction&)>& matches) {
        if (!current.isValid())
            return false;
        const TableData& data = model_->tableData();
        for (int column = 0; column < int(data.columns.size()); ++column)
            for (const CellAction& action : data.cell(current.row(), column).actions)
                if (matches(action) && triggerCellAction(action))
                    return true;
        return false;
    };
    // An input's control standing in its card (a line's amount): its value is in as it is typed
    // or picked, and Return or Enter in it stays in the card, never pressing the form's Save.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        const QWidget* focus = QApplication::focusWidget();
        const TableData& data = model_->tableData();
        for (const auto& [place, control] : widgets_) {
            if (!control || !focus || (control != focus && !control->isAncestorOf(focus)))
                continue;
            const auto [row, column] = place;
            if (row < int(data.rows.size()) && column < int(data.columns.size()) && data.cell(row, column).editor
                && !data.cell(row, column).widget) {
                event->accept();
                return;
            }
        }
    }
    if (plain && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F2) && trigger(isEditAction)) {
        event->accept();
        return;
    }
    if (plain && key == Qt::Key_Delete && trigger(isDeleteAction)) {
        event->accept();
        return;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
        current.isValid() && delegate_->isTappable(current.row()) && onCardTap_) {
        const auto tap = onCardTap_;
        tap(current.row());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void CardListView::showEvent(QShowEvent* event)
{
    QListView::showEvent(event);
    nameAfterHolder(this);
}

bool CardListView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        QString tip;
        if (index.isValid()) {
            const QRect card = cardRect(index.row());
            const QPoint local = help->pos() - card.topLeft();
            for (const RowActionButtons::Icon& icon : cardIcons(index.row()))
                if (icon.rect.contains(help->pos()))
                    tip = model_->tableData().cell(index.row(), icon.column).actions[icon.action].tooltip;
            // A text shown cut reads whole in its tooltip.
            if (tip.isEmpty())
                tip = delegate_->cutTextAt(index.row(), card.width(), local);
        }
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            showPlainToolTip(help->globalPos(), tip, viewport());
        return true;
    }
    return QListView::viewportEvent(event);
}

}  // namespace zorvane::tables
