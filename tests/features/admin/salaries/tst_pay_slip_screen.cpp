// The pay slip: the month a link names, a link that shows the slip at once, the rows that
// only a deduction or payments bring, and the clipboard text.
#include "features/admin/fees/fee_setup_fixture.h"
#include "features/admin/salaries/pay_slip_screen.h"
#include "shared/admin_ui/employee_selector.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/status_lines.h"
#include "support/fake_clipboard.h"

#include <QLabel>
#include <QtTest>

using namespace zorvane;
using namespace zorvane::fees_test;

namespace {

Json slipWith(double deduction, Json payments)
{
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

QStringList texts(QWidget* root, const QString& name)
{
    QStringList result;
    for (QLabel* label : root->findChildren<QLabel*>(name))
        result << label->text();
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
        Clipboard::install(nullptr);
    }

    void clipboardText_data()
    {
        QTest::addColumn<double>("deduction");
        QTest::addColumn<Json>("payments");
        QTest::addColumn<QString>("text");
        const QString head = "Pay Slip - March, 2024\nAli Raza (EMP-011) - Teacher\nBasic Salary (Addition): 42,000\n"
                             "Provident Fund (Deduction): 2,100.50\nLoan (Deduction): 500\nNet Salary: 39,399.50\n";
        QTest::newRow("a deduction and a payment")
            << 2800.0 << onePayment() << head + "Deduction for absences: -2,800\nPaid: 10,000\nBalance: 26,599.50\n";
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
        const QDate current(today.year(), today.month(), 1);
        QTest::addColumn<std::optional<QString>>("month");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("a month key") << std::optional<QString>("2024-03") << QDate(2024, 3, 1);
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
        const auto clipboard = zorvane::testing::FakeClipboard::install();
        f.start();
        f.server->onAdmin("GET", "lookups/employees",
                          FakeReply::json(200, Json{{"items", Json::array({Json{{"id", 11}, {"name", "Ali Raza"}}})}}));
        f.server->onAdmin("GET", "payroll/payslip", FakeReply::json(200, slipWith(2800, onePayment())));
        auto* screen = f.open(new PaySlipScreen(11, QString("2024-03"), 2));
        QTRY_VERIFY(screen->slip().has_value());
        QCOMPARE(QString::fromUtf8(f.sent("GET", "payroll/payslip").at(0).rawQuery), QString("employeeId=11&month=2024-03"));
        QCOMPARE(screen->selector()->campusId(), std::optional<qint64>(2));
        QCOMPARE(f.find<QLabel>("heading")->text(), QString("Pay Slip - March, 2024"));
        const QStringList labels = texts(f.window.get(), "slipLabel");
        QVERIFY(labels.contains("Provident Fund (Deduction)"));
        QVERIFY(labels.contains("Deduction for absences (5 absents/leaves, first 3 free)"));
        QVERIFY(labels.contains("Payable"));
        QVERIFY(labels.contains("28/03/2024  V-3  Advance Payment"));
        QVERIFY(labels.contains("Total Paid"));
        QCOMPARE(labels.last(), QString("Balance"));
        QCOMPARE(texts(f.window.get(), "slipValue").last(), QString("26,599.50"));

        QTest::mouseClick(f.find<QPushButton>("copy"), Qt::LeftButton);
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
        QVERIFY(f.sent("GET", "payroll/payslip").isEmpty());
        QVERIFY(!f.find<QPushButton>("copy")->isVisible());
        QTest::mouseClick(f.find<QPushButton>("show"), Qt::LeftButton);
        QTRY_VERIFY(screen->slip().has_value());
        const QStringList labels = texts(f.window.get(), "slipLabel");
        QVERIFY(labels.contains("Net Salary"));
        QVERIFY(!labels.contains("Payable"));
        QVERIFY(!labels.contains("Total Paid"));
        QVERIFY(f.find<QPushButton>("copy")->isVisible());
    }

    void showWithoutEmployeeOrAfterAFailure()
    {
        f.start();
        f.server->onAdmin("GET", "lookups/employees", FakeReply::json(200, Json{{"items", Json::array()}}));
        auto* screen = f.open(new PaySlipScreen(std::nullopt, std::nullopt, std::nullopt));
        QTRY_VERIFY(screen->selector()->campusId().has_value());
        f.settle();
        QTest::mouseClick(f.find<QPushButton>("show"), Qt::LeftButton);
        QCOMPARE(f.find<QLabel>("error")->text(), QString("Choose an employee."));
        QVERIFY(f.sent("GET", "payroll/payslip").isEmpty());

        f.server->onAdmin("GET", "payroll/payslip", FakeReply::json(404, Json{{"error", "No salary for this month."}}));
        auto* linked = f.open(new PaySlipScreen(11, QString("2024-03"), 1));
        // What failed shows in the slip's place, with "Try again", which asks once more.
        LoadSign* sign = linked->editor()->sign();
        QTRY_COMPARE(sign->state(), LoadSign::State::Failed);
        QCOMPARE(sign->errorBox()->messageLabel()->text(), QString("No salary for this month."));
        QVERIFY(!linked->slip().has_value());
        QVERIFY(!f.find<QPushButton>("copy")->isVisible());
        QVERIFY(f.find<QPushButton>("show")->isEnabled());
        f.server->onAdmin("GET", "payroll/payslip", FakeReply::json(200, slipWith(0, Json::array())));
        QTest::mouseClick(sign->errorBox()->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(linked->slip().has_value());
        QCOMPARE(f.sent("GET", "payroll/payslip").size(), 2);
        QCOMPARE(f.sent("GET", "payroll/payslip").last().queryValue("month"), QString("2024-03"));
        QVERIFY(f.find<QPushButton>("copy")->isVisible());
    }
};

QTEST_MAIN(PaySlipScreenTest)
#include "tst_pay_slip_screen.moc"
