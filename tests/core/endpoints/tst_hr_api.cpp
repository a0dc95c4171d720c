// Staff and payroll endpoints: the request each operation sends and what it makes of the reply.
#include "core/endpoints/admin_api.h"
#include "core/endpoints/hr_api.h"
#include "fake_server/fake_server.h"
#include "support/endpoint_table.h"
#include "support/task_result.h"

#include <QtTest>

using namespace zorvane;
using namespace zorvane::fake;
using zorvane::testing::runTask;
using namespace zorvane::testing;

namespace {


}  // namespace


// The request table covers what is sent, one row for a call. The other tests script one reply at a
// time and look at the value or the failure that the task ends with.
class HrApiTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    // Has to end before server; the declaration order guarantees this even where cleanup has not
    // run.
    std::unique_ptr<AdminApi> api;

private slots:
    // Runs anew for every row of a table, so recorded requests and scripted answers start out
    // empty each time.
    void init()
    {
        server = std::make_unique<FakeServer>();
        api = std::make_unique<AdminApi>(ApiClient::create(server->baseUrl().toString(), QString("t")));
    }
    void cleanup()
    {
        // Reversing these two lines would leave a live client whose server is gone.
        api.reset();
        server.reset();
    }

    // The table is built before init has created a client, so a row stores a lambda that is given
    // one later. discard drops the result, because the calls return tasks of different types and
    // the table needs a single one.
    void requests_data()
    {
        addRequestColumns();
        // Gives "2025-03", as the expected addresses show; the day is dropped. The lambdas capture
        // it by value because they run after this function has returned.
        const QString month = hrMonth(QDate(2025, 3, 9));

        // Employees
        requestRow("employeePick", [](AdminApi& a) { return discard(a.hr().employeePick(2)); }, "GET", "lookups/employees?campusId=2");
        // The blanks at both ends are part of the search and are not trimmed. In the query a blank
        // becomes + and a real plus becomes %2B, so " Ali +Khan " is sent as "+Ali+%2BKhan+". The
        // caller gives just the page; the size of 15 is added by the call.
        requestRow("employeeRegister keeps the search as typed",
            [](AdminApi& a) { return discard(a.hr().employeeRegister(1, 3, " Ali +Khan ")); }, "GET",
            "staff?campusId=1&search=+Ali+%2BKhan+&page=3&pageSize=15");
        // An empty search still sends its key, written without an equals sign. Leaving the key out
        // would be a different request.
        requestRow("employeeRegister, empty search", [](AdminApi& a) { return discard(a.hr().employeeRegister(1, 1, "")); }, "GET",
            "staff?campusId=1&search&page=1&pageSize=15");
        requestRow("employee", [](AdminApi& a) { return discard(a.hr().employee(42)); }, "GET", "staff/42");
        requestRow("staffFormLookups", [](AdminApi& a) { return discard(a.hr().staffFormLookups()); }, "GET", "lookups/staff-form");
        // Without an id the record is created by a POST to the collection. With an id, as in the
        // next row, the same body goes by PUT to that record's own address. The other save calls
        // that take an optional id follow this pattern.
        requestRow("saveEmployee new", [](AdminApi& a) { return discard(a.hr().saveEmployee(Json{{"name", "A"}, {"salary", 90.0}})); },
            "POST", "staff", R"({"name":"A","salary":90.0})");
        requestRow("saveEmployee existing", [](AdminApi& a) { return discard(a.hr().saveEmployee(Json{{"name", "A"}}, 7)); }, "PUT",
            "staff/7", R"({"name":"A"})");
        requestRow("employeePhoto", [](AdminApi& a) { return discard(a.hr().employeePhoto(5)); }, "GET", "staff/5/photo");
        // The empty remarks stay in the body; blank members are not stripped.
        requestRow("leaveEmployee",
            [](AdminApi& a) {
                return discard(a.hr().leaveEmployee(
                    5, Json{{"leavingDate", "2025-03-01"}, {"reason", "Moved"}, {"remarks", ""}}));
            },
            "POST", "staff/5/leave", R"({"leavingDate":"2025-03-01","reason":"Moved","remarks":""})");

        // Designations and pay heads
        requestRow("designations", [](AdminApi& a) { return discard(a.hr().designations()); }, "GET", "designations");
        requestRow("saveDesignation new",
            [](AdminApi& a) {
                return discard(a.hr().saveDesignation(
                    Json{{"name", "Clerk"}, {"leaveDays", 12}, {"advanceAmount", 5000.0}, {"narration", ""}}));
            },
            "POST", "designations", R"({"name":"Clerk","leaveDays":12,"advanceAmount":5000.0,"narration":""})");
        // Whether an id was given decides between POST and PUT, not its value. A plain test for
        // non-zero would turn this row into a POST and create a second record.
        requestRow("saveDesignation id 0 is an id", [](AdminApi& a) { return discard(a.hr().saveDesignation(Json::object(), 0)); },
            "PUT", "designations/0", "{}");
        requestRow("deleteDesignation", [](AdminApi& a) { return discard(a.hr().deleteDesignation(3)); }, "DELETE", "designations/3");
        requestRow("payHeads", [](AdminApi& a) { return discard(a.hr().payHeads()); }, "GET", "payroll/payheads");
        requestRow("savePayHead new",
            [](AdminApi& a) { return discard(a.hr().savePayHead(Json{{"name", "Tax"}, {"type", -1}, {"narration", ""}})); },
            "POST", "payroll/payheads", R"({"name":"Tax","type":-1,"narration":""})");
        requestRow("savePayHead existing", [](AdminApi& a) { return discard(a.hr().savePayHead(Json{{"type", 1}}, 4)); }, "PUT",
            "payroll/payheads/4", R"({"type":1})");
        requestRow("deletePayHead", [](AdminApi& a) { return discard(a.hr().deletePayHead(4)); }, "DELETE", "payroll/payheads/4");

        // Packages and the salary setting
        requestRow("packages, name by default empty", [](AdminApi& a) { return discard(a.hr().packages("Yes")); }, "GET",
            "payroll/packages?name&active=Yes");
        requestRow("packages with a name", [](AdminApi& a) { return discard(a.hr().packages("", "Senior")); }, "GET",
            "payroll/packages?name=Senior&active");
        requestRow("package", [](AdminApi& a) { return discard(a.hr().package(8)); }, "GET", "payroll/packages/8");
        // Json::array keeps the single pay head a list of one object. A braced list of key and
        // value pairs on its own would become an object.
        requestRow("savePackage new",
            [](AdminApi& a) {
                return discard(a.hr().savePackage(Json{{"name", "P"},
                                                    {"isActive", true},
                                                    {"narration", ""},
                                                    {"payHeads", Json::array({Json{{"payHeadId", 2}, {"amount", 15.0}}})}}));
            },
            "POST", "payroll/packages",
            R"({"name":"P","isActive":true,"narration":"","payHeads":[{"payHeadId":2,"amount":15.0}]})");
        requestRow("savePackage existing", [](AdminApi& a) { return discard(a.hr().savePackage(Json::object(), 8)); }, "PUT",
            "payroll/packages/8", "{}");
        requestRow("deletePackage", [](AdminApi& a) { return discard(a.hr().deletePackage(8)); }, "DELETE", "payroll/packages/8");
        requestRow("salaryRoster", [month](AdminApi& a) { return discard(a.hr().salaryRoster(month, 2)); }, "GET",
            "payroll/run?month=2025-03&campusId=2");
        // The caller passes the month and the entries apart, and the call wraps them into one
        // object. The entries themselves go through unchanged.
        requestRow("saveSalarySetting",
            [month](AdminApi& a) {
                return discard(a.hr().saveSalarySetting(month, Json::array({Json{{"employeeId", 5}, {"packageId", 8}}})));
            },
            "POST", "payroll/run", R"({"month":"2025-03","entries":[{"employeeId":5,"packageId":8}]})");

        // Register, salary lines and bonuses
        requestRow("salaryRegister sends an empty search", [month](AdminApi& a) { return discard(a.hr().salaryRegister(2, month, 4)); },
            "GET", "payroll/register?month=2025-03&campusId=2&search&page=4&pageSize=15");
        requestRow("salary", [](AdminApi& a) { return discard(a.hr().salary(11)); }, "GET", "payroll/salaries/11");
        // The ampersand has to become %26, otherwise it would end the code and start another
        // parameter. "S&1 2" is sent as S%261+2.
        requestRow("salariesByCode", [](AdminApi& a) { return discard(a.hr().salariesByCode("S&1 2")); }, "GET",
            "payroll/salaries/by-code?code=S%261+2");
        requestRow("deleteSalary", [](AdminApi& a) { return discard(a.hr().deleteSalary(11)); }, "DELETE", "payroll/salaries/11");
        // The amount is given as the integer 1500 and expected in the body as 1500.0.
        requestRow("updateSalaryLine sends a real", [](AdminApi& a) { return discard(a.hr().updateSalaryLine(31, 1500)); }, "PUT",
            "payroll/salaries/lines/31", R"({"amount":1500.0})");
        requestRow("deleteSalaryLine", [](AdminApi& a) { return discard(a.hr().deleteSalaryLine(31)); }, "DELETE",
            "payroll/salaries/lines/31");
        requestRow("bonusLines", [month](AdminApi& a) { return discard(a.hr().bonusLines(5, month)); }, "GET",
            "payroll/bonus?employeeId=5&month=2025-03");
        requestRow("addBonus",
            [](AdminApi& a) {
                return discard(a.hr().addBonus(Json{
                    {"employeeId", 5}, {"month", "2025-03"}, {"payHeadId", 2}, {"amount", 250.5}, {"notes", "Eid"}}));
            },
            "POST", "payroll/bonus", R"({"employeeId":5,"month":"2025-03","payHeadId":2,"amount":250.5,"notes":"Eid"})");

        // Payments and pay slips
        requestRow("cashBankLedgers", [](AdminApi& a) { return discard(a.hr().cashBankLedgers()); }, "GET", "payroll/ledgers");
        // Here the optional parameter is left out altogether, unlike an empty search, whose key is
        // still sent.
        requestRow("payable, nothing to exclude", [month](AdminApi& a) { return discard(a.hr().payable(5, month)); }, "GET",
            "payroll/payable?employeeId=5&month=2025-03");
        // Payment 0 counts as given, just as designation 0 does above, so the key has to appear
        // with the value 0.
        requestRow("payable excluding a payment", [month](AdminApi& a) { return discard(a.hr().payable(5, month, 0)); }, "GET",
            "payroll/payable?employeeId=5&month=2025-03&excludePayment=0");
        // The caller passes the campus first, but the month leads the address. The search key is
        // there although salaryPayments takes no search argument.
        requestRow("salaryPayments sends an empty search",
            [month](AdminApi& a) { return discard(a.hr().salaryPayments(1, month, 2)); }, "GET",
            "payroll/payments?month=2025-03&campusId=1&search&page=2&pageSize=15");
        requestRow("salaryPayment", [](AdminApi& a) { return discard(a.hr().salaryPayment(9)); }, "GET", "payroll/payments/9");
        // An empty chequeNo and a null chequeDate are both kept. A null member is sent as null and
        // not dropped.
        requestRow("saveSalaryPayment new",
            [](AdminApi& a) {
                return discard(a.hr().saveSalaryPayment(Json{{"employeeId", 5},
                                                          {"month", "2025-03"},
                                                          {"voucherNo", "SP-1"},
                                                          {"amount", 30000.0},
                                                          {"ledgerId", 3},
                                                          {"chequeNo", ""},
                                                          {"chequeDate", nullptr},
                                                          {"paymentType", "Cash"},
                                                          {"narration", ""}}));
            },
            "POST", "payroll/payments",
            R"({"employeeId":5,"month":"2025-03","voucherNo":"SP-1","amount":30000.0,"ledgerId":3,"chequeNo":"","chequeDate":null,"paymentType":"Cash","narration":""})");
        requestRow("saveSalaryPayment existing", [](AdminApi& a) { return discard(a.hr().saveSalaryPayment(Json::object(), 9)); },
            "PUT", "payroll/payments/9", "{}");
        requestRow("deleteSalaryPayment", [](AdminApi& a) { return discard(a.hr().deleteSalaryPayment(9)); }, "DELETE",
            "payroll/payments/9");
        requestRow("paySlip", [month](AdminApi& a) { return discard(a.hr().paySlip(5, month)); }, "GET",
            "payroll/payslip?employeeId=5&month=2025-03");

        // Staff rating
        requestRow("ratings", [](AdminApi& a) { return discard(a.hr().ratings()); }, "GET", "ratings");
        requestRow("saveRating", [](AdminApi& a) { return discard(a.hr().saveRating(Json{{"name", "Conduct"}, {"maxRate", 5}})); },
            "POST", "ratings", R"({"name":"Conduct","maxRate":5})");
        requestRow("deleteRating", [](AdminApi& a) { return discard(a.hr().deleteRating(2)); }, "DELETE", "ratings/2");
        requestRow("activeRating", [](AdminApi& a) { return discard(a.hr().activeRating()); }, "GET", "ratings/active");
        requestRow("setActiveRating",
            [](AdminApi& a) {
                return discard(a.hr().setActiveRating(Json{{"ratingId", 2}, {"campusId", 1}, {"classId", 4}, {"staffId", 5}}));
            },
            "PUT", "ratings/active", R"({"ratingId":2,"campusId":1,"classId":4,"staffId":5})");
        // The registration number goes into the query, so its blank becomes a plus. In the rate
        // row below it travels in the JSON body and needs no such encoding.
        requestRow("ratingStudent", [](AdminApi& a) { return discard(a.hr().ratingStudent("GVS 1", 1)); }, "GET",
            "ratings/student?regNo=GVS+1&campusId=1");
        // Unlike the save calls, rate takes plain arguments and builds the body itself. The rate
        // of 4 comes before the campus 1, so swapping the two would show.
        requestRow("rate", [](AdminApi& a) { return discard(a.hr().rate("GVS-1", 4, 1)); }, "POST", "ratings/rate",
            R"({"regNo":"GVS-1","rate":4,"campusId":1})");
    }
    // One reply has to suit the whole table: calls that want rows find an empty items list, and
    // calls that want an object get one.
    void requests() { checkRequestRow(Json{{"items", Json::array()}}); }

    // Covers the multipart upload, which the table of JSON bodies does not describe.
    void uploadEmployeePhotoSendsOneFilePart()
    {
        // An upload answered with an empty 200 counts as done.
        server->onAnyOther(FakeReply::empty(200));
        QVERIFY(runTask(api->hr().uploadEmployeePhoto(5, "PNG-BYTES", "face.png")).ok());
        const RecordedRequest& request = server->lastRequest();
        QCOMPARE(request.method, QByteArray("POST"));
        // The recorded target includes the /api/admin/ prefix, which the addresses in the request
        // table leave out.
        QCOMPARE(request.target, QByteArray("/api/admin/staff/5/photo"));
        QVERIFY(request.isMultipart);
        // The count is checked first, so that parts[0] below exists and a second part would be
        // noticed.
        QCOMPARE(request.parts.size(), 1);
        QCOMPARE(request.parts[0].name, QByteArray("file"));
        QCOMPARE(request.parts[0].fileName, QByteArray("face.png"));
        QCOMPARE(request.parts[0].body, QByteArray("PNG-BYTES"));
    }

    // The answer comes from the reply's id if there is one, otherwise from the id passed in,
    // otherwise it is 0. An update with 7 and an empty reply gives 7, a new record with an empty
    // reply gives 0, and a reply of 8 wins over 7.
    void saveEmployeeAnswersTheId_data()
    {
        QTest::addColumn<std::optional<qint64>>("id");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<qint64>("expected");
        // The optional is spelled out because Qt Test requires the type of each value to match its
        // column; a bare 7 or nullopt would not.
        QTest::newRow("new, reply id") << std::optional<qint64>() << QByteArray(R"({"id":42})") << qint64(42);
        QTest::newRow("update, empty reply") << std::optional<qint64>(7) << QByteArray() << qint64(7);
        QTest::newRow("new, empty reply") << std::optional<qint64>() << QByteArray() << qint64(0);
        QTest::newRow("update, null id") << std::optional<qint64>(7) << QByteArray(R"({"id":null})") << qint64(7);
        QTest::newRow("reply id wins over the given") << std::optional<qint64>(7) << QByteArray(R"({"id":8})") << qint64(8);
        // Numeric text is accepted, with blanks around it.
        QTest::newRow("numeric text") << std::optional<qint64>() << QByteArray(R"({"id":" 12 "})") << qint64(12);
        // An id that is present but unreadable gives 0 and not the 7 passed in. The fallback
        // applies when the id is missing or null, not when it is merely bad.
        QTest::newRow("unreadable id") << std::optional<qint64>(7) << QByteArray(R"({"id":"x"})") << qint64(0);
    }
    void saveEmployeeAnswersTheId()
    {
        QFETCH(std::optional<qint64>, id);
        QFETCH(QByteArray, reply);
        QFETCH(qint64, expected);
        // An empty reply column stands for a 200 without a body, which is not the same as a JSON
        // reply.
        server->onAnyOther(reply.isEmpty() ? FakeReply::empty(200) : FakeReply::json(200, reply));
        const auto result = runTask(api->hr().saveEmployee(Json{{"name", "A"}}, id));
        QVERIFY(result.ok());
        QCOMPARE(*result.value, expected);
    }

    // List calls return the items alone and leave out the total.
    void rowsAreTheItems()
    {
        server->onAnyOther(FakeReply::json(200, QByteArray(R"({"items":[{"id":1,"name":"Asma"},{"id":"2","name":"Bilal"}],"total":2})")));
        const auto rows = runTask(api->hr().employeePick(1));
        QVERIFY(rows.ok());
        QCOMPARE(rows.value->size(), std::size_t(2));
        // The rows stay raw JSON: the id "2" is still a text here, whereas a typed model would
        // have made it a number.
        QCOMPARE((*rows.value)[1], Json({{"id", "2"}, {"name", "Bilal"}}));

        // Scripting a new answer replaces the one before. A reply without items gives an empty
        // list and no failure.
        server->onAnyOther(FakeReply::json(200, QByteArray(R"({"total":0})")));
        QVERIFY(runTask(api->hr().designations()).value->empty());

        // Items of the wrong type are refused, so an object is not taken for a list of one row.
        server->onAnyOther(FakeReply::json(200, QByteArray(R"({"items":{"id":1}})")));
        QVERIFY(runTask(api->hr().payHeads()).failedWith<TypeError>());
    }

    // Calls that return an object hand over all of it, so the page, pageSize and total needed for
    // paging survive, unlike in the list calls above.
    void objectRepliesAreWhole()
    {
        const Json page{{"items", Json::array({Json{{"id", 1}}})}, {"page", 1}, {"pageSize", 15}, {"total", 31}};
        server->onAnyOther(FakeReply::json(200, page));
        QCOMPARE(*runTask(api->hr().salaryRegister(1, "2025-03", 1)).value, page);

        // A POST answered with nothing counts as an empty object.
        server->onAnyOther(FakeReply::empty(200));
        QCOMPARE(*runTask(api->hr().saveSalarySetting("2025-03", Json::array())).value, Json::object());

        // A GET answer that is not an object is refused.
        server->onAnyOther(FakeReply::json(200, QByteArray("[1,2]")));
        // The list is valid JSON, but the call needs an object. The failure carries a message for
        // the user, whereas a wrong shape inside an object, as in rowsAreTheItems, ends in a
        // TypeError.
        QCOMPARE(runTask(api->hr().employee(1)).apiMessage(), QString("The school server sent an unexpected answer."));
    }

    // Three outcomes have to stay apart: a photo, no photo, and a failed load. A 404 belongs to
    // the second and is a success with nothing in it.
    void employeePhoto_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("hasPhoto");
        QTest::addColumn<QString>("failure");
        QTest::newRow("200") << 200 << true << QString();
        QTest::newRow("404 is no photo") << 404 << false << QString();
        QTest::newRow("500 fails") << 500 << false << QString("Could not load the file.");
    }
    void employeePhoto()
    {
        QFETCH(int, status);
        QFETCH(bool, hasPhoto);
        QFETCH(QString, failure);
        // The same bytes are sent with each status, so it is the status and not an empty body that
        // decides whether there is a photo.
        server->onAnyOther(FakeReply::bytes(status, "JPEG", "image/jpeg"));
        const auto photo = runTask(api->hr().employeePhoto(3));
        // A failed task has no value to look into, so the row ends here.
        if (!failure.isEmpty()) {
            QCOMPARE(photo.apiMessage(), failure);
            return;
        }
        QVERIFY(photo.ok());
        // There are two layers: the task's value and, inside it, the optional photo. Hence
        // has_value through the arrow here and two stars below.
        QCOMPARE(photo.value->has_value(), hasPhoto);
        if (hasPhoto)
            QCOMPARE(**photo.value, QByteArray("JPEG"));
    }

    // The reply has no overall message, just an error for one field. That error's text becomes the
    // message, and the field's name stays available so a form can mark it.
    void refusalsReachTheCaller()
    {
        server->onAnyOther(FakeReply::json(422, QByteArray(R"({"errors":{"amount":["Too much"]}})")));
        const auto result = runTask(api->hr().updateSalaryLine(1, 5));
        QCOMPARE(result.apiMessage(), QString("Too much"));
        // value(0) gives an empty pair if the list is empty, so a missing field error shows as a
        // failed comparison and not as an access out of range.
        QCOMPARE(result.fieldErrors().value(0).first, QString("amount"));
    }
};

// The client and the fake server need an event loop but no window, so a core application is
// enough.
QTEST_GUILESS_MAIN(HrApiTest)
#include "tst_hr_api.moc"
