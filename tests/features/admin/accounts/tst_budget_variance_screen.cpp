// Budget variance as staff meet it: the budgets offered, a search with and without a budget,
// the amounts as the server sends them, and failures.
#include "accounts_fixture.h"

#include "features/admin/accounts/budget_variance_screen.h"

#include <QLabel>
#include <QPushButton>

using namespace zorvane;
using namespace zorvane::accounts_test;

namespace {

Json varianceBudgets()
{
    return pageReply(Json::array({Json{{"id", 4}, {"budgetName", "Utilities"}}, Json{{"id", "5"}, {"budgetName", "Expenses"}}}), 2);
}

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
        QTRY_COMPARE(screen->budgets().size(), std::size_t(2));
    }
    void pressSearch() { QTest::mouseClick(screen->findChild<QPushButton*>("searchButton"), Qt::LeftButton); }

private slots:
    void initTestCase() { fastSnacks(); }
    void init()
    {
        f.start();
        f.server->onAdmin("GET", "budgets", FakeReply::json(200, varianceBudgets()));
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
        QCOMPARE(QString::fromUtf8(f.sent("GET", "budgets").at(0).rawQuery), QString("page=1&pageSize=200"));
        // Without a budget nothing is asked.
        pressSearch();
        f.settle();
        QCOMPARE(f.sent("GET", "budgets/5/variance").size(), 0);
        QVERIFY(screen->table()->showsEmptyText());
        choose(screen->findChild<PickDropdown*>("budget"), "Expenses");
        pressSearch();
        QTRY_COMPARE(screen->table()->rowCount(), 2);
        QCOMPARE(screen->table()->headers(), (QStringList{"S.No", "Particular", "Budget Dr", "Actual Dr", "Variance Dr",
                                                          "Budget Cr", "Actual Cr", "Variance Cr"}));
        QCOMPARE(cellText(screen->table(), 0, 1), QString("Electricity"));
        QCOMPARE(cellText(screen->table(), 0, 2), QString("480000"));
        QCOMPARE(cellText(screen->table(), 0, 3), QString("120000.50"));
        QCOMPARE(cellText(screen->table(), 0, 6), QString("0"));
        QCOMPARE(cellText(screen->table(), 1, 0), QString("2"));
        QCOMPARE(cellText(screen->table(), 1, 1), QString());
        QCOMPARE(cellText(screen->table(), 1, 2), QString("12"));
    }

    void failures_data()
    {
        QTest::addColumn<QByteArray>("failing");
        QTest::addColumn<bool>("budgetsRead");
        QTest::newRow("budgets") << QByteArray("budgets") << false;
        QTest::newRow("variance") << QByteArray("budgets/5/variance") << true;
    }
    void failures()
    {
        QFETCH(QByteArray, failing);
        QFETCH(bool, budgetsRead);
        f.server->onAdmin("GET", failing, FakeReply::json(500, Json{{"error", "Figures not ready."}}));
        screen = f.open(new BudgetVarianceScreen);
        QTRY_COMPARE(f.sent("GET", "budgets").size(), 1);
        f.settle();
        if (budgetsRead) {
            choose(screen->findChild<PickDropdown*>("budget"), "Expenses");
            pressSearch();
        }
        auto* error = screen->findChild<QLabel*>("error");
        QTRY_VERIFY(error->isVisible());
        QCOMPARE(error->text(), QString("Figures not ready."));
        QVERIFY(!screen->table()->isVisible());
        if (budgetsRead) {
            f.server->onAdmin("GET", "budgets/5/variance", FakeReply::json(200, varianceRows()));
            pressSearch();
            QTRY_VERIFY(screen->table()->isVisible());
            QVERIFY(!error->isVisible());
        }
    }

    // The demo school works out the figures of its budgets.
    void theDemoSchoolShowsAVariance()
    {
        f.startDemo();
        open();
        choose(screen->findChild<PickDropdown*>("budget"), screen->findChild<PickDropdown*>("budget")->comboBox()->itemText(0));
        pressSearch();
        QTRY_VERIFY(screen->table()->rowCount() > 0);
        QVERIFY(!cellText(screen->table(), 0, 1).isEmpty());
    }
};

QTEST_MAIN(BudgetVarianceScreenTest)
#include "tst_budget_variance_screen.moc"
