#include "shared/auth/app_scope.h"

#include "core/session.h"
#include "core/theme_mode.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace zorvane {

namespace {
constexpr const char* kSessionProperty = "zorvane_session";
constexpr const char* kThemeModeProperty = "zorvane_themeMode";

QObject* find(const QWidget* widget, const char* property)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(property);
        if (value.isValid())
            return value.value<QPointer<QObject>>().data();
    }
    return nullptr;
}
}  // namespace

void AppScope::provide(QWidget* root, Session* session, ThemeModeController* themeMode)
{
    root->setProperty(kSessionProperty, QVariant::fromValue(QPointer<QObject>(session)));
    root->setProperty(kThemeModeProperty, QVariant::fromValue(QPointer<QObject>(themeMode)));
}

Session* AppScope::sessionOf(const QWidget* widget) { return qobject_cast<Session*>(find(widget, kSessionProperty)); }

ThemeModeController* AppScope::themeModeOf(const QWidget* widget)
{
    return qobject_cast<ThemeModeController*>(find(widget, kThemeModeProperty));
}

}  // namespace zorvane
