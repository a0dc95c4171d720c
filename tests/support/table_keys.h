#pragma once
// The cells of a kit table as a keyboard user meets them: a tick turned over by Space on its
// cell; a typed figure opened by Return on its cell, typed over and put in by Return, which
// leaves the keyboard on the table; what a screen reader reads of a cell. Columns count the
// table's own columns, not the rows' tick boxes.

#include "shared/admin_ui/cell_table_model.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/grid_table.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QTableView>
#include <QTest>

namespace zorvane::testing {

inline QTableView* wideViewOf(GridTable* table) { return table->table()->tableView(); }

inline QModelIndex cellIndex(GridTable* table, int row, int column)
{
    const auto* model = qobject_cast<const tables::CellTableModel*>(wideViewOf(table)->model());
    return model ? model->index(row, model->viewColumn(column)) : QModelIndex();
}

// What a screen reader reads of the cell (its value; the column is its heading).
inline QString cellReading(GridTable* table, int row, int column)
{
    return cellIndex(table, row, column).data(Qt::AccessibleTextRole).toString();
}

// What a screen reader hears of the cell through the table's accessible interface: its
// column's heading and its value, "Discount: Yes".
inline QString heardCell(GridTable* table, int row, int column)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(wideViewOf(table));
    QAccessibleTableInterface* grid = face ? face->tableInterface() : nullptr;
    QAccessibleInterface* cell = grid ? grid->cellAt(row, cellIndex(table, row, column).column()) : nullptr;
    QAccessibleTableCellInterface* inTable = cell ? cell->tableCellInterface() : nullptr;
    if (!inTable)
        return {};
    const QList<QAccessibleInterface*> headings = inTable->columnHeaderCells();
    const QString heading = headings.isEmpty() ? QString() : headings.first()->text(QAccessible::Name);
    return heading + QStringLiteral(": ") + cell->text(QAccessible::Name);
}

inline bool isTicked(GridTable* table, int row, int column)
{
    return cellIndex(table, row, column).data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
}

// Space on the cell.
inline void pressTick(GridTable* table, int row, int column)
{
    QTableView* view = wideViewOf(table);
    view->setFocus(Qt::TabFocusReason);
    view->setCurrentIndex(cellIndex(table, row, column));
    QTest::keyClick(view, Qt::Key_Space);
}

// Return on the cell opens its field: that field, nullptr when none opened.
inline AppTextField* openField(GridTable* table, int row, int column)
{
    QTableView* view = wideViewOf(table);
    const QPersistentModelIndex index(cellIndex(table, row, column));
    QApplication::processEvents();  // a field closed a moment ago is gone
    if (auto* open = qobject_cast<AppTextField*>(view->indexWidget(index)))
        return open;
    view->setFocus(Qt::TabFocusReason);
    view->setCurrentIndex(index);
    QTest::keyClick(view, Qt::Key_Return);
    return qobject_cast<AppTextField*>(view->indexWidget(index));
}

// Types `text` over the cell's figure in its field, left open.
inline AppTextField* typeOver(GridTable* table, int row, int column, const QString& text)
{
    AppTextField* field = openField(table, row, column);
    if (!field || !field->lineEdit())
        return nullptr;
    field->lineEdit()->selectAll();
    if (text.isEmpty())
        QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
    else
        QTest::keyClicks(field->lineEdit(), text);
    return field;
}

// Types `text` over the cell's figure and puts it in with Return: true when the field opened,
// then closed, and the keyboard came back to the table.
inline bool typeIntoCell(GridTable* table, int row, int column, const QString& text)
{
    AppTextField* field = typeOver(table, row, column, text);
    if (!field)
        return false;
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    // The delegate puts the value in and closes the field once the key has been handled.
    const QPersistentModelIndex index(cellIndex(table, row, column));
    return QTest::qWaitFor([&] { return !wideViewOf(table)->indexWidget(index) && QApplication::focusWidget() == wideViewOf(table); });
}

}  // namespace zorvane::testing
