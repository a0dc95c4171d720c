#pragma once
// The text of an input held apart from the input: the screen owns the controller for as
// long as it lives, reads it when it saves, and may show it in inputs that come and go.

#include <QObject>
#include <QString>

class QLineEdit;
class QPlainTextEdit;

namespace zorvane {

class TextController : public QObject {
    Q_OBJECT
public:
    explicit TextController(QString text = {}, QObject* parent = nullptr);

    const QString& text() const { return text_; }
    // Changes the text; textChanged() only when it differs.
    void setText(const QString& text);

Q_SIGNALS:
    void textChanged(const QString& text);

private:
    QString text_;
};

// Keeps an input and a controller on the same text: the input starts with the controller's
// text, every edit goes to the controller, and a text set on the controller shows in the
// input. The text from the controller is shown whole, whatever limits typing.
void bindText(QLineEdit* edit, TextController* controller);
void bindText(QPlainTextEdit* edit, TextController* controller);

}  // namespace zorvane
