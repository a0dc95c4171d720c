#pragma once
// Small pieces the setup screens share: the check box tile, the text and outlined action
// buttons, the loading bar of a list card, the row of card actions, and a dialog's width.

#include "shared/admin_ui/form_dialog.h"
#include "theme/theme.h"

#include <QString>

#include <initializer_list>

class QCheckBox;
class QPushButton;
class QWidget;

namespace zorvane {

// A check box with its label, as the forms' dense tiles.
QCheckBox* checkTile(const QString& label, QWidget* parent = nullptr);

// A button of a card or dialog with an icon before its label (no icon when `icon` is empty).
QPushButton* actionButton(const QString& label, const QString& icon, ButtonKind kind, QWidget* parent = nullptr);

// The indeterminate bar shown while a list has not arrived.
QWidget* loadingBar(QWidget* parent = nullptr);

// Buttons side by side, aligned to the end, 8 apart.
QWidget* actionRow(std::initializer_list<QWidget*> buttons);

// The width of a dialog's content: `preferred`, or less on a window too narrow for it.
int dialogContentWidth(const QWidget* over, int preferred);

}  // namespace zorvane
