#include "features/admin/fees/payment_methods_screen.h"

#include "core/endpoints/fee_setup_api.h"
#include "core/models/json_values.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/row_helpers.h"
#include "shared/admin_ui/save.h"

#include <coroutine>
#include <memory>

namespace zorvane {

namespace {

using CampusChoices = QList<std::pair<qint64, QString>>;

}  // namespace

RecordScreenConfig paymentMethodsConfig()
{
    RecordScreenConfig c;
    c.title = "Fee payment Method";
    c.createCardTitle = "Payment Method";
    c.listCardTitle = "Fee Payment Method List";
    c.savedMessage = "Information added to database successfully.";
    c.updatedMessage = "Saved";
    c.deletedMessage = "Deleted";
    c.editInForm = true;
    c.resetLabel = "Reset";
    // A new method after a save or a reset stays with the campus chosen last.
    c.keptOnReset = {"campusId"};
    // The campuses are the signed-in user's, read once when the form is first made.
    auto campuses = std::make_shared<CampusChoices>();
    c.initialValues = [campuses](QWidget* context, const Json&) {
        campuses->clear();
        for (const AdminCampus& campus : campusesOf(context))
            campuses->append({campus.id, campus.name});
        const Json first = campuses->isEmpty() ? Json(nullptr) : Json(campuses->first().first);
        return Json{{"campusId", first}, {"paymentMethodName", ""}, {"allowPartialPayment", false}};
    };
    // The name goes exactly as typed.
    c.createSpecs = [campuses](const Json&, const Json&) {
        return QList<FieldSpec>{
            {.key = "campusId", .label = "Campus", .kind = FieldKind::Choice, .options = *campuses, .width = 220},
            {.key = "paymentMethodName", .label = "Payment Method Name", .width = 280, .required = true,
             .maxLength = PaymentMethodsScreen::kNameLength, .untrimmed = true, .lengthCounter = true},
            {.key = "allowPartialPayment", .label = "Allow Partial Payment", .kind = FieldKind::Check, .width = 230},
        };
    };
    // A row without a campus loads campus 0, which the drop-down does not offer.
    c.editValues = [](const Json& row, const Json&) {
        return Json{{"campusId", asInt(member(row, "campusId"))},
                    {"paymentMethodName", asText(member(row, "paymentMethodName")).toStdString()},
                    {"allowPartialPayment", flagOf(row, "allowPartialPayment")}};
    };
    c.paged = false;
    c.pageLoader = [](PageApi api, QString, int, int) -> QCoro::Task<Json> {
        const JsonRows rows = co_await api->feeSetup().paymentMethods();
        co_return wholeList(rows);
    };
    c.columnHeaders = {"Description", "Allow Partial Payment", "Action"};
    c.rowCells = [](const Json& row, TableCell action) {
        const bool partial = flagOf(row, "allowPartialPayment");
        return std::vector<TableCell>{asText(member(row, "paymentMethodName")),
                                      TableCell::control([partial] { return tick(partial); }), action};
    };
    c.save = [](PageApi api, Json form, std::optional<qint64> id) -> QCoro::Task<void> {
        Json body = Json::object();
        body["paymentMethodName"] = member(form, "paymentMethodName");
        body["campusId"] = asInt(member(form, "campusId"));
        body["allowPartialPayment"] = member(form, "allowPartialPayment");
        FeeSetupApi fees = api->feeSetup();
        if (id)
            co_await fees.editPaymentMethod(*id, body);
        else
            co_await fees.addPaymentMethod(body);
    };
    c.del = [](PageApi api, qint64 id) -> QCoro::Task<void> { co_await api->feeSetup().deletePaymentMethod(id); };
    c.rowLabel = [](const Json& row) { return asText(member(row, "paymentMethodName")); };
    return c;
}

}  // namespace zorvane
