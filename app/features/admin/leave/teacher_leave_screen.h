#pragma once
// The signed-in user's own leave, at "/teacher-leave": a form to apply for leave as a member
// of staff and the list of earlier applications with their decisions. Only an account that
// the server reports as linked to an employee can apply.

#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_list.h"

#include <QWidget>

#include <memory>
#include <optional>

class QPushButton;

namespace zorvane {

class AppTextField;
class DateBox;
class FieldErrorText;
class GridTable;
class NoticeBanner;
class RecordForm;
class RecordListHandle;

// "Approved" for true, "Rejected" for false, "Pending" for anything else.
QString ownLeaveStatus(const Json& value);

class TeacherLeaveScreen : public QWidget {
    Q_OBJECT
public:
    explicit TeacherLeaveScreen(QWidget* parent = nullptr);

    bool linked() const { return linked_; }
    NoticeBanner* banner() const { return banner_; }
    QPushButton* createButton() const { return create_; }
    RecordForm* form() const { return form_; }
    DateBox* fromBox() const;
    DateBox* toBox() const;
    FieldErrorText* dateToError() const;
    AppTextField* description() const;
    // The list's table; nullptr until the screen is first shown.
    GridTable* table() const;

protected:
    void start();

private:
    void setLinked(bool linked);

    bool linked_ = true;
    // Shared with the requests under way, which may outlive the screen.
    PageApi api_;
    std::shared_ptr<RecordListHandle> list_;

    NoticeBanner* banner_;
    RecordForm* form_;
    QPushButton* create_;
    QWidget* listHolder_;
    PageStart pageStart_{this, api_, [this] { start(); }};
};

}  // namespace zorvane
