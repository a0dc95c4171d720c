// The fee types screen as staff meet it: the list and who may change a row, the body a create
// and an edit send, a sort order that is not a number, field errors, a failed list load and
// the good one after it, deleting.
#include "fee_setup_fixture.h"

#include "features/admin/fees/fee_types_screen.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_dialog_widget.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/record_fields.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/status_lines.h"
#include "support/limit_after_arrival.h"
#include "support/table_keys.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <optional>

using namespace zorvane;
using namespace zorvane::fees_test;
using zorvane::testing::LimitAfterArrival;
using zorvane::testing::heardCell;

// Lets a FakeReply travel as a QTest data column: unknownOutcomeHoldsTheSave_data() declares one
// with addColumn and the test reads it back with QFETCH, and both need the type known to Qt's
// meta-type system. The macro has to stand outside the namespaces and name the type in full.
Q_DECLARE_METATYPE(zorvane::fake::FakeReply)

namespace {

// Three rows that differ in what they leave out: row 0 is editable, row 1 has empty notes and
// "allowEdit" false, and row 2 has no sort order, no flags and no "allowEdit". The tests address
// rows by this order and expect three of them, so a new row belongs at the end and changes those
// expectations.
Json typeRows()
{
    return Json{{"items",
                 Json::array({
                     Json{{"id", 1}, {"typeName", "Tuition Fee"}, {"sortOrder", 1}, {"notes", "Monthly"},
                          {"allowDiscount", true}, {"isOptional", false}, {"allowEdit", true}},
                     Json{{"id", 4}, {"typeName", "Transport Fee"}, {"sortOrder", 4}, {"notes", ""},
                          {"allowDiscount", false}, {"isOptional", true}, {"allowEdit", false}},
                     Json{{"id", 5}, {"typeName", "Lab"}, {"notes", "Once"}},
                 })}};
}

}  // namespace

// The tests work on what passes between screen and server. init() gives the server a standing list
// and a standing good POST, a test adds the answers it needs, and the screen is opened after that,
// because its first list GET takes whatever answer is ready. Results are judged by the requests
// the server recorded and by the snacks the fixture collected. The GET counts are exact, so one
// reload too many fails just as a missing one does.
class FeeTypesScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    // Set by open(), or by a test that opens the screen in its own way, and cleared in cleanup()
    // so that no test reaches the screen of the test before it.
    FeeTypesScreen* screen = nullptr;

    // Returns once the rows and the create form are there, so a test can type or count requests
    // straight away. It does not suit a first load that fails, because loaded() waits for rows
    // that such a load does not bring.
    void open()
    {
        screen = f.open(new FeeTypesScreen);
        QTRY_VERIFY(loaded());
    }
    // The order matters while QTRY_VERIFY polls: grid() can still be null then, and it is tested
    // before its rows are asked for.
    bool loaded() const { return screen->grid() && screen->grid()->rows().has_value() && screen->createFields(); }
    AppTextField* field(const QString& key) { return screen->createFields()->textField(key); }
    // The cast is unchecked. It holds because the callers pass the pointer editDialog() found,
    // which is a FormDialog handed on as a QDialog.
    static AppTextField* field(QDialog* dialog, const QString& key)
    {
        return static_cast<FormDialog*>(dialog)->fields()->textField(key);
    }
    // Finds a box by its object name. The create form's names have a blank, as in "Allow
    // Discount", while those of the edit dialog have none, as in "AllowDiscount".
    QCheckBox* box(const QString& label) { return screen->findChild<QCheckBox*>(label); }
    GridTable* table() { return screen->findChild<GridTable*>(); }
    // Clicks the first button reading "Save" among the screen's descendants and stops there, so
    // one call makes one click. With no such button the test is marked failed by QFAIL, which
    // returns from this helper and not from its caller.
    void pressSave()
    {
        for (QPushButton* button : screen->findChildren<QPushButton*>())
            if (button->text() == "Save") {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        QFAIL("no Save button");
    }
    // The create form's own button, for checks on whether it is enabled. A button whose window is
    // a dialog is passed over, so an open edit dialog cannot be taken for the form. Without a
    // match the answer is null.
    QPushButton* save()
    {
        for (QPushButton* button : screen->findChildren<QPushButton*>())
            if (button->text() == "Save" && !button->window()->inherits("QDialog"))
                return button;
        return nullptr;
    }
    // Searches the whole window, not the screen, and gives null when no dialog is open. The tests
    // therefore use it both to wait for a dialog to come and to wait for it to go.
    QDialog* editDialog() { return f.window->findChild<FormDialog*>(); }

private slots:
    // Standing answers, used whenever no queued one is left: enqueueAdmin() answers are taken
    // first, one for each request. A test that queues a single refusal thus gets the good answer
    // on the second try.
    void init()
    {
        f.start();
        f.server->onAdmin("GET", "fees/types", FakeReply::json(200, typeRows()));
        f.server->onAdmin("POST", "fees/types", FakeReply::empty(200));
    }
    void cleanup()
    {
        f.stop();
        screen = nullptr;
    }

    void listShowsEachTypeAndOnlyEditableRowsHaveActions()
    {
        open();
        QCOMPARE(table()->headers(),
                 (QStringList{"Sort Order", "Description", "Notes", "Discount", "Optional", "Action"}));
        // Row 2 has no sort order, and its cell stays empty instead of showing 0.
        QCOMPARE(columnTexts(table(), 0), (QStringList{"1", "4", ""}));
        QCOMPARE(columnTexts(table(), 1), (QStringList{"Tuition Fee", "Transport Fee", "Lab"}));
        QCOMPARE(actionTips(table(), 0, 5), (QStringList{"Edit", "Delete"}));
        QCOMPARE(actionTips(table(), 1, 5), QStringList{});  // "allowEdit" false
        QCOMPARE(actionTips(table(), 2, 5), QStringList{});  // "allowEdit" absent
        // The yes/no columns are painted, not a widget a row, and heard with their column.
        QCOMPARE(table()->table()->tableView()->cellWidget(0, 3), nullptr);
        QStringList heard;
        for (int row = 0; row < 3; ++row)
            heard << heardCell(table(), row, 3) + ", " + heardCell(table(), row, 4);
        // An absent flag is heard as "No", the same as false: row 2 has neither flag and reads
        // "Discount: No, Optional: No".
        QCOMPARE(heard, (QStringList{"Discount: Yes, Optional: No", "Discount: No, Optional: Yes",
                                     "Discount: No, Optional: No"}));
    }

    // Each row gives what is typed, which boxes are clicked and the exact body expected. The
    // bodies are compared as text, so key order counts as well as values.
    void createSendsTheBody_data()
    {
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<bool>("discount");
        QTest::addColumn<bool>("optional");
        QTest::addColumn<QString>("body");

        QTest::newRow("empty sort order is null")
            << "" << "Lab" << "" << false << false
            << R"({"sortOrder":null,"typeName":"Lab","notes":"","allowDiscount":false,"isOptional":false})";
        // "2.5" is a number, so the form does not refuse it, but it is not a whole one and goes
        // out as null. Compare "abc", which is held back in aSortOrderThatIsNotANumberIsRefused().
        QTest::newRow("a decimal sort order is null")
            << "2.5" << "Lab" << "" << false << false
            << R"({"sortOrder":null,"typeName":"Lab","notes":"","allowDiscount":false,"isOptional":false})";
        // The blanks around the texts are trimmed and those inside stay: " 7 " becomes the number
        // 7 and "  Sports Fee " becomes "Sports Fee".
        QTest::newRow("blanks around sort order, name and notes")
            << " 7 " << "  Sports Fee " << " Yearly  " << true << true
            << R"({"sortOrder":7,"typeName":"Sports Fee","notes":"Yearly","allowDiscount":true,"isOptional":true})";
    }
    void createSendsTheBody()
    {
        QFETCH(QString, sort);
        QFETCH(QString, name);
        QFETCH(QString, notes);
        QFETCH(bool, discount);
        QFETCH(bool, optional);
        QFETCH(QString, body);
        open();
        QTest::keyClicks(field("sortOrder")->lineEdit(), sort);
        QTest::keyClicks(field("typeName")->lineEdit(), name);
        QTest::keyClicks(field("notes")->lineEdit(), notes);
        // The boxes start unchecked, so one click sets a flag and leaving the box alone sends
        // false.
        if (discount)
            box("Allow Discount")->click();
        if (optional)
            box("Is Optional")->click();
        pressSave();
        QTRY_COMPARE(f.sent("POST", "fees/types").size(), 1);
        QCOMPARE(bodyText(f.sent("POST", "fees/types").at(0)), body);
        // Saved: the list again, an empty form.
        QTRY_COMPARE(f.sent("GET", "fees/types").size(), 2);
        QTRY_COMPARE(f.snacks, QStringList{"Information added to database successfully."});
        QCOMPARE(field("sortOrder")->text(), QString());
        QCOMPARE(field("typeName")->text(), QString());
        QCOMPARE(field("notes")->text(), QString());
        QVERIFY(!box("Allow Discount")->isChecked());
        QVERIFY(!box("Is Optional")->isChecked());
    }

    // A save whose outcome is unknown says so, keeps the typed type and is held until the
    // list has been read again; the server got it once.
    void unknownOutcomeHoldsTheSave_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("message");
        const QString tail = ": it may or may not have been saved. Reload and check before saving again.";
        QTest::newRow("HTML 200") << FakeReply::text(200, "<html>Sign in</html>", "text/html")
                                  << "The school server sent an unexpected answer" + tail;
        QTest::newRow("no answer in time") << FakeReply::neverAnswer()
                                           << "The school server did not answer in time" + tail;
        QTest::newRow("504") << FakeReply::text(504, "<html>Gateway Time-out</html>", "text/html")
                             << "The school server did not answer (code 504)" + tail;
        QTest::newRow("broken after sending") << FakeReply::drop()
                                              << "The connection to the school server broke after this was sent" + tail;
    }
    void unknownOutcomeHoldsTheSave()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, message);
        // The client's time limit is shortened only for the answer that comes too late, and runs out
        // only once the request has reached the server: every other answer comes, however long a busy
        // machine takes to give it, and the request goes, however long it takes to send.
        std::optional<LimitAfterArrival> arrival;
        // Matches one row. The 504 message begins with the same words but goes on with "(code
        // 504)" where this text has "in time", so that row keeps the normal limits.
        if (message.startsWith("The school server did not answer in time")) {
            arrival.emplace(*f.server);
            f.shell->api().sharedClient()->setLimits({std::chrono::milliseconds(800), std::chrono::milliseconds(800)});
        }
        // Queued once over the standing good POST. A client that quietly sent the save again would
        // succeed at the second try, which the final count of one POST would show.
        f.server->enqueueAdmin("POST", "fees/types", reply);
        open();
        QTest::keyClicks(field("typeName")->lineEdit(), "Sports Fee");
        pressSave();
        QTRY_COMPARE(f.snacks, QStringList{"error: " + message});
        QPushButton* reload = heldSaveButton(screen);
        QVERIFY(reload && reload->isVisible());
        QVERIFY(!save()->isEnabled());
        // The unknown outcome starts no reload by itself; the second GET comes from the press on
        // the held button.
        QCOMPARE(f.sent("GET", "fees/types").size(), 1);
        QTest::mouseClick(reload, Qt::LeftButton);
        QTRY_VERIFY(save()->isEnabled());
        QCOMPARE(f.sent("GET", "fees/types").size(), 2);
        QCOMPARE(field("typeName")->text(), QString("Sports Fee"));
        // Lets late traffic arrive before the POSTs are counted, since a repeat sent after the
        // reload would otherwise be missed.
        f.settle();
        QCOMPARE(f.sent("POST", "fees/types").size(), 1);
    }

    // The check happens before anything is sent: the field and a snack carry the same text, no
    // POST goes out, and both inputs keep what was typed.
    void aSortOrderThatIsNotANumberIsRefused()
    {
        open();
        QTest::keyClicks(field("sortOrder")->lineEdit(), "abc");
        QTest::keyClicks(field("typeName")->lineEdit(), "Lab");
        pressSave();
        QTRY_COMPARE(field("sortOrder")->errorText(), std::optional<QString>("Enter a number"));
        QTRY_COMPARE(f.snacks, QStringList{"error: Enter a number"});
        QVERIFY(f.sent("POST", "fees/types").isEmpty());
        QCOMPARE(field("sortOrder")->text(), QString("abc"));
        QCOMPARE(field("typeName")->text(), QString("Lab"));
    }

    // The name is left empty on purpose and the request still goes, so the message under it is the
    // server's. The queued 422 answers the first save and the standing 200 the second, after which
    // both field errors must be gone, including the one under notes, an input not touched in
    // between.
    void serverFieldErrorsStandUnderTheirInputsUntilTheNextSave()
    {
        f.server->enqueueAdmin("POST", "fees/types",
                               FakeReply::json(422, Json{{"error", "Please correct the form."},
                                                         {"errors", {{"typeName", Json::array({"Name is required."})},
                                                                     {"notes", Json::array({"Too long."})}}}}));
        open();
        QTest::keyClicks(field("notes")->lineEdit(), "x");
        box("Is Optional")->click();
        pressSave();
        QTRY_COMPARE(field("typeName")->errorText(), std::optional<QString>("Name is required."));
        QCOMPARE(field("notes")->errorText(), std::optional<QString>("Too long."));
        QTRY_COMPARE(f.snacks, QStringList{"error: Please correct the form."});
        QCOMPARE(field("notes")->text(), QString("x"));
        QVERIFY(box("Is Optional")->isChecked());
        // A refused save does not reload the list.
        QCOMPARE(f.sent("GET", "fees/types").size(), 1);

        QTest::keyClicks(field("typeName")->lineEdit(), "Lab");
        pressSave();
        QTRY_COMPARE(f.sent("GET", "fees/types").size(), 2);
        QCOMPARE(field("typeName")->errorText(), std::nullopt);
        QCOMPARE(field("notes")->errorText(), std::nullopt);
    }

    // A failed load shows its text in the list card; a good load later shows the list again.
    void aGoodLoadAfterAFailedOneShowsTheList()
    {
        f.server->enqueueAdmin("GET", "fees/types", FakeReply::json(500, Json{{"error", "The list is down."}}));
        // Opened without open(), whose wait for rows could not end after the queued 500. The grid
        // and the create form are there even so, and that is what is waited for.
        screen = f.open(new FeeTypesScreen);
        QTRY_VERIFY(screen->grid() && screen->createFields());
        LoadSign* sign = screen->grid()->loadSign();
        QTRY_COMPARE(sign->state(), LoadSign::State::Failed);
        QCOMPARE(sign->errorBox()->messageLabel()->text(), QString("The list is down."));
        QVERIFY(!table()->isVisible());
        QVERIFY(f.snacks.isEmpty());

        // A successful create is what triggers the second load here. Its GET meets the standing
        // list, as the 500 was used up, and the same sign goes from Failed to Done.
        QTest::keyClicks(field("typeName")->lineEdit(), "Lab");
        pressSave();
        QTRY_VERIFY(table()->isVisible());
        QCOMPARE(sign->state(), LoadSign::State::Done);
        QCOMPARE(table()->rowCount(), 3);
    }

    void editSendsTheRowsIdAndItsRefusals()
    {
        // Three answers for one address, taken in this order: 422 with a field error, 409 without
        // one, then the standing 200. The three presses of Save below walk through them while the
        // dialog stays open.
        f.server->enqueueAdmin("PUT", "fees/types/1",
                               FakeReply::json(422, Json{{"error", "Check the sort order."},
                                                         {"errors", {{"sortOrder", Json::array({"Taken."})}}}}));
        f.server->enqueueAdmin("PUT", "fees/types/1", FakeReply::json(409, Json{{"error", "Busy, try later."}}));
        f.server->onAdmin("PUT", "fees/types/1", FakeReply::empty(200));
        open();
        pressAction(table(), 0, 5, 0);
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = editDialog()));
        auto* name = field(dialog, "typeName");
        auto* sort = field(dialog, "sortOrder");
        QCOMPARE(name->label(), QString("Fee Type: *"));
        QCOMPARE(sort->label(), QString("Sorted order: *"));
        QCOMPARE(field(dialog, "notes")->label(), QString("Note/Describtion:"));
        QCOMPARE(name->text(), QString("Tuition Fee"));
        QCOMPARE(sort->text(), QString("1"));
        QVERIFY(dialog->findChild<QCheckBox*>("AllowDiscount")->isChecked());
        QVERIFY(!dialog->findChild<QCheckBox*>("IsOptional")->isChecked());
        QPushButton* save = nullptr;
        // This local hides the save() helper, which skips buttons inside dialogs and so could not
        // find this one.
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text() == "Save")
                save = b;
        QVERIFY(save);

        // keyClicks() inserts at the cursor, so the old name is selected first to be replaced. The
        // blanks typed around "Tuition" are gone from the body that is sent.
        name->lineEdit()->selectAll();
        QTest::keyClicks(name->lineEdit(), " Tuition ");
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_COMPARE(sort->errorText(), std::optional<QString>("Taken."));
        // A refusal without field errors: its message, the earlier one gone with the new save.
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_COMPARE(f.snacks.size(), 2);
        QCOMPARE(f.snacks.last(), QString("error: Busy, try later."));
        QCOMPARE(sort->errorText(), std::nullopt);
        QVERIFY(dialog->isVisible());

        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_VERIFY(!editDialog());
        QCOMPARE(f.sent("PUT", "fees/types/1").size(), 3);
        QCOMPARE(bodyText(f.sent("PUT", "fees/types/1").last()),
                 QString(R"({"sortOrder":1,"typeName":"Tuition","notes":"Monthly","allowDiscount":true,"isOptional":false})"));
        // The list, the record read again before each of the three saves, the list after them.
        QTRY_COMPARE(f.sent("GET", "fees/types").size(), 5);
        QTRY_COMPARE(f.snacks.last(), QString("Saved"));
    }

    // "x1" is refused in the dialog before the record is read again, so the count stays at the one
    // GET of the first load. Closing with a changed field brings up the question about discarding,
    // which has to be answered before the dialog goes.
    void closingTheDialogReloadsNothing()
    {
        open();
        pressAction(table(), 0, 5, 0);
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = editDialog()));
        field(dialog, "sortOrder")->lineEdit()->selectAll();
        QTest::keyClicks(field(dialog, "sortOrder")->lineEdit(), "x1");
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text() == "Save")
                QTest::mouseClick(b, Qt::LeftButton);
        QTRY_COMPARE(field(dialog, "sortOrder")->errorText(), std::optional<QString>("Enter a number"));
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text() == "Close")
                QTest::mouseClick(b, Qt::LeftButton);
        answerDiscardChanges(f.window.get(), true);
        QTRY_VERIFY(!editDialog());
        f.settle();
        QVERIFY(f.sentWith("PUT").isEmpty());
        QCOMPARE(f.sent("GET", "fees/types").size(), 1);
    }

    void aNarrowWindowShowsCardsAndANarrowerDialog()
    {
        screen = f.open(new FeeTypesScreen, 360);
        QTRY_VERIFY(loaded());
        QTRY_VERIFY(table()->table()->isPhoneLayout());
        // Runs the Edit action straight from the table's row data, since the phone layout shows
        // cards and not the cells a click would aim at. Cell 5 is the Action column and action 0
        // is Edit.
        table()->table()->rows().at(0).cells.at(5).actions.at(0).onTriggered();
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = editDialog()));
        QVERIFY(field(dialog, "typeName")->width() <= 360);
        dialog->reject();
        QTRY_VERIFY(!editDialog());
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }
    void deleteAsksFirst()
    {
        QFETCH(bool, confirm);
        f.server->onAdmin("DELETE", "fees/types/1", FakeReply::empty(200));
        open();
        pressAction(table(), 0, 5, 1);
        ConfirmPrompt* prompt = nullptr;
        // QTRY_VERIFY evaluates its expression again on each try, so the assignment inside it both
        // waits for the prompt and leaves the pointer set. The second pair of parentheses marks
        // the assignment as intended.
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()));
        QCOMPARE(prompt->titleLabel()->text(), QString("Are you sure to delete this record?"));
        QCOMPARE(prompt->messageLabel()->text(), QString("Tuition Fee"));
        QTest::mouseClick(confirm ? prompt->confirmButton() : prompt->cancelButton(), Qt::LeftButton);
        if (confirm) {
            QTRY_COMPARE(f.sent("GET", "fees/types").size(), 2);
            QCOMPARE(f.sent("DELETE", "fees/types/1").size(), 1);
            QTRY_COMPARE(f.snacks, QStringList{"Deleted"});
        } else {
            QTRY_VERIFY(!f.window->findChild<ConfirmPrompt*>());
            // Gives a wrongly sent DELETE time to reach the server before its absence is checked.
            f.settle();
            QVERIFY(f.sentWith("DELETE").isEmpty());
        }
    }
};

// Supplies main() with a QApplication, which widgets need. The .moc include after it is required
// because a Q_OBJECT class is defined in this source file.
QTEST_MAIN(FeeTypesScreenTest)
#include "tst_fee_types_screen.moc"
