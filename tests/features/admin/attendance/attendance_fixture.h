#pragma once
// What the attendance screen tests share beyond the fee fixture: ticking lines of a table as
// the check boxes do, and reading the visible danger line.

#include "../fees/fee_setup_fixture.h"

#include "features/admin/attendance/attendance_mark_parts.h"

#include <QLabel>

namespace zorvane::attendance_test {

using namespace zorvane::fees_test;

inline void tick(GridTable* table, int row, bool on = true)
{
    auto* model = table->table()->tableView()->model();
    QVERIFY(model->setData(model->index(row, 0), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole));
}

inline void tickAll(GridTable* table) { table->table()->tableView()->header()->toggleCheckBox(); }

inline Json typesReply()
{
    return Json{{"items", Json::array({Json{{"id", 1}, {"name", "Present"}}, Json{{"id", "2"}, {"name", "Absent"}},
                                       Json{{"id", 3}, {"name", "Leave"}}})}};
}

}  // namespace zorvane::attendance_test
