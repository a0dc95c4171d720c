/*
 * Holds a text apart from the inputs that show it and joins the two with a pair of signal
 * connections. An edit runs from the input into setText, which stores it and emits textChanged,
 * and that signal carries it to the bound inputs. The echo dies out because setText and the
 * inputs' slots both pass over a text they already hold.
 */
#include "shared/admin_ui/text_controller.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace zorvane {

TextController::TextController(QString text, QObject* parent) : QObject(parent), text_(std::move(text)) {}

void TextController::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    Q_EMIT textChanged(text_);
}

void bindText(QLineEdit* edit, TextController* controller)
{
    // Filled before the connections exist, so the starting text is not sent back as an edit.
    edit->setText(controller->text());
    QObject::connect(edit, &QLineEdit::textChanged, controller, [controller](const QString& text) {
        controller->setText(text);
    });
    QObject::connect(controller, &TextController::textChanged, edit, [edit](const QString& text) {
        if (edit->text() != text)
            edit->setText(text);
    });
}

void bindText(QPlainTextEdit* edit, TextController* controller)
{
    edit->setPlainText(controller->text());
    QObject::connect(edit, &QPlainTextEdit::textChanged, controller, [edit, controller] {
        controller->setText(edit->toPlainText());
    });
    QObject::connect(controller, &TextController::textChanged, edit, [edit](const QString& text) {
        // Setting an equal text again would throw the cursor back to the start and clear the undo
        // history while the user types.
        if (edit->toPlainText() != text)
            edit->setPlainText(text);
    });
}

}  // namespace zorvane
