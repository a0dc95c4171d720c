#include "shared/admin_ui/employee_selector.h"

#include "core/endpoints/hr_api.h"
#include "core/models/json_values.h"
#include "shared/admin_ui/campus_drop.h"
#include "shared/admin_ui/first_paint.h"
#include "shared/admin_ui/status_lines.h"

#include <QBoxLayout>
#include <QPointer>

namespace zorvane {

std::pair<qint64, QString> employeeChoice(const Json& row)
{
    return {asInt(member(row, "id")), asText(member(row, "name"))};
}

EmployeeSelector::EmployeeSelector(AdminApi api, std::optional<qint64> campusId, std::optional<qint64> employeeId,
                                   double width, QWidget* parent)
    : QWidget(parent),
      api_(std::move(api)),
      campusId_(campusId),
      employeeId_(employeeId),
      width_(width),
      campus_(new CampusDrop(campusId, kCampusWidth)),
      employee_(new PickDropdown(QStringLiteral("Employee"), kEmployeeWidth))
{
    auto* grid = new FormGrid(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setMinCellWidth(FormGrid::kDefaultMinCellWidth);
    grid->addWidget(campus_);
    grid->addWidget(employee_);
    // Its "Try again" reads the employees of the last campus asked once more.
    failure_ = new ChoiceFailure;
    failure_->setObjectName(QStringLiteral("employeesError"));
    grid->addWidget(failure_, FormSpan::Full);
    employee_->setValue(employeeId);

    connect(campus_, &PickDropdown::changed, this, [this](qint64 id) { Q_EMIT changed(id, std::nullopt); });
    connect(employee_, &PickDropdown::changed, this, [this](qint64 id) { Q_EMIT changed(campusId_, id); });
}

void EmployeeSelector::start()
{
    campus_->readCampuses();
    if (campusId_) {
        load(*campusId_);
        return;
    }
    // After the first frame rather than while the screen is being built; the employees of the
    // first campus are on their way meanwhile.
    if (firstCampus(this))
        failure_->setLoading();
    runAfterFirstPaint(this, [this] {
        if (const std::optional<qint64> first = firstCampus(this))
            Q_EMIT changed(*first, employeeId_);
    });
}

void EmployeeSelector::setChoice(std::optional<qint64> campusId, std::optional<qint64> employeeId)
{
    campusId_ = campusId;
    employeeId_ = employeeId;
    campus_->setValue(campusId);
    employee_->setValue(employeeId);
    if (pageStart_.started() && campusId && campusId != lastLoad_)
        load(*campusId);
}

void EmployeeSelector::load(qint64 campusId)
{
    lastLoad_ = campusId;
    // The employees of the campus before are none of this one's: none is offered until its
    // own have come (or failed to).
    employees_.clear();
    employee_->setItems(employees_);
    runDetached(loadEmployees(campusId));
}

QCoro::Task<void> EmployeeSelector::loadEmployees(qint64 campusId)
{
    const QPointer<EmployeeSelector> self(this);
    const AdminApi api = api_;
    // Only the latest campus asked has the say; a failure says why under the list.
    const ChoiceFailure::Read read = [self, api, campusId]() -> QCoro::Task<std::function<void()>> {
        AdminApi local = api;
        const JsonRows rows = co_await local.hr().employeePick(campusId);
        PickDropdown::Items items;
        for (const Json& row : rows)
            items.append(employeeChoice(row));
        co_return [self, campusId, items] {
            if (!self)
                return;
            self->employees_ = items;
            self->employee_->setItems(items);
            if (!self->employeeId_ && !items.isEmpty())
                Q_EMIT self->changed(campusId, items.first().first);
        };
    };
    const QString prefix = QStringLiteral("The employees could not be loaded. ");
    co_await failure_->load(read, prefix);
}

}  // namespace zorvane
