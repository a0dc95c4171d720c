#pragma once
// The employee register at "/hr" and "/hr/employees": the server-paged staff list of a
// campus with a search, leading to each employee's details and form, and the dialog that
// records an employee's leaving.

#include "core/endpoints/admin_api.h"
#include "core/http/errors.h"
#include "core/models/json.h"
#include "core/support/async.h"
#include "shared/admin_ui/grid_table.h"

#include <QDate>
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class QPushButton;

namespace zorvane {

class AppTextField;
class CampusDrop;
class DateBox;
class FieldErrorText;
class LoadBox;
class SearchButton;
class TextController;

class EmployeeRegisterScreen : public QWidget {
    Q_OBJECT
public:
    explicit EmployeeRegisterScreen(QWidget* parent = nullptr);

    std::optional<qint64> campusId() const { return campusId_; }
    int page() const { return page_; }
    CampusDrop* campusDrop() const { return campus_; }
    AppTextField* searchField() const { return searchField_; }
    SearchButton* searchButton() const { return searchButton_; }
    LoadBox* listBox() const { return box_; }
    GridTable* table() const { return table_; }
    PagerBar* pager() const { return pager_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void searchFromFirstPage();
    QCoro::Task<void> load();
    QCoro::Task<void> leave(Json row);
    void go(const QString& location);
    void showList();

    std::optional<AdminApi> api_;
    bool started_ = false;
    TextController* search_;
    std::optional<qint64> campusId_;
    int page_ = 1;
    // Search was pressed: the answer says how many employees it found.
    bool sayCount_ = false;
    std::optional<Json> reply_;
    std::optional<QString> error_;
    RequestSerial serial_;

    CampusDrop* campus_;
    AppTextField* searchField_;
    SearchButton* searchButton_;
    LoadBox* box_;
    QPointer<GridTable> table_;
    QPointer<PagerBar> pager_;
};

// Records that an employee has left: the leaving date, the reason and remarks. Accepted once
// the leaving is recorded.
class DeleteEmployeeDialog : public QDialog {
    Q_OBJECT
public:
    DeleteEmployeeDialog(AdminApi api, qint64 id, const QString& name, QWidget* parent = nullptr);

    DateBox* dateBox() const { return date_; }
    AppTextField* reasonField() const { return reasonField_; }
    AppTextField* remarksField() const { return remarksField_; }
    FieldErrorText* dateError() const { return dateError_; }
    QPushButton* deleteButton() const { return delete_; }
    QPushButton* cancelButton() const { return cancel_; }

public Q_SLOTS:
    void reject() override;

private:
    QCoro::Task<void> save();
    void setBusy(bool busy);

    AdminApi api_;
    qint64 id_;
    QDate leavingDate_;
    TextController* reason_;
    TextController* remarks_;
    FieldErrors errors_;
    bool busy_ = false;
    DateBox* date_;
    AppTextField* reasonField_;
    AppTextField* remarksField_;
    FieldErrorText* dateError_;
    QPushButton* cancel_;
    QPushButton* delete_;
};

}  // namespace zorvane
