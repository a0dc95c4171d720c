/*
 * Lists the roles under a form for adding one, and gives each row buttons to rename or delete the
 * role, show its members or add a user. The constructor builds the form and an empty place for the
 * list, and start() fills that place. Row buttons start coroutines that work on their own copy of
 * the row and of the api, because the screen may close while a request runs. The list handle list_
 * is shared between the form, the list and these coroutines. A rename or removal reloads the list
 * through it, while changes to a role's members leave the role list alone.
 */
#include "features/admin/users/roles_screen.h"
#include "shared/admin_ui/outside_text.h"
#include "shared/admin_ui/read_back.h"

#include "core/endpoints/users_api.h"
#include "core/http/errors.h"
#include "core/models/json_values.h"
#include "core/support/async.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/record_delete.h"
#include "shared/admin_ui/record_fields.h"
#include "shared/admin_ui/record_form.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/record_screen.h"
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
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

namespace {

constexpr double kRoleNameWidth = 320;
constexpr double kRoleMembersWidth = 420;
constexpr double kRoleAssignWidth = 380;

// The same key is spelled out as "roleName" where the values are built and read, so the constant
// and those places have to change together.
const QString kRoleNameKey = QStringLiteral("roleName");
// In the assign form's values this key holds the position of the chosen user in the drop-down, not
// an id. chosenId() in assign() turns the one into the other.
const QString kAssignedUserKey = QStringLiteral("userId");
const QString kRoleSaved = QStringLiteral("Information added to database successfully.");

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
    // The list is read through a loader that holds copies of the api and the role id, so a request
    // still running does not depend on the dialog.
    UsersInRoleDialog(QWidget* parent, AdminApi api, QString roleId, QString roleName)
        : QDialog(parent), api_(std::move(api)), roleId_(std::move(roleId)), roleName_(std::move(roleName)),
          list_(std::make_shared<RecordListHandle>())
    {
        const QString title = QStringLiteral("Users In Role ") + roleName_;
        setPlainWindowTitle(this, title);
        setSurface(this, Surface::Dialog);
        auto* outer = new QVBoxLayout(this);
        outer->addWidget(rolesTitle(title));
        RecordList::Options options;
        options.controller = list_;
        options.headers = {QStringLiteral("S.No"), QStringLiteral("User Name"), QStringLiteral("Actions")};
        options.emptyText = QStringLiteral("No user has this role.");
        // The loader brings all members in one read, so neither the search box nor paging is
        // turned on.
        options.searchable = false;
        options.paged = false;
        const AdminApi own = api_;
        const QString id = roleId_;
        options.loader = RecordList::wholeList([own, id]() -> QCoro::Task<JsonRows> {
            AdminApi local = own;
            co_return rowsOf(co_await local.users().roleUsers(id));
        });
        // The row handlers keep a guarded pointer, since a click handler or a repaint must not
        // reach a dialog that has been deleted.
        const QPointer<UsersInRoleDialog> self(this);
        options.rowBuilder = [self](const Json& row, int index) -> std::vector<TableCell> {
            // The row is copied into the handler because the click comes after this builder has
            // returned and its reference parameter is gone.
            CellAction remove{.icon = QStringLiteral("person_remove"),
                              .tooltip = QStringLiteral("Remove"),
                              .onTriggered = [self, row] {
                                  if (self)
                                      runDetached(self->remove(row));
                              }};
            // The index counts from zero and the column from one, so the first member shows 1.
            return {QString::number(index + 1), asText(member(row, "userName")), TableCell::actionsOf({remove})};
        };
        // The stretch factor of 1 gives spare height to the list, and the title and the button row
        // keep theirs.
        outer->addWidget(new FieldBox(kRoleMembersWidth, new RecordList(std::move(options))), 1);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        auto* back = new QPushButton(QStringLiteral("Back"));
        setButtonKind(back, ButtonKind::Text);
        buttons->addWidget(back);
        outer->addLayout(buttons);
        connect(back, &QPushButton::clicked, this, &QDialog::reject);
    }

private:
    // The row is taken by value so that it lives in the coroutine through the question and the
    // request. The list is reloaded only when the removal is reported as done.
    QCoro::Task<void> remove(Json row)
    {
        const QString question = QStringLiteral("Remove ") + asText(member(row, "userName")) +
                                 QStringLiteral(" from ") + roleName_ + QStringLiteral("?");
        // The action gets plain copies of the ids and the api instead of this, so it can finish
        // even if the dialog is closed meanwhile.
        const AdminApi api = api_;
        const QString roleId = roleId_;
        const QString userId = asText(member(row, "id"));
        const ServerAction action = [api, roleId, userId]() -> QCoro::Task<void> {
            // Captures belong to the lambda object and not to the coroutine, so the api is copied
            // into a local that lasts across the wait.
            AdminApi local = api;
            co_await local.users().removeFromRole(roleId, userId);
        };
        const std::optional<QString> done = QStringLiteral("The user was removed from the role.");
        // Held locally so that the reload after the wait goes through this copy and not through a
        // member of a dialog that may be gone.
        const std::shared_ptr<RecordListHandle> list = list_;
        // Asked over this dialog, once while the removal runs; the outcome shows on the window.
        const QPointer<QWidget> window = parentWidget();
        const bool removed = co_await deleteAfterAsking(this, {.question = question,
                                                               .confirmLabel = QStringLiteral("Remove"),
                                                               .send = action,
                                                               .done = done,
                                                               .listed = {.list = list, .key = userId},
                                                               .under = ActingRecord{removing_, userId},
                                                               .saysOn = window});
        if (removed)
            co_await list->reload();
    }

    AdminApi api_;
    QString roleId_;
    QString roleName_;
    // The same handle is given to the list as its controller, which is how remove() can ask for a
    // reload.
    std::shared_ptr<RecordListHandle> list_;
    // The members being taken out of the role.
    ActingRecords removing_;
};

}  // namespace

// Builds everything except the list itself. The form reports to the same list_ handle that start()
// later gives to the list as its controller, so both must go on using one handle.
RolesScreen::RolesScreen(QWidget* parent)
    : QWidget(parent), list_(std::make_shared<RecordListHandle>())
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Roles"));
    outer->addWidget(page);

    RecordFormOptions options;
    options.fields = [](const Json&) {
        return QList<FieldSpec>{{.key = kRoleNameKey, .label = QStringLiteral("Role"), .width = kRoleNameWidth,
                                 .required = true, .placeholder = QStringLiteral("Enter your Role...")}};
    };
    // The blank form carries the key with an empty text.
    options.emptyValues = [] { return Json{{"roleName", ""}}; };
    const PageApi api = api_;
    options.save = [api](Json values) -> QCoro::Task<void> {
        AdminApi local = apiIn(api);
        // Trimmed in the same way as in asListed below. A role typed as " Tutor " is created as
        // "Tutor" and must also be searched for as "Tutor", or the check after a lost answer would
        // miss it.
        const QString name = asText(member(values, "roleName")).trimmed();
        co_await local.users().createRole(name);
    };
    options.savedMessage = kRoleSaved;
    // A new role whose answer was lost is looked for by its name in the list.
    options.asListed = [](const Json& values) { return Json{{"name", asText(member(values, "roleName")).trimmed().toStdString()}}; };
    // The list is made once the screen stands in the shell, since it loads at once.
    const FormOverList made = RecordForm::overList(page, std::move(options), QStringLiteral("Add New Role"),
                                                   QStringLiteral("Save"), QStringLiteral("Role List"), list_);
    form_ = made.form;
    made.save->setObjectName(QStringLiteral("rolesSave"));
    // An empty holder at this point: start() puts the list into it.
    listHolder_ = made.listHolder;
}

// Until this has run there may be no list, so roles(), loadError() and table() each allow for a
// null one.
void RolesScreen::start()
{
    RecordList::Options options;
    options.controller = list_;
    options.headers = {QStringLiteral("S.No"), QStringLiteral("Description"), QStringLiteral("Action")};
    const PageApi api = api_;
    options.loader = RecordList::wholeList([api]() -> QCoro::Task<JsonRows> {
        AdminApi local = apiIn(api);
        co_return co_await local.users().roles();
    });
    const QPointer<RolesScreen> self(this);
    options.rowBuilder = [self](const Json& row, int index) {
        // A row asked for after the screen has gone comes out with no cells instead of calling
        // into a deleted object.
        return self ? self->rowOf(row, index) : std::vector<TableCell>{};
    };
    RecordList* shown = showOwnList(listHolder_, std::move(options), QStringLiteral("roleList"));
    shown->table()->setObjectName(QStringLiteral("roleTable"));
}

// The answer is nullopt when there is no list yet, and otherwise whatever the list holds, so
// callers have to tell "no rows known" from an empty list.
std::optional<JsonRows> RolesScreen::roles() const
{
    const RecordList* shown = list();
    return shown ? shown->rows() : std::nullopt;
}

std::optional<QString> RolesScreen::loadError() const
{
    const RecordList* shown = list();
    // No list and a list without an error text give the same answer, nullopt.
    if (!shown || shown->error().isEmpty())
        return std::nullopt;
    return shown->error();
}

GridTable* RolesScreen::table() const
{
    const RecordList* shown = list();
    return shown ? shown->table() : nullptr;
}

// Every role gets the two member buttons, while renaming and deleting are added in front of them
// for editable roles: four buttons in one case, two in the other.
std::vector<TableCell> RolesScreen::rowOf(const Json& row, int index)
{
    const QPointer<RolesScreen> self(this);
    // Turns a member coroutine and a row into a click handler. The row is copied into it, and the
    // screen is checked at the click, so a handler that outlives the screen does nothing.
    const auto run = [self](QCoro::Task<void> (RolesScreen::*operation)(Json), const Json& role) {
        return [self, operation, role] {
            if (self)
                runDetached((self.data()->*operation)(role));
        };
    };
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
    return {QString::number(index + 1), name, TableCell::actionsOf(std::move(actions))};
}

// Edits the name in a dialog that starts from the row's values. The role is identified by its id
// throughout, so a name changed by someone else meanwhile does not lead to the wrong role.
QCoro::Task<void> RolesScreen::rename(Json row)
{
    const QString roleId = asText(member(row, "id"));
    Json values = Json::object();
    values["roleName"] = asText(member(row, "name")).toStdString();
    const FieldsBuilder fields = [](const Json&) {
        return QList<FieldSpec>{{.key = kRoleNameKey, .label = QStringLiteral("Role"), .kind = FieldKind::Text,
                                 .required = true}};
    };
    const PageApi api = api_;
    const FormSave save = [api, roleId](Json edited) -> QCoro::Task<void> {
        AdminApi local = apiIn(api);
        const QString id = roleId;
        const QString name = asText(member(edited, "roleName")).trimmed();
        co_await local.users().renameRole(id, name);
    };
    // The list may have been loaded long ago: a save reads the roles again, so that a name left
    // alone is not put back over another user's rename.
    const FreshValues reread = [api, roleId]() -> QCoro::Task<std::optional<Json>> {
        AdminApi local = apiIn(api);
        const auto rows = co_await local.users().roles();
        // The roles are read as a whole list, so the one being edited is picked out by id. A role
        // that is no longer listed gives nullopt.
        for (const Json& fresh : rows)
            if (asText(member(fresh, "id")) == roleId)
                co_return Json{{"roleName", asText(member(fresh, "name")).toStdString()}};
        co_return std::nullopt;
    };
    const QString title = QStringLiteral("Edit Role");
    // Copied before the wait, so that the reload below does not need the screen to exist still.
    const auto list = list_;
    const bool saved = co_await RecordForm::inDialog(
        this, title, values, {.fields = fields, .save = save, .reread = reread, .savedMessage = kRoleSaved});
    if (saved)
        co_await list->reload();
}

// Asking, sending and reloading are all left to deleteAfterAsking(). The reload is passed in as a
// function that holds the list handle, so nothing here runs on the screen after the wait.
QCoro::Task<void> RolesScreen::remove(Json row)
{
    const PageApi api = api_;
    const QString roleId = asText(member(row, "id"));
    const ServerAction action = [api, roleId]() -> QCoro::Task<void> {
        AdminApi local = apiIn(api);
        co_await local.users().deleteRole(roleId);
    };
    const auto list = list_;
    const std::function<QCoro::Task<void>()> reload = [list] { return list->reload(); };
    const QString done = QStringLiteral("Selected role deleted successfully.");
    // The record is the name shown to the user, and the key is the id by which the role is found
    // in the list. Names are for reading only and do not select what is deleted.
    co_await deleteAfterAsking(this, {.record = asText(member(row, "name")),
                                      .send = action,
                                      .done = done,
                                      .reload = reload,
                                      .listed = {.list = list, .key = roleId}});
}

QCoro::Task<void> RolesScreen::members(Json row)
{
    // The dialog takes a ready api by value, so without one there is nothing to open.
    if (!api_)
        co_return;
    // The window is the parent, and the dialog later uses that parent to show the outcome of a
    // removal. The pointer is guarded because the dialog can be destroyed while its result is
    // awaited.
    QPointer<QDialog> dialog =
        new UsersInRoleDialog(window(), *api_, asText(member(row, "id")), asText(member(row, "name")));
    // The parent is the window and not this screen, so the link between the dialog and the screen
    // that opened it has to be made separately.
    closeWithOpener(dialog, this);
    // open() returns at once and does not block; the coroutine waits for the result on the next
    // line.
    dialog->open();
    co_await dialogResult(dialog);
    if (dialog)
        dialog->deleteLater();  // the role list stays as it is
}

QCoro::Task<void> RolesScreen::assign(Json row)
{
    // The drop-down's choices stand for the users by their place in the list: the server's ids
    // are text. They are read as the form opens, under its drop-down.
    const PageApi api = api_;
    // Maps a drop-down position to a user id. It is shared because the read fills it and
    // chosenId() looks into it later, from the check, the save and the read-back.
    auto ids = std::make_shared<QStringList>();
    const ChoicesRead users = [api, ids]() -> QCoro::Task<QList<std::pair<qint64, QString>>> {
        AdminApi local = apiIn(api);
        const JsonRows rows = co_await local.users().assignableUsers();
        // Built aside and then put into ids as a whole, so a second read replaces the earlier ids
        // and does not add to them.
        QStringList read;
        QList<std::pair<qint64, QString>> choices;
        for (const Json& user : rows) {
            // The size is taken before the id is added, so it equals the position this user is
            // about to get. With the ids "a7" and "c2" the choices are numbered 0 and 1, and
            // choosing 1 leads to "c2".
            choices.append({qint64(read.size()), asText(member(user, "name"))});
            read << asText(member(user, "id"));
        }
        *ids = read;
        co_return choices;
    };
    const QString roleId = asText(member(row, "id"));
    const FieldsBuilder fields = [](const Json&) {
        return QList<FieldSpec>{{.key = kAssignedUserKey, .label = QStringLiteral("Select User"),
                                 .kind = FieldKind::Choice, .width = kRoleAssignWidth}};
    };
    // Gives nullopt for a value that is missing, not an integer or out of range. With two users 0
    // and 1 are accepted and -1 and 2 are not; before the users are read the list is empty and no
    // number passes.
    const auto chosenId = [ids](const Json& values) -> std::optional<QString> {
        const Json& chosen = member(values, kAssignedUserKey.toStdString());
        if (!chosen.is_number_integer() || chosen.get<qint64>() < 0 || chosen.get<qint64>() >= ids->size())
            return std::nullopt;
        return ids->at(qsizetype(chosen.get<qint64>()));
    };
    const FormSave save = [api, roleId, chosenId](Json values) -> QCoro::Task<void> {
        const QString userId = chosenId(values).value_or(QString());
        AdminApi local = apiIn(api);
        co_await local.users().assignRole(roleId, userId);
    };
    // Nothing is read or sent before a user is chosen.
    const auto check = [chosenId](const Json& values) {
        // An empty set of errors lets the form go on, and a missing choice is reported under the
        // drop-down's own key.
        return chosenId(values) ? FieldErrors{} : FieldErrors{{kAssignedUserKey, Validators::kRequired}};
    };
    // Read again before a save: the role's users. What goes out is the user chosen either way
    // (read among them, the chosen user is what the school holds already).
    const FreshValues reread = [api, roleId]() -> QCoro::Task<std::optional<Json>> {
        AdminApi local = apiIn(api);
        co_await local.users().roleUsers(roleId);
        co_return std::nullopt;
    };
    // A user added stands among the role's users, by the id of the user chosen.
    ReadBack readBack;
    readBack.rows = [api, roleId](Json) -> QCoro::Task<JsonRows> {
        AdminApi local = apiIn(api);
        co_return rowsOf(co_await local.users().roleUsers(roleId));
    };
    // Describes the membership the save should have made, with the position already turned into
    // the id: choosing 1 in the example above gives a userId of "c2".
    readBack.records = [chosenId](const Json& sent) {
        return JsonRows{Json{{"userId", chosenId(sent).value_or(QString()).toStdString()}}};
    };
    // The expected record calls the id userId, but the rows of a role's users carry it as id, the
    // same key the members dialog reads. Without this mapping the two would be compared under
    // different names.
    readBack.renamed = {{QStringLiteral("userId"), QStringLiteral("id")}};
    // A role holds a user once: one already in it before the save cannot show it.
    readBack.replaces = true;
    const QString title = QStringLiteral("Add User In Role: ") + asText(member(row, "name"));
    // Starts from an empty object, so no user is chosen beforehand. The result is not used,
    // because the role list shows names and not members and needs no reload.
    co_await RecordForm::inDialog(this, title, Json::object(),
                                  {.fields = fields,
                                   .check = check,
                                   .save = save,
                                   .reread = reread,
                                   .savedMessage = kRoleSaved,
                                   .readBack = std::move(readBack)},
                                  {.choices = {.key = kAssignedUserKey,
                                               .read = users,
                                               .failurePrefix = QStringLiteral("The users could not be loaded. ")},
                                   .cancelLabel = QStringLiteral("Back")});
}

}  // namespace zorvane
