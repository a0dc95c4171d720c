#pragma once
// Whether a page holds edits that are not saved yet, and the question asked before they are
// thrown away. A page (or any widget or record editor inside it) declares what counts as
// unsaved; the router, the shell's sign-out and the window's close ask every page they would
// close, so no way out of a page loses typed work without "Discard changes?". A save held after
// its answer was lost is no unsaved work: the way out says the school may already have booked
// it and offers "Reload and check" instead.

#include "core/models/json.h"
#include "shared/admin_ui/confirm_dialog.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QPushButton;
class QWidget;

namespace zorvane {

class UnsavedEdits : public QObject {
    Q_OBJECT
public:
    // `pending` answers whether `reader` holds edits not saved yet; asked only when something
    // is about to close the page, so it may compare the form with what was loaded. The edits
    // belong to `reader` (the page, or the record editor inside it whose form `pending`
    // reads) and go with it: an editor that a page replaces takes its question along, and the
    // page is asked only about what it still shows.
    UnsavedEdits(QObject* reader, std::function<bool()> pending);

    // Edits are pending while what `form` gives differs from what it gave at the last
    // settle(); nothing is pending before the first (the page has not loaded yet). They belong
    // to `reader`, as above.
    static UnsavedEdits* comparing(QObject* reader, std::function<Json()> form);
    // The form as it stands now is what was loaded or saved.
    void settle();
    // The same, for a caller that has made the form as it stands now already.
    void settle(Json form);
    // What was loaded is seen anew (a list the form shows came after it): the settled form
    // becomes `adjust` of it, so that edits made meanwhile stay pending and the list's arrival
    // is none. Nothing before the first settle().
    void adjustSettled(const std::function<Json(const Json& settled)>& adjust);

    // The work a save carries is no unsaved edit while the save runs: `sending` counts as
    // settled, so leaving meanwhile asks nothing. The function returned puts the settled form
    // back as it was, for a save that failed or is held: the work then counts as unsaved again.
    std::function<void()> carrying(const Json& sending);

    bool pending() const;

    // Whether `page` or a widget inside it holds unsaved edits.
    static bool in(const QWidget* page);
    // The "Reload and check" of a save of `page` held after its answer was lost; nullptr when
    // none is held there.
    static QPushButton* heldIn(const QWidget* page);
    // Whether leaving `page` asks first: it holds unsaved edits or a held save.
    static bool asksBeforeLeaving(const QWidget* page);

private:
    std::function<bool()> pending_;
    std::function<Json()> form_;
    std::optional<Json> settled_;
};

// "Discard changes?" / "What you entered on this form has not been saved." / "Discard".
ConfirmRequest discardChangesRequest();

// "Leave before checking?" / that the school may already have booked the last save, and
// "Reload and check" to find out / "Leave anyway".
ConfirmRequest heldSaveRequest();

// Answers true when the pages may close: at once when none of them holds unsaved edits or a
// held save, otherwise when the user chose to leave (asked over `context`'s window). A held save
// asks heldSaveRequest(), in place of "Discard changes?": its work may already be booked, and
// entering it again would book it twice; "Cancel" puts the keyboard on its "Reload and check".
// Pages that have gone meanwhile count as closed.
QCoro::Task<bool> mayDiscardEdits(QWidget* context, QList<QPointer<QWidget>> pages);

// A change of one of a page's own controls (its month or campus, a role, the next registration
// number looked up, a Search that reads other rows) replaces what is typed on `page`: it is a
// way out of that work like any other. While `page` holds unsaved edits "Discard changes?" is
// asked first (while it holds a held save, heldSaveRequest()): "Discard" runs `proceed`;
// "Cancel" runs `restore`, which puts the control back as it stood (the month, campus, role or
// text before), and the typed work stays. Without either `proceed` runs at once. A second change while the question is open is put back at once.
// Nothing runs once `page` has gone.
void changeAfterAsking(QWidget* page, std::function<void()> proceed, std::function<void()> restore = {});

}  // namespace zorvane
