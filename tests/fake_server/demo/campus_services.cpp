// Campus services: hostels with their rooms, admissions, attendance and visitors; libraries
// with their books, book records and issues; and the school's visitors.
#include "record_store.h"
#include "roster.h"

#include <QDate>

namespace zorvane::demo {

namespace {

std::string day(int back)
{
    return QDate::currentDate().addDays(-back).toString(Qt::ISODate).toStdString();
}

std::shared_ptr<RecordStore> store(QList<Json> rows, QList<const char*> searchKeys, QList<const char*> required)
{
    return std::make_shared<RecordStore>(std::move(rows), std::move(searchKeys), std::move(required));
}

Json staffChoices()
{
    Json list = Json::array();
    for (const DemoStaff& s : staffList())
        list.push_back({{"id", s.id}, {"name", s.name}});
    return list;
}

}  // namespace

void installCampusServices(DemoSchool& school)
{
    installRecords(school, "hostels",
                   store({{{"campusId", 1}, {"campusName", "Main Campus"}, {"hostelName", "Iqbal House"}, {"totalStudents", "60"},
                           {"totalRooms", "15"}, {"location", "Block C, Main Campus"}},
                          {{"campusId", 1}, {"campusName", "Main Campus"}, {"hostelName", "Fatima House"}, {"totalStudents", "48"},
                           {"totalRooms", "12"}, {"location", "Block D, Main Campus"}}},
                         {"hostelName", "location", "campusName"}, {"hostelName"}),
                   Listing::Paged);
    installRecords(school, "hostel-rooms",
                   store({{{"hostelId", 1}, {"hostelName", "Iqbal House"}, {"roomNo", 12}, {"floor", "Ground"}, {"capacity", "4"}},
                          {{"hostelId", 1}, {"hostelName", "Iqbal House"}, {"roomNo", 14}, {"floor", "First"}, {"capacity", "2"}},
                          {{"hostelId", 2}, {"hostelName", "Fatima House"}, {"roomNo", 21}, {"floor", "Ground"}, {"capacity", "3"}}},
                         {"hostelName", "floor"}, {"hostelId", "floor"}),
                   Listing::Paged);
    installRecords(school, "hostel-admissions",
                   store({{{"hostelId", 1}, {"roomId", 1}, {"roomNo", 12}, {"regNo", "GVS-1932"}, {"studentName", "Daniyal Sheikh"},
                           {"admissionDate", day(120)}, {"fee", 12000}, {"expelled", false}},
                          {{"hostelId", 2}, {"roomId", 3}, {"roomNo", 21}, {"regNo", "GVS-1654"}, {"studentName", "Maryam Iqbal"},
                           {"admissionDate", day(90)}, {"fee", 13500}, {"expelled", true}}},
                         {"regNo", "studentName"}, {"regNo"}),
                   Listing::Paged);
    installRecords(school, "hostel-attendance",
                   store({{{"hostelId", 1}, {"hostel", "Iqbal House"}, {"regNo", "GVS-1932"}, {"attendanceTypeId", 1},
                           {"attendanceName", "Present"}, {"date", day(1)}},
                          {{"hostelId", 2}, {"hostel", "Fatima House"}, {"regNo", "GVS-1654"}, {"attendanceTypeId", 3},
                           {"attendanceName", "Leave"}, {"date", day(1)}}},
                         {"regNo", "hostel", "attendanceName"}, {"date"}),
                   Listing::Paged);
    installRecords(school, "hostel-visitors",
                   store({{{"hostelId", 1}, {"regNo", "GVS-1932"}, {"studentName", "Daniyal Sheikh"}, {"name", "Kamran Sheikh"},
                           {"relationship", "Father"}, {"cnic", "35202-1234567-1"}, {"date", day(3)}}},
                         {"name", "relationship", "cnic"}, {"name"}),
                   Listing::Paged);

    installRecords(school, "library/libraries",
                   store({{{"name", "Main Library"}, {"campusId", 1}, {"incharge", "Saba Rehman"}},
                          {{"name", "Junior Library"}, {"campusId", 2}, {"incharge", "Lubna Yousaf"}}},
                         {"name"}, {"name"}),
                   Listing::Paged);
    installRecords(school, "library/book-list",
                   store({{{"title", "Oxford English Dictionary"}, {"author", "Oxford"}, {"isbn", "9780198611868"}, {"libraryId", 1},
                           {"copies", 4}},
                          {{"title", "A Brief History of Time"}, {"author", "Stephen Hawking"}, {"isbn", "9780553380163"},
                           {"libraryId", 1}, {"copies", 2}},
                          {{"title", "The Jungle Book"}, {"author", "Rudyard Kipling"}, {"isbn", "9780141325293"}, {"libraryId", 2},
                           {"copies", 5}}},
                         {"title", "author", "isbn"}, {"title"}),
                   Listing::Paged);
    installRecords(school, "library/book-records",
                   store({{{"bookId", 1}, {"title", "Oxford English Dictionary"}, {"accessionNo", "ML-0001"}, {"shelf", "R-1"}},
                          {{"bookId", 2}, {"title", "A Brief History of Time"}, {"accessionNo", "ML-0002"}, {"shelf", "S-4"}}},
                         {"title", "accessionNo"}, {"bookId", "accessionNo"}),
                   Listing::Paged);
    installRecords(school, "library/issues",
                   store({{{"studentId", 5}, {"student", "Fatima Noor"}, {"bookRecordId", 2}, {"title", "A Brief History of Time"},
                           {"issueDate", day(10)}, {"dueDate", day(-4)}, {"returned", false}}},
                         {"student", "title"}, {"studentId", "bookRecordId", "issueDate"}),
                   Listing::Paged);
    installRecords(school, "library/staff-issues",
                   store({{{"employeeId", 3}, {"employee", "Saba Rehman"}, {"bookRecordId", 1},
                           {"title", "Oxford English Dictionary"}, {"issueDate", day(20)}, {"dueDate", day(-10)}, {"returned", false}}},
                         {"employee", "title"}, {"employeeId", "bookRecordId", "issueDate"}),
                   Listing::Paged);

    auto visitors = store({{{"name", "Khalid Mahmood"}, {"mobile", "0321-4455667"}, {"purpose", "Admission inquiry"},
                            {"date", day(0)}, {"timeIn", "09:40"}, {"timeOut", "10:05"}},
                           {{"name", "Sadia Rehman"}, {"mobile", "0333-1122334"}, {"purpose", "Fee matter"}, {"date", day(2)},
                            {"timeIn", "11:15"}, {"timeOut", "11:30"}}},
                          {"name", "mobile", "purpose"}, {"name", "date"});
    installRecords(school, "visitors", visitors, Listing::Paged);
    school.onAdmin("GET", "visitors", [visitors](const RecordedRequest& request) {
        const QString from = request.queryValue("fromDate").value_or(QString());
        const QString to = request.queryValue("toDate").value_or(QString());
        QList<Json> rows;
        for (const Json& v : visitors->matching(request.queryValue("name").value_or(QString()))) {
            const QString date = QString::fromStdString(v.value("date", std::string()));
            if ((from.isEmpty() || date >= from) && (to.isEmpty() || date <= to))
                rows.append(v);
        }
        return ok(pageOf(rows, request));
    });

    school.onAdmin("GET", "lookups/hostel-form", [](const RecordedRequest&) {
        return ok(Json{
            {"hostels", Json::array({{{"id", 1}, {"name", "Iqbal House"}}, {{"id", 2}, {"name", "Fatima House"}}})},
            {"rooms", Json::array({{{"id", 1}, {"name", "Room 12"}, {"hostelId", 1}, {"capacity", "4"}, {"occupants", 1}},
                                   {{"id", 2}, {"name", "Room 14"}, {"hostelId", 1}, {"capacity", "2"}, {"occupants", 2}},
                                   {{"id", 3}, {"name", "Room 21"}, {"hostelId", 2}, {"capacity", "3"}, {"occupants", 1}}})},
            {"attendanceTypes",
             Json::array({{{"id", 1}, {"name", "Present"}}, {{"id", 2}, {"name", "Absent"}}, {{"id", 3}, {"name", "Leave"}}})}});
    });
    school.onAdmin("GET", "lookups/library-form", [](const RecordedRequest&) {
        return ok(Json{{"libraries", Json::array({{{"id", 1}, {"name", "Main Library"}}, {{"id", 2}, {"name", "Junior Library"}}})},
                       {"books", Json::array({{{"id", 1}, {"name", "Oxford English Dictionary"}},
                                              {{"id", 2}, {"name", "A Brief History of Time"}},
                                              {{"id", 3}, {"name", "The Jungle Book"}}})},
                       {"staff", staffChoices()},
                       {"copies", Json::array({{{"id", 1}, {"name", "ML-0001 Oxford English Dictionary"}, {"shelfNo", "R-1"}},
                                               {{"id", 2}, {"name", "ML-0002 A Brief History of Time"}, {"shelfNo", "S-4"}}})}});
    });
    school.onAdmin("GET", "lookups/student-pick", [](const RecordedRequest& request) {
        const QString search = request.queryValue("search").value_or(QString()).trimmed();
        Json items = Json::array();
        for (const DemoStudent& s : studentList()) {
            if (s.expelled
                || (!search.isEmpty() && !QString::fromUtf8(s.name).contains(search, Qt::CaseInsensitive)
                    && !QString::fromUtf8(s.registrationNo).contains(search, Qt::CaseInsensitive)))
                continue;
            items.push_back({{"id", s.id}, {"registrationNo", s.registrationNo}, {"name", s.name}, {"fatherName", s.fatherName}});
        }
        return ok(Json{{"items", items}});
    });
}

}  // namespace zorvane::demo
