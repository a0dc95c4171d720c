#pragma once
// The student form at "/students/new" and "/students/<id>/edit": every field of a student's
// record in four tabs, with the student's photo and the parent pictures. The record editor loads
// it, asks before unsaved edits are left and saves the whole record at once (an edit read again
// and merged first, mobiles and discounts entry by entry); the newly picked pictures are
// uploaded after it.

#include "core/endpoints/admin_api.h"
#include "core/models/student_models.h"
#include "shared/admin_ui/file_dialogs.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_editor.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QHBoxLayout;
class QPushButton;
class QTabWidget;
class QToolButton;
class QVBoxLayout;

namespace zorvane {

class ChoiceFailure;
class LoadSign;
class RecordEditor;
class SpinnerButton;
class FieldErrorText;
class FormGrid;
class StudentPicturesBlock;

// The labels and length bounds of the form's text keys.
struct TextLimit {
    QString label;
    int min = 0;
    int max = 1000;
};
// The bounds of a key; keys without a row of their own are checked with (0, 1000) and their
// typing is not limited (hasLimit false).
TextLimit textLimitOf(const QString& key, bool* hasLimit = nullptr);
// The length check of a text field: trimmed; empty passes unless required; otherwise its
// bounds. The label is the plain one, without " *".
std::optional<QString> checkLength(const QString& key, const QString& label, const QString& value, bool required);
// The tab (0 Student, 1 Academic, 2 Parent, 3 Contacts) where the field of a server error
// key lives.
int tabOfErrorKey(const QString& key);
// A date chosen on the form as the server reads it: local time, "yyyy-MM-ddTHH:mm:ss.zzz".
QString formDateTimeText(const QDateTime& value);

// The picture kinds of a student, in the order the form shows them.
inline const QString kStudentPhotoKind = QStringLiteral("photo");

// The loaded form: four tabs, the save bar, the pictures picked so far.
class StudentForm : public QWidget {
    Q_OBJECT
public:
    struct Setup {
        ClassLookups classLookups;
        std::optional<StudentDetail> student;
        QList<QPair<QString, QString>> prefill;  // "name", "father", "phone", "address"
        StudentFormLookups formLookups;
        bool formLookupsFailed = false;  // the stored discounts then go back unchanged
        // Off for a copy that only builds a save body: it fetches no stored pictures.
        bool showStoredPictures = true;
        // Why the fee types and drivers could not be loaded, said where they would stand.
        QString formLookupsFailure{};
    };

    StudentForm(AdminApi api, Setup setup, QWidget* parent = nullptr);

    // Its tabs; each but the first is built when first shown.
    QTabWidget* tabs() const { return tabs_; }
    SpinnerButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    // The text field of a key ("name", "transport.fare"), made on first use.
    AppTextField* field(const QString& key) const { return fields_.value(key); }
    // Mobile rows: holder, relation, number.
    AppTextField* mobileField(int row, int column) const;
    bool isSaving() const { return saving_; }
    // While a save runs: Cancel is disabled.
    void setSaving(bool saving);

    // The request body of a save, as it would go out now (tabs not built yet send what they
    // would show).
    Json body() const;
    // What was picked beside the record (pictures, the photo year), which counts as unsaved.
    Json typed() const;
    // The body this form would send for `student` had it opened that record, untouched.
    Json bodyOf(const StudentDetail& student) const;
    // The pictures picked so far, in first-pick order, and the photo year typed with them.
    const QList<std::pair<QString, PickedFile>>& pictures() const { return files_; }
    QString photoYear() const { return trimmed(QStringLiteral("photoYear")); }
    // Checks every tab; when all is well asks for the save (saveRequested), otherwise brings
    // forward the first tab that needs work and sends nothing.
    void save();
    // The server's field errors under their fields; the first one's tab comes forward.
    void showServerErrors(const FieldErrors& errors);
    const StudentFormLookups& formLookups() const { return s_.formLookups; }
    // The body as loaded (`loaded`), as the form would send it untouched now that its fee
    // types have come.
    Json untouched(const Json& loaded) const;

Q_SIGNALS:
    // Every check passed: the record may be sent.
    void saveRequested();
    // "Cancel".
    void leaveRequested();
    // The fee types and drivers came once tried again.
    void lookupsLoaded();

private:
    struct TextOptions {
        bool digits = false;
        bool required = false;
        std::function<std::optional<QString>(const QString&)> extra{};
        std::optional<KeyboardKind> keyboard{};
    };
    AppTextField* text(const QString& key, const QString& label, TextOptions options);
    AppTextField* text(const QString& key, const QString& label) { return text(key, label, TextOptions()); }
    QString initialText(const QString& key) const;
    // A fee type's discount and its "in amount" as the form opens them.
    std::pair<QString, bool> initialDiscount(qint64 feeTypeId) const;
    // A mobile row (holder, relation, number) as the form opens it.
    MobileEntry initialMobile(int row) const;
    QString trimmed(const QString& key) const;
    // The body's parts as they would go out now: the discounts (with those the form does not
    // list as they came), the transport record, the previous examination, the mobile numbers.
    Json discountsBody() const;
    Json transportBody() const;
    Json previousEducationBody() const;
    Json mobilesBody() const;
    void showServerErrors();
    void refreshAcademic();
    // The discount rows, one per fee type, as the student's record holds them.
    void fillDiscountRows();
    QCoro::Task<void> reloadLookups();
    void useLookups(const StudentFormLookups& lookups);
    std::optional<ClassSectionOption> chosenSection() const;

    // The student being edited, read into the form's choices (a new one: today and the
    // current session).
    void takeStudent();
    // The four tabs, the first one built; Cancel and Save under them.
    void makeTabs(int inset);
    QHBoxLayout* actionBar(int inset);
    // Builds a tab's fields the first time it is needed.
    void buildTab(int index);
    void buildAllTabs();
    QWidget* studentTab();
    QWidget* academicTab();
    // The academic tab's parts: admission date, session and class; the fee group, exemptions
    // and discounts; the transport record; the previous board examination.
    void addAdmission(FormGrid* grid);
    void addFeeChoices(FormGrid* grid);
    QWidget* transportRecords();
    void addPreviousEducation(FormGrid* grid);
    QWidget* parentTab();
    QWidget* contactsTab();
    QWidget* errorLine(const QString& key);

    AdminApi api_;
    Setup s_;
    QTabWidget* tabs_;
    QList<bool> built_;
    SpinnerButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QMap<QString, AppTextField*> fields_;
    QList<FieldErrorText*> errorLines_;
    QList<std::pair<QString, PickedFile>> files_;  // in first-pick order
    std::optional<QString> gender_;
    QDate dob_;
    QDateTime admitted_;
    std::optional<qint64> classSectionId_;
    std::optional<qint64> sessionId_;
    bool fatherAlive_ = true;
    bool free_ = false;
    bool exempt_ = false;
    bool discounts_ = false;
    bool transport_ = false;
    std::optional<qint64> driverId_;
    QDate tStarted_, tClosed_, prevAdmission_;
    QMap<qint64, AppTextField*> discountFields_;
    QMap<qint64, QCheckBox*> inAmount_;
    QList<QList<AppTextField*>> mobiles_;
    QList<QToolButton*> defaultButtons_;
    int defaultMobile_ = 0;
    FieldErrors serverErrors_;
    bool saving_ = false;
    bool editing_ = false;
    // Academic tab pieces that come and go with the choices.
    AppDropdown* feeGroup_ = nullptr;
    AppDropdown* driver_ = nullptr;
    AppDropdown* gender_drop_ = nullptr;
    AppDropdown* classSection_ = nullptr;
    AppDateField* dobField_ = nullptr;
    QCheckBox* discountBox_ = nullptr;
    QWidget* discountRows_ = nullptr;
    QWidget* transportBox_ = nullptr;
    QWidget* freeReasonCell_ = nullptr;
    QWidget* discountLine_ = nullptr;
    // Say that the fee types and drivers could not be loaded, with "Try again".
    ChoiceFailure* feeTypesFailure_ = nullptr;
    ChoiceFailure* driversFailure_ = nullptr;
    StudentPicturesBlock* photoBlock_ = nullptr;
    StudentPicturesBlock* parentBlock_ = nullptr;
};

class StudentFormScreen : public QWidget {
    Q_OBJECT
public:
    StudentFormScreen(std::optional<qint64> id, QList<QPair<QString, QString>> prefill,
                      std::optional<qint64> applicationId, QWidget* parent = nullptr);

    std::optional<qint64> studentId() const { return id_; }
    const QList<QPair<QString, QString>>& prefill() const { return prefill_; }
    std::optional<qint64> applicationId() const { return applicationId_; }
    // Stands in the form's place until it has loaded (what failed, with "Try again").
    LoadSign* sign() const;
    StudentForm* form() const { return form_; }
    RecordEditor* editor() const { return editor_; }

    // Cancel: closes at once without unsaved edits, else asks first.
    QCoro::Task<void> leave();

    // What a save took along and what became of it: the pictures picked, and once the record
    // is filed its id and the kinds whose upload failed.
    struct SaveWork {
        QList<std::pair<QString, PickedFile>> files;
        QString year;
        qint64 savedId = 0;
        QStringList failed;
    };

Q_SIGNALS:
    // The screen closed itself outside a router (tests), or after an edit with nothing to go
    // back to.
    void closed();

private:
    struct Loaded;
    // Builds the editor and loads the form.
    void start();
    // The student's read (with the class and form look-ups) and save, its pictures following.
    RecordEditorOptions editorOptions(const AdminApi& api);
    // A new admission opened from the menu, saved: nothing to go back to, so a fresh form
    // takes its place for the next admission.
    void startAfresh();
    void close();
    void showForm(const Loaded& loaded);
    // Says how a filed save went and ends the form (the admitted application removed first).
    void finishSave(const SaveWork& work);

    std::optional<qint64> id_;
    QList<QPair<QString, QString>> prefill_;
    std::optional<qint64> applicationId_;
    QVBoxLayout* layout_;
    QWidget* holder_ = nullptr;
    QPointer<StudentForm> form_;
    RecordEditor* editor_ = nullptr;
    // The fee types of the form shown, by which the question names a discount.
    std::shared_ptr<IdTextMap> feeTypes_ = std::make_shared<IdTextMap>();
    // The save under way (or held), taken when Save passed the form's checks.
    std::shared_ptr<SaveWork> work_ = std::make_shared<SaveWork>();
    // A new student whose save was found booked without its pictures: the form saves that
    // student from then on.
    std::optional<qint64> created_;
    PageApi api_;
    PageStart pageStart_{this, api_, [this] { start(); }, true};
};

}  // namespace zorvane
