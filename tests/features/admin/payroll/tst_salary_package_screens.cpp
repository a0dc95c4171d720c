// The salary packages as staff meet them. Register: the first load, the search keys, a
// choice that waits for "Search", the row texts, editing and deleting. Form: the template of
// a new package, the texts an edited package opens with, the total as amounts are typed,
// the body a save sends, an amount that is not a number, the form after saving, and a failed
// load that keeps "Save" off.
#include "payroll_fixture.h"

#include "features/admin/payroll/salary_package_screens.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/save_merge.h"
#include "shared/admin_ui/status_lines.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QTableView>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

using namespace zorvane;
using namespace zorvane::payroll_test;

namespace {

// The second row gives isActive as the text "true" and an amount with a fraction; the first has
// the plain form of both. The register must tell the two apart.
Json packageRegisterRows()
{
    return Json{{"items", Json::array({
                              Json{{"id", 3}, {"name", "Senior Teacher"}, {"isActive", true}, {"amount", 84850}},
                              Json{{"id", 5}, {"name", "Visiting"}, {"isActive", "true"}, {"amount", 1500.5}},
                          })}};
}

// Two additions and a deduction.
Json packageLines(const Json& amounts)
{
    // The amounts are taken by position, one for each line, so a caller passes exactly three.
    // House Rent has its id and type as text, so the form tests also cover reading those as
    // numbers.
    return Json::array({Json{{"payHeadId", 1}, {"name", "Basic Salary"}, {"type", 1}, {"amount", amounts[0]}},
                        Json{{"payHeadId", "2"}, {"name", "House Rent"}, {"type", "1"}, {"amount", amounts[1]}},
                        Json{{"payHeadId", 4}, {"name", "Income Tax"}, {"type", -1}, {"amount", amounts[2]}}});
}

// The answer to "payroll/packages/0", which the form asks for when it has no id. It has no
// isActive, so the ticked box of a new package is the form's own default.
Json packageTemplate()
{
    return Json{{"id", 0}, {"name", ""}, {"narration", ""}, {"payHeads", packageLines(Json::array({0, 0, 0}))}};
}

}  // namespace

// Covers two screens, the register and the form, with one fixture that is started and stopped
// around each test. The finders search from the window and not from a screen, so the same helpers
// serve both. Form tests type into the amount cells, press "Save" and compare the recorded body as
// text; register tests mostly compare the query of the GET requests.
class SalaryPackageScreensTest : public QObject {
    Q_OBJECT

    Fixture f;

    // Looked up on every call and not kept, since theDemoSchoolListsANewPackageWithItsTotal()
    // opens two screens in turn and needs the table of each.
    GridTable* table() { return f.window->findChild<GridTable*>(); }
    AppTextField* field(const QString& key) { return f.window->findChild<AppTextField*>(key); }
    // The amount of a line as a user reaches it: a click on its cell opens its field.
    AppTextField* amountField(int row)
    {
        // Works for a cell that is already open too: the click is made only when the cell has no
        // field. The field belongs to the cell being edited, so fetch it again for each use
        // instead of keeping the pointer.
        QTableView* view = table()->table()->tableView();
        QApplication::processEvents();  // a field closed a moment ago is gone
        const QModelIndex cell = view->model()->index(row, 3);
        if (!view->indexWidget(cell))
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
        return qobject_cast<AppTextField*>(view->indexWidget(cell));
    }
    // The amounts as the cells show them, no field open.
    QStringList amountTexts() { return columnTexts(table(), 3); }
    // Without an id the form is for a new package, with one it edits that package. Returns once
    // the lines have arrived, so it suits only loads that succeed; tests of a failed load open the
    // form themselves.
    SalaryPackageFormScreen* openForm(std::optional<qint64> id)
    {
        auto* form = f.open(new SalaryPackageFormScreen(id));
        // The void lambda is there for the bare return inside QTRY_VERIFY, which this function
        // could not hold as it returns a pointer.
        [&] { QTRY_VERIFY(form->lines().has_value()); }();
        return form;
    }

private slots:
    // Holds what most form and register tests need. A PUT, a DELETE or the GET of a particular
    // package is set by the test that uses it.
    void init()
    {
        f.start();
        f.server->onAdmin("GET", "payroll/packages", FakeReply::json(200, packageRegisterRows()));
        f.server->onAdmin("GET", "payroll/packages/0", FakeReply::json(200, packageTemplate()));
        f.server->onAdmin("POST", "payroll/packages", FakeReply::empty(200));
    }
    void cleanup() { f.stop(); }

    // ---- Register ----

    void theRegisterLoadsOnOpeningAndShowsEachPackage()
    {
        auto* screen = f.open(new SalaryPackageRegisterScreen);
        QTRY_VERIFY(screen->rows().has_value());
        // The first load sends both keys even though nothing has been chosen: an empty name and
        // "All".
        QCOMPARE(f.sent("GET", "payroll/packages").at(0).queryPairs(),
                 (QList<QPair<QString, QString>>{{"name", ""}, {"active", "All"}}));
        QCOMPARE(table()->headers(), (QStringList{"Package", "Active", "Amount", "Actions"}));
        QCOMPARE(columnTexts(table(), 0), (QStringList{"Senior Teacher", "Visiting"}));
        // Amounts are grouped by thousands and get decimals only when there is a fraction, then
        // always two: 84850 becomes "84,850" and 1500.5 becomes "1,500.50".
        QCOMPARE(columnTexts(table(), 2), (QStringList{"84,850", "1,500.50"}));
        // Only the JSON true counts as active; the mark is drawn, not a widget per row, and read.
        QAbstractItemModel* model = table()->table()->tableView()->model();
        QCOMPARE(model->index(0, 1).data(Qt::AccessibleTextRole).toString(), QString("Yes"));
        QCOMPARE(model->index(1, 1).data(Qt::AccessibleTextRole).toString(), QString("No"));
        QVERIFY(!table()->table()->tableView()->cellWidget(0, 1));
    }

    void onlySearchLoadsWithTheTrimmedNameAndTheChoice()
    {
        auto* screen = f.open(new SalaryPackageRegisterScreen);
        QTRY_VERIFY(screen->rows().has_value());
        auto* active = screen->findChild<AppDropdown*>("active");
        choose(active, "No");
        type(field("name"), "  Senior ");
        // Time for a request that the choice or the typing might have set off; the count must
        // still be the opening load alone.
        f.settle();
        QCOMPARE(f.sent("GET", "payroll/packages").size(), 1);
        press(screen, "Search");
        QTRY_COMPARE(f.sent("GET", "payroll/packages").size(), 2);
        QCOMPARE(f.sent("GET", "payroll/packages").at(1).queryPairs(),
                 (QList<QPair<QString, QString>>{{"name", "Senior"}, {"active", "No"}}));
        // Once more after a search, as a choice must not load by itself then either.
        choose(active, "All");
        f.settle();
        QCOMPARE(f.sent("GET", "payroll/packages").size(), 2);
    }

    void editLeadsToThePackagesForm()
    {
        auto* screen = f.open(new SalaryPackageRegisterScreen);
        QTRY_VERIFY(screen->rows().has_value());
        // Column 3 is "Actions", and its action 0 leads to the form. Row 1 is the package with id
        // 5, hence the 5 in the address.
        pressAction(table(), 1, 3, 0);
        QTRY_COMPARE(f.router->location().toString(), QString("/hr/packages/5/edit"));
        // The address alone could lead nowhere, so the router must also have a page for it.
        const std::optional<RouteMatch> match = f.router->match(f.router->location());
        QVERIFY(match && match->page);
    }

    void aConfirmedDeletionSaysSoAndReloads()
    {
        f.server->onAdmin("DELETE", "payroll/packages/3", FakeReply::empty(200));
        auto* screen = f.open(new SalaryPackageRegisterScreen);
        QTRY_VERIFY(screen->rows().has_value());
        // Action 1 of the same column deletes; row 0 is the package with id 3.
        pressAction(table(), 0, 3, 1);
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()));
        QCOMPARE(prompt->titleLabel()->text(), QString("Are you sure to delete this record?"));
        QCOMPARE(prompt->messageLabel()->text(), QString("Senior Teacher"));
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(f.snacks, QStringList{"Selected record has been deleted successfully."});
        // The opening load and the reload after the deletion.
        QTRY_COMPARE(f.sent("GET", "payroll/packages").size(), 2);
    }

    // ---- Form ----

    void aNewPackageStartsFromTheTemplate()
    {
        auto* form = openForm(std::nullopt);
        QCOMPARE(f.sent("GET", "payroll/packages/0").size(), 1);
        QCOMPARE(table()->headers(), (QStringList{"S.No", "Description", "Type", "Amount"}));
        QCOMPARE(columnTexts(table(), 1), (QStringList{"Basic Salary", "House Rent", "Income Tax"}));
        QCOMPARE(columnTexts(table(), 2), (QStringList{"Addition", "Addition", "Deduction"}));
        QCOMPARE(amountTexts(), (QStringList{"0", "0", "0"}));
        QCOMPARE(field("total")->text(), QString("0"));
        // The template says nothing about isActive, and a new package counts as active.
        QVERIFY(form->isActive());
        QVERIFY(buttonOf(form, "Save")->isEnabled());
    }

    void anEditedPackageOpensWithItsTexts_data()
    {
        QTest::addColumn<QByteArray>("isActive");  // "" leaves it out
        QTest::addColumn<bool>("ticked");
        QTest::newRow("active missing") << QByteArray() << true;
        QTest::newRow("active false") << QByteArray("false") << false;
        // A JSON text and not the JSON false, so the box stays ticked. The form unticks only for a
        // real false, while the register marks only a real true as active.
        QTest::newRow("active as text") << QByteArray("\"false\"") << true;
    }
    void anEditedPackageOpensWithItsTexts()
    {
        QFETCH(QByteArray, isActive);
        QFETCH(bool, ticked);
        Json answer{{"id", 7}, {"name", "Senior"}, {"narration", "Grade A"},
                    {"payHeads", packageLines(Json::array({25000, 125.5, 0}))}};
        // For the empty value the key is left out altogether, which is not the same as sending
        // null.
        if (!isActive.isEmpty())
            answer["isActive"] = Json::parse(isActive.toStdString());
        f.server->onAdmin("GET", "payroll/packages/7", FakeReply::json(200, answer));
        auto* form = openForm(7);
        QCOMPARE(field("name")->text(), QString("Senior"));
        QCOMPARE(field("narration")->text(), QString("Grade A"));
        QCOMPARE(form->findChild<QCheckBox*>("Active")->isChecked(), ticked);
        // The cells hold text for editing, so they have no thousands separators, "25000", while a
        // fraction still gets two decimals. The total is grouped: 25000 + 125.5 - 0 is shown as
        // "25,125.50".
        QCOMPARE(amountTexts(), (QStringList{"25000", "125.50", "0"}));
        QCOMPARE(field("total")->text(), QString("25,125.50"));
    }

    // The total is the total of what is sent: every line by its type, in whole cents, a negative
    // amount too; every line is sent.
    void theTotalAndTheBody_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("lines");
        // 25000 + 500 - 250 = 25250. The separator in the typed text is read, and the body carries
        // the plain number.
        QTest::newRow("separators and a deduction")
            << QStringList{"25,000", "500", "250"} << "25,250"
            << R"([{"payHeadId":1,"amount":25000.0},{"payHeadId":2,"amount":500.0},{"payHeadId":4,"amount":250.0}])";
        // 25000 + (-500) - 0 = 24500. The emptied amount counts as 0 and its line is still sent,
        // with 0.0.
        QTest::newRow("a negative addition is counted as it is sent")
            << QStringList{"25,000", "-500", ""} << "24,500"
            << R"([{"payHeadId":1,"amount":25000.0},{"payHeadId":2,"amount":-500.0},{"payHeadId":4,"amount":0.0}])";
        // Taking away a negative deduction adds it: 1000 + 0 - (-100) = 1100.
        QTest::newRow("a negative deduction is counted as it is sent")
            << QStringList{"1000", "0", "-100"} << "1,100"
            << R"([{"payHeadId":1,"amount":1000.0},{"payHeadId":2,"amount":0.0},{"payHeadId":4,"amount":-100.0}])";
        // Each amount is rounded before the sum: 2.68 + 2.68 = 5.36. Adding first would give 5.35,
        // which is not the total of what is sent. As a double, 2.675 lies slightly below its
        // written value, so how it is rounded matters.
        QTest::newRow("fractions of a cent go as whole cents")
            << QStringList{"2.675", "2.675", "0"} << "5.36"
            << R"([{"payHeadId":1,"amount":2.68},{"payHeadId":2,"amount":2.68},{"payHeadId":4,"amount":0.0}])";
        // 500 + 0 - 2000 = -1500: the total may go below zero and is not held at 0.
        QTest::newRow("deductions above the additions")
            << QStringList{"500", "0", "2,000"} << "-1,500"
            << R"([{"payHeadId":1,"amount":500.0},{"payHeadId":2,"amount":0.0},{"payHeadId":4,"amount":2000.0}])";
        QTest::newRow("decimals") << QStringList{"100.5", "0", "0"} << "100.50"
                                  << R"([{"payHeadId":1,"amount":100.5},{"payHeadId":2,"amount":0.0},{"payHeadId":4,"amount":0.0}])";
    }
    void theTotalAndTheBody()
    {
        QFETCH(QStringList, typed);
        QFETCH(QString, total);
        QFETCH(QString, lines);
        auto* form = openForm(std::nullopt);
        // Each amountField() call opens the next cell, so the amounts are entered one after the
        // other as a user would.
        for (int row = 0; row < typed.size(); ++row)
            type(amountField(row), typed[row]);
        QCOMPARE(field("total")->text(), total);
        // Drawn, not a field per line: only the amount being typed has one.
        QTRY_COMPARE(form->findChildren<AppTextField*>("amount").size(), 1);
        // The cells keep the text just as it was typed, separators and the empty one included;
        // only the body has the numbers.
        QCOMPARE(amountTexts().mid(0, typed.size()), typed);
        type(field("name"), " Senior ");
        // A new package starts ticked, so this click turns it off. The false in the body and the
        // ticked box after the save then both show something that changed.
        form->findChild<QCheckBox*>("Active")->click();
        // Kept to show that saving a new package stays on the form, unlike saving an edit, which
        // goes to the register.
        const QString location = f.router->location().toString();
        press(form, "Save");
        QTRY_COMPARE(f.sent("POST", "payroll/packages").size(), 1);
        // Amounts go out as decimals, 500.0, and House Rent's id as the number 2 although the
        // template gave it as text.
        QCOMPARE(bodyText(f.sent("POST", "payroll/packages").at(0)),
                 QString(R"({"name":"Senior","isActive":false,"narration":"","payHeads":%1})").arg(lines));
        QTRY_COMPARE(f.snacks, QStringList{"Salary package saved."});
        // Ready for the next package, on the same lines.
        QCOMPARE(amountTexts(), (QStringList{"0", "0", "0"}));
        QCOMPARE(columnTexts(table(), 1), (QStringList{"Basic Salary", "House Rent", "Income Tax"}));
        QCOMPARE(field("name")->text(), QString());
        QVERIFY(form->findChild<QCheckBox*>("Active")->isChecked());
        QCOMPARE(f.router->location().toString(), location);
    }

    // Text that does not read as a number is refused instead of being saved as 0.
    void anAmountThatDoesNotReadIsRefused()
    {
        auto* form = openForm(std::nullopt);
        type(amountField(0), "1,000");
        // The letter O twice and not zeros: it looks like 500 but is no number.
        type(amountField(1), "5OO");
        // The unreadable amount is left out of the total while the others still count.
        QCOMPARE(field("total")->text(), QString("1,000"));
        press(form, "Save");
        QTRY_COMPARE(f.snacks, QStringList{"error: Enter a number"});
        // The refusal stands under the amount's cell, and on its field once opened.
        QTableView* view = table()->table()->tableView();
        QCOMPARE(table()->table()->rows().at(1).cells.at(3).note, QString("Enter a number"));
        QVERIFY(table()->table()->rows().at(0).cells.at(3).note.isEmpty());
        QVERIFY(view);
        // Opening the cell again must bring the refusal along, and the readable amount above it
        // must have none.
        QCOMPARE(amountField(1)->errorText(), std::optional<QString>("Enter a number"));
        QCOMPARE(amountField(0)->errorText(), std::nullopt);
        f.settle();
        QVERIFY(f.sent("POST", "payroll/packages").isEmpty());
        QCOMPARE(amountTexts(), (QStringList{"1,000", "5OO", "0"}));
    }

    void aPackageWithoutLinesSavesAnEmptyList()
    {
        // Replaces the template of init() before the form is opened; id, narration and isActive
        // are missing as well.
        f.server->onAdmin("GET", "payroll/packages/0",
                          FakeReply::json(200, Json{{"name", ""}, {"payHeads", Json::array()}}));
        auto* form = openForm(std::nullopt);
        QVERIFY(table()->showsEmptyText());
        QCOMPARE(field("total")->text(), QString("0"));
        press(form, "Save");
        QTRY_COMPARE(f.sent("POST", "payroll/packages").size(), 1);
        // With no lines the key is still sent, as an empty list.
        QCOMPARE(bodyText(f.sent("POST", "payroll/packages").at(0)),
                 QString(R"({"name":"","isActive":true,"narration":"","payHeads":[]})"));
    }

    void aSavedEditGoesBackToTheRegister()
    {
        // narration and isActive are missing from this record, yet the save sends both, as an
        // empty text and true.
        f.server->onAdmin("GET", "payroll/packages/7",
                          FakeReply::json(200, Json{{"name", "Senior"}, {"payHeads", packageLines(Json::array({100, 0, 0}))}}));
        f.server->onAdmin("PUT", "payroll/packages/7", FakeReply::empty(200));
        auto* form = openForm(7);
        type(amountField(2), "40");
        press(form, "Save");
        QTRY_COMPARE(f.router->location().toString(), QString("/hr/packages"));
        // The expected text has the keys the record came with first, name and payHeads, and the
        // two it lacked after them. All three lines are sent although only the last amount was
        // changed.
        QCOMPARE(bodyText(f.sent("PUT", "payroll/packages/7").at(0)),
                 QString(R"({"name":"Senior","payHeads":)"
                         R"([{"payHeadId":1,"amount":100.0},{"payHeadId":2,"amount":0.0},{"payHeadId":4,"amount":40.0}],)"
                         R"("isActive":true,"narration":""})"));
        QTRY_COMPARE(f.snacks, QStringList{"Salary package updated."});
    }

    // Another user saved the package after it was opened: an amount left alone goes back as
    // they saved it, an amount changed here stays, and where both renamed it the user chooses.
    void aSaveKeepsAnotherUsersAmounts_data()
    {
        QTest::addColumn<bool>("keepMine");
        QTest::addColumn<QString>("name");
        QTest::newRow("keep mine") << true << "Senior A";
        QTest::newRow("keep theirs") << false << "Senior B";
    }
    // The form opens on one version and, before its PUT, reads the other. What it opened with is
    // the base: a value changed on one side only is settled without asking, and a value changed on
    // both sides becomes a question.
    void aSaveKeepsAnotherUsersAmounts()
    {
        QFETCH(bool, keepMine);
        QFETCH(QString, name);
        f.server->onAdmin("GET", "payroll/packages/7",
                          FakeReply::json(200, Json{{"name", "Senior"}, {"payHeads", packageLines(Json::array({100, 0, 0}))}}));
        f.server->onAdmin("PUT", "payroll/packages/7", FakeReply::empty(200));
        auto* form = openForm(7);
        // Set only after the form has loaded, so the form still holds "Senior" and 100 while the
        // next read brings "Senior B" and 120.
        f.server->onAdmin("GET", "payroll/packages/7",
                          FakeReply::json(200, Json{{"name", "Senior B"}, {"payHeads", packageLines(Json::array({120, 0, 0}))}}));
        type(field("name"), "Senior A");
        type(amountField(2), "40");
        press(form, "Save");
        SaveConflictDialog* question = nullptr;
        QTRY_VERIFY((question = f.window->findChild<SaveConflictDialog*>()) && question->isVisible());
        QVERIFY(question->findChild<QRadioButton*>("mine.name"));
        // Basic Salary went from 100 to 120 on the other side and was left alone here, so there is
        // nothing to choose.
        QVERIFY(!question->findChild<QRadioButton*>("mine.payHead.1"));
        // Index 0 is the question about the name.
        question->choose(0, keepMine);
        QTest::mouseClick(question->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("PUT", "payroll/packages/7").size(), 1);
        // The amounts are the same for both choices: 120 from the other user and 40 from this
        // form. Only the name depends on the answer.
        QCOMPARE(bodyText(f.sent("PUT", "payroll/packages/7").at(0)),
                 QString(R"({"name":"%1","payHeads":)"
                         R"([{"payHeadId":1,"amount":120.0},{"payHeadId":2,"amount":0.0},{"payHeadId":4,"amount":40.0}],)"
                         R"("isActive":true,"narration":""})")
                     .arg(name));
    }

    void aRefusedSaveShowsTheErrorsAndKeepsWhatWasTyped()
    {
        f.server->onAdmin("POST", "payroll/packages",
                          FakeReply::json(422, Json{{"error", "Please correct the form."},
                                                    {"errors", {{"name", Json::array({"Name is taken."})},
                                                                {"payHeads", Json::array({"Give an amount."})}}}}));
        auto* form = openForm(std::nullopt);
        type(field("name"), "Senior");
        type(amountField(0), "300");
        press(form, "Save");
        QTRY_COMPARE(f.snacks, QStringList{"error: Please correct the form."});
        QCOMPARE(field("name")->errorText(), std::optional<QString>("Name is taken."));
        // The error for payHeads concerns the list as a whole, so it has a label of its own and
        // not a place at one amount.
        auto* linesError = form->findChild<QLabel*>("payHeadsError");
        QVERIFY(linesError->isVisible());
        QCOMPARE(linesError->text(), QString("Give an amount."));
        QCOMPARE(field("name")->text(), QString("Senior"));
        QCOMPARE(amountTexts(), (QStringList{"300", "0", "0"}));
    }

    // A package made from the demo school's template is listed with its total.
    void theDemoSchoolListsANewPackageWithItsTotal()
    {
        // Called on top of the start in init(), so that from here on the demo school answers and
        // not the replies set there.
        f.startDemo();
        auto* form = openForm(std::nullopt);
        // At least three and not an exact number, as the lines come from the demo school's
        // template and not from packageTemplate().
        QVERIFY(table()->rowCount() >= 3);
        QVERIFY(amountTexts().count("0") == table()->rowCount());
        type(field("name"), "Night Shift");
        type(amountField(0), "30,000");
        // 30000 + 5000 gives the 35,000 expected below only while the first two lines of the demo
        // template are additions.
        type(amountField(1), "5000");
        press(form, "Save");
        QTRY_COMPARE(f.snacks, QStringList{"Salary package saved."});
        auto* screen = f.open(new SalaryPackageRegisterScreen);
        QTRY_VERIFY(screen->rows().has_value());
        const QStringList names = columnTexts(table(), 0);
        QVERIFY(names.contains("Night Shift"));
        // The row is found by its name because the demo school lists other packages too or may
        // order them differently.
        QCOMPARE(cellText(table(), int(names.indexOf("Night Shift")), 2), QString("35,000"));
    }

    void aFailedLoadKeepsSaveOff()
    {
        f.server->onAdmin("GET", "payroll/packages/9", FakeReply::json(404, Json{{"error", "No such package."}}));
        // Not openForm(), which waits for lines that a failed load doesn't bring.
        auto* form = f.open(new SalaryPackageFormScreen(9));
        LoadSign* sign = form->editor()->sign();
        QTRY_COMPARE(sign->state(), LoadSign::State::Failed);
        QCOMPARE(sign->errorBox()->messageLabel()->text(), QString("No such package."));
        QVERIFY(sign->errorBox()->retryButton()->isVisible());
        // With no record loaded, a save would have nothing valid to send.
        QVERIFY(!buttonOf(form, "Save")->isEnabled());
    }

    // A pay head's type is the sign of its amount; anything but 1 or -1 is an unreadable answer,
    // never a multiplier of the total.
    void aPayHeadOfAnotherTypeIsAnUnexpectedAnswer_data()
    {
        QTest::addColumn<Json>("type");
        // Does not fit in 32 bits, and cut to that size it would be 0, so the value has to be
        // checked before it is narrowed.
        QTest::newRow("2^40") << Json(std::int64_t(1) << 40);
        QTest::newRow("2") << Json(2);
        QTest::newRow("0") << Json(0);
        QTest::newRow("half") << Json(0.5);
        QTest::newRow("text") << Json("addition");
        // A default Json is null, so here the key stays in the line with no value.
        QTest::newRow("missing") << Json();
    }

    void aPayHeadOfAnotherTypeIsAnUnexpectedAnswer()
    {
        QFETCH(Json, type);
        Json lines = packageLines(Json::array({1000000, 0, 0}));
        // Only House Rent is changed; the other two lines stay readable. One line of an unknown
        // type is enough to fail the whole load.
        lines[1]["type"] = type;
        f.server->onAdmin("GET", "payroll/packages/9",
                          FakeReply::json(200, Json{{"id", 9}, {"name", "Senior"}, {"payHeads", lines}}));
        auto* form = f.open(new SalaryPackageFormScreen(9));
        LoadSign* sign = form->editor()->sign();
        QTRY_COMPARE(sign->state(), LoadSign::State::Failed);
        QCOMPARE(sign->errorBox()->messageLabel()->text(), QString("The school server sent an unexpected answer."));
        QVERIFY(!buttonOf(form, "Save")->isEnabled());
    }
};

// As the test class is declared in this source file, its .moc has to be included below.
QTEST_MAIN(SalaryPackageScreensTest)
#include "tst_salary_package_screens.moc"
