#pragma once
// The fees pages in the table of record pages: one row per page (see record_page.h).

#include "features/admin/record_pages/record_page.h"

#include <QList>

namespace zorvane::testing {

inline QList<RecordPage> feesPages()
{
    return {};
}

}  // namespace zorvane::testing
