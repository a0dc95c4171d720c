#pragma once
// Finance: the amount text of the accounts landing page. The finance and homework endpoint
// group joins this file beside it.

#include <QString>

namespace zorvane {

// An amount as the accounts page shows it: no decimals when the amount is whole, otherwise
// two (rounded to the nearest, halves away from zero); "," between groups of three digits
// of the whole part; "-" in front only when the amount is below zero, so -0.0 gives "0" and
// -0.004 gives "-0.00". NaN gives "NaN", the infinities "Infinity" and "-Infinity"; amounts
// of 1e21 and more are written out in full digits.
QString money(double x);

}  // namespace zorvane
