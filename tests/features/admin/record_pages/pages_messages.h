#pragma once
// The messages pages in the table of record pages: one row per page (see record_page.h).

#include "features/admin/record_pages/record_page.h"

#include <QList>

namespace zorvane::testing {

// Sends a staff message to sixteen employees, so that today's sent messages fill more than
// one page.
inline QCoro::Task<void> sixteenSentMessages(AdminApi api)
{
    Json ids = Json::array();
    for (int id = 1; id <= 16; ++id)
        ids.push_back(id);
    co_await api.post(QStringLiteral("messages/staff"), Json{{"employeeIds", ids}, {"message", "Staff meeting at 2."}});
}

inline QList<RecordPage> messagesPages()
{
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
        {.name = "Message Subscription",
         .location = "/messages/subscription",
         .title = "Message Subscription",
         .list = "messages/subscriptions",
         .listSteps = {"criteria"},
         .listButton = "Search"},
        {.name = "Sent Messages",
         .location = "/messages/history",
         .title = "Sent Messages",
         .list = "messages/history",
         .paged = true,
         .prepare = sixteenSentMessages},
    };
}

}  // namespace zorvane::testing
