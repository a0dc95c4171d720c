/*
 * Answers the base dialog's questions about closing from one record editor's state, read afresh at
 * each call, and passes its signals on.
 */
#include "shared/admin_ui/record_dialog.h"

#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/unsaved_edits.h"

namespace zorvane {

RecordDialog::RecordDialog(QWidget* parent) : EditDialog(parent) {}

RecordEditor* RecordDialog::editor() const
{
    return editor_;
}

void RecordDialog::setEditor(RecordEditor* editor)
{
    editor_ = editor;
    // With null, requestRuns() and saveHeld() answer false, and typed work is judged by EditDialog
    // alone.
    if (!editor)
        return;
    connect(editor, &RecordEditor::saved, this, &QDialog::accept);
    connect(editor, &RecordEditor::heldChanged, this, [this](bool held) { noteHeld(held); });
}

bool RecordDialog::requestRuns() const
{
    // Busy but held gives false here and true in saveHeld(): the two never hold together.
    return editor_ && editor_->isBusy() && !editor_->isHeld();
}

bool RecordDialog::saveHeld() const
{
    return editor_ && editor_->isHeld();
}

bool RecordDialog::holdsTypedWork() const
{
    // The editor's edits, also when the editor is no child of the dialog.
    return EditDialog::holdsTypedWork() || (editor_ && editor_->edits()->pending());
}

}  // namespace zorvane
