// The remarks sheet as staff meet it: the cells as loaded (stored values nested under
// "remark"), the options of a choice cell, only edited students and fields saved in the
// order of the first edit and exactly as typed, for the sheet's own ids; cells another user
// changed meanwhile kept; nothing changed, a new search asking before it drops edits, typing
// that never rebuilds the table, a 60-student sheet, and the demo school keeping saved remarks.
// Every cell is typed or chosen by keys: Return opens it, Return puts the value in.
#include "results_fixture.h"
#include "support/next_load.h"
#include "support/table_keys.h"

#include "features/admin/exams/add_exam_remarks_screen.h"
#include "features/admin/exams/result_fields.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/save_merge.h"
#include "shared/admin_ui/searched_record.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/unsaved_edits.h"

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

using namespace zorvane;
using namespace zorvane::results_test;

namespace {

Json presetsReply()
{
    return Json{{"items", Json::array({Json{{"text", "Excellent"}}, Json{{"text", "Good"}}, Json{{"text", "Good"}},
                                       Json{{"text", "Fair"}}, Json{{"text", nullptr}}})}};
}

Json student(int id, const char* name, const Json& remark)
{
    return Json{{"admissionId", id}, {"registrationNo", "GVS-" + std::to_string(id)}, {"name", name}, {"remark", remark}};
}

Json sheetReply(int count = 0)
{
    Json items = Json::array({student(1, "Ayesha", Json{{"attendance", "40/42"}, {"confid", "Outstanding"}, {"manners", "Good"},
                                                        {"remarks", "Works hard"}}),
                              student(2, "Bilal", nullptr), student(3, "Chand", Json::array())});
    for (int i = 4; i <= count; ++i)
        items.push_back(student(i, "Pupil", Json{{"confid", "Good"}, {"remarks", "Fine"}}));
    return Json{{"items", items}};
}

}  // namespace

class AddExamRemarksScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    AddExamRemarksScreen* screen = nullptr;

    void open()
    {
        screen = f.open(new AddExamRemarksScreen);
        awaitPicker(screen);
        QTRY_VERIFY(!screen->presets().isEmpty());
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
    // The table's column of a remark ("Attendance" is the third column).
    int column(const QString& label) { return int(table()->headers().indexOf(label)); }
    // What a typed cell's field opens with.
    QString typed(int row, const QString& label)
    {
        AppTextField* field = testing::openField(table(), row, column(label));
        return field ? field->text() : QStringLiteral("-");
    }
    // What a cell shows, as a screen reader reads it.
    QString shown(int row, const QString& label) { return testing::cellReading(table(), row, column(label)); }
    QComboBox* drop(int row, const QString& label) { return testing::openChoice(table(), row, column(label)); }
    QStringList options(int row, const QString& label) { return testing::choicesIn(table(), row, column(label)); }
    void pick(int row, const QString& label, const QString& text)
    {
        QVERIFY(testing::chooseInCell(table(), row, column(label), text));
    }
    void type(int row, const QString& label, const QString& text)
    {
        QVERIFY(testing::typeIntoCell(table(), row, column(label), text));
    }

private slots:
    void init()
    {
        f.start();
        scriptCriteria(f);
        f.server->onAdmin("GET", "lookups/remark-presets", FakeReply::json(200, presetsReply()));
        f.server->onAdmin("GET", "results/remarks", FakeReply::json(200, sheetReply()));
        f.server->onAdmin("PUT", "results/remarks", FakeReply::json(200, Json{{"error", "ok"}}));
    }
    void cleanup()
    {
        f.stop();
        screen = nullptr;
    }

    void searchWithoutAMonthSendsNothing()
    {
        open();
        choose(screen->picker()->classDrop(), "Class 1");
        choose(screen->picker()->sectionDrop(), "A");
        pressSearch();
        QTRY_COMPARE(f.snacks, QStringList{"error: Choose the campus, class, section, exam and month."});
        f.settle();
        QVERIFY(f.sent("GET", "results/remarks").isEmpty());
        QCOMPARE(screen->searched()->prompt()->text(), QString("Choose the criteria and press Search."));
        QVERIFY(screen->searched()->prompt()->isVisible());
    }

    void theCellsShowTheStoredValues()
    {
        open();
        loadSheet();
        const RecordedRequest request = f.sent("GET", "results/remarks").at(0);
        QCOMPARE(request.queryValue("examHeldId"), std::optional<QString>("70"));
        QCOMPARE(request.queryValue("classSectionId"), std::optional<QString>("100"));
        QCOMPARE(table()->headers(),
                 (QStringList{"Reg. No", "Name", "Attendance", "Confidance", "Co. Teamwork", "Discpline", "Manners",
                              "Neatness", "Oral Expression", "Physical Fitness", "Punctuality", "Social Behaviour",
                              "Remarks"}));
        QCOMPARE(columnTexts(table(), 1), (QStringList{"Ayesha", "Bilal", "Chand"}));
        QCOMPARE(typed(0, "Attendance"), QString("40/42"));
        QCOMPARE(typed(0, "Remarks"), QString("Works hard"));
        QCOMPARE(shown(0, "Remarks"), QString("Works hard"));
        QCOMPARE(drop(0, "Manners")->currentText(), QString("Good"));
        QCOMPARE(shown(0, "Manners"), QString("Good"));
        // A stored text outside the presets is the last option; the presets come once each,
        // with no empty option.
        QCOMPARE(options(0, "Confidance"), (QStringList{"Excellent", "Good", "Fair", "Outstanding"}));
        QCOMPARE(drop(0, "Confidance")->currentText(), QString("Outstanding"));
        QCOMPARE(options(1, "Confidance"), (QStringList{"Excellent", "Good", "Fair"}));
        QCOMPARE(drop(1, "Confidance")->currentIndex(), -1);
        // A "remark" that is not an object stores nothing.
        QCOMPARE(typed(2, "Remarks"), QString());
        QCOMPARE(drop(0, "Confidance")->accessibleName(), QString("Confidance, Ayesha"));  // with its student
        // Each cell is drawn: the only control is the one cell's open for editing.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(table()->findChildren<QComboBox*>().size() + table()->findChildren<AppTextField*>().size(), 1);
    }

    void pressingSaveWithoutAChange()
    {
        open();
        loadSheet();
        pressSave();
        QTRY_COMPARE(f.snacks, QStringList{"error: Nothing was changed."});
        f.settle();
        QVERIFY(f.sent("PUT", "results/remarks").isEmpty());
    }

    // Edits of two students: one entry each in the order of the first edit, each with its
    // edited keys in order, texts untouched; a restored text still counts; the ids are the
    // sheet's even after the picker moved on.
    void onlyEditedStudentsAndFieldsAreSent()
    {
        open();
        loadSheet();
        pick(1, "Manners", "Fair");
        type(0, "Remarks", "  Needs focus ");
        type(1, "Attendance", "38/42");
        pick(1, "Manners", "Excellent");
        type(0, "Attendance", "40/42");  // typed back to the stored text: still an edit
        pick(0, "Confidance", "Good");
        // The stored text outside the presets is offered only while it is chosen.
        QCOMPARE(options(0, "Confidance"), (QStringList{"Excellent", "Good", "Fair"}));
        chooseSheet(screen->picker(), "Class 4", "", "April 2025");
        pressSave();
        QTRY_COMPARE(f.sent("PUT", "results/remarks").size(), 1);
        QCOMPARE(bodyText(f.sent("PUT", "results/remarks").at(0)),
                 QString(R"({"examHeldId":70,"classSectionId":100,"entries":[)"
                         R"({"admissionId":2,"manners":"Excellent","attendance":"38/42"},)"
                         R"({"admissionId":1,"remarks":"  Needs focus ","attendance":"40/42","confid":"Good"}]})"));
        QTRY_VERIFY(f.snacks.contains("Remarks for Students saved successfully."));
        // The sheet is read again for its own choices, before the save and after it, and
        // starts without edits.
        QTRY_COMPARE(f.sent("GET", "results/remarks").size(), 3);
        QCOMPARE(f.sent("GET", "results/remarks").at(1).queryValue("classSectionId"), std::optional<QString>("100"));
        QCOMPARE(f.sent("GET", "results/remarks").at(2).queryValue("classSectionId"), std::optional<QString>("100"));
        QTRY_VERIFY(screen->edits().isEmpty());
    }

    // A cell typed, then typed back to what the sheet loaded, or a choice made and then the
    // stored one chosen again, is no unsaved work; a cell left changed is.
    void onlyCellsLeftChangedAreUnsaved()
    {
        open();
        loadSheet();
        QVERIFY(!UnsavedEdits::in(screen));
        type(0, "Remarks", "Works harder");
        pick(0, "Manners", "Fair");
        QVERIFY(UnsavedEdits::in(screen));
        type(0, "Remarks", "Works hard");
        QVERIFY(UnsavedEdits::in(screen));
        pick(0, "Manners", "Good");
        QVERIFY(!UnsavedEdits::in(screen));
        type(2, "Attendance", "30/42");
        QVERIFY(UnsavedEdits::in(screen));
    }

    void aFailedSaveKeepsTheEdits()
    {
        f.server->onAdmin("PUT", "results/remarks", FakeReply::json(500, Json{{"error", "Remarks are locked."}}));
        open();
        loadSheet();
        type(2, "Remarks", "Late twice");
        pressSave();
        QTRY_VERIFY(f.snacks.contains("error: Remarks are locked."));
        QCOMPARE(screen->edits().value(3, "remarks"), std::optional<QString>("Late twice"));
        QVERIFY(buttonOf(screen, "Save")->isEnabled());
    }

    // A new Search asks before it drops the edits.
    void aNewSearchAsksBeforeItDropsTheEdits()
    {
        open();
        loadSheet();
        type(2, "Remarks", "Late twice");
        pressSearch();
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()) && prompt->isVisible());
        QCOMPARE(prompt->titleLabel()->text(), QString("Discard changes?"));
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("GET", "results/remarks").size(), 2);
        QTRY_VERIFY(screen->edits().isEmpty());
        QTRY_COMPARE(shown(2, "Remarks"), QString());
    }

    // Another user changed Bilal's manners meanwhile; this user edits Ayesha's remark: only
    // that goes out. Both changing Ayesha's remark asks which to keep.
    void anotherUsersCellsStay()
    {
        open();
        loadSheet();
        Json theirs = sheetReply();
        theirs["items"][1]["remark"] = Json{{"manners", "Fair"}};
        f.server->enqueueAdmin("GET", "results/remarks", FakeReply::json(200, theirs));
        type(0, "Remarks", "Works harder");
        pressSave();
        QTRY_COMPARE(f.sent("PUT", "results/remarks").size(), 1);
        QCOMPARE(bodyText(f.sent("PUT", "results/remarks").at(0)),
                 QString(R"({"examHeldId":70,"classSectionId":100,"entries":[{"admissionId":1,"remarks":"Works harder"}]})"));
        QVERIFY(!f.window->findChild<SaveConflictDialog*>());
    }
    void bothChangingOneCellAsks()
    {
        open();
        loadSheet();
        Json theirs = sheetReply();
        theirs["items"][0]["remark"]["remarks"] = "Works very hard";
        f.server->enqueueAdmin("GET", "results/remarks", FakeReply::json(200, theirs));
        type(0, "Remarks", "Works harder");
        pressSave();
        SaveConflictDialog* question = nullptr;
        QTRY_VERIFY((question = f.window->findChild<SaveConflictDialog*>()) && question->isVisible());
        QVERIFY(question->findChild<QRadioButton*>("mine.1/remarks"));
        QTest::mouseClick(question->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("PUT", "results/remarks").size(), 1);
        QVERIFY(bodyText(f.sent("PUT", "results/remarks").at(0)).contains(R"({"admissionId":1,"remarks":"Works harder"})"));
    }

    // Without the presets a cell offers only its current value; "Try again" reads them, and
    // the cells then offer them.
    void failedPresetsShowTheirMessage()
    {
        f.server->enqueueAdmin("GET", "lookups/remark-presets", FakeReply::json(500, Json{{"error", "Presets are down."}}));
        screen = f.open(new AddExamRemarksScreen);
        awaitPicker(screen);
        auto* failure = screen->findChild<ChoiceFailure*>("presetsError");
        QTRY_VERIFY(failure->failed());
        QCOMPARE(failure->messageLabel()->text(), QString("The remark presets could not be loaded. Presets are down."));
        loadSheet();
        QCOMPARE(options(0, "Confidance"), QStringList{"Outstanding"});
        QCOMPARE(options(1, "Confidance"), QStringList{});
        QTest::mouseClick(failure->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(!failure->isVisible());
        QTRY_COMPARE(options(1, "Confidance"), (QStringList{"Excellent", "Good", "Fair"}));
    }

    // Sixty students: a keystroke writes into the edits and shows in its cell without making
    // the table again, so the open field keeps the focus.
    void aSixtyStudentSheetTypesWithoutARebuild()
    {
        f.server->onAdmin("GET", "results/remarks", FakeReply::json(200, sheetReply(60)));
        open();
        chooseSheet(screen->picker(), "Class 1");
        pressSearch();
        QTRY_COMPARE(table()->rowCount(), 60);
        AppTextField* field = testing::openField(table(), 59, column("Remarks"));
        QVERIFY(field);
        QCOMPARE(field->text(), QString("Fine"));
        field->lineEdit()->end(false);
        QTest::keyClicks(field->lineEdit(), " and quick");
        QCOMPARE(testing::wideViewOf(table())->indexWidget(testing::cellIndex(table(), 59, column("Remarks"))), field);
        QVERIFY(field->lineEdit()->hasFocus());
        QCOMPARE(screen->edits().value(60, "remarks"), std::optional<QString>("Fine and quick"));
        QCOMPARE(shown(59, "Remarks"), QString("Fine and quick"));
    }

    void theDemoSchoolKeepsSavedRemarks()
    {
        f.stop();
        f.startDemo();
        screen = f.open(new AddExamRemarksScreen);
        awaitPicker(screen);
        QTRY_VERIFY(!screen->presets().isEmpty());
        PickDropdown* cls = screen->picker()->classDrop();
        choose(cls, cls->comboBox()->itemText(0));
        PickDropdown* section = screen->picker()->sectionDrop();
        choose(section, section->comboBox()->itemText(0));
        choose(screen->picker()->examDrop(), screen->picker()->examDrop()->comboBox()->itemText(0));
        QTRY_VERIFY(!screen->picker()->months().empty());
        choose(screen->picker()->monthDrop(), screen->picker()->monthDrop()->comboBox()->itemText(0));
        pressSearch();
        QTRY_VERIFY(screen->rows().has_value() && !screen->rows()->empty());
        type(0, "Remarks", "Kept by the demo");
        pick(0, "Neatness", "Excellent");
        testing::NextLoad reload(screen->searched()->editor());
        pressSave();
        // Read again before the save and after it.
        QTRY_COMPARE(f.sent("GET", "results/remarks").size(), 3);
        QTRY_VERIFY(reload.ended());
        QVERIFY(screen->edits().isEmpty());
        QCOMPARE(shown(0, "Remarks"), QString("Kept by the demo"));
        QCOMPARE(shown(0, "Neatness"), QString("Excellent"));
    }
};

QTEST_MAIN(AddExamRemarksScreenTest)
#include "tst_add_exam_remarks_screen.moc"
