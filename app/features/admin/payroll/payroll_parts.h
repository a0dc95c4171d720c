#pragma once
// Pieces the payroll setup screens share: the texts of pay-head types.

#include <QString>

#include <cstdint>

namespace zorvane {

// "Deduction" for a type below 1, "Addition" otherwise.
QString payTypeText(std::int64_t type);

}  // namespace zorvane
