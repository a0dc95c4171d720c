#pragma once
// The one way the client reads the server's loose JSON values (numbers that may come as
// text, members that may be absent or null, rows under "items" or under a named key) and
// the two date forms it writes: ymd for the wire, dmy for the screen.
//
// None of these functions keeps state or touches the network, and only rowsOf can fail.

#include "core/models/json.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zorvane {

// The text form of a JSON value, the rule by which every screen shows or compares a loose
// server value as text:
//   null      "null"
//   integer   decimal digits, "-" in front of a negative value
//   real      the shortest decimal that reads back to the same number; a whole value keeps
//             one decimal ("12.0"); magnitudes from 1e21 and below 1e-6 take an exponent
//             ("1e+21", "1.5e-7"); "NaN", "Infinity", "-Infinity"
//   boolean   "true" or "false"
//   text      itself
//   list      "[" elements joined by ", " "]"
//   object    "{" key: value pairs joined by ", " "}"
// An unsigned integer beyond the signed 64-bit range counts as a real: that is how such a
// number is read everywhere else in the client.
std::string textForm(const Json& value);

// Text form of a real alone (see textForm).
std::string realText(double value);

// A real truncated toward zero; NaN, the infinities and values outside the signed 64-bit
// range give 0. Every conversion of a real to an integer goes through here.
std::int64_t truncInt(double value);

// A whole number in text: white space at both ends ignored, an optional sign, then decimal
// digits or "0x" (or "0X") and hex digits, inside the signed 64-bit range.
std::optional<std::int64_t> intFromText(std::string_view utf8);

// A decimal literal in text: white space at both ends ignored, an optional sign, digits with
// an optional fraction and exponent (".5" and "5." too), or "NaN" / "Infinity". A literal
// too large for a double gives an infinity, one too small gives zero.
std::optional<double> realFromText(std::string_view utf8);

// A typed number: as realFromText, but only a finite value reads. "NaN", "Infinity",
// "-Infinity" and a literal beyond the range of a double ("1e999") give none, since no
// field may send them (JSON has no such numbers). Every reader of typed text uses this one.
std::optional<double> finiteFromText(std::string_view utf8);

// A number truncated toward zero; anything else read from its text form as a whole number
// (white space at both ends ignored, optional sign, decimal digits or "0x" and hex digits).
// Unreadable text, null, "12.5" and values outside the 64-bit range give 0.
std::int64_t asInt(const Json& value);

// A number as a double; anything else read from its text form as a decimal literal
// ("12", "-3.5", ".5", "1e3", "NaN", "Infinity", "-Infinity"). Anything unreadable gives 0.
double asNum(const Json& value);

// The text form of the value, with "" for null.
QString asText(const Json& value);

// The member of an object; null when it is absent or the value is not an object.
const Json& member(const Json& object, const char* key);
const Json& member(const Json& object, const std::string& key);

// Copies of the objects in the list under key: absent or null gives no rows. Throws
// TypeError when object is not an object, the value is not a list, or an element is not
// an object.
JsonRows rowsOf(const Json& object, std::string_view key = "items");
// The same from an answer not needed afterwards: the objects are moved out, not copied, so
// that a school's thousands of records are kept once.
JsonRows rowsOf(Json&& object, std::string_view key = "items");
// The objects in the list under key where they stand, not copied (an empty list when it is
// absent or null); throws TypeError as rowsOf does.
const Json::array_t& rowsIn(const Json& object, std::string_view key = "items");

// The same list moved out of `object`, not copied (what is left under the key is no list to
// read again); throws as rowsOf does.
JsonRows moveRowsOut(Json& object, std::string_view key = "items");

// The decimal text padded with "0" to at least two characters: 7 gives "07", -5 gives "-5".
QString two(std::int64_t value);

// "yyyy-MM-dd" from the date's own fields (a UTC date-time keeps its UTC date); the year is
// padded to four digits.
QString ymd(const QDateTime& date);
QString ymd(const QDate& date);

// "dd/MM/yyyy" from the date's own fields; the year is not padded.
QString dmy(const QDateTime& date);
QString dmy(const QDate& date);

// The year padded with "0" to at least four digits ("0987"); shared by ymd and hrMonth.
QString yearText(int year);

// The value's text form read as an ISO-8601 date or date-time:
//   yyyy-MM-dd (dashes optional) [ ("T" | " ") HH [:mm [:ss [(. | ,)fraction]]] ] [ Z | ±HH[:mm] ]
// (colons optional). With Z or an offset the result is UTC at that instant; without, a
// local date-time with the given fields (one that the clocks skip when they go forward is
// moved on by the gap: 02:30 becomes 03:30). Fields beyond their range carry over into the
// next unit (2024-02-30 is 1 March). Null and any other text give nothing.
std::optional<QDateTime> parseDate(const Json& value);

// A day and a time of day as the server wrote them.
struct WrittenTime {
    QDate date;
    QTime time;
};

// The calendar day the value's text names, whatever zone or offset follows it: a value that is
// a day keeps the day the server wrote ("2025-03-10T00:00:00+05:00" is 10 March in every zone,
// and ymd sends it back as "2025-03-10"). Read with parseDate's form and leniency; nothing
// where parseDate gives nothing. Every screen that reads a day or a month reads it here.
std::optional<QDate> writtenDay(const Json& value);

// The day and the time of day as written, with no zone conversion
// ("2025-03-05T14:07:00+05:00" is 14:07 on 5 March). For times shown as the server wrote
// them; only moments (the date-time boxes) go through parseDate to the computer's clock.
std::optional<WrittenTime> writtenTime(const Json& value);

}  // namespace zorvane
