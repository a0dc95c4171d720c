/*
 * Describes messaging pages as rows of data: where each lives, the title it shows, the list it
 * reads and the steps or button that bring the list up. Two rows also carry code. The history row
 * first sends enough messages to spill onto a second page, and the subscription row plays an edit
 * by two users. Its other user's function stores the row it wrote in a shared Json, and the check
 * of the sent body reads it, so the write has to finish before the check.
 */
#pragma once
// The messages pages in the table of record pages: one row per page (see record_page.h).

#include "features/admin/record_pages/record_page.h"

#include "core/models/json_values.h"
#include "features/admin/messages/message_subscription_screen.h"
#include "shared/admin_ui/adaptive_data_table.h"
#include "shared/admin_ui/grid_table.h"

#include <QList>
#include <QTableView>
#include <QtTest>

#include <memory>

namespace zorvane::testing {

// Sends a staff message to sixteen employees, so that today's sent messages fill more than
// one page.
inline QCoro::Task<void> sixteenSentMessages(AdminApi api)
{
    // The ids are fixed at 1 to 16 instead of looked up, so the data under test has to hold
    // employees with those ids.
    Json ids = Json::array();
    for (int id = 1; id <= 16; ++id)
        ids.push_back(id);
    co_await api.post(QStringLiteral("messages/staff"), Json{{"employeeIds", ids}, {"message", "Staff meeting at 2."}});
}

// Each call makes its own shared Json. The lambdas hold the pointer by value, which keeps it alive
// after this function has returned.
inline QList<RecordPage> messagesPages()
{
    // The first student's row as the other user left it.
    const auto other = std::make_shared<Json>();
    // Designated initializers must follow the order in which RecordPage declares its fields, so a
    // field added to a row goes in at that place.
    return {
        {.name = "Send Message by Student Name",
         .location = "/messages",
         .title = "Send Message by Student Name",
         .list = "messages/students",
         .listButton = "Search"},
        {.name = "Send Message to Staff", .location = "/messages/staff", .title = "Send Message to Staff",
         .list = "messages/staff"},
        {.name = "Send Public Message",
         .location = "/messages/public",
         .title = "Send Public Message",
         .list = "messages/public-contacts"},
        {.name = "Send Attendance",
         .location = "/messages/attendance",
         .title = "Send Attendance",
         .list = "messages/attendance",
         .listSteps = {"criteria"},
         .listButton = "Search"},
        {.name = "Send Issued Fee",
         .location = "/messages/issued-fee",
         .title = "Send Issued Fee",
         .list = "messages/issued-fee",
         .listSteps = {"criteria"},
         .listButton = "View"},
        {.name = "Send Receive Fee",
         .location = "/messages/received-fee",
         .title = "Send Receive Fee",
         .list = "messages/received-fee",
         .listButton = "View"},
        {.name = "Send Date Sheet",
         .location = "/messages/datesheet",
         .title = "Send Date Sheet",
         .list = "messages/datesheet",
         .listSteps = {"criteria"},
         .listButton = "Search"},
        {.name = "Sent Result",
         .location = "/messages/result",
         .title = "Sent Result",
         .list = "messages/result-table",
         .listSteps = {"criteria"},
         .listButton = "View"},
        // The other user turns the first student's result messages over while this user ticks
        // the same student's attendance messages: both stand in what this user's save sends.
        {.name = "Message Subscription",
         .location = "/messages/subscription",
         .title = "Message Subscription",
         .list = "messages/subscriptions",
         .listSteps = {"criteria"},
         .listButton = "Search",
         .saveMethod = "PUT",
         .save = "messages/subscriptions",
         .otherUser = [other](AdminApi api, QueryMap read) -> QCoro::Task<void> {
             // Reading with the query handed in gives the list for those criteria; it must hold at
             // least one student.
             const Json first = rowsOf(co_await api.getMap("messages/subscriptions", read)).at(0);
             *other = first;
             (*other)["result"] = !(first.value("result", Json()) == Json(true));
             // A kind that is missing or null goes out as false, so the item carries four plain
             // booleans.
             Json item{{"studentId", first.at("studentId")}};
             for (const char* kind : {"attendance", "result", "receiveFee", "issuedFee"})
                 item[kind] = other->value(kind, Json()) == Json(true);
             co_await api.put("messages/subscriptions", Json{{"items", Json::array({item})}});
         },
         .change =
             [](QWidget* page) {
                 auto* screen = qobject_cast<MessageSubscriptionScreen*>(page);
                 QVERIFY(screen);
                 // The rows may still be loading, so this polls, testing the pointer before it
                 // asks whether they are empty.
                 QTRY_VERIFY(screen->rows() && !screen->rows()->empty());
                 QTableView* view = screen->table()->table()->tableView();
                 view->setFocus();
                 // Space acts on the current cell, so the move to the first student's attendance
                 // comes before the key press.
                 view->setCurrentIndex(view->model()->index(0, MessageSubscriptionScreen::kindColumn("attendance")));
                 QTest::keyClick(view, Qt::Key_Space);
                 // Exactly row 0 must count as changed, which shows that the key press registered
                 // as an edit.
                 QCOMPARE(screen->changedRows(), QList<int>{0});
             },
         .bothKept =
             [other](const Json& sent) {
                 const Json& item = sent.at("items").at(0);
                 QCOMPARE(item.at("studentId"), other->at("studentId"));
                 // The other user's result, this user's attendance, the rest as they were.
                 QCOMPARE(item.at("result"), Json(other->at("result") == Json(true)));
                 // The other user left attendance alone, so this user's toggle is its opposite:
                 // with attendance true and result false at first, the save must send attendance
                 // false and result true.
                 QCOMPARE(item.at("attendance"), Json(!(other->value("attendance", Json()) == Json(true))));
                 QCOMPARE(item.at("receiveFee"), Json(other->value("receiveFee", Json()) == Json(true)));
             }},
        {.name = "Sent Messages",
         .location = "/messages/history",
         .title = "Sent Messages",
         .list = "messages/history",
         .paged = true,
         .prepare = sixteenSentMessages},
    };
}

}  // namespace zorvane::testing
