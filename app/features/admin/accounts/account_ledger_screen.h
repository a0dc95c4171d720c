#pragma once
// The account ledgers at "/accounts/ledgers": a two-tab form that creates a ledger (bank or
// party details by its group), the paged list of ledgers, and the edit dialog. One
// configuration of RecordScreen.

#include "shared/admin_ui/record_screen.h"

namespace zorvane {

RecordScreenConfig accountLedgerConfig();

class AccountLedgerScreen : public RecordScreen {
    Q_OBJECT
public:
    explicit AccountLedgerScreen(QWidget* parent = nullptr) : RecordScreen(accountLedgerConfig(), parent) {}
};

}  // namespace zorvane
