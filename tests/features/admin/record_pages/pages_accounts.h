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
         .otherUser = [](AdminApi api) -> QCoro::Task<void> {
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
             }},
    };
}

}  // namespace zorvane::testing
