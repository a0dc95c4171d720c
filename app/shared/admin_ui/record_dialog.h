#pragma once
// The kit's dialog for a record whose fields its page draws itself (a date range with a palette,
// the rules of an exam), saved through a RecordEditor (record_editor.h); a record form in a
// dialog is RecordForm::inDialog. Both close as one EditDialog (edit_dialog.h): while a save
// runs, neither the dialog's own Close nor Escape nor the window's close dismisses it; holding
// typed work, each asks "Discard changes?" first; a save held after an answer that was lost may
// be left (mayHaveSaved then tells the page to read its list again). A save that went through
// closes it accepted. A dialog that only asks for what its page then sends (a name) has no
// editor: it declares its typed work as an UnsavedEdits of its own, and asks the same. Opened
// with open().

#include "shared/admin_ui/edit_dialog.h"

#include <QPointer>

namespace zorvane {

class RecordEditor;

class RecordDialog : public EditDialog {
    Q_OBJECT
public:
    explicit RecordDialog(QWidget* parent = nullptr);

    // The editor of the dialog's record: its typed work is asked about before it is dropped, a
    // request of it that runs keeps the dialog open, and a save of it that went through accepts
    // the dialog.
    void setEditor(RecordEditor* editor);
    RecordEditor* editor() const;

protected:
    bool requestRuns() const override;
    bool saveHeld() const override;
    bool holdsTypedWork() const override;

private:
    QPointer<RecordEditor> editor_;
};

}  // namespace zorvane
