// The budget list as staff meet it: the query of a search, the cells, a failed search and
// deleting a budget, once.
#include "accounts_fixture.h"

#include "features/admin/accounts/budget_list_screen.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/status_lines.h"

#include <QLabel>
#include <QPushButton>

using namespace zorvane;
using namespace zorvane::accounts_test;

namespace {

// Matches a label's whole text, not a part of it. isVisibleTo() asks whether the label would show
// once the window does, so a label hidden itself or inside a hidden parent does not count.
bool showsText(const QWidget* screen, const QString& text)
{
    for (const QLabel* label : screen->findChildren<QLabel*>())
        if (label->isVisibleTo(screen->window()) && label->text() == text)
            return true;
    return false;
}

// The two rows carry their values in different forms: the ids are a number and a string, the debit
// is a string, the credit a number, one date has a time. The second row has no dates or amounts at
// all. The expected cells in theCellsShowTheBudgets() rest on these forms.
Json budgetRows()
{
    return pageReply(Json::array({Json{{"id", 4}, {"budgetName", "Utilities"}, {"type", "Account Ledger"},
                                       {"fromDate", "2024-01-01"}, {"toDate", "2024-12-31T00:00:00"},
                                       {"debit", "570000"}, {"credit", 12.5}},
                                  Json{{"id", "5"}, {"budgetName", "Expenses"}, {"type", "Account Group"}}}),
                     2);
}

}  // namespace

class BudgetListScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    BudgetListScreen* screen = nullptr;

    // Waits until the rows of the opening search are there, so it suits tests whose first search
    // succeeds. A test of a failing one opens the screen itself.
    void open()
    {
        screen = f.open(new BudgetListScreen);
        QTRY_VERIFY(screen->rows().has_value());
    }
    GridTable* table() { return screen->list()->table(); }
    // Counts the search the screen makes on opening too, so a test that has called open() starts
    // from one, not zero.
    QList<RecordedRequest> searches() { return f.sent("GET", "budgets"); }

private slots:
    void init()
    {
        f.start();
        // The reply has to stand before a screen opens, because opening it already sends this
        // request.
        f.server->onAdmin("GET", "budgets", FakeReply::json(200, budgetRows()));
    }
    void cleanup()
    {
        f.stop();
        screen = nullptr;
    }

    void theQueryCarriesTheCriteria_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("query");
        QTest::newRow("nothing") << QString() << QString() << "page=1&pageSize=15";
        // A name of spaces is trimmed to nothing and left out of the query, just like a name never
        // typed.
        QTest::newRow("blank name") << "   " << QString() << "page=1&pageSize=15";
        // The query is compared as raw text, so the order of the parameters counts as well as the
        // trimmed name and the space of "Account Group" written as a plus.
        QTest::newRow("name and type") << " Util " << "Account Group" << "name=Util&type=Account+Group&page=1&pageSize=15";
    }
    void theQueryCarriesTheCriteria()
    {
        QFETCH(QString, typed);
        QFETCH(QString, type);
        QFETCH(QString, query);
        open();
        QTest::keyClicks(screen->findChild<AppTextField*>("budgetName")->lineEdit(), typed);
        if (!type.isEmpty()) {
            auto* box = screen->findChild<AppDropdown*>("type");
            box->setValue(QVariant(type));
            // The value is set in code, so the signal that a user's pick would raise is sent by
            // hand for the screen to hear of it.
            Q_EMIT box->changed(QVariant(type));
        }
        f.settle();
        // Still the one opening search after settling: typing a name or picking a type asks
        // nothing until Return is pressed.
        QCOMPARE(searches().size(), 1);
        QTest::keyClick(screen->findChild<AppTextField*>("budgetName")->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(searches().size(), 2);
        QCOMPARE(QString::fromUtf8(searches().at(1).rawQuery), query);
    }

    void theCellsShowTheBudgets()
    {
        open();
        QCOMPARE(columnTexts(table(), 1), (QStringList{"Utilities", "Expenses"}));
        QCOMPARE(columnTexts(table(), 3), (QStringList{"01/01/2024", ""}));
        // The time part of "2024-12-31T00:00:00" is dropped and the day comes first; a missing
        // date gives an empty cell.
        QCOMPARE(columnTexts(table(), 4), (QStringList{"31/12/2024", ""}));
        // An amount sent as a string shows like a number, and a missing one shows as 0. Below,
        // 12.5 gets two decimals while whole amounts get none.
        QCOMPARE(columnTexts(table(), 5), (QStringList{"570000", "0"}));
        QCOMPARE(columnTexts(table(), 6), (QStringList{"12.50", "0"}));
        // Row 1, column 7, first action. The path must hold 5 although that row's id came as the
        // string "5".
        pressAction(table(), 1, 7, 0);
        QCOMPARE(f.router->location().path, QString("/budget/5"));
    }

    void aFailedSearchShowsTheReason()
    {
        // Takes the place of the reply set in init(), so the very first search fails.
        f.server->onAdmin("GET", "budgets", FakeReply::json(500, Json{{"error", "Budgets are locked."}}));
        screen = f.open(new BudgetListScreen);
        QTRY_VERIFY(screen->list() && screen->list()->loadSign()->state() == LoadSign::State::Failed);
        QVERIFY(showsText(screen, "Budgets are locked."));
        QVERIFY(!screen->list()->table()->isVisible());
    }

    // Another search asks a new question: the rows of the last one give way to the loading sign
    // until its answer comes, and "No record found." never shows for a search on its way.
    void anotherSearchShowsItsLoadingSign()
    {
        open();
        // Queued after open(), so that the opening search does not use it up. The delay of 300 ms
        // leaves time to look at the screen while the request runs.
        f.server->enqueueAdmin("GET", "budgets", FakeReply::json(200, pageReply(Json::array(), 0)).withDelay(300));
        QTest::mouseClick(screen->findChild<QPushButton*>("searchButton"), Qt::LeftButton);
        // These three checks do not wait: the switch to the loading sign must happen within the
        // click itself.
        QVERIFY(screen->list()->loadSign()->isVisible());
        QVERIFY(!screen->list()->table()->isVisible());
        QVERIFY(!screen->rows());
        QTRY_VERIFY(screen->list()->table()->isVisible());
        QVERIFY(screen->list()->table()->showsEmptyText());
    }

    void deleteAsksThenSearchesAgain()
    {
        f.server->onAdmin("DELETE", "budgets/4", FakeReply::empty(200));
        open();
        pressAction(table(), 0, 7, 1);
        ConfirmPrompt* prompt = nullptr;
        // The assignment is repeated at each try until the prompt exists, and leaves the pointer
        // set for the lines below.
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()));
        QCOMPARE(prompt->titleLabel()->text(), QString("Are you sure to delete this record?"));
        QCOMPARE(prompt->messageLabel()->text(), QString("Utilities"));
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(f.snacks, QStringList{"Deleted"});
        QCOMPARE(f.sent("DELETE", "budgets/4").size(), 1);
        // The second search is the list being read again after the delete.
        QTRY_COMPARE(searches().size(), 2);
    }

    // An impatient user on a slow server presses the row's Delete again while it runs: one
    // request.
    void aSlowDeleteIsSentOnce()
    {
        f.server->onAdmin("DELETE", "budgets/4", FakeReply::empty(200).withDelay(300));
        open();
        // The lambda lets the helper see how many DELETE requests have gone out so far.
        deleteRowTwice(f.window.get(), table(), 0, 7, 1, false, [this] { return f.sent("DELETE", "budgets/4").size(); });
        QTRY_COMPARE(f.snacks, QStringList{"Deleted"});
        QTRY_COMPARE(searches().size(), 2);
        // Settling first gives a late second DELETE the time to turn up before the count is taken.
        f.settle();
        QCOMPARE(f.sent("DELETE", "budgets/4").size(), 1);
    }

    // The demo school adds up each budget's sides.
    void theDemoSchoolListsItsBudgets()
    {
        f.startDemo();
        open();
        QCOMPARE(table()->rowCount(), 2);
        QCOMPARE(cellText(table(), 0, 2), QString("Account Ledger"));
        QCOMPARE(cellText(table(), 0, 5), QString("570000"));
        // These figures come from the demo data, not from budgetRows(), where no credit is 650000.
        QCOMPARE(cellText(table(), 0, 6), QString("650000"));
    }
};

QTEST_MAIN(BudgetListScreenTest)
#include "tst_budget_list_screen.moc"
