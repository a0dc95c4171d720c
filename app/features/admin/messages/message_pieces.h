#pragma once
// What the message screens share: the ticked rows of a table kept in ticking order, the send
// wrapper whose success text comes from the server's answer, and the message field.

#include "core/endpoints/admin_api.h"
#include "core/http/errors.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <set>

class QWidget;

namespace zorvane {

class AppTextField;

// The ticked rows of one table as row indexes, in the order they were ticked; each once.
// A send walks them in that order, so recipients go out as the user picked them.
class RowSelection {
public:
    // Empties the set; with `value` adds 0 .. count - 1 in table order.
    void all(int count, bool value);
    // Adds the index at the end (once) or takes it out.
    void toggle(int index, bool value);
    void clear() { order_.clear(); }

    const QList<int>& order() const { return order_; }
    bool isEmpty() const { return order_.isEmpty(); }
    // What the table's check boxes show.
    std::set<int> asSet() const { return {order_.cbegin(), order_.cend()}; }

private:
    QList<int> order_;
};

inline const QString kMessagesSent = QStringLiteral("Messages sent successfully.");

// A send or search that answers the text to show on success.
using TextAction = std::function<QCoro::Task<QString>()>;

struct SendOptions {
    // Shown when the answer is "".
    QString fallback = kMessagesSent;
    // Receives the server's field errors before the error snack; only when it sent some.
    std::function<void(const FieldErrors&)> onFieldErrors{};
    // For a send: reads what tells whether it went out (see sentMessagesCheck), after an
    // answer that was lost; the send is held until then. None: a search, which holds nothing.
    std::function<QCoro::Task<void>()> recheck{};
};

// Sets the busy flag, runs the action and answers whether it completed. Success shows the
// action's text (or the fallback); failure hands the field errors on, then shows the error
// snack. No snack once `screen` has gone; `setBusy(false)` runs on every path, so it must
// guard its own target. A send (with a recheck) goes through guarded: a refusal after the
// page has gone shows on the window, and after an answer that was lost the send is held
// until the recheck has read the sent messages.
QCoro::Task<bool> sendGuarded(QWidget* screen, std::function<void(bool)> setBusy, TextAction action,
                              SendOptions options = {});

// The recheck of a send: reads today's sent messages and says on `screen` whether `message`
// is among them (whether the send went out); for a message the server composes (`message`
// empty), how many went out today. A read that fails keeps the send held. `whenSent` runs when
// the message is found, as after a send that was answered.
std::function<QCoro::Task<void>()> sentMessagesCheck(QWidget* screen, AdminApi api, QString message,
                                                     std::function<void()> whenSent = {});
inline const QString kMessageWasSent = QStringLiteral("This message is among today's sent messages: it was sent.");
inline const QString kMessageWasNotSent =
    QStringLiteral("This message is not among today's sent messages: it was not sent.");

// The message input of the send cards: three lines. It stands in a field box kMessageWidth
// wide (messageBoxHolder), which fills the row of a narrow window.
inline constexpr int kMessageWidth = 460;
AppTextField* messageBox(const QString& label = QStringLiteral("Message"));
QWidget* messageBoxHolder(AppTextField* message);

// The check every typed message goes through before a send.
inline const QString kTypeMessageFirst = QStringLiteral("Please type message before continue");

}  // namespace zorvane
