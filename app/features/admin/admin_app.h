#pragma once
// The root of the application's UI: it owns, for the whole run, the session, the router and
// the theme-mode controller, makes the session and the controller findable from every widget
// below it, follows the light or dark choice (cross-fading over 200 ms), and shows the router's
// view: every page behind the authentication gate, inside the shell.

#include "shared/auth/auth_gate.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <memory>


namespace zorvane {

class Router;
class RouterView;
class SecureStore;
class Session;
class ThemeModeController;

class AdminApp : public QWidget {
    Q_OBJECT
public:
    static constexpr int kThemeAnimationMs = 200;

    // The store keeps the session and the per-user choices: the operating system's protected
    // store in the application, a memory store in tests.
    explicit AdminApp(std::shared_ptr<SecureStore> store, QWidget* parent = nullptr);
    ~AdminApp() override;

    Session* session() const { return session_; }
    Router* router() const { return router_; }
    ThemeModeController* themeMode() const { return themeMode_; }
    RouterView* view() const { return view_; }
    // The gate of the shell route while it is shown.
    AuthGate* gate() const { return gate_; }
    // The snapshot of the old look fading out after a change of theme; nullptr when none.
    QLabel* themeFade() const { return fade_; }

protected:
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    // Closing the window with unsaved edits asks first.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeGate(Router& router);
    void applyThemeMode(bool animate);

    Session* session_;
    Router* router_;
    ThemeModeController* themeMode_;
    RouterView* view_;
    QPointer<AuthGate> gate_;
    QPointer<QLabel> fade_;
    QPointer<QWidget> watchedWindow_;
    bool closingAnswered_ = false;  // the user chose "Discard": the next close goes through
};

}  // namespace zorvane
