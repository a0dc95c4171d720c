#pragma once
// The accounts pages in the table of record pages: one row per page (see record_page.h).

#include "features/admin/record_pages/record_page.h"

#include "core/models/json_values.h"

#include <QList>
#include <QtTest>

namespace zorvane::testing {

inline QList<RecordPage> accountsPages()
{
    return {
        {.name = "Account Group",
         .location = "/accounts/groups",
         .title = "Account Group",
         .list = "accounts/groups",
         .field = "accountGroupName",
         .save = "accounts/groups",
         .editRow = 6,
         // The accountant notes "Cash-in-Hand" (the first group the school may change) while
         // the office renames it.
         .otherUser = [](AdminApi api) -> QCoro::Task<void> {
             Json group = co_await api.getMap("accounts/groups/7");
             group["narration"] = "Petty cash";
             co_await api.put("accounts/groups/7", group);
         },
         .editField = "accountGroupName",
         .bothKept = [](const Json& sent) { QCOMPARE(asText(member(sent, "narration")), QString("Petty cash")); }},
    };
}

}  // namespace zorvane::testing
