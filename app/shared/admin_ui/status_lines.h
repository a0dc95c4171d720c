#pragma once
// The thin busy line and the error text in the danger colour that lists and dialogs of the
// record screens show above their content, and the sign that stands in for a list or form
// until its first load has arrived.

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace zorvane {

// An endless progress line of the theme's thickness.
QProgressBar* progressLine(QWidget* parent);

// A hidden, word-wrapped plain-text label in the danger colour.
QLabel* dangerText(QWidget* parent);

class ErrorBox;

// The line under a drop-down whose list could not be loaded: why, in the danger colour, and
// "Try again", which hides the line and runs `retry`. Hidden until a failure is shown. The
// owner sends nothing that needs the missing list.
class ChoiceFailure : public QWidget {
    Q_OBJECT
public:
    explicit ChoiceFailure(std::function<void()> retry, QWidget* parent = nullptr);

    // Shows the message under the drop-down.
    void setFailure(const QString& message);
    void clear();
    bool failed() const { return !isHidden(); }
    QLabel* messageLabel() const { return message_; }
    QPushButton* retryButton() const { return retry_; }

private:
    QLabel* message_;
    QPushButton* retry_;
};

// What stands in a list's or a form's place until its first load has arrived: the busy line
// while the load runs; when it fails, what failed and "Try again", which shows the busy line
// again and runs `retry`. Hidden once the content is there; a failure after that is the
// screen's to say over the content it keeps.
class LoadSign : public QWidget {
    Q_OBJECT
public:
    enum class State { Loading, Failed, Done };

    explicit LoadSign(std::function<void()> retry, QWidget* parent = nullptr);

    void setLoading();
    void setFailed(const QString& message);
    void setDone();

    State state() const { return state_; }
    QProgressBar* bar() const { return bar_; }
    ErrorBox* errorBox() const { return errorBox_; }

protected:
    bool event(QEvent* event) override;

private:
    void show(State state);

    State state_ = State::Loading;
    QProgressBar* bar_;
    ErrorBox* errorBox_;
};

}  // namespace zorvane
