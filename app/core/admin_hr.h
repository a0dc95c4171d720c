#pragma once
// Staff and payroll: the month key of payroll, fee-slip and message endpoints. The staff
// and payroll endpoint group joins this file beside it.

#include <QDate>
#include <QDateTime>
#include <QString>

namespace zorvane {

// "yyyy-MM" from the date's own year and month (year padded to four digits); day, time and
// time zone are ignored: March 2025 gives "2025-03".
QString hrMonth(const QDate& date);
QString hrMonth(const QDateTime& date);

}  // namespace zorvane
