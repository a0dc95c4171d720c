#pragma once
// The campus and employee pair of drop-downs of the staff and payroll screens.

#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "core/support/async.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/small_inputs.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <utility>

namespace zorvane {

class CampusDrop;
class ChoiceFailure;

// A campus and an employee of it. Keeps no choice of its own: it reports every change
// through changed(), and the screen stores the pair and passes it back with setChoice().
//
// Without a campus, the user's first campus is reported once the selector has been shown.
// With one, the employees of that campus are loaded ("lookups/employees"); when no employee
// is chosen the first of them is reported. Only the reply of the last campus asked counts;
// a failed load empties the list and says why under it, with "Try again".
class EmployeeSelector : public QWidget {
    Q_OBJECT
public:
    static constexpr double kCampusWidth = 260;
    static constexpr double kEmployeeWidth = 320;

    EmployeeSelector(AdminApi api, std::optional<qint64> campusId, std::optional<qint64> employeeId,
                     double width = 260, QWidget* parent = nullptr);

    // The pair the screen holds now. A new campus loads its employees; a campus that becomes
    // none keeps the list.
    void setChoice(std::optional<qint64> campusId, std::optional<qint64> employeeId);
    std::optional<qint64> campusId() const { return campusId_; }
    std::optional<qint64> employeeId() const { return employeeId_; }

    // The employees shown as choices (id, name), in reply order.
    const PickDropdown::Items& employees() const { return employees_; }
    CampusDrop* campusDrop() const { return campus_; }
    PickDropdown* employeeDrop() const { return employee_; }
    double width() const { return width_; }

Q_SIGNALS:
    void changed(std::optional<qint64> campusId, std::optional<qint64> employeeId);

private:
    void start();
    void load(qint64 campusId);
    QCoro::Task<void> loadEmployees(qint64 campusId);

    AdminApi api_;
    std::optional<qint64> campusId_;
    std::optional<qint64> employeeId_;
    double width_;
    CampusDrop* campus_;
    PickDropdown* employee_;
    ChoiceFailure* failure_;
    PickDropdown::Items employees_;
    std::optional<qint64> lastLoad_;
    PageStart pageStart_{this, [this] { start(); }};
};

// One employee row of "lookups/employees" as a choice: "id" through asInt, "name" through
// asText ("" when it is missing or null).
std::pair<qint64, QString> employeeChoice(const Json& row);

}  // namespace zorvane
