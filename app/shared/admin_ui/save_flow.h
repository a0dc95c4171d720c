#pragma once
// Inside the kit only (no page includes this): the guard every save, action and delete of the
// kit runs through, and the one way a record is saved, which the record editor runs (the record
// form, on a page or in a dialog, and the record screen's form are record editors). Pages save
// through those (see record_editor.h), act through actOnRow (record_act.h) and delete through
// deleteAfterAsking (record_delete.h).

#include "core/http/errors.h"
#include "core/models/json.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/save_merge.h"

#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

namespace zorvane {

class UnsavedEdits;

// Sets the busy flag, runs the action and answers true when it completed, false when it
// failed. A SaveCancelled failure only clears the busy flag. On other failures: field errors
// to the form, then the error snack (the ApiException's message, else the generic text), then
// the busy flag cleared; the error is not passed on. A refusal that arrives once `context`
// has been destroyed (the user left the page) is shown on the window, naming the page:
// "<page title> not saved: <message>"; a success then shows nothing. `setBusy(false)` is
// called on every path, also after the screen has gone, so it must guard its own target
// (capture a QPointer).
// A failure whose outcome is unknown (ApiException::outcomeUnknown: the save went out and no
// readable answer came) holds the save: its message shows, the busy flag stays set, so Save
// stays disabled and the typed work stays as it is, and "Reload and check" stands before the
// held Save button (`holdIn`'s disabled main action; at the top of `holdIn` when it has none).
// Pressing it runs `recheck`, and the page says what it found. Booked: the hold ends and
// guarded goes on as after an answered save (`done` or kFoundBooked said, the answer true, so
// the caller clears what it sent). Not booked: the hold ends (the busy flag is cleared, the
// typed work stays), `notDone` or kFoundNotBooked is said and guarded answers false. Cannot
// tell, or the read failed: the save stays held and the page says so. Nothing is sent again
// by itself. guarded answers only once the hold has ended; the hold ends with its page (the
// answer is then false, after the page has gone: callers check that their page is there).
// An unknown outcome that arrives after the page has gone is told on the window as
// "<page title>: <message>" (it may or may not have been saved), never as not saved.
// Once the action has completed the answer is true whatever happens next: a failure while
// showing the success snack is logged and dropped (answering false would invite the user to
// save a second time, a duplicate receipt). A callback that throws on the failure path still
// gets the busy flag cleared and its exception is passed on.
QCoro::Task<bool> guarded(QWidget* context, std::function<void(bool)> setBusy, ServerAction action,
                          GuardOptions options = {});

// One save of a record form. In order: the form's own refusal (said as the school's would be,
// nothing read or sent); the record read again, and what the user left alone taken from it, with
// the question where another user changed what this one changed too; what goes out kept; sent
// through guarded, so that an answer that was lost holds the save until `recheck`, against what
// went out, finds it booked, not booked or cannot tell, each said in the form's words (`says`).
struct RecordSave {
    // Where the outcome is said (guarded's context), and the busy flag of the form.
    QWidget* context = nullptr;
    std::function<void(bool)> busy{};
    // Runs the action in place of guarded(context, busy, …): a record editor's own run, with its
    // hold and busy flag.
    std::function<QCoro::Task<bool>(ServerAction, GuardOptions)> through{};
    // The form's own refusal of what was typed, with the message the error snack says; thrown
    // as the school's before anything is read or sent.
    FieldErrors refused{};
    QString refusedMessage{};
    // What the user would send, and the form as it was loaded (what the merge compares with).
    Json values{};
    Json loaded{};
    // Reads the record again: the form's values for it as the school holds it now; none, or no
    // answer (nothing to read for a new record), sends the values as they stand.
    std::function<QCoro::Task<std::optional<Json>>()> reread{};
    // Over whose window the merge asks which value to keep; how it names the fields; the lists
    // that merge entry by entry.
    QPointer<QWidget> asking{};
    ConflictTexts texts{};
    EntryLists lists{};
    // When `asking` has gone once the record was read again: nothing is sent, and the window says
    // that nothing was (kLeftBeforeSent). False: what has no conflict is still sent.
    bool stopsWhenLeft = false;
    // Sends the values as they go out (merged over the read, when there was one); `theirs` is
    // that read. Runs inside the action: what it does after the send counts as the save's.
    std::function<QCoro::Task<void>(Json values, std::optional<Json> theirs)> send{};
    // After an answer that was lost: whether the school holds what went out. None: `says` as
    // given (without a recheck the hold cannot tell).
    std::function<QCoro::Task<SaveCheck>(Json sent)> recheck{};
    // What is said and where: done, booked, notDone, cannotTell, refusals, holdIn, onHeld.
    GuardOptions says{};
    // The form's unsaved edits: `form` (what they compare) counts as saved while the save runs
    // or is held, and as unsaved again when it fails or is found not booked.
    UnsavedEdits* edits = nullptr;
    Json form{};
};

// Saves; answers whether it went through (a held save found booked included).
QCoro::Task<bool> saveRecord(RecordSave save);

}  // namespace zorvane
