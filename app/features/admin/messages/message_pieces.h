#pragma once
// What the message screens share: the send as a save through a record editor, and the
// message field.

#include "core/endpoints/admin_api.h"
#include "core/http/errors.h"
#include "core/models/json.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/read_back.h"
#include "shared/admin_ui/save.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>

class QPushButton;
class QWidget;

namespace zorvane {

class AppTextField;
class RecordEditor;

inline const QString kMessagesSent = QStringLiteral("Messages sent successfully.");

// A send as a save of the page: what it sends, the page's own refusal, and how it goes out.
struct MessageSendOptions {
    // The body the page would send now; while it differs from what was last sent, the page
    // holds unsaved work.
    std::function<Json()> body{};
    // The page's refusal before anything is sent (no message typed, nobody ticked).
    std::function<FieldErrors()> check{};
    // Shows the page's and the server's field errors under the page's fields.
    std::function<void(const FieldErrors&)> showErrors{};
    // Sends the body; answers the server's message ("" says "Messages sent successfully.").
    std::function<QCoro::Task<QString>(AdminApi api, Json body)> send{};
    // Takes what went out off the page, after an answered send or one found among today's sent
    // messages.
    std::function<void(const Json& sent)> sentAway{};
    // The check after a lost answer looks for the body's "message" among today's sent messages;
    // false: the school composes the message, which no read shows, and the check cannot tell.
    bool typedMessage = true;
};

// The record editor through which a page sends over the page's API `api`: `button` is disabled
// while the send runs, what the page would send counts as unsaved work, a refusal after the page
// has gone shows on the window, and after an answer that was lost the send is held until today's
// sent messages have been read (sentMessagesCheck). Nothing is sent again by itself.
RecordEditor* messageSender(QWidget* page, const PageApi& api, QPushButton* button, MessageSendOptions options);

// How a message reads back once sent: among today's sent messages of its words (read page by
// page), one row a recipient, those sent earlier today counted before it goes. A message the
// school composes (`typed` false) shows nothing of what was sent: today's are read, and the
// check cannot tell.
ReadBack sentMessagesReadBack(const PageApi& api, bool typed);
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
