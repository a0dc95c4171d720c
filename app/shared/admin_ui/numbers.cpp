/*
 * Trims the text, then leaves the whole parsing to finiteFromText.
 */
#include "shared/admin_ui/numbers.h"

#include "core/models/json_values.h"

namespace zorvane {

std::optional<double> typedNumber(const QString& text)
{
    return finiteFromText(text.trimmed().toStdString());
}

}  // namespace zorvane
