#include "features/admin/messages/message_pieces.h"

#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/snack.h"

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

AppTextField* messageBox(const QString& label)
{
    return new AppTextField(label, 3);
}

QWidget* messageBoxHolder(AppTextField* message)
{
    return new FieldBox(kMessageWidth, message);
}

}  // namespace zorvane
