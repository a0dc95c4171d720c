// Two office users on the demo school: nothing typed is lost on the way out of a page. Every
// way out of a page with unsaved edits (the menu, back, sign-out, closing the window, another
// record, a control of the page that would replace the work) asks "Discard changes?" first;
// "Cancel" keeps the page and what was typed (and puts the control back). A save
// refused after its page was left is still told, on the window.
#include "core/session/secure_store.h"
#include "core/session/session.h"
#include "core/session/tenant.h"
#include "fake_server/demo/demo_school.h"
#include "fake_server/demo/roster.h"
#include "fake_server/fake_server.h"
#include "features/admin/admin_app.h"
#include "features/admin/admin_frame.h"
#include "features/admin/admin_menu_views.h"
#include "shared/admin_ui/criteria_picker.h"
#include "features/admin/admin_shell.h"
#include "features/admin/fees/fee_structure_screen.h"
#include "features/admin/fees/receive_by_student_screen.h"
#include "shared/admin_ui/campus_class_picker.h"
#include "shared/admin_ui/month_field.h"
#include "features/admin/router.h"
#include "shared/admin_ui/cell_table_view.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_fields.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/unsaved_edits.h"
#include "shared/auth/auth_gate.h"
#include "shared/auth/connect_screen.h"
#include "shared/auth/login_screen.h"
#include "support/privilege_ticks.h"
#include "support/criteria_steps.h"
#include "support/demo_session.h"
#include "support/test_theme.h"
#include "support/next_load.h"
#include "support/messages_said.h"
#include "support/table_keys.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace zorvane;
using namespace zorvane::fake;
using namespace zorvane::testing;

namespace {

// The side menu, the bottom bar of a phone-wide window, the frame's back, the user menu's
// "Sign out", and closing the window the root is shown in (the root itself, or the main
// window it was placed in).
enum class WayOut { Menu, BottomBar, Back, SignOut, Close, CloseMainWindow };

// A page that edits a record, and the field a user types into on it; `ready` brings the field
// up where the page needs a choice first (a sheet to search).
struct EditingPage {
    const char* name;
    const char* location;
    const char* field;
    void (*ready)(QWidget* page) = nullptr;
};

// The marks sheet: the first class, section, subject, exam and month, then Search.
void loadMarksSheet(QWidget* page)
{
    CriteriaPicker* picker = nullptr;
    QTRY_VERIFY((picker = page->findChild<CriteriaPicker*>()));
    for (PickDropdown* (CriteriaPicker::*drop)() const :
         {&CriteriaPicker::classDrop, &CriteriaPicker::sectionDrop, &CriteriaPicker::subjectDrop,
          &CriteriaPicker::examDrop, &CriteriaPicker::monthDrop}) {
        PickDropdown* choice = (picker->*drop)();
        QVERIFY(choice);
        QTRY_VERIFY(choice->comboBox()->count() > 0 && choice->isEnabled());
        choice->comboBox()->setCurrentIndex(0);
        Q_EMIT choice->comboBox()->activated(0);
    }
    auto* search = page->findChild<SearchButton*>();
    QVERIFY(search);
    QTest::mouseClick(search, Qt::LeftButton);
}

// The first choice of each criterion of the page, each once its choices have come, then its
// Search (or Load).
void searchFirstCriteria(QWidget* page)
{
    const auto chooseOne = [page] {
        if (zorvane::testing::chooseFirstCriterion(page))
            return false;
        for (CriteriaPicker* picker : page->findChildren<CriteriaPicker*>())
            for (QComboBox* box : picker->findChildren<QComboBox*>())
                if (box->isVisible() && box->count() == 0)
                    return false;
        return true;
    };
    QTRY_VERIFY(chooseOne());
    auto* search = page->findChild<SearchButton*>();
    QVERIFY(search);
    QTest::mouseClick(search, Qt::LeftButton);
}

// The first demo student's result in the first exam held: campus, exam and month, the
// registration number, then Return.
void lookUpFirstResult(QWidget* page)
{
    const auto chooseOne = [page] {
        for (CriteriaPicker* picker : page->findChildren<CriteriaPicker*>())
            for (QComboBox* box : picker->findChildren<QComboBox*>())
                if (box->isVisible() && (box->count() == 0 || box->currentIndex() < 0 || box->currentText().isEmpty())) {
                    if (box->isEnabled() && box->count() > 0) {
                        box->setCurrentIndex(0);
                        Q_EMIT box->activated(0);
                    }
                    return false;
                }
        return true;
    };
    QTRY_VERIFY(chooseOne());
    auto* reg = page->findChild<AppTextField*>("regNo");
    QVERIFY(reg);
    QTest::keyClicks(reg->lineEdit(), QString::fromUtf8(demo::studentList().first().registrationNo));
    QTest::keyClick(reg->lineEdit(), Qt::Key_Return);
}

// The first student's unpaid slips, looked up by registration number.
void lookUpFirstStudent(QWidget* page)
{
    auto* screen = qobject_cast<ReceiveByStudentScreen*>(page);
    QVERIFY(screen);
    auto* reg = page->findChild<AppTextField*>("registrationNo");
    QVERIFY(reg);
    QTest::keyClicks(reg->lineEdit(), QString::fromUtf8(demo::studentList().first().registrationNo));
    QTest::keyClick(reg->lineEdit(), Qt::Key_Return);
    QTRY_VERIFY(!screen->slips().isEmpty());
}

const EditingPage kEditingPages[] = {
    {"employee form", "/hr/employee/new", "name"},
    {"employee edit", "/hr/employees/1/edit", "name"},
    {"salary package", "/hr/packages/new", "name"},
    {"salary package edit", "/hr/packages/1/edit", "narration"},
    {"bonus or deduction", "/hr/bonus", "amount"},
    {"budget", "/budget/new", "budgetName"},
    {"voucher", "/accounts/payment/new", "voucherNo"},
    {"account ledger", "/accounts/ledgers", "ledgerName"},
    {"school details", "/settings/school", "companyName"},
    {"role", "/users/roles", "roleName"},
    {"student form", "/students/new", "field-name"},
    {"fee structure", "/fees/structure?campusId=1&classId=2", "feeGroupName"},
    {"salary payment", "/hr/payment", "voucherNo"},
    {"visitor form", "/visitors/new", "name"},
    {"hostel", "/hostel", "hostelName"},
    {"hostel room", "/hostel/room", "floor"},
    {"library", "/library", "libraryName"},
    {"books issued", "/library/issued", "remarks"},
    {"marks sheet", "/results/bulk", "Obt. Marks", loadMarksSheet},
    {"notices", "/notices", "title"},
    {"fee by student", "/fees/receive-student", "receivedAmount", lookUpFirstStudent},
    {"rating master", "/hr/rating-master", "description"},
    {"rating entry", "/hr/rating-entry", "regNo"},
    {"date sheet", "/exams/datesheet", "From", searchFirstCriteria},
    {"manual timetable", "/timetable/manual", "From", searchFirstCriteria},
    {"exam remarks", "/results/remarks", "Remarks", searchFirstCriteria},
    {"student result", "/results/student", "Marks", lookUpFirstResult},
    {"exams held", "/exams/helds", "aPlus"},
    {"homework", "/homework", "description"},
};

// A page's own control whose change would replace what is typed on the page: how a user
// leaves work there, uses the control, and what the control shows; the GET the change sends
// once the work is let go.
struct ControlChange {
    const char* name;
    const char* location;
    void (*work)(QWidget* page);
    void (*change)(QWidget* page);
    QString (*shown)(QWidget* page);
    const char* reads;
};

QComboBox* comboIn(QWidget* page, const char* name)
{
    auto* holder = page->findChild<QWidget*>(name);
    if (auto* box = qobject_cast<QComboBox*>(holder))
        return box;
    return holder ? holder->findChild<QComboBox*>() : nullptr;
}

// The next choice of a drop-down, by keys.
void nextChoice(QComboBox* box)
{
    QVERIFY(box);
    QTRY_VERIFY(box->isEnabled() && box->currentIndex() >= 0 && box->currentIndex() + 1 < box->count());
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Down);
}

// The registration number field of the page: its text replaced by `reg`, then Return.
void lookUp(QWidget* page, const char* field, const QString& reg)
{
    auto* text = page->findChild<AppTextField*>(field);
    QVERIFY(text);
    QLineEdit* line = text->lineEdit();
    line->setFocus();
    line->selectAll();
    QTest::keyClicks(line, reg);
    QTest::keyClick(line, Qt::Key_Return);
}
QString regNoOf(int student) { return QString::fromUtf8(demo::studentList().at(student).registrationNo); }

// Monthly Salary Setting: the first employee's package changed.
void pickAnotherPackage(QWidget* page)
{
    GridTable* grid = nullptr;
    QTRY_VERIFY((grid = page->findChild<GridTable*>()) && grid->table()->tableView()->model()->rowCount() > 0);
    tables::CellTableView* view = grid->table()->tableView();
    const QModelIndex cell = view->model()->index(0, 4);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
    auto* drop = qobject_cast<PickDropdown*>(view->indexWidget(cell));
    QVERIFY(drop);
    nextChoice(drop->comboBox());
}
void nextSalaryMonth(QWidget* page)
{
    auto* month = page->findChild<MonthField*>("month");
    QVERIFY(month);
    Q_EMIT month->changed(month->value().addMonths(1));
}
QString salaryMonth(QWidget* page) { return page->findChild<MonthField*>("month")->box()->text(); }
void nextSalaryCampus(QWidget* page) { nextChoice(comboIn(page, "campus")); }
QString salaryCampus(QWidget* page) { return comboIn(page, "campus")->currentText(); }

// Receive Fee by Student: the first student's slips, and an amount typed to receive.
void receiveForFirstStudent(QWidget* page)
{
    lookUpFirstStudent(page);
    auto* amount = page->findChild<QWidget*>("receivedAmount");
    QLineEdit* line = amount ? amount->findChild<QLineEdit*>() : nullptr;
    if (!line)
        line = qobject_cast<QLineEdit*>(amount);
    QVERIFY(line);
    line->setFocus();
    line->selectAll();
    QTest::keyClicks(line, "500");
}
void receiveForSecondStudent(QWidget* page) { lookUp(page, "registrationNo", regNoOf(1)); }
QString receivedRegNo(QWidget* page) { return page->findChild<AppTextField*>("registrationNo")->text(); }

// Advance Fee: the first student's first open month of next year chosen (this year may have
// none left open).
void chooseFirstAdvanceMonth(QWidget* page)
{
    nextChoice(comboIn(page, "year"));
    lookUp(page, "regNo", regNoOf(0));
    QPushButton* chip = nullptr;
    QTRY_VERIFY((chip = [page]() -> QPushButton* {
        for (QPushButton* button : page->findChildren<QPushButton*>())
            if (button->objectName().startsWith("month-") && button->isVisible())
                return button;
        return nullptr;
    }()));
    QTest::mouseClick(chip, Qt::LeftButton);
}
void advanceForSecondStudent(QWidget* page) { lookUp(page, "regNo", regNoOf(1)); }
QString advanceRegNo(QWidget* page) { return page->findChild<AppTextField*>("regNo")->text(); }
void nextAdvanceYear(QWidget* page) { nextChoice(comboIn(page, "year")); }
QString advanceYear(QWidget* page) { return comboIn(page, "year")->currentText(); }

// Authentications: the first privilege of the first role turned over.
void turnFirstPrivilege(QWidget* page)
{
    std::optional<PrivilegeTick> tick;
    QTRY_VERIFY((tick = privilegeTick(page, 0)) && tick->view->isVisible());
    tick->press();
}
void nextRole(QWidget* page) { nextChoice(comboIn(page, "role")); }
QString roleShown(QWidget* page) { return comboIn(page, "role")->currentText(); }

// Message Subscription: the first class's students listed, every result message turned over.
QCheckBox* selectAllResults(QWidget* page)
{
    for (QCheckBox* box : page->findChildren<QCheckBox*>())
        if (box->text() == "Result" && box->isVisible())
            return box;
    return nullptr;
}
void turnAllResults(QWidget* page)
{
    searchFirstCriteria(page);
    QCheckBox* box = nullptr;
    QTRY_VERIFY((box = selectAllResults(page)));
    QTest::mouseClick(box, Qt::LeftButton);
}
void searchAgain(QWidget* page)
{
    auto* search = page->findChild<SearchButton*>();
    QVERIFY(search);
    QTest::mouseClick(search, Qt::LeftButton);
}
QString resultsTicked(QWidget* page) { return selectAllResults(page)->isChecked() ? "all" : "not all"; }

// Automatic timetable: the period's length typed.
void typePeriodLength(QWidget* page)
{
    AppTextField* text = nullptr;
    QTRY_VERIFY((text = page->findChild<AppTextField*>("Period Duration *")) && text->isVisible() && text->isEnabled());
    text->lineEdit()->setFocus();
    QTest::keyClicks(text->lineEdit(), "5");
}
QComboBox* pickerCampus(QWidget* page)
{
    auto* picker = page->findChild<CriteriaPicker*>();
    return picker ? picker->campusDrop()->comboBox() : nullptr;
}
void nextTimetableCampus(QWidget* page) { nextChoice(pickerCampus(page)); }
QString timetableCampus(QWidget* page) { return pickerCampus(page)->currentText(); }

const ControlChange kControlChanges[] = {
    {"salary setting, campus", "/hr/salary-setting", pickAnotherPackage, nextSalaryCampus, salaryCampus, "payroll/run"},
    {"salary setting, month", "/hr/salary-setting", pickAnotherPackage, nextSalaryMonth, salaryMonth, "payroll/run"},
    {"fee by student, next student", "/fees/receive-student", receiveForFirstStudent, receiveForSecondStudent,
     receivedRegNo, "fees/student-card"},
    {"advance fee, next student", "/fees/advance", chooseFirstAdvanceMonth, advanceForSecondStudent, advanceRegNo,
     "fees/student-card"},
    {"advance fee, year", "/fees/advance", chooseFirstAdvanceMonth, nextAdvanceYear, advanceYear, "fees/advance/months"},
    {"authentications, role", "/users/authentications", turnFirstPrivilege, nextRole, roleShown, "privileges"},
    {"message subscription, search", "/messages/subscription", turnAllResults, searchAgain, resultsTicked,
     "messages/subscriptions"},
    {"automatic timetable, campus", "/timetable/auto", typePeriodLength, nextTimetableCampus, timetableCampus,
     "timetable/config"},
};

}  // namespace

Q_DECLARE_METATYPE(WayOut)

class UnsavedEditsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::DemoSession> session;
    QStringList errorSnacks;
    std::unique_ptr<QWidget> mainWindow;

    FakeServer* server() const { return session->server.get(); }
    AdminApp* root() const { return session->root.get(); }

    AdminFrame* frame() const
    {
        AdminShell* shell = session->shell();
        return shell ? qobject_cast<AdminFrame*>(shell->frame()) : nullptr;
    }
    QWidget* screen() const { return session->screen(); }

    QLineEdit* fieldOn(QWidget* page, const QString& name) const
    {
        QWidget* field = page ? page->findChild<QWidget*>(name) : nullptr;
        if (auto* edit = qobject_cast<QLineEdit*>(field))
            return edit;
        if (field)
            return field->findChild<QLineEdit*>();
        // A form of the record kit names its fields by their keys.
        auto* fields = page ? page->findChild<RecordFields*>() : nullptr;
        AppTextField* text = fields ? fields->textField(name) : nullptr;
        if (text)
            return text->lineEdit();
        // A page that keeps its lines in a table: the first line's cell of that column, its
        // field opened by Return on the cell (and closed again as the keyboard leaves it).
        AppTextField* cell = testing::openFieldIn(page, name);
        return cell ? cell->lineEdit() : nullptr;
    }

    // The input a user types into: a one-line field as fieldOn finds it, else the lines of the
    // text field of that name (a homework's description).
    QWidget* inputOn(QWidget* page, const QString& name) const
    {
        if (QLineEdit* line = fieldOn(page, name))
            return line;
        QWidget* field = page ? page->findChild<QWidget*>(name) : nullptr;
        if (auto* lines = qobject_cast<QPlainTextEdit*>(field))
            return lines;
        return field ? field->findChild<QPlainTextEdit*>() : nullptr;
    }
    static QString textIn(const QWidget* input)
    {
        if (auto* line = qobject_cast<const QLineEdit*>(input))
            return line->text();
        if (auto* lines = qobject_cast<const QPlainTextEdit*>(input))
            return lines->toPlainText();
        return {};
    }

    // Opens the page over the dashboard, so that there is a way back, once it has loaded.
    QWidget* openOverDashboard(const QString& location)
    {
        root()->router()->go("/");
        if (!session->settle())
            return nullptr;
        root()->router()->push(location);
        return session->settle() ? screen() : nullptr;
    }

    ConfirmPrompt* prompt() const
    {
        for (ConfirmPrompt* prompt : root()->window()->findChildren<ConfirmPrompt*>()) {
            if (prompt->isVisible())
                return prompt;
        }
        return nullptr;
    }

    QAbstractButton* dashboardEntry() const
    {
        for (QAbstractButton* row : frame()->navMenu()->findChildren<QAbstractButton*>()) {
            if (row->objectName().startsWith("menu-/-") && row->isVisible())
                return row;
        }
        return nullptr;
    }

    void takeWayOut(WayOut way)
    {
        switch (way) {
        case WayOut::Menu:
            QVERIFY(dashboardEntry());
            QTest::mouseClick(dashboardEntry(), Qt::LeftButton);
            break;
        case WayOut::BottomBar:
            QTRY_VERIFY(frame()->bottomBar()->isVisible());
            QTest::mouseClick(frame()->findChild<QAbstractButton*>("nav-home"), Qt::LeftButton);
            break;
        case WayOut::Back:
            QTest::mouseClick(frame()->leadingButton(), Qt::LeftButton);
            break;
        case WayOut::SignOut:
            for (QAction* action : frame()->userMenu()->actions()) {
                if (action->data() == QStringLiteral("signout"))
                    action->trigger();
            }
            break;
        case WayOut::Close:
            root()->close();
            break;
        case WayOut::CloseMainWindow:
            mainWindow->close();
            break;
        }
    }

    // Puts the root into a main window of its own, as the host does.
    void placeInMainWindow()
    {
        mainWindow = std::make_unique<QWidget>();
        mainWindow->resize(1440, 900);
        root()->setParent(mainWindow.get());
        root()->setGeometry(mainWindow->rect());
        root()->show();
        mainWindow->show();
    }

    void addPages()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("entry");
    }

    // Opens the page of kEditingPages[entry] over the dashboard and waits for its field.
    QWidget* openEditing(int entry, QPointer<QWidget>& page)
    {
        page = openOverDashboard(kEditingPages[entry].location);
        if (!page)
            return nullptr;
        if (kEditingPages[entry].ready)
            kEditingPages[entry].ready(page);
        QWidget* edit = nullptr;
        const QString field = kEditingPages[entry].field;
        if (!QTest::qWaitFor([&] { return (edit = inputOn(page, field)) && edit->isVisible(); }, 30000))
            return nullptr;
        return session->settle() ? edit : nullptr;
    }

private slots:
    void initTestCase()
    {
        zorvane::testing::installTestTheme();
        quickSnacks();
    }
    void cleanupTestCase() { session.reset(); }
    void init()
    {
        errorSnacks.clear();
        QVERIFY(testing::DemoSession::keptFor(session, {1440, 900}, false, [this](testing::DemoSession& made) {
            connect(SnackHost::of(made.root.get()), &SnackHost::shown, this, [this](const QString& message, bool error) {
                if (error)
                    errorSnacks << message;
            });
        }));
    }
    void cleanup()
    {
        testing::DemoSession::endRow(session);
        mainWindow.reset();
    }

    void everyWayOutAsksFirst_data()
    {
        addPages();
        QTest::addColumn<WayOut>("way");
        const QPair<const char*, WayOut> ways[] = {{"menu", WayOut::Menu},         {"bottom bar", WayOut::BottomBar},
                                                   {"back", WayOut::Back},         {"sign out", WayOut::SignOut},
                                                   {"close", WayOut::Close},       {"close main window", WayOut::CloseMainWindow}};
        int entry = 0;
        for (const EditingPage& page : kEditingPages) {
            for (const auto& [wayName, way] : ways)
                QTest::addRow("%s, %s", page.name, wayName) << page.location << page.field << entry << way;
            ++entry;
        }
    }

    void everyWayOutAsksFirst()
    {
        QFETCH(QString, location);
        QFETCH(int, entry);
        QFETCH(WayOut, way);

        if (way == WayOut::CloseMainWindow)
            placeInMainWindow();
        if (way == WayOut::BottomBar)
            root()->resize(500, 900);
        QPointer<QWidget> page;
        QWidget* edit = openEditing(entry, page);
        QVERIFY(page && edit);
        QVERIFY(!UnsavedEdits::in(page));
        edit->setFocus();
        QTest::keyClicks(edit, " typed");
        const QString typed = textIn(edit);
        // A table cell's field goes as the keyboard leaves it: read again where the page shows it.
        const QPointer<QWidget> typedIn(edit);
        const QString field = kEditingPages[entry].field;
        const auto shownNow = [&]() -> QString { return typedIn ? textIn(typedIn) : textIn(inputOn(page, field)); };
        QVERIFY(UnsavedEdits::in(page));

        // "Cancel": the page stays with everything typed.
        takeWayOut(way);
        ConfirmPrompt* question = nullptr;
        QTRY_VERIFY((question = prompt()));
        QCOMPARE(question->titleLabel()->text(), QString("Discard changes?"));
        QCOMPARE(question->messageLabel()->text(), QString("What you entered on this form has not been saved."));
        QCOMPARE(question->confirmButton()->text(), QString("Discard"));
        QTest::mouseClick(question->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!prompt() && !root()->router()->isAsking());
        QCOMPARE(screen(), page.data());
        QCOMPARE(shownNow(), typed);
        QVERIFY(root()->isVisible());
        QVERIFY(!mainWindow || mainWindow->isVisible());
        QVERIFY(root()->session()->token().has_value());
        QCOMPARE(root()->router()->location().toString(), location);

        // "Discard": the way out is taken.
        takeWayOut(way);
        QTRY_VERIFY((question = prompt()));
        QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
        switch (way) {
        case WayOut::Menu:
        case WayOut::BottomBar:
        case WayOut::Back:
            QTRY_COMPARE(root()->router()->location().toString(), QString("/"));
            QTRY_VERIFY(!page);
            break;
        case WayOut::SignOut:
            QTRY_VERIFY(qobject_cast<LoginScreen*>(root()->gate()->current()));
            QVERIFY(!root()->session()->token().has_value());
            break;
        case WayOut::Close:
            QTRY_VERIFY(!root()->isVisible());
            break;
        case WayOut::CloseMainWindow:
            QTRY_VERIFY(!mainWindow->isVisible());
            break;
        }
    }

    // Opening and leaving a page without typing asks nothing: what a page fills in by itself
    // is no edit.
    void anUntouchedPageLeavesAtOnce_data()
    {
        addPages();
        int entry = 0;
        for (const EditingPage& page : kEditingPages)
            QTest::newRow(page.name) << page.location << page.field << entry++;
    }

    void anUntouchedPageLeavesAtOnce()
    {
        QFETCH(int, entry);
        QPointer<QWidget> page;
        QVERIFY(openEditing(entry, page) && page);
        QVERIFY(!UnsavedEdits::in(page));
        takeWayOut(WayOut::Menu);
        QCOMPARE(root()->router()->location().toString(), QString("/"));
        QVERIFY(!prompt());
        QTRY_VERIFY(!page);
    }

    // A link to another record closes the one being edited: it asks too.
    void anotherRecordAsksFirst()
    {
        const QPointer<QWidget> page = openOverDashboard("/hr/employees/1/edit");
        QVERIFY(page);
        QLineEdit* edit = nullptr;
        QTRY_VERIFY((edit = fieldOn(page, "name")) && edit->isVisible() && !edit->text().isEmpty());
        QVERIFY(session->settle());
        QTest::keyClicks(edit, " Jr");
        root()->router()->go("/hr/employees/2/edit");
        ConfirmPrompt* question = nullptr;
        QTRY_VERIFY((question = prompt()));
        QTest::mouseClick(question->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!prompt() && !root()->router()->isAsking());
        QCOMPARE(root()->router()->location().toString(), QString("/hr/employees/1/edit"));
        QVERIFY(edit->text().endsWith(" Jr"));

        root()->router()->go("/hr/employees/2/edit");
        QTRY_VERIFY((question = prompt()));
        QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(root()->router()->location().toString(), QString("/hr/employees/2/edit"));
        QTRY_VERIFY(!page);
    }

    // The fee structure's own class picker would replace the amounts typed for this class.
    void pickingAnotherClassAsksFirst()
    {
        auto* page = qobject_cast<FeeStructureScreen*>(openOverDashboard("/fees/structure?campusId=1&classId=2"));
        QVERIFY(page);
        QTRY_VERIFY(page->isLoaded());
        QVERIFY(session->settle());
        QLineEdit* name = fieldOn(page, "feeGroupName");
        QTest::keyClicks(name, " (new)");
        const QString typed = name->text();
        QComboBox* classes = page->picker()->classDrop()->comboBox();
        QVERIFY(classes->currentIndex() >= 0 && classes->currentIndex() + 1 < classes->count());
        const int before = classes->currentIndex();

        classes->setFocus();
        QTest::keyClick(classes, Qt::Key_Down);
        ConfirmPrompt* question = nullptr;
        QTRY_VERIFY((question = prompt()));
        QCOMPARE(question->titleLabel()->text(), QString("Discard changes?"));
        server()->clearRequests();
        QTest::mouseClick(question->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!prompt());
        QVERIFY(session->settle());
        QCOMPARE(page->classId(), std::optional<qint64>(2));
        QCOMPARE(classes->currentIndex(), before);
        QCOMPARE(name->text(), typed);
        QCOMPARE(server()->requestsTo("GET", "/api/admin/fees/structure/class").size(), 0);

        classes->setFocus();
        QTest::keyClick(classes, Qt::Key_Down);
        QTRY_VERIFY((question = prompt()));
        testing::NextLoad next(page);
        QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(page->classId() != std::optional<qint64>(2));
        QTRY_VERIFY(next.ended());
        QVERIFY(page->isLoaded());
        QVERIFY(name->text() != typed);
    }

    // A page's own control (a month, a campus, a role, the next student looked up, Search) would
    // replace what is typed: it asks first. "Cancel" puts the control back and keeps the work;
    // nothing is read. "Discard" reads what the control now chooses.
    void aPageControlAsksFirst_data()
    {
        QTest::addColumn<int>("entry");
        int entry = 0;
        for (const ControlChange& change : kControlChanges)
            QTest::newRow(change.name) << entry++;
    }
    void aPageControlAsksFirst()
    {
        QFETCH(int, entry);
        const ControlChange& control = kControlChanges[entry];
        const QPointer<QWidget> page = openOverDashboard(control.location);
        QVERIFY(page);
        control.work(page);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY(UnsavedEdits::in(page));
        QVERIFY(session->settle());
        const QString before = control.shown(page);
        const QByteArray reads = QByteArray("/api/admin/") + control.reads;

        server()->clearRequests();
        control.change(page);
        if (QTest::currentTestFailed())
            return;
        ConfirmPrompt* question = nullptr;
        QTRY_VERIFY((question = prompt()));
        QCOMPARE(question->titleLabel()->text(), QString("Discard changes?"));
        QCOMPARE(question->confirmButton()->text(), QString("Discard"));
        QTest::mouseClick(question->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!prompt());
        QVERIFY(session->settle());
        QCOMPARE(control.shown(page), before);
        QVERIFY(UnsavedEdits::in(page));
        QCOMPARE(server()->requestsTo("GET", reads).size(), 0);

        control.change(page);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY((question = prompt()));
        QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(!prompt());
        QTRY_VERIFY(!server()->requestsTo("GET", reads).isEmpty());
        QVERIFY(session->settle());
        QVERIFY(!UnsavedEdits::in(page));
        QCOMPARE(screen(), page.data());
    }

    // The user left the page while its save was out, and was asked nothing, as what was typed
    // is in that save; the school's server refused it.
    void aSaveRefusedAfterLeavingIsToldOnTheWindow()
    {
        const QPointer<QWidget> page = openOverDashboard("/settings/school");
        QVERIFY(page);
        QTRY_VERIFY(fieldOn(page, "companyName") && !fieldOn(page, "companyName")->text().isEmpty());
        QVERIFY(session->settle());
        QTest::keyClicks(fieldOn(page, "companyName"), " School");
        FakeReply refusal =
            FakeReply::json(409, Json{{"error", "This record was changed by another user. Please refresh and try again."}});
        refusal.delayMs = 300;
        server()->enqueueAdmin("PUT", "school", refusal);
        QPushButton* save = nullptr;
        for (QPushButton* button : page->findChildren<QPushButton*>()) {
            if (button->text() == "Save")
                save = button;
        }
        QVERIFY(save);
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_VERIFY(!server()->requestsTo("PUT", "/api/admin/school").isEmpty());

        takeWayOut(WayOut::Menu);
        QTRY_VERIFY(!page);
        QVERIFY(!prompt());
        QTRY_COMPARE(errorSnacks,
                     QStringList{"Edit School not saved: This record was changed by another user. Please refresh and try again."});
    }
};

QTEST_MAIN(UnsavedEditsTest)
#include "tst_unsaved_edits.moc"
