// Advance fee slips: the lookup in sequence, the total for the number of chosen months (only
// the latest answer counts), the save's body and the student it goes to, and the refusals.
#include "features/admin/fees/advance_fee_screen.h"
#include "features/admin/fees/fee_setup_fixture.h"
#include "features/admin/fees/fee_slip_screen.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/searched_record.h"
#include "shared/admin_ui/status_lines.h"
#include "support/table_keys.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using namespace zorvane;
using namespace zorvane::fees_test;
using namespace zorvane::testing;

// Exercises the advance fee screen end to end against a fake server: look a student up, tick
// months, read the total, save. Each test calls open() itself, which starts the fixture and
// registers the answers before the screen is built; cleanup() stops it. lookUp() must come before
// tickMonth(), because the month chips come with the lookup. Tests steer timing and failures by
// delaying, queueing or replacing answers, then check the recorded requests beside what the screen
// shows. The day is fixed for the whole class, so years and due dates are constant.
class AdvanceFeeScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    AdvanceFeeScreen* screen = nullptr;
    // The number of months whose total is answered 400 ms late; -1 matches no real count. open()
    // resets it, so a test sets it after open().
    int slowTotalFor = -1;

    void open()
    {
        f.start();
        slowTotalFor = -1;
        f.server->onAdmin("GET", "fees/optional",
                          FakeReply::json(200, Json{{"items", Json::array({Json{{"id", 5}, {"typeName", "Lab"}}})}}));
        // Only R-1 and R-2 are known; another number, such as R-9, gets the 404 that the failed
        // lookup test relies on.
        f.server->onAdmin("GET", "fees/student-card", [](const RecordedRequest& r) {
            const QString reg = r.queryValue("regNo").value_or(QString());
            if (reg != "R-1" && reg != "R-2")
                return FakeReply::json(404, Json{{"error", "No such student."}});
            return FakeReply::json(200, Json{{"name", reg == "R-1" ? "Hamza Ali" : "Sara Khan"}, {"className", "Grade 1"},
                                             {"sectionName", "A"}});
        });
        // The year asked for is echoed in the month names, and there are three months in each
        // answer, the count lookUp() waits for.
        f.server->onAdmin("GET", "fees/advance/months", [](const RecordedRequest& r) {
            const std::string year = r.queryValue("year").value_or(QString()).toStdString();
            return FakeReply::json(200, Json{{"items", Json::array({Json{{"id", 1}, {"text", "January " + year}},
                                                                    Json{{"id", 2}, {"text", "February " + year}},
                                                                    Json{{"id", 3}, {"text", "March " + year}}})}});
        });
        // The same slip is returned whoever is asked for; what matters to the tests is the number
        // of these requests, which lookUp() uses to see that a new lookup has got this far.
        f.server->onAdmin("GET", "fees/slips/student",
                          FakeReply::json(200, Json{{"items", Json::array({Json{{"id", 9}, {"registrationNo", "R-1"},
                                                                                {"studentName", "Hamza Ali"},
                                                                                {"forMonth", "2024-12-01"},
                                                                                {"amount", 1000}}})}}));
        // The price is 1,000 a month, so three months give 3,000 and a total shows which count it
        // was fetched for. The handler reads slowTotalFor at the time of each request, so a test
        // can change it while the screen is open.
        f.server->onAdmin("GET", "fees/advance/amount", [this](const RecordedRequest& r) {
            const int months = r.queryValue("months").value_or(QString()).toInt();
            FakeReply reply = FakeReply::json(200, Json{{"amount", months * 1000}});
            return months == slowTotalFor ? reply.withDelay(400) : reply;
        });
        f.server->onAdmin("POST", "fees/advance", FakeReply::empty(200));
        screen = f.open(new AdvanceFeeScreen);
    }

    AppTextField* reg() const { return screen->findChild<AppTextField*>("regNo"); }
    void type(const QString& text)
    {
        // Needs the full name: inside the class a plain type() would find this method and not the
        // helper.
        zorvane::testing::type(reg(), text);
    }
    // Counts the slip requests before pressing Enter and waits for one more, so an earlier lookup
    // cannot pass for this one. It suits only a student the server knows, since it also waits for
    // three months; the tests with an unknown or overtaken student type and press Enter
    // themselves.
    void lookUp(const QString& text)
    {
        const int slips = f.sent("GET", "fees/slips/student").size();
        type(text);
        QTest::keyClick(reg()->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(f.sent("GET", "fees/slips/student").size(), slips + 1);
        QTRY_COMPARE(int(screen->months().size()), 3);
    }
    void tickMonth(int id)
    {
        QPushButton* chip = nullptr;
        // The search sits inside the macro so that it is repeated until the chip exists; chips are
        // named by month id, as in "month-2".
        QTRY_VERIFY((chip = screen->findChild<QPushButton*>("month-" + QString::number(id))));
        QTest::mouseClick(chip, Qt::LeftButton);
    }
    QString totalText() const { return screen->findChild<QLabel*>("total")->text(); }
    void pressSave() { QTest::mouseClick(screen->findChild<QPushButton*>("save"), Qt::LeftButton); }

private slots:
    void initTestCase()
    {
        // Fixes the day that the expected values rest on: year=2024 in the months query and
        // 2024-12-14 as the due date in the saved body.
        FieldClock::setToday([] { return QDate(2024, 12, 14); });
    }
    void cleanupTestCase() { FieldClock::setToday({}); }
    void cleanup() { f.stop(); }

    // The total asks for the count of months; the save sends their ids ascending.
    void monthsCountAndOrder()
    {
        open();
        // The spaces around the number must be gone from the query, which is compared as raw text
        // just below.
        lookUp(" R-1 ");
        QCOMPARE(QString::fromUtf8(f.sent("GET", "fees/advance/months").at(0).rawQuery), QString("regNo=R-1&year=2024"));
        QCOMPARE(screen->findChild<QLabel*>("student")->text(), QString("Hamza Ali - Grade 1 A"));
        // Ticked as 3, 1, 2 on purpose: the body must still list 1, 2, 3.
        tickMonth(3);
        tickMonth(1);
        tickMonth(2);
        QTRY_COMPARE(totalText(), QString("Total Amount: 3,000"));
        // The three asks travel on parallel connections: the server may record them in any order.
        QStringList asked;
        for (const auto& request : f.sent("GET", "fees/advance/amount"))
            asked << QString::fromUtf8(request.rawQuery);
        // Searches all the recorded asks rather than taking the last one, as their order is not
        // fixed.
        QVERIFY2(asked.contains("regNo=R-1&months=3"), qPrintable(asked.join(' ')));
        auto* send = screen->findChild<QCheckBox*>("sendMessage");
        send->setFocus();
        QTest::keyClick(send, Qt::Key_Space);
        pressSave();
        QTRY_COMPARE(f.sent("POST", "fees/advance").size(), 1);
        // Compares the body as text, so a field added, dropped or renamed fails here. Only
        // sendMessage was touched by the test; the other options go out as the screen first set
        // them.
        QCOMPARE(bodyText(f.sent("POST", "fees/advance").at(0)),
                 QString(R"({"regNo":"R-1","year":2024,"months":[1,2,3],"dueDate":"2024-12-14","overWrite":true,)"
                         R"("addTransport":false,"addSmsCharges":false,"sendMessage":true,"fee":[]})"));
        QTRY_VERIFY(f.snacks.contains("Information added to database successfully."));
        // The save ends with a lookup that clears the chosen months.
        QTRY_COMPARE(f.sent("GET", "fees/slips/student").size(), 2);
        QTRY_VERIFY(screen->chosen().empty());
    }

    void clearingTheLastMonthSetsZeroWithoutAsking()
    {
        open();
        lookUp("R-1");
        tickMonth(2);
        QTRY_COMPARE(totalText(), QString("Total Amount: 1,000"));
        // Taken after the first total has arrived, so the request for one month is already in the
        // count.
        const int asked = f.sent("GET", "fees/advance/amount").size();
        tickMonth(2);
        // Compared at once, without waiting: with no months left the zero is set in the click
        // itself.
        QCOMPARE(totalText(), QString("Total Amount: 0"));
        f.settle();
        QCOMPARE(f.sent("GET", "fees/advance/amount").size(), asked);
    }

    // A total that cannot be fetched is not left standing for other months: it reads as not
    // known, says why, and no save goes out until it is fetched again.
    void aFailedTotalIsNotKnownUntilFetchedAgain()
    {
        open();
        lookUp("R-1");
        tickMonth(1);
        QTRY_COMPARE(totalText(), QString("Total Amount: 1,000"));
        // Queued after the first total was fetched, so it meets the ask for two months. It serves
        // once, and the retry gets the usual 2,000.
        f.server->enqueueAdmin("GET", "fees/advance/amount", FakeReply::json(500, Json{{"error", "Prices are down."}}));
        tickMonth(2);
        QTRY_COMPARE(totalText(), QString("Total Amount: not known"));
        auto* error = screen->findChild<QLabel*>("totalError");
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), QString("The total could not be fetched. Prices are down."));
        QVERIFY(!screen->findChild<QPushButton*>("save")->isEnabled());
        // Clicks the disabled button all the same, to show that no request leaves.
        pressSave();
        f.settle();
        QVERIFY(f.sent("POST", "fees/advance").isEmpty());
        QTest::mouseClick(screen->findChild<QPushButton*>("totalAgain"), Qt::LeftButton);
        QTRY_COMPARE(totalText(), QString("Total Amount: 2,000"));
        QVERIFY(!error->isVisible());
        // The retry asks for the count now chosen, two, and not for the one month whose total was
        // last known.
        QCOMPARE(QString::fromUtf8(f.sent("GET", "fees/advance/amount").last().rawQuery), QString("regNo=R-1&months=2"));
        pressSave();
        QTRY_COMPARE(f.sent("POST", "fees/advance").size(), 1);
    }

    // An answer for an earlier count arriving last must not set the total.
    void aDelayedTotalIsDropped()
    {
        open();
        lookUp("R-1");
        // The total for one month comes after 400 ms while that for two comes at once, so the
        // answers arrive in the reverse order of the asks.
        slowTotalFor = 1;
        tickMonth(1);
        tickMonth(2);
        QTRY_COMPARE(totalText(), QString("Total Amount: 2,000"));
        // Waits longer than the 400 ms delay; a late 1,000 that was wrongly accepted would be on
        // screen by then.
        f.settle(600);
        QCOMPARE(totalText(), QString("Total Amount: 2,000"));
    }

    // The months on screen were looked up for R-1: an edit of the input does not move them.
    void anInputEditedAfterALookupKeepsTheStudent()
    {
        open();
        lookUp("R-1");
        tickMonth(1);
        // Only typed, without Enter, so no lookup starts and R-1 stays the student the save is
        // for.
        type("R-2");
        pressSave();
        QTRY_COMPARE(f.sent("POST", "fees/advance").size(), 1);
        QCOMPARE(QString::fromStdString(f.sent("POST", "fees/advance").at(0).json()["regNo"].get<std::string>()),
                 QString("R-1"));
        QCOMPARE(QString::fromUtf8(f.sent("GET", "fees/advance/amount").last().rawQuery), QString("regNo=R-1&months=1"));
    }

    void aYearChangeLooksUpAgain()
    {
        open();
        // With no student looked up yet, a new year changes only the field: there is nothing to
        // ask the server and no choice to lose.
        choose(screen->findChild<PickDropdown*>("year"), "2026");
        QCOMPARE(screen->year(), 2026);
        f.settle();
        QVERIFY(f.sent("GET", "fees/student-card").isEmpty());
        QCOMPARE(screen->findChild<PickDropdown*>("year")->items().size(), 6);

        lookUp("R-1");
        tickMonth(1);
        // The month chosen would go with the year: asked first; "Cancel" keeps both.
        auto* year = screen->findChild<PickDropdown*>("year");
        // Cancelled first: the drop-down has to go back to 2026 as well, and the count of one
        // months request shows that nothing was looked up.
        choose(year, "2027");
        answerDiscardChanges(f.window.get(), false);
        QCOMPARE(year->comboBox()->currentText(), QString("2026"));
        QCOMPARE(screen->year(), 2026);
        QCOMPARE(screen->chosen().size(), std::size_t(1));
        f.settle();
        QCOMPARE(f.sent("GET", "fees/advance/months").size(), 1);
        // The same choice confirmed: the months are read again for 2027 and the ticked month is
        // dropped.
        choose(year, "2027");
        answerDiscardChanges(f.window.get(), true);
        QTRY_COMPARE(f.sent("GET", "fees/advance/months").size(), 2);
        QCOMPARE(QString::fromUtf8(f.sent("GET", "fees/advance/months").last().rawQuery), QString("regNo=R-1&year=2027"));
        QTRY_VERIFY(screen->chosen().empty());
    }

    // Only the latest lookup's student stays.
    void aStaleLookupIsDropped()
    {
        open();
        // Replaces the answer registered in open(). R-1 now takes 400 ms and R-2 none, so the
        // first lookup's card arrives after the second's.
        f.server->onAdmin("GET", "fees/student-card", [](const RecordedRequest& r) {
            const bool first = r.queryValue("regNo") == QString("R-1");
            FakeReply reply = FakeReply::json(200, Json{{"name", first ? "Hamza Ali" : "Sara Khan"}});
            return first ? reply.withDelay(400) : reply;
        });
        type("R-1");
        QTest::keyClick(reg()->lineEdit(), Qt::Key_Return);
        type("R-2");
        QTest::keyClick(reg()->lineEdit(), Qt::Key_Return);
        QTRY_VERIFY(screen->student().has_value());
        // Outlasts the delayed card, so that an old answer taken by mistake would have replaced
        // Sara Khan before the checks.
        f.settle(800);
        QCOMPARE(screen->saveRegNo(), QString("R-2"));
        // Only the start is compared, because the replaced answer has no class or section to show
        // after the name.
        QVERIFY(screen->findChild<QLabel*>("student")->text().startsWith("Sara Khan"));
    }

    // A student the school does not know: what failed stands in the place of the months, with
    // "Try again"; the months chosen for the student before are gone and Save sends nothing.
    void aFailedLookupSaysWhatFailed()
    {
        open();
        lookUp("R-1");
        tickMonth(1);
        // The next student would take the month chosen away: asked first; "Cancel" keeps the
        // student and the month, the field showing the student whose months are on screen.
        type("R-9");
        QTest::keyClick(reg()->lineEdit(), Qt::Key_Return);
        // The question appears because a month is ticked. After "Cancel" the field must read R-1
        // again, or it would name a student other than the one whose months are shown.
        answerDiscardChanges(f.window.get(), false);
        QCOMPARE(reg()->text(), QString("R-1"));
        QCOMPARE(screen->chosen().size(), std::size_t(1));
        type("R-9");
        QTest::keyClick(reg()->lineEdit(), Qt::Key_Return);
        answerDiscardChanges(f.window.get(), true);
        auto* sign = screen->findChild<SearchedRecord*>("monthsSheet")->sign();
        QTRY_COMPARE(sign->state(), LoadSign::State::Failed);
        QCOMPARE(sign->errorBox()->messageLabel()->text(), QString("No such student."));
        QVERIFY(screen->chosen().empty());
        QVERIFY(!screen->student());
        // With the lookup failed there is no student to save for, so the click must send nothing.
        pressSave();
        f.settle();
        QVERIFY(f.sent("POST", "fees/advance").isEmpty());
        // Counted before the retry, as R-1 and R-9 have both been asked for already; the retry
        // must add exactly one request, again for R-9.
        const int asked = f.sent("GET", "fees/student-card").size();
        QTest::mouseClick(sign->errorBox()->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("GET", "fees/student-card").size(), asked + 1);
        QCOMPARE(f.sent("GET", "fees/student-card").last().queryValue("regNo"), std::optional<QString>("R-9"));
    }

    void anUnreadableFeeAmountIsRefused()
    {
        open();
        lookUp("R-1");
        OptionalFeeGrid* grid = screen->feeGrid();
        QTRY_COMPARE(grid->table()->rowCount(), 1);
        // Column 0 holds the tick and column 2 the amount; the row is ticked first so that its
        // amount matters to the save.
        pressTick(grid->table(), 0, 0);
        QVERIFY(isTicked(grid->table(), 0, 0));
        // Typed and left open: Save takes what is typed.
        QVERIFY(typeOver(grid->table(), 0, 2, "1..5"));
        pressSave();
        // The typed text stays in the cell with the reason beside it, so the user can correct it,
        // and the save is held back.
        QTRY_COMPARE(cellReading(grid->table(), 0, 2), QString("1..5, Enter a number"));
        f.settle();
        QVERIFY(f.sent("POST", "fees/advance").isEmpty());
    }

    // After a lost answer the months still offered are read for the year the months went with,
    // also when another year has been picked while the save was held.
    void aHeldSaveIsCheckedForTheYearItWentWith()
    {
        open();
        lookUp("R-1");
        tickMonth(2);
        // The request reaches the server and is recorded, but its answer is lost, so the screen
        // cannot know whether the months were booked.
        f.server->enqueueAdmin("POST", "fees/advance", FakeReply::drop());
        pressSave();
        QPushButton* reload = nullptr;
        // Searches again on each try until the button exists, then also waits for it to be
        // visible.
        QTRY_VERIFY((reload = heldSaveButton(screen)) && reload->isVisible());
        QCOMPARE(f.sent("POST", "fees/advance").last().json()["year"], Json(2024));
        auto* year = screen->findChild<PickDropdown*>("year");
        choose(year, "2026");
        // The question has its own title here, since what would be left behind is an unchecked
        // save and not just ticked months.
        answerDiscardChanges(f.window.get(), true, "Leave before checking?");
        QCOMPARE(screen->year(), 2026);
        // Counted after the year change, so that only the read caused by the button is waited for.
        const qsizetype reads = f.sent("GET", "fees/advance/months").size();
        QTest::mouseClick(reload, Qt::LeftButton);
        QTRY_COMPARE(f.sent("GET", "fees/advance/months").size(), reads + 1);
        // The check asks for 2024, the year in the saved body, though the screen now stands at
        // 2026.
        QCOMPARE(QString::fromUtf8(f.sent("GET", "fees/advance/months").last().rawQuery), QString("regNo=R-1&year=2024"));
        // February 2024 is still offered: not booked.
        QTRY_VERIFY(f.snacks.contains("error: The months were not booked. Save again when ready."));
    }

    void aRefusedSaveShowsFieldErrors()
    {
        open();
        // Replaces the accepting answer from open() with a refusal that carries both a general
        // message and one for the months field.
        f.server->onAdmin("POST", "fees/advance",
                          FakeReply::json(422, Json{{"error", "Check the form."},
                                                    {"errors", Json{{"months", Json::array({"Choose at least one month."})}}}}));
        lookUp("R-1");
        // No month is ticked: the save still goes out, and it is the server that refuses it.
        pressSave();
        QTRY_VERIFY(f.snacks.contains("error: Check the form."));
        // Looks through every label for the text, so the test does not depend on the name of the
        // field's error label; a hidden label does not count.
        bool shown = false;
        for (QLabel* label : screen->findChildren<QLabel*>())
            shown = shown || (label->text() == "Choose at least one month." && label->isVisible());
        QVERIFY(shown);
    }
};

QTEST_MAIN(AdvanceFeeScreenTest)
#include "tst_advance_fee_screen.moc"
