/*
 * Builds the users admin page: a card that creates a login and, under it, a searchable, paged list
 * whose rows can be edited or deleted. The constructor lays out the form and hands it to a
 * RecordEditor; start() adds the list and sets off the lookup of roles and campuses. The choices
 * made live in role_, campusId_ and employee_, which body() joins with the text fields into the
 * request. Coroutines that touch the screen after a wait hold a QPointer to it and check that
 * first. controller_ links creating, editing and deleting to the reload of the list.
 */
#include "features/admin/users/users_screen.h"

#include "core/endpoints/users_api.h"
#include "core/models/json_values.h"
#include "shared/admin_ui/line_list.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/record_delete.h"
#include "shared/admin_ui/record_form.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/record_screen.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/unsaved_edits.h"
#include "theme/icons.h"
#include "theme/theme.h"
#include "shared/admin_ui/outside_text.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/record_fields.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <coroutine>
#include <memory>

namespace zorvane {

namespace {

// The narrower width serves the role, campus and login fields; the wider one serves the employee
// block and the fields of the edit dialog.
constexpr double kUsersFieldWidth = 300;
constexpr double kUsersEmployeeWidth = 420;

// The key becomes the widget's object name only. It need not be the name the server uses in its
// errors: the search box is "employeeSearch" here, while its error is looked up as "employeeId".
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
    // An empty message is passed on as no error, so running this again with newer errors also
    // takes away a message that no longer applies.
    const QString message = fieldErrorFor(errors, key);
    field->setErrorText(message.isEmpty() ? std::nullopt : std::optional<QString>(message));
}

// The edit dialog's fields: the role is shown only.
QList<FieldSpec> userEditFields(const Json&)
{
    // These keys must match the ones userEditValues() fills. A field that should reach the server
    // also has to be named in bodyOf inside edit(); the role is left out there on purpose.
    return {
        {.key = QStringLiteral("userName"), .label = QStringLiteral("Username"), .width = kUsersEmployeeWidth},
        {.key = QStringLiteral("email"), .label = QStringLiteral("Email"), .width = kUsersEmployeeWidth},
        {.key = QStringLiteral("phone"), .label = QStringLiteral("Phone"), .width = kUsersEmployeeWidth},
        {.key = QStringLiteral("role"), .label = QStringLiteral("Role"), .width = kUsersEmployeeWidth, .readOnly = true},
        {.key = QStringLiteral("password"), .label = QStringLiteral("New Password"), .width = kUsersEmployeeWidth,
         .secret = true},
        {.key = QStringLiteral("confirmPassword"), .label = QStringLiteral("Confirm New Password"),
         .width = kUsersEmployeeWidth, .secret = true},
    };
}

// The edit dialog's values of a user as the server answers it; the passwords start empty.
Json userEditValues(const Json& user)
{
    // Used both for the first read and for the reread in edit(), so both give values of the same
    // shape. Each value goes through asText, because the dialog edits text.
    Json values = Json::object();
    for (const char* key : {"userName", "email", "phone", "role"})
        values[key] = asText(member(user, key)).toStdString();
    values["password"] = "";
    values["confirmPassword"] = "";
    return values;
}

}  // namespace

// controller_ is made before anything else because editorOptions() passes it to the editor long
// before start() creates the list that it controls.
UsersScreen::UsersScreen(QWidget* parent) : QWidget(parent), controller_(std::make_shared<RecordListHandle>())
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Users"));
    outer->addWidget(page);

    auto* form = new QWidget;
    auto* grid = new FormGrid(form);
    addRoleAndCampus(grid);
    employeeBlock_ = new FieldBox(kUsersEmployeeWidth, employeePicker());
    grid->addWidget(employeeBlock_);
    addLoginFields(grid);

    auto* save = filledSaveButton(QStringLiteral("Save"));
    save->setObjectName(QStringLiteral("usersSave"));
    auto* formCard = new SectionCard(QStringLiteral("Users"), form, save);
    // The roles and campuses load under the sign standing in the form's place.
    auto* formSign = new LoadSign([this] { runDetached(form_->load()); });
    formSign->setObjectName(QStringLiteral("usersFormSign"));
    page->addChild(formSign);
    page->addChild(formCard);

    // The list is made once the screen stands in the shell, since it loads at once.
    auto* listHolder = new QWidget;
    listColumn_ = new QVBoxLayout(listHolder);
    listColumn_->setContentsMargins(0, 0, 0, 0);
    page->addChild(new SectionCard(QStringLiteral("User List"), listHolder));

    // The fields are built before this point because the editor's callbacks read them. The sign's
    // retry above dereferences form_, so it must not fire before this assignment.
    form_ = new RecordEditor(this, formCard, formSign, editorOptions());
    form_->setSaveButton(save);
    connect(form_, &RecordEditor::saved, this, [this] { afterSave(); });
    // The form starts again empty after a save: it takes no typing while the save runs (or is
    // held), so that nothing typed meanwhile is cleared with it.
    form_->lockWhileBusy([form = QPointer<QWidget>(form)] { return QList<QWidget*>{form}; });
    // With no role and no employee chosen yet, this first call hides the employee block and the
    // chip.
    refresh();
}

void UsersScreen::addRoleAndCampus(FormGrid* grid)
{
    roleBox_ = new AppDropdown(QStringLiteral("Role"));
    roleBox_->setObjectName(QStringLiteral("role"));
    grid->addWidget(new FieldBox(kUsersFieldWidth, roleBox_));
    // role_ is set first because refresh() reads it through isTeacher(). The picked employee and
    // the results are dropped with every change of role, so an employee chosen for a teacher is
    // not carried over to another role.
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
}

QWidget* UsersScreen::employeePicker()
{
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
    // The icon has no click handler here, so it is kept out of the tab order; typing alone starts
    // the search.
    searchIcon->setFocusPolicy(Qt::NoFocus);
    search_->setTrailingButton(searchIcon);
    // Each edit starts its own request, and several may be under way together. The ticket taken in
    // find() decides which answer may be shown.
    connect(search_, &AppTextField::textEdited, this, [this](const QString& text) { runDetached(find(text)); });
    employeeColumn->addWidget(search_);
    chip_ = new QWidget;
    chip_->setObjectName(QStringLiteral("employeeChip"));
    auto* chipRow = new QHBoxLayout(chip_);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipText_ = new QLabel;
    // QLabel guesses the format by default, and a name such as "<b>A</b>" would be drawn as bold
    // text; this shows it exactly as the server sent it.
    chipText_->setTextFormat(Qt::PlainText);
    auto* chipRemove = new QToolButton;
    chipRemove->setObjectName(QStringLiteral("employeeRemove"));
    chipRemove->setIcon(materialIcon(QStringLiteral("close"), ColorRole::Muted, Metrics::fieldIconSize));
    setPlainToolTip(chipRemove, QStringLiteral("Remove"));
    chipRemove->setAccessibleName(QStringLiteral("Remove"));
    // Only the choice is dropped; body() then sends employeeId 0 until another employee is picked.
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
    // A search that failed says so, with "Try again", rather than showing no employee.
    searchFailure_ = new ChoiceFailure([this] { runDetached(find(search_->text())); });
    searchFailure_->setObjectName(QStringLiteral("employeesError"));
    employeeColumn->addWidget(searchFailure_);
    return employee;
}

// The keys given here are also the names under which body() sends these four values and
// showErrors() looks up their errors, so a rename has to be made in all three places.
void UsersScreen::addLoginFields(FormGrid* grid)
{
    email_ = usersField(QStringLiteral("Email"), QStringLiteral("email"));
    userName_ = usersField(QStringLiteral("Username"), QStringLiteral("userName"));
    password_ = usersField(QStringLiteral("Password"), QStringLiteral("password"), true);
    confirm_ = usersField(QStringLiteral("Confirm Password"), QStringLiteral("confirmPassword"), true);
    for (AppTextField* field : {email_, userName_, password_, confirm_})
        grid->addWidget(new FieldBox(kUsersFieldWidth, field));
}

RecordEditorOptions UsersScreen::editorOptions()
{
    // The load, showErrors and send callbacks check this pointer, since they may run once the
    // screen is gone. body and typed read the widgets through plain this, so they may be called
    // only while the screen stands.
    const QPointer<UsersScreen> self(this);
    RecordEditorOptions options;
    // The result is a function to run later, not data: loadForm() does the waiting, and the
    // function it gives back fills the widgets. If the screen is gone, an empty function is
    // returned.
    options.load = [self]() -> QCoro::Task<std::function<void()>> {
        if (!self)
            co_return std::function<void()>{};
        co_return co_await self->loadForm();
    };
    options.body = [this] { return body(); };
    // The search typed but not chosen from counts as typed work too.
    options.typed = [this] { return Json(search_->text().toStdString()); };
    options.showErrors = [self](const FieldErrors& errors) {
        if (!self)
            return;
        self->errors_ = errors;
        self->showErrors();
    };
    // The api handle is copied into a local before the wait, so the request does not reach back
    // into the screen. Without a handle it throws, so that a user who was never sent is not taken
    // for a saved one.
    options.send = [self](Json sent) -> QCoro::Task<QString> {
        PageApi api = self ? self->api_ : PageApi();
        if (!api)
            throw ApiException(kGenericFailure);
        co_await api->users().createUser(sent);
        co_return QString();
    };
    options.savedMessage = QStringLiteral("Information added to database successfully.");
    // The form starts again empty; after an answer that was lost the list of users is read again.
    options.reloadAfterSave = false;
    // A new one whose answer was lost is looked for in the list of the page.
    options.listed = controller_;
    return options;
}

// Meant to run once: a second call would put another list into listColumn_ beside the first.
void UsersScreen::start()
{
    const QPointer<UsersScreen> self(this);
    RecordList::Options options;
    options.controller = controller_;
    options.searchHint = QStringLiteral("Search");
    options.headers = {QStringLiteral("S.No"), QStringLiteral("User Name"), QStringLiteral("Campus"),
                       QStringLiteral("Role"), QStringLiteral("Action")};
    // The handle is looked up anew for each page or search. A missing one throws instead of
    // returning an empty answer, which would read as a school without users.
    options.loader = [self](QString search, int page, int pageSize) -> QCoro::Task<Json> {
        PageApi api = self ? self->api_ : PageApi();
        if (!api)
            throw ApiException(kGenericFailure);
        co_return co_await api->users().users(page, pageSize, search);
    };
    // The cells must stay in the order of the headers above. The index counts from 0, so the row
    // with index 0 shows 1. Both actions keep their own copy of the row, so they do not depend on
    // the list still holding it.
    options.rowBuilder = [self](const Json& row, int index) -> std::vector<TableCell> {
        TableCell actions = TableCell::editDelete(
            self, [self, row] { runDetached(self->edit(row)); }, [self, row] { runDetached(self->remove(row)); });
        return {QString::number(index + 1), asText(member(row, "userName")), asText(member(row, "campus")),
                asText(member(row, "role")), actions};
    };
    list_ = new RecordList(std::move(options));
    list_->setObjectName(QStringLiteral("userList"));
    listColumn_->addWidget(list_);

    // The lookup starts here and not in the constructor because loadForm() throws while api_ is
    // empty.
    runDetached(form_->load());
}

bool UsersScreen::isTeacher() const
{
    // role_ holds the role's name as the server lists it, and the match is exact: "teacher" or
    // "Teachers" would leave the employee block hidden and employeeId at 0. No role chosen counts
    // as not a teacher.
    return role_ && *role_ == QLatin1String("Teacher");
}

bool UsersScreen::isLookupDone() const
{
    // Also true after a lookup that failed; loadError() tells the two apart.
    return form_->sign()->state() != LoadSign::State::Loading;
}

std::optional<QString> UsersScreen::loadError() const
{
    if (form_->sign()->state() != LoadSign::State::Failed)
        return std::nullopt;
    // Read from the label on screen instead of a stored copy, so the answer is the very text the
    // user sees.
    return form_->sign()->errorBox()->messageLabel()->text();
}

// Derives what is shown from role_ and employee_ alone and changes neither, so it has to be called
// after either of them changes. The chip sits inside the employee block and is hidden along with
// it.
void UsersScreen::refresh()
{
    employeeBlock_->setVisible(isTeacher());
    chip_->setVisible(employee_.has_value());
    chipText_->setText(employee_ ? asText(member(*employee_, "name")) : QString());
}

void UsersScreen::showResults()
{
    // The list goes once its events are done: a pick on it is what empties it.
    while (QLayoutItem* item = resultsColumn_->takeAt(0)) {
        // takeAt() hands over the layout item but not its widget, so the two are deleted
        // separately. The widget is hidden at once because deleteLater() waits for the event loop,
        // and until then the old list would show beside the new one.
        if (QWidget* old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    // The results are lines over a model, however many the school finds.
    std::vector<PickLineList::Line> lines;
    lines.reserve(results_.size());
    for (const Json& row : results_)
        lines.push_back({asText(member(row, "name")),
                         asText(member(row, "code")) + QStringLiteral("  ") + asText(member(row, "cnic"))});
    const JsonRows found = results_;
    auto* list = new PickLineList(std::move(lines), [this, found](int row) { pickEmployee(found[std::size_t(row)]); });
    list->setObjectName(QStringLiteral("employeeResults"));
    list->setAccessibleName(QStringLiteral("Employees"));
    resultsColumn_->addWidget(list);
    // With no results an empty list is still built, but its box takes no room.
    resultsBox_->setVisible(!results_.empty());
}

void UsersScreen::showErrors()
{
    // Every field is gone through each time, whether it has an error or not, so messages from an
    // earlier attempt disappear. The employee's error is shown under the search box, where the
    // employee is chosen.
    const QString roleError = fieldErrorFor(errors_, QStringLiteral("role"));
    roleBox_->setErrorText(roleError.isEmpty() ? std::nullopt : std::optional<QString>(roleError));
    usersShowError(search_, errors_, QStringLiteral("employeeId"));
    usersShowError(email_, errors_, QStringLiteral("email"));
    usersShowError(userName_, errors_, QStringLiteral("userName"));
    usersShowError(password_, errors_, QStringLiteral("password"));
    usersShowError(confirm_, errors_, QStringLiteral("confirmPassword"));
}

// Does not update the chip: callers follow it with refresh(), as the role change and afterSave()
// do.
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
    // Without this, a search still under way could answer after the pick and open the results
    // again under the chosen employee.
    searches_.invalidate();
    search_->setText(QString());
    // Only an empty box is filled, so an address already typed is kept. The text is not trimmed
    // for this test, so even a single space counts as typed.
    if (email_->text().isEmpty())
        email_->setText(asText(member(row, "email")));
    showResults();
    refresh();
}

QCoro::Task<std::function<void()>> UsersScreen::loadForm()
{
    // Taken before the first wait: the page may be gone when the answer comes.
    const QPointer<UsersScreen> self(this);
    PageApi api = api_;
    if (!api)
        throw ApiException(kGenericFailure);
    const Json reply = co_await api->users().userForm();
    // The answer is copied into the function, which may run some time after the wait, so the
    // screen is checked again when it does. No member changes until then, and a lookup that fails
    // leaves the earlier choices as they were.
    co_return [self, reply] {
        if (!self)
            return;
        self->roles_ = rowsOf(reply, "roles");
        self->campuses_ = rowsOf(reply, "campuses");
        AppDropdown::Items roleItems;
        for (const Json& row : self->roles_) {
            const QString name = asText(member(row, "name"));
            roleItems.append({QVariant(name), name});
        }
        self->roleBox_->setItems(roleItems);
        // A load does not change role_, so a role chosen before a repeated load is put back into
        // the refilled box.
        self->roleBox_->setValue(self->role_ ? std::optional<QVariant>(*self->role_) : std::nullopt);
        PickDropdown::Items campusItems;
        for (const Json& row : self->campuses_)
            campusItems.append({asInt(member(row, "id")), asText(member(row, "name"))});
        self->campusBox_->setItems(campusItems);
        const JsonRows& campuses = self->campuses_;
        // Every load goes back to the first campus, whatever was chosen before. With ids 7 and 9
        // this picks 7 and the box shows; with only 7 it picks 7 and the box stays hidden; with
        // none there is no choice and body() sends 0.
        self->campusId_ = campuses.empty() ? std::nullopt : std::optional<qint64>(asInt(member(campuses.front(), "id")));
        self->campusBox_->setValue(self->campusId_);
        // One campus is chosen without asking; the box shows only when there is a choice.
        self->campusBox_->setVisible(campuses.size() >= 2);
        self->refresh();
    };
}

QCoro::Task<void> UsersScreen::find(QString text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        // Emptying the box also ends the say of searches under way; otherwise a late answer would
        // fill the list under an empty box.
        searches_.invalidate();
        results_.clear();
        searchFailure_->clear();
        showResults();
        co_return;
    }
    QPointer<UsersScreen> self(this);
    // Typing "al" and then "ali" takes two tickets. If the answer for "al" comes last, its ticket
    // is no longer the latest and the answer is dropped, so the list stays with "ali".
    const auto ticket = searches_.next();
    PageApi api = api_;
    JsonRows rows;
    // The failure is kept and shown only after the ticket check below, so an outdated search
    // cannot put up an error either.
    std::optional<QString> failure;
    try {
        if (!api)
            throw ApiException(kGenericFailure);
        rows = co_await api->users().searchEmployees(trimmed);
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!self || !searches_.isLatest(ticket))
        co_return;  // a later search has the say
    if (failure)
        searchFailure_->setFailure(QStringLiteral("The employees could not be loaded. ") + *failure);
    else
        searchFailure_->clear();
    // After a failure rows is still empty, so the results of the previous search go and only the
    // failure line remains.
    results_ = rows;
    showResults();
}

Json UsersScreen::body() const
{
    // An employee counts only for a teacher; for another role, or before a pick, 0 is sent.
    const qint64 employeeId = isTeacher() && employee_ ? asInt(member(*employee_, "id")) : 0;
    // Nothing is checked or held back here: a missing role goes as "" and a missing campus as 0.
    // Email and username are trimmed, but the passwords go exactly as typed, since a space may be
    // part of them.
    return Json{{"role", role_.value_or(QString()).toStdString()},
                {"employeeId", employeeId},
                {"email", email_->text().trimmed().toStdString()},
                {"userName", userName_->text().trimmed().toStdString()},
                {"password", password_->text().toStdString()},
                {"confirmPassword", confirm_->text().toStdString()},
                {"campusId", campusId_.value_or(0)}};
}

void UsersScreen::afterSave()
{
    // The role and the campus are kept, so another user of the same kind can be entered straight
    // away; with "Teacher" the employee block stays open.
    for (AppTextField* field : {email_, userName_, password_, confirm_, search_})
        field->setText(QString());
    clearEmployee();
    refresh();
    // Comes after the clearing, so that the editor starts again from the emptied fields and not
    // from the values just saved.
    form_->startAgain();
    runDetached(controller_->reload());
}

QCoro::Task<void> UsersScreen::edit(Json row)
{
    QPointer<UsersScreen> self(this);
    // Only the id is taken from the row. The user is read again from the server, since the list
    // may be older and its row need not carry every field of the dialog.
    const QString id = asText(member(row, "id"));
    PageApi api = api_;
    Json user;
    try {
        if (!api)
            throw ApiException(kGenericFailure);
        user = co_await api->users().user(id);
    } catch (const std::exception& failure) {
        // The screen may have gone during the read, and the message needs it as its parent; in
        // that case the failure passes silently.
        if (self)
            showSnack(this, failureText(failure), true);
        co_return;
    }
    if (!self)
        co_return;
    // An empty api has already ended in the catch above, so this dereference has a value. The save
    // and the reread below use this copy and do not need the screen.
    const AdminApi shared = *api;
    // The user as last read. The role is shown only, never sent: only the form's keys go, each
    // left alone exactly as loaded. Empty password fields go as "" and leave the password.
    const auto read = std::make_shared<ReadRecord>(ReadRecord{user, userEditValues(user)});
    // The record read is shared with the reread below, and the save looks at it when it runs, not
    // when the dialog opens. The passwords are again left untrimmed.
    FormSave save = [shared, id, read](Json values) -> QCoro::Task<void> {
        const auto bodyOf = [](const Json& v) {
            return Json{{"userName", asText(member(v, "userName")).trimmed().toStdString()},
                        {"email", asText(member(v, "email")).trimmed().toStdString()},
                        {"phone", asText(member(v, "phone")).trimmed().toStdString()},
                        {"password", asText(member(v, "password")).toStdString()},
                        {"confirmPassword", asText(member(v, "confirmPassword")).toStdString()}};
        };
        const Json body = editedBody(*read, values, bodyOf, EditKeys::Form);
        // The capture is const inside this lambda, so the call goes through a copy. The copy lives
        // in the coroutine's own frame and therefore lasts across the wait.
        AdminApi local = shared;
        co_await local.users().updateUser(id, body);
    };
    // Another administrator may have changed the user since: what this one left alone goes
    // back as the server holds it now.
    const std::function<QCoro::Task<std::optional<Json>>()> readUser = [shared, id]() -> QCoro::Task<std::optional<Json>> {
        AdminApi local = shared;
        co_return co_await local.users().user(id);
    };
    FreshValues reread = freshRecord(read, readUser, userEditValues);
    const bool saved = co_await RecordForm::inDialog(this, QStringLiteral("Users Management"), read->values,
                                                     {.fields = userEditFields,
                                                      .save = std::move(save),
                                                      .reread = std::move(reread),
                                                      .savedMessage = QStringLiteral("Profile Updated Successfully!!")},
                                                     {.cancelLabel = QStringLiteral("Close")});
    // The screen may have been closed while the dialog was open, so self is tested before
    // controller_, which is a member, is touched. A dialog closed without a save leaves the list
    // as it is.
    if (self && saved)
        co_await controller_->reload();
}

QCoro::Task<void> UsersScreen::remove(Json row)
{
    // What the deletion needs is copied before the question is asked, so neither the request nor
    // the reload reads the screen's members while the user decides.
    const PageApi api = api_;
    const QString id = asText(member(row, "id"));
    // Throws without an api handle, so that the deletion ends as a failure and not with the
    // message that the user is gone.
    const ServerAction action = [api, id]() -> QCoro::Task<void> {
        PageApi local = api;
        if (!local)
            throw ApiException(kGenericFailure);
        co_await local->users().deleteUser(id);
    };
    // A shared copy keeps the handle alive for the reload and the lookup by id, even if the screen
    // is destroyed meanwhile.
    const std::shared_ptr<RecordListHandle> controller = controller_;
    const std::function<QCoro::Task<void>()> reload = [controller]() { return controller->reload(); };
    const QString done = QStringLiteral("Selected user deleted successfully.");
    // After an answer that was lost the list read again says whether the user went (named by text).
    co_await deleteAfterAsking(this, {.record = asText(member(row, "userName")),
                                      .send = action,
                                      .done = done,
                                      .reload = reload,
                                      .listed = {.list = controller, .key = id}});
}

}  // namespace zorvane
