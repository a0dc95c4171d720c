#include "core/models/admin_models.h"

#include "core/models/json_values.h"

#include <cmath>
#include <limits>
#include <string>
#include <variant>

namespace zorvane {

namespace {

// A number as this file reads it: an integer stays an integer and a real stays a real.
struct Num {
    std::variant<std::int64_t, double> value;

    // Truncated toward zero; NaN, the infinities and reals out of range give 0.
    std::int64_t toInt() const
    {
        if (const auto* i = std::get_if<std::int64_t>(&value))
            return *i;
        return truncInt(std::get<double>(value));
    }

    double toDouble() const
    {
        if (const auto* i = std::get_if<std::int64_t>(&value))
            return static_cast<double>(*i);
        return std::get<double>(value);
    }

    // Rounded to the nearest integer, halves away from zero; non-finite and out of range give 0.
    std::int64_t rounded() const
    {
        if (const auto* i = std::get_if<std::int64_t>(&value))
            return *i;
        return truncInt(std::round(std::get<double>(value)));
    }
};

// Numbers unchanged; anything else read from its text form as an integer literal (decimal or
// "0x" hex) or else a decimal literal ("12.5", "NaN", "Infinity"). Unreadable, null included,
// gives the integer 0. Unlike asInt, the text "12.5" reads as 12.5.
Num readNum(const Json& v)
{
    switch (v.type()) {
    case Json::value_t::number_integer:
        return {v.get<std::int64_t>()};
    case Json::value_t::number_unsigned: {
        const auto u = v.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return {static_cast<std::int64_t>(u)};
        return {static_cast<double>(u)};
    }
    case Json::value_t::number_float:
        return {v.get<double>()};
    default:
        break;
    }
    const std::string text = v.is_string() ? v.get_ref<const std::string&>() : textForm(v);
    if (const auto i = intFromText(text))
        return {*i};
    if (const auto d = realFromText(text))
        return {*d};
    return {std::int64_t{0}};
}

// "dd/MM/yyyy" of the day the value names, as written whatever its offset; "" when
// unreadable.
QString readDate(const Json& v)
{
    const auto date = writtenDay(v);
    return date ? dmy(*date) : QString();
}

// The member's text form; "" when it is absent or null.
QString textOrEmpty(const Json& object, const char* key)
{
    return asText(member(object, key));
}

// A list element kept as text: a text unchanged, null as "", anything else its text form.
QString elementText(const Json& element)
{
    return asText(element);
}

void requireObject(const Json& value, const char* what)
{
    if (!value.is_object())
        throw TypeError(std::string(what) + " is not an object");
}

// A list member: absent or null gives an empty list, another kind than a list fails.
const Json& listMember(const Json& object, const char* key)
{
    static const Json empty = Json::array();
    const Json& value = member(object, key);
    if (value.is_null())
        return empty;
    if (!value.is_array())
        throw TypeError(std::string("\"") + key + "\" is not a list");
    return value;
}

const Json& objectElement(const Json& element, const char* key)
{
    if (!element.is_object())
        throw TypeError(std::string("an element of \"") + key + "\" is not an object");
    return element;
}

AdminCampus campusFromJson(const Json& object)
{
    return AdminCampus{readNum(member(object, "id")).toInt(), textOrEmpty(object, "name")};
}

// How one list builds a line's subtitle or trailing text from the line.
using LinePart = QString (*)(const Json& line);

QList<DashboardRow> dashboardRows(const Json& object, const char* key, LinePart subtitle, LinePart trailing)
{
    QList<DashboardRow> rows;
    for (const auto& element : listMember(object, key)) {
        const Json& line = objectElement(element, key);
        rows.append(DashboardRow{textOrEmpty(line, "name"), subtitle(line), trailing(line)});
    }
    return rows;
}

QString admissionSubtitle(const Json& line)
{
    return (textOrEmpty(line, "registrationNo") + QStringLiteral(" - ") + textOrEmpty(line, "className")
            + u' ' + textOrEmpty(line, "sectionName"))
        .trimmed();
}

QString admissionTrailing(const Json& line)
{
    return readDate(member(line, "admissionDate"));
}

QString receiptSubtitle(const Json& line)
{
    return textOrEmpty(line, "registrationNo") + QStringLiteral(" - ") + textOrEmpty(line, "method");
}

QString receiptTrailing(const Json& line)
{
    return QString::number(readNum(member(line, "amount")).rounded());
}

QString birthdaySubtitle(const Json& line)
{
    return (textOrEmpty(line, "className") + u' ' + textOrEmpty(line, "sectionName")).trimmed();
}

QString noTrailing(const Json&)
{
    return {};
}

}  // namespace

AdminMenuNode AdminMenuNode::fromJson(const Json& object)
{
    requireObject(object, "a menu node");
    AdminMenuNode node;
    node.text = textOrEmpty(object, "text").trimmed();
    node.controller = textOrEmpty(object, "controller");
    node.action = textOrEmpty(object, "action");
    node.icon = textOrEmpty(object, "icon");
    for (const auto& child : listMember(object, "children"))
        node.children.append(fromJson(objectElement(child, "children")));
    return node;
}

AdminMe AdminMe::fromJson(const Json& object)
{
    requireObject(object, "the signed-in user");
    AdminMe me;
    me.fullName = textOrEmpty(object, "fullName");
    me.role = textOrEmpty(object, "role");
    for (const auto& permission : listMember(object, "permissions"))
        me.permissions.append(elementText(permission));
    for (const auto& id : listMember(object, "campusIds"))
        me.campusIds.append(readNum(id).toInt());
    for (const auto& campus : listMember(object, "campuses"))
        me.campuses.append(campusFromJson(objectElement(campus, "campuses")));
    for (const auto& node : listMember(object, "menu"))
        me.menu.append(AdminMenuNode::fromJson(objectElement(node, "menu")));
    listMember(object, "roles");  // must be a list when present; its elements are not kept
    return me;
}

bool AdminMe::can(const QSet<QString>& permissionNames) const
{
    if (permissionNames.isEmpty())
        return true;
    for (const QString& permission : permissions) {
        if (permissionNames.contains(permission))
            return true;
    }
    return false;
}

DashboardStats DashboardStats::fromJson(const Json& object)
{
    requireObject(object, "the dashboard");
    const auto num = [&](const char* key) { return readNum(member(object, key)); };
    // An amount the client cannot hold counts as 0, as a figure that is no number does.
    const auto money = [&](const char* key) { return Money::fromAmount(num(key).toDouble()).value_or(Money()); };
    DashboardStats s;
    s.students = num("students").toInt();
    s.attendanceMarkedToday = num("attendanceMarkedToday").toInt();
    s.presentToday = num("presentToday").toInt();
    s.feesDue = money("feesDue");
    s.collectedThisMonth = money("collectedThisMonth");
    if (const auto asOf = parseDate(member(object, "asOf")))
        s.asOf = asOf->toLocalTime();
    s.employees = num("employees").toInt();
    s.parents = num("parents").toInt();
    s.newAdmissions = num("newAdmissions").toInt();
    s.staffMarkedToday = num("staffMarkedToday").toInt();
    s.staffPresentToday = num("staffPresentToday").toInt();
    s.staffAbsentToday = num("staffAbsentToday").toInt();
    s.invoicedThisMonth = money("invoicedThisMonth");
    s.collectionRate = num("collectionRate").toDouble();
    s.recentAdmissions = dashboardRows(object, "recentAdmissions", admissionSubtitle, admissionTrailing);
    s.recentReceipts = dashboardRows(object, "recentReceipts", receiptSubtitle, receiptTrailing);
    s.birthdays = dashboardRows(object, "birthdays", birthdaySubtitle, noTrailing);

    const Json& feeTrend = member(object, "feeTrend");
    if (!feeTrend.is_null()) {
        if (!feeTrend.is_object())
            throw TypeError("\"feeTrend\" is not an object");
        for (const auto& label : listMember(feeTrend, "labels"))
            s.feeTrendLabels.append(elementText(label));
        for (const auto& value : listMember(feeTrend, "data"))
            s.feeTrendData.append(readNum(value).toDouble());
    }
    return s;
}

}  // namespace zorvane
