#pragma once
// Campus services (hostels, libraries and visitors): the endpoint group CampusServicesApi.

#include "core/models/json.h"

#include <QString>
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

}  // namespace zorvane
