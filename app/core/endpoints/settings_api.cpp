/*
 * Carries the settings screens' traffic: campuses, setting pages and their pictures, exam
 * visibility, sessions, school details, applications and file imports. Many methods are plain
 * functions that build the path and body and return a helper's task; the helpers take the facade
 * pointer and their data by value, so the task does not depend on the short-lived group object.
 * The methods that are coroutines themselves copy the pointer first for the same reason.
 */
#include "core/endpoints/settings_api.h"

#include "core/endpoints/admin_api.h"
#include "core/endpoints/endpoint_calls.h"
#include "core/endpoints/path_segment.h"
#include "core/models/json_values.h"

#include <QUtf8StringView>

namespace zorvane {

using namespace endpoints;

namespace {

// Takes everything by value because callers return the task at once: their own arguments are gone
// while the upload may still be running, so the coroutine frame must own the data.
QCoro::Task<QString> uploadForMessage(AdminApi* api, QString path, QByteArray bytes, QString fileName, QueryMap fields)
{
    const Json answer = co_await api->postFile(std::move(path), std::move(bytes), std::move(fileName), std::move(fields));
    co_return messageOf(answer);
}

// A picture the screen can do without: any failure, a name unusable in a path included,
// gives none.
QCoro::Task<std::optional<QByteArray>> pictureAt(AdminApi* api, QString path, std::optional<QString> name = std::nullopt)
{
    std::optional<QByteArray> bytes;
    try {
        // Inside the try on purpose: withSegment throws AddressError for "", "." or "..", and that
        // has to end as no picture too.
        if (name)
            path = withSegment(path, *name);
        bytes = co_await api->getBytes(std::move(path));
    } catch (const std::exception&) {
        bytes.reset();
    }
    co_return bytes;
}

// Awaits the upload and ignores its answer; a failure still reaches the caller as an exception.
QCoro::Task<void> uploadAndDrop(AdminApi* api, QString path, QByteArray bytes, QString fileName)
{
    co_await api->postFile(std::move(path), std::move(bytes), std::move(fileName));
}

}  // namespace

SettingsApi AdminApi::settings()
{
    return SettingsApi(*this);
}

QCoro::Task<JsonRows> SettingsApi::campusRows()
{
    return rowsAt(api_, "campuses");
}

// The id decides between changing and adding: 7 puts to campuses/7, none posts to campuses.
QCoro::Task<void> SettingsApi::saveCampus(Json body, std::optional<qint64> id)
{
    if (id)
        return putAndDrop(api_, withId("campuses", *id), std::move(body));
    return postAndDrop(api_, "campuses", std::move(body));
}

QCoro::Task<JsonRows> SettingsApi::settingsTabs()
{
    return rowsAt(api_, "settings/pages");
}

QCoro::Task<JsonRows> SettingsApi::settingsCampuses()
{
    return rowsAt(api_, "settings/campuses");
}

QCoro::Task<Json> SettingsApi::settingsPage(QString tab, qint64 campusId)
{
    AdminApi* api = api_;
    QueryMap query{{"campusId", QString::number(campusId)}};
    co_return co_await api->getMap(withSegment("settings", tab), std::move(query));
}

QCoro::Task<QString> SettingsApi::saveSettings(QString tab, qint64 campusId, Json values,
                                               std::optional<JsonRows> discountCriteria)
{
    AdminApi* api = api_;
    Json body{{"values", std::move(values)}};
    // None leaves "discountCriteria" out of the body, while an empty list is sent as an empty
    // array, so the two are different requests.
    if (discountCriteria) {
        Json criteria = Json::array();
        // Each row is rebuilt with these two members, so anything else the caller's rows carry is
        // not sent.
        for (const Json& row : *discountCriteria)
            criteria.push_back(Json{{"percentage", member(row, "percentage")}, {"discount", member(row, "discount")}});
        body["discountCriteria"] = std::move(criteria);
    }
    // The query is joined on after `tab` has been encoded, so a "?" inside `tab` stays part of the
    // segment and only this one starts the query.
    const Json answer =
        co_await api->put(withSegment("settings", tab) + "?campusId=" + QString::number(campusId), std::move(body));
    co_return messageOf(answer);
}

QCoro::Task<std::optional<QByteArray>> SettingsApi::settingsImage(QString name)
{
    return pictureAt(api_, "settings/images", std::move(name));
}

// A coroutine instead of a plain call to uploadAndDrop, so that the AddressError for an unusable
// name comes out when the task is awaited, like a failed upload.
QCoro::Task<void> SettingsApi::saveSettingsImage(QString name, QByteArray bytes, QString fileName)
{
    AdminApi* api = api_;
    co_await api->postFile(withSegment("settings/images", name), std::move(bytes), std::move(fileName));
}

QCoro::Task<JsonRows> SettingsApi::viewExams(qint64 campusId)
{
    return rowsAt(api_, "settings/exam-view/list", QueryMap{{"campusId", QString::number(campusId)}});
}

// Writes to the path that viewExams reads, with the campus in the address and the flags in the
// body under "viewAble".
QCoro::Task<void> SettingsApi::saveViewExams(qint64 campusId, IdFlags exams)
{
    return putAndDrop(api_, "settings/exam-view/list?campusId=" + QString::number(campusId),
                      Json{{"exams", flagList(exams, "viewAble")}});
}

QCoro::Task<JsonRows> SettingsApi::sessions()
{
    return rowsAt(api_, "sessions");
}

// The dates go out as the texts given; neither their form nor their order is checked here.
QCoro::Task<void> SettingsApi::addSession(bool current, QString fromDate, QString toDate)
{
    return postAndDrop(api_, "sessions", Json{{"fromDate", utf8(fromDate)}, {"toDate", utf8(toDate)}, {"current", current}});
}

// The address says it all, for example sessions/5/current, so the body is an empty object.
QCoro::Task<void> SettingsApi::setCurrentSession(qint64 id)
{
    return putAndDrop(api_, withId("sessions", id) + "/current", Json::object());
}

QCoro::Task<Json> SettingsApi::school()
{
    return api_->getMap("school");
}

QCoro::Task<void> SettingsApi::saveSchool(Json body)
{
    return putAndDrop(api_, "school", std::move(body));
}

// Unlike settingsImage, this does not go through pictureAt: an exception from the request reaches
// the caller.
QCoro::Task<std::optional<QByteArray>> SettingsApi::schoolLogo()
{
    AdminApi* api = api_;
    co_return co_await api->getBytes(QStringLiteral("school/logo"));
}

QCoro::Task<void> SettingsApi::saveSchoolLogo(QByteArray bytes, QString fileName)
{
    return uploadAndDrop(api_, "school/logo", std::move(bytes), std::move(fileName));
}

QCoro::Task<JsonRows> SettingsApi::applications()
{
    return rowsAt(api_, "school/applications");
}

// Approval and refusal are the same request and differ only in "approve"; the comment is sent
// either way, even when empty.
QCoro::Task<void> SettingsApi::decideApplication(qint64 id, bool approve, QString comment)
{
    return putAndDrop(api_, withId("school/applications", id), Json{{"approve", approve}, {"comment", utf8(comment)}});
}

// The campus travels with the file as an upload field, in decimal text, and the reply's message is
// the result.
QCoro::Task<QString> SettingsApi::importEmployees(QByteArray bytes, QString fileName, qint64 campusId)
{
    return uploadForMessage(api_, "employees/import", std::move(bytes), std::move(fileName),
                            QueryMap{{"campusId", QString::number(campusId)}});
}

QCoro::Task<std::optional<QByteArray>> SettingsApi::employeeSample()
{
    return api_->getBytes("employees/import/sample");
}

// Works like importEmployees, with class and held exam as further fields; all three ids are sent
// whatever their value, 0 included.
QCoro::Task<QString> SettingsApi::importResults(QByteArray bytes, QString fileName, qint64 campusId, qint64 classId,
                                                qint64 examHeldId)
{
    return uploadForMessage(api_, "results/import", std::move(bytes), std::move(fileName),
                            QueryMap{{"campusId", QString::number(campusId)},
                                     {"classId", QString::number(classId)},
                                     {"examHeldId", QString::number(examHeldId)}});
}

QCoro::Task<std::optional<QByteArray>> SettingsApi::resultSample()
{
    return api_->getBytes("results/import/sample");
}

}  // namespace zorvane
