/*
 * Keeps the shell's context as a property on its root widget and finds it from any widget below by
 * climbing the parents.
 */
#include "core/shell_context.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace zorvane {

namespace {
constexpr const char* kContextProperty = "zorvane_shellContext";
}

ShellContext* ShellContext::of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(kContextProperty);
        if (value.isValid()) {
            QObject* owner = value.value<QPointer<QObject>>().data();
            // The nearest property decides: a destroyed owner, or one that is no ShellContext,
            // gives nullptr without looking further up.
            return dynamic_cast<ShellContext*>(owner);
        }
    }
    return nullptr;
}

void ShellContext::provide(QWidget* widget, QObject* owner)
{
    widget->setProperty(kContextProperty, QVariant::fromValue(QPointer<QObject>(owner)));
}

}  // namespace zorvane
