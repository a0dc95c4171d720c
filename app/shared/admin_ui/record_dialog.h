#pragma once
// The kit's dialog for a record whose fields its page draws itself (a date range with a palette,
// the rules of an exam), saved through a RecordEditor (record_editor.h); a record form in a
// dialog is RecordForm::inDialog. Both ask as one: while a save runs, neither the dialog's own
// Close nor Escape nor the window's close dismisses it; holding typed work, each asks "Discard
// changes?" first; a save held after an answer that was lost may be left (mayHaveSaved then
// tells the page to read its list again). A save that went through closes it accepted. Opened
// with open().

#include <QDialog>
#include <QPointer>

namespace zorvane {

class RecordEditor;

class RecordDialog : public QDialog {
    Q_OBJECT
public:
    explicit RecordDialog(QWidget* parent = nullptr);

    // The editor of the dialog's record: its typed work is asked about before it is dropped, and
    // a save of it that went through accepts the dialog.
    void setEditor(RecordEditor* editor);
    RecordEditor* editor() const;
    // A save of this dialog went out without a readable answer: it may have been booked, and
    // the page reads its list again once the dialog has closed.
    bool mayHaveSaved() const { return mayHaveSaved_; }

public Q_SLOTS:
    // Close, Escape and the window's close end here.
    void reject() override;

private:
    // Whether a save or action of the editor runs and cannot be left (one held may be).
    bool running() const;

    QPointer<RecordEditor> editor_;
    bool mayHaveSaved_ = false;
};

}  // namespace zorvane
