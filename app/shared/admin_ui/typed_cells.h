#pragma once
// A figure typed in a row of a table (an amount, a late fee), drawn by the table's delegate as
// an input: its field is made only while the cell is edited (a click, Return, F2 or typing on
// it), so a table of thousands of rows holds one field at most. Return in the field puts the
// value in and leaves the keyboard on the cell. The page keeps the text of every row and shows
// it again in the cell as it is typed.

#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/table_cells.h"

#include <QString>

#include <functional>
#include <optional>

namespace zorvane {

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
    // Shown muted while the cell and its field are empty.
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

}  // namespace zorvane
