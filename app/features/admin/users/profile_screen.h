#pragma once
// The signed-in user's own account at "/profile": name, e-mail and phone, the password, the
// phone's confirmation by a one-time code and two-factor sign-in.

#include "core/endpoints/admin_api.h"
#include "core/http/errors.h"
#include "core/models/json.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/record_list.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace zorvane {

class RecordEditor;

class AppTextField;

// Said when a password change or a code sent whose answer was lost is checked: no read shows
// either, so the change stays held.
inline const QString kPasswordCannotTell = QStringLiteral(
    "Whether the password was changed cannot be told: no page shows a password. The next sign-in tells which "
    "one holds; change it again only after that.");
inline const QString kCodeCannotTell = QStringLiteral(
    "Whether the code was sent cannot be told: no page shows a code sent. Open the page again to ask for a code; "
    "a new code replaces any sent before.");

class ProfileScreen : public QWidget {
    Q_OBJECT
public:
    explicit ProfileScreen(QWidget* parent = nullptr);

    bool isLoaded() const;
    std::optional<QString> loadError() const;

protected:
    void start();

private:
    // The cards, top to bottom: the own record, the password change, two-factor sign-in.
    QWidget* profileCard();
    QWidget* passwordCard();
    QWidget* twoFactorCard();
    // The own record's read and save, and the password change's.
    RecordEditorOptions profileOptions();
    RecordEditorOptions passwordOptions();
    // Reads the own record; answers how to show it.
    QCoro::Task<std::function<void()>> load();
    QCoro::Task<void> verify(QString type, bool twoFa);
    void refresh();
    void showErrors();

    // Shared with the requests under way, which may outlive the screen.
    PageApi api_;
    Json profile_ = Json::object();
    FieldErrors profileErrors_;
    FieldErrors passwordErrors_;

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
    // The own record, and the password change beside it.
    RecordEditor* profileEditor_ = nullptr;
    RecordEditor* passwordEditor_ = nullptr;
    PageStart pageStart_{this, api_, [this] { start(); }};
};

}  // namespace zorvane
