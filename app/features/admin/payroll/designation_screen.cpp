#include "features/admin/payroll/designation_screen.h"

#include "core/endpoints/hr_api.h"
#include "core/models/json_values.h"
#include "shared/admin_ui/field_refusals.h"
#include "shared/admin_ui/numbers.h"

#include <cmath>
#include <coroutine>

namespace zorvane {

namespace {

const QString kDesignationLeaveDays = QStringLiteral("leaveDays");
const QString kDesignationAdvance = QStringLiteral("advanceAmount");

Json designationNumber(const QString& text)
{
    if (text.trimmed().isEmpty())
        return Json(0);
    return Json(numOf(text));
}

// The advance as a typed amount: empty for 0, else without separators ("150.50").
QString advanceText(const Json& value)
{
    const double advance = asNum(value);
    return advance == 0 ? QString() : amountText(advance).remove(QLatin1Char(','));
}

// The amounts are typed as text: "1,500" reads as a number once its "," are removed.
QList<FieldSpec> designationFields(std::optional<double> width)
{
    return {
        {.key = "name", .label = "Name", .width = width.value_or(260)},
        {.key = kDesignationLeaveDays, .label = "Cl in month", .width = width.value_or(180)},
        {.key = kDesignationAdvance, .label = "Advance Amount", .width = width.value_or(180)},
        {.key = "narration", .label = "Narration", .width = width.value_or(420)},
    };
}

}  // namespace

FieldErrors DesignationForm::refusal() const
{
    FieldErrors errors;
    errors += numberRefusal(kDesignationLeaveDays, leaveDays, !unreadableAmount(leaveDays));
    errors += numberRefusal(kDesignationAdvance, advance, !unreadableAmount(advance));
    return errors;
}

Json DesignationForm::body() const
{
    Json body = Json::object();
    body["name"] = name.trimmed().toStdString();
    body["leaveDays"] = designationNumber(leaveDays);
    body["advanceAmount"] = designationNumber(advance);
    body["narration"] = narration.trimmed().toStdString();
    return body;
}

QString leaveDaysText(const Json& value)
{
    const double days = asNum(value);
    if (std::isfinite(days) && days == std::trunc(days))
        return QString::number(truncInt(days));
    return asText(value);
}

RecordScreenConfig designationConfig()
{
    RecordScreenConfig c;
    c.title = "Designation";
    c.createCardTitle = "Designation creation";
    c.listCardTitle = "Designation List";
    c.editDialogTitle = "Designation Edit";
    c.editLabel = "Edit Designation";
    c.savedMessage = "Designation saved.";
    c.updatedMessage = "Designation updated.";
    c.deletedMessage = "Selected record deleted successfully.";
    c.initialValues = [](QWidget*, const Json&) {
        return Json{{"name", ""}, {"leaveDays", "0"}, {"advanceAmount", ""}, {"narration", ""}};
    };
    c.createSpecs = [](const Json&, const Json&) { return designationFields(std::nullopt); };
    c.editSpecs = [](const Json&, const Json&) { return designationFields(260); };
    c.editValues = [](const Json& row, const Json&) {
        return Json{{"name", asText(member(row, "name")).toStdString()},
                    {"leaveDays", leaveDaysText(member(row, "leaveDays")).toStdString()},
                    {"advanceAmount", advanceText(member(row, "advanceAmount")).toStdString()},
                    {"narration", asText(member(row, "narration")).toStdString()}};
    };
    c.paged = false;
    c.numbered = true;
    c.pageLoader = [](PageApi api, QString, int, int) -> QCoro::Task<Json> {
        const JsonRows rows = co_await api->hr().designations();
        co_return wholeList(rows);
    };
    c.columnHeaders = {"S.No", "Name", "Note", "Advance", "Leaves", "Employees", "Action"};
    c.rowCells = [](const Json& row, TableCell action) {
        return std::vector<TableCell>{asText(member(row, "name")), asText(member(row, "narration")),
                                      amountText(asNum(member(row, "advanceAmount"))),
                                      leaveDaysText(member(row, "leaveDays")), asText(member(row, "employees")),
                                      action};
    };
    c.save = [](PageApi api, Json body, std::optional<qint64> id) -> QCoro::Task<void> {
        // An amount left alone comes as loaded: read as the dialog shows it.
        const auto typed = [&body](const char* key, QString (*shown)(const Json&)) {
            const Json& value = member(body, key);
            return value.is_string() ? asText(value) : shown(value);
        };
        const DesignationForm form{asText(member(body, "name")), typed("leaveDays", leaveDaysText),
                                   typed("advanceAmount", advanceText), asText(member(body, "narration"))};
        throwIfRefused(form.refusal());
        // The amounts go as the numbers the endpoint takes; the texts as the edit gave them
        // (trimmed when typed, as loaded when left alone: a null narration stays null).
        Json sent = form.body();
        for (const char* key : {"name", "narration"})
            if (body.contains(key) && (body[key].is_string() || body[key].is_null()))
                sent[key] = body[key];
        co_await api->hr().saveDesignation(std::move(sent), id);
    };
    c.del = [](PageApi api, qint64 id) -> QCoro::Task<void> { co_await api->hr().deleteDesignation(id); };
    c.rowLabel = [](const Json& row) { return asText(member(row, "name")); };
    // The save builds its own body of the four amounts and texts the form holds.
    c.editKeys = EditKeys::Form;
    return c;
}

}  // namespace zorvane
