#pragma once
// The timetable pages in the table of record pages: one row per page (see record_page.h).

#include "features/admin/record_pages/record_page.h"

#include "core/models/json_values.h"

#include <QList>

namespace zorvane::testing {

inline QList<RecordPage> timetablePages()
{
    return {
        // The campus's configuration loads when its campus is chosen. The period length goes
        // as a number: typing after it makes it none, refused on the spot, so the ways out are
        // its cases, with the configuration's load.
        {.name = "Time Table Auto",
         .location = "/timetable/auto",
         .title = "TimeTableAutoDesigner",
         .list = "timetable/config",
         .field = "Period Duration *"},
        // The lines of the class-section searched; the saved periods load with the page. The
        // other user sets the second subject's period while this user numbers the first's.
        {.name = "Manual Timetable",
         .location = "/timetable/manual",
         .title = "Time Table In Manual",
         .list = "timetable/manual",
         .listSteps = {"criteria"},
         .listButton = "Search",
         .save = "timetable/manual",
         .otherUser = [](AdminApi api, QueryMap read) -> QCoro::Task<void> {
             const Json second = rowsOf(co_await api.getMap("timetable/manual", read)).at(1);
             co_await api.put("timetable/manual",
                              Json{{"campusId", read.value("campusId").toLongLong()},
                                   {"classId", read.value("classId").toLongLong()},
                                   {"sectionId", read.value("sectionId").toLongLong()},
                                   {"rows", Json::array({Json{{"id", second.at("id")},
                                                              {"subjectId", second.at("subjectId")},
                                                              {"staffId", second.at("staffId")},
                                                              {"pno", 2},
                                                              {"timeFrom", "09:00"},
                                                              {"timeTo", "09:40"}}})}});
         },
         .editField = "P.No",
         .editText = "1",
         .otherKept = [](AdminApi api, QueryMap read) -> QCoro::Task<QString> {
             const Json second = rowsOf(co_await api.getMap("timetable/manual", read)).at(1);
             co_return asText(member(second, "pno")) == "2" ? QString() : "second subject's period: " + asText(member(second, "pno"));
         },
         .savedText = "success"},
        {.name = "Class Teacher",
         .location = "/timetable/class-teacher",
         .title = "Class Teacher",
         .list = "timetable/class-teachers",
         .listSteps = {"criteria"},
         .listButton = "Search"},
        {.name = "Teaching Subject",
         .location = "/timetable/teaching-subject",
         .title = "Teaching Subject",
         .list = "timetable/teaching-subjects",
         .listSteps = {"criteria"},
         .listButton = "Search"},
    };
}

}  // namespace zorvane::testing
