#pragma once
// The delegate that draws the cells of the wide table.

#include "shared/admin_ui/cell_table_model.h"

#include <QStyledItemDelegate>

namespace zorvane::tables {

// Draws text, pills and icon buttons of the wide table.
class CellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CellDelegate(CellTableModel* model, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // A control stands inside the cell's padding, as wide and tall as it asks for (or as the
    // cell where it grows), centred on the row's line.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    // The action under a point of a cell, or -1.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The editor reports to the screen itself: nothing goes through the model.
    void setEditorData(QWidget*, const QModelIndex&) const override {}
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
    int actionAt(const QRect& cellRect, const QModelIndex& index, const QPoint& point) const;
    std::vector<QRect> actionBoxes(const QRect& cellRect, const QModelIndex& index) const;

private:
    CellTableModel* model_;
};

}  // namespace zorvane::tables
