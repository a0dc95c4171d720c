#pragma once
// Money as the fee, payroll and message screens show it, and typed amounts read back.

#include <QString>

namespace zorvane {

// Thousands separators from the right; two decimals unless the value is whole:
// 1234 gives "1,234", -123456 "-123,456", 999.999 "1,000.00", 12.5 "12.50".
QString amountText(double x);

// A typed amount: white space at both ends and every "," removed, then read as a decimal
// literal (optional sign, digits, decimal point, exponent). Unreadable text gives 0.
double numOf(const QString& s);

}  // namespace zorvane
