/*
 * Describes the fee groups page to the generic record screen as a set of values and callbacks,
 * with no widgets of its own. The create form, the edit dialog and the save all find the name
 * under one key, taken from the record member feeGroupName, so a typed name goes from the input
 * into the JSON body and out again in the save callback. The list is read whole, and each row
 * passes through the same record type for its cells, label and edit values.
 */
#include "features/admin/fees/fee_groups_screen.h"

#include "core/endpoints/fee_setup_api.h"
#include "core/models/fee_setup_records.h"
#include "core/models/json_values.h"

#include <coroutine>

namespace zorvane {

RecordScreenConfig feeGroupsConfig()
{
    RecordScreenConfig c;
    c.title = "Fee Groups";
    c.createCardTitle = "Add Fees Group";
    c.listCardTitle = "Fees Group List";
    c.editDialogTitle = "Edit";
    c.editCancelLabel = "Back to List";
    c.savedMessage = "Information added to database successfully.";
    c.updatedMessage = "Saved";
    c.deletedMessage = "Deleted";
    c.deleteTitle = "Delete fee group";
    using R = FeeGroupRecord;
    c.initialValues = [](QWidget*, const Json&) { return formValues(R{}, {&R::feeGroupName}); };
    // The name goes exactly as typed.
    c.createSpecs = [](const Json&, const Json&) {
        return QList<FieldSpec>{{.key = keyOf(&R::feeGroupName), .label = "Fee Group Name", .width = 320,
                                 .required = true, .untrimmed = true}};
    };
    c.editSpecs = [](const Json&, const Json&) {
        return QList<FieldSpec>{{.key = keyOf(&R::feeGroupName), .label = "Fee Group:", .width = 320,
                                 .required = true, .untrimmed = true}};
    };
    c.editValues = [](const Json& row, const Json&) { return formValues(readRecord<R>(row), {&R::feeGroupName}); };
    c.editWriter = typedEdit<R>;
    // Goes with the loader below, which ignores its search text and page numbers and wraps the
    // complete reply with wholeList.
    c.paged = false;
    c.pageLoader = [](PageApi api, QString, int, int) -> QCoro::Task<Json> {
        const JsonRows rows = co_await api->feeSetup().feeGroups();
        co_return wholeList(rows);
    };
    c.columnHeaders = {"Description", "Action"};
    c.rowCells = [](const Json& row, TableCell action) {
        return std::vector<TableCell>{readValues<R>(row).feeGroupName, action};
    };
    // One callback serves both forms: an id means the edit dialog is renaming that group, no id
    // means the create form is adding one. The name is read out of the body before the first await
    // and passed on without trimming, in line with the untrimmed fields above.
    c.save = [](PageApi api, Json body, std::optional<qint64> id) -> QCoro::Task<void> {
        const QString name = readValues<R>(body).feeGroupName;
        FeeSetupApi fees = api->feeSetup();
        if (id)
            co_await fees.editFeeGroup(*id, name);
        else
            co_await fees.addFeeGroup(name);
    };
    c.del = [](PageApi api, qint64 id) -> QCoro::Task<void> { co_await api->feeSetup().deleteFeeGroup(id); };
    c.rowLabel = [](const Json& row) { return readValues<R>(row).feeGroupName; };
    return c;
}

}  // namespace zorvane
