#pragma once
// The payroll pages in the table of record pages: one row per page (see record_page.h).

#include "features/admin/record_pages/record_page.h"

#include "core/models/json_values.h"

#include <QList>
#include <QtTest>

namespace zorvane::testing {

inline QList<RecordPage> payrollPages()
{
    return {
        // A bonus or deduction typed for an employee's month.
        {.name = "Bonus/Deduction", .location = "/hr/bonus", .title = "Bonus/Deduction", .field = "amount"},
        {.name = "Pay Heads",
         .location = "/hr/payheads",
         .title = "Pay Head",
         .list = "payroll/payheads",
         .field = "name",
         .save = "payroll/payheads",
         // The accountant notes the first pay head while the office renames it.
         .otherUser = [](AdminApi api) -> QCoro::Task<void> {
             const Json heads = co_await api.getMap("payroll/payheads");
             Json head = rowsOf(heads).at(0);
             head["narration"] = "Paid monthly";
             co_await api.put("payroll/payheads/" + asText(member(head, "id")), head);
         },
         .editField = "name",
         .bothKept = [](const Json& sent) { QCOMPARE(asText(member(sent, "narration")), QString("Paid monthly")); }},
        {.name = "Designations",
         .location = "/hr/designation",
         .title = "Designation",
         .list = "designations",
         .field = "name",
         .save = "designations",
         // One user raises the first designation's advance amount while the other renames it.
         .otherUser = [](AdminApi api) -> QCoro::Task<void> {
             const Json designations = co_await api.getMap("designations");
             Json designation = rowsOf(designations).at(0);
             designation["advanceAmount"] = 65000.0;
             co_await api.put("designations/" + asText(member(designation, "id")), designation);
         },
         .editField = "name",
         .bothKept = [](const Json& sent) { QCOMPARE(asNum(member(sent, "advanceAmount")), 65000.0); }},
    };
}

}  // namespace zorvane::testing
