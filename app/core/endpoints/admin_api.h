#pragma once
// The typed facade over the shared client through which screens and endpoint groups talk to
// the server: answers read as records must be JSON objects, and lists are paged.

#include "core/http/api_client.h"
#include "core/http/query_map.h"
#include "core/models/admin_models.h"
#include "core/models/json.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace zorvane {

// The endpoint groups: each a small value over the facade, in a file of its own.
class StudentsApi;
class FeeSetupApi;
class FinanceApi;
class AcademicsApi;
class AttendanceApi;
class ExamsApi;
class TimetableApi;
class HrApi;
class AccountsApi;
class CampusServicesApi;
class MessageMenuApi;
class SettingsApi;
class UsersApi;
class PortalAccessApi;
class ReportsApi;

// Values to replace in PageQuery::copyWith; an absent value keeps the old one.
struct PageQueryChanges {
    std::optional<int> pageSize{};
    std::optional<QString> search{};
    std::optional<QString> sortKey{};
    std::optional<bool> descending{};
    std::optional<QueryMap> filters{};
};

// One page of a server list: page from 1, search text, sort key and direction, extra keys.
struct PageQuery {
    int page = 1;
    int pageSize = 20;
    QString search;
    std::optional<QString> sortKey;
    bool descending = false;
    QueryMap filters;

    using Changes = PageQueryChanges;
    PageQuery copyWith(int newPage, const Changes& changes = {}) const;

    // The filters, then "page", "pageSize", "search" (trimmed, when not blank), "sort" and
    // "dir" (with a sort key only).
    QueryMap toQuery() const;

    bool operator==(const PageQuery&) const = default;
};

// An integer read as the paging total is: a number truncated, a text read as an integer or a
// decimal number, anything else 0.
std::int64_t looseCount(const Json& value);

template <typename T>
struct PagedResult {
    std::vector<T> items;
    std::int64_t total = 0;

    // Throws TypeError when "items" is not a list or a row is not an object.
    static PagedResult fromJson(const Json& answer, const std::function<T(const Json&)>& readItem)
    {
        return read(answer, readItem);
    }

    // The same from an answer that is not needed afterwards: each row is handed to the reader
    // as an rvalue, so a reader that keeps the row whole moves it instead of copying it.
    template <typename Reader>
        requires std::is_invocable_r_v<T, const Reader&, Json&&>
    static PagedResult fromJson(Json&& answer, const Reader& readItem)
    {
        return read(answer, readItem);
    }

private:
    template <typename Answer, typename Reader>
    static PagedResult read(Answer& answer, const Reader& readItem)
    {
        PagedResult result;
        if (auto it = answer.find("items"); it != answer.end() && !it->is_null()) {
            if (!it->is_array())
                throw TypeError("\"items\" is not a list");
            result.items.reserve(it->size());
            for (auto& row : *it) {
                if (!row.is_object())
                    throw TypeError("a row of \"items\" is not an object");
                if constexpr (std::is_const_v<Answer>)
                    result.items.push_back(readItem(row));
                else
                    result.items.push_back(readItem(std::move(row)));
            }
        }
        const auto total = answer.find("total");
        result.total = (total == answer.end() || total->is_null()) ? std::int64_t(result.items.size())
                                                                   : looseCount(*total);
        return result;
    }
};

class AdminApi {
public:
    explicit AdminApi(std::shared_ptr<ApiClient> client);

    ApiClient& client() const { return *client_; }
    const std::shared_ptr<ApiClient>& sharedClient() const { return client_; }

    // A read: the answer must be a JSON object; an empty, undecodable or other answer fails
    // with kUnexpectedAnswer.
    QCoro::Task<Json> getMap(QString path, std::optional<QueryMap> query = std::nullopt);
    // getMap's answer taken apart by `read`, beside the window when it is long: `read` must
    // touch nothing but the answer.
    template <typename T>
    QCoro::Task<T> getMapRead(QString path, std::function<T(const Json&)> read, std::optional<QueryMap> query = std::nullopt)
    {
        std::optional<T> result;
        auto client = client_;
        co_await client->getReading(std::move(path), std::move(query),
                                    [&result, &read](Json answer) { result.emplace(read(requireObject(std::move(answer)))); });
        co_return std::move(*result);
    }
    // A read sent as a POST (a report, a search with criteria): its answer must be an object,
    // as getMap's.
    QCoro::Task<Json> postQuery(QString path, Json body);
    // A save: an empty answer counts as an empty object (the server has done it); any other
    // answer that is not a JSON object fails with kUnexpectedSaveAnswer, its outcome unknown.
    QCoro::Task<Json> post(QString path, Json body);
    QCoro::Task<Json> put(QString path, Json body);
    QCoro::Task<void> del(QString path);
    QCoro::Task<std::optional<QByteArray>> getBytes(QString path);
    QCoro::Task<Json> postFile(QString path, QByteArray bytes, QString fileName,
                               std::optional<QueryMap> fields = std::nullopt);
    // `changes`: the request makes something (ApiClient::postBytes).
    QCoro::Task<QByteArray> postBytes(QString path, Json body, bool changes = false);

    QCoro::Task<PagedResult<Json>> listRaw(QString path, PageQuery query);
    // A page of records, its rows taken apart beside the window too (a page may bring
    // thousands): `readItem` must touch nothing but the row.
    template <typename T>
    QCoro::Task<PagedResult<T>> list(QString path, std::function<T(const Json&)> readItem, PageQuery query)
    {
        co_return co_await getMapRead<PagedResult<T>>(
            std::move(path), [readItem](const Json& answer) { return PagedResult<T>::fromJson(answer, readItem); },
            query.toQuery());
    }

    // The endpoint groups (include the group's header to call them).
    StudentsApi students();
    FeeSetupApi feeSetup();
    FinanceApi finance();
    AcademicsApi academics();
    AttendanceApi attendance();
    ExamsApi exams();
    TimetableApi timetable();
    HrApi hr();
    AccountsApi accounts();
    CampusServicesApi campusServices();
    MessageMenuApi messageMenu();
    SettingsApi settings();
    UsersApi users();
    PortalAccessApi portalAccess();
    ReportsApi reports();

    QCoro::Task<AdminMe> me();
    QCoro::Task<DashboardStats> dashboard(std::optional<qint64> campusId);

    // An answer read as a record: an object passes, anything else fails with
    // kUnexpectedAnswer.
    static Json requireObject(Json value);

    // A list answer as listRaw reads it: the rows as they came, moved out of the answer.
    static PagedResult<Json> rawPage(Json answer);

private:
    std::shared_ptr<ApiClient> client_;
};

}  // namespace zorvane
