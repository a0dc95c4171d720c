/*
 * Turns loose JSON values into text, numbers, dates and row lists, and writes dates back as text.
 * Where a reader has no direct case for a kind of value, it reads that value's textForm. Dates
 * pass from readIsoFields, which checks the grammar, to civilOf, which does the calendar
 * arithmetic; parseIsoDate applies the offset there, while readWritten passes zero to keep the
 * written clock. List readers go through rowsIn, which checks the shape and throws TypeError.
 */
#include "core/models/json_values.h"

#include <QTime>

#include <charconv>
#include <cmath>
#include <limits>
#include <iterator>
#include <utility>

namespace zorvane {

namespace {

// Unsigned, so that maxInt64 + 1, the magnitude of the lowest signed value, does not overflow in
// intFromText.
constexpr std::uint64_t maxInt64 = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The text with white space removed at both ends, or nothing when what is left is not plain
// ASCII (no number literal holds anything else).
std::optional<std::string> trimmedAscii(std::string_view utf8)
{
    // Trimming works on the decoded text, so white space outside ASCII, such as a no-break space,
    // is dropped at the ends too; inside the text it makes the value unreadable.
    const QString trimmed = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).trimmed();
    std::string out;
    out.reserve(static_cast<std::size_t>(trimmed.size()));
    for (const QChar c : trimmed) {
        if (c.unicode() > 0x7f)
            return std::nullopt;
        out.push_back(static_cast<char>(c.unicode()));
    }
    return out;
}

// The shortest round-trip digits of a finite, non-zero magnitude and its decimal point
// position: value = 0.digits * 10^point.
struct ShortestDigits {
    std::string digits;
    int point = 0;
};

// 1234.5 is written as "1.2345e+03": without the point the digits are "12345", and exponent 3
// becomes point 4, since 0.12345 * 10^4 is the same number. realText deals with zero, NaN and the
// infinities before it calls this.
ShortestDigits shortestDigits(double magnitude)
{
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
    const std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
    const std::size_t e = text.find('e');
    ShortestDigits out;
    for (const char c : text.substr(0, e)) {
        if (c != '.')
            out.digits.push_back(c);
    }
    int exponent = 0;
    std::string_view exp = text.substr(e + 1);
    const bool negative = exp.front() == '-';
    if (exp.front() == '+' || exp.front() == '-')
        exp.remove_prefix(1);
    std::from_chars(exp.data(), exp.data() + exp.size(), exponent);
    out.point = (negative ? -exponent : exponent) + 1;
    return out;
}

// Days since 1970-01-01 of a proleptic Gregorian date (year 0 is 1 BC).
std::int64_t daysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d)
{
    // January and February count as the end of the year before, which puts the leap day last in
    // the shifted year and keeps it out of the month formula.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // Days since 1 March: (153 * n + 2) / 5 gives the days before month n, with n = 0 for March
    // and 10 for January, where it gives 306.
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    // C++ division rounds toward zero, so one is taken off when there is a remainder and the signs
    // differ: -1 / 12 is 0, but floorDiv(-1, 12) is -1.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Reads fixed-width digits at pos; advances pos on success.
bool readDigits(std::string_view text, std::size_t& pos, std::size_t count, int& out)
{
    // On failure neither pos nor out changes, so a caller can treat a part as optional and keep
    // its default.
    if (pos + count > text.size())
        return false;
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[pos + i];
        if (!isDigit(c))
            return false;
        value = value * 10 + (c - '0');
    }
    out = value;
    pos += count;
    return true;
}

// Two digits, optionally after the separator sep.
bool readField(std::string_view text, std::size_t& pos, char sep, int& out)
{
    // Works on a copy of pos so that a separator without two digits after it is not consumed; the
    // caller meets it again and can refuse it.
    std::size_t p = pos;
    if (p < text.size() && text[p] == sep)
        ++p;
    if (!readDigits(text, p, 2, out))
        return false;
    pos = p;
    return true;
}

void appendTextForm(std::string& out, const Json& value);

// The fields of an ISO-8601 date or date-time text as written, and the offset that follows
// them (none when the text carries no zone).
struct IsoFields {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millis = 0;
    bool zoned = false;
    int offsetMinutes = 0;
};

// Checks only the shape, not the ranges: month 13 or hour 25 passes here and is carried over by
// civilOf.
std::optional<IsoFields> readIsoFields(std::string_view text)
{
    IsoFields f;
    std::size_t pos = 0;
    if (!readDigits(text, pos, 4, f.year) || !readField(text, pos, '-', f.month) || !readField(text, pos, '-', f.day))
        return std::nullopt;

    if (pos < text.size()) {
        if (text[pos] != 'T' && text[pos] != ' ')
            return std::nullopt;
        ++pos;
        if (!readDigits(text, pos, 2, f.hour))
            return std::nullopt;
        // The chain stops at the first absent part and leaves pos in front of what follows, so
        // "14:07Z" reaches the zone check with second still 0. A fraction is accepted only after
        // seconds.
        if (readField(text, pos, ':', f.minute) && readField(text, pos, ':', f.second) && pos < text.size()
            && (text[pos] == '.' || text[pos] == ',')) {
            std::size_t p = pos + 1;
            int scale = 100;
            // scale goes 100, 10, 1, 0, so digits after the third are read but add nothing:
            // ".1239" gives 123 milliseconds, cut and not rounded.
            while (p < text.size() && isDigit(text[p])) {
                f.millis += (text[p] - '0') * scale;
                scale /= 10;
                ++p;
            }
            if (p == pos + 1)
                return std::nullopt;
            pos = p;
        }
        if (pos < text.size()) {
            const char zone = text[pos++];
            if (zone == 'Z') {
                f.zoned = true;
            } else if (zone == '+' || zone == '-') {
                int offsetHours = 0;
                int offsetMins = 0;
                if (!readDigits(text, pos, 2, offsetHours))
                    return std::nullopt;
                // The minutes may be missing, so the result is ignored: "+05" gives 300. In
                // "+05:3" the rest stays unread and the length check below refuses the text.
                readField(text, pos, ':', offsetMins);
                f.offsetMinutes = (zone == '-' ? -1 : 1) * (offsetHours * 60 + offsetMins);
                f.zoned = true;
            } else {
                return std::nullopt;
            }
        }
        if (pos != text.size())
            return std::nullopt;
    }
    return f;
}

// The calendar day and time of day of the fields moved back by offsetMinutes. Fields beyond
// their range carry over, so the day count is built from the year and month first and the
// rest added on. Nothing when the day lies outside what a date can hold.
std::optional<std::pair<QDate, QTime>> civilOf(const IsoFields& f, int offsetMinutes)
{
    // Counted from 0 so that floorDiv can split it: month 13 has index 12, January of the next
    // year, and month 0 has index -1, December of the year before.
    const std::int64_t monthIndex = f.month - 1;
    const std::int64_t y = f.year + floorDiv(monthIndex, 12);
    const std::int64_t m = monthIndex - floorDiv(monthIndex, 12) * 12 + 1;
    std::int64_t days = daysFromCivil(y, m, 1) + (f.day - 1);
    constexpr std::int64_t msPerDay = 24LL * 60 * 60 * 1000;
    // Taking the offset off gives UTC. "2025-03-10T00:00+05:00" comes to -18000000 ms, so floorDiv
    // moves the day back by one and msOfDay becomes 68400000, which is 19:00 on 9 March.
    const std::int64_t ms =
        ((static_cast<std::int64_t>(f.hour) * 60 + f.minute - offsetMinutes) * 60 + f.second) * 1000 + f.millis;
    days += floorDiv(ms, msPerDay);
    const std::int64_t msOfDay = ms - floorDiv(ms, msPerDay) * msPerDay;

    constexpr std::int64_t julianDayOfEpoch = 2440588;
    const QDate date = QDate::fromJulianDay(days + julianDayOfEpoch);
    if (!date.isValid())
        return std::nullopt;
    return std::pair{date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(msOfDay))};
}

std::optional<QDateTime> parseIsoDate(std::string_view text)
{
    const std::optional<IsoFields> fields = readIsoFields(text);
    if (!fields)
        return std::nullopt;
    const auto civil = civilOf(*fields, fields->offsetMinutes);
    if (!civil)
        return std::nullopt;
    const auto [date, time] = *civil;
    if (fields->zoned)
        return QDateTime(date, time, Qt::UTC);
    const QDateTime local(date, time, Qt::LocalTime);
    if (local.isValid())
        return local;
    // A local time skipped when the clocks went forward: read the fields with the offset of
    // the day before and move on by the gap, as a wall clock does (02:30 becomes 03:30).
    const int offsetBefore = QDateTime(date.addDays(-1), time, Qt::LocalTime).offsetFromUtc();
    // With an offset of one hour before the change, 02:30 is taken as UTC and moved back to 01:30
    // UTC; toLocalTime then applies the new offset of two hours and gives 03:30.
    const QDateTime moved = QDateTime(date, time, Qt::UTC).addSecs(-offsetBefore).toLocalTime();
    if (!moved.isValid())
        return std::nullopt;
    return moved;
}

// The value's text form read as parseDate reads it, its fields kept as written.
std::optional<WrittenTime> readWritten(const Json& value)
{
    if (value.is_null())
        return std::nullopt;
    const std::optional<IsoFields> fields =
        value.is_string() ? readIsoFields(value.get_ref<const std::string&>()) : readIsoFields(textForm(value));
    if (!fields)
        return std::nullopt;
    // Offset 0 leaves the zone out of the result, though a malformed zone has already made the
    // text unreadable. Fields out of range still carry over, so "2025-03-10T24:00" names 11 March.
    const auto civil = civilOf(*fields, 0);
    if (!civil)
        return std::nullopt;
    return WrittenTime{civil->first, civil->second};
}

}  // namespace

std::string realText(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-Infinity" : "Infinity";
    // signbit, unlike value < 0, also sees negative zero, which is written "-0.0".
    std::string out = std::signbit(value) ? "-" : "";
    if (value == 0)
        return out + "0.0";

    // The value is 0.digits * 10^n, so comparing n with the digit count k tells where the point
    // falls: after all the digits, among them, or in front of them.
    const auto [digits, n] = shortestDigits(std::fabs(value));
    const int k = static_cast<int>(digits.size());
    // 1200 has digits "12" and n 4, so two zeros are added to give "1200.0". 1e20 has n 21 and is
    // still written out; 1e21 has n 22 and takes an exponent.
    if (k <= n && n <= 21) {
        out += digits;
        out.append(static_cast<std::size_t>(n - k), '0');
        out += ".0";
    } else if (0 < n && n <= 21) {
        out += digits.substr(0, static_cast<std::size_t>(n));
        out += '.';
        out += digits.substr(static_cast<std::size_t>(n));
    } else if (-6 < n && n <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-n), '0');
        out += digits;
    } else {
        out += digits.front();
        if (k > 1) {
            out += '.';
            out += digits.substr(1);
        }
        const int exponent = n - 1;
        out += exponent < 0 ? "e-" : "e+";
        out += std::to_string(exponent < 0 ? -exponent : exponent);
    }
    return out;
}

std::string textForm(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
        return "null";
    case Json::value_t::boolean:
        return value.get<bool>() ? "true" : "false";
    case Json::value_t::number_integer:
        return std::to_string(value.get<std::int64_t>());
    case Json::value_t::number_unsigned: {
        const auto u = value.get<std::uint64_t>();
        return u <= maxInt64 ? std::to_string(u) : realText(static_cast<double>(u));
    }
    case Json::value_t::number_float:
        return realText(value.get<double>());
    case Json::value_t::string:
        return value.get_ref<const std::string&>();
    case Json::value_t::array:
    case Json::value_t::object:
    case Json::value_t::binary: {
        std::string out;
        appendTextForm(out, value);
        return out;
    }
    }
    return "null";
}

namespace {

// Lists and objects are written into one buffer: building each level's text on its own and
// copying it into the level above costs time in proportion to the size times the depth.
void appendTextForm(std::string& out, const Json& value)
{
    bool first = true;
    switch (value.type()) {
    case Json::value_t::array:
        out += '[';
        for (const auto& element : value) {
            if (!first)
                out += ", ";
            first = false;
            appendTextForm(out, element);
        }
        out += ']';
        return;
    case Json::value_t::object:
        out += '{';
        for (const auto& [key, member] : value.items()) {
            if (!first)
                out += ", ";
            first = false;
            out += key;
            out += ": ";
            appendTextForm(out, member);
        }
        out += '}';
        return;
    case Json::value_t::binary:
        out += '[';
        for (const auto byte : value.get_binary()) {
            if (!first)
                out += ", ";
            first = false;
            out += std::to_string(byte);
        }
        out += ']';
        return;
    case Json::value_t::string:
        // Nested strings get no quotes or escapes, so the text cannot be parsed back: ["a, b"] and
        // ["a", "b"] both give [a, b].
        out += value.get_ref<const std::string&>();
        return;
    default:
        out += textForm(value);
        return;
    }
}

}  // namespace

std::int64_t truncInt(double value)
{
    // Casting a double that std::int64_t cannot hold is undefined behaviour, so such values have
    // to leave before the cast.
    if (!std::isfinite(value))
        return 0;
    const double whole = std::trunc(value);
    // -2^63 is exact in a double and fits; 2^63 does not.
    if (whole < -9223372036854775808.0 || whole >= 9223372036854775808.0)
        return 0;
    return static_cast<std::int64_t>(whole);
}

std::optional<std::int64_t> intFromText(std::string_view utf8)
{
    const auto text = trimmedAscii(utf8);
    if (!text)
        return std::nullopt;
    std::string_view s = *text;
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    // "0x" alone is too short for this branch, stays decimal and is refused at the 'x'. The sign
    // is already gone, so "-0x10" reads as -16.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    if (s.empty())
        return std::nullopt;
    for (const char c : s) {
        if (base == 16 ? !isHexDigit(c) : !isDigit(c))
            return std::nullopt;
    }
    std::uint64_t magnitude = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), magnitude, base);
    if (res.ec != std::errc() || res.ptr != s.data() + s.size())
        return std::nullopt;
    if (negative) {
        // -2^63 has the magnitude maxInt64 + 1, which no positive std::int64_t can hold for
        // negation, so the minimum is returned directly.
        if (magnitude > maxInt64 + 1)
            return std::nullopt;
        return magnitude == maxInt64 + 1 ? std::numeric_limits<std::int64_t>::min()
                                         : -static_cast<std::int64_t>(magnitude);
    }
    if (magnitude > maxInt64)
        return std::nullopt;
    return static_cast<std::int64_t>(magnitude);
}

std::optional<double> realFromText(std::string_view utf8)
{
    const auto text = trimmedAscii(utf8);
    if (!text)
        return std::nullopt;
    std::string_view s = *text;
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    const double sign = negative ? -1.0 : 1.0;
    // Case matters: "nan" and "inf" fall through to the digit scan, which refuses them although
    // from_chars would accept them.
    if (s == "NaN")
        return std::numeric_limits<double>::quiet_NaN();
    if (s == "Infinity")
        return sign * std::numeric_limits<double>::infinity();

    // digits [. digits] | . digits, then an optional exponent.
    std::size_t pos = 0;
    const std::size_t intStart = pos;
    while (pos < s.size() && isDigit(s[pos]))
        ++pos;
    const std::string_view intDigits = s.substr(intStart, pos - intStart);
    std::string_view fracDigits;
    if (pos < s.size() && s[pos] == '.') {
        const std::size_t fracStart = ++pos;
        while (pos < s.size() && isDigit(s[pos]))
            ++pos;
        fracDigits = s.substr(fracStart, pos - fracStart);
    }
    if (intDigits.empty() && fracDigits.empty())
        return std::nullopt;
    std::int64_t exponent = 0;
    if (pos < s.size() && (s[pos] == 'e' || s[pos] == 'E')) {
        ++pos;
        bool expNegative = false;
        if (pos < s.size() && (s[pos] == '+' || s[pos] == '-'))
            expNegative = s[pos++] == '-';
        const std::size_t expStart = pos;
        while (pos < s.size() && isDigit(s[pos])) {
            if (exponent < 1'000'000'000)  // saturate: only the sign of the magnitude matters beyond this
                exponent = exponent * 10 + (s[pos] - '0');
            ++pos;
        }
        if (pos == expStart)
            return std::nullopt;
        if (expNegative)
            exponent = -exponent;
    }
    if (pos != s.size())
        return std::nullopt;

    double value = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: its decimal magnitude tells which.
        const std::size_t lead = intDigits.find_first_not_of('0');
        std::int64_t magnitude = 0;
        // For "1e999" the magnitude is 1 - 0 + 999 = 1000, so the result is infinity. "0.001e-400"
        // has only zeros before the point and two after it, giving -2 - 400 = -402 and so zero.
        if (lead != std::string_view::npos)
            magnitude = static_cast<std::int64_t>(intDigits.size() - lead) + exponent;
        else
            magnitude = -static_cast<std::int64_t>(fracDigits.find_first_not_of('0')) + exponent;
        value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (res.ec != std::errc() || res.ptr != s.data() + s.size()) {
        return std::nullopt;
    }
    return sign * value;
}

std::optional<double> finiteFromText(std::string_view utf8)
{
    const std::optional<double> value = realFromText(utf8);
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

std::int64_t asInt(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::number_integer:
        return value.get<std::int64_t>();
    case Json::value_t::number_unsigned: {
        const auto u = value.get<std::uint64_t>();
        return u <= maxInt64 ? static_cast<std::int64_t>(u) : 0;
    }
    case Json::value_t::number_float:
        return truncInt(value.get<double>());
    case Json::value_t::string:
        // A string is not tried as a real, so the text "12.5" gives 0 while the number 12.5 gives
        // 12.
        return intFromText(value.get_ref<const std::string&>()).value_or(0);
    default:
        return intFromText(textForm(value)).value_or(0);
    }
}

double asNum(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::number_integer:
        return static_cast<double>(value.get<std::int64_t>());
    case Json::value_t::number_unsigned:
        return static_cast<double>(value.get<std::uint64_t>());
    case Json::value_t::number_float:
        return value.get<double>();
    case Json::value_t::string:
        return realFromText(value.get_ref<const std::string&>()).value_or(0.0);
    default:
        return realFromText(textForm(value)).value_or(0.0);
    }
}

QString asText(const Json& value)
{
    if (value.is_null())
        return {};
    return QString::fromStdString(textForm(value));
}

// The reference points into object or at the shared empty list, so object must outlive its use;
// with a temporary it would dangle after the full expression.
const Json::array_t& rowsIn(const Json& object, std::string_view key)
{
    static const Json::array_t none;
    if (!object.is_object())
        throw TypeError("rowsOf: the reply is not an object");
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return none;
    if (!it->is_array())
        throw TypeError("rowsOf: \"" + std::string(key) + "\" is not a list");
    // Every element is checked before anything is returned, so the callers that move rows out have
    // taken nothing yet when this throws.
    for (const auto& element : *it)
        if (!element.is_object())
            throw TypeError("rowsOf: an element of \"" + std::string(key) + "\" is not an object");
    return it->get_ref<const Json::array_t&>();
}

JsonRows rowsOf(const Json& object, std::string_view key)
{
    const Json::array_t& rows = rowsIn(object, key);
    return {rows.begin(), rows.end()};
}

JsonRows rowsOf(Json&& object, std::string_view key)
{
    // The answer's own list (the shared empty one is never touched: nothing moves out of it).
    auto& rows = const_cast<Json::array_t&>(rowsIn(object, key));
    return {std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end())};
}

JsonRows moveRowsOut(Json& object, std::string_view key)
{
    // rowsIn makes the checks, and leaving on an empty result also covers an absent or null key,
    // so the find below always meets a list.
    if (rowsIn(object, key).empty())
        return {};
    // array_t is the same vector type as JsonRows, so the storage is handed over in one step, with
    // no move per element.
    return std::move(object.find(key)->get_ref<Json::array_t&>());
}

QString two(std::int64_t value)
{
    return QString::number(value).rightJustified(2, u'0');
}

QString yearText(int year)
{
    // Widened before negation because the lowest int has no positive counterpart. The minus is
    // added after padding: -44 gives "-0044".
    const QString digits = QString::number(year < 0 ? -static_cast<qint64>(year) : year).rightJustified(4, u'0');
    return year < 0 ? u'-' + digits : digits;
}

QString ymd(const QDate& date)
{
    return yearText(date.year()) + u'-' + two(date.month()) + u'-' + two(date.day());
}

QString ymd(const QDateTime& date)
{
    return ymd(date.date());
}

QString dmy(const QDate& date)
{
    return two(date.day()) + u'/' + two(date.month()) + u'/' + QString::number(date.year());
}

QString dmy(const QDateTime& date)
{
    return dmy(date.date());
}

std::optional<QDateTime> parseDate(const Json& value)
{
    if (value.is_null())
        return std::nullopt;
    if (value.is_string())
        return parseIsoDate(value.get_ref<const std::string&>());
    return parseIsoDate(textForm(value));
}

std::optional<QDate> writtenDay(const Json& value)
{
    const std::optional<WrittenTime> written = readWritten(value);
    // The time is parsed as well, so a malformed time after a good date gives nothing, not the day
    // alone.
    return written ? std::optional<QDate>(written->date) : std::nullopt;
}

std::optional<WrittenTime> writtenTime(const Json& value)
{
    return readWritten(value);
}

const Json& member(const Json& object, const char* key)
{
    // One shared null lets every path return a reference; otherwise the result points into object
    // and must not be used after object is gone.
    static const Json none;
    if (!object.is_object())
        return none;
    const auto it = object.find(key);
    return it == object.end() ? none : *it;
}

const Json& member(const Json& object, const std::string& key) { return member(object, key.c_str()); }

}  // namespace zorvane
