#pragma once
// The short message at the bottom of the window that reports the outcome of an action.
// One message is on screen at a time: a new one sends the current one away and follows it.

#include <QFrame>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <cstdint>
#include <deque>

class QLabel;
class QPropertyAnimation;
class QTimer;

namespace zorvane {

// Shows `message` in the window of `context`: the success form (check icon, 4 s) or, with
// `error`, the error form (error colours and icon, 6 s). Does not check whether the caller's
// screen is still wanted; the save wrappers do that before they call.
void showSnack(QWidget* context, const QString& message, bool error = false);

// What a press that adds a line to a form's table says, `row` counted from 1: "Row <row> added."
inline QString rowAddedText(std::size_t row) { return QStringLiteral("Row %1 added.").arg(row); }

// What a search says once it has its answer: "No record found.", "1 record found.",
// "<n> records found.".
QString foundText(std::int64_t count);

// A search that brought `count` records says so, read out as a message: foundText(count). Every
// search whose page has no words of its own for it says this once its answer is on screen.
void sayFound(QWidget* context, std::int64_t count);

// Sends away the error messages that `page` or a widget inside it showed, on screen or
// waiting: the user left the page, and they name fields the next page does not have. Success
// messages stay, as a save that closes its page reports on the page below.
void dismissSnacksOf(const QWidget* page);

struct SnackTimings {
    std::chrono::milliseconds success{4000};
    std::chrono::milliseconds error{6000};
    // How long a message takes to slide in or away.
    std::chrono::milliseconds transition{250};
};

// One message on screen.
class SnackBar : public QFrame {
    Q_OBJECT
public:
    SnackBar(QString message, bool error, QWidget* parent);

    const QString& message() const { return message_; }
    bool isError() const { return error_; }
    QString iconName() const;
    QColor background() const;
    QColor foreground() const;
    QLabel* textLabel() const { return text_; }
    QWidget* icon() const { return icon_; }
    QString textColorName() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyTheme();
    QString message_;
    bool error_;
    QWidget* icon_;
    QLabel* text_;
};

// The window's queue of messages. The application root may install one; showSnack makes one
// on first use otherwise.
class SnackHost : public QObject {
    Q_OBJECT
public:
    explicit SnackHost(QWidget* window);
    // The host of the window `widget` is shown in; made on first use.
    static SnackHost* of(QWidget* widget);

    // `origin`: the widget that reports (its page may be left before the message ends).
    void show(const QString& message, bool error, QWidget* origin = nullptr);
    // Sends the message on screen away, as at the end of its time.
    void hideCurrent();
    // Drops the error messages of `page` (see dismissSnacksOf); also those whose origin
    // no longer exists.
    void dismissErrorsOf(const QWidget* page);

    // The message on screen, also while it slides in or away; nullptr when none.
    SnackBar* current() const { return bar_; }
    // Messages waiting behind the current one.
    int pendingCount() const { return static_cast<int>(queue_.size()); }
    // The display time of the current message (0 when none).
    std::chrono::milliseconds displayTime() const;
    // True while the current message is fully shown and its display time runs.
    bool isCounting() const;

    void setTimings(const SnackTimings& timings) { timings_ = timings; }
    const SnackTimings& timings() const { return timings_; }
    // The timings of hosts made from now on.
    static void setDefaultTimings(const SnackTimings& timings);

Q_SIGNALS:
    void shown(const QString& message, bool error);
    void dismissed(const QString& message);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Phase { Entering, Showing, Leaving };
    struct Pending {
        QString message;
        bool error = false;
        QPointer<QWidget> origin;
        bool hadOrigin = false;
    };
    static bool isFrom(const Pending& pending, const QWidget* page);
    void showNext();
    void leave();
    void finishLeaving();
    QRect restingGeometry() const;
    QPoint hiddenPosition() const;

    QWidget* window_;
    SnackTimings timings_;
    std::deque<Pending> queue_;
    QPointer<SnackBar> bar_;
    Pending shown_;
    Phase phase_ = Phase::Showing;
    QTimer* displayTimer_;
    QPointer<QPropertyAnimation> slide_;
};

}  // namespace zorvane
