#include "shared/admin_ui/record_list.h"

#include "core/http/errors.h"
#include "core/models/json_values.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/outside_text.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/paged_data_table.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"
#include "theme/icons.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <utility>

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace zorvane {

namespace {

constexpr double kGridSearchWidth = 320;
constexpr int kGridSearchGap = 10;
constexpr int kProgressMargin = 12;
constexpr int kSearchIconSize = 18;

// The rows under "items" of a page, as rowsOf reads them, moved out of the answer rather than
// copied: a school's thousands of records are kept once.
JsonRows takeRows(Json& answer)
{
    const auto items = answer.is_object() ? answer.find("items") : answer.end();
    if (items == answer.end() || !items->is_array()
        || !std::all_of(items->begin(), items->end(), [](const Json& row) { return row.is_object(); }))
        return rowsOf(answer);  // none, or what it says is wrong
    JsonRows rows;
    rows.reserve(items->size());
    for (Json& row : *items)
        rows.push_back(std::move(row));
    return rows;
}

// One page as the list's loader answers it: the rows under "items" (a list, or nothing), the
// count under "total" read as a whole number (0 without one).
QCoro::Task<PagedResult<Json>> recordPage(RecordList::Loader loader, PageQuery query)
{
    const QString search = query.search;
    const int page = query.page;
    const int pageSize = query.pageSize;
    Json answer = co_await loader(search, page, pageSize);
    PagedResult<Json> result;
    result.items = takeRows(answer);
    result.total = asInt(member(answer, "total"));
    co_return result;
}

}  // namespace

QCoro::Task<void> RecordListHandle::reload()
{
    const QPointer<RecordList> grid = grid_;
    if (!grid)
        co_return;
    co_await grid->load();
}

QCoro::Task<void> RecordListHandle::recheck()
{
    const QPointer<RecordList> grid = grid_;
    if (!grid || grid->waiting())
        throw ApiException(kNothingReadAgain);
    co_await grid->load();
    if (!grid)
        throw ApiException(kNothingReadAgain);
    if (!grid->error().isEmpty())
        throw ApiException(grid->error());
}

namespace {
// A value as sent and as a list shows it: the same, a number and its text, or nothing sent and
// nothing kept.
bool rowSameValue(const Json& row, const Json& sent)
{
    if (row == sent)
        return true;
    // Nothing sent, as the school may keep it: null, blank or 0.
    if (sent.is_null() || (sent.is_string() && asText(sent).trimmed().isEmpty()))
        return row.is_null() || (row.is_string() && asText(row).trimmed().isEmpty()) || (row.is_number() && row == Json(0));
    if (row.is_structured() || sent.is_structured() || row.is_null())
        return false;
    const QString written = asText(row).trimmed();
    const QString typed = asText(sent).trimmed();
    if (written == typed)
        return true;
    // A number and its text: 0.0 and "0", 12 and "12.00".
    if (row.is_number() || sent.is_number()) {
        bool readA = false;
        bool readB = false;
        const double a = written.toDouble(&readA);
        const double b = typed.toDouble(&readB);
        return readA && readB && a == b;
    }
    return false;
}
}  // namespace

qsizetype rowsHolding(const JsonRows& rows, const Json& sent)
{
    if (!sent.is_object())
        return -1;
    qsizetype holding = 0;
    bool shared = false;
    for (const Json& row : rows) {
        if (!row.is_object())
            continue;
        bool any = false;
        bool all = true;
        for (const auto& [key, value] : sent.items()) {
            const auto it = row.find(key);
            if (it == row.end() || value.is_structured())
                continue;
            any = true;
            all = all && rowSameValue(*it, value);
        }
        shared = shared || any;
        if (any && all)
            ++holding;
    }
    // No rows: nothing holds it.
    return shared || rows.empty() ? holding : -1;
}

RecordListHandle::Before RecordListHandle::holding(const Json& sent) const
{
    const std::optional<JsonRows> rows = grid_ ? grid_->rows() : std::nullopt;
    if (!rows)
        return {};
    return {std::max<qsizetype>(rowsHolding(*rows, sent), 0), grid_->total()};
}

namespace {
// Whether a list that now has `total` records has none more than `before` saw (or it saw none).
bool noneAdded(const RecordListHandle::Before& before, std::int64_t total)
{
    return !before.total || total <= *before.total;
}
}  // namespace

SaveCheck RecordListHandle::addedInRows(const Json& sent, const Before& before) const
{
    const QPointer<RecordList> grid = grid_;
    if (!grid)
        return SaveCheck::CannotTell;
    const std::optional<JsonRows> rows = grid->rows();
    if (!rows)
        return SaveCheck::CannotTell;
    const qsizetype now = rowsHolding(*rows, sent);
    if (now < 0)
        return SaveCheck::CannotTell;
    if (now > before.holding)
        return SaveCheck::Booked;
    // A list narrowed by the user's search shows only the records that match it: the record
    // sent may stand outside it. A record equal to the one sent that stood before the save may
    // be the one the school put it in (a class's one link, set again): as many as before tell
    // nothing then.
    const bool whole = grid->search().isEmpty() && grid->total() <= std::int64_t(rows->size());
    return whole && now == 0 && before.holding == 0 && noneAdded(before, grid->total()) ? SaveCheck::NotBooked
                                                                                         : SaveCheck::CannotTell;
}

QCoro::Task<SaveCheck> RecordListHandle::checkAdded(Json sent, Before before)
{
    co_await recheck();
    co_return addedInRows(sent, before);
}

QCoro::Task<SaveCheck> RecordListHandle::addedBySearch(Json sent, QString search)
{
    const QPointer<RecordList> grid = grid_;
    if (!grid || grid->waiting())
        throw ApiException(kNothingReadAgain);
    const RecordList::Loader loader = grid->options_.loader;
    constexpr int kLookedAt = 100;
    const Json answer = co_await loader(search, 1, kLookedAt);
    const JsonRows rows = rowsOf(answer);
    const qsizetype holding = rowsHolding(rows, sent);
    if (holding > 0)
        co_return SaveCheck::Booked;
    const bool whole = asInt(member(answer, "total")) <= std::int64_t(rows.size());
    co_return holding == 0 && whole ? SaveCheck::NotBooked : SaveCheck::CannotTell;
}

QCoro::Task<SaveCheck> RecordListHandle::checkAddedBySearch(Json sent, QString search)
{
    const SaveCheck found = co_await addedBySearch(std::move(sent), std::move(search));
    co_await recheck();
    co_return found;
}

QCoro::Task<SaveCheck> RecordListHandle::addedOnEveryPage(Json sent, Before before)
{
    const QPointer<RecordList> grid = grid_;
    if (!grid || grid->waiting())
        throw ApiException(kNothingReadAgain);
    const RecordList::Loader loader = grid->options_.loader;
    const int pageSize = grid->pageSize();
    qsizetype holding = 0;
    bool unreadable = false;
    bool everyPage = false;
    std::int64_t seen = 0;
    std::int64_t total = 0;
    for (int page = 1; page <= kPagesLookedAt; ++page) {
        const Json answer = co_await loader(QString(), page, pageSize);
        const JsonRows rows = rowsOf(answer);
        const qsizetype here = rowsHolding(rows, sent);
        if (here < 0)
            unreadable = true;
        else
            holding += here;
        seen += std::int64_t(rows.size());
        total = asInt(member(answer, "total"));
        if (rows.empty() || seen >= total) {
            everyPage = true;
            break;
        }
    }
    // `before` counted the page on screen only: more rows holding it on all the pages say it
    // was booked only where the list has grown too, for an equal record filed before may stand
    // on another page.
    if (holding > before.holding)
        co_return noneAdded(before, total) ? SaveCheck::CannotTell : SaveCheck::Booked;
    if (unreadable)
        co_return SaveCheck::CannotTell;
    co_return everyPage && holding == before.holding && noneAdded(before, total) ? SaveCheck::NotBooked
                                                                              : SaveCheck::CannotTell;
}

QCoro::Task<SaveCheck> RecordListHandle::findAdded(Json sent, Before before, QString name, bool pages)
{
    const RecordList* list = grid_;
    const std::optional<JsonRows> rows = list ? list->rows() : std::nullopt;
    const bool whole = rows && list->total() <= std::int64_t(rows->size());
    // The list is read again once: first where it showed every record, else after the search.
    SaveCheck found = SaveCheck::CannotTell;
    if (whole)
        found = co_await checkAdded(sent, before);
    // A list that showed every record may no longer, the record having filled its page. A search
    // that finds nothing tells nothing (the server may search other keys), so the pages are then
    // read one by one.
    if (found == SaveCheck::CannotTell && !name.isEmpty())
        found = co_await addedBySearch(sent, name) == SaveCheck::Booked ? SaveCheck::Booked : SaveCheck::CannotTell;
    if (!whole) {
        co_await recheck();
        // The record may show on the page read again.
        if (found == SaveCheck::CannotTell && addedInRows(sent, before) == SaveCheck::Booked)
            found = SaveCheck::Booked;
    }
    if (found == SaveCheck::CannotTell && pages)
        found = co_await addedOnEveryPage(sent, before);
    co_return found;
}

std::function<void(bool)> ActingRecords::busyFlag(const RecordKey& key) const
{
    const std::shared_ptr<State> state = state_;
    const QString id = key.text();
    return [state, id](bool on) {
        if (on)
            state->ids.insert(id);
        else
            state->ids.remove(id);
        if (state->changed)
            state->changed();
    };
}

QCoro::Task<void> RecordListHandle::search()
{
    const QPointer<RecordList> grid = grid_;
    if (!grid)
        co_return;
    grid->tellCount_ = true;
    co_await grid->load();
}

RecordList::RecordList(Options options, QWidget* parent) : QWidget(parent), options_(std::move(options))
{
    paging_ = new JsonPagedTableController(
        [loader = options_.loader](PageQuery query) { return recordPage(loader, std::move(query)); }, this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setAlignment(Qt::AlignTop);

    if (options_.searchable) {
        searchField_ = new QLineEdit;
        searchField_->setPlaceholderText(options_.searchHint);
        searchField_->setAccessibleName(options_.searchHint);
        // A long hint is cut to the field's width; it reads whole in the tooltip.
        setPlainToolTip(searchField_, options_.searchHint);
        searchField_->addAction(materialIcon(QStringLiteral("search"), ColorRole::Muted, kSearchIconSize),
                                QLineEdit::LeadingPosition);
        connect(searchField_, &QLineEdit::returnPressed, this, [this] {
            // Enter searches again from page 1 even when the text has not changed.
            const QString text = searchField_->text().trimmed();
            tellCount_ = true;
            if (text == paging_->query().search)
                runDetached(paging_->setPage(1));
            else
                runDetached(paging_->setSearch(text));
        });
        auto* box = new FieldBox(kGridSearchWidth, searchField_, this);
        column->addWidget(box, 0, Qt::AlignLeft);
        column->addSpacing(kGridSearchGap);
    }
    // A load that fails once rows are on screen: what failed and "Try again" above the rows it
    // leaves in place, which asks again for the page that failed.
    failure_ = new ChoiceFailure([this] { runDetached(paging_->load()); }, this);
    column->addWidget(failure_);
    loadSign_ = new LoadSign([this] { runDetached(paging_->load()); });
    column->addSpacing(0);
    auto* progressHolder = new QWidget(this);
    auto* progressRow = new QVBoxLayout(progressHolder);
    progressRow->setContentsMargins(kProgressMargin, kProgressMargin, kProgressMargin, kProgressMargin);
    progressRow->addWidget(loadSign_);
    column->addWidget(progressHolder);
    searchButton_ = options_.searchButton;
    waiting_ = options_.waitText.has_value();
    table_ = new GridTable(options_.headers, waiting_ ? *options_.waitText : options_.emptyText, this);
    column->addWidget(table_);
    if (options_.ticks)
        table_->setSelection(std::set<int>{}, [this](int index, bool on) { setTicked(index, on); },
                             [this](bool on) { setAllTicked(on); });
    // A press steps on from the page last asked for, so Next pressed twice while the
    // first page is on its way asks for the page after it, never the same one again.
    pager_ = new PagerBar(
        [this](int page) {
            const int step = page - pager_->page();
            const int asked = paging_->query().page;
            const int pageSize = std::max(1, paging_->query().pageSize);
            const int last = int(std::max<std::int64_t>(1, (paging_->total() + pageSize - 1) / pageSize));
            goTo(std::clamp(asked + step, 1, last));
        },
        this);
    column->addWidget(pager_);
    if (!options_.paged)
        pager_->hide();

    if (options_.controller)
        options_.controller->grid_ = this;
    // The rows, the pager and the error change when a load ends.
    connect(paging_, &PagedTableControllerBase::changed, this, [this] {
        const bool finished = !paging_->loading();
        // An answer that comes while the list waits again belongs to criteria no longer chosen.
        if (finished && !waiting_)
            error_ = paging_->error().value_or(QString());
        if (searchButton_)
            searchButton_->setBusy(!finished);
        const bool fresh = finished && paging_->rowsVersion() != shownVersion_;
        showState(finished);
        // A search says how many records it found, so that a reader does not meet silence.
        if (finished && tellCount_) {
            tellCount_ = false;
            if (error_.isEmpty())
                tellFound();
        }
        if (fresh && hasRows())
            Q_EMIT rowsShown();
    });
    showState(true);
    if (waiting_)
        return;
    tellCount_ = options_.firstLoadSearched;
    // The first load, at the list's page size.
    runDetached(paging_->setPageSize(options_.pageSize));
}

void RecordList::tellFound()
{
    if (!options_.foundText) {
        sayFound(this, paging_->total());
        return;
    }
    const QString text = options_.foundText(paging_->total());
    if (!text.isEmpty())
        showSnack(this, text);
}

JsonRows RecordList::ticked() const
{
    JsonRows rows;
    if (!hasRows())
        return rows;
    const auto& shown = paging_->rows();
    for (int index : ticked_)
        if (index >= 0 && std::size_t(index) < shown.size())
            rows.push_back(shown[std::size_t(index)]);
    return rows;
}

void RecordList::setTicked(int index, bool on)
{
    if (!options_.ticks || !hasRows() || index < 0 || index >= int(paging_->rows().size()))
        return;
    ticked_.removeAll(index);
    if (on)
        ticked_.append(index);
    table_->setRowSelected(index, on);
    Q_EMIT ticksChanged();
}

void RecordList::setAllTicked(bool on)
{
    if (!options_.ticks)
        return;
    ticked_.clear();
    const int count = hasRows() ? int(paging_->rows().size()) : 0;
    for (int i = 0; on && i < count; ++i)
        ticked_.append(i);
    table_->setSelectedRows({ticked_.cbegin(), ticked_.cend()});
    Q_EMIT ticksChanged();
}

RecordList::~RecordList()
{
    paging_->dispose();
    if (options_.controller && options_.controller->grid_ == this)
        options_.controller->grid_ = nullptr;
}

QProgressBar* RecordList::progressBar() const { return loadSign_->bar(); }

bool RecordList::hasRows() const
{
    return !waiting_ && paging_->rowsVersion() > startedOverAt_;
}

int RecordList::page() const
{
    return hasRows() ? paging_->shownPage() : paging_->query().page;
}

int RecordList::pageSize() const
{
    return hasRows() ? paging_->shownQuery().pageSize : paging_->query().pageSize;
}

QCoro::Task<void> RecordList::setPageSize(int size)
{
    co_await paging_->setPageSize(size);
}

const QString& RecordList::search() const
{
    return hasRows() ? paging_->shownQuery().search : paging_->query().search;
}

QLabel* RecordList::errorLabel() const { return failure_->messageLabel(); }

QPushButton* RecordList::retryButton() const { return failure_->retryButton(); }

std::int64_t RecordList::total() const
{
    return paging_->total();
}

std::optional<JsonRows> RecordList::rows() const
{
    if (!hasRows())
        return std::nullopt;
    return paging_->rows();
}

const Json* RecordList::rowAt(int index) const
{
    if (!hasRows() || index < 0 || index >= int(paging_->rows().size()))
        return nullptr;
    return &paging_->rows()[std::size_t(index)];
}

void RecordList::goTo(int page)
{
    runDetached(paging_->setPage(page));
}

QCoro::Task<void> RecordList::load()
{
    return paging_->load();
}

QCoro::Task<void> RecordList::startOver()
{
    startedOverAt_ = paging_->rowsVersion();
    tellCount_ = true;
    error_.clear();
    if (!ticked_.isEmpty()) {
        ticked_.clear();
        Q_EMIT ticksChanged();
    }
    if (std::exchange(waiting_, false)) {
        table_->setEmptyText(options_.emptyText);
        return paging_->setPageSize(options_.pageSize);
    }
    return paging_->setPage(1);
}

void RecordList::waitAgain()
{
    if (waiting_)
        return;
    waiting_ = true;
    tellCount_ = false;
    error_.clear();
    if (!ticked_.isEmpty()) {
        ticked_.clear();
        Q_EMIT ticksChanged();
    }
    table_->setEmptyText(options_.waitText.value_or(options_.emptyText));
    table_->setRows({});
    shownVersion_ = -1;
    if (searchButton_)
        searchButton_->setBusy(false);
    showState(true);
}

void RecordList::showState(bool withRows)
{
    if (waiting_) {
        // Nothing asked for yet: the text that says what to choose, in place of the rows.
        failure_->clear();
        loadSign_->parentWidget()->hide();
        table_->show();
        pager_->hide();
        return;
    }
    const bool loaded = hasRows();
    // Until rows have arrived, a failure stands in their place with "Try again"; after that it
    // shows above the rows it leaves in place.
    if (loaded && !error_.isEmpty()) {
        if (!failure_->failed() || failure_->messageLabel()->text() != error_)
            failure_->setFailure(error_);
    }
    else
        failure_->clear();
    if (loaded)
        loadSign_->setDone();
    else if (!error_.isEmpty() && !paging_->loading())
        loadSign_->setFailed(error_);
    else
        loadSign_->setLoading();
    loadSign_->parentWidget()->setVisible(!loaded);
    table_->setVisible(loaded);
    // Only new rows are drawn again: a failed load leaves the rows as they are on screen, with
    // their ticks and any cell the page has changed since (a tick of its own, a typed amount).
    if (loaded && withRows && paging_->rowsVersion() != shownVersion_) {
        shownVersion_ = paging_->rowsVersion();
        const bool hadTicks = !ticked_.isEmpty();
        ticked_.clear();
        if (options_.ticks)
            table_->setSelectedRows({});
        if (hadTicks)
            Q_EMIT ticksChanged();
        // A row's cells are made from the record the list keeps when the row is shown or
        // asked for: thousands of records cost the window the rows in sight.
        const int version = shownVersion_;
        table_->setRowSource(int(paging_->rows().size()), [self = QPointer<RecordList>(this), version](int index) {
            if (!self || !self->options_.rowBuilder || self->paging_->rowsVersion() != version
                || index >= int(self->paging_->rows().size()))
                return GridTable::Row{};
            const auto build = self->options_.rowBuilder;
            return build(self->paging_->rows()[std::size_t(index)], index);
        });
    }
    // The pager counts from the page whose rows are on screen: a page that failed to load leaves
    // the rows and the pager as they were, and Next asks for the failed page again.
    if (options_.paged && loaded)
        pager_->setState(page(), pageSize(), paging_->total());
    else if (!loaded)
        pager_->hide();
}

RecordList::Loader RecordList::wholeList(std::function<QCoro::Task<JsonRows>()> rows)
{
    return [rows](QString, int, int) -> QCoro::Task<Json> {
        const auto load = rows;
        co_return zorvane::wholeList(co_await load());
    };
}

RecordList* showOwnList(QWidget* holder, RecordList::Options options, const QString& objectName)
{
    options.searchable = false;
    options.paged = false;
    auto* list = new RecordList(std::move(options));
    list->setObjectName(objectName);
    if (!holder->layout())
        new QVBoxLayout(holder);
    holder->layout()->addWidget(list);
    return list;
}

void showOwnListFor(QWidget* holder, const std::shared_ptr<RecordListHandle>& handle,
                    const std::function<RecordList::Options()>& make, const QString& objectName)
{
    if (RecordList* list = handle->grid()) {
        runDetached(list->startOver());
        return;
    }
    RecordList::Options options = make();
    options.controller = handle;
    showOwnList(holder, std::move(options), objectName);
}

Json wholeList(JsonRows rows)
{
    const auto total = std::int64_t(rows.size());
    Json page = Json::object();
    // Room for both keys first: a key added past the room copies the keys before it, the whole
    // list among them.
    page.get_ref<Json::object_t&>().reserve(2);
    page["items"] = Json::array_t(std::move(rows));
    page["total"] = total;
    return page;
}

// The "id" of a row: a whole number, or text that reads as one. None when it is missing or
// anything else, so that no edit or delete goes to ".../0".
bool ListedRow::isRowOf(const Json& row) const
{
    if (!key.isEmpty())
        return member(row, "id").is_primitive() && !member(row, "id").is_null() && asText(member(row, "id")) == key;
    return recordIdIn(row) == id;
}

std::optional<qint64> recordIdIn(const Json& row)
{
    const Json& id = member(row, "id");
    if (id.is_number_unsigned())
        return id.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<qint64>::max())
                   ? std::optional<qint64>(qint64(id.get<std::uint64_t>()))
                   : std::nullopt;
    if (id.is_number_integer())
        return id.get<qint64>();
    if (id.is_number_float()) {
        const double value = id.get<double>();
        if (std::isfinite(value) && std::trunc(value) == value)
            return truncInt(value);
        return std::nullopt;
    }
    if (id.is_string())
        return intFromText(id.get_ref<const std::string&>());
    return std::nullopt;
}

namespace {

// The record `id` as the list's server now holds it, for a save that must not put back what the
// list showed long ago: looked for on `page` (with the search text the loader carries), then on
// the pages either side, as records added or removed before it move it by a place, pages of
// `pageSize` records. None when it is on none of them.
QCoro::Task<std::optional<Json>> rowNear(RecordList::Loader loader, QString search, int page, qint64 id, int pageSize)
{
    const int pages[] = {page, page - 1, page + 1};
    for (const int at : pages) {
        if (at < 1 || !loader)
            continue;
        const Json answer = co_await loader(search, at, pageSize);
        for (const Json& row : rowsOf(answer)) {
            if (recordIdIn(row) == id)
                co_return row;
        }
    }
    co_return std::nullopt;
}

}  // namespace

const QString kRecordGone = QStringLiteral(
    "This record could not be read again: another user has changed or deleted it. Nothing was saved. "
    "Reload the list and check it before saving again.");

QCoro::Task<std::optional<Json>> rowById(RecordList::Loader loader, QString search, int page, qint64 id, int pageSize,
                                         RecordList::Loader whole)
{
    if (!loader)
        co_return std::nullopt;
    if (std::optional<Json> near = co_await rowNear(loader, search, page, id, pageSize))
        co_return near;
    // A server that pages wrongly (the same rows for every page, a count that never ends) is
    // read no further than the pages its first answer counts, and never past an empty page.
    constexpr int kMostPages = 1000;
    int pages = kMostPages;
    for (int at = 1; at <= pages; ++at) {
        const Json answer = co_await (whole ? whole : loader)(QString(), at, pageSize);
        const JsonRows rows = rowsOf(answer);
        for (const Json& row : rows)
            if (recordIdIn(row) == id)
                co_return row;
        if (at == 1) {
            const Json& total = member(answer, "total");
            if (total.is_number() && pageSize > 0)
                pages = std::min<qint64>(kMostPages, (asInt(total) + pageSize - 1) / pageSize);
        }
        if (rows.empty() || int(rows.size()) < pageSize)
            break;
    }
    co_return std::nullopt;
}

}  // namespace zorvane
