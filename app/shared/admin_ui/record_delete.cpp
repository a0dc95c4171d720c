#include "shared/admin_ui/record_delete.h"

#include "core/http/errors.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/save_flow.h"
#include "shared/admin_ui/searched_record.h"

#include <coroutine>
#include <memory>

namespace zorvane {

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

    // A record another user deleted first is gone all the same; one whose answer was lost may
    // be, and without a recheck the page reads again at once to show which.
    auto gone = std::make_shared<bool>(false);
    const bool held = bool(deletion.recheck);
    const ServerAction send = deletion.send;
    ServerAction watched = [send, gone, held]() -> QCoro::Task<void> {
        try {
            co_await send();
        } catch (const ApiException& e) {
            *gone = e.isNotFound() || (!held && e.outcomeUnknown());
            throw;
        }
    };
    GuardOptions options;
    options.done = deletion.done;
    options.recheck = deletion.recheck;
    options.notDone = deletion.notDone;
    options.deletes = !held;
    bool went = false;
    if (editor) {
        went = co_await editor->run(std::move(watched), std::move(options));
    } else {
        QWidget* says = deletion.saysOn ? deletion.saysOn.data() : asking.data();
        went = co_await guarded(says, std::move(busy), std::move(watched), std::move(options));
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
