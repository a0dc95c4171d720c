/*
 * Collects a user name and password, hands them to the session and shows what comes of it. Enter
 * in the password and the button both reach submit(), which validates and starts signIn() as a
 * detached coroutine; "Change" reaches forgetSchool(). State lives in busy_, error_, hidePassword_
 * and the session, and refresh() turns it into what the widgets show. It runs after each local
 * change and on Session::changed, so code that alters one of those members has to call it
 * afterwards.
 */
#include "shared/auth/login_screen.h"
#include "shared/admin_ui/outside_text.h"

#include "core/http/errors.h"
#include "core/session/session.h"
#include "core/support/async.h"
#include "core/support/strings.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/auth/auth_layout.h"
#include "shared/auth/auth_widgets.h"
#include "theme/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace zorvane {

// Kept untranslated; translate() is applied when the check fails.
const QString LoginScreen::kEnterPassword = QStringLiteral("Enter your password");

namespace {

// What the school box shows. The name is what the server claims; over plain http anyone on
// the way could claim it, so its address is shown too, before a password goes to it.
QString schoolShown(const QString& name, const QString& server)
{
    if (name.isEmpty())
        return server;
    if (QUrl(server).scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        return name + QLatin1Char('\n') + server;
    return name;
}

}  // namespace

LoginScreen::LoginScreen(Session* session, LoginScreenOptions options, QWidget* parent)
    : QWidget(parent), session_(session), options_(std::move(options))
{
    sessionBanner_ = new NoticeBanner(QString(), Tone::Warning);
    errorBanner_ = new NoticeBanner(QString(), Tone::Danger);

    // The school box: icon, the school's name (its address when it has none) and "Change".
    schoolBox_ = new QWidget;
    schoolBox_->setAttribute(Qt::WA_StyledBackground);
    setSurface(schoolBox_, Surface::Card);
    auto* schoolIcon = new kit::IconView(QStringLiteral("school"), ColorRole::Primary, Metrics::fieldIconSize + 6, schoolBox_);
    schoolLabel_ = plainTextLabel(QString(), schoolBox_);
    kit::setText(schoolLabel_, TextRole::BodyLarge, ColorRole::OnSurface, 700);
    change_ = new QPushButton(translate(QStringLiteral("Change"), this), schoolBox_);
    setButtonKind(change_, ButtonKind::Text);
    connect(change_, &QPushButton::clicked, this, &LoginScreen::forgetSchool);
    auto* schoolRow = new QHBoxLayout(schoolBox_);
    schoolRow->setContentsMargins(Metrics::inputInset, Metrics::chipInset * 2, Metrics::chipInset * 2, Metrics::chipInset * 2);
    schoolRow->setSpacing(Metrics::inputInset);
    schoolRow->addWidget(schoolIcon, 0, Qt::AlignVCenter);
    schoolRow->addWidget(schoolLabel_, 1, Qt::AlignVCenter);
    schoolRow->addWidget(change_, 0, Qt::AlignVCenter);
    // The wrapper carries the gap below the box as a bottom margin, since the shared column has a
    // spacing of zero and the box's own margins lie inside its surface.
    auto* schoolBlock = new QWidget;
    auto* schoolBlockLayout = new QVBoxLayout(schoolBlock);
    schoolBlockLayout->setContentsMargins(0, 0, 0, AuthMetrics::blockGap);
    schoolBlockLayout->addWidget(schoolBox_);

    userName_ = new AppTextField(options_.userNameLabel);
    userName_->lineEdit()->setLeadingIcon(QStringLiteral("person"));
    userName_->lineEdit()->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    // A copy for the lambda to capture, so the check does not reach back into the screen.
    const QString userNameMessage = options_.userNameMessage;
    userName_->setCheck([userNameMessage](const std::optional<QString>& text) -> std::optional<QString> {
        if (!text || text->trimmed().isEmpty())
            return userNameMessage;
        return std::nullopt;
    });

    password_ = new AppTextField(translate(QStringLiteral("Password"), this));
    password_->lineEdit()->setLeadingIcon(QStringLiteral("lock"));
    password_->lineEdit()->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    password_->setCheck([this](const std::optional<QString>& text) -> std::optional<QString> {
        // Unlike the user name, the password is not trimmed: spaces may be part of it, so only an
        // empty one is rejected.
        if (!text || text->isEmpty())
            return translate(kEnterPassword, this);
        return std::nullopt;
    });
    visibility_ = new QToolButton;
    visibility_->setIconSize(QSize(Metrics::clearIconSize, Metrics::clearIconSize));
    password_->lineEdit()->setTrailingButton(visibility_);
    connect(visibility_, &QToolButton::clicked, this, &LoginScreen::togglePassword);

    // Enter in the user name moves on to the password; Enter in the password signs in.
    connect(userName_, &AppTextField::submitted, password_->lineEdit(), [this] { password_->lineEdit()->setFocus(); });
    connect(password_, &AppTextField::submitted, this, &LoginScreen::submit);

    button_ = new BusyButton(translate(QStringLiteral("Sign in"), this));
    connect(button_, &QPushButton::clicked, this, &LoginScreen::submit);

    auto* footerGap = new QWidget;
    footerGap->setFixedHeight(AuthMetrics::sectionGap);
    footer_ = plainTextLabel(options_.footer);
    footer_->setAlignment(Qt::AlignHCenter);
    setTextStyle(footer_, TextRole::BodyMedium);
    setTextColor(footer_, ColorRole::Muted);

    // The order of this list is the order on screen. A hidden banner takes no room in the layout,
    // so the school box moves up when there is nothing to report.
    layout_ = new AuthLayout(options_.style, options_.title, options_.subtitle, QStringLiteral("school"),
                             {sessionBanner_, errorBanner_, schoolBlock, userName_, password_, button_, footerGap, footer_},
                             this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(layout_);
    setFocusProxy(userName_->lineEdit());

    // The session's message and school can change while the screen is open, and this keeps both
    // current. A screen made without a session still works as a form, but submitting does nothing.
    if (session_)
        connect(session_, &Session::changed, this, &LoginScreen::refresh);
    refresh();
}

void LoginScreen::submit()
{
    // Enter in the password field stays live while a sign-in runs; a second sign-in must not
    // start beside the first.
    if (busy_)
        return;
    // Both fields are validated before either result is tested. Joining the calls with && would
    // skip the second after a failure, and a user who left both empty would see one message at a
    // time.
    const bool nameValid = userName_->validate();
    const bool passwordValid = password_->validate();
    if (!nameValid || !passwordValid)
        return;
    runDetached(signIn(userName_->text(), password_->text()));
}

// Both strings are taken by value because the coroutine may outlive the caller's copies. It runs
// at once up to its first suspension, so busy_ is set before submit() returns and the guard there
// already holds.
QCoro::Task<void> LoginScreen::signIn(QString userName, QString password)
{
    QPointer<LoginScreen> self(this);
    QPointer<Session> session = session_;
    // Checked before busy_ is set; otherwise the button would stay disabled with no answer to
    // release it.
    if (!session)
        co_return;  // nothing to ask; the screen stays usable
    busy_ = true;
    // The previous failure goes away as the new attempt starts, so an old message is not taken for
    // the new answer.
    error_.reset();
    refresh();
    QCoro::Task<void> action = session->signIn(std::move(userName), std::move(password));
    const std::optional<QString> failure = co_await failureOf(std::move(action));
    // The screen can be destroyed while the session works, for instance when another one takes its
    // place. No member may be touched before this check.
    if (!self)
        co_return;
    error_ = failure;
    busy_ = false;
    refresh();
}

void LoginScreen::forgetSchool()
{
    // The school must not change under a running sign-in. refresh() also disables the button, but
    // this guard holds whatever the button's state.
    if (busy_ || !session_)
        return;
    // Nothing is awaited here; what changes in the session reaches the screen through
    // Session::changed.
    runDetached(session_->forgetSchool());
}

void LoginScreen::togglePassword()
{
    hidePassword_ = !hidePassword_;
    refresh();
}

// Writes derived state only and leaves the typed text alone, so a session change in the middle of
// typing loses nothing. The two banners are independent: the session's message and the error of
// the last attempt can show together.
void LoginScreen::refresh()
{
    const std::optional<QString> message = session_ ? session_->message() : std::nullopt;
    sessionBanner_->setText(message.value_or(QString()));
    sessionBanner_->setVisible(message.has_value());
    errorBanner_->setText(error_.value_or(QString()));
    errorBanner_->setVisible(error_.has_value());

    // Without a session the label keeps its last text.
    if (session_)
        schoolLabel_->setText(schoolShown(session_->schoolName(), session_->server()));
    change_->setEnabled(!busy_);
    button_->setBusy(busy_);

    password_->lineEdit()->setEchoMode(hidePassword_ ? QLineEdit::Password : QLineEdit::Normal);
    // Icon and tooltip name what a click will do, not the present state: while the password is
    // hidden they offer to show it.
    const QString icon = hidePassword_ ? QStringLiteral("visibility") : QStringLiteral("visibility_off");
    visibility_->setIcon(materialIcon(icon, ColorRole::Muted, Metrics::clearIconSize));
    setPlainToolTip(visibility_, translate(hidePassword_ ? QStringLiteral("Show password") : QStringLiteral("Hide password"), this));
    // The button has only an icon, so the tooltip text is also its accessible name and has to be
    // set first.
    visibility_->setAccessibleName(visibility_->toolTip());
    // A QIcon made from a pixmap does not tell which symbol it holds; the property keeps the name
    // readable from outside.
    visibility_->setProperty("iconName", icon);
}

}  // namespace zorvane
