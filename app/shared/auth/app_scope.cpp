/*
 * Provides the session and the theme-mode controller at a root widget, each under its own key, and
 * finds them again from a widget by the same key.
 */
#include "shared/auth/app_scope.h"

#include "core/session/session.h"
#include "core/session/theme_mode.h"
#include "core/session/widget_scope.h"

#include <QWidget>

namespace zorvane {

namespace {
constexpr const char* kSessionProperty = "zorvane_session";
constexpr const char* kThemeModeProperty = "zorvane_themeMode";
}  // namespace

void AppScope::provide(QWidget* root, Session* session, ThemeModeController* themeMode)
{
    provideInScope(root, kSessionProperty, session);
    provideInScope(root, kThemeModeProperty, themeMode);
}

Session* AppScope::sessionOf(const QWidget* widget)
{
    // The lookup gives a plain object; the cast answers nullptr for none or for another type.
    return qobject_cast<Session*>(providedInScope(widget, kSessionProperty));
}

ThemeModeController* AppScope::themeModeOf(const QWidget* widget)
{
    return qobject_cast<ThemeModeController*>(providedInScope(widget, kThemeModeProperty));
}

}  // namespace zorvane
