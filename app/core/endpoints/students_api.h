#pragma once
// The student endpoints: students and their records, pictures and documents, history, fees
// and results, expel and re-admit, promotion and change of section, bulk delete and import,
// class-sections and sessions, classes with their sections and subjects, parents and
// families, the search by phone number and the online admission applications.
//
// Each operation makes exactly one request and catches nothing: every failure of the client
// reaches the caller as it came. Ids are decimal text in paths, queries and form fields and
// JSON integers in bodies. Bodies that a screen builds (the student record, the expel record,
// the promote and re-admit choices) go out unchanged. Outside text placed in a path (a CNIC, a
// document kind) is percent-encoded as one segment; "", "." and ".." are refused with
// AddressError before anything is sent, as they would name another endpoint.

#include "core/endpoints/admin_api.h"
#include "core/models/student_models.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace zorvane {

// The document kinds of studentDocument and uploadStudentDocument (the student's own photo
// goes through studentPhoto and uploadStudentPhotoWithYear).
inline const QString kFatherPhoto = QStringLiteral("father-photo");
inline const QString kFatherSign = QStringLiteral("father-sign");
inline const QString kGuardianSign = QStringLiteral("guardian-sign");

// The paths that saveClassName creates in and renames under.
inline const QString kClassNamesPath = QStringLiteral("classes");
inline const QString kSectionNamesPath = QStringLiteral("sections");
inline const QString kSubjectNamesPath = QStringLiteral("subjects");

class StudentsApi {
public:
    explicit StudentsApi(AdminApi& api) : api_(&api) {}

    // --- reading ---
    // The student list; its screens filter by "classId", "sectionId", "sessionId" and
    // "includeExpelled" ("true" or absent) and sort by "regno", "name", "father", "class".
    QCoro::Task<PagedResult<StudentRow>> students(PageQuery query);
    QCoro::Task<StudentDetail> student(qint64 id);
    QCoro::Task<QList<StudentRow>> siblings(qint64 id);
    QCoro::Task<JsonRows> studentHistory(qint64 id);
    // "sessionId" goes out only when a session is given.
    QCoro::Task<JsonRows> studentFees(qint64 id, std::optional<qint64> sessionId);
    QCoro::Task<JsonRows> studentResults(qint64 id, std::optional<qint64> sessionId);
    // The image bytes; none when the student has no photo (404).
    QCoro::Task<std::optional<QByteArray>> studentPhoto(qint64 id);
    QCoro::Task<std::optional<QByteArray>> studentDocument(qint64 id, QString kind);
    // The student's expel record: "id", "date", "character", "expellType", "reason", "slcNo",
    // "conduct", "lastClass", "lastSection", "lastCampus".
    QCoro::Task<Json> expelDetail(qint64 id);
    QCoro::Task<StudentFormLookups> studentFormLookups();
    QCoro::Task<ClassLookups> classLookups();
    QCoro::Task<ClassesData> classes();
    QCoro::Task<ClassSubjects> classSubjects(qint64 classId, qint64 campusId);
    QCoro::Task<PagedResult<ParentRow>> parents(PageQuery query);
    // The family of a father's identity-card number, which is encoded as one URI component.
    QCoro::Task<Family> family(QString cnic);
    QCoro::Task<PagedResult<ApplicationRow>> applications(PageQuery query);
    // The mobile number goes out as given (the contact search trims it first).
    QCoro::Task<ContactResult> searchByContact(QString mobile);
    // The sample spreadsheet of the import; none on 404.
    QCoro::Task<std::optional<QByteArray>> importSample();

    // --- writing ---
    // The new student's "id"; 0 when the answer has none.
    QCoro::Task<qint64> createStudentReturningId(Json record);
    QCoro::Task<void> updateStudent(qint64 id, Json record);
    QCoro::Task<void> deleteStudent(qint64 id);
    // "photoYear" goes out only when the year text is not empty.
    QCoro::Task<void> uploadStudentPhotoWithYear(qint64 id, QByteArray bytes, QString fileName, QString photoYear);
    QCoro::Task<void> uploadStudentDocument(qint64 id, QString kind, QByteArray bytes, QString fileName);
    // Fields "sessionId", "campusId", then "classId" and "sectionId" each only when given;
    // answers the reply's "message".
    QCoro::Task<QString> importStudents(QByteArray bytes, QString fileName, qint64 campusId,
                                        std::optional<qint64> classId, std::optional<qint64> sectionId,
                                        qint64 sessionId);
    // body: "studentIds", "classId", "sessionId", "campusId" (0 for the same campus).
    QCoro::Task<void> promoteStudents(Json body);
    QCoro::Task<void> changeSection(QList<qint64> studentIds, qint64 classSectionId);
    // Always confirms with "DELETE".
    QCoro::Task<BulkDeleteResult> bulkDeleteStudents(QList<qint64> studentIds);
    // body: "sessionId", "classSectionId", "reason".
    QCoro::Task<void> readmitStudent(qint64 id, Json body);
    QCoro::Task<void> expelStudent(qint64 id, Json record);
    // expelId: the "id" of expelDetail.
    QCoro::Task<void> updateExpel(qint64 expelId, Json record);
    QCoro::Task<void> linkParent(qint64 id, QString cnic);
    QCoro::Task<void> deleteApplication(qint64 id);
    // Without an id a POST to path, with one a PUT to path + "/" + id; path is one of
    // kClassNamesPath, kSectionNamesPath, kSubjectNamesPath.
    QCoro::Task<void> saveClassName(QString path, std::optional<qint64> id, QString name, bool isCoreSubject);
    QCoro::Task<void> addSection(qint64 classId, qint64 sectionId);
    QCoro::Task<void> removeSection(qint64 classSectionId);
    QCoro::Task<void> addClassSubject(qint64 classId, qint64 campusId, qint64 subjectId);
    // linkId: the key of an entry of ClassSubjects::existing.
    QCoro::Task<void> removeClassSubject(qint64 linkId);

private:
    AdminApi* api_;
};

// Text percent-encoded as one URI component: letters, digits and - _ . ! ~ * ' ( ) stay,
// every other character becomes %XX of its UTF-8 bytes.
QString uriComponent(const QString& text);

}  // namespace zorvane
