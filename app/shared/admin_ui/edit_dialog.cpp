#include "shared/admin_ui/edit_dialog.h"

#include "core/support/async.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/unsaved_edits.h"

#include <QPointer>
#include <qcoro/qcorotask.h>

#include <coroutine>

namespace zorvane {

EditDialog::EditDialog(QWidget* parent) : QDialog(parent) {}

bool EditDialog::holdsTypedWork() const
{
    return UnsavedEdits::in(this);
}

void EditDialog::noteHeld(bool held)
{
    mayHaveSaved_ = mayHaveSaved_ || held;
}

void EditDialog::reject()
{
    // A request under way reports its outcome first rather than be cut off from it.
    if (requestRuns())
        return;
    // A held save may be left: the page behind reads its list again. Nothing typed, nothing lost.
    if (saveHeld() || !holdsTypedWork()) {
        QDialog::reject();
        return;
    }
    // One question at a time. Its answer comes once its prompt has closed: "Discard" closes the
    // dialog then, "Cancel" leaves it as it is.
    for (const ConfirmPrompt* open : findChildren<ConfirmPrompt*>())
        if (open->isVisible())
            return;
    runDetached([](QPointer<EditDialog> self) -> QCoro::Task<void> {
        const bool discard = co_await confirmDialog(self, discardChangesRequest());
        if (self && discard && !self->requestRuns())
            self->QDialog::reject();
    }(QPointer<EditDialog>(this)));
}

}  // namespace zorvane
