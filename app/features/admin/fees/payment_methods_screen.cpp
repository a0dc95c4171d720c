#include "features/admin/fees/payment_methods_screen.h"

#include "core/endpoints/fee_setup_api.h"
#include "core/models/json_values.h"
#include "features/admin/finance/fee_pickers.h"
#include "features/admin/fees/fee_setup_parts.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

namespace {

constexpr double kMethodsNameWidth = 280;
constexpr double kMethodsPartialWidth = 230;

}  // namespace

PaymentMethodsScreen::PaymentMethodsScreen(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Fee payment Method"));
    column->addWidget(page);

    auto* form = new QWidget;
    auto* grid = new FormGrid(form);
    // The campus picker needs the shell's API: it is put here once the screen is shown.
    auto* pickerBox = new QWidget;
    pickerHolder_ = new QVBoxLayout(pickerBox);
    pickerHolder_->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(pickerBox, FormSpan::Normal);

    auto* nameColumn = new QWidget;
    auto* nameLayout = new QVBoxLayout(nameColumn);
    nameLayout->setContentsMargins(0, 0, 0, 0);
    nameLayout->setSpacing(0);
    name_ = new AppTextField(QStringLiteral("Payment Method Name *"));
    name_->setObjectName(QStringLiteral("paymentMethodName"));
    name_->setInputValidator(new LengthValidator(kNameLength));
    counter_ = new QLabel;
    counter_->setObjectName(QStringLiteral("nameCounter"));
    counter_->setTextFormat(Qt::PlainText);
    counter_->setAlignment(Qt::AlignRight);
    setTextStyle(counter_, TextRole::BodySmall);
    setTextColor(counter_, ColorRole::Muted);
    nameLayout->addWidget(name_);
    nameLayout->addWidget(counter_);
    connect(name_->lineEdit(), &QLineEdit::textChanged, this, [this] { showCounter(); });
    grid->addWidget(new FieldBox(kMethodsNameWidth, nameColumn));
    partial_ = checkTile(QStringLiteral("Allow Partial Payment"));
    grid->addWidget(new FieldBox(kMethodsPartialWidth, partial_));

    reset_ = actionButton(QStringLiteral("Reset"), QStringLiteral("refresh"), ButtonKind::Outlined);
    save_ = filledSaveButton(QStringLiteral("Save"));
    connect(reset_, &QPushButton::clicked, this, [this] { reset(); });
    connect(save_, &QPushButton::clicked, this, [this] { runDetached(save()); });
    page->addChild(new SectionCard(QStringLiteral("Payment Method"), form, actionRow({reset_, save_})));

    auto* list = new QWidget;
    auto* listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    loading_ = new LoadSign([this] { runDetached(load()); }, list);
    table_ = new GridTable({QStringLiteral("Description"), QStringLiteral("Allow Partial Payment"),
                            QStringLiteral("Action")},
                           QStringLiteral("No record found."), list);
    listColumn->addWidget(loading_);
    listColumn->addWidget(table_);
    page->addChild(new SectionCard(QStringLiteral("Fee Payment Method List"), list));
    showCounter();
    showList();
}

void PaymentMethodsScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    if (AdminApi* shellApi = apiOf(this)) {
        api_ = *shellApi;
        const QPointer<PaymentMethodsScreen> self(this);
        picker_ = new CampusClassPicker(
            *api_, campusesOf(this), campus_, std::nullopt,
            [self](std::optional<qint64> campusId, std::optional<qint64>) {
                if (self)
                    self->campus_ = campusId;
            },
            false, false);
        pickerHolder_->addWidget(picker_);
    }
    runDetached(load());
}

void PaymentMethodsScreen::showCounter()
{
    counter_->setText(QStringLiteral("%1/%2").arg(name_->text().size()).arg(kNameLength));
}

void PaymentMethodsScreen::showList()
{
    table_->setVisible(rows_.has_value());
    if (!rows_)
        return;
    loading_->setDone();
    const QPointer<PaymentMethodsScreen> self(this);
    std::vector<GridTable::Row> rows;
    for (const Json& row : *rows_) {
        TableCell action = TableCell::editDeleteOnce(self,
            [self, row]() -> QCoro::Task<void> {
                self->loadRow(row);
                co_return;
            },
            [self, row] { return self->remove(row); });
        const bool partial = flagOf(row, "allowPartialPayment");
        rows.push_back({asText(member(row, "paymentMethodName")),
                        TableCell::control([partial] { return tick(partial); }), action});
    }
    table_->setRows(std::move(rows));
}

QCoro::Task<void> PaymentMethodsScreen::load()
{
    const auto ticket = serial_.next();
    Alive<PaymentMethodsScreen> self(this);
    std::optional<AdminApi> api = api_;
    JsonRows rows;
    std::optional<QString> failure;
    try {
        rows = co_await usableApi(api).feeSetup().paymentMethods();
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!self || !serial_.isLatest(ticket))
        co_return;
    if (failure) {
        // The rows already shown stay; without any, the failure stands in their place.
        if (rows_)
            showSnack(this, *failure, true);
        else
            loading_->setFailed(*failure);
        co_return;
    }
    rows_ = std::move(rows);
    showList();
}

void PaymentMethodsScreen::loadRow(const Json& row)
{
    editing_ = asInt(member(row, "id"));
    name_->setText(asText(member(row, "paymentMethodName")));
    partial_->setChecked(flagOf(row, "allowPartialPayment"));
    // A row without a campus sets campus 0, which the drop-down does not offer.
    campus_ = asInt(member(row, "campusId"));
    if (picker_)
        picker_->setValue(campus_, std::nullopt);
    save_->setText(QStringLiteral("Update"));
}

void PaymentMethodsScreen::reset()
{
    editing_.reset();
    name_->setText(QString());
    partial_->setChecked(false);
    errors_.clear();
    showErrors();
    save_->setText(QStringLiteral("Save"));
}

void PaymentMethodsScreen::setBusy(bool busy)
{
    busy_ = busy;
    save_->setEnabled(!busy);
}

void PaymentMethodsScreen::showErrors()
{
    // A campus error stands under the name, unless the name has one of its own.
    QString message = fieldErrorFor(errors_, QStringLiteral("paymentMethodName"));
    if (message.isEmpty())
        message = fieldErrorFor(errors_, QStringLiteral("campusId"));
    name_->setErrorText(message.isEmpty() ? std::nullopt : std::optional<QString>(message));
}

QCoro::Task<void> PaymentMethodsScreen::save()
{
    if (busy_)
        co_return;
    Alive<PaymentMethodsScreen> self(this);
    errors_.clear();
    showErrors();
    Json body = Json::object();
    body["paymentMethodName"] = name_->text().toStdString();  // exactly as typed
    body["campusId"] = campus_.value_or(0);
    body["allowPartialPayment"] = partial_->isChecked();
    const std::optional<qint64> editing = editing_;
    const std::optional<AdminApi> api = api_;
    ServerAction action = [api, editing, body]() -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        FeeSetupApi fees = usableApi(local).feeSetup();
        if (editing)
            co_await fees.editPaymentMethod(*editing, body);
        else
            co_await fees.addPaymentMethod(body);
    };
    const QPointer<PaymentMethodsScreen> guard(this);
    GuardOptions options;
    options.done = editing ? QStringLiteral("Saved") : QStringLiteral("Information added to database successfully.");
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
    reset();
    co_await load();
}

QCoro::Task<void> PaymentMethodsScreen::remove(Json row)
{
    Alive<PaymentMethodsScreen> self(this);
    ConfirmRequest request;
    request.title = QStringLiteral("Are you sure to delete this record?");
    request.message = asText(member(row, "paymentMethodName"));
    request.confirmLabel = QStringLiteral("Delete");
    request.destructive = true;
    const bool yes = co_await confirmDialog(this, request);
    if (!yes || !self)
        co_return;
    const qint64 id = asInt(member(row, "id"));
    const std::optional<AdminApi> api = api_;
    ServerAction action = [api, id]() -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        co_await usableApi(local).feeSetup().deletePaymentMethod(id);
    };
    const std::optional<QString> done = QStringLiteral("Deleted");
    const bool deleted = co_await runDelete(this, action, done);
    if (deleted && self)
        co_await load();
}

}  // namespace zorvane
