#pragma once
// The fee groups at "/fees/groups": a form that adds one by name, the list, a small dialog
// that renames a group, and deleting after a question. One configuration of RecordScreen.

#include "shared/admin_ui/record_screen.h"

namespace zorvane {

RecordScreenConfig feeGroupsConfig();

class FeeGroupsScreen : public RecordScreen {
    Q_OBJECT
public:
    explicit FeeGroupsScreen(QWidget* parent = nullptr) : RecordScreen(feeGroupsConfig(), parent) {}
};

}  // namespace zorvane
