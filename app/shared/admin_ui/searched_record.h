#pragma once
// What a page reads for the criteria it has chosen when Search (or Load) is pressed, and edits
// in place: a table of lines with inputs, ticks or a delete on each line, saved at once. Until
// the first Search a prompt stands in its place; then its loading sign (what failed with "Try
// again") until the answer comes, and the answer says how many records it found. It saves and
// deletes through a record editor: no busy flag, guard or load of the page's own; the save is
// disabled while it runs, held after an answer that was lost until what was searched has been
// read again, and followed by that read. A Search for other criteria leaves the lines of the
// ones before at once; a save goes for the criteria whose lines are on screen.

#include "core/models/json.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/save.h"

#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;

namespace zorvane {

class LoadSign;

class SearchedRecord : public QWidget {
    Q_OBJECT
public:
    struct Options {
        // Shown until the first Search.
        QString beforeSearch{};
        // Reads what `criteria` show; answers how to show it (applied only to the latest read
        // while the page is there).
        std::function<QCoro::Task<std::function<void()>>(Json criteria)> read{};
        // How many records the answer on screen holds, said after a Search.
        std::function<std::int64_t()> count{};
        // Sends the body for the criteria whose lines are on screen; answers the server's message.
        std::function<QCoro::Task<QString>(Json criteria, Json body)> send{};
        // What the criteria whose lines are on screen hold on the server now, as the page would
        // send it untouched: read again before a save, so that what this user left alone (a
        // line another user changed meanwhile) goes back as it stands; none: no read.
        std::function<QCoro::Task<Json>(Json criteria)> reread{};
        // The record editor's body, check, messages and the rest; its load, send and reread are
        // this piece's. Without a recheck of the page's own, a save whose answer was lost is
        // checked by reading what was searched again and comparing it with what went out,
        // which suits only a page whose saved body reads back as it was sent.
        RecordEditorOptions editing{};
    };

    // `content` shows what was read, inside this piece.
    SearchedRecord(QWidget* content, Options options, QWidget* parent = nullptr);

    // Search pressed for `criteria`: what they show loads afresh and says how many records it
    // found (`sayCount`; not for criteria changed beside a Search). Nothing while a save runs
    // or is held. A Search pressed throws typed work away only after "Discard changes?"; a
    // change of criteria beside a Search (`sayCount` false) reads at once: the page's control
    // asked first (changeAfterAsking), so that "Cancel" could put the control back. `leaving`
    // drops what the page shows of the criteria before (their choices), once the Search goes
    // ahead: never while the question is open, nor after "Cancel".
    void search(Json criteria, bool sayCount = true, std::function<void()> leaving = {});
    // Reads what is on screen again (after a change made beside the editor).
    QCoro::Task<void> reload();

    // The criteria whose answer is on screen.
    const Json& listed() const { return listed_; }
    RecordEditor* editor() const { return editor_; }
    LoadSign* sign() const;
    QLabel* prompt() const { return prompt_; }

Q_SIGNALS:
    // A save, or a delete or action under it (deleteAfterAsking, actOnRow), went through.
    void changed();

private:
    Options options_;
    // The criteria of the read under way, and of what is on screen.
    Json asked_;
    Json listed_;
    QLabel* prompt_;
    RecordEditor* editor_;
};

// A text input of a line of a table that writes what is typed straight into the line, so that
// a rebuilt table keeps what was typed: named `name` (for a reader too), with `hint` and
// `width`; `number`: a keyboard for numbers.
QWidget* lineInput(const QString& name, const QString& hint, double width, QString text,
                   std::function<void(const QString&)> typed, bool number = false);
template <class Line>
QWidget* lineInput(const QString& name, const QString& hint, double width, QString Line::*field,
                   const std::shared_ptr<Line>& line, bool number = false)
{
    return lineInput(name, hint, width, (*line).*field, [line, field](const QString& text) { (*line).*field = text; }, number);
}

}  // namespace zorvane
