#pragma once
// The one way a page acts on one of its records (a decision, a session made current, a teacher
// assigned to a line, a line of its own record removed, an import under a form): the action goes
// through the kit's guard under whatever holds the record (its row of a record list, its place
// among the page's acting records, what a searched record shows, or the page's record editor),
// one at a time per record, held after an answer that was lost until a read tells, and what the
// page shows is read again once it went through.

#include "core/models/json.h"
#include "shared/admin_ui/read_back.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/save.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

class QWidget;

namespace zorvane {

class RecordEditor;
class SearchedRecord;

struct RowAction {
    ServerAction send{};
    // Said when it went through; none says nothing.
    std::optional<QString> done{};
    // Said when the check after an answer that was lost finds it not booked; none: kFoundNotBooked.
    std::optional<QString> notDone{};
    // The record and what holds it: a row of a record list, read again
    // once through; one of the page's acting records, read again through `reload`; what a
    // searched record shows, read again once through (its changed() told); or the record of the
    // page's record editor, under the editor's busy flag and hold and where it says things
    // (nothing runs while the editor saves or holds), read again only through `reload`.
    std::variant<ListedRow, ActingRecord, SearchedRecord*, RecordEditor*> on{};
    // What the page reads again once it went through, besides what `on` reads.
    std::function<QCoro::Task<void>()> reload{};
    // After an answer that was lost, once what the page shows has been read again: whether the
    // school holds the action, told from the record's row as read (the list's row of the id,
    // nullptr when the list no longer shows it, and for a searched record or a record editor's
    // record, read again through the editor). None, and no `readBack`: the action cannot tell,
    // and stays held.
    std::function<SaveCheck(const Json* row)> booked{};
    // How the action's outcome reads back (read_back.h), for an action that puts a record among
    // rows of their own (a section added to a class stands among the class's sections, a
    // timetable among the saved periods): with `sent`, the record as those rows list it (naming
    // no record by its `id`), the check after an answer that was lost is the kit's, as a save's
    // among rows: `readBack.rows` read for `sent`, counted before the action too where equal
    // records may stand. In place of `booked`.
    ReadBack readBack{};
    Json sent{};
    // Said when the check cannot tell, for an action that no read can show (what the user may
    // check instead); none: kCannotTell.
    std::optional<QString> cannotTell{};
    // Takes the field errors of a refusal (when it has some) for the fields the page shows,
    // before the error snack.
    std::function<void(const FieldErrors&)> onFieldErrors{};
    // Takes a refusal (its message and field errors) while the page is there, in place of
    // onFieldErrors and the error snack, for a page that says a refusal on itself.
    std::function<void(const QString& message, const FieldErrors&)> onRefusal{};
    // The action takes the record away (a removal, a leaving): an answer that was lost is told,
    // not held, as the page reads again what it shows; a refusal after the page has gone reads
    // "<page title>: <message>".
    bool deletes = false;
};

// Acts over `context`; answers whether it went through (nothing runs, and false, while the
// record's action already runs or is held).
QCoro::Task<bool> actOnRow(QWidget* context, RowAction action);

}  // namespace zorvane
