/*
 * Turns typed text that does not read as a number into errors by field key, throws them as an
 * ApiException and puts the message of one key on its field.
 */
#include "shared/admin_ui/field_refusals.h"

#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/save.h"

#include <optional>

namespace zorvane {

FieldErrors numberRefusal(const QString& key, const QString& text, bool reads)
{
    if (text.trimmed().isEmpty() || reads)
        return {};
    return {{key, Validators::kNotANumber}};
}

void throwIfRefused(const FieldErrors& refused)
{
    // An empty map passes through, so a save can call this unconditionally.
    if (!refused.isEmpty())
        throw ApiException(Validators::kNotANumber, refused);
}

void showErrorOf(FormFieldFrame* field, const FieldErrors& errors, const QString& key)
{
    const QString message = fieldErrorFor(errors, key);
    field->setErrorText(message.isEmpty() ? std::nullopt : std::optional<QString>(message));
}

}  // namespace zorvane
