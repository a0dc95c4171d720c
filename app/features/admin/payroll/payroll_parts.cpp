/*
 * Words a numeric pay-head type for display; 0 counts as deduction.
 */
#include "features/admin/payroll/payroll_parts.h"

namespace zorvane {

QString payTypeText(std::int64_t type)
{
    return type < 1 ? QStringLiteral("Deduction") : QStringLiteral("Addition");
}

}  // namespace zorvane
