#pragma once
// Staff and payroll: the month key of payroll, fee-slip and message endpoints, and HrApi,
// the endpoint group of staff records and payroll.

#include "core/models/json.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace zorvane {

class AdminApi;

// A salary package as read: the record whole, every key as it came, and its pay-head lines.
// Taken apart beside the window: a school may keep thousands of pay heads.
struct SalaryPackage {
    Json record = Json::object();
    JsonRows payHeads;

    // Throws TypeError when "payHeads" is not a list of objects.
    static SalaryPackage fromJson(const Json& answer);
};

// An employee's salaries as a search by code finds them: the employee (none when the answer
// holds no object) and the months there is a salary of. Taken apart beside the window: an
// employee may have years of months.
struct SalaryLookup {
    std::optional<Json> employee;
    JsonRows months;

    // Throws TypeError when "months" is not a list of objects.
    static SalaryLookup fromJson(const Json& answer);
};

// One employee's salary of a month, taken apart beside the window: the record without its
// lists, then its lines and payments. A list that is no list of objects is read as none, and
// the lists after it too; `listsFault` then holds why.
struct MonthSalary {
    Json record = Json::object();
    JsonRows lines;
    JsonRows payments;
    std::exception_ptr listsFault;

    static MonthSalary fromJson(const Json& answer);
};

// "yyyy-MM" from the date's own year and month (year padded to four digits); day, time and
// time zone are ignored: March 2025 gives "2025-03".
QString hrMonth(const QDate& date);
QString hrMonth(const QDateTime& date);

// Staff records and payroll: the employee choice list and register, employee records and
// photos, leaving, designations, pay heads, salary packages, the monthly salary setting and
// register, salary lines, bonuses, salary payments, pay slips and staff rating of students.
//
// A short-lived value over the facade (api.hr().employee(3)): every operation makes one
// request, keeps no state and catches nothing. Months are hrMonth texts; campus ids are
// required. Register pages hold 15 rows. "Rows" answers are the copies of the reply's
// "items" (TypeError when they are not a list of objects).
class HrApi {
public:
    explicit HrApi(AdminApi& api) : api_(&api) {}

    // Employees.
    QCoro::Task<JsonRows> employeePick(qint64 campusId);
    // One page of the register; search is sent as given, also when empty.
    QCoro::Task<Json> employeeRegister(qint64 campusId, int page, QString search);
    QCoro::Task<Json> employee(qint64 id);
    QCoro::Task<Json> staffFormLookups();
    // POST staff without an id, PUT staff/<id> with one (0 included). Answers the reply's
    // "id" through asInt, else the given id, else 0.
    QCoro::Task<qint64> saveEmployee(Json body, std::optional<qint64> id = std::nullopt);
    // None when the employee has no photo (404).
    QCoro::Task<std::optional<QByteArray>> employeePhoto(qint64 id);
    QCoro::Task<void> uploadEmployeePhoto(qint64 id, QByteArray bytes, QString fileName);
    // body: "leavingDate", "reason", "remarks".
    QCoro::Task<void> leaveEmployee(qint64 id, Json body);

    // Designations and pay heads. Without an id a record is created; any id (0 included)
    // updates that record.
    QCoro::Task<JsonRows> designations();
    // body: "name", "leaveDays", "advanceAmount", "narration".
    QCoro::Task<void> saveDesignation(Json body, std::optional<qint64> id = std::nullopt);
    QCoro::Task<void> deleteDesignation(qint64 id);
    QCoro::Task<JsonRows> payHeads();
    // body: "name", "type" (1 addition, -1 deduction), "narration".
    QCoro::Task<void> savePayHead(Json body, std::optional<qint64> id = std::nullopt);
    QCoro::Task<void> deletePayHead(qint64 id);

    // Salary packages and the monthly salary setting. "name" is always sent.
    QCoro::Task<JsonRows> packages(QString active, QString name = QString());
    QCoro::Task<SalaryPackage> package(qint64 id);
    // body: "name", "isActive", "narration", "payHeads" (list of {"payHeadId", "amount"}).
    QCoro::Task<void> savePackage(Json body, std::optional<qint64> id = std::nullopt);
    QCoro::Task<void> deletePackage(qint64 id);
    QCoro::Task<JsonRows> salaryRoster(QString month, qint64 campusId);
    // entries: list of {"employeeId", "packageId"}. The caller shows the reply's "message".
    QCoro::Task<Json> saveSalarySetting(QString month, Json entries);

    // Salary register, salary lines and bonuses. The register always sends an empty "search".
    QCoro::Task<Json> salaryRegister(qint64 campusId, QString month, int page);
    QCoro::Task<MonthSalary> salary(qint64 id);
    QCoro::Task<SalaryLookup> salariesByCode(QString code);
    QCoro::Task<void> deleteSalary(qint64 id);
    QCoro::Task<void> updateSalaryLine(qint64 lineId, double amount);
    // The same with the body as the edit built it ({"amount"}: the line's amount as loaded when
    // left alone, else the typed one as a number).
    QCoro::Task<void> updateSalaryLine(qint64 lineId, Json body);
    QCoro::Task<void> deleteSalaryLine(qint64 lineId);
    QCoro::Task<JsonRows> bonusLines(qint64 employeeId, QString month);
    // body: "employeeId", "month", "payHeadId", "amount", "notes".
    QCoro::Task<void> addBonus(Json body);

    // Salary payments and pay slips.
    QCoro::Task<JsonRows> cashBankLedgers();
    // "excludePayment" (the payment being edited) is sent only when given.
    QCoro::Task<Json> payable(qint64 employeeId, QString month, std::optional<qint64> excludePayment = std::nullopt);
    QCoro::Task<Json> salaryPayments(qint64 campusId, QString month, int page);
    QCoro::Task<Json> salaryPayment(qint64 id);
    // body: "employeeId", "month", "voucherNo", "amount", "ledgerId", "chequeNo",
    // "chequeDate", "paymentType", "narration".
    QCoro::Task<void> saveSalaryPayment(Json body, std::optional<qint64> id = std::nullopt);
    QCoro::Task<void> deleteSalaryPayment(qint64 id);
    QCoro::Task<Json> paySlip(qint64 employeeId, QString month);
    // The slip taken apart by `read`, beside the window when it is long (a slip of thousands
    // of lines and payments): `read` must touch nothing but the slip.
    template <typename T>
    QCoro::Task<T> paySlip(qint64 employeeId, QString month, std::function<T(const Json&)> read)
    {
        auto result = std::make_shared<std::optional<T>>();
        co_await readPaySlip(employeeId, std::move(month),
                             [result, read = std::move(read)](const Json& slip) { result->emplace(read(slip)); });
        co_return std::move(**result);
    }

    // Staff rating.
    QCoro::Task<JsonRows> ratings();
    QCoro::Task<void> saveRating(Json body);
    QCoro::Task<void> deleteRating(qint64 id);
    QCoro::Task<Json> activeRating();
    // body: "ratingId", "campusId", "classId", "staffId".
    QCoro::Task<void> setActiveRating(Json body);
    QCoro::Task<Json> ratingStudent(QString regNo, qint64 campusId);
    QCoro::Task<void> rate(QString regNo, int rate, qint64 campusId);

private:
    // The slip handed to `take` where the answer is read.
    QCoro::Task<void> readPaySlip(qint64 employeeId, QString month, std::function<void(const Json&)> take);

    AdminApi* api_;
};

}  // namespace zorvane
