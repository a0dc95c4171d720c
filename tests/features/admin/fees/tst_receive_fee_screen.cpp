// The collection desk as the office meets it: lookups and adds against the fake server, the
// list, its save and receipt, and lookups that are overtaken or outlived.
#include "core/endpoints/fee_setup_api.h"
#include "core/models/json_values.h"
#include "fake_server/demo/demo_school.h"
#include "support/page_fixture.h"
#include "fake_server/demo/roster.h"
#include "features/admin/fees/receive_fee_screen.h"
#include "features/admin/route_table.h"
#include "features/admin/router.h"
#include "shared/admin_ui/fee_receipt_dialog.h"
#include "shared/admin_ui/student_card_box.h"
#include "shared/admin_ui/adaptive_data_table.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/small_inputs.h"
#include "support/fake_clipboard.h"
#include "support/task_result.h"
#include "support/under_way.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include "shared/admin_ui/unsaved_edits.h"
#include "support/limit_after_arrival.h"

#include <QtTest>
#include <optional>

using namespace zorvane;
using namespace zorvane::fake;
using namespace zorvane::testing;

// Drives the collection desk from lookup to receipt against a fake server. A lookup fills the card
// and offers an amount, Add turns the two into a row of the list, and Save sends the rows in one
// request and then opens the receipt. Each test starts in init() with a new fixture and the usual
// answers, which a test may replace or delay before its lookup. The helpers share the screen that
// open() sets, and lookUp() returns when the answers have been handled, so that the next step
// finds the card filled. Save outcomes are checked by the recorded requests, the messages and the
// rows that stay.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(zorvane::fake::FakeReply)

namespace {

// The full paths under which requests are recorded; the handlers in init() are registered with the
// part after /api/admin/.
const QByteArray kCardPath = "/api/admin/fees/student-card";
const QByteArray kReceivablesPath = "/api/admin/fees/receivables";
const QByteArray kSavePath = "/api/admin/fees/receive/list";

// The two amounts are kept as Json, so that a student can have a number, a text or null there, as
// a server may send them.
struct Student {
    const char* name;
    const char* className;
    Json balance;
    Json lateFee;
};

// The school's students by registration number.
const QHash<QString, Student>& students()
{
    // R-1 owes 1200 + 300 = 1500. R-2 has a late fee but no balance and counts as owing nothing.
    // R-4 has its balance as text and a null late fee. R-5 and R-6 have fractions that a double
    // cannot hold exactly, and R-7 a late fee finer than a cent.
    static const QHash<QString, Student> all{
        {"R-1", {"Ali Raza", "Grade 5", 1200, 300}},
        {"R-2", {"Bilal Khan", "Grade 3", 0, 200}},
        {"R-3", {"Sara Khan", "Grade 1", 1000.0, 0}},
        {"R-4", {"Hina Ali", "Grade 2", "62.5", nullptr}},
        {"R-5", {"Usman Tariq", "Grade 4", 1500.10, 50.10}},
        {"R-6", {"Ayesha Noor", "Grade 6", 1800.55, 25.35}},
        {"R-7", {"Zain Abbas", "Grade 7", 1500, 66.666667}},
    };
    return all;
}

// Both handlers give this same answer, so the message does not depend on which of the two requests
// is answered first.
FakeReply unknown() { return FakeReply::json(404, Json{{"error", "No student has that registration number."}}); }

}  // namespace

class ReceiveFeeScreenTest : public QObject {
    Q_OBJECT

    PageFixture f;
    // Null between tests. The helpers below use it unchecked, so a test opens its screen before it
    // calls them.
    ReceiveFeeScreen* screen = nullptr;
    QHash<QString, int> delays;  // registration number -> delay of its card, in ms

    // Passes the number on to the screen as a link to the page would. The default width gives the
    // wide layout; 600 and 420 are used where the narrow one matters.
    ReceiveFeeScreen* open(std::optional<QString> reg = std::nullopt, int width = 1280)
    {
        screen = f.open(new ReceiveFeeScreen(reg), width);
        return screen;
    }

    // Found by object name, so a name changed in the screen has to be changed here as well.
    AppTextField* reg() const { return screen->findChild<AppTextField*>("registrationNo"); }
    AppTextField* amount() const { return screen->findChild<AppTextField*>("receiveAmount"); }
    QPushButton* addButton() const { return screen->findChild<QPushButton*>("add"); }
    QPushButton* saveButton() const { return screen->findChild<QPushButton*>("save"); }
    GridTable* table() const { return screen->findChild<GridTable*>(); }
    // The box on the page, which is there even when no student is shown. Whether a student is held
    // is asked of the screen itself, with screen->card().
    StudentCardBox* card() const { return screen->findChild<StudentCardBox*>(); }
    QString label(const char* name) const { return screen->findChild<QLabel*>(name)->text(); }

    // Looks a number up and waits for both answers.
    void lookUp(const QString& number)
    {
        // Both counts are taken before Enter, so that each wait below is for one request more than
        // before, however many lookups came earlier.
        const int cards = f.server->requestsTo("GET", kCardPath).size();
        const int receivables = f.server->requestsTo("GET", kReceivablesPath).size();
        type(reg(), number);
        enter(reg());
        QTRY_COMPARE(f.server->requestsTo("GET", kCardPath).size(), cards + 1);
        // Callers may pass blanks around the number, as the office might type them, so it is
        // trimmed before it is compared with the students.
        if (students().contains(number.trimmed()))
            QTRY_COMPARE(f.server->requestsTo("GET", kReceivablesPath).size(), receivables + 1);
        settle();
    }

    // Every reply sent so far has been taken in.
    void settle()
    {
        // The request to "ping" goes out after the others, and its answer is waited for. A reply
        // that the server is holding back on purpose is not covered by this.
        f.server->onAdmin("GET", "ping", FakeReply::json(200, Json::object()));
        AdminApi api = f.shell->api();
        QVERIFY(runTask(api.getMap("ping")).ok());
        QCoreApplication::processEvents();
    }

    // The text of the row's data, not of what is painted. Columns 0 to 7 are number, name, class,
    // balance, late fee, their sum, the received amount and what remains.
    QString cell(int row, int column) const
    {
        return table()->table()->rows().at(std::size_t(row)).cells.at(std::size_t(column)).text;
    }

private slots:
    void initTestCase()
    {
        // Save and receipt both carry the day, as 2026-12-14 and 14/12/2026, so it is pinned and
        // does not follow the machine's clock.
        FieldClock::setToday([] { return QDate(2026, 12, 14); });
    }
    // Takes the pinned day away with an empty function.
    void cleanupTestCase() { FieldClock::setToday({}); }

    // Runs before each test and each data row, so counts of requests and messages start at 0 and a
    // delay set by one test does not reach the next.
    void init()
    {
        f.start();
        delays.clear();
        // Refuses unknown numbers and holds back the card by the delay in force when the request
        // arrives, which lets a test decide the order in which two lookups are answered.
        f.server->onAdmin("GET", "fees/student-card", [this](const RecordedRequest& r) {
            const QString number = r.queryValue("regNo").value_or("");
            if (!students().contains(number))
                return unknown();
            const Student& s = students()[number];
            return FakeReply::json(200, Json{{"name", s.name}, {"className", s.className}, {"sectionName", "A"},
                                             {"campusName", "Main"}})
                .withDelay(delays.value(number));
        });
        // Here the answer is one balance and one late fee for the student, not a list of slips.
        f.server->onAdmin("GET", "fees/receivables", [](const RecordedRequest& r) {
            const QString number = r.queryValue("regNo").value_or("");
            if (!students().contains(number))
                return unknown();
            const Student& s = students()[number];
            return FakeReply::json(200, Json{{"balance", s.balance}, {"lateFee", s.lateFee}});
        });
        f.server->onAdmin("POST", "fees/receive/list", FakeReply::json(200, Json{{"message", "Fee received."}}));
    }

    // Clears the pointer first, as the screen goes with the fixture.
    void cleanup()
    {
        screen = nullptr;
        f.stop();
    }

    // The student's card, the strip of figures and the list card stand apart, at the gap the
    // page keeps between its cards, on a wide and a narrow window.
    void theCardsOfThePageDoNotTouch_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1280;
        QTest::newRow("600") << 600;
    }
    void theCardsOfThePageDoNotTouch()
    {
        QFETCH(int, width);
        open(std::nullopt, width);
        // The strip has no name of its own, so it is reached as the parent of one of its labels.
        QWidget* figures = screen->findChild<QLabel*>("amountBox")->parentWidget();
        QWidget* list = table();
        // Climbs from the table to the card around it. If there is none, the loop ends with null
        // and the check below fails.
        while (list && !qobject_cast<Card*>(list))
            list = list->parentWidget();
        QVERIFY(list);
        // The three widgets need not share a parent, so their positions are mapped to the screen
        // before they are subtracted.
        const auto top = [this](QWidget* w) { return w->mapTo(screen, QPoint(0, 0)).y(); };
        const auto bottom = [&top](QWidget* w) { return top(w) + w->height(); };
        // Until the layout has run there are no real heights to measure.
        QTRY_VERIFY(card()->height() > 0);
        // QVERIFY2 prints the measured gap when it is too small, which a plain QVERIFY would not.
        QVERIFY2(top(figures) - bottom(card()) >= 16, qPrintable(QString::number(top(figures) - bottom(card()))));
        QVERIFY2(top(list) - bottom(figures) >= 16, qPrintable(QString::number(top(list) - bottom(figures))));
    }

    // ---- Lookups and adds --------------------------------------------------------------

    void lookupThenAdd_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("offered");     // the amount the lookup fills in
        QTest::addColumn<QString>("typed");       // "<keep>": the offered amount stays
        QTest::addColumn<QString>("regError");
        QTest::addColumn<QString>("amountError");
        QTest::addColumn<QString>("received");    // "": no row added
        // The lookup offers 1200 + 300 = 1500, and Add without any typing lists it as 1,500.
        QTest::newRow("balance and late fee offered") << "R-1" << "1500" << "<keep>" << "" << "" << "1,500";
        // A part payment is taken; the limit is only upwards.
        QTest::newRow("less than offered") << "R-1" << "1500" << "200" << "" << "" << "200";
        QTest::newRow("1600 over 1,500") << "R-1" << "1500" << "1600" << ""
                                          << "The received amount is more than the receivable amount (1,500)." << "";
        QTest::newRow("separators typed") << "R-1" << "1500" << "1,499.50" << "" << "" << "1,499.50";
        // Zero, like a negative amount below, is a readable number, so there is no message; it
        // just makes no row.
        QTest::newRow("zero adds nothing") << "R-1" << "1500" << "0" << "" << "" << "";
        QTest::newRow("negative adds nothing") << "R-1" << "1500" << "-20" << "" << "" << "";
        QTest::newRow("abc is no number") << "R-1" << "1500" << "abc" << "" << "Enter a number" << "";
        QTest::newRow("NaN is no number") << "R-1" << "1500" << "NaN" << "" << "Enter a number" << "";
        QTest::newRow("Infinity is no number") << "R-1" << "1500" << "Infinity" << "" << "Enter a number" << "";
        QTest::newRow("1e999 is no number") << "R-1" << "1500" << "1e999" << "" << "Enter a number" << "";
        // What is owed is compared in whole cents: the offered amount is always accepted.
        QTest::newRow("1500.10 + 50.10 offered") << "R-5" << "1550.20" << "<keep>" << "" << "" << "1,550.20";
        QTest::newRow("1500.10 + 50.10 typed") << "R-5" << "1550.20" << "1,550.20" << "" << "" << "1,550.20";
        // The smallest step over what is owed, 1550.21 against 1550.20, is refused, so the
        // comparison in cents leaves no tolerance.
        QTest::newRow("a cent over 1,550.20") << "R-5" << "1550.20" << "1550.21" << ""
                                              << "The received amount is more than the receivable amount (1,550.20)."
                                              << "";
        QTest::newRow("1800.55 + 25.35 offered") << "R-6" << "1825.90" << "<keep>" << "" << "" << "1,825.90";
        // 1500 + 66.666667 is offered as 1566.67, slightly more than the unrounded sum. The offer
        // has to pass the check against what is owed all the same.
        QTest::newRow("per-day late fee offered") << "R-7" << "1566.67" << "<keep>" << "" << "" << "1,566.67";
        // Blanks count as nothing entered and get another message than text that is no number.
        QTest::newRow("blank amount") << "R-1" << "1500" << "  " << "" << "Enter received amount." << "";
        // The text "62.5" is read as an amount and the null late fee as 0, which is offered with
        // two decimals.
        QTest::newRow("balance as text") << "R-4" << "62.50" << "<keep>" << "" << "" << "62.50";
        // The late fee of 200 alone makes no debt: with a balance of 0 the student is refused and
        // 0 is offered.
        QTest::newRow("balance 0 with a late fee") << "R-2" << "0" << "<keep>" << "This student has no unpaid fee."
                                                   << "" << "";
        QTest::newRow("unknown student") << "R-9" << "0" << "<keep>" << "No student has that registration number."
                                         << "" << "";
    }
    // One path for all rows: look up, check the offer, type if the row says so, press Add, then
    // check either the refusal or the new row.
    void lookupThenAdd()
    {
        QFETCH(QString, number);
        QFETCH(QString, offered);
        QFETCH(QString, typed);
        QFETCH(QString, regError);
        QFETCH(QString, amountError);
        QFETCH(QString, received);

        open();
        // The blanks around the number are part of the test; the recorded request has to carry it
        // without them.
        lookUp(" " + number + " ");
        QCOMPARE(f.server->requestsTo("GET", kCardPath).last().queryValue("regNo"), std::optional<QString>(number));
        QCOMPARE(amount()->text(), offered);
        QCOMPARE(reg()->errorText().value_or(""), regError);
        const bool unpaid = regError.isEmpty();
        // A number that was refused leaves nothing to add, so the amount and the button are both
        // closed.
        QCOMPARE(addButton()->isEnabled(), unpaid);
        QCOMPARE(amount()->isEnabled(), unpaid);
        // For a refused number the test ends here, since the steps below need a student to add.
        if (!unpaid)
            return;
        QCOMPARE(card()->nameLabel()->text(), QString(students()[number].name));

        if (typed != "<keep>")
            type(amount(), typed);
        QTest::mouseClick(addButton(), Qt::LeftButton);
        QCOMPARE(amount()->errorText().value_or(""), amountError);
        // A wrong amount is shown at the amount and not at the number.
        QCOMPARE(reg()->errorText().value_or(""), QString());
        // Nothing was added, whether because of a message or silently as for 0, so the empty list
        // still shows its text.
        if (received.isEmpty()) {
            QCOMPARE(table()->rowCount(), 0);
            QVERIFY(table()->showsEmptyText());
            QCOMPARE(table()->emptyLabel()->text(), QString("No record found."));
            QVERIFY(screen->isLoaded());
            return;
        }
        QCOMPARE(table()->rowCount(), 1);
        QCOMPARE(cell(0, 0), number);
        QCOMPARE(cell(0, 1), QString(students()[number].name));
        QCOMPARE(cell(0, 6), received);
        // The desk is ready for the next student.
        QCOMPARE(reg()->text(), QString());
        QCOMPARE(amount()->text(), QString("0"));
        QVERIFY(!addButton()->isEnabled());
        // The student is let go after the add, so a second press on Add could not list the same
        // one again.
        QVERIFY(!screen->card());
        QCOMPARE(label("amountBox"), QString("Amount  0"));
        // Said, as the line goes to a list the focus is not on.
        QTRY_COMPARE(f.snacks, QStringList{number + " added to the list."});
        // Adding is local to the screen; the server hears of the row when Save is pressed.
        QCOMPARE(f.server->requestsTo("POST", kSavePath).size(), 0);
    }

    void lookupShowsTheFigures()
    {
        open();
        QCOMPARE(label("amountBox"), QString("Amount  0"));
        // The dots stand in the card as long as no student is looked up.
        QCOMPARE(card()->nameLabel()->text(), QString("......."));
        lookUp("R-1");
        // This figure is the balance alone. The late fee has its own box, and their sum, 1,500, is
        // what the amount field offers.
        QCOMPARE(label("amountBox"), QString("Amount  1,200"));
        QCOMPARE(label("lateFeeBox"), QString("Late Fee  300"));
        QCOMPARE(card()->valueText("Class"), QString("Grade 5"));

        // Enter on an empty input clears the card without a word.
        type(reg(), "");
        enter(reg());
        QVERIFY(!screen->card());
        QCOMPARE(amount()->text(), QString("0"));
        QVERIFY(!amount()->isEnabled());
        QCOMPARE(reg()->errorText(), std::nullopt);
        // One request in all: clearing the card by an empty Enter asked the server nothing.
        QCOMPARE(f.server->requestsTo("GET", kCardPath).size(), 1);
    }

    // A balance the client cannot hold to the cent is an unreadable answer: the lookup fails
    // and nothing is offered, never a balance of 0.
    void aBalanceTheClientCannotHoldIsRefused_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("Infinity") << QByteArray(R"({"balance":"Infinity","lateFee":0})");
        // One unreadable part spoils the answer, though the balance of 100 could be read.
        QTest::newRow("NaN late fee") << QByteArray(R"({"balance":100,"lateFee":"NaN"})");
        QTest::newRow("1e300") << QByteArray(R"({"balance":1e300,"lateFee":0})");
        // In cents this is 9007199254740993, which is 2 to the power of 53, plus 1: the first
        // whole number that a double cannot hold exactly.
        QTest::newRow("beyond whole cents") << QByteArray(R"({"balance":90071992547409.93,"lateFee":0})");
    }
    void aBalanceTheClientCannotHoldIsRefused()
    {
        QFETCH(QByteArray, answer);
        // Takes the place of the usual answer from init(); the card is still found, so the failure
        // comes from the amounts alone.
        f.server->onAdmin("GET", "fees/receivables", FakeReply::json(200, answer));
        open();
        lookUp("R-1");
        QCOMPARE(reg()->errorText(), std::optional<QString>("Something went wrong. Please try again."));
        QCOMPARE(label("amountBox"), QString("Amount  0"));
        QVERIFY(!amount()->isEnabled());
        // Pressed all the same, to show that no row can be made from an answer that was refused.
        QTest::mouseClick(addButton(), Qt::LeftButton);
        QCOMPARE(table()->rowCount(), 0);
    }

    void listedNumberIsRefusedWithoutARequest()
    {
        open();
        lookUp("R-1");
        QTest::mouseClick(addButton(), Qt::LeftButton);
        QCOMPARE(table()->rowCount(), 1);

        // The blanks are removed before the number is compared with the list, so they do not get a
        // listed student in twice.
        type(reg(), "  R-1 ");
        enter(reg());
        QCOMPARE(reg()->errorText(), std::optional<QString>("Student already added."));
        // Still the request of the first lookup: a listed number is refused from the list itself.
        QCOMPARE(f.server->requestsTo("GET", kCardPath).size(), 1);
        // Another number is looked up as usual.
        lookUp("R-3");
        QCOMPARE(reg()->errorText(), std::nullopt);
        QCOMPARE(f.server->requestsTo("GET", kCardPath).size(), 2);
    }

    void openedWithANumber_data()
    {
        QTest::addColumn<std::optional<QString>>("reg");
        QTest::addColumn<int>("lookups");
        QTest::newRow("number") << std::optional<QString>(" R-3 ") << 1;
        // Only blanks are treated like no number: the screen opens without a lookup.
        QTest::newRow("blank") << std::optional<QString>("   ") << 0;
        QTest::newRow("none") << std::optional<QString>() << 0;
    }
    void openedWithANumber()
    {
        QFETCH(std::optional<QString>, reg);
        QFETCH(int, lookups);
        open(reg);
        // Needed for the rows that expect 0 lookups: a comparison with 0 passes at once, so
        // requests that were wrongly sent get time to arrive first.
        settle();
        QTRY_COMPARE(f.server->requestsTo("GET", kReceivablesPath).size(), lookups);
        settle();
        // The input shows the number as it was handed over, blanks included. The local variable
        // hides the method of the same name, hence this->.
        QCOMPARE(this->reg()->text(), reg.value_or(""));
        if (lookups)
            QCOMPARE(amount()->text(), QString("1000"));
        QCOMPARE(f.server->requestsTo("GET", kCardPath).size(), lookups);
    }

    void routeHandsOverTheNumber()
    {
        // Goes through the real page table, so the path, the name of the query parameter and the
        // screen that is made are checked together.
        Router router(adminPages());
        const std::optional<RouteMatch> match = router.match(Location::parse("/fees/receive?reg=R-1"));
        QVERIFY(match);
        // The cast gives null if the route makes any other screen.
        auto* made = qobject_cast<ReceiveFeeScreen*>(match->screen.make());
        QVERIFY(made);
        screen = f.open(made);
        // No key was pressed: opening the page with a number is enough to start the lookup.
        QTRY_COMPARE(f.server->requestsTo("GET", kReceivablesPath).size(), 1);
        QCOMPARE(f.server->requestsTo("GET", kCardPath).at(0).queryValue("regNo"), std::optional<QString>("R-1"));
        QCOMPARE(reg()->text(), QString("R-1"));
    }

    // ---- The list ----------------------------------------------------------------------

    void rowsNewestFirstWithTotals()
    {
        open();
        for (const char* number : {"R-1", "R-3", "R-4"}) {
            // One student at a time, as Add takes the student on the card and the card holds one.
            lookUp(number);
            QTest::mouseClick(addButton(), Qt::LeftButton);
        }
        QCOMPARE(table()->rowCount(), 3);
        QCOMPARE(cell(0, 0), QString("R-4"));
        QCOMPARE(cell(1, 0), QString("R-3"));
        QCOMPARE(cell(2, 0), QString("R-1"));
        // The whole row is compared at once: 1,200 + 300 = 1,500 owed, 1,500 received, 0 left.
        const QStringList r1{cell(2, 0), cell(2, 1), cell(2, 2), cell(2, 3), cell(2, 4), cell(2, 5), cell(2, 6), cell(2, 7)};
        QCOMPARE(r1, (QStringList{"R-1", "Ali Raza", "Grade 5", "1,200", "300", "1,500", "1,500", "0"}));
        QCOMPARE(label("totalStudents"), QString("Total Student   3"));
        // 1500 + 1000 + 62.50, the offered amounts of the three students.
        QCOMPARE(label("totalAmount"), QString("Total Amount   2,562.50"));
    }

    void removeAsksFirst()
    {
        open();
        lookUp("R-1");
        QTest::mouseClick(addButton(), Qt::LeftButton);
        auto* view = table()->table()->tableView();
        // Shared by both rounds, the one that is cancelled and the one that is confirmed.
        const auto press = [&] {
            // The action is clicked by its place in the view: row 0, column 8, first action.
            // Before the row is laid out that rectangle is null and there would be no point to
            // click.
            QTRY_VERIFY(!view->actionRect(0, 8, 0).isNull());
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->actionRect(0, 8, 0).center());
        };
        press();
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()));
        QCOMPARE(prompt->titleLabel()->text(), QString("Are you sure to remove selected record?"));
        QCOMPARE(prompt->messageLabel()->text(), QString("Ali Raza"));
        QCOMPARE(prompt->confirmButton()->text(), QString("Yes"));
        QTest::mouseClick(prompt->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!f.window->findChild<ConfirmPrompt*>());
        // Lets the cancelled question finish, so that a row that was wrongly removed would be gone
        // by the check.
        QCoreApplication::processEvents();
        QCOMPARE(table()->rowCount(), 1);

        press();
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()));
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(table()->rowCount(), 0);
        QCOMPARE(label("totalStudents"), QString("Total Student   0"));
        // The removal stays on the screen: there is no new lookup and nothing is sent.
        QCOMPARE(f.server->requestsTo("GET", kCardPath).size(), 1);
        QCOMPARE(f.server->requestsTo("POST", kSavePath).size(), 0);
    }

    void saveSendsTheListAndShowsTheReceipt()
    {
        auto clipboard = FakeClipboard::install();
        open();
        for (const char* number : {"R-1", "R-3"}) {
            lookUp(number);
            QTest::mouseClick(addButton(), Qt::LeftButton);
        }
        toggle(screen->findChild<QCheckBox*>("sendMessage"));
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.server->requestsTo("POST", kSavePath).size(), 1);
        // The rows go out as they are listed, newest first, so R-3 comes before R-1. The
        // comparison is on the text, so the order of the keys counts too.
        QCOMPARE(QString::fromStdString(f.server->requestsTo("POST", kSavePath).at(0).json().dump()),
                 QString(R"({"receivedOn":"2026-12-14","sendMessage":true,"items":[)"
                         R"({"registrationNo":"R-3","received":1000.0},{"registrationNo":"R-1","received":1500.0}]})"));

        FeeReceiptDialog* receipt = nullptr;
        QTRY_VERIFY((receipt = f.window->findChild<FeeReceiptDialog*>()));
        // The list is already empty while the receipt is open; the receipt has to keep its own
        // lines.
        QCOMPARE(table()->rowCount(), 0);
        QTRY_COMPARE(f.snacks, (QStringList{"R-1 added to the list.", "R-3 added to the list.",
                                                 "Information added to database successfully."}));
        QTest::mouseClick(receipt->copyButton(), Qt::LeftButton);
        // This receipt has a line per student and no student in its heading, as one save covers
        // several.
        QCOMPARE(clipboard->written, QStringList{"Fee Receipt\nReceived on: 14/12/2026\nR-3 Sara Khan: 1,000\n"
                                                 "R-1 Ali Raza: 1,500\nTotal: 2,500"});
        QTest::mouseClick(receipt->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!f.window->findChild<FeeReceiptDialog*>());
        // The flag stays for the next list.
        QVERIFY(screen->findChild<QCheckBox*>("sendMessage")->isChecked());
        Clipboard::install(nullptr);
    }

    // A student added while the booking runs is in no save: once it is booked, that row stays
    // listed and counts as unsaved, and the next Save sends it alone.
    void aStudentAddedDuringTheBookingStaysUnsaved()
    {
        // The answer is held for 300 ms, so that the save is still running while the second
        // student is looked up and added.
        f.server->onAdmin("POST", "fees/receive/list",
                        FakeReply::json(200, Json{{"message", "Fee received."}}).withDelay(300));
        open();
        lookUp("R-1");
        QTest::mouseClick(addButton(), Qt::LeftButton);
        QVERIFY(UnsavedEdits::in(screen));
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        // The request with R-1 alone has to be at the server before R-3 is added, or both would go
        // into the first save.
        QTRY_COMPARE(f.server->requestsTo("POST", kSavePath).size(), 1);
        lookUp("R-3");
        QTest::mouseClick(addButton(), Qt::LeftButton);
        FeeReceiptDialog* receipt = nullptr;
        QTRY_VERIFY((receipt = f.window->findChild<FeeReceiptDialog*>()));
        QTest::mouseClick(receipt->closeButton(), Qt::LeftButton);
        // Only what was sent leaves the list. Clearing it as a whole on success would lose R-3
        // without booking it.
        QCOMPARE(table()->rowCount(), 1);
        QCOMPARE(cell(0, 0), QString("R-3"));
        QVERIFY(UnsavedEdits::in(screen));
        // Save becomes available again once the first booking is finished with.
        QTRY_VERIFY(saveButton()->isEnabled());
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.server->requestsTo("POST", kSavePath).size(), 2);
        // The second save is checked for what it leaves out: R-1 in it would be booked twice.
        const Json items = f.server->requestsTo("POST", kSavePath).at(1).json()["items"];
        QCOMPARE(items.size(), std::size_t(1));
        QCOMPARE(items[0]["registrationNo"], Json("R-3"));
        // Once that save is booked too, nothing is left unsaved.
        QTRY_COMPARE(f.snacks.count("Information added to database successfully."), 2);
        QVERIFY(!UnsavedEdits::in(screen));
    }

    void failedSaveKeepsTheRows()
    {
        // An error that the server words itself is a clear refusal, also with code 500, so Save is
        // free again at once and is not held as after an unknown outcome.
        f.server->onAdmin("POST", "fees/receive/list", FakeReply::json(500, Json{{"error", "The ledger is locked."}}));
        open();
        lookUp("R-1");
        QTest::mouseClick(addButton(), Qt::LeftButton);
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.snacks, (QStringList{"R-1 added to the list.", "error: The ledger is locked."}));
        QTRY_VERIFY(saveButton()->isEnabled());
        QCOMPARE(table()->rowCount(), 1);
        QVERIFY(!f.window->findChild<FeeReceiptDialog*>());
    }

    // A save whose outcome is unknown reaches the server once and says so once: a second copy
    // could book the same receipts twice. No receipt is handed out, the rows stay, and Save is
    // held until "Reload and check" has read each student's balance again.
    void unknownOutcomeHoldsTheSave_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("message");
        // Shared by the first three rows: however the connection breaks, the office is told the
        // same thing.
        const QString broken = "The connection to the school server broke after this was sent: it may or may not "
                               "have been saved. Reload and check before saving again.";
        FakeReply gateway = FakeReply::text(504, "<html><body>Gateway Time-out</body></html>", "text/html");
        QTest::newRow("dropped") << FakeReply::drop() << broken;
        QTest::newRow("closed early") << FakeReply::closeEarly() << broken;
        QTest::newRow("not HTTP") << FakeReply::garbage() << broken;
        // The code says success, but the body is a web page and not the server's JSON, so it does
        // not prove that the save was taken.
        QTest::newRow("HTML 200") << FakeReply::text(200, "<html><body>Please sign in to the network</body></html>",
                                                     "text/html")
                                  << "The school server sent an unexpected answer: it may or may not have been saved. "
                                     "Reload and check before saving again.";
        QTest::newRow("no answer in time") << FakeReply::neverAnswer()
                                           << "The school server did not answer in time: it may or may not have been "
                                              "saved. Reload and check before saving again.";
        QTest::newRow("504") << gateway
                             << "The school server did not answer (code 504): it may or may not have been saved. "
                                "Reload and check before saving again.";
    }
    void unknownOutcomeHoldsTheSave()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, message);
        // The client's time limit is shortened only for the answer that comes too late, and runs out
        // only once the request has reached the server: every other answer comes, however long a busy
        // machine takes to give it, and the request goes, however long it takes to send.
        std::optional<LimitAfterArrival> arrival;
        // The row is recognised by the start of its message. Keep the two texts alike when
        // changing one, or the short limit is not set for that row.
        if (message.startsWith("The school server did not answer in time")) {
            // Held in an optional outside the if, so that it stays in force until the test ends.
            arrival.emplace(*f.server);
            f.shell->api().sharedClient()->setLimits({std::chrono::milliseconds(800), std::chrono::milliseconds(800)});
        }
        // Queued for this one path, so it answers the save ahead of the usual success from init().
        f.server->enqueueAdmin("POST", "fees/receive/list", reply);
        open();
        lookUp("R-1");
        QTest::mouseClick(addButton(), Qt::LeftButton);
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        // One error and no second one: the save is not repeated by the client itself.
        QTRY_COMPARE(f.snacks, (QStringList{"R-1 added to the list.", "error: " + message}));
        // Gives the button that stands for a held save, and null when Save is not held.
        QPushButton* reload = heldSaveButton(screen);
        QVERIFY(reload);
        QVERIFY(reload->isVisible());
        QCOMPARE(reload->text(), QString("Reload and check"));
        QVERIFY(!saveButton()->isEnabled());
        // The row has to stay, as it is the record of what may or may not have been booked.
        QCOMPARE(table()->rowCount(), 1);
        QVERIFY(!f.window->findChild<FeeReceiptDialog*>());

        // The school booked it meanwhile: the balance read again shows it.
        const int reads = f.server->requestsTo("GET", kReceivablesPath).size();
        // The student owed 1500 before the save and 0 now, which is what the check takes as proof
        // that the payment was booked.
        f.server->onAdmin("GET", "fees/receivables", FakeReply::json(200, Json{{"balance", 0}, {"lateFee", 0}}));
        // Booked: said, the row leaves the list and the receipt opens, as after an answer.
        QTest::mouseClick(reload, Qt::LeftButton);
        QTRY_VERIFY(!heldSaveButton(screen));
        QCOMPARE(f.server->requestsTo("GET", kReceivablesPath).size(), reads + 1);
        QTRY_COMPARE(table()->rowCount(), 0);
        QTRY_VERIFY(f.window->findChild<FeeReceiptDialog*>());
        QVERIFY(f.snacks.contains("Information added to database successfully."));
        settle();
        // Still the single request from the first press: the check settled the matter by reading
        // and sent nothing again.
        QCOMPARE(f.server->requestsTo("POST", kSavePath).size(), 1);
    }

    void emptyListIsNotSent()
    {
        open();
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        // The empty list is refused with a message on the screen, before a request is made.
        QTRY_COMPARE(f.snacks, QStringList{"error: Add at least one student."});
        QCOMPARE(f.server->requestsTo("POST", kSavePath).size(), 0);
    }

    // ---- Lookups overtaken and outlived -------------------------------------------------

    // The row goes to the student on the card, not to whatever the input holds by now.
    void inputEditedAfterTheLookup()
    {
        open();
        lookUp("R-1");
        // Typed without Enter, so the card still holds R-1 when Add is pressed.
        type(reg(), "R-3");
        QTest::mouseClick(addButton(), Qt::LeftButton);
        QCOMPARE(table()->rowCount(), 1);
        QCOMPARE(cell(0, 0), QString("R-1"));
        QCOMPARE(cell(0, 1), QString("Ali Raza"));
        // And the duplicate check takes that number too.
        lookUp("R-3");
        // The input now holds a number that is already listed, yet the card holds R-3. The add is
        // accepted, since both the row and the duplicate check go by the card.
        type(reg(), "R-1");
        QTest::mouseClick(addButton(), Qt::LeftButton);
        QCOMPARE(table()->rowCount(), 2);
        QCOMPARE(cell(0, 0), QString("R-3"));
    }

    void onlyTheLatestLookupCounts()
    {
        // Makes the first lookup the last to be answered.
        delays["R-1"] = 400;
        open();
        type(reg(), "R-1");
        enter(reg());
        // Makes sure the first lookup has reached the server, so that two are really under way at
        // once.
        QVERIFY(f.server->waitForRequests(1));
        lookUp("R-3");
        QCOMPARE(card()->nameLabel()->text(), QString("Sara Khan"));
        // The first lookup answers last and is dropped.
        QTRY_COMPARE(f.server->requestsTo("GET", kReceivablesPath).size(), 2);
        settle();
        QCOMPARE(card()->nameLabel()->text(), QString("Sara Khan"));
        // The offer belongs to the same student as the card: 1000 for R-3, where R-1 would bring
        // 1500.
        QCOMPARE(amount()->text(), QString("1000"));
        QTest::mouseClick(addButton(), Qt::LeftButton);
        QCOMPARE(cell(0, 0), QString("R-3"));
        QCOMPARE(cell(0, 6), QString("1,000"));
    }

    void replyAfterTheScreenClosedIsIgnored()
    {
        // Keeps the card answer back, so that the window can be closed before it comes.
        delays["R-1"] = 200;
        open();
        type(reg(), "R-1");
        enter(reg());
        QVERIFY(f.server->waitForRequests(1));
        // Destroys the window with the screen in it while the lookup is open. From here on the
        // helpers that use screen must not be called.
        f.window.reset();
        QTRY_COMPARE(f.server->requestsTo("GET", kReceivablesPath).size(), 1);
        // Works after the window is gone, as it asks by way of the shell. There is nothing left to
        // compare; the test passes if the replies taken in do not touch the closed screen.
        settle();
    }

    void narrowDarkWindow()
    {
        AdminTheme::instance().setBrightness(Brightness::Dark);
        // The theme is shared by the whole program, so it is set back on leaving the test, also
        // after a failed check.
        const auto light = qScopeGuard([] { AdminTheme::instance().setBrightness(Brightness::Light); });
        open(std::nullopt, 420);
        lookUp("R-1");
        QTest::mouseClick(addButton(), Qt::LeftButton);
        QVERIFY(table()->table()->isPhoneLayout());
        QCOMPARE(table()->rowCount(), 1);
    }

    // ---- The demo school ---------------------------------------------------------------

    void demoSchoolKeepsWhatWasReceived()
    {
        // Registers the demo school on the fixture's server and talks to it with a client of its
        // own, to check that a payment is kept and not merely answered.
        demo::DemoSchool school(*f.server);
        AdminApi api(ApiClient::create(f.server->baseUrl().toString(), school.signIn()));
        const QString number = QString::fromUtf8(demo::studentList().first().registrationNo);
        FeeSetupApi fees = api.feeSetup();
        const Json before = *runTask(fees.receivables(number)).value;
        const double due = asNum(member(before, "balance")) + asNum(member(before, "lateFee"));
        // The part payment of 1000 has to leave something owed, or the comparison at the end would
        // say little.
        QVERIFY(due > 1000);
        Json body = Json{{"receivedOn", "2026-12-14"}, {"sendMessage", false},
                         {"items", Json::array({Json{{"registrationNo", number.toStdString()}, {"received", 1000.0}}})}};
        QVERIFY(runTask(fees.receiveList(body)).ok());
        const Json after = *runTask(fees.receivables(number)).value;
        // Balance and late fee are compared as a sum, so the test does not fix which of them the
        // 1000 are taken from.
        QCOMPARE(asNum(member(after, "balance")) + asNum(member(after, "lateFee")), due - 1000);
    }
};

// Makes the main() for this class. The .moc file follows because the class with Q_OBJECT is
// declared in this .cpp file.
QTEST_MAIN(ReceiveFeeScreenTest)
#include "tst_receive_fee_screen.moc"
