// Budget variance as staff meet it: the budgets offered, a search with and without a budget,
// the amounts as the server sends them, and failures.
#include "accounts_fixture.h"

#include "features/admin/accounts/budget_variance_screen.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/status_lines.h"

#include <QLabel>
#include <QPushButton>

using namespace zorvane;
using namespace zorvane::accounts_test;

namespace {

// One id is a number and the other a string; choosing "Expenses" must still lead to the path
// budgets/5/variance.
Json varianceBudgets()
{
    return pageReply(Json::array({Json{{"id", 4}, {"budgetName", "Utilities"}}, Json{{"id", "5"}, {"budgetName", "Expenses"}}}), 2);
}

// The first row mixes numbers, a numeric string and missing amounts; the second has one amount and
// no name. theChosenBudgetsFiguresShow() reads how each of them is displayed.
Json varianceRows()
{
    return Json{{"items", Json::array({Json{{"name", "Electricity"}, {"budgetDr", 480000}, {"actualDr", "120000.5"},
                                            {"varianceDr", 359999.5}, {"budgetCr", 0}},
                                       Json{{"budgetDr", 12.0}}})}};
}

}  // namespace

class BudgetVarianceScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    BudgetVarianceScreen* screen = nullptr;

    void open()
    {
        screen = f.open(new BudgetVarianceScreen);
        // The drop-down must hold both budgets before a test can choose one by name, so this waits
        // for the list and not just for the window.
        QTRY_COMPARE(screen->budgets().size(), qsizetype(2));
    }
    void pressSearch() { QTest::mouseClick(screen->findChild<QPushButton*>("searchButton"), Qt::LeftButton); }
    // There is no list before the first Search, so this can be null; tests that may run that early
    // check the pointer before using it.
    GridTable* table() { return screen->list() ? screen->list()->table() : nullptr; }
    bool showsText(const QString& text)
    {
        for (const QLabel* label : screen->findChildren<QLabel*>())
            if (label->isVisibleTo(screen->window()) && label->text() == text)
                return true;
        return false;
    }

private slots:
    void init()
    {
        f.start();
        f.server->onAdmin("GET", "budgets", FakeReply::json(200, varianceBudgets()));
        // Only the figures of budget 5, "Expenses", are set here. A test that chooses "Utilities"
        // has to add a reply for budget 4.
        f.server->onAdmin("GET", "budgets/5/variance", FakeReply::json(200, varianceRows()));
    }
    void cleanup()
    {
        f.stop();
        screen = nullptr;
    }

    void theChosenBudgetsFiguresShow()
    {
        open();
        // The drop-down is filled by one request for a page of 200 budgets, with no search
        // criteria.
        QCOMPARE(QString::fromUtf8(f.sent("GET", "budgets").at(0).rawQuery), QString("page=1&pageSize=200"));
        // Without a budget nothing is asked.
        QVERIFY(!table());
        pressSearch();
        f.settle();
        QCOMPARE(f.sent("GET", "budgets/5/variance").size(), 0);
        // Search without a budget brings up an empty table, though no figures were asked for.
        QTRY_VERIFY(table() && table()->isVisible());
        QVERIFY(table()->showsEmptyText());
        choose(screen->findChild<PickDropdown*>("budget"), "Expenses");
        pressSearch();
        QTRY_COMPARE(table()->rowCount(), 2);
        QCOMPARE(table()->headers(), (QStringList{"S.No", "Particular", "Budget Dr", "Actual Dr", "Variance Dr",
                                                          "Budget Cr", "Actual Cr", "Variance Cr"}));
        // Row 0 traced: the number 480000 stays whole, the string "120000.5" becomes 120000.50,
        // and Actual Cr in column 6, absent from the reply, becomes 0.
        QCOMPARE(cellText(table(), 0, 1), QString("Electricity"));
        QCOMPARE(cellText(table(), 0, 2), QString("480000"));
        QCOMPARE(cellText(table(), 0, 3), QString("120000.50"));
        QCOMPARE(cellText(table(), 0, 6), QString("0"));
        // Row 1 is numbered 2, as S.No counts from one. Its missing name leaves the cell empty,
        // and 12.0 shows as 12.
        QCOMPARE(cellText(table(), 1, 0), QString("2"));
        QCOMPARE(cellText(table(), 1, 1), QString());
        QCOMPARE(cellText(table(), 1, 2), QString("12"));
    }

    void failures_data()
    {
        QTest::addColumn<QByteArray>("failing");
        // Tells whether the drop-down still gets its budgets while the other request fails, and so
        // which half of the test runs.
        QTest::addColumn<bool>("budgetsRead");
        QTest::newRow("budgets") << QByteArray("budgets") << false;
        QTest::newRow("variance") << QByteArray("budgets/5/variance") << true;
    }
    void failures()
    {
        QFETCH(QByteArray, failing);
        QFETCH(bool, budgetsRead);
        // Replaces the init() reply for the failing path alone; the other path goes on answering.
        f.server->onAdmin("GET", failing, FakeReply::json(500, Json{{"error", "Figures not ready."}}));
        // Opened without open(), which waits for two budgets that do not come when the budgets
        // request fails.
        screen = f.open(new BudgetVarianceScreen);
        QTRY_COMPARE(f.sent("GET", "budgets").size(), 1);
        // The request has been sent at this point, but its answer still needs time to arrive
        // before a budget can be chosen.
        f.settle();
        if (budgetsRead) {
            choose(screen->findChild<PickDropdown*>("budget"), "Expenses");
            pressSearch();
        }
        QTRY_VERIFY(showsText("Figures not ready."));
        if (!budgetsRead) {
            // The drop-down says why it offers nothing, and its "Try again" asks again.
            QVERIFY(screen->budgetsFailure()->failed());
            // The good reply must be in place before the click, because the click sends the
            // request.
            f.server->onAdmin("GET", "budgets", FakeReply::json(200, varianceBudgets()));
            QTest::mouseClick(screen->budgetsFailure()->retryButton(), Qt::LeftButton);
            QTRY_COMPARE(screen->budgets().size(), qsizetype(2));
            QVERIFY(!showsText("Figures not ready."));
            // Without budgets there is nothing to choose, so the checks on the figures below do
            // not apply.
            return;
        }
        QVERIFY(!table()->isVisible());
        // Its "Try again" asks for the figures again.
        f.server->onAdmin("GET", "budgets/5/variance", FakeReply::json(200, varianceRows()));
        // The button is found by type alone, as the first push button inside the sign.
        QTest::mouseClick(screen->list()->loadSign()->findChild<QPushButton*>(), Qt::LeftButton);
        QTRY_VERIFY(table()->isVisible());
        QVERIFY(!showsText("Figures not ready."));
        QCOMPARE(table()->rowCount(), 2);
    }

    // A Search for another budget shows the loading sign until its figures come, never the
    // last budget's figures or "No record found.".
    void anotherBudgetShowsItsLoadingSign()
    {
        open();
        choose(screen->findChild<PickDropdown*>("budget"), "Expenses");
        pressSearch();
        QTRY_COMPARE(table()->rowCount(), 2);
        // The delay keeps the request for budget 4 running while the loading sign is checked, and
        // the empty items make the final table differ from the two rows of "Expenses".
        f.server->onAdmin("GET", "budgets/4/variance", FakeReply::json(200, Json{{"items", Json::array()}}).withDelay(300));
        choose(screen->findChild<PickDropdown*>("budget"), "Utilities");
        pressSearch();
        // Read straight after the click, without waiting: the old figures must be gone before the
        // new answer comes.
        QVERIFY(screen->list()->loadSign()->isVisible());
        QVERIFY(!table()->isVisible());
        QTRY_VERIFY(table()->isVisible());
        QVERIFY(table()->showsEmptyText());
    }

    // The demo school works out the figures of its budgets.
    void theDemoSchoolShowsAVariance()
    {
        f.startDemo();
        open();
        // The demo budgets' names are not fixed here, so the first entry is chosen by whatever
        // text it has.
        choose(screen->findChild<PickDropdown*>("budget"), screen->findChild<PickDropdown*>("budget")->comboBox()->itemText(0));
        pressSearch();
        // Checks that figures come and that the first line has a name, without tying the test to
        // amounts.
        QTRY_VERIFY(table()->rowCount() > 0);
        QVERIFY(!cellText(table(), 0, 1).isEmpty());
    }
};

QTEST_MAIN(BudgetVarianceScreenTest)
#include "tst_budget_variance_screen.moc"
