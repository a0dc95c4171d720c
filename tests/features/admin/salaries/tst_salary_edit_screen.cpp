// The salary editing screen: opening a salary fills the code and looks its months up, a code
// search opens the last month, and line and payment changes reload the same salary.
#include "features/admin/fees/fee_setup_fixture.h"
#include "features/admin/salaries/salary_edit_screen.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_dialog_widget.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/status_lines.h"
#include "support/next_load.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using namespace zorvane;
using namespace zorvane::fees_test;

namespace {

// Both amount forms the screen must read are in this one reply: 42000 is a JSON number, "2100.5"
// and the payment's "1000" are text. Tests rely on the ids 501, 502 and 9 and on the order of the
// lines, since they press actions by row.
Json salary(const char* code, const char* month)
{
    return Json{{"code", code},
                {"forMonth", month},
                {"lines", Json::array({Json{{"id", 501}, {"payHead", "Basic Salary"}, {"amount", 42000}},
                                       Json{{"id", 502}, {"payHead", "Provident Fund"}, {"amount", "2100.5"}}})},
                {"payments", Json::array({Json{{"id", 9}, {"date", "2024-03-28T10:00:00"}, {"voucherNo", "V-3"},
                                               {"amount", "1000"}}})}};
}

// The month ids come as a number (54) and as text ("55"), and the tests expect the month drop to
// show either as a number. March stands last, and its id is that of the salary open() shows.
Json lookup()
{
    return Json{{"employee", Json{{"name", "Ali Raza"}, {"code", "EMP 1"}, {"designation", "Teacher"}, {"salaryType", "Monthly"}}},
                {"months", Json::array({Json{{"id", 54}, {"text", "February, 2024"}}, Json{{"id", "55"}, {"text", "March, 2024"}}})}};
}

}  // namespace

// One object of this class runs all its tests, so the fixture and the screen pointer are shared
// between them. A test starts the fixture, registers the server's answers, opens the screen, and
// then judges it by the requests the server recorded, the texts on screen and the snacks.
// cleanup() stops the fixture between tests, so none may lean on what another one loaded.
class SalaryEditScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    // Belongs to the running test: each test assigns it, directly or through open(), before
    // reading it, because the value left by the test before is stale once cleanup() has run.
    SalaryEditScreen* screen = nullptr;

    // The answers are registered before the screen is made, since opening it starts the reads at
    // once. A failed wait in here returns from open() alone, not from the test that called it.
    void open()
    {
        f.start();
        f.server->onAdmin("GET", "payroll/salaries/55", FakeReply::json(200, salary("EMP 1 ", "2024-03-01")));
        f.server->onAdmin("GET", "payroll/salaries/54", FakeReply::json(200, salary("EMP 1 ", "2024-02-01")));
        f.server->onAdmin("GET", "payroll/salaries/by-code", FakeReply::json(200, lookup()));
        screen = f.open(new SalaryEditScreen(55));
        QTRY_VERIFY(screen->salary().has_value());
    }
    // Lists the payroll reads in the order the server recorded them, other calls left out, so a
    // test can check order and number together. The raw path and query are kept undecoded, which
    // lets a trailing space in a code show up as "+".
    QStringList askedPaths() const
    {
        QStringList paths;
        for (const RecordedRequest& r : f.server->requests())
            if (r.method == "GET" && r.rawPath.contains("/payroll/"))
                paths << QString::fromUtf8(r.rawPath + (r.rawQuery.isEmpty() ? "" : "?" + r.rawQuery));
        return paths;
    }
    ConfirmPrompt* prompt()
    {
        ConfirmPrompt* p = nullptr;
        // QTRY_VERIFY returns without a value when it times out, which a function returning a
        // pointer cannot do, so the wait sits in a void lambda. After a timeout the test is marked
        // failed and the caller gets null.
        [&] { QTRY_VERIFY((p = f.window->findChild<ConfirmPrompt*>())); }();
        return p;
    }

private slots:
    // Qt Test calls this after each test function and after each data row, failed ones too, so the
    // next one starts from a stopped fixture.
    void cleanup() { f.stop(); }

    // The salary first, then its code into the field, then the lookup with that code as it is.
    void openingLooksTheCodeUp()
    {
        open();
        // "EMP 1 " becomes "EMP+1+": the last "+" is the trailing space, which shows that a code
        // filled in from a salary is not trimmed. A typed search is.
        QCOMPARE(askedPaths(), (QStringList{"/api/admin/payroll/salaries/55", "/api/admin/payroll/salaries/by-code?code=EMP+1+"}));
        QCOMPARE(screen->codeField()->text(), QString("EMP 1 "));
        QCOMPARE(screen->monthDrop()->shownValue(), std::optional<qint64>(55));
        QCOMPARE(f.find<QLabel>("employeeName")->text(), QString("Ali Raza"));
        QTRY_COMPARE(f.find<QLabel>("monthBand")->text(), QString("March, 2024"));
        QTRY_VERIFY(screen->linesTable());
        // Column 2 holds the amounts. A whole one is shown without decimals (42000 as "42,000"),
        // another with two (the text "2100.5" as "2,100.50").
        QCOMPARE(columnTexts(screen->linesTable(), 2), (QStringList{"42,000", "2,100.50"}));
        QCOMPARE(columnTexts(screen->paymentsTable(), 1), QStringList{"28/03/2024"});
    }

    void searchTrimsAndOpensTheLastMonth()
    {
        open();
        // Registering the same path again replaces the answer open() gave it. The months are
        // turned round here, 55 before 54, so "last" means last in the list and not the latest
        // month or the highest id.
        f.server->onAdmin("GET", "payroll/salaries/by-code",
                          FakeReply::json(200, Json{{"employee", Json{{"name", "Sara"}}},
                                                    {"months", Json::array({Json{{"id", 55}, {"text", "March"}},
                                                                            Json{{"id", 54}, {"text", "February"}}})}}));
        QLineEdit* code = screen->codeField()->lineEdit();
        // The field still holds "EMP 1 " from the opening; without selecting it first, the typed
        // text would be added to it.
        code->selectAll();
        QTest::keyClicks(code, "  EMP-2 ");
        QTest::mouseClick(f.find<QPushButton>("search"), Qt::LeftButton);
        // Two reads come from the opening, then the search adds its lookup and the salary of the
        // month it picked. mid(2) below drops the first two.
        QTRY_COMPARE(askedPaths().size(), 4);
        QCOMPARE(askedPaths().mid(2), (QStringList{"/api/admin/payroll/salaries/by-code?code=EMP-2",
                                                   "/api/admin/payroll/salaries/54"}));
        // The request for 54 reaching the server does not mean its answer is on screen yet, so the
        // id and the band are waited for.
        QTRY_COMPARE(screen->currentSalaryId(), std::optional<qint64>(54));
        // The search's reply names the month just "February", so the year in the band cannot have
        // come from that text.
        QTRY_COMPARE(f.find<QLabel>("monthBand")->text(), QString("February, 2024"));
    }

    void aMonthChoiceOpensItWithoutALookup()
    {
        open();
        choose(screen->monthDrop(), "February, 2024");
        QTRY_COMPARE(screen->currentSalaryId(), std::optional<qint64>(54));
        QCOMPARE(askedPaths().last(), QString("/api/admin/payroll/salaries/54"));
        // The one lookup is that of the opening; choosing a month from the drop adds none.
        QCOMPARE(f.sent("GET", "payroll/salaries/by-code").size(), 1);
    }

    // February is refused: March stays on screen and "For Month *" shows March again, so a
    // line edited next is March's under March's name.
    void aRefusedMonthLeavesTheMonthOnScreenChosen()
    {
        open();
        // Set after open(), so March loads normally and February alone is refused when it is
        // chosen.
        f.server->onAdmin("GET", "payroll/salaries/54", FakeReply::json(403, Json{{"error", "Month is locked."}}));
        choose(screen->monthDrop(), "February, 2024");
        // The refusal has to be waited for first: the checks below expect March, which is also
        // what the screen showed before the choice, so they could pass before the answer came.
        QTRY_VERIFY(f.snacks.contains("error: Month is locked."));
        QCOMPARE(screen->currentSalaryId(), std::optional<qint64>(55));
        QCOMPARE(screen->monthDrop()->shownValue(), std::optional<qint64>(55));
        QCOMPARE(screen->monthDrop()->comboBox()->currentText(), QString("March, 2024"));
        QCOMPARE(f.find<QLabel>("monthBand")->text(), QString("March, 2024"));
    }

    void aLineAmountIsCheckedThenSaved()
    {
        open();
        f.server->onAdmin("PUT", "payroll/salaries/lines/501", FakeReply::json(200, Json{{"message", "Saved."}}));
        QTRY_VERIFY(screen->linesTable());
        pressAction(screen->linesTable(), 0, 3, 0);
        FormDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = f.window->findChild<FormDialog*>("LineDialog")) && dialog->isVisible());
        auto* amount = dialog->findChild<AppTextField*>("amount");
        // The field holds the plain number, without the grouping comma the table shows for the
        // same amount.
        QCOMPARE(amount->text(), QString("42000"));
        amount->lineEdit()->selectAll();
        // These are two capital letters O after the 5, not zeros, so the text is no number.
        QTest::keyClicks(amount->lineEdit(), "5OO");
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(amount->errorText(), std::optional<QString>("Enter a number"));
        // That nothing was sent can be told only after a request has had time to go out; without
        // this the check would pass too early.
        f.settle();
        QVERIFY(f.sent("PUT", "payroll/salaries/lines/501").isEmpty());

        amount->lineEdit()->selectAll();
        // The dialog stayed open after the refusal and is used again. The grouping comma is
        // accepted: "43,000" is sent as 43000.0.
        QTest::keyClicks(amount->lineEdit(), "43,000");
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("PUT", "payroll/salaries/lines/501").size(), 1);
        QCOMPARE(bodyText(f.sent("PUT", "payroll/salaries/lines/501").at(0)), QString(R"({"amount":43000.0})"));
        QTRY_VERIFY(f.snacks.contains("Salary line updated."));
        // Read again before the save, and after it.
        QTRY_COMPARE(f.sent("GET", "payroll/salaries/55").size(), 3);
        QCOMPARE(f.sent("GET", "payroll/salaries/by-code").size(), 1);
    }

    // A line's edit sends its amount alone: left alone as loaded (a number as the number it
    // was, one loaded as text as that number, for the endpoint takes a number), changed as typed.
    void aLineEditSendsItsAmountAsLoadedOrTyped_data()
    {
        // The row picks the line and its id together, 501 + row. An empty "typed" means the field
        // is left untouched, so it does not stand for a cleared field.
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("a number, unchanged") << 0 << "" << R"({"amount":42000})";
        QTest::newRow("a number as text, unchanged") << 1 << "" << R"({"amount":2100.5})";
        QTest::newRow("a number as text, changed") << 1 << "2200" << R"({"amount":2200.0})";
    }
    void aLineEditSendsItsAmountAsLoadedOrTyped()
    {
        QFETCH(int, row);
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        open();
        // Row 0 gives lines/501 and row 1 gives lines/502, matching the ids in salary().
        const QByteArray put = "payroll/salaries/lines/" + QByteArray::number(501 + row);
        f.server->onAdmin("PUT", put, FakeReply::json(200, Json{{"message", "Saved."}}));
        QTRY_VERIFY(screen->linesTable());
        pressAction(screen->linesTable(), row, 3, 0);
        FormDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = f.window->findChild<FormDialog*>("LineDialog")) && dialog->isVisible());
        auto* amount = dialog->findChild<AppTextField*>("amount");
        if (!typed.isEmpty()) {
            amount->lineEdit()->selectAll();
            QTest::keyClicks(amount->lineEdit(), typed);
        }
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("PUT", put).size(), 1);
        QCOMPARE(bodyText(f.sent("PUT", put).at(0)), sent);
    }

    // A line's save whose answer was lost is held in its dialog, which Cancel still closes: the
    // salary is read again, so the page shows whether the amount was booked.
    void aHeldLineSaveCanBeLeftAndTheSalaryIsReadAgain()
    {
        open();
        f.server->onAdmin("PUT", "payroll/salaries/lines/501", FakeReply::drop());
        QTRY_VERIFY(screen->linesTable());
        pressAction(screen->linesTable(), 0, 3, 0);
        FormDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = f.window->findChild<FormDialog*>("LineDialog")) && dialog->isVisible());
        auto* amount = dialog->findChild<AppTextField*>("amount");
        amount->lineEdit()->selectAll();
        QTest::keyClicks(amount->lineEdit(), "43000");
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(f.snacks.contains("error: The connection to the school server broke after this was sent: it may or "
                                      "may not have been saved. Reload and check before saving again."));
        QVERIFY(!dialog->saveButton()->isEnabled());
        QVERIFY(dialog->cancelButton()->isEnabled());
        // Counted before Cancel is pressed, so the one read more can be put down to closing the
        // dialog and not to the save before it.
        const qsizetype reads = f.sent("GET", "payroll/salaries/55").size();
        // Closing may delete the dialog. A QPointer turns null then, while the plain pointer would
        // dangle, so the wait below accepts either a deleted or a hidden dialog.
        const QPointer<FormDialog> shown(dialog);
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!shown || !shown->isVisible());
        QTRY_COMPARE(f.sent("GET", "payroll/salaries/55").size(), reads + 1);
        QCOMPARE(f.sent("PUT", "payroll/salaries/lines/501").size(), 1);
    }

    void removingAPaymentReloadsTheSameSalary()
    {
        open();
        f.server->onAdmin("DELETE", "payroll/payments/9", FakeReply::empty(200));
        QTRY_VERIFY(screen->paymentsTable());
        // In the payments table the actions are in column 4: action 1 asks to delete, and action
        // 0, pressed at the end of this test, opens the payment for editing.
        pressAction(screen->paymentsTable(), 0, 4, 1);
        ConfirmPrompt* question = prompt();
        QCOMPARE(question->messageLabel()->text(), QString("Voucher V-3"));
        // Made before the click that leads to the reload, so that the load it waits for is the one
        // after the deletion.
        testing::NextLoad reload(screen->editor());
        QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("DELETE", "payroll/payments/9").size(), 1);
        // One read from the opening and one after the deletion. Unlike a line's save, a deletion
        // does not read the salary beforehand.
        QTRY_COMPARE(f.sent("GET", "payroll/salaries/55").size(), 2);
        QTRY_VERIFY(f.snacks.contains("Payment deleted."));
        QCOMPARE(f.sent("GET", "payroll/salaries/by-code").size(), 1);

        // The salary read again is on screen.
        QTRY_VERIFY(reload.ended());
        QVERIFY(screen->paymentsTable());
        pressAction(screen->paymentsTable(), 0, 4, 0);
        QCOMPARE(f.router->location().toString(), QString("/hr/payments/9/edit"));
    }

    // Lists the school sent wrong: payments that are no list leave the lines on screen and no
    // payments; lines that are no list leave neither (what follows them is not read).
    void aListThatIsNoListShowsNoRows_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("payments");
        QTest::newRow("payments") << "payments" << 2 << 0;
        QTest::newRow("lines") << "lines" << 0 << 0;
    }
    void aListThatIsNoListShowsNoRows()
    {
        QFETCH(QString, key);
        QFETCH(int, lines);
        QFETCH(int, payments);
        f.start();
        Json held = salary("EMP 1 ", "2024-03-01");
        // Overwrites the whole array under that key with a string; the rest of the salary stays
        // well formed.
        held[key.toStdString()] = "not a list";
        f.server->onAdmin("GET", "payroll/salaries/55", FakeReply::json(200, held));
        f.server->onAdmin("GET", "payroll/salaries/by-code", FakeReply::json(200, lookup()));
        screen = f.open(new SalaryEditScreen(55));
        // Both tables are made even when they get no rows, so their presence marks the end of the
        // load and the row counts tell the cases apart.
        QTRY_VERIFY(screen->linesTable() && screen->paymentsTable());
        QCOMPARE(screen->linesTable()->rowCount(), lines);
        QCOMPARE(screen->paymentsTable()->rowCount(), payments);
        QCOMPARE(screen->paymentsTable()->showsEmptyText(), payments == 0);
        if (lines > 0)
            QCOMPARE(cellText(screen->linesTable(), 1, 1), QString("Provident Fund"));
    }

    void aFailedOpeningShowsItsMessage()
    {
        // open() is not used here, because it waits for a salary, and this opening has none to
        // give.
        f.start();
        f.server->onAdmin("GET", "payroll/salaries/55", FakeReply::json(404, Json{{"error", "No such salary."}}));
        screen = f.open(new SalaryEditScreen(55));
        // What failed stands in the salary's place, with "Try again", which reads it again.
        LoadSign* sign = screen->editor()->sign();
        QTRY_COMPARE(sign->state(), LoadSign::State::Failed);
        QCOMPARE(sign->errorBox()->messageLabel()->text(), QString("No such salary."));
        QVERIFY(!screen->linesTable());
        // The code to look up comes out of the salary, so a failed salary leads to no lookup.
        QVERIFY(f.sent("GET", "payroll/salaries/by-code").isEmpty());
        f.server->onAdmin("GET", "payroll/salaries/55", FakeReply::json(200, salary("EMP 1 ", "2024-03-01")));
        f.server->onAdmin("GET", "payroll/salaries/by-code", FakeReply::json(200, lookup()));
        // The good answers are in place before this click. The retry runs the full opening,
        // including the one lookup counted below.
        QTest::mouseClick(sign->errorBox()->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(screen->linesTable() && screen->linesTable()->isVisible());
        QCOMPARE(f.sent("GET", "payroll/salaries/by-code").size(), 1);
    }
};

// Supplies a main() with the application object that widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(SalaryEditScreenTest)
#include "tst_salary_edit_screen.moc"
