#pragma once
// Inside the kit only (no page includes this): the dialog that RecordForm::inDialog
// (record_form.h) opens. Pages open a record form in a dialog through that door.

#include "core/http/errors.h"
#include "core/models/json.h"
#include "core/support/async.h"
#include "shared/admin_ui/edit_dialog.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/record_fields.h"
#include "shared/admin_ui/record_form.h"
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

// A record form in a dialog (a bottom sheet on phone-width windows): the dialog's title over a
// RecordForm of the page's options, the fields built over the values it opens with, "Cancel" and
// "Save". The save is the record form's: on success the dialog closes with true (its success
// message said on the window behind); on failure it stays open with the error snack, the field
// errors under their fields and what no field shows on its error line. It closes as every edit
// dialog does (EditDialog, edit_dialog.h): while the save runs, neither Escape nor the window's
// close dismisses it; holding typed changes, Cancel, Escape and the window's close ask "Discard
// changes?" first. A save whose outcome is unknown is held in the dialog (see guarded): "Reload
// and check" reads the record again, Cancel closes it. Opened with open(); RecordForm::inDialog
// opens one.
class FormDialog : public EditDialog {
    Q_OBJECT
public:
    enum class Form { Dialog, Sheet };

    FormDialog(QString title, Form form, Json values, RecordFormOptions options, DialogLook look,
               QWidget* parent = nullptr);

    Form form() const { return form_; }
    RecordForm* recordForm() const { return record_; }
    RecordFields* fields() const;
    const RecordValues& values() const;
    const FieldErrors& errors() const;
    bool isBusy() const { return record_->isBusy(); }
    QLabel* titleLabel() const { return title_; }
    // Says what a refusal says under keys the form has no field for, above the buttons.
    FormErrorLine* errorLine() const { return errorLine_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* saveButton() const { return save_; }

protected:
    bool requestRuns() const override;
    bool saveHeld() const override;
    void showEvent(QShowEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QCoro::Task<void> readChoices();
    // The page's fields with the choice list laid into its field.
    QList<FieldSpec> withChoices(QList<FieldSpec> specs);
    // The record form's save started or ended, or was held or its hold ended.
    void saveState();
    void showSaveState();
    void placeSheet();

    Form form_;
    struct ChoiceList {
        QString key;
        ChoicesRead read;
        QString prefix;
        QList<std::pair<qint64, QString>> options;
        QString failure;
        RequestSerial serial;
    };
    std::optional<ChoiceList> choices_;
    SaveLock lock_;
    QLabel* title_;
    RecordForm* record_ = nullptr;
    FormErrorLine* errorLine_;
    QPushButton* cancel_;
    QPushButton* save_;
};

}  // namespace zorvane
