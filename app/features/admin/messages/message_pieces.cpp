#include "features/admin/messages/message_pieces.h"

#include "core/endpoints/message_menu_api.h"
#include "core/models/json_values.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/snack.h"

#include <QDate>

#include <QPointer>
#include <QWidget>

#include <coroutine>
#include <memory>
#include <optional>

namespace zorvane {

RecordEditor* messageSender(QWidget* page, const PageApi& api, QPushButton* button, MessageSendOptions options)
{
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
        const auto call = send;
        const QString answer = co_await call(api, body);
        co_return answer.isEmpty() ? kMessagesSent : answer;
    };
    editor.reloadAfterSave = false;
    // What went out leaves the page once it is sent, or found among today's sent messages.
    editor.sentAway = [shown, sentAway](const Json& sent) {
        if (shown && sentAway)
            sentAway(sent);
    };
    const bool typed = options.typedMessage;
    editor.bookedMessage = kMessageWasSent;
    editor.notSavedMessage = kMessageWasNotSent;
    editor.recheck = [shown, pageApi, typed](Json sent) -> QCoro::Task<SaveCheck> {
        if (!shown || !pageApi)
            throw ApiException(kNothingReadAgain);
        const QString message = typed ? asText(member(sent, "message")) : QString();
        const SaveRecheck check = sentMessagesCheck(shown.data(), *pageApi, message);
        co_return co_await check();
    };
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

SaveRecheck sentMessagesCheck(QWidget* screen, AdminApi api, QString message, std::function<void()> whenSent)
{
    const QPointer<QWidget> shown(screen);
    return [shown, api, message, whenSent]() -> QCoro::Task<SaveCheck> {
        AdminApi call = api;
        MessageMenuApi messages = call.messageMenu();
        const QString today = FieldClock::today().toString(QStringLiteral("yyyy-MM-dd"));
        const QString search = message.trimmed();
        const Json answer = co_await messages.messageHistory(today, 1, 1, search, today);
        const std::int64_t count = asInt(member(answer, "total"));
        if (!shown)
            co_return SaveCheck::CannotTell;
        if (search.isEmpty()) {
            // Composed by the school: today's count cannot tell this send from another.
            showSnack(shown, QString::number(count) +
                                 QStringLiteral(" message(s) among today's sent messages. Check them before sending again."));
            co_return SaveCheck::CannotTell;
        }
        if (count > 0 && whenSent)
            whenSent();
        co_return count > 0 ? SaveCheck::Booked : SaveCheck::NotBooked;
    };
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
