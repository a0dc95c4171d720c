#pragma once
// The fees pages in the table of record pages: one row per page (see record_page.h).

#include "features/admin/record_pages/record_page.h"

#include "core/models/json_values.h"

#include <QList>
#include <QtTest>

namespace zorvane::testing {

inline QList<RecordPage> feesPages()
{
    return {
        {.name = "Notices", .location = "/notices", .title = "Notices", .field = "title"},
        {.name = "Fee Types",
         .location = "/fees/types",
         .title = "Fee Types",
         .list = "fees/types",
         .field = "typeName",
         .save = "fees/types",
         // The accountant rewrites the first fee type's notes while the office renames it.
         .otherUser = [](AdminApi api) -> QCoro::Task<void> {
             const Json types = co_await api.getMap("fees/types");
             Json type = rowsOf(types).at(0);
             type["notes"] = "Due by the 10th";
             co_await api.put("fees/types/" + asText(member(type, "id")), type);
         },
         .editField = "typeName",
         .bothKept = [](const Json& sent) { QCOMPARE(asText(member(sent, "notes")), QString("Due by the 10th")); }},
        // One field only: no second field for another user to change.
        {.name = "Fee Groups",
         .location = "/fees/groups",
         .title = "Fee Groups",
         .list = "fees/groups",
         .field = "feeGroupName",
         .save = "fees/groups"},
        // Its edit loads the row into the page's own form (its button then reads "Update"): the
        // page's own test has the two users.
        {.name = "Payment Methods",
         .location = "/fees/payment-methods",
         .title = "Fee payment Method",
         .list = "fees/payment-methods",
         .field = "paymentMethodName",
         .save = "fees/payment-methods"},
    };
}

}  // namespace zorvane::testing
