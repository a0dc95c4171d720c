// The monthly salary setting as staff meet it: the packages first and the roster after them,
// the package preselected for each employee, amounts that follow a new choice, the entries a
// save sends and the server's message, a refused save that keeps the choices, and the loads
// that must not count (stale ones, none without a campus).
#include "payroll_fixture.h"

#include "core/endpoints/hr_api.h"
#include "features/admin/payroll/salary_setting_screen.h"
#include "shared/admin_ui/month_field.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/searched_record.h"
#include "shared/admin_ui/status_lines.h"

#include <QLabel>

using namespace zorvane;
using namespace zorvane::payroll_test;

namespace {

// Ids and amounts come both as numbers and as text: Junior has "13" and "18000.5". The tests below
// therefore also check that the screen reads either form. The order matters as well, because
// Senior (12) stands first and is the package a row falls back to.
Json settingPackages()
{
    return Json{{"items", Json::array({
                              Json{{"id", 12}, {"name", "Senior"}, {"amount", 25000}},
                              Json{{"id", "13"}, {"name", "Junior"}, {"amount", "18000.5"}},
                              Json{{"id", 14}, {"name", "Support"}, {"amount", 9000}},
                          })}};
}

// Three cases of a default: 13 matches the package whose id is the text "13", "12" matches the
// package whose id is the number 12, and 99 is not in the list, so Omar Ali ends up with the first
// package, Senior.
Json settingRoster()
{
    return Json{{"items", Json::array({
                              Json{{"employeeId", 1}, {"code", "EMP-001"}, {"name", "Ali Raza"}, {"defaultPackageId", 13}},
                              Json{{"employeeId", 2}, {"code", "EMP-002"}, {"name", "Sara Khan"}, {"defaultPackageId", "12"}},
                              Json{{"employeeId", 3}, {"code", "EMP-003"}, {"name", "Omar Ali"}, {"defaultPackageId", 99}},
                          })}};
}

// Read and save share this path and differ by method only, so the tests count GET and POST apart.
// It is relative to the admin API: the recorded raw path is "/api/admin/payroll/run".
QByteArray settingRunPath() { return "payroll/run"; }

}  // namespace

// Each test function runs between init() and cleanup(), with replies registered afresh. A test
// that needs another reply registers it again under the same method and path before it opens the
// screen, because opening starts the loads.
class SalarySettingScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    // Set by open(), or by the test itself where the roster will not arrive, must be watched while
    // it loads, or needs another window width. The helpers below use it unchecked, so the screen
    // has to be opened first.
    SalarySettingScreen* screen = nullptr;

    // Returns once the roster is in, so packages and rows can be read straight away. Tests in
    // which no roster arrives cannot use it, as the wait would time out.
    void open()
    {
        screen = f.open(new SalarySettingScreen);
        QTRY_VERIFY(screen->roster().has_value());
    }
    GridTable* table() { return screen->findChild<GridTable*>(); }
    QPushButton* saveButton() { return buttonOf(screen, "Save"); }
    QString amountAt(int row)
    {
        const auto& rows = table()->table()->rows();
        return row < int(rows.size()) ? rows[std::size_t(row)].cells.at(3).text : QString("<none>");
    }
    // The package shown in a row, without opening its drop-down.
    QString packageShownAt(int row) { return table()->table()->rows().at(std::size_t(row)).cells.at(4).text; }
    // The row's drop-down, opened as a click on it opens it.
    PickDropdown* packageAt(int row)
    {
        // Column 4, headed "Actions", holds a drop-down widget only once the cell has been opened.
        // The click is made just when no widget is there; one that is already open is returned as
        // it stands. The result is null if the cell holds some other widget.
        auto* view = table()->table()->tableView();
        const QModelIndex index = view->model()->index(row, 4);
        if (!view->indexWidget(index))
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        return qobject_cast<PickDropdown*>(view->indexWidget(index));
    }
    // Gives the whole body of the POST with this index as text, so a comparison also covers the
    // order of keys and entries, ids sent as numbers, and keys that should not be there. Wait
    // until that POST has been recorded before asking for it.
    QString entriesSent(int index)
    {
        return QString::fromStdString(f.sent("POST", settingRunPath()).at(index).json().dump());
    }

private slots:
    // The replies most tests share. The three-row roster is given for whatever month and campus is
    // asked, unless a test registers its own.
    void init()
    {
        f.start();
        f.server->onAdmin("GET", "payroll/packages", FakeReply::json(200, settingPackages()));
        f.server->onAdmin("GET", settingRunPath(), FakeReply::json(200, settingRoster()));
        f.server->onAdmin("POST", settingRunPath(), FakeReply::json(200, Json{{"message", "Salary setting saved."}}));
    }
    // The pointer is cleared after the fixture has stopped, so the next test cannot start with the
    // screen of this one.
    void cleanup()
    {
        f.stop();
        screen = nullptr;
    }

    // The rule in rows: a default that is in the list wins, any other default (99, 0 or none)
    // gives the first package, and an empty list gives nothing. With 12, 13 and 14 listed, default
    // 13 gives 13 and default 99 gives 12.
    void thePreselectedPackage_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QByteArray>("packages");
        QTest::addColumn<qint64>("expected");  // -1: none
        const QByteArray three = R"([{"id":12},{"id":13},{"id":14}])";
        QTest::newRow("default listed") << QByteArray(R"({"defaultPackageId":13})") << three << qint64(13);
        QTest::newRow("default not listed") << QByteArray(R"({"defaultPackageId":99})") << three << qint64(12);
        QTest::newRow("default 0") << QByteArray(R"({"defaultPackageId":0})") << three << qint64(12);
        QTest::newRow("no default") << QByteArray(R"({})") << three << qint64(12);
        QTest::newRow("no packages") << QByteArray(R"({"defaultPackageId":13})") << QByteArray("[]") << qint64(-1);
        // The wanted package stands second here on purpose. If text and number did not match, the
        // fallback would give 13 and the row would fail; with 12 in first place the fallback would
        // hide the mismatch.
        QTest::newRow("\"12\" against 12") << QByteArray(R"({"defaultPackageId":"12"})")
                                          << QByteArray(R"([{"id":13},{"id":12}])") << qint64(12);
        QTest::newRow("12 against \"12\"") << QByteArray(R"({"defaultPackageId":12})")
                                          << QByteArray(R"([{"id":"13"},{"id":"12"}])") << qint64(12);
    }
    // Calls preselectedPackage() directly, with no screen and no server. The JSON travels as bytes
    // in the data table and is parsed here; an expected value below zero is turned into an empty
    // optional.
    void thePreselectedPackage()
    {
        QFETCH(QByteArray, row);
        QFETCH(QByteArray, packages);
        QFETCH(qint64, expected);
        JsonRows rows;
        for (const Json& package : Json::parse(packages.toStdString()))
            rows.push_back(package);
        const std::optional<qint64> chosen = preselectedPackage(Json::parse(row.toStdString()), rows);
        QCOMPARE(chosen, expected < 0 ? std::nullopt : std::optional<qint64>(expected));
    }

    void theActivePackagesComeFirstAndTheRosterAfterThem()
    {
        open();
        const QList<RecordedRequest> requests = f.server->requests();
        // open() has already waited for the roster, so both requests are recorded by now, and
        // their order in the list is the order in which they were made.
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests.at(0).rawPath, QByteArray("/api/admin/payroll/packages"));
        // The empty name filter is sent too, not left out, and the list is narrowed to active
        // packages.
        QCOMPARE(requests.at(0).queryPairs(), (QList<QPair<QString, QString>>{{"name", ""}, {"active", "Yes"}}));
        QCOMPARE(requests.at(1).rawPath, QByteArray("/api/admin/payroll/run"));
        QCOMPARE(requests.at(1).queryPairs(),
                 (QList<QPair<QString, QString>>{{"month", hrMonth(QDate::currentDate())}, {"campusId", "1"}}));
    }

    void withoutThePackagesNoRosterIsAskedFor()
    {
        f.server->onAdmin("GET", "payroll/packages", FakeReply::json(500, Json{{"error", "Packages are down."}}));
        // Not opened through open(): the roster never comes, so the wait there could not succeed.
        screen = f.open(new SalarySettingScreen);
        LoadSign* sign = screen->sheet()->sign();
        QTRY_COMPARE(sign->state(), LoadSign::State::Failed);
        QCOMPARE(sign->errorBox()->messageLabel()->text(), QString("Packages are down."));
        // The next check is that something did not happen, so there is nothing to wait for.
        // Settling first gives a roster request that should not exist the time to show up.
        f.settle();
        QVERIFY(f.sent("GET", settingRunPath()).isEmpty());
        QVERIFY(!saveButton()->isEnabled());
    }

    void eachRowShowsItsPreselectedPackageAndAmount()
    {
        open();
        QCOMPARE(table()->headers(), (QStringList{"S.No", "Code", "Name", "Amount", "Actions"}));
        QCOMPARE(columnTexts(table(), 0), (QStringList{"1", "2", "3"}));
        QCOMPARE(columnTexts(table(), 1), (QStringList{"EMP-001", "EMP-002", "EMP-003"}));
        QCOMPARE(packageAt(0)->comboBox()->currentText(), QString("Junior"));
        QCOMPARE(packageAt(1)->comboBox()->currentText(), QString("Senior"));
        QCOMPARE(packageAt(2)->comboBox()->currentText(), QString("Senior"));
        // The text "18000.5" is shown with a thousands separator and two decimals, while whole
        // amounts are shown without decimals. Row 2 has the unlisted default 99 and so shows
        // Senior's 25,000.
        QCOMPARE(amountAt(0), QString("18,000.50"));
        QCOMPARE(amountAt(1), QString("25,000"));
        QCOMPARE(amountAt(2), QString("25,000"));
        // The closed drop-downs show the same choices.
        QCOMPARE(packageShownAt(0), QString("Junior"));
        QCOMPARE(packageShownAt(2), QString("Senior"));
        QVERIFY(saveButton()->isEnabled());
    }

    // Only employee 2 moves, from 12 to 14. The entries still cover the whole roster in the order
    // 1, 2, 3, and the untouched rows send their preselected packages 13 and 12.
    void aNewChoiceChangesOnlyItsRowAndIsSavedInRosterOrder()
    {
        open();
        choose(packageAt(1), "Support");
        QCOMPARE(amountAt(1), QString("9,000"));
        QCOMPARE(packageShownAt(1), QString("Support"));
        QCOMPARE(packageShownAt(0), QString("Junior"));
        QCOMPARE(amountAt(0), QString("18,000.50"));
        QCOMPARE(amountAt(2), QString("25,000"));
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        // The click does not post at once, because the roster is read again first; the body can be
        // looked at only after the POST has been recorded.
        QTRY_COMPARE(f.sent("POST", settingRunPath()).size(), 1);
        QCOMPARE(entriesSent(0),
                 QString(R"({"month":"%1","entries":[{"employeeId":1,"packageId":13},{"employeeId":2,"packageId":14},)"
                         R"({"employeeId":3,"packageId":12}]})")
                     .arg(hrMonth(QDate::currentDate())));
        QTRY_COMPARE(f.snacks, QStringList{"Salary setting saved."});
        // Read again before the save (for what another user set meanwhile), and the server's
        // state after it.
        QTRY_COMPARE(f.sent("GET", settingRunPath()).size(), 3);
    }

    // The reply has no "message" key. The list to match holds one empty text, which is not the
    // same as an empty list: a message is still shown, without words of the screen's own.
    void theServersMessageIsTheSuccessTextEvenWhenEmpty()
    {
        f.server->onAdmin("POST", settingRunPath(), FakeReply::json(200, Json::object()));
        open();
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.snacks, QStringList{""});
    }

    // A refused save leaves the choices as the user made them: no reload replaces them.
    void aRefusedSaveKeepsTheChoices()
    {
        f.server->onAdmin("POST", settingRunPath(), FakeReply::json(409, Json{{"error", "The month is closed."}}));
        open();
        choose(packageAt(0), "Support");
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.snacks, QStringList{"error: The month is closed."});
        // Without this pause the count below could be taken before an unwanted reload had been
        // sent.
        f.settle();
        // Read again before the save only.
        QCOMPARE(f.sent("GET", settingRunPath()).size(), 2);
        QCOMPARE(packageAt(0)->comboBox()->currentText(), QString("Support"));
        QCOMPARE(amountAt(0), QString("9,000"));
        // A choice is a pair of employee id and package id: employee 1 had 13 from the roster and
        // keeps the chosen 14 after the refusal.
        QCOMPARE(screen->choices().at(0), (std::pair<qint64, std::optional<qint64>>{1, 14}));
        QVERIFY(saveButton()->isEnabled());
    }

    void aSaveCannotBeSentTwiceWhileItRuns()
    {
        // The delay holds the save open long enough to see the disabled button and to click it a
        // second time.
        f.server->onAdmin("POST", settingRunPath(), FakeReply::json(200, Json{{"message", "ok"}}).withDelay(200));
        open();
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QTRY_VERIFY(screen->isSaving());
        QVERIFY(!saveButton()->isEnabled());
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.snacks, QStringList{"ok"});
        QCOMPARE(f.sent("POST", settingRunPath()).size(), 1);
    }

    // Without packages a row has no choice and shows the amount 0. Such rows are left out of the
    // body, yet the save is still sent, with an empty list of entries.
    void withoutActivePackagesNothingIsChosen()
    {
        f.server->onAdmin("GET", "payroll/packages", FakeReply::json(200, Json{{"items", Json::array()}}));
        open();
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(packageAt(row)->comboBox()->count(), 0);
            QCOMPARE(amountAt(row), QString("0"));
        }
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("POST", settingRunPath()).size(), 1);
        QCOMPARE(entriesSent(0), QString(R"({"month":"%1","entries":[]})").arg(hrMonth(QDate::currentDate())));
    }

    // Unlike an empty package list, an empty roster disables Save.
    void anEmptyRosterCannotBeSaved()
    {
        f.server->onAdmin("GET", settingRunPath(), FakeReply::json(200, Json{{"items", Json::array()}}));
        open();
        QVERIFY(table()->showsEmptyText());
        QCOMPARE(table()->emptyLabel()->text(), QString("No record found."));
        QVERIFY(!saveButton()->isEnabled());
    }

    // Another campus would drop the packages chosen: asked first. "Cancel" keeps the campus and
    // the choices; "Discard" reads the other campus's roster.
    void anotherCampusAsksBeforeDiscardingUnsavedChoices()
    {
        open();
        choose(packageAt(1), "Support");
        auto* campus = screen->findChild<PickDropdown*>("campus");
        const QString before = campus->comboBox()->currentText();
        // Kept to compare with after "Cancel": the pair for employee 2 with the package just
        // chosen, 14.
        const auto chosen = screen->choices().at(1);
        choose(campus, "City");
        answerDiscardChanges(f.window.get(), false);
        QCOMPARE(campus->comboBox()->currentText(), before);
        QCOMPARE(screen->choices().at(1), chosen);
        f.settle();
        // Still the one read from opening: the cancelled change has asked the server for nothing.
        QCOMPARE(f.sent("GET", settingRunPath()).size(), 1);

        choose(campus, "City");
        answerDiscardChanges(f.window.get(), true);
        QTRY_COMPARE(f.sent("GET", settingRunPath()).size(), 2);
        QCOMPARE(f.sent("GET", settingRunPath()).at(1).queryValue("campusId"), std::optional<QString>("2"));
        // The server gives the same roster for both campuses, so the way back from Support's 9,000
        // to Senior's 25,000 shows that the discarded choice was dropped and the default "12"
        // applied again.
        QTRY_COMPARE(amountAt(1), QString("25,000"));
        QCOMPARE(screen->choices().at(1), (std::pair<qint64, std::optional<qint64>>{2, 12}));
    }

    // After "Month:" changes, this month's roster stays on view until the next one is in; Save
    // sends nothing meanwhile, nor after that roster failed to load.
    void saveSendsOnlyTheRosterOfTheMonthChosen_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("next month loading") << false;
        QTest::newRow("next month failed") << true;
    }
    void saveSendsOnlyTheRosterOfTheMonthChosen()
    {
        QFETCH(bool, fails);
        const QDate today = QDate::currentDate();
        // Counted from the first of the month, so the result is the first of the next one: 31
        // January gives 1 February, where adding a month to the 31st itself would give the last
        // day of February.
        const QDate next = QDate(today.year(), today.month(), 1).addMonths(1);
        const Json nextRoster{{"items", Json::array({Json{{"employeeId", 2}, {"code", "EMP-002"}, {"name", "Sara Khan"},
                                                          {"defaultPackageId", 14}}})}};
        // Answers by the month asked for. Months other than the next get the usual three rows; the
        // next one gets either a refusal or a single row held back by 300, which leaves time to
        // try Save before it is in.
        f.server->onAdmin("GET", settingRunPath(), [=](const RecordedRequest& r) {
            if (r.queryValue("month") != hrMonth(next))
                return FakeReply::json(200, settingRoster());
            if (fails)
                return FakeReply::json(500, Json{{"error", "Payroll is closed."}});
            return FakeReply::json(200, nextRoster).withDelay(300);
        });
        open();
        QVERIFY(saveButton()->isEnabled());
        // Emits the field's own signal in place of picking a month by hand. The button is checked
        // on the very next line with no wait, so Save must be disabled within the signal's
        // handling, not when the reply comes.
        Q_EMIT screen->findChild<MonthField*>("month")->changed(next);
        QVERIFY(!saveButton()->isEnabled());
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        if (fails) {
            QTRY_COMPARE(screen->sheet()->sign()->errorBox()->messageLabel()->text(), QString("Payroll is closed."));
            QVERIFY(!saveButton()->isEnabled());
            QTest::mouseClick(saveButton(), Qt::LeftButton);
            f.settle();
            QVERIFY(f.sent("POST", settingRunPath()).isEmpty());
            return;
        }
        // A single code in the column tells that the new roster has replaced the three rows of
        // this month; only then is Save expected to work again.
        QTRY_COMPARE(columnTexts(table(), 1), QStringList{"EMP-002"});
        QVERIFY(f.sent("POST", settingRunPath()).isEmpty());
        QVERIFY(saveButton()->isEnabled());
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("POST", settingRunPath()).size(), 1);
        // Both the month and the entries belong to the next month: one employee, with that
        // roster's default 14, and nothing left over from the three rows shown before.
        QCOMPARE(entriesSent(0),
                 QString(R"({"month":"%1","entries":[{"employeeId":2,"packageId":14}]})").arg(hrMonth(next)));
    }

    void onlyTheLatestLoadCounts()
    {
        Json oneRow = Json{{"items", Json::array({Json{{"employeeId", 9}, {"code", "OLD"}, {"name", "Old"}}})}};
        // The queued reply serves the first read only; the second gets the usual roster from
        // init(). The late answer has its own code, "OLD", so it would be recognised in the table.
        f.server->enqueueAdmin("GET", settingRunPath(), FakeReply::json(200, oneRow).withDelay(300));
        screen = f.open(new SalarySettingScreen);
        // The first read must have reached the server before Search is clicked, or the delayed
        // reply might not go to the load that is meant to become stale.
        QTRY_COMPARE(f.sent("GET", settingRunPath()).size(), 1);
        QTest::mouseClick(buttonOf(screen, "Search"), Qt::LeftButton);
        QTRY_COMPARE(f.sent("GET", settingRunPath()).size(), 2);
        QTRY_VERIFY(screen->roster().has_value());
        // Longer than the delay of 300, so the stale reply has had time to arrive before the rows
        // are compared.
        f.settle(400);
        QCOMPARE(columnTexts(table(), 1), (QStringList{"EMP-001", "EMP-002", "EMP-003"}));
    }

    // The demo school keeps the choice: the load after the save shows it.
    void theDemoSchoolKeepsASavedChoice()
    {
        f.startDemo();
        open();
        QVERIFY(table()->rowCount() > 0);
        const QString before = packageAt(0)->comboBox()->currentText();
        // Picks a package that differs from the one shown, whichever that is, so the save carries
        // a real change and the last check cannot pass on the old value.
        const QString other = before == "Support Staff" ? "Junior Teacher" : "Support Staff";
        choose(packageAt(0), other);
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!f.snacks.isEmpty());
        QVERIFY2(!f.snacks.first().startsWith("error"), qPrintable(f.snacks.first()));
        // The three reads are the one on opening, the one before the save and the one after it.
        // The waits that follow let the last one reach the table, so the final check sees what the
        // server kept and not the choice still on screen.
        QTRY_COMPARE(f.sent("GET", settingRunPath()).size(), 3);
        QTRY_VERIFY(!screen->isSaving());
        f.settle();
        QCOMPARE(packageAt(0)->comboBox()->currentText(), other);
    }

    void onANarrowWindowEachCardCarriesItsChoiceAndAmount()
    {
        screen = f.open(new SalarySettingScreen, 360);
        QTRY_VERIFY(screen->roster().has_value());
        QTRY_VERIFY(table()->table()->isPhoneLayout());
        // In the phone layout the drop-down is taken straight from the card, with no click to open
        // it as in the table. Row 2, column 4 is Omar Ali's package, and his name in the
        // accessible name tells his drop-down from the others.
        auto* cards = table()->table()->cardView();
        auto* drop = qobject_cast<PickDropdown*>(cards->cellWidget(2, 4));
        QVERIFY(drop);
        QCOMPARE(drop->comboBox()->accessibleName(), QString("Package Omar Ali"));
        choose(drop, "Junior");
        QCOMPARE(amountAt(2), QString("18,000.50"));
        QCOMPARE(screen->choices().at(2), (std::pair<qint64, std::optional<qint64>>{3, 13}));
    }

    void aUserWithoutACampusAsksNothing()
    {
        // Starts the fixture again in place of the start made in init(), this time with an empty
        // list, which leaves the campus drop-down without items.
        f.start({});
        screen = f.open(new SalarySettingScreen);
        f.settle();
        QCOMPARE(f.server->requestCount(), 1);  // the fixture's own settle
        QCOMPARE(screen->findChild<PickDropdown*>("campus")->items().size(), 0);
        // Nothing to read without a campus: nothing loads.
        QVERIFY(!screen->sheet()->sign()->isVisible());
        QVERIFY(!saveButton()->isEnabled());
    }
};

// Supplies main() for this test program. The moc file has to be included after it because the
// class with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_MAIN(SalarySettingScreenTest)
#include "tst_salary_setting_screen.moc"
