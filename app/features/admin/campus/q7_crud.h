#pragma once
// The generic screen for one kind of record (a create card with a form and "Save", a list
// card with a searchable, paged grid whose rows carry edit and delete buttons, and an edit
// dialog), and the pieces other screens use alone: formBody, saveButton, editDelete,
// confirmDelete and showFormDialog.

#include "core/admin_api.h"
#include "features/admin/campus/q7_common.h"
#include "shared/admin_ui/save.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace zorvane {

class Q3Card;
class Q3Page;

// The request body of a form: one key per field, in the fields' order.
//   text, multiline   the value's text, trimmed ("" without a value); a read-only text is sent
//   number            trimmed text, or with `integer` a whole number; left out when read-only
//   time, date,       the value's text; left out when read-only, none or empty
//   dateTime
//   choice            the chosen id; left out when read-only or none
//   student           the picked student's "id" as a whole number; left out when read-only or
//                     when the value is not a map
// A number field that does not hold a number (or, with `integer`, a whole number) is refused:
// formBody throws an ApiException with "Enter a number" for each such field, so the form shows
// it under the field and nothing is sent.
Json formBody(const QList<FieldSpec>& fields, const Json& values);

// The fields formBody refuses, each with "Enter a number"; empty when the form can be sent.
FieldErrors numberErrors(const QList<FieldSpec>& fields, const Json& values);

// A filled "Save" button with a save icon; disabled without an action.
QPushButton* saveButton(std::function<void()> onPressed, QWidget* parent = nullptr);

// The action cell of a row: an outlined pen with the edit tooltip ("Edit" when empty), then,
// with a delete action, an outlined bin with the tooltip "Delete".
TableCell editDelete(std::function<void()> onEdit, QString editTooltip = QString(),
                     std::function<void()> onDelete = {});

// Asks "Are you sure to delete this record?" (naming the record by `message` when it is not
// empty, "Delete" in the danger colours, and "Cancel"); on yes runs the action, shows the
// success message or the error snack, and reloads when the action completed.
QCoro::Task<void> confirmDelete(QWidget* context, ServerAction action, std::function<QCoro::Task<void>()> reload,
                                QString successMessage, QString message);

using FieldsBuilder = std::function<QList<FieldSpec>(const Json& values)>;
using FormSave = std::function<QCoro::Task<void>(Json values)>;

// A form in a dialog (a bottom sheet on phone-width windows): the fields of the builder over
// its own copy of the initial values, "Cancel" and "Save". Save runs through guarded: on
// success the dialog closes with true; on failure it stays open with the error snack and the
// field errors under their fields. While the save runs, neither Escape nor the window's close
// dismisses it. Opened with open().
class FormDialog : public QDialog {
    Q_OBJECT
public:
    enum class Form { Dialog, Sheet };

    FormDialog(QString title, QString successMessage, Form form, FieldsBuilder fields, Json initialValues,
               FormSave save, QWidget* parent = nullptr);

    Form form() const { return form_; }
    Q7Fields* fields() const { return fields_; }
    const Q7Values& values() const { return values_; }
    const FieldErrors& errors() const { return errors_; }
    bool isBusy() const { return busy_; }
    QLabel* titleLabel() const { return title_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* saveButton() const { return save_; }

public Q_SLOTS:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> save();
    void setBusy(bool busy);
    void rebuild();
    void placeSheet();

    QString successMessage_;
    Form form_;
    FieldsBuilder builder_;
    FormSave saveFn_;
    Q7Values values_;
    FieldErrors errors_;
    bool busy_ = false;
    QLabel* title_;
    Q7Fields* fields_;
    QPushButton* cancel_;
    QPushButton* save_;
};

// Opens a FormDialog for `context`'s window (a sheet below 640 pixels of window width) and
// answers true only when the form was saved. The dialog closes when `context` is destroyed.
QCoro::Task<bool> showFormDialog(QWidget* context, QString title, Json initialValues, FieldsBuilder fields,
                                 FormSave save, QString successMessage);

// What a Q7CrudScreen shows and does, fixed for the life of the screen. The API handed to the
// functions below is the screen's own copy, valid for the call and the task it returns.
struct Q7CrudConfig {
    using SpecsOf = std::function<QList<FieldSpec>(const Json& values, const Json& lookups)>;

    QString title{};
    QString createCardTitle{};
    QString listCardTitle{};
    QString editDialogTitle{};
    QString searchHint{};
    QString saveLabel = QStringLiteral("Save");
    QString savedMessage{};
    QString deletedMessage{};
    QString editLabel = QStringLiteral("Edit");
    // Loads the choice lists once when the screen opens; none: no lookups (an empty object).
    std::function<QCoro::Task<Json>(AdminApi* api)> lookupsLoader{};
    // Fields of the create form, asked again after every edit.
    SpecsOf createSpecs{};
    // Fields of the edit dialog; none: createSpecs.
    SpecsOf editSpecs{};
    // Values of an empty create form.
    std::function<Json(QWidget* context, const Json& lookups)> initialValues{};
    // One page of records: rows under "items", the count under "total".
    std::function<QCoro::Task<Json>(AdminApi* api, QString search, int page, int pageSize)> pageLoader{};
    QStringList columnHeaders{};
    // The cells of one row; `action` (the edit and delete buttons) goes where "Action" stands.
    std::function<std::vector<TableCell>(const Json& row, TableCell action)> rowCells{};
    // Stores a record: without an id creates it, with one updates that record.
    std::function<QCoro::Task<void>(AdminApi* api, Json body, std::optional<qint64> id)> save{};
    std::function<QCoro::Task<void>(AdminApi* api, qint64 id)> del{};
    // Values of the edit dialog for a row.
    std::function<Json(const Json& row, const Json& lookups)> editValues{};
    // What the delete question names.
    std::function<QString(const Json& row)> rowLabel{};
};

// The whole screen for one kind of record. It copies the shell's API when it is first shown
// (the copy shares the client and outlives the shell), then loads its lookups and its first
// page. The dialogs it opens close when it goes. A row whose "id" is missing or not a whole
// number is neither edited nor deleted: the error snack shows instead. The create form cannot
// be typed in while its save runs.
class Q7CrudScreen : public QWidget {
    Q_OBJECT
public:
    explicit Q7CrudScreen(Q7CrudConfig config, QWidget* parent = nullptr);

    const Q7CrudConfig& config() const { return config_; }
    Q3Page* page() const { return page_; }
    QLabel* lookupsErrorLabel() const { return lookupsError_; }
    QProgressBar* formProgress() const { return formProgress_; }
    // The create form; nullptr until the lookups have arrived.
    Q7Fields* createFields() const { return fields_; }
    QPushButton* createSaveButton() const { return save_; }
    // The list; nullptr until the screen is first shown.
    Q7Grid* grid() const { return grid_; }
    const std::shared_ptr<Q7GridController>& gridController() const { return controller_; }
    const Q7Values& values() const { return values_; }
    const Json& lookups() const { return lookups_; }
    const FieldErrors& errors() const { return errors_; }
    bool isBusy() const { return busy_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void start();
    std::optional<AdminApi> api();
    QCoro::Task<void> loadLookups();
    QCoro::Task<void> saveNew();
    QCoro::Task<void> edit(Json row);
    QCoro::Task<void> remove(Json row);
    void rebuildForm();
    void setBusy(bool busy);
    std::vector<TableCell> rowOf(const Json& row);

    Q7CrudConfig config_;
    std::optional<AdminApi> api_;
    std::shared_ptr<Q7GridController> controller_;
    Json lookups_ = Json::object();
    Q7Values values_;
    FieldErrors errors_;
    bool busy_ = false;
    bool started_ = false;

    Q3Page* page_;
    QLabel* lookupsError_;
    QWidget* formHolder_;
    QVBoxLayout* formColumn_;
    QProgressBar* formProgress_;
    Q7Fields* fields_ = nullptr;
    QPushButton* save_;
    QVBoxLayout* listColumn_;
    Q7Grid* grid_ = nullptr;
};

}  // namespace zorvane
