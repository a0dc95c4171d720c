// The marks sheet as staff meet it: nothing asked without every choice, the rows as loaded,
// every marks text read as the save reads it (a typo refused under its row), one refused row
// stopping the whole save, the save and the delete going for the sheet's own ids after the
// picker moved on, marks another user filed meanwhile kept, typed marks kept over a delete,
// a failed load, and the demo school keeping saved marks.
#include "results_fixture.h"

#include "features/admin/exams/bulk_result_entry_screen.h"
#include "shared/admin_ui/unsaved_edits.h"
#include "features/admin/exams/result_fields.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/save_merge.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/searched_record.h"
#include "shared/admin_ui/status_lines.h"
#include "support/next_load.h"
#include "support/table_keys.h"
#include "theme/keyboard.h"

#include <QLabel>

using namespace zorvane;
using namespace zorvane::results_test;

namespace {

// Ayesha has 45 stored, Bilal was absent, Chand has nothing stored.
Json sheetReply(const Json& maxMarks = 50)
{
    Json reply = Json::object();
    if (!maxMarks.is_null())
        reply["maxMarks"] = maxMarks;
    reply["items"] = Json::array(
        {Json{{"admissionId", 1}, {"registrationNo", "GVS-1"}, {"name", "Ayesha"}, {"fatherName", "Khalid"}, {"absent", false}, {"marks", "45"}},
         Json{{"admissionId", 2}, {"registrationNo", "GVS-2"}, {"name", "Bilal"}, {"fatherName", "Tariq"}, {"absent", true}, {"marks", nullptr}},
         Json{{"admissionId", 3}, {"registrationNo", "GVS-3"}, {"name", "Chand"}, {"fatherName", nullptr}, {"absent", false}, {"marks", nullptr}}});
    return reply;
}

}  // namespace

class BulkResultEntryScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    BulkResultEntryScreen* screen = nullptr;

    void open()
    {
        screen = f.open(new BulkResultEntryScreen);
        awaitPicker(screen);
    }
    GridTable* table() { return screen->findChild<GridTable*>(); }
    void pressSearch() { QTest::mouseClick(screen->findChild<SearchButton*>(), Qt::LeftButton); }
    void pressSave() { QTest::mouseClick(buttonOf(screen, "Save"), Qt::LeftButton); }
    void loadSheet()
    {
        chooseSheet(screen->picker(), "Class 1");
        pressSearch();
        QTRY_VERIFY(screen->rows().has_value());
        f.forgetFound();
    }
    // A student's marks field, opened by Return on its cell.
    AppTextField* marks(int row) { return testing::openField(table(), row, 3); }
    QString marksText(int row)
    {
        AppTextField* field = marks(row);
        return field ? field->text() : QStringLiteral("-");
    }
    QString errorUnder(int row)
    {
        AppTextField* field = marks(row);
        return field ? field->errorText().value_or(QString()) : QStringLiteral("-");
    }
    void type(int row, const QString& text) { QVERIFY(testing::typeIntoCell(table(), row, 3, text)); }

private slots:
    void init()
    {
        f.start();
        scriptCriteria(f);
        f.server->onAdmin("GET", "results/marks", FakeReply::json(200, sheetReply()));
        f.server->onAdmin("PUT", "results/marks", FakeReply::json(200, Json{{"error", "ok"}}));
        f.server->onAdmin("DELETE", "results/marks", FakeReply::empty(200));
    }
    void cleanup()
    {
        f.stop();
        screen = nullptr;
    }

    void searchWithoutASubjectSendsNothing()
    {
        open();
        chooseSheet(screen->picker(), "Class 1", "");
        pressSearch();
        QTRY_COMPARE(f.snacks, QStringList{"error: Choose the campus, class, section, exam, month and subject."});
        f.settle();
        QVERIFY(f.sent("GET", "results/marks").isEmpty());
        QCOMPARE(screen->searched()->prompt()->text(), QString("Choose the criteria and press search."));
        QVERIFY(screen->searched()->prompt()->isVisible());
        QVERIFY(!buttonOf(screen, "Save")->isVisible());
    }

    void theSheetShowsAsLoaded()
    {
        open();
        loadSheet();
        const RecordedRequest request = f.sent("GET", "results/marks").at(0);
        QCOMPARE(request.queryValue("examHeldId"), std::optional<QString>("70"));
        QCOMPARE(request.queryValue("classSectionId"), std::optional<QString>("100"));
        QCOMPARE(request.queryValue("subjectId"), std::optional<QString>("30"));
        QCOMPARE(columnTexts(table(), 1), (QStringList{"Ayesha", "Bilal", "Chand"}));
        QCOMPARE(columnTexts(table(), 2), (QStringList{"Khalid", "Tariq", ""}));
        QCOMPARE(marksText(0), QString("45"));
        QCOMPARE(marksText(1), QString("A"));
        QCOMPARE(marksText(2), QString(""));
        QCOMPARE(marks(0)->lineEdit()->placeholderText(), QString("A = absent"));
        // An empty field's cell shows the hint.
        QCOMPARE(testing::cellReading(table(), 2, 3), QString("A = absent"));
        // Delete only where a result was stored at load; typing adds none.
        type(2, "30");
        QCOMPARE(actionTips(table(), 0, 4), QStringList{"Delete"});
        QCOMPARE(actionTips(table(), 1, 4), QStringList{"Delete"});
        QCOMPARE(actionTips(table(), 2, 4), QStringList{});
    }

    // By keys: each student's field is read with the student; Return on a row's cell opens
    // its field, Return puts the marks in and leaves the keyboard in the list; Tab leaves the
    // list at once, and the sheet's Save sends them.
    void theSheetIsWalkedAndSavedByKeys()
    {
        open();
        loadSheet();
        // The keyboard's rules, as the application's style installs them.
        QObject* keyboard = keys::createKeyboardFlow(screen);
        qApp->installEventFilter(keyboard);
        QCOMPARE(marks(0)->lineEdit()->accessibleName(), QString("Obt. Marks, Ayesha"));
        QCOMPARE(marks(1)->lineEdit()->accessibleName(), QString("Obt. Marks, Bilal"));
        QCOMPARE(marks(2)->lineEdit()->accessibleName(), QString("Obt. Marks, Chand"));
        QWidget* window = screen->window();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QVERIFY(testing::typeIntoCell(table(), 2, 3, "30"));
        QTableView* list = testing::wideViewOf(table());
        QCOMPARE(QApplication::focusWidget(), list);
        f.settle();
        QVERIFY(f.sent("PUT", "results/marks").isEmpty());
        QTest::keyClick(list, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != list && !list->isAncestorOf(QApplication::focusWidget()));
        QPushButton* save = buttonOf(screen, "Save");
        if (QApplication::focusWidget() != save) {
            // Save stands before the list: reached back with Shift+Tab.
            for (int press = 0; press < 10 && QApplication::focusWidget() != save; ++press)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        }
        QCOMPARE(QApplication::focusWidget(), save);
        QTest::keyClick(save, Qt::Key_Space);
        QTRY_COMPARE(f.sent("PUT", "results/marks").size(), 1);
        QVERIFY(bodyText(f.sent("PUT", "results/marks").at(0)).endsWith(R"({"admissionId":3,"marks":30.0}]})"));
        qApp->removeEventFilter(keyboard);
    }

    void theTitleShowsTheMaximum_data()
    {
        QTest::addColumn<QString>("maxMarks");  // JSON
        QTest::addColumn<QString>("title");
        QTest::newRow("whole") << "100" << "Results (maximum marks 100)";
        QTest::newRow("half") << "12.5" << "Results (maximum marks 12.5)";
        QTest::newRow("text") << "\"75\"" << "Results (maximum marks 75)";
        QTest::newRow("missing") << "null" << "Results (maximum marks 0)";
    }
    void theTitleShowsTheMaximum()
    {
        QFETCH(QString, maxMarks);
        QFETCH(QString, title);
        f.server->onAdmin("GET", "results/marks", FakeReply::json(200, sheetReply(Json::parse(maxMarks.toStdString()))));
        open();
        QList<QLabel*> titles;
        for (auto* card : screen->findChildren<SectionCard*>())
            titles << card->titleLabel();
        QVERIFY(std::any_of(titles.begin(), titles.end(), [](QLabel* l) { return l->text() == "Results"; }));
        loadSheet();
        QVERIFY(std::any_of(titles.begin(), titles.end(), [&](QLabel* l) { return l->text() == title; }));
    }

    // One row's text against a maximum: what goes out, or the message under the row (and
    // as the snack) with nothing sent.
    void eachMarksTextIsReadAsTheSaveReadsIt_data()
    {
        QTest::addColumn<QString>("maxMarks");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("entry");  // what goes out for Chand, "" when nothing does
        QTest::addColumn<QString>("error");  // under Chand's field and as the snack
        QTest::newRow("absent with blanks") << "50" << " a " << R"({"admissionId":3,"absent":true})" << "";
        QTest::newRow("capital A") << "50" << "A" << R"({"admissionId":3,"absent":true})" << "";
        QTest::newRow("zero") << "50" << "0" << R"({"admissionId":3,"marks":0.0})" << "";
        QTest::newRow("the maximum") << "50" << "50" << R"({"admissionId":3,"marks":50.0})" << "";
        QTest::newRow("above the maximum") << "50" << "50.5" << "" << "Marks cannot be more than 50.";
        QTest::newRow("negative") << "50" << "-1" << "" << "Marks cannot be negative.";
        QTest::newRow("a typo") << "50" << "4O" << "" << "Enter a valid Number.";
        QTest::newRow("not a number") << "50" << "NaN" << "" << "Enter a valid Number.";
        QTest::newRow("empty") << "50" << "" << "" << "";
        QTest::newRow("no maximum, zero") << "null" << "0" << R"({"admissionId":3,"marks":0.0})" << "";
        QTest::newRow("no maximum, positive") << "null" << "50" << "" << "Marks cannot be more than 0.";
        QTest::newRow("no maximum, absent") << "null" << " a " << R"({"admissionId":3,"absent":true})" << "";
        QTest::newRow("no maximum, a typo") << "null" << "4O" << "" << "Enter a valid Number.";
    }
    void eachMarksTextIsReadAsTheSaveReadsIt()
    {
        QFETCH(QString, maxMarks);
        QFETCH(QString, text);
        QFETCH(QString, entry);
        QFETCH(QString, error);
        f.server->onAdmin("GET", "results/marks", FakeReply::json(200, sheetReply(Json::parse(maxMarks.toStdString()))));
        open();
        loadSheet();
        // Only Chand's row is filled: the others are emptied (their stored results stay).
        type(0, "");
        type(1, "");
        type(2, text);
        pressSave();
        if (entry.isEmpty()) {
            const QString snack = error.isEmpty() ? QString("No record modified.") : error;
            QTRY_COMPARE(f.snacks, QStringList{"error: " + snack});
            f.settle();
            QVERIFY(f.sent("PUT", "results/marks").isEmpty());
            QTRY_COMPARE(errorUnder(2), error);
            QCOMPARE(errorUnder(0), QString());
            // What was typed stays.
            QCOMPARE(marksText(2), text);
            return;
        }
        QTRY_COMPARE(f.sent("PUT", "results/marks").size(), 1);
        QCOMPARE(bodyText(f.sent("PUT", "results/marks").at(0)),
                 QString(R"({"examHeldId":70,"classSectionId":100,"subjectId":30,"entries":[%1]})").arg(entry));
    }

    // Any refused row stops the whole save; each message stands under its row and the first
    // in row order is the snack.
    void oneRefusedRowStopsTheWholeSave()
    {
        open();
        loadSheet();
        type(0, "40");
        type(1, "-1");
        type(2, "4O");
        pressSave();
        QTRY_COMPARE(f.snacks, QStringList{"error: Marks cannot be negative."});
        QTRY_COMPARE(errorUnder(1), QString("Marks cannot be negative."));
        QCOMPARE(errorUnder(2), QString("Enter a valid Number."));
        QCOMPARE(errorUnder(0), QString());
        f.settle();
        QVERIFY(f.sent("PUT", "results/marks").isEmpty());
        QCOMPARE(marksText(0), QString("40"));
    }

    // After the picker moved on, Save and Delete still go for the sheet on display, and the
    // sheet is read again for the same: before the save (to keep what another user filed
    // meanwhile), after it, and after the delete.
    void saveAndDeleteUseTheSheetsIds()
    {
        open();
        loadSheet();
        type(0, "45");
        chooseSheet(screen->picker(), "Class 4", "English", "April 2025");
        pressSave();
        QTRY_COMPARE(f.sent("PUT", "results/marks").size(), 1);
        QCOMPARE(bodyText(f.sent("PUT", "results/marks").at(0)),
                 QString(R"({"examHeldId":70,"classSectionId":100,"subjectId":30,"entries":[)"
                         R"({"admissionId":1,"marks":45.0},{"admissionId":2,"absent":true}]})"));
        QTRY_VERIFY(f.snacks.contains("Result record saved successfully."));
        QTRY_COMPARE(f.sent("GET", "results/marks").size(), 3);
        for (const RecordedRequest& again : f.sent("GET", "results/marks")) {
            QCOMPARE(again.queryValue("examHeldId"), std::optional<QString>("70"));
            QCOMPARE(again.queryValue("classSectionId"), std::optional<QString>("100"));
            QCOMPARE(again.queryValue("subjectId"), std::optional<QString>("30"));
        }
        QTRY_VERIFY(buttonOf(screen, "Save")->isEnabled());

        pressAction(table(), 1, 4, 0);
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()) && prompt->isVisible());
        QCOMPARE(prompt->titleLabel()->text(), QString("Delete"));
        QCOMPARE(prompt->messageLabel()->text(), QString("Delete the result of Bilal?"));
        QCOMPARE(prompt->confirmButton()->text(), QString("Delete"));
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("DELETE", "results/marks").size(), 1);
        const RecordedRequest gone = f.sent("DELETE", "results/marks").at(0);
        QCOMPARE(gone.queryValue("examHeldId"), std::optional<QString>("70"));
        QCOMPARE(gone.queryValue("classSectionId"), std::optional<QString>("100"));
        QCOMPARE(gone.queryValue("subjectId"), std::optional<QString>("30"));
        QCOMPARE(gone.queryValue("admissionId"), std::optional<QString>("2"));
        QTRY_VERIFY(f.snacks.contains("Result records deleted successfully."));
        QTRY_COMPARE(f.sent("GET", "results/marks").size(), 4);
        QCOMPARE(f.sent("GET", "results/marks").at(3).queryValue("classSectionId"), std::optional<QString>("100"));
    }

    // Another user filed Ayesha's marks after the sheet was loaded here; this user types
    // Chand's only: Ayesha's go back as the other user left them, and nothing is asked.
    void anotherUsersMarksStay()
    {
        open();
        loadSheet();
        Json theirs = sheetReply();
        theirs["items"][0]["marks"] = 48;
        f.server->enqueueAdmin("GET", "results/marks", FakeReply::json(200, theirs));
        type(2, "30");
        pressSave();
        QTRY_COMPARE(f.sent("PUT", "results/marks").size(), 1);
        QCOMPARE(bodyText(f.sent("PUT", "results/marks").at(0)),
                 QString(R"({"examHeldId":70,"classSectionId":100,"subjectId":30,"entries":[)"
                         R"({"admissionId":1,"marks":48.0},{"admissionId":2,"absent":true},{"admissionId":3,"marks":30.0}]})"));
        QVERIFY(!f.window->findChild<SaveConflictDialog*>());
    }

    // Both typed Chand's marks: the save asks which to keep; keeping theirs sends theirs.
    void bothTypingOneStudentsMarksAsks()
    {
        open();
        loadSheet();
        Json theirs = sheetReply();
        theirs["items"][2]["marks"] = 40;
        f.server->enqueueAdmin("GET", "results/marks", FakeReply::json(200, theirs));
        type(2, "30");
        pressSave();
        SaveConflictDialog* question = nullptr;
        QTRY_VERIFY((question = f.window->findChild<SaveConflictDialog*>()) && question->isVisible());
        question->choose(0, false);
        QTest::mouseClick(question->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("PUT", "results/marks").size(), 1);
        QVERIFY(bodyText(f.sent("PUT", "results/marks").at(0)).endsWith(R"({"admissionId":3,"marks":40.0}]})"));
    }

    // A delete reads the sheet again; marks typed in other rows stay typed, and unsaved.
    void aDeleteKeepsTheTypedMarks()
    {
        f.server->onAdmin("GET", "results/marks", FakeReply::json(200, sheetReply()));
        open();
        loadSheet();
        type(2, "30");
        Json after = sheetReply();
        after["items"][1]["absent"] = false;
        f.server->onAdmin("GET", "results/marks", FakeReply::json(200, after));
        pressAction(table(), 1, 4, 0);
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()) && prompt->isVisible());
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("GET", "results/marks").size(), 2);
        QTRY_COMPARE(marksText(1), QString());
        QCOMPARE(marksText(2), QString("30"));
        QVERIFY(UnsavedEdits::in(screen));
    }

    // On a phone-width window the rows are cards; what was typed survives the change and
    // goes out.
    void typedMarksSurviveThePhoneLayout()
    {
        open();
        loadSheet();
        type(2, "30");
        f.window->resize(500, 900);
        tables::CardListView* cards = nullptr;
        QTRY_VERIFY((cards = table()->table()->cardView()) && cards->isVisible());
        QTRY_VERIFY(cards->cellWidget(2, 3));
        auto* field = qobject_cast<AppTextField*>(cards->cellWidget(2, 3));
        if (!field)
            field = cards->cellWidget(2, 3)->findChild<AppTextField*>("Obt. Marks");
        QVERIFY(field);
        QCOMPARE(field->text(), QString("30"));
        field->lineEdit()->selectAll();
        QTest::keyClicks(field->lineEdit(), "31");
        pressSave();
        QTRY_COMPARE(f.sent("PUT", "results/marks").size(), 1);
        QVERIFY(bodyText(f.sent("PUT", "results/marks").at(0)).endsWith(R"({"admissionId":3,"marks":31.0}]})"));
    }

    void aRefusedSaveKeepsWhatWasTyped()
    {
        f.server->onAdmin("PUT", "results/marks", FakeReply::json(422, Json{{"error", "The exam is locked."}}));
        open();
        loadSheet();
        type(2, "33");
        pressSave();
        QTRY_VERIFY(f.snacks.contains("error: The exam is locked."));
        QVERIFY(buttonOf(screen, "Save")->isEnabled());
        QCOMPARE(marksText(2), QString("33"));
        QVERIFY(UnsavedEdits::in(screen));
        f.settle();
        // Read again before the save only.
        QCOMPARE(f.sent("GET", "results/marks").size(), 2);
    }

    // Typed marks count as unsaved; another subject and Search asks before they are dropped.
    void searchWithTypedMarksAsksFirst()
    {
        open();
        loadSheet();
        QVERIFY(!UnsavedEdits::in(screen));
        type(2, "33");
        QVERIFY(UnsavedEdits::in(screen));
        chooseSheet(screen->picker(), "Class 4", "English", "April 2025");
        pressSearch();
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()) && prompt->isVisible());
        QCOMPARE(prompt->titleLabel()->text(), QString("Discard changes?"));
        QTest::mouseClick(prompt->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!f.window->findChild<ConfirmPrompt*>() || !f.window->findChild<ConfirmPrompt*>()->isVisible());
        f.settle();
        QCOMPARE(f.sent("GET", "results/marks").size(), 1);
        QCOMPARE(marksText(2), QString("33"));

        pressSearch();
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()) && prompt->isVisible());
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("GET", "results/marks").size(), 2);
        QTRY_COMPARE(screen->sheet()->classSectionId, qint64(101));
        QVERIFY(!UnsavedEdits::in(screen));
    }

    // Saved marks are no unsaved edits, also when the read after the save fails.
    void aSavedSheetHoldsNothingUnsaved()
    {
        open();
        loadSheet();
        type(2, "33");
        QVERIFY(UnsavedEdits::in(screen));
        f.server->enqueueAdmin("GET", "results/marks", FakeReply::json(200, sheetReply()));
        f.server->enqueueAdmin("GET", "results/marks", FakeReply::json(500, Json{{"error", "Marks are down."}}));
        pressSave();
        QTRY_VERIFY(f.snacks.contains("Result record saved successfully."));
        QTRY_VERIFY(f.snacks.contains("error: Marks are down."));
        QCOMPARE(marksText(2), QString("33"));
        QVERIFY(!UnsavedEdits::in(screen));
    }

    // The sheet of the search before leaves at once; what failed stands in its place.
    void aFailedLoadSaysWhatFailedWithTryAgain()
    {
        open();
        loadSheet();
        f.server->enqueueAdmin("GET", "results/marks", FakeReply::json(500, Json{{"error", "Marks are down."}}));
        pressSearch();
        LoadSign* sign = screen->searched()->sign();
        QTRY_COMPARE(sign->state(), LoadSign::State::Failed);
        QCOMPARE(sign->errorBox()->messageLabel()->text(), QString("Marks are down."));
        QVERIFY(!table()->isVisible());
        QTest::mouseClick(sign->errorBox()->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(table()->isVisible());
        QCOMPARE(table()->rowCount(), 3);
    }

    void anEmptySheet()
    {
        f.server->onAdmin("GET", "results/marks", FakeReply::json(200, Json{{"maxMarks", 50}, {"items", Json::array()}}));
        open();
        loadSheet();
        QCOMPARE(table()->emptyLabel()->text(), QString("No student found."));
        QVERIFY(!buttonOf(screen, "Save")->isVisible());
    }

    void theDemoSchoolKeepsSavedMarks()
    {
        f.stop();
        f.startDemo();
        screen = f.open(new BulkResultEntryScreen);
        awaitPicker(screen);
        choose(screen->picker()->classDrop(), "Grade 1");
        choose(screen->picker()->sectionDrop(), "A");
        QTRY_VERIFY(!screen->picker()->subjects().empty());
        choose(screen->picker()->subjectDrop(), screen->picker()->subjectDrop()->comboBox()->itemText(0));
        choose(screen->picker()->examDrop(), screen->picker()->examDrop()->comboBox()->itemText(0));
        QTRY_VERIFY(!screen->picker()->months().empty());
        choose(screen->picker()->monthDrop(), screen->picker()->monthDrop()->comboBox()->itemText(0));
        pressSearch();
        QTRY_VERIFY(screen->rows().has_value() && !screen->rows()->empty());
        type(0, "12.5");
        testing::NextLoad reload(screen->searched()->editor());
        pressSave();
        // Read again before the save and after it.
        QTRY_COMPARE(f.sent("GET", "results/marks").size(), 3);
        QTRY_VERIFY(reload.ended());
        QCOMPARE(marksText(0), QString("12.5"));
        // A deleted result comes back empty, without its delete button.
        pressAction(table(), 0, 4, 0);
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()));
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("GET", "results/marks").size(), 4);
        QTRY_COMPARE(marksText(0), QString());
        QCOMPARE(actionTips(table(), 0, 4), QStringList{});
    }
};

QTEST_MAIN(BulkResultEntryScreenTest)
#include "tst_bulk_result_entry_screen.moc"
