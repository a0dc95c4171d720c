// The account groups as staff meet them: the nature that follows the parent group, the body
// a create sends, the list with its ids, built-in rows and pages, the edit dialog, deleting,
// a refused save, a failed list load and a failed list of the groups to put a group under.
#include "accounts_fixture.h"

#include "features/admin/accounts/account_group_screen.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_dialog_widget.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/record_fields.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/unsaved_edits.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using namespace zorvane;
using namespace zorvane::accounts_test;

namespace {

// The order matters: the create form takes the first entry as the parent, so "Assets" (id 1) is
// chosen after opening.
Json twoGroups()
{
    return Json{{"items", Json::array({Json{{"id", 1}, {"name", "Assets"}}, Json{{"id", 2}, {"name", "Liabilities"}}})}};
}

// Row 0 is built in and has no parent, row 1 can be edited and deleted. The tests address
// "Utilities" as row 1 and as id 7, so both must stay in step with the paths they answer.
Json groupRows()
{
    return pageReply(Json::array({Json{{"id", 1}, {"accountGroupName", "Assets"}, {"groupUnder", nullptr}, {"isDefault", true}},
                                  Json{{"id", 7}, {"accountGroupName", "Utilities"}, {"groupUnder", "Expenses"}, {"isDefault", false}}}),
                     2);
}

// The record form of the edit dialog, or the one on the screen.
RecordFields* formOf(QWidget* in)
{
    if (auto* dialog = qobject_cast<FormDialog*>(in))
        return dialog->fields();
    // Null for a null widget and while the form is not there yet. field() and drop() pass the null
    // on, which lets a test wait for the form with QTRY_VERIFY.
    return in ? in->findChild<RecordFields*>() : nullptr;
}

// The choices as the user reads them, in the order of the list.
QStringList offered(PickDropdown* drop)
{
    QStringList texts;
    for (const auto& item : drop->items())
        texts << item.second;
    return texts;
}

}  // namespace

// Each test sets the server's answers, opens the page, works it by clicks and keys, and checks the
// widgets as well as the requests the server recorded. Answers have to be in place before open(),
// since opening already loads the list, the groups and the first parent's nature. Slots ending in
// `_data` supply the rows for the test of the same name. A failed check inside a helper leaves
// just the helper, so the test itself runs on.
class AccountGroupScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    // Set by open(), or directly by the tests whose first load fails; null between tests.
    AccountGroupScreen* screen = nullptr;

    // Waits for two separate loads, the rows of the list and the groups that bring up the create
    // form. The parent's nature may still be on its way afterwards, so a test that depends on it
    // waits for it itself. When either load fails this wait cannot succeed, and such tests open
    // the page on their own.
    void open()
    {
        screen = f.open(new AccountGroupScreen);
        QTRY_VERIFY(screen->grid() && screen->grid()->rows().has_value() && screen->createFields());
    }
    // Needs a form that is already shown, on the page or in the dialog, because the dropdown is
    // used without a null check.
    QString nature(QWidget* in) { return drop(in, "nature")->comboBox()->currentText(); }
    // The nature lookups answer per group: 1 is an asset; 2 answers `second`.
    void answerNatures(FakeReply second)
    {
        // The handler runs later, once per request, so it holds its own copy of `second`. Ids
        // other than 2 all get "Assets", group 7 included.
        f.server->onAdmin("GET", "accounts/groups/nature", [second](const RecordedRequest& request) {
            if (request.queryValue("groupId") == QString("2"))
                return second;
            return FakeReply::json(200, Json{{"nature", "Assets"}});
        });
    }
    AppTextField* field(QWidget* in, const QString& key) { return formOf(in) ? formOf(in)->textField(key) : nullptr; }
    PickDropdown* drop(QWidget* in, const QString& key) { return formOf(in) ? formOf(in)->choiceBox(key) : nullptr; }
    PickDropdown* under(QWidget* in) { return drop(in, "groupUnder"); }
    // Deletes "Utilities", the parent chosen in the form: the groups read again leave it out, and
    // the choice goes with it.
    void deleteTheChosenParent()
    {
        // Set before the click, so that the groups read again after the delete already lack
        // "Utilities". The caller must have chosen group 7 and set an answer for its DELETE.
        f.server->onAdmin("GET", "accounts/lookups/groups", FakeReply::json(200, twoGroups()));
        // Row 1 is "Utilities", column 3 holds the actions, and action 1 is "Delete" (0 is
        // "Edit").
        pressAction(table(), 1, 3, 1);
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()));
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        // The wait is for the shorter list to arrive; before that the old choice would still be
        // showing.
        QTRY_COMPARE(under(screen)->items().size(), 2);
        QCOMPARE(under(screen)->shownValue(), std::nullopt);
    }
    GridTable* table() { return screen->findChild<GridTable*>(); }
    // Presses the button on the page; the edit dialog has its own, reached through saveButton().
    void pressSave() { QTest::mouseClick(buttonOf(screen, "Save"), Qt::LeftButton); }
    // Null when no dialog is open, so tests use it to wait both for opening and for closing.
    FormDialog* editDialog() { return f.window->findChild<FormDialog*>(); }

private slots:
    // Runs before each test and each data row. These are the standing answers of a working page; a
    // test that needs another one sets it again for the same path, and the later answer replaces
    // this one.
    void init()
    {
        f.start();
        f.server->onAdmin("GET", "accounts/lookups/groups", FakeReply::json(200, twoGroups()));
        f.server->onAdmin("GET", "accounts/groups", FakeReply::json(200, groupRows()));
        f.server->onAdmin("POST", "accounts/groups", FakeReply::empty(200));
        answerNatures(FakeReply::json(200, Json{{"nature", "Liabilities"}}));
    }
    void cleanup()
    {
        f.stop();
        // All tests run on one object, so the pointer would otherwise carry over into the next
        // test.
        screen = nullptr;
    }

    void openingTakesTheFirstGroupAndItsNature()
    {
        // "Income" is neither the form's own starting value, "Assets", nor an answer from init(),
        // so seeing it proves that the lookup reached the form.
        f.server->onAdmin("GET", "accounts/groups/nature", FakeReply::json(200, Json{{"nature", "Income"}}));
        open();
        QTRY_COMPARE(nature(screen), QString("Income"));
        QCOMPARE(under(screen)->shownValue(), std::optional<qint64>(1));
        QCOMPARE(offered(under(screen)), (QStringList{"Assets", "Liabilities"}));
        // Compares the whole query: the id of the parent is sent and nothing else.
        QCOMPARE(f.sent("GET", "accounts/groups/nature").at(0).queryPairs(), (QList<QPair<QString, QString>>{{"groupId", "1"}}));
    }

    void theNatureFollowsTheChosenParent_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("nature");
        QTest::newRow("one of the four natures") << 200 << "Liabilities" << "Liabilities";
        // For the three rows that bring no usable nature, "Assets" is what the first parent left
        // in the field, and it has to stay.
        QTest::newRow("not a nature") << 200 << "Cash" << "Assets";
        QTest::newRow("no nature") << 200 << "" << "Assets";
        QTest::newRow("lookup fails silently") << 500 << "" << "Assets";
    }
    void theNatureFollowsTheChosenParent()
    {
        QFETCH(int, status);
        QFETCH(QString, answer);
        QFETCH(QString, nature);
        // An empty `answer` stands for a reply without a "nature" key. It is sent with 200 in one
        // row and with 500 in another, so a missing nature and a failed request are both covered.
        answerNatures(FakeReply::json(status, answer.isEmpty() ? Json{{"error", "No nature."}}
                                                               : Json{{"nature", answer.toStdString()}}));
        open();
        QTRY_COMPARE(f.sent("GET", "accounts/groups/nature").size(), 1);
        choose(under(screen), "Liabilities");
        QTRY_COMPARE(f.sent("GET", "accounts/groups/nature").size(), 2);
        // Three of the rows change nothing on the screen, so there is no change to wait for; the
        // answer just gets time to arrive.
        f.settle();
        // The column's local variable hides the helper of the same name, hence `this->`.
        QCOMPARE(this->nature(screen), nature);
        QVERIFY(f.snacks.isEmpty());
    }

    // A slow answer for an earlier choice does not overwrite the nature of the later one.
    void onlyTheLatestParentsNatureCounts()
    {
        // Only group 2 answers late; group 1 still answers at once.
        answerNatures(FakeReply::json(200, Json{{"nature", "Liabilities"}}).withDelay(300));
        open();
        QTRY_COMPARE(f.sent("GET", "accounts/groups/nature").size(), 1);
        // Two quick picks: the request for "Liabilities" is still open when the one for "Assets"
        // is answered. With the one from opening that makes three requests.
        choose(under(screen), "Liabilities");
        choose(under(screen), "Assets");
        QTRY_COMPARE(f.sent("GET", "accounts/groups/nature").size(), 3);
        // Waits longer than the delay of 300, so the late "Liabilities" has arrived by the time
        // the field is read. If it were applied, the field would show it.
        f.settle(400);
        QCOMPARE(nature(screen), QString("Assets"));
    }

    void createSendsTheBody_data()
    {
        // An empty `pickedNature` leaves the field alone. Without groups the parent goes out as
        // null, not as a missing key, and the nature is the form's starting value unless one is
        // picked.
        QTest::addColumn<bool>("noGroups");
        QTest::addColumn<QString>("pickedNature");
        QTest::addColumn<QString>("body");
        QTest::newRow("no groups: no parent, nature as picked")
            << true << "Expenses"
            << R"({"accountGroupName":"Sundry","nature":"Expenses","groupUnder":null,"affectGrossProfit":"Yes","narration":"for suppliers"})";
        QTest::newRow("no groups, nature untouched")
            << true << ""
            << R"({"accountGroupName":"Sundry","nature":"Assets","groupUnder":null,"affectGrossProfit":"Yes","narration":"for suppliers"})";
        QTest::newRow("the first group as parent")
            << false << ""
            << R"({"accountGroupName":"Sundry","nature":"Assets","groupUnder":1,"affectGrossProfit":"Yes","narration":"for suppliers"})";
    }
    void createSendsTheBody()
    {
        QFETCH(bool, noGroups);
        QFETCH(QString, pickedNature);
        QFETCH(QString, body);
        if (noGroups)
            f.server->onAdmin("GET", "accounts/lookups/groups", FakeReply::json(200, Json{{"items", Json::array()}}));
        open();
        QTRY_COMPARE(f.sent("GET", "accounts/lookups/groups").size(), 1);
        // With a parent, the request for its nature is awaited and then given time to be answered,
        // so that the answer does not land in the middle of filling in the form.
        if (!noGroups)
            QTRY_COMPARE(f.sent("GET", "accounts/groups/nature").size(), 1);
        f.settle();
        if (!pickedNature.isEmpty())
            choose(drop(screen, "nature"), pickedNature);
        choose(drop(screen, "affectGrossProfit"), "Yes");
        // The blanks around both texts are typed on purpose: the expected body holds "Sundry" and
        // "for suppliers" without them.
        QTest::keyClicks(field(screen, "accountGroupName")->lineEdit(), "  Sundry ");
        QTest::keyClicks(field(screen, "narration")->lineEdit(), " for suppliers  ");
        pressSave();
        QTRY_COMPARE(f.sent("POST", "accounts/groups").size(), 1);
        QCOMPARE(bodyText(f.sent("POST", "accounts/groups").at(0)), body);
        // Without a parent there is no group whose nature could be asked.
        if (noGroups)
            QVERIFY(f.sent("GET", "accounts/groups/nature").isEmpty());

        // Saved: name and narration emptied, the rest kept, the choices and page 1 again.
        QTRY_COMPARE(f.snacks, QStringList{"Information added to database successfully."});
        QTRY_COMPARE(f.sent("GET", "accounts/groups").size(), 2);
        QTRY_COMPARE(f.sent("GET", "accounts/lookups/groups").size(), 2);
        // The second request for the list, the one after the save, goes to page 1.
        QCOMPARE(f.sent("GET", "accounts/groups").last().queryValue("page"), std::optional<QString>("1"));
        QCOMPARE(field(screen, "accountGroupName")->text(), QString());
        QCOMPARE(field(screen, "narration")->text(), QString());
        QCOMPARE(drop(screen, "affectGrossProfit")->comboBox()->currentText(), QString("Yes"));
    }

    // The parent chosen is deleted: "Under" shows nothing, and nothing is sent as the parent,
    // also after later reloads of the groups.
    void aDeletedParentIsNoLongerChosen()
    {
        // Group 7 has to be among the choices at first, so that it can be picked and then vanish.
        // The groups are read three times in all: on opening, after the delete and after the first
        // save.
        f.server->onAdmin("GET", "accounts/lookups/groups",
                          FakeReply::json(200, Json{{"items", Json::array({Json{{"id", 1}, {"name", "Assets"}},
                                                                           Json{{"id", 2}, {"name", "Liabilities"}},
                                                                           Json{{"id", 7}, {"name", "Utilities"}}})}}));
        f.server->onAdmin("DELETE", "accounts/groups/7", FakeReply::empty(200));
        open();
        QTRY_COMPARE(under(screen)->items().size(), 3);
        choose(under(screen), "Utilities");
        deleteTheChosenParent();
        QTest::keyClicks(field(screen, "accountGroupName")->lineEdit(), "Water");
        pressSave();
        QTRY_COMPARE(f.sent("POST", "accounts/groups").size(), 1);
        QCOMPARE(f.sent("POST", "accounts/groups").at(0).json()["groupUnder"], Json(nullptr));
        // The reload after the save does not choose a parent on the user's behalf.
        QTRY_COMPARE(f.sent("GET", "accounts/lookups/groups").size(), 3);
        // The request count rises when the request goes out, before its answer is used, so the
        // choice is read after a pause.
        f.settle();
        QCOMPARE(under(screen)->shownValue(), std::nullopt);
        QTest::keyClicks(field(screen, "accountGroupName")->lineEdit(), "Gas");
        pressSave();
        QTRY_COMPARE(f.sent("POST", "accounts/groups").size(), 2);
        // The second save shows that the reload in between has not quietly put back a parent, such
        // as the first group.
        QCOMPARE(f.sent("POST", "accounts/groups").at(1).json()["groupUnder"], Json(nullptr));
    }

    // What the page fills in by itself is no edit of the user's: the parent's nature on opening,
    // a parent cleared because another user's delete took it from the groups read again, the
    // form started again after a save. What was typed stays through the read, still unsaved.
    void onlyTypingCountsAsUnsaved_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("saved");
        QTest::newRow("untouched, its parent deleted") << "" << false;
        QTest::newRow("typed, its parent deleted") << "Water" << false;
        QTest::newRow("typed and saved") << "Water" << true;
    }
    void onlyTypingCountsAsUnsaved()
    {
        QFETCH(QString, typed);
        QFETCH(bool, saved);
        // "Utilities" comes first here, so opening the page chooses it as the parent without any
        // action by the user.
        const Json utilitiesFirst = Json{{"items", Json::array({Json{{"id", 7}, {"name", "Utilities"}},
                                                                 Json{{"id", 1}, {"name", "Assets"}},
                                                                 Json{{"id", 2}, {"name", "Liabilities"}}})}};
        f.server->onAdmin("GET", "accounts/lookups/groups", FakeReply::json(200, utilitiesFirst));
        f.server->onAdmin("GET", "accounts/groups/nature", FakeReply::json(200, Json{{"nature", "Income"}}));
        f.server->onAdmin("DELETE", "accounts/groups/7", FakeReply::empty(200));
        open();
        // By now the page has changed the nature from its starting value to "Income" by itself.
        // The check for unsaved edits below must come after that change to mean anything.
        QTRY_COMPARE(nature(screen), QString("Income"));
        QCOMPARE(under(screen)->shownValue(), std::optional<qint64>(7));
        QVERIFY(!UnsavedEdits::in(screen));
        if (!typed.isEmpty()) {
            QTest::keyClicks(field(screen, "accountGroupName")->lineEdit(), typed);
            QVERIFY(UnsavedEdits::in(screen));
        }

        // In this row the group still exists on the server, so the parent survives the reload. The
        // steps for a deleted parent do not apply, hence the early return.
        if (saved) {
            pressSave();
            QTRY_COMPARE(f.sent("GET", "accounts/lookups/groups").size(), 2);
            // The form starts again under the same parent, whose nature is asked again.
            QTRY_COMPARE(f.sent("GET", "accounts/groups/nature").size(), 2);
            f.settle();
            QCOMPARE(field(screen, "accountGroupName")->text(), QString());
            QCOMPARE(under(screen)->shownValue(), std::optional<qint64>(7));
            QVERIFY(!UnsavedEdits::in(screen));
            return;
        }
        deleteTheChosenParent();
        // Covers both remaining rows: the name is as typed, or still empty, and the page counts as
        // unsaved exactly when something was typed.
        QCOMPARE(field(screen, "accountGroupName")->text(), typed);
        QCOMPARE(UnsavedEdits::in(screen), !typed.isEmpty());
    }

    // A nature picked by hand while the parent's nature is on its way holds against that answer.
    void aHandPickedNatureHolds_data()
    {
        QTest::addColumn<bool>("afterASave");
        QTest::newRow("on opening") << false;
        QTest::newRow("after a save") << true;
    }
    void aHandPickedNatureHolds()
    {
        QFETCH(bool, afterASave);
        // The delay of 300 leaves time to pick a nature while the request is still open.
        f.server->onAdmin("GET", "accounts/groups/nature", FakeReply::json(200, Json{{"nature", "Liabilities"}}).withDelay(300));
        open();
        QTRY_COMPARE(f.sent("GET", "accounts/groups/nature").size(), 1);
        if (afterASave) {
            // The answer to the first request must be in before the save. Otherwise the pick below
            // could be tested against that one instead of the request that follows the save.
            QTRY_COMPARE(nature(screen), QString("Liabilities"));
            QTest::keyClicks(field(screen, "accountGroupName")->lineEdit(), "Water");
            pressSave();
            QTRY_COMPARE(f.sent("GET", "accounts/groups/nature").size(), 2);
        }
        // Picked while the answer "Liabilities" is under way; the pause after it is longer than
        // the delay, so the answer has come in when the field is read.
        choose(drop(screen, "nature"), "Expenses");
        f.settle(400);
        QCOMPARE(nature(screen), QString("Expenses"));
        QTest::keyClicks(field(screen, "accountGroupName")->lineEdit(), "Gas");
        pressSave();
        QTRY_COMPARE(f.sent("POST", "accounts/groups").size(), afterASave ? 2 : 1);
        // The field on the screen and the body sent are checked separately: the picked nature must
        // also be what is saved. After an earlier save this is the second POST, hence the count of
        // 2 and last().
        QCOMPARE(f.sent("POST", "accounts/groups").last().json()["nature"], Json("Expenses"));
    }

    void aRefusedSaveKeepsWhatWasTypedAndShowsTheFieldErrors()
    {
        // Queued for one request and used ahead of the standing 200 from init().
        f.server->enqueueAdmin("POST", "accounts/groups",
                               FakeReply::json(422, Json{{"error", "Please correct the form."},
                                                         {"errors", {{"accountGroupName", Json::array({"Name is taken."})},
                                                                     {"groupUnder", Json::array({"Choose a parent."})}}}}));
        open();
        QTest::keyClicks(field(screen, "accountGroupName")->lineEdit(), "Assets");
        QTest::keyClicks(field(screen, "narration")->lineEdit(), "again");
        pressSave();
        QTRY_COMPARE(f.snacks, QStringList{"error: Please correct the form."});
        QCOMPARE(field(screen, "accountGroupName")->errorText(), std::optional<QString>("Name is taken."));
        // A dropdown has its error in a line of the form, while a text field carries its own, so
        // the two are read in different ways.
        FieldErrorText* underError = formOf(screen)->errorLine("groupUnder");
        QVERIFY(underError && underError->isVisible());
        QCOMPARE(underError->text(), QString("Choose a parent."));
        QCOMPARE(field(screen, "accountGroupName")->text(), QString("Assets"));
        QCOMPARE(field(screen, "narration")->text(), QString("again"));
        // Still the one request from opening: a refused save does not read the list again.
        QCOMPARE(f.sent("GET", "accounts/groups").size(), 1);
    }

    void theListShowsIdsAndNoActionsOnBuiltInRows()
    {
        open();
        QCOMPARE(table()->headers(), (QStringList{"Id", "Group Name", "Under", "Action"}));
        QCOMPARE(columnTexts(table(), 0), (QStringList{"1", "7"}));
        // A null parent shows as an empty cell.
        QCOMPARE(columnTexts(table(), 2), (QStringList{"", "Expenses"}));
        QCOMPARE(actionTips(table(), 0, 3), QStringList{});
        QCOMPARE(actionTips(table(), 1, 3), (QStringList{"Edit", "Delete"}));
        // Two rows fit on a page of 15, so there is nothing to page through.
        QVERIFY(!screen->findChild<PagerBar*>()->isVisible());
        QCOMPARE(f.sent("GET", "accounts/groups").at(0).queryPairs(),
                 (QList<QPair<QString, QString>>{{"page", "1"}, {"pageSize", "15"}}));
    }

    void theThirdPageShowsTheIdsOfItsGroups()
    {
        // The answer depends on the page asked for, so it is worked out per request. Page 3 starts
        // at (3 - 1) * 15 + 1 = 31, and numberedRows adds 100 to make the id 131. Ids and
        // positions thus differ, which shows that the column holds the former.
        f.server->onAdmin("GET", "accounts/groups", [](const RecordedRequest& request) {
            const int page = request.queryValue("page").value_or("1").toInt();
            return FakeReply::json(200, pageReply(numberedRows((page - 1) * 15 + 1, 15, "accountGroupName"), 40));
        });
        open();
        auto* pager = screen->findChild<PagerBar*>();
        QVERIFY(pager->isVisible());
        QTest::mouseClick(pager->nextButton(), Qt::LeftButton);
        // The next click counts from the page shown, so page 2 has to be reached first.
        QTRY_COMPARE(pager->page(), 2);
        QTest::mouseClick(pager->nextButton(), Qt::LeftButton);
        QTRY_COMPARE(pager->page(), 3);
        QCOMPARE(cellText(table(), 0, 0), QString("131"));
        QCOMPARE(cellText(table(), 0, 1), QString("Row 31"));
        // The reply holds 15 rows, 31 to 45, but the total is 40: the label ends at the total.
        QCOMPARE(pager->textLabel()->text(), QString("31 - 40 of 40"));
    }

    void aGoodLoadAfterAFailedOneShowsTheList()
    {
        // Fails once; the load after the save gets the good answer from init().
        f.server->enqueueAdmin("GET", "accounts/groups", FakeReply::json(500, Json{{"error", "Groups are down."}}));
        // Opened without open(), which waits for rows that do not come here.
        screen = f.open(new AccountGroupScreen);
        LoadSign* sign = nullptr;
        // The sign is assigned inside the condition, which is tried again until the grid and its
        // sign exist and the load has failed. The pointer is used again at the end, to see that
        // the sign is hidden.
        QTRY_VERIFY(screen->grid() && (sign = screen->grid()->loadSign()) && sign->state() == LoadSign::State::Failed);
        QCOMPARE(sign->errorBox()->messageLabel()->text(), QString("Groups are down."));
        QVERIFY(!table()->isVisible());
        // The form depends on the groups, not on the list, so it comes up although the list
        // failed.
        QTRY_VERIFY(field(screen, "accountGroupName"));
        QTest::keyClicks(field(screen, "accountGroupName")->lineEdit(), "Fees");
        // The save is what makes the page read the list again.
        pressSave();
        QTRY_VERIFY(table()->isVisible());
        QVERIFY(!sign->isVisible());
    }

    // The groups a new group goes under cannot be loaded: the form is not offered, what failed
    // shows with "Try again", and no group is filed at the top of the chart meanwhile.
    void aFailedUnderListFilesNoGroupAtTheTop()
    {
        f.server->enqueueAdmin("GET", "accounts/lookups/groups", FakeReply::json(500, Json{{"error", "Groups are being moved."}}));
        screen = f.open(new AccountGroupScreen);
        QTRY_VERIFY(screen->formSign()->state() == LoadSign::State::Failed);
        QCOMPARE(screen->lookupsErrorLabel()->text(), QString("Groups are being moved."));
        QVERIFY(!screen->createFields());
        QVERIFY(!buttonOf(screen, "Save")->isEnabled());
        // A click on the disabled button must send nothing. The count of exactly one POST at the
        // end of the test would be 2 if this one had gone through.
        QTest::mouseClick(buttonOf(screen, "Save"), Qt::LeftButton);
        QPushButton* retry = buttonOf(screen, "Try again");
        QVERIFY(retry && retry->isVisible());
        QTest::mouseClick(retry, Qt::LeftButton);
        // The second try gets the groups from init(). The form is there from then on, with the
        // first group as parent, so the new group is sent with parent 1 and not with null.
        QTRY_VERIFY(under(screen) && under(screen)->shownValue() == std::optional<qint64>(1));
        QTest::keyClicks(field(screen, "accountGroupName")->lineEdit(), "Water");
        pressSave();
        QTRY_COMPARE(f.sent("POST", "accounts/groups").size(), 1);
        QCOMPARE(f.sent("POST", "accounts/groups").at(0).json()["groupUnder"], Json(1));
    }

    void theEditDialogShowsTheGroupAndSavesIt()
    {
        // The record holds values the form does not offer, "Cash" and a lower-case "yes", to show
        // what the dialog makes of them.
        f.server->onAdmin("GET", "accounts/groups/7",
                          FakeReply::json(200, Json{{"id", 7}, {"accountGroupName", "Utilities"}, {"nature", "Cash"},
                                                    {"groupUnder", 2}, {"affectGrossProfit", "yes"}, {"narration", "bills"}}));
        f.server->onAdmin("GET", "accounts/lookups/groups",
                          FakeReply::json(200, Json{{"items", Json::array({Json{{"id", 1}, {"name", "Assets"}},
                                                                           Json{{"id", 2}, {"name", "Liabilities"}},
                                                                           Json{{"id", 7}, {"name", "Utilities"}}})}}));
        f.server->onAdmin("PUT", "accounts/groups/7", FakeReply::empty(200));
        open();
        QTRY_COMPARE(under(screen)->items().size(), 3);
        // Action 0 of row 1 is "Edit".
        pressAction(table(), 1, 3, 0);
        FormDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = editDialog()));
        // The dialog may be there before its fields are, so they are awaited separately.
        QTRY_VERIFY(field(dialog, "accountGroupName"));
        QCOMPARE(dialog->windowTitle(), QString("Edit Account Head"));
        QCOMPARE(field(dialog, "accountGroupName")->text(), QString("Utilities"));
        // An unknown nature opens as "Assets", a lower-case "yes" as "No"; the group is not its own parent.
        QCOMPARE(drop(dialog, "nature")->comboBox()->currentText(), QString("Assets"));
        // In the dialog a pick by hand does not change the nature, unlike on the create form; it
        // follows the parent.
        choose(drop(dialog, "nature"), "Income");
        QCOMPARE(nature(dialog), QString("Assets"));
        QCOMPARE(drop(dialog, "affectGrossProfit")->comboBox()->currentText(), QString("No"));
        QCOMPARE(offered(under(dialog)), (QStringList{"Assets", "Liabilities"}));
        QCOMPARE(under(dialog)->shownValue(), std::optional<qint64>(2));

        // Another parent: its nature follows.
        // The dialog shows "Assets" already: the answer for the new parent is awaited as such.
        const qsizetype natures = f.sent("GET", "accounts/groups/nature").size();
        choose(under(dialog), "Assets");
        // Counted from the number taken before the pick, because opening the page has already
        // asked for a nature.
        QTRY_COMPARE(f.sent("GET", "accounts/groups/nature").size(), natures + 1);
        f.settle();
        QCOMPARE(drop(dialog, "nature")->comboBox()->currentText(), QString("Assets"));
        choose(under(dialog), "Liabilities");
        QTRY_COMPARE(drop(dialog, "nature")->comboBox()->currentText(), QString("Liabilities"));
        // Keys are added to what is in the field, so the loaded "bills" has to go first.
        field(dialog, "narration")->lineEdit()->clear();
        QTest::keyClicks(field(dialog, "narration")->lineEdit(), "  power and gas ");
        QPushButton* save = dialog->saveButton();
        QVERIFY(save);
        QTest::mouseClick(save, Qt::LeftButton);
        // The dialog closes once the save has gone through; the request is read after that.
        QTRY_VERIFY(!editDialog());
        // The name is sent although it was not touched, and the values replaced on loading go out
        // as shown: "No" for the "yes" of the record.
        QCOMPARE(bodyText(f.sent("PUT", "accounts/groups/7").at(0)),
                 QString(R"({"accountGroupName":"Utilities","nature":"Liabilities","groupUnder":2,"affectGrossProfit":"No","narration":"power and gas"})"));
        QTRY_COMPARE(f.snacks, QStringList{"Information updated successfully."});
        // One read on opening and one after the save, for the list as well as for the choices of
        // the create form.
        QTRY_COMPARE(f.sent("GET", "accounts/groups").size(), 2);
        QTRY_COMPARE(f.sent("GET", "accounts/lookups/groups").size(), 2);
    }

    // A group that cannot be read opens no dialog, and says why.
    void aGroupThatCannotBeLoadedSaysWhy()
    {
        f.server->onAdmin("GET", "accounts/groups/7", FakeReply::json(404, Json{{"error", "Not found."}}));
        open();
        pressAction(table(), 1, 3, 0);
        // Editing reads the group afresh instead of using the row of the list, so it can fail
        // although the row is shown.
        QTRY_COMPARE(f.sent("GET", "accounts/groups/7").size(), 1);
        QTRY_COMPARE(f.snacks, QStringList{"error: Not found."});
        QVERIFY(!editDialog());
        // The failure leaves the list as it is; it is not read again.
        QCOMPARE(f.sent("GET", "accounts/groups").size(), 1);
    }

    void deleteAsksFirst()
    {
        f.server->onAdmin("DELETE", "accounts/groups/7", FakeReply::empty(200));
        open();
        pressAction(table(), 1, 3, 1);
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()));
        QCOMPARE(prompt->titleLabel()->text(), QString("Are you sure to remove selected record?"));
        // The message names the group, so the user sees which record is about to go.
        QCOMPARE(prompt->messageLabel()->text(), QString("Utilities"));
        QCOMPARE(prompt->confirmButton()->text(), QString("Delete"));
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(f.snacks, QStringList{"Acount Group deleted successfully."});
        // One confirmation sends one request. After it both the list and the parent choices are
        // read again, as a deleted group may be in either.
        QCOMPARE(f.sent("DELETE", "accounts/groups/7").size(), 1);
        QTRY_COMPARE(f.sent("GET", "accounts/groups").size(), 2);
        QTRY_COMPARE(f.sent("GET", "accounts/lookups/groups").size(), 2);
    }

    // The demo school keeps a new group: the list shows it under its parent.
    void theDemoSchoolKeepsANewGroup()
    {
        f.startDemo();
        open();
        QTRY_COMPARE(under(screen)->shownValue(), std::optional<qint64>(1));
        // Taken from the table rather than written as a number, so the test does not depend on how
        // many groups the demo school has.
        const int before = table()->rowCount();
        QCOMPARE(actionTips(table(), 0, 3), QStringList{});  // "Assets" is built in
        QTest::keyClicks(field(screen, "accountGroupName")->lineEdit(), "Transport");
        pressSave();
        QTRY_COMPARE(table()->rowCount(), before + 1);
        // Rows count from 0, so `before` is the index of the row added at the end.
        QCOMPARE(cellText(table(), before, 1), QString("Transport"));
        QCOMPARE(cellText(table(), before, 2), QString("Assets"));
        // The new group can be a parent at once: the choices have grown to as many as the rows.
        QTRY_COMPARE(under(screen)->items().size(), qsizetype(before + 1));
    }
};

// Supplies main() with an application object and runs the private slots, with init() and cleanup()
// around each test. The class is declared in a source file, so the generated code for Q_OBJECT has
// to be included below it.
QTEST_MAIN(AccountGroupScreenTest)
#include "tst_account_group_screen.moc"
