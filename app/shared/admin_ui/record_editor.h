#pragma once
// A record edited on a page that draws its own fields (a grid of lines, a table of amounts per
// fee type): the page says how the record loads and shows, what the page would send and how it
// is sent; the editor does the rest as every record form does. It loads under the loading sign
// (what failed and "Try again"), counts typed work as unsaved edits, and saves from the page's
// button through guarded: the button is disabled while a save runs, the record is read again
// first and what this user left alone goes back as the server now holds it (lists entry by
// entry; the question only where both changed the same), and after an answer that was lost the
// save is held until the record has been read again. Another action of the page on the record
// (a line removed, an import under the form) goes through actOnRow with the editor as its `on`.
// A RecordForm is an editor too, over the values of fields the kit draws (record_form.h).
//
// The record is read from the school again for three ends, each its own:
// - before a save, to merge (`reread`): what this user left alone goes as the school now holds
//   it, and the question is asked where another user changed the same;
// - after an answer that was lost, to check ("Reload and check"): whether the school booked
//   the save, derived by the kit from what the page declares of its record (`readBack`,
//   read_back.h), never answered by the page;
// - after a change, to show it (`reloadAfterSave`, `load`): the record as the school now holds
//   it, the typed work put back over it where the page keeps it (`keepTyped`).

#include "core/http/errors.h"
#include "core/models/json.h"
#include "core/support/async.h"
#include "shared/admin_ui/read_back.h"
#include "shared/admin_ui/record_fields.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/save_merge.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QPushButton;
class QWidget;

namespace zorvane {

class ChoiceFailure;
struct Deletion;
class FormErrorLine;
class RecordForm;
struct RecordSave;
class RecordListHandle;
struct RowAction;
class LoadSign;
class SpinnerButton;
class UnsavedEdits;

struct RecordEditorOptions {
    // Reads what the page shows (the record, its choice lists) and answers how to show it;
    // the answer is applied only to the latest load while the page is there. None: nothing to
    // load (a new record's empty form).
    std::function<QCoro::Task<std::function<void()>>()> load{};
    // The body the page would send now.
    std::function<Json()> body{};
    // Typed work beside the body that counts as unsaved (text that reads as no number); none:
    // the body alone.
    std::function<Json()> typed{};
    // What of the form counts as unsaved, in place of the body and `typed`, for a page that
    // fills some of its body by itself (an amount the server proposes): what it fills in is no
    // edit of the user's. None: the body and `typed`.
    std::function<Json()> unsaved{};
    // The body as the record loaded gives it, nothing typed over it, for a page that keeps what
    // it loaded apart from what is typed (a sheet of thousands of cells and the few edited) and
    // names its unsaved work (`unsaved` or `typed`): made when a save or its check goes over it,
    // not as each load is shown. The page keeps what it loaded until the next load is shown.
    // None: the body, taken as each load is shown.
    std::function<Json()> loaded{};
    // The record as the server holds it now, as the page would send it untouched; none for a
    // record not yet filed (nothing to read again or merge).
    std::function<QCoro::Task<Json>()> reread{};
    // The page's own refusal before anything is sent: shown as the server's (showErrors and the
    // error snack of its first message); nothing is sent.
    std::function<FieldErrors()> check{};
    // Shows errors under the page's fields: the page's own check and the server's refusal.
    std::function<void(const FieldErrors&)> showErrors{};
    // For a page that edits one loaded record: the record as the server last gave it, every key
    // as it came (keys the page has no field for, nulls, numbers written as text), which the
    // page's load and reread write each time they read it. Given, a save sends that record with
    // only what the user changed written over it (editedRecord of the body as the record was
    // read and the body now, `keys` deciding which keys go); none: the body as the page builds
    // it (a new record, or a page whose body is no record of the server's).
    std::shared_ptr<Json> record{};
    EditKeys keys = EditKeys::Record;
    // Sends a body (the page's, or the merge; over the record, when `record` is given); answers
    // the server's message.
    std::function<QCoro::Task<QString>(Json body)> send{};
    // The success snack; none: the server's message; empty: none at all. Also said when a save
    // whose answer was lost is found filed.
    std::optional<QString> savedMessage{};
    // Said when a save whose answer was lost is found filed; none: savedMessage when it has
    // words, else kFoundBooked.
    std::optional<QString> bookedMessage{};
    // Said as an error when a save whose answer was lost is found not filed; none:
    // kFoundNotBooked.
    std::optional<QString> notSavedMessage{};
    // Said as an error when the check of a save whose answer was lost cannot tell; none:
    // kCannotTell.
    std::optional<QString> cannotTellMessage{};
    // Takes the server's answer to a save (a password it made up) to show on the page, in place
    // of the success snack; called only while the page is there, so that an answer arriving
    // after the page has gone is dropped. The answer goes nowhere else: neither logged nor kept.
    std::function<void(const QString& answer)> showAnswer{};
    // Takes a refusal (its message and field errors) in place of showErrors and the error snack,
    // for a page that says a refusal on itself (a dialog's error line).
    std::function<void(const QString& message, const FieldErrors&)> onRefusal{};
    // Told true when a save or another action of the editor is held after an answer that was
    // lost, and false when the hold ends.
    std::function<void(bool)> onHeld{};
    // Told true when a save starts and false when it ends (or its hold ends), for fields the
    // page locks while it runs (a code a scanner types into).
    std::function<void(bool)> onBusy{};
    // Where the messages of a save show, for a page in a dialog: the window behind it, which
    // outlives the dialog (the hold stays in the page). None: the page.
    QPointer<QWidget> saysOn{};
    // After a save the record is read again and shown while Save stays disabled; false: the
    // page's saved() handler says what comes next.
    bool reloadAfterSave = true;
    // For a page that does not read its record again after a save (reloadAfterSave false):
    // takes what went out off the page once it is filed (the students messaged leave the list,
    // the message sent is cleared), after an answered save or one found booked. What it takes
    // off is no edit of the user's: leaving then asks nothing, unless something was typed
    // while the save ran.
    std::function<void(const Json& sent)> sentAway{};
    // For a new record's form that keeps what it has read and what the user chose for the next
    // record (its choice lists as read, a designation and a campus): empties the form for the
    // next record, on what it has read. Given, startAfresh shows the form through it and reads
    // nothing again; none: startAfresh loads as when the page opened.
    std::function<void()> afresh{};
    // How the question names the fields and the entries of lists that merge entry by entry.
    ConflictTexts texts{};
    EntryLists lists{};
    // A read of the record on screen while typed work is unsaved (the read after a line's
    // delete) puts the typed work back over what it read: called once the read is shown, with
    // the body as typed and as it was loaded before; what it puts back still counts as unsaved.
    // None: the read replaces what was typed.
    std::function<void(const Json& typed, const Json& loadedBefore)> keepTyped{};
    // How the record reads back from the school (read_back.h), from which the check after an
    // answer that was lost is made: with its `rows`, the record is looked for among them; else
    // the record read again (`reread`; without it, loaded again through `load`, the typed work
    // put back through `keepTyped` when it was not booked) shows whether what the save changed
    // reads as sent. Booked, the record is shown again as after a save; not booked, the typed
    // work stays; cannot tell, the save stays held.
    ReadBack readBack{};
    // A file that goes after the record in a request of its own (a picture, a document), once the
    // record's request was answered; `fileChosen` tells, as the save goes, whether it carries
    // one. The check after a lost answer takes the two as one save: the record's answer lost,
    // the file was never sent, and a record found booked is said booked without its file
    // (SaveCheck::BookedWithoutFile), the file kept for Save; the file's own answer lost, no read
    // shows a file, and the check cannot tell.
    std::function<bool()> fileChosen{};
    std::function<QCoro::Task<void>(Json sent)> sendFile{};
    // For a page whose file goes under the new record's id: the row of the new record the check
    // found booked among `readBack.rows` (told from the rows that stood before the save, which
    // are read before it then), so that the page edits that record from then on.
    std::function<void(const Json& row)> foundRecord{};
    // What the page does once a save whose answer was lost is found booked, beyond what an
    // answered save does (the slips charged untick, so that Save does not charge them again).
    std::function<void()> foundBooked{};
    // A check of the page's own, read in place of `readBack`'s (a page whose record no read of
    // the school shows as a record: a sent message, a payment among many). New pages declare
    // `readBack` instead.
    std::function<QCoro::Task<SaveCheck>(Json sent)> recheck{};
    // The list a new record joins, for a page with neither a recheck nor a record to read
    // again: a record whose answer was lost is looked for there (RecordListHandle::checkAdded,
    // by the keys its rows share with the body), before any `load`, which for a new record's
    // form reads no record to compare with.
    std::shared_ptr<RecordListHandle> listed{};
};

class RecordEditor : public QObject {
    Q_OBJECT
public:
    // `page` holds the fields, `content` is shown once loaded; `sign` stands in its place
    // until then (a new LoadSign is made when none is given, for the page to place).
    RecordEditor(QWidget* page, QWidget* content, LoadSign* sign, RecordEditorOptions options);

    // The button that saves; the editor disables it while a save runs and while the record
    // loads or failed to load, and with `connect` presses save() on a click.
    void setSaveButton(QPushButton* button, bool connect = true);
    // Another button of the page's record (its delete): disabled while a save or delete runs.
    void addActionButton(QPushButton* button);
    // The button that reads the record again for the criteria now chosen (Search): it spins
    // while a load runs, a record on screen staying until the answer comes, and a press loads.
    void setLoadButton(SpinnerButton* button);
    // A choice list the save needs: while it has failed to load, the save button is disabled.
    void needList(ChoiceFailure* list);
    // Whether the record as loaded can take a save at all (nothing is open to save to); the
    // save button is disabled and a save sends nothing while it cannot.
    void setCanSave(bool can);
    // Holds the page's own fields disabled while a save or another action of the editor runs (or
    // is held), through a SaveLock: for a page whose form starts again or is read again after
    // the save, so that nothing is typed meanwhile that the save does not carry. `parts` names
    // them as each save starts; they come back as they were, the focus where it was.
    void lockWhileBusy(std::function<QList<QWidget*>()> parts);
    // Another part of the record's content, shown and hidden with `content` (fields that share a
    // row with controls that stay, such as the criteria the record is chosen by).
    void addContent(QWidget* part);
    LoadSign* sign() const { return sign_; }
    UnsavedEdits* edits() const { return edits_; }
    // The line that says what a refusal says under keys that no field shows: an error counts as
    // shown when, once showErrors has run, a field of the page is read with its message or a
    // text of the page shows it. The page may place the line; else it stands under the content
    // once it has something to say.
    FormErrorLine* errorLine() const { return errorLine_; }

    // Loads under the loading sign; a record on screen stays while it is read again, and a
    // failure then shows as the error snack over it.
    QCoro::Task<void> load();
    // Nothing to show (no record chosen): neither sign nor content, and a load under way is
    // dropped.
    void clear();
    // Saves as the button does; answers whether it went through.
    QCoro::Task<bool> save();
    // Starts a save as the button does, without waiting for it.
    void press();
    // Reads the record again for a held action's recheck (GuardOptions::recheck): fails with why
    // the read failed, so that the action stays held until the record has really been read.
    QCoro::Task<void> recheck();

    // Whether the record is on screen (loaded, and not failed).
    bool isLoaded() const { return loaded_ && !failure_; }
    bool isBusy() const { return busy_; }
    // How many loads of the record have ended on the page (shown, or failed): one started by an
    // action has ended once the count passes what it was before the action.
    int loadsEnded() const { return loadsEnded_; }
    // A save or action is held after an answer that was lost (see guarded): the page may be
    // left, and nothing else of it runs until the hold ends.
    bool isHeld() const { return held_; }
    // The body as it was when the record was last shown as loaded.
    const Json& loadedBody() const;
    // Starts the page's record anew, as when the page opened (a new record's form once the
    // last one was filed): what is shown goes, the sign stands in its place until `load` has
    // shown it again, Save is enabled again, and nothing of the record before counts as
    // unsaved. The editor stays, with its buttons; a page replaces no editor of its own. With
    // RecordEditorOptions::afresh, the form is emptied through it and nothing is read again.
    void startAfresh();
    // Forgets the record shown: the form is the empty one a new record starts from. With
    // `untouched`, the body (see RecordEditorOptions::body) a new record starts from, for a page
    // whose form still holds work that was not in the save (a student added while it ran): that
    // work counts as unsaved. Without: the form as it stands now.
    void startAgain(std::optional<Json> untouched = std::nullopt);
    // A choice list the body depends on came after the record (read again once it had failed):
    // the body as loaded becomes `untouched` of it, the record as the page would now send it
    // had nothing been typed. Neither the merge before a save nor the question on leaving then
    // counts the list's arrival as the user's edit, while what was typed stays one.
    void rebase(const std::function<Json(const Json& loaded)>& untouched);

Q_SIGNALS:
    void saved();
    // A save or action of the editor started (true) or ended (false); a held one ends when
    // its hold does. For a page whose controls stand still while it runs.
    void busyChanged(bool busy);
    // A save or action of the editor is held after an answer that was lost (true), or its hold
    // ended (false).
    void heldChanged(bool held);

private:
    // The kit's doors that act on the record (actOnRow) or delete it (deleteAfterAsking) run
    // their action here.
    friend QCoro::Task<bool> actOnRow(QWidget* context, RowAction action);
    friend QCoro::Task<bool> deleteAfterAsking(QWidget* context, Deletion deletion);
    // A record form is an editor whose fields the kit draws from its field specs (forForm): it
    // saves through save(reshape), which lays what the form knows of its fields over the
    // editor's save (its number and choice refusals, the question's field names, where a refusal
    // shows), and says on the window behind when it stands in a dialog (setSaysOn).
    friend class RecordForm;

    // The editor of a record form: nothing to load, so no sign, and no error line of its own;
    // and a save whose form has gone once the record was read again still sends what has no
    // conflict (the form's send needs no page).
    static RecordEditor* forForm(QWidget* form, RecordEditorOptions options);
    RecordEditor(QWidget* page, QWidget* content, LoadSign* sign, RecordEditorOptions options, bool ofForm);
    void setSaysOn(QWidget* window) { options_.saysOn = window; }
    bool canSave() const { return canSave_; }
    // Saves as save() does, `reshape` laid over the save just before it goes.
    QCoro::Task<bool> save(std::function<void(RecordSave&)> reshape);

    // Another action of the page on its record (a line's delete) under the same busy flag and
    // hold as a save.
    QCoro::Task<bool> run(ServerAction action, GuardOptions options);
    void setBusy(bool busy);
    // The form as the question on leaving compares it.
    Json form() const;
    // Sets the busy flag while this editor lives, for guarded.
    std::function<void(bool)> busyFlag();
    // Shows a load's answer (of the latest load) as loaded.
    void showLoaded(const std::function<void()>& show);
    bool listMissing() const;
    void showState();
    QCoro::Task<void> pressed();
    QCoro::Task<SaveCheck> recheckSaved(Json sent);
    // What a save sent is filed: the body as loaded is `sent`, and the question on leaving
    // compares with the form as it was sent (`formSent`), so that what was typed meanwhile stays
    // unsaved.
    void filedAs(const Json& sent, const Json& formSent);
    // Says on the error line the errors of a refusal that no field of the page shows.
    void sayUnplaced(const FieldErrors& errors);
    bool showsError(const QString& key, const QString& message) const;

    QPointer<QWidget> page_;
    QList<QPointer<QWidget>> content_;
    LoadSign* sign_ = nullptr;
    FormErrorLine* errorLine_ = nullptr;
    RecordEditorOptions options_;
    QPointer<QPushButton> save_;
    QPointer<SpinnerButton> loadButton_;
    QList<QPointer<QPushButton>> actions_;
    QList<QPointer<ChoiceFailure>> lists_;
    UnsavedEdits* edits_;
    RequestSerial serial_;
    bool loaded_ = false;
    bool idle_ = false;
    // A load is under way.
    bool reading_ = false;
    int loadsEnded_ = 0;
    std::optional<QString> failure_;
    bool busy_ = false;
    bool canSave_ = true;
    bool held_ = false;
    // When the page has gone once the record was read again, nothing is sent (a record form,
    // whose send needs no page, still sends what has no conflict).
    bool stopsWhenLeft_ = true;
    // None while it is to be made through RecordEditorOptions::loaded, when first asked for.
    mutable std::optional<Json> loadedBody_ = Json::object();
    // The rows of `listed` that held what the last save sent when it went out.
    RecordListHandle::Before listedBefore_;
    // What the last save went over: the record as read again just before it, else as loaded
    // (what the check after a lost answer compares with); and, for a new record among
    // `readBack.rows` where equal ones may stand, how many rows held it before it went.
    Json beforeSave_ = Json::object();
    QList<qsizetype> rowsBefore_;
    QList<qint64> idsBefore_;
    // For a save that sets records among `readBack.rows` (`setsBy`): those rows as they stood
    // just before it went.
    JsonRows rowsStanding_;
    // Whether those rows could be counted: a count that could not be read does not stop the
    // save, and its check then cannot tell.
    bool countedBefore_ = true;
    // Where the last save's file stood when its answer was lost: none chosen, not yet sent (the
    // record's answer was lost), or going (its own answer was lost).
    enum class FileStage { None, Waiting, Going };
    FileStage fileStage_ = FileStage::None;
};

}  // namespace zorvane
