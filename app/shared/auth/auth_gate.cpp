#include "shared/auth/auth_gate.h"

#include "core/session/session.h"
#include "core/support/async.h"
#include "shared/auth/auth_widgets.h"
#include "shared/auth/connect_screen.h"
#include "theme/keyboard.h"

#include <QTimer>
#include <QVBoxLayout>

namespace zorvane {

SpinnerPage::SpinnerPage(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground);
    setSurface(this, Surface::Page);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new ProgressRing(AuthMetrics::pageSpinnerSize, ColorRole::Primary, this), 0, Qt::AlignCenter);
}

AuthGate::AuthGate(Session* session, Options options, QWidget* parent)
    : QWidget(parent), session_(session), options_(std::move(options)), layout_(new QVBoxLayout(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    if (session_)
        connect(session_, &Session::changed, this, &AuthGate::rebuild);
    rebuild();
}

AuthGate::Decision AuthGate::decide(const Session& session, const QSet<QString>& allowedUserTypes)
{
    if (!session.ready())
        return Decision::Loading;
    if (!session.hasSchool())
        return Decision::Connect;
    if (!session.token())
        return Decision::Login;
    if (allowedUserTypes.contains(session.userType()))
        return Decision::Shell;
    return Decision::Refused;
}

AuthGate::Shown AuthGate::shownFor(Decision decision)
{
    switch (decision) {
    case Decision::Connect: return Shown::Connect;
    case Decision::Login: return Shown::Login;
    case Decision::Shell: return Shown::Shell;
    case Decision::Loading:
    case Decision::Refused: break;
    }
    return Shown::Spinner;
}

void AuthGate::rebuild()
{
    decision_ = session_ ? decide(*session_, options_.allowedUserTypes) : Decision::Loading;
    if (decision_ == Decision::Refused) {
        // After the current frame; a sign-out does nothing once the token is gone, so only the
        // first of several scheduled ones acts.
        QPointer<Session> session = session_;
        const QString message = options_.deniedMessage;
        QTimer::singleShot(0, session_, [session, message] {
            if (session)
                runDetached(session->signOut(message));
        });
    }

    const Shown shown = shownFor(decision_);
    if (shown == shown_ && current_)
        return;  // the same screen keeps its state
    // Where the window's keyboard stands before the screen it may stand on goes: on this gate,
    // on the screen going away, or nowhere yet.
    QWidget* held = window() ? window()->focusWidget() : nullptr;
    const bool keyboardHere = hasFocus() || !held || held == this || isAncestorOf(held);
    if (current_) {
        // It may be the sender of what led here ("Change", a sign-in's reply): delete it
        // once control is back in the event loop.
        layout_->removeWidget(current_);
        current_->hide();
        current_->deleteLater();
    }
    shown_ = shown;
    current_ = make(shown);
    layout_->addWidget(current_);
    current_->show();
    // The keyboard starts on the first control of what is shown (the school code, the user
    // name, the first stop of the signed-in frame once it is there), never on a bare container.
    // Also while the window is not active (a sign-out from the account menu is done once the
    // menu has closed, and the window may get its activation back only later): the window then
    // gives the keyboard back to this first control, not to one of the screen that went away.
    if (keyboardHere || (window() && window()->isActiveWindow()))
        keys::focusFirstStop(current_);
}

QWidget* AuthGate::make(Shown shown)
{
    switch (shown) {
    case Shown::Connect: return new ConnectScreen(session_, options_.connectStyle, this);
    case Shown::Login: return new LoginScreen(session_, options_.loginScreen, this);
    case Shown::Shell:
        if (options_.shellBuilder) {
            if (QWidget* shell = options_.shellBuilder(*session_)) {
                shell->setParent(this);
                return shell;
            }
        }
        break;
    case Shown::None:
    case Shown::Spinner: break;
    }
    return new SpinnerPage(this);
}

}  // namespace zorvane
