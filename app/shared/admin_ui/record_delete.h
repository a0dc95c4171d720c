#pragma once
// The one way a page deletes a record: it asks first, naming the record as the user sees it on
// the page, then sends the delete through guarded under whatever holds the record (its row, its
// record editor, its searched record), says the outcome and reads again what the page shows.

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
    // What the record is held by while it is asked about and deleted: nothing on the page; a
    // record of the page's acting records (asked once: a second press meanwhile asks nothing);
    // the page's record editor (the delete shares its busy flag, its hold and where it says
    // things); a searched record (through its editor, then read again and its changed() told).
    std::variant<std::monostate, ActingRecord, RecordEditor*, SearchedRecord*> under{};
    // Where the outcome is said (the window behind a dialog, which outlives it); none: `context`.
    QPointer<QWidget> saysOn{};
    // After an answer that was lost: reads whether the record is still there (NotBooked) or gone
    // (Booked); the delete is held until it tells, and `notDone` is said when it is still there.
    // None: the answer lost is told, not held, and the page reads again at once.
    SaveRecheck recheck{};
    std::optional<QString> notDone{};
    // False for a line's own remove button, which the page does not ask about.
    bool asks = true;
};

// Asks over `context` (unless the page does not ask) and, on yes, deletes: answers whether the
// record is gone (false when the user said no, the record was already busy, or `context` went
// while asking).
QCoro::Task<bool> deleteAfterAsking(QWidget* context, Deletion deletion);

}  // namespace zorvane
