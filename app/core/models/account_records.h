#pragma once
// The records of the account group and ledger pages, typed over the rows the school sends: each
// server key is named once, in its record's table of fields (see typed_record.h), and the pages
// read their fields, columns and edits through them.

#include "core/models/typed_record.h"

#include <QString>

#include <optional>
#include <vector>

namespace zorvane {

// An account group as read alone: what its form edits. Its parent is the parent's id.
struct AccountGroupRecord {
    std::optional<qint64> id;
    QString accountGroupName;
    QString nature;  // "Assets", "Income", "Liabilities" or "Expenses"
    std::optional<qint64> groupUnder;
    QString affectGrossProfit;  // "No" or "Yes"
    QString narration;
    Json loaded = Json::object();

    static const std::vector<RecordField<AccountGroupRecord>>& fields();
};

// A row of the account group list: the parent is named rather than numbered.
struct AccountGroupRow {
    std::optional<qint64> id;
    QString accountGroupName;
    QString groupUnder;  // the parent's name
    bool isDefault = false;  // one of the school's own groups
    Json loaded = Json::object();

    static const std::vector<RecordField<AccountGroupRow>>& fields();
};

// A group a group or a ledger can be put under.
struct AccountGroupChoice {
    std::optional<qint64> id;
    QString name;
    Json loaded = Json::object();

    static const std::vector<RecordField<AccountGroupChoice>>& fields();
};

// An account ledger, as listed and as read alone.
struct AccountLedgerRecord {
    std::optional<qint64> id;
    QString ledgerName;
    std::optional<qint64> accountGroupId;
    QString accountGroup;  // the group's name
    QString openingBalance;  // as the server writes it (a number or its text)
    QString crOrDr;          // "Cr" or "Dr"
    QString narration;
    QString accountNo;
    QString branchName;
    QString branchCode;
    QString mailingName;
    QString address;
    QString phone;
    QString email;
    QString mobile;
    QString creditPeriod;
    QString creditLimit;
    bool isDefault = false;  // one of the school's own ledgers
    Json loaded = Json::object();

    static const std::vector<RecordField<AccountLedgerRecord>>& fields();
};

}  // namespace zorvane
