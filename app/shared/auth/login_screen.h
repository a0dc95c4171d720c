/*
 * Declares the sign-in form and the texts an application supplies for it. The caller fills a
 * LoginScreenOptions and passes it with a session that the screen watches but does not own. The
 * accessors expose state and widgets for reading, while sign-in, forgetting the school and the
 * password toggle start from the screen's own controls.
 */
#pragma once
// The screen shown while a school is known but nobody is signed in: user name and password,
// why the last sign-in ended, the school signed in to, and "Change" to forget that school.

#include "shared/auth/auth_style.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

namespace zorvane {

class AppTextField;
class AuthLayout;
class BusyButton;
class NoticeBanner;
class Session;

// The screen passes these texts on without calling translate(), so the caller supplies them in the
// language to be shown.
struct LoginScreenOptions {
    QString title{};
    QString subtitle{};
    QString footer{};
    QString userNameLabel{};
    // Shown under the check of the user name when that is empty or only spaces.
    QString userNameMessage{};
    AuthStyle style = AuthStyle::Clean;
};

class LoginScreen : public QWidget {
    Q_OBJECT
public:
    static const QString kEnterPassword;  // "Enter your password"

    LoginScreen(Session* session, LoginScreenOptions options, QWidget* parent = nullptr);

    const LoginScreenOptions& options() const { return options_; }
    bool isBusy() const { return busy_; }
    bool isPasswordHidden() const { return hidePassword_; }
    const std::optional<QString>& errorText() const { return error_; }

    AuthLayout* layoutView() const { return layout_; }
    NoticeBanner* sessionBanner() const { return sessionBanner_; }
    NoticeBanner* errorBanner() const { return errorBanner_; }
    QWidget* schoolBox() const { return schoolBox_; }
    QLabel* schoolLabel() const { return schoolLabel_; }
    QPushButton* changeButton() const { return change_; }
    AppTextField* userNameField() const { return userName_; }
    AppTextField* passwordField() const { return password_; }
    QToolButton* visibilityButton() const { return visibility_; }
    BusyButton* signInButton() const { return button_; }
    QLabel* footerLabel() const { return footer_; }

private:
    void submit();
    QCoro::Task<void> signIn(QString userName, QString password);
    void forgetSchool();
    void togglePassword();
    void refresh();

    // Becomes null when the session is destroyed, so each use tests it first.
    QPointer<Session> session_;
    LoginScreenOptions options_;
    // The widgets are made once in the constructor and not replaced; the parent tree, not this
    // class, deletes them.
    AuthLayout* layout_;
    NoticeBanner* sessionBanner_;
    NoticeBanner* errorBanner_;
    QWidget* schoolBox_;
    QLabel* schoolLabel_;
    QPushButton* change_;
    AppTextField* userName_;
    AppTextField* password_;
    QToolButton* visibility_;
    BusyButton* button_;
    QLabel* footer_;
    // True from the start of a sign-in until its answer; meanwhile submit() and forgetSchool()
    // return at once.
    bool busy_ = false;
    bool hidePassword_ = true;
    // The last attempt's failure; empty before the first attempt and while one runs.
    std::optional<QString> error_;
};

}  // namespace zorvane
