#pragma once
// What the student list's group dialogs (promote, change section, bulk delete, re-admit)
// share: the frame that loads the class lookups before it shows its form, the texts of the
// class-section and session choices, the student load of one class-section, and the tick
// rows of students.

#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "core/models/student_models.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/read_back.h"
#include "shared/admin_ui/record_dialog.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/tick_list.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace zorvane {

class ChoiceFailure;
class LoadSign;
class RecordEditor;

// "Grade 5 - Blue".
QString classSectionText(const ClassSectionOption& option);
// Every class-section of the lookups, by its id, in their order.
PickDropdown::Items classSectionItems(const ClassLookups& lookups);
// The sessions of the lookups, by id, in their order.
PickDropdown::Items sessionItems(const ClassLookups& lookups);
std::optional<ClassSectionOption> classSectionById(const ClassLookups& lookups, qint64 id);

// The students the server lists for one class-section: page 1 of `pageSize`, no search, no
// sort, filters "classId" and "sectionId". With `wholeClass`, the following pages too, until
// the reply's total is reached (a class larger than one page is still moved whole).
QCoro::Task<std::vector<StudentRow>> classSectionStudents(AdminApi api, ClassSectionOption option, int pageSize,
                                                          bool wholeClass);

// A modal dialog that asks for the class lookups as it opens, through a record editor: the
// loading sign until they arrive, what failed and "Try again" in their place when they fail
// (only the first button works then), else the form the subclass built. Its requests run
// under the editor's busy flag, and one whose answer was lost is held in the dialog until
// what it touches has been read again. The buttons stand at the bottom right in the order
// they were added. It closes as every record dialog does: what was chosen or typed on the form
// since it was shown is asked about before it goes.
class LookupsDialog : public RecordDialog {
    Q_OBJECT
public:
    const std::optional<ClassLookups>& lookups() const { return lookups_; }
    // The error text in the danger colour under the form.
    QLabel* errorLabel() const { return error_; }
    // What stands in the form's place until the lookups have come.
    LoadSign* loadSign() const { return sign_; }
    // The lookups' failure, shown in place of the form.
    QLabel* loadErrorLabel() const;
    bool isFormShown() const;
    // A request of the dialog runs, or is held.
    bool isBusy() const;

    // A save of the dialog is held after an answer that was lost (see guarded).
    bool isHeld() const;

protected:
    LookupsDialog(AdminApi api, const QString& title, int contentWidth, QWidget* parent);

    // Where the subclass puts its form, top to bottom; the error text follows it.
    QVBoxLayout* form() const { return formColumn_; }
    QPushButton* addButton(const QString& label, bool filled);
    // Shows a failure text under the form, or hides it (none).
    void setError(const std::optional<QString>& text);
    // The lookups have arrived and the form is shown.
    virtual void lookupsArrived() = 0;
    // The buttons' states follow the dialog's.
    virtual void refresh() = 0;
    // Runs a request of the dialog: its messages on the window behind, a failure's text also
    // under the form; answers whether it went through. After an answer that was lost it is
    // held until the kit's check, derived from how its outcome reads back (`readBack` with
    // `sent`, see RowAction), has told; with `deletes` it is told and not held, and the caller
    // reads again.
    QCoro::Task<bool> send(ServerAction request, std::optional<QString> done, ReadBack readBack, Json sent,
                           bool deletes = false);
    // The line under the class-section picker through which the students of the chosen
    // class-section load: its busy line, what failed with "Try again".
    ChoiceFailure* studentsLine() const { return studentsLine_; }
    // Reads the students of `option` under studentsLine (see classSectionStudents); `show`
    // takes them once they have come, for the latest choice only. `show` and `option` are
    // locals of the caller.
    QCoro::Task<void> loadStudents(ClassSectionOption option, int pageSize, bool wholeClass,
                                   std::function<void(std::vector<StudentRow>)> show);
    // How a request that moves students out of the class-section `from` (read as the dialog
    // reads it) reads back: the students sent (`sent` as studentsSent gives it) no longer stand
    // there.
    ReadBack studentsLeaving(ClassSectionOption from, int pageSize) const;
    static Json studentsSent(const QList<qint64>& ids);

    void start();

    AdminApi api_;
    std::optional<ClassLookups> lookups_;

private:
    // What the form's choices, texts and ticks hold: typed work, once it differs from what they
    // held when the form was first shown.
    Json formWork() const;

    RecordEditor* editor_;
    LoadSign* sign_;
    QWidget* formPage_;
    QVBoxLayout* formColumn_;
    QLabel* error_;
    ChoiceFailure* studentsLine_;
    QHBoxLayout* buttons_;
    // The form's choices and texts as the form was first shown.
    std::optional<Json> shownWork_;
    PageStart pageStart_{this, [this] { start(); }};
};

// The ticks of a class-section's students, a row each (the name over the registration number),
// painted over a model, so that a class of thousands costs what is in sight; as tall as its
// rows up to a limit, past which it scrolls.
TickList* studentTickList(int width, QWidget* parent);
// The students' ticks: each on where its id is in `ticked`.
std::vector<TickList::Tick> studentTicks(const std::vector<StudentRow>& rows, const QList<qint64>& ticked);
// Keeps `ticked` (ids in the order ticked: a re-ticked student goes last) as the user turns the
// ticks of `students` over, and tells `changed`. The lists belong to the dialog that holds the
// tick list.
void followTicks(TickList* list, const std::vector<StudentRow>& students, QList<qint64>& ticked,
                 std::function<void()> changed);

// A note in small muted text.
QLabel* dialogNote(const QString& text, QWidget* parent);

}  // namespace zorvane
