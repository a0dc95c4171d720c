// The dashboard figures and the dashboard's lower part, per campus or for the whole school.
#include "demo_school.h"

#include <QDate>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace zorvane::demo {

namespace {

struct CampusFigures {
    int campusId;
    int students;
    int attendanceMarkedToday;
    int presentToday;
    int employees;
    int parents;
    int newAdmissions;
    int staffMarkedToday;
    int staffPresentToday;
    int staffAbsentToday;
    double feesDue;
    double collectedThisMonth;
    double invoicedThisMonth;
    double trend[6];  // fees collected in each of the last six months, oldest first
};

const CampusFigures figures[] = {
    {1, 412, 398, 371, 38, 365, 9, 36, 34, 2, 184500.0, 926400.0, 1110900.0,
     {1012300.0, 987650.0, 1043200.0, 995400.0, 1068750.0, 926400.0}},
    {2, 226, 219, 204, 21, 198, 5, 21, 19, 2, 97250.0, 488300.0, 575800.0,
     {541200.0, 522900.0, 560150.0, 533700.0, 571300.0, 488300.0}},
};

struct Admission {
    int campusId;
    const char* name;
    const char* registrationNo;
    const char* className;
    const char* sectionName;
    int daysAgo;
};

const Admission admissions[] = {
    {1, "Ayesha Khan", "GVS-2041", "Grade 3", "A", 1},
    {2, "Omar Farooq", "GVS-2040", "Grade 7", "B", 2},
    {1, "Hira Malik", "GVS-2039", "Nursery", "Blue", 3},
    {1, "Bilal Hussain", "GVS-2038", "Grade 5", "C", 5},
    {2, "Zainab Raza", "GVS-2037", "Grade 1", "A", 8},
};

struct Receipt {
    int campusId;
    const char* name;
    const char* registrationNo;
    const char* method;
    double amount;
};

const Receipt receipts[] = {
    {1, "Fatima Noor", "GVS-1877", "Cash", 12500.0},
    {2, "Daniyal Sheikh", "GVS-1932", "Bank Transfer", 18750.0},
    {1, "Maryam Iqbal", "GVS-1654", "Card", 9800.0},
    {1, "Hamza Ali", "GVS-1790", "Cash", 15250.5},
    {2, "Sana Javed", "GVS-2002", "Online", 11000.0},
};

struct Birthday {
    int campusId;
    const char* name;
    const char* className;
    const char* sectionName;
};

const Birthday birthdays[] = {
    {1, "Ali Raza", "Grade 4", "B"},
    {2, "Noor Fatima", "Grade 2", "A"},
    {1, "Usman Tariq", "Grade 9", "A"},
};

bool inCampus(int campusId, std::optional<int> wanted) { return !wanted || *wanted == campusId; }

Json dashboard(std::optional<int> campus)
{
    CampusFigures total{};
    for (const CampusFigures& f : figures) {
        if (!inCampus(f.campusId, campus))
            continue;
        total.students += f.students;
        total.attendanceMarkedToday += f.attendanceMarkedToday;
        total.presentToday += f.presentToday;
        total.employees += f.employees;
        total.parents += f.parents;
        total.newAdmissions += f.newAdmissions;
        total.staffMarkedToday += f.staffMarkedToday;
        total.staffPresentToday += f.staffPresentToday;
        total.staffAbsentToday += f.staffAbsentToday;
        total.feesDue += f.feesDue;
        total.collectedThisMonth += f.collectedThisMonth;
        total.invoicedThisMonth += f.invoicedThisMonth;
        for (int i = 0; i < 6; ++i)
            total.trend[i] += f.trend[i];
    }
    const double rate = total.invoicedThisMonth > 0
        ? std::round(total.collectedThisMonth / total.invoicedThisMonth * 1000.0) / 10.0
        : 0.0;

    const QDate today = QDate::currentDate();
    Json recentAdmissions = Json::array();
    for (const Admission& a : admissions) {
        if (inCampus(a.campusId, campus)) {
            recentAdmissions.push_back({
                {"name", a.name},
                {"registrationNo", a.registrationNo},
                {"className", a.className},
                {"sectionName", a.sectionName},
                {"admissionDate", today.addDays(-a.daysAgo).toString(Qt::ISODate).toStdString() + "T00:00:00"},
            });
        }
    }
    Json recentReceipts = Json::array();
    for (const Receipt& r : receipts) {
        if (inCampus(r.campusId, campus))
            recentReceipts.push_back({{"name", r.name}, {"registrationNo", r.registrationNo}, {"method", r.method}, {"amount", r.amount}});
    }
    Json birthdayList = Json::array();
    for (const Birthday& b : birthdays) {
        if (inCampus(b.campusId, campus))
            birthdayList.push_back({{"name", b.name}, {"className", b.className}, {"sectionName", b.sectionName}});
    }
    Json labels = Json::array();
    Json data = Json::array();
    for (int i = 0; i < 6; ++i) {
        labels.push_back(QLocale::c().monthName(today.addMonths(i - 5).month(), QLocale::ShortFormat).toStdString());
        data.push_back(total.trend[i]);
    }

    return Json{
        {"students", total.students},
        {"attendanceMarkedToday", total.attendanceMarkedToday},
        {"presentToday", total.presentToday},
        {"feesDue", total.feesDue},
        {"collectedThisMonth", total.collectedThisMonth},
        {"asOf", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString()},
        {"employees", total.employees},
        {"parents", total.parents},
        {"newAdmissions", total.newAdmissions},
        {"staffMarkedToday", total.staffMarkedToday},
        {"staffPresentToday", total.staffPresentToday},
        {"staffAbsentToday", total.staffAbsentToday},
        {"invoicedThisMonth", total.invoicedThisMonth},
        {"collectionRate", rate},
        {"recentAdmissions", recentAdmissions},
        {"recentReceipts", recentReceipts},
        {"birthdays", birthdayList},
        {"feeTrend", {{"labels", labels}, {"data", data}}},
    };
}

// ---- The lower part of the dashboard ("dashboard/widgets") ---------------------------------

struct CampusExtras {
    int campusId;
    int classes;
    int scholarships;
    int studentsOnLeave;
    int staffOnLeave;
    double attendance[14];  // percent per day of the last fortnight, oldest first; Sundays have none
};

const CampusExtras extras[] = {
    {1, 14, 23, 6, 2, {94.1, 92.8, 95.0, 93.6, 91.2, 92.4, 90.4, 93.9, 94.7, 92.0, 95.3, 91.9, 93.2, 93.2}},
    {2, 9, 11, 3, 1, {92.5, 93.4, 91.8, 94.0, 92.9, 90.8, 89.7, 92.2, 93.1, 94.4, 92.6, 93.0, 91.5, 93.2}},
};

struct Strength {
    int campusId;
    const char* className;
    int students;  // one section
};

// One line per section: the dashboard adds the sections of a class up.
const Strength strengths[] = {
    {1, "Nursery", 28}, {1, "Nursery", 26}, {1, "Grade 1", 31}, {1, "Grade 1", 29}, {2, "Grade 1", 27},
    {1, "Grade 2", 33}, {2, "Grade 2", 25}, {1, "Grade 3", 30}, {1, "Grade 3", 27}, {1, "Grade 4", 34},
    {2, "Grade 4", 24}, {1, "Grade 5", 29}, {1, "Grade 6", 32}, {2, "Grade 6", 26}, {1, "Grade 7", 28},
    {2, "Grade 7", 22}, {1, "Grade 8", 30}, {1, "Grade 9", 25}, {2, "Grade 9", 21}, {1, "Grade 10", 23},
};

struct Defaulter {
    int campusId;
    const char* name;
    const char* className;
    const char* sectionName;
    double balance;
};

const Defaulter defaulters[] = {
    {1, "Kashif Mehmood", "Grade 8", "A", 24500.0},
    {2, "Areeba Siddiqui", "Grade 6", "B", 18750.0},
    {1, "Talha Rehman", "Grade 10", "", 16200.0},
    {1, "Mahnoor Aslam", "Grade 2", "C", 9800.0},
    {2, "Saad Qureshi", "Grade 4", "A", 7350.0},
};

struct Leave {
    int campusId;
    const char* name;
    int startsIn;  // days from today
    int days;
};

const Leave leaves[] = {
    {1, "Nadia Rauf", 1, 2},
    {2, "Imran Shah", 3, 1},
    {1, "Rabia Anwar", 6, 5},
};

struct Overdue {
    int campusId;
    const char* bookTitle;
    const char* studentName;
    int daysOverdue;
};

const Overdue overdueBooks[] = {
    {1, "The Story of Science", "Hira Malik", 12},
    {2, "Stars and Planets", "Omar Farooq", 6},
    {1, "Tales from Many Lands", "Usman Tariq", 3},
};

QString dayText(const QDate& date) { return date.toString(Qt::ISODate); }

Json widgets(std::optional<int> campus)
{
    const QDate today = QDate::currentDate();
    const QLocale english(QLocale::English, QLocale::UnitedStates);

    int classes = 0;
    int scholarships = 0;
    int studentsOnLeave = 0;
    int staffOnLeave = 0;
    int present = 0;
    int campusCount = 0;
    double attendance[14] = {};
    for (const CampusExtras& e : extras) {
        if (!inCampus(e.campusId, campus))
            continue;
        ++campusCount;
        classes += e.classes;
        scholarships += e.scholarships;
        studentsOnLeave += e.studentsOnLeave;
        staffOnLeave += e.staffOnLeave;
        for (int i = 0; i < 14; ++i)
            attendance[i] += e.attendance[i];
    }
    for (const CampusFigures& f : figures)
        if (inCampus(f.campusId, campus))
            present += f.presentToday;

    Json strength = Json::array();
    for (const Strength& s : strengths)
        if (inCampus(s.campusId, campus))
            strength.push_back({{"className", s.className}, {"value", s.students}});

    // The academic year runs from 1 April to 31 March.
    const int startYear = today.month() >= 4 ? today.year() : today.year() - 1;
    const QDate start(startYear, 4, 1);
    const QDate end(startYear + 1, 3, 31);
    const int total = int(start.daysTo(end)) + 1;
    const int remaining = int(today.daysTo(end));
    const int holidays = 64;
    const Json session = {
        {"start", dayText(start).toStdString()},
        {"end", dayText(end).toStdString()},
        {"total", total},
        {"working", total - holidays - 52},
        {"holidays", holidays},
        {"remaining", remaining},
    };

    Json labels = Json::array();
    Json data = Json::array();
    for (int i = 0; i < 14; ++i) {
        const QDate day = today.addDays(i - 13);
        labels.push_back(english.toString(day, QStringLiteral("d MMM")).toStdString());
        if (day.dayOfWeek() == Qt::Sunday || campusCount == 0)
            data.push_back(nullptr);
        else
            data.push_back(std::round(attendance[i] / campusCount * 10.0) / 10.0);
    }

    Json feeByMonth = Json::array();
    for (int i = 0; i < 6; ++i) {
        double invoiced = 0;
        double collected = 0;
        for (const CampusFigures& f : figures) {
            if (!inCampus(f.campusId, campus))
                continue;
            collected += i == 5 ? f.collectedThisMonth : f.trend[i];
            invoiced += f.invoicedThisMonth * (0.97 + 0.01 * i);
        }
        invoiced = std::round(invoiced);
        const double balance = std::max(0.0, invoiced - collected);
        feeByMonth.push_back({
            {"label", english.toString(today.addMonths(i - 5), QStringLiteral("MMM yyyy")).toStdString()},
            {"total", invoiced},
            {"received", collected},
            {"balance", balance},
        });
    }

    Json defaulterRows = Json::array();
    for (const Defaulter& d : defaulters)
        if (inCampus(d.campusId, campus))
            defaulterRows.push_back(
                {{"name", d.name}, {"className", d.className}, {"sectionName", d.sectionName}, {"balance", d.balance}});

    Json leaveRows = Json::array();
    for (const Leave& l : leaves)
        if (inCampus(l.campusId, campus))
            leaveRows.push_back({
                {"name", l.name},
                {"dateFrom", dayText(today.addDays(l.startsIn)).toStdString()},
                {"dateTo", dayText(today.addDays(l.startsIn + l.days - 1)).toStdString()},
                {"days", l.days},
            });

    Json overdueRows = Json::array();
    for (const Overdue& o : overdueBooks)
        if (inCampus(o.campusId, campus))
            overdueRows.push_back({
                {"bookTitle", o.bookTitle},
                {"studentName", o.studentName},
                {"dueDate", dayText(today.addDays(-o.daysOverdue)).toStdString()},
                {"daysOverdue", o.daysOverdue},
            });

    return Json{
        {"classes", classes},
        {"scholarships", scholarships},
        {"studentsPresent", present},
        {"studentsOnLeave", studentsOnLeave},
        {"staffOnLeave", staffOnLeave},
        {"classStrength", strength},
        {"session", session},
        {"attendanceTrend", {{"labels", labels}, {"data", data}}},
        {"feeByMonth", feeByMonth},
        {"feeDefaulters", defaulterRows},
        {"pendingLeaves", leaveRows},
        {"libraryOverdue", overdueRows},
    };
}

}  // namespace

void installDashboard(DemoSchool& school)
{
    school.onAdmin("GET", "dashboard", [](const RecordedRequest& request) {
        return FakeReply::json(200, dashboard(DemoSchool::campusOf(request)));
    });
    school.onAdmin("GET", "dashboard/widgets", [](const RecordedRequest& request) {
        return FakeReply::json(200, widgets(DemoSchool::campusOf(request)));
    });
}

}  // namespace zorvane::demo
