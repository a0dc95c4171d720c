/*
 * Lists the employees of one campus page by page and records an employee's leaving in a dialog.
 * startPage() takes the first campus and start() then builds the list; until there is a campus, no
 * list exists and the readers below answer with page 1 or nullptr. The campus drop, Enter in the
 * search field and the search button all end in searchFromFirstPage(), and the list's loader reads
 * campus and text from the screen itself. A row's Delete goes through leave(), which opens
 * DeleteEmployeeDialog and reads the list again once the dialog is accepted. The dialog sends the
 * leaving through a RecordEditor, which holds the busy state and guards what was typed.
 */
#include "features/admin/employees/employee_register_screen.h"

#include "core/endpoints/hr_api.h"
#include "core/models/json_values.h"
#include "shared/admin_ui/action_buttons.h"
#include "features/admin/router.h"
#include "shared/admin_ui/campus_drop.h"
#include "shared/admin_ui/row_helpers.h"
#include "shared/admin_ui/staff_inputs.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/flow_layout.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/link_text.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/paged_table_controller.h"
#include "shared/admin_ui/record_act.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/text_controller.h"
#include "theme/theme.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

namespace zorvane {

namespace {
namespace employee_register_parts {

// Numbers the rows in rowOf() as well as sizing the list. The request carries only the page, not a
// size, so this has to agree with the pages the server sends, or the serial numbers would overlap
// or skip.
constexpr int kPageSize = 15;
constexpr int kGap = 12;
constexpr double kSearchWidth = 260;
constexpr double kDialogFieldWidth = 300;
constexpr int kNameGap = 4;
constexpr int kDateGap = 14;

// The order is that of the cells rowOf() returns, twelve of each; a column added here needs its
// cell at the same place there.
const QStringList kHeaders{"S.No",       "Code",        "Name",   "Father's Name", "NIC",     "Joining Date",
                           "Termination Date", "Designation", "Salary Type", "Mobile", "Address", "Actions"};

QString textOf(const Json& row, const char* key) { return asText(member(row, key)); }

}  // namespace employee_register_parts
}  // namespace

namespace erp = employee_register_parts;

EmployeeRegisterScreen::EmployeeRegisterScreen(QWidget* parent) : QWidget(parent), search_(new TextController({}, this))
{
    auto* bar = new QWidget;
    auto* flow = new FlowLayout(bar, erp::kGap, erp::kGap);
    campus_ = new CampusDrop(std::nullopt, CampusDrop::kWidth);
    campus_->setObjectName(QStringLiteral("campus"));
    connect(campus_, &PickDropdown::changed, this, [this](qint64 id) {
        // Stored before the search starts, because the loader reads campusId_ and not the drop.
        campusId_ = id;
        searchFromFirstPage();
    });
    flow->addWidget(campus_);
    FieldBox* searchBox = hrText(search_, QStringLiteral("Search"), {.width = erp::kSearchWidth});
    // hrText() wraps an AppTextField, which is what the unchecked cast relies on. The same holds
    // for the fields of the dialog below.
    searchField_ = static_cast<AppTextField*>(searchBox->child());
    searchField_->setObjectName(QStringLiteral("search"));
    searchField_->setLeadingIcon(QStringLiteral("search"));
    connect(searchField_, &AppTextField::submitted, this, [this] { searchFromFirstPage(); });
    flow->addWidget(searchBox);
    searchButton_ = new SearchButton(QStringLiteral("Search"), [this] { searchFromFirstPage(); });
    searchButton_->setObjectName(QStringLiteral("searchButton"));
    flow->addWidget(searchButton_);

    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(erp::kGap);
    bodyColumn->addWidget(bar);
    // Stays empty until start() puts the list into it, so the search bar is there even when the
    // user has no campus.
    listHolder_ = new QWidget;
    auto* listColumn = new QVBoxLayout(listHolder_);
    listColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->addWidget(listHolder_);

    auto* page = new SectionPage(QStringLiteral("Employee Register"),
                                 {new SectionCard(QStringLiteral("Employee Register"), body)});
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page);
}

// Sets campusId_ and the drop together, so that what is shown and what the loader asks for agree
// from the first load on.
void EmployeeRegisterScreen::startPage()
{
    campusId_ = firstCampus(this);
    campus_->setValue(campusId_);
    // Without a campus there is no register to ask for.
    if (campusId_)
        start();
}

// Must run once per screen: it adds a new list to listHolder_ and removes none. startPage() calls
// it at the start, and searchFromFirstPage() only while grid_ is still null.
void EmployeeRegisterScreen::start()
{
    const QPointer<EmployeeRegisterScreen> self(this);
    RecordList::Options options;
    // The campus and the search text as they stand when a load starts.
    options.loader = [self](QString, int page, int) -> QCoro::Task<Json> {
        // With the screen gone, api stays empty and the test below stops before it would read
        // campusId_ through a null pointer.
        PageApi api = self ? self->api_ : PageApi();
        if (!api || !self->campusId_)
            throw ClientError("the screen is not inside a shell");
        // Campus and text are copied before the request is awaited, so nothing of the screen is
        // read once it is under way.
        const qint64 campus = *self->campusId_;
        const QString search = self->search_->text().trimmed();
        co_return co_await api->hr().employeeRegister(campus, page, search);
    };
    options.headers = erp::kHeaders;
    // Capturing the bare pointer is enough here: the list is placed inside the screen's own
    // widgets and is destroyed with them.
    options.rowBuilder = [this](const Json& row, int index) { return rowOf(row, index); };
    // The screen has its own search field, whose text the loader reads; that is why the search
    // text handed to the loader is left unnamed.
    options.searchable = false;
    options.pageSize = erp::kPageSize;
    grid_ = new RecordList(std::move(options));
    grid_->setObjectName(QStringLiteral("employees"));
    listHolder_->layout()->addWidget(grid_);
}

// A new campus or search text makes the old page number meaningless: page 4 of one result may not
// exist in the next, so the list starts again at page 1.
void EmployeeRegisterScreen::searchFromFirstPage()
{
    // No list yet means that no campus was known at the start. Once one is picked, the list is
    // built here and needs no startOver(). Before the page has started this does nothing, as
    // startPage() would then add a second list.
    if (!grid_) {
        if (pageStart_.started() && campusId_)
            start();
        return;
    }
    runDetached(grid_->startOver());
}

int EmployeeRegisterScreen::page() const { return grid_ ? grid_->page() : 1; }

GridTable* EmployeeRegisterScreen::table() const { return grid_ && grid_->rows() ? grid_->table() : nullptr; }

PagerBar* EmployeeRegisterScreen::pager() const { return grid_ ? grid_->pager() : nullptr; }

void EmployeeRegisterScreen::go(const QString& location)
{
    if (Router* router = Router::of(this))
        router->go(location);
}

std::vector<TableCell> EmployeeRegisterScreen::rowOf(const Json& row, int index)
{
    // The id goes into both paths: for id 42 they are /hr/employees/42 and /hr/employees/42/edit.
    const qint64 id = asInt(member(row, "id"));
    const QString details = QStringLiteral("/hr/employees/%1").arg(id);
    const QString edit = details + QStringLiteral("/edit");
    std::vector<CellAction> actions;
    // Only a "left" that is exactly true takes Edit and Delete away; false, null or an absent
    // value keeps them. View is offered either way.
    if (member(row, "left") != Json(true)) {
        actions.push_back({QStringLiteral("edit_outlined"), QStringLiteral("Edit"), [this, edit] { go(edit); }});
        actions.push_back({QStringLiteral("delete_outline"), QStringLiteral("Delete"),
                           [this, row] { runDetached(leave(row)); }, ColorRole::Error});
    }
    actions.push_back({QStringLiteral("list"), QStringLiteral("View"), [this, details] { go(details); }});
    // The rows on the pages before this one: 0 on page 1, and (3 - 1) * 15 = 30 on page 3.
    const int offset = (page() - 1) * erp::kPageSize;
    return {serial(index, offset),
            erp::textOf(row, "code"),
            linkCell(erp::textOf(row, "name"), [this, details] { go(details); }),
            erp::textOf(row, "fatherName"),
            erp::textOf(row, "cnic"),
            dateText(member(row, "joiningDate")),
            dateText(member(row, "terminationDate")),
            erp::textOf(row, "designation"),
            erp::textOf(row, "salaryType"),
            erp::textOf(row, "mobile"),
            erp::textOf(row, "address"),
            TableCell::actionsOf(std::move(actions))};
}

// Takes the row by value, since the coroutine waits for the dialog while the list may be loaded
// again and its rows replaced.
QCoro::Task<void> EmployeeRegisterScreen::leave(Json row)
{
    if (!api_)
        co_return;
    QPointer<EmployeeRegisterScreen> self(this);
    auto* dialog = new DeleteEmployeeDialog(*api_, asInt(member(row, "id")), asText(member(row, "name")), window());
    // The dialog frees itself when closed, so nothing below touches it after its result has come.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Ties the dialog to this screen, as its parent is the window, which can outlive the screen.
    closeWithOpener(dialog, this);
    dialog->open();
    const int result = co_await dialogResult(dialog);
    // Accepted also stands for a leaving whose answer was lost, so this reading is what shows
    // whether the employee has left. The screen may have closed meanwhile, hence the test of self
    // first.
    if (result == QDialog::Accepted && self && self->grid_)
        co_await self->grid_->load();
}

// ---- DeleteEmployeeDialog ---------------------------------------------------------------------

DeleteEmployeeDialog::DeleteEmployeeDialog(AdminApi api, qint64 id, const QString& name, QWidget* parent)
    : RecordDialog(parent), api_(std::move(api)), id_(id), leavingDate_(FieldClock::today()),
      reason_(new TextController({}, this)), remarks_(new TextController({}, this))
{
    setObjectName(QStringLiteral("DeleteEmployeeDialog"));
    setWindowTitle(QStringLiteral("Payroll"));
    setModal(true);
    auto* column = new QVBoxLayout(this);
    QLabel* heading = kit::plainLabel(QStringLiteral("Payroll"), this);
    setTextStyle(heading, TextRole::TitleLarge);
    column->addWidget(heading);

    auto* content = new QWidget;
    content->setFixedWidth(dialogContentWidth(parent, int(erp::kDialogFieldWidth)));
    auto* fields = new QVBoxLayout(content);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(0);
    QLabel* question = kit::plainLabel(QStringLiteral("Are you sure you want to delete it?"), content);
    question->setWordWrap(true);
    kit::setText(question, TextRole::BodyMedium, ColorRole::OnSurface, 700);
    fields->addWidget(question);
    if (!name.isEmpty()) {
        fields->addSpacing(erp::kNameGap);
        QLabel* who = kit::plainLabel(name, content);
        who->setObjectName(QStringLiteral("employeeName"));
        who->setWordWrap(true);
        fields->addWidget(who);
    }
    fields->addSpacing(erp::kDateGap);
    date_ = new DateBox(QStringLiteral("Termination Date *"), erp::kDialogFieldWidth);
    // The box starts on the same day as leavingDate_, today; from then on its signal keeps the
    // member up to date, and body() reads only the member.
    date_->setValue(leavingDate_);
    connect(date_, &DateBox::changed, this, [this](QDate value) { leavingDate_ = value; });
    fields->addWidget(date_);
    dateError_ = fieldError(errors_, QStringLiteral("leavingDate"));
    fields->addWidget(dateError_);
    fields->addSpacing(erp::kGap);
    FieldBox* reasonBox = hrText(reason_, QStringLiteral("Reason"), {.width = erp::kDialogFieldWidth});
    reasonField_ = static_cast<AppTextField*>(reasonBox->child());
    reasonField_->setObjectName(QStringLiteral("reason"));
    fields->addWidget(reasonBox);
    fields->addSpacing(erp::kGap);
    FieldBox* remarksBox = hrText(remarks_, QStringLiteral("Remarks"), {.width = erp::kDialogFieldWidth});
    remarksField_ = static_cast<AppTextField*>(remarksBox->child());
    remarksField_->setObjectName(QStringLiteral("remarks"));
    fields->addWidget(remarksBox);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    column->addWidget(scroll);

    cancel_ = actionButton(QStringLiteral("Cancel"), QString(), ButtonKind::Text, this);
    delete_ = actionButton(QStringLiteral("Delete"), QStringLiteral("delete"), ButtonKind::Danger, this);
    delete_->setObjectName(QStringLiteral("deleteEmployee"));
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // Delete runs the dialog's own save() and not the editor's, because a leaving is sent as a row
    // action with the rules for deletes.
    connect(delete_, &QPushButton::clicked, this, [this] { runDetached(save()); });
    column->addWidget(actionRow({cancel_, delete_}));
    RecordEditorOptions options;
    // What was typed counts as unsaved: a way out asks before it goes.
    const QPointer<DeleteEmployeeDialog> self(this);
    options.body = [self] { return self ? self->body() : Json::object(); };
    // What it comes to is said on the window: the dialog may close at once.
    options.saysOn = parent;
    editor_ = new RecordEditor(this, nullptr, new LoadSign({}, this), std::move(options));
    // Registers Delete with the editor, so that it is disabled while the leaving runs.
    editor_->addActionButton(delete_);
    setEditor(editor_);
}

// Serves both the editor's check for unsaved input and save(), so what is guarded is what gets
// sent. Blanks around the two texts are dropped and do not count as typed.
Json DeleteEmployeeDialog::body() const
{
    Json body = Json::object();
    body["leavingDate"] = ymd(leavingDate_).toStdString();
    body["reason"] = reason_->text().trimmed().toStdString();
    body["remarks"] = remarks_->text().trimmed().toStdString();
    return body;
}

QCoro::Task<void> DeleteEmployeeDialog::save()
{
    // A second press while the first is still running would send the leaving twice.
    if (editor_->isBusy())
        co_return;
    // Clears the refusal of the last try, so an old message does not stand beside the new attempt.
    errors_.clear();
    dateError_->setErrors(errors_);
    // Body, api and id are copied so that the action does not depend on the dialog, which may be
    // gone before the answer comes.
    const Json body = this->body();
    const AdminApi api = api_;
    const qint64 id = id_;
    // The leaving takes the employee off the register's actions, as a delete would: one whose
    // answer was lost is told, and the register is read again to show whether it happened.
    auto mayHaveLeft = std::make_shared<bool>(false);
    ServerAction action = [api, id, body, mayHaveLeft]() -> QCoro::Task<void> {
        AdminApi local = api;
        HrApi hr = local.hr();
        const Json sent = body;
        try {
            co_await hr.leaveEmployee(id, sent);
        } catch (const ApiException& e) {
            *mayHaveLeft = e.outcomeUnknown();
            // Thrown on so that actOnRow() still sees the failure and reports it; the catch only
            // notes whether the outcome is unknown.
            throw;
        }
    };
    const QPointer<DeleteEmployeeDialog> guard(this);
    RowAction leaving{.send = std::move(action), .on = editor_};
    leaving.onFieldErrors = [guard](const FieldErrors& errors) {
        if (!guard)
            return;
        guard->errors_ = errors;
        guard->dateError_->setErrors(errors);
    };
    leaving.deletes = true;
    const bool saved = co_await actOnRow(this, std::move(leaving));
    // Three ends are told apart: a lost answer closes the dialog without the success message, a
    // plain failure leaves it open with what was typed, and a success goes on below.
    if (guard && !saved && *mayHaveLeft) {
        accept();
        co_return;
    }
    if (!saved || !guard)
        co_return;
    // The dialog closes at once: the message stands over the window that opened it.
    showSnack(parentWidget() ? parentWidget() : this, QStringLiteral("Employee record deleted successfully."));
    accept();
}

}  // namespace zorvane
