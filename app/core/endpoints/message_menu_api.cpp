/*
 * Reads the people and records a school message can be about, and sends the messages for those
 * picked. Typically a rows method fetches the candidates, the caller picks among them, and the
 * matching send method posts the ids or a ready body, often to the same path. Sends go through
 * postForMessage, whose text is handed back to the caller. Public contacts, subscriptions and sent
 * notices are also maintained from here. The only member used is the borrowed AdminApi pointer, so
 * nothing carries over from a fetch to the send that follows it.
 */
#include "core/endpoints/message_menu_api.h"

#include "core/endpoints/path_segment.h"

#include "core/models/json_values.h"
#include "core/endpoints/admin_api.h"
#include "core/endpoints/endpoint_calls.h"

namespace zorvane {

using namespace endpoints;

namespace {

// Takes both the qint64 ids and the int page numbers, which widen without loss. It is meant for
// queries, whose values are text; a campusId in a request body stays a JSON number.
QString number(qint64 value)
{
    return QString::number(value);
}

Json textList(const QStringList& texts)
{
    // Starting from an explicit array makes an empty list go out as [], where a default-built Json
    // would be null. Order and duplicates are kept.
    Json list = Json::array();
    for (const QString& text : texts)
        list.push_back(text.toStdString());
    return list;
}

}  // namespace

MessageMenuApi AdminApi::messageMenu()
{
    return MessageMenuApi(*this);
}

// Page and page size are fixed, so matches beyond the first 50 cannot be reached from here and
// callers have to narrow the filters. Mobile comes before regNo in the parameters; both are
// QString, so a swap compiles unnoticed.
QCoro::Task<Json> MessageMenuApi::messageStudents(qint64 campusId, qint64 classId, QString mobile, QString regNo)
{
    return api_->getMap("messages/students", QueryMap{{"campusId", number(campusId)},
                                                      {"classId", number(classId)},
                                                      {"regNo", regNo},
                                                      {"mobile", mobile},
                                                      {"page", "1"},
                                                      {"pageSize", "50"}});
}

QCoro::Task<QString> MessageMenuApi::sendByStudent(QStringList regNos, QString message, bool isRtl)
{
    return postForMessage(api_, "messages/by-student",
                          Json{{"regNos", textList(regNos)}, {"message", message.toStdString()}, {"isRtl", isRtl}});
}

QCoro::Task<Json> MessageMenuApi::messageHistory(std::optional<QString> fromDate, int page, int pageSize,
                                                 QString search, std::optional<QString> toDate)
{
    QueryMap query{{"search", search}, {"page", number(page)}, {"pageSize", number(pageSize)}};
    // Each bound is added only when given, so either can be used alone. An optional that holds an
    // empty text still counts as given.
    if (fromDate)
        query.set("fromDate", *fromDate);
    if (toDate)
        query.set("toDate", *toDate);
    return api_->getMap("messages/history", std::move(query));
}

QCoro::Task<JsonRows> MessageMenuApi::attendanceRows(qint64 campusId, qint64 classId, qint64 sectionId)
{
    return rowsAt(api_, "messages/attendance",
                  QueryMap{{"campusId", number(campusId)}, {"classId", number(classId)}, {"sectionId", number(sectionId)}});
}

QCoro::Task<QString> MessageMenuApi::sendAttendanceMessages(qint64 campusId, QList<qint64> attendanceIds)
{
    return postForMessage(api_, "messages/attendance",
                          Json{{"campusId", campusId}, {"attendanceIds", idList(attendanceIds)}});
}

// examHeldId comes before sectionId here and in dateSheetRows, while attendanceRows has the
// section right after the class. All are qint64, so the compiler does not catch a mix-up.
QCoro::Task<Json> MessageMenuApi::resultTable(qint64 campusId, qint64 classId, qint64 examHeldId, qint64 sectionId,
                                              bool showPosition)
{
    // The flag is spelled out because the query carries text; number() would turn it into "1" or
    // "0". In the body of sendByStudent, isRtl stays a JSON boolean.
    return api_->getMap("messages/result-table", QueryMap{{"campusId", number(campusId)},
                                                          {"classId", number(classId)},
                                                          {"sectionId", number(sectionId)},
                                                          {"examHeldId", number(examHeldId)},
                                                          {"showPosition", showPosition ? "true" : "false"}});
}

QCoro::Task<QString> MessageMenuApi::sendResult(Json body)
{
    return postForMessage(api_, "messages/result", std::move(body));
}

QCoro::Task<JsonRows> MessageMenuApi::issuedFeeRows(qint64 campusId, qint64 classId, QString month, qint64 sectionId)
{
    return rowsAt(api_, "messages/issued-fee", QueryMap{{"campusId", number(campusId)},
                                                        {"classId", number(classId)},
                                                        {"sectionId", number(sectionId)},
                                                        {"month", month}});
}

QCoro::Task<QString> MessageMenuApi::sendIssuedFee(Json body)
{
    return postForMessage(api_, "messages/issued-fee", std::move(body));
}

QCoro::Task<JsonRows> MessageMenuApi::dateSheetRows(qint64 campusId, qint64 classId, qint64 examHeldId, qint64 sectionId)
{
    return rowsAt(api_, "messages/datesheet", QueryMap{{"campusId", number(campusId)},
                                                       {"classId", number(classId)},
                                                       {"sectionId", number(sectionId)},
                                                       {"examHeldId", number(examHeldId)}});
}

QCoro::Task<QString> MessageMenuApi::sendDateSheet(Json body)
{
    return postForMessage(api_, "messages/datesheet", std::move(body));
}

QCoro::Task<JsonRows> MessageMenuApi::receivedFeeRows(qint64 campusId, QString month)
{
    return rowsAt(api_, "messages/received-fee", QueryMap{{"campusId", number(campusId)}, {"month", month}});
}

QCoro::Task<QString> MessageMenuApi::sendReceivedFee(Json body)
{
    return postForMessage(api_, "messages/received-fee", std::move(body));
}

QCoro::Task<JsonRows> MessageMenuApi::messageStaffRows(qint64 campusId)
{
    return rowsAt(api_, "messages/staff", QueryMap{{"campusId", number(campusId)}});
}

QCoro::Task<QString> MessageMenuApi::sendStaff(QList<qint64> employeeIds, QString message)
{
    // Only the employee ids and the text are sent. The campus that messageStaffRows filtered by is
    // not repeated, unlike in sendAttendanceMessages.
    return postForMessage(api_, "messages/staff",
                          Json{{"employeeIds", idList(employeeIds)}, {"message", message.toStdString()}});
}

// Three QString filters in a row: a wrong order compiles and searches the wrong fields.
QCoro::Task<JsonRows> MessageMenuApi::publicContacts(QString groupType, QString mobileNo, QString name)
{
    return rowsAt(api_, "messages/public-contacts",
                  QueryMap{{"mobileNo", mobileNo}, {"name", name}, {"groupType", groupType}});
}

QCoro::Task<void> MessageMenuApi::addPublicContact(Json body)
{
    // post yields a Json, which cannot be returned as a Task<void>, so this waits for the reply
    // and drops it. Deletes can return the facade's task as it is.
    AdminApi* api = api_;
    co_await api->post("messages/public-contacts", std::move(body));
}

QCoro::Task<void> MessageMenuApi::removePublicContact(qint64 id)
{
    return api_->del(withId("messages/public-contacts", id));
}

QCoro::Task<QString> MessageMenuApi::sendPublic(QList<qint64> contactIds, QString message)
{
    return postForMessage(api_, "messages/public",
                          Json{{"contactIds", idList(contactIds)}, {"message", message.toStdString()}});
}

QCoro::Task<Json> MessageMenuApi::complaintStudentByRegNo(QString regNo)
{
    return api_->getMap("messages/complaint-student", QueryMap{{"regNo", regNo}});
}

QCoro::Task<QString> MessageMenuApi::sendComplaints(Json items)
{
    // The caller passes the bare list and the wrapping happens here: [a, b] goes out as {"items":
    // [a, b]}. Passing an object that already has "items" would nest it twice.
    return postForMessage(api_, "messages/complaints", Json{{"items", std::move(items)}});
}

QCoro::Task<JsonRows> MessageMenuApi::subscriptions(qint64 campusId, qint64 classId, qint64 sectionId)
{
    return rowsAt(api_, "messages/subscriptions",
                  QueryMap{{"campusId", number(campusId)}, {"classId", number(classId)}, {"sectionId", number(sectionId)}});
}

QCoro::Task<QString> MessageMenuApi::saveSubscriptions(Json items)
{
    // Goes out as PUT to the path that subscriptions reads, unlike the sends, which use POST. The
    // list is wrapped under "items" as in sendComplaints.
    return putForMessage(api_, "messages/subscriptions", Json{{"items", std::move(items)}});
}

QCoro::Task<void> MessageMenuApi::updateNotice(qint64 id, QString title, QString body)
{
    // Title and body go out as typed, whereas FinanceApi::sendNotice trims both, so a caller that
    // wants the same text rules has to trim first.
    AdminApi* api = api_;
    Json notice{{"title", title.toStdString()}, {"body", body.toStdString()}};
    co_await api->put(withId("notices", id), std::move(notice));
}

// Sends the notice exactly as the caller built it, so its keys are not limited to the "title" and
// "body" of the other overload.
QCoro::Task<void> MessageMenuApi::updateNotice(qint64 id, Json notice)
{
    AdminApi* api = api_;
    co_await api->put(withId("notices", id), std::move(notice));
}

QCoro::Task<void> MessageMenuApi::deleteNotice(qint64 id)
{
    // Works on the same "notices" collection that FinanceApi lists and posts to, so a notice list
    // loaded earlier is out of date afterwards.
    return api_->del(withId("notices", id));
}

}  // namespace zorvane
