#pragma once
// Inside the kit only (no page includes this): the dialog that showFormDialog (form_dialog.h)
// opens. Pages open a record form in a dialog through that door.

#include "core/http/errors.h"
#include "core/models/json.h"
#include "core/support/async.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/record_fields.h"
#include "shared/admin_ui/save_merge.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QShowEvent;

namespace zorvane {

class FormErrorLine;

// A form in a dialog (a bottom sheet on phone-width windows): the fields of the builder over
// its own copy of the initial values, "Cancel" and "Save". Save runs through guarded: on
// success the dialog closes with true (saying the success message, unless it is empty); on failure it stays open with the error snack and the
// field errors under their fields. While the save runs, neither Escape nor the window's close
// dismisses it. Holding typed changes, Cancel, Escape and the window's close ask "Discard
// changes?" first. A save whose outcome is unknown is held in the dialog (see guarded): "Reload
// and check" reads the record again, Cancel closes it. Opened with open().
class FormDialog : public QDialog {
    Q_OBJECT
public:
    enum class Form { Dialog, Sheet };

    FormDialog(QString title, QString successMessage, Form form, FieldsBuilder fields, Json initialValues,
               FormSave save, QWidget* parent = nullptr);

    Form form() const { return form_; }
    RecordFields* fields() const { return fields_; }
    const RecordValues& values() const { return values_; }
    const FieldErrors& errors() const { return errors_; }
    // With a fresh read, a save sends the server's current value of every field the user left
    // alone and asks which value to keep where another user changed the same field.
    void setFreshValues(FreshValues reread) { reread_ = std::move(reread); }
    // The form's own refusal of its values (an amount that reads as no number), shown under the
    // fields before anything is sent or read again.
    void setCheck(std::function<FieldErrors(const Json& values)> check) { check_ = std::move(check); }
    // After a save whose answer was lost: reads what the save touched and answers whether the
    // school holds the values sent (a failed read fails, and the save stays held); booked, the
    // dialog closes as saved, else the typed values stay. None: the record is read again
    // (setFreshValues) and compared with what was sent. For a new record, which no fresh read
    // finds, looked for among those it joins.
    void setRecheck(std::function<QCoro::Task<bool>(Json sent)> recheck) { recheck_ = std::move(recheck); }
    // Values that follow from the field `key` when the user changes it (see FieldFollower).
    void setFollowUp(const QString& key, FollowUp ask);
    // The options of the choice field `key`, read from the school now: the drop-down is empty
    // until they come; a failure is said under it as `prefix` and the reason, with "Try again",
    // which reads them again; Save is disabled meanwhile. Only the latest read counts.
    void setChoiceList(const QString& key, ChoicesRead read, QString prefix);
    bool isBusy() const { return busy_; }
    // A save of this dialog went out without a readable answer: it may have been booked.
    bool mayHaveSaved() const { return mayHaveSaved_; }
    QLabel* titleLabel() const { return title_; }
    // Says what a refusal says under keys the form has no field for, above the buttons.
    FormErrorLine* errorLine() const { return errorLine_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* saveButton() const { return save_; }
    // Whether the form holds values the user changed since it opened.
    bool hasTypedChanges() const;

public Q_SLOTS:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QCoro::Task<void> save();
    QCoro::Task<void> readChoices();
    // The builder's fields with the choice list laid into its field.
    QList<FieldSpec> specsFor(const Json& values);
    void setBusy(bool busy);
    void showSaveState();
    void setHeld(bool held);
    void lockFields();
    void rebuild();
    void placeSheet();

    QString successMessage_;
    Form form_;
    FieldsBuilder builder_;
    FormSave saveFn_;
    FreshValues reread_;
    std::function<FieldErrors(const Json&)> check_;
    std::function<QCoro::Task<bool>(Json)> recheck_;
    FieldFollower* follower_ = nullptr;
    struct ChoiceList {
        QString key;
        ChoicesRead read;
        QString prefix;
        QList<std::pair<qint64, QString>> options;
        QString failure;
        RequestSerial serial;
    };
    std::optional<ChoiceList> choices_;
    Json initial_;
    RecordValues values_;
    FieldErrors errors_;
    bool busy_ = false;
    bool held_ = false;
    bool mayHaveSaved_ = false;
    SaveLock lock_;
    QLabel* title_;
    RecordFields* fields_;
    FormErrorLine* errorLine_;
    QPushButton* cancel_;
    QPushButton* save_;
};

}  // namespace zorvane
