#pragma once
// The fees pages in the table of record pages: one row per page (see record_page.h).

#include "features/admin/record_pages/record_page.h"

#include "core/endpoints/finance_api.h"
#include "core/models/json_values.h"

#include <QList>
#include <QtTest>

#include <memory>

namespace zorvane::testing {

inline QList<RecordPage> feesPages()
{
    // How the accountant leaves the first line of the slip the office edits.
    const auto discountInAmount = std::make_shared<bool>(false);
    return {
        // The notices sent, 20 a page: the office has sent more than the school's own three.
        {.name = "Notices",
         .location = "/notices",
         .title = "Notices",
         .list = "notices",
         .paged = true,
         .prepare = [](AdminApi api) -> QCoro::Task<void> {
             FinanceApi finance = api.finance();
             for (int sent = 1; sent <= 20; ++sent)
                 co_await finance.sendNotice(QStringLiteral("Reminder %1").arg(sent), QStringLiteral("Bring the form."),
                                             std::nullopt);
         },
         .field = "title",
         .save = "notices",
         .saveLabel = "Send",
         .fill = {"message=School closes at noon on Friday"}},
        // The newest notice edited on the first page; meanwhile another user rewrites its
        // message and sends 45 notices, which push it two pages on.
        {.name = "Notices, pushed pages on",
         .location = "/notices",
         .title = "Notices",
         .save = "notices",
         .editField = "title",
         .moveAway = [](AdminApi api) -> QCoro::Task<void> {
             Json first = rowsOf(co_await api.getMap("notices")).at(0);
             co_await api.put("notices/" + asText(member(first, "id")),
                              Json{{"title", first.value("title", std::string())}, {"body", "Moved to Monday."}});
             FinanceApi finance = api.finance();
             for (int sent = 1; sent <= 45; ++sent)
                 co_await finance.sendNotice(QStringLiteral("Reminder %1").arg(sent), QStringLiteral("Bring the form."),
                                             std::nullopt);
         },
         .movedKept = [](const Json& sent) {
             QCOMPARE(asText(member(sent, "body")), QString("Moved to Monday."));
             QCOMPARE(asText(member(sent, "title")), QString("Parent-teacher meeting 2"));
         }},
        // A notice's edit sends its title and message alone.
        {.name = "Notices, an edit",
         .location = "/notices",
         .title = "Notices",
         .editField = "title",
         .records = "notices",
         .formKeys = true},
        {.name = "Notices, deleted meanwhile",
         .location = "/notices",
         .title = "Notices",
         .save = "notices",
         .editField = "title",
         .moveAway = [](AdminApi api) -> QCoro::Task<void> {
             const Json first = rowsOf(co_await api.getMap("notices")).at(0);
             co_await api.del("notices/" + asText(member(first, "id")));
         }},
        {.name = "Fee Types",
         .location = "/fees/types",
         .title = "Fee Types",
         .list = "fees/types",
         .field = "typeName",
         .save = "fees/types",
         // The accountant rewrites the first fee type's notes while the office renames it.
         .otherUser = [](AdminApi api, QueryMap) -> QCoro::Task<void> {
             const Json types = co_await api.getMap("fees/types");
             Json type = rowsOf(types).at(0);
             type["notes"] = "Due by the 10th";
             co_await api.put("fees/types/" + asText(member(type, "id")), type);
         },
         .editField = "typeName",
         .bothKept = [](const Json& sent) { QCOMPARE(asText(member(sent, "notes")), QString("Due by the 10th")); }},
        // One field only: no second field for another user to change.
        {.name = "Fee Groups",
         .location = "/fees/groups",
         .title = "Fee Groups",
         .list = "fees/groups",
         .field = "feeGroupName",
         .save = "fees/groups",
         .editField = "feeGroupName"},
        // Class 4 of the first campus: its name and one amount per fee type.
        {.name = "Fee Structure",
         .location = "/fees/structure?campusId=1&classId=4",
         .title = "Fee Structure",
         .list = "fees/structure/class",
         .field = "feeGroupName",
         .save = "fees/structure/class",
         .openEdit = [](QWidget*) {},
         // The accountant raises the exam fee while the office renames the structure.
         .otherUser = [](AdminApi api, QueryMap) -> QCoro::Task<void> {
             QueryMap query;
             query.set("campusId", "1");
             query.set("classId", "4");
             Json structure = co_await api.getMap(QStringLiteral("fees/structure/class"), query);
             Json lines = Json::array();
             for (const Json& line : rowsOf(structure, "lines")) {
                 Json sent = Json::object();
                 sent["feeTypeId"] = line["feeTypeId"];
                 sent["amount"] = asInt(member(line, "feeTypeId")) == 3 ? Json(1500.0) : line["amount"];
                 lines.push_back(sent);
             }
             Json body = Json::object();
             body["campusId"] = 1;
             body["classId"] = 4;
             body["feeGroupName"] = structure["feeGroupName"];
             body["lines"] = lines;
             co_await api.post(QStringLiteral("fees/structure/class"), body);
         },
         .editField = "feeGroupName",
         .editMethod = "POST",
         .bothKept =
             [](const Json& sent) {
                 bool examFee = false;
                 for (const Json& line : member(sent, "lines"))
                     if (asInt(member(line, "feeTypeId")) == 3) {
                         examFee = true;
                         QCOMPARE(asNum(member(line, "amount")), 1500.0);
                     }
                 QVERIFY(examFee);
             }},
        // Its edit loads the row into the page's own form (its button then reads "Update"): the
        // page's own test has the two users.
        {.name = "Payment Methods",
         .location = "/fees/payment-methods",
         .title = "Fee payment Method",
         .list = "fees/payment-methods",
         .field = "paymentMethodName",
         .save = "fees/payment-methods"},
        // The fare goes as a number: typing after it makes it none, refused on the spot, so the
        // ways out are its cases, with the stops' list.
        {.name = "Transport Fee",
         .location = "/fees/transport",
         .title = "Edit Transport Fee",
         .list = "fees/transport/stops",
         .field = "fare"},
        // The links of the campus chosen for the user; the form is drop-downs alone.
        {.name = "Class Fee", .location = "/fees/class", .title = "Class Fee", .list = "fees/class-groups"},
        // The month's slips of the campus chosen for the user.
        {.name = "Monthly Fee Entry", .location = "/fees/slips", .title = "Monthly Fee Entry", .list = "fees/slips/monthly"},
        // One fee group's lines; each is revised in a dialog.
        {.name = "Fee Structure by group",
         .location = "/fees/structure-group?campusId=1&feeGroupId=2",
         .title = "Fee Structure",
         .list = "fees/structure/group"},
        // Opened from a slip of the demo school: the slip names the student, whose card is read.
        // The accountant turns the first line's discount into an amount while the office
        // corrects the line's amount in its dialog.
        {.name = "Edit Fee",
         .location = "/fees/edit?slip=149",
         .title = "Edit Fee",
         .list = "fees/student-card",
         .save = "fees/lines",
         .otherUser = [discountInAmount](AdminApi api, QueryMap) -> QCoro::Task<void> {
             const Json line = rowsOf(co_await api.getMap("fees/slips/149"), "lines").at(0);
             *discountInAmount = !(member(line, "discountInAmount").is_boolean() && line.at("discountInAmount").get<bool>());
             co_await api.put("fees/lines/" + asText(member(line, "id")),
                              Json{{"amount", line.at("amount")}, {"discount", line.value("discount", Json(0))},
                                   {"discountInAmount", *discountInAmount}});
         },
         .editField = "amount",
         .editText = "1750",
         .bothKept = [discountInAmount](const Json& sent) { QCOMPARE(member(sent, "discountInAmount"), Json(*discountInAmount)); },
         .otherKept = [discountInAmount](AdminApi api, QueryMap) -> QCoro::Task<QString> {
             const Json line = rowsOf(co_await api.getMap("fees/slips/149"), "lines").at(0);
             co_return member(line, "discountInAmount") == Json(*discountInAmount) && asNum(member(line, "amount")) == 1750.0
                           ? QString()
                           : QString::fromStdString("first line: " + line.dump());
         }},
        // The fee types' drop-down; the slips come with Search.
        {.name = "Discount or Fine", .location = "/fees/extra", .title = "Discount or Fine", .list = "fees/types"},
        // The slips of the campus chosen for the user, with Search.
        {.name = "Discount or Fine, slips",
         .location = "/fees/extra",
         .title = "Discount or Fine",
         .list = "fees/extra",
         .listButton = "Search"},
    };
}

}  // namespace zorvane::testing
