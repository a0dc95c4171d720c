// Pages whose first load fails, against the demo school with one scripted failure: the
// loading sign ends, what failed is said in its place, and "Try again" asks once more and
// shows the page.
#include "features/admin/fees/fee_setup_fixture.h"

#include "features/admin/accounts/account_ledger_screen.h"
#include "features/admin/campus/hostel_screens.h"
#include "features/admin/campus/library_screens.h"
#include "features/admin/employees/rating_entry_screen.h"
#include "features/admin/fees/fee_groups_screen.h"
#include "features/admin/fees/payment_methods_screen.h"
#include "features/admin/payroll/salary_package_screens.h"
#include "features/admin/salaries/salary_payment_register_screen.h"
#include "features/admin/salaries/salary_payment_screen.h"
#include "features/admin/salaries/salary_register_screen.h"
#include "features/admin/settings/approve_app_screen.h"
#include "features/admin/settings/campuses_screen.h"
#include "features/admin/settings/sessions_screen.h"
#include "features/admin/users/authentications_screen.h"
#include "features/admin/users/roles_screen.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/status_lines.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

using namespace zorvane;
using namespace zorvane::fees_test;

namespace {

using Make = std::function<QWidget*()>;

struct Page {
    const char* name;
    QByteArray endpoint;  // the GET whose failure the page meets first
    Make make;
    // Whether the GET goes out on a connection of its own. One that follows another GET on the
    // same kept-alive connection is sent again by Qt when that connection drops, and meets
    // no dropped reply.
    bool canDrop = true;
};

QList<Page> pages()
{
    return {
        {"Fee Groups", "fees/groups", [] { return new FeeGroupsScreen; }},
        {"Payment Methods", "fees/payment-methods", [] { return new PaymentMethodsScreen; }},
        {"Rating Entry", "ratings/active", [] { return new RatingEntryScreen; }},
        {"Account Ledgers", "accounts/lookups/groups", [] { return new AccountLedgerScreen; }},
        {"Account Ledger List", "accounts/ledgers", [] { return new AccountLedgerScreen; }},
        {"Hostel Rooms", "hostel-rooms", [] { return new HostelRoomScreen; }},
        {"Hostel Admissions", "lookups/hostel-form", [] { return new HostelAdmissionScreen; }},
        {"Hostel Attendance", "hostel-attendance", [] { return new HostelAttendanceScreen; }},
        {"Hostel Visitors", "hostel-visitors", [] { return new HostelVisitorScreen; }},
        {"Books Record", "library/book-records", [] { return new BooksRecordScreen; }},
        {"Books Record lookups", "lookups/library-form", [] { return new BooksRecordScreen; }},
        {"Books Issued", "library/issues", [] { return new BooksIssuedScreen; }},
        {"Books Issued to Staff", "library/staff-issues", [] { return new BooksIssuedToStaffScreen; }},
        {"Salary Payments ledgers", "payroll/ledgers", [] { return new SalaryPaymentScreen(std::nullopt); }},
        {"Salary Package Creation", "payroll/packages/0", [] { return new SalaryPackageFormScreen; }},
        {"Salary Package Register", "payroll/packages", [] { return new SalaryPackageRegisterScreen; }},
        {"Monthly Salary Register", "payroll/register", [] { return new SalaryRegisterScreen; }},
        {"Salary Payment Register", "payroll/payments", [] { return new SalaryPaymentRegisterScreen; }},
        {"Sessions", "sessions", [] { return new SessionsScreen; }},
        {"Campuses", "campuses", [] { return new CampusesScreen; }},
        {"Approve Application", "school/applications", [] { return new ApproveAppScreen; }},
        {"Roles", "roles", [] { return new RolesScreen; }},
        {"Privileges roles", "privileges/roles", [] { return new AuthenticationsScreen; }},
        // The roles have come; the first role's privileges fail.
        {"Privileges of the first role", "privileges", [] { return new AuthenticationsScreen; }, false},
    };
}

struct Failure {
    const char* name;
    FakeReply reply;
    QString message;
    bool drops = false;
};

QList<Failure> failures()
{
    const QString unexpected = "The school server sent an unexpected answer.";
    return {
        {"500 with an error", FakeReply::json(500, Json{{"error", "The records are being moved."}}),
         "The records are being moved."},
        {"503 with a page", FakeReply::text(503, "<html><body>Down for maintenance</body></html>", "text/html"),
         "The school server had a problem (code 503). Please try again shortly."},
        {"200 with null", FakeReply::json(200, QByteArray("null")), unexpected},
        {"200 with a page", FakeReply::text(200, "<html><body>Welcome</body></html>", "text/html"), unexpected},
        {"dropped", FakeReply::drop(), "Could not reach the school server. Check the web address.", true},
    };
}

LoadSign* failedSign(QWidget* window)
{
    for (LoadSign* sign : window->findChildren<LoadSign*>())
        if (sign->state() == LoadSign::State::Failed)
            return sign;
    return nullptr;
}

}  // namespace

Q_DECLARE_METATYPE(Make)
Q_DECLARE_METATYPE(zorvane::fake::FakeReply)

class FirstLoadFailuresTest : public QObject {
    Q_OBJECT

    Fixture f;

private slots:
    void cleanup() { f.stop(); }

    void aFailedFirstLoadOffersTryAgain_data()
    {
        QTest::addColumn<Make>("make");
        QTest::addColumn<QByteArray>("endpoint");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("message");
        for (const Page& page : pages())
            for (const Failure& failure : failures())
                if (page.canDrop || !failure.drops)
                    QTest::addRow("%s, %s", page.name, failure.name)
                        << page.make << page.endpoint << failure.reply << failure.message;
    }
    void aFailedFirstLoadOffersTryAgain()
    {
        QFETCH(Make, make);
        QFETCH(QByteArray, endpoint);
        QFETCH(FakeReply, reply);
        QFETCH(QString, message);
        f.startDemo();
        f.server->enqueueAdmin("GET", endpoint, reply);
        f.open(make());

        LoadSign* sign = nullptr;
        QTRY_VERIFY((sign = failedSign(f.window.get())));
        QCOMPARE(sign->errorBox()->messageLabel()->text(), message);
        QVERIFY(sign->errorBox()->isVisible());
        QVERIFY(!sign->bar()->isVisible());
        // The snack would be gone in a few seconds: the failure is said in the page itself.
        QVERIFY(f.snacks.isEmpty());
        QCOMPARE(f.sent("GET", endpoint).size(), 1);

        const QPointer<LoadSign> tried(sign);
        QTest::mouseClick(sign->errorBox()->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(!tried || tried->state() == LoadSign::State::Done);
        QCOMPARE(f.sent("GET", endpoint).size(), 2);
        QVERIFY(!failedSign(f.window.get()));
        QVERIFY(!tried || !tried->isVisible());
    }
};

QTEST_MAIN(FirstLoadFailuresTest)
#include "tst_first_load_failures.moc"
