/*
 * Maps the hostel, library and visitor operations onto three shapes of request: pageOf for a list
 * page, saveRecord for a create or update, and the facade's del with withId for a delete. The
 * public methods are not coroutines: they return the task of a helper or of the facade, so the
 * short-lived group object is not needed once the call has returned. A new resource needs little
 * more than its path, which must be the same in its list, save and delete. Lookups stand apart, as
 * they are read without paging.
 */
#include "core/endpoints/campus_services_api.h"

#include "core/endpoints/path_segment.h"

#include "core/models/json_values.h"
#include "core/endpoints/admin_api.h"
#include "core/endpoints/endpoint_calls.h"

namespace zorvane {

using namespace endpoints;

namespace {

// Takes qint64 so that the int page and page size widen to it without loss.
QString number(qint64 value)
{
    return QString::number(value);
}

// One page of a resource: "search" (always, also empty), "page", "pageSize", then the extra
// keys (one already present takes the extra's value in its place).
QCoro::Task<Json> pageOf(AdminApi* api, QString path, int page, int pageSize, QString search = QString(),
                         QueryMap extra = {})
{
    // The query is complete before getMap is called, and getMap takes it by value, so its task
    // does not depend on locals of this function.
    QueryMap query{{"search", search}, {"page", number(page)}, {"pageSize", number(pageSize)}};
    for (const auto& [key, value] : extra)
        query.set(key, value);
    return api->getMap(std::move(path), std::move(query));
}

// POST to the resource without an id, PUT to resource/<id> with one; the saved record's id is
// the reply's "id", else the given id, else 0.
QCoro::Task<qint64> saveRecord(AdminApi* api, QString path, Json body, std::optional<qint64> id)
{
    // (No co_await inside ?: here: GCC 12 miscompiles it.)
    Json answer;
    // The test is whether an id was given, not whether it is zero: an id of 0 still goes out as a
    // PUT. Only one branch runs, so body is moved once.
    if (id)
        answer = co_await api->put(withId(path, *id), std::move(body));
    else
        answer = co_await api->post(std::move(path), std::move(body));
    // The answer stays in a local while its "id" is read, because saved is a reference and may
    // point into it.
    const Json& saved = member(answer, "id");
    // A reply {"id":31} gives 31; an update of record 12 with an empty answer gives 12; a create
    // with an empty answer gives 0, so 0 means that the new id was not reported.
    co_return asInt(saved.is_null() ? Json(id.value_or(0)) : saved);
}

}  // namespace

CampusServicesApi AdminApi::campusServices()
{
    // The group keeps a pointer to this AdminApi, so it must not be used after the facade is gone.
    return CampusServicesApi(*this);
}

// CampusServicesApi: the record resources

QCoro::Task<Json> CampusServicesApi::hostels(int page, int pageSize, QString search)
{
    return pageOf(api_, "hostels", page, pageSize, std::move(search));
}

QCoro::Task<qint64> CampusServicesApi::saveHostel(Json body, std::optional<qint64> id)
{
    // The optional id alone chooses between create and update; the body is passed on unread, so an
    // "id" inside it has no say in that choice.
    return saveRecord(api_, "hostels", std::move(body), id);
}

QCoro::Task<void> CampusServicesApi::deleteHostel(qint64 id)
{
    // The path is a temporary, but del takes it by value and keeps it in its own frame while the
    // request runs.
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

QCoro::Task<qint64> CampusServicesApi::saveHostelAdmission(Json body, std::optional<qint64> id)
{
    // The result is the admission's record id, the one that deleteHostelAdmission and a later
    // update expect.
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
    // The resource path may have several segments; withId adds the record id after the last, as in
    // library/libraries/5.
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

QCoro::Task<Json> CampusServicesApi::bookList(int page, int pageSize, QString search)
{
    return pageOf(api_, "library/book-list", page, pageSize, std::move(search));
}

QCoro::Task<qint64> CampusServicesApi::saveBook(Json body, std::optional<qint64> id)
{
    // Books and book records are separate resources, so an id returned here belongs with
    // deleteBook and not with deleteBookRecord.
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

QCoro::Task<Json> CampusServicesApi::staffIssues(int page, int pageSize, QString search)
{
    // Staff issues have a path of their own, apart from library/issues, so the two lists are paged
    // and searched independently.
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

QCoro::Task<Json> CampusServicesApi::visitors(std::optional<QString> fromDate, QString name, int page, int pageSize,
                                              std::optional<QString> toDate)
{
    // The name travels under its own key and not as "search", which pageOf still sends as an empty
    // text.
    QueryMap extra{{"name", name}};
    // Each date is tested alone, so a range may be open at either end. Note the parameter order:
    // fromDate comes first but toDate last, and both have the same type.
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
    // The whole answer goes back to the caller, unlike studentPick, which returns only rows.
    return api_->getMap("lookups/hostel-form");
}

QCoro::Task<Json> CampusServicesApi::libraryLookups()
{
    return api_->getMap("lookups/library-form");
}

QCoro::Task<JsonRows> CampusServicesApi::studentPick(QString search)
{
    // rowsAt does the waiting and the unpacking, so this method can build its braced query in
    // place: no co_await expression encloses it.
    return rowsAt(api_, "lookups/student-pick", QueryMap{{"search", search}});
}

}  // namespace zorvane
