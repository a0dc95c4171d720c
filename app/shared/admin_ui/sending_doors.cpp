// The kit's doors named on their controls (sending_doors.h).
#include "shared/admin_ui/sending_doors.h"

#include <QVariant>
#include <QWidget>

namespace zorvane {

namespace {

constexpr char kDoorProperty[] = "zorvaneDoor";

}  // namespace

// The role is held as an int in a dynamic property, so a control needs no class of its own;
// marking again replaces it.
void markDoor(QWidget* control, DoorRole role)
{
    if (control)
        control->setProperty(kDoorProperty, int(role));
}

std::optional<DoorRole> doorRole(const QWidget* control)
{
    if (!control)
        return std::nullopt;
    const QVariant role = control->property(kDoorProperty);
    // An unset property reads as invalid, which keeps an unmarked control apart from a role whose
    // number is 0.
    if (!role.isValid())
        return std::nullopt;
    return DoorRole(role.toInt());
}

// Looks through descendants at every depth, but not at `area` itself.
QList<QWidget*> doorsIn(const QWidget* area, DoorRole role)
{
    QList<QWidget*> doors;
    if (!area)
        return doors;
    for (QWidget* control : area->findChildren<QWidget*>())
        if (doorRole(control) == role)
            doors << control;
    return doors;
}

}  // namespace zorvane
