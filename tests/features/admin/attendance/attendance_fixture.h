#pragma once
// What the attendance screen tests share beyond the page fixture: ticking lines of a table as
// the check boxes do, and a search that waits for its list.

#include "../fees/fee_setup_fixture.h"

#include "features/admin/attendance/attendance_mark_parts.h"
#include "support/next_load.h"

#include <QLabel>

namespace zorvane::attendance_test {

using namespace zorvane::fees_test;

inline void tick(GridTable* table, int row, bool on = true)
{
    auto* model = table->table()->tableView()->model();
    QVERIFY(model->setData(model->index(row, 0), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole));
}

inline void tickAll(GridTable* table) { table->table()->tableView()->header()->toggleCheckBox(); }

// Presses the page's Search and waits for the list it asks `endpoint` for, read into the page;
// the "… found." line it says goes from the messages.
template <typename Screen>
void searchList(Fixture& f, Screen* screen, const QByteArray& endpoint)
{
    const auto before = f.sent("GET", endpoint).size();
    testing::NextLoad next(screen->list()->editor());
    QTest::mouseClick(screen->searchButton(), Qt::LeftButton);
    QTRY_COMPARE(f.sent("GET", endpoint).size(), before + 1);
    QTRY_VERIFY(next.ended());
    QVERIFY(screen->list()->editor()->isLoaded());
    f.forgetFound();
}

inline Json typesReply()
{
    return Json{{"items", Json::array({Json{{"id", 1}, {"name", "Present"}}, Json{{"id", "2"}, {"name", "Absent"}},
                                       Json{{"id", 3}, {"name", "Leave"}}})}};
}

}  // namespace zorvane::attendance_test
