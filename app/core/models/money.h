#pragma once
// Money: an amount in whole cents. Every amount the client reads from a reply or from a typed
// field, adds, compares, shows or sends is one of these, so that what a total shows is what the
// school adds from what was sent.

#include "core/models/json.h"

#include <QString>

#include <compare>
#include <cstdint>
#include <optional>

namespace zorvane {

class Money {
public:
    // Beyond 2^53 cents a double no longer holds every cent, and a request could not carry the
    // amount exactly: no money is larger than this, either way.
    static constexpr std::int64_t kMostCents = std::int64_t(1) << 53;

    constexpr Money() = default;

    // Whole cents; none beyond kMostCents.
    static std::optional<Money> fromCents(std::int64_t cents);

    // An amount rounded to whole cents, half away from zero ("2.675" is 268 cents); none for
    // NaN, the infinities and anything beyond kMostCents.
    static std::optional<Money> fromAmount(double amount);

    // Whether a typed amount may carry "," between its digits ("1,000.5"), as most amount
    // fields take it, or is refused with one, as the fields that never took it.
    enum class Separators { Read, Refused };

    // The one reader of a typed amount: the text without white space at both ends and without
    // its "," separators, read as a finite decimal literal (optional sign, digits, point,
    // exponent) and rounded to whole cents. None for the empty text, anything else that is not
    // such a literal ("NaN", "Infinity", "1e309"), an amount beyond kMostCents, and, with
    // Separators::Refused, a text with a ",".
    static std::optional<Money> typed(const QString& text, Separators separators = Separators::Read);

    // A typed amount as a save sends it: 0 for a blank field. A refused text is never sent: the
    // page refuses it (refused, below) before the save.
    static Money typedOrZero(const QString& text) { return typed(text).value_or(Money()); }

    // Whether an amount field's text is refused ("Enter a number"): not blank, and not read by
    // typed. A blank field is no amount, and not refused.
    static bool refused(const QString& text, Separators separators = Separators::Read);

    // An amount of a reply: a JSON number, or a text that reads as a decimal literal; null and
    // unreadable text are no amount and count as 0. None for an amount the client cannot hold
    // (NaN, the infinities, 1e300).
    static std::optional<Money> of(const Json& value);

    // An amount of a reply that is counted: as `of`, but one the client cannot hold fails the
    // reply (TypeError) instead of counting as 0 in a total.
    static Money held(const Json& value);

    constexpr std::int64_t cents() const { return cents_; }

    // The amount as a number: 155020 cents is 1550.2.
    double amount() const;

    // The amount as every request body carries it: a JSON real (1550.2, 500.0).
    Json json() const;

    // As shown in lists, totals and slips: "," every three digits from the right, two
    // decimals unless whole ("1,234", "-1,550.20").
    QString text() const;

    // As a field holds it to be typed over: text() without separators ("1234", "1550.20").
    QString typedText() const;

    constexpr bool isZero() const { return cents_ == 0; }

    friend constexpr auto operator<=>(Money, Money) = default;
    friend constexpr bool operator==(Money, Money) = default;

    // Within a total the sum of two amounts of at most kMostCents cannot wrap; MoneyTotal
    // refuses one beyond what money can be.
    friend constexpr Money operator+(Money a, Money b) { return Money(a.cents_ + b.cents_); }
    friend constexpr Money operator-(Money a, Money b) { return Money(a.cents_ - b.cents_); }
    constexpr Money operator-() const { return Money(-cents_); }
    constexpr Money& operator+=(Money other) { cents_ += other.cents_; return *this; }
    constexpr Money& operator-=(Money other) { cents_ -= other.cents_; return *this; }

private:
    constexpr explicit Money(std::int64_t cents) : cents_(cents) {}
    std::int64_t cents_ = 0;
};

// A figure as money is shown: "," every three digits from the right, two decimals unless the
// value is whole: 1234 gives "1,234", -123456 "-123,456", 999.999 "1,000.00", 12.5 "12.50". A
// value that rounds to zero is never written with a minus ("-0.00" is "0.00"). Money::text is
// this of the amount; what is not money (a rate, a figure the client cannot hold) is shown so.
QString amountText(double x);

// The shown text of a reply's amount: Money::text, or, for a value the client cannot hold, the
// figure's own text form, without separators ("NaN", "Infinity", "1e+300").
QString moneyText(const Json& value);

// A total that refuses to pass what money can be: once an addend or the sum is beyond
// kMostCents either way, the total is none, never a wrapped or rounded figure.
class MoneyTotal {
public:
    void add(Money amount);
    void add(std::optional<Money> amount);  // none: the total is none
    std::optional<Money> sum() const;

private:
    std::int64_t cents_ = 0;
    bool beyond_ = false;
};

}  // namespace zorvane
