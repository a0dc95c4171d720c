// Bank reconciliation as staff meet it: the first search on opening, the query, the lines and
// totals, statement dates picked, cleared and sent back and shown whole, and failures.
#include "accounts_fixture.h"
#include "support/next_load.h"

#include "../../../shared/admin_ui/fake_picker.h"
#include "features/admin/accounts/bank_reconciliation_screen.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/form_fields.h"
#include "support/test_theme.h"
#include "shared/admin_ui/small_inputs.h"

#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QScrollBar>

using namespace zorvane;
using namespace zorvane::accounts_test;

namespace {

// City Bank stands first, so its id 2 is what the search on opening asks for. Without banks the
// key stays, with an empty array.
Json reconcileLookups(bool withBanks = true)
{
    return Json{{"bankCash", Json::array()},
                {"ledgers", Json::array()},
                {"banks", withBanks ? Json::array({Json{{"id", 2}, {"name", "City Bank"}}, Json{{"id", 3}, {"name", "Metro Bank"}}})
                                    : Json::array()},
                {"cashLedgerId", 1}};
}

// The two lines carry the same fields in different JSON forms: numbers and numbers as text (501
// and "502", 250 and "12.5"), a date with and without a time, a missing cheque date, a statement
// date and a null. The screen has to read both lines alike, and the tests refer to the postings as
// 501 and 502.
Json reconcileRows(bool withTotals = true)
{
    Json reply{{"items", Json::array({Json{{"slNo", 1}, {"date", "2024-03-02T00:00:00"}, {"ledgerName", "Fee Income"},
                                           {"voucherType", "Receipt"}, {"voucherNo", "RV-7"}, {"chequeNo", ""},
                                           {"debit", 250}, {"credit", 0}, {"ledgerPostingId", 501},
                                           {"statementDate", "2024-03-04"}},
                                      Json{{"slNo", "2"}, {"date", "2024-03-03"}, {"ledgerName", "Electricity"},
                                           {"voucherType", "Payment"}, {"voucherNo", "PV-8"}, {"chequeNo", "0045"},
                                           {"chequeDate", "2024-03-03"}, {"debit", 0}, {"credit", "12.5"},
                                           {"ledgerPostingId", "502"}, {"statementDate", nullptr}}})}};
    // The totals agree with the lines: the company side is 250 debit less 12.5 credit, so 237.5,
    // the bank side is 250, and the difference is 12.5 on the credit side. Without totals the key
    // is left out altogether, not sent as zeros.
    if (withTotals)
        reply["totals"] = Json{{"companyDr", 237.5}, {"companyCr", 0}, {"bankDr", 250}, {"bankCr", 0},
                               {"differenceDr", 0}, {"differenceCr", 12.5}};
    return reply;
}

}  // namespace

class BankReconciliationScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    BankReconciliationScreen* screen = nullptr;
    std::shared_ptr<testing::FakePicker> picker;

    // Waits for exactly two rows, so it suits only replies built from the two lines of
    // reconcileRows(). Tests with another number of lines, or with none, open the screen
    // themselves.
    void open(int width = 1280)
    {
        screen = f.open(new BankReconciliationScreen, width);
        QTRY_COMPARE(screen->rows().size(), std::size_t(2));
    }
    // Counts each GET of the list, whatever caused it: opening, the Search button, and the reads a
    // save makes before and after it posts.
    QList<RecordedRequest> searches() { return f.sent("GET", "accounts/bank-reconciliation"); }
    QList<RecordedRequest> saves() { return f.sent("POST", "accounts/bank-reconciliation"); }
    QString total(const char* key) { return screen->findChild<QLabel*>(key)->text(); }
    // The statement date column stands past the right edge of the view: its buttons are
    // pressed through the cell.
    void trigger(int row, int action) { screen->table()->table()->rows().at(std::size_t(row)).cells.at(9).actions.at(std::size_t(action)).onTriggered(); }

private slots:
    void initTestCase()
    {
        testing::installTestTheme();
    }
    // These are the standing replies. A test changes one by setting the same method and path
    // again, before opening to affect the first load or afterwards to affect only later ones.
    void init()
    {
        picker = testing::FakePicker::install();
        f.start();
        f.server->onAdmin("GET", "accounts/lookups", FakeReply::json(200, reconcileLookups()));
        f.server->onAdmin("GET", "accounts/bank-reconciliation", FakeReply::json(200, reconcileRows()));
        f.server->onAdmin("POST", "accounts/bank-reconciliation", FakeReply::json(200, Json{{"message", "2 saved."}}));
    }
    // The picker and the theme are shared by the whole process, so both are put back: the fake is
    // taken out before this class lets go of it, and the width returns to 1280 after the test that
    // changes it.
    void cleanup()
    {
        f.stop();
        screen = nullptr;
        DateTimePicker::install(nullptr);
        picker.reset();
        AdminTheme::instance().setWindowWidth(1280);
    }

    void theFirstBankIsSearchedOnOpening()
    {
        open();
        QCOMPARE(searches().size(), 1);
        // Taken from the same clock the screen's default dates are compared with. The default
        // range runs from 30 days ago up to today.
        const QDate today = FieldClock::today();
        QCOMPARE(searches().at(0).queryPairs(),
                 (QList<QPair<QString, QString>>{{"bankAccount", "2"},
                                                 {"status", "Reconciled"},
                                                 {"dateFrom", today.addDays(-30).toString("yyyy-MM-dd")},
                                                 {"dateTo", today.toString("yyyy-MM-dd")}}));
        // Criteria only change what the next search asks for.
        choose(screen->findChild<PickDropdown*>("bankAccount"), "Metro Bank");
        auto* status = screen->findChild<AppDropdown*>("status");
        status->setValue(QVariant("Unreconciled"));
        // The signal is emitted by hand, in place of a user's pick. For the date below only the
        // signal is sent and the box itself is not set, so the screen has to take the new date
        // from the signal.
        Q_EMIT status->changed(QVariant("Unreconciled"));
        Q_EMIT screen->findChild<DateBox*>("dateFrom")->changed(QDate(2024, 3, 1));
        // Gives an unwanted search time to reach the server; without the wait the count would
        // still be one simply because nothing had arrived yet.
        f.settle();
        QCOMPARE(searches().size(), 1);
        QTest::mouseClick(screen->findChild<QPushButton*>("searchButton"), Qt::LeftButton);
        QTRY_COMPARE(searches().size(), 2);
        QCOMPARE(searches().at(1).queryValue("bankAccount"), QString("3"));
        QCOMPARE(searches().at(1).queryValue("status"), QString("Unreconciled"));
        QCOMPARE(searches().at(1).queryValue("dateFrom"), QString("2024-03-01"));
    }

    // On a narrow window the criteria wrap into rows that stand evenly apart, a row's gap
    // apart, and stay inside the window.
    void theCriteriaRowsStandEvenlyApart_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("tablet") << 600;
        QTest::newRow("phone") << 360;
    }
    void theCriteriaRowsStandEvenlyApart()
    {
        QFETCH(int, width);
        screen = f.open(new BankReconciliationScreen, width);
        QTRY_COMPARE(screen->rows().size(), std::size_t(2));
        const QList<QWidget*> inputs{screen->findChild<PickDropdown*>("bankAccount")->comboBox(),
                                     screen->findChild<AppDropdown*>("status")->comboBox(),
                                     screen->findChild<DateBox*>("dateFrom")->box(),
                                     screen->findChild<DateBox*>("dateTo")->box()};
        QMap<int, int> rowBottoms;  // top of a row -> bottom of its inputs
        for (QWidget* input : inputs) {
            // Positions mean nothing until the layout has run, so each input is waited for before
            // it is measured.
            QTRY_VERIFY(input->isVisible() && input->width() > 0);
            // The inputs may sit in different parents, so their corners are mapped to the window
            // to be comparable. Inputs with the same top then count as one row.
            const QRect at(input->mapTo(f.window.get(), QPoint()), input->size());
            // QRect::right() is the last pixel inside the rectangle, so being less than the width
            // keeps the whole input within the window.
            QVERIFY(at.right() < f.window->width());
            rowBottoms[at.top()] = std::max(rowBottoms.value(at.top()), at.bottom());
        }
        // With a single row the loop below would compare nothing and pass. It also needs a map
        // that is not empty, because it steps past the first entry before testing for the end.
        QVERIFY(rowBottoms.size() >= 2);
        const int gap = Dims::of(screenClassOf(screen)).rowGap;
        // QMap is ordered by key, so the rows come from top to bottom. QRect::bottom() is the last
        // pixel inside, hence the extra one taken off: a row ending at 99 and the next starting at
        // 112 leave 12 pixels between them.
        for (auto it = rowBottoms.cbegin(); std::next(it) != rowBottoms.cend(); ++it)
            QCOMPARE(std::next(it).key() - it.value() - 1, gap);
    }

    void linesAndTotalsShowAsTheServerSends()
    {
        open();
        GridTable* table = screen->table();
        QCOMPARE(columnTexts(table, 0), (QStringList{"1", "2"}));
        // Dates are shown day first, and the time in the first line's date is dropped.
        QCOMPARE(columnTexts(table, 1), (QStringList{"02/03/2024", "03/03/2024"}));
        QCOMPARE(columnTexts(table, 6), (QStringList{"", "03/03/2024"}));
        QCOMPARE(columnTexts(table, 7), (QStringList{"250", "0"}));
        // The credit sent as the text "12.5" is formatted like a number, with two decimals.
        QCOMPARE(columnTexts(table, 8), (QStringList{"0", "12.50"}));
        QCOMPARE(columnTexts(table, 9), (QStringList{"04/03/2024", ""}));
        QCOMPARE(actionTips(table, 0, 9), (QStringList{"Statement date", "Clear"}));
        // Clear is offered only on a line that has a date. Action 1 of a row without one does not
        // exist, so trigger(row, 1) may be called only while the row holds a date.
        QCOMPARE(actionTips(table, 1, 9), QStringList{"Statement date"});
        QCOMPARE(total("companyDr"), QString("237.50"));
        QCOMPARE(total("differenceCr"), QString("12.50"));
        QVERIFY(screen->findChild<QPushButton*>("saveButton")->isEnabled());
    }

    void missingTotalsShowZeros()
    {
        // Set before open(), so that the very first search already gets the reply without totals.
        f.server->onAdmin("GET", "accounts/bank-reconciliation", FakeReply::json(200, reconcileRows(false)));
        open();
        for (const char* key : {"companyDr", "companyCr", "bankDr", "bankCr", "differenceDr", "differenceCr"})
            QCOMPARE(total(key), QString("0"));
    }

    void saveSendsEveryLineThenSearches()
    {
        open();
        // Clear the first line's date and pick one for the second.
        trigger(0, 1);
        QTRY_COMPARE(screen->statementDate(501), std::optional<QDate>());
        trigger(1, 0);
        QTRY_COMPARE(picker->dateOpened, 1);
        // The second line has no date, so the picker starts at today. The bounds below are the
        // fixed range the screen allows.
        QCOMPARE(picker->initial, FieldClock::today());
        QCOMPARE(picker->first, QDate(2000, 1, 1));
        QCOMPARE(picker->last, QDate(2100, 1, 1));
        picker->answerDate(QDate(2024, 3, 9));
        // The cell shows the pick at once, before anything is saved.
        QCOMPARE(cellText(screen->table(), 1, 9), QString("09/03/2024"));
        QTest::mouseClick(screen->findChild<QPushButton*>("saveButton"), Qt::LeftButton);
        QTRY_COMPARE(saves().size(), 1);
        // The text is compared exactly, so the order and the types count: a cleared date goes as
        // null instead of being left out, and the id that came as the text "502" goes back as a
        // number.
        QCOMPARE(bodyText(saves().at(0)),
                 QString(R"({"items":[{"ledgerPostingId":501,"statementDate":null},)"
                         R"({"ledgerPostingId":502,"statementDate":"2024-03-09"}]})"));
        // The message is the screen's own; the "2 saved." in the server's reply is not what staff
        // see.
        QTRY_COMPARE(f.snacks, QStringList{"Info! Reconciliation saved successfully."});
        // Read again before the save (for the merge, and under either status for what the save
        // sets) and after it.
        QTRY_COMPARE(searches().size(), 5);
    }

    // Another user records the first posting's statement date while this user picks one for
    // the second: the save sends both.
    void aSaveKeepsAnotherUsersDate()
    {
        open();
        trigger(1, 0);
        QTRY_COMPARE(picker->dateOpened, 1);
        picker->answerDate(QDate(2024, 3, 9));
        Json theirs = reconcileRows();
        theirs["items"][0]["statementDate"] = "2024-03-06";
        // Put in place after the screen has read its list, so the screen still holds 4 March for
        // posting 501. Only the read made before the save can bring in 6 March. This user did not
        // touch 501, so the server's date wins there, while the pick for 502 is kept over the
        // server's null.
        f.server->onAdmin("GET", "accounts/bank-reconciliation", FakeReply::json(200, theirs));
        QTest::mouseClick(screen->findChild<QPushButton*>("saveButton"), Qt::LeftButton);
        QTRY_COMPARE(saves().size(), 1);
        QCOMPARE(bodyText(saves().at(0)),
                 QString(R"({"items":[{"ledgerPostingId":501,"statementDate":"2024-03-06"},)"
                         R"({"ledgerPostingId":502,"statementDate":"2024-03-09"}]})"));
    }

    // In a long list, whose rows are made as they are shown, a date picked far down stands in
    // its own row and goes with its own posting; the rows around it keep theirs.
    void aDatePickedFarDownALongListStaysWithItsPosting()
    {
        Json items = Json::array();
        // Row, voucher and posting follow from the index, counted from zero: row 1400 has voucher
        // RV-1400 and posting 2400. A date that slipped to a neighbouring row or posting would
        // therefore show up in the checks below.
        for (int i = 0; i < 1500; ++i)
            items.push_back(Json{{"slNo", i + 1}, {"date", "2024-03-02"}, {"ledgerName", "Fee Income"},
                                 {"voucherNo", "RV-" + std::to_string(i)}, {"debit", 10}, {"credit", 0},
                                 {"ledgerPostingId", 1000 + i}, {"statementDate", nullptr}});
        f.server->onAdmin("GET", "accounts/bank-reconciliation", FakeReply::json(200, Json{{"items", items}}));
        screen = f.open(new BankReconciliationScreen);
        QTRY_COMPARE(screen->rows().size(), std::size_t(1500));
        trigger(1400, 0);
        QTRY_COMPARE(picker->dateOpened, 1);
        picker->answerDate(QDate(2024, 3, 9));
        QCOMPARE(screen->statementDate(2400), std::optional<QDate>(QDate(2024, 3, 9)));
        QCOMPARE(cellText(screen->table(), 1400, 9), QString("09/03/2024"));
        // The rows on either side are read as well, since an offset of one is the likely way for a
        // date to land in the wrong place.
        QCOMPARE(cellText(screen->table(), 1399, 9), QString());
        QCOMPARE(cellText(screen->table(), 1401, 9), QString());
        QCOMPARE(cellText(screen->table(), 1400, 4), QString("RV-1400"));
        // Cleared again from its own row.
        trigger(1400, 1);
        QCOMPARE(screen->statementDate(2400), std::optional<QDate>());
        QCOMPARE(cellText(screen->table(), 1400, 9), QString());
        trigger(1400, 0);
        QTRY_COMPARE(picker->dateOpened, 2);
        // A different day from the first pick, so the body sent below shows that the latest date
        // is used and not the one that was cleared.
        picker->answerDate(QDate(2024, 3, 10));
        QTest::mouseClick(screen->findChild<QPushButton*>("saveButton"), Qt::LeftButton);
        QTRY_COMPARE(saves().size(), 1);
        const Json sent = saves().at(0).json();
        // The save covers the entire list, including the 1499 lines whose date was never touched.
        QCOMPARE(sent["items"].size(), std::size_t(1500));
        QCOMPARE(sent["items"][1400], (Json{{"ledgerPostingId", 2400}, {"statementDate", "2024-03-10"}}));
        QCOMPARE(sent["items"][1399], (Json{{"ledgerPostingId", 2399}, {"statementDate", nullptr}}));
    }

    void aNewSearchDropsDatesNotSaved()
    {
        open();
        trigger(1, 0);
        QTRY_COMPARE(picker->dateOpened, 1);
        picker->answerDate(QDate(2024, 3, 9));
        QCOMPARE(screen->statementDate(502), std::optional<QDate>(QDate(2024, 3, 9)));
        QTest::mouseClick(screen->findChild<QPushButton*>("searchButton"), Qt::LeftButton);
        QTRY_COMPARE(searches().size(), 2);
        // Waited for, because the pick stays until the reply to the new search replaces the lines.
        QTRY_COMPARE(screen->statementDate(502), std::optional<QDate>());
        // The search takes the dates from the server again, so the first line has its saved date
        // and is not left blank.
        QCOMPARE(screen->statementDate(501), std::optional<QDate>(QDate(2024, 3, 4)));
    }

    void aRefusedSaveKeepsTheDates()
    {
        f.server->onAdmin("POST", "accounts/bank-reconciliation", FakeReply::json(409, Json{{"error", "Period closed."}}));
        open();
        trigger(0, 1);
        QTRY_COMPARE(screen->statementDate(501), std::optional<QDate>());
        QTest::mouseClick(screen->findChild<QPushButton*>("saveButton"), Qt::LeftButton);
        // The server's own reason is shown, marked as an error.
        QTRY_COMPARE(f.snacks, QStringList{"error: Period closed."});
        // Lets any further search arrive, so the count below is final: one on opening and three
        // before the save. A refused save is not followed by the search that a successful one
        // makes.
        f.settle();
        QCOMPARE(searches().size(), 4);  // read again before the save: for the merge, and under either status
        // The reads before the save still gave 4 March for this posting, and they must not bring
        // back a date the user has cleared.
        QCOMPARE(screen->statementDate(501), std::optional<QDate>());
        QVERIFY(screen->findChild<QPushButton*>("saveButton")->isEnabled());
    }

    // Two ways to end up without a bank account. Only the first is a failure to report; an empty
    // list is a valid answer.
    void failures_data()
    {
        QTest::addColumn<bool>("lookupFails");
        QTest::addColumn<bool>("noBanks");
        QTest::newRow("lookups fail") << true << false;
        QTest::newRow("no bank accounts") << false << true;
    }
    void failures()
    {
        QFETCH(bool, lookupFails);
        QFETCH(bool, noBanks);
        if (lookupFails)
            f.server->onAdmin("GET", "accounts/lookups", FakeReply::json(500, Json{{"error", "Books are locked."}}));
        if (noBanks)
            f.server->onAdmin("GET", "accounts/lookups", FakeReply::json(200, reconcileLookups(false)));
        screen = f.open(new BankReconciliationScreen);
        QTRY_COMPARE(f.sent("GET", "accounts/lookups").size(), 1);
        // Allows time for a search on opening that should not happen, since the checks below are
        // about requests that are never sent.
        f.settle();
        auto* failure = screen->findChild<ChoiceFailure*>("banksFailure");
        // The failure widget is there in both cases, and only its state tells them apart.
        QCOMPARE(failure->failed(), lookupFails);
        if (lookupFails) {
            QCOMPARE(failure->messageLabel()->text(), QString("The bank accounts could not be loaded. Books are locked."));
            QVERIFY(failure->retryButton()->isVisible());
        }
        QTest::mouseClick(screen->findChild<QPushButton*>("searchButton"), Qt::LeftButton);
        f.settle();
        // Without a bank there is nothing to search for, so neither opening the screen nor the
        // Search button sends a request.
        QCOMPARE(searches().size(), 0);
        QVERIFY(!screen->findChild<QPushButton*>("saveButton")->isEnabled());
        QCOMPARE(total("bankDr"), QString("0"));
    }

    void aFailedSearchKeepsTheLines()
    {
        open();
        // Changed only after open(), so there are lines and totals on the screen for the failed
        // search to leave alone.
        f.server->onAdmin("GET", "accounts/bank-reconciliation", FakeReply::json(500, Json{{"error", "Bank feed down."}}));
        QTest::mouseClick(screen->findChild<QPushButton*>("searchButton"), Qt::LeftButton);
        QTRY_COMPARE(f.snacks, QStringList{"error: Bank feed down."});
        // Search has to become usable again after a failure, or the user could not repeat it.
        QTRY_VERIFY(screen->findChild<QPushButton*>("searchButton")->isEnabled());
        QCOMPARE(screen->table()->rowCount(), 2);
        QCOMPARE(total("companyDr"), QString("237.50"));
    }

    // Statement dates read whole with their buttons. On a wide window the last column keeps the
    // width of its heading and of a date with its buttons: the table scrolls sideways to it when
    // the other columns leave too little room, and the column fills the rest once they fit. On a
    // phone each card shows the heading and the date uncut.
    void statementDatesReadWhole()
    {
        // The theme's width and the real window size are set separately, here and for the phone
        // layout below. The theme's is set first so that the screen is built for a wide window.
        AdminTheme::instance().setWindowWidth(1440);
        open(1125);  // the room the table has in a 1440 window; the other columns take most of it
        auto* view = screen->table()->table()->tableView();
        QHeaderView* header = view->horizontalHeader();
        QScrollBar* sideways = view->horizontalScrollBar();
        const int last = header->count() - 1;
        QCOMPARE(view->model()->headerData(last, Qt::Horizontal).toString(), QString("Statement Date"));
        const int heading = header->sectionSizeHint(last);
        // The wider of the two hints: the largest cell content of the column, and its heading.
        const int needed = std::max(view->sizeHintForColumn(last), heading);
        QVERIFY(needed > heading);  // a date and two buttons: wider than the heading
        QTRY_VERIFY(view->columnWidth(last) >= needed);
        // A scroll range above zero means the columns are together wider than the view.
        QVERIFY(sideways->maximum() > 0);
        sideways->setValue(sideways->maximum());
        // Scrolled fully to the right, the column has to end exactly at the edge of the view, with
        // nothing cut off and no gap after it.
        QCOMPARE(header->sectionViewportPosition(last) + header->sectionSize(last), view->viewport()->width());
        sideways->setValue(0);

        f.window->resize(1700, 900);
        QTRY_COMPARE(sideways->maximum(), 0);
        // With room to spare the last column takes up the rest, so its right edge meets the view's
        // edge without scrolling.
        QTRY_COMPARE(header->sectionViewportPosition(last) + header->sectionSize(last), view->viewport()->width());
        QVERIFY(view->columnWidth(last) >= needed);

        f.window->resize(1125, 900);
        QTRY_VERIFY(sideways->maximum() > 0);
        // Back in the narrow window the column has to shrink to exactly the needed width and not
        // keep the stretched one.
        QCOMPARE(view->columnWidth(last), needed);

        AdminTheme::instance().setWindowWidth(600);
        f.window->resize(600, 900);
        QTRY_VERIFY(screen->table()->table()->isPhoneLayout());
        auto* cards = screen->table()->table()->cardView();
        QTRY_VERIFY(cards->isVisible());
        for (int row = 0; row < 2; ++row) {
            const auto geometry = cards->cardGeometry(row);
            // The card's label and value pairs are looked up by table column, so the check does
            // not depend on where the date stands in the card.
            const auto pair = std::find_if(geometry.pairs.begin(), geometry.pairs.end(),
                                           [last](const auto& p) { return p.column == last; });
            QVERIFY(pair != geometry.pairs.end());
            // An empty result at the middle of a part means that its text is not cut there.
            for (const QRect& part : {pair->label, pair->value})
                QCOMPARE(cards->cardDelegate()->cutTextAt(row, cards->viewport()->width(), part.center()), QString());
        }
    }

    // A save whose answer was lost is checked under both statuses, since a saved posting leaves
    // the list of its status. One listed under neither (its voucher deleted meanwhile) cannot
    // tell whether the save was booked: said, and Save stays held.
    void aLostSaveWhosePostingIsListedNowhereCannotBeTold()
    {
        open();
        trigger(1, 0);
        QTRY_COMPARE(picker->dateOpened, 1);
        picker->answerDate(QDate(2024, 3, 9));
        // Set after opening and picking, so only the answer to the save is lost. The request
        // itself is still recorded, as the last check counts it.
        f.server->onAdmin("POST", "accounts/bank-reconciliation", FakeReply::drop());
        QTest::mouseClick(screen->findChild<QPushButton*>("saveButton"), Qt::LeftButton);
        QPushButton* reload = nullptr;
        // The button is not there until the save has gone unanswered, so each try looks it up
        // afresh and tests for null before asking whether it is visible.
        QTRY_VERIFY((reload = screen->findChild<QPushButton*>("reloadAndCheck")) && reload->isVisible());
        Json withoutIt = reconcileRows();
        // Index 1 is posting 502, the one with the new date. The same reply serves both statuses,
        // so the posting is found under neither.
        withoutIt["items"].erase(1);
        f.server->onAdmin("GET", "accounts/bank-reconciliation", FakeReply::json(200, withoutIt));
        // Searches made so far are counted first, so that mid(before) below holds only those of
        // the check.
        const qsizetype before = searches().size();
        f.snacks.clear();
        QTest::mouseClick(reload, Qt::LeftButton);
        QTRY_VERIFY2(f.snacks.contains("error: " + kCannotTell), qPrintable(f.snacks.join(" / ")));
        QStringList statuses;
        for (const RecordedRequest& search : searches().mid(before))
            statuses << search.queryValue("status").value_or(QString());
        QCOMPARE(statuses, (QStringList{"Reconciled", "Unreconciled"}));
        QVERIFY(screen->findChild<QPushButton*>("reloadAndCheck"));
        QVERIFY(!screen->findChild<QPushButton*>("saveButton")->isEnabled());
        // The pick is kept, since it may not have been booked.
        QCOMPARE(screen->statementDate(502), std::optional<QDate>(QDate(2024, 3, 9)));
        // Checking only reads; the save is not sent a second time.
        QCOMPARE(saves().size(), 1);
    }

    // The demo school keeps a statement date.
    void theDemoSchoolKeepsAStatementDate()
    {
        // The demo brings its own data, so this test fixes no number of lines and compares counts
        // with each other instead.
        f.startDemo();
        screen = f.open(new BankReconciliationScreen);
        QTRY_VERIFY(!screen->rows().empty());
        auto* status = screen->findChild<AppDropdown*>("status");
        status->setValue(QVariant("Unreconciled"));
        Q_EMIT status->changed(QVariant("Unreconciled"));
        // Made before the click so that it catches the load the click starts. Waiting for rows
        // would not do, because the search on opening has already filled the table.
        testing::NextLoad searched(screen);
        QTest::mouseClick(screen->findChild<QPushButton*>("searchButton"), Qt::LeftButton);
        QTRY_VERIFY(searched.ended());
        QVERIFY(!screen->rows().empty() && columnTexts(screen->table(), 9).contains(""));
        const int uncleared = int(screen->table()->rowCount());
        // Search says what it found; the list read on opening said nothing.
        QTRY_COMPARE(f.snacks, QStringList{foundText(uncleared)});
        f.snacks.clear();
        trigger(0, 0);
        QTRY_COMPARE(picker->dateOpened, 1);
        picker->answerDate(FieldClock::today());
        QTest::mouseClick(screen->findChild<QPushButton*>("saveButton"), Qt::LeftButton);
        QTRY_COMPARE(f.snacks, QStringList{"Info! Reconciliation saved successfully."});
        // The line now has a statement date and no longer belongs under Unreconciled, so the
        // search after the save finds one line fewer.
        QTRY_COMPARE(screen->table()->rowCount(), uncleared - 1);
    }
};

// Provides main() with an application object for the widgets. The .moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(BankReconciliationScreenTest)
#include "tst_bank_reconciliation_screen.moc"
