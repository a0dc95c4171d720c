// The server-driven menu: mapping the server's nodes onto the route table, dropping what
// leads nowhere, the icons, and the breadcrumb of a location.
#include "features/admin/admin_menu.h"
#include "features/admin/route_table.h"
#include "fake_server/demo/demo_school.h"

#include <QtTest>

using namespace zorvane;

namespace {

AdminMenuNode node(QString text, QString controller, QString action, QString icon = {})
{
    AdminMenuNode n;
    n.text = std::move(text);
    n.controller = std::move(controller);
    n.action = std::move(action);
    n.icon = std::move(icon);
    return n;
}

AdminMenuNode groupNode(QString text, QList<AdminMenuNode> children, QString icon = {}, QString action = {})
{
    AdminMenuNode n = node(std::move(text), {}, std::move(action), std::move(icon));
    n.children = std::move(children);
    return n;
}

// Builds an entry as resolveMenu() should return it: a leaf carries a path and no children, while
// group() below carries children and std::nullopt for the path. The two icon names are the
// defaults that icons() expects when the server's icon text is empty or unknown.
MenuEntry leaf(QString label, QString path) { return MenuEntry{std::move(label), "chevron_right_rounded", std::move(path), {}}; }
MenuEntry group(QString label, QList<MenuEntry> children)
{
    return MenuEntry{std::move(label), "folder_outlined", std::nullopt, std::move(children)};
}

// The page paths of a small route table.
const QSet<QString> kKnown{"/", "/students", "/fees", "/attendance", "/reports", "/profile", "/classes"};

QStringList labelsOf(const QList<MenuEntry>& entries)
{
    QStringList out;
    for (const MenuEntry& e : entries)
        out << e.label;
    return out;
}

// A top-level leaf, groups of one level, ties of path and a single-report leaf.
QList<MenuEntry> mixedMenu()
{
    // Order counts here: leafPaths() must return the paths in this order, and the first of two
    // equal paths wins in a breadcrumb, so /fees/receive gives "Receive" and not "Receive again".
    // The menu has no /attendance leaf, which is the case where nothing matches.
    return {
        leaf("Students", "/students"),
        group("Admission", {leaf("New student", "/students/new")}),
        group("Fee", {leaf("Fees", "/fees"), leaf("Receive", "/fees/receive"), leaf("Receive again", "/fees/receive")}),
        leaf("Dashboard", "/"),
        group("Reports", {leaf("Dues", "/reports/view?key=FeeReports/DuesStatement"), leaf("All reports", "/reports")}),
    };
}

// Two groups reach the location, the second one level deeper.
QList<MenuEntry> deeperMenu()
{
    // The leaf in "One" matches /fees/receive exactly, and "Take fee" in "Two" covers it as the
    // page above. The expected breadcrumb is still Two, Inner, Take fee: between groups, depth is
    // weighed before the length of the path.
    return {
        group("One", {leaf("Receive", "/fees/receive")}),
        group("Two", {group("Inner", {leaf("Take fee", "/fees")})}),
    };
}

// Two groups reach the location at the same depth.
QList<MenuEntry> equalMenu()
{
    // With depth equal, the order of the groups decides. For /fees/receive the answer is One,
    // Fees, although "Receive" in the second group has the longer, exact path; the longest path
    // decides among the leaves of one group.
    return {
        group("One", {leaf("Fees", "/fees")}),
        group("Two", {leaf("Receive", "/fees/receive")}),
    };
}

QList<MenuEntry> menuNamed(const QString& name)
{
    if (name == "deeper")
        return deeperMenu();
    if (name == "equal")
        return equalMenu();
    return mixedMenu();
}

}  // namespace

class AdminMenuTest : public QObject {
    Q_OBJECT

private slots:
    void leafRoutes_data()
    {
        QTest::addColumn<QString>("controller");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("route");  // "" when the leaf is dropped

        // The key is spelled "recievefee" while the route is spelled /fees/receive. The two
        // spellings belong to different sides, and correcting the input would look up another key.
        // This row and the next differ in case alone and must give one route.
        QTest::newRow("mixed case") << "Fee" << "RecieveFee" << "/fees/receive";
        QTest::newRow("lower case") << "fee" << "recievefee" << "/fees/receive";
        QTest::newRow("dashboard") << "Home" << "Dashboard" << "/";
        QTest::newRow("search") << "students" << "search" << "/students";
        QTest::newRow("session-wise search") << "Students" << "SessionWiseSearch" << "/students";
        QTest::newRow("promote") << "students" << "promote" << "/students";
        QTest::newRow("change class sections") << "ClassManagement" << "ChangeClassSections" << "/students";
        QTest::newRow("class subjects") << "classmanagement" << "classsubject" << "/classes";
        // kKnown has no /attendance/short-leave, but it has /attendance, and a route below a known
        // page is accepted. The /fees/receive and /students/new routes pass in the same way.
        QTest::newRow("staff short leave") << "Attendances" << "StaffShortLeave" << "/attendance/short-leave";
        QTest::newRow("report group") << "Reports" << "FeeReports" << "/reports/group/feereports";
        QTest::newRow("report group accounts") << "reports" << "accountsreport" << "/reports/group/accountsreport";
        // The input is in small letters and the expected key is FeeReports/DuesStatement, so the
        // capitals can't come from the node; they must come from the resolver's own spelling of
        // the report. The path is compared exactly, so the case matters.
        QTest::newRow("report keeps its case") << "feereports" << "duesstatement"
                                               << "/reports/view?key=FeeReports/DuesStatement";
        QTest::newRow("report from capitals") << "HOSTELREPORTS" << "VISTORRECORD"
                                              << "/reports/view?key=HostelReports/VistorRecord";
        QTest::newRow("report odd spelling") << "FeeReports" << "ClassWiseListOFFeeGroup"
                                             << "/reports/view?key=FeeReports/ClassWiseListOFFeeGroup";
        QTest::newRow("report designer") << "Reports" << "ReportDesigner" << "/reports/designer";
        QTest::newRow("unknown key") << "students" << "archive" << "";
        QTest::newRow("unknown controller") << "weather" << "index" << "";
        // This key does have a route: routesOfTheRouteTable() expects /hr/payslips for it. It is
        // dropped here because kKnown holds no page at or above that path, which is a different
        // reason from the unknown keys of the two rows before.
        QTest::newRow("route of no page here") << "payroll" << "payslips" << "";
        QTest::newRow("route of no page here 2") << "visitor" << "index" << "";
    }
    void leafRoutes()
    {
        QFETCH(QString, controller);
        QFETCH(QString, action);
        QFETCH(QString, route);
        QStringList logged;
        const auto menu = resolveMenu({node("  Take fee ", controller, action)}, kKnown,
                                      [&](const QString& line) { logged << line; });
        // An empty route in the row stands for a dropped leaf: no entry and exactly one log line.
        // The early return matters, because menu[0] below would be read from an empty list.
        if (route.isEmpty()) {
            QVERIFY(menu.isEmpty());
            QCOMPARE(logged.size(), 1);
            const QString key = controller.toLower() + "/" + action.toLower();
            QVERIFY2(logged[0].contains(key) && logged[0].contains("Take fee") && logged[0].contains("hidden"),
                     qPrintable(logged[0]));
            return;
        }
        QCOMPARE(menu.size(), 1);
        QCOMPARE(menu[0].label, QString("Take fee"));
        QCOMPARE(menu[0].path, std::optional<QString>(route));
        QVERIFY(menu[0].children.isEmpty());
        QVERIFY(logged.isEmpty());
    }

    // Routes of every area lie under a page of the application's route table.
    void routesOfTheRouteTable_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("route");
        QTest::newRow("home") << "home/dashboard" << "/";
        QTest::newRow("hr") << "payroll/payslips" << "/hr/payslips";
        QTest::newRow("visitors") << "visitor/create" << "/visitors/new";
        QTest::newRow("budget") << "budget/budgetvariance" << "/budget/variance";
        QTest::newRow("portal") << "portalaccess/index" << "/users/portal-access";
        QTest::newRow("settings") << "applicationconfiguration/newacademicsession" << "/settings/sessions";
        QTest::newRow("leave") << "teacher/application" << "/teacher-leave";
        QTest::newRow("report group") << "reports/hostelreports" << "/reports/group/hostelreports";
        QTest::newRow("single report") << "payrollreports/employeecard" << "/reports/view?key=PayrollReports/EmployeeCard";
    }
    void routesOfTheRouteTable()
    {
        QFETCH(QString, key);
        QFETCH(QString, route);
        const QStringList parts = key.split('/');
        // Takes the application's own pages instead of kKnown. If the page above a route leaves
        // the table, the leaf is dropped and the size check fails before menu[0] is read, since
        // QCOMPARE returns from the test on failure.
        const auto menu = resolveMenu({node("Entry", parts[0], parts[1])}, pagePaths(adminPages()));
        QCOMPARE(menu.size(), 1);
        QCOMPARE(menu[0].path, std::optional<QString>(route));
    }

    // The demo school's menu leads to a page of the application from every entry, so a
    // newcomer reaches each screen from the menu.
    void demoMenuHidesNothing()
    {
        QList<AdminMenuNode> nodes;
        for (const auto& entry : demo::serverMenu())
            nodes.append(AdminMenuNode::fromJson(entry));
        QStringList logged;
        const auto menu = resolveMenu(nodes, pagePaths(adminPages()), [&](const QString& line) { logged << line; });
        QVERIFY2(logged.isEmpty(), qPrintable(logged.join('\n')));
        // The log is silent about dropped groups, so the count is compared as well to notice a
        // top-level group that vanished.
        QCOMPARE(menu.size(), qsizetype(nodes.size()));
        const QList<QString> leaves = leafPaths(menu);
        for (const char* path : {"/students/contact", "/results/remarks", "/timetable/auto", "/hr/payments", "/accounts/ledgers"})
            QVERIFY2(leaves.contains(QString::fromLatin1(path)), path);
    }

    void rootPageAcceptsOnlyItself()
    {
        // Absolute paths start with a slash, so a plain prefix test against "/" would let
        // /students/new through. The root page must match by equality.
        const QSet<QString> onlyRoot{"/"};
        const auto menu = resolveMenu({node("Home", "home", "dashboard"), node("New", "students", "create")}, onlyRoot);
        QCOMPARE(labelsOf(menu), QStringList{"Home"});
        // "/studentsx" is not under "/students".
        const auto near = resolveMenu({node("New", "students", "create")}, QSet<QString>{"/student"});
        // students/create leads to /students/new, which starts with the text /student but not with
        // /student/, so it has no page above it.
        QVERIFY(near.isEmpty());
    }

    void groups()
    {
        QStringList logged;
        // The nodes cover partial and total loss: the first group keeps two of three children,
        // "Empty" loses everything across two levels and goes too, and "Outer" survives through a
        // single leaf two levels down. "No children" and the leaf without an action vanish without
        // a log line, which is why just three lines are expected.
        const QList<AdminMenuNode> nodes{
            groupNode(" Students ", {node("Search", "students", "search"), node("Gone", "students", "archive"),
                                     node("Admit", "Students", "Create")},
                      "fa fa-user-edit", "index"),
            groupNode("Empty", {node("Gone", "weather", "index"), groupNode("Inner", {node("Gone too", "payroll", "payhead")})}),
            groupNode("No children", {}),
            node("Action-less leaf", "students", ""),
            groupNode("Outer", {groupNode("Inner", {node("Receive", "fee", "recievefee")})}),
            node("Home", "home", "dashboard"),
        };
        const auto menu = resolveMenu(nodes, kKnown, [&](const QString& line) { logged << line; });
        QCOMPARE(labelsOf(menu), (QStringList{"Students", "Outer", "Home"}));

        // A node with children and an action is a group; its action is ignored.
        QVERIFY(menu[0].isGroup());
        QCOMPARE(menu[0].icon, QString("school_outlined"));
        QCOMPARE(labelsOf(menu[0].children), (QStringList{"Search", "Admit"}));
        QCOMPARE(menu[0].children[1].path, std::optional<QString>("/students/new"));

        QVERIFY(menu[1].isGroup());
        QCOMPARE(menu[1].icon, QString("folder_outlined"));
        QCOMPARE(menu[1].children.size(), 1);
        QCOMPARE(labelsOf(menu[1].children[0].children), QStringList{"Receive"});

        // One line per dropped leaf, none for the dropped groups.
        QCOMPARE(logged.size(), 3);
        QVERIFY(logged[0].contains("students/archive"));
        QVERIFY(logged[1].contains("weather/index"));
        QVERIFY(logged[2].contains("payroll/payhead"));
    }

    void emptyMenu()
    {
        QVERIFY(resolveMenu({}, kKnown).isEmpty());
        QVERIFY(resolveMenu({groupNode("Only group", {})}, kKnown).isEmpty());
        debugLogMenu("anything");  // the frame's sink takes a line and does nothing
    }

    void icons_data()
    {
        QTest::addColumn<QString>("iconText");
        QTest::addColumn<QString>("leafIcon");
        QTest::addColumn<QString>("groupIcon");
        // The fallback differs by kind of entry: with no usable icon text a leaf gets the chevron
        // and a group the folder, so the rows carry two expected columns.
        QTest::newRow("none") << "" << "chevron_right_rounded" << "folder_outlined";
        QTest::newRow("unknown") << "fa fa-rocket" << "chevron_right_rounded" << "folder_outlined";
        QTest::newRow("second piece") << "fas fa-users" << "people_outline" << "people_outline";
        // fa-users gives people_outline in the row above, so both pieces are known here and the
        // result shows that the search stops at the first known piece from the left.
        QTest::newRow("first piece found wins") << "fa-user fa-users" << "person_outline" << "person_outline";
        QTest::newRow("runs of blanks") << "  fas \t fa-dollar-sign  " << "payments_outlined" << "payments_outlined";
        QTest::newRow("exact comparison") << "FA-USERS" << "chevron_right_rounded" << "folder_outlined";
        QTest::newRow("dashboard") << "fa-tachometer-alt" << "dashboard_outlined" << "dashboard_outlined";
        QTest::newRow("accounts") << "fab fa-stripe-s" << "account_balance_outlined" << "account_balance_outlined";
        QTest::newRow("reports") << "fa-align-justify" << "assessment_outlined" << "assessment_outlined";
        QTest::newRow("settings") << "fa-user-cog" << "manage_accounts_outlined" << "manage_accounts_outlined";
        QTest::newRow("timetable") << "fa-calendar-check" << "schedule_outlined" << "schedule_outlined";
    }
    void icons()
    {
        QFETCH(QString, iconText);
        QFETCH(QString, leafIcon);
        QFETCH(QString, groupIcon);
        // One icon text goes to a leaf and to a group, to check both in one call. The group needs
        // a child that resolves, because a group without one is dropped and the size would be 1.
        const auto menu =
            resolveMenu({node("Leaf", "home", "dashboard", iconText), groupNode("Group", {node("In", "fee", "feetypeindex")}, iconText)},
                        kKnown);
        QCOMPARE(menu.size(), 2);
        QCOMPARE(menu[0].icon, leafIcon);
        QCOMPARE(menu[1].icon, groupIcon);
    }

    void breadcrumb_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QStringList>("labels");

        // The leaf "New student" in Admission matches exactly, yet the top-level "Students" must
        // win with its shorter path: a matching leaf of the upper level is preferred to what the
        // groups hold.
        QTest::newRow("upper leaf wins over a deeper group") << "mixed" << "/students/new" << QStringList{"Students"};
        QTest::newRow("longer leaf path wins") << "mixed" << "/fees/receive" << QStringList{"Fee", "Receive"};
        QTest::newRow("shorter leaf for its own path") << "mixed" << "/fees" << QStringList{"Fee", "Fees"};
        QTest::newRow("below a leaf") << "mixed" << "/fees/slips" << QStringList{"Fee", "Fees"};
        QTest::newRow("root") << "mixed" << "/" << QStringList{"Dashboard"};
        QTest::newRow("nothing matches") << "mixed" << "/attendance" << QStringList{};
        QTest::newRow("prefix without a slash") << "mixed" << "/studentsx" << QStringList{};
        QTest::newRow("report leaf never matches") << "mixed" << "/reports/view" << QStringList{"Reports", "All reports"};
        QTest::newRow("a single report by its key")
            << "mixed" << "/reports/view?key=FeeReports/DuesStatement" << QStringList{"Reports", "Dues"};
        // The key DuesStatementAmount starts with the whole path of the "Dues" leaf, so a prefix
        // test would pick the wrong report. The location falls back to /reports, which lies above
        // /reports/view.
        QTest::newRow("another single report") << "mixed" << "/reports/view?key=FeeReports/DuesStatementAmount"
                                               << QStringList{"Reports", "All reports"};
        QTest::newRow("a page with a query") << "mixed" << "/fees/receive?reg=12" << QStringList{"Fee", "Receive"};
        QTest::newRow("deeper group wins") << "deeper" << "/fees/receive" << QStringList{"Two", "Inner", "Take fee"};
        QTest::newRow("equal depth: earlier group") << "equal" << "/fees/receive" << QStringList{"One", "Fees"};
        QTest::newRow("root leaf only for root") << "deeper" << "/" << QStringList{};
    }
    void breadcrumb()
    {
        QFETCH(QString, menu);
        QFETCH(QString, location);
        QFETCH(QStringList, labels);
        QCOMPARE(breadcrumbFor(menuNamed(menu), location), labels);
    }

    void rootLeafDoesNotCoverOthers()
    {
        const QList<MenuEntry> menu{leaf("Home", "/")};
        QVERIFY(breadcrumbFor(menu, "/students").isEmpty());
        QVERIFY(breadcrumbFor({}, "/").isEmpty());
    }

    void leafPathsDepthFirst()
    {
        // Duplicates stay in the list, so /fees/receive comes twice, and a leaf after a group
        // comes after the group's leaves, as "/" does here. Report paths keep their query.
        QCOMPARE(leafPaths(mixedMenu()),
                 (QList<QString>{"/students", "/students/new", "/fees", "/fees/receive", "/fees/receive", "/",
                                 "/reports/view?key=FeeReports/DuesStatement", "/reports"}));
        QVERIFY(leafPaths({}).isEmpty());
    }
};

QTEST_GUILESS_MAIN(AdminMenuTest)
#include "tst_admin_menu.moc"
