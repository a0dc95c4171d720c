#pragma once
// The state behind every server-paged list: the request in force, the rows of the page on
// screen, the total, and the loading and error flags. Every change of the request loads again
// from the server; only the reply to the latest load is ever applied.

#include "core/endpoints/admin_api.h"
#include "core/support/async.h"

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zorvane {

// Pages needed for `total` rows at `pageSize` a page: 1 for a size of 0 or less, else the
// quotient rounded up, limited to 1 .. 2^30.
int pageCountFor(std::int64_t total, int pageSize);

// The page to ask for instead when the answer to `page` brought no rows although `total`
// records exist on fewer pages (the last rows were deleted, here or elsewhere): the last page
// that exists. None when the answer stands. Every paged list goes through it, the controller
// and the screens that page by hand, so a delete never leaves "No record found." with the
// pager gone and no way back.
std::optional<int> lastPageInstead(int page, int pageSize, std::int64_t total, std::size_t rowCount);

// The part of the controller that does not depend on the row type: the paging rules and the
// notifications. Tables and filter bars talk to this.
class PagedTableControllerBase : public QObject {
    Q_OBJECT
public:
    ~PagedTableControllerBase() override;

    const PageQuery& query() const { return query_; }
    std::int64_t total() const { return total_; }
    bool loading() const { return loading_; }
    const std::optional<QString>& error() const { return error_; }
    virtual int rowCount() const = 0;
    int pageCount() const { return pageCountFor(total_, query_.pageSize); }
    // The request whose reply is on screen. It differs from query() after a change failed
    // (the old rows stay) and while a change is loading; the pager counts from it.
    const PageQuery& shownQuery() const { return shownQuery_; }
    int shownPage() const { return shownQuery_.page; }
    // Grows each time a reply puts new rows in place.
    int rowsVersion() const { return rowsVersion_; }

    // Each answers the load it started; none of them ever fails.
    QCoro::Task<void> load();
    // The same column again toggles the direction; another column starts ascending.
    QCoro::Task<void> setSort(QString sortKey, std::optional<bool> descending = std::nullopt);
    QCoro::Task<void> setPageSize(int pageSize);
    // Clamped to 1 .. pageCount() of the total in force.
    QCoro::Task<void> setPage(int page);
    // Nothing happens when the text equals the one in force (blanks count).
    QCoro::Task<void> setSearch(QString text);
    // No value, or an empty one, removes the filter.
    QCoro::Task<void> setFilter(QString key, std::optional<QString> value = std::nullopt);
    // Drops the search and every filter; page size and sorting stay.
    QCoro::Task<void> clearFilters();

    // The screen closes: listeners are let go and nothing is announced any more. A reply that
    // comes later still updates the fields.
    void dispose();
    void notifyListeners();

Q_SIGNALS:
    // Twice per load: when it starts and when its reply is applied.
    void changed();

protected:
    explicit PagedTableControllerBase(QObject* parent);

    // What a reply brings: its total, how many rows, and how to put its rows in place.
    struct Fetched {
        std::int64_t total = 0;
        std::size_t rowCount = 0;
        std::function<void()> applyRows;
    };
    // Asks the loader for one page; throws what the loader throws.
    virtual QCoro::Task<Fetched> fetch(PageQuery query) = 0;

private:
    QCoro::Task<void> loadQuery(PageQuery query);

    PageQuery query_;
    std::int64_t total_ = 0;
    bool loading_ = false;
    std::optional<QString> error_;
    PageQuery shownQuery_;
    int rowsVersion_ = 0;
    RequestSerial serial_;
    bool disposed_ = false;
};

// A controller over rows of type T, fed by a loader that the screen binds to one endpoint.
template <typename T>
class PagedTableController : public PagedTableControllerBase {
public:
    using Row = T;
    using Loader = std::function<QCoro::Task<PagedResult<T>>(PageQuery)>;

    // Does not load: the owner calls load() at once.
    explicit PagedTableController(Loader loader, QObject* parent = nullptr)
        : PagedTableControllerBase(parent), loader_(std::move(loader))
    {
    }

    const std::vector<T>& rows() const { return rows_; }
    int rowCount() const override { return int(rows_.size()); }

protected:
    QCoro::Task<Fetched> fetch(PageQuery query) override
    {
        // The loader is copied into this frame: it must outlive the wait even if this
        // controller does not.
        Loader loader = loader_;
        auto result = std::make_shared<PagedResult<T>>(co_await loader(std::move(query)));
        co_return Fetched{result->total, result->items.size(),
                          [this, result] { rows_ = std::move(result->items); }};
    }

private:
    Loader loader_;
    std::vector<T> rows_;
};

using JsonPagedTableController = PagedTableController<Json>;

}  // namespace zorvane
