#include "shared/admin_ui/record_delete.h"

#include "core/http/errors.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/save_flow.h"
#include "shared/admin_ui/searched_record.h"
#include "shared/admin_ui/snack.h"

#include <coroutine>
#include <cstdint>
#include <memory>
#include <optional>

namespace zorvane {

namespace {

enum class DeleteSeen { Gone, Stands, Unknown };

// After a delete whose answer was lost: the page's list read again, and what it shows of the
// record. A read that fails shows nothing.
QCoro::Task<DeleteSeen> readAfterLostDelete(Deletion deletion, QPointer<QWidget> asking,
                                            std::optional<std::int64_t> totalBefore)
{
    const std::shared_ptr<RecordListHandle> list = deletion.listed.list;
    if (deletion.rowsAgain) {
        JsonRows rows;
        try {
            rows = co_await deletion.rowsAgain();
        } catch (...) {
            co_return DeleteSeen::Unknown;
        }
        for (const Json& row : rows)
            if (deletion.listed.isRowOf(row))
                co_return DeleteSeen::Stands;
        co_return DeleteSeen::Gone;
    }
    try {
        if (deletion.reload && asking)
            co_await deletion.reload();
        else if (list)
            co_await list->recheck();
    } catch (...) {
        co_return DeleteSeen::Unknown;
    }
    const RecordList* grid = list ? list->grid() : nullptr;
    const std::optional<JsonRows> rows = grid ? grid->rows() : std::nullopt;
    if (!rows || !grid->error().isEmpty())
        co_return DeleteSeen::Unknown;
    for (const Json& row : *rows)
        if (deletion.listed.isRowOf(row))
            co_return DeleteSeen::Stands;
    // Not on the page read again: gone, where the page shows every record the list has, or the
    // list now has fewer than it had; else it may stand on another page.
    const bool whole = grid->search().isEmpty() && grid->total() <= std::int64_t(rows->size());
    const bool fewer = totalBefore && grid->total() < *totalBefore;
    co_return whole || fewer ? DeleteSeen::Gone : DeleteSeen::Unknown;
}

}  // namespace

QCoro::Task<bool> deleteAfterAsking(QWidget* context, Deletion deletion)
{
    const QPointer<QWidget> asking(context);
    QPointer<SearchedRecord> searched;
    QPointer<RecordEditor> editor;
    std::optional<ActingRecord> acting;
    if (SearchedRecord* const* record = std::get_if<SearchedRecord*>(&deletion.under)) {
        searched = *record;
        editor = (*record)->editor();
    } else if (RecordEditor* const* own = std::get_if<RecordEditor*>(&deletion.under)) {
        editor = *own;
    } else if (const ActingRecord* row = std::get_if<ActingRecord>(&deletion.under)) {
        acting = *row;
    }
    if ((editor && editor->isBusy()) || (acting && acting->records.contains(acting->id)))
        co_return false;
    std::function<void(bool)> busy = [](bool) {};
    if (acting)
        busy = acting->records.busyFlag(acting->id);
    if (deletion.asks) {
        const bool sends = bool(deletion.send);
        const ConfirmRequest request{deletion.question, deletion.record, deletion.confirmLabel, sends};
        // Held while asking: a second press meanwhile asks nothing more.
        busy(true);
        const bool yes = co_await confirmDialog(context, request);
        busy(false);
        if (!yes || !asking)
            co_return false;
    }
    if (!deletion.send)
        co_return true;

    // A record another user deleted first is gone all the same. One whose answer was lost may
    // be: the page reads again at once and says what its list then shows.
    auto gone = std::make_shared<bool>(false);
    auto lost = std::make_shared<bool>(false);
    const ServerAction send = deletion.send;
    ServerAction watched = [send, gone, lost]() -> QCoro::Task<void> {
        try {
            co_await send();
        } catch (const ApiException& e) {
            *gone = e.isNotFound();
            if (!e.outcomeUnknown())
                throw;
            *lost = true;
            throw SaveCancelled();
        }
    };
    GuardOptions options;
    options.done = deletion.done;
    options.deletes = true;
    // What the list showed before the delete went: a list that then holds fewer records lost one.
    const RecordList* shown = deletion.listed.list ? deletion.listed.list->grid() : nullptr;
    const std::optional<std::int64_t> totalBefore = shown ? std::optional<std::int64_t>(shown->total()) : std::nullopt;
    QWidget* says = deletion.saysOn ? deletion.saysOn.data() : asking.data();
    const LeftPageReport afterLeaving(says);
    bool went = false;
    if (editor) {
        went = co_await editor->run(std::move(watched), std::move(options));
    } else {
        went = co_await guarded(says, std::move(busy), std::move(watched), std::move(options));
    }
    if (*lost) {
        const DeleteSeen seen = co_await readAfterLostDelete(deletion, asking, totalBefore);
        const QString said = seen == DeleteSeen::Gone    ? kDeleteLostGone
                             : seen == DeleteSeen::Stands ? kDeleteLostStands
                                                          : kDeleteLostUnknown;
        QWidget* there = deletion.saysOn ? deletion.saysOn.data() : asking.data();
        if (there) {
            showSnack(there, said, seen != DeleteSeen::Gone);
        } else {
            const QString name = afterLeaving.pageName.trimmed();
            afterLeaving.show(name.isEmpty() ? said : name + QStringLiteral(": ") + said);
        }
        // Rows read by the page itself: a record they could not show is kept as not gone.
        if (seen == DeleteSeen::Stands || (seen == DeleteSeen::Unknown && deletion.rowsAgain))
            co_return false;
        if (searched) {
            Q_EMIT searched->changed();
            co_await searched->reload();
        }
        co_return true;
    }
    const bool removed = went || *gone;
    if (!removed)
        co_return false;
    if (searched) {
        Q_EMIT searched->changed();
        co_await searched->reload();
    }
    if (deletion.reload && asking)
        co_await deletion.reload();
    co_return true;
}

}  // namespace zorvane
