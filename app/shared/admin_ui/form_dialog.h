#pragma once
// A record form in a dialog (a bottom sheet on phone-width windows), opened by showFormDialog,
// and the filled save buttons of the record forms. The dialog itself is the kit's own
// (form_dialog_widget.h).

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

// What a record form in a dialog does besides its fields and its save (see FormDialog).
struct FormDialogOptions {
    // The success snack, said on the window the dialog stands over; empty: none (the page's
    // reload says it).
    QString savedMessage{};
    // Reads the record again before a save: what the user left alone goes back as the school
    // holds it now, with the question where another user changed the same field.
    FreshValues reread{};
    // The form's own refusal of its values, shown under the fields before anything is read or
    // sent.
    std::function<FieldErrors(const Json& values)> check{};
    // After a save whose answer was lost: whether the school holds the values sent (a failed
    // read fails, and the save stays held). None: the record read again (`reread`) and
    // compared with what was sent.
    std::function<QCoro::Task<bool>(Json sent)> recheck{};
    // Values that follow from the field `key` when the user changes it (FieldFollower); none
    // without an ask.
    struct Follow {
        QString key{};
        FollowUp ask{};
    } follow{};
    // A choice field whose options are read from the school as the dialog opens (what failed
    // said under it after `failurePrefix`, with "Try again"); none without a key.
    struct Choices {
        QString key{};
        ChoicesRead read{};
        QString failurePrefix{};
    } choices{};
    QString cancelLabel = QStringLiteral("Cancel");
    QString saveLabel = QStringLiteral("Save");
    // The dialog's object name; none: unnamed.
    QString name{};
};

// Opens a record form in a dialog for `context`'s window (a sheet below 640 pixels of window
// width): the fields of `fields` over `values`, saved through `save`. Answers true when the form
// was saved or may have been (a save whose outcome is unknown, the dialog closed while held):
// the caller reads its list again. The dialog closes when `context` is destroyed.
QCoro::Task<bool> showFormDialog(QWidget* context, QString title, Json values, FieldsBuilder fields, FormSave save,
                                 FormDialogOptions options = {});

// Completes with the dialog's result once it has finished (rejected when it is destroyed
// first). The caller opens the dialog.
QCoro::Task<int> dialogResult(QDialog* dialog);

}  // namespace zorvane
