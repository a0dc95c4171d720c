#pragma once
// The settings pages in the table of record pages: one row per page (see record_page.h).

#include "features/admin/record_pages/record_page.h"

#include <QList>

namespace zorvane::testing {

inline QList<RecordPage> settingsPages()
{
    return {
        // The first tab of the configuration ("General"): the minutes after which a student is
        // marked absent.
        {.name = "Settings",
         .location = "/settings",
         .title = "Application Configuration",
         .field = "box-AbsentAfter",
         .saveMethod = "PUT",
         .save = "settings/general",
         .errorKey = "AbsentAfter"},
    };
}

}  // namespace zorvane::testing
