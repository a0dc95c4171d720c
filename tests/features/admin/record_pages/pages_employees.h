#pragma once
// The employees pages in the table of record pages: one row per page (see record_page.h).

#include "features/admin/record_pages/record_page.h"

#include <QList>
#include <QtTest>

namespace zorvane::testing {

inline QList<RecordPage> employeesPages()
{
    return {
        // The register of a campus, paged by the school; Search and the campus start it over.
        {.name = "Employee Register",
         .location = "/hr/employees",
         .title = "Employee Register",
         .list = "staff",
         .paged = true,
         .prepare = copiesOfFirst("staff", "name")},
        // A staff record in eight cards; the other user changes the address meanwhile.
        {.name = "Edit Employee",
         .location = "/hr/employees/1/edit",
         .title = "Edit Employee",
         .field = "name",
         .saveMethod = "PUT",
         .save = "staff/1",
         .openEdit = [](QWidget*) {},
         .otherUser = [](AdminApi api, QueryMap) -> QCoro::Task<void> {
             Json record = co_await api.getMap(QStringLiteral("staff/1"));
             record["address"] = "House 12, Street 4";
             co_await api.put(QStringLiteral("staff/1"), record);
         },
         .editField = "name",
         .bothKept = [](const Json& sent) { QCOMPARE(sent.value("address", std::string()), std::string("House 12, Street 4")); },
         .record = "staff/1"},
        // The active rating loads with the page; a student's rate is filed under it.
        {.name = "Rating Entry",
         .location = "/hr/rating-entry",
         .title = "Rating Entry",
         .list = "ratings/active",
         .field = "regNo",
         .save = "ratings/rate",
         .fill = {"regNo=GVS-2041", "rate=4"}},
        // Ratings are filed and deleted, never edited.
        {.name = "Rating Master",
         .location = "/hr/rating-master",
         .title = "Rating Master Entry",
         .list = "ratings",
         .field = "description",
         .save = "ratings",
         .refused = true},
    };
}

}  // namespace zorvane::testing
