#pragma once
// The thin busy line and the error text in the danger colour that lists and dialogs of the
// record screens show above their content, and the sign that stands in for a list or form
// until its first load has arrived.

#include "core/models/json.h"
#include "core/support/async.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <utility>

class QLabel;
class QProgressBar;
class QPushButton;

namespace zorvane {

class AdminApi;
class AppDropdown;
struct ClassLookups;
class PickDropdown;

// An endless progress line of the theme's thickness.
QProgressBar* progressLine(QWidget* parent);

// A hidden, word-wrapped plain-text label in the danger colour.
QLabel* dangerText(QWidget* parent);

class ErrorBox;

// The line under a drop-down whose list could not be loaded: why, in the danger colour, and
// "Try again", which hides the line and runs `retry`. Hidden until a failure is shown. The
// owner sends nothing that needs the missing list.
// Through load() the line also reads the list: a thin busy line (read as "Loading") while it
// is on its way, what failed with "Try again" (which reads again, when no `retry` was given),
// nothing once it has come.
class ChoiceFailure : public QWidget {
    Q_OBJECT
public:
    // A read of a choice list: answers how to show the list, applied only to the latest load
    // while the line is there.
    using Read = std::function<QCoro::Task<std::function<void()>>()>;

    explicit ChoiceFailure(std::function<void()> retry = {}, QWidget* parent = nullptr);

    // Shows the message under the drop-down.
    void setFailure(const QString& message);
    // Shows the busy line under the drop-down.
    void setLoading();
    void clear();
    bool failed() const { return !isHidden() && !loading_; }
    bool isLoading() const { return loading_; }
    QLabel* messageLabel() const { return message_; }
    QPushButton* retryButton() const { return retry_; }
    QProgressBar* bar() const { return bar_; }
    // Why the last read failed, without its prefix.
    const QString& reason() const { return reason_; }

    // Reads the list under this line; a failure is said as `prefix` and the reason. The read
    // and the prefix are locals of the caller, never temporaries (core/support/async.h). Answers
    // whether this read's list was shown (false when it failed or a later load has the say).
    QCoro::Task<bool> load(Read read, QString prefix = {});
    // Drops a load under way (its answer will not be shown) and the line with it.
    void dropLoad();
    // Reads the list again for a held save's recheck: fails with why it failed (the line says
    // which list), so that the save stays held until the list has been read.
    QCoro::Task<void> recheck();

    // A drop-down's choices: each its id and its caption, in order.
    using Choices = QList<std::pair<qint64, QString>>;
    // Reads a drop-down's choices under this line, as load does, and puts them in `drop` after
    // `first` (the "All" of a filter); what the drop-down showed stays where it is still
    // offered. The arguments are locals of the caller, as for load.
    QCoro::Task<bool> fill(PickDropdown* drop, std::function<QCoro::Task<Choices>()> read, QString prefix = {},
                           Choices first = {});
    // The same for a drop-down whose choices are texts (each its own value).
    QCoro::Task<bool> fill(AppDropdown* drop, std::function<QCoro::Task<QStringList>()> read, QString prefix = {});

Q_SIGNALS:
    // The line was shown, changed or hidden.
    void changed();

private:
    void showLoading(bool loading);
    QCoro::Task<void> readAgain();

    QLabel* message_;
    QPushButton* retry_;
    QProgressBar* bar_;
    std::function<void()> retryAction_;
    Read lastRead_;
    QString lastPrefix_;
    // Why the last read failed, without the prefix.
    QString reason_;
    bool loading_ = false;
    RequestSerial serial_;
};

// The choices of a list the school answers: each row's "id" and its caption under `caption`.
ChoiceFailure::Choices choicesOf(const JsonRows& rows, const char* caption);

// Reads the school's classes and their sections under `line`, as load does: a failure is said
// as "The classes could not be loaded. " and why, with "Try again". `show` is given them once
// they arrive. The arguments are locals of the caller, as for load.
QCoro::Task<bool> loadClassLookups(ChoiceFailure* line, AdminApi api, std::function<void(const ClassLookups&)> show);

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
