/*
 * Builds the two visitor screens, one that lists, edits and deletes visitors and one that records
 * a new visitor. Both turn a record into form values through visitorValues, and form values into a
 * request body through formBody over visitorFields. The list screen lays out its criteria in the
 * constructor but makes its grid in start(), giving it a loader and a row builder that call back
 * into loadPage, edit and remove. Requests can outlast a screen, so their closures hold a QPointer
 * to it or their own copy of the API handle.
 */
#include "features/admin/campus/visitor_screens.h"

#include "core/endpoints/campus_services_api.h"
#include "core/models/campus_records.h"
#include "core/models/json_values.h"
#include "core/support/async.h"
#include "shared/admin_ui/action_buttons.h"
#include "features/admin/router.h"
#include "shared/admin_ui/campus_drop.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_delete.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/record_screen.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/time_boxes.h"
#include "shared/admin_ui/record_form.h"
#include "shared/admin_ui/unsaved_edits.h"

#include <QDateTime>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <coroutine>
#include <memory>

namespace zorvane {

namespace {

constexpr double kVisitorDateWidth = 200;
constexpr double kVisitorNameWidth = 260;

const QString kVisitorSaved = QStringLiteral("Info! Visitor Saved successfully.");

// The stamp carries neither seconds nor a zone, so visitorStamp converts to local time before it
// calls this. The date has to come first: the read-back of a new visitor takes the day from the
// first ten characters.
QString visitorStampOf(const QDateTime& when)
{
    return ymd(when) + u' ' + when.toString(QStringLiteral("HH:mm"));
}

// The current local time as a date-time value.
std::string visitorNowStamp()
{
    return visitorStampOf(FieldClock::now()).toStdString();
}

// The value as a date-time value on the office's clock; null when it does not read as a date.
// A visit is a moment: one written with a zone is shown and edited in the computer's time.
Json visitorStamp(const Json& value)
{
    const auto when = parseDate(value);
    return when ? Json(visitorStampOf(when->toLocalTime()).toStdString()) : Json(nullptr);
}

using Visitor = VisitorRecord;

// The form's values over a visitor as read: its texts, and its moment on the office's clock.
Json visitorValues(const Visitor& visitor)
{
    // These six members are the six keys of visitorFields. The visitor's type, which the list
    // shows, is not among them and so never becomes part of a form's values.
    Json values = formValues(visitor, {&Visitor::name, &Visitor::relationship, &Visitor::cnic, &Visitor::contact,
                                       &Visitor::date, &Visitor::description});
    // The moment's text as written reads as the moment itself (parseDate reads a value's text).
    values[keyOf(&Visitor::date)] = visitorStamp(Json(visitor.date.toStdString()));
    return values;
}

Json visitorEmptyValues()
{
    // A default visitor goes through the same reading as a stored one, so an empty form has the
    // same keys as an edited one.
    Json values = visitorValues(Visitor{});
    values[keyOf(&Visitor::date)] = visitorNowStamp();
    return values;
}

}  // namespace

QString visitorWhen(const Json& value)
{
    const auto read = parseDate(value);
    if (!read)
        return QString();
    // The day can change along with the hour: 22:30 in UTC becomes 00:30 of the next day on a
    // computer two hours ahead. A moment already in local time stays as it is.
    const QDateTime when = read->toLocalTime();
    // clockText is given the 24-hour text, so 14:07 goes in and 02:07 PM comes out.
    return dmy(when) + u' ' + clockText(when.toString(QStringLiteral("HH:mm")));
}

// A field added here is both shown and sent, for new visitors and for edits. Its member must then
// be added to visitorValues too, or the edit dialog opens without the stored value.
QList<FieldSpec> visitorFields()
{
    return QList<FieldSpec>{
        {.key = keyOf(&Visitor::name), .label = "Visitor Name", .width = 260, .required = true},
        {.key = keyOf(&Visitor::relationship), .label = "Relationship", .width = 260, .required = true},
        {.key = keyOf(&Visitor::cnic), .label = "National Identity Number", .width = 260, .required = true},
        {.key = keyOf(&Visitor::contact), .label = "Contact", .width = 260, .required = true},
        {.key = keyOf(&Visitor::date), .label = "Date", .kind = FieldKind::DateTime, .width = 260},
        {.key = keyOf(&Visitor::description), .label = "Description/Purpose", .width = 340},
    };
}

// ---- VisitorListScreen ---------------------------------------------------------------------------

VisitorListScreen::VisitorListScreen(QWidget* parent)
    : QWidget(parent), controller_(std::make_shared<RecordListHandle>())
{
    // The grid is not made here because its loader needs api_, which pageStart_ receives together
    // with the callback that runs start().
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Visitor"));
    column->addWidget(page);

    auto* criteria = new QWidget;
    auto* form = new FormGrid(criteria);
    form->setMinCellWidth(FormGrid::kDefaultMinCellWidth);
    // A chosen date is only kept: the list loads with it on "Search".
    from_ = new DateBox(QStringLiteral("From Date"), kVisitorDateWidth);
    connect(from_, &DateBox::changed, this, [this](QDate date) {
        // Only a valid date replaces the kept one. Until the first is chosen fromDate_ stays
        // unset, and loadPage passes no date for that bound.
        if (date.isValid())
            fromDate_ = date;
    });
    form->addWidget(new FieldBox(kVisitorDateWidth, from_));
    to_ = new DateBox(QStringLiteral("To Date"), kVisitorDateWidth);
    connect(to_, &DateBox::changed, this, [this](QDate date) {
        if (date.isValid())
            toDate_ = date;
    });
    form->addWidget(new FieldBox(kVisitorDateWidth, to_));
    name_ = new AppTextField(QStringLiteral("Name"));
    form->addWidget(new FieldBox(kVisitorNameWidth, name_));

    new_ = actionButton(QStringLiteral("New Visitor"), QStringLiteral("add"), ButtonKind::Outlined);
    connect(new_, &QPushButton::clicked, this, [this] {
        if (Router* router = Router::of(this))
            router->go(QStringLiteral("/visitors/new"));
    });
    // The search keeps the page on screen and loads it again with the criteria as they stand.
    search_ = new SearchButton(QStringLiteral("Search"), [this] {
        const auto controller = controller_;
        runDetached(controller->search());
    });
    page->addChild(new SectionCard(QStringLiteral("Select Criteria"), criteria, actionRow({new_, search_})));

    listHolder_ = new QWidget;
    auto* listColumn = new QVBoxLayout(listHolder_);
    listColumn->setContentsMargins(0, 0, 0, 0);
    page->addChild(new SectionCard(QStringLiteral("Visitors"), listHolder_));
}

// Makes the grid, ties it to controller_ so that "Search" and the reloads after an edit or delete
// reach it, and puts it in the empty holder. It is meant to run once: a second call would add a
// second grid below the first.
void VisitorListScreen::start()
{
    RecordList::Options options;
    options.controller = controller_;
    // The name criterion does the searching, so the grid's own search is off and the loader
    // ignores the search text it is handed.
    options.searchable = false;
    options.headers = {QStringLiteral("Date"), QStringLiteral("Name"), QStringLiteral("Description/Purpose"),
                       QStringLiteral("Type"), QStringLiteral("Action")};
    // The grid keeps these closures, and edit copies the loader for its reread, which may run
    // after the screen has gone. The guarded pointer lets the loader notice that and refuse.
    const QPointer<VisitorListScreen> self(this);
    options.loader = [self](QString, int page, int pageSize) -> QCoro::Task<Json> {
        if (!self)
            throw ClientError("the screen has closed");
        return self->loadPage(page, pageSize);
    };
    options.rowBuilder = [self](const Json& row, int) {
        // The buttons hold their own copy of the row, so they still act on the record they were
        // drawn for after the grid has moved to another page.
        TableCell action = TableCell::editDelete(
            self, [self, row] { runDetached(self->edit(row)); }, [self, row] { runDetached(self->remove(row)); },
            QStringLiteral("Edit Visitor"));
        // The cells follow the order of options.headers, with the action last; a column added to
        // one must be added to the other.
        const Visitor visitor = readRecord<Visitor>(row);
        return std::vector<TableCell>{visitorWhen(Json(visitor.date.toStdString())), visitor.name,
                                      visitor.description, visitor.visitorType, std::move(action)};
    };
    grid_ = new RecordList(std::move(options));
    listHolder_->layout()->addWidget(grid_);
}

QCoro::Task<Json> VisitorListScreen::loadPage(int page, int pageSize)
{
    // The criteria as they stand when the load starts.
    const std::optional<QString> from = fromDate_ ? std::optional<QString>(ymd(*fromDate_)) : std::nullopt;
    const std::optional<QString> to = toDate_ ? std::optional<QString>(ymd(*toDate_)) : std::nullopt;
    // Spaces alone become an empty name, the same value that edit passes when it reads without
    // filters.
    const QString name = name_->text().trimmed();
    // The copy lives in the coroutine's frame, so the handle can still be used if the screen that
    // owns api_ is destroyed during the wait.
    PageApi api = api_;
    if (!api)
        throw ClientError("the screen is not inside a shell");
    CampusServicesApi group = api->campusServices();
    Json answer = co_await group.visitors(from, name, page, pageSize, to);
    co_return answer;
}

// Opens the dialog over a listed row and reloads the list once it was saved. The save and the
// reread share one ReadRecord, so both work from the same base record. The row is taken by value
// because this coroutine is suspended for as long as the dialog is open.
QCoro::Task<void> VisitorListScreen::edit(Json row)
{
    QPointer<VisitorListScreen> self(this);
    const qint64 id = readRecord<Visitor>(row).id.value_or(0);
    const PageApi shellApi = api_;
    FieldsBuilder fields = [](const Json&) { return visitorFields(); };
    const auto valuesOf = [](const Json& record) { return visitorValues(readRecord<Visitor>(record)); };
    // The visitor as last read: a save sends the form's keys (never the campus), each the user
    // left alone exactly as loaded.
    const auto read = std::make_shared<ReadRecord>(ReadRecord{row, valuesOf(row)});
    FormSave save = [shellApi, id, read](Json values) -> QCoro::Task<void> {
        const Json body =
            editedBody(*read, values, [](const Json& v) { return formBody(visitorFields(), v); }, EditKeys::Form);
        // What is needed across the wait is copied into locals first. The captures of a coroutine
        // lambda live in the lambda object, not in the coroutine's frame, and that object may be
        // gone when the answer arrives.
        PageApi api = shellApi;
        if (!api)
            throw ClientError("the screen is not inside a shell");
        CampusServicesApi group = api->campusServices();
        const std::optional<qint64> recordId = id;
        co_await group.saveVisitor(body, recordId);
    };
    // The list may have been loaded long ago: a save reads the visitor again, near its page and
    // else through every visitor without the filters, so that the fields left alone go back as
    // the server holds them now; a visitor no longer there is not saved over.
    const RecordList::Loader loader = grid_ ? grid_->loader() : RecordList::Loader{};
    // The page is noted when the dialog opens. The grid may turn to another one meanwhile, so this
    // is only the place where the reread begins to look.
    const int page = grid_ ? grid_->page() : 1;
    // A visitor whose name or date was changed elsewhere may no longer match the criteria, and a
    // read without them can still find it.
    const RecordList::Loader whole = [shellApi](QString, int at, int size) -> QCoro::Task<Json> {
        PageApi api = shellApi;
        if (!api)
            throw ClientError("the screen is not inside a shell");
        CampusServicesApi group = api->campusServices();
        Json answer = co_await group.visitors(std::nullopt, QString(), at, size, std::nullopt);
        co_return answer;
    };
    const std::function<QCoro::Task<std::optional<Json>>()> readVisitor =
        [loader, page, id, whole]() -> QCoro::Task<std::optional<Json>> {
        const std::optional<Json> fresh = co_await rowById(loader, QString(), page, id, RecordList::kPageSize, whole);
        if (!fresh)
            throw ApiException(kRecordGone);
        co_return fresh;
    };
    FreshValues reread = freshRecord(read, readVisitor, valuesOf);
    // This is a copy and not a move, because editedBody still needs the loaded values to tell
    // which fields the user changed.
    Json initial = read->values;
    const bool saved = co_await RecordForm::inDialog(
        this, QStringLiteral("Edit Visitor"), std::move(initial),
        {.fields = std::move(fields), .save = std::move(save), .reread = std::move(reread), .savedMessage = kVisitorSaved});
    // The screen may have been destroyed while the dialog was open, so self is tested before
    // controller_ is touched. A cancelled dialog changed nothing and needs no reload.
    if (!saved || !self)
        co_return;
    // Held in the frame so that the handle outlives the screen for as long as the reload runs.
    const auto controller = controller_;
    co_await controller->reload();
}

// Leaves the question, the request and the reload to deleteAfterAsking. The two closures it gets
// hold the API handle and the shared controller but not the screen, so they remain valid if the
// screen goes while the question or the request is pending.
QCoro::Task<void> VisitorListScreen::remove(Json row)
{
    const Visitor visitor = readRecord<Visitor>(row);
    const qint64 id = visitor.id.value_or(0);
    const PageApi shellApi = api_;
    ServerAction action = [shellApi, id]() -> QCoro::Task<void> {
        PageApi api = shellApi;
        if (!api)
            throw ClientError("the screen is not inside a shell");
        CampusServicesApi group = api->campusServices();
        co_await group.deleteVisitor(id);
    };
    const auto controller = controller_;
    std::function<QCoro::Task<void>()> reload = [controller]() { return controller->reload(); };
    co_await deleteAfterAsking(this, {.record = visitor.name,
                                      .send = std::move(action),
                                      .done = QStringLiteral("success"),
                                      .reload = std::move(reload)});
}

// ---- VisitorFormScreen ---------------------------------------------------------------------------

VisitorFormScreen::VisitorFormScreen(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Visitor"));
    column->addWidget(page);

    // The form keeps these closures, and their tasks can outlast the screen. Once it is gone, the
    // save and the read-back find an empty handle and end with a ClientError instead of sending
    // anything.
    const QPointer<VisitorFormScreen> self(this);
    RecordFormOptions options;
    options.fields = [](const Json&) { return visitorFields(); };
    // Every new form starts with the date at the time it starts.
    options.emptyValues = [] { return visitorEmptyValues(); };
    options.save = [self](Json values) -> QCoro::Task<void> {
        PageApi api = self ? self->api_ : PageApi();
        const qint64 campusId = self ? firstCampus(self).value_or(0) : 0;
        if (!api)
            throw ClientError("the screen is not inside a shell");
        Json body = formBody(visitorFields(), values);
        // The campus has no field in visitorFields, so formBody cannot supply it and it is added
        // by hand.
        body["campusId"] = campusId;
        CampusServicesApi group = api->campusServices();
        // Passing no id marks the visitor as new; the edit dialog makes the same call with the
        // record's id.
        const std::optional<qint64> none;
        co_await group.saveVisitor(body, none);
    };
    options.savedMessage = kVisitorSaved;
    // A visitor stands among the visitors of that name on the day of the visit, read as the form
    // reads them; the same visitor may already stand there (come again), so they are counted
    // before the save.
    options.readBack.rows = [self](Json sent) -> QCoro::Task<JsonRows> {
        PageApi api = self ? self->api_ : PageApi();
        if (!api)
            throw ClientError("the screen is not inside a shell");
        const QString name = readRecord<Visitor>(sent).name.trimmed();
        // From "2024-03-05 14:07" this keeps "2024-03-05".
        const QString day = asText(member(sent, keyOf(&Visitor::date))).left(10);
        // The day serves as both the first and the last date, which narrows the read to that one
        // day. Without a day both bounds are left out and only the name narrows it.
        const std::optional<QString> on = day.isEmpty() ? std::nullopt : std::optional<QString>(day);
        CampusServicesApi group = api->campusServices();
        JsonRows visitors;
        constexpr int kPageSize = 100;
        // Reads on until a page comes back short or the total is reached. With 250 matches the
        // pages hold 100, 100 and 50, and the third ends the loop by being short. With exactly 200
        // the second page is full but reaches the total, so no empty third page is requested.
        for (int page = 1;; ++page) {
            const Json found = co_await group.visitors(on, name, page, kPageSize, on);
            const JsonRows rows = rowsOf(found);
            for (const Json& row : rows)
                visitors.push_back(visitorValues(readRecord<Visitor>(row)));
            if (rows.size() < std::size_t(kPageSize) || std::int64_t(visitors.size()) >= asInt(member(found, "total")))
                break;
        }
        co_return visitors;
    };
    options.readBack.repeats = true;
    options.notSavedMessage = QStringLiteral("The visitor was not saved.");
    form_ = new RecordForm(std::move(options));
    list_ = actionButton(QStringLiteral("Visitors"), QString(), ButtonKind::Text);
    connect(list_, &QPushButton::clicked, this, [this] {
        if (Router* router = Router::of(this))
            router->go(QStringLiteral("/visitors"));
    });
    save_ = filledSaveButton(QStringLiteral("Save"));
    // The button stands in the card's action row, outside the form, so the form has to be handed
    // it.
    form_->setSaveButton(save_);
    page->addChild(new SectionCard(QStringLiteral("Visitor Creation"), form_, actionRow({list_, save_})));
}

RecordFields* VisitorFormScreen::fields() const { return form_->fields(); }

const RecordValues& VisitorFormScreen::values() const { return form_->values(); }

bool VisitorFormScreen::isBusy() const { return form_->isBusy(); }

}  // namespace zorvane
