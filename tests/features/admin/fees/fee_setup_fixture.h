#pragma once
// What the fee setup screen tests share: the page fixture (a shell over the fake server with a
// signed-in user of two campuses, a window that records the messages said, the school's
// classes for the campus and class pickers, and ways to reach the table's buttons and cells).

#include "support/page_fixture.h"

namespace zorvane::fees_test {

using namespace zorvane::testing;
using Fixture = testing::PageFixture;

}  // namespace zorvane::fees_test
