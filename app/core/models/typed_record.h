#pragma once
// Typed records over the rows a page reads and writes back. A record names each of its server
// keys once, in its table of fields (`fields()`), next to the member that holds the value:
//   text  QString: a number reads as its text form, null or absent as ""
//   id    std::optional<qint64>: a whole number or one written as text; null, absent or
//         unreadable as none
//   day   std::optional<QDate>: the day a date text names (writtenDay); none else
//   flag  bool: true only for JSON true
// readRecord fills the members from a row and keeps the row as loaded; writeRecord writes the
// members back over that row: every key the record does not know, and every member still
// reading as it was loaded, go back exactly as loaded (a number written as text stays text,
// null stays null, a day with its time keeps the time); a member changed is written in the
// type its key was loaded with (a count loaded as text goes as text, an id loaded as text as
// text), or, where the row had no value, in the member's own (text, whole number, "yyyy-MM-dd",
// true or false; none as null).
//
//   struct Room {
//       std::optional<qint64> id;
//       QString floor;
//       Json loaded;  // the row as read
//       static const std::vector<RecordField<Room>>& fields();
//   };
//   Room room = readRecord<Room>(row);  room.floor = "First";  Json body = writeRecord(room);

#include "core/models/json.h"

#include <QDate>
#include <QString>

#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace zorvane {

// One field of a typed record: its server key and the member that holds its value.
template <typename Record>
struct RecordField {
    using Text = QString Record::*;
    using Id = std::optional<qint64> Record::*;
    using Day = std::optional<QDate> Record::*;
    using Flag = bool Record::*;
    using Member = std::variant<Text, Id, Day, Flag>;

    const char* key;
    Member member;
};

namespace typed {

QString readText(const Json& value);
std::optional<qint64> readId(const Json& value);
std::optional<QDate> readDay(const Json& value);
bool readFlag(const Json& value);

// `now` written over `loaded` (the value the key held as read, null when absent) where it
// reads otherwise than `loaded`: in the type `loaded` has where it can say it, else in the
// member's own (a text whose digits start with a 0, as a telephone number, stays text). Returns
// `loaded` itself when it still reads as `now`.
Json writeText(const Json& loaded, const QString& now);
Json writeId(const Json& loaded, const std::optional<qint64>& now);
Json writeDay(const Json& loaded, const std::optional<QDate>& now);
Json writeFlag(const Json& loaded, bool now);

// A member's value as a form holds it (RecordFields): the text; the id as a whole number (0 for
// none, as a choice field reads a record without one); the day as "yyyy-MM-dd" or null; the flag.
Json formText(const QString& value);
Json formId(const std::optional<qint64>& value);
Json formDay(const std::optional<QDate>& value);
Json formFlag(bool value);

template <typename... F>
struct Overload : F... {
    using F::operator()...;
};
template <typename... F>
Overload(F...) -> Overload<F...>;

}  // namespace typed

// The record a row holds; the row is kept as loaded (an object; anything else as {}).
namespace typed {
// Sets the field's member of `record` from `value`, read as its kind reads.
template <typename Record>
void readInto(Record& record, const RecordField<Record>& field, const Json& value)
{
    std::visit(Overload{
                   [&](typename RecordField<Record>::Text m) { record.*m = readText(value); },
                   [&](typename RecordField<Record>::Id m) { record.*m = readId(value); },
                   [&](typename RecordField<Record>::Day m) { record.*m = readDay(value); },
                   [&](typename RecordField<Record>::Flag m) { record.*m = readFlag(value); },
               },
               field.member);
}
}  // namespace typed

// The members alone, read where the row stands and not kept (`loaded` stays empty): for rows that
// are only read, such as a school's thousands of choices, which are not copied to be read.
template <typename Record>
Record readValues(const Json& row)
{
    static const Json none;
    Record record{};
    for (const RecordField<Record>& field : Record::fields()) {
        const auto it = row.find(field.key);  // end() also where the row is no object
        typed::readInto(record, field, it != row.end() ? *it : none);
    }
    return record;
}

template <typename Record>
Record readRecord(const Json& row)
{
    Record record = readValues<Record>(row);
    record.loaded = row.is_object() ? row : Json::object();
    return record;
}

// The row as loaded with the record's changed members written over it (see above). A key the
// row did not have is added only when its member no longer reads as nothing.
template <typename Record>
Json writeRecord(const Record& record)
{
    Json row = record.loaded.is_object() ? record.loaded : Json::object();
    for (const RecordField<Record>& field : Record::fields()) {
        const auto it = row.find(field.key);
        const bool had = it != row.end();
        const Json loaded = had ? *it : Json(nullptr);
        const Json written = std::visit(
            typed::Overload{
                [&](typename RecordField<Record>::Text m) { return typed::writeText(loaded, record.*m); },
                [&](typename RecordField<Record>::Id m) { return typed::writeId(loaded, record.*m); },
                [&](typename RecordField<Record>::Day m) { return typed::writeDay(loaded, record.*m); },
                [&](typename RecordField<Record>::Flag m) { return typed::writeFlag(loaded, record.*m); },
            },
            field.member);
        if (had || written != loaded)
            row[field.key] = written;
    }
    return row;
}

// writeRecord held to the keys of `members`, in their order: each as the record writes it back
// (as loaded where it still reads so), null where the row lacks it and the member reads as nothing.
// For a page whose endpoint takes a body of its own made of the record's keys.
template <typename Record>
Json writeMembers(const Record& record, std::initializer_list<typename RecordField<Record>::Member> members)
{
    const Json row = writeRecord(record);
    Json body = Json::object();
    for (const typename RecordField<Record>::Member& member : members)
        for (const RecordField<Record>& field : Record::fields())
            if (field.member == member) {
                const auto it = row.find(field.key);
                body[field.key] = it != row.end() ? *it : Json(nullptr);
            }
    return body;
}

// The server key of a member of the record; nullptr when its table does not name it.
template <typename Record, typename Value>
const char* keyOf(Value Record::*member)
{
    for (const RecordField<Record>& field : Record::fields()) {
        const auto* held = std::get_if<Value Record::*>(&field.member);
        if (held && *held == member)
            return field.key;
    }
    return nullptr;
}

// Sets the member under `key` from `value` as readRecord reads it; false when the record has
// no such key.
template <typename Record>
bool takeValue(Record& record, const std::string& key, const Json& value)
{
    for (const RecordField<Record>& field : Record::fields()) {
        if (key != field.key)
            continue;
        typed::readInto(record, field, value);
        return true;
    }
    return false;
}

// The values of a form over the record: each of `members` under its key, as a form holds it
// (see typed::formText and the others).
template <typename Record>
Json formValues(const Record& record, std::initializer_list<typename RecordField<Record>::Member> members)
{
    Json values = Json::object();
    for (const typename RecordField<Record>::Member& member : members) {
        const char* key = nullptr;
        for (const RecordField<Record>& field : Record::fields())
            if (field.member == member)
                key = field.key;
        if (!key)
            continue;
        values[key] = std::visit(typed::Overload{
                                     [&](typename RecordField<Record>::Text m) { return typed::formText(record.*m); },
                                     [&](typename RecordField<Record>::Id m) { return typed::formId(record.*m); },
                                     [&](typename RecordField<Record>::Day m) { return typed::formDay(record.*m); },
                                     [&](typename RecordField<Record>::Flag m) { return typed::formFlag(record.*m); },
                                 },
                                 member);
    }
    return values;
}

}  // namespace zorvane
