/*
 * Sends requests through the shared ApiClient and decides what counts as a usable answer. Reads
 * pass through requireObject, where an empty answer is a failure; saves pass through savedObject,
 * where it becomes an empty object. Most coroutines here first copy client_ into a local, so the
 * client stays alive in the coroutine frame even if the AdminApi goes away during the wait.
 * PageQuery supplies the query of a list, and looseCount reads the total that comes back with its
 * rows.
 */
#include "core/endpoints/admin_api.h"

#include "core/models/json_values.h"

namespace zorvane {

// An absent change keeps the old value, so a sort key can be replaced here but not removed, while
// an empty search text does replace the old one.
PageQuery PageQuery::copyWith(int newPage, const Changes& changes) const
{
    PageQuery next = *this;
    next.page = newPage;
    if (changes.pageSize)
        next.pageSize = *changes.pageSize;
    if (changes.search)
        next.search = *changes.search;
    if (changes.sortKey)
        next.sortKey = *changes.sortKey;
    if (changes.descending)
        next.descending = *changes.descending;
    if (changes.filters)
        next.filters = *changes.filters;
    return next;
}

QueryMap PageQuery::toQuery() const
{
    // Starting from the filters lets the page's own keys win: with a filter "page" of 9 and page
    // 2, the query carries 2.
    QueryMap query = filters;
    query.set("page", QString::number(page));
    query.set("pageSize", QString::number(pageSize));
    const QString trimmed = search.trimmed();
    if (!trimmed.isEmpty())
        query.set("search", trimmed);
    if (sortKey) {
        query.set("sort", *sortKey);
        query.set("dir", descending ? "desc" : "asc");
    }
    return query;
}

std::int64_t looseCount(const Json& value)
{
    // is_number_integer also holds for unsigned values, which may exceed int64, so those go
    // through truncInt; signed ones are returned as they are.
    if (value.is_number_integer())
        return value.is_number_unsigned() ? truncInt(double(value.get<std::uint64_t>())) : value.get<std::int64_t>();
    if (value.is_number())
        return truncInt(value.get<double>());
    if (value.is_null())
        return 0;
    const std::string text = textForm(value);
    // The integer reading comes first so that a long digit text is not rounded through a double;
    // "12.7" falls to the next step and gives 12.
    if (auto whole = intFromText(text))
        return *whole;
    if (auto real = realFromText(text))
        return truncInt(*real);
    return 0;
}

AdminApi::AdminApi(std::shared_ptr<ApiClient> client) : client_(std::move(client)) {}

Json AdminApi::requireObject(Json value)
{
    if (!value.is_object())
        throw ApiException(kUnexpectedAnswer);
    return value;
}

QCoro::Task<Json> AdminApi::getMap(QString path, std::optional<QueryMap> query)
{
    // A long answer (a school's thousands of choices or rows) is parsed beside the window.
    auto client = client_;
    Json result;
    // The callback writes into result by reference, which holds because this frame stays suspended
    // until getReading is done.
    const std::function<void(Json)> take = [&result](Json answer) { result = requireObject(std::move(answer)); };
    co_await client->getReading(std::move(path), std::move(query), take);
    co_return result;
}

QCoro::Task<Json> AdminApi::postQuery(QString path, Json body)
{
    auto client = client_;
    co_return requireObject(co_await client->postQuery(std::move(path), std::move(body)));
}

namespace {
// The answer of a save: nothing is an empty object; JSON that is not an object is not the
// school's answer to a save, so whether it was booked is not known.
Json savedObject(Json value)
{
    if (value.is_null())
        return Json::object();
    if (!value.is_object())
        throw outcomeUnknown(kUnexpectedSaveAnswer);
    return value;
}
}  // namespace

QCoro::Task<Json> AdminApi::post(QString path, Json body)
{
    auto client = client_;
    co_return savedObject(co_await client->post(std::move(path), std::move(body)));
}

QCoro::Task<Json> AdminApi::put(QString path, Json body)
{
    auto client = client_;
    co_return savedObject(co_await client->put(std::move(path), std::move(body)));
}

QCoro::Task<void> AdminApi::del(QString path)
{
    auto client = client_;
    co_await client->del(std::move(path));
}

// No coroutine of its own: the client's task is handed on, so nothing here is used after the
// return.
QCoro::Task<std::optional<QByteArray>> AdminApi::getBytes(QString path) { return client_->getBytes(std::move(path)); }

QCoro::Task<Json> AdminApi::postFile(QString path, QByteArray bytes, QString fileName, std::optional<QueryMap> fields)
{
    auto client = client_;
    co_return savedObject(
        co_await client->postFile(std::move(path), std::move(bytes), std::move(fileName), std::move(fields)));
}

QCoro::Task<QByteArray> AdminApi::postBytes(QString path, Json body, bool changes)
{
    return client_->postBytes(std::move(path), std::move(body), changes);
}

PagedResult<Json> AdminApi::rawPage(Json answer)
{
    // Moving the answer selects the rvalue overload of fromJson, so large rows are moved and not
    // copied.
    return PagedResult<Json>::fromJson(std::move(answer), [](Json&& row) { return std::move(row); });
}

QCoro::Task<PagedResult<Json>> AdminApi::listRaw(QString path, PageQuery query)
{
    co_return rawPage(co_await getMap(std::move(path), query.toQuery()));
}

QCoro::Task<AdminMe> AdminApi::me()
{
    const Json answer = co_await getMap("me");
    co_return AdminMe::fromJson(answer);
}

QCoro::Task<DashboardStats> AdminApi::dashboard(std::optional<qint64> campusId)
{
    std::optional<QueryMap> query;
    if (campusId)
        query = QueryMap{{"campusId", QString::number(*campusId)}};
    // Read beside the window: a school may list thousands of admissions, receipts or birthdays.
    co_return co_await getMapRead<DashboardStats>("dashboard", &DashboardStats::fromJson, std::move(query));
}

}  // namespace zorvane
