/*
 * Reads a list's parts in turn, each awaited before the next, until a row has the id; a second
 * function turns finding none into a thrown refusal.
 */
#include "shared/admin_ui/record_by_id.h"

#include "core/http/errors.h"
#include "shared/admin_ui/record_list.h"

#include <coroutine>
#include <utility>

namespace zorvane {

QCoro::Task<std::optional<RowFound>> rowByIdIn(ListParts parts, qint64 id)
{
    // Calling an empty std::function would throw std::bad_function_call.
    if (!parts)
        co_return std::nullopt;
    // A walk that never ends (a part that answers rows for every number) stops somewhere.
    constexpr int kMostParts = 1000;
    for (int at = 0; at < kMostParts; ++at) {
        const std::optional<JsonRows> rows = co_await parts(at);
        if (!rows)
            break;
        for (const Json& row : *rows)
            if (recordIdIn(row) == id)
                co_return RowFound{at, row};
    }
    co_return std::nullopt;
}

QCoro::Task<RowFound> recordByIdIn(ListParts parts, qint64 id)
{
    std::optional<RowFound> found = co_await rowByIdIn(std::move(parts), id);
    // An empty `parts` or a walk stopped after 1000 parts ends here too, not only a list read to
    // its end.
    if (!found)
        throw ApiException(kRecordGone);
    co_return std::move(*found);
}

}  // namespace zorvane
