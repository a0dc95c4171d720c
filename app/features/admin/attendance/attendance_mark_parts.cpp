/*
 * Joins a table of lines, a type dropdown and a Save button under a SearchedRecord, which is given
 * functions for reading, checking and sending. The rows come from a search and the types from
 * start(), and either may arrive first; showLines() draws with what is there. Ticks are positions
 * in rows_, kept in ticks_ and pushed to the table by refreshTicks() after each change. At a save,
 * body() turns them back into whole rows.
 */
#include "features/admin/attendance/attendance_mark_parts.h"

#include "core/models/json_values.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/searched_record.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <coroutine>
#include <set>

namespace zorvane {

namespace {

constexpr double kMarkTypeWidth = 220;

}  // namespace

// Hours run from 00 to 23 and seconds are dropped: five past nine in the morning gives "09:05". An
// invalid time gives an empty text.
QString attendanceClock(QTime time) { return time.toString(QStringLiteral("HH:mm")); }

// Keeps positions in the order they were ticked, each at most once. Ticking 4, 1 and 3 and then
// clearing 1 leaves 4, 3; ticking 1 again puts it last.
void TickOrder::set(int position, bool on)
{
    if (on) {
        if (!ticks_.contains(position))
            ticks_.append(position);
    } else {
        ticks_.removeAll(position);
    }
}

// Replaces the earlier ticks and their order: a count of 3 gives 0, 1, 2.
void TickOrder::setAll(int count, bool on)
{
    ticks_.clear();
    if (on)
        for (int i = 0; i < count; ++i)
            ticks_.append(i);
}

AttendanceMarkList::AttendanceMarkList(Options options, QWidget* parent) : QWidget(parent), options_(std::move(options))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* lines = new QWidget;
    auto* linesColumn = new QVBoxLayout(lines);
    linesColumn->setContentsMargins(0, 0, 0, 0);
    table_ = new GridTable(options_.headers, QStringLiteral("No record found."), lines);
    linesColumn->addWidget(table_);
    actions_ = new QWidget(lines);
    auto* row = new QHBoxLayout(actions_);
    row->setContentsMargins(0, 0, 0, 0);
    typeDrop_ = new PickDropdown(QStringLiteral("Attendance"), kMarkTypeWidth, actions_);
    // The choice is kept in type_, which a new search does not reset, and written back to the
    // dropdown so that it shows it.
    connect(typeDrop_, &PickDropdown::changed, this, [this](qint64 id) {
        type_ = id;
        typeDrop_->setValue(id);
    });
    row->addWidget(typeDrop_);
    save_ = filledSaveButton(QStringLiteral("Save"), actions_);
    row->addWidget(save_, 0, Qt::AlignBottom);
    row->addStretch(1);
    linesColumn->addWidget(actions_);
    actions_->hide();

    const QPointer<AttendanceMarkList> self(this);
    SearchedRecord::Options searched;
    searched.beforeSearch = options_.beforeSearch;
    const auto readRows = options_.readRows;
    // The read has two halves: the coroutine only fetches, and the function it returns changes the
    // widget. The list may be gone by the time that function runs, hence the test of self.
    searched.read = [self, readRows](Json criteria) -> QCoro::Task<std::function<void()>> {
        JsonRows rows = co_await readRows(criteria);
        co_return [self, rows] {
            if (!self)
                return;
            self->rows_ = rows;
            // Old ticks are positions in the previous rows and would point at other records now,
            // so they are dropped.
            self->showLines(false);
        };
    };
    searched.count = [this] { return std::int64_t(rows_ ? rows_->size() : 0); };
    const auto send = options_.send;
    // Works from the body alone and not from rows_ or ticks_, so what is sent is what body()
    // collected.
    searched.send = [send](Json criteria, Json body) -> QCoro::Task<QString> {
        JsonRows ticked;
        for (const Json& line : rowsOf(body, "ticked"))
            ticked.push_back(line);
        const qint64 type = asInt(member(body, "typeId"));
        co_await send(criteria, ticked, type);
        co_return QString();
    };
    searched.editing.body = [this] { return body(); };
    // Reports one problem at a time, ticks first: with no tick and no type, only the message about
    // ticks appears.
    searched.editing.check = [this] {
        if (ticks_.ticks().isEmpty())
            return FieldErrors{{QStringLiteral("ticks"), options_.noneTicked}};
        if (!type_)
            return FieldErrors{{QStringLiteral("typeId"), QStringLiteral("Choose the attendance type.")}};
        return FieldErrors{};
    };
    searched.editing.savedMessage = options_.saved;
    searched_ = new SearchedRecord(lines, std::move(searched), this);
    column->addWidget(searched_);
    // Without the types no line can be marked: the save waits for them.
    typesFailure_ = new ChoiceFailure({}, this);
    typesFailure_->setObjectName(QStringLiteral("typesError"));
    column->addWidget(typesFailure_);
    editor()->setSaveButton(save_);
    editor()->needList(typesFailure_);
}

RecordEditor* AttendanceMarkList::editor() const { return searched_->editor(); }

QLabel* AttendanceMarkList::prompt() const { return searched_->prompt(); }

void AttendanceMarkList::search(Json criteria) { searched_->search(std::move(criteria)); }

void AttendanceMarkList::start() { runDetached(loadTypes()); }

QCoro::Task<void> AttendanceMarkList::loadTypes()
{
    const QPointer<AttendanceMarkList> self(this);
    const auto readTypes = options_.readTypes;
    ChoiceFailure::Read read = [self, readTypes]() -> QCoro::Task<std::function<void()>> {
        JsonRows types;
        if (readTypes)
            types = co_await readTypes();
        co_return [self, types] {
            if (!self)
                return;
            self->types_ = types;
            PickDropdown::Items items;
            for (const Json& type : types)
                items.append({asInt(member(type, "id")), asText(member(type, "name"))});
            self->typeDrop_->setItems(items);
            // Set again after the items are replaced, so that a type chosen earlier stays chosen.
            self->typeDrop_->setValue(self->type_);
            // The lines get the types' names; what the user has ticked meanwhile stays.
            if (self->rows_)
                self->showLines(true);
        };
    };
    const QString prefix = QStringLiteral("The attendance types could not be loaded. ");
    co_await typesFailure_->load(read, prefix);
}

// The rows go in the order of ticking: ticks 2, 0 over rows A, B, C give C, A. Positions outside
// the rows are skipped, and with no type chosen "typeId" is null, which the check above turns
// away.
Json AttendanceMarkList::body() const
{
    Json ticked = Json::array();
    if (rows_)
        for (int position : ticks_.ticks())
            if (position >= 0 && std::size_t(position) < rows_->size())
                ticked.push_back(rows_->at(std::size_t(position)));
    return Json{{"ticked", ticked}, {"typeId", type_ ? Json(*type_) : Json()}};
}

void AttendanceMarkList::showLines(bool keepTicks)
{
    std::vector<GridTable::Row> lines;
    // Without a line function each row still gets an empty line, so that positions in the table
    // and in rows_ agree.
    for (const Json& row : rows_.value_or(JsonRows()))
        lines.push_back(options_.line ? options_.line(row, types_) : GridTable::Row{});
    // Must run before count_ is updated, as it compares with the previous number of lines. When
    // types arrive for 30 lines already shown, there are 30 again and the ticks stay; a different
    // number clears them even if they were to be kept.
    if (!keepTicks || int(lines.size()) != count_)
        ticks_.clear();
    count_ = int(lines.size());
    table_->setRows(std::move(lines));
    actions_->setVisible(count_ > 0);
    refreshTicks();
}

// Each callback changes ticks_ and then calls this method again, which hands the table the new
// selection and fresh callbacks. The set only says which lines are ticked; the order of ticking
// remains in ticks_.
void AttendanceMarkList::refreshTicks()
{
    const QPointer<AttendanceMarkList> self(this);
    std::set<int> shown(ticks_.ticks().begin(), ticks_.ticks().end());
    table_->setSelection(
        shown,
        [self](int position, bool on) {
            if (!self)
                return;
            self->ticks_.set(position, on);
            self->refreshTicks();
        },
        [self](bool on) {
            if (!self)
                return;
            self->ticks_.setAll(self->count_, on);
            self->refreshTicks();
        });
}

}  // namespace zorvane
