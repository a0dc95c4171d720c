// Reports: the catalogue of report groups with their criteria, the criteria's choice lists
// and lookups, report designs, table results, rendered documents and the designer link.
#include "record_store.h"
#include "roster.h"

#include <QDate>
#include <QUrl>

#include <cmath>

namespace zorvane::demo {

namespace {

// Every criterion carries the full set of members, with null, false or an empty list where nothing
// is asked for. extra is merged last and so wins over the defaults: {{"all", true}} changes "all"
// and leaves the others as they are.
Json filter(const char* name, const char* type, const char* label, Json extra = Json::object())
{
    Json f{{"name", name}, {"type", type}, {"label", label}, {"default", nullptr}, {"required", false}, {"all", false},
           {"list", nullptr}, {"local", false}, {"options", Json::array()}, {"enabledBy", nullptr}, {"hint", nullptr}};
    f.update(extra);
    return f;
}

// As in filter, extra overrides the defaults, for example {{"hasTemplates", true}}. The serial
// counter lives on between calls and catalog() builds its reports anew each time, so serialNo goes
// on counting; the key is what identifies a report.
Json report(const char* group, const char* key, const char* title, const char* kind, Json filters, Json extra = Json::object())
{
    static int serial = 0;
    Json r{{"key", key}, {"title", title}, {"kind", kind}, {"hasTemplates", false}, {"note", nullptr}, {"alias", nullptr},
           {"filters", filters}, {"group", group}, {"reportTitle", title}, {"serialNo", ++serial}};
    r.update(extra);
    return r;
}

// The catalogue as the school's server names it: the group ids the menu links to
// ("/reports/group/feereports") and the report keys of its single-report links
// ("FeeReports/DuesStatement"). Every group holds reports that run: tables ("grid") and
// documents shown as PDF ("rdlc"), and one report each of the kinds "alias" and "none".
Json catalog()
{
    // The campus of the criteria; left empty, the report runs for the campus of the request.
    const Json campus = filter("campusId", "campus", "Campus");
    // "enabledBy" names another criterion of the same report. Here it makes a chain, campus to
    // class to section, so a report that offers the section also has to list klass and campus.
    const Json klass = filter("classId", "class", "Class", {{"all", true}, {"enabledBy", "campusId"}});
    const Json section = filter("sectionId", "section", "Section", {{"all", true}, {"enabledBy", "classId"}});
    const Json month = filter("month", "month", "Month", {{"default", "thismonth"}, {"required", true}});
    const Json exam = filter("examId", "exam", "Exam", {{"all", true}});
    const Json fromToday = filter("fromDate", "date", "From", {{"default", "today"}});
    const Json toToday = filter("toDate", "date", "To", {{"default", "today"}});
    // The group id is given twice, here and as the first argument of each report inside it, and
    // nothing compares the two; change them together.
    const auto group = [](const char* id, const char* title, Json reports) {
        return Json{{"id", id}, {"title", title}, {"reports", std::move(reports)}};
    };
    // The kind decides what the routes do with a report: reports/run accepts "grid" alone, while
    // reports/export does not look at the kind. A new grid report needs its own branch in
    // gridResult, because a key without one falls through to the employee list there. A criterion
    // that names a "list" needs that list in the answer of reports/lists, as "feeHeads" has.
    return Json::array({
        group("adminreports", "Admin Reports",
              Json::array({report("adminreports", "AdminReports/DailyCashReport", "Daily Cash Report", "grid",
                                  Json::array({campus, fromToday, toToday,
                                               filter("onlyCash", "bool", "Cash only", {{"local", true}})})),
                           report("adminreports", "AdminReports/IncomeMap", "Income Map", "rdlc",
                                  Json::array({campus, month}))})),
        group("studentreports", "Student Reports",
              Json::array({report("studentreports", "StudentReports/PresentStudentsInformation",
                                  "Present Students Information", "grid",
                                  Json::array({campus, klass, section,
                                               filter("status", "select", "Status",
                                                      {{"options", Json::array({{{"value", "Active"}, {"text", "Active"}},
                                                                                {{"value", "Left"}, {"text", "Left"}}})},
                                                       {"default", "Active"}})})),
                           report("studentreports", "StudentReports/ReportByGender", "Report by Gender", "grid",
                                  Json::array({campus})),
                           report("studentreports", "StudentReports/PhoneList", "Phone List", "grid",
                                  Json::array({campus, klass})),
                           report("studentreports", "StudentReports/IDCard", "ID Card", "rdlc",
                                  Json::array({campus, klass, section}), {{"hasTemplates", true}}),
                           report("studentreports", "StudentReports/LeavingCertificate", "Leaving Certificate", "rdlc",
                                  Json::array({filter("regNo", "text", "Registration No.",
                                                      {{"required", true}, {"default", "GVS-2041"},
                                                       {"hint", "For example GVS-2041"}})})),
                           // The register is the information list under another name.
                           report("studentreports", "StudentReports/StudentRegister", "Student Register", "alias",
                                  Json::array(), {{"alias", "StudentReports/PresentStudentsInformation"}})})),
        group("feereports", "Fee Reports",
              Json::array({report("feereports", "FeeReports/DuesStatement", "Dues Statement", "grid",
                                  Json::array({campus, klass, month,
                                               filter("feeHeadId", "select", "Fee head", {{"list", "feeHeads"}, {"all", true}})})),
                           report("feereports", "FeeReports/ReceivedFeeByUsers", "Received Fee by Users", "grid",
                                  Json::array({campus, fromToday, toToday})),
                           report("feereports", "FeeReports/FeeSlip", "Fee Slip", "rdlc", Json::array({campus, klass, month}),
                                  {{"hasTemplates", true}})})),
        group("examreports", "Exam Reports",
              Json::array({report("examreports", "ExamsReport/ResultSummary", "Result Summary", "grid",
                                  Json::array({campus, klass, exam})),
                           report("examreports", "ExamsReport/MarkSheet", "Mark Sheet", "rdlc",
                                  Json::array({campus, klass, section, exam})),
                           report("examreports", "ExamsReport/DateSheet", "Date Sheet", "rdlc", Json::array({campus, exam}))})),
        group("attendancereports", "Attendance Reports",
              Json::array({report("attendancereports", "AttendanceReport/MonthlyAttendanceRegister",
                                  "Monthly Attendance Register: All Classes", "grid",
                                  Json::array({campus, filter("session", "session", "Session", {{"required", true}}),
                                               filter("at", "time", "Marked after"),
                                               filter("view", "radio", "View",
                                                      {{"options", Json::array({{{"value", "daily"}, {"text", "Daily"}},
                                                                                {{"value", "monthly"}, {"text", "Monthly"}}})},
                                                       {"default", "daily"}})})),
                           report("attendancereports", "AttendanceReport/AttendanceSheetByClass",
                                  "Attendance Sheet by Class", "rdlc", Json::array({campus, klass, section, month}))})),
        group("payrollreports", "Payroll Reports",
              Json::array({report("payrollreports", "PayrollReports/AllEmployeeList", "All Employee List", "grid",
                                  Json::array({campus})),
                           report("payrollreports", "PayrollReports/MonthlySalary", "Monthly Salary", "rdlc",
                                  Json::array({campus, month})),
                           report("payrollreports", "PayrollReports/EmployeeCard", "Employee Card", "rdlc",
                                  Json::array({campus, filter("employeeId", "employee", "Employee", {{"all", true}})}))})),
        group("accountsreport", "Accounts Reports",
              Json::array({report("accountsreport", "AccountsReport/ChartOfAccount", "Chart of Account", "grid", Json::array()),
                           report("accountsreport", "AccountsReport/TrialBalance", "Trial Balance", "rdlc",
                                  Json::array({filter("toDate", "date", "As on", {{"default", "today"}})})),
                           report("accountsreport", "AccountsReport/CashFlow", "Cash Flow", "none", Json::array(),
                                  {{"note", "The cash flow is printed from the accounts register pages."}})})),
        group("hostelreports", "Hostel Reports",
              Json::array({report("hostelreports", "HostelReports/VistorRecord", "Visitor Record", "grid",
                                  Json::array({filter("fromDate", "date", "From:", {{"required", true}, {"default", "thismonth"}}),
                                               filter("toDate", "date", "To:", {{"default", "today"}}),
                                               filter("withPhone", "bool", "Show phone numbers"),
                                               filter("minutes", "number", "Longer than (minutes)",
                                                      {{"enabledBy", "withPhone"}})})),
                           report("hostelreports", "HostelReports/RoomRecord", "Room Record", "grid", Json::array()),
                           report("hostelreports", "HostelReports/AdmissionRecord", "Admission Record", "rdlc",
                                  Json::array({campus}))})),
    });
}

// The report of that key; keys are matched without regard to letter case, as the client does.
std::optional<Json> reportByKey(const std::string& key)
{
    // The match is returned as a copy, since the catalogue it comes from is built for this call
    // and gone after it. "feereports/duesstatement" finds "FeeReports/DuesStatement", and the copy
    // carries the catalogue's spelling, which later exact comparisons depend on. An empty key
    // matches nothing.
    const QString wanted = QString::fromStdString(key);
    for (const Json& group : catalog())
        for (const Json& r : group["reports"])
            if (QString::fromStdString(r["key"].get<std::string>()).compare(wanted, Qt::CaseInsensitive) == 0)
                return r;
    return std::nullopt;
}


// Fields are numbered by position: {"Code", "Name"} gives c0 and c1. The rows in gridResult are
// plain arrays in the same order, so a header that is added or moved needs the same change in the
// cells of each row.
Json columns(std::initializer_list<const char*> headers)
{
    Json list = Json::array();
    int i = 0;
    for (const char* h : headers) {
        // Appended rather than "c" + ...: GCC 12 at -O2 warns falsely (-Wrestrict) on the latter.
        std::string field = "c";
        field += std::to_string(i++);
        list.push_back({{"field", field}, {"header", h}});
    }
    return list;
}

// Reads an id criterion that may come as a number or as text. Of a text only a whole number above
// 0 counts: "3" gives 3, while "", "abc" and the "-1" of the lookups' All choice give none, which
// gridResult takes as no restriction. filters has to be a JSON object, which reports/run sees to
// before it calls gridResult.
std::optional<qint64> filterId(const Json& filters, const char* key)
{
    const Json value = filters.value(key, Json());
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_string()) {
        bool ok = false;
        const qint64 id = QString::fromStdString(value.get<std::string>()).toLongLong(&ok);
        if (ok && id > 0)
            return id;
    }
    return std::nullopt;
}

// Picks the table by an exact, case-sensitive comparison, so key must be in the catalogue's
// spelling, as reportByKey returns it. Each branch returns the same five members: title, serialNo,
// truncated, columns and rows. Of the criteria, classId, sectionId, status and withPhone are read
// here; dates, months and exams do not change the rows.
Json gridResult(const std::string& key, const Json& filters, qint64 campusId)
{
    const auto wantedClass = filterId(filters, "classId");
    const auto wantedSection = filterId(filters, "sectionId");
    // The two reports share one walk over the students and differ in the status rule, the cells
    // and the headers, which fees switches between.
    if (key == "StudentReports/PresentStudentsInformation" || key == "FeeReports/DuesStatement") {
        const bool fees = key == "FeeReports/DuesStatement";
        const std::string status = filters.value("status", std::string("Active"));
        Json rows = Json::array();
        for (const DemoStudent& s : studentList()) {
            const DemoClassSection* cs = classSection(s.classSectionId);
            // The null check comes first because the other tests read through cs. An absent class
            // or section criterion lets all of them pass. The last test compares two flags: the
            // information list with status "Left" keeps expelled students only, any other status
            // keeps the rest, and the dues never show an expelled student.
            if (!cs || cs->campusId != campusId || (wantedClass && *wantedClass != cs->classId)
                || (wantedSection && *wantedSection != cs->sectionId) || s.expelled != (!fees && status == "Left"))
                continue;
            const std::string klass = (className(cs->classId) + u' ' + sectionName(cs->sectionId)).toStdString();
            // The dues are made up from the class id, so that they differ by class yet stay the
            // same from run to run: class id 3 gives 9500 + 3 * 500 = 11000. The null fills the
            // "Last paid" column. Both kinds of row have five cells, matching the five headers
            // chosen below.
            if (fees)
                rows.push_back(Json::array({s.registrationNo, s.name, klass, 9500.0 + cs->classId * 500.0, nullptr}));
            else
                rows.push_back(Json::array({s.registrationNo, s.name, s.fatherName, klass, s.mobile}));
        }
        return Json{{"title", fees ? "Dues Statement" : "Present Students Information"},
                    {"serialNo", true},
                    {"truncated", false},
                    {"columns", fees ? columns({"Reg. No.", "Name", "Class", "Dues", "Last paid"})
                                     : columns({"Reg. No.", "Name", "Father", "Class", "Mobile"})},
                    {"rows", rows}};
    }
    // The same walk as above without a section or status criterion: current students of the
    // campus, narrowed by class if one is given.
    if (key == "StudentReports/PhoneList") {
        Json rows = Json::array();
        for (const DemoStudent& s : studentList()) {
            const DemoClassSection* cs = classSection(s.classSectionId);
            if (!cs || cs->campusId != campusId || (wantedClass && *wantedClass != cs->classId) || s.expelled)
                continue;
            rows.push_back(Json::array({s.registrationNo, s.name, s.fatherName, s.mobile}));
        }
        return Json{{"title", "Phone List"},
                    {"serialNo", true},
                    {"truncated", false},
                    {"columns", columns({"Reg. No.", "Name", "Father", "Mobile"})},
                    {"rows", rows}};
    }
    if (key == "ExamsReport/ResultSummary") {
        Json rows = Json::array();
        int n = 0;
        for (const DemoStudent& s : studentList()) {
            const DemoClassSection* cs = classSection(s.classSectionId);
            if (!cs || cs->campusId != campusId || (wantedClass && *wantedClass != cs->classId) || s.expelled)
                continue;
            // The marks go down in steps of 37 and start again after five students: 610, 573, 536,
            // 499, 462, 610. n counts only students that passed the filter, so the first row has
            // 610 whatever class is chosen. The percentage is rounded to one decimal: 610 * 1000 /
            // 700 is 871.4, rounded 871, divided by 10 gives 87.1.
            const int obtained = 610 - 37 * (n++ % 5);
            rows.push_back(Json::array({s.registrationNo, s.name, (className(cs->classId) + u' ' + sectionName(cs->sectionId)).toStdString(),
                                        700, obtained, std::round(obtained * 1000.0 / 700.0) / 10.0}));
        }
        return Json{{"title", "Result Summary"},
                    {"serialNo", true},
                    {"truncated", false},
                    {"columns", columns({"Reg. No.", "Name", "Class", "Total", "Obtained", "Percent"})},
                    {"rows", rows}};
    }
    // A fixed table, the same for every campus. serialNo is false here, unlike in most of the
    // other tables; the accounts have their own codes in the first column.
    if (key == "AccountsReport/ChartOfAccount")
        return Json{{"title", "Chart of Account"},
                    {"serialNo", false},
                    {"truncated", false},
                    {"columns", columns({"Code", "Account", "Group", "Type"})},
                    {"rows", Json::array({Json::array({"1001", "Cash in Hand", "Current Assets", "Dr"}),
                                          Json::array({"1002", "Bank Alfalah", "Current Assets", "Dr"}),
                                          Json::array({"3001", "Tuition Fee Income", "Income", "Cr"}),
                                          Json::array({"4001", "Salaries", "Expenses", "Dr"}),
                                          Json::array({"4002", "Utilities", "Expenses", "Dr"})})}};
    if (key == "HostelReports/RoomRecord")
        return Json{{"title", "Room Record"},
                    {"serialNo", true},
                    {"truncated", false},
                    {"columns", columns({"Hostel", "Room", "Beds", "Occupied"})},
                    {"rows", Json::array({Json::array({"Boys Hostel", "B-101", 4, 3}), Json::array({"Boys Hostel", "B-102", 4, 4}),
                                          Json::array({"Girls Hostel", "G-201", 3, 2})})}};
    if (key == "StudentReports/ReportByGender") {
        Json rows = Json::array();
        // One row for each class section of the campus, also for a section without students, which
        // shows 0, 0 and 0.
        for (const DemoClassSection& cs : classSections()) {
            if (cs.campusId != campusId)
                continue;
            int boys = 0;
            int girls = 0;
            // The conditional yields one of the two counters itself, not a copy, so ++ raises that
            // counter. Only the exact text "Male" goes to boys; any other value goes to girls. The
            // total is their sum, so it always agrees with the two columns.
            for (const DemoStudent& s : studentList())
                if (s.classSectionId == cs.id && !s.expelled)
                    ++(qstrcmp(s.gender, "Male") == 0 ? boys : girls);
            rows.push_back(Json::array({(className(cs.classId) + u' ' + sectionName(cs.sectionId)).toStdString(), boys, girls,
                                        boys + girls}));
        }
        return Json{{"title", "Report by Gender"},
                    {"serialNo", false},
                    {"truncated", false},
                    {"columns", columns({"Class", "Boys", "Girls", "Total"})},
                    {"rows", rows}};
    }
    if (key == "HostelReports/VistorRecord") {
        // 51 visits: one full page of 50 and a second page of one.
        const bool phones = filters.value("withPhone", std::string()) == "true";
        // The phone criterion arrives as the text "true", not as a JSON boolean. Without it the
        // Phone column stays and its cells are null, so each row keeps four cells for the four
        // headers.
        Json rows = Json::array();
        const QStringList names{QStringLiteral("Ayesha Khan"), QStringLiteral("Bilal Ahmed"), QStringLiteral("Sana Tariq"),
                                QStringLiteral("Usman Raza"), QStringLiteral("Hina Javed"), QStringLiteral("Kamran Aslam")};
        // Everything is derived from i, so the rows are the same on each run: passes go from
        // V-1001 to V-1051, names repeat after six rows and purposes after three. For i = 50 that
        // gives name index 2, "Fee deposit" and, if asked for, the phone number 0300-5510050.
        for (int i = 0; i < 51; ++i)
            rows.push_back(Json::array({QStringLiteral("V-%1").arg(1001 + i).toStdString(), names.at(i % names.size()).toStdString(),
                                        i % 3 == 0 ? "Parent meeting" : i % 3 == 1 ? "Admission enquiry" : "Fee deposit",
                                        phones ? Json(QStringLiteral("0300-55%1").arg(10000 + i).toStdString()) : Json(nullptr)}));
        return Json{{"title", "Visitor Record"},
                    {"serialNo", true},
                    {"truncated", false},
                    {"columns", columns({"Pass", "Visitor", "Purpose", "Phone"})},
                    {"rows", rows}};
    }
    if (key == "AttendanceReport/MonthlyAttendanceRegister") {
        // The server keeps only the first rows of a long register.
        Json rows = Json::array();
        for (const DemoStudent& s : studentList()) {
            // The limit is on rows collected, not on students looked at, so students of other
            // campuses do not use up the 20 places.
            if (rows.size() >= 20)
                break;
            const DemoClassSection* cs = classSection(s.classSectionId);
            if (cs && cs->campusId == campusId)
                rows.push_back(Json::array({s.registrationNo, s.name, "P", "P", "A", "P", "L"}));
        }
        return Json{{"title", "Attendance Register"},
                    {"serialNo", true},
                    {"truncated", true},
                    {"columns", columns({"Reg. No.", "Name", "Mon", "Tue", "Wed", "Thu", "Fri"})},
                    {"rows", rows}};
    }
    // Two reports share these fixed rows and headers; only the title depends on the key. Campus
    // and dates have no effect on them.
    if (key == "AdminReports/DailyCashReport" || key == "FeeReports/ReceivedFeeByUsers")
        return Json{{"title", key == "AdminReports/DailyCashReport" ? "Daily Cash Report" : "Received Fee by Users"},
                    {"serialNo", true},
                    {"truncated", false},
                    {"columns", columns({"Receipt", "Reg. No.", "Name", "Method", "Amount"})},
                    {"rows", Json::array({Json::array({"R-5521", "GVS-1877", "Fatima Noor", "Cash", 12500.0}),
                                          Json::array({"R-5522", "GVS-1790", "Hamza Ali", "Cash", 15250.5})})}};
    // No key is tested any more: this is the answer for "PayrollReports/AllEmployeeList", the one
    // grid report of the catalogue without a branch above. The code pads the id to three digits,
    // so 7 becomes EMP-007 and 1234 stays EMP-1234.
    Json staffRows = Json::array();
    for (const DemoStaff& s : staffList())
        if (s.campusId == campusId)
            staffRows.push_back(Json::array({QStringLiteral("EMP-%1").arg(s.id, 3, 10, QLatin1Char('0')).toStdString(), s.name,
                                             s.designation}));
    return Json{{"title", "All Employee List"},
                {"serialNo", true},
                {"truncated", false},
                {"columns", columns({"Code", "Name", "Designation"})},
                {"rows", staffRows}};
}

// Prepares a text for a PDF literal string, which is delimited by round brackets. Brackets and
// backslashes get a backslash in front, as an unbalanced bracket would end or extend the string:
// "A(b" becomes "A\(b". Characters beyond ASCII become '?', which keeps one byte for each UTF-16
// unit.
QByteArray pdfText(const QString& text)
{
    QByteArray out;
    for (const QChar c : text) {
        const char ch = c.unicode() < 128 ? char(c.unicode()) : '?';
        if (ch == '(' || ch == ')' || ch == '\\')
            out += '\\';
        out += ch;
    }
    return out;
}

// A one-page PDF with the given lines of text.
QByteArray pdfOf(const QStringList& lines)
{
    QByteArray content = "BT /F1 12 Tf 56 780 Td 16 TL\n";
    for (const QString& line : lines)
        content += "(" + pdfText(line) + ") Tj T*\n";
    content += "ET\n";
    // The position in this list is the object number: the first entry is object 1, and references
    // such as "2 0 R" and "5 0 R" count on that order. An entry put in between would shift the
    // numbers after it. /Length is the byte count of content, so content must be complete before
    // this point.
    const QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // The offset is taken before the object is appended, as the cross-reference table has to
        // point at the first byte of "1 0 obj". The first one is 9, the length of the header line
        // with its line break.
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    // Where the table itself begins; startxref repeats this number at the end of the file, from
    // where a reader finds the table.
    const qsizetype xref = pdf.size();
    // The table has one entry more than there are objects, because entry 0 is the head of the free
    // list: 5 objects give "0 6". Each entry must be exactly 20 bytes, so the zero padding to ten
    // digits and the blank before the line break have to stay. Offset 9 is written as 0000000009.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// Marks the row whose id equals selected. The default 0 marks none as long as no row has the id 0.
Json lookupItems(const QList<std::pair<int, QString>>& rows, qint64 selected = 0)
{
    Json items = Json::array();
    for (const auto& [id, text] : rows)
        items.push_back({{"id", id}, {"text", text.toStdString()}, {"selected", id == selected}});
    return items;
}

}  // namespace

// Registers the routes on the school's server. reports/run and reports/export both look the report
// up with reportByKey before anything else is done with it. The report-link handler keeps a
// reference to school, so school must live as long as its handlers are called.
void installReports(DemoSchool& school)
{
    school.onAdmin("GET", "reports/catalog", [](const RecordedRequest&) { return ok(Json{{"groups", catalog()}}); });
    school.onAdmin("GET", "reports/lists", [](const RecordedRequest& request) {
        Json lists = Json::object();
        // The member name "feeHeads" is the one that the feeHeadId criterion of the dues statement
        // gives as its "list". Other keys, or none, are answered with an empty object and not with
        // an error.
        if (request.queryValue("key").value_or(QString()).compare(QStringLiteral("FeeReports/DuesStatement"),
                                                                  Qt::CaseInsensitive) == 0)
            lists["feeHeads"] = Json::array({{{"value", 1}, {"text", "Tuition Fee"}},
                                             {{"value", 2}, {"text", "Transport Fee"}},
                                             {{"value", 3}, {"text", "Computer Lab Fee"}}});
        return ok(Json{{"lists", lists}});
    });
    onAdminUnder(school, "GET", "reports/lookups", [](const RecordedRequest& request) {
        // The kind of lookup is the last path segment, "classes" in reports/lookups/classes, which
        // is why the route is registered for a whole prefix.
        const QByteArray kind = request.rawPath.mid(request.rawPath.lastIndexOf('/') + 1);
        // Without a campusId the campus stays empty, and classes, sections and employees are then
        // listed for every campus.
        const auto campus = queryId(request, "campusId");
        const qint64 classId = queryId(request, "classId").value_or(0);
        QList<std::pair<int, QString>> rows;
        qint64 selected = 0;
        if (kind == "campuses") {
            for (const Campus& c : campuses())
                rows.append({c.id, QString::fromUtf8(c.name)});
            selected = campus.value_or(0);
        } else if (kind == "sessions") {
            for (const DemoSession& s : sessions()) {
                rows.append({s.id, QStringLiteral("%1 to %2").arg(QLatin1String(s.from), QLatin1String(s.to))});
                if (s.current)
                    selected = s.id;
            }
        } else if (kind == "classes") {
            // Going through classList() on the outside keeps its order and lists a class once,
            // however many sections it has: the break stops at the first section that fits. A
            // class with no section in the asked campus is left out.
            for (const DemoClass& c : classList())
                for (const DemoClassSection& cs : classSections())
                    if (cs.classId == c.id && (!campus || cs.campusId == *campus)) {
                        rows.append({c.id, QString::fromUtf8(c.name)});
                        break;
                    }
        } else if (kind == "sections") {
            // The id given out is sectionId, the number gridResult compares with the sectionId
            // criterion, and not the id of the class section itself.
            for (const DemoClassSection& cs : classSections())
                if (cs.classId == classId && (!campus || cs.campusId == *campus))
                    rows.append({cs.sectionId, sectionName(cs.sectionId)});
        } else if (kind == "subjects") {
            for (const DemoSubject& s : subjects())
                rows.append({s.id, QString::fromUtf8(s.name)});
        } else if (kind == "exams") {
            rows = {{1, QStringLiteral("First Term")}, {2, QStringLiteral("Mid Term")}, {3, QStringLiteral("Final Term")}};
        } else if (kind == "employees") {
            for (const DemoStaff& s : staffList())
                if (!campus || s.campusId == *campus)
                    rows.append({s.id, QString::fromUtf8(s.name)});
        } else {
            return DemoSchool::error(404, QStringLiteral("Unknown lookup."));
        }
        // This applies to each known kind; an unknown one has already returned 404. The row goes
        // first with the id -1, and when that comes back as the text "-1", filterId reads it as no
        // restriction.
        if (request.queryValue("all") == QStringLiteral("true"))
            rows.prepend({-1, QStringLiteral("All")});
        return ok(Json{{"items", lookupItems(rows, selected)}});
    });
    school.onAdmin("GET", "reports/templates", [](const RecordedRequest& request) {
        // The key is lowered before the comparison, so the literals below must be in lower case to
        // match. They are the two reports the catalogue marks with "hasTemplates"; other keys get
        // an empty list.
        const QString key = request.queryValue("key").value_or(QString()).toLower();
        if (key == QLatin1String("feereports/feeslip"))
            return ok(Json{{"items", Json::array({{{"path", "/Reports/FeeCard.rdlc"}, {"name", "Standard"}},
                                                  {{"path", "/Reports/FeeCardBank.rdlc"}, {"name", "With bank copy"}}})}});
        if (key == QLatin1String("studentreports/idcard"))
            return ok(Json{{"items", Json::array({{{"path", "/Reports/IDCard.rdlc"}, {"name", "Standard"}},
                                                  {{"path", "/Reports/IDCardPortrait.rdlc"}, {"name", "Portrait"}}})}});
        return ok(Json{{"items", Json::array()}});
    });
    school.onAdmin("POST", "reports/run", [](const RecordedRequest& request) {
        const auto body = bodyObject(request);
        if (!body)
            return badBody();
        // A body without a key searches for the empty text, finds nothing and ends in the 404
        // below.
        const auto r = reportByKey(body->value("key", std::string()));
        if (!r)
            return DemoSchool::error(404, QStringLiteral("There is no such report."));
        if ((*r)["kind"] != "grid")
            return DemoSchool::error(400, QStringLiteral("This report is a document; open it as a file instead."));
        const Json filters = body->value("filters", Json::object());
        // The first required criterion that is absent or null, in catalogue order, is reported
        // under its own name: the attendance register without "session" answers 422 with an error
        // for "session". campusId is left out of the check, because the campus is read from the
        // body's own "campusId" below.
        for (const Json& f : (*r)["filters"])
            if (f.value("required", false) && f["name"] != "campusId" && filters.value(f["name"].get<std::string>(), Json()).is_null())
                return fieldError(QString::fromStdString(f["name"].get<std::string>()), QStringLiteral("This criterion is required."));
        // The key is taken from the catalogue entry and not from the request, since gridResult
        // compares exactly while the request may use other letter case. A missing campusId becomes
        // 0.
        return ok(gridResult((*r)["key"].get<std::string>(), filters.is_object() ? filters : Json::object(),
                             body->value("campusId", qint64(0))));
    });
    school.onAdmin("POST", "reports/export", [](const RecordedRequest& request) {
        const auto body = bodyObject(request);
        if (!body)
            return badBody();
        const auto r = reportByKey(body->value("key", std::string()));
        if (!r)
            return DemoSchool::error(404, QStringLiteral("There is no such report."));
        // The registration number is checked before the format, so an unknown number gets the 422
        // whichever format is asked for. The check needs a text value; a missing or null regNo
        // goes on to the document.
        const Json filters = body->value("filters", Json::object());
        // The server answers this check with its whole list of messages.
        if ((*r)["key"] == "StudentReports/LeavingCertificate" && filters.is_object() && filters.value("regNo", Json()).is_string()
            && !studentByRegNo(QString::fromStdString(filters.value("regNo", std::string()))))
            return FakeReply::json(422, Json{{"errors", {{"regNo", Json::array({"No student has this registration number.",
                                                                                 "Check the number on the admission slip."})}}}});
        // A missing format becomes the empty text and ends in the "Unknown file format." reply,
        // like any other value that is not xlsx, docx or pdf.
        const std::string format = body->value("format", std::string());
        if (format == "xlsx" || format == "docx") {
            // Stand-in bytes of the file: an archive of one text, as the demo renders no office
            // documents.
            const QByteArray text = "Zorvane demo " + QByteArray::fromStdString(format) + " export of "
                + QByteArray::fromStdString((*r)["title"].get<std::string>()) + "\n";
            return FakeReply::bytes(200, fake::storedZip("export.txt", text), "application/octet-stream");
        }
        if (format != "pdf")
            return DemoSchool::error(400, QStringLiteral("Unknown file format."));
        // The empty last entry makes a blank line between the heading and the lines added below.
        // The current date is part of the text, so the bytes of the file change from day to day
        // and cannot be compared with a stored copy.
        QStringList lines{QString::fromLatin1(schoolName), QString::fromStdString((*r)["title"].get<std::string>()),
                          QStringLiteral("Printed on %1").arg(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))), QString()};
        if (body->contains("template"))
            lines << QStringLiteral("Design: %1").arg(QString::fromStdString(body->value("template", std::string())));
        // Each criterion is printed as sent: the text "thismonth" gives "month: thismonth", the
        // number 3 gives "classId: 3" and null gives "null". Name and value are passed in one arg
        // call, so a "%2" inside the name is not taken for a placeholder.
        if (filters.is_object())
            for (const auto& [name, value] : filters.items())
                lines << QStringLiteral("%1: %2").arg(QString::fromStdString(name),
                                                      QString::fromStdString(value.is_string() ? value.get<std::string>() : value.dump()));
        return FakeReply::bytes(200, pdfOf(lines), "application/pdf");
    });
    // The link leads to a page the demo serves itself, on the address the client reached it by.
    school.onAdmin("GET", "report-link", [&school](const RecordedRequest& request) {
        // The base address supplies the scheme, and host and port are replaced by the Host header
        // if there is one. A client that reached the demo under another name or port thus gets a
        // link that works from its side.
        QUrl url = school.server().baseUrl();
        const QByteArray host = request.header("Host");
        if (!host.isEmpty())
            url.setAuthority(QString::fromLatin1(host));
        QString path = request.queryValue("path").value_or(QString());
        if (!path.startsWith(QLatin1String("/Reports/")))  // the only pages the demo serves
            path = QStringLiteral("/Reports/ReportDesigner");
        url.setPath(path);
        // Signed in as the office user, whose name holds a blank: the link keeps it as "%20".
        url.setQuery(QStringLiteral("campusId=%1&user=School%20Admin").arg(queryId(request, "campusId").value_or(0)));
        // FullyEncoded keeps the blank of the user name as "%20" in the text of the link; the
        // default formatting of QUrl could show it decoded.
        return ok(Json{{"url", url.toString(QUrl::FullyEncoded).toStdString()}});
    });
    // Registered on the server directly, as the path lies outside the admin prefix. It answers
    // every path below /Reports/, including the template paths, with the same page, and does not
    // go through the isSignedIn check of onAdminUnder.
    school.server().onPrefix("GET", "/Reports/", [](const RecordedRequest& request) {
        // The path comes from the request, so toHtmlEscaped turns its special characters into
        // entities and the page shows it as plain text.
        const QByteArray page =
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Report designer</title></head><body>"
            "<h1>Report designer</h1><p>" + QByteArray(schoolName) + " is a demo school: it has no report designs to edit. "
            "A school's own server opens its web report designer here, signed in as you.</p><p>Page: "
            + QString::fromUtf8(request.rawPath).toHtmlEscaped().toUtf8() + "</p></body></html>";
        return FakeReply::text(200, page, "text/html; charset=utf-8");
    });
}

}  // namespace zorvane::demo
