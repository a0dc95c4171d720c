/*
 * Turns bookkeeping calls into requests through AdminApi and reads the replies into models. An
 * operation builds a path with its query or body, then either hands back the facade's task
 * directly or, where the reply must be read first, awaits it in a coroutine. Those coroutines copy
 * api_ before they suspend, because the AccountsApi value may be gone when the reply arrives.
 * Saves go through saveAt, which picks the method from the id, and choice lists go through
 * choicesAt. The fromJson functions read replies, and the voucher toJson functions build bodies.
 */
#include "core/endpoints/accounts_api.h"

#include "core/endpoints/path_segment.h"

#include "core/models/json_values.h"
#include "core/endpoints/admin_api.h"
#include "core/endpoints/endpoint_calls.h"

#include <algorithm>

namespace zorvane {

using endpoints::messageOf;
using endpoints::rowsAt;

namespace {

constexpr auto kPageSize = "15";

QString voucherPath(VoucherKind kind)
{
    return "accounts/" + kind.path();
}

// The calendar day of an ISO-8601 value, as written whatever its offset; none for null and
// unreadable values.
std::optional<QDate> accountsDate(const Json& value)
{
    return writtenDay(value);
}

// An id of 0 means no ledger, so it becomes none here, and the toJson functions write none back as
// 0. An id of 7 passes both ways unchanged.
std::optional<qint64> ledgerOf(const Json& value)
{
    const qint64 id = asInt(value);
    return id == 0 ? std::nullopt : std::optional<qint64>(id);
}

// An absent date becomes an explicit JSON null, so its key is still present in the body.
Json dateOrNull(const std::optional<QDate>& date)
{
    return date ? Json(ymd(*date).toStdString()) : Json();
}

std::string trimmed(const QString& text)
{
    return text.trimmed().toStdString();
}

// A new record (id below 1) is POSTed to the collection, an existing one PUT to its path.
QCoro::Task<Json> saveAt(AdminApi* api, QString path, Json body, qint64 id)
{
    // Path and body are by-value parameters, so they live in the coroutine frame and callers may
    // pass temporaries. Ids 0 and -1 post; 1 is the first id that puts.
    if (id < 1)
        co_return co_await api->post(std::move(path), std::move(body));
    co_return co_await api->put(withId(path, id), std::move(body));
}

// Uses its own copies of the pointer, path and query and no AccountsApi member, so groupLookup and
// budgetTargets can return its task without being coroutines themselves.
QCoro::Task<ChoiceMap> choicesAt(AdminApi* api, QString path, std::optional<QueryMap> query = std::nullopt)
{
    const Json answer = co_await api->getMap(std::move(path), std::move(query));
    co_return ChoiceMap::fromRows(rowsOf(answer));
}

QueryMap pageQuery(int page)
{
    return {{"page", QString::number(page)}, {"pageSize", kPageSize}};
}

}  // namespace

// VoucherKind

const std::array<VoucherKind, 4>& VoucherKind::values()
{
    // Same order as the enum, so values()[kind.index()] gives the kind back; a new kind must be
    // added in the same place in both.
    static const std::array<VoucherKind, 4> all{payment, receipt, journal, expense};
    return all;
}

QString VoucherKind::path() const
{
    switch (value_) {
    case payment:
        return QStringLiteral("payment");
    case receipt:
        return QStringLiteral("receipt");
    case journal:
        return QStringLiteral("journal");
    case expense:
        return QStringLiteral("expense");
    }
    // Reached only when value_ is none of the four enumerators. Without a default case, a compiler
    // that checks enum switches can point out a kind that was added without a path.
    return {};
}

QString VoucherKind::title() const
{
    switch (value_) {
    case payment:
        return QStringLiteral("Payment Voucher");
    case receipt:
        return QStringLiteral("Receipt Voucher");
    case journal:
        return QStringLiteral("Journal Voucher");
    case expense:
        return QStringLiteral("Expense Voucher");
    }
    return {};
}

QString VoucherKind::registerTitle() const
{
    switch (value_) {
    case payment:
        return QStringLiteral("Payment Register");
    case receipt:
        return QStringLiteral("Receipt Register");
    case journal:
        return QStringLiteral("Journal Register");
    case expense:
        return QStringLiteral("Expense Register");
    }
    return {};
}

// ChoiceMap

ChoiceMap ChoiceMap::fromRows(const JsonRows& rows)
{
    ChoiceMap map;
    // Going through set instead of appending keeps the ids unique: rows (5, "A"), (8, "B"), (5,
    // "C") give 5 with "C", then 8 with "B".
    for (const Json& row : rows)
        map.set(asInt(member(row, "id")), asText(member(row, "name")));
    return map;
}

void ChoiceMap::set(qint64 id, const QString& name)
{
    // A linear search over a vector keeps the entries in the order of their first insertion, which
    // a map sorted by id would lose.
    const auto it = std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.first == id; });
    if (it != entries_.end())
        it->second = name;
    else
        entries_.emplace_back(id, name);
}

bool ChoiceMap::contains(qint64 id) const
{
    return std::any_of(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.first == id; });
}

QString ChoiceMap::value(qint64 id, const QString& fallback) const
{
    // An id stored with an empty name gives that empty name, not the fallback, which is for ids
    // that are not in the list.
    const auto it = std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.first == id; });
    return it != entries_.end() ? it->second : fallback;
}

// Models

VoucherLine VoucherLine::fromJson(const Json& object)
{
    VoucherLine line;
    line.id = asInt(member(object, "id"));
    line.ledgerId = ledgerOf(member(object, "ledgerId"));
    // Where Money::of gives none, the line takes a default Money, so it still loads.
    line.amount = Money::of(member(object, "amount")).value_or(Money());
    line.debit = Money::of(member(object, "debit")).value_or(Money());
    line.credit = Money::of(member(object, "credit")).value_or(Money());
    return line;
}

Json VoucherLine::toJson() const
{
    return Json{
        {"id", id},
        {"ledgerId", ledgerId.value_or(0)},
        {"amount", amount.json()},
        {"debit", debit.json()},
        {"credit", credit.json()},
    };
}

VoucherForm VoucherForm::fromJson(const Json& object)
{
    VoucherForm form;
    form.id = asInt(member(object, "id"));
    form.voucherNo = asText(member(object, "voucherNo"));
    form.voucherDate = accountsDate(member(object, "voucherDate"));
    form.chequeDate = accountsDate(member(object, "chequeDate"));
    form.chequeNo = asText(member(object, "chequeNo"));
    form.narration = asText(member(object, "narration"));
    form.ledgerId = ledgerOf(member(object, "ledgerId"));
    for (const Json& line : rowsOf(object, "lines"))
        form.lines.append(VoucherLine::fromJson(line));
    return form;
}

Json VoucherForm::toJson(bool cash) const
{
    // Starts as an explicit array, so that a voucher without lines sends [] and not null.
    Json lineList = Json::array();
    for (const VoucherLine& line : lines)
        lineList.push_back(line.toJson());
    return Json{
        {"id", id},
        {"voucherNo", trimmed(voucherNo)},
        {"voucherDate", dateOrNull(voucherDate)},
        {"chequeDate", cash ? Json() : dateOrNull(chequeDate)},
        {"chequeNo", cash ? std::string() : trimmed(chequeNo)},
        {"narration", trimmed(narration)},
        {"ledgerId", ledgerId.value_or(0)},
        {"lines", std::move(lineList)},
    };
}

AccountLookups AccountLookups::fromJson(const Json& object)
{
    AccountLookups lookups;
    lookups.bankCash = ChoiceMap::fromRows(rowsOf(object, "bankCash"));
    lookups.ledgers = ChoiceMap::fromRows(rowsOf(object, "ledgers"));
    lookups.banks = ChoiceMap::fromRows(rowsOf(object, "banks"));
    lookups.cashLedgerId = asInt(member(object, "cashLedgerId"));
    return lookups;
}

namespace {

// Appends the node and then, by recursion, its children, so the lines come out depth first. Links
// are indexes into chart.lines, since the vector may move its elements as it grows. For A with
// children B and C, followed by D, the lines are A 0, B 1, C 2, D 3; top is {0, 3}, A's children
// are {1, 2}, and C has parent 0, row 1 and depth 1.
void addChartLine(ChartOfAccounts& chart, const Json& node, int parent, int depth)
{
    // The index this line gets once it is pushed, so nothing else may be appended to chart.lines
    // before that push.
    const int at = int(chart.lines.size());
    ChartOfAccounts::Line line;
    line.id = asText(member(node, "id"));
    line.name = asText(member(node, "accountGroupName"));
    line.side = asText(member(node, "crDr"));
    line.agp = asText(member(node, "affectGrossProfit"));
    line.parent = parent;
    line.depth = depth;
    // For a nested line this reference points into an element of chart.lines. It must not be used
    // after the push_back on chart.lines below, which may reallocate and leave it dangling.
    std::vector<int>& siblings = parent < 0 ? chart.top : chart.lines[std::size_t(parent)].children;
    // Taken before the line joins its siblings, so the first one gets row 0.
    line.row = int(siblings.size());
    siblings.push_back(at);
    chart.lines.push_back(std::move(line));
    for (const Json& child : member(node, "children"))
        if (child.is_object())
            addChartLine(chart, child, at, depth + 1);
}

}  // namespace

ChartOfAccounts ChartOfAccounts::fromJson(const Json& answer)
{
    ChartOfAccounts chart;
    for (const Json& top : rowsOf(answer))
        addChartLine(chart, top, -1, 0);
    return chart;
}

BankPostings BankPostings::fromJson(const Json& answer)
{
    BankPostings postings;
    postings.rows = rowsOf(answer);
    // Otherwise the default empty object stays, so totals is an object whatever the reply held.
    if (const Json& totals = member(answer, "totals"); totals.is_object())
        postings.totals = totals;
    return postings;
}

// AccountsApi

AccountsApi AdminApi::accounts()
{
    // The returned value only points at this facade, which must outlive it and the requests
    // started through it.
    return AccountsApi(*this);
}

QCoro::Task<ChartOfAccounts> AccountsApi::chartOfAccounts()
{
    AdminApi* api = api_;
    // Taken apart beside the window: a school's chart may hold thousands of ledgers.
    co_return co_await api->getMapRead<ChartOfAccounts>(QStringLiteral("accounts/chart"), &ChartOfAccounts::fromJson);
}

QCoro::Task<Json> AccountsApi::accountGroups(int page)
{
    // Nothing is awaited here, so this is a plain function: api_ is read before it returns, and
    // the caller awaits the facade's own task.
    return api_->getMap("accounts/groups", pageQuery(page));
}

QCoro::Task<Json> AccountsApi::accountGroup(qint64 id)
{
    return api_->getMap(withId("accounts/groups", id));
}

QCoro::Task<ChoiceMap> AccountsApi::groupLookup()
{
    return choicesAt(api_, "accounts/lookups/groups");
}

QCoro::Task<std::optional<QString>> AccountsApi::groupNature(qint64 groupId)
{
    AdminApi* api = api_;
    QueryMap query{{"groupId", QString::number(groupId)}};
    const Json answer = co_await api->getMap("accounts/groups/nature", std::move(query));
    const Json& nature = member(answer, "nature");
    // Null is kept apart from empty text: "" comes back as a value, null as none.
    if (nature.is_null())
        co_return std::nullopt;
    co_return asText(nature);
}

QCoro::Task<void> AccountsApi::saveAccountGroup(Json body, qint64 id)
{
    AdminApi* api = api_;
    // Awaited so that a failure reaches the caller; the content of the reply is dropped.
    co_await saveAt(api, "accounts/groups", std::move(body), id);
}

QCoro::Task<void> AccountsApi::deleteAccountGroup(qint64 id)
{
    return api_->del(withId("accounts/groups", id));
}

QCoro::Task<Json> AccountsApi::accountLedgers(int page)
{
    return api_->getMap("accounts/ledgers", pageQuery(page));
}

QCoro::Task<Json> AccountsApi::accountLedger(qint64 id)
{
    return api_->getMap(withId("accounts/ledgers", id));
}

QCoro::Task<void> AccountsApi::saveAccountLedger(Json body, qint64 id)
{
    AdminApi* api = api_;
    co_await saveAt(api, "accounts/ledgers", std::move(body), id);
}

QCoro::Task<void> AccountsApi::deleteAccountLedger(qint64 id)
{
    return api_->del(withId("accounts/ledgers", id));
}

QCoro::Task<AccountLookups> AccountsApi::accountLookups()
{
    AdminApi* api = api_;
    const Json answer = co_await api->getMap("accounts/lookups");
    co_return AccountLookups::fromJson(answer);
}

QCoro::Task<Json> AccountsApi::voucherRegister(VoucherKind kind, std::optional<QDate> fromDate, qint64 ledgerId, int page,
                                               std::optional<QDate> toDate, QString voucherNo)
{
    QueryMap query;
    if (fromDate)
        query.set("fromDate", ymd(*fromDate));
    if (toDate)
        query.set("toDate", ymd(*toDate));
    query.set("ledgerId", QString::number(ledgerId));
    // Blankness is tested after trimming, so a field of spaces adds no filter. With no dates,
    // ledger 0, page 2 and " 12 ", the query is ledgerId 0, voucherNo 12, page 2, pageSize 15.
    const QString number = voucherNo.trimmed();
    if (!number.isEmpty())
        query.set("voucherNo", number);
    query.set("page", QString::number(page));
    query.set("pageSize", kPageSize);
    return api_->getMap(voucherPath(kind) + "/register", std::move(query));
}

QCoro::Task<VoucherForm> AccountsApi::voucher(VoucherKind kind, qint64 id)
{
    AdminApi* api = api_;
    const Json answer = co_await api->getMap(withId(voucherPath(kind), id));
    // VoucherForm holds only the keys it reads; a caller that needs all of them uses
    // voucherRecord.
    co_return VoucherForm::fromJson(answer);
}

QCoro::Task<Json> AccountsApi::voucherRecord(VoucherKind kind, qint64 id)
{
    return api_->getMap(withId(voucherPath(kind), id));
}

QCoro::Task<QString> AccountsApi::saveVoucher(VoucherKind kind, Json body, qint64 id)
{
    AdminApi* api = api_;
    const Json answer = co_await saveAt(api, voucherPath(kind), std::move(body), id);
    co_return messageOf(answer);
}

QCoro::Task<QString> AccountsApi::saveVoucher(VoucherKind kind, VoucherForm form, bool cash)
{
    AdminApi* api = api_;
    // The form's own id decides the method: 0 posts a new voucher, 42 puts to the path of voucher
    // 42.
    const Json answer = co_await saveAt(api, voucherPath(kind), form.toJson(cash), form.id);
    co_return messageOf(answer);
}

QCoro::Task<void> AccountsApi::deleteVoucher(VoucherKind kind, qint64 id)
{
    return api_->del(withId(voucherPath(kind), id));
}

QCoro::Task<void> AccountsApi::deleteVoucherLine(VoucherKind kind, qint64 lineId)
{
    // The path carries no voucher id, so lineId must be the id of a VoucherLine, not of its
    // voucher.
    return api_->del(withId(voucherPath(kind) + "/lines", lineId));
}

QCoro::Task<BankPostings> AccountsApi::bankReconciliation(qint64 bankAccount, QDate dateFrom, QString status,
                                                          QDate dateTo)
{
    AdminApi* api = api_;
    // All four keys go into the query, an empty status included. In the parameter list the status
    // stands between the two dates.
    co_return co_await api->getMapRead<BankPostings>(QStringLiteral("accounts/bank-reconciliation"), &BankPostings::fromJson,
                                                     QueryMap{{"bankAccount", QString::number(bankAccount)},
                                                              {"status", status},
                                                              {"dateFrom", ymd(dateFrom)},
                                                              {"dateTo", ymd(dateTo)}});
}

QCoro::Task<QString> AccountsApi::saveBankReconciliation(Json items)
{
    AdminApi* api = api_;
    Json body{{"items", std::move(items)}};
    const Json answer = co_await api->post("accounts/bank-reconciliation", std::move(body));
    co_return messageOf(answer);
}

QCoro::Task<Json> AccountsApi::budgets(BudgetQuery query)
{
    QueryMap keys;
    // The name is tested after trimming, the type as given: a name of " " is left out, while a
    // type of " " is set.
    const QString name = query.name.trimmed();
    if (!name.isEmpty())
        keys.set("name", name);
    if (!query.type.isEmpty())
        keys.set("type", query.type);
    // The page size comes from the query and not from kPageSize, so a caller can ask for a longer
    // list in one request.
    keys.set("page", QString::number(query.page));
    keys.set("pageSize", QString::number(query.pageSize));
    return api_->getMap("budgets", std::move(keys));
}

QCoro::Task<Json> AccountsApi::budget(qint64 id)
{
    return api_->getMap(withId("budgets", id));
}

QCoro::Task<ChoiceMap> AccountsApi::budgetTargets(QString type)
{
    return choicesAt(api_, "budgets/targets", QueryMap{{"type", type}});
}

QCoro::Task<QString> AccountsApi::saveBudget(Json body, qint64 id)
{
    AdminApi* api = api_;
    const Json answer = co_await saveAt(api, "budgets", std::move(body), id);
    co_return messageOf(answer);
}

QCoro::Task<void> AccountsApi::deleteBudget(qint64 id)
{
    return api_->del(withId("budgets", id));
}

QCoro::Task<void> AccountsApi::deleteBudgetLine(qint64 lineId)
{
    // As with voucher lines, the id is that of the line alone; the budget it belongs to is not
    // named.
    return api_->del(withId("budgets/lines", lineId));
}

QCoro::Task<JsonRows> AccountsApi::budgetVariance(qint64 id)
{
    // The suffix follows the id, so the path names the variance of one budget, whereas in
    // "budgets/lines" the id comes last.
    return rowsAt(api_, withId("budgets", id) + "/variance");
}

}  // namespace zorvane
