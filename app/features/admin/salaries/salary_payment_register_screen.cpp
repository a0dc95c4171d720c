/*
 * Fills in the parts of a monthly register that are particular to salary payments: its titles and
 * columns, the request for one page of a campus and month, and the turning of each record into
 * cells. MonthRegister is given these through the constructor and two overrides. The row actions
 * lead back to it through go() and deleteRow().
 */
#include "features/admin/salaries/salary_payment_register_screen.h"

#include "core/endpoints/hr_api.h"
#include "core/http/errors.h"
#include "core/models/json_values.h"
#include "core/models/money.h"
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

// The headings stand in the order of the cells that rowOf() returns, seven of each; a column added
// here needs its cell there.
SalaryPaymentRegisterScreen::SalaryPaymentRegisterScreen(QWidget* parent)
    : MonthRegister(QStringLiteral("Salary Payment Register"), QStringLiteral("Search Criteria"),
                    {QStringLiteral("S.No"), QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Date"),
                     QStringLiteral("Type"), QStringLiteral("Amount"), QStringLiteral("Action")},
                    parent)
{
}

QCoro::Task<Json> SalaryPaymentRegisterScreen::fetch(AdminApi api, qint64 campusId, QString monthKey, int page)
{
    Json reply = co_await api.hr().salaryPayments(campusId, monthKey, page);
    co_return reply;
}

// The actions copy the record and hold a guarded pointer, so they can be triggered after the row
// is replaced and do nothing once the screen is gone.
std::vector<TableCell> SalaryPaymentRegisterScreen::rowOf(const Json& row, const QString& number, const Listed&)
{
    const QPointer<SalaryPaymentRegisterScreen> self(this);
    // Only a JSON true counts as an advance; a missing value or the text "true" is listed as a
    // regular payment.
    const bool advance = member(row, "advance") == Json(true);
    std::vector<CellAction> actions{
        CellAction{.icon = QStringLiteral("edit_outlined"), .tooltip = QStringLiteral("Edit"),
                   .onTriggered = [self, row] {
                       if (self)
                           self->go(QStringLiteral("/hr/payments/") + QString::number(asInt(member(row, "id")))
                                    + QStringLiteral("/edit"));
                   }},
        CellAction{.icon = QStringLiteral("delete_outline"), .tooltip = QStringLiteral("Delete"),
                   .onTriggered =
                       [self, row] {
                           if (!self)
                               return;
                           // Captures nothing: the api and the id are handed in when the deletion
                           // is carried out.
                           const Remove remove = [](AdminApi api, qint64 id) -> QCoro::Task<void> {
                               co_await api.hr().deleteSalaryPayment(id);
                           };
                           runDetached(self->deleteRow(
                               QStringLiteral("Are you sure to delete this record."),
                               asText(member(row, "name")) + QStringLiteral(" - voucher ") + asText(member(row, "voucherNo")),
                               asInt(member(row, "id")), remove, QStringLiteral("Payment deleted.")));
                       },
                   .color = ColorRole::DangerFg},
    };
    return {number, asText(member(row, "code")), asText(member(row, "name")), dmyTime(member(row, "date")),
            advance ? QStringLiteral("Advance Payment") : QStringLiteral("Regular payment"),
            moneyText(member(row, "amount")), TableCell::actionsOf(std::move(actions))};
}

}  // namespace zorvane
