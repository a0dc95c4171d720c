#pragma once
// Reading one record again by its id where the school has no read of one record, only a list
// read in parts: a month of a calendar, one subject's homework. The record is looked for part by
// part, the part it was shown in first, since another user may have moved it to another part
// (another day, another subject); a record no part lists is gone, and nothing is saved over it.

#include "core/models/json.h"

#include <QtGlobal>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace zorvane {

// The rows of part `at` of a list (0 the nearest, the part the record was shown in), or none
// past the last part. A part may be read only once the parts before it were (a walk that
// learns what follows as it goes).
using ListParts = std::function<QCoro::Task<std::optional<JsonRows>>(int at)>;

// A record found by its id: its row, and the part that lists it.
struct RowFound {
    int part = 0;
    Json row;
};

// The row with `id` in the first part that lists it, its parts read in turn; none when no part
// lists it. A failed read fails: a record that could not be read is not taken for gone.
QCoro::Task<std::optional<RowFound>> rowByIdIn(ListParts parts, qint64 id);

// As rowByIdIn, for the read again before a save: a record that no part lists throws the
// refusal kRecordGone, so that nothing is saved over it and it is never made again.
QCoro::Task<RowFound> recordByIdIn(ListParts parts, qint64 id);

}  // namespace zorvane
