#include "shared/admin_ui/save.h"

#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/snack.h"
#include "theme/theme.h"

#include <QLoggingCategory>
#include <QPointer>

#include <exception>

namespace zorvane {

namespace {
Q_LOGGING_CATEGORY(lcSave, "zorvane.save")

constexpr int kFieldErrorInset = 4;
constexpr int kFieldErrorFontSize = 12;
constexpr int kTickSize = 18;
}  // namespace

QCoro::Task<bool> guarded(QWidget* context, std::function<void(bool)> setBusy, ServerAction action,
                          GuardOptions options)
{
    const QPointer<QWidget> screen(context);
    setBusy(true);

    std::exception_ptr failure;
    try {
        co_await action();
    } catch (...) {
        failure = std::current_exception();
    }

    if (!failure) {
        // The save has happened: nothing from here on turns it into a failure.
        if (screen && options.done) {
            try {
                showSnack(screen, *options.done);
            } catch (const std::exception& e) {
                qCWarning(lcSave) << "success message not shown:" << e.what();
            } catch (...) {
                qCWarning(lcSave) << "success message not shown";
            }
        }
        setBusy(false);
        co_return true;
    }

    bool cancelled = false;
    try {
        std::rethrow_exception(failure);
    } catch (const SaveCancelled&) {
        cancelled = true;
    } catch (...) {
    }
    if (cancelled) {
        setBusy(false);
        co_return false;
    }

    try {
        FieldErrors fieldErrors;
        QString message = kGenericFailure;
        try {
            std::rethrow_exception(failure);
        } catch (const ApiException& e) {
            fieldErrors = e.fieldErrors();
            message = e.message();
        } catch (...) {
        }
        if (!fieldErrors.isEmpty() && options.onFieldErrors)
            options.onFieldErrors(fieldErrors);
        if (screen)
            showSnack(screen, message, true);
    } catch (...) {
        setBusy(false);
        throw;
    }
    setBusy(false);
    co_return false;
}

QString fieldErrorFor(const FieldErrors& errors, const QString& key)
{
    for (const auto& [k, message] : errors) {
        if (k == key)
            return message;
    }
    return {};
}

PlacedFieldErrors placeFieldErrors(const FieldErrors& errors, const QStringList& formKeys, const QString& message)
{
    PlacedFieldErrors result;
    QStringList lines;
    bool anyUnplaced = false;
    for (const auto& entry : errors) {
        if (formKeys.contains(entry.first)) {
            result.placed.append(entry);
            continue;
        }
        anyUnplaced = true;
        if (!entry.second.trimmed().isEmpty() && !lines.contains(entry.second))
            lines << entry.second;
    }
    if (anyUnplaced)
        result.unplaced = lines.isEmpty() ? (message.trimmed().isEmpty() ? kGenericFailure : message)
                                          : lines.join(u'\n');
    return result;
}

FieldErrors PlacedFieldErrors::withUnplacedUnder(const QString& key) const
{
    FieldErrors errors = placed;
    if (unplaced.isEmpty())
        return errors;
    for (auto& entry : errors) {
        if (entry.first == key) {
            entry.second = entry.second.isEmpty() ? unplaced : entry.second + u'\n' + unplaced;
            return errors;
        }
    }
    errors.append({key, unplaced});
    return errors;
}

FieldErrorText::FieldErrorText(QString key, QWidget* parent) : QLabel(parent), key_(std::move(key))
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setContentsMargins(kFieldErrorInset, kFieldErrorInset, 0, 0);
    kit::setText(this, TextRole::BodySmall, ColorRole::Error, 0, kFieldErrorFontSize);
    hide();
}

void FieldErrorText::setErrors(const FieldErrors& errors)
{
    const QString message = fieldErrorFor(errors, key_);
    setText(message);
    setVisible(!message.isEmpty());
}

FieldErrorText* fieldError(const FieldErrors& errors, const QString& key, QWidget* parent)
{
    auto* label = new FieldErrorText(key, parent);
    label->setErrors(errors);
    return label;
}

namespace {
QString tickIcon(bool value) { return value ? QStringLiteral("check_circle") : QStringLiteral("cancel"); }
ColorRole tickColor(bool value) { return value ? ColorRole::Success : ColorRole::Error; }
}  // namespace

TickIcon::TickIcon(bool value, QWidget* parent)
    : kit::IconView(tickIcon(value), tickColor(value), kTickSize, parent), value_(value)
{
}

void TickIcon::setValue(bool value)
{
    value_ = value;
    setIcon(tickIcon(value), tickColor(value));
}

TickIcon* tick(bool value, QWidget* parent) { return new TickIcon(value, parent); }

}  // namespace zorvane
