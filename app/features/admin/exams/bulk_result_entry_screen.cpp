/*
 * Draws a sheet of marks for one exam, class-section and subject, where marks are typed in the
 * table, checked and saved together, or deleted student by student. The constructor hands a set of
 * callbacks to SearchedRecord; a search runs its read callback, which fetches the sheet and
 * returns a closure that installs the rows and redraws. Typing writes into row objects shared
 * between the cells and the screen, and the save body is built from those same objects. Messages
 * live apart from the rows, keyed by admission id, and a cell picks up its message whenever it is
 * drawn. Saving and deleting take their ids from the sheet that was listed, not from the picker.
 */
#include "features/admin/exams/bulk_result_entry_screen.h"

#include "core/endpoints/exams_api.h"
#include "core/models/json_values.h"
#include "features/admin/exams/result_fields.h"
#include "shared/admin_ui/record_delete.h"
#include "shared/admin_ui/row_helpers.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/save_merge.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/searched_record.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/typed_cells.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <coroutine>
#include <utility>

namespace zorvane {

namespace {

constexpr double kBulkMarksWidth = 120;
// Zero-based position of "Obt. Marks" in the table's header list. The headers, the cells built in
// showSheet() and the single-cell redraws must agree on it, or a redraw would overwrite another
// column.
constexpr int kBulkMarksColumn = 3;

const QString kBulkBeforeSearch = QStringLiteral("Choose the criteria and press search.");
const QString kBulkNone = QStringLiteral("No student found.");
const QString kBulkNotANumber = QStringLiteral("Enter a valid Number.");
const QString kBulkNothing = QStringLiteral("No record modified.");

using MarkRows = std::vector<std::shared_ptr<MarkRow>>;

// The entries a save files.
JsonRows filedEntries(const Json& body)
{
    // The body carries an entry for every row so that sheets can be compared student by student.
    // The ones filesMark() rejects are dropped only here, just before sending.
    JsonRows filed;
    for (const Json& entry : rowsOf(body, "entries"))
        if (filesMark(entry))
            filed.push_back(entry);
    return filed;
}

// Used both for the rows on screen and for a freshly read reply, so the two have the same shape
// and can be compared entry by entry.
Json sheetBody(const MarkRows& rows)
{
    Json entries = Json::array();
    for (const std::shared_ptr<MarkRow>& row : rows)
        entries.push_back(markEntry("admissionId", row->admissionId, row->marks));
    return Json{{"entries", entries}};
}

// The parameters are taken by value because a coroutine may resume after its caller's arguments
// are gone; the copies live in the coroutine frame.
QCoro::Task<Json> readSheet(PageApi api, Json asked)
{
    AdminApi local = apiIn(api);
    co_return co_await local.exams().marksSheet(asInt(member(asked, "examHeldId")), asInt(member(asked, "classSectionId")),
                                                asInt(member(asked, "subjectId")));
}

// Each reply gets new row objects, even for the same students. The typing handler in marksCell()
// relies on this to tell an old sheet's row from the current one.
MarkRows markRows(const Json& reply)
{
    MarkRows rows;
    for (const Json& row : rowsOf(reply))
        rows.push_back(std::make_shared<MarkRow>(MarkRow::fromJson(row)));
    return rows;
}

}  // namespace

MarkRow MarkRow::fromJson(const Json& row)
{
    MarkRow line;
    line.admissionId = asInt(member(row, "admissionId"));
    line.registrationNo = asText(member(row, "registrationNo"));
    line.name = asText(member(row, "name"));
    line.fatherName = asText(member(row, "fatherName"));
    // A row counts as stored when the student is marked absent or the mark is not null, so a mark
    // of 0 is stored too. This decides whether the row gets a Delete action.
    line.stored = flagOf(row, "absent") || !member(row, "marks").is_null();
    line.marks = markFieldText(row);
    return line;
}

BulkResultEntryScreen::BulkResultEntryScreen(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Add/Edit Result"));
    column->addWidget(page);

    auto* criteria = new QWidget;
    criteriaBox_ = new QVBoxLayout(criteria);
    criteriaBox_->setContentsMargins(0, 0, 0, 0);
    searchButton_ = new SearchButton(QStringLiteral("search"), [this] { search(); });
    page->addChild(new SectionCard(QStringLiteral("Select Criteria"), criteria, searchButton_));

    table_ = new GridTable({QStringLiteral("Reg. No"), QStringLiteral("Name"), QStringLiteral("FName"),
                            QStringLiteral("Obt. Marks"), QStringLiteral("Action")},
                           kBulkNone);
    save_ = filledSaveButton(QStringLiteral("Save"));
    // Stays hidden until showSheet() finds at least one row to save.
    save_->hide();

    // The read can finish after the screen has been destroyed, so its closure goes through this
    // guarded pointer and does nothing once the screen is gone.
    const QPointer<BulkResultEntryScreen> self(this);
    const PageApi api = api_;
    SearchedRecord::Options sheet;
    sheet.beforeSearch = kBulkBeforeSearch;
    // Fetching and applying are separate: the coroutine only reads and converts, and the closure
    // it returns is the part that touches the screen.
    sheet.read = [self, api](Json asked) -> QCoro::Task<std::function<void()>> {
        const Json reply = co_await readSheet(api, asked);
        MarkRows rows = markRows(reply);
        const double maxMarks = asNum(member(reply, "maxMarks"));
        co_return [self, rows = std::move(rows), maxMarks] {
            if (!self)
                return;
            self->rows_ = rows;
            self->maxMarks_ = maxMarks;
            // Messages belong to the previous sheet and must go before the redraw, since
            // marksCell() would otherwise draw them under the same students again.
            self->fieldErrors_.clear();
            self->showSheet();
        };
    };
    sheet.count = [this] { return std::int64_t(rows_ ? rows_->size() : 0); };
    // Marks another user filed meanwhile for students this user left alone go back as they
    // stand now, student by student.
    sheet.reread = [api](Json listed) -> QCoro::Task<Json> {
        const Json reply = co_await readSheet(api, listed);
        co_return sheetBody(markRows(reply));
    };
    // The marks go for the sheet on screen, whatever the picker shows now.
    sheet.send = [api](Json listed, Json body) -> QCoro::Task<QString> {
        AdminApi local = apiIn(api);
        co_await local.exams().saveMarks(asInt(member(listed, "examHeldId")), asInt(member(listed, "classSectionId")),
                                         asInt(member(listed, "subjectId")), filedEntries(body));
        co_return QString();
    };
    sheet.editing.body = [this] { return body(); };
    sheet.editing.check = [this] { return check(); };
    sheet.editing.showErrors = [this](const FieldErrors& errors) { showErrors(errors); };
    sheet.editing.keepTyped = [this](const Json& typed, const Json& before) { keepTyped(typed, before); };
    // Pairs the entries of two bodies by admission id rather than by position in the list.
    sheet.editing.lists = {entriesById("entries", "admissionId")};
    sheet.editing.savedMessage = QStringLiteral("Result record saved successfully.");
    searched_ = new SearchedRecord(table_, std::move(sheet));
    searched_->editor()->setSaveButton(save_);
    resultsCard_ = new SectionCard(QStringLiteral("Results"), searched_, save_);
    page->addChild(resultsCard_);
}

void BulkResultEntryScreen::start()
{
    // The constructor leaves the criteria box empty; the picker is added here because it needs the
    // api.
    CriteriaPicker::Options options;
    options.showClass = true;
    options.showSection = true;
    options.showSubject = true;
    options.showExam = true;
    // A change of the criteria only redraws: the sheet stays until the next search.
    picker_ = new CriteriaPicker(*api_, campusesOf(this), criteria_, [] {}, options);
    criteriaBox_->addWidget(picker_);
}

std::optional<BulkResultEntryScreen::Sheet> BulkResultEntryScreen::sheet() const
{
    // A sheet exists only when rows have been installed and the listed criteria are an object.
    // Callers get the ids the rows were loaded with, even if the picker has changed since.
    const Json& listed = searched_->listed();
    if (!rows_ || !listed.is_object())
        return std::nullopt;
    return Sheet{asInt(member(listed, "examHeldId")), asInt(member(listed, "classSectionId")),
                 asInt(member(listed, "subjectId"))};
}

void BulkResultEntryScreen::search()
{
    const Criteria chosen = criteria_;
    // All three ids must be set, because they are dereferenced below to build the request.
    if (!chosen.examHeldId || !chosen.classSectionId || !chosen.subjectId) {
        showSnack(this, QStringLiteral("Choose the campus, class, section, exam, month and subject."), true);
        return;
    }
    searched_->search(Json{{"examHeldId", *chosen.examHeldId},
                           {"classSectionId", *chosen.classSectionId},
                           {"subjectId", *chosen.subjectId}});
}

void BulkResultEntryScreen::showSheet()
{
    // Rebuilds every row from rows_ and fieldErrors_. Changes to a single mark or message use
    // setCell() instead.
    if (!rows_)
        return;
    resultsCard_->titleLabel()->setText(QStringLiteral("Results (maximum marks %1)").arg(markText(maxMarks_)));
    save_->setVisible(!rows_->empty());
    const QPointer<BulkResultEntryScreen> self(this);
    std::vector<GridTable::Row> cells;
    cells.reserve(rows_->size());
    for (int index = 0; index < int(rows_->size()); ++index) {
        const std::shared_ptr<MarkRow>& row = (*rows_)[std::size_t(index)];
        // Stays an empty cell for a student with no stored result, as there is nothing to delete.
        TableCell action;
        if (row->stored)
            action = TableCell::actionsOf({CellAction{.icon = QStringLiteral("delete_outline"),
                                                      .tooltip = QStringLiteral("Delete"),
                                                      .onTriggered = [self, row] {
                                                          if (self)
                                                              self->deleteRow(row);
                                                      }}});
        cells.push_back(movedRow(row->registrationNo, row->name, row->fatherName, marksCell(index), std::move(action)));
    }
    table_->setRows(std::move(cells));
}

// The marks field of a row, drawn in its cell, with the row's message under it.
TableCell BulkResultEntryScreen::marksCell(int index) const
{
    // A copy of the shared pointer, so the typing handler keeps the row alive even after a new
    // search replaces rows_.
    const std::shared_ptr<MarkRow> row = (*rows_)[std::size_t(index)];
    std::optional<QString> error;
    if (fieldErrors_.contains(row->admissionId))
        error = fieldErrors_.value(row->admissionId);
    // The method is const, but the handler it creates later updates the table, so it needs a
    // non-const pointer to the screen.
    const QPointer<BulkResultEntryScreen> self(const_cast<BulkResultEntryScreen*>(this));
    return typedTextCell({.text = row->marks,
                          .name = QStringLiteral("Obt. Marks"),
                          .width = int(kBulkMarksWidth),
                          .error = error,
                          .objectName = QStringLiteral("Obt. Marks"),
                          .hint = QStringLiteral("A = absent"),
                          .onTyped = [self, row, index](const QString& text) -> std::optional<QString> {
                              // The text is stored first, then the position is verified. After
                              // another search the same index may hold a different row object,
                              // even for the same student, and an old cell must not redraw into
                              // the new sheet.
                              row->marks = text;
                              if (!self || !self->rows_ || index >= int(self->rows_->size())
                                  || (*self->rows_)[std::size_t(index)] != row)
                                  return std::nullopt;
                              // Puts a cell built from the new text into the table, so the table's
                              // own copy does not keep the earlier mark.
                              self->table_->setCell(index, kBulkMarksColumn, self->marksCell(index));
                              const auto error = self->fieldErrors_.constFind(row->admissionId);
                              // Typing does not clear a message; the one held for this student is
                              // returned until showErrors() replaces it.
                              return error == self->fieldErrors_.constEnd() ? std::nullopt : std::optional<QString>(*error);
                          },
                          .record = row->name});
}

Json BulkResultEntryScreen::body() const { return sheetBody(rows_.value_or(MarkRows())); }

// Row errors are keyed by the admission id as text, which showErrors() turns back into a number.
// With a maximum of 50, a value of 50 or 0 passes, 51 is too many and -1 is negative.
FieldErrors BulkResultEntryScreen::check() const
{
    FieldErrors errors;
    bool anything = false;
    for (const std::shared_ptr<MarkRow>& row : rows_.value_or(MarkRows())) {
        const TypedMark mark = TypedMark::read(row->marks);
        std::optional<QString> error;
        switch (mark.kind) {
        case TypedMark::Kind::Empty:
            break;
        case TypedMark::Kind::Absent:
            anything = true;
            break;
        case TypedMark::Kind::Unreadable:
            // A typo such as "4O" would otherwise lose the mark while the save reports success.
            error = kBulkNotANumber;
            break;
        case TypedMark::Kind::Number:
            if (mark.value < 0)
                error = QStringLiteral("Marks cannot be negative.");
            else if (mark.value > maxMarks_)
                error = QStringLiteral("Marks cannot be more than %1.").arg(markText(maxMarks_));
            else
                anything = true;
            break;
        }
        if (error)
            errors.append({QString::number(row->admissionId), *error});
    }
    // Reported only when every row is empty. A sheet whose sole entry is unreadable gets that
    // row's message instead.
    if (errors.isEmpty() && !anything)
        errors.append({QStringLiteral("entries"), kBulkNothing});
    return errors;
}

void BulkResultEntryScreen::showErrors(const FieldErrors& errors)
{
    QMap<qint64, QString> shown;
    for (const auto& [key, message] : errors) {
        bool whole = false;
        const qint64 admissionId = key.toLongLong(&whole);
        // Keys that are not whole numbers, such as "entries", have no row to appear under and are
        // skipped. If a student has several messages, the first one is kept.
        if (whole && !shown.contains(admissionId))
            shown.insert(admissionId, message);
    }
    if (shown == fieldErrors_)
        return;
    // The new messages must be in place before the loop, because marksCell() reads them from
    // fieldErrors_; the old ones are kept for comparison.
    const QMap<qint64, QString> before = std::exchange(fieldErrors_, std::move(shown));
    // Without a matching table, row indexes cannot be trusted. The messages are already stored, so
    // the next showSheet() draws them.
    if (!rows_ || int(rows_->size()) != table_->rowCount())
        return;
    // Only the rows whose message changed are drawn again.
    for (int index = 0; index < int(rows_->size()); ++index) {
        const qint64 admissionId = (*rows_)[std::size_t(index)]->admissionId;
        // An id without a message gives a default string on both sides, so untouched rows compare
        // equal. If student 7 keeps its message and 9 gains one, only 9 is redrawn.
        if (before.value(admissionId) != fieldErrors_.value(admissionId))
            table_->setCell(index, kBulkMarksColumn, marksCell(index));
    }
}

// Puts the user's edits back onto the rows now held. If a mark was loaded as 40 and typed as 45,
// 45 is restored even when the new sheet says 42; a mark the user left at 30 keeps whatever the
// new sheet holds.
void BulkResultEntryScreen::keepTyped(const Json& typed, const Json& loadedBefore)
{
    if (!rows_)
        return;
    QMap<qint64, Json> before;
    for (const Json& entry : rowsOf(loadedBefore, "entries"))
        before.insert(asInt(member(entry, "admissionId")), entry);
    bool changed = false;
    for (const Json& entry : rowsOf(typed, "entries")) {
        const qint64 admissionId = asInt(member(entry, "admissionId"));
        // An entry equal to its loaded state was not edited. A student missing from the earlier
        // body yields a null value, which differs from the entry, so it counts as typed.
        if (before.value(admissionId) == entry)
            continue;
        // A typed entry whose student is no longer on the sheet matches no row and is dropped.
        for (const std::shared_ptr<MarkRow>& row : *rows_)
            if (row->admissionId == admissionId) {
                row->marks = markEntryText(entry);
                changed = true;
            }
    }
    if (changed)
        showSheet();
}

void BulkResultEntryScreen::deleteRow(std::shared_ptr<MarkRow> row)
{
    // The ids are copied before the question is asked, so the deletion goes to the sheet the row
    // was clicked on, even if another is searched while the dialog is open.
    const std::optional<Sheet> shown = sheet();
    if (!shown)
        return;
    const Sheet on = *shown;
    const qint64 admissionId = row->admissionId;
    const PageApi api = api_;
    // Captures plain values and the api rather than the screen, so the request does not depend on
    // the screen's later state.
    ServerAction action = [api, on, admissionId]() -> QCoro::Task<void> {
        AdminApi local = apiIn(api);
        co_await local.exams().deleteMark(on.examHeldId, on.classSectionId, on.subjectId, admissionId);
    };
    runDetached(deleteAfterAsking(this, {.record = QStringLiteral("Delete the result of %1?").arg(row->name),
                                         .question = QStringLiteral("Delete"),
                                         .send = std::move(action),
                                         .done = QStringLiteral("Result records deleted successfully."),
                                         .under = searched_})
                    .then([](bool) {}));
}

}  // namespace zorvane
