#include "core/models/money.h"

#include "core/models/json_values.h"

#include <algorithm>
#include <cmath>

namespace zorvane {

namespace {

constexpr double kMostCentsReal = double(Money::kMostCents);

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

std::optional<Money> Money::fromCents(std::int64_t cents)
{
    if (cents > kMostCents || cents < -kMostCents)
        return std::nullopt;
    return Money(cents);
}

std::optional<Money> Money::fromAmount(double amount)
{
    const double cents = std::round(amount * 100);
    if (!std::isfinite(cents) || std::fabs(cents) > kMostCentsReal)
        return std::nullopt;
    return Money(static_cast<std::int64_t>(cents));
}

std::optional<Money> Money::typed(const QString& text, Separators separators)
{
    QString plain = text.trimmed();
    if (separators == Separators::Refused && plain.contains(u','))
        return std::nullopt;
    plain.remove(u',');
    const std::optional<double> amount = finiteFromText(plain.toStdString());
    return amount ? fromAmount(*amount) : std::nullopt;
}

bool Money::refused(const QString& text, Separators separators)
{
    return !text.trimmed().isEmpty() && !typed(text, separators);
}

std::optional<Money> Money::of(const Json& value) { return fromAmount(asNum(value)); }

Money Money::held(const Json& value)
{
    if (const std::optional<Money> money = of(value))
        return *money;
    throw TypeError("An amount the client cannot hold: " + textForm(value));
}

double Money::amount() const { return static_cast<double>(cents_) / 100; }

Json Money::json() const { return Json(amount()); }

QString Money::text() const
{
    // From the cents themselves: no binary fraction comes between the amount and its text.
    const std::uint64_t size = cents_ < 0 ? std::uint64_t(-cents_) : std::uint64_t(cents_);
    const QString whole = QString::number(size / 100);
    QString out;
    out.reserve(whole.size() + whole.size() / 3 + 4);
    if (cents_ < 0)
        out += u'-';
    for (qsizetype p = 0; p < whole.size(); ++p) {
        if (p > 0 && (whole.size() - p) % 3 == 0)
            out += u',';
        out += whole[p];
    }
    if (const std::uint64_t part = size % 100; part != 0)
        out += u'.' + QStringLiteral("%1").arg(part, 2, 10, QLatin1Char('0'));
    return out;
}

QString Money::typedText() const { return text().remove(u','); }

QString moneyText(const Json& value)
{
    const std::optional<Money> money = Money::of(value);
    return money ? money->text() : QString::fromStdString(realText(asNum(value)));
}

void MoneyTotal::add(Money amount)
{
    if (beyond_)
        return;
    // Both sides are within ±2^53, so the sum itself cannot wrap.
    cents_ += amount.cents();
    beyond_ = cents_ > Money::kMostCents || cents_ < -Money::kMostCents;
}

void MoneyTotal::add(std::optional<Money> amount)
{
    if (amount)
        add(*amount);
    else
        beyond_ = true;
}

std::optional<Money> MoneyTotal::sum() const { return beyond_ ? std::nullopt : Money::fromCents(cents_); }

}  // namespace zorvane
