#pragma once
// The rating entry at "/hr/rating-entry": the rate a student gives under the active rating,
// and the dialog that sets which rating (campus, class, staff member) is active.

#include "core/endpoints/admin_api.h"
#include "core/http/errors.h"
#include "core/models/json.h"
#include "core/support/async.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_dialog.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/small_inputs.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zorvane {

class LoadSign;
class AppTextField;
class ChoiceFailure;
class RecordEditor;
class CampusClassPicker;
class CampusDrop;
class FieldErrorText;
class SpinnerButton;
class TextController;

// A rating is active when its "ratingId" reads as 1 or more.
bool ratingIsActive(const std::optional<Json>& active);

class RatingEntryScreen : public QWidget {
    Q_OBJECT
public:
    explicit RatingEntryScreen(QWidget* parent = nullptr);

    const std::optional<Json>& activeRating() const { return active_; }
    const std::optional<Json>& student() const { return student_; }
    std::optional<qint64> campusId() const { return campusId_; }
    // The rating card's body: its loading sign, then the active rating.
    QWidget* ratingCard() const { return ratingCard_; }
    RecordEditor* editor() const { return editor_; }
    QWidget* studentBlock() const { return studentBlock_; }
    AppTextField* regNoField() const { return regNoField_; }
    AppTextField* rateField() const { return rateField_; }
    QPushButton* findButton() const { return find_; }
    QPushButton* setActiveButton() const { return setActive_; }
    SpinnerButton* saveButton() const { return save_; }

protected:
    void start();

private:
    // The campus, registration number with Find, the student found and the rate.
    QWidget* ratingByForm();
    // The active rating's read and the rate's save.
    RecordEditorOptions editorOptions();
    QCoro::Task<void> setActive();
    QCoro::Task<void> lookup();
    // The rate as saved: the form starts over.
    void afterSave();
    void showActive();
    void showStudent();
    void showErrors();

    PageApi api_;
    PageStart pageStart_{this, api_, [this] { start(); }, true};
    TextController* regNo_;
    TextController* rate_;
    std::optional<Json> active_;
    std::optional<Json> student_;
    FieldErrors errors_;
    std::optional<qint64> campusId_;
    RequestSerial lookups_;

    QWidget* ratingCard_;
    QVBoxLayout* ratingColumn_;
    QPointer<QWidget> ratingBody_;
    // The active rating's load, and the rate's save.
    RecordEditor* editor_ = nullptr;
    QVBoxLayout* studentColumn_;
    QPointer<QWidget> studentBlock_;
    CampusDrop* campus_;
    AppTextField* regNoField_;
    AppTextField* rateField_;
    QPushButton* find_;
    QPushButton* setActive_;
    SpinnerButton* save_;
};

// Chooses the active rating: the rating, a campus and class, and optionally a staff member of
// that campus. Accepted once saved. A kit record dialog: Cancel, Escape and the window's close
// ask before the choices made are dropped.
class ActiveRatingDialog : public RecordDialog {
    Q_OBJECT
public:
    explicit ActiveRatingDialog(AdminApi api, QWidget* parent = nullptr);

    // The active rating a save would send now.
    Json body() const;
    PickDropdown* ratingDrop() const { return rating_; }
    CampusClassPicker* picker() const { return picker_; }
    PickDropdown* staffDrop() const { return staff_; }
    // The lines under the drop-downs whose lists are on their way or failed.
    ChoiceFailure* ratingsList() const { return ratingsList_; }
    ChoiceFailure* staffList() const { return staffList_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }

protected:
    void start();

private:
    // The rating, the campus and class, and the staff member, each with its refusal; `parent`
    // gives the width and the campuses.
    QWidget* dialogFields(QWidget* parent);
    // The active rating's save, said on `saysOn`.
    RecordEditorOptions editorOptions(QWidget* saysOn);
    QCoro::Task<void> loadRatings();
    QCoro::Task<void> loadEmployees();
    void showErrors();

    AdminApi api_;
    PageStart pageStart_{this, [this] { start(); }};
    std::optional<qint64> ratingId_;
    std::optional<qint64> campusId_;
    std::optional<qint64> classId_;
    std::optional<qint64> staffId_;
    FieldErrors errors_;
    RecordEditor* editor_ = nullptr;

    PickDropdown* rating_;
    ChoiceFailure* ratingsList_;
    FieldErrorText* ratingError_;
    CampusClassPicker* picker_;
    FieldErrorText* campusError_;
    FieldErrorText* classError_;
    PickDropdown* staff_;
    ChoiceFailure* staffList_;
    QPushButton* cancel_;
    QPushButton* save_;
};

}  // namespace zorvane
