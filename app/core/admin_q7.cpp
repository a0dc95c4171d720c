/*
 * Sends the requests for hostels, the library, visitors, the message screens and notices. Most
 * operations are plain functions that pass api_ by value to a shared helper and return its task,
 * so nothing refers to the short-lived group once they return. The helpers cover the recurring
 * shapes: one page of a resource, create or change a record, a list of rows, and a send whose
 * answer is reduced to its message text. Where an answer has to be dropped, the operation is
 * itself a coroutine and copies api_ before it awaits.
 */
#include "core/admin_q7.h"

#include "core/admin_segment.h"

#include "core/admin_api.h"
#include "core/admin_q3.h"

namespace zorvane {

namespace {

// Page numbers and ids both pass through here, since query values are text. It is not called id
// because many functions below have a parameter of that name.
QString number(qint64 value)
{
    return QString::number(value);
}

// Starts from an explicit array, so an empty list is sent as [] and not as null. Order and
// duplicates are kept.
Json idList(const QList<qint64>& ids)
{
    Json list = Json::array();
    for (const qint64 id : ids)
        list.push_back(id);
    return list;
}

// The same for texts: each becomes a UTF-8 std::string, the form the JSON type stores, and an
// empty list again gives [].
Json textList(const QStringList& texts)
{
    Json list = Json::array();
    for (const QString& text : texts)
        list.push_back(text.toStdString());
    return list;
}

// One page of a resource: "search" (always, also empty), "page", "pageSize", then the extra
// keys (one already present takes the extra's value in its place).
QCoro::Task<Json> pageOf(AdminApi* api, QString path, int page, int pageSize, QString search = QString(),
                         QueryMap extra = {})
{
    // The three common keys come first, so the extras can override them below.
    QueryMap query{{"search", search}, {"page", number(page)}, {"pageSize", number(pageSize)}};
    // For the visitors page with a name and a start date the finished query holds search, page,
    // pageSize, name and fromDate.
    for (const auto& [key, value] : extra)
        query.set(key, value);
    // This is a return and not a co_return, so pageOf is no coroutine: it builds the query at once
    // and hands on the client's own task.
    return api->getMap(std::move(path), std::move(query));
}

// POST to the resource without an id, PUT to resource/<id> with one; the saved record's id is
// the reply's "id", else the given id, else 0.
QCoro::Task<qint64> saveRecord(AdminApi* api, QString path, Json body, std::optional<qint64> id)
{
    // (No co_await inside ?: here: GCC 12 miscompiles it.)
    Json answer;
    // The test is whether an id is present, not whether it is positive: an optional holding 0
    // leads to a PUT on "<path>/0". For a new record pass nullopt.
    if (id)
        answer = co_await api->put(withId(path, *id), std::move(body));
    else
        answer = co_await api->post(std::move(path), std::move(body));
    // The reference may point into answer, so answer has to stay alive and unchanged until the
    // value has been read.
    const Json& saved = member(answer, "id");
    // With "hostels" and id 7, a reply without "id" gives 7; a new record whose reply has none
    // gives 0, so 0 means the id is unknown, not that saving failed.
    co_return asInt(saved.is_null() ? Json(id.value_or(0)) : saved);
}

// Without a query, nullopt is handed on to the client. The parameters are taken by value because
// they have to outlast the caller's temporaries while the request is pending.
QCoro::Task<JsonRows> rowsAt(AdminApi* api, QString path, std::optional<QueryMap> query = std::nullopt)
{
    // The answer is kept in a local first, so the rows are taken from an object that is still
    // alive.
    const Json answer = co_await api->getMap(std::move(path), std::move(query));
    co_return rowsOf(answer);
}

// Reduces the answer of a send to its "message" text; other members of the answer are not passed
// on.
QCoro::Task<QString> postForMessage(AdminApi* api, QString path, Json body)
{
    const Json answer = co_await api->post(std::move(path), std::move(body));
    co_return asText(member(answer, "message"));
}

// The PUT counterpart of postForMessage, used for subscriptions, which are replaced and not sent.
QCoro::Task<QString> putForMessage(AdminApi* api, QString path, Json body)
{
    const Json answer = co_await api->put(std::move(path), std::move(body));
    co_return asText(member(answer, "message"));
}

}  // namespace

// The group returned here points at this AdminApi, which has to stay alive until the last task of
// the group has finished.
CampusServicesApi AdminApi::campusServices()
{
    return CampusServicesApi(*this);
}

MessageMenuApi AdminApi::messageMenu()
{
    return MessageMenuApi(*this);
}

// CampusServicesApi: the record resources

QCoro::Task<Json> CampusServicesApi::hostels(int page, int pageSize, QString search)
{
    return pageOf(api_, "hostels", page, pageSize, std::move(search));
}

// This and the other save operations of the group follow one rule: nullopt creates, an id changes.
// The body goes out as given, and the result is the id to use for later changes or deletion.
QCoro::Task<qint64> CampusServicesApi::saveHostel(Json body, std::optional<qint64> id)
{
    return saveRecord(api_, "hostels", std::move(body), id);
}

// The client's task is returned directly, without co_await, because its result type already fits.
// The path for id 7 is "hostels/7".
QCoro::Task<void> CampusServicesApi::deleteHostel(qint64 id)
{
    return api_->del(withId("hostels", id));
}

QCoro::Task<Json> CampusServicesApi::hostelRooms(int page, int pageSize, QString search)
{
    return pageOf(api_, "hostel-rooms", page, pageSize, std::move(search));
}

QCoro::Task<qint64> CampusServicesApi::saveHostelRoom(Json body, std::optional<qint64> id)
{
    return saveRecord(api_, "hostel-rooms", std::move(body), id);
}

QCoro::Task<void> CampusServicesApi::deleteHostelRoom(qint64 id)
{
    return api_->del(withId("hostel-rooms", id));
}

QCoro::Task<Json> CampusServicesApi::hostelAdmissions(int page, int pageSize, QString search)
{
    return pageOf(api_, "hostel-admissions", page, pageSize, std::move(search));
}

// An admission to a hostel is a record of its own, so the id is that of the admission and not of
// the student or the room.
QCoro::Task<qint64> CampusServicesApi::saveHostelAdmission(Json body, std::optional<qint64> id)
{
    return saveRecord(api_, "hostel-admissions", std::move(body), id);
}

QCoro::Task<void> CampusServicesApi::deleteHostelAdmission(qint64 id)
{
    return api_->del(withId("hostel-admissions", id));
}

QCoro::Task<Json> CampusServicesApi::hostelAttendance(int page, int pageSize, QString search)
{
    return pageOf(api_, "hostel-attendance", page, pageSize, std::move(search));
}

QCoro::Task<qint64> CampusServicesApi::saveHostelAttendance(Json body, std::optional<qint64> id)
{
    return saveRecord(api_, "hostel-attendance", std::move(body), id);
}

QCoro::Task<void> CampusServicesApi::deleteHostelAttendance(qint64 id)
{
    return api_->del(withId("hostel-attendance", id));
}

QCoro::Task<Json> CampusServicesApi::hostelVisitors(int page, int pageSize, QString search)
{
    return pageOf(api_, "hostel-visitors", page, pageSize, std::move(search));
}

QCoro::Task<qint64> CampusServicesApi::saveHostelVisitor(Json body, std::optional<qint64> id)
{
    return saveRecord(api_, "hostel-visitors", std::move(body), id);
}

QCoro::Task<void> CampusServicesApi::deleteHostelVisitor(qint64 id)
{
    return api_->del(withId("hostel-visitors", id));
}

QCoro::Task<Json> CampusServicesApi::libraries(int page, int pageSize, QString search)
{
    return pageOf(api_, "library/libraries", page, pageSize, std::move(search));
}

QCoro::Task<qint64> CampusServicesApi::saveLibrary(Json body, std::optional<qint64> id)
{
    return saveRecord(api_, "library/libraries", std::move(body), id);
}

QCoro::Task<void> CampusServicesApi::deleteLibrary(qint64 id)
{
    return api_->del(withId("library/libraries", id));
}

// The book list and the book records below are separate resources with separate paths; an id from
// one must be saved and deleted through the operations of the same resource.
QCoro::Task<Json> CampusServicesApi::bookList(int page, int pageSize, QString search)
{
    return pageOf(api_, "library/book-list", page, pageSize, std::move(search));
}

QCoro::Task<qint64> CampusServicesApi::saveBook(Json body, std::optional<qint64> id)
{
    return saveRecord(api_, "library/book-list", std::move(body), id);
}

QCoro::Task<void> CampusServicesApi::deleteBook(qint64 id)
{
    return api_->del(withId("library/book-list", id));
}

QCoro::Task<Json> CampusServicesApi::bookRecords(int page, int pageSize, QString search)
{
    return pageOf(api_, "library/book-records", page, pageSize, std::move(search));
}

QCoro::Task<qint64> CampusServicesApi::saveBookRecord(Json body, std::optional<qint64> id)
{
    return saveRecord(api_, "library/book-records", std::move(body), id);
}

QCoro::Task<void> CampusServicesApi::deleteBookRecord(qint64 id)
{
    return api_->del(withId("library/book-records", id));
}

QCoro::Task<Json> CampusServicesApi::bookIssues(int page, int pageSize, QString search)
{
    return pageOf(api_, "library/issues", page, pageSize, std::move(search));
}

QCoro::Task<qint64> CampusServicesApi::saveBookIssue(Json body, std::optional<qint64> id)
{
    return saveRecord(api_, "library/issues", std::move(body), id);
}

QCoro::Task<void> CampusServicesApi::deleteBookIssue(qint64 id)
{
    return api_->del(withId("library/issues", id));
}

// Issues to staff have their own path beside "library/issues", so their ids go with saveStaffIssue
// and deleteStaffIssue only.
QCoro::Task<Json> CampusServicesApi::staffIssues(int page, int pageSize, QString search)
{
    return pageOf(api_, "library/staff-issues", page, pageSize, std::move(search));
}

QCoro::Task<qint64> CampusServicesApi::saveStaffIssue(Json body, std::optional<qint64> id)
{
    return saveRecord(api_, "library/staff-issues", std::move(body), id);
}

QCoro::Task<void> CampusServicesApi::deleteStaffIssue(qint64 id)
{
    return api_->del(withId("library/staff-issues", id));
}

// The two dates stand at opposite ends of the parameter list and have the same type, so check the
// order at each call: swapped dates compile without a warning.
QCoro::Task<Json> CampusServicesApi::visitors(std::optional<QString> fromDate, QString name, int page, int pageSize,
                                              std::optional<QString> toDate)
{
    // The filter of this resource is "name". It is sent even when empty, and pageOf adds an empty
    // "search" beside it.
    QueryMap extra{{"name", name}};
    // Only nullopt leaves the key out; an optional holding an empty text is still sent as an empty
    // value.
    if (fromDate)
        extra.set("fromDate", *fromDate);
    if (toDate)
        extra.set("toDate", *toDate);
    return pageOf(api_, "visitors", page, pageSize, QString(), std::move(extra));
}

QCoro::Task<qint64> CampusServicesApi::saveVisitor(Json body, std::optional<qint64> id)
{
    return saveRecord(api_, "visitors", std::move(body), id);
}

QCoro::Task<void> CampusServicesApi::deleteVisitor(qint64 id)
{
    return api_->del(withId("visitors", id));
}

// CampusServicesApi: lookups

QCoro::Task<Json> CampusServicesApi::hostelLookups()
{
    return api_->getMap("lookups/hostel-form");
}

QCoro::Task<Json> CampusServicesApi::libraryLookups()
{
    return api_->getMap("lookups/library-form");
}

QCoro::Task<JsonRows> CampusServicesApi::studentPick(QString search)
{
    // No page size is sent, so how many students come back is up to the server.
    return rowsAt(api_, "lookups/student-pick", QueryMap{{"search", search}});
}

// MessageMenuApi

QCoro::Task<Json> MessageMenuApi::messageStudents(qint64 campusId, qint64 classId, QString mobile, QString regNo)
{
    // Page and size are fixed, so the caller sees 50 students at most and has to narrow the
    // filters to reach others. The parameters mobile and regNo are both texts and stand in the
    // opposite order to the query keys.
    return api_->getMap("messages/students", QueryMap{{"campusId", number(campusId)},
                                                      {"classId", number(classId)},
                                                      {"regNo", regNo},
                                                      {"mobile", mobile},
                                                      {"page", "1"},
                                                      {"pageSize", "50"}});
}

QCoro::Task<QString> MessageMenuApi::sendByStudent(QStringList regNos, QString message, bool isRtl)
{
    // The body may be built inside the call because this is a plain return, not a co_await
    // expression. It is moved into the helper's coroutine and lives there until the answer
    // arrives.
    return postForMessage(api_, "messages/by-student",
                          Json{{"regNos", textList(regNos)}, {"message", message.toStdString()}, {"isRtl", isRtl}});
}

QCoro::Task<Json> MessageMenuApi::messageHistory(std::optional<QString> fromDate, int page, int pageSize,
                                                 QString search, std::optional<QString> toDate)
{
    // Uses the same keys as pageOf but fills the query itself, adding each date only when it is
    // given.
    QueryMap query{{"search", search}, {"page", number(page)}, {"pageSize", number(pageSize)}};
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

// Loading and sending share one path and differ in the method: GET lists the rows, POST sends. The
// ids are those of attendance entries, not of students.
QCoro::Task<QString> MessageMenuApi::sendAttendanceMessages(qint64 campusId, QList<qint64> attendanceIds)
{
    return postForMessage(api_, "messages/attendance",
                          Json{{"campusId", campusId}, {"attendanceIds", idList(attendanceIds)}});
}

// The exam comes before the section in the parameters but after it in the query. All four ids are
// qint64, so only the names protect against a swap.
QCoro::Task<Json> MessageMenuApi::resultTable(qint64 campusId, qint64 classId, qint64 examHeldId, qint64 sectionId,
                                              bool showPosition)
{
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

// The month is sent as the text it is given; hrMonth produces the matching "yyyy-MM" form, such as
// "2025-03".
QCoro::Task<JsonRows> MessageMenuApi::issuedFeeRows(qint64 campusId, qint64 classId, QString month, qint64 sectionId)
{
    return rowsAt(api_, "messages/issued-fee", QueryMap{{"campusId", number(campusId)},
                                                        {"classId", number(classId)},
                                                        {"sectionId", number(sectionId)},
                                                        {"month", month}});
}

// The caller builds the complete body here, as in the other send operations that take a Json; no
// key is added or checked.
QCoro::Task<QString> MessageMenuApi::sendIssuedFee(Json body)
{
    return postForMessage(api_, "messages/issued-fee", std::move(body));
}

// As in resultTable, examHeldId comes before sectionId in the parameters, so keep to the names
// when calling.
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

// Received fees are listed for a whole campus and month; there is no class or section filter as
// there is for issued fees.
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

// One text goes to every listed employee. An empty list still makes a request, with "employeeIds"
// as [].
QCoro::Task<QString> MessageMenuApi::sendStaff(QList<qint64> employeeIds, QString message)
{
    return postForMessage(api_, "messages/staff",
                          Json{{"employeeIds", idList(employeeIds)}, {"message", message.toStdString()}});
}

QCoro::Task<JsonRows> MessageMenuApi::publicContacts(QString groupType, QString mobileNo, QString name)
{
    return rowsAt(api_, "messages/public-contacts",
                  QueryMap{{"mobileNo", mobileNo}, {"name", name}, {"groupType", groupType}});
}

// A coroutine, unlike its neighbours: post yields a Json and this operation yields nothing, so the
// task cannot simply be returned and has to be awaited here. That is why api_ is copied first.
QCoro::Task<void> MessageMenuApi::addPublicContact(Json body)
{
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

// The items are wrapped under "items" here, so the caller passes the bare list and not an object
// that already has this key.
QCoro::Task<QString> MessageMenuApi::sendComplaints(Json items)
{
    return postForMessage(api_, "messages/complaints", Json{{"items", std::move(items)}});
}

QCoro::Task<JsonRows> MessageMenuApi::subscriptions(qint64 campusId, qint64 classId, qint64 sectionId)
{
    return rowsAt(api_, "messages/subscriptions",
                  QueryMap{{"campusId", number(campusId)}, {"classId", number(classId)}, {"sectionId", number(sectionId)}});
}

// Wraps the list like sendComplaints but uses PUT, and returns the server's message text as the
// sends do.
QCoro::Task<QString> MessageMenuApi::saveSubscriptions(Json items)
{
    return putForMessage(api_, "messages/subscriptions", Json{{"items", std::move(items)}});
}

QCoro::Task<void> MessageMenuApi::updateNotice(qint64 id, QString title, QString body)
{
    AdminApi* api = api_;
    // Named notice because body is already the text of the notice. Title and text are both sent
    // each time, so an unchanged one has to be passed again; an empty text goes out as empty.
    Json notice{{"title", title.toStdString()}, {"body", body.toStdString()}};
    co_await api->put(withId("notices", id), std::move(notice));
}

QCoro::Task<void> MessageMenuApi::deleteNotice(qint64 id)
{
    return api_->del(withId("notices", id));
}

}  // namespace zorvane
