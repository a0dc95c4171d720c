#pragma once
// The actions of the student page that change the student on the server: expelling a student
// or correcting the record of an expulsion, linking the student to a family by the father's
// CNIC, and deleting the student.

#include "core/endpoints/admin_api.h"
#include "core/http/errors.h"
#include "core/models/student_models.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace zorvane {

class AppDateField;
class AppTextField;

// The expel form. A new expulsion ("Expel") starts on today and the student's class, section
// and campus; the correction ("Expel details") loads the stored record first and can only
// send once a record id has arrived. Answers Accepted after a save; a failed save keeps
// everything typed and shows the server's field errors under their fields.
class ExpelDialog : public QDialog {
    Q_OBJECT
public:
    // The body keys, in the order they are sent.
    static inline const QStringList kKeys{
        QStringLiteral("date"),     QStringLiteral("character"),  QStringLiteral("expellType"),
        QStringLiteral("reason"),   QStringLiteral("slcNo"),      QStringLiteral("conduct"),
        QStringLiteral("lastClass"), QStringLiteral("lastSection"), QStringLiteral("lastCampus")};

    ExpelDialog(StudentDetail student, AdminApi api, bool editing, QWidget* parent = nullptr);

    bool isEditing() const { return editing_; }
    bool isBusy() const { return busy_; }
    bool isLoading() const { return loading_; }
    std::optional<qint64> recordId() const { return recordId_; }
    // The body the form would send now.
    Json body() const;

    QLabel* titleLabel() const { return title_; }
    QWidget* spinner() const { return spinner_; }
    // The text field of a body key ("character", ..., "lastCampus"); nullptr for others.
    AppTextField* field(const QString& key) const { return fields_.value(key); }
    AppDateField* dateField() const { return date_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* saveButton() const { return save_; }

public Q_SLOTS:
    // Ignored while the save runs, so its answer is never lost.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> loadRecord();
    QCoro::Task<void> save();
    void showErrors(const FieldErrors& errors);
    void refresh();

    StudentDetail student_;
    AdminApi api_;
    bool editing_;
    std::optional<qint64> recordId_;
    bool busy_ = false;
    // A save held after an answer that was lost: the dialog may be left.
    bool held_ = false;
    bool loading_ = false;
    bool started_ = false;

    QLabel* title_;
    QWidget* spinner_;
    QWidget* form_;
    QMap<QString, AppTextField*> fields_;
    AppDateField* date_;
    QPushButton* cancel_;
    QPushButton* save_;
};

// "Link to parent": the father CNIC of the family to join, prefilled with the student's.
// "Link" answers Accepted with the text trimmed (empty is an answer too).
class LinkParentDialog : public QDialog {
    Q_OBJECT
public:
    explicit LinkParentDialog(const QString& cnic, QWidget* parent = nullptr);

    QString answer() const;
    AppTextField* cnicField() const { return field_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* linkButton() const { return link_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    AppTextField* field_;
    QPushButton* cancel_;
    QPushButton* link_;
};

// Each answers true when the student changed on the server; messages show over `context`.
QCoro::Task<bool> expelStudentWithDialog(QWidget* context, AdminApi api, StudentDetail student, bool editing);
QCoro::Task<bool> linkStudentToParent(QWidget* context, AdminApi api, qint64 studentId, QString cnic);
// Asks first; sends nothing unless confirmed.
QCoro::Task<bool> deleteStudentAfterAsking(QWidget* context, AdminApi api, StudentDetail student);

}  // namespace zorvane
