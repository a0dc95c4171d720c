#pragma once
// The page at "/settings/campuses": creates the school's campuses (branches), each with its
// own sign-in, lists them and edits their names and contact details in a dialog. One
// configuration of RecordScreen; campuses are never deleted from it.

#include "shared/admin_ui/record_screen.h"

namespace zorvane {

RecordScreenConfig campusesConfig();

class CampusesScreen : public RecordScreen {
    Q_OBJECT
public:
    explicit CampusesScreen(QWidget* parent = nullptr) : RecordScreen(campusesConfig(), parent) {}
};

}  // namespace zorvane
