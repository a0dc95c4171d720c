/*
 * Builds a page with a form that creates rating records and a list below it that shows and deletes
 * them. The constructor makes the form, its buttons and an empty holder; start() later resets the
 * form and puts the list into the holder. Form values pass through ratingBody, which turns them
 * into the JSON that saveRating sends. The form, the list and the delete action share one list
 * handle, through which a save or a delete can reload the rows. Callbacks that may run late hold
 * copies of the API and the handle, or a guarded pointer to the screen.
 */
#include "features/admin/employees/rating_master_screen.h"

#include "core/endpoints/hr_api.h"
#include "core/models/json_values.h"
#include "core/support/async.h"
#include "shared/admin_ui/action_buttons.h"
#include "shared/admin_ui/field_refusals.h"
#include "shared/admin_ui/campus_drop.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/numbers.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_delete.h"
#include "shared/admin_ui/record_fields.h"
#include "shared/admin_ui/record_form.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/record_screen.h"
#include "shared/admin_ui/row_helpers.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/small_inputs.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

namespace {
namespace rating_master_parts {

constexpr double kCampusWidth = CampusDrop::kWidth;
constexpr double kDescriptionWidth = 320;
constexpr double kDateWidth = 200;
constexpr double kYearWidth = 140;
constexpr double kNatureWidth = 220;

// The natures a rating may have, as the drop-down lists them and the server names them.
const QStringList kNatures{"Employee Rating", "Event Rating"};

QString currentYear() { return QString::number(FieldClock::today().year()); }

QList<FieldSpec> fieldsFor(const QList<AdminCampus>& campuses)
{
    FieldSpec campus{.key = "campusId", .label = "Campus", .kind = FieldKind::Choice, .width = kCampusWidth};
    for (const AdminCampus& c : campuses)
        campus.options.append({c.id, c.name});
    // The option's value is the position in kNatures, not the name: 1 stands for "Event Rating"
    // until ratingBody turns it back into text. Both sides must keep using the same list.
    FieldSpec nature{.key = "ratingType", .label = "Nature", .kind = FieldKind::Choice, .width = kNatureWidth};
    for (int i = 0; i < kNatures.size(); ++i)
        nature.options.append({i, kNatures.at(i)});
    return {
        campus,
        {.key = "description", .label = "Description", .width = kDescriptionWidth},
        {.key = "startDate", .label = "Start Date:", .kind = FieldKind::Date, .width = kDateWidth, .required = true},
        {.key = "closeDate", .label = "Close Date:", .kind = FieldKind::Date, .width = kDateWidth},
        {.key = "year", .label = "Year", .kind = FieldKind::Number, .width = kYearWidth},
        nature,
    };
}

// A date of the form, null when none was chosen.
Json dateValue(const Json& values, const char* key)
{
    const QString text = asText(member(values, key));
    return text.isEmpty() ? Json(nullptr) : Json(text.toStdString());
}

// The rating the form's values save: a year that is no whole number goes as 0.
Json ratingBody(const Json& values)
{
    const Json& campus = member(values, "campusId");
    const qint64 nature = asInt(member(values, "ratingType"));
    Json b = Json::object();
    // Anything but a whole-number id, such as the null of a form with no campus, goes as null.
    b["campusId"] = campus.is_number_integer() ? campus : Json(nullptr);
    b["description"] = asText(member(values, "description")).trimmed().toStdString();
    b["startDate"] = dateValue(values, "startDate");
    b["closeDate"] = dateValue(values, "closeDate");
    // Spaces around the year are dropped first, so " 2024 " gives 2024 while "20x4" gives 0. The
    // form's check does not run when body() calls this, so the fallback can show there.
    b["year"] = intFromText(asText(member(values, "year")).trimmed().toStdString()).value_or(0);
    // A position outside the list falls back to the first nature: 1 gives "Event Rating", 2 gives
    // "Employee Rating".
    b["ratingType"] = kNatures.value(int(nature), kNatures.first()).toStdString();
    return b;
}

}  // namespace rating_master_parts
}  // namespace

namespace rmp = rating_master_parts;

RatingMasterScreen::RatingMasterScreen(QWidget* parent)
    : QWidget(parent), list_(std::make_shared<RecordListHandle>())
{
    // Becomes null when the screen is destroyed, so the callbacks below test it before they touch
    // the screen.
    const QPointer<RatingMasterScreen> self(this);
    RecordFormOptions options;
    // The campuses are read each time the fields are asked for, not fixed at construction, when
    // they may not be known yet.
    options.fields = [self](const Json&) { return rmp::fieldsFor(self ? campusesOf(self) : QList<AdminCampus>{}); };
    // An empty form keeps the campus chosen, or starts on the user's first campus.
    options.emptyValues = [self] {
        // campusId() reads through form_, which stays null until the RecordForm below is
        // constructed, so form_ is tested first.
        std::optional<qint64> campus = self && self->form_ ? self->campusId() : std::nullopt;
        if (!campus && self)
            campus = firstCampus(self);
        // The nature is given as a position in kNatures, so 0 selects the first one.
        return Json{{"campusId", campus ? Json(*campus) : Json(nullptr)}, {"description", ""}, {"year", rmp::currentYear().toStdString()},
                    {"ratingType", 0}};
    };
    // A year that does not read as a number is refused here rather than sent as 0.
    options.check = [](const Json& values) {
        const QString year = asText(member(values, "year"));
        // The refusal carries the same key as the field in fieldsFor; the two must change
        // together.
        return numberRefusal(QStringLiteral("year"), year, typedNumber(year).has_value());
    };
    const PageApi api = api_;
    options.save = [api](Json values) -> QCoro::Task<void> {
        const Json rating = rmp::ratingBody(values);
        // A lambda's captures live in the closure, not in the coroutine's frame. The capture is
        // read before the wait, and what the request needs is held in locals that last until it
        // ends.
        AdminApi local = apiIn(api);
        HrApi hr = local.hr();
        co_await hr.saveRating(rating);
    };
    options.savedMessage = QStringLiteral("Rating saved.");
    // A new one whose answer was lost is looked for in the list below.
    options.listed = list_;
    form_ = new RecordForm(std::move(options));
    form_->setObjectName(QStringLiteral("ratingForm"));

    new_ = actionButton(QStringLiteral("New"), QStringLiteral("refresh"), ButtonKind::Outlined);
    new_->setObjectName(QStringLiteral("new"));
    connect(new_, &QPushButton::clicked, form_, &RecordForm::startAgain);
    save_ = filledSaveButton(QStringLiteral("Save"));
    save_->setObjectName(QStringLiteral("save"));
    form_->setSaveButton(save_);
    const auto list = list_;
    // The handle is captured instead of being read through the screen, and the reload runs
    // detached because a signal handler cannot wait for it.
    connect(form_, &RecordForm::saved, this, [list] { runDetached(list->reload()); });

    listHolder_ = new QWidget;
    auto* listColumn = new QVBoxLayout(listHolder_);
    listColumn->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Rating Master Entry"),
                                 {new SectionCard(QStringLiteral("Rating Master Creation"), form_, actionRow({new_, save_})),
                                  new SectionCard(QStringLiteral("Ratings List"), listHolder_)});
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page);
}

// Resets the form before the list is set up, since emptyValues can pick a first campus only when
// the campuses are there.
void RatingMasterScreen::start()
{
    // The campuses are known now: the empty form starts on the first one.
    form_->startAgain();

    RecordList::Options options;
    // Ties the list made here to the handle that the form and remove() already hold, so their
    // reloads reach it.
    options.controller = list_;
    options.headers = {QStringLiteral("Description"), QStringLiteral("Start Date"), QStringLiteral("Close Date"),
                       QStringLiteral("Year"), QStringLiteral("Action")};
    const PageApi api = api_;
    options.loader = RecordList::wholeList([api]() -> QCoro::Task<JsonRows> {
        AdminApi local = apiIn(api);
        HrApi hr = local.hr();
        co_return co_await hr.ratings();
    });
    const QPointer<RatingMasterScreen> self(this);
    options.rowBuilder = [self](const Json& rating, int) -> std::vector<TableCell> {
        // The row is captured by copy: the click comes long after this call, when the reference
        // passed in may no longer be valid.
        TableCell action = TableCell::actionsOf({CellAction{QStringLiteral("delete_outline"), QStringLiteral("Delete"),
                                                            [self, rating] {
                                                                if (self)
                                                                    self->remove(rating);
                                                            },
                                                            ColorRole::Error}});
        // The cells follow the order of the headers above, with the action last; a new column
        // needs a change in both places.
        return {asText(member(rating, "description")), dateText(member(rating, "startDate")),
                dateText(member(rating, "closeDate")), asText(member(rating, "year")), std::move(action)};
    };
    showOwnList(listHolder_, std::move(options), QStringLiteral("ratings"));
}

std::optional<qint64> RatingMasterScreen::campusId() const
{
    // No value is returned unless the form holds a whole-number id, the same test ratingBody uses
    // for the campus it sends.
    const Json& campus = member(*form_->values(), "campusId");
    return campus.is_number_integer() ? std::optional<qint64>(campus.get<qint64>()) : std::nullopt;
}

// Converts the values as they stand, without running the form's check.
Json RatingMasterScreen::body() const { return rmp::ratingBody(*form_->values()); }

AppTextField* RatingMasterScreen::field(const QString& key) const { return form_->fields()->textField(key); }

DateBox* RatingMasterScreen::startBox() const { return form_->fields()->dateBox(QStringLiteral("startDate")); }

DateBox* RatingMasterScreen::closeBox() const { return form_->fields()->dateBox(QStringLiteral("closeDate")); }

GridTable* RatingMasterScreen::table() const
{
    // The handle has no grid until a list is attached to it, so callers must expect null.
    const RecordList* list = list_->grid();
    return list ? list->table() : nullptr;
}

// Sends nothing itself: it packs the request and the reload as functions and hands them to
// deleteAfterAsking, along with the text that names the record.
void RatingMasterScreen::remove(const Json& row)
{
    const PageApi api = api_;
    const qint64 id = asInt(member(row, "id"));
    ServerAction action = [api, id]() -> QCoro::Task<void> {
        AdminApi local = apiIn(api);
        HrApi hr = local.hr();
        // Copied into the coroutine's frame, so the id stays valid while the request waits,
        // whatever becomes of the closure.
        const qint64 rating = id;
        co_await hr.deleteRating(rating);
    };
    const auto list = list_;
    std::function<QCoro::Task<void>()> reload = [list] { return list->reload(); };
    // The bool result is dropped because the reload is already passed in and nothing here depends
    // on the outcome.
    runDetached(deleteAfterAsking(this, {.record = asText(member(row, "description")),
                                         .send = std::move(action),
                                         .done = QStringLiteral("Selected record has been deleted successfully."),
                                         .reload = std::move(reload),
                                         .listed = {list, id}})
                    .then([](bool) {}));
}

}  // namespace zorvane
