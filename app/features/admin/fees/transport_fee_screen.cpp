#include "features/admin/fees/transport_fee_screen.h"

#include "core/endpoints/fee_setup_api.h"
#include "features/admin/finance/fee_pickers.h"
#include "features/admin/fees/fee_setup_parts.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"

#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

namespace {

constexpr double kTransportStopsWidth = 240;
constexpr double kTransportFareWidth = 160;

}  // namespace

TransportFeeScreen::TransportFeeScreen(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Edit Transport Fee"));
    column->addWidget(page);

    auto* form = new QWidget;
    auto* grid = new FormGrid(form);
    // The campus picker needs the shell's API: it is put here once the screen is shown.
    auto* pickerBox = new QWidget;
    pickerHolder_ = new QVBoxLayout(pickerBox);
    pickerHolder_->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(pickerBox, FormSpan::Normal);
    stopDrop_ = new AppDropdown(QStringLiteral("Stops"));
    stopDrop_->setObjectName(QStringLiteral("pickPoint"));
    connect(stopDrop_, &AppDropdown::changed, this, [this](const QVariant& value) { stop_ = value.toString(); });
    grid->addWidget(new FieldBox(kTransportStopsWidth, stopDrop_));
    fare_ = new AppTextField(QStringLiteral("Fare"));
    fare_->setObjectName(QStringLiteral("fare"));
    fare_->setKeyboardKind(KeyboardKind::Number);
    grid->addWidget(new FieldBox(kTransportFareWidth, fare_));
    // Without the stops the fare could not say which stop it is for: the save waits for them.
    stopsFailure_ = new ChoiceFailure([this] { runDetached(loadStops()); });
    stopsFailure_->setObjectName(QStringLiteral("stopsError"));
    grid->addWidget(stopsFailure_, FormSpan::Full);
    save_ = filledSaveButton(QStringLiteral("Save"));
    connect(save_, &QPushButton::clicked, this, [this] { runDetached(save()); });
    page->addChild(new SectionCard(QStringLiteral("Edit Transport Fee"), form, save_));
}

void TransportFeeScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    if (AdminApi* shellApi = apiOf(this)) {
        api_ = *shellApi;
        const QPointer<TransportFeeScreen> self(this);
        picker_ = new CampusClassPicker(
            *api_, campusesOf(this), campus_, std::nullopt,
            [self](std::optional<qint64> campusId, std::optional<qint64>) {
                if (self)
                    self->campus_ = campusId;
            },
            false, false);
        pickerHolder_->addWidget(picker_);
    }
    runDetached(loadStops());
}

QCoro::Task<void> TransportFeeScreen::loadStops()
{
    Alive<TransportFeeScreen> self(this);
    std::optional<AdminApi> api = api_;
    QStringList stops;
    std::optional<QString> failure;
    try {
        stops = co_await usableApi(api).feeSetup().transportStops();
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!self)
        co_return;
    stopsFailed_ = failure.has_value();
    setBusy(busy_);
    if (failure) {
        stopsFailure_->setFailure(QStringLiteral("The stops could not be loaded. ") + *failure);
        co_return;
    }
    stopsFailure_->clear();
    stops_ = stops;
    AppDropdown::Items items;
    for (const QString& stop : stops_)
        items.append({QVariant(stop), stop});
    stopDrop_->setItems(items);
    stopDrop_->setValue(stop_ ? std::optional<QVariant>(*stop_) : std::nullopt);
}

void TransportFeeScreen::setBusy(bool busy)
{
    busy_ = busy;
    save_->setEnabled(!busy && !stopsFailed_);
}

void TransportFeeScreen::showErrors()
{
    showErrorOf(stopDrop_, errors_, QStringLiteral("pickPoint"));
    showErrorOf(fare_, errors_, QStringLiteral("fare"));
}

QCoro::Task<void> TransportFeeScreen::save()
{
    if (busy_ || stopsFailed_)
        co_return;
    errors_.clear();
    showErrors();
    if (!campus_) {
        showSnack(this, QStringLiteral("Campus is not Selected"), true);
        co_return;
    }
    const qint64 campus = *campus_;
    const QString stop = stop_.value_or(QString());
    const QString fare = fare_->text();
    const FieldErrors refused = numberRefusal(QStringLiteral("fare"), fare, typedNumber(fare).has_value());
    const std::optional<AdminApi> api = api_;
    ServerAction action = [api, campus, stop, fare, refused]() -> QCoro::Task<void> {
        throwIfRefused(refused);
        std::optional<AdminApi> local = api;
        co_await usableApi(local).feeSetup().updateTransport(campus, stop, fare);
    };
    const QPointer<TransportFeeScreen> guard(this);
    GuardOptions options;
    options.done = QStringLiteral("successfull");
    options.onFieldErrors = [guard](const FieldErrors& errors) {
        if (!guard)
            return;
        guard->errors_ = errors;
        guard->showErrors();
    };
    // The campus, stop and fare stay for the next stop.
    std::function<void(bool)> busy = [guard](bool on) {
        if (guard)
            guard->setBusy(on);
    };
    co_await guarded(this, busy, action, options);
}

}  // namespace zorvane
