#pragma once
// Text messages and notices: the endpoint group MessageMenuApi.

#include "core/models/json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <optional>

namespace zorvane {

class AdminApi;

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
    // The same with the body as the edit built it ({"title", "body"}: a text left alone as
    // loaded, null included).
    QCoro::Task<void> updateNotice(qint64 id, Json notice);
    QCoro::Task<void> deleteNotice(qint64 id);

private:
    AdminApi* api_;
};

}  // namespace zorvane
