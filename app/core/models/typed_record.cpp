/*
 * Converts single JSON values to and from the text, id, day and flag members of a record. Each
 * write function first reads `loaded` through its matching read function and returns it untouched
 * when the values agree. writeRecord relies on this: it adds an absent key only when the result
 * differs from null.
 */
#include "core/models/typed_record.h"

#include "core/models/json_values.h"

#include <string_view>

namespace zorvane::typed {

QString readText(const Json& value)
{
    return asText(value);
}

std::optional<qint64> readId(const Json& value)
{
    if (value.is_number())
        return asInt(value);
    if (value.is_string())
        return intFromText(value.get_ref<const std::string&>());
    return std::nullopt;
}

std::optional<QDate> readDay(const Json& value)
{
    return writtenDay(value);
}

bool readFlag(const Json& value)
{
    // Comparing whole JSON values converts nothing, so 1 and "true" read as false and no type
    // throws.
    return value == Json(true);
}

Json writeText(const Json& loaded, const QString& now)
{
    if (readText(loaded) == now)
        return loaded;
    const std::string text = now.toStdString();
    // A number stays a number where the text says one; a text whose digits start with a 0
    // ("0300 1234567", "0x1F") is no number's own writing and stays as typed.
    const std::string_view digits = std::string_view(text).substr(text.starts_with('-') || text.starts_with('+') ? 1 : 0);
    // The sign is skipped, so "-05" counts as a leading zero; "0" and "0.5" do not.
    const bool leadingZero = digits.size() > 1 && digits[0] == '0' && digits[1] != '.';
    if (loaded.is_number() && !leadingZero) {
        if (loaded.is_number_integer()) {
            if (const auto whole = intFromText(text))
                return Json(*whole);
        }
        if (const auto real = finiteFromText(text))
            return Json(*real);
    }
    return Json(text);
}

Json writeId(const Json& loaded, const std::optional<qint64>& now)
{
    // A value that reads as none, such as true, is kept until an id is set.
    if (readId(loaded) == now)
        return loaded;
    if (!now)
        return Json(nullptr);
    if (loaded.is_string())
        return Json(std::to_string(*now));
    return Json(*now);
}

Json writeDay(const Json& loaded, const std::optional<QDate>& now)
{
    if (readDay(loaded) == now)
        return loaded;
    return now ? Json(ymd(*now).toStdString()) : Json(nullptr);
}

Json writeFlag(const Json& loaded, bool now)
{
    // For false, a loaded null or 1 goes back as it is.
    if (readFlag(loaded) == now)
        return loaded;
    return Json(now);
}

Json formText(const QString& value)
{
    return Json(value.toStdString());
}

Json formId(const std::optional<qint64>& value)
{
    return Json(value.value_or(0));
}

Json formDay(const std::optional<QDate>& value)
{
    return value ? Json(ymd(*value).toStdString()) : Json(nullptr);
}

Json formFlag(bool value)
{
    return Json(value);
}

}  // namespace zorvane::typed
