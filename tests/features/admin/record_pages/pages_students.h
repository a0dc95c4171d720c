#pragma once
// The students pages in the table of record pages: one row per page (see record_page.h).

#include "features/admin/record_pages/record_page.h"

#include <QList>
#include <QtTest>

namespace zorvane::testing {

inline QList<RecordPage> studentsPages()
{
    return {
        {.name = "Students", .location = "/students", .title = "Students", .list = "students"},
        {.name = "Parents", .location = "/parents", .title = "Parents", .list = "parents"},
        {.name = "Online Applications",
         .location = "/students/applications",
         .title = "Online admission applications",
         .list = "students/applications"},
        {.name = "Classes", .location = "/classes", .title = "Classes", .list = "classes"},
        // A student's record in four tabs; the other user changes the domicile meanwhile.
        {.name = "Edit Student",
         .location = "/students/1/edit",
         .title = "Search Student",
         .field = "remarks",
         .saveMethod = "PUT",
         .save = "students/1",
         .saveLabel = "Save changes",
         .openEdit = [](QWidget*) {},
         .otherUser = [](AdminApi api, QueryMap) -> QCoro::Task<void> {
             Json record = co_await api.getMap(QStringLiteral("students/1"));
             record["domicile"] = "Changed elsewhere";
             co_await api.put(QStringLiteral("students/1"), record);
         },
         .editField = "remarks",
         .bothKept = [](const Json& sent) { QCOMPARE(sent.value("domicile", std::string()), std::string("Changed elsewhere")); }},
    };
}

}  // namespace zorvane::testing
