#include "shared/admin_ui/record_dialog.h"

#include "core/support/async.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/unsaved_edits.h"

#include <coroutine>

namespace zorvane {

RecordDialog::RecordDialog(QWidget* parent) : QDialog(parent) {}

RecordEditor* RecordDialog::editor() const
{
    return editor_;
}

void RecordDialog::setEditor(RecordEditor* editor)
{
    editor_ = editor;
    if (!editor)
        return;
    connect(editor, &RecordEditor::saved, this, &QDialog::accept);
    connect(editor, &RecordEditor::heldChanged, this, [this](bool held) { mayHaveSaved_ = mayHaveSaved_ || held; });
}

bool RecordDialog::running() const { return editor_ && editor_->isBusy() && !editor_->isHeld(); }

void RecordDialog::reject()
{
    // A save under way reports its outcome first rather than be cut off from it.
    if (running())
        return;
    // A held save may be left: the page behind reads its list again.
    const bool held = editor_ && editor_->isHeld();
    if (held || !editor_ || !editor_->edits()->pending()) {
        QDialog::reject();
        return;
    }
    // One question at a time. Its answer comes once its prompt has closed: "Discard" closes the
    // dialog then, "Cancel" leaves it as it is.
    for (const ConfirmPrompt* open : findChildren<ConfirmPrompt*>())
        if (open->isVisible())
            return;
    runDetached([](QPointer<RecordDialog> self) -> QCoro::Task<void> {
        const bool discard = co_await confirmDialog(self, discardChangesRequest());
        if (self && discard && !self->running())
            self->QDialog::reject();
    }(QPointer<RecordDialog>(this)));
}

}  // namespace zorvane
