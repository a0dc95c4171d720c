#include "shared/admin_ui/numbers.h"

#include "core/http/errors.h"
#include "core/models/json_values.h"

#include <algorithm>
#include <cmath>

namespace zorvane {

namespace {

// Fixed-point text with `decimals` places. Values from 1e21 up, and the special values, keep
// their ordinary text form ("1e+21", "NaN", "Infinity"), as fixed-point conversion does.
QString fixedText(double x, int decimals)
{
    if (!std::isfinite(x) || std::fabs(x) >= 1e21)
        return QString::fromStdString(realText(x));
    QString text = QString::number(x, 'f', decimals);
    // -0.001 is written "-0.00": a value that rounds to zero takes no sign.
    const auto zeroDigit = [](QChar c) { return c == u'0' || c == u'.'; };
    if (text.startsWith(u'-') && std::all_of(text.cbegin() + 1, text.cend(), zeroDigit))
        text.remove(0, 1);
    return text;
}

// Beyond 2^53 cents a double no longer holds every cent.
constexpr double kMostCents = 9007199254740992.0;

}  // namespace

QString amountText(double x)
{
    const int decimals = x == std::round(x) ? 0 : 2;  // NaN is not whole
    const QString fixed = fixedText(x, decimals);
    const qsizetype point = fixed.indexOf(u'.');
    const QString whole = point < 0 ? fixed : fixed.left(point);

    QString out;
    out.reserve(fixed.size() + whole.size() / 3);
    for (qsizetype p = 0; p < whole.size(); ++p) {
        if (p > 0 && (whole.size() - p) % 3 == 0 && whole[p - 1] != u'-')
            out += u',';
        out += whole[p];
    }
    if (point >= 0)
        out += fixed.mid(point);
    return out;
}

std::optional<double> typedNumber(const QString& text)
{
    return finiteFromText(text.trimmed().toStdString());
}

std::optional<double> amountOf(const QString& text)
{
    QString plain = text.trimmed();
    plain.remove(u',');
    const std::optional<double> amount = typedNumber(plain);
    if (amount && std::fabs(std::round(*amount * 100)) > kMostCents)
        return std::nullopt;
    return amount;
}

bool unreadableAmount(const QString& text) { return !text.trimmed().isEmpty() && !amountOf(text); }

double numOf(const QString& s) { return amountOf(s).value_or(0.0); }

std::int64_t centsOf(double amount)
{
    const double cents = std::round(amount * 100);
    if (!std::isfinite(cents) || std::fabs(cents) > kMostCents)
        return 0;
    return static_cast<std::int64_t>(cents);
}

double heldAmount(const Json& value)
{
    const double amount = asNum(value);
    const double cents = std::round(amount * 100);
    if (!std::isfinite(cents) || std::fabs(cents) > kMostCents)
        throw TypeError("An amount the client cannot hold: " + textForm(value));
    return amount;
}

double fromCents(std::int64_t cents) { return static_cast<double>(cents) / 100; }

double sentAmount(const QString& text) { return fromCents(centsOf(numOf(text))); }

void CentsTotal::add(std::int64_t cents)
{
    constexpr auto most = static_cast<std::int64_t>(kMostCents);
    if (beyond_ || cents > most || cents < -most) {
        beyond_ = true;
        return;
    }
    // Both sides are within ±2^53, so the sum itself cannot wrap.
    sum_ += cents;
    beyond_ = sum_ > most || sum_ < -most;
}

std::optional<std::int64_t> CentsTotal::cents() const
{
    return beyond_ ? std::nullopt : std::optional<std::int64_t>(sum_);
}

std::optional<double> CentsTotal::amount() const
{
    return beyond_ ? std::nullopt : std::optional<double>(fromCents(sum_));
}

}  // namespace zorvane
