#include "features/admin/admin_app.h"

#include "core/session/session.h"
#include "core/session/theme_mode.h"
#include "core/support/async.h"
#include "features/admin/admin_shell.h"
#include "features/admin/route_table.h"
#include "features/admin/router.h"
#include "shared/admin_ui/first_paint.h"
#include "shared/auth/app_scope.h"
#include "shared/auth/auth_gate.h"
#include "theme/fonts.h"
#include "theme/keyboard.h"
#include "theme/theme.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace zorvane {

namespace {
const QSet<QString> kAllowedUserTypes{QStringLiteral("Admin")};
const QString kDenied = QStringLiteral("The admin app is for school staff only.");

LoginScreenOptions adminLoginScreen()
{
    return {QStringLiteral("School admin"), QStringLiteral("Sign in to manage students, fees, attendance and notices."),
            QStringLiteral("Forgot your password? Please contact your system administrator."), QStringLiteral("User name"),
            QStringLiteral("Enter your user name"), AuthStyle::Clean};
}
}  // namespace

AdminApp::AdminApp(std::shared_ptr<SecureStore> store, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("appRoot"));
    setWindowTitle(QStringLiteral("School Admin"));

    // The session first, its stored values loading without waiting; then the router (and with
    // it the route table); then the theme-mode controller, following the system at first.
    // The values are read once the first frame is up (the gate shows its spinner meanwhile):
    // reaching the protected store may start a D-Bus session and a keyring daemon, and none of
    // that may compete with the first frame. That frame has no text and needs no style sheet,
    // so the shipped fonts (loading on a thread since the start) and the sheet (held back for
    // it) are waited for and put on first, before anything else can show.
    session_ = new Session(store, this);
    runAfterFirstPaint(this, [session = QPointer<Session>(session_)] {
        waitForBundledFonts();
        AdminTheme::instance().releaseStyleSheet();
        if (session)
            runDetached(session->load());
    });
    router_ = new Router(adminPages(), this);
    themeMode_ = new ThemeModeController(store, this);
    AppScope::provide(this, session_, themeMode_);
    router_->provideTo(this);

    applyThemeMode(false);
    connect(themeMode_, &ThemeModeController::changed, this, [this] { applyThemeMode(true); });

    view_ = new RouterView(router_, [this](Router& router) { return makeGate(router); }, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
}

AdminApp::~AdminApp()
{
    // The routed screens go first; then the router, the session and the controller.
    delete view_;
    delete router_;
    delete session_;
    delete themeMode_;
}

QWidget* AdminApp::makeGate(Router& router)
{
    AuthGate::Options options;
    options.allowedUserTypes = kAllowedUserTypes;
    options.loginScreen = adminLoginScreen();
    options.connectStyle = AuthStyle::Clean;
    options.deniedMessage = kDenied;
    QPointer<Router> routerRef(&router);
    QPointer<ThemeModeController> themeMode = themeMode_;
    options.shellBuilder = [routerRef, themeMode](Session& session) -> QWidget* {
        if (!routerRef)
            return nullptr;
        AdminShellArgs args;
        args.session = &session;
        args.themeMode = themeMode;
        args.path = routerRef->location().path;
        args.pages = routerRef->pages();
        args.child = [routerRef] { return routerRef ? new PageNavigator(routerRef) : new QWidget; };
        args.navigate = [routerRef](const QString& location) {
            if (routerRef)
                routerRef->go(location);
        };
        auto* shell = new AdminShell(std::move(args));
        QObject::connect(routerRef, &Router::changed, shell, [shell, routerRef] {
            if (routerRef)
                shell->setPath(routerRef->location().toString());  // the query tells single reports apart
        });
        return shell;
    };
    auto* gate = new AuthGate(session_, std::move(options));
    gate_ = gate;

    // A sign-out or a change of school leaves nothing of the previous user's navigation: the
    // next person starts at "/" with nothing to go back to, and no record id of one school
    // reaches another. Connected after the gate, so the shell is already on its way out.
    struct Seen {
        bool signedIn;
        QString school;
    };
    auto seen = std::make_shared<Seen>(Seen{session_->token().has_value(), session_->server()});
    connect(session_, &Session::changed, gate, [session = session_, routerRef, seen] {
        const bool signedIn = session->token().has_value();
        const QString school = session->server();
        const bool left = (seen->signedIn && !signedIn) || (!seen->school.isEmpty() && school != seen->school);
        *seen = {signedIn, school};
        if (left && routerRef && (routerRef->canPop() || routerRef->location().toString() != QStringLiteral("/")))
            routerRef->go(QStringLiteral("/"), Router::Edits::Drop);
    });
    return gate;
}

bool AdminApp::event(QEvent* event)
{
    // The window the root is shown in (the host's main window, or the root itself) closes
    // only once unsaved edits have been asked about.
    if ((event->type() == QEvent::ParentChange || event->type() == QEvent::Show) && window() != watchedWindow_) {
        if (watchedWindow_)
            watchedWindow_->removeEventFilter(this);
        watchedWindow_ = window();
        watchedWindow_->installEventFilter(this);
    }
    return QWidget::event(event);
}

bool AdminApp::focusNextPrevChild(bool next)
{
    // A page's control disabled while it runs (Save, Search) keeps the focus: Qt would send it
    // on to the next control, a campus drop-down that an arrow key switches.
    if (keys::holdsFocusWhileDisabled())
        return true;
    return QWidget::focusNextPrevChild(next);
}

bool AdminApp::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Close || watched != watchedWindow_ || closingAnswered_ || !router_->hasUnsavedEdits())
        return QWidget::eventFilter(watched, event);
    event->ignore();
    const QPointer<AdminApp> self(this);
    const QPointer<QWidget> window = watchedWindow_;
    router_->leaveAll([self, window] {
        if (!self || !window)
            return;
        self->closingAnswered_ = true;
        window->close();
        if (self)
            self->closingAnswered_ = false;
    });
    return true;
}

void AdminApp::applyThemeMode(bool animate)
{
    AdminTheme& theme = AdminTheme::instance();
    Brightness target = theme.platformIsDark() ? Brightness::Dark : Brightness::Light;
    if (themeMode_->mode() == ThemeMode::Light)
        target = Brightness::Light;
    else if (themeMode_->mode() == ThemeMode::Dark)
        target = Brightness::Dark;
    if (theme.brightness() == target)
        return;

    if (animate && isVisible() && !size().isEmpty()) {
        // The old look, captured before the switch, fades out over the new one. The widgets
        // below stay as they are: nothing is rebuilt but the colours.
        if (fade_)
            delete fade_;
        auto* fade = new QLabel(this);
        fade->setPixmap(grab());
        fade->setGeometry(rect());
        fade->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* opacity = new QGraphicsOpacityEffect(fade);
        opacity->setOpacity(1.0);
        fade->setGraphicsEffect(opacity);
        auto* animation = new QPropertyAnimation(opacity, "opacity", fade);
        animation->setDuration(kThemeAnimationMs);
        animation->setStartValue(1.0);
        animation->setEndValue(0.0);
        animation->setEasingCurve(QEasingCurve::Linear);
        connect(animation, &QPropertyAnimation::finished, fade, &QObject::deleteLater);
        fade->show();
        fade->raise();
        fade_ = fade;
        animation->start();
    }
    theme.setBrightness(target);
}

}  // namespace zorvane

#include "moc_admin_app.cpp"
