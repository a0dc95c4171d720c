#pragma once
// The employee form at "/hr/employee/new" and "/hr/employees/<id>/edit": a staff record in
// eight cards (personal details, qualification and experience lines, subjects, contact, bank,
// other papers, photo). The record editor loads the form's choices, the record and its stored
// photo, and saves the whole record (an edit read again and merged first, its qualification and
// experience lines line by line); a newly picked photo is uploaded after it.

#include "core/endpoints/admin_api.h"
#include "core/http/errors.h"
#include "core/models/json.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/small_inputs.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zorvane {

class AppTextField;
class LoadSign;
class PictureView;
class RecordEditor;
class SpinnerButton;
class TextController;

class EmployeeFormScreen : public QWidget {
    Q_OBJECT
public:
    // The 21 text keys of the record, in the order of the form.
    static const QStringList& textKeys();

    // One qualification or experience line: its stored id (0 for a new line) and four texts
    // (university, type, year, grade; or institution, designation, from, to).
    struct Line {
        qint64 id = 0;
        QList<TextController*> texts;
        // All four texts empty; a text of blanks counts as written.
        bool blank() const;
    };

    explicit EmployeeFormScreen(std::optional<qint64> id, QWidget* parent = nullptr);

    std::optional<qint64> employeeId() const { return id_; }
    bool isLoaded() const;
    bool isBusy() const;
    // Stands in the form's place until it has loaded (what failed, with "Try again").
    LoadSign* sign() const;
    RecordEditor* editor() const { return editor_; }
    int generation() const { return generation_; }

    TextController* text(const QString& key) const { return texts_.value(key); }
    AppTextField* field(const QString& key) const;
    const QList<Line>& qualifications() const { return quals_; }
    const QList<Line>& experiences() const { return exps_; }
    const QList<qint64>& subjects() const { return subjects_; }
    std::optional<qint64> campusId() const { return campusId_; }
    std::optional<qint64> designationId() const { return designationId_; }
    std::optional<qint64> packageId() const { return packageId_; }
    const QString& salaryType() const { return choices_[4]; }
    const QByteArray& photo() const { return photo_; }
    bool photoPicked() const { return picked_; }
    const FieldErrors& fieldErrors() const { return errors_; }

    SpinnerButton* saveButton() const { return save_; }
    PictureView* photoView() const { return photoView_; }
    PickDropdown* packageDrop() const { return packageDrop_; }

    // The record as a save would send it now.
    Json body() const;
    // What the form would send for `record` had it loaded that record, untouched.
    Json bodyOf(const Json& record) const;

protected:
    void start();

private:
    void startEditor(AdminApi api);
    // The employee's read and save, the photo following the record.
    RecordEditorOptions editorOptions(const AdminApi& api);
    // Reads the form's choices and, for an edit, the employee and photo (kept in `loaded`).
    std::function<QCoro::Task<std::function<void()>>()> formLoad(const AdminApi& api, std::shared_ptr<Json> loaded);
    // A new employee's form takes no typing while its save runs or is held.
    void lockNewFormWhileSaving();
    void fill(const Json& record, const std::optional<QByteArray>& photo);
    QCoro::Task<void> pickPhoto();
    // Refuses what cannot be sent as typed (a daily wage or a year that is not a number).
    FieldErrors check() const;
    // Says the save went through and goes on: a new form, or back to the register.
    void afterSave(bool sayDone);
    // The form of the next new employee: every field empty, the designation, campus and
    // choice lists as they were.
    void emptyForm();
    void clearLines(QList<Line>& lines);
    Line newLine(qint64 id = 0, const QStringList& texts = {});
    void grow(bool qualifications, int index);

    void buildForm();
    QWidget* personalCard();
    QWidget* linesCard(bool qualifications);
    QWidget* lineRow(bool qualifications, int index);
    QWidget* subjectsCard();
    QWidget* keyedCard(const QString& title, const QList<QPair<QString, QString>>& fields);
    QWidget* otherCard();
    QWidget* photoCard();
    QWidget* textField(const QString& key, const QString& label, bool number = false, double width = 260);
    QWidget* dateCell(const QString& label, QDate* date, bool clearable, const QString& errorKey = {});
    QWidget* choiceCell(int choice, const QString& label, double width = 260);
    void showSalaryField();
    void showErrors();

    std::optional<qint64> id_;
    PageApi api_;
    PageStart pageStart_{this, api_, [this] { start(); }, true};

    QMap<QString, TextController*> texts_;
    // gender, title, blood group, marital status, salary type
    QString choices_[5];
    std::optional<qint64> campusId_;
    std::optional<qint64> designationId_;
    std::optional<qint64> packageId_;
    QDate dob_, joining_, termination_, passportExpiry_, visaExpiry_, labourExpiry_;
    bool active_ = true;
    QList<Line> quals_;
    QList<Line> exps_;
    QList<qint64> subjects_;
    PickDropdown::Items designations_;
    PickDropdown::Items packages_;
    PickDropdown::Items subjectOptions_;
    // A stored daily wage of 0 shows an empty field but goes back as 0.
    bool storedZeroWage_ = false;
    QByteArray photo_;
    QString photoName_;
    bool picked_ = false;
    // A new employee whose save was found booked without its photo: the form saves that
    // employee from then on.
    std::optional<qint64> created_;
    // Why the photo of the last save was not stored (none: stored, or none was picked).
    std::shared_ptr<std::optional<QString>> photoFailure_ = std::make_shared<std::optional<QString>>();
    FieldErrors errors_;
    int generation_ = 0;

    QVBoxLayout* root_;
    // Holds the form once loaded; the record editor shows it in place of its sign.
    QWidget* holder_;
    QWidget* content_ = nullptr;
    QMap<QString, AppTextField*> fields_;
    QList<QPair<QString, QLabel*>> errorLabels_;
    QVBoxLayout* qualRows_ = nullptr;
    QVBoxLayout* expRows_ = nullptr;
    PickDropdown* packageDrop_ = nullptr;
    QWidget* dailyWageBox_ = nullptr;
    PictureView* photoView_ = nullptr;
    SpinnerButton* save_ = nullptr;
    RecordEditor* editor_ = nullptr;
};

}  // namespace zorvane
