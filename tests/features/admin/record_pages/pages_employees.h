#pragma once
// The employees pages in the table of record pages: one row per page (see record_page.h).

#include "features/admin/record_pages/record_page.h"

#include <QList>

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
        // The active rating loads with the page; a student's rate is filed under it.
        {.name = "Rating Entry",
         .location = "/hr/rating-entry",
         .title = "Rating Entry",
         .list = "ratings/active",
         .field = "regNo",
         .save = "ratings/rate",
         .fill = {"rate=4"}},
        // Ratings are filed and deleted, never edited.
        {.name = "Rating Master",
         .location = "/hr/rating-master",
         .title = "Rating Master Entry",
         .list = "ratings",
         .field = "description",
         .save = "ratings"},
    };
}

}  // namespace zorvane::testing
