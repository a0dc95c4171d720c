#pragma once
// What the record forms share, on a page or in a dialog (RecordForm, record_form.h): the filled
// save buttons, the types of their fields' builder, save, fresh read and follow-ups, and waiting on
// a dialog. The dialog itself is the kit's own (form_dialog_widget.h).

#include "core/http/errors.h"
#include "core/models/json.h"
#include "core/support/async.h"
#include "shared/admin_ui/record_fields.h"
#include "shared/admin_ui/save_merge.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <map>
#include <optional>

class QLabel;
class QPushButton;

namespace zorvane {

class FormErrorLine;

// Reads the options of a choice field from the school: (id, caption) in the order shown.
using ChoicesRead = std::function<QCoro::Task<QList<std::pair<qint64, QString>>>()>;

// A filled "Save" button with a save icon; disabled without an action.
QPushButton* saveButton(std::function<void()> onPressed, QWidget* parent = nullptr);

// A filled button with a save icon and this label; its owner connects it.
QPushButton* filledSaveButton(const QString& label, QWidget* parent = nullptr);

// How the conflict question names the fields of a record form and writes their values: a
// choice by its caption, a student by its label.
ConflictTexts recordConflictTexts(const QList<FieldSpec>& specs);

using FieldsBuilder = std::function<QList<FieldSpec>(const Json& values)>;
using FormSave = std::function<QCoro::Task<void>(Json values)>;
// Reads the record again and answers the values the dialog would open with now; none when the
// record is not there to read (a new entry, then the values go as they stand). A reader that
// looks a record up by its id throws kRecordGone when it is gone: nothing is saved over it.
using FreshValues = std::function<QCoro::Task<std::optional<Json>>()>;

// The fresh read of an edit of one loaded record: reads the record with `readRecord` (none when
// it is gone), keeps it in `read` with the form's values for it (`valuesOf`), for editedBody,
// and answers those values.
FreshValues freshRecord(std::shared_ptr<ReadRecord> read, std::function<QCoro::Task<std::optional<Json>>()> readRecord,
                        std::function<Json(const Json& record)> valuesOf);

// What follows from a value the user chose, asked of the server (a group's nature from the
// parent it is put under): values to lay over the form's; an empty answer changes nothing.
using FollowUp = std::function<QCoro::Task<Json>(Json values)>;

// Runs a form's follow-up of one field: each change of `key` asks `ask` again, and the answer
// of the latest ask is laid over the values the form holds then, except for the fields the
// user changed after it was asked (a nature picked by hand holds). A failed ask changes
// nothing; an answer for values the form no longer holds (it started again) is dropped.
class FieldFollower : public QObject {
public:
    // `apply` lays the answer's values (those the user has not changed since) over the form's.
    FieldFollower(QString key, FollowUp ask, std::function<RecordValues()> values,
                  std::function<void(const Json& answer)> apply, QObject* parent);

    const QString& key() const { return key_; }
    // The user changed `changed`; asks again when it is the followed field.
    void edited(const QString& changed);
    // Asks for the values the form holds now (a form that starts with the field chosen).
    void ask();

private:
    QCoro::Task<void> follow();

    QString key_;
    FollowUp ask_;
    std::function<RecordValues()> values_;
    std::function<void(const Json&)> apply_;
    RequestSerial serial_;
    std::uint64_t edits_ = 0;
    std::map<QString, std::uint64_t> editedAt_;
};

// Completes once `dialog` has finished: true when it was accepted, or when it closed while `held`
// answered true (a save whose outcome is unknown, which may have been booked: the caller reads
// again what it touched, so that nothing is offered to be saved twice).
QCoro::Task<bool> savedOrHeld(QDialog* dialog, std::function<bool()> held);

// Completes with the dialog's result once it has finished (rejected when it is destroyed
// first). The caller opens the dialog.
QCoro::Task<int> dialogResult(QDialog* dialog);

}  // namespace zorvane
