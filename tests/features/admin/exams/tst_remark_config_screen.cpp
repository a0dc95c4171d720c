// The remark codes as staff meet them: the codes a create takes or refuses, refusals and
// server errors under their fields (never as a snack), the list and deleting, against the
// demo school that keeps what is created.
#include "../fees/fee_setup_fixture.h"

#include "features/admin/exams/remark_config_screen.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/unsaved_edits.h"

#include <QLabel>
#include <QPushButton>

using namespace zorvane;
using namespace zorvane::fees_test;

namespace {

// Fills in and submits the remark form with simulated keys and clicks, then compares the request
// bodies, the messages under the fields and the snacks. init() registers a list of two rows and an
// empty success for the create; tests queue one-off replies for failures and delays, before the
// request that should receive them. Local checks and server refusals share the same error texts,
// read through errorOf(), and a refused create leaves the typed texts in place. The last test
// swaps the fake server for the demo school, where a created row can be seen and deleted again.
Json remarkRows()
{
    return Json{{"items", Json::array({Json{{"id", 3}, {"code", 1}, {"remarks", "Excellent work"}},
                                       Json{{"id", 4}, {"code", nullptr}, {"remarks", "Keep trying"}}})}};
}

}  // namespace

class RemarkConfigScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    // Set by open() or directly by a test. One test deletes the screen itself and sets this to
    // null at once, so no helper can reach the destroyed widget.
    RemarkConfigScreen* screen = nullptr;

    // Waits until the list has loaded. Tests that look at the loading or failed state open the
    // screen through the fixture, since this wait would run past the state they want to see.
    void open()
    {
        screen = f.open(new RemarkConfigScreen);
        QTRY_VERIFY(screen->entries().has_value());
    }
    // Fields are found by object name, "code" or "remarks"; these are also the keys of the request
    // body.
    AppTextField* field(const QString& key) { return screen->findChild<AppTextField*>(key); }
    GridTable* table() { return screen->findChild<GridTable*>(); }
    // Both fields are emptied first, so a second call replaces the earlier input. The new text is
    // sent as key presses, which passes through the typing limit and marks the form as edited.
    void type(const QString& code, const QString& remarks)
    {
        field("code")->setText(QString());
        field("remarks")->setText(QString());
        QTest::keyClicks(field("code")->lineEdit(), code);
        QTest::keyClicks(field("remarks")->lineEdit(), remarks);
    }
    void pressCreate() { QTest::mouseClick(buttonOf(screen, "Create"), Qt::LeftButton); }
    // Empty when the field shows no message, so a test can wait for an error to appear as well as
    // for it to go.
    std::optional<QString> errorOf(const QString& key) { return field(key)->errorText(); }

private slots:
    void init()
    {
        f.start();
        f.server->onAdmin("GET", "exams/remark-config", FakeReply::json(200, remarkRows()));
        f.server->onAdmin("POST", "exams/remark-config", FakeReply::empty(200));
    }
    void cleanup()
    {
        f.stop();
        screen = nullptr;
    }

    void listShowsEachEntry()
    {
        open();
        QCOMPARE(table()->headers(), (QStringList{"Code", "Remarks", "Action"}));
        // The second row has a null code: its cell stays blank and the row is still listed with
        // its remark.
        QCOMPARE(columnTexts(table(), 0), (QStringList{"1", ""}));
        QCOMPARE(columnTexts(table(), 1), (QStringList{"Excellent work", "Keep trying"}));
        QCOMPARE(actionTips(table(), 0, 2), QStringList{"Delete"});
    }

    void theCodeIsChecked_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("remarks");
        QTest::addColumn<QString>("codeError");     // "" when the code passes
        QTest::addColumn<QString>("remarksError");  // "" when the remarks pass
        QTest::addColumn<QString>("body");          // "" when nothing is sent

        // Blanks are trimmed from both fields and the code is sent as a number: " 5 " goes out as
        // 5.
        QTest::newRow("blanks around the code") << " 5 " << " Good " << "" << "" << R"({"code":5,"remarks":"Good"})";
        // A code has to be a whole number above zero. 0, -3 and 2.5 get the same message as an
        // empty field, while "x", which is no number at all, gets its own.
        QTest::newRow("zero") << "0" << "Good" << "This field is required" << "" << "";
        QTest::newRow("negative") << "-3" << "Good" << "This field is required" << "" << "";
        QTest::newRow("decimal") << "2.5" << "Good" << "This field is required" << "" << "";
        QTest::newRow("letters") << "x" << "Good" << "Enter a number" << "" << "";
        QTest::newRow("empty code") << "" << "Good" << "This field is required" << "" << "";
        QTest::newRow("blank remarks") << "5" << "   " << "" << "This field is required" << "";
        // Both fields are checked in one press, so the first error does not hide the second.
        QTest::newRow("both wrong") << "0" << "" << "This field is required" << "This field is required" << "";
    }
    void theCodeIsChecked()
    {
        QFETCH(QString, code);
        QFETCH(QString, remarks);
        QFETCH(QString, codeError);
        QFETCH(QString, remarksError);
        QFETCH(QString, body);
        open();
        type(code, remarks);
        pressCreate();
        if (body.isEmpty()) {
            QTRY_VERIFY(errorOf("code") || errorOf("remarks"));
            QCOMPARE(errorOf("code").value_or(QString()), codeError);
            QCOMPARE(errorOf("remarks").value_or(QString()), remarksError);
            // Leaves time for a request that should not have been sent, so the empty list below
            // means something.
            f.settle();
            QVERIFY(f.sent("POST", "exams/remark-config").isEmpty());
            // The refused code stays as it was typed for the user to correct.
            QCOMPARE(field("code")->text(), code);
            QVERIFY(f.snacks.isEmpty());
            return;
        }
        QTRY_COMPARE(f.sent("POST", "exams/remark-config").size(), 1);
        QCOMPARE(bodyText(f.sent("POST", "exams/remark-config").at(0)), body);
        // One list load on opening and one after the create, which is how the new record gets into
        // the table.
        QTRY_COMPARE(f.sent("GET", "exams/remark-config").size(), 2);
        QTRY_COMPARE(f.snacks, QStringList{"Record uploaded successfully."});
        // Unlike a refused create, a successful one clears both fields for the next remark.
        QCOMPARE(field("code")->text(), QString());
        QCOMPARE(field("remarks")->text(), QString());
    }

    // A later check replaces every earlier message.
    void eachCheckReplacesTheEarlierErrors()
    {
        open();
        type("0", "");
        pressCreate();
        QTRY_VERIFY(errorOf("remarks").has_value());
        // The remark is now filled but the code is still 0, so one message has to go while the
        // other stays.
        type("0", "Fine");
        pressCreate();
        QTRY_VERIFY(!errorOf("remarks").has_value());
        QCOMPARE(errorOf("code"), std::optional<QString>("This field is required"));
    }

    void serverRefusalsStandUnderTheFields_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("codeError");
        QTest::addColumn<QString>("remarksError");

        // The reply carries a general text and one for the field; the text for the field is the
        // one shown, in its place.
        QTest::newRow("field error of the code")
            << 422 << QByteArray(R"({"error":"Check the form.","errors":{"code":["This code is taken."]}})")
            << "This code is taken." << "";
        // Without an "errors" entry, the general text has no field of its own and is shown under
        // the remarks.
        QTest::newRow("no field named") << 500 << QByteArray(R"({"error":"The server is down."})") << ""
                                        << "The server is down.";
        // The form has no campus field: the message stands under the remarks.
        QTest::newRow("a key the form lacks")
            << 422 << QByteArray(R"({"error":"Check the form.","errors":{"campusId":["Choose a campus first."]}})")
            << "" << "Choose a campus first.";
    }
    void serverRefusalsStandUnderTheFields()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, codeError);
        QFETCH(QString, remarksError);
        // Queued ahead of the standing success, so the one create of this test is refused.
        f.server->enqueueAdmin("POST", "exams/remark-config", FakeReply::json(status, Json::parse(reply.toStdString())));
        open();
        type("7", "Good");
        pressCreate();
        QTRY_COMPARE(f.sent("POST", "exams/remark-config").size(), 1);
        QTRY_VERIFY(errorOf("code") || errorOf("remarks"));
        QCOMPARE(errorOf("code").value_or(QString()), codeError);
        QCOMPARE(errorOf("remarks").value_or(QString()), remarksError);
        QCOMPARE(field("code")->text(), QString("7"));
        QCOMPARE(field("remarks")->text(), QString("Good"));
        // The button must come back after a refusal, or the user could not send the corrected
        // form.
        QTRY_VERIFY(buttonOf(screen, "Create")->isEnabled());
        f.settle();
        QVERIFY(f.snacks.isEmpty());
    }

    void typingStopsAtTheLimitButAStoredTextStaysWhole()
    {
        open();
        // The limit holds for typing, not for setText(): of 260 typed characters kMaxRemarks
        // remain, while a text of 300 set from code is kept in full. Cutting it there would
        // shorten a stored remark without the user's doing.
        QTest::keyClicks(field("remarks")->lineEdit(), QString(260, 'r'));
        QCOMPARE(field("remarks")->text().size(), RemarkConfigScreen::kMaxRemarks);
        field("remarks")->setText(QString(300, 's'));
        QCOMPARE(field("remarks")->text().size(), 300);
    }

    // A slow list shows the loading sign, never "No record found.": an office that believed
    // the list empty would file the code twice.
    void aSlowListShowsTheLoadingSign()
    {
        f.server->enqueueAdmin("GET", "exams/remark-config", FakeReply::json(200, remarkRows()).withDelay(400));
        screen = f.open(new RemarkConfigScreen);
        auto* list = screen->findChild<RecordList*>();
        QTRY_VERIFY(list && list->loadSign()->isVisible());
        QCOMPARE(list->loadSign()->state(), LoadSign::State::Loading);
        // The table already exists while the list loads, but it is hidden so that its empty state
        // cannot be read as an answer.
        QVERIFY(!table()->isVisible());
        QTRY_COMPARE(table()->rowCount(), 2);
        QVERIFY(table()->isVisible());
        QVERIFY(!list->loadSign()->isVisible());
    }

    void aFailedLoadShowsItsTextWithTryAgain()
    {
        f.server->enqueueAdmin("GET", "exams/remark-config", FakeReply::json(500, Json{{"error", "Codes are down."}}));
        screen = f.open(new RemarkConfigScreen);
        auto* list = screen->findChild<RecordList*>();
        QTRY_VERIFY(list && list->loadSign()->state() == LoadSign::State::Failed);
        QCOMPARE(list->loadSign()->errorBox()->messageLabel()->text(), QString("Codes are down."));
        QVERIFY(!table()->isVisible());
        // The failure was queued for one request, so the retry gets the two standing rows. The
        // count of two requests below shows that one click sends one new load.
        QTest::mouseClick(list->loadSign()->errorBox()->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(table()->rowCount(), 2);
        QCOMPARE(f.sent("GET", "exams/remark-config").size(), 2);
    }

    // Typed work asks before it is left; once created it is no edit any more.
    void typedRemarksCountAsUnsaved()
    {
        open();
        QVERIFY(!UnsavedEdits::in(screen));
        type("9", "Fine");
        QVERIFY(UnsavedEdits::in(screen));
        pressCreate();
        QTRY_COMPARE(f.snacks, QStringList{"Record uploaded successfully."});
        QVERIFY(!UnsavedEdits::in(screen));
    }

    // The user left while the create was out; the refusal shows on the window.
    void aRefusalAfterLeavingShowsOnTheWindow()
    {
        f.server->enqueueAdmin("POST", "exams/remark-config",
                               FakeReply::json(422, Json{{"error", "This code is taken."}}).withDelay(300));
        open();
        type("7", "Good");
        pressCreate();
        // The request has to be out before the screen is deleted; otherwise there would be no
        // answer to come back to a closed page.
        QTRY_COMPARE(f.sent("POST", "exams/remark-config").size(), 1);
        // The reply is still up to 300 ms away, so it arrives with the form gone. It must not
        // touch the deleted fields, and its text gets a prefix that says which record was not
        // saved.
        delete screen;
        screen = nullptr;
        QTRY_COMPARE(f.snacks, QStringList{"error: Remark Configuration not saved: This code is taken."});
    }

    void deleteAsksFirstAndTheDemoSchoolKeepsChanges()
    {
        f.stop();
        f.startDemo();
        screen = f.open(new RemarkConfigScreen);
        QTRY_VERIFY(screen->entries().has_value());
        const int before = table()->rowCount();
        type("42", "Answer");
        pressCreate();
        QTRY_COMPARE(table()->rowCount(), before + 1);
        // The new row is appended, so the old row count is its index: with 3 rows before, it
        // stands at index 3.
        const int last = before;
        QCOMPARE(cellText(table(), last, 0), QString("42"));
        pressAction(table(), last, 2, 0);
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()));
        QCOMPARE(prompt->titleLabel()->text(), QString("Delete"));
        // The question names the code of the row, here the 42 typed above, so the user can see
        // which remark would go.
        QCOMPARE(prompt->messageLabel()->text(), QString("Delete remark 42?"));
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        // Back to the count before the create, which shows that the demo school really dropped the
        // row.
        QTRY_COMPARE(table()->rowCount(), before);
        QTRY_VERIFY(f.snacks.contains("Success"));
    }
};

QTEST_MAIN(RemarkConfigScreenTest)
#include "tst_remark_config_screen.moc"
