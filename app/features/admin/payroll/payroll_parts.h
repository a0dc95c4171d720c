#pragma once
// Pieces the payroll setup screens share: the list card that switches between the load
// error, the spinner and the table, and the texts of pay-head types.

#include "core/models/json.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace zorvane {

class GridTable;
class LoadBox;

// "Deduction" for a type below 1, "Addition" otherwise.
QString payTypeText(std::int64_t type);

// The body of a list card: a LoadBox over a GridTable with "No record found.".
struct PayrollList {
    LoadBox* box;
    GridTable* table;
};
PayrollList payrollList(const QStringList& headers);
// The error alone while one is set, else the spinner until rows have arrived, else the table.
void showPayrollList(const PayrollList& list, bool hasRows, const std::optional<QString>& error);

}  // namespace zorvane
