#pragma once
// The messages pages in the table of record pages: one row per page (see record_page.h).

#include "features/admin/record_pages/record_page.h"

#include <QList>

namespace zorvane::testing {

inline QList<RecordPage> messagesPages()
{
    return {
        {.name = "Send Public Message",
         .location = "/messages/public",
         .title = "Send Public Message",
         .list = "messages/public-contacts"},
        {.name = "Sent Messages", .location = "/messages/history", .title = "Sent Messages", .list = "messages/history"},
    };
}

}  // namespace zorvane::testing
