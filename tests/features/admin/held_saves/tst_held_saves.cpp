// Saves on pages that keep their own lists, against the demo school, as one table of saves by
// the ways an answer gets lost (a web page instead of the school's answer, no answer in time, a
// gateway's 504, a connection broken after sending): the page says it may or may not have been
// saved, the same save is held ("Reload and check", pressing it again sends nothing), and the
// hold ends only once "Reload and check" has read the list again. The school got the save once.
// And each save answered: leaving right after it, once the page has shown what it brought, asks
// nothing.
#include "core/http/api_client.h"
#include "core/models/json_values.h"
#include "core/models/money.h"
#include "features/admin/admin_frame.h"
#include "features/admin/admin_menu_views.h"
#include "features/admin/admin_shell.h"
#include "features/admin/router.h"
#include "shared/admin_ui/cell_table_view.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_dialog_widget.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/record_fields.h"
#include "shared/admin_ui/record_delete.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/unsaved_edits.h"
#include "support/criteria_steps.h"
#include "support/table_keys.h"
#include "support/demo_session.h"
#include "support/privilege_ticks.h"
#include "support/test_theme.h"

#include "shared/admin_ui/criteria_picker.h"
#include "features/admin/accounts/bank_reconciliation_screen.h"
#include "shared/admin_ui/exam_rules_fields.h"
#include "features/admin/exams/new_exam_helds_screen.h"
#include "features/admin/attendance/scan_attendance_screen.h"
#include "features/admin/salaries/bonus_deduction_screen.h"
#include "features/admin/attendance/staff_short_leave_screen.h"
#include "features/admin/calendar/weekly_holiday_screen.h"
#include "features/admin/fees/advance_fee_screen.h"
#include "features/admin/fees/class_fee_screen.h"
#include "features/admin/fees/extra_fee_screen.h"
#include "features/admin/fees/fee_slip_screen.h"
#include "features/admin/fees/group_structure_screen.h"
#include "features/admin/fees/receive_by_student_screen.h"
#include "features/admin/fees/receive_fee_screen.h"
#include "fake_server/demo/roster.h"
#include "features/admin/fees/transport_fee_screen.h"
#include "shared/admin_ui/campus_class_picker.h"
#include "features/admin/leave/student_leaves_screen.h"
#include "features/admin/messages/contact_message_screens.h"
#include "features/admin/messages/event_message_screens.h"
#include "features/admin/messages/message_subscription_screen.h"
#include "features/admin/messages/result_message_screen.h"
#include "features/admin/messages/send_by_student_screen.h"
#include "features/admin/messages/send_complaints_screen.h"
#include "fake_server/demo/roster.h"
#include "features/admin/students/classes_screen.h"
#include "features/admin/students/student_actions.h"
#include "features/admin/students/student_detail_actions.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "features/admin/students/student_form_screen.h"
#include "features/admin/timetable/timetable_auto_screen.h"
#include "shared/admin_ui/criteria_picker.h"
#include "features/admin/attendance/attendance_by_class_screen.h"
#include "features/admin/attendance/attendance_mark_parts.h"
#include "shared/admin_ui/small_inputs.h"
#include "support/limit_after_arrival.h"
#include "support/messages_said.h"
#include "features/admin/held_saves/demo_page_steps.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTabBar>
#include <QTabWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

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
// Beside this test's own pickFirst of a drop-down.
using held_test::pickFirst;

QByteArray adminPath(const QByteArray& endpoint) { return QByteArray(FakeServer::adminPrefix) + endpoint; }

// A save as a user makes it on one page.
struct HeldSave {
    QString location{};
    // The save's request, and the read that tells whether it was booked.
    QByteArray method = "POST";
    QByteArray endpoint{};
    QByteArray read{};
    // Makes the save through the page's controls; pressing the same controls again is `again`.
    std::function<void(QWidget* page)> send{};
    std::function<void(QWidget* page)> again{};
    // What the page says once the read shows that the school never got the save; none: the
    // read list itself shows it.
    QString notBooked{};
    // What the page says once the read shows that the school did book it, the form then holding
    // nothing unsaved; none: the read list itself shows it.
    QString booked{};
    // What the page reads cannot show whether the school got it (the school composes the
    // messages, a scan toggles, a list without what was added): the save stays held.
    bool cannotTell = false;
    // What the page then says; none: kCannotTell.
    QString cannotTellText{};
    // What `send` fills in leaves empty a field the demo school needs, which refuses the save:
    // the work stays on the page, and nothing of it is replaced.
    bool refused = false;
};

QDialog* openDialog(QWidget* within)
{
    for (QDialog* dialog : within->window()->findChildren<QDialog*>())
        if (dialog->isVisible())
            return dialog;
    return nullptr;
}

// Presses the action of this index in column `column` of the first row of the table shown in
// `within` (a page, or a dialog over it), once the row has come.
void pressFirstRowAction(QWidget* within, int column, int action)
{
    GridTable* table = nullptr;
    QTRY_VERIFY((table = within->findChild<GridTable*>()) && table->rowCount() > 0);
    tables::CellTableView* view = table->table()->tableView();
    QTRY_VERIFY(!view->actionRect(0, column, action).isNull());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->actionRect(0, column, action).center());
}

void approveFirstLeave(QWidget* page)
{
    auto* screen = qobject_cast<StudentLeavesScreen*>(page);
    QVERIFY(screen);
    tables::CellTableView* view = screen->table()->table()->tableView();
    QTRY_VERIFY(!view->actionRect(0, 6, 0).isNull());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->actionRect(0, 6, 0).center());
}

void addExamName(QWidget* page)
{
    QPushButton* add = shownButton(page, "New Exam");
    QVERIFY(add);
    QTest::mouseClick(add, Qt::LeftButton);
    QDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = openDialog(page)));
    auto* name = dialog->findChild<AppTextField*>("examName");
    QVERIFY(name);
    QTest::keyClicks(name->lineEdit(), "Second Term");
    QTest::mouseClick(shownButton(dialog, "Create"), Qt::LeftButton);
}

void applyForLeave(QWidget* page)
{
    RecordFields* fields = page->findChild<RecordFields*>();
    QVERIFY(fields);
    AppTextField* description = fields->textField("description");
    QVERIFY(description && description->textEdit());
    QTest::keyClicks(description->textEdit(), "Wedding in the family");
    QPushButton* save = shownButton(page, "Create");
    QVERIFY(save && save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
}

void pressCreateAgain(QWidget* page)
{
    QPushButton* create = shownButton(page, "Create");
    QVERIFY(create && !create->isEnabled());
    QTest::mouseClick(create, Qt::LeftButton);
}

// Types `text` into the text field of `key` (a form key of record fields, or a field's object
// name), after what it holds.
void typeInto(QWidget* page, const QString& key, const QString& text)
{
    const auto find = [page, key]() -> QWidget* {
        for (RecordFields* fields : page->findChildren<RecordFields*>())
            if (AppTextField* field = fields->textField(key))
                return field->lineEdit() ? static_cast<QWidget*>(field->lineEdit()) : field->textEdit();
        auto* named = page->findChild<QWidget*>(key);
        if (!named || qobject_cast<QLineEdit*>(named))
            return named;
        return named->findChild<QLineEdit*>();
    };
    QWidget* edit = nullptr;
    QTRY_VERIFY2((edit = find()) && edit->isVisible() && edit->isEnabled(), qPrintable(key));
    QTest::keyClicks(edit, text);
}

// Presses the page's held button of this text again: it is disabled.
std::function<void(QWidget*)> pressHeld(QString label)
{
    return [label](QWidget* page) {
        QPushButton* button = shownButton(page, label);
        QVERIFY(button && !button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    };
}

void timeOutFirstStaff(QWidget* page)
{
    auto* screen = qobject_cast<StaffShortLeaveScreen*>(page);
    QVERIFY(screen);
    QComboBox* staff = screen->staffDrop()->comboBox();
    QTRY_VERIFY(staff->findText("Nazia Parveen") >= 0);
    staff->setFocus();
    QTest::keyClick(staff, Qt::Key_Down);
    QTRY_VERIFY(screen->saveButton() && screen->saveButton()->isEnabled());
    QCOMPARE(screen->card()->titleLabel()->text(), QString("Nazia Parveen"));
    QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
}

// Raises the first exam held's A+ threshold in its edit dialog and saves.
void editFirstExamHeld(QWidget* page)
{
    pressFirstRowAction(page, 4, 1);
    QDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = page->window()->findChild<QDialog*>("HeldsEditDialog")) && dialog->isVisible());
    auto* rules = dialog->findChild<ExamRulesFields*>();
    QTRY_VERIFY((rules = dialog->findChild<ExamRulesFields*>()));
    rules->input("aPlus")->selectAll();
    QTest::keyClicks(rules->input("aPlus"), "88");
    QPushButton* save = shownButton(dialog, "Save");
    QTRY_VERIFY(save && save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
}

void setFridayOff(QWidget* page)
{
    auto* friday = page->findChild<QPushButton*>("Friday");
    QVERIFY(friday);
    // The days are offered once the campus's session has come.
    QTRY_VERIFY(friday->isVisible());
    QTest::mouseClick(friday, Qt::LeftButton);
    QTest::mouseClick(shownButton(page, "Create"), Qt::LeftButton);
}

void saveTimetableSetting(QWidget* page)
{
    auto* screen = qobject_cast<TimetableAutoScreen*>(page);
    QVERIFY(screen);
    QTRY_VERIFY(screen->durationField()->isVisible() && !screen->durationField()->text().isEmpty());
    screen->durationField()->lineEdit()->selectAll();
    QTest::keyClicks(screen->durationField()->lineEdit(), "45");
    QTest::mouseClick(shownButton(page, "Save Configuration"), Qt::LeftButton);
}

// A bonus for the month of the employee chosen first, once the month's lines are shown.
void addBonusLine(QWidget* page)
{
    auto* screen = qobject_cast<BonusDeductionScreen*>(page);
    QVERIFY(screen);
    QTRY_VERIFY(screen->lines().has_value());
    typeInto(page, "amount", "500");
    press(page, "Save");
}

// A payment of what the school proposes to the employee chosen first, once Save is offered.
void paySalary(QWidget* page)
{
    QPushButton* save = nullptr;
    QTRY_VERIFY((save = shownButton(page, "Save")) && save->isEnabled());
    typeInto(page, "voucherNo", "PV-77");
    press(page, "Save");
}

void saveProposedTimetable(QWidget* page)
{
    auto* screen = qobject_cast<TimetableAutoScreen*>(page);
    QVERIFY(screen);
    QTRY_VERIFY(screen->durationField()->isVisible() && !screen->durationField()->text().isEmpty());
    QTest::mouseClick(shownButton(page, "Apply"), Qt::LeftButton);
    QPushButton* save = nullptr;
    QTRY_VERIFY((save = shownButton(page, "Save")) && save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
}

void sendToFirstStudent(QWidget* page)
{
    auto* screen = qobject_cast<SendByStudentScreen*>(page);
    QVERIFY(screen);
    QTRY_VERIFY(screen->picker() && screen->picker()->classLookups().has_value());
    QTest::mouseClick(screen->searchButton(), Qt::LeftButton);
    tables::CellTableView* found = screen->foundTable()->table()->tableView();
    QTRY_VERIFY(!found->actionRect(0, 0, 0).isNull());
    QTest::mouseClick(found->viewport(), Qt::LeftButton, {}, found->actionRect(0, 0, 0).center());
    screen->messageField()->textEdit()->setFocus();
    QTest::keyClicks(screen->messageField()->textEdit(), "Sports day is on Friday.");
    QTest::mouseClick(screen->sendButton(), Qt::LeftButton);
}

// A complaint about the demo school's first student still at school.
void sendAComplaint(QWidget* page)
{
    auto* screen = qobject_cast<SendComplaintsScreen*>(page);
    QVERIFY(screen);
    QString regNo;
    for (const demo::DemoStudent& student : demo::studentList())
        if (!student.expelled && regNo.isEmpty())
            regNo = QString::fromLatin1(student.registrationNo);
    QTest::keyClicks(screen->regNoField()->lineEdit(), regNo);
    QTest::keyClicks(screen->messageField()->lineEdit(), "Came late to school.");
    QTest::mouseClick(screen->addButton(), Qt::LeftButton);
    QTRY_COMPARE(screen->table()->rowCount(), 1);
    QTest::mouseClick(screen->sendButton(), Qt::LeftButton);
}

void pressSendAgain(QWidget* page)
{
    auto* screen = qobject_cast<SendByStudentScreen*>(page);
    QVERIFY(screen && !screen->sendButton()->isEnabled());
    QTest::mouseClick(screen->sendButton(), Qt::LeftButton);
}

// Picks the first entry of a drop-down once its entries have come.
void pickFirst(PickDropdown* drop)
{
    QVERIFY(drop);
    QTRY_VERIFY(drop->comboBox()->count() > 0);
    drop->comboBox()->setCurrentIndex(0);
    Q_EMIT drop->comboBox()->activated(0);
}

// Ticks the first row of a page's table once its rows have come.
void tickFirst(GridTable* table)
{
    QTRY_VERIFY(table->rowCount() > 0);
    auto* model = table->table()->tableView()->model();
    QVERIFY(model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole));
}

// Types a message for the ticked contacts and sends it.
template <typename Screen>
void messageFirstContact(QWidget* page)
{
    auto* screen = qobject_cast<Screen*>(page);
    QVERIFY(screen);
    tickFirst(screen->table());
    screen->messageField()->textEdit()->setFocus();
    QTest::keyClicks(screen->messageField()->textEdit(), "The school is closed tomorrow.");
    QTest::mouseClick(screen->sendButton(), Qt::LeftButton);
}

// Views the rows of an event page for its first class and section (the date sheet's first
// exam), ticks the first and sends.
void sendFirstEventRow(QWidget* page)
{
    auto* screen = qobject_cast<EventMessageScreen*>(page);
    QVERIFY(screen);
    if (screen->kind() != EventKind::ReceivedFee) {
        QTRY_VERIFY(screen->picker() && screen->picker()->classLookups().has_value());
        pickFirst(screen->picker()->classDrop());
        pickFirst(screen->picker()->sectionDrop());
        if (screen->kind() == EventKind::DateSheet) {
            pickFirst(screen->picker()->examDrop());
            pickFirst(screen->picker()->monthDrop());
        }
    }
    QTest::mouseClick(screen->searchButton(), Qt::LeftButton);
    if (screen->kind() != EventKind::DateSheet)
        tickFirst(screen->table());
    else
        QTRY_VERIFY(screen->table()->rowCount() > 0);
    QTest::mouseClick(screen->sendButton(), Qt::LeftButton);
}

void sendFirstResult(QWidget* page)
{
    auto* screen = qobject_cast<SendResultScreen*>(page);
    QVERIFY(screen);
    QTRY_VERIFY(screen->picker() && screen->picker()->classLookups().has_value());
    pickFirst(screen->picker()->classDrop());
    pickFirst(screen->picker()->sectionDrop());
    pickFirst(screen->picker()->examDrop());
    pickFirst(screen->picker()->monthDrop());
    QTest::mouseClick(screen->viewButton(), Qt::LeftButton);
    tickFirst(screen->table());
    QTest::mouseClick(screen->sendButton(), Qt::LeftButton);
}

// Turns the first student's attendance messages off and saves.
void unsubscribeFirst(QWidget* page)
{
    auto* screen = qobject_cast<MessageSubscriptionScreen*>(page);
    QVERIFY(screen);
    QTRY_VERIFY(screen->picker() && screen->picker()->classLookups().has_value());
    pickFirst(screen->picker()->classDrop());
    QTest::mouseClick(screen->searchButton(), Qt::LeftButton);
    QTRY_VERIFY(screen->table()->rowCount() > 0);
    QTableView* view = screen->table()->table()->tableView();
    view->setFocus();
    view->setCurrentIndex(view->model()->index(0, MessageSubscriptionScreen::kindColumn("attendance")));
    QTest::keyClick(view, Qt::Key_Space);
    press(page, "Save");
}

StudentForm* shownStudentForm(QWidget* page)
{
    auto* screen = qobject_cast<StudentFormScreen*>(page);
    StudentForm* form = nullptr;
    [&] { QTRY_VERIFY(screen && (form = screen->form())); }();
    return form;
}

void editRemarks(QWidget* page)
{
    StudentForm* form = shownStudentForm(page);
    QVERIFY(form);
    // Each tab is built when first shown: the one that holds the notes is found by visiting them.
    QTabBar* bar = form->tabs()->tabBar();
    AppTextField* remarks = nullptr;
    for (int tab = 0; tab < bar->count() && !(remarks && remarks->isVisible()); ++tab) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
        remarks = form->field("remarks");
    }
    QVERIFY(remarks && remarks->isVisible());
    remarks->lineEdit()->setFocus();
    QTest::keyClicks(remarks->lineEdit(), " Prefers the front row.");
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
}

void pressStudentSaveAgain(QWidget* page)
{
    StudentForm* form = shownStudentForm(page);
    QVERIFY(form && !form->saveButton()->isEnabled());
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
}

// Chooses an entry of the page header's actions, from its row or its "more" menu.
void chooseHeaderAction(QWidget* page, const QString& text)
{
    if (QPushButton* button = shownButton(page, text)) {
        QTest::mouseClick(button, Qt::LeftButton);
        return;
    }
    for (QMenu* menu : page->findChildren<QMenu*>())
        for (QAction* action : menu->actions())
            if (action->text() == text) {
                action->trigger();
                return;
            }
    QFAIL(qPrintable("no action " + text));
}

void moveFirstClassSection(QWidget* page)
{
    chooseHeaderAction(page, "Change section");
    ChangeSectionDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = page->window()->findChild<ChangeSectionDialog*>()) && dialog->isFormShown());
    // The school's first class-section has a student.
    FieldComboBox* from = dialog->fromPicker()->comboBox();
    from->setCurrentIndex(0);
    Q_EMIT from->activated(0);
    QTRY_VERIFY(dialog->ticks()->count() > 0);
    FieldComboBox* to = dialog->toPicker()->comboBox();
    to->setCurrentIndex(1);
    Q_EMIT to->activated(1);
    QVERIFY(dialog->moveButton()->isEnabled());
    QTest::mouseClick(dialog->moveButton(), Qt::LeftButton);
}

void pressMoveAgain(QWidget* page)
{
    auto* dialog = page->window()->findChild<ChangeSectionDialog*>();
    QVERIFY(dialog && dialog->isVisible() && !dialog->moveButton()->isEnabled());
    QTest::mouseClick(dialog->moveButton(), Qt::LeftButton);
}

// Enter on the held code field, then Save: neither sends.
void scanCodeAgain(QWidget* page)
{
    auto* screen = qobject_cast<ScanAttendanceScreen*>(page);
    QVERIFY(screen && !screen->codeField()->isEnabled());
    QCOMPARE(screen->codeField()->text(), QString("1"));
    QTest::keyClick(screen->codeField()->lineEdit(), Qt::Key_Return);
    pressHeld("Save")(page);
}

void addClassName(QWidget* page)
{
    chooseHeaderAction(page, "New class");
    FormDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = page->window()->findChild<FormDialog*>()) && dialog->isVisible());
    QLineEdit* name = dialog->fields()->textField("name")->lineEdit();
    name->setFocus();
    QTest::keyClicks(name, "Grade 9");
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
}

void pressNameSaveAgain(QWidget* page)
{
    auto* dialog = page->window()->findChild<FormDialog*>();
    QVERIFY(dialog && dialog->isVisible() && !dialog->saveButton()->isEnabled());
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
}

void saveTransportFare(QWidget* page)
{
    auto* screen = qobject_cast<TransportFeeScreen*>(page);
    QVERIFY(screen);
    QTRY_VERIFY(screen->campus() && !screen->stops().isEmpty());
    auto* fare = page->findChild<AppTextField*>("fare");
    QVERIFY(fare);
    QTest::keyClicks(fare->lineEdit(), "1500");
    QPushButton* save = shownButton(page, "Save");
    QVERIFY(save && save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
}

// 1,000 received from the first student of the school.
void receiveFee(QWidget* page)
{
    auto* screen = qobject_cast<ReceiveFeeScreen*>(page);
    QVERIFY(screen);
    auto* reg = page->findChild<AppTextField*>("registrationNo");
    auto* amount = page->findChild<AppTextField*>("receiveAmount");
    QVERIFY(reg && amount);
    QTest::keyClicks(reg->lineEdit(), QString::fromUtf8(demo::studentList().first().registrationNo));
    QTest::keyClick(reg->lineEdit(), Qt::Key_Return);
    // The card this lookup brings, with what the student owes.
    QTRY_VERIFY(screen->card()
                && asText(member(*screen->card(), "name")) == QString::fromUtf8(demo::studentList().first().name));
    QVERIFY(screen->isLoaded());
    amount->lineEdit()->selectAll();
    QTest::keyClick(amount->lineEdit(), Qt::Key_Backspace);
    QTest::keyClicks(amount->lineEdit(), "1000");
    QTest::mouseClick(page->findChild<QPushButton*>("add"), Qt::LeftButton);
    QTRY_COMPARE(screen->rows().size(), 1);
    QPushButton* save = shownButton(page, "Save");
    QVERIFY(save && save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
}

// 500 of the first student's unpaid slips, spread from the oldest.
void receiveByStudent(QWidget* page)
{
    auto* screen = qobject_cast<ReceiveByStudentScreen*>(page);
    QVERIFY(screen);
    auto* reg = page->findChild<AppTextField*>("registrationNo");
    QVERIFY(reg);
    QTest::keyClicks(reg->lineEdit(), QString::fromUtf8(demo::studentList().first().registrationNo));
    QTest::keyClick(reg->lineEdit(), Qt::Key_Return);
    QTRY_VERIFY(!screen->slips().isEmpty());
    auto* received = page->findChild<AppTextField*>("receivedAmount");
    QVERIFY(received);
    QLineEdit* amount = received->lineEdit();
    amount->selectAll();
    QTest::keyClicks(amount, "500");
    QTRY_VERIFY(screen->totalReceived() > Money());
    QPushButton* save = shownButton(page, "Save");
    QVERIFY(save && save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
}

// A notice to every family.
void sendNotice(QWidget* page)
{
    auto* title = page->findChild<AppTextField*>("title");
    auto* message = page->findChild<AppTextField*>("message");
    QVERIFY(title && message);
    QTest::keyClicks(title->lineEdit(), "Sports day");
    QTest::keyClicks(message->textEdit(), "On Friday.");
    QPushButton* send = shownButton(page, "Send");
    QVERIFY(send && send->isEnabled());
    QTest::mouseClick(send, Qt::LeftButton);
}

// The newest notice's title changed in its edit dialog.
void editFirstNotice(QWidget* page)
{
    pressFirstRowAction(page, 4, 0);
    FormDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = page->window()->findChild<FormDialog*>()) && dialog->isVisible());
    QLineEdit* title = dialog->fields()->textField("title")->lineEdit();
    title->setFocus();
    QTest::keyClicks(title, " moved");
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
}

// A fee group for the third class of the campus chosen.
void linkClassFee(QWidget* page)
{
    auto* screen = qobject_cast<ClassFeeScreen*>(page);
    QVERIFY(screen);
    QTRY_VERIFY(screen->picker() && screen->picker()->lookups() && screen->rows());
    PickDropdown* classes = screen->picker()->classDrop();
    QTRY_VERIFY(classes->comboBox()->count() > 2);
    classes->comboBox()->setCurrentIndex(2);
    Q_EMIT classes->comboBox()->activated(2);
    // The senior group, which the junior class is not in: the list read again shows whether the
    // link was set (the group it is in already would stand either way).
    auto* groups = page->findChild<PickDropdown*>("feeGroupId");
    QVERIFY(groups);
    QTRY_VERIFY(groups->comboBox()->count() > 1);
    const int last = groups->comboBox()->count() - 1;
    groups->comboBox()->setCurrentIndex(last);
    Q_EMIT groups->comboBox()->activated(last);
    QPushButton* save = shownButton(page, "Save");
    QVERIFY(save && save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
}

// A fine for the first slip of the month's list.
void chargeExtraFee(QWidget* page)
{
    auto* screen = qobject_cast<ExtraFeeScreen*>(page);
    QVERIFY(screen);
    QTRY_VERIFY(screen->picker() && screen->picker()->campusId().has_value());
    pickFirst(page, "feeTypeId");
    QTest::mouseClick(page->findChild<QPushButton*>("search"), Qt::LeftButton);
    QTRY_VERIFY(screen->rows() && !screen->rows()->empty());
    auto* model = screen->table()->table()->tableView()->model();
    model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    QCOMPARE(screen->selected(), QList<int>{0});
    QPushButton* save = shownButton(page, "Save");
    QVERIFY(save && save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
}

// The first line of a fee group's structure, revised to a new amount.
void reviseFirstLine(QWidget* page)
{
    auto* screen = qobject_cast<GroupStructureScreen*>(page);
    QVERIFY(screen);
    QTRY_VERIFY(screen->table() && screen->table()->rowCount() > 0);
    tables::CellTableView* view = screen->table()->table()->tableView();
    QTRY_VERIFY(!view->actionRect(0, 2, 0).isNull());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->actionRect(0, 2, 0).center());
    QDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = page->window()->findChild<QDialog*>("EditStructureDialog")) && dialog->isVisible());
    auto* amount = dialog->findChild<AppTextField*>("amount");
    QVERIFY(amount);
    amount->lineEdit()->selectAll();
    QTest::keyClicks(amount->lineEdit(), "7000");
    press(dialog, "Save");
}

// The Administrator's first privilege cleared.
void clearFirstPrivilege(QWidget* page)
{
    std::optional<PrivilegeTick> first;
    QTRY_VERIFY((first = privilegeTick(page, 0)) && first->view->isVisible());
    first->press();
    press(page, "Save");
}

// Two months of next year for the first student.
void bookAdvanceFee(QWidget* page)
{
    auto* screen = qobject_cast<AdvanceFeeScreen*>(page);
    QVERIFY(screen);
    auto* reg = page->findChild<AppTextField*>("regNo");
    auto* year = page->findChild<PickDropdown*>("year");
    QVERIFY(reg && year);
    QTest::keyClicks(reg->lineEdit(), QString::fromUtf8(demo::studentList().first().registrationNo));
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

void saveNewVoucher(QWidget* page)
{
    auto* number = page->findChild<AppTextField*>("voucherNo");
    QVERIFY(number);
    QTRY_VERIFY(number->isVisible());
    QTest::keyClicks(number->lineEdit(), "PV-900");
    QPushButton* save = shownButton(page, "Save");
    QVERIFY(save && save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
}

// Chooses the first of each of the page's criteria, each once its choices have come, and
// presses `button`; then waits for the page's Save.
void searchFirstCriteria(QWidget* page, const QString& button)
{
    QTRY_VERIFY(([page] {
        chooseFirstCriterion(page);
        return criteriaChosen(page);
    }()));
    press(page, button);
    QTRY_VERIFY(shownButton(page, "Save") && shownButton(page, "Save")->isEnabled());
}

// Homework for the page's first class, section and subject, once their list is shown.
void setHomework(QWidget* page)
{
    QTRY_VERIFY(([page] {
        chooseFirstCriterion(page);
        return criteriaChosen(page);
    }()));
    auto* description = page->findChild<AppTextField*>("description");
    QVERIFY(description && description->textEdit());
    QTest::keyClicks(description->textEdit(), "Read chapter 3.");
    press(page, "Create");
}

void saveDateSheet(QWidget* page)
{
    searchFirstCriteria(page, "Load");
    press(page, "Save");
}

void saveManualTimetable(QWidget* page)
{
    searchFirstCriteria(page, "Search");
    AppTextField* pno = nullptr;
    QTRY_VERIFY((pno = testing::openFieldIn(page, "P.No")));
    if (pno->text().trimmed().isEmpty())
        QTest::keyClicks(pno->lineEdit(), "1");
    press(page, "Save");
}

// Replaces the text of the first line's cell in the column of this name, its field opened by
// Return on the cell.
void retypeFirst(QWidget* page, const QString& name, const QString& text)
{
    AppTextField* input = nullptr;
    QTRY_VERIFY((input = testing::openFieldIn(page, name)));
    input->lineEdit()->selectAll();
    QTest::keyClicks(input->lineEdit(), text);
}

// The marks sheet of the first criteria: the first student's marks, then Save.
void saveMarksSheet(QWidget* page)
{
    searchFirstCriteria(page, "search");
    retypeFirst(page, "Obt. Marks", "1");
    press(page, "Save");
}

// The remarks sheet of the first criteria: the first student's remark, then Save.
void saveRemarksSheet(QWidget* page)
{
    searchFirstCriteria(page, "Search");
    retypeFirst(page, "Remarks", "Reads well");
    press(page, "Save");
}

// The first demo student's result in the first exam held: the first subject's marks, Save.
void saveStudentResult(QWidget* page)
{
    QTRY_VERIFY(([page] {
        chooseFirstCriterion(page);
        return criteriaChosen(page);
    }()));
    auto* number = page->findChild<AppTextField*>("regNo");
    QVERIFY(number);
    QTest::keyClicks(number->lineEdit(), QString::fromUtf8(demo::studentList().first().registrationNo));
    press(page, "Search");
    QTRY_VERIFY(shownButton(page, "Save") && shownButton(page, "Save")->isEnabled());
    retypeFirst(page, "Marks", "1");
    press(page, "Save");
}

// A new exam held of the first exam name, with the rules it starts with.
void createExamHeld(QWidget* page)
{
    auto* screen = qobject_cast<NewExamHeldsScreen*>(page);
    QVERIFY(screen);
    pickFirst(screen->examDrop());
    QTRY_VERIFY(screen->listedCampus().has_value());
    press(page, "Create");
}

void markFirstStudent(QWidget* page)
{
    auto* screen = qobject_cast<AttendanceByClassScreen*>(page);
    QVERIFY(screen);
    searchFirstCriteria(page, "Search");
    auto* model = screen->list()->table()->table()->tableView()->model();
    QVERIFY(model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole));
    QComboBox* type = screen->list()->typeDrop()->comboBox();
    QTRY_VERIFY(type->count() > 0);
    type->setCurrentIndex(0);
    Q_EMIT type->activated(0);
    press(page, "Save");
}

// Clears the first posting's statement date and saves.
void clearAStatementDate(QWidget* page)
{
    auto* screen = qobject_cast<BankReconciliationScreen*>(page);
    QVERIFY(screen);
    QTRY_VERIFY(!screen->rows().empty());
    const qint64 posting = asInt(member(screen->rows().front(), "ledgerPostingId"));
    QVERIFY(screen->statementDate(posting).has_value());
    screen->table()->table()->rows().at(0).cells.at(9).actions.at(1).onTriggered();
    QTRY_VERIFY(!screen->statementDate(posting).has_value());
    QPushButton* save = shownButton(page, "Save");
    QVERIFY(save && save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
}

// A button of the first class's card (Nursery), as a keyboard user reaches it: "addSection",
// or "section-<class-section id>".
QToolButton* nurseryButton(QWidget* page, const QString& name)
{
    auto* screen = qobject_cast<ClassesScreen*>(page);
    if (!screen)
        return nullptr;
    if (!QTest::qWaitFor([screen] { return screen->classesView() && screen->classesView()->cardsView(); }))
        return nullptr;
    ClassCardsView* cards = screen->classesView()->cardsView();
    cards->setCurrentRow(0);
    for (QToolButton* button : cards->buttons())
        if (button->objectName() == name)
            return button;
    return nullptr;
}

// Adds the first section Nursery lacks.
void addSectionToNursery(QWidget* page)
{
    QToolButton* add = nurseryButton(page, "addSection");
    QVERIFY(add);
    QTest::mouseClick(add, Qt::LeftButton);
    QDialog* choice = nullptr;
    QTRY_VERIFY((choice = openDialog(page)) && choice->windowTitle() == "Add section to Nursery");
    QTest::mouseClick(choice->findChildren<QPushButton*>().first(), Qt::LeftButton);
}

// "Add section" on Nursery again while its addition is held: nothing is offered.
void pressAddSectionAgain(QWidget* page)
{
    QToolButton* add = nurseryButton(page, "addSection");
    QVERIFY(add);
    QTest::mouseClick(add, Qt::LeftButton);
    QCoreApplication::processEvents();
    QVERIFY(!openDialog(page));
}

// The dialog of this type open over the page.
template <typename Dialog>
Dialog* shownDialog(QWidget* page)
{
    Dialog* dialog = nullptr;
    [&] { QTRY_VERIFY((dialog = page->window()->findChild<Dialog*>()) && dialog->isVisible()); }();
    return dialog;
}

// Adds the demo school's second user to the first role (Administrator) in its dialog.
void addUserToFirstRole(QWidget* page)
{
    pressFirstRowAction(page, 2, 1);
    auto* dialog = shownDialog<FormDialog>(page);
    QVERIFY(dialog);
    PickDropdown* user = dialog->fields()->choiceBox("userId");
    QTRY_VERIFY(user->comboBox()->count() > 1);
    user->comboBox()->setCurrentIndex(1);
    Q_EMIT user->comboBox()->activated(1);
    press(dialog, "Save");
}

// Expels the student from the student's page.
void expelFromStudentPage(QWidget* page)
{
    press(page, "Expel");
    auto* dialog = shownDialog<ExpelDialog>(page);
    QVERIFY(dialog);
    press(dialog, "Expel");
}

// Links the student to another family from the student's page.
void linkToAnotherFamily(QWidget* page)
{
    press(page, "Link parent");
    auto* dialog = shownDialog<FormDialog>(page);
    QVERIFY(dialog);
    typeInto(dialog, "cnic", "9");
    press(dialog, "Link");
}

// Presses the held button of this text again in the open dialog of this type.
template <typename Dialog>
std::function<void(QWidget*)> pressHeldIn(QString label)
{
    return [label](QWidget* page) {
        auto* dialog = page->window()->findChild<Dialog*>();
        QVERIFY(dialog);
        pressHeld(label)(dialog);
    };
}

QList<std::pair<QString, HeldSave>> heldSaves()
{
    return {
        {"leave decision",
         {.location = "/student-leaves", .endpoint = "student-leaves/1/decide", .read = "student-leaves",
          .send = approveFirstLeave, .again = approveFirstLeave}},
        {"exam name",
         {.location = "/exams/helds", .endpoint = "exams/names", .read = "exams", .send = addExamName,
          .again = [](QWidget* page) {
              // A second exam name waits for the first one's outcome: nothing opens.
              QTest::mouseClick(shownButton(page, "New Exam"), Qt::LeftButton);
              QVERIFY(!openDialog(page));
          }}},
        // A record screen's create form: the list is read again.
        {"fee type",
         {.location = "/fees/types", .endpoint = "fees/types", .read = "fees/types",
          .send = [](QWidget* page) {
              typeInto(page, "typeName", "Science lab");
              typeInto(page, "sortOrder", "12");
              press(page, "Save");
          },
          .again = pressHeld("Save")}},
        {"campus",
         {.location = "/settings/campuses", .endpoint = "campuses", .read = "campuses",
          .send = [](QWidget* page) {
              for (const char* key : {"campusName", "mailingName", "phone", "mobile", "web", "email", "username",
                                      "password"})
                  typeInto(page, key, "Riverside");
              press(page, "Save");
          },
          .again = pressHeld("Save")}},
        {"school",
         {.location = "/settings/school", .method = "PUT", .endpoint = "school", .read = "school",
          .send = [](QWidget* page) {
              typeInto(page, "companyName", " School");
              press(page, "Save");
          },
          .again = pressHeld("Save"),
          .notBooked = "The school record was not changed.",
          .booked = "Information added to database successfully."}},
        // The first configuration tab: the minutes after which a student is marked absent.
        {"settings tab",
         {.location = "/settings", .method = "PUT", .endpoint = "settings/general", .read = "settings/general",
          .send = [](QWidget* page) {
              typeInto(page, "box-AbsentAfter", "5");
              press(page, "Save");
          },
          .again = pressHeld("Save"),
          .notBooked = "The settings were not changed.",
          .booked = "Information added to database successfully."}},
        {"new employee",
         {.location = "/hr/employee/new", .endpoint = "staff", .read = "staff",
          .send = [](QWidget* page) {
              typeInto(page, "name", "Rukhsana Bibi");
              typeInto(page, "code", "E-77");
              press(page, "Save");
          },
          .again = pressHeld("Save"),
          .notBooked = "The employee was not saved.",
          .booked = "Information added to database successfully."}},
        {"session",
         {.location = "/settings/sessions", .endpoint = "sessions", .read = "sessions",
          .send = [](QWidget* page) { press(page, "Save"); },
          .again = pressHeld("Save"), .refused = true}},
        {"role",
         {.location = "/users/roles", .endpoint = "roles", .read = "roles",
          .send = [](QWidget* page) {
              typeInto(page, "roleName", "Librarian");
              press(page, "Save");
          },
          .again = pressHeld("Save")}},
        {"user",
         {.location = "/users", .endpoint = "users", .read = "users",
          .send = [](QWidget* page) {
              typeInto(page, "userName", "clerk.two");
              typeInto(page, "password", "secret1");
              typeInto(page, "confirmPassword", "secret1");
              press(page, "Save");
          },
          .again = pressHeld("Save")}},
        {"own profile",
         {.location = "/profile", .method = "PUT", .endpoint = "me/profile", .read = "me/profile",
          .send = [](QWidget* page) {
              typeInto(page, "phone", "7");
              press(page, "Save");
          },
          .again = pressHeld("Save"),
          .notBooked = "The profile was not changed.",
          .booked = "Profile Updated Successfully!!"}},
        {"visitor",
         {.location = "/visitors/new", .endpoint = "visitors", .read = "visitors",
          .send = [](QWidget* page) {
              typeInto(page, "name", "Nasreen Akhtar");
              typeInto(page, "relationship", "Aunt");
              typeInto(page, "cnic", "35202-1234567-8");
              typeInto(page, "contact", "0300-1234567");
              press(page, "Save");
          },
          .again = pressHeld("Save"),
          .notBooked = "The visitor was not saved.",
          .booked = "Info! Visitor Saved successfully."}},
        {"leave application",
         {.location = "/teacher-leave", .endpoint = "teacher/applications", .read = "teacher/applications",
          .send = applyForLeave, .again = pressCreateAgain}},
        {"exam held edit",
         {.location = "/exams/helds", .method = "PUT", .endpoint = "exams/held/1", .read = "exams/held/1",
          .send = editFirstExamHeld, .again = [](QWidget* page) {
              QDialog* dialog = page->window()->findChild<QDialog*>("HeldsEditDialog");
              QVERIFY(dialog);
              pressHeld("Save")(dialog);
          }}},
        {"rating master",
         {.location = "/hr/rating-master", .endpoint = "ratings", .read = "ratings",
          .send = [](QWidget* page) {
              typeInto(page, "description", "Teaching quality, third term");
              press(page, "Save");
          },
          .again = pressHeld("Save"), .refused = true}},
        // A student's rate: the student's rating is read again.
        {"rating entry",
         {.location = "/hr/rating-entry", .endpoint = "ratings/rate", .read = "ratings/student",
          .send = [](QWidget* page) {
              typeInto(page, "regNo", "GVS-2041");
              typeInto(page, "rate", "4");
              press(page, "Save");
          },
          .again = pressHeld("Save")}},
        // The active rating, chosen in its dialog over the page.
        {"active rating",
         {.location = "/hr/rating-entry", .method = "PUT", .endpoint = "ratings/active", .read = "ratings/active",
          .send = [](QWidget* page) {
              press(page, "Set active rating");
              QDialog* dialog = nullptr;
              QTRY_VERIFY((dialog = page->window()->findChild<QDialog*>("ActiveRatingDialog")) && dialog->isVisible());
              press(dialog, "Save");
          },
          .again = [](QWidget* page) {
              QDialog* dialog = page->window()->findChild<QDialog*>("ActiveRatingDialog");
              QVERIFY(dialog);
              pressHeld("Save")(dialog);
          }}},
        // A new entry of the school calendar, saved from its dialog over the month: the month is
        // read again.
        {"calendar entry",
         {.location = "/schedules", .endpoint = "schedules/events", .read = "schedules/events",
          .send = [](QWidget* page) {
              QWidget* day = nullptr;
              QTRY_VERIFY((day = page->findChild<QWidget*>("day-27")) && day->isVisible());
              QTest::mouseClick(day, Qt::LeftButton, {}, QPoint(2, day->height() - 3));
              QDialog* dialog = nullptr;
              QTRY_VERIFY((dialog = page->window()->findChild<QDialog*>("CalendarEventDialog")) && dialog->isVisible());
              auto* title = dialog->findChild<AppTextField*>("title");
              QVERIFY(title);
              QTest::keyClicks(title->textEdit(), "Sports day");
              press(dialog, "Save Event");
          },
          .again = [](QWidget* page) {
              QDialog* dialog = page->window()->findChild<QDialog*>("CalendarEventDialog");
              QVERIFY(dialog);
              pressHeld("Save Event")(dialog);
          }}},
        {"staff short leave",
         {.location = "/attendance/short-leave", .endpoint = "attendance/short-leave/1",
          .read = "attendance/short-leave/1", .send = timeOutFirstStaff, .again = pressHeld("Save (time out)")}},
        // The holiday information names the session, not the weekly holidays.
        {"weekly holidays",
         {.location = "/schedules/holiday", .endpoint = "schedules/holiday", .read = "schedules/holiday",
          .send = setFridayOff, .again = pressHeld("Create"), .cannotTell = true,
          .cannotTellText = kWeeklyHolidaysCannotTell}},
        {"bonus or deduction",
         {.location = "/hr/bonus", .endpoint = "payroll/bonus", .read = "payroll/bonus", .send = addBonusLine,
          .again = pressHeld("Save")}},
        // The month's payments are read again: a payment with the voucher and amount sent was
        // booked, and the form goes on to the next one.
        {"salary payment",
         {.location = "/hr/payment", .endpoint = "payroll/payments", .read = "payroll/payments", .send = paySalary,
          .again = pressHeld("Save"), .notBooked = "The salary payment was not saved.",
          .booked = "Salary payment saved."}},
        {"timetable setting",
         {.location = "/timetable/auto", .method = "PUT", .endpoint = "timetable/config", .read = "timetable/config",
          .send = saveTimetableSetting, .again = pressHeld("Save Configuration"), .booked = "success"}},
        {"generated timetable",
         {.location = "/timetable/auto", .endpoint = "timetable/auto-save", .read = "timetable/saved",
          .send = saveProposedTimetable, .again = pressHeld("Save")}},
        {"message by student",
         {.location = "/messages", .endpoint = "messages/by-student", .read = "messages/history",
          .send = sendToFirstStudent, .again = pressSendAgain,
          .notBooked = "This message is not among today's sent messages: it was not sent."}},
        // The school writes complaint messages itself: today's sent messages are counted.
        {"complaints",
         {.location = "/messages/complaints", .endpoint = "messages/complaints", .read = "messages/history",
          .send = sendAComplaint, .again = pressHeld("Sent Message"), .cannotTell = true}},
        // The school writes event and result messages itself: today's sent messages are counted.
        {"staff message",
         {.location = "/messages/staff", .endpoint = "messages/staff", .read = "messages/history",
          .send = messageFirstContact<SendStaffMessageScreen>, .again = pressHeld("Sent Message"),
          .notBooked = "This message is not among today's sent messages: it was not sent."}},
        {"public message",
         {.location = "/messages/public", .endpoint = "messages/public", .read = "messages/history",
          .send = messageFirstContact<SendPublicMessageScreen>, .again = pressHeld("Send Message"),
          .notBooked = "This message is not among today's sent messages: it was not sent."}},
        {"result message",
         {.location = "/messages/result", .endpoint = "messages/result", .read = "messages/history",
          .send = sendFirstResult, .again = pressHeld("Send Result"), .cannotTell = true}},
        {"attendance message",
         {.location = "/messages/attendance", .endpoint = "messages/attendance", .read = "messages/history",
          .send = sendFirstEventRow, .again = pressHeld("Sent Message"), .cannotTell = true}},
        {"issued fee message",
         {.location = "/messages/issued-fee", .endpoint = "messages/issued-fee", .read = "messages/history",
          .send = sendFirstEventRow, .again = pressHeld("Send"), .cannotTell = true}},
        {"received fee message",
         {.location = "/messages/received-fee", .endpoint = "messages/received-fee", .read = "messages/history",
          .send = sendFirstEventRow, .again = pressHeld("Sent Message"), .cannotTell = true}},
        {"date sheet message",
         {.location = "/messages/datesheet", .endpoint = "messages/datesheet", .read = "messages/history",
          .send = sendFirstEventRow, .again = pressHeld("Send"), .cannotTell = true}},
        // The class's subscriptions are read again: a row the school holds as sent is saved.
        {"message subscriptions",
         {.location = "/messages/subscription", .method = "PUT", .endpoint = "messages/subscriptions",
          .read = "messages/subscriptions", .send = unsubscribeFirst, .again = pressHeld("Save"),
          .notBooked = "The changes were not saved.", .booked = "Data saved successfully."}},
        {"student record",
         {.location = "/students/1/edit", .method = "PUT", .endpoint = "students/1", .read = "students/1",
          .send = editRemarks, .again = pressStudentSaveAgain, .notBooked = "The student record was not changed."}},
        {"employee record",
         {.location = "/hr/employees/1/edit", .method = "PUT", .endpoint = "staff/1", .read = "staff/1",
          .send = [](QWidget* page) {
              typeInto(page, "name", " Jr");
              press(page, "Save");
          },
          .again = pressHeld("Save"), .notBooked = "The employee record was not changed."}},
        // The list of the class's homework in the subject shows whether it was set.
        {"homework", {.location = "/homework", .endpoint = "homework", .read = "homework", .send = setHomework,
                      .again = pressHeld("Create")}},
        {"class name",
         {.location = "/classes", .endpoint = "classes", .read = "classes", .send = addClassName,
          .again = pressNameSaveAgain}},
        // The classes are read again: Nursery shows whether it has the section.
        {"class section",
         {.location = "/classes", .endpoint = "classes/1/sections", .read = "classes", .send = addSectionToNursery,
          .again = pressAddSectionAgain}},
        // The role's users are read again: the user stands among them once added.
        {"user in role",
         {.location = "/users/roles", .endpoint = "roles/r-admin/users", .read = "roles/r-admin/users",
          .send = addUserToFirstRole, .again = pressHeldIn<FormDialog>("Save")}},
        // The student is read again: expelled or not.
        {"expulsion",
         {.location = "/students/2", .endpoint = "students/2/expel", .read = "students/2", .send = expelFromStudentPage,
          .again = pressHeldIn<ExpelDialog>("Expel")}},
        {"parent link",
         {.location = "/students/2", .method = "PUT", .endpoint = "students/2/parent", .read = "students/2",
          .send = linkToAnotherFamily, .again = pressHeldIn<FormDialog>("Link")}},
        // What was searched is read again: its lines show whether the save was booked.
        // Saved as loaded, as the next three are: a read that shows the same whether or not the
        // save went cannot tell.
        {"date sheet",
         {.location = "/exams/datesheet", .method = "PUT", .endpoint = "exams/datesheet", .read = "exams/datesheet",
          .send = saveDateSheet, .again = pressHeld("Save"), .cannotTell = true}},
        {"manual timetable",
         {.location = "/timetable/manual", .method = "PUT", .endpoint = "timetable/manual", .read = "timetable/manual",
          .send = saveManualTimetable, .again = pressHeld("Save"), .cannotTell = true}},
        {"marks sheet",
         {.location = "/results/bulk", .method = "PUT", .endpoint = "results/marks", .read = "results/marks",
          .send = saveMarksSheet, .again = pressHeld("Save")}},
        {"exam remarks",
         {.location = "/results/remarks", .method = "PUT", .endpoint = "results/remarks", .read = "results/remarks",
          .send = saveRemarksSheet, .again = pressHeld("Save")}},
        {"student result",
         {.location = "/results/student", .method = "PUT", .endpoint = "results/student", .read = "results/student",
          .send = saveStudentResult, .again = pressHeld("Save")}},
        // Held until the campus's list of exams held has been read again, which shows one more
        // of the exam and month sent when it was booked.
        {"exam held",
         {.location = "/exams/helds", .endpoint = "exams/held", .read = "exams/held-list", .send = createExamHeld,
          .again = pressHeld("Create"), .notBooked = "The exam held was not created."}},
        {"attendance by class",
         {.location = "/attendance/by-class", .method = "PUT", .endpoint = "attendance/class", .read = "attendance/class",
          .send = markFirstStudent, .again = pressHeld("Save"), .cannotTell = true}},
        {"student scan attendance",
         {.location = "/attendance/student", .endpoint = "attendance/scan", .read = "attendance/selected-classes",
          .send = scanCode, .again = scanCodeAgain, .cannotTell = true}},
        {"staff scan attendance",
         {.location = "/attendance/staff", .endpoint = "attendance/scan", .read = "attendance/staff",
          .send = scanCode, .again = scanCodeAgain, .cannotTell = true}},
        {"change of section",
         {.location = "/students", .endpoint = "students/change-section", .read = "students",
          .send = moveFirstClassSection, .again = pressMoveAgain}},
        // The school keeps the fare where no page reads it: the stops are read again, and
        // whether the fare was set cannot be told.
        {"transport fare",
         {.location = "/fees/transport", .method = "PUT", .endpoint = "fees/transport", .read = "fees/transport/stops",
          .send = saveTransportFare, .again = pressHeld("Save"), .cannotTell = true}},
        // Each listed student's receivable is read again; the rows stay.
        {"fee receipt",
         {.location = "/fees/receive", .endpoint = "fees/receive/list", .read = "fees/receivables", .send = receiveFee,
          .again = pressHeld("Save")}},
        // The student's slips are read again: what is still owed shows whether it was booked.
        {"fee by student",
         {.location = "/fees/receive-student", .endpoint = "fees/receive/student", .read = "fees/receivables",
          .send = receiveByStudent, .again = pressHeld("Save")}},
        {"notice",
         {.location = "/notices", .endpoint = "notices", .read = "notices", .send = sendNotice,
          .again = pressHeld("Send")}},
        // The notice is looked for again on the page shown and the pages around it.
        {"notice edit",
         {.location = "/notices", .method = "PUT", .endpoint = "notices/1", .read = "notices", .send = editFirstNotice,
          .again = pressNameSaveAgain}},
        // The running notice and the month's slips are read again.
        {"fee slip generation",
         {.location = "/fees/slips", .endpoint = "fees/slips/generate", .read = "fees/slips/monthly",
          .send = generateSlips, .again = pressHeld("Save"), .cannotTell = true}},
        // The months still offered are read again: a booked month is no longer offered.
        {"advance fee",
         {.location = "/fees/advance", .endpoint = "fees/advance", .read = "fees/advance/months", .send = bookAdvanceFee,
          .again = pressHeld("Save")}},
        // The group's lines are read again.
        {"fee group structure",
         {.location = "/fees/structure-group?campusId=1&feeGroupId=2", .method = "PUT",
          .endpoint = "fees/structure/group", .read = "fees/structure/group", .send = reviseFirstLine,
          .again = [](QWidget* page) {
              QDialog* dialog = page->window()->findChild<QDialog*>("EditStructureDialog");
              QVERIFY(dialog);
              pressHeld("Save")(dialog);
          }}},
        // The slip is read again: the payment as the school holds it.
        {"fee payment edit",
         {.location = "/fees/edit?slip=149", .method = "PUT", .endpoint = "fees/receipts/149", .read = "fees/slips/149",
          .send = editFirstPayment, .again = [](QWidget* page) {
              QDialog* dialog = page->window()->findChild<QDialog*>("SlipEditDialog");
              QVERIFY(dialog);
              pressHeld("Save")(dialog);
          }}},
        // The role's privileges are read again.
        {"privileges",
         {.location = "/users/authentications", .method = "PUT", .endpoint = "privileges/r-admin", .read = "privileges",
          .send = clearFirstPrivilege, .again = pressHeld("Save"), .notBooked = "The privileges were not changed.",
          .booked = "Prvilidges saved successfully."}},
        {"class fee group",
         {.location = "/fees/class", .endpoint = "fees/class-groups", .read = "fees/class-groups",
          .send = linkClassFee, .again = pressHeld("Save")}},
        // The slips searched are read again, and each slip charged: no line of the fee type at
        // the amount sent.
        {"discount or fine",
         {.location = "/fees/extra", .endpoint = "fees/extra", .read = "fees/extra", .send = chargeExtraFee,
          .again = pressHeld("Save"), .notBooked = "The slips were not charged. Save again when ready."}},
        // The postings are read again: the statement dates as the school holds them.
        {"statement dates",
         {.location = "/accounts/bank-reconciliation", .endpoint = "accounts/bank-reconciliation",
          .read = "accounts/bank-reconciliation", .send = clearAStatementDate, .again = pressHeld("Save")}},
        // A new voucher is looked for in its register.
        {"new voucher",
         {.location = "/accounts/payment/new", .endpoint = "accounts/payment", .read = "accounts/payment/register",
          .send = saveNewVoucher, .again = pressHeld("Save"), .notBooked = "The voucher was not saved.", .refused = true}},
    };
}

// A delete as a user makes it on one page: the request, the list it reads again, and the steps
// that press the delete and confirm it.
struct LostDelete {
    QString location{};
    QByteArray endpoint{};
    QByteArray read{};
    std::function<void(QWidget* page)> remove{};
};

void confirmShownQuestion(QWidget* page)
{
    ConfirmPrompt* prompt = nullptr;
    QTRY_VERIFY((prompt = page->window()->findChild<ConfirmPrompt*>()) && prompt->isVisible());
    QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
}

QList<std::pair<QString, LostDelete>> lostDeletes()
{
    return {
        {"class section",
         {.location = "/classes", .endpoint = "classes/sections/101", .read = "classes",
          .remove = [](QWidget* page) {
              QToolButton* remove = nurseryButton(page, "section-101");
              QVERIFY(remove);
              QTest::mouseClick(remove, Qt::LeftButton);
              confirmShownQuestion(page);
          }}},
        {"role member",
         {.location = "/users/roles", .endpoint = "roles/r-admin/users/u-1", .read = "roles/r-admin/users",
          .remove = [](QWidget* page) {
              pressFirstRowAction(page, 2, 0);
              QDialog* dialog = nullptr;
              QTRY_VERIFY((dialog = openDialog(page)));
              pressFirstRowAction(dialog, 2, 0);
              confirmShownQuestion(page);
          }}},
    };
}

}  // namespace

Q_DECLARE_METATYPE(HeldSave)
Q_DECLARE_METATYPE(LostDelete)
Q_DECLARE_METATYPE(zorvane::fake::FakeReply)

class HeldSavesTest : public QObject {
    Q_OBJECT

    // The demo school answers at once: a save without an answer for this long has had none in time.
    static constexpr std::chrono::milliseconds kNoAnswerLimit{1000};

    std::unique_ptr<DemoSession> session;
    QStringList errorSnacks;
    QStringList snacks;

    QList<RecordedRequest> sent(const QByteArray& method, const QByteArray& endpoint) const
    {
        return session->server->requestsTo(method, adminPath(endpoint));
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
        QVERIFY(DemoSession::keptFor(session, {1440, 900}, false, [this](DemoSession& made) {
            connect(SnackHost::of(made.root.get()), &SnackHost::shown, this, [this](const QString& message, bool error) {
                if (error)
                    errorSnacks << message;
                else
                    snacks << message;
            });
        }));
    }
    void cleanup() { DemoSession::endRow(session); }

    void aLostAnswerHoldsTheSaveUntilTheListIsReadAgain_data()
    {
        QTest::addColumn<HeldSave>("save");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("message");
        const QString tail = ": it may or may not have been saved. Reload and check before saving again.";
        for (const auto& [name, save] : heldSaves()) {
            QTest::addRow("%s, HTML 200", qPrintable(name))
                << save << FakeReply::text(200, "<html>Sign in to the network</html>", "text/html")
                << "The school server sent an unexpected answer" + tail;
            QTest::addRow("%s, no answer in time", qPrintable(name))
                << save << FakeReply::neverAnswer() << "The school server did not answer in time" + tail;
            QTest::addRow("%s, 504", qPrintable(name))
                << save << FakeReply::text(504, "<html>Gateway Time-out</html>", "text/html")
                << "The school server did not answer (code 504)" + tail;
            QTest::addRow("%s, broken after sending", qPrintable(name))
                << save << FakeReply::drop() << "The connection to the school server broke after this was sent" + tail;
        }
    }
    void aLostAnswerHoldsTheSaveUntilTheListIsReadAgain()
    {
        QFETCH(HeldSave, save);
        QFETCH(FakeReply, reply);
        QFETCH(QString, message);
        QVERIFY(session->open(save.location));
        QWidget* page = session->screen();
        QVERIFY(page);
        session->server->enqueueAdmin(save.method, save.endpoint, reply);
        session->server->clearRequests();

        // A save that gets no answer has had none in time after a short limit, given to it alone
        // and running out only once the save has reached the server: the reads before and after it
        // keep the usual one.
        const bool noAnswer = reply.mode == FakeReply::Mode::NeverAnswer;
        ApiClient& client = *session->shell()->context()->api().sharedClient();
        std::optional<LimitAfterArrival> arrival;
        if (noAnswer) {
            arrival.emplace(*session->server);
            client.setLimits({kNoAnswerLimit, kNoAnswerLimit});
        }
        save.send(page);
        if (noAnswer) {
            QTRY_VERIFY(!sent(save.method, save.endpoint).isEmpty());
            client.setLimits({});
        }
        QTRY_VERIFY_WITH_TIMEOUT(errorSnacks.contains(message), 15000);
        QPushButton* reload = nullptr;
        QTRY_VERIFY((reload = session->root->findChild<QPushButton*>("reloadAndCheck")) && reload->isVisible());
        QCOMPARE(reload->text(), QString("Reload and check"));
        // A save held in a dialog tells the outcome of its check in the dialog's window.
        if (SnackHost* there = SnackHost::of(reload); there != SnackHost::of(session->root.get()))
            connect(there, &SnackHost::shown, this, [this](const QString& text, bool error) {
                if (error)
                    errorSnacks << text;
            });

        // The same save again sends nothing while it is held.
        save.again(page);
        QVERIFY(session->settle());
        QCOMPARE(sent(save.method, save.endpoint).size(), 1);
        QVERIFY(session->root->findChild<QPushButton*>("reloadAndCheck"));

        // A read that fails keeps the hold; one that succeeds ends it.
        session->server->enqueueAdmin("GET", save.read, FakeReply::json(500, Json{{"error", "The list is being moved."}}));
        const qsizetype readsBefore = sent("GET", save.read).size();
        QTest::mouseClick(reload, Qt::LeftButton);
        QTRY_VERIFY2(errorSnacks.contains("The list is being moved."), qPrintable(errorSnacks.join(" / ")));
        QTRY_VERIFY(reload->isEnabled());
        QVERIFY(reload->isVisible());
        const qsizetype said = errorSnacks.size() + snacks.size();
        QTest::mouseClick(reload, Qt::LeftButton);
        if (save.cannotTell) {
            // The read cannot show it: still held, and said.
            const QString said = save.cannotTellText.isEmpty() ? kCannotTell : save.cannotTellText;
            QTRY_VERIFY2(errorSnacks.contains(said), qPrintable(errorSnacks.join(" / ")));
            QTRY_VERIFY(reload->isEnabled());
            QCOMPARE(session->root->findChild<QPushButton*>("reloadAndCheck"), reload);
        } else {
            // The school never got it: not booked, said, and Save comes back.
            QTRY_VERIFY2(!session->root->findChild<QPushButton*>("reloadAndCheck"), qPrintable(errorSnacks.join(" / ")));
            if (!save.notBooked.isEmpty())
                QTRY_VERIFY2(errorSnacks.contains(save.notBooked), qPrintable(errorSnacks.join(" / ")));
            QTRY_VERIFY2(errorSnacks.size() + snacks.size() > said, qPrintable(errorSnacks.join(" / ")));
            QVERIFY(!errorSnacks.contains(kCannotTell));
        }
        QVERIFY(sent("GET", save.read).size() >= readsBefore + 2);
        QCOMPARE(sent(save.method, save.endpoint).size(), 1);
    }

    // A delete whose answer was lost: the page says so and reads its list again at once, which
    // shows whether the record went; nothing is held, and the delete went out once.
    void aLostDeleteReadsItsListAgain_data()
    {
        QTest::addColumn<LostDelete>("removal");
        for (const auto& [name, removal] : lostDeletes())
            QTest::addRow("%s", qPrintable(name)) << removal;
    }
    void aLostDeleteReadsItsListAgain()
    {
        QFETCH(LostDelete, removal);
        QVERIFY(session->open(removal.location));
        QWidget* page = session->screen();
        QVERIFY(page);
        // Dropped a moment after it came, once the reads before it have been counted.
        session->server->enqueueAdmin("DELETE", removal.endpoint, FakeReply::drop().withDelay(300));
        removal.remove(page);
        QTRY_COMPARE(sent("DELETE", removal.endpoint).size(), 1);
        const qsizetype readsBefore = sent("GET", removal.read).size();
        // The school never got it: said as a delete, with what the list read again shows.
        QTRY_VERIFY_WITH_TIMEOUT(errorSnacks.contains(kDeleteLostStands) || errorSnacks.contains(kDeleteLostUnknown), 15000);
        QVERIFY2(errorSnacks.filter("saved").isEmpty(), qPrintable(errorSnacks.join(" / ")));
        QTRY_VERIFY(sent("GET", removal.read).size() > readsBefore);
        QVERIFY(session->settle());
        QVERIFY(!session->root->findChild<QPushButton*>("reloadAndCheck"));
        QCOMPARE(sent("DELETE", removal.endpoint).size(), 1);
    }

    // The save answered: what the page showed is replaced (its list or record read again, its
    // form emptied or made anew for the next one), and the user leaves at once through the side
    // menu: the dashboard opens, and nothing asks about unsaved work there.
    void leavingRightAfterAnAnsweredSaveAsksNothing_data()
    {
        QTest::addColumn<HeldSave>("save");
        for (const auto& [name, save] : heldSaves())
            if (!save.refused)
                QTest::addRow("%s", qPrintable(name)) << save;
    }
    void leavingRightAfterAnAnsweredSaveAsksNothing()
    {
        QFETCH(HeldSave, save);
        QVERIFY(session->open(save.location));
        QWidget* opened = session->screen();
        QVERIFY(opened);
        save.send(opened);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY(!sent(save.method, save.endpoint).isEmpty());
        // Once what the answer brought is shown: on the page, or where its save led.
        QVERIFY(session->settle());
        QVERIFY2(errorSnacks.isEmpty(), qPrintable(errorSnacks.join(" / ")));
        QVERIFY(!session->root->findChild<QPushButton*>("reloadAndCheck"));
        const QPointer<QWidget> page = session->screen();
        QVERIFY(page);
        QVERIFY(!UnsavedEdits::asksBeforeLeaving(page));

        auto* frame = qobject_cast<AdminFrame*>(session->shell()->frame());
        QVERIFY(frame);
        QAbstractButton* dashboard = nullptr;
        for (QAbstractButton* row : frame->navMenu()->findChildren<QAbstractButton*>())
            if (row->objectName().startsWith("menu-/-") && row->isVisible())
                dashboard = row;
        QVERIFY(dashboard);
        QTest::mouseClick(dashboard, Qt::LeftButton);
        QCOMPARE(session->root->router()->location().toString(), QString("/"));
        const auto asked = [this] {
            for (ConfirmPrompt* prompt : session->root->window()->findChildren<ConfirmPrompt*>())
                if (prompt->isVisible())
                    return true;
            return false;
        };
        QVERIFY(!asked());
        QTRY_VERIFY(!page);
        QVERIFY(session->settle());
        QVERIFY(!asked());
    }

    // The school booked the save but its answer was lost on the way back: the read finds what
    // was sent, and the page goes on as after a save, saying so, with nothing left unsaved.
    void aLostAnswerTheSchoolBookedEndsAsSaved_data()
    {
        QTest::addColumn<HeldSave>("save");
        for (const auto& [name, save] : heldSaves())
            if (!save.booked.isEmpty())
                QTest::addRow("%s", qPrintable(name)) << save;
    }
    void aLostAnswerTheSchoolBookedEndsAsSaved()
    {
        QFETCH(HeldSave, save);
        QVERIFY(session->open(save.location));
        QWidget* page = session->screen();
        QVERIFY(page);
        session->server->enqueueAdmin(save.method, save.endpoint, FakeReply::drop());
        session->server->clearRequests();

        save.send(page);
        QPushButton* reload = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((reload = session->root->findChild<QPushButton*>("reloadAndCheck")) && reload->isVisible(),
                                 15000);
        // Held, the way out asks about the save the school may have booked.
        QVERIFY(UnsavedEdits::asksBeforeLeaving(page));
        // What went out reaches the school after all, as it would have behind a relay that lost
        // only the answer.
        const RecordedRequest out = sent(save.method, save.endpoint).first();
        QNetworkAccessManager relay;
        QNetworkRequest request(QUrl(session->server->baseUrl().toString() + QString::fromLatin1(out.target)));
        for (const char* name : {"Authorization", "Content-Type", "X-Campus-Id"})
            if (out.hasHeader(name))
                request.setRawHeader(name, out.header(name));
        QNetworkReply* booked = relay.sendCustomRequest(request, out.method, out.body);
        QTRY_VERIFY_WITH_TIMEOUT(booked->isFinished(), 10000);
        QCOMPARE(booked->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        booked->deleteLater();
        const qsizetype saves = sent(save.method, save.endpoint).size();

        snacks.clear();
        QTest::mouseClick(reload, Qt::LeftButton);
        QTRY_VERIFY(!session->root->findChild<QPushButton*>("reloadAndCheck"));
        QTRY_VERIFY2(snacks.contains(save.booked), qPrintable(snacks.join(" / ")));
        QTRY_VERIFY(!UnsavedEdits::in(page));
        QVERIFY(!errorSnacks.contains(save.notBooked));
        // The page itself sent it once.
        QCOMPARE(sent(save.method, save.endpoint).size(), saves);
    }
};

QTEST_MAIN(HeldSavesTest)
#include "tst_held_saves.moc"
