// The salary payment form: the body it sends for each kind of ledger and for an edit, the
// payable answers that block saving, the edit whose payment did not load, typed amounts, and
// a save whose answer was lost, told booked or not by the month's payments read again.
#include "features/admin/fees/fee_setup_fixture.h"
#include "shared/admin_ui/month_field.h"
#include "features/admin/salaries/salary_payment_screen.h"
#include "shared/admin_ui/employee_selector.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/unsaved_edits.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/save_merge.h"
#include "shared/admin_ui/small_inputs.h"
#include "support/limit_after_arrival.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>
#include <optional>

using namespace zorvane;
using namespace zorvane::fees_test;
using zorvane::testing::LimitAfterArrival;

// Lets a FakeReply travel in a QVariant, which QTest::addColumn and QFETCH need for the tables
// that hold replies. The macro has to stand outside any namespace and before those uses.
Q_DECLARE_METATYPE(zorvane::fake::FakeReply)

namespace {

// Keeps the rows in the order given, which matters because a new payment starts on the first
// ledger.
Json ledgers(std::initializer_list<std::pair<int, const char*>> rows)
{
    // Starting from an explicit array makes ledgers({}) answer with an empty list; a default Json
    // would be null instead.
    Json items = Json::array();
    for (const auto& [id, name] : rows)
        items.push_back(Json{{"id", id}, {"name", name}});
    return Json{{"items", items}};
}

// Differs from what a new form starts with: campus 2, ledger 2 and type "advance". An edit that
// fell back to defaults would therefore show in the body it sends. The amount is text and the
// month carries a time, both of which the form must convert.
Json storedPayment()
{
    return Json{{"campusId", 2},         {"employeeId", 11},      {"forMonth", "2024-03-01T00:00:00"},
                {"voucherNo", "V-7"},    {"amount", "1234.5"},    {"ledgerId", 2},
                {"chequeNo", "CH-1"},    {"chequeDate", "2024-03-05"}, {"narration", "March pay"},
                {"paymentType", "advance"}};
}

// A new payment starts on the current month, so expected queries and bodies are built from today's
// date in the "yyyy-MM" form the server is sent.
QString thisMonthKey() { return QDate::currentDate().toString("yyyy-MM"); }

}  // namespace

// Each test starts the fixture, calls serve() for a full set of answers, replaces those it needs
// to differ, and opens the form for a new payment or for payment 44. The form's own requests then
// drive the rest: the payable answer fills the amount and allows or blocks Save, and a save is
// judged by the recorded POST or PUT. The one fixture is shared by all tests and stopped after
// each.
class SalaryPaymentScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    // Set by open() in each test; the pointer left by the test before must not be used after
    // cleanup().
    SalaryPaymentScreen* screen = nullptr;

    // Needs a started fixture, and has to run before the screen opens, since the form asks for
    // these lists at once. A test may register a path again afterwards to replace its answer.
    // Employee 11 stands first and is therefore the one a new payment chooses.
    void serve(const Json& ledgerReply, FakeReply payable)
    {
        f.server->onAdmin("GET", "payroll/ledgers", FakeReply::json(200, ledgerReply));
        f.server->onAdmin("GET", "lookups/employees",
                          FakeReply::json(200, Json{{"items", Json::array({Json{{"id", 11}, {"name", "Ali"}},
                                                                           Json{{"id", 12}, {"name", "Sara"}}})}}));
        f.server->onAdmin("GET", "payroll/payable", payable);
        f.server->onAdmin("POST", "payroll/payments", FakeReply::json(200, Json{{"id", 1}}));
        f.server->onAdmin("PUT", "payroll/payments/44", FakeReply::json(200, Json{{"id", 44}}));
        f.server->onAdmin("GET", "payroll/payments/44", FakeReply::json(200, storedPayment()));
        // The month's payments, read again after a save whose answer was lost: none booked.
        f.server->onAdmin("GET", "payroll/payments",
                          FakeReply::json(200, Json{{"items", Json::array()}, {"page", 1}, {"pageSize", 15}, {"total", 0}}));
    }
    // Static, so that the data functions can use it for their rows and a lambda that captures
    // nothing can call it.
    static FakeReply payableOk() { return FakeReply::json(200, Json{{"ok", true}, {"amount", 15000}, {"message", ""}}); }

    // No id opens a new payment, an id opens an edit. Ready does not mean that the payable answer
    // is in, so tests wait for the amount separately, and an edit whose payment failed to load
    // must become ready too.
    void open(std::optional<qint64> id)
    {
        screen = f.open(new SalaryPaymentScreen(id));
        QTRY_VERIFY(screen->isReady());
    }
    AppTextField* field(const char* name) const { return f.find<AppTextField>(name); }
    void retype(const char* name, const QString& text)
    {
        zorvane::testing::type(field(name), text);
    }
    // A disabled button ignores the click, so tests may also call this while Save is off to show
    // that no request follows.
    void pressSave() { QTest::mouseClick(f.find<QPushButton>("save"), Qt::LeftButton); }
    // A part-payment of 12000 under "V-1" whose answer is lost: held, with "Reload and check".
    QPushButton* holdAPartPayment()
    {
        f.start();
        serve(ledgers({{3, "Cash"}}), payableOk());
        // A queued answer is used for one request, after which the standing answer from serve()
        // applies again. It is the first save alone that loses its answer.
        f.server->enqueueAdmin("POST", "payroll/payments", FakeReply::drop());
        open(std::nullopt);
        QPushButton* reload = nullptr;
        // The waiting macros return without a value on a timeout, so they need a void lambda
        // inside a function that returns a pointer. If one of them fails, the caller gets null,
        // which is why callers check it.
        [&] {
            // The payable answer writes the amount field. Typing before it has arrived would let
            // 15000 take the place of the 12000 typed below.
            QTRY_COMPARE(field("amount")->text(), QString("15000"));
            retype("voucherNo", "V-1");
            retype("amount", "12000");
            pressSave();
            QTRY_VERIFY((reload = heldSaveButton(screen)));
        }();
        return reload;
    }
    // In the order asked, so at(0) is the question of the opening and last() the latest choice.
    QList<RecordedRequest> payables() const { return f.sent("GET", "payroll/payable"); }

private slots:
    void cleanup() { f.stop(); }

    void bodiesFollowTheLedger_data()
    {
        // An empty "ledger" leaves the choice the form made by itself. "body" is the complete
        // expected text, so the order of the keys and the number format count as well.
        QTest::addColumn<Json>("ledgerReply");
        QTest::addColumn<QString>("ledger");
        QTest::addColumn<QString>("body");
        const QString month = thisMonthKey();
        // With "Cash" the cheque number is sent empty and the cheque date null, although the test
        // sets a date for this row too.
        QTest::newRow("Cash") << ledgers({{1, "HBL"}, {3, "Cash"}}) << "Cash"
                              << QString(R"({"employeeId":11,"month":"%1","voucherNo":"V-1","amount":15000.0,"ledgerId":3,)"
                                         R"("chequeNo":"","chequeDate":null,"paymentType":"normal","narration":"Pay"})")
                                     .arg(month);
        // The name is compared with its case: "cash" is treated like a bank, so the cheque fields
        // stay open and are sent.
        QTest::newRow("cash in lower case is a bank")
            << ledgers({{1, "HBL"}, {3, "cash"}}) << "cash"
            << QString(R"({"employeeId":11,"month":"%1","voucherNo":"V-1","amount":15000.0,"ledgerId":3,)"
                       R"("chequeNo":"CH-9","chequeDate":"2024-06-15","paymentType":"normal","narration":"Pay"})")
                   .arg(month);
        // Nothing is chosen, so the first ledger, id 1, is what goes out.
        QTest::newRow("a bank") << ledgers({{1, "HBL"}, {3, "Cash"}}) << ""
                                << QString(R"({"employeeId":11,"month":"%1","voucherNo":"V-1","amount":15000.0,"ledgerId":1,)"
                                           R"("chequeNo":"CH-9","chequeDate":"2024-06-15","paymentType":"normal","narration":"Pay"})")
                                       .arg(month);
        // Without ledgers the payment is still sent, with ledgerId 0 and the cheque details of a
        // bank.
        QTest::newRow("no ledgers") << ledgers({}) << ""
                                    << QString(R"({"employeeId":11,"month":"%1","voucherNo":"V-1","amount":15000.0,"ledgerId":0,)"
                                               R"("chequeNo":"CH-9","chequeDate":"2024-06-15","paymentType":"normal","narration":"Pay"})")
                                           .arg(month);
    }
    void bodiesFollowTheLedger()
    {
        QFETCH(Json, ledgerReply);
        QFETCH(QString, ledger);
        QFETCH(QString, body);
        f.start();
        serve(ledgerReply, payableOk());
        open(std::nullopt);
        // The first employee of the first campus is chosen and its payable amount asked.
        QTRY_COMPARE(field("amount")->text(), QString("15000"));
        QCOMPARE(QString::fromUtf8(payables().at(0).rawQuery), QString("employeeId=11&month=%1").arg(thisMonthKey()));
        if (!ledger.isEmpty())
            choose(f.find<PickDropdown>("ledgerId"), ledger);
        // The spaces here and after "Pay " below are trimmed before sending: the expected bodies
        // hold "V-1" and "Pay".
        retype("voucherNo", " V-1 ");
        // Choosing "Cash" makes the cheque number read-only, so it is typed just for the other
        // ledgers.
        if (!field("chequeNo")->lineEdit()->isReadOnly())
            retype("chequeNo", "CH-9");
        // The box's signal is raised directly, in place of working its calendar. For "Cash" this
        // happens as well, and the null in its body shows that the date is left out.
        Q_EMIT f.find<DateBox>("chequeDate")->changed(QDate(2024, 6, 15));
        retype("narration", "Pay ");
        pressSave();
        QTRY_COMPARE(f.sent("POST", "payroll/payments").size(), 1);
        QCOMPARE(bodyText(f.sent("POST", "payroll/payments").at(0)), body);
        QTRY_VERIFY(f.snacks.contains("Salary payment saved."));
        // A new payment empties its fields and asks what is left to pay.
        QTRY_COMPARE(payables().size(), 2);
        QCOMPARE(field("voucherNo")->text(), QString());
        QCOMPARE(field("narration")->text(), QString());
        // The server's payable answer has not changed, so the same 15000 comes back into the
        // emptied form.
        QTRY_COMPARE(field("amount")->text(), QString("15000"));
    }

    // A payment whose outcome is unknown says so, keeps what was typed and is held until the
    // month's payable has been read again; the server got it once. Here the school had booked
    // it: the payable read again says so, and Save stays off.
    void unknownOutcomeHoldsTheSave_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("message");
        const QString tail = ": it may or may not have been saved. Reload and check before saving again.";
        // A status of 200 alone does not count as saved: a page that is no JSON leaves the outcome
        // as unknown as a lost connection does.
        QTest::newRow("HTML 200") << FakeReply::text(200, "<html>Sign in</html>", "text/html")
                                  << "The school server sent an unexpected answer" + tail;
        QTest::newRow("no answer in time") << FakeReply::neverAnswer()
                                           << "The school server did not answer in time" + tail;
        QTest::newRow("504") << FakeReply::text(504, "<html>Gateway Time-out</html>", "text/html")
                             << "The school server did not answer (code 504)" + tail;
        QTest::newRow("broken after sending") << FakeReply::drop()
                                              << "The connection to the school server broke after this was sent" + tail;
    }
    void unknownOutcomeHoldsTheSave()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, message);
        f.start();
        serve(ledgers({{3, "Cash"}}), payableOk());
        // Queued for the one POST of this test. A second POST would get the standing success from
        // serve(), and the count at the end would show it.
        f.server->enqueueAdmin("POST", "payroll/payments", reply);
        // The client's time limit is shortened only for the answer that comes too late, and runs out
        // only once the request has reached the server: every other answer comes, however long a busy
        // machine takes to give it, and the request goes, however long it takes to send.
        std::optional<LimitAfterArrival> arrival;
        // The row is recognised by its message, which matches "no answer in time" alone. The
        // optional stays empty for the other rows and otherwise keeps its object alive until the
        // test ends.
        if (message.startsWith("The school server did not answer in time")) {
            arrival.emplace(*f.server);
            f.shell->api().sharedClient()->setLimits({std::chrono::milliseconds(800), std::chrono::milliseconds(800)});
        }
        open(std::nullopt);
        QTRY_COMPARE(field("amount")->text(), QString("15000"));
        retype("voucherNo", "V-1");
        retype("amount", "12000");
        pressSave();
        // The whole list is compared, so the message must come once and with no other beside it.
        QTRY_COMPARE(f.snacks, QStringList{"error: " + message});
        QPushButton* reload = heldSaveButton(screen);
        QVERIFY(reload && reload->isVisible());
        QVERIFY(!f.find<QPushButton>("save")->isEnabled());
        QCOMPARE(field("voucherNo")->text(), QString("V-1"));
        // Still the one question from the opening: the hold reads nothing by itself until its
        // button is pressed.
        QCOMPARE(payables().size(), 1);

        // Replaced before the button is pressed, so the question that follows the check gets the
        // refusal.
        f.server->onAdmin("GET", "payroll/payable",
                          FakeReply::json(200, Json{{"ok", false}, {"message", "This month is paid."}}));
        QTest::mouseClick(reload, Qt::LeftButton);
        QTRY_VERIFY(!heldSaveButton(screen));
        // What the employee is owed is read again once the check has told.
        QTRY_COMPARE(payables().size(), 2);
        QTRY_COMPARE(f.find<QLabel>("payable")->text(), QString("This month is paid."));
        // The hold is over by now; what keeps Save off is the refusal in the payable answer.
        QVERIFY(!f.find<QPushButton>("save")->isEnabled());
        // The month's payments came back empty, so the payment is not taken as saved and the typed
        // voucher stays.
        QCOMPARE(field("voucherNo")->text(), QString("V-1"));
        f.settle();
        QCOMPARE(f.sent("POST", "payroll/payments").size(), 1);
    }

    // Held, then read again: the school had not booked it; the typed amount is there again
    // and Save is offered.
    void aHeldPaymentThatWasNotBookedCanBeSaved()
    {
        QPushButton* reload = holdAPartPayment();
        // Null when a wait inside the helper timed out; the test must stop here and not click on
        // it.
        QVERIFY(reload);
        QTest::mouseClick(reload, Qt::LeftButton);
        QTRY_VERIFY(f.find<QPushButton>("save")->isEnabled());
        // The typed part-payment wins over the 15000 that the payable answer still proposes.
        QCOMPARE(field("amount")->text(), QString("12000"));
        QCOMPARE(field("voucherNo")->text(), QString("V-1"));
        QCOMPARE(f.sent("POST", "payroll/payments").size(), 1);
        QTRY_VERIFY(f.snacks.contains("error: The salary payment was not saved."));
        // The first of these reads was made before the save. It names the month and the campus,
        // and "search" goes without a value because nothing is searched for.
        QCOMPARE(QString::fromUtf8(f.sent("GET", "payroll/payments").at(0).rawQuery),
                 QString("month=%1&campusId=1&search&page=1&pageSize=15").arg(thisMonthKey()));
    }

    // Held, then read again: the month's payments hold the part-payment sent (its voucher on
    // the second page); it is taken as saved, and its fields are not offered for a second one.
    void aHeldPartPaymentThatWasBookedIsNotOfferedAgain()
    {
        QPushButton* reload = holdAPartPayment();
        QVERIFY(reload);
        // Put in place after the save was held, so the count taken before the save saw 0 payments
        // and the check now meets 18.
        f.server->onAdmin("GET", "payroll/payments", [](const RecordedRequest& r) {
            const bool second = r.queryValue("page") == QString("2");
            Json items = Json::array();
            // Page 1 has 15 payments and page 2 has 2, plus the one sent: 15 + 2 + 1 = 18, the
            // total given below. The others are of 12000 too, so the amount alone cannot tell
            // which payment was the one sent.
            for (int i = 0; i < (second ? 2 : 15); ++i)
                items.push_back(Json{{"id", i + 1}, {"voucherNo", "V-" + std::to_string(100 + i)}, {"amount", 12000}});
            if (second)
                items.push_back(Json{{"id", 40}, {"voucherNo", "V-1"}, {"amount", "12000.00"}});
            return FakeReply::json(200, Json{{"items", items}, {"page", second ? 2 : 1}, {"pageSize", 15}, {"total", 18}});
        });
        // What is left after the part-payment: 15000 - 12000 = 3000.
        f.server->onAdmin("GET", "payroll/payable", FakeReply::json(200, Json{{"ok", true}, {"amount", 3000}}));
        QTest::mouseClick(reload, Qt::LeftButton);
        QTRY_VERIFY(!heldSaveButton(screen));
        QTRY_VERIFY(f.snacks.contains("Salary payment saved."));
        // Counted before the save (one page), then both pages after it.
        QCOMPARE(f.sent("GET", "payroll/payments").size(), 3);
        QCOMPARE(field("voucherNo")->text(), QString());
        QTRY_COMPARE(field("amount")->text(), QString("3000"));
        // The emptied form counts as unchanged, so leaving it has no typed values to lose.
        QVERIFY(!UnsavedEdits::in(screen));
        QCOMPARE(f.sent("POST", "payroll/payments").size(), 1);
    }

    void anEditSendsTheStoredPaymentBack()
    {
        f.start();
        // "Cash" stands first and the stored payment uses ledger 2. A form that kept its default
        // ledger would send 1 and fail the comparison below.
        serve(ledgers({{1, "Cash"}, {2, "HBL"}}), payableOk());
        open(44);
        QTRY_COMPARE(field("voucherNo")->text(), QString("V-7"));
        // The stored text "1234.5" is shown with two decimals and goes out again as the number
        // 1234.5.
        QCOMPARE(field("amount")->text(), QString("1234.50"));
        QCOMPARE(screen->selector()->employeeId(), std::optional<qint64>(11));
        QCOMPARE(screen->selector()->campusId(), std::optional<qint64>(2));
        pressSave();
        QTRY_COMPARE(f.sent("PUT", "payroll/payments/44").size(), 1);
        QCOMPARE(bodyText(f.sent("PUT", "payroll/payments/44").at(0)),
                 QString(R"({"employeeId":11,"month":"2024-03","voucherNo":"V-7","amount":1234.5,"ledgerId":2,)"
                         R"("chequeNo":"CH-1","chequeDate":"2024-03-05","paymentType":"advance","narration":"March pay"})"));
        // A saved edit goes back to the list, while a new payment stays on its form with the
        // fields emptied.
        QTRY_COMPARE(f.router->location().toString(), QString("/hr/payments"));
        // The first load of an edit asks no payable amount.
        QVERIFY(payables().isEmpty());
    }

    // Another user changed the payment after this edit opened: the save reads it again and
    // sends what they changed beside what this user changed; where both changed one field,
    // the user is asked, with their own value chosen at first.
    void anEditKeepsAnotherUsersChange_data()
    {
        // Holds just the fields the other user changed; they are laid over the stored payment
        // further down.
        QTest::addColumn<Json>("theirs");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("voucherSent");
        QTest::newRow("another field") << Json{{"voucherNo", "V-9"}} << false << "V-9";
        // Both change the narration, so there is a question. The voucher was touched by neither
        // and stays "V-7".
        QTest::newRow("the same field") << Json{{"narration", "Paid in full"}} << true << "V-7";
    }
    void anEditKeepsAnotherUsersChange()
    {
        QFETCH(Json, theirs);
        QFETCH(bool, asked);
        QFETCH(QString, voucherSent);
        f.start();
        serve(ledgers({{1, "Cash"}, {2, "HBL"}}), payableOk());
        open(44);
        QTRY_COMPARE(field("voucherNo")->text(), QString("V-7"));
        Json stored = storedPayment();
        stored.update(theirs);
        // Replaced after the form has loaded the old values, so the read made by the save is the
        // first to see the other user's change.
        f.server->onAdmin("GET", "payroll/payments/44", FakeReply::json(200, stored));
        retype("narration", "March pay, late");
        pressSave();
        if (asked) {
            SaveConflictDialog* question = nullptr;
            QTRY_VERIFY((question = f.window->findChild<SaveConflictDialog*>()) && question->isVisible());
            // Entry 0 is the one field in conflict. Accepting the dialog as it stands must
            // therefore send the user's own narration.
            QVERIFY(question->keepsMine(0));
            question->saveButton()->click();
        }
        QTRY_COMPARE(f.sent("PUT", "payroll/payments/44").size(), 1);
        const Json sent = f.sent("PUT", "payroll/payments/44").at(0).json();
        QCOMPARE(QString::fromStdString(sent.value("voucherNo", std::string())), voucherSent);
        QCOMPARE(QString::fromStdString(sent.value("narration", std::string())), QString("March pay, late"));
        QCOMPARE(sent.value("amount", 0.0), 1234.5);
        // One read for the opening and one by the save, made before the PUT to find what has
        // changed since.
        QCOMPARE(f.sent("GET", "payroll/payments/44").size(), 2);
    }

    void aMonthChangeOfAnEditExcludesThePayment()
    {
        f.start();
        serve(ledgers({{2, "HBL"}}), payableOk());
        open(44);
        QTRY_COMPARE(field("voucherNo")->text(), QString("V-7"));
        // Raised on the field directly. Changing the month is what makes an edit ask for a payable
        // amount; opening it did not.
        Q_EMIT f.find<MonthField>("month")->changed(QDate(2024, 4, 1));
        QTRY_COMPARE(payables().size(), 1);
        // An edit names its own payment in excludePayment, a part that the query of a new payment
        // does not have.
        QCOMPARE(QString::fromUtf8(payables().at(0).rawQuery), QString("employeeId=11&month=2024-04&excludePayment=44"));
        // The proposed amount takes the place of the stored 1234.50.
        QTRY_COMPARE(field("amount")->text(), QString("15000"));
    }

    void payableAnswersDecideSave_data()
    {
        // An empty message marks the row in which saving is allowed; the others give the text that
        // must be shown.
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("ok true") << payableOk() << "";
        // "ok" has to be the boolean true. The text "true" counts as a refusal, and the amount of
        // 10 beside it is not put into the field.
        QTest::newRow("ok as text") << FakeReply::json(200, Json{{"ok", "true"}, {"amount", 10}, {"message", "Not now."}})
                                    << "Not now.";
        QTest::newRow("ok false") << FakeReply::json(200, Json{{"ok", false}, {"amount", 0}, {"message", "Fully paid."}})
                                  << "Fully paid.";
        QTest::newRow("a failure") << FakeReply::json(500, Json{{"error", "Payroll is locked."}}) << "Payroll is locked.";
    }
    void payableAnswersDecideSave()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, message);
        f.start();
        serve(ledgers({{2, "HBL"}}), reply);
        open(std::nullopt);
        QTRY_COMPARE(payables().size(), 1);
        f.settle();
        QLabel* box = f.find<QLabel>("payable");
        // The allowed row ends inside this branch; what follows it is for refusals.
        if (message.isEmpty()) {
            // Save turns usable only with the amount the answer proposed in place.
            QTRY_VERIFY(screen->saveButton()->isEnabled());
            QCOMPARE(field("amount")->text(), QString("15000"));
            QVERIFY(!box->isVisible());
            return;
        }
        QTRY_COMPARE(box->text(), message);
        QVERIFY(box->isVisible());
        QVERIFY(!screen->saveButton()->isEnabled());
        QCOMPARE(field("amount")->text(), QString());
        // "New" clears the refusal.
        QTest::mouseClick(f.find<QPushButton>("new"), Qt::LeftButton);
        QTRY_VERIFY(screen->saveButton()->isEnabled());
    }

    // While the payable check of another employee or month runs, the first one's amount is
    // not offered and Save waits; the answer then decides.
    void saveWaitsForThePayableAnswerOfTheChoice_data()
    {
        QTest::addColumn<bool>("anotherMonth");
        QTest::newRow("another employee") << false;
        QTest::newRow("another month") << true;
    }
    void saveWaitsForThePayableAnswerOfTheChoice()
    {
        QFETCH(bool, anotherMonth);
        f.start();
        serve(ledgers({{2, "HBL"}}), payableOk());
        // Employee 11 is allowed for any month but April 2024, so the opening succeeds and either
        // change made later is refused. The 300 ms delay leaves time to look at the form while the
        // answer is still on its way.
        f.server->onAdmin("GET", "payroll/payable", [](const RecordedRequest& r) {
            if (r.queryValue("employeeId") == QString("11") && r.queryValue("month") != QString("2024-04"))
                return payableOk();
            return FakeReply::json(200, Json{{"ok", false}, {"amount", 0}, {"message", "Paid in full."}}).withDelay(300);
        });
        open(std::nullopt);
        QTRY_VERIFY(screen->saveButton()->isEnabled());
        QCOMPARE(field("amount")->text(), QString("15000"));
        retype("voucherNo", "V-3");
        if (anotherMonth)
            Q_EMIT f.find<MonthField>("month")->changed(QDate(2024, 4, 1));
        else
            choose(screen->selector()->employeeDrop(), "Sara");
        // Checked without waiting: the choice itself must empty the amount and turn Save off,
        // before the delayed answer is there.
        QCOMPARE(field("amount")->text(), QString());
        QVERIFY(!screen->saveButton()->isEnabled());
        pressSave();
        QTRY_COMPARE(f.find<QLabel>("payable")->text(), QString("Paid in full."));
        QVERIFY(!screen->saveButton()->isEnabled());
        QCOMPARE(field("amount")->text(), QString());
        QVERIFY(f.sent("POST", "payroll/payments").isEmpty());
    }

    // A payable amount that cannot be fetched for the employee chosen now leaves no amount of
    // the one before to be paid: the failure is said, Save waits, and "Try again" asks again.
    void aFailedPayableIsAskedAgain()
    {
        f.start();
        serve(ledgers({{2, "HBL"}}), payableOk());
        open(std::nullopt);
        QTRY_VERIFY(screen->saveButton()->isEnabled());
        auto* again = f.find<QPushButton>("payableAgain");
        QVERIFY(!again->isVisible());
        // Queued for one request, so the choice of "Sara" fails and the retry gets the standing
        // 15000.
        f.server->enqueueAdmin("GET", "payroll/payable", FakeReply::json(500, Json{{"error", "Payroll is down."}}));
        choose(screen->selector()->employeeDrop(), "Sara");
        QTRY_COMPARE(f.find<QLabel>("payable")->text(), QString("Payroll is down."));
        QCOMPARE(field("amount")->text(), QString());
        QVERIFY(!screen->saveButton()->isEnabled());
        QVERIFY(again->isVisible());
        retype("voucherNo", "V-4");
        pressSave();
        f.settle();
        QVERIFY(f.sent("POST", "payroll/payments").isEmpty());
        QTest::mouseClick(again, Qt::LeftButton);
        QTRY_COMPARE(field("amount")->text(), QString("15000"));
        // The opening, the failed question and the retry. The "&" in the check below ends the id,
        // so that an id merely beginning with 12 would not match.
        QCOMPARE(payables().size(), 3);
        QVERIFY(payables().last().rawQuery.startsWith("employeeId=12&"));
        QVERIFY(!f.find<QLabel>("payable")->isVisible());
        QVERIFY(!again->isVisible());
        QTRY_VERIFY(screen->saveButton()->isEnabled());
    }

    void anotherEmployeeAsksAgainTheSameDoesNot()
    {
        f.start();
        serve(ledgers({{2, "HBL"}}), payableOk());
        open(std::nullopt);
        QTRY_COMPARE(payables().size(), 1);
        // "Ali" is already chosen, so choosing him again must ask nothing. The settling below
        // gives a wrong request the time to appear.
        choose(screen->selector()->employeeDrop(), "Ali");
        f.settle();
        QCOMPARE(payables().size(), 1);
        choose(screen->selector()->employeeDrop(), "Sara");
        QTRY_COMPARE(payables().size(), 2);
        QVERIFY(payables().at(1).rawQuery.startsWith("employeeId=12&"));
    }

    // Saving an edit whose payment never arrived would put an empty form over it.
    void anEditThatDidNotLoadCannotBeSaved()
    {
        f.start();
        serve(ledgers({{2, "HBL"}}), payableOk());
        // Replaces the answer from serve() before the form opens, so the first read of the payment
        // is the one that fails.
        f.server->onAdmin("GET", "payroll/payments/44", FakeReply::json(500, Json{{"error", "Not available."}}));
        open(44);
        // What failed stands in the form's place, with "Try again"; there is nothing to save.
        LoadSign* sign = screen->editor()->sign();
        QTRY_COMPARE(sign->state(), LoadSign::State::Failed);
        QCOMPARE(sign->errorBox()->messageLabel()->text(), QString("Not available."));
        // The form is not built until its payment has loaded, so there is no Save button at all
        // and saveButton() is null.
        QVERIFY(!screen->saveButton());
        f.server->onAdmin("GET", "payroll/payments/44", FakeReply::json(200, storedPayment()));
        QTest::mouseClick(sign->errorBox()->retryButton(), Qt::LeftButton);
        // The fields come into being with the successful retry, so their presence is waited for
        // before field() is used.
        QTRY_VERIFY(f.window->findChild<AppTextField*>("voucherNo"));
        QTRY_COMPARE(field("voucherNo")->text(), QString("V-7"));
        QTRY_VERIFY(screen->saveButton()->isEnabled());
        QVERIFY(f.sent("PUT", "payroll/payments/44").isEmpty());
    }

    void anUnreadableAmountIsRefused_data()
    {
        // "sent" tells whether the amount passes the form's check; a refused one must show its
        // error and lead to no POST.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("sent");
        QTest::newRow("letters") << "5OO" << false;
        // Words that a number parser may accept as special values are refused too, since JSON has
        // no way to write them.
        QTest::newRow("NaN") << "NaN" << false;
        QTest::newRow("Infinity") << "Infinity" << false;
        QTest::newRow("-Infinity") << "-Infinity" << false;
        // The largest double is about 1.8e308, so this reads like a number but has no finite
        // value.
        QTest::newRow("beyond a double") << "1e999" << false;
        // The grouping comma is accepted, and so is the empty field in the next row: no amount is
        // not the same as an unreadable one.
        QTest::newRow("grouped") << "1,500" << true;
        QTest::newRow("empty") << "" << true;
    }
    void anUnreadableAmountIsRefused()
    {
        QFETCH(QString, typed);
        QFETCH(bool, sent);
        f.start();
        serve(ledgers({{2, "HBL"}}), payableOk());
        open(std::nullopt);
        QTRY_COMPARE(field("amount")->text(), QString("15000"));
        retype("voucherNo", "V-2");
        retype("amount", typed);
        pressSave();
        // For the accepted texts it is enough that one POST went out; the body is not compared
        // here.
        if (sent) {
            QTRY_COMPARE(f.sent("POST", "payroll/payments").size(), 1);
            return;
        }
        QTRY_COMPARE(field("amount")->errorText(), std::optional<QString>("Enter a number"));
        f.settle();
        QVERIFY(f.sent("POST", "payroll/payments").isEmpty());
        // A refused save leaves the other fields as typed.
        QCOMPARE(field("voucherNo")->text(), QString("V-2"));
    }
};

// Makes the main() with the application object the widgets need. The generated .moc text has to be
// included after the class, because the class is declared in this source file.
QTEST_MAIN(SalaryPaymentScreenTest)
#include "tst_salary_payment_screen.moc"
