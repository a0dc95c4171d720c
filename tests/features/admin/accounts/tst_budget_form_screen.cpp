// The budget form as staff meet it: a new budget's body and the form after saving it, a
// saved budget's lines as loaded and sent, typed amounts, the type's targets (also when they
// cannot be read), the totals by side, field errors and the line grid.
#include "accounts_fixture.h"

#include "features/admin/accounts/budget_form_screen.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_delete.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/save_merge.h"
#include "shared/admin_ui/status_lines.h"
#include "support/next_load.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using namespace zorvane;
using namespace zorvane::accounts_test;

namespace {

Json ledgerTargets() { return Json{{"items", Json::array({Json{{"id", 7}, {"name", "Electricity"}}, Json{{"id", 9}, {"name", "Sui Gas"}}})}}; }
Json groupTargets() { return Json{{"items", Json::array({Json{{"id", 10}, {"name", "Utilities"}}})}}; }

Json savedBudget()
{
    return Json{{"id", 4},
                {"budgetName", "Utilities"},
                {"narration", "Yearly"},
                {"type", "Account Ledger"},
                {"fromDate", "2024-01-01"},
                {"toDate", "2024-12-31T00:00:00"},
                {"lines", Json::array({Json{{"id", 1}, {"ledgerId", 7}, {"crDr", "Cr"}, {"amount", 12.0}},
                                       Json{{"id", 2}, {"crDr", "cr"}, {"amount", "12.5"}},
                                       Json{{"id", 3}, {"ledgerId", "9"}, {"crDr", "Dr"}, {"amount", 100}}})}};
}

}  // namespace

class BudgetFormScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    BudgetFormScreen* screen = nullptr;

    void open(qint64 id = 0)
    {
        screen = f.open(new BudgetFormScreen(id));
        QTRY_VERIFY(screen->isLoaded());
    }
    AppTextField* field(const QString& name) { return screen->findChild<AppTextField*>(name); }
    // A line's control, opened as a click on its input opens it.
    QWidget* cell(int row, int column)
    {
        auto* view = screen->grid()->tableView();
        const QModelIndex index = view->model()->index(row, column);
        if (!view->indexWidget(index))
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        return view->indexWidget(index);
    }
    AppTextField* amountOf(int row) { return qobject_cast<AppTextField*>(cell(row, 3)); }
    PickDropdown* targetOf(int row) { return qobject_cast<PickDropdown*>(cell(row, 1)); }
    AppDropdown* sideOf(int row) { return qobject_cast<AppDropdown*>(cell(row, 2)); }
    // What a line's input shows while closed.
    QString shownAt(int row, int column) { return screen->grid()->rows().at(std::size_t(row)).cells.at(std::size_t(column)).text; }
    void pick(AppDropdown* box, const QString& value)
    {
        box->setValue(QVariant(value));
        Q_EMIT box->changed(QVariant(value));
    }
    // Picks an entry of a drop-down as a user does: the box shows it and reports it.
    void choosePlain(AppDropdown* box, const QString& entry)
    {
        QVERIFY(box);
        const int index = box->comboBox()->findText(entry);
        QVERIFY2(index >= 0, qPrintable(entry + " is not offered"));
        box->comboBox()->setCurrentIndex(index);
        Q_EMIT box->comboBox()->activated(index);
    }
    void removeRow(int row)
    {
        auto* view = screen->grid()->tableView();
        QTRY_VERIFY(!view->actionRect(row, 4, 0).isNull());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->actionRect(row, 4, 0).center());
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()));
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(!f.window->findChild<ConfirmPrompt*>());
    }
    QString targetErrorOf(int row) { return screen->grid()->rows().at(std::size_t(row)).cells.at(1).note; }
    int rowCount() { return int(screen->grid()->rows().size()); }
    void pressSave() { QTest::mouseClick(screen->findChild<QPushButton*>("saveButton"), Qt::LeftButton); }
    QList<RecordedRequest> posts() { return f.sent("POST", "budgets"); }
    // A new budget, "Transport", whose save's answer is lost: the page holds the save and shows
    // "Reload and check" (none when it does not).
    QPushButton* loseANewBudget()
    {
        f.server->onAdmin("POST", "budgets", FakeReply::drop());
        // No budget of its name stands before the save.
        f.server->onAdmin("GET", "budgets", FakeReply::json(200, Json{{"items", Json::array()}, {"total", 0}}));
        open();
        type(field("budgetName"), "Transport");
        pressSave();
        QPushButton* reload = nullptr;
        [&] { QTRY_VERIFY((reload = heldSaveButton(screen)) && reload->isVisible()); }();
        return reload && reload->isVisible() ? reload : nullptr;
    }
    QString label(const char* name) { return screen->findChild<QLabel*>(name)->text(); }

private slots:
    void init()
    {
        f.start();
        f.server->onAdmin("GET", "budgets/targets", FakeReply::json(200, ledgerTargets()));
        f.server->onAdmin("GET", "budgets/4", FakeReply::json(200, savedBudget()));
        f.server->onAdmin("POST", "budgets", FakeReply::json(200, Json{{"id", 8}, {"message", "Budget saved."}}));
        f.server->onAdmin("PUT", "budgets/4", FakeReply::json(200, Json{{"message", "Budget saved."}}));
    }
    void cleanup()
    {
        f.stop();
        screen = nullptr;
    }

    void aNewBudgetSendsWhatWasTypedTwice()
    {
        open();
        QCOMPARE(f.sent("GET", "budgets/targets").at(0).queryValue("type"), QString("Account Ledger"));
        QCOMPARE(rowCount(), 1);
        QCOMPARE(amountOf(0)->text(), QString("0"));
        QCOMPARE(sideOf(0)->value(), std::optional<QVariant>(QVariant("Dr")));
        type(field("budgetName"), " Utilities ");
        Q_EMIT screen->findChild<DateBox*>("fromDate")->changed(QDate(2024, 1, 1));
        choose(targetOf(0), "Sui Gas");
        type(amountOf(0), "1,250");
        QCOMPARE(shownAt(0, 1), QString("Sui Gas"));
        QCOMPARE(shownAt(0, 3), QString("1,250"));
        pressSave();
        QTRY_COMPARE(posts().size(), 1);
        QCOMPARE(bodyText(posts().at(0)),
                 QString(R"({"budgetName":"Utilities","fromDate":"2024-01-01","toDate":null,"type":"Account Ledger",)"
                         R"("narration":"","lines":[{"id":0,"ledgerId":9,"crDr":"Dr","amount":1250.0}]})"));
        QTRY_COMPARE(f.snacks, QStringList{"Info! Budget Saved successfully."});
        QCOMPARE(field("budgetName")->text(), QString());
        QCOMPARE(rowCount(), 1);
        QCOMPARE(amountOf(0)->text(), QString("0"));
        pressSave();
        QTRY_COMPARE(posts().size(), 2);
        QCOMPARE(f.sentWith("PUT").size(), 0);
    }

    void aSavedBudgetLoadsAndSavesInPlace()
    {
        open(4);
        QCOMPARE(field("budgetName")->text(), QString("Utilities"));
        QCOMPARE(screen->findChild<DateBox*>("toDate")->value(), QDate(2024, 12, 31));
        QCOMPARE(rowCount(), 3);
        // Only exactly "Cr" is the credit side; a line without a target has 0.
        QCOMPARE(screen->lineRows().at(0).crDr, QString("Cr"));
        QCOMPARE(screen->lineRows().at(1).crDr, QString("Dr"));
        QCOMPARE(screen->lineRows().at(1).ledgerId, std::optional<qint64>(0));
        QCOMPARE(targetOf(1)->shownValue(), std::nullopt);
        QCOMPARE(amountOf(0)->text(), QString("12"));
        QCOMPARE(amountOf(1)->text(), QString("12.5"));
        QCOMPARE(label("totalDebit"), QString("Total Debit: 112.50"));
        QCOMPARE(label("totalCredit"), QString("Total Credit: 12"));
        // Moving a line to the other side moves its amount between the totals.
        pick(sideOf(2), "Cr");
        QCOMPARE(shownAt(2, 2), QString("Cr"));
        QCOMPARE(shownAt(1, 1), QString());
        QCOMPARE(label("totalDebit"), QString("Total Debit: 12.50"));
        QCOMPARE(label("totalCredit"), QString("Total Credit: 112"));
        testing::NextLoad reloaded(screen);
        pressSave();
        QTRY_COMPARE(f.sent("PUT", "budgets/4").size(), 1);
        const Json body = f.sent("PUT", "budgets/4").at(0).json();
        // The budget as read with the changes over it: its id as loaded.
        QCOMPARE(body["id"], Json(4));
        QCOMPARE(body["lines"][1]["ledgerId"], Json(0));
        QCOMPARE(body["lines"][2]["crDr"], Json("Cr"));
        QCOMPARE(body["lines"][2]["id"], Json(3));
        // Read on opening, again just before the save, and once more after it.
        QTRY_COMPARE(f.sent("GET", "budgets/4").size(), 3);
        QTRY_VERIFY(reloaded.ended());
        QVERIFY(screen->isLoaded());
    }

    // Another user saved the budget after it was opened: their new name and their amount on a
    // line left alone here stand; this user's amount on another line goes too.
    void aSaveKeepsAnotherUsersChanges()
    {
        open(4);
        Json theirs = savedBudget();
        theirs["narration"] = "Summer rates";
        theirs["lines"][0]["amount"] = 15.0;
        f.server->onAdmin("GET", "budgets/4", FakeReply::json(200, theirs));
        type(amountOf(2), "110");
        pressSave();
        QTRY_COMPARE(f.sent("PUT", "budgets/4").size(), 1);
        const Json body = f.sent("PUT", "budgets/4").at(0).json();
        QCOMPARE(body["narration"], Json("Summer rates"));
        QCOMPARE(body["budgetName"], Json("Utilities"));
        QCOMPARE(body["lines"][0]["amount"], Json(15.0));
        QCOMPARE(body["lines"][1]["amount"], Json("12.5"));  // left alone: as loaded
        QCOMPARE(body["lines"][2]["amount"], Json(110.0));
        QVERIFY(!f.window->findChild<SaveConflictDialog*>());
    }

    void typedAmounts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("sent");  // -1: refused
        QTest::newRow("grouped") << "1,250" << 1250.0;
        QTest::newRow("comma inside") << "1,5" << 15.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("not a number") << "12a" << -1.0;
    }
    void typedAmounts()
    {
        QFETCH(QString, typed);
        QFETCH(double, sent);
        open();
        type(amountOf(0), typed);
        pressSave();
        if (sent < 0) {
            QTRY_COMPARE(amountOf(0)->errorText(), std::optional<QString>("Enter a number"));
            f.settle();
            QCOMPARE(posts().size(), 0);
            QCOMPARE(amountOf(0)->text(), typed);
            return;
        }
        QTRY_COMPARE(posts().size(), 1);
        QCOMPARE(posts().at(0).json()["lines"][0]["amount"].get<double>(), sent);
    }

    void aTypeChangeClearsTheTargets_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("targets read") << false;
        QTest::newRow("targets fail") << true;
    }
    void aTypeChangeClearsTheTargets()
    {
        QFETCH(bool, fails);
        open(4);
        if (fails)
            f.server->onAdmin("GET", "budgets/targets", FakeReply::json(500, Json{{"error", "No groups."}}));
        else
            f.server->onAdmin("GET", "budgets/targets", FakeReply::json(200, groupTargets()));
        pick(screen->findChild<AppDropdown*>("type"), "Account Group");
        QCOMPARE(screen->type(), QString("Account Group"));
        for (const auto& row : screen->lineRows())
            QCOMPARE(row.ledgerId, std::nullopt);
        QCOMPARE(screen->lineRows().at(0).crDr, QString("Cr"));  // sides and amounts stay
        QCOMPARE(amountOf(2)->text(), QString("100"));
        QTRY_COMPARE(f.sent("GET", "budgets/targets").size(), 2);
        QCOMPARE(f.sent("GET", "budgets/targets").at(1).queryValue("type"), QString("Account Group"));
        if (fails) {
            // No ledger of the old type may be chosen for a group budget; the list says why it
            // is missing, nothing is sent without it, and "Try again" reads it.
            auto* failure = screen->findChild<ChoiceFailure*>("targetsFailure");
            QTRY_VERIFY(failure->failed());
            QCOMPARE(failure->messageLabel()->text(), QString("No groups."));
            QVERIFY(screen->targets().isEmpty());
            QCOMPARE(targetOf(0)->comboBox()->findText("Electricity"), -1);
            pressSave();
            QTRY_COMPARE(f.snacks, QStringList{"error: The list could not be loaded. Try again."});
            QVERIFY(f.sent("PUT", "budgets/4").isEmpty());
            f.server->onAdmin("GET", "budgets/targets", FakeReply::json(200, groupTargets()));
            QTest::mouseClick(failure->retryButton(), Qt::LeftButton);
            QTRY_COMPARE(screen->targets().size(), std::size_t(1));
            QVERIFY(!failure->failed());
            QCOMPARE(f.sent("GET", "budgets/targets").at(2).queryValue("type"), QString("Account Group"));
        } else {
            QTRY_COMPARE(screen->targets().size(), std::size_t(1));
            QVERIFY(targetOf(0)->comboBox()->findText("Utilities") >= 0);
            QVERIFY(f.snacks.isEmpty());
        }
    }

    // Picking again the type the budget has is no change: the lines keep their targets.
    void theSameTypeAgainKeepsTheTargets()
    {
        open(4);
        choose(targetOf(1), "Sui Gas");
        choosePlain(screen->findChild<AppDropdown*>("type"), "Account Ledger");
        QCOMPARE(targetOf(0)->shownValue(), std::optional<qint64>(7));
        QCOMPARE(targetOf(1)->shownValue(), std::optional<qint64>(9));
        pressSave();
        QTRY_COMPARE(f.sent("PUT", "budgets/4").size(), 1);
        const Json lines = f.sent("PUT", "budgets/4").at(0).json()["lines"];
        QCOMPARE(lines[0]["ledgerId"], Json(7));
        QCOMPARE(lines[1]["ledgerId"], Json(9));
        QCOMPARE(lines[2]["ledgerId"], Json("9"));  // left alone: as loaded
        QCOMPARE(lines[0]["crDr"], Json("Cr"));
    }

    // The server names a line by its place; once a row above it goes, the message moves up with
    // its line, and the message of the removed row goes with it.
    void aLineErrorFollowsItsLine_data()
    {
        QTest::addColumn<int>("removed");
        QTest::addColumn<QStringList>("errorsAfter");  // under each remaining row's target
        QTest::newRow("a row above") << 0 << QStringList{"Choose a ledger.", ""};
        QTest::newRow("the refused row") << 1 << QStringList{"", ""};
        QTest::newRow("a row below") << 2 << QStringList{"", "Choose a ledger."};
    }
    void aLineErrorFollowsItsLine()
    {
        QFETCH(int, removed);
        QFETCH(QStringList, errorsAfter);
        f.server->onAdmin("POST", "budgets",
                          FakeReply::json(422, Json{{"error", "Please correct the budget."},
                                                    {"errors", {{"lines[1].ledgerId", Json::array({"Choose a ledger."})}}}}));
        open();
        QTest::mouseClick(screen->findChild<QToolButton*>("addRow"), Qt::LeftButton);
        QTest::mouseClick(screen->findChild<QToolButton*>("addRow"), Qt::LeftButton);
        choose(targetOf(0), "Electricity");
        choose(targetOf(2), "Sui Gas");
        pressSave();
        // Each Add row said what it added.
        QTRY_COMPARE(f.snacks, (QStringList{"Row 2 added.", "Row 3 added.", "error: Please correct the budget."}));
        QCOMPARE(targetErrorOf(1), QString("Choose a ledger."));
        removeRow(removed);
        QTRY_COMPARE(rowCount(), 2);
        QStringList shown;
        for (int row = 0; row < rowCount(); ++row)
            shown << targetErrorOf(row);
        QCOMPARE(shown, errorsAfter);
    }

    void fieldErrorsShowInTheirPlaces()
    {
        f.server->onAdmin("POST", "budgets",
                          FakeReply::json(422, Json{{"error", "Please correct the budget."},
                                                    {"errors", {{"form", Json::array({"Overlaps another budget."})},
                                                                {"budgetName", Json::array({"Taken."})},
                                                                {"toDate", Json::array({"Enter the end."})},
                                                                {"lines[1].amount", Json::array({"Too much."})},
                                                                {"lines[0].ledgerId", Json::array({"Choose one."})}}}}));
        open();
        QTest::mouseClick(screen->findChild<QToolButton*>("addRow"), Qt::LeftButton);
        type(amountOf(1), "99");
        pressSave();
        QTRY_COMPARE(f.snacks, (QStringList{"Row 2 added.", "error: Please correct the budget."}));
        QCOMPARE(label("formError"), QString("Overlaps another budget."));
        QCOMPARE(field("budgetName")->errorText(), std::optional<QString>("Taken."));
        QCOMPARE(screen->findChild<FieldErrorText*>("toDate")->text(), QString("Enter the end."));
        QCOMPARE(amountOf(1)->errorText(), std::optional<QString>("Too much."));
        QCOMPARE(targetErrorOf(0), QString("Choose one."));
        QCOMPARE(amountOf(1)->text(), QString("99"));
    }

    void aSavedLineIsDeletedOnTheServerFirst_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("rowsAfter");
        QTest::newRow("deleted") << 200 << 2;
        QTest::newRow("refused") << 409 << 3;
    }
    void aSavedLineIsDeletedOnTheServerFirst()
    {
        QFETCH(int, status);
        QFETCH(int, rowsAfter);
        f.server->onAdmin("DELETE", "budgets/lines/1",
                          status == 200 ? FakeReply::empty(200) : FakeReply::json(status, Json{{"error", "In use."}}));
        open(4);
        auto* view = screen->grid()->tableView();
        QTRY_VERIFY(!view->actionRect(0, 4, 0).isNull());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->actionRect(0, 4, 0).center());
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()));
        QCOMPARE(prompt->messageLabel()->text(), QString("The row is deleted from the budget now."));
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(f.snacks.size(), 1);
        QCOMPARE(f.sent("DELETE", "budgets/lines/1").size(), 1);
        QTRY_COMPARE(rowCount(), rowsAfter);
    }

    // A budget that cannot be read stands in the form's place with what failed and "Try
    // again", which reads it again.
    void aFailedLoadReplacesTheForm()
    {
        f.server->enqueueAdmin("GET", "budgets/4", FakeReply::json(500, Json{{"error", "Budgets are being moved."}}));
        screen = f.open(new BudgetFormScreen(4));
        auto* sign = screen->findChild<LoadSign*>("loadSign");
        QTRY_COMPARE(sign->state(), LoadSign::State::Failed);
        QVERIFY(!field("budgetName")->isVisible());
        QPushButton* retry = nullptr;
        for (QPushButton* button : sign->findChildren<QPushButton*>())
            if (button->isVisible() && button->text() == "Try again")
                retry = button;
        QVERIFY(retry);
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_VERIFY(field("budgetName")->isVisible());
        QCOMPARE(field("budgetName")->text(), QString("Utilities"));
        QCOMPARE(f.sent("GET", "budgets/4").size(), 2);
    }

    // A saved line's delete whose answer was lost: the budget is read again at once, and the
    // page says, as of a delete, what its lines then show; the line goes only when the school no
    // longer holds it, the typed work stays, nothing is held and nothing is sent again.
    void aLostLineDeleteSaysWhatTheBudgetReadAgainShows_data()
    {
        QTest::addColumn<bool>("gone");
        QTest::newRow("deleted after all") << true;
        QTest::newRow("not deleted") << false;
    }
    void aLostLineDeleteSaysWhatTheBudgetReadAgainShows()
    {
        QFETCH(bool, gone);
        f.server->onAdmin("DELETE", "budgets/lines/1", FakeReply::drop());
        open(4);
        type(field("narration"), "Typed meanwhile");
        Json after = savedBudget();
        if (gone)
            after["lines"].erase(0);
        f.server->onAdmin("GET", "budgets/4", FakeReply::json(200, after));
        removeRow(0);
        QTRY_COMPARE(f.snacks.size(), 1);
        QCOMPARE(f.snacks.at(0), gone ? kDeleteLostGone : "error: " + kDeleteLostStands);
        QTRY_VERIFY(screen->findChild<QPushButton*>("saveButton")->isEnabled());
        QVERIFY(!heldSaveButton(screen));
        QCOMPARE(rowCount(), gone ? 2 : 3);
        QCOMPARE(screen->lineRows().at(0).id, gone ? qint64(2) : qint64(1));
        QCOMPARE(field("narration")->text(), QString("Typed meanwhile"));
        f.settle();
        QCOMPARE(f.sent("DELETE", "budgets/lines/1").size(), 1);
    }

    // A save whose answer was lost is held; read again, a budget that holds what was sent
    // shows as the server holds it (its new line with the id given), so a second Save edits
    // that line rather than adding it again.
    void aLostSaveShowsWhetherItWasFiled()
    {
        f.server->enqueueAdmin("PUT", "budgets/4", FakeReply::drop());
        open(4);
        type(field("budgetName"), "Utilities 2");
        pressSave();
        QPushButton* reload = nullptr;
        QTRY_VERIFY((reload = heldSaveButton(screen)) && reload->isVisible());
        QCOMPARE(f.sent("PUT", "budgets/4").size(), 1);
        Json filed = savedBudget();
        filed["budgetName"] = "Utilities 2";
        f.server->onAdmin("GET", "budgets/4", FakeReply::json(200, filed));
        zorvane::testing::NextLoad next(screen);
        QTest::mouseClick(reload, Qt::LeftButton);
        QTRY_VERIFY(next.ended());
        QTRY_VERIFY(screen->findChild<QPushButton*>("saveButton")->isEnabled());
        QVERIFY(screen->isLoaded());
        QCOMPARE(field("budgetName")->text(), QString("Utilities 2"));
        f.settle();
        QCOMPARE(f.sent("PUT", "budgets/4").size(), 1);
    }

    // A new budget whose answer was lost and that the school does not list by its name was not
    // filed: the page says so, and the typed budget stays for the user to save.
    void aLostNewBudgetNotListedWasNotSaved()
    {
        QPushButton* reload = loseANewBudget();
        QVERIFY(reload);
        f.server->onAdmin("GET", "budgets", FakeReply::json(200, Json{{"items", Json::array()}, {"total", 0}}));
        QTest::mouseClick(reload, Qt::LeftButton);
        QTRY_VERIFY(f.snacks.contains("error: The budget was not saved."));
        QTRY_VERIFY(screen->findChild<QPushButton*>("saveButton")->isEnabled());
        QCOMPARE(field("budgetName")->text(), QString("Transport"));
        QCOMPARE(f.sent("GET", "budgets").last().queryValue("name"), std::optional<QString>("Transport"));
        QCOMPARE(f.sent("POST", "budgets").size(), 1);
    }

    // A new budget whose answer was lost is looked for on every page of the budgets of its
    // name: filed on the second page, behind fifteen of like names, it is found and said saved.
    void aLostNewBudgetIsFoundOnALaterPage()
    {
        QPushButton* reload = loseANewBudget();
        QVERIFY(reload);
        const qsizetype readBefore = f.sent("GET", "budgets").size();
        Json filed = f.sent("POST", "budgets").at(0).json();
        filed["id"] = 12;
        Json others = Json::array();
        for (int i = 1; i <= 15; ++i)
            others.push_back(Json{{"id", 100 + i}, {"budgetName", "Transport " + std::to_string(i)}});
        f.server->onAdmin("GET", "budgets", [others](const RecordedRequest& request) {
            const bool first = request.queryValue("page").value_or("1") == "1";
            const Json items = first ? others : Json::array({Json{{"id", 12}, {"budgetName", "Transport"}}});
            return FakeReply::json(200, Json{{"items", items}, {"total", 16}});
        });
        f.server->onAdmin("GET", "budgets/12", FakeReply::json(200, filed));
        QTest::mouseClick(reload, Qt::LeftButton);
        QTRY_VERIFY(f.snacks.contains("Info! Budget Saved successfully."));
        QVERIFY(!f.snacks.contains("error: The budget was not saved."));
        QCOMPARE(f.sent("GET", "budgets").size(), readBefore + 2);
        QCOMPARE(f.sent("GET", "budgets").at(readBefore + 1).queryValue("page"), std::optional<QString>("2"));
        QCOMPARE(f.sent("GET", "budgets/101").size(), 0);
        QCOMPARE(f.sent("POST", "budgets").size(), 1);
    }

    // The demo school keeps a new budget's lines.
    void theDemoSchoolKeepsANewBudget()
    {
        f.startDemo();
        open();
        type(field("budgetName"), "Stationery");
        Q_EMIT screen->findChild<DateBox*>("fromDate")->changed(QDate(2024, 1, 1));
        Q_EMIT screen->findChild<DateBox*>("toDate")->changed(QDate(2024, 12, 31));
        choose(targetOf(0), "Stationery");
        type(amountOf(0), "40000");
        pressSave();
        QTRY_COMPARE(f.snacks, QStringList{"Info! Budget Saved successfully."});
        screen = nullptr;
        open(3);
        QCOMPARE(field("budgetName")->text(), QString("Stationery"));
        QCOMPARE(amountOf(0)->text(), QString("40000"));
        QCOMPARE(targetOf(0)->value(), std::optional<qint64>(8));
    }
};

QTEST_MAIN(BudgetFormScreenTest)
#include "tst_budget_form_screen.moc"
