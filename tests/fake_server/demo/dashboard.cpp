// The dashboard figures, per campus or for the whole school.
#include "demo_school.h"

#include <QDate>
#include <QLocale>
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

}  // namespace

void installDashboard(DemoSchool& school)
{
    school.onAdmin("GET", "dashboard", [](const RecordedRequest& request) {
        return FakeReply::json(200, dashboard(DemoSchool::campusOf(request)));
    });
}

}  // namespace zorvane::demo
