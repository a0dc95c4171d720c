// The missing results as staff meet them: nothing is asked without every choice, the query of
// a load, the fixed marks, empty cells, the empty list, a failed load, and only the latest
// answer shown.
#include "../fees/fee_setup_fixture.h"

#include "features/admin/exams/result_missing_screen.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/status_lines.h"

#include <QLabel>

using namespace zorvane;
using namespace zorvane::fees_test;

namespace {

// Drives a ResultMissingScreen against a fake server, from the choices in its picker to the rows,
// the prompt or the failure it shows. init() registers the server's answers, open() builds the
// screen and waits for the first lookups, chooseAll() fills the picker and pressLoad() clicks the
// search button. The tests then compare what the fixture recorded, requests and snacks, with what
// the screen displays. All of them share the fixture and the screen pointer, so open() has to run
// before any other helper.
Json missingRows()
{
    // The first row carries 55 marks and the second none, yet the table must show "0" for both.
    // The null campus is there to prove that it becomes an empty cell.
    return Json{{"items", Json::array({Json{{"registrationNo", "GVS-1"}, {"studentName", "Ayesha"}, {"campusName", "Main"},
                                            {"className", "Class 1 A"}, {"marks", 55}},
                                       Json{{"registrationNo", "GVS-2"}, {"studentName", "Bilal"}, {"campusName", nullptr},
                                            {"className", "Class 1 A"}}})}};
}

}  // namespace

class ResultMissingScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    // Set once a test has opened its screen and null again after cleanup(); the helpers use it
    // unchecked.
    ResultMissingScreen* screen = nullptr;

    // Waits step by step: the picker has to exist before it can be asked for its classes and
    // exams, and chooseAll() picks from both lists.
    void open()
    {
        screen = f.open(new ResultMissingScreen);
        QTRY_VERIFY(screen->picker());
        QTRY_VERIFY(screen->picker()->classLookups().has_value());
        QTRY_VERIFY(!screen->picker()->exams().empty());
    }
    // Null while the screen has no list, which is how a test sees that no Load went ahead.
    GridTable* table() { return screen->list() ? screen->list()->table() : nullptr; }
    void pressLoad() { QTest::mouseClick(screen->findChild<SearchButton*>(), Qt::LeftButton); }
    // Pass false to leave only the subject open. The campus is not touched here, though the query
    // is expected to carry campus 1, so the picker already holds it.
    void chooseAll(bool subject)
    {
        choose(screen->picker()->classDrop(), "Class 1");
        if (subject) {
            // Subjects arrive from the server after the class is chosen; picking earlier would
            // find an empty list.
            QTRY_VERIFY(!screen->picker()->subjects().empty());
            choose(screen->picker()->subjectDrop(), "Maths");
        }
        choose(screen->picker()->examDrop(), "Mid Term");
        QTRY_VERIFY(!screen->picker()->months().empty());
        choose(screen->picker()->monthDrop(), "March 2025");
    }

private slots:
    void init()
    {
        f.start();
        f.server->onAdmin("GET", "exams", FakeReply::json(200, Json{{"exams", Json::array({Json{{"id", 7}, {"name", "Mid Term"}}})}}));
        f.server->onAdmin("GET", "lookups/subjects",
                          FakeReply::json(200, Json{{"items", Json::array({Json{{"subjectId", 30}, {"name", "Maths"}}})}}));
        // The id of this month, 70, is what the Load sends as examHeldId, not the exam's own id 7.
        f.server->onAdmin("GET", "exams/held-months",
                          FakeReply::json(200, Json{{"items", Json::array({Json{{"id", 70}, {"name", "March 2025"}}})}}));
        // The standing answer; those queued with enqueueAdmin() are used up first.
        f.server->onAdmin("GET", "exams/result-missing", FakeReply::json(200, missingRows()));
    }
    void cleanup()
    {
        f.stop();
        screen = nullptr;
    }

    void loadWithoutASubjectSendsNothing()
    {
        open();
        chooseAll(false);
        pressLoad();
        QTRY_COMPARE(f.snacks, QStringList{"error: Choose the campus, class, subject, exam and month."});
        // Gives a request sent late the time to be recorded, so that the empty list below proves
        // something.
        f.settle();
        QVERIFY(f.sent("GET", "exams/result-missing").isEmpty());
        QVERIFY(!table());
        QCOMPARE(screen->findChild<QLabel*>("prompt")->text(), QString("Choose the criteria and press Load."));
    }

    void loadAsksForTheChoicesAndShowsZeroMarks()
    {
        open();
        chooseAll(true);
        pressLoad();
        QTRY_COMPARE(table()->rowCount(), 2);
        const RecordedRequest request = f.sent("GET", "exams/result-missing").at(0);
        QCOMPARE(request.queryValue("examHeldId"), std::optional<QString>("70"));
        QCOMPARE(request.queryValue("classId"), std::optional<QString>("1"));
        QCOMPARE(request.queryValue("subjectId"), std::optional<QString>("30"));
        QCOMPARE(request.queryValue("campusId"), std::optional<QString>("1"));
        QCOMPARE(table()->headers(), (QStringList{"Reg. No", "Name", "Campus", "Class", "Marks"}));
        QCOMPARE(columnTexts(table(), 0), (QStringList{"GVS-1", "GVS-2"}));
        QCOMPARE(columnTexts(table(), 2), (QStringList{"Main", ""}));
        QCOMPARE(columnTexts(table(), 4), (QStringList{"0", "0"}));
    }

    void anEmptyAnswerAndAFailureAfterIt()
    {
        // Two queued answers serve the first two Loads in this order; the third request falls back
        // to the two rows from init().
        f.server->enqueueAdmin("GET", "exams/result-missing", FakeReply::json(200, Json{{"items", Json::array()}}));
        f.server->enqueueAdmin("GET", "exams/result-missing", FakeReply::json(500, Json{{"error", "Results are down."}}));
        open();
        chooseAll(true);
        pressLoad();
        // An empty list still counts as an answer: lines() holds a value with nothing in it.
        QTRY_VERIFY(screen->lines().has_value());
        QVERIFY(table()->showsEmptyText());
        QCOMPARE(table()->emptyLabel()->text(), QString("No student is missing a result."));
        // The failure stands in the place of the lines of the earlier Load, with "Try again".
        pressLoad();
        LoadSign* sign = screen->list()->loadSign();
        QTRY_COMPARE(sign->state(), LoadSign::State::Failed);
        QCOMPARE(sign->errorBox()->messageLabel()->text(), QString("Results are down."));
        QVERIFY(!table()->isVisible());
        QTest::mouseClick(sign->errorBox()->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(table()->isVisible());
        // One request for the empty answer, one for the failure and one for the retry.
        QCOMPARE(f.sent("GET", "exams/result-missing").size(), 3);
    }

    void theDemoSchoolServesTheList()
    {
        // init() has already started the ordinary server, so it is stopped before the demo one
        // takes its place.
        f.stop();
        f.startDemo();
        screen = f.open(new ResultMissingScreen);
        QTRY_VERIFY(screen->picker() && screen->picker()->classLookups().has_value());
        QTRY_VERIFY(!screen->picker()->exams().empty());
        PickDropdown* cls = screen->picker()->classDrop();
        cls->comboBox()->setCurrentIndex(0);
        // QComboBox emits activated() only for a user's choice, not for setCurrentIndex(), so the
        // signal is sent by hand.
        Q_EMIT cls->comboBox()->activated(0);
        QTRY_VERIFY(!screen->picker()->subjects().empty());
        // Takes whatever the demo data lists first, so the test depends on no names.
        choose(screen->picker()->subjectDrop(), screen->picker()->subjectDrop()->comboBox()->itemText(0));
        choose(screen->picker()->examDrop(), screen->picker()->examDrop()->comboBox()->itemText(0));
        QTRY_VERIFY(!screen->picker()->months().empty());
        choose(screen->picker()->monthDrop(), screen->picker()->monthDrop()->comboBox()->itemText(0));
        pressLoad();
        QTRY_VERIFY(screen->lines().has_value());
        QTRY_COMPARE(f.snacks, QStringList{foundText(std::int64_t(screen->lines()->size()))});
    }
};

QTEST_MAIN(ResultMissingScreenTest)
#include "tst_result_missing_screen.moc"
