#pragma once
// Saving a record that someone else may have saved since this form loaded it. The form keeps
// what it would have sent right after loading (the base); just before the save it reads the
// record again and builds what it would send for that fresh copy (theirs). Field by field:
// what the user left alone takes the server's current value, what the user changed keeps the
// user's, and where both changed one field to different values the user chooses.
//
// How a form saves through it (inside its guarded action):
//   const Json fresh = co_await api.hr().employee(id);
//   const Json body = co_await mergedForSave(self, base, mine, bodyOf(fresh), labelOf);

#include "core/models/json.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QButtonGroup;
class QPushButton;

namespace zorvane {

// A list inside a record whose entries merge one by one (a student's mobile numbers, the
// discounts per fee type): an entry is told apart from the others by what `identity` answers
// for it ("Father", a fee type's id). An entry without an identity is told by its place among
// the entries without one. `name` says the entry in the question ("Father", "Tuition Fee"),
// `text` its value; without them the identity and the entry's texts joined by ", " stand.
struct ListEntries {
    std::string key;
    std::function<QString(const Json& entry)> identity{};
    std::function<QString(const Json& entry)> name{};
    std::function<QString(const Json& entry)> text{};
};
using EntryLists = QList<ListEntries>;

// An entry list told apart by a whole number under `idKey` (entries without one by place).
ListEntries entriesById(std::string key, std::string idKey);

// One field that both this user and another one changed, to different values; or, in a list
// of entries, one entry both changed (a side that removed it holds null).
struct SaveConflict {
    std::string key;
    Json mine;
    Json theirs;
    // For an entry: its identity in the list under `key`, and how the question names it.
    QString entry{};
    QString entryName{};
    QString mineText{};
    QString theirsText{};
    bool isEntry() const { return !entry.isNull(); }
};

struct MergedSave {
    // The keys of `mine`, in its order: untouched ones with the server's value, the user's
    // changes, and, for now, the user's value where a conflict stands. A list of entries holds
    // the user's entries in the user's order, then those only the other user added.
    Json body = Json::object();
    QList<SaveConflict> conflicts;

    // Settles conflict `index` with the other user's value (or entry, or its removal).
    void keepTheirs(int index);

    struct Slot {
        QString identity;
        Json value;  // null: not in the list
    };
    // Per list of entries: its entries as the body lists them, and where no side has them.
    std::map<std::string, std::vector<Slot>> places{};
};

// Three-way merge of two objects, key by key of `mine`; a key `theirs` lacks keeps the user's
// value. A value is compared whole, except the lists named in `lists`, which merge entry by
// entry: an entry one user added, changed or removed is taken as that user left it, and only
// an entry both changed differently (or one changed and the other removed) is a conflict.
MergedSave mergeSave(const Json& base, const Json& mine, const Json& theirs, const EntryLists& lists = {});


// How the question names a field and writes a value; a missing one falls back to the key and
// to the value's plain text.
struct ConflictTexts {
    std::function<QString(const std::string& key)> label{};
    std::function<QString(const std::string& key, const Json& value)> value{};
};

// The plain text of a value in the question: text as it is, "(empty)" for nothing, numbers as
// written, "Yes"/"No", an object by its "label" or its texts joined by ", ", and a list by its
// entries, each so written, joined by "; ".
QString conflictValueText(const Json& value);

// The question: every conflicting field with "Keep mine" and "Keep theirs" (mine chosen at
// first), then "Cancel" and "Save". Opened with open(); accepted with Save.
class SaveConflictDialog : public QDialog {
    Q_OBJECT
public:
    SaveConflictDialog(const QList<SaveConflict>& conflicts, const ConflictTexts& texts, QWidget* parent);

    // Whether the user keeps their own value of conflict `index` (in the order given).
    bool keepsMine(int index) const;
    // Chooses for conflict `index`, as the buttons do.
    void choose(int index, bool mine);
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    QList<QButtonGroup*> choices_;
    QPushButton* cancel_ = nullptr;
    QPushButton* save_ = nullptr;
};

// The body to send: the merge of `mine` over `base` and `theirs`, with the conflicts settled by
// the user in a SaveConflictDialog over `context`'s window. Throws SaveCancelled when the user
// cancels. Without `context` (the page was left while its save read the record again) a merge
// without conflicts is sent all the same; with conflicts, or when `context` goes while the
// question is open, it throws an ApiException saying kNotSentConflict, which the window shows.
extern const QString kNotSentConflict;
// What the window says of a save whose page was left while it read the record again, before
// anything was sent.
extern const QString kLeftBeforeSent;
QCoro::Task<Json> mergedForSave(QWidget* context, Json base, Json mine, Json theirs, ConflictTexts texts = {},
                                EntryLists lists = {});

}  // namespace zorvane
