#pragma once
// A figure or a text typed in a row of a table (an amount, a late fee, a student's marks, a
// remark), or a text chosen from a drop-down, drawn by the table's delegate as an input: its
// field is made only while the cell is edited (a click, Return, F2 or typing on it), so a table
// of thousands of rows holds one field at most. Return in the field puts the value in and
// leaves the keyboard on the cell. The page keeps the text of every row and shows it again in
// the cell as it is typed or chosen.

#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/table_cells.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zorvane {

class AppTextField;
class GridTable;

struct TypedFigure {
    // As typed, and as the cell shows it.
    QString text;
    // What a screen reader calls the field ("Late Fee November 2026"); the cell reads its text.
    QString name;
    // The input's width.
    int width = 0;
    // Said under the input, its outline in the error colour.
    std::optional<QString> error{};
    QString objectName{};
    // Shown muted while the cell and its field are empty, never read as its text.
    QString placeholder{};
    // What the field is typed as: a figure, or a text such as a range ("70 - 80").
    KeyboardKind keyboard = KeyboardKind::Number;
    // Each change typed into the open field: the page keeps the text, shows the cell again
    // (GridTable::setCell) and answers the error the field now shows (none: no error).
    std::function<std::optional<QString>(const QString& text)> onTyped{};
    // Told of the field each time the cell is edited, so that a refusal come later (a save's)
    // shows on the open field too; the field goes when the edit ends.
    std::function<void(AppTextField* field)> made{};
};

TableCell typedFigureCell(TypedFigure figure);

// A text typed in a row: as a figure, with a text keyboard, a hint and a length.
struct TypedText {
    QString text;
    QString name;
    int width = 0;
    std::optional<QString> error{};
    QString objectName{};
    // While the text is empty: drawn muted in the cell, and the field's placeholder.
    QString hint{};
    // Typing stops at this many characters (0: no limit).
    int maxLength = 0;
    std::function<std::optional<QString>(const QString& text)> onTyped{};
    std::function<void(AppTextField* field)> made{};
    // The row's own name, when given: the field is read "<name>, <record>" (put together only
    // when the field is made, not for every row of a long table).
    QString record{};
};

TableCell typedTextCell(TypedText text);

// A text chosen in a row from a drop-down of texts (a preset remark). Its drop-down is made
// only while the cell is edited; the arrow keys or the open list choose, and Return puts the
// choice in.
struct TypedChoice {
    // As chosen, and as the cell shows it; "" for none.
    QString text;
    // The texts offered, in order.
    QStringList choices;
    // What a screen reader calls the drop-down ("Manners, Ayesha"); the cell reads its text.
    QString name;
    int width = 0;
    QString objectName{};
    // Each text chosen: the page keeps it and shows the cell again (GridTable::setCell).
    std::function<void(const QString& chosen)> onChosen{};
    // As a typed text's.
    QString record{};
};

TableCell choiceCell(TypedChoice choice);

// A day chosen in a row, shown as the office writes it (10/03/2025). In a table a click,
// Return or F2 on the cell opens the date picker itself; on phone cards a date box stands in
// the card. The day picked is told to the page, which shows the cell again.
struct ChosenDay {
    QDate day;
    // What a screen reader calls the date box ("Date, Maths"); the cell reads the day.
    QString name;
    int width = 0;
    QString objectName{};
    std::function<void(QDate picked)> onPicked{};
    // As a typed text's.
    QString record{};
};

TableCell dayCell(ChosenDay day);

// A text of a line in a table's cell (row, column of `table`), as the pages whose lines are
// shared with their table keep it: what is typed goes straight into the line and the cell shows
// it again, so that a table made again keeps what was typed.
struct LineText {
    QString label;   // the column's name, and the field's object name
    QString record;  // the line's own name: the field is read "<label>, <record>"
    QString hint{};
    double width = 0;
    bool number = false;  // a figure: a keyboard for numbers
};

TableCell lineCell(GridTable* table, int row, int column, LineText how, std::function<QString()> read,
                   std::function<void(const QString&)> write);

// A row of cells moved into place: a braced list of cells would copy each, with its calls, and
// a table of thousands of typed rows would pay for every copy.
template <typename... Cells>
std::vector<TableCell> movedRow(Cells&&... cells)
{
    std::vector<TableCell> row;
    row.reserve(sizeof...(cells));
    (row.emplace_back(std::forward<Cells>(cells)), ...);
    return row;
}

template <class Line>
TableCell lineCell(GridTable* table, int row, int column, LineText how, QString Line::*field,
                   const std::shared_ptr<Line>& line)
{
    return lineCell(
        table, row, column, std::move(how), [line, field] { return (*line).*field; },
        [line, field](const QString& text) { (*line).*field = text; });
}

}  // namespace zorvane
