#pragma once
// The thin busy line and the error text in the danger colour that lists and dialogs of the
// record screens show above their content, and the sign that stands in for a list or form
// until its first load has arrived.

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;

namespace zorvane {

// An endless progress line of the theme's thickness.
QProgressBar* progressLine(QWidget* parent);

// A hidden, word-wrapped plain-text label in the danger colour.
QLabel* dangerText(QWidget* parent);

class ErrorBox;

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

private:
    void show(State state);

    State state_ = State::Loading;
    QProgressBar* bar_;
    ErrorBox* errorBox_;
};

}  // namespace zorvane
