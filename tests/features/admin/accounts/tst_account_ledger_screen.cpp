// The account ledgers as staff meet them: the body of an untouched create, of a create after
// typing and of an edit, numbers that do not read as numbers, bank and party details by
// group, the list, a failed group lookup and a failed list load, editing and deleting.
#include "accounts_fixture.h"

#include "features/admin/accounts/account_ledger_screen.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_dialog_widget.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_fields.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/status_lines.h"

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

using namespace zorvane;
using namespace zorvane::accounts_test;

namespace {

// A bank group first, then a party group and a group without details.
Json ledgerGroups()
{
    // The screen starts on the first group, so the create tests expect 18. The last id is text on
    // purpose: choosing that group must still send the number 5.
    return Json{{"items", Json::array({Json{{"id", 18}, {"name", "Bank Accounts"}},
                                       Json{{"id", 23}, {"name", "Sundry Debtors"}},
                                       Json{{"id", "5"}, {"name", "Current Assets"}}})}};
}

// Row 1 is the ledger the edit and delete tests act on. Opening balances come both as a number and
// as text, and only the first row is marked as default.
Json ledgerRows()
{
    return pageReply(Json::array({Json{{"id", 1}, {"ledgerName", "Cash in Hand"}, {"accountGroup", "Cash-in-Hand"},
                                       {"openingBalance", 125000.0}, {"crOrDr", "Dr"}, {"isDefault", true}},
                                  Json{{"id", 11}, {"ledgerName", "Stationery Mart"}, {"accountGroup", "Sundry Creditors"},
                                       {"openingBalance", "12500.5"}, {"crOrDr", "Cr"}}}),
                     2);
}

// The single-ledger reply for id 11, asked for when Edit is pressed. Its group 27 is not among the
// groups of the lookup, and it carries none of the bank keys.
Json stationeryMart()
{
    return Json{{"id", 11},
                {"ledgerName", "Stationery Mart"},
                {"accountGroupId", 27},
                {"accountGroup", "Sundry Creditors"},
                {"openingBalance", 12500.5},
                {"crOrDr", "Cr"},
                {"creditPeriod", 30},
                {"isDefault", false}};
}

// The record form of the edit dialog, or the one on the screen.
RecordFields* formOf(QWidget* in)
{
    // A dialog hands out its own form; anything else is searched for one. The result is null while
    // no form exists, so callers can poll it.
    if (auto* dialog = qobject_cast<FormDialog*>(in))
        return dialog->fields();
    return in ? in->findChild<RecordFields*>() : nullptr;
}

}  // namespace

class AccountLedgerScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    // Cleared after each test, so that no test can reach the screen of the one before.
    AccountLedgerScreen* screen = nullptr;

    // Waits for both loads: the rows need the list reply and the create fields need the groups.
    // Tests where one of these fails open the screen themselves, since this wait would run out.
    void open()
    {
        screen = f.open(new AccountLedgerScreen);
        QTRY_VERIFY(screen->grid() && screen->grid()->rows().has_value() && screen->createFields());
    }
    // Looks the field up on every call instead of keeping a pointer, because a change of group
    // takes fields away and brings others. A field the current group does not show comes back as
    // null.
    AppTextField* field(QWidget* in, const QString& key) { return formOf(in) ? formOf(in)->textField(key) : nullptr; }
    QTabWidget* tabs(QWidget* in) { return formOf(in) ? formOf(in)->tabs() : nullptr; }
    PickDropdown* group(QWidget* in) { return formOf(in) ? formOf(in)->choiceBox("accountGroupId") : nullptr; }
    GridTable* table() { return screen->findChild<GridTable*>(); }
    // Types into a field as a user does, with its tab in front.
    void typeInto(QWidget* in, const QString& key, const QString& text)
    {
        AppTextField* target = field(in, key);
        QVERIFY(target);
        // Only these three keys sit on the first tab; any other key is taken to be on the second.
        // The tab has to be in front for the field to take the focus.
        tabs(in)->setCurrentIndex(key == "ledgerName" || key == "openingBalance" || key == "narration" ? 0 : 1);
        target->lineEdit()->setFocus();
        // Select all and Backspace clear what is there through real key presses, so the form
        // counts as touched. With an empty text the field simply ends up emptied.
        QTest::keyClick(target->lineEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(target->lineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(target->lineEdit(), text);
    }
    void pressSave() { QTest::mouseClick(buttonOf(screen, "Save"), Qt::LeftButton); }
    // Reads the first create only, and at(0) needs one to exist, so wait for the request count
    // before calling this.
    Json posted() { return f.sent("POST", "accounts/ledgers").at(0).json(); }
    // Null when no edit dialog is open; tests poll it both for the dialog to appear and for it to
    // go away.
    FormDialog* editDialog() { return f.window->findChild<FormDialog*>(); }
    // The screen may hold several load signs, so the state picks the right one. Null means that no
    // load is shown as failed.
    LoadSign* failedSign()
    {
        for (LoadSign* sign : screen->findChildren<LoadSign*>())
            if (sign->state() == LoadSign::State::Failed)
                return sign;
        return nullptr;
    }

private slots:
    // Runs before every test and every data row. These are the standing replies: a test replaces
    // one by registering the same route again before it opens the screen, or puts a single reply
    // in front with enqueueAdmin.
    void init()
    {
        f.start();
        f.server->onAdmin("GET", "accounts/lookups/groups", FakeReply::json(200, ledgerGroups()));
        f.server->onAdmin("GET", "accounts/ledgers", FakeReply::json(200, ledgerRows()));
        f.server->onAdmin("POST", "accounts/ledgers", FakeReply::empty(200));
    }
    void cleanup()
    {
        f.stop();
        screen = nullptr;
    }

    void anUntouchedCreateSendsOnlyTheGroupAndTheSide_data()
    {
        // The bodies are compared as whole text, so a key that should have been left out fails the
        // test just as a wrong value does. Without groups the id is sent as null, not dropped.
        QTest::addColumn<bool>("noGroups");
        QTest::addColumn<QString>("body");
        QTest::newRow("first group") << false << R"({"accountGroupId":18,"crOrDr":"Cr"})";
        QTest::newRow("no groups") << true << R"({"accountGroupId":null,"crOrDr":"Cr"})";
    }
    void anUntouchedCreateSendsOnlyTheGroupAndTheSide()
    {
        QFETCH(bool, noGroups);
        QFETCH(QString, body);
        // The replacement must be in place before open(), because the screen asks for the groups
        // as it opens.
        if (noGroups)
            f.server->onAdmin("GET", "accounts/lookups/groups", FakeReply::json(200, Json{{"items", Json::array()}}));
        open();
        pressSave();
        QTRY_COMPARE(f.sent("POST", "accounts/ledgers").size(), 1);
        QCOMPARE(bodyText(f.sent("POST", "accounts/ledgers").at(0)), body);
        QTRY_COMPARE(f.snacks, QStringList{"Information added to database successfully."});
        // One list request comes from opening the screen, the second from the reload after a
        // successful save.
        QTRY_COMPARE(f.sent("GET", "accounts/ledgers").size(), 2);
    }

    void oneKeystrokeSendsAllFifteenKeys()
    {
        open();
        typeInto(screen, "ledgerName", "C");
        pressSave();
        QTRY_COMPARE(f.sent("POST", "accounts/ledgers").size(), 1);
        // A single letter switches the body from two keys to the full set. Party keys go along
        // although the bank group hides them: untouched texts as "", untouched numbers as a plain
        // 0.
        QCOMPARE(bodyText(f.sent("POST", "accounts/ledgers").at(0)),
                 QString(R"({"ledgerName":"C","accountGroupId":18,"openingBalance":0,"crOrDr":"Cr","narration":"",)"
                         R"("accountNo":"","branchName":"","branchCode":"","mailingName":"","address":"","phone":"",)"
                         R"("email":"","mobile":"","creditPeriod":0,"creditLimit":0})"));
        // The next ledger starts from a fresh form: untouched again.
        QTRY_COMPARE(f.sent("GET", "accounts/ledgers").size(), 2);
        // Checked only once the reload has been requested, as the form is cleared after the save
        // has succeeded, not when the button is pressed.
        QCOMPARE(field(screen, "ledgerName")->text(), QString());
        pressSave();
        QTRY_COMPARE(f.sent("POST", "accounts/ledgers").size(), 2);
        QCOMPARE(bodyText(f.sent("POST", "accounts/ledgers").at(1)), QString(R"({"accountGroupId":18,"crOrDr":"Cr"})"));
    }

    // A number field that is shown and holds text that is not its kind of number stops the
    // save with "Enter a number" under it, its tab in front; empty counts as 0.
    void typedNumbers_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        // The expected value is the JSON text of the number, so its kind counts too: amounts go
        // out as decimals ("1250.0"), the credit period as a whole number ("30").
        QTest::addColumn<QString>("sent");  // empty: refused
        QTest::newRow("balance with a thousands comma") << "openingBalance" << "1,250" << "1250.0";
        QTest::newRow("balance emptied") << "openingBalance" << "" << "0.0";
        QTest::newRow("balance with cents") << "openingBalance" << "12.5" << "12.5";
        QTest::newRow("balance with a letter") << "openingBalance" << "12a" << "";
        // Spaces around the digits are accepted. The credit period is stricter than the amounts in
        // other ways: "1,250" is 1250.0 as a credit limit but is refused as a number of days.
        QTest::newRow("credit period in days") << "creditPeriod" << " 30 " << "30";
        QTest::newRow("credit period emptied") << "creditPeriod" << "" << "0";
        QTest::newRow("credit period with a fraction") << "creditPeriod" << "12.5" << "";
        QTest::newRow("credit period with a comma") << "creditPeriod" << "1,250" << "";
        QTest::newRow("credit limit with a comma") << "creditLimit" << "1,250" << "1250.0";
        QTest::newRow("credit limit with a letter") << "creditLimit" << "12a" << "";
    }
    void typedNumbers()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(QString, sent);
        open();
        // The credit fields exist only under a party group, while the opening balance is there for
        // every group.
        const bool party = key != "openingBalance";
        if (party)
            choose(group(screen), "Sundry Debtors");
        // A digit goes in first so that the emptied cases really change the field. Typing nothing
        // into a field that is already empty would leave the form untouched and the key out of the
        // body.
        typeInto(screen, key, "7");
        typeInto(screen, key, text);
        // The user looks at the other tab when pressing Save.
        tabs(screen)->setCurrentIndex(party ? 0 : 1);
        pressSave();
        if (sent.isEmpty()) {
            QTRY_COMPARE(f.snacks, QStringList{"error: Enter a number"});
            QCOMPARE(field(screen, key)->errorText(), std::optional<QString>("Enter a number"));
            // Save was pressed with the other tab in front, so this index shows that the refusal
            // itself brought the faulty field's tab forward.
            QCOMPARE(tabs(screen)->currentIndex(), party ? 1 : 0);
            QCOMPARE(field(screen, key)->text(), text);
            // Gives a wrongly sent request time to arrive; without the wait the check for no POST
            // could pass too early.
            f.settle();
            QVERIFY(f.sent("POST", "accounts/ledgers").isEmpty());
        } else {
            QTRY_COMPARE(f.sent("POST", "accounts/ledgers").size(), 1);
            // Comparing the dumped text tells 1250.0 from 1250, which a comparison of the values
            // would treat as equal.
            QCOMPARE(QString::fromStdString(posted()[key.toStdString()].dump()), sent);
        }
    }

    void aNumberInAHiddenFieldIsNotChecked()
    {
        open();
        choose(group(screen), "Sundry Debtors");
        // This text would stop the save if the field were still shown, as the typed number cases
        // prove. The next choice hides it.
        typeInto(screen, "creditPeriod", "12.5");
        choose(group(screen), "Current Assets");
        pressSave();
        QTRY_COMPARE(f.sent("POST", "accounts/ledgers").size(), 1);
        // A hidden number that cannot be read is sent as 0, without any error to the user, who
        // could not see the field to correct it.
        QCOMPARE(posted()["creditPeriod"], Json(0));
    }

    void theGroupDecidesTheDetailsAndHiddenValuesAreKept()
    {
        open();
        QCOMPARE(tabs(screen)->tabText(0), QString("Main Details"));
        QCOMPARE(tabs(screen)->tabText(1), QString("Secondary Details"));
        // The form object stays the same through every change of group; only its fields come and
        // go. That is why the fields are asked for again after each choice.
        RecordFields* form = formOf(screen);
        QVERIFY(form->textField("branchCode"));
        QVERIFY(!form->textField("mailingName"));
        QVERIFY(!form->note("nothingToEnter"));
        typeInto(screen, "accountNo", "0042-7781");
        choose(group(screen), "Sundry Debtors");
        QVERIFY(!form->textField("branchCode"));
        QVERIFY(form->textField("mailingName"));
        typeInto(screen, "mobile", "0300-1234567");
        choose(group(screen), "Current Assets");
        QVERIFY(!form->textField("mailingName"));
        // The note exists only for a group without details. Typing the mobile number left the
        // second tab in front, which isVisibleTo needs, since the page of a tab behind is hidden.
        QLabel* nothing = form->note("nothingToEnter");
        QVERIFY(nothing && nothing->isVisibleTo(form));
        QCOMPARE(nothing->text(), QString("Nothing to enter for this group."));
        // A field shown again holds what was typed before another group hid it.
        choose(group(screen), "Bank Accounts");
        QCOMPARE(field(screen, "accountNo")->text(), QString("0042-7781"));
        choose(group(screen), "Current Assets");
        pressSave();
        QTRY_COMPARE(f.sent("POST", "accounts/ledgers").size(), 1);
        const Json body = posted();
        // The lookup gave this id as the text "5"; the body must carry it as a number.
        QCOMPARE(body["accountGroupId"], Json(5));
        // Values from two different groups are sent together although the chosen group shows
        // neither, so a change of group loses nothing the user typed.
        QCOMPARE(body["accountNo"], Json("0042-7781"));
        QCOMPARE(body["mobile"], Json("0300-1234567"));
    }

    // A tab is as tall as its fields need at the width it gets: no empty band under the main
    // details on a wide window or a narrow one, and the longer party details still fit whole.
    void theTabsAreAsTallAsTheirFields_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1280;
        QTest::newRow("tablet") << 600;
    }
    void theTabsAreAsTallAsTheirFields()
    {
        QFETCH(int, width);
        // Opened directly because open() takes no width. The list plays no part here, so only the
        // create fields are waited for.
        screen = f.open(new AccountLedgerScreen, width);
        QTRY_VERIFY(screen->createFields());
        QTabWidget* ledgerTabs = tabs(screen);
        // The lower edge of a widget in the tab widget's own coordinates. A field 40 high that
        // starts at 200 gives 240, and tabs 250 high then leave a gap of 10.
        const auto bottomOf = [ledgerTabs](QWidget* w) { return w->mapTo(ledgerTabs, QPoint(0, w->height())).y(); };
        AppTextField* narration = field(screen, "narration");
        QTRY_VERIFY(narration->isVisible());
        // Polled, since the height settles only after the layout has run. At most one grid spacing
        // may remain under the last main field.
        QTRY_VERIFY2(ledgerTabs->height() - bottomOf(narration) <= FormGrid::kSpacing,
                     qPrintable(QString("%1 below the last field").arg(ledgerTabs->height() - bottomOf(narration))));

        choose(group(screen), "Sundry Debtors");
        ledgerTabs->setCurrentIndex(1);
        AppTextField* limit = field(screen, "creditLimit");
        QTRY_VERIFY(limit->isVisible());
        // Here only cut-off is checked: the field must end inside the tabs, and any space left
        // below it is allowed.
        QTRY_VERIFY(bottomOf(limit) <= ledgerTabs->height());
    }

    void aRefusedSaveKeepsTheFormAndShowsTheErrors()
    {
        // Queued for one request only and ahead of the standing success reply. The errors are
        // keyed by field, each with a list of messages.
        f.server->enqueueAdmin("POST", "accounts/ledgers",
                               FakeReply::json(422, Json{{"error", "Please correct the form."},
                                                         {"errors", {{"ledgerName", Json::array({"Name is taken."})},
                                                                     {"accountGroupId", Json::array({"Choose a group."})}}}}));
        open();
        typeInto(screen, "ledgerName", "Cash in Hand");
        pressSave();
        QTRY_COMPARE(f.snacks, QStringList{"error: Please correct the form."});
        QCOMPARE(field(screen, "ledgerName")->errorText(), std::optional<QString>("Name is taken."));
        // The group is a choice and not a text field, so its message stands in a separate error
        // line under the same key.
        FieldErrorText* groupError = formOf(screen)->errorLine("accountGroupId");
        QVERIFY(groupError->isVisible());
        QCOMPARE(groupError->text(), QString("Choose a group."));
        QCOMPARE(field(screen, "ledgerName")->text(), QString("Cash in Hand"));
        // Still only the request from opening: a refused save must not reload the list.
        QCOMPARE(f.sent("GET", "accounts/ledgers").size(), 1);
    }

    void theListNumbersRowsAcrossPages()
    {
        f.server->onAdmin("GET", "accounts/ledgers", [](const RecordedRequest& request) {
            const int page = request.queryValue("page").value_or("1").toInt();
            // Page 1 gives rows 1 to 15. Page 2 starts at (2 - 1) * 15 + 1 = 16 and gives two
            // rows, which makes up the total of 17.
            Json rows = numberedRows((page - 1) * 15 + 1, page == 1 ? 15 : 2, "ledgerName");
            // Covers both forms of a balance: the text "1250.5" is shown with two decimals as
            // 1250.50, while the whole number 2450000 stays without any.
            rows[0]["openingBalance"] = "1250.5";
            rows[0]["isDefault"] = true;
            rows[1]["openingBalance"] = 2450000;
            rows[1]["crOrDr"] = "Dr";
            return FakeReply::json(200, pageReply(rows, 17));
        });
        open();
        QCOMPARE(table()->headers(), (QStringList{"S.No", "Ledger", "Group", "Op. Blnc.", "Cr/Dr", "Action"}));
        auto* pager = screen->findChild<PagerBar*>();
        QTest::mouseClick(pager->nextButton(), Qt::LeftButton);
        QTRY_COMPARE(pager->page(), 2);
        // The whole query is compared, so an extra parameter would fail as well as a wrong page.
        QCOMPARE(f.sent("GET", "accounts/ledgers").last().queryPairs(),
                 (QList<QPair<QString, QString>>{{"page", "2"}, {"pageSize", "15"}}));
        QCOMPARE(columnTexts(table(), 0), (QStringList{"16", "17"}));
        QCOMPARE(columnTexts(table(), 3), (QStringList{"1250.50", "2450000"}));
        QCOMPARE(columnTexts(table(), 4), (QStringList{"", "Dr"}));
        // The first row is marked as default and therefore offers neither Edit nor Delete; the
        // second, an ordinary ledger, offers both.
        QCOMPARE(actionTips(table(), 0, 5), QStringList{});
        QCOMPARE(actionTips(table(), 1, 5), (QStringList{"Edit", "Delete"}));
    }

    // Without groups nothing can be created: the lookup's failure stays, also after the list
    // has loaded; a list failure goes with the next good load.
    void aFailedGroupLookupStaysShown()
    {
        f.server->onAdmin("GET", "accounts/lookups/groups", FakeReply::json(500, Json{{"error", "Groups are down."}}));
        // open() would wait in vain here, because the create fields are never built without the
        // groups.
        screen = f.open(new AccountLedgerScreen);
        QTRY_VERIFY(screen->grid() && screen->grid()->rows().has_value());
        QLabel* failure = screen->lookupsErrorLabel();
        QTRY_VERIFY(failure->isVisible());
        QCOMPARE(failure->text(), QString("Groups are down."));
        QVERIFY(!buttonOf(screen, "Save")->isEnabled());
        QVERIFY(!screen->findChild<AppTextField*>("ledgerName"));
    }

    // A first list that fails stands in the list's place with "Try again", which asks again; a
    // later failure stands over the list and goes with the next good load.
    void aFailedListLoadIsSaidWhereTheListGoes()
    {
        // Only the first request fails. The retry gets the standing reply from init() and
        // succeeds.
        f.server->enqueueAdmin("GET", "accounts/ledgers", FakeReply::json(500, Json{{"error", "Ledgers are down."}}));
        screen = f.open(new AccountLedgerScreen);
        LoadSign* sign = nullptr;
        // The assignment sits inside the polled condition, so the sign is searched for again on
        // each try until one has failed.
        QTRY_VERIFY((sign = failedSign()));
        QCOMPARE(sign->errorBox()->messageLabel()->text(), QString("Ledgers are down."));
        QVERIFY(sign->errorBox()->isVisible());
        QVERIFY(!sign->bar()->isVisible());
        QVERIFY(!table()->isVisible());
        QCOMPARE(f.sent("GET", "accounts/ledgers").size(), 1);
        // The failure is told in one place only: a sign where the list goes must not come with a
        // snack as well.
        QVERIFY(f.snacks.isEmpty());
        QTest::mouseClick(sign->errorBox()->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(screen->grid()->rows().has_value());
        QCOMPARE(f.sent("GET", "accounts/ledgers").size(), 2);
        QVERIFY(!sign->isVisible());
        QVERIFY(table()->isVisible());
        QCOMPARE(table()->rowCount(), 2);

        // Queued now so that it meets the reload after the coming save. The save itself succeeds;
        // only the list request behind it fails.
        f.server->enqueueAdmin("GET", "accounts/ledgers", FakeReply::json(500, Json{{"error", "Ledgers are down."}}));
        QTRY_VERIFY(screen->createFields());
        QLabel* failure = screen->grid()->errorLabel();
        pressSave();
        QTRY_VERIFY(failure->isVisible());
        QCOMPARE(failure->text(), QString("Ledgers are down."));
        // The first failure, the retry and this reload make three.
        QCOMPARE(f.sent("GET", "accounts/ledgers").size(), 3);
        // Rows have been loaded before, so the error line of the grid is used and the large sign
        // must stay away.
        QVERIFY(!failedSign());
        pressSave();
        QTRY_COMPARE(f.sent("GET", "accounts/ledgers").size(), 4);
        QTRY_VERIFY(!failure->isVisible());
        QVERIFY(table()->isVisible());
        QCOMPARE(table()->rowCount(), 2);
    }

    // A ledger as another client wrote it (an opening date and a campus no field shows, party
    // details null, a credit period as the text "0"), saved unchanged, renamed, or with a
    // mobile number typed: what the user did not touch goes back exactly as loaded; the bank
    // details the form always has follow as it has them.
    void editSendsTheLoadedLedger_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("typed");
        QTest::newRow("unchanged") << QString() << QString();
        QTest::newRow("renamed") << "ledgerName" << "Stationery Mart Ltd";
        QTest::newRow("a mobile number typed") << "mobile" << "0300";
    }
    void editSendsTheLoadedLedger()
    {
        QFETCH(QString, key);
        QFETCH(QString, typed);
        // Starts from the plain ledger and adds what the form cannot show. The PUT body is
        // compared whole, so a dropped or rewritten key fails, such as the credit period "0"
        // turning into a number.
        Json ledger = stationeryMart();
        ledger["openingDate"] = "2024-07-01";
        ledger["campusId"] = 2;
        for (const char* key : {"narration", "mailingName", "address", "phone", "email", "mobile", "creditLimit"})
            ledger[key] = nullptr;
        ledger["creditPeriod"] = "0";
        f.server->onAdmin("GET", "accounts/ledgers/11", FakeReply::json(200, ledger));
        f.server->onAdmin("PUT", "accounts/ledgers/11", FakeReply::empty(200));
        open();
        // Row 1, column 5 is the action cell; action 0 is Edit and action 1 is Delete.
        pressAction(table(), 1, 5, 0);
        FormDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = editDialog()));
        // The dialog can be there before its fields are, so both are waited for before anything is
        // read.
        QTRY_VERIFY(field(dialog, "ledgerName"));
        QCOMPARE(dialog->titleLabel()->text(), QString("Edit Account Ledger"));
        QCOMPARE(field(dialog, "ledgerName")->text(), QString("Stationery Mart"));
        QCOMPARE(field(dialog, "openingBalance")->text(), QString("12500.5"));
        QCOMPARE(field(dialog, "creditPeriod")->text(), QString("0"));
        QCOMPARE(formOf(dialog)->textChoiceBox("crOrDr")->comboBox()->currentText(), QString("Cr"));
        Json expected = ledger;
        // The loaded ledger has none of these keys, so they are expected as additions with empty
        // text, even when nothing was edited.
        for (const char* key : {"accountNo", "branchName", "branchCode"})
            expected[key] = "";
        if (!key.isEmpty()) {
            // The mobile number is on the second tab, so it needs the helper that switches tabs.
            // The name is already in front and is simply selected and typed over.
            if (key == "mobile") {
                typeInto(dialog, key, typed);
            } else {
                field(dialog, key)->lineEdit()->selectAll();
                QTest::keyClicks(field(dialog, key)->lineEdit(), typed);
            }
            expected[key.toStdString()] = typed.toStdString();
        }
        QTest::mouseClick(buttonOf(dialog, "Save"), Qt::LeftButton);
        // The dialog closes once the save is done, so the PUT has been recorded by the time it is
        // read.
        QTRY_VERIFY(!editDialog());
        QCOMPARE(bodyText(f.sent("PUT", "accounts/ledgers/11").at(0)), QString::fromStdString(expected.dump()));
        QTRY_COMPARE(f.snacks, QStringList{"Information updated successfully."});
        QTRY_COMPARE(f.sent("GET", "accounts/ledgers").size(), 2);
    }

    // A ledger that cannot be read opens no dialog, and says why.
    void aLedgerThatCannotBeLoadedSaysWhy()
    {
        f.server->onAdmin("GET", "accounts/ledgers/11", FakeReply::json(404, Json{{"error", "Not found."}}));
        open();
        pressAction(table(), 1, 5, 0);
        QTRY_COMPARE(f.sent("GET", "accounts/ledgers/11").size(), 1);
        QTRY_COMPARE(f.snacks, QStringList{"error: Not found."});
        QVERIFY(!editDialog());
        // Opening a ledger that fails to load changes nothing, so the list is not asked for again.
        QCOMPARE(f.sent("GET", "accounts/ledgers").size(), 1);
    }

    void deleteAsksFirst()
    {
        f.server->onAdmin("DELETE", "accounts/ledgers/11", FakeReply::empty(200));
        open();
        pressAction(table(), 1, 5, 1);
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()));
        QCOMPARE(prompt->titleLabel()->text(), QString("Are you sure to remove the selected record?"));
        // The question itself is general; the ledger's name below it tells the user which record
        // will go.
        QCOMPARE(prompt->messageLabel()->text(), QString("Stationery Mart"));
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(f.snacks, QStringList{"Deleted"});
        QCOMPARE(f.sent("DELETE", "accounts/ledgers/11").size(), 1);
        QTRY_COMPARE(f.sent("GET", "accounts/ledgers").size(), 2);
    }

    void aNarrowWindowShowsCardsAndANarrowerDialog()
    {
        f.server->onAdmin("GET", "accounts/ledgers/11", FakeReply::json(200, stationeryMart()));
        screen = f.open(new AccountLedgerScreen, 360);
        QTRY_VERIFY(screen->grid() && screen->grid()->rows().has_value());
        QTRY_VERIFY(table()->table()->isPhoneLayout());
        // Calls the handler of the Edit action directly, at the same row, cell and action that
        // pressAction is given in the wide layout.
        table()->table()->rows().at(1).cells.at(5).actions.at(0).onTriggered();
        FormDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = editDialog()));
        QTRY_VERIFY(field(dialog, "ledgerName"));
        AppTextField* name = field(dialog, "ledgerName");
        // A field that ran past the edge of the window would be at least 360 wide; a width of 0
        // would mean it was never laid out.
        QTRY_VERIFY(name->isVisible() && name->width() > 0 && name->width() < 360);
        dialog->reject();
        QTRY_VERIFY(!editDialog());
    }

    void repliesAfterThePageClosedAreIgnored()
    {
        f.server->onAdmin("GET", "accounts/lookups/groups", FakeReply::json(200, ledgerGroups()).withDelay(150));
        f.server->onAdmin("GET", "accounts/ledgers", FakeReply::json(200, ledgerRows()).withDelay(150));
        screen = f.open(new AccountLedgerScreen);
        // Both replies are held back for 150 ms. Waiting for the list request makes sure the
        // screen is deleted while its answer is still on the way.
        QTRY_COMPARE(f.sent("GET", "accounts/ledgers").size(), 1);
        delete screen;
        screen = nullptr;
        // Longer than the delay of 150 ms, so the late replies arrive within this wait, after the
        // screen is gone. A reply handler that still used the screen would show up here.
        f.settle(300);
        QVERIFY(f.snacks.isEmpty());
    }

    // The demo school keeps a party ledger's details and what an edit changes.
    void theDemoSchoolKeepsAnEditedLedger()
    {
        // Switches from the replies set in init() to the demo data, so nothing below relies on the
        // rows or the ledger defined above.
        f.startDemo();
        open();
        // The row is found by its name, as its place in the demo list is not fixed here. indexOf
        // gives -1 when the name is missing, which must be caught before the row is pressed.
        const int row = int(columnTexts(table(), 1).indexOf("Stationery Mart"));
        QVERIFY(row >= 0);
        QCOMPARE(cellText(table(), row, 2), QString("Sundry Creditors"));
        const auto openEdit = [&](int row) -> FormDialog* {
            pressAction(table(), row, 5, 0);
            FormDialog* dialog = nullptr;
            // The QTRY macros leave the function with a plain return, which does not compile in a
            // lambda that returns a pointer. The inner lambda returns nothing; after a timeout the
            // pointer can still be null, so callers check it.
            [&] {
                QTRY_VERIFY((dialog = editDialog()));
                QTRY_VERIFY(field(dialog, "mailingName"));
            }();
            return dialog;
        };
        FormDialog* dialog = openEdit(row);
        QVERIFY(dialog);
        QCOMPARE(field(dialog, "mailingName")->text(), QString("Stationery Mart (Pvt) Ltd"));
        typeInto(dialog, "mobile", "0321-7654321");
        QTest::mouseClick(buttonOf(dialog, "Save"), Qt::LeftButton);
        QTRY_VERIFY(!editDialog());
        QTRY_COMPARE(f.snacks, QStringList{"Information updated successfully."});

        // The list reloads after the save: the next press goes to the row as the reload laid it out.
        QTRY_VERIFY(f.sent("GET", "accounts/ledgers").size() >= 2);
        // A recorded request does not mean the reply has been shown yet; this lets the rows be
        // rebuilt before they are searched again.
        f.settle();
        const int reloaded = int(columnTexts(table(), 1).indexOf("Stationery Mart"));
        QVERIFY(reloaded >= 0);
        dialog = openEdit(reloaded);
        QVERIFY(dialog);
        // The dialog was closed and opened anew, so this value comes from what the demo school
        // stored and not from the earlier form.
        QCOMPARE(field(dialog, "mobile")->text(), QString("0321-7654321"));
        dialog->reject();
        QTRY_VERIFY(!editDialog());
    }
};

// Supplies main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(AccountLedgerScreenTest)
#include "tst_account_ledger_screen.moc"
