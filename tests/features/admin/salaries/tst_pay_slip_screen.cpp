// The pay slip: the month a link names, a link that shows the slip at once, the rows that
// only a deduction or payments bring, and the clipboard text.
#include "features/admin/fees/fee_setup_fixture.h"
#include "features/admin/salaries/pay_slip_screen.h"
#include "shared/admin_ui/employee_selector.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/line_list.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/status_lines.h"
#include "support/fake_clipboard.h"

#include <QApplication>
#include <QLabel>
#include <QtTest>

using namespace zorvane;
using namespace zorvane::fees_test;

namespace {

// Checks the pay slip at three levels: the clipboard text and the month of a link as plain
// functions, and the screen against a faked server. slipWith() builds the server's reply for them,
// and onePayment() supplies its payments where a test wants one. A screen opened with an employee
// and month loads its slip at once, while one opened without waits for the Show button. The shown
// slip is read back from the list named "slipLines", either line by line or as labels through
// slipTexts().
Json slipWith(double deduction, Json payments)
{
    // The figures agree with each other: 42000 - 2100.5 - 500 gives the net 39399.5. With a
    // deduction of 2800 the payable is 36599.5, and less the 10000 paid the balance is 26599.5.
    // `paid` stays 10000 even when `payments` is empty, so expected texts keep that amount in both
    // cases.
    return Json{{"monthText", "March, 2024"},
                {"campus", "Main"},
                {"code", "EMP-011"},
                {"name", "Ali Raza"},
                {"fatherName", "Aslam"},
                {"designation", "Teacher"},
                {"cnic", "35202-1"},
                {"salaryType", "Monthly"},
                {"package", "Junior"},
                {"bankName", "HBL"},
                {"bankAccountNumber", "0042"},
                {"lines", Json::array({Json{{"description", "Basic Salary"}, {"type", 1}, {"amount", 42000}},
                                       Json{{"description", "Provident Fund"}, {"type", -1}, {"amount", "2100.5"}},
                                       Json{{"description", "Loan"}, {"type", 0}, {"amount", 500}}})},
                {"net", 39399.5},
                {"deduction", deduction},
                {"absents", 5},
                {"payable", 39399.5 - deduction},
                {"payments", payments},
                {"paid", 10000},
                {"balance", 29399.5 - deduction}};
}

Json onePayment()
{
    return Json::array({Json{{"date", "2024-03-28T10:00:00"}, {"voucherNo", "V-3"}, {"advance", true}, {"amount", 10000}}});
}

// The slip's lines as shown: each label, or each value.
QStringList slipTexts(QWidget* root, bool values = false)
{
    QStringList result;
    // Without such a list the result is empty, so a check that a label is absent would pass on a
    // slip that is not there. Check for a label that must be present first.
    if (auto* list = root->findChild<LabelValueList*>(QStringLiteral("slipLines")))
        for (const LabelValueList::Line& line : list->lines())
            result << (values ? line.value : line.label);
    return result;
}

}  // namespace

class PaySlipScreenTest : public QObject {
    Q_OBJECT

    Fixture f;

private slots:
    void cleanup()
    {
        f.stop();
        // One test installs a fake clipboard. Removing it here, and not at the end of that test,
        // also works when a failed check ends the test early.
        Clipboard::install(nullptr);
    }

    void clipboardText_data()
    {
        QTest::addColumn<double>("deduction");
        QTest::addColumn<Json>("payments");
        QTest::addColumn<QString>("text");
        // These lines are common to both rows. Type 1 reads "Addition", while -1 and 0 both read
        // "Deduction". Amounts get thousands separators, and decimals only when there is a part:
        // 42,000 but 2,100.50, the latter from an amount sent as text.
        const QString head = "Pay Slip - March, 2024\nAli Raza (EMP-011) - Teacher\nBasic Salary (Addition): 42,000\n"
                             "Provident Fund (Deduction): 2,100.50\nLoan (Deduction): 500\nNet Salary: 39,399.50\n";
        // The deduction arrives as a positive 2800 and is written with a minus sign. The clipboard
        // text has no payable line and does not list the single payments, only their total.
        QTest::newRow("a deduction and a payment")
            << 2800.0 << onePayment() << head + "Deduction for absences: -2,800\nPaid: 10,000\nBalance: 26,599.50\n";
        // A zero deduction drops its line, but "Paid" stays even with no payments. The list on
        // screen differs there: it leaves "Total Paid" out.
        QTest::newRow("neither") << 0.0 << Json::array() << head + "Paid: 10,000\nBalance: 29,399.50\n";
    }
    void clipboardText()
    {
        QFETCH(double, deduction);
        QFETCH(Json, payments);
        QFETCH(QString, text);
        QCOMPARE(paySlipText(slipWith(deduction, payments)), text);
    }

    void monthOfTheLink_data()
    {
        const QDate today = QDate::currentDate();
        // Months are represented by their first day, so the fallback is the first of the current
        // month and not today.
        const QDate current(today.year(), today.month(), 1);
        QTest::addColumn<std::optional<QString>>("month");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("a month key") << std::optional<QString>("2024-03") << QDate(2024, 3, 1);
        // The key needs two digits for the month. A near miss such as "2024-3" is not repaired but
        // treated like no month at all.
        QTest::newRow("a one-digit month") << std::optional<QString>("2024-3") << current;
        QTest::newRow("no month") << std::optional<QString>() << current;
        QTest::newRow("not a month") << std::optional<QString>("March") << current;
    }
    void monthOfTheLink()
    {
        QFETCH(std::optional<QString>, month);
        QFETCH(QDate, expected);
        QCOMPARE(paySlipMonth(month), expected);
    }

    void aLinkWithAnEmployeeShowsTheSlipAtOnce()
    {
        // Installed before the screen opens, so that the copy at the end lands in a list the test
        // can read and not in the clipboard of the machine.
        const auto clipboard = zorvane::testing::FakeClipboard::install();
        f.start();
        f.server->onAdmin("GET", "lookups/employees",
                          FakeReply::json(200, Json{{"items", Json::array({Json{{"id", 11}, {"name", "Ali Raza"}}})}}));
        f.server->onAdmin("GET", "payroll/payslip", FakeReply::json(200, slipWith(2800, onePayment())));
        // Employee 11, March 2024 and campus 2. The campus only sets the selector: the slip
        // request below carries just the employee and the month.
        auto* screen = f.open(new PaySlipScreen(11, QString("2024-03"), 2));
        QTRY_VERIFY(screen->slip().has_value());
        QCOMPARE(QString::fromUtf8(f.sent("GET", "payroll/payslip").at(0).rawQuery), QString("employeeId=11&month=2024-03"));
        QCOMPARE(screen->selector()->campusId(), std::optional<qint64>(2));
        QCOMPARE(f.find<QLabel>("heading")->text(), QString("Pay Slip - March, 2024"));
        // The slip's lines in order, rules parting the particulars, the payments and the
        // balance from what stands above them; the totals bold.
        auto* list = f.find<LabelValueList>("slipLines");
        QStringList shown;
        for (const LabelValueList::Line& line : list->lines())
            shown << QString("%1%2 | %3%4").arg(line.ruleAbove ? "--- " : "", line.label, line.value,
                                                line.bold ? " (bold)" : "");
        // The 5 in the absence label is the reply's `absents`, while the three free days are the
        // screen's own wording, as the reply has no such field. The payment's time of day is
        // dropped and its date turned to 28/03/2024, and `advance` makes it an "Advance Payment".
        QCOMPARE(shown, QStringList({"Campus | Main", "Employee Code | EMP-011", "Name | Ali Raza",
                                     "Father's Name | Aslam", "Designation | Teacher", "NIC | 35202-1",
                                     "Salary Type | Monthly", "Salary Package | Junior", "Bank Name | HBL",
                                     "A/c No | 0042", "--- Basic Salary (Addition) | 42,000",
                                     "Provident Fund (Deduction) | 2,100.50", "Loan (Deduction) | 500",
                                     "Net Salary | 39,399.50 (bold)",
                                     "Deduction for absences (5 absents/leaves, first 3 free) | -2,800",
                                     "Payable | 36,599.50 (bold)", "--- 28/03/2024  V-3  Advance Payment | 10,000",
                                     "Total Paid | 10,000 (bold)", "--- Balance | 26,599.50 (bold)"}));
        // A screen reader reads each line as its label and value.
        QCOMPARE(list->model()->index(11, 0).data(Qt::AccessibleTextRole).toString(),
                 QString("Provident Fund (Deduction), 2,100.50"));

        QTest::mouseClick(f.find<QPushButton>("copy"), Qt::LeftButton);
        // Exactly one write is expected, equal to the text of the slip being shown.
        QCOMPARE(clipboard->written, QStringList{paySlipText(*screen->slip())});
    }

    void withoutDeductionOrPaymentsTheirRowsStayOut()
    {
        f.start();
        f.server->onAdmin("GET", "lookups/employees",
                          FakeReply::json(200, Json{{"items", Json::array({Json{{"id", 11}, {"name", "Ali Raza"}}})}}));
        f.server->onAdmin("GET", "payroll/payslip", FakeReply::json(200, slipWith(0, Json::array())));
        auto* screen = f.open(new PaySlipScreen(std::nullopt, std::nullopt, std::nullopt));
        // The first employee is only chosen: the slip waits for Show.
        QTRY_COMPARE(screen->selector()->employeeId(), std::optional<qint64>(11));
        f.settle();
        // Copy stays hidden for as long as there is no slip to copy.
        QVERIFY(f.sent("GET", "payroll/payslip").isEmpty());
        QVERIFY(!f.find<QPushButton>("copy")->isVisible());
        QTest::mouseClick(f.find<QPushButton>("show"), Qt::LeftButton);
        QTRY_VERIFY(screen->slip().has_value());
        const QStringList labels = slipTexts(f.window.get());
        // Proves that the list was found and filled, without which the two absence checks below
        // would say nothing.
        QVERIFY(labels.contains("Net Salary"));
        QVERIFY(!labels.contains("Payable"));
        QVERIFY(!labels.contains("Total Paid"));
        QVERIFY(f.find<QPushButton>("copy")->isVisible());
    }

    // A slip of thousands of lines and payments: every line is there in order, the lines are
    // one stop the keys enter and move through, and each reads as its label and value.
    void aLongSlipIsReadLineByLine()
    {
        Json lines = Json::array();
        Json payments = Json::array();
        for (int i = 1; i <= 3000; ++i) {
            // The numbering makes the order checkable: the label at a given row must carry the
            // matching number.
            lines.push_back(Json{{"description", "Allowance " + std::to_string(i)}, {"type", 1}, {"amount", i}});
            // No `advance` key here, which must read as a regular payment, and a date without a
            // time.
            payments.push_back(Json{{"date", "2024-03-28"}, {"voucherNo", "V-" + std::to_string(i)}, {"amount", 1}});
        }
        // Only the lines are replaced; the totals remain those of slipWith(). The slip therefore
        // still shows 10,000 paid and a balance of 29,399.50, because the screen takes the totals
        // from the reply and does not add up the rows.
        Json slip = slipWith(0, payments);
        slip["lines"] = lines;
        f.start();
        f.server->onAdmin("GET", "lookups/employees",
                          FakeReply::json(200, Json{{"items", Json::array({Json{{"id", 11}, {"name", "Ali Raza"}}})}}));
        f.server->onAdmin("GET", "payroll/payslip", FakeReply::json(200, slip));
        auto* screen = f.open(new PaySlipScreen(11, QString("2024-03"), 2));
        QTRY_VERIFY(screen->slip().has_value());
        auto* list = f.find<LabelValueList>("slipLines");
        // Ten particulars, the lines, Net Salary, the payments, Total Paid and Balance.
        QCOMPARE(list->count(), 10 + 3000 + 1 + 3000 + 1 + 1);
        const QStringList labels = slipTexts(f.window.get());
        QCOMPARE(labels.at(10), QString("Allowance 1 (Addition)"));
        // Lines fill rows 10 to 3009, "Net Salary" is row 3010 and the payments begin at 3011.
        // With a zero deduction no absence or payable row comes between them.
        QCOMPARE(labels.at(3009), QString("Allowance 3000 (Addition)"));
        QCOMPARE(labels.at(3011), QString("28/03/2024  V-1  Regular payment"));

        // A widget gets keyboard focus only in the active window, and activation may take a
        // moment, hence the wait for hasFocus() before keys are sent.
        QApplication::setActiveWindow(list->window());
        list->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(list->hasFocus());
        // Entering by Tab must land on the first line, so that a keyboard or screen reader user
        // starts at the top and not on nothing.
        QCOMPARE(list->currentIndex().data(Qt::AccessibleTextRole).toString(), QString("Campus, Main"));
        QTest::keyClick(list, Qt::Key_End);
        QCOMPARE(list->currentIndex().data(Qt::AccessibleTextRole).toString(), QString("Balance, 29,399.50"));
        QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(list->currentIndex().data(Qt::AccessibleTextRole).toString(), QString("Total Paid, 10,000"));
    }

    void showWithoutEmployeeOrAfterAFailure()
    {
        f.start();
        f.server->onAdmin("GET", "lookups/employees", FakeReply::json(200, Json{{"items", Json::array()}}));
        auto* screen = f.open(new PaySlipScreen(std::nullopt, std::nullopt, std::nullopt));
        // The campus is set even though the employee list is empty. Once it is there, the missing
        // employee is the only thing that can stop Show.
        QTRY_VERIFY(screen->selector()->campusId().has_value());
        f.settle();
        QTest::mouseClick(f.find<QPushButton>("show"), Qt::LeftButton);
        // The screen itself refuses, at once and without asking the server.
        QCOMPARE(f.find<QLabel>("error")->text(), QString("Choose an employee."));
        QVERIFY(f.sent("GET", "payroll/payslip").isEmpty());

        f.server->onAdmin("GET", "payroll/payslip", FakeReply::json(404, Json{{"error", "No salary for this month."}}));
        // This screen gets its employee from the link, so it asks for the slip although the lookup
        // returns nobody.
        auto* linked = f.open(new PaySlipScreen(11, QString("2024-03"), 1));
        // What failed shows in the slip's place, with "Try again", which asks once more.
        LoadSign* sign = linked->editor()->sign();
        QTRY_COMPARE(sign->state(), LoadSign::State::Failed);
        QCOMPARE(sign->errorBox()->messageLabel()->text(), QString("No salary for this month."));
        QVERIFY(!linked->slip().has_value());
        QVERIFY(!f.find<QPushButton>("copy")->isVisible());
        QVERIFY(f.find<QPushButton>("show")->isEnabled());
        // Swaps the failing answer for a good one before the retry is clicked; otherwise the retry
        // would fail again.
        f.server->onAdmin("GET", "payroll/payslip", FakeReply::json(200, slipWith(0, Json::array())));
        QTest::mouseClick(sign->errorBox()->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(linked->slip().has_value());
        // Two requests in all, the failed one and its retry: the first screen sent none. The retry
        // has to repeat the month of the link.
        QCOMPARE(f.sent("GET", "payroll/payslip").size(), 2);
        QCOMPARE(f.sent("GET", "payroll/payslip").last().queryValue("month"), QString("2024-03"));
        QVERIFY(f.find<QPushButton>("copy")->isVisible());
    }
};

QTEST_MAIN(PaySlipScreenTest)
#include "tst_pay_slip_screen.moc"
