#pragma once
// What the accounts page tests share: the fee setup fixture (a shell over the fake server, the
// snacks, the table helpers) and the first request of a kind.

#include "../fees/fee_setup_fixture.h"

namespace zorvane::accounts_test {

using namespace zorvane::fees_test;

// A page of rows as the server answers a paged list.
inline Json pageReply(const Json& items, std::int64_t total)
{
    return Json{{"items", items}, {"total", total}};
}

// The rows of a page whose ids and names run from `first`.
inline Json numberedRows(int first, int count, const char* nameKey)
{
    Json items = Json::array();
    for (int i = first; i < first + count; ++i)
        items.push_back(Json{{"id", 100 + i}, {nameKey, "Row " + std::to_string(i)}});
    return items;
}

}  // namespace zorvane::accounts_test
