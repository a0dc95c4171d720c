// The dashboard figures and the dashboard's lower part, per campus or for the whole school.
#include "roster.h"

#include <QDate>
#include <QLocale>
#include <QMap>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace zorvane::demo {

namespace {

// Without a wanted campus everything matches; with one, the ids must be equal: campus 2 passes for
// none and for 2, but not for 1.
bool inCampus(int campusId, std::optional<int> wanted) { return !wanted || *wanted == campusId; }

// Built on the first call and shared afterwards. widgets() writes its day and month labels with
// it, so they stay English whatever language the machine is set to.
const QLocale& english()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

// The figures of the dashboard, counted from what the demo holds for a campus (none: the
// whole school): the students the student area keeps, the staff, and the fees on the books.
struct Figures {
    // Keeps the order figuresOf sorts them into; dashboard() takes the first five as the recent
    // admissions and relies on it.
    QList<Json> students;  // the current students' records, newest admission first
    int employees = 0;
    int parents = 0;
    int newAdmissions = 0;
    int absentToday = 0;
    double feesDue = 0;  // still open on this month's slips and the ones before
    double billedThisMonth = 0;
    double collected[6] = {};  // fees received in each of the last six months, this month last
    QList<SchoolBook::Payment> recentPayments;  // newest first
};

// Reads the first ten characters, so a full timestamp works as well: "2024-04-05T00:00:00" gives 5
// April 2024. A missing, null or non-text value gives an invalid date, which callers must expect.
QDate dayOf(const Json& record)
{
    const Json value = record.value("admissionDate", Json());
    return value.is_string() ? QDate::fromString(QString::fromStdString(value.get<std::string>()).left(10), Qt::ISODate)
                             : QDate();
}

// Goes over the students, the staff, the dues and the payments anew at every call, so both
// dashboard routes show a change in the book at the next request. The parts of the book that are
// functions are tested before use, because calling an empty std::function throws.
Figures figuresOf(SchoolBook& book, std::optional<int> campus)
{
    Figures f;
    const QDate today = QDate::currentDate();
    QSet<QString> families;
    for (const Json& record : book.students ? book.students() : QList<Json>()) {
        if (record.value("isExpelled", false))
            continue;
        // The campus comes from the section. A student whose section is unknown has none, so the
        // comparison below drops him for a single campus, while the whole school still counts him.
        const std::optional<int> at =
            book.campusOfSection ? book.campusOfSection(record.value("classSectionId", 0)) : std::nullopt;
        if (campus && at != campus)
            continue;
        f.students.append(record);
        // A set, so brothers and sisters with the same cnic value count as one family: three
        // children sharing one value add 1 to the parents, not 3.
        families.insert(QString::fromStdString(record.value("cnic", "")));
        const QDate admitted = dayOf(record);
        // Year and month must both match, or last year's admissions of the same month would count
        // as new.
        if (admitted.isValid() && admitted.year() == today.year() && admitted.month() == today.month())
            ++f.newAdmissions;
        // One in six is away today.
        if (record.value("id", 0) % 6 == 0)
            ++f.absentToday;
    }
    // Newest admission first, and on the same day the higher id first. Qt orders an invalid date
    // before the valid ones, so records without a readable date end up last.
    std::stable_sort(f.students.begin(), f.students.end(), [](const Json& a, const Json& b) {
        return dayOf(a) > dayOf(b) || (dayOf(a) == dayOf(b) && a.value("id", 0) > b.value("id", 0));
    });
    f.parents = int(families.size());
    for (const DemoStaff& s : staffList())
        if (inCampus(s.campusId, campus))
            ++f.employees;
    // What is open is added up over last month and this one; what is billed is taken for this
    // month alone, because the collection rate divides by it.
    if (book.dues) {
        for (int offset = -1; offset <= 0; ++offset)
            f.feesDue += book.dues(campus, offset).open;
        f.billedThisMonth = book.dues(campus, 0).billed;
    }
    // Both dates are set to the first of their month, so the difference below counts calendar
    // months and not days.
    const QDate thisMonth(today.year(), today.month(), 1);
    for (const SchoolBook::Payment& p : book.payments) {
        if (!inCampus(p.campusId, campus))
            continue;
        const QDate month(p.on.year(), p.on.month(), 1);
        // Whole months between the payment and now. In February 2025 a payment of November 2024
        // gives 12 + 2 - 11 = 3 and goes to collected[2]. A payment dated in a coming month gives
        // a negative number, and one six or more months old is too far back; neither enters the
        // array.
        const int back = int((thisMonth.year() - month.year()) * 12 + thisMonth.month() - month.month());
        if (back >= 0 && back < 6)
            f.collected[5 - back] += p.amount;
        // The book lists payments oldest first, so putting each in front turns the order round.
        // This is done for payments outside the six months too.
        f.recentPayments.prepend(p);
    }
    return f;
}

// Builds the answer of the "dashboard" route from one set of figures, so its totals and its lists
// agree with each other.
Json dashboard(SchoolBook& book, std::optional<int> campus)
{
    const Figures f = figuresOf(book, campus);
    const int students = int(f.students.size());
    // Percent with one decimal: 4500 received of 36000 billed is 0.125, rounded as 125 and shown
    // as 12.5. With nothing billed it is 0, which avoids a division by zero. Money counts in the
    // month it was received, whichever slip it paid, so the rate can pass 100.
    const double rate = f.billedThisMonth > 0 ? std::round(f.collected[5] / f.billedThisMonth * 1000.0) / 10.0 : 0.0;

    const QDate today = QDate::currentDate();
    Json recentAdmissions = Json::array();
    // The list is already sorted, so its first five records are the newest admissions.
    for (const Json& record : f.students) {
        if (recentAdmissions.size() >= 5)
            break;
        recentAdmissions.push_back({
            {"name", record.value("name", "")},
            {"registrationNo", record.value("registrationNo", "")},
            {"className", record.value("className", "")},
            {"sectionName", record.value("sectionName", "")},
            {"admissionDate", record.value("admissionDate", Json())},
        });
    }
    Json recentReceipts = Json::array();
    // These come newest first from figuresOf, so stopping at five leaves the latest receipts.
    for (const SchoolBook::Payment& p : f.recentPayments) {
        if (recentReceipts.size() >= 5)
            break;
        recentReceipts.push_back({{"name", p.name.toStdString()},
                                  {"registrationNo", p.registrationNo.toStdString()},
                                  {"method", p.method.toStdString()},
                                  {"amount", p.amount}});
    }
    Json birthdayList = Json::array();
    for (const Json& record : f.students) {
        const Json dob = record.value("dob", Json());
        // Read as dayOf reads the admission date: ten characters, and an invalid date when there
        // is no text.
        const QDate born = dob.is_string() ? QDate::fromString(QString::fromStdString(dob.get<std::string>()).left(10), Qt::ISODate)
                                           : QDate();
        // The day is not compared, so the list holds the birthdays of the whole month, past and
        // coming.
        if (born.isValid() && born.month() == today.month())
            birthdayList.push_back({{"name", record.value("name", "")},
                                    {"className", record.value("className", "")},
                                    {"sectionName", record.value("sectionName", "")}});
    }
    Json labels = Json::array();
    Json data = Json::array();
    // Index 5 is this month and index 0 five months ago, as in Figures::collected. addMonths cuts
    // the day to the length of the month (31 March less one month is the last of February), so no
    // month is skipped.
    for (int i = 0; i < 6; ++i) {
        labels.push_back(QLocale::c().monthName(today.addMonths(i - 5).month(), QLocale::ShortFormat).toStdString());
        data.push_back(f.collected[i]);
    }
    // One employee is shown as absent whenever there are any; the test for none keeps the number
    // present from falling to -1.
    const int staffAbsent = f.employees > 0 ? 1 : 0;

    return Json{
        {"students", students},
        {"attendanceMarkedToday", students},
        {"presentToday", students - f.absentToday},
        {"feesDue", f.feesDue},
        {"collectedThisMonth", f.collected[5]},
        {"asOf", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString()},
        {"employees", f.employees},
        {"parents", f.parents},
        {"newAdmissions", f.newAdmissions},
        {"staffMarkedToday", f.employees},
        {"staffPresentToday", f.employees - staffAbsent},
        {"staffAbsentToday", staffAbsent},
        {"invoicedThisMonth", f.billedThisMonth},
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
    int scholarships;
    int studentsOnLeave;
    int staffOnLeave;
    double attendance[14];  // percent per day of the last fortnight, oldest first; Sundays have none
};

// One row per campus, found by the ids that campuses() gives. A campus without a row adds nothing
// to the sums in widgets() and has no attendance values.
const CampusExtras extras[] = {
    {1, 23, 6, 2, {94.1, 92.8, 95.0, 93.6, 91.2, 92.4, 90.4, 93.9, 94.7, 92.0, 95.3, 91.9, 93.2, 93.2}},
    {2, 11, 3, 1, {92.5, 93.4, 91.8, 94.0, 92.9, 90.8, 89.7, 92.2, 93.1, 94.4, 92.6, 93.0, 91.5, 93.2}},
};

// Dates are kept as distances from today, so the requests still lie ahead on whatever day the demo
// runs.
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

// Kept as days late and not as a date; widgets() counts the due date back from today.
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

// Builds the answer of "dashboard/widgets". It takes its own figures, and adds the fixed tables
// above to what the book tells about students and fees.
Json widgets(SchoolBook& book, std::optional<int> campus)
{
    const QDate today = QDate::currentDate();
    const Figures f = figuresOf(book, campus);

    int scholarships = 0;
    int studentsOnLeave = 0;
    int staffOnLeave = 0;
    int present = 0;
    int campusCount = 0;
    double attendance[14] = {};
    for (const CampusExtras& e : extras) {
        if (!inCampus(e.campusId, campus))
            continue;
        // Counts the rows summed, as the divisor for the attendance average further down.
        ++campusCount;
        scholarships += e.scholarships;
        studentsOnLeave += e.studentsOnLeave;
        staffOnLeave += e.staffOnLeave;
        for (int i = 0; i < 14; ++i)
            attendance[i] += e.attendance[i];
    }
    present = int(f.students.size()) - f.absentToday;

    // One line per class-section the students sit in, in the order of the school's classes;
    // the dashboard adds the sections of a class up.
    QMap<int, int> perSection;
    // Counted once here, so the loops over classes and sections below can look a number up instead
    // of going through the students again.
    for (const Json& record : f.students)
        ++perSection[record.value("classSectionId", 0)];
    Json strength = Json::array();
    QSet<int> classIds;
    // The outer loop over the classes sets the order of the lines; sections of one class follow
    // each other.
    for (const DemoClass& c : classList())
        for (const DemoClassSection& cs : classSections())
            if (cs.classId == c.id && inCampus(cs.campusId, campus)) {
                // Noted before the test for students, so a class whose sections are empty still
                // counts as a class though it gets no line. The set counts a class with two
                // sections once.
                classIds.insert(c.id);
                if (perSection.value(cs.id) > 0)
                    strength.push_back({{"className", c.name}, {"value", perSection.value(cs.id)}});
            }
    const int classes = int(classIds.size());

    // The academic year runs from 1 April to 31 March.
    const int startYear = today.month() >= 4 ? today.year() : today.year() - 1;
    const QDate start(startYear, 4, 1);
    const QDate end(startYear + 1, 3, 31);
    // Both end days count, hence the 1: a year has 365 days, or 366 when it holds 29 February.
    const int total = int(start.daysTo(end)) + 1;
    // Today is not counted, so on 31 March this is 0.
    const int remaining = int(today.daysTo(end));
    const int holidays = 64;
    // The working days follow from the total: 365 - 64 - 52 gives 249.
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
        // Index 13 is today and index 0 thirteen days ago, matching the order of the attendance
        // values.
        const QDate day = today.addDays(i - 13);
        labels.push_back(english().toString(day, QStringLiteral("d MMM")).toStdString());
        // Sundays go by the real date, so the value stored at that place is passed over and null
        // is sent. Null also stands in when no campus matched, where the average would divide by
        // zero. Otherwise it is the plain mean of the campuses: 94.1 and 92.5 give 93.3.
        if (day.dayOfWeek() == Qt::Sunday || campusCount == 0)
            data.push_back(nullptr);
        else
            data.push_back(std::round(attendance[i] / campusCount * 10.0) / 10.0);
    }

    Json feeByMonth = Json::array();
    for (int i = 0; i < 6; ++i) {
        // The offset i - 5 runs from -5 to 0, so dues and collected[i] speak of the same month.
        // Without a fee area the amounts are 0.
        const SchoolBook::Dues dues = book.dues ? book.dues(campus, i - 5) : SchoolBook::Dues{};
        const double invoiced = dues.billed;
        const double collected = f.collected[i];
        // Taken as the fee area reports it, not worked out as invoiced less collected: money
        // counts in the month it came in, which need not be the month of the slip.
        const double balance = dues.open;
        feeByMonth.push_back({
            {"label", english().toString(today.addMonths(i - 5), QStringLiteral("MMM yyyy")).toStdString()},
            {"total", invoiced},
            {"received", collected},
            {"balance", balance},
        });
    }

    // The students who still owe on an earlier month's slip.
    Json defaulterRows = Json::array();
    for (const Json& record : f.students) {
        // Asked by registration number. Without a fee area nobody owes anything, and the list
        // stays empty.
        const double owed = book.overdue ? book.overdue(QString::fromStdString(record.value("registrationNo", ""))) : 0.0;
        if (owed > 0)
            defaulterRows.push_back({{"name", record.value("name", "")},
                                     {"className", record.value("className", "")},
                                     {"sectionName", record.value("sectionName", "")},
                                     {"balance", owed}});
    }

    Json leaveRows = Json::array();
    // The last day is part of the leave, hence the - 1: a leave that starts in 6 days and takes 5
    // runs from today + 6 to today + 10.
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

// Adds the two routes. The handlers hold a reference to the school, which must outlive them, and
// read its book at each request; so the areas that fill the book may be installed after this one,
// and a book replaced by reset() is picked up.
void installDashboard(DemoSchool& school)
{
    school.onAdmin("GET", "dashboard", [&school](const RecordedRequest& request) {
        return FakeReply::json(200, dashboard(school.book(), DemoSchool::campusOf(request)));
    });
    school.onAdmin("GET", "dashboard/widgets", [&school](const RecordedRequest& request) {
        return FakeReply::json(200, widgets(school.book(), DemoSchool::campusOf(request)));
    });
}

}  // namespace zorvane::demo
