#pragma once
// Campus services (hostels, libraries and visitors) and text messages: the endpoint groups
// CampusServicesApi and MessageMenuApi.

#include "core/json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <optional>

namespace zorvane {

class AdminApi;

// The records of hostels, hostel rooms, admissions, attendance and visitors, of libraries,
// books, book records and book issues, and of the school's visitors.
//
// Every resource is a server-paged list with create, update and delete: the list sends
// "search" (always, also empty), "page" and "pageSize" and answers one page of records;
// a save POSTs to the resource without an id and PUTs to resource/<id> with one, and answers
// the saved record's id (the reply's "id", else the given id, else 0).
//
// A short-lived value over the facade: every operation makes one request, keeps no state
// and catches nothing.
class CampusServicesApi {
public:
    explicit CampusServicesApi(AdminApi& api) : api_(&api) {}

    QCoro::Task<Json> hostels(int page, int pageSize, QString search = QString());
    QCoro::Task<qint64> saveHostel(Json body, std::optional<qint64> id = std::nullopt);
    QCoro::Task<void> deleteHostel(qint64 id);

    QCoro::Task<Json> hostelRooms(int page, int pageSize, QString search = QString());
    QCoro::Task<qint64> saveHostelRoom(Json body, std::optional<qint64> id = std::nullopt);
    QCoro::Task<void> deleteHostelRoom(qint64 id);

    QCoro::Task<Json> hostelAdmissions(int page, int pageSize, QString search = QString());
    QCoro::Task<qint64> saveHostelAdmission(Json body, std::optional<qint64> id = std::nullopt);
    QCoro::Task<void> deleteHostelAdmission(qint64 id);

    QCoro::Task<Json> hostelAttendance(int page, int pageSize, QString search = QString());
    QCoro::Task<qint64> saveHostelAttendance(Json body, std::optional<qint64> id = std::nullopt);
    QCoro::Task<void> deleteHostelAttendance(qint64 id);

    QCoro::Task<Json> hostelVisitors(int page, int pageSize, QString search = QString());
    QCoro::Task<qint64> saveHostelVisitor(Json body, std::optional<qint64> id = std::nullopt);
    QCoro::Task<void> deleteHostelVisitor(qint64 id);

    QCoro::Task<Json> libraries(int page, int pageSize, QString search = QString());
    QCoro::Task<qint64> saveLibrary(Json body, std::optional<qint64> id = std::nullopt);
    QCoro::Task<void> deleteLibrary(qint64 id);

    QCoro::Task<Json> bookList(int page, int pageSize, QString search = QString());
    QCoro::Task<qint64> saveBook(Json body, std::optional<qint64> id = std::nullopt);
    QCoro::Task<void> deleteBook(qint64 id);

    QCoro::Task<Json> bookRecords(int page, int pageSize, QString search = QString());
    QCoro::Task<qint64> saveBookRecord(Json body, std::optional<qint64> id = std::nullopt);
    QCoro::Task<void> deleteBookRecord(qint64 id);

    QCoro::Task<Json> bookIssues(int page, int pageSize, QString search = QString());
    QCoro::Task<qint64> saveBookIssue(Json body, std::optional<qint64> id = std::nullopt);
    QCoro::Task<void> deleteBookIssue(qint64 id);

    QCoro::Task<Json> staffIssues(int page, int pageSize, QString search = QString());
    QCoro::Task<qint64> saveStaffIssue(Json body, std::optional<qint64> id = std::nullopt);
    QCoro::Task<void> deleteStaffIssue(qint64 id);

    // The school's visitors: "search" (always empty), "page", "pageSize", "name" (always,
    // also empty), then "fromDate" and "toDate" ("yyyy-MM-dd" texts) when given.
    QCoro::Task<Json> visitors(std::optional<QString> fromDate, QString name, int page, int pageSize,
                               std::optional<QString> toDate);
    QCoro::Task<qint64> saveVisitor(Json body, std::optional<qint64> id = std::nullopt);
    QCoro::Task<void> deleteVisitor(qint64 id);

    // The choice lists of the hostel and library forms.
    QCoro::Task<Json> hostelLookups();
    QCoro::Task<Json> libraryLookups();
    // The students whose name or registration number matches the text.
    QCoro::Task<JsonRows> studentPick(QString search);

private:
    AdminApi* api_;
};

// The text-message pages (students, staff, the public, attendance, results, date sheets,
// issued and received fees, complaints, history, subscriptions) and notices.
//
// Texts (messages, titles, search texts, registration and mobile numbers) are sent as given.
// Send operations answer the reply's "message" as text, "" when it has none.
//
// A short-lived value over the facade: every operation makes one request, keeps no state
// and catches nothing.
class MessageMenuApi {
public:
    explicit MessageMenuApi(AdminApi& api) : api_(&api) {}

    // Always page 1 with 50 rows.
    QCoro::Task<Json> messageStudents(qint64 campusId, qint64 classId, QString mobile, QString regNo);
    QCoro::Task<QString> sendByStudent(QStringList regNos, QString message, bool isRtl);
    // "search" is always sent; the dates ("yyyy-MM-dd" texts) only when given.
    QCoro::Task<Json> messageHistory(std::optional<QString> fromDate, int page, int pageSize, QString search,
                                     std::optional<QString> toDate);
    QCoro::Task<JsonRows> attendanceRows(qint64 campusId, qint64 classId, qint64 sectionId);
    QCoro::Task<QString> sendAttendanceMessages(qint64 campusId, QList<qint64> attendanceIds);
    // The caller reads "columns" and "rows".
    QCoro::Task<Json> resultTable(qint64 campusId, qint64 classId, qint64 examHeldId, qint64 sectionId,
                                  bool showPosition);
    // body: "campusId", "examHeldId", "regNos", "remarks", "showPosition", "save".
    QCoro::Task<QString> sendResult(Json body);
    QCoro::Task<JsonRows> issuedFeeRows(qint64 campusId, qint64 classId, QString month, qint64 sectionId);
    // body: "campusId", "month", "includeRemarks", "regNos".
    QCoro::Task<QString> sendIssuedFee(Json body);
    QCoro::Task<JsonRows> dateSheetRows(qint64 campusId, qint64 classId, qint64 examHeldId, qint64 sectionId);
    // body: "campusId", "classId", "sectionId", "examHeldId", "excludeRegNos".
    QCoro::Task<QString> sendDateSheet(Json body);
    QCoro::Task<JsonRows> receivedFeeRows(qint64 campusId, QString month);
    // body: "campusId", "month", "regNos".
    QCoro::Task<QString> sendReceivedFee(Json body);
    QCoro::Task<JsonRows> messageStaffRows(qint64 campusId);
    QCoro::Task<QString> sendStaff(QList<qint64> employeeIds, QString message);
    QCoro::Task<JsonRows> publicContacts(QString groupType, QString mobileNo, QString name);
    // body: "name", "mobileNo", "address", "group", "remark".
    QCoro::Task<void> addPublicContact(Json body);
    QCoro::Task<void> removePublicContact(qint64 id);
    QCoro::Task<QString> sendPublic(QList<qint64> contactIds, QString message);
    QCoro::Task<Json> complaintStudentByRegNo(QString regNo);
    // items: list of {"regNo", "message"}.
    QCoro::Task<QString> sendComplaints(Json items);
    QCoro::Task<JsonRows> subscriptions(qint64 campusId, qint64 classId, qint64 sectionId);
    // items: list of {"studentId", "attendance", "result", "receiveFee", "issuedFee"}.
    QCoro::Task<QString> saveSubscriptions(Json items);
    QCoro::Task<void> updateNotice(qint64 id, QString title, QString body);
    QCoro::Task<void> deleteNotice(qint64 id);

private:
    AdminApi* api_;
};

}  // namespace zorvane
