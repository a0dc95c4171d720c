// The monthly salary register and the salary payment register: nothing loads before Search,
// what a row shows, and that the actions of a row keep to the month that listed it.
#include "features/admin/fees/fee_setup_fixture.h"
#include "shared/admin_ui/month_field.h"
#include "features/admin/salaries/salary_payment_register_screen.h"
#include "features/admin/salaries/salary_register_screen.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/save.h"
#include "support/next_load.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QToolButton>
#include <QtTest>

using namespace zorvane;
using namespace zorvane::fees_test;

namespace {

// The first day of the current month, which the screens ask for when nothing was picked. With day
// 1, addMonths() keeps the day and moves only the month, so the "yyyy-MM" text is all that
// changes.
QDate thisMonth()
{
    const QDate today = QDate::currentDate();
    return QDate(today.year(), today.month(), 1);
}

// The amount and the paid mark are passed as Json, so a test can send a number, a text, null or a
// boolean. The employee id differs from the row id by 100, so row 7 belongs to employee 107 and a
// link built from the wrong one is noticed.
Json salaryRow(int id, Json amount, Json isPaid)
{
    return Json{{"id", id},           {"employeeId", id + 100}, {"code", "EMP-" + std::to_string(id)},
                {"name", "Sara Khan"}, {"package", "Senior"},    {"amount", amount},
                {"isPaid", isPaid}};
}

// The total is independent of the items given: two rows with a total of 40 stand for the first of
// three pages of 15.
Json page(Json items, int pageNo = 1, int total = 2)
{
    return Json{{"items", items}, {"page", pageNo}, {"pageSize", 15}, {"total", total}};
}

// The yes/no mark of a cell as a screen reader hears it; true for "Yes".
bool tickOf(GridTable* table, int row, int column)
{
    const QModelIndex cell = table->table()->tableView()->model()->index(row, column);
    return cell.data(Qt::AccessibleTextRole).toString() == QStringLiteral("Yes");
}

// Looks through the labels at any depth and compares the whole text, so a question that differs
// only in its last character does not match. Whether the label is visible is not asked.
bool shows(QWidget* widget, const QString& text)
{
    for (QLabel* label : widget->findChildren<QLabel*>())
        if (label->text() == text)
            return true;
    return false;
}

}  // namespace

// One fixture serves all tests. Each test starts it, sets the replies and only then opens the
// screen, because the first request leaves on opening.
class SalaryRegistersTest : public QObject {
    Q_OBJECT

    Fixture f;

    void pressSearch() { QTest::mouseClick(f.find<QPushButton>("search"), Qt::LeftButton); }
    // Emits the field's signal directly instead of working its popup, so the screen hears a choice
    // just as it would from the user.
    void pickMonth(QDate month) { Q_EMIT f.find<MonthField>("month")->changed(month); }
    ConfirmPrompt* prompt()
    {
        // QTRY_VERIFY returns without a value when it fails, which a function returning a pointer
        // does not allow. The lambda gives it a void function to leave; after a timeout the test
        // is marked as failed and the result is null.
        ConfirmPrompt* p = nullptr;
        [&] { QTRY_VERIFY((p = f.window->findChild<ConfirmPrompt*>())); }();
        return p;
    }

private slots:
    // Qt Test calls this after each test function and each data row, also when a check failed and
    // the test returned early, so the next start() finds the fixture stopped.
    void cleanup() { f.stop(); }

    void registerListsTheRowsOfTheFirstCampus()
    {
        f.start();
        // The second row carries a null amount and the text "true" as its paid mark. The total of
        // 40 leaves pages after this one, so the next button has somewhere to go.
        f.server->onAdmin("GET", "payroll/register",
                          FakeReply::json(200, page(Json::array({salaryRow(7, "1234.5", true), salaryRow(8, nullptr, "true")}),
                                                    1, 40)));
        auto* screen = f.open(new SalaryRegisterScreen);
        // No Search was pressed here: opening the screen already asks for the current month and
        // the first campus. Search is needed only for choices made later.
        QTRY_VERIFY(screen->rows().has_value());
        // The whole query is compared, order included. Without a search text the key "search" is
        // still sent, bare and without an equals sign.
        QCOMPARE(QString::fromUtf8(f.sent("GET", "payroll/register").at(0).rawQuery),
                 QString("month=%1&campusId=1&search&page=1&pageSize=15").arg(thisMonth().toString("yyyy-MM")));
        GridTable* table = screen->table();
        QCOMPARE(columnTexts(table, 0), (QStringList{"1", "2"}));
        // An amount may come as text: "1234.5" gets its thousands comma and two decimals, while
        // null is shown as a plain 0.
        QCOMPARE(columnTexts(table, 4), (QStringList{"1,234.50", "0"}));
        // Only the JSON true is paid.
        QVERIFY(tickOf(table, 0, 5));
        QVERIFY(!tickOf(table, 1, 5));
        // The order matters to the other tests, which press these actions by position: 0 edits, 1
        // opens the pay slip, 2 deletes.
        QCOMPARE(actionTips(table, 0, 6), (QStringList{"Edit", "Pay slip", "Delete"}));

        // The pager asks the next page; its serials go on from there.
        f.server->onAdmin("GET", "payroll/register",
                          FakeReply::json(200, page(Json::array({salaryRow(9, 10, true)}), 2, 40)));
        QTest::mouseClick(screen->pager()->nextButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("GET", "payroll/register").size(), 2);
        QVERIFY(f.sent("GET", "payroll/register").at(1).rawQuery.contains("&page=2&"));
        // With 15 rows a page, the first serial of page 2 is (2 - 1) * 15 + 1 = 16. The old rows
        // stay until the reply is read, hence the waiting compare.
        QTRY_COMPARE(columnTexts(table, 0), QStringList{"16"});
    }

    void choicesWaitForSearch()
    {
        f.start();
        f.server->onAdmin("GET", "payroll/register", FakeReply::json(200, page(Json::array())));
        auto* screen = f.open(new SalaryRegisterScreen);
        QTRY_VERIFY(screen->rows().has_value());
        // The empty text depends on the items and not on the total, which page() still gives as 2
        // here.
        QVERIFY(screen->table()->showsEmptyText());
        choose(f.find<PickDropdown>("campus"), "City");
        pickMonth(QDate(2024, 2, 1));
        // The count is taken after settling, so a request set off by either choice would be
        // included in it. Comparing at once could pass too early.
        f.settle();
        QCOMPARE(f.sent("GET", "payroll/register").size(), 1);
        pressSearch();
        QTRY_COMPARE(f.sent("GET", "payroll/register").size(), 2);
        // One press carries both choices together, and the page starts at 1.
        QCOMPARE(QString::fromUtf8(f.sent("GET", "payroll/register").at(1).rawQuery),
                 QString("month=2024-02&campusId=2&search&page=1&pageSize=15"));
    }

    void withoutACampusNothingIsAsked()
    {
        // Started with an empty list, so there is no campus to ask for. Even a press on Search
        // must then send nothing.
        f.start({});
        auto* screen = f.open(new SalaryRegisterScreen);
        pressSearch();
        f.settle();
        QVERIFY(f.sent("GET", "payroll/register").isEmpty());
        // The list is not created as long as no load was possible; the screen shows a separate
        // sign in its place. Code that reaches for list() has to allow for null.
        QVERIFY(!screen->list());
        QVERIFY(screen->noCampusSign()->isVisible());
        QCOMPARE(screen->noCampusSign()->state(), LoadSign::State::Loading);
    }

    void aFailedLoadShowsItsMessage()
    {
        f.start();
        f.server->onAdmin("GET", "payroll/register",
                          FakeReply::json(500, Json{{"error", "The register is closed."}}));
        auto* screen = f.open(new SalaryRegisterScreen);
        // The list may not exist yet on the first polls, so it is tested before its sign is
        // touched.
        QTRY_VERIFY(screen->list() && screen->list()->loadSign()->state() == LoadSign::State::Failed);
        QCOMPARE(screen->list()->loadSign()->errorBox()->messageLabel()->text(), QString("The register is closed."));
        QVERIFY(screen->list()->loadSign()->errorBox()->retryButton()->isVisible());
    }

    // Rows that cannot be read are a failed load, not an empty month; Search asks again.
    void anUnreadableAnswerIsAFailureNotAnEmptyMonth_data()
    {
        QTest::addColumn<bool>("payments");
        QTest::addColumn<QByteArray>("body");
        // The items are an array, but its element is a number: the shape is checked per row as
        // well.
        QTest::newRow("salaries, items not objects") << false << QByteArray(R"({"items":[7],"total":1})");
        // A total of 0 makes this look most like an empty month, yet items that are not an array
        // must still count as a failure.
        QTest::newRow("salaries, items a text") << false << QByteArray(R"({"items":"none","total":0})");
        QTest::newRow("payments, items not objects") << true << QByteArray(R"({"items":[[5]],"total":1})");
        QTest::newRow("payments, items a number") << true << QByteArray(R"({"items":3,"total":3})");
    }
    void anUnreadableAnswerIsAFailureNotAnEmptyMonth()
    {
        QFETCH(bool, payments);
        QFETCH(QByteArray, body);
        f.start();
        const QByteArray path = payments ? "payroll/payments" : "payroll/register";
        f.server->onAdmin("GET", path, FakeReply::json(200, body));
        // Pointers to two different screen classes have no common type for the conditional
        // operator, so both are cast to their shared base. The checks below then need only what
        // MonthRegister offers.
        MonthRegister* screen = payments ? static_cast<MonthRegister*>(new SalaryPaymentRegisterScreen)
                                         : static_cast<MonthRegister*>(new SalaryRegisterScreen);
        f.open(screen);
        QTRY_VERIFY(screen->list() && screen->list()->loadSign()->state() == LoadSign::State::Failed);
        QCOMPARE(screen->list()->loadSign()->errorBox()->messageLabel()->text(),
                 QString("Something went wrong. Please try again."));
        QVERIFY(!screen->table()->isVisible());
        // A readable reply replaces the broken one before Search is pressed. The salary row serves
        // both registers, though it lacks the date and voucher of a payment; such a row is still
        // listed.
        f.server->onAdmin("GET", path, FakeReply::json(200, page(Json::array({salaryRow(7, 100, false)}), 1, 1)));
        pressSearch();
        QTRY_COMPARE(screen->list()->loadSign()->state(), LoadSign::State::Done);
        QTRY_COMPARE(screen->table()->rowCount(), 1);
    }

    // 16 payments, page 2 holds the 16th; once it is deleted page 2 no longer exists and the
    // register shows page 1 instead of "No record found.".
    void deletingTheLastRowOfTheLastPageShowsThePageBefore()
    {
        f.start();
        // Both replies hold the same counter through the shared pointer, so the deletion is seen
        // by the next listing. It also outlives this function's own variable if a reply is still
        // kept.
        auto total = std::make_shared<int>(16);
        f.server->onAdmin("GET", "payroll/payments", [total](const RecordedRequest& r) {
            const int pageNo = r.queryValue("page").value_or("1").toInt();
            Json items = Json::array();
            // Page 2 runs from id 16 to min(30, total). With a total of 16 that is one row; after
            // the deletion the limit is 15, the loop does not run and the page comes back empty.
            for (int id = (pageNo - 1) * 15 + 1; id <= std::min(pageNo * 15, *total); ++id)
                items.push_back(Json{{"id", id}, {"name", "Ali"}, {"amount", 10}, {"voucherNo", "V-" + std::to_string(id)}});
            return FakeReply::json(200, page(items, pageNo, *total));
        });
        f.server->onAdmin("DELETE", "payroll/payments/16", [total](const RecordedRequest&) {
            --*total;
            return FakeReply::empty(200);
        });
        auto* screen = f.open(new SalaryPaymentRegisterScreen);
        QTRY_VERIFY(screen->rows().has_value());
        QTest::mouseClick(screen->pager()->nextButton(), Qt::LeftButton);
        QTRY_COMPARE(screen->table()->rowCount(), 1);
        // A payment has its delete action at position 1, unlike a salary row, where it is at 2.
        pressAction(screen->table(), 0, 6, 1);
        QTest::mouseClick(prompt()->confirmButton(), Qt::LeftButton);
        // Four listings are expected: page 1 on opening, page 2 by the pager, page 2 again after
        // the deletion, which is empty, and then page 1.
        QTRY_COMPARE(f.sent("GET", "payroll/payments").size(), 4);
        QTRY_COMPARE(screen->table()->rowCount(), 15);
        QCOMPARE(f.sent("GET", "payroll/payments").at(2).queryValue("page"), QString("2"));
        QCOMPARE(f.sent("GET", "payroll/payments").at(3).queryValue("page"), QString("1"));
        QCOMPARE(columnTexts(screen->table(), 0).first(), QString("1"));
        // The 15 payments left fit on one page, so the pager has nothing to offer.
        QVERIFY(!screen->pager()->isVisible());
        // The pager goes on from the page shown.
        f.settle();
        QCOMPARE(f.sent("GET", "payroll/payments").size(), 4);
    }

    // A month or campus chosen after the rows were listed, without Search, does not reach the
    // rows' pay slip link, delete question or reload.
    void rowActionsKeepToTheListedMonth()
    {
        f.start();
        f.server->onAdmin("GET", "payroll/register",
                          FakeReply::json(200, page(Json::array({salaryRow(7, 100, false)}), 1, 1)));
        f.server->onAdmin("DELETE", "payroll/salaries/7", FakeReply::empty(200));
        auto* screen = f.open(new SalaryRegisterScreen);
        QTRY_VERIFY(screen->rows().has_value());
        const QDate listed = thisMonth();
        // These choices differ from the listed month and campus and are not confirmed by Search.
        // Everything below must still use the listed ones.
        pickMonth(listed.addMonths(-3));
        choose(f.find<PickDropdown>("campus"), "City");

        pressAction(screen->table(), 0, 6, 2);
        ConfirmPrompt* question = prompt();
        QVERIFY(shows(question, "Are you sure to delete this record?"));
        QCOMPARE(question->messageLabel()->text(), "Sara Khan - " + monthLong(listed));
        // Made before the confirmation, because it has to be watching when the reload arrives;
        // created afterwards it could miss the new rows.
        testing::NextRows reloaded(screen->list());
        QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("GET", "payroll/register").size(), 2);
        QCOMPARE(f.sent("DELETE", "payroll/salaries/7").size(), 1);
        QCOMPARE(QString::fromUtf8(f.sent("GET", "payroll/register").at(1).rawQuery),
                 QString("month=%1&campusId=1&search&page=1&pageSize=15").arg(listed.toString("yyyy-MM")));
        QTRY_VERIFY(f.snacks.contains("Selected record has been deleted successfully."));

        // On the rows read again after the delete.
        QTRY_VERIFY(reloaded.shown());
        pressAction(screen->table(), 0, 6, 1);
        // The pay slip link takes the employee id, 107 for row 7, and not the id of the salary
        // row.
        QCOMPARE(f.router->location().toString(),
                 QString("/hr/payslips?employee=107&month=%1&campus=1").arg(listed.toString("yyyy-MM")));
    }

    void aCancelledDeleteSendsNothing()
    {
        f.start();
        f.server->onAdmin("GET", "payroll/register",
                          FakeReply::json(200, page(Json::array({salaryRow(7, 100, false)}), 1, 1)));
        auto* screen = f.open(new SalaryRegisterScreen);
        QTRY_VERIFY(screen->rows().has_value());
        pressAction(screen->table(), 0, 6, 2);
        QTest::mouseClick(prompt()->cancelButton(), Qt::LeftButton);
        f.settle();
        // Looks at DELETE requests to any path, not just to this row's.
        QVERIFY(f.sentWith("DELETE").isEmpty());
        pressAction(screen->table(), 0, 6, 0);
        // After the cancelled question the row still answers to its other actions. Editing uses
        // the salary's own id, 7.
        QCOMPARE(f.router->location().toString(), QString("/hr/salary-register/7"));
    }

    void paymentRegisterShowsKindAndTime()
    {
        f.start();
        // The times lie in the two hours that a 12-hour clock writes as 12: 00:05 becomes 12:05 AM
        // and 12:30 stays 12:30 PM. The second payment has the text "true" for its advance mark
        // and is therefore a regular payment, as only the JSON true counts.
        const Json rows = Json::array(
            {Json{{"id", 5}, {"code", "EMP-1"}, {"name", "Ali"}, {"date", "2024-03-02T00:05:00"}, {"advance", true},
                  {"amount", 5000}, {"voucherNo", "V-9"}},
             Json{{"id", 6}, {"code", "EMP-2"}, {"name", "Sara"}, {"date", "2024-03-02T12:30:00"}, {"advance", "true"},
                  {"amount", "2500.5"}, {"voucherNo", "V-10"}}});
        f.server->onAdmin("GET", "payroll/payments", FakeReply::json(200, page(rows)));
        f.server->onAdmin("DELETE", "payroll/payments/6", FakeReply::empty(200));
        auto* screen = f.open(new SalaryPaymentRegisterScreen);
        QTRY_VERIFY(screen->rows().has_value());
        QCOMPARE(QString::fromUtf8(f.sent("GET", "payroll/payments").at(0).rawQuery),
                 QString("month=%1&campusId=1&search&page=1&pageSize=15").arg(thisMonth().toString("yyyy-MM")));
        GridTable* table = screen->table();
        QCOMPARE(columnTexts(table, 3), (QStringList{"02/03/2024 12:05 AM", "02/03/2024 12:30 PM"}));
        QCOMPARE(columnTexts(table, 4), (QStringList{"Advance Payment", "Regular payment"}));
        QCOMPARE(columnTexts(table, 5), (QStringList{"5,000", "2,500.50"}));

        pressAction(table, 1, 6, 1);
        ConfirmPrompt* question = prompt();
        QCOMPARE(question->messageLabel()->text(), QString("Sara - voucher V-10"));
        QVERIFY(shows(question, "Are you sure to delete this record."));
        testing::NextRows reloaded(screen->list());
        QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("GET", "payroll/payments").size(), 2);
        QTRY_VERIFY(f.snacks.contains("Payment deleted."));

        // On the rows read again after the delete.
        QTRY_VERIFY(reloaded.shown());
        // The listing reply is fixed and still holds both payments after the deletion, so row 0 is
        // payment 5 again.
        pressAction(table, 0, 6, 0);
        QCOMPARE(f.router->location().toString(), QString("/hr/payments/5/edit"));
    }
};

// Provides main() with the application object that widgets need. The moc file is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(SalaryRegistersTest)
#include "tst_salary_registers.moc"
