#pragma once
// The dialogs of the student list and the classes page: moving ticked students to another
// section, deleting ticked students, taking an expelled student back, importing a sheet,
// naming classes, sections and subjects, and the subjects of a class per campus.

#include "core/endpoints/admin_api.h"
#include "core/models/student_models.h"
#include "core/support/async.h"
#include "features/admin/students/campus_choices.h"
#include "features/admin/students/student_dialog_parts.h"
#include "shared/admin_ui/file_dialogs.h"
#include "shared/admin_ui/record_dialog.h"
#include "shared/admin_ui/record_editor.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace zorvane {

class AppTextField;
class ChipList;
class LoadSign;
class RecordEditor;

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
    QProgressBar* loadingBar() const;
    // The students' ticks, in the students' order.
    TickList* ticks() const { return ticks_; }
    const QList<qint64>& tickedIds() const { return ticked_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* moveButton() const { return move_; }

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

    PickDropdown* from_;
    TickList* ticks_;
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
    QProgressBar* loadingBar() const;
    TickList* ticks() const { return ticks_; }
    const QList<qint64>& tickedIds() const { return ticked_; }
    AppTextField* confirmField() const { return confirm_; }
    QLabel* deletedLabel() const { return deletedLine_; }
    QLabel* keptLabel() const { return keptLine_; }
    // "Cancel" before a result, "Close" after.
    QPushButton* closeButton() const { return close_; }
    QPushButton* deleteButton() const { return delete_; }
    const std::optional<BulkDeleteResult>& result() const { return result_; }

public Q_SLOTS:
    // Once a delete has succeeded, every way of closing (Escape, the window's close) answers
    // true, so that the list behind reloads.
    void reject() override;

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

    PickDropdown* from_;
    TickList* ticks_;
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

protected:
    void lookupsArrived() override;
    void refresh() override;

private:
    QCoro::Task<void> save();

    qint64 studentId_;
    std::optional<qint64> sessionId_;
    std::optional<ClassSectionOption> choice_;

    PickDropdown* session_;
    PickDropdown* classSection_;
    AppTextField* reason_;
    QPushButton* cancel_;
    QPushButton* readmit_;
};


class AppDropdown;

// "Import students": uploads a spreadsheet of students for the server to read, under a
// session, a campus and, when chosen, a class-section that replaces the sheet's class and
// section columns; also saves the server's sample sheet. It loads the class lookups itself
// as it opens. Opened with open(); it answers once through answered(): true when it closes
// after a successful import (the opener then reloads), false otherwise. A sheet chosen, or a
// session, campus or class-section other than the one it opened with, is asked about before
// it goes, as in every record dialog.
class ImportStudentsDialog : public RecordDialog {
    Q_OBJECT
public:
    // `campuses` holds at least one entry (campusChoicesOrSnack gives them).
    ImportStudentsDialog(AdminApi api, CampusChoices campuses, QWidget* parent = nullptr);
    ~ImportStudentsDialog() override;

    bool isBusy() const;
    bool hasResult() const { return result_.has_value(); }
    qint64 campusId() const { return campus_; }
    std::optional<qint64> sessionId() const { return sessionId_; }
    const std::optional<PickedFile>& pickedFile() const { return file_; }

    QLabel* titleLabel() const { return title_; }
    QPushButton* sampleButton() const { return sample_; }
    AppDropdown* campusDropdown() const { return campusDrop_; }  // nullptr with one campus
    AppDropdown* sessionDropdown() const { return sessionDrop_; }  // nullptr until the lookups came
    AppDropdown* classSectionDropdown() const { return classSectionDrop_; }
    QPushButton* fileButton() const { return fileButton_; }
    QLabel* resultLabel() const { return resultLabel_; }
    QLabel* errorLabel() const { return errorLabel_; }
    // The loading sign's bar while the lookups load.
    QProgressBar* spinner() const;
    // What stands in the form's place while the lookups load, or failed to (with "Try again").
    LoadSign* loadSign() const;
    QPushButton* closeButton() const { return close_; }    // "Cancel", "Close" after a result
    QPushButton* importButton() const { return import_; }  // hidden once there is a result

    static QString sampleFileName() { return QStringLiteral("Student_Upload_Format.xlsx"); }

Q_SIGNALS:
    void answered(bool imported);

public Q_SLOTS:
    // "Cancel", Escape and the window's close: refused while an import runs; after a result
    // they close as "Close" does.
    void reject() override;

private:
    QCoro::Task<void> pick();
    QCoro::Task<void> send();
    QCoro::Task<void> saveSample();
    void buildForm();
    void refresh();
    void finishWith(bool imported);

    AdminApi api_;
    CampusChoices campuses_;
    qint64 campus_ = 0;
    std::optional<ClassLookups> lookups_;
    std::optional<qint64> sessionId_;
    std::optional<int> classSection_;  // index into the lookups' class-sections
    std::optional<PickedFile> file_;
    std::optional<QString> result_;
    std::optional<QString> error_;
    bool answered_ = false;
    // The page the dialog was opened over, whose list shows what an import added.
    QPointer<QWidget> opener_;
    friend QCoro::Task<bool> showImportStudentsDialog(QWidget* context, AdminApi api, CampusChoices campuses);

    QLabel* title_;
    RecordEditor* editor_;
    // Where the form stands once the lookups have come.
    QVBoxLayout* formHolder_;
    QPushButton* sample_ = nullptr;
    QWidget* form_ = nullptr;
    AppDropdown* campusDrop_ = nullptr;
    AppDropdown* sessionDrop_ = nullptr;
    AppDropdown* classSectionDrop_ = nullptr;
    QPushButton* fileButton_ = nullptr;
    QLabel* resultLabel_;
    QLabel* errorLabel_;
    QPushButton* close_;
    QPushButton* import_;
};

// Opens the import over the window of `context` (it closes with `context`) and answers true
// when students were imported.
QCoro::Task<bool> showImportStudentsDialog(QWidget* context, AdminApi api, CampusChoices campuses);

// What a name dialog names: a new class, section or subject, or the new name of a class.
struct ClassNameRequest {
    QString path;  // kClassNamesPath, kSectionNamesPath or kSubjectNamesPath
    QString title;
    QString initialName{};
    std::optional<qint64> id{};  // the record to rename; none for a new one
    bool showCore = false;       // the "Core subject" choice
    bool initialCore = false;
};

// Opens the name of `request` as a record form in a dialog over the window of `context`:
// "Name" (sent trimmed, an empty name too: the server decides) and, for a subject, "Core
// subject". Save sends it and the dialog closes saying "Saved"; a refusal shows in the dialog,
// which keeps what was typed. A rename reads the classes again first, so that another user's
// rename of the same record is asked about; a save whose answer was lost is held until the
// classes have been read again (a name they now hold ends the dialog as saved). Answers true
// when it saved, or may have.
QCoro::Task<bool> showNameDialog(QWidget* context, AdminApi api, ClassNameRequest request);

// "Subjects of <class>": the subjects taught in one class at one campus, with adding and
// removing. Only the latest load of the subjects is shown. Opened with open(); it answers
// nothing. While an addition or removal runs it stays open; a subject chosen to add and not
// added yet is asked about before it goes, as in every record dialog.
class ClassSubjectsDialog : public RecordDialog {
    Q_OBJECT
public:
    // `campuses` holds at least one entry.
    ClassSubjectsDialog(AdminApi api, qint64 classId, QString className, CampusChoices campuses,
                        QWidget* parent = nullptr);

    qint64 campusId() const { return campus_; }
    bool isBusy() const;
    const std::optional<ClassSubjects>& subjects() const { return subjects_; }

    QLabel* titleLabel() const { return title_; }
    AppDropdown* campusDropdown() const { return campusDrop_; }  // nullptr with one campus
    // What stands in the subjects' place while they load, or failed to (with "Try again").
    LoadSign* loadSign() const;
    QLabel* errorLabel() const;
    QLabel* emptyLabel() const { return empty_; }
    // The chips of the class's subjects in order, each the id of its link to the class, with
    // its close mark.
    ChipList* chips() const { return chips_; }
    AppDropdown* addDropdown() const { return addDrop_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* closeButton() const { return close_; }

private:
    // The campus whose subjects show (with more than one campus); the subjects as chips, with
    // the subject to add and Add.
    QWidget* campusChoice(QWidget* content);
    QWidget* subjectLists(QWidget* content);
    // The read of the campus's subjects, said on `saysOn`.
    RecordEditorOptions editorOptions(QWidget* saysOn);
    // An addition, or with `removes` a removal, of a subject; the subjects load again after it.
    QCoro::Task<void> run(std::function<QCoro::Task<void>()> request, bool removes);
    // Takes the subject of that link away from the class, unless a change is under way.
    void removeSubject(qint64 link);
    void showSubjects();
    void refresh();

    AdminApi api_;
    qint64 classId_;
    CampusChoices campuses_;
    qint64 campus_ = 0;
    std::optional<ClassSubjects> subjects_;
    std::optional<qint64> chosen_;

    RecordEditor* editor_;
    QLabel* title_;
    AppDropdown* campusDrop_ = nullptr;
    QWidget* lists_;
    QLabel* empty_;
    ChipList* chips_;
    AppDropdown* addDrop_;
    QPushButton* add_;
    QPushButton* close_;
};

// Opens the subjects dialog over the window of `context` without waiting.
ClassSubjectsDialog* openClassSubjectsDialog(QWidget* context, AdminApi api, qint64 classId, QString className,
                                             CampusChoices campuses);

}  // namespace zorvane
