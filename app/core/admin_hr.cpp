/*
 * Joins year and month into one key; a date-time is first reduced to its date.
 */
#include "core/admin_hr.h"

#include "core/admin_q3.h"

namespace zorvane {

QString hrMonth(const QDate& date)
{
    return yearText(date.year()) + u'-' + two(date.month());
}

QString hrMonth(const QDateTime& date)
{
    return hrMonth(date.date());
}

}  // namespace zorvane
