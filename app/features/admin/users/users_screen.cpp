#include "features/admin/users/users_screen.h"

#include "core/endpoints/users_api.h"
#include "core/models/json_values.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/record_screen.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"
#include "theme/icons.h"
#include "theme/theme.h"
#include "shared/admin_ui/outside_text.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

namespace {

constexpr double kUsersFieldWidth = 300;
constexpr double kUsersEmployeeWidth = 420;

AppTextField* usersField(const QString& label, const QString& key, bool hidden = false)
{
    auto* field = new AppTextField(label);
    field->setObjectName(key);
    if (hidden) {
        field->setSecret(true);
    }
    return field;
}

void usersShowError(AppTextField* field, const FieldErrors& errors, const QString& key)
{
    const QString message = fieldErrorFor(errors, key);
    field->setErrorText(message.isEmpty() ? std::nullopt : std::optional<QString>(message));
}

// The dialog that edits one loaded user; accept() once the server took the change.
class UserEditDialog : public QDialog {
public:
    UserEditDialog(QWidget* parent, AdminApi api, QString id, const Json& user)
        : QDialog(parent), api_(std::move(api)), id_(std::move(id))
    {
        setWindowTitle(QStringLiteral("Users Management"));
        setSurface(this, Surface::Dialog);
        auto* outer = new QVBoxLayout(this);
        auto* title = new QLabel(QStringLiteral("Users Management"));
        title->setTextFormat(Qt::PlainText);
        setTextStyle(title, TextRole::TitleMedium);
        outer->addWidget(title);

        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        name_ = usersField(QStringLiteral("Username"), QStringLiteral("userName"));
        email_ = usersField(QStringLiteral("Email"), QStringLiteral("email"));
        phone_ = usersField(QStringLiteral("Phone"), QStringLiteral("phone"));
        name_->setText(asText(member(user, "userName")));
        email_->setText(asText(member(user, "email")));
        phone_->setText(asText(member(user, "phone")));
        for (AppTextField* field : {name_, email_, phone_})
            column->addWidget(new FieldBox(kUsersEmployeeWidth, field));
        auto* roleLabel = new QLabel(QStringLiteral("Role"));
        roleLabel->setProperty("textStyle", QStringLiteral("fieldLabel"));
        auto* role = new QLabel(asText(member(user, "role")));
        role->setObjectName(QStringLiteral("role"));
        role->setTextFormat(Qt::PlainText);
        role->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        role->setFocusPolicy(Qt::StrongFocus);
        role->setAccessibleName(QStringLiteral("Role"));
        roleLabel->setBuddy(role);
        column->addWidget(roleLabel);
        column->addWidget(role);
        password_ = usersField(QStringLiteral("New Password"), QStringLiteral("password"), true);
        confirm_ = usersField(QStringLiteral("Confirm New Password"), QStringLiteral("confirmPassword"), true);
        column->addWidget(new FieldBox(kUsersEmployeeWidth, password_));
        column->addWidget(new FieldBox(kUsersEmployeeWidth, confirm_));
        column->addStretch(1);
        scroll->setWidget(body);
        outer->addWidget(scroll, 1);

        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        close_ = new QPushButton(QStringLiteral("Close"));
        setButtonKind(close_, ButtonKind::Text);
        save_ = new QPushButton(QStringLiteral("Save"));
        setButtonKind(save_, ButtonKind::Filled);
        buttons->addWidget(close_);
        buttons->addWidget(save_);
        outer->addLayout(buttons);
        connect(close_, &QPushButton::clicked, this, &QDialog::reject);
        connect(save_, &QPushButton::clicked, this, [this] {
            if (!busy_)
                runDetached(save());
        });
    }

    void reject() override
    {
        if (!busy_)  // a running save decides how the dialog ends
            QDialog::reject();
    }

private:
    void setBusy(bool busy)
    {
        busy_ = busy;
        close_->setEnabled(!busy);
        save_->setEnabled(!busy);
    }

    void showErrors()
    {
        usersShowError(name_, errors_, QStringLiteral("userName"));
        usersShowError(email_, errors_, QStringLiteral("email"));
        usersShowError(phone_, errors_, QStringLiteral("phone"));
        usersShowError(password_, errors_, QStringLiteral("password"));
        usersShowError(confirm_, errors_, QStringLiteral("confirmPassword"));
    }

    QCoro::Task<void> save()
    {
        const QPointer<UserEditDialog> self(this);
        errors_.clear();
        showErrors();
        // The role is shown only; empty password fields go as "" and leave the password.
        const Json body{{"userName", name_->text().trimmed().toStdString()},
                        {"email", email_->text().trimmed().toStdString()},
                        {"phone", phone_->text().trimmed().toStdString()},
                        {"password", password_->text().toStdString()},
                        {"confirmPassword", confirm_->text().toStdString()}};
        const AdminApi api = api_;
        const QString id = id_;
        const ServerAction action = [api, id, body]() -> QCoro::Task<void> {
            AdminApi local = api;
            co_await local.users().updateUser(id, body);
        };
        GuardOptions options;
        options.done = QStringLiteral("Profile Updated Successfully!!");
        options.onFieldErrors = [self](const FieldErrors& errors) {
            if (!self)
                return;
            self->errors_ = errors;
            self->showErrors();
        };
        const std::function<void(bool)> busy = [self](bool on) {
            if (self)
                self->setBusy(on);
        };
        const bool saved = co_await guarded(parentWidget(), busy, action, options);
        if (saved && self)
            accept();
    }

    AdminApi api_;
    QString id_;
    FieldErrors errors_;
    bool busy_ = false;
    AppTextField* name_;
    AppTextField* email_;
    AppTextField* phone_;
    AppTextField* password_;
    AppTextField* confirm_;
    QPushButton* close_;
    QPushButton* save_;
};

}  // namespace

UsersScreen::UsersScreen(QWidget* parent) : QWidget(parent), controller_(std::make_shared<RecordListHandle>())
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Users"));
    outer->addWidget(page);
    errorLabel_ = dangerText(nullptr);
    errorLabel_->setObjectName(QStringLiteral("usersError"));
    page->addChild(errorLabel_);

    auto* form = new QWidget;
    auto* grid = new FormGrid(form);
    roleBox_ = new AppDropdown(QStringLiteral("Role"));
    roleBox_->setObjectName(QStringLiteral("role"));
    grid->addWidget(new FieldBox(kUsersFieldWidth, roleBox_));
    connect(roleBox_, &AppDropdown::changed, this, [this](const QVariant& value) {
        role_ = value.toString();
        clearEmployee();
        refresh();
    });
    campusBox_ = new PickDropdown(QStringLiteral("Campus"), kUsersFieldWidth);
    campusBox_->setObjectName(QStringLiteral("campus"));
    campusBox_->hide();  // until the lookup offers a choice of campuses
    grid->addWidget(campusBox_);
    connect(campusBox_, &PickDropdown::changed, this, [this](qint64 id) { campusId_ = id; });

    // The employee a teacher's login belongs to: a search, the chosen one as a chip, and the
    // results under them.
    auto* employee = new QWidget;
    auto* employeeColumn = new QVBoxLayout(employee);
    employeeColumn->setContentsMargins(0, 0, 0, 0);
    search_ = usersField(QStringLiteral("Select Employee"), QStringLiteral("employeeSearch"));
    search_->setPlaceholderText(QStringLiteral("Search Employees"));
    auto* searchIcon = new QToolButton;
    searchIcon->setIcon(materialIcon(QStringLiteral("search"), ColorRole::Muted, Metrics::fieldIconSize));
    searchIcon->setIconSize(QSize(Metrics::fieldIconSize, Metrics::fieldIconSize));
    searchIcon->setFocusPolicy(Qt::NoFocus);
    search_->setTrailingButton(searchIcon);
    connect(search_, &AppTextField::textEdited, this, [this](const QString& text) { runDetached(find(text)); });
    employeeColumn->addWidget(search_);
    chip_ = new QWidget;
    chip_->setObjectName(QStringLiteral("employeeChip"));
    auto* chipRow = new QHBoxLayout(chip_);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipText_ = new QLabel;
    chipText_->setTextFormat(Qt::PlainText);
    auto* chipRemove = new QToolButton;
    chipRemove->setObjectName(QStringLiteral("employeeRemove"));
    chipRemove->setIcon(materialIcon(QStringLiteral("close"), ColorRole::Muted, Metrics::fieldIconSize));
    chipRemove->setToolTip(QStringLiteral("Remove"));
    chipRemove->setAccessibleName(QStringLiteral("Remove"));
    connect(chipRemove, &QToolButton::clicked, this, [this] {
        employee_.reset();
        refresh();
    });
    chipRow->addWidget(chipText_);
    chipRow->addWidget(chipRemove);
    chipRow->addStretch(1);
    employeeColumn->addWidget(chip_);
    resultsBox_ = new QWidget;
    resultsColumn_ = new QVBoxLayout(resultsBox_);
    resultsColumn_->setContentsMargins(0, 0, 0, 0);
    resultsColumn_->setSpacing(0);
    employeeColumn->addWidget(resultsBox_);
    employeeBlock_ = new FieldBox(kUsersEmployeeWidth, employee);
    grid->addWidget(employeeBlock_);

    email_ = usersField(QStringLiteral("Email"), QStringLiteral("email"));
    userName_ = usersField(QStringLiteral("Username"), QStringLiteral("userName"));
    password_ = usersField(QStringLiteral("Password"), QStringLiteral("password"), true);
    confirm_ = usersField(QStringLiteral("Confirm Password"), QStringLiteral("confirmPassword"), true);
    for (AppTextField* field : {email_, userName_, password_, confirm_})
        grid->addWidget(new FieldBox(kUsersFieldWidth, field));

    save_ = filledSaveButton(QStringLiteral("Save"));
    save_->setObjectName(QStringLiteral("usersSave"));
    connect(save_, &QPushButton::clicked, this, [this] {
        if (!busy_)
            runDetached(save());
    });
    page->addChild(new SectionCard(QStringLiteral("Users"), form, save_));

    // The list is made once the screen stands in the shell, since it loads at once.
    auto* listHolder = new QWidget;
    listColumn_ = new QVBoxLayout(listHolder);
    listColumn_->setContentsMargins(0, 0, 0, 0);
    page->addChild(new SectionCard(QStringLiteral("User List"), listHolder));

    refresh();
}

std::optional<AdminApi> UsersScreen::api()
{
    if (!api_) {
        if (AdminApi* shellApi = apiOf(this))
            api_ = *shellApi;
    }
    return api_;
}

void UsersScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    const QPointer<UsersScreen> self(this);
    RecordList::Options options;
    options.controller = controller_;
    options.searchHint = QStringLiteral("Search");
    options.headers = {QStringLiteral("S.No"), QStringLiteral("User Name"), QStringLiteral("Campus"),
                       QStringLiteral("Role"), QStringLiteral("Action")};
    options.loader = [self](QString search, int page, int pageSize) -> QCoro::Task<Json> {
        std::optional<AdminApi> api = self ? self->api() : std::nullopt;
        if (!api)
            throw ApiException(kGenericFailure);
        co_return co_await api->users().users(page, pageSize, search);
    };
    options.rowBuilder = [self](const Json& row, int index) -> std::vector<TableCell> {
        TableCell actions = TableCell::editDelete(
            self, [self, row] { runDetached(self->edit(row)); }, [self, row] { runDetached(self->remove(row)); });
        return {QString::number(index + 1), asText(member(row, "userName")), asText(member(row, "campus")),
                asText(member(row, "role")), actions};
    };
    list_ = new RecordList(std::move(options));
    list_->setObjectName(QStringLiteral("userList"));
    listColumn_->addWidget(list_);

    runDetached(loadForm());
}

bool UsersScreen::isTeacher() const
{
    return role_ && *role_ == QLatin1String("Teacher");
}

void UsersScreen::refresh()
{
    errorLabel_->setText(error_.value_or(QString()));
    errorLabel_->setVisible(error_.has_value());
    employeeBlock_->setVisible(isTeacher());
    chip_->setVisible(employee_.has_value());
    chipText_->setText(employee_ ? asText(member(*employee_, "name")) : QString());
    save_->setEnabled(!busy_);
}

void UsersScreen::showResults()
{
    while (QLayoutItem* item = resultsColumn_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const Json& row : results_) {
        const QString title = asText(member(row, "name"));
        const QString subtitle = asText(member(row, "code")) + QStringLiteral("  ") + asText(member(row, "cnic"));
        auto* line = new QPushButton(buttonText(title + u'\n' + subtitle));
        line->setObjectName(QStringLiteral("employeeResult"));
        line->setAccessibleName(title);
        line->setAccessibleDescription(subtitle);
        setButtonKind(line, ButtonKind::Text);
        connect(line, &QPushButton::clicked, this, [this, row] { pickEmployee(row); });
        resultsColumn_->addWidget(line);
    }
    resultsBox_->setVisible(!results_.empty());
}

void UsersScreen::showErrors()
{
    const QString roleError = fieldErrorFor(errors_, QStringLiteral("role"));
    roleBox_->setErrorText(roleError.isEmpty() ? std::nullopt : std::optional<QString>(roleError));
    usersShowError(search_, errors_, QStringLiteral("employeeId"));
    usersShowError(email_, errors_, QStringLiteral("email"));
    usersShowError(userName_, errors_, QStringLiteral("userName"));
    usersShowError(password_, errors_, QStringLiteral("password"));
    usersShowError(confirm_, errors_, QStringLiteral("confirmPassword"));
}

void UsersScreen::clearEmployee()
{
    employee_.reset();
    results_.clear();
    searches_.invalidate();  // a search still under way no longer fills the list
    showResults();
}

void UsersScreen::pickEmployee(const Json& row)
{
    employee_ = row;
    results_.clear();
    searches_.invalidate();
    search_->setText(QString());
    if (email_->text().isEmpty())
        email_->setText(asText(member(row, "email")));
    showResults();
    refresh();
}

QCoro::Task<void> UsersScreen::loadForm()
{
    Alive<UsersScreen> self(this);
    std::optional<AdminApi> api = this->api();
    Json reply;
    try {
        if (!api)
            throw ApiException(kGenericFailure);
        reply = co_await api->users().userForm();
    } catch (const std::exception& failure) {
        if (!self)
            co_return;
        error_ = failureText(failure);
        lookupDone_ = true;
        refresh();
        co_return;
    }
    if (!self)
        co_return;
    roles_ = rowsOf(reply, "roles");
    campuses_ = rowsOf(reply, "campuses");
    AppDropdown::Items roleItems;
    for (const Json& row : roles_) {
        const QString name = asText(member(row, "name"));
        roleItems.append({QVariant(name), name});
    }
    roleBox_->setItems(roleItems);
    roleBox_->setValue(role_ ? std::optional<QVariant>(*role_) : std::nullopt);
    PickDropdown::Items campusItems;
    for (const Json& row : campuses_)
        campusItems.append({asInt(member(row, "id")), asText(member(row, "name"))});
    campusBox_->setItems(campusItems);
    campusId_ = campuses_.empty() ? std::nullopt : std::optional<qint64>(asInt(member(campuses_.front(), "id")));
    campusBox_->setValue(campusId_);
    // One campus is chosen without asking; the box shows only when there is a choice.
    campusBox_->setVisible(campuses_.size() >= 2);
    lookupDone_ = true;
    refresh();
}

QCoro::Task<void> UsersScreen::find(QString text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        searches_.invalidate();
        results_.clear();
        showResults();
        co_return;
    }
    Alive<UsersScreen> self(this);
    const auto ticket = searches_.next();
    std::optional<AdminApi> api = this->api();
    JsonRows rows;
    try {
        if (!api)
            throw ApiException(kGenericFailure);
        rows = co_await api->users().searchEmployees(trimmed);
    } catch (const std::exception&) {
        rows.clear();  // a failed search just shows no results
    }
    if (!self || !searches_.isLatest(ticket))
        co_return;  // a later search has the say
    results_ = rows;
    showResults();
}

QCoro::Task<void> UsersScreen::save()
{
    Alive<UsersScreen> self(this);
    errors_.clear();
    showErrors();
    const qint64 employeeId = isTeacher() && employee_ ? asInt(member(*employee_, "id")) : 0;
    const Json body{{"role", role_.value_or(QString()).toStdString()},
                    {"employeeId", employeeId},
                    {"email", email_->text().trimmed().toStdString()},
                    {"userName", userName_->text().trimmed().toStdString()},
                    {"password", password_->text().toStdString()},
                    {"confirmPassword", confirm_->text().toStdString()},
                    {"campusId", campusId_.value_or(0)}};
    const std::optional<AdminApi> api = this->api();
    const ServerAction action = [api, body]() -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        if (!local)
            throw ApiException(kGenericFailure);
        co_await local->users().createUser(body);
    };
    const QPointer<UsersScreen> guard(this);
    GuardOptions options;
    options.done = QStringLiteral("Information added to database successfully.");
    options.onFieldErrors = [guard](const FieldErrors& errors) {
        if (!guard)
            return;
        guard->errors_ = errors;
        guard->showErrors();
    };
    const std::function<void(bool)> busy = [guard](bool on) {
        if (!guard)
            return;
        guard->busy_ = on;
        guard->refresh();
    };
    const bool saved = co_await guarded(this, busy, action, options);
    if (!saved || !self)
        co_return;
    for (AppTextField* field : {email_, userName_, password_, confirm_, search_})
        field->setText(QString());
    clearEmployee();
    refresh();
    co_await controller_->reload();
}

QCoro::Task<void> UsersScreen::edit(Json row)
{
    Alive<UsersScreen> self(this);
    const QString id = asText(member(row, "id"));
    std::optional<AdminApi> api = this->api();
    Json user;
    try {
        if (!api)
            throw ApiException(kGenericFailure);
        user = co_await api->users().user(id);
    } catch (const std::exception& failure) {
        if (self)
            showSnack(this, failureText(failure), true);
        co_return;
    }
    if (!self)
        co_return;
    QPointer<UserEditDialog> dialog = new UserEditDialog(window(), *api, id, user);
    closeWithOpener(dialog, this);
    dialog->open();
    const int result = co_await dialogResult(dialog);
    if (dialog)
        dialog->deleteLater();
    if (self && result == QDialog::Accepted)
        co_await controller_->reload();
}

QCoro::Task<void> UsersScreen::remove(Json row)
{
    const std::optional<AdminApi> api = this->api();
    const QString id = asText(member(row, "id"));
    const ServerAction action = [api, id]() -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        if (!local)
            throw ApiException(kGenericFailure);
        co_await local->users().deleteUser(id);
    };
    const std::shared_ptr<RecordListHandle> controller = controller_;
    const std::function<QCoro::Task<void>()> reload = [controller]() { return controller->reload(); };
    const QString done = QStringLiteral("Selected user deleted successfully.");
    const QString name = asText(member(row, "userName"));
    co_await confirmDelete(this, action, reload, done, name);
}

}  // namespace zorvane
