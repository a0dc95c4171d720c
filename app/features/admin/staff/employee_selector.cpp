/*
 * Lets the user choose a campus and one of its employees. A pick is not stored here: it goes out
 * through changed, and the owner hands the accepted pair back through setChoice, which updates
 * both lists and loads the employees when the campus is a new one. Loading begins with the first
 * show, and a ticket from serial_ decides whether a reply still counts. A failed load empties the
 * employee list and shows a message whose retry repeats the last request.
 */
#include "features/admin/staff/employee_selector.h"

#include "core/endpoints/hr_api.h"
#include "core/models/json_values.h"
#include "features/admin/staff/campus_drop.h"
#include "shared/admin_ui/first_paint.h"
#include "shared/admin_ui/status_lines.h"

#include <QBoxLayout>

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
    failure_ = new ChoiceFailure([this] {
        if (lastLoad_)
            load(*lastLoad_);
    });
    failure_->setObjectName(QStringLiteral("employeesError"));
    grid->addWidget(failure_, FormSpan::Full);
    employee_->setValue(employeeId);

    // A new campus goes out without an employee, because the one chosen before belongs to the old
    // campus's list.
    connect(campus_, &PickDropdown::changed, this, [this](qint64 id) { Q_EMIT changed(id, std::nullopt); });
    connect(employee_, &PickDropdown::changed, this, [this](qint64 id) { Q_EMIT changed(campusId_, id); });
}

void EmployeeSelector::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!started_) {
        // Set before start() so that later shows do not load again. Until then setChoice only
        // stores its values, and start() loads whichever campus is stored by that time.
        started_ = true;
        start();
    }
}

void EmployeeSelector::start()
{
    campus_->readCampuses();
    if (campusId_) {
        load(*campusId_);
        return;
    }
    // After the first frame rather than while the screen is being built.
    runAfterFirstPaint(this, [this] {
        // Nothing is loaded on this path. The owner is expected to answer changed with setChoice,
        // which then loads because started_ is already true.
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
    // Compared with the last campus asked for, not the last one stored: after campus 3 was loaded,
    // setChoice(3, 8) only moves the selection and sends no request.
    if (started_ && campusId && campusId != lastLoad_)
        load(*campusId);
}

void EmployeeSelector::load(qint64 campusId)
{
    // Kept when the request fails, so the retry knows which campus to ask for.
    lastLoad_ = campusId;
    runDetached(loadEmployees(campusId, serial_.next()));
}

QCoro::Task<void> EmployeeSelector::loadEmployees(qint64 campusId, std::uint64_t ticket)
{
    Alive<EmployeeSelector> self(this);
    // The coroutine works on its own copy, as the widget may be destroyed while the reply is
    // awaited.
    AdminApi api = api_;
    PickDropdown::Items items;
    std::optional<QString> failure;
    try {
        HrApi hr = api.hr();
        auto request = hr.employeePick(campusId);
        const JsonRows rows = co_await std::move(request);
        for (const Json& row : rows)
            items.append(employeeChoice(row));
    } catch (const std::exception& e) {
        failure = failureText(e);
    } catch (...) {
        failure = kGenericFailure;
    }
    const bool failed = failure.has_value();
    // A reply for a campus asked before the last one is dropped, failures included: they
    // must not empty the list of the later campus.
    if (!self || !self->serial_.isLatest(ticket))
        co_return;
    if (failure)
        self->failure_->setFailure(QStringLiteral("The employees could not be loaded. ") + *failure);
    else
        self->failure_->clear();
    self->employees_ = failed ? PickDropdown::Items() : items;
    self->employee_->setItems(self->employees_);
    // employeeId_ is read after the wait, so a choice made in the meantime is kept. Only when
    // there is none is the first employee proposed to the owner.
    if (!failed && !self->employeeId_ && !items.isEmpty())
        Q_EMIT self->changed(campusId, items.first().first);
}

}  // namespace zorvane
