#include "features/admin/accounts/account_group_screen.h"

#include "core/endpoints/accounts_api.h"
#include "core/models/json_values.h"
#include "features/admin/accounts/accounts_common.h"
#include "shared/admin_ui/row_helpers.h"

#include <coroutine>

namespace zorvane {

namespace {

// The form keeps a nature and the gross profit choice by their places in these lists.
const QStringList& grossProfitChoices()
{
    static const QStringList choices{QStringLiteral("No"), QStringLiteral("Yes")};
    return choices;
}

QList<std::pair<qint64, QString>> optionsOf(const QStringList& texts)
{
    QList<std::pair<qint64, QString>> options;
    for (int i = 0; i < texts.size(); ++i)
        options.append({i, texts.at(i)});
    return options;
}

// A text's place in `texts`, the first place when it is none of them.
qint64 placeOf(const QStringList& texts, const QString& text) { return qMax(0, int(texts.indexOf(text))); }

QString textAt(const QStringList& texts, const Json& place)
{
    const qint64 at = asInt(place);
    return texts.value(at >= 0 && at < texts.size() ? int(at) : 0);
}

// The groups a group can be put under: the lookups' "groups", less `without`.
QList<std::pair<qint64, QString>> parentOptions(const Json& lookups, std::optional<qint64> without)
{
    QList<std::pair<qint64, QString>> options;
    for (const Json& group : member(lookups, "groups"))
        if (const qint64 id = asInt(member(group, "id")); id != without)
            options.append({id, asText(member(group, "name"))});
    return options;
}

QList<FieldSpec> groupFields(const Json& values, const Json& lookups, bool editing)
{
    const double wide = editing ? 420 : 280;
    const Json& id = member(values, "id");
    return {
        {.key = "accountGroupName", .label = "GroupName", .width = wide},
        {.key = "nature", .label = "Nature", .kind = FieldKind::Choice, .options = optionsOf(accountNatures()),
         .width = 200, .readOnly = editing, .sentReadOnly = true},
        {.key = "groupUnder", .label = "Under", .kind = FieldKind::Choice,
         .options = parentOptions(lookups, id.is_null() ? std::nullopt : std::optional<qint64>(asInt(id))),
         .width = wide},
        {.key = "affectGrossProfit", .label = "Affect Gross profit", .kind = FieldKind::Choice,
         .options = optionsOf(grossProfitChoices()), .width = 200},
        {.key = "narration", .label = "Narration", .width = 420},
    };
}

}  // namespace

RecordScreenConfig accountGroupConfig()
{
    RecordScreenConfig c;
    c.title = "Account Group";
    c.createCardTitle = "Account Group Creation";
    c.listCardTitle = "Chart of Accounts";
    c.editDialogTitle = "Edit Account Head";
    c.savedMessage = "Information added to database successfully.";
    c.updatedMessage = "Information updated successfully.";
    c.deletedMessage = "Acount Group deleted successfully.";
    c.deleteTitle = "Are you sure to remove selected record?";
    // The groups a new group can be put under. Without them the form is not offered: a group
    // saved meanwhile would go to the top of the chart.
    c.lookupsLoader = groupLookups;
    c.reloadLookups = true;
    c.initialValues = [](QWidget*, const Json& lookups) {
        const Json& groups = member(lookups, "groups");
        return Json{{"accountGroupName", ""},
                    {"nature", 0},
                    {"groupUnder", groups.empty() ? Json() : member(groups.at(0), "id")},
                    {"affectGrossProfit", 0},
                    {"narration", ""}};
    };
    // The nature, the gross profit choice and the parent stay for the next group.
    c.keptOnReset = {"nature", "groupUnder", "affectGrossProfit"};
    c.createSpecs = [](const Json& values, const Json& lookups) { return groupFields(values, lookups, false); };
    c.editSpecs = [](const Json& values, const Json& lookups) { return groupFields(values, lookups, true); };
    c.recordLoader = [](PageApi api, qint64 id) -> QCoro::Task<Json> {
        Json group = co_await api->accounts().accountGroup(id);
        group["id"] = id;
        co_return group;
    };
    c.editValues = [](const Json& group, const Json&) {
        const Json& under = member(group, "groupUnder");
        return Json{{"id", member(group, "id")},
                    {"accountGroupName", asText(member(group, "accountGroupName")).toStdString()},
                    {"nature", placeOf(accountNatures(), asText(member(group, "nature")))},
                    {"groupUnder", under.is_null() ? Json() : Json(asInt(under))},
                    {"affectGrossProfit", placeOf(grossProfitChoices(), asText(member(group, "affectGrossProfit")))},
                    {"narration", asText(member(group, "narration")).toStdString()}};
    };
    // The nature follows the parent the group is put under.
    c.followKey = "groupUnder";
    c.followUp = [](PageApi api, Json values) -> QCoro::Task<Json> {
        const Json& under = member(values, "groupUnder");
        if (under.is_null())
            co_return Json::object();
        const std::optional<QString> nature = co_await api->accounts().groupNature(asInt(under));
        if (!nature || !accountNatures().contains(*nature))
            co_return Json::object();
        co_return Json{{"nature", placeOf(accountNatures(), *nature)}};
    };
    c.pageLoader = [](PageApi api, QString, int page, int) -> QCoro::Task<Json> {
        Json reply = co_await api->accounts().accountGroups(page);
        co_return reply;
    };
    c.searchable = false;
    c.columnHeaders = {"Id", "Group Name", "Under", "Action"};
    c.rowCells = [](const Json& row, TableCell action) {
        return std::vector<TableCell>{QString::number(asInt(member(row, "id"))),
                                      asText(member(row, "accountGroupName")), asText(member(row, "groupUnder")),
                                      action};
    };
    // The school's built-in groups cannot be changed here.
    c.rowActions = [](const Json& row) { return !flagOf(row, "isDefault"); };
    c.save = [](PageApi api, Json body, std::optional<qint64> id) -> QCoro::Task<void> {
        const Json& under = member(body, "groupUnder");
        Json sent = Json::object();
        sent["accountGroupName"] = member(body, "accountGroupName");
        sent["nature"] = textAt(accountNatures(), member(body, "nature")).toStdString();
        sent["groupUnder"] = under.is_null() ? Json() : under;
        sent["affectGrossProfit"] = textAt(grossProfitChoices(), member(body, "affectGrossProfit")).toStdString();
        sent["narration"] = member(body, "narration");
        co_await api->accounts().saveAccountGroup(sent, id.value_or(0));
    };
    c.del = [](PageApi api, qint64 id) -> QCoro::Task<void> { co_await api->accounts().deleteAccountGroup(id); };
    c.rowLabel = [](const Json& row) { return asText(member(row, "accountGroupName")); };
    // The list writes the nature and the gross profit choice as their texts and names the
    // parent group, where the form sends their places and the parent's id.
    c.asListed = [](const Json& sent, const Json& lookups) {
        Json row = sent;
        row["nature"] = textAt(accountNatures(), member(sent, "nature")).toStdString();
        row["affectGrossProfit"] = textAt(grossProfitChoices(), member(sent, "affectGrossProfit")).toStdString();
        row.erase("groupUnder");
        const Json& under = member(sent, "groupUnder");
        for (const auto& [id, name] : parentOptions(lookups, std::nullopt))
            if (!under.is_null() && id == asInt(under))
                row["groupUnder"] = name.toStdString();
        return row;
    };
    // The save builds its own body of the form's five keys.
    c.editKeys = EditKeys::Form;
    return c;
}

}  // namespace zorvane
