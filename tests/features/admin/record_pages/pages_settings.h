#pragma once
// The settings pages in the table of record pages: one row per page (see record_page.h).

#include "features/admin/record_pages/record_page.h"

#include "core/models/json_values.h"

#include <QList>
#include <QtTest>

namespace zorvane::testing {

inline QList<RecordPage> settingsPages()
{
    return {
        {.name = "Campuses",
         .location = "/settings/campuses",
         .title = "Campuses/Branches",
         .list = "campuses",
         .field = "campusName",
         .save = "campuses",
         .fill = {"mailingName=Riverside", "phone=042-7", "mobile=0300-7", "web=riverside.example",
                  "email=office@riverside", "username=riverside", "password=secret"},
         // Another office changes the first campus's address while this one gives it a new phone.
         .otherUser = [](AdminApi api, QueryMap) -> QCoro::Task<void> {
             const Json campuses = co_await api.getMap("campuses");
             Json campus = rowsOf(campuses).at(0);
             campus["address"] = "Mall Road";
             co_await api.put("campuses/" + asText(member(campus, "id")), campus);
         },
         .editField = "phone",
         .bothKept = [](const Json& sent) { QCOMPARE(asText(member(sent, "address")), QString("Mall Road")); },
         // Its sign-in details never go back: only the dialog's keys.
         .records = "campuses",
         .formKeys = true},
        // The school's own record, edited in place.
        {.name = "Edit School",
         .location = "/settings/school",
         .title = "Edit School",
         .field = "companyName",
         .saveMethod = "PUT",
         .save = "school",
         .openEdit = [](QWidget*) {},
         // Another office changes the school's phone while this one renames the school.
         .otherUser = [](AdminApi api, QueryMap) -> QCoro::Task<void> {
             Json school = member(co_await api.getMap("school"), "school");
             school["phone"] = "042-111";
             co_await api.put("school", school);
         },
         .editField = "companyName",
         .bothKept = [](const Json& sent) { QCOMPARE(asText(member(sent, "phone")), QString("042-111")); },
         .record = "school",
         .recordIn = "school"},
        // The campuses, classes and exams its cards choose from.
        {.name = "Upload Data", .location = "/settings/upload-data", .title = "Upload Data", .list = "lookups/classes"},
        {.name = "Sessions", .location = "/settings/sessions", .title = "Add Academic Session", .list = "sessions"},
        {.name = "Approve Application",
         .location = "/settings/approve-app",
         .title = "Approve Application List",
         .list = "school/applications"},
        // The first tab of the configuration ("General"): the minutes after which a student is
        // marked absent, typed over with 45 (of what is typed its three places take only a
        // space, which a read cannot tell from none).
        {.name = "Settings",
         .location = "/settings",
         .title = "Application Configuration",
         .field = "box-AbsentAfter",
         .saveMethod = "PUT",
         .save = "settings/general",
         .fill = {"box-AbsentAfter=45"},
         .errorKey = "AbsentAfter"},
    };
}

}  // namespace zorvane::testing
