#include "core/admin_finance.h"

#include <charconv>
#include <cmath>
#include <string>

namespace zorvane {

namespace {

// a (finite, not negative) in fixed-point notation with the given decimals.
std::string fixedText(double a, int decimals)
{
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed, decimals);
    return std::string(buf, res.ptr);
}

// True when a lies exactly halfway between two neighbouring hundredths. Such a value ends in
// .125, .375, .625 or .875, the only three-decimal halves a double can hold exactly.
bool isHalfHundredth(double a)
{
    const double eighths = (a - std::floor(a)) * 8;
    return eighths == std::floor(eighths) && std::fmod(eighths, 2) == 1;
}

// Drops the last decimal of a fixed-point text, rounding up: "1.125" gives "1.13".
std::string roundUpLastDecimal(std::string text)
{
    text.pop_back();
    for (auto i = static_cast<std::ptrdiff_t>(text.size()) - 1; i >= 0; --i) {
        char& c = text[static_cast<std::size_t>(i)];
        if (c == '.')
            continue;
        if (c != '9') {
            ++c;
            return text;
        }
        c = '0';
    }
    return '1' + text;
}

std::string grouped(const std::string& digits)
{
    std::string out;
    const std::size_t n = digits.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

}  // namespace

QString money(double x)
{
    if (std::isnan(x))
        return QStringLiteral("NaN");
    const QString sign = x < 0 ? QStringLiteral("-") : QString();
    const double a = std::fabs(x);
    if (std::isinf(a))
        return sign + QStringLiteral("Infinity");

    const bool whole = std::round(a) == a;
    std::string text;
    if (whole)
        text = fixedText(a, 0);
    else if (isHalfHundredth(a))
        text = roundUpLastDecimal(fixedText(a, 3));  // exact in three decimals
    else
        text = fixedText(a, 2);

    const std::size_t dot = text.find('.');
    std::string out = grouped(text.substr(0, dot));
    if (dot != std::string::npos)
        out += text.substr(dot);
    return sign + QString::fromStdString(out);
}

}  // namespace zorvane
