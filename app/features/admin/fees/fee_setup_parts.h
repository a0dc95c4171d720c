#pragma once
// Small pieces the fee setup screens share: the checks of typed numbers, the check box tile,
// the text and outlined action buttons, the loading bar of a list card, the row of card
// actions, and awaiting a dialog opened with open().

#include "core/endpoints/admin_api.h"
#include "core/http/errors.h"
#include "core/models/json.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/numbers.h"
#include "theme/theme.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <initializer_list>
#include <optional>

class QCheckBox;
class QDialog;
class QPushButton;
class QWidget;

namespace zorvane {

class FormFieldFrame;

// "Enter a number" under `key` when the trimmed text is not empty and does not read as a
// number by `reads`; nothing otherwise. Screens refuse such a save before anything is sent.
FieldErrors numberRefusal(const QString& key, const QString& text, bool reads);

// The refusal a screen's save throws inside guarded() when `refused` is not empty: the form
// shows the messages under their inputs and nothing reaches the server.
void throwIfRefused(const FieldErrors& refused);

// A flag of a row: set only when the value is the JSON true.
bool flagOf(const Json& row, const char* key);

// Shows the message of `key` under a form field, or none.
void showErrorOf(FormFieldFrame* field, const FieldErrors& errors, const QString& key);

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
