// The accounts landing page as staff meet it: the two ways amounts are written, the four
// figure cards and the accounts with their balances, no accounts at all, and a failed load.
#include "accounts_fixture.h"

#include "core/endpoints/finance_api.h"
#include "features/admin/accounts/accounts_common.h"
#include "features/admin/accounts/accounts_screen.h"
#include "shared/admin_ui/async_view.h"
#include "shared/admin_ui/dashboard_pieces.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/line_list.h"
#include "shared/admin_ui/page_parts.h"

#include <QLabel>

#include <cmath>
#include <limits>

using namespace zorvane;
using namespace zorvane::accounts_test;

namespace {

// Only the accounts vary between the tests; the five figures stay fixed so that the card texts can
// be compared literally. They mix JSON integers and doubles on purpose of coverage: 1414700.0 has
// to read "1,414,700" just as the integer 2441380 reads "2,441,380".
Json summaryReply(Json accounts)
{
    return Json{{"accounts", std::move(accounts)},
                {"cashTotal", 246550.5},
                {"bankTotal", 2441380},
                {"feesCollectedToday", 48250},
                {"feesCollectedMonth", 1414700.0},
                {"feesCollectedYear", 11862450.5}};
}

// One zero balance and one below zero, and one account of each kind, so the line texts cover a
// bare "0" as well as a grouped negative.
Json twoAccounts()
{
    return Json::array({Json{{"id", 1}, {"name", "Cash in Hand - Main"}, {"kind", "Cash"}, {"balance", 0}},
                        Json{{"id", 4}, {"name", "HBL Current 7781"}, {"kind", "Bank"}, {"balance", -1234.5}}});
}

}  // namespace

class AccountsScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    AccountsScreen* screen = nullptr;

    // The server's reply has to be set before this is called, since the load starts with the
    // screen and accounts() is waited for here.
    AccountsView* openLoaded()
    {
        screen = f.open(new AccountsScreen);
        // QTRY_VERIFY returns without a value when it fails, which does not compile in a function
        // that returns a pointer; the lambda gives it a void function to leave. A timeout
        // therefore ends only the lambda, and the caller still gets whatever accounts() holds.
        [&] { QTRY_VERIFY(screen->accounts()); }();
        return screen->accounts();
    }

private slots:
    void init() { f.start(); }
    void cleanup()
    {
        f.stop();
        screen = nullptr;
    }

    // The landing page groups digits; the other accounts pages write amounts plainly.
    void amountTexts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("grouped");
        QTest::addColumn<QString>("plain");
        QTest::newRow("whole") << 250.0 << "250" << "250";
        // A whole value is written without decimals, any fraction with exactly two, so 3.5 becomes
        // "3.50".
        QTest::newRow("a half") << 3.5 << "3.50" << "3.50";
        QTest::newRow("cents") << 12.5 << "12.50" << "12.50";
        QTest::newRow("negative with a fraction") << -1234.5 << "-1,234.50" << "-1234.50";
        QTest::newRow("millions") << 1234567.0 << "1,234,567" << "1234567";
        // Whether decimals are shown depends on the value before rounding: 999.999 is not whole,
        // so it keeps ".00" where 1234567.0 has none. The digits are grouped after rounding,
        // because only then is there a thousand to separate.
        QTest::newRow("rounds up to a whole thousand") << 999.999 << "1,000.00" << "1000.00";
        // Negative zero equals zero but keeps its sign bit, which number formatting can print as
        // "-0".
        QTest::newRow("zero below zero") << -0.0 << "0" << "0";
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "NaN" << "NaN";
    }
    void amountTexts()
    {
        QFETCH(double, value);
        QFETCH(QString, grouped);
        QFETCH(QString, plain);
        QCOMPARE(money(value), grouped);
        QCOMPARE(accountsMoney(value), plain);
    }

    void cardsAndAccountsShowTheSummary()
    {
        f.server->onAdmin("GET", "accounts/summary", FakeReply::json(200, summaryReply(twoAccounts())));
        AccountsView* view = openLoaded();
        QCOMPARE(f.sent("GET", "accounts/summary").size(), 1);

        QStringList labels, values;
        for (KpiCard* card : view->cards()) {
            labels << card->label();
            values << card->value();
        }
        QCOMPARE(labels, (QStringList{"Cash in hand", "Bank", "Fees collected today", "This month"}));
        QCOMPARE(values, (QStringList{"246,550.50", "2,441,380", "48,250", "1,414,700"}));
        QVERIFY(view->cards().at(3)->captionLabel());
        // The year's figure has no card of its own. It is the caption of the month card, and the
        // accessible name reads both.
        QCOMPARE(view->cards().at(3)->accessibleName(), QString("This month: 1,414,700, This year 11,862,450.50"));
        QVERIFY(!view->cards().at(0)->captionLabel());

        // Each account a line of the list, read as its name, kind and balance.
        LineList* accounts = view->accountList();
        QVERIFY(accounts);
        QCOMPARE(accounts->count(), 2);
        QCOMPARE(accounts->lineText(0), QString("Cash in Hand - Main, Cash, 0"));
        QCOMPARE(accounts->lineText(1), QString("HBL Current 7781, Bank, -1,234.50"));
        // Only a balance below zero is in the error colour; a bank has the bank building, any
        // other kind the payments icon.
        QCOMPARE(accountBalanceColor(Money()), ColorRole::OnSurface);
        QCOMPARE(accountBalanceColor(*Money::typed("-1234.5")), ColorRole::Error);
        QCOMPARE(accountIconName("Cash"), QString("payments"));
        QCOMPARE(accountIconName("Bank"), QString("account_balance"));
        QVERIFY(!screen->findChild<EmptyState*>());
    }

    void noAccountsShowsTheCardsAndTheEmptyState()
    {
        f.server->onAdmin("GET", "accounts/summary", FakeReply::json(200, summaryReply(Json::array())));
        AccountsView* view = openLoaded();
        QCOMPARE(view->cards().size(), 4);
        auto* empty = view->findChild<EmptyState*>();
        QVERIFY(empty);
        QCOMPARE(empty->titleLabel()->text(), QString("No cash or bank accounts are set up yet."));
        // findChild also finds hidden widgets, so this holds only if the card was not built at
        // all.
        QVERIFY(!view->findChild<QWidget*>("accountsCard"));
    }

    void aFailedLoadOffersToTryAgain()
    {
        // The queued reply is used once and goes before the standing one below, so the opening
        // load fails and the retry succeeds.
        f.server->enqueueAdmin("GET", "accounts/summary", FakeReply::json(500, Json{{"error", "Accounts are closed."}}));
        f.server->onAdmin("GET", "accounts/summary", FakeReply::json(200, summaryReply(twoAccounts())));
        // openLoaded() does not fit here: it waits for the accounts, which come only after the
        // retry.
        screen = f.open(new AccountsScreen);
        QTRY_VERIFY(screen->view()->errorBox());
        QTRY_COMPARE(screen->view()->errorBox()->messageLabel()->text(), QString("Accounts are closed."));
        QTest::mouseClick(screen->view()->errorBox()->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(screen->accounts());
        // One request from opening and one from the click; the screen does not try again by
        // itself.
        QCOMPARE(f.sent("GET", "accounts/summary").size(), 2);
    }
};

QTEST_MAIN(AccountsScreenTest)
#include "tst_accounts_screen.moc"
