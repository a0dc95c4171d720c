// The fee groups screen: names go exactly as typed, the rename dialog, a failed list load
// that keeps the rows, deleting after the question.
#include "fee_setup_fixture.h"

#include "features/admin/fees/fee_groups_screen.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_dialog_widget.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/record_fields.h"

#include <QDialog>
#include <QPushButton>

using namespace zorvane;
using namespace zorvane::fees_test;

namespace {

// Senior stands in row 1 with id 2 and Junior in row 0 with id 1, which is why the rename expects
// a PUT to groups/2 and the delete is sent to groups/1.
const Json kGroups = {{"items", Json::array({Json{{"id", 1}, {"feeGroupName", "Junior"}},
                                             Json{{"id", 2}, {"feeGroupName", "Senior"}}})}};

}  // namespace

// The request counts in these tests include the list load of the opening page. One GET therefore
// means that nothing was reloaded, and two means one reload.
class FeeGroupsScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    FeeGroupsScreen* screen = nullptr;

    // The grid and the form can still be null just after the page opens, so they are tested before
    // use. Once this returns, name() and table() can be used without a check.
    void open()
    {
        screen = f.open(new FeeGroupsScreen);
        QTRY_VERIFY(screen->grid() && screen->grid()->rows().has_value() && screen->createFields());
    }
    AppTextField* name() { return screen->createFields()->textField("feeGroupName"); }
    GridTable* table() { return screen->findChild<GridTable*>(); }

private slots:
    void init()
    {
        // Runs before each data row too. These are the standing replies; a test that needs another
        // one scripts the same route again, as the refused add does.
        f.start();
        f.server->onAdmin("GET", "fees/groups", FakeReply::json(200, kGroups));
        f.server->onAdmin("POST", "fees/groups", FakeReply::empty(200));
    }
    void cleanup()
    {
        f.stop();
        screen = nullptr;
    }

    void addSendsTheNameAsTyped()
    {
        open();
        QCOMPARE(columnTexts(table(), 0), (QStringList{"Junior", "Senior"}));
        QCOMPARE(actionTips(table(), 1, 1), (QStringList{"Edit", "Delete"}));
        // Two blanks before and one after, so trimming at either end would show in the body.
        QTest::keyClicks(name()->lineEdit(), "  Primary ");
        QTest::mouseClick(buttonOf(screen, "Save"), Qt::LeftButton);
        // The second GET is the reload that follows the add. Waiting for it also means the POST
        // has arrived before its body is read.
        QTRY_COMPARE(f.sent("GET", "fees/groups").size(), 2);
        QCOMPARE(bodyText(f.sent("POST", "fees/groups").at(0)), QString(R"({"feeGroupName":"  Primary "})"));
        QCOMPARE(name()->text(), QString());
        QTRY_COMPARE(f.snacks, QStringList{"Information added to database successfully."});
    }

    void aRefusedAddKeepsTheNameWithItsError()
    {
        // The error is filed under the body key "feeGroupName", and the field with that name shows
        // it. The name is left empty and still goes to the server, whose refusal is what the test
        // reads.
        f.server->onAdmin("POST", "fees/groups",
                          FakeReply::json(422, Json{{"errors", {{"feeGroupName", Json::array({"Required."})}}}}));
        open();
        QTest::mouseClick(buttonOf(screen, "Save"), Qt::LeftButton);
        QTRY_COMPARE(name()->errorText(), std::optional<QString>("Required."));
        QCOMPARE(f.sent("GET", "fees/groups").size(), 1);
    }

    // A reload that fails says so above the rows it leaves in place.
    void aFailedLoadKeepsTheRows()
    {
        open();
        // Scripted after open(), so the first load has filled the grid and only the reload after
        // the add gets the 503. The add itself still reports success.
        f.server->onAdmin("GET", "fees/groups", FakeReply::json(503, Json{{"error", "Try later."}}));
        QTest::keyClicks(name()->lineEdit(), "Primary");
        QTest::mouseClick(buttonOf(screen, "Save"), Qt::LeftButton);
        QTRY_COMPARE(f.snacks, (QStringList{"Information added to database successfully."}));
        QTRY_VERIFY(screen->grid()->errorLabel()->isVisible());
        QCOMPARE(screen->grid()->errorLabel()->text(), QString("Try later."));
        QCOMPARE(table()->rowCount(), 2);
        QVERIFY(table()->isVisible());
    }

    void renameDialog_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("body");  // empty: nothing sent
        QTest::newRow("saved with blanks") << " Seniors " << true << R"({"feeGroupName":" Seniors "})";
        QTest::newRow("saved empty") << "" << true << R"({"feeGroupName":""})";
        QTest::newRow("back to list") << "Other" << false << "";
    }
    void renameDialog()
    {
        QFETCH(QString, typed);
        QFETCH(bool, save);
        QFETCH(QString, body);
        f.server->onAdmin("PUT", "fees/groups/2", FakeReply::empty(200));
        open();
        // Row 1, column 1, action 0: Edit, in the order the action tips list them.
        pressAction(table(), 1, 1, 0);
        FormDialog* dialog = nullptr;
        // Looks again until the dialog exists; the inner parentheses mark the assignment as
        // intended.
        QTRY_VERIFY((dialog = f.window->findChild<FormDialog*>()));
        auto* input = dialog->fields()->textField("feeGroupName");
        QCOMPARE(input->label(), QString("Fee Group: *"));
        QCOMPARE(input->text(), QString("Senior"));
        // Typing alone would add to "Senior", and the "saved empty" row types nothing, so the old
        // name has to be removed first.
        input->lineEdit()->selectAll();
        QTest::keyClick(input->lineEdit(), Qt::Key_Delete);
        QTest::keyClicks(input->lineEdit(), typed);
        QTest::mouseClick(buttonOf(dialog, save ? "Save" : "Back to List"), Qt::LeftButton);
        // Back to the list with a name typed asks first.
        if (!save)
            answerDiscardChanges(f.window.get(), true);
        QTRY_VERIFY(!f.window->findChild<FormDialog*>());
        if (body.isEmpty()) {
            f.settle();
            QVERIFY(f.sentWith("PUT").isEmpty());
            QCOMPARE(f.sent("GET", "fees/groups").size(), 1);
            return;
        }
        // The list, the group read again before the save, the list after it.
        QTRY_COMPARE(f.sent("GET", "fees/groups").size(), 3);
        QCOMPARE(bodyText(f.sent("PUT", "fees/groups/2").at(0)), body);
        QTRY_COMPARE(f.snacks, QStringList{"Saved"});
    }

    void aRefusedDeleteReloadsNothing()
    {
        f.server->onAdmin("DELETE", "fees/groups/1", FakeReply::json(409, Json{{"error", "Classes use this group."}}));
        open();
        pressAction(table(), 0, 1, 1);
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()));
        QCOMPARE(prompt->titleLabel()->text(), QString("Delete fee group"));
        QCOMPARE(prompt->messageLabel()->text(), QString("Junior"));
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(f.snacks, QStringList{"error: Classes use this group."});
        // Still the opening load only: a refused delete leaves the list as it was.
        QCOMPARE(f.sent("GET", "fees/groups").size(), 1);
    }
};

QTEST_MAIN(FeeGroupsScreenTest)
#include "tst_fee_groups_screen.moc"
