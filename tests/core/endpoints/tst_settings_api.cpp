// Settings, user and portal-login endpoints: the request each operation sends and what it
// makes of the reply.
#include "core/endpoints/admin_api.h"
#include "core/endpoints/portal_access_api.h"
#include "core/endpoints/settings_api.h"
#include "core/endpoints/users_api.h"
#include "fake_server/fake_server.h"
#include "support/endpoint_table.h"
#include "support/task_result.h"

#include <QtTest>

using namespace zorvane;
using namespace zorvane::fake;
using zorvane::testing::runTask;
using namespace zorvane::testing;

namespace {


// Exercises the admin client's settings, user and portal-login calls against a local fake server.
// The request tables store each call as a lambda over AdminApi&, with the method, target and body
// it should produce, and checkRequest() judges one such row at a time. The remaining slots script
// a reply with onAnyOther(), run the task with runTask(), and look at the value, the error type or
// the message that comes back. init() and cleanup() rebuild the server and client around each row,
// so recorded requests and scripted replies do not carry over.
Json parsed(const char* text)
{
    return Json::parse(text);
}

// Expected when a 200 reply is valid JSON but not the wrapper object that a list call reads; see
// the end of rowsAndObjects().
const QString kUnexpected = "The school server sent an unexpected answer.";

}  // namespace


// Lets a FakeReply be stored in a test data column and fetched again in pictures(). The macro has
// to stand at global scope with the fully qualified type name.
Q_DECLARE_METATYPE(zorvane::fake::FakeReply)

class SettingsApiTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    // Declared after the server because members are destroyed in reverse order, so the client goes
    // before the server it talks to.
    std::unique_ptr<AdminApi> api;

    // The streaming order has to match the columns that addRequestColumns() sets up. An empty body
    // is the default, which the GET and DELETE rows rely on; targets are written without a leading
    // slash.
    static void row(const char* name, EndpointCall call, QByteArray method, QByteArray target, QByteArray body = {})
    {
        QTest::newRow(name) << call << method << target << body;
    }
    // Has to run before the first row() of a data slot, since a row can only be filled once its
    // columns exist.
    static void columns()
    {
        addRequestColumns();
    }
    // One value serves all three request tables. It has the "items" list that calls such as
    // roles() and sessions() take their rows from, here with no rows in it.
    void checkRequest()
    {
        checkRequestRow(Json{{"items", Json::array()}});
    }

private slots:
    // Qt Test runs this before each data row, not just once per slot, so requestCount() starts at
    // zero and lastRequest() cannot show an earlier row's request.
    void init()
    {
        server = std::make_unique<FakeServer>();
        // The server must exist first, because the client is built from its base URL.
        api = std::make_unique<AdminApi>(ApiClient::create(server->baseUrl().toString(), QString("t")));
    }
    void cleanup()
    {
        // Same order as member destruction: the client is released while its server is still
        // there.
        api.reset();
        server.reset();
    }

    void settingsRequests_data()
    {
        columns();
        // Data slots run before init(), when api is still null, so each row takes the client as a
        // parameter instead of capturing it.
        row("campusRows", [](AdminApi& a) { return discard(a.settings().campusRows()); }, "GET", "campuses");
        row("saveCampus new", [](AdminApi& a) { return discard(a.settings().saveCampus(Json{{"name", "North"}})); }, "POST",
            "campuses", R"({"name":"North"})");
        // The optional id turns the POST to the collection into a PUT on one campus. The id
        // travels in the path only; the body stays the same as for a new campus.
        row("saveCampus existing", [](AdminApi& a) { return discard(a.settings().saveCampus(Json{{"name", "North"}}, 3)); },
            "PUT", "campuses/3", R"({"name":"North"})");
        row("settingsTabs", [](AdminApi& a) { return discard(a.settings().settingsTabs()); }, "GET", "settings/pages");
        row("settingsCampuses", [](AdminApi& a) { return discard(a.settings().settingsCampuses()); }, "GET",
            "settings/campuses");
        row("settingsPage", [](AdminApi& a) { return discard(a.settings().settingsPage("fees", 3)); }, "GET",
            "settings/fees?campusId=3");
        // The slash, question mark and hash are percent-encoded while the dots stay, so the whole
        // text remains one segment and the real query still begins at ?campusId=3.
        row("settingsPage, a tab that looks like a path",
            [](AdminApi& a) { return discard(a.settings().settingsPage("fees/../x?y#z", 3)); }, "GET",
            "settings/fees%2F..%2Fx%3Fy%23z?campusId=3");
        // With no criteria argument the discountCriteria key is left out altogether, unlike the
        // next row, where an empty list is sent as [].
        row("saveSettings without criteria",
            [](AdminApi& a) { return discard(a.settings().saveSettings("fees", 3, Json{{"lateFee", 50.0}, {"dueDay", "10"}})); },
            "PUT", "settings/fees?campusId=3", R"({"values":{"lateFee":50.0,"dueDay":"10"}})");
        row("saveSettings with an empty criteria list",
            [](AdminApi& a) { return discard(a.settings().saveSettings("fees", 3, Json::object(), JsonRows{})); }, "PUT",
            "settings/fees?campusId=3", R"({"values":{},"discountCriteria":[]})");
        // Only percentage and discount are copied: the id 4 is dropped, and the discount missing
        // from the second row becomes null. Values keep their JSON type, so "2" stays a string and
        // 5 stays a number.
        row("saveSettings copies the two criteria values",
            [](AdminApi& a) {
                return discard(a.settings().saveSettings(
                    "sibling discount", 1, Json::object(),
                    JsonRows{parsed(R"({"discount":"10","percentage":"2","id":4})"), parsed(R"({"percentage":5})")}));
            },
            "PUT", "settings/sibling%20discount?campusId=1",
            R"({"values":{},"discountCriteria":[{"percentage":"2","discount":"10"},{"percentage":5,"discount":null}]})");
        row("settingsImage", [](AdminApi& a) { return discard(a.settings().settingsImage("logo header.png")); }, "GET",
            "settings/images/logo%20header.png");
        row("viewExams", [](AdminApi& a) { return discard(a.settings().viewExams(2)); }, "GET",
            "settings/exam-view/list?campusId=2");
        // 9 is given before 4, so sorting the exams by id on the way would fail this row.
        row("saveViewExams keeps the given order",
            [](AdminApi& a) { return discard(a.settings().saveViewExams(2, {{9, true}, {4, false}})); }, "PUT",
            "settings/exam-view/list?campusId=2", R"({"exams":[{"id":9,"viewAble":true},{"id":4,"viewAble":false}]})");
        row("sessions", [](AdminApi& a) { return discard(a.settings().sessions()); }, "GET", "sessions");
        row("addSession",
            [](AdminApi& a) { return discard(a.settings().addSession(true, "2025-04-01", "2026-03-31")); }, "POST", "sessions",
            R"({"fromDate":"2025-04-01","toDate":"2026-03-31","current":true})");
        // Empty dates are still sent, as empty strings, so the body has the same three keys in
        // both addSession rows.
        row("addSession without dates", [](AdminApi& a) { return discard(a.settings().addSession(false, "", "")); }, "POST",
            "sessions", R"({"fromDate":"","toDate":"","current":false})");
        // The id in the path says everything, yet the PUT still carries an empty JSON object as
        // its body.
        row("setCurrentSession", [](AdminApi& a) { return discard(a.settings().setCurrentSession(6)); }, "PUT",
            "sessions/6/current", "{}");
        row("school", [](AdminApi& a) { return discard(a.settings().school()); }, "GET", "school");
        row("saveSchool", [](AdminApi& a) { return discard(a.settings().saveSchool(Json{{"name", "GVS"}})); }, "PUT", "school",
            R"({"name":"GVS"})");
        row("schoolLogo", [](AdminApi& a) { return discard(a.settings().schoolLogo()); }, "GET", "school/logo");
        row("applications", [](AdminApi& a) { return discard(a.settings().applications()); }, "GET", "school/applications");
        row("decideApplication", [](AdminApi& a) { return discard(a.settings().decideApplication(15, false, "Incomplete")); },
            "PUT", "school/applications/15", R"({"approve":false,"comment":"Incomplete"})");
        row("employeeSample", [](AdminApi& a) { return discard(a.settings().employeeSample()); }, "GET",
            "employees/import/sample");
        row("resultSample", [](AdminApi& a) { return discard(a.settings().resultSample()); }, "GET", "results/import/sample");
    }
    void settingsRequests() { checkRequest(); }

    void userRequests_data()
    {
        columns();
        // An empty search text is sent as a bare key, without an equals sign, rather than being
        // left out. It also comes first in the query although it is the last argument.
        row("users", [](AdminApi& a) { return discard(a.users().users(2, 20, "")); }, "GET", "users?search&page=2&pageSize=20");
        row("user", [](AdminApi& a) { return discard(a.users().user("u9")); }, "GET", "users/u9");
        row("user id with a slash", [](AdminApi& a) { return discard(a.users().user("a/b")); }, "GET", "users/a%2Fb");
        row("userForm", [](AdminApi& a) { return discard(a.users().userForm()); }, "GET", "users/form");
        row("createUser", [](AdminApi& a) { return discard(a.users().createUser(Json{{"userName", "sara"}})); }, "POST",
            "users", R"({"userName":"sara"})");
        row("updateUser", [](AdminApi& a) { return discard(a.users().updateUser("u9", Json{{"active", false}})); }, "PUT",
            "users/u9", R"({"active":false})");
        row("deleteUser", [](AdminApi& a) { return discard(a.users().deleteUser("u 9")); }, "DELETE", "users/u%209");
        row("searchEmployees", [](AdminApi& a) { return discard(a.users().searchEmployees("Asma")); }, "GET",
            "users/employees?search=Asma");
        row("roles", [](AdminApi& a) { return discard(a.users().roles()); }, "GET", "roles");
        row("createRole", [](AdminApi& a) { return discard(a.users().createRole("Accountant")); }, "POST", "roles",
            R"({"roleName":"Accountant"})");
        row("renameRole", [](AdminApi& a) { return discard(a.users().renameRole("a1", "Cashier")); }, "PUT", "roles/a1",
            R"({"roleName":"Cashier"})");
        row("deleteRole", [](AdminApi& a) { return discard(a.users().deleteRole("a1")); }, "DELETE", "roles/a1");
        row("roleUsers", [](AdminApi& a) { return discard(a.users().roleUsers("a1")); }, "GET", "roles/a1/users");
        row("assignableUsers", [](AdminApi& a) { return discard(a.users().assignableUsers()); }, "GET",
            "roles/assignable-users");
        // Assigning puts the user id in the body, while removing, in the next row, puts it in the
        // path.
        row("assignRole", [](AdminApi& a) { return discard(a.users().assignRole("a1", "u9")); }, "POST", "roles/a1/users",
            R"({"userId":"u9"})");
        row("removeFromRole", [](AdminApi& a) { return discard(a.users().removeFromRole("a1", "u9")); }, "DELETE",
            "roles/a1/users/u9");
        // Both ids are encoded separately. In the second, the encoded slash keeps ".." from
        // standing alone as a segment, which is why this text is accepted while a bare ".." is
        // refused in unusableSegmentsAreRefused().
        row("removeFromRole, ids that look like paths",
            [](AdminApi& a) { return discard(a.users().removeFromRole("a1#x", "../u9?y")); }, "DELETE",
            "roles/a1%23x/users/..%2Fu9%3Fy");
        row("privilegeRoles", [](AdminApi& a) { return discard(a.users().privilegeRoles()); }, "GET", "privileges/roles");
        // Here the role id is a query value; savePrivileges() puts it in the path instead.
        row("privileges sends an empty search", [](AdminApi& a) { return discard(a.users().privileges("5")); }, "GET",
            "privileges?roleId=5&search");
        row("savePrivileges",
            [](AdminApi& a) { return discard(a.users().savePrivileges("5", {{31, true}, {12, false}})); }, "PUT",
            "privileges/5", R"({"changes":[{"id":31,"allow":true},{"id":12,"allow":false}]})");
        row("myProfile", [](AdminApi& a) { return discard(a.users().myProfile()); }, "GET", "me/profile");
        row("saveMyProfile", [](AdminApi& a) { return discard(a.users().saveMyProfile(Json{{"fullName", "Sara"}})); }, "PUT",
            "me/profile", R"({"fullName":"Sara"})");
        // The argument order differs from the body: the second argument becomes currentPassword,
        // and the first and third are the new password and its confirmation.
        row("changePassword", [](AdminApi& a) { return discard(a.users().changePassword("new2", "old1", "new2")); }, "POST",
            "me/password", R"({"currentPassword":"old1","password":"new2","confirmPassword":"new2"})");
        row("sendCode", [](AdminApi& a) { return discard(a.users().sendCode("email")); }, "POST", "me/otp/send",
            R"({"type":"email"})");
        row("verifyCode", [](AdminApi& a) { return discard(a.users().verifyCode("email", "123456", true)); }, "POST",
            "me/otp/verify", R"({"type":"email","token":"123456","twoFa":true})");
    }
    void userRequests() { checkRequest(); }

    void portalRequests_data()
    {
        columns();
        row("portalClasses", [](AdminApi& a) { return discard(a.portalAccess().portalClasses()); }, "GET",
            "portal-access/classes");
        row("setStudentLogin", [](AdminApi& a) { return discard(a.portalAccess().setStudentLogin("GVS-1", "pw")); }, "POST",
            "portal-access/student", R"({"regNo":"GVS-1","password":"pw"})");
        row("setParentLogin", [](AdminApi& a) { return discard(a.portalAccess().setParentLogin("35202-1234567-1", "pw")); },
            "POST", "portal-access/parent", R"({"cnic":"35202-1234567-1","password":"pw"})");
        // The third argument, false here, lands in "parents", which the body lists before
        // "students". Swapping the two would change who gets logins.
        row("bulkLogins", [](AdminApi& a) { return discard(a.portalAccess().bulkLogins(14, true, false, true)); }, "POST",
            "portal-access/bulk", R"({"classSectionId":14,"parents":false,"students":true,"onlyMissing":true})");
    }
    void portalRequests() { checkRequest(); }

    // Texts that cannot be one path segment never reach the server.
    void unusableSegmentsAreRefused_data()
    {
        // Percent-encoding cannot help with these texts: dots are left as they are, so "." and
        // ".." would still act as path steps, and an empty text would leave no segment at all.
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("dot") << ".";
        QTest::newRow("dot dot") << "..";
    }
    void unusableSegmentsAreRefused()
    {
        QFETCH(QString, text);
        // Any request that did get out would be answered with success, so a missing check shows up
        // as a failed expectation and not as a connection error.
        server->onAnyOther(FakeReply::json(200, Json::object()));
        QVERIFY(runTask(api->users().removeFromRole(text, "x")).failedWith<AddressError>());
        // The same call again with the text in the user position, since each of the two path ids
        // needs its own check.
        QVERIFY(runTask(api->users().removeFromRole("a1", text)).failedWith<AddressError>());
        QVERIFY(runTask(api->users().deleteUser(text)).failedWith<AddressError>());
        QVERIFY(runTask(api->users().savePrivileges(text, {})).failedWith<AddressError>());
        QVERIFY(runTask(api->settings().saveSettings(text, 1, Json::object())).failedWith<AddressError>());
        QVERIFY(runTask(api->settings().saveSettingsImage(text, "b", "f.png")).failedWith<AddressError>());
        // The picture answers none, as for any other failure.
        const auto image = runTask(api->settings().settingsImage(text));
        QVERIFY(image.ok());
        // Two levels are checked: the outer value says that the task finished, the inner one that
        // there is no picture.
        QVERIFY(!image.value->has_value());
        // Counts over all seven calls above, so it also covers settingsImage(), whose result alone
        // does not tell a refusal from a failed download.
        QCOMPARE(server->requestCount(), 0);
    }

    void uploads_data()
    {
        QTest::addColumn<EndpointCall>("call");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QList<QByteArray>>("fields");  // name=value, in order
        // The picture's name goes into the path, with its slash encoded, so the form holds no text
        // fields.
        QTest::newRow("saveSettingsImage")
            << EndpointCall([](AdminApi& a) { return discard(a.settings().saveSettingsImage("header/left", "IMG", "h.png")); })
            << QByteArray("settings/images/header%2Fleft") << QList<QByteArray>{};
        QTest::newRow("saveSchoolLogo")
            << EndpointCall([](AdminApi& a) { return discard(a.settings().saveSchoolLogo("IMG", "logo.png")); })
            << QByteArray("school/logo") << QList<QByteArray>{};
        // The campus id is a form field here, not a query value as in the settings calls.
        QTest::newRow("importEmployees")
            << EndpointCall([](AdminApi& a) { return discard(a.settings().importEmployees("IMG", "staff.xlsx", 2)); })
            << QByteArray("employees/import") << QList<QByteArray>{"campusId=2"};
        // The three numbers 2, 7 and 19 show which argument ends up in which field, and in which
        // order the fields are sent.
        QTest::newRow("importResults")
            << EndpointCall([](AdminApi& a) { return discard(a.settings().importResults("IMG", "marks.xlsx", 2, 7, 19)); })
            << QByteArray("results/import") << QList<QByteArray>{"campusId=2", "classId=7", "examHeldId=19"};
    }
    void uploads()
    {
        QFETCH(EndpointCall, call);
        QFETCH(QByteArray, target);
        QFETCH(QList<QByteArray>, fields);
        // An empty 200 reply has to count as success for all four uploads.
        server->onAnyOther(FakeReply::empty(200));
        QVERIFY(runTask(call(*api)).ok());
        const RecordedRequest& request = server->lastRequest();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.target, "/api/admin/" + target);
        QVERIFY(request.isMultipart);
        // Keeps the parts without a file name, in the order sent. Comparing whole lists means that
        // an extra, missing or reordered field fails the row.
        QList<QByteArray> textFields;
        for (const MultipartPart& part : request.parts)
            if (!part.hasFileName)
                textFields << part.name + '=' + part.body;
        QCOMPARE(textFields, fields);
        const MultipartPart* file = request.part("file");
        // QVERIFY leaves the test function on failure, so the pointer is not dereferenced below
        // when there is no part called "file".
        QVERIFY(file);
        QCOMPARE(file->body, QByteArray("IMG"));
    }

    // Three different calls get the same reply, and each must return the bare text of "message"
    // rather than the JSON around it.
    void messageAnswers()
    {
        server->onAnyOther(FakeReply::json(200, QByteArray(R"({"message":"12 rows imported."})")));
        QCOMPARE(*runTask(api->settings().importEmployees("x", "a.xlsx", 1)).value, QString("12 rows imported."));
        QCOMPARE(*runTask(api->settings().saveSettings("fees", 1, Json::object())).value, QString("12 rows imported."));
        QCOMPARE(*runTask(api->users().verifyCode("sms", "1", false)).value, QString("12 rows imported."));
        // Takes over from the reply set above. With no body to read a message from, the calls
        // still succeed and give an empty string.
        server->onAnyOther(FakeReply::empty(200));
        QCOMPARE(*runTask(api->portalAccess().setParentLogin("1", "p")).value, QString());
        QCOMPARE(*runTask(api->users().sendCode("sms")).value, QString());
    }

    // A settings picture that fails to load answers none (an empty picture); the school's logo
    // says that it failed, so that its screen can say so and offer to try again.
    void pictures_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<std::optional<QByteArray>>("bytes");
        // Speaks of schoolLogo() only; settingsImage() has to succeed in each of these rows.
        QTest::addColumn<bool>("failed");
        QTest::newRow("200") << FakeReply::bytes(200, "PNG", "image/png") << std::optional<QByteArray>("PNG") << false;
        // For the logo, 404 means that there is none, which is an answer and not a failure. The
        // 401, 500 and dropped-connection rows are failures.
        QTest::newRow("404") << FakeReply::empty(404) << std::optional<QByteArray>() << false;
        QTest::newRow("500") << FakeReply::json(500, QByteArray(R"({"error":"boom"})")) << std::optional<QByteArray>()
                             << true;
        QTest::newRow("401") << FakeReply::empty(401) << std::optional<QByteArray>() << true;
        QTest::newRow("connection dropped") << FakeReply::drop() << std::optional<QByteArray>() << true;
    }
    void pictures()
    {
        QFETCH(FakeReply, reply);
        QFETCH(std::optional<QByteArray>, bytes);
        QFETCH(bool, failed);
        // Both calls below get this same reply, so the row shows their different treatment of it
        // side by side.
        server->onAnyOther(reply);
        const auto logo = runTask(api->settings().schoolLogo());
        QCOMPARE(logo.ok(), !failed);
        // A failed task has no value to compare, so the bytes are looked at only after success.
        if (!failed)
            QCOMPARE(*logo.value, bytes);
        const auto image = runTask(api->settings().settingsImage("stamp"));
        QVERIFY(image.ok());
        // The failing rows carry no bytes, so the same column also describes what settingsImage()
        // gives when it hides the failure.
        QCOMPARE(*image.value, bytes);
    }

    // The 404 yields an empty optional. The 500 has no body and so no error text of its own, and
    // the fixed message takes its place.
    void samplesFailExceptFor404()
    {
        server->onAnyOther(FakeReply::empty(404));
        QCOMPARE(*runTask(api->settings().employeeSample()).value, std::optional<QByteArray>());
        server->onAnyOther(FakeReply::empty(500));
        QCOMPARE(runTask(api->settings().resultSample()).apiMessage(), QString("Could not load the file."));
    }

    // In each row exactly one of csv and message holds a value, which is how a caller tells a file
    // of logins from a plain notice.
    void bulkLoginAnswers_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<std::optional<QByteArray>>("csv");
        QTest::addColumn<std::optional<QString>>("message");
        QTest::newRow("message") << QByteArray(R"({"message":"No students without a login."})") << std::optional<QByteArray>()
                                 << std::optional<QString>("No students without a login.");
        // The message is present but empty, which is not the same as absent: the reply was an
        // object, so it must not be taken for a CSV.
        QTest::newRow("object without message") << QByteArray(R"({"count":0})") << std::optional<QByteArray>()
                                                << std::optional<QString>("");
        QTest::newRow("csv") << QByteArray("RegNo,Password\nGVS-1,x7\n")
                             << std::optional<QByteArray>("RegNo,Password\nGVS-1,x7\n") << std::optional<QString>();
        // Being valid JSON is not enough to count as a message. An array is not an object, so its
        // bytes are handed over unchanged.
        QTest::newRow("a JSON array is a CSV") << QByteArray(R"(["a"])") << std::optional<QByteArray>(R"(["a"])")
                                               << std::optional<QString>();
        // Zero bytes give a csv that is present with length zero, not a missing one.
        QTest::newRow("empty is an empty CSV") << QByteArray() << std::optional<QByteArray>(QByteArray())
                                               << std::optional<QString>();
    }
    void bulkLoginAnswers()
    {
        QFETCH(QByteArray, reply);
        QFETCH(std::optional<QByteArray>, csv);
        QFETCH(std::optional<QString>, message);
        // All rows use the same content type, so the difference between message and CSV has to
        // come from the body itself.
        server->onAnyOther(FakeReply::bytes(200, reply, "application/octet-stream"));
        const auto result = runTask(api->portalAccess().bulkLogins(1, true, true, true));
        QVERIFY(result.ok());
        QCOMPARE(result.value->csv, csv);
        QCOMPARE(result.value->message, message);
    }

    void bulkLoginFailures()
    {
        // The byte E9 opens a multi-byte sequence in UTF-8, but a quote follows it, so the text is
        // invalid. The result must be a DecodeError, not a damaged message or a CSV.
        server->onAnyOther(FakeReply::bytes(200, "{\"message\":\"caf\xe9\"}", "application/json"));
        QVERIFY(runTask(api->portalAccess().bulkLogins(1, true, true, true)).failedWith<DecodeError>());
        // Broken JSON that starts like an object must not be passed off as a CSV of logins.
        server->onAnyOther(FakeReply::bytes(200, "{not json", "application/json"));
        QVERIFY(runTask(api->portalAccess().bulkLogins(1, true, true, true)).failedWith<DecodeError>());
        // For an error status, the text under "error" becomes the message of the failure.
        server->onAnyOther(FakeReply::json(403, QByteArray(R"({"error":"Not allowed."})")));
        QCOMPARE(runTask(api->portalAccess().bulkLogins(1, true, true, true)).apiMessage(), QString("Not allowed."));
    }

    void rowsAndObjects()
    {
        // The caller gets the rows inside "items", without the wrapper object.
        server->onAnyOther(FakeReply::json(200, QByteArray(R"({"items":[{"id":"a1","name":"Admin"}]})")));
        QCOMPARE(*runTask(api->users().roles()).value, JsonRows{parsed(R"({"id":"a1","name":"Admin"})")});
        // The wrapper is right but its row is a number, not an object, so the call fails with a
        // TypeError instead of skipping the row.
        server->onAnyOther(FakeReply::json(200, QByteArray(R"({"items":[1]})")));
        QVERIFY(runTask(api->settings().sessions()).failedWith<TypeError>());
        // Here the wrapper itself is missing: the reply is a JSON string. That is reported as an
        // API message the user can read, not as a TypeError.
        server->onAnyOther(FakeReply::json(200, QByteArray("\"text\"")));
        QCOMPARE(runTask(api->users().roleUsers("a1")).apiMessage(), kUnexpected);
    }
};

// Runs the slots under a QCoreApplication, so there is an event loop but no need for a display.
// The moc include below is needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(SettingsApiTest)
#include "tst_settings_api.moc"
