/*
 * Books a student's rate for the school's active rating and, in a dialog, sets which rating is
 * active. The page's RecordEditor loads the active rating, and showActive() both draws it and
 * decides whether Save is allowed. Finding a student runs beside the editor in lookup(), which
 * only shows who the "Reg No" belongs to; the save reads the fields, not the student found.
 * ActiveRatingDialog has an editor of its own and fills its ratings and staff by two separate
 * loads; once it is accepted, the page loads the active rating again. Both editors read the
 * server's state back after a lost answer to tell whether the save was booked.
 */
#include "features/admin/employees/rating_entry_screen.h"

#include "core/endpoints/hr_api.h"
#include "core/models/json_values.h"
#include "shared/admin_ui/action_buttons.h"
#include "shared/admin_ui/field_refusals.h"
#include "shared/admin_ui/campus_class_picker.h"
#include "shared/admin_ui/campus_drop.h"
#include "shared/admin_ui/employee_selector.h"
#include "shared/admin_ui/numbers.h"
#include "shared/admin_ui/staff_inputs.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/text_controller.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zorvane {

namespace {
namespace rating_entry_parts {

constexpr int kLabelColumn = 120;
constexpr int kLineGap = 4;
constexpr double kRegNoWidth = 200;
constexpr double kRateWidth = 160;
constexpr int kStudentWidth = 520;
constexpr double kDropWidth = 320;
constexpr int kGap = 12;

const QString kDots = QStringLiteral(". . . . . . . .");

// The label in bold in the success colour, the value beside it (dots when empty).
QWidget* kv(const QString& label, const QString& value)
{
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, kLineGap, 0, kLineGap);
    QLabel* name = kit::plainLabel(label, line);
    kit::setText(name, TextRole::BodyMedium, ColorRole::Success, 700);
    name->setFixedWidth(kLabelColumn);
    QLabel* text = kit::plainLabel(value.isEmpty() ? kDots : value, line);
    text->setObjectName(label);
    text->setAccessibleName(label);
    text->setWordWrap(true);
    row->addWidget(name);
    row->addWidget(text, 1);
    return line;
}

// An absent object gives an empty text, which kv() draws as dots; showStudent() relies on this
// while no student is found.
QString textOf(const std::optional<Json>& object, const char* key)
{
    return object ? asText(member(*object, key)) : QString();
}

// A row with id 7 and the text "Sports" under textKey becomes the item {7, "Sports"}; the order of
// the rows is kept, and loadRatings() takes the first as its choice.
PickDropdown::Items choicesOf(const JsonRows& rows, const char* textKey)
{
    PickDropdown::Items items;
    for (const Json& row : rows)
        items.append({asInt(member(row, "id")), asText(member(row, textKey))});
    return items;
}

}  // namespace rating_entry_parts
}  // namespace

namespace rep = rating_entry_parts;

// False both before the rating has loaded and when the answer holds no ratingId of 1 or more, so a
// ratingId of 0 means that none is active.
bool ratingIsActive(const std::optional<Json>& active) { return active && asInt(member(*active, "ratingId")) >= 1; }

// Builds the widgets first, as the editor needs the card's content and sign, and draws last. At
// that point neither rating nor student is known, so Save is off and the student's lines show
// dots.
RatingEntryScreen::RatingEntryScreen(QWidget* parent)
    : QWidget(parent), regNo_(new TextController({}, this)), rate_(new TextController({}, this))
{
    ratingCard_ = new QWidget;
    auto* cardColumn = new QVBoxLayout(ratingCard_);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->setSpacing(0);
    // The sign is made before editor_, which the lambda reads through this only when it is called;
    // it must not be called before the constructor has set the editor.
    auto* activeSign = new LoadSign([this] { runDetached(editor_->load()); });
    activeSign->setObjectName(QStringLiteral("activeSpinner"));
    cardColumn->addWidget(activeSign);
    auto* ratingContent = new QWidget;
    ratingColumn_ = new QVBoxLayout(ratingContent);
    ratingColumn_->setContentsMargins(0, 0, 0, 0);
    cardColumn->addWidget(ratingContent);
    setActive_ = actionButton(QStringLiteral("Set active rating"), QStringLiteral("tune"), ButtonKind::Outlined);
    setActive_->setObjectName(QStringLiteral("setActive"));
    connect(setActive_, &QPushButton::clicked, this, [this] { runDetached(setActive()); });

    QWidget* form = ratingByForm();
    save_ = new SpinnerButton(QStringLiteral("Save"), QStringLiteral("save"), [this] { editor_->press(); });
    save_->setObjectName(QStringLiteral("save"));
    setButtonKind(save_, ButtonKind::Filled);

    auto* page = new SectionPage(QStringLiteral("Rating Entry"),
                                 {new SectionCard(QStringLiteral("Rating For"), ratingCard_, setActive_),
                                  new SectionCard(QStringLiteral("Rating By"), form, save_)});
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page);

    // The editor shows either the sign or ratingContent, so only the "Rating For" card waits for
    // the load; the form below is there from the start.
    editor_ = new RecordEditor(this, ratingContent, activeSign, editorOptions());
    editor_->setSaveButton(save_, false);
    connect(editor_, &RecordEditor::saved, this, [this] { afterSave(); });
    showActive();
    showStudent();
}

// Creates studentColumn_ and the two fields that showStudent() and showErrors() write to, so it
// has to run before either of them.
QWidget* RatingEntryScreen::ratingByForm()
{
    auto* form = new QWidget;
    auto* grid = new FormGrid(form);
    campus_ = new CampusDrop(std::nullopt, CampusDrop::kWidth);
    campus_->setObjectName(QStringLiteral("campus"));
    // Only remembered here: a lookup or a save reads campusId_ at the moment it starts.
    connect(campus_, &PickDropdown::changed, this, [this](qint64 id) { campusId_ = id; });
    grid->addWidget(campus_);
    FieldBox* regNo = hrText(regNo_, QStringLiteral("Reg No"), {.width = rep::kRegNoWidth});
    regNoField_ = static_cast<AppTextField*>(regNo->child());
    regNoField_->setObjectName(QStringLiteral("regNo"));
    connect(regNoField_, &AppTextField::submitted, this, [this] { runDetached(lookup()); });
    grid->addWidget(regNo);
    find_ = actionButton(QStringLiteral("Find"), QStringLiteral("search"), ButtonKind::Outlined);
    find_->setObjectName(QStringLiteral("find"));
    connect(find_, &QPushButton::clicked, this, [this] { runDetached(lookup()); });
    grid->addWidget(new FormCell(FormSpan::Short, find_));
    auto* studentHolder = new QWidget;
    studentHolder->setMaximumWidth(rep::kStudentWidth);
    studentColumn_ = new QVBoxLayout(studentHolder);
    studentColumn_->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(studentHolder, FormSpan::Full);
    FieldBox* rate = hrText(rate_, QStringLiteral("Rate (1 to 5)"), {.number = true, .width = rep::kRateWidth});
    rateField_ = static_cast<AppTextField*>(rate->child());
    rateField_->setObjectName(QStringLiteral("rate"));
    grid->addWidget(rate);
    return form;
}

// The closures hold a QPointer because the editor's work can still be running when the page
// closes; each one that uses the page tests it first.
RecordEditorOptions RatingEntryScreen::editorOptions()
{
    const QPointer<RatingEntryScreen> self(this);
    RecordEditorOptions options;
    // Works in two steps: the coroutine only reads, and the function it returns puts the result on
    // the page. The page is tested again in that function, since it may have closed during the
    // request.
    options.load = [self]() -> QCoro::Task<std::function<void()>> {
        if (!self || !self->api_)
            throw ClientError("the screen is not inside a shell");
        AdminApi api = *self->api_;
        HrApi hr = api.hr();
        const Json active = co_await hr.activeRating();
        co_return [self, active] {
            if (!self)
                return;
            self->active_ = active;
            self->showActive();
        };
    };
    options.body = [self] {
        if (!self)
            return Json::object();
        // The rate stays as typed, so that check can judge the text itself; send and
        // readBack.records turn it into a number later, in the same way. Without a campus, 0 is
        // sent.
        return Json{{"regNo", self->regNo_->text().trimmed().toStdString()},
                    {"rate", self->rate_->text().trimmed().toStdString()},
                    {"campusId", self->campusId_.value_or(0)}};
    };
    // The server checks the rate; text that is no number at all is refused here.
    options.check = [self] {
        if (!self)
            return FieldErrors{};
        // "abc" is refused here under "rate", while "7" passes as a number and is left to the
        // server's range check.
        const QString rate = self->rate_->text();
        return numberRefusal(QStringLiteral("rate"), rate, typedNumber(rate).has_value());
    };
    options.showErrors = [self](const FieldErrors& errors) {
        if (!self)
            return;
        self->errors_ = errors;
        self->showErrors();
    };
    // Throws rather than returning nothing, so a save or a read back begun after the page has
    // closed ends as a failure. The api is handed out as a copy, which the caller keeps across its
    // request.
    const auto apiOfPage = [self]() -> AdminApi {
        if (!self || !self->api_)
            throw ClientError("the screen has closed");
        return *self->api_;
    };
    // A number that is not whole goes as 0.
    options.send = [apiOfPage](Json body) -> QCoro::Task<QString> {
        AdminApi api = apiOfPage();
        HrApi hr = api.hr();
        const QString regNo = asText(member(body, "regNo"));
        const int rate = int(intFromText(asText(member(body, "rate")).toStdString()).value_or(0));
        const qint64 campus = asInt(member(body, "campusId"));
        co_await hr.rate(regNo, rate, campus);
        co_return QString();
    };
    options.savedMessage = QStringLiteral("Rating saved.");
    // The loaded record is the active rating, not the student's rate, so a save gives no reason to
    // read it again; afterSave() empties the form instead.
    options.reloadAfterSave = false;
    // The student's one rate, read before the save and again after a lost answer, shows it:
    // the rate sent once booked, the rate before otherwise. A rate the student already had
    // cannot be told.
    options.notSavedMessage = QStringLiteral("The rating was not saved.");
    options.readBack.rows = [apiOfPage](Json sent) -> QCoro::Task<JsonRows> {
        AdminApi api = apiOfPage();
        HrApi hr = api.hr();
        // The number sent is also the key of the row returned, instead of one taken from the
        // answer, so the row matches the record below even if the server writes it differently.
        const QString regNo = asText(member(sent, "regNo"));
        const Json held = co_await hr.ratingStudent(regNo, asInt(member(sent, "campusId")));
        co_return JsonRows{Json{{"regNo", regNo.toStdString()}, {"rate", asInt(member(held, "rate"))}}};
    };
    // Gives the row a booked save would leave. With 2 held before and "4" sent, a 4 read back
    // means booked and a 2 means not booked. The text has to become the integer 4 as in send, or
    // it would never equal the integer in the row.
    options.readBack.records = [](const Json& sent) {
        const int rate = int(intFromText(asText(member(sent, "rate")).toStdString()).value_or(0));
        return JsonRows{Json{{"regNo", member(sent, "regNo")}, {"rate", rate}}};
    };
    // Names the field by which a row read back is paired with the record sent; here there is one
    // row, that of the student.
    options.readBack.setsBy = {QStringLiteral("regNo")};
    return options;
}

// The campus may be missing; then lookup() asks nothing. The active rating does not depend on it
// and is loaded in either case.
void RatingEntryScreen::start()
{
    campusId_ = firstCampus(this);
    campus_->setValue(campusId_);
    runDetached(editor_->load());
}

// Throws the drawn lines away and builds them anew from active_, so no line of an earlier rating
// is left. Deleting the widget also takes it out of its layout.
void RatingEntryScreen::showActive()
{
    delete ratingBody_;
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("ratingFor"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Until the active rating has come, the card's sign stands in its place.
    if (active_) {
        const bool active = ratingIsActive(active_);
        // With no rating active, the values are held back even if the answer carries some, so the
        // three lines show dots above "No rating is active."
        const auto value = [this, active](const char* key) { return active ? rep::textOf(active_, key) : QString(); };
        column->addWidget(rep::kv(QStringLiteral("Rating For"), value("rating")));
        column->addWidget(rep::kv(QStringLiteral("Campus"), value("campus")));
        column->addWidget(rep::kv(QStringLiteral("Class"), value("className")));
        // staffId is null when the rating is not about one member of staff, as the dialog sends it
        // with no name chosen; the line is then left out rather than shown with dots.
        if (active && !member(*active_, "staffId").is_null())
            column->addWidget(rep::kv(QStringLiteral("Name"), rep::textOf(active_, "staff")));
        if (!active) {
            QLabel* none = kit::plainLabel(QStringLiteral("No rating is active."), body);
            none->setObjectName(QStringLiteral("noRating"));
            kit::setText(none, TextRole::BodyMedium, ColorRole::Muted);
            column->addWidget(none);
        }
    }
    ratingBody_ = body;
    ratingColumn_->addWidget(body);
    // Nothing can be rated while no rating is active.
    if (editor_)
        editor_->setCanSave(ratingIsActive(active_));
}

// Draws the same five lines with or without a student, so clearing student_ and calling this is
// enough to empty the block.
void RatingEntryScreen::showStudent()
{
    delete studentBlock_;
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("student"));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const QList<QPair<QString, const char*>> lines{
        {"Reg No", "regNo"}, {"Campus", "campus"}, {"Name", "name"}, {"Class", "className"}, {"Section", "section"}};
    for (const auto& [label, key] : lines)
        column->addWidget(rep::kv(label, rep::textOf(student_, key)));
    studentBlock_ = block;
    studentColumn_->addWidget(block);
}

// Both the save and lookup() put their refusals in errors_. A field without a message gets
// nullopt, which takes away an error shown earlier.
void RatingEntryScreen::showErrors()
{
    const auto errorOf = [this](const char* key) {
        const QString message = fieldErrorFor(errors_, QLatin1String(key));
        return message.isEmpty() ? std::nullopt : std::optional<QString>(message);
    };
    regNoField_->setErrorText(errorOf("regNo"));
    rateField_->setErrorText(errorOf("rate"));
}

// Opens the dialog over the window and waits for its result without blocking. Only an accepted
// dialog has changed the active rating, so a cancelled one causes no new load.
QCoro::Task<void> RatingEntryScreen::setActive()
{
    if (!api_)
        co_return;
    QPointer<RatingEntryScreen> self(this);
    auto* dialog = new ActiveRatingDialog(*api_, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    closeWithOpener(dialog, this);
    dialog->open();
    const int result = co_await dialogResult(dialog);
    if (result == QDialog::Accepted && self)
        co_await editor_->load();
}

// Runs in a fixed order: the old student and errors go first, so that while the request runs
// nobody is shown under a "Reg No" they do not belong to.
QCoro::Task<void> RatingEntryScreen::lookup()
{
    student_.reset();
    errors_.clear();
    showStudent();
    showErrors();
    const QString regNo = regNo_->text().trimmed();
    if (regNo.isEmpty() || !campusId_ || !api_) {
        // Nothing is asked now, but an earlier lookup may still be running; without this its
        // answer would fill the block just emptied.
        lookups_.invalidate();
        co_return;
    }
    // Marks this request as the newest. If 12 is looked up and then 13, a late answer for 12 finds
    // its ticket outdated and is dropped.
    const auto ticket = lookups_.next();
    QPointer<RatingEntryScreen> self(this);
    // Api and campus are copied before the wait, because the page may close or its campus change
    // while the request runs.
    AdminApi api = *api_;
    HrApi hr = api.hr();
    const qint64 campus = *campusId_;
    std::optional<Json> found;
    // The failure is kept and handled after the try, so that a late error passes the same test as
    // a late answer and cannot land beside a newer lookup.
    std::optional<QString> failure;
    try {
        found = co_await hr.ratingStudent(regNo, campus);
    } catch (const std::exception& e) {
        failure = failureText(e);
    } catch (...) {
        failure = kGenericFailure;
    }
    // self has to be tested first: lookups_ is a member and may not be read once the page is gone.
    if (!self || !lookups_.isLatest(ticket))
        co_return;
    if (failure) {
        // Whatever went wrong is shown under "Reg No", in place of the errors cleared at the
        // start.
        errors_ = FieldErrors{{QStringLiteral("regNo"), *failure}};
        showErrors();
        co_return;
    }
    student_ = std::move(found);
    showStudent();
}

void RatingEntryScreen::afterSave()
{
    // The form starts over: a lookup still on its way would show a student under an empty
    // "Reg No".
    lookups_.invalidate();
    // The campus stays chosen, so the next student of the same campus needs only a number and a
    // rate.
    regNo_->setText(QString());
    rate_->setText(QString());
    student_.reset();
    showStudent();
    // Comes last, when the fields are already empty, so the editor starts again from the empty
    // form and not from the values just saved.
    editor_->startAgain();
}

// ---- ActiveRatingDialog -----------------------------------------------------------------------

ActiveRatingDialog::ActiveRatingDialog(AdminApi api, QWidget* parent)
    : RecordDialog(parent), api_(std::move(api)), campusId_(firstCampus(parent))
{
    setObjectName(QStringLiteral("ActiveRatingDialog"));
    setWindowTitle(QStringLiteral("Active Rating"));
    setModal(true);
    auto* column = new QVBoxLayout(this);
    QLabel* heading = kit::plainLabel(QStringLiteral("Active Rating"), this);
    setTextStyle(heading, TextRole::TitleLarge);
    column->addWidget(heading);

    // Has to come before the editor is built: it creates ratingsList_, which needList() takes
    // below, and the error labels that showErrors() writes to.
    QWidget* content = dialogFields(parent);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    column->addWidget(scroll);

    cancel_ = actionButton(QStringLiteral("Cancel"), QString(), ButtonKind::Text, this);
    save_ = filledSaveButton(QStringLiteral("Save"), this);
    save_->setObjectName(QStringLiteral("dialogSave"));
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    column->addWidget(actionRow({cancel_, save_}));

    // Nothing to load: the sign never shows.
    auto* sign = new LoadSign({}, this);
    sign->hide();
    // The parent goes along as the place for messages, since the dialog itself closes after a
    // save.
    editor_ = new RecordEditor(this, nullptr, sign, editorOptions(parent));
    editor_->setSaveButton(save_);
    // No rating to choose, no save: the list of ratings must have come.
    editor_->needList(ratingsList_);
    // Hands the editor to the dialog base class, which needs it to know whether there is input to
    // ask about before closing.
    setEditor(editor_);
}

QWidget* ActiveRatingDialog::dialogFields(QWidget* parent)
{
    auto* content = new QWidget;
    content->setFixedWidth(dialogContentWidth(parent, int(rep::kDropWidth)));
    auto* fields = new QVBoxLayout(content);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(0);
    rating_ = new PickDropdown(QStringLiteral("Rating For"), rep::kDropWidth);
    rating_->setObjectName(QStringLiteral("rating"));
    connect(rating_, &PickDropdown::changed, this, [this](qint64 id) { ratingId_ = id; });
    fields->addWidget(rating_);
    // Stands below its drop and runs the load of the ratings, so a failure is shown next to the
    // choice it concerns. staffList_ does the same for the staff.
    ratingsList_ = new ChoiceFailure;
    fields->addWidget(ratingsList_);
    ratingError_ = fieldError(errors_, QStringLiteral("ratingId"));
    fields->addWidget(ratingError_);
    fields->addSpacing(rep::kGap);
    // Tells campus and class changes through one callback. Going from campus 3 to 5 clears the
    // chosen name and reads the staff of 5; picking another class within campus 5 leaves both
    // alone.
    picker_ = new CampusClassPicker(
        api_, campusesOf(parent), campusId_, std::nullopt,
        [this](std::optional<qint64> campus, std::optional<qint64> classId) {
            // Staff of another campus cannot stay chosen once the campus changes.
            if (campus != campusId_) {
                staffId_.reset();
                // The old names are emptied at once, not when the new ones arrive, so none of them
                // can be picked during the load or after it has failed.
                staff_->setItems({});
                staff_->setValue(std::nullopt);
            }
            // Worked out before campusId_ is overwritten; one line later the two would be equal
            // and the staff would not be read again. loadEmployees() in turn needs the new value,
            // so it is called last.
            const bool reload = campus != campusId_;
            campusId_ = campus;
            classId_ = classId;
            if (reload)
                runDetached(loadEmployees());
        },
        true, false);
    picker_->setObjectName(QStringLiteral("campusClass"));
    fields->addWidget(picker_);
    campusError_ = fieldError(errors_, QStringLiteral("campusId"));
    classError_ = fieldError(errors_, QStringLiteral("classId"));
    fields->addWidget(campusError_);
    fields->addWidget(classError_);
    fields->addSpacing(rep::kGap);
    staff_ = new PickDropdown(QStringLiteral("Name"), rep::kDropWidth);
    staff_->setObjectName(QStringLiteral("staff"));
    // Only a pick by the user sets staffId_. Left alone it stays empty, and body() then sends
    // null.
    connect(staff_, &PickDropdown::changed, this, [this](qint64 id) { staffId_ = id; });
    fields->addWidget(staff_);
    staffList_ = new ChoiceFailure;
    fields->addWidget(staffList_);
    return content;
}

RecordEditorOptions ActiveRatingDialog::editorOptions(QWidget* saysOn)
{
    const QPointer<ActiveRatingDialog> self(this);
    RecordEditorOptions options;
    options.body = [self] { return self ? self->body() : Json::object(); };
    options.showErrors = [self](const FieldErrors& errors) {
        if (!self)
            return;
        self->errors_ = errors;
        self->showErrors();
    };
    // The closures that send and read back hold the api itself and not the dialog, so they need no
    // test of self.
    const AdminApi shared = api_;
    options.send = [shared](Json body) -> QCoro::Task<QString> {
        AdminApi local = shared;
        HrApi hr = local.hr();
        const Json active = body;
        co_await hr.setActiveRating(active);
        co_return QString();
    };
    // The dialog closes at once: the message stands over the window that opened it.
    options.savedMessage = QStringLiteral("Active rating saved.");
    options.saysOn = saysOn;
    options.reloadAfterSave = false;
    // The school's one active rating, read before the save and again after a lost answer, shows
    // what the save changed of it as sent, or as before.
    options.notSavedMessage = QStringLiteral("The active rating was not saved.");
    options.readBack.rows = [shared](Json) -> QCoro::Task<JsonRows> {
        AdminApi local = shared;
        Json active = co_await local.hr().activeRating();
        // An answer that is no object, such as null, becomes an empty one, so there is still a row
        // to compare with what was sent.
        if (!active.is_object())
            active = Json::object();
        // The active rating is a single record, so a constant "active" serves as its key. It is
        // added to the row read and to the record sent alike, and setsBy pairs the two by it.
        active["active"] = true;
        co_return JsonRows{active};
    };
    options.readBack.records = [](const Json& sent) {
        // Adds the key to a copy, so it is part of the comparison only and is not sent to the
        // server.
        Json record = sent;
        record["active"] = true;
        return JsonRows{record};
    };
    options.readBack.setsBy = {QStringLiteral("active")};
    return options;
}

// The two loads run side by side and fail separately: without the staff a rating can still be
// saved for no one by name, whereas without the ratings Save stays off.
void ActiveRatingDialog::start()
{
    runDetached(loadRatings());
    runDetached(loadEmployees());
}

// A missing rating, campus or class goes as 0, but a missing name as null: it is a valid choice,
// and showActive() on the page leaves out its "Name" line for it.
Json ActiveRatingDialog::body() const
{
    Json b = Json::object();
    b["ratingId"] = ratingId_.value_or(0);
    b["campusId"] = campusId_.value_or(0);
    b["classId"] = classId_.value_or(0);
    b["staffId"] = staffId_ ? Json(*staffId_) : Json(nullptr);
    return b;
}

// Fills the drop and chooses its first rating. The read returns a function that changes the
// dialog, and ratingsList_ runs the whole and shows the prefix before what failed.
QCoro::Task<void> ActiveRatingDialog::loadRatings()
{
    const QPointer<ActiveRatingDialog> self(this);
    const AdminApi api = api_;
    const ChoiceFailure::Read read = [self, api]() -> QCoro::Task<std::function<void()>> {
        AdminApi local = api;
        HrApi hr = local.hr();
        const JsonRows rows = co_await hr.ratings();
        co_return [self, rows] {
            if (!self)
                return;
            const PickDropdown::Items items = rep::choicesOf(rows, "description");
            // For ratings with ids 7 and 9 this is 7, shown in the drop and sent by body(). An
            // empty list gives no choice, and body() then sends 0.
            const std::optional<qint64> first = items.isEmpty() ? std::nullopt : std::optional<qint64>(items.first().first);
            self->ratingId_ = first;
            self->rating_->setItems(items);
            self->rating_->setValue(self->ratingId_);
            // The first rating is the dialog's own choice, not the user's.
            if (self->editor_)
                self->editor_->rebase([first](const Json& loaded) {
                    // Changes only ratingId in the state the editor compares with, so a campus or
                    // name the user has already picked still counts as unsaved.
                    Json untouched = loaded;
                    untouched["ratingId"] = first.value_or(0);
                    return untouched;
                });
        };
    };
    const QString prefix = QStringLiteral("The ratings could not be loaded. ");
    co_await ratingsList_->load(read, prefix);
}

// Runs at the start and after each change of campus. It reads campusId_ only before the request,
// so the request keeps its campus even if another is picked while it runs.
QCoro::Task<void> ActiveRatingDialog::loadEmployees()
{
    if (!campusId_) {
        // Without a campus there are no staff to ask for, and a load begun for the previous campus
        // is given up, so that its names do not fill the emptied list.
        staffList_->dropLoad();
        co_return;
    }
    const QPointer<ActiveRatingDialog> self(this);
    const AdminApi api = api_;
    const qint64 campus = *campusId_;
    const ChoiceFailure::Read read = [self, api, campus]() -> QCoro::Task<std::function<void()>> {
        AdminApi local = api;
        HrApi hr = local.hr();
        const JsonRows rows = co_await hr.employeePick(campus);
        co_return [self, rows] {
            if (!self)
                return;
            PickDropdown::Items items;
            for (const Json& row : rows)
                items.append(employeeChoice(row));
            self->staff_->setItems(items);
            // Puts the choice back after the items were replaced. After a change of campus
            // staffId_ has been reset, so no name is chosen then.
            self->staff_->setValue(self->staffId_);
        };
    };
    const QString prefix = QStringLiteral("The staff could not be loaded. ");
    co_await staffList_->load(read, prefix);
}

// Each label gets the whole set and shows the message under the key it was made with: ratingId,
// campusId or classId.
void ActiveRatingDialog::showErrors()
{
    ratingError_->setErrors(errors_);
    campusError_->setErrors(errors_);
    classError_->setErrors(errors_);
}

}  // namespace zorvane
