/*
 * Turns the server's menu tree into the entries the application shows, and answers questions about
 * the result. resolveMenu walks the nodes, looks each leaf up by its lower-case controller and
 * action in a fixed table of routes, and keeps it only when the route also lies on one of the
 * caller's known paths; groups left without children go too. liesOn is the one matching rule
 * behind both that check and the breadcrumb search, so a change to it affects which entries appear
 * as well as which one counts as current. breadcrumbFor, leafPaths and sameMenu read a resolved
 * menu and change nothing. The only shared state is the constant lookup tables, built on first
 * use.
 */
#include "features/admin/admin_menu.h"

#include <QHash>
#include <QRegularExpression>

#include <array>
#include <utility>

namespace zorvane {

namespace {

// Server menu keys ("controller/action" in lower case) of the application's own screens.
constexpr std::array<std::pair<const char*, const char*>, 109> kScreenRoutes{{
    {"home/dashboard", "/"},
    {"students/create", "/students/new"},
    {"students/search", "/students"},
    {"students/searchbycontact", "/students/contact"},
    {"students/sessionwisesearch", "/students"},
    {"students/promote", "/students"},
    {"students/onlineadmission", "/students/applications"},
    {"classmanagement/classsubject", "/classes"},
    {"classmanagement/changeclasssections", "/students"},
    {"classmanagement/classsection", "/classes"},
    {"attendances/studentattendance", "/attendance/student"},
    {"attendances/attendancebyclass", "/attendance/by-class"},
    {"attendances/attendancebyregnos", "/attendance/by-reg-nos"},
    {"attendances/attendancebyselectedclass", "/attendance/selected-class"},
    {"attendances/attendancebystaffcodes", "/attendance/by-staff-codes"},
    {"attendances/editstaffattendance", "/attendance/edit-staff"},
    {"attendances/editstudentattendance", "/attendance/edit-student"},
    {"attendances/staffattendance", "/attendance/staff"},
    {"attendances/staffshortleave", "/attendance/short-leave"},
    {"exams/newexamhelds", "/exams/helds"},
    {"exams/datesheetentry", "/exams/datesheet"},
    {"exams/remarkconfiguration", "/exams/remarks"},
    {"exams/resultmissingstudent", "/exams/missing"},
    {"results/addexamremarks", "/results/remarks"},
    {"results/bulkresultentry", "/results/bulk"},
    {"results/editstudentresults", "/results/student"},
    {"homework/create", "/homework"},
    {"homework/evaluate", "/homework/evaluate"},
    {"homework/complaints", "/homework/complaints"},
    {"timetable/assignteacher", "/timetable/class-teacher"},
    {"timetable/teachingsubject", "/timetable/teaching-subject"},
    {"timetable/timetableinmanual", "/timetable/manual"},
    {"timetable/timetableautodesigner", "/timetable/auto"},
    {"schedules/index", "/schedules"},
    {"schedules/holyday", "/schedules/holiday"},
    {"studentleaves/index", "/student-leaves"},
    {"teacher/application", "/teacher-leave"},
    {"fee/feestructure", "/fees/structure"},
    {"fee/classfeeindex", "/fees/class"},
    {"fee/feeslipindex", "/fees/slips"},
    {"fee/discountorfine", "/fees/extra"},
    {"fee/transportfeeedit", "/fees/transport"},
    {"fee/editfeeindex", "/fees/edit"},
    {"fee/advancefee", "/fees/advance"},
    {"fee/recievefee", "/fees/receive"},
    {"fee/recievefeebyindividualstd", "/fees/receive-student"},
    {"fee/feetypeindex", "/fees/types"},
    {"fee/feegroupindex", "/fees/groups"},
    {"school/feepaymentmethod", "/fees/payment-methods"},
    {"school/createcampus", "/settings/campuses"},
    {"school/campusedit", "/settings/campuses"},
    {"school/editschool", "/settings/school"},
    {"school/approveapp", "/settings/approve-app"},
    {"message/messagesubscribtion", "/messages/subscription"},
    {"message/sendmessagebystudentname", "/messages"},
    {"message/sentcomplaints", "/messages/complaints"},
    {"message/sendmessagetostaff", "/messages/staff"},
    {"message/sendreceivefee", "/messages/received-fee"},
    {"message/sentpublicmessage", "/messages/public"},
    {"message/senddatesheet", "/messages/datesheet"},
    {"message/sendmessageissuedfee", "/messages/issued-fee"},
    {"message/sentresult", "/messages/result"},
    {"message/sendattendence", "/messages/attendance"},
    {"message/senthistory", "/messages/history"},
    {"visitor/index", "/visitors"},
    {"visitor/create", "/visitors/new"},
    {"notices/index", "/notices"},
    {"payroll/designation", "/hr/designation"},
    {"payroll/employeecreation", "/hr/employee/new"},
    {"payroll/employeeregister", "/hr/employees"},
    {"payroll/payhead", "/hr/payheads"},
    {"payroll/salarypackagecreation", "/hr/packages/new"},
    {"payroll/salarypackageregister", "/hr/packages"},
    {"payroll/monthlysalarysetting", "/hr/salary-setting"},
    {"payroll/monthlysalaryregister", "/hr/salary-register"},
    {"payroll/bonusdeduction", "/hr/bonus"},
    {"payroll/salarypayment", "/hr/payment"},
    {"payroll/salarypaymentregister", "/hr/payments"},
    {"payroll/ratingmasterentry", "/hr/rating-master"},
    {"payroll/ratingentry", "/hr/rating-entry"},
    {"payroll/payslips", "/hr/payslips"},
    {"hostel/index", "/hostel"},
    {"hostel/hostelroom", "/hostel/room"},
    {"hostel/hosteladmission", "/hostel/admission"},
    {"hostel/hostelattendance", "/hostel/attendance"},
    {"hostel/hostelvisitor", "/hostel/visitors"},
    {"library/index", "/library"},
    {"library/booklist", "/library/book-list"},
    {"library/booksrecord", "/library/books-record"},
    {"library/booksissued", "/library/issued"},
    {"library/booksissuedtostaff", "/library/issued-staff"},
    {"accounts/paymentregister", "/accounts/payment"},
    {"accounts/receiptregister", "/accounts/receipt"},
    {"accounts/journalregister", "/accounts/journal"},
    {"accounts/expenseregister", "/accounts/expense"},
    {"accounts/bankreconciliation", "/accounts/bank-reconciliation"},
    {"accountgroup/chartofaccounts", "/accounts/chart"},
    {"accountgroup/accountgroup", "/accounts/groups"},
    {"accountgroup/accountledger", "/accounts/ledgers"},
    {"budget/index", "/budget"},
    {"budget/budgetvariance", "/budget/variance"},
    {"applicationconfiguration/create", "/settings"},
    {"applicationconfiguration/newacademicsession", "/settings/sessions"},
    {"uploaddata/index", "/settings/upload-data"},
    {"users/index", "/users"},
    {"users/rolelist", "/users/roles"},
    {"users/authentications", "/users/authentications"},
    {"portalaccess/index", "/users/portal-access"},
    {"reports/reportdesigner", "/reports/designer"},
}};

// Report groups: "reports/<name>" leads to "/reports/group/<name>".
constexpr std::array<const char*, 8> kReportGroups{
    "adminreports", "feereports", "studentreports", "examreports",
    "attendancereports", "payrollreports", "accountsreport", "hostelreports",
};

// Single reports: the key is the name in lower case; the route carries the name as written.
constexpr std::array<const char*, 79> kSingleReports{
    "AdminReports/DailyCashReport", "AdminReports/IncomeMap", "AdminReports/UnwantedClients",
    "FeeReports/DuesStatement", "FeeReports/ReceivedFeeByUsers", "FeeReports/ClassWiseListOFFeeGroup",
    "FeeReports/FeeGroupList", "FeeReports/DuesStatementAmount", "FeeReports/FeeRecordRegister",
    "FeeReports/ExemptFromLateFee", "FeeReports/FeeStatementByClass", "FeeReports/FeeDueStatementByClass",
    "FeeReports/SholarshipList", "FeeReports/FeeSlip", "StudentReports/PresentStudentsInformation",
    "StudentReports/ClassWiseList", "StudentReports/StudentIdentification", "StudentReports/WithdrewStudent",
    "StudentReports/ReportByGender", "StudentReports/ListofFreeAdmissions", "StudentReports/OrphanList",
    "StudentReports/ClassWise", "StudentReports/DriverWise", "StudentReports/TripWise",
    "StudentReports/PhoneList", "StudentReports/MissingDocuments", "StudentReports/ParentsList",
    "StudentReports/SubWiseList", "StudentReports/IDCard", "StudentReports/LeavingCertificate",
    "StudentReports/BirthCertificate", "StudentReports/CharacterCertificate", "StudentReports/StudentRegister",
    "ExamsReport/RemarksEntrySheet", "ExamsReport/RemarksSheet", "ExamsReport/ResultSummary",
    "ExamsReport/ResultSubjectSummary", "ExamsReport/DateSheet", "ExamsReport/MarkSheet",
    "ExamsReport/ResultGazzete", "ExamsReport/AwardList", "ExamsReport/AwardListBlank",
    "ExamsReport/ProgressReport", "AttendanceReport/AttendanceSheetByClass", "AttendanceReport/AttendancesOnLeave",
    "AttendanceReport/DailyAttendanceTime", "AttendanceReport/AttendanceRecord", "AttendanceReport/ConsecutiveAttendance",
    "AttendanceReport/MonthlyAttendanceRegister", "AttendanceReport/ShortLeave", "AttendanceReport/StaffAttendanceRecord",
    "AttendanceReport/DailyAttendanceTimeVeiwer", "AttendanceReport/MonthlyAttendance", "PayrollReports/Employee",
    "PayrollReports/MonthlySalary", "PayrollReports/SalaryPackage", "PayrollReports/AdvancePayment",
    "PayrollReports/EmployeeAddressBook", "PayrollReports/TimeTable", "PayrollReports/ServiceCard",
    "PayrollReports/AllEmployeeList", "PayrollReports/StaffStatement", "PayrollReports/QualificationWiseList",
    "PayrollReports/EmployeePhoneList", "PayrollReports/EmployeeCard", "AccountsReport/PaymentReport",
    "AccountsReport/ReceiptReport", "AccountsReport/JournalReport", "AccountsReport/ExpenseReport",
    "AccountsReport/TrialBalance", "AccountsReport/BalanceSheet", "AccountsReport/ProfitAndLoss",
    "AccountsReport/CashFlow", "AccountsReport/FundFlow", "AccountsReport/ChartOfAccount",
    "HostelReports/AdmissionRecord", "HostelReports/RoomRecord", "HostelReports/VistorRecord",
    "HostelReports/HostelAttendanceReport",
};

// Returns a reference to one map that lives until the program ends. Callers depend on that:
// resolveNodes compares an iterator from one call with constEnd() from another, which is valid
// only because both calls reach the same object.
const QHash<QString, QString>& routeMap()
{
    // The map is filled inside the initializer, so it can be const and the filling runs once, on
    // the first call.
    static const QHash<QString, QString> map = [] {
        QHash<QString, QString> m;
        // Keys go in as written, while resolveNodes looks up a lowered key, so an entry in this
        // table with a capital letter would never be found. Several keys may share a route, as
        // "students/search" and "students/promote" both lead to "/students"; a repeated key would
        // keep only the route inserted last.
        for (const auto& [key, route] : kScreenRoutes)
            m.insert(QString::fromLatin1(key), QString::fromLatin1(route));
        // The group name serves both as the second half of the key and as the end of the route, so
        // it has to be in lower case here: "feereports" gives the key "reports/feereports" and the
        // route "/reports/group/feereports".
        for (const char* group : kReportGroups)
            m.insert(QStringLiteral("reports/") + QLatin1String(group), QStringLiteral("/reports/group/") + QLatin1String(group));
        // "FeeReports/FeeSlip" gives the key "feereports/feeslip" and the route
        // "/reports/view?key=FeeReports/FeeSlip". The name sits in the query, so a single known
        // path "/reports/view" is enough for isKnownRoute to accept all of these routes.
        for (const char* report : kSingleReports) {
            const QString name = QString::fromLatin1(report);
            m.insert(name.toLower(), QStringLiteral("/reports/view?key=") + name);
        }
        return m;
    }();
    return map;
}

// The server's web icon classes and the application's icons.
const QHash<QString, QString>& iconMap()
{
    // The lookup is case-sensitive and takes one class at a time, so a key must be a single class
    // name without blanks.
    static const QHash<QString, QString> map{
        {QStringLiteral("fa-tachometer-alt"), QStringLiteral("dashboard_outlined")},
        {QStringLiteral("fa-user-cog"), QStringLiteral("manage_accounts_outlined")},
        {QStringLiteral("fa-user-edit"), QStringLiteral("school_outlined")},
        {QStringLiteral("fa-dollar-sign"), QStringLiteral("payments_outlined")},
        {QStringLiteral("fa-stopwatch"), QStringLiteral("fact_check_outlined")},
        {QStringLiteral("fa-layer-group"), QStringLiteral("class_outlined")},
        {QStringLiteral("fa-building"), QStringLiteral("apartment_outlined")},
        {QStringLiteral("fa-book-open"), QStringLiteral("local_library_outlined")},
        {QStringLiteral("fa-business-time"), QStringLiteral("event_note_outlined")},
        {QStringLiteral("fa-calendar-check"), QStringLiteral("schedule_outlined")},
        {QStringLiteral("fa-comment-dots"), QStringLiteral("sms_outlined")},
        {QStringLiteral("fa-align-justify"), QStringLiteral("assessment_outlined")},
        {QStringLiteral("fa-stripe-s"), QStringLiteral("account_balance_outlined")},
        {QStringLiteral("fa-globe"), QStringLiteral("public_outlined")},
        {QStringLiteral("fa-users"), QStringLiteral("people_outline")},
        {QStringLiteral("fa-user"), QStringLiteral("person_outline")},
    };
    return map;
}

// Fallbacks for iconFor: a group or a leaf whose icon text holds no mapped class still gets an
// icon, and the two kinds stay distinguishable.
const QString kGroupIcon = QStringLiteral("folder_outlined");
const QString kLeafIcon = QStringLiteral("chevron_right_rounded");

// The first class of the icon text that the map knows, else the fallback.
QString iconFor(const QString& iconText, const QString& fallback)
{
    // Static, so the pattern is compiled once and not again for every menu entry.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList pieces = iconText.split(blanks, Qt::SkipEmptyParts);
    // With "fas fa-users" the piece "fas" is not in the map and is passed over, then "fa-users"
    // gives "people_outline". An empty or blank text yields no pieces and falls through to the
    // fallback.
    for (const QString& piece : pieces) {
        const auto it = iconMap().constFind(piece);
        if (it != iconMap().constEnd())
            return *it;
    }
    return fallback;
}

// The route takes the place of the location in liesOn and the known path that of the page, so a
// route below a known path passes too. One match is enough, which makes the unordered iteration of
// the set harmless. With an empty set no route is known and every leaf is hidden.
bool isKnownRoute(const QString& route, const QSet<QString>& knownPaths)
{
    for (const QString& known : knownPaths) {
        if (liesOn(route, known))
            return true;
    }
    return false;
}

// Builds the entries of one level in the server's order and recurses for the levels below. Each
// result is either a group with at least one child and no path, or a leaf with a path and no
// children; crumbs and collectLeafPaths dereference the path of a leaf without a check and need
// this to hold.
QList<MenuEntry> resolveNodes(const QList<AdminMenuNode>& nodes, const QSet<QString>& knownPaths, const MenuLog& log)
{
    QList<MenuEntry> out;
    for (const AdminMenuNode& node : nodes) {
        const QString label = node.text.trimmed();
        // Children decide first: a node that has them becomes a group even if it names an action,
        // and that action is never looked up.
        if (!node.children.isEmpty() || node.action.isEmpty()) {
            // The children are resolved before the group is kept, so a group whose leaves were all
            // dropped disappears, and so does a parent that held only such groups. A node with
            // neither children nor action also ends here, without a log message of its own.
            QList<MenuEntry> children = resolveNodes(node.children, knownPaths, log);
            if (children.isEmpty())
                continue;
            out.append(MenuEntry{label, iconFor(node.icon, kGroupIcon), std::nullopt, std::move(children)});
            continue;
        }
        // The table is keyed in lower case, so the server's spelling may vary: "Students" and
        // "Create" become "students/create", which leads to "/students/new".
        const QString key = node.controller.toLower() + QLatin1Char('/') + node.action.toLower();
        const auto route = routeMap().constFind(key);
        if (route == routeMap().constEnd()) {
            // The log may be an empty function, and calling one throws, hence the test. Passing
            // both values to a single arg() call fills the places together, so a label that itself
            // contains "%2" stays intact.
            if (log)
                log(QStringLiteral("Menu entry \"%1\" (%2) is hidden: no screen for this key.").arg(label, key));
            continue;
        }
        // A key in the table is not enough, since the caller's set decides which pages exist. The
        // message names the route as well, which tells this case apart from a missing key.
        if (!isKnownRoute(*route, knownPaths)) {
            if (log)
                log(QStringLiteral("Menu entry \"%1\" (%2) is hidden: %3 is not a page of this application.")
                        .arg(label, key, *route));
            continue;
        }
        // The entry carries the route from the table, not the known path it matched, so a report
        // keeps its query. Two nodes with the same route give two entries.
        out.append(MenuEntry{label, iconFor(node.icon, kLeafIcon), *route, {}});
    }
    return out;
}

// The labels down to the leaf the location belongs to: a matching leaf of a level wins over
// the groups of that level; among leaves the longest path, among groups the longest trail,
// the earlier one on a tie.
std::optional<QStringList> crumbs(const QList<MenuEntry>& entries, const QStringList& trail, const QString& location)
{
    // Both candidates are gathered over the whole level before either is returned, because a leaf
    // that comes after a group must still be able to win over it.
    std::optional<QStringList> bestGroup;
    const MenuEntry* bestLeaf = nullptr;
    for (const MenuEntry& entry : entries) {
        if (entry.isGroup()) {
            // Each group extends its own copy of the trail, so its label does not leak into the
            // trails of its siblings.
            QStringList below = trail;
            below.append(entry.label);
            std::optional<QStringList> found = crumbs(entry.children, below, location);
            // The strict comparison keeps the earlier group when two trails are equally long.
            // Sizes include the labels above this level, which are the same for all candidates
            // here, so the deeper match wins.
            if (found && (!bestGroup || found->size() > bestGroup->size()))
                bestGroup = std::move(found);
            continue;
        }
        // For "/students/new", the leaves "/students" (9 characters) and "/students/new" (13) both
        // match and the longer one is taken. For "/students/15" only "/students" matches. The
        // pointer stays valid because the list is not modified during the search.
        if (liesOn(location, *entry.path) && (!bestLeaf || entry.path->size() > bestLeaf->path->size()))
            bestLeaf = &entry;
    }
    // This holds even when a group contains a longer path: a leaf "/students" on this level is
    // chosen for "/students/new" although a group beside it may hold that exact page.
    if (bestLeaf) {
        QStringList result = trail;
        result.append(bestLeaf->label);
        return result;
    }
    return bestGroup;
}

// Appends depth first, in menu order, and keeps duplicates: entries that share "/students" each
// add it. The list passed in is extended, not cleared, which is what lets the recursion collect
// into one result.
void collectLeafPaths(const QList<MenuEntry>& entries, QList<QString>& out)
{
    for (const MenuEntry& entry : entries) {
        if (entry.isGroup())
            collectLeafPaths(entry.children, out);
        else
            out.append(*entry.path);
    }
}

}  // namespace

// Tells whether a location is the page at the path or something below it. The order of arguments
// matters: "/students/new" lies on "/students", but not the reverse. The path should be non-empty
// and have no trailing slash, since the character right after it decides the match.
bool liesOn(const QString& location, const QString& path)
{
    // The root matches only itself, so a dashboard entry is not taken for the parent of other
    // pages, and "/" among the known paths does not make other routes known.
    if (path == QLatin1String("/"))
        return location == path;
    // Below the path, or the path with a query after it; a path that holds a query of its
    // own (a single report) is matched as written.
    if (location == path)
        return true;
    // After this the location is strictly longer than the path, so reading the character at
    // path.size() is in range.
    if (location.size() <= path.size() || !location.startsWith(path))
        return false;
    // A shared beginning is not enough; the match has to end at a boundary.
    // "/fees/receive-student" starts with "/fees/receive", but the next character is "-", so it
    // does not lie on it, while "/reports/view?key=FeeReports/FeeSlip" lies on "/reports/view"
    // because "?" follows.
    const QChar next = location.at(path.size());
    return next == QLatin1Char('/') || (next == QLatin1Char('?') && !path.contains(QLatin1Char('?')));
}

void debugLogMenu(const QString&) {}

QList<MenuEntry> resolveMenu(const QList<AdminMenuNode>& nodes, const QSet<QString>& knownPaths, const MenuLog& log)
{
    return resolveNodes(nodes, knownPaths, log);
}

// The search starts with an empty trail, so the result runs from the outermost group to the leaf's
// own label. A location that no leaf matches gives an empty list.
QStringList breadcrumbFor(const QList<MenuEntry>& menu, const QString& locationPath)
{
    return crumbs(menu, {}, locationPath).value_or(QStringList{});
}

QList<QString> leafPaths(const QList<MenuEntry>& menu)
{
    QList<QString> out;
    collectLeafPaths(menu, out);
    return out;
}

// Compares two menus by content, in order: the same entries in another sequence count as
// different. Two empty lists are equal, which ends the recursion at the leaves.
bool sameMenu(const QList<MenuEntry>& a, const QList<MenuEntry>& b)
{
    // Besides being a quick way out, this keeps b.at(i) in range, as the loop counts only up to
    // the size of the first list.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const MenuEntry& x = a.at(i);
        const MenuEntry& y = b.at(i);
        // The paths are optional, so two groups without one compare equal and a group never equals
        // a leaf that has one. The children come last, so the recursion is entered only when the
        // entries themselves agree.
        if (x.label != y.label || x.icon != y.icon || x.path != y.path || !sameMenu(x.children, y.children))
            return false;
    }
    return true;
}

}  // namespace zorvane
