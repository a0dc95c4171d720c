/*
 * Loads the papers of one class as shared line objects, lets the table cells edit them in place
 * and turns them back into one JSON body for a save. load() hands the criteria to the
 * SearchedRecord, whose read callback fetches the grid, replaces lines_ and calls showList(). The
 * table then asks for its rows one by one, so lines_ is the single state behind cells, check and
 * body. Rereading and saving take their ids from the listed criteria they are handed, not from
 * criteria_. The constructor leaves a place for the picker, which start() fills.
 */
#include "features/admin/exams/date_sheet_screen.h"

#include "core/endpoints/exams_api.h"
#include "core/models/json_values.h"
#include "shared/admin_ui/exam_rules_fields.h"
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
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/typed_cells.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <coroutine>

namespace zorvane {

namespace {

constexpr double kSheetDateWidth = 160;
constexpr double kSheetTimeWidth = 100;
constexpr double kSheetMarksWidth = 80;

const QString kSheetBeforeLoad = QStringLiteral("Choose the criteria and press Load.");
const QString kSheetNone = QStringLiteral("No subject found for this class.");

using SheetLines = std::vector<std::shared_ptr<DateSheetLine>>;

// The lines as a save sends them: the total marks as numbers where they read as one.
Json sheetBody(const SheetLines& lines)
{
    Json entries = Json::array();
    for (const std::shared_ptr<DateSheetLine>& line : lines) {
        // A total that cannot be read stays in the entry as its text instead of being dropped: "
        // 50 " goes as the number 50, while "abc" goes as the string "abc". The editing check
        // looks for the same unreadable totals.
        const QString typed = line->totalMarks.trimmed();
        const std::optional<double> total = finiteFromText(typed.toStdString());
        Json entry = Json::object();
        entry["subjectId"] = line->subjectId;
        entry["date"] = ymd(line->date).toStdString();
        entry["timeFrom"] = line->timeFrom.trimmed().toStdString();
        entry["toTime"] = line->toTime.trimmed().toStdString();
        entry["totalMarks"] = total ? Json(*total) : Json(typed.toStdString());
        entries.push_back(std::move(entry));
    }
    return Json{{"entries", entries}};
}

// Each row gets its own shared object, so a cell callback that captured a line keeps it alive even
// after a new load has replaced the list.
SheetLines sheetLines(const JsonRows& rows)
{
    SheetLines lines;
    for (const Json& row : rows)
        lines.push_back(std::make_shared<DateSheetLine>(DateSheetLine::fromJson(row)));
    return lines;
}

// Both parameters are taken by value because the coroutine outlives the call that starts it: the
// frame keeps its own copies, where references could dangle after the first suspension.
QCoro::Task<JsonRows> sheetGrid(PageApi api, Json asked)
{
    AdminApi local = apiIn(api);
    co_return co_await local.exams().datesheetGrid(asInt(member(asked, "examHeldId")), asInt(member(asked, "classId")),
                                                   asInt(member(asked, "sectionId")), asInt(member(asked, "campusId")));
}

}  // namespace

DateSheetLine DateSheetLine::fromJson(const Json& row)
{
    DateSheetLine line;
    line.id = asInt(member(row, "id"));
    line.subjectId = asInt(member(row, "subjectId"));
    line.subject = asText(member(row, "subject"));
    const std::optional<QDate> date = writtenDay(member(row, "date"));
    // A missing or invalid date becomes today, so the line starts with a day that the cell can
    // show and the body can write. A subject left untouched is therefore sent with today's date.
    // The reread goes through the same fallback.
    line.date = date && date->isValid() ? *date : FieldClock::today();
    line.timeFrom = asText(member(row, "timeFrom"));
    line.toTime = asText(member(row, "toTime"));
    // NaN and infinity are replaced by 0 before formatting, so the field starts from a finite
    // number.
    const double total = asNum(member(row, "totalMarks"));
    line.totalMarks = ExamRulesFields::decimalText(std::isfinite(total) ? total : 0);
    return line;
}

DateSheetScreen::DateSheetScreen(std::optional<qint64> examId, std::optional<qint64> examHeldId, QWidget* parent)
    : QWidget(parent)
{
    // Set before the picker first shows, so it shows them chosen.
    criteria_.examId = examId;
    criteria_.examHeldId = examHeldId;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("DateSheet Entry"));
    column->addWidget(page);

    auto* criteria = new QWidget;
    // Holds only the warning label at first; start() puts the picker at index 0, above it.
    criteriaBox_ = new QVBoxLayout(criteria);
    criteriaBox_->setContentsMargins(0, 0, 0, 0);
    allSections_ = new QLabel(QStringLiteral("The date sheet will be saved for all sections of the class."));
    allSections_->setObjectName(QStringLiteral("allSectionsWarning"));
    allSections_->setWordWrap(true);
    setTextColor(allSections_, ColorRole::WarningFg);
    allSections_->hide();
    criteriaBox_->addWidget(allSections_);
    loadButton_ = new SearchButton(QStringLiteral("Load"), [this] { load(); });
    page->addChild(new SectionCard(QStringLiteral("Select Criteria"), criteria, loadButton_));

    table_ = new GridTable({QStringLiteral("Subject"), QStringLiteral("Date"), QStringLiteral("From"),
                            QStringLiteral("To"), QStringLiteral("T. Marks"), QStringLiteral("Action")},
                           kSheetNone);
    save_ = filledSaveButton(QStringLiteral("Save"));
    // Stays hidden until showList() has lines to save.
    save_->hide();

    // The callbacks below can finish after the screen is gone. They check this guarded pointer
    // before touching a member, and use a copy of the api handle rather than reading api_ through
    // the screen.
    const QPointer<DateSheetScreen> self(this);
    const PageApi api = api_;
    SearchedRecord::Options sheet;
    sheet.beforeSearch = kSheetBeforeLoad;
    // Fetching and applying are split. The coroutine only reads, then returns a function that
    // swaps the lines and redraws, so the old lines stay while the request runs and a request that
    // throws changes nothing.
    sheet.read = [self, api](Json asked) -> QCoro::Task<std::function<void()>> {
        const JsonRows rows = co_await sheetGrid(api, asked);
        co_return [self, rows] {
            if (!self)
                return;
            self->lines_ = sheetLines(rows);
            self->showList();
        };
    };
    // Another user may have changed the paper of another subject since the lines were read:
    // that line goes back as it stands now, line by line.
    sheet.reread = [api](Json listed) -> QCoro::Task<Json> {
        // Builds the body through the same two helpers as the screen does, so both sides have the
        // same shape and defaults and can be compared entry by entry. The lines on screen are not
        // touched here.
        const JsonRows rows = co_await sheetGrid(api, listed);
        co_return sheetBody(sheetLines(rows));
    };
    // Entries are matched by subject and not by the line's id, because subjects with nothing saved
    // yet have no id of their own to tell them apart.
    sheet.editing.lists = {entriesById("entries", "subjectId")};
    // Before the first load the list is absent and counts as 0, the same as a loaded class without
    // subjects.
    sheet.count = [this] { return std::int64_t(lines_ ? lines_->size() : 0); };
    sheet.send = [api](Json listed, Json body) -> QCoro::Task<QString> {
        AdminApi local = apiIn(api);
        // The entries come from the body passed in, not from lines_, because the body handed over
        // is what is to be saved.
        const JsonRows entries = rowsOf(body, "entries");
        co_await local.exams().saveDatesheet(asInt(member(listed, "examHeldId")), asInt(member(listed, "classId")),
                                             asInt(member(listed, "sectionId")), asInt(member(listed, "campusId")), entries);
        co_return QString();
    };
    sheet.editing.body = [this] { return body(); };
    sheet.editing.check = [this] {
        // Stops at the first total that does not read as a number and names its subject. With
        // totals of "50", "abc" and "xyz" only the second subject is reported. Before a load there
        // are no lines and so no error.
        for (const std::shared_ptr<DateSheetLine>& line : lines_.value_or(std::vector<std::shared_ptr<DateSheetLine>>()))
            if (!finiteFromText(line->totalMarks.trimmed().toStdString()))
                return FieldErrors{{QStringLiteral("totalMarks"), QStringLiteral("Enter the total marks of %1.").arg(line->subject)}};
        return FieldErrors{};
    };
    sheet.editing.savedMessage = QStringLiteral("Datesheet records saved successfully.");
    sheet_ = new SearchedRecord(table_, std::move(sheet));
    sheet_->editor()->setSaveButton(save_);
    page->addChild(new SectionCard(QStringLiteral("Subjects List"), sheet_, save_));
}

// Creating the picker dereferences api_, so this must not run before the handle is set. It also
// hands over criteria_, which by then holds the preselected exam and month.
void DateSheetScreen::start()
{
    CriteriaPicker::Options options;
    options.showClass = true;
    options.showSection = true;
    options.allSections = true;
    options.showExam = true;
    picker_ = new CriteriaPicker(*api_, campusesOf(this), criteria_, [this] { criteriaChanged(); }, options);
    criteriaBox_->insertWidget(0, picker_);
}

// A change of the criteria only redraws: the lines stay until the next load.
void DateSheetScreen::criteriaChanged()
{
    allSections_->setVisible(criteria_.sectionId == CriteriaPicker::kAllSections);
}

void DateSheetScreen::showList()
{
    if (!lines_)
        return;
    // An empty list leaves nothing to save, so the button goes away with it.
    save_->setVisible(!lines_->empty());
    const QPointer<DateSheetScreen> self(this);
    // A subject's cells are made from the lines the page keeps when its row is shown or asked for.
    table_->setRowSource(int(lines_->size()), [self](int row) -> GridTable::Row {
        // The table may ask for a row after the screen has gone or after a shorter list has
        // replaced the old one, so the index is checked against the current lines at every call.
        if (!self || !self->lines_ || row < 0 || row >= int(self->lines_->size()))
            return {};
        GridTable* table = self->table_;
        const std::shared_ptr<DateSheetLine> line = (*self->lines_)[std::size_t(row)];
        // The column numbers given to the cells must match both the table's headings and the order
        // of the cells in the returned row: the date is 1, and the fields from here on are 2, 3
        // and 4.
        TableCell from = lineCell(table, row, 2, {QStringLiteral("From"), line->subject, QStringLiteral("08:00 AM"), kSheetTimeWidth},
                                  &DateSheetLine::timeFrom, line);
        TableCell to = lineCell(table, row, 3, {QStringLiteral("To"), line->subject, QStringLiteral("10:00 AM"), kSheetTimeWidth},
                                &DateSheetLine::toTime, line);
        TableCell total = lineCell(table, row, 4, {QStringLiteral("T. Marks"), line->subject, QString(), kSheetMarksWidth, true},
                                   &DateSheetLine::totalMarks, line);
        TableCell action;
        // Deleting needs a saved row's id. A line with id 0 gets an empty action cell.
        if (line->id >= 1)
            action = TableCell::actionsOf(
                {CellAction{.icon = QStringLiteral("delete_outline"), .tooltip = QStringLiteral("Delete"),
                            .onTriggered = [self, line] {
                                if (self)
                                    self->deleteLine(line);
                            }}});
        return movedRow(line->subject, self->dateCell(row), std::move(from), std::move(to), std::move(total), std::move(action));
    });
}

// A subject's day: picked in its cell, kept in the line and shown again.
TableCell DateSheetScreen::dateCell(int row) const
{
    // Expects loaded lines and a row within them; both callers check this first.
    const std::shared_ptr<DateSheetLine> line = (*lines_)[std::size_t(row)];
    const QPointer<DateSheetScreen> self(const_cast<DateSheetScreen*>(this));
    return dayCell({.day = line->date,
                    .name = QStringLiteral("Date"),
                    .width = int(kSheetDateWidth),
                    .objectName = QStringLiteral("Date"),
                    .onPicked = [self, line, row](QDate day) {
                        // The line takes the day in any case, but the cell is redrawn only while
                        // this row still shows the same line object. After a reload the row holds
                        // a new object, so a late pick from the old cell cannot overwrite what is
                        // now displayed.
                        line->date = day;
                        if (self && self->lines_ && row < int(self->lines_->size()) && (*self->lines_)[std::size_t(row)] == line)
                            self->table_->setCell(row, 1, self->dateCell(row));
                    },
                    .record = line->subject});
}

Json DateSheetScreen::body() const { return sheetBody(lines_.value_or(SheetLines())); }

void DateSheetScreen::load()
{
    const Criteria chosen = criteria_;
    // The section is not required: when none is chosen, the search below asks for all sections.
    if (!chosen.examHeldId || !chosen.classId || !chosen.campusId) {
        showSnack(this, QStringLiteral("Choose the campus, class, exam and month."), true);
        return;
    }
    sheet_->search(Json{{"examHeldId", *chosen.examHeldId},
                        {"classId", *chosen.classId},
                        {"sectionId", chosen.sectionId.value_or(CriteriaPicker::kAllSections)},
                        {"campusId", *chosen.campusId}});
}

void DateSheetScreen::deleteLine(std::shared_ptr<DateSheetLine> line)
{
    // Only the id goes into the request, so the action needs neither the line nor the screen while
    // it runs.
    const qint64 id = line->id;
    const PageApi api = api_;
    ServerAction action = [api, id]() -> QCoro::Task<void> {
        AdminApi local = apiIn(api);
        co_await local.exams().deleteDatesheetRow(id);
    };
    runDetached(deleteAfterAsking(this, {.record = QStringLiteral("Delete the date of %1?").arg(line->subject),
                                         .question = QStringLiteral("Are you Sure to delete?"),
                                         .confirmLabel = QStringLiteral("Yes"),
                                         .send = std::move(action),
                                         .done = QStringLiteral("Date deleted successfully."),
                                         .under = sheet_})
                    .then([](bool) {}));
}

}  // namespace zorvane
