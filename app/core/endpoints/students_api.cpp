/*
 * Turns calls about students, classes, parents and applications into single requests of the
 * AdminApi. An operation builds its path from studentPath or fixed text, puts loose arguments into
 * a QueryMap or a Json body, awaits the client, and hands any answer it needs to a fromJson
 * reader, rowsOf, asInt or asText. The group holds just the api_ pointer, so nothing one call
 * reads is kept for the next: a caller of updateExpel must itself pass on the id that expelDetail
 * answered. The AdminApi has to outlive the tasks, since they go on using it after the group is
 * gone.
 */
#include "core/endpoints/students_api.h"

#include "core/endpoints/path_segment.h"

#include "core/endpoints/endpoint_calls.h"
#include "core/models/json_values.h"
#include "core/http/errors.h"
#include "core/http/form_encoding.h"

#include <string_view>

namespace zorvane {

using endpoints::id;
using endpoints::idList;

// Every operation copies api_ before its first suspension: the group is a temporary that is
// gone by the time the answer arrives.
//
// Bodies and queries are built in locals before the co_await: GCC 12 rejects a braced list
// inside a co_await expression ("array used as initializer").

StudentsApi AdminApi::students() { return StudentsApi(*this); }

namespace {

// Joins the id and a tail that brings its own leading slash: studentPath(42, "/fees") gives
// "students/42/fees", and without a tail "students/42". The tail is read as Latin-1 and is not
// encoded, so it is meant for constants; outside text is appended through checkedSegment instead.
// The parameter cannot be called id, as in the header, because that would hide the endpoints::id
// function called here.
QString studentPath(qint64 studentId, const char* tail = "")
{
    return "students/" + id(studentId) + QString::fromLatin1(tail);
}

// Separates "no session" from a session number: nullopt sends no query at all, while any given
// number is sent, so 0 goes out as sessionId=0. Callers must pass nullopt, not 0, to leave the
// session open.
std::optional<QueryMap> sessionQuery(std::optional<qint64> sessionId)
{
    if (!sessionId)
        return std::nullopt;
    return QueryMap{{"sessionId", id(*sessionId)}};
}

}  // namespace

// Works on UTF-8 bytes, not on characters, so one character can become several %XX groups. It
// encodes "%" too, so text that is already encoded must not be passed in: "%2F" would become
// "%252F".
QString uriComponent(const QString& text)
{
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    for (const char ch : text.toUtf8()) {
        // Where char is signed, a byte above 0x7F is negative and the shift below would give a
        // negative index into hex; as unsigned char, both halves stay within 0 to 15.
        const auto c = static_cast<unsigned char>(ch);
        // The letter and digit ranges are spelled out so that the locale has no say. The
        // string_view ends before the literal's terminator, so a zero byte is not found in it and
        // is encoded as %00.
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || std::string_view("-_.!~*'()").find(char(c)) != std::string_view::npos;
        if (keep) {
            out += QChar(c);
        } else {
            // High half first, then low: "/" is byte 0x2F and gives "%2F"; "é" is the two bytes
            // 0xC3 0xA9 and gives "%C3%A9".
            out += '%';
            out += QChar(hex[c >> 4]);
            out += QChar(hex[c & 0xF]);
        }
    }
    return out;
}

// --- reading ---

QCoro::Task<PagedResult<StudentRow>> StudentsApi::students(PageQuery query)
{
    AdminApi* api = api_;
    co_return co_await api->list<StudentRow>("students", StudentRow::fromJson, std::move(query));
}

// Passes the reader to getMapRead instead of parsing the awaited answer here, so that the parsing
// does not run on the window's side.
QCoro::Task<StudentDetail> StudentsApi::student(qint64 studentId)
{
    AdminApi* api = api_;
    // Taken apart beside the window: a record may carry thousands of numbers.
    co_return co_await api->getMapRead<StudentDetail>(studentPath(studentId), &StudentDetail::fromJson);
}

QCoro::Task<QList<StudentRow>> StudentsApi::siblings(qint64 studentId)
{
    AdminApi* api = api_;
    // The lambda captures nothing, so it does not depend on this group or on the coroutine's
    // locals wherever it is run. Rows keep the order of the answer, and an answer without rows
    // gives an empty list.
    co_return co_await api->getMapRead<QList<StudentRow>>(studentPath(studentId, "/siblings"), [](const Json& answer) {
        QList<StudentRow> rows;
        for (const Json& row : rowsOf(answer))
            rows.append(StudentRow::fromJson(row));
        return rows;
    });
}

QCoro::Task<JsonRows> StudentsApi::studentHistory(qint64 studentId)
{
    AdminApi* api = api_;
    co_return rowsOf(co_await api->getMap(studentPath(studentId, "/history")));
}

QCoro::Task<JsonRows> StudentsApi::studentFees(qint64 studentId, std::optional<qint64> sessionId)
{
    AdminApi* api = api_;
    co_return rowsOf(co_await api->getMap(studentPath(studentId, "/fees"), sessionQuery(sessionId)));
}

QCoro::Task<JsonRows> StudentsApi::studentResults(qint64 studentId, std::optional<qint64> sessionId)
{
    AdminApi* api = api_;
    co_return rowsOf(co_await api->getMap(studentPath(studentId, "/results"), sessionQuery(sessionId)));
}

QCoro::Task<std::optional<QByteArray>> StudentsApi::studentPhoto(qint64 studentId)
{
    AdminApi* api = api_;
    co_return co_await api->getBytes(studentPath(studentId, "/photo"));
}

// checkedSegment runs before getBytes is called, so a refused kind sends nothing. As this is a
// coroutine, the AddressError is kept in the task and reaches the caller when it awaits, not at
// the call itself.
QCoro::Task<std::optional<QByteArray>> StudentsApi::studentDocument(qint64 studentId, QString kind)
{
    AdminApi* api = api_;
    co_return co_await api->getBytes(studentPath(studentId, "/documents/") + checkedSegment(kind));
}

QCoro::Task<Json> StudentsApi::expelDetail(qint64 studentId)
{
    AdminApi* api = api_;
    co_return co_await api->getMap(studentPath(studentId, "/expel"));
}

QCoro::Task<StudentFormLookups> StudentsApi::studentFormLookups()
{
    AdminApi* api = api_;
    co_return co_await api->getMapRead<StudentFormLookups>("lookups/student-form", &StudentFormLookups::fromJson);
}

QCoro::Task<ClassLookups> StudentsApi::classLookups()
{
    AdminApi* api = api_;
    co_return co_await api->getMapRead<ClassLookups>("lookups/classes", &ClassLookups::fromJson);
}

QCoro::Task<ClassesData> StudentsApi::classes()
{
    AdminApi* api = api_;
    // Taken apart beside the window: a school may have thousands of classes.
    co_return co_await api->getMapRead<ClassesData>("classes", &ClassesData::fromJson);
}

// The class is part of the path while the campus is a query value: class 5 at campus 2 asks for
// classes/5/subjects with campusId=2.
QCoro::Task<ClassSubjects> StudentsApi::classSubjects(qint64 classId, qint64 campusId)
{
    AdminApi* api = api_;
    QueryMap query{{"campusId", id(campusId)}};
    co_return ClassSubjects::fromJson(co_await api->getMap("classes/" + id(classId) + "/subjects", std::move(query)));
}

QCoro::Task<PagedResult<ParentRow>> StudentsApi::parents(PageQuery query)
{
    AdminApi* api = api_;
    co_return co_await api->list<ParentRow>("parents", ParentRow::fromJson, std::move(query));
}

QCoro::Task<Family> StudentsApi::family(QString cnic)
{
    AdminApi* api = api_;
    // Hands uriComponent to checkedSegment as the encoder, unlike studentDocument, which leaves
    // the choice to the default. The number's dashes stay as they are, since uriComponent keeps
    // "-".
    co_return Family::fromJson(co_await api->getMap("parents/" + checkedSegment(cnic, uriComponent)));
}

QCoro::Task<PagedResult<ApplicationRow>> StudentsApi::applications(PageQuery query)
{
    AdminApi* api = api_;
    co_return co_await api->list<ApplicationRow>("students/applications", ApplicationRow::fromJson, std::move(query));
}

QCoro::Task<ContactResult> StudentsApi::searchByContact(QString mobile)
{
    AdminApi* api = api_;
    QueryMap query{{"mobile", mobile}};
    co_return ContactResult::fromJson(co_await api->getMap("students/by-contact", std::move(query)));
}

QCoro::Task<std::optional<QByteArray>> StudentsApi::importSample()
{
    AdminApi* api = api_;
    co_return co_await api->getBytes("students/import/sample");
}

// --- writing ---

QCoro::Task<qint64> StudentsApi::createStudentReturningId(Json record)
{
    AdminApi* api = api_;
    const Json answer = co_await api->post("students", std::move(record));
    // A missing "id" falls back to a null Json, which asInt turns into 0. Callers should take 0 as
    // "id not known", not as a failed request: failures are thrown by the co_await above.
    co_return asInt(answer.value("id", Json()));
}

QCoro::Task<void> StudentsApi::updateStudent(qint64 studentId, Json record)
{
    AdminApi* api = api_;
    co_await api->put(studentPath(studentId), std::move(record));
}

QCoro::Task<void> StudentsApi::deleteStudent(qint64 studentId)
{
    AdminApi* api = api_;
    co_await api->del(studentPath(studentId));
}

QCoro::Task<void> StudentsApi::uploadStudentPhotoWithYear(qint64 studentId, QByteArray bytes, QString fileName,
                                                          QString photoYear)
{
    AdminApi* api = api_;
    std::optional<QueryMap> fields;
    // isEmpty is true for a null QString as well as for "", so both leave fields unset and the
    // file goes out without form fields. A text of blanks counts as a year and is sent.
    if (!photoYear.isEmpty())
        fields = QueryMap{{"photoYear", photoYear}};
    co_await api->postFile(studentPath(studentId, "/photo"), std::move(bytes), std::move(fileName), std::move(fields));
}

QCoro::Task<void> StudentsApi::uploadStudentDocument(qint64 studentId, QString kind, QByteArray bytes, QString fileName)
{
    AdminApi* api = api_;
    co_await api->postFile(studentPath(studentId, "/documents/") + checkedSegment(kind), std::move(bytes),
                           std::move(fileName));
}

// The class and section are tested on their own, so a section without a class is sent as given;
// nothing here ties one to the other. Presence decides, not the value: an optional holding 0 is
// still sent.
QCoro::Task<QString> StudentsApi::importStudents(QByteArray bytes, QString fileName, qint64 campusId,
                                                 std::optional<qint64> classId, std::optional<qint64> sectionId,
                                                 qint64 sessionId)
{
    AdminApi* api = api_;
    QueryMap fields{{"sessionId", id(sessionId)}, {"campusId", id(campusId)}};
    if (classId)
        fields.set("classId", id(*classId));
    if (sectionId)
        fields.set("sectionId", id(*sectionId));
    const Json answer =
        co_await api->postFile("students/import", std::move(bytes), std::move(fileName), std::move(fields));
    co_return asText(answer.value("message", Json()));
}

QCoro::Task<void> StudentsApi::promoteStudents(Json body)
{
    AdminApi* api = api_;
    co_await api->post("students/promote", std::move(body));
}

// Takes the id of a class-section pair, one number for both, and not a section id as addSection
// does. An empty list still makes the request.
QCoro::Task<void> StudentsApi::changeSection(QList<qint64> studentIds, qint64 classSectionId)
{
    AdminApi* api = api_;
    Json body{{"studentIds", idList(studentIds)}, {"classSectionId", classSectionId}};
    co_await api->post("students/change-section", std::move(body));
}

// The "confirm" text is put in without asking, so the screen has to get the user's consent before
// it calls this. The answer is parsed into a result the caller should look at, as a reply that
// came back without an error may still report on single students.
QCoro::Task<BulkDeleteResult> StudentsApi::bulkDeleteStudents(QList<qint64> studentIds)
{
    AdminApi* api = api_;
    Json body{{"studentIds", idList(studentIds)}, {"confirm", "DELETE"}};
    co_return BulkDeleteResult::fromJson(co_await api->post("students/bulk-delete", std::move(body)));
}

QCoro::Task<void> StudentsApi::readmitStudent(qint64 studentId, Json body)
{
    AdminApi* api = api_;
    co_await api->post(studentPath(studentId, "/readmit"), std::move(body));
}

QCoro::Task<void> StudentsApi::expelStudent(qint64 studentId, Json record)
{
    AdminApi* api = api_;
    co_await api->post(studentPath(studentId, "/expel"), std::move(record));
}

// Keyed by the expel record and not by the student: record 7 is students/expel/7, whereas
// expelStudent for student 7 posts to students/7/expel. Both ids are qint64, so the compiler will
// not notice a mix-up.
QCoro::Task<void> StudentsApi::updateExpel(qint64 expelId, Json record)
{
    AdminApi* api = api_;
    co_await api->put("students/expel/" + id(expelId), std::move(record));
}

QCoro::Task<void> StudentsApi::linkParent(qint64 studentId, QString cnic)
{
    AdminApi* api = api_;
    Json body{{"cnic", cnic.toStdString()}};
    co_await api->put(studentPath(studentId, "/parent"), std::move(body));
}

QCoro::Task<void> StudentsApi::deleteApplication(qint64 applicationId)
{
    AdminApi* api = api_;
    co_await api->del("students/applications/" + id(applicationId));
}

// The presence of recordId picks the verb: ("sections", 4) puts to sections/4, ("sections",
// nullopt) posts to sections. The path is used as given, without encoding, so it must be one of
// the header's constants. "isCoreSubject" goes out for class and section names as well.
QCoro::Task<void> StudentsApi::saveClassName(QString path, std::optional<qint64> recordId, QString name,
                                             bool isCoreSubject)
{
    AdminApi* api = api_;
    Json body{{"name", name.toStdString()}, {"isCoreSubject", isCoreSubject}};
    if (recordId)
        co_await api->put(path + '/' + id(*recordId), std::move(body));
    else
        co_await api->post(path, std::move(body));
}

QCoro::Task<void> StudentsApi::addSection(qint64 classId, qint64 sectionId)
{
    AdminApi* api = api_;
    Json body{{"sectionId", sectionId}};
    co_await api->post("classes/" + id(classId) + "/sections", std::move(body));
}

// Needs the id of the class-section link and not the sectionId given to addSection; the link id
// alone names the pair, so no class id is in the path.
QCoro::Task<void> StudentsApi::removeSection(qint64 classSectionId)
{
    AdminApi* api = api_;
    co_await api->del("classes/sections/" + id(classSectionId));
}

QCoro::Task<void> StudentsApi::addClassSubject(qint64 classId, qint64 campusId, qint64 subjectId)
{
    AdminApi* api = api_;
    Json body{{"subjectId", subjectId}, {"campusId", campusId}};
    co_await api->post("classes/" + id(classId) + "/subjects", std::move(body));
}

QCoro::Task<void> StudentsApi::removeClassSubject(qint64 linkId)
{
    AdminApi* api = api_;
    co_await api->del("classes/subjects/" + id(linkId));
}

}  // namespace zorvane
