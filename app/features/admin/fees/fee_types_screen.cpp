#include "features/admin/fees/fee_types_screen.h"

#include "core/endpoints/fee_setup_api.h"
#include "core/models/json_values.h"
#include "shared/admin_ui/field_refusals.h"
#include "shared/admin_ui/row_helpers.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/save.h"

#include <coroutine>

namespace zorvane {

// ---- FeeTypeForm ------------------------------------------------------------------------------

FieldErrors FeeTypeForm::refusal() const
{
    return numberRefusal(QStringLiteral("sortOrder"), sortOrder, readsAsNumber(sortOrder));
}

Json FeeTypeForm::body() const
{
    Json body = Json::object();
    const std::optional<std::int64_t> whole = intFromText(sortOrder.trimmed().toStdString());
    body["sortOrder"] = whole ? Json(*whole) : Json(nullptr);
    body["typeName"] = typeName.trimmed().toStdString();
    body["notes"] = notes.trimmed().toStdString();
    body["allowDiscount"] = allowDiscount;
    body["isOptional"] = isOptional;
    return body;
}

// ---- The screen -------------------------------------------------------------------------------

RecordScreenConfig feeTypesConfig()
{
    RecordScreenConfig c;
    c.title = "Fee Types";
    c.createCardTitle = "Fee Type Creation";
    c.listCardTitle = "Fee Type List";
    c.editDialogTitle = "Edit Fee Type";
    c.editCancelLabel = "Close";
    c.savedMessage = "Information added to database successfully.";
    c.updatedMessage = "Saved";
    c.deletedMessage = "Deleted";
    c.initialValues = [](QWidget*, const Json&) {
        return Json{{"sortOrder", ""}, {"typeName", ""}, {"notes", ""}, {"allowDiscount", false}, {"isOptional", false}};
    };
    c.createSpecs = [](const Json&, const Json&) {
        return QList<FieldSpec>{
            {.key = "sortOrder", .label = "Sort order:", .kind = FieldKind::Number, .width = 130},
            {.key = "typeName", .label = "Fee Type Name:", .width = 260},
            {.key = "notes", .label = "Notes", .width = 320},
            {.key = "allowDiscount", .label = "Allow Discount", .kind = FieldKind::Check, .width = 200},
            {.key = "isOptional", .label = "Is Optional", .kind = FieldKind::Check, .width = 180},
        };
    };
    c.editSpecs = [](const Json&, const Json&) {
        return QList<FieldSpec>{
            {.key = "typeName", .label = "Fee Type:", .width = 420, .required = true},
            {.key = "sortOrder", .label = "Sorted order:", .kind = FieldKind::Number, .width = 420, .required = true},
            {.key = "notes", .label = "Note/Describtion:", .width = 420},
            {.key = "allowDiscount", .label = "AllowDiscount", .kind = FieldKind::Check, .width = 420},
            {.key = "isOptional", .label = "IsOptional", .kind = FieldKind::Check, .width = 420},
        };
    };
    c.editValues = [](const Json& row, const Json&) {
        return Json{{"typeName", asText(member(row, "typeName")).toStdString()},
                    {"sortOrder", asText(member(row, "sortOrder")).toStdString()},
                    {"notes", asText(member(row, "notes")).toStdString()},
                    {"allowDiscount", flagOf(row, "allowDiscount")},
                    {"isOptional", flagOf(row, "isOptional")}};
    };
    c.paged = false;
    c.pageLoader = [](PageApi api, QString, int, int) -> QCoro::Task<Json> {
        const JsonRows rows = co_await api->feeSetup().feeTypes();
        co_return wholeList(rows);
    };
    c.columnHeaders = {"Sort Order", "Description", "Notes", "Discount", "Optional", "Action"};
    c.rowCells = [](const Json& row, TableCell action) {
        const bool discount = flagOf(row, "allowDiscount");
        const bool optional = flagOf(row, "isOptional");
        return std::vector<TableCell>{asText(member(row, "sortOrder")), asText(member(row, "typeName")),
                                      asText(member(row, "notes")),
                                      TableCell::control([discount] { return tick(discount); }),
                                      TableCell::control([optional] { return tick(optional); }), action};
    };
    c.rowActions = [](const Json& row) { return flagOf(row, "allowEdit"); };
    c.save = [](PageApi api, Json body, std::optional<qint64> id) -> QCoro::Task<void> {
        const FeeTypeForm form{asText(member(body, "sortOrder")), asText(member(body, "typeName")),
                               asText(member(body, "notes")), member(body, "allowDiscount") == Json(true),
                               member(body, "isOptional") == Json(true)};
        throwIfRefused(form.refusal());
        FeeSetupApi fees = api->feeSetup();
        if (id)
            co_await fees.editFeeType(*id, form.body());
        else
            co_await fees.addFeeType(form.body());
    };
    c.del = [](PageApi api, qint64 id) -> QCoro::Task<void> { co_await api->feeSetup().deleteFeeType(id); };
    c.rowLabel = [](const Json& row) { return asText(member(row, "typeName")); };
    return c;
}

}  // namespace zorvane
