#pragma once
// The signed-in user's own account at "/profile": name, e-mail and phone, the password, the
// phone's confirmation by a one-time code and two-factor sign-in.

#include "core/endpoints/admin_api.h"
#include "core/http/errors.h"
#include "core/models/json.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace zorvane {

class UnsavedEdits;

class AppTextField;

class ProfileScreen : public QWidget {
    Q_OBJECT
public:
    explicit ProfileScreen(QWidget* parent = nullptr);

    bool isLoaded() const { return loaded_; }
    std::optional<QString> loadError() const { return error_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> load();
    QCoro::Task<void> save();
    QCoro::Task<void> changePassword();
    QCoro::Task<void> verify(QString type, bool twoFa);
    void refresh();
    void showErrors();

    bool started_ = false;
    std::optional<AdminApi> api_;
    Json profile_ = Json::object();
    FieldErrors profileErrors_;
    FieldErrors passwordErrors_;
    bool loaded_ = false;
    bool saving_ = false;
    bool changing_ = false;
    bool sending_ = false;  // a code is asked for, or held after its answer was lost
    std::optional<QString> error_;

    QLabel* errorLabel_;
    QProgressBar* progress_;
    QWidget* cards_;
    AppTextField* userName_;
    AppTextField* email_;
    AppTextField* phone_;
    QLabel* role_;
    AppTextField* current_;
    AppTextField* password_;
    AppTextField* confirm_;
    QLabel* phoneLine_;
    QLabel* statusLine_;
    QPushButton* save_;
    QPushButton* changeSave_;
    QPushButton* verify_;
    QPushButton* enable_;
    QPushButton* disable_;
    UnsavedEdits* edits_ = nullptr;
};

}  // namespace zorvane
