#include "features/admin/fees/transport_fee_screen.h"

#include "core/endpoints/fee_setup_api.h"
#include "core/models/json.h"
#include "core/models/json_values.h"
#include "core/models/money.h"
#include "shared/admin_ui/campus_class_picker.h"
#include "shared/admin_ui/field_refusals.h"
#include "shared/admin_ui/numbers.h"
#include "shared/admin_ui/read_back.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"

#include <QPointer>
#include <QPushButton>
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
    stopsFailure_ = new ChoiceFailure;
    stopsFailure_->setObjectName(QStringLiteral("stopsError"));
    grid->addWidget(stopsFailure_, FormSpan::Full);
    save_ = filledSaveButton(QStringLiteral("Save"));
    page->addChild(new SectionCard(QStringLiteral("Edit Transport Fee"), form, save_));

    // The campus, stop and fare stay after a save, for the next stop.
    const QPointer<TransportFeeScreen> self(this);
    RecordEditorOptions options;
    // The campus is chosen for the user when the page opens: only the stop and the fare are
    // the user's typing.
    options.body = [this] {
        return Json{{"pickPoint", stop_.value_or(QString()).toStdString()}, {"fare", fare_->text().toStdString()}};
    };
    options.check = [this] {
        if (!campus_)
            return FieldErrors{{QStringLiteral("campusId"), QStringLiteral("Campus is not Selected")}};
        const QString fare = fare_->text();
        return numberRefusal(QStringLiteral("fare"), fare, !Money::refused(fare, Money::Separators::Refused));
    };
    options.showErrors = [this](const FieldErrors& errors) { showErrors(errors); };
    options.send = [self](Json body) -> QCoro::Task<QString> {
        PageApi api = self ? self->api_ : PageApi();
        const qint64 campus = self && self->campus_ ? *self->campus_ : 0;
        const QString stop = asText(member(body, "pickPoint"));
        const QString fare = asText(member(body, "fare"));
        co_await apiIn(api).feeSetup().updateTransport(campus, stop, fare);
        co_return QString();
    };
    options.savedMessage = QStringLiteral("successfull");
    options.reloadAfterSave = false;
    // The school keeps a stop's fare where no read shows it, and the stop is listed whether or
    // not its fare was set: after a lost answer the stops are read again (a read that fails
    // keeps the save held with what failed), and whether the fare was set cannot be told.
    options.readBack.unread = {QStringLiteral("pickPoint"), QStringLiteral("fare")};
    options.readBack.rows = [self](Json) -> QCoro::Task<JsonRows> {
        const QPointer<TransportFeeScreen> screen = self;
        if (!screen)
            throw SaveCancelled();
        co_await screen->stopsFailure_->recheck();
        JsonRows stops;
        if (screen)
            for (const QString& stop : screen->stops())
                stops.push_back(Json{{"pickPoint", stop.toStdString()}});
        co_return stops;
    };
    editor_ = new RecordEditor(this, form, new LoadSign({}, form), std::move(options));
    editor_->setSaveButton(save_);
    editor_->needList(stopsFailure_);
}

void TransportFeeScreen::start()
{
    if (api_) {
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
    const PageApi api = api_;
    const std::function<QCoro::Task<QStringList>()> read = [api]() -> QCoro::Task<QStringList> {
        PageApi local = api;
        co_return co_await apiIn(local).feeSetup().transportStops();
    };
    const QString prefix = QStringLiteral("The stops could not be loaded. ");
    co_await stopsFailure_->fill(stopDrop_, read, prefix);
}

QStringList TransportFeeScreen::stops() const
{
    QStringList stops;
    for (const auto& [value, text] : stopDrop_->items())
        stops.append(text);
    return stops;
}

void TransportFeeScreen::showErrors(const FieldErrors& errors)
{
    showErrorOf(stopDrop_, errors, QStringLiteral("pickPoint"));
    showErrorOf(fare_, errors, QStringLiteral("fare"));
}

}  // namespace zorvane
