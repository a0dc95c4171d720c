// An office user on the demo school: no edit dialog drops typed work without asking. Each dialog
// is opened from its page as a user opens it; with something typed or chosen, its own Cancel or
// Close, Escape and the window's close ask "Discard changes?" first: "Cancel" keeps the dialog
// with what was typed, "Discard" closes it, and nothing is sent. Untouched, each closes at once.
#include "../admin/fees/fee_setup_fixture.h"
#include "fake_server/demo/roster.h"
#include "features/admin/students/classes_screen.h"
#include "features/admin/students/student_actions.h"
#include "features/admin/students/students_screen.h"
#include "features/admin/timetable/teacher_screens.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/snack.h"
#include "support/criteria_steps.h"
#include "support/demo_session.h"
#include "support/test_theme.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

using namespace zorvane;
using namespace zorvane::fake;
using namespace zorvane::fees_test;
using namespace zorvane::testing;

namespace {

// Waits for a shown dialog of type D over the window until `ready` says its form is there.
template <typename D>
D* shownDialog(QWidget* window, const std::function<bool(D*)>& ready = {})
{
    // Stays null when the time runs out, and callers pass that on; this is why the result of the
    // wait itself is dropped.
    D* found = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            // Matches subclasses of D too, so a caller asking for a plain QDialog must tell its
            // dialog apart through `ready`.
            for (D* dialog : window->findChildren<D*>())
                if (dialog->isVisible() && (!ready || ready(dialog))) {
                    found = dialog;
                    return true;
                }
            return false;
        },
        30000);
    return found;
}

// An action of the student list's header: a button of its own on a wide window, else an entry
// of its "more" menu.
void triggerStudentsEntry(QWidget* page, const QString& text)
{
    // On any other page nothing is triggered, and the caller's wait for its dialog then ends with
    // null.
    auto* screen = qobject_cast<StudentsScreen*>(page);
    if (!screen)
        return;
    for (QPushButton* button : screen->header()->inlineButtons())
        if (button->text() == text && button->isVisible()) {
            QTest::mouseClick(button, Qt::LeftButton);
            // Leaves after the click, so an action found as a button is not triggered a second
            // time from the menu.
            return;
        }
    for (QAction* action : screen->header()->moreMenu()->actions())
        if (action->text() == text)
            action->trigger();
}

// Chooses an entry of a drop-down by keys as a user would: the one after the current, else the
// first; answers the drop-down.
QComboBox* chooseAnother(QComboBox* box)
{
    // Entries may arrive after the dialog is shown. A single entry will do only while nothing is
    // chosen, since otherwise there would be no change to make.
    if (!box || !QTest::qWaitFor([box] { return box->count() > 1 || (box->count() == 1 && box->currentIndex() < 0); },
                                 30000))
        return nullptr;
    // With three entries, current 1 goes to 2, current 2 wraps to 0, and no choice (-1) goes to 0.
    const int index = box->currentIndex() + 1 < box->count() ? box->currentIndex() + 1 : 0;
    box->setCurrentIndex(index);
    // Qt emits activated() only for a user's choice, not for setCurrentIndex(), so it is sent by
    // hand for code that listens to it.
    Q_EMIT box->activated(index);
    return box;
}

// Passes a null line on as null, so a missing field shows up in the test's own check of the
// control.
QWidget* typeInto(QLineEdit* line, const QString& text)
{
    if (!line)
        return nullptr;
    line->setFocus();
    // Key events rather than setText(), so the field also emits textEdited() as it does for a
    // user.
    QTest::keyClicks(line, text);
    return line;
}

// ---- The dialogs: how each opens from its page, and what a user types or chooses in it ----------

QDialog* openChangeSection(QWidget* page)
{
    triggerStudentsEntry(page, "Change section");
    return shownDialog<ChangeSectionDialog>(page->window(), [](ChangeSectionDialog* d) { return d->isFormShown(); });
}
QWidget* chooseFromSection(QDialog* dialog)
{
    // The cast holds because kDialogs pairs this step with openChangeSection(); the other steps
    // below rely on their own pairing in the same way.
    return chooseAnother(static_cast<ChangeSectionDialog*>(dialog)->fromPicker()->comboBox());
}

QDialog* openPromote(QWidget* page)
{
    triggerStudentsEntry(page, "Promote class");
    // Waits for the form and not just the window, since the picker used next belongs to the form.
    return shownDialog<PromoteDialog>(page->window(), [](PromoteDialog* d) { return d->isFormShown(); });
}
QWidget* chooseClassToPromote(QDialog* dialog)
{
    return chooseAnother(static_cast<PromoteDialog*>(dialog)->fromPicker()->comboBox());
}

QDialog* openBulkDelete(QWidget* page)
{
    triggerStudentsEntry(page, "Delete students...");
    return shownDialog<BulkDeleteDialog>(page->window(), [](BulkDeleteDialog* d) { return d->isFormShown(); });
}
QWidget* typeDeleteHalfway(QDialog* dialog)
{
    // Only types into the confirmation field; the deletion itself is never started here.
    return typeInto(static_cast<BulkDeleteDialog*>(dialog)->confirmField()->lineEdit(), "DEL");
}

QDialog* openImport(QWidget* page)
{
    triggerStudentsEntry(page, "Import from Excel");
    // Readiness is told by the class drop-down, which is null until it exists.
    return shownDialog<ImportStudentsDialog>(page->window(),
                                             [](ImportStudentsDialog* d) { return d->classSectionDropdown() != nullptr; });
}
QWidget* chooseImportClass(QDialog* dialog)
{
    return chooseAnother(static_cast<ImportStudentsDialog*>(dialog)->classSectionDropdown()->comboBox());
}

QDialog* openReadmit(QWidget* page)
{
    QPushButton* readmit = nullptr;
    // The button is looked up on every try, because the page may build it only once the student
    // has loaded. The last value found is the one clicked below.
    if (!QTest::qWaitFor([&] { return (readmit = buttonOf(page, "Re admission")) && readmit->isVisible(); }, 30000))
        return nullptr;
    QTest::mouseClick(readmit, Qt::LeftButton);
    return shownDialog<ReadmitDialog>(page->window(), [](ReadmitDialog* d) { return d->isFormShown(); });
}
QWidget* typeReadmitReason(QDialog* dialog)
{
    return typeInto(static_cast<ReadmitDialog*>(dialog)->reasonField()->lineEdit(), "Back from abroad");
}

QDialog* openClassSubjects(QWidget* page)
{
    auto* screen = qobject_cast<ClassesScreen*>(page);
    // Without loaded classes there is no first row to select.
    if (!screen || !QTest::qWaitFor([screen] { return screen->classesView() && !screen->classesView()->data().items.isEmpty(); },
                                    30000))
        return nullptr;
    ClassCardsView* cards = screen->classesView()->cardsView();
    // The row is made current before its buttons are searched, so that they stand for the first
    // class.
    cards->setCurrentRow(0);
    for (QToolButton* button : cards->buttons())
        if (button->objectName() == "subjects")
            QTest::mouseClick(button, Qt::LeftButton);
    return shownDialog<ClassSubjectsDialog>(page->window(), [](ClassSubjectsDialog* d) {
        // Both are needed: the subjects must be loaded, and the drop-down must have entries for
        // chooseSubjectToAdd() to pick from.
        return d->subjects().has_value() && d->addDropdown()->comboBox()->count() > 0;
    });
}
QWidget* chooseSubjectToAdd(QDialog* dialog)
{
    return chooseAnother(static_cast<ClassSubjectsDialog*>(dialog)->addDropdown()->comboBox());
}

QDialog* openNewExamName(QWidget* page)
{
    QPushButton* create = nullptr;
    // Waits for the button to be enabled too, as a click on a disabled button does nothing.
    if (!QTest::qWaitFor([&] { return (create = buttonOf(page, "New Exam")) && create->isEnabled(); }, 30000))
        return nullptr;
    QTest::mouseClick(create, Qt::LeftButton);
    // Asked for as a plain QDialog, so the object name is what singles it out.
    return shownDialog<QDialog>(page->window(), [](QDialog* d) { return d->objectName() == "HeldsNameDialog"; });
}
QWidget* typeExamName(QDialog* dialog)
{
    auto* name = dialog->findChild<AppTextField*>("examName");
    return typeInto(name ? name->lineEdit() : nullptr, "Spring Quiz");
}

QDialog* openClassTeacherPick(QWidget* page)
{
    // Each round makes at most one choice and then answers false, so the wait looks again after
    // it. It ends when there is nothing left to choose and the page counts its criteria as chosen.
    const auto chooseOne = [page] {
        if (chooseFirstCriterion(page))
            return false;
        return criteriaChosen(page);
    };
    if (!QTest::qWaitFor(chooseOne, 30000))
        return nullptr;
    auto* search = page->findChild<SearchButton*>();
    if (!search)
        return nullptr;
    QTest::mouseClick(search, Qt::LeftButton);
    auto* table = page->findChild<GridTable*>();
    // The search must have brought a row, since the action pressed next is in row 0.
    if (!table || !QTest::qWaitFor([table] { return table->table()->rows().size() > 0; }, 30000))
        return nullptr;
    pressAction(table, 0, 2, 0);
    // No readiness check here; chooseAnother() waits for the entries by itself.
    return shownDialog<EmployeePickDialog>(page->window());
}
QWidget* chooseAnotherTeacher(QDialog* dialog)
{
    return chooseAnother(static_cast<EmployeePickDialog*>(dialog)->drop()->comboBox());
}

// The detail page of the demo school's expelled student.
QString expelledStudentPage()
{
    // Takes the first expelled student of the roster; the location is empty if there is none.
    for (const demo::DemoStudent& student : demo::studentList())
        if (student.expelled)
            return QStringLiteral("/students/%1").arg(student.id);
    return {};
}

// One dialog under test. The members are plain function pointers, which is why the lambdas in the
// table below capture nothing.
struct DialogCase {
    const char* name;
    QString (*location)();
    QDialog* (*open)(QWidget* page);
    // The dialog's own way out.
    const char* closeLabel;
    // Types or chooses as a user would; answers the control whose text shows it.
    QWidget* (*work)(QDialog* dialog);
};

// A test row refers to a dialog by its index here. The close label must be the button's exact
// caption for leave() to find it: two of these dialogs say "Close", the others "Cancel".
const DialogCase kDialogs[] = {
    {"change section", [] { return QStringLiteral("/students"); }, openChangeSection, "Cancel", chooseFromSection},
    {"promote", [] { return QStringLiteral("/students"); }, openPromote, "Cancel", chooseClassToPromote},
    {"bulk delete", [] { return QStringLiteral("/students"); }, openBulkDelete, "Cancel", typeDeleteHalfway},
    {"import", [] { return QStringLiteral("/students"); }, openImport, "Cancel", chooseImportClass},
    {"re-admit", expelledStudentPage, openReadmit, "Cancel", typeReadmitReason},
    {"class subjects", [] { return QStringLiteral("/classes"); }, openClassSubjects, "Close", chooseSubjectToAdd},
    {"new exam name", [] { return QStringLiteral("/exams/helds"); }, openNewExamName, "Cancel", typeExamName},
    {"class teacher", [] { return QStringLiteral("/timetable/class-teacher"); }, openClassTeacherPick, "Close",
     chooseAnotherTeacher},
};

// The ways out that each dialog is tried with.
enum class Way { OwnButton, Escape, WindowClose };

// Any other kind of control gives an empty text, which the test refuses, so a work step has to
// return a line edit or a drop-down.
QString textOf(const QWidget* control)
{
    if (auto* line = qobject_cast<const QLineEdit*>(control))
        return line->text();
    if (auto* box = qobject_cast<const QComboBox*>(control))
        return box->currentText();
    return {};
}

}  // namespace

// Lets the enum be a QTest data column. The macro has to stand at global scope, outside the
// unnamed namespace.
Q_DECLARE_METATYPE(Way)

class EditDialogsAskTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DemoSession> session;

    QWidget* window() const { return session->root->window(); }

    // Only a visible prompt counts, as one already answered may stay a child of the window until
    // it is deleted.
    ConfirmPrompt* prompt() const
    {
        for (ConfirmPrompt* shown : window()->findChildren<ConfirmPrompt*>())
            if (shown->isVisible())
                return shown;
        return nullptr;
    }

    // What was sent besides reads since the page was opened.
    QStringList changesSent() const
    {
        // Every method other than GET counts as a change, listed with its path so that a failed
        // comparison names the request.
        QStringList sent;
        for (const RecordedRequest& request : session->server->requests())
            if (request.method != "GET")
                sent << QString::fromLatin1(request.method + ' ' + request.rawPath);
        return sent;
    }

    // A missing button fails the test but returns only from this helper, not from the calling test
    // function.
    void leave(QDialog* dialog, Way way, const char* closeLabel)
    {
        switch (way) {
        case Way::OwnButton: {
            QPushButton* button = buttonOf(dialog, closeLabel);
            QVERIFY2(button, closeLabel);
            QTest::mouseClick(button, Qt::LeftButton);
            break;
        }
        case Way::Escape:
            // Sent to the dialog itself, so the result does not hang on which of its fields has
            // the focus.
            QTest::keyClick(dialog, Qt::Key_Escape);
            break;
        case Way::WindowClose:
            // Delivers the same close event as the window's own close button.
            dialog->close();
            break;
        }
    }

    // Null when the page does not open or the dialog does not appear; both tests check for it.
    QDialog* openDialog(int entry)
    {
        const DialogCase& dialogCase = kDialogs[entry];
        if (!session->open(dialogCase.location()))
            return nullptr;
        return dialogCase.open(session->screen());
    }

    // Crosses each dialog with each way out: 8 dialogs by 3 ways make 24 rows. The row "promote,
    // Escape", for instance, carries entry 1 and Way::Escape.
    static void addRows()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<Way>("way");
        const QPair<const char*, Way> ways[] = {
            {"its own button", Way::OwnButton}, {"Escape", Way::Escape}, {"the window's close", Way::WindowClose}};
        int entry = 0;
        for (const DialogCase& dialogCase : kDialogs) {
            for (const auto& [wayName, way] : ways)
                QTest::addRow("%s, %s", dialogCase.name, wayName) << entry << way;
            // Must move on once per dialog and not per way, to stay in step with the index in
            // kDialogs.
            ++entry;
        }
    }

private slots:
    void initTestCase()
    {
        installTestTheme();
        quickSnacks();
    }
    // Released here rather than left to the destructor of the test object, so the windows go while
    // the application is still running.
    void cleanupTestCase() { session.reset(); }
    void init() { QVERIFY(DemoSession::keptFor(session)); }
    void cleanup() { DemoSession::endRow(session); }

    // Typed or chosen work: every way out asks first; "Cancel" keeps the dialog as it was typed,
    // "Discard" closes it; nothing is sent.
    void typedWorkIsAskedAbout_data() { addRows(); }
    void typedWorkIsAskedAbout()
    {
        QFETCH(int, entry);
        QFETCH(Way, way);
        // A QPointer turns null if the dialog deletes itself on closing, so the checks after
        // leaving it never touch a dead object.
        const QPointer<QDialog> dialog = openDialog(entry);
        QVERIFY(dialog);
        QWidget* control = kDialogs[entry].work(dialog);
        QVERIFY(control);
        const QString typed = textOf(control);
        // An empty text would make the later comparison with what was typed prove nothing.
        QVERIFY(!typed.isEmpty());
        // A choice may set off requests; they are finished first, so that a late reply cannot
        // change the form between the two attempts.
        QVERIFY(session->settle());

        leave(dialog, way, kDialogs[entry].closeLabel);
        ConfirmPrompt* question = nullptr;
        // The prompt may take a moment to appear, so it is looked up again on each try.
        QTRY_VERIFY((question = prompt()));
        QCOMPARE(question->titleLabel()->text(), QString("Discard changes?"));
        QCOMPARE(question->messageLabel()->text(), QString("What you entered on this form has not been saved."));
        QCOMPARE(question->confirmButton()->text(), QString("Discard"));
        // This cancels the leaving, not the dialog.
        QTest::mouseClick(question->cancelButton(), Qt::LeftButton);
        // The old prompt must be gone before the second attempt, or prompt() could return it in
        // place of the new one.
        QTRY_VERIFY(!prompt());
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(textOf(control), typed);

        // The same way out is used again, which shows that one refusal does not use up the
        // question.
        leave(dialog, way, kDialogs[entry].closeLabel);
        QTRY_VERIFY((question = prompt()));
        QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
        // Hidden and deleted both count as closed.
        QTRY_VERIFY(!dialog || !dialog->isVisible());
        // Settled before the requests are read, so that anything sent while closing would be seen.
        QVERIFY(session->settle());
        QCOMPARE(changesSent(), QStringList());
    }

    // Nothing typed: every way out closes the dialog at once, asking nothing.
    void anUntouchedDialogClosesAtOnce_data() { addRows(); }
    void anUntouchedDialogClosesAtOnce()
    {
        QFETCH(int, entry);
        QFETCH(Way, way);
        const QPointer<QDialog> dialog = openDialog(entry);
        QVERIFY(dialog);
        // The form's own loading is finished first, so what it fills in by itself is covered: it
        // must not pass for something the user entered.
        QVERIFY(session->settle());
        leave(dialog, way, kDialogs[entry].closeLabel);
        QTRY_VERIFY(!dialog || !dialog->isVisible());
        // Checked after the dialog is gone, because a question raised on the way out would still
        // be standing over the window.
        QVERIFY(!prompt());
        QCOMPARE(changesSent(), QStringList());
    }
};

QTEST_MAIN(EditDialogsAskTest)
#include "tst_edit_dialogs_ask.moc"
