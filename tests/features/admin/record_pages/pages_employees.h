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
