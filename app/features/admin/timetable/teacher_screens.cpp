/*
 * Lists who teaches what for a searched class and lets a row's edit action assign another
 * employee. A search reads its rows through the virtual fetch, and showRows turns them into cells
 * through the virtual texts. An edit runs assign, which lets pickEmployee ask for a person in a
 * dialog and then sends the answer through the virtual assignTo. The two subclasses at the end
 * supply only their wording, the shown texts and the endpoints. The shared coroutines watch the
 * screen through QPointer, since it can be destroyed while a request or the dialog is open.
 */
#include "features/admin/timetable/teacher_screens.h"
#include "shared/admin_ui/outside_text.h"

#include "core/endpoints/timetable_api.h"
#include "core/models/json_values.h"
#include "shared/admin_ui/action_buttons.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_act.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/searched_record.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/unsaved_edits.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <coroutine>
#include <memory>

namespace zorvane {

namespace {

constexpr double kTeacherPickWidth = 320;

QString teacherText(const Json& row, const char* key) { return asText(member(row, key)); }

// Whether two rows are the same line: its class-section (class teachers) or its subject
// (teaching subjects).
bool sameLine(const Json& a, const Json& b)
{
    // Both ids are compared for either kind of row. Where neither row has one of the keys, both
    // sides read alike and the other id decides.
    return asInt(member(a, "classSectionId")) == asInt(member(b, "classSectionId")) &&
           asInt(member(a, "subjectId")) == asInt(member(b, "subjectId"));
}

}  // namespace

// ---- The staff picker ------------------------------------------------------------------------

EmployeePickDialog::EmployeePickDialog(const QString& title, const JsonRows& staff, std::optional<qint64> preselected,
                                       QWidget* parent)
    : RecordDialog(parent), selected_(preselected), preselected_(preselected)
{
    setObjectName(QStringLiteral("EmployeePickDialog"));
    setPlainWindowTitle(this, title);
    setModal(true);
    auto* column = new QVBoxLayout(this);
    auto* heading = new QLabel(title, this);
    heading->setTextFormat(Qt::PlainText);
    setTextStyle(heading, TextRole::TitleLarge);
    column->addWidget(heading);
    drop_ = new PickDropdown(QStringLiteral("Select Employee"), dialogContentWidth(parent, int(kTeacherPickWidth)));
    PickDropdown::Items items;
    for (const Json& entry : staff)
        items.append({asInt(member(entry, "id")), teacherText(entry, "name")});
    drop_->setItems(items);
    drop_->setValue(preselected);
    column->addWidget(drop_);
    close_ = actionButton(QStringLiteral("Close"), QString(), ButtonKind::Text, this);
    save_ = actionButton(QStringLiteral("Save"), QString(), ButtonKind::Filled, this);
    // selected_ starts as the preselected id, so the current teacher can be confirmed without
    // picking again. With none preselected, Save waits for the first pick.
    save_->setEnabled(selected_.has_value());
    // A pick replaces the id and nothing here empties it again, so Save stays enabled from the
    // first pick on.
    connect(drop_, &PickDropdown::changed, this, [this](qint64 id) {
        selected_ = id;
        save_->setEnabled(true);
    });
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    connect(save_, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(actionRow({close_, save_}));
    drop_->setFocus();
    // Compares with the id the dialog opened with, not with whether anything was touched:
    // preselected 7, then 9, then 7 again counts as no edit.
    new UnsavedEdits(this, [this] { return selected_ != preselected_; });
}

QCoro::Task<std::optional<qint64>> pickEmployee(QWidget* context, AdminApi api, qint64 campusId, qint64 currentStaffId,
                                                QString title)
{
    // The opener can go while the staff list is on its way. Without the check after the wait,
    // context->window() would be called on a destroyed widget.
    const QPointer<QWidget> alive(context);
    const JsonRows staff = co_await api.timetable().staffPick(campusId);
    if (!alive)
        co_return std::nullopt;
    // An id below 1 means that nobody is assigned: 0 opens the dialog with nothing chosen and Save
    // disabled, while 12 opens it with 12 preselected and Save enabled.
    const std::optional<qint64> preselected = currentStaffId >= 1 ? std::optional<qint64>(currentStaffId) : std::nullopt;
    auto* dialog = new EmployeePickDialog(title, staff, preselected, context->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    closeWithOpener(dialog, context);
    // The dialog deletes itself on closing: its answer is taken as it closes.
    auto answer = std::make_shared<std::optional<qint64>>();
    // The handler and this coroutine share the answer, so it can still be read below after the
    // dialog is gone.
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, answer] { *answer = dialog->selected(); });
    dialog->open();
    const int result = co_await dialogResult(dialog);
    // The opener is checked a second time because it can also go while the dialog is open; an
    // accepted choice is then dropped.
    if (result != QDialog::Accepted || !alive)
        co_return std::nullopt;
    co_return *answer;
}

// ---- What both screens share -------------------------------------------------------------------

TeacherAssignmentScreen::TeacherAssignmentScreen(Setup setup, QWidget* parent) : QWidget(parent), setup_(std::move(setup))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(setup_.title);
    column->addWidget(page);

    auto* criteria = new QWidget;
    pickerBox_ = new QVBoxLayout(criteria);
    pickerBox_->setContentsMargins(0, 0, 0, 0);
    searchButton_ = new SearchButton(QStringLiteral("Search"), [this] { search(); });
    page->addChild(new SectionCard(setup_.pickerTitle, criteria, searchButton_));

    table_ = new GridTable(setup_.headers, setup_.none);
    const QPointer<TeacherAssignmentScreen> self(this);
    const PageApi api = api_;
    SearchedRecord::Options sheet;
    sheet.beforeSearch = setup_.beforeSearch;
    // The read yields a function instead of touching the screen. rows_ and the table change only
    // when that function is called, so a fetch that throws leaves the former rows in place.
    sheet.read = [self, api](Json asked) -> QCoro::Task<std::function<void()>> {
        AdminApi local = apiIn(api);
        // These are the keys that search() wrote. The ids come from the search itself, so a picker
        // changed since then has no effect on the request.
        const Choice choice{asInt(member(asked, "campusId")), asInt(member(asked, "classId")), asInt(member(asked, "sectionId"))};
        if (!self)
            co_return std::function<void()>{};
        const JsonRows rows = co_await self->fetch(local, choice);
        co_return [self, rows] {
            if (!self)
                return;
            self->rows_ = rows;
            self->showRows();
        };
    };
    // Before the first answer rows_ has no value, which counts as 0 rows.
    sheet.count = [this] { return std::int64_t(rows_ ? rows_->size() : 0); };
    sheet_ = new SearchedRecord(table_, std::move(sheet));
    page->addChild(new SectionCard(setup_.listTitle, sheet_));
}

// Run by pageStart_. The picker needs *api_ and the campuses, so it is made here and not in the
// constructor; until then picker_ is null and its box is empty.
void TeacherAssignmentScreen::start()
{
    CriteriaPicker::Options options;
    options.showClass = true;
    options.showSection = setup_.needsSection;
    // A change of choice only redraws: the rows stay until the next search.
    picker_ = new CriteriaPicker(*api_, campusesOf(this), criteria_, [] {}, options);
    pickerBox_->addWidget(picker_);
}

void TeacherAssignmentScreen::showRows()
{
    // No value means that no search has answered yet. An empty list is an answer and still goes on
    // to setRows, which clears the former rows.
    if (!rows_)
        return;
    const QPointer<TeacherAssignmentScreen> self(this);
    std::vector<GridTable::Row> rows;
    for (const Json& row : *rows_) {
        GridTable::Row cells;
        for (const QString& text : texts(row))
            cells.push_back(text);
        // The action cell follows the texts, so texts() must return one entry fewer than there are
        // headers. The handler keeps its own copy of the row, because rows_ may have been replaced
        // by the time it is pressed.
        cells.push_back(TableCell::actionsOf({CellAction{.icon = QStringLiteral("edit"), .tooltip = QStringLiteral("Edit"),
                                                         .onTriggered = [self, row] {
                                                             if (self)
                                                                 runDetached(self->assign(row));
                                                         }}}));
        rows.push_back(std::move(cells));
    }
    table_->setRows(std::move(rows));
}

void TeacherAssignmentScreen::search()
{
    const Criteria chosen = criteria_;
    // This check also covers the dereferences below. With campus 2, class 5 and no section, a
    // screen that needs no section searches with section 0, while one that needs it shows
    // missingChoice and sends nothing.
    if (!chosen.classId || !chosen.campusId || (setup_.needsSection && !chosen.sectionId)) {
        showSnack(this, setup_.missingChoice, true);
        return;
    }
    sheet_->search(Json{{"campusId", *chosen.campusId},
                        {"classId", *chosen.classId},
                        {"sectionId", setup_.needsSection ? *chosen.sectionId : 0}});
}

QCoro::Task<void> TeacherAssignmentScreen::assign(Json row)
{
    // One assignment at a time: another waits until it has ended, or its hold has.
    if (sheet_->editor()->isBusy())
        co_return;
    const Json listed = sheet_->listed();
    // Taken from the search behind the listed rows, not from criteria_: with class 5 listed and
    // class 6 picked since, the assignment still goes to class 5.
    const Choice choice{asInt(member(listed, "campusId")), asInt(member(listed, "classId")), asInt(member(listed, "sectionId"))};
    const AdminApi api = apiIn(api_);
    QPointer<TeacherAssignmentScreen> self(this);
    const qint64 current = asInt(member(row, "staffId"));
    const QString title = setup_.pickTitle;
    std::optional<qint64> staffId;
    // A staff list that cannot be read is thrown out of pickEmployee. It ends here as a message,
    // with no dialog shown and nothing sent.
    try {
        staffId = co_await pickEmployee(this, api, choice.campusId, current, title);
    } catch (const std::exception& e) {
        if (self)
            showSnack(this, failureText(e), true);
        co_return;
    }
    // No id means that the picker was closed without a choice; the row then stays as it is.
    if (!staffId || !self)
        co_return;
    const qint64 staff = *staffId;
    const QPointer<TeacherAssignmentScreen> screen(this);
    // The ids and the row are captured by value, so what is sent is fixed when the employee is
    // chosen. If the screen has gone before the action runs, it sends nothing.
    ServerAction action = [screen, api, choice, row, staff]() -> QCoro::Task<void> {
        if (screen)
            co_await screen->assignTo(api, choice, row, staff);
    };
    // The listed rows come back with the new teacher, whatever the picker shows now. After an
    // answer that was lost, the line read again names the teacher the school holds for it.
    const std::function<SaveCheck(const Json*)> found = [screen, row, staff](const Json*) {
        if (!screen || !screen->rows_)
            return SaveCheck::CannotTell;
        // The line is looked up by its ids and not by its position, which may differ in the list
        // read again. After sending staff 12, a line that names 12 is Booked and one that names 9
        // is NotBooked; a line that is no longer listed proves neither.
        for (const Json& line : *screen->rows_)
            if (sameLine(line, row))
                return asInt(member(line, "staffId")) == staff ? SaveCheck::Booked : SaveCheck::NotBooked;
        return SaveCheck::CannotTell;
    };
    co_await actOnRow(this, {.send = std::move(action),
                             .done = QStringLiteral("success"),
                             .notDone = QStringLiteral("The teacher was not assigned. Choose again when ready."),
                             .on = sheet_,
                             .booked = found});
}

// ---- Class teachers ------------------------------------------------------------------------------

ClassTeacherScreen::ClassTeacherScreen(QWidget* parent)
    : TeacherAssignmentScreen(
          Setup{.title = QStringLiteral("Class Teacher"),
                .pickerTitle = QStringLiteral("Select Campus"),
                .listTitle = QStringLiteral("Class Teacher"),
                .headers = {QStringLiteral("Section"), QStringLiteral("Teacher"), QStringLiteral("Action")},
                .beforeSearch = QStringLiteral("Choose the campus and class and press Search."),
                .none = QStringLiteral("No section found."),
                .needsSection = false,
                .missingChoice = QStringLiteral("Choose the campus and class."),
                .pickTitle = QStringLiteral("Class Teacher")},
          parent)
{
}

// The section of the choice is unused here and is 0, as needsSection is false. The class goes
// before the campus, the reverse of the field order in Choice.
QCoro::Task<JsonRows> ClassTeacherScreen::fetch(AdminApi api, Choice choice)
{
    co_return co_await api.timetable().classTeachers(choice.classId, choice.campusId);
}

// Two texts and the action cell fill the three headers of this screen.
QStringList ClassTeacherScreen::texts(const Json& row) const
{
    return {teacherText(row, "sectionName"), teacherText(row, "teacher")};
}

// The row's class-section id names the line by itself, so the choice is left unnamed.
QCoro::Task<void> ClassTeacherScreen::assignTo(AdminApi api, Choice, Json row, qint64 staffId)
{
    co_await api.timetable().assignClassTeacher(asInt(member(row, "classSectionId")), staffId);
}

// ---- Teaching subjects ---------------------------------------------------------------------------

TeachingSubjectScreen::TeachingSubjectScreen(QWidget* parent)
    : TeacherAssignmentScreen(
          Setup{.title = QStringLiteral("Teaching Subject"),
                .pickerTitle = QStringLiteral("Select Class"),
                .listTitle = QStringLiteral("Teaching Subject"),
                .headers = {QStringLiteral("Subject Name"), QStringLiteral("Date"), QStringLiteral("Teacher"),
                            QStringLiteral("Action")},
                .beforeSearch = QStringLiteral("Choose the class and press Search."),
                .none = QStringLiteral("No subject found."),
                .needsSection = true,
                .missingChoice = QStringLiteral("Choose the campus, class and section."),
                .pickTitle = QStringLiteral("Class Subject")},
          parent)
{
}

// Here the section is part of the request; search() has refused a choice without one.
QCoro::Task<JsonRows> TeachingSubjectScreen::fetch(AdminApi api, Choice choice)
{
    co_return co_await api.timetable().teachingSubjects(choice.classId, choice.sectionId, choice.campusId);
}

// Three texts and the action cell fill the four headers, in their order: subject, date, teacher.
QStringList TeachingSubjectScreen::texts(const Json& row) const
{
    return {teacherText(row, "subjectName"), teacherText(row, "startDate"), teacherText(row, "teacher")};
}

// Campus, class and section come from the listed search and only the subject from the row, so the
// choice handed in must be the one that listed this row.
QCoro::Task<void> TeachingSubjectScreen::assignTo(AdminApi api, Choice choice, Json row, qint64 staffId)
{
    co_await api.timetable().assignSubjectTeacher(choice.campusId, choice.classId, choice.sectionId,
                                                  asInt(member(row, "subjectId")), staffId);
}

}  // namespace zorvane
