/*
 * Returns the given text untouched; the widget passed as context is ignored.
 */
#include "core/support/strings.h"

namespace zorvane {

QString translate(const QString& text, const QWidget*) { return text; }

}  // namespace zorvane
