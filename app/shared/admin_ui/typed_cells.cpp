#include "shared/admin_ui/typed_cells.h"

#include "shared/admin_ui/form_fields.h"

#include <QLineEdit>
#include <QObject>

namespace zorvane {

TableCell typedFigureCell(TypedFigure figure)
{
    const QString text = figure.text;
    const int width = figure.width;
    const std::optional<QString> error = figure.error;
    const QString placeholder = figure.placeholder;
    TableCell cell = TableCell::input(text, width, [figure = std::move(figure)](QWidget* parent) -> QWidget* {
        auto* field = new AppTextField(QString(), 1, parent);
        if (!figure.objectName.isEmpty())
            field->setObjectName(figure.objectName);
        field->setKeyboardKind(figure.keyboard);
        if (!figure.placeholder.isEmpty())
            field->lineEdit()->setPlaceholderText(figure.placeholder);
        field->setInputName(figure.name);
        field->setFocusProxy(field->lineEdit());
        field->setText(figure.text);
        field->setErrorText(figure.error);
        const auto onTyped = figure.onTyped;
        QObject::connect(field->lineEdit(), &QLineEdit::textEdited, field, [field, onTyped](const QString& text) {
            if (onTyped)
                field->setErrorText(onTyped(text));
        });
        if (figure.made)
            figure.made(field);
        return field;
    });
    cell.placeholder = placeholder;
    if (error) {
        cell.invalid = true;
        cell.note = *error;
    }
    return cell;
}

}  // namespace zorvane
