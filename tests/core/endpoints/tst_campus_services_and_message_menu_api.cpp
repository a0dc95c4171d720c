// Campus-services and message endpoints: the request each operation sends and what it makes
// of the reply.
#include "core/endpoints/campus_services_api.h"
#include "core/endpoints/message_menu_api.h"
#include "core/endpoints/admin_api.h"
#include "fake_server/fake_server.h"
#include "support/endpoint_table.h"
#include "support/task_result.h"

#include <QtTest>

using namespace zorvane;
using namespace zorvane::fake;
using zorvane::testing::runTask;
using namespace zorvane::testing;

namespace {


// Used for literals that a request carries or that a reply is compared with. In a row's closure
// the parsing happens only when the row's call is made, not while the table is being built.
Json parsed(const char* text)
{
    return Json::parse(text);
}

// One record resource of the campus services and its three operations.
struct Resource {
    // Serves twice, as the start of the row's name and as the start of the expected target.
    const char* path;
    // Takes page, page size and search text, in that order. Default arguments aren't part of a
    // member pointer's type, so a call through it must pass all three, though hostels(1, 15)
    // called directly may leave the search out.
    QCoro::Task<Json> (CampusServicesApi::*list)(int, int, QString);
    // The second argument decides the request: without an id the record is POSTed to the path,
    // with an id it is PUT to path/id. The number answered is the record's id, which savedIds
    // checks.
    QCoro::Task<qint64> (CampusServicesApi::*save)(Json, std::optional<qint64>);
    QCoro::Task<void> (CampusServicesApi::*remove)(qint64);
};

// The three pointer types differ, so the compiler rejects an entry whose functions stand in the
// wrong order. It accepts a function of another resource, and then only the row's expected path
// shows the mix-up. Visitors are left out because their list call also takes a name and two dates
// and so doesn't fit the list pointer.
const Resource resources[] = {
    {"hostels", &CampusServicesApi::hostels, &CampusServicesApi::saveHostel, &CampusServicesApi::deleteHostel},
    {"hostel-rooms", &CampusServicesApi::hostelRooms, &CampusServicesApi::saveHostelRoom,
     &CampusServicesApi::deleteHostelRoom},
    {"hostel-admissions", &CampusServicesApi::hostelAdmissions, &CampusServicesApi::saveHostelAdmission,
     &CampusServicesApi::deleteHostelAdmission},
    {"hostel-attendance", &CampusServicesApi::hostelAttendance, &CampusServicesApi::saveHostelAttendance,
     &CampusServicesApi::deleteHostelAttendance},
    {"hostel-visitors", &CampusServicesApi::hostelVisitors, &CampusServicesApi::saveHostelVisitor,
     &CampusServicesApi::deleteHostelVisitor},
    {"library/libraries", &CampusServicesApi::libraries, &CampusServicesApi::saveLibrary,
     &CampusServicesApi::deleteLibrary},
    {"library/book-list", &CampusServicesApi::bookList, &CampusServicesApi::saveBook, &CampusServicesApi::deleteBook},
    {"library/book-records", &CampusServicesApi::bookRecords, &CampusServicesApi::saveBookRecord,
     &CampusServicesApi::deleteBookRecord},
    {"library/issues", &CampusServicesApi::bookIssues, &CampusServicesApi::saveBookIssue,
     &CampusServicesApi::deleteBookIssue},
    {"library/staff-issues", &CampusServicesApi::staffIssues, &CampusServicesApi::saveStaffIssue,
     &CampusServicesApi::deleteStaffIssue},
};

}  // namespace


// QtTest runs each slot once per row of the matching _data slot, with init and cleanup around
// every row, so no scripted reply carries over to the next one. The two request tests compare what
// is sent through the shared endpoint table; the other tests script a reply and compare what the
// operation makes of it.
class CampusServicesAndMessageMenuApiTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    // Talks to the address of the server above, so it must go first. Being declared after the
    // server, it is also destroyed before it when the members are destroyed.
    std::unique_ptr<AdminApi> api;

    // The body defaults to empty, which the GET and DELETE rows rely on.
    static void row(const QByteArray& name, EndpointCall call, QByteArray method, QByteArray target, QByteArray body = {})
    {
        // The values are streamed in column order: call, method, target, body. QtTest matches them
        // to the columns by position and type, so a change to the shared columns must be followed
        // here.
        QTest::newRow(name.constData()) << call << method << target << body;
    }
    // Must run before the first row, because QtTest needs the columns to exist when a row is
    // added.
    static void columns()
    {
        addRequestColumns();
    }
    // Hands the shared check one Json object with an empty items list, whatever the row's
    // operation. What operations read from a reply is tested further down.
    void checkRequest()
    {
        checkRequestRow(Json{{"items", Json::array()}});
    }

private slots:
    void init()
    {
        // The server comes first because the client is created from its address.
        server = std::make_unique<FakeServer>();
        api = std::make_unique<AdminApi>(ApiClient::create(server->baseUrl().toString(), QString("t")));
    }
    void cleanup()
    {
        // Reverse of init: the client goes while its server still exists.
        api.reset();
        server.reset();
    }

    // Ten resources with five rows each, then nine rows for the visitors and lookups that don't
    // fit the table.
    void campusServiceRequests_data()
    {
        columns();
        // The closures copy the entry, since they run only after this function has returned. The
        // brackets around a.campusServices().*r.list are needed because a call binds tighter than
        // the member-pointer operator.
        for (const Resource& r : resources) {
            const QByteArray path = r.path;
            // An empty search isn't dropped: its key stays in the query without an equals sign.
            row(path + " list", [r](AdminApi& a) { return discard((a.campusServices().*r.list)(2, 15, "")); }, "GET",
                path + "?search&page=2&pageSize=15");
            // A blank in the search text travels as a plus sign, so "Room 4" becomes Room+4.
            row(path + " list with search",
                [r](AdminApi& a) { return discard((a.campusServices().*r.list)(1, 50, "Room 4")); }, "GET",
                path + "?search=Room+4&page=1&pageSize=50");
            // The empty braces are an optional without a value, which makes this a POST to the
            // bare path.
            row(path + " new", [r](AdminApi& a) { return discard((a.campusServices().*r.save)(Json{{"name", "A"}}, {})); },
                "POST", path, R"({"name":"A"})");
            // The id goes into the path only; the body holds just the fields that were passed.
            row(path + " update",
                [r](AdminApi& a) { return discard((a.campusServices().*r.save)(Json{{"fee", 1500.0}}, 7)); }, "PUT",
                path + "/7", R"({"fee":1500.0})");
            row(path + " delete", [r](AdminApi& a) { return discard((a.campusServices().*r.remove)(7)); }, "DELETE",
                path + "/7");
        }
        // The arguments are start date, name, page, page size and end date, so the two dates stand
        // at opposite ends. An empty name keeps its bare key, while a date without a value is left
        // out altogether.
        row("visitors without dates", [](AdminApi& a) { return discard(a.campusServices().visitors({}, "", 1, 15, {})); },
            "GET", "visitors?search&page=1&pageSize=15&name");
        // The name lands in its own field, and search stays empty even when a name is given.
        row("visitors with dates",
            [](AdminApi& a) {
                return discard(a.campusServices().visitors("2024-05-01", "Ali", 3, 15, "2024-05-31"));
            },
            "GET", "visitors?search&page=3&pageSize=15&name=Ali&fromDate=2024-05-01&toDate=2024-05-31");
        // The dates are independent of each other: an end date alone is sent without a fromDate.
        row("visitors with the end date only",
            [](AdminApi& a) { return discard(a.campusServices().visitors({}, "", 1, 15, "2024-05-31")); }, "GET",
            "visitors?search&page=1&pageSize=15&name&toDate=2024-05-31");
        row("saveVisitor new", [](AdminApi& a) { return discard(a.campusServices().saveVisitor(Json{{"name", "V"}})); }, "POST",
            "visitors", R"({"name":"V"})");
        // Zero still counts as an id. Having a value decides between PUT and POST, not the value
        // itself, so this goes to visitors/0.
        row("saveVisitor update", [](AdminApi& a) { return discard(a.campusServices().saveVisitor(Json::object(), 0)); }, "PUT",
            "visitors/0", "{}");
        row("deleteVisitor", [](AdminApi& a) { return discard(a.campusServices().deleteVisitor(5)); }, "DELETE", "visitors/5");
        row("hostelLookups", [](AdminApi& a) { return discard(a.campusServices().hostelLookups()); }, "GET",
            "lookups/hostel-form");
        row("libraryLookups", [](AdminApi& a) { return discard(a.campusServices().libraryLookups()); }, "GET",
            "lookups/library-form");
        row("studentPick", [](AdminApi& a) { return discard(a.campusServices().studentPick("GVS-2")); }, "GET",
            "lookups/student-pick?search=GVS-2");
    }
    void campusServiceRequests() { checkRequest(); }

    void messageRequests_data()
    {
        columns();
        // The closures that use it capture it by copy, because they outlive this function.
        const QByteArray month = "2025-03";
        // The caller gives neither page nor size; the operation adds 1 and 50 itself. The empty
        // third argument is the mobile number and the fourth the registration number, the reverse
        // of their order in the query. The class id -1 is sent as it is.
        row("messageStudents asks for page 1 of 50",
            [](AdminApi& a) { return discard(a.messageMenu().messageStudents(1, -1, "", "GVS 1")); }, "GET",
            "messages/students?campusId=1&classId=-1&regNo=GVS+1&mobile&page=1&pageSize=50");
        row("sendByStudent",
            [](AdminApi& a) { return discard(a.messageMenu().sendByStudent({"GVS-1", "GVS-2"}, "Holiday tomorrow", true)); },
            "POST", "messages/by-student", R"({"regNos":["GVS-1","GVS-2"],"message":"Holiday tomorrow","isRtl":true})");
        // As with the visitors, the start date is the first argument and the end date the last,
        // and dates without a value leave no key behind.
        row("messageHistory without dates",
            [](AdminApi& a) { return discard(a.messageMenu().messageHistory({}, 2, 25, "", {})); }, "GET",
            "messages/history?search&page=2&pageSize=25");
        row("messageHistory with dates",
            [](AdminApi& a) {
                return discard(a.messageMenu().messageHistory("2025-03-01", 1, 25, "fee", "2025-03-31"));
            },
            "GET", "messages/history?search=fee&page=1&pageSize=25&fromDate=2025-03-01&toDate=2025-03-31");
        row("attendanceRows", [](AdminApi& a) { return discard(a.messageMenu().attendanceRows(1, 4, -1)); }, "GET",
            "messages/attendance?campusId=1&classId=4&sectionId=-1");
        row("sendAttendanceMessages",
            [](AdminApi& a) { return discard(a.messageMenu().sendAttendanceMessages(1, {31, 32})); }, "POST",
            "messages/attendance", R"({"campusId":1,"attendanceIds":[31,32]})");
        // The exam is passed before the section but follows it in the query. The ids 9 and 2
        // differ so that a swap of the two would show in the target.
        row("resultTable without positions",
            [](AdminApi& a) { return discard(a.messageMenu().resultTable(1, 4, 9, 2, false)); }, "GET",
            "messages/result-table?campusId=1&classId=4&sectionId=2&examHeldId=9&showPosition=false");
        row("resultTable with positions", [](AdminApi& a) { return discard(a.messageMenu().resultTable(1, 4, 9, 2, true)); },
            "GET", "messages/result-table?campusId=1&classId=4&sectionId=2&examHeldId=9&showPosition=true");
        // The object is sent as given, empty remarks included.
        row("sendResult",
            [](AdminApi& a) {
                return discard(a.messageMenu().sendResult(parsed(
                    R"({"campusId":1,"examHeldId":9,"regNos":["GVS-1"],"remarks":"","showPosition":false,"save":true})")));
            },
            "POST", "messages/result",
            R"({"campusId":1,"examHeldId":9,"regNos":["GVS-1"],"remarks":"","showPosition":false,"save":true})");
        // The section is the last argument here, after the month, yet precedes the month in the
        // query.
        row("issuedFeeRows", [month](AdminApi& a) { return discard(a.messageMenu().issuedFeeRows(1, 4, month, 2)); }, "GET",
            "messages/issued-fee?campusId=1&classId=4&sectionId=2&month=2025-03");
        row("sendIssuedFee",
            [](AdminApi& a) {
                return discard(a.messageMenu().sendIssuedFee(
                    parsed(R"({"campusId":1,"month":"2025-03","includeRemarks":true,"regNos":["GVS-1"]})")));
            },
            "POST", "messages/issued-fee", R"({"campusId":1,"month":"2025-03","includeRemarks":true,"regNos":["GVS-1"]})");
        row("dateSheetRows", [](AdminApi& a) { return discard(a.messageMenu().dateSheetRows(1, 4, 9, 2)); }, "GET",
            "messages/datesheet?campusId=1&classId=4&sectionId=2&examHeldId=9");
        // An empty list of exclusions is still sent as an empty array, not left out.
        row("sendDateSheet",
            [](AdminApi& a) {
                return discard(a.messageMenu().sendDateSheet(
                    parsed(R"({"campusId":1,"classId":4,"sectionId":2,"examHeldId":9,"excludeRegNos":[]})")));
            },
            "POST", "messages/datesheet", R"({"campusId":1,"classId":4,"sectionId":2,"examHeldId":9,"excludeRegNos":[]})");
        row("receivedFeeRows", [month](AdminApi& a) { return discard(a.messageMenu().receivedFeeRows(2, month)); }, "GET",
            "messages/received-fee?campusId=2&month=2025-03");
        row("sendReceivedFee",
            [](AdminApi& a) {
                return discard(a.messageMenu().sendReceivedFee(parsed(R"({"campusId":2,"month":"2025-03","regNos":[]})")));
            },
            "POST", "messages/received-fee", R"({"campusId":2,"month":"2025-03","regNos":[]})");
        row("messageStaffRows", [](AdminApi& a) { return discard(a.messageMenu().messageStaffRows(2)); }, "GET",
            "messages/staff?campusId=2");
        row("sendStaff", [](AdminApi& a) { return discard(a.messageMenu().sendStaff({5}, "Meeting at 2")); }, "POST",
            "messages/staff", R"({"employeeIds":[5],"message":"Meeting at 2"})");
        // Group, mobile number and name are passed in the reverse of their query order; the empty
        // mobile number stays as a bare key.
        row("publicContacts", [](AdminApi& a) { return discard(a.messageMenu().publicContacts("Vendors", "", "Ali")); }, "GET",
            "messages/public-contacts?mobileNo&name=Ali&groupType=Vendors");
        row("addPublicContact",
            [](AdminApi& a) {
                return discard(a.messageMenu().addPublicContact(parsed(
                    R"({"name":"Ali","mobileNo":"03001234567","address":"","group":"Vendors","remark":""})")));
            },
            "POST", "messages/public-contacts",
            R"({"name":"Ali","mobileNo":"03001234567","address":"","group":"Vendors","remark":""})");
        row("removePublicContact", [](AdminApi& a) { return discard(a.messageMenu().removePublicContact(12)); }, "DELETE",
            "messages/public-contacts/12");
        row("sendPublic", [](AdminApi& a) { return discard(a.messageMenu().sendPublic({12, 13}, "Sale")); }, "POST",
            "messages/public", R"({"contactIds":[12,13],"message":"Sale"})");
        // A slash and a question mark inside the number must arrive as part of the value, so they
        // are escaped as %2F and %3F.
        row("complaintStudentByRegNo",
            [](AdminApi& a) { return discard(a.messageMenu().complaintStudentByRegNo("GVS/1?x")); }, "GET",
            "messages/complaint-student?regNo=GVS%2F1%3Fx");
        // The caller passes a bare array; the operation wraps it in an object under items.
        // saveSubscriptions does the same with a PUT.
        row("sendComplaints",
            [](AdminApi& a) {
                return discard(a.messageMenu().sendComplaints(parsed(R"([{"regNo":"GVS-1","message":"Late"}])")));
            },
            "POST", "messages/complaints", R"({"items":[{"regNo":"GVS-1","message":"Late"}]})");
        row("subscriptions", [](AdminApi& a) { return discard(a.messageMenu().subscriptions(1, 4, -1)); }, "GET",
            "messages/subscriptions?campusId=1&classId=4&sectionId=-1");
        row("saveSubscriptions",
            [](AdminApi& a) {
                return discard(a.messageMenu().saveSubscriptions(parsed(
                    R"([{"studentId":8,"attendance":true,"result":false,"receiveFee":true,"issuedFee":false}])")));
            },
            "PUT", "messages/subscriptions",
            R"({"items":[{"studentId":8,"attendance":true,"result":false,"receiveFee":true,"issuedFee":false}]})");
        // The id goes into the path, and the two texts become title and body.
        row("updateNotice", [](AdminApi& a) { return discard(a.messageMenu().updateNotice(3, "Exams", "From Monday")); }, "PUT",
            "notices/3", R"({"title":"Exams","body":"From Monday"})");
        row("deleteNotice", [](AdminApi& a) { return discard(a.messageMenu().deleteNotice(3)); }, "DELETE", "notices/3");
    }
    void messageRequests() { checkRequest(); }

    // The id in the reply wins; failing that, the id passed in is answered, and without either the
    // answer is 0.
    void savedIds_data()
    {
        QTest::addColumn<std::optional<qint64>>("id");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<qint64>("expected");
        // The expected numbers are spelled as qint64 because a row's values must have exactly the
        // column's type; a plain 12 would be an int.
        QTest::newRow("text id") << std::optional<qint64>() << QByteArray(R"({"id":"12"})") << qint64(12);
        QTest::newRow("update keeps its id") << std::optional<qint64>(7) << QByteArray("{}") << qint64(7);
        QTest::newRow("new without an id") << std::optional<qint64>() << QByteArray() << qint64(0);
        // A null id counts as no id, so the 7 that was passed in is kept.
        QTest::newRow("null id") << std::optional<qint64>(7) << QByteArray(R"({"id":null})") << qint64(7);
        // A real is cut, not rounded: 12.9 gives 12.
        QTest::newRow("real id") << std::optional<qint64>() << QByteArray(R"({"id":12.9})") << qint64(12);
    }
    void savedIds()
    {
        QFETCH(std::optional<qint64>, id);
        QFETCH(QByteArray, reply);
        QFETCH(qint64, expected);
        // An empty byte array in the table stands for a reply without a body. The scripted reply
        // serves both calls below.
        server->onAnyOther(reply.isEmpty() ? FakeReply::empty(200) : FakeReply::json(200, reply));
        QCOMPARE(*runTask(api->campusServices().saveHostel(Json::object(), id)).value, expected);
        // Visitors aren't in the resource table, so their save is checked next to a hostel's to
        // hold both to the same rule.
        QCOMPARE(*runTask(api->campusServices().saveVisitor(Json::object(), id)).value, expected);
    }

    // A message that is absent or null, or a reply without a body, gives an empty text and not an
    // error.
    void sendsAnswerTheMessage_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("text") << QByteArray(R"({"message":"3 messages queued."})") << "3 messages queued.";
        QTest::newRow("absent") << QByteArray(R"({"sent":3})") << "";
        QTest::newRow("null") << QByteArray(R"({"message":null})") << "";
        QTest::newRow("empty reply") << QByteArray() << "";
    }
    void sendsAnswerTheMessage()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, message);
        server->onAnyOther(reply.isEmpty() ? FakeReply::empty(200) : FakeReply::json(200, reply));
        QCOMPARE(*runTask(api->messageMenu().sendStaff({1}, "x")).value, message);
        // Checked beside a send because this one is a PUT, yet it answers with the message in the
        // same way.
        QCOMPARE(*runTask(api->messageMenu().saveSubscriptions(Json::array())).value, message);
    }

    // Four replies in turn, each scripted just before its call and taking the place of the one
    // before.
    void repliesAsGiven()
    {
        const Json table{{"columns", Json::array({"Name"})}, {"rows", Json::array()}};
        server->onAnyOther(FakeReply::json(200, table));
        // The table comes back whole, with columns and rows, unlike the list operations, which
        // unwrap items.
        QCOMPARE(*runTask(api->messageMenu().resultTable(1, 1, 1, 1, false)).value, table);

        server->onAnyOther(FakeReply::json(200, QByteArray(R"({"items":[{"id":1,"name":"Ali"}]})")));
        QCOMPARE(*runTask(api->campusServices().studentPick("A")).value, JsonRows{parsed(R"({"id":1,"name":"Ali"})")});

        server->onAnyOther(FakeReply::json(200, QByteArray(R"({"items":"none"})")));
        // Items that are text and not a list fail with a TypeError; they aren't taken for an empty
        // list.
        QVERIFY(runTask(api->messageMenu().messageStaffRows(1)).failedWith<TypeError>());

        server->onAnyOther(FakeReply::json(200, QByteArray("[]")));
        // This list call expects an object around its items, so a bare array ends in the general
        // message for an unexpected answer.
        QCOMPARE(runTask(api->campusServices().hostels(1, 15)).apiMessage(),
                 QString("The school server sent an unexpected answer."));
    }
};

// Runs on a core application, so no display is needed. The moc file has to be included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(CampusServicesAndMessageMenuApiTest)
#include "tst_campus_services_and_message_menu_api.moc"
