#pragma once
// What a shown page offers that sends a change, named on the controls the kit's doors take (the
// save of a record editor, a record form or a form dialog; another action of an editor on its
// record; the load that shows what a searched record edits), so that a walk over the pages (the
// tests that press every save of the program through a lost answer) finds them on the page
// itself rather than in a list of its own. A row's actions are the cells' own (table_cells.h).

#include <QList>

#include <optional>

class QWidget;

namespace zorvane {

enum class DoorRole {
    Save,    // sends the record the page or dialog edits
    Action,  // sends another change of the same record (its delete, an import under the form)
    Load,    // reads what the page then edits (Search): sends nothing itself
};

// Names `control` as a door of `role`; the last role given stands.
void markDoor(QWidget* control, DoorRole role);
// The role `control` was named with; none for a control that is no door of the kit.
std::optional<DoorRole> doorRole(const QWidget* control);
// The doors of `role` within `area`, shown or not, in the order they were made.
QList<QWidget*> doorsIn(const QWidget* area, DoorRole role);

}  // namespace zorvane
