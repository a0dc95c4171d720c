/*
 * Fills a monthly register with the salaries of one campus. The constructor hands the base class
 * the title and headings, fetch reads one page for a campus and month, and rowOf turns one salary
 * into cells with its edit, pay slip and delete actions.
 */
#include "features/admin/salaries/salary_register_screen.h"

#include "core/endpoints/hr_api.h"
#include "core/http/errors.h"
#include "core/models/json_values.h"
#include "core/models/money.h"
#include "shared/admin_ui/month_field.h"
#include "features/admin/router.h"
#include "shared/admin_ui/row_helpers.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/numbers.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/save.h"

#include <QPointer>

#include <coroutine>

namespace zorvane {

// The seven headings stand in the order of the cells that rowOf returns, so a column has to be
// added or moved in both places.
SalaryRegisterScreen::SalaryRegisterScreen(QWidget* parent)
    : MonthRegister(QStringLiteral("Monthly Salary Register"), QStringLiteral("Monthly Salary Register"),
                    {QStringLiteral("S.No"), QStringLiteral("Code"), QStringLiteral("Name"),
                     QStringLiteral("Salary Package"), QStringLiteral("Amount"), QStringLiteral("Paid"),
                     QStringLiteral("Action")},
                    parent)
{
}

// The API and the month key are taken by value, so the coroutine owns them while it waits for the
// reply.
QCoro::Task<Json> SalaryRegisterScreen::fetch(AdminApi api, qint64 campusId, QString monthKey, int page)
{
    Json reply = co_await api.hr().salaryRegister(campusId, monthKey, page);
    co_return reply;
}

std::vector<TableCell> SalaryRegisterScreen::rowOf(const Json& row, const QString& number, const Listed& listed)
{
    // The actions run on a later click, when the screen may be gone, so each tests this pointer.
    // They hold copies of the row and of the month and campus it was listed under, and do not
    // depend on a choice made since.
    const QPointer<SalaryRegisterScreen> self(this);
    // Only a JSON true counts as paid; a missing value or the text "true" shows as unpaid.
    const bool paid = member(row, "isPaid") == Json(true);
    // Edit and delete go by the salary's own "id", while the pay slip is found by "employeeId"
    // together with month and campus.
    std::vector<CellAction> actions{
        CellAction{.icon = QStringLiteral("edit_outlined"), .tooltip = QStringLiteral("Edit"),
                   .onTriggered = [self, row] {
                       if (self)
                           self->go(QStringLiteral("/hr/salary-register/") + QString::number(asInt(member(row, "id"))));
                   }},
        CellAction{.icon = QStringLiteral("receipt_long"), .tooltip = QStringLiteral("Pay slip"),
                   .onTriggered = [self, row, listed] {
                       if (self)
                           self->go(locationWith(
                               QStringLiteral("/hr/payslips"),
                               {{QStringLiteral("employee"), QString::number(asInt(member(row, "employeeId")))},
                                {QStringLiteral("month"), hrMonth(listed.month)},
                                {QStringLiteral("campus"), QString::number(listed.campusId)}}));
                   }},
        CellAction{.icon = QStringLiteral("delete_outline"), .tooltip = QStringLiteral("Delete"),
                   .onTriggered =
                       [self, row, listed] {
                           if (!self)
                               return;
                           // Captures nothing and gets the API and the id as arguments, so the
                           // deletion itself does not need the screen.
                           const Remove remove = [](AdminApi api, qint64 id) -> QCoro::Task<void> {
                               co_await api.hr().deleteSalary(id);
                           };
                           runDetached(self->deleteRow(
                               QStringLiteral("Are you sure to delete this record?"),
                               asText(member(row, "name")) + QStringLiteral(" - ") + monthLong(listed.month),
                               asInt(member(row, "id")), remove,
                               QStringLiteral("Selected record has been deleted successfully.")));
                       },
                   .color = ColorRole::DangerFg},
    };
    return {number, asText(member(row, "code")), asText(member(row, "name")), asText(member(row, "package")),
            moneyText(member(row, "amount")), TableCell::mark(paid),
            TableCell::actionsOf(std::move(actions))};
}

}  // namespace zorvane
