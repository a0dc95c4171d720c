#include "features/admin/payroll/designation_screen.h"

#include "core/endpoints/hr_api.h"
#include "core/models/json_values.h"
#include "features/admin/fees/fee_setup_parts.h"
#include "features/admin/fees/fee_slip_screen.h"
#include "features/admin/staff/load_box.h"
#include "features/admin/staff/staff_inputs.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/numbers.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/text_controller.h"

#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <cmath>
#include <coroutine>

namespace zorvane {

namespace {

constexpr double kDesignationFieldWidth = 260;
constexpr double kDesignationNumberWidth = 180;
constexpr double kDesignationNarrationWidth = 420;

const QString kDesignationName = QStringLiteral("name");
const QString kDesignationLeaveDays = QStringLiteral("leaveDays");
const QString kDesignationAdvance = QStringLiteral("advanceAmount");
const QString kDesignationNarration = QStringLiteral("narration");

AppTextField* designationFieldOf(FieldBox* box, const QString& key)
{
    auto* field = static_cast<AppTextField*>(box->child());
    field->setObjectName(key);
    return field;
}

Json designationNumber(const QString& text)
{
    if (text.trimmed().isEmpty())
        return Json(0);
    return Json(numOf(text));
}

// The fields of a designation, in a form grid or one under the other in the dialog.
struct DesignationFields {
    FieldBox* name;
    FieldBox* leaveDays;
    FieldBox* advance;
    FieldBox* narration;
    AppTextField* nameField;
    AppTextField* leaveDaysField;
    AppTextField* advanceField;

    DesignationFields(TextController* nameText, TextController* leaveText, TextController* advanceText,
                      TextController* narrationText, std::optional<double> width)
    {
        name = hrText(nameText, QStringLiteral("Name"), {.width = width.value_or(kDesignationFieldWidth)});
        leaveDays = hrText(leaveText, QStringLiteral("Cl in month"),
                           {.number = true, .width = width.value_or(kDesignationNumberWidth)});
        advance = hrText(advanceText, QStringLiteral("Advance Amount"),
                         {.number = true, .width = width.value_or(kDesignationNumberWidth)});
        narration = hrText(narrationText, QStringLiteral("Narration"),
                           {.width = width.value_or(kDesignationNarrationWidth)});
        nameField = designationFieldOf(name, kDesignationName);
        leaveDaysField = designationFieldOf(leaveDays, kDesignationLeaveDays);
        advanceField = designationFieldOf(advance, kDesignationAdvance);
        designationFieldOf(narration, kDesignationNarration);
    }

    void showErrors(const FieldErrors& errors) const
    {
        showErrorOf(nameField, errors, kDesignationName);
        showErrorOf(leaveDaysField, errors, kDesignationLeaveDays);
        showErrorOf(advanceField, errors, kDesignationAdvance);
    }
};

// The edit dialog of one designation; it keeps its own texts and errors.
class EditDesignationDialog : public PayrollEditDialog {
public:
    EditDesignationDialog(AdminApi api, const Json& row, QWidget* window)
        : PayrollEditDialog(QStringLiteral("Designation Edit"), window), api_(std::move(api)),
          id_(asInt(member(row, "id"))), name_(new TextController(asText(member(row, "name")), this)),
          leaveDays_(new TextController(leaveDaysText(member(row, "leaveDays")), this)),
          advance_(new TextController(advanceText(member(row, "advanceAmount")), this)),
          narration_(new TextController(asText(member(row, "narration")), this)),
          fields_(name_, leaveDays_, advance_, narration_, fieldWidth())
    {
        setObjectName(QStringLiteral("EditDesignationDialog"));
        for (FieldBox* box : {fields_.name, fields_.leaveDays, fields_.advance, fields_.narration})
            addField(box);
        connect(saveButton(), &QPushButton::clicked, this, [this] { runDetached(save()); });
    }

private:
    // The advance as a typed amount: empty for 0, else without separators ("150.50").
    static QString advanceText(const Json& value)
    {
        const double advance = asNum(value);
        return advance == 0 ? QString() : amountText(advance).remove(QLatin1Char(','));
    }

    QCoro::Task<void> save()
    {
        if (isBusy())
            co_return;
        Alive<EditDesignationDialog> self(this);
        fields_.showErrors({});
        const DesignationForm form{name_->text(), leaveDays_->text(), advance_->text(), narration_->text()};
        const FieldErrors refused = form.refusal();
        const Json body = form.body();
        const qint64 id = id_;
        const AdminApi api = api_;
        ServerAction action = [api, id, body, refused]() -> QCoro::Task<void> {
            throwIfRefused(refused);
            AdminApi local = api;
            co_await local.hr().saveDesignation(body, id);
        };
        const QPointer<EditDesignationDialog> guard(this);
        GuardOptions options;
        options.done = QStringLiteral("Designation updated.");
        options.onFieldErrors = [guard](const FieldErrors& errors) {
            if (guard)
                guard->fields_.showErrors(errors);
        };
        std::function<void(bool)> busy = [guard](bool on) {
            if (guard)
                guard->setBusy(on);
        };
        QWidget* context = parentWidget() ? parentWidget() : this;
        const bool saved = co_await guarded(context, busy, action, options);
        if (saved && self)
            self->accept();
    }

    AdminApi api_;
    qint64 id_;
    TextController* name_;
    TextController* leaveDays_;
    TextController* advance_;
    TextController* narration_;
    DesignationFields fields_;
};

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

DesignationScreen::DesignationScreen(QWidget* parent)
    : QWidget(parent), name_(new TextController({}, this)), leaveDays_(new TextController(QStringLiteral("0"), this)),
      advance_(new TextController({}, this)), narration_(new TextController({}, this)),
      list_(payrollList({QStringLiteral("S.No"), QStringLiteral("Name"), QStringLiteral("Note"),
                         QStringLiteral("Advance"), QStringLiteral("Leaves"), QStringLiteral("Employees"),
                         QStringLiteral("Action")}))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Designation"));
    column->addWidget(page);

    const DesignationFields fields(name_, leaveDays_, advance_, narration_, std::nullopt);
    nameField_ = fields.nameField;
    leaveDaysField_ = fields.leaveDaysField;
    advanceField_ = fields.advanceField;
    auto* form = new QWidget;
    auto* grid = new FormGrid(form);
    for (FieldBox* box : {fields.name, fields.leaveDays, fields.advance, fields.narration})
        grid->addWidget(box);
    save_ = filledSaveButton(QStringLiteral("Save"));
    connect(save_, &QPushButton::clicked, this, [this] { runDetached(save()); });
    page->addChild(new SectionCard(QStringLiteral("Designation creation"), form, save_));
    page->addChild(new SectionCard(QStringLiteral("Designation List"), list_.box));
}

void DesignationScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    if (AdminApi* shellApi = apiOf(this))
        api_ = *shellApi;
    runDetached(load());
}

void DesignationScreen::showList()
{
    showPayrollList(list_, rows_.has_value(), loadError_);
    if (!rows_)
        return;
    const QPointer<DesignationScreen> self(this);
    std::vector<GridTable::Row> rows;
    int index = 0;
    for (const Json& row : *rows_) {
        TableCell action = TableCell::editDelete(self,
            [self, row] { runDetached(self->edit(row)); },
            [self, row] { runDetached(self->remove(row)); },
            QStringLiteral("Edit Designation"));
        rows.push_back({QString::number(++index), asText(member(row, "name")), asText(member(row, "narration")),
                        amountText(asNum(member(row, "advanceAmount"))), leaveDaysText(member(row, "leaveDays")),
                        asText(member(row, "employees")), action});
    }
    list_.table->setRows(std::move(rows));
}

QCoro::Task<void> DesignationScreen::load()
{
    const auto ticket = serial_.next();
    Alive<DesignationScreen> self(this);
    loadError_.reset();
    showList();
    std::optional<AdminApi> api = api_;
    JsonRows rows;
    std::optional<QString> failure;
    try {
        rows = co_await usableApi(api).hr().designations();
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!self || !serial_.isLatest(ticket))
        co_return;
    if (failure)
        loadError_ = failure;
    else
        rows_ = std::move(rows);
    showList();
}

void DesignationScreen::setBusy(bool busy)
{
    busy_ = busy;
    save_->setEnabled(!busy);
}

void DesignationScreen::showErrors()
{
    showErrorOf(nameField_, errors_, kDesignationName);
    showErrorOf(leaveDaysField_, errors_, kDesignationLeaveDays);
    showErrorOf(advanceField_, errors_, kDesignationAdvance);
}

QCoro::Task<void> DesignationScreen::save()
{
    if (busy_)
        co_return;
    Alive<DesignationScreen> self(this);
    errors_.clear();
    showErrors();
    const DesignationForm form{name_->text(), leaveDays_->text(), advance_->text(), narration_->text()};
    const FieldErrors refused = form.refusal();
    const Json body = form.body();
    const std::optional<AdminApi> api = api_;
    ServerAction action = [api, body, refused]() -> QCoro::Task<void> {
        throwIfRefused(refused);
        std::optional<AdminApi> local = api;
        co_await usableApi(local).hr().saveDesignation(body);
    };
    const QPointer<DesignationScreen> guard(this);
    GuardOptions options;
    options.done = QStringLiteral("Designation saved.");
    options.onFieldErrors = [guard](const FieldErrors& errors) {
        if (!guard)
            return;
        guard->errors_ = errors;
        guard->showErrors();
    };
    std::function<void(bool)> busy = [guard](bool on) {
        if (guard)
            guard->setBusy(on);
    };
    const bool saved = co_await guarded(this, busy, action, options);
    if (!saved || !self)
        co_return;
    name_->setText(QString());
    leaveDays_->setText(QStringLiteral("0"));
    advance_->setText(QString());
    narration_->setText(QString());
    co_await load();
}

QCoro::Task<void> DesignationScreen::edit(Json row)
{
    if (!api_)
        co_return;
    Alive<DesignationScreen> self(this);
    auto* dialog = new EditDesignationDialog(*api_, row, window());
    const bool saved = co_await runEditDialog(this, dialog);
    if (saved && self)
        co_await load();
}

QCoro::Task<void> DesignationScreen::remove(Json row)
{
    Alive<DesignationScreen> self(this);
    ConfirmRequest request;
    request.title = QStringLiteral("Are you sure to delete this record?");
    request.message = asText(member(row, "name"));
    request.confirmLabel = QStringLiteral("Delete");
    request.destructive = true;
    const bool yes = co_await confirmDialog(this, request);
    if (!yes || !self)
        co_return;
    const qint64 id = asInt(member(row, "id"));
    const std::optional<AdminApi> api = api_;
    ServerAction action = [api, id]() -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        co_await usableApi(local).hr().deleteDesignation(id);
    };
    const std::optional<QString> done = QStringLiteral("Selected record deleted successfully.");
    const bool deleted = co_await runDelete(this, action, done);
    if (deleted && self)
        co_await load();
}

}  // namespace zorvane
