// The payment methods screen: the body of a create and of an update (campus 0 included, the
// method read again first), where field errors show, the 30-character name, the campus kept by
// Reset and a save, and Edit on another row while the form holds typed work.
#include "fee_setup_fixture.h"

#include "core/models/json_values.h"
#include "features/admin/fees/payment_methods_screen.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/record_fields.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/small_inputs.h"
#include "support/table_keys.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

using namespace zorvane;
using namespace zorvane::fees_test;

namespace {

// Row 1 leaves out both the campus and the partial payment flag, so the tests see how absent
// members are listed, loaded and sent. The ids 1 and 3 differ from the row indexes 0 and 1, so a
// PUT path built from the row instead of the id would not match.
const Json kMethods = {{"items", Json::array({
                                     Json{{"id", 1}, {"paymentMethodName", "Cash"}, {"campusId", 2}, {"allowPartialPayment", true}},
                                     Json{{"id", 3}, {"paymentMethodName", "Online"}},
                                 })}};

}  // namespace

// Qt Test runs init() and cleanup() around every test, and around every data row, so fixture,
// server answers and screen start fresh. A test calls open() before it touches a widget. The small
// helpers look their widgets up again on each call, because the form changes between creating and
// updating.
class PaymentMethodsScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    // Set by open() and null outside a test. The helpers dereference it unchecked, so none of them
    // may run before open().
    PaymentMethodsScreen* screen = nullptr;

    void open()
    {
        screen = f.open(new PaymentMethodsScreen);
        // Waits for the list's answer as well as the form. The order of the && matters: grid() may
        // still be null on the first tries.
        QTRY_VERIFY(screen->grid() && screen->grid()->rows().has_value() && screen->createFields());
        // A new form starts on campus 1. The create case below relies on this for its
        // "campusId":1.
        QCOMPARE(campus(), std::optional<qint64>(1));
    }
    // Reads the value the form holds, not what the drop-down shows. Anything but an integer
    // becomes nullopt, so campus 0 stays distinct from no campus at all.
    std::optional<qint64> campus() const
    {
        const Json& value = member(*screen->values(), "campusId");
        return value.is_number_integer() ? std::optional<qint64>(value.get<qint64>()) : std::nullopt;
    }
    PickDropdown* campusDrop() { return screen->createFields()->choiceBox("campusId"); }
    AppTextField* name() { return screen->createFields()->textField("paymentMethodName"); }
    QCheckBox* partial() { return screen->findChild<QCheckBox*>("Allow Partial Payment"); }
    GridTable* table() { return screen->findChild<GridTable*>(); }
    // The same button reads "Save" for a new method and "Update" once a row is loaded. Tests that
    // care about the mode look for one label by name; the others come here.
    QPushButton* saveButton()
    {
        QPushButton* b = buttonOf(screen, "Save");
        return b ? b : buttonOf(screen, "Update");
    }

private slots:
    void init()
    {
        // The server has to be started before answers are set on it. A test may call onAdmin()
        // again for the same route to put its own answer in place of these.
        f.start();
        f.server->onAdmin("GET", "fees/payment-methods", FakeReply::json(200, kMethods));
        // The write answers have empty bodies, so the success messages the tests expect cannot
        // have come from the server.
        f.server->onAdmin("POST", "fees/payment-methods", FakeReply::empty(200));
        f.server->onAdmin("PUT", "fees/payment-methods/3", FakeReply::empty(200));
        f.server->onAdmin("PUT", "fees/payment-methods/1", FakeReply::empty(200));
    }
    void cleanup()
    {
        f.stop();
        screen = nullptr;
    }

    // Whether a method takes part payments is painted in its row, and heard with its column.
    void theListSaysWhichMethodsTakePartPayments()
    {
        open();
        QTRY_COMPARE(table()->rowCount(), 2);
        QCOMPARE(table()->table()->tableView()->cellWidget(0, 1), nullptr);
        QCOMPARE(testing::heardCell(table(), 0, 1), QString("Allow Partial Payment: Yes"));
        // Row 1 has no allowPartialPayment member; absent reads as "No".
        QCOMPARE(testing::heardCell(table(), 1, 1), QString("Allow Partial Payment: No"));
    }

    void saveSendsTheForm_data()
    {
        QTest::addColumn<int>("editRow");  // -1: a new method
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("done");
        QTest::addColumn<qint64>("campusAfter");
        QTest::addColumn<int>("loads");  // of the list, one more when an update reads it again

        // The spaces around "Card" must reach the server untrimmed. The box starts unchecked, so
        // the one click sends true.
        QTest::newRow("create, name as typed") << -1 << "  Card " << QByteArray("POST fees/payment-methods")
                                               << R"({"paymentMethodName":"  Card ","campusId":1,"allowPartialPayment":true})"
                                               << "Information added to database successfully." << qint64(1) << 2;
        // Row 1 is id 3. " Web" is added to the loaded "Online", the absent flag loads unchecked
        // and is clicked to true, and the absent campus goes out as 0 instead of being left out.
        QTest::newRow("update a row without campus") << 1 << " Web" << QByteArray("PUT fees/payment-methods/3")
                                                      << R"({"paymentMethodName":"Online Web","campusId":0,"allowPartialPayment":true})"
                                                      << "Saved" << qint64(0) << 3;
        // Nothing is typed, so the name goes back as loaded. The flag goes from true to false, and
        // campus 2 must replace the form's starting campus 1.
        QTest::newRow("update a row of another campus") << 0 << "" << QByteArray("PUT fees/payment-methods/1")
                                                        << R"({"paymentMethodName":"Cash","campusId":2,"allowPartialPayment":false})"
                                                        << "Saved" << qint64(2) << 3;
    }
    void saveSendsTheForm()
    {
        QFETCH(int, editRow);
        QFETCH(QString, typed);
        QFETCH(QByteArray, request);
        QFETCH(QString, body);
        QFETCH(QString, done);
        QFETCH(qint64, campusAfter);
        QFETCH(int, loads);
        open();
        if (editRow >= 0) {
            // Column 2 holds the row's action buttons: 0 is Edit, 1 is Delete.
            pressAction(table(), editRow, 2, 0);
            QTRY_VERIFY(buttonOf(screen, "Update"));
            // Campus 0 matches no choice, so the drop-down shows nothing although the body will
            // carry 0.
            QCOMPARE(campusDrop()->shownValue(), campusAfter == 0 ? std::nullopt : std::optional<qint64>(campusAfter));
        }
        // Moves the cursor to the end without selecting, so the typed text is added to the loaded
        // name instead of landing inside it or replacing it.
        name()->lineEdit()->end(false);
        QTest::keyClicks(name()->lineEdit(), typed);
        partial()->click();
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        const QList<QByteArray> parts = request.split(' ');
        QTRY_COMPARE(f.sent(parts[0], parts[1]).size(), 1);
        // Compared as text, so the order of the members counts as well as their values.
        QCOMPARE(bodyText(f.sent(parts[0], parts[1]).at(0)), body);
        // A create reads the list on opening and after the save, 2 in all. An update also reads it
        // just before the PUT, which makes 3.
        QTRY_COMPARE(f.sent("GET", "fees/payment-methods").size(), loads);
        QTRY_COMPARE(f.snacks, QStringList{done});
        // Reset after the save: a new method of the same campus.
        QCOMPARE(name()->text(), QString());
        QVERIFY(!partial()->isChecked());
        QVERIFY(buttonOf(screen, "Save"));
        QCOMPARE(screen->editingId(), std::nullopt);
        // The campus of the saved method stays, even when it is 0: the form does not go back to
        // the starting 1.
        QCOMPARE(campus(), std::optional<qint64>(campusAfter));
    }

    void fieldErrorsStandUnderTheirFieldsUntilReset()
    {
        // Takes the place of the empty 200 from init(). The keys under "errors" are the member
        // names of the request body, which is how a message finds its field.
        f.server->onAdmin("POST", "fees/payment-methods",
                          FakeReply::json(422, Json{{"error", "Please correct the form."},
                                                    {"errors", {{"campusId", Json::array({"Pick a campus."})},
                                                                {"paymentMethodName", Json::array({"Name taken."})}}}}));
        open();
        QTest::keyClicks(name()->lineEdit(), "Card");
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QTRY_COMPARE(name()->errorText(), std::optional<QString>("Name taken."));
        QCOMPARE(screen->createFields()->errorLine("campusId")->text(), QString("Pick a campus."));
        // A refused save must not clear what was typed.
        QCOMPARE(name()->text(), QString("Card"));
        QTest::mouseClick(buttonOf(screen, "Reset"), Qt::LeftButton);
        QCOMPARE(name()->errorText(), std::nullopt);
        QVERIFY(!screen->createFields()->errorLine("campusId")->isVisible());
    }

    void theNameTakesThirtyCharacters()
    {
        open();
        auto* counter = screen->findChild<QLabel*>("paymentMethodNameCounter");
        QCOMPARE(counter->text(), QString("0/30"));
        // Of 35 keys the last 5 are dropped: the limit stops typing, it does not wait for the save
        // to complain.
        QTest::keyClicks(name()->lineEdit(), QString(35, 'x'));
        QCOMPARE(name()->text(), QString(30, 'x'));
        QCOMPARE(counter->text(), QString("30/30"));
    }

    void resetKeepsTheChosenCampus()
    {
        open();
        // "City" is campus 2. It has to differ from the starting campus 1, or a Reset that
        // restored the default would go unnoticed.
        choose(campusDrop(), "City");
        QCOMPARE(campus(), std::optional<qint64>(2));
        // A campus chosen is an edit: loading a row asks first.
        pressAction(table(), 0, 2, 0);
        ConfirmPrompt* prompt = nullptr;
        // The prompt appears some time after the press, so the lookup is repeated until it finds
        // one. The extra parentheses keep the assignment a single condition.
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()));
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(name()->text(), QString("Cash"));
        QVERIFY(partial()->isChecked());
        QTest::mouseClick(buttonOf(screen, "Reset"), Qt::LeftButton);
        QCOMPARE(name()->text(), QString());
        QVERIFY(!partial()->isChecked());
        QVERIFY(buttonOf(screen, "Save"));
        QCOMPARE(campus(), std::optional<qint64>(2));
    }

    void deletingTheLoadedRowLeavesTheFormLoaded()
    {
        f.server->onAdmin("DELETE", "fees/payment-methods/1", FakeReply::empty(200));
        open();
        pressAction(table(), 0, 2, 0);
        QTRY_VERIFY(buttonOf(screen, "Update"));
        pressAction(table(), 0, 2, 1);
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()));
        QCOMPARE(prompt->titleLabel()->text(), QString("Are you sure to delete this record?"));
        QCOMPARE(prompt->messageLabel()->text(), QString("Cash"));
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        // One read from opening and one after the delete.
        QTRY_COMPARE(f.sent("GET", "fees/payment-methods").size(), 2);
        // The list read again has come: the form is still the row's.
        f.settle();
        QVERIFY(buttonOf(screen, "Update"));
        // The form keeps id 1, so a save from here would still be an update of that row.
        QCOMPARE(screen->editingId(), std::optional<qint64>(1));
    }

    // Edit on another row would replace what was typed: it asks first; "Cancel" keeps it.
    void editOnAnotherRowWithTypedWorkAsksFirst()
    {
        open();
        pressAction(table(), 0, 2, 0);
        QTRY_COMPARE(name()->text(), QString("Cash"));
        name()->lineEdit()->end(false);
        QTest::keyClicks(name()->lineEdit(), " Box");
        pressAction(table(), 1, 2, 0);
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()));
        QCOMPARE(prompt->titleLabel()->text(), QString("Discard changes?"));
        QTest::mouseClick(prompt->cancelButton(), Qt::LeftButton);
        // The cancelled prompt has to be gone first, or the next lookup could find it instead of
        // the new one.
        QTRY_VERIFY(!f.window->findChild<ConfirmPrompt*>());
        QCOMPARE(name()->text(), QString("Cash Box"));
        QCOMPARE(screen->editingId(), std::optional<qint64>(1));

        // Cancel did not mark the typed work as settled, so the same press must ask a second time.
        pressAction(table(), 1, 2, 0);
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()));
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(screen->editingId(), std::optional<qint64>(3));
        QCOMPARE(name()->text(), QString("Online"));
        // Nothing typed since: Edit on the first row again loads it at once.
        pressAction(table(), 0, 2, 0);
        QTRY_COMPARE(screen->editingId(), std::optional<qint64>(1));
        QVERIFY(!f.window->findChild<ConfirmPrompt*>());
    }

    // Another user renamed the method meanwhile; this user changes only the partial payment.
    void anUpdateKeepsTheOtherUsersRename()
    {
        open();
        pressAction(table(), 0, 2, 0);
        QTRY_COMPARE(name()->text(), QString("Cash"));
        // The changed list is set after the row was loaded: the form still says "Cash" while the
        // next read says "Cash Counter".
        Json renamed = kMethods;
        renamed["items"][0]["paymentMethodName"] = "Cash Counter";
        f.server->onAdmin("GET", "fees/payment-methods", FakeReply::json(200, renamed));
        partial()->click();
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("PUT", "fees/payment-methods/1").size(), 1);
        // The name was not edited here, so it comes from the list read just before the PUT; the
        // flag was, so it comes from the form. Sending the form's own "Cash" would undo the
        // rename.
        QCOMPARE(bodyText(f.sent("PUT", "fees/payment-methods/1").at(0)),
                 QString(R"({"paymentMethodName":"Cash Counter","campusId":2,"allowPartialPayment":false})"));
        QTRY_COMPARE(f.snacks, QStringList{"Saved"});
    }
    // An update whose answer was lost is held until "Reload and check" has read the methods
    // again: found as sent, the form goes on to a new method; found as before, what was typed
    // stays loaded to be saved again. Nothing is sent twice.
    void aLostUpdateIsCheckedAgainstTheMethodsReadAgain_data()
    {
        QTest::addColumn<bool>("booked");
        QTest::addColumn<QString>("said");
        QTest::newRow("booked") << true << "Saved";
        QTest::newRow("not booked") << false << "error: " + kFoundNotBooked;
    }
    void aLostUpdateIsCheckedAgainstTheMethodsReadAgain()
    {
        QFETCH(bool, booked);
        QFETCH(QString, said);
        // A gateway time-out does not tell whether the change was made, so the screen can report
        // neither success nor failure.
        f.server->enqueueAdmin("PUT", "fees/payment-methods/1", FakeReply::text(504, "<html>Gateway Time-out</html>", "text/html"));
        open();
        pressAction(table(), 0, 2, 0);
        QTRY_COMPARE(name()->text(), QString("Cash"));
        name()->lineEdit()->end(false);
        QTest::keyClicks(name()->lineEdit(), " Box");
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QPushButton* reload = nullptr;
        QTRY_VERIFY((reload = heldSaveButton(screen)) && reload->isVisible());
        // While the outcome is unknown a second save must be impossible, as it could send the
        // change twice.
        QVERIFY(!saveButton()->isEnabled());
        // The booked case lets the list show the name that was sent, "Cash Box". Otherwise the
        // answer from init() stays, with the old "Cash".
        if (booked) {
            Json after = kMethods;
            after["items"][0]["paymentMethodName"] = "Cash Box";
            f.server->onAdmin("GET", "fees/payment-methods", FakeReply::json(200, after));
        }
        // Drops whatever the failed save announced, so the message found below comes from the
        // check.
        f.snacks.clear();
        QTest::mouseClick(reload, Qt::LeftButton);
        QTRY_VERIFY(f.snacks.contains(said));
        // Still the one PUT from before: the check reads the list and sends nothing again.
        QCOMPARE(f.sent("PUT", "fees/payment-methods/1").size(), 1);
        QTRY_VERIFY(saveButton()->isEnabled());
        QCOMPARE(screen->editingId(), booked ? std::nullopt : std::optional<qint64>(1));
        QCOMPARE(name()->text(), booked ? QString() : QString("Cash Box"));
        QVERIFY(buttonOf(screen, booked ? "Save" : "Update"));
    }
};

// The class is declared in this .cpp with Q_OBJECT, so its moc file has to be included after it;
// without that the test does not link.
QTEST_MAIN(PaymentMethodsScreenTest)
#include "tst_payment_methods_screen.moc"
