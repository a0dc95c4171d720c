#include "core/endpoints/finance_api.h"

#include "core/models/json_values.h"

#include <charconv>
#include <cmath>
#include <string>

namespace zorvane {

namespace {

// a (finite, not negative) in fixed-point notation with the given decimals.
std::string fixedText(double a, int decimals)
{
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed, decimals);
    return std::string(buf, res.ptr);
}

// True when a lies exactly halfway between two neighbouring hundredths. Such a value ends in
// .125, .375, .625 or .875, the only three-decimal halves a double can hold exactly.
bool isHalfHundredth(double a)
{
    const double eighths = (a - std::floor(a)) * 8;
    return eighths == std::floor(eighths) && std::fmod(eighths, 2) == 1;
}

// Drops the last decimal of a fixed-point text, rounding up: "1.125" gives "1.13".
std::string roundUpLastDecimal(std::string text)
{
    text.pop_back();
    for (auto i = static_cast<std::ptrdiff_t>(text.size()) - 1; i >= 0; --i) {
        char& c = text[static_cast<std::size_t>(i)];
        if (c == '.')
            continue;
        if (c != '9') {
            ++c;
            return text;
        }
        c = '0';
    }
    return '1' + text;
}

std::string grouped(const std::string& digits)
{
    std::string out;
    const std::size_t n = digits.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

// The objects of a list: missing or null gives none; anything but a list of objects fails.
const Json& listMember(const Json& object, const char* key)
{
    static const Json empty = Json::array();
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return empty;
    if (!it->is_array())
        throw TypeError(std::string("\"") + key + "\" is not a list");
    for (const Json& element : *it) {
        if (!element.is_object())
            throw TypeError(std::string("an element of \"") + key + "\" is not an object");
    }
    return *it;
}

}  // namespace

// Every operation copies api_ before its first suspension: the group is a temporary that is
// gone by the time the answer arrives.

FinanceApi AdminApi::finance() { return FinanceApi(*this); }

LedgerAccount LedgerAccount::fromJson(const Json& object)
{
    return {asInt(member(object, "id")), asText(member(object, "name")), asText(member(object, "kind")),
            Money::of(member(object, "balance")).value_or(Money())};
}

AccountsSummary AccountsSummary::fromJson(const Json& object)
{
    AccountsSummary summary;
    for (const Json& account : listMember(object, "accounts"))
        summary.accounts.append(LedgerAccount::fromJson(account));
    // A figure the client cannot hold shows as 0, as an unreadable one does.
    const auto amount = [&](const char* key) { return Money::of(member(object, key)).value_or(Money()); };
    summary.cashTotal = amount("cashTotal");
    summary.bankTotal = amount("bankTotal");
    summary.feesCollectedToday = amount("feesCollectedToday");
    summary.feesCollectedMonth = amount("feesCollectedMonth");
    summary.feesCollectedYear = amount("feesCollectedYear");
    return summary;
}

NoticeItem NoticeItem::fromJson(const Json& object)
{
    return {asInt(member(object, "id")),       asText(member(object, "title")),  asText(member(object, "body")),
            asText(member(object, "audience")), asText(member(object, "sentBy")), parseDate(member(object, "sentOn")),
            object};
}

QCoro::Task<AccountsSummary> FinanceApi::accountsSummary()
{
    AdminApi* api = api_;
    co_return AccountsSummary::fromJson(co_await api->getMap("accounts/summary"));
}

QCoro::Task<PagedResult<NoticeItem>> FinanceApi::notices(PageQuery query)
{
    co_return PagedResult<NoticeItem>::fromJson(co_await noticePage(std::move(query)), NoticeItem::fromJson);
}

QCoro::Task<Json> FinanceApi::noticePage(PageQuery query)
{
    AdminApi* api = api_;
    co_return co_await api->getMap("notices", query.toQuery());
}

QCoro::Task<QString> FinanceApi::sendNotice(QString title, QString body, std::optional<qint64> classSectionId)
{
    AdminApi* api = api_;
    Json request{
        {"title", title.trimmed().toStdString()},
        {"body", body.trimmed().toStdString()},
        {"audience", classSectionId ? "class" : "all"},
    };
    if (classSectionId)
        request["classSectionId"] = *classSectionId;
    const Json answer = co_await api->post("notices", std::move(request));
    co_return asText(answer.value("message", Json()));
}

QString money(double x)
{
    if (std::isnan(x))
        return QStringLiteral("NaN");
    const QString sign = x < 0 ? QStringLiteral("-") : QString();
    const double a = std::fabs(x);
    if (std::isinf(a))
        return sign + QStringLiteral("Infinity");

    const bool whole = std::round(a) == a;
    std::string text;
    if (whole)
        text = fixedText(a, 0);
    else if (isHalfHundredth(a))
        text = roundUpLastDecimal(fixedText(a, 3));  // exact in three decimals
    else
        text = fixedText(a, 2);

    const std::size_t dot = text.find('.');
    std::string out = grouped(text.substr(0, dot));
    if (dot != std::string::npos)
        out += text.substr(dot);
    return sign + QString::fromStdString(out);
}

}  // namespace zorvane
