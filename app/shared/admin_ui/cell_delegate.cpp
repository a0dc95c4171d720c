// The delegate that draws the cells of the wide table.
#include "shared/admin_ui/cell_delegate.h"

#include "shared/admin_ui/cell_painting.h"
#include "shared/admin_ui/cell_table_view.h"
#include "core/support/async.h"
#include "shared/admin_ui/kit_style.h"
#include "theme/icons.h"
#include "shared/admin_ui/outside_text.h"
#include "shared/admin_ui/page_parts.h"

#include <QAbstractItemView>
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

CellDelegate::CellDelegate(CellTableModel* model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}

void CellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int column = model_->cellColumn(index.column());
    if (column < 0) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const TableCell& cell = model_->tableData().cell(index.row(), column);
    const auto& columns = model_->tableData().columns;
    const bool wrap = column < int(columns.size()) && columns[std::size_t(column)].wrapWidth > 0;
    const bool custom = cell.pill || !cell.actions.empty() || cell.widget || cell.editor || !cell.note.isEmpty() || wrap;
    if (custom)
        opt.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    // The style sheet draws no focus frame in lists: the current cell of a focused table
    // wears the theme's ring.
    if (option.state & QStyle::State_HasFocus)
        paintFocusRing(painter, QRectF(option.rect));
    if (!custom || cell.widget)
        return;
    if (cell.editor) {
        const auto* view = qobject_cast<const QAbstractItemView*>(parent());
        if (view && view->indexWidget(index))
            return;  // its control is open over it
        QRect room = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
        // A cell's own colour stands for an input's hint (its text muted while it is empty).
        paintInput(painter, inputRect(room, cell, opt.font, opt.displayAlignment, opt.direction), cell, opt.font,
                   cell.color ? colorOf(*cell.color) : opt.palette.color(QPalette::Text));
        return;
    }
    QStyleOptionViewItem textOpt = opt;
    if (wrap)  // a column stretched wider still wraps its text at its width
        textOpt.rect.setWidth(std::min(opt.rect.width(), columns[std::size_t(column)].wrapWidth));
    QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &textOpt, widget);
    if ((wrap || !cell.note.isEmpty()) && !cell.pill) {
        // Text with a note, or wrapped, starts where the style puts plain text.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        area.adjust(margin, 0, -margin, 0);
    }
    const int lines = wrap ? columns[std::size_t(column)].lines : 0;
    if (lines > 0 && !cell.pill && !cell.text.isEmpty()) {
        // Laid out only now, for a row in sight.
        TableCell shown = cell;
        shown.text = linesShown(cell.text, opt.font, area.width(), lines);
        paintContent(painter, area, shown, opt.font, opt.palette.color(QPalette::Text), opt.displayAlignment, wrap,
                     widget ? widget->devicePixelRatioF() : 1.0);
        return;
    }
    paintContent(painter, area, cell, opt.font, opt.palette.color(QPalette::Text), opt.displayAlignment, wrap,
                 widget ? widget->devicePixelRatioF() : 1.0);
}

QSize CellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int column = model_->cellColumn(index.column());
    QSize hint = QStyledItemDelegate::sizeHint(option, index);
    if (column < 0)
        return hint;
    const TableCell& cell = model_->tableData().cell(index.row(), column);
    const auto* view = qobject_cast<const QAbstractItemView*>(parent());
    const QWidget* control = (cell.widget || cell.editor) && view ? view->indexWidget(index) : nullptr;
    if (!cell.pill && cell.actions.empty() && cell.note.isEmpty() && !control && !cell.editor)
        return hint;
    // Measured in the font the cell is painted in, plus the insets of the style around it.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    opt.rect = QRect(0, 0, QWIDGETSIZE_MAX / 2, hint.height());
    const int inset = opt.rect.width() - style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget).width();
    if (control) {
        // The control stands inside the same padding as a text.
        const QSize wanted = controlSize(control);
        return {std::max(hint.width(), wanted.width() + inset), std::max(hint.height(), wanted.height())};
    }
    if (cell.editor) {
        const QSize wanted = inputSize(cell, opt.font);
        return {std::max(hint.width(), wanted.width() + inset), std::max(hint.height(), wanted.height())};
    }
    const QSize content = measureContent(cell, opt.font, QWIDGETSIZE_MAX, false, nullptr);
    // A note cell is drawn inside the text margins of the style, and its widths are rounded:
    // one pixel more keeps a text that fits from being cut.
    const int margins =
        cell.note.isEmpty() ? 0 : 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1) + 1;
    return {content.width() + inset + margins, std::max(hint.height(), content.height())};
}

void CellDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // The room a text would have: the cell less the padding of the style on both sides.
    QRect room = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    room.setTop(option.rect.top());
    room.setBottom(option.rect.bottom());
    const QSize wanted = controlSize(editor);
    const QSizePolicy policy = editor->sizePolicy();
    int width = policy.horizontalPolicy() & QSizePolicy::ExpandFlag ? room.width() : std::min(wanted.width(), room.width());
    int height = policy.verticalPolicy() & QSizePolicy::ExpandFlag ? room.height() : std::min(wanted.height(), room.height());
    width = std::clamp(width, std::min(editor->minimumWidth(), room.width()), std::max(0, editor->maximumWidth()));
    height = std::clamp(height, std::min(editor->minimumHeight(), room.height()), std::max(0, editor->maximumHeight()));
    const Qt::Alignment alignment = opt.displayAlignment & Qt::AlignHorizontal_Mask;
    QRect place = QStyle::alignedRect(opt.direction, alignment | Qt::AlignVCenter, QSize(width, height), room);
    editor->setGeometry(place);
}

QWidget* CellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const int column = model_->cellColumn(index.column());
    const TableCell& cell = model_->tableData().cell(index.row(), column);
    if (!cell.editor)
        return nullptr;
    const auto make = cell.editor;  // the call may change the table
    QWidget* editor = make(parent);
    if (!editor)
        return nullptr;
    if (cell.fieldWidth > 0)
        editor->setFixedWidth(cell.fieldWidth);
    // A control made of several widgets keeps its focus in a child, where the view's own
    // watch does not see it leave: the control closes once the focus is outside it (a
    // drop-down's open list still counts as inside).
    auto* self = const_cast<CellDelegate*>(this);
    const QPersistentModelIndex cellIndex(index);
    connect(qApp, &QApplication::focusChanged, editor, [self, editor, cellIndex](QWidget*, QWidget* now) {
        if (!now || QApplication::activePopupWidget() || !editor->isVisible())
            return;
        // Closed already (Return put the value in): the view sends the keyboard back to itself
        // once it has let the control go.
        const auto* view = qobject_cast<const QAbstractItemView*>(self->parent());
        if (view && (!cellIndex.isValid() || view->indexWidget(cellIndex) != editor))
            return;
        for (QWidget* w = now; w; w = w->parentWidget())
            if (w == editor)
                return;
        Q_EMIT self->commitData(editor);
        Q_EMIT self->closeEditor(editor, QAbstractItemDelegate::NoHint);
    });
    return editor;
}

int CellDelegate::actionAt(const QRect& cellRect, const QModelIndex& index, const QPoint& point) const
{
    const auto boxes = actionBoxes(cellRect, index);
    const int column = model_->cellColumn(index.column());
    for (std::size_t i = 0; i < boxes.size(); ++i)
        if (boxes[i].contains(point))
            // A mark is only shown: the mouse meets the cell under it.
            return model_->tableData().cell(index.row(), column).actions[i].mark ? -1 : int(i);
    return -1;
}

std::vector<QRect> CellDelegate::actionBoxes(const QRect& cellRect, const QModelIndex& index) const
{
    const int column = model_->cellColumn(index.column());
    if (column < 0)
        return {};
    const TableCell& cell = model_->tableData().cell(index.row(), column);
    if (cell.actions.empty())
        return {};
    // The options the cell is painted with, so that the boxes stand where the icons are drawn.
    QStyleOptionViewItem opt;
    const auto* view = qobject_cast<const QAbstractItemView*>(parent());
    if (const auto* table = qobject_cast<const CellTableView*>(view))
        table->itemOption(&opt);
    opt.rect = cellRect;
    opt.widget = view;
    initStyleOption(&opt, index);
    opt.text.clear();
    QStyle* style = view ? view->style() : QApplication::style();
    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, view);
    return contentActionRects(cell, area, opt.font, opt.displayAlignment);
}

}  // namespace zorvane::tables
