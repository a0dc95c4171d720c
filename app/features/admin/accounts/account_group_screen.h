#pragma once
// The account groups at "/accounts/groups": a form that creates a group (its nature follows
// the parent group it is put under), the paged list of groups, and the edit dialog. One
// configuration of RecordScreen.

#include "shared/admin_ui/record_screen.h"

namespace zorvane {

RecordScreenConfig accountGroupConfig();

class AccountGroupScreen : public RecordScreen {
    Q_OBJECT
public:
    explicit AccountGroupScreen(QWidget* parent = nullptr) : RecordScreen(accountGroupConfig(), parent) {}

protected:
    // The groups are choices of the form (a group is put under another): every save and delete
    // reads them again with the list.
    QCoro::Task<void> reloadAfterChange() override;
};

}  // namespace zorvane
