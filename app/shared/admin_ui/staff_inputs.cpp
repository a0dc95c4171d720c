/*
 * Builds the text and choice inputs, each set up once from its options and returned inside a
 * FieldBox of the requested width. Change handlers are connected last, after the starting content
 * is in place, so a signal emitted during that setup does not reach the caller.
 */
#include "shared/admin_ui/staff_inputs.h"

#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/small_inputs.h"

namespace zorvane {

FieldBox* hrText(TextController* controller, const QString& label, HrTextOptions options)
{
    auto* field = new AppTextField(label, options.lines);
    if (options.number)
        field->setKeyboardKind(KeyboardKind::Number);
    // When lineEdit() is null the field edits through textEdit() instead, so hint, read-only state
    // and binding go to the one editor in use.
    if (FieldLineEdit* line = field->lineEdit()) {
        line->setPlaceholderText(options.hint);
        line->setReadOnly(options.readOnly);
        bindText(line, controller);
    } else {
        field->textEdit()->setPlaceholderText(options.hint);
        field->textEdit()->setReadOnly(options.readOnly);
        bindText(field->textEdit(), controller);
    }
    field->setErrorText(options.error);
    if (options.onChanged)
        QObject::connect(field, &AppTextField::textEdited, field, options.onChanged);
    return new FieldBox(options.width, field);
}

FieldBox* hrChoice(const QString& label, const std::optional<QString>& value, const QStringList& options,
                   std::function<void(const QString&)> onChanged, HrChoiceOptions choice)
{
    auto* dropdown = new AppDropdown(label);
    AppDropdown::Items items;
    for (const QString& option : options)
        items.append(std::make_pair(QVariant(option), option));
    dropdown->setItems(items);
    // With options A and B, a value of C skips setValue; the drop-down is then left as setItems
    // made it.
    if (value && options.contains(*value))
        dropdown->setValue(QVariant(*value));
    dropdown->setErrorText(choice.error);
    if (onChanged) {
        // The drop-down is also the connection's context object, so the handler goes away with it.
        QObject::connect(dropdown, &AppDropdown::changed, dropdown,
                         [onChanged = std::move(onChanged)](const QVariant& picked) { onChanged(picked.toString()); });
    }
    return new FieldBox(choice.width, dropdown);
}

}  // namespace zorvane
