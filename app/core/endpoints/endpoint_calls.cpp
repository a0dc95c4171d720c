/*
 * Wraps AdminApi calls so that endpoint groups share one way of reading rows, reading a reply's
 * message, or ignoring a reply. The send helpers move path and body into AdminApi, and the
 * builders turn ids, dates and flags into JSON values.
 */
#include "core/endpoints/endpoint_calls.h"

#include "core/endpoints/admin_api.h"
#include "core/models/json_values.h"

namespace zorvane::endpoints {

QString messageOf(const Json& answer)
{
    return asText(member(answer, "message"));
}

Json idList(const QList<qint64>& ids)
{
    Json list = Json::array();
    for (const qint64 id : ids)
        list.push_back(id);
    return list;
}

std::string wireDate(const QDate& date) { return ymd(date).toStdString(); }

Json flagList(const QList<QPair<qint64, bool>>& flags, const char* flagKey)
{
    // Starting from an array rather than a default Json makes an empty input go out as [] and not
    // as null.
    Json list = Json::array();
    for (const auto& [id, flag] : flags)
        list.push_back(Json{{"id", id}, {flagKey, flag}});
    return list;
}

QCoro::Task<JsonRows> rowsAt(AdminApi* api, QString path, std::optional<QueryMap> query)
{
    // Taken apart beside the window: a school's list may hold thousands of rows.
    co_return co_await api->getMapRead<JsonRows>(
        std::move(path), [](const Json& answer) { return rowsOf(answer); }, std::move(query));
}

QCoro::Task<QString> postForMessage(AdminApi* api, QString path, Json body)
{
    const Json answer = co_await api->post(std::move(path), std::move(body));
    co_return messageOf(answer);
}

QCoro::Task<QString> putForMessage(AdminApi* api, QString path, Json body)
{
    const Json answer = co_await api->put(std::move(path), std::move(body));
    co_return messageOf(answer);
}

QCoro::Task<void> postAndDrop(AdminApi* api, QString path, Json body)
{
    // Only the answer is dropped: awaiting the call still lets its exception reach the caller.
    co_await api->post(std::move(path), std::move(body));
}

QCoro::Task<void> putAndDrop(AdminApi* api, QString path, Json body)
{
    co_await api->put(std::move(path), std::move(body));
}

}  // namespace zorvane::endpoints
