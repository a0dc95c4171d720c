/*
 * Configures a RecordScreen for creating, listing, editing and deleting pay heads. The functions
 * set here carry a record through its cycle: the loader fetches the rows, each row becomes table
 * cells or edit form values, and a submitted form is rebuilt into the body sent through the HR
 * endpoint. Create and edit share one field list, and the type travels through both as 1 or -1.
 */
#include "features/admin/payroll/pay_head_screen.h"

#include "core/endpoints/hr_api.h"
#include "core/models/json_values.h"
#include "core/models/payroll_records.h"
#include "features/admin/payroll/payroll_parts.h"

#include <coroutine>

namespace zorvane {

namespace {

QList<FieldSpec> payHeadFields(double nameWidth, double typeWidth, double narrationWidth)
{
    using R = PayHeadRecord;
    // The values 1 and -1 are also the ones the initial and edit values produce, so a change here
    // must be made there too.
    return {
        {.key = keyOf(&R::name), .label = "Name", .width = nameWidth},
        {.key = keyOf(&R::type), .label = "Type", .kind = FieldKind::Choice,
         .options = {{1, "Addition"}, {-1, "Deduction"}}, .width = typeWidth},
        {.key = keyOf(&R::narration), .label = "Narration", .width = narrationWidth},
    };
}

}  // namespace

RecordScreenConfig payHeadConfig()
{
    RecordScreenConfig c;
    c.title = "Pay Head";
    c.createCardTitle = "Pay head creation";
    c.listCardTitle = "Pay head List";
    c.editDialogTitle = "Pay Head";
    c.savedMessage = "Pay head saved.";
    c.updatedMessage = "Pay head updated.";
    c.deletedMessage = "Selected record deleted successfully.";
    using R = PayHeadRecord;
    c.initialValues = [](QWidget*, const Json&) {
        R fresh;
        fresh.type = 1;
        return formValues(fresh, {&R::name, &R::type, &R::narration});
    };
    c.createSpecs = [](const Json&, const Json&) { return payHeadFields(260, 200, 420); };
    c.editSpecs = [](const Json&, const Json&) { return payHeadFields(260, 260, 420); };
    // A type of 0 is listed as a deduction but edited as an addition.
    c.editValues = [](const Json& row, const Json&) {
        R head = readRecord<R>(row);
        // Reduces any stored number to one of the two choices by its sign: -3 becomes -1, 5
        // becomes 1, and a missing type counts as 0 and becomes 1.
        head.type = head.type.value_or(0) < 0 ? -1 : 1;
        return formValues(head, {&R::name, &R::type, &R::narration});
    };
    c.editWriter = typedEdit<R>;
    c.paged = false;
    c.numbered = true;
    // The text and both integers are ignored: each load fetches the full list, in keeping with
    // `paged` being false.
    c.pageLoader = [](PageApi api, QString, int, int) -> QCoro::Task<Json> {
        const JsonRows rows = co_await api->hr().payHeads();
        co_return wholeList(rows);
    };
    c.columnHeaders = {"S.No", "Description", "Notes", "Type", "Action"};
    c.rowCells = [](const Json& row, TableCell action) {
        const R head = readValues<R>(row);
        return std::vector<TableCell>{head.name, head.narration, payTypeText(head.type.value_or(0)), action};
    };
    c.save = [](PageApi api, Json body, std::optional<qint64> id) -> QCoro::Task<void> {
        // The form's name, type and narration; a cleared type goes as an addition.
        const R head = readRecord<R>(body);
        Json sent = writeMembers(head, {&R::name, &R::type, &R::narration});
        // Replaces the type written just above: -1 stays -1, while an empty one becomes 1, the
        // default of a new form.
        sent[keyOf(&R::type)] = head.type.value_or(1);
        co_await api->hr().savePayHead(sent, id);
    };
    c.del = [](PageApi api, qint64 id) -> QCoro::Task<void> { co_await api->hr().deletePayHead(id); };
    c.rowLabel = [](const Json& row) { return readValues<R>(row).name; };
    // The save builds its own body of the form's name, type and narration.
    c.editKeys = EditKeys::Form;
    return c;
}

}  // namespace zorvane
