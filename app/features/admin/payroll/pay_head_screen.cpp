#include "features/admin/payroll/pay_head_screen.h"

#include "core/endpoints/hr_api.h"
#include "core/models/json_values.h"
#include "features/admin/payroll/payroll_parts.h"

#include <coroutine>

namespace zorvane {

namespace {

QList<FieldSpec> payHeadFields(double nameWidth, double typeWidth, double narrationWidth)
{
    return {
        {.key = "name", .label = "Name", .width = nameWidth},
        {.key = "type", .label = "Type", .kind = FieldKind::Choice, .options = {{1, "Addition"}, {-1, "Deduction"}},
         .width = typeWidth},
        {.key = "narration", .label = "Narration", .width = narrationWidth},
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
    c.initialValues = [](QWidget*, const Json&) { return Json{{"name", ""}, {"type", 1}, {"narration", ""}}; };
    c.createSpecs = [](const Json&, const Json&) { return payHeadFields(260, 200, 420); };
    c.editSpecs = [](const Json&, const Json&) { return payHeadFields(260, 260, 420); };
    // A type of 0 is listed as a deduction but edited as an addition.
    c.editValues = [](const Json& row, const Json&) {
        return Json{{"name", asText(member(row, "name")).toStdString()},
                    {"type", asInt(member(row, "type")) < 0 ? -1 : 1},
                    {"narration", asText(member(row, "narration")).toStdString()}};
    };
    c.paged = false;
    c.numbered = true;
    c.pageLoader = [](PageApi api, QString, int, int) -> QCoro::Task<Json> {
        const JsonRows rows = co_await api->hr().payHeads();
        co_return wholeList(rows);
    };
    c.columnHeaders = {"S.No", "Description", "Notes", "Type", "Action"};
    c.rowCells = [](const Json& row, TableCell action) {
        return std::vector<TableCell>{asText(member(row, "name")), asText(member(row, "narration")),
                                      payTypeText(asInt(member(row, "type"))), action};
    };
    c.save = [](PageApi api, Json body, std::optional<qint64> id) -> QCoro::Task<void> {
        // A cleared type goes as an addition.
        Json sent = Json::object();
        sent["name"] = member(body, "name");
        sent["type"] = body.contains("type") ? Json(asInt(body["type"])) : Json(1);
        sent["narration"] = member(body, "narration");
        co_await api->hr().savePayHead(sent, id);
    };
    c.del = [](PageApi api, qint64 id) -> QCoro::Task<void> { co_await api->hr().deletePayHead(id); };
    c.rowLabel = [](const Json& row) { return asText(member(row, "name")); };
    // The save builds its own body of the form's name, type and narration.
    c.editKeys = EditKeys::Form;
    return c;
}

}  // namespace zorvane
