/*
 * Shows the signed-in user's account as three cards and drives two separate editors, one for the
 * profile and one for the password change. The profile last read lives in profile_: load() fetches
 * it and hands back a function that fills the widgets, and refresh() derives the role, the phone
 * status and the two-factor buttons from it. Each editor takes its values from the fields through
 * a body function and passes refusals to showErrors(). The two-factor buttons run verify(), which
 * has a code sent, asks for it in a dialog and loads the profile again. The cards are built before
 * the editors, which need their save buttons.
 */
#include "features/admin/users/profile_screen.h"

#include "core/endpoints/users_api.h"
#include "core/models/json_values.h"
#include "core/support/async.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_act.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/record_form.h"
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
#include <QVBoxLayout>

#include <coroutine>
#include <memory>

namespace zorvane {

namespace {

constexpr double kProfileFieldWidth = 300;

// The hidden flag does not take the field off the page: it marks the field as secret, which the
// three password fields use.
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
    // The role and phone shown in these labels come from the server, and QLabel's default format
    // would render a value that looks like rich text as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

void profileShowError(AppTextField* field, const FieldErrors& errors, const QString& key)
{
    const QString message = fieldErrorFor(errors, key);
    // An empty message becomes nullopt, so running this again with errors that no longer name the
    // key also clears the text left by an earlier refusal.
    field->setErrorText(message.isEmpty() ? std::nullopt : std::optional<QString>(message));
}

}  // namespace

namespace {

// The profile's own fields as the form sends them, trimmed as typed ones are.
Json profileValues(const Json& profile)
{
    // The typed text and the server's reply both pass through here, so spaces around a value do
    // not make the two differ: " 555 " and "555" both come out as "555". Other keys of the
    // profile, such as the role, are dropped.
    return Json{{"userName", asText(member(profile, "userName")).trimmed().toStdString()},
                {"email", asText(member(profile, "email")).trimmed().toStdString()},
                {"phone", asText(member(profile, "phone")).trimmed().toStdString()}};
}

}  // namespace

// The order matters: the cards create the widgets and both save buttons, then the editors are
// attached to them, and refresh() comes last because it writes to labels and buttons of the cards.
ProfileScreen::ProfileScreen(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Profile"));
    column->addWidget(page);
    // The own record loads under the sign standing in the cards' place.
    auto* sign = new LoadSign([this] { runDetached(profileEditor_->load()); });
    sign->setObjectName(QStringLiteral("profileSign"));
    page->addChild(sign);

    cards_ = new QWidget;
    auto* cardColumn = new QVBoxLayout(cards_);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    page->addChild(cards_);

    cardColumn->addWidget(profileCard());
    cardColumn->addWidget(passwordCard());
    cardColumn->addWidget(twoFactorCard());

    // The sign's callback reads profileEditor_ only when it runs, which is why the sign could be
    // made before this editor.
    profileEditor_ = new RecordEditor(this, cards_, sign, profileOptions());
    profileEditor_->setSaveButton(save_);

    // The password card has nothing to load, so this editor gets neither cards nor a sign to
    // manage, and the sign it still has is hidden.
    passwordEditor_ = new RecordEditor(this, nullptr, nullptr, passwordOptions());
    passwordEditor_->sign()->hide();
    passwordEditor_->setSaveButton(changeSave_);
    // No reload follows a password change, so nothing else would empty these fields. They are
    // cleared here and the editor is then set to begin afresh.
    connect(passwordEditor_, &RecordEditor::saved, this, [this] {
        for (AppTextField* field : {current_, password_, confirm_})
            field->setText(QString());
        passwordEditor_->startAgain();
    });
    refresh();
}

QWidget* ProfileScreen::profileCard()
{
    // The own record. A new password is set only on the password card, which asks for the
    // current one.
    auto* profileForm = new QWidget;
    auto* profileGrid = new FormGrid(profileForm);
    userName_ = profileField(QStringLiteral("Username"), QStringLiteral("userName"));
    email_ = profileField(QStringLiteral("Email"), QStringLiteral("email"));
    phone_ = profileField(QStringLiteral("Phone"), QStringLiteral("phone"));
    for (AppTextField* field : {userName_, email_, phone_})
        profileGrid->addWidget(new FieldBox(kProfileFieldWidth, field));
    // The role is a label and not a field: it is shown from profile_ by refresh() and is not among
    // the keys a save sends.
    auto* roleBox = new QWidget;
    auto* roleColumn = new QVBoxLayout(roleBox);
    roleColumn->setContentsMargins(0, 0, 0, 0);
    auto* roleLabel = profileLine(QStringLiteral("Role"));
    roleLabel->setProperty("textStyle", QStringLiteral("fieldLabel"));
    role_ = profileLine();
    role_->setObjectName(QStringLiteral("role"));
    role_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // QLabel sets its own focus policy when the interaction flags change, so this call has to stay
    // after the one above for the Tab key to reach the role.
    role_->setFocusPolicy(Qt::StrongFocus);
    roleLabel->setBuddy(role_);
    role_->setAccessibleName(QStringLiteral("Role"));
    roleColumn->addWidget(roleLabel);
    roleColumn->addWidget(role_);
    profileGrid->addWidget(new FieldBox(kProfileFieldWidth, roleBox));
    // Stored in a member because the constructor hands it to the profile editor after the card is
    // built.
    save_ = filledSaveButton(QStringLiteral("Save"));
    save_->setObjectName(QStringLiteral("profileSave"));
    return new SectionCard(QStringLiteral("Profile"), profileForm, save_);
}

QWidget* ProfileScreen::passwordCard()
{
    auto* passwordForm = new QWidget;
    auto* passwordGrid = new FormGrid(passwordForm);
    current_ = profileField(QStringLiteral("Current Password"), QStringLiteral("currentPassword"), true);
    password_ = profileField(QStringLiteral("New Password"), QStringLiteral("password"), true);
    confirm_ = profileField(QStringLiteral("Confirm New Password"), QStringLiteral("confirmPassword"), true);
    for (AppTextField* field : {current_, password_, confirm_})
        passwordGrid->addWidget(new FieldBox(kProfileFieldWidth, field));
    changeSave_ = filledSaveButton(QStringLiteral("Save"));
    changeSave_->setObjectName(QStringLiteral("passwordSave"));
    return new SectionCard(QStringLiteral("Password"), passwordForm, changeSave_);
}

// This card has no save button. Its three buttons are all created here, and refresh() decides
// which one of them is visible.
QWidget* ProfileScreen::twoFactorCard()
{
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
        // Each button gets a row of its own with a stretch after it, which keeps it at its natural
        // width instead of filling the card.
        auto* line = new QHBoxLayout;
        line->addWidget(button);
        line->addStretch(1);
        twoColumn->addLayout(line);
    }
    // The type names what the code is for and the flag the wanted two-factor state. For "Phone"
    // the flag is false without meaning that anything is turned off, and verify() allows for that.
    connect(verify_, &QPushButton::clicked, this, [this] { runDetached(verify(QStringLiteral("Phone"), false)); });
    connect(enable_, &QPushButton::clicked, this, [this] { runDetached(verify(QStringLiteral("TwoFA"), true)); });
    connect(disable_, &QPushButton::clicked, this, [this] { runDetached(verify(QStringLiteral("TwoFA"), false)); });
    return new SectionCard(QStringLiteral("Two Factor Authentication"), twoFactor);
}

// The callbacks share one record: load and reread both replace its content, and the editor holds
// the same pointer. Those that may run late go through a QPointer or hold their own copy of the
// api.
RecordEditorOptions ProfileScreen::profileOptions()
{
    const QPointer<ProfileScreen> self(this);
    const PageApi api = api_;
    RecordEditorOptions profile;
    // The profile as last read: only the body's keys go (the role and the confirmations are
    // the server's), each left alone exactly as loaded.
    const auto record = std::make_shared<Json>(Json::object());
    profile.record = record;
    profile.keys = EditKeys::Form;
    profile.load = [self, record]() -> QCoro::Task<std::function<void()>> {
        if (!self)
            co_return std::function<void()>{};
        // Reading and showing are two steps: self->load() only waits for the reply, and the
        // widgets change when the editor runs the function returned below.
        const std::function<void()> show = co_await self->load();
        co_return [self, record, show] {
            // show() runs first because it is what puts the new reply into profile_. Copying
            // before it would leave the record one read behind the page.
            if (show)
                show();
            if (self)
                *record = self->profile_;
        };
    };
    // The password keys stay empty here: a new password goes only with the current one.
    profile.body = [this] {
        return profileValues(Json{{"userName", userName_->text().toStdString()},
                                  {"email", email_->text().toStdString()},
                                  {"phone", phone_->text().toStdString()}});
    };
    // An administrator may have changed this account meanwhile: what the user left alone goes
    // back as the server holds it now.
    profile.reread = [api, record]() -> QCoro::Task<Json> {
        AdminApi local = apiIn(api);
        const Json fresh = co_await local.users().myProfile();
        *record = fresh;
        // The record keeps the whole reply, while the caller gets just the three form keys,
        // trimmed the same way as the body, so that like is compared with like.
        co_return profileValues(fresh);
    };
    profile.send = [api](Json sent) -> QCoro::Task<QString> {
        // The two password keys are added to a copy at the moment of sending, so they do not
        // appear among the values the editor works with.
        Json body = sent;
        body["password"] = "";
        body["confirmPassword"] = "";
        AdminApi local = apiIn(api);
        co_await local.users().saveMyProfile(body);
        co_return QString();
    };
    // What was typed while a save ran is in no save: the read after it shows the profile with
    // that typing put back, still unsaved.
    profile.keepTyped = [this](const Json& typed, const Json& before) {
        const std::pair<const char*, AppTextField*> fields[] = {
            {"userName", userName_}, {"email", email_}, {"phone", phone_}};
        // Each field is judged by itself. If the phone was "100" when the save began and "200" is
        // typed now, "200" is put back, while an untouched user name keeps the value just read.
        for (const auto& [key, field] : fields)
            if (member(typed, key) != member(before, key))
                field->setText(asText(member(typed, key)));
    };
    profile.showErrors = [self](const FieldErrors& errors) {
        if (!self)
            return;
        // Kept in a member because showErrors() paints both cards at once and needs the errors of
        // each, whichever editor called.
        self->profileErrors_ = errors;
        self->showErrors();
    };
    // The flag passed in is ignored, since refresh() asks the editor itself whether it is busy.
    profile.onBusy = [self](bool) {
        if (self)
            self->refresh();
    };
    profile.savedMessage = QStringLiteral("Profile Updated Successfully!!");
    profile.notSavedMessage = QStringLiteral("The profile was not changed.");
    return profile;
}

// Unlike the profile there is no load, record or reread here: the three fields start empty and
// only what is typed goes out.
RecordEditorOptions ProfileScreen::passwordOptions()
{
    const QPointer<ProfileScreen> self(this);
    const PageApi api = api_;
    RecordEditorOptions password;
    // Passwords are taken exactly as typed, without the trimming used for the profile, because a
    // space may be part of one.
    password.body = [this] {
        return Json{{"currentPassword", current_->text().toStdString()},
                    {"password", password_->text().toStdString()},
                    {"confirmPassword", confirm_->text().toStdString()}};
    };
    password.send = [api](Json sent) -> QCoro::Task<QString> {
        const QString current = asText(member(sent, "currentPassword"));
        const QString typed = asText(member(sent, "password"));
        const QString confirm = asText(member(sent, "confirmPassword"));
        AdminApi local = apiIn(api);
        // All three arguments are strings, so the compiler will not notice a changed order. The
        // confirmation goes first, then the current password, then the new one.
        co_await local.users().changePassword(confirm, current, typed);
        co_return QString();
    };
    password.showErrors = [self](const FieldErrors& errors) {
        if (!self)
            return;
        self->passwordErrors_ = errors;
        self->showErrors();
    };
    password.savedMessage = QStringLiteral("Password changed successfully.");
    password.reloadAfterSave = false;
    // No read shows a password again: after an answer that was lost the change cannot be told
    // and stays held, and the page says where it can be told.
    password.readBack.unread = {QStringLiteral("currentPassword"), QStringLiteral("password"),
                                QStringLiteral("confirmPassword")};
    password.cannotTellMessage = kPasswordCannotTell;
    return password;
}

bool ProfileScreen::isLoaded() const
{
    return profileEditor_->isLoaded();
}

// The text is read back from the sign on the page, so it exists only while the sign is in its
// failed state. While loading or after a good read the answer is nullopt.
std::optional<QString> ProfileScreen::loadError() const
{
    if (profileEditor_->sign()->state() != LoadSign::State::Failed)
        return std::nullopt;
    return profileEditor_->sign()->errorBox()->messageLabel()->text();
}

// Handed to pageStart_ as its callback, so the first read begins from there and not from the
// constructor.
void ProfileScreen::start()
{
    runDetached(profileEditor_->load());
}

// Works from profile_ alone and can be called at any time after the cards are built. Exactly one
// button is visible: Verify while the phone is unconfirmed, Enable once it is confirmed with
// two-factor off, Disable when both are on.
void ProfileScreen::refresh()
{
    // A code asked for runs under the record's busy flag, and is held with it.
    const bool sending = profileEditor_ && profileEditor_->isBusy();
    role_->setText(asText(member(profile_, "role")));
    const QString phone = asText(member(profile_, "phone"));
    // Only a JSON true counts. A missing key, the text "true" or the number 1 reads as not
    // confirmed, and the same holds for two-factor sign-in below.
    const bool confirmed = member(profile_, "phoneConfirmed") == Json(true);
    const bool twoFactor = member(profile_, "twoFactorEnabled") == Json(true);
    phoneLine_->setText(QStringLiteral("Phone: ") + (phone.isEmpty() ? QStringLiteral("-") : phone));
    statusLine_->setText(QStringLiteral("Status: ") + (confirmed ? QStringLiteral("Verified") : QStringLiteral("Not verified")));
    verify_->setVisible(!confirmed);
    // The phone tested is the loaded one, not the text in the field, so a number that was typed
    // but not saved does not enable the button.
    verify_->setEnabled(!phone.isEmpty() && !sending);
    enable_->setVisible(confirmed && !twoFactor);
    disable_->setVisible(confirmed && twoFactor);
    enable_->setEnabled(!sending);
    disable_->setEnabled(!sending);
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

// Touches no widget while waiting. The returned function does the showing and checks again that
// the screen is still there, since it may run later.
QCoro::Task<std::function<void()>> ProfileScreen::load()
{
    // Taken before the first wait: the page may be gone when the answer comes.
    const QPointer<ProfileScreen> self(this);
    AdminApi api = apiIn(api_);
    const Json reply = co_await api.users().myProfile();
    co_return [self, reply] {
        if (!self)
            return;
        // A reply that is not an object becomes an empty one, so profile_ stays an object for the
        // lookups here and in refresh().
        self->profile_ = reply.is_object() ? reply : Json::object();
        self->userName_->setText(asText(member(self->profile_, "userName")));
        self->email_->setText(asText(member(self->profile_, "email")));
        self->phone_->setText(asText(member(self->profile_, "phone")));
        self->refresh();
    };
}

// Runs in four steps: have a code sent, ask for it, send it back, reload the profile. A failed or
// abandoned step ends the run, and self is checked after each wait before the screen is used
// again.
QCoro::Task<void> ProfileScreen::verify(QString type, bool twoFa)
{
    QPointer<ProfileScreen> self(this);
    if (!api_)
        co_return;
    const AdminApi api = *api_;
    // An action returns nothing, so the server's text travels out through this shared string,
    // which also stays valid if the screen goes away during the wait.
    auto reply = std::make_shared<QString>();
    const ServerAction action = [api, type, reply]() -> QCoro::Task<void> {
        AdminApi local = api;
        *reply = co_await local.users().sendCode(type);
    };
    RowAction sending{.send = action, .on = profileEditor_};
    // Held on a lost answer: no read shows a code sent, so the kit's check cannot tell, the send
    // stays held, and the page says where it can be told.
    sending.cannotTell = kCodeCannotTell;
    const bool sent = co_await actOnRow(this, std::move(sending));
    if (!sent || !self)
        co_return;
    showSnack(this, *reply);
    // The code goes through a record dialog: Save disabled while it runs, a refusal keeps the
    // dialog for another try, and after an answer that was lost the profile is read again to
    // tell whether the code was taken.
    const FieldsBuilder fields = [](const Json&) {
        return QList<FieldSpec>{{.key = QStringLiteral("code"),
                                 .label = QStringLiteral("Enter code you just received on your phone."),
                                 .kind = FieldKind::Number,
                                 .placeholder = QStringLiteral("Enter Token")}};
    };
    auto answer = std::make_shared<QString>();
    const FormSave save = [api, type, twoFa, answer](Json values) -> QCoro::Task<void> {
        AdminApi local = api;
        const QString token = asText(member(values, "code")).trimmed();
        *answer = co_await local.users().verifyCode(type, token, twoFa);
    };
    // The profile read again, before the code goes and after an answer that was lost: a code
    // taken reads as the phone confirmed, or two-factor sign-in turned as asked. No read shows
    // the code itself.
    const std::string flag = type == QLatin1String("Phone") ? "phoneConfirmed" : "twoFactorEnabled";
    const FreshValues reread = [api, flag]() -> QCoro::Task<std::optional<Json>> {
        AdminApi local = api;
        const Json profile = co_await local.users().myProfile();
        co_return Json{{flag, member(profile, flag) == Json(true)}};
    };
    ReadBack readBack;
    readBack.unread = {QStringLiteral("code")};
    // The value the flag should have after success: true for a phone check, true when two-factor
    // is being enabled, false when it is being disabled. Using twoFa alone would expect a verified
    // phone to read as unconfirmed.
    const bool taken = type == QLatin1String("Phone") || twoFa;
    readBack.makes = [flag, taken](const Json&) { return Json{{flag, taken}}; };
    const bool confirmed = co_await RecordForm::inDialog(
        this, QStringLiteral("TWO-FACTOR AUTHENTICATION"), Json::object(),
        {.fields = fields, .save = save, .reread = reread, .readBack = std::move(readBack)},
        {.cancelLabel = QStringLiteral("Close"), .name = QStringLiteral("ProfileCodeDialog")});
    if (!confirmed || !self)
        co_return;
    if (!answer->isEmpty())
        showSnack(this, *answer);
    // Goes through the editor and not through load(), which would fetch the profile but leave its
    // show function unused. The buttons then follow the new state.
    co_await profileEditor_->load();
}

}  // namespace zorvane
