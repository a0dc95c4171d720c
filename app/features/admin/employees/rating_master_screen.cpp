#include "features/admin/employees/rating_master_screen.h"

#include "core/endpoints/hr_api.h"
#include "core/models/json_values.h"
#include "core/support/async.h"
#include "features/admin/fees/fee_setup_parts.h"
#include "features/admin/staff/campus_drop.h"
#include "features/admin/staff/load_box.h"
#include "features/admin/staff/row_helpers.h"
#include "features/admin/staff/staff_inputs.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/unsaved_edits.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/text_controller.h"
#include "theme/theme.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace zorvane {

namespace {
namespace rating_master_parts {

constexpr double kDescriptionWidth = 320;
constexpr double kDateWidth = 200;
constexpr double kYearWidth = 140;
constexpr double kNatureWidth = 220;

const QStringList kNatures{"Employee Rating", "Event Rating"};

QString currentYear() { return QString::number(FieldClock::today().year()); }

Json dateValue(const QDate& date) { return date.isValid() ? Json(ymd(date).toStdString()) : Json(nullptr); }

}  // namespace rating_master_parts
}  // namespace

namespace rmp = rating_master_parts;

RatingMasterScreen::RatingMasterScreen(QWidget* parent)
    : QWidget(parent), nature_(rmp::kNatures.first()), description_(new TextController({}, this)),
      year_(new TextController(rmp::currentYear(), this))
{
    auto* formBody = new QWidget;
    formHolder_ = new QVBoxLayout(formBody);
    formHolder_->setContentsMargins(0, 0, 0, 0);
    new_ = actionButton(QStringLiteral("New"), QStringLiteral("refresh"), ButtonKind::Outlined);
    new_->setObjectName(QStringLiteral("new"));
    connect(new_, &QPushButton::clicked, this, [this] { reset(); });
    save_ = new SpinnerButton(QStringLiteral("Save"), QStringLiteral("save"), [this] { runDetached(save()); });
    save_->setObjectName(QStringLiteral("save"));
    setButtonKind(save_, ButtonKind::Filled);
    QWidget* trailing = actionRow({new_, save_});

    box_ = new LoadBox;
    auto* page = new SectionPage(QStringLiteral("Rating Master Entry"),
                                 {new SectionCard(QStringLiteral("Rating Master Creation"), formBody, trailing),
                                  new SectionCard(QStringLiteral("Ratings List"), box_)});
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page);
    buildForm();
    box_->showLoading();
    // What was typed and not saved asks before the page is left.
    edits_ = UnsavedEdits::comparing(this, [this] { return body(); });
}

void RatingMasterScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    AdminApi* api = apiOf(this);
    if (!api)
        return;
    started_ = true;
    api_ = *api;
    campusId_ = firstCampus(this);
    campus_->setValue(campusId_);
    edits_->settle();
    runDetached(load());
}

AppTextField* RatingMasterScreen::field(const QString& key) const
{
    if (key == QLatin1String("description"))
        return descriptionField_;
    if (key == QLatin1String("year"))
        return yearField_;
    return nullptr;
}

void RatingMasterScreen::buildForm()
{
    delete form_;
    errorLines_.clear();
    form_ = new QWidget;
    auto* grid = new FormGrid(form_);
    const auto errorOf = [this](const char* key) {
        const QString message = fieldErrorFor(errors_, QLatin1String(key));
        return message.isEmpty() ? std::nullopt : std::optional<QString>(message);
    };
    campus_ = new CampusDrop(campusId_, CampusDrop::kWidth);
    campus_->setObjectName(QStringLiteral("campus"));
    connect(campus_, &PickDropdown::changed, this, [this](qint64 id) { campusId_ = id; });
    grid->addWidget(campus_);
    FieldBox* description =
        hrText(description_, QStringLiteral("Description"), {.error = errorOf("description"), .width = rmp::kDescriptionWidth});
    descriptionField_ = static_cast<AppTextField*>(description->child());
    descriptionField_->setObjectName(QStringLiteral("description"));
    grid->addWidget(description);

    const auto dateCell = [this, grid](const QString& label, QDate* date, const QString& key) {
        auto* cell = new QWidget;
        auto* column = new QVBoxLayout(cell);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* box = new DateBox(label, rmp::kDateWidth);
        box->setValue(*date);
        connect(box, &DateBox::changed, this, [date](QDate value) { *date = value; });
        column->addWidget(box);
        FieldErrorText* error = fieldError(errors_, key);
        errorLines_.append(error);
        column->addWidget(error);
        grid->addWidget(new FormCell(FormSpan::Normal, cell));
        return box;
    };
    start_ = dateCell(QStringLiteral("Start Date: *"), &startDate_, QStringLiteral("startDate"));
    close_ = dateCell(QStringLiteral("Close Date:"), &closeDate_, QStringLiteral("closeDate"));
    FieldBox* year = hrText(year_, QStringLiteral("Year"), {.error = errorOf("year"), .number = true, .width = rmp::kYearWidth});
    yearField_ = static_cast<AppTextField*>(year->child());
    yearField_->setObjectName(QStringLiteral("year"));
    grid->addWidget(year);
    natureBox_ = hrChoice(
        QStringLiteral("Nature"), nature_, rmp::kNatures,
        [this](const QString& value) {
            if (!value.isEmpty())
                nature_ = value;
        },
        {.error = errorOf("ratingType"), .width = rmp::kNatureWidth});
    natureBox_->setObjectName(QStringLiteral("nature"));
    grid->addWidget(natureBox_);
    campusError_ = fieldError(errors_, QStringLiteral("campusId"));
    campusError_->setObjectName(QStringLiteral("campusError"));
    grid->addWidget(campusError_, FormSpan::Full);
    formHolder_->addWidget(form_);
}

void RatingMasterScreen::showErrors() { buildForm(); }

Json RatingMasterScreen::body() const
{
    Json b = Json::object();
    b["campusId"] = campusId_ ? Json(*campusId_) : Json(nullptr);
    b["description"] = description_->text().trimmed().toStdString();
    b["startDate"] = rmp::dateValue(startDate_);
    b["closeDate"] = rmp::dateValue(closeDate_);
    b["year"] = intFromText(year_->text().trimmed().toStdString()).value_or(0);
    b["ratingType"] = nature_.toStdString();
    return b;
}

void RatingMasterScreen::reset()
{
    description_->setText(QString());
    year_->setText(rmp::currentYear());
    startDate_ = closeDate_ = QDate();
    nature_ = rmp::kNatures.first();
    errors_.clear();
    buildForm();
    edits_->settle();
}

void RatingMasterScreen::setBusy(bool busy)
{
    busy_ = busy;
    save_->setBusy(busy);
    save_->setEnabled(!busy);
}

QCoro::Task<void> RatingMasterScreen::load()
{
    if (!api_)
        co_return;
    const bool hadError = error_.has_value();
    error_.reset();
    if (hadError)
        showList();
    const auto ticket = serial_.next();
    Alive<RatingMasterScreen> self(this);
    AdminApi api = *api_;
    HrApi hr = api.hr();
    std::optional<JsonRows> rows;
    std::optional<QString> failure;
    try {
        rows = co_await hr.ratings();
    } catch (const std::exception& e) {
        failure = failureText(e);
    } catch (...) {
        failure = kGenericFailure;
    }
    if (!self || !serial_.isLatest(ticket))
        co_return;
    if (rows)
        ratings_ = std::move(rows);
    error_ = failure;
    showList();
}

void RatingMasterScreen::showList()
{
    if (error_) {
        box_->showError(*error_);
        return;
    }
    if (!ratings_) {
        box_->showLoading();
        return;
    }
    std::vector<GridTable::Row> rows;
    for (const Json& rating : *ratings_) {
        rows.push_back({asText(member(rating, "description")), dateText(member(rating, "startDate")),
                        dateText(member(rating, "closeDate")), asText(member(rating, "year")),
                        TableCell::actionsOf({CellAction{QStringLiteral("delete_outline"), QStringLiteral("Delete"),
                                                         [this, rating] { runDetached(remove(rating)); },
                                                         ColorRole::Error}})});
    }
    table_ = new GridTable({"Description", "Start Date", "Close Date", "Year", "Action"}, QStringLiteral("No record found."));
    table_->setObjectName(QStringLiteral("ratings"));
    table_->setRows(std::move(rows));
    box_->showContent(table_);
}

QCoro::Task<void> RatingMasterScreen::save()
{
    if (busy_ || !api_)
        co_return;
    errors_.clear();
    showErrors();
    // A year that does not read as a number is refused here rather than sent as 0.
    const QString year = year_->text();
    const FieldErrors refused = numberRefusal(QStringLiteral("year"), year, typedNumber(year).has_value());
    const Json sent = body();
    const AdminApi api = *api_;
    ServerAction action = [api, sent, refused]() -> QCoro::Task<void> {
        throwIfRefused(refused);
        AdminApi local = api;
        HrApi hr = local.hr();
        const Json rating = sent;
        co_await hr.saveRating(rating);
    };
    const QPointer<RatingMasterScreen> guard(this);
    const auto setBusy = [guard](bool busy) {
        if (guard)
            guard->setBusy(busy);
    };
    GuardOptions options;
    options.done = QStringLiteral("Rating saved.");
    options.onFieldErrors = [guard](const FieldErrors& errors) {
        if (!guard)
            return;
        guard->errors_ = errors;
        guard->showErrors();
    };
    // After a lost answer the list of ratings is read again: it shows whether this one was filed.
    options.recheck = recheckThrough(this, &RatingMasterScreen::load, &RatingMasterScreen::error_);
    const bool saved = co_await guarded(this, setBusy, action, options);
    if (!saved || !guard)
        co_return;
    reset();
    co_await load();
}

QCoro::Task<void> RatingMasterScreen::remove(Json row)
{
    if (!api_)
        co_return;
    Alive<RatingMasterScreen> self(this);
    ConfirmRequest request{QStringLiteral("Are you sure to delete this record?"), asText(member(row, "description")),
                           QStringLiteral("Delete"), true};
    const AdminApi api = *api_;
    const qint64 id = asInt(member(row, "id"));
    ServerAction action = [api, id]() -> QCoro::Task<void> {
        AdminApi local = api;
        HrApi hr = local.hr();
        const qint64 rating = id;
        co_await hr.deleteRating(rating);
    };
    const std::optional<QString> done = QStringLiteral("Selected record has been deleted successfully.");
    const bool deleted = co_await deleteAfterAsking(this, request, action, done);
    if (deleted && self)
        co_await load();
}

}  // namespace zorvane
