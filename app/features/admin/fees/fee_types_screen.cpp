/*
 * Builds the set of callbacks and labels that the shared record screen runs for fee types:
 * starting values, fields, loading, table cells, saving and deleting. Values travel as JSON under
 * keyOf of the record's members, so forms, rows and request bodies agree on their keys. A save
 * reads the submitted JSON into a record, copies it into a FeeTypeForm, stops if that form
 * refuses, and only then builds the body for the server. The lambdas capture nothing; those that
 * talk to the server get the API as an argument.
 */
#include "features/admin/fees/fee_types_screen.h"

#include "core/endpoints/fee_setup_api.h"
#include "core/models/fee_setup_records.h"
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
    return numberRefusal(keyOf(&FeeTypeRecord::sortOrder), sortOrder, readsAsNumber(sortOrder));
}

Json FeeTypeForm::body() const
{
    using R = FeeTypeRecord;
    Json body = Json::object();
    // Trimmed before reading, so " 7 " goes out as 7. Without a readable integer the key is still
    // sent, with null.
    const std::optional<std::int64_t> whole = intFromText(sortOrder.trimmed().toStdString());
    body[keyOf(&R::sortOrder)] = whole ? Json(*whole) : Json(nullptr);
    body[keyOf(&R::typeName)] = typeName.trimmed().toStdString();
    body[keyOf(&R::notes)] = notes.trimmed().toStdString();
    body[keyOf(&R::allowDiscount)] = allowDiscount;
    body[keyOf(&R::isOptional)] = isOptional;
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
    using R = FeeTypeRecord;
    c.initialValues = [](QWidget*, const Json&) {
        // The defaults come from a fresh record, so a new form starts from the record type's own
        // member values.
        return formValues(R{}, {&R::sortOrder, &R::typeName, &R::notes, &R::allowDiscount, &R::isOptional});
    };
    c.createSpecs = [](const Json&, const Json&) {
        return QList<FieldSpec>{
            {.key = keyOf(&R::sortOrder), .label = "Sort order:", .kind = FieldKind::Number, .width = 130},
            {.key = keyOf(&R::typeName), .label = "Fee Type Name:", .width = 260},
            {.key = keyOf(&R::notes), .label = "Notes", .width = 320},
            {.key = keyOf(&R::allowDiscount), .label = "Allow Discount", .kind = FieldKind::Check, .width = 200},
            {.key = keyOf(&R::isOptional), .label = "Is Optional", .kind = FieldKind::Check, .width = 180},
        };
    };
    // Name and sort order are required here but not in the create form, whose empty sort order
    // reaches body() and becomes null.
    c.editSpecs = [](const Json&, const Json&) {
        return QList<FieldSpec>{
            {.key = keyOf(&R::typeName), .label = "Fee Type:", .width = 420, .required = true},
            {.key = keyOf(&R::sortOrder), .label = "Sorted order:", .kind = FieldKind::Number, .width = 420,
             .required = true},
            {.key = keyOf(&R::notes), .label = "Note/Describtion:", .width = 420},
            {.key = keyOf(&R::allowDiscount), .label = "AllowDiscount", .kind = FieldKind::Check, .width = 420},
            {.key = keyOf(&R::isOptional), .label = "IsOptional", .kind = FieldKind::Check, .width = 420},
        };
    };
    c.editValues = [](const Json& row, const Json&) {
        return formValues(readRecord<R>(row), {&R::typeName, &R::sortOrder, &R::notes, &R::allowDiscount, &R::isOptional});
    };
    c.editWriter = typedEdit<R>;
    c.paged = false;
    c.pageLoader = [](PageApi api, QString, int, int) -> QCoro::Task<Json> {
        // The endpoint answers with the full list, so the search text and page numbers are left
        // unused.
        const JsonRows rows = co_await api->feeSetup().feeTypes();
        co_return wholeList(rows);
    };
    c.columnHeaders = {"Sort Order", "Description", "Notes", "Discount", "Optional", "Action"};
    c.rowCells = [](const Json& row, TableCell action) {
        const R type = readRecord<R>(row);
        // The cells must keep the order of columnHeaders, with the action last.
        return std::vector<TableCell>{type.sortOrder, type.typeName, type.notes, TableCell::mark(type.allowDiscount),
                                      TableCell::mark(type.isOptional), action};
    };
    c.rowActions = [](const Json& row) { return readValues<R>(row).allowEdit; };
    c.save = [](PageApi api, Json body, std::optional<qint64> id) -> QCoro::Task<void> {
        const R type = readValues<R>(body);
        // Filled by position: the first three members are all strings, so swapping two of them
        // would still compile and send them under the wrong keys.
        const FeeTypeForm form{type.sortOrder, type.typeName, type.notes, type.allowDiscount, type.isOptional};
        // Throws before any request is made, so a refused form leaves the server untouched.
        throwIfRefused(form.refusal());
        FeeSetupApi fees = api->feeSetup();
        // An id means an edit of that record, no id a new one; the body is the same for both.
        if (id)
            co_await fees.editFeeType(*id, form.body());
        else
            co_await fees.addFeeType(form.body());
    };
    c.del = [](PageApi api, qint64 id) -> QCoro::Task<void> { co_await api->feeSetup().deleteFeeType(id); };
    c.rowLabel = [](const Json& row) { return readValues<R>(row).typeName; };
    return c;
}

}  // namespace zorvane
