// One student's result as staff meet it: the look-up asked for the trimmed number, the
// marks and totals as loaded, "Add Exam Remarks" ticked exactly when remarks are stored,
// the save's body with and without remarks, what another user corrected meanwhile kept, an
// unreadable mark stopping the save, the save going for the loaded exam held, a failed
// search, and the demo school's stored remarks.
#include "results_fixture.h"
#include "support/table_keys.h"

#include "fake_server/demo/roster.h"
#include "features/admin/exams/edit_student_results_screen.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/save_merge.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/searched_record.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/unsaved_edits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

using namespace zorvane;
using namespace zorvane::results_test;

namespace {

// The three results cover the states a mark can have: Maths has a number, English is absent with
// no mark, and Art has neither. The totals come as a number, a text and null on purpose, so the
// screen has to read all three forms.
Json resultReply(const std::optional<Json>& remark)
{
    Json reply{{"admissionId", 9},
               {"registrationNo", "GVS-9"},
               {"name", "Ayesha"},
               {"results", Json::array({Json{{"id", 91}, {"subject", "Maths"}, {"marks", 45}, {"absent", false}, {"totalMarks", 100.0}},
                                        Json{{"id", 92}, {"subject", "English"}, {"marks", nullptr}, {"absent", true}, {"totalMarks", "12.5"}},
                                        Json{{"id", 93}, {"subject", "Art"}, {"marks", nullptr}, {"absent", false}, {"totalMarks", nullptr}}})}};
    // Without a remark the key is left out altogether rather than sent as null; its presence is
    // what the tests tie to a ticked box.
    if (remark)
        reply["remark"] = *remark;
    return reply;
}

// "Outstanding" is not among the presets scripted in init(), "discpline" is null, and five of the
// ten keys beside "remarks" are not there at all, so one reply exercises an unlisted text, a null
// and missing keys.
Json storedRemark()
{
    return Json{{"attendance", "40/42"}, {"confid", "Outstanding"}, {"coTeamWork", "Good"}, {"discpline", nullptr},
                {"remarks", "Works hard"}};
}

}  // namespace

// A test scripts the server, opens the screen, calls search(), edits cells and presses Save, then
// compares the recorded requests. A save that goes through reads the result twice more, once
// before the PUT and once after it, so one search and one save make three GETs. Tests wait for
// that third GET and for Save to be enabled before they edit again.
class EditStudentResultsScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    // Set by open() or by the demo test itself, and cleared in cleanup(), so the helpers below
    // work only once a screen is open.
    EditStudentResultsScreen* screen = nullptr;

    void open()
    {
        screen = f.open(new EditStudentResultsScreen);
        awaitPicker(screen);
    }
    GridTable* table() { return screen->findChild<GridTable*>(); }
    AppTextField* regNo() { return screen->findChild<AppTextField*>("regNo"); }
    // Takes the first check box found on the screen, so a second one added there could be picked
    // up instead.
    QCheckBox* addRemarks() { return screen->findChild<QCheckBox*>(); }
    // Only clicks and does not wait, which suits the tests that expect no request or a failed one;
    // search() adds the waiting.
    void pressSearch() { QTest::mouseClick(screen->findChild<SearchButton*>(), Qt::LeftButton); }
    void pressSave() { QTest::mouseClick(buttonOf(screen, "Save"), Qt::LeftButton); }
    // Waits for a result, so it fits only searches that should succeed. The default number carries
    // spaces to show that they are trimmed. The keys go in after whatever the field already holds,
    // so a second call on the same screen would join two numbers; a repeated search uses
    // pressSearch() instead.
    void search(const QString& number = "  GVS-9 ")
    {
        chooseSheet(screen->picker(), "");
        QTest::keyClicks(regNo()->lineEdit(), number);
        pressSearch();
        QTRY_VERIFY(screen->result().has_value());
        f.forgetFound();
    }
    // A subject's marks field, opened by Return on its cell.
    AppTextField* marks(int row) { return testing::openField(table(), row, 1); }
    // Column 1 holds the marks, between the subject in column 0 and the total in column 2.
    void type(int row, const QString& text) { QVERIFY(testing::typeIntoCell(table(), row, 1, text)); }
    // Fields are found by their label inside the remarks block, also while the block is hidden.
    // Some are text fields and some combo boxes, so callers cast the result to the kind they
    // expect.
    QWidget* remarkField(const QString& label) { return screen->findChild<QWidget*>("remarkFields")->findChild<QWidget*>(label); }

private slots:
    void init()
    {
        f.start();
        scriptCriteria(f);
        // Two presets, so a remark's combo box has two options until a stored text outside them
        // adds a third.
        f.server->onAdmin("GET", "lookups/remark-presets",
                          FakeReply::json(200, Json{{"items", Json::array({Json{{"text", "Excellent"}}, Json{{"text", "Good"}}})}}));
        f.server->onAdmin("GET", "results/student", FakeReply::json(200, resultReply(std::nullopt)));
        // The reply has an "error" key although the status is 200; the tests expect this to count
        // as a successful save.
        f.server->onAdmin("PUT", "results/student", FakeReply::json(200, Json{{"error", "ok"}}));
    }
    void cleanup()
    {
        f.stop();
        screen = nullptr;
    }

    void searchWithoutANumberSendsNothing()
    {
        open();
        chooseSheet(screen->picker(), "");
        // Spaces alone trim to nothing and must be refused like an empty field. search() cannot be
        // used here, as it would wait for a result that never comes.
        QTest::keyClicks(regNo()->lineEdit(), "   ");
        pressSearch();
        QTRY_COMPARE(f.snacks, QStringList{"error: Choose the campus, exam, month and enter the registration no."});
        f.settle();
        QVERIFY(f.sent("GET", "results/student").isEmpty());
    }

    void theResultShowsAsLoaded()
    {
        open();
        search();
        const RecordedRequest request = f.sent("GET", "results/student").at(0);
        QCOMPARE(request.queryValue("examHeldId"), std::optional<QString>("70"));
        QCOMPARE(request.queryValue("regNo"), std::optional<QString>("GVS-9"));
        QCOMPARE(request.queryValue("campusId"), std::optional<QString>("1"));
        QList<QString> titles;
        for (auto* card : screen->findChildren<SectionCard*>())
            titles << card->titleLabel()->text();
        QVERIFY(titles.contains("GVS-9 - Ayesha"));
        QCOMPARE(columnTexts(table(), 0), (QStringList{"Maths", "English", "Art"}));
        // 100.0 loses its decimals, the text "12.5" shows as it is, and a null total leaves the
        // cell empty.
        QCOMPARE(columnTexts(table(), 2), (QStringList{"100", "12.5", ""}));
        QCOMPARE(marks(0)->text(), QString("45"));
        QCOMPARE(marks(0)->lineEdit()->accessibleName(), QString("Marks, Maths"));
        // Absence is shown as the letter A in the marks cell, and the same letter typed there
        // marks a student absent.
        QCOMPARE(marks(1)->text(), QString("A"));
        QCOMPARE(marks(2)->text(), QString(""));
        QVERIFY(!addRemarks()->isChecked());
        QVERIFY(!screen->findChild<QWidget*>("remarkFields")->isVisible());
    }

    // Without stored remarks nothing of them goes out; ticked, all eleven keys go in table
    // order, "" where empty, texts as typed.
    void theBodyWithAndWithoutRemarks()
    {
        open();
        search();
        // The three edits cover what a cell may hold: 47.5 with spaces goes out as a number,
        // clearing English takes back its absence and leaves result 92 out of the body, and a
        // small "a" with spaces marks Art absent.
        type(0, " 47.5 ");
        type(1, "");
        type(2, " a ");
        pressSave();
        QTRY_COMPARE(f.sent("PUT", "results/student").size(), 1);
        QCOMPARE(bodyText(f.sent("PUT", "results/student").at(0)),
                 QString(R"({"admissionId":9,"examHeldId":70,"marks":[{"resultId":91,"marks":47.5},{"resultId":93,"absent":true}]})"));
        QTRY_VERIFY(f.snacks.contains("Result records modified successfully."));
        // Read again before the save and after it.
        QTRY_COMPARE(f.sent("GET", "results/student").size(), 3);
        // The scripted GET still gives the first result, so the reload puts back Maths 45 and
        // English absent. That is why the second body below has 45.0 and 92 absent instead of the
        // marks typed above.
        QTRY_VERIFY(buttonOf(screen, "Save")->isEnabled());

        QTest::keyClick(addRemarks(), Qt::Key_Space);
        QVERIFY(screen->findChild<QWidget*>("remarkFields")->isVisible());
        auto* remarks = qobject_cast<AppTextField*>(remarkField("Remarks"));
        QVERIFY(remarks);
        QTest::keyClicks(remarks->lineEdit(), " Tidy ");
        pressSave();
        QTRY_COMPARE(f.sent("PUT", "results/student").size(), 2);
        // Compared as text, so the order of the keys and the form 45.0 count too. Unlike marks,
        // the remark keeps its outer spaces.
        QCOMPARE(bodyText(f.sent("PUT", "results/student").at(1)),
                 QString(R"({"admissionId":9,"examHeldId":70,"marks":[{"resultId":91,"marks":45.0},{"resultId":92,"absent":true}],)"
                         R"("remarks":{"attendance":"","confid":"","coTeamWork":"","discpline":"","manners":"","neatness":"",)"
                         R"("oralExp":"","phyFit":"","punctuality":"","socBeh":"","remarks":" Tidy "}})"));
    }

    void storedRemarksTickTheBox()
    {
        // Replaces the reply from init(), so it has to be set before the search.
        f.server->onAdmin("GET", "results/student", FakeReply::json(200, resultReply(storedRemark())));
        open();
        search();
        QVERIFY(addRemarks()->isChecked());
        QVERIFY(screen->findChild<QWidget*>("remarkFields")->isVisible());
        QCOMPARE(qobject_cast<AppTextField*>(remarkField("Attendance"))->text(), QString("40/42"));
        // The field reads "Confidence" here; a stored text outside the presets is its last option.
        auto* confidence = qobject_cast<QComboBox*>(remarkField("Confidence"));
        QVERIFY(confidence);
        QCOMPARE(confidence->count(), 3);
        QCOMPARE(confidence->itemText(2), QString("Outstanding"));
        QCOMPARE(confidence->currentText(), QString("Outstanding"));
        // A null remark selects nothing, and the save below sends it as "".
        QCOMPARE(qobject_cast<QComboBox*>(remarkField("Discpline"))->currentIndex(), -1);
        auto* teamwork = qobject_cast<QComboBox*>(remarkField("Co. Teamwork"));
        teamwork->setCurrentIndex(0);
        // QComboBox does not emit activated when the index is set from code, so it is emitted by
        // hand to stand for a user's pick.
        Q_EMIT teamwork->activated(0);
        // The exam held of the loaded result goes out even after the picker moved on.
        chooseSheet(screen->picker(), "", "", "April 2025");
        pressSave();
        QTRY_COMPARE(f.sent("PUT", "results/student").size(), 1);
        QCOMPARE(bodyText(f.sent("PUT", "results/student").at(0)),
                 QString(R"({"admissionId":9,"examHeldId":70,"marks":[{"resultId":91,"marks":45.0},{"resultId":92,"absent":true}],)"
                         R"("remarks":{"attendance":"40/42","confid":"Outstanding","coTeamWork":"Excellent","discpline":"",)"
                         R"("manners":"","neatness":"","oralExp":"","phyFit":"","punctuality":"","socBeh":"","remarks":"Works hard"}})"));
        // Unticked, the remarks stay out.
        QTRY_COMPARE(f.sent("GET", "results/student").size(), 3);
        QTRY_VERIFY(buttonOf(screen, "Save")->isEnabled());
        // The server still returns the stored remark, so the reload leaves the box ticked and the
        // next key press unticks it.
        QVERIFY(addRemarks()->isChecked());
        QTest::keyClick(addRemarks(), Qt::Key_Space);
        pressSave();
        QTRY_COMPARE(f.sent("PUT", "results/student").size(), 2);
        QVERIFY(!f.sent("PUT", "results/student").at(1).json().contains("remarks"));
    }

    // Another user corrected Art and the remarks after the result was read here; this user
    // changes Maths only: Art and the remarks go back as the other user left them.
    void anotherUsersSubjectStays()
    {
        open();
        search();
        Json theirs = resultReply(storedRemark());
        theirs["results"][2]["marks"] = 30;
        // Queued after the search, so it answers the read that comes before the save; the result
        // on the screen is still the older one.
        f.server->enqueueAdmin("GET", "results/student", FakeReply::json(200, theirs));
        type(0, "47");
        pressSave();
        QTRY_COMPARE(f.sent("PUT", "results/student").size(), 1);
        // Maths takes 47 from this user, Art takes 30 from the other, and English is the same in
        // both. The remarks go out although the box was not ticked when the result was first read
        // here.
        QCOMPARE(bodyText(f.sent("PUT", "results/student").at(0)),
                 QString(R"({"admissionId":9,"examHeldId":70,"marks":[{"resultId":91,"marks":47.0},{"resultId":92,"absent":true},)"
                         R"({"resultId":93,"marks":30.0}],)"
                         R"("remarks":{"attendance":"40/42","confid":"Outstanding","coTeamWork":"Good","discpline":"",)"
                         R"("manners":"","neatness":"","oralExp":"","phyFit":"","punctuality":"","socBeh":"","remarks":"Works hard"}})"));
        QVERIFY(!f.window->findChild<SaveConflictDialog*>());
    }

    void anUnreadableMarkStopsTheSave()
    {
        open();
        search();
        // A valid edit beside the bad one shows that one unreadable mark holds back the whole
        // save, not just its own line.
        type(0, "50");
        type(2, "7x");
        pressSave();
        QTRY_COMPARE(f.snacks, QStringList{"error: Enter a valid Number."});
        QTRY_COMPARE(marks(2)->errorText(), std::optional<QString>("Enter a valid Number."));
        QCOMPARE(marks(0)->errorText(), std::nullopt);
        f.settle();
        QVERIFY(f.sent("PUT", "results/student").isEmpty());
        QCOMPARE(marks(2)->text(), QString("7x"));
    }

    // A student without results still has remarks to keep: the card opens with the empty
    // text and the remarks save.
    void aReplyWithoutResultsOpensTheCard_data()
    {
        QTest::addColumn<QString>("body");
        // A missing list and a null one must both count as no results, not as a failed search.
        QTest::newRow("no results key") << R"({"admissionId":9,"registrationNo":"GVS-9","name":"Ayesha","remark":{"remarks":"Kind"}})";
        QTest::newRow("results null")
            << R"({"admissionId":9,"registrationNo":"GVS-9","name":"Ayesha","results":null,"remark":{"remarks":"Kind"}})";
    }
    void aReplyWithoutResultsOpensTheCard()
    {
        QFETCH(QString, body);
        f.server->onAdmin("GET", "results/student", FakeReply::json(200, Json::parse(body.toStdString())));
        open();
        search();
        QCOMPARE(table()->rowCount(), 0);
        QVERIFY(table()->showsEmptyText());
        QCOMPARE(table()->emptyLabel()->text(), QString("No result entered for this exam."));
        QVERIFY(!screen->findChild<ChoiceFailure*>("presetsError")->failed());
        QVERIFY(addRemarks()->isChecked());
        auto* remarks = qobject_cast<AppTextField*>(remarkField("Remarks"));
        QVERIFY(remarks);
        QCOMPARE(remarks->text(), QString("Kind"));
        // Selected first so that the typing replaces "Kind" instead of adding to it.
        remarks->lineEdit()->selectAll();
        QTest::keyClicks(remarks->lineEdit(), "Kind and tidy");
        pressSave();
        QTRY_COMPARE(f.sent("PUT", "results/student").size(), 1);
        const Json sent = f.sent("PUT", "results/student").at(0).json();
        // The list of marks is sent empty rather than left out.
        QCOMPARE(sent["marks"], Json::array());
        QCOMPARE(sent["remarks"]["remarks"], Json("Kind and tidy"));
    }

    void aFailedSearchShowsNoResult_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("refused") << 404 << R"({"error":"No student has this registration number."})"
                                 << "No student has this registration number.";
        // A 200 reply of the wrong shape fails like a refused one, but shows the general message
        // because it has no error text of its own.
        QTest::newRow("results not a list") << 200 << R"({"admissionId":9,"results":{"id":1}})"
                                            << "Something went wrong. Please try again.";
        QTest::newRow("a result not an object") << 200 << R"({"admissionId":9,"results":[1]})"
                                                << "Something went wrong. Please try again.";
    }
    void aFailedSearchShowsNoResult()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, message);
        open();
        // A good search comes first, so the checks at the end prove that the earlier result and
        // its Save button go away.
        search();
        f.server->enqueueAdmin("GET", "results/student", FakeReply::json(status, Json::parse(body.toStdString())));
        pressSearch();
        LoadSign* sign = screen->searched()->sign();
        QTRY_COMPARE(sign->state(), LoadSign::State::Failed);
        QCOMPARE(sign->errorBox()->messageLabel()->text(), message);
        QVERIFY(!screen->result().has_value());
        QVERIFY(!buttonOf(screen, "Save")->isVisible());
    }

    void theDemoSchoolsStudentHasRemarks()
    {
        // init() has already started the ordinary fixture, so it is stopped before the demo school
        // starts.
        f.stop();
        f.startDemo();
        screen = f.open(new EditStudentResultsScreen);
        awaitPicker(screen);
        // Exam and month are taken by position, and the months are awaited because they arrive
        // only after an exam is chosen.
        choose(screen->picker()->examDrop(), screen->picker()->examDrop()->comboBox()->itemText(0));
        QTRY_VERIFY(!screen->picker()->months().empty());
        choose(screen->picker()->monthDrop(), screen->picker()->monthDrop()->comboBox()->itemText(0));
        QTest::keyClicks(regNo()->lineEdit(), QString::fromUtf8(demo::studentList().first().registrationNo));
        pressSearch();
        QTRY_VERIFY(screen->result().has_value());
        QVERIFY(addRemarks()->isChecked());
        auto* remarks = qobject_cast<AppTextField*>(remarkField("Remarks"));
        remarks->setText(QString());
        QTest::keyClicks(remarks->lineEdit(), "Kept");
        type(0, "A");
        pressSave();
        // Unlike the fixed replies of the other tests, the read after the save has to bring back
        // what was saved, so "Kept" and "A" must still stand after the third GET.
        QTRY_COMPARE(f.sent("GET", "results/student").size(), 3);
        QTRY_VERIFY(buttonOf(screen, "Save")->isEnabled());
        QCOMPARE(qobject_cast<AppTextField*>(remarkField("Remarks"))->text(), QString("Kept"));
        QCOMPARE(marks(0)->text(), QString("A"));
    }
};

// Supplies main() and runs each private slot as a test, with init() and cleanup() around every one
// and every data row. The .moc include is needed because the Q_OBJECT class is declared in this
// .cpp file.
QTEST_MAIN(EditStudentResultsScreenTest)
#include "tst_edit_student_results_screen.moc"
