// The pay heads as staff meet them: the type each row is listed with, the body a create
// sends and the form after it, the type the edit dialog opens on and sends, refusals that
// keep what was typed, cancelling, deleting, a slow and a failed list load.
#include "payroll_fixture.h"

#include "features/admin/payroll/pay_head_screen.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_dialog_widget.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/status_lines.h"

#include <QLabel>
#include <QProgressBar>

using namespace zorvane;
using namespace zorvane::payroll_test;

namespace {

// Tests address these rows by index, so their order matters: row 1 is Income Tax with id 4
// throughout. Loan has type 0 and no narration key, and Fine carries its id and type as text, so
// one list covers a missing value and both spellings of a number.
Json payHeadRows()
{
    return Json{{"items", Json::array({
                              Json{{"id", 1}, {"name", "Basic Salary"}, {"type", 1}, {"narration", "Monthly"}},
                              Json{{"id", 4}, {"name", "Income Tax"}, {"type", -1}, {"narration", ""}},
                              Json{{"id", 6}, {"name", "Loan"}, {"type", 0}},
                              Json{{"id", "7"}, {"name", "Fine"}, {"type", "-1"}, {"narration", "Late"}},
                          })}};
}

}  // namespace

// Qt Test runs every test function on one object of this class, so the fixture and the screen
// pointer are shared and have to be set up and dropped around each test. A test opens the screen
// against the fake server, works it through its widgets, then compares the requests the server
// recorded and the snacks shown.
class PayHeadScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    // Set by open(), or by the two load tests themselves, and cleared in cleanup() so that no test
    // starts with the pointer of the one before.
    PayHeadScreen* screen = nullptr;

    // Waits for the rows and the create fields, not just for the grid, so a test can read either
    // at once. The tests of a slow and of a failed load don't use it, because they look at the
    // screen before any rows have arrived.
    void open()
    {
        screen = f.open(new PayHeadScreen);
        QTRY_VERIFY(screen->grid() && screen->grid()->rows().has_value() && screen->createFields());
    }
    AppTextField* field(QWidget* in, const QString& key) { return recordField(in, key); }
    PickDropdown* typeBox(QWidget* in) { return recordChoice(in, "type"); }
    GridTable* table() { return screen->findChild<GridTable*>(); }
    FormDialog* dialog() { return f.window->findChild<FormDialog*>(); }
    // Column 4 is "Action" and action 0 its "Edit", the order
    // theListNamesEachTypeBelowOneADeduction() pins down.
    QDialog* openDialog(int row)
    {
        pressAction(table(), row, 4, 0);
        QDialog* d = nullptr;
        // On a timeout QTRY_VERIFY runs a bare return, which does not compile in a function that
        // returns a pointer. The void lambda takes that return, so a timeout leaves only the
        // lambda.
        [&] { QTRY_VERIFY((d = dialog())); }();
        return d;
    }

private slots:
    // Runs before each test and before each of its data rows. These replies are the defaults: a
    // test puts a single reply in front with enqueueAdmin(), or sets a standing one with
    // onAdmin().
    void init()
    {
        f.start();
        f.server->onAdmin("GET", "payroll/payheads", FakeReply::json(200, payHeadRows()));
        // The create is answered without a body, so the rows shown after it can only come from
        // another GET.
        f.server->onAdmin("POST", "payroll/payheads", FakeReply::empty(200));
    }
    void cleanup()
    {
        f.stop();
        screen = nullptr;
    }

    void theListNamesEachTypeBelowOneADeduction()
    {
        open();
        QCOMPARE(table()->headers(), (QStringList{"S.No", "Description", "Notes", "Type", "Action"}));
        // The serial number counts the rows and is not the id: ids 1, 4, 6 and 7 are listed as 1
        // to 4.
        QCOMPARE(columnTexts(table(), 0), (QStringList{"1", "2", "3", "4"}));
        QCOMPARE(columnTexts(table(), 1), (QStringList{"Basic Salary", "Income Tax", "Loan", "Fine"}));
        QCOMPARE(columnTexts(table(), 2), (QStringList{"Monthly", "", "", "Late"}));
        // Loan's 0 and Fine's text "-1" both come out as "Deduction", as the number -1 does.
        QCOMPARE(columnTexts(table(), 3), (QStringList{"Addition", "Deduction", "Deduction", "Deduction"}));
        // Other tests press these by position, 0 for "Edit" and 1 for "Delete", so swapping them
        // here means changing those calls too.
        QCOMPARE(actionTips(table(), 0, 4), (QStringList{"Edit", "Delete"}));
    }

    void aCreateSendsTheTrimmedBodyAndStartsAfresh()
    {
        open();
        type(field(screen, "name"), "  House Rent ");
        // Not the type the form starts with, so the body shows that the choice was sent and the
        // last check shows that it was put back.
        choose(typeBox(screen), "Deduction");
        type(field(screen, "narration"), " Per month  ");
        press(screen, "Save");
        QTRY_COMPARE(f.sent("POST", "payroll/payheads").size(), 1);
        // The whole text is compared, so the order of the keys, the trimmed texts and the type as
        // a number all count.
        QCOMPARE(bodyText(f.sent("POST", "payroll/payheads").at(0)),
                 QString(R"({"name":"House Rent","type":-1,"narration":"Per month"})"));
        // The first GET came from open(); the second is the reload after the create.
        QTRY_COMPARE(f.sent("GET", "payroll/payheads").size(), 2);
        QTRY_COMPARE(f.snacks, QStringList{"Pay head saved."});
        QCOMPARE(field(screen, "name")->text(), QString());
        QCOMPARE(field(screen, "narration")->text(), QString());
        QCOMPARE(typeBox(screen)->comboBox()->currentText(), QString("Addition"));
    }

    void aRefusedCreateKeepsWhatWasTypedAndShowsTheErrors()
    {
        // Queued, so it answers this one POST ahead of the 200 that init() set.
        f.server->enqueueAdmin("POST", "payroll/payheads",
                               FakeReply::json(422, Json{{"error", "Please correct the form."},
                                                         {"errors", {{"name", Json::array({"Name is taken."})},
                                                                     {"type", Json::array({"Choose a type."})}}}}));
        open();
        type(field(screen, "name"), "Basic Salary");
        choose(typeBox(screen), "Deduction");
        press(screen, "Save");
        QTRY_COMPARE(f.snacks, QStringList{"error: Please correct the form."});
        QCOMPARE(field(screen, "name")->errorText(), std::optional<QString>("Name is taken."));
        // The name field holds its own error, while the type's stands on a line of the form looked
        // up by the key the server used.
        QCOMPARE(formOf(screen)->errorLine("type")->text(), QString("Choose a type."));
        QCOMPARE(field(screen, "name")->text(), QString("Basic Salary"));
        QCOMPARE(typeBox(screen)->comboBox()->currentText(), QString("Deduction"));
        // Still the GET of open() alone: a refused create does not reload the list.
        QCOMPARE(f.sent("GET", "payroll/payheads").size(), 1);
    }

    // A type of 0 is listed as a deduction, but the dialog opens it as an addition and sends 1.
    void theDialogOpensOnTheRowsTypeAndSendsIt_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("body");
        QTest::newRow("addition") << 0 << "Addition" << QByteArray("payroll/payheads/1")
                                  << R"({"name":"Basic Salary","type":1,"narration":"Monthly"})";
        QTest::newRow("deduction") << 1 << "Deduction" << QByteArray("payroll/payheads/4")
                                   << R"({"name":"Income Tax","type":-1,"narration":""})";
        // The row has no narration at all, yet the save sends the key with an empty text.
        QTest::newRow("type 0") << 2 << "Addition" << QByteArray("payroll/payheads/6")
                                << R"({"name":"Loan","type":1,"narration":""})";
        // The id "7" still ends up in the path, and the type "-1" goes back as a number.
        QTest::newRow("type and id as text") << 3 << "Deduction" << QByteArray("payroll/payheads/7")
                                             << R"({"name":"Fine","type":-1,"narration":"Late"})";
    }
    // Nothing is typed before "Save", so the body holds just what the dialog filled in from the
    // row.
    void theDialogOpensOnTheRowsTypeAndSendsIt()
    {
        QFETCH(int, row);
        QFETCH(QString, shown);
        QFETCH(QByteArray, path);
        QFETCH(QString, body);
        f.server->onAdmin("PUT", path, FakeReply::empty(200));
        open();
        QDialog* d = openDialog(row);
        QCOMPARE(d->windowTitle(), QString("Pay Head"));
        QCOMPARE(typeBox(d)->comboBox()->currentText(), shown);
        press(d, "Save");
        // The dialog is looked up again because d may point to a deleted object once it has
        // closed.
        QTRY_VERIFY(!dialog());
        QCOMPARE(f.sent("PUT", path).size(), 1);
        QCOMPARE(bodyText(f.sent("PUT", path).at(0)), body);
        // The list, the record read again before the save, the list after it.
        QTRY_COMPARE(f.sent("GET", "payroll/payheads").size(), 3);
        QTRY_COMPARE(f.snacks, QStringList{"Pay head updated."});
    }

    void aRefusedEditStaysOpenWithWhatWasTyped()
    {
        f.server->onAdmin("PUT", "payroll/payheads/4",
                          FakeReply::json(422, Json{{"error", "Please correct the form."},
                                                    {"errors", {{"name", Json::array({"Too short."})}}}}));
        open();
        QDialog* d = openDialog(1);
        // Both values differ from the row's, Income Tax and -1, so the checks below can't pass on
        // a dialog that was filled again from the list.
        type(field(d, "name"), "Tx");
        choose(typeBox(d), "Addition");
        press(d, "Save");
        QTRY_COMPARE(field(d, "name")->errorText(), std::optional<QString>("Too short."));
        QTRY_COMPARE(f.snacks, QStringList{"error: Please correct the form."});
        QVERIFY(d->isVisible());
        QCOMPARE(field(d, "name")->text(), QString("Tx"));
        QCOMPARE(bodyText(f.sent("PUT", "payroll/payheads/4").at(0)), QString(R"({"name":"Tx","type":1,"narration":""})"));
        // The page's own form is untouched by the dialog; the list is not loaded again.
        QCOMPARE(field(screen, "name")->text(), QString());
        // One GET is the opening load and one the read before the save; a third would follow only
        // a successful PUT.
        QCOMPARE(f.sent("GET", "payroll/payheads").size(), 2);
    }

    void cancelSendsNothing()
    {
        open();
        QDialog* d = openDialog(0);
        // An unchanged dialog would have nothing to lose; this edit is what brings up the
        // question.
        type(field(d, "name"), "Changed");
        // The name typed would be lost: asked first; "Cancel" keeps the dialog and the name.
        press(d, "Cancel");
        answerDiscardChanges(f.window.get(), false);
        QVERIFY(d->isVisible());
        QCOMPARE(field(d, "name")->text(), QString("Changed"));
        press(d, "Cancel");
        answerDiscardChanges(f.window.get(), true);
        QTRY_VERIFY(!dialog());
        // That nothing was sent can only be checked after giving a stray request the time to
        // arrive.
        f.settle();
        QVERIFY(f.sentWith("PUT").isEmpty());
        QCOMPARE(f.sent("GET", "payroll/payheads").size(), 1);
    }

    void deleteAsksAndReloadsOnlyAfterSuccess_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("snacks");
        // All GETs of the test, the opening load included: 2 means one reload after the delete, 1
        // means none.
        QTest::addColumn<int>("loads");
        QTest::newRow("deleted") << 200 << QStringList{"Selected record deleted successfully."} << 2;
        QTest::newRow("refused") << 409 << QStringList{"error: The pay head is in use."} << 1;
    }
    void deleteAsksAndReloadsOnlyAfterSuccess()
    {
        QFETCH(int, status);
        QFETCH(QStringList, snacks);
        QFETCH(int, loads);
        f.server->onAdmin("DELETE", "payroll/payheads/4",
                          FakeReply::json(status, status == 200 ? Json::object() : Json{{"error", "The pay head is in use."}}));
        open();
        pressAction(table(), 1, 4, 1);
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()));
        QCOMPARE(prompt->titleLabel()->text(), QString("Are you sure to delete this record?"));
        QCOMPARE(prompt->messageLabel()->text(), QString("Income Tax"));
        QCOMPARE(prompt->confirmButton()->text(), QString("Delete"));
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(f.snacks, snacks);
        // Waits before counting, as a reload that should not happen could otherwise still be on
        // its way when the refused row is checked.
        f.settle();
        QCOMPARE(f.sent("DELETE", "payroll/payheads/4").size(), 1);
        QCOMPARE(f.sent("GET", "payroll/payheads").size(), loads);
    }

    void aSlowDeleteIsSentOnce_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("snacks");
        QTest::newRow("bin") << false << 200 << QStringList{"Selected record deleted successfully."};
        QTest::newRow("Delete key") << true << 200 << QStringList{"Selected record deleted successfully."};
        QTest::newRow("bin, refused") << false << 409 << QStringList{"error: The pay head is in use."};
        QTest::newRow("Delete key, refused") << true << 409 << QStringList{"error: The pay head is in use."};
    }
    void aSlowDeleteIsSentOnce()
    {
        QFETCH(bool, byKey);
        QFETCH(int, status);
        QFETCH(QStringList, snacks);
        const Json body = status == 200 ? Json::object() : Json{{"error", "The pay head is in use."}};
        // The delay keeps the first DELETE unanswered while the second attempt is made, which is
        // the moment this test is about.
        f.server->onAdmin("DELETE", "payroll/payheads/4", FakeReply::json(status, body).withDelay(1000));
        open();
        // The arguments 1, 4, 1 are row, column and action, as in pressAction(). The lambda lets
        // the helper read how many DELETE requests have gone out so far.
        deleteRowTwice(f.window.get(), table(), 1, 4, 1, byKey, [this] { return f.sent("DELETE", "payroll/payheads/4").size(); });
        QTRY_COMPARE(f.snacks, snacks);
        f.settle(1000);
        QCOMPARE(f.sent("DELETE", "payroll/payheads/4").size(), 1);
        // Once the reply is in, the row's bin asks again.
        pressAction(table(), 1, 4, 1);
        // Holds after a refusal and after a success alike: the fake list still contains Income Tax
        // when it is loaded again, so row 1 is there in both cases.
        QTRY_VERIFY(f.window->findChild<ConfirmPrompt*>());
    }

    void aGoodLoadAfterAFailedOneShowsTheList()
    {
        // Only the first load fails; the next GET gets the rows set in init().
        f.server->enqueueAdmin("GET", "payroll/payheads", FakeReply::json(500, Json{{"error", "The list is down."}}));
        screen = f.open(new PayHeadScreen);
        QTRY_VERIFY(screen->grid() && screen->createFields());
        LoadSign* sign = screen->grid()->loadSign();
        QTRY_COMPARE(sign->state(), LoadSign::State::Failed);
        QCOMPARE(sign->errorBox()->messageLabel()->text(), QString("The list is down."));
        // The text comes from the server, so it has to be shown as it is and not read as rich
        // text.
        QCOMPARE(sign->errorBox()->messageLabel()->textFormat(), Qt::PlainText);
        QVERIFY(!table()->isVisible());
        type(field(screen, "name"), "Bonus");
        // No retry is pressed: the create succeeds, and the reload that follows it is the good
        // load.
        press(screen, "Save");
        QTRY_COMPARE(sign->state(), LoadSign::State::Done);
        QVERIFY(table()->isVisible());
        QCOMPARE(table()->rowCount(), 4);
    }

    // A slow list shows the loading sign, never "No record found.", and has no pager.
    void aListOnItsWayShowsTheLoadingSign()
    {
        // Long enough for the checks of the loading state to run before the answer arrives.
        f.server->enqueueAdmin("GET", "payroll/payheads", FakeReply::json(200, payHeadRows()).withDelay(1500));
        screen = f.open(new PayHeadScreen);
        QTRY_VERIFY(screen->grid());
        LoadSign* sign = screen->grid()->loadSign();
        QTRY_VERIFY(sign->isVisible());
        QCOMPARE(sign->state(), LoadSign::State::Loading);
        QVERIFY(sign->bar()->isVisible());
        QVERIFY(!table()->isVisible());
        QTRY_COMPARE(sign->state(), LoadSign::State::Done);
        QVERIFY(table()->isVisible());
        QCOMPARE(table()->rowCount(), 4);
        // The pager exists but stays hidden, whereas the search field is not there at all.
        QVERIFY(!screen->grid()->pager()->isVisible());
        QVERIFY(!screen->grid()->searchField());
    }
};

// The test class is declared in this source file, so the .moc below has to be included here for
// its Q_OBJECT code to be built.
QTEST_MAIN(PayHeadScreenTest)
#include "tst_pay_head_screen.moc"
