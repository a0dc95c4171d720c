#pragma once
// The checks of typed numbers that the setup screens make before a save, and their messages
// under the form fields.

#include "core/http/errors.h"

#include <QString>

namespace zorvane {

class FormFieldFrame;

// "Enter a number" under `key` when the trimmed text is not empty and does not read as a
// number by `reads`; nothing otherwise. Screens refuse such a save before anything is sent.
FieldErrors numberRefusal(const QString& key, const QString& text, bool reads);

// The refusal a screen's save throws inside guarded() when `refused` is not empty: the form
// shows the messages under their inputs and nothing reaches the server.
void throwIfRefused(const FieldErrors& refused);

// Shows the message of `key` under a form field, or none.
void showErrorOf(FormFieldFrame* field, const FieldErrors& errors, const QString& key);

}  // namespace zorvane
