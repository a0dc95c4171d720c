#pragma once
// A text input drawn in a table cell over a text the page keeps in a TextController, rather
// than a field made per row: the cell shows the controller's text, the field is made only while
// the cell is edited (a click, F2, Return or typing on it) and is bound to the controller, and a
// refusal stands under it. A table of thousands of such inputs holds one field at most; Return
// puts the value in and keeps the keyboard on the cell.

#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/table_cells.h"
#include "shared/admin_ui/text_controller.h"

#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

namespace zorvane {

struct BoundInput {
    TextController* text = nullptr;
    int width = 0;       // the input's width
    QString name;        // what a screen reader calls the field
    QString objectName;  // the field's
    KeyboardKind keyboard = KeyboardKind::Text;
    std::optional<QString> error;  // the refusal shown under it
    // Told of the field while the cell is edited, so that a later refusal shows on it too.
    std::function<void(AppTextField*)> made;
};

inline TableCell boundInputCell(BoundInput input)
{
    const QPointer<TextController> text(input.text);
    const QString shown = text ? text->text() : QString();
    const std::optional<QString> error = input.error;
    TableCell cell = TableCell::input(shown, input.width, [text, input = std::move(input)](QWidget* parent) -> QWidget* {
        auto* field = new AppTextField(QString(), 1, parent);
        field->setObjectName(input.objectName);
        field->setKeyboardKind(input.keyboard);
        field->setInputName(input.name);
        field->setFocusProxy(field->lineEdit());
        if (text)
            bindText(field->lineEdit(), text);
        field->setErrorText(input.error);
        if (input.made)
            input.made(field);
        return field;
    });
    if (error) {
        cell.invalid = true;
        cell.note = *error;
    }
    return cell;
}

}  // namespace zorvane
