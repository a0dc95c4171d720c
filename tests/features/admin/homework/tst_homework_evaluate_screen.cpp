// The evaluation list as staff meet it: nothing asked without a subject, the query of a
// search, the rows as shown, the edit dialog (its body with 0 for a missing id, the trimmed
// text, a blank text refused, another user's change kept, a refused update keeping it open),
// deleting, and a failed search keeping the rows.
#include "../exams/results_fixture.h"

#include "features/admin/homework/homework_evaluate_screen.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/fake_picker.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/small_inputs.h"

#include <QLabel>

using namespace zorvane;
using namespace zorvane::results_test;
using zorvane::testing::FakePicker;

namespace {

// The first row's days are written with offsets: they are listed and sent back as written.
Json evaluateRows()
{
    // The offsets matter: read as UTC, midnight on 10 March at +05:00 is 19:00 on 9 March, and
    // 23:00 on 8 March at -08:00 is 07:00 on 9 March. Either conversion would shift the day. The
    // second row covers the gaps: no class-section or subject id, a null campus and a due date
    // that is no date.
    return Json{{"items", Json::array({Json{{"id", 5}, {"classSectionId", 100}, {"subjectId", 30}, {"campusName", "Main"},
                                            {"className", "Class 1 A"}, {"subject", "Maths"},
                                            {"date", "2025-03-10T00:00:00+05:00"},
                                            {"dueDate", "2025-03-08T23:00:00-08:00"}, {"description", "Exercise 4.2"}},
                                       Json{{"id", 6}, {"campusName", nullptr}, {"className", "Class 1 A"},
                                            {"subject", "Maths"}, {"date", "2025-03-10"}, {"dueDate", "soon"},
                                            {"description", "Essay"}}})}};
}

}  // namespace

// Tests go from open() to search() and then to a row's action. Two addresses return homework:
// "homework/evaluate" fills the list, and "homework" is read again before an update. The counts of
// "homework/evaluate" requests therefore tell how often the list was loaded, without the reads
// made for updates.
class HomeworkEvaluateScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    HomeworkEvaluateScreen* screen = nullptr;
    // Stands in for the date picker: a test opens the picker from a date box, then supplies the
    // day through answerDate.
    std::shared_ptr<FakePicker> dates;

    void open()
    {
        screen = f.open(new HomeworkEvaluateScreen);
        awaitPicker(screen);
    }
    GridTable* table() { return screen->findChild<GridTable*>(); }
    void pressSearch() { QTest::mouseClick(screen->findChild<SearchButton*>(), Qt::LeftButton); }
    // Waits until rows() holds a value, which suits the first search of a test. A later search
    // presses the button directly and waits for its own sign, since earlier rows may still be
    // there.
    void search()
    {
        chooseSheet(screen->picker(), "Class 1");
        pressSearch();
        QTRY_VERIFY(screen->rows().has_value());
    }
    EditHomeworkDialog* openEdit(int row)
    {
        pressAction(table(), row, 5, 0);
        EditHomeworkDialog* dialog = nullptr;
        // QTRY_VERIFY leaves its function with a plain return when it times out, which a function
        // returning a pointer cannot contain. The lambda returns nothing, so the macro compiles
        // there; after a timeout the dialog is still null.
        [&] { QTRY_VERIFY((dialog = f.window->findChild<EditHomeworkDialog*>())); }();
        return dialog;
    }

private slots:
    // The criteria and all replies are scripted before a test opens the screen, because open()
    // waits for the picker straight away.
    void init()
    {
        f.start();
        scriptCriteria(f);
        dates = FakePicker::install();
        f.server->onAdmin("GET", "homework/evaluate", FakeReply::json(200, evaluateRows()));
        // Read again before an update: the class's homework in the subject.
        f.server->onAdmin("GET", "homework", FakeReply::json(200, evaluateRows()));
        f.server->onAdmin("PUT", "homework/5", FakeReply::empty(200));
        f.server->onAdmin("PUT", "homework/6", FakeReply::empty(200));
        f.server->onAdmin("DELETE", "homework/6", FakeReply::empty(200));
    }
    void cleanup()
    {
        f.stop();
        // The fake is installed for the whole process, not for one screen, so it is taken out
        // again here.
        DateTimePicker::install(nullptr);
        screen = nullptr;
    }

    void searchWithoutASubjectSendsNothing()
    {
        open();
        // The empty last argument leaves the subject unchosen. search() cannot be used here, as it
        // would wait for rows that never come.
        chooseSheet(screen->picker(), "Class 1", "");
        pressSearch();
        QTRY_COMPARE(f.snacks, QStringList{"error: Choose the campus, class, section and subject."});
        f.settle();
        QVERIFY(f.sent("GET", "homework/evaluate").isEmpty());
        QCOMPARE(table()->emptyLabel()->text(), QString("Choose the criteria and press Search."));
    }

    void theRowsOfASearch()
    {
        open();
        // The picker must be open before answerDate is called: the answer belongs to the question
        // the box has just asked.
        screen->dateBox()->openPicker();
        dates->answerDate(QDate(2025, 3, 10));
        search();
        const RecordedRequest request = f.sent("GET", "homework/evaluate").at(0);
        // The full list of pairs is compared, so an extra parameter fails the test as much as a
        // missing one.
        QCOMPARE(request.queryPairs(), (QList<QPair<QString, QString>>{
                                           {"date", "2025-03-10"}, {"classSectionId", "100"}, {"subjectId", "30"}}));
        QCOMPARE(columnTexts(table(), 0), (QStringList{"Main", ""}));
        QCOMPARE(columnTexts(table(), 3), (QStringList{"10/03/2025", "10/03/2025"}));
        // The first due date keeps the day written, 8 March, whatever its offset; "soon" cannot be
        // read as a date and leaves the cell empty.
        QCOMPARE(columnTexts(table(), 4), (QStringList{"08/03/2025", ""}));
        QCOMPARE(actionTips(table(), 0, 5), (QStringList{"Edit", "Delete"}));
    }

    // The dialog sends the dates unchecked (a submission before the homework date goes as
    // it is), the trimmed text, and 0 for an id the row lacks.
    void theDialogsUpdate()
    {
        open();
        search();
        EditHomeworkDialog* dialog = openEdit(1);
        QCOMPARE(dialog->homeworkDate(), QDate(2025, 3, 10));
        // The row's due date is "soon", so the dialog starts from today instead. The body expected
        // further down uses today for the same reason.
        QCOMPARE(dialog->dueDate(), QDate::currentDate());
        QCOMPARE(dialog->description()->text(), QString("Essay"));
        // "Essay" is removed before the blanks are typed, so the refusal is for blanks alone.
        dialog->description()->setText(QString());
        QTest::keyClicks(dialog->description()->textEdit(), "   ");
        QTest::mouseClick(dialog->updateButton(), Qt::LeftButton);
        QCOMPARE(dialog->description()->errorText(), std::optional<QString>("This field is required"));
        f.settle();
        QVERIFY(f.sent("PUT", "homework/6").isEmpty());
        // The three blanks are still in the field, so it now holds "   Essay on rain  ". The body
        // below shows both ends trimmed.
        QTest::keyClicks(dialog->description()->textEdit(), "Essay on rain  ");
        QTest::mouseClick(dialog->updateButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("PUT", "homework/6").size(), 1);
        QCOMPARE(bodyText(f.sent("PUT", "homework/6").at(0)),
                 QString(R"({"classSectionId":0,"subjectId":0,"date":"2025-03-10","dueDate":"%1","description":"Essay on rain"})")
                     .arg(QDate::currentDate().toString(Qt::ISODate)));
        QTRY_VERIFY(!f.window->findChild<EditHomeworkDialog*>());
        // One read for the search and one after the update.
        QTRY_COMPARE(f.sent("GET", "homework/evaluate").size(), 2);

        // Saved without a change, the first row sends its two days without time or offset, and its
        // due date, 8 March, stays before its homework date, 10 March.
        dialog = openEdit(0);
        QTest::mouseClick(dialog->updateButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("PUT", "homework/5").size(), 1);
        QCOMPARE(bodyText(f.sent("PUT", "homework/5").at(0)),
                 QString(R"({"classSectionId":100,"subjectId":30,"date":"2025-03-10","dueDate":"2025-03-08","description":"Exercise 4.2"})"));
    }

    // Another user moved the submission date after the list was read: the update keeps their
    // date beside this user's new text, and asks nothing.
    void anUpdateKeepsAnotherUsersChange()
    {
        open();
        search();
        Json theirs = evaluateRows();
        // Only the "homework" reply changes. The list still says 8 March, so the dialog opens with
        // the old date and the new one first appears in the read before the update.
        theirs["items"][0]["dueDate"] = "2025-03-12";
        f.server->onAdmin("GET", "homework", FakeReply::json(200, theirs));
        EditHomeworkDialog* dialog = openEdit(0);
        dialog->description()->textEdit()->setFocus();
        // Moves the cursor behind the stored text, so that typing gives exactly "Exercise 4.2 and
        // 4.3".
        QTest::keyClick(dialog->description()->textEdit(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(dialog->description()->textEdit(), " and 4.3");
        QTest::mouseClick(dialog->updateButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("PUT", "homework/5").size(), 1);
        QCOMPARE(f.sent("GET", "homework").at(0).queryValue("classSectionId"), std::optional<QString>("100"));
        // Each field is settled separately: this user changed only the description, so that comes
        // from the dialog, while the due date, untouched here, comes from the fresh read as 12
        // March.
        QCOMPARE(bodyText(f.sent("PUT", "homework/5").at(0)),
                 QString(R"({"classSectionId":100,"subjectId":30,"date":"2025-03-10","dueDate":"2025-03-12","description":"Exercise 4.2 and 4.3"})"));
        QTRY_VERIFY(!f.window->findChild<EditHomeworkDialog*>());
    }

    // A task text typed into the dialog asks before Cancel, Escape or the window's close drops
    // it; "Discard" closes the dialog, nothing is sent and the list is not read again.
    void typedWorkAsksBeforeTheDialogCloses_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("Cancel") << "cancel";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("the window's close") << "window";
    }
    void typedWorkAsksBeforeTheDialogCloses()
    {
        QFETCH(QString, way);
        open();
        search();
        EditHomeworkDialog* dialog = openEdit(0);
        // Used twice: the first attempt is answered with staying, the second with discarding. The
        // same way out must ask again after it was declined.
        const auto leave = [&] {
            if (way == "cancel")
                QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
            else if (way == "escape")
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                dialog->close();
        };
        QTest::keyClicks(dialog->description()->textEdit(), " and 4.3");
        leave();
        answerDiscardChanges(f.window.get(), false);
        QVERIFY(dialog->isVisible());
        // The cursor was not moved before typing, so the test asks only that the typed piece is
        // still there, not where it stands.
        QVERIFY(dialog->description()->text().contains(" and 4.3"));
        leave();
        answerDiscardChanges(f.window.get(), true);
        QTRY_VERIFY(!f.window->findChild<EditHomeworkDialog*>());
        f.settle();
        QVERIFY(f.sent("PUT", "homework/5").isEmpty());
        QCOMPARE(f.sent("GET", "homework/evaluate").size(), 1);
    }

    void aRefusedUpdateKeepsTheDialogOpen()
    {
        f.server->onAdmin("PUT", "homework/5", FakeReply::json(422, Json{{"error", "Homework is closed."}}));
        open();
        search();
        EditHomeworkDialog* dialog = openEdit(0);
        QTest::mouseClick(dialog->updateButton(), Qt::LeftButton);
        // The refusal names no field, so its message is expected under the description.
        QTRY_COMPARE(dialog->description()->errorText(), std::optional<QString>("Homework is closed."));
        QVERIFY(dialog->updateButton()->isEnabled());
        QVERIFY(dialog->isVisible());
        // Nothing was typed in this dialog, so Cancel closes it without the question about
        // discarding changes.
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!f.window->findChild<EditHomeworkDialog*>());
        f.settle();
        QCOMPARE(f.sent("GET", "homework/evaluate").size(), 1);
    }

    void deleteAsksFirst()
    {
        open();
        search();
        // Row 1 is homework 6, and action 1 of column 5 is Delete; action 0 is Edit.
        pressAction(table(), 1, 5, 1);
        ConfirmPrompt* prompt = nullptr;
        // The prompt is looked for in the window, not in the screen. The inner parentheses mark
        // the assignment as intended: the macro tests the pointer just found.
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()));
        QCOMPARE(prompt->titleLabel()->text(), QString("Delete"));
        QCOMPARE(prompt->messageLabel()->text(), QString("Delete this homework?"));
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("DELETE", "homework/6").size(), 1);
        QTRY_VERIFY(f.snacks.contains("delete"));
        QTRY_COMPARE(f.sent("GET", "homework/evaluate").size(), 2);
    }

    void aFailedSearchKeepsTheRows()
    {
        open();
        search();
        // Queued for the next request only, ahead of the standing reply. It is queued after
        // search(), or the first search would take it and there would be no rows to keep.
        f.server->enqueueAdmin("GET", "homework/evaluate", FakeReply::json(500, Json{{"error", "Homework is down."}}));
        pressSearch();
        // The label is found by its object name before it shows anything, so the test waits for it
        // to become visible, not for it to exist.
        auto* failure = screen->findChild<QLabel*>("loadFailure");
        QTRY_VERIFY(failure->isVisible());
        QCOMPARE(failure->text(), QString("Homework is down."));
        QCOMPARE(table()->rowCount(), 2);
    }
};

QTEST_MAIN(HomeworkEvaluateScreenTest)
#include "tst_homework_evaluate_screen.moc"
