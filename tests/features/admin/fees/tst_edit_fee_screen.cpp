// Editing one fee slip: opening a given slip, searching a student, the line and payment
// dialogs with what they send, unreadable amounts, and deleting the slip.
#include "features/admin/fees/edit_fee_screen.h"
#include "features/admin/fees/fee_setup_fixture.h"
#include "shared/admin_ui/student_card_box.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_dialog_widget.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/record_fields.h"
#include "shared/admin_ui/searched_record.h"
#include "shared/admin_ui/status_lines.h"
#include "support/table_keys.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using namespace zorvane;
using namespace zorvane::fees_test;

namespace {

Json slipOf(int id, const std::string& regNo = "R-1")
{
    const std::string month = "2024-0" + std::to_string(id - 20) + "-01";
    return Json{{"registrationNo", regNo},
                {"forMonth", month},
                {"lines", Json::array({Json{{"id", id * 10 + 1}, {"feeType", "Tuition Fee"}, {"amount", 150}, {"discount", 50},
                                            {"discountInAmount", false}}})},
                {"receipts", Json::array({Json{{"id", id * 10 + 5}, {"date", "2024-02-07"}, {"method", ""},
                                               {"paymentMethodId", 0}, {"amount", 100}},
                                          Json{{"id", id * 10 + 6}, {"date", "2024-02-09"}, {"method", "Old Bank"},
                                               {"paymentMethodId", 9}, {"amount", 50}}})}};
}

}  // namespace

// There is no init() here: a test calls open(), which starts the fixture, registers the replies
// and shows the screen. The student reply is worked out at each request from months and regNo, so
// a test can change what the server knows while the screen is open. The demo and route tests start
// the fixture their own way.
class EditFeeScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    EditFeeScreen* screen = nullptr;
    // Read by the student reply at each request, and filled afresh by open(). A test that wants
    // other months must therefore change them after open() and before the next search.
    JsonRows months;
    QString regNo = "R-1";  // the student's registration number

    // With a slip the screen starts from that slip; without one it waits for a search. A test that
    // needs another regNo must set it before this call, because the slip replies copy it here,
    // while the student reply reads it at request time.
    void open(std::optional<qint64> slip = std::nullopt)
    {
        f.start();
        f.server->onAdmin("GET", "fees/payment-methods",
                          FakeReply::json(200, Json{{"items", Json::array({Json{{"id", 1}, {"paymentMethodName", "Cash"}}})}}));
        f.server->onAdmin("GET", "fees/student-card", [this](const RecordedRequest& r) {
            // The number must match exactly, so an untrimmed or shortened one gets the 404. Tests
            // use this to see what was really searched.
            if (r.queryValue("regNo") != regNo)
                return FakeReply::json(404, Json{{"error", "No such student."}});
            Json rows = Json::array();
            for (const Json& m : months)
                rows.push_back(m);
            return FakeReply::json(200, Json{{"name", "Hamza Ali"}, {"className", "Grade 1"}, {"sectionName", "A"},
                                             {"campusName", "Main"}, {"months", rows}});
        });
        for (int id : {21, 22, 23})
            f.server->onAdmin("GET", "fees/slips/" + QByteArray::number(id), FakeReply::json(200, slipOf(id, regNo.toStdString())));
        months = {Json{{"id", 21}, {"text", "January 2024"}}, Json{{"id", 22}, {"text", "February 2024"}},
                  Json{{"id", 23}, {"text", "March 2024"}}};
        screen = f.open(new EditFeeScreen(slip));
    }

    AppTextField* reg() const { return screen->findChild<AppTextField*>("regNo"); }
    GridTable* lines() const { return screen->findChild<GridTable*>("lines"); }
    GridTable* receipts() const { return screen->findChild<GridTable*>("receipts"); }
    // The dialog hangs under the window, not the screen. The result is null while none is open, so
    // tests wait on it both for the dialog to appear and for it to go.
    FormDialog* dialog() const { return f.window->findChild<FormDialog*>("SlipEditDialog"); }
    // Looks inside dialog() without a null check, so call it only while the dialog is open.
    AppTextField* dialogAmount() const { return dialog()->findChild<AppTextField*>("amount"); }

    // Types key by key, because the field's length limit applies to typing and a text set directly
    // would pass it by. Selecting everything first makes the new number replace the old one, and
    // Return starts the search.
    void search(const QString& number)
    {
        QLineEdit* line = reg()->lineEdit();
        line->setFocus();
        line->selectAll();
        QTest::keyClicks(line, number);
        QTest::keyClick(line, Qt::Key_Return);
    }
    void retypeAmount(const QString& text)
    {
        zorvane::testing::type(dialogAmount(), text);
    }
    void pressDialogSave() { QTest::mouseClick(dialog()->saveButton(), Qt::LeftButton); }

private slots:
    // One test object serves all the tests, so regNo is put back here for the next one. The months
    // need no reset, as open() fills them.
    void cleanup()
    {
        f.stop();
        screen = nullptr;
        regNo = "R-1";
    }

    // A registration number longer than the field lets one type (15) is handed over from the
    // slip whole, and searched whole.
    void aLongRegistrationNumberFromTheSlipIsSearchedWhole()
    {
        // 19 characters, four more than can be typed. The slashes also show in the query, where
        // each must be sent as %2F.
        regNo = "GVS/2024/CLS10/0012";
        open(22);
        QTRY_COMPARE(screen->selectedSlip(), std::optional<qint64>(22));
        QTRY_VERIFY(screen->slip().has_value());
        QCOMPARE(reg()->text(), regNo);
        QCOMPARE(QString::fromUtf8(f.sent("GET", "fees/student-card").at(0).rawQuery),
                 QString("regNo=GVS%2F2024%2FCLS10%2F0012"));
        f.settle();
        // Return in the field as the page left it searches it again, whole; typing one more
        // character is held back.
        QLineEdit* line = reg()->lineEdit();
        line->setFocus();
        // Puts the cursor at the end with nothing selected. Otherwise the "9" typed later would
        // replace the selection and no longer test the limit.
        line->end(false);
        QTest::keyClick(line, Qt::Key_Return);
        QTRY_COMPARE(f.sent("GET", "fees/student-card").size(), 2);
        QCOMPARE(QString::fromUtf8(f.sent("GET", "fees/student-card").at(1).rawQuery),
                 QString("regNo=GVS%2F2024%2FCLS10%2F0012"));
        f.settle();
        QTest::keyClicks(line, "9");
        QCOMPARE(reg()->text(), regNo);
        // Shortened by the user, it is searched as it stands.
        QTest::keyClick(line, Qt::Key_Backspace);
        // One Backspace leaves 18 characters, still over the limit of 15, and the search must send
        // all 18 without cutting them.
        QTest::keyClick(line, Qt::Key_Return);
        QTRY_COMPARE(f.sent("GET", "fees/student-card").size(), 3);
        QCOMPARE(QString::fromUtf8(f.sent("GET", "fees/student-card").at(2).rawQuery),
                 QString("regNo=GVS%2F2024%2FCLS10%2F001"));
        f.settle();
        // Typing stops at 15 characters.
        search("GVS/2024/CLS10/0012");
        // Typed over the old text, the same number now stops after its 15th character, which is
        // the second slash after the year.
        QCOMPARE(reg()->text(), QString("GVS/2024/CLS10/"));
    }

    // The given slip is chosen even when it is not the student's last month.
    void openingWithASlipChoosesIt()
    {
        // Slip 22 is the middle one of 21, 22 and 23, so choosing it cannot be mistaken for the
        // rule that a search takes the last month.
        open(22);
        QTRY_COMPARE(screen->selectedSlip(), std::optional<qint64>(22));
        QTRY_VERIFY(screen->slip().has_value());
        QCOMPARE(reg()->text(), QString("R-1"));
        // The test gives only the slip id, so the registration number in this request has come
        // from the slip's own reply.
        QCOMPARE(QString::fromUtf8(f.sent("GET", "fees/student-card").at(0).rawQuery), QString("regNo=R-1"));
        QCOMPARE(screen->findChild<PickDropdown*>("forMonth")->shownValue(), std::optional<qint64>(22));
        QCOMPARE(screen->findChild<StudentCardBox*>()->noteLabel()->text(), QString("February, 2024"));
        QCOMPARE(columnTexts(lines(), 0), QStringList{"Tuition Fee"});
        // Whether the discount is an amount is painted, and heard with its column.
        QCOMPARE(testing::heardCell(lines(), 0, 3), QString("Discount In Amount: No"));
        QTRY_COMPARE(columnTexts(receipts(), 0), (QStringList{"07/02/2024", "09/02/2024"}));
        // Slip 23 is the student's last month. It must not be read even for a moment on the way to
        // the given slip.
        QVERIFY(f.sent("GET", "fees/slips/23").isEmpty());
    }

    void searchChoosesTheLastMonth()
    {
        open();
        // Spaces alone count as an empty field: the message appears and no request is sent.
        search("  ");
        QTRY_COMPARE(f.snacks, QStringList{"error: Enter the student id."});
        QVERIFY(f.sent("GET", "fees/student-card").isEmpty());
        // The spaces around the number must be removed before it is sent, since the student reply
        // answers 404 to anything but the exact "R-1".
        search(" R-1 ");
        QTRY_VERIFY(screen->slip().has_value());
        QCOMPARE(screen->selectedSlip(), std::optional<qint64>(23));
        QVERIFY(screen->findChild<QPushButton*>("deleteSlip")->isVisible());
    }

    void aStudentWithoutSlipsShowsEmptyTables()
    {
        open();
        // Cleared after open(), which fills the months, and before the search that reads them.
        months.clear();
        search("R-1");
        QTRY_VERIFY(screen->student().has_value());
        f.settle();
        // The student is known here but has no slip. The tables are shown with their empty text,
        // the note keeps its dots, and Delete is hidden because there is nothing to delete.
        QCOMPARE(screen->selectedSlip(), std::nullopt);
        QCOMPARE(screen->findChild<StudentCardBox*>()->noteLabel()->text(), QString("......"));
        QVERIFY(lines()->showsEmptyText());
        QVERIFY(receipts()->showsEmptyText());
        QVERIFY(!screen->findChild<QPushButton*>("deleteSlip")->isVisible());
    }

    // The amount shows with a decimal; the discount goes back as the line had it.
    void lineDialog_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("body");
        QTest::newRow("thousands") << "1,600" << R"({"amount":1600.0,"discount":50.0,"discountInAmount":true})";
        // An emptied amount is taken as 0 and saved; it is not refused as unreadable.
        QTest::newRow("empty") << "" << R"({"amount":0.0,"discount":50.0,"discountInAmount":true})";
        // Typed with two letters O in place of zeros. An empty body marks the rows where the
        // dialog must refuse the text and send nothing.
        QTest::newRow("not a number") << "16OO" << "";
        QTest::newRow("NaN") << "NaN" << "";
        QTest::newRow("Infinity") << "Infinity" << "";
        QTest::newRow("-Infinity") << "-Infinity" << "";
        // Larger than a double can hold, about 1.8e308, so it has no finite value to send.
        QTest::newRow("beyond a double") << "1e999" << "";
    }
    void lineDialog()
    {
        QFETCH(QString, typed);
        QFETCH(QString, body);
        open(22);
        f.server->onAdmin("PUT", "fees/lines/221", FakeReply::empty(200));
        QTRY_COMPARE(lines()->rowCount(), 1);
        pressAction(lines(), 0, 4, 0);
        QTRY_VERIFY(dialog());
        // The slip gives 150 as a whole number and the field shows it with one decimal. The bodies
        // above follow the same form, such as 50.0 for the untouched discount.
        QCOMPARE(dialogAmount()->text(), QString("150.0"));
        retypeAmount(typed);
        // With an empty text there is no key to type, so Backspace is what clears the old amount.
        if (typed.isEmpty())
            QTest::keyClick(dialogAmount()->lineEdit(), Qt::Key_Backspace);
        QCheckBox* inAmount = dialog()->fields()->checkBox("discountInAmount");
        inAmount->setFocus();
        // Space toggles the focused check box. The slip has discountInAmount false, so each saved
        // body must carry true.
        QTest::keyClick(inAmount, Qt::Key_Space);
        // Counted just before the save, so that the reads the save itself causes can be told from
        // those made on opening.
        const int loads = f.sent("GET", "fees/slips/22").size();
        pressDialogSave();
        if (body.isEmpty()) {
            QTRY_COMPARE(dialogAmount()->errorText(), std::optional<QString>("Enter a number"));
            // A PUT sent in spite of the error would need a moment to arrive, so the test waits
            // before it checks that there is none.
            f.settle();
            QVERIFY(f.sent("PUT", "fees/lines/221").isEmpty());
            QVERIFY(dialog()->isVisible());
            QCOMPARE(dialogAmount()->text(), typed);
            return;
        }
        QTRY_COMPARE(f.sent("PUT", "fees/lines/221").size(), 1);
        QCOMPARE(bodyText(f.sent("PUT", "fees/lines/221").at(0)), body);
        // Read again before the save and after it.
        QTRY_COMPARE(f.sent("GET", "fees/slips/22").size(), loads + 2);
        QTRY_VERIFY(!dialog());
    }

    // The server refuses with a message for the whole and one for the field. The one under
    // "amount" must end up at the amount field, and the dialog stays open with the typed text so
    // that it can be corrected.
    void aRefusedLineEditKeepsTheDialog()
    {
        open(22);
        f.server->onAdmin("PUT", "fees/lines/221",
                          FakeReply::json(422, Json{{"error", "Check the amount."},
                                                    {"errors", Json{{"amount", Json::array({"Too large."})}}}}));
        QTRY_COMPARE(lines()->rowCount(), 1);
        pressAction(lines(), 0, 4, 0);
        QTRY_VERIFY(dialog());
        retypeAmount("99999");
        pressDialogSave();
        QTRY_COMPARE(dialogAmount()->errorText(), std::optional<QString>("Too large."));
        QVERIFY(dialog()->isVisible());
        QCOMPARE(dialogAmount()->text(), QString("99999"));
    }

    // A method of 0 goes back as null; a method no longer listed is offered under its name.
    void paymentDialog_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QString>("body");
        QTest::newRow("no method") << 0 << QStringList{"Cash"} << R"({"amount":100.0,"paymentMethodId":null})";
        QTest::newRow("method no longer listed") << 1 << QStringList{"Cash", "Old Bank"}
                                                 << R"({"amount":50.0,"paymentMethodId":9})";
    }
    void paymentDialog()
    {
        QFETCH(int, row);
        QFETCH(QStringList, offered);
        QFETCH(QString, body);
        open(22);
        // Row 0 is receipt 225 and row 1 is receipt 226, as slipOf(22) numbers them.
        const QByteArray path = "fees/receipts/" + QByteArray::number(225 + row);
        f.server->onAdmin("PUT", path, FakeReply::empty(200));
        QTRY_COMPARE(receipts()->rowCount(), 2);
        // The payment methods come by a request of their own. Waiting for it matters because the
        // choices offered in the dialog are compared exactly.
        f.settle();
        pressAction(receipts(), row, 3, 0);
        QTRY_VERIFY(dialog());
        PickDropdown* drop = dialog()->fields()->choiceBox("paymentMethodId");
        QStringList texts;
        for (const auto& item : drop->items())
            texts << item.second;
        QCOMPARE(texts, offered);
        // A paymentMethodId of 0 is shown as nothing chosen, while 9 stays chosen although the
        // methods reply has only Cash.
        QCOMPARE(drop->shownValue(), row == 0 ? std::nullopt : std::optional<qint64>(9));
        pressDialogSave();
        QTRY_COMPARE(f.sent("PUT", path).size(), 1);
        QCOMPARE(bodyText(f.sent("PUT", path).at(0)), body);
    }

    // Another user changes the payment's method while this user's dialog is open; this user
    // changes the amount: the save reads the slip again and sends the other user's method.
    void aPaymentEditKeepsAnotherUsersMethod()
    {
        open(22);
        f.server->onAdmin("PUT", "fees/receipts/226", FakeReply::empty(200));
        QTRY_COMPARE(receipts()->rowCount(), 2);
        f.settle();
        pressAction(receipts(), 1, 3, 0);
        QTRY_VERIFY(dialog());
        Json changed = slipOf(22);
        changed["receipts"][1]["paymentMethodId"] = 1;
        changed["receipts"][1]["method"] = "Cash";
        // The reply is exchanged only once the dialog is open. The dialog therefore still holds
        // method 9, and the change to 1 can reach the save only by reading the slip again.
        f.server->onAdmin("GET", "fees/slips/22", FakeReply::json(200, changed));
        retypeAmount("75");
        pressDialogSave();
        QTRY_COMPARE(f.sent("PUT", "fees/receipts/226").size(), 1);
        // 75 is this user's edit and 1 is the other user's method. A save built from the dialog
        // alone would have sent 9 and undone the other change.
        QCOMPARE(bodyText(f.sent("PUT", "fees/receipts/226").at(0)), QString(R"({"amount":75.0,"paymentMethodId":1})"));
        QTRY_VERIFY(!dialog());
    }

    void deletingTheSlipReadsTheMonthsAgain()
    {
        open(22);
        f.server->onAdmin("DELETE", "fees/slips/22", [this](const RecordedRequest&) {
            // The server side of the delete: only January is left in the list, so the second
            // student read offers slip 21 alone and the screen has to choose it.
            months.resize(1);
            return FakeReply::empty(200);
        });
        // Delete acts on the slip shown, so the slip must have been read before the button is
        // pressed.
        QTRY_VERIFY(screen->slip().has_value());
        QTest::mouseClick(screen->findChild<QPushButton*>("deleteSlip"), Qt::LeftButton);
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()));
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("DELETE", "fees/slips/22").size(), 1);
        QTRY_COMPARE(f.sent("GET", "fees/student-card").size(), 2);
        QTRY_COMPARE(screen->selectedSlip(), std::optional<qint64>(21));
        QVERIFY(f.snacks.contains("Fee Slip has been deleted."));
    }

    // Another month: only its slip is read, the student staying as read. On its way the loading
    // sign stands in the place of March's card and tables, so no action goes to March; a failed
    // read says what failed with "Try again", which reads January again; Delete then goes to
    // January.
    void anotherMonthLeavesTheSlipShownAtOnce_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("January failed") << true;
        QTest::newRow("January still loading") << false;
    }
    void anotherMonthLeavesTheSlipShownAtOnce()
    {
        QFETCH(bool, fails);
        open(23);
        QTRY_VERIFY(screen->slip().has_value());
        const int cards = f.sent("GET", "fees/student-card").size();
        // Exchanged after March has been read, so it affects only the move to January. The delay
        // of 300 ms keeps the request under way long enough for the loading sign to be checked.
        f.server->onAdmin("GET", "fees/slips/21",
                          fails ? FakeReply::json(500, Json{{"error", "Slip unavailable."}})
                                : FakeReply::json(200, slipOf(21)).withDelay(300));
        // Both deletes are answered, so one sent to March by mistake would be recorded and found
        // by the last check.
        f.server->onAdmin("DELETE", "fees/slips/23", FakeReply::empty(200));
        f.server->onAdmin("DELETE", "fees/slips/21", FakeReply::empty(200));
        auto* month = screen->findChild<PickDropdown*>("forMonth");
        auto* sheet = screen->findChild<SearchedRecord*>("slipSheet");
        choose(month, "January 2024");
        QTRY_VERIFY(!lines()->isVisible());
        QVERIFY(!screen->findChild<QPushButton*>("deleteSlip")->isVisible());
        // The drop-down already shows January while its slip is not there yet. The choice goes
        // ahead of the data and must not fall back to March.
        QCOMPARE(month->shownValue(), std::optional<qint64>(21));
        if (fails) {
            QTRY_COMPARE(sheet->sign()->state(), LoadSign::State::Failed);
            QCOMPARE(sheet->sign()->errorBox()->messageLabel()->text(), QString("Slip unavailable."));
            // The failing reply is a standing one, so it has to be replaced before the retry or
            // January would fail again.
            f.server->onAdmin("GET", "fees/slips/21", FakeReply::json(200, slipOf(21)));
            QTest::mouseClick(sheet->sign()->errorBox()->retryButton(), Qt::LeftButton);
        } else {
            QCOMPARE(sheet->sign()->state(), LoadSign::State::Loading);
        }
        QTRY_COMPARE(screen->findChild<StudentCardBox*>()->noteLabel()->text(), QString("January, 2024"));
        // The same count as before the change: moving to another month reads the slip and not the
        // student.
        QCOMPARE(f.sent("GET", "fees/student-card").size(), cards);
        QTRY_VERIFY(screen->findChild<QPushButton*>("deleteSlip")->isVisible());
        QTest::mouseClick(screen->findChild<QPushButton*>("deleteSlip"), Qt::LeftButton);
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()));
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("DELETE", "fees/slips/21").size(), 1);
        QVERIFY(f.sent("DELETE", "fees/slips/23").isEmpty());
    }

    // A student the school does not know: what failed, with "Try again", in the place of the
    // card and the tables, and no month to choose.
    void anUnknownStudentSaysWhatFailed()
    {
        // A known student is shown first, so that there are months and tables which the failed
        // search has to take away.
        open(22);
        QTRY_VERIFY(screen->slip().has_value());
        search("R-404");
        auto* sheet = screen->findChild<SearchedRecord*>("slipSheet");
        QTRY_COMPARE(sheet->sign()->state(), LoadSign::State::Failed);
        QCOMPARE(sheet->sign()->errorBox()->messageLabel()->text(), QString("No such student."));
        QVERIFY(screen->findChild<PickDropdown*>("forMonth")->items().isEmpty());
        QVERIFY(!lines()->isVisible());
    }

    // The demo school keeps line and slip deletes; last month's slip of its first student was
    // paid in two parts, one by a method it no longer lists.
    void theDemoSchoolKeepsTheChanges()
    {
        f.startDemo();
        // Slip 149 belongs to the demo school's own data, so the ids and replies of open() play no
        // part here.
        screen = f.open(new EditFeeScreen(149));
        QTRY_VERIFY(screen->slip().has_value());
        QCOMPARE(screen->selectedSlip(), std::optional<qint64>(149));
        QTRY_COMPARE(receipts()->rowCount(), 2);
        QCOMPARE(columnTexts(receipts(), 1), (QStringList{"Cash", "Cheque"}));
        const int lineCount = lines()->rowCount();
        // Action 1 of a line is Delete; action 0, used by the line dialog tests, is the edit.
        pressAction(lines(), 0, 4, 1);
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()));
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(lines()->rowCount(), lineCount - 1);

        QTest::mouseClick(screen->findChild<QPushButton*>("deleteSlip"), Qt::LeftButton);
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()));
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        // Waits for the months to be read again after the delete. Of the three that are left, 150
        // is chosen, not the deleted 149.
        QTRY_COMPARE(screen->findChild<PickDropdown*>("forMonth")->items().size(), 3);
        QTRY_COMPARE(screen->selectedSlip(), std::optional<qint64>(150));
    }

    void routeReadsTheSlip()
    {
        f.start();
        const std::optional<RouteMatch> match = f.router->match(Location::parse("/fees/edit?slip=22"));
        QVERIFY(match && match->screen.make);
        // The screen is made but never opened in the fixture's window, so the pointer here owns it
        // and deletes it at the end of the test.
        std::unique_ptr<QWidget> made(match->screen.make());
        auto* edit = qobject_cast<EditFeeScreen*>(made.get());
        QVERIFY(edit);
        // The query holds the slip as text, and the route has to hand it to the screen as a
        // number.
        QCOMPARE(edit->slipId(), std::optional<qint64>(22));
    }
};

QTEST_MAIN(EditFeeScreenTest)
#include "tst_edit_fee_screen.moc"
