// One student's unpaid slips paid at the desk: spreading an amount, ticking slips, late fees,
// the save with its receipt and the lookup after it, and lookups overtaken by others.
#include "core/endpoints/fee_setup_api.h"
#include "core/models/json_values.h"
#include "fake_server/demo/demo_school.h"
#include "support/page_fixture.h"
#include "fake_server/demo/roster.h"
#include "core/models/money.h"
#include "features/admin/fees/receive_by_student_screen.h"
#include "shared/admin_ui/fee_receipt_dialog.h"
#include "shared/admin_ui/student_card_box.h"
#include "shared/admin_ui/adaptive_data_table.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/numbers.h"
#include "shared/admin_ui/searched_record.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/small_inputs.h"
#include "support/fake_clipboard.h"
#include "support/table_keys.h"
#include "support/task_result.h"
#include "support/under_way.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QtTest>

using namespace zorvane;
using namespace zorvane::fake;
using namespace zorvane::testing;

// Drives the slip screen through its widgets against a fake server and checks what it shows and
// what it sends. QtTest runs init() before each test and data row, which starts the fixture and
// registers the usual answers; a test that needs another answer or a delay sets it before its
// lookup. From there open() shows the screen, lookUp() enters a number and waits for the requests,
// and the checks read the slips, the table's cells, the labels and the requests the server
// recorded. The spreading function and the demo school are called directly, without a screen.
Q_DECLARE_METATYPE(QList<double>)

namespace {

// Recorded requests are counted under the full path, while handlers are registered with the part
// after /api/admin/, so a changed route has to be changed in both places.
const QByteArray kReceivablesPath = "/api/admin/fees/receivables";
const QByteArray kCardPath = "/api/admin/fees/student-card";
const QByteArray kSavePath = "/api/admin/fees/receive/student";

// Balance and late fee are taken as Json, not as numbers, so that a slip can carry what a server
// may send: a number, a text such as "1500", or null.
Json slip(int id, const char* month, Json balance, Json lateFee)
{
    return Json{{"id", id}, {"forMonth", month}, {"balance", std::move(balance)}, {"lateFee", std::move(lateFee)}};
}

// The unpaid slips of the school's students, in the server's order.
const QHash<QString, std::pair<const char*, Json>>& students()
{
    // The sums the tests rely on: S-1 owes 1000 + 1500 = 2500, with a null late fee counting as 0;
    // the last slip of S-3 is due at 700 + 50 = 750 and has a month with a time of day; S-5 owes
    // 1550.20 + 1825.90 = 3376.10, fractions that a double cannot hold exactly. S-0 exists but has
    // no slips, and a number that is not listed here is answered with 404.
    static const QHash<QString, std::pair<const char*, Json>> all{
        {"S-0", {"Nida Aslam", Json::array()}},
        {"S-1", {"Hamza Ali", Json::array({slip(11, "2026-10-01", 1000, 0), slip(12, "2026-11-01", "1500", nullptr)})}},
        {"S-3",
         {"Omar Farooq", Json::array({slip(31, "2026-10-01", 1000, 0), slip(32, "2026-11-01", 1500, 0),
                                      slip(33, "2026-12-01T00:00:00", 700, 50)})}},
        {"S-5",
         {"Rida Shah", Json::array({slip(51, "2026-10-01", 1500.10, 50.10), slip(52, "2026-11-01", 1800.55, 25.35)})}},
    };
    return all;
}

}  // namespace

class ReceiveByStudentScreenTest : public QObject {
    Q_OBJECT

    PageFixture f;
    // Set when a test opens its screen and null between tests; the helpers below use it unchecked,
    // so open() has to come first.
    ReceiveByStudentScreen* screen = nullptr;
    // Registration number to the delay of its card answer in milliseconds. A number that is not in
    // it is answered without delay.
    QHash<QString, int> delays;

    void open() { screen = f.open(new ReceiveByStudentScreen); }

    // The widgets are found by object name, so these names are shared with the screen: after a
    // rename there, findChild() returns null here.
    AppTextField* reg() const { return screen->findChild<AppTextField*>("registrationNo"); }
    AppTextField* amount() const { return screen->findChild<AppTextField*>("receivedAmount"); }
    QPushButton* saveButton() const { return screen->findChild<QPushButton*>("save"); }
    GridTable* table() const { return screen->findChild<GridTable*>(); }
    QString label(const char* name) const { return screen->findChild<QLabel*>(name)->text(); }
    // A slip's tick, and Space on it; its late fee as read, and typed over by keys.
    bool selected(int row) const { return isTicked(table(), row, 0); }
    // Space turns the tick over, so the same call books a slip and, the second time, takes the
    // booking back.
    void tickSlip(int row) const { pressTick(table(), row, 0); }
    // The reading holds the cell's error after its text, for example "fifty, Enter a number", so
    // one comparison checks both.
    QString lateFee(int row) const { return cellReading(table(), row, 3); }
    // A failed QVERIFY in a helper marks the test as failed but returns from the helper alone; the
    // calling test runs on.
    void typeLateFee(int row, const QString& text) const { QVERIFY(typeIntoCell(table(), row, 3, text)); }
    // Taken from the table's row data, column 5: what the slip still owes after its booking. With
    // 1800 spread over S-1, the second slip reads 1500 - 800 = 700.
    QString lineBalance(int row) const { return table()->table()->rows().at(std::size_t(row)).cells.at(5).text; }

    // What each slip books, in the order of the slips on screen, as plain numbers that can be
    // compared with a list written in the test.
    QList<double> booked() const
    {
        QList<double> amounts;
        for (const auto& s : screen->slips())
            amounts << s.received.amount();
        return amounts;
    }

    // Sends a request of its own and waits for the answer, so that replies the server sent earlier
    // have been taken in, then lets queued events run. A reply that the server is still holding
    // back is not waited for.
    void settle()
    {
        f.server->onAdmin("GET", "ping", FakeReply::json(200, Json::object()));
        AdminApi api = f.shell->api();
        QVERIFY(runTask(api.getMap("ping")).ok());
        QCoreApplication::processEvents();
    }

    // Enters a number as the office does and returns when its answers have been handled. Tests
    // that need a lookup still under way type and press Enter themselves instead.
    void lookUp(const QString& number)
    {
        // Counted before Enter, so that the waits below are for one request more than before and
        // the helper also works for a second or third lookup in a test.
        const int cards = f.server->requestsTo("GET", "/api/admin/fees/student-card").size();
        const int receivables = f.server->requestsTo("GET", kReceivablesPath).size();
        type(reg(), number);
        enter(reg());
        QTRY_COMPARE(f.server->requestsTo("GET", "/api/admin/fees/student-card").size(), cards + 1);
        // For an unknown number the card answer is already a 404, so no receivables request is
        // counted on.
        if (students().contains(number))
            QTRY_COMPARE(f.server->requestsTo("GET", kReceivablesPath).size(), receivables + 1);
        settle();
    }

    void typeAmount(const QString& text) { type(amount(), text); }

private slots:
    void initTestCase()
    {
        // The day is pinned because it appears in the saved body as 2026-12-14 and on the receipt
        // as 14/12/2026; with the real date those comparisons would hold on one day only.
        FieldClock::setToday([] { return QDate(2026, 12, 14); });
    }
    // The empty function takes the pinned day away again.
    void cleanupTestCase() { FieldClock::setToday({}); }

    // Starts from a new fixture for each test and data row, so that request counts begin at 0.
    // Answers registered here can be replaced by a test that registers the same method and path
    // again, as the failed save does.
    void init()
    {
        f.start();
        delays.clear();
        // The delay is looked up when the request arrives, so a test has to fill delays before it
        // starts the lookup. It holds back the card alone; the receivables are answered at once.
        f.server->onAdmin("GET", "fees/student-card", [this](const RecordedRequest& r) {
            // A request without regNo becomes the empty number, which no student has, and so ends
            // in the 404 below.
            const QString number = r.queryValue("regNo").value_or("");
            if (!students().contains(number))
                return FakeReply::json(404, Json{{"error", "No student has that registration number."}});
            return FakeReply::json(200, Json{{"name", students()[number].first}, {"className", "Grade 4"}})
                .withDelay(delays.value(number));
        });
        // A student without slips gets a 200 with an empty list, and an unknown number a 404; the
        // screen has to tell the two apart.
        f.server->onAdmin("GET", "fees/receivables", [](const RecordedRequest& r) {
            const QString number = r.queryValue("regNo").value_or("");
            if (!students().contains(number))
                return FakeReply::json(404, Json{{"error", "No student has that registration number."}});
            return FakeReply::json(200, Json{{"items", students()[number].second}});
        });
        f.server->onAdmin("POST", "fees/receive/student", FakeReply::json(200, Json{{"message", "Fee received."}}));
    }

    // The pointer is cleared before the fixture stops, so that it does not outlive the screen it
    // points to.
    void cleanup()
    {
        screen = nullptr;
        f.stop();
    }

    // ---- Spreading ---------------------------------------------------------------------

    void spreadAmount_data()
    {
        QTest::addColumn<QList<double>>("dues");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QList<double>>("received");
        // The amount goes to the slips in order: the first takes its whole 1000, and the second
        // gets the 800 that are left of its 1500.
        QTest::newRow("runs out on the second") << QList<double>{1000, 1500} << 1800.0 << QList<double>{1000, 800};
        QTest::newRow("exactly all") << QList<double>{1000, 1500} << 2500.0 << QList<double>{1000, 1500};
        // No slip books more than its due; the 500 left over are booked nowhere.
        QTest::newRow("more than all") << QList<double>{1000, 1500} << 3000.0 << QList<double>{1000, 1500};
        QTest::newRow("nothing") << QList<double>{1000, 1500} << 0.0 << QList<double>{0, 0};
        QTest::newRow("negative") << QList<double>{1000, 1500} << -50.0 << QList<double>{0, 0};
        // A slip with nothing due is passed over and uses up none of the amount, so the second
        // slip gets all 300.
        QTest::newRow("nothing due on the first") << QList<double>{0, 500} << 300.0 << QList<double>{0, 300};
        // A due below zero books 0 and does not enlarge the amount either: of the 600, the second
        // slip takes its 500 and 100 stay over.
        QTest::newRow("less than nothing due") << QList<double>{-200, 500} << 600.0 << QList<double>{0, 500};
    }
    void spreadAmount()
    {
        QFETCH(QList<double>, dues);
        QFETCH(double, amount);
        QFETCH(QList<double>, received);
        QList<SlipDue> slips;
        // Each slip starts with 99 already booked. The function therefore has to overwrite old
        // bookings, also with 0, and neither add to them nor leave them.
        for (double due : dues)
            slips.append({*Money::fromAmount(due), *Money::fromAmount(99)});
        // The namespace is needed: inside this class the plain name finds the test method
        // spreadAmount() first.
        zorvane::spreadAmount(*Money::fromAmount(amount), slips);
        QList<double> booked;
        for (const SlipDue& s : slips)
            booked << s.received.amount();
        QCOMPARE(booked, received);
    }

    void typedAmountIsSpread_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<double>>("received");
        QTest::addColumn<QString>("balance");
        QTest::newRow("1800") << "1800" << QList<double>{1000, 800} << "700";
        QTest::newRow("2500") << "2500" << QList<double>{1000, 1500} << "0";
        // The balance is the total less the typed amount, not less what is booked: 2500 - 3000 =
        // -500, though the slips book 2500.
        QTest::newRow("3000") << "3000" << QList<double>{1000, 1500} << "-500";
        QTest::newRow("0") << "0" << QList<double>{0, 0} << "2,500";
        QTest::newRow("cleared") << "" << QList<double>{0, 0} << "2,500";
        // Text that is no number spreads like 0 while it is being typed; it is refused when Save
        // is pressed.
        QTest::newRow("abc") << "abc" << QList<double>{0, 0} << "2,500";
    }
    void typedAmountIsSpread()
    {
        QFETCH(QString, typed);
        QFETCH(QList<double>, received);
        QFETCH(QString, balance);
        open();
        lookUp("S-1");
        QCOMPARE(amount()->text(), QString("0"));
        QCOMPARE(label("totalReceivable"), QString("Total Recieveable Amount\n2,500"));
        // Something is booked first, 900 on the first slip. The rows that expect nothing then have
        // to take that booking back, and cannot pass just because nothing was ever booked.
        typeAmount("900");
        typeAmount(typed);
        QCOMPARE(booked(), received);
        QCOMPARE(label("balance"), "Balance\n" + balance);
        // The tick follows the booking and is set for a part payment too: 800 of 1500 ticks the
        // second slip.
        QCOMPARE(selected(0), received[0] > 0);
        QCOMPARE(selected(1), received[1] > 0);
        QCOMPARE(lineBalance(1), amountText(1500 - received[1]));
    }

    // A tick books the slip's whole due whatever its place, so the second can be paid while the
    // first stays open, unlike a typed amount, which starts at the top. The amount field follows
    // with the sum of what is ticked.
    void tickingBooksWholeSlips()
    {
        open();
        lookUp("S-1");
        tickSlip(1);
        QCOMPARE(booked(), (QList<double>{0, 1500}));
        QCOMPARE(amount()->text(), QString("1500"));
        QVERIFY(!selected(0));
        QVERIFY(selected(1));
        tickSlip(1);
        QCOMPARE(booked(), (QList<double>{0, 0}));
        QCOMPARE(amount()->text(), QString("0"));
    }

    // The slips are one stop of the keyboard, whatever their number: Tab enters the table once
    // and leaves it for what follows; a slip's late fee is heard with its column.
    void theSlipsAreOneStopOfTheKeyboard()
    {
        open();
        lookUp("S-3");
        QCOMPARE(screen->slips().size(), 3);
        QTableView* view = wideViewOf(table());
        view->setFocus(Qt::TabFocusReason);
        // A single Tab is pressed although three slips are listed. If each row were a stop, the
        // focus would still be in the table.
        QTest::keyClick(view, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), screen->findChild<QCheckBox*>("sendMessage"));
        // Shift+Tab reaches Qt as Key_Backtab with the Shift modifier, so both are given.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), view);
        QCOMPARE(heardCell(table(), 0, 3), QString("Late Fee: 0"));
    }

    // Works with 1800 on S-1, booked as 1000 and 800. A late fee of 100 raises the first due to
    // 1100 and the total to 2600; the bookings stay, so the slip is left with 100 and the whole
    // with 2600 - 1800 = 800.
    void lateFeeMovesTheBalanceNotTheBooking()
    {
        open();
        lookUp("S-1");
        QCOMPARE(lateFee(0), QString("0"));
        typeAmount("1800");
        typeLateFee(0, "100");
        QCOMPARE(booked(), (QList<double>{1000, 800}));
        QCOMPARE(lineBalance(0), QString("100"));
        QCOMPARE(label("totalReceivable"), QString("Total Recieveable Amount\n2,600"));
        QCOMPARE(label("balance"), QString("Balance\n800"));
        // The next change of the amount spreads over the new dues.
        typeAmount("1100");
        // The first slip now takes 1100, its 1000 and the late fee, which leaves nothing for the
        // second.
        QCOMPARE(booked(), (QList<double>{1100, 0}));
    }

    // The student is found, so the card is shown and the message stands at the input; this is not
    // the failed state that an unknown number leads to.
    void studentWithoutUnpaidSlips()
    {
        open();
        lookUp("S-0");
        QCOMPARE(screen->findChild<StudentCardBox*>()->nameLabel()->text(), QString("Nida Aslam"));
        QVERIFY(table()->showsEmptyText());
        QCOMPARE(table()->emptyLabel()->text(), QString("No record found."));
        QCOMPARE(reg()->errorText(), std::optional<QString>("This student has no unpaid fee."));

        // Enter on an empty input only clears the message.
        type(reg(), "");
        enter(reg());
        QCOMPARE(reg()->errorText(), std::nullopt);
        QCOMPARE(screen->findChild<StudentCardBox*>()->nameLabel()->text(), QString("Nida Aslam"));
        // Still the one request of lookUp(): Enter on the empty input asked the server nothing.
        QCOMPARE(f.server->requestsTo("GET", kReceivablesPath).size(), 1);
    }

    // What failed stands in the place of the student and the slips, with "Try again", which
    // looks the same number up again.
    void lookupFailureClearsTheStudent()
    {
        open();
        // A student with slips is shown first, so that the failing lookup has something to clear.
        lookUp("S-1");
        lookUp("S-9");
        auto* sign = screen->findChild<SearchedRecord*>("studentSheet")->sign();
        QTRY_COMPARE(sign->state(), LoadSign::State::Failed);
        QCOMPARE(sign->errorBox()->messageLabel()->text(), QString("No student has that registration number."));
        QVERIFY(!screen->card());
        QVERIFY(screen->slips().isEmpty());
        QVERIFY(!saveButton()->isVisible());
        // Counted after both lookups, so the click has to add one request, and the last one
        // recorded shows which number it asked for.
        const auto asked = f.server->requestsTo("GET", kCardPath).size();
        QTest::mouseClick(sign->errorBox()->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(f.server->requestsTo("GET", kCardPath).size(), asked + 1);
        // The retry repeats the number that failed, not S-1, the last one that was found.
        QCOMPARE(f.server->requestsTo("GET", kCardPath).last().queryValue("regNo"), std::optional<QString>("S-9"));
    }

    // A slip whose balance or late fee the client cannot hold to the cent makes the answer
    // unreadable: the lookup fails with "Try again", and no slip counts it as 0.
    void anAmountTheClientCannotHoldFailsTheLookup_data()
    {
        QTest::addColumn<QByteArray>("slip");
        // The rows are raw JSON bytes. An amount as text is not wrong in itself, as the "1500" of
        // S-1 is read; it is refused here because it holds no finite number.
        QTest::newRow("Infinity balance") << QByteArray(R"({"id":1,"forMonth":"2025-03-01","balance":"Infinity","lateFee":0})");
        QTest::newRow("NaN late fee") << QByteArray(R"({"id":1,"forMonth":"2025-03-01","balance":500,"lateFee":"NaN"})");
        // A finite double, but far beyond the range in which whole cents can be counted.
        QTest::newRow("1e300 balance") << QByteArray(R"({"id":1,"forMonth":"2025-03-01","balance":1e300,"lateFee":0})");
    }
    void anAmountTheClientCannotHoldFailsTheLookup()
    {
        // Hides the function slip() inside this test; it is the JSON of one slip, put into the
        // items list below.
        QFETCH(QByteArray, slip);
        f.server->onAdmin("GET", "fees/receivables", FakeReply::json(200, "{\"items\":[" + slip + "]}"));
        open();
        lookUp("S-1");
        auto* sign = screen->findChild<SearchedRecord*>("studentSheet")->sign();
        QTRY_COMPARE(sign->state(), LoadSign::State::Failed);
        QVERIFY(screen->slips().isEmpty());
        QVERIFY(!saveButton()->isVisible());
    }

    // ---- Saving ------------------------------------------------------------------------

    void saveSendsBookedSlipsThenLooksUpAgain()
    {
        // Copying goes to a fake that records the text, so the test can read it and the desktop's
        // own clipboard is left alone.
        auto clipboard = FakeClipboard::install();
        open();
        lookUp("S-3");
        tickSlip(0);
        tickSlip(2);
        // The first slip books 1000 and the third 700 + 50 = 750 with its late fee.
        QCOMPARE(amount()->text(), QString("1750"));
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.server->requestsTo("POST", kSavePath).size(), 1);
        // Compared as text, so the order of the keys and the form of the numbers count as well.
        // Slip 32 is not ticked and is left out, and the received 750 of slip 33 includes its late
        // fee of 50.
        QCOMPARE(QString::fromStdString(f.server->requestsTo("POST", kSavePath).at(0).json().dump()),
                 QString(R"({"registrationNo":"S-3","receivedOn":"2026-12-14","sendMessage":false,"lines":[)"
                         R"({"slipId":31,"received":1000.0,"lateFee":0.0},{"slipId":33,"received":750.0,"lateFee":50.0}]})"));
        FeeReceiptDialog* receipt = nullptr;
        // The dialog appears after the save is answered, so the search is repeated until it finds
        // one. The inner parentheses hold an assignment, not a comparison.
        QTRY_VERIFY((receipt = f.window->findChild<FeeReceiptDialog*>()));
        QTest::mouseClick(receipt->copyButton(), Qt::LeftButton);
        QCOMPARE(clipboard->written, QStringList{"Fee Receipt\nStudent: S-3 Omar Farooq\nReceived on: 14/12/2026\n"
                                                 "October, 2026: 1,000\nDecember, 2026: 750\nTotal: 1,750"});
        QCOMPARE(f.server->requestsTo("GET", kReceivablesPath).size(), 2);  // looked up, and read again just before the save
        typeAmount("5");  // the slips on screen are replaced after the receipt
        QTest::mouseClick(receipt->closeButton(), Qt::LeftButton);
        QTRY_COMPARE(f.server->requestsTo("GET", kReceivablesPath).size(), 3);
        QCOMPARE(f.server->requestsTo("GET", kReceivablesPath).last().queryValue("regNo"), std::optional<QString>("S-3"));
        settle();
        QCOMPARE(amount()->text(), QString("0"));
        // The server still answers with the same three slips, as its answer is fixed; the three
        // zeros show that the slips were read anew with nothing booked.
        QCOMPARE(booked(), (QList<double>{0, 0, 0}));
        QCOMPARE(f.snacks, QStringList{"Information added to database successfully."});
        Clipboard::install(nullptr);
    }

    // S-1 is looked up but no slip is ticked. Save says so in a message and sends no request.
    void nothingBookedIsNotSent()
    {
        open();
        lookUp("S-1");
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.snacks, QStringList{"error: No record selected"});
        QCOMPARE(f.server->requestsTo("POST", kSavePath).size(), 0);
    }

    // Dues and payments are split in whole cents: a pair paid exactly leaves nothing, not a
    // fraction of a cent that shows as "-0.00".
    void anExactlyPaidPairLeavesNothing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<double>>("received");
        QTest::addColumn<QStringList>("lineBalances");
        QTest::addColumn<QString>("balance");
        QTest::newRow("both in full") << "3376.10" << QList<double>{1550.20, 1825.90} << QStringList{"0", "0"} << "0";
        QTest::newRow("the first in full") << "1550.20" << QList<double>{1550.20, 0} << QStringList{"0", "1,825.90"}
                                           << "1,825.90";
        // 3376.09 - 1550.20 leaves 1825.89 for a due of 1825.90, so exactly one cent has to
        // remain, on the slip and in the total.
        QTest::newRow("a cent short") << "3376.09" << QList<double>{1550.20, 1825.89} << QStringList{"0", "0.01"}
                                      << "0.01";
    }
    void anExactlyPaidPairLeavesNothing()
    {
        QFETCH(QString, typed);
        QFETCH(QList<double>, received);
        QFETCH(QStringList, lineBalances);
        QFETCH(QString, balance);
        open();
        lookUp("S-5");
        QCOMPARE(label("totalReceivable"), QString("Total Recieveable Amount\n3,376.10"));
        typeAmount(typed);
        QCOMPARE(booked(), received);
        QCOMPARE((QStringList{lineBalance(0), lineBalance(1)}), lineBalances);
        QCOMPARE(label("balance"), "Balance\n" + balance);
        QVERIFY(!screen->findChild<QLabel*>("balance")->text().contains("-0.00"));

        // Ticking both books what is owed, and the amount reads back the same.
        typeAmount("0");
        // The 0 typed above has unticked both slips, so Space ticks them here and does not untick
        // them.
        tickSlip(0);
        tickSlip(1);
        QCOMPARE(amount()->text(), QString("3376.10"));
        QCOMPARE(label("balance"), QString("Balance\n0"));
    }

    // NaN, the infinities and numbers beyond a double book nothing and are refused on save.
    void notANumberBooksNothing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("NaN") << "NaN";
        QTest::newRow("Infinity") << "Infinity";
        QTest::newRow("-Infinity") << "-Infinity";
        QTest::newRow("1e999") << "1e999";
    }
    void notANumberBooksNothing()
    {
        QFETCH(QString, typed);
        open();
        lookUp("S-1");
        typeAmount(typed);
        QCOMPARE(booked(), (QList<double>{0, 0}));
        QCOMPARE(lineBalance(0), QString("1,000"));
        QCOMPARE(label("balance"), QString("Balance\n2,500"));
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        // The text was spread as nothing without stopping the typing; pressing Save is what brings
        // the message to the field.
        QCOMPARE(amount()->errorText(), std::optional<QString>("Enter a number"));

        // A late fee that is no number is refused on a booked slip too.
        typeAmount("1200");
        // 1200 books 1000 on the first slip and 200 on the second, so this late fee belongs to a
        // slip that would be sent.
        typeLateFee(0, typed);
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QCOMPARE(lateFee(0), typed + ", Enter a number");
        // Lets queued work run before the requests are counted, as the count would otherwise be
        // taken too early to show a save that was started. It covers both clicks on Save.
        QCoreApplication::processEvents();
        QCOMPARE(f.server->requestsTo("POST", kSavePath).size(), 0);
    }

    void unreadableNumbersAreRefused()
    {
        open();
        lookUp("S-1");
        typeAmount("12x");
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QCOMPARE(amount()->errorText(), std::optional<QString>("Enter a number"));

        typeAmount("1200");
        // Typing a new amount takes the old message away without another Save.
        QCOMPARE(amount()->errorText(), std::nullopt);
        // 1200 leaves 200 for the second slip, so the unreadable late fee is on a booked slip
        // again.
        typeLateFee(1, "fifty");
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QCOMPARE(lateFee(1), QString("fifty, Enter a number"));
        QCoreApplication::processEvents();
        QCOMPARE(f.server->requestsTo("POST", kSavePath).size(), 0);
        // Unreadable numbers are shown at their own field or cell; a message at the window's edge
        // is for a save with nothing booked or one that the server refused.
        QVERIFY(f.snacks.isEmpty());
    }

    void failedSaveKeepsEverything()
    {
        // Replaces the success answer from init() for this test.
        f.server->onAdmin("POST", "fees/receive/student", FakeReply::json(409, Json{{"error", "Slip is closed."}}));
        open();
        lookUp("S-1");
        typeAmount("1800");
        // Typed after the amount, so it changes this slip's due and leaves its booking at 800;
        // both have to survive the refusal.
        typeLateFee(1, "20");
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.snacks, QStringList{"error: Slip is closed."});
        // Save has to be usable again, so that the office can correct the entry and retry.
        QTRY_VERIFY(saveButton()->isEnabled());
        QCOMPARE(booked(), (QList<double>{1000, 800}));
        QCOMPARE(lateFee(1), QString("20"));
        QCOMPARE(amount()->text(), QString("1800"));
        QVERIFY(!f.window->findChild<FeeReceiptDialog*>());
        QCOMPARE(f.server->requestsTo("GET", kReceivablesPath).size(), 2);  // looked up, and read again just before the save
    }

    // ---- Lookups overtaken ---------------------------------------------------------------

    // The save goes to the student whose slips are shown, and so do the receipt and the
    // lookup after it.
    void inputEditedAfterTheLookup()
    {
        open();
        lookUp("S-1");
        // Typed without Enter, so no lookup starts and the slips of S-1 stay on screen under
        // another number.
        type(reg(), "S-3");
        tickSlip(0);
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.server->requestsTo("POST", kSavePath).size(), 1);
        QCOMPARE(f.server->requestsTo("POST", kSavePath).at(0).json()["registrationNo"], Json("S-1"));
        FeeReceiptDialog* receipt = nullptr;
        QTRY_VERIFY((receipt = f.window->findChild<FeeReceiptDialog*>()));
        QCOMPARE(receipt->lines().first(), (std::pair<QString, QString>{"Student", "S-1 Hamza Ali"}));
        QTest::mouseClick(receipt->closeButton(), Qt::LeftButton);
        // Three reads of the receivables: the lookup, the one just before the save, and the one
        // after the receipt is closed.
        QTRY_COMPARE(f.server->requestsTo("GET", kReceivablesPath).size(), 3);
        QCOMPARE(f.server->requestsTo("GET", kReceivablesPath).last().queryValue("regNo"), std::optional<QString>("S-1"));
    }

    void onlyTheLatestLookupCounts()
    {
        // The card of S-1 is held back long enough for the lookup of S-3 to finish first.
        delays["S-1"] = 400;
        open();
        type(reg(), "S-1");
        enter(reg());
        // The first lookup has to be under way at the server before the second starts, or there
        // would be nothing to overtake.
        QVERIFY(f.server->waitForRequests(1));
        lookUp("S-3");
        QCOMPARE(screen->slips().size(), 3);
        QTRY_COMPARE(f.server->requestsTo("GET", kReceivablesPath).size(), 2);
        settle();
        // S-1 has two slips and S-3 three, so the count tells whose answer is on screen.
        QCOMPARE(screen->slips().size(), 3);
        QCOMPARE(screen->findChild<StudentCardBox*>()->nameLabel()->text(), QString("Omar Farooq"));
    }

    // On a phone-wide window in the dark the slips are cards whose controls still work.
    void narrowDarkWindow()
    {
        AdminTheme::instance().setBrightness(Brightness::Dark);
        // The theme is one object shared by all tests. The guard turns it back to light also when
        // a check fails and leaves the test early.
        const auto light = qScopeGuard([] { AdminTheme::instance().setBrightness(Brightness::Light); });
        // Opened directly, since open() has no parameter for the width.
        screen = f.open(new ReceiveByStudentScreen, 420);
        lookUp("S-1");
        QTRY_VERIFY(table()->table()->isPhoneLayout());
        auto* cards = table()->table()->cardView();
        QCheckBox* second = nullptr;
        // Row 1, column 0 is the tick of the second slip. The card's controls may not exist at
        // once, so the search is repeated.
        QTRY_VERIFY((second = qobject_cast<QCheckBox*>(cards->cellWidget(1, 0))));
        toggle(second);
        QCOMPARE(booked(), (QList<double>{0, 1500}));
        QCOMPARE(table()->table()->rows().at(1).cells.at(4).text, QString("1,500"));
    }

    // ---- The demo school ---------------------------------------------------------------

    void demoSchoolKeepsWhatWasReceived()
    {
        // The demo school answers on the fixture's server in place of the handlers from init(),
        // and the client is made with what signIn() returns. No screen takes part.
        demo::DemoSchool school(*f.server);
        AdminApi api(ApiClient::create(f.server->baseUrl().toString(), school.signIn()));
        FeeSetupApi fees = api.feeSetup();
        // Every third student owes a late month as well.
        QString number;
        // Picks the first student whose id divides by 3, as the test needs two unpaid slips: one
        // to pay off and one to pay in part.
        for (const demo::DemoStudent& s : demo::studentList()) {
            if (s.id % 3 == 0 && number.isEmpty())
                number = QString::fromUtf8(s.registrationNo);
        }
        const JsonRows before = rowsOf(*runTask(fees.receivables(number)).value);
        QCOMPARE(before.size(), std::size_t(2));
        const double firstDue = asNum(member(before[0], "balance")) + asNum(member(before[0], "lateFee"));
        // Paid in full, late fee included, so this slip has to vanish from the next answer.
        Json line{{"slipId", member(before[0], "id")}, {"received", firstDue}, {"lateFee", member(before[0], "lateFee")}};
        // 100 towards the second slip, which has to stay listed with a balance lower by exactly
        // 100.
        Json part{{"slipId", member(before[1], "id")}, {"received", 100.0}, {"lateFee", 0.0}};
        Json body{{"registrationNo", number.toStdString()}, {"receivedOn", "2026-12-14"}, {"sendMessage", false},
                  {"lines", Json::array({line, part})}};
        QVERIFY(runTask(fees.receiveStudent(body)).ok());
        const JsonRows after = rowsOf(*runTask(fees.receivables(number)).value);
        QCOMPARE(after.size(), std::size_t(1));
        QCOMPARE(member(after[0], "id"), member(before[1], "id"));
        QCOMPARE(asNum(member(after[0], "balance")), asNum(member(before[1], "balance")) - 100);
    }

    // The money cells of a slip (what it books, its balance) are read as they show, also once an
    // amount typed above has moved them.
    void theMoneyCellsAreReadAsTheyShow()
    {
        open();
        lookUp("S-1");
        typeAmount("1800");
        // Asks for the cells by way of the accessibility interface, as a screen reader would, and
        // not from the table's row data.
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(table()->table()->tableView());
        QVERIFY(face && face->tableInterface());
        const auto reading = [face](int row, int column) {
            QAccessibleInterface* cell = face->tableInterface()->cellAt(row, column);
            // A cell that is not there reads as empty text, so the comparison fails with a message
            // and null is not followed.
            return cell ? cell->text(QAccessible::Name) : QString();
        };
        QCOMPARE(reading(0, 4), amountText(1000));
        QCOMPARE(reading(1, 4), amountText(800));
        QCOMPARE(reading(1, 5), lineBalance(1));
        typeAmount("1100");
        // 1100 less the first slip's 1000 leaves 100. The interface was fetched before the amount
        // changed, so it has to give the present value and not a stored one.
        QCOMPARE(reading(1, 4), amountText(100));
        QCOMPARE(reading(1, 5), lineBalance(1));
    }
};

// Makes the main() that runs the class. The .moc file has to be included below because the class
// with Q_OBJECT is declared in this .cpp and not in a header.
QTEST_MAIN(ReceiveByStudentScreenTest)
#include "tst_receive_by_student_screen.moc"
