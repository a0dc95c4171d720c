#pragma once
// Small pieces of the staff tables and pages: row icon buttons, serial numbers, section
// headings, and the date texts of staff lists.

#include "core/models/json.h"

#include <QList>
#include <QString>

#include <functional>

class QLabel;
class QToolButton;
class QWidget;

namespace zorvane {

// A compact icon button (icon 19) with a tooltip; without an action it is disabled.
QToolButton* iconAction(const QString& tooltip, const QString& icon, std::function<void()> onPressed = {});
// The icon buttons of a table row side by side, as wide as they need.
QWidget* rowActions(const QList<QWidget*>& children);
// The one-based serial of a row: index + offset + 1 (offset: the rows on earlier pages).
QString serial(int index, int offset = 0);
// A heading at size 17, bold, with 18 above and 8 below.
QLabel* sectionTitle(const QString& text);
// A flag of a row: set only when the value is the JSON true.
bool flagOf(const Json& row, const char* key);

// ---- Date texts ----------------------------------------------------------------------------------
// Each takes a server value and reads its text form as an ISO-8601 date or date-time, the
// day and time as the server wrote them (no zone conversion); a missing or unreadable value
// gives "".

// "dd/MM/yyyy".
QString dateText(const Json& value);
// "dd/MM/yyyy hh:mm AM" on a 12-hour clock (hours 0 and 12 show as 12).
QString dmyTime(const Json& value);
// "09 Jan 2024".
QString dateLong(const Json& value);

}  // namespace zorvane
