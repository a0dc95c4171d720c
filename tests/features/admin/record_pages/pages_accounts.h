#pragma once
// The accounts pages in the table of record pages: one row per page (see record_page.h).

#include "features/admin/record_pages/record_page.h"

#include "core/models/json_values.h"

#include <QList>
#include <QtTest>

namespace zorvane::testing {

inline QList<RecordPage> accountsPages()
{
    return {
        {.name = "Account Group",
         .location = "/accounts/groups",
         .title = "Account Group",
         .list = "accounts/groups",
         .field = "accountGroupName",
         .save = "accounts/groups",
         .editRow = 6,
         // The accountant notes "Cash-in-Hand" (the first group the school may change) while
         // the office renames it.
         .otherUser = [](AdminApi api, QueryMap) -> QCoro::Task<void> {
             Json group = co_await api.getMap("accounts/groups/7");
             group["narration"] = "Petty cash";
             co_await api.put("accounts/groups/7", group);
         },
         .editField = "accountGroupName",
         .bothKept = [](const Json& sent) { QCOMPARE(asText(member(sent, "narration")), QString("Petty cash")); },
         // Its save sends the group's own five keys; the edit reads the group by its id (the
         // list names the parent where the record holds its id).
         .records = "accounts/groups",
         .readsOne = true,
         .formKeys = true},
        // The groups a new group goes under: while they fail, no group is filed at the top.
        {.name = "Account Group, its Under list",
         .location = "/accounts/groups",
         .title = "Account Group",
         .list = "accounts/lookups/groups",
         .listFeedsForm = true,
         .save = "accounts/groups"},
        // The whole tree of groups and ledgers, read once.
        {.name = "Chart of Accounts", .location = "/accounts/chart", .title = "Chart of Accounts",
         .list = "accounts/chart"},
        // The postings of the first bank account come with the page; its bank accounts first.
        {.name = "Bank Reconciliation", .location = "/accounts/bank-reconciliation", .title = "Bank Reconciliation",
         .list = "accounts/bank-reconciliation"},
        {.name = "Bank Reconciliation, its bank accounts", .location = "/accounts/bank-reconciliation",
         .title = "Bank Reconciliation", .list = "accounts/lookups", .listFeedsForm = true,
         .save = "accounts/bank-reconciliation"},
        // Paged by fifteen: the demo school's ledgers and copies of the first.
        // The groups a ledger goes in: while they fail, no ledger is filed.
        {.name = "Account Ledger, its Group list",
         .location = "/accounts/ledgers",
         .title = "Account Ledger",
         .list = "accounts/lookups/groups",
         .listFeedsForm = true,
         .save = "accounts/ledgers"},
        {.name = "Account Ledger",
         .location = "/accounts/ledgers",
         .title = "Account Ledger",
         .list = "accounts/ledgers",
         .paged = true,
         .prepare = copiesOfFirst("accounts/ledgers", "ledgerName"),
         .field = "ledgerName",
         .save = "accounts/ledgers",
         .editRow = 1,
         // The accountant notes the bank's ledger (the first the school may change) while the
         // office renames it.
         .otherUser = [](AdminApi api, QueryMap) -> QCoro::Task<void> {
             Json ledger = co_await api.getMap("accounts/ledgers/2");
             ledger["narration"] = "Main account";
             co_await api.put("accounts/ledgers/2", ledger);
         },
         .editField = "ledgerName",
         .bothKept = [](const Json& sent) { QCOMPARE(asText(member(sent, "narration")), QString("Main account")); },
         .records = "accounts/ledgers",
         .readsOne = true},
        // Paged by fifteen: the demo school's three payments and thirteen more.
        {.name = "Payment Register",
         .location = "/accounts/payment",
         .title = "Payment Register",
         .list = "accounts/payment/register",
         .paged = true,
         .prepare = [](AdminApi api) -> QCoro::Task<void> {
             for (int i = 1; i <= 13; ++i) {
                 Json voucher = Json::object();
                 voucher["voucherNo"] = "PV-" + std::to_string(200 + i);
                 voucher["voucherDate"] = "2024-03-05";
                 voucher["ledgerId"] = 1;
                 voucher["lines"] = Json::array({Json{{"ledgerId", 8}, {"amount", 100.0}, {"debit", 100.0}, {"credit", 0.0}}});
                 co_await api.post(QStringLiteral("accounts/payment"), voucher);
             }
         }},
        {.name = "Receipt Register", .location = "/accounts/receipt", .title = "Receipt Register",
         .list = "accounts/receipt/register"},
        {.name = "Journal Register", .location = "/accounts/journal", .title = "Journal Register",
         .list = "accounts/journal/register"},
        {.name = "Expense Register", .location = "/accounts/expense", .title = "Expense Register",
         .list = "accounts/expense/register"},
        // The bank and cash ledgers load with the form.
        {.name = "Payment Voucher",
         .location = "/accounts/payment/new",
         .title = "Payment Voucher",
         .list = "accounts/lookups",
         .field = "voucherNo",
         .save = "accounts/payment",
         .refused = true},
        {.name = "Edit Payment Voucher",
         .location = "/accounts/payment/1",
         .title = "Payment Voucher",
         .list = "accounts/payment/1",
         .field = "voucherNo",
         .saveMethod = "PUT",
         .save = "accounts/payment/1",
         .openEdit = [](QWidget*) {},
         // The bursar notes the voucher while the office renumbers it.
         .otherUser = [](AdminApi api, QueryMap) -> QCoro::Task<void> {
             Json voucher = co_await api.getMap("accounts/payment/1");
             voucher["narration"] = "Checked by the bursar";
             co_await api.put("accounts/payment/1", voucher);
         },
         .editField = "voucherNo",
         .bothKept = [](const Json& sent) {
             QCOMPARE(asText(member(sent, "narration")), QString("Checked by the bursar"));
             QCOMPARE(member(sent, "lines").size(), std::size_t(1));
         },
         .record = "accounts/payment/1"},
        // Paged by fifteen: the demo school's two budgets and fourteen more.
        {.name = "Budgets",
         .location = "/budget",
         .title = "Budgets",
         .list = "budgets",
         .paged = true,
         .prepare = [](AdminApi api) -> QCoro::Task<void> {
             const QString path = QStringLiteral("budgets");
             for (int i = 1; i <= 14; ++i) {
                 Json budget = Json::object();
                 budget["budgetName"] = "Department " + std::to_string(i);
                 budget["fromDate"] = "2024-01-01";
                 budget["toDate"] = "2024-12-31";
                 budget["type"] = "Account Ledger";
                 budget["narration"] = "";
                 budget["lines"] = Json::array();
                 co_await api.post(path, budget);
             }
         }},
        // The figures of the first budget come with Search.
        {.name = "Budget Variance",
         .location = "/budget/variance",
         .title = "Budget Variance",
         .list = "budgets/1/variance",
         .listSteps = {"budget#0"},
         .listButton = "search"},
        // The ledgers the lines may name load with the form.
        {.name = "New Budget",
         .location = "/budget/new",
         .title = "New Budget",
         .list = "budgets/targets",
         .field = "budgetName",
         .save = "budgets"},
        {.name = "Edit Budget",
         .location = "/budget/1",
         .title = "Edit Budget",
         .list = "budgets/1",
         .field = "budgetName",
         .saveMethod = "PUT",
         .save = "budgets/1",
         .openEdit = [](QWidget*) {},
         // The accountant notes the budget and raises its second line while the office renames it.
         .otherUser = [](AdminApi api, QueryMap) -> QCoro::Task<void> {
             Json budget = co_await api.getMap("budgets/1");
             budget["narration"] = "Approved by the board";
             budget["lines"][1]["amount"] = 95000.0;
             co_await api.put("budgets/1", budget);
         },
         .editField = "budgetName",
         .bothKept =
             [](const Json& sent) {
                 QCOMPARE(asText(member(sent, "narration")), QString("Approved by the board"));
                 const Json& lines = member(sent, "lines");
                 QCOMPARE(lines.size(), std::size_t(3));
                 QCOMPARE(asNum(member(lines.at(1), "amount")), 95000.0);
                 QCOMPARE(asNum(member(lines.at(0), "amount")), 480000.0);
             },
         .record = "budgets/1"},
    };
}

}  // namespace zorvane::testing
