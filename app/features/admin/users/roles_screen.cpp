#include "features/admin/users/roles_screen.h"

#include "core/endpoints/users_api.h"
#include "core/models/json_values.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"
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

namespace zorvane {

namespace {

constexpr double kRoleNameWidth = 320;
constexpr double kRoleMembersWidth = 420;
constexpr double kRoleAssignWidth = 380;

QLabel* rolesTitle(const QString& text)
{
    auto* title = new QLabel(text);
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    setTextStyle(title, TextRole::TitleMedium);
    return title;
}

// The members of one role, each with a button that takes the user out of the role.
class UsersInRoleDialog : public QDialog {
public:
    UsersInRoleDialog(QWidget* parent, AdminApi api, QString roleId, QString roleName)
        : QDialog(parent), api_(std::move(api)), roleId_(std::move(roleId)), roleName_(std::move(roleName))
    {
        const QString title = QStringLiteral("Users In Role ") + roleName_;
        setWindowTitle(title);
        setSurface(this, Surface::Dialog);
        auto* outer = new QVBoxLayout(this);
        outer->addWidget(rolesTitle(title));
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        error_ = dangerText(nullptr);
        error_->setObjectName(QStringLiteral("membersError"));
        column->addWidget(error_);
        progress_ = progressLine(nullptr);
        column->addWidget(progress_);
        table_ = new GridTable({QStringLiteral("S.No"), QStringLiteral("User Name"), QStringLiteral("Actions")},
                               QStringLiteral("No user has this role."));
        column->addWidget(table_);
        outer->addWidget(new FieldBox(kRoleMembersWidth, body), 1);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        auto* back = new QPushButton(QStringLiteral("Back"));
        setButtonKind(back, ButtonKind::Text);
        buttons->addWidget(back);
        outer->addLayout(buttons);
        connect(back, &QPushButton::clicked, this, &QDialog::reject);
        refresh();
        runDetached(load());
    }

private:
    void refresh()
    {
        error_->setText(errorText_.value_or(QString()));
        error_->setVisible(errorText_.has_value());
        progress_->setVisible(!errorText_ && !rows_);
        table_->setVisible(!errorText_ && rows_);
        if (!rows_)
            return;
        std::vector<GridTable::Row> cells;
        const QPointer<UsersInRoleDialog> self(this);
        int index = 0;
        for (const Json& row : *rows_) {
            CellAction remove{.icon = QStringLiteral("person_remove"),
                              .tooltip = QStringLiteral("Remove"),
                              .onTriggered = [self, row] {
                                  if (self)
                                      runDetached(self->remove(row));
                              }};
            cells.push_back({QString::number(++index), asText(member(row, "userName")), TableCell::actionsOf({remove})});
        }
        table_->setRows(std::move(cells));
    }

    QCoro::Task<void> load()
    {
        const QPointer<UsersInRoleDialog> self(this);
        const auto ticket = loads_.next();
        AdminApi api = api_;
        const QString roleId = roleId_;
        Json reply;
        try {
            reply = co_await api.users().roleUsers(roleId);
        } catch (const std::exception& failure) {
            if (self && self->loads_.isLatest(ticket)) {
                self->errorText_ = failureText(failure);
                self->refresh();
            }
            co_return;
        }
        if (!self || !self->loads_.isLatest(ticket))
            co_return;
        rows_ = rowsOf(reply);
        refresh();
    }

    QCoro::Task<void> remove(Json row)
    {
        const QPointer<UsersInRoleDialog> self(this);
        ConfirmRequest request;
        request.title = QStringLiteral("Remove ") + asText(member(row, "userName")) + QStringLiteral(" from ") + roleName_ +
                        QStringLiteral("?");
        request.confirmLabel = QStringLiteral("Remove");
        request.destructive = true;
        // Asked over this dialog; the outcome shows on the window.
        const bool yes = co_await confirmDialog(this, request);
        if (!yes || !self)
            co_return;
        const AdminApi api = api_;
        const QString roleId = roleId_;
        const QString userId = asText(member(row, "id"));
        const ServerAction action = [api, roleId, userId]() -> QCoro::Task<void> {
            AdminApi local = api;
            co_await local.users().removeFromRole(roleId, userId);
        };
        const std::optional<QString> done = QStringLiteral("The user was removed from the role.");
        const bool removed = co_await runDelete(parentWidget(), action, done);
        if (removed && self)
            co_await self->load();
    }

    AdminApi api_;
    QString roleId_;
    QString roleName_;
    std::optional<JsonRows> rows_;
    std::optional<QString> errorText_;
    RequestSerial loads_;
    QLabel* error_;
    QProgressBar* progress_;
    GridTable* table_;
};

// Adds one user to a role; closes once the server took it.
class AssignRoleDialog : public QDialog {
public:
    AssignRoleDialog(QWidget* parent, AdminApi api, QString roleId, const QString& roleName)
        : QDialog(parent), api_(std::move(api)), roleId_(std::move(roleId))
    {
        const QString title = QStringLiteral("Add User In Role: ") + roleName;
        setWindowTitle(title);
        setSurface(this, Surface::Dialog);
        auto* outer = new QVBoxLayout(this);
        outer->addWidget(rolesTitle(title));
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        error_ = dangerText(nullptr);
        error_->setObjectName(QStringLiteral("assignError"));
        column->addWidget(error_);
        user_ = new AppDropdown(QStringLiteral("Select User"));
        user_->setObjectName(QStringLiteral("user"));
        column->addWidget(user_);
        connect(user_, &AppDropdown::changed, this, [this](const QVariant& value) {
            chosen_ = value.toString();
            refresh();
        });
        outer->addWidget(new FieldBox(kRoleAssignWidth, body));
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        back_ = new QPushButton(QStringLiteral("Back"));
        setButtonKind(back_, ButtonKind::Text);
        save_ = new QPushButton(QStringLiteral("Save"));
        setButtonKind(save_, ButtonKind::Filled);
        buttons->addWidget(back_);
        buttons->addWidget(save_);
        outer->addLayout(buttons);
        connect(back_, &QPushButton::clicked, this, &QDialog::reject);
        connect(save_, &QPushButton::clicked, this, [this] {
            if (!busy_ && chosen_)
                runDetached(save());
        });
        refresh();
        runDetached(load());
    }

    void reject() override
    {
        if (!busy_)  // a running save decides how the dialog ends
            QDialog::reject();
    }

private:
    void refresh()
    {
        error_->setText(errorText_.value_or(QString()));
        error_->setVisible(errorText_.has_value());
        user_->setVisible(!errorText_);
        const QString message = fieldErrorFor(errors_, QStringLiteral("userId"));
        user_->setErrorText(message.isEmpty() ? std::nullopt : std::optional<QString>(message));
        back_->setEnabled(!busy_);
        save_->setEnabled(!busy_ && chosen_.has_value());
    }

    QCoro::Task<void> load()
    {
        const QPointer<AssignRoleDialog> self(this);
        AdminApi api = api_;
        JsonRows rows;
        try {
            rows = co_await api.users().assignableUsers();
        } catch (const std::exception& failure) {
            if (self) {
                self->errorText_ = failureText(failure);
                self->refresh();
            }
            co_return;
        }
        if (!self)
            co_return;
        AppDropdown::Items items;
        for (const Json& row : rows)
            items.append({QVariant(asText(member(row, "id"))), asText(member(row, "name"))});
        user_->setItems(items);
        user_->setValue(chosen_ ? std::optional<QVariant>(*chosen_) : std::nullopt);
        refresh();
    }

    QCoro::Task<void> save()
    {
        const QPointer<AssignRoleDialog> self(this);
        errors_.clear();
        refresh();
        const AdminApi api = api_;
        const QString roleId = roleId_;
        const QString userId = chosen_.value_or(QString());
        const ServerAction action = [api, roleId, userId]() -> QCoro::Task<void> {
            AdminApi local = api;
            co_await local.users().assignRole(roleId, userId);
        };
        GuardOptions options;
        options.done = QStringLiteral("Information added to database successfully.");
        options.onFieldErrors = [self](const FieldErrors& errors) {
            if (!self)
                return;
            self->errors_ = errors;
            self->refresh();
        };
        const std::function<void(bool)> busy = [self](bool on) {
            if (!self)
                return;
            self->busy_ = on;
            self->refresh();
        };
        // After an answer that was lost the role's users are read again: the dialog closes as
        // saved when the user is among them, and stays to be saved again when not.
        options.holdIn = this;
        options.recheck = [self, api, roleId, userId]() -> QCoro::Task<void> {
            AdminApi local = api;
            const Json reply = co_await local.users().roleUsers(roleId);
            if (!self)
                co_return;
            for (const Json& row : rowsOf(reply)) {
                if (asText(member(row, "id")) == userId) {
                    showSnack(self->parentWidget(), QStringLiteral("Information added to database successfully."));
                    self->accept();
                    co_return;
                }
            }
            showSnack(self->parentWidget(), QStringLiteral("The user was not added to the role."), true);
        };
        const bool saved = co_await guarded(parentWidget(), busy, action, options);
        if (saved && self)
            accept();
    }

    AdminApi api_;
    QString roleId_;
    std::optional<QString> chosen_;
    std::optional<QString> errorText_;
    FieldErrors errors_;
    bool busy_ = false;
    QLabel* error_;
    AppDropdown* user_;
    QPushButton* back_;
    QPushButton* save_;
};

}  // namespace

RolesScreen::RolesScreen(QWidget* parent) : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Roles"));
    outer->addWidget(page);
    errorLabel_ = dangerText(nullptr);
    errorLabel_->setObjectName(QStringLiteral("rolesError"));
    page->addChild(errorLabel_);

    auto* form = new QWidget;
    auto* formColumn = new QVBoxLayout(form);
    formColumn->setContentsMargins(0, 0, 0, 0);
    name_ = new AppTextField(QStringLiteral("Role *"));
    name_->setObjectName(QStringLiteral("roleName"));
    name_->setPlaceholderText(QStringLiteral("Enter your Role..."));
    formColumn->addWidget(new FieldBox(kRoleNameWidth, name_), 0, Qt::AlignLeft);
    save_ = filledSaveButton(QStringLiteral("Save"));
    save_->setObjectName(QStringLiteral("rolesSave"));
    connect(save_, &QPushButton::clicked, this, [this] {
        if (!busy_)
            runDetached(create());
    });
    page->addChild(new SectionCard(QStringLiteral("Add New Role"), form, save_));

    auto* list = new QWidget;
    auto* listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    progress_ = new LoadSign([this] { runDetached(load()); });
    listColumn->addWidget(progress_);
    table_ = new GridTable({QStringLiteral("S.No"), QStringLiteral("Description"), QStringLiteral("Action")});
    table_->setObjectName(QStringLiteral("roleTable"));
    listColumn->addWidget(table_);
    page->addChild(new SectionCard(QStringLiteral("Role List"), list));

    refresh();
}

std::optional<AdminApi> RolesScreen::api()
{
    if (!api_) {
        if (AdminApi* shellApi = apiOf(this))
            api_ = *shellApi;
    }
    return api_;
}

void RolesScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    runDetached(load());
}

void RolesScreen::refresh()
{
    // Before the first roles, a failure stands in their place with "Try again"; after them,
    // above the cards.
    errorLabel_->setText(error_.value_or(QString()));
    errorLabel_->setVisible(error_.has_value() && roles_.has_value());
    const QString message = fieldErrorFor(errors_, QStringLiteral("roleName"));
    name_->setErrorText(message.isEmpty() ? std::nullopt : std::optional<QString>(message));
    save_->setEnabled(!busy_);
    if (roles_)
        progress_->setDone();
    else if (error_)
        progress_->setFailed(*error_);
    table_->setVisible(roles_.has_value());
    if (!roles_)
        return;
    const QPointer<RolesScreen> self(this);
    const auto run = [self](QCoro::Task<void> (RolesScreen::*operation)(Json), const Json& row) {
        return [self, operation, row] {
            if (self)
                runDetached((self.data()->*operation)(row));
        };
    };
    std::vector<GridTable::Row> cells;
    int index = 0;
    for (const Json& row : *roles_) {
        const QString name = asText(member(row, "name"));
        std::vector<CellAction> actions;
        // Only the server's JSON true lets a role be renamed or deleted.
        if (member(row, "isEditAble") == Json(true)) {
            actions.push_back({.icon = QStringLiteral("edit_outlined"), .tooltip = QStringLiteral("Edit"),
                               .onTriggered = run(&RolesScreen::rename, row)});
            actions.push_back({.icon = QStringLiteral("delete_outline"), .tooltip = QStringLiteral("Delete"),
                               .onTriggered = run(&RolesScreen::remove, row)});
        }
        actions.push_back({.icon = QStringLiteral("person"), .tooltip = QStringLiteral("User in Role: ") + name,
                           .onTriggered = run(&RolesScreen::members, row)});
        actions.push_back({.icon = QStringLiteral("person_add"), .tooltip = QStringLiteral("Add User In Role: ") + name,
                           .onTriggered = run(&RolesScreen::assign, row)});
        cells.push_back({QString::number(++index), name, TableCell::actionsOf(std::move(actions))});
    }
    table_->setRows(std::move(cells));
}

QCoro::Task<void> RolesScreen::load()
{
    Alive<RolesScreen> self(this);
    const auto ticket = loads_.next();
    std::optional<AdminApi> api = this->api();
    JsonRows rows;
    try {
        if (!api)
            throw ApiException(kGenericFailure);
        rows = co_await api->users().roles();
    } catch (const std::exception& failure) {
        if (self && loads_.isLatest(ticket)) {
            error_ = failureText(failure);
            refresh();
        }
        co_return;
    }
    if (!self || !loads_.isLatest(ticket))
        co_return;  // a later load has the say
    roles_ = rows;
    error_.reset();  // the roles on screen are current again
    refresh();
}

QCoro::Task<void> RolesScreen::create()
{
    Alive<RolesScreen> self(this);
    errors_.clear();
    refresh();
    const QString name = name_->text().trimmed();
    const std::optional<AdminApi> api = this->api();
    const ServerAction action = [api, name]() -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        if (!local)
            throw ApiException(kGenericFailure);
        co_await local->users().createRole(name);
    };
    const QPointer<RolesScreen> guard(this);
    GuardOptions options;
    options.done = QStringLiteral("Information added to database successfully.");
    options.onFieldErrors = [guard](const FieldErrors& errors) {
        if (!guard)
            return;
        guard->errors_ = errors;
        guard->refresh();
    };
    const std::function<void(bool)> busy = [guard](bool on) {
        if (!guard)
            return;
        guard->busy_ = on;
        guard->refresh();
    };
    // Held on a lost answer until the roles have been read again.
    options.recheck = recheckThrough(this, &RolesScreen::load, &RolesScreen::error_);
    const bool saved = co_await guarded(this, busy, action, options);
    if (!saved || !self)
        co_return;
    name_->setText(QString());
    co_await load();
}

QCoro::Task<void> RolesScreen::rename(Json row)
{
    Alive<RolesScreen> self(this);
    const std::optional<AdminApi> api = this->api();
    if (!api)
        co_return;
    const QString roleId = asText(member(row, "id"));
    Json values = Json::object();
    values["roleName"] = asText(member(row, "name")).toStdString();
    const FieldsBuilder fields = [](const Json&) {
        return QList<FieldSpec>{{.key = QStringLiteral("roleName"), .label = QStringLiteral("Role"),
                                 .kind = FieldKind::Text, .required = true}};
    };
    const AdminApi own = *api;
    const FormSave save = [own, roleId](Json edited) -> QCoro::Task<void> {
        AdminApi local = own;
        const QString id = roleId;
        const QString name = asText(member(edited, "roleName")).trimmed();
        co_await local.users().renameRole(id, name);
    };
    // The list may have been loaded long ago: a save reads the roles again, so that a name left
    // alone is not put back over another user's rename.
    const FreshValues reread = [own, roleId]() -> QCoro::Task<std::optional<Json>> {
        AdminApi local = own;
        const auto rows = co_await local.users().roles();
        for (const Json& fresh : rows)
            if (asText(member(fresh, "id")) == roleId)
                co_return Json{{"roleName", asText(member(fresh, "name")).toStdString()}};
        co_return std::nullopt;
    };
    const QString title = QStringLiteral("Edit Role");
    const QString done = QStringLiteral("Information added to database successfully.");
    const bool saved = co_await showFormDialog(this, title, values, fields, save, done, reread);
    if (saved && self)
        co_await load();
}

QCoro::Task<void> RolesScreen::remove(Json row)
{
    Alive<RolesScreen> self(this);
    ConfirmRequest request;
    request.title = QStringLiteral("Are you sure to delete this record?");
    request.message = asText(member(row, "name"));
    request.confirmLabel = QStringLiteral("Delete");
    request.destructive = true;
    const std::optional<AdminApi> api = this->api();
    const QString roleId = asText(member(row, "id"));
    const ServerAction action = [api, roleId]() -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        if (!local)
            throw ApiException(kGenericFailure);
        co_await local->users().deleteRole(roleId);
    };
    const std::optional<QString> done = QStringLiteral("Selected role deleted successfully.");
    const bool deleted = co_await deleteAfterAsking(this, request, action, done);
    if (deleted && self)
        co_await load();
}

QCoro::Task<void> RolesScreen::members(Json row)
{
    Alive<RolesScreen> self(this);
    const std::optional<AdminApi> api = this->api();
    if (!api)
        co_return;
    QPointer<QDialog> dialog =
        new UsersInRoleDialog(window(), *api, asText(member(row, "id")), asText(member(row, "name")));
    closeWithOpener(dialog, this);
    dialog->open();
    co_await dialogResult(dialog);
    if (dialog)
        dialog->deleteLater();  // the role list stays as it is
}

QCoro::Task<void> RolesScreen::assign(Json row)
{
    Alive<RolesScreen> self(this);
    const std::optional<AdminApi> api = this->api();
    if (!api)
        co_return;
    QPointer<QDialog> dialog =
        new AssignRoleDialog(window(), *api, asText(member(row, "id")), asText(member(row, "name")));
    closeWithOpener(dialog, this);
    dialog->open();
    co_await dialogResult(dialog);
    if (dialog)
        dialog->deleteLater();  // the role list stays as it is
}

}  // namespace zorvane
