#pragma once
// The campus pages in the table of record pages: one row per page (see record_page.h).

#include "features/admin/record_pages/record_page.h"

#include "core/models/json_values.h"

#include <QList>
#include <QtTest>

namespace zorvane::testing {

inline QList<RecordPage> campusPages()
{
    return {
        {.name = "Hostels",
         .location = "/hostel",
         .title = "Hostel",
         .list = "hostels",
         .paged = true,
         .prepare = copiesOfFirst("hostels", "hostelName"),
         .field = "hostelName",
         .save = "hostels",
         .fill = {"totalStudents=40", "totalRooms=10"},
         // The warden moves the first hostel while the office renames it.
         .otherUser = [](AdminApi api, QueryMap) -> QCoro::Task<void> {
             const Json hostels = co_await api.getMap("hostels");
             Json hostel = rowsOf(hostels).at(0);
             hostel["location"] = "Block Z";
             co_await api.put("hostels/" + asText(member(hostel, "id")), hostel);
         },
         .editField = "hostelName",
         .bothKept = [](const Json& sent) { QCOMPARE(asText(member(sent, "location")), QString("Block Z")); },
         .records = "hostels"},
        // The office searched "Iqbal" and edits the hostel's location while the warden renames
        // it out of that search.
        {.name = "Hostels, renamed out of the search",
         .location = "/hostel",
         .title = "Hostel",
         .save = "hostels",
         .editField = "location",
         .movedSearch = "Iqbal",
         .moveAway = [](AdminApi api) -> QCoro::Task<void> {
             for (Json hostel : rowsOf(co_await api.getMap("hostels")))
                 if (asText(member(hostel, "hostelName")) == "Iqbal House") {
                     hostel["hostelName"] = "Jinnah House";
                     co_await api.put("hostels/" + asText(member(hostel, "id")), hostel);
                 }
         },
         .movedKept = [](const Json& sent) {
             QCOMPARE(asText(member(sent, "hostelName")), QString("Jinnah House"));
             QVERIFY(asText(member(sent, "location")).endsWith(" 2"));
         }},
        // The hostel the office edits is deleted by the warden meanwhile: nothing is saved over it.
        {.name = "Hostels, deleted meanwhile",
         .location = "/hostel",
         .title = "Hostel",
         .save = "hostels",
         .editField = "location",
         .moveAway = [](AdminApi api) -> QCoro::Task<void> {
             const Json first = rowsOf(co_await api.getMap("hostels")).at(0);
             co_await api.del("hostels/" + asText(member(first, "id")));
         }},
        // The school's visitors, edited in a dialog over the register: an edit never sends the campus.
        {.name = "Visitors",
         .location = "/visitors",
         .title = "Visitor",
         .editField = "name",
         .records = "visitors",
         .formKeys = true},
        {.name = "Hostel Rooms",
         .location = "/hostel/room",
         .title = "Hostel Room",
         .list = "hostel-rooms",
         .paged = true,
         .prepare = copiesOfFirst("hostel-rooms", "floor"),
         .field = "floor",
         .save = "hostel-rooms",
         .fill = {"roomNo=7", "capacity=2"},
         // The warden changes the first room's capacity while the office renames its floor.
         .otherUser = [](AdminApi api, QueryMap) -> QCoro::Task<void> {
             const Json rooms = co_await api.getMap("hostel-rooms");
             Json room = rowsOf(rooms).at(0);
             room["capacity"] = "9";
             co_await api.put("hostel-rooms/" + asText(member(room, "id")), room);
         },
         .editField = "floor",
         .bothKept = [](const Json& sent) { QCOMPARE(asText(member(sent, "capacity")), QString("9")); },
         .records = "hostel-rooms"},
    };
}

}  // namespace zorvane::testing
