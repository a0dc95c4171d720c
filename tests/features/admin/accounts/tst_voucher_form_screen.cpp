// The voucher form as staff meet it: the body of a new and of a saved voucher, cash vouchers
// without cheque details, typed amounts, the line grid that is never empty, saved lines
// deleted on the server, field errors in their places, and a failed load.
#include "accounts_fixture.h"

#include "features/admin/accounts/voucher_form_screen.h"
#include "features/admin/accounts/voucher_register_screen.h"
#include "features/admin/router.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_delete.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/unsaved_edits.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using namespace zorvane;
using namespace zorvane::accounts_test;

namespace {

// The bank comes first, so a new voucher starts with cheque details.
Json formLookups(bool withBankCash = true)
{
    // cashLedgerId names the entry of bankCash that makes a voucher a cash voucher, here id 1.
    // Passing false empties the bankCash list but leaves that id in place.
    return Json{{"bankCash", withBankCash ? Json::array({Json{{"id", 2}, {"name", "City Bank"}},
                                                         Json{{"id", 1}, {"name", "Cash in Hand"}}})
                                          : Json::array()},
                {"ledgers", Json::array({Json{{"id", 7}, {"name", "Electricity"}}, Json{{"id", 8}, {"name", "Stationery"}}})},
                {"banks", Json::array()},
                {"cashLedgerId", 1}};
}

// Voucher 5 is paid from ledger 2, the bank, so its cheque details show. The cheque number is
// text, which keeps its leading zeros.
Json savedVoucher(const Json& lines)
{
    return Json{{"id", 5},         {"voucherNo", "PV-5"},  {"voucherDate", "2024-03-05"}, {"chequeDate", "2024-03-06"},
                {"chequeNo", "0045"}, {"narration", "Bills"}, {"ledgerId", 2},               {"lines", lines}};
}

// Ids 31 and 32 are lines the server already holds, unlike a line added in the form, whose id is
// 0. Together they come to 24.50.
Json twoLines()
{
    return Json::array({Json{{"id", 31}, {"ledgerId", 7}, {"amount", 12.0}, {"debit", 0}, {"credit", 0}},
                        Json{{"id", 32}, {"ledgerId", 8}, {"amount", 12.5}, {"debit", 0}, {"credit", 0}}});
}

}  // namespace

class VoucherFormScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    VoucherFormScreen* screen = nullptr;

    // An id of 0 opens the form for a new voucher; another id also loads that voucher. Waits for
    // the load to succeed, so a test of a failing load must not use it.
    void open(qint64 id = 0, VoucherKind kind = VoucherKind::payment)
    {
        screen = f.open(new VoucherFormScreen(kind, id));
        QTRY_VERIFY(screen->isLoaded());
    }
    AppTextField* field(const QString& name) { return screen->findChild<AppTextField*>(name); }
    // A line's control, opened as a click on its input opens it.
    QWidget* cell(int row, int column)
    {
        // An input of the grid has no widget until it is clicked, so the click is made only when
        // there is none yet. The tests ask for the control anew at each use instead of keeping the
        // pointer.
        auto* view = screen->grid()->tableView();
        const QModelIndex index = view->model()->index(row, column);
        if (!view->indexWidget(index))
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        return view->indexWidget(index);
    }
    // Column 2 is the amount, or the debit of a journal; a journal's credit is column 3. The cast
    // gives null if the cell holds another kind of control.
    AppTextField* amountOf(int row, int column = 2) { return qobject_cast<AppTextField*>(cell(row, column)); }
    PickDropdown* ledgerOf(int row) { return qobject_cast<PickDropdown*>(cell(row, 1)); }
    // What a line's input shows while closed: its text, and the message under it.
    QString shownAt(int row, int column) { return screen->grid()->rows().at(std::size_t(row)).cells.at(std::size_t(column)).text; }
    // Reads the grid's own rows, so a message can be checked without a click that opens the input
    // and might change what is shown.
    QString errorAt(int row, int column) { return screen->grid()->rows().at(std::size_t(row)).cells.at(std::size_t(column)).note; }
    int rowCount() { return int(screen->grid()->rows().size()); }
    void pressSave() { QTest::mouseClick(screen->findChild<QPushButton*>("saveButton"), Qt::LeftButton); }
    void pressDelete(int row)
    {
        auto* view = screen->grid()->tableView();
        // The delete action stands in the last column, and its number depends on the kind of
        // voucher: a journal has five columns, which makes it 4.
        const int column = int(screen->grid()->columns().size()) - 1;
        // A row just added may not be laid out yet, and until then its action has no rectangle to
        // click.
        QTRY_VERIFY(!view->actionRect(row, column, 0).isNull());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->actionRect(row, column, 0).center());
    }
    ConfirmPrompt* prompt()
    {
        ConfirmPrompt* found = nullptr;
        // QTRY_VERIFY leaves the enclosing function with a plain return, which a function
        // returning a pointer does not allow, so it runs inside a lambda. If no prompt comes, the
        // failure is recorded and null is returned.
        [&] { QTRY_VERIFY((found = f.window->findChild<ConfirmPrompt*>())); }();
        return found;
    }
    QList<RecordedRequest> posts() { return f.sent("POST", "accounts/payment"); }

private slots:
    void init()
    {
        f.start();
        // The form asks for the lookups on opening, so they must be set before any screen is made.
        // A test that needs another answer sets it again before it calls open().
        f.server->onAdmin("GET", "accounts/lookups", FakeReply::json(200, formLookups()));
        f.server->onAdmin("GET", "accounts/payment/5", FakeReply::json(200, savedVoucher(twoLines())));
        // The reply has an id and a message of its own; aNewVoucherSendsWhatWasTyped() checks that
        // neither is taken over into the form.
        f.server->onAdmin("POST", "accounts/payment", FakeReply::json(200, Json{{"id", 9}, {"message", "Voucher PV-9 saved."}}));
        f.server->onAdmin("PUT", "accounts/payment/5", FakeReply::json(200, Json{{"message", "Voucher updated."}}));
    }
    void cleanup()
    {
        f.stop();
        screen = nullptr;
    }

    // A line's amount goes in whole cents, so that the total shown is what the lines carry.
    void aLineAmountGoesAsItsTotalCountsIt_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("total");
        QTest::addColumn<double>("sent");
        // As a binary fraction 2.675 lies just below the half cent, yet both the total and the
        // body must have 2.68.
        QTest::newRow("half a cent") << "2.675" << "Total Amount: 2.68" << 2.68;
        // The comma is dropped before the number is read, and 1250.555 rounds up to 1250.56.
        QTest::newRow("separators and a part of a cent") << "1,250.555" << "Total Amount: 1250.56" << 1250.56;
        // An amount that rounds to nothing is shown as 0 and sent as 0, without being refused.
        QTest::newRow("below a cent") << "0.004" << "Total Amount: 0" << 0.0;
    }
    void aLineAmountGoesAsItsTotalCountsIt()
    {
        QFETCH(QString, typed);
        QFETCH(QString, total);
        QFETCH(double, sent);
        open();
        type(field("voucherNo"), "PV-9");
        // The date is given through the box's signal, as a pick would give it, without opening a
        // calendar.
        Q_EMIT screen->findChild<DateBox*>("voucherDate")->changed(QDate(2024, 3, 5));
        Q_EMIT screen->findChild<DateBox*>("chequeDate")->changed(QDate(2024, 3, 6));
        type(field("chequeNo"), "0045");
        choose(ledgerOf(0), "Electricity");
        type(amountOf(0), typed);
        // The total is read before the save and the amount from the body after it; each row of the
        // data gives the same value for both.
        QCOMPARE(screen->findChild<QLabel*>("totalAmount")->text(), total);
        pressSave();
        QTRY_COMPARE(posts().size(), 1);
        QCOMPARE(posts().at(0).json()["lines"][0]["amount"], Json(sent));
    }

    void aNewVoucherSendsWhatWasTyped()
    {
        open();
        // No one has chosen a ledger yet: 2 is the first entry of bankCash, the bank, and that is
        // why the cheque fields are visible.
        QCOMPARE(screen->ledgerId(), std::optional<qint64>(2));
        QVERIFY(field("chequeNo")->isVisible());
        // The spaces around the voucher number, and the one after the cheque number below, must be
        // gone from the body.
        type(field("voucherNo"), " PV-9 ");
        Q_EMIT screen->findChild<DateBox*>("voucherDate")->changed(QDate(2024, 3, 5));
        Q_EMIT screen->findChild<DateBox*>("chequeDate")->changed(QDate(2024, 3, 6));
        type(field("chequeNo"), "0045 ");
        type(field("narration"), "Bills");
        choose(ledgerOf(0), "Electricity");
        type(amountOf(0), "1,250");
        QCOMPARE(screen->findChild<QLabel*>("totalAmount")->text(), QString("Total Amount: 1250"));
        // The closed inputs show what was chosen and typed.
        QCOMPARE(shownAt(0, 1), QString("Electricity"));
        // The closed input keeps the text as typed, comma included, while the total above shows
        // the number read from it.
        QCOMPARE(shownAt(0, 2), QString("1,250"));
        pressSave();
        QTRY_COMPARE(posts().size(), 1);
        // The body is compared as text, so the order of the keys and the form of the numbers count
        // too, as in 1250.0. The id 0 marks the voucher and its line as new.
        QCOMPARE(bodyText(posts().at(0)),
                 QString(R"({"id":0,"voucherNo":"PV-9","voucherDate":"2024-03-05","chequeDate":"2024-03-06",)"
                         R"("chequeNo":"0045","narration":"Bills","ledgerId":2,)"
                         R"("lines":[{"id":0,"ledgerId":7,"amount":1250.0,"debit":0.0,"credit":0.0}]})"));
        // The server's own message is not shown.
        QTRY_COMPARE(f.snacks, QStringList{"Info! Voucher Saved successfully."});
        // Empty again for the next voucher, from the same bank; the next save is a new one too.
        QCOMPARE(field("voucherNo")->text(), QString());
        QCOMPARE(field("chequeNo")->text(), QString());
        QCOMPARE(screen->findChild<DateBox*>("voucherDate")->value(), QDate());
        QCOMPARE(rowCount(), 1);
        // The remaining row is a blank one, and a blank amount reads 0.
        QCOMPARE(amountOf(0)->text(), QString("0"));
        QCOMPARE(screen->ledgerId(), std::optional<qint64>(2));
        // Saves the emptied form. It is sent without a number or a date, so the form leaves it to
        // the server to refuse such a voucher.
        pressSave();
        QTRY_COMPARE(posts().size(), 2);
        const Json second = posts().at(1).json();
        // The id 9 from the first reply must not stay in the form, or this save would change that
        // voucher instead of filing another.
        QCOMPARE(second["id"], Json(0));
        // A date left empty goes as null, not as an empty string.
        QCOMPARE(second["voucherDate"], Json(nullptr));
        QCOMPARE(second["ledgerId"], Json(2));
        QCOMPARE(f.sent("PUT", "accounts/payment/9").size(), 0);
    }

    void aCashVoucherSendsNoChequeDetails()
    {
        open();
        // The cheque details are filled in while the bank is still chosen, so that there is
        // something to leave out once cash is picked.
        Q_EMIT screen->findChild<DateBox*>("chequeDate")->changed(QDate(2024, 3, 6));
        type(field("chequeNo"), "0045");
        choose(screen->findChild<PickDropdown*>("ledgerId"), "Cash in Hand");
        // Choosing id 1 makes this a cash voucher because the lookups name it as cashLedgerId.
        QVERIFY(screen->isCash());
        QVERIFY(!field("chequeNo")->isVisible());
        QVERIFY(!screen->findChild<DateBox*>("chequeDate")->isVisible());
        pressSave();
        QTRY_COMPARE(posts().size(), 1);
        const Json body = posts().at(0).json();
        // The typed date and number are left out of the body for cash: the date goes as null and
        // the number as an empty string.
        QCOMPARE(body["chequeDate"], Json(nullptr));
        QCOMPARE(body["chequeNo"], Json(""));
        QCOMPARE(body["ledgerId"], Json(1));
        // Back to the bank: what was typed is still there.
        choose(screen->findChild<PickDropdown*>("ledgerId"), "City Bank");
        QVERIFY(field("chequeNo")->isVisible());
    }

    void withoutCashOrBankLedgersTheVoucherHasNone()
    {
        // Replaces the lookups of init() before the form opens and reads them.
        f.server->onAdmin("GET", "accounts/lookups", FakeReply::json(200, formLookups(false)));
        open();
        QCOMPARE(screen->ledgerId(), std::nullopt);
        // With no ledger chosen the voucher does not count as cash, so the cheque fields stay in
        // view.
        QVERIFY(field("chequeNo")->isVisible());
        pressSave();
        QTRY_COMPARE(posts().size(), 1);
        // No ledger is sent as 0, not as null.
        QCOMPARE(posts().at(0).json()["ledgerId"], Json(0));
    }

    void typedAmounts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("sent");  // -1: refused
        QTest::newRow("grouped") << "1,250" << 1250.0;
        // Commas are dropped wherever they stand and are not read as a decimal point, so "1,5" is
        // 15 and not 1.5.
        QTest::newRow("comma inside") << "1,5" << 15.0;
        // An empty amount counts as zero and does not stop the save.
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("spaces") << " 12.5 " << 12.5;
        QTest::newRow("not a number") << "12a" << -1.0;
        // JSON has no number for NaN or infinity, so such a text must be stopped in the form.
        QTest::newRow("NaN") << "NaN" << -1.0;
        QTest::newRow("Infinity") << "Infinity" << -1.0;
        // A double ends near 1.8e308, so 1e999 cannot be held as a finite number and is refused
        // like a word.
        QTest::newRow("beyond a double") << "1e999" << -1.0;
    }
    void typedAmounts()
    {
        QFETCH(QString, typed);
        QFETCH(double, sent);
        open();
        // The amount goes into a second row, which leaves a blank one above it. That shows both
        // that an error lands on its own row and that a blank row is still sent.
        QTest::mouseClick(screen->findChild<QToolButton*>("addRow"), Qt::LeftButton);
        QCOMPARE(rowCount(), 2);
        type(amountOf(1), typed);
        pressSave();
        // The value -1 is not an amount to be sent; it marks the rows of the data that the form
        // must refuse.
        if (sent < 0) {
            QTRY_COMPARE(amountOf(1)->errorText(), std::optional<QString>("Enter a number"));
            QCOMPARE(amountOf(0)->errorText(), std::nullopt);
            // Gives a request the time to go out, so that the zero below means the save was held
            // back and not merely slow.
            f.settle();
            QCOMPARE(posts().size(), 0);
            QCOMPARE(amountOf(1)->text(), typed);  // nothing typed is lost
            return;
        }
        QTRY_COMPARE(posts().size(), 1);
        const Json lines = posts().at(0).json()["lines"];
        QCOMPARE(lines.size(), std::size_t(2));  // the blank first row goes too
        QCOMPARE(lines[0]["amount"].get<double>(), 0.0);
        QCOMPARE(lines[1]["amount"].get<double>(), sent);
    }

    // Another user saved the voucher after it was opened: their cheque number and their amount
    // on the line left alone here stand beside this user's amount on the other line.
    void aSaveKeepsAnotherUsersChanges()
    {
        open(5);
        Json theirs = savedVoucher(Json::array({Json{{"id", 31}, {"ledgerId", 7}, {"amount", 20.0}, {"debit", 0}, {"credit", 0}},
                                                Json{{"id", 32}, {"ledgerId", 8}, {"amount", 12.5}, {"debit", 0}, {"credit", 0}}}));
        theirs["chequeNo"] = "0046";
        // Set after the form has loaded, so the form meets their version when it reads the voucher
        // again before saving.
        f.server->onAdmin("GET", "accounts/payment/5", FakeReply::json(200, theirs));
        type(amountOf(1), "13");
        pressSave();
        QTRY_COMPARE(f.sent("PUT", "accounts/payment/5").size(), 1);
        const Json body = f.sent("PUT", "accounts/payment/5").at(0).json();
        QCOMPARE(body["chequeNo"], Json("0046"));
        QCOMPARE(body["voucherNo"], Json("PV-5"));
        QCOMPARE(body["lines"][0]["amount"].get<double>(), 20.0);
        QCOMPARE(body["lines"][1]["amount"].get<double>(), 13.0);
        QCOMPARE(body["lines"][1]["id"], Json(32));
    }

    void aSavedVoucherLoadsAndSavesInPlace()
    {
        open(5);
        QCOMPARE(field("voucherNo")->text(), QString("PV-5"));
        QCOMPARE(field("chequeNo")->text(), QString("0045"));
        QCOMPARE(screen->findChild<DateBox*>("voucherDate")->value(), QDate(2024, 3, 5));
        QCOMPARE(rowCount(), 2);
        // An input shows an amount without padding, 12 and 12.5, while the total below uses two
        // decimals once it has cents: 24.50.
        QCOMPARE(amountOf(0)->text(), QString("12"));
        QCOMPARE(amountOf(1)->text(), QString("12.5"));
        QCOMPARE(shownAt(0, 2), QString("12"));
        QCOMPARE(ledgerOf(1)->value(), std::optional<qint64>(8));
        QCOMPARE(screen->findChild<QLabel*>("totalAmount")->text(), QString("Total Amount: 24.50"));
        type(amountOf(1), "13");
        pressSave();
        // An opened voucher is saved with PUT to its own path; the id in the body and the ids of
        // the lines stay as the server gave them.
        QTRY_COMPARE(f.sent("PUT", "accounts/payment/5").size(), 1);
        const Json body = f.sent("PUT", "accounts/payment/5").at(0).json();
        QCOMPARE(body["id"], Json(5));
        QCOMPARE(body["lines"][1]["id"], Json(32));
        QCOMPARE(body["lines"][1]["amount"].get<double>(), 13.0);
        // Read on opening, again just before the save, and loaded again after it.
        QTRY_COMPARE(f.sent("GET", "accounts/payment/5").size(), 3);
        // The standing reply still has 12.5 and not the 13 just saved, so seeing 12.5 proves that
        // the form shows the new reading rather than what was typed.
        QTRY_COMPARE(amountOf(1)->text(), QString("12.5"));  // as the server has it
        QVERIFY(screen->isLoaded());
    }

    void aVoucherWithoutLinesShowsOneBlankRow()
    {
        f.server->onAdmin("GET", "accounts/payment/5", FakeReply::json(200, savedVoucher(Json::array())));
        open(5);
        QCOMPARE(rowCount(), 1);
        // The blank row is a line of the form alone: its id 0 means that the server does not know
        // it.
        QCOMPARE(screen->lineRows().at(0).line.id, 0);
    }

    void fieldErrorsShowInTheirPlaces()
    {
        // Each key sends its message to another place: "form" to the line for the whole form,
        // "lines" to the grid, a field's name to that field. In "lines[1].ledgerId" the number
        // counts from 0, so it means the second row.
        f.server->onAdmin("POST", "accounts/payment",
                          FakeReply::json(422, Json{{"error", "Please correct the voucher."},
                                                    {"errors", {{"form", Json::array({"Period is closed."})},
                                                                {"lines", Json::array({"Too few lines."})},
                                                                {"voucherNo", Json::array({"Taken."})},
                                                                {"lines[1].ledgerId", Json::array({"Choose a ledger."})},
                                                                {"lines[2].amount", Json::array({"Too much."})}}}}));
        // Two rows are added below because the reply speaks of lines[2], the third row.
        open();
        QTest::mouseClick(screen->findChild<QToolButton*>("addRow"), Qt::LeftButton);
        QTest::mouseClick(screen->findChild<QToolButton*>("addRow"), Qt::LeftButton);
        type(amountOf(2), "99");
        pressSave();
        // Each Add row said what it added.
        QTRY_COMPARE(f.snacks, (QStringList{"Row 2 added.", "Row 3 added.", "error: Please correct the voucher."}));
        QCOMPARE(screen->findChild<QLabel*>("formError")->text(), QString("Period is closed."));
        QVERIFY(screen->findChild<QLabel*>("formError")->isVisible());
        // The message under the grid may not exist, so a missing one reads as empty text and fails
        // the comparison instead of crashing the test.
        QCOMPARE(screen->findChild<FieldErrorText*>("lines") ? screen->findChild<FieldErrorText*>("lines")->text()
                                                             : QString(),
                 QString("Too few lines."));
        QCOMPARE(field("voucherNo")->errorText(), std::optional<QString>("Taken."));
        QCOMPARE(amountOf(2)->errorText(), std::optional<QString>("Too much."));
        // The second row's error belongs to its ledger, so its amount must stay without one.
        QCOMPARE(amountOf(1)->errorText(), std::nullopt);
        QCOMPARE(errorAt(1, 1), QString("Choose a ledger."));
        QCOMPARE(errorAt(2, 2), QString("Too much."));
        QCOMPARE(errorAt(0, 1), QString());
        QCOMPARE(amountOf(2)->text(), QString("99"));  // what was typed stays
        // Every message has its place: none is said again on the line of those without one.
        QVERIFY(!screen->findChild<QLabel*>("errorsWithoutField")->isVisible());
        // A refused save must leave the button usable, so that the corrected voucher can be sent.
        QVERIFY(screen->findChild<QPushButton*>("saveButton")->isEnabled());
    }

    // The server names a line by its place; once a row above it goes, the message moves up with
    // its line, and the message of the removed row goes with it.
    void aLineErrorFollowsItsLine_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QStringList>("amountsAfter");
        QTest::addColumn<QStringList>("errorsAfter");
        // The "-5" is the amount the server refuses, here in the middle row.
        const QStringList three{"10", "-5", "30"};
        // With row 0 gone, "-5" moves from place 1 to place 0 and must take its message along; the
        // row that now has place 1 must have none.
        QTest::newRow("a row above") << three << 0 << QStringList{"-5", "30"} << QStringList{"Must be positive.", ""};
        QTest::newRow("the refused row") << three << 1 << QStringList{"10", "30"} << QStringList{"", ""};
        QTest::newRow("a row below") << three << 2 << QStringList{"10", "-5"} << QStringList{"", "Must be positive."};
        // Deleting the only row puts a blank one in its place, which must not inherit the message.
        QTest::newRow("the only row") << QStringList{"-5"} << 0 << QStringList{"0"} << QStringList{""};
    }
    void aLineErrorFollowsItsLine()
    {
        QFETCH(QStringList, typed);
        QFETCH(int, removed);
        QFETCH(QStringList, amountsAfter);
        QFETCH(QStringList, errorsAfter);
        // The place of "-5" among the typed amounts becomes the index in the server's key: 1 for
        // the three-row cases, 0 for the single one.
        const int refused = typed.indexOf("-5");
        f.server->onAdmin("POST", "accounts/payment",
                          FakeReply::json(422, Json{{"error", "Please correct the voucher."},
                                                    {"errors", {{QString("lines[%1].amount").arg(refused).toStdString(),
                                                                 Json::array({"Must be positive."})}}}}));
        open();
        // The form opens with one row, so one press fewer than there are amounts is needed.
        for (int row = 1; row < typed.size(); ++row)
            QTest::mouseClick(screen->findChild<QToolButton*>("addRow"), Qt::LeftButton);
        for (int row = 0; row < typed.size(); ++row)
            type(amountOf(row), typed.at(row));
        pressSave();
        QStringList said;
        // The added rows are announced with numbers from 2 up, so the expected list is built from
        // the same count.
        for (int row = 1; row < typed.size(); ++row)
            said << QString("Row %1 added.").arg(row + 1);
        said << "error: Please correct the voucher.";
        QTRY_COMPARE(f.snacks, said);
        QCOMPARE(amountOf(refused)->errorText(), std::optional<QString>("Must be positive."));
        pressDelete(removed);
        QTest::mouseClick(prompt()->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(rowCount(), int(amountsAfter.size()));
        // For the only row the count is 1 before and after, so the count alone does not show that
        // the row was replaced; the first amount does.
        QTRY_COMPARE(amountOf(0)->text(), amountsAfter.at(0));
        QStringList amounts;
        QStringList errors;
        // Reads all rows before comparing, so a failure shows the whole of the amounts or
        // messages, not just the first that differs.
        for (int row = 0; row < rowCount(); ++row) {
            amounts << amountOf(row)->text();
            errors << amountOf(row)->errorText().value_or(QString());
        }
        QCOMPARE(amounts, amountsAfter);
        QCOMPARE(errors, errorsAfter);
    }

    void anUnsavedRowGoesAfterAsking()
    {
        open();
        QTest::mouseClick(screen->findChild<QToolButton*>("addRow"), Qt::LeftButton);
        // The 7 marks the second row, so that it can be recognised after the first one is gone.
        type(amountOf(1), "7");
        pressDelete(0);
        ConfirmPrompt* p = prompt();
        // The question is about removing a row, not about deleting it from the ledger, because
        // this line was not saved yet.
        QCOMPARE(p->titleLabel()->text(), QString("Are you sure to remove this record?"));
        QCOMPARE(p->messageLabel()->text(), QString("Remove this row?"));
        QCOMPARE(p->confirmButton()->text(), QString("Yes"));
        QTest::mouseClick(p->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(rowCount(), 1);
        QCOMPARE(amountOf(0)->text(), QString("7"));
        // The last row leaves a blank one behind.
        pressDelete(0);
        QTest::mouseClick(prompt()->confirmButton(), Qt::LeftButton);
        // Waits for the amount and not for the count, since one row is replaced by another.
        QTRY_COMPARE(amountOf(0)->text(), QString("0"));
        QCOMPARE(rowCount(), 1);
        // Unsaved rows go without any request to the server.
        QVERIFY(f.sentWith("DELETE").isEmpty());
    }

    void aSavedLineIsDeletedOnTheServerFirst_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("rowsAfter");
        QTest::addColumn<QStringList>("snacks");
        QTest::newRow("deleted") << 200 << 1 << QStringList{"Deleted"};
        // A refusal leaves both rows standing and shows the server's reason.
        QTest::newRow("refused") << 409 << 2 << QStringList{"error: Line is reconciled."};
        // Another user deleted it first: the line goes all the same.
        QTest::newRow("already gone") << 404 << 1 << QStringList{"error: The record was not found."};
    }
    void aSavedLineIsDeletedOnTheServerFirst()
    {
        QFETCH(int, status);
        QFETCH(int, rowsAfter);
        QFETCH(QStringList, snacks);
        f.server->onAdmin("DELETE", "accounts/payment/lines/31",
                          status == 200   ? FakeReply::empty(200)
                          : status == 404 ? FakeReply::json(status, Json{{"error", "The record was not found."}})
                                          : FakeReply::json(status, Json{{"error", "Line is reconciled."}}));
        open(5);
        pressDelete(0);
        ConfirmPrompt* p = prompt();
        QCOMPARE(p->titleLabel()->text(), QString("Are you sure to delete this record?"));
        // Unlike an unsaved row, this one is deleted at once and not with the next save, and the
        // prompt says so.
        QCOMPARE(p->messageLabel()->text(), QString("The row is deleted from the voucher and the ledger now."));
        QTest::mouseClick(p->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(f.snacks, snacks);
        QCOMPARE(f.sent("DELETE", "accounts/payment/lines/31").size(), 1);
        // Two rows after a refusal, one in the other two cases: the row leaves the form only once
        // the server no longer has the line.
        QTRY_COMPARE(rowCount(), rowsAfter);
        QCOMPARE(screen->lineRows().back().line.id, 32);
        // What the server dropped is no edit waiting to be saved: leaving asks nothing.
        QVERIFY(!UnsavedEdits::in(screen));
    }

    // A saved line's delete whose answer was lost: the voucher is read again at once, and the
    // page says, as of a delete, what its lines then show: the line gone (it goes from the form)
    // or still there (it stays). Nothing is held or sent again, and the typed work stays.
    void aLostLineDeleteSaysWhatTheVoucherReadAgainShows_data()
    {
        QTest::addColumn<bool>("booked");
        QTest::newRow("the school deleted it") << true;
        QTest::newRow("the school never saw it") << false;
    }
    void aLostLineDeleteSaysWhatTheVoucherReadAgainShows()
    {
        QFETCH(bool, booked);
        // The request reaches the server and is recorded, but no answer comes back, so the form
        // cannot know whether the line is gone.
        f.server->onAdmin("DELETE", "accounts/payment/lines/31", FakeReply::drop());
        open(5);
        type(field("narration"), "Bills, March");
        // Taken just before the delete, so that the reading it causes can be counted apart from
        // the one on opening.
        const int reads = int(f.sent("GET", "accounts/payment/5").size());
        if (booked)
            f.server->onAdmin("GET", "accounts/payment/5", FakeReply::json(200, savedVoucher(Json::array({twoLines().at(1)}))));
        pressDelete(0);
        QTest::mouseClick(prompt()->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(f.snacks.size(), 1);
        // A line that still stands is reported as an error, while a line found gone is reported as
        // plain news.
        const QString said = booked ? kDeleteLostGone : "error: " + kDeleteLostStands;
        QCOMPARE(f.snacks.at(0), said);
        // Exactly one more reading decides the matter; the form neither polls nor loads again
        // afterwards.
        QCOMPARE(int(f.sent("GET", "accounts/payment/5").size()), reads + 1);
        auto* save = screen->findChild<QPushButton*>("saveButton");
        QTRY_VERIFY(save->isEnabled());
        // A lost delete, unlike a lost save of a new voucher, must not put the button for checking
        // in place of Save.
        QVERIFY(!heldSaveButton(screen));
        QCOMPARE(rowCount(), booked ? 1 : 2);
        QCOMPARE(screen->lineRows().back().line.id, 32);
        QCOMPARE(field("narration")->text(), QString("Bills, March"));
        // The lost delete must not be repeated by itself, even when the line turns out to be still
        // there.
        QCOMPARE(f.sent("DELETE", "accounts/payment/lines/31").size(), 1);
    }

    // A new voucher whose answer was lost is looked for in its register when "Reload and
    // check" is pressed (read before the save too), on every page of the register narrowed to
    // its number: filed as sent,
    // it opens as saved, so that a second Save edits it rather than files it again; not filed,
    // the typed voucher stays for the user to save.
    void aLostNewVoucherIsLookedForInItsRegister_data()
    {
        QTest::addColumn<bool>("booked");
        QTest::addColumn<int>("pages");  // 2: fifteen vouchers numbered "PV-77…" come first
        QTest::newRow("the school filed it") << true << 1;
        QTest::newRow("the school filed it, on the second page") << true << 2;
        QTest::newRow("the school never saw it") << false << 1;
        QTest::newRow("the school never saw it, two pages") << false << 2;
    }
    void aLostNewVoucherIsLookedForInItsRegister()
    {
        QFETCH(bool, booked);
        QFETCH(int, pages);
        // The new voucher is received and recorded, but its answer is lost, so the form has no id
        // for it.
        f.server->onAdmin("POST", "accounts/payment", FakeReply::drop());
        // No voucher of its number stands before the save.
        f.server->onAdmin("GET", "accounts/payment/register", FakeReply::json(200, Json{{"items", Json::array()}, {"total", 0}}));
        // The location matters here: at the end it must either have moved to the saved voucher or
        // still be this one.
        f.router->go("/accounts/payment/new");
        open();
        type(field("voucherNo"), "PV-77");
        type(amountOf(0), "250");
        pressSave();
        QTRY_COMPARE(f.snacks.size(), 1);
        QVERIFY2(f.snacks.at(0).endsWith("Reload and check before saving again."), qPrintable(f.snacks.at(0)));
        auto* save = screen->findChild<QPushButton*>("saveButton");
        // Save stays off while the outcome is unknown, because a second press could file the
        // voucher twice.
        QVERIFY(!save->isEnabled());
        QPushButton* reload = heldSaveButton(screen);
        QVERIFY(reload && reload->isVisible());
        // The register was read before the save too, so the pages read by the check are counted
        // from here.
        const qsizetype readBefore = f.sent("GET", "accounts/payment/register").size();

        // The voucher on file is made from the body that was sent, with ids added as a server
        // would give them, so that it matches what the form looks for.
        Json filed = posts().at(0).json();
        filed["id"] = 9;
        filed["lines"][0]["id"] = 40;
        // The numbers PV-771 to PV-7715 all begin with PV-77, so they come up when the register is
        // narrowed to PV-77 and fill the first page.
        Json others = Json::array();
        if (pages == 2)
            for (int i = 1; i <= 15; ++i)
                others.push_back(Json{{"id", 100 + i}, {"voucherNo", "PV-77" + std::to_string(i)}});
        // The last page: the voucher filed, or one more of the like numbers.
        Json listed = booked ? Json::array({Json{{"id", 9}, {"voucherNo", "PV-77"}}}) : Json::array();
        // Gives the unfiled case a second page as well, whose one entry is again only a similar
        // number.
        if (!booked && pages == 2)
            listed.push_back(Json{{"id", 116}, {"voucherNo", "PV-7716"}});
        // With two pages this is 15 and 1, so 16, whether the voucher was filed or not; with one
        // page it is 1 or 0. The total tells the form if there is more to read.
        const std::size_t total = others.size() + listed.size();
        // The reply depends on the page asked for. With a single page there are no other vouchers,
        // so page 1 already gives the last list. The lists are captured by copy.
        f.server->onAdmin("GET", "accounts/payment/register", [others, listed, total](const RecordedRequest& request) {
            const bool first = request.queryValue("page").value_or("1") == "1";
            const Json items = first && !others.empty() ? others : listed;
            return FakeReply::json(200, Json{{"items", items}, {"total", total}});
        });
        f.server->onAdmin("GET", "accounts/payment/9", FakeReply::json(200, filed));
        QTest::mouseClick(reload, Qt::LeftButton);
        // One reading for each page: the search must go on past a full page of near matches, and
        // must stop at the last.
        QTRY_COMPARE(f.sent("GET", "accounts/payment/register").size(), readBefore + pages);
        for (int page = 1; page <= pages; ++page) {
            const RecordedRequest read = f.sent("GET", "accounts/payment/register").at(readBefore + page - 1);
            QCOMPARE(read.queryValue("voucherNo"), std::optional<QString>("PV-77"));
            QCOMPARE(read.queryValue("page"), std::optional<QString>(QString::number(page)));
        }
        if (booked) {
            // Found, the voucher is opened under its own id, so the next Save changes it.
            QTRY_COMPARE(f.router->location().path, QString("/accounts/payment/9"));
            QVERIFY(f.snacks.contains("Info! Voucher Saved successfully."));
        } else {
            QTRY_VERIFY(f.snacks.contains("error: The voucher was not saved."));
            // Not found on any page, the voucher is known to be unsaved, so Save may be used again
            // with the typed values still in place.
            QTRY_VERIFY(save->isEnabled());
            QCOMPARE(field("voucherNo")->text(), QString("PV-77"));
            QCOMPARE(f.router->location().path, QString("/accounts/payment/new"));
        }
        QTRY_VERIFY(!heldSaveButton(screen));
        // Whatever the check finds, it must not send the voucher a second time by itself.
        QCOMPARE(posts().size(), 1);
        // No voucher of another number was read.
        QCOMPARE(f.sent("GET", "accounts/payment/101").size(), 0);
        // Counted again at the end, to show that no further page was read after the outcome was
        // known.
        QCOMPARE(f.sent("GET", "accounts/payment/register").size(), readBefore + pages);
    }

    // Totals are sums of whole cents: 0.2 + 0.7 + 0.1 is 1, where the binary fractions give
    // 0.9999999999999999 and "1.00".
    void totalsAreAddedInCents()
    {
        open();
        QTest::mouseClick(screen->findChild<QToolButton*>("addRow"), Qt::LeftButton);
        QTest::mouseClick(screen->findChild<QToolButton*>("addRow"), Qt::LeftButton);
        QCOMPARE(rowCount(), 3);
        type(amountOf(0), "0.2");
        type(amountOf(1), "0.7");
        type(amountOf(2), "0.1");
        QCOMPARE(screen->findChild<QLabel*>("totalAmount")->text(), QString("Total Amount: 1"));
        // An amount that is not a number is left out of the total, which becomes 0.2 and 0.7, so
        // 0.90; the save below is still refused.
        type(amountOf(2), "NaN");
        QCOMPARE(screen->findChild<QLabel*>("totalAmount")->text(), QString("Total Amount: 0.90"));
        pressSave();
        QTRY_COMPARE(amountOf(2)->errorText(), std::optional<QString>("Enter a number"));
        f.settle();
        QCOMPARE(posts().size(), 0);
    }

    void aJournalHasDebitAndCreditTotals()
    {
        f.server->onAdmin("POST", "accounts/journal", FakeReply::json(200, Json{{"id", 3}}));
        // A journal has its own path on the server, so posts(), which looks at payments, does not
        // see its requests.
        open(0, VoucherKind::journal);
        QStringList headers;
        for (const auto& column : screen->grid()->columns())
            headers << column.label;
        QCOMPARE(headers, (QStringList{"S. No", "Ledger", "Debit", "Credit", ""}));
        type(amountOf(0, 2), "100");
        // Both sides are filled on the same line; each column has a total of its own.
        type(amountOf(0, 3), "40.5");
        QCOMPARE(screen->findChild<QLabel*>("totalDebit")->text(), QString("Total Debit: 100"));
        QCOMPARE(screen->findChild<QLabel*>("totalCredit")->text(), QString("Total Credit: 40.50"));
        // Unequal totals are the server's to judge.
        pressSave();
        QTRY_COMPARE(f.sent("POST", "accounts/journal").size(), 1);
        const Json line = f.sent("POST", "accounts/journal").at(0).json()["lines"][0];
        QCOMPARE(line["debit"].get<double>(), 100.0);
        QCOMPARE(line["credit"].get<double>(), 40.5);
        // A journal line sends its figures as debit and credit and leaves the amount at 0, the
        // reverse of a payment line.
        QCOMPARE(line["amount"].get<double>(), 0.0);
    }

    void aFailedLoadReplacesTheForm_data()
    {
        QTest::addColumn<QByteArray>("failing");
        // The lookups are read before the voucher: when they fail, the voucher is not asked for at
        // all.
        QTest::addColumn<int>("voucherReads");
        QTest::newRow("lookups") << QByteArray("accounts/lookups") << 0;
        QTest::newRow("voucher") << QByteArray("accounts/payment/5") << 1;
    }
    void aFailedLoadReplacesTheForm()
    {
        QFETCH(QByteArray, failing);
        QFETCH(int, voucherReads);
        f.server->onAdmin("GET", failing, FakeReply::json(404, Json{{"error", "Voucher not found."}}));
        // Opened without open(), which waits for a load that does not succeed here.
        screen = f.open(new VoucherFormScreen(VoucherKind::payment, 5));
        auto* sign = screen->findChild<LoadSign*>("loadSign");
        QTRY_VERIFY(sign->state() == LoadSign::State::Failed);
        QCOMPARE(sign->errorBox()->messageLabel()->text(), QString("Voucher not found."));
        // The fields exist already but stay hidden, so a failed load does not look like an empty
        // voucher.
        QVERIFY(!field("voucherNo")->isVisible());
        QCOMPARE(f.sent("GET", "accounts/payment/5").size(), voucherReads);
        // "Try again" reads it again, and the form comes.
        f.server->onAdmin("GET", "accounts/lookups", FakeReply::json(200, formLookups()));
        // Both good replies are set whichever one failed, because the retry may need either.
        f.server->onAdmin("GET", "accounts/payment/5", FakeReply::json(200, savedVoucher(twoLines())));
        QTest::mouseClick(buttonOf(screen, "Try again"), Qt::LeftButton);
        QTRY_VERIFY(field("voucherNo")->isVisible());
        QCOMPARE(field("voucherNo")->text(), QString("PV-5"));
    }

    void backToListReplacesTheLocation()
    {
        f.router->go("/accounts/payment/new");
        open();
        QTest::mouseClick(buttonOf(screen, "Back to List"), Qt::LeftButton);
        QCOMPARE(f.router->location().path, QString("/accounts/payment"));
        // One entry in the stack means that the list took the form's place, so going back does not
        // lead into the form again.
        QCOMPARE(f.router->stack().size(), 1);
    }

    void repliesAfterThePageClosedAreIgnored()
    {
        f.server->onAdmin("GET", "accounts/lookups", FakeReply::json(200, formLookups()).withDelay(150));
        screen = f.open(new VoucherFormScreen(VoucherKind::payment, 5));
        // The request must be on its way before the screen is deleted, or there would be no late
        // reply to test.
        QTRY_COMPARE(f.sent("GET", "accounts/lookups").size(), 1);
        delete screen;
        screen = nullptr;
        // Waits 300 ms against a delay of 150 ms, so the reply arrives well after the screen is
        // gone.
        f.settle(300);
        QVERIFY(f.snacks.isEmpty());
    }

    // The demo school keeps a new voucher and lists it in the register.
    void theDemoSchoolKeepsANewVoucher()
    {
        f.startDemo();
        open(0, VoucherKind::expense);
        Q_EMIT screen->findChild<DateBox*>("voucherDate")->changed(QDate::currentDate());
        // Chosen by name from the demo school's own ledgers, as formLookups() does not apply here.
        choose(ledgerOf(0), "Electricity");
        type(amountOf(0), "3,100");
        pressSave();
        QTRY_COMPARE(f.snacks, QStringList{"Info! Voucher Saved successfully."});
        QCOMPARE(f.sent("POST", "accounts/expense").size(), 1);
        // The register takes over from here, so the pointer is cleared and the helpers that use it
        // must not be called any more.
        screen = nullptr;
        auto* list = f.open(new VoucherRegisterScreen(VoucherKind::expense));
        QTRY_VERIFY(list->rows().has_value());
        GridTable* table = list->findChild<GridTable*>();
        QCOMPARE(table->rowCount(), 2);
        // The voucher typed as "3,100" is listed without its comma, so it was kept as a number and
        // not as text.
        QVERIFY(columnTexts(table, 4).contains("3100"));
    }
};

QTEST_MAIN(VoucherFormScreenTest)
#include "tst_voucher_form_screen.moc"
