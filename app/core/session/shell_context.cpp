/*
 * Attaches a ShellContext to a widget tree; storing it and searching upwards are left to the
 * widget_scope helpers.
 */
#include "core/session/shell_context.h"

#include "core/session/widget_scope.h"

namespace zorvane {

namespace {
constexpr const char* kContextProperty = "zorvane_shellContext";
}

ShellContext* ShellContext::of(const QWidget* widget)
{
    // A cross-cast from QObject; nullptr stays nullptr.
    return dynamic_cast<ShellContext*>(providedInScope(widget, kContextProperty));
}

void ShellContext::provide(QWidget* widget, QObject* owner) { provideInScope(widget, kContextProperty, owner); }

}  // namespace zorvane
