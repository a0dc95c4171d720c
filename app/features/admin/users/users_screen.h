#pragma once
// The school's login accounts at "/users": the card that creates one (role, campus, the linked
// employee of a teacher, e-mail, user name, password) and the paged list with edit and delete.

#include "core/endpoints/admin_api.h"
#include "core/http/errors.h"
#include "core/models/json.h"
#include "core/support/async.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_editor.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zorvane {

class ChoiceFailure;
class RecordEditor;

class AppDropdown;
class AppTextField;
class FieldBox;
class FormGrid;
class PickDropdown;
class RecordList;
class RecordListHandle;

class UsersScreen : public QWidget {
    Q_OBJECT
public:
    explicit UsersScreen(QWidget* parent = nullptr);

    // Whether the form's lookups have come or failed.
    bool isLookupDone() const;
    // Why the form's lookups failed; none when they did not.
    std::optional<QString> loadError() const;
    RecordList* list() const { return list_; }

protected:
    void start();

private:
    // The new login's form: the role and campus; the employee a teacher's login belongs to
    // (a search, the chosen one as a chip, the results); email, user name and password.
    void addRoleAndCampus(FormGrid* grid);
    QWidget* employeePicker();
    void addLoginFields(FormGrid* grid);
    // The form's read of the roles and campuses, and the new login's save.
    RecordEditorOptions editorOptions();
    // Reads the roles and campuses of the form; answers how to show them.
    QCoro::Task<std::function<void()>> loadForm();
    Json body() const;
    void afterSave();
    QCoro::Task<void> find(QString text);
    QCoro::Task<void> edit(Json row);
    QCoro::Task<void> remove(Json row);
    void pickEmployee(const Json& row);
    void clearEmployee();
    bool isTeacher() const;
    void refresh();
    void showResults();
    void showErrors();

    PageApi api_;
    JsonRows roles_;
    JsonRows campuses_;
    std::optional<QString> role_;
    std::optional<qint64> campusId_;
    std::optional<Json> employee_;
    JsonRows results_;
    RequestSerial searches_;
    FieldErrors errors_;
    std::shared_ptr<RecordListHandle> controller_;

    AppDropdown* roleBox_;
    PickDropdown* campusBox_;
    FieldBox* employeeBlock_;
    AppTextField* search_;
    QWidget* chip_;
    QLabel* chipText_;
    QWidget* resultsBox_;
    QVBoxLayout* resultsColumn_;
    AppTextField* email_;
    AppTextField* userName_;
    AppTextField* password_;
    AppTextField* confirm_;
    QVBoxLayout* listColumn_;
    RecordList* list_ = nullptr;
    RecordEditor* form_ = nullptr;
    ChoiceFailure* searchFailure_ = nullptr;
    PageStart pageStart_{this, api_, [this] { start(); }};
};

}  // namespace zorvane
