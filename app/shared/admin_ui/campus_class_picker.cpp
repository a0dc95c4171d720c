/*
 * Holds a campus id and a class id and mirrors them in one or two drop-downs. A choice made in
 * either goes through report(), which stores the pair, redraws through setValue() and then tells
 * the screen. The class list comes from lookups that load() fetches later, so refresh() rebuilds
 * the drop-downs from the members whenever the pair or the lookups change.
 */
#include "shared/admin_ui/campus_class_picker.h"

#include "core/support/async.h"
#include "shared/admin_ui/first_paint.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/status_lines.h"

#include <QPointer>

namespace zorvane {

const QString CampusClassPicker::kAllClassesText = QStringLiteral("All Classes");

CampusClassPicker::CampusClassPicker(AdminApi api, QList<AdminCampus> campuses, std::optional<qint64> campusId,
                                     std::optional<qint64> classId, OnChanged onChanged, bool showClass,
                                     bool allClasses, QWidget* parent)
    : QWidget(parent), api_(std::move(api)), campuses_(std::move(campuses)), campusId_(campusId), classId_(classId),
      onChanged_(std::move(onChanged)), showClass_(showClass), allClasses_(allClasses),
      campusDrop_(new PickDropdown(QStringLiteral("Campus"), kDropWidth))
{
    auto* grid = new FormGrid(this);
    grid->setMinCellWidth(FormGrid::kDefaultMinCellWidth);
    grid->addWidget(campusDrop_);
    // A class belongs to its campus, so a new campus discards the chosen class; a new class,
    // below, keeps the campus.
    connect(campusDrop_, &PickDropdown::changed, this, [this](qint64 id) { report(id, classAfterCampusChange()); });
    if (showClass_) {
        classDrop_ = new PickDropdown(QStringLiteral("Class"), kDropWidth);
        grid->addWidget(classDrop_);
        connect(classDrop_, &PickDropdown::changed, this, [this](qint64 id) { report(campusId_, id); });
        classFailure_ = new ChoiceFailure([this] { runDetached(load()); });
        grid->addWidget(classFailure_, FormSpan::Full);
    }
    if (!campusId_ && !campuses_.isEmpty()) {
        const qint64 first = campuses_.first().id;
        // The id is captured by value and reported later, so onChanged_ isn't called while the
        // screen is still constructing the picker.
        runAfterFirstPaint(this, [this, first] { report(first, classAfterCampusChange()); });
    }
    refresh();
}

// The class to start with under a new campus: kAllClasses where that entry is offered, otherwise
// none.
std::optional<qint64> CampusClassPicker::classAfterCampusChange() const
{
    return allClasses_ ? std::optional<qint64>(kAllClasses) : std::nullopt;
}

void CampusClassPicker::start()
{
    // load() hands over classFailure_, which exists just when showClass_ is set.
    if (showClass_)
        runDetached(load());
}

QCoro::Task<void> CampusClassPicker::load()
{
    // The class list offers what it has without them, and says why.
    const QPointer<CampusClassPicker> self(this);
    // Copied into the coroutine's frame, so the request doesn't depend on a picker that may be
    // destroyed meanwhile.
    const AdminApi api = api_;
    const std::function<void(const ClassLookups&)> show = [self](const ClassLookups& loaded) {
        if (!self)
            return;
        self->lookups_ = loaded;
        self->refresh();
    };
    co_await loadClassLookups(classFailure_, api, show);
}

// Doesn't call onChanged_, so a screen can set the pair, even from inside its own callback,
// without starting a loop.
void CampusClassPicker::setValue(std::optional<qint64> campusId, std::optional<qint64> classId)
{
    campusId_ = campusId;
    classId_ = classId;
    refresh();
}

void CampusClassPicker::report(std::optional<qint64> campusId, std::optional<qint64> classId)
{
    // Stored first, so campusId() and classId() already give the new pair when the callback asks.
    setValue(campusId, classId);
    if (onChanged_)
        onChanged_(campusId, classId);
}

void CampusClassPicker::refresh()
{
    PickDropdown::Items campusItems;
    for (const AdminCampus& campus : campuses_)
        campusItems.append({campus.id, campus.name});
    campusDrop_->setItems(campusItems);
    campusDrop_->setValue(campusId_);

    if (!classDrop_)
        return;
    PickDropdown::Items items;
    if (allClasses_)
        items.append({kAllClasses, kAllClassesText});
    // Until the lookups have arrived and a campus is chosen, the list holds "All Classes" at most.
    if (lookups_ && campusId_) {
        // A class with several sections stands once, where its first section does.
        ClassLookups ofCampus;
        // Filtering comes before classes(), so sections are merged within the chosen campus alone.
        for (const ClassSectionOption& option : lookups_->classSections)
            if (option.campusId == *campusId_)
                ofCampus.classSections.append(option);
        for (const auto& [id, name] : ofCampus.classes())
            items.append({id, name});
    }
    classDrop_->setItems(items);
    // classId_ is passed on even if its class isn't listed yet; refresh() runs again once the
    // lookups are in.
    classDrop_->setValue(classId_);
}

}  // namespace zorvane
