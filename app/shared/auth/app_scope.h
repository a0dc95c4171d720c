#pragma once
// The two objects that live as long as the application, the session and the theme-mode
// controller, made findable from every widget below the root that provides them. The root
// owns them; a widget that wants to follow one connects to its changed() signal.

class QObject;
class QWidget;

namespace zorvane {

class Session;
class ThemeModeController;

namespace AppScope {
void provide(QWidget* root, Session* session, ThemeModeController* themeMode);
// The nearest provided one at or above the widget; nullptr outside the root or once gone.
Session* sessionOf(const QWidget* widget);
ThemeModeController* themeModeOf(const QWidget* widget);
}  // namespace AppScope

}  // namespace zorvane
