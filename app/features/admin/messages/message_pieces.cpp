#include "features/admin/messages/message_pieces.h"

#include "core/endpoints/message_menu_api.h"
#include "core/models/json_values.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/snack.h"

#include <QDate>

#include <QPointer>
#include <QWidget>

#include <coroutine>
#include <optional>

namespace zorvane {

void RowSelection::all(int count, bool value)
{
    order_.clear();
    if (!value)
        return;
    for (int i = 0; i < count; ++i)
        order_.append(i);
}

void RowSelection::toggle(int index, bool value)
{
    order_.removeAll(index);
    if (value)
        order_.append(index);
}

QCoro::Task<bool> sendGuarded(QWidget* screen, std::function<void(bool)> setBusy, TextAction action,
                              SendOptions options)
{
    const QPointer<QWidget> alive(screen);
    if (options.recheck) {
        auto answer = std::make_shared<QString>();
        ServerAction send = [action, answer]() -> QCoro::Task<void> {
            const TextAction call = action;
            *answer = co_await call();
        };
        GuardOptions guard;
        guard.onFieldErrors = options.onFieldErrors;
        guard.recheck = options.recheck;
        const bool sent = co_await guarded(screen, std::move(setBusy), std::move(send), std::move(guard));
        if (sent && alive)
            showSnack(alive, answer->isEmpty() ? options.fallback : *answer);
        co_return sent;
    }
    setBusy(true);
    QString answer;
    std::optional<QString> failure;
    FieldErrors errors;
    try {
        answer = co_await action();
    } catch (const ApiException& e) {
        failure = e.message();
        errors = e.fieldErrors();
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    try {
        if (!failure) {
            if (alive)
                showSnack(alive, answer.isEmpty() ? options.fallback : answer);
        } else {
            if (!errors.isEmpty() && options.onFieldErrors)
                options.onFieldErrors(errors);
            if (alive)
                showSnack(alive, *failure, true);
        }
    } catch (...) {
        setBusy(false);
        throw;
    }
    setBusy(false);
    co_return !failure;
}

std::function<QCoro::Task<void>()> sentMessagesCheck(QWidget* screen, AdminApi api, QString message,
                                                     std::function<void()> whenSent)
{
    const QPointer<QWidget> shown(screen);
    return [shown, api, message, whenSent]() -> QCoro::Task<void> {
        AdminApi call = api;
        MessageMenuApi messages = call.messageMenu();
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        const QString search = message.trimmed();
        const Json answer = co_await messages.messageHistory(today, 1, 1, search, today);
        const std::int64_t count = asInt(member(answer, "total"));
        if (!shown)
            co_return;
        if (!search.isEmpty()) {
            showSnack(shown, count > 0 ? kMessageWasSent : kMessageWasNotSent, count == 0);
            if (count > 0 && whenSent)
                whenSent();
        } else
            showSnack(shown, QString::number(count) +
                                 QStringLiteral(" message(s) among today's sent messages. Check them before sending again."));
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
