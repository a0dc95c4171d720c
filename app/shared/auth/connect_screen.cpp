/*
 * Lets the user name a school and passes the text to the session. Enter in the field and the
 * button both lead to go(), which validates and starts connectTo() as a detached coroutine. That
 * coroutine keeps its state in busy_ and error_ and calls refresh() after changing them, which
 * brings the banner and the button in line. The screen does not listen to the session's changes,
 * so refresh() runs only at construction and around an attempt.
 */
#include "shared/auth/connect_screen.h"

#include "core/http/errors.h"
#include "core/session/session.h"
#include "core/support/async.h"
#include "core/support/strings.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/auth/auth_layout.h"
#include "shared/auth/auth_widgets.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace zorvane {

// Kept untranslated; translate() is applied when the check fails.
const QString ConnectScreen::kEnterCode = QStringLiteral("Type your school code");

namespace {

// Shows the example only while the label sits at the top edge, so the two never overlap.
class HintWhileFocused : public QObject {
public:
    // The edit is the parent of this filter and deletes it, so the caller keeps no pointer and
    // edit_ stays valid for the filter's working life.
    HintWhileFocused(QLineEdit* edit, QString hint) : QObject(edit), edit_(edit), hint_(std::move(hint))
    {
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn)
            edit_->setPlaceholderText(hint_);
        else if (event->type() == QEvent::FocusOut)
            edit_->setPlaceholderText(QString());
        // False passes the event on; returning true would keep focus changes from the edit itself.
        return false;
    }

private:
    QLineEdit* edit_;
    QString hint_;
};

}  // namespace

ConnectScreen::ConnectScreen(Session* session, AuthStyle style, QWidget* parent) : QWidget(parent), session_(session)
{
    banner_ = new NoticeBanner(QString(), Tone::Danger);
    banner_->hide();

    input_ = new AppTextField(translate(QStringLiteral("School code or web address"), this));
    FieldLineEdit* edit = input_->lineEdit();
    edit->setLeadingIcon(QStringLiteral("location_on"));
    edit->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    new HintWhileFocused(edit, translate(QStringLiteral("e.g. DEMO or school.example.com"), this));
    input_->setCheck([this](const std::optional<QString>& text) -> std::optional<QString> {
        // Trimming is for the test only: three spaces count as missing, while " DEMO" passes.
        if (!text || text->trimmed().isEmpty())
            return translate(kEnterCode, this);
        return std::nullopt;
    });
    connect(input_, &AppTextField::submitted, this, &ConnectScreen::go);

    button_ = new BusyButton(translate(QStringLiteral("Continue"), this));
    connect(button_, &QPushButton::clicked, this, &ConnectScreen::go);

    help_ = plainTextLabel(translate(QStringLiteral("Don't know your school code? Ask the school office, or open your "
                                                    "school's website and look for \u201cGet the app\u201d."),
                                     this));
    help_->setAlignment(Qt::AlignHCenter);
    setTextStyle(help_, TextRole::BodyMedium);
    setTextColor(help_, ColorRole::Muted);

    auto* buttonGap = new QWidget;
    buttonGap->setFixedHeight(AuthMetrics::sectionGap);
    auto* helpGap = new QWidget;
    helpGap->setFixedHeight(AuthMetrics::sectionGap);

    layout_ = new AuthLayout(style, translate(QStringLiteral("Find your school"), this),
                             translate(QStringLiteral("Connect once, then sign in with the user name the school gave you."), this),
                             QStringLiteral("school"), {banner_, input_, buttonGap, button_, helpGap, help_}, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(layout_);
    // Giving focus to the screen puts the cursor in the code field.
    setFocusProxy(edit);
    refresh();
}

void ConnectScreen::go()
{
    // One attempt at a time: a second one could finish first and be overwritten by the
    // older answer.
    if (busy_)
        return;
    if (!input_->validate())
        return;
    runDetached(connectTo(input_->text()));
}

// The text is taken by value because the coroutine may outlive the caller's string. A QCoro task
// runs at once up to its first suspension, so busy_ is already set when go() returns and a second
// Enter is turned away.
QCoro::Task<void> ConnectScreen::connectTo(QString text)
{
    QPointer<ConnectScreen> self(this);
    QPointer<Session> session = session_;
    // Checked before busy_ is set; otherwise the button would stay disabled with no answer to
    // release it.
    if (!session)
        co_return;  // nothing to ask; the screen stays usable
    busy_ = true;
    error_.reset();
    refresh();
    QCoro::Task<void> action = session->connectSchool(std::move(text));
    const std::optional<QString> failure = co_await failureOf(std::move(action));
    // The screen can be destroyed during the wait. The local guard tells, and no member may be
    // touched before this check.
    if (!self)
        co_return;
    error_ = failure;
    busy_ = false;
    refresh();
}

// The screen's own error comes first. The session's message fills the banner only when there is no
// such error and the session reports that its store refused.
void ConnectScreen::refresh()
{
    // After a "Change" the store would not forget, the user is told before connecting again.
    std::optional<QString> shown = error_;
    if (!shown && session_ && session_->storeRefused())
        shown = session_->message();
    banner_->setText(shown.value_or(QString()));
    banner_->setVisible(shown.has_value());
    button_->setBusy(busy_);
}

}  // namespace zorvane
