// Two office users signed in to one demo school, each with the same record open: a save sends
// the other user's changes back as the server holds them, changes only what this user changed,
// and asks which value to keep where both changed one field. Full-page forms (employee,
// student; the lists inside them merge entry by entry), a record list's edit dialog (hostels,
// opened from a list loaded before the other save), and records the school lists only in parts:
// a calendar entry moved to another day or removed, a homework filed under another subject.
#include "features/admin/fees/fee_setup_fixture.h"

#include "core/endpoints/academics_api.h"
#include "core/endpoints/attendance_api.h"
#include "core/endpoints/hr_api.h"
#include "core/models/json_values.h"
#include "features/admin/calendar/school_calendar_screen.h"
#include "features/admin/campus/hostel_screens.h"
#include "features/admin/employees/employee_form_screen.h"
#include "features/admin/homework/homework_page_screen.h"
#include "features/admin/students/student_form_screen.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_dialog_widget.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/criteria_picker.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/record_fields.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/record_screen.h"
#include "shared/admin_ui/save_merge.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

using namespace zorvane;
using namespace zorvane::fees_test;
using zorvane::testing::runTask;

namespace {

// Types `text` at the end of a multi-line field.
void append(AppTextField* field, const QString& text)
{
    QVERIFY(field);
    field->textEdit()->setFocus();
    QTest::keyClick(field->textEdit(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(field->textEdit(), text);
}

// How the conflict question is answered in a row of a table.
enum class Answer { KeepMine, KeepTheirs, Cancel };

}  // namespace

Q_DECLARE_METATYPE(Answer)

class SavingBesideAnotherUserTest : public QObject {
    Q_OBJECT

    Fixture f;
    // The other user: signed in on their own, in a window of their own.
    std::unique_ptr<FakeShell> otherShell;
    std::unique_ptr<QWidget> otherWindow;

    // The other user's session, signed in on its own.
    FakeShell& other()
    {
        if (!otherShell) {
            QList<AdminCampus> campuses;
            for (const demo::Campus& campus : demo::campuses())
                campuses.append({campus.id, QString::fromLatin1(campus.name)});
            otherShell = std::make_unique<FakeShell>(f.server->baseUrl().toString(), officeUser(campuses), f.school->signIn());
        }
        return *otherShell;
    }

    template <typename T>
    T* openAsOther(T* screen)
    {
        other();
        otherWindow = std::make_unique<QWidget>();
        otherWindow->resize(1280, 900);
        ShellContext::provide(otherWindow.get(), otherShell.get());
        (new QVBoxLayout(otherWindow.get()))->addWidget(screen);
        otherWindow->show();
        return screen;
    }

    int puts(const QByteArray& endpoint) const { return int(f.sent("PUT", endpoint).size()); }

    Json stored(const QByteArray& endpoint)
    {
        AdminApi api = f.shell->api();
        auto read = runTask(api.getMap(QString::fromLatin1(endpoint)));
        return read.ok() ? *read.value : Json();
    }

    SaveConflictDialog* question(QWidget* window)
    {
        SaveConflictDialog* dialog = nullptr;
        [&] {
            QTRY_VERIFY((dialog = window->findChild<SaveConflictDialog*>()) && dialog->isVisible());
        }();
        return dialog;
    }

    void answer(SaveConflictDialog* dialog, const QString& key, Answer choice)
    {
        QVERIFY(dialog);
        if (choice == Answer::Cancel) {
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
            return;
        }
        auto* button = dialog->findChild<QRadioButton*>((choice == Answer::KeepMine ? "mine." : "theirs.") + key);
        QVERIFY2(button, qPrintable(key));
        // On the button's text, where a user clicks (its middle may lie past the text).
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->height() / 2, button->height() / 2));
        QVERIFY(button->isChecked());
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    }

    // ---- The employee form ----

    EmployeeFormScreen* openEmployee(EmployeeFormScreen* screen)
    {
        [&] { QTRY_VERIFY(screen->isLoaded()); }();
        return screen;
    }

    // ---- The student form ----

    StudentForm* openStudent(StudentFormScreen* screen)
    {
        StudentForm* form = nullptr;
        [&] { QTRY_VERIFY((form = screen->form()) && screen->editor()->isLoaded()); }();
        form->tabs()->setCurrentIndex(3);  // the mobile numbers
        return form;
    }

    // ---- The hostel list ----

    void pressEdit(RecordScreen* screen, int row)
    {
        auto* view = screen->grid()->table()->table()->tableView();
        const int column = int(screen->config().columnHeaders.size()) - 1;
        QTRY_VERIFY(!view->actionRect(row, column, 0).isNull());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->actionRect(row, column, 0).center());
    }

    FormDialog* editFirstHostel(RecordScreen* screen)
    {
        [&] { QTRY_VERIFY(screen->grid() && screen->grid()->rows().has_value() && !screen->grid()->rows()->empty()); }();
        pressEdit(screen, 0);
        FormDialog* dialog = nullptr;
        [&] { QTRY_VERIFY((dialog = screen->window()->findChild<FormDialog*>()) && dialog->isVisible()); }();
        return dialog;
    }

    qint64 firstHostelId(RecordScreen* screen) { return asInt(member(screen->grid()->rows()->front(), "id")); }

    // ---- The calendar ----

    // The calendar entry `id` of the main campus as the school holds it now; null when gone.
    Json calendarEntry(qint64 id)
    {
        AdminApi api = f.shell->api();
        auto read = runTask(api.attendance().calendarEvents(QDate(2000, 1, 1), QDate(2100, 1, 1), 1));
        if (read.ok())
            for (const Json& entry : *read.value)
                if (asInt(member(entry, "id")) == id)
                    return entry;
        return Json();
    }

    // ---- Homework ----

    GridTable* homeworkTable(QWidget* screen) { return screen->findChild<GridTable*>(); }

private slots:
    void init() { f.startDemo(); }
    void cleanup()
    {
        otherWindow.reset();
        otherShell.reset();
        f.stop();
        FieldClock::setToday({});
    }

    // One user changes the mobile number; the other, with the form open from before, changes
    // only the name: both changes stand.
    void anEmployeeSaveKeepsTheOtherUsersChange()
    {
        auto* mine = openEmployee(f.open(new EmployeeFormScreen(1)));
        auto* theirs = openEmployee(openAsOther(new EmployeeFormScreen(1)));
        const Json before = stored("staff/1");

        type(theirs->field("mobile"), "0311-2223334");
        QTest::mouseClick(theirs->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(puts("staff/1"), 1);

        type(mine->field("name"), "Saba Karim");
        QTest::mouseClick(mine->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(puts("staff/1"), 2);
        QTRY_VERIFY(f.snacks.contains("Employee updated."));
        QVERIFY(!f.window->findChild<SaveConflictDialog*>());

        const Json after = stored("staff/1");
        QCOMPARE(after["name"], Json("Saba Karim"));
        QCOMPARE(after["mobile"], Json("0311-2223334"));
        QCOMPARE(after["cnic"], before["cnic"]);
    }

    // Both change the mobile number: the later save asks which to keep, and cancelling it
    // sends nothing and keeps what was typed.
    void bothChangingOneFieldAsks_data()
    {
        QTest::addColumn<Answer>("choice");
        QTest::addColumn<QString>("mobile");  // on the server afterwards
        QTest::newRow("keep mine") << Answer::KeepMine << "0322-0000002";
        QTest::newRow("keep theirs") << Answer::KeepTheirs << "0311-0000001";
        QTest::newRow("cancel") << Answer::Cancel << "0311-0000001";
    }
    void bothChangingOneFieldAsks()
    {
        QFETCH(Answer, choice);
        QFETCH(QString, mobile);
        auto* mine = openEmployee(f.open(new EmployeeFormScreen(1)));
        auto* theirs = openEmployee(openAsOther(new EmployeeFormScreen(1)));
        type(theirs->field("mobile"), "0311-0000001");
        QTest::mouseClick(theirs->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(puts("staff/1"), 1);

        type(mine->field("mobile"), "0322-0000002");
        type(mine->field("email"), "saba@school.pk");
        QTest::mouseClick(mine->saveButton(), Qt::LeftButton);
        SaveConflictDialog* dialog = question(f.window.get());
        QVERIFY(dialog);
        QVERIFY(dialog->findChild<QRadioButton*>("mine.mobile"));
        QVERIFY(!dialog->findChild<QRadioButton*>("mine.email"));
        QCOMPARE(dialog->findChild<QRadioButton*>("theirs.mobile")->text(), QString("Keep theirs: 0311-0000001"));
        answer(dialog, "mobile", choice);

        if (choice == Answer::Cancel) {
            QTRY_VERIFY(!mine->isBusy());
            f.settle();
            QCOMPARE(puts("staff/1"), 1);
            QCOMPARE(mine->field("mobile")->text(), QString("0322-0000002"));
            QCOMPARE(mine->field("email")->text(), QString("saba@school.pk"));
            QVERIFY(f.snacks.isEmpty());
        } else {
            QTRY_COMPARE(puts("staff/1"), 2);
            QTRY_VERIFY(f.snacks.contains("Employee updated."));
            QCOMPARE(stored("staff/1")["email"], Json("saba@school.pk"));
        }
        QCOMPARE(stored("staff/1")["mobile"], Json(mobile.toStdString()));
    }

    // A record that can no longer be read is not saved over: the reason shows and the form
    // keeps what was typed.
    void aRecordGoneMeanwhileIsNotSaved()
    {
        auto* mine = openEmployee(f.open(new EmployeeFormScreen(1)));
        f.server->onAdmin("GET", "staff/1", FakeReply::json(404, Json{{"message", "The record was not found."}}));
        type(mine->field("name"), "Saba Karim");
        QTest::mouseClick(mine->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!f.snacks.isEmpty());
        QVERIFY(f.snacks.first().startsWith("error: "));
        QCOMPARE(puts("staff/1"), 0);
        QCOMPARE(mine->field("name")->text(), QString("Saba Karim"));
    }

    // The lines of a staff record merge line by line: a line the other user added or changed
    // stays beside the line this user changed, with no question; only a line both changed is
    // asked about, named by what it holds.
    void employeeLinesMergeLineByLine_data()
    {
        QTest::addColumn<QString>("theirs");  // "add" a second line, or "grade" of the first
        QTest::addColumn<bool>("asked");
        QTest::newRow("they add a line") << "add" << false;
        QTest::newRow("both change the first line") << "grade" << true;
    }
    void employeeLinesMergeLineByLine()
    {
        QFETCH(QString, theirs);
        QFETCH(bool, asked);
        auto* mine = openEmployee(f.open(new EmployeeFormScreen(1)));
        auto* other = openEmployee(openAsOther(new EmployeeFormScreen(1)));
        if (theirs == "add") {
            type(other->findChild<AppTextField*>("qualifications.1.university"), "GCU");
            type(other->findChild<AppTextField*>("qualifications.1.qualificationType"), "B.Ed");
        } else {
            type(other->findChild<AppTextField*>("qualifications.0.grade"), "B");
        }
        QTest::mouseClick(other->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(puts("staff/1"), 1);

        type(mine->findChild<AppTextField*>("qualifications.0.grade"), "A+");
        QTest::mouseClick(mine->saveButton(), Qt::LeftButton);
        if (asked) {
            SaveConflictDialog* dialog = question(f.window.get());
            QVERIFY(dialog);
            QStringList shown;
            for (QLabel* label : dialog->findChildren<QLabel*>())
                shown << label->text();
            QVERIFY2(shown.contains("Qualification: University of the Punjab, M.A."), qPrintable(shown.join('|')));
            QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        }
        QTRY_COMPARE(puts("staff/1"), 2);
        QVERIFY(asked || !f.window->findChild<SaveConflictDialog*>());
        QStringList lines;
        const Json after = stored("staff/1");
        for (const Json& line : after["qualifications"])
            lines << asText(member(line, "university")) + " " + asText(member(line, "grade"));
        QCOMPARE(lines.join(", "), theirs == "add" ? QString("University of the Punjab A+, GCU ") : QString("University of the Punjab A+"));
    }

    // Two users on one student: one adds the mother's mobile, the other changes the father's
    // number. Both numbers stand and no question is asked.
    void aStudentsMobilesMergeNumberByNumber()
    {
        StudentForm* mine = openStudent(f.open(new StudentFormScreen(1, {}, std::nullopt)));
        StudentForm* other = openStudent(openAsOther(new StudentFormScreen(1, {}, std::nullopt)));
        const Json before = stored("students/1");
        QCOMPARE(before["mobiles"].size(), std::size_t(1));

        type(other->mobileField(1, 0), "Amina");
        type(other->mobileField(1, 1), "Mother");
        type(other->mobileField(1, 2), "03215550001");
        QTest::mouseClick(other->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(puts("students/1"), 1);

        type(mine->mobileField(0, 2), "03005550002");
        QTest::mouseClick(mine->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(puts("students/1"), 2);
        QVERIFY(!f.window->findChild<SaveConflictDialog*>());
        QStringList numbers;
        const Json after = stored("students/1");
        for (const Json& mobile : after["mobiles"])
            numbers << asText(member(mobile, "relation")) + " " + asText(member(mobile, "number"));
        QCOMPARE(numbers.join(", "), QString("Father 03005550002, Mother 03215550001"));
    }

    // The hostel list was loaded before the other user's save: a rename from it keeps the other
    // user's new location and numbers.
    void aRenameFromAnOlderListKeepsTheOtherFields()
    {
        auto* mine = f.open(new HostelScreen);
        auto* theirs = openAsOther(new HostelScreen);
        FormDialog* theirDialog = editFirstHostel(theirs);
        const qint64 id = firstHostelId(theirs);
        const QByteArray path = "hostels/" + QByteArray::number(id);
        type(theirDialog->fields()->textField("location"), "Block E, Main Campus");
        type(theirDialog->fields()->textField("totalRooms"), "18");
        QTest::mouseClick(theirDialog->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(puts(path), 1);

        FormDialog* dialog = editFirstHostel(mine);
        QCOMPARE(firstHostelId(mine), id);
        type(dialog->fields()->textField("hostelName"), "Iqbal Hall");
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(puts(path), 2);
        QTRY_VERIFY(f.snacks.contains("Hostel saved."));
        const Json sent = f.sent("PUT", path).at(1).json();
        QCOMPARE(sent["hostelName"], Json("Iqbal Hall"));
        QCOMPARE(sent["location"], Json("Block E, Main Campus"));
        QCOMPARE(sent["totalRooms"], Json("18"));
        const Json after = stored(path);
        QCOMPARE(after["location"], Json("Block E, Main Campus"));
        QCOMPARE(after["hostelName"], Json("Iqbal Hall"));
    }

    void bothRenamingAHostelAsks_data()
    {
        QTest::addColumn<Answer>("choice");
        QTest::addColumn<QString>("name");  // on the server afterwards
        QTest::newRow("keep mine") << Answer::KeepMine << "Iqbal Hall";
        QTest::newRow("keep theirs") << Answer::KeepTheirs << "Iqbal Lodge";
        QTest::newRow("cancel") << Answer::Cancel << "Iqbal Lodge";
    }
    void bothRenamingAHostelAsks()
    {
        QFETCH(Answer, choice);
        QFETCH(QString, name);
        auto* mine = f.open(new HostelScreen);
        auto* theirs = openAsOther(new HostelScreen);
        FormDialog* theirDialog = editFirstHostel(theirs);
        const QByteArray path = "hostels/" + QByteArray::number(firstHostelId(theirs));
        type(theirDialog->fields()->textField("hostelName"), "Iqbal Lodge");
        QTest::mouseClick(theirDialog->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(puts(path), 1);

        FormDialog* dialog = editFirstHostel(mine);
        type(dialog->fields()->textField("hostelName"), "Iqbal Hall");
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        SaveConflictDialog* asked = question(dialog);
        QVERIFY(asked);
        QCOMPARE(asked->findChild<QRadioButton*>("mine.hostelName")->text(), QString("Keep mine: Iqbal Hall"));
        answer(asked, "hostelName", choice);
        if (choice == Answer::Cancel) {
            QTRY_VERIFY(!dialog->isBusy());
            f.settle();
            QCOMPARE(puts(path), 1);
            QVERIFY(dialog->isVisible());
            QCOMPARE(dialog->fields()->textField("hostelName")->text(), QString("Iqbal Hall"));
        } else {
            QTRY_COMPARE(puts(path), 2);
            QTRY_VERIFY(!mine->window()->findChild<FormDialog*>());
        }
        QCOMPARE(stored(path)["hostelName"], Json(name.toStdString()));
    }

    // One user has a calendar entry open and changes its description while the other moves it
    // to another day, or removes it. Moved, the save keeps the day it was moved to beside the new
    // description; removed, the save says it is gone, sends nothing and never makes it again.
    void aCalendarEntryChangedBesideAnotherUsersMove_data()
    {
        QTest::addColumn<bool>("removed");
        QTest::newRow("moved to another day") << false;
        QTest::newRow("removed") << true;
    }
    void aCalendarEntryChangedBesideAnotherUsersMove()
    {
        QFETCH(bool, removed);
        const Json before = calendarEntry(1);
        const std::optional<QDate> day = writtenDay(member(before, "start"));
        QVERIFY(day && day->isValid());
        FieldClock::setToday([day] { return *day; });
        auto* mine = f.open(new SchoolCalendarScreen);
        QTRY_VERIFY(mine->picker());
        QWidget* cell = nullptr;
        QAbstractButton* chip = nullptr;
        QTRY_VERIFY((cell = mine->dayCell(day->day())) && (chip = cell->findChild<QAbstractButton*>()));
        QCOMPARE(chip->text(), QString::fromStdString(before["title"].get<std::string>()));
        chip->click();
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = f.window->findChild<QDialog*>("CalendarEventDialog")) && dialog->isVisible());

        const QDate moved = day->addDays(1);
        AdminApi theirs = other().api();
        if (removed) {
            QVERIFY(runTask(theirs.attendance().removeCalendarEvent(1)).ok());
        } else {
            const Json body{{"id", 1},
                            {"campusId", 1},
                            {"from", ymd(moved).toStdString()},
                            {"to", nullptr},
                            {"title", before["title"]},
                            {"color", before["color"]},
                            {"isHoliday", before["isHoliday"]}};
            QVERIFY(runTask(theirs.attendance().saveCalendarEvent(body)).ok());
        }
        const qsizetype saves = f.sent("POST", "schedules/events").size();

        auto* description = dialog->findChild<AppTextField*>("title");
        append(description, " (hall)");
        const std::string title = before["title"].get<std::string>() + " (hall)";
        buttonOf(dialog, "Save Event")->click();
        if (removed) {
            QTRY_COMPARE(description->errorText(), std::optional<QString>(kRecordGone));
            f.settle();
            QCOMPARE(f.sent("POST", "schedules/events").size(), saves);
            QVERIFY(dialog->isVisible());
            QCOMPARE(description->text(), QString::fromStdString(title));
            QCOMPARE(calendarEntry(1), Json());
        } else {
            QTRY_COMPARE(f.sent("POST", "schedules/events").size(), saves + 1);
            QTRY_VERIFY(!f.window->findChild<QDialog*>("CalendarEventDialog"));
            const Json sent = f.sent("POST", "schedules/events").last().json();
            QCOMPARE(sent["from"], Json(ymd(moved).toStdString()));
            QCOMPARE(sent["title"], Json(title));
            const Json after = calendarEntry(1);
            QCOMPARE(after["start"], Json(ymd(moved).toStdString()));
            QCOMPARE(after["title"], Json(title));
        }
        QVERIFY(!f.window->findChild<SaveConflictDialog*>());
    }

    // One user has a homework in the form and changes its description while the other files it
    // under another subject of its class: the save keeps the other subject.
    void aHomeworkFiledUnderAnotherSubjectStaysThere()
    {
        auto* mine = f.open(new HomeworkPageScreen);
        QTRY_VERIFY(mine->picker());
        choose(mine->picker()->classDrop(), "Grade 1");
        choose(mine->picker()->sectionDrop(), "A");
        choose(mine->picker()->subjectDrop(), "Mathematics");
        QTRY_VERIFY(mine->list() && mine->list()->size() == 1);
        const Json listed = mine->list()->front();
        const qint64 id = asInt(member(listed, "id"));
        const QByteArray path = "homework/" + QByteArray::number(id);
        pressAction(homeworkTable(mine), 0, 6, 0);
        QTRY_COMPARE(mine->editingId(), std::optional<qint64>(id));

        // English, another subject of Grade 1.
        AdminApi theirs = other().api();
        const Json body{{"classSectionId", 102},
                        {"subjectId", 1},
                        {"date", ymd(mine->homeworkDate()).toStdString()},
                        {"dueDate", ymd(mine->dueDate()).toStdString()},
                        {"description", listed["description"]}};
        QVERIFY(runTask(theirs.academics().editHomework(id, body)).ok());
        QCOMPARE(puts(path), 1);

        const std::string typed = listed["description"].get<std::string>() + " and 4.3";
        append(mine->findChild<AppTextField*>("description"), " and 4.3");
        QTest::mouseClick(buttonOf(mine, "Update"), Qt::LeftButton);
        QTRY_COMPARE(puts(path), 2);
        QTRY_VERIFY(f.snacks.contains("success"));
        QVERIFY(!f.window->findChild<SaveConflictDialog*>());
        const Json sent = f.sent("PUT", path).at(1).json();
        QCOMPARE(sent["classSectionId"], Json(102));
        QCOMPARE(sent["subjectId"], Json(1));
        QCOMPARE(sent["description"], Json(typed));
    }
};


QTEST_MAIN(SavingBesideAnotherUserTest)
#include "tst_saving_beside_another_user.moc"
