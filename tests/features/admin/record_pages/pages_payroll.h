#pragma once
// The payroll pages in the table of record pages: one row per page (see record_page.h).

#include "features/admin/record_pages/record_page.h"

#include "core/models/json_values.h"
#include "shared/admin_ui/adaptive_data_table.h"
#include "shared/admin_ui/cell_table_view.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/small_inputs.h"

#include <QComboBox>
#include <QDate>
#include <QList>
#include <QtTest>

#include <memory>

namespace zorvane::testing {

// Pays the first employee of the first campus `parts` times in this month, a voucher each, as the
// accountant would through the API.
inline std::function<QCoro::Task<void>(AdminApi api)> payFirstEmployee(int parts)
{
    return [parts](AdminApi api) -> QCoro::Task<void> {
        const Json employees = co_await api.getMap("lookups/employees", QueryMap{{"campusId", "1"}});
        const qint64 employee = asInt(member(rowsOf(employees).at(0), "id"));
        const std::string month = QDate::currentDate().toString("yyyy-MM").toStdString();
        for (int part = 1; part <= parts; ++part)
            co_await api.post("payroll/payments", Json{{"employeeId", employee},
                                                       {"month", month},
                                                       {"voucherNo", "PV-" + std::to_string(part)},
                                                       {"amount", 100.0},
                                                       {"ledgerId", 2},
                                                       {"chequeNo", ""},
                                                       {"chequeDate", nullptr},
                                                       {"paymentType", "normal"},
                                                       {"narration", ""}});
    };
}

// A package of the roster's choices that is not `row`'s.
inline qint64 otherPackage(const Json& roster, const Json& row)
{
    for (const Json& package : rowsOf(roster, "packages"))
        if (asInt(member(package, "id")) != asInt(member(row, "packageId")))
            return asInt(member(package, "id"));
    return 0;
}

inline QList<RecordPage> payrollPages()
{
    // The package the other user sets for the second employee of the salary setting.
    const auto setting = std::make_shared<qint64>(0);
    return {
        // A bonus or deduction typed for an employee's month.
        {.name = "Bonus/Deduction", .location = "/hr/bonus", .title = "Bonus/Deduction", .field = "amount"},
        {.name = "Monthly Salary Register",
         .location = "/hr/salary-register",
         .title = "Monthly Salary Register",
         .list = "payroll/register"},
        // The month's payments, more than a page of them once the accountant has paid the first
        // employee in parts.
        {.name = "Salary Payment Register",
         .location = "/hr/payments",
         .title = "Salary Payment Register",
         .list = "payroll/payments",
         .paged = true,
         .prepare = payFirstEmployee(16)},
        // A payment to the first employee of the first campus, its amount as the school proposes.
        {.name = "Salary Payments",
         .location = "/hr/payment",
         .title = "Salary Payments",
         .field = "voucherNo",
         .save = "payroll/payments"},
        // The office notes a payment it made while the accountant corrects its voucher number.
        {.name = "Salary Payment Edit",
         .location = "/hr/payments/1/edit",
         .title = "Salary Payment Edit",
         .prepare = payFirstEmployee(1),
         .save = "payroll/payments",
         .openEdit = [](QWidget*) {},
         .otherUser = [](AdminApi api, QueryMap) -> QCoro::Task<void> {
             Json payment = co_await api.getMap("payroll/payments/1");
             payment["voucherNo"] = "PV-1 corrected";
             co_await api.put("payroll/payments/1", payment);
         },
         .editField = "narration",
         .bothKept = [](const Json& sent) { QCOMPARE(asText(member(sent, "voucherNo")), QString("PV-1 corrected")); },
         .record = "payroll/payments/1",
         .formKeys = true,
         .numbers = {"amount"}},
        // The month's packages of the first campus's employees: the other user sets the second
        // employee's while this user picks another for the first.
        {.name = "Salary Setting",
         .location = "/hr/salary-setting",
         .title = "Monthly Salary Setting",
         .list = "payroll/run",
         .saveMethod = "POST",
         .save = "payroll/run",
         .openEdit = [](QWidget*) {},
         .otherUser = [setting](AdminApi api, QueryMap read) -> QCoro::Task<void> {
             const Json roster = co_await api.getMap("payroll/run", read);
             const Json second = rowsOf(roster).at(1);
             *setting = otherPackage(roster, second);
             co_await api.post("payroll/run", Json{{"month", read.value("month").toStdString()},
                                                   {"entries", Json::array({Json{{"employeeId", second.at("employeeId")},
                                                                                 {"packageId", *setting}}})}});
         },
         .change =
             [](QWidget* page) {
                 auto* grid = page->findChild<GridTable*>();
                 QVERIFY(grid);
                 tables::CellTableView* view = grid->table()->tableView();
                 const QModelIndex cell = view->model()->index(0, 4);
                 QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
                 auto* drop = qobject_cast<PickDropdown*>(view->indexWidget(cell));
                 QVERIFY(drop);
                 QComboBox* box = drop->comboBox();
                 QTRY_VERIFY(box->count() > 1);
                 const int other = (box->currentIndex() + 1) % box->count();
                 box->setCurrentIndex(other);
                 Q_EMIT box->activated(other);
             },
         .editMethod = "POST",
         .otherKept = [setting](AdminApi api, QueryMap read) -> QCoro::Task<QString> {
             const Json second = rowsOf(co_await api.getMap("payroll/run", read)).at(1);
             co_return asInt(member(second, "packageId")) == *setting
                           ? QString()
                           : QStringLiteral("second employee's package: %1, not %2").arg(asInt(member(second, "packageId"))).arg(*setting);
         },
         .savedText = "Salary setting saved"},
        {.name = "Salary Package Register",
         .location = "/hr/packages",
         .title = "Salary Package Register",
         .list = "payroll/packages"},
        // One user changes the package's first amount while the other renames it.
        {.name = "Salary Package Edit",
         .location = "/hr/packages/1/edit",
         .title = "Salary Package Edit",
         .field = "name",
         .saveMethod = "PUT",
         .save = "payroll/packages/1",
         .openEdit = [](QWidget*) {},
         .otherUser = [](AdminApi api, QueryMap) -> QCoro::Task<void> {
             Json package = co_await api.getMap("payroll/packages/1");
             Json heads = member(package, "payHeads");
             heads[0]["amount"] = 98765.0;
             package["payHeads"] = heads;
             co_await api.put("payroll/packages/1", package);
         },
         .editField = "name",
         .bothKept = [](const Json& sent) {
             const Json heads = member(sent, "payHeads");
             QVERIFY(heads.is_array() && !heads.empty());
             QCOMPARE(asNum(member(heads[0], "amount")), 98765.0);
         },
         .record = "payroll/packages/1"},
        {.name = "Pay Heads",
         .location = "/hr/payheads",
         .title = "Pay Head",
         .list = "payroll/payheads",
         .field = "name",
         .save = "payroll/payheads",
         // The accountant notes the first pay head while the office renames it.
         .otherUser = [](AdminApi api, QueryMap) -> QCoro::Task<void> {
             const Json heads = co_await api.getMap("payroll/payheads");
             Json head = rowsOf(heads).at(0);
             head["narration"] = "Paid monthly";
             co_await api.put("payroll/payheads/" + asText(member(head, "id")), head);
         },
         .editField = "name",
         .bothKept = [](const Json& sent) { QCOMPARE(asText(member(sent, "narration")), QString("Paid monthly")); },
         // Its save sends the name, the type and the narration.
         .records = "payroll/payheads",
         .formKeys = true,
         .numbers = {"type"}},
        {.name = "Designations",
         .location = "/hr/designation",
         .title = "Designation",
         .list = "designations",
         .field = "name",
         .save = "designations",
         // One user raises the first designation's advance amount while the other renames it.
         .otherUser = [](AdminApi api, QueryMap) -> QCoro::Task<void> {
             const Json designations = co_await api.getMap("designations");
             Json designation = rowsOf(designations).at(0);
             designation["advanceAmount"] = 65000.0;
             co_await api.put("designations/" + asText(member(designation, "id")), designation);
         },
         .editField = "name",
         .bothKept = [](const Json& sent) { QCOMPARE(asNum(member(sent, "advanceAmount")), 65000.0); },
         // Its save sends the name, the two amounts (as the numbers the endpoint takes) and the
         // narration.
         .records = "designations",
         .formKeys = true,
         .numbers = {"leaveDays", "advanceAmount"}},
        // The whole list, unpaged: a designation leaves it only when deleted.
        {.name = "Designations, deleted meanwhile",
         .location = "/hr/designation",
         .title = "Designation",
         .save = "designations",
         .editField = "name",
         .moveAway = [](AdminApi api) -> QCoro::Task<void> {
             const Json first = rowsOf(co_await api.getMap("designations")).at(0);
             co_await api.del("designations/" + asText(member(first, "id")));
         }},
    };
}

}  // namespace zorvane::testing
