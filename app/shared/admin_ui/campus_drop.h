#pragma once
// "Campus", the drop-down of the signed-in user's campuses that the staff, payroll, message,
// campus-services and settings screens share, and the user's first campus.

#include "shared/admin_ui/small_inputs.h"

#include <QWidget>

#include <optional>

namespace zorvane {

// "Campus": the signed-in user's campuses (id to name, in the order of the user's record),
// read once when the drop-down first enters a shell; no "all campuses" entry. Its span
// follows the width (up to 300 normal, up to 460 wide, wider full). Reports a pick through
// changed().
class CampusDrop : public PickDropdown {
    Q_OBJECT
public:
    static constexpr double kWidth = 240;

    explicit CampusDrop(std::optional<qint64> value = std::nullopt, double width = kWidth, QWidget* parent = nullptr);

    // Reads the campuses of the shell the drop-down is in (nothing outside one).
    void readCampuses();

protected:
    bool event(QEvent* event) override;

private:
    bool read_ = false;
};

// The id of the signed-in user's first campus; none outside a shell or without campuses.
std::optional<qint64> firstCampus(const QWidget* context);

}  // namespace zorvane
