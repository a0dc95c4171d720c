/*
 * Shows the periods of one class-section as editable lines, saves them together, and lists the
 * periods already saved. A search passes the chosen ids to the SearchedRecord, whose read callback
 * fetches the rows, turns them into shared PeriodLine objects in lines_ and redraws the table. The
 * cells edit those same objects, so the body for a save is built from lines_ and not from the
 * table. The constructor builds the layout and the callbacks, while start() adds the picker and
 * the saved list, which need the page's api. A change reported by the sheet reloads the saved
 * list.
 */
#include "features/admin/timetable/timetable_manual_screen.h"

#include "core/endpoints/timetable_api.h"
#include "core/models/json_values.h"
#include "shared/admin_ui/action_buttons.h"
#include "features/admin/router.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_delete.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/save_merge.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/searched_record.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/typed_cells.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

namespace {

constexpr double kManualPnoWidth = 60;
constexpr double kManualTimeWidth = 110;

const QString kManualBeforeSearch = QStringLiteral("Choose the class and press Search.");
const QString kManualNone = QStringLiteral("No subject found for this class.");
const QString kManualNoneSaved = QStringLiteral("No time table saved yet.");

QString manualCell(const Json& row, const char* key) { return asText(member(row, key)); }

using ManualLines = std::vector<std::shared_ptr<PeriodLine>>;

// Each call makes new PeriodLine objects, so a reload replaces the lines instead of updating them.
// Shared ownership lets a delete handler made for an earlier row keep its line after lines_ has
// been replaced.
ManualLines manualLines(const JsonRows& rows)
{
    ManualLines lines;
    for (const Json& row : rows)
        lines.push_back(std::make_shared<PeriodLine>(PeriodLine::fromJson(row)));
    return lines;
}

// Every line as typed (a period number that is no whole number of 1 or more as its text), so
// that typed work counts; the save sends the lines with a period number.
Json manualBody(const ManualLines& lines)
{
    Json rows = Json::array();
    for (const std::shared_ptr<PeriodLine>& line : lines) {
        // A line with a usable period number gives the full row, with pno as a number. Otherwise
        // the shorter row below keeps pno as text, and that difference in type is what the send
        // step filters on.
        if (std::optional<Json> row = line->toSaveRow()) {
            rows.push_back(std::move(*row));
            continue;
        }
        rows.push_back(Json{{"id", line->id},
                            {"subjectId", line->subjectId},
                            {"pno", line->pno.toStdString()},
                            {"timeFrom", line->timeFrom.toStdString()},
                            {"timeTo", line->timeTo.toStdString()}});
    }
    return Json{{"rows", rows}};
}

// The ids come by value, so the coroutine owns them while it waits for the server; the local
// AdminApi likewise lives in its frame until the call is done.
QCoro::Task<JsonRows> manualRows(PageApi api, Json asked)
{
    AdminApi local = apiIn(api);
    co_return co_await local.timetable().manualTimetable(asInt(member(asked, "classId")), asInt(member(asked, "sectionId")),
                                                         asInt(member(asked, "campusId")));
}

}  // namespace

PeriodLine PeriodLine::fromJson(const Json& row)
{
    PeriodLine line;
    line.id = asInt(member(row, "id"));
    line.subjectId = asInt(member(row, "subjectId"));
    line.staffId = asInt(member(row, "staffId"));
    line.subjectName = asText(member(row, "subjectName"));
    line.pno = asText(member(row, "pno"));
    line.timeFrom = asText(member(row, "timeFrom"));
    line.timeTo = asText(member(row, "timeTo"));
    return line;
}

// Gives the row for the server, or nothing when pno is no whole number of 1 or more. For example "
// 3 " gives 3 and "08" gives 8, while "", "0" and "2a" give nothing. The times are only trimmed
// here; their format is not checked.
std::optional<Json> PeriodLine::toSaveRow() const
{
    bool whole = false;
    const qint64 number = pno.trimmed().toLongLong(&whole, 10);
    if (!whole || number < 1)
        return std::nullopt;
    // The server names the subject without the teacher that some names carry in brackets.
    const qsizetype bracket = subjectName.indexOf(QStringLiteral(" ["));
    // Cuts at the first " [", so "Maths [T1]" becomes "Maths"; a name without a bracket goes as it
    // is.
    const QString subject = bracket < 0 ? subjectName : subjectName.left(bracket);
    Json row = Json::object();
    row["id"] = id;
    row["subjectId"] = subjectId;
    row["subjectName"] = subject.toStdString();
    row["staffId"] = staffId;
    row["pno"] = number;
    row["timeFrom"] = timeFrom.trimmed().toStdString();
    row["timeTo"] = timeTo.trimmed().toStdString();
    return row;
}

TimetableManualScreen::TimetableManualScreen(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Time Table In Manual"));
    column->addWidget(page);

    auto* criteria = new QWidget;
    criteriaBox_ = new QVBoxLayout(criteria);
    criteriaBox_->setContentsMargins(0, 0, 0, 0);
    auto* designer = actionButton(QStringLiteral("Auto Designer"), QStringLiteral("auto_awesome"), ButtonKind::Outlined);
    connect(designer, &QPushButton::clicked, this, [this] {
        // The designer takes this page's place; it is not stacked on top of it.
        if (Router* router = Router::of(this))
            router->go(QStringLiteral("/timetable/auto"));
    });
    searchButton_ = new SearchButton(QStringLiteral("Search"), [this] { search(); });
    page->addChild(new SectionCard(QStringLiteral("Select Class"), criteria, actionRow({designer, searchButton_})));

    table_ = new GridTable({QStringLiteral("P.No"), QStringLiteral("SubjectName"), QStringLiteral("From"),
                            QStringLiteral("To"), QStringLiteral("Action")},
                           kManualNone);
    table_->setObjectName(QStringLiteral("periods"));
    save_ = filledSaveButton(QStringLiteral("Save"));
    save_->hide();

    // The read callback's work can finish after the page is gone, so it holds a QPointer and
    // checks it before touching any member.
    const QPointer<TimetableManualScreen> self(this);
    const PageApi api = api_;
    SearchedRecord::Options sheet;
    sheet.beforeSearch = kManualBeforeSearch;
    // Reading has two steps: the coroutine fetches the rows without touching the page, then
    // returns a function that puts them in. Until that function runs, lines_ and the table stay as
    // they were.
    sheet.read = [self, api](Json asked) -> QCoro::Task<std::function<void()>> {
        const JsonRows rows = co_await manualRows(api, asked);
        co_return [self, rows] {
            if (!self)
                return;
            self->lines_ = manualLines(rows);
            self->showLines();
        };
    };
    // Another user may have set another subject's period since the lines were read: that line
    // goes back as it stands now, subject by subject.
    sheet.reread = [api](Json listed) -> QCoro::Task<Json> {
        // The fresh rows pass through the same conversion as the typed lines, so both bodies have
        // the same shape, down to a pno left as text when it is no valid number.
        const JsonRows rows = co_await manualRows(api, listed);
        co_return manualBody(manualLines(rows));
    };
    // Entries of "rows" are matched by subjectId, not by their place in the list, so a changed
    // order does not pair different subjects.
    sheet.editing.lists = {entriesById("rows", "subjectId")};
    // Counts 0 both before the first search, when lines_ is unset, and after a search that found
    // no subject.
    sheet.count = [this] { return std::int64_t(lines_ ? lines_->size() : 0); };
    // The lines go for the class-section they were listed for, whatever the picker shows now.
    sheet.send = [api](Json listed, Json body) -> QCoro::Task<QString> {
        AdminApi local = apiIn(api);
        JsonRows rows;
        // Only rows whose pno is an integer go out; manualBody leaves any other pno as a string.
        // With pno 1, "" and "x" on three lines, one row is sent.
        for (const Json& line : rowsOf(body, "rows"))
            if (line.is_object() && line.value("pno", Json()).is_number_integer())
                rows.push_back(line);
        co_await local.timetable().saveManualTimetable(asInt(member(listed, "campusId")), asInt(member(listed, "classId")),
                                                       asInt(member(listed, "sectionId")), rows);
        co_return QString();
    };
    sheet.editing.body = [this] { return body(); };
    // One line with a valid period number is enough to pass, since subjects without one are left
    // out by the send step. With no lines at all the loop finds nothing and the error is returned.
    sheet.editing.check = [this] {
        for (const std::shared_ptr<PeriodLine>& line : lines_.value_or(std::vector<std::shared_ptr<PeriodLine>>()))
            if (line->toSaveRow())
                return FieldErrors{};
        return FieldErrors{{QStringLiteral("pno"), QStringLiteral("Enter the period number (P.No) of at least one subject.")}};
    };
    sheet.editing.savedMessage = QStringLiteral("success");
    sheet_ = new SearchedRecord(table_, std::move(sheet));
    sheet_->editor()->setSaveButton(save_);
    page->addChild(new SectionCard(QStringLiteral("Time Table"), sheet_, save_));
    // A save or delete changes the saved periods too.
    const auto saved = savedList_;
    // The handler holds its own copy of savedList_ and not the page, and the reload runs detached,
    // so the signal does not wait for it.
    connect(sheet_, &SearchedRecord::changed, this, [saved] { runDetached(saved->reload()); });

    savedHolder_ = new QWidget;
    page->addChild(new SectionCard(QStringLiteral("Saved Time Tables"), savedHolder_));
}

void TimetableManualScreen::start()
{
    CriteriaPicker::Options options;
    options.showClass = true;
    options.showSection = true;
    // A change of choice only redraws: the lines stay until the next search.
    picker_ = new CriteriaPicker(*api_, campusesOf(this), criteria_, [] {}, options);
    criteriaBox_->insertWidget(0, picker_);

    RecordList::Options saved;
    saved.controller = savedList_;
    saved.headers = {QStringLiteral("P.No"), QStringLiteral("Class"), QStringLiteral("Section"), QStringLiteral("Time"),
                     QStringLiteral("Subject")};
    saved.emptyText = kManualNoneSaved;
    const PageApi api = api_;
    saved.loader = RecordList::wholeList([api]() -> QCoro::Task<JsonRows> {
        AdminApi local = apiIn(api);
        co_return co_await local.timetable().savedTimetable();
    });
    saved.rowBuilder = [](const Json& period, int) -> std::vector<TableCell> {
        const QString time = manualCell(period, "reminderTime") + QStringLiteral(" - ") + manualCell(period, "endTime");
        return {manualCell(period, "pno"), manualCell(period, "className"), manualCell(period, "sectionName"), time,
                manualCell(period, "reminderValue")};
    };
    RecordList* list = showOwnList(savedHolder_, std::move(saved), QStringLiteral("savedList"));
    list->table()->setObjectName(QStringLiteral("savedPeriods"));
}

// Gives nothing while the controller has no list attached, as well as when the list itself has no
// rows to report yet.
std::optional<JsonRows> TimetableManualScreen::saved() const
{
    const RecordList* list = savedList_->grid();
    return list ? list->rows() : std::nullopt;
}

// Does nothing before the first search has filled lines_. After it, Save is shown only when there
// is at least one line, so an empty result shows the table's own text without a button.
void TimetableManualScreen::showLines()
{
    if (!lines_)
        return;
    save_->setVisible(!lines_->empty());
    const QPointer<TimetableManualScreen> self(this);
    // A period's cells are made from the lines the page keeps when its row is shown or asked for.
    table_->setRowSource(int(lines_->size()), [self](int row) -> GridTable::Row {
        // The table may ask for a row later than this call, when the page is gone or lines_ has
        // been replaced by a shorter list, so the page and the index are checked on each request.
        if (!self || !self->lines_ || row < 0 || row >= int(self->lines_->size()))
            return {};
        GridTable* table = self->table_;
        const std::shared_ptr<PeriodLine> line = (*self->lines_)[std::size_t(row)];
        // The numbers 0, 2 and 3 given to lineCell are the columns of P.No, From and To; column 1
        // is the subject's name, which is plain text.
        TableCell pno = lineCell(table, row, 0, {QStringLiteral("P.No"), line->subjectName, QString(), kManualPnoWidth, true},
                                 &PeriodLine::pno, line);
        TableCell from = lineCell(table, row, 2,
                                  {QStringLiteral("From"), line->subjectName, QStringLiteral("08:00 AM"), kManualTimeWidth},
                                  &PeriodLine::timeFrom, line);
        TableCell to = lineCell(table, row, 3,
                                {QStringLiteral("To"), line->subjectName, QStringLiteral("08:40 AM"), kManualTimeWidth},
                                &PeriodLine::timeTo, line);
        TableCell action;
        // Deleting is done by id, so a line whose id is below 1 gets an empty action cell.
        if (line->id >= 1)
            action = TableCell::actionsOf(
                {CellAction{.icon = QStringLiteral("delete_outline"), .tooltip = QStringLiteral("Delete"),
                            .onTriggered = [self, line] {
                                if (self)
                                    self->deleteLine(line);
                            }}});
        return movedRow(std::move(pno), line->subjectName, std::move(from), std::move(to), std::move(action));
    });
}

// Before the first search this gives an object with an empty "rows" array, not null.
Json TimetableManualScreen::body() const { return manualBody(lines_.value_or(ManualLines())); }

void TimetableManualScreen::search()
{
    const Criteria chosen = criteria_;
    // All three ids must be set, because they are dereferenced just below. The keys of that object
    // are the ones manualRows and the send step read back, so they must change together.
    if (!chosen.classId || !chosen.sectionId || !chosen.campusId) {
        showSnack(this, QStringLiteral("Choose the campus, class and section."), true);
        return;
    }
    sheet_->search(Json{{"campusId", *chosen.campusId}, {"classId", *chosen.classId}, {"sectionId", *chosen.sectionId}});
}

void TimetableManualScreen::deleteLine(std::shared_ptr<PeriodLine> line)
{
    // The id is copied out so that the request, sent only after the question, depends on neither
    // the page nor the line.
    const qint64 id = line->id;
    const PageApi api = api_;
    ServerAction action = [api, id]() -> QCoro::Task<void> {
        AdminApi local = apiIn(api);
        co_await local.timetable().deletePeriod(id);
    };
    runDetached(deleteAfterAsking(this, {.record = QStringLiteral("Delete the period of %1?").arg(line->subjectName),
                                         .question = QStringLiteral("Delete"),
                                         .send = std::move(action),
                                         .done = QStringLiteral("Time Table record deleted successfully."),
                                         .under = sheet_})
                    .then([](bool) {}));
}

}  // namespace zorvane
