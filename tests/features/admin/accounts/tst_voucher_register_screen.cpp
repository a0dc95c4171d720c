// The voucher registers as staff meet them: the query of a search, the columns of each kind,
// the cells, a failed search and failed ledgers, deleting a voucher and the way to the voucher
// form.
#include "accounts_fixture.h"

#include "features/admin/accounts/accounts_common.h"
#include "features/admin/accounts/voucher_register_screen.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/status_lines.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using namespace zorvane;
using namespace zorvane::accounts_test;

namespace {

// The dropdown test counts three entries: these two ledgers plus "All". The ids differ from the -1
// that "All" sends, so a query shows which choice was made.
Json registerLookups()
{
    return Json{{"bankCash", Json::array({Json{{"id", 1}, {"name", "Cash in Hand"}}, Json{{"id", 2}, {"name", "City Bank"}}})},
                {"ledgers", Json::array()},
                {"banks", Json::array()},
                {"cashLedgerId", 1}};
}

// The first row is complete and carries amount, debit and credit, so it serves every voucher kind.
// The other two hold the awkward input: an id sent as text, a date that cannot be read, a whole
// amount, and no amount or date at all. The total of 40 at 15 a page makes three pages, which the
// pager test needs to reach page 3.
Json registerRows()
{
    return pageReply(Json::array({Json{{"id", 7}, {"voucherDate", "2024-03-05T00:00:00"}, {"voucherNo", "PV-7"},
                                       {"ledgerName", "Cash in Hand"}, {"amount", "12.5"}, {"debit", 40}, {"credit", 2.25}},
                                  Json{{"id", "8"}, {"voucherDate", "soon"}, {"voucherNo", "PV-8"}, {"amount", 12}},
                                  Json{{"id", 9}, {"voucherNo", "PV-9"}}}),
                     40);
}

}  // namespace

// Qt Test runs all the slots on one object, so the fixture and the screen pointer are shared
// between tests. init() and cleanup() run around each test function and each data row, which gives
// every row a fresh request record and screen.
class VoucherRegisterScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    VoucherRegisterScreen* screen = nullptr;

    // Waits until the first search has delivered its rows, so a test can read cells or press row
    // buttons straight away. It does not wait for the ledger lookups, which are a separate
    // request. Tests whose first search fails or is still pending open the screen themselves.
    void open(VoucherKind kind = VoucherKind::payment)
    {
        screen = f.open(new VoucherRegisterScreen(kind));
        QTRY_VERIFY(screen->rows().has_value());
    }
    GridTable* table() { return screen->findChild<GridTable*>(); }
    AppTextField* number() { return screen->findChild<AppTextField*>("voucherNo"); }
    QPushButton* searchButton() { return screen->findChild<QPushButton*>("searchButton"); }
    // The path must match the kind that was opened. The list includes the search the screen makes
    // on opening, so index 0 is that one and a test's own first search is index 1.
    QList<RecordedRequest> searches(const char* path = "payment")
    {
        return f.sent("GET", QByteArray("accounts/") + path + "/register");
    }

private slots:
    // The replies are registered before any screen exists because the screen sends its requests as
    // soon as it opens. A test that needs another answer registers the same path again before
    // opening.
    void init()
    {
        f.start();
        f.server->onAdmin("GET", "accounts/lookups", FakeReply::json(200, registerLookups()));
        // QByteArray makes the plus signs join text; two plain character pointers cannot be added.
        for (const char* path : {"payment", "receipt", "journal", "expense"})
            f.server->onAdmin("GET", QByteArray("accounts/") + path + "/register", FakeReply::json(200, registerRows()));
    }
    void cleanup()
    {
        f.stop();
        screen = nullptr;
    }

    // An unset date or a blank number leaves its parameter out of the query altogether, while an
    // unset ledger is still sent, as -1. "City Bank" must turn into its id, 2, from the lookups.
    void theQueryCarriesTheCriteria_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("ledger");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("query");
        QTest::newRow("all") << QDate() << QDate() << QString() << QString() << "ledgerId=-1&page=1&pageSize=15";
        QTest::newRow("dates and a bank") << QDate(2024, 3, 1) << QDate(2024, 3, 31) << "City Bank" << QString()
                                          << "fromDate=2024-03-01&toDate=2024-03-31&ledgerId=2&page=1&pageSize=15";
        QTest::newRow("to date only") << QDate() << QDate(2024, 4, 2) << QString() << QString()
                                      << "toDate=2024-04-02&ledgerId=-1&page=1&pageSize=15";
        QTest::newRow("number trimmed") << QDate() << QDate() << QString() << "  V-7 "
                                        << "ledgerId=-1&voucherNo=V-7&page=1&pageSize=15";
        QTest::newRow("blank number") << QDate() << QDate() << QString() << "   " << "ledgerId=-1&page=1&pageSize=15";
    }
    void theQueryCarriesTheCriteria()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, ledger);
        QFETCH(QString, typed);
        QFETCH(QString, query);
        open();
        QCOMPARE(QString::fromUtf8(searches().at(0).rawQuery), QString("ledgerId=-1&page=1&pageSize=15"));
        // The rows may arrive before the lookups, and "City Bank" cannot be chosen until the
        // dropdown is filled.
        QTRY_COMPARE(screen->findChild<PickDropdown*>("ledgerId")->comboBox()->count(), 3);
        // The signal is emitted directly, so the calendar need not be operated. An invalid date
        // stands for a box nobody touched.
        if (from.isValid())
            Q_EMIT screen->findChild<DateBox*>("fromDate")->changed(from);
        if (to.isValid())
            Q_EMIT screen->findChild<DateBox*>("toDate")->changed(to);
        if (!ledger.isEmpty())
            choose(screen->findChild<PickDropdown*>("ledgerId"), ledger);
        QTest::keyClicks(number()->lineEdit(), typed);
        // Waiting before the count gives a search wrongly started by one of the choices the chance
        // to be recorded.
        f.settle();
        QCOMPARE(searches().size(), 1);  // choosing only changes the criteria
        QTest::mouseClick(searchButton(), Qt::LeftButton);
        QTRY_COMPARE(searches().size(), 2);
        QCOMPARE(QString::fromUtf8(searches().at(1).rawQuery), query);
        // Enter in the number field searches the first page too.
        QTest::keyClick(number()->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(searches().size(), 3);
        QCOMPARE(QString::fromUtf8(searches().at(2).rawQuery), query);
    }

    // The kind travels as an int and is turned back through its position in VoucherKind::values().
    // firstRow is one shorter than headers because the Action column holds buttons, not text.
    void eachKindShowsItsAmountColumns_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QStringList>("firstRow");
        const QStringList common{"S.No", "Voucher Date", "Voucher No", "Cash/Bank"};
        // The amount 12.5 is padded to two decimals, and the date is shown day first.
        QTest::newRow("payment") << int(VoucherKind::payment) << (common + QStringList{"Amount", "Action"})
                                 << QStringList{"1", "05/03/2024", "PV-7", "Cash in Hand", "12.50"};
        QTest::newRow("journal") << int(VoucherKind::journal) << (common + QStringList{"Debit", "Credit", "Action"})
                                 << QStringList{"1", "05/03/2024", "PV-7", "Cash in Hand", "40", "2.25"};
    }
    void eachKindShowsItsAmountColumns()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, headers);
        QFETCH(QStringList, firstRow);
        const VoucherKind voucherKind = VoucherKind::values().at(std::size_t(kind));
        open(voucherKind);
        QStringList shown;
        for (const auto& column : table()->table()->columns())
            shown << column.label;
        QCOMPARE(shown, headers);
        for (int c = 0; c < firstRow.size(); ++c)
            QCOMPARE(cellText(table(), 0, c), firstRow.at(c));
        // Action is the last column, so its index follows from the headers: 5 for payment, 6 for
        // journal.
        QCOMPARE(actionTips(table(), 0, int(headers.size()) - 1), (QStringList{"Edit", "Delete"}));
        // Column 4 is Amount for payment but Debit for journal, and the second and third rows
        // carry no debit.
        if (voucherKind != VoucherKind::journal) {
            // An unreadable date is empty; a whole amount has no decimals; a missing one is 0.
            QCOMPARE(cellText(table(), 1, 1), QString());
            QCOMPARE(cellText(table(), 1, 4), QString("12"));
            QCOMPARE(cellText(table(), 2, 4), QString("0"));
        }
    }

    // The server gives the same three rows for any page, so a serial number that grows can only
    // come from the page: (3 - 1) * 15 + 1 = 31.
    void thePagerSearchesTheNextPageAndNumbersOn()
    {
        open();
        auto* pager = screen->findChild<PagerBar*>();
        QTest::mouseClick(pager->nextButton(), Qt::LeftButton);
        QTRY_COMPARE(screen->page(), 2);
        QTest::mouseClick(pager->nextButton(), Qt::LeftButton);
        QTRY_COMPARE(screen->page(), 3);
        QCOMPARE(searches().last().queryValue("page"), QString("3"));
        QCOMPARE(cellText(table(), 0, 0), QString("31"));
    }

    // A failed list says what failed in its place, the cash and bank ledgers that failed say so
    // under their filter, each with "Try again"; the next good search shows the list.
    void aFailedSearchShowsTheReasonUntilTheNextGoodOne()
    {
        f.server->onAdmin("GET", "accounts/payment/register", FakeReply::json(500, Json{{"error", "Ledger closed."}}));
        f.server->onAdmin("GET", "accounts/lookups", FakeReply::json(500, Json{{"error", "No lookups."}}));
        screen = f.open(new VoucherRegisterScreen(VoucherKind::payment));
        LoadSign* sign = nullptr;
        // The whole condition is evaluated again on every try, so the list and its sign are looked
        // up afresh until the failure shows, and sign keeps the last one found.
        QTRY_VERIFY(screen->list() && (sign = screen->list()->loadSign()) && sign->state() == LoadSign::State::Failed);
        QCOMPARE(sign->errorBox()->messageLabel()->text(), QString("Ledger closed."));
        QVERIFY(!table()->isVisible());
        auto* ledgers = screen->findChild<ChoiceFailure*>();
        QTRY_VERIFY(ledgers->failed());
        QCOMPARE(ledgers->messageLabel()->text(), QString("No lookups."));
        QCOMPARE(screen->findChild<PickDropdown*>("ledgerId")->comboBox()->count(), 1);  // "All" alone
        // Both failures are told in place, so no snack may repeat them.
        QVERIFY(f.snacks.isEmpty());

        // Only the lookups recover here while the register still fails, which shows that the
        // ledger retry works on its own.
        f.server->onAdmin("GET", "accounts/lookups", FakeReply::json(200, registerLookups()));
        QTest::mouseClick(ledgers->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(screen->findChild<PickDropdown*>("ledgerId")->comboBox()->count(), 3);
        QVERIFY(!ledgers->failed());
        f.server->onAdmin("GET", "accounts/payment/register", FakeReply::json(200, registerRows()));
        QTest::mouseClick(searchButton(), Qt::LeftButton);
        QTRY_VERIFY(table()->isVisible());
        QVERIFY(!sign->isVisible());
    }

    // Opening makes one search and going to page 2 a second. A successful delete adds a third to
    // refresh the page; a refused one leaves the count at two and shows the server's reason.
    void deleteAsksThenSearchesTheSamePage_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("snacks");
        QTest::addColumn<int>("searchesAfter");
        QTest::newRow("deleted") << 200 << QStringList{"Deleted"} << 3;
        QTest::newRow("refused") << 409 << QStringList{"error: Voucher is posted."} << 2;
    }
    void deleteAsksThenSearchesTheSamePage()
    {
        QFETCH(int, status);
        QFETCH(QStringList, snacks);
        QFETCH(int, searchesAfter);
        f.server->onAdmin("DELETE", "accounts/payment/7",
                          status == 200 ? FakeReply::empty(200)
                                        : FakeReply::json(status, Json{{"error", "Voucher is posted."}}));
        open();
        QTest::mouseClick(screen->findChild<PagerBar*>()->nextButton(), Qt::LeftButton);
        QTRY_COMPARE(screen->page(), 2);
        // Row 0, Action column 5, button 1, which is Delete after Edit. Page 2 repeats the same
        // rows, so this is still voucher 7.
        pressAction(table(), 0, 5, 1);
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()));
        QCOMPARE(prompt->titleLabel()->text(), QString("Are you sure to delete this record?"));
        QCOMPARE(prompt->messageLabel()->text(), QString("Voucher No PV-7"));
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(f.snacks, snacks);
        QTRY_COMPARE(searches().size(), searchesAfter);
        // Holds for both outcomes: the refresh asks for page 2 again instead of returning to page
        // 1.
        QCOMPARE(searches().last().queryValue("page"), QString("2"));
        QCOMPARE(f.sent("DELETE", "accounts/payment/7").size(), 1);
    }

    // 16 vouchers, page 2 holds the 16th; once it is deleted page 2 no longer exists and the
    // register shows page 1 with its pager gone, never "No record found.".
    void deletingTheLastRowOfTheLastPageShowsThePageBefore()
    {
        // Both handlers copy the shared pointer, so the delete lowers the same total that the
        // register reads, and it lives as long as either handler.
        auto total = std::make_shared<int>(16);
        f.server->onAdmin("GET", "accounts/journal/register", [total](const RecordedRequest& request) {
            const int page = request.queryValue("page").value_or("1").toInt();
            const int first = (page - 1) * 15 + 1;
            // With 16 vouchers page 2 starts at 16 and holds 16 - 16 + 1 = 1 row. After the delete
            // it holds 15 - 16 + 1 = 0, while page 1 is capped at 15.
            const int count = std::clamp(*total - first + 1, 0, 15);
            return FakeReply::json(200, pageReply(numberedRows(first, count, "voucherNo"), *total));
        });
        f.server->onAdmin("DELETE", "accounts/journal/116", [total](const RecordedRequest&) {
            --*total;
            return FakeReply::empty(200);
        });
        open(VoucherKind::journal);
        auto* pager = screen->findChild<PagerBar*>();
        QTest::mouseClick(pager->nextButton(), Qt::LeftButton);
        QTRY_COMPARE(screen->page(), 2);
        QCOMPARE(columnTexts(table(), 2), QStringList{"Row 16"});
        // The journal has Debit and Credit in place of Amount, so Action sits at column 6 rather
        // than 5.
        pressAction(table(), 0, 6, 1);
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()));
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(screen->page(), 1);
        QCOMPARE(table()->rowCount(), 15);
        QCOMPARE(cellText(table(), 0, 0), QString("1"));
        // The remaining 15 vouchers fit on one page.
        QVERIFY(!pager->isVisible());
        const QList<RecordedRequest> asked = searches("journal");
        QCOMPARE(asked.size(), 4);  // page 1, page 2, page 2 again (gone), page 1
        QCOMPARE(asked.at(2).queryValue("page"), QString("2"));
        QCOMPARE(asked.at(3).queryValue("page"), QString("1"));
    }

    void addAndEditOpenTheForm()
    {
        // The route starts at the register, so the stack size of 1 after each click shows that the
        // form takes its place instead of being stacked on top.
        f.router->go("/accounts/receipt");
        open(VoucherKind::receipt);
        QTest::mouseClick(buttonOf(screen, "Add New Record"), Qt::LeftButton);
        QCOMPARE(f.router->location().path, QString("/accounts/receipt/new"));
        QCOMPARE(f.router->stack().size(), 1);
        // Row 1 has its id as the text "8" in the reply, and the path must still come out right.
        pressAction(table(), 1, 5, 0);
        QCOMPARE(f.router->location().path, QString("/accounts/receipt/8"));
        QCOMPARE(f.router->stack().size(), 1);
    }

    void repliesAfterThePageClosedAreIgnored()
    {
        // The delay keeps the reply on its way while the screen is deleted; the later wait of 300
        // outlasts it.
        f.server->onAdmin("GET", "accounts/payment/register", FakeReply::json(200, registerRows()).withDelay(150));
        screen = f.open(new VoucherRegisterScreen(VoucherKind::payment));
        // The request must have reached the server before the screen goes, or there would be no
        // late reply to ignore.
        QTRY_COMPARE(searches().size(), 1);
        delete screen;
        screen = nullptr;
        f.settle(300);
        QVERIFY(f.snacks.isEmpty());
    }

    // The demo school lists its vouchers under "All" and filters by number.
    void theDemoSchoolListsItsVouchers()
    {
        f.startDemo();
        open(VoucherKind::journal);
        QCOMPARE(columnTexts(table(), 2), QStringList{"JV-97"});
        QCOMPARE(cellText(table(), 0, 4), QString("15000"));
        QCOMPARE(cellText(table(), 0, 5), QString("15000"));
        // The demo is stopped and started again so that the payment register opens on a fresh one.
        f.stop();
        f.startDemo();
        open(VoucherKind::payment);
        QCOMPARE(table()->rowCount(), 3);
        // Part of a number is enough: "98" narrows three vouchers to PV-98.
        QTest::keyClicks(number()->lineEdit(), "98");
        QTest::keyClick(number()->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(columnTexts(table(), 2), QStringList{"PV-98"});
    }
};

// The test class is declared in this source file, so its generated moc code has to be included at
// the end, after the class.
QTEST_MAIN(VoucherRegisterScreenTest)
#include "tst_voucher_register_screen.moc"
