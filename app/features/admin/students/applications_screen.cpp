/*
 * Shows the online admission applications as a paged table in a scroll area, with a search, a
 * class filter and Admit and Remove in each row. The constructor lays out the header alone;
 * start() makes the table controller, the filter bar and the table, then starts the rows and the
 * class list loading side by side. Search, filter and row actions all end in a call on that
 * controller, which fetches rows again. Callbacks and coroutines hold the page through a QPointer,
 * because a reply can arrive after the page is gone.
 */
#include "features/admin/students/applications_screen.h"
#include "shared/admin_ui/outside_text.h"
#include "shared/admin_ui/record_delete.h"
#include "shared/admin_ui/status_lines.h"

#include "core/endpoints/students_api.h"
#include "core/models/json_values.h"
#include "core/support/async.h"
#include "features/admin/router.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/filter_bar.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/paged_data_table.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/table_cells.h"
#include "theme/theme.h"

#include <QFrame>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <exception>

namespace zorvane {

namespace {

constexpr double kApplicationsClassWidth = 180;
constexpr int kHeaderGap = 16;

}  // namespace

ApplicationsScreen::ApplicationsScreen(QWidget* parent) : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroller = new QScrollArea(this);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    column_ = new QVBoxLayout(content);
    const int inset = Dims::of(ScreenClass::Desktop).sectionPadding;
    column_->setContentsMargins(inset, inset, inset, inset);
    column_->setSpacing(0);
    column_->addWidget(new PageHeader(QStringLiteral("Online admission applications")));
    column_->addSpacing(kHeaderGap);
    scroller->setWidget(content);
    outer->addWidget(scroller);
}

ApplicationsScreen::~ApplicationsScreen()
{
    // table_ stays null until start() has run, so a page closed before that has nothing to dispose
    // of.
    if (table_)
        table_->dispose();
}

void ApplicationsScreen::start()
{
    // The fetch function gets its own copy of the api, so a fetch does not reach back into the
    // page for it.
    const AdminApi api = *api_;
    table_ = new PagedTableController<ApplicationRow>(
        [api](PageQuery query) -> QCoro::Task<PagedResult<ApplicationRow>> {
            // The captured api is const inside the lambda. This copy lives in the coroutine frame,
            // so it lasts across the co_await whatever happens to the lambda object.
            AdminApi copy = api;
            StudentsApi students(copy);
            PagedResult<ApplicationRow> page = co_await students.applications(std::move(query));
            co_return page;
        },
        this);
    // Placed before the table is added, because the column shows its widgets in the order they are
    // added.
    placeFilterBar();
    const QPointer<ApplicationsScreen> self(this);
    std::vector<TableColumn<ApplicationRow>> columns{
        {QStringLiteral("Date"), [](const ApplicationRow& r) { return TableCell(r.date ? dmy(*r.date) : QString()); }, std::nullopt, false},
        {QStringLiteral("Name"),
         [](const ApplicationRow& r) {
             TableCell cell(r.name);
             cell.strong = true;
             return cell;
         },
         std::nullopt, false},
        {QStringLiteral("Father"), [](const ApplicationRow& r) { return TableCell(r.fatherName); }, std::nullopt, false},
        {QStringLiteral("Class"), [](const ApplicationRow& r) { return TableCell(r.className); }, std::nullopt, false},
        {QStringLiteral("Phone"), [](const ApplicationRow& r) { return TableCell(r.phone); }, std::nullopt, false},
        {QStringLiteral("Address"), [](const ApplicationRow& r) { return TableCell(r.address); }, std::nullopt, false},
        {QString(), [self](const ApplicationRow& r) {
             // Admit and Remove are drawn in the cell, not made as widgets per row: the current
             // row's are the ones the keyboard reaches (Delete removes), read with the applicant.
             return TableCell::actionsOf(
                 {CellAction{.tooltip = QStringLiteral("Admit"),
                             .onTriggered =
                                 [self, r] {
                                     // The row is captured by value: the table may hold other rows
                                     // by the time the action is triggered.
                                     if (self)
                                         self->admit(r);
                                 },
                             .color = ColorRole::Primary,
                             .label = QStringLiteral("Admit"),
                             .flat = true},
                  CellAction{.icon = QStringLiteral("delete_outline"),
                             .tooltip = QStringLiteral("Remove"),
                             .onTriggered =
                                 [self, r] {
                                     // remove() is a coroutine, so it is started detached; its own
                                     // checks deal with a page that closes while it waits.
                                     if (self)
                                         runDetached(self->remove(r));
                                 },
                             .color = ColorRole::OnSurface}});
         },
         std::nullopt, false}};
    dataTable_ = new PagedDataTable(table_, std::move(columns), QStringLiteral("No applications."));
    column_->addWidget(dataTable_);
    column_->addStretch(1);
    // Neither load waits for the other: rows can show before the class filter exists, and classes
    // that fail to load leave the table working.
    runDetached(table_->load());
    runDetached(loadClasses());
}

void ApplicationsScreen::placeFilterBar()
{
    const QPointer<ApplicationsScreen> self(this);
    FilterBarOptions options;
    options.hint = QStringLiteral("Search name, father, phone, address");
    options.onClear = [self] {
        if (!self)
            return;
        // Cleared along with the controller's filters, as showClassFilter() reads classId_ to
        // preset a drop-down made later.
        self->classId_.reset();
        // The drop-down is missing until the classes are in, yet the search can already be
        // cleared.
        if (self->classFilter_)
            self->classFilter_->setValue(QVariant());
        runDetached(self->table_->clearFilters());
    };
    // The class filter takes its place once the classes are in; the bar itself is built once,
    // so that what the user types meanwhile (and its pending search) stays.
    classBox_ = new FieldBox(kApplicationsClassWidth, nullptr);
    // The empty box holds the filter's place in the bar and stays hidden until showClassFilter()
    // puts the drop-down into it.
    classBox_->hide();
    options.filters << classBox_;
    auto* bar = new FilterBar(
        [self](QString text) {
            if (self)
                runDetached(self->table_->setSearch(std::move(text)));
        },
        std::move(options));
    bar->setObjectName(QStringLiteral("applications-filters"));
    column_->addWidget(bar);
    filterBar_ = bar;
    // Classes that could not be loaded say so with "Try again" instead of a filter gone missing.
    classesFailure_ = new ChoiceFailure([self] {
        // "Try again" runs the same load, which either fills in the filter or sets a new message
        // here.
        if (self)
            runDetached(self->loadClasses());
    });
    classesFailure_->setObjectName(QStringLiteral("classesError"));
    column_->addWidget(classesFailure_);
}

void ApplicationsScreen::showClassFilter()
{
    const QPointer<ApplicationsScreen> self(this);
    classFilter_ = new AppDropdown(QStringLiteral("Class"));
    classFilter_->setObjectName(QStringLiteral("class-filter"));
    classFilter_->comboBox()->setAccessibleName(QStringLiteral("Class"));
    // An invalid QVariant is the value of "All classes"; the change handler below tells it from a
    // class id with isValid(). lookups_ must be filled before this loop, which loadClasses() sees
    // to.
    AppDropdown::Items items{{QVariant(), QStringLiteral("All classes")}};
    for (const auto& [id, name] : lookups_->classes())
        items.append({QVariant::fromValue<qint64>(id), name});
    classFilter_->setItems(items);
    classFilter_->setValue(classId_ ? QVariant::fromValue<qint64>(*classId_) : QVariant());
    connect(classFilter_, &AppDropdown::changed, this, [self](const QVariant& value) {
        if (!self)
            return;
        if (value.isValid())
            self->classId_ = value.toLongLong();
        else
            self->classId_.reset();
        // The controller takes filter values as text: choosing class 12 sends "12", and "All
        // classes" sends no value, which lifts the filter.
        const std::optional<QString> text =
            self->classId_ ? std::optional<QString>(QString::number(*self->classId_)) : std::nullopt;
        runDetached(self->table_->setFilter(QStringLiteral("classId"), text));
    });
    classBox_->setChild(classFilter_);
    classBox_->show();
}

QCoro::Task<void> ApplicationsScreen::loadClasses()
{
    QPointer<ApplicationsScreen> self(this);
    AdminApi api = *api_;
    StudentsApi students(api);
    ClassLookups lookups;
    std::optional<QString> failure;
    try {
        lookups = co_await students.classLookups();
    } catch (const std::exception& e) {
        // The message is just kept here and dealt with below, after the check that the page still
        // exists.
        failure = failureText(e);
    }
    if (!self)
        co_return;
    if (failure) {
        if (self->classesFailure_)
            self->classesFailure_->setFailure(QStringLiteral("The classes could not be loaded. ") + *failure);
        co_return;  // no class filter then
    }
    // Takes away the message of an earlier failed try once a retry has succeeded.
    if (self->classesFailure_)
        self->classesFailure_->clear();
    // Stored before showClassFilter(), which reads its choices from lookups_.
    lookups_ = lookups;
    showClassFilter();
}

void ApplicationsScreen::admit(const ApplicationRow& row)
{
    // Outside a router there is nowhere to open the form, so the press does nothing.
    Router* router = Router::of(this);
    if (!router)
        return;
    // The applicant's details travel as parameters of the location, and "app" carries the
    // application's id, so the form can be prefilled without fetching the application again.
    const QString location = locationWith(QStringLiteral("/students/new"), {{QStringLiteral("app"), QString::number(row.id)},
                                                                           {QStringLiteral("name"), row.name},
                                                                           {QStringLiteral("father"), row.fatherName},
                                                                           {QStringLiteral("phone"), row.phone},
                                                                           {QStringLiteral("address"), row.address}});
    const QPointer<ApplicationsScreen> self(this);
    // Runs when the form hands control back, whatever its result: the rows are loaded again, since
    // a saved student takes its application off the list.
    router->push(location, [self](const QVariant&) {
        if (self && self->table_)
            runDetached(self->table_->load());
    });
}

// The row is taken by value because it must outlive the co_await; a reference into the table's
// rows could dangle while the question is open.
QCoro::Task<void> ApplicationsScreen::remove(ApplicationRow row)
{
    QPointer<ApplicationsScreen> self(this);
    const AdminApi api = *api_;
    // The request needs no more than the id, so the action carries that instead of the whole row.
    const qint64 id = row.id;
    ServerAction action = [api, id]() -> QCoro::Task<void> {
        AdminApi copy = api;
        StudentsApi students(copy);
        co_await students.deleteApplication(id);
    };
    const std::optional<QString> done = QStringLiteral("Application removed");
    const bool removed = co_await deleteAfterAsking(
        this, {.record = QStringLiteral("Remove the application of ") + row.name + QStringLiteral("?"),
               .question = QStringLiteral("Remove application?"),
               .confirmLabel = QStringLiteral("Remove"),
               .send = action,
               .done = done});
    // A page that closed meanwhile must not be touched, and without a removal the rows shown still
    // hold.
    if (!self || !removed)
        co_return;
    runDetached(table_->load());
}

}  // namespace zorvane
