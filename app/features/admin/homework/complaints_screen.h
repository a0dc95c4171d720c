#pragma once
// The complaint form at "/homework/complaints": a complaint about a student, recorded under
// the typed registration number; the student can be looked up to see who it is.

#include "core/endpoints/admin_api.h"
#include "core/http/errors.h"
#include "core/models/json.h"
#include "core/support/async.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_editor.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

namespace zorvane {

class AppTextField;
class RecordEditor;

class ComplaintsScreen : public QWidget {
    Q_OBJECT
public:
    explicit ComplaintsScreen(QWidget* parent = nullptr);

    const std::optional<Json>& student() const { return student_; }
    AppTextField* registrationNo() const { return regNo_; }
    AppTextField* description() const { return description_; }
    QWidget* studentBlock() const { return studentBlock_; }

private:
    // The registration number with its look-up; the student found, line by line.
    QWidget* regNoField();
    QWidget* studentLines();
    // The complaint's save, its refusals shown on the form.
    RecordEditorOptions editorOptions();
    QCoro::Task<void> lookup();
    void showStudent();
    void showErrors();

    PageApi api_;
    RequestSerial serial_;
    std::optional<Json> student_;
    FieldErrors fieldErrors_;
    // The complaint's save.
    RecordEditor* editor_ = nullptr;

    AppTextField* regNo_;
    QToolButton* lookupButton_;
    QWidget* studentBlock_;
    QList<QLabel*> studentLines_;
    AppTextField* description_;
    QPushButton* create_;
    PageStart pageStart_{this, api_, [] {}, true};
};

}  // namespace zorvane
