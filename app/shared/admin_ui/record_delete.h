#pragma once
// The one way a page deletes a record: it asks first, naming the record as the user sees it on
// the page, then sends the delete through guarded under whatever holds the record (its row, its
// record editor, its searched record), says the outcome and reads again what the page shows.

#include "core/models/json.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/save.h"

#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <variant>

class QWidget;

namespace zorvane {

class RecordEditor;
class SearchedRecord;

inline const QString kDeleteQuestion = QStringLiteral("Are you sure to delete this record?");

// What a delete whose answer was lost says once the page has read its list again: the record
// is no longer listed (the delete was done), still listed (it was not), or the list cannot show
// which.
inline const QString kDeleteLostGone =
    QStringLiteral("The answer to the delete was lost, but the list read again no longer shows the record: it was deleted.");
inline const QString kDeleteLostStands = QStringLiteral(
    "The answer to the delete was lost, and the list read again still shows the record: it was not deleted. Delete "
    "again when ready.");
inline const QString kDeleteLostUnknown = QStringLiteral(
    "The answer to the delete was lost: it may or may not have been deleted, and the list read again cannot show "
    "which. Open the page again and check before deleting again.");

struct Deletion {
    // What the question shows of the record, as the page shows it (its name on the row, "Delete
    // the period of Maths?"); "": the question alone.
    QString record{};
    QString question = kDeleteQuestion;
    QString confirmLabel = QStringLiteral("Delete");
    // Sends the delete. None: a line that was only typed and never saved; nothing is sent, the
    // question is not in the danger colours, and the answer is the user's yes.
    ServerAction send{};
    // Said when the delete went through; none says nothing.
    std::optional<QString> done{};
    // What the page reads again once the record is gone (deleted now, already gone, or its
    // answer lost), while the page is there.
    std::function<QCoro::Task<void>()> reload{};
    // The record's row in the list the page shows, read again after an answer that was lost to
    // say whether the record went (kDeleteLostGone, kDeleteLostStands); none, or a list that
    // cannot show it: kDeleteLostUnknown. Without a `reload`, the list is read again itself.
    ListedRow listed{};
    // The rows the record stands among, read afresh from the school, for a record the page shows
    // in no list of its own (a voucher's line, read with its voucher again): after an answer that
    // was lost the record stands when one of them is its row (`listed`), and went when none is; a
    // read that fails cannot show which, and the record is then kept as not gone. Given, it is
    // read in place of `listed.list`.
    std::function<QCoro::Task<JsonRows>()> rowsAgain{};
    // What the record is held by while it is asked about and deleted: nothing on the page; a
    // record of the page's acting records (asked once: a second press meanwhile asks nothing);
    // the page's record editor (the delete shares its busy flag, its hold and where it says
    // things); a searched record (through its editor, then read again and its changed() told).
    std::variant<std::monostate, ActingRecord, RecordEditor*, SearchedRecord*> under{};
    // Where the outcome is said (the window behind a dialog, which outlives it); none: `context`.
    QPointer<QWidget> saysOn{};
    // False for a line's own remove button, which the page does not ask about.
    bool asks = true;
};

// Asks over `context` (unless the page does not ask) and, on yes, deletes: answers whether the
// record is gone (false when the user said no, the record was already busy, or `context` went
// while asking).
QCoro::Task<bool> deleteAfterAsking(QWidget* context, Deletion deletion);

}  // namespace zorvane
