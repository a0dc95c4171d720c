/*
 * Runs the request cycle of a paged list: the setters replace query_ and go through load() into
 * loadQuery(), which takes a ticket, announces the start, awaits fetch() and then applies or drops
 * the reply. query_ moves as soon as a setter runs, whereas shownQuery_, total_ and the rows move
 * together when a good reply arrives. Changes to sorting, page size, search or filters go back to
 * page 1, since the old page number means nothing in the new list.
 */
#include "shared/admin_ui/paged_table_controller.h"

#include "core/http/errors.h"

#include <algorithm>
#include <cmath>

namespace zorvane {

int pageCountFor(std::int64_t total, int pageSize)
{
    if (pageSize <= 0)
        return 1;
    constexpr std::int64_t kMaxPages = std::int64_t(1) << 30;
    const double pages = std::ceil(double(total) / double(pageSize));
    // Totals of 0 or less end here as one page; 135 rows at 20 a page give 6.75, rounded up to 7.
    if (!(pages >= 1))
        return 1;
    return int(std::min<double>(pages, double(kMaxPages)));
}

std::optional<int> lastPageInstead(int page, int pageSize, std::int64_t total, std::size_t rowCount)
{
    if (rowCount != 0 || total <= 0 || pageSize <= 0)
        return std::nullopt;
    const int lastPage = pageCountFor(total, pageSize);
    // An empty reply within the range stands, which also ends the retry: with 120 rows at 20 a
    // page, page 7 is sent to 6, but page 6 is not sent anywhere.
    if (page <= lastPage)
        return std::nullopt;
    return lastPage;
}

PagedTableControllerBase::PagedTableControllerBase(QObject* parent) : QObject(parent) {}

PagedTableControllerBase::~PagedTableControllerBase() = default;

void PagedTableControllerBase::notifyListeners()
{
    if (!disposed_)
        Q_EMIT changed();
}

void PagedTableControllerBase::dispose()
{
    disposed_ = true;
    disconnect(this, &PagedTableControllerBase::changed, nullptr, nullptr);
}

QCoro::Task<void> PagedTableControllerBase::load()
{
    return loadQuery(query_);
}

QCoro::Task<void> PagedTableControllerBase::loadQuery(PageQuery sent)
{
    const auto ticket = serial_.next();
    loading_ = true;
    error_.reset();
    notifyListeners();

    // Becomes null if the controller is destroyed during the wait, so it must be tested before
    // serial_ or any other member is touched.
    QPointer<PagedTableControllerBase> alive(this);
    Fetched fetched;
    std::optional<QString> failure;
    try {
        fetched = co_await fetch(sent);
    } catch (const ApiException& e) {
        failure = e.message();
    } catch (...) {
        failure = kGenericFailure;
    }
    if (!alive || !serial_.isLatest(ticket))
        co_return;  // a later load has the say; this reply, good or bad, is dropped

    if (!failure) {
        // The empty reply of a page that no longer exists is never shown.
        if (const auto lastPage = lastPageInstead(sent.page, sent.pageSize, fetched.total, fetched.rowCount)) {
            query_ = query_.copyWith(*lastPage);
            // The inner load takes its own ticket and clears loading_, so this one must return
            // without touching the state.
            co_await loadQuery(query_);
            co_return;
        }
        // Run only after the checks above, because the callback writes into the controller itself.
        fetched.applyRows();
        total_ = fetched.total;
        shownQuery_ = sent;
        ++rowsVersion_;
    } else {
        error_ = failure;  // rows and total of the last good page stay on screen
    }
    loading_ = false;
    notifyListeners();
}

QCoro::Task<void> PagedTableControllerBase::setSort(QString sortKey, std::optional<bool> descending)
{
    const bool sameColumn = query_.sortKey && *query_.sortKey == sortKey;
    // An explicit direction wins over the toggle.
    const bool direction = descending ? *descending : (sameColumn ? !query_.descending : false);
    query_ = query_.copyWith(1, {.sortKey = sortKey, .descending = direction});
    return load();
}

QCoro::Task<void> PagedTableControllerBase::setPageSize(int pageSize)
{
    query_ = query_.copyWith(1, {.pageSize = pageSize});
    return load();
}

QCoro::Task<void> PagedTableControllerBase::setPage(int page)
{
    // Before the first reply total_ is 0, so pageCount() is 1 and any page asked for becomes 1.
    query_ = query_.copyWith(std::clamp(page, 1, pageCount()));
    return load();
}

QCoro::Task<void> PagedTableControllerBase::setSearch(QString text)
{
    // Answers an already finished task: no load, no notification.
    if (text == query_.search)
        return []() -> QCoro::Task<void> { co_return; }();
    query_ = query_.copyWith(1, {.search = text});
    return load();
}

QCoro::Task<void> PagedTableControllerBase::setFilter(QString key, std::optional<QString> value)
{
    QueryMap filters = query_.filters;
    if (value && !value->isEmpty())
        filters.set(key, *value);
    else
        filters.remove(key);
    query_ = query_.copyWith(1, {.filters = filters});
    return load();
}

QCoro::Task<void> PagedTableControllerBase::clearFilters()
{
    PageQuery next;
    next.page = 1;
    next.pageSize = query_.pageSize;
    next.search = QString();
    next.sortKey = query_.sortKey;
    next.descending = query_.descending;
    next.filters = QueryMap();
    query_ = next;
    return load();
}

}  // namespace zorvane
