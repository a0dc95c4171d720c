/*
 * Merges what a user is about to send with the record as the server holds it now, using the loaded
 * form as the common base. Plain fields are compared whole, while lists that have a rule are
 * matched entry by entry through an identity. The merge already holds the user's value wherever
 * both sides differ, and records a conflict whose index is shared by the merge result and by the
 * dialog's rows. The coroutine at the end runs the merge, asks only when there are conflicts,
 * applies the answers by that index and returns the body to send.
 */
#include "shared/admin_ui/save_merge.h"
#include "shared/admin_ui/outside_text.h"

#include "core/models/json_values.h"
#include "core/support/async.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/save.h"
#include "theme/theme.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <optional>

namespace zorvane {

namespace {
// Upper bound for the dialog's minimum width; a narrower parent window lowers it, so a 400 pixel
// window gives 400.
constexpr int kConflictQuestionWidth = 480;
constexpr int kConflictFieldGap = 12;
}  // namespace

// Builds a rule that matches entries by a numeric id. An id of 7 gives "7"; zero or a negative id
// gives an empty identity, which keyedEntries replaces by a place number.
ListEntries entriesById(std::string key, std::string idKey)
{
    ListEntries entries;
    entries.key = std::move(key);
    entries.identity = [idKey = std::move(idKey)](const Json& entry) {
        const qint64 id = asInt(member(entry, idKey));
        return id > 0 ? QString::number(id) : QString();
    };
    return entries;
}

namespace {

// One list entry under the identity it is matched by. The entry is borrowed from the list it was
// read from, so that list must outlive this.
struct KeyedEntry {
    QString identity;
    QString given;  // the identity as the list's rule gave it, for the question
    const Json* entry;
};

// The entries of a list with their identities: the rule's (trimmed, any case), else "@<n>" by
// place among those without one; a second entry of one identity is "<identity>#2".
std::vector<KeyedEntry> keyedEntries(const Json& list, const ListEntries& rule)
{
    std::vector<KeyedEntry> keyed;
    // Anything but an array, such as the null base of a field that was never loaded, counts as a
    // list without entries.
    if (!list.is_array())
        return keyed;
    int unnamed = 0;
    std::map<QString, int> seen;
    for (const Json& entry : list) {
        const QString given = rule.identity ? rule.identity(entry).trimmed() : QString();
        // The counter moves only for entries without an identity: 7, none, none become "7", "@0",
        // "@1". Such entries are therefore paired across the three lists by their order alone.
        QString identity = given.isEmpty() ? QStringLiteral("@%1").arg(unnamed++) : given.toCaseFolded();
        // Keeps identities apart within one list, since entryOf returns the first match: three
        // entries of "7" become "7", "7#2" and "7#3", each paired with its counterpart of the same
        // rank.
        if (const int earlier = seen[identity]++; earlier > 0)
            identity += QStringLiteral("#%1").arg(earlier + 1);
        keyed.push_back({identity, given, &entry});
    }
    return keyed;
}

// The entry with this identity, or nullptr, which the merge reads as "not in that list".
const Json* entryOf(const std::vector<KeyedEntry>& keyed, const QString& identity)
{
    for (const KeyedEntry& entry : keyed)
        if (entry.identity == identity)
            return entry.entry;
    return nullptr;
}

// Rebuilds the list from its slots. A null slot stands for a removed entry and is left out, yet it
// keeps its place for a later choice.
Json listOf(const std::vector<MergedSave::Slot>& entries)
{
    Json list = Json::array();
    for (const MergedSave::Slot& slot : entries)
        if (!slot.value.is_null())
            list.push_back(slot.value);
    return list;
}

// Three-way merge of one list, entry by entry.
void mergeEntries(const ListEntries& rule, const Json& base, const Json& mine, const Json& theirs, MergedSave& merged)
{
    const std::vector<KeyedEntry> loaded = keyedEntries(base, rule);
    const std::vector<KeyedEntry> own = keyedEntries(mine, rule);
    const std::vector<KeyedEntry> server = keyedEntries(theirs, rule);
    // The slots stay in the result after the merge, because keepTheirs changes one of them and
    // builds the list anew.
    std::vector<MergedSave::Slot>& entries = merged.places[rule.key];
    entries.clear();
    const auto textOf = [&rule](const Json& entry) {
        if (entry.is_null())
            return QStringLiteral("(removed)");
        return rule.text ? rule.text(entry) : conflictValueText(entry);
    };
    // A null value means that this side removed the entry, so the name is taken from the side that
    // still has it. Without a name from the rule or an identity, the entry's own text names it.
    const auto conflict = [&](const KeyedEntry& keyed, const Json& mineValue, const Json& theirsValue) {
        const Json& shown = mineValue.is_null() ? theirsValue : mineValue;
        QString name = rule.name ? rule.name(shown) : keyed.given;
        if (name.isEmpty())
            name = conflictValueText(shown);
        merged.conflicts.append({.key = rule.key,
                                 .mine = mineValue,
                                 .theirs = theirsValue,
                                 .entry = keyed.identity,
                                 .entryName = name,
                                 .mineText = textOf(mineValue),
                                 .theirsText = textOf(theirsValue)});
    };
    // The user's entries come first and in the user's order. One found in neither other list was
    // added here and passes all three tests unchanged, as does one that only this user changed.
    for (const KeyedEntry& entry : own) {
        const Json* was = entryOf(loaded, entry.identity);
        const Json* now = entryOf(server, entry.identity);
        Json value = *entry.entry;
        if (was && value == *was)
            value = now ? *now : Json();  // left alone here: as the server holds it, or gone there
        else if (was && !now)
            conflict(entry, value, Json());  // changed here, removed there
        else if (now && *now != value && (!was || *now != *was))
            conflict(entry, value, *now);  // both changed it (or both added it) differently
        entries.push_back({entry.identity, std::move(value)});
    }
    // Second pass, for what the user's list lacks: entries added on the server go to the end.
    for (const KeyedEntry& entry : server) {
        if (entryOf(own, entry.identity))
            continue;
        const Json* was = entryOf(loaded, entry.identity);
        if (!was) {
            entries.push_back({entry.identity, *entry.entry});  // added there
        } else if (*was != *entry.entry) {
            conflict(entry, Json(), *entry.entry);  // removed here, changed there
            // The empty slot upholds the removal unless the user picks the server's value, which
            // then has a slot to go into.
            entries.push_back({entry.identity, Json()});
        }
        // Removed here and left alone there: it stays removed.
    }
    merged.body[rule.key] = listOf(entries);
}

}  // namespace

// Switches one conflict to the server's value. The conflict itself stays in the list, so the other
// indexes remain valid and several can be applied in turn; an index out of range does nothing.
void MergedSave::keepTheirs(int index)
{
    if (index < 0 || index >= conflicts.size())
        return;
    const SaveConflict& conflict = conflicts[index];
    if (!conflict.isEntry()) {
        body[conflict.key] = conflict.theirs;
        return;
    }
    // For an entry the server removed, theirs is null: the slot empties and the rebuilt list drops
    // it.
    auto& list = places[conflict.key];
    for (Slot& slot : list)
        if (slot.identity == conflict.entry)
            slot.value = conflict.theirs;
    body[conflict.key] = listOf(list);
}

// Walks the keys of `mine` only, so a field that just the server has never enters the body. With
// loaded 100, mine 100 and theirs 120 the result is 120; with mine 150 and theirs 100 it is 150;
// with mine 150 and theirs 120 it is a conflict.
MergedSave mergeSave(const Json& base, const Json& mine, const Json& theirs, const EntryLists& lists)
{
    MergedSave merged;
    if (!mine.is_object())
        return merged;
    for (auto it = mine.begin(); it != mine.end(); ++it) {
        const std::string& key = it.key();
        const Json& own = it.value();
        if (!theirs.is_object() || !theirs.contains(key)) {
            merged.body[key] = own;
            continue;
        }
        const Json& server = theirs.at(key);
        const bool hadBase = base.is_object() && base.contains(key);
        // Without a base the value is null, and `hadBase` keeps that apart from a field loaded as
        // null. Nothing then counts as left alone, so differing values conflict.
        const Json loaded = hadBase ? base.at(key) : Json();
        const auto rule = std::find_if(lists.begin(), lists.end(), [&key](const ListEntries& l) { return l.key == key; });
        // A null on the server is merged as an empty list: entries left alone here go, changed
        // ones become conflicts. Any other type falls through to the comparison of whole values.
        if (rule != lists.end() && own.is_array() && (server.is_array() || server.is_null())) {
            mergeEntries(*rule, loaded, own, server, merged);
            continue;
        }
        if (hadBase && own == loaded)
            merged.body[key] = server;  // left alone here: whatever the server holds now
        else if ((hadBase && server == loaded) || server == own)
            merged.body[key] = own;  // changed here only, or both to the same value
        else {
            // The body holds the user's value until keepTheirs replaces it, so keeping mine needs
            // no further step.
            merged.body[key] = own;
            merged.conflicts.append({.key = key, .mine = own, .theirs = server});
        }
    }
    return merged;
}

// Readable text for a value of any type, calling itself for the parts of lists and objects. A list
// of 5 and true reads "5; Yes".
QString conflictValueText(const Json& value)
{
    if (value.is_null())
        return QStringLiteral("(empty)");
    if (value.is_string()) {
        const QString text = QString::fromStdString(value.get<std::string>());
        return text.trimmed().isEmpty() ? QStringLiteral("(empty)") : text;
    }
    if (value.is_boolean())
        return value.get<bool>() ? QStringLiteral("Yes") : QStringLiteral("No");
    if (value.is_number())
        return QString::fromStdString(value.dump());
    if (value.is_array()) {
        QStringList entries;
        for (const Json& entry : value)
            entries << conflictValueText(entry);
        return entries.isEmpty() ? QStringLiteral("(empty)") : entries.join(QStringLiteral("; "));
    }
    // An object with a text label is shown by that label alone, whatever else it holds.
    if (value.is_object() && value.contains("label") && value.at("label").is_string())
        return QString::fromStdString(value.at("label").get<std::string>());
    if (value.is_object()) {
        // An entry of a list (a mobile number with its holder): its texts and numbers.
        QStringList parts;
        for (const auto& [key, part] : value.items()) {
            // Flags, nulls and nested values are left out, and so are blank texts.
            if (part.is_string() || part.is_number()) {
                const QString text = conflictValueText(part);
                if (text != QStringLiteral("(empty)"))
                    parts << text;
            }
        }
        return parts.isEmpty() ? QStringLiteral("(empty)") : parts.join(QStringLiteral(", "));
    }
    return QString::fromStdString(value.dump());
}

// Builds one row per conflict, in the order given, and appends one button group for each;
// keepsMine and choose rely on this to use the conflict's index.
SaveConflictDialog::SaveConflictDialog(const QList<SaveConflict>& conflicts, const ConflictTexts& texts,
                                       QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Changed by someone else"));
    setModal(true);
    auto* column = new QVBoxLayout(this);
    QLabel* title = kit::plainLabel(QStringLiteral("Changed by someone else"), this);
    setTextStyle(title, TextRole::TitleLarge);
    QLabel* message = kit::plainLabel(
        QStringLiteral("Another user saved this record after you opened it and changed the same fields. "
                       "Choose which value to keep."),
        this);
    message->setWordWrap(true);
    kit::setText(message, TextRole::BodyMedium, ColorRole::Muted);
    column->addWidget(title);
    column->addWidget(message);

    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(kConflictFieldGap);
    for (const SaveConflict& conflict : conflicts) {
        QString label = texts.label ? texts.label(conflict.key) : QString::fromStdString(conflict.key);
        if (conflict.isEntry())
            label += QStringLiteral(": ") + conflict.entryName;
        const auto valueText = [&](const Json& value) {
            // Mine and theirs are told apart by address, so this must be called with the
            // conflict's own members; a copy of `mine` would get the other side's text.
            if (conflict.isEntry())
                return &value == &conflict.mine ? conflict.mineText : conflict.theirsText;
            return texts.value ? texts.value(conflict.key, value) : conflictValueText(value);
        };
        auto* field = new QWidget;
        auto* fieldColumn = new QVBoxLayout(field);
        fieldColumn->setContentsMargins(0, 0, 0, 0);
        QLabel* name = kit::plainLabel(label, field);
        setTextStyle(name, TextRole::TitleSmall);
        auto* mine = new QRadioButton(buttonText(QStringLiteral("Keep mine: ") + valueText(conflict.mine)), field);
        auto* theirs = new QRadioButton(buttonText(QStringLiteral("Keep theirs: ") + valueText(conflict.theirs)), field);
        mine->setAccessibleDescription(label);
        theirs->setAccessibleDescription(label);
        // Gives each radio button a distinct name, such as "mine.phones#7" for an entry and
        // "mine.phones" for a whole field.
        const QString objectName = QString::fromStdString(conflict.key) +
                             (conflict.isEntry() ? QStringLiteral("#") + conflict.entry : QString());
        mine->setObjectName(QStringLiteral("mine.") + objectName);
        theirs->setObjectName(QStringLiteral("theirs.") + objectName);
        auto* group = new QButtonGroup(this);
        // The ids carry the answer: 1 for mine, 0 for theirs, as read by keepsMine and set by
        // choose.
        group->addButton(mine, 1);
        group->addButton(theirs, 0);
        mine->setChecked(true);
        choices_.append(group);
        fieldColumn->addWidget(name);
        fieldColumn->addWidget(mine);
        fieldColumn->addWidget(theirs);
        rows->addWidget(field);
    }
    rows->addStretch();
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(list);
    scroll->setFocusPolicy(Qt::NoFocus);
    column->addWidget(scroll, 1);

    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setAutoDefault(false);
    setButtonKind(cancel_, ButtonKind::Text);
    save_ = filledSaveButton(QStringLiteral("Save"), this);
    save_->setDefault(true);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(save_, &QPushButton::clicked, this, &QDialog::accept);
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    actions->addWidget(cancel_);
    actions->addWidget(save_);
    column->addLayout(actions);
    setMinimumWidth(qMin(kConflictQuestionWidth, parent ? parent->window()->width() : kConflictQuestionWidth));
}

// An index without a row answers false, the same as a choice of theirs.
bool SaveConflictDialog::keepsMine(int index) const
{
    return index >= 0 && index < choices_.size() && choices_[index]->checkedId() == 1;
}

// Checking one button clears the other, as the group is exclusive.
void SaveConflictDialog::choose(int index, bool mine)
{
    if (index >= 0 && index < choices_.size())
        choices_[index]->button(mine ? 1 : 0)->setChecked(true);
}

const QString kNotSentConflict = QStringLiteral(
    "Another user changed the same fields meanwhile, and the page was closed before you could choose. Nothing was sent.");

// Thrown by saveRecord when a form that stops when left has gone once the reread is back.
const QString kLeftBeforeSent =
    QStringLiteral("The page was left while the record was being read again, before anything was sent.");

// The values are taken by copy because the coroutine is suspended while the question is open, and
// references could dangle by then. Without conflicts the context is not needed, so a save whose
// page has gone still gets its body.
QCoro::Task<Json> mergedForSave(QWidget* context, Json base, Json mine, Json theirs, ConflictTexts texts,
                                EntryLists lists)
{
    MergedSave merged = mergeSave(base, mine, theirs, lists);
    if (merged.conflicts.isEmpty())
        co_return merged.body;
    const QPointer<QWidget> opener(context);
    // The page was left while the save read the record again: with no one to ask, nothing is
    // sent, and the window says so.
    if (!opener)
        throw ApiException(kNotSentConflict);
    auto* dialog = new SaveConflictDialog(merged.conflicts, texts, opener->window());
    closeWithOpener(dialog, opener);
    // Page and dialog can both be destroyed while the answer is awaited, so each is held by a
    // guarded pointer and tested again afterwards.
    const QPointer<SaveConflictDialog> question(dialog);
    dialog->open();
    const int result = co_await dialogResult(dialog);
    const bool go = result == QDialog::Accepted && question && opener;
    if (go) {
        // The answers are read before the dialog is released below.
        for (int i = 0; i < merged.conflicts.size(); ++i) {
            if (!question->keepsMine(i))
                merged.keepTheirs(i);
        }
    }
    if (question)
        question->deleteLater();
    // Tested before `go`, which is also false when the page has gone: the other order would end in
    // SaveCancelled, which guarded does not show, and the user would not learn that nothing was
    // sent.
    if (!opener)
        throw ApiException(kNotSentConflict);
    if (!go)
        throw SaveCancelled();
    co_return merged.body;
}

}  // namespace zorvane
