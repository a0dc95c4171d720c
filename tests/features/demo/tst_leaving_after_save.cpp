// Leaving a page on the demo school right after what it showed was replaced: a saved admission
// that starts the next one, a message sent whose students leave the list, a record read again
// after its save, a campus chosen on the page or in the window. The way out goes where the user
// chose and asks nothing; nothing it asks reads what has gone. Beside the pages' own cases, every
// page of the menu is left right after the window's campus has opened it anew, and right after
// its own Search, where it has one, has read what it shows again.
//
// And leaving a page whose save is held after its answer was lost (the school booked it behind
// the relay): the way out, through the menu or the window's campus, says the school may already
// have booked it and offers "Reload and check"; "Cancel" keeps the page with the check under
// the keyboard, "Leave anyway" goes.
#include "fake_server/demo/demo_school.h"
#include "fake_server/demo/roster.h"
#include "fake_server/fake_server.h"
#include "features/admin/admin_app.h"
#include "features/admin/admin_frame.h"
#include "features/admin/admin_menu_views.h"
#include "features/admin/admin_shell.h"
#include "features/admin/attendance/scan_attendance_screen.h"
#include "features/admin/employees/employee_form_screen.h"
#include "features/admin/fees/advance_fee_screen.h"
#include "features/admin/fees/fee_structure_screen.h"
#include "features/admin/messages/send_by_student_screen.h"
#include "features/admin/reports/report_results.h"
#include "features/admin/reports/report_screen.h"
#include "features/admin/router.h"
#include "features/admin/salaries/pay_slip_screen.h"
#include "features/admin/salaries/salary_payment_screen.h"
#include "features/admin/settings/settings_form_tab.h"
#include "features/admin/students/contact_search_screen.h"
#include "features/admin/students/student_form_screen.h"
#include "features/admin/users/users_screen.h"
#include "shared/admin_ui/adaptive_data_table.h"
#include "shared/admin_ui/campus_class_picker.h"
#include "shared/admin_ui/cell_table_view.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/fake_picker.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/record_fields.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/unsaved_edits.h"
#include "support/criteria_steps.h"
#include "support/table_keys.h"
#include "support/demo_session.h"
#include "support/save_relay.h"
#include "support/test_theme.h"
#include "support/messages_said.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include <memory>
#include <utility>

using namespace zorvane;
using namespace zorvane::fake;

namespace {

QByteArray adminPath(const QByteArray& endpoint) { return QByteArray(FakeServer::adminPrefix) + endpoint; }

// The shown button of `page` with this text.
QPushButton* buttonOn(QWidget* page, const QString& text)
{
    for (QPushButton* button : page->findChildren<QPushButton*>())
        if (button->text() == text && button->isVisible())
            return button;
    return nullptr;
}

// The first choice of a drop-down that has a text, as a user picks it.
void chooseFirst(AppDropdown* drop)
{
    QVERIFY(drop);
    QComboBox* box = drop->comboBox();
    QTRY_VERIFY(box->count() > 0);
    int index = 0;
    while (index < box->count() && box->itemText(index).trimmed().isEmpty())
        ++index;
    QVERIFY(index < box->count());
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
}

// The next choice of a drop-down, by keys.
void nextChoice(QComboBox* box)
{
    QVERIFY(box);
    QTRY_VERIFY(box->isEnabled() && box->currentIndex() >= 0 && box->currentIndex() + 1 < box->count());
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Down);
}

// The line a user types into for `key`: a field named so, or a record form's field of that key.
QLineEdit* recordField(QWidget* page, const QString& key)
{
    QWidget* field = page->findChild<QWidget*>(key);
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        return edit;
    if (field)
        return field->findChild<QLineEdit*>();
    auto* fields = page->findChild<RecordFields*>();
    AppTextField* text = fields ? fields->textField(key) : nullptr;
    if (text)
        return text->lineEdit();
    // A page that keeps its lines in a table: the first line's cell of that column, its field
    // opened by Return on the cell.
    AppTextField* cell = testing::openFieldIn(page, key);
    return cell ? cell->lineEdit() : nullptr;
}

// A page, and what replaces what it shows (its editor, form, list or card) while the user stays.
struct Replacement {
    const char* name;
    const char* location;
    void (*replace)(testing::DemoSession& session, QWidget* page);
};

// New Admission: the required fields, "Add student", the empty form of the next admission.
void admitAStudent(testing::DemoSession&, QWidget* page)
{
    auto* screen = qobject_cast<StudentFormScreen*>(page);
    QVERIFY(screen);
    QTRY_VERIFY(screen->form() && screen->form()->isVisible());
    const QPointer<StudentForm> form = screen->form();
    // Each tab visited in turn, back on the first: a tab's fields are made when first shown.
    QTabBar* bar = form->tabs()->tabBar();
    for (int tab = 1; tab <= bar->count(); ++tab)
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab % bar->count()).center());
    const auto picker = testing::FakePicker::install();
    const auto type = [&form](const char* key, const QString& text) {
        AppTextField* field = form->field(key);
        QVERIFY(field);
        field->lineEdit()->setFocus();
        QTest::keyClicks(field->lineEdit(), text);
    };
    type("registrationNo", "LV-1");
    type("name", "Ali Raza");
    type("fatherName", "Raza Khan");
    chooseFirst(form->findChild<AppDropdown*>("gender"));
    chooseFirst(form->findChild<AppDropdown*>("classSection"));
    form->findChild<AppDateField*>("dob")->openPicker();
    QVERIFY(picker->answerDate);
    picker->answerDate(QDate(2016, 3, 9));
    QVERIFY(UnsavedEdits::in(page));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(!form);
    QTRY_VERIFY(screen->form() && screen->form()->isVisible() && screen->form()->field("name"));
    QCOMPARE(screen->form()->field("name")->text(), QString());
}

// Send Message by Student Name: a student found by registration number, added, a message typed
// and sent; the student leaves the send list.
void sendAMessage(testing::DemoSession&, QWidget* page)
{
    auto* screen = qobject_cast<SendByStudentScreen*>(page);
    QVERIFY(screen);
    QTest::mouseClick(screen->modeButton("regno"), Qt::LeftButton);
    screen->regNoField()->lineEdit()->setFocus();
    QTest::keyClicks(screen->regNoField()->lineEdit(), QString::fromUtf8(demo::studentList().first().registrationNo));
    QTest::mouseClick(screen->searchButton(), Qt::LeftButton);
    QTRY_VERIFY(screen->foundList()->rows() && !screen->foundList()->rows()->empty());
    // The row's "Add".
    tables::CellTableView* view = screen->foundTable()->table()->tableView();
    QTRY_VERIFY(!view->actionRect(0, 0, 0).isNull());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->actionRect(0, 0, 0).center());
    QTRY_COMPARE(screen->sendList().size(), std::size_t(1));
    screen->messageField()->textEdit()->setFocus();
    QTest::keyClicks(screen->messageField()->textEdit(), "The school is closed tomorrow.");
    QVERIFY(UnsavedEdits::in(page));
    QTest::mouseClick(screen->sendButton(), Qt::LeftButton);
    QTRY_VERIFY(screen->sendList().empty());
    QTRY_VERIFY(screen->sendButton()->isEnabled());
}

// Edit School: a name changed and saved; the record is read again and shown anew.
void saveTheSchool(testing::DemoSession& session, QWidget* page)
{
    QLineEdit* name = nullptr;
    QTRY_VERIFY((name = recordField(page, "companyName")) && name->isVisible() && !name->text().isEmpty());
    name->setFocus();
    QTest::keyClicks(name, " School");
    const QString typed = name->text();
    QPushButton* save = buttonOn(page, "Save");
    QVERIFY(save);
    const auto reads = session.server->requestsTo("GET", adminPath("school")).size();
    QTest::mouseClick(save, Qt::LeftButton);
    QTRY_COMPARE(session.server->requestsTo("PUT", adminPath("school")).size(), 1);
    QTRY_VERIFY(session.server->requestsTo("GET", adminPath("school")).size() > reads);
    QTRY_VERIFY(save->isEnabled());
    QTRY_COMPARE(recordField(page, "companyName")->text(), typed);
}

// Create Employee: a name typed and saved; the form is built anew for the next employee.
void createAnEmployee(testing::DemoSession&, QWidget* page)
{
    auto* screen = qobject_cast<EmployeeFormScreen*>(page);
    QVERIFY(screen);
    AppTextField* name = nullptr;
    QTRY_VERIFY((name = screen->findChild<AppTextField*>("name")) && name->isVisible());
    name->lineEdit()->setFocus();
    QTest::keyClicks(name->lineEdit(), "Sana Iqbal");
    const int generation = screen->generation();
    QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(screen->generation(), generation + 1);
    QTRY_VERIFY(screen->saveButton() && screen->saveButton()->isEnabled());
}

// Another campus chosen in the window's selector: every page shown is opened anew for it.
void anotherWindowCampus(testing::DemoSession& session, QWidget* page)
{
    auto* frame = qobject_cast<AdminFrame*>(session.shell()->frame());
    QVERIFY(frame);
    const QPointer<QWidget> before = page;
    nextChoice(frame->campusSelect());
    QTRY_VERIFY(!before);
    QVERIFY(session.settle());
}

// Fee Structure: another campus chosen on the page, which makes the page a new picker.
void anotherFeeCampus(testing::DemoSession&, QWidget* page)
{
    auto* screen = qobject_cast<FeeStructureScreen*>(page);
    QVERIFY(screen);
    QTRY_VERIFY(screen->picker());
    const QPointer<CampusClassPicker> before = screen->picker();
    nextChoice(before->campusDrop()->comboBox());
    QTRY_VERIFY(!before && screen->picker());
}

// Student Attendance: a registration number scanned; the card of the last scan is made anew.
void scanAStudent(testing::DemoSession&, QWidget* page)
{
    auto* screen = qobject_cast<ScanAttendanceScreen*>(page);
    QVERIFY(screen);
    QTRY_VERIFY(screen->picker() && screen->codeField()->isEnabled());
    QLineEdit* code = screen->codeField()->lineEdit();
    code->setFocus();
    QTest::keyClicks(code, QString::fromUtf8(demo::studentList().first().registrationNo));
    QTest::keyClick(code, Qt::Key_Return);
    QTRY_VERIFY(screen->answerCard() && screen->answerCard()->isVisible());
    QTRY_VERIFY(screen->codeField()->isEnabled() && code->text().isEmpty());
}

// Configurations: another campus chosen on the page, which makes the tab's body anew.
void anotherSettingsCampus(testing::DemoSession& session, QWidget* page)
{
    const auto body = [page]() -> QWidget* {
        for (QWidget* widget : page->findChildren<QWidget*>())
            if (widget->objectName().startsWith("body-") && widget->isVisible())
                return widget;
        return nullptr;
    };
    QTRY_VERIFY(body());
    const QPointer<QWidget> before = body();
    auto* campus = page->findChild<PickDropdown*>("campus");
    QVERIFY(campus);
    nextChoice(campus->comboBox());
    QTRY_VERIFY(!before && body());
    QVERIFY(session.settle());
}

// Configurations: a value of the tab shown changed and saved; the tab is read again and its
// form drawn anew from the answer.
void saveASettingsTab(testing::DemoSession& session, QWidget* page)
{
    SettingsFormTab* tab = nullptr;
    const auto shownTab = [page]() -> SettingsFormTab* {
        for (SettingsFormTab* each : page->findChildren<SettingsFormTab*>())
            if (each->isVisible() && each->isLoaded())
                return each;
        return nullptr;
    };
    QTRY_VERIFY((tab = shownTab()));
    QPointer<QLineEdit> line;
    for (AppTextField* field : tab->card()->findChildren<AppTextField*>())
        if (field->isVisible() && field->lineEdit()->isEnabled()) {
            line = field->lineEdit();
            break;
        }
    QVERIFY(line);
    line->setFocus();
    QTest::keyClicks(line, "1");
    QVERIFY(UnsavedEdits::in(page));
    const auto saves = session.server->requestsTo("PUT", adminPath("settings/" + tab->tab().toUtf8())).size();
    QTest::mouseClick(tab->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(session.server->requestsTo("PUT", adminPath("settings/" + tab->tab().toUtf8())).size(), saves + 1);
    QTRY_VERIFY(!line);
    QTRY_VERIFY(tab->isLoaded() && tab->saveButton()->isEnabled());
}

// Pay Slip: the slip of an employee shown, then Show pressed again; the slip's card is made anew.
void showAPaySlipAgain(testing::DemoSession&, QWidget* page)
{
    auto* screen = qobject_cast<PaySlipScreen*>(page);
    QVERIFY(screen);
    QTRY_VERIFY(screen->slip() && screen->editor()->isLoaded());
    Card* card = nullptr;
    QTRY_VERIFY((card = screen->findChild<Card*>("slip")) && card->isVisible());
    const QPointer<Card> before = card;
    QPushButton* show = buttonOn(page, "Show");
    QVERIFY(show);
    QTest::mouseClick(show, Qt::LeftButton);
    QTRY_VERIFY(!before);
    QTRY_VERIFY(screen->slip() && screen->editor()->isLoaded());
    QTRY_VERIFY(screen->findChild<Card*>("slip") && screen->findChild<Card*>("slip")->isVisible());
}

// Users: a new login entered and saved; the form starts again empty and the list of users is
// read again.
void addAUser(testing::DemoSession& session, QWidget* page)
{
    auto* screen = qobject_cast<UsersScreen*>(page);
    QVERIFY(screen);
    QTRY_VERIFY(screen->isLookupDone() && !screen->loadError());
    chooseFirst(screen->findChild<AppDropdown*>("role"));
    for (const auto& [key, text] : {std::pair{"email", "office.two@greenvalley.example"}, std::pair{"userName", "office.two"},
                                    std::pair{"password", "Secret-2026"}, std::pair{"confirmPassword", "Secret-2026"}}) {
        auto* field = screen->findChild<AppTextField*>(key);
        QVERIFY(field);
        field->lineEdit()->setFocus();
        QTest::keyClicks(field->lineEdit(), text);
    }
    QVERIFY(UnsavedEdits::in(page));
    auto* save = screen->findChild<QPushButton*>("usersSave");
    QVERIFY(save);
    const auto reads = session.server->requestsTo("GET", adminPath("users")).size();
    QTest::mouseClick(save, Qt::LeftButton);
    QTRY_COMPARE(session.server->requestsTo("POST", adminPath("users")).size(), 1);
    QTRY_VERIFY(session.server->requestsTo("GET", adminPath("users")).size() > reads);
    QTRY_VERIFY(save->isEnabled());
    QCOMPARE(screen->findChild<AppTextField*>("userName")->text(), QString());
}

// School Calendar: the next month read; its days are drawn anew.
void nextCalendarMonth(testing::DemoSession&, QWidget* page)
{
    const auto firstDay = [page]() -> QWidget* {
        for (QWidget* day : page->findChildren<QWidget*>("day-1"))
            if (day->isVisible())
                return day;
        return nullptr;
    };
    QTRY_VERIFY(firstDay());
    const QPointer<QWidget> before = firstDay();
    auto* next = page->findChild<QToolButton*>("nextMonth");
    QVERIFY(next);
    QTest::mouseClick(next, Qt::LeftButton);
    QTRY_VERIFY(!before);
    QTRY_VERIFY(firstDay());
}

// Advance Fee: a student's open months of next year looked up, then looked up again; the
// months are read and drawn anew.
void lookUpAdvanceMonthsAgain(testing::DemoSession&, QWidget* page)
{
    auto* screen = qobject_cast<AdvanceFeeScreen*>(page);
    QVERIFY(screen);
    auto* reg = screen->findChild<AppTextField*>("regNo");
    auto* year = screen->findChild<PickDropdown*>("year");
    QVERIFY(reg && year);
    QTRY_VERIFY(reg->isVisible() && reg->lineEdit()->isEnabled());
    // Next year has months still open whatever today is.
    nextChoice(year->comboBox());
    reg->lineEdit()->setFocus();
    QTest::keyClicks(reg->lineEdit(), QString::fromUtf8(demo::studentList().first().registrationNo));
    QTest::keyClick(reg->lineEdit(), Qt::Key_Return);
    const auto firstMonth = [screen]() -> QPushButton* {
        for (QPushButton* chip : screen->findChildren<QPushButton*>())
            if (chip->objectName().startsWith("month-") && chip->isVisible())
                return chip;
        return nullptr;
    };
    QTRY_VERIFY(screen->student() && firstMonth());
    const QPointer<QPushButton> before = firstMonth();
    QTest::keyClick(reg->lineEdit(), Qt::Key_Return);
    QTRY_VERIFY(!before);
    QTRY_VERIFY(!screen->isBusy() && screen->student() && firstMonth());
}

// Edit Employee Monthly Salary: a salary shown, then Search pressed for its employee's code; the
// employee's and the salary's cards are made anew.
void searchASalaryAgain(testing::DemoSession&, QWidget* page)
{
    const auto shownName = [page]() -> QLabel* {
        auto* name = page->findChild<QLabel*>("employeeName");
        return name && name->isVisible() && !name->text().isEmpty() ? name : nullptr;
    };
    QTRY_VERIFY(shownName());
    const QPointer<QLabel> before = shownName();
    auto* code = page->findChild<AppTextField*>("code");
    QVERIFY(code);
    QTRY_VERIFY(!code->text().isEmpty());
    auto* search = page->findChild<QPushButton*>("search");
    QVERIFY(search);
    QTRY_VERIFY(search->isEnabled());
    QTest::mouseClick(search, Qt::LeftButton);
    QTRY_VERIFY(!before);
    QTRY_VERIFY(shownName());
}

// Search Student by Contact: a parent's mobile searched, then searched again; the students found
// are drawn anew.
void searchAContactAgain(testing::DemoSession&, QWidget* page)
{
    const demo::DemoStudent& student = demo::studentList().first();
    auto* screen = qobject_cast<ContactSearchScreen*>(page);
    if (!screen)
        screen = page->findChild<ContactSearchScreen*>();
    QVERIFY(screen);
    auto* field = page->findChild<AppTextField*>();
    QVERIFY(field);
    QTRY_VERIFY(field->isVisible() && field->lineEdit()->isEnabled());
    field->lineEdit()->setFocus();
    QTest::keyClicks(field->lineEdit(), QString::fromUtf8(student.mobile));
    QPushButton* search = buttonOn(page, "Search");
    QVERIFY(search);
    const QString name = QString::fromUtf8(student.name);
    // The student's name, drawn as a link in its row.
    const auto named = [screen, name] {
        for (const AdaptiveRow& row : screen->resultsTable()->rows())
            if (row.cells.size() > 1 && !row.cells[1].actions.empty() && row.cells[1].actions.front().label == name)
                return true;
        return false;
    };
    QTest::mouseClick(search, Qt::LeftButton);
    QTRY_VERIFY(named());
    QTRY_VERIFY(search->isEnabled());
    QTest::mouseClick(search, Qt::LeftButton);
    QVERIFY(screen->isBusy());
    QTRY_VERIFY(!screen->isBusy() && named() && search->isEnabled());
}

// Salary Payments: a payment of the amount the school proposes, with a voucher, saved; the form
// empties for the next payment, whose amount is asked again.
void payASalary(testing::DemoSession& session, QWidget* page)
{
    auto* screen = qobject_cast<SalaryPaymentScreen*>(page);
    QVERIFY(screen);
    QTRY_VERIFY(screen->saveButton() && screen->saveButton()->isEnabled());
    QLineEdit* voucher = recordField(page, "voucherNo");
    QVERIFY(voucher);
    voucher->setFocus();
    QTest::keyClicks(voucher, "PV-77");
    QVERIFY(UnsavedEdits::in(page));
    QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(session.server->requestsTo("POST", adminPath("payroll/payments")).size(), 1);
    QTRY_VERIFY(recordField(page, "voucherNo")->text().isEmpty());
    // The amount of the next payment asked: none is left for this employee and month.
    QVERIFY(session.settle());
}

// Salary Payments: a voucher typed, then "New"; the form is made anew, empty.
void startANewPayment(testing::DemoSession&, QWidget* page)
{
    auto* screen = qobject_cast<SalaryPaymentScreen*>(page);
    QVERIFY(screen);
    QTRY_VERIFY(screen->saveButton() && screen->saveButton()->isEnabled());
    const QPointer<QLineEdit> voucher = recordField(page, "voucherNo");
    QVERIFY(voucher);
    voucher->setFocus();
    QTest::keyClicks(voucher, "PV-78");
    QVERIFY(UnsavedEdits::in(page));
    auto* fresh = page->findChild<QPushButton*>("new");
    QVERIFY(fresh);
    QTest::mouseClick(fresh, Qt::LeftButton);
    QTRY_VERIFY(!voucher);
    QTRY_VERIFY(recordField(page, "voucherNo") && recordField(page, "voucherNo")->isVisible());
    QCOMPARE(recordField(page, "voucherNo")->text(), QString());
}

// Student Details: "Edit", the name changed and saved on the form; back on the student, whose
// details are read again and drawn anew.
void editAStudent(testing::DemoSession& session, QWidget* page)
{
    QPushButton* edit = nullptr;
    QTRY_VERIFY((edit = buttonOn(page, "Edit")) && edit->isEnabled());
    const QPointer<QPushButton> before = edit;
    QTest::mouseClick(edit, Qt::LeftButton);
    StudentFormScreen* form = nullptr;
    QTRY_VERIFY((form = qobject_cast<StudentFormScreen*>(session.screen())) && form->form()
                && form->form()->field("name") && form->form()->field("name")->isVisible());
    QLineEdit* name = form->form()->field("name")->lineEdit();
    name->setFocus();
    QTest::keyClicks(name, " Khan");
    QTest::mouseClick(form->form()->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(session.screen(), page);
    QTRY_VERIFY(!before);
    QTRY_VERIFY(buttonOn(page, "Edit"));
}

// Edit Student Result: the first student's result in the first exam held, a mark changed and
// saved; the result is read again and its marks and remarks drawn anew.
void saveAStudentResult(testing::DemoSession& session, QWidget* page)
{
    QTRY_VERIFY(testing::chooseEveryCriterion(page) && testing::criteriaChosen(page));
    auto* reg = page->findChild<AppTextField*>("regNo");
    QVERIFY(reg);
    reg->lineEdit()->setFocus();
    QTest::keyClicks(reg->lineEdit(), QString::fromUtf8(demo::studentList().first().registrationNo));
    QTest::keyClick(reg->lineEdit(), Qt::Key_Return);
    QPointer<QLineEdit> marks;
    QTRY_VERIFY((marks = recordField(page, "Marks")) && marks->isVisible());
    marks->setFocus();
    marks->selectAll();
    QTest::keyClicks(marks, "41");
    QVERIFY(UnsavedEdits::in(page));
    QPushButton* save = buttonOn(page, "Save");
    QVERIFY(save);
    const auto reads = session.server->requestsTo("GET", adminPath("results/student")).size();
    QTest::mouseClick(save, Qt::LeftButton);
    QTRY_COMPARE(session.server->requestsTo("PUT", adminPath("results/student")).size(), 1);
    QTRY_VERIFY(session.server->requestsTo("GET", adminPath("results/student")).size() > reads);
    QTRY_VERIFY(!marks);
    QTRY_VERIFY(recordField(page, "Marks") && save->isEnabled());
    QCOMPARE(recordField(page, "Marks")->text(), QString("41"));
}

// A report: its criteria chosen, Search, then Search again; its output (a table, or the
// school's document in its viewer) is made anew.
void showAReportAgain(testing::DemoSession& session, QWidget* page)
{
    const auto output = [page]() -> QWidget* {
        for (QWidget* shown : page->findChildren<QWidget*>())
            if ((qobject_cast<ReportPdfView*>(shown) || qobject_cast<ReportGridTable*>(shown)) && shown->isVisible())
                return shown;
        return nullptr;
    };
    QTRY_VERIFY(testing::chooseEveryCriterion(page));
    QVERIFY(session.settle());
    const QList<QWidget*> searches = testing::searchesOn(page);
    QVERIFY(!searches.isEmpty());
    const QPointer<QWidget> search = searches.first();
    QTRY_VERIFY(search->isEnabled());
    QTest::mouseClick(search, Qt::LeftButton);
    QTRY_VERIFY(output());
    const QPointer<QWidget> before = output();
    QTRY_VERIFY(search && search->isEnabled());
    QTest::mouseClick(search, Qt::LeftButton);
    QTRY_VERIFY(!before);
    QTRY_VERIFY(output());
}

const Replacement kReplacements[] = {
    {"new admission, saved", "/students/new", admitAStudent},
    {"message by student, sent", "/messages", sendAMessage},
    {"school details, saved and read again", "/settings/school", saveTheSchool},
    {"employee, created", "/hr/employee/new", createAnEmployee},
    {"fee structure, another campus", "/fees/structure?campusId=1&classId=2", anotherFeeCampus},
    {"configurations, another campus", "/settings", anotherSettingsCampus},
    {"student attendance, scanned", "/attendance/student", scanAStudent},
    {"configurations, saved and read again", "/settings", saveASettingsTab},
    {"pay slip, shown again", "/hr/payslips?employee=1", showAPaySlipAgain},
    {"salary of a month, searched again", "/hr/salary-register/1202601", searchASalaryAgain},
    {"advance fee, looked up again", "/fees/advance", lookUpAdvanceMonthsAgain},
    {"users, a login added", "/users", addAUser},
    {"search by contact, searched again", "/students/contact", searchAContactAgain},
    {"school calendar, next month", "/schedules", nextCalendarMonth},

    {"salary payment, saved", "/hr/payment", payASalary},
    {"salary payment, new", "/hr/payment", startANewPayment},
    {"student details, edited and read again", "/students/1", editAStudent},
    {"student result, saved and read again", "/results/student", saveAStudentResult},
    {"report as a table, shown again", "/reports/view?key=AdminReports/DailyCashReport", showAReportAgain},
    {"report as a document, shown again", "/reports/view?key=AdminReports/IncomeMap", showAReportAgain},
};

// The pages of the demo school's menu, each once (two entries may open one page), but the
// dashboard, which the way out leads to.
QList<QString> menuPagesToLeave()
{
    QList<QString> pages;
    for (const QString& location : testing::demoMenuPaths())
        if (location != QLatin1String("/") && !pages.contains(location))
            pages << location;
    return pages;
}

// How a user leaves a page with a held save.
enum class WayOut { Menu, WindowCampus };

}  // namespace

Q_DECLARE_METATYPE(WayOut)

class LeavingAfterSaveTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::DemoSession> session;

    AdminApp* root() const { return session->root.get(); }
    AdminFrame* frame() const
    {
        AdminShell* shell = session->shell();
        return shell ? qobject_cast<AdminFrame*>(shell->frame()) : nullptr;
    }

    ConfirmPrompt* prompt() const
    {
        for (ConfirmPrompt* prompt : root()->window()->findChildren<ConfirmPrompt*>())
            if (prompt->isVisible())
                return prompt;
        return nullptr;
    }

    QAbstractButton* dashboardEntry() const
    {
        for (QAbstractButton* row : frame()->navMenu()->findChildren<QAbstractButton*>())
            if (row->objectName().startsWith("menu-/-") && row->isVisible())
                return row;
        return nullptr;
    }

    // Opens the page as the menu does, once it has loaded.
    QWidget* open(const QString& location)
    {
        if (!session->open(location))
            return nullptr;
        return session->screen();
    }

    // Leaves through the side menu at once: the dashboard opens, and nothing asks about unsaved
    // work, then or once the page has gone.
    void leaveAtOnce()
    {
        // The page itself, or the one opened anew in its place.
        const QPointer<QWidget> page = session->screen();
        QVERIFY(page);
        QVERIFY(!UnsavedEdits::asksBeforeLeaving(page));

        leaveThrough(WayOut::Menu);
        QCOMPARE(root()->router()->location().toString(), QString("/"));
        QVERIFY(!prompt());
        QTRY_VERIFY(!page);
        QVERIFY(session->settle());
        QVERIFY(!prompt());
    }

    void leaveThrough(WayOut way)
    {
        if (way == WayOut::Menu) {
            QVERIFY(dashboardEntry());
            QTest::mouseClick(dashboardEntry(), Qt::LeftButton);
            return;
        }
        nextChoice(frame()->campusSelect());
    }

private slots:
    void initTestCase()
    {
        zorvane::testing::installTestTheme();
        zorvane::testing::quickSnacks();
    }
    void cleanupTestCase() { session.reset(); }
    void init() { QVERIFY(testing::DemoSession::keptFor(session, {1440, 900}, true)); }
    void cleanup() { testing::DemoSession::endRow(session); }

    // What the page showed was replaced, and the user leaves at once through the side menu: the
    // dashboard opens, and nothing asks about unsaved work.
    void leavingRightAfterAReplacementAsksNothing_data()
    {
        QTest::addColumn<int>("entry");
        int entry = 0;
        for (const Replacement& row : kReplacements)
            QTest::newRow(row.name) << entry++;
    }
    void leavingRightAfterAReplacementAsksNothing()
    {
        QFETCH(int, entry);
        const Replacement& row = kReplacements[entry];
        QWidget* opened = open(row.location);
        QVERIFY(opened);
        row.replace(*session, opened);
        if (QTest::currentTestFailed())
            return;
        leaveAtOnce();
    }

    // Every page of the menu, and the pages another page opens, left at once right after each
    // replacement that asks nothing of the page's own fields: another campus chosen in the
    // window's selector, which opens the page anew for it; then, on a page that searches, its
    // criteria chosen as a user does and its own Search pressed, then pressed again, which
    // reads what it shows again and draws it anew.
    void leavingRightAfterEachReplacementAsksNothing_data()
    {
        QTest::addColumn<QString>("location");
        for (const QString& location : menuPagesToLeave())
            QTest::newRow(qPrintable(location)) << location;
        for (const QString& location : testing::pagesOpenedFromPages())
            QTest::newRow(qPrintable(location)) << location;
    }
    void leavingRightAfterEachReplacementAsksNothing()
    {
        QFETCH(QString, location);
        QWidget* opened = open(location);
        QVERIFY(opened);
        anotherWindowCampus(*session, opened);
        if (QTest::currentTestFailed())
            return;
        leaveAtOnce();
        if (QTest::currentTestFailed())
            return;

        QWidget* page = open(location);
        QVERIFY(page);
        const QList<QWidget*> searches = testing::searchesOn(page);
        if (searches.isEmpty())
            return;
        const QPointer<QWidget> search = searches.first();
        (void)QTest::qWaitFor([page] { return testing::chooseEveryCriterion(page); }, 5000);
        QVERIFY(session->settle());
        for (int press = 0; press < 2; ++press) {
            QTRY_VERIFY(search && search->isVisible() && search->isEnabled());
            QTest::mouseClick(search, Qt::LeftButton);
            QVERIFY(session->settle());
        }
        leaveAtOnce();
    }

    // The school booked the save, and its answer was lost: the save is held. Leaving says the
    // save may already be booked, never "Discard changes?"; "Cancel" stays, with the keyboard on
    // "Reload and check"; "Leave anyway" goes.
    void leavingAHeldSaveSaysItMayBeBooked_data()
    {
        QTest::addColumn<WayOut>("way");
        QTest::newRow("side menu") << WayOut::Menu;
        QTest::newRow("window's campus") << WayOut::WindowCampus;
    }
    void leavingAHeldSaveSaysItMayBeBooked()
    {
        QFETCH(WayOut, way);
        const QPointer<QWidget> page = open("/settings/school");
        QVERIFY(page);
        QLineEdit* name = nullptr;
        QTRY_VERIFY((name = recordField(page, "companyName")) && name->isVisible() && !name->text().isEmpty());
        name->setFocus();
        QTest::keyClicks(name, " School");
        session->relay->loseNext("PUT", adminPath("school"), testing::SaveRelay::Loss::BrokenAfterSending);
        QPushButton* save = buttonOn(page, "Save");
        QVERIFY(save);
        QTest::mouseClick(save, Qt::LeftButton);
        QPushButton* check = nullptr;
        QTRY_VERIFY((check = heldSaveButton(page)) && check->isVisible());
        QTRY_VERIFY(session->relay->lostAnswerStatus() && *session->relay->lostAnswerStatus() < 300);
        QVERIFY(!UnsavedEdits::in(page));
        const QString campus = frame()->campusSelect()->currentText();

        leaveThrough(way);
        ConfirmPrompt* question = nullptr;
        QTRY_VERIFY((question = prompt()));
        QCOMPARE(question->titleLabel()->text(), QString("Leave before checking?"));
        QCOMPARE(question->messageLabel()->text(),
                 QString("The school may already have booked the last save: its answer did not come. Choose "
                         "\"Reload and check\" to find out before entering it again."));
        QCOMPARE(question->confirmButton()->text(), QString("Leave anyway"));
        QTest::mouseClick(question->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!prompt() && !root()->router()->isAsking());
        QCOMPARE(session->screen(), page.data());
        QCOMPARE(root()->router()->location().toString(), QString("/settings/school"));
        QTRY_COMPARE(frame()->campusSelect()->currentText(), campus);
        QCOMPARE(heldSaveButton(page), check);
        QTRY_COMPARE(QApplication::focusWidget(), check);

        leaveThrough(way);
        QTRY_VERIFY((question = prompt()));
        QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(!page);
        if (way == WayOut::Menu)
            QCOMPARE(root()->router()->location().toString(), QString("/"));
        else
            QTRY_VERIFY(frame()->campusSelect()->currentText() != campus);
        QVERIFY(session->settle());
        QVERIFY(!prompt());
        // Booked once, and nothing was sent again.
        QCOMPARE(session->server->requestsTo("PUT", adminPath("school")).size(), 1);
    }
};

QTEST_MAIN(LeavingAfterSaveTest)
#include "tst_leaving_after_save.moc"
