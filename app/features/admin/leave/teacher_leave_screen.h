#pragma once
// The signed-in user's own leave, at "/teacher-leave": a form to apply for leave as a member
// of staff and the list of earlier applications with their decisions. Only an account that
// the server reports as linked to an employee can apply.

#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "core/support/async.h"

#include <QDate>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QPushButton;

namespace zorvane {

class AppTextField;
class DateBox;
class GridTable;
class NoticeBanner;

// "Approved" for true, "Rejected" for false, "Pending" for anything else.
QString ownLeaveStatus(const Json& value);

class TeacherLeaveScreen : public QWidget {
    Q_OBJECT
public:
    explicit TeacherLeaveScreen(QWidget* parent = nullptr);

    bool linked() const { return linked_; }
    NoticeBanner* banner() const { return banner_; }
    QPushButton* createButton() const { return create_; }
    DateBox* fromBox() const { return fromBox_; }
    DateBox* toBox() const { return toBox_; }
    QLabel* dateToError() const { return dateToError_; }
    AppTextField* description() const { return description_; }
    QLabel* errorLabel() const { return error_; }
    GridTable* table() const { return table_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> load();
    QCoro::Task<void> create();
    void showRows();
    void showError(const std::optional<QString>& text);
    void updateCreate();
    void setBusy(bool busy);

    bool started_ = false;
    bool busy_ = false;
    bool linked_ = true;
    std::optional<AdminApi> api_;
    QDate from_;
    QDate to_;
    JsonRows rows_;
    RequestSerial serial_;

    NoticeBanner* banner_;
    QPushButton* create_;
    DateBox* fromBox_;
    DateBox* toBox_;
    QLabel* dateToError_;
    AppTextField* description_;
    QLabel* error_;
    GridTable* table_;
};

}  // namespace zorvane
