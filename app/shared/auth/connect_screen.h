#pragma once
// The screen shown while no school server is known: the user types a school code, a web
// address or the text of the school's QR code, and the session finds and keeps the school.

#include "shared/auth/auth_style.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;

namespace zorvane {

class AppTextField;
class AuthLayout;
class BusyButton;
class NoticeBanner;
class Session;

class ConnectScreen : public QWidget {
    Q_OBJECT
public:
    static const QString kEnterCode;  // "Type your school code"

    explicit ConnectScreen(Session* session, AuthStyle style = AuthStyle::Clean, QWidget* parent = nullptr);

    bool isBusy() const { return busy_; }
    const std::optional<QString>& errorText() const { return error_; }

    AuthLayout* layoutView() const { return layout_; }
    NoticeBanner* errorBanner() const { return banner_; }
    AppTextField* input() const { return input_; }
    BusyButton* continueButton() const { return button_; }
    QLabel* helpLabel() const { return help_; }

private:
    void go();
    QCoro::Task<void> connectTo(QString text);
    void refresh();

    QPointer<Session> session_;
    AuthLayout* layout_;
    NoticeBanner* banner_;
    AppTextField* input_;
    BusyButton* button_;
    QLabel* help_;
    bool busy_ = false;
    std::optional<QString> error_;
};

}  // namespace zorvane
