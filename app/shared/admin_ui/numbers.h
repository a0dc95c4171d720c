#pragma once
// Money as the fee, payroll, accounts and message screens show it, typed numbers read back,
// and the whole cents in which every screen adds, compares and splits amounts.

#include "core/models/json.h"
#include "core/models/money.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace zorvane {

// A typed number: the text without white space at both ends read as a finite decimal literal
// (optional sign, digits, decimal point, exponent); none for anything else, the empty text,
// "NaN", "Infinity" and "1e999" included.
std::optional<double> typedNumber(const QString& text);

// A typed amount: as typedNumber once every "," is removed ("1,500.5" is 1500.5); none for an
// amount beyond what money can be (more than 2^53 cents, which a double no longer holds).
std::optional<double> amountOf(const QString& text);

// An amount field whose text is not blank and does not read as an amount: the screen refuses
// it under the field with "Enter a number" and sends nothing.
bool unreadableAmount(const QString& text);

// A typed amount, 0 for empty or unreadable text. Screens check unreadableAmount first, so
// the 0 of an unreadable text is never sent.
double numOf(const QString& s);

// ---- Money in whole cents ------------------------------------------------------------------
// Amounts are added, compared and split as whole cents: 1500.10 + 50.10 is 155020 cents, so
// "1550.20" typed back equals it, where the binary fractions would differ in the last bit.

// The amount rounded to whole cents (half away from zero); NaN, the infinities and amounts
// beyond what a double holds to the cent give 0. No such amount is meant to reach it: typed
// ones are refused by amountOf, and a reply's amounts that are counted are read with
// heldAmount, which fails the reply instead.
std::int64_t centsOf(double amount);

// An amount of a reply that is to be counted: the number, or TypeError (the reply cannot be
// read) for one the client cannot hold to the cent ("NaN", "Infinity", 1e300), so that it
// fails the load instead of counting as 0 in a total.
double heldAmount(const Json& value);

// Cents as an amount: 155020 gives 1550.2.
double fromCents(std::int64_t cents);

// A typed amount as a save sends it: in whole cents (numOf rounded half away from zero, "2.675"
// going as 2.68), 0 for empty or unreadable text. A total shown beside it adds the cents of what
// is sent, so that it is the total the school adds.
double sentAmount(const QString& text);

// A total of whole cents that refuses to pass what money can be (2^53 cents): once an addend
// or the sum is beyond it, the total is none, never a wrapped or rounded figure.
class CentsTotal {
public:
    void add(std::int64_t cents);
    std::optional<std::int64_t> cents() const;
    std::optional<double> amount() const;

private:
    std::int64_t sum_ = 0;
    bool beyond_ = false;
};

}  // namespace zorvane
