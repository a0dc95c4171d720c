#pragma once
// Typed numbers that are not money (counts, marks, capacities). Money, typed or read from a
// reply, is core/models/money.h, whose amountText this header brings for the screens that
// show a figure as money is shown.

#include "core/models/money.h"

#include <QString>

#include <optional>

namespace zorvane {

// A typed number: the text without white space at both ends read as a finite decimal literal
// (optional sign, digits, decimal point, exponent); none for anything else, the empty text,
// "NaN", "Infinity" and "1e999" included. A typed amount is read by Money::typed.
std::optional<double> typedNumber(const QString& text);

}  // namespace zorvane
