// The menu the demo school sends with the signed-in user: the server's tree of groups and
// pages, each page named by controller and action as the school's web application names it.
#include "demo_school.h"

namespace zorvane::demo {

namespace {

// Turns fixed tables of string literals into the JSON menu tree. serverMenu() lists the groups in
// order, group() wraps a list of Page entries in a node with children, and page() makes the leaf
// for each entry. A leaf carries a controller and action, a group carries an icon and children,
// and the dashboard is a leaf at the top level with an icon of its own. Nothing is kept between
// calls, so each call of serverMenu() builds a new tree.
struct Page {
    // The braces in the tables fill these three by position, and all three have the same type, so
    // a swapped pair still compiles and just sends a wrong page.
    const char* text;
    const char* controller;
    const char* action;
};

// Copies the three texts into a JSON object, so the result does not depend on the entry's
// lifetime. None of the pointers may be null, because each becomes a JSON string.
Json page(const Page& entry)
{
    return Json{{"text", entry.text}, {"controller", entry.controller}, {"action", entry.action}};
}

// A group has no controller or action, so a reader can tell it from a page by its children key.
// The list is read only during the call; its backing array ends with the caller's statement, so
// keep no reference to it.
Json group(const char* text, const char* icon, std::initializer_list<Page> pages)
{
    // Starting from an array rather than a null value makes a group with no pages send [] for its
    // children.
    Json children = Json::array();
    for (const Page& entry : pages)
        children.push_back(page(entry));
    // Each inner pair starts with a string, which is what makes the library read the braces as an
    // object and not as an array of arrays.
    return Json{{"text", text}, {"icon", icon}, {"children", std::move(children)}};
}

}  // namespace

Json serverMenu()
{
    // The array order is the order in which entries are sent, and pages keep their table order
    // inside each group.
    Json menu = Json::array();
    // The only page outside a group. page() sets no icon, so it is added afterwards; the entry
    // ends up with text, controller, action and icon, and no children.
    Json dashboard = page({"Dashboard", "Home", "Dashboard"});
    dashboard["icon"] = "fas fa-tachometer-alt";
    menu.push_back(std::move(dashboard));
    menu.push_back(group("Students", "fas fa-user-edit",
                         {{"New Admission", "Students", "Create"},
                          {"Search Student", "Students", "Search"},
                          {"Search by Contact", "Students", "SearchByContact"},
                          {"Online Admissions", "Students", "OnlineAdmission"}}));
    menu.push_back(group("Classes", "fas fa-layer-group",
                         {{"Class Sections", "ClassManagement", "ClassSection"},
                          {"Class Subjects", "ClassManagement", "ClassSubject"}}));
    menu.push_back(group("Attendance", "fas fa-stopwatch",
                         {{"Student Attendance", "Attendances", "StudentAttendance"},
                          {"Attendance by Class", "Attendances", "AttendanceByClass"},
                          {"Attendance by Reg Nos", "Attendances", "AttendanceByRegNos"},
                          {"Attendance by Selected Class", "Attendances", "AttendanceBySelectedClass"},
                          {"Edit Student Attendance", "Attendances", "EditStudentAttendance"},
                          {"Staff Attendance", "Attendances", "StaffAttendance"},
                          {"Attendance by Staff Codes", "Attendances", "AttendanceByStaffCodes"},
                          {"Edit Staff Attendance", "Attendances", "EditStaffAttendance"},
                          {"Staff Short Leave", "Attendances", "StaffShortLeave"}}));
    // A group may mix controllers: the first four pages go to Exams and the last three to Results,
    // so the controller cannot be derived from the group.
    menu.push_back(group("Exams", "fas fa-align-justify",
                         {{"Exams Held", "Exams", "NewExamHelds"},
                          {"Date Sheet", "Exams", "DateSheetEntry"},
                          {"Remark Configuration", "Exams", "RemarkConfiguration"},
                          {"Missing Results", "Exams", "ResultMissingStudent"},
                          {"Bulk Result Entry", "Results", "BulkResultEntry"},
                          {"Exam Remarks", "Results", "AddExamRemarks"},
                          {"Edit Student Results", "Results", "EditStudentResults"}}));
    menu.push_back(group("Homework", "fas fa-book-open",
                         {{"Homework", "Homework", "Create"},
                          {"Evaluation", "Homework", "Evaluate"},
                          {"Complaints", "Homework", "Complaints"}}));
    menu.push_back(group("Timetable", "fas fa-calendar-check",
                         {{"Class Teachers", "TimeTable", "AssignTeacher"},
                          {"Subject Teachers", "TimeTable", "TeachingSubject"},
                          {"Manual Timetable", "TimeTable", "TimeTableInManual"},
                          {"Timetable Designer", "TimeTable", "TimeTableAutoDesigner"}}));
    // Four pages over three controllers. Index appears under both Schedules and StudentLeaves, so
    // an action identifies a page only together with its controller. Holyday is part of the
    // identifier, and respelling it would change the page name sent.
    menu.push_back(group("Schedules", "fas fa-business-time",
                         {{"School Calendar", "Schedules", "Index"},
                          {"Weekly Holidays", "Schedules", "Holyday"},
                          {"Student Leaves", "StudentLeaves", "Index"},
                          {"Leave Application", "Teacher", "Application"}}));
    // RecieveFee and RecieveFeeByIndividualStd are sent exactly as spelled here; only the first
    // text of a row is a label that can be reworded without touching the identifier. Payment
    // Methods and Notices sit in this group but belong to the School and Notices controllers.
    menu.push_back(group("Fee", "fas fa-dollar-sign",
                         {{"Receive Fee", "Fee", "RecieveFee"},
                          {"Receive Fee by Student", "Fee", "RecieveFeeByIndividualStd"},
                          {"Fee Slips", "Fee", "FeeSlipIndex"},
                          {"Fee Structure", "Fee", "FeeStructure"},
                          {"Class Fee", "Fee", "ClassFeeIndex"},
                          {"Discount or Fine", "Fee", "DiscountOrFine"},
                          {"Edit Fee", "Fee", "EditFeeIndex"},
                          {"Advance Fee", "Fee", "AdvanceFee"},
                          {"Transport Fee", "Fee", "TransportFeeEdit"},
                          {"Fee Types", "Fee", "FeeTypeIndex"},
                          {"Fee Groups", "Fee", "FeeGroupIndex"},
                          {"Payment Methods", "School", "FeePaymentMethod"},
                          {"Notices", "Notices", "Index"}}));
    menu.push_back(group("Payroll", "fas fa-users",
                         {{"Employee Register", "Payroll", "EmployeeRegister"},
                          {"New Employee", "Payroll", "EmployeeCreation"},
                          {"Designations", "Payroll", "Designation"},
                          {"Pay Heads", "Payroll", "PayHead"},
                          {"Salary Packages", "Payroll", "SalaryPackageRegister"},
                          {"New Salary Package", "Payroll", "SalaryPackageCreation"},
                          {"Monthly Salary Setting", "Payroll", "MonthlySalarySetting"},
                          {"Monthly Salary Register", "Payroll", "MonthlySalaryRegister"},
                          {"Bonus and Deduction", "Payroll", "BonusDeduction"},
                          {"Salary Payment", "Payroll", "SalaryPayment"},
                          {"Salary Payment Register", "Payroll", "SalaryPaymentRegister"},
                          {"Pay Slips", "Payroll", "PaySlips"},
                          {"Rating Master", "Payroll", "RatingMasterEntry"},
                          {"Rating Entry", "Payroll", "RatingEntry"}}));
    // The icon class uses the prefix fab, Font Awesome's brand set, where the other entries use
    // fas. Prefix and icon name go together, so changing one alone can leave no matching glyph.
    menu.push_back(group("Accounts", "fab fa-stripe-s",
                         {{"Chart of Accounts", "AccountGroup", "ChartOfAccounts"},
                          {"Account Groups", "AccountGroup", "AccountGroup"},
                          {"Account Ledgers", "AccountGroup", "AccountLedger"},
                          {"Payment Register", "Accounts", "PaymentRegister"},
                          {"Receipt Register", "Accounts", "ReceiptRegister"},
                          {"Journal Register", "Accounts", "JournalRegister"},
                          {"Expense Register", "Accounts", "ExpenseRegister"},
                          {"Bank Reconciliation", "Accounts", "BankReconciliation"},
                          {"Budgets", "Budget", "Index"},
                          {"Budget Variance", "Budget", "BudgetVariance"}}));
    // Labels repeat across the tree: Attendance is also a group and a Hostel page, Date Sheet is
    // also under Exams and Complaints under Homework. Code that looks up a page should use the
    // controller and action, which are unique as a pair in these tables.
    menu.push_back(group("Messages", "fas fa-comment-dots",
                         {{"Message by Student", "Message", "SendMessageByStudentName"},
                          {"Attendance", "Message", "SendAttendence"},
                          {"Date Sheet", "Message", "SendDateSheet"},
                          {"Issued Fee", "Message", "SendMessageIssuedFee"},
                          {"Received Fee", "Message", "SendReceiveFee"},
                          {"Result", "Message", "SentResult"},
                          {"Staff", "Message", "SendMessageToStaff"},
                          {"Public", "Message", "SentPublicMessage"},
                          {"Complaints", "Message", "SentComplaints"},
                          {"Subscriptions", "Message", "MessageSubscribtion"},
                          {"Sent History", "Message", "SentHistory"}}));
    menu.push_back(group("Hostel", "fas fa-building",
                         {{"Hostels", "Hostel", "Index"},
                          {"Rooms", "Hostel", "HostelRoom"},
                          {"Admissions", "Hostel", "HostelAdmission"},
                          {"Attendance", "Hostel", "HostelAttendance"},
                          {"Visitors", "Hostel", "HostelVisitor"}}));
    menu.push_back(group("Library", "fas fa-book-open",
                         {{"Library", "Library", "Index"},
                          {"Book List", "Library", "BookList"},
                          {"Books Record", "Library", "BooksRecord"},
                          {"Issued to Students", "Library", "BooksIssued"},
                          {"Issued to Staff", "Library", "BooksIssuedToStaff"}}));
    menu.push_back(group("Visitors", "fas fa-globe",
                         {{"Visitors", "Visitor", "Index"}, {"New Visitor", "Visitor", "Create"}}));
    // StudentReports and FeeReports are used in two roles: as actions of the Reports controller
    // and as controllers of their own, for Student Phone List and Dues Statement. Reports with
    // FeeReports and FeeReports with DuesStatement are therefore different pages.
    menu.push_back(group("Reports", "fas fa-align-justify",
                         {{"Admin Reports", "Reports", "AdminReports"},
                          {"Student Reports", "Reports", "StudentReports"},
                          {"Fee Reports", "Reports", "FeeReports"},
                          {"Exam Reports", "Reports", "ExamReports"},
                          {"Attendance Reports", "Reports", "AttendanceReports"},
                          {"Payroll Reports", "Reports", "PayrollReports"},
                          {"Accounts Reports", "Reports", "AccountsReport"},
                          {"Hostel Reports", "Reports", "HostelReports"},
                          {"Dues Statement", "FeeReports", "DuesStatement"},
                          {"Student Phone List", "StudentReports", "PhoneList"},
                          {"Report Designer", "Reports", "ReportDesigner"}}));
    menu.push_back(group("Settings", "fas fa-user-cog",
                         {{"Configuration", "ApplicationConfiguration", "Create"},
                          {"Academic Sessions", "ApplicationConfiguration", "NewAcademicSession"},
                          {"School", "School", "EditSchool"},
                          {"Campuses", "School", "CreateCampus"},
                          {"Approve Application", "School", "ApproveApp"},
                          {"Upload Data", "UploadData", "Index"}}));
    menu.push_back(group("Users", "fas fa-user",
                         {{"Users", "Users", "Index"},
                          {"Roles", "Users", "RoleList"},
                          {"Privileges", "Users", "Authentications"},
                          {"Portal Access", "PortalAccess", "Index"}}));
    return menu;
}

}  // namespace zorvane::demo
