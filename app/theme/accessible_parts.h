#pragma once
// How a screen reader meets the controls whose reading Qt leaves short on this platform,
// installed with the keyboard's rules: a drop-down is read by its label with its value (Qt
// reads it by its current text alone on Linux, so "Male" would be heard without "Gender"); a
// day of the date picker is read with its month and year ("Monday 16 March 2026", not "16"); the
// date typed on the picker's days is an edit named "Date typed" with what it shows as its value.

#include <QList>
#include <QString>

class QAbstractButton;
class QTabBar;
class QWidget;

namespace zorvane::keys {

// Marks `tabs`, buttons of which the checked one chooses what a page shows below them (chips
// standing for tabs), as the tabs of `list`: each is read as a page tab, selected while it is
// checked, in a tab list named `name` (Qt reads a checkable button as a check box).
void markTabs(QWidget* list, const QString& name, const QList<QAbstractButton*>& tabs);

// Qt names a tab list by the tab it shows but does not tell when that changes, so a reader
// keeps the first tab's name: this tells it at each change.
void tellShownTab(QTabBar* bar);

// Sets what a reader reads of `widget` after its name (a field's error) and tells the reader
// when that changes: Qt does not, and a reader keeps what it read before.
void setDescription(QWidget* widget, const QString& description);

// Installs the interfaces once; later calls do nothing.
void installAccessibleParts();

}  // namespace zorvane::keys
