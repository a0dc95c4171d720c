#include "features/admin/payroll/designation_screen.h"

#include "core/endpoints/hr_api.h"
#include "core/models/json_values.h"
#include "core/models/money.h"
#include "core/models/payroll_records.h"
#include "shared/admin_ui/field_refusals.h"
#include "shared/admin_ui/numbers.h"

#include <cmath>
#include <coroutine>

namespace zorvane {

namespace {

// The leave days as typed, "," ignored as in an amount; blank goes as 0.
Json leaveDaysNumber(const QString& text)
{
    QString plain = text;
    plain.remove(u',');
    const std::optional<double> days = typedNumber(plain);
    return days ? Json(*days) : Json(0);
}

// The advance as typed; blank goes as 0.
Json advanceNumber(const QString& text)
{
    const std::optional<Money> advance = Money::typed(text);
    return advance ? advance->json() : Json(0);
}

// A figure as the server wrote it, read as a number (unreadable: 0).
double designationNumber(const QString& written)
{
    return realFromText(written.toStdString()).value_or(0.0);
}

// The advance as the server wrote it (unreadable: 0).
Money designationAmount(const QString& written)
{
    return Money::of(Json(written.toStdString())).value_or(Money());
}

// The advance as a typed amount: empty for 0, else without separators ("150.50").
QString advanceText(const QString& written)
{
    const Money advance = designationAmount(written);
    return advance.isZero() ? QString() : advance.typedText();
}

// An amount of a form's body as the dialog shows it where it comes as loaded (a number, or
// nothing); as typed where it is text.
QString designationTyped(const DesignationRecord& body, QString DesignationRecord::*amount,
                         QString (*shown)(const QString&))
{
    const auto it = body.loaded.find(keyOf(amount));
    return it != body.loaded.end() && it->is_string() ? body.*amount : shown(body.*amount);
}

// The amounts are typed as text: "1,500" reads as a number once its "," are removed.
QList<FieldSpec> designationFields(std::optional<double> width)
{
    using R = DesignationRecord;
    return {
        {.key = keyOf(&R::name), .label = "Name", .width = width.value_or(260)},
        {.key = keyOf(&R::leaveDays), .label = "Cl in month", .width = width.value_or(180)},
        {.key = keyOf(&R::advanceAmount), .label = "Advance Amount", .width = width.value_or(180)},
        {.key = keyOf(&R::narration), .label = "Narration", .width = width.value_or(420)},
    };
}

}  // namespace

FieldErrors DesignationForm::refusal() const
{
    using R = DesignationRecord;
    FieldErrors errors;
    errors += numberRefusal(keyOf(&R::leaveDays), leaveDays, !Money::refused(leaveDays));
    errors += numberRefusal(keyOf(&R::advanceAmount), advance, !Money::refused(advance));
    return errors;
}

Json DesignationForm::body() const
{
    using R = DesignationRecord;
    Json body = Json::object();
    body[keyOf(&R::name)] = name.trimmed().toStdString();
    body[keyOf(&R::leaveDays)] = leaveDaysNumber(leaveDays);
    body[keyOf(&R::advanceAmount)] = advanceNumber(advance);
    body[keyOf(&R::narration)] = narration.trimmed().toStdString();
    return body;
}

QString leaveDaysText(const QString& written)
{
    const double days = designationNumber(written);
    if (std::isfinite(days) && days == std::trunc(days))
        return QString::number(truncInt(days));
    return written;
}

RecordScreenConfig designationConfig()
{
    RecordScreenConfig c;
    c.title = "Designation";
    c.createCardTitle = "Designation creation";
    c.listCardTitle = "Designation List";
    c.editDialogTitle = "Designation Edit";
    c.savedMessage = "Designation saved.";
    c.updatedMessage = "Designation updated.";
    c.deletedMessage = "Selected record deleted successfully.";
    using R = DesignationRecord;
    c.initialValues = [](QWidget*, const Json&) {
        R fresh;
        fresh.leaveDays = QStringLiteral("0");
        return formValues(fresh, {&R::name, &R::leaveDays, &R::advanceAmount, &R::narration});
    };
    c.createSpecs = [](const Json&, const Json&) { return designationFields(std::nullopt); };
    c.editSpecs = [](const Json&, const Json&) { return designationFields(260); };
    c.editValues = [](const Json& row, const Json&) {
        R designation = readRecord<R>(row);
        designation.leaveDays = leaveDaysText(designation.leaveDays);
        designation.advanceAmount = advanceText(designation.advanceAmount);
        return formValues(designation, {&R::name, &R::leaveDays, &R::advanceAmount, &R::narration});
    };
    c.editWriter = typedEdit<R>;
    c.paged = false;
    c.numbered = true;
    c.pageLoader = [](PageApi api, QString, int, int) -> QCoro::Task<Json> {
        const JsonRows rows = co_await api->hr().designations();
        co_return wholeList(rows);
    };
    c.columnHeaders = {"S.No", "Name", "Note", "Advance", "Leaves", "Employees", "Action"};
    c.rowCells = [](const Json& row, TableCell action) {
        // The pen says what it edits.
        for (CellAction& pen : action.actions)
            if (isEditAction(pen))
                pen.tooltip = QStringLiteral("Edit Designation");
        const R designation = readValues<R>(row);
        return std::vector<TableCell>{designation.name, designation.narration,
                                      moneyText(Json(designation.advanceAmount.toStdString())),
                                      leaveDaysText(designation.leaveDays), designation.employees, action};
    };
    c.save = [](PageApi api, Json body, std::optional<qint64> id) -> QCoro::Task<void> {
        // An amount left alone comes as loaded: read as the dialog shows it.
        const R sent = readRecord<R>(body);
        const DesignationForm form{sent.name, designationTyped(sent, &R::leaveDays, leaveDaysText),
                                   designationTyped(sent, &R::advanceAmount, advanceText), sent.narration};
        throwIfRefused(form.refusal());
        // The amounts go as the numbers the endpoint takes; the texts as the edit gave them
        // (trimmed when typed, as loaded when left alone: a null narration stays null).
        Json out = form.body();
        for (const char* key : {keyOf(&R::name), keyOf(&R::narration)})
            if (body.contains(key) && (body[key].is_string() || body[key].is_null()))
                out[key] = body[key];
        co_await api->hr().saveDesignation(std::move(out), id);
    };
    c.del = [](PageApi api, qint64 id) -> QCoro::Task<void> { co_await api->hr().deleteDesignation(id); };
    c.rowLabel = [](const Json& row) { return readValues<R>(row).name; };
    // The save builds its own body of the four amounts and texts the form holds.
    c.editKeys = EditKeys::Form;
    return c;
}

}  // namespace zorvane
