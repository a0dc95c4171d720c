#pragma once
// A text that leads somewhere (a name in a register that opens the record): a flat button in
// the primary colour, reached with Tab and pressed with Space like any button, and the same
// drawn in a table's cell.

#include "shared/admin_ui/adaptive_data_table.h"

#include <QPushButton>
#include <QString>

#include <functional>

namespace zorvane {

// The text is shown as it is (never read as markup); `onPressed` runs on a click or Space.
QPushButton* linkText(const QString& text, std::function<void()> onPressed, QWidget* parent = nullptr);

// A cell showing the text as linkText does, drawn by the table (no widget per row): a click
// on it, or Space on the button Tab reaches on the current row, runs `onPressed`.
TableCell linkCell(const QString& text, std::function<void()> onPressed);

}  // namespace zorvane
