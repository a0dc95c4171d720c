#pragma once
// The actions of the student page that change the student on the server: expelling a student
// or correcting the record of an expulsion, linking the student to a family by the father's
// CNIC, and deleting the student.

#include "core/endpoints/admin_api.h"
#include "core/http/errors.h"
#include "core/models/student_models.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_dialog.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/record_list.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <optional>

class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;

namespace zorvane {

class AppDateField;
class AppTextField;
class LoadSign;
class RecordEditor;

// The expel form, through a record editor. A new expulsion ("Expel") starts on today and the
// student's class, section and campus; the correction ("Expel details") loads the stored record
// first under the loading sign (what failed and "Try again"; a record without an id is none)
// and reads it again before its save, so that another user's change of another field goes back
// as they made it. Answers Accepted after a save; a failed save keeps everything typed and shows
// the server's field errors under their fields. A kit record dialog: Cancel, Escape and the
// window's close ask before typed work is dropped.
class ExpelDialog : public RecordDialog {
    Q_OBJECT
public:
    // The body keys, in the order they are sent.
    static inline const QStringList kKeys{
        QStringLiteral("date"),     QStringLiteral("character"),  QStringLiteral("expellType"),
        QStringLiteral("reason"),   QStringLiteral("slcNo"),      QStringLiteral("conduct"),
        QStringLiteral("lastClass"), QStringLiteral("lastSection"), QStringLiteral("lastCampus")};

    ExpelDialog(StudentDetail student, AdminApi api, bool editing, QWidget* parent = nullptr);

    bool isEditing() const { return editing_; }
    bool isBusy() const;
    // A save is held after an answer that was lost: it may have been booked.
    bool isHeld() const;
    bool isLoading() const;
    std::optional<qint64> recordId() const { return recordId_; }
    // The body the form would send now.
    Json body() const;

    QLabel* titleLabel() const { return title_; }
    // What stands in the form's place while the record loads, or failed to.
    LoadSign* loadSign() const;
    // The text field of a body key ("character", ..., "lastCampus"); nullptr for others.
    AppTextField* field(const QString& key) const { return fields_.value(key); }
    AppDateField* dateField() const { return date_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* saveButton() const { return save_; }

protected:
    void start();

private:
    // The expulsion's fields in their scroller; Cancel and Expel (or Update).
    QWidget* expelFields();
    QHBoxLayout* buttonRow();
    // The expulsion's save, or the stored record's read and correction.
    RecordEditorOptions editorOptions(QWidget* saysOn);
    void showRecord(const Json& record);
    void showErrors(const FieldErrors& errors);
    void refresh();

    StudentDetail student_;
    AdminApi api_;
    bool editing_;
    std::optional<qint64> recordId_;
    PageStart pageStart_{this, [this] { start(); }};

    RecordEditor* editor_;
    QLabel* title_;
    QWidget* form_;
    QMap<QString, AppTextField*> fields_;
    AppDateField* date_;
    QPushButton* cancel_;
    QPushButton* save_;
};

// Each answers true when the student changed on the server, or may have (a save held after an
// answer that was lost, its dialog closed); messages show over `context`.
QCoro::Task<bool> expelStudentWithDialog(QWidget* context, AdminApi api, StudentDetail student, bool editing);
// "Link to parent": the father CNIC of the family to join, prefilled with the student's, in a
// record form dialog ("Link" saves the text trimmed).
QCoro::Task<bool> linkStudentToParent(QWidget* context, AdminApi api, qint64 studentId, QString cnic);
// Asks first; sends nothing unless confirmed, and nothing while the student's own action runs
// in `acting`. Answers whether the student is gone (or may be: its answer was lost).
QCoro::Task<bool> deleteStudentAfterAsking(QWidget* context, AdminApi api, StudentDetail student, ActingRecords acting);

}  // namespace zorvane
