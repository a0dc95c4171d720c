/*
 * Runs the student list with its filters, search and header actions, and the dialog that promotes
 * a class-section. Each filter choice is held twice, in the screen for what the controls show and
 * in the table controller for what is asked of the server, and the choose methods keep the two in
 * step. The class look-ups and the rows load independently. Returning from a pushed page or
 * accepting a dialog loads the rows again. In the promote dialog, picking where to promote from
 * loads the students, and the save sends exactly those ids once every needed choice is made.
 */
#include "features/admin/students/students_screen.h"

#include "core/endpoints/students_api.h"
#include "core/http/errors.h"
#include "core/models/json_values.h"
#include "core/support/async.h"
#include "features/admin/router.h"
#include "features/admin/students/student_actions.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/filter_bar.h"
#include "shared/admin_ui/paged_data_table.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/status_lines.h"
#include "theme/icons.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace zorvane {

namespace {

// The "All ..." entry of a filter drop-down: no filter.
constexpr qint64 kAll = -1;
constexpr double kClassFilterWidth = 180;
constexpr double kFilterWidth = 160;
constexpr int kPromoteWidth = 420;
constexpr int kAddIconSize = 18;
// The promote dialog asks for the students of a class-section in pages of this size.
constexpr int kPromotePage = 500;

// The API is taken by value so that the read keeps its own copy while it waits. Being thrown
// inside a coroutine, the error reaches whoever awaits the page, like a failed request.
QCoro::Task<PagedResult<StudentRow>> loadStudents(PageApi api, PageQuery query)
{
    if (!api)
        throw std::runtime_error("The student list is shown outside a shell.");
    co_return co_await api->students().students(std::move(query));
}

// Id 12 becomes "12", and no id stays no value, which is what setFilter is given to drop a filter.
std::optional<QString> idText(std::optional<qint64> id)
{
    return id ? std::optional<QString>(QString::number(*id)) : std::nullopt;
}

// Undoes the value_or(kAll) of refreshFilters: -1 becomes no value, 7 stays 7.
std::optional<qint64> chosen(qint64 key) { return key == kAll ? std::nullopt : std::optional<qint64>(key); }


}  // namespace

// ---- StudentsScreen -----------------------------------------------------------------------------

StudentsScreen::StudentsScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StudentsScreen"));
    // The loader reads api_ at each load rather than capturing it here, so the controller can be
    // made before the API is there.
    table_ = new PagedTableController<StudentRow>(
        [this](PageQuery query) { return loadStudents(api_, std::move(query)); }, this);

    add_ = new QPushButton(QStringLiteral("Add student"));
    setButtonKind(add_, ButtonKind::Filled);
    add_->setIcon(materialIcon(QStringLiteral("add"), ColorRole::OnPrimary, kAddIconSize));
    connect(add_, &QPushButton::clicked, this, [this] { open(QStringLiteral("/students/new")); });

    PageHeaderOptions headerOptions;
    headerOptions.primary = add_;
    headerOptions.actions = {
        {QStringLiteral("Promote class"), QStringLiteral("trending_up"), [this] { promote(); }},
        {QStringLiteral("Change section"), QStringLiteral("swap_horiz"), [this] { changeSection(); }},
        {QStringLiteral("Online applications"), QStringLiteral("how_to_reg_outlined"),
         [this] { open(QStringLiteral("/students/applications")); }},
        {QStringLiteral("Import from Excel"), QStringLiteral("upload_file_outlined"), [this] { importStudents(); }},
        {QStringLiteral("Delete students..."), QStringLiteral("delete_outline"), [this] { bulkDelete(); }},
    };
    headerOptions.moreKey = QStringLiteral("students-more");
    header_ = new PageHeader(QStringLiteral("Students"), std::move(headerOptions));

    classFilter_ = new PickDropdown(QStringLiteral("Class"), kClassFilterWidth);
    sectionFilter_ = new PickDropdown(QStringLiteral("Section"), kFilterWidth);
    sessionFilter_ = new PickDropdown(QStringLiteral("Session"), kFilterWidth);
    for (PickDropdown* filter : {classFilter_, sectionFilter_, sessionFilter_})
        filter->hide();  // until the lookups arrive
    connect(classFilter_, &PickDropdown::changed, this, [this](qint64 key) { chooseClass(chosen(key)); });
    connect(sectionFilter_, &PickDropdown::changed, this, [this](qint64 key) { chooseSection(chosen(key)); });
    connect(sessionFilter_, &PickDropdown::changed, this, [this](qint64 key) { chooseSession(chosen(key)); });

    expelledChip_ = new QPushButton(QStringLiteral("Search Ex-Students also"));
    expelledChip_->setCheckable(true);
    setButtonKind(expelledChip_, ButtonKind::Chip);
    connect(expelledChip_, &QPushButton::toggled, this, [this](bool on) { setExpelled(on); });

    FilterBar::Options barOptions;
    barOptions.filters = {classFilter_, sectionFilter_, sessionFilter_, expelledChip_};
    barOptions.onClear = [this] { clear(); };
    barOptions.hint = QStringLiteral("Search By Keyword");
    filterBar_ = new FilterBar([this](QString text) { runDetached(search(std::move(text))); }, std::move(barOptions));

    std::vector<TableColumn<StudentRow>> columns{
        {QStringLiteral("Reg. no"), [](const StudentRow& r) { return TableCell(r.registrationNo); },
         QStringLiteral("regno")},
        {QStringLiteral("Name"),
         [](const StudentRow& r) {
             TableCell cell(r.name);
             cell.strong = true;
             return cell;
         },
         QStringLiteral("name")},
        {QStringLiteral("Father"), [](const StudentRow& r) { return TableCell(r.fatherName); },
         QStringLiteral("father")},
        {QStringLiteral("Class"), [](const StudentRow& r) { return TableCell(r.classLabel()); },
         QStringLiteral("class")},
        {QStringLiteral("Gender"), [](const StudentRow& r) { return TableCell(r.gender); }, std::nullopt},
        {QStringLiteral("DOB"), [](const StudentRow& r) { return TableCell(r.dob ? dmy(*r.dob) : QString()); },
         std::nullopt},
        {QStringLiteral("Status"),
         [](const StudentRow& r) {
             // Only an expelled student gets a pill; for the others the cell stays empty.
             return r.isExpelled ? TableCell::pillOf(QStringLiteral("Expelled"), Tone::Danger) : TableCell();
         },
         std::nullopt},
    };
    dataTable_ = new PagedDataTable(table_, std::move(columns), QStringLiteral("No students match."),
                                    [this](const StudentRow& row) {
                                        open(QStringLiteral("/students/") + QString::number(row.id));
                                    });

    // The page scrolls as one column; its own header stands in for the plain one.
    auto* page = new SectionPage(QStringLiteral("Students"), {}, this);
    page->header()->hide();
    page->addChild(header_);
    page->addChild(filterBar_);
    // Classes that could not be loaded say so with "Try again" instead of a filter gone missing.
    classesFailure_ = new ChoiceFailure([this] { runDetached(loadLookups()); });
    classesFailure_->setObjectName(QStringLiteral("classesError"));
    page->addChild(classesFailure_);
    page->addChild(dataTable_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
}

// Disposed in the destructor's body, while the members still exist: the loader held by the
// controller reads api_.
StudentsScreen::~StudentsScreen() { table_->dispose(); }

// Needs api_ to be set, since loadLookups dereferences it at once. Neither load waits for the
// other, so rows appear even when the classes fail.
void StudentsScreen::attach()
{
    runDetached(loadLookups());
    runDetached(table_->load());
}

QCoro::Task<void> StudentsScreen::search(QString text)
{
    QPointer<StudentsScreen> self(this);
    // Remembered so that the end of the wait can be told apart from new rows: if the version has
    // not moved, no count is announced for rows that were already there.
    const int before = table_->rowsVersion();
    co_await table_->setSearch(std::move(text));
    // A later search has the say; a failure says so itself.
    if (!self || table_->loading() || table_->error() || table_->rowsVersion() == before)
        co_return;
    const std::int64_t total = table_->total();
    filterBar_->tellSearchResult(total == 0   ? QStringLiteral("No students match.")
                                 : total == 1 ? QStringLiteral("1 student found")
                                              : QStringLiteral("%1 students found").arg(total));
}

// Also the handler of "Try again". A failure leaves earlier look-ups and filters as they are and
// only fills the failure line; a success clears that line first.
QCoro::Task<void> StudentsScreen::loadLookups()
{
    QPointer<StudentsScreen> self(this);
    AdminApi api = *api_;
    std::optional<ClassLookups> loaded;
    std::optional<QString> failure;
    try {
        loaded = co_await api.students().classLookups();
    } catch (const std::exception& e) {
        failure = failureText(e);
    } catch (...) {
        failure = kGenericFailure;
    }
    if (!self)
        co_return;
    // Without lookups the list still works, only without its class and session filters.
    if (failure) {
        classesFailure_->setFailure(QStringLiteral("The classes could not be loaded. ") + *failure);
        co_return;
    }
    classesFailure_->clear();
    // Must be stored before showLookups, which dereferences lookups_ without a check.
    self->lookups_ = std::move(loaded);
    self->showLookups();
}

void StudentsScreen::showLookups()
{
    PickDropdown::Items classes{{kAll, QStringLiteral("All classes")}};
    for (const auto& [id, name] : lookups_->classes())
        classes.append({id, name});
    classFilter_->setItems(classes);
    classFilter_->show();

    PickDropdown::Items sessions{{kAll, QStringLiteral("All sessions")}};
    sessions.append(sessionItems(*lookups_));
    sessionFilter_->setItems(sessions);
    // Without sessions the list would hold nothing but "All sessions", so the filter stays hidden.
    sessionFilter_->setVisible(!lookups_->sessions.isEmpty());
    // Comes after the items are set, so that the value to select is already among them.
    refreshFilters();
}

// Writes the screen's choices into the controls and asks nothing of the table; the callers do that
// themselves. Sections are offered only once a class is chosen and the look-ups are there.
void StudentsScreen::refreshFilters()
{
    classFilter_->setValue(classId_.value_or(kAll));
    sessionFilter_->setValue(sessionId_.value_or(kAll));
    if (lookups_ && classId_) {
        PickDropdown::Items sections{{kAll, QStringLiteral("All sections")}};
        for (const ClassSectionOption& option : lookups_->sectionsOf(*classId_)) {
            // A section the class has on two campuses is one choice.
            const bool listed = std::any_of(sections.begin(), sections.end(),
                                            [&](const auto& item) { return item.first == option.sectionId; });
            // The first name met for a section id is kept: options with section ids 4, 5, 4 give
            // "All sections", 4 and 5.
            if (!listed)
                sections.append({option.sectionId, option.sectionName});
        }
        sectionFilter_->setItems(sections);
        sectionFilter_->setValue(sectionId_.value_or(kAll));
        sectionFilter_->show();
    } else {
        sectionFilter_->hide();
    }
    // setChecked emits toggled when the state changes, which would run setExpelled and ask the
    // table once more. The blocker lasts to the end of the method.
    const QSignalBlocker quiet(expelledChip_);
    expelledChip_->setChecked(expelled_);
}

void StudentsScreen::chooseClass(std::optional<qint64> classId)
{
    classId_ = classId;
    // The section was chosen from the old class's list, so it goes with it. Changing from class 3,
    // section 8 to class 5 first drops "sectionId" and then sets "classId" to "5"; no request
    // pairs class 5 with section 8.
    sectionId_.reset();
    refreshFilters();
    // Two loads in a row: the serial of the table shows only the second one's reply.
    runDetached(table_->setFilter(QStringLiteral("sectionId")));
    runDetached(table_->setFilter(QStringLiteral("classId"), idText(classId)));
}

// The id is the option's sectionId, not the id of a class-section, which is what the promote
// dialog looks up.
void StudentsScreen::chooseSection(std::optional<qint64> sectionId)
{
    sectionId_ = sectionId;
    refreshFilters();
    runDetached(table_->setFilter(QStringLiteral("sectionId"), idText(sectionId)));
}

void StudentsScreen::chooseSession(std::optional<qint64> sessionId)
{
    sessionId_ = sessionId;
    refreshFilters();
    runDetached(table_->setFilter(QStringLiteral("sessionId"), idText(sessionId)));
}

// Switched off, the filter is removed rather than sent as "false". The chip already shows the new
// state, so refreshFilters is not needed.
void StudentsScreen::setExpelled(bool on)
{
    expelled_ = on;
    runDetached(table_->setFilter(QStringLiteral("includeExpelled"),
                                  on ? std::optional<QString>(QStringLiteral("true")) : std::nullopt));
}

// The members are emptied first because refreshFilters reads them. The table then gets one call
// for all filters instead of one for each.
void StudentsScreen::clear()
{
    classId_.reset();
    sectionId_.reset();
    sessionId_.reset();
    expelled_ = false;
    refreshFilters();
    runDetached(table_->clearFilters());
}

// Does nothing outside a router. The callback ignores the result it is handed and loads the rows
// again, so that changes made on the other page show; the screen may be gone by then, or not
// started, and both are checked.
void StudentsScreen::open(const QString& path)
{
    Router* router = Router::of(this);
    if (!router)
        return;
    QPointer<StudentsScreen> self(this);
    router->push(path, [self](const QVariant&) {
        if (self && self->pageStart_.started())
            runDetached(self->table_->load());
    });
}

// Takes a freshly made dialog that deletes itself on closing, so callers keep no pointer to it.
// open() returns at once, which is why the outcome is picked up from finished; a cancelled dialog
// causes no load.
void StudentsScreen::reloadOnAccept(QDialog* dialog)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    closeWithOpener(dialog, this);
    connect(dialog, &QDialog::finished, this, [this](int result) {
        if (result == QDialog::Accepted)
            runDetached(table_->load());
    });
    dialog->open();
}

void StudentsScreen::promote()
{
    if (!api_)
        return;
    QList<std::pair<qint64, QString>> campuses;
    for (const AdminCampus& campus : campusesOf(this))
        campuses.append({campus.id, campus.name});
    reloadOnAccept(new PromoteDialog(*api_, std::move(campuses), window()));
}

void StudentsScreen::changeSection()
{
    if (api_)
        reloadOnAccept(new ChangeSectionDialog(*api_, window()));
}

void StudentsScreen::bulkDelete()
{
    if (api_)
        reloadOnAccept(new BulkDeleteDialog(*api_, window()));
}

void StudentsScreen::importStudents()
{
    if (!api_)
        return;
    // Without campus choices no dialog is opened.
    const std::optional<CampusChoices> campuses = campusChoicesOrSnack(this);
    if (campuses)
        reloadOnAccept(new ImportStudentsDialog(*api_, *campuses, window()));
}

// ---- PromoteDialog ------------------------------------------------------------------------------

PromoteDialog::PromoteDialog(AdminApi api, QList<std::pair<qint64, QString>> campuses, QWidget* parent)
    : LookupsDialog(std::move(api), QStringLiteral("Promote class"), kPromoteWidth, parent),
      campuses_(std::move(campuses))
{
    from_ = new PickDropdown(QStringLiteral("From class and section"), kPromoteWidth);
    form()->addWidget(from_);
    form()->addWidget(studentsLine());
    count_ = new QLabel(this);
    count_->setTextFormat(Qt::PlainText);
    count_->hide();
    form()->addWidget(count_);
    // With one campus or none there is nothing to choose: campus_ stays null, which refresh allows
    // for, and campusId_ stays empty.
    if (campuses_.size() > 1) {
        campus_ = new PickDropdown(QStringLiteral("To campus (blank = same campus)"), kPromoteWidth);
        campus_->setItems(campuses_);
        form()->addWidget(campus_);
        // No refresh here, unlike the other pickers: the campus is optional and has no part in
        // whether Promote is enabled.
        connect(campus_, &PickDropdown::changed, this, [this](qint64 id) {
            campusId_ = id;
            campus_->setValue(id);
        });
    }
    toClass_ = new PickDropdown(QStringLiteral("To class"), kPromoteWidth);
    form()->addWidget(toClass_);
    session_ = new PickDropdown(QStringLiteral("Session"), kPromoteWidth);
    form()->addWidget(session_);
    form()->addWidget(dialogNote(QStringLiteral("Each student keeps their section when the new class has it, otherwise "
                                               "goes to its first section (created when the class has none)."),
                                this));

    cancel_ = addButton(QStringLiteral("Cancel"), false);
    promote_ = addButton(QStringLiteral("Promote"), true);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(promote_, &QPushButton::clicked, this, [this] { runDetached(save()); });
    // Class-sections can be resolved only through the look-ups, so a change before they arrive is
    // ignored. pickFrom sets the picker's value itself.
    connect(from_, &PickDropdown::changed, this, [this](qint64 id) {
        if (lookups_)
            runDetached(pickFrom(classSectionById(*lookups_, id)));
    });
    connect(toClass_, &PickDropdown::changed, this, [this](qint64 id) {
        classId_ = id;
        toClass_->setValue(id);
        refresh();
    });
    connect(session_, &PickDropdown::changed, this, [this](qint64 id) {
        sessionId_ = id;
        session_->setValue(id);
        refresh();
    });
    // Has to come last, as it touches the pickers, the count and both buttons. It leaves Promote
    // disabled until the choices are made.
    refresh();
}

void PromoteDialog::lookupsArrived()
{
    from_->setItems(classSectionItems(*lookups_));
    PickDropdown::Items classes;
    for (const auto& [id, name] : lookups_->classes())
        classes.append({id, name});
    toClass_->setItems(classes);
    session_->setItems(sessionItems(*lookups_));
    // The current session is preselected, so usually only the two classes remain to be chosen.
    // Each of those choices ends in a refresh, which is when Promote can become enabled.
    sessionId_ = lookups_->currentSessionId;
    session_->setValue(sessionId_);
}

QProgressBar* PromoteDialog::loadingBar() const { return studentsLine()->bar(); }

void PromoteDialog::refresh()
{
    const bool busy = isBusy();
    const ChoiceFailure* line = studentsLine();
    // While the students load or after a failure, an empty students_ does not mean an empty class,
    // so the count is hidden.
    count_->setVisible(fromChoice_ && !line->isLoading() && !line->failed());
    count_->setText(QString::number(students_.size()) + QStringLiteral(" current student(s) will be promoted."));
    // Choices are held still while the promotion runs.
    for (PickDropdown* picker : {from_, campus_, toClass_, session_})
        if (picker)
            picker->setEnabled(!busy);
    // Cancel is blocked while the dialog is busy, except when the save is held.
    cancel_->setEnabled(!busy || isHeld());
    // These conditions are what save relies on when it dereferences the choices. A class-section
    // without students cannot be promoted.
    promote_->setEnabled(lookups_ && fromChoice_ && classId_ && sessionId_ && !students_.empty() && !busy);
}

QCoro::Task<void> PromoteDialog::pickFrom(std::optional<ClassSectionOption> option)
{
    fromChoice_ = option;
    from_->setValue(option ? std::optional<qint64>(option->id) : std::nullopt);
    // Emptied before the new load starts, so that Promote cannot send the students of the former
    // choice under the new one.
    students_.clear();
    refresh();
    if (!option) {
        // A load still running for the previous choice is given up, since no class-section is
        // chosen any more.
        studentsLine()->dropLoad();
        co_return;
    }
    // A reply for an earlier choice changes nothing.
    const QPointer<PromoteDialog> self(this);
    // Kept as a local of the coroutine, so it lives through the wait below. It holds a guarded
    // pointer because the dialog may be closed before the rows come.
    const std::function<void(std::vector<StudentRow>)> show = [self](std::vector<StudentRow> rows) {
        if (!self)
            return;
        self->students_ = std::move(rows);
        self->refresh();
    };
    const ClassSectionOption from = *option;
    // This is not the two-argument loader of the list at the top, which serves the paged table.
    co_await loadStudents(from, kPromotePage, true, show);
}

QCoro::Task<void> PromoteDialog::save()
{
    // An enabled button means that the class, session and class-section are set and that students_
    // is not empty, so the dereferences below hold.
    if (!promote_->isEnabled())
        co_return;
    Json ids = Json::array();
    for (const StudentRow& row : students_)
        ids.push_back(row.id);
    const qsizetype count = qsizetype(students_.size());
    Json body = Json::object();
    body["studentIds"] = ids;
    body["classId"] = *classId_;
    body["sessionId"] = *sessionId_;
    // Zero stands for no campus picked, the "blank = same campus" of the picker's label.
    body["campusId"] = campusId_.value_or(0);

    QPointer<PromoteDialog> self(this);
    AdminApi api = api_;
    // The captures live in the lambda, not in the coroutine it starts, so each call first copies
    // them into locals. Moving the copy of the body leaves the captured one whole for another
    // call.
    ServerAction request = [api, body]() -> QCoro::Task<void> {
        AdminApi call = api;
        Json sent = body;
        co_await call.students().promoteStudents(std::move(sent));
    };
    std::optional<QString> done = QString::number(count) + QStringLiteral(" student(s) promoted.");
    // After an answer that was lost the class-section promoted from is read again: a student
    // promoted is no longer in it.
    QList<qint64> sentIds;
    for (const StudentRow& row : students_)
        sentIds.append(row.id);
    // The ids and the class-section are copied before the wait, so the check compares against what
    // was sent and not against what the dialog holds later.
    const ClassSectionOption from = *fromChoice_;
    const bool promoted = co_await send(std::move(request), std::move(done), studentsLeaving(from, kPromotePage),
                                        studentsSent(sentIds));
    // Accepting is what makes the list behind the dialog load again. Without a promotion the
    // dialog stays open with its choices.
    if (self && promoted)
        self->accept();
}

}  // namespace zorvane
