// Staff records and payroll: employees, designations, pay heads, salary packages, the
// monthly salary setting and register, bonuses, salary payments, pay slips and staff rating.
#include "record_store.h"
#include "roster.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <cmath>

namespace zorvane::demo {

namespace {

// One line of a salary: its id is what packages, bonuses and salary lines refer to. The type must
// stay 1 or -1, because salaryOf tests its sign to choose between gross and deductions, and
// packageView multiplies the amount by it.
struct PayHead {
    int id;
    const char* name;
    int type;  // 1 addition, -1 deduction
};

// The position in this table is tied to Package::amounts: entry i names amounts[i]. Moving, adding
// or removing a head therefore means changing every amounts row, the array size and the loops that
// count to 5. The index also becomes the last digit of a salary line's id.
const PayHead payHeads[] = {
    {1, "Basic Salary", 1}, {2, "House Rent", 1}, {3, "Conveyance", 1}, {4, "Income Tax", -1}, {5, "Provident Fund", -1},
};

// A fixed set of monthly amounts that salaryOf turns into salary lines. Deductions are written as
// positive numbers too, since the sign comes from the pay head. An amount of 0 means the package
// does not have that head, so no line is made for it.
struct Package {
    int id;
    const char* name;
    bool active;
    double amounts[5];  // per pay head, in the order above
};

// Worked example: Senior Teacher has a gross of 65000 + 19500 + 5000 = 89500 and deductions of
// 2400 + 3250 = 5650, so a net of 83850. The inactive package is left out of the choices, but
// packageById still finds it for anyone who is on it.
const Package packages[] = {
    {1, "Senior Teacher", true, {65000.0, 19500.0, 5000.0, 2400.0, 3250.0}},
    {2, "Junior Teacher", true, {42000.0, 12600.0, 4000.0, 0.0, 2100.0}},
    {3, "Administration", true, {55000.0, 16500.0, 5000.0, 1500.0, 2750.0}},
    {4, "Support Staff", true, {28000.0, 8400.0, 3000.0, 0.0, 1400.0}},
    {5, "Visiting Faculty (old)", false, {30000.0, 0.0, 0.0, 0.0, 0.0}},
};

// A designation's id is its position here plus one, so "Teacher" is 4. packageFor switches on
// those numbers, and the rows of designationStore follow the same order, so a name put in the
// middle shifts all three.
const char* const designationNames[] = {"Principal", "Campus Head", "Senior Teacher", "Teacher", "Accountant", "Clerk"};

// Turns a designation name into its id by an exact, case-sensitive comparison. Returns 0 for a
// name not in the table, which no real designation uses.
int designationId(const char* name)
{
    // The bound is the length of designationNames written by hand; it has to change together with
    // that table.
    for (int i = 0; i < 6; ++i)
        if (qstrcmp(designationNames[i], name) == 0)
            return i + 1;
    return 0;
}

// The school's staff with their payroll details; the salary package follows the designation.
Json employeeRecord(const DemoStaff& s)
{
    const int designation = designationId(s.designation);
    // All values derive from the staff id, so they are the same on every run. For id 3 the code is
    // "EMP-003", the mobile "0300-5510411" (10000 + 3 * 137 = 10411) and the joining date
    // "2015-08-01".
    return Json{{"id", s.id},
                {"code", QStringLiteral("EMP-%1").arg(s.id, 3, 10, QLatin1Char('0')).toStdString()},
                {"name", s.name},
                {"campusId", s.campusId},
                {"designationId", designation},
                {"designation", s.designation},
                {"mobile", QStringLiteral("0300-55%1").arg(10000 + s.id * 137).toStdString()},
                {"joiningDate", QStringLiteral("%1-08-01").arg(2012 + s.id).toStdString()},
                {"status", "Active"}};
}

// Chooses the starting package from the designation. Principal and Campus Head get 3
// (Administration), Senior Teacher gets 1 and Teacher gets 2. Accountant, Clerk and any unknown
// name fall through to 4 (Support Staff), so every seeded employee has a package and therefore a
// salary.
int packageFor(const DemoStaff& s)
{
    switch (designationId(s.designation)) {
    case 1:
    case 2:
        return 3;
    case 3:
        return 1;
    case 4:
        return 2;
    default:
        return 4;
    }
}

// ---- Employee records: every key the employee form, register and details read ------------------

// The rest of a staff record beside its payroll keys; the last of the staff has left.
Json employeeDetails(const DemoStaff& s, int packageId)
{
    // One flag drives terminationDate, isActive and the "left" object, so the three agree about
    // whether the employee has gone.
    const bool left = s.id == 8;
    Json subjectIds = Json::array();
    // Takes two neighbouring subjects and wraps at the end of the list: with 10 subjects, id 9
    // gets the entries at 9 and 0. The size test ends the loop before the modulo when there are no
    // subjects, and keeps a single subject from being listed twice.
    for (int i = 0; i < 2 && i < subjects().size(); ++i)
        subjectIds.push_back(subjects()[(s.id + i) % subjects().size()].id);
    // Dates that are not set are null while unset texts are empty strings. For id 3 the cnic is
    // "35202-1234503-3" and the dob "1983-03-13"; the day is "1" followed by the last digit of the
    // id, so it stays within 10 to 19 and is a valid date.
    return Json{{"fatherName", s.id % 2 ? "Muhammad Aslam" : "Abdul Rehman"},
                {"cnic", QStringLiteral("35202-12345%1-%2").arg(s.id, 2, 10, QLatin1Char('0')).arg(s.id % 9).toStdString()},
                {"title", s.id % 2 ? "Mrs" : "Mr"},
                {"gender", s.id % 2 ? "Female" : "Male"},
                {"bloodGroup", "B+"},
                {"maritalStatus", "Single"},
                {"qualification", "M.A."},
                {"dob", QStringLiteral("%1-03-1%2").arg(1980 + s.id).arg(s.id % 10).toStdString()},
                {"terminationDate", left ? Json("2025-06-30") : Json(nullptr)},
                {"salaryType", "Monthly"},
                {"salaryPackageId", packageId},
                {"dailyWage", nullptr},
                {"narration", ""},
                {"isActive", !left},
                {"address", QStringLiteral("House %1, Street 4, Lahore").arg(10 + s.id).toStdString()},
                {"phone", "042-3576000"},
                {"email", QStringLiteral("staff%1@school.example").arg(s.id).toStdString()},
                {"bankName", "City Bank"},
                {"bankAccountNumber", QStringLiteral("0012-%1").arg(700100 + s.id).toStdString()},
                {"branchName", "Main Boulevard"},
                {"branchCode", "0012"},
                {"panNumber", ""}, {"pfNumber", ""}, {"esiNumber", ""},
                {"passportNo", ""}, {"passportExpiryDate", nullptr},
                {"visaNumber", ""}, {"visaExpiryDate", nullptr},
                {"labourCardNumber", ""}, {"labourCardExpiryDate", nullptr},
                {"qualifications", Json::array({Json{{"id", s.id * 10}, {"university", "University of the Punjab"},
                                                     {"qualificationType", "M.A."}, {"year", 2000 + s.id}, {"grade", "A"}}})},
                {"experiences", Json::array()},
                {"subjectIds", subjectIds},
                {"left", left ? Json{{"leavingDate", "2025-06-30"}, {"reason", "Moved abroad"}, {"remarks", ""}} : Json(nullptr)}};
}

// A 1x1 picture for the employee who has a stored photo.
QByteArray demoPhoto()
{
    return QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");
}

// A register row: "left" is true or false there.
Json employeeRow(const Json& record)
{
    // Works on a copy, so the stored record keeps its full "left" object for the details screen. A
    // null or absent "left" becomes false; only an object counts as having left.
    Json row = record;
    row["left"] = record.value("left", Json()).is_object();
    return row;
}

// The payroll state of the demo: what the screens change while it runs.
struct Payroll {
    // Shared by all the handlers below; salaries, payments and pay slips look the employee up here
    // by id.
    std::shared_ptr<RecordStore> staff;
    // This map, not the record's salaryPackageId, decides what salaryOf pays. Both are seeded from
    // packageFor, and afterwards only a POST to payroll/run changes the map.
    QHash<qint64, qint64> packageOf;      // employee -> package
    // The key is the salary id times 10 plus the pay head's index, so a change touches one head of
    // one month for one employee.
    QHash<qint64, double> lineAmounts;    // salary line -> amount changed by hand
    // Salaries are worked out on demand and not stored, so deleting means remembering the id and
    // skipping it in salaryOf. No handler takes an id out of either set again.
    QSet<qint64> deletedLines;
    QSet<qint64> deletedSalaries;
    // Bonus bodies as they were posted; salaryOf picks them out by employeeId and month.
    std::shared_ptr<RecordStore> bonuses;
    // Payments as completed by paymentRecord. What has been paid is summed from these each time,
    // so there is no running total to keep in step.
    std::shared_ptr<RecordStore> payments;
    // Having an entry here is what makes "hasPhoto" true for an employee.
    QHash<qint64, QByteArray> photos;
    Json activeRating = Json{{"ratingId", 1},
                             {"rating", "Teaching quality, first term"},
                             {"campus", "Main Campus"},
                             {"className", "Grade 3"},
                             {"staffId", 3},
                             {"staff", "Saba Rehman"}};
    // Keys are in upper case, because both rating handlers convert the number before they use it.
    // A missing key reads as 0, which stands for not rated since a given rate is 1 to 5.
    QHash<QString, int> rates;  // registration number -> latest rate
};

double round2(double x)
{
    return std::round(x * 100.0) / 100.0;
}

// Returns a pointer into the constant table, valid for the whole run, or nullptr for an id that is
// not there. Id 0 matches nothing, which callers rely on to mean "no package".
const Package* packageById(qint64 id)
{
    for (const Package& p : packages)
        if (p.id == id)
            return &p;
    return nullptr;
}

// A salary's id spells the employee and the month: employee * 1000000 + yyyymm.
qint64 salaryId(qint64 employeeId, const QString& month)
{
    // Employee 3 in "2025-06" gives 3 * 1000000 + 2025 * 100 + 6 = 3202506. The six digits kept
    // for the month let the employee be read back by dividing and the month by taking the
    // remainder.
    return employeeId * 1000000 + month.left(4).toLongLong() * 100 + month.mid(5, 2).toLongLong();
}

// Accepts exactly "yyyy-MM". The length is tested first so that month[4] exists. Text that is not
// a number converts to 0 and fails the lower bounds, and "2025-13" fails the upper one.
bool validMonth(const QString& month)
{
    return month.size() == 7 && month[4] == u'-' && month.left(4).toInt() > 0 && month.mid(5).toInt() >= 1
        && month.mid(5).toInt() <= 12;
}

// The reverse of salaryId for the month part: 3202506 leaves 202506, which becomes "2025-06". The
// zero padding matters because bonuses and payments are matched to a month by comparing text, and
// "2025-6" would match none.
QString monthOfSalary(qint64 id)
{
    const qint64 yyyymm = id % 1000000;
    return QStringLiteral("%1-%2").arg(yyyymm / 100, 4, 10, QLatin1Char('0')).arg(yyyymm % 100, 2, 10, QLatin1Char('0'));
}

// Builds one employee's salary for one month from scratch: package amounts with hand-made changes
// and deletions applied, then bonuses, then payments. Register, pay slip, payable and bonus list
// all come through here, so a change made by any handler shows up in all of them on the next
// request.
std::optional<Json> salaryOf(const Payroll& payroll, qint64 employeeId, const QString& month)
{
    const qint64 id = salaryId(employeeId, month);
    const auto employee = payroll.staff->find(employeeId);
    const Package* package = packageById(payroll.packageOf.value(employeeId, 0));
    // There is no salary for an unknown employee, for one without a package in the table, or for a
    // deleted id. Callers turn this into a 404 or leave the row out.
    if (!employee || !package || payroll.deletedSalaries.contains(id))
        return std::nullopt;
    Json lines = Json::array();
    double gross = 0;
    double deductions = 0;
    for (int i = 0; i < 5; ++i) {
        const qint64 lineId = id * 10 + i;
        // The test looks at the package's amount and not at the changed one. A line set to 0 by
        // hand therefore stays visible with 0, while a head the package lacks never appears.
        if (package->amounts[i] == 0 || payroll.deletedLines.contains(lineId))
            continue;
        // A hand-set amount replaces the package's amount. The next line picks which total to add
        // to, so deductions are gathered as a positive sum and subtracted once at the end.
        const double amount = payroll.lineAmounts.value(lineId, package->amounts[i]);
        (payHeads[i].type > 0 ? gross : deductions) += amount;
        lines.push_back(
            {{"id", lineId}, {"payHeadId", payHeads[i].id}, {"payHead", payHeads[i].name}, {"type", payHeads[i].type}, {"amount", amount}});
    }
    // Bonuses come after the package lines and count towards the same two totals. Each must match
    // both the employee and the exact month text.
    for (const Json& bonus : payroll.bonuses->records()) {
        if (bonus.value("employeeId", qint64(0)) != employeeId || bonus.value("month", std::string()) != month.toStdString())
            continue;
        // Without a pay head the bonus is put under head 1. A head id outside the fixed table,
        // such as 6, keeps the defaults set below: an addition named "Bonus".
        const qint64 headId = bonus.value("payHeadId", qint64(1));
        int type = 1;
        const char* headName = "Bonus";
        for (const PayHead& head : payHeads)
            if (head.id == headId) {
                type = head.type;
                headName = head.name;
            }
        const double amount = bonus.value("amount", 0.0);
        (type > 0 ? gross : deductions) += amount;
        // The id is null because a bonus line has no line id of its own, so it cannot be changed
        // or deleted through the payroll/salaries/lines routes.
        lines.push_back({{"id", nullptr}, {"payHeadId", headId}, {"payHead", headName}, {"type", type}, {"amount", amount},
                         {"notes", bonus.value("notes", std::string())}});
    }
    // Adds up the month's payments and keeps the records themselves, since the pay slip lists them
    // one by one.
    double paid = 0;
    Json payments = Json::array();
    for (const Json& payment : payroll.payments->records())
        if (payment.value("employeeId", qint64(0)) == employeeId && payment.value("month", std::string()) == month.toStdString()) {
            paid += payment.value("amount", 0.0);
            payments.push_back(payment);
        }
    const double net = round2(gross - deductions);
    // Several values appear under two keys, such as name and employeeName or amount and net; keep
    // each pair equal. isPaid needs a net above 0: with a net of 83850, payments of 50000 and
    // 33850 make it true, while a salary of 0 is never shown as paid.
    return Json{{"id", id},
                {"employeeId", employeeId},
                {"code", employee->value("code", Json())},
                {"employeeName", employee->value("name", Json())},
                {"name", employee->value("name", Json())},
                {"amount", net},
                {"isPaid", net > 0 && round2(paid) >= net},
                {"designation", employee->value("designation", Json())},
                {"month", month.toStdString()},
                {"forMonth", month.toStdString()},
                {"package", package->name},
                {"gross", round2(gross)},
                {"deductions", round2(deductions)},
                {"net", round2(gross - deductions)},
                {"paid", round2(paid)},
                {"lines", lines},
                {"payments", payments}};
}

// Without a campus the whole staff is returned, in the store's order.
QList<Json> employeesOf(const Payroll& payroll, std::optional<int> campus)
{
    QList<Json> rows;
    for (const Json& e : payroll.staff->records())
        if (!campus || e.value("campusId", 0) == *campus)
            rows.append(e);
    return rows;
}

FakeReply needMonth()
{
    return fieldError(QStringLiteral("month"), QStringLiteral("Choose a month."));
}

}  // namespace

// Seeds the stores, then registers the handlers. Each handler captures the shared pointers by
// value, so the state outlives this function and lasts as long as a handler holds it. Generic
// record routes come from installRecords; the handlers registered separately add checks and
// derived values that need payroll data.
void installStaffPayroll(DemoSchool& school)
{
    auto payroll = std::make_shared<Payroll>();
    QList<Json> staffRows;
    for (const DemoStaff& s : staffList()) {
        staffRows.append(employeeRecord(s));
        // Must use the same package that employeeDetails writes as salaryPackageId further down,
        // so that the employee form and the payroll start out in agreement.
        payroll->packageOf.insert(s.id, packageFor(s));
    }
    payroll->staff = std::make_shared<RecordStore>(staffRows, QList<const char*>{"name", "code", "mobile"},
                                                   QList<const char*>{"name"});
    // employeeDetails has no name, code or campus, so this second step counts on replace keeping
    // the keys it is not given. The leave action below relies on the same thing.
    for (const DemoStaff& s : staffList())
        payroll->staff->replace(s.id, employeeDetails(s, packageFor(s)));
    // Only employee 1 starts with a picture; the others answer 404 for a photo until one is
    // uploaded.
    payroll->photos.insert(1, demoPhoto());
    payroll->bonuses = std::make_shared<RecordStore>();
    payroll->payments = std::make_shared<RecordStore>(QList<Json>{}, QList<const char*>{"voucherNo", "employeeName"},
                                                      QList<const char*>{"employeeId", "month", "amount", "ledgerId"});

    // Employees
    school.onAdmin("GET", "lookups/employees", [payroll](const RecordedRequest& request) {
        Json items = Json::array();
        for (const Json& e : employeesOf(*payroll, DemoSchool::campusOf(request)))
            items.push_back({{"id", e["id"]}, {"name", e.value("name", Json())}});
        return ok(Json{{"items", items}});
    });
    school.onAdmin("GET", "staff", [payroll](const RecordedRequest& request) {
        QList<Json> rows;
        const auto campus = DemoSchool::campusOf(request);
        // Search and campus filter both run before pageOf, so pages are cut from the rows that
        // match and not from the whole staff.
        for (const Json& e : payroll->staff->matching(request.queryValue("search").value_or(QString())))
            if (!campus || e.value("campusId", 0) == *campus)
                rows.append(employeeRow(e));
        return ok(pageOf(rows, request));
    });
    school.onAdmin("GET", "lookups/staff-form", [](const RecordedRequest&) {
        Json designations = Json::array();
        // The size is read before the new entry is added, so ids run from 1 in table order and
        // equal what designationId returns.
        for (const char* name : designationNames)
            designations.push_back({{"id", designations.size() + 1}, {"name", name}});
        Json packageChoices = Json::array();
        // Package 5 is inactive and so cannot be chosen for an employee here.
        for (const Package& p : packages)
            if (p.active)
                packageChoices.push_back({{"id", p.id}, {"name", p.name}});
        Json subjectChoices = Json::array();
        for (const DemoSubject& subject : subjects())
            subjectChoices.push_back({{"id", subject.id}, {"name", subject.name}});
        return ok(Json{{"designations", designations}, {"packages", packageChoices}, {"subjects", subjectChoices}});
    });
    school.onAdmin("POST", "staff", [payroll](const RecordedRequest& request) {
        const auto body = bodyObject(request);
        if (!body)
            return badBody();
        if (const auto key = payroll->staff->missingKey(*body))
            return fieldError(*key, QStringLiteral("This field is required."));
        // A new employee has no entry in packageOf, so salaryOf finds no salary until a package is
        // given through payroll/run.
        const qint64 id = payroll->staff->add(*body);
        return ok(Json{{"id", id}, {"message", "Employee saved."}});
    });
    onAdminUnder(school, "GET", "staff", [payroll](const RecordedRequest& request) {
        // Has to come before lastId, because such a path ends in "photo" and not in an id. The
        // path starts with a slash, so the first part is empty: in /api/admin/staff/3/photo the id
        // is part 4.
        if (request.rawPath.endsWith("/photo")) {
            const qint64 id = request.rawPath.split('/').value(4).toLongLong();
            return payroll->photos.contains(id) ? FakeReply::bytes(200, payroll->photos.value(id), "image/jpeg")
                                                : FakeReply::empty(404);
        }
        const auto id = lastId(request);
        // The record is a local copy; the names added below go into the answer only and are not
        // saved with the employee.
        auto record = id ? payroll->staff->find(*id) : std::nullopt;
        if (!record)
            return notFound();
        // What the details show by name, and whether a photo is stored.
        (*record)["hasPhoto"] = payroll->photos.contains(*id);
        (*record)["campus"] = campusName(record->value("campusId", 0)).toStdString();
        // The package id can be null or missing, and reading that as a number would throw. It
        // becomes 0 instead, which matches no package and makes salaryPackage null.
        const Package* package = packageById(record->value("salaryPackageId", Json()).is_number()
                                                  ? (*record)["salaryPackageId"].get<qint64>()
                                                  : 0);
        (*record)["salaryPackage"] = package ? Json(package->name) : Json(nullptr);
        // Names follow the order of subjectIds; ids that are not numbers or match no subject are
        // skipped.
        Json taught = Json::array();
        for (const Json& subjectId : record->value("subjectIds", Json::array()))
            for (const DemoSubject& subject : subjects())
                if (subjectId.is_number() && subjectId.get<qint64>() == subject.id)
                    taught.push_back(subject.name);
        (*record)["subjects"] = taught;
        return ok(*record);
    });
    onAdminUnder(school, "PUT", "staff", [payroll](const RecordedRequest& request) {
        const auto body = bodyObject(request);
        const auto id = lastId(request);
        if (!body)
            return badBody();
        // replace reports an unknown id by returning false, so this one condition covers both a
        // path without an id and an employee who does not exist.
        if (!id || !payroll->staff->replace(*id, *body))
            return notFound();
        return ok(Json{{"id", *id}, {"message", "Employee saved."}});
    });
    onAdminUnder(school, "POST", "staff", [payroll](const RecordedRequest& request) {
        const QList<QByteArray> parts = request.rawPath.split('/');  // "", api, admin, staff, id, action
        const qint64 id = parts.value(4).toLongLong();
        // Checked before the action is looked at, so neither a photo nor a leaving date can be
        // stored for an employee who does not exist.
        if (!payroll->staff->find(id))
            return notFound();
        if (parts.value(5) == "photo") {
            const fake::MultipartPart* file = request.part("file");
            if (!file)
                return fieldError(QStringLiteral("file"), QStringLiteral("Choose a picture."));
            // Inserting under an existing id replaces the earlier picture.
            payroll->photos.insert(id, file->body);
            return message(QStringLiteral("Photo saved."));
        }
        if (parts.value(5) == "leave") {
            const auto body = bodyObject(request);
            if (!body || body->value("leavingDate", std::string()).empty())
                return fieldError(QStringLiteral("leavingDate"), QStringLiteral("Enter the leaving date."));
            // Status, isActive and the "left" object change together, because the register reads
            // "left" as a flag and the details read the object. Reason and remarks are optional
            // and become empty texts.
            payroll->staff->replace(id, Json{{"status", "Left"},
                                             {"leavingDate", (*body)["leavingDate"]},
                                             {"isActive", false},
                                             {"left", Json{{"leavingDate", (*body)["leavingDate"]},
                                                           {"reason", body->value("reason", Json(""))},
                                                           {"remarks", body->value("remarks", Json(""))}}}});
            return message(QStringLiteral("The employee has left."));
        }
        // Reached for any action other than photo and leave.
        return notFound();
    });

    // Designations and pay heads
    auto designationStore = std::make_shared<RecordStore>(
        QList<Json>{{{"name", "Principal"}, {"leaveDays", 20}, {"advanceAmount", 50000.0}, {"narration", ""}},
                    {{"name", "Campus Head"}, {"leaveDays", 20}, {"advanceAmount", 40000.0}, {"narration", ""}},
                    {{"name", "Senior Teacher"}, {"leaveDays", 15}, {"advanceAmount", 30000.0}, {"narration", ""}},
                    {{"name", "Teacher"}, {"leaveDays", 15}, {"advanceAmount", 25000.0}, {"narration", ""}},
                    {{"name", "Accountant"}, {"leaveDays", 15}, {"advanceAmount", 25000.0}, {"narration", ""}},
                    {{"name", "Clerk"}, {"leaveDays", 12}, {"advanceAmount", 15000.0}, {"narration", ""}}},
        QList<const char*>{"name"}, QList<const char*>{"name"});
    // The seeded rows carry no id, while employees hold ids taken from designationNames. The
    // holder count further down compares the two, so both lists need the same order.
    installRecords(school, "designations", designationStore, Listing::Whole);
    QList<Json> headRows;
    // Ids are given explicitly because the payHeadId in every package line refers to them.
    for (const PayHead& head : payHeads)
        headRows.append(Json{{"id", head.id}, {"name", head.name}, {"type", head.type}, {"narration", ""}});
    auto headStore =
        std::make_shared<RecordStore>(headRows, QList<const char*>{"name"}, QList<const char*>{"name", "type"});
    installRecords(school, "payroll/payheads", headStore, Listing::Whole);

    // Packages
    QList<Json> packageRows;
    for (const Package& p : packages) {
        Json heads = Json::array();
        // Heads with an amount of 0 are left out, just as salaryOf makes no line for them.
        for (int i = 0; i < 5; ++i)
            if (p.amounts[i] != 0)
                heads.push_back({{"payHeadId", payHeads[i].id}, {"payHead", payHeads[i].name}, {"name", payHeads[i].name},
                                 {"type", payHeads[i].type}, {"amount", p.amounts[i]}});
        packageRows.append(Json{{"id", p.id}, {"name", p.name}, {"isActive", p.active}, {"narration", ""}, {"payHeads", heads}});
    }
    auto packageStore =
        std::make_shared<RecordStore>(packageRows, QList<const char*>{"name"}, QList<const char*>{"name"});
    installRecords(school, "payroll/packages", packageStore, Listing::Whole);
    school.onAdmin("GET", "payroll/packages", [packageStore](const RecordedRequest& request) {
        const QString active = request.queryValue("active").value_or(QString());
        QList<Json> rows;
        for (const Json& p : packageStore->matching(request.queryValue("name").value_or(QString()))) {
            if (active == QLatin1String("Yes") && !p.value("isActive", false))
                continue;
            if (active == QLatin1String("No") && p.value("isActive", false))
                continue;
            rows.append(p);
        }
        return ok(itemsOf(rows));
    });

    // The monthly salary setting
    school.onAdmin("GET", "payroll/run", [payroll, packageStore](const RecordedRequest& request) {
        const QString month = request.queryValue("month").value_or(QString());
        if (!validMonth(month))
            return needMonth();
        Json items = Json::array();
        for (const Json& e : employeesOf(*payroll, DemoSchool::campusOf(request))) {
            const qint64 id = e["id"].get<qint64>();
            // packageId and defaultPackageId both come from the current setting. An employee
            // without a package gets 0 in both.
            items.push_back({{"employeeId", id},
                             {"code", e.value("code", Json())},
                             {"name", e.value("name", Json())},
                             {"designation", e.value("designation", Json())},
                             {"packageId", payroll->packageOf.value(id, 0)},
                             {"defaultPackageId", payroll->packageOf.value(id, 0)}});
        }
        Json packageChoices = Json::array();
        // The choices come from the store behind the package screens, limited to the active ones.
        for (const Json& p : packageStore->records())
            if (p.value("isActive", false))
                packageChoices.push_back({{"id", p["id"]}, {"name", p["name"]}});
        return ok(Json{{"month", month.toStdString()}, {"items", items}, {"packages", packageChoices}});
    });
    school.onAdmin("POST", "payroll/run", [payroll](const RecordedRequest& request) {
        const auto body = bodyObject(request);
        if (!body)
            return badBody();
        // The month is only checked, not stored: packageOf has no month in its key, so a saved
        // package applies to every month that salaryOf works out.
        if (!validMonth(QString::fromStdString(body->value("month", std::string()))))
            return needMonth();
        int count = 0;
        for (const Json& entry : body->value("entries", Json::array())) {
            if (!entry.is_object())
                continue;
            // Replaces the employee's earlier package. A missing or 0 packageId leaves the
            // employee without a salary, and so out of the register. Entries that are not objects
            // were skipped above and do not count in the message.
            payroll->packageOf.insert(entry.value("employeeId", qint64(0)), entry.value("packageId", qint64(0)));
            ++count;
        }
        return message(QStringLiteral("Salary setting saved for %1 employees.").arg(count));
    });

    // Register, salaries and lines
    school.onAdmin("GET", "payroll/register", [payroll](const RecordedRequest& request) {
        const QString month = request.queryValue("month").value_or(QString());
        if (!validMonth(month))
            return needMonth();
        QList<Json> rows;
        // Employees without a salary, for example after it was deleted, get no row at all.
        for (const Json& e : employeesOf(*payroll, DemoSchool::campusOf(request)))
            if (auto salary = salaryOf(*payroll, e["id"].get<qint64>(), month)) {
                // A register row shows totals only; the single lines are read through
                // payroll/salaries with the row's id.
                salary->erase("lines");
                rows.append(*salary);
            }
        return ok(pageOf(rows, request));
    });
    school.onAdmin("GET", "payroll/salaries/by-code", [payroll](const RecordedRequest& request) {
        const QString code = request.queryValue("code").value_or(QString()).trimmed();
        for (const Json& e : payroll->staff->records()) {
            if (QString::fromStdString(e.value("code", std::string())).compare(code, Qt::CaseInsensitive) != 0)
                continue;
            // The salary screens read the months oldest first, each with its label.
            Json salaries = Json::array();
            // Read once before the loop, so all three months are counted from the same day even if
            // midnight passes.
            const QDate today = QDate::currentDate();
            for (int back = 2; back >= 0; --back) {
                // addMonths moves a day that does not exist back to the end of the month, so 31
                // March less one month is the last day of February and no month is skipped or
                // repeated.
                const QDate d = today.addMonths(-back);
                if (auto s = salaryOf(*payroll, e["id"].get<qint64>(), d.toString("yyyy-MM"))) {
                    (*s)["text"] = d.toString("MMMM, yyyy").toStdString();
                    // A month without a salary is left out, so the list can hold fewer than three
                    // entries or none, and the answer is still a success.
                    salaries.push_back(*s);
                }
            }
            Json employee = e;
            employee["salaryType"] = "Monthly";
            return ok(Json{{"employee", employee}, {"months", salaries}});
        }
        return DemoSchool::error(404, QStringLiteral("No employee has that code."));
    });
    onAdminUnder(school, "GET", "payroll/salaries", [payroll](const RecordedRequest& request) {
        const auto id = lastId(request);
        // Takes the id apart again: 3202506 / 1000000 is employee 3 and the remainder is
        // "2025-06". The salary is then computed afresh, with its lines.
        const auto salary = id ? salaryOf(*payroll, *id / 1000000, monthOfSalary(*id)) : std::nullopt;
        return salary ? ok(*salary) : notFound();
    });
    onAdminUnder(school, "DELETE", "payroll/salaries", [payroll](const RecordedRequest& request) {
        const auto id = lastId(request);
        if (!id)
            return notFound();
        // Line ids and salary ids are both plain numbers, so the path decides which set is meant.
        // 32025064 under /lines/ hides only the Provident Fund of employee 3 in June 2025; 3202506
        // without it hides the whole salary. Nothing is looked up first, so an unknown id also
        // answers "Deleted."
        if (request.rawPath.contains("/lines/"))
            payroll->deletedLines.insert(*id);
        else
            payroll->deletedSalaries.insert(*id);
        return message(QStringLiteral("Deleted."));
    });
    onAdminUnder(school, "PUT", "payroll/salaries/lines", [payroll](const RecordedRequest& request) {
        const auto id = lastId(request);
        const auto body = bodyObject(request);
        if (!id || !body)
            return badBody();
        const auto amount = body->find("amount");
        // A missing, non-numeric or negative amount is refused; the order matters, since get would
        // throw on a text. 0 is allowed and keeps the line on the salary with no effect on the
        // totals.
        if (amount == body->end() || !amount->is_number() || amount->get<double>() < 0)
            return fieldError(QStringLiteral("amount"), QStringLiteral("Enter an amount of 0 or more."));
        payroll->lineAmounts.insert(*id, amount->get<double>());
        return message(QStringLiteral("Saved."));
    });

    // Bonuses
    school.onAdmin("GET", "payroll/bonus", [payroll](const RecordedRequest& request) {
        const qint64 employeeId = queryId(request, "employeeId").value_or(0);
        const QString month = request.queryValue("month").value_or(QString());
        // Every line of the month's salary, with its description and whether it adds or deducts.
        QList<Json> rows;
        // A missing or malformed month gives an empty list and not an error.
        if (const auto salary = validMonth(month) ? salaryOf(*payroll, employeeId, month) : std::nullopt)
            for (const Json& line : (*salary)["lines"]) {
                const std::string notes = line.value("notes", std::string());
                // The note describes the line when there is one; package lines have none and fall
                // back to the pay head's name.
                rows.append(Json{{"notes", notes.empty() ? line.value("payHead", std::string()) : notes},
                                 {"type", line.value("type", 1)},
                                 {"amount", line.value("amount", 0.0)}});
            }
        return ok(itemsOf(rows));
    });
    school.onAdmin("POST", "payroll/bonus", [payroll](const RecordedRequest& request) {
        const auto body = bodyObject(request);
        if (!body)
            return badBody();
        if (!body->value("amount", Json()).is_number())
            return fieldError(QStringLiteral("amount"), QStringLiteral("Enter the amount."));
        // Only the amount is checked. The bonus reaches a salary when its employeeId and month
        // match, so salaryOf needs no other step to include it.
        payroll->bonuses->add(*body);
        return message(QStringLiteral("Saved."));
    });

    // Payments and pay slips
    school.onAdmin("GET", "payroll/ledgers", [](const RecordedRequest&) {
        return ok(Json{{"items", Json::array({{{"id", 1}, {"name", "Cash"}, {"kind", "Cash"}},
                                              {{"id", 2}, {"name", "HBL Current Account"}, {"kind", "Bank"}},
                                              {{"id", 3}, {"name", "Meezan Bank Payroll"}, {"kind", "Bank"}}})}});
    });
    school.onAdmin("GET", "payroll/payable", [payroll](const RecordedRequest& request) {
        const qint64 employeeId = queryId(request, "employeeId").value_or(0);
        const QString month = request.queryValue("month").value_or(QString());
        const auto salary = salaryOf(*payroll, employeeId, month);
        if (!salary)
            return DemoSchool::error(404, QStringLiteral("No salary for this employee and month."));
        double paid = 0;
        // While a payment is being edited, its own amount must not count as already paid. With a
        // net of 83850 and payments of 50000 and 20000, excluding the second gives 33850; without
        // that it would be 13850. This is why the sum is redone here and not taken from the
        // salary's "paid".
        const auto exclude = queryId(request, "excludePayment");
        for (const Json& p : payroll->payments->records())
            if (p.value("employeeId", qint64(0)) == employeeId && p.value("month", std::string()) == month.toStdString()
                && (!exclude || p.value("id", qint64(0)) != *exclude))
                paid += p.value("amount", 0.0);
        const double payable = round2((*salary)["net"].get<double>() - paid);
        // Being fully paid is a normal answer with "ok" false and a message, not an error status.
        // Overpayment also ends here, so a negative amount is never sent.
        if (payable <= 0)
            return ok(Json{{"ok", false}, {"amount", 0.0}, {"message", "The salary of this month is fully paid."}});
        return ok(Json{{"ok", true}, {"amount", payable}, {"message", ""}});
    });
    installRecords(school, "payroll/payments", payroll->payments, Listing::Paged);
    // A saved payment keeps what the payment screens read back: the employee, the campus, the
    // month as a date, when it was made and whether it was an advance.
    const auto paymentRecord = [payroll](Json body) -> std::optional<Json> {
        // The body is taken by value, so it can be completed without touching the request. An
        // unknown employee gives no record, and the callers answer with a field error.
        const auto employee = payroll->staff->find(body.value("employeeId", qint64(0)));
        if (!employee)
            return std::nullopt;
        body["code"] = employee->value("code", Json());
        body["name"] = employee->value("name", Json());
        // Copied at the time of saving, and the payment list filters on this copy, so a payment
        // stays with its campus if the employee later moves.
        body["campusId"] = employee->value("campusId", Json());
        // "2025-06" becomes "2025-06-01". The plain month stays in the record as well, because
        // salaryOf and payable match on it.
        body["forMonth"] = body.value("month", std::string()) + "-01";
        body["advance"] = body.value("paymentType", std::string()) == "advance";
        body["date"] = QDateTime::currentDateTime().toString("yyyy-MM-ddTHH:mm:ss").toStdString();
        return body;
    };
    school.onAdmin("POST", "payroll/payments", [payroll, paymentRecord](const RecordedRequest& request) {
        const auto body = bodyObject(request);
        if (!body)
            return badBody();
        if (body->value("voucherNo", std::string()).empty())
            return fieldError(QStringLiteral("voucherNo"), QStringLiteral("Enter the voucher number."));
        if (!validMonth(QString::fromStdString(body->value("month", std::string()))))
            return needMonth();
        // Comes after the month check, so that forMonth is built from a valid month.
        const auto record = paymentRecord(*body);
        if (!record)
            return fieldError(QStringLiteral("employeeId"), QStringLiteral("Choose an employee."));
        const qint64 id = payroll->payments->add(*record);
        return ok(Json{{"id", id}, {"message", "Saved."}});
    });
    onAdminUnder(school, "PUT", "payroll/payments", [payroll, paymentRecord](const RecordedRequest& request) {
        const auto body = bodyObject(request);
        const auto id = lastId(request);
        if (!body || !id)
            return badBody();
        if (body->value("voucherNo", std::string()).empty())
            return fieldError(QStringLiteral("voucherNo"), QStringLiteral("Enter the voucher number."));
        auto record = paymentRecord(*body);
        if (!record)
            return fieldError(QStringLiteral("employeeId"), QStringLiteral("Choose an employee."));
        // paymentRecord stamps the current time, so the original date is put back to keep an edit
        // from changing when the payment was made. It has to be read before replace overwrites the
        // record.
        if (const auto before = payroll->payments->find(*id))
            (*record)["date"] = before->value("date", Json());
        return payroll->payments->replace(*id, *record) ? ok(Json{{"id", *id}, {"message", "Saved."}}) : notFound();
    });
    school.onAdmin("GET", "payroll/payments", [payroll](const RecordedRequest& request) {
        const std::string month = request.queryValue("month").value_or(QString()).toStdString();
        const std::optional<int> campus = DemoSchool::campusOf(request);
        QList<Json> rows;
        // An empty month and a missing campus each mean no filter on that value.
        for (const Json& p : payroll->payments->records())
            if ((month.empty() || p.value("month", std::string()) == month)
                && (!campus || p.value("campusId", 0) == *campus))
                rows.append(p);
        return ok(pageOf(rows, request));
    });
    school.onAdmin("GET", "payroll/payslip", [payroll](const RecordedRequest& request) {
        const qint64 employeeId = queryId(request, "employeeId").value_or(0);
        const QString month = request.queryValue("month").value_or(QString());
        const auto salary = salaryOf(*payroll, employeeId, month);
        if (!salary)
            return DemoSchool::error(404, QStringLiteral("No salary for this employee and month."));
        Json slip = *salary;
        // find cannot come back empty here, because salaryOf gives no salary for an unknown
        // employee and that case has already returned.
        const Json employee = *payroll->staff->find(employeeId);
        slip["schoolName"] = schoolName;
        slip["employee"] = employee;
        // The particulars, the lines and payments as the pay slip names them.
        slip["monthText"] = QDate::fromString(month + "-01", "yyyy-MM-dd").toString("MMMM, yyyy").toStdString();
        slip["campus"] = campusName(employee.value("campusId", 0)).toStdString();
        slip["fatherName"] = "Muhammad Aslam";
        // Made up from the id: for employee 3, 1000000 + 3 * 7919 gives "35202-1023757-1".
        slip["cnic"] = QStringLiteral("35202-%1-1").arg(1000000 + employeeId * 7919).toStdString();
        slip["salaryType"] = "Monthly";
        slip["bankName"] = "HBL";
        slip["bankAccountNumber"] = QStringLiteral("0042-7%1").arg(100000 + employeeId * 31).toStdString();
        double basic = 0;
        Json lines = Json::array();
        // The new lines go into a separate array and replace the old ones after the loop, since
        // changing slip["lines"] while walking through it would break the iteration. Basic salary
        // is picked up on the way, as the absence deduction needs it.
        for (const Json& line : slip["lines"]) {
            if (line.value("payHeadId", 0) == 1)
                basic = line.value("amount", 0.0);
            const std::string notes = line.value("notes", std::string());
            lines.push_back(Json{{"description", notes.empty() ? line.value("payHead", std::string()) : notes},
                                 {"type", line.value("type", 1)},
                                 {"amount", line.value("amount", 0.0)}});
        }
        slip["lines"] = lines;
        // Every third employee was away five days; the first three absences are free.
        const int absents = employeeId % 3 == 1 ? 5 : 1;
        // A day is worth a thirtieth of the basic salary. With 5 absences and a basic of 55000 it
        // is 2 * 55000 / 30 = 3666.67; with 1 absence it is 0.
        const double deduction = absents > 3 ? round2((absents - 3) * basic / 30.0) : 0.0;
        // The absence deduction exists only on the pay slip. The Administration net of 72250 less
        // 3666.67 gives 68583.33, while register and payable go on using 72250.
        const double payable = round2(slip["net"].get<double>() - deduction);
        Json payments = Json::array();
        for (const Json& p : slip["payments"])
            payments.push_back(Json{{"date", p.value("date", Json())},
                                    {"voucherNo", p.value("voucherNo", Json())},
                                    {"advance", p.value("advance", false)},
                                    {"amount", p.value("amount", 0.0)}});
        slip["payments"] = payments;
        slip["absents"] = absents;
        slip["deduction"] = deduction;
        slip["payable"] = payable;
        // What is still owed after the payments: 68583.33 with 50000 paid leaves 18583.33. It goes
        // below 0 when more was paid than is payable.
        slip["balance"] = round2(payable - slip["paid"].get<double>());
        return ok(slip);
    });

    // Staff rating
    installRecords(school, "ratings",
                   std::make_shared<RecordStore>(
                       QList<Json>{{{"description", "Teaching quality, first term"},
                                    {"startDate", QStringLiteral("%1-04-01").arg(QDate::currentDate().year()).toStdString()},
                                    {"closeDate", QStringLiteral("%1-09-30").arg(QDate::currentDate().year()).toStdString()},
                                    {"year", QDate::currentDate().year()}},
                                   {{"description", "Teaching quality, second term"},
                                    {"startDate", QStringLiteral("%1-10-01").arg(QDate::currentDate().year()).toStdString()},
                                    {"closeDate", QStringLiteral("%1-03-31").arg(QDate::currentDate().year() + 1).toStdString()},
                                    {"year", QDate::currentDate().year()}}},
                       QList<const char*>{"description"}, QList<const char*>{"description", "startDate", "closeDate"}),
                   Listing::Whole);
    school.onAdmin("GET", "ratings/active", [payroll](const RecordedRequest&) { return ok(payroll->activeRating); });
    school.onAdmin("PUT", "ratings/active", [payroll](const RecordedRequest& request) {
        const auto body = bodyObject(request);
        if (!body)
            return badBody();
        // Merges the body into the current rating: keys that are sent replace the old ones and the
        // rest stay, so a change of class alone keeps the staff member.
        payroll->activeRating.update(*body);
        return message(QStringLiteral("Saved."));
    });
    school.onAdmin("GET", "ratings/student", [payroll](const RecordedRequest& request) {
        const QString regNo = request.queryValue("regNo").value_or(QString()).trimmed().toUpper();
        const DemoStudent* student = studentByRegNo(regNo);
        const DemoClassSection* cs = student ? classSection(student->classSectionId) : nullptr;
        // Covers both an unknown number and a student whose class section is not found. Past this
        // point the student is known to exist too, since the section was looked up through it.
        if (!cs)
            return DemoSchool::error(404, QStringLiteral("No student has that registration number."));
        return ok(Json{{"regNo", student->registrationNo},
                       {"campus", campusName(cs->campusId).toStdString()},
                       {"name", student->name},
                       {"className", className(cs->classId).toStdString()},
                       {"section", sectionName(cs->sectionId).toStdString()},
                       {"rate", payroll->rates.value(regNo, 0)}});
    });
    school.onAdmin("POST", "ratings/rate", [payroll](const RecordedRequest& request) {
        const auto body = bodyObject(request);
        if (!body)
            return badBody();
        // A missing rate reads as 0 and is refused by the range check.
        const qint64 rate = body->value("rate", qint64(0));
        if (rate < 1 || rate > 5)
            return fieldError(QStringLiteral("rate"), QStringLiteral("Give a rate from 1 to 5."));
        // A new rate replaces the student's earlier one. The upper case matches the form in which
        // ratings/student looks the number up.
        payroll->rates.insert(QString::fromStdString(body->value("regNo", std::string())).toUpper(), int(rate));
        return message(QStringLiteral("Rated."));
    });

    // Payroll setup: designations say how many employees hold them; packages carry their
    // total "amount" and their lines the pay head's "name" and "type"; package 0 is the
    // template of a new package, every pay head at 0.
    const auto setupId = [](const Json& value) -> qint64 { return value.is_number() ? value.get<qint64>() : 0; };
    school.onAdmin("GET", "designations", [designationStore, payroll, setupId](const RecordedRequest&) {
        QList<Json> rows;
        // Each designation is a copy, so the count is worked out anew for every request and not
        // written to the store. Employees who have left still count as holders.
        for (Json designation : designationStore->records()) {
            int holders = 0;
            for (const Json& employee : payroll->staff->records())
                if (setupId(employee.value("designationId", Json())) == setupId(designation["id"]))
                    ++holders;
            designation["employees"] = holders;
            rows.append(designation);
        }
        return ok(itemsOf(rows));
    });
    // Completes a stored package for display. Name and type of each line come from headStore at
    // the time of the request, so a renamed pay head shows its new name in every package without
    // the packages being saved again.
    const auto packageView = [headStore, setupId](Json package) {
        Json lines = Json::array();
        double total = 0;
        for (Json line : package.value("payHeads", Json::array())) {
            if (!line.is_object())
                continue;
            const auto head = headStore->find(setupId(line.value("payHeadId", Json())));
            // A line whose pay head is no longer found counts as an addition with an empty name.
            const qint64 type = head ? setupId(head->value("type", Json(1))) : 1;
            line["name"] = head ? head->value("name", Json("")) : Json("");
            line["type"] = type;
            const Json amount = line.value("amount", Json(0));
            // The type supplies the sign, so deductions lower the total: Senior Teacher comes to
            // 89500 - 5650 = 83850. Amounts that are not numbers, or not above 0, stay in the
            // lines but add nothing.
            if (amount.is_number() && amount.get<double>() > 0)
                total += amount.get<double>() * double(type);
            lines.push_back(line);
        }
        package["payHeads"] = lines;
        package["amount"] = round2(total);
        return package;
    };
    school.onAdmin("GET", "payroll/packages", [packageStore, packageView](const RecordedRequest& request) {
        const QString active = request.queryValue("active").value_or(QString());
        QList<Json> rows;
        for (const Json& p : packageStore->matching(request.queryValue("name").value_or(QString()))) {
            // Comparing as Json lets a null or a text in isActive count as inactive, where reading
            // it as a bool would throw.
            const bool isActive = p.value("isActive", Json(false)) == Json(true);
            // Only the exact words "Yes" and "No" filter; anything else, or nothing, lists both
            // kinds.
            if ((active == QLatin1String("Yes") && !isActive) || (active == QLatin1String("No") && isActive))
                continue;
            rows.append(packageView(p));
        }
        return ok(itemsOf(rows));
    });
    onAdminUnder(school, "GET", "payroll/packages", [packageStore, headStore, packageView](const RecordedRequest& request) {
        const auto id = lastId(request);
        // Handled before the store is asked, since 0 stands for the template and not for a saved
        // package. Its lines come from headStore, so pay heads added while the server runs are
        // offered too.
        if (id && *id == 0) {
            Json lines = Json::array();
            for (const Json& head : headStore->records())
                lines.push_back({{"payHeadId", head["id"]}, {"name", head.value("name", Json(""))},
                                 {"type", head.value("type", Json(1))}, {"amount", 0}});
            return ok(Json{{"id", 0}, {"name", ""}, {"isActive", true}, {"narration", ""}, {"payHeads", lines}});
        }
        const auto record = id ? packageStore->find(*id) : std::nullopt;
        return record ? ok(packageView(*record)) : notFound();
    });
}

}  // namespace zorvane::demo
