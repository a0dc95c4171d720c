// Academic sessions as the office meets them: the list with its dashed dates and current
// box, adding a session (dates or none, the current flag, the errors under their fields), and
// making another session current after the question.
#include "features/admin/fees/fee_setup_fixture.h"
#include "features/admin/settings/sessions_screen.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/fake_picker.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_fields.h"
#include "shared/admin_ui/record_form.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/status_lines.h"

#include <QCheckBox>
#include <QTableView>
#include <QLabel>
#include <QProgressBar>
#include <QtTest>

using namespace zorvane;
using namespace zorvane::fees_test;
using namespace zorvane::testing;

namespace {

// The dates are taken as JSON so that a row can also carry a null or a text that is no date.
Json sessionRow(int id, const char* year, Json from, Json to, bool current)
{
    return Json{{"id", id}, {"financialYearId", year}, {"fromDate", std::move(from)}, {"toDate", std::move(to)},
                {"isCurrent", current}};
}

Json sessionList()
{
    // The rows differ in their dates: plain days, a day with a time behind it, and a null beside
    // an unreadable text. Ids run one ahead of row numbers, so row 1 is session 2.
    return Json{{"items", Json::array({sessionRow(1, "2024-2025", "2024-04-01", "2025-03-31", true),
                                       sessionRow(2, "2025-2026", "2025-04-01T00:00:00", "2026-03-31", false),
                                       sessionRow(3, "draft", nullptr, "not a date", false)})}};
}

}  // namespace

// Each test opens the real screen on a fake server that lists three sessions, the first of them
// current. Dates go in through the fake picker and ticks through the keyboard, and the requests
// sent are then compared. The stored list does not change after a PUT or POST, except in the demo
// school, so most tests prove a reload by counting the reads.
class SessionsScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    std::shared_ptr<FakePicker> picker;
    SessionsScreen* screen = nullptr;

    GridTable* table() const { return screen->findChild<GridTable*>(); }
    QPushButton* saveButton() const { return f.find<QPushButton>("save"); }
    // Found by its label, while the date boxes are found by their key in the record.
    QCheckBox* currentBox() const { return f.find<QCheckBox>("Mark As Current Session"); }
    DateBox* dateBox(const char* name) const { return screen->form()->fields()->dateBox(name); }

    void open()
    {
        screen = f.open(new SessionsScreen);
        // The rows have no value until a first load succeeds, so this is not for tests in which
        // that load fails.
        QTRY_VERIFY(screen->rows().has_value());
    }

    // A row's "Current" tick, as the table paints it.
    QModelIndex rowTick(int row) const { return table()->table()->tableView()->model()->index(row, 4); }
    // The tick is read from the model because it is a painted cell and not a check box widget that
    // could be looked up.
    bool rowTicked(int row) const
    {
        return rowTick(row).data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
    }
    // Space on a row's "Current" tick, as a user tabbing through the table presses it.
    void pressRow(int row) const
    {
        // The key goes to the view's current cell, so focus and current cell are set before it is
        // pressed. Nothing is awaited here: the caller waits for whatever should follow.
        QTableView* view = table()->table()->tableView();
        view->setFocus();
        view->setCurrentIndex(rowTick(row));
        QTest::keyClick(view, Qt::Key_Space);
    }


    void pickDate(const char* name, QDate date)
    {
        // The click makes the fake picker ready to answer, and the answer then plays the user's
        // choice.
        QTest::mouseClick(dateBox(name)->box(), Qt::LeftButton);
        QVERIFY(picker->answerDate);
        picker->answerDate(date);
    }

private slots:

    void init()
    {
        f.start();
        picker = FakePicker::install();
        f.server->onAdmin("GET", "sessions", FakeReply::json(200, sessionList()));
        f.server->onAdmin("POST", "sessions", FakeReply::json(200, Json{{"message", "Added."}}));
        // Matched by prefix, so the change is answered whichever session's id stands in the path.
        f.server->onPrefix("PUT", "/api/admin/sessions/", FakeReply::json(200, Json::object()));
    }

    void cleanup()
    {
        // Runs after each test, failed or not; null takes the fake picker out again.
        f.stop();
        DateTimePicker::install(nullptr);
        screen = nullptr;
    }

    void listShowsDashedDatesAndTheCurrentBox()
    {
        open();
        QCOMPARE(table()->headers(), QStringList({"S.No", "Id", "Start", "End", "Current"}));
        QCOMPARE(columnTexts(table(), 0), QStringList({"1", "2", "3"}));
        QCOMPARE(columnTexts(table(), 1), QStringList({"2024-2025", "2025-2026", "draft"}));
        // The time in "2025-04-01T00:00:00" is dropped and the day reads 01-04-2025. The null and
        // the text that is no date both give an empty cell.
        QCOMPARE(columnTexts(table(), 2), QStringList({"01-04-2024", "01-04-2025", ""}));
        QCOMPARE(columnTexts(table(), 3), QStringList({"31-03-2025", "31-03-2026", ""}));
        QVERIFY(rowTicked(0));
        QVERIFY(!rowTicked(1));
        QVERIFY(!screen->findChild<QProgressBar*>()->isVisibleTo(screen));
    }

    // A failed first load is said in the list's place; a failed later one above the cards,
    // until a load succeeds.
    void failedLoadsAreSaidUntilOneSucceeds()
    {
        // A queued reply is used once, before the standing one. The first load therefore fails and
        // "Try again" gets the normal list.
        f.server->enqueueAdmin("GET", "sessions", FakeReply::json(500, Json{{"error", "Sessions are locked."}}));
        screen = f.open(new SessionsScreen);
        auto* sign = screen->findChild<LoadSign*>();
        QTRY_COMPARE(sign->state(), LoadSign::State::Failed);
        QCOMPARE(sign->errorBox()->messageLabel()->text(), QString("Sessions are locked."));
        QVERIFY(!screen->findChild<QProgressBar*>()->isVisibleTo(screen));
        QVERIFY(!table()->isVisibleTo(screen));
        QTest::mouseClick(sign->errorBox()->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(table()->isVisibleTo(screen));

        // Queued for the reload that follows a save. The save itself succeeds and the read after
        // it fails, so the old rows stay in view with the error above them.
        f.server->enqueueAdmin("GET", "sessions", FakeReply::json(500, Json{{"error", "Sessions are locked."}}));
        QLabel* error = screen->list()->errorLabel();
        QTest::mouseClick(f.find<QPushButton>("save"), Qt::LeftButton);
        QTRY_COMPARE(error->text(), QString("Sessions are locked."));
        QVERIFY(error->isVisibleTo(screen));
        QVERIFY(table()->isVisibleTo(screen));
        // The queued failure is used up, so the reload after this second save succeeds and the
        // error goes away.
        QTest::mouseClick(f.find<QPushButton>("save"), Qt::LeftButton);
        QTRY_VERIFY(!error->isVisibleTo(screen));
    }

    void saveSendsTheDatesAndTheFlag_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<bool>("current");
        QTest::addColumn<QString>("body");
        // A date left out is sent as an empty text, so both keys are in the body in each case.
        QTest::newRow("no dates") << QDate() << QDate() << false << R"({"fromDate":"","toDate":"","current":false})";
        QTest::newRow("both dates, current") << QDate(2026, 4, 1) << QDate(2027, 3, 31) << true
                                             << R"({"fromDate":"2026-04-01","toDate":"2027-03-31","current":true})";
        QTest::newRow("only the start") << QDate(2026, 4, 1) << QDate() << false
                                        << R"({"fromDate":"2026-04-01","toDate":"","current":false})";
    }
    void saveSendsTheDatesAndTheFlag()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(bool, current);
        QFETCH(QString, body);
        open();
        // An invalid QDate in the data means the box is left alone and the picker is never opened.
        if (from.isValid())
            pickDate("fromDate", from);
        if (to.isValid())
            pickDate("toDate", to);
        if (current)
            toggle(currentBox());
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("POST", "sessions").size(), 1);
        // The comparison as text fixes the key order and shows that the flag is a real boolean.
        QCOMPARE(bodyText(f.sent("POST", "sessions").first()), body);
        QTRY_COMPARE(f.snacks, QStringList{"Information added to database successfully."});
        // The form is empty again and the list is loaded anew.
        QTRY_COMPARE(f.sent("GET", "sessions").size(), 2);
        QVERIFY(dateBox("fromDate")->box()->text().isEmpty());
        QVERIFY(dateBox("toDate")->box()->text().isEmpty());
        QVERIFY(!currentBox()->isChecked());
    }

    void refusedSaveShowsTheErrorsUnderTheirFieldsAndKeepsTheForm()
    {
        f.server->onAdmin("POST", "sessions",
                          FakeReply::json(422, Json{{"message", "Check the dates."},
                                                    {"errors", {{"toDate", {"Choose a later end."}},
                                                                {"fromDate", {"Choose a start."}}}}}));
        open();
        pickDate("toDate", QDate(2026, 3, 31));
        toggle(currentBox());
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        RecordFields* fields = screen->form()->fields();
        // The line may not exist before the reply arrives, so the pointer is tested along with its
        // visibility on each try.
        QTRY_VERIFY(fields->errorLine("toDate") && fields->errorLine("toDate")->isVisibleTo(screen));
        QCOMPARE(fields->errorLine("toDate")->text(), QString("Choose a later end."));
        QCOMPARE(fields->errorLine("fromDate")->text(), QString("Choose a start."));
        QTRY_COMPARE(f.snacks.size(), 1);
        QVERIFY(f.snacks.first().startsWith("error: "));
        // What was entered must still be there after a refusal, and the single read of the list
        // shows that nothing was reloaded.
        QCOMPARE(dateBox("toDate")->value(), QDate(2026, 3, 31));
        QVERIFY(currentBox()->isChecked());
        QCOMPARE(f.sent("GET", "sessions").size(), 1);
        QVERIFY(saveButton()->isEnabled());
    }

    void saveCannotBeSentTwice()
    {
        // Without the delay the reply could come before the second click, and the button would be
        // enabled again.
        f.server->onAdmin("POST", "sessions", FakeReply::json(200, Json::object()).withDelay(200));
        open();
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!saveButton()->isEnabled());
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QTRY_VERIFY(saveButton()->isEnabled());
        // Counted after the button is back, so a second request from the extra click would have
        // shown up by now.
        QCOMPARE(f.sent("POST", "sessions").size(), 1);
    }

    void theCurrentSessionsBoxDoesNothing()
    {
        open();
        // Row 0 is already the current session, so there is nothing to ask or to send.
        pressRow(0);
        // Gives a question the chance to open; without it the check below could pass simply by
        // being too early.
        QCoreApplication::processEvents();
        QVERIFY(!f.window->findChild<ConfirmPrompt*>());
        QVERIFY(rowTicked(0));
        QCOMPARE(f.sentWith("PUT").size(), 0);
    }

    void anotherSessionIsMadeCurrentAfterTheQuestion()
    {
        open();
        pressRow(1);
        ConfirmPrompt* prompt = nullptr;
        // The search is repeated until the question appears, and the last result is kept for the
        // lines below. The inner brackets mark the assignment as intended.
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()));
        QCOMPARE(prompt->titleLabel()->text(), QString("Are You Sure To Change The Current Financial Year!"));
        QVERIFY(!prompt->messageLabel());
        QCOMPARE(prompt->confirmButton()->text(), QString("Yes"));
        // The box shows the server's word until the reload.
        QVERIFY(!rowTicked(1));
        QTest::mouseClick(prompt->cancelButton(), Qt::LeftButton);
        // The old question must be gone before the row is pressed again, or the next search could
        // find it instead of the new one.
        QTRY_VERIFY(!f.window->findChild<ConfirmPrompt*>());
        QCoreApplication::processEvents();
        QCOMPARE(f.sentWith("PUT").size(), 0);

        pressRow(1);
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()));
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        // Row 1 holds the session with id 2, and the id goes into the path. The body is an empty
        // object.
        QTRY_COMPARE(f.sent("PUT", "sessions/2/current").size(), 1);
        QCOMPARE(bodyText(f.sent("PUT", "sessions/2/current").first()), QString("{}"));
        QTRY_COMPARE(f.snacks, QStringList{"Information added to database successfully."});
        QTRY_COMPARE(f.sent("GET", "sessions").size(), 2);
    }

    void aChangeOnItsWayIsNotAskedForAgain()
    {
        f.server->onPrefix("PUT", "/api/admin/sessions/", FakeReply::json(200, Json::object()).withDelay(300));
        open();
        pressRow(1);
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()));
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        // The answer is given and the question closed, but the PUT is still waiting for its
        // delayed reply when the row is pressed again.
        QTRY_VERIFY(!f.window->findChild<ConfirmPrompt*>());
        pressRow(1);
        QCoreApplication::processEvents();
        QVERIFY(!f.window->findChild<ConfirmPrompt*>());
        // The second read follows the finished change, so a repeated PUT would be among the
        // requests counted next.
        QTRY_COMPARE(f.sent("GET", "sessions").size(), 2);
        QCOMPARE(f.sent("PUT", "sessions/2/current").size(), 1);
    }

    void aRefusedChangeReloadsNothing()
    {
        f.server->onPrefix("PUT", "/api/admin/sessions/", FakeReply::json(409, Json{{"error", "Close the year first."}}));
        open();
        // Row 2 is session 3, the one without readable dates; it can be asked for like the others.
        pressRow(2);
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()));
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(f.snacks, QStringList{"error: Close the year first."});
        QCOMPARE(f.sent("PUT", "sessions/3/current").size(), 1);
        QCOMPARE(f.sent("GET", "sessions").size(), 1);
        QVERIFY(!rowTicked(2));
    }

    void theDemoSchoolKeepsANewCurrentSession()
    {
        f.stop();
        f.startDemo();
        // pickDate() answers through this pointer, so it must be the fake installed after the
        // restart.
        picker = FakePicker::install();
        open();
        // The number of demo sessions is not assumed. The count before the save is also the row
        // index of the session added at the end.
        const int before = table()->rowCount();
        pickDate("fromDate", QDate(2031, 4, 1));
        pickDate("toDate", QDate(2032, 3, 31));
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QTRY_COMPARE(table()->rowCount(), before + 1);
        QCOMPARE(cellText(table(), before, 2), QString("01-04-2031"));
        // The session was saved without the current box ticked, so it must not become current by
        // itself.
        QVERIFY(!rowTicked(before));
        pressRow(before);
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()));
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(rowTicked(before));
        // Making the new session current must take the tick from all the earlier rows, leaving
        // exactly one.
        for (int row = 0; row < before; ++row)
            QVERIFY(!rowTicked(row));
    }
};

// Supplies main() for this test program; the include below brings in the generated code that
// Q_OBJECT in a .cpp file needs.
QTEST_MAIN(SessionsScreenTest)
#include "tst_sessions_screen.moc"
