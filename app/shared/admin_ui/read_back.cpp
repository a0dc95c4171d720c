#include "shared/admin_ui/read_back.h"

#include "core/models/json_values.h"
#include "core/models/money.h"
#include "shared/admin_ui/numbers.h"

#include <algorithm>
#include <optional>
#include <string>

namespace zorvane {

namespace {

const std::string kIdKey = "id";

bool blank(const Json& value)
{
    return value.is_null() || (value.is_string() && asText(value).trimmed().isEmpty());
}

// The name the school lists `key` under.
std::string listedKey(const ReadBack& readBack, const std::string& key)
{
    const QString name = QString::fromStdString(key);
    for (const auto& [sentKey, readKey] : readBack.renamed)
        if (sentKey == name)
            return readKey.toStdString();
    return key;
}

// The keys of `sent` that no read shows.
QStringList unreadKeys(const ReadBack& readBack, const Json& sent)
{
    QStringList keys = readBack.unread;
    if (readBack.unreadIn)
        keys += readBack.unreadIn(sent);
    return keys;
}

bool isUnread(const QStringList& unread, const std::string& key)
{
    return unread.contains(QString::fromStdString(key));
}

// A day as sent ("2025-03-04") and as a school may write it back with its time.
bool sameDay(const QString& read, const QString& sent)
{
    return sent.size() == 10 && read.size() > 10 && read.startsWith(sent) && read.at(10) == u'T';
}

// The keys the rows show whenever they hold something: those declared as read back under their
// own name.
QStringList shownKeys(const ReadBack& readBack)
{
    QStringList keys;
    for (const auto& [sentKey, readKey] : readBack.renamed)
        keys << readKey;
    return keys;
}

// `value` of `key` as a number where the key is one of the record's numbers and its text reads
// as one; otherwise as it is.
Json numbered(const ReadBack& readBack, const std::string& key, const Json& value)
{
    if (!value.is_string() || !readBack.numbers.contains(QString::fromStdString(key)))
        return value;
    const std::optional<Money> number = Money::typed(asText(value));
    return number ? number->json() : value;
}

// Whether `a` and `b`, the values of `key`, read as one value both ways.
bool sameValue(const ReadBack& readBack, const std::string& key, const Json& a, const Json& b)
{
    const Json x = numbered(readBack, key, a);
    const Json y = numbered(readBack, key, b);
    return readsAs(x, y) && readsAs(y, x);
}

// Whether `read`, the value of `key`, reads as `sent`.
bool readsAsSent(const ReadBack& readBack, const std::string& key, const Json& read, const Json& sent)
{
    return readsAs(numbered(readBack, key, read), numbered(readBack, key, sent));
}

// `sent` with what a booked save makes the record read laid over it.
Json withMade(const ReadBack& readBack, const Json& sent)
{
    if (!readBack.makes || !sent.is_object())
        return sent;
    Json made = sent;
    const Json over = readBack.makes(sent);
    if (over.is_object())
        for (const auto& [key, value] : over.items())
            made[key] = value;
    return made;
}

}  // namespace

bool namesHeldRecord(const Json& sent)
{
    if (!sent.is_object() || !sent.contains(kIdKey))
        return false;
    const Json& id = sent.at(kIdKey);
    return !blank(id) && asInt(id) != 0;
}

Json readBackOf(const ReadBack& readBack, const Json& asSent)
{
    const Json sent = withMade(readBack, asSent);
    if (!sent.is_object())
        return sent;
    const QStringList unread = unreadKeys(readBack, sent);
    Json listed = Json::object();
    for (const auto& [key, value] : sent.items()) {
        if (isUnread(unread, key))
            continue;
        // A new record's id is the school's to give: nothing of it to look for.
        if (key == kIdKey && !namesHeldRecord(sent))
            continue;
        listed[listedKey(readBack, key)] = value;
    }
    return listed;
}

bool carriesUnread(const ReadBack& readBack, const Json& sent)
{
    if (!sent.is_object())
        return false;
    const QStringList unread = unreadKeys(readBack, sent);
    for (const auto& [key, value] : sent.items())
        if (isUnread(unread, key) && !blank(value) && value != Json(false))
            return true;
    return false;
}

bool readsAs(const Json& read, const Json& sent)
{
    if (read == sent)
        return true;
    // Nothing sent, as the school may keep it: null, blank or 0.
    if (blank(sent))
        return blank(read) || (read.is_number() && read == Json(0));
    if (read.is_array() && sent.is_array()) {
        if (read.size() != sent.size())
            return false;
        for (std::size_t i = 0; i < sent.size(); ++i)
            if (!readsAs(read[i], sent[i]))
                return false;
        return true;
    }
    if (read.is_object() && sent.is_object()) {
        for (const auto& [key, value] : sent.items()) {
            // A new entry's id (a line added to a record) is the school's to give.
            if (key == kIdKey && (blank(value) || asInt(value) == 0))
                continue;
            const auto it = read.find(key);
            if (it == read.end() ? !blank(value) : !readsAs(*it, value))
                return false;
        }
        return true;
    }
    if (read.is_structured() || sent.is_structured() || read.is_null())
        return false;
    const QString written = asText(read).trimmed();
    const QString typed = asText(sent).trimmed();
    if (written == typed || sameDay(written, typed))
        return true;
    // A number and its text: 0.0 and "0", 12 and "12.00".
    if (read.is_number() || sent.is_number()) {
        bool readA = false;
        bool readB = false;
        const double a = written.toDouble(&readA);
        const double b = typed.toDouble(&readB);
        return readA && readB && a == b;
    }
    return false;
}

qsizetype rowsReadingAs(const JsonRows& rows, const Json& sent, const QStringList& shown)
{
    if (!sent.is_object())
        return -1;
    qsizetype holding = 0;
    bool shared = false;
    for (const Json& row : rows) {
        if (!row.is_object())
            continue;
        bool any = false;
        bool all = true;
        for (const auto& [key, value] : sent.items()) {
            const auto it = row.find(key);
            // A key the rows do not carry tells nothing, unless the rows show it whenever it
            // holds something (a key declared as read back under its name).
            if (it == row.end()) {
                if (shown.contains(QString::fromStdString(key))) {
                    any = true;
                    all = all && blank(value);
                }
                continue;
            }
            any = true;
            all = all && readsAs(*it, value);
        }
        shared = shared || any;
        if (any && all)
            ++holding;
    }
    return shared || rows.empty() ? holding : -1;
}

bool changesShown(const ReadBack& readBack, const Json& before, const Json& asSent)
{
    const Json sent = withMade(readBack, asSent);
    if (!sent.is_object())
        return false;
    const QStringList unread = unreadKeys(readBack, sent);
    for (const auto& [key, value] : sent.items()) {
        if (isUnread(unread, key))
            continue;
        const Json was = before.is_object() && before.contains(key) ? before.at(key) : Json();
        if (!sameValue(readBack, key, was, value))
            return true;
    }
    return false;
}

SaveCheck editReadBack(const ReadBack& readBack, const Json& before, const Json& asIs, const Json& after)
{
    const Json sent = withMade(readBack, asIs);
    if (!sent.is_object() || !after.is_object())
        return SaveCheck::CannotTell;
    const QStringList unread = unreadKeys(readBack, sent);
    bool changed = false;
    bool asSent = true;
    bool asBefore = true;
    for (const auto& [key, value] : sent.items()) {
        if (isUnread(unread, key))
            continue;
        const Json was = before.is_object() && before.contains(key) ? before.at(key) : Json();
        // Only what the save changes can show whether it went.
        if (sameValue(readBack, key, was, value))
            continue;
        changed = true;
        const Json now = after.contains(key) ? after.at(key) : Json();
        asSent = asSent && readsAsSent(readBack, key, now, value);
        asBefore = asBefore && sameValue(readBack, key, now, was);
    }
    if (!changed)
        return SaveCheck::CannotTell;
    if (asSent)
        return SaveCheck::Booked;
    return asBefore ? SaveCheck::NotBooked : SaveCheck::CannotTell;
}

JsonRows recordsSent(const ReadBack& readBack, const Json& sent)
{
    JsonRows records;
    if (readBack.records) {
        for (const Json& record : readBack.records(sent))
            records.push_back(readBackOf(readBack, record));
    } else {
        records.push_back(readBackOf(readBack, sent));
    }
    return records;
}

QList<qsizetype> rowsHoldingEach(const ReadBack& readBack, const Json& sent, const JsonRows& rows)
{
    QList<qsizetype> holding;
    for (const Json& record : recordsSent(readBack, sent))
        holding.append(std::max<qsizetype>(rowsReadingAs(rows, record, shownKeys(readBack)), 0));
    return holding;
}

namespace {

// One new record among the rows: more than before hold it, or as many. One put in place of what
// stood as sent cannot show it.
SaveCheck newRecordAmong(const ReadBack& readBack, const JsonRows& after, const Json& listed, qsizetype before,
                         const QStringList& shown)
{
    if (readBack.replaces && before > 0)
        return SaveCheck::CannotTell;
    const qsizetype now = rowsReadingAs(after, listed, shown);
    if (now < 0)
        return SaveCheck::CannotTell;
    if (now > before)
        return SaveCheck::Booked;
    return now == before ? SaveCheck::NotBooked : SaveCheck::CannotTell;
}

}  // namespace

std::optional<Json> addedRow(const ReadBack& readBack, const Json& sent, const JsonRows& after,
                             const QList<qint64>& idsBefore)
{
    const Json listed = readBackOf(readBack, sent);
    std::optional<Json> found;
    for (const Json& row : after) {
        if (idsBefore.contains(asInt(member(row, kIdKey))) || rowsReadingAs({row}, listed, shownKeys(readBack)) != 1)
            continue;
        if (found)
            return std::nullopt;
        found = row;
    }
    return found;
}

SaveCheck rowsReadBack(const ReadBack& readBack, const Json& sent, const JsonRows& after,
                       const QList<qsizetype>& before, const Json& loaded)
{
    if (readBack.leaves) {
        const JsonRows records = recordsSent(readBack, sent);
        qsizetype gone = 0;
        qsizetype staying = 0;
        for (const Json& record : records) {
            const qsizetype now = rowsReadingAs(after, record, shownKeys(readBack));
            if (now < 0)
                return SaveCheck::CannotTell;
            gone += now == 0 ? 1 : 0;
            staying += now > 0 ? 1 : 0;
        }
        if (records.empty())
            return SaveCheck::CannotTell;
        if (gone == qsizetype(records.size()))
            return SaveCheck::Booked;
        return staying == qsizetype(records.size()) ? SaveCheck::NotBooked : SaveCheck::CannotTell;
    }
    if (readBack.records) {
        const JsonRows records = recordsSent(readBack, sent);
        if (records.empty())
            return SaveCheck::CannotTell;
        qsizetype booked = 0;
        qsizetype notBooked = 0;
        // Records put in place of equal ones that stood tell nothing either way; the others do.
        qsizetype telling = 0;
        for (std::size_t i = 0; i < records.size(); ++i) {
            const qsizetype stood = before.value(qsizetype(i), 0);
            if (readBack.replaces && stood > 0)
                continue;
            ++telling;
            const SaveCheck found = newRecordAmong(readBack, after, records[i], stood, shownKeys(readBack));
            booked += found == SaveCheck::Booked ? 1 : 0;
            notBooked += found == SaveCheck::NotBooked ? 1 : 0;
        }
        // One request books all of them or none: some only cannot be told.
        if (telling == 0)
            return SaveCheck::CannotTell;
        if (booked == telling)
            return SaveCheck::Booked;
        return notBooked == telling ? SaveCheck::NotBooked : SaveCheck::CannotTell;
    }
    const Json listed = readBackOf(readBack, sent);
    // A record that sends nothing a read shows (a fare kept where no list shows it, a scan the
    // day's list counts as a mark) cannot be told by the rows, however they read.
    if (!listed.is_object() || listed.empty())
        return SaveCheck::CannotTell;
    if (!namesHeldRecord(sent))
        return newRecordAmong(readBack, after, listed, before.value(0, 0), shownKeys(readBack));
    const qsizetype now = rowsReadingAs(after, listed, shownKeys(readBack));
    if (now < 0)
        return SaveCheck::CannotTell;
    // An edited record: only what the save changes can show whether it went.
    const QStringList unread = unreadKeys(readBack, sent);
    bool changed = false;
    for (const auto& [key, value] : sent.items()) {
        if (isUnread(unread, key))
            continue;
        const Json was = loaded.is_object() && loaded.contains(key) ? loaded.at(key) : Json();
        changed = changed || !(readsAs(was, value) && readsAs(value, was));
    }
    if (!changed)
        return SaveCheck::CannotTell;
    if (now > 0)
        return SaveCheck::Booked;
    // Not as sent: as the record still stands, unless it has gone.
    for (const Json& row : after)
        if (row.is_object() && asInt(member(row, kIdKey)) == asInt(member(sent, kIdKey)))
            return SaveCheck::NotBooked;
    return SaveCheck::CannotTell;
}

namespace {

// The rows of `rows` that stand under the keys `by` of `record` (none when the record names
// none of them).
JsonRows rowsSetBy(const JsonRows& rows, const Json& record, const QStringList& by)
{
    JsonRows found;
    for (const QString& name : by) {
        const auto sent = record.find(name.toStdString());
        if (sent == record.end() || blank(*sent))
            return found;
    }
    for (const Json& row : rows) {
        if (!row.is_object())
            continue;
        bool same = true;
        for (const QString& name : by) {
            const std::string key = name.toStdString();
            const auto held = row.find(key);
            same = same && held != row.end() && readsAs(*held, record.at(key)) && readsAs(record.at(key), *held);
        }
        if (same)
            found.push_back(row);
    }
    return found;
}

}  // namespace

SaveCheck setReadBack(const ReadBack& readBack, const Json& sent, const JsonRows& before, const JsonRows& after)
{
    qsizetype told = 0;
    qsizetype booked = 0;
    qsizetype notBooked = 0;
    for (const Json& record : recordsSent(readBack, sent)) {
        if (!record.is_object())
            return SaveCheck::CannotTell;
        const JsonRows wasRows = rowsSetBy(before, record, readBack.setsBy);
        const JsonRows nowRows = rowsSetBy(after, record, readBack.setsBy);
        // Several rows under the same keys: which one is this record cannot be told.
        const bool several = wasRows.size() > 1 || nowRows.size() > 1;
        const std::optional<Json> was = wasRows.size() == 1 ? std::optional<Json>(wasRows.front()) : std::nullopt;
        const std::optional<Json> now = nowRows.size() == 1 ? std::optional<Json>(nowRows.front()) : std::nullopt;
        bool changed = false;
        bool asSent = !several;
        bool asBefore = !several;
        for (const auto& [key, value] : record.items()) {
            if (readBack.setsBy.contains(QString::fromStdString(key)))
                continue;
            // A key the rows carry neither before nor after is one no read shows.
            if (!(was && was->contains(key)) && !(now && now->contains(key)))
                continue;
            // A record that did not stand before held nothing.
            const Json then = was && was->contains(key) ? was->at(key) : Json();
            if (!several && sameValue(readBack, key, then, value))
                continue;
            changed = true;
            const Json held = now && now->contains(key) ? now->at(key) : Json();
            asSent = asSent && now && readsAsSent(readBack, key, held, value);
            asBefore = asBefore && (now ? sameValue(readBack, key, held, then) : !was);
        }
        // Only what the save changes can show whether it went.
        if (!changed)
            continue;
        ++told;
        booked += asSent ? 1 : 0;
        notBooked += !asSent && asBefore ? 1 : 0;
    }
    if (told == 0)
        return SaveCheck::CannotTell;
    // One request sets all of them or none: some only cannot be told.
    if (booked == told)
        return SaveCheck::Booked;
    return notBooked == told ? SaveCheck::NotBooked : SaveCheck::CannotTell;
}

}  // namespace zorvane
