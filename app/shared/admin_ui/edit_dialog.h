#pragma once
// How every edit dialog of the kit closes: the record form's dialog (FormDialog,
// form_dialog_widget.h) and the dialog over a record its page draws itself (RecordDialog,
// record_dialog.h) are both one. Close or Cancel, Escape and the window's close all end in
// reject():
// - while a save or another request of the dialog runs, none of them dismisses it: the request
//   reports its outcome rather than be cut off from it;
// - a save held after an answer that was lost may be left at once (mayHaveSaved then tells the
//   page behind to read its list again);
// - holding typed work (the unsaved edits declared inside the dialog: a record editor's, or an
//   UnsavedEdits of the dialog's own), it asks "Discard changes?" first, one question at a time:
//   "Discard" closes it once the question has closed (unless a request has started meanwhile),
//   "Cancel" leaves it as typed;
// - untouched, it closes at once.

#include <QDialog>

namespace zorvane {

class EditDialog : public QDialog {
    Q_OBJECT
public:
    explicit EditDialog(QWidget* parent = nullptr);

    // A save of this dialog was held after an answer that was lost: it may have been booked, and
    // the page reads its list again once the dialog has closed.
    bool mayHaveSaved() const { return mayHaveSaved_; }

public Q_SLOTS:
    // Close or Cancel, Escape and the window's close end here.
    void reject() override;

protected:
    // A save or another request of the dialog runs and its outcome has not come (one held after
    // an answer that was lost does not count: it may be left).
    virtual bool requestRuns() const = 0;
    // A save or request of the dialog is held after an answer that was lost.
    virtual bool saveHeld() const = 0;
    // Typed work that closing would drop: by default the unsaved edits declared inside the
    // dialog (UnsavedEdits::in).
    virtual bool holdsTypedWork() const;
    // A save or request of the dialog was held (true) or its hold ended: once held, the dialog
    // may have saved.
    void noteHeld(bool held);

private:
    bool mayHaveSaved_ = false;
};

}  // namespace zorvane
