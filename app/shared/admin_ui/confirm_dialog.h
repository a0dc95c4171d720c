#pragma once
// The question asked before an action that cannot be undone. From 640 pixels of window width
// it is a centred dialog; below that a sheet that rises from the bottom edge. Both cover the
// window with a scrim: a click on the scrim, Escape or dragging the sheet down answers false.

#include <QDialog>
#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

class QFrame;
class QLabel;
class QPushButton;

namespace zorvane {

struct ConfirmRequest {
    QString title{};
    QString message{};  // empty: no message line
    QString confirmLabel{};
    bool destructive = false;  // the confirm button in the danger colours
};

// The dialog or sheet itself, shown inside the window it belongs to. It answers once, through
// answered(), and then deletes itself.
class ConfirmPrompt : public QDialog {
    Q_OBJECT
public:
    enum class Form { Dialog, Sheet };

    ConfirmPrompt(QWidget* window, ConfirmRequest request, Form form);
    // A prompt destroyed without an answer (its window closed) answers false.
    ~ConfirmPrompt() override;

    Form form() const { return form_; }
    const ConfirmRequest& request() const { return request_; }
    QWidget* panel() const { return panel_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* messageLabel() const { return message_; }  // nullptr when the message is empty
    QPushButton* confirmButton() const { return confirm_; }
    QPushButton* cancelButton() const { return cancel_; }
    // The buttons in the order they are laid out (and reached with Tab).
    QList<QPushButton*> buttonsInOrder() const;

Q_SIGNALS:
    void answered(bool confirmed);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildDialog();
    void buildSheet();
    void applyTheme();
    void placePanel();
    int dialogWidth() const;

    ConfirmRequest request_;
    Form form_;
    QWidget* window_;
    QPointer<QWidget> previousFocus_;
    QWidget* panel_ = nullptr;
    QWidget* handle_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* message_ = nullptr;
    QPushButton* confirm_ = nullptr;
    QPushButton* cancel_ = nullptr;
    int dragStartY_ = -1;
    int dragOffset_ = 0;
    bool answeredOnce_ = false;
};

// Opens the dialog (window 640 wide or wider) or the sheet (narrower) for `context`'s window
// and answers true when the confirm button was pressed, false otherwise. The answer arrives
// from the event loop, after the prompt has closed; the caller goes on only when it is true
// (and, being a screen, checks that it still exists).
QCoro::Task<bool> confirmDialog(QWidget* context, ConfirmRequest request);

// Opens the prompt without waiting; the answer comes through ConfirmPrompt::answered.
ConfirmPrompt* openConfirm(QWidget* context, ConfirmRequest request);

// Closes (as rejected) and deletes a dialog opened for `opener` once the opener is destroyed.
// The kit's dialogs stand over the window, not inside the screen that opened them, and must
// not outlive it: a sign-out deletes the shell with its screens while the window stays.
void closeWithOpener(QDialog* dialog, QObject* opener);

}  // namespace zorvane
