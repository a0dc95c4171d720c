#include "features/admin/accounts/account_ledger_screen.h"

#include "core/endpoints/accounts_api.h"
#include "core/models/account_records.h"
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

// A new ledger's values before anything is typed, in the order the server takes them: texts
// empty, the amounts 0, the first group, "Cr".
Json ledgerDefaults(const Json& lookups)
{
    using R = AccountLedgerRecord;
    R fresh;
    fresh.crOrDr = QStringLiteral("Cr");
    Json values = formValues(fresh, {&R::ledgerName, &R::accountGroupId, &R::openingBalance, &R::crOrDr, &R::narration,
                                     &R::accountNo, &R::branchName, &R::branchCode, &R::mailingName, &R::address,
                                     &R::phone, &R::email, &R::mobile, &R::creditPeriod, &R::creditLimit});
    values[keyOf(&R::accountGroupId)] = firstGroup(lookups);
    for (QString R::*amount : {&R::openingBalance, &R::creditPeriod, &R::creditLimit})
        values[keyOf(amount)] = 0;
    return values;
}

// "Main Details", and the bank or party details the group asks for on "Secondary Details". A
// field another group hides keeps what was typed in it, and is sent as it stands. What the
// school's ledger carries beside the form goes back with it.
QList<FieldSpec> ledgerFields(const Json& values, const Json& lookups)
{
    using R = AccountLedgerRecord;
    const qint64 group = readValues<R>(values).accountGroupId.value_or(0);
    const bool bank = bankGroup(group);
    const bool party = partyGroup(group);
    QList<FieldSpec> fields{
        {.key = keyOf(&R::ledgerName), .label = "Name", .width = kNormalWidth, .tab = kMainTab},
        {.key = keyOf(&R::accountGroupId), .label = "Group", .kind = FieldKind::Choice, .options = groupChoices(lookups),
         .width = kNormalWidth, .tab = kMainTab},
        {.key = keyOf(&R::openingBalance), .label = "Opening Balance", .kind = FieldKind::Number,
         .width = kBalanceWidth, .numeric = true, .tab = kMainTab},
        {.key = keyOf(&R::crOrDr), .label = "Cr/Dr", .kind = FieldKind::TextChoice, .width = kSideWidth,
         .texts = {QStringLiteral("Cr"), QStringLiteral("Dr")}, .tab = kMainTab},
        {.key = keyOf(&R::narration), .label = "Narration", .width = kWideWidth, .tab = kMainTab},
        {.key = keyOf(&R::accountNo), .label = "Account Number", .width = kWideWidth, .tab = kSecondaryTab,
         .hidden = !bank},
        {.key = keyOf(&R::branchName), .label = "Branch Name", .width = kNormalWidth, .tab = kSecondaryTab,
         .hidden = !bank},
        {.key = keyOf(&R::branchCode), .label = "Branch Code", .width = kCodeWidth, .tab = kSecondaryTab,
         .hidden = !bank},
    };
    const std::pair<QString R::*, const char*> partyFields[] = {
        {&R::mailingName, "Mailing Name"}, {&R::address, "Address"}, {&R::phone, "Phone"}, {&R::email, "Email"},
        {&R::mobile, "Mobile"}};
    for (const auto& [detail, label] : partyFields)
        fields.append({.key = keyOf(detail), .label = label, .width = kNormalWidth, .tab = kSecondaryTab,
                       .hidden = !party});
    fields.append({.key = keyOf(&R::creditPeriod), .label = "Credit period", .kind = FieldKind::Number,
                   .width = kNormalWidth, .integer = true, .tab = kSecondaryTab, .hidden = !party});
    fields.append({.key = keyOf(&R::creditLimit), .label = "Credit Limit", .kind = FieldKind::Number,
                   .width = kNormalWidth, .numeric = true, .tab = kSecondaryTab, .hidden = !party});
    fields.append({.key = "nothingToEnter", .label = "Nothing to enter for this group.", .kind = FieldKind::Note,
                   .tab = kSecondaryTab, .hidden = bank || party});
    for (const char* kept : {keyOf(&R::id), keyOf(&R::accountGroup), keyOf(&R::isDefault)})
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
    using R = AccountLedgerRecord;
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
    // The ledger as the school holds it (every key, as loaded), over a new ledger's values for
    // what it leaves out: the form edits the record's own values, so an edit writes them over
    // the ledger as read (editedRecord).
    c.editValues = [](const Json& ledger, const Json& lookups) {
        Json values = ledgerDefaults(lookups);
        if (ledger.is_object())
            values.update(ledger);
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
        const R ledger = readValues<R>(row);
        return std::vector<TableCell>{ledger.ledgerName, ledger.accountGroup,
                                      accountsMoney(realFromText(ledger.openingBalance.toStdString()).value_or(0.0)),
                                      ledger.crOrDr, std::move(action)};
    };
    // The school's built-in ledgers cannot be changed here.
    c.rowActions = [](const Json& row) { return !readValues<R>(row).isDefault; };
    c.save = [shownGroups](PageApi api, Json body, std::optional<qint64> id) -> QCoro::Task<void> {
        if (!id) {
            // A new ledger left as the form opened sends only what it cannot do without. An
            // amount typed reads as a real: 0.0 is not the untouched 0.
            const Json untouched = ledgerDefaults(*shownGroups);
            if (formBody(ledgerFields(untouched, *shownGroups), untouched).dump() == body.dump())
                body = writeMembers(readRecord<R>(untouched), {&R::accountGroupId, &R::crOrDr});
        }
        co_await api->accounts().saveAccountLedger(body, id.value_or(0));
    };
    c.del = [](PageApi api, qint64 id) -> QCoro::Task<void> { co_await api->accounts().deleteAccountLedger(id); };
    c.rowLabel = [](const Json& row) { return readValues<R>(row).ledgerName; };
    return c;
}

}  // namespace zorvane
