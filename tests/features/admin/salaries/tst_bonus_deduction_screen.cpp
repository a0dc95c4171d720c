// Bonus and deduction entry: the lines of the chosen employee and month, the body of a new
// line, the field errors shown, a failed lines load and typed amounts.
#include "features/admin/fees/fee_setup_fixture.h"
#include "shared/admin_ui/month_field.h"
#include "features/admin/salaries/bonus_deduction_screen.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/unsaved_edits.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using namespace zorvane;
using namespace zorvane::fees_test;

// Drives the bonus and deduction screen against a faked server and checks the requests it sends as
// well as what it shows. Apart from the failed pay heads, the tests begin with open(), which sets
// the server's answers, puts the screen in `screen` and waits for the pay heads. A test then works
// the fields by their object names and reads the recorded requests back through the fixture. Loads
// are asynchronous, so their results are awaited with the QTRY macros, while plain comparisons are
// for what must already hold. cleanup() stops the fixture after each test and data row, so each
// starts it anew.
class BonusDeductionScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    BonusDeductionScreen* screen = nullptr;

    void open(Json employees = Json::array({Json{{"id", 11}, {"name", "Ali"}}}))
    {
        // The fixture has to run before answers can be set, and the answers have to be set before
        // the screen exists, because opening it already sends the loads. A test that needs another
        // answer sets it after open() and before the action that asks for it.
        f.start();
        f.server->onAdmin("GET", "payroll/payheads",
                          FakeReply::json(200, Json{{"items", Json::array({Json{{"id", 1}, {"name", "Bonus"}},
                                                                           Json{{"id", 4}, {"name", "Income Tax"}}})}}));
        f.server->onAdmin("GET", "lookups/employees", FakeReply::json(200, Json{{"items", employees}}));
        // The two lines differ on purpose: type 1 with a numeric amount and type 0 with the amount
        // as text. The table must show them as "Addition" 5,000 and "Deduction" 250.
        f.server->onAdmin(
            "GET", "payroll/bonus",
            FakeReply::json(200, Json{{"items", Json::array({Json{{"notes", "Eid bonus"}, {"type", 1}, {"amount", 5000}},
                                                             Json{{"notes", "Late fine"}, {"type", 0}, {"amount", "250"}}})}}));
        f.server->onAdmin("POST", "payroll/bonus", FakeReply::json(200, Json{{"message", "Saved."}}));
        screen = f.open(new BonusDeductionScreen);
        // Without this wait a test could choose a pay head before the dropdown has its two items.
        // The month's lines are a separate load, so tests that depend on them also wait for
        // screen->lines().
        QTRY_COMPARE(f.find<PickDropdown>("payHeadId")->items().size(), 2);
    }
    void retype(const char* name, const QString& text)
    {
        zorvane::testing::type(f.find<AppTextField>(name), text);
    }
    void pressSave() { QTest::mouseClick(f.find<QPushButton>("save"), Qt::LeftButton); }
    QList<RecordedRequest> lineLoads() const { return f.sent("GET", "payroll/bonus"); }
    static QString monthKey() { return QDate::currentDate().toString("yyyy-MM"); }

private slots:
    void cleanup() { f.stop(); }

    void theFirstEmployeesLinesThenANewLine()
    {
        open();
        QTRY_VERIFY(screen->lines().has_value());
        // No employee was chosen by the test: id 11 is the first of the lookup, and the month
        // defaults to the current one.
        QCOMPARE(QString::fromUtf8(lineLoads().at(0).rawQuery), QString("employeeId=11&month=%1").arg(monthKey()));
        QCOMPARE(columnTexts(screen->table(), 1), (QStringList{"Eid bonus", "Late fine"}));
        QCOMPARE(columnTexts(screen->table(), 2), (QStringList{"Addition", "Deduction"}));
        QCOMPARE(columnTexts(screen->table(), 3), (QStringList{"5,000", "250"}));

        choose(f.find<PickDropdown>("payHeadId"), "Income Tax");
        retype("amount", "1,500");
        retype("notes", " Eid ");
        pressSave();
        QTRY_COMPARE(f.sent("POST", "payroll/bonus").size(), 1);
        // The whole body is compared as text, which also pins the key order. "Income Tax" becomes
        // its id 4, "1,500" loses its separator and goes as the number 1500.0, and " Eid " is
        // trimmed.
        QCOMPARE(bodyText(f.sent("POST", "payroll/bonus").at(0)),
                 QString(R"({"employeeId":11,"month":"%1","payHeadId":4,"amount":1500.0,"notes":"Eid"})").arg(monthKey()));
        QTRY_VERIFY(f.snacks.contains("Line added."));
        // The month's lines, as the page opened, counted before the save, and after it.
        QTRY_COMPARE(lineLoads().size(), 3);
        // After a successful save the typed fields are emptied, ready for the next line.
        QCOMPARE(f.find<AppTextField>("amount")->text(), QString());
        QCOMPARE(f.find<AppTextField>("notes")->text(), QString());
    }

    void aMonthReloadsThePayHeadDoesNot()
    {
        open();
        QTRY_COMPARE(lineLoads().size(), 1);
        choose(f.find<PickDropdown>("payHeadId"), "Income Tax");
        // A request that should not happen can't be awaited, so settle() gives a wrongly sent one
        // time to be recorded before the count is compared.
        f.settle();
        QCOMPARE(lineLoads().size(), 1);
        // Raises the field's signal directly instead of working the month picker; the screen must
        // answer it with one new load for the same employee.
        Q_EMIT f.find<MonthField>("month")->changed(QDate(2024, 2, 1));
        QTRY_COMPARE(lineLoads().size(), 2);
        QCOMPARE(QString::fromUtf8(lineLoads().at(1).rawQuery), QString("employeeId=11&month=2024-02"));
    }

    void onlyTheFirstChoiceErrorShows()
    {
        open();
        // Replaces the successful answer that open() set for the save.
        f.server->onAdmin("POST", "payroll/bonus",
                          FakeReply::json(422, Json{{"errors", Json{{"payHeadId", {"Choose a pay head."}},
                                                                    {"amount", {"Too much."}},
                                                                    {"employeeId", {"Choose an employee."}}}}}));
        retype("amount", "99");
        pressSave();
        // The pay head and the employee both have an error, but the one label shows only the
        // employee's, though the reply names the pay head first. The amount's error goes to its
        // own field instead.
        QTRY_COMPARE(f.find<QLabel>("formError")->text(), QString("Choose an employee."));
        QCOMPARE(f.find<AppTextField>("amount")->errorText(), std::optional<QString>("Too much."));
        // What was typed stays.
        QCOMPARE(f.find<AppTextField>("amount")->text(), QString("99"));
    }

    // A failed load must not pass for a month without lines: what failed shows in their place
    // with "Try again", which asks again.
    void aFailedLinesLoadShowsItsMessage()
    {
        open();
        QTRY_VERIFY(screen->lines().has_value());
        // A queued answer is used once and goes ahead of the standing one from open(). So the next
        // load fails, and the retry after it gets the two lines again.
        f.server->enqueueAdmin("GET", "payroll/bonus", FakeReply::json(500, Json{{"error", "Lines are not available."}}));
        Q_EMIT f.find<MonthField>("month")->changed(QDate(2024, 2, 1));
        LoadSign* sign = screen->list()->loadSign();
        QTRY_COMPARE(sign->state(), LoadSign::State::Failed);
        QCOMPARE(sign->errorBox()->messageLabel()->text(), QString("Lines are not available."));
        QVERIFY(sign->isVisible());
        QVERIFY(!screen->table()->isVisible());
        QTest::mouseClick(sign->errorBox()->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(screen->table()->isVisible());
        // Three loads: the opening one, the failed one for February and the retry. The retry must
        // keep February and not fall back to the month the screen opened with.
        QCOMPARE(lineLoads().size(), 3);
        QCOMPARE(QString::fromUtf8(lineLoads().at(2).rawQuery), QString("employeeId=11&month=2024-02"));
    }

    // The pay heads fail: Save waits for them, and "Try again" brings them.
    void failedPayHeadsHoldTheSave()
    {
        f.start();
        f.server->enqueueAdmin("GET", "payroll/payheads", FakeReply::json(500, Json{{"error", "Heads are down."}}));
        f.server->onAdmin("GET", "payroll/payheads",
                          FakeReply::json(200, Json{{"items", Json::array({Json{{"id", 1}, {"name", "Bonus"}}})}}));
        // With no employees there are no lines to load, and a missing employee does not block Save
        // (see withoutEmployeesZeroIsSent). The disabled button below can therefore only come from
        // the pay heads.
        f.server->onAdmin("GET", "lookups/employees", FakeReply::json(200, Json{{"items", Json::array()}}));
        screen = f.open(new BonusDeductionScreen);
        auto* failure = f.find<ChoiceFailure>("payHeadsError");
        QTRY_VERIFY(failure->failed());
        // The screen puts its own sentence first and appends the server's error, so the user
        // learns which load failed and why.
        QCOMPARE(failure->messageLabel()->text(), QString("The pay heads could not be loaded. Heads are down."));
        QVERIFY(!f.find<QPushButton>("save")->isEnabled());
        QTest::mouseClick(failure->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(f.find<PickDropdown>("payHeadId")->items().size(), 1);
        QTRY_VERIFY(f.find<QPushButton>("save")->isEnabled());
    }

    // Typed work counts as unsaved until it is saved; the choices do not.
    void typedWorkIsUnsavedUntilSaved()
    {
        open();
        QTRY_VERIFY(screen->lines().has_value());
        choose(f.find<PickDropdown>("payHeadId"), "Income Tax");
        QVERIFY(!UnsavedEdits::in(screen));
        retype("notes", "Eid");
        QVERIFY(UnsavedEdits::in(screen));
        pressSave();
        // The save must have succeeded before the edits count as kept; checking right after the
        // click would still find them unsaved.
        QTRY_VERIFY(f.snacks.contains("Line added."));
        QVERIFY(!UnsavedEdits::in(screen));
    }

    void anUnreadableAmountIsRefused_data()
    {
        QTest::addColumn<QString>("typed");
        // The last two characters are capital letters O, not zeros. Reading only the leading digit
        // would turn this into 5.
        QTest::newRow("letters") << "5OO";
        // Number parsers commonly accept this word and the next, but neither is an amount, and
        // JSON has no way to write them as numbers.
        QTest::newRow("NaN") << "NaN";
        QTest::newRow("Infinity") << "Infinity";
        // The largest double is about 1.8e308, so this well-formed number overflows.
        QTest::newRow("beyond a double") << "1e999";
    }
    void anUnreadableAmountIsRefused()
    {
        QFETCH(QString, typed);
        open();
        QTRY_VERIFY(screen->lines().has_value());
        retype("amount", typed);
        pressSave();
        // Compared without waiting: the refusal comes from the screen itself, during the click,
        // and not from a server reply. The check after settle() confirms that nothing was sent.
        QCOMPARE(f.find<AppTextField>("amount")->errorText(), std::optional<QString>("Enter a number"));
        f.settle();
        QVERIFY(f.sent("POST", "payroll/bonus").isEmpty());
    }

    // The amount goes in whole cents, as every money field sends it: what the line shows once
    // listed is what the school keeps.
    void theAmountGoesInWholeCents_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        // As a double 2.675 lies slightly below its decimal value, so rounding the binary number
        // plainly would give 2.67. The expected 2.68 rounds the half cent up as it was typed.
        QTest::newRow("half a cent") << "2.675" << "2.68";
        QTest::newRow("separators and a part of a cent") << "1,250.555" << "1250.56";
        // A minus sign is accepted and kept, so a negative amount reaches the server as typed.
        QTest::newRow("a deduction") << "-500" << "-500.0";
        // 0.004 rounds to zero cents and is still sent, not refused.
        QTest::newRow("below a cent") << "0.004" << "0.0";
    }
    void theAmountGoesInWholeCents()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        open();
        QTRY_VERIFY(screen->lines().has_value());
        choose(f.find<PickDropdown>("payHeadId"), "Income Tax");
        retype("amount", typed);
        pressSave();
        QTRY_COMPARE(f.sent("POST", "payroll/bonus").size(), 1);
        // Compares the number as written in JSON, so -500.0 and -500 would differ here although
        // they are equal in value.
        QCOMPARE(QString::fromStdString(f.sent("POST", "payroll/bonus").at(0).json()["amount"].dump()), sent);
    }

    void withoutEmployeesZeroIsSent()
    {
        open(Json::array());
        f.settle();
        // No employee means no lines request at all, and lines() stays without a value instead of
        // holding an empty list.
        QVERIFY(!screen->lines().has_value());
        QVERIFY(lineLoads().isEmpty());
        pressSave();
        QTRY_COMPARE(f.sent("POST", "payroll/bonus").size(), 1);
        // Save is still possible: the missing employee goes as 0 and the untouched amount as 0.0,
        // which leaves the refusal to the server.
        QCOMPARE(f.sent("POST", "payroll/bonus").at(0).json()["employeeId"], Json(0));
        QCOMPARE(f.sent("POST", "payroll/bonus").at(0).json()["amount"], Json(0.0));
    }
};

QTEST_MAIN(BonusDeductionScreenTest)
#include "tst_bonus_deduction_screen.moc"
