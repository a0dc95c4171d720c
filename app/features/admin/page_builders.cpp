/*
 * Ties the route patterns of the admin area to the code that makes their screens. The tables by
 * area are joined once into one list, which routeBuilder() searches by pattern; the builder it
 * returns takes a RouteState and gives a maker for the widget and a key. The key is the pattern,
 * followed by an identity where the screen depends on the path or the query, and so decides
 * whether a screen is kept or made anew. Ids and other numbers pass through wholeDecimal() first;
 * where a path id cannot be read, the row gives no maker.
 */
#include "features/admin/page_builders.h"

#include "features/admin/accounts/account_group_screen.h"
#include "features/admin/accounts/account_ledger_screen.h"
#include "features/admin/accounts/bank_reconciliation_screen.h"
#include "features/admin/accounts/budget_form_screen.h"
#include "features/admin/accounts/budget_list_screen.h"
#include "features/admin/accounts/budget_variance_screen.h"
#include "features/admin/accounts/accounts_screen.h"
#include "features/admin/accounts/chart_of_accounts_screen.h"
#include "features/admin/accounts/voucher_form_screen.h"
#include "features/admin/accounts/voucher_register_screen.h"
#include "features/admin/attendance/attendance_by_class_screen.h"
#include "features/admin/attendance/attendance_by_selected_class_screen.h"
#include "features/admin/attendance/edit_staff_attendance_screen.h"
#include "features/admin/attendance/scan_attendance_screen.h"
#include "features/admin/attendance/staff_short_leave_screen.h"
#include "features/admin/calendar/school_calendar_screen.h"
#include "features/admin/campus/hostel_screens.h"
#include "features/admin/campus/library_screens.h"
#include "features/admin/campus/visitor_screens.h"
#include "features/admin/calendar/weekly_holiday_screen.h"
#include "features/admin/dashboard_screen.h"
#include "features/admin/employees/employee_details_screen.h"
#include "features/admin/employees/employee_form_screen.h"
#include "features/admin/employees/employee_register_screen.h"
#include "features/admin/employees/rating_entry_screen.h"
#include "features/admin/employees/rating_master_screen.h"
#include "features/admin/exams/add_exam_remarks_screen.h"
#include "features/admin/exams/bulk_result_entry_screen.h"
#include "features/admin/exams/date_sheet_screen.h"
#include "features/admin/exams/edit_student_results_screen.h"
#include "features/admin/exams/new_exam_helds_screen.h"
#include "features/admin/exams/remark_config_screen.h"
#include "features/admin/exams/result_missing_screen.h"
#include "features/admin/fees/advance_fee_screen.h"
#include "features/admin/fees/class_fee_screen.h"
#include "features/admin/fees/edit_fee_screen.h"
#include "features/admin/fees/extra_fee_screen.h"
#include "features/admin/fees/fee_groups_screen.h"
#include "features/admin/fees/fee_slip_screen.h"
#include "features/admin/fees/fee_structure_screen.h"
#include "features/admin/fees/fee_types_screen.h"
#include "features/admin/fees/group_structure_screen.h"
#include "features/admin/fees/notices_screen.h"
#include "features/admin/messages/contact_message_screens.h"
#include "features/admin/messages/event_message_screens.h"
#include "features/admin/messages/message_subscription_screen.h"
#include "features/admin/messages/result_message_screen.h"
#include "features/admin/messages/send_by_student_screen.h"
#include "features/admin/messages/send_complaints_screen.h"
#include "features/admin/messages/sent_history_screen.h"
#include "features/admin/fees/payment_methods_screen.h"
#include "features/admin/fees/receive_by_student_screen.h"
#include "features/admin/fees/receive_fee_screen.h"
#include "features/admin/fees/transport_fee_screen.h"
#include "features/admin/homework/complaints_screen.h"
#include "features/admin/homework/homework_evaluate_screen.h"
#include "features/admin/homework/homework_page_screen.h"
#include "features/admin/leave/student_leaves_screen.h"
#include "features/admin/leave/teacher_leave_screen.h"
#include "features/admin/payroll/designation_screen.h"
#include "features/admin/payroll/pay_head_screen.h"
#include "features/admin/payroll/salary_package_screens.h"
#include "features/admin/payroll/salary_setting_screen.h"
#include "features/admin/reports/report_screen.h"
#include "features/admin/reports/reports_screen.h"
#include "features/admin/salaries/bonus_deduction_screen.h"
#include "features/admin/salaries/pay_slip_screen.h"
#include "features/admin/salaries/salary_edit_screen.h"
#include "features/admin/salaries/salary_payment_register_screen.h"
#include "features/admin/salaries/salary_payment_screen.h"
#include "features/admin/salaries/salary_register_screen.h"
#include "features/admin/settings/approve_app_screen.h"
#include "features/admin/settings/campuses_screen.h"
#include "features/admin/settings/configurations_screen.h"
#include "features/admin/settings/edit_school_screen.h"
#include "features/admin/settings/sessions_screen.h"
#include "features/admin/settings/upload_data_screen.h"
#include "features/admin/students/applications_screen.h"
#include "features/admin/students/classes_screen.h"
#include "features/admin/students/contact_search_screen.h"
#include "features/admin/students/parents_screen.h"
#include "features/admin/students/student_detail_screen.h"
#include "features/admin/students/student_form_screen.h"
#include "features/admin/students/students_screen.h"
#include "features/admin/timetable/teacher_screens.h"
#include "features/admin/timetable/timetable_auto_screen.h"
#include "features/admin/timetable/timetable_manual_screen.h"
#include "features/admin/users/authentications_screen.h"
#include "features/admin/users/portal_access_screen.h"
#include "features/admin/users/profile_screen.h"
#include "features/admin/users/roles_screen.h"
#include "features/admin/users/users_screen.h"

#include "core/endpoints/accounts_api.h"
#include "theme/theme.h"

#include <QLabel>
#include <QVBoxLayout>

#include <charconv>
#include <string_view>
#include <type_traits>

namespace zorvane {

namespace {

// What a route gives: the maker of its screen and, for screens that show one record, the
// identity that starts a fresh screen when it changes.
struct Built {
    // Empty when the path holds no readable id; routeBuilder() passes the empty maker on.
    std::function<QWidget*()> make;
    // None leaves the key as the bare pattern. An empty text is still an identity and adds a lone
    // "#".
    std::optional<QString> identity = std::nullopt;
};
using Row = std::function<Built(const RouteState&)>;

// A real screen: `make` returns the new widget.
template <typename F>
Built made(F make, std::optional<QString> identity = std::nullopt)
{
    return Built{std::function<QWidget*()>(std::move(make)), std::move(identity)};
}

// A route whose real screen takes fixed arguments (or none): `screen<ClassesScreen>()`.
template <typename T, typename... A>
Row screen(A... arguments)
{
    // Two lambdas, one inside the other: the outer is the row, run for each RouteState, the inner
    // makes the widget when asked. Both hold copies of the arguments, since the table outlives the
    // call that filled it. The state is ignored and no identity given, so the key is the pattern
    // alone.
    return [=](const RouteState&) { return made([=]() -> QWidget* { return new T(arguments...); }); };
}

// A screen that is not built yet, under the class name of the screen it stands for (unused while
// every route has its screen).
[[maybe_unused]] Built placeholder(const RouteState& state, const QString& screenClass,
                                   const QVariantMap& arguments = {}, std::optional<QString> identity = std::nullopt)
{
    const QString path = state.location.path;
    return made(
        [screenClass, arguments, path] {
            // The title is looked up when the widget is made; a path with no page entry gives an
            // empty title.
            const AdminPage* page = pageFor(adminPages(), path);
            return new PlaceholderScreen(screenClass, page ? page->title : QString(), arguments);
        },
        std::move(identity));
}

// Gives 12 for "/students/12" and none for "/students/12a"; the rows answer none with an empty
// Built.
std::optional<qint64> pathId(const RouteState& state) { return wholeDecimal(state.param("id")); }

// The identity of a screen made of the query values it reads, each under its key as one
// encoded pair ("exam=3&held=8"): another value is another screen, the same values the same
// screen, whatever else the query holds. A key that is not read (none) stays out, so a
// missing key and an empty value are told apart.
QString queryIdentity(const QList<QPair<QString, std::optional<QString>>>& values)
{
    // Pairs follow the caller's list, not the address, so "?held=8&exam=3" and "?exam=3&held=8"
    // give one identity. With held missing it is "exam=3".
    QList<QPair<QString, QString>> read;
    for (const auto& [key, value] : values) {
        if (value)
            read.append({key, *value});
    }
    return locationWith(QString(), read).mid(1);  // without the "?"
}

// The number is written out again from its value, so "7", "+7" and "007" give the same identity.
std::optional<QString> numberRead(const std::optional<qint64>& value)
{
    return value ? std::optional<QString>(QString::number(*value)) : std::nullopt;
}

// Taking QString here turns the literals of the table into strings once; the row then stores
// those. The two flags are easy to swap: staff comes first, pickType second.
Row scanAttendance(const QString& title, const QString& idLabel, bool staff, bool pickType)
{
    return screen<ScanAttendanceScreen>(title, idLabel, staff, pickType);
}

// A record named by the path id, with the identity `prefix` and the id's text (none: no
// identity). With a screen class T, that screen is made with the id: byId<BudgetFormScreen>(...).
template <typename T = void>
Row byId(const QString& screenClass, const std::optional<QString>& prefix)
{
    // The id is read when the route is opened, not when the table is built. An unreadable id ends
    // here with an empty Built.
    return [screenClass, prefix](const RouteState& s) -> Built {
        const auto id = pathId(s);
        if (!id)
            return {};
        std::optional<QString> identity;
        // Uses the text of the path, not the number: prefix "st" and id 12 give "st12", and the
        // full key becomes "/students/:id#st12".
        if (prefix)
            identity = *prefix + s.param("id");
        // The test must be made at compile time: for T = void the line with new T would not
        // compile.
        if constexpr (std::is_void_v<T>)
            return placeholder(s, screenClass, {{"id", *id}}, identity);
        else
            return made([id = *id]() -> QWidget* { return new T(id); }, identity);
    };
}

// The dashboard, students and their families.
QList<QPair<QString, Row>> studentRows()
{
    // Fixed paths stand before the pattern that would also fit them, "/students/new" before
    // "/students/:id". routeBuilder() compares patterns as plain text and does not mind, but
    // routePatterns() hands out this order, and a reader that takes the first fit would otherwise
    // read "new" as an id.
    return {
        {"/", screen<DashboardScreen>()},
        {"/students", screen<StudentsScreen>()},
        {"/students/new",
         [](const RouteState& s) {
             // Screen and identity are made from the same two values, read once. With
             // "?app=5&phone=55&x=1" the identity is "phone=55&app=5": prefill comes first and x,
             // which is not read, stays out.
             const auto prefill = studentPrefill(s);
             const auto app = queryInt(s, "app");
             QList<QPair<QString, std::optional<QString>>> read;
             for (const auto& [key, value] : prefill)
                 read.append({key, value});
             read.append({QStringLiteral("app"), numberRead(app)});
             return made([prefill, app]() -> QWidget* { return new StudentFormScreen(std::nullopt, prefill, app); },
                         queryIdentity(read));
         }},
        {"/students/applications", screen<ApplicationsScreen>()},
        {"/students/contact", screen<ContactSearchScreen>()},
        {"/students/:id", byId<StudentDetailScreen>("StudentDetailScreen", QString("st"))},
        {"/students/:id/edit",
         [](const RouteState& s) -> Built {
             // Does by hand what byId() does, because this form takes two more arguments after the
             // id.
             const auto id = pathId(s);
             if (!id)
                 return {};
             return made([id = *id]() -> QWidget* { return new StudentFormScreen(id, {}, std::nullopt); },
                         "sf" + s.param("id"));
         }},
        {"/classes", screen<ClassesScreen>()},
        {"/parents", screen<ParentsScreen>()},
        {"/parents/:cnic",
         [](const RouteState& s) {
             const QString cnic = s.param("cnic");
             return made([cnic]() -> QWidget* { return new FamilyScreen(cnic); }, "c" + cnic);
         }},
    };
}

// Scanned, class-wise and staff attendance.
QList<QPair<QString, Row>> attendanceRows()
{
    // Two patterns may share a screen and its arguments, as "/attendance" and
    // "/attendance/student" do. Their keys still differ, as a key starts with the pattern, so
    // going from one to the other makes a new screen.
    return {
        {"/attendance", scanAttendance("Student Attendance", "Registration No.", false, false)},
        {"/attendance/student", scanAttendance("Student Attendance", "Registration No.", false, false)},
        {"/attendance/by-reg-nos", scanAttendance("Attendance By Reg No", "Reg No.", false, true)},
        {"/attendance/staff", scanAttendance("Staff Attendance", "Staff Name or ID", true, false)},
        {"/attendance/by-staff-codes", scanAttendance("Attendance By Staff Codes", "Code No.", true, true)},
        {"/attendance/by-class", screen<AttendanceByClassScreen>(false)},
        {"/attendance/edit-student", screen<AttendanceByClassScreen>(true)},
        {"/attendance/selected-class", screen<AttendanceBySelectedClassScreen>()},
        {"/attendance/edit-staff", screen<EditStaffAttendanceScreen>()},
        {"/attendance/short-leave", screen<StaffShortLeaveScreen>()},
    };
}

// Exams and their results.
QList<QPair<QString, Row>> examRows()
{
    return {
        {"/exams", screen<NewExamHeldsScreen>()},
        {"/exams/helds", screen<NewExamHeldsScreen>()},
        {"/exams/datesheet",
         [](const RouteState& s) {
             // Either value may be missing, and one that is not a number counts as missing:
             // "?exam=3&held=x" gives the identity "exam=3" and a screen without a held.
             const std::optional<qint64> exam = queryInt(s, "exam");
             const std::optional<qint64> held = queryInt(s, "held");
             return made([exam, held]() -> QWidget* { return new DateSheetScreen(exam, held); },
                         queryIdentity({{"exam", numberRead(exam)}, {"held", numberRead(held)}}));
         }},
        {"/exams/remarks", screen<RemarkConfigScreen>()},
        {"/exams/missing", screen<ResultMissingScreen>()},
        {"/results", screen<BulkResultEntryScreen>()},
        {"/results/bulk", screen<BulkResultEntryScreen>()},
        {"/results/remarks", screen<AddExamRemarksScreen>()},
        {"/results/student", screen<EditStudentResultsScreen>()},
    };
}

// Homework, the timetable, the calendar and leaves.
QList<QPair<QString, Row>> classroomRows()
{
    // These rows pass nothing from the path or the query to their screens, so they need no
    // identity.
    return {
        {"/homework", screen<HomeworkPageScreen>()},
        {"/homework/evaluate", screen<HomeworkEvaluateScreen>()},
        {"/homework/complaints", screen<ComplaintsScreen>()},
        {"/timetable", screen<ClassTeacherScreen>()},
        {"/timetable/class-teacher", screen<ClassTeacherScreen>()},
        {"/timetable/teaching-subject", screen<TeachingSubjectScreen>()},
        {"/timetable/manual", screen<TimetableManualScreen>()},
        {"/timetable/auto", screen<TimetableAutoScreen>()},
        {"/schedules", screen<SchoolCalendarScreen>()},
        {"/schedules/holiday", screen<WeeklyHolidayScreen>()},
        {"/student-leaves", screen<StudentLeavesScreen>()},
        {"/teacher-leave", screen<TeacherLeaveScreen>()},
    };
}

// Fee setup, slips, receipts and notices.
QList<QPair<QString, Row>> feeRows()
{
    // "/fees" opens the structure with neither campus nor class; "/fees/structure" opens the same
    // screen with what the query names. The empty values are spelled out with their type because
    // screen() stores arguments in the type they are given.
    return {
        {"/fees", screen<FeeStructureScreen>(std::optional<qint64>(), std::optional<qint64>())},
        {"/fees/structure",
         [](const RouteState& s) {
             const std::optional<qint64> campus = queryInt(s, "campusId");
             const std::optional<qint64> classId = queryInt(s, "classId");
             return made([=]() -> QWidget* { return new FeeStructureScreen(campus, classId); },
                         queryIdentity({{"campusId", numberRead(campus)}, {"classId", numberRead(classId)}}));
         }},
        {"/fees/class", screen<ClassFeeScreen>()},
        {"/fees/slips", screen<FeeSlipScreen>()},
        {"/fees/extra", screen<ExtraFeeScreen>()},
        {"/fees/transport", screen<TransportFeeScreen>()},
        {"/fees/edit",
         [](const RouteState& s) {
             const std::optional<qint64> slip = queryInt(s, "slip");
             return made([=]() -> QWidget* { return new EditFeeScreen(slip); },
                         queryIdentity({{"slip", numberRead(slip)}}));
         }},
        {"/fees/advance", screen<AdvanceFeeScreen>()},
        {"/fees/receive",
         [](const RouteState& s) {
             // The text goes to the screen as it stands. An empty "?reg=" is a value and a missing
             // reg is none, and the two get different identities.
             const std::optional<QString> reg = s.queryValue("reg");
             return made([reg]() -> QWidget* { return new ReceiveFeeScreen(reg); }, queryIdentity({{"reg", reg}}));
         }},
        {"/fees/receive-student", screen<ReceiveByStudentScreen>()},
        {"/fees/payment-methods", screen<PaymentMethodsScreen>()},
        {"/fees/types", screen<FeeTypesScreen>()},
        {"/fees/groups", screen<FeeGroupsScreen>()},
        {"/fees/structure-group",
         [](const RouteState& s) {
             // Here a missing or unreadable value becomes 0, so the identity holds both keys: an
             // address without them gives "campusId=0&feeGroupId=0", the same screen as one that
             // spells out the zeros.
             const qint64 campus = queryInt(s, "campusId").value_or(0);
             const qint64 feeGroup = queryInt(s, "feeGroupId").value_or(0);
             return made([=]() -> QWidget* { return new GroupStructureScreen(campus, feeGroup); },
                         queryIdentity({{"campusId", QString::number(campus)}, {"feeGroupId", QString::number(feeGroup)}}));
         }},
        {"/notices", screen<NoticesScreen>()},
    };
}

// Reports and messages.
QList<QPair<QString, Row>> reportAndMessageRows()
{
    return {
        {"/reports", screen<ReportsScreen>()},
        {"/reports/group/:id",
         [](const RouteState& s) {
             const QString id = s.param("id");
             return made([id]() -> QWidget* { return new ReportGroupScreen(id); }, "g" + id);
         }},
        {"/reports/view",
         [](const RouteState& s) {
             // Another key is another page, with fresh criteria.
             const std::optional<QString> key = s.queryValue("key");
             // Without a key the screen gets an empty text and the route no identity. Otherwise
             // the key itself is the identity, with no prefix and no encoding.
             return made([reportKey = key.value_or(QString())]() -> QWidget* { return new ReportScreen(reportKey); },
                         key);
         }},
        {"/reports/designer", screen<ReportDesignerScreen>()},
        {"/messages", screen<SendByStudentScreen>()},
        {"/messages/subscription", screen<MessageSubscriptionScreen>()},
        {"/messages/complaints", screen<SendComplaintsScreen>()},
        {"/messages/staff", screen<SendStaffMessageScreen>()},
        {"/messages/received-fee", screen<SendReceiveFeeScreen>()},
        {"/messages/public", screen<SendPublicMessageScreen>()},
        {"/messages/datesheet", screen<SendDateSheetScreen>()},
        {"/messages/issued-fee", screen<SendIssuedFeeScreen>()},
        {"/messages/result", screen<SendResultScreen>()},
        {"/messages/attendance", screen<SendAttendanceScreen>()},
        {"/messages/history", screen<SentHistoryScreen>()},
    };
}

// Visitors and the accounts' own pages (the vouchers and budgets follow).
QList<QPair<QString, Row>> visitorAndAccountRows()
{
    return {
        {"/visitors", screen<VisitorListScreen>()},
        {"/visitors/new", screen<VisitorFormScreen>()},
        {"/accounts", screen<AccountsScreen>()},
        {"/accounts/chart", screen<ChartOfAccountsScreen>()},
        {"/accounts/groups", screen<AccountGroupScreen>()},
        {"/accounts/ledgers", screen<AccountLedgerScreen>()},
        {"/accounts/bank-reconciliation", screen<BankReconciliationScreen>()},
    };
}

// One register route and its two children per voucher kind, all capturing the kind.
QList<QPair<QString, Row>> voucherRows()
{
    QList<QPair<QString, Row>> rows;
    // For a kind whose path is "x" this adds "/accounts/x", "/accounts/x/new" and
    // "/accounts/x/:id", in that order, so that "new" is met before the id pattern. A kind added
    // to VoucherKind::values() gets its routes with no change here.
    for (const VoucherKind kind : VoucherKind::values()) {
        const QString segment = kind.path();
        const QString base = "/accounts/" + segment;
        rows.append({base, screen<VoucherRegisterScreen>(kind)});
        // One form serves both cases: a new voucher is opened with id 0, an existing one with the
        // id from the path.
        rows.append({base + "/new", screen<VoucherFormScreen>(kind, qint64(0))});
        // Kind and segment are captured by value, since both are gone when the loop moves on. The
        // segment takes the place of a fixed prefix in the identity: "x" and id 12 give "x12".
        rows.append({base + "/:id", [kind, segment](const RouteState& s) -> Built {
                         const auto id = pathId(s);
                         if (!id)
                             return {};
                         return made([kind, id = *id]() -> QWidget* { return new VoucherFormScreen(kind, id); },
                                     segment + s.param("id"));
                     }});
    }
    return rows;
}

// Budgets, the staff and their pay.
QList<QPair<QString, Row>> budgetAndStaffRows()
{
    // New records differ by form: the budget form takes id 0, while the employee, package and
    // payment forms take an empty optional. The prefixes need not differ from row to row, as the
    // pattern at the start of the key already keeps the routes apart.
    return {
        {"/budget", screen<BudgetListScreen>()},
        {"/budget/new", screen<BudgetFormScreen>(qint64(0))},
        {"/budget/variance", screen<BudgetVarianceScreen>()},
        {"/budget/:id", byId<BudgetFormScreen>("BudgetFormScreen", QString("b"))},
        {"/hr", screen<EmployeeRegisterScreen>()},
        {"/hr/designation", screen<DesignationScreen>()},
        {"/hr/employee/new", screen<EmployeeFormScreen>(std::optional<qint64>())},
        {"/hr/employees", screen<EmployeeRegisterScreen>()},
        {"/hr/employees/:id", byId<EmployeeDetailsScreen>("EmployeeDetailsScreen", QString("e"))},
        {"/hr/employees/:id/edit", byId<EmployeeFormScreen>("EmployeeFormScreen", QString("ef"))},
        {"/hr/payheads", screen<PayHeadScreen>()},
        {"/hr/packages", screen<SalaryPackageRegisterScreen>()},
        {"/hr/packages/new", screen<SalaryPackageFormScreen>(std::optional<qint64>())},
        {"/hr/packages/:id/edit", byId<SalaryPackageFormScreen>("SalaryPackageFormScreen", QString("p"))},
        {"/hr/salary-setting", screen<SalarySettingScreen>()},
        {"/hr/salary-register", screen<SalaryRegisterScreen>()},
        {"/hr/salary-register/:id", byId<SalaryEditScreen>("SalaryEditScreen", QString("s"))},
        {"/hr/bonus", screen<BonusDeductionScreen>()},
        {"/hr/payment", screen<SalaryPaymentScreen>(std::optional<qint64>())},
        {"/hr/payments", screen<SalaryPaymentRegisterScreen>()},
        {"/hr/payments/:id/edit", byId<SalaryPaymentScreen>("SalaryPaymentScreen", QString("pay"))},
        {"/hr/rating-master", screen<RatingMasterScreen>()},
        {"/hr/rating-entry", screen<RatingEntryScreen>()},
        {"/hr/payslips",
         [](const RouteState& s) {
             const auto employee = queryInt(s, "employee");
             const auto month = s.queryValue("month");
             const auto campus = queryInt(s, "campus");
             // The identity takes the whole query text, not just the three values read: a change
             // in any other key, or in their order, also starts a fresh screen.
             return made([employee, month, campus]() -> QWidget* { return new PaySlipScreen(employee, month, campus); },
                         "slip" + s.location.queryText);
         }},
    };
}

// The library, the hostel, settings, users and the profile.
QList<QPair<QString, Row>> campusAndSettingsRows()
{
    return {
        {"/library", screen<LibraryScreen>()},
        {"/library/book-list", screen<BookListScreen>()},
        {"/library/books-record", screen<BooksRecordScreen>()},
        {"/library/issued", screen<BooksIssuedScreen>()},
        {"/library/issued-staff", screen<BooksIssuedToStaffScreen>()},
        {"/hostel", screen<HostelScreen>()},
        {"/hostel/room", screen<HostelRoomScreen>()},
        {"/hostel/admission", screen<HostelAdmissionScreen>()},
        {"/hostel/attendance", screen<HostelAttendanceScreen>()},
        {"/hostel/visitors", screen<HostelVisitorScreen>()},
        {"/settings", screen<ConfigurationsScreen>()},
        {"/settings/sessions", screen<SessionsScreen>()},
        {"/settings/campuses", screen<CampusesScreen>()},
        {"/settings/school", screen<EditSchoolScreen>()},
        {"/settings/approve-app", screen<ApproveAppScreen>()},
        {"/settings/upload-data", screen<UploadDataScreen>()},
        {"/users", screen<UsersScreen>()},
        {"/users/roles", screen<RolesScreen>()},
        {"/users/authentications", screen<AuthenticationsScreen>()},
        {"/users/portal-access", screen<PortalAccessScreen>()},
        {"/profile", screen<ProfileScreen>()},
    };
}

// The routes in table order, area by area: a screen with no arguments is screen<T>(), one named by the
// path id byId<T>(class name, identity prefix), and a screen that reads its query builds it
// with made(). A route without a screen class (byId without T) shows a placeholder under the
// class name, so a new route can stand in the table before its screen exists.
//
// Every route whose screen reads a path parameter or the query gives an identity made of what
// it reads: the navigator keeps a screen while its route and identity stay the same, so
// without one a link to another record (another report group, another date sheet) would keep
// showing the first.
QList<QPair<QString, Row>> buildRows()
{
    QList<QPair<QString, Row>> rows;
    // A new table must be named here, or its routes do not exist. The functions must share one
    // signature, since the list is deduced from them. Patterns must be unique across the tables:
    // routeBuilder() stops at the first match, so a later row with the same pattern is not
    // reached.
    for (const auto& part : {studentRows, attendanceRows, examRows, classroomRows, feeRows, reportAndMessageRows,
                             visitorAndAccountRows, voucherRows, budgetAndStaffRows, campusAndSettingsRows})
        rows.append(part());
    return rows;
}

const QList<QPair<QString, Row>>& rows()
{
    // Built on the first call and kept until the program ends. A global would be filled before
    // main(), at a point where what VoucherKind::values() relies on in other files might not be
    // set up yet.
    static const QList<QPair<QString, Row>> table = buildRows();
    return table;
}

}  // namespace

// The search runs once, here; the returned builder owns copies of the row and the pattern and can
// be called again for each new state. The pattern must be given as it stands in the table:
// "/students/:id" finds its row, "/students/12" does not.
RouteBuilder routeBuilder(const QString& pattern)
{
    Row row;
    for (const auto& [rowPattern, rowBuilder] : rows()) {
        if (rowPattern == pattern) {
            row = rowBuilder;
            break;
        }
    }
    return [row, pattern](const RouteState& state) {
        RoutedScreen screen;
        screen.key = pattern;
        // An unknown pattern leaves row empty, and calling an empty std::function throws. The
        // screen then has its key but no maker.
        if (!row)
            return screen;
        Built built = row(state);
        // May be empty too, for a path whose id cannot be read; the key is then the pattern alone.
        screen.make = std::move(built.make);
        if (built.identity)
            screen.key += u'#' + *built.identity;
        return screen;
    };
}

// Read from the same table as routeBuilder(), so a pattern listed here has a row there, in table
// order.
QStringList routePatterns()
{
    QStringList patterns;
    for (const auto& entry : rows())
        patterns.append(entry.first);
    return patterns;
}

// Takes an optional sign followed by digits up to the end, nothing else: "+12" gives 12, "-5"
// gives -5, and "", "-", " 7", "1.0" and "12a" give none. A number too large for 64 bits, such as
// 9223372036854775808, gives none rather than a cut value.
std::optional<qint64> wholeDecimal(const QString& text)
{
    const QByteArray bytes = text.toLatin1();  // other letters turn into "?"
    // The views below point into bytes, so it must stay alive to the end.
    std::string_view s(bytes.constData(), size_t(bytes.size()));
    const bool signed_ = !s.empty() && (s.front() == '+' || s.front() == '-');
    const std::string_view digits = signed_ ? s.substr(1) : s;
    // from_chars takes a "-" but no "+".
    const std::string_view number = (signed_ && s.front() == '+') ? digits : s;
    // Catches the empty text and a lone sign.
    if (digits.empty())
        return std::nullopt;
    // Also stops a second sign: for "+-5" number is "-5", which from_chars would accept as minus
    // five.
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    qint64 value = 0;
    const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value, 10);
    // An overflow is reported in ec; ptr at the end shows that the whole text was used.
    if (ec != std::errc() || ptr != number.data() + number.size())
        return std::nullopt;
    return value;
}

// A missing key and a value that is not a whole number both give none; a caller that must tell
// them apart has to ask queryValue() itself.
std::optional<qint64> queryInt(const RouteState& state, const QString& key)
{
    const std::optional<QString> value = state.queryValue(key);
    return value ? wholeDecimal(*value) : std::nullopt;
}

// The pairs come in the fixed order of the keys below, not in that of the query, so the identity
// built from them does not depend on how the link was written. An empty value is dropped:
// "?name=&phone=55" gives phone alone.
QList<QPair<QString, QString>> studentPrefill(const RouteState& state)
{
    QList<QPair<QString, QString>> prefill;
    for (const char* key : {"name", "father", "phone", "address"}) {
        const std::optional<QString> value = state.queryValue(QString::fromLatin1(key));
        if (value && !value->isEmpty())
            prefill.append({QString::fromLatin1(key), *value});
    }
    return prefill;
}

PlaceholderScreen::PlaceholderScreen(QString screenClass, QString title, QVariantMap arguments, QWidget* parent)
    : QWidget(parent), screenClass_(std::move(screenClass)), title_(std::move(title)), arguments_(std::move(arguments))
{
    // Reads the member, as the parameter was moved from in the initializer list. The name lets the
    // widget be found by the class it stands for.
    setObjectName(screenClass_);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(title_, this);
    // By default QLabel guesses the format and would render a title that looks like rich text.
    heading->setTextFormat(Qt::PlainText);
    setTextStyle(heading, TextRole::TitleLarge);
    auto* note = new QLabel("This page is not built yet.", this);
    note->setTextFormat(Qt::PlainText);
    setTextColor(note, ColorRole::Muted);
    layout->addWidget(heading);
    layout->addWidget(note);
    // Takes the spare height, so both labels stay at the top.
    layout->addStretch(1);
}

}  // namespace zorvane
