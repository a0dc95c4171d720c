#include "features/admin/fees/payment_methods_screen.h"

#include "core/endpoints/fee_setup_api.h"
#include "core/models/fee_setup_records.h"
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
    using R = PaymentMethodRecord;
    // A new method after a save or a reset stays with the campus chosen last.
    c.keptOnReset = {keyOf(&R::campusId)};
    // The campuses are the signed-in user's, read once when the form is first made.
    auto campuses = std::make_shared<CampusChoices>();
    c.initialValues = [campuses](QWidget* context, const Json&) {
        campuses->clear();
        for (const AdminCampus& campus : campusesOf(context))
            campuses->append({campus.id, campus.name});
        Json values = formValues(R{}, {&R::campusId, &R::paymentMethodName, &R::allowPartialPayment});
        values[keyOf(&R::campusId)] = campuses->isEmpty() ? Json(nullptr) : Json(campuses->first().first);
        return values;
    };
    // The name goes exactly as typed.
    c.createSpecs = [campuses](const Json&, const Json&) {
        return QList<FieldSpec>{
            {.key = keyOf(&R::campusId), .label = "Campus", .kind = FieldKind::Choice, .options = *campuses, .width = 220},
            {.key = keyOf(&R::paymentMethodName), .label = "Payment Method Name", .width = 280, .required = true,
             .maxLength = PaymentMethodsScreen::kNameLength, .untrimmed = true},
            {.key = keyOf(&R::allowPartialPayment), .label = "Allow Partial Payment", .kind = FieldKind::Check,
             .width = 230},
        };
    };
    // A row without a campus loads campus 0, which the drop-down does not offer.
    c.editValues = [](const Json& row, const Json&) {
        return formValues(readRecord<R>(row), {&R::campusId, &R::paymentMethodName, &R::allowPartialPayment});
    };
    c.editWriter = typedEdit<R>;
    c.paged = false;
    c.pageLoader = [](PageApi api, QString, int, int) -> QCoro::Task<Json> {
        const JsonRows rows = co_await api->feeSetup().paymentMethods();
        co_return wholeList(rows);
    };
    c.columnHeaders = {"Description", "Allow Partial Payment", "Action"};
    c.rowCells = [](const Json& row, TableCell action) {
        const R method = readValues<R>(row);
        const bool partial = method.allowPartialPayment;
        return std::vector<TableCell>{method.paymentMethodName, TableCell::control([partial] { return tick(partial); }),
                                      action};
    };
    // The endpoint takes the name, the campus (a whole number) and the flag, each as the form or
    // the record gives it.
    c.save = [](PageApi api, Json form, std::optional<qint64> id) -> QCoro::Task<void> {
        const R method = readRecord<R>(form);
        Json body = writeMembers(method, {&R::paymentMethodName, &R::campusId, &R::allowPartialPayment});
        body[keyOf(&R::campusId)] = method.campusId.value_or(0);
        FeeSetupApi fees = api->feeSetup();
        if (id)
            co_await fees.editPaymentMethod(*id, body);
        else
            co_await fees.addPaymentMethod(body);
    };
    c.del = [](PageApi api, qint64 id) -> QCoro::Task<void> { co_await api->feeSetup().deletePaymentMethod(id); };
    c.rowLabel = [](const Json& row) { return readValues<R>(row).paymentMethodName; };
    return c;
}

}  // namespace zorvane
