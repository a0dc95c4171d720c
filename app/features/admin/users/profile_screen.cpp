#include "features/admin/users/profile_screen.h"

#include "core/endpoints/users_api.h"
#include "core/models/json_values.h"
#include "core/support/async.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/save_merge.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/unsaved_edits.h"
#include "theme/theme.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <coroutine>
#include <memory>

namespace zorvane {

namespace {

constexpr double kProfileFieldWidth = 300;

AppTextField* profileField(const QString& label, const QString& objectName, bool hidden = false)
{
    auto* field = new AppTextField(label);
    field->setObjectName(objectName);
    if (hidden) {
        field->setSecret(true);
    }
    return field;
}

QLabel* profileLine(const QString& text = QString())
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

void profileShowError(AppTextField* field, const FieldErrors& errors, const QString& key)
{
    const QString message = fieldErrorFor(errors, key);
    field->setErrorText(message.isEmpty() ? std::nullopt : std::optional<QString>(message));
}

// The dialog that takes the one-time code; it closes with accept() once the server took it.
class ProfileCodeDialog : public QDialog {
public:
    ProfileCodeDialog(QWidget* parent, AdminApi api, QString type, bool twoFa)
        : QDialog(parent), api_(std::move(api)), type_(std::move(type)), twoFa_(twoFa)
    {
        setWindowTitle(QStringLiteral("TWO-FACTOR AUTHENTICATION"));
        setSurface(this, Surface::Dialog);
        auto* column = new QVBoxLayout(this);
        auto* title = profileLine(QStringLiteral("TWO-FACTOR AUTHENTICATION"));
        setTextStyle(title, TextRole::TitleMedium);
        column->addWidget(title);
        code_ = new AppTextField(QStringLiteral("Enter code you just received on your phone."));
        code_->setObjectName(QStringLiteral("code"));
        code_->setKeyboardKind(KeyboardKind::Number);
        code_->setPlaceholderText(QStringLiteral("Enter Token"));
        column->addWidget(code_);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        auto* close = new QPushButton(QStringLiteral("Close"));
        setButtonKind(close, ButtonKind::Text);
        save_ = new QPushButton(QStringLiteral("Save"));
        setButtonKind(save_, ButtonKind::Filled);
        buttons->addWidget(close);
        buttons->addWidget(save_);
        column->addLayout(buttons);
        connect(close, &QPushButton::clicked, this, &QDialog::reject);
        connect(save_, &QPushButton::clicked, this, [this] { runDetached(send()); });
    }

private:
    QCoro::Task<void> send()
    {
        const QPointer<ProfileCodeDialog> self(this);
        const AdminApi api = api_;
        const QString type = type_;
        const QString token = code_->text().trimmed();
        const bool twoFa = twoFa_;
        auto reply = std::make_shared<QString>();
        const ServerAction action = [api, type, token, twoFa, reply]() -> QCoro::Task<void> {
            AdminApi local = api;
            *reply = co_await local.users().verifyCode(type, token, twoFa);
        };
        QPushButton* save = save_;
        const auto busy = [save = QPointer<QPushButton>(save)](bool on) {
            if (save)
                save->setEnabled(!on);
        };
        GuardOptions options;
        options.holdIn = this;
        // Held on a lost answer until the profile has been read again.
        options.recheck = [api]() -> QCoro::Task<void> {
            AdminApi local = api;
            co_await local.users().myProfile();
        };
        // The snack shows in the window.
        const bool ok = co_await guarded(parentWidget(), busy, action, options);
        if (!ok || !self)
            co_return;  // refused: the dialog stays for another try
        showSnack(parentWidget(), *reply);
        accept();
    }

    AdminApi api_;
    QString type_;
    bool twoFa_;
    AppTextField* code_;
    QPushButton* save_;
};

}  // namespace

ProfileScreen::ProfileScreen(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Profile"));
    column->addWidget(page);
    errorLabel_ = dangerText(nullptr);
    errorLabel_->setObjectName(QStringLiteral("profileError"));
    page->addChild(errorLabel_);
    progress_ = progressLine(nullptr);
    page->addChild(progress_);

    cards_ = new QWidget;
    auto* cardColumn = new QVBoxLayout(cards_);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    page->addChild(cards_);

    // The own record. A new password is set only on the password card, which asks for the
    // current one.
    auto* profileForm = new QWidget;
    auto* profileGrid = new FormGrid(profileForm);
    userName_ = profileField(QStringLiteral("Username"), QStringLiteral("userName"));
    email_ = profileField(QStringLiteral("Email"), QStringLiteral("email"));
    phone_ = profileField(QStringLiteral("Phone"), QStringLiteral("phone"));
    for (AppTextField* field : {userName_, email_, phone_})
        profileGrid->addWidget(new FieldBox(kProfileFieldWidth, field));
    auto* roleBox = new QWidget;
    auto* roleColumn = new QVBoxLayout(roleBox);
    roleColumn->setContentsMargins(0, 0, 0, 0);
    auto* roleLabel = profileLine(QStringLiteral("Role"));
    roleLabel->setProperty("textStyle", QStringLiteral("fieldLabel"));
    role_ = profileLine();
    role_->setObjectName(QStringLiteral("role"));
    role_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    role_->setFocusPolicy(Qt::StrongFocus);
    roleLabel->setBuddy(role_);
    role_->setAccessibleName(QStringLiteral("Role"));
    roleColumn->addWidget(roleLabel);
    roleColumn->addWidget(role_);
    profileGrid->addWidget(new FieldBox(kProfileFieldWidth, roleBox));
    save_ = filledSaveButton(QStringLiteral("Save"));
    save_->setObjectName(QStringLiteral("profileSave"));
    connect(save_, &QPushButton::clicked, this, [this] {
        if (!saving_)
            runDetached(save());
    });
    cardColumn->addWidget(new SectionCard(QStringLiteral("Profile"), profileForm, save_));

    auto* passwordForm = new QWidget;
    auto* passwordGrid = new FormGrid(passwordForm);
    current_ = profileField(QStringLiteral("Current Password"), QStringLiteral("currentPassword"), true);
    password_ = profileField(QStringLiteral("New Password"), QStringLiteral("password"), true);
    confirm_ = profileField(QStringLiteral("Confirm New Password"), QStringLiteral("confirmPassword"), true);
    for (AppTextField* field : {current_, password_, confirm_})
        passwordGrid->addWidget(new FieldBox(kProfileFieldWidth, field));
    changeSave_ = filledSaveButton(QStringLiteral("Save"));
    changeSave_->setObjectName(QStringLiteral("passwordSave"));
    connect(changeSave_, &QPushButton::clicked, this, [this] {
        if (!changing_)
            runDetached(changePassword());
    });
    cardColumn->addWidget(new SectionCard(QStringLiteral("Password"), passwordForm, changeSave_));

    auto* twoFactor = new QWidget;
    auto* twoColumn = new QVBoxLayout(twoFactor);
    twoColumn->setContentsMargins(0, 0, 0, 0);
    auto* heading = profileLine(QStringLiteral("Phone No"));
    setTextStyle(heading, TextRole::LabelLarge);
    twoColumn->addWidget(heading);
    phoneLine_ = profileLine();
    phoneLine_->setObjectName(QStringLiteral("phoneLine"));
    statusLine_ = profileLine();
    statusLine_->setObjectName(QStringLiteral("statusLine"));
    twoColumn->addWidget(phoneLine_);
    twoColumn->addWidget(statusLine_);
    verify_ = new QPushButton(QStringLiteral("Verify"));
    enable_ = new QPushButton(QStringLiteral("Enable two-factor authentication"));
    disable_ = new QPushButton(QStringLiteral("Disable two-factor authentication"));
    for (QPushButton* button : {verify_, enable_, disable_}) {
        setButtonKind(button, ButtonKind::Outlined);
        auto* line = new QHBoxLayout;
        line->addWidget(button);
        line->addStretch(1);
        twoColumn->addLayout(line);
    }
    connect(verify_, &QPushButton::clicked, this, [this] { runDetached(verify(QStringLiteral("Phone"), false)); });
    connect(enable_, &QPushButton::clicked, this, [this] { runDetached(verify(QStringLiteral("TwoFA"), true)); });
    connect(disable_, &QPushButton::clicked, this, [this] { runDetached(verify(QStringLiteral("TwoFA"), false)); });
    cardColumn->addWidget(new SectionCard(QStringLiteral("Two Factor Authentication"), twoFactor));

    refresh();
    // What was typed and not saved asks before the page is left.
    edits_ = UnsavedEdits::comparing(this, [this] {
        return Json{{"userName", userName_->text().toStdString()}, {"email", email_->text().toStdString()},
                    {"phone", phone_->text().toStdString()},       {"current", current_->text().toStdString()},
                    {"password", password_->text().toStdString()}, {"confirm", confirm_->text().toStdString()}};
    });
}

void ProfileScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    if (AdminApi* shellApi = apiOf(this))
        api_ = *shellApi;
    runDetached(load());
}

void ProfileScreen::refresh()
{
    errorLabel_->setText(error_.value_or(QString()));
    errorLabel_->setVisible(error_.has_value());
    progress_->setVisible(!error_ && !loaded_);
    cards_->setVisible(!error_ && loaded_);
    role_->setText(asText(member(profile_, "role")));
    const QString phone = asText(member(profile_, "phone"));
    const bool confirmed = member(profile_, "phoneConfirmed") == Json(true);
    const bool twoFactor = member(profile_, "twoFactorEnabled") == Json(true);
    phoneLine_->setText(QStringLiteral("Phone: ") + (phone.isEmpty() ? QStringLiteral("-") : phone));
    statusLine_->setText(QStringLiteral("Status: ") + (confirmed ? QStringLiteral("Verified") : QStringLiteral("Not verified")));
    verify_->setVisible(!confirmed);
    verify_->setEnabled(!phone.isEmpty() && !sending_);
    enable_->setVisible(confirmed && !twoFactor);
    disable_->setVisible(confirmed && twoFactor);
    enable_->setEnabled(!sending_);
    disable_->setEnabled(!sending_);
    save_->setEnabled(!saving_);
    changeSave_->setEnabled(!changing_);
}

void ProfileScreen::showErrors()
{
    profileShowError(userName_, profileErrors_, QStringLiteral("userName"));
    profileShowError(email_, profileErrors_, QStringLiteral("email"));
    profileShowError(phone_, profileErrors_, QStringLiteral("phone"));
    profileShowError(current_, passwordErrors_, QStringLiteral("currentPassword"));
    profileShowError(password_, passwordErrors_, QStringLiteral("password"));
    profileShowError(confirm_, passwordErrors_, QStringLiteral("confirmPassword"));
}

namespace {

// The profile's own fields as the form sends them, trimmed as typed ones are.
Json profileValues(const Json& profile)
{
    return Json{{"userName", asText(member(profile, "userName")).trimmed().toStdString()},
                {"email", asText(member(profile, "email")).trimmed().toStdString()},
                {"phone", asText(member(profile, "phone")).trimmed().toStdString()}};
}

}  // namespace

QCoro::Task<void> ProfileScreen::load()
{
    Alive<ProfileScreen> self(this);
    std::optional<AdminApi> api = api_;
    Json reply;
    try {
        if (!api)
            throw ApiException(kGenericFailure);
        reply = co_await api->users().myProfile();
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        const auto* failure = dynamic_cast<const ApiException*>(&error);
        error_ = failure ? failure->message() : kGenericFailure;
        refresh();
        co_return;
    }
    if (!self)
        co_return;
    error_.reset();
    profile_ = reply.is_object() ? reply : Json::object();
    userName_->setText(asText(member(profile_, "userName")));
    email_->setText(asText(member(profile_, "email")));
    phone_->setText(asText(member(profile_, "phone")));
    loaded_ = true;
    refresh();
    edits_->settle();
}

QCoro::Task<void> ProfileScreen::save()
{
    Alive<ProfileScreen> self(this);
    profileErrors_.clear();
    showErrors();
    // The password keys stay empty here: a new password goes only with the current one.
    const Json mine = profileValues(Json{{"userName", userName_->text().trimmed().toStdString()},
                                         {"email", email_->text().trimmed().toStdString()},
                                         {"phone", phone_->text().trimmed().toStdString()}});
    const Json base = profileValues(profile_);
    const std::optional<AdminApi> api = api_;
    const QPointer<ProfileScreen> guard(this);
    // What went out, for the read that tells whether a save whose answer was lost was booked.
    const auto sent = std::make_shared<Json>(mine);
    const ServerAction action = [api, base, mine, guard, sent]() -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        if (!local)
            throw ApiException(kGenericFailure);
        // An administrator may have changed this account meanwhile: what the user left alone
        // goes back as the server holds it now.
        const Json fresh = co_await local->users().myProfile();
        if (!guard)
            throw SaveCancelled();
        const Json merged = co_await mergedForSave(guard.data(), base, mine, profileValues(fresh));
        *sent = merged;
        Json body = merged;
        body["password"] = "";
        body["confirmPassword"] = "";
        co_await local->users().saveMyProfile(body);
    };
    GuardOptions options;
    options.done = QStringLiteral("Profile Updated Successfully!!");
    options.onFieldErrors = [guard](const FieldErrors& errors) {
        if (!guard)
            return;
        guard->profileErrors_ = errors;
        guard->showErrors();
    };
    const std::function<void(bool)> busy = [guard](bool on) {
        if (!guard)
            return;
        guard->saving_ = on;
        guard->refresh();
    };
    // After an answer that was lost the profile is read again: shown when it holds what was
    // sent, while otherwise what was typed stays to be saved.
    options.recheck = [guard, api, sent]() -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        if (!local)
            throw ApiException(kGenericFailure);
        const Json fresh = co_await local->users().myProfile();
        if (!guard)
            co_return;
        if (profileValues(fresh) != *sent) {
            showSnack(guard, QStringLiteral("The profile was not changed."), true);
            co_return;
        }
        showSnack(guard, QStringLiteral("Profile Updated Successfully!!"));
        co_await guard->load();
    };
    const bool saved = co_await guarded(this, busy, action, options);
    if (saved && self)
        co_await load();
}

QCoro::Task<void> ProfileScreen::changePassword()
{
    Alive<ProfileScreen> self(this);
    passwordErrors_.clear();
    showErrors();
    const QString current = current_->text();
    const QString password = password_->text();
    const QString confirm = confirm_->text();
    const std::optional<AdminApi> api = api_;
    const ServerAction action = [api, current, password, confirm]() -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        if (!local)
            throw ApiException(kGenericFailure);
        co_await local->users().changePassword(confirm, current, password);
    };
    const QPointer<ProfileScreen> guard(this);
    GuardOptions options;
    options.done = QStringLiteral("Password changed successfully.");
    options.onFieldErrors = [guard](const FieldErrors& errors) {
        if (!guard)
            return;
        guard->passwordErrors_ = errors;
        guard->showErrors();
    };
    const std::function<void(bool)> busy = [guard](bool on) {
        if (!guard)
            return;
        guard->changing_ = on;
        guard->refresh();
    };
    // No read tells whether a password was changed: after an answer that was lost the change
    // stays held, and the user is told to open the page again and check.
    options.recheck = []() -> QCoro::Task<void> {
        throw ApiException(kNothingReadAgain);
        co_return;
    };
    const bool changed = co_await guarded(this, busy, action, options);
    if (!changed || !self)
        co_return;
    for (AppTextField* field : {current_, password_, confirm_})
        field->setText(QString());
    edits_->settle();
}

QCoro::Task<void> ProfileScreen::verify(QString type, bool twoFa)
{
    Alive<ProfileScreen> self(this);
    const std::optional<AdminApi> api = api_;
    if (!api)
        co_return;
    auto reply = std::make_shared<QString>();
    const ServerAction action = [api, type, reply]() -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        *reply = co_await local->users().sendCode(type);
    };
    const auto busy = [self](bool on) {
        if (!self)
            return;
        self->sending_ = on;
        self->refresh();
    };
    GuardOptions options;
    // Held on a lost answer until the profile has been read again.
    options.recheck = recheckThrough(this, &ProfileScreen::load, &ProfileScreen::error_);
    const bool sent = co_await guarded(this, busy, action, options);
    if (!sent || !self)
        co_return;
    showSnack(this, *reply);
    QPointer<ProfileCodeDialog> dialog = new ProfileCodeDialog(window(), *api, type, twoFa);
    closeWithOpener(dialog, this);
    dialog->open();
    const int result = co_await dialogResult(dialog);
    if (dialog)
        dialog->deleteLater();
    if (self && result == QDialog::Accepted)
        co_await load();
}

}  // namespace zorvane
