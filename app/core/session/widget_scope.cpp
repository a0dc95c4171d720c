/*
 * Stores an object as a dynamic property of a widget and finds it by walking up the parents.
 */
#include "core/session/widget_scope.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace zorvane {

void provideInScope(QWidget* widget, const char* name, QObject* object)
{
    widget->setProperty(name, QVariant::fromValue(QPointer<QObject>(object)));
}

QObject* providedInScope(const QWidget* widget, const char* name)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(name);
        // A destroyed object leaves a valid variant with a null pointer, so the search ends here.
        if (value.isValid())
            return value.value<QPointer<QObject>>().data();
    }
    return nullptr;
}

}  // namespace zorvane
