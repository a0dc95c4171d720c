#pragma once
// What stands between the routed pages and everyone who may not see them. On every change of
// the session it decides: a spinner while the stored values load, the connect screen while
// no school is known, the login screen while nobody is signed in, the shell for a signed-in
// user of an allowed type, and otherwise a sign-out with the refusal message.

#include "shared/auth/auth_style.h"
#include "shared/auth/login_screen.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace zorvane {

class Session;

// A plain page with a centred circular progress indicator.
class SpinnerPage : public QWidget {
    Q_OBJECT
public:
    explicit SpinnerPage(QWidget* parent = nullptr);
};

class AuthGate : public QWidget {
    Q_OBJECT
public:
    enum class Decision { Loading, Connect, Login, Shell, Refused };
    using ShellBuilder = std::function<QWidget*(Session&)>;

    struct Options {
        QSet<QString> allowedUserTypes{};
        // Makes the screen of a signed-in user of an allowed type; called each time the gate
        // starts showing it.
        ShellBuilder shellBuilder{};
        LoginScreenOptions loginScreen{};
        AuthStyle connectStyle = AuthStyle::Clean;
        QString deniedMessage{};
    };

    AuthGate(Session* session, Options options, QWidget* parent = nullptr);

    // The decision for a session, in this order: not ready, no school, no token, an allowed
    // user type (exact comparison), else refused.
    static Decision decide(const Session& session, const QSet<QString>& allowedUserTypes);

    Decision decision() const { return decision_; }
    // The widget shown now (spinner page, connect screen, login screen or the shell).
    QWidget* current() const { return current_; }

private:
    enum class Shown { None, Spinner, Connect, Login, Shell };
    static Shown shownFor(Decision decision);
    void rebuild();
    QWidget* make(Shown shown);

    QPointer<Session> session_;
    Options options_;
    QVBoxLayout* layout_;
    QPointer<QWidget> current_;
    Shown shown_ = Shown::None;
    Decision decision_ = Decision::Loading;
};

}  // namespace zorvane
