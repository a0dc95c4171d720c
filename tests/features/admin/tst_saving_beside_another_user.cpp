// Two office users signed in to one demo school, each with the same record open: a save sends
// the other user's changes back as the server holds them, changes only what this user changed,
// and asks which value to keep where both changed one field. Full-page forms (employee,
// student; the lists inside them merge entry by entry) and a record list's edit dialog
// (hostels, opened from a list loaded before the other save).
#include "features/admin/fees/fee_setup_fixture.h"

#include "core/endpoints/hr_api.h"
#include "core/models/json_values.h"
#include "features/admin/campus/hostel_screens.h"
#include "features/admin/employees/employee_form_screen.h"
#include "features/admin/students/student_form_screen.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_dialog_widget.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/record_fields.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/record_screen.h"
#include "shared/admin_ui/save_merge.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

using namespace zorvane;
using namespace zorvane::fees_test;
using zorvane::testing::runTask;

namespace {

void retype(AppTextField* field, const QString& text)
{
    QVERIFY(field);
    field->lineEdit()->setFocus();
    field->lineEdit()->selectAll();
    QTest::keyClick(field->lineEdit(), Qt::Key_Delete);
    QTest::keyClicks(field->lineEdit(), text);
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

    template <typename T>
    T* openAsOther(T* screen)
    {
        QList<AdminCampus> campuses;
        for (const demo::Campus& campus : demo::campuses())
            campuses.append({campus.id, QString::fromLatin1(campus.name)});
        otherShell = std::make_unique<FakeShell>(f.server->baseUrl().toString(), campuses, f.school->signIn());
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

private slots:
    void initTestCase() { fastSnacks(); }
    void init() { f.startDemo(); }
    void cleanup()
    {
        otherWindow.reset();
        otherShell.reset();
        f.stop();
    }

    // One user changes the mobile number; the other, with the form open from before, changes
    // only the name: both changes stand.
    void anEmployeeSaveKeepsTheOtherUsersChange()
    {
        auto* mine = openEmployee(f.open(new EmployeeFormScreen(1)));
        auto* theirs = openEmployee(openAsOther(new EmployeeFormScreen(1)));
        const Json before = stored("staff/1");

        retype(theirs->field("mobile"), "0311-2223334");
        QTest::mouseClick(theirs->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(puts("staff/1"), 1);

        retype(mine->field("name"), "Saba Karim");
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
        retype(theirs->field("mobile"), "0311-0000001");
        QTest::mouseClick(theirs->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(puts("staff/1"), 1);

        retype(mine->field("mobile"), "0322-0000002");
        retype(mine->field("email"), "saba@school.pk");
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
        retype(mine->field("name"), "Saba Karim");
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
            retype(other->findChild<AppTextField*>("qualifications.1.university"), "GCU");
            retype(other->findChild<AppTextField*>("qualifications.1.qualificationType"), "B.Ed");
        } else {
            retype(other->findChild<AppTextField*>("qualifications.0.grade"), "B");
        }
        QTest::mouseClick(other->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(puts("staff/1"), 1);

        retype(mine->findChild<AppTextField*>("qualifications.0.grade"), "A+");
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

        retype(other->mobileField(1, 0), "Amina");
        retype(other->mobileField(1, 1), "Mother");
        retype(other->mobileField(1, 2), "03215550001");
        QTest::mouseClick(other->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(puts("students/1"), 1);

        retype(mine->mobileField(0, 2), "03005550002");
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
        retype(theirDialog->fields()->textField("location"), "Block E, Main Campus");
        retype(theirDialog->fields()->textField("totalRooms"), "18");
        QTest::mouseClick(theirDialog->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(puts(path), 1);

        FormDialog* dialog = editFirstHostel(mine);
        QCOMPARE(firstHostelId(mine), id);
        retype(dialog->fields()->textField("hostelName"), "Iqbal Hall");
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
        retype(theirDialog->fields()->textField("hostelName"), "Iqbal Lodge");
        QTest::mouseClick(theirDialog->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(puts(path), 1);

        FormDialog* dialog = editFirstHostel(mine);
        retype(dialog->fields()->textField("hostelName"), "Iqbal Hall");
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
};

QTEST_MAIN(SavingBesideAnotherUserTest)
#include "tst_saving_beside_another_user.moc"
