// The student endpoints against a scripted server (what each operation puts on the wire and
// what it answers), and the readers of their reply models.
#include "core/models/json_values.h"
#include "core/endpoints/students_api.h"
#include "fake_server/fake_server.h"
#include "support/endpoint_table.h"
#include "support/task_result.h"

#include <QtTest>

#include <ctime>

using namespace zorvane;
using namespace zorvane::fake;
using zorvane::testing::requestRow;
using zorvane::testing::runTask;

namespace {

// Turns literal JSON text into a value for an argument or a reader, so the tables can hold replies
// as plain text. The text has to be well formed, because parsing comes before the code under test
// gets to see it.
Json j(const char* text)
{
    return Json::parse(text);
}

// Fills each part of a page query that the first row of requests_data() checks. The expected
// target there fixes the order on the wire: the filters as listed here, then page, pageSize, sort
// and dir, with descending written as dir=desc.
PageQuery studentListQuery()
{
    PageQuery query;
    query.page = 2;
    query.pageSize = 50;
    query.filters = {{"classId", "7"}, {"sectionId", "3"}, {"sessionId", "4"}, {"includeExpelled", "true"}};
    query.sortKey = "regno";
    query.descending = true;
    return query;
}

// Leaves page and pageSize at their defaults, which is why the parents row expects
// page=1&pageSize=20 although nothing here sets them.
PageQuery searchQuery(const QString& search)
{
    PageQuery query;
    query.search = search;
    return query;
}

// One filter and default paging. The applications row shows the filter going ahead of page and
// pageSize.
PageQuery classFilter(const QString& classId)
{
    PageQuery query;
    query.filters = {{"classId", classId}};
    return query;
}

using Fields = QList<QPair<QByteArray, QByteArray>>;

// A reader of one reply model, for the table of shapes it refuses.
using Reader = std::function<void(const Json&)>;

// Writes an optional date as text so that a table column can hold either a day such as 2012-03-09
// or the word none. An unreadable date and an absent one therefore look the same to the tests.
QString dateText(const std::optional<QDate>& date)
{
    return date ? ymd(*date) : QStringLiteral("none");
}

}  // namespace

// QTest::addColumn and QFETCH move values through QVariant, which needs these types known to the
// meta-object system. The macro specialises a template from the global namespace, so it has to
// stay outside the unnamed namespace above.
Q_DECLARE_METATYPE(Fields)
Q_DECLARE_METATYPE(Reader)

class StudentsApiTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    // Bound to the address of the server above, so the two are built and dropped together. Being
    // declared second, it is also destroyed first if cleanup() has not run.
    std::unique_ptr<AdminApi> api;

    // The server answers every request with reply.
    AdminApi& answering(FakeReply reply)
    {
        // The reply is registered before the client is handed back, so a test can script the
        // server and make the call in one expression. The reference points into the fixture and is
        // good only until cleanup().
        server->onAnyOther(std::move(reply));
        return *api;
    }

private slots:
    // Qt Test runs this once, before the first test. Fixing the zone at UTC+5 makes the date rows
    // give the same result on any machine, and a reader that shifted times to local time or to UTC
    // would land on a different day in some of them.
    void initTestCase()
    {
        qputenv("TZ", "Asia/Karachi");
        // The C library may have read TZ already, so it is told to read the changed value again.
        tzset();
    }
    // Qt Test runs this before each test function and again for each data row. A fresh server
    // means the request counts start at zero and replies scripted for one row cannot answer the
    // next.
    void init()
    {
        server = std::make_unique<FakeServer>();
        // The server has to exist first, because the client takes its base address from it.
        api = std::make_unique<AdminApi>(ApiClient::create(server->baseUrl().toString(), QString("t")));
    }
    // Drops the client before the server, so the client does not outlive the address it was built
    // with.
    void cleanup()
    {
        api.reset();
        server.reset();
    }

    // --- requests ---

    void requests_data()
    {
        // The columns come from the shared helper and have to be added before the first row. A row
        // gives the call, the HTTP method and the target, and for writes that carry one, the JSON
        // body expected on the wire.
        zorvane::testing::addRequestColumns();
        // Reading.
        requestRow("students: filters, paging, sort", CALL(api.students().students(studentListQuery())), "GET",
                   "students?classId=7&sectionId=3&sessionId=4&includeExpelled=true&page=2&pageSize=50&sort=regno&dir=desc");
        requestRow("student", CALL(api.students().student(42)), "GET", "students/42");
        requestRow("siblings", CALL(api.students().siblings(42)), "GET", "students/42/siblings");
        requestRow("history", CALL(api.students().studentHistory(42)), "GET", "students/42/history");
        // With no session the parameter is left out altogether, not sent empty or as 0. The next
        // row shows the same call with 5 giving sessionId=5.
        requestRow("fees without a session", CALL(api.students().studentFees(42, std::nullopt)), "GET", "students/42/fees");
        requestRow("fees of a session", CALL(api.students().studentFees(42, 5)), "GET", "students/42/fees?sessionId=5");
        requestRow("results without a session", CALL(api.students().studentResults(42, std::nullopt)), "GET",
                   "students/42/results");
        requestRow("results of a session", CALL(api.students().studentResults(42, 5)), "GET",
                   "students/42/results?sessionId=5");
        requestRow("photo", CALL(api.students().studentPhoto(42)), "GET", "students/42/photo");
        requestRow("document", CALL(api.students().studentDocument(42, kGuardianSign)), "GET",
                   "students/42/documents/guardian-sign");
        // The kind comes in as free text, so a slash inside it must become %2F. Left as it is,
        // "a/b c" would add a further path segment and address something else. The space becomes
        // %20.
        requestRow("document kind is one segment", CALL(api.students().studentDocument(42, "a/b c")), "GET",
                   "students/42/documents/a%2Fb%20c");
        requestRow("expel detail", CALL(api.students().expelDetail(42)), "GET", "students/42/expel");
        requestRow("student form lookups", CALL(api.students().studentFormLookups()), "GET", "lookups/student-form");
        requestRow("class lookups", CALL(api.students().classLookups()), "GET", "lookups/classes");
        requestRow("classes", CALL(api.students().classes()), "GET", "classes");
        requestRow("class subjects", CALL(api.students().classSubjects(4, 2)), "GET", "classes/4/subjects?campusId=2");
        // The list search trims its text: "  khan " goes out as khan. The contact search further
        // down does not trim, so the two must not share that step.
        requestRow("parents: search trimmed", CALL(api.students().parents(searchQuery("  khan "))), "GET",
                   "parents?page=1&pageSize=20&search=khan");
        requestRow("family: blank and slash encoded", CALL(api.students().family("12345 6/7")), "GET",
                   "parents/12345%206%2F7");
        // The marks - _ . ! ~ * ' ( ) stay as they are, the set that a URI component leaves
        // unencoded. A stricter encoder would change this target.
        requestRow("family: marks of a URI component kept", CALL(api.students().family("a-b_c.d!e~f*g'h(i)")), "GET",
                   "parents/a-b_c.d!e~f*g'h(i)");
        // Encoding works on the UTF-8 bytes, so the one letter ü gives two escapes, %C3%BC. The
        // percent sign itself becomes %25; otherwise text that happens to look like an escape
        // would be decoded into something else.
        requestRow("family: other characters encoded", CALL(api.students().family("3520?#%+&ü")), "GET",
                   "parents/3520%3F%23%25%2B%26%C3%BC");
        requestRow("applications", CALL(api.students().applications(classFilter("3"))), "GET",
                   "students/applications?classId=3&page=1&pageSize=20");
        // A query value is encoded differently from a path segment: a space becomes + here and %20
        // in a path. A real plus must then be %2B, or it would be read back as a space. Thus "
        // 0300+1 " gives +0300%2B1+, with both outer spaces kept.
        requestRow("search by contact: text unchanged", CALL(api.students().searchByContact(" 0300+1 ")), "GET",
                   "students/by-contact?mobile=+0300%2B1+");
        requestRow("import sample", CALL(api.students().importSample()), "GET", "students/import/sample");

        // Writing.
        const char* record = R"({"registrationNo": "R-9", "name": "Ali", "gender": "Male",
            "dob": "2012-03-09T00:00:00.000", "admissionDate": null, "classSectionId": 12, "sessionId": null,
            "feeFree": false, "discounts": [{"feeTypeId": 1, "discount": 10, "inAmount": true},
                                            {"feeTypeId": 2, "discount": 2.5, "inAmount": false}],
            "transport": {"driverId": 0, "fare": 12.0, "started": null},
            "previousEducation": null,
            "mobiles": [{"number": "0300", "holder": "Father", "relation": "Father", "isDefault": true}]})";
        // The same text is both the argument and the expected body. Null dates, nested lists and
        // the inner transport object must therefore reach the server without being dropped, filled
        // in or renamed.
        requestRow("create student: the record unchanged", CALL(api.students().createStudentReturningId(j(record))),
                   "POST", "students", record);
        requestRow("update student", CALL(api.students().updateStudent(42, j(record))), "PUT", "students/42", record);
        requestRow("delete student", CALL(api.students().deleteStudent(42)), "DELETE", "students/42");
        // The campusId of 0 has to be sent as it stands. A client that treated zero as not set
        // would fail this row.
        requestRow("promote", CALL(api.students().promoteStudents(j(R"({"studentIds": [1, 2], "classId": 5,
                                                                      "sessionId": 3, "campusId": 0})"))),
                   "POST", "students/promote", R"({"studentIds": [1, 2], "classId": 5, "sessionId": 3, "campusId": 0})");
        requestRow("change section", CALL(api.students().changeSection({1, 2}, 9)), "POST", "students/change-section",
                   R"({"studentIds": [1, 2], "classSectionId": 9})");
        // The caller passes only the ids; the confirm word is added by the client itself.
        requestRow("bulk delete confirms", CALL(api.students().bulkDeleteStudents({3, 4})), "POST",
                   "students/bulk-delete", R"({"studentIds": [3, 4], "confirm": "DELETE"})");
        // An empty list still makes a request with an empty studentIds array. The client does not
        // return early.
        requestRow("bulk delete of none", CALL(api.students().bulkDeleteStudents({})), "POST", "students/bulk-delete",
                   R"({"studentIds": [], "confirm": "DELETE"})");
        requestRow("readmit", CALL(api.students().readmitStudent(42, j(R"({"sessionId": 3, "classSectionId": 12,
                                                                          "reason": "Fees paid"})"))),
                   "POST", "students/42/readmit", R"({"sessionId": 3, "classSectionId": 12, "reason": "Fees paid"})");
        // One text serves both expel rows, because creating and updating a record send the same
        // body and differ only in method and address.
        const char* expel = R"({"date": "2024-05-01", "character": "Good", "expellType": "SLC", "reason": "Moved",
            "slcNo": "17", "conduct": "Fair", "lastClass": "Grade 5", "lastSection": "Blue", "lastCampus": "Main"})";
        requestRow("expel", CALL(api.students().expelStudent(42, j(expel))), "POST", "students/42/expel", expel);
        // The number in this path is not a student id: the record is addressed as
        // students/expel/8, while creating and reading go through students/42/expel.
        requestRow("update expel record", CALL(api.students().updateExpel(8, j(expel))), "PUT", "students/expel/8", expel);
        // The outer spaces of the cnic are kept, so any trimming is left to the caller.
        requestRow("link parent: text unchanged", CALL(api.students().linkParent(42, " 35202-1 ")), "PUT",
                   "students/42/parent", R"({"cnic": " 35202-1 "})");
        requestRow("delete application", CALL(api.students().deleteApplication(6)), "DELETE", "students/applications/6");
        // One method serves classes, sections and subjects. Without an id it posts to the bare
        // path and creates; with an id it puts to path/id and renames, as in the next two rows.
        // The isCoreSubject flag is sent for all three kinds, even where it is false.
        requestRow("new class", CALL(api.students().saveClassName(kClassNamesPath, std::nullopt, "Grade 1", false)),
                   "POST", "classes", R"({"name": "Grade 1", "isCoreSubject": false})");
        requestRow("rename section", CALL(api.students().saveClassName(kSectionNamesPath, 7, "Blue", false)), "PUT",
                   "sections/7", R"({"name": "Blue", "isCoreSubject": false})");
        requestRow("rename core subject", CALL(api.students().saveClassName(kSubjectNamesPath, 3, "Maths", true)), "PUT",
                   "subjects/3", R"({"name": "Maths", "isCoreSubject": true})");
        // Of the two numbers, the first is the class and goes into the path, the second is the
        // section and goes into the body. Swapping them would still compile.
        requestRow("add section", CALL(api.students().addSection(4, 2)), "POST", "classes/4/sections",
                   R"({"sectionId": 2})");
        // Removal needs a single id and no class, unlike adding a section, which is addressed
        // through its class.
        requestRow("remove section", CALL(api.students().removeSection(11)), "DELETE", "classes/sections/11");
        // The arguments are class, campus, subject, in that order: 4 goes into the path, 2 becomes
        // campusId and 9 becomes subjectId. All are plain numbers, so three different values are
        // used to catch a mix-up.
        requestRow("add class subject", CALL(api.students().addClassSubject(4, 2, 9)), "POST", "classes/4/subjects",
                   R"({"subjectId": 9, "campusId": 2})");
        requestRow("remove class subject", CALL(api.students().removeClassSubject(13)), "DELETE",
                   "classes/subjects/13");
    }
    void requests() { zorvane::testing::checkRequestRow(); }
    // Multipart calls get a table of their own because their bodies are checked part by part, not
    // as JSON. Targets are written without the admin prefix, which uploads() puts in front.
    void uploads_data()
    {
        QTest::addColumn<zorvane::testing::EndpointCall>("call");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<Fields>("fields");  // the text fields, in order, before the file
        QTest::addColumn<QByteArray>("fileName");

        QTest::newRow("photo with its year")
            << CALL(api.students().uploadStudentPhotoWithYear(42, "IMG", "me.jpg", "2024")) << QByteArray("students/42/photo")
            << Fields{{"photoYear", "2024"}} << QByteArray("me.jpg");
        // An empty year leaves the photoYear field out; no empty field is sent.
        QTest::newRow("photo without a year") << CALL(api.students().uploadStudentPhotoWithYear(42, "IMG", "me.jpg", ""))
                                              << QByteArray("students/42/photo") << Fields{} << QByteArray("me.jpg");
        QTest::newRow("document") << CALL(api.students().uploadStudentDocument(42, kFatherPhoto, "IMG", "f.png"))
                                  << QByteArray("students/42/documents/father-photo") << Fields{} << QByteArray("f.png");
        // The order on the wire differs from the order of the arguments. The call passes campus 1
        // first and session 3 last, yet sessionId is sent before campusId. Class and section are
        // absent because both are nullopt.
        QTest::newRow("import for the whole campus")
            << CALL(api.students().importStudents("XLS", "s.xlsx", 1, std::nullopt, std::nullopt, 3))
            << QByteArray("students/import") << Fields{{"sessionId", "3"}, {"campusId", "1"}} << QByteArray("s.xlsx");
        QTest::newRow("import into a class-section")
            << CALL(api.students().importStudents("XLS", "s.xlsx", 1, 5, 2, 3)) << QByteArray("students/import")
            << Fields{{"sessionId", "3"}, {"campusId", "1"}, {"classId", "5"}, {"sectionId", "2"}} << QByteArray("s.xlsx");
        // A class without a section sends classId alone, so the two optional fields are left out
        // independently of each other.
        QTest::newRow("import into a class")
            << CALL(api.students().importStudents("XLS", "s.xlsx", 1, 5, std::nullopt, 3)) << QByteArray("students/import")
            << Fields{{"sessionId", "3"}, {"campusId", "1"}, {"classId", "5"}} << QByteArray("s.xlsx");
    }
    // Plays one upload row against a server that answers with an empty object, which is enough for
    // each of these operations to succeed. The checks then look only at what was sent.
    void uploads()
    {
        QFETCH(zorvane::testing::EndpointCall, call);
        QFETCH(QByteArray, target);
        QFETCH(Fields, fields);
        QFETCH(QByteArray, fileName);

        const auto result = runTask(call(answering(FakeReply::json(200, Json::object()))));
        QVERIFY(result.ok());
        // Checked before the last request is read, so that there is one to read and the upload was
        // not sent twice.
        QCOMPARE(server->requestCount(), 1);
        const RecordedRequest& request = server->lastRequest();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.target, FakeServer::adminPrefix + target);
        QVERIFY(request.isMultipart);
        // The text fields plus one file part. QCOMPARE leaves the function on a mismatch, so this
        // check also keeps the indexing in the loop below within range.
        QCOMPARE(request.parts.size(), fields.size() + 1);
        for (qsizetype i = 0; i < fields.size(); ++i) {
            QCOMPARE(request.parts[i].name, fields[i].first);
            // A text field that carried a file name would be taken by a server for an uploaded
            // file.
            QVERIFY(!request.parts[i].hasFileName);
            QCOMPARE(request.parts[i].body, fields[i].second);
        }
        // The file has to be the last part, after the text fields.
        const MultipartPart& file = request.parts.back();
        QCOMPARE(file.name, QByteArray("file"));
        QCOMPARE(file.fileName, fileName);
        // The table has no column for the content. Photo and document rows send IMG and import
        // rows send XLS, so either is accepted here.
        QVERIFY(file.body == "IMG" || file.body == "XLS");
    }

    // Outside text that cannot be a path segment of its own is refused before anything is sent:
    // "" names the collection and the HTTP layer resolves "." and ".." away.
    void unusableSegments_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("dot") << ".";
        QTest::newRow("dot dot") << "..";
    }
    // Tries the same text on a read by path, a document read and a document upload, since each of
    // them puts outside text into its path.
    void unusableSegments()
    {
        QFETCH(QString, text);
        // The server is ready to answer 200, so a failure below can only come from the client.
        AdminApi& a = answering(FakeReply::json(200, Json::object()));
        QVERIFY(runTask(a.students().family(text)).failedWith<AddressError>());
        QVERIFY(runTask(a.students().studentDocument(1, text)).failedWith<AddressError>());
        QVERIFY(runTask(a.students().uploadStudentDocument(1, text, "IMG", "a.png")).failedWith<AddressError>());
        // Zero requests after three calls shows that the refusal happens before sending. An
        // AddressError alone would not prove that.
        QCOMPARE(server->requestCount(), 0);
    }

    // --- answers ---

    void createdId_data()
    {
        // The reader of the new id is lenient: a number, a number written as text and a real all
        // give an id, and a reply without a usable id gives 0, not a failure. A caller therefore
        // has to treat 0 as "id not known", though the student was created.
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<qint64>("id");
        QTest::newRow("number") << QByteArray(R"({"id": 57})") << qint64(57);
        QTest::newRow("text") << QByteArray(R"({"id": "57"})") << qint64(57);
        // The fraction is cut off, not rounded: 57.9 gives 57, where rounding would give 58.
        QTest::newRow("real") << QByteArray(R"({"id": 57.9})") << qint64(57);
        QTest::newRow("no id") << QByteArray(R"({"ok": true})") << qint64(0);
        QTest::newRow("null id") << QByteArray(R"({"id": null})") << qint64(0);
        QTest::newRow("empty reply") << QByteArray() << qint64(0);
    }
    void createdId()
    {
        QFETCH(QByteArray, reply);
        QFETCH(qint64, id);
        // An empty byte array in the table stands for a reply with no body at all, which cannot be
        // sent as JSON and so needs its own kind of reply.
        AdminApi& a = answering(reply.isEmpty() ? FakeReply::empty(200) : FakeReply::json(200, reply));
        const auto result = runTask(a.students().createStudentReturningId(j(R"({"name": "Ali"})")));
        QVERIFY(result.ok());
        QCOMPARE(*result.value, id);
    }

    // The message is always handed back as text. A bare number 12 becomes "12", and a missing or
    // null message becomes the empty string with the import still counted as a success.
    void importMessage_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("message") << QByteArray(R"({"message": "12 students imported."})") << "12 students imported.";
        QTest::newRow("number") << QByteArray(R"({"message": 12})") << "12";
        QTest::newRow("absent") << QByteArray("{}") << "";
        QTest::newRow("null") << QByteArray(R"({"message": null})") << "";
    }
    void importMessage()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, message);
        const auto result = runTask(answering(FakeReply::json(200, reply))
                                        .students()
                                        .importStudents("XLS", "s.xlsx", 1, std::nullopt, std::nullopt, 3));
        QVERIFY(result.ok());
        QCOMPARE(*result.value, message);
    }

    // Covers the three outcomes of a photo request: bytes, no photo, and a failure. The task
    // result and the photo are separate layers, so result.ok() says only that the request worked,
    // and has_value() says whether there is a photo.
    void photoBytes()
    {
        // The first byte is not valid UTF-8 on its own, so the bytes survive only if they are
        // never treated as text. The escape ends after 89 because P is not a hex digit.
        server->onAdmin("GET", "students/1/photo", FakeReply::bytes(200, "\x89PNG", "image/png"));
        server->onAdmin("GET", "students/2/photo", FakeReply::empty(404));
        server->onAdmin("GET", "students/3/photo", FakeReply::json(500, QByteArray(R"({"error": "disk"})")));
        const auto found = runTask(api->students().studentPhoto(1));
        QVERIFY(found.ok());
        QCOMPARE(found.value->value(), QByteArray("\x89PNG"));
        // No photo is not a failure.
        const auto missing = runTask(api->students().studentPhoto(2));
        QVERIFY(missing.ok());
        QVERIFY(!missing.value->has_value());
        // The server's own word, disk, does not reach the user; a failed file download gives one
        // fixed message.
        QCOMPARE(runTask(api->students().studentPhoto(3)).apiMessage(), QString("Could not load the file."));
    }

    // Checks that the methods unwrap the reply before handing it on: lists are taken out of items,
    // a page keeps its total, and the bulk delete answer becomes a model. All replies are scripted
    // first and then asked for one by one.
    void readsRowsAndModels()
    {
        server->onAdmin("GET", "students/42/siblings",
                        FakeReply::json(200, QByteArray(R"({"items": [{"id": 7, "name": "Sara", "className": "Grade 2"}]})")));
        server->onAdmin("GET", "students/42/history", FakeReply::json(200, QByteArray(R"({"total": 0})")));
        server->onAdmin("GET", "students",
                        FakeReply::json(200, QByteArray(R"({"items": [{"id": "3", "name": "Ali"}], "total": "57"})")));
        server->onAdmin("POST", "students/bulk-delete",
                        FakeReply::json(200, QByteArray(R"({"deleted": 2, "skipped": [{"id": 9, "reason": "Has fees"}]})")));

        const auto siblings = runTask(api->students().siblings(42));
        QVERIFY(siblings.ok());
        QCOMPARE(siblings.value->size(), 1);
        // The reply has no sectionName, so the label is the class alone, without a trailing
        // separator.
        QCOMPARE(siblings.value->front().classLabel(), "Grade 2");

        // The scripted history reply has no items key. That counts as an empty list, not as an
        // error.
        const auto history = runTask(api->students().studentHistory(42));
        QVERIFY(history.ok());
        QVERIFY(history.value->empty());

        const auto page = runTask(api->students().students(PageQuery{}));
        QVERIFY(page.ok());
        // The total arrived as the text "57" and the row id as "3"; both are read as numbers.
        QCOMPARE(page.value->total, 57);
        QCOMPARE(page.value->items.at(0).id, 3);

        // Three ids are asked for and two deleted. The remaining one, 9, comes back with its
        // reason, so a partly refused delete is still a successful call.
        const auto deleted = runTask(api->students().bulkDeleteStudents({8, 9, 10}));
        QVERIFY(deleted.ok());
        QCOMPARE(deleted.value->deleted, 2);
        QCOMPARE(deleted.value->skipped, (IdTextMap{{9, "Has fees"}}));
    }

    void failuresReachTheCaller()
    {
        // A refusal keeps its field errors.
        server->onAdmin("PUT", "students/42",
                        FakeReply::json(422, QByteArray(R"({"errors": {"name": ["Name is required."]}})")));
        const auto refused = runTask(api->students().updateStudent(42, Json::object()));
        // The reply has no general message, so the text of the field error serves as the message
        // too.
        QCOMPARE(refused.apiMessage(), QString("Name is required."));
        // The server sends a list of texts for the field; the caller gets a single text under the
        // field's name.
        QCOMPARE(refused.fieldErrors(), (FieldErrors{{"name", "Name is required."}}));

        // A reading that is not an object.
        server->onAdmin("GET", "students/42", FakeReply::json(200, QByteArray("[1, 2]")));
        // The status is 200 but the body is a list where one student object is expected. This is
        // reported with a fixed message as an API failure, unlike the two cases that follow.
        QCOMPARE(runTask(api->students().student(42)).apiMessage(),
                 QString("The school server sent an unexpected answer."));

        // Rows of the wrong shape fail with a type error, not an ApiException.
        server->onAdmin("GET", "students/42/fees", FakeReply::json(200, QByteArray(R"({"items": {"a": 1}})")));
        QVERIFY(runTask(api->students().studentFees(42, std::nullopt)).failedWith<TypeError>());
        server->onAdmin("GET", "lookups/classes", FakeReply::json(200, QByteArray(R"({"classSections": [3]})")));
        QVERIFY(runTask(api->students().classLookups()).failedWith<TypeError>());
    }

    // --- reply models ---

    void studentRow_data()
    {
        // Rows without a given key show its default: id 0, not expelled, no date and an empty
        // label. Wrong leaf values fall back to these defaults without failing the row.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<bool>("isExpelled");
        QTest::addColumn<QString>("dob");
        QTest::addColumn<QString>("classLabel");
        QTest::newRow("all there") << QByteArray(R"({"id": 42, "isExpelled": true, "dob": "2012-03-09",
            "className": "Class 5", "sectionName": "Blue"})") << qint64(42) << true << "2012-03-09" << "Class 5 - Blue";
        // An empty section drops the " - " as well, so the label is "Class 5" and not "Class 5 -
        // ".
        QTest::newRow("empty section") << QByteArray(R"({"className": "Class 5", "sectionName": ""})") << qint64(0)
                                       << false << "none" << "Class 5";
        QTest::newRow("id as text") << QByteArray(R"({"id": "42"})") << qint64(42) << false << "none" << "";
        // Text is accepted as an id only when it is a whole number, so "4.5" gives 0. The real
        // number 4.5 in the next row is cut to 4 instead.
        QTest::newRow("id as decimal text") << QByteArray(R"({"id": "4.5"})") << qint64(0) << false << "none" << "";
        QTest::newRow("id as real") << QByteArray(R"({"id": 4.5})") << qint64(4) << false << "none" << "";
        // Only the JSON value true marks a student as expelled. Neither the text "true" here nor
        // the number 1 in the next row does.
        QTest::newRow("expelled as text") << QByteArray(R"({"isExpelled": "true"})") << qint64(0) << false << "none" << "";
        QTest::newRow("expelled as 1") << QByteArray(R"({"isExpelled": 1})") << qint64(0) << false << "none" << "";
        QTest::newRow("unreadable date") << QByteArray(R"({"dob": "09/03/2012"})") << qint64(0) << false << "none" << "";
        QTest::newRow("date-time in UTC") << QByteArray(R"({"dob": "2012-03-09T00:00:00Z"})") << qint64(0) << false
                                          << "2012-03-09" << "";
        // The day is taken as written and not converted. Midnight at +05:00 on 10 March is 19:00
        // on 9 March in UTC, so a reader going through UTC would give the wrong day.
        QTest::newRow("midnight east of UTC keeps its day")
            << QByteArray(R"({"dob": "2012-03-10T00:00:00+05:00"})") << qint64(0) << false << "2012-03-10" << "";
        // 23:00 at -08:00 is 07:00 UTC on 11 March, and 12:00 that day in the test's own zone.
        // Both conversions would give the 11th, so only keeping the written day gives the 10th.
        QTest::newRow("late evening west of UTC keeps its day")
            << QByteArray(R"({"dob": "2012-03-10T23:00:00-08:00"})") << qint64(0) << false << "2012-03-10" << "";
        QTest::newRow("null name and section") << QByteArray(R"({"className": null, "sectionName": null})") << qint64(0)
                                               << false << "none" << "";
    }
    // Reads one row and compares it with the table. The label is computed by classLabel() from two
    // texts, so it is checked through the method and not through a member.
    void studentRow()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, id);
        QFETCH(bool, isExpelled);
        QFETCH(QString, dob);
        QFETCH(QString, classLabel);
        const StudentRow row = StudentRow::fromJson(j(json.constData()));
        QCOMPARE(row.id, id);
        QCOMPARE(row.isExpelled, isExpelled);
        QCOMPARE(dateText(row.dob), dob);
        QCOMPARE(row.classLabel(), classLabel);
    }

    void studentRowTexts()
    {
        // A registration number sent as a JSON number is kept as the text "1201", and a key the
        // model does not know, extra, is ignored.
        const StudentRow row = StudentRow::fromJson(
            j(R"({"registrationNo": 1201, "name": "Ali", "fatherName": "Raza", "gender": "Male", "extra": 1})"));
        QCOMPARE(row.registrationNo, "1201");
        QCOMPARE(row.name, "Ali");
        QCOMPARE(row.fatherName, "Raza");
        QCOMPARE(row.gender, "Male");
        QCOMPARE(StudentRow::fromJson(Json::object()).name, "");
    }

    // Each entry is read and written out again. The written form has all four keys even when the
    // input had none, with empty texts and false as the defaults.
    void mobileEntry_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("full") << QByteArray(R"({"number": "0300", "holder": "Father", "relation": "Father", "isDefault": true})")
                              << QByteArray(R"({"number": "0300", "holder": "Father", "relation": "Father", "isDefault": true})");
        // A number becomes text digit for digit. The text "true" is not taken as true, so this
        // entry does not become the default.
        QTest::newRow("number as a number, default as text")
            << QByteArray(R"({"isDefault": "true", "number": 3001234567})")
            << QByteArray(R"({"number": "3001234567", "holder": "", "relation": "", "isDefault": false})");
        QTest::newRow("empty") << QByteArray("{}")
                               << QByteArray(R"({"number": "", "holder": "", "relation": "", "isDefault": false})");
    }
    void mobileEntry()
    {
        QFETCH(QByteArray, json);
        QFETCH(QByteArray, written);
        const MobileEntry entry = MobileEntry::fromJson(j(json.constData()));
        // Both sides are compared as text. The table is written with spaces for reading, so the
        // expected side is first put into canonical form.
        QCOMPARE(QByteArray::fromStdString(entry.toJson().dump()), zorvane::testing::canonicalJson(written));
    }

    // One answer mixes good, null, badly typed and unreadable values to show that each member
    // falls back on its own: a null motherName gives an empty text, a numeric studentCnic gives
    // "123", and a bad admissionDate gives no date while dob is still read.
    void studentDetail()
    {
        const Json answer = j(R"({"id": "42", "classSectionId": 12, "registrationNo": "R-9", "name": "Ali",
            "fatherName": "Raza", "motherName": null, "cnic": "35202", "studentCnic": 123, "dob": "2012-03-09T00:00:00",
            "admissionDate": "bad", "isExpelled": false, "campusName": "Main Campus", "sectionName": null,
            "mobiles": [{"number": "0300", "isDefault": true}, {"number": "0301"}],
            "transport": {"fare": 1500}})");
        const StudentDetail d = StudentDetail::fromJson(answer);
        QCOMPARE(d.id, 42);
        QCOMPARE(d.classSectionId, 12);
        QCOMPARE(d.registrationNo, "R-9");
        QCOMPARE(d.motherName, "");
        QCOMPARE(d.studentCnic, "123");
        QCOMPARE(dateText(d.dob), "2012-03-09");
        QVERIFY(!d.admissionDate);
        // The second number has no isDefault key and is therefore not the default.
        QCOMPARE(d.mobiles, (QList<MobileEntry>{{"0300", "", "", true}, {"0301", "", "", false}}));
        // The whole answer stays, for the keys without a member.
        QCOMPARE(d.raw, answer);
        // str() looks a key up in the kept answer. A null value (sectionName) and a key that is
        // not there (lastInstitution) both give an empty text, so the two cannot be told apart
        // through it.
        QCOMPARE(d.str("campusName"), "Main Campus");
        QCOMPARE(d.str("sectionName"), "");
        QCOMPARE(d.str("lastInstitution"), "");
        QCOMPARE(d.str("name"), d.name);

        // An empty object is a valid answer and gives zeros and empty lists, not an error.
        const StudentDetail empty = StudentDetail::fromJson(Json::object());
        QCOMPARE(empty.classSectionId, 0);
        QVERIFY(empty.mobiles.isEmpty());
    }

    void studentFormLookups()
    {
        const StudentFormLookups lookups = StudentFormLookups::fromJson(j(R"({
            "feeTypes": [{"id": 1, "name": "Tuition"}, {"id": "2", "name": "Lab"}, {"id": 1, "name": "Tuition fee"}],
            "drivers": [{"id": 4, "name": "Aslam", "campusId": "2"}],
            "feeGroups": [{"id": 6, "name": "Senior", "classId": 9, "campusId": 1}, {"name": null}]})"));
        // A repeated id replaces the text and keeps its place.
        QCOMPARE(lookups.feeTypes, (IdTextMap{{1, "Tuition fee"}, {2, "Lab"}}));
        // The braces follow the member order of the struct, campus first: {2, 4} is campus 2 and
        // driver 4. Reordering the members would change the meaning of this line without a compile
        // error.
        QCOMPARE(lookups.drivers, (QList<DriverOption>{{2, 4, "Aslam"}}));
        // The member order is campus, class, group id, name. The second group has nothing but a
        // null name and is still kept, as zeros and an empty text, because entries are not dropped
        // for missing values.
        QCOMPARE(lookups.feeGroups, (QList<FeeGroupOption>{{1, 9, 6, "Senior"}, {0, 0, 0, ""}}));
        QVERIFY(StudentFormLookups::fromJson(Json::object()).feeTypes.isEmpty());
    }

    // A label is the year of from, a hyphen and the year of to. The hyphen stays when a date is
    // absent or unreadable, so the results range from "2024-2025" through "2024-" to a lone "-".
    void sessionLabels_data()
    {
        QTest::addColumn<QByteArray>("session");
        QTest::addColumn<QString>("label");
        QTest::newRow("dates") << QByteArray(R"({"id": 1, "from": "2024-04-01", "to": "2025-03-31"})") << "2024-2025";
        QTest::newRow("date-time in UTC") << QByteArray(R"({"id": 1, "from": "2024-04-01T00:00:00", "to": "2025-03-31T00:00:00Z"})")
                                          << "2024-2025";
        QTest::newRow("no from") << QByteArray(R"({"id": 1, "to": "2025-03-31"})") << "-2025";
        QTest::newRow("unreadable to") << QByteArray(R"({"id": 1, "from": "2024-04-01", "to": "soon"})") << "2024-";
        QTest::newRow("neither") << QByteArray(R"({"id": 1})") << "-";
    }
    void sessionLabels()
    {
        QFETCH(QByteArray, session);
        QFETCH(QString, label);
        Json answer = Json::object();
        answer["sessions"] = Json::array({j(session.constData())});
        // The labels are keyed by session id, and 1 is the id used in all the rows.
        QCOMPARE(ClassLookups::fromJson(answer).sessions.value(1), label);
    }

    // Picks the id of the first session marked as current, so with 4 and 5 both marked the answer
    // is 4. The mark has to be the JSON value true; the text "true" does not count, though an id
    // written as text does.
    void currentSession_data()
    {
        QTest::addColumn<QByteArray>("sessions");
        QTest::addColumn<qint64>("current");  // -1 for none
        QTest::newRow("two current: the first") << QByteArray(R"([{"id": 3}, {"id": 4, "current": true},
            {"id": 5, "current": true}])") << qint64(4);
        QTest::newRow("none current") << QByteArray(R"([{"id": 3, "current": false}])") << qint64(-1);
        QTest::newRow("current as text") << QByteArray(R"([{"id": 3, "current": "true"}])") << qint64(-1);
        QTest::newRow("current id as text") << QByteArray(R"([{"id": "8", "current": true}])") << qint64(8);
        // A null in place of the list is read as no sessions, whereas an object there is refused,
        // as refusedShapes_data() shows.
        QTest::newRow("no sessions") << QByteArray("null") << qint64(-1);
    }
    void currentSession()
    {
        QFETCH(QByteArray, sessions);
        QFETCH(qint64, current);
        Json answer = Json::object();
        answer["sessions"] = j(sessions.constData());
        // A missing current session is turned into -1, the value the table uses for none, so that
        // one number column covers both cases.
        QCOMPARE(ClassLookups::fromJson(answer).currentSessionId.value_or(-1), current);
    }

    void classesAndSections()
    {
        // The rows of class 5 are split by one of class 6, so the test can tell first-seen order
        // from grouping. The last row gives its classId as text and another name, and must still
        // count as class 5.
        const ClassLookups lookups = ClassLookups::fromJson(j(R"({"classSections": [
            {"id": 10, "classId": 5, "sectionId": 1, "campusId": 1, "className": "Class 5", "sectionName": "A"},
            {"id": 20, "classId": 6, "sectionId": 1, "campusId": 1, "className": "Class 6", "sectionName": "A"},
            {"id": 11, "classId": 5, "sectionId": 2, "campusId": 1, "className": "Class 5", "sectionName": "B"},
            {"id": 12, "classId": "5", "sectionId": 3, "campusId": 1, "className": "Class Five", "sectionName": "C"}]})"));
        // A class sits where its first class-section is and keeps the name of the last.
        QCOMPARE(lookups.classes(), (IdTextMap{{5, "Class Five"}, {6, "Class 6"}}));
        QList<qint64> ids;
        // Collects the ids so that both the choice and the order show: 10, 11 and 12 in the order
        // the server sent them, with 20 left out because it belongs to class 6.
        for (const ClassSectionOption& option : lookups.sectionsOf(5))
            ids << option.id;
        QCOMPARE(ids, (QList<qint64>{10, 11, 12}));
        // An unknown class gives an empty list.
        QVERIFY(lookups.sectionsOf(99).isEmpty());
        QCOMPARE(lookups.classSections.at(1), (ClassSectionOption{20, 6, 1, 1, "Class 6", "A"}));
    }

    void classesData()
    {
        const ClassesData data = ClassesData::fromJson(j(R"({
            "items": [{"id": 5, "name": "Class 5", "students": "31", "maxStrength": 40,
                       "sections": [{"id": 10, "sectionId": 1, "name": "A", "students": 16}]},
                      {"id": 6, "name": "Class 6"}],
            "allSections": [{"id": 1, "name": "A"}, {"id": 2, "name": "B"}]})"));
        QCOMPARE(data.items.size(), 2);
        QCOMPARE(data.items[0].students, 31);
        QCOMPARE(data.items[0].sections.size(), 1);
        QCOMPARE(data.items[0].sections[0].id, 10);
        // A section of a class carries two ids. Its own id is 10, while sectionId 1 points to the
        // entry "A" in allSections. Mixing them up would address the wrong thing.
        QCOMPARE(data.items[0].sections[0].sectionId, 1);
        QCOMPARE(data.items[0].sections[0].students, 16);
        QCOMPARE(data.items[0].sections[0].name, "A");
        // A class sent without a sections key has an empty list.
        QVERIFY(data.items[1].sections.isEmpty());
        QCOMPARE(data.allSections, (IdTextMap{{1, "A"}, {2, "B"}}));
    }

    void family()
    {
        const Family family = Family::fromJson(j(R"({"cnic": "35202", "fatherName": "Raza",
            "children": [{"id": 1, "name": "Ali"}, {"id": "2", "name": "Sara"}],
            "mobiles": [{"mobileNo": 300123, "mobileHolder": "Father", "relation": "Father", "isDefault": true},
                        {"number": "ignored"}]})"));
        // The numeric-looking values vary in type here on purpose for the reader: the second
        // child's id is text, and the first mobile number is a JSON number that ends up as
        // "300123".
        QCOMPARE(family.cnic, "35202");
        // Here children is a list of students. In the ParentRow below, the same key is a count.
        QCOMPARE(family.children.size(), 2);
        QCOMPARE(family.children[1].id, 2);
        // A family's numbers are never the default, whatever the server says.
        QCOMPARE(family.mobiles, (QList<MobileEntry>{{"300123", "Father", "Father", false}, {"", "", "", false}}));

        const ParentRow parent = ParentRow::fromJson(j(R"({"cnic": 35202, "fatherName": "Raza", "children": "3",
            "firstStudentId": 9})"));
        QCOMPARE(parent.cnic, "35202");
        QCOMPARE(parent.children, 3);
    }

    // Both lists become maps from id to name. An id sent as text is read as a number, and a name
    // sent as a number becomes text, so {"id": "4", "name": 5} gives 4 and "5".
    void classSubjects()
    {
        const ClassSubjects subjects = ClassSubjects::fromJson(j(R"({"existing": [{"id": 70, "name": "Maths"}],
            "available": [{"id": 3, "name": "Urdu"}, {"id": "4", "name": 5}]})"));
        QCOMPARE(subjects.existing, (IdTextMap{{70, "Maths"}}));
        QCOMPARE(subjects.available, (IdTextMap{{3, "Urdu"}, {4, "5"}}));
    }

    // Only the day is kept, so 10:30 on 1 May 2024 reads as 2024-05-01. An empty, unreadable or
    // absent date gives no date, and the row itself is still read.
    void applicationRow_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("date");
        QTest::newRow("date") << QByteArray(R"({"date": "2024-05-01"})") << "2024-05-01";
        QTest::newRow("date-time") << QByteArray(R"({"date": "2024-05-01T10:30:00"})") << "2024-05-01";
        QTest::newRow("empty") << QByteArray(R"({"date": ""})") << "none";
        QTest::newRow("unreadable") << QByteArray(R"({"date": "May 1st"})") << "none";
        QTest::newRow("absent") << QByteArray("{}") << "none";
    }
    void applicationRow()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, date);
        QCOMPARE(dateText(ApplicationRow::fromJson(j(json.constData())).date), date);
    }

    // The phone number 3001234567 is larger than a signed 32-bit integer can hold, so the digits
    // come through only if the conversion to text uses a wider type.
    void applicationTexts()
    {
        const ApplicationRow row = ApplicationRow::fromJson(j(R"({"id": "6", "name": "Hira", "fatherName": "Malik",
            "phone": 3001234567, "address": "Street 4", "className": "Nursery", "classId": 2})"));
        QCOMPARE(row.id, 6);
        QCOMPARE(row.phone, "3001234567");
        QCOMPARE(row.className, "Nursery");
    }

    // A contact row reads its mobiles from the key number, not from mobileNo as a family does.
    // Telephones sent as numbers become text, and one that is absent, such as officeTelephone, is
    // empty.
    void contactResult()
    {
        const ContactResult result = ContactResult::fromJson(j(R"({"found": "Students", "items": [{"id": "9",
            "registrationNo": "R-9", "name": "Ali", "campusName": "Main", "residenceTelephone": 4235,
            "mobiles": [{"number": "0300", "isDefault": true}]}]})"));
        QCOMPARE(result.found, "Students");
        QCOMPARE(result.items.size(), 1);
        const ContactRow& row = result.items[0];
        QCOMPARE(row.id, 9);
        QCOMPARE(row.campusName, "Main");
        QCOMPARE(row.residenceTelephone, "4235");
        QCOMPARE(row.officeTelephone, "");
        QCOMPARE(row.mobiles, (QList<MobileEntry>{{"0300", "", "", true}}));
        // An answer without items is a search that found nothing, not an error.
        QVERIFY(ContactResult::fromJson(Json::object()).items.isEmpty());
    }

    // Skipped entries form a map by student id. The id 9 comes twice, once as text, and ends with
    // its later reason, Twice, in its first place. A null reason becomes an empty text, so student
    // 4 is still listed as skipped.
    void bulkDeleteResult()
    {
        const BulkDeleteResult result = BulkDeleteResult::fromJson(j(R"({"deleted": "2",
            "skipped": [{"id": "9", "reason": "Has fees"}, {"id": 4, "reason": null}, {"id": 9, "reason": "Twice"}]})"));
        QCOMPARE(result.deleted, 2);
        QCOMPARE(result.skipped, (IdTextMap{{9, "Twice"}, {4, ""}}));
    }

    // Marks the limit of the leniency shown in the tables above. A single value of the wrong type
    // is converted or replaced by its default, but a list that is something else, or a list entry
    // that is not an object, throws TypeError.
    void refusedShapes_data()
    {
        QTest::addColumn<Reader>("read");
        QTest::addColumn<QByteArray>("json");
        // These wrappers give the different readers one type so they fit in one column. The models
        // are thrown away, because only the exception matters.
        const Reader detail = [](const Json& v) { StudentDetail::fromJson(v); };
        const Reader lookups = [](const Json& v) { StudentFormLookups::fromJson(v); };
        const Reader classLookups = [](const Json& v) { ClassLookups::fromJson(v); };
        const Reader classes = [](const Json& v) { ClassesData::fromJson(v); };
        const Reader family = [](const Json& v) { Family::fromJson(v); };
        const Reader subjects = [](const Json& v) { ClassSubjects::fromJson(v); };
        const Reader bulk = [](const Json& v) { BulkDeleteResult::fromJson(v); };
        const Reader contact = [](const Json& v) { ContactResult::fromJson(v); };
        QTest::newRow("detail: mobiles an object") << detail << QByteArray(R"({"mobiles": {"number": "1"}})");
        QTest::newRow("detail: a mobile a text") << detail << QByteArray(R"({"mobiles": ["0300"]})");
        QTest::newRow("lookups: fee types a text") << lookups << QByteArray(R"({"feeTypes": "Tuition"})");
        QTest::newRow("lookups: a driver a number") << lookups << QByteArray(R"({"drivers": [4]})");
        QTest::newRow("class lookups: sessions an object") << classLookups << QByteArray(R"({"sessions": {"id": 1}})");
        // The bad entry sits inside the sections of a class, which shows that nested lists are
        // checked as strictly as the outer one.
        QTest::newRow("classes: a section a list") << classes << QByteArray(R"({"items": [{"sections": [[1]]}]})");
        QTest::newRow("classes: all sections a number") << classes << QByteArray(R"({"allSections": 3})");
        QTest::newRow("family: children a count") << family << QByteArray(R"({"children": 2})");
        QTest::newRow("subjects: available an object") << subjects << QByteArray(R"({"available": {"id": 3}})");
        QTest::newRow("bulk delete: skipped a text") << bulk << QByteArray(R"({"skipped": "9"})");
        // Even an empty object is refused in place of the list, though there would be nothing in
        // it to read.
        QTest::newRow("contact: items an object") << contact << QByteArray(R"({"items": {}})");
    }
    void refusedShapes()
    {
        QFETCH(Reader, read);
        QFETCH(QByteArray, json);
        // The JSON is parsed inside the checked expression, so a row's text must be well formed;
        // otherwise the exception would come from parsing and not from the reader.
        QVERIFY_THROWS_EXCEPTION(TypeError, read(j(json.constData())));
    }
};

// Runs the tests with a QCoreApplication, which gives the network code an event loop without
// needing a display. Because the Q_OBJECT class is defined in this source file, its generated moc
// code has to be included below it.
QTEST_GUILESS_MAIN(StudentsApiTest)
#include "tst_students_api.moc"
