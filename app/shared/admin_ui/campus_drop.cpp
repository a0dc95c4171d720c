/*
 * Fills a drop-down with the campuses that campusesOf() finds for a widget, and gives callers the
 * id of the first one. The constructor tries to read them when it has a parent; after that,
 * parent-change and show events try again until a read finds some. From then on read_ stops these
 * automatic tries.
 */
#include "shared/admin_ui/campus_drop.h"

#include "core/endpoints/admin_api.h"
#include "core/models/admin_models.h"
#include "shared/admin_ui/scaffolding.h"

#include <QEvent>

namespace zorvane {

CampusDrop::CampusDrop(std::optional<qint64> value, double width, QWidget* parent)
    : PickDropdown(QStringLiteral("Campus"), width, parent)
{
    setValue(value);
    if (parent)
        readCampuses();
}

void CampusDrop::readCampuses()
{
    const QList<AdminCampus> campuses = campusesOf(this);
    // Before the first successful read an empty list leaves the items alone; after it, an explicit
    // call with an empty list empties them.
    if (campuses.isEmpty() && !read_)
        return;  // not in a shell yet: read when it gets there
    read_ = true;
    Items items;
    for (const AdminCampus& campus : campuses)
        items.append(std::make_pair(qint64(campus.id), campus.name));
    setItems(items);
}

bool CampusDrop::event(QEvent* event)
{
    if (!read_ && (event->type() == QEvent::ParentChange || event->type() == QEvent::Show))
        readCampuses();
    return PickDropdown::event(event);
}

std::optional<qint64> firstCampus(const QWidget* context)
{
    const QList<AdminCampus> campuses = campusesOf(context);
    if (campuses.isEmpty())
        return std::nullopt;
    return campuses.first().id;
}

}  // namespace zorvane
