/*
 * Ties the server's keys to the members of the account group and ledger records, one table per
 * record type. Each table is built on the first call of its fields() and lives until the program
 * ends, so the returned reference stays valid.
 */
#include "core/models/account_records.h"

namespace zorvane {

// The loaded member has no entry here or in the other tables, as it does not stand for a single
// server key.
const std::vector<RecordField<AccountGroupRecord>>& AccountGroupRecord::fields()
{
    using R = AccountGroupRecord;
    static const std::vector<RecordField<R>> table{
        {"id", &R::id},
        {"accountGroupName", &R::accountGroupName},
        {"nature", &R::nature},
        {"groupUnder", &R::groupUnder},
        {"affectGrossProfit", &R::affectGrossProfit},
        {"narration", &R::narration},
    };
    return table;
}

// The key groupUnder fills a text here, the parent's name, but a numeric id in AccountGroupRecord,
// so the two tables are not interchangeable.
const std::vector<RecordField<AccountGroupRow>>& AccountGroupRow::fields()
{
    using R = AccountGroupRow;
    static const std::vector<RecordField<R>> table{
        {"id", &R::id},
        {"accountGroupName", &R::accountGroupName},
        {"groupUnder", &R::groupUnder},
        {"isDefault", &R::isDefault},
    };
    return table;
}

const std::vector<RecordField<AccountGroupChoice>>& AccountGroupChoice::fields()
{
    using R = AccountGroupChoice;
    static const std::vector<RecordField<R>> table{
        {"id", &R::id},
        {"name", &R::name},
    };
    return table;
}

// The group appears twice, as accountGroupId and as its name in accountGroup.
const std::vector<RecordField<AccountLedgerRecord>>& AccountLedgerRecord::fields()
{
    using R = AccountLedgerRecord;
    static const std::vector<RecordField<R>> table{
        {"id", &R::id},
        {"ledgerName", &R::ledgerName},
        {"accountGroupId", &R::accountGroupId},
        {"accountGroup", &R::accountGroup},
        {"openingBalance", &R::openingBalance},
        {"crOrDr", &R::crOrDr},
        {"narration", &R::narration},
        {"accountNo", &R::accountNo},
        {"branchName", &R::branchName},
        {"branchCode", &R::branchCode},
        {"mailingName", &R::mailingName},
        {"address", &R::address},
        {"phone", &R::phone},
        {"email", &R::email},
        {"mobile", &R::mobile},
        {"creditPeriod", &R::creditPeriod},
        {"creditLimit", &R::creditLimit},
        {"isDefault", &R::isDefault},
    };
    return table;
}

}  // namespace zorvane
