#include "features/admin/payroll/pay_head_screen.h"

#include "core/endpoints/hr_api.h"
#include "core/models/json_values.h"
#include "features/admin/fees/fee_setup_parts.h"
#include "features/admin/staff/load_box.h"
#include "features/admin/staff/staff_inputs.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/text_controller.h"

#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

namespace {

constexpr double kPayHeadNameWidth = 260;
constexpr double kPayHeadTypeWidth = 200;
constexpr double kPayHeadNarrationWidth = 420;

AppTextField* payHeadFieldOf(FieldBox* box, const QString& key)
{
    auto* field = static_cast<AppTextField*>(box->child());
    field->setObjectName(key);
    return field;
}

void payHeadTypeError(AppDropdown* box, const FieldErrors& errors)
{
    const QString message = fieldErrorFor(errors, QStringLiteral("type"));
    box->setErrorText(message.isEmpty() ? std::nullopt : std::optional<QString>(message));
}

// The edit dialog of one pay head; it keeps its own texts, type and errors.
class EditPayHeadDialog : public PayrollEditDialog {
public:
    EditPayHeadDialog(AdminApi api, const Json& row, QWidget* window)
        : PayrollEditDialog(QStringLiteral("Pay Head"), window), api_(std::move(api)),
          id_(asInt(member(row, "id"))), name_(new TextController(asText(member(row, "name")), this)),
          narration_(new TextController(asText(member(row, "narration")), this)),
          // A type of 0 is listed as a deduction but edited as an addition.
          type_(asInt(member(row, "type")) < 0 ? -1 : 1)
    {
        setObjectName(QStringLiteral("EditPayHeadDialog"));
        FieldBox* nameBox = hrText(name_, QStringLiteral("Name"), {.width = fieldWidth()});
        nameField_ = payHeadFieldOf(nameBox, QStringLiteral("name"));
        typeBox_ = payHeadTypeBox(type_, [this](std::int64_t type) { type_ = type; });
        FieldBox* narrationBox = hrText(narration_, QStringLiteral("Narration"), {.width = fieldWidth()});
        payHeadFieldOf(narrationBox, QStringLiteral("narration"));
        addField(nameBox);
        addField(new FieldBox(fieldWidth(), typeBox_));
        addField(narrationBox);
        connect(saveButton(), &QPushButton::clicked, this, [this] { runDetached(save()); });
    }

private:
    QCoro::Task<void> save()
    {
        if (isBusy())
            co_return;
        Alive<EditPayHeadDialog> self(this);
        showErrors({});
        const Json body = payHeadBody(name_->text(), type_, narration_->text());
        const qint64 id = id_;
        const AdminApi api = api_;
        ServerAction action = [api, id, body]() -> QCoro::Task<void> {
            AdminApi local = api;
            co_await local.hr().savePayHead(body, id);
        };
        const QPointer<EditPayHeadDialog> guard(this);
        GuardOptions options;
        options.done = QStringLiteral("Pay head updated.");
        options.onFieldErrors = [guard](const FieldErrors& errors) {
            if (guard)
                guard->showErrors(errors);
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

    void showErrors(const FieldErrors& errors)
    {
        showErrorOf(nameField_, errors, QStringLiteral("name"));
        payHeadTypeError(typeBox_, errors);
    }

    AdminApi api_;
    qint64 id_;
    TextController* name_;
    TextController* narration_;
    std::int64_t type_;
    AppTextField* nameField_;
    AppDropdown* typeBox_;
};

}  // namespace

Json payHeadBody(const QString& name, std::int64_t type, const QString& narration)
{
    Json body = Json::object();
    body["name"] = name.trimmed().toStdString();
    body["type"] = type;
    body["narration"] = narration.trimmed().toStdString();
    return body;
}

AppDropdown* payHeadTypeBox(std::int64_t type, std::function<void(std::int64_t)> onChanged)
{
    auto* box = new AppDropdown(QStringLiteral("Type"));
    box->setObjectName(QStringLiteral("type"));
    box->setItems({{QVariant(qint64(1)), QStringLiteral("Addition")}, {QVariant(qint64(-1)), QStringLiteral("Deduction")}});
    box->setValue(QVariant(qint64(type)));
    QObject::connect(box, &AppDropdown::changed, box, [onChanged = std::move(onChanged)](const QVariant& value) {
        onChanged(value.isValid() ? value.toLongLong() : 1);
    });
    return box;
}

PayHeadScreen::PayHeadScreen(QWidget* parent)
    : QWidget(parent), name_(new TextController({}, this)), narration_(new TextController({}, this)),
      list_(payrollList({QStringLiteral("S.No"), QStringLiteral("Description"), QStringLiteral("Notes"),
                         QStringLiteral("Type"), QStringLiteral("Action")}))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Pay Head"));
    column->addWidget(page);

    auto* form = new QWidget;
    auto* grid = new FormGrid(form);
    FieldBox* nameBox = hrText(name_, QStringLiteral("Name"), {.width = kPayHeadNameWidth});
    nameField_ = payHeadFieldOf(nameBox, QStringLiteral("name"));
    typeBox_ = payHeadTypeBox(type_, [this](std::int64_t type) { type_ = type; });
    FieldBox* narrationBox = hrText(narration_, QStringLiteral("Narration"), {.width = kPayHeadNarrationWidth});
    narrationField_ = payHeadFieldOf(narrationBox, QStringLiteral("narration"));
    grid->addWidget(nameBox);
    grid->addWidget(new FieldBox(kPayHeadTypeWidth, typeBox_));
    grid->addWidget(narrationBox);
    save_ = filledSaveButton(QStringLiteral("Save"));
    connect(save_, &QPushButton::clicked, this, [this] { runDetached(save()); });
    page->addChild(new SectionCard(QStringLiteral("Pay head creation"), form, save_));
    page->addChild(new SectionCard(QStringLiteral("Pay head List"), list_.box));
}

void PayHeadScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    if (AdminApi* shellApi = apiOf(this))
        api_ = *shellApi;
    runDetached(load());
}

void PayHeadScreen::showList()
{
    showPayrollList(list_, rows_.has_value(), loadError_);
    if (!rows_)
        return;
    const QPointer<PayHeadScreen> self(this);
    std::vector<GridTable::Row> rows;
    int index = 0;
    for (const Json& row : *rows_) {
        TableCell action = TableCell::editDelete(self,
            [self, row] { runDetached(self->edit(row)); },
            [self, row] { runDetached(self->remove(row)); });
        rows.push_back({QString::number(++index), asText(member(row, "name")), asText(member(row, "narration")),
                        payTypeText(asInt(member(row, "type"))), action});
    }
    list_.table->setRows(std::move(rows));
}

QCoro::Task<void> PayHeadScreen::load()
{
    const auto ticket = serial_.next();
    Alive<PayHeadScreen> self(this);
    loadError_.reset();
    showList();
    std::optional<AdminApi> api = api_;
    JsonRows rows;
    std::optional<QString> failure;
    try {
        rows = co_await usableApi(api).hr().payHeads();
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

void PayHeadScreen::setBusy(bool busy)
{
    busy_ = busy;
    save_->setEnabled(!busy);
}

void PayHeadScreen::showErrors()
{
    showErrorOf(nameField_, errors_, QStringLiteral("name"));
    payHeadTypeError(typeBox_, errors_);
}

QCoro::Task<void> PayHeadScreen::save()
{
    if (busy_)
        co_return;
    Alive<PayHeadScreen> self(this);
    errors_.clear();
    showErrors();
    const Json body = payHeadBody(name_->text(), type_, narration_->text());
    const std::optional<AdminApi> api = api_;
    ServerAction action = [api, body]() -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        co_await usableApi(local).hr().savePayHead(body);
    };
    const QPointer<PayHeadScreen> guard(this);
    GuardOptions options;
    options.done = QStringLiteral("Pay head saved.");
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
    narration_->setText(QString());
    type_ = 1;
    typeBox_->setValue(QVariant(qint64(1)));
    co_await load();
}

QCoro::Task<void> PayHeadScreen::edit(Json row)
{
    if (!api_)
        co_return;
    Alive<PayHeadScreen> self(this);
    auto* dialog = new EditPayHeadDialog(*api_, row, window());
    const bool saved = co_await runEditDialog(this, dialog);
    if (saved && self)
        co_await load();
}

QCoro::Task<void> PayHeadScreen::remove(Json row)
{
    Alive<PayHeadScreen> self(this);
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
        co_await usableApi(local).hr().deletePayHead(id);
    };
    const std::optional<QString> done = QStringLiteral("Selected record deleted successfully.");
    const bool deleted = co_await runDelete(this, action, done);
    if (deleted && self)
        co_await load();
}

}  // namespace zorvane
