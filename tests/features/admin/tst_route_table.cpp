// The route table and what every page and sub-route builds: the page a location belongs to,
// the screen class, the arguments read from the location and the identity.
#include "features/admin/page_builders.h"
#include "features/admin/route_table.h"
#include "features/admin/router.h"
#include "features/admin/students/student_form_screen.h"

#include <QtTest>

#include <memory>

using namespace zorvane;

namespace {

// An invalid QVariant stands for an argument that was not given. It does not compare equal to
// id(0), so a row can tell a missing number from a zero: /fees/structure expects none for its
// campusId, while /fees/structure-group expects id(0).
const QVariant none;

// The map sorts its keys, so the order in which a row lists its arguments does not matter. The
// names and values do: an argument too many or too few makes the maps unequal.
QVariantMap args(std::initializer_list<std::pair<const QString, QVariant>> values) { return QVariantMap(values); }

// The value is held as a qint64, wide enough for the largest number wholeDecimals tries,
// 9223372036854775807.
QVariant id(qint64 value) { return QVariant::fromValue(value); }

// Builds the expected form of a prefill: a list of two-text lists, not a map, because the order of
// the pairs is part of what is compared. With no pairs it answers an empty list, which is a valid
// value and so differs from none.
QVariantList prefill(const QList<QStringList>& pairs)
{
    QVariantList list;
    // Each pair goes in as one element that holds a QStringList. The tests compare whole pairs, so
    // the two texts must not be spread out as elements of their own.
    for (const QStringList& pair : pairs)
        list.append(pair);
    return list;
}

// The rows that open ScanAttendanceScreen differ in these four values alone. For example,
// /attendance/by-reg-nos expects staff false and pickType true, and /attendance/staff expects the
// reverse.
QVariantMap scan(const QString& title, const QString& idLabel, bool staff, bool pickType)
{
    return args({{"title", title}, {"idLabel", idLabel}, {"staff", staff}, {"pickType", pickType}});
}

// Makes a page with nothing but a path and a title, which is enough for pageFor. It has no
// builder, so it must not be given to a test that makes a screen.
AdminPage bare(const QString& path)
{
    AdminPage page;
    page.path = path;
    page.title = path;
    return page;
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data fills the rows for
// the slot it is named after. The class holds no fields: a test that needs a Router makes its own
// from adminPages(), so the tests do not depend on the order they run in.
class RouteTableTest : public QObject {
    Q_OBJECT

private slots:
    // Fixes the pages and their order. titlesAndIcons looks pages up by their position in this
    // list, so a page put in or moved here shifts the indexes there too.
    void pages()
    {
        const QList<AdminPage>& pages = adminPages();
        // Compares addresses, not contents: two calls must answer the same list. Matches and
        // pageFor hand out pointers to pages, and these tests read through such pointers after the
        // call that gave them.
        QCOMPARE(&pages, &adminPages());
        const QStringList paths{"/", "/students", "/classes", "/parents", "/attendance", "/exams", "/results",
                                "/homework", "/timetable", "/schedules", "/student-leaves", "/teacher-leave",
                                "/fees", "/notices", "/reports", "/messages", "/visitors", "/accounts", "/budget",
                                "/hr", "/library", "/hostel", "/settings", "/users", "/profile"};
        QStringList actual;
        for (const AdminPage& page : pages) {
            actual.append(page.path);
            // The table expects no page to name a permission. A page that gains one stops the test
            // here, with its path as the message.
            QVERIFY2(page.permissions.isEmpty(), qPrintable(page.path));
            QVERIFY(page.builder);
        }
        QCOMPARE(actual, paths);
        // A set forgets order and would hide a path listed twice. Both are settled by the list
        // comparison just above, so what is tried here is pagePaths itself.
        QCOMPARE(pagePaths(pages), QSet<QString>(paths.begin(), paths.end()));
    }

    // A sample of the pages, with index counting from 0 in the list of pages(): 10 is
    // /student-leaves and 24 is /profile. An icon need not be unique, as visitors and hr both
    // expect badge_outlined.
    void titlesAndIcons_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("icon");
        QTest::newRow("dashboard") << 0 << "Dashboard" << "dashboard_outlined";
        QTest::newRow("student leaves") << 10 << "Student Leave Applications" << "event_available_outlined";
        QTest::newRow("teacher leave") << 11 << "Leave Application" << "edit_calendar_outlined";
        QTest::newRow("fees") << 12 << "Fee" << "payments_outlined";
        QTest::newRow("visitors") << 16 << "Visitor" << "badge_outlined";
        QTest::newRow("budget") << 18 << "Budget" << "pie_chart_outline";
        QTest::newRow("hr") << 19 << "HR" << "badge_outlined";
        QTest::newRow("settings") << 22 << "Configurations" << "settings_outlined";
        QTest::newRow("profile") << 24 << "Profile" << "person_outline";
    }
    void titlesAndIcons()
    {
        QFETCH(int, index);
        QFETCH(QString, title);
        QFETCH(QString, icon);
        QCOMPARE(adminPages().at(index).title, title);
        QCOMPARE(adminPages().at(index).icon, icon);
    }

    // A page owns its own path and what follows it after a slash. /students/5/edit belongs to
    // /students, but /studentsX does not, although it begins with the same letters. The root owns
    // just itself; if it took in what begins with a slash, /nowhere would find it instead of
    // nothing.
    void pageForLocation_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("page");  // "" for none
        QTest::newRow("root") << "/" << "/";
        QTest::newRow("empty is not the root") << "" << "";
        QTest::newRow("student edit") << "/students/5/edit" << "/students";
        QTest::newRow("letters go on") << "/studentsX" << "";
        QTest::newRow("payslips") << "/hr/payslips" << "/hr";
        QTest::newRow("budget variance") << "/budget/variance" << "/budget";
        QTest::newRow("page itself") << "/profile" << "/profile";
        QTest::newRow("unknown") << "/nowhere" << "";
        QTest::newRow("double slash root") << "//" << "";
    }
    void pageForLocation()
    {
        QFETCH(QString, path);
        QFETCH(QString, page);
        const AdminPage* found = pageFor(adminPages(), path);
        // pageFor answers a null pointer when no page fits. The check keeps the test from reading
        // through it and gives the empty text that the rows use for none.
        QCOMPARE(found ? found->path : QString(), page);
    }

    // Uses a made-up list, because the real table has neither nested page paths nor equal ones. /a
    // stands first on purpose: a search that stopped at the first fit would answer /a for /a/b/c,
    // where the longer /a/b must win.
    void longestPathWinsAndTiesKeepTheFirst()
    {
        QList<AdminPage> pages{bare("/a"), bare("/a/b"), bare("/a/b"), bare("/a/bc")};
        // The two /a/b pages have the same path, so their titles are the one thing that shows
        // which of them was found.
        pages[1].title = "first";
        pages[2].title = "second";
        QCOMPARE(pageFor(pages, "/a/b/c")->title, QString("first"));
        QCOMPARE(pageFor(pages, "/a/b")->title, QString("first"));
        QCOMPARE(pageFor(pages, "/a/x")->path, QString("/a"));
        // /a/bcd begins with the letters of both /a/b and /a/bc, but neither ends at a slash
        // there. What remains is /a, the one path that ends at a whole segment.
        QCOMPARE(pageFor(pages, "/a/bcd")->path, QString("/a"));
        QVERIFY(!pageFor(pages, "/"));
    }

    // Every page and sub-route: the page it belongs to, the screen, its arguments and key.
    void everyRoute_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QVariantMap>("arguments");
        QTest::addColumn<QString>("key");

        // Adds one row. A location without a key of its own expects its path, with the query left
        // off. A row gives the key where the screen adds something after a "#" or where the path
        // holds an id, since the key then shows the pattern, as in /students/:id#st12.
        auto row = [](const QString& location, const QString& page, const QString& screen,
                      const QVariantMap& arguments = {}, QString key = {}) {
            if (key.isEmpty())
                key = Location::parse(location).path;
            QTest::newRow(qPrintable(location)) << location << page << screen << arguments << key;
        };

        row("/", "/", "DashboardScreen");
        row("/students", "/students", "StudentsScreen");
        row("/students/new", "/students", "StudentFormScreen",
            args({{"id", none}, {"prefill", prefill({})}, {"applicationId", none}}), "/students/new#");
        // The plus sign is read as a blank, giving "Ali Khan", and the key writes that blank as
        // %20. The empty father is dropped from both the prefill and the key. The app value
        // becomes the number 4 in the arguments.
        row("/students/new?name=Ali+Khan&father=&app=4", "/students", "StudentFormScreen",
            args({{"id", none}, {"prefill", prefill({{"name", "Ali Khan"}})}, {"applicationId", id(4)}}),
            "/students/new#name=Ali%20Khan&app=4");
        row("/students/applications", "/students", "ApplicationsScreen");
        row("/students/contact", "/students", "ContactSearchScreen");
        row("/students/12", "/students", "StudentDetailScreen", args({{"id", id(12)}}), "/students/:id#st12");
        // The form and the detail page of student 12 must have different keys, sf12 and st12, and
        // the number keeps one student's page apart from another's.
        row("/students/12/edit", "/students", "StudentFormScreen",
            args({{"id", id(12)}, {"prefill", prefill({})}, {"applicationId", none}}), "/students/:id/edit#sf12");
        row("/classes", "/classes", "ClassesScreen");
        row("/parents", "/parents", "ParentsScreen");
        // This segment is expected as text with its dashes kept, unlike the id segments, which
        // must be whole numbers.
        row("/parents/35202-1234567-1", "/parents", "FamilyScreen", args({{"cnic", "35202-1234567-1"}}),
            "/parents/:cnic#c35202-1234567-1");
        row("/attendance", "/attendance", "ScanAttendanceScreen",
            scan("Student Attendance", "Registration No.", false, false));
        row("/attendance/student", "/attendance", "ScanAttendanceScreen",
            scan("Student Attendance", "Registration No.", false, false));
        row("/attendance/by-reg-nos", "/attendance", "ScanAttendanceScreen",
            scan("Attendance By Reg No", "Reg No.", false, true));
        row("/attendance/staff", "/attendance", "ScanAttendanceScreen",
            scan("Staff Attendance", "Staff Name or ID", true, false));
        row("/attendance/by-staff-codes", "/attendance", "ScanAttendanceScreen",
            scan("Attendance By Staff Codes", "Code No.", true, true));
        row("/attendance/by-class", "/attendance", "AttendanceByClassScreen", args({{"edit", false}}));
        row("/attendance/edit-student", "/attendance", "AttendanceByClassScreen", args({{"edit", true}}));
        row("/attendance/selected-class", "/attendance", "AttendanceBySelectedClassScreen");
        row("/attendance/edit-staff", "/attendance", "EditStaffAttendanceScreen");
        row("/attendance/short-leave", "/attendance", "StaffShortLeaveScreen");
        row("/exams", "/exams", "NewExamHeldsScreen");
        row("/exams/helds", "/exams", "NewExamHeldsScreen");
        row("/exams/datesheet", "/exams", "DateSheetScreen", args({{"examId", none}, {"examHeldId", none}}),
            "/exams/datesheet#");
        // The location names held before exam, but the key lists exam first. The order in the key
        // is that of the route, so two links that differ just in the order of these values lead to
        // the same key.
        row("/exams/datesheet?held=8&exam=3", "/exams", "DateSheetScreen",
            args({{"examId", id(3)}, {"examHeldId", id(8)}}), "/exams/datesheet#exam=3&held=8");
        row("/exams/remarks", "/exams", "RemarkConfigScreen");
        row("/exams/missing", "/exams", "ResultMissingScreen");
        row("/results", "/results", "BulkResultEntryScreen");
        row("/results/bulk", "/results", "BulkResultEntryScreen");
        row("/results/remarks", "/results", "AddExamRemarksScreen");
        row("/results/student", "/results", "EditStudentResultsScreen");
        row("/homework", "/homework", "HomeworkPageScreen");
        row("/homework/evaluate", "/homework", "HomeworkEvaluateScreen");
        row("/homework/complaints", "/homework", "ComplaintsScreen");
        row("/timetable", "/timetable", "ClassTeacherScreen");
        row("/timetable/class-teacher", "/timetable", "ClassTeacherScreen");
        row("/timetable/teaching-subject", "/timetable", "TeachingSubjectScreen");
        row("/timetable/manual", "/timetable", "TimetableManualScreen");
        row("/timetable/auto", "/timetable", "TimetableAutoScreen");
        row("/schedules", "/schedules", "SchoolCalendarScreen");
        row("/schedules/holiday", "/schedules", "WeeklyHolidayScreen");
        row("/student-leaves", "/student-leaves", "StudentLeavesScreen");
        row("/teacher-leave", "/teacher-leave", "TeacherLeaveScreen");
        row("/fees", "/fees", "FeeStructureScreen", args({{"campusId", none}, {"classId", none}}));
        // The same screen and arguments as /fees, yet another key: this route puts a "#" after its
        // path even when the query is empty, and /fees does not.
        row("/fees/structure", "/fees", "FeeStructureScreen", args({{"campusId", none}, {"classId", none}}),
            "/fees/structure#");
        row("/fees/structure?campusId=2&classId=7", "/fees", "FeeStructureScreen",
            args({{"campusId", id(2)}, {"classId", id(7)}}), "/fees/structure#campusId=2&classId=7");
        row("/fees/class", "/fees", "ClassFeeScreen");
        row("/fees/slips", "/fees", "FeeSlipScreen");
        row("/fees/extra", "/fees", "ExtraFeeScreen");
        row("/fees/transport", "/fees", "TransportFeeScreen");
        row("/fees/edit?slip=41", "/fees", "EditFeeScreen", args({{"slipId", id(41)}}), "/fees/edit#slip=41");
        row("/fees/edit", "/fees", "EditFeeScreen", args({{"slipId", none}}), "/fees/edit#");
        row("/fees/advance", "/fees", "AdvanceFeeScreen");
        row("/fees/receive?reg=R-5", "/fees", "ReceiveFeeScreen", args({{"registrationNo", "R-5"}}),
            "/fees/receive#reg=R-5");
        row("/fees/receive", "/fees", "ReceiveFeeScreen", args({{"registrationNo", none}}), "/fees/receive#");
        row("/fees/receive-student", "/fees", "ReceiveByStudentScreen");
        row("/fees/payment-methods", "/fees", "PaymentMethodsScreen");
        row("/fees/types", "/fees", "FeeTypesScreen");
        row("/fees/groups", "/fees", "FeeGroupsScreen");
        // Here a missing number becomes 0, not none, and the key spells the zeros out. The next
        // row shows the same for a value that is no number: feeGroupId=x also gives 0.
        row("/fees/structure-group", "/fees", "GroupStructureScreen",
            args({{"campusId", id(0)}, {"feeGroupId", id(0)}}), "/fees/structure-group#campusId=0&feeGroupId=0");
        row("/fees/structure-group?campusId=3&feeGroupId=x", "/fees", "GroupStructureScreen",
            args({{"campusId", id(3)}, {"feeGroupId", id(0)}}), "/fees/structure-group#campusId=3&feeGroupId=0");
        row("/notices", "/notices", "NoticesScreen");
        row("/reports", "/reports", "ReportsScreen");
        // The segment is decoded before use, so both the argument and the key hold "Fee Reports"
        // with a real blank.
        row("/reports/group/Fee%20Reports", "/reports", "ReportGroupScreen", args({{"groupId", "Fee Reports"}}),
            "/reports/group/:id#gFee Reports");
        row("/reports/view?key=fee.daily", "/reports", "ReportScreen", args({{"reportKey", "fee.daily"}}),
            "/reports/view#fee.daily");
        // With no report named in the query, the key is the bare path, without the "#" that comes
        // before a report's key.
        row("/reports/view", "/reports", "ReportScreen", args({{"reportKey", ""}}), "/reports/view");
        row("/reports/designer", "/reports", "ReportDesignerScreen");
        row("/messages", "/messages", "SendByStudentScreen");
        row("/messages/subscription", "/messages", "MessageSubscriptionScreen");
        row("/messages/complaints", "/messages", "SendComplaintsScreen");
        row("/messages/staff", "/messages", "SendStaffMessageScreen");
        row("/messages/received-fee", "/messages", "SendReceiveFeeScreen");
        row("/messages/public", "/messages", "SendPublicMessageScreen");
        row("/messages/datesheet", "/messages", "SendDateSheetScreen");
        row("/messages/issued-fee", "/messages", "SendIssuedFeeScreen");
        row("/messages/result", "/messages", "SendResultScreen");
        row("/messages/attendance", "/messages", "SendAttendanceScreen");
        row("/messages/history", "/messages", "SentHistoryScreen");
        row("/visitors", "/visitors", "VisitorListScreen");
        row("/visitors/new", "/visitors", "VisitorFormScreen");
        row("/accounts", "/accounts", "AccountsScreen");
        row("/accounts/chart", "/accounts", "ChartOfAccountsScreen");
        row("/accounts/groups", "/accounts", "AccountGroupScreen");
        row("/accounts/ledgers", "/accounts", "AccountLedgerScreen");
        row("/accounts/bank-reconciliation", "/accounts", "BankReconciliationScreen");
        // Each kind gives three rows: its register, a new voucher and voucher 9. The new voucher
        // expects id 0, where the new employee and salary package forms expect none. The kind is
        // part of the key, as in payment9 and receipt9, so equal numbers of two kinds stay apart.
        for (const QString kind : {"payment", "receipt", "journal", "expense"}) {
            row("/accounts/" + kind, "/accounts", "VoucherRegisterScreen", args({{"kind", kind}}));
            row("/accounts/" + kind + "/new", "/accounts", "VoucherFormScreen",
                args({{"kind", kind}, {"id", id(0)}}));
            row("/accounts/" + kind + "/9", "/accounts", "VoucherFormScreen", args({{"kind", kind}, {"id", id(9)}}),
                "/accounts/" + kind + "/:id#" + kind + "9");
        }
        row("/budget", "/budget", "BudgetListScreen");
        row("/budget/new", "/budget", "BudgetFormScreen", args({{"id", id(0)}}));
        // The word variance stands where /budget/4 has its id. The fixed path must win; taken as
        // an id, it would be no whole number and the location would find no screen.
        row("/budget/variance", "/budget", "BudgetVarianceScreen");
        row("/budget/4", "/budget", "BudgetFormScreen", args({{"id", id(4)}}), "/budget/:id#b4");
        row("/hr", "/hr", "EmployeeRegisterScreen");
        row("/hr/designation", "/hr", "DesignationScreen");
        row("/hr/employee/new", "/hr", "EmployeeFormScreen", args({{"id", none}}));
        row("/hr/employees", "/hr", "EmployeeRegisterScreen");
        row("/hr/employees/7", "/hr", "EmployeeDetailsScreen", args({{"id", id(7)}}), "/hr/employees/:id#e7");
        row("/hr/employees/7/edit", "/hr", "EmployeeFormScreen", args({{"id", id(7)}}),
            "/hr/employees/:id/edit#ef7");
        row("/hr/payheads", "/hr", "PayHeadScreen");
        row("/hr/packages", "/hr", "SalaryPackageRegisterScreen");
        row("/hr/packages/new", "/hr", "SalaryPackageFormScreen", args({{"id", none}}));
        row("/hr/packages/3/edit", "/hr", "SalaryPackageFormScreen", args({{"id", id(3)}}),
            "/hr/packages/:id/edit#p3");
        row("/hr/salary-setting", "/hr", "SalarySettingScreen");
        row("/hr/salary-register", "/hr", "SalaryRegisterScreen");
        row("/hr/salary-register/5", "/hr", "SalaryEditScreen", args({{"id", id(5)}}), "/hr/salary-register/:id#s5");
        row("/hr/bonus", "/hr", "BonusDeductionScreen");
        // One screen serves both uses: /hr/payment opens it with no id, and /hr/payments/6/edit
        // opens it with id 6. The singular and plural paths are different routes.
        row("/hr/payment", "/hr", "SalaryPaymentScreen", args({{"id", none}}));
        row("/hr/payments", "/hr", "SalaryPaymentRegisterScreen");
        row("/hr/payments/6/edit", "/hr", "SalaryPaymentScreen", args({{"id", id(6)}}), "/hr/payments/:id/edit#pay6");
        row("/hr/rating-master", "/hr", "RatingMasterScreen");
        row("/hr/rating-entry", "/hr", "RatingEntryScreen");
        row("/hr/payslips", "/hr", "PaySlipScreen", args({{"employeeId", none}, {"month", none}, {"campusId", none}}),
            "/hr/payslips#slip");
        // The query names employee and campus, but the arguments are employeeId and campusId. The
        // month stays text, since 2026-03 is no whole number. In the key the query follows "slip"
        // directly, with nothing between them.
        row("/hr/payslips?employee=2&month=2026-03&campus=1", "/hr", "PaySlipScreen",
            args({{"employeeId", id(2)}, {"month", "2026-03"}, {"campusId", id(1)}}),
            "/hr/payslips#slipemployee=2&month=2026-03&campus=1");
        row("/library", "/library", "LibraryScreen");
        row("/library/book-list", "/library", "BookListScreen");
        row("/library/books-record", "/library", "BooksRecordScreen");
        row("/library/issued", "/library", "BooksIssuedScreen");
        row("/library/issued-staff", "/library", "BooksIssuedToStaffScreen");
        row("/hostel", "/hostel", "HostelScreen");
        row("/hostel/room", "/hostel", "HostelRoomScreen");
        row("/hostel/admission", "/hostel", "HostelAdmissionScreen");
        row("/hostel/attendance", "/hostel", "HostelAttendanceScreen");
        row("/hostel/visitors", "/hostel", "HostelVisitorScreen");
        row("/settings", "/settings", "ConfigurationsScreen");
        row("/settings/sessions", "/settings", "SessionsScreen");
        row("/settings/campuses", "/settings", "CampusesScreen");
        row("/settings/school", "/settings", "EditSchoolScreen");
        row("/settings/approve-app", "/settings", "ApproveAppScreen");
        row("/settings/upload-data", "/settings", "UploadDataScreen");
        row("/users", "/users", "UsersScreen");
        row("/users/roles", "/users", "RolesScreen");
        row("/users/authentications", "/users", "AuthenticationsScreen");
        row("/users/portal-access", "/users", "PortalAccessScreen");
        row("/profile", "/profile", "ProfileScreen");
    }
    // Takes a location through the steps of the app: parse it, match it, then make the screen. The
    // page is checked twice, through the router's match and through pageFor, because the two must
    // agree on which page owns a location.
    void everyRoute()
    {
        QFETCH(QString, location);
        QFETCH(QString, page);
        QFETCH(QString, screen);
        QFETCH(QVariantMap, arguments);
        QFETCH(QString, key);

        Router router(adminPages());
        const std::optional<RouteMatch> match = router.match(Location::parse(location));
        QVERIFY(match);
        QCOMPARE(match->page->path, page);
        QCOMPARE(pageFor(adminPages(), match->state.location.path)->path, page);
        QCOMPARE(match->screen.key, key);
        // The test owns the screen it makes. The pointer deletes it at the end of the row, also
        // when a failed comparison returns early.
        std::unique_ptr<QWidget> widget(match->screen.make());
        auto* placeholder = qobject_cast<PlaceholderScreen*>(widget.get());
        // A class name from Qt carries its namespace, so the part after the last "::" is compared.
        // Arguments are compared for placeholders, which record what they were given; those of the
        // student form are read from the form itself in studentFormArguments.
        if (!placeholder) {
            // A screen that is built already: the route makes that very class.
            QCOMPARE(QString::fromLatin1(widget->metaObject()->className()).section(QStringLiteral("::"), -1), screen);
            return;
        }
        QCOMPARE(placeholder->screenClass(), screen);
        QCOMPARE(placeholder->arguments(), arguments);
        // A placeholder shows the title of the page it belongs to, also for a sub-route:
        // /fees/groups expects the title of /fees.
        QCOMPARE(placeholder->title(), match->page->title);
    }

    // Every route of the table has a builder of its own, and no builder is left without a route.
    void everyPatternHasABuilder()
    {
        // Collects the patterns in table order, each page before its sub-routes. The lists are
        // compared as they stand, so routePatterns() must have the same order and the same number
        // of entries, not just the same names.
        QStringList patterns;
        // A std::function, because the lambda calls itself by name for the children of a route.
        std::function<void(const QList<SubRoute>&, const QString&)> walk = [&](const QList<SubRoute>& routes,
                                                                              const QString& base) {
            for (const SubRoute& route : routes) {
                // A route holds its own part without a leading slash, and the parts above it come
                // in as base. Under /students, a route ":id" with a child "edit" gives
                // /students/:id and then /students/:id/edit.
                patterns.append(base + "/" + route.path);
                walk(route.children, base + "/" + route.path);
            }
        };
        for (const AdminPage& page : adminPages()) {
            patterns.append(page.path);
            walk(page.subRoutes, page.path);
        }
        QCOMPARE(patterns, routePatterns());
    }

    // The prefill has a fixed order, name, father, phone, address, whatever the order in the
    // location, and leaves out empty values. So phone=0300&father=&name=Ali gives name, then
    // phone.
    void studentFormArguments_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QVariant>("prefill");
        QTest::addColumn<QVariant>("applicationId");
        QTest::newRow("name and phone, father empty")
            << "/students/new?phone=0300&father=&name=Ali" << QVariant(prefill({{"name", "Ali"}, {"phone", "0300"}}))
            << none;
        QTest::newRow("all four in their order")
            << "/students/new?address=Street%201&phone=1&father=Umar&name=Ali&app=12"
            << QVariant(prefill({{"name", "Ali"}, {"father", "Umar"}, {"phone", "1"}, {"address", "Street 1"}}))
            << id(12);
        // A number is read whole or not at all: 12a gives no application, not 12.
        QTest::newRow("app not a number") << "/students/new?app=12a" << QVariant(prefill({})) << none;
        QTest::newRow("app empty") << "/students/new?app=" << QVariant(prefill({})) << none;
        // The query is split before its values are decoded. The encoded "&" and "=" therefore stay
        // inside the name, and the app=7 within it is not taken for an application.
        QTest::newRow("encoded ampersand stays in the name")
            << "/students/new?name=X%26app%3D7" << QVariant(prefill({{"name", "X&app=7"}})) << none;
        // The sign is kept, so app=-4 gives -4: the route checks the form of the number and not
        // its range.
        QTest::newRow("other keys ignored") << "/students/new?class=3&app=-4" << QVariant(prefill({})) << id(-4);
    }
    void studentFormArguments()
    {
        QFETCH(QString, location);
        QFETCH(QVariant, prefill);
        QFETCH(QVariant, applicationId);
        Router router(adminPages());
        const auto match = router.match(Location::parse(location));
        QVERIFY(match);
        std::unique_ptr<QWidget> widget(match->screen.make());
        auto* form = qobject_cast<StudentFormScreen*>(widget.get());
        QVERIFY(form);
        // The fetched value named prefill hides the helper of that name in this slot, so the
        // form's pairs are put into the same shape by hand.
        QVariantList pairs;
        for (const auto& [key, value] : form->prefill())
            pairs.append(QStringList{key, value});
        QCOMPARE(QVariant(pairs), prefill);
        QCOMPARE(form->applicationId() ? QVariant::fromValue(*form->applicationId()) : none, applicationId);
        // These locations all open a new form, so the application's number must not end up as the
        // student's id.
        QVERIFY(!form->studentId());
    }

    // The text must be an optional single sign followed by plain digits, with nothing around them.
    // Leading zeros are allowed, so 007 gives 7.
    void wholeDecimals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("digits") << "42" << id(42);
        QTest::newRow("zero") << "0" << id(0);
        QTest::newRow("negative") << "-7" << id(-7);
        QTest::newRow("plus sign") << "+7" << id(7);
        QTest::newRow("leading zeros") << "007" << id(7);
        QTest::newRow("largest") << "9223372036854775807" << id(9223372036854775807LL);
        // One more than the largest qint64. It must give no value, rather than wrap round to a
        // negative number or stop at the largest.
        QTest::newRow("too large") << "9223372036854775808" << none;
        QTest::newRow("empty") << "" << none;
        QTest::newRow("sign only") << "-" << none;
        QTest::newRow("two signs") << "+-5" << none;
        QTest::newRow("fraction") << "1.5" << none;
        QTest::newRow("exponent") << "1e3" << none;
        QTest::newRow("hex") << "0x10" << none;
        QTest::newRow("blank around") << " 5" << none;
        QTest::newRow("trailing letters") << "5a" << none;
        // Unicode counts this character as a decimal digit too, but just 0 to 9 are taken.
        QTest::newRow("arabic digits") << QString::fromUtf8("\xd9\xa5") << none;
    }
    void wholeDecimals()
    {
        QFETCH(QString, text);
        QFETCH(QVariant, value);
        // The result is an optional, turned into an invalid QVariant when empty. That keeps "no
        // number" apart from a parsed 0, which has a row of its own.
        const auto parsed = wholeDecimal(text);
        QCOMPARE(parsed ? QVariant::fromValue(*parsed) : QVariant(), value);
    }

    // A record id that is not a whole number names no screen.
    void idSegmentsThatAreNotNumbers_data()
    {
        QTest::addColumn<QString>("location");
        QTest::newRow("student") << "/students/abc";
        QTest::newRow("student edit") << "/students/1x/edit";
        QTest::newRow("employee") << "/hr/employees/e7";
        QTest::newRow("voucher") << "/accounts/payment/1.5";
        QTest::newRow("budget") << "/budget/ 4";
    }
    void idSegmentsThatAreNotNumbers()
    {
        QFETCH(QString, location);
        Router router(adminPages());
        // The page is still known by its path, as pageFor finds /students for whatever follows it
        // after a slash. It is the router that must refuse the location, before a screen is made
        // with a wrong id.
        QVERIFY(!router.match(Location::parse(location)));
    }
};

// The main function made here sets up the Qt application, which must exist before the tests can
// make widgets. The moc file is included below it because the Q_OBJECT class is declared in this
// source file and not in a header.
QTEST_MAIN(RouteTableTest)
#include "tst_route_table.moc"
