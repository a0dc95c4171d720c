#pragma once
// The dialogs of the student area that act on several students or on one student's place:
// moving ticked students to another section, deleting ticked students, and taking an
// expelled student back.

#include "core/endpoints/admin_api.h"
#include "core/models/student_models.h"
#include "features/admin/students/student_dialog_parts.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace zorvane {

class AppTextField;
class ImportStudentsDialog;

// ---- Change section -------------------------------------------------------------------------------

// Moves the students the user ticks from one class-section to another. Every loaded student
// starts ticked; the ids go out in the order they were ticked. Answers true (accepted) after
// the move succeeded.
class ChangeSectionDialog : public LookupsDialog {
    Q_OBJECT
public:
    explicit ChangeSectionDialog(AdminApi api, QWidget* parent = nullptr);

    PickDropdown* fromPicker() const { return from_; }
    PickDropdown* toPicker() const { return to_; }
    QProgressBar* loadingBar() const { return loading_; }
    // The tick rows, in the students' order.
    QList<QCheckBox*> ticks() const { return ticks_; }
    const QList<qint64>& tickedIds() const { return ticked_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* moveButton() const { return move_; }
    bool isBusy() const override { return busy_; }

protected:
    void lookupsArrived() override;
    void refresh() override;

private:
    QCoro::Task<void> pickFrom(std::optional<ClassSectionOption> option);
    void showStudents();
    QCoro::Task<void> save();

    std::optional<ClassSectionOption> fromChoice_;
    std::optional<ClassSectionOption> toChoice_;
    std::vector<StudentRow> students_;
    QList<qint64> ticked_;
    bool busy_ = false;
    bool loadingStudents_ = false;

    PickDropdown* from_;
    QProgressBar* loading_;
    QScrollArea* tickList_;
    QVBoxLayout* tickColumn_;
    QList<QCheckBox*> ticks_;
    PickDropdown* to_;
    QPushButton* cancel_;
    QPushButton* move_;
};

// ---- Bulk delete ------------------------------------------------------------------------------------

// Deletes the students the user ticks in one class-section once "DELETE" has been typed. The
// server keeps the students that have records and says why; the dialog shows that outcome
// and stays open until "Close", which answers true (accepted).
class BulkDeleteDialog : public LookupsDialog {
    Q_OBJECT
public:
    explicit BulkDeleteDialog(AdminApi api, QWidget* parent = nullptr);

    PickDropdown* classSectionPicker() const { return from_; }
    QProgressBar* loadingBar() const { return loading_; }
    QList<QCheckBox*> ticks() const { return ticks_; }
    const QList<qint64>& tickedIds() const { return ticked_; }
    AppTextField* confirmField() const { return confirm_; }
    QLabel* deletedLabel() const { return deletedLine_; }
    QLabel* keptLabel() const { return keptLine_; }
    // "Cancel" before a result, "Close" after.
    QPushButton* closeButton() const { return close_; }
    QPushButton* deleteButton() const { return delete_; }
    const std::optional<BulkDeleteResult>& result() const { return result_; }
    bool isBusy() const override { return busy_; }

protected:
    void lookupsArrived() override;
    void refresh() override;

private:
    QCoro::Task<void> pickFrom(std::optional<ClassSectionOption> option);
    void showStudents();
    QCoro::Task<void> remove();

    std::optional<ClassSectionOption> choice_;
    std::vector<StudentRow> students_;
    QList<qint64> ticked_;
    std::optional<BulkDeleteResult> result_;
    bool busy_ = false;
    bool loadingStudents_ = false;

    PickDropdown* from_;
    QProgressBar* loading_;
    QScrollArea* tickList_;
    QVBoxLayout* tickColumn_;
    QList<QCheckBox*> ticks_;
    AppTextField* confirm_;
    QLabel* deletedLine_;
    QLabel* keptLine_;
    QPushButton* close_;
    QPushButton* delete_;
};

// "<k> kept: " and the distinct reasons in the order they first appear, joined by "; ".
QString keptLine(const BulkDeleteResult& result);

// ---- Re-admit -----------------------------------------------------------------------------------------

// Takes an expelled student back into a class-section and session, with an optional reason.
// Answers true (accepted) after the re-admission succeeded.
class ReadmitDialog : public LookupsDialog {
    Q_OBJECT
public:
    ReadmitDialog(qint64 studentId, const QString& studentName, AdminApi api, QWidget* parent = nullptr);

    PickDropdown* sessionPicker() const { return session_; }
    PickDropdown* classSectionPicker() const { return classSection_; }
    AppTextField* reasonField() const { return reason_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* readmitButton() const { return readmit_; }
    bool isBusy() const override { return busy_; }

protected:
    void lookupsArrived() override;
    void refresh() override;

private:
    QCoro::Task<void> save();

    qint64 studentId_;
    std::optional<qint64> sessionId_;
    std::optional<ClassSectionOption> choice_;
    bool busy_ = false;

    PickDropdown* session_;
    PickDropdown* classSection_;
    AppTextField* reason_;
    QPushButton* cancel_;
    QPushButton* readmit_;
};

}  // namespace zorvane
