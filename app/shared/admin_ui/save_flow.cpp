#include "shared/admin_ui/save_flow.h"

#include "shared/admin_ui/unsaved_edits.h"

#include <coroutine>
#include <memory>
#include <utility>

namespace zorvane {

QCoro::Task<bool> saveRecord(RecordSave save)
{
    // What went out: the values, or their merge once the record was read again.
    auto sent = std::make_shared<Json>(save.values);
    ServerAction action = [refused = save.refused, message = save.refusedMessage, values = save.values,
                           loaded = save.loaded, reread = save.reread, asking = save.asking, texts = save.texts,
                           lists = save.lists, stops = save.stopsWhenLeft, send = save.send,
                           sent]() -> QCoro::Task<void> {
        if (!refused.isEmpty())
            throw ApiException(message.isEmpty() ? refused.first().second : message, refused);
        // Asked over the form's window while it is there; a form left meanwhile still sends
        // what has no conflict (see mergedForSave), unless it stops when left.
        const QPointer<QWidget> asker = asking;
        try {
            Json body = values;
            std::optional<Json> theirs;
            if (reread)
                theirs = co_await reread();
            if (theirs) {
                // Someone else may have saved the record since it was loaded: what this user left
                // alone goes back as the school holds it now.
                if (stops && !asker)
                    throw SaveCancelled();
                body = co_await mergedForSave(asker.data(), loaded, values, *theirs, texts, lists);
            }
            *sent = body;
            if (!send)
                throw ClientError("the form has no save");
            co_await send(std::move(body), std::move(theirs));
        } catch (const SaveCancelled&) {
            // Called off by the form going (left while the record was read again), not by the
            // user: the window says that nothing was sent.
            if (!stops || asker)
                throw;
            throw ApiException(kLeftBeforeSent);
        }
    };
    GuardOptions options = std::move(save.says);
    if (save.recheck) {
        // Checked against what went out: the merge, when the record was read again first.
        options.recheck = [recheck = save.recheck, sent]() -> QCoro::Task<SaveCheck> {
            const Json out = *sent;
            co_return co_await recheck(out);
        };
    }
    // The work being saved is no unsaved edit: leaving while the save runs asks nothing. While
    // it is held it is none either (the way out asks about the held save: the school may have
    // booked it). When the save fails, or its check finds it not booked, what was typed counts as
    // unsaved again.
    std::function<void()> unsavedAgain;
    if (save.edits)
        unsavedAgain = save.edits->carrying(save.form);
    const bool done = save.through ? co_await save.through(std::move(action), std::move(options))
                                   : co_await guarded(save.context, std::move(save.busy), std::move(action),
                                                      std::move(options));
    if (!done && unsavedAgain)
        unsavedAgain();
    co_return done;
}

}  // namespace zorvane
