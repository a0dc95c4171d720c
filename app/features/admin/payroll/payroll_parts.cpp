#include "features/admin/payroll/payroll_parts.h"

#include "features/admin/staff/load_box.h"
#include "shared/admin_ui/grid_table.h"

namespace zorvane {

QString payTypeText(std::int64_t type)
{
    return type < 1 ? QStringLiteral("Deduction") : QStringLiteral("Addition");
}

PayrollList payrollList(const QStringList& headers)
{
    PayrollList list{new LoadBox, new GridTable(headers, QStringLiteral("No record found."))};
    list.box->showLoading();
    return list;
}

void showPayrollList(const PayrollList& list, bool hasRows, const std::optional<QString>& error)
{
    if (error)
        list.box->showError(*error);
    else if (!hasRows)
        list.box->showLoading();
    else
        list.box->showContent(list.table);
}

}  // namespace zorvane
