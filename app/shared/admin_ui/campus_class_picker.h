#pragma once
// The campus drop-down, and optionally the class drop-down of that campus, at the top of the
// fee and staff-rating forms.

#include "core/endpoints/admin_api.h"
#include "core/models/admin_models.h"
#include "core/models/student_models.h"
#include "shared/admin_ui/page_start.h"

#include <QList>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace zorvane {

class ChoiceFailure;
class PickDropdown;

class CampusClassPicker : public QWidget {
    Q_OBJECT
public:
    using OnChanged = std::function<void(std::optional<qint64> campusId, std::optional<qint64> classId)>;

    static constexpr double kDropWidth = 220;
    static constexpr qint64 kAllClasses = -1;
    static const QString kAllClassesText;  // "All Classes"

    // `classId` -1 is all classes. With `showClass` the class-sections are read once when the
    // picker is first shown; a failed read says why under the class list, with "Try again". A picker that starts without a campus reports the first of
    // `campuses` (and all classes, or no class) once its first frame is on screen.
    CampusClassPicker(AdminApi api, QList<AdminCampus> campuses, std::optional<qint64> campusId,
                      std::optional<qint64> classId, OnChanged onChanged, bool showClass, bool allClasses,
                      QWidget* parent = nullptr);

    // The screen's pair, shown at once. Every reported pair is shown as well, so a screen
    // calls this only to choose from outside.
    void setValue(std::optional<qint64> campusId, std::optional<qint64> classId);
    std::optional<qint64> campusId() const { return campusId_; }
    std::optional<qint64> classId() const { return classId_; }

    const std::optional<ClassLookups>& lookups() const { return lookups_; }
    PickDropdown* campusDrop() const { return campusDrop_; }
    PickDropdown* classDrop() const { return classDrop_; }  // nullptr without showClass

protected:
    void start();

private:
    QCoro::Task<void> load();
    void report(std::optional<qint64> campusId, std::optional<qint64> classId);
    std::optional<qint64> classAfterCampusChange() const;
    void refresh();

    AdminApi api_;
    QList<AdminCampus> campuses_;
    std::optional<qint64> campusId_;
    std::optional<qint64> classId_;
    OnChanged onChanged_;
    bool showClass_;
    bool allClasses_;
    std::optional<ClassLookups> lookups_;
    PageStart pageStart_{this, [this] { start(); }};
    PickDropdown* campusDrop_;
    PickDropdown* classDrop_ = nullptr;
    ChoiceFailure* classFailure_ = nullptr;
};

}  // namespace zorvane
