#pragma once
// The pay heads at "/hr/payheads": a form that creates one (an addition to a salary or a
// deduction from it), the list with edit and delete per row, and the edit dialog. One
// configuration of RecordScreen.

#include "shared/admin_ui/record_screen.h"

namespace zorvane {

RecordScreenConfig payHeadConfig();

class PayHeadScreen : public RecordScreen {
    Q_OBJECT
public:
    explicit PayHeadScreen(QWidget* parent = nullptr) : RecordScreen(payHeadConfig(), parent) {}
};

}  // namespace zorvane
