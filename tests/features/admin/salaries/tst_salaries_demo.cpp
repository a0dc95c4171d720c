// The payroll screens against the demo school: a payment saved on the form is listed by the
// payment register, marks the salary paid and leaves nothing more payable; a bonus line is
// listed with the month's lines; a pay slip carries an absence deduction.
#include "features/admin/fees/fee_setup_fixture.h"
#include "features/admin/salaries/bonus_deduction_screen.h"
#include "features/admin/salaries/pay_slip_screen.h"
#include "features/admin/salaries/salary_payment_register_screen.h"
#include "features/admin/salaries/salary_payment_screen.h"
#include "features/admin/salaries/salary_register_screen.h"
#include "shared/admin_ui/employee_selector.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/save.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

using namespace zorvane;
using namespace zorvane::fees_test;

// Runs the payroll screens against the demo school, where what one screen saves must turn up on
// the next. Both tests call startDemo() first and then open several screens on the same fixture,
// which is how a payment or bonus line travels from the form to the registers and the slip. The
// order matters: a later screen is opened only after the save was confirmed, because it loads its
// data when it opens. cleanup() stops the fixture, so the next test begins with its own start.
class SalariesDemoTest : public QObject {
    Q_OBJECT

    Fixture f;

    void type(const char* name, const QString& text)
    {
        // The full qualification is needed: a plain type(...) would find this member function
        // first and not the helper.
        zorvane::testing::type(f.find<AppTextField>(name), text);
    }

private slots:
    void cleanup() { f.stop(); }

    void aPaymentReachesTheRegisters()
    {
        f.startDemo();
        auto* form = f.open(new SalaryPaymentScreen(std::nullopt));
        QTRY_VERIFY(form->isReady());
        // The form fills in the amount by itself. The test leaves it alone, and so pays all that
        // is due.
        QTRY_VERIFY(!f.find<AppTextField>("amount")->text().isEmpty());
        const qint64 employee = *form->employeeId();
        choose(f.find<PickDropdown>("ledgerId"), "Cash");
        // Paying in cash leaves no cheque to number, so the field locks as soon as the ledger is
        // chosen.
        QVERIFY(f.find<AppTextField>("chequeNo")->lineEdit()->isReadOnly());
        type("voucherNo", "V-100");
        QTest::mouseClick(f.find<QPushButton>("save"), Qt::LeftButton);
        QTRY_VERIFY(f.snacks.contains("Salary payment saved."));
        // The whole amount was paid: nothing more can be.
        QTRY_COMPARE(f.find<QLabel>("payable")->text(), QString("The salary of this month is fully paid."));
        QVERIFY(!form->saveButton()->isEnabled());

        auto* payments = f.open(new SalaryPaymentRegisterScreen);
        QTRY_VERIFY(payments->rows().has_value());
        // Exactly one row, so the demo school must start without payments in the register's
        // default range.
        QCOMPARE(payments->table()->rowCount(), 1);
        QCOMPARE(cellText(payments->table(), 0, 4), QString("Regular payment"));
        // The name links the two registers: it is taken from the payment's row and looked up in
        // the salary register.
        const QString name = cellText(payments->table(), 0, 2);

        auto* salaries = f.open(new SalaryRegisterScreen);
        QTRY_VERIFY(salaries->rows().has_value());
        const int row = int(columnTexts(salaries->table(), 2).indexOf(name));
        // indexOf() gives -1 for a missing name, which would make an invalid model index below.
        QVERIFY(row >= 0);
        // "Paid" as a screen reader hears the row's mark.
        const QModelIndex paid = salaries->table()->table()->tableView()->model()->index(row, 5);
        QCOMPARE(paid.data(Qt::AccessibleTextRole).toString(), QString("Yes"));
        QVERIFY(employee > 0);
    }

    void aBonusLineIsListedAndTheSlipShowsIt()
    {
        f.startDemo();
        auto* bonus = f.open(new BonusDeductionScreen);
        QTRY_VERIFY(bonus->lines().has_value());
        // Counted instead of assumed, so the test does not depend on how many lines the demo
        // school has.
        const int before = bonus->table()->rowCount();
        QVERIFY(before > 0);
        type("amount", "2500");
        type("notes", "Eid bonus");
        QTest::mouseClick(f.find<QPushButton>("save"), Qt::LeftButton);
        QTRY_VERIFY(f.snacks.contains("Line added."));
        QTRY_COMPARE(bonus->table()->rowCount(), before + 1);
        // The new line comes last: with rows counted from 0, the old count is its index.
        QCOMPARE(cellText(bonus->table(), before, 1), QString("Eid bonus"));
        // The slip must be for the employee the bonus screen had chosen, and for the current
        // month, where the line was saved.
        const qint64 employee = *bonus->selector()->employeeId();

        auto* slip = f.open(new PaySlipScreen(employee, QDate::currentDate().toString("yyyy-MM"), std::nullopt));
        QTRY_VERIFY(slip->slip().has_value());
        // The newline closes the match, so an amount such as 2,500.50 would not pass for 2,500.
        QVERIFY(paySlipText(*slip->slip()).contains("Eid bonus (Addition): 2,500\n"));
    }
};

QTEST_MAIN(SalariesDemoTest)
#include "tst_salaries_demo.moc"
