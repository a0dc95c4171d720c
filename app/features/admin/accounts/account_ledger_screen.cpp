#include "features/admin/accounts/account_ledger_screen.h"

#include "core/endpoints/accounts_api.h"
#include "core/models/json_values.h"
#include "features/admin/accounts/accounts_common.h"
#include "shared/admin_ui/row_helpers.h"

#include <coroutine>
#include <memory>

namespace zorvane {

namespace {

constexpr double kNormalWidth = 260;
constexpr double kWideWidth = 400;
constexpr double kBalanceWidth = 170;
constexpr double kSideWidth = 90;
constexpr double kCodeWidth = 130;

const QString kMainTab = QStringLiteral("Main Details");
const QString kSecondaryTab = QStringLiteral("Secondary Details");

// The fixed group ids of the server's chart of accounts whose ledgers carry bank or party
// details.
bool bankGroup(qint64 id) { return id == 18 || id == 29; }
bool partyGroup(qint64 id) { return id == 23 || id == 27; }

// A new ledger's values before anything is typed, in the order the server takes them.
Json ledgerDefaults(const Json& lookups)
{
    const Json& groups = member(lookups, "groups");
    Json values = Json::object();
    values["ledgerName"] = "";
    values["accountGroupId"] = groups.empty() ? Json(nullptr) : member(groups.at(0), "id");
    values["openingBalance"] = 0;
    values["crOrDr"] = "Cr";
    for (const char* key : {"narration", "accountNo", "branchName", "branchCode", "mailingName", "address", "phone",
                            "email", "mobile"})
        values[key] = "";
    values["creditPeriod"] = 0;
    values["creditLimit"] = 0;
    return values;
}

QList<std::pair<qint64, QString>> groupOptions(const Json& lookups)
{
    QList<std::pair<qint64, QString>> options;
    for (const Json& group : member(lookups, "groups"))
        options.append({asInt(member(group, "id")), asText(member(group, "name"))});
    return options;
}

// "Main Details", and the bank or party details the group asks for on "Secondary Details". A
// field another group hides keeps what was typed in it, and is sent as it stands. What the
// school's ledger carries beside the form goes back with it.
QList<FieldSpec> ledgerFields(const Json& values, const Json& lookups)
{
    const Json& chosen = member(values, "accountGroupId");
    const qint64 group = chosen.is_null() ? 0 : asInt(chosen);
    const bool bank = bankGroup(group);
    const bool party = partyGroup(group);
    QList<FieldSpec> fields{
        {.key = "ledgerName", .label = "Name", .width = kNormalWidth, .tab = kMainTab},
        {.key = "accountGroupId", .label = "Group", .kind = FieldKind::Choice, .options = groupOptions(lookups),
         .width = kNormalWidth, .tab = kMainTab},
        {.key = "openingBalance", .label = "Opening Balance", .kind = FieldKind::Number, .width = kBalanceWidth,
         .numeric = true, .tab = kMainTab},
        {.key = "crOrDr", .label = "Cr/Dr", .kind = FieldKind::TextChoice, .width = kSideWidth,
         .texts = {QStringLiteral("Cr"), QStringLiteral("Dr")}, .tab = kMainTab},
        {.key = "narration", .label = "Narration", .width = kWideWidth, .tab = kMainTab},
        {.key = "accountNo", .label = "Account Number", .width = kWideWidth, .tab = kSecondaryTab, .hidden = !bank},
        {.key = "branchName", .label = "Branch Name", .width = kNormalWidth, .tab = kSecondaryTab, .hidden = !bank},
        {.key = "branchCode", .label = "Branch Code", .width = kCodeWidth, .tab = kSecondaryTab, .hidden = !bank},
    };
    const std::pair<const char*, const char*> partyFields[] = {
        {"mailingName", "Mailing Name"}, {"address", "Address"}, {"phone", "Phone"}, {"email", "Email"},
        {"mobile", "Mobile"}};
    for (const auto& [key, label] : partyFields)
        fields.append({.key = key, .label = label, .width = kNormalWidth, .tab = kSecondaryTab, .hidden = !party});
    fields.append({.key = "creditPeriod", .label = "Credit period", .kind = FieldKind::Number, .width = kNormalWidth,
                   .integer = true, .tab = kSecondaryTab, .hidden = !party});
    fields.append({.key = "creditLimit", .label = "Credit Limit", .kind = FieldKind::Number, .width = kNormalWidth,
                   .numeric = true, .tab = kSecondaryTab, .hidden = !party});
    fields.append({.key = "nothingToEnter", .label = "Nothing to enter for this group.", .kind = FieldKind::Note,
                   .tab = kSecondaryTab, .hidden = bank || party});
    for (const char* kept : {"id", "accountGroup", "isDefault"})
        fields.append({.key = kept, .kind = FieldKind::Kept});
    return fields;
}

}  // namespace

RecordScreenConfig accountLedgerConfig()
{
    RecordScreenConfig c;
    c.title = "Account Ledger";
    c.createCardTitle = "Account Ledger Creation";
    c.listCardTitle = "Account Ledger List";
    c.editDialogTitle = "Edit Account Ledger";
    c.savedMessage = "Information added to database successfully.";
    c.updatedMessage = "Information updated successfully.";
    c.deletedMessage = "Deleted";
    c.deleteTitle = "Are you sure to remove the selected record?";
    // The groups a ledger can be put in. Without them the form is not offered.
    const auto shownGroups = std::make_shared<Json>(Json::object());
    c.lookupsLoader = [shownGroups](PageApi api) -> QCoro::Task<Json> {
        Json lookups = co_await groupLookups(api);
        *shownGroups = lookups;
        co_return lookups;
    };
    c.initialValues = [](QWidget*, const Json& lookups) { return ledgerDefaults(lookups); };
    c.createSpecs = ledgerFields;
    c.recordLoader = [](PageApi api, qint64 id) -> QCoro::Task<Json> {
        Json ledger = co_await api->accounts().accountLedger(id);
        co_return ledger;
    };
    // The ledger as the school holds it, over a new ledger's values for what it leaves out.
    c.editValues = [](const Json& ledger, const Json& lookups) {
        Json values = ledgerDefaults(lookups);
        if (ledger.is_object())
            for (const auto& [key, value] : ledger.items())
                values[key] = value;
        return values;
    };
    c.pageLoader = [](PageApi api, QString, int page, int) -> QCoro::Task<Json> {
        Json reply = co_await api->accounts().accountLedgers(page);
        co_return reply;
    };
    c.searchable = false;
    c.numbered = true;
    c.columnHeaders = {"S.No", "Ledger", "Group", "Op. Blnc.", "Cr/Dr", "Action"};
    c.rowCells = [](const Json& row, TableCell action) {
        return std::vector<TableCell>{asText(member(row, "ledgerName")), asText(member(row, "accountGroup")),
                                      accountsMoney(asNum(member(row, "openingBalance"))),
                                      asText(member(row, "crOrDr")), std::move(action)};
    };
    // The school's built-in ledgers cannot be changed here.
    c.rowActions = [](const Json& row) { return !flagOf(row, "isDefault"); };
    c.save = [shownGroups](PageApi api, Json body, std::optional<qint64> id) -> QCoro::Task<void> {
        if (!id) {
            // A new ledger left as the form opened sends only what it cannot do without. An
            // amount typed reads as a real: 0.0 is not the untouched 0.
            const Json untouched = ledgerDefaults(*shownGroups);
            if (formBody(ledgerFields(untouched, *shownGroups), untouched).dump() == body.dump())
                body = Json{{"accountGroupId", member(untouched, "accountGroupId")}, {"crOrDr", "Cr"}};
        }
        co_await api->accounts().saveAccountLedger(body, id.value_or(0));
    };
    c.del = [](PageApi api, qint64 id) -> QCoro::Task<void> { co_await api->accounts().deleteAccountLedger(id); };
    c.rowLabel = [](const Json& row) { return asText(member(row, "ledgerName")); };
    return c;
}

}  // namespace zorvane
