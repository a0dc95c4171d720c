#include "features/admin/accounts/account_group_screen.h"

#include "core/endpoints/accounts_api.h"
#include "core/models/account_records.h"
#include "core/models/json_values.h"
#include "core/support/async.h"
#include "features/admin/accounts/accounts_common.h"
#include "shared/admin_ui/row_helpers.h"

#include <coroutine>

namespace zorvane {

namespace {

using R = AccountGroupRecord;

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

// The groups a group can be put under: the lookups' groups, less `without`.
QList<std::pair<qint64, QString>> parentOptions(const Json& lookups, std::optional<qint64> without)
{
    QList<std::pair<qint64, QString>> options = groupChoices(lookups);
    options.removeIf([without](const auto& option) { return option.first == without; });
    return options;
}

QList<FieldSpec> groupFields(const Json& values, const Json& lookups, bool editing)
{
    const double wide = editing ? 420 : 280;
    return {
        {.key = keyOf(&R::accountGroupName), .label = "GroupName", .width = wide},
        {.key = keyOf(&R::nature), .label = "Nature", .kind = FieldKind::Choice, .options = optionsOf(accountNatures()),
         .width = 200, .readOnly = editing},
        {.key = keyOf(&R::groupUnder), .label = "Under", .kind = FieldKind::Choice,
         .options = parentOptions(lookups, readValues<R>(values).id), .width = wide},
        {.key = keyOf(&R::affectGrossProfit), .label = "Affect Gross profit", .kind = FieldKind::Choice,
         .options = optionsOf(grossProfitChoices()), .width = 200},
        {.key = keyOf(&R::narration), .label = "Narration", .width = 420},
    };
}

// The values of a new group's form: at first the first group to put it under; after a save
// the nature, the gross profit choice and the parent of the group before stay for the next.
Json newGroupValues(QWidget* screen, const Json& lookups)
{
    Json values =
        formValues(R{}, {&R::accountGroupName, &R::nature, &R::groupUnder, &R::affectGrossProfit, &R::narration});
    values[keyOf(&R::nature)] = 0;
    values[keyOf(&R::groupUnder)] = firstGroup(lookups);
    values[keyOf(&R::affectGrossProfit)] = 0;
    const auto* shown = qobject_cast<const RecordScreen*>(screen);
    if (const RecordValues before = shown ? shown->values() : RecordValues())
        for (const char* kept : {keyOf(&R::nature), keyOf(&R::groupUnder), keyOf(&R::affectGrossProfit)})
            values[kept] = member(*before, kept);
    return values;
}

// The nature of the group a group is put under, as its place in the natures: what the nature
// field follows; nothing without a parent or for a nature the form does not offer.
QCoro::Task<Json> natureUnder(PageApi api, Json values)
{
    const std::optional<qint64> under = readValues<R>(values).groupUnder;
    if (!under)
        co_return Json::object();
    const std::optional<QString> nature = co_await api->accounts().groupNature(*under);
    if (!nature || !accountNatures().contains(*nature))
        co_return Json::object();
    Json follows = Json::object();
    follows[keyOf(&R::nature)] = placeOf(accountNatures(), *nature);
    co_return follows;
}

// Saves the form's five keys; the form keeps the nature and the gross profit choice by their
// places, the school takes their texts.
QCoro::Task<void> saveGroup(PageApi api, Json body, std::optional<qint64> id)
{
    const R form = readRecord<R>(body);
    Json sent =
        writeMembers(form, {&R::accountGroupName, &R::nature, &R::groupUnder, &R::affectGrossProfit, &R::narration});
    sent[keyOf(&R::nature)] = textAt(accountNatures(), Json(form.nature.toStdString())).toStdString();
    sent[keyOf(&R::affectGrossProfit)] =
        textAt(grossProfitChoices(), Json(form.affectGrossProfit.toStdString())).toStdString();
    co_await api->accounts().saveAccountGroup(sent, id.value_or(0));
}

// A new group as the list shows it: the nature and the gross profit choice as their texts and
// the parent group by its name, where the form sends their places and the parent's id.
Json groupAsListed(const Json& sent, const Json& lookups)
{
    Json row = sent;
    const std::string nature = keyOf(&R::nature);
    const std::string grossProfit = keyOf(&R::affectGrossProfit);
    const std::string parent = keyOf(&R::groupUnder);
    row[nature] = textAt(accountNatures(), member(sent, nature)).toStdString();
    row[grossProfit] = textAt(grossProfitChoices(), member(sent, grossProfit)).toStdString();
    row.erase(parent);
    const Json& under = member(sent, parent);
    if (under.is_null())
        return row;
    for (const auto& [id, name] : groupChoices(lookups))
        if (id == asInt(under)) {
            row[parent] = name.toStdString();
            break;
        }
    return row;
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
    c.initialValues = newGroupValues;
    c.createSpecs = [](const Json& values, const Json& lookups) { return groupFields(values, lookups, false); };
    c.editSpecs = [](const Json& values, const Json& lookups) { return groupFields(values, lookups, true); };
    c.recordLoader = [](PageApi api, qint64 id) -> QCoro::Task<Json> {
        Json group = co_await api->accounts().accountGroup(id);
        R read = readRecord<R>(group);
        read.id = id;
        co_return writeRecord(read);
    };
    c.editValues = [](const Json& row, const Json&) {
        const R group = readRecord<R>(row);
        Json values = formValues(group, {&R::id, &R::accountGroupName, &R::nature, &R::groupUnder,
                                         &R::affectGrossProfit, &R::narration});
        values[keyOf(&R::nature)] = placeOf(accountNatures(), group.nature);
        values[keyOf(&R::groupUnder)] = group.groupUnder ? Json(*group.groupUnder) : Json(nullptr);
        values[keyOf(&R::affectGrossProfit)] = placeOf(grossProfitChoices(), group.affectGrossProfit);
        return values;
    };
    // The form holds the nature and the gross profit choice by their places and the save writes
    // its own body: an edit writes the form's values over the group as read (editedRecord).
    // The nature follows the parent the group is put under.
    c.follow = RecordScreenConfig::Follow{keyOf(&R::groupUnder), natureUnder};
    c.pageLoader = [](PageApi api, QString, int page, int) -> QCoro::Task<Json> {
        Json reply = co_await api->accounts().accountGroups(page);
        co_return reply;
    };
    c.searchable = false;
    c.columnHeaders = {"Id", "Group Name", "Under", "Action"};
    c.rowCells = [](const Json& row, TableCell action) {
        const auto group = readValues<AccountGroupRow>(row);
        return std::vector<TableCell>{QString::number(group.id.value_or(0)), group.accountGroupName, group.groupUnder,
                                      action};
    };
    // The school's built-in groups cannot be changed here.
    c.rowActions = [](const Json& row) { return !readValues<AccountGroupRow>(row).isDefault; };
    c.save = saveGroup;
    c.del = [](PageApi api, qint64 id) -> QCoro::Task<void> { co_await api->accounts().deleteAccountGroup(id); };
    c.rowLabel = [](const Json& row) { return readValues<AccountGroupRow>(row).accountGroupName; };
    c.asListed = groupAsListed;
    // The save builds its own body of the form's five keys.
    c.editKeys = EditKeys::Form;
    return c;
}

QCoro::Task<void> AccountGroupScreen::reloadAfterChange()
{
    // Until the form is there its first load (or "Try again") reads them.
    if (createFields())
        runDetached(loadLookups());
    co_await RecordScreen::reloadAfterChange();
}

}  // namespace zorvane
