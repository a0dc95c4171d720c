// The exams held as staff meet them: one list load per campus and only the latest answer
// shown, the exam drop-down's ids, the checks and the body of a create, rules that are no
// number, a new exam name, the edit dialog's load and body, deleting, the date sheet link
// through the location encoder, and the demo school keeping what is created.
#include "../fees/fee_setup_fixture.h"
#include "support/test_theme.h"

#include "features/admin/exams/new_exam_helds_screen.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/unsaved_edits.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>

using namespace zorvane;
using namespace zorvane::fees_test;

namespace {

// Drives the screen with simulated clicks and keys against a fake server, then compares the
// requests sent and the texts shown. init() registers standing replies before a test runs; a test
// that needs other answers registers over them or queues one-off replies, which are used up first,
// in order. A reply meant for the first load has to be in place before the screen opens, because
// opening starts that load. The helpers reach widgets through the shared screen pointer, while
// dialogs and prompts are looked up under the fixture's window. The JSON builders mix numeric,
// text, null and unreadable values, so the exact body comparisons also check how values are
// converted.
Json examNames()
{
    return Json{{"exams", Json::array({Json{{"id", 1}, {"name", "Mid Term"}}, Json{{"id", "7"}, {"name", "Finals"}}})}};
}

// The first line is complete and the second is the awkward one: a text id holding "&" and "=", a
// null name, an unreadable month, and no examId or start and end dates. The name parameter marks
// the first row, so a test can tell from the table which answer is on show.
Json heldLines(const std::string& name)
{
    return Json{{"items", Json::array({Json{{"id", 11}, {"examId", 1}, {"examName", name}, {"entryDate", "2024-11-01"},
                                            {"startDate", "2024-11-04"}, {"endDate", "2024-11-12"}},
                                       Json{{"id", "5&x=1"}, {"examName", nullptr}, {"entryDate", "soon"}}})}};
}

Json detail()
{
    return Json{{"examId", 99}, {"month", "not a date"},
                {"rules", {{"aPlus", 85.5}, {"a", 75}, {"bPlus", 70}, {"b", 60}, {"c", 50}, {"d", 40}, {"e", 33},
                           {"atLeastPercentage", 45}, {"coreFail", 2}, {"coreWithNoneCoreFail", 1}, {"noneCoreFail", 2}}}};
}

}  // namespace

class NewExamHeldsScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    // Set by open(), or by the test itself when it must not wait for the list. The helpers below
    // dereference it without a check, so one of the two has to come first.
    NewExamHeldsScreen* screen = nullptr;

    // Waits for the list and the exam names separately, as they arrive from two requests. Tests of
    // a slow list, a failed list or a missing campus call f.open() directly, because the first
    // wait here would not be met for them in time or at all.
    void open(int width = 1280)
    {
        screen = f.open(new NewExamHeldsScreen, width);
        QTRY_VERIFY(screen->lines().has_value());
        QTRY_VERIFY(!screen->examNames().empty());
    }
    // Gives null while the screen holds no table, which the test without a campus relies on.
    GridTable* table() { return screen->findChild<GridTable*>(); }
    void pressCreate() { QTest::mouseClick(buttonOf(screen, "Create"), Qt::LeftButton); }
    // Takes the key of the input, which is not always the key in the body: "atLeast" is sent as
    // "atLeastPercentage" and "noneCore" as "noneCoreFail".
    FieldLineEdit* rule(const QString& key) { return screen->rulesFields()->input(key); }
    // Searched under the window, not the screen. It gives null when no such dialog exists, so
    // tests poll it both for the dialog to appear and for it to be gone.
    QDialog* editDialog() { return f.window->findChild<QDialog*>("HeldsEditDialog"); }

private slots:
    void initTestCase()
    {
        zorvane::testing::installTestTheme();  // controls take their real heights
    }
    void init()
    {
        f.start();
        f.server->onAdmin("GET", "exams", FakeReply::json(200, examNames()));
        // This answer stays the same after a create or a delete, so tests on the fake server count
        // the list requests to see a reload; rows that come and go are checked against the demo
        // school.
        f.server->onAdmin("GET", "exams/held-list", FakeReply::json(200, heldLines("Mid Term")));
        f.server->onAdmin("POST", "exams/held", FakeReply::empty(200));
        f.server->onAdmin("GET", "exams/held/11", FakeReply::json(200, detail()));
        f.server->onAdmin("PUT", "exams/held/11", FakeReply::empty(200));
    }
    void cleanup()
    {
        f.stop();
        screen = nullptr;
    }

    // "New Exam" stands level with the drop-downs of its row, not at their top edge.
    void theNewExamButtonIsLevelWithTheDropdowns()
    {
        open();
        QPushButton* button = buttonOf(screen, "New Exam");
        QWidget* exam = screen->examDrop();
        // Both centres are mapped to the screen's coordinates, since y values taken in two
        // different widgets cannot be compared directly.
        const auto middle = [this](QWidget* w) { return w->mapTo(screen, w->rect().center()).y(); };
        // One pixel of difference is allowed because QRect::center() works in whole numbers: a
        // height of 40 has its centre at 19, one of 41 at 20. The check is retried to give the
        // layout time to settle.
        QTRY_VERIFY2(qAbs(middle(button) - middle(exam)) <= 1,
                     qPrintable(QString("button %1, drop-down %2").arg(middle(button)).arg(middle(exam))));
    }

    void theListShowsEachLine()
    {
        open();
        QCOMPARE(table()->headers(), (QStringList{"ExamName", "Month", "Start Date", "End Date", "Action"}));
        // The second text in each of these columns is empty: a null name, the unreadable "soon"
        // and the absent dates leave blank cells and do not drop the row.
        QCOMPARE(columnTexts(table(), 0), (QStringList{"Mid Term", ""}));
        QCOMPARE(columnTexts(table(), 1), (QStringList{"November, 2024", ""}));
        QCOMPARE(columnTexts(table(), 2), (QStringList{"04/11/2024", ""}));
        QCOMPARE(columnTexts(table(), 3), (QStringList{"12/11/2024", ""}));
        // The order matters beyond the tooltips: pressAction() takes the position in this list, so
        // 0 is the date sheet, 1 the edit and 2 the delete, all in column 4.
        QCOMPARE(actionTips(table(), 0, 4), (QStringList{"Date Sheet", "Edit", "Delete"}));
        QCOMPARE(monthYear(QDate(2024, 3, 9)), QString("March, 2024"));
    }

    void examIds_data()
    {
        QTest::addColumn<QByteArray>("exams");
        QTest::addColumn<QString>("items");
        // The text "7" is read as 7, 3.9 is cut to 3, and "x" becomes 0 with its null name shown
        // as empty, hence the trailing "0:".
        QTest::newRow("text and real ids") << QByteArray(R"([{"id":"7","name":"A"},{"id":3.9,"name":"B"},{"id":"x","name":null}])")
                                           << "7:A 3:B 0:";
        // The number 1 and the text "1" are the same id once converted. The third row therefore
        // renames the first entry in place, giving "1:New 2:Two" and not three entries.
        QTest::newRow("a repeated id keeps its place, takes the later name")
            << QByteArray(R"([{"id":1,"name":"Old"},{"id":2,"name":"Two"},{"id":"1","name":"New"}])") << "1:New 2:Two";
    }
    void examIds()
    {
        QFETCH(QByteArray, exams);
        QFETCH(QString, items);
        JsonRows rows;
        for (const Json& row : Json::parse(exams.toStdString()))
            rows.push_back(row);
        QStringList shown;
        for (const auto& [id, name] : examHeldsExamItems(rows))
            shown << QString("%1:%2").arg(id).arg(name);
        QCOMPARE(shown.join(' '), items);
    }

    // The list loads once for the preset campus, once for each campus picked, and an answer
    // that comes after a later load is dropped.
    void oneLoadPerCampusAndTheLatestAnswerWins()
    {
        open();
        QCOMPARE(f.sent("GET", "exams/held-list").size(), 1);
        QCOMPARE(f.sent("GET", "exams/held-list").at(0).queryValue("campusId"), std::optional<QString>("1"));
        // Queued after open(), so the first load has already taken the standing reply. The City
        // request gets "Stale" 300 ms late and the Main request gets "Fresh" at once, which makes
        // the older answer arrive last.
        f.server->enqueueAdmin("GET", "exams/held-list", FakeReply::json(200, heldLines("Stale")).withDelay(300));
        f.server->enqueueAdmin("GET", "exams/held-list", FakeReply::json(200, heldLines("Fresh")));
        choose(screen->picker()->campusDrop(), "City");
        // The second request must have gone out before Main is picked; otherwise the queued
        // replies could be handed to the wrong campus.
        QTRY_COMPARE(f.sent("GET", "exams/held-list").size(), 2);
        choose(screen->picker()->campusDrop(), "Main");
        QTRY_COMPARE(f.sent("GET", "exams/held-list").size(), 3);
        QTRY_COMPARE(cellText(table(), 0, 0), QString("Fresh"));
        // 400 ms outlasts the 300 ms delay, so the late answer has had time to arrive and would
        // have overwritten the table by now.
        f.settle(400);
        QCOMPARE(cellText(table(), 0, 0), QString("Fresh"));
        QCOMPARE(f.sent("GET", "exams/held-list").size(), 3);
        QCOMPARE(screen->listedCampus(), std::optional<qint64>(1));
        // Going from the 1280 of open() to a width of 700 lays the page out anew; neither that nor
        // a repaint may count as a reason to load again.
        screen->resize(700, 800);
        screen->repaint();
        f.settle();
        QCOMPARE(f.sent("GET", "exams/held-list").size(), 3);
    }

    void createChecksAndSendsTheBody()
    {
        open();
        pressCreate();
        // The whole snack list is compared, so a second message beside this one would fail too.
        QTRY_COMPARE(f.snacks, QStringList{"error: Choose an exam."});
        choose(screen->examDrop(), "Finals");
        // The box is set to the 17th, yet the body below carries 2025-03-01: a month is sent as
        // its first day. The signal is emitted by hand to stand for the user's pick.
        screen->monthBox()->setValue(QDate(2025, 3, 17));
        Q_EMIT screen->monthBox()->changed(QDate(2025, 3, 1));
        rule("aPlus")->clear();
        QTest::keyClicks(rule("aPlus"), "85");
        rule("coreFail")->clear();
        QTest::keyClicks(rule("coreFail"), "1.5");  // no whole number: sent as 0
        pressCreate();
        QTRY_COMPARE(f.sent("POST", "exams/held").size(), 1);
        // The text comparison also fixes the number types: percentages go as decimals, so a typed
        // 85 becomes 85.0, while the three fail counts go as whole numbers. Finals has the text id
        // "7" in the names and is sent as the number 7. Rules not typed here go with the form's
        // starting values, such as 80 for "a".
        QCOMPARE(bodyText(f.sent("POST", "exams/held").at(0)),
                 QString(R"({"examId":7,"month":"2025-03-01","campusId":1,"rules":{"aPlus":85.0,"a":80.0,"bPlus":70.0,"b":60.0,"c":50.0,"d":40.0,"e":33.0,"atLeastPercentage":40.0,"coreFail":0,"coreWithNoneCoreFail":0,"noneCoreFail":0}})"));
        // Listed, read again just before the create (the exams held of the month counted), and
        // after it.
        QTRY_COMPARE(f.sent("GET", "exams/held-list").size(), 3);
        QTRY_VERIFY(f.snacks.contains("Record uploaded successfully."));
        // The inputs stay for another exam held; a second press makes a second one.
        QCOMPARE(screen->chosenExam(), std::optional<qint64>(7));
        QCOMPARE(rule("aPlus")->text(), QString("85"));
        // A click on a disabled button does nothing, so the second press has to wait until the
        // first create has released it.
        QTRY_VERIFY(buttonOf(screen, "Create")->isEnabled());
        pressCreate();
        QTRY_COMPARE(f.sent("POST", "exams/held").size(), 2);
    }

    void aRuleThatIsNoNumberIsRefused()
    {
        open();
        choose(screen->examDrop(), "Mid Term");
        rule("b")->clear();
        // The input takes letters as they are typed; the refusal comes with the press of Create
        // and stands under this rule alone, leaving "a" without a message.
        QTest::keyClicks(rule("b"), "abc");
        pressCreate();
        QTRY_VERIFY(screen->rulesFields()->errorText("b")->isVisible());
        QCOMPARE(screen->rulesFields()->errorText("b")->text(), QString("Enter a number"));
        QVERIFY(!screen->rulesFields()->errorText("a")->isVisible());
        // Gives a wrongly sent request time to reach the server before its absence is checked.
        f.settle();
        QVERIFY(f.sent("POST", "exams/held").isEmpty());
        rule("b")->clear();
        pressCreate();  // empty is sent as 0
        QTRY_COMPARE(f.sent("POST", "exams/held").size(), 1);
        QVERIFY(bodyText(f.sent("POST", "exams/held").at(0)).contains(R"("b":0.0)"));
        QVERIFY(!screen->rulesFields()->errorText("b")->isVisible());
    }

    void withoutACampusNothingLoadsAndCreateSaysSo()
    {
        // init() has already started the fixture, so it is stopped and started again with an empty
        // argument, which leaves no campus preset. The replies of the first start are not relied
        // on; the names are registered anew because the drop-down needs them.
        f.stop();
        f.start({});
        f.server->onAdmin("GET", "exams", FakeReply::json(200, examNames()));
        screen = f.open(new NewExamHeldsScreen);
        QTRY_VERIFY(!screen->examNames().empty());
        // With an exam chosen, the missing campus is what is left for the create to refuse.
        choose(screen->examDrop(), "Mid Term");
        pressCreate();
        QTRY_COMPARE(f.snacks, QStringList{"error: Campus is not Selected"});
        QVERIFY(f.sent("GET", "exams/held-list").isEmpty());
        // No list stands for a campus that was never chosen.
        QVERIFY(!table());
    }

    void aNewExamNameGoesTrimmedAndTheNamesReload_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("create");
        QTest::addColumn<QString>("body");  // "" when nothing is sent
        QTest::newRow("trimmed") << "  Unit Test " << true << R"({"examName":"Unit Test"})";
        // An empty name is not refused by the dialog: it goes out as an empty text, unlike the
        // remark form, which checks its fields before sending.
        QTest::newRow("empty") << "" << true << R"({"examName":""})";
        QTest::newRow("cancelled") << "Quiz" << false << "";
    }
    void aNewExamNameGoesTrimmedAndTheNamesReload()
    {
        QFETCH(QString, typed);
        QFETCH(bool, create);
        QFETCH(QString, body);
        f.server->onAdmin("POST", "exams/names", FakeReply::empty(200));
        open();
        QTest::mouseClick(buttonOf(screen, "New Exam"), Qt::LeftButton);
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = f.window->findChild<QDialog*>("HeldsNameDialog")));
        auto* name = dialog->findChild<AppTextField*>("examName");
        QCOMPARE(name->label(), QString("Exam Name"));
        QTest::keyClicks(name->lineEdit(), typed);
        QTest::mouseClick(buttonOf(dialog, create ? "Create" : "Cancel"), Qt::LeftButton);
        // A cancelled name has no request to wait for, so the test lets the event loop settle,
        // checks that nothing was sent and ends here.
        if (!create) {
            f.settle();
            QVERIFY(f.sent("POST", "exams/names").isEmpty());
            return;
        }
        QTRY_COMPARE(f.sent("POST", "exams/names").size(), 1);
        QCOMPARE(bodyText(f.sent("POST", "exams/names").at(0)), body);
        // Read on opening, before the name goes (exams of that name already standing are
        // counted, for the check after a lost answer), and again once created.
        QTRY_COMPARE(f.sent("GET", "exams").size(), 3);
        QTRY_VERIFY(f.snacks.contains("Successfully Stored data."));
        // The new name is not picked for the user: the drop-down stays without a choice after the
        // names reload.
        QCOMPARE(screen->chosenExam(), std::nullopt);
    }

    // A month written with an offset keeps its month: listed as written, and an edit saved
    // without a change sends the same month back.
    void theMonthWrittenIsListedAndSavedBack_data()
    {
        QTest::addColumn<QString>("stored");
        // Midnight at +05:00 is 19:00 on 31 October in UTC, so converting the time before taking
        // the month would list October. The next row goes the other way: 23:00 at -08:00 is
        // already 2 November in UTC, while the month box must hold 1 November.
        QTest::newRow("+05:00") << "2024-11-01T00:00:00+05:00";
        QTest::newRow("-08:00, late evening") << "2024-11-01T23:00:00-08:00";
        QTest::newRow("Z") << "2024-11-01T00:00:00Z";
    }
    void theMonthWrittenIsListedAndSavedBack()
    {
        QFETCH(QString, stored);
        Json lines = heldLines("Mid Term");
        lines["items"][0]["entryDate"] = stored.toStdString();
        // Replaces the standing reply of init(), which has to happen before open() sends the first
        // request.
        f.server->onAdmin("GET", "exams/held-list", FakeReply::json(200, lines));
        Json held = detail();
        held["examId"] = 1;
        held["month"] = stored.toStdString();
        f.server->onAdmin("GET", "exams/held/11", FakeReply::json(200, held));
        open();
        QCOMPARE(columnTexts(table(), 1), (QStringList{"November, 2024", ""}));
        pressAction(table(), 0, 4, 1);
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = editDialog()));
        // Save is disabled until the detail has arrived, so its enabled state is the sign that the
        // inputs below hold loaded values.
        QTRY_VERIFY(buttonOf(dialog, "Save")->isEnabled());
        QCOMPARE(dialog->findChild<MonthBox*>()->value(), QDate(2024, 11, 1));
        QTest::mouseClick(buttonOf(dialog, "Save"), Qt::LeftButton);
        QTRY_COMPARE(f.sent("PUT", "exams/held/11").size(), 1);
        // Left alone, the month goes back as the school wrote it.
        QVERIFY(bodyText(f.sent("PUT", "exams/held/11").at(0))
                    .startsWith(QString(R"({"examId":1,"month":"%1",)").arg(stored)));
    }

    // The exams office raised the pass mark to 50 while this user had the dialog open and
    // adjusted the A+ threshold: the save keeps both, never the pass mark the dialog opened with.
    void aSaveKeepsARuleAnotherUserChanged()
    {
        Json opened = detail();
        opened["examId"] = 1;
        opened["month"] = "2024-11-01";
        Json raised = opened;
        raised["rules"]["atLeastPercentage"] = 50;
        // The first read of the detail gets the queued pass mark of 45 and later reads get 50. The
        // 50 can only reach the body if the save reads the record again before it sends.
        f.server->enqueueAdmin("GET", "exams/held/11", FakeReply::json(200, opened));
        f.server->onAdmin("GET", "exams/held/11", FakeReply::json(200, raised));
        open();
        pressAction(table(), 0, 4, 1);
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = editDialog()));
        QTRY_VERIFY(buttonOf(dialog, "Save")->isEnabled());
        auto* rules = dialog->findChild<ExamRulesFields*>();
        // Proves that the dialog was filled from the first answer; without this, the 50 checked
        // below could simply have been loaded on opening.
        QCOMPARE(rules->input("atLeast")->text(), QString("45"));
        rules->input("aPlus")->selectAll();
        QTest::keyClicks(rules->input("aPlus"), "88");
        QTest::mouseClick(buttonOf(dialog, "Save"), Qt::LeftButton);
        QTRY_COMPARE(f.sent("PUT", "exams/held/11").size(), 1);
        const Json sent = Json::parse(bodyText(f.sent("PUT", "exams/held/11").at(0)).toStdString());
        // The two sources are merged rule by rule: 88 was typed here, 50 comes from the later
        // read.
        QCOMPARE(sent["rules"]["aPlus"].get<double>(), 88.0);
        QCOMPARE(sent["rules"]["atLeastPercentage"].get<double>(), 50.0);
        QCOMPARE(sent["examId"].get<int>(), 1);
    }

    // An exam held as another client writes it (rules as text, a null, keys no form shows, its
    // campus): the edit sends its exam, month and rules, and of the rules what this user left
    // alone exactly as loaded, never the campus.
    void anEditSendsBackTheRulesItDidNotTouch_data()
    {
        QTest::addColumn<QString>("typed");  // typed over A+; none: saved unchanged
        QTest::addColumn<QString>("aPlus");  // A+ as sent
        // An untouched A+ goes back as the quoted text "85.5" it was loaded as, whereas a typed 88
        // goes out as the number 88.0.
        QTest::newRow("unchanged") << "" << R"("85.5")";
        QTest::newRow("one change") << "88" << "88.0";
    }
    void anEditSendsBackTheRulesItDidNotTouch()
    {
        QFETCH(QString, typed);
        QFETCH(QString, aPlus);
        // Builds both the loaded rules and the expected ones, so the two can differ in A+ alone.
        // The texts "70", "45" and "2", the null and the key "legacyCode" must come back
        // unchanged.
        const auto rulesWith = [](const QString& first) {
            return QString(R"({"aPlus":%1,"a":75,"bPlus":"70","b":60,"c":50,"d":40,"e":33,"atLeastPercentage":"45",)"
                           R"("coreFail":2,"coreWithNoneCoreFail":null,"noneCoreFail":"2","legacyCode":"0"})")
                .arg(first);
        };
        const Json held = Json::parse(QString(R"({"id":11,"examId":1,"examName":"Mid Term","month":"2024-11-01",)"
                                              R"("campusId":3,"remark":null,"rules":%1})")
                                          .arg(rulesWith(R"("85.5")"))
                                          .toStdString());
        f.server->onAdmin("GET", "exams/held/11", FakeReply::json(200, held));
        open();
        pressAction(table(), 0, 4, 1);
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = editDialog()));
        QTRY_VERIFY(buttonOf(dialog, "Save")->isEnabled());
        auto* rules = dialog->findChild<ExamRulesFields*>();
        QCOMPARE(rules->input("aPlus")->text(), QString("85.5"));
        if (!typed.isEmpty()) {
            rules->input("aPlus")->selectAll();
            QTest::keyClicks(rules->input("aPlus"), typed);
        }
        QTest::mouseClick(buttonOf(dialog, "Save"), Qt::LeftButton);
        QTRY_COMPARE(f.sent("PUT", "exams/held/11").size(), 1);
        // The full body is compared, so a text turned into a number, a dropped null or an added
        // "campusId" or "remark" would each fail here.
        QCOMPARE(bodyText(f.sent("PUT", "exams/held/11").at(0)),
                 QString(R"({"examId":1,"month":"2024-11-01","rules":%1})").arg(rulesWith(aPlus)));
    }

    // Typed changes in the edit dialog ask before "Back" drops them; the create form's typed
    // rules count as unsaved on the page, and no longer once created.
    void typedChangesAskBeforeTheyAreDropped()
    {
        open();
        // The starting values of the rules do not count as edits; the typing that follows does.
        QVERIFY(!UnsavedEdits::in(screen));
        rule("aPlus")->selectAll();
        QTest::keyClicks(rule("aPlus"), "95");
        QVERIFY(UnsavedEdits::in(screen));
        choose(screen->examDrop(), "Mid Term");
        pressCreate();
        QTRY_COMPARE(f.sent("POST", "exams/held").size(), 1);
        // Created: nothing typed is left unsaved (while the create ran, it counted as saving).
        QTRY_VERIFY(f.snacks.contains("Record uploaded successfully."));
        QVERIFY(!UnsavedEdits::in(screen));
        QCOMPARE(rule("aPlus")->text(), QString("95"));

        pressAction(table(), 0, 4, 1);
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = editDialog()));
        QTRY_VERIFY(buttonOf(dialog, "Save")->isEnabled());
        auto* rules = dialog->findChild<ExamRulesFields*>();
        rules->input("aPlus")->selectAll();
        QTest::keyClicks(rules->input("aPlus"), "88");
        // Considers visible prompts only, so one that has been dismissed but is still a child of
        // the window is not mistaken for an open question.
        const auto shownPrompt = [this]() -> ConfirmPrompt* {
            for (ConfirmPrompt* prompt : f.window->findChildren<ConfirmPrompt*>())
                if (prompt->isVisible())
                    return prompt;
            return nullptr;
        };
        QTest::mouseClick(buttonOf(dialog, "Back"), Qt::LeftButton);
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = shownPrompt()));
        QCOMPARE(prompt->titleLabel()->text(), QString("Discard changes?"));
        // Cancelling the prompt must keep the dialog open with the typed 88 still in it.
        QTest::mouseClick(prompt->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!shownPrompt());
        QVERIFY(dialog->isVisible());
        QCOMPARE(rules->input("aPlus")->text(), QString("88"));
        // Escape has to pass the same question as "Back"; closing the dialog straight away would
        // lose the typed rule.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY((prompt = shownPrompt()));
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(!editDialog());
        QVERIFY(f.sent("PUT", "exams/held/11").isEmpty());
    }

    // A slow list shows the loading sign in its place, never "No record found."; a failed
    // first list its message with "Try again".
    void theListLoadsThroughTheLoadingSign()
    {
        // The failure is queued for the first request alone, so "Try again" reaches the standing
        // reply with two rows. The delay of 300 ms leaves time to see the loading state before it.
        f.server->enqueueAdmin("GET", "exams/held-list", FakeReply::json(500, Json{{"error", "List is down."}}).withDelay(300));
        screen = f.open(new NewExamHeldsScreen);
        LoadSign* sign = nullptr;
        // The list widget may not be there at the first try, so it is looked up anew on each
        // attempt and the null case is handled before its sign is asked for.
        QTRY_VERIFY((sign = screen->findChild<RecordList*>() ? screen->findChild<RecordList*>()->findChild<LoadSign*>() : nullptr)
                    && sign->isVisible());
        QCOMPARE(sign->state(), LoadSign::State::Loading);
        QVERIFY(!table()->isVisible());
        QTRY_COMPARE(sign->state(), LoadSign::State::Failed);
        QCOMPARE(sign->errorBox()->messageLabel()->text(), QString("List is down."));
        QTest::mouseClick(sign->errorBox()->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(screen->lines().has_value());
        QVERIFY(table()->isVisible());
        QVERIFY(!sign->isVisible());
        QCOMPARE(table()->rowCount(), 2);
    }

    // The detail's exam is no longer listed and its month is unreadable: the drop-down shows
    // nothing, the month is the current one, and the save still sends the loaded exam.
    void editLoadsTheDetailAndSavesWithoutCampus()
    {
        // The delay of 200 ms keeps the detail out long enough to see that Save is disabled while
        // nothing is loaded.
        f.server->enqueueAdmin("GET", "exams/held/11", FakeReply::json(200, detail()).withDelay(200));
        open();
        pressAction(table(), 0, 4, 1);
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = editDialog()));
        QVERIFY(!buttonOf(dialog, "Save")->isEnabled());
        QTRY_VERIFY(buttonOf(dialog, "Save")->isEnabled());
        auto* rules = dialog->findChild<ExamRulesFields*>();
        QCOMPARE(rules->input("aPlus")->text(), QString("85.5"));
        QCOMPARE(rules->input("noneCore")->text(), QString("2"));
        auto* exam = dialog->findChild<PickDropdown*>();
        QCOMPARE(exam->shownValue(), std::nullopt);
        auto* month = dialog->findChild<MonthBox*>();
        QCOMPARE(month->value().month(), QDate::currentDate().month());
        // One failing save is queued ahead of the standing success, so the first press shows the
        // server's text inside the dialog and the second press goes through.
        f.server->enqueueAdmin("PUT", "exams/held/11", FakeReply::json(500, Json{{"error", "Try again later."}}));
        QTest::mouseClick(buttonOf(dialog, "Save"), Qt::LeftButton);
        QTRY_VERIFY(dialog->findChild<QLabel*>("editFailure")->isVisible());
        QCOMPARE(dialog->findChild<QLabel*>("editFailure")->text(), QString("Try again later."));
        // Still the one load from opening: a failed save does not read the list again.
        QCOMPARE(f.sent("GET", "exams/held-list").size(), 1);
        month->setValue(QDate(2025, 3, 20));
        Q_EMIT month->changed(QDate(2025, 3, 1));
        QTest::mouseClick(buttonOf(dialog, "Save"), Qt::LeftButton);
        QTRY_COMPARE(f.sent("PUT", "exams/held/11").size(), 2);
        // Looks at the second request. The new month is sent as its first day, while exam 99 and
        // the rules go as loaded, 75 and not 75.0, although the drop-down could not show that
        // exam.
        QCOMPARE(bodyText(f.sent("PUT", "exams/held/11").at(1)),
                 QString(R"({"examId":99,"month":"2025-03-01","rules":{"aPlus":85.5,"a":75,"bPlus":70,"b":60,"c":50,"d":40,"e":33,"atLeastPercentage":45,"coreFail":2,"coreWithNoneCoreFail":1,"noneCoreFail":2}})"));
        QTRY_COMPARE(f.sent("GET", "exams/held-list").size(), 2);
        QTRY_VERIFY(!editDialog());
    }

    void dateSheetLinkGoesThroughTheEncoder_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("exam");
        QTest::newRow("numbers") << 0 << "/exams/datesheet?held=11&exam=1" << "11" << "1";
        // The id "5&x=1" has to be written as 5%26x%3D1. The missing exam leaves the key in place
        // with an empty value, so it reads back as an empty text and not as absent.
        QTest::newRow("a text with & and no exam") << 1 << "/exams/datesheet?held=5%26x%3D1&exam=" << "5&x=1" << "";
    }
    void dateSheetLinkGoesThroughTheEncoder()
    {
        QFETCH(int, row);
        QFETCH(QString, location);
        QFETCH(QString, held);
        QFETCH(QString, exam);
        open();
        const int depth = int(f.router->stack().size());
        pressAction(table(), row, 4, 0);
        QTRY_COMPARE(f.router->location().toString(), location);
        QCOMPARE(int(f.router->stack().size()), depth);  // replaced, not pushed
        QCOMPARE(f.router->location().queryValue("held"), std::optional<QString>(held));
        QCOMPARE(f.router->location().queryValue("exam"), std::optional<QString>(exam));
        // Left unencoded, the "&" would split the id and create a parameter "x" with the value 1.
        QCOMPARE(f.router->location().queryValue("x"), std::nullopt);
    }

    void deleteAsksFirst()
    {
        f.server->onAdmin("DELETE", "exams/held/11", FakeReply::empty(200));
        open();
        pressAction(table(), 0, 4, 2);
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()));
        QCOMPARE(prompt->titleLabel()->text(), QString("Delete"));
        QCOMPARE(prompt->messageLabel()->text(), QString("Are your sure to delete the selected record?"));
        QCOMPARE(prompt->confirmButton()->text(), QString("Delete Confirm"));
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("DELETE", "exams/held/11").size(), 1);
        // The second list request shows that a confirmed delete reloads the list.
        QTRY_COMPARE(f.sent("GET", "exams/held-list").size(), 2);
        QTRY_VERIFY(f.snacks.contains("Selected exam record has been deleted successfully."));
    }

    void theDemoSchoolKeepsCreatedAndDeletedExamsHeld()
    {
        f.stop();
        // The demo school takes the place of the fake server started by init(), so created and
        // deleted records really change the list.
        f.startDemo();
        screen = f.open(new NewExamHeldsScreen);
        QTRY_VERIFY(screen->lines().has_value());
        QTRY_VERIFY(!screen->examNames().empty());
        // Rows are counted relative to this number, so the test does not depend on how many
        // records the demo school starts with. A new record is appended, which makes this count
        // its row index as well.
        const int before = table()->rowCount();
        choose(screen->examDrop(), "Final Term");
        screen->monthBox()->setValue(QDate(2025, 3, 1));
        Q_EMIT screen->monthBox()->changed(QDate(2025, 3, 1));
        pressCreate();
        QTRY_COMPARE(table()->rowCount(), before + 1);
        QCOMPARE(cellText(table(), before, 0), QString("Final Term"));
        QCOMPARE(cellText(table(), before, 1), QString("March, 2025"));
        pressAction(table(), before, 4, 2);
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()));
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        // Deleting the created row brings the count back to where it began.
        QTRY_COMPARE(table()->rowCount(), before);
    }
};

QTEST_MAIN(NewExamHeldsScreenTest)
#include "tst_new_exam_helds_screen.moc"
