#pragma once
// Slow, obviously-correct readers that the fuzz targets hold the client's fast ones against.
// Each is written from the definition, differently from the code it checks.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QTimeZone>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace zorvane::reference {

// Well-formed UTF-8 as the Unicode standard defines it: each sequence decoded to its scalar
// value, which must be in range, not a surrogate, and written in the shortest form.
inline bool isValidUtf8(const unsigned char* s, std::size_t n)
{
    std::size_t i = 0;
    while (i < n) {
        const unsigned lead = s[i];
        std::size_t length = 0;
        std::uint32_t value = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            value = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            value = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            value = lead & 0x07;
        } else {
            return false;
        }
        if (n - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
            value = value << 6 | (s[i + k] & 0x3F);
        }
        static constexpr std::uint32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (value < shortest[length] || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
            return false;
        i += length;
    }
    return true;
}

// The text trimmed as the client trims it (Unicode white space), when what is left is ASCII.
inline std::optional<std::string> trimmedAscii(std::string_view utf8)
{
    const QByteArray trimmed =
        QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).trimmed().toUtf8();
    for (const char c : trimmed)
        if (static_cast<unsigned char>(c) >= 0x80)
            return std::nullopt;
    return trimmed.toStdString();
}

inline int digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 99;
}

// [sign] (decimal digits | 0x hex digits), inside the signed 64-bit range.
inline std::optional<std::int64_t> intFromText(std::string_view utf8)
{
    const auto text = trimmedAscii(utf8);
    if (!text)
        return std::nullopt;
    const std::string& s = *text;
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    int base = 10;
    if (s.size() - i > 2 && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i == s.size())
        return std::nullopt;
    constexpr unsigned __int128 limit = static_cast<unsigned __int128>(1) << 64;
    unsigned __int128 magnitude = 0;
    for (; i < s.size(); ++i) {
        const int d = digitValue(s[i]);
        if (d >= base)
            return std::nullopt;
        magnitude = magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(d);
        if (magnitude > limit)
            magnitude = limit;  // saturated: out of range either way
    }
    const unsigned __int128 twoTo63 = static_cast<unsigned __int128>(1) << 63;
    if (negative) {
        if (magnitude > twoTo63)
            return std::nullopt;
        return static_cast<std::int64_t>(-static_cast<__int128>(magnitude));
    }
    if (magnitude >= twoTo63)
        return std::nullopt;
    return static_cast<std::int64_t>(magnitude);
}

// [sign] (digits [. [digits]] | . digits) [(e|E) [sign] digits], or [sign] NaN / Infinity;
// the value as the C library reads it (correctly rounded, overflow to an infinity,
// underflow to zero).
inline std::optional<double> realFromText(std::string_view utf8)
{
    const auto text = trimmedAscii(utf8);
    if (!text)
        return std::nullopt;
    const std::string& s = *text;
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    const std::string_view rest = std::string_view(s).substr(i);
    if (rest == "NaN")
        return std::nan("");
    if (rest == "Infinity")
        return negative ? -HUGE_VAL : HUGE_VAL;
    std::size_t digits = 0;
    while (i < s.size() && digitValue(s[i]) < 10) {
        ++i;
        ++digits;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && digitValue(s[i]) < 10) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        std::size_t expDigits = 0;
        while (i < s.size() && digitValue(s[i]) < 10) {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            return std::nullopt;
    }
    if (i != s.size())
        return std::nullopt;
    return std::strtod(s.c_str(), nullptr);
}

// The instant of a date in the plain extended form "yyyy-MM-dd" or
// "yyyy-MM-dd(T| )HH:mm:ss[.fraction][Z|±HH:mm]" (two-digit fields of any value, carried over
// into the next unit), computed with Qt's own calendar arithmetic and time zone transitions.
// A local time that the clocks skip is read with the offset in force before the gap, so that
// it moves on by the gap. Nothing for any other form, or for years before 1 (Qt has no year 0).
inline std::optional<QDateTime> plainDate(std::string_view s)
{
    auto digits = [&](std::size_t at, std::size_t count) -> std::optional<int> {
        if (at + count > s.size())
            return std::nullopt;
        int value = 0;
        for (std::size_t k = 0; k < count; ++k) {
            const int d = digitValue(s[at + k]);
            if (d >= 10)
                return std::nullopt;
            value = value * 10 + d;
        }
        return value;
    };
    auto at = [&](std::size_t i, char c) { return i < s.size() && s[i] == c; };

    const auto year = digits(0, 4);
    const auto month = digits(5, 2);
    const auto day = digits(8, 2);
    if (!year || !month || !day || !at(4, '-') || !at(7, '-') || *year < 1)
        return std::nullopt;
    qint64 ms = 0;
    qint64 offsetMs = 0;
    bool zoned = false;
    if (s.size() > 10) {
        if (!(at(10, 'T') || at(10, ' ')) || !at(13, ':') || !at(16, ':'))
            return std::nullopt;
        const auto hour = digits(11, 2);
        const auto minute = digits(14, 2);
        const auto second = digits(17, 2);
        if (!hour || !minute || !second)
            return std::nullopt;
        ms = ((qint64(*hour) * 60 + *minute) * 60 + *second) * 1000;
        std::size_t i = 19;
        if (at(i, '.') || at(i, ',')) {
            ++i;
            const std::size_t start = i;
            int scale = 100;
            while (i < s.size() && digitValue(s[i]) < 10) {
                ms += digitValue(s[i]) * scale;  // a millisecond is the finest unit: the rest is dropped
                scale /= 10;
                ++i;
            }
            if (i == start)
                return std::nullopt;
        }
        if (at(i, 'Z')) {
            zoned = true;
            ++i;
        } else if (at(i, '+') || at(i, '-')) {
            const auto offsetHours = digits(i + 1, 2);
            const auto offsetMinutes = digits(i + 4, 2);
            if (!offsetHours || !offsetMinutes || !at(i + 3, ':'))
                return std::nullopt;
            offsetMs = (qint64(*offsetHours) * 60 + *offsetMinutes) * 60000 * (s[i] == '-' ? -1 : 1);
            zoned = true;
            i += 6;
        }
        if (i != s.size())
            return std::nullopt;
    }
    const QDateTime wall = QDateTime(QDate(*year, 1, 1), QTime(0, 0), Qt::UTC)
                               .addMonths(*month - 1)
                               .addDays(*day - 1)
                               .addMSecs(ms - offsetMs);
    if (!wall.isValid())
        return std::nullopt;
    if (zoned)
        return wall;
    const QDateTime local(wall.date(), wall.time(), Qt::LocalTime);
    if (local.isValid())
        return local;
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QTimeZone::OffsetData gap = zone.nextTransition(wall.addDays(-2));
    if (!gap.atUtc.isValid())
        return std::nullopt;
    return wall.addSecs(-zone.offsetFromUtc(gap.atUtc.addSecs(-1))).toLocalTime();
}

}  // namespace zorvane::reference
