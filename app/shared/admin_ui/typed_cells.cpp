/*
 * Builds table cells whose input control is made later, by a function stored in the cell. Each
 * builder copies out what the closed cell shows, then moves the rest of its struct into that
 * function, which makes the control under the parent it is given, fills it and connects it to the
 * page's callbacks. Figures and texts share typedCell, and a line's cell is a typed text whose
 * callback writes the line and sets the cell anew. A day inside a table is the exception: its
 * function opens the date picker and makes no control.
 */
#include "shared/admin_ui/typed_cells.h"

#include "core/models/json_values.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/small_inputs.h"
#include "theme/theme.h"

#include <QComboBox>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QTableView>

#include <utility>

namespace zorvane {

namespace {

// `placeholder`: shown muted in the empty cell and its field, never read as the cell's text.
TableCell typedCell(TypedText typed, KeyboardKind keyboard, QString placeholder = {})
{
    // A hint takes the place of the text in the closed cell only: with text "" and hint "Remark"
    // the cell draws "Remark", while the field below still gets "" and shows the hint as its
    // placeholder.
    const bool hinted = typed.text.isEmpty() && !typed.hint.isEmpty();
    const QString shown = hinted ? typed.hint : typed.text;
    // Width and error are copied out because the capture below moves `typed` away, and the error
    // is needed again after the cell is made.
    const int width = typed.width;
    const std::optional<QString> error = typed.error;
    TableCell cell = TableCell::input(shown, width, [typed = std::move(typed), keyboard, placeholder](QWidget* parent) -> QWidget* {
        auto* field = new AppTextField(QString(), 1, parent);
        if (!typed.objectName.isEmpty())
            field->setObjectName(typed.objectName);
        field->setKeyboardKind(keyboard);
        if (typed.maxLength > 0)
            field->setMaxLength(typed.maxLength);
        if (!typed.hint.isEmpty())
            field->setPlaceholderText(typed.hint);
        else if (!placeholder.isEmpty())
            field->lineEdit()->setPlaceholderText(placeholder);
        field->setInputName(typed.record.isEmpty() ? typed.name : typed.name + QStringLiteral(", ") + typed.record);
        // Focus given to the field as a whole goes on to its line edit, so that typing lands in
        // the text.
        field->setFocusProxy(field->lineEdit());
        field->setText(typed.text);
        field->setErrorText(typed.error);
        // The slot keeps its own copy of the callback: the callback may set this cell again, which
        // must not take away the function that is running.
        const auto onTyped = typed.onTyped;
        // textEdited comes from the user's typing and not from setText, so filling the field does
        // not report a change.
        QObject::connect(field->lineEdit(), &QLineEdit::textEdited, field, [field, onTyped](const QString& text) {
            if (onTyped)
                field->setErrorText(onTyped(text));
        });
        // Told last, when the field already has its text, error and connection.
        if (typed.made)
            typed.made(field);
        return field;
    });
    // A hint stands muted where the text will be, as in the field.
    if (hinted)
        cell.color = ColorRole::Muted;
    cell.placeholder = std::move(placeholder);
    if (error) {
        cell.invalid = true;
        cell.note = *error;
    }
    return cell;
}

}  // namespace

TableCell typedFigureCell(TypedFigure figure)
{
    return typedCell({.text = std::move(figure.text),
                      .name = std::move(figure.name),
                      .width = figure.width,
                      .error = std::move(figure.error),
                      .objectName = std::move(figure.objectName),
                      .onTyped = std::move(figure.onTyped),
                      .made = std::move(figure.made)},
                     figure.keyboard, std::move(figure.placeholder));
}

TableCell typedTextCell(TypedText text) { return typedCell(std::move(text), KeyboardKind::Text); }

TableCell choiceCell(TypedChoice choice)
{
    const QString text = choice.text;
    const int width = choice.width;
    return TableCell::input(
        text, width,
        [choice = std::move(choice)](QWidget* parent) -> QWidget* {
            auto* drop = new FieldComboBox(QString(), parent);
            if (!choice.objectName.isEmpty())
                drop->setObjectName(choice.objectName);
            drop->setAccessibleName(choice.record.isEmpty() ? choice.name
                                                            : choice.name + QStringLiteral(", ") + choice.record);
            drop->addItems(choice.choices);
            // An empty text selects nothing, even if "" is among the choices. Otherwise the
            // position counts: "Fair" in {"Good", "Fair"} gives 1, and a text that is not offered
            // gives -1, again no selection.
            drop->setCurrentIndex(choice.text.isEmpty() ? -1 : int(choice.choices.indexOf(choice.text)));
            const auto onChosen = choice.onChosen;
            // activated is sent for the user's choice alone, so the index set above is not
            // reported to the page.
            QObject::connect(drop, &QComboBox::activated, drop, [drop, onChosen](int index) {
                if (onChosen && index >= 0)
                    onChosen(drop->itemText(index));
            });
            return drop;
        },
        true);
}

TableCell dayCell(ChosenDay day)
{
    const QString shown = day.day.isValid() ? dmy(day.day) : QString();
    const int width = day.width;
    return TableCell::input(shown, width, [day = std::move(day)](QWidget* parent) -> QWidget* {
        const auto onPicked = day.onPicked;
        // In a table the cell itself is the date box: it opens the picker, and no control is
        // made that the picker's dialog would close before the day is picked.
        if (parent && qobject_cast<QTableView*>(parent->parentWidget())) {
            // An item view gives its viewport as the editor's parent, which is why the test looks
            // one level up for the table. Without a valid day the picker starts at today.
            const QDate initial = day.day.isValid() ? day.day : FieldClock::today();
            DateTimePicker::current().pickDate(parent, initial, DateBox::defaultFirstDate(), DateBox::defaultLastDate(),
                                               [onPicked](QDate picked) {
                                                   if (picked.isValid() && onPicked)
                                                       onPicked(picked);
                                               });
            return nullptr;
        }
        const QString name = day.record.isEmpty() ? day.name : day.name + QStringLiteral(", ") + day.record;
        auto* box = new DateBox(name, day.width, parent);
        if (!day.objectName.isEmpty())
            box->setObjectName(day.objectName);
        box->box()->setAccessibleName(name);
        // Set before the connection is made, so that filling the box cannot count as a pick.
        box->setValue(day.day);
        QObject::connect(box, &DateBox::changed, box, [onPicked](QDate picked) {
            if (onPicked)
                onPicked(picked);
        });
        return box;
    });
}

TableCell lineCell(GridTable* table, int row, int column, LineText how, std::function<QString()> read,
                   std::function<void(const QString&)> write)
{
    // The callback may outlive the table, so it holds a guarded pointer that turns null with it.
    const QPointer<GridTable> shown(table);
    TypedText typed{.text = read(), .name = how.label, .width = int(how.width), .objectName = how.label, .hint = how.hint};
    typed.record = how.record;
    typed.onTyped = [shown, row, column, how, read = std::move(read), write = std::move(write)](const QString& text)
        -> std::optional<QString> {
        // The line is written before the cell is made again, because lineCell calls `read` at
        // once. When "1" becomes "12", the new cell reads "12"; in the other order it would keep
        // "1".
        if (write)
            write(text);
        // The table may have been refilled with fewer rows since: row 5 of a table that now has 5
        // rows is skipped, though the line has kept the text.
        if (shown && row < shown->rowCount())
            shown->setCell(row, column, lineCell(shown, row, column, how, read, write));
        return std::nullopt;
    };
    return typedCell(std::move(typed), how.number ? KeyboardKind::Number : KeyboardKind::Text);
}

}  // namespace zorvane
