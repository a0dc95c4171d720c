/*
 * Builds the path, query and JSON body of staff and payroll requests and hands them to AdminApi,
 * which carries them out. Many operations just return the facade's task; those written as
 * coroutines copy api_ first, because the group object may be gone when the reply arrives. Saves
 * of designations, pay heads, packages and payments share saveRecord, which picks POST or PUT by
 * the presence of an id. Replies that hold lists beside a record are split by the fromJson
 * functions, which getMapRead takes as readers. AdminApi is borrowed, not owned, so it has to
 * outlive the group and its use.
 */
#include "core/endpoints/hr_api.h"

#include "core/endpoints/path_segment.h"

#include "core/models/json_values.h"
#include "core/endpoints/admin_api.h"
#include "core/endpoints/endpoint_calls.h"

namespace zorvane {

using endpoints::rowsAt;

namespace {

// Kept as text because it goes straight into the query. employeeRegister, salaryRegister and
// salaryPayments share it, so a changed value shifts the page count of all three: at 15 rows, 31
// records need three pages.
constexpr auto kRegisterPageSize = "15";

// Without an id: POST to the collection; with one (0 included): PUT to the record's path.
QCoro::Task<void> saveRecord(AdminApi* api, QString path, Json body, std::optional<qint64> id)
{
    // path and body are by-value parameters, so the coroutine frame owns them while the request is
    // pending. As references they would dangle, since callers pass temporaries and return at once.
    if (id)
        co_await api->put(withId(path, *id), std::move(body));
    else
        co_await api->post(std::move(path), std::move(body));
}

}  // namespace

QString hrMonth(const QDate& date)
{
    // Fixed widths make the keys sort as text in date order, "2024-12" before "2025-03". An
    // invalid QDate reports year 0 and month 0 and is not refused here.
    return yearText(date.year()) + u'-' + two(date.month());
}

QString hrMonth(const QDateTime& date)
{
    // date() is the calendar day in the value's own time zone, without conversion: 31 March 23:30
    // held in UTC gives March, even where the local clock already shows April.
    return hrMonth(date.date());
}

HrApi AdminApi::hr()
{
    return HrApi(*this);
}

// Employees

QCoro::Task<JsonRows> HrApi::employeePick(qint64 campusId)
{
    return rowsAt(api_, "lookups/employees", QueryMap{{"campusId", QString::number(campusId)}});
}

QCoro::Task<Json> HrApi::employeeRegister(qint64 campusId, int page, QString search)
{
    return api_->getMap("staff", QueryMap{{"campusId", QString::number(campusId)},
                                          {"search", search},
                                          {"page", QString::number(page)},
                                          {"pageSize", kRegisterPageSize}});
}

QCoro::Task<Json> HrApi::employee(qint64 id)
{
    return api_->getMap(withId("staff", id));
}

QCoro::Task<Json> HrApi::staffFormLookups()
{
    return api_->getMap("lookups/staff-form");
}

// saveRecord cannot serve here: it drops the reply, and this method has to read the id from it.
QCoro::Task<qint64> HrApi::saveEmployee(Json body, std::optional<qint64> id)
{
    AdminApi* api = api_;
    // (No co_await inside ?: here: GCC 12 miscompiles it.)
    Json answer;
    if (id)
        answer = co_await api->put(withId("staff", *id), std::move(body));
    else
        answer = co_await api->post("staff", std::move(body));
    // A missing id and a null one are treated alike and fall back to the id passed in: a PUT for 7
    // answered with {"id": null} gives 7. After a POST there is nothing to fall back to, so 0 then
    // means that the new id is unknown.
    const auto saved = answer.find("id");
    if (saved != answer.end() && !saved->is_null())
        co_return asInt(*saved);
    co_return id.value_or(0);
}

QCoro::Task<std::optional<QByteArray>> HrApi::employeePhoto(qint64 id)
{
    return api_->getBytes(withId("staff", id) + "/photo");
}

QCoro::Task<void> HrApi::uploadEmployeePhoto(qint64 id, QByteArray bytes, QString fileName)
{
    AdminApi* api = api_;
    co_await api->postFile(withId("staff", id) + "/photo", std::move(bytes), std::move(fileName));
}

QCoro::Task<void> HrApi::leaveEmployee(qint64 id, Json body)
{
    AdminApi* api = api_;
    co_await api->post(withId("staff", id) + "/leave", std::move(body));
}

// Designations and pay heads

QCoro::Task<JsonRows> HrApi::designations()
{
    return rowsAt(api_, "designations");
}

QCoro::Task<void> HrApi::saveDesignation(Json body, std::optional<qint64> id)
{
    return saveRecord(api_, "designations", std::move(body), id);
}

QCoro::Task<void> HrApi::deleteDesignation(qint64 id)
{
    return api_->del(withId("designations", id));
}

QCoro::Task<JsonRows> HrApi::payHeads()
{
    return rowsAt(api_, "payroll/payheads");
}

QCoro::Task<void> HrApi::savePayHead(Json body, std::optional<qint64> id)
{
    return saveRecord(api_, "payroll/payheads", std::move(body), id);
}

QCoro::Task<void> HrApi::deletePayHead(qint64 id)
{
    return api_->del(withId("payroll/payheads", id));
}

// Salary packages and the monthly salary setting

QCoro::Task<JsonRows> HrApi::packages(QString active, QString name)
{
    return rowsAt(api_, "payroll/packages", QueryMap{{"name", name}, {"active", active}});
}

// The pay-head lines end up in two places, inside record under "payHeads" and in payHeads. A
// change to one does not reach the other.
SalaryPackage SalaryPackage::fromJson(const Json& answer)
{
    return SalaryPackage{answer, rowsOf(answer, "payHeads")};
}

QCoro::Task<SalaryPackage> HrApi::package(qint64 id)
{
    AdminApi* api = api_;
    // The reply is split by the reader inside getMapRead, not in this coroutine after the await,
    // so fromJson must depend on nothing but the answer it is given.
    co_return co_await api->getMapRead<SalaryPackage>(withId("payroll/packages", id), &SalaryPackage::fromJson);
}

QCoro::Task<void> HrApi::savePackage(Json body, std::optional<qint64> id)
{
    return saveRecord(api_, "payroll/packages", std::move(body), id);
}

QCoro::Task<void> HrApi::deletePackage(qint64 id)
{
    return api_->del(withId("payroll/packages", id));
}

QCoro::Task<JsonRows> HrApi::salaryRoster(QString month, qint64 campusId)
{
    return rowsAt(api_, "payroll/run", QueryMap{{"month", month}, {"campusId", QString::number(campusId)}});
}

QCoro::Task<Json> HrApi::saveSalarySetting(QString month, Json entries)
{
    // Posts to the path that salaryRoster reads. The month stands once beside the entries, so one
    // call covers a single month.
    return api_->post("payroll/run", Json{{"month", month.toStdString()}, {"entries", std::move(entries)}});
}

// Salary register, salary lines and bonuses

QCoro::Task<Json> HrApi::salaryRegister(qint64 campusId, QString month, int page)
{
    return api_->getMap("payroll/register", QueryMap{{"month", month},
                                                     {"campusId", QString::number(campusId)},
                                                     {"search", QString()},
                                                     {"page", QString::number(page)},
                                                     {"pageSize", kRegisterPageSize}});
}

SalaryLookup SalaryLookup::fromJson(const Json& answer)
{
    SalaryLookup lookup;
    // An employee that is null or of another type just leaves the optional empty, and the months
    // are still read. A malformed month list instead throws from here, and the employee already
    // found is lost with it.
    if (const Json& employee = member(answer, "employee"); employee.is_object())
        lookup.employee = employee;
    lookup.months = rowsOf(answer, "months");
    return lookup;
}

MonthSalary MonthSalary::fromJson(const Json& answer)
{
    MonthSalary salary;
    // Unlike SalaryPackage, the record is copied without its lists, so lines and payments are held
    // only once.
    for (const auto& [key, value] : answer.items())
        if (key != "lines" && key != "payments")
            salary.record[key] = value;
    // A malformed list must not cost the caller the record, so the fault is stored instead of
    // thrown. The order decides what survives: bad "lines" leave both lists empty because
    // "payments" is then not read, while bad "payments" alone keep the lines.
    try {
        salary.lines = rowsOf(answer, "lines");
        salary.payments = rowsOf(answer, "payments");
    } catch (const std::exception&) {
        // current_exception gives the exception only while it is being handled, so it is taken
        // here. The pointer keeps it alive for a later rethrow; a null listsFault means both lists
        // were read.
        salary.listsFault = std::current_exception();
    }
    return salary;
}

QCoro::Task<MonthSalary> HrApi::salary(qint64 id)
{
    AdminApi* api = api_;
    co_return co_await api->getMapRead<MonthSalary>(withId("payroll/salaries", id), &MonthSalary::fromJson);
}

QCoro::Task<SalaryLookup> HrApi::salariesByCode(QString code)
{
    AdminApi* api = api_;
    co_return co_await api->getMapRead<SalaryLookup>(QStringLiteral("payroll/salaries/by-code"), &SalaryLookup::fromJson,
                                                     QueryMap{{"code", code}});
}

QCoro::Task<void> HrApi::deleteSalary(qint64 id)
{
    return api_->del(withId("payroll/salaries", id));
}

// An int argument also lands here, because its standard conversion to double ranks above building
// a Json from it. The Json overload needs an actual Json.
QCoro::Task<void> HrApi::updateSalaryLine(qint64 lineId, double amount)
{
    AdminApi* api = api_;
    Json body{{"amount", amount}};
    co_await api->put(withId("payroll/salaries/lines", lineId), std::move(body));
}

QCoro::Task<void> HrApi::updateSalaryLine(qint64 lineId, Json body)
{
    AdminApi* api = api_;
    co_await api->put(withId("payroll/salaries/lines", lineId), std::move(body));
}

QCoro::Task<void> HrApi::deleteSalaryLine(qint64 lineId)
{
    return api_->del(withId("payroll/salaries/lines", lineId));
}

QCoro::Task<JsonRows> HrApi::bonusLines(qint64 employeeId, QString month)
{
    return rowsAt(api_, "payroll/bonus", QueryMap{{"employeeId", QString::number(employeeId)}, {"month", month}});
}

QCoro::Task<void> HrApi::addBonus(Json body)
{
    AdminApi* api = api_;
    co_await api->post("payroll/bonus", std::move(body));
}

// Salary payments and pay slips

QCoro::Task<JsonRows> HrApi::cashBankLedgers()
{
    return rowsAt(api_, "payroll/ledgers");
}

QCoro::Task<Json> HrApi::payable(qint64 employeeId, QString month, std::optional<qint64> excludePayment)
{
    QueryMap query{{"employeeId", QString::number(employeeId)}, {"month", month}};
    // Tests whether an id was given, not its value: an excludePayment of 0 is still sent, as "0".
    if (excludePayment)
        query.set("excludePayment", QString::number(*excludePayment));
    return api_->getMap("payroll/payable", std::move(query));
}

QCoro::Task<Json> HrApi::salaryPayments(qint64 campusId, QString month, int page)
{
    // Takes no search text and sends an empty one, as salaryRegister does, so callers can narrow
    // the list only by month and campus.
    return api_->getMap("payroll/payments", QueryMap{{"month", month},
                                                     {"campusId", QString::number(campusId)},
                                                     {"search", QString()},
                                                     {"page", QString::number(page)},
                                                     {"pageSize", kRegisterPageSize}});
}

QCoro::Task<Json> HrApi::salaryPayment(qint64 id)
{
    return api_->getMap(withId("payroll/payments", id));
}

QCoro::Task<void> HrApi::saveSalaryPayment(Json body, std::optional<qint64> id)
{
    return saveRecord(api_, "payroll/payments", std::move(body), id);
}

QCoro::Task<void> HrApi::deleteSalaryPayment(qint64 id)
{
    return api_->del(withId("payroll/payments", id));
}

QCoro::Task<Json> HrApi::paySlip(qint64 employeeId, QString month)
{
    return api_->getMap("payroll/payslip", QueryMap{{"employeeId", QString::number(employeeId)}, {"month", month}});
}

// The part of the paySlip template that does not depend on its type. It lives here because the
// header only forward-declares AdminApi and so cannot call getMapRead on it.
QCoro::Task<void> HrApi::readPaySlip(qint64 employeeId, QString month, std::function<void(const Json&)> take)
{
    AdminApi* api = api_;
    co_await api->getMapRead<bool>(
        "payroll/payslip",
        [take = std::move(take)](const Json& slip) {
            // The bool only satisfies getMapRead, which wants a reader with a result; the real
            // result leaves through take. The paySlip template dereferences its shared optional
            // once this task has finished, so take must have run before a normal finish.
            take(slip);
            return true;
        },
        QueryMap{{"employeeId", QString::number(employeeId)}, {"month", month}});
}

// Staff rating

QCoro::Task<JsonRows> HrApi::ratings()
{
    return rowsAt(api_, "ratings");
}

QCoro::Task<void> HrApi::saveRating(Json body)
{
    AdminApi* api = api_;
    // There is no id parameter and so no PUT as in saveRecord: each call posts to the collection.
    co_await api->post("ratings", std::move(body));
}

QCoro::Task<void> HrApi::deleteRating(qint64 id)
{
    return api_->del(withId("ratings", id));
}

QCoro::Task<Json> HrApi::activeRating()
{
    return api_->getMap("ratings/active");
}

QCoro::Task<void> HrApi::setActiveRating(Json body)
{
    AdminApi* api = api_;
    co_await api->put("ratings/active", std::move(body));
}

QCoro::Task<Json> HrApi::ratingStudent(QString regNo, qint64 campusId)
{
    return api_->getMap("ratings/student", QueryMap{{"regNo", regNo}, {"campusId", QString::number(campusId)}});
}

QCoro::Task<void> HrApi::rate(QString regNo, int rate, qint64 campusId)
{
    AdminApi* api = api_;
    // The campus goes out as a JSON number here but as query text in ratingStudent. The range of
    // rate is not checked before sending.
    Json body{{"regNo", regNo.toStdString()}, {"rate", rate}, {"campusId", campusId}};
    co_await api->post("ratings/rate", std::move(body));
}

}  // namespace zorvane
