// The employee selector against the fake server (first campus, first employee, stale
// replies, failures, names), and the campus drop-down.
#include "core/endpoints/admin_api.h"
#include "core/http/api_client.h"
#include "core/session/shell_context.h"
#include "fake_server/fake_server.h"
#include "shared/admin_ui/campus_drop.h"
#include "shared/admin_ui/employee_selector.h"
#include "shared/admin_ui/form_fields.h"
#include "support/task_result.h"
#include "support/test_theme.h"
#include "theme/fonts.h"
#include "theme/theme.h"
#include "support/under_way.h"
#include "support/fake_shell.h"

#include <QLabel>
#include <QToolButton>
#include <QtTest>

using namespace zorvane;
using namespace zorvane::fake;
using zorvane::testing::runTask;

namespace {

using Choice = std::pair<std::optional<qint64>, std::optional<qint64>>;

// Builds the body of an employee lookup reply. Ids and names are raw Json values, so a test can
// send an id as a string or a decimal, and a name as null.
Json employeesOf(std::initializer_list<std::pair<Json, Json>> rows)
{
    Json items = Json::array();
    for (const auto& [id, name] : rows) {
        Json row = Json::object();
        row["id"] = id;
        // A discarded value marks a name to leave out entirely, which is a different reply from
        // one with a null name.
        if (!name.is_discarded())
            row["name"] = name;
        items.push_back(row);
    }
    return Json{{"items", items}};
}

}  // namespace

// Each test gets its own fake server, shell and root widget from init(). The selector() helper
// builds the widget, records the changes it reports and hands them back; that round trip may set
// off a further load, so the tests check both the reported pairs and the campuses the server was
// asked for. Replies arrive through the event loop, hence the polling before most checks.
class EmployeeSelectorTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::unique_ptr<testing::FakeShell> shell;
    std::unique_ptr<QWidget> root;
    // Campus first, employee second, in the order reported; several tests rely on that order and
    // on the exact number of entries.
    QList<Choice> reported;

    // A selector inside the shell; every change it reports is recorded and handed back, as
    // a screen does.
    EmployeeSelector* selector(std::optional<qint64> campus, std::optional<qint64> employee)
    {
        // The root owns the selector, so cleanup() deletes it with the root and the tests hold
        // only a plain pointer.
        auto* selector = new EmployeeSelector(shell->api(), campus, employee, 260, root.get());
        connect(selector, &EmployeeSelector::changed, selector,
                [this, selector](std::optional<qint64> c, std::optional<qint64> e) {
                    // Recorded before it is handed back, so that a change set off by setChoice
                    // would come later in the list and the order stays true.
                    reported.append({c, e});
                    selector->setChoice(c, e);
                });
        root->show();
        selector->show();
        return selector;
    }

    QList<QByteArray> askedCampuses() const
    {
        QList<QByteArray> campuses;
        for (const RecordedRequest& request : server->requestsTo("GET", "/api/admin/lookups/employees"))
            campuses << request.queryValue("campusId").value_or("<none>").toUtf8();
        return campuses;
    }

    static QStringList names(const EmployeeSelector* s)
    {
        QStringList result;
        // Joins id and name, so an empty name still shows as "12:" and the row is not lost.
        for (const auto& [id, name] : s->employees())
            result << QString::number(id) + ":" + name;
        return result;
    }

private slots:
    void initTestCase() { zorvane::testing::installTestTheme(); }

    void init()
    {
        // The server comes first because the shell is built with its address.
        server = std::make_unique<FakeServer>();
        shell = std::make_unique<testing::FakeShell>(server->baseUrl().toString());
        AdminMe me;
        // Campus 4 stands first, which makes it the one chosen when a test hands over no campus.
        me.campuses = {{4, "Campus A"}, {9, "Campus B"}};
        shell->user = me;
        root = std::make_unique<QWidget>();
        root->resize(900, 400);
        // The shell is attached to the root, and widgets below it find the user's campuses there;
        // the selector is therefore created as a child of this root.
        ShellContext::provide(root.get(), shell.get());
        // One test object serves all slots, so entries of the previous test would otherwise
        // remain.
        reported.clear();
    }

    void cleanup()
    {
        // The widgets go before the shell whose api they were given. The server goes last, since
        // finishCalls still needs it.
        root.reset();
        shell.reset();
        zorvane::testing::finishCalls(server.get());
        server.reset();
    }

    void startsFromTheFirstCampusThenTheFirstEmployee()
    {
        // Three id forms (number, string, decimal) and three name forms (text, null, missing) in
        // one reply.
        server->onAdmin("GET", "lookups/employees",
                        FakeReply::json(200, employeesOf({{11, "Ali Khan"}, {"12", nullptr}, {13.0, Json(Json::value_t::discarded)}})));
        EmployeeSelector* s = selector(std::nullopt, std::nullopt);
        // Nothing is reported while the screen is being built.
        QVERIFY(reported.isEmpty());
        // Two steps: the first campus is reported without an employee, then its first employee
        // once the list has arrived.
        QTRY_COMPARE(reported.size(), 2);
        QCOMPARE(reported[0], Choice(4, std::nullopt));
        QCOMPARE(reported[1], Choice(4, 11));
        // One request only: handing back campus 4, first alone and then with employee 11, does not
        // load the same list again.
        QCOMPARE(askedCampuses(), QList<QByteArray>{"4"});
        // Ids read loosely; a missing or null name shows as nothing.
        QCOMPARE(names(s), (QStringList{"11:Ali Khan", "12:", "13:"}));
        QCOMPARE(s->employeeDrop()->comboBox()->itemText(1), QString());
        QCOMPARE(s->employeeDrop()->shownValue(), std::optional<qint64>(11));
        QCOMPARE(s->campusDrop()->shownValue(), std::optional<qint64>(4));
        QCOMPARE(s->campusDrop()->items(), (PickDropdown::Items{{4, "Campus A"}, {9, "Campus B"}}));
    }

    void keepsTheChosenEmployee()
    {
        server->onAdmin("GET", "lookups/employees", FakeReply::json(200, employeesOf({{11, "Ali"}, {12, "Sara"}})));
        EmployeeSelector* s = selector(9, 12);
        QTRY_COMPARE(s->employees().size(), 2);
        QCOMPARE(askedCampuses(), QList<QByteArray>{"9"});
        // Employee 12 is in the loaded list, so it is kept, although 11 comes first, and there is
        // no change to report.
        QVERIFY(reported.isEmpty());
        QCOMPARE(s->employeeDrop()->shownValue(), std::optional<qint64>(12));
    }

    void changingTheCampusClearsTheEmployee()
    {
        server->onAdmin("GET", "lookups/employees", [](const RecordedRequest& request) {
            return request.queryValue("campusId") == QString("4") ? FakeReply::json(200, employeesOf({{11, "Ali"}}))
                                                                  : FakeReply::json(200, employeesOf({{21, "Zara"}}));
        });
        EmployeeSelector* s = selector(4, 11);
        QTRY_COMPARE(names(s), QStringList{"11:Ali"});
        // Emitting the drop-down's own signal stands in for a click and takes the same path
        // through the selector.
        Q_EMIT s->campusDrop()->changed(9);  // the user picks "Campus B"
        QTRY_COMPARE(reported.size(), 2);
        // The employee is cleared with the switch, since 11 belongs to campus 4; 21 follows when
        // the new list is there.
        QCOMPARE(reported[0], Choice(9, std::nullopt));
        QCOMPARE(reported[1], Choice(9, 21));
        QCOMPARE(names(s), QStringList{"21:Zara"});

        Q_EMIT s->employeeDrop()->changed(21);
        QCOMPARE(reported.last(), Choice(9, 21));

        // A campus that becomes none keeps the list and asks nothing.
        s->setChoice(std::nullopt, std::nullopt);
        QCOMPARE(names(s), QStringList{"21:Zara"});
        // Still two requests, one for each real campus.
        QCOMPARE(askedCampuses(), (QList<QByteArray>{"4", "9"}));
    }

    // The screen hands over a record of another campus whose list is as long as the one shown:
    // the new list shows the handed employee.
    void handedAnotherCampussEmployeeShowsIt()
    {
        server->onAdmin("GET", "lookups/employees", [](const RecordedRequest& request) {
            return request.queryValue("campusId") == QString("4") ? FakeReply::json(200, employeesOf({{11, "Ali"}}))
                                                                  : FakeReply::json(200, employeesOf({{21, "Zara"}}));
        });
        EmployeeSelector* s = selector(4, 11);
        QTRY_COMPARE(names(s), QStringList{"11:Ali"});
        // Campus and employee change together, and 21 is not in the list of campus 4; it can be
        // shown only after the list of campus 9 has replaced it.
        s->setChoice(9, 21);
        QTRY_COMPARE(names(s), QStringList{"21:Zara"});
        QCOMPARE(s->employeeDrop()->shownValue(), std::optional<qint64>(21));
        QCOMPARE(s->employeeDrop()->comboBox()->currentText(), QString("Zara"));
    }

    void onlyTheLastCampusAskedCounts_data()
    {
        QTest::addColumn<int>("firstStatus");
        QTest::newRow("earlier reply arrives last") << 200;
        QTest::newRow("earlier failure arrives last") << 500;
    }
    void onlyTheLastCampusAskedCounts()
    {
        QFETCH(int, firstStatus);
        server->onAdmin("GET", "lookups/employees", [firstStatus](const RecordedRequest& request) {
            // The reply for the first campus is held back 400 ms, so the one for campus 9
            // overtakes it.
            if (request.queryValue("campusId") == QString("4"))
                return FakeReply::json(firstStatus, employeesOf({{11, "Ali"}})).withDelay(400);
            return FakeReply::json(200, employeesOf({{21, "Zara"}, {22, "Omar"}}));
        });
        EmployeeSelector* s = selector(4, 11);
        // Waits until the first request has reached the server; otherwise the campus could change
        // before it was sent and no two replies would compete.
        QVERIFY(server->waitForRequests(1));
        s->setChoice(9, std::nullopt);
        QTRY_COMPARE(names(s), (QStringList{"21:Zara", "22:Omar"}));
        // The campus was handed in from outside and is not reported by itself; only the employee
        // picked for it is.
        QCOMPARE(reported, QList<Choice>{Choice(9, 21)});
        // Let the reply for campus 4 arrive: a request sent after it and answered after the
        // same delay comes back later. Nothing changes.
        server->onAdmin("GET", "ping", FakeReply::json(200, Json::object()).withDelay(400));
        // Events are handled while the ping is under way, and that is when the late reply gets
        // delivered.
        QVERIFY(runTask(shell->api().getMap("ping")).ok());
        QCOMPARE(askedCampuses(), (QList<QByteArray>{"4", "9"}));
        // In the 500 row this also shows that a late failure does not empty the newer list, as a
        // failure of the current campus does.
        QCOMPARE(names(s), (QStringList{"21:Zara", "22:Omar"}));
        QCOMPARE(reported, QList<Choice>{Choice(9, 21)});
    }

    void failedLoadEmptiesTheList()
    {
        // Queued replies are used up in order: the list for campus 4, then the failure for campus
        // 9.
        server->enqueueAdmin("GET", "lookups/employees", FakeReply::json(200, employeesOf({{11, "Ali"}})));
        server->enqueueAdmin("GET", "lookups/employees", FakeReply::json(500, QByteArray("{}")));
        EmployeeSelector* s = selector(4, 11);
        QTRY_COMPARE(s->employees().size(), 1);
        s->setChoice(9, 11);
        // Waiting for the second request first ties the emptied list to the failing load.
        QTRY_COMPARE(askedCampuses().size(), 2);
        QTRY_VERIFY(s->employees().isEmpty());
        // Employee 11 is no longer listed, yet a failed load reports no change, so the screen
        // keeps its choice.
        QVERIFY(reported.isEmpty());
        QCOMPARE(s->employeeDrop()->comboBox()->count(), 0);
    }

    void userWithoutCampusGetsNothing()
    {
        // Must happen before the selector is built, as it looks up the first campus on its own.
        shell->user->campuses.clear();
        EmployeeSelector* s = selector(std::nullopt, std::nullopt);
        // Past the first frame: a zero timer started now fires after the selector's.
        bool ticked = false;
        QTimer::singleShot(0, [&ticked] { ticked = true; });
        QTRY_VERIFY(ticked);
        QVERIFY(reported.isEmpty());
        QVERIFY(s->employees().isEmpty());
        QCOMPARE(server->requestCount(), 0);
        QCOMPARE(zorvane::firstCampus(s), std::optional<qint64>());
    }

    void firstCampusOfTheUser()
    {
        QCOMPARE(zorvane::firstCampus(root.get()), std::optional<qint64>(4));
        // A widget outside the root has no shell to find, and the lookup answers with no campus.
        QWidget outside;
        QCOMPARE(zorvane::firstCampus(&outside), std::optional<qint64>());
    }

    void campusDropSpan_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<FormSpan>("span");
        QTest::newRow("240") << 240.0 << FormSpan::Normal;
        QTest::newRow("300") << 300.0 << FormSpan::Normal;
        // The span grows with the width: 300 is still normal, 400 wide and 500 full. NaN falls
        // through to full.
        QTest::newRow("400") << 400.0 << FormSpan::Wide;
        QTest::newRow("500") << 500.0 << FormSpan::Full;
        QTest::newRow("not a number") << std::nan("") << FormSpan::Full;
    }
    void campusDropSpan()
    {
        QFETCH(double, width);
        QFETCH(FormSpan, span);
        CampusDrop drop(std::nullopt, width);
        QCOMPARE(drop.formSpan(), span);
        QCOMPARE(drop.label(), QString("Campus"));
    }
};

QTEST_MAIN(EmployeeSelectorTest)
#include "tst_employee_selector.moc"
