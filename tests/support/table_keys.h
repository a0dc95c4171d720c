#pragma once
// The cells of a kit table as a keyboard user meets them: a tick turned over by Space on its
// cell; a typed figure or text opened by Return on its cell, typed over and put in by Return,
// which leaves the keyboard on the table; a drop-down cell opened by Return, its choice moved
// by the arrow keys and put in by Return; what a screen reader reads of a cell. Columns count
// the table's own columns, not the rows' tick boxes.

#include "shared/admin_ui/cell_table_model.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/grid_table.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QTableView>
#include <QTest>

#include <utility>

namespace zorvane::testing {

inline QTableView* wideViewOf(GridTable* table) { return table->table()->tableView(); }

// The keyboard into `view`, Down to its second row, then Tab: the control of that row the
// keys reach (a name drawn as a link, made while its row is current).
inline QWidget* tabToSecondRowsControl(QWidget* window, QTableView* view)
{
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        return nullptr;
    view->setFocus(Qt::TabFocusReason);
    if (!QTest::qWaitFor([view] { return view->hasFocus(); }))
        return nullptr;
    QTest::keyClick(view, Qt::Key_Down);
    if (view->currentIndex().row() != 1)
        return nullptr;
    QTest::keyClick(view, Qt::Key_Tab);
    QWidget* control = QApplication::focusWidget();
    return control != view ? control : nullptr;
}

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

// The column headed `header` in the first shown kit table under `page` that has one, with that
// table: {nullptr, -1} when none has.
inline std::pair<GridTable*, int> columnOn(QWidget* page, const QString& header)
{
    if (!page)
        return {nullptr, -1};
    for (GridTable* table : page->findChildren<GridTable*>())
        if (const int column = int(table->headers().indexOf(header)); column >= 0 && table->isVisible())
            return {table, column};
    return {nullptr, -1};
}

// Return on the cell of row `row` in the column headed `header` (see columnOn): its field,
// nullptr when there is no such cell or no field opened.
inline AppTextField* openFieldIn(QWidget* page, const QString& header, int row = 0)
{
    const auto [table, column] = columnOn(page, header);
    if (!table || row >= table->rowCount())
        return nullptr;
    return openField(table, row, column);
}

// Return on the cell opens its drop-down: that drop-down, nullptr when none opened.
inline QComboBox* openChoice(GridTable* table, int row, int column)
{
    QTableView* view = wideViewOf(table);
    const QPersistentModelIndex index(cellIndex(table, row, column));
    QApplication::processEvents();  // a drop-down closed a moment ago is gone
    if (auto* open = qobject_cast<QComboBox*>(view->indexWidget(index)))
        return open;
    view->setFocus(Qt::TabFocusReason);
    view->setCurrentIndex(index);
    QTest::keyClick(view, Qt::Key_Return);
    return qobject_cast<QComboBox*>(view->indexWidget(index));
}

// The texts the cell's drop-down offers, in order (it is opened for them).
inline QStringList choicesIn(GridTable* table, int row, int column)
{
    QStringList texts;
    QComboBox* drop = openChoice(table, row, column);
    for (int i = 0; drop && i < drop->count(); ++i)
        texts << drop->itemText(i);
    return texts;
}

// Chooses `text` in the cell's drop-down by keys: opened by Return, Home to the first choice,
// Down to the text, put in by Return: true when it was offered, the drop-down closed and the
// keyboard came back to the table.
inline bool chooseInCell(GridTable* table, int row, int column, const QString& text)
{
    QComboBox* drop = openChoice(table, row, column);
    if (!drop || drop->findText(text) < 0)
        return false;
    QTest::keyClick(drop, Qt::Key_Home);
    for (int i = 0; i < drop->count() && drop->currentText() != text; ++i)
        QTest::keyClick(drop, Qt::Key_Down);
    if (drop->currentText() != text)
        return false;
    QTest::keyClick(drop, Qt::Key_Return);
    const QPersistentModelIndex index(cellIndex(table, row, column));
    return QTest::qWaitFor([&] { return !wideViewOf(table)->indexWidget(index) && QApplication::focusWidget() == wideViewOf(table); });
}

}  // namespace zorvane::testing
