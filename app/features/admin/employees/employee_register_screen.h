#pragma once
// The employee register at "/hr" and "/hr/employees": the server-paged staff list of a
// campus with a search, leading to each employee's details and form, and the dialog that
// records an employee's leaving.

#include "core/endpoints/admin_api.h"
#include "core/http/errors.h"
#include "core/models/json.h"
#include "core/support/async.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_dialog.h"

#include <QDate>
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

class QPushButton;

namespace zorvane {

class RecordEditor;

class AppTextField;
class CampusDrop;
class DateBox;
class FieldErrorText;
class RecordList;
class SearchButton;
class TextController;

class EmployeeRegisterScreen : public QWidget {
    Q_OBJECT
public:
    explicit EmployeeRegisterScreen(QWidget* parent = nullptr);

    std::optional<qint64> campusId() const { return campusId_; }
    int page() const;
    CampusDrop* campusDrop() const { return campus_; }
    AppTextField* searchField() const { return searchField_; }
    SearchButton* searchButton() const { return searchButton_; }
    // The list; nullptr until the screen has a campus to list.
    RecordList* grid() const { return grid_; }
    // The table and pager of the list; nullptr before its first rows.
    GridTable* table() const;
    PagerBar* pager() const;

protected:
    void startPage();

private:
    void start();
    void searchFromFirstPage();
    QCoro::Task<void> leave(Json row);
    void go(const QString& location);
    std::vector<TableCell> rowOf(const Json& row, int index);

    PageApi api_;
    PageStart pageStart_{this, api_, [this] { startPage(); }, true};
    TextController* search_;
    std::optional<qint64> campusId_;
    CampusDrop* campus_;
    AppTextField* searchField_;
    SearchButton* searchButton_;
    QWidget* listHolder_;
    RecordList* grid_ = nullptr;
};

// Records that an employee has left: the leaving date, the reason and remarks. Accepted once
// the leaving is recorded. A kit record dialog: Cancel, Escape and the window's close ask before
// what was typed is dropped.
class DeleteEmployeeDialog : public RecordDialog {
    Q_OBJECT
public:
    DeleteEmployeeDialog(AdminApi api, qint64 id, const QString& name, QWidget* parent = nullptr);

    DateBox* dateBox() const { return date_; }
    AppTextField* reasonField() const { return reasonField_; }
    AppTextField* remarksField() const { return remarksField_; }
    FieldErrorText* dateError() const { return dateError_; }
    QPushButton* deleteButton() const { return delete_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    QCoro::Task<void> save();
    // The leaving as Delete would send it.
    Json body() const;

    AdminApi api_;
    qint64 id_;
    QDate leavingDate_;
    TextController* reason_;
    TextController* remarks_;
    FieldErrors errors_;
    // Runs the leaving under its busy flag: Delete disabled and the dialog kept while it runs.
    RecordEditor* editor_;
    DateBox* date_;
    AppTextField* reasonField_;
    AppTextField* remarksField_;
    FieldErrorText* dateError_;
    QPushButton* cancel_;
    QPushButton* delete_;
};

}  // namespace zorvane
