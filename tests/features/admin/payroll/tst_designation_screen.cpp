// The designations as staff meet them: the list texts of leave days and advances, the body a
// create sends for empty, whole and separated numbers, an amount that is not a number, the
// edit dialog's texts and body, and deleting.
#include "payroll_fixture.h"

#include "features/admin/payroll/designation_screen.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_dialog_widget.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/status_lines.h"

#include <QLabel>

using namespace zorvane;
using namespace zorvane::payroll_test;

namespace {

// Three rows that differ in what the tests need: leave days whole, half and missing; an advance
// without decimals, with decimals and zero; employees as a number, as text and missing. The tests
// pick a row by index 0 to 2, while the request paths use the ids 1 to 3.
Json designationRows()
{
    return Json{{"items", Json::array({
                              Json{{"id", 1}, {"name", "Principal"}, {"leaveDays", 2.0}, {"advanceAmount", 25000},
                                   {"narration", "Head"}, {"employees", 1}},
                              Json{{"id", 2}, {"name", "Teacher"}, {"leaveDays", 1.5}, {"advanceAmount", 150.5},
                                   {"narration", ""}, {"employees", "12"}},
                              Json{{"id", 3}, {"name", "Clerk"}, {"advanceAmount", 0}},
                          })}};
}

}  // namespace

class DesignationScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    DesignationScreen* screen = nullptr;

    // Waits for the rows and for the create form, since the tests touch both right away. A first
    // load that fails brings no rows, so the test for that opens the screen itself.
    void open()
    {
        screen = f.open(new DesignationScreen);
        QTRY_VERIFY(screen->grid() && screen->grid()->rows().has_value() && screen->createFields());
    }
    // Takes the screen or an edit dialog: the same keys name the fields of both forms, and the
    // widget passed in decides which form is meant.
    AppTextField* field(QWidget* in, const QString& key) { return recordField(in, key); }
    GridTable* table() { return screen->findChild<GridTable*>(); }
    // Null while no edit dialog is open, so the tests poll it both for the opening and for the
    // closing.
    FormDialog* dialog() { return f.window->findChild<FormDialog*>(); }

private slots:
    // Qt Test runs this before each test and each data row, with cleanup() after it, so the tests
    // can compare request counts from the start.
    void init()
    {
        f.start();
        f.server->onAdmin("GET", "designations", FakeReply::json(200, designationRows()));
        // The answer has no body, so the text "Designation saved." comes from the client and not
        // from the server.
        f.server->onAdmin("POST", "designations", FakeReply::empty(200));
    }
    void cleanup()
    {
        f.stop();
        screen = nullptr;
    }

    void theListShowsLeaveDaysWholeAndAdvancesAsAmounts()
    {
        open();
        QCOMPARE(table()->headers(),
                 (QStringList{"S.No", "Name", "Note", "Advance", "Leaves", "Employees", "Action"}));
        QCOMPARE(columnTexts(table(), 0), (QStringList{"1", "2", "3"}));
        QCOMPARE(columnTexts(table(), 2), (QStringList{"Head", "", ""}));
        // Decimals appear only where there is a fraction, and then two of them: 150.5 reads
        // "150.50", 25000 reads "25,000".
        QCOMPARE(columnTexts(table(), 3), (QStringList{"25,000", "150.50", "0"}));
        // The third row has no leave days and shows "0"; its missing employees, in the next check,
        // stay empty instead.
        QCOMPARE(columnTexts(table(), 4), (QStringList{"2", "1.5", "0"}));
        QCOMPARE(columnTexts(table(), 5), (QStringList{"1", "12", ""}));
        // The order of these buttons gives the last argument of pressAction(): 0 edits, 1 deletes,
        // both in column 6.
        QCOMPARE(actionTips(table(), 0, 6), (QStringList{"Edit Designation", "Delete"}));
        QCOMPARE(field(screen, "leaveDays")->text(), QString("0"));
    }

    // The bodies are compared as text, so the key order counts and 0 differs from 0.0. A box left
    // empty or blank sends the integer 0, while a typed "2" sends the real 2.0.
    void aCreateSendsTheNumbersItReads_data()
    {
        QTest::addColumn<QString>("leave");
        QTest::addColumn<QString>("advance");
        QTest::addColumn<QString>("body");
        QTest::newRow("empty numbers are the integer 0")
            << "" << "  " << R"({"name":"Clerk","leaveDays":0,"advanceAmount":0,"narration":"Front desk"})";
        QTest::newRow("whole numbers go as reals")
            << "2" << "2500" << R"({"name":"Clerk","leaveDays":2.0,"advanceAmount":2500.0,"narration":"Front desk"})";
        QTest::newRow("separators are dropped")
            << "1.5" << "2,500" << R"({"name":"Clerk","leaveDays":1.5,"advanceAmount":2500.0,"narration":"Front desk"})";
    }
    void aCreateSendsTheNumbersItReads()
    {
        QFETCH(QString, leave);
        QFETCH(QString, advance);
        QFETCH(QString, body);
        open();
        // The spaces around the name and after the note are typed on purpose: the expected body
        // has both trimmed.
        type(field(screen, "name"), " Clerk ");
        type(field(screen, "leaveDays"), leave);
        type(field(screen, "advanceAmount"), advance);
        type(field(screen, "narration"), "Front desk ");
        press(screen, "Save");
        QTRY_COMPARE(f.sent("POST", "designations").size(), 1);
        QCOMPARE(bodyText(f.sent("POST", "designations").at(0)), body);
        QTRY_COMPARE(f.snacks, QStringList{"Designation saved."});
        // The second load is the list being read again after the save.
        QTRY_COMPARE(f.sent("GET", "designations").size(), 2);
        QCOMPARE(field(screen, "name")->text(), QString());
        // A saved form returns to its starting texts, which for leave days is "0" and not an empty
        // box.
        QCOMPARE(field(screen, "leaveDays")->text(), QString("0"));
        QCOMPARE(field(screen, "advanceAmount")->text(), QString());
        QCOMPARE(field(screen, "narration")->text(), QString());
    }

    // Text that does not read as a number is refused instead of being sent as 0.
    void aNumberThatDoesNotReadIsRefused_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("advance") << "advanceAmount";
        QTest::newRow("leave days") << "leaveDays";
    }
    void aNumberThatDoesNotReadIsRefused()
    {
        QFETCH(QString, key);
        open();
        type(field(screen, "name"), "Clerk");
        // The text is a five and two capital letters O, which looks like 500 but is no number.
        type(field(screen, key), "5OO");
        press(screen, "Save");
        QTRY_COMPARE(field(screen, key)->errorText(), std::optional<QString>("Enter a number"));
        QTRY_COMPARE(f.snacks, QStringList{"error: Enter a number"});
        // Gives a request sent by mistake time to arrive; without the wait the empty check could
        // pass too early.
        f.settle();
        QVERIFY(f.sent("POST", "designations").isEmpty());
        QCOMPARE(field(screen, key)->text(), QString("5OO"));
        QCOMPARE(field(screen, "name")->text(), QString("Clerk"));
    }

    void theDialogShowsTheRowAndSendsItsEdit_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("leave");
        QTest::addColumn<QString>("advance");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("body");
        // The dialog shows the advance without the separator of the list: "25000" here, "25,000"
        // there.
        QTest::newRow("whole leave days, advance with thousands")
            << 0 << "2" << "25000" << QByteArray("designations/1")
            << R"({"name":"Principal","leaveDays":2.0,"advanceAmount":25000.0,"narration":"Head"})";
        QTest::newRow("half a day, advance with decimals")
            << 1 << "1.5" << "150.50" << QByteArray("designations/2")
            << R"({"name":"Teacher","leaveDays":1.5,"advanceAmount":150.5,"narration":""})";
        // The "0" shown for the missing leave days is text that gets read, so it goes as 0.0; the
        // empty advance goes as the integer 0. The missing note is sent as an empty text.
        QTest::newRow("no advance shows empty")
            << 2 << "0" << "" << QByteArray("designations/3")
            << R"({"name":"Clerk","leaveDays":0.0,"advanceAmount":0,"narration":""})";
    }
    void theDialogShowsTheRowAndSendsItsEdit()
    {
        QFETCH(int, row);
        QFETCH(QString, leave);
        QFETCH(QString, advance);
        QFETCH(QByteArray, path);
        QFETCH(QString, body);
        f.server->onAdmin("PUT", path, FakeReply::empty(200));
        open();
        pressAction(table(), row, 6, 0);
        QDialog* d = nullptr;
        // The assignment inside the condition is intended: it is repeated until a dialog is found,
        // and d then holds it.
        QTRY_VERIFY((d = dialog()));
        QCOMPARE(d->windowTitle(), QString("Designation Edit"));
        QCOMPARE(field(d, "leaveDays")->text(), leave);
        QCOMPARE(field(d, "advanceAmount")->text(), advance);
        press(d, "Save");
        // The dialog closes once the save is through, so the PUT is on record before at(0) reads
        // it.
        QTRY_VERIFY(!dialog());
        QCOMPARE(bodyText(f.sent("PUT", path).at(0)), body);
        QTRY_COMPARE(f.snacks, QStringList{"Designation updated."});
        // The list, the record read again before the save, the list after it.
        QTRY_COMPARE(f.sent("GET", "designations").size(), 3);
    }

    void aDialogAmountThatDoesNotReadStaysOpen()
    {
        open();
        pressAction(table(), 0, 6, 0);
        QDialog* d = nullptr;
        QTRY_VERIFY((d = dialog()));
        type(field(d, "advanceAmount"), "12a");
        press(d, "Save");
        QTRY_COMPARE(field(d, "advanceAmount")->errorText(), std::optional<QString>("Enter a number"));
        QVERIFY(d->isVisible());
        press(d, "Cancel");
        // Cancelling with a changed amount asks first whether to drop the edit; the dialog goes
        // only after that answer.
        answerDiscardChanges(f.window.get(), true);
        QTRY_VERIFY(!dialog());
        f.settle();
        QVERIFY(f.sentWith("PUT").isEmpty());
        // One load fewer than after a saved edit, because no PUT went out and the list has no
        // reason to be read again.
        QCOMPARE(f.sent("GET", "designations").size(), 2);
    }

    // Only the leave days are typed, yet the form is sent, and the 422 names its errors by the
    // form's own field keys. Both texts are set together, so waiting for the first is enough.
    void serverFieldErrorsStandUnderTheirFields()
    {
        f.server->enqueueAdmin("POST", "designations",
                               FakeReply::json(422, Json{{"error", "Please correct the form."},
                                                         {"errors", {{"leaveDays", Json::array({"Too many."})},
                                                                     {"advanceAmount", Json::array({"Too much."})}}}}));
        open();
        type(field(screen, "leaveDays"), "40");
        press(screen, "Save");
        QTRY_COMPARE(field(screen, "leaveDays")->errorText(), std::optional<QString>("Too many."));
        QCOMPARE(field(screen, "advanceAmount")->errorText(), std::optional<QString>("Too much."));
        // A refused save keeps what was typed, unlike a successful one, which resets the form.
        QCOMPARE(field(screen, "leaveDays")->text(), QString("40"));
        QTRY_COMPARE(f.snacks, QStringList{"error: Please correct the form."});
    }

    // Row index 1 is the record with id 2, so the DELETE answer is set for that path and the
    // prompt must name "Teacher". The server keeps answering the same three rows, so the reload is
    // seen in the request count and not in the table.
    void aConfirmedDeletionReloads()
    {
        f.server->onAdmin("DELETE", "designations/2", FakeReply::empty(200));
        open();
        pressAction(table(), 1, 6, 1);
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()));
        QCOMPARE(prompt->messageLabel()->text(), QString("Teacher"));
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(f.snacks, QStringList{"Selected record deleted successfully."});
        QTRY_COMPARE(f.sent("GET", "designations").size(), 2);
    }

    void aFailedLoadShowsItsMessageInPlaceOfTheList()
    {
        // A queued answer serves one request, ahead of the standing one from init(): the first
        // load fails and the retry gets the three rows.
        f.server->enqueueAdmin("GET", "designations", FakeReply::json(503, Json{{"error", "Try later."}}));
        screen = f.open(new DesignationScreen);
        QTRY_VERIFY(screen->grid());
        LoadSign* sign = screen->grid()->loadSign();
        QTRY_COMPARE(sign->state(), LoadSign::State::Failed);
        QCOMPARE(sign->errorBox()->messageLabel()->text(), QString("Try later."));
        QVERIFY(!table()->isVisible());
        // "Try again" loads the list.
        press(sign, "Try again");
        QTRY_COMPARE(sign->state(), LoadSign::State::Done);
        QCOMPARE(table()->rowCount(), 3);
    }
};

// The class with Q_OBJECT stands in a .cpp file, so its moc output is included below, after the
// class is complete; without it the test would not link.
QTEST_MAIN(DesignationScreenTest)
#include "tst_designation_screen.moc"
