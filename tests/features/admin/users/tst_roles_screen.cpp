// The roles page against the fake server: which actions a role offers, creating and renaming
// with the server's answers, deleting, and the two dialogs of a role's members.
#include "../fees/fee_setup_fixture.h"

#include "features/admin/users/roles_screen.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_dialog_widget.h"
#include "shared/admin_ui/save_merge.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/record_fields.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/status_lines.h"
#include "support/outside_texts.h"

#include <QDialog>
#include <QLabel>

using namespace zorvane;
using namespace zorvane::fees_test;

// Works the roles page and its dialogs by their buttons and checks the requests, the messages and
// how often the list is read again. A test sets the replies, opens the page with four sample
// roles, presses an action in a row and follows the dialog or prompt that appears. The counts of
// GET requests matter as much as the bodies: they tell a change that reloads the list from one
// that leaves it alone. The fixture is started and stopped around every test function and data
// row, so these counts begin at zero.
class RolesScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    RolesScreen* screen = nullptr;

    // The four rows give isEditAble as true, false, the text "true" and not at all. Their order
    // matters, since the tests press actions by position. Row 0 (Admin) offers Edit, Delete,
    // members and add as actions 0 to 3; the other rows offer only members and add, as 0 and 1. So
    // pressAction(table(), 1, 2, 0) opens the members of Clerk, while the same action number in
    // row 0 opens the edit form.
    static Json roleRows()
    {
        return Json{{"items", Json::array({Json{{"id", "r1"}, {"name", "Admin"}, {"isEditAble", true}},
                                           Json{{"id", "r2"}, {"name", "Clerk"}, {"isEditAble", false}},
                                           Json{{"id", "r3"}, {"name", "Guest"}, {"isEditAble", "true"}},
                                           Json{{"id", "r4"}, {"name", "Cook"}}})}};
    }
    // Returns once the roles have arrived, so the tests can press actions in the rows right away.
    // This first read is the 1 in every later count of GET requests.
    void open()
    {
        f.server->onAdmin("GET", "roles", FakeReply::json(200, roleRows()));
        screen = f.open(new RolesScreen);
        QTRY_VERIFY(screen->roles());
    }
    GridTable* table() { return screen->table(); }
    AppTextField* nameField() { return screen->findChild<AppTextField*>("roleName"); }
    // Presses the Save of the page's own name field; the dialogs have a Save of their own.
    void pressSave() { QTest::mouseClick(screen->findChild<QPushButton*>("rolesSave"), Qt::LeftButton); }
    // A closed dialog can still be a child of the window until it is deleted, so only a visible
    // one counts. Null when there is none, which lets the tests wait for a dialog to come or to
    // go.
    template <typename T = QDialog>
    T* visibleDialog()
    {
        for (T* dialog : f.window->findChildren<T*>())
            if (dialog->isVisible())
                return dialog;
        return nullptr;
    }

private slots:
    void init() { f.start(); }
    // Clears the pointer after the stop, so the next test has to open its own screen.
    void cleanup()
    {
        f.stop();
        screen = nullptr;
    }

    void onlyJsonTrueOffersEditAndDelete()
    {
        open();
        QCOMPARE(table()->headers(), QStringList({"S.No", "Description", "Action"}));
        QCOMPARE(columnTexts(table(), 0), QStringList({"1", "2", "3", "4"}));
        QCOMPARE(columnTexts(table(), 1), QStringList({"Admin", "Clerk", "Guest", "Cook"}));
        QCOMPARE(actionTips(table(), 0, 2),
                 QStringList({"Edit", "Delete", "User in Role: Admin", "Add User In Role: Admin"}));
        // The rows with false, the text "true" and no flag must all be left with the two member
        // actions.
        for (int row = 1; row < 4; ++row)
            QCOMPARE(actionTips(table(), row, 2).size(), 2);
        QCOMPARE(actionTips(table(), 2, 2), QStringList({"User in Role: Guest", "Add User In Role: Guest"}));
    }

    void createSendsTrimmedNameAndReloads()
    {
        f.server->onAdmin("POST", "roles", FakeReply::json(200, Json::object()));
        open();
        nameField()->lineEdit()->setFocus();
        QTest::keyClicks(nameField()->lineEdit(), "  Librarian ");
        pressSave();
        QTRY_COMPARE(f.sent("POST", "roles").size(), 1);
        QCOMPARE(bodyText(f.sent("POST", "roles").at(0)), QString(R"({"roleName":"Librarian"})"));
        QTRY_COMPARE(f.snacks, QStringList{"Information added to database successfully."});
        // The load and the reload after the save. Creating does not read the list first, unlike
        // the rename below, which comes to three.
        QTRY_COMPARE(f.sent("GET", "roles").size(), 2);
        // The field is emptied only after an accepted save; the next test shows the refused case.
        QCOMPARE(nameField()->text(), QString());
    }

    void refusedBlankNameKeepsTheField()
    {
        f.server->onAdmin("POST", "roles",
                          FakeReply::json(422, Json{{"message", "Check the form."},
                                                    {"errors", Json{{"roleName", Json::array({"Enter the role's name."})}}}}));
        open();
        nameField()->lineEdit()->setFocus();
        // Three spaces are trimmed to an empty name and still sent: the refusal comes from the
        // server, not from a check on the page.
        QTest::keyClicks(nameField()->lineEdit(), "   ");
        pressSave();
        QTRY_COMPARE(f.sent("POST", "roles").size(), 1);
        QCOMPARE(bodyText(f.sent("POST", "roles").at(0)), QString(R"({"roleName":""})"));
        QTRY_COMPARE(nameField()->errorText(), std::optional<QString>("Enter the role's name."));
        // Trimming applies to the request only; the field keeps the three spaces as typed.
        QCOMPARE(nameField()->text(), QString("   "));
        // A refused save changes nothing on the server, so the list is not read again, and Save
        // can be pressed for another try.
        QCOMPARE(f.sent("GET", "roles").size(), 1);
        QVERIFY(screen->findChild<QPushButton*>("rolesSave")->isEnabled());
    }

    void renameThroughTheFormDialog()
    {
        f.server->onAdmin("PUT", "roles/r1", FakeReply::json(200, Json::object()));
        open();
        // Action 0 in the Admin row is Edit.
        pressAction(table(), 0, 2, 0);
        FormDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = visibleDialog<FormDialog>()));
        QCOMPARE(dialog->titleLabel()->text(), QString("Edit Role"));
        auto* field = dialog->findChild<AppTextField*>();
        QCOMPARE(field->label(), QString("Role *"));
        QCOMPARE(field->text(), QString("Admin"));
        field->lineEdit()->setFocus();
        // Selects the old name so that the keys replace it; otherwise they would be added to
        // "Admin".
        field->lineEdit()->selectAll();
        QTest::keyClicks(field->lineEdit(), " Head ");
        dialog->saveButton()->click();
        QTRY_COMPARE(f.sent("PUT", "roles/r1").size(), 1);
        QCOMPARE(bodyText(f.sent("PUT", "roles/r1").at(0)), QString(R"({"roleName":"Head"})"));
        QTRY_COMPARE(f.sent("GET", "roles").size(), 3);  // opening, the save's fresh read, the reload
    }

    // Another user renamed the role after the list was loaded: both renaming it asks which name
    // to keep, and keeping theirs sends theirs.
    void aRenameOverAnotherUsersRenameAsks()
    {
        f.server->onAdmin("PUT", "roles/r1", FakeReply::json(200, Json::object()));
        open();
        // The changed name is set after the list was loaded. The table still says "Admin", and the
        // read made by the save is the first to find "Administrator".
        Json rows = roleRows();
        rows["items"][0]["name"] = "Administrator";
        f.server->onAdmin("GET", "roles", FakeReply::json(200, rows));
        pressAction(table(), 0, 2, 0);
        FormDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = visibleDialog<FormDialog>()));
        auto* field = dialog->findChild<AppTextField*>();
        field->lineEdit()->setFocus();
        field->lineEdit()->selectAll();
        // Now three names differ: "Admin" as loaded, "Head" as typed and "Administrator" on the
        // server. That difference on both sides is what brings up the question.
        QTest::keyClicks(field->lineEdit(), "Head");
        dialog->saveButton()->click();
        SaveConflictDialog* question = nullptr;
        QTRY_VERIFY((question = f.window->findChild<SaveConflictDialog*>()) && question->isVisible());
        // Settles the first conflict, number 0, with false for the other user's value, as the body
        // sent below shows.
        question->choose(0, false);
        QTest::mouseClick(question->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("PUT", "roles/r1").size(), 1);
        QCOMPARE(bodyText(f.sent("PUT", "roles/r1").at(0)), QString(R"({"roleName":"Administrator"})"));
    }

    void deleteAsksByName()
    {
        f.server->onAdmin("DELETE", "roles/r1", FakeReply::json(200, Json::object()));
        open();
        pressAction(table(), 0, 2, 1);
        ConfirmPrompt* prompt = nullptr;
        // The prompt is shown from the event loop, so it is waited for and not expected straight
        // after the press.
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()));
        QCOMPARE(prompt->request().title, QString("Are you sure to delete this record?"));
        // The role's name is the prompt's message, so the user sees which row is about to go.
        QCOMPARE(prompt->request().message, QString("Admin"));
        QCOMPARE(prompt->request().confirmLabel, QString("Delete"));
        QVERIFY(prompt->request().destructive);
        prompt->confirmButton()->click();
        QTRY_COMPARE(f.snacks, QStringList{"Selected role deleted successfully."});
        // The load and the reload after the delete.
        QTRY_COMPARE(f.sent("GET", "roles").size(), 2);
    }

    void aSlowDeleteIsSentOnce_data()
    {
        // Both ways of deleting a row are tried, the bin in the row and the Delete key, because
        // each could send the request by itself.
        QTest::addColumn<bool>("byKey");
        QTest::newRow("bin") << false;
        QTest::newRow("Delete key") << true;
    }
    void aSlowDeleteIsSentOnce()
    {
        QFETCH(bool, byKey);
        // The answer is held back for a second, which leaves time to ask for the same delete again
        // while the first is still on its way.
        f.server->onAdmin("DELETE", "roles/r1", FakeReply::json(200, Json::object()).withDelay(1000));
        open();
        // The lambda gives the helper the current number of DELETE requests, so it can follow them
        // while it works.
        deleteRowTwice(f.window.get(), table(), 0, 2, 1, byKey, [this] { return f.sent("DELETE", "roles/r1").size(); });
        QTRY_COMPARE(f.snacks, QStringList{"Selected role deleted successfully."});
        QTRY_COMPARE(f.sent("GET", "roles").size(), 2);
        // Counting again after a pause catches a second request that would only go out once the
        // first was answered.
        f.settle(1000);
        QCOMPARE(f.sent("DELETE", "roles/r1").size(), 1);
    }

    // The role's name from the school is the dialog's title as written, on screen and for a
    // screen reader.
    void membersDialogTitleReadsAsWritten_data()
    {
        QTest::addColumn<QString>("name");
        for (const auto& [row, title] : testing::markedTitles())
            QTest::newRow(row) << title;
    }
    void membersDialogTitleReadsAsWritten()
    {
        QFETCH(QString, name);
        Json rows = roleRows();
        // Row 1 gets the title under test. The rows are set here instead of through open(), which
        // would put the plain sample names back.
        rows["items"][1]["name"] = name.toStdString();
        f.server->onAdmin("GET", "roles/r2/users", FakeReply::json(200, Json{{"items", Json::array()}}));
        f.server->onAdmin("GET", "roles", FakeReply::json(200, rows));
        screen = f.open(new RolesScreen);
        QTRY_VERIFY(screen->roles());
        pressAction(table(), 1, 2, 0);
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = visibleDialog()));
        QCOMPARE(testing::titleOnScreen(dialog), "Users In Role " + name);
        QCOMPARE(testing::titleHeard(dialog), "Users In Role " + name);
        // The guard turns null if the dialog is deleted while closing, so the wait accepts both a
        // deleted and a hidden dialog.
        const QPointer<QDialog> closing(dialog);
        buttonOf(dialog, "Back")->click();
        QTRY_VERIFY(!closing || !closing->isVisible());
    }

    void membersDialogRemovesAUser()
    {
        // The id is a number here and becomes the last part of the DELETE path,
        // "roles/r2/users/5".
        f.server->onAdmin("GET", "roles/r2/users",
                          FakeReply::json(200, Json{{"items", Json::array({Json{{"id", 5}, {"userName", "kamran"}}})}}));
        f.server->onAdmin("DELETE", "roles/r2/users/5", FakeReply::json(200, Json::object()));
        open();
        pressAction(table(), 1, 2, 0);
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = visibleDialog()));
        QCOMPARE(dialog->windowTitle(), QString("Users In Role Clerk"));
        auto* members = dialog->findChild<GridTable*>();
        QTRY_COMPARE(members->rowCount(), 1);
        QCOMPARE(members->headers(), QStringList({"S.No", "User Name", "Actions"}));
        QCOMPARE(cellText(members, 0, 1), QString("kamran"));
        // Set before the removal is confirmed, so the read that follows it finds the role without
        // users.
        f.server->onAdmin("GET", "roles/r2/users", FakeReply::json(200, Json{{"items", Json::array()}}));
        pressAction(members, 0, 2, 0);
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()));
        QCOMPARE(prompt->request().title, QString("Remove kamran from Clerk?"));
        // The question in the title already names the user and the role, so the message stays
        // empty.
        QCOMPARE(prompt->request().message, QString());
        QCOMPARE(prompt->request().confirmLabel, QString("Remove"));
        prompt->confirmButton()->click();
        QTRY_COMPARE(f.sent("DELETE", "roles/r2/users/5").size(), 1);
        QTRY_COMPARE(f.snacks, QStringList{"The user was removed from the role."});
        // The dialog has read its members again and shows the empty text in place of the removed
        // row.
        QTRY_VERIFY(members->showsEmptyText());
        QCOMPARE(members->emptyLabel()->text(), QString("No user has this role."));
        // The dialog deletes itself once closed: watch it through a guard, never the raw pointer.
        const QPointer<QDialog> closing(dialog);
        buttonOf(dialog, "Back")->click();
        QTRY_VERIFY(!closing || !closing->isVisible());
        // Leaves time for a reload to go out, since a count taken right after closing could miss
        // it.
        f.settle();
        QCOMPARE(f.sent("GET", "roles").size(), 1);  // closing reloads nothing
    }

    // A member whose removal is on its way is not asked about or sent again.
    void aSlowMemberRemovalIsSentOnce()
    {
        f.server->onAdmin("GET", "roles/r2/users",
                          FakeReply::json(200, Json{{"items", Json::array({Json{{"id", "u-5"}, {"userName", "kamran"}}})}}));
        // With the answer a second away, the member's row is still there to be pressed again.
        f.server->onAdmin("DELETE", "roles/r2/users/u-5", FakeReply::json(200, Json::object()).withDelay(1000));
        open();
        pressAction(table(), 1, 2, 0);
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = visibleDialog()));
        auto* members = dialog->findChild<GridTable*>();
        QTRY_COMPARE(members->rowCount(), 1);
        pressAction(members, 0, 2, 0);
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = visibleDialog<ConfirmPrompt>()));
        prompt->confirmButton()->click();
        QTRY_COMPARE(f.sent("DELETE", "roles/r2/users/u-5").size(), 1);
        // The first prompt has to be gone before the second press, or the check below could not
        // tell an old prompt from a new one.
        QTRY_VERIFY(!visibleDialog<ConfirmPrompt>());
        pressAction(members, 0, 2, 0);
        // Lets a prompt that is waiting in the event queue come up, so that its absence below
        // means something.
        QCoreApplication::processEvents();
        QVERIFY(!visibleDialog<ConfirmPrompt>());
        QTRY_COMPARE(f.snacks, QStringList{"The user was removed from the role."});
        QCOMPARE(f.sent("DELETE", "roles/r2/users/u-5").size(), 1);
    }

    void assignSendsTheUserIdAsText()
    {
        // The user's id is the number 42 here, while the request must carry it as the text "42".
        f.server->onAdmin("GET", "roles/assignable-users",
                          FakeReply::json(200, Json{{"items", Json::array({Json{{"id", 42}, {"name", "Kamran Akhtar"}}})}}));
        f.server->onAdmin("POST", "roles/r2/users",
                          FakeReply::json(422, Json{{"message", "No."}, {"errors", Json{{"userId", Json::array({"Already in."})}}}}));
        // A save reads the role's users first.
        f.server->onAdmin("GET", "roles/r2/users", FakeReply::json(200, Json{{"items", Json::array()}}));
        open();
        // Row 1 has no Edit or Delete, so adding a user is action 1 here; in row 0 it is action 3.
        pressAction(table(), 1, 2, 1);
        FormDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = visibleDialog<FormDialog>()));
        QCOMPARE(dialog->windowTitle(), QString("Add User In Role: Clerk"));
        QCOMPARE(dialog->cancelButton()->text(), QString("Back"));
        PickDropdown* user = dialog->fields()->choiceBox("userId");
        QVERIFY(user);
        QCOMPARE(user->label(), QString("Select User"));
        // The users are read after the dialog opens, so the choices are waited for before anything
        // is pressed.
        QTRY_COMPARE(user->items().size(), 1);
        // Nothing chosen: nothing is sent.
        dialog->saveButton()->click();
        // The error line may not exist before the first refused Save, hence the null check on each
        // try.
        QTRY_VERIFY(dialog->fields()->errorLine("userId") && dialog->fields()->errorLine("userId")->isVisibleTo(dialog));
        f.settle();
        QVERIFY(f.sent("POST", "roles/r2/users").isEmpty());
        user->comboBox()->setCurrentIndex(0);
        // Setting the index from code does not emit activated, which a combo box sends only for a
        // user's choice, so the test sends it itself.
        Q_EMIT user->comboBox()->activated(0);
        dialog->saveButton()->click();
        QTRY_COMPARE(f.sent("POST", "roles/r2/users").size(), 1);
        QCOMPARE(bodyText(f.sent("POST", "roles/r2/users").at(0)), QString(R"({"userId":"42"})"));
        // The server's refusal for userId lands under the drop-down with that name, in the same
        // line that said nothing was chosen.
        QTRY_VERIFY(dialog->fields()->errorLine("userId") && dialog->fields()->errorLine("userId")->text() == "Already in.");
        QVERIFY(dialog->isVisible());

        // The choice is still in place after the refusal, so pressing Save again sends it without
        // choosing anew, and this time the dialog closes.
        f.server->onAdmin("POST", "roles/r2/users", FakeReply::json(200, Json::object()));
        const QPointer<QDialog> closing(dialog);
        dialog->saveButton()->click();
        QTRY_VERIFY(!closing || !closing->isVisible());
        QTRY_COMPARE(f.snacks.last(), QString("Information added to database successfully."));
        // Adding a user changes no role, so the list of roles is not read again.
        QCOMPARE(f.sent("GET", "roles").size(), 1);
    }

    // The users to choose from cannot be read: the form says so under its drop-down, its Save
    // is disabled meanwhile, and "Try again" reads them again.
    void failedAssignableUsersAreSaidUnderTheDropDown()
    {
        f.server->onAdmin("GET", "roles/assignable-users", FakeReply::json(500, Json{{"error", "Down."}}));
        open();
        // Action 3 in the Admin row is adding a user.
        pressAction(table(), 0, 2, 3);
        FormDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = visibleDialog<FormDialog>()));
        ChoiceFailure* line = nullptr;
        QTRY_VERIFY((line = dialog->findChild<ChoiceFailure*>()) && line->isVisible() && line->failed());
        // The line joins the form's own sentence with the "Down." the server sent.
        QCOMPARE(line->messageLabel()->text(), QString("The users could not be loaded. Down."));
        QVERIFY(dialog->fields()->choiceBox("userId")->items().isEmpty());
        QVERIFY(!dialog->saveButton()->isEnabled());
        // A click on a disabled button does nothing, so neither the POST nor the read of the
        // role's users that precedes it may appear.
        dialog->saveButton()->click();
        f.settle();
        QVERIFY(f.sent("POST", "roles/r1/users").isEmpty());
        QVERIFY(f.sent("GET", "roles/r1/users").isEmpty());

        f.server->onAdmin("GET", "roles/assignable-users",
                          FakeReply::json(200, Json{{"items", Json::array({Json{{"id", 42}, {"name", "Kamran Akhtar"}}})}}));
        QTest::mouseClick(line->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(dialog->fields()->choiceBox("userId")->items().size(), 1);
        // After a successful retry the failure line is hidden and Save can be pressed. The two
        // reads counted below are the failed one and the retry.
        QVERIFY(!line->isVisible());
        QVERIFY(dialog->saveButton()->isEnabled());
        QCOMPARE(f.sent("GET", "roles/assignable-users").size(), 2);
    }

    void failedLoadShowsTheErrorAndKeepsTheRows()
    {
        open();
        // Set after the load, so the delete itself succeeds and only the reload that follows it
        // fails.
        f.server->onAdmin("GET", "roles", FakeReply::json(500, Json{{"message", "Down."}}));
        f.server->onAdmin("DELETE", "roles/r1", FakeReply::json(200, Json::object()));
        pressAction(table(), 0, 2, 1);
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()));
        prompt->confirmButton()->click();
        QTRY_VERIFY(screen->loadError());
        QVERIFY(screen->list()->errorLabel()->isVisible());
        // All four rows stay, the deleted Admin among them, because the table keeps its last
        // successful read.
        QCOMPARE(table()->rowCount(), 4);
    }

    void theDemoSchoolKeepsANewRole()
    {
        // The fixture was already started for this test, so it is stopped before it starts again
        // with the demo school, which brings its own roles.
        f.stop();
        f.startDemo();
        screen = f.open(new RolesScreen);
        QTRY_VERIFY(screen->roles());
        nameField()->lineEdit()->setFocus();
        QTest::keyClicks(nameField()->lineEdit(), "Librarian");
        pressSave();
        QTRY_VERIFY(columnTexts(table(), 1).contains("Librarian"));
        // The row is looked up by name, since the position of a new role among the demo school's
        // roles is not fixed by this test.
        const int row = int(columnTexts(table(), 1).indexOf("Librarian"));
        // The new role can be edited, so its first action is Edit. Administrator in row 0 starts
        // with the members action, which means it offers no Edit or Delete.
        QCOMPARE(actionTips(table(), row, 2).first(), QString("Edit"));
        QCOMPARE(actionTips(table(), 0, 2).first(), QString("User in Role: Administrator"));
    }
};

// The test's main function; the moc include after it supplies the meta-object code through which
// the private slots and their data functions are found.
QTEST_MAIN(RolesScreenTest)
#include "tst_roles_screen.moc"
