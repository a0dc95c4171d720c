#pragma once
// The payroll pages in the table of record pages: one row per page (see record_page.h).

#include "features/admin/record_pages/record_page.h"

#include <QList>

namespace zorvane::testing {

inline QList<RecordPage> payrollPages()
{
    return {
        // A bonus or deduction typed for an employee's month.
        {.name = "Bonus/Deduction", .location = "/hr/bonus", .title = "Bonus/Deduction", .field = "amount"},
    };
}

}  // namespace zorvane::testing
