// What the screens of long lists cost as a large school's records grow, against bare Qt doing
// the same, side by side in one run (offscreen, the theme installed for the screens' side):
//   student picker      the matches of a search shown (Enter in its field)
//   Discount or Fine    the slips of a class listed (Search), and one tick
//   Salary Setting      the staff listed with a package each (the page opened)
//   Message subscription "Select All" of one kind, and one tick
//   Chart of Accounts   the tree of groups and ledgers shown (the page opened)
//   voucher and budget  one "Add row" click
//   drop-downs          three fields of 3,000 choices made, filled, placed and shown
//   library pages       Books Record, Books Issued To Students and To Staff opened (form and 30 rows);
//                       Edit on a row and its Save (the dialog shown, the record read again, the
//                       update answered, the dialog closed) at 3,000 books
//                       the longest hold of the window's thread while each opens, at 12,000
//                       against 3,000 copies (the look-ups read and their choices made beside it)
//   dashboard           opened over a school with 8,000 rows in every list of both its answers
//                       against 50: the longest hold of the window's thread, and the memory the
//                       shown page adds
//   Salary Packages     opened over 8,000 packages against 1,000 (the longest hold), and 1,000
//                       against a bare table of the same rows
//   Approve Application List   the same over the staff's applications (a chip and two decisions a row)
//   fee pages           Receive Fee by Student (a student's unpaid slips looked up), Fee
//                       Structure, Fee Slip (its optional fees and the month's slips), Fee Types,
//                       Payment Methods and Edit Fee (a slip's lines and receipts) opened: at
//                       1,000 rows against bare Qt, and the longest hold at 8,000 against 1,000
//                       rows (the model holds each row as data: about linear; rows made when
//                       shown, Fee Types' and Edit Fee's: about flat) and under 100 ms
//   exam and timetable sheets   Add/Edit Result (a class's marks), Add Exam Remarks (eleven
//                       remarks a student), DateSheet Entry and Edit Student Results (a subject a
//                       line), the class timetable (a period a line) looked up with their criteria
//                       chosen, and the generated timetable's other periods opened: the same two
//                       checks as the fee pages
//   Configurations, fee tariff   its discount criteria (a typed percentage and discount, a Delete
//                       each), the employee form's subjects (a tick each) and the accounts landing
//                       page's accounts (a painted line each), a report group's tiles and a role's
//                       privileges (a tick each, under eight controllers): at 1,000 rows
//                       against bare Qt, and the longest hold at 8,000 against 1,000 rows, as the fee pages
//   leave applications  Student Leave Applications against the staff's own leave page, 400 rows each
//   Classes             the page opened with a card per class
//   students' pages     online admission applications opened, Search By contact's students found,
//                       Create Homework's list of a subject chosen, a family page (its children and
//                       numbers), a student's page (siblings and numbers), a class's subjects
//                       dialog and an admission form's discounts (a row per fee type) opened: at 1,000 rows against bare Qt, and the longest hold at 8,000
//                       against 1,000 rows, under 100 ms
//   student and employee forms   opened over a school's class-sections, designations and packages;
//                       the student form also editing a stored record, against the new form
// Each case is measured at a size and at 8 times it, so a cost that grows faster than the rows
// shows as a ratio over 8; and at 1,000 rows against a bare QTableView (or QTreeView)
// over a QStandardItemModel holding the same rows. Times are CPU time of this thread, in
// interleaved rounds after one that warms up and is not kept; a check is judged by the median of
// its rounds' ratios (each round measures both sides, one right after the other), so other
// programs on a busy machine slow both sides alike, and the medians of each side are shown. The screens load from the fake school server, which runs on a thread of its own.
// One line per check, with its ratio and its limit:
//   N rows shown: <= 12x at 8 times the rows (about linear), <= 10x bare at 1,000 rows; one
//   tick or one added line: <= 3x in a list 8 times longer. A window blocked under 100 ms
//   besides, where bare Qt's own floor for the same work, measured in the same rounds (a bare
//   table, a bare tick, a bare added line), is well inside it (bench_judge.h).
//   A page that shows the same rows at 8 times the school (a paged list, a form), and the student
//   form editing a record against the new form: <= 1.5x. An edit dialog and its save at a big
//   school's size: <= 10x bare Qt's dialog of the same drop-downs (its time shown against 50 ms,
//   not judged: a busy machine inflates it); at 8 times the books <= 1.5x (the lists are not copied). A page
//   against bare Qt showing the same content: <= 10x (Qt's combo boxes set not to measure their
//   choices, a table of the same texts). The student leave page against the staff's: <= 2x.
// A hold is the most CPU time of this thread between two ticks of a 1 ms timer while the page
// opens, in five interleaved rounds with its floor, the same over an idle loop:
// a library page <= 1.5x at 4 times the copies and under 50 ms; the dashboard, Configurations
// (campuses, pages, exams) and Users (roles, campuses, employees found) <= 6x at 160 times the
// rows and under 100 ms; Salary Packages, Approve Application List and the fee pages <= 12x at 8
// times the rows (Fee Types and Edit Fee, whose rows are made when shown: <= 3x) and under 100 ms; each cap where the idle floor is well inside it. The dashboard's memory
// <= 8x at 160 times the rows.
// A new case: a measure returning the CPU ms of this thread, and a line of compare() (a ratio),
// check() or checkHeld() (a ratio and the 100 ms cap) in main().
// It exits 1 when a limit is missed; --no-check prints the figures without judging them; --only
// runs just the checks of the pages above whose name holds the text.
//   bench_screens [--no-check] [--repetitions=N] [--only=TEXT]

#include "core/endpoints/admin_api.h"
#include "core/http/api_client.h"
#include "core/models/admin_models.h"
#include "core/session/secure_store.h"
#include "core/session/shell_context.h"
#include "fake_server/fake_server.h"
#include "features/admin/accounts/accounts_screen.h"
#include "features/admin/accounts/budget_form_screen.h"
#include "features/admin/accounts/chart_of_accounts_screen.h"
#include "features/admin/accounts/voucher_form_screen.h"
#include "features/admin/admin_context.h"
#include "features/admin/campus/library_screens.h"
#include "features/admin/dashboard_extras.h"
#include "features/admin/dashboard_screen.h"
#include "features/admin/exams/add_exam_remarks_screen.h"
#include "features/admin/exams/bulk_result_entry_screen.h"
#include "features/admin/exams/date_sheet_screen.h"
#include "features/admin/exams/edit_student_results_screen.h"
#include "features/admin/employees/employee_form_screen.h"
#include "features/admin/leave/student_leaves_screen.h"
#include "features/admin/leave/teacher_leave_screen.h"
#include "features/admin/homework/homework_page_screen.h"
#include "features/admin/students/applications_screen.h"
#include "features/admin/students/classes_screen.h"
#include "features/admin/students/contact_search_screen.h"
#include "features/admin/students/parents_screen.h"
#include "features/admin/students/student_actions.h"
#include "features/admin/students/student_detail_screen.h"
#include "features/admin/students/student_form_screen.h"
#include "features/admin/fees/edit_fee_screen.h"
#include "features/admin/fees/extra_fee_screen.h"
#include "features/admin/fees/fee_slip_screen.h"
#include "features/admin/fees/fee_structure_screen.h"
#include "features/admin/fees/fee_types_screen.h"
#include "features/admin/fees/payment_methods_screen.h"
#include "features/admin/fees/receive_by_student_screen.h"
#include "shared/admin_ui/campus_class_picker.h"
#include "features/admin/messages/message_subscription_screen.h"
#include "features/admin/payroll/salary_package_screens.h"
#include "features/admin/payroll/salary_setting_screen.h"
#include "features/admin/reports/reports_screen.h"
#include "features/admin/settings/approve_app_screen.h"
#include "features/admin/settings/configurations_screen.h"
#include "features/admin/timetable/timetable_auto_screen.h"
#include "features/admin/timetable/timetable_manual_screen.h"
#include "features/admin/settings/settings_form_tab.h"
#include "features/admin/users/authentications_screen.h"
#include "features/admin/users/users_screen.h"
#include "shared/admin_ui/criteria_picker.h"
#include "shared/admin_ui/adaptive_data_table.h"
#include "shared/admin_ui/cell_table_view.h"
#include "shared/admin_ui/chip_list.h"
#include "shared/admin_ui/criteria_picker.h"
#include "shared/admin_ui/dashboard_pieces.h"
#include "shared/admin_ui/line_list.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_dialog_widget.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/line_list.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/paged_data_table.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/student_search_dialog.h"
#include "shared/admin_ui/tick_list.h"
#include "shared/admin_ui/tile_list.h"
#include "theme/fonts.h"
#include "theme/theme.h"

#include "bench_hold.h"
#include "bench_judge.h"

#include <qcoro/qcorotask.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSemaphore>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <malloc.h>
#include <unistd.h>

// Under `valgrind --tool=callgrind --collect-atstart=no`, only the timed part of an edit dialog
// and its save is counted (a no-op otherwise, and where the header is missing).
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define ZORVANE_COUNT_TOGGLE() CALLGRIND_TOGGLE_COLLECT
#else
#define ZORVANE_COUNT_TOGGLE()
#endif

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace zorvane;
using fake::FakeReply;
using fake::FakeServer;
using fake::RecordedRequest;

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 900;
constexpr double kGrowthLimit = 12;  // 8 times the rows: about linear
// 8 times the rows of a table whose rows are made when shown or asked for: about the rows in sight.
constexpr double kMadeWhenShownLimit = 3;
constexpr double kBareLimit = 10;
constexpr double kLeaveLimit = 2;  // a decision per row against the same rows without (a widget per row: 11x)
constexpr double kSameRowsLimit = 1.5;  // a paged page or a form: the same rows shown at 8 times the school
constexpr double kStepLimit = 3;     // one tick or line in a list 8 times longer
constexpr double kBlockMs = 100;
// A page over a school 160 times larger (8,000 rows a list against 50) holds the window at
// most this many times as long at a stretch (a widget per row: 160 times, or past 30 s): what
// grows with the rows is read beside the window and drawn for the rows in sight; a table's
// model still fills with its rows (the exam view's 8,000: about 4 times the small page).
constexpr double kHeldLimit = 6;
// ... and grows the memory at most this many times as much: the rows kept as data, painted
// when in sight (a widget set per row grows it by hundreds of MB).
constexpr double kShownMemoryLimit = 8;
constexpr double kLibraryHoldMs = 50;  // a library page opening at 12,000 copies
constexpr double kEditMs = 50;  // an edit dialog opened and saved at a big school's size
constexpr double kKeptMb = 16;  // what showing and leaving a page three more times may keep
constexpr int kTicks = 10;
constexpr int kAdds = 4;  // "Add row" clicks timed together, then averaged  // ticks of the first rows (in sight) timed together, then averaged
// Fifteen rounds, after one that warms up: on a machine with every core busy one showing of a
// page still varies by a third from round to round, and the median of five moved a ratio by 0.15.
int repetitions = 15;
std::string only;  // --only=TEXT: just the checks whose name holds TEXT

double residentMb();

using bench::threadCpuMs;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? -1 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The median of the ratios a[i] / b[i] of rounds that measured both; -1 when one failed.
double medianRatio(const std::vector<double>& a, const std::vector<double>& b)
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i] < 0 || b[i] <= 0)
            return -1;
        ratios.push_back(a[i] / b[i]);
    }
    return ratios.empty() ? -1 : median(ratios);
}

// Runs what is queued and the paint that follows, as the event loop would before a frame.
void settleAndPaint()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Waits (asleep, so costing this thread nothing) until `done` holds; false after 30 s.
// processEvents() given a time limit does not sleep: it runs until nothing is queued and
// returns at once, so a loop over it would spin through the whole wait for the server and
// count that wait as the page's work. Here the thread sleeps until an event comes; a tick
// wakes it to look at the clock.
bool waitFor(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    QTimer tick;
    tick.start(50);
    while (!done()) {
        if (clock.elapsed() > 30000)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    }
    return true;
}

void useBareLook()
{
    qApp->setStyleSheet(QString());
    qApp->setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

void useTheme() { AdminTheme::instance().install(); }

// ---- the fake school server, on a thread of its own ----------------------------------------

using Json = nlohmann::ordered_json;
using Setup = std::function<void(FakeServer&)>;

class ServerThread : public QThread {
public:
    explicit ServerThread(Setup setup) : setup_(std::move(setup))
    {
        start();
        ready_.acquire();
    }
    ~ServerThread() override
    {
        quit();
        wait();
    }
    QString baseUrl() const { return baseUrl_; }

protected:
    void run() override
    {
        auto server = std::make_unique<FakeServer>();
        server->onAdmin("GET", "lookups/classes",
                        FakeReply::json(200, Json{{"sessions", Json::array()},
                                                  {"classSections", Json::array({Json{{"id", 100},
                                                                                      {"classId", 1},
                                                                                      {"className", "Class 1"},
                                                                                      {"sectionId", 1},
                                                                                      {"sectionName", "A"},
                                                                                      {"campusId", 1}}})}}));
        setup_(*server);
        baseUrl_ = server->baseUrl().toString();
        ready_.release();
        exec();
        server.reset();
    }

private:
    Setup setup_;
    QString baseUrl_;
    QSemaphore ready_;
};

class BenchShell : public QObject, public ShellContext {
public:
    explicit BenchShell(const QString& baseUrl) : api_(ApiClient::create(baseUrl, QStringLiteral("t")))
    {
        AdminMe me;
        me.fullName = QStringLiteral("Sara Ahmed");
        me.campuses = {{1, QStringLiteral("Main")}};
        me_ = me;
    }
    AdminApi& api() override { return api_; }
    const std::optional<AdminMe>& me() const override { return me_; }

private:
    AdminApi api_;
    std::optional<AdminMe> me_;
};

// A screen in a window of the shell, over a server set up by `setup`.
template <typename Screen>
struct Page {
    ServerThread server;
    BenchShell shell;
    QWidget window;
    Screen* screen;

    Page(Setup setup, Screen* made) : server(std::move(setup)), shell(server.baseUrl()), screen(made)
    {
        setSurface(&window, Surface::Page);
        window.resize(kWidth, kHeight);
        ShellContext::provide(&window, &shell);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(screen);
    }
};

std::string name(int i) { return "Student " + std::to_string(i); }

// ---- bare Qt over the same rows ----------------------------------------------------------------

// A QTableView over a new QStandardItemModel of `rows` x `columns` texts (the first column a
// check box when `ticks`), shown in a window and painted.
double bareTable(int rows, int columns, bool ticks)
{
    QWidget window;
    window.resize(kWidth, kHeight);
    auto* layout = new QVBoxLayout(&window);
    auto* table = new QTableView;
    layout->addWidget(table);
    window.show();
    settleAndPaint();
    const double start = threadCpuMs();
    auto* model = new QStandardItemModel(rows, columns, &window);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            auto* item = new QStandardItem(QString::fromStdString(name(r)) + QString::number(c));
            if (ticks && c == 0) {
                item->setCheckable(true);
                item->setCheckState(Qt::Unchecked);
            }
            model->setItem(r, c, item);
        }
    table->setModel(model);
    settleAndPaint();
    return threadCpuMs() - start;
}

// The check boxes of one column of such a table, all ticked at once.
double bareTickAll(int rows)
{
    QWidget window;
    window.resize(kWidth, kHeight);
    auto* layout = new QVBoxLayout(&window);
    auto* table = new QTableView;
    layout->addWidget(table);
    auto* model = new QStandardItemModel(rows, 4, &window);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 4; ++c) {
            auto* item = new QStandardItem(QString::number(r));
            item->setCheckable(c == 3);
            model->setItem(r, c, item);
        }
    table->setModel(model);
    window.show();
    settleAndPaint();
    const double start = threadCpuMs();
    for (int r = 0; r < rows; ++r)
        model->item(r, 3)->setCheckState(Qt::Checked);
    settleAndPaint();
    return threadCpuMs() - start;
}

// One check box of such a table ticked and painted (the mean of kTicks): bare Qt's floor for a
// tick in a list of `rows`.
double bareTick(int rows)
{
    QWidget window;
    window.resize(kWidth, kHeight);
    auto* layout = new QVBoxLayout(&window);
    auto* table = new QTableView;
    layout->addWidget(table);
    auto* model = new QStandardItemModel(rows, 4, &window);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 4; ++c) {
            auto* item = new QStandardItem(QString::number(r));
            item->setCheckable(c == 0);
            model->setItem(r, c, item);
        }
    table->setModel(model);
    window.show();
    settleAndPaint();
    const double start = threadCpuMs();
    for (int i = 0; i < kTicks; ++i) {
        model->item(i, 0)->setCheckState(Qt::Checked);
        settleAndPaint();
    }
    return (threadCpuMs() - start) / kTicks;
}

// One line added under `lines` lines of a QTableView, its first cell a drop-down of `choices`
// names (the mean of kAdds): bare Qt's floor for an "Add row" click.
double bareAddRow(int lines, int choices)
{
    QStringList names;
    for (int i = 0; i < choices; ++i)
        names << QStringLiteral("Ledger %1").arg(i);
    QWidget window;
    window.resize(kWidth, kHeight);
    auto* layout = new QVBoxLayout(&window);
    auto* table = new QTableView;
    layout->addWidget(table);
    auto* model = new QStandardItemModel(0, 3, &window);
    table->setModel(model);
    const auto addLine = [&] {
        model->appendRow({new QStandardItem, new QStandardItem(QStringLiteral("0.00")), new QStandardItem});
        auto* box = new QComboBox;
        box->addItems(names);
        table->setIndexWidget(model->index(model->rowCount() - 1, 0), box);
    };
    for (int i = 0; i < lines - 1; ++i)
        addLine();
    window.show();
    settleAndPaint();
    const double start = threadCpuMs();
    for (int i = 0; i < kAdds; ++i) {
        addLine();
        settleAndPaint();
    }
    return (threadCpuMs() - start) / kAdds;
}

// A QTreeView over the chart's tree: groups of ten ledgers under four top groups.
double bareTree(int ledgers)
{
    QWidget window;
    window.resize(kWidth, kHeight);
    auto* layout = new QVBoxLayout(&window);
    auto* tree = new QTreeView;
    layout->addWidget(tree);
    window.show();
    settleAndPaint();
    const double start = threadCpuMs();
    auto* model = new QStandardItemModel(0, 3, &window);
    QList<QStandardItem*> tops;
    for (int t = 0; t < 4; ++t) {
        tops << new QStandardItem(QStringLiteral("Nature %1").arg(t));
        model->appendRow({tops.back(), new QStandardItem(QStringLiteral("Dr")), new QStandardItem(QStringLiteral("No"))});
    }
    for (int g = 0; g * 10 < ledgers; ++g) {
        auto* group = new QStandardItem(QStringLiteral("Group %1").arg(g));
        tops[g % 4]->appendRow({group, new QStandardItem(QStringLiteral("Dr")), new QStandardItem(QStringLiteral("No"))});
        for (int l = g * 10; l < std::min(ledgers, g * 10 + 10); ++l)
            group->appendRow({new QStandardItem(QStringLiteral("Ledger %1").arg(l)), new QStandardItem(QStringLiteral("Dr")),
                              new QStandardItem(QStringLiteral("No"))});
    }
    tree->setModel(model);
    tree->expandToDepth(1);
    settleAndPaint();
    return threadCpuMs() - start;
}

// ---- the screens -------------------------------------------------------------------------------

// The student picker showing `count` matches.
double picker(int count)
{
    JsonRows rows;
    for (int i = 0; i < count; ++i)
        rows.push_back(Json{{"id", i}, {"registrationNo", "R-" + std::to_string(i)}, {"name", name(i)}, {"fatherName", "Father"}});
    StudentSearch search = [rows](QString) -> QCoro::Task<JsonRows> { co_return rows; };
    StudentSearchDialog dialog(search);
    dialog.open();
    settleAndPaint();
    QLineEdit* line = dialog.searchField()->lineEdit();
    line->setText(QStringLiteral("Stu"));
    const double start = threadCpuMs();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(line, &press);
    if (!waitFor([&] { return dialog.resultList()->count() == count; }))
        return -1;
    settleAndPaint();
    return threadCpuMs() - start;
}

Setup slipsServer(int count)
{
    return [count](FakeServer& server) {
        server.onAdmin("GET", "fees/types", FakeReply::json(200, Json{{"items", Json::array({Json{{"id", 3}, {"typeName", "Fine"}}})}}));
        server.onAdmin("GET", "fees/extra", [count](const RecordedRequest& r) {
            const int page = r.queryValue("page").value_or("1").toInt();
            const int size = r.queryValue("pageSize").value_or("20").toInt();
            Json items = Json::array();
            for (int i = (page - 1) * size; i < std::min(count, page * size); ++i)
                items.push_back(Json{{"id", 1000 + i}, {"registrationNo", "R-" + std::to_string(i)}, {"studentName", name(i)},
                                     {"fName", "Father"}, {"className", "Grade 1 - A"}});
            return FakeReply::json(200, Json{{"items", items}, {"total", count}});
        });
    };
}

// Discount or Fine: Search lists `count` slips (shown), then one row is ticked (tick).
struct SlipTimes {
    double shown = -1;
    double tick = -1;
};
SlipTimes discount(int count)
{
    Page<ExtraFeeScreen> page(slipsServer(count), new ExtraFeeScreen);
    page.window.show();
    if (!waitFor([&] { return page.screen->picker() && page.screen->picker()->lookups().has_value(); }))
        return {};
    settleAndPaint();
    auto* button = page.screen->findChild<QAbstractButton*>(QStringLiteral("search"));
    if (!button)
        return {};
    SlipTimes times;
    double start = threadCpuMs();
    button->click();
    if (!waitFor([&] { return page.screen->rows() && int(page.screen->rows()->size()) == count; }))
        return {};
    settleAndPaint();
    times.shown = threadCpuMs() - start;
    QAbstractItemModel* model = page.screen->table()->table()->tableView()->model();
    start = threadCpuMs();
    for (int i = 0; i < kTicks; ++i) {
        model->setData(model->index(i, 0), Qt::Checked, Qt::CheckStateRole);
        settleAndPaint();
    }
    times.tick = (threadCpuMs() - start) / kTicks;
    return times;
}

// Monthly Salary Setting opened over `count` staff.
double salaries(int count)
{
    Page<SalarySettingScreen> page(
        [count](FakeServer& server) {
            server.onAdmin("GET", "payroll/packages",
                           FakeReply::json(200, Json{{"items", Json::array({Json{{"id", 12}, {"name", "Senior"}, {"amount", 25000}},
                                                                            Json{{"id", 13}, {"name", "Junior"}, {"amount", 18000}}})}}));
            Json roster = Json::array();
            for (int i = 0; i < count; ++i)
                roster.push_back(Json{{"employeeId", i + 1}, {"code", "EMP-" + std::to_string(i)}, {"name", name(i)},
                                      {"defaultPackageId", 12 + i % 2}});
            server.onAdmin("GET", "payroll/run", FakeReply::json(200, Json{{"items", roster}}));
        },
        new SalarySettingScreen);
    const double start = threadCpuMs();
    page.window.show();
    if (!waitFor([&] { return page.screen->roster().has_value(); }))
        return -1;
    settleAndPaint();
    return threadCpuMs() - start;
}

// Message subscription over `count` students: "Select All" of one kind (all), one tick (tick).
struct TickTimes {
    double all = -1;
    double tick = -1;
};
TickTimes subscriptions(int count)
{
    Page<MessageSubscriptionScreen> page(
        [count](FakeServer& server) {
            Json rows = Json::array();
            for (int i = 0; i < count; ++i)
                rows.push_back(Json{{"studentId", i + 1}, {"registrationNo", "R-" + std::to_string(i)}, {"studentName", name(i)},
                                    {"fName", "Father"}, {"attendance", false}, {"result", true}, {"receiveFee", false},
                                    {"issuedFee", false}});
            server.onAdmin("GET", "messages/subscriptions", FakeReply::json(200, Json{{"items", rows}}));
        },
        new MessageSubscriptionScreen);
    page.window.show();
    if (!waitFor([&] { return page.screen->picker() && page.screen->picker()->classLookups().has_value(); }))
        return {};
    page.screen->searchButton()->click();
    if (!waitFor([&] { return page.screen->rows() && int(page.screen->rows()->size()) == count; }))
        return {};
    settleAndPaint();
    TickTimes times;
    double start = threadCpuMs();
    page.screen->selectAllBox(QStringLiteral("attendance"))->click();
    settleAndPaint();
    times.all = threadCpuMs() - start;
    QAbstractItemModel* model = page.screen->table()->table()->tableView()->model();
    start = threadCpuMs();
    for (int i = 0; i < kTicks; ++i) {
        model->setData(model->index(i, MessageSubscriptionScreen::kindColumn(QStringLiteral("result"))),
                       Qt::Unchecked, Qt::CheckStateRole);
        settleAndPaint();
    }
    times.tick = (threadCpuMs() - start) / kTicks;
    return times;
}

// The chart of accounts opened over `ledgers` ledgers, ten to a group, under four natures.
double chart(int ledgers)
{
    Page<ChartOfAccountsScreen> page(
        [ledgers](FakeServer& server) {
            Json tops = Json::array();
            for (int t = 0; t < 4; ++t)
                tops.push_back(Json{{"id", t + 1}, {"accountGroupName", "Nature " + std::to_string(t)}, {"crDr", "Dr"},
                                    {"affectGrossProfit", "No"}, {"children", Json::array()}});
            for (int g = 0; g * 10 < ledgers; ++g) {
                Json children = Json::array();
                for (int l = g * 10; l < std::min(ledgers, g * 10 + 10); ++l)
                    children.push_back(Json{{"id", 100000 + l}, {"accountGroupName", "Ledger " + std::to_string(l)},
                                            {"crDr", "Dr"}, {"affectGrossProfit", "No"}});
                tops[std::size_t(g % 4)]["children"].push_back(Json{{"id", 1000 + g},
                                                                    {"accountGroupName", "Group " + std::to_string(g)},
                                                                    {"crDr", "Dr"},
                                                                    {"affectGrossProfit", "No"},
                                                                    {"children", children}});
            }
            server.onAdmin("GET", "accounts/chart", FakeReply::json(200, Json{{"items", tops}}));
        },
        new ChartOfAccountsScreen);
    const double start = threadCpuMs();
    page.window.show();
    if (!waitFor([&] { return page.screen->findChild<QTreeView*>(QStringLiteral("chartTree")) != nullptr; }))
        return -1;
    settleAndPaint();
    return threadCpuMs() - start;
}

Json choiceRows(int count, const char* prefix)
{
    Json rows = Json::array();
    for (int i = 0; i < count; ++i)
        rows.push_back(Json{{"id", 10 + i}, {"name", prefix + std::to_string(i)}});
    return rows;
}

// One "Add row" click on a new voucher of `lines` lines over `ledgers` ledgers (the mean of
// kAdds clicks from there, so that one click's few milliseconds are not judged on noise).
double voucherAddRow(int lines, int ledgers)
{
    Page<VoucherFormScreen> page(
        [ledgers](FakeServer& server) {
            server.onAdmin("GET", "accounts/lookups",
                           FakeReply::json(200, Json{{"bankCash", Json::array({Json{{"id", 1}, {"name", "Cash in Hand"}}})},
                                                     {"ledgers", choiceRows(ledgers, "Ledger ")},
                                                     {"banks", Json::array()},
                                                     {"cashLedgerId", 1}}));
        },
        new VoucherFormScreen(VoucherKind::payment, 0));
    page.window.show();
    if (!waitFor([&] { return page.screen->isLoaded(); }))
        return -1;
    auto* add = page.screen->findChild<QToolButton*>(QStringLiteral("addRow"));
    if (!add)
        return -1;
    while (int(page.screen->lineRows().size()) < lines - 1)
        add->click();
    settleAndPaint();
    const double start = threadCpuMs();
    for (int i = 0; i < kAdds; ++i) {
        add->click();
        settleAndPaint();
    }
    return (threadCpuMs() - start) / kAdds;
}

// One "Add row" click on a new budget of `lines` lines over `targets` ledgers (the mean of
// kAdds clicks from there).
double budgetAddRow(int lines, int targets)
{
    Page<BudgetFormScreen> page(
        [targets](FakeServer& server) {
            server.onAdmin("GET", "budgets/targets", FakeReply::json(200, Json{{"items", choiceRows(targets, "Ledger ")}}));
        },
        new BudgetFormScreen(0));
    page.window.show();
    if (!waitFor([&] { return page.screen->isLoaded(); }))
        return -1;
    auto* add = page.screen->findChild<QToolButton*>(QStringLiteral("addRow"));
    if (!add)
        return -1;
    while (int(page.screen->lineRows().size()) < lines - 1)
        add->click();
    settleAndPaint();
    const double start = threadCpuMs();
    for (int i = 0; i < kAdds; ++i) {
        add->click();
        settleAndPaint();
    }
    return (threadCpuMs() - start) / kAdds;
}

// ---- drop-downs of thousands ------------------------------------------------------------------

QList<std::pair<qint64, QString>> choiceList(int count, const QString& prefix)
{
    QList<std::pair<qint64, QString>> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i)
        items.append({10 + i, prefix + QString::number(i) + QStringLiteral(" (Shelf ") + QString::number(i % 40) + u')'});
    return items;
}

// Three drop-downs of `count` choices each made, filled, given a value and put in a shown
// window (each is moved into its row and restyled as its label floats), then painted.
double dropdowns(int count)
{
    const auto items = choiceList(count, QStringLiteral("Copy "));
    QWidget window;
    window.resize(kWidth, kHeight);
    auto* layout = new QVBoxLayout(&window);
    window.show();
    settleAndPaint();
    const double start = threadCpuMs();
    for (int i = 0; i < 3; ++i) {
        auto* field = new PickDropdown(QStringLiteral("Books"), 300);
        field->setItems(items);
        field->setValue(items[count / 2].first);
        layout->addWidget(field);
    }
    settleAndPaint();
    return threadCpuMs() - start;
}

// The same with Qt's own combo boxes holding the same texts, set not to measure them (a
// width of their own, one height for all).
double bareDropdowns(int count)
{
    const auto items = choiceList(count, QStringLiteral("Copy "));
    QWidget window;
    window.resize(kWidth, kHeight);
    auto* layout = new QVBoxLayout(&window);
    window.show();
    settleAndPaint();
    const double start = threadCpuMs();
    for (int i = 0; i < 3; ++i) {
        auto* combo = new QComboBox;
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(20);
        if (auto* list = qobject_cast<QListView*>(combo->view()))
            list->setUniformItemSizes(true);
        QStringList texts;
        for (const auto& item : items)
            texts.append(item.second);
        combo->addItems(texts);
        combo->setCurrentIndex(count / 2);
        layout->addWidget(combo);
    }
    settleAndPaint();
    return threadCpuMs() - start;
}

// The fake school of the library pages: `copies` copies of books (and as many titles, an eighth
// as many staff), a first page of 30 records that name their copy, title, library and borrower,
// and the update of the first record answered.
Setup libraryServer(int copies)
{
    return [copies](FakeServer& server) {
        Json lookups{{"libraries", choiceRows(3, "Library ")},
                     {"books", choiceRows(copies, "Title ")},
                     {"staff", choiceRows(copies / 8, "Teacher ")}};
        Json copyRows = Json::array();
        for (int i = 0; i < copies; ++i)
            copyRows.push_back(Json{{"id", 10 + i}, {"name", "Title " + std::to_string(i)}, {"shelfNo", std::to_string(i % 40)}});
        lookups["copies"] = copyRows;
        server.onAdmin("GET", "lookups/library-form", FakeReply::json(200, lookups));
        const auto records = [copies](const RecordedRequest& r) {
            const int size = r.queryValue("pageSize").value_or("30").toInt();
            Json items = Json::array();
            for (int i = 0; i < std::min(size, copies); ++i)
                items.push_back(Json{{"id", 500 + i}, {"library", "Library 1"}, {"book", "Title " + std::to_string(i)},
                                     {"bookname", "Title " + std::to_string(i)}, {"studentName", name(i)},
                                     {"staffName", name(i)}, {"shelfNo", "4"}, {"bookCondition", "Good"},
                                     {"remarks", "On time"}, {"entryDate", "2025-03-05"}, {"issuedDate", "2025-03-05"},
                                     {"libraryId", 10}, {"libraryBookListId", 10 + i}, {"libraryBookRecordId", 10 + i},
                                     {"staffId", 10 + i % std::max(1, copies / 8)}, {"studentId", 9000 + i},
                                     {"regNo", "R-" + std::to_string(i)}});
            return FakeReply::json(200, Json{{"items", items}, {"total", copies}});
        };
        for (const char* list : {"library/book-records", "library/issues", "library/staff-issues"}) {
            server.onAdmin("GET", list, records);
            server.onAdmin("PUT", QByteArray(list) + "/500", FakeReply::json(200, Json{{"id", 500}}));
        }
    };
}

// A library page over `copies` copies of books (and as many titles, an eighth as many staff),
// opened until its form and its first page of 30 records show.
template <typename Screen>
double libraryPage(int copies)
{
    Page<Screen> page(libraryServer(copies), new Screen);
    const double start = threadCpuMs();
    page.window.show();
    if (!waitFor([&] {
            return page.screen->createFields() && page.screen->grid() && page.screen->grid()->rows().has_value();
        }))
        return -1;
    settleAndPaint();
    return threadCpuMs() - start;
}

// A left click at `at` of `widget`, pressed and released.
void clickAt(QWidget* widget, QPoint at)
{
    const QPointF local(at);
    const QPointF global(widget->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

// On a library page over `copies` copies, opened as above (not timed): Edit on the first row
// until its dialog shows, then its Save (the record read again, the update sent and answered)
// until the dialog has closed. The window thread's CPU time of both.
template <typename Screen>
double libraryEditSave(int copies)
{
    Page<Screen> page(libraryServer(copies), new Screen);
    page.window.show();
    if (!waitFor([&] {
            return page.screen->createFields() && page.screen->grid() && page.screen->grid()->rows().has_value();
        }))
        return -1;
    settleAndPaint();
    auto* view = page.screen->grid()->table()->table()->tableView();
    const int column = int(page.screen->config().columnHeaders.size()) - 1;
    const QRect edit = view->actionRect(0, column, 0);
    if (edit.isNull())
        return -1;
    ZORVANE_COUNT_TOGGLE();
    const double start = threadCpuMs();
    clickAt(view->viewport(), edit.center());
    QPointer<FormDialog> dialog;
    if (!waitFor([&] { return (dialog = page.window.template findChild<FormDialog*>()) && dialog->isVisible(); }))
        return -1;
    settleAndPaint();
    dialog->saveButton()->click();
    if (!waitFor([&] { return !dialog || !dialog->isVisible(); }))
        return -1;
    settleAndPaint();
    const double spent = threadCpuMs() - start;
    ZORVANE_COUNT_TOGGLE();
    return spent;
}

// Bare Qt's floor for the same: a dialog of `combos` Qt combo boxes holding the `copies` texts
// and five line inputs, shown and painted, then closed.
double bareEditDialog(int copies, int combos)
{
    const auto items = choiceList(copies, QStringLiteral("Title "));
    QStringList texts;
    for (const auto& item : items)
        texts.append(item.second);
    QWidget window;
    window.resize(kWidth, kHeight);
    window.show();
    settleAndPaint();
    const double start = threadCpuMs();
    auto* dialog = new QDialog(&window);
    auto* layout = new QVBoxLayout(dialog);
    for (int i = 0; i < combos; ++i) {
        auto* combo = new QComboBox;
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(20);
        if (auto* list = qobject_cast<QListView*>(combo->view()))
            list->setUniformItemSizes(true);
        combo->addItems(texts);
        combo->setCurrentIndex(copies / 2);
        layout->addWidget(combo);
    }
    for (int i = 0; i < 5; ++i)
        layout->addWidget(new QLineEdit(QStringLiteral("On time")));
    auto* save = new QPushButton(QStringLiteral("Save"));
    layout->addWidget(save);
    QObject::connect(save, &QPushButton::clicked, dialog, &QDialog::accept);
    dialog->show();
    settleAndPaint();
    save->click();
    delete dialog;
    settleAndPaint();
    return threadCpuMs() - start;
}

// Bare Qt with the same content: a form of Qt's combo boxes holding the same choices and line
// inputs, over a table of the 30 rows.
double bareLibraryPage(int copies, int combos, int columns)
{
    const auto items = choiceList(copies, QStringLiteral("Title "));
    QWidget window;
    window.resize(kWidth, kHeight);
    auto* layout = new QVBoxLayout(&window);
    window.show();
    settleAndPaint();
    const double start = threadCpuMs();
    QStringList texts;
    for (const auto& item : items)
        texts.append(item.second);
    for (int i = 0; i < combos; ++i) {
        auto* combo = new QComboBox;
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(20);
        if (auto* list = qobject_cast<QListView*>(combo->view()))
            list->setUniformItemSizes(true);
        combo->addItems(texts);
        layout->addWidget(combo);
    }
    for (int i = 0; i < 4; ++i)
        layout->addWidget(new QLineEdit);
    auto* table = new QTableView;
    auto* model = new QStandardItemModel(30, columns, table);
    for (int r = 0; r < 30; ++r)
        for (int c = 0; c < columns; ++c)
            model->setItem(r, c, new QStandardItem(QString::fromStdString(name(r)) + QString::number(c)));
    table->setModel(model);
    layout->addWidget(table);
    settleAndPaint();
    return threadCpuMs() - start;
}

// ---- holds of the window's thread and memory ----------------------------------------------------

// The longest the window's thread was held from `open` until `done` holds and what follows is
// painted (bench/bench_hold.h); -1 when `done` never held.
double widestHold(const std::function<void()>& open, const std::function<bool()>& done)
{
    return bench::widestHold(open, [&done] {
        const bool ok = waitFor(done);
        settleAndPaint();
        return ok;
    });
}

using bench::idleHold;

// The fake school of the dashboard: `rows` rows in every list of both its answers.
Setup dashboardServer(int rows)
{
    return [rows](FakeServer& server) {
        server.onAdmin("GET", "me",
                       FakeReply::json(200, Json{{"fullName", "Sara Ahmed"},
                                                 {"campuses", Json::array({Json{{"id", 1}, {"name", "Main"}}})},
                                                 {"menu", Json::array()}}));
        Json admissions = Json::array();
        Json receipts = Json::array();
        Json birthdays = Json::array();
        Json labels = Json::array();
        Json values = Json::array();
        Json strength = Json::array();
        Json months = Json::array();
        Json defaulters = Json::array();
        Json leaves = Json::array();
        Json overdue = Json::array();
        for (int i = 0; i < rows; ++i) {
            const std::string n = std::to_string(i);
            admissions.push_back(Json{{"name", name(i)}, {"registrationNo", "GVS-" + n}, {"className", "Grade 3"},
                                      {"sectionName", "A"}, {"admissionDate", "2026-12-13T00:00:00"}});
            receipts.push_back(Json{{"name", name(i)}, {"registrationNo", "GVS-" + n}, {"method", "Cash"},
                                    {"amount", 1500 + i}});
            birthdays.push_back(Json{{"name", name(i)}, {"className", "Grade 4"}, {"sectionName", "B"}});
            labels.push_back("M" + n);
            values.push_back(1000 + i % 500);
            strength.push_back(Json{{"className", "Class " + n}, {"value", 20 + i % 30}});
            months.push_back(Json{{"label", "Month " + n}, {"total", 90000}, {"received", 60000}, {"balance", 30000}});
            defaulters.push_back(Json{{"name", name(i)}, {"className", "Grade 5"}, {"sectionName", "C"}, {"balance", 2500}});
            leaves.push_back(Json{{"name", "Teacher " + n}, {"dateFrom", "2026-12-01"}, {"dateTo", "2026-12-03"}, {"days", 3}});
            overdue.push_back(Json{{"bookTitle", "Title " + n}, {"studentName", name(i)}, {"dueDate", "2026-12-01"},
                                   {"daysOverdue", 13}});
        }
        server.onAdmin("GET", "dashboard",
                       FakeReply::json(200, Json{{"students", 900},
                                                 {"attendanceMarkedToday", 800},
                                                 {"presentToday", 760},
                                                 {"recentAdmissions", admissions},
                                                 {"recentReceipts", receipts},
                                                 {"birthdays", birthdays},
                                                 {"feeTrend", Json{{"labels", labels}, {"data", values}}},
                                                 {"asOf", "2026-12-14T09:41:00"}}));
        server.onAdmin("GET", "dashboard/widgets",
                       FakeReply::json(200, Json{{"classes", 40},
                                                 {"classStrength", strength},
                                                 {"session", Json{{"start", "2026-04-01"}, {"end", "2027-03-31"},
                                                                  {"total", 365}, {"remaining", 100}}},
                                                 {"attendanceTrend", Json{{"labels", labels}, {"data", values}}},
                                                 {"feeByMonth", months},
                                                 {"feeDefaulters", defaulters},
                                                 {"pendingLeaves", leaves},
                                                 {"libraryOverdue", overdue}}));
    };
}

// The dashboard inside a signed-in shell, over a school with `rows` rows in every list.
struct DashboardPage {
    ServerThread server;
    std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
    AdminContext context;
    QWidget window;
    DashboardScreen* screen;

    explicit DashboardPage(int rows)
        : server(dashboardServer(rows)),
          context(AdminApi(ApiClient::create(server.baseUrl(), QStringLiteral("t"))), QStringLiteral("Sara Ahmed"), store)
    {
        QCoro::waitFor(context.load());
        setSurface(&window, Surface::Page);
        window.resize(kWidth, kHeight);
        context.provideTo(&window);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        screen = new DashboardScreen;
        column->addWidget(screen);
    }
    bool shown() const
    {
        DashboardView* view = screen->dashboard();
        return view && view->extras() && view->extras()->state() == DashboardExtras::State::Content;
    }
};

// The longest hold of the window's thread while the dashboard opens over `rows` rows a list,
// until its figures, lists and extras show.
double dashboardHold(int rows)
{
    DashboardPage page(rows);
    return widestHold([&] { page.window.show(); }, [&] { return page.shown(); });
}

// What showing the dashboard over `rows` rows a list adds to the resident memory, in MB, the
// page still shown; -1 when it did not show. The fake school and its answers, made before,
// are the server's and not counted.
double dashboardMemory(int rows)
{
    DashboardPage page(rows);
    const double before = residentMb();
    page.window.show();
    if (!waitFor([&] { return page.shown(); }))
        return -1;
    settleAndPaint();
    return residentMb() - before;
}

// A library page over `copies` copies: the longest hold of the window's thread while it opens
// until its form and its first page of 30 records show.
template <typename Screen>
double libraryHold(int copies)
{
    Page<Screen> page(libraryServer(copies), new Screen);
    return widestHold([&] { page.window.show(); }, [&] {
        return page.screen->createFields() && page.screen->grid() && page.screen->grid()->rows().has_value();
    });
}

// The fake school of the configuration and user pages: `rows` campuses, pages (the exam view
// first), exams, roles and employees found.
Setup officeServer(int rows)
{
    return [rows](FakeServer& server) {
        Json campuses = Json::array();
        Json pages = Json::array({Json{{"id", "exam-view"}, {"title", "Exam View"}}});
        Json exams = Json::array();
        Json roles = Json::array({Json{{"id", "t"}, {"name", "Teacher"}}});
        Json employees = Json::array();
        for (int i = 0; i < rows; ++i) {
            const std::string n = std::to_string(i);
            campuses.push_back(Json{{"id", 1 + i}, {"name", "Campus " + n}});
            if (i > 0) {
                pages.push_back(Json{{"id", "page-" + n}, {"title", "Page " + n}});
                roles.push_back(Json{{"id", "r" + n}, {"name", "Role " + n}});
            }
            exams.push_back(Json{{"id", 100 + i}, {"examName", "Exam " + n}, {"viewAble", i % 2 == 0}});
            employees.push_back(Json{{"id", 100 + i}, {"name", "Teacher " + n}, {"code", "T-" + n}, {"cnic", "35202-" + n}});
        }
        server.onAdmin("GET", "settings/campuses", FakeReply::json(200, Json{{"items", campuses}}));
        server.onAdmin("GET", "settings/pages", FakeReply::json(200, Json{{"items", pages}}));
        server.onAdmin("GET", "settings/exam-view/list", FakeReply::json(200, Json{{"items", exams}}));
        server.onAdmin("GET", "users/form", FakeReply::json(200, Json{{"roles", roles}, {"campuses", campuses}}));
        server.onAdmin("GET", "users", FakeReply::json(200, Json{{"items", Json::array()}, {"total", 0}}));
        server.onAdmin("GET", "users/employees", FakeReply::json(200, Json{{"items", employees}}));
    };
}

// The configuration page opened over `rows` campuses, pages and exams, until the exam view
// shows every exam: the longest hold of the window's thread.
double settingsHold(int rows)
{
    Page<ConfigurationsScreen> page(officeServer(rows), new ConfigurationsScreen);
    return widestHold([&] { page.window.show(); }, [&] {
        auto* exams = qobject_cast<ViewExamTab*>(page.screen->body());
        return exams && exams->table()->rowCount() == rows;
    });
}

// The user page opened over `rows` roles and campuses, a teacher's login chosen and an
// employee searched for, until the `rows` employees found show: the longest hold of the
// window's thread.
double usersHold(int rows)
{
    Page<UsersScreen> page(officeServer(rows), new UsersScreen);
    const auto found = [&] {
        if (page.screen->findChildren<QWidget*>(QStringLiteral("employeeResult")).size() == rows)
            return true;  // a widget per employee
        for (auto* list : page.screen->findChildren<QAbstractItemView*>(QStringLiteral("employeeResults")))
            if (list->model()->rowCount() == rows)
                return true;
        return false;
    };
    return widestHold(
        [&] { page.window.show(); },
        [&] {
            if (!page.screen->isLookupDone())
                return false;
            auto* role = page.screen->findChild<AppDropdown*>(QStringLiteral("role"));
            if (role && role->comboBox()->currentText() != QStringLiteral("Teacher")) {
                const int index = role->comboBox()->findText(QStringLiteral("Teacher"));
                role->comboBox()->setCurrentIndex(index);
                Q_EMIT role->comboBox()->activated(index);
                if (auto* search = page.screen->findChild<AppTextField*>(QStringLiteral("employeeSearch"))) {
                    search->setText(QStringLiteral("t"));
                    Q_EMIT search->textEdited(QStringLiteral("t"));
                }
            }
            return found();
        });
}

// The salary packages of a school of `count` packages, every other one active.
Setup packagesServer(int count)
{
    return [count](FakeServer& server) {
        Json items = Json::array();
        for (int i = 0; i < count; ++i)
            items.push_back(Json{{"id", 1 + i}, {"name", "Package " + std::to_string(i)}, {"isActive", i % 2 == 0},
                                 {"amount", 25000 + i}});
        server.onAdmin("GET", "payroll/packages", FakeReply::json(200, Json{{"items", items}}));
    };
}

bool packagesListed(const SalaryPackageRegisterScreen* screen, int count)
{
    const std::optional<JsonRows> rows = screen->rows();
    return rows && int(rows->size()) == count;
}

// Salary Packages opened over `count` packages until every one is listed: the CPU time.
double packagesShown(int count)
{
    Page<SalaryPackageRegisterScreen> page(packagesServer(count), new SalaryPackageRegisterScreen);
    const double start = threadCpuMs();
    page.window.show();
    if (!waitFor([&] { return packagesListed(page.screen, count); }))
        return -1;
    settleAndPaint();
    return threadCpuMs() - start;
}

// The same: the longest hold of the window's thread.
double packagesHold(int count)
{
    Page<SalaryPackageRegisterScreen> page(packagesServer(count), new SalaryPackageRegisterScreen);
    return widestHold([&] { page.window.show(); }, [&] { return packagesListed(page.screen, count); });
}

// The staff's applications of a school of `count`, decided and not.
Setup applicationsServer(int count)
{
    return [count](FakeServer& server) {
        Json items = Json::array();
        for (int i = 0; i < count; ++i) {
            Json status = i % 3 == 0 ? Json() : Json(i % 3 == 1);
            items.push_back(Json{{"id", 1 + i}, {"employeeName", "Teacher " + std::to_string(i)},
                                 {"dateFrom", "2024-03-05"}, {"dateTo", "2024-05-31"}, {"status", status}});
        }
        server.onAdmin("GET", "school/applications", FakeReply::json(200, Json{{"items", items}}));
    };
}

bool applicationsListed(const ApproveAppScreen* screen, int count)
{
    const std::optional<JsonRows> rows = screen->rows();
    return rows && int(rows->size()) == count;
}

// Approve Application List opened over `count` applications until every one is listed: the
// CPU time.
double applicationsShown(int count)
{
    Page<ApproveAppScreen> page(applicationsServer(count), new ApproveAppScreen);
    const double start = threadCpuMs();
    page.window.show();
    if (!waitFor([&] { return applicationsListed(page.screen, count); }))
        return -1;
    settleAndPaint();
    return threadCpuMs() - start;
}

// The same: the longest hold of the window's thread.
double applicationsHold(int count)
{
    Page<ApproveAppScreen> page(applicationsServer(count), new ApproveAppScreen);
    return widestHold([&] { page.window.show(); }, [&] { return applicationsListed(page.screen, count); });
}

// ---- the fee pages ---------------------------------------------------------------------------------

// The fee pages' school with `rows` rows in every list: a student's unpaid slips, the optional
// fees, the fee types with a class's amount each, the payment methods, a month's slips, and a
// slip's lines and receipts.
Setup feeServer(int rows)
{
    return [rows](FakeServer& server) {
        Json unpaid = Json::array();
        Json optional = Json::array();
        Json structure = Json::array();
        Json types = Json::array();
        Json methods = Json::array();
        Json monthly = Json::array();
        Json lines = Json::array();
        Json receipts = Json::array();
        for (int i = 0; i < rows; ++i) {
            const std::string n = std::to_string(i);
            const std::string month = "20" + std::to_string(10 + i / 12 % 80) + "-" + (i % 12 < 9 ? "0" : "")
                                      + std::to_string(i % 12 + 1) + "-01";
            unpaid.push_back(Json{{"id", 1 + i}, {"forMonth", month}, {"balance", 1500 + i % 700}, {"lateFee", i % 3 ? 0 : 50}});
            optional.push_back(Json{{"id", 1 + i}, {"typeName", "Fee " + n}});
            structure.push_back(Json{{"feeTypeId", 1 + i}, {"typeName", "Fee " + n}, {"amount", 1000 + i % 900}});
            types.push_back(Json{{"id", 1 + i}, {"sortOrder", i}, {"typeName", "Fee " + n}, {"notes", "Note " + n},
                                 {"allowDiscount", i % 2 == 0}, {"isOptional", i % 3 == 0}, {"allowEdit", true}});
            methods.push_back(Json{{"id", 1 + i}, {"paymentMethodName", "Method " + n}, {"allowPartialPayment", i % 2 == 0},
                                   {"campusId", 1}});
            monthly.push_back(Json{{"id", 1 + i}, {"registrationNo", "R-" + n}, {"studentName", name(i)},
                                   {"forMonth", "2026-12-01"}, {"amount", 2500 + i % 900}});
            lines.push_back(Json{{"id", 1 + i}, {"feeType", "Fee " + n}, {"amount", 1000 + i % 900}, {"discount", i % 50},
                                 {"discountInAmount", i % 2 == 0}});
            receipts.push_back(Json{{"id", 1 + i}, {"date", "2026-12-01"}, {"method", "Cash"}, {"amount", 500 + i % 400}});
        }
        const Json card{{"name", "Student 1"}, {"registrationNo", "R-1"}, {"fatherName", "Father"}, {"className", "Class 1"},
                        {"months", Json::array({Json{{"id", 1}, {"text", "December 2026"}}})}};
        server.onAdmin("GET", "fees/student-card", FakeReply::json(200, card));
        server.onAdmin("GET", "fees/receivables", FakeReply::json(200, Json{{"items", unpaid}}));
        server.onAdmin("GET", "fees/optional", FakeReply::json(200, Json{{"items", optional}}));
        server.onAdmin("GET", "fees/slips/generate/status", FakeReply::json(200, Json{{"running", false}}));
        server.onAdmin("GET", "fees/slips/monthly", [monthly](const RecordedRequest& r) {
            const int page = r.queryValue("page").value_or("1").toInt();
            const int size = r.queryValue("pageSize").value_or("200").toInt();
            Json items = Json::array();
            for (int i = (page - 1) * size; i < std::min(int(monthly.size()), page * size); ++i)
                items.push_back(monthly[std::size_t(i)]);
            return FakeReply::json(200, Json{{"items", items}, {"total", monthly.size()}});
        });
        server.onAdmin("GET", "fees/structure/class",
                       FakeReply::json(200, Json{{"feeGroupName", "Seniors"}, {"lines", structure}}));
        server.onAdmin("GET", "fees/types", FakeReply::json(200, Json{{"items", types}}));
        server.onAdmin("GET", "fees/payment-methods", FakeReply::json(200, Json{{"items", methods}}));
        server.onPrefix("GET", QByteArray(FakeServer::adminPrefix) + "fees/slips/",
                        FakeReply::json(200, Json{{"id", 1}, {"registrationNo", "R-1"}, {"forMonth", "2026-12-01"},
                                                  {"lines", lines}, {"receipts", receipts}}));
    };
}

// A fee page over the fee school of `rows` rows, opened by `open` once its window shows, until
// `done`: the longest hold of the window's thread (`held`), else the CPU time of this thread
// until it has shown and painted.
template <typename Screen>
double feePage(int rows, bool held, std::function<void(Screen*)> open, std::function<bool(Screen*)> done)
{
    Page<Screen> page(feeServer(rows), new Screen);
    const auto opening = [&] {
        page.window.show();
        if (open)
            open(page.screen);
    };
    const auto shown = [&] { return done(page.screen); };
    if (held)
        return widestHold(opening, shown);
    const double start = threadCpuMs();
    opening();
    if (!waitFor(shown))
        return -1;
    settleAndPaint();
    return threadCpuMs() - start;
}

bool gridHolds(const GridTable* table, int rows) { return table && table->rowCount() == rows; }

// Receive Fee by Student: a student of `rows` unpaid slips looked up (Enter in its field).
double receiveByStudent(int rows, bool held)
{
    return feePage<ReceiveByStudentScreen>(
        rows, held,
        [](ReceiveByStudentScreen* screen) {
            auto* reg = screen->findChild<AppTextField*>(QStringLiteral("registrationNo"));
            reg->setText(QStringLiteral("R-1"));
            Q_EMIT reg->submitted();
        },
        [rows](ReceiveByStudentScreen* screen) { return screen->slips().size() == rows; });
}

// Fee Structure of a class over `rows` fee types.
struct FeeStructureOfClass : FeeStructureScreen {
    FeeStructureOfClass() : FeeStructureScreen(1, 1) {}
};
double feeStructure(int rows, bool held)
{
    return feePage<FeeStructureOfClass>(rows, held, {}, [rows](FeeStructureOfClass* screen) {
        return screen->isLoaded() && gridHolds(screen->table(), rows);
    });
}

// Fee Slip over `rows` optional fees and as many slips of the month.
double feeSlips(int rows, bool held)
{
    return feePage<FeeSlipScreen>(rows, held, {}, [rows](FeeSlipScreen* screen) {
        return screen->feeGrid() && gridHolds(screen->feeGrid()->table(), rows) && screen->slips()
               && int(screen->slips()->size()) == rows;
    });
}

// Fee Types and Payment Methods listing `rows` records.
double feeTypes(int rows, bool held)
{
    return feePage<FeeTypesScreen>(rows, held, {}, [rows](FeeTypesScreen* screen) {
        return screen->grid() && gridHolds(screen->grid()->table(), rows);
    });
}

double paymentMethods(int rows, bool held)
{
    return feePage<PaymentMethodsScreen>(rows, held, {}, [rows](PaymentMethodsScreen* screen) {
        return screen->grid() && gridHolds(screen->grid()->table(), rows);
    });
}

// Edit Fee opened on a slip of `rows` lines and as many receipts.
struct EditFeeOnSlip : EditFeeScreen {
    EditFeeOnSlip() : EditFeeScreen(1) {}
};
double editFee(int rows, bool held)
{
    return feePage<EditFeeOnSlip>(rows, held, {}, [rows](EditFeeOnSlip* screen) {
        return gridHolds(screen->findChild<GridTable*>(QStringLiteral("lines")), rows)
               && gridHolds(screen->findChild<GridTable*>(QStringLiteral("receipts")), rows);
    });
}

// ---- exam and timetable sheets ---------------------------------------------------------------------

// The school of the exam and timetable sheets with `rows` lines in each: a class's marks and
// remarks, a date sheet's subjects, a student's results, a class's periods and the generated
// timetable's other periods; one exam held, one subject, the remark presets.
Setup sheetsServer(int rows)
{
    return [rows](FakeServer& server) {
        Json marks = Json::array();
        Json remarks = Json::array();
        Json subjects = Json::array();
        Json results = Json::array();
        Json periods = Json::array();
        Json others = Json::array();
        for (int i = 0; i < rows; ++i) {
            const std::string n = std::to_string(i);
            marks.push_back(Json{{"admissionId", 1 + i}, {"registrationNo", "R-" + n}, {"name", name(i)}, {"fatherName", "Father"},
                                 {"absent", i % 20 == 0}, {"marks", i % 20 == 0 ? Json() : Json(i % 100)}});
            remarks.push_back(Json{{"admissionId", 1 + i}, {"registrationNo", "R-" + n}, {"name", name(i)},
                                   {"remark", Json{{"attendance", "40/42"}, {"manners", "Good"}, {"remarks", "Works hard"}}}});
            subjects.push_back(Json{{"id", 1 + i}, {"subjectId", 1 + i}, {"subject", "Subject " + n}, {"date", "2025-03-10"},
                                    {"timeFrom", "09:00 AM"}, {"toTime", "11:00 AM"}, {"totalMarks", 100}});
            results.push_back(Json{{"id", 1 + i}, {"subject", "Subject " + n}, {"marks", i % 100}, {"absent", false}, {"totalMarks", 100}});
            periods.push_back(Json{{"id", 1 + i}, {"subjectId", 1 + i}, {"subjectName", "Subject " + n}, {"staffId", 7},
                                   {"pno", 1 + i}, {"timeFrom", "08:00 AM"}, {"timeTo", "08:40 AM"}});
            others.push_back(Json{{"periodNo", 1 + i}, {"description", "Break " + n}, {"duration", 20}});
        }
        server.onAdmin("GET", "exams", FakeReply::json(200, Json{{"exams", Json::array({Json{{"id", 7}, {"name", "Mid Term"}}})}}));
        server.onAdmin("GET", "lookups/subjects",
                       FakeReply::json(200, Json{{"items", Json::array({Json{{"subjectId", 30}, {"name", "Maths"}}})}}));
        server.onAdmin("GET", "exams/held-months",
                       FakeReply::json(200, Json{{"items", Json::array({Json{{"id", 70}, {"name", "March 2025"}}})}}));
        server.onAdmin("GET", "lookups/remark-presets",
                       FakeReply::json(200, Json{{"items", Json::array({Json{{"text", "Good"}}, Json{{"text", "Fair"}}})}}));
        server.onAdmin("GET", "results/marks", FakeReply::json(200, Json{{"maxMarks", 100}, {"items", marks}}));
        server.onAdmin("GET", "results/remarks", FakeReply::json(200, Json{{"items", remarks}}));
        server.onAdmin("GET", "exams/datesheet", FakeReply::json(200, Json{{"items", subjects}}));
        server.onAdmin("GET", "results/student",
                       FakeReply::json(200, Json{{"admissionId", 9}, {"registrationNo", "R-1"}, {"name", "Student 1"},
                                                 {"results", results}, {"remark", Json::object()}}));
        server.onAdmin("GET", "timetable/manual", FakeReply::json(200, Json{{"items", periods}}));
        server.onAdmin("GET", "timetable/saved", FakeReply::json(200, Json{{"items", Json::array()}}));
        server.onAdmin("GET", "timetable/config",
                       FakeReply::json(200, Json{{"schoolStartTime", "08:00"}, {"durationOfPeriod", 45}, {"perDayPeriod", 6},
                                                 {"otherPeriods", others}}));
    };
}

// The first entry of every drop-down the page's criteria show, each chosen once its entries
// have come (the subjects and months follow the class and the exam).
bool chooseFirstCriteria(CriteriaPicker* picker)
{
    const std::function<PickDropdown*()> drops[] = {[picker] { return picker->classDrop(); },
                                                    [picker] { return picker->sectionDrop(); },
                                                    [picker] { return picker->subjectDrop(); },
                                                    [picker] { return picker->examDrop(); },
                                                    [picker] { return picker->monthDrop(); }};
    for (const auto& drop : drops) {
        if (!drop())
            continue;
        if (!waitFor([&] { return drop()->comboBox()->count() > 0; }))
            return false;
        drop()->comboBox()->setCurrentIndex(0);
        Q_EMIT drop()->comboBox()->activated(0);
    }
    return true;
}

// A sheet page over the sheets' school of `rows` lines: its criteria chosen and `prepare`d (not
// timed), then its Search or Load pressed, until `done`; `open`: the page opening is what is
// timed, with no criteria. The longest hold of the window's thread (`held`), else the CPU time
// of this thread until the lines have shown and painted.
template <typename Screen>
double sheetPage(int rows, bool held, std::function<Screen*()> make, std::function<bool(Screen*)> done, bool open = false)
{
    Page<Screen> page(sheetsServer(rows), make());
    const auto shown = [&] { return done(page.screen); };
    std::function<void()> press = [&] { page.window.show(); };
    if (!open) {
        page.window.show();
        if (!waitFor([&] { return page.screen->picker() != nullptr; }) || !chooseFirstCriteria(page.screen->picker()))
            return -1;
        if (auto* reg = page.screen->template findChild<AppTextField*>(QStringLiteral("regNo")))
            reg->setText(QStringLiteral("R-1"));
        settleAndPaint();
        auto* button = page.screen->template findChild<SearchButton*>();
        if (!button)
            return -1;
        press = [button] { button->click(); };
    }
    if (held)
        return widestHold(press, shown);
    const double start = threadCpuMs();
    press();
    if (!waitFor(shown))
        return -1;
    settleAndPaint();
    return threadCpuMs() - start;
}

double marksSheet(int rows, bool held)
{
    return sheetPage<BulkResultEntryScreen>(
        rows, held, [] { return new BulkResultEntryScreen; },
        [rows](BulkResultEntryScreen* screen) {
            return screen->rows() && int(screen->rows()->size()) == rows && gridHolds(screen->findChild<GridTable*>(), rows);
        });
}

double remarksSheet(int rows, bool held)
{
    return sheetPage<AddExamRemarksScreen>(
        rows, held, [] { return new AddExamRemarksScreen; },
        [rows](AddExamRemarksScreen* screen) {
            return screen->rows() && int(screen->rows()->size()) == rows && gridHolds(screen->findChild<GridTable*>(), rows);
        });
}

double dateSheet(int rows, bool held)
{
    return sheetPage<DateSheetScreen>(
        rows, held, [] { return new DateSheetScreen(std::nullopt, std::nullopt); },
        [rows](DateSheetScreen* screen) {
            return screen->lines() && int(screen->lines()->size()) == rows && gridHolds(screen->findChild<GridTable*>(), rows);
        });
}

double studentResults(int rows, bool held)
{
    return sheetPage<EditStudentResultsScreen>(
        rows, held, [] { return new EditStudentResultsScreen; },
        [rows](EditStudentResultsScreen* screen) {
            return int(screen->marks().size()) == rows && gridHolds(screen->findChild<GridTable*>(), rows);
        });
}

double classTimetable(int rows, bool held)
{
    return sheetPage<TimetableManualScreen>(
        rows, held, [] { return new TimetableManualScreen; },
        [rows](TimetableManualScreen* screen) {
            return screen->lines() && int(screen->lines()->size()) == rows && gridHolds(screen->findChild<GridTable*>(), rows);
        });
}

double otherPeriods(int rows, bool held)
{
    return sheetPage<TimetableAutoScreen>(
        rows, held, [] { return new TimetableAutoScreen; },
        [rows](TimetableAutoScreen* screen) {
            return int(screen->others().size()) == rows
                   && gridHolds(screen->findChild<GridTable*>(QStringLiteral("otherPeriods")), rows);
        },
        true);
}

// ---- settings and staff pages over long lists ---------------------------------------------------

// `made` in a window over the school `setup` makes, until `done`: the longest hold of the
// window's thread (`held`), else the CPU time of this thread until it has shown and painted.
template <typename Screen>
double pageOpened(Setup setup, Screen* made, bool held, const std::function<bool(Screen*)>& done)
{
    Page<Screen> page(std::move(setup), made);
    const auto shown = [&] { return done(page.screen); };
    if (held)
        return widestHold([&] { page.window.show(); }, shown);
    const double start = threadCpuMs();
    page.window.show();
    if (!waitFor(shown))
        return -1;
    settleAndPaint();
    return threadCpuMs() - start;
}

// Configurations opened on the fee tariff, whose page holds `rows` discount criteria.
double tariffCriteria(int rows, bool held)
{
    const Setup tariff = [rows](FakeServer& server) {
        Json criteria = Json::array();
        for (int i = 0; i < rows; ++i)
            criteria.push_back(Json{{"percentage", std::to_string(i % 90) + " - " + std::to_string(i % 90 + 10)},
                                    {"discount", std::to_string(i % 50)}});
        const Json fields = Json::array(
            {Json{{"key", "ApplyDiscount"}, {"label", "Apply Discount"}, {"kind", "bool"}, {"group", "Apply Exam Base Discount"}},
             Json{{"key", "ExamHeldId"}, {"label", "Exam"}, {"kind", "select"}, {"group", "Apply Exam Base Discount"},
                  {"options", Json::array({Json{{"value", "1"}, {"label", "First Term"}}})}}});
        server.onAdmin("GET", "settings/campuses", FakeReply::json(200, Json{{"items", Json::array({Json{{"id", 1}, {"name", "Main"}}})}}));
        server.onAdmin("GET", "settings/pages",
                       FakeReply::json(200, Json{{"items", Json::array({Json{{"id", "fee-tariff"}, {"title", "Fee Tariff"}}})}}));
        server.onAdmin("GET", "settings/fee-tariff",
                       FakeReply::json(200, Json{{"title", "Fee Tariff"}, {"fields", fields},
                                                 {"values", Json{{"ApplyDiscount", "true"}, {"ExamHeldId", "1"}}},
                                                 {"discountCriteria", criteria}}));
    };
    return pageOpened<ConfigurationsScreen>(tariff, new ConfigurationsScreen, held, [rows](ConfigurationsScreen* screen) {
        auto* tab = qobject_cast<SettingsFormTab*>(screen->body());
        return tab && tab->isLoaded() && gridHolds(tab->criteriaGrid(), rows);
    });
}

// A new employee's form over a school of `rows` subjects, each a tick.
double employeeSubjects(int rows, bool held)
{
    const Setup subjects = [rows](FakeServer& server) {
        server.onAdmin("GET", "lookups/staff-form",
                       FakeReply::json(200, Json{{"designations", choiceRows(5, "Designation ")},
                                                 {"packages", choiceRows(5, "Package ")},
                                                 {"subjects", choiceRows(rows, "Subject ")}}));
    };
    return pageOpened<EmployeeFormScreen>(subjects, new EmployeeFormScreen(std::nullopt), held,
                                          [rows](EmployeeFormScreen* screen) {
                                              auto* ticks = screen->findChild<TickList*>(QStringLiteral("subjects"));
                                              return screen->isLoaded() && ticks && ticks->count() == rows;
                                          });
}

// The accounts landing page over `rows` cash and bank accounts, a line each.
double accountsListed(int rows, bool held)
{
    const Setup summary = [rows](FakeServer& server) {
        Json accounts = Json::array();
        for (int i = 0; i < rows; ++i)
            accounts.push_back(Json{{"id", 1 + i}, {"name", "Account " + std::to_string(i)}, {"kind", i % 3 ? "Cash" : "Bank"},
                                    {"balance", (i % 7 - 3) * 1250.5}});
        server.onAdmin("GET", "accounts/summary",
                       FakeReply::json(200, Json{{"accounts", accounts}, {"cashTotal", 1}, {"bankTotal", 2},
                                                 {"feesCollectedToday", 3}, {"feesCollectedMonth", 4},
                                                 {"feesCollectedYear", 5}}));
    };
    return pageOpened<AccountsScreen>(summary, new AccountsScreen, held, [rows](AccountsScreen* screen) {
        return screen->accounts() && screen->accounts()->accountList()
               && screen->accounts()->accountList()->count() == rows;
    });
}

// A report group's page over `rows` reports, a tile each.
double reportTiles(int rows, bool held)
{
    const Setup catalogue = [rows](FakeServer& server) {
        Json reports = Json::array();
        const char* kinds[] = {"rdlc", "grid", "none"};
        for (int i = 0; i < rows; ++i)
            reports.push_back(Json{{"key", "Big/Report" + std::to_string(i)}, {"title", "Report " + std::to_string(i)},
                                   {"kind", kinds[i % 3]}, {"hasTemplates", false}, {"filters", Json::array()}});
        server.onAdmin("GET", "reports/catalog",
                       FakeReply::json(200, Json{{"groups", Json::array({Json{{"id", "big"}, {"title", "Big Reports"},
                                                                              {"reports", reports}}})}}));
    };
    return pageOpened<ReportGroupScreen>(catalogue, new ReportGroupScreen(QStringLiteral("big")), held,
                                         [rows](ReportGroupScreen* screen) {
                                             return screen->tiles() && screen->tiles()->count() == rows;
                                         });
}

// Privileges opened on a role of `rows` privileges, under eight controllers (a heading line
// each).
double rolePrivileges(int rows, bool held)
{
    const Setup privileges = [rows](FakeServer& server) {
        Json items = Json::array();
        for (int i = 0; i < rows; ++i)
            items.push_back(Json{{"id", 1 + i}, {"controller", "Controller " + std::to_string(i / 4)},
                                 {"displayText", "Privilege " + std::to_string(i)}, {"allow", i % 2 == 0}});
        server.onAdmin("GET", "privileges/roles",
                       FakeReply::json(200, Json{{"items", Json::array({Json{{"id", "t"}, {"name", "Teacher"}}})}}));
        server.onAdmin("GET", "privileges", FakeReply::json(200, Json{{"items", items}}));
    };
    return pageOpened<AuthenticationsScreen>(privileges, new AuthenticationsScreen, held, [rows](AuthenticationsScreen* screen) {
        if (!screen->hasRows())
            return false;
        // Every privilege, under its controller's heading line.
        int shown = 0;
        for (const GridTable* table : screen->findChildren<GridTable*>())
            shown += table->rowCount();
        return shown >= rows + std::min(rows, 8);
    });
}

// The change-section dialog over a window, its first class-section of `rows` students chosen
// (read in pages of 500, every student a tick).
struct StudentsToMove : QWidget {
    QPointer<ChangeSectionDialog> dialog;
    bool chosen = false;

    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        if (!dialog) {
            dialog = new ChangeSectionDialog(ShellContext::of(this)->api(), this);
            dialog->open();
        }
    }
    // Chooses the class-section once the dialog's choices are there; true once its students are.
    bool moving(int rows)
    {
        if (!dialog || !dialog->isFormShown())
            return false;
        QComboBox* from = dialog->fromPicker()->comboBox();
        if (!chosen && from->count() > 0) {
            chosen = true;
            from->setCurrentIndex(0);
            Q_EMIT from->activated(0);
        }
        return chosen && dialog->ticks()->count() == rows;
    }
};

double studentsToMove(int rows, bool held)
{
    const Setup school = [rows](FakeServer& server) {
        server.onAdmin("GET", "lookups/classes",
                       FakeReply::json(200, Json{{"classSections", Json::array({Json{{"id", 104}, {"classId", 4}, {"sectionId", 1},
                                                                                     {"campusId", 1}, {"className", "Grade 5"},
                                                                                     {"sectionName", "A"}}})},
                                                 {"sessions", Json::array()}}));
        server.onAdmin("GET", "students", [rows](const RecordedRequest& request) {
            const int pageNo = std::max(1, request.queryValue("page").value_or(QString()).toInt());
            const int size = std::max(1, request.queryValue("pageSize").value_or(QString()).toInt());
            Json items = Json::array();
            for (int i = (pageNo - 1) * size; i < std::min(rows, pageNo * size); ++i)
                items.push_back(Json{{"id", 1 + i}, {"registrationNo", "R-" + std::to_string(i)}, {"name", name(i)}});
            return FakeReply::json(200, Json{{"items", items}, {"total", rows}});
        });
    };
    return pageOpened<StudentsToMove>(school, new StudentsToMove, held,
                                      [rows](StudentsToMove* host) { return host->moving(rows); });
}

// ---- forms over a school's lists -------------------------------------------------------------------

// The student form over `sections` class-sections (a fee group each, a driver for every
// tenth), opened until it shows: a new student, or a stored one with a value in every tab.
double studentForm(int sections, bool stored = false)
{
    Page<StudentFormScreen> page(
        [sections](FakeServer& server) {
            Json classSections = Json::array();
            Json groups = Json::array();
            Json drivers = Json::array();
            for (int i = 0; i < sections; ++i) {
                classSections.push_back(Json{{"id", 100 + i}, {"classId", 1 + i / 4}, {"className", "Class " + std::to_string(1 + i / 4)},
                                             {"sectionId", 1 + i % 4}, {"sectionName", std::string(1, char('A' + i % 4))},
                                             {"campusId", 1}});
                groups.push_back(Json{{"id", 500 + i}, {"classId", 1 + i / 4}, {"campusId", 1}, {"name", "Group " + std::to_string(i)}});
                if (i % 10 == 0)
                    drivers.push_back(Json{{"id", 900 + i}, {"campusId", 1}, {"name", "Driver " + std::to_string(i)}});
            }
            server.onAdmin("GET", "lookups/classes",
                           FakeReply::json(200, Json{{"sessions", Json::array({Json{{"id", 7}, {"from", "2025-04-01"}, {"to", "2026-03-31"},
                                                                                     {"current", true}}})},
                                                     {"classSections", classSections}}));
            server.onAdmin("GET", "lookups/student-form",
                           FakeReply::json(200, Json{{"feeTypes", choiceRows(5, "Fee ")}, {"drivers", drivers}, {"feeGroups", groups}}));
            Json mobiles = Json::array();
            for (int i = 0; i < 3; ++i)
                mobiles.push_back(Json{{"number", "0300123456" + std::to_string(i)}, {"holder", "Umar"}, {"relation", "Father"},
                                       {"isDefault", i == 0}});
            server.onAdmin("GET", "students/7",
                           FakeReply::json(200, Json{{"id", 7}, {"registrationNo", "R-7"}, {"name", "Ayesha Umar"}, {"gender", "Female"},
                                                     {"dob", "2015-06-01T00:00:00"}, {"admissionDate", "2023-04-03T00:00:00"},
                                                     {"classSectionId", 100 + sections / 2}, {"session", 7}, {"feeFree", false},
                                                     {"discounts", Json::array({Json{{"feeTypeId", 2}, {"discount", 500}, {"inAmount", true}}})},
                                                     {"transport", Json{{"driverId", 900}, {"tripNumber", "3"}, {"pickTime", "07:15"},
                                                                        {"fare", 2500.0}, {"pickPoint", "Gate"}, {"started", "2023-09-05"}}},
                                                     {"previousEducation", Json{{"board", "BISE Lahore"}, {"yearOfPassing", 2020}}},
                                                     {"fatherName", "Umar Farooq"}, {"address", "House 1, Street 2"},
                                                     {"email", "umar@example.com"}, {"mobiles", mobiles}}));
            server.onPrefix("GET", "/api/admin/students/7/", FakeReply::empty(404));
        },
        new StudentFormScreen(stored ? std::optional<qint64>(7) : std::nullopt, {}, std::nullopt));
    const double start = threadCpuMs();
    page.window.show();
    if (!waitFor([&] { return page.screen->form() != nullptr; }))
        return -1;
    settleAndPaint();
    return threadCpuMs() - start;
}

// The new employee form over `staff` staff of a school: designations and packages an eighth
// of it each (and the school's 40 subjects), opened until it shows.
double employeeForm(int staff)
{
    Page<EmployeeFormScreen> page(
        [staff](FakeServer& server) {
            server.onAdmin("GET", "lookups/staff-form",
                           FakeReply::json(200, Json{{"designations", choiceRows(staff / 8, "Designation ")},
                                                     {"packages", choiceRows(staff / 8, "Package ")},
                                                     {"subjects", choiceRows(40, "Subject ")}}));
        },
        new EmployeeFormScreen(std::nullopt));
    const double start = threadCpuMs();
    page.window.show();
    if (!waitFor([&] { return page.screen->isLoaded(); }))
        return -1;
    settleAndPaint();
    return threadCpuMs() - start;
}

// ---- leave applications ------------------------------------------------------------------------------

// Student Leave Applications over `count` pending applications, opened until they show.
double studentLeaves(int count)
{
    Page<StudentLeavesScreen> page(
        [count](FakeServer& server) {
            Json items = Json::array();
            for (int i = 0; i < count; ++i)
                items.push_back(Json{{"id", i + 1}, {"studentName", name(i)}, {"regNo", "R-" + std::to_string(i)},
                                     {"fromDate", "2025-02-28"}, {"toDate", "2025-03-03"}, {"days", 4}, {"reason", "Fever"},
                                     {"appliedOn", "2025-02-27T14:07:00"}, {"status", "Pending"}, {"reviewComment", ""}});
            server.onAdmin("GET", "student-leaves", FakeReply::json(200, Json{{"items", items}}));
        },
        new StudentLeavesScreen);
    const double start = threadCpuMs();
    page.window.show();
    if (!waitFor([&] { return page.screen->table()->rowCount() == count; }))
        return -1;
    settleAndPaint();
    return threadCpuMs() - start;
}

// The staff's own leave page over `count` applications, opened until they show.
double staffLeaves(int count)
{
    Page<TeacherLeaveScreen> page(
        [count](FakeServer& server) {
            Json items = Json::array();
            for (int i = 0; i < count; ++i)
                items.push_back(Json{{"dateFrom", "2025-02-28"}, {"dateTo", "2025-03-03"}, {"description", "Fever " + std::to_string(i)},
                                     {"status", i % 2 == 0}, {"comments", "Get well soon"}});
            server.onAdmin("GET", "teacher/applications", FakeReply::json(200, Json{{"linked", true}, {"items", items}}));
        },
        new TeacherLeaveScreen);
    const double start = threadCpuMs();
    page.window.show();
    if (!waitFor([&] { return page.screen->table()->rowCount() == count; }))
        return -1;
    settleAndPaint();
    return threadCpuMs() - start;
}

// ---- classes ---------------------------------------------------------------------------------------

// A class of the school: its name, head count and sections ("A (40)"...), two to a class, a
// third for every fifth.
struct SchoolClass {
    std::string name;
    int students;
    std::vector<std::pair<std::string, int>> sections;
};
std::vector<SchoolClass> schoolClasses(int count)
{
    std::vector<SchoolClass> classes;
    for (int c = 0; c < count; ++c) {
        SchoolClass item{"Class " + std::to_string(c + 1), 0, {}};
        for (int s = 0; s < (c % 5 == 0 ? 3 : 2); ++s) {
            item.sections.push_back({std::string(1, char('A' + s)), 20 + (c + s) % 20});
            item.students += item.sections.back().second;
        }
        classes.push_back(item);
    }
    return classes;
}

// The classes page over `count` classes, opened until its cards show.
double classesPage(int count)
{
    Page<ClassesScreen> page(
        [count](FakeServer& server) {
            Json items = Json::array();
            int id = 1000;
            for (const SchoolClass& item : schoolClasses(count)) {
                Json sections = Json::array();
                for (const auto& [name, students] : item.sections)
                    sections.push_back(Json{{"id", id++}, {"sectionId", name[0] - 'A' + 1}, {"name", name}, {"students", students}});
                items.push_back(Json{{"id", id++}, {"name", item.name}, {"students", item.students}, {"sections", sections}});
            }
            server.onAdmin("GET", "classes", FakeReply::json(200, Json{{"items", items}, {"allSections", Json::array()}}));
        },
        new ClassesScreen);
    const double start = threadCpuMs();
    page.window.show();
    if (!waitFor([&] { return page.screen->classesView() != nullptr; }))
        return -1;
    settleAndPaint();
    return threadCpuMs() - start;
}

// Bare Qt showing the same texts in a table: a row per class, its name, head count and
// sections.
double bareClasses(int count)
{
    QWidget window;
    window.resize(kWidth, kHeight);
    auto* layout = new QVBoxLayout(&window);
    auto* table = new QTableView;
    layout->addWidget(table);
    window.show();
    settleAndPaint();
    const double start = threadCpuMs();
    const std::vector<SchoolClass> classes = schoolClasses(count);
    auto* model = new QStandardItemModel(count, 5, &window);
    for (int r = 0; r < count; ++r) {
        const SchoolClass& item = classes[std::size_t(r)];
        model->setItem(r, 0, new QStandardItem(QString::fromStdString(item.name)));
        model->setItem(r, 1, new QStandardItem(QStringLiteral("%1 students").arg(item.students)));
        for (std::size_t s = 0; s < item.sections.size(); ++s)
            model->setItem(r, 2 + int(s), new QStandardItem(QStringLiteral("%1 (%2)")
                                                              .arg(QString::fromStdString(item.sections[s].first))
                                                              .arg(item.sections[s].second)));
    }
    table->setModel(model);
    settleAndPaint();
    return threadCpuMs() - start;
}

// ---- the students' pages -------------------------------------------------------------------------------

// The students' pages' school with `rows` rows in every list: the admission applications made
// online, the records a phone number finds (students, each with its mobile numbers), and the
// homework of a class's subject.
Setup studentsServer(int rows)
{
    return [rows](FakeServer& server) {
        Json applications = Json::array();
        Json contacts = Json::array();
        Json homework = Json::array();
        for (int i = 0; i < rows; ++i) {
            const std::string n = std::to_string(i);
            applications.push_back(Json{{"id", 1 + i}, {"name", name(i)}, {"fatherName", "Father " + n}, {"phone", "0300-" + n},
                                        {"address", "Street " + n}, {"className", "Class 1"}, {"date", "2024-05-02"}});
            contacts.push_back(Json{{"id", 1 + i}, {"registrationNo", "R-" + n}, {"name", name(i)}, {"fatherName", "Father " + n},
                                    {"className", "Class 1"}, {"sectionName", "A"}, {"campusName", "Main"},
                                    {"mobiles", Json::array({Json{{"number", "0300-1"}, {"holder", "Father " + n},
                                                                  {"relation", "Father"}, {"isDefault", true}}})}});
            homework.push_back(Json{{"id", 1 + i}, {"campusName", "Main"}, {"className", "Class 1 A"}, {"subject", "Maths"},
                                    {"date", "2025-03-10"}, {"dueDate", "2025-03-12"},
                                    {"description", "Read chapter " + n + " and answer every question at its end, then "
                                                    "learn the new words by heart and write each of them five times."}});
        }
        server.onAdmin("GET", "students/applications",
                       FakeReply::json(200, Json{{"items", applications}, {"total", applications.size()}}));
        server.onAdmin("GET", "students/by-contact", FakeReply::json(200, Json{{"found", "Students"}, {"items", contacts}}));
        server.onAdmin("GET", "lookups/subjects",
                       FakeReply::json(200, Json{{"items", Json::array({Json{{"subjectId", 30}, {"name", "Maths"}}})}}));
        server.onAdmin("GET", "homework", FakeReply::json(200, Json{{"items", homework}}));
        // A family, a student and a class of as many children, siblings, numbers and subjects.
        Json children = Json::array();
        Json siblings = Json::array();
        Json mobiles = Json::array();
        Json familyMobiles = Json::array();
        Json subjects = Json::array();
        for (int i = 0; i < rows; ++i) {
            const std::string n = std::to_string(i);
            const Json child{{"id", 10 + i}, {"registrationNo", "R-" + n}, {"name", name(i)}, {"className", "Class 1"},
                             {"sectionName", "A"}};
            children.push_back(child);
            siblings.push_back(child);
            mobiles.push_back(Json{{"number", "0300-" + n}, {"holder", "Father " + n}, {"relation", "Father"},
                                   {"isDefault", i == 0}});
            familyMobiles.push_back(Json{{"mobileNo", "0300-" + n}, {"mobileHolder", "Father " + n}});
            subjects.push_back(Json{{"id", 100 + i}, {"name", "Subject " + n}});
        }
        server.onAdmin("GET", "parents/1", FakeReply::json(200, Json{{"cnic", "1"}, {"fatherName", "Father"},
                                                                   {"children", children}, {"mobiles", familyMobiles}}));
        server.onAdmin("GET", "students/5",
                       FakeReply::json(200, Json{{"id", 5}, {"registrationNo", "R-5"}, {"name", "Student 5"},
                                                 {"fatherName", "Father"}, {"gender", "Female"}, {"cnic", "1"},
                                                 {"campusName", "Main"}, {"className", "Class 1"}, {"sectionName", "A"},
                                                 {"isExpelled", false}, {"mobiles", mobiles}}));
        server.onAdmin("GET", "students/5/siblings", FakeReply::json(200, Json{{"items", siblings}}));
        server.onAdmin("GET", "students/5/history", FakeReply::json(200, Json{{"items", Json::array()}}));
        server.onAdmin("GET", "students/5/photo", FakeReply::empty(404));
        server.onAdmin("GET", "classes/1/subjects",
                       FakeReply::json(200, Json{{"existing", subjects}, {"available", Json::array()}}));
    };
}

// A students' page over the school of `rows` rows, opened by `open` once its window shows (and
// `ready` holds: its choices are in), or by showing it without an `open`, until `done`: the
// longest hold of the window's thread (`held`), else the CPU time of this thread from the
// opening until it has shown and painted.
template <typename Screen>
double studentsPage(int rows, bool held, std::function<bool(Screen*)> ready, std::function<void(Screen*)> open,
                    std::function<bool(Screen*)> done)
{
    Page<Screen> page(studentsServer(rows), new Screen);
    if (open) {
        page.window.show();
        if (ready && !waitFor([&] { return ready(page.screen); }))
            return -1;
        settleAndPaint();
    }
    const auto opening = [&] {
        if (open)
            open(page.screen);
        else
            page.window.show();
    };
    const auto shown = [&] { return done(page.screen); };
    if (held)
        return widestHold(opening, shown);
    const double start = threadCpuMs();
    opening();
    if (!waitFor(shown))
        return -1;
    settleAndPaint();
    return threadCpuMs() - start;
}

// Online admission applications opened over `rows` applications (an Admit and a Remove drawn
// in each row), all on the page.
double admissionApplications(int rows, bool held)
{
    Page<ApplicationsScreen> page(studentsServer(rows), new ApplicationsScreen);
    const auto shown = [&] { return page.screen->table() && page.screen->table()->rowCount() == rows; };
    if (held)
        return widestHold([&] { page.window.show(); }, [&] { return shown() && page.screen->dataTable()->tableView(); });
    const double start = threadCpuMs();
    page.window.show();
    if (!waitFor(shown))
        return -1;
    settleAndPaint();
    return threadCpuMs() - start;
}

// Search By contact: a number that finds `rows` students (each name a link) searched (the
// Search button pressed).
double contactSearch(int rows, bool held)
{
    return studentsPage<ContactSearchScreen>(
        rows, held, {},
        [](ContactSearchScreen* screen) {
            screen->contactField()->setText(QStringLiteral("0300"));
            screen->searchButton()->click();
        },
        [rows](ContactSearchScreen* screen) {
            return !screen->isBusy() && screen->resultsTable()->rows().size() == std::size_t(rows);
        });
}

// The family page of a father of `rows` children and as many numbers, opened.
struct OneFamily : FamilyScreen {
    OneFamily() : FamilyScreen(QStringLiteral("1")) {}
};
double familyPage(int rows, bool held)
{
    return studentsPage<OneFamily>(
        rows, held, {}, {},
        [rows](OneFamily* screen) {
            const FamilyView* view = screen->familyView();
            return view && view->childList()->count() == rows && view->mobileList()
                   && view->mobileList()->count() == rows;
        });
}

// A student's page with `rows` siblings and as many mobile numbers, opened.
struct FifthStudent : StudentDetailScreen {
    FifthStudent() : StudentDetailScreen(5) {}
};
double studentPage(int rows, bool held)
{
    return studentsPage<FifthStudent>(
        rows, held, {}, {},
        [rows](FifthStudent* screen) {
            const auto* siblings = screen->findChild<LineList*>(QStringLiteral("siblingList"));
            const auto* numbers = screen->findChild<GridTable*>(QStringLiteral("mobileNumbers"));
            return siblings && siblings->count() == rows && numbers && numbers->rowCount() == rows;
        });
}

// A class's subjects dialog over `rows` subjects, opened from its page.
struct SubjectsHost : QWidget {
    SubjectsHost() { setObjectName(QStringLiteral("subjectsHost")); }
};
double classSubjects(int rows, bool held)
{
    return studentsPage<SubjectsHost>(
        rows, held, {},
        [](SubjectsHost* host) {
            const AdminApi api = ShellContext::of(host)->api();
            openClassSubjectsDialog(host, api, 1, QStringLiteral("Class 1"), {{1, QStringLiteral("Main")}});
        },
        [rows](SubjectsHost* host) {
            const auto* dialog = host->window()->findChild<ClassSubjectsDialog*>();
            return dialog && dialog->chips()->chips().size() == rows;
        });
}

// A student's admission form over a school of `rows` fee types, each with a discount stored:
// its Academic tab (where the discounts stand, a row each) shown.
double admissionFees(int rows, bool held)
{
    Page<StudentFormScreen> page(
        [rows](FakeServer& server) {
            Json discounts = Json::array();
            for (int i = 0; i < rows; ++i)
                discounts.push_back(Json{{"feeTypeId", 10 + i}, {"discount", 100 + i % 400}, {"inAmount", i % 2 == 0}});
            server.onAdmin("GET", "lookups/student-form",
                           FakeReply::json(200, Json{{"feeTypes", choiceRows(rows, "Fee ")}, {"drivers", Json::array()},
                                                     {"feeGroups", Json::array()}}));
            server.onAdmin("GET", "students/7",
                           FakeReply::json(200, Json{{"id", 7}, {"registrationNo", "R-7"}, {"name", "Ayesha Umar"},
                                                     {"gender", "Female"}, {"dob", "2015-06-01T00:00:00"},
                                                     {"classSectionId", 100}, {"feeFree", false}, {"discounts", discounts},
                                                     {"fatherName", "Umar Farooq"}, {"mobiles", Json::array()}}));
            server.onPrefix("GET", "/api/admin/students/7/", FakeReply::empty(404));
        },
        new StudentFormScreen(std::optional<qint64>(7), {}, std::nullopt));
    page.window.show();
    if (!waitFor([&] { return page.screen->form() != nullptr; }))
        return -1;
    settleAndPaint();
    const auto opening = [&] { page.screen->form()->tabs()->setCurrentIndex(1); };
    const auto shown = [&] {
        const auto* table = page.screen->form()->findChild<GridTable*>(QStringLiteral("discounts"));
        return table && table->rowCount() == rows;
    };
    if (held)
        return widestHold(opening, shown);
    const double start = threadCpuMs();
    opening();
    if (!waitFor(shown))
        return -1;
    settleAndPaint();
    return threadCpuMs() - start;
}

// Chooses the entry of that text in a picker's drop-down, as a user does.
bool pickEntry(PickDropdown* drop, const QString& text)
{
    const int index = drop ? drop->comboBox()->findText(text) : -1;
    if (index < 0)
        return false;
    drop->comboBox()->setCurrentIndex(index);
    Q_EMIT drop->comboBox()->activated(index);
    return true;
}

// Create Homework: a class's subject of `rows` homework chosen (each task cut to two lines).
double homeworkPage(int rows, bool held)
{
    return studentsPage<HomeworkPageScreen>(
        rows, held,
        [](HomeworkPageScreen* screen) {
            CriteriaPicker* picker = screen->picker();
            if (!picker || !picker->classLookups() || !picker->classDrop())
                return false;
            if (picker->subjects().empty()) {
                if (picker->classDrop()->comboBox()->currentText() != QStringLiteral("Class 1"))
                    pickEntry(picker->classDrop(), QStringLiteral("Class 1"));
                if (picker->sectionDrop()->comboBox()->currentText() != QStringLiteral("A"))
                    pickEntry(picker->sectionDrop(), QStringLiteral("A"));
                return false;
            }
            return picker->subjectDrop()->comboBox()->findText(QStringLiteral("Maths")) >= 0;
        },
        [](HomeworkPageScreen* screen) { pickEntry(screen->picker()->subjectDrop(), QStringLiteral("Maths")); },
        [rows](HomeworkPageScreen* screen) {
            // The table's own count: the list's rows are not copied to be counted.
            const auto* list = screen->findChild<RecordList*>(QStringLiteral("homeworkList"));
            return list && list->table()->rowCount() == rows;
        });
}

// ---- judging -------------------------------------------------------------------------------------

using Measure = std::function<double()>;

// The times of measures taken in turns, which first going round, after a round that warms up
// what a first showing fills (fonts, style rules, the allocator's pools) and is not kept.
struct Rounds {
    std::vector<std::vector<double>> times;  // of each measure, one a round
    bool failed = false;

    double medianOf(std::size_t k) const { return failed ? -1 : median(times[k]); }
    // The median of the rounds' ratios of measure a to measure b, each round having taken both
    // one right after the other: what the machine did in that round weighs on both.
    double ratio(std::size_t a, std::size_t b) const
    {
        return failed ? -1 : medianRatio(times[a], times[b]);
    }
};

Rounds rounds(const std::vector<Measure>& measures)
{
    Rounds out;
    out.times.resize(measures.size());
    for (const Measure& measure : measures)
        out.failed = out.failed || measure() < 0;
    for (int i = 0; i < repetitions && !out.failed; ++i)
        for (std::size_t j = 0; j < measures.size(); ++j) {
            const std::size_t k = (j + std::size_t(i)) % measures.size();
            const double ms = measures[k]();
            out.failed = out.failed || ms < 0;
            out.times[k].push_back(ms);
        }
    return out;
}

bench::Judge judge;

// `a` against `b`: the median of the rounds' ratios at most `limit`.
void check(const char* what, const Measure& a, const Measure& b, double limit)
{
    const Rounds r = rounds({a, b});
    judge.pairedRatio(what, r.medianOf(0), r.medianOf(1), r.ratio(0, 1), limit);
}

// The same, and `a` blocks the window under kBlockMs where bare Qt's floor for the same work is
// well inside it: `bareFloor`, measured in the same rounds, or `b` itself when that is bare Qt.
void checkHeld(const char* what, const Measure& a, const Measure& b, double limit, const Measure& bareFloor = {})
{
    const Rounds r = bareFloor ? rounds({a, b, bareFloor}) : rounds({a, b});
    judge.pairedRatio(what, r.medianOf(0), r.medianOf(1), r.ratio(0, 1), limit,
                      bench::Cap{kBlockMs, r.medianOf(bareFloor ? 2 : 1)});
}

// A check of two measures taken in turns, skipped when --only names other checks.
void compare(const char* what, const std::function<double()>& a, const std::function<double()>& b, double limit)
{
    if (!only.empty() && std::string(what).find(only) == std::string::npos)
        return;
    check(what, a, b, limit);
}

// The machine's load over the last minute, as the output's context for a time.
double loadNow()
{
    double load = -1;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1)
            load = -1;
        std::fclose(f);
    }
    return load;
}

// An edit dialog and its save against bare Qt's dialog of the same drop-downs: a ratio, and
// under kEditMs where bare Qt's floor is well inside it (the machine's load shown beside it).
// Skipped when --only names other checks.
void editSaved(const char* what, const Measure& kit, const Measure& bare)
{
    if (!only.empty() && std::string(what).find(only) == std::string::npos)
        return;
    const Rounds r = rounds({kit, bare});
    judge.pairedRatio(what, r.medianOf(0), r.medianOf(1), r.ratio(0, 1), kBareLimit,
                      bench::Cap{kEditMs, r.medianOf(1)});
    std::printf("  %-58s (load %.1f)\n", "", loadNow());
    std::fflush(stdout);
}

// The longest hold of the window's thread by `big` against the same page over a smaller school
// (`small`), in interleaved rounds with the idle floor: the median of the rounds' ratios at
// most `limit`, and `big` under `capMs` where the idle floor is well inside it. A page costs
// seconds at a large school: five rounds (or fewer when asked). Skipped when --only names
// other checks.
void heldCheck(const char* what, const Measure& big, const Measure& small, double limit, double capMs)
{
    if (!only.empty() && std::string(what).find(only) == std::string::npos)
        return;
    const int kept = repetitions;
    repetitions = std::min(repetitions, 5);
    const Rounds r = rounds({big, small, [] { return idleHold(); }});
    repetitions = kept;
    judge.pairedRatio(what, r.medianOf(0), r.medianOf(1), r.ratio(0, 1), limit, bench::Cap{capMs, r.medianOf(2)});
}

// What showing a page adds to the resident memory over a large school (`big`) against a small
// one (`small`), the median of three rounds each: their ratio at most `limit`. Skipped when
// --only names other checks.
void memoryCheck(const char* what, const Measure& big, const Measure& small, double limit)
{
    if (!only.empty() && std::string(what).find(only) == std::string::npos)
        return;
    std::vector<double> bigMb;
    std::vector<double> smallMb;
    (void)small();  // the caches a first showing fills are not counted
    for (int i = 0; i < 3; ++i) {
        bigMb.push_back(big());
        smallMb.push_back(small());
    }
    const double a = median(bigMb);
    const double b = std::max(1.0, median(smallMb));
    const bool ok = a >= 0 && median(smallMb) >= 0 && a / b <= limit;
    std::printf("  %-58s %9.1f MB vs %9.1f MB  %5.2fx (limit %.1fx)  %s\n", what, a, median(smallMb), a / b, limit,
                ok ? "ok" : "FAIL");
    std::fflush(stdout);
    judge.record(ok);
}

// Resident memory in MB once the allocator has handed its free blocks back to the system.
double residentMb()
{
    malloc_trim(0);
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Memory comes back after leaving a page: once a first showing has filled the caches (fonts,
// styles, the theme), showing and leaving the page three more times keeps almost nothing.
void reportKept(const char* what, const std::function<double()>& show)
{
    useTheme();
    show();
    const double before = residentMb();
    for (int i = 0; i < 3; ++i)
        show();
    const double kept = residentMb() - before;
    const bool ok = kept < kKeptMb;
    std::printf("  %-58s %+9.1f MB kept (limit %.0f MB)  %s\n", what, kept, kKeptMb, ok ? "ok" : "FAIL");
    std::fflush(stdout);
    judge.record(ok);
}

}  // namespace

int main(int argc, char** argv)
{
    bool judging = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-check") == 0)
            judging = false;
        else if (std::strncmp(argv[i], "--repetitions=", 14) == 0)
            repetitions = std::max(1, std::atoi(argv[i] + 14));
        else if (std::strncmp(argv[i], "--only=", 7) == 0)
            only = argv[i] + 7;
        else {
            std::fprintf(stderr, "usage: %s [--no-check] [--repetitions=N] [--only=TEXT]\n", argv[0]);
            return 2;
        }
    }
    bench::steadyAllocator();
    // A placeholder pulses while a page waits for the server: frames paced by the clock, as
    // many as the wait is long, and the wait is the fake server's thread and the machine's, not
    // the page's work. Drawn still, as for a user who asks for reduced motion.
    Skeleton::setAnimationsEnabled(false);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    loadBundledFonts(QString::fromLocal8Bit(ZORVANE_BIN_DIR) + "/data/assets");

    std::printf("median of %d, screen against 8 times fewer rows or bare Qt\n", repetitions);
    const auto themed = [](std::function<double()> f) {
        return [f] {
            useTheme();
            return f();
        };
    };
    const auto bare = [](std::function<double()> f) {
        return [f] {
            useBareLook();
            return f();
        };
    };

    compare("drop-downs: 3 of 3,000 choices vs bare",
           themed([] { return dropdowns(3000); }), bare([] { return bareDropdowns(3000); }), kBareLimit);
    compare("Books Record: 3,000 vs 375 copies (30 rows shown)",
           themed([] { return libraryPage<BooksRecordScreen>(3000); }),
                       themed([] { return libraryPage<BooksRecordScreen>(375); }),
           kSameRowsLimit);
    compare("Books Record: 3,000 copies vs bare",
           themed([] { return libraryPage<BooksRecordScreen>(3000); }),
                       bare([] { return bareLibraryPage(3000, 2, 5); }),
           kBareLimit);
    compare("Books Issued To Students: 3,000 vs 375 copies (30 rows shown)",
           themed([] { return libraryPage<BooksIssuedScreen>(3000); }),
                       themed([] { return libraryPage<BooksIssuedScreen>(375); }),
           kSameRowsLimit);
    compare("Books Issued To Staff: 3,000 vs 375 copies (30 rows shown)",
           themed([] { return libraryPage<BooksIssuedToStaffScreen>(3000); }),
                       themed([] { return libraryPage<BooksIssuedToStaffScreen>(375); }),
           kSameRowsLimit);
    editSaved("Books Record: Edit and its Save at 3,000 books vs bare",
              themed([] { return libraryEditSave<BooksRecordScreen>(3000); }),
              bare([] { return bareEditDialog(3000, 2); }));
    editSaved("Books Issued To Students: Edit and its Save at 3,000 books vs bare",
              themed([] { return libraryEditSave<BooksIssuedScreen>(3000); }),
              bare([] { return bareEditDialog(3000, 1); }));
    editSaved("Books Issued To Staff: Edit and its Save at 3,000 books vs bare",
              themed([] { return libraryEditSave<BooksIssuedToStaffScreen>(3000); }),
              bare([] { return bareEditDialog(3000, 2); }));
    compare("Books Record: Edit and its Save at 3,000 vs 375 books",
            themed([] { return libraryEditSave<BooksRecordScreen>(3000); }),
            themed([] { return libraryEditSave<BooksRecordScreen>(375); }), kSameRowsLimit);
    compare("Books Issued To Students: Edit and its Save at 3,000 vs 375 books",
            themed([] { return libraryEditSave<BooksIssuedScreen>(3000); }),
            themed([] { return libraryEditSave<BooksIssuedScreen>(375); }), kSameRowsLimit);
    compare("Books Issued To Staff: Edit and its Save at 3,000 vs 375 books",
            themed([] { return libraryEditSave<BooksIssuedToStaffScreen>(3000); }),
            themed([] { return libraryEditSave<BooksIssuedToStaffScreen>(375); }), kSameRowsLimit);
    compare("Books Issued To Staff: 3,000 copies vs bare",
           themed([] { return libraryPage<BooksIssuedToStaffScreen>(3000); }),
                       bare([] { return bareLibraryPage(3000, 2, 8); }),
           kBareLimit);

    heldCheck("Books Record: longest hold opening at 12,000 vs 3,000 copies",
              themed([] { return libraryHold<BooksRecordScreen>(12000); }),
              themed([] { return libraryHold<BooksRecordScreen>(3000); }), kSameRowsLimit, kLibraryHoldMs);
    heldCheck("Books Issued To Students: longest hold opening at 12,000 vs 3,000 copies",
              themed([] { return libraryHold<BooksIssuedScreen>(12000); }),
              themed([] { return libraryHold<BooksIssuedScreen>(3000); }), kSameRowsLimit, kLibraryHoldMs);
    heldCheck("Books Issued To Staff: longest hold opening at 12,000 vs 3,000 copies",
              themed([] { return libraryHold<BooksIssuedToStaffScreen>(12000); }),
              themed([] { return libraryHold<BooksIssuedToStaffScreen>(3000); }), kSameRowsLimit, kLibraryHoldMs);
    heldCheck("dashboard: longest hold opening at 8,000 vs 50 rows a list",
              themed([] { return dashboardHold(8000); }), themed([] { return dashboardHold(50); }), kHeldLimit,
              kBlockMs);
    heldCheck("Configurations: longest hold opening at 8,000 vs 50 campuses, pages and exams",
              themed([] { return settingsHold(8000); }), themed([] { return settingsHold(50); }), kHeldLimit, kBlockMs);
    heldCheck("Users: longest hold finding 8,000 vs 50 employees (as many roles, campuses)",
              themed([] { return usersHold(8000); }), themed([] { return usersHold(50); }), kHeldLimit, kBlockMs);
    // Record lists build their rows in one stretch: judged as growing about linearly (a light
    // page's hold at 50 rows is a few ms), and under the cap.
    heldCheck("Salary Packages: longest hold opening at 8,000 vs 1,000 packages",
              themed([] { return packagesHold(8000); }), themed([] { return packagesHold(1000); }), kGrowthLimit,
              kBlockMs);
    compare("Salary Packages: 1,000 packages vs bare", themed([] { return packagesShown(1000); }),
            bare([] { return bareTable(1000, 4, false); }), kBareLimit);
    heldCheck("Approve Application List: longest hold opening at 8,000 vs 1,000 applications",
              themed([] { return applicationsHold(8000); }), themed([] { return applicationsHold(1000); }),
              kGrowthLimit, kBlockMs);
    compare("Approve Application List: 1,000 applications vs bare", themed([] { return applicationsShown(1000); }),
            bare([] { return bareTable(1000, 5, false); }), kBareLimit);
    memoryCheck("dashboard: memory shown at 8,000 vs 50 rows a list", themed([] { return dashboardMemory(8000); }),
                themed([] { return dashboardMemory(50); }), kShownMemoryLimit);
    // The fee pages: their rows go through a model and its delegate, a tick and a typed figure
    // painted, never a widget per row. A table whose model holds every row as data fills it in a
    // stretch that grows about with the rows (<= 12x at 8 times them); one whose rows are made
    // when shown or asked for (a record list's, Edit Fee's) holds the window about as long for
    // 8,000 rows as for 1,000 (<= 3x; a row made for every record came to about 5x). Both under 100 ms.
    const struct {
        const char* name;
        double (*open)(int rows, bool held);
        int columns;
        bool ticks;
        double growth;  // the longest hold at 8,000 rows against 1,000, at most
    } feePages[] = {{"Receive Fee by Student (unpaid slips)", receiveByStudent, 6, true, kGrowthLimit},
                    {"Fee Structure (fee types)", feeStructure, 2, false, kGrowthLimit},
                    {"Fee Slip (optional fees, slips of the month)", feeSlips, 5, true, kGrowthLimit},
                    {"Fee Types", feeTypes, 6, false, kMadeWhenShownLimit},
                    {"Payment Methods", paymentMethods, 3, false, kGrowthLimit},
                    {"Edit Fee (a slip's lines and as many receipts)", editFee, 5, false, kMadeWhenShownLimit}};
    for (const auto& fee : feePages) {
        const auto open = fee.open;
        const int columns = fee.columns;
        const bool ticks = fee.ticks;
        compare((std::string(fee.name) + ": 1,000 rows vs bare").c_str(), themed([open] { return open(1000, false); }),
                bare([columns, ticks] { return bareTable(1000, columns, ticks); }), kBareLimit);
        heldCheck((std::string(fee.name) + ": longest hold opening at 8,000 vs 1,000 rows").c_str(),
                  themed([open] { return open(8000, true); }), themed([open] { return open(1000, true); }), fee.growth,
                  kBlockMs);
    }

    // The exam and timetable sheets: every typed, chosen or picked cell drawn by the delegate, a
    // field made only while one is edited; judged as the fee pages are. The remarks sheet's
    // rows (eleven typed cells a student) are made when shown.
    const struct {
        const char* name;
        double (*open)(int rows, bool held);
        int columns;
    } sheets[] = {{"Add/Edit Result (a class's marks)", marksSheet, 5},
                  {"Add Exam Remarks (eleven remarks a student)", remarksSheet, 13},
                  {"DateSheet Entry (subjects)", dateSheet, 6},
                  {"Edit Student Results (subjects)", studentResults, 3},
                  {"class timetable (periods)", classTimetable, 5},
                  {"generated timetable (other periods)", otherPeriods, 4}};
    for (const auto& sheet : sheets) {
        const auto open = sheet.open;
        const int columns = sheet.columns;
        compare((std::string(sheet.name) + ": 1,000 rows vs bare").c_str(), themed([open] { return open(1000, false); }),
                bare([columns] { return bareTable(1000, columns, false); }), kBareLimit);
        heldCheck((std::string(sheet.name) + ": longest hold opening at 8,000 vs 1,000 rows").c_str(),
                  themed([open] { return open(8000, true); }), themed([open] { return open(1000, true); }),
                  kGrowthLimit, kBlockMs);
    }

    // Settings and staff pages whose rows are drawn over a model (a typed text and a drawn
    // button, a tick), never a widget per row: judged as the fee pages are.
    // A page whose rows are one part of a form (`around`) is set against that form without
    // them and bare Qt's table of the rows beside it.
    const struct {
        const char* name;
        double (*open)(int rows, bool held);
        int columns;
        bool ticks;
        bool around;
    } listPages[] = {{"Configurations, fee tariff (discount criteria)", tariffCriteria, 3, false, false},
                     {"employee form (subjects)", employeeSubjects, 1, true, true},
                     {"Accounts (cash and bank accounts)", accountsListed, 3, false, false},
                     {"report group (report tiles)", reportTiles, 1, false, false},
                     {"Privileges (a role's privileges under eight controllers)", rolePrivileges, 2, true, false},
                     {"Change class section (a class-section's students, a tick each)", studentsToMove, 1, true, false}};
    for (const auto& listed : listPages) {
        const auto open = listed.open;
        const int columns = listed.columns;
        const bool ticks = listed.ticks;
        const bool around = listed.around;
        compare((std::string(listed.name) + ": 1,000 rows vs bare").c_str(), themed([open] { return open(1000, false); }),
                [open, columns, ticks, around, themed, bare] {
                    const double form = around ? themed([open] { return open(0, false); })() : 0;
                    const double table = bare([columns, ticks] { return bareTable(1000, columns, ticks); })();
                    return form < 0 || table < 0 ? -1 : form + table;
                },
                kBareLimit);
        heldCheck((std::string(listed.name) + ": longest hold opening at 8,000 vs 1,000 rows").c_str(),
                  themed([open] { return open(8000, true); }), themed([open] { return open(1000, true); }), kGrowthLimit,
                  kBlockMs);
    }

    // The students' pages: their rows go through a model and its delegate (a row's Admit and
    // Remove, a student's name as a link and a homework's task drawn), never a widget per row.
    const struct {
        const char* name;
        double (*open)(int rows, bool held);
        int columns;
    } studentPages[] = {{"Online admission applications", admissionApplications, 7},
                        {"Search By contact (students found)", contactSearch, 10},
                        {"Create Homework (a subject's homework)", homeworkPage, 7},
                        {"Family page (children and numbers, together)", familyPage, 2},
                        {"Student page (siblings and mobile numbers, together)", studentPage, 4},
                        {"Class subjects (a chip each)", classSubjects, 1},
                        {"admission form (a discount per fee type)", admissionFees, 3}};
    for (const auto& student : studentPages) {
        const auto open = student.open;
        const int columns = student.columns;
        compare((std::string(student.name) + ": 1,000 rows vs bare").c_str(), themed([open] { return open(1000, false); }),
                bare([columns] { return bareTable(1000, columns, false); }), kBareLimit);
        heldCheck((std::string(student.name) + ": longest hold opening at 8,000 vs 1,000 rows").c_str(),
                  themed([open] { return open(8000, true); }), themed([open] { return open(1000, true); }), kGrowthLimit,
                  kBlockMs);
    }

    compare("Student Leave Applications: 400 rows vs the staff leave page", themed([] { return studentLeaves(400); }),
            themed([] { return staffLeaves(400); }), kLeaveLimit);
    compare("Classes: 1,600 vs 200 classes shown",
           themed([] { return classesPage(1600); }), themed([] { return classesPage(200); }), kGrowthLimit);
    compare("Classes: 200 classes vs bare",
           themed([] { return classesPage(200); }), bare([] { return bareClasses(200); }), kBareLimit);
    compare("new student form: 1,600 vs 200 class-sections",
           themed([] { return studentForm(1600); }), themed([] { return studentForm(200); }), kSameRowsLimit);
    compare("student form editing a record: 1,600 vs 200 class-sections",
           themed([] { return studentForm(1600, true); }), themed([] { return studentForm(200, true); }), kSameRowsLimit);
    compare("student form editing a record vs a new student (1,600 class-sections)",
           themed([] { return studentForm(1600, true); }), themed([] { return studentForm(1600); }), kSameRowsLimit);
    compare("new employee form: 8,000 vs 1,000 staff",
           themed([] { return employeeForm(8000); }), themed([] { return employeeForm(1000); }),
           kSameRowsLimit);
    if (!only.empty())
        return judging && judge.failed() ? 1 : 0;

    check("student picker: 4,000 vs 500 matches shown", themed([] { return picker(4000); }),
          themed([] { return picker(500); }), kGrowthLimit);
    checkHeld("student picker: 1,000 matches vs bare", themed([] { return picker(1000); }),
              bare([] { return bareTable(1000, 2, false); }), kBareLimit);

    {
        // One page of slips, measured at both sizes for the shown and the tick checks.
        std::vector<double> shown1600, shown200, tick1600, tick200, tickFloor;
        useTheme();
        discount(1600), discount(200);  // warming up, not kept
        for (int i = 0; i < repetitions; ++i) {
            useTheme();
            const SlipTimes big = discount(1600);
            const SlipTimes small = discount(200);
            shown1600.push_back(big.shown), tick1600.push_back(big.tick);
            shown200.push_back(small.shown), tick200.push_back(small.tick);
            useBareLook();
            tickFloor.push_back(bareTick(1600));
        }
        judge.pairedRatio("Discount or Fine: 1,600 vs 200 slips shown", median(shown1600), median(shown200),
                          medianRatio(shown1600, shown200), kGrowthLimit);
        judge.pairedRatio("Discount or Fine: one tick in 1,600 vs 200 slips", median(tick1600), median(tick200),
                          medianRatio(tick1600, tick200), kStepLimit, bench::Cap{kBlockMs, median(tickFloor)});
        checkHeld("Discount or Fine: 1,000 slips shown vs bare", themed([] { return discount(1000).shown; }),
                  bare([] { return bareTable(1000, 6, true); }), kBareLimit);
    }

    check("Monthly Salary Setting: 1,000 vs 125 staff shown", themed([] { return salaries(1000); }),
          themed([] { return salaries(125); }), kGrowthLimit);
    checkHeld("Monthly Salary Setting: 1,000 staff vs bare", themed([] { return salaries(1000); }),
              bare([] { return bareTable(1000, 5, false); }), kBareLimit);

    {
        std::vector<double> all1000, tick1000, tick125, bareAll, tickFloor;
        useTheme();
        subscriptions(1000), subscriptions(125);  // warming up, not kept
        for (int i = 0; i < repetitions; ++i) {
            useTheme();
            const TickTimes big = subscriptions(1000);
            const TickTimes small = subscriptions(125);
            all1000.push_back(big.all), tick1000.push_back(big.tick), tick125.push_back(small.tick);
            useBareLook();
            bareAll.push_back(bareTickAll(1000));
            tickFloor.push_back(bareTick(1000));
        }
        judge.pairedRatio("Message subscription: Select All of 1,000 vs bare", median(all1000), median(bareAll),
                          medianRatio(all1000, bareAll), kBareLimit, bench::Cap{kBlockMs, median(bareAll)});
        judge.pairedRatio("Message subscription: one tick in 1,000 vs 125", median(tick1000), median(tick125),
                          medianRatio(tick1000, tick125), kStepLimit, bench::Cap{kBlockMs, median(tickFloor)});
    }

    check("Chart of Accounts: 4,000 vs 500 ledgers shown", themed([] { return chart(4000); }),
          themed([] { return chart(500); }), kGrowthLimit);
    checkHeld("Chart of Accounts: 1,000 ledgers vs bare", themed([] { return chart(1000); }),
              bare([] { return bareTree(1000); }), kBareLimit);

    checkHeld("voucher: Add row at 40 vs 5 lines (1,000 ledgers)", themed([] { return voucherAddRow(40, 1000); }),
              themed([] { return voucherAddRow(5, 1000); }), kStepLimit, bare([] { return bareAddRow(40, 1000); }));
    checkHeld("voucher: Add row over 2,000 vs 250 ledgers (10 lines)", themed([] { return voucherAddRow(10, 2000); }),
              themed([] { return voucherAddRow(10, 250); }), kStepLimit, bare([] { return bareAddRow(10, 2000); }));
    checkHeld("budget: Add row at 40 vs 5 lines (1,000 ledgers)", themed([] { return budgetAddRow(40, 1000); }),
              themed([] { return budgetAddRow(5, 1000); }), kStepLimit, bare([] { return bareAddRow(40, 1000); }));

    reportKept("student picker: 4,000 matches shown and left", [] { return picker(4000); });
    reportKept("Discount or Fine: 1,600 slips shown and left", [] { return discount(1600).shown; });
    reportKept("Monthly Salary Setting: 1,000 staff shown and left", [] { return salaries(1000); });
    reportKept("Message subscription: 1,000 students shown and left", [] { return subscriptions(1000).all; });
    reportKept("Chart of Accounts: 4,000 ledgers shown and left", [] { return chart(4000); });
    reportKept("voucher: 40 lines over 1,000 ledgers shown and left", [] { return voucherAddRow(40, 1000); });
    return judging && judge.failed() ? 1 : 0;
}
