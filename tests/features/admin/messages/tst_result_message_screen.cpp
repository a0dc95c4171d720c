// Result messages: the view's query and the server's table as shown, the checks before a view
// and a send, the body of a send (first cells of the ticked rows in ticking order, with the
// campus and exam held the rows were viewed for) and replies that do not have the table's shape.
#include "../attendance/attendance_fixture.h"

#include "shared/admin_ui/criteria_picker.h"
#include "features/admin/messages/result_message_screen.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/status_lines.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

using namespace zorvane;
using namespace zorvane::attendance_test;

namespace {

// The rows mix the kinds of cell a table can bring: text, whole and decimal numbers, and a null
// total. The last roll is the number 7, not text, so a send that ticks it shows how a numeric
// first cell is written in regNos.
Json resultReply()
{
    return Json{{"columns", Json::array({"Roll", "Name", "Total"})},
                {"rows", Json::array({Json::array({"R-1", "Ali", 12}), Json::array({"R-2", "Hina", nullptr}),
                                      Json::array({7, "Omar", 9.5})})}};
}

// Space toggles a focused check box wherever its label ends. QTest::mouseClick aims at the
// widget's centre by default, which on a wide check box can lie outside the part that reacts.
void pressResultKey(QAbstractButton* button)
{
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
}

}  // namespace

class ResultMessageScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    // Set by open() and cleared in cleanup() after the fixture has stopped, so a test must call
    // open() before any other helper here.
    SendResultScreen* screen = nullptr;

    // Classes and exams arrive by request, so both are waited for before a test picks from the
    // drops.
    void open()
    {
        screen = f.open(new SendResultScreen);
        QTRY_VERIFY(screen->picker() && screen->picker()->classLookups().has_value());
        QTRY_VERIFY(!screen->picker()->exams().empty());
    }
    // The campus is left as the screen opened it, which the queries show as campus 1. The months
    // are waited for after the exam is picked and before March is chosen; March stands for held
    // exam 70.
    void chooseAll()
    {
        choose(screen->picker()->classDrop(), "Class 4");
        choose(screen->picker()->sectionDrop(), "A");
        choose(screen->picker()->examDrop(), "Mid Term");
        QTRY_VERIFY(!screen->picker()->months().empty());
        choose(screen->picker()->monthDrop(), "March");
    }
    // Requests are counted from before the click, so the helper works for a second view in the
    // same test and fails if one click sends two. It ends on rows or on a failed load, which lets
    // the misshapen replies use it too.
    void view()
    {
        const auto before = f.sent("GET", "messages/result-table").size();
        QTest::mouseClick(screen->viewButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("GET", "messages/result-table").size(), before + 1);
        QTRY_VERIFY(screen->list()->rows().has_value() || screen->list()->loadSign()->state() == LoadSign::State::Failed);
    }
    // Waits for nothing, since a press may be refused without a request; each test waits for the
    // outcome it expects.
    void pressSend() { QTest::mouseClick(screen->sendButton(), Qt::LeftButton); }

private slots:
    // Qt Test runs this before each test and each data row. These are the default answers; a test
    // that needs another registers it again for the same path.
    void init()
    {
        f.start();
        f.server->onAdmin("GET", "exams", FakeReply::json(200, Json{{"exams", Json::array({Json{{"id", 7}, {"name", "Mid Term"}}})}}));
        // Two months with different ids let a test change the choice after a view and tell from
        // the sent id which one was used: 70 for March, 71 for April.
        f.server->onAdmin("GET", "exams/held-months",
                          FakeReply::json(200, Json{{"items", Json::array({Json{{"id", 70}, {"name", "March"}},
                                                                           Json{{"id", 71}, {"name", "April"}}})}}));
        f.server->onAdmin("GET", "messages/result-table", FakeReply::json(200, resultReply()));
        f.server->onAdmin("POST", "messages/result", FakeReply::json(200, Json{{"message", ""}}));
    }
    void cleanup()
    {
        f.stop();
        screen = nullptr;
    }

    // Viewed for Main and March without positions; then April, City and positions are
    // chosen. The send names Main and March (what the rows are), and the position, remark
    // and save choices as they stand at the send.
    void viewThenSend()
    {
        open();
        QVERIFY(!screen->sendButton()->isVisible());
        QVERIFY(!screen->sendExtras()->isVisible());
        QCOMPARE(screen->table()->emptyLabel()->text(), QString("Choose the criteria and press View."));
        chooseAll();
        view();
        // The whole list is compared, so an extra, missing or reordered parameter fails as well as
        // a wrong value.
        QCOMPARE(f.sent("GET", "messages/result-table").at(0).queryPairs(), (QList<QPair<QString, QString>>{
                            {"campusId", "1"}, {"classId", "4"}, {"sectionId", "1"}, {"examHeldId", "70"}, {"showPosition", "false"}}));
        QTRY_COMPARE(f.snacks, QStringList{"3 results."});
        QCOMPARE(screen->table()->headers(), (QStringList{"Roll", "Name", "Total"}));
        QCOMPARE(columnTexts(screen->table(), 2), (QStringList{"12", "", "9.5"}));
        QVERIFY(screen->sendButton()->isVisible());
        QVERIFY(screen->sendExtras()->isVisible());

        // From here the picker disagrees with the rows on show. A body built from the picker would
        // carry exam 71; the one expected below still has campus 1 and exam 70.
        choose(screen->picker()->monthDrop(), "April");
        choose(screen->picker()->campusDrop(), "City");
        pressResultKey(screen->positionBox());
        pressResultKey(screen->saveBox());
        QTest::keyClicks(screen->remarkField()->lineEdit(), "  Well done ");
        // Ticked bottom row first, so ticking order differs from row order: row 2 gives "7" and
        // row 0 gives "R-1", in that order.
        tick(screen->table(), 2);
        tick(screen->table(), 0);
        pressSend();
        QTRY_COMPARE(f.sent("POST", "messages/result").size(), 1);
        // Compared as text, which also fixes the order of the keys, the ids as bare numbers, the
        // roll 7 as a quoted string and the remark without its outer spaces.
        QCOMPARE(bodyText(f.sent("POST", "messages/result").at(0)),
                 QString(R"({"campusId":1,"examHeldId":70,"regNos":["7","R-1"],"remarks":"Well done","showPosition":true,"save":true})"));
        QTRY_COMPARE(f.snacks.last(), QString("Messages sent successfully."));
        // A send that succeeds keeps the ticks and the rows.
        QCOMPARE(screen->list()->tickedRows(), (QList<int>{2, 0}));
        QCOMPARE(screen->table()->rowCount(), 3);
    }

    // Viewed again, the rows come under the columns the school names for them now.
    void eachViewShowsTheColumnsItWasAnsweredWith()
    {
        open();
        chooseAll();
        view();
        QTRY_COMPARE(screen->table()->rowCount(), 3);
        QCOMPARE(screen->table()->headers(), (QStringList{"Roll", "Name", "Total"}));
        f.server->enqueueAdmin("GET", "messages/result-table",
                               FakeReply::json(200, Json{{"columns", Json::array({"Roll", "Science"})},
                                                         {"rows", Json::array({Json::array({"R-1", 40})})}}));
        view();
        // The count falling from 3 to 1 shows that the second answer is on the table, so the
        // headers read next are not the first view's.
        QTRY_COMPARE(screen->table()->rowCount(), 1);
        QCOMPARE(screen->table()->headers(), (QStringList{"Roll", "Science"}));
        QCOMPARE(columnTexts(screen->table(), 1), (QStringList{"40"}));
    }

    void theChecks()
    {
        open();
        // Class and section are picked but no exam, so the view is refused for the exam alone.
        choose(screen->picker()->classDrop(), "Class 4");
        choose(screen->picker()->sectionDrop(), "A");
        QTest::mouseClick(screen->viewButton(), Qt::LeftButton);
        QTRY_COMPARE(f.snacks, QStringList{"error: Please select campus, class, section and exam before continue"});
        chooseAll();
        view();
        pressSend();
        QTRY_COMPARE(f.snacks.last(), QString("error: Please select at least one student before continue"));
        tickAll(screen->table());
        view();  // a view empties the ticks, even when the same rows come back
        QVERIFY(screen->list()->tickedRows().isEmpty());
        pressSend();
        QTRY_COMPARE(f.snacks.last(), QString("error: Please select at least one student before continue"));
        // A request that should not exist cannot be waited for. Without this pause the next check
        // could pass merely because a POST had not arrived yet.
        f.settle();
        QVERIFY(f.sentWith("POST").isEmpty());
    }

    // The reply has columns but no "rows" key. That counts as a table without results, unlike a
    // "rows" of the wrong type, which fails the view.
    void anEmptyTableHidesTheSend()
    {
        f.server->onAdmin("GET", "messages/result-table", FakeReply::json(200, Json{{"columns", Json::array({"Roll"})}}));
        open();
        chooseAll();
        view();
        QTRY_COMPARE(f.snacks, QStringList{"No Result found."});
        QCOMPARE(screen->table()->emptyLabel()->text(), QString("No Result found."));
        QVERIFY(!screen->sendButton()->isVisible());
        QVERIFY(!screen->sendExtras()->isVisible());
    }

    // A reply without the table's shape fails the view with the generic text and "Try again"
    // in place of the rows, and nothing is left to send.
    void aMisshapenReplyFails_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("columns not a list") << QByteArray(R"({"columns":"Roll","rows":[]})");
        QTest::newRow("rows not a list") << QByteArray(R"({"columns":[],"rows":{}})");
        // The first row is sound and only the second is not, so this case shows that one bad row
        // fails the whole reply instead of leaving R-9 on show.
        QTest::newRow("a row not a list") << QByteArray(R"({"columns":["Roll"],"rows":[["R-9"],"R-10"]})");
    }
    void aMisshapenReplyFails()
    {
        QFETCH(QByteArray, reply);
        open();
        chooseAll();
        view();
        // A good view and a tick come first, so that the failed view has rows, a tick and a
        // visible Send to take away.
        QTRY_COMPARE(f.snacks, QStringList{"3 results."});
        tick(screen->table(), 1);
        f.server->onAdmin("GET", "messages/result-table", FakeReply::json(200, reply));
        view();
        LoadSign* sign = screen->list()->loadSign();
        QTRY_COMPARE(sign->state(), LoadSign::State::Failed);
        QCOMPARE(sign->errorBox()->messageLabel()->text(), QString("Something went wrong. Please try again."));
        QVERIFY(sign->errorBox()->retryButton()->isVisible());
        QVERIFY(!screen->table()->isVisible());
        QVERIFY(screen->list()->ticked().empty());
        QVERIFY(!screen->sendButton()->isVisible());
    }

    void aRefusedSendSaysWhy()
    {
        f.server->onAdmin("POST", "messages/result", FakeReply::json(422, Json{{"error", "Results are not locked."}}));
        open();
        chooseAll();
        view();
        tick(screen->table(), 0);
        pressSend();
        QTRY_COMPARE(f.snacks.last(), QString("error: Results are not locked."));
        // Waited for, so the test does not depend on whether the snack or the button comes first.
        // The tick on row 0 stays, ready for another try.
        QTRY_VERIFY(screen->sendButton()->isEnabled());
        QCOMPARE(screen->list()->tickedRows(), QList<int>{0});
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its generated moc code has to be included
// here, after the class.
QTEST_MAIN(ResultMessageScreenTest)
#include "tst_result_message_screen.moc"
