/*
 * Turns a message send into a save run by a record editor, and gives that editor a way to find out
 * whether a send went through when its answer was lost. messageSender() wraps the page's own
 * functions and connects the button; sentMessagesReadBack() reads today's history and says which
 * record to look for there.
 */
#include "features/admin/messages/message_pieces.h"

#include "core/endpoints/message_menu_api.h"
#include "core/models/json_values.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/read_back.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/snack.h"

#include <QDate>

#include <QPointer>
#include <QWidget>

#include <coroutine>
#include <cstdint>
#include <memory>
#include <optional>

namespace zorvane {

RecordEditor* messageSender(QWidget* page, const PageApi& api, QPushButton* button, MessageSendOptions options)
{
    // The editor's functions can run after the page has gone, so they test this guarded pointer
    // before they touch anything of the page.
    const QPointer<QWidget> shown(page);
    const PageApi pageApi = api;
    RecordEditorOptions editor;
    editor.body = options.body;
    editor.check = options.check;
    editor.showErrors = options.showErrors;
    const auto send = options.send;
    const auto sentAway = options.sentAway;
    editor.send = [shown, pageApi, send](Json body) -> QCoro::Task<QString> {
        if (!shown || !pageApi)
            throw SaveCancelled();
        const AdminApi api = *pageApi;
        // A copy in the coroutine's own frame: if the page's send is itself a coroutine lambda,
        // its captures must live until the await below is over.
        const auto call = send;
        const QString answer = co_await call(api, body);
        co_return answer.isEmpty() ? kMessagesSent : answer;
    };
    editor.reloadAfterSave = false;
    // What went out leaves the page once it is sent, or found among today's sent messages.
    editor.sentAway = [shown, sentAway](const Json& sent) {
        // Giving sentAway is optional, so an empty function is skipped here.
        if (shown && sentAway)
            sentAway(sent);
    };
    editor.bookedMessage = kMessageWasSent;
    editor.notSavedMessage = kMessageWasNotSent;
    editor.readBack = sentMessagesReadBack(pageApi, options.typedMessage);
    auto* sender = new RecordEditor(page, nullptr, nullptr, std::move(editor));
    // A busy button presses through its own handler, which a running send leaves alone.
    if (auto* spinner = qobject_cast<SpinnerButton*>(button)) {
        const QPointer<RecordEditor> editing(sender);
        spinner->setOnPressed([editing] {
            if (editing)
                editing->press();
        });
        sender->setSaveButton(button, false);
    } else
        sender->setSaveButton(button);
    return sender;
}

ReadBack sentMessagesReadBack(const PageApi& api, bool typed)
{
    ReadBack readBack;
    readBack.rows = [api, typed](Json sent) -> QCoro::Task<JsonRows> {
        if (!api)
            throw ApiException(kNothingReadAgain);
        AdminApi call = *api;
        MessageMenuApi messages = call.messageMenu();
        // The day and the search words are fixed before the loop, so all pages answer the same
        // question even if midnight passes between them.
        const QString today = FieldClock::today().toString(QStringLiteral("yyyy-MM-dd"));
        const QString search = typed ? asText(member(sent, "message")).trimmed() : QString();
        JsonRows rows;
        constexpr int kPageSize = 100;
        for (int page = 1;; ++page) {
            const Json answer = co_await messages.messageHistory(today, page, kPageSize, search, today);
            const JsonRows read = rowsOf(answer, "items");
            rows.insert(rows.end(), read.begin(), read.end());
            // With a total of 250, page 2 reaches 200 and reading goes on; page 3 reaches 300 and
            // ends it. An empty page also ends it, so a total larger than the rows given cannot
            // loop forever. The product is taken in 64 bits to keep it from overflowing an int.
            if (read.empty() || std::int64_t(page) * kPageSize >= asInt(member(answer, "total")))
                break;
        }
        co_return rows;
    };
    // Each recipient's row holds the message, under its own key; nothing else of the body. A
    // message the school composes is nothing a row shows as sent.
    readBack.records = [typed](const Json& sent) {
        // One record however many recipients there were, as the body holds the message once.
        return typed ? JsonRows{Json{{"message", member(sent, "message")}}} : JsonRows{};
    };
    readBack.repeats = typed;
    return readBack;
}

AppTextField* messageBox(const QString& label)
{
    return new AppTextField(label, 3);
}

QWidget* messageBoxHolder(AppTextField* message)
{
    return new FieldBox(kMessageWidth, message);
}

}  // namespace zorvane
