// Saves whose answer is lost after the school booked them, against the demo school behind a
// relay (support/save_relay.h) that passes the save on and then loses the answer: the
// connection broken, a front's 502, 504 or 524 page, no answer within the limit, an answer cut
// short. The page says it may or may not have been saved and holds it; "Reload and check" says
// which it was. Booked: said, the work leaves as after an answered save, and pressing what the
// page then offers books nothing more. Not booked (the relay dropped the request before the
// school): said, and Save comes back with the work, which then books once. Where the page's
// read cannot show it, the save stays held and the page says so.
//
// And work typed or added while a save runs, its answer held in the relay: either the page's
// fields stood still meanwhile, or what was typed is still on screen once the save has ended
// and counts as unsaved, so that leaving asks "Discard changes?" first.
#include "core/endpoints/hr_api.h"
#include "core/endpoints/settings_api.h"
#include "core/http/api_client.h"
#include "core/models/money.h"
#include "core/models/json_values.h"
#include "features/admin/accounts/bank_reconciliation_screen.h"
#include "features/admin/accounts/line_grid_form.h"
#include "features/admin/accounts/voucher_form_screen.h"
#include "features/admin/attendance/scan_attendance_screen.h"
#include "features/admin/attendance/staff_short_leave_screen.h"
#include "features/admin/calendar/school_calendar_screen.h"
#include "features/admin/calendar/weekly_holiday_screen.h"
#include "features/admin/employees/employee_form_screen.h"
#include "features/admin/exams/new_exam_helds_screen.h"
#include "features/admin/fees/advance_fee_screen.h"
#include "features/admin/fees/class_fee_screen.h"
#include "features/admin/fees/extra_fee_screen.h"
#include "features/admin/fees/fee_slip_screen.h"
#include "features/admin/fees/receive_by_student_screen.h"
#include "features/admin/fees/receive_fee_screen.h"
#include "features/admin/fees/transport_fee_screen.h"
#include "shared/admin_ui/fee_receipt_dialog.h"
#include "shared/admin_ui/criteria_picker.h"
#include "features/admin/messages/message_subscription_screen.h"
#include "features/admin/messages/send_by_student_screen.h"
#include "features/admin/messages/send_complaints_screen.h"
#include "features/admin/payroll/salary_setting_screen.h"
#include "features/admin/router.h"
#include "features/admin/salaries/bonus_deduction_screen.h"
#include "features/admin/settings/settings_common.h"
#include "features/admin/settings/settings_form_tab.h"
#include "features/admin/timetable/teacher_screens.h"
#include "features/admin/users/profile_screen.h"
#include "shared/admin_ui/adaptive_data_table.h"
#include "shared/admin_ui/cell_table_view.h"
#include "shared/admin_ui/chip_list.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_delete.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/table_cells.h"
#include "fake_server/demo/roster.h"
#include "shared/admin_ui/file_dialogs.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/record_fields.h"
#include "shared/admin_ui/record_form.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/save_merge.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/unsaved_edits.h"
#include "shared/admin_ui/campus_class_picker.h"
#include "shared/admin_ui/employee_selector.h"
#include "support/criteria_steps.h"
#include "support/demo_session.h"
#include "support/fake_file_dialogs.h"
#include "support/next_load.h"
#include "support/privilege_ticks.h"
#include "support/save_relay.h"
#include "support/task_result.h"
#include "support/test_theme.h"
#include "support/limit_after_arrival.h"
#include "support/messages_said.h"
#include "features/admin/held_saves/demo_page_steps.h"

#include <QComboBox>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDialog>
#include <QBuffer>
#include <QImage>
#include <QScopeGuard>
#include <QLineEdit>
#include <QMenu>
#include <QAbstractButton>
#include <QAction>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>

using namespace zorvane;
using namespace zorvane::fake;
using namespace zorvane::testing;
using namespace zorvane::held_test;

namespace {

// The steps' press, not the page fixture's of the same shape (any button of the text, at once).
using held_test::press;

QByteArray adminPath(const QByteArray& endpoint) { return QByteArray(FakeServer::adminPrefix) + endpoint; }

// Chooses a settings tab by clicking its chip where it is painted, as a user does.
void chooseSettingsTab(QWidget* page, const QString& id)
{
    ChipList* tabs = nullptr;
    QTRY_VERIFY((tabs = page->findChild<ChipList*>()) && tabs->isVisible() && tabs->rowOf(id) >= 0
                && !tabs->chipRect(tabs->rowOf(id)).isEmpty());
    QTest::mouseClick(tabs->viewport(), Qt::LeftButton, {}, tabs->chipRect(tabs->rowOf(id)).center());
}

// The text input of a form key or a field's object name.
QLineEdit* input(QWidget* page, const QString& key)
{
    for (RecordFields* fields : page->findChildren<RecordFields*>())
        if (AppTextField* field = fields->textField(key); field && field->lineEdit())
            return field->lineEdit();
    if (auto* field = page->findChild<AppTextField*>(key))
        return field->lineEdit();
    return nullptr;
}

void typeInto(QWidget* page, const QString& key, const QString& text)
{
    QLineEdit* edit = nullptr;
    QTRY_VERIFY2((edit = input(page, key)) && edit->isVisible() && edit->isEnabled(), qPrintable(key));
    QTest::keyClicks(edit, text);
}

QString typed(QWidget* page, const QString& key)
{
    QLineEdit* edit = input(page, key);
    return edit ? edit->text() : QStringLiteral("<no field>");
}

// What the school answers for `endpoint`, read through the session's client; an empty object
// when the read fails.
Json schoolRecord(DemoSession& session, const QString& endpoint, std::optional<QueryMap> query = std::nullopt)
{
    AdminApi api = session.shell()->context()->api();
    const auto read = runTask(api.getMap(endpoint, std::move(query)));
    return read.ok() ? *read.value : Json::object();
}

JsonRows schoolRows(DemoSession& session, const QString& endpoint, std::optional<QueryMap> query = std::nullopt)
{
    return rowsOf(schoolRecord(session, endpoint, std::move(query)), "items");
}

// 1,000 received from the first student of the school.
void receiveFee(QWidget* page)
{
    auto* screen = qobject_cast<ReceiveFeeScreen*>(page);
    QVERIFY(screen);
    QLineEdit* reg = input(page, "registrationNo");
    QLineEdit* amount = input(page, "receiveAmount");
    QVERIFY(reg && amount);
    QTest::keyClicks(reg, QString::fromUtf8(demo::studentList().first().registrationNo));
    QTest::keyClick(reg, Qt::Key_Return);
    // The card this lookup brings, with what the student owes.
    QTRY_VERIFY(screen->card()
                && asText(member(*screen->card(), "name")) == QString::fromUtf8(demo::studentList().first().name));
    QVERIFY(screen->isLoaded());
    amount->selectAll();
    QTest::keyClick(amount, Qt::Key_Backspace);
    QTest::keyClicks(amount, "1000");
    QTest::mouseClick(page->findChild<QPushButton*>("add"), Qt::LeftButton);
    QTRY_COMPARE(screen->rows().size(), 1);
    press(page, "Save");
}

// 500 received from the first student of the school, on the slips the amount reaches first.
void receiveFromStudent(QWidget* page)
{
    auto* screen = qobject_cast<ReceiveByStudentScreen*>(page);
    QVERIFY(screen);
    typeInto(page, "registrationNo", QString::fromUtf8(demo::studentList().first().registrationNo));
    QTest::keyClick(input(page, "registrationNo"), Qt::Key_Return);
    QTRY_VERIFY(!screen->slips().isEmpty());
    QLineEdit* amount = input(page, "receivedAmount");
    QVERIFY(amount);
    amount->selectAll();
    QTest::keyClicks(amount, "500");
    QTRY_COMPARE(screen->totalReceived().amount(), 500.0);
    press(page, "Save");
}

// The payments of 500 the school holds from the first student: what the student owes, in
// 500s, counted down.
qsizetype paymentsOfFirstStudent(DemoSession& session)
{
    const Json owed = schoolRecord(session, "fees/receivables",
                                   QueryMap{{"regNo", QString::fromUtf8(demo::studentList().first().registrationNo)}});
    return qsizetype(std::floor(-(asNum(member(owed, "balance")) + asNum(member(owed, "lateFee"))) / 500.0));
}

void addBonusLine(QWidget* page)
{
    auto* screen = qobject_cast<BonusDeductionScreen*>(page);
    QVERIFY(screen);
    QTRY_VERIFY(screen->lines().has_value());
    typeInto(page, "amount", "500");
    press(page, "Save");
}

void pick(QWidget* page, const QString& name, const QString& text)
{
    auto* drop = page->findChild<PickDropdown*>(name);
    QVERIFY(drop);
    int index = -1;
    QTRY_VERIFY((index = drop->comboBox()->findText(text)) >= 0);
    drop->comboBox()->setCurrentIndex(index);
    Q_EMIT drop->comboBox()->activated(index);
}

QString thisMonth() { return hrMonth(QDate::currentDate()); }

// An exam fee of 250 charged to the first slip of the month listed.
void chargeExtraFee(QWidget* page)
{
    auto* screen = qobject_cast<ExtraFeeScreen*>(page);
    QVERIFY(screen);
    QTRY_VERIFY(screen->picker() && screen->picker()->campusId().has_value());
    pick(page, "feeTypeId", "Exam Fee");
    QLineEdit* amount = input(page, "amount");
    QVERIFY(amount);
    amount->selectAll();
    QTest::keyClicks(amount, "250");
    QTest::mouseClick(page->findChild<QPushButton*>("search"), Qt::LeftButton);
    QTRY_VERIFY(screen->rows() && !screen->rows()->empty());
    auto* model = screen->table()->table()->tableView()->model();
    model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    QCOMPARE(screen->selected(), QList<int>{0});
    press(page, "Save");
}

// The exam fees of 250 the school holds on the month's slips.
qsizetype examFeesCharged(DemoSession& session)
{
    qsizetype lines = 0;
    for (const Json& slip : schoolRows(session, "fees/extra", QueryMap{{"campusId", "0"}, {"classId", "0"}, {"month", thisMonth()}}))
        for (const Json& line : rowsOf(schoolRecord(session, "fees/slips/" + asText(member(slip, "id"))), "lines"))
            lines += asText(member(line, "feeType")) == "Exam Fee" && asNum(member(line, "amount")) == 250 ? 1 : 0;
    return lines;
}

// The students whose slip of this month was deleted before the page opened: a generation
// over the month then makes theirs and leaves the others' as they stand.
QStringList& withoutSlips()
{
    static QStringList students;
    return students;
}

void deleteTwoSlips(DemoSession& session)
{
    withoutSlips().clear();
    const QList<AdminCampus> campuses = campusesOf(session.shell());
    QVERIFY(!campuses.isEmpty());
    const JsonRows slips = schoolRows(session, "fees/slips/monthly",
                                      QueryMap{{"campusId", QString::number(campuses.first().id)},
                                               {"classId", "-1"},
                                               {"month", thisMonth()}});
    QVERIFY(slips.size() > 2);
    AdminApi api = session.shell()->context()->api();
    for (std::size_t i = 0; i < 2; ++i) {
        QVERIFY(runTask(api.del("fees/slips/" + asText(member(slips.at(i), "id")))).ok());
        withoutSlips() << asText(member(slips.at(i), "registrationNo"));
    }
}

// This month's slips the school holds for the first student whose slip was deleted.
qsizetype slipsOfTheGap(DemoSession& session)
{
    qsizetype held = 0;
    for (const Json& slip : schoolRows(session, "fees/slips/student", QueryMap{{"regNo", withoutSlips().value(0)}}))
        held += asText(member(slip, "forMonth")).startsWith(thisMonth()) ? 1 : 0;
    return held;
}

bool listsTheGap(QWidget* page)
{
    const std::optional<JsonRows> slips = qobject_cast<FeeSlipScreen*>(page)->slips();
    if (!slips)
        return false;
    qsizetype found = 0;
    for (const Json& slip : *slips)
        found += withoutSlips().contains(asText(member(slip, "registrationNo"))) ? 1 : 0;
    return found == withoutSlips().size();
}

// A package of its own name, 1,200 on its first pay head.
void saveNewPackage(QWidget* page)
{
    typeInto(page, "name", "Night shift");
    // The first pay head's amount is drawn in its cell: a click there opens its field.
    GridTable* lines = nullptr;
    QTRY_VERIFY((lines = page->findChild<GridTable*>()) && lines->rowCount() > 0);
    QTableView* view = lines->table()->tableView();
    const QModelIndex amount = view->model()->index(0, 3);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(amount).center());
    QTRY_VERIFY(view->indexWidget(amount));
    typeInto(page, "amount", "1200");
    press(page, "Save");
}

// The packages the school holds under that name.
qsizetype nightShiftPackages(DemoSession& session)
{
    qsizetype named = 0;
    for (const Json& row : schoolRows(session, "payroll/packages", QueryMap{{"name", "Night shift"}, {"active", ""}}))
        named += asText(member(row, "name")) == "Night shift" ? 1 : 0;
    return named;
}

// Records filed through the session's client until the school's list of `endpoint` runs past
// its first page: a record then added lands on the second.
void fillFirstPage(DemoSession& session, const QString& endpoint, const std::function<Json(int n)>& record)
{
    AdminApi api = session.shell()->context()->api();
    for (int n = 1; asInt(member(schoolRecord(session, endpoint, QueryMap{{"page", "1"}, {"pageSize", "15"}}), "total")) <= 15; ++n)
        QVERIFY(runTask(api.post(endpoint, record(n))).ok());
}

// The records of `endpoint` that the school holds under `name` in `key`, on every page.
qsizetype namedOnEveryPage(DemoSession& session, const QString& endpoint, const char* key, const QString& name)
{
    qsizetype named = 0;
    for (const Json& row : schoolRows(session, endpoint, QueryMap{{"page", "1"}, {"pageSize", "500"}}))
        named += asText(member(row, key)) == name ? 1 : 0;
    return named;
}

// The third class of the campus chosen, put under the senior fee group: the one it has not.
qint64 linkedClass = 0;
void linkClassToSeniorFees(QWidget* page)
{
    auto* screen = qobject_cast<ClassFeeScreen*>(page);
    QVERIFY(screen);
    QTRY_VERIFY(screen->picker() && screen->picker()->lookups() && screen->rows());
    PickDropdown* classes = screen->picker()->classDrop();
    QTRY_VERIFY(classes->comboBox()->count() > 2);
    classes->comboBox()->setCurrentIndex(2);
    Q_EMIT classes->comboBox()->activated(2);
    linkedClass = classes->items().at(2).first;
    pick(page, "feeGroupId", "Senior");
    press(page, "Save");
}

// Whether the page's list shows that class under the senior fee group.
bool listsSeniorLink(QWidget* page)
{
    for (const Json& row : qobject_cast<ClassFeeScreen*>(page)->rows().value_or(JsonRows{}))
        if (asInt(member(row, "classId")) == linkedClass && asText(member(row, "feeGroupName")) == "Senior")
            return true;
    return false;
}

void setFare(QWidget* page)
{
    auto* screen = qobject_cast<TransportFeeScreen*>(page);
    QVERIFY(screen);
    QTRY_VERIFY(screen->campus() && !screen->stops().isEmpty());
    typeInto(page, "fare", "1800");
    press(page, "Save");
}

// An exam held of the first exam for this month, with the rules as they stand.
void createExamHeld(QWidget* page)
{
    auto* screen = qobject_cast<NewExamHeldsScreen*>(page);
    QVERIFY(screen);
    pickFirst(page, "examId");
    QTRY_VERIFY(screen->listedCampus().has_value() && screen->lines().has_value());
    press(page, "Create");
}

// Whether the list of exams held shows one of the exam chosen for this month.
bool listsExamHeld(QWidget* page)
{
    auto* screen = qobject_cast<NewExamHeldsScreen*>(page);
    const std::optional<JsonRows> lines = screen->lines();
    const QDate month(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    const qint64 exam = screen->examDrop()->items().value(0).first;  // the first, as chosen
    for (const Json& line : lines.value_or(JsonRows{}))
        if (asInt(member(line, "examId")) == exam && asText(member(line, "entryDate")).left(10) == month.toString(Qt::ISODate))
            return true;
    return false;
}

// The teacher last chosen for the first subject, and whether the list shows it there.
qint64 chosenTeacher = 0;
bool listsChosenTeacher(QWidget* page)
{
    const std::optional<JsonRows>& rows = qobject_cast<TeachingSubjectScreen*>(page)->rows();
    return rows && !rows->empty() && asInt(member(rows->front(), "staffId")) == chosenTeacher;
}

// Another teacher for the first subject of the first class-section, through its Edit and the
// staff picker.
void assignSubjectTeacher(QWidget* page)
{
    auto* screen = qobject_cast<TeachingSubjectScreen*>(page);
    QVERIFY(screen);
    if (!screen->rows()) {
        QTRY_VERIFY(([page] {
            while (chooseFirstCriterion(page)) {
            }
            for (CriteriaPicker* picker : page->findChildren<CriteriaPicker*>())
                for (QComboBox* box : picker->findChildren<QComboBox*>())
                    if (box->isVisible() && (box->count() == 0 || box->currentIndex() < 0))
                        return false;
            return true;
        }()));
        press(page, "Search");
        QTRY_VERIFY(screen->rows() && !screen->rows()->empty());
    }
    const qint64 current = asInt(member(screen->rows()->front(), "staffId"));
    auto* view = page->findChild<GridTable*>()->table()->tableView();
    QTRY_VERIFY(view && !view->actionRect(0, 3, 0).isNull());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->actionRect(0, 3, 0).center());
    EmployeePickDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = page->window()->findChild<EmployeePickDialog*>()) && dialog->isVisible());
    const PickDropdown::Items items = dialog->drop()->items();
    for (int i = 0; i < items.size(); ++i)
        if (items[i].first != current && items[i].first > 0) {
            chosenTeacher = items[i].first;
            QComboBox* box = dialog->drop()->comboBox();
            const int at = box->findText(items[i].second);
            box->setCurrentIndex(at);
            Q_EMIT box->activated(at);
            break;
        }
    QVERIFY(chosenTeacher != current);
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
}

void changePassword(QWidget* page)
{
    typeInto(page, "currentPassword", "admin");
    typeInto(page, "password", "secret7");
    typeInto(page, "confirmPassword", "secret7");
    QTest::mouseClick(page->findChild<QPushButton*>("passwordSave"), Qt::LeftButton);
}

// The month's salary setting: the first employee of the first campus's roster, and the active
// package the page does not preselect for them, chosen in `first` from what the school holds.
qint64 settingEmployee = 0;
qint64 settingPackage = 0;

qint64 firstCampusOf(DemoSession& session)
{
    const QList<AdminCampus> campuses = campusesOf(session.shell());
    return campuses.isEmpty() ? 0 : campuses.first().id;
}

void chooseAnotherPackage(DemoSession& session)
{
    const JsonRows roster = schoolRows(session, "payroll/run",
                                       QueryMap{{"month", thisMonth()}, {"campusId", QString::number(firstCampusOf(session))}});
    const JsonRows packages = schoolRows(session, "payroll/packages", QueryMap{{"name", ""}, {"active", "Yes"}});
    QVERIFY(!roster.empty() && packages.size() > 1);
    settingEmployee = asInt(member(roster.front(), "employeeId"));
    const std::optional<qint64> preselected = preselectedPackage(roster.front(), packages);
    settingPackage = 0;
    for (const Json& package : packages)
        if (const qint64 id = asInt(member(package, "id")); id != preselected && settingPackage == 0)
            settingPackage = id;
    QVERIFY(settingPackage != 0);
}

// That package chosen in the employee's row, through its drop-down, then Save.
void setAnotherPackage(QWidget* page)
{
    auto* screen = qobject_cast<SalarySettingScreen*>(page);
    QVERIFY(screen);
    QTRY_VERIFY(screen->roster() && !screen->roster()->empty() && screen->sheet()->editor()->isLoaded());
    QCOMPARE(screen->choices().first().first, settingEmployee);
    tables::CellTableView* view = page->findChild<GridTable*>()->table()->tableView();
    const QModelIndex cell = view->model()->index(0, 4);
    view->scrollTo(cell);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
    PickDropdown* drop = nullptr;
    QTRY_VERIFY((drop = qobject_cast<PickDropdown*>(view->indexWidget(cell))));
    QComboBox* box = drop->comboBox();
    int at = -1;
    for (int i = 0; i < drop->items().size(); ++i)
        if (drop->items().at(i).first == settingPackage)
            at = box->findText(drop->items().at(i).second);
    QVERIFY(at >= 0);
    box->setCurrentIndex(at);
    Q_EMIT box->activated(at);
    QTRY_COMPARE(screen->choices().first().second, std::optional<qint64>(settingPackage));
    press(page, "Save");
}

bool showsAnotherPackage(QWidget* page)
{
    auto* screen = qobject_cast<SalarySettingScreen*>(page);
    return !screen->isSaving() && !screen->choices().isEmpty() && screen->choices().first().first == settingEmployee
           && screen->choices().first().second == settingPackage;
}

// Whether the school pays the employee by that package this month (1) or not (0).
qsizetype onAnotherPackage(DemoSession& session)
{
    qsizetype held = 0;
    for (const Json& row : schoolRows(session, "payroll/run",
                                      QueryMap{{"month", thisMonth()}, {"campusId", QString::number(firstCampusOf(session))}}))
        held += asInt(member(row, "employeeId")) == settingEmployee && asInt(member(row, "packageId")) == settingPackage ? 1 : 0;
    return held;
}

// Another user's choice for the second employee of the roster: a package the page did not
// preselect for them.
qint64 otherEmployee = 0;
qint64 otherPackage = 0;
void anotherUserSetsAPackage(DemoSession& session)
{
    const JsonRows roster = schoolRows(session, "payroll/run",
                                       QueryMap{{"month", thisMonth()}, {"campusId", QString::number(firstCampusOf(session))}});
    const JsonRows packages = schoolRows(session, "payroll/packages", QueryMap{{"name", ""}, {"active", "Yes"}});
    QVERIFY(roster.size() > 1 && packages.size() > 1);
    otherEmployee = asInt(member(roster.at(1), "employeeId"));
    const std::optional<qint64> preselected = preselectedPackage(roster.at(1), packages);
    otherPackage = 0;
    for (const Json& package : packages)
        if (const qint64 id = asInt(member(package, "id")); id != preselected && otherPackage == 0)
            otherPackage = id;
    AdminApi api = session.shell()->context()->api();
    QVERIFY(runTask(api.post("payroll/run", Json{{"month", thisMonth().toStdString()},
                                                  {"entries", Json::array({{{"employeeId", otherEmployee},
                                                                            {"packageId", otherPackage}}})}}))
                .ok());
}

bool holdsBothPackages(DemoSession& session)
{
    bool mine = false;
    bool theirs = false;
    for (const Json& row : schoolRows(session, "payroll/run",
                                      QueryMap{{"month", thisMonth()}, {"campusId", QString::number(firstCampusOf(session))}})) {
        const qint64 employee = asInt(member(row, "employeeId"));
        mine = mine || (employee == settingEmployee && asInt(member(row, "packageId")) == settingPackage);
        theirs = theirs || (employee == otherEmployee && asInt(member(row, "packageId")) == otherPackage);
    }
    return mine && theirs;
}

// Bank reconciliation: the posting whose statement date is recorded or cleared, chosen in
// `first` as the first the page will list, and the day recorded for it, which no posting of
// the school carries.
qint64 statementPosting = 0;
QDate statementDay() { return FieldClock::today().addDays(-1); }

// The postings of the first bank account in the page's first dates, as the school lists them
// under `status`.
JsonRows postingsUnder(DemoSession& session, const QString& status)
{
    const JsonRows banks = rowsOf(schoolRecord(session, "accounts/lookups"), "banks");
    if (banks.empty())
        return {};
    return schoolRows(session, "accounts/bank-reconciliation",
                      QueryMap{{"bankAccount", asText(member(banks.front(), "id"))},
                               {"status", status},
                               {"dateFrom", ymd(FieldClock::today().addDays(-30))},
                               {"dateTo", ymd(FieldClock::today())}});
}

void firstPostingUnder(DemoSession& session, const QString& status)
{
    const JsonRows postings = postingsUnder(session, status);
    QVERIFY(!postings.empty());
    statementPosting = asInt(member(postings.front(), "ledgerPostingId"));
}

// Another user's statement date, two days back, for the second unreconciled posting the page
// lists, recorded once the page has read it.
qint64 otherPosting = 0;
QDate otherStatementDay() { return FieldClock::today().addDays(-2); }
void anotherUserRecordsADate(DemoSession& session)
{
    auto* screen = qobject_cast<BankReconciliationScreen*>(session.screen());
    QVERIFY(screen && screen->rows().size() > 1);
    otherPosting = asInt(member(screen->rows().at(1), "ledgerPostingId"));
    AdminApi api = session.shell()->context()->api();
    QVERIFY(runTask(api.post("accounts/bank-reconciliation",
                             Json{{"items", Json::array({{{"ledgerPostingId", otherPosting},
                                                         {"statementDate", ymd(otherStatementDay()).toStdString()}}})}}))
                .ok());
}

bool holdsBothDates(DemoSession& session)
{
    bool mine = false;
    bool theirs = false;
    for (const Json& row : postingsUnder(session, "Reconciled")) {
        const qint64 posting = asInt(member(row, "ledgerPostingId"));
        const std::optional<QDate> day = writtenDay(member(row, "statementDate"));
        mine = mine || (posting == statementPosting && day == statementDay());
        theirs = theirs || (posting == otherPosting && day == otherStatementDay());
    }
    return mine && theirs;
}

// Presses a button of a line's statement date: 0 the calendar, 1 "Clear".
void pressStatementButton(QWidget* page, int row, int action)
{
    tables::CellTableView* view = page->findChild<GridTable*>()->table()->tableView();
    QTRY_VERIFY(view->model()->rowCount() > row);
    view->scrollTo(view->model()->index(row, 9));
    QTRY_VERIFY(!view->actionRect(row, 9, action).isNull());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->actionRect(row, 9, action).center());
}

// The unreconciled postings searched.
void listUnreconciled(QWidget* page)
{
    auto* screen = qobject_cast<BankReconciliationScreen*>(page);
    QVERIFY(screen);
    QTRY_VERIFY(!screen->rows().empty() && !screen->isBusy());
    auto* status = page->findChild<AppDropdown*>("status");
    QVERIFY(status);
    const int unreconciled = status->comboBox()->findText("Unreconciled");
    QVERIFY(unreconciled >= 0);
    status->comboBox()->setCurrentIndex(unreconciled);
    Q_EMIT status->comboBox()->activated(unreconciled);
    NextLoad searched(page);
    press(page, "Search");
    QTRY_VERIFY(searched.ended() && !screen->isBusy());
    QVERIFY(!screen->rows().empty());
}

// The first unreconciled posting given yesterday's statement date through the calendar, then
// Save (searched first, unless they are listed already).
void recordStatementDate(QWidget* page)
{
    auto* screen = qobject_cast<BankReconciliationScreen*>(page);
    QVERIFY(screen);
    if (page->findChild<AppDropdown*>("status")->comboBox()->currentText() != "Unreconciled")
        listUnreconciled(page);
    QCOMPARE(asInt(member(screen->rows().front(), "ledgerPostingId")), statementPosting);
    QVERIFY(!screen->statementDate(statementPosting).has_value());
    pressStatementButton(page, 0, 0);
    CalendarDialog* calendar = nullptr;
    QTRY_VERIFY((calendar = page->window()->findChild<CalendarDialog*>()) && calendar->isVisible());
    calendar->calendar()->setSelectedDate(statementDay());
    calendar->accept();
    QTRY_COMPARE(screen->statementDate(statementPosting), std::optional<QDate>(statementDay()));
    press(page, "Save");
}

// The first reconciled posting's statement date cleared, then Save.
void clearStatementDate(QWidget* page)
{
    auto* screen = qobject_cast<BankReconciliationScreen*>(page);
    QVERIFY(screen);
    QTRY_VERIFY(!screen->rows().empty() && !screen->isBusy());
    QCOMPARE(asInt(member(screen->rows().front(), "ledgerPostingId")), statementPosting);
    QVERIFY(screen->statementDate(statementPosting).has_value());
    pressStatementButton(page, 0, 1);
    QTRY_VERIFY(!screen->statementDate(statementPosting).has_value());
    press(page, "Save");
}

// Whether the page lists the posting (it leaves the list of its status once saved).
bool listsStatementPosting(QWidget* page)
{
    for (const Json& row : qobject_cast<BankReconciliationScreen*>(page)->rows())
        if (asInt(member(row, "ledgerPostingId")) == statementPosting)
            return true;
    return false;
}

// Whether the school holds the posting with the day recorded (1) or not (0).
qsizetype holdsStatementDay(DemoSession& session)
{
    qsizetype held = 0;
    for (const Json& row : postingsUnder(session, "Reconciled"))
        held += asInt(member(row, "ledgerPostingId")) == statementPosting
                        && writtenDay(member(row, "statementDate")) == std::optional<QDate>(statementDay())
                    ? 1
                    : 0;
    return held;
}

// Whether the school holds the posting without a statement date (1) or not (0).
qsizetype holdsClearedDate(DemoSession& session)
{
    qsizetype held = 0;
    for (const Json& row : postingsUnder(session, "Unreconciled"))
        held += asInt(member(row, "ledgerPostingId")) == statementPosting ? 1 : 0;
    return held;
}

// What a check after a lost answer can find on a page.
enum class Finds { Whether, CannotTell };

// A save as a user makes it on one page.
struct LostSave {
    QString location{};
    QByteArray method = "POST";
    QByteArray endpoint{};
    // Before the save: another user's change (the merge that then goes with it), through the
    // session's client.
    std::function<void(DemoSession& session)> before{};
    std::function<void(QWidget* page)> send{};
    // The work typed is still on the page, unsaved (not booked); has left it (booked).
    std::function<bool(QWidget* page)> workStays{};
    std::function<bool(QWidget* page)> workLeft{};
    Finds finds = Finds::Whether;
    // Said once found booked / not booked / when it cannot be told.
    QString booked = kFoundBooked;
    // Said when the work saved again once found not booked goes through; none: `booked`.
    QString bookedAgain{};
    QString notBooked = kFoundNotBooked;
    QString cannotTell = kCannotTell;
    // The page's Save; how the work goes again once found not booked (none: Save pressed).
    QString saveLabel = "Save";
    std::function<void(QWidget* page)> again{};
    // Offered again once found booked as after an answered save (a form left for the next one
    // with what it sent, by design): not pressed.
    bool keepsFormForAnother = false;
    // The button that stays held while it cannot be told (none: the shown Save).
    QString heldButton{};
    // What the school holds afterwards shows both this save and the other user's change.
    std::function<bool(DemoSession& session)> holdsBoth{};
    // Before the page opens: the school as the user then finds it, through the session's client.
    std::function<void(DemoSession& session)> first{};
    // How many times the school holds what this save sent, read through the session's client;
    // none: the requests with the body that was lost that reached it.
    std::function<qsizetype(DemoSession& session)> holdings{};
};

// A group or ledger of its own name saved beyond the list's first page: the list names the
// parent group where the form sends its id, and shows only its first page.
LostSave beyondTheFirstPage(QString location, QByteArray endpoint, const char* nameKey, QString name,
                            std::function<Json(int n)> filler)
{
    const QString list = QString::fromLatin1(endpoint);
    return {.location = location, .endpoint = endpoint,
            .send =
                [nameKey, name](QWidget* page) {
                    typeInto(page, nameKey, name);
                    press(page, "Save");
                },
            .workStays = [nameKey, name](QWidget* page) { return typed(page, nameKey) == name; },
            .workLeft = [nameKey](QWidget* page) { return typed(page, nameKey).isEmpty(); },
            .booked = "Information added to database successfully.",
            .first = [list, filler](DemoSession& session) { fillFirstPage(session, list, filler); },
            .holdings = [list, nameKey, name](DemoSession& session) {
                return namedOnEveryPage(session, list, nameKey, name);
            }};
}

// The same save, made over another user's change made after the page was read: the save reads
// again and merges, and the school then holds both changes.
LostSave overAnotherUsersChange(LostSave save, std::function<void(DemoSession&)> before,
                                std::function<bool(DemoSession&)> holdsBoth)
{
    save.before = std::move(before);
    save.holdsBoth = std::move(holdsBoth);
    return save;
}

LostSave salarySetting()
{
    return {.location = "/hr/salary-setting", .endpoint = "payroll/run", .send = setAnotherPackage,
            .workStays = [](QWidget* page) { return showsAnotherPackage(page) && UnsavedEdits::in(page); },
            .workLeft = [](QWidget* page) { return showsAnotherPackage(page) && !UnsavedEdits::in(page); },
            .first = chooseAnotherPackage, .holdings = onAnotherPackage};
}

LostSave statementDateRecorded()
{
    return {.location = "/accounts/bank-reconciliation", .endpoint = "accounts/bank-reconciliation",
            .send = recordStatementDate,
            .workStays =
                [](QWidget* page) {
                    return qobject_cast<BankReconciliationScreen*>(page)->statementDate(statementPosting)
                               == std::optional<QDate>(statementDay())
                           && UnsavedEdits::in(page);
                },
            .workLeft = [](QWidget* page) { return !listsStatementPosting(page) && !UnsavedEdits::in(page); },
            .booked = "Info! Reconciliation saved successfully.",
            .first = [](DemoSession& session) { firstPostingUnder(session, "Unreconciled"); },
            .holdings = holdsStatementDay};
}

LostSave statementDateCleared()
{
    return {.location = "/accounts/bank-reconciliation", .endpoint = "accounts/bank-reconciliation",
            .send = clearStatementDate,
            .workStays =
                [](QWidget* page) {
                    return listsStatementPosting(page)
                           && !qobject_cast<BankReconciliationScreen*>(page)->statementDate(statementPosting)
                           && UnsavedEdits::in(page);
                },
            .workLeft = [](QWidget* page) { return !listsStatementPosting(page) && !UnsavedEdits::in(page); },
            .booked = "Info! Reconciliation saved successfully.",
            .first = [](DemoSession& session) { firstPostingUnder(session, "Reconciled"); },
            .holdings = holdsClearedDate};
}

// Today picked in the calendar of the page's date box `name`.
void pickToday(QWidget* page, const QString& name)
{
    auto* box = page->findChild<DateBox*>(name);
    QVERIFY(box);
    QTRY_VERIFY(box->isVisible());
    QTest::mouseClick(box->box()->trailingButton(), Qt::LeftButton);
    CalendarDialog* calendar = nullptr;
    QTRY_VERIFY((calendar = page->window()->findChild<CalendarDialog*>()) && calendar->isVisible());
    QPushButton* ok = nullptr;
    for (QPushButton* button : calendar->findChildren<QPushButton*>())
        if (button->text() == QLatin1String("OK"))
            ok = button;
    QVERIFY(ok);
    QTest::mouseClick(ok, Qt::LeftButton);
    QTRY_COMPARE(box->value(), QDate::currentDate());
}

// The control of the voucher line's cell, opened as a click on it opens it.
QWidget* voucherCell(QWidget* page, int row, int column)
{
    auto* view = qobject_cast<VoucherFormScreen*>(page)->grid()->tableView();
    const QModelIndex index = view->model()->index(row, column);
    if (!view->indexWidget(index))
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    return view->indexWidget(index);
}

// A new voucher of today from the first cash or bank ledger, numbered `number` (none: by the
// school), noted `narration`: one line of 750 to `ledger`.
std::function<void(QWidget*)> newVoucher(QString number, QString narration, QString ledger)
{
    return [number, narration, ledger](QWidget* page) {
        auto* screen = qobject_cast<VoucherFormScreen*>(page);
        QVERIFY(screen);
        QTRY_VERIFY(screen->isLoaded() && screen->ledgerId().has_value());
        if (!number.isEmpty())
            typeInto(page, "voucherNo", number);
        typeInto(page, "narration", narration);
        pickToday(page, "voucherDate");
        auto* drop = qobject_cast<PickDropdown*>(voucherCell(page, 0, 1));
        QVERIFY(drop);
        const int at = drop->comboBox()->findText(ledger);
        QVERIFY(at >= 0);
        drop->comboBox()->setCurrentIndex(at);
        Q_EMIT drop->comboBox()->activated(at);
        auto* amount = qobject_cast<AppTextField*>(voucherCell(page, 0, 2));
        QVERIFY(amount && amount->lineEdit());
        amount->lineEdit()->setFocus();
        amount->lineEdit()->selectAll();
        QTest::keyClicks(amount->lineEdit(), "750");
        QCOMPARE(screen->lineRows().front().amount, QString("750"));
        press(page, "Save");
    };
}

// The vouchers of `kind` the school holds noted `narration`, on every page of their register.
std::function<qsizetype(DemoSession&)> vouchersNoted(QString kind, QString narration)
{
    return [kind, narration](DemoSession& session) {
        return namedOnEveryPage(session, "accounts/" + kind + "/register", "narration", narration);
    };
}

// A voucher saved once found filed shows as the record it opened: loaded, as the school holds
// it, nothing unsaved; an answered new one leaves its form empty for the next.
std::function<bool(QWidget*)> voucherLeft(QString narration)
{
    return [narration](QWidget* page) {
        auto* screen = qobject_cast<VoucherFormScreen*>(page);
        if (!screen || !screen->isLoaded() || screen->isBusy())
            return false;
        if (screen->id() < 1)
            return typed(page, "narration").isEmpty();
        return typed(page, "narration") == narration && !UnsavedEdits::in(page);
    };
}

// A voucher whose answer was lost, new (looked for in its register, on every page) or edited
// (the voucher read again).
LostSave voucherSave(QString kind, qint64 id, QString number, QString narration, QString ledger,
                     std::function<Json(int n)> filler = {})
{
    const QString location = "/accounts/" + kind + (id > 0 ? "/" + QString::number(id) : QString("/new"));
    const QByteArray endpoint = ("accounts/" + kind + (id > 0 ? "/" + QString::number(id) : QString())).toLatin1();
    LostSave save{.location = location, .method = id > 0 ? "PUT" : "POST", .endpoint = endpoint,
                  .workStays = [narration, id](QWidget* page) {
                      // A new voucher keeps its line as typed too.
                      auto* screen = qobject_cast<VoucherFormScreen*>(page);
                      return typed(page, "narration") == narration && UnsavedEdits::in(page)
                             && (id > 0 || (screen && screen->lineRows().front().amount == "750"));
                  },
                  .workLeft = voucherLeft(narration),
                  .booked = "Info! Voucher Saved successfully.",
                  .holdings = vouchersNoted(kind, narration)};
    if (id > 0) {
        // The notes written over those of the voucher as it loaded.
        save.send = [narration](QWidget* page) {
            auto* screen = qobject_cast<VoucherFormScreen*>(page);
            QVERIFY(screen);
            QTRY_VERIFY(screen->isLoaded());
            QLineEdit* notes = input(page, "narration");
            QVERIFY(notes);
            notes->setFocus();
            notes->selectAll();
            QTest::keyClicks(notes, narration);
            press(page, "Save");
        };
    } else {
        save.send = newVoucher(number, narration, ledger);
        save.notBooked = "The voucher was not saved.";
    }
    if (filler) {
        // A register's page of fifteen vouchers like it (the day's, of its ledger) filed first.
        const QString vouchers = "accounts/" + kind;
        save.first = [vouchers, filler](DemoSession& session) {
            AdminApi api = session.shell()->context()->api();
            for (int n = 1; n <= 15; ++n)
                QVERIFY(runTask(api.post(vouchers, filler(n))).ok());
        };
    }
    return save;
}

// A boarder of the first hostel.
QString hostelBoarder() { return QStringLiteral("GVS-1932"); }

// Today's mark of that boarder in the first hostel, of the first type (present), counted by the
// boarder's marks of today the school holds.
LostSave hostelMark(std::function<void(DemoSession&)> first = {})
{
    return {.location = "/hostel/attendance", .endpoint = "hostel-attendance",
            .send =
                [](QWidget* page) {
                    typeInto(page, "regNo", hostelBoarder());
                    press(page, "Save");
                },
            .workStays = [](QWidget* page) { return typed(page, "regNo") == hostelBoarder(); },
            .workLeft = [](QWidget* page) { return typed(page, "regNo").isEmpty(); },
            .booked = "Attendance saved.",
            .first = std::move(first),
            .holdings = [](DemoSession& session) {
                qsizetype marks = 0;
                for (const Json& row : schoolRows(session, "hostel-attendance", QueryMap{{"page", "1"}, {"pageSize", "500"}}))
                    marks += asText(member(row, "regNo")) == hostelBoarder()
                                     && asText(member(row, "date")).left(10) == QDate::currentDate().toString(Qt::ISODate)
                                 ? 1
                                 : 0;
                return marks;
            }};
}

void editFirstRow(QWidget* page);

// The edit dialog open over the page; none while it is closed.
QDialog* openDialog(QWidget* page)
{
    for (QDialog* dialog : page->window()->findChildren<QDialog*>())
        if (dialog->isVisible() && !dialog->findChildren<RecordFields*>().isEmpty())
            return dialog;
    return nullptr;
}

// The type the open edit dialog shows for the mark; "" without a dialog.
QString markTypeInDialog(QWidget* page)
{
    QDialog* dialog = openDialog(page);
    for (RecordFields* fields : dialog ? dialog->findChildren<RecordFields*>() : QList<RecordFields*>())
        if (PickDropdown* type = fields->choiceBox("attendanceTypeId"))
            return type->comboBox()->currentText();
    return QString();
}

void pressDialogSave(QWidget* page)
{
    QDialog* dialog = openDialog(page);
    QVERIFY(dialog);
    press(dialog, "Save");
}

// The first mark listed (the boarder's present of yesterday) made a leave in its edit dialog.
void markLeave(QWidget* page)
{
    editFirstRow(page);
    QDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = openDialog(page)));
    PickDropdown* type = nullptr;
    for (RecordFields* fields : dialog->findChildren<RecordFields*>())
        if (PickDropdown* found = fields->choiceBox("attendanceTypeId"))
            type = found;
    QVERIFY(type);
    const int at = type->comboBox()->findText("Leave");
    QVERIFY(at >= 0);
    type->comboBox()->setCurrentIndex(at);
    Q_EMIT type->comboBox()->activated(at);
    QCOMPARE(markTypeInDialog(page), QString("Leave"));
    pressDialogSave(page);
}

QList<std::pair<QString, LostSave>> lostSaves()
{
    return {
        {"fee receipt",
         {.location = "/fees/receive", .endpoint = "fees/receive/list", .send = receiveFee,
          .workStays = [](QWidget* page) { return qobject_cast<ReceiveFeeScreen*>(page)->rows().size() == 1; },
          .workLeft =
              [](QWidget* page) {
                  // The rows leave the list and the receipt opens.
                  auto* receipt = page->window()->findChild<FeeReceiptDialog*>();
                  return qobject_cast<ReceiveFeeScreen*>(page)->rows().isEmpty() && receipt && receipt->isVisible();
              },
          .booked = "Information added to database successfully.",
          .notBooked = "The fee was not received: what the students owe is unchanged. Save again when ready."}},
        {"bonus line",
         {.location = "/hr/bonus", .endpoint = "payroll/bonus", .send = addBonusLine,
          .workStays = [](QWidget* page) { return typed(page, "amount") == "500"; },
          .workLeft = [](QWidget* page) { return typed(page, "amount").isEmpty(); },
          .booked = "Line added.", .notBooked = "The line was not added. Save again when ready."}},
        // A record screen's create form: the record is looked for in its list.
        {"fee type",
         {.location = "/fees/types", .endpoint = "fees/types",
          .send =
              [](QWidget* page) {
                  typeInto(page, "typeName", "Science lab");
                  typeInto(page, "sortOrder", "12");
                  press(page, "Save");
              },
          .workStays = [](QWidget* page) { return typed(page, "typeName") == "Science lab"; },
          .workLeft = [](QWidget* page) { return typed(page, "typeName").isEmpty(); },
          .booked = "Information added to database successfully.",
          // Every fee type the school holds: the emptied form it then offers adds none.
          .holdings = [](DemoSession& session) { return qsizetype(schoolRows(session, "fees/types").size()); }}},
        // A record form on a page of its own: the visitor is looked for among the visitors.
        {"record form",
         {.location = "/visitors/new", .endpoint = "visitors",
          .send =
              [](QWidget* page) {
                  typeInto(page, "name", "Nasreen Akhtar");
                  typeInto(page, "relationship", "Aunt");
                  typeInto(page, "cnic", "35202-1234567-8");
                  typeInto(page, "contact", "0300-1234567");
                  press(page, "Save");
              },
          .workStays = [](QWidget* page) { return typed(page, "name") == "Nasreen Akhtar"; },
          .workLeft = [](QWidget* page) { return typed(page, "name").isEmpty(); },
          .booked = "Info! Visitor Saved successfully.", .notBooked = "The visitor was not saved."}},
        // The school record, saved over another user's change of its address: what went out is
        // the merge, and the check compares with it.
        {"merged record editor",
         {.location = "/settings/school", .method = "PUT", .endpoint = "school",
          .before =
              [](DemoSession& session) {
                  AdminApi api = session.shell()->context()->api();
                  const auto read = runTask(api.getMap("school"));
                  QVERIFY(read.ok());
                  Json school = member(*read.value, "school");
                  school["address"] = "7 Mall Road, Lahore";
                  QVERIFY(runTask(api.put("school", school)).ok());
              },
          .send =
              [](QWidget* page) {
                  typeInto(page, "companyName", " School");
                  press(page, "Save");
              },
          .workStays = [](QWidget* page) { return UnsavedEdits::in(page) && typed(page, "companyName").endsWith(" School"); },
          .workLeft = [](QWidget* page) { return !UnsavedEdits::in(page) && typed(page, "companyName").endsWith(" School"); },
          .booked = "Information added to database successfully.", .notBooked = "The school record was not changed.",
          .holdsBoth =
              [](DemoSession& session) {
                  AdminApi api = session.shell()->context()->api();
                  const auto read = runTask(api.getMap("school"));
                  const Json school = read.ok() ? member(*read.value, "school") : Json();
                  return asText(member(school, "address")) == "7 Mall Road, Lahore" &&
                         asText(member(school, "companyName")).endsWith(" School");
              }}},
        // The student's slips are read again: what each owes shows the payment, or not. Booked,
        // what was received leaves and the receipt opens.
        {"fee by student",
         {.location = "/fees/receive-student", .endpoint = "fees/receive/student", .send = receiveFromStudent,
          .workStays = [](QWidget* page) { return qobject_cast<ReceiveByStudentScreen*>(page)->totalReceived().amount() == 500.0; },
          .workLeft =
              [](QWidget* page) {
                  auto* receipt = page->window()->findChild<FeeReceiptDialog*>();
                  return receipt && receipt->isVisible();
              },
          .booked = "Information added to database successfully.",
          .notBooked = "The fee was not received: what the student owes is unchanged. Save again when ready.",
          .holdings = paymentsOfFirstStudent}},
        // The slip charged is read again: its line of the fee type at the amount sent. Booked,
        // the ticks leave, so that Save charges nothing again; an answered save keeps them for
        // another fee type.
        {"discount or fine",
         {.location = "/fees/extra", .endpoint = "fees/extra", .send = chargeExtraFee,
          .workStays =
              [](QWidget* page) {
                  return qobject_cast<ExtraFeeScreen*>(page)->selected() == QList<int>{0} && typed(page, "amount") == "250";
              },
          // Through: the page is no longer busy (what Save then offers is counted below).
          .workLeft = [](QWidget* page) { return !qobject_cast<ExtraFeeScreen*>(page)->isBusy(); },
          .notBooked = "The slips were not charged. Save again when ready.",
          .holdings = examFeesCharged}},
        // Two students lacked this month's slip: the month read again shows theirs, or not (they
        // had the month before's). The form stays as after an answered generation.
        {"slip generation over existing slips",
         {.location = "/fees/slips", .endpoint = "fees/slips/generate", .send = generateSlips,
          .workStays = [](QWidget* page) { return !qobject_cast<FeeSlipScreen*>(page)->isBusy() && !listsTheGap(page); },
          .workLeft = [](QWidget* page) { return !qobject_cast<FeeSlipScreen*>(page)->isBusy(); },
          .notBooked = "The fee slips were not generated. Save again when ready.",
          .first = deleteTwoSlips, .holdings = slipsOfTheGap}},
        // A new package is looked for among the packages of its name: the form it loads from is
        // the school's template, which shows nothing of it.
        {"new salary package",
         {.location = "/hr/packages/new", .endpoint = "payroll/packages", .send = saveNewPackage,
          .workStays = [](QWidget* page) { return typed(page, "name") == "Night shift"; },
          .workLeft = [](QWidget* page) { return typed(page, "name").isEmpty(); },
          .booked = "Salary package saved.", .notBooked = "The package was not saved. Save again when ready.",
          .holdings = nightShiftPackages}},
        // The school's chart lists every group and ledger after those it had: the new one stands
        // on the second page, and is looked for page by page.
        {"account group beyond the first page",
         beyondTheFirstPage("/accounts/groups", "accounts/groups", "accountGroupName", "Transport Income",
                            [](int n) {
                                return Json{{"accountGroupName", QString("Fund %1").arg(n).toStdString()},
                                            {"nature", "Income"}, {"groupUnder", 3}, {"affectGrossProfit", "No"},
                                            {"narration", ""}};
                            })},
        {"account ledger beyond the first page",
         beyondTheFirstPage("/accounts/ledgers", "accounts/ledgers", "ledgerName", "Canteen Sales",
                            [](int n) {
                                return Json{{"ledgerName", QString("Donor %1").arg(n).toStdString()},
                                            {"accountGroupId", 8}, {"openingBalance", 0}, {"crOrDr", "Cr"}};
                            })},
        // A new role is looked for in the list of roles, which shows them all.
        {"role",
         {.location = "/users/roles", .endpoint = "roles",
          .send =
              [](QWidget* page) {
                  typeInto(page, "roleName", "Librarian");
                  press(page, "Save");
              },
          .workStays = [](QWidget* page) { return typed(page, "roleName") == "Librarian"; },
          .workLeft = [](QWidget* page) { return typed(page, "roleName").isEmpty(); },
          .booked = "Information added to database successfully.",
          .holdings = [](DemoSession& session) { return namedOnEveryPage(session, "roles", "name", "Librarian"); }}},
        // A class's fee group is looked for in the campus's links. The choice stays for the next
        // class, as after any save.
        {"class fee group",
         {.location = "/fees/class", .endpoint = "fees/class-groups", .send = linkClassToSeniorFees,
          .workStays = [](QWidget* page) { return !listsSeniorLink(page); },
          .workLeft = listsSeniorLink,
          .booked = "Information added to database successfully.", .keepsFormForAnother = true,
          .holdings =
              [](DemoSession& session) {
                  qsizetype links = 0;
                  for (const Json& row : schoolRows(session, "fees/class-groups"))
                      links += asInt(member(row, "classId")) == linkedClass && asText(member(row, "feeGroupName")) == "Senior" ? 1 : 0;
                  return links;
              }}},
        // The month's roster is read again: the package the school holds for the employee.
        // Booked, the roster shows as after an answered save, with nothing unsaved.
        {"salary setting", salarySetting()},
        // What went out is the merge with another user's choice for the next employee.
        {"salary setting over another user's choice", overAnotherUsersChange(salarySetting(), anotherUserSetsAPackage,
                                                                              holdsBothPackages)},
        // The postings are read under either status: a posting given a date leaves the
        // unreconciled ones, and one whose date was cleared the reconciled ones. Booked, the page
        // lists its status again as after an answered save, without the posting.
        {"statement date recorded", statementDateRecorded()},
        // Another user recorded the next posting meanwhile: it leaves the list the save read
        // again, and goes out with neither user's date over theirs.
        {"statement date recorded over another user's",
         overAnotherUsersChange(
             statementDateRecorded(),
             [](DemoSession& session) {
                 listUnreconciled(session.screen());
                 anotherUserRecordsADate(session);
             },
             holdsBothDates)},
        {"statement date cleared", statementDateCleared()},
        // A new voucher is looked for in its register by what was sent: found, it opens as
        // saved, so that Save then edits it. One the school numbers itself stands after a
        // register's first page of the day's vouchers.
        {"new payment voucher", voucherSave("payment", 0, "PV-501", "Boundary wall repair", "Stationery")},
        {"new receipt voucher beyond the first page",
         voucherSave("receipt", 0, QString(), "Sports fund", "Tuition Fee",
                     [](int n) {
                         return Json{{"voucherDate", QDate::currentDate().toString(Qt::ISODate).toStdString()},
                                     {"ledgerId", 1},
                                     {"narration", QString("Counter %1").arg(n).toStdString()},
                                     {"lines", Json::array({Json{{"ledgerId", 4}, {"amount", 100.0 * n},
                                                                 {"debit", 0.0}, {"credit", 0.0}}})}};
                     })},
        // An edited voucher is read again: its notes as the school holds them.
        {"payment voucher edit", voucherSave("payment", 1, QString(), "Stationery, second term", QString())},
        {"receipt voucher edit", voucherSave("receipt", 1, QString(), "Tuition fee, bank deposit", QString())},
        // A hostel's attendance mark is looked for in the marks listed, and page by page where
        // the day's marks run past the first.
        {"hostel attendance mark", hostelMark()},
        {"hostel attendance mark beyond the first page",
         hostelMark([](DemoSession& session) {
             fillFirstPage(session, "hostel-attendance", [](int n) {
                 return Json{{"hostelId", 2}, {"regNo", "GVS-1654"},
                             {"date", QDate::currentDate().addDays(-n).toString(Qt::ISODate).toStdString()},
                             {"attendanceTypeId", 1}};
             });
         })},
        // An edited mark is read again: its type as the school holds it. The dialog closes once
        // it is found saved, and stays with the type chosen where it is not.
        {"hostel attendance mark edit",
         {.location = "/hostel/attendance", .method = "PUT", .endpoint = "hostel-attendance/1", .send = markLeave,
          .workStays = [](QWidget* page) { return markTypeInDialog(page) == "Leave"; },
          .workLeft = [](QWidget* page) { return !openDialog(page) && !UnsavedEdits::in(page); },
          .booked = "Attendance saved.", .again = pressDialogSave,
          .holdings =
              [](DemoSession& session) {
                  qsizetype leaves = 0;
                  for (const Json& row : schoolRows(session, "hostel-attendance", QueryMap{{"page", "1"}, {"pageSize", "500"}}))
                      leaves += asText(member(row, "regNo")) == hostelBoarder()
                                        && asText(member(row, "attendanceName")) == "Leave"
                                    ? 1
                                    : 0;
                  return leaves;
              }}},
        // No read shows a stop's fare.
        {"transport fare",
         {.location = "/fees/transport", .method = "PUT", .endpoint = "fees/transport", .send = setFare,
          .finds = Finds::CannotTell}},
        // The day's counts show marks, not scans.
        {"attendance scan",
         {.location = "/attendance/student", .endpoint = "attendance/scan", .send = scanCode,
          .finds = Finds::CannotTell}},
        // The list of exams held shows one more of the exam and month sent. The rules stay for
        // the next one, as after any create.
        {"exam held",
         {.location = "/exams/helds", .endpoint = "exams/held", .send = createExamHeld,
          .workStays = [](QWidget* page) { return !listsExamHeld(page); },
          .workLeft = listsExamHeld,
          .booked = "Record uploaded successfully.", .notBooked = "The exam held was not created.",
          .saveLabel = "Create", .keepsFormForAnother = true}},
        // The subject's line read again names the teacher the school holds for it.
        {"teacher assignment",
         {.location = "/timetable/teaching-subject", .method = "PUT", .endpoint = "timetable/teaching-subjects",
          .send = assignSubjectTeacher,
          .workStays = [](QWidget* page) { return !listsChosenTeacher(page); },
          .workLeft = listsChosenTeacher,
          .booked = "success", .notBooked = "The teacher was not assigned. Choose again when ready.",
          .again = assignSubjectTeacher}},
        // No page shows the weekly holidays, a password or a code sent: held, and said in the
        // page's words.
        {"weekly holidays",
         {.location = "/schedules/holiday", .endpoint = "schedules/holiday",
          .send =
              [](QWidget* page) {
                  auto* friday = page->findChild<QPushButton*>("Friday");
                  QVERIFY(friday);
                  QTRY_VERIFY(friday->isVisible());
                  QTest::mouseClick(friday, Qt::LeftButton);
                  press(page, "Create");
              },
          .finds = Finds::CannotTell, .cannotTell = kWeeklyHolidaysCannotTell, .saveLabel = "Create"}},
        {"password change",
         {.location = "/profile", .endpoint = "me/password", .send = changePassword, .finds = Finds::CannotTell,
          .cannotTell = kPasswordCannotTell, .heldButton = "passwordSave"}},
        {"two-factor code",
         {.location = "/profile", .endpoint = "me/otp/send", .send = [](QWidget* page) { press(page, "Verify"); },
          .finds = Finds::CannotTell, .cannotTell = kCodeCannotTell, .saveLabel = "Verify"}},
    };
}


// ---- Saves whose check the kit derives from what the page declares of its record ----

// The school calendar's day 27 of this month.
QDate calendarDay(int day)
{
    const QDate today = QDate::currentDate();
    return QDate(today.year(), today.month(), day);
}

JsonRows calendarEntries(DemoSession& session)
{
    const QDate month = calendarDay(1);
    return schoolRows(session, "schedules/events",
                      QueryMap{{"start", ymd(month)}, {"end", ymd(month.addMonths(1))},
                               {"campusId", QString::number(firstCampusOf(session))}});
}

Json calendarEntryBody(DemoSession& session, const QString& title, int day)
{
    return Json{{"id", 0},
                {"campusId", firstCampusOf(session)},
                {"from", ymd(calendarDay(day)).toStdString()},
                {"to", nullptr},
                {"title", title.toStdString()},
                {"color", calendarHex(QColor::fromRgba(0xFF0056B3)).toStdString()},
                {"isHoliday", false}};
}

QDialog* shownCalendarDialog(QWidget* page)
{
    for (QDialog* dialog : page->window()->findChildren<QDialog*>("CalendarEventDialog"))
        if (dialog->isVisible())
            return dialog;
    return nullptr;
}

QString calendarTitle(QWidget* page)
{
    QDialog* dialog = shownCalendarDialog(page);
    auto* title = dialog ? dialog->findChild<AppTextField*>("title") : nullptr;
    return title ? title->text() : QString();
}

// A "Sports day" entry on day 27, equal to one the school already holds there.
void anEqualSportsDayStands(DemoSession& session)
{
    AdminApi api = session.shell()->context()->api();
    QVERIFY(runTask(api.post("schedules/events", calendarEntryBody(session, "Sports day", 27))).ok());
}

void newSportsDay(QWidget* page)
{
    QWidget* day = nullptr;
    QTRY_VERIFY((day = page->findChild<QWidget*>("day-27")) && day->isVisible());
    QTest::mouseClick(day, Qt::LeftButton, {}, QPoint(2, day->height() - 3));
    QDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = shownCalendarDialog(page)));
    auto* title = dialog->findChild<AppTextField*>("title");
    QVERIFY(title);
    QTest::keyClicks(title->textEdit(), "Sports day");
    press(dialog, "Save Event");
}

qsizetype sportsDaysHeld(DemoSession& session)
{
    qsizetype held = 0;
    for (const Json& entry : calendarEntries(session))
        held += asText(member(entry, "title")) == "Sports day" && asText(member(entry, "start")) == ymd(calendarDay(27));
    return held;
}

// One "Parents meeting" on day 20, of that day alone; its last day then moved to day 22.
void aParentsMeetingStands(DemoSession& session)
{
    AdminApi api = session.shell()->context()->api();
    for (const Json& entry : calendarEntries(session))
        if (asText(member(entry, "title")) == "Parents meeting")
            QVERIFY(runTask(api.del("schedules/events/" + asText(member(entry, "id")))).ok());
    QVERIFY(runTask(api.post("schedules/events", calendarEntryBody(session, "Parents meeting", 20))).ok());
}

std::optional<QDate> meetingLastDay(QWidget* page)
{
    QDialog* dialog = shownCalendarDialog(page);
    auto* to = dialog ? dialog->findChild<DateBox*>("toDate") : nullptr;
    return to ? std::optional<QDate>(to->value()) : std::nullopt;
}

void moveTheMeetingsLastDay(QWidget* page)
{
    QWidget* day = nullptr;
    QTRY_VERIFY((day = page->findChild<QWidget*>("day-20")) && day->isVisible());
    QAbstractButton* chip = nullptr;
    QTRY_VERIFY([&] {
        for (QAbstractButton* each : day->findChildren<QAbstractButton*>())
            if (each->isVisible() && (each->text() == "Parents meeting" || each->accessibleName().contains("Parents meeting")))
                chip = each;
        return chip != nullptr;
    }());
    chip->click();
    QDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = shownCalendarDialog(page)));
    dialog->findChild<DateBox*>("toDate")->openPicker();
    CalendarDialog* calendar = nullptr;
    QTRY_VERIFY([&] {
        for (CalendarDialog* each : page->window()->findChildren<CalendarDialog*>())
            if (each->isVisible())
                calendar = each;
        return calendar != nullptr;
    }());
    calendar->calendar()->setSelectedDate(calendarDay(22));
    calendar->accept();
    QTRY_COMPARE(meetingLastDay(page), std::optional<QDate>(calendarDay(22)));
    press(dialog, "Save Event");
}

qsizetype meetingsEndingOn22(DemoSession& session)
{
    qsizetype held = 0;
    for (const Json& entry : calendarEntries(session))
        held += asText(member(entry, "title")) == "Parents meeting" && asText(member(entry, "end")) == ymd(calendarDay(22));
    return held;
}

// Every subject of the school: those the first class learns at the first campus and those it could.
qsizetype subjectsNamed(DemoSession& session, const QString& name)
{
    const JsonRows classes = schoolRows(session, "classes");
    if (classes.empty())
        return -1;
    const Json subjects = schoolRecord(session, "classes/" + asText(member(classes.front(), "id")) + "/subjects",
                                       QueryMap{{"campusId", QString::number(firstCampusOf(session))}});
    qsizetype named = 0;
    for (const char* list : {"existing", "available"})
        for (const Json& subject : rowsOf(subjects, list))
            named += asText(member(subject, "name")) == name;
    return named;
}

void aRoboticsSubjectStands(DemoSession& session)
{
    AdminApi api = session.shell()->context()->api();
    QVERIFY(runTask(api.post("subjects", Json{{"name", "Robotics"}, {"isCoreSubject", false}})).ok());
}

QWidget* shownNameDialog(QWidget* page)
{
    for (QDialog* dialog : page->window()->findChildren<QDialog*>())
        if (dialog->isVisible() && dialog->windowTitle() == "New subject")
            return dialog;
    return nullptr;
}

void newRoboticsSubject(QWidget* page)
{
    // The header's New offers it.
    QAction* subject = nullptr;
    QTRY_VERIFY([&] {
        for (QMenu* menu : page->window()->findChildren<QMenu*>())
            for (QAction* action : menu->actions())
                if (action->text() == "New subject")
                    subject = action;
        return subject != nullptr;
    }());
    subject->trigger();
    QWidget* dialog = nullptr;
    QTRY_VERIFY((dialog = shownNameDialog(page)));
    typeInto(dialog, "name", "Robotics");
    press(dialog, "Save");
}

// An exam fee of 250 already on the first slip of the month listed.
void anEqualExamFeeStands(DemoSession& session)
{
    qint64 examFee = 0;
    for (const Json& type : schoolRows(session, "fees/types"))
        if (asText(member(type, "typeName")) == "Exam Fee")
            examFee = asInt(member(type, "id"));
    const JsonRows slips =
        schoolRows(session, "fees/extra", QueryMap{{"campusId", "0"}, {"classId", "0"}, {"month", thisMonth()}});
    QVERIFY(examFee != 0 && !slips.empty());
    AdminApi api = session.shell()->context()->api();
    const Json body{{"feeTypeId", examFee},
                    {"rows", Json::array({Json{{"slipId", asInt(member(slips.front(), "id"))}, {"amount", 250}}})}};
    QVERIFY(runTask(api.post("fees/extra", body)).ok());
}

// A rate of the first student, as the rating entry page gives it.
QString firstStudentsRegNo() { return QString::fromUtf8(demo::studentList().first().registrationNo); }

std::function<void(QWidget*)> rateFirstStudent(QString rate)
{
    return [rate](QWidget* page) {
        typeInto(page, "regNo", firstStudentsRegNo());
        typeInto(page, "rate", rate);
        press(page, "Save");
    };
}

qsizetype firstStudentRatedAs(DemoSession& session, int rate)
{
    const Json held = schoolRecord(session, "ratings/student",
                                   QueryMap{{"regNo", firstStudentsRegNo()}, {"campusId", QString::number(firstCampusOf(session))}});
    return asInt(member(held, "rate")) == rate ? 1 : 0;
}

void firstStudentRatedFour(DemoSession& session)
{
    AdminApi api = session.shell()->context()->api();
    QVERIFY(runTask(api.post("ratings/rate", Json{{"regNo", firstStudentsRegNo().toStdString()}, {"rate", 4},
                                                  {"campusId", firstCampusOf(session)}}))
                .ok());
}

// The first staff member of the first campus, whose short leave the page takes.
const demo::DemoStaff& shortLeaveStaff()
{
    for (const demo::DemoStaff& staff : demo::staffList())
        if (staff.campusId == demo::staffList().first().campusId)
            return staff;
    return demo::staffList().first();
}

QPushButton* shortLeaveSave(QWidget* page)
{
    auto* screen = qobject_cast<StaffShortLeaveScreen*>(page);
    return screen ? screen->saveButton() : nullptr;
}

void takeShortLeave(QWidget* page)
{
    auto* screen = qobject_cast<StaffShortLeaveScreen*>(page);
    QVERIFY(screen);
    QComboBox* staff = screen->staffDrop()->comboBox();
    int index = -1;
    QTRY_VERIFY((index = staff->findText(QString::fromUtf8(shortLeaveStaff().name))) >= 0);
    staff->setCurrentIndex(index);
    Q_EMIT staff->activated(index);
    QTRY_VERIFY(shortLeaveSave(page) && shortLeaveSave(page)->isVisible() && screen->editor()->isLoaded());
    QCOMPARE(shortLeaveSave(page)->text(), QString("Save (time out)"));
    QTest::mouseClick(shortLeaveSave(page), Qt::LeftButton);
}

qsizetype shortLeaveStaffOut(DemoSession& session)
{
    const Json card = schoolRecord(session, "attendance/short-leave/" + QString::number(shortLeaveStaff().id));
    return member(card, "outToday") == Json(true) ? 1 : 0;
}

// Two months of next year for the first student.
void bookTwoMonthsAhead(QWidget* page)
{
    auto* screen = qobject_cast<AdvanceFeeScreen*>(page);
    QVERIFY(screen);
    auto* reg = page->findChild<AppTextField*>("regNo");
    auto* year = page->findChild<PickDropdown*>("year");
    QVERIFY(reg && year);
    QTest::keyClicks(reg->lineEdit(), firstStudentsRegNo());
    year->comboBox()->setCurrentIndex(1);
    Q_EMIT year->comboBox()->activated(1);
    QTRY_VERIFY(screen->months().size() >= 2);
    for (int i = 0; i < 2; ++i) {
        const QString name = "month-" + QString::number(asInt(member(screen->months().at(std::size_t(i)), "id")));
        QPushButton* chip = page->findChild<QPushButton*>(name);
        QVERIFY(chip);
        QTest::mouseClick(chip, Qt::LeftButton);
    }
    QTRY_VERIFY(screen->total() > Money());
    press(page, "Save");
}

QString paymentAmountInDialog(QWidget* page)
{
    QDialog* dialog = page->window()->findChild<QDialog*>("SlipEditDialog");
    auto* amount = dialog && dialog->isVisible() ? dialog->findChild<AppTextField*>("amount") : nullptr;
    return amount ? amount->lineEdit()->text() : QString();
}

// A visitor as the test types one.
void newVisitor(QWidget* page)
{
    typeInto(page, "name", "Nasreen Akhtar");
    typeInto(page, "relationship", "Aunt");
    typeInto(page, "cnic", "35202-1234567-8");
    typeInto(page, "contact", "0300-1234567");
    press(page, "Save");
}

// The same visitor filed by another user at the moment the form shows, as one who came before.
void anEqualVisitorStands(DemoSession& session)
{
    auto* form = session.screen()->findChild<RecordForm*>();
    QVERIFY(form);
    const Json date = member(*form->values(), "date");
    QVERIFY(!asText(date).isEmpty());
    AdminApi api = session.shell()->context()->api();
    QVERIFY(runTask(api.post("visitors", Json{{"name", "Nasreen Akhtar"}, {"relationship", "Aunt"},
                                              {"cnic", "35202-1234567-8"}, {"contact", "0300-1234567"}, {"date", date},
                                              {"description", ""}, {"campusId", firstCampusOf(session)}}))
                .ok());
}

qsizetype visitorsNamedNasreen(DemoSession& session)
{
    qsizetype named = 0;
    for (const Json& row : schoolRows(session, "visitors", QueryMap{{"name", "Nasreen Akhtar"}, {"page", "1"}, {"pageSize", "500"}}))
        named += asText(member(row, "name")) == "Nasreen Akhtar" ? 1 : 0;
    return named;
}
// The same save made once before through the page and answered: a record equal to the one the
// row then saves already stands. The page is left afterwards, so that the row opens it afresh.
std::function<void(DemoSession&)> savedOnceBefore(QString location, std::function<void(QWidget*)> send,
                                                  std::function<qsizetype(DemoSession&)> holdings)
{
    return [location, send, holdings](DemoSession& session) {
        QVERIFY(session.open(location));
        const qsizetype before = holdings(session);
        send(session.screen());
        QTRY_COMPARE_WITH_TIMEOUT(holdings(session), before + 1, 10000);
        QVERIFY(session.settle());
        QVERIFY(session.open("/"));
    };
}

// The lines of 500 the school holds for the employee and month the bonus page shows.
qsizetype bonusLinesOf500(DemoSession& session)
{
    auto* screen = qobject_cast<BonusDeductionScreen*>(session.screen());
    // The page's first employee and month, once their lines have come.
    if (!QTest::qWaitFor([screen] { return screen && screen->lines().has_value(); }, 10000))
        return -1;
    const std::optional<qint64> employee = screen && screen->selector() ? screen->selector()->employeeId() : std::nullopt;
    if (!employee)
        return -1;
    qsizetype held = 0;
    for (const Json& line : schoolRows(session, "payroll/bonus",
                                       QueryMap{{"employeeId", QString::number(*employee)}, {"month", thisMonth()}}))
        held += asNum(member(line, "amount")) == 500.0 ? 1 : 0;
    return held;
}

// The words sent to the first student found, and what Send then finds.
const QString kSportsDay = QStringLiteral("Sports day is on Friday.");

void sendToFirstStudent(QWidget* page)
{
    auto* screen = qobject_cast<SendByStudentScreen*>(page);
    QVERIFY(screen);
    QTRY_VERIFY(screen->picker() && screen->picker()->classLookups().has_value());
    QTest::mouseClick(screen->searchButton(), Qt::LeftButton);
    tables::CellTableView* found = screen->foundTable()->table()->tableView();
    QTRY_VERIFY(!found->actionRect(0, 0, 0).isNull());
    QTest::mouseClick(found->viewport(), Qt::LeftButton, {}, found->actionRect(0, 0, 0).center());
    QTRY_COMPARE(screen->sendTable()->rowCount(), 1);
    screen->messageField()->textEdit()->setFocus();
    QTest::keyClicks(screen->messageField()->textEdit(), kSportsDay);
    QTest::mouseClick(screen->sendButton(), Qt::LeftButton);
}

// Today's sent messages of those words, one a recipient.
qsizetype sportsDayMessages(DemoSession& session)
{
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    qsizetype sent = 0;
    for (const Json& row : schoolRows(session, "messages/history",
                                      QueryMap{{"search", kSportsDay}, {"page", "1"}, {"pageSize", "500"},
                                               {"fromDate", today}, {"toDate", today}}))
        sent += asText(member(row, "message")) == kSportsDay ? 1 : 0;
    return sent;
}

// Presses the action of a row of the page's list whose name starts with `name`.
void pressRowAction(QWidget* page, int row, const QString& name)
{
    tables::CellTableView* view = nullptr;
    QTRY_VERIFY((view = page->findChild<tables::CellTableView*>()) && view->model()->rowCount() > row);
    const tables::TableData& data = qobject_cast<tables::CellTableModel*>(view->model())->tableData();
    for (int column = 0; column < int(data.columns.size()); ++column) {
        const std::vector<CellAction>& actions = data.cell(row, column).actions;
        for (int i = 0; i < int(actions.size()); ++i)
            if (actions[std::size_t(i)].tooltip.startsWith(name)) {
                QTRY_VERIFY(!view->actionRect(row, column, i).isNull());
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->actionRect(row, column, i).center());
                return;
            }
    }
    QFAIL(qPrintable("no " + name + " on the row"));
}

QDialog* shownDialogTitled(QWidget* page, const QString& title)
{
    for (QDialog* dialog : page->window()->findChildren<QDialog*>())
        if (dialog->isVisible() && dialog->windowTitle() == title)
            return dialog;
    return nullptr;
}

const QString kAddToAdministrators = QStringLiteral("Add User In Role: Administrator");

// Kamran Akhtar, not yet an administrator, added to the administrators in the row's dialog.
void addKamranToAdministrators(QWidget* page)
{
    pressRowAction(page, 0, "Add User In Role");
    QDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = shownDialogTitled(page, kAddToAdministrators)));
    PickDropdown* users = nullptr;
    for (RecordFields* fields : dialog->findChildren<RecordFields*>())
        if (PickDropdown* found = fields->choiceBox("userId"))
            users = found;
    QVERIFY(users);
    int at = -1;
    QTRY_VERIFY((at = users->comboBox()->findText("Kamran Akhtar")) >= 0);
    users->comboBox()->setCurrentIndex(at);
    Q_EMIT users->comboBox()->activated(at);
    press(dialog, "Save");
}

qsizetype administrators(DemoSession& session) { return qsizetype(schoolRows(session, "roles/r-admin/users").size()); }

// An exam named "Second Term" made from Exams Held's "New Exam" prompt.
void newSecondTermExam(QWidget* page)
{
    press(page, "New Exam");
    QDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = shownDialogTitled(page, "Add New Exam")));
    typeInto(dialog, "examName", "Second Term");
    press(dialog, "Create");
}

qsizetype secondTermExams(DemoSession& session)
{
    qsizetype named = 0;
    for (const Json& exam : rowsOf(schoolRecord(session, "exams"), "exams"))
        named += asText(member(exam, "name")) == "Second Term" ? 1 : 0;
    return named;
}

// An employee named Rukhsana Bibi stands on the first campus's register, without a code.
void anotherRukhsanaBibiStands(DemoSession& session)
{
    AdminApi api = session.shell()->context()->api();
    QVERIFY(runTask(api.post("staff", Json{{"name", "Rukhsana Bibi"},
                                           {"campusId", firstCampusOf(session)},
                                           {"cnic", "35202-7654321-9"}}))
                .ok());
}

qsizetype employeesNamedRukhsanaBibi(DemoSession& session)
{
    qsizetype named = 0;
    for (const Json& row : schoolRows(session, "staff", QueryMap{{"search", "Rukhsana Bibi"}, {"pageSize", "500"}}))
        named += asText(member(row, "name")) == "Rukhsana Bibi" ? 1 : 0;
    return named;
}

QList<std::pair<QString, LostSave>> declaredSaves()
{
    return {
        // A new entry stands among the month's entries, beside an equal one filed before.
        {"calendar entry beside an equal one",
         {.location = "/schedules", .endpoint = "schedules/events", .send = newSportsDay,
          .workStays = [](QWidget* page) { return calendarTitle(page) == "Sports day"; },
          .workLeft = [](QWidget* page) { return !shownCalendarDialog(page); },
          .saveLabel = "Save Event", .first = anEqualSportsDayStands, .holdings = sportsDaysHeld}},
        // The days go out as "from" and "to" and are listed as "start" and "end".
        {"calendar entry's last day",
         {.location = "/schedules", .endpoint = "schedules/events", .send = moveTheMeetingsLastDay,
          .workStays = [](QWidget* page) { return meetingLastDay(page) == std::optional<QDate>(calendarDay(22)); },
          .workLeft = [](QWidget* page) { return !shownCalendarDialog(page); },
          .saveLabel = "Save Event", .first = aParentsMeetingStands, .holdings = meetingsEndingOn22}},
        // A subject stands among the school's subjects, beside one of the same name.
        {"new subject",
         {.location = "/classes", .endpoint = "subjects", .send = newRoboticsSubject,
          .workStays = [](QWidget* page) { return shownNameDialog(page) && typed(shownNameDialog(page), "name") == "Robotics"; },
          .workLeft = [](QWidget* page) { return !shownNameDialog(page); },
          .booked = "Saved", .first = aRoboticsSubjectStands,
          .holdings = [](DemoSession& session) { return subjectsNamed(session, "Robotics"); }}},
        // An exam of the same name made earlier: the exams of that name are counted before it goes.
        {"exam name beside an equal one",
         {.location = "/exams/helds", .endpoint = "exams/names", .send = newSecondTermExam,
          .workStays = [](QWidget* page) { return !shownDialogTitled(page, "Add New Exam"); },
          .workLeft = [](QWidget* page) { return !shownDialogTitled(page, "Add New Exam"); },
          .booked = "Successfully Stored data.", .notBooked = "The exam was not created.", .again = newSecondTermExam,
          .first =
              [](DemoSession& session) {
                  QVERIFY(runTask(session.shell()->context()->api().post("exams/names", Json{{"examName", "Second Term"}})).ok());
              },
          .holdings = secondTermExams}},
        // The same fine as one the slip already holds: the lines are counted before the save.
        {"discount or fine beside an equal one",
         {.location = "/fees/extra", .endpoint = "fees/extra", .send = chargeExtraFee,
          .workStays =
              [](QWidget* page) {
                  return qobject_cast<ExtraFeeScreen*>(page)->selected() == QList<int>{0} && typed(page, "amount") == "250";
              },
          .workLeft = [](QWidget* page) { return !qobject_cast<ExtraFeeScreen*>(page)->isBusy(); },
          .notBooked = "The slips were not charged. Save again when ready.",
          .first = anEqualExamFeeStands, .holdings = examFeesCharged}},
        // An equal voucher (of the day, from the same ledger, the same line and notes) was filed
        // first on the same page: the register is read before the save, and the new one told
        // from it by the count.
        {"new receipt voucher beside an equal one",
         [] {
             LostSave save = voucherSave("receipt", 0, QString(), "Sports fund", "Tuition Fee");
             save.before = [](DemoSession& session) {
                 QWidget* page = session.screen();
                 newVoucher(QString(), "Sports fund", "Tuition Fee")(page);
                 QTRY_VERIFY(voucherLeft("Sports fund")(page));
             };
             return save;
         }()},
        // An employee of the same name stands on the register: the register is read before the
        // save, and the new one told from it by all it sent.
        {"new employee beside one of the same name",
         {.location = "/hr/employee/new", .endpoint = "staff",
          .send =
              [](QWidget* page) {
                  typeInto(page, "name", "Rukhsana Bibi");
                  press(page, "Save");
              },
          .workStays = [](QWidget* page) { return typed(page, "name") == "Rukhsana Bibi"; },
          .workLeft = [](QWidget* page) { return typed(page, "name").isEmpty(); },
          .booked = "Information added to database successfully.", .notBooked = "The employee was not saved.",
          .first = anotherRukhsanaBibiStands, .holdings = employeesNamedRukhsanaBibi}},
        // A rate sets the student's one rate: read before the save and after, it shows the rate
        // sent, or the one before.
        {"a student's rate",
         {.location = "/hr/rating-entry", .endpoint = "ratings/rate", .send = rateFirstStudent("3"),
          .workStays = [](QWidget* page) { return typed(page, "rate") == "3"; },
          .workLeft = [](QWidget* page) { return typed(page, "rate").isEmpty(); },
          .booked = "Rating saved.", .notBooked = "The rating was not saved.",
          .holdings = [](DemoSession& session) { return firstStudentRatedAs(session, 3); }}},
        // The rate the student already has: no read tells whether it went.
        {"a student's rate as it stands",
         {.location = "/hr/rating-entry", .endpoint = "ratings/rate", .send = rateFirstStudent("4"),
          .finds = Finds::CannotTell, .first = firstStudentRatedFour}},
        // The staff member's card, read before and after, reads out once the time out is booked.
        {"a staff member's short leave",
         {.location = "/attendance/short-leave",
          .endpoint = "attendance/short-leave/" + QByteArray::number(shortLeaveStaff().id), .send = takeShortLeave,
          .workStays = [](QWidget* page) { return shortLeaveSave(page) && shortLeaveSave(page)->text() == "Save (time out)"; },
          .workLeft = [](QWidget* page) { return shortLeaveSave(page) && shortLeaveSave(page)->text() == "Save (time in)"; },
          .saveLabel = "Save (time out)", .holdings = shortLeaveStaffOut}},
        // A month booked ahead is no longer offered: the months of the year, read before and
        // after, show the two sent booked, or still open.
        {"months booked ahead",
         {.location = "/fees/advance", .endpoint = "fees/advance", .send = bookTwoMonthsAhead,
          .workStays = [](QWidget* page) { return qobject_cast<AdvanceFeeScreen*>(page)->total() > Money(); },
          .workLeft = [](QWidget* page) { return qobject_cast<AdvanceFeeScreen*>(page)->total().isZero(); },
          .booked = "Information added to database successfully.",
          .notBooked = "The months were not booked. Save again when ready."}},
        // A payment of the slip edited in its dialog, read again: its amount as sent, or as before.
        {"a payment's amount on the slip",
         {.location = "/fees/edit?slip=149", .method = "PUT", .endpoint = "fees/receipts/149", .send = editFirstPayment,
          .workStays = [](QWidget* page) { return paymentAmountInDialog(page) == "2500"; },
          .workLeft = [](QWidget* page) { return !page->window()->findChild<QDialog*>("SlipEditDialog")
                                                 || !page->window()->findChild<QDialog*>("SlipEditDialog")->isVisible(); },
          .again = pressDialogSave}},
        // The same visitor came before at the same moment: the visitors of the name on the day
        // are counted before the save.
        {"a visitor beside an equal one",
         {.location = "/visitors/new", .endpoint = "visitors", .before = anEqualVisitorStands, .send = newVisitor,
          .workStays = [](QWidget* page) { return typed(page, "name") == "Nasreen Akhtar"; },
          .workLeft = [](QWidget* page) { return typed(page, "name").isEmpty(); },
          .booked = "Info! Visitor Saved successfully.", .notBooked = "The visitor was not saved.",
          .holdings = visitorsNamedNasreen}},
        // The same line as one the month already holds: the lines are counted before the save.
        {"bonus line beside an equal one",
         {.location = "/hr/bonus", .endpoint = "payroll/bonus", .send = addBonusLine,
          .workStays = [](QWidget* page) { return typed(page, "amount") == "500"; },
          .workLeft = [](QWidget* page) { return typed(page, "amount").isEmpty(); },
          .booked = "Line added.", .notBooked = "The line was not added. Save again when ready.",
          .first = savedOnceBefore("/hr/bonus", addBonusLine, bonusLinesOf500), .holdings = bonusLinesOf500}},
        // An equal package filed before is not taken for this one: those are counted first.
        {"new salary package beside an equal one",
         {.location = "/hr/packages/new", .endpoint = "payroll/packages", .send = saveNewPackage,
          .workStays = [](QWidget* page) { return typed(page, "name") == "Night shift"; },
          .workLeft = [](QWidget* page) { return typed(page, "name").isEmpty(); },
          .booked = "Salary package saved.", .notBooked = "The package was not saved. Save again when ready.",
          .first = savedOnceBefore("/hr/packages/new", saveNewPackage, nightShiftPackages),
          .holdings = nightShiftPackages}},
        // The same words sent earlier today are not taken for this message: they are counted first.
        {"message beside the same words sent earlier today",
         {.location = "/messages", .endpoint = "messages/by-student", .send = sendToFirstStudent,
          .workStays =
              [](QWidget* page) {
                  auto* screen = qobject_cast<SendByStudentScreen*>(page);
                  return screen->sendTable()->rowCount() == 1 && screen->messageField()->text() == kSportsDay;
              },
          .workLeft = [](QWidget* page) { return qobject_cast<SendByStudentScreen*>(page)->sendTable()->rowCount() == 0; },
          .booked = "This message is among today's sent messages: it was sent.",
          .bookedAgain = "1 message(s) queued for sending.",
          .notBooked = "This message is not among today's sent messages: it was not sent.",
          .again = [](QWidget* page) { QTest::mouseClick(qobject_cast<SendByStudentScreen*>(page)->sendButton(), Qt::LeftButton); },
          .keepsFormForAnother = true,
          .first = savedOnceBefore("/messages", sendToFirstStudent, sportsDayMessages), .holdings = sportsDayMessages}},
        // A user added to a role stands among the role's users.
        {"user added to a role",
         {.location = "/users/roles", .endpoint = "roles/r-admin/users", .send = addKamranToAdministrators,
          .workStays = [](QWidget* page) { return shownDialogTitled(page, kAddToAdministrators) != nullptr; },
          .workLeft = [](QWidget* page) { return shownDialogTitled(page, kAddToAdministrators) == nullptr; },
          .booked = "Information added to database successfully.",
          .again = [](QWidget* page) { press(shownDialogTitled(page, kAddToAdministrators), "Save"); },
          .keepsFormForAnother = true, .holdings = administrators}},
        // Only the gateway password typed: no read shows a secret again.
        {"sms gateway password",
         {.location = "/settings", .method = "PUT", .endpoint = "settings/sms",
          .send =
              [](QWidget* page) {
                  chooseSettingsTab(page, "sms");
                  SettingsFormTab* form = nullptr;
                  QTRY_VERIFY((form = page->findChild<SettingsFormTab*>()) && form->tab() == "sms" && form->isLoaded());
                  typeInto(form, "box-SmsPassword", "new-gateway-secret");
                  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
              },
          .finds = Finds::CannotTell, .heldButton = "settingsSave"}},
        // The month saved with the packages the page preselects: the roster reads the same
        // whether or not the month was set.
        {"salary setting as preselected",
         {.location = "/hr/salary-setting", .endpoint = "payroll/run",
          .send =
              [](QWidget* page) {
                  auto* screen = qobject_cast<SalarySettingScreen*>(page);
                  QVERIFY(screen);
                  QTRY_VERIFY(screen->roster() && !screen->roster()->empty() && screen->sheet()->editor()->isLoaded());
                  press(page, "Save");
              },
          .finds = Finds::CannotTell}},
    };
}


// Work done on a page while its save runs: how the page saves, what is then typed or added,
// and whether that shows on the page.
struct WorkDuringSave {
    QString location{};
    QByteArray method = "POST";
    QByteArray endpoint{};
    std::function<void(QWidget* page)> send{};
    // Types or adds while the save's answer is held; a field that stands still takes nothing.
    std::function<void(QWidget* page)> work{};
    std::function<bool(QWidget* page)> workShown{};
    // Closes what the save opens once it went through (the receipt of a fee received).
    std::function<void(QWidget* page)> afterSave{};
};

// The text input of a form key or a field's object name, in an open dialog over the page first.
QWidget* inputIn(QWidget* page, const QString& key)
{
    QList<QWidget*> holders;
    for (QDialog* dialog : page->window()->findChildren<QDialog*>())
        if (dialog->isVisible())
            holders << dialog;
    holders << page;
    for (QWidget* holder : holders) {
        for (RecordFields* fields : holder->findChildren<RecordFields*>())
            if (AppTextField* field = fields->textField(key); field && field->isVisible())
                return field->lineEdit() ? static_cast<QWidget*>(field->lineEdit()) : field->textEdit();
        if (auto* field = holder->findChild<AppTextField*>(key))
            return field->lineEdit() ? static_cast<QWidget*>(field->lineEdit()) : field->textEdit();
    }
    // A page's own input of that name (the student form's remarks).
    if (auto* named = page->findChild<QWidget*>(key)) {
        if (qobject_cast<QLineEdit*>(named) || qobject_cast<QPlainTextEdit*>(named))
            return named;
        if (auto* line = named->findChild<QLineEdit*>())
            return line;
        return named->findChild<QPlainTextEdit*>();
    }
    return nullptr;
}

QString textOf(QWidget* input)
{
    if (auto* line = qobject_cast<QLineEdit*>(input))
        return line->text();
    if (auto* lines = qobject_cast<QPlainTextEdit*>(input))
        return lines->toPlainText();
    return QStringLiteral("<no field>");
}

// `text` typed after what the field `key` holds, whether or not the field takes it; shown: the
// field holds it after what it held.
std::pair<std::function<void(QWidget*)>, std::function<bool(QWidget*)>> typedAfter(QString key, QString text)
{
    auto before = std::make_shared<QString>();
    return {[key, text, before](QWidget* page) {
                QWidget* input = inputIn(page, key);
                QVERIFY2(input && input->isVisible(), qPrintable(key));
                *before = textOf(input);
                QTest::keyClicks(input, text);
            },
            [key, text, before](QWidget* page) {
                QWidget* input = inputIn(page, key);
                return input && textOf(input) == *before + text;
            }};
}

// Presses the Edit of the first row of the page's list, once it has come.
void editFirstRow(QWidget* page)
{
    tables::CellTableView* view = nullptr;
    QTRY_VERIFY((view = page->findChild<tables::CellTableView*>()) && view->model()->rowCount() > 0);
    const tables::TableData& data = qobject_cast<tables::CellTableModel*>(view->model())->tableData();
    for (int column = 0; column < int(data.columns.size()); ++column) {
        const std::vector<CellAction>& actions = data.cell(0, column).actions;
        for (int i = 0; i < int(actions.size()); ++i)
            if (isEditAction(actions[std::size_t(i)])) {
                QTRY_VERIFY(!view->actionRect(0, column, i).isNull());
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->actionRect(0, column, i).center());
                return;
            }
    }
    QFAIL("no Edit on the first row");
}

// Opens the first row's edit dialog, types after the text of `key` and presses the dialog's Save.
void editAndSave(QWidget* page, const QString& key)
{
    editFirstRow(page);
    QTRY_VERIFY(inputIn(page, key) && inputIn(page, key)->isVisible());
    QTest::keyClicks(inputIn(page, key), " 2");
    QDialog* dialog = openDialog(page);
    QVERIFY(dialog);
    press(dialog, "Save");
}

// The registration number of the school's n-th student still at school.
QString studentAtSchool(int n)
{
    for (const demo::DemoStudent& student : demo::studentList())
        if (!student.expelled && n-- == 0)
            return QString::fromLatin1(student.registrationNo);
    return {};
}

Qt::CheckState subscriptionTick(QWidget* page, int row, const char* kind)
{
    auto* screen = qobject_cast<MessageSubscriptionScreen*>(page);
    QAbstractItemModel* model = screen->table()->table()->tableView()->model();
    return model->index(row, MessageSubscriptionScreen::kindColumn(kind)).data(Qt::CheckStateRole).value<Qt::CheckState>();
}

void turnSubscription(QWidget* page, int row, const char* kind)
{
    auto* screen = qobject_cast<MessageSubscriptionScreen*>(page);
    QVERIFY(screen);
    QTableView* view = screen->table()->table()->tableView();
    view->setFocus();
    view->setCurrentIndex(view->model()->index(row, MessageSubscriptionScreen::kindColumn(kind)));
    QTest::keyClick(view, Qt::Key_Space);
}

QList<std::pair<QString, WorkDuringSave>> worksDuringSaves()
{
    const auto phone = typedAfter("phone", "042-999");
    const auto email = typedAfter("email", "office@school.pk");
    const auto hostelName = typedAfter("hostelName", " Annexe");
    const auto purpose = typedAfter("description", "Fee matter");
    const auto notes = typedAfter("notes", "Lab coats");
    const auto newEmail = typedAfter("email", "rukhsana@school.pk");
    const auto ownEmail = typedAfter("email", ".pk");
    const auto leaveReason = typedAfter("description", " on Monday");
    const auto userName = typedAfter("userName", ".b");
    const auto designationNote = typedAfter("narration", "Acting");
    const auto noticeTitle = typedAfter("title", " (moved)");
    const auto voucherNote = typedAfter("narration", " (bursar)");
    const auto budgetNote = typedAfter("narration", "Board");
    auto tickBefore = std::make_shared<bool>(false);
    auto subscribedBefore = std::make_shared<Qt::CheckState>(Qt::Unchecked);
    return {
        // The receipt of the first student is booked while the second is added.
        {"fee receipt, a student added",
         {.location = "/fees/receive", .endpoint = "fees/receive/list", .send = receiveFee,
          .work =
              [](QWidget* page) {
                  auto* screen = qobject_cast<ReceiveFeeScreen*>(page);
                  QLineEdit* reg = input(page, "registrationNo");
                  QVERIFY(screen && reg);
                  reg->setFocus();
                  reg->selectAll();
                  QTest::keyClicks(reg, studentAtSchool(1));
                  QTest::keyClick(reg, Qt::Key_Return);
                  QTRY_VERIFY(screen->card() && asText(member(*screen->card(), "name"))
                                                        == QString::fromUtf8(demo::studentByRegNo(studentAtSchool(1))->name));
                  QTRY_VERIFY(screen->isLoaded());
                  QLineEdit* amount = input(page, "receiveAmount");
                  amount->selectAll();
                  QTest::keyClick(amount, Qt::Key_Backspace);
                  QTest::keyClicks(amount, "100");
                  QTest::mouseClick(page->findChild<QPushButton*>("add"), Qt::LeftButton);
              },
          .workShown =
              [](QWidget* page) {
                  for (const ReceiveFeeScreen::Row& row : qobject_cast<ReceiveFeeScreen*>(page)->rows())
                      if (row.registrationNo == studentAtSchool(1))
                          return true;
                  return false;
              },
          .afterSave =
              [](QWidget* page) {
                  FeeReceiptDialog* receipt = nullptr;
                  QTRY_VERIFY((receipt = page->window()->findChild<FeeReceiptDialog*>()) && receipt->isVisible());
                  receipt->close();
              }}},
        // A complaint goes while another is added to the list.
        {"complaints, an entry added",
         {.location = "/messages/complaints", .endpoint = "messages/complaints",
          .send =
              [](QWidget* page) {
                  auto* screen = qobject_cast<SendComplaintsScreen*>(page);
                  QVERIFY(screen);
                  QTest::keyClicks(screen->regNoField()->lineEdit(), studentAtSchool(0));
                  QTest::keyClicks(screen->messageField()->lineEdit(), "Came late to school.");
                  QTest::mouseClick(screen->addButton(), Qt::LeftButton);
                  QTRY_COMPARE(screen->table()->rowCount(), 1);
                  QTest::mouseClick(screen->sendButton(), Qt::LeftButton);
              },
          .work =
              [](QWidget* page) {
                  auto* screen = qobject_cast<SendComplaintsScreen*>(page);
                  screen->regNoField()->lineEdit()->selectAll();
                  QTest::keyClicks(screen->regNoField()->lineEdit(), studentAtSchool(1));
                  screen->messageField()->lineEdit()->selectAll();
                  QTest::keyClicks(screen->messageField()->lineEdit(), "Homework not done.");
                  QTest::mouseClick(screen->addButton(), Qt::LeftButton);
                  // Added once the student has been looked up.
                  QTRY_VERIFY(screen->regNoField()->text().isEmpty());
              },
          .workShown =
              [](QWidget* page) {
                  GridTable* table = qobject_cast<SendComplaintsScreen*>(page)->table();
                  for (int row = 0; row < table->rowCount(); ++row)
                      if (table->table()->rows().at(std::size_t(row)).cells.at(1).text == studentAtSchool(1))
                          return true;
                  return false;
              }}},
        // The school record's name is saved while its phone is typed.
        {"school record, the phone",
         {.location = "/settings/school", .method = "PUT", .endpoint = "school",
          .send =
              [](QWidget* page) {
                  typeInto(page, "companyName", " School");
                  press(page, "Save");
              },
          .work = phone.first, .workShown = phone.second}},
        {"employee record, the e-mail",
         {.location = "/hr/employees/1/edit", .method = "PUT", .endpoint = "staff/1",
          .send =
              [](QWidget* page) {
                  typeInto(page, "name", " Jr");
                  press(page, "Save");
              },
          .work = email.first, .workShown = email.second}},
        // The first privilege is cleared and saved while the second is turned over.
        {"privileges, a tick",
         {.location = "/users/authentications", .method = "PUT", .endpoint = "privileges/r-admin",
          .send =
              [](QWidget* page) {
                  std::optional<PrivilegeTick> first;
                  QTRY_VERIFY((first = privilegeTick(page, 0)) && first->view->isVisible());
                  first->press();
                  press(page, "Save");
              },
          .work =
              [tickBefore](QWidget* page) {
                  const std::optional<PrivilegeTick> second = privilegeTick(page, 1);
                  QVERIFY(second);
                  *tickBefore = second->isChecked();
                  second->press();
              },
          .workShown =
              [tickBefore](QWidget* page) {
                  const std::optional<PrivilegeTick> second = privilegeTick(page, 1);
                  return second && second->isChecked() != *tickBefore;
              }}},
        // The first student's attendance messages are saved off while the result messages are
        // turned.
        {"message subscriptions, a tick",
         {.location = "/messages/subscription", .method = "PUT", .endpoint = "messages/subscriptions",
          .send =
              [](QWidget* page) {
                  auto* screen = qobject_cast<MessageSubscriptionScreen*>(page);
                  QVERIFY(screen);
                  QTRY_VERIFY(screen->picker() && screen->picker()->classLookups().has_value());
                  PickDropdown* classes = screen->picker()->classDrop();
                  QTRY_VERIFY(classes->comboBox()->count() > 0);
                  classes->comboBox()->setCurrentIndex(0);
                  Q_EMIT classes->comboBox()->activated(0);
                  QTest::mouseClick(screen->searchButton(), Qt::LeftButton);
                  QTRY_VERIFY(screen->table()->rowCount() > 0);
                  turnSubscription(page, 0, "attendance");
                  press(page, "Save");
              },
          .work =
              [subscribedBefore](QWidget* page) {
                  *subscribedBefore = subscriptionTick(page, 0, "result");
                  turnSubscription(page, 0, "result");
              },
          .workShown =
              [subscribedBefore](QWidget* page) { return subscriptionTick(page, 0, "result") != *subscribedBefore; }}},
        // A hostel's edit dialog saves while its name is typed.
        {"hostel edit dialog",
         {.location = "/hostel", .method = "PUT", .endpoint = "hostels/1",
          .send = [](QWidget* page) { editAndSave(page, "location"); },
          .work = hostelName.first, .workShown = hostelName.second}},
        // A designation's and a notice's edit dialogs save while more is typed.
        {"designation edit dialog",
         {.location = "/hr/designation", .method = "PUT", .endpoint = "designations/1",
          .send = [](QWidget* page) { editAndSave(page, "name"); },
          .work = designationNote.first, .workShown = designationNote.second}},
        {"notice edit dialog",
         {.location = "/notices", .method = "PUT", .endpoint = "notices/1",
          .send = [](QWidget* page) { editAndSave(page, "title"); },
          .work = noticeTitle.first, .workShown = noticeTitle.second}},
        // A voucher and a budget (a header over lines) are saved while their notes are typed.
        {"voucher edit, the notes",
         {.location = "/accounts/payment/1", .method = "PUT", .endpoint = "accounts/payment/1",
          .send =
              [](QWidget* page) {
                  typeInto(page, "voucherNo", " 2");
                  press(page, "Save");
              },
          .work = voucherNote.first, .workShown = voucherNote.second}},
        {"budget edit, the notes",
         {.location = "/budget/1", .method = "PUT", .endpoint = "budgets/1",
          .send =
              [](QWidget* page) {
                  typeInto(page, "budgetName", " 2");
                  press(page, "Save");
              },
          .work = budgetNote.first, .workShown = budgetNote.second}},
        // A record form on a page of its own: a new visitor saved while the purpose is typed.
        {"record form, a new visitor",
         {.location = "/visitors/new", .endpoint = "visitors",
          .send =
              [](QWidget* page) {
                  typeInto(page, "name", "Nasreen Akhtar");
                  typeInto(page, "relationship", "Aunt");
                  typeInto(page, "cnic", "35202-1234567-8");
                  typeInto(page, "contact", "0300-1234567");
                  press(page, "Save");
              },
          .work = purpose.first, .workShown = purpose.second}},
        // A record screen's create form: a new fee type saved while its notes are typed.
        {"record screen, a new fee type",
         {.location = "/fees/types", .endpoint = "fees/types",
          .send =
              [](QWidget* page) {
                  typeInto(page, "typeName", "Science lab");
                  typeInto(page, "sortOrder", "12");
                  press(page, "Save");
              },
          .work = notes.first, .workShown = notes.second}},
        {"record screen, a new user",
         {.location = "/users", .endpoint = "users",
          .send =
              [](QWidget* page) {
                  typeInto(page, "userName", "clerk.two");
                  typeInto(page, "password", "secret1");
                  typeInto(page, "confirmPassword", "secret1");
                  press(page, "Save");
              },
          .work = userName.first, .workShown = userName.second}},
        // A new employee saved while the e-mail is typed.
        {"new employee, the e-mail",
         {.location = "/hr/employee/new", .endpoint = "staff",
          .send =
              [](QWidget* page) {
                  typeInto(page, "name", "Rukhsana Bibi");
                  typeInto(page, "code", "E-77");
                  press(page, "Save");
              },
          .work = newEmail.first, .workShown = newEmail.second}},
        {"own profile, the e-mail",
         {.location = "/profile", .method = "PUT", .endpoint = "me/profile",
          .send =
              [](QWidget* page) {
                  typeInto(page, "phone", "7");
                  press(page, "Save");
              },
          .work = ownEmail.first, .workShown = ownEmail.second}},
        // A record form of its own page: a leave applied for.
        {"record form, a leave application",
         {.location = "/teacher-leave", .endpoint = "teacher/applications",
          .send =
              [](QWidget* page) {
                  QWidget* description = inputIn(page, "description");
                  QVERIFY(description);
                  QTest::keyClicks(description, "Wedding in the family");
                  press(page, "Create");
              },
          .work = leaveReason.first, .workShown = leaveReason.second}},
    };
}

}  // namespace

Q_DECLARE_METATYPE(LostSave)
Q_DECLARE_METATYPE(WorkDuringSave)
Q_DECLARE_METATYPE(zorvane::testing::SaveRelay::Loss)

class LostAnswersTest : public QObject {
    Q_OBJECT

    // The demo school answers at once: a save without an answer for this long has had none in time.
    static constexpr std::chrono::milliseconds kNoAnswerLimit{1000};

    std::unique_ptr<DemoSession> session;
    QStringList errorSnacks;
    QStringList snacks;

    // What of this save reached the school, which books each one it gets.
    qsizetype booked(const LostSave& save) const { return booked(save.method, save.endpoint); }
    qsizetype booked(const QByteArray& method, const QByteArray& endpoint) const
    {
        return session->server->requestsTo(method, adminPath(endpoint)).size();
    }

    ConfirmPrompt* shownPrompt() const
    {
        for (ConfirmPrompt* prompt : session->root->window()->findChildren<ConfirmPrompt*>())
            if (prompt->isVisible())
                return prompt;
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        installTestTheme();
        quickSnacks();
    }
    void cleanupTestCase() { session.reset(); }
    void init()
    {
        errorSnacks.clear();
        snacks.clear();
        QVERIFY(DemoSession::keptFor(session, {1440, 900}, true, [this](DemoSession& made) {
            connect(SnackHost::of(made.root.get()), &SnackHost::shown, this, [this](const QString& message, bool error) {
                (error ? errorSnacks : snacks) << message;
            });
        }));
    }
    void cleanup() { DemoSession::endRow(session); }

    void afterReloadAndCheckThePageSaysWhichItWas_data()
    {
        QTest::addColumn<LostSave>("save");
        QTest::addColumn<SaveRelay::Loss>("loss");
        const std::pair<SaveRelay::Loss, const char*> losses[] = {
            {SaveRelay::Loss::BrokenAfterSending, "broken after sending"},
            {SaveRelay::Loss::Gateway502, "502"},
            {SaveRelay::Loss::Gateway504, "504"},
            {SaveRelay::Loss::FrontTimeout524, "524 page"},
            {SaveRelay::Loss::NoAnswer, "no answer in time"},
            {SaveRelay::Loss::CutShort, "cut short"},
            {SaveRelay::Loss::DroppedBeforeSchool, "not booked"},
        };
        for (const auto& [name, save] : lostSaves())
            for (const auto& [loss, how] : losses)
                QTest::addRow("%s, %s", qPrintable(name), how) << save << loss;
        // Booked with its answer lost, and never arrived.
        for (const auto& [name, save] : declaredSaves())
            for (const auto& [loss, how] : {losses[0], losses[6]})
                QTest::addRow("%s, %s", qPrintable(name), how) << save << loss;
    }
    void afterReloadAndCheckThePageSaysWhichItWas()
    {
        QFETCH(LostSave, save);
        QFETCH(SaveRelay::Loss, loss);
        if (save.first)
            save.first(*session);
        QVERIFY(session->open(save.location));
        const QPointer<QWidget> page = session->screen();
        QVERIFY(page);
        if (save.before)
            save.before(*session);
        const qsizetype heldBefore = save.holdings ? save.holdings(*session) : 0;
        const auto holds = [&] { return save.holdings(*session) - heldBefore; };
        session->server->clearRequests();
        session->relay->loseNext(save.method, adminPath(save.endpoint), loss);

        // A save that gets no answer has had none in time after a short limit, given to it alone
        // and running out only once the school has booked the save and the relay keeps its answer:
        // the reads before and after it keep the usual one.
        const bool noAnswer = loss == SaveRelay::Loss::NoAnswer;
        ApiClient& client = *session->shell()->context()->api().sharedClient();
        std::optional<LimitAfterArrival> arrival;
        if (noAnswer) {
            arrival.emplace();
            session->relay->whenHoldingSilent(arrival->releaser());
            client.setLimits({kNoAnswerLimit, kNoAnswerLimit});
        }
        save.send(page);
        QTRY_VERIFY_WITH_TIMEOUT(session->relay->lostOne(), 10000);
        client.setLimits({});
        QPushButton* reload = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((reload = session->root->findChild<QPushButton*>("reloadAndCheck")) && reload->isVisible(),
                                 15000);
        QVERIFY2(errorSnacks.filter("it may or may not have been saved").size() == 1, qPrintable(errorSnacks.join(" / ")));
        const bool schoolGotIt = loss != SaveRelay::Loss::DroppedBeforeSchool;
        QCOMPARE(booked(save), schoolGotIt ? 1 : 0);
        if (save.holdings)
            QCOMPARE(holds(), schoolGotIt ? 1 : 0);

        errorSnacks.clear();
        snacks.clear();
        // A save held in a dialog says there what its check found, where the work waits.
        if (SnackHost* there = SnackHost::of(reload); there != SnackHost::of(session->root.get()))
            connect(there, &SnackHost::shown, this, [this](const QString& message, bool error) {
                (error ? errorSnacks : snacks) << message;
            });
        QTest::mouseClick(reload, Qt::LeftButton);
        if (save.finds == Finds::CannotTell) {
            // The read cannot show it: still held, and said.
            QTRY_VERIFY2(errorSnacks.contains(save.cannotTell), qPrintable(errorSnacks.join(" / ")));
            QTRY_VERIFY(reload->isEnabled());
            QCOMPARE(session->root->findChild<QPushButton*>("reloadAndCheck"), reload);
            QPushButton* held = save.heldButton.isEmpty() ? shownButton(page, save.saveLabel)
                                                          : page->findChild<QPushButton*>(save.heldButton);
            QVERIFY(!held || !held->isEnabled());
            QCOMPARE(booked(save), schoolGotIt ? 1 : 0);
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(!session->root->findChild<QPushButton*>("reloadAndCheck"), 10000);
        if (schoolGotIt) {
            QTRY_VERIFY2(snacks.contains(save.booked), qPrintable(snacks.join(" / ") + " | " + errorSnacks.join(" / ")));
            // The page, or the record it opened as saved.
            QWidget* shown = nullptr;
            QTRY_VERIFY((shown = session->screen()) && save.workLeft(shown));
            if (save.holdsBoth)
                QVERIFY(save.holdsBoth(*session));
            // Whatever the page now offers sends nothing that books it again: the form it now
            // shows may go as a record of its own, never as the one booked.
            const QByteArray lost = session->server->requestsTo(save.method, adminPath(save.endpoint)).first().body;
            if (save.method == "POST" && !save.keepsFormForAnother)
                if (QPushButton* again = shownButton(shown, save.saveLabel); again && again->isEnabled()) {
                    QTest::mouseClick(again, Qt::LeftButton);
                    QVERIFY(session->settle());
                }
            if (save.holdings) {
                QCOMPARE(holds(), 1);
                return;
            }
            qsizetype same = 0;
            for (const RecordedRequest& r : session->server->requestsTo(save.method, adminPath(save.endpoint)))
                same += r.body == lost ? 1 : 0;
            QCOMPARE(same, 1);
            return;
        }
        // Not booked: said, and Save comes back with the work, which then books once.
        QTRY_VERIFY2(errorSnacks.contains(save.notBooked), qPrintable(errorSnacks.join(" / ")));
        QVERIFY(save.workStays(page));
        if (save.holdings)
            QCOMPARE(holds(), 0);
        snacks.clear();
        if (save.again)
            save.again(page);
        else
            press(page, save.saveLabel);
        QTRY_COMPARE(booked(save), 1);
        const QString again = save.bookedAgain.isEmpty() ? save.booked : save.bookedAgain;
        QTRY_VERIFY2(snacks.contains(again) || again == kFoundBooked, qPrintable(snacks.join(" / ")));
        QTRY_VERIFY(save.workLeft(page));
        if (save.holdsBoth)
            QVERIFY(save.holdsBoth(*session));
        QCOMPARE(booked(save), 1);
        if (save.holdings)
            QCOMPARE(holds(), 1);
    }

    // The founder's settings saved with a new picture, which goes after them in a request of its
    // own: the settings' answer lost, the picture was never sent. The check says so, the picture
    // stays picked, and Save sends it once.
    void aSaveWithItsPictureIsOneSaveToTheCheck_data()
    {
        QTest::addColumn<SaveRelay::Loss>("loss");
        QTest::newRow("booked, answer lost") << SaveRelay::Loss::BrokenAfterSending;
        QTest::newRow("never arrived") << SaveRelay::Loss::DroppedBeforeSchool;
    }
    void aSaveWithItsPictureIsOneSaveToTheCheck()
    {
        QFETCH(SaveRelay::Loss, loss);
        auto files = std::make_shared<FakeFileDialogs>();
        FileDialogs::install(files);
        const auto native = qScopeGuard([] { FileDialogs::install(nullptr); });
        QVERIFY(session->open("/settings"));
        QWidget* page = session->screen();
        QVERIFY(page);
        chooseSettingsTab(page, "founder");
        SettingsFormTab* form = nullptr;
        QTRY_VERIFY((form = page->findChild<SettingsFormTab*>()) && form->tab() == "founder" && form->isLoaded()
                    && form->founderBox());
        QImage image(6, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        files->answerOpen("rauf.png", png);
        QTest::mouseClick(form->founderBox()->browseButton(), Qt::LeftButton);
        QTRY_COMPARE(form->founderBox()->picture()->image().size(), QSize(6, 4));
        session->server->clearRequests();
        session->relay->loseNext("PUT", adminPath("settings/founder"), loss);
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(session->relay->lostOne(), 10000);
        QPushButton* reload = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((reload = session->root->findChild<QPushButton*>("reloadAndCheck")) && reload->isVisible(),
                                 15000);
        QCOMPARE(booked("POST", "settings/images/founder"), 0);
        errorSnacks.clear();
        snacks.clear();
        QTest::mouseClick(reload, Qt::LeftButton);
        QTRY_VERIFY2(errorSnacks.contains(kFoundBookedWithoutFile), qPrintable(snacks.join(" / ") + " | " + errorSnacks.join(" / ")));
        QVERIFY(!session->root->findChild<QPushButton*>("reloadAndCheck"));
        // The picture is still picked, unsaved, and Save sends it once.
        QCOMPARE(form->founderBox()->picture()->image().size(), QSize(6, 4));
        QVERIFY(UnsavedEdits::in(page));
        QTRY_VERIFY(form->saveButton()->isEnabled());
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(booked("POST", "settings/images/founder"), 1);
        QTRY_VERIFY(!UnsavedEdits::in(page));
        AdminApi api = session->shell()->context()->api();
        const auto held = runTask(api.settings().settingsImage("founder"));
        QVERIFY(held.ok() && held.value && *held.value && (*held.value)->size() > 0);
    }

    // A new homework with its document, which goes after it under its id in a request of its
    // own: the homework's answer lost, the document was never sent. Found set, that is said and
    // the form edits that homework with the document still attached, so that Update sends the
    // document to it and sets no second one; not set, Create sends both once.
    void aHomeworkWithItsDocumentIsOneSaveToTheCheck_data()
    {
        QTest::addColumn<SaveRelay::Loss>("loss");
        QTest::newRow("booked, answer lost") << SaveRelay::Loss::BrokenAfterSending;
        QTest::newRow("never arrived") << SaveRelay::Loss::DroppedBeforeSchool;
    }
    void aHomeworkWithItsDocumentIsOneSaveToTheCheck()
    {
        QFETCH(SaveRelay::Loss, loss);
        const bool schoolGotIt = loss != SaveRelay::Loss::DroppedBeforeSchool;
        auto files = std::make_shared<FakeFileDialogs>();
        FileDialogs::install(files);
        const auto native = qScopeGuard([] { FileDialogs::install(nullptr); });
        QVERIFY(session->open("/homework"));
        QWidget* page = session->screen();
        QVERIFY(page);
        QTRY_VERIFY(([page] {
            chooseFirstCriterion(page);
            return criteriaChosen(page);
        }()));
        auto* description = page->findChild<AppTextField*>("description");
        QVERIFY(description && description->textEdit());
        QTest::keyClicks(description->textEdit(), "Read chapter 4.");
        files->answerOpen("chapter4.pdf", QByteArray("%PDF-1.4 chapter four"));
        press(page, "Attach Document");
        QTRY_VERIFY(shownButton(page, "chapter4.pdf"));
        session->server->clearRequests();
        session->relay->loseNext("POST", adminPath("homework"), loss);
        press(page, "Create");
        QTRY_VERIFY_WITH_TIMEOUT(session->relay->lostOne(), 10000);
        QPushButton* reload = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((reload = session->root->findChild<QPushButton*>("reloadAndCheck")) && reload->isVisible(),
                                 15000);
        QCOMPARE(booked("POST", "homework"), schoolGotIt ? 1 : 0);
        errorSnacks.clear();
        snacks.clear();
        QTest::mouseClick(reload, Qt::LeftButton);
        const QString said = schoolGotIt ? kFoundBookedWithoutFile : QString("The homework was not saved.");
        QTRY_VERIFY2(errorSnacks.contains(said), qPrintable(snacks.join(" / ") + " | " + errorSnacks.join(" / ")));
        QVERIFY(!session->root->findChild<QPushButton*>("reloadAndCheck"));
        // The document is still attached, unsaved; the homework found is the one edited now.
        QVERIFY(shownButton(page, "chapter4.pdf"));
        QVERIFY(UnsavedEdits::in(page));
        session->server->clearRequests();
        press(page, schoolGotIt ? "Update" : "Create");
        // Found set: that homework edited and its document sent to it; not set: both sent once.
        const auto sent = [this](const QByteArray& method, const QByteArray& ending) {
            qsizetype count = 0;
            for (const RecordedRequest& request : session->server->requests())
                count += request.method == method && request.rawPath.startsWith(adminPath("homework"))
                         && request.rawPath.endsWith(ending);
            return count;
        };
        QTRY_COMPARE(sent("POST", "/attachment"), qsizetype(1));
        QTRY_VERIFY(!UnsavedEdits::in(page));
        QCOMPARE(session->server->requestsTo("POST", adminPath("homework")).size(), schoolGotIt ? 0 : 1);
        QCOMPARE(sent("PUT", ""), schoolGotIt ? qsizetype(1) : qsizetype(0));
    }

    // A new employee with a photo, which goes after the record under its id in a request of its
    // own: the record's answer lost, the photo was never sent. Found saved, that is said, the
    // photo stays picked, and Save sends it to that employee without filing a second one; not
    // saved, Save sends both once.
    void aNewEmployeeWithAPhotoIsOneSaveToTheCheck_data()
    {
        QTest::addColumn<SaveRelay::Loss>("loss");
        QTest::newRow("booked, answer lost") << SaveRelay::Loss::BrokenAfterSending;
        QTest::newRow("never arrived") << SaveRelay::Loss::DroppedBeforeSchool;
    }
    void aNewEmployeeWithAPhotoIsOneSaveToTheCheck()
    {
        QFETCH(SaveRelay::Loss, loss);
        const bool schoolGotIt = loss != SaveRelay::Loss::DroppedBeforeSchool;
        auto files = std::make_shared<FakeFileDialogs>();
        FileDialogs::install(files);
        const auto native = qScopeGuard([] { FileDialogs::install(nullptr); });
        QVERIFY(session->open("/hr/employee/new"));
        auto* page = qobject_cast<EmployeeFormScreen*>(session->screen());
        QVERIFY(page);
        QTRY_VERIFY(page->isLoaded());
        typeInto(page, "name", "Rukhsana Bibi");
        typeInto(page, "code", "E-78");
        QImage image(6, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        files->answerOpen("rukhsana.png", png);
        auto* browse = page->findChild<QPushButton*>("browse");
        QVERIFY(browse);
        QTest::mouseClick(browse, Qt::LeftButton);
        QTRY_VERIFY(page->photoPicked());
        session->server->clearRequests();
        session->relay->loseNext("POST", adminPath("staff"), loss);
        press(page, "Save");
        QTRY_VERIFY_WITH_TIMEOUT(session->relay->lostOne(), 10000);
        QPushButton* reload = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((reload = session->root->findChild<QPushButton*>("reloadAndCheck")) && reload->isVisible(),
                                 15000);
        QCOMPARE(booked("POST", "staff"), schoolGotIt ? 1 : 0);
        errorSnacks.clear();
        snacks.clear();
        QTest::mouseClick(reload, Qt::LeftButton);
        const QString said = schoolGotIt ? kFoundBookedWithoutFile : QString("The employee was not saved.");
        QTRY_VERIFY2(errorSnacks.contains(said), qPrintable(snacks.join(" / ") + " | " + errorSnacks.join(" / ")));
        QVERIFY(!session->root->findChild<QPushButton*>("reloadAndCheck"));
        // The photo is still picked, unsaved.
        QVERIFY(page->photoPicked());
        QLineEdit* name = input(page, "name");
        QVERIFY(name);
        QCOMPARE(name->text(), QString("Rukhsana Bibi"));
        QVERIFY(UnsavedEdits::in(page));
        session->server->clearRequests();
        QTRY_VERIFY(page->saveButton()->isEnabled());
        press(page, "Save");
        // Found saved: that employee saved again and its photo sent to it; not saved: both once.
        const auto sentUnder = [this](const QByteArray& method, const QByteArray& ending) {
            qsizetype count = 0;
            for (const RecordedRequest& request : session->server->requests())
                count += request.method == method && request.rawPath.startsWith(adminPath("staff/"))
                         && request.rawPath.endsWith(ending);
            return count;
        };
        QTRY_COMPARE(sentUnder("POST", "/photo"), qsizetype(1));
        QTRY_VERIFY(!UnsavedEdits::in(page));
        QCOMPARE(session->server->requestsTo("POST", adminPath("staff")).size(), schoolGotIt ? 0 : 1);
        QCOMPARE(sentUnder("PUT", ""), schoolGotIt ? qsizetype(1) : qsizetype(0));
        qsizetype held = 0;
        for (const Json& row : schoolRows(*session, "staff", QueryMap{{"search", "E-78"}, {"pageSize", "500"}}))
            held += asText(member(row, "name")) == "Rukhsana Bibi" ? 1 : 0;
        QCOMPARE(held, qsizetype(1));
    }

    // A row deleted whose answer is lost: the list is read again at once, and the page says what
    // it then shows, speaking of a delete: the record gone (deleted), or still listed (not). A
    // saved line of a voucher or budget is looked for among the lines of its record read again.
    void aLostDeleteSaysWhatTheListReadAgainShows_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QByteArray>("endpoint");  // the list read, and where its records are deleted
        QTest::addColumn<QByteArray>("lines");     // the record whose lines the page shows; "": a list
        QTest::addColumn<int>("row");
        QTest::addColumn<SaveRelay::Loss>("loss");
        QTest::addColumn<QString>("said");
        const struct {
            const char* name;
            QString location;
            QByteArray endpoint;
            QByteArray lines;
            int row;
        } pages[] = {{"fee type", "/fees/types", "fees/types", "", 0},
                     // A role is named by text; the administrators cannot be deleted.
                     {"role", "/users/roles", "roles", "", 1},
                     {"journal voucher line", "/accounts/journal/1", "accounts/journal/lines", "accounts/journal/1", 1},
                     {"budget line", "/budget/1", "budgets/lines", "budgets/1", 0}};
        for (const auto& page : pages) {
            QTest::addRow("%s, booked, answer lost", page.name) << page.location << page.endpoint << page.lines
                                                                << page.row << SaveRelay::Loss::BrokenAfterSending
                                                                << kDeleteLostGone;
            QTest::addRow("%s, never arrived", page.name) << page.location << page.endpoint << page.lines << page.row
                                                          << SaveRelay::Loss::DroppedBeforeSchool << kDeleteLostStands;
        }
    }
    void aLostDeleteSaysWhatTheListReadAgainShows()
    {
        QFETCH(QString, location);
        QFETCH(QByteArray, endpoint);
        QFETCH(QByteArray, lines);
        QFETCH(int, row);
        QFETCH(SaveRelay::Loss, loss);
        QFETCH(QString, said);
        QVERIFY(session->open(location));
        QWidget* page = session->screen();
        QVERIFY(page);
        // The records the school holds where the page shows them: its list, or its record's lines.
        const auto schoolHolds = [this, endpoint, lines] {
            return lines.isEmpty() ? schoolRows(*session, QString::fromLatin1(endpoint))
                                   : rowsOf(schoolRecord(*session, QString::fromLatin1(lines)), "lines");
        };
        RecordList* list = nullptr;
        auto* form = qobject_cast<LineGridForm*>(page);
        QString id;
        if (lines.isEmpty()) {
            QTRY_VERIFY((list = page->findChild<RecordList*>()) && list->rows()
                        && qsizetype(list->rows()->size()) > row);
            id = asText(member(list->rows()->at(std::size_t(row)), "id"));
        } else {
            QVERIFY(form);
            QTRY_VERIFY(form->isLoaded());
            const JsonRows held = schoolHolds();
            QVERIFY(qsizetype(held.size()) > row);
            id = asText(member(held.at(std::size_t(row)), "id"));
        }
        QVERIFY(!id.isEmpty());
        const auto held = [schoolHolds, id] {
            for (const Json& record : schoolHolds())
                if (asText(member(record, "id")) == id)
                    return true;
            return false;
        };
        QVERIFY(held());
        const QByteArray path = adminPath(endpoint + "/" + id.toLatin1());
        session->server->clearRequests();
        session->relay->loseNext("DELETE", path, loss);
        pressRowAction(page, row, "Delete");
        ConfirmPrompt* question = nullptr;
        QTRY_VERIFY((question = shownPrompt()));
        QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(session->relay->lostOne(), 10000);
        QTRY_VERIFY2((loss == SaveRelay::Loss::DroppedBeforeSchool ? errorSnacks : snacks).contains(said),
                     qPrintable(snacks.join(" / ") + " | " + errorSnacks.join(" / ")));
        QVERIFY2(errorSnacks.filter("saved").isEmpty(), qPrintable(errorSnacks.join(" / ")));
        QVERIFY(!session->root->findChild<QPushButton*>("reloadAndCheck"));
        QCOMPARE(held(), loss == SaveRelay::Loss::DroppedBeforeSchool);
        // What the page shows is what the school holds.
        if (form) {
            QCOMPARE(form->grid()->rows().size(), schoolHolds().size());
            QCOMPARE(UnsavedEdits::in(page), false);
            return;
        }
        bool listed = false;
        const std::optional<JsonRows> shown = list->rows();
        QVERIFY(shown);
        for (const Json& record : *shown)
            listed = listed || asText(member(record, "id")) == id;
        QCOMPARE(listed, held());
    }

    // Save pressed, then the menu chosen while the save reads the record again (the read's
    // answer held in the relay): leaving asks nothing, since what was typed is in the save;
    // nothing is sent over the record, and the window says the save was not sent.
    void leavingWhileASaveReadsAgainSendsNothingAndSaysSo_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QByteArray>("record");  // read again before the save, and saved to
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("saveLabel");
        QTest::newRow("school details") << "/settings/school" << QByteArray("school") << "mailingName" << "Save";
        QTest::newRow("employee") << "/hr/employees/1/edit" << QByteArray("staff/1") << "name" << "Save";
        QTest::newRow("student") << "/students/1/edit" << QByteArray("students/1") << "remarks" << "Save changes";
    }
    void leavingWhileASaveReadsAgainSendsNothingAndSaysSo()
    {
        QFETCH(QString, location);
        QFETCH(QByteArray, record);
        QFETCH(QString, field);
        QFETCH(QString, saveLabel);
        QVERIFY(session->open(location));
        const QPointer<QWidget> page = session->screen();
        QVERIFY(page);
        QWidget* edit = nullptr;
        QTRY_VERIFY((edit = inputIn(page, field)) && edit->isVisible() && edit->isEnabled());
        QTest::keyClicks(edit, " 2");
        session->relay->holdNext("GET", adminPath(record));
        press(page, saveLabel);
        QTRY_VERIFY_WITH_TIMEOUT(session->relay->holding(), 10000);

        session->root->router()->go("/");
        QTRY_VERIFY(!page);
        QVERIFY(!shownPrompt());
        session->relay->release();
        QTRY_VERIFY(session->relay->releasedHeld());
        QVERIFY(session->settle());
        QCOMPARE(booked("PUT", record), 0);
        QTRY_VERIFY2(errorSnacks.filter(kLeftBeforeSent).size() == 1, qPrintable(errorSnacks.join(" / ")));
    }

    // Work typed or added while a save runs (its answer held in the relay, the school having
    // booked it): either the page's fields stood still and took nothing, or, once the save has
    // ended, what was typed is still on screen and counts as unsaved: leaving asks "Discard
    // changes?", and "Cancel" keeps the page and the work.
    void workDuringASaveIsLockedOutOrKeptUnsaved_data()
    {
        QTest::addColumn<WorkDuringSave>("row");
        for (const auto& [name, row] : worksDuringSaves())
            QTest::addRow("%s", qPrintable(name)) << row;
    }
    void workDuringASaveIsLockedOutOrKeptUnsaved()
    {
        QFETCH(WorkDuringSave, row);
        QVERIFY(session->open(row.location));
        const QPointer<QWidget> page = session->screen();
        QVERIFY(page);
        session->relay->holdNext(row.method, adminPath(row.endpoint));
        row.send(page);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(session->relay->holding(), 10000);
        row.work(page);
        if (QTest::currentTestFailed())
            return;
        const bool lockedOut = !row.workShown(page);

        session->relay->release();
        QTRY_VERIFY(session->relay->releasedHeld());
        QVERIFY(session->settle());
        QVERIFY2(errorSnacks.isEmpty(), qPrintable(errorSnacks.join(" / ")));
        QCOMPARE(booked(row.method, row.endpoint), 1);
        if (row.afterSave)
            row.afterSave(page);
        QVERIFY(page);
        if (lockedOut) {
            // Nothing was taken while the save ran, so nothing typed can be lost by it.
            QVERIFY(!row.workShown(page));
            return;
        }
        QVERIFY(row.workShown(page));
        QVERIFY(UnsavedEdits::in(page));
        // A page that goes on by itself after its save (back to its register) asks already.
        ConfirmPrompt* question = shownPrompt();
        if (!question) {
            session->root->router()->go("/");
            QTRY_VERIFY((question = shownPrompt()));
        }
        QCOMPARE(question->titleLabel()->text(), QString("Discard changes?"));
        QTest::mouseClick(question->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!shownPrompt() && !session->root->router()->isAsking());
        QCOMPARE(session->screen(), page.data());
        QVERIFY(row.workShown(page));
        QVERIFY(UnsavedEdits::in(page));
        QCOMPARE(booked(row.method, row.endpoint), 1);
    }
};

QTEST_MAIN(LostAnswersTest)
#include "tst_lost_answers.moc"
