#pragma once
// A record form: the fields over a values map, a save button, and all that a save needs around
// it, so that a page declares its fields and its endpoint and nothing else. It stands on a page
// (a create form above a list, an edit form of its own page) or in a dialog (RecordForm::inDialog),
// with the same options either way.

#include "core/http/errors.h"
#include "core/models/json.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/read_back.h"
#include "shared/admin_ui/record_fields.h"
#include "shared/admin_ui/save.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QPushButton;

namespace zorvane {

class FieldFollower;
class FormDialog;
class FormErrorLine;
class RecordEditor;
class RecordListHandle;
struct RecordSave;
class SectionPage;

struct RecordFormOptions {
    // The fields for the values typed so far.
    FieldsBuilder fields{};
    // The values of an empty form: at the start and again after a save of a new record.
    std::function<Json()> emptyValues{};
    // The page's own check before anything is sent; the errors it answers show under their
    // fields and nothing is sent (in a dialog with the error snack too, as the school's refusal
    // would be). None: no check.
    std::function<FieldErrors(const Json& values)> check{};
    // Sends the values (the form's, or after an edit's re-read the merged ones).
    FormSave save{};
    // Reads the record again before a save of an edit: what the user left alone goes back as
    // the school holds it now, with the question where another user changed the same field.
    // None: the values go as they stand (edit() may give one for the record it loads).
    FreshValues reread{};
    // The success snack (a dialog's on the window behind it); none or empty shows nothing. Also
    // said when a save whose answer was lost is found booked.
    std::optional<QString> savedMessage{};
    // How the record reads back from the school (read_back.h), from which the check of a save
    // whose answer was lost is made: among its `rows` when it has them; else a new record is
    // looked for in `listed`, and an edited one is read again (`reread`) to show whether what the
    // save changed reads as sent. Booked, the form goes on as after a save; not booked, what was
    // typed stays and notSavedMessage is said; cannot tell, the save stays held.
    ReadBack readBack{};
    std::optional<QString> notSavedMessage{};
    // The list a new record joins (overList gives it): a new record whose answer was lost is
    // looked for there (RecordListHandle::checkAdded).
    std::shared_ptr<RecordListHandle> listed{};
    // How the values sent read in the rows of `listed` (the keys the list names them by);
    // none: as they are.
    std::function<Json(const Json& values)> asListed{};
    // Takes a refusal (its message and field errors) while the page is there, in place of the
    // field errors under their fields and the error snack, for a page that says every outcome on
    // its form (see placeFieldErrors). After the page has gone a refusal shows on the window
    // either way.
    std::function<void(const QString& message, const FieldErrors&)> onRefusal{};
    // Values that follow from the field `key`, asked of the server (FieldFollower): when the user
    // changes it, and when a new record's form starts again with it chosen (startAgain, and
    // after a save). What follows is laid over the values as the page's own (takeValues). None
    // without an ask.
    struct Follow {
        QString key{};
        FollowUp ask{};
    } follow{};
};

// How a record form in a dialog looks besides its fields (see RecordForm::inDialog).
struct DialogLook {
    // A choice field whose options are read from the school as the dialog opens (what failed
    // said under it after `failurePrefix`, with "Try again"; Save disabled meanwhile); none
    // without a key.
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

class RecordForm;

// A page of a form card over a list card (a new role over the roles): what RecordForm::overList made.
struct FormOverList {
    RecordForm* form = nullptr;
    QPushButton* save = nullptr;
    // The list card's body, empty: the page puts its list there once shown (showOwnList).
    QWidget* listHolder = nullptr;
};

// The form: a RecordFields over its values and a RecordEditor that saves them, with the save
// button it is given (disabled while a save runs, pressing it saves). Typed values count as
// unsaved edits of the page until saved, so every way out of the page asks first. A new record's
// form starts again empty after its save; an edited record's form keeps what was saved.
class RecordForm : public QWidget {
    Q_OBJECT
public:
    explicit RecordForm(RecordFormOptions options, QWidget* parent = nullptr);

    // Opens the form of `options` in a dialog titled `title` for `context`'s window (a sheet
    // below 640 pixels of window width), over `values` as loaded (`options.reread` reads them
    // again before the save), with "Cancel" and "Save". A save that goes through says
    // `savedMessage` on the window behind and closes the dialog; a held one stays in the dialog.
    // Answers true when the form was saved or may have been (a save whose outcome is unknown,
    // the dialog closed while held): the caller reads its list again. The dialog closes when
    // `context` is destroyed.
    static QCoro::Task<bool> inDialog(QWidget* context, QString title, Json values, RecordFormOptions options,
                                      DialogLook look = {});
    // Adds to `page` a card titled `formTitle` holding the form of `options` with a filled save
    // button labelled `saveLabel`, and under it a card titled `listTitle` for the list that `list`
    // reloads, which every save of the form reloads (and where a new record whose answer was lost
    // is looked for).
    static FormOverList overList(SectionPage* page, RecordFormOptions options, const QString& formTitle,
                                 const QString& saveLabel, const QString& listTitle,
                                 std::shared_ptr<RecordListHandle> list);

    // The button that saves the form; the form enables it and connects it.
    void setSaveButton(QPushButton* button);
    QPushButton* saveButton() const { return save_; }
    // Whether the page lets the form be saved at all (the server may say this user cannot);
    // the button is disabled while it may not.
    void setCanSave(bool can);

    // An empty form for a new record.
    void startAgain();
    // The form over a record as loaded; before a save `reread` (when given) reads it again, and
    // what the user left alone goes back as the server then holds it, with the question where
    // another user changed what the user changed too.
    void edit(Json loaded, FreshValues reread = {});

    // Saves as the button does; answers whether the record was saved.
    QCoro::Task<bool> save();
    // Shows a page's own check outcome or any errors under the fields.
    void showErrors(FieldErrors errors);
    // Lays `values` over the form's as the page's own, not the user's typing (what follows from a
    // choice, a choice that has left its list): the fields are asked again, and a form without
    // unsaved edits stays without. Empty: the fields are only asked again (their lists changed).
    void takeValues(const Json& values);

    RecordFields* fields() const { return fields_; }
    const RecordValues& values() const { return values_; }
    const FieldErrors& errors() const { return errors_; }
    // A save runs, or is held after an answer that was lost.
    bool isBusy() const;
    // A save is held after an answer that was lost, until "Reload and check" tells.
    bool isHeld() const;
    // Whether the form holds what the user typed and has not saved.
    bool hasUnsavedEdits() const;

Q_SIGNALS:
    // A save went through; the values are still those that were sent.
    void saved();

private:
    friend class FormDialog;
    // The record screen looks for a new record its form filed among its own list's rows as they
    // show it, searched by its name and page by page (ownCheck_).
    friend class RecordScreen;
    // What a dialog that holds the form sets (FormDialog): where its messages and hold show, the
    // line for what no field of it shows, and what the dialog does as a save starts, ends or is
    // held. A form in a dialog refuses its own check as the school would (the error snack too).
    struct InDialog {
        QPointer<QWidget> saysOn;
        QPointer<QWidget> holdIn;
        FormErrorLine* errorLine = nullptr;
        std::function<void()> onState;
    };
    // The form stands in a dialog, over the values it was built with as a loaded record's.
    void placeInDialog(InDialog dialog);
    // The form's own refusal of `values`, set into `save` as the school's would be: in a dialog
    // the choices a list was for, a number that does not read, then the page's check; on a page
    // a number that does not read (its check has been said under the fields before).
    void refuse(RecordSave& save, const QList<FieldSpec>& specs, const Json& values) const;
    QCoro::Task<void> press();
    // Goes on from a save that went through: a new record's form starts again empty.
    void afterSave();
    void rebuild();
    // The save started, ended or was held: the fields stand still meanwhile.
    void showSaveState();
    void fill(Json values);
    Json emptyValues() const;
    QList<FieldSpec> fieldsFor(const Json& values) const;
    // Asks the follow-up when a new record's form stands with its field chosen.
    void followChosen();

    RecordFormOptions options_;
    RecordValues values_;
    FieldErrors errors_;
    FreshValues reread_;
    bool editing_ = false;
    std::optional<InDialog> dialog_;
    RecordFields* fields_;
    RecordEditor* editor_;
    QPointer<QPushButton> save_;
    FieldFollower* follower_ = nullptr;
    // The check of a save whose answer was lost that the record screen makes for its form, in
    // place of `readBack`'s.
    std::function<QCoro::Task<SaveCheck>(Json sent)> ownCheck_;
};

}  // namespace zorvane
