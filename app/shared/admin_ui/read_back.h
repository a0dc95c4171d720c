#pragma once
// How a record a page saves reads back from the school: what the page declares with its record
// (RecordEditorOptions::readBack, RecordFormOptions::readBack), from which the kit derives the
// check of a save whose answer was lost ("Reload and check"). A page writes no check of its own:
// it says which sent key the school lists under which name, which keys no read shows again, where
// the record stands once saved and whether records equal to it may already stand there; the kit
// reads, counts and compares.
//
// What the check answers (SaveCheck, save.h):
// - an edited record: booked when what the save changed reads as sent, not booked when it reads
//   as before the save; cannot tell when the save changed nothing a read shows (a secret typed,
//   a choice the read fills in by default whether or not it was saved) or another change stands;
// - a new record among rows: booked when more rows hold what was sent than before the save
//   (counted before it, where equal records may already stand; none otherwise), not booked when
//   no more do; a record put in place of what stood (`replaces`) that stood as sent before
//   cannot be told; records the save takes out of the rows (`leaves`): booked when none stands
//   there any more; a record that sends nothing a read shows (every key `unread`, or none at
//   all) cannot be told: the rows are read again, to show what the school holds, and the check
//   answers cannot tell;
// - the record's id is the school's: a new record's 0 (or none) is never looked for in the rows,
//   nor a new entry's in a list the record holds (a line added to a voucher).

#include "core/models/json.h"
#include "shared/admin_ui/save.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace zorvane {

class RecordListHandle;

struct ReadBack {
    // Sent keys that the school lists under another name ({"from", "start"}: a day sent as
    // "from" is read back as "start"); a row that leaves such a key out holds nothing under it.
    QList<std::pair<QString, QString>> renamed{};
    // Sent keys whose text is a number, read back as the same number however it is written
    // ("2500" typed, "2500.0" read; "1,250" and 1250): a record form declares its number fields.
    QStringList numbers{};
    // Sent keys that no read shows again: a secret, a file, a value the read fills in by itself
    // whether or not it was saved. A save whose change lies only there cannot be told.
    QStringList unread{};
    // The same for keys known only from the record as read or as sent (the fields the school
    // marks secret; values sent only while a switch is on).
    std::function<QStringList(const Json& sent)> unreadIn{};
    // What a booked save makes the record read beside what it sent, for a save whose outcome
    // shows under keys of its own (a code taken reads as the phone confirmed): laid over what
    // was sent, as the record read again is compared with it.
    std::function<Json(const Json& sent)> makes{};
    // Where the record stands once saved, read afresh as rows for what was sent (the month's
    // entries, the school's subjects, the lines of the slips charged): given, the record is
    // looked for there (by its id, when it has one), rather than in the record read again.
    std::function<QCoro::Task<JsonRows>(Json sent)> rows{};
    // Records equal to a new one may already stand among `rows`: they are counted before the save
    // (one read more before it is sent), and it was booked only when more stand after it.
    bool repeats = false;
    // The save puts its records in place of what stood (a timetable saved anew): a record that
    // stood as sent before the save cannot show whether it went, and the check tells by the
    // others (cannot tell when none is new). They are counted before the save, as with `repeats`.
    bool replaces = false;
    // The list the page shows the records in, read again with the check so that the page shows
    // them as the school now holds them (the slips searched); none: only `rows` is read.
    std::shared_ptr<RecordListHandle> shows{};
    // A save of several records at once (a line on each slip chosen): the records it sends, each
    // looked for among `rows` on its own, as the rows list them. None: the body is one record.
    std::function<JsonRows(const Json& sent)> records{};
    // A save that sets records already standing among `rows`, each found there by these keys (a
    // posting's date by "ledgerPostingId", a staff member's time out by "staffId", a month booked
    // ahead by "month"): the rows are read before the save as well (one read more before it is
    // sent), and a record was booked when what the save changes of it reads as sent (as
    // `records` gives it: how it reads once booked), not booked when it reads as it stood
    // before. A key the rows carry neither before nor after is one no read shows; a record the
    // save changes nothing a read shows of, or that the rows show more than once, tells nothing.
    // None: a new record, or one edited by its id.
    QStringList setsBy{};

    // The save takes its records out of `rows` (students moved to another class-section or
    // promoted, out of the one they leave): booked when none of them stands there any more, not
    // booked when every one still does, cannot tell otherwise.
    bool leaves = false;

    // Whether anything is declared that the check reads by (`rows`).
    bool readsRows() const { return bool(rows); }
    // Whether the rows are read before the save too, to set records they hold (`setsBy`).
    bool setsRows() const { return bool(rows) && !setsBy.isEmpty(); }
    // Whether what stands among `rows` is counted before a save.
    bool countsBefore() const { return repeats || replaces; }
};

// `sent` as the school lists it: its keys renamed, without the keys no read shows, and without a
// new record's id (0, blank or none).
Json readBackOf(const ReadBack& readBack, const Json& sent);
// Whether `sent` carries something under a key no read shows (a value that is not blank).
bool carriesUnread(const ReadBack& readBack, const Json& sent);
// Whether `sent` names a record the school already holds (an id that is not 0).
bool namesHeldRecord(const Json& sent);
// Whether a value read back is the value sent: the same, a number and its text, a day and the
// same day with its time, or nothing sent and nothing kept.
bool readsAs(const Json& read, const Json& sent);
// How many of `rows` hold every value of `sent` (as readBackOf gives it) under a key the row
// has, a key of `shown` that a row leaves out holding nothing; -1 when rows there are but none
// shares a key with it.
qsizetype rowsReadingAs(const JsonRows& rows, const Json& sent, const QStringList& shown = {});

// Whether `sent` changes anything a read shows of `before`.
bool changesShown(const ReadBack& readBack, const Json& before, const Json& sent);
// The check of an edited record against the record read again: `before` as the school held it
// when the save went (read again before it, else as loaded), `sent`, and `after` as read now, all
// as the page sends them.
SaveCheck editReadBack(const ReadBack& readBack, const Json& before, const Json& sent, const Json& after);
// The records a save sends, as the rows list them (readBackOf each).
JsonRows recordsSent(const ReadBack& readBack, const Json& sent);
// How many of `rows` hold each record the save sends, counted before it (0 for each where
// equal records cannot stand).
QList<qsizetype> rowsHoldingEach(const ReadBack& readBack, const Json& sent, const JsonRows& rows);
// The row of a new record found booked among `after`: the one row holding it whose id was not
// among `idsBefore` (the rows' ids before the save); none when not exactly one.
std::optional<Json> addedRow(const ReadBack& readBack, const Json& sent, const JsonRows& after,
                             const QList<qint64>& idsBefore);
// The check of a save among the rows read now: `before`, for new records, how many rows held
// each before the save (none counted: 0 each); `loaded`, for an edited one, the record as it was
// when the save went. Several records: booked when each was, not booked when none was. Records
// that leave the rows (`leaves`): booked when none stands among them, not booked when each does.
SaveCheck rowsReadBack(const ReadBack& readBack, const Json& sent, const JsonRows& after,
                       const QList<qsizetype>& before, const Json& loaded);
// The check of a save that sets records standing among the rows (`setsBy`): `before`, the rows
// read just before the save, and `after`, read now. Booked when each record the save changes
// reads as sent, not booked when each reads as before; cannot tell otherwise, or when the save
// changes nothing a read shows.
SaveCheck setReadBack(const ReadBack& readBack, const Json& sent, const JsonRows& before, const JsonRows& after);

}  // namespace zorvane
