#pragma once
// A staff member's short leave during the day, at "/attendance/short-leave": the campus and
// the staff member are chosen, their card shows whether they are out now, and one button
// records the time out or, while they are out, the time in; the server decides which.

#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "core/support/async.h"
#include "shared/admin_ui/criteria_picker.h"
#include "shared/admin_ui/page_start.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zorvane {

class ChoiceFailure;
class PickDropdown;
class RecordEditor;
class SectionCard;

class StaffShortLeaveScreen : public QWidget {
    Q_OBJECT
public:
    explicit StaffShortLeaveScreen(QWidget* parent = nullptr);

    CriteriaPicker* picker() const { return picker_; }
    PickDropdown* staffDrop() const { return staffDrop_; }
    // Why the staff of the campus could not be loaded.
    QLabel* errorLabel() const;
    // The card of the staff member chosen.
    RecordEditor* editor() const { return editor_; }
    // The staff member's card and its button; nullptr while no staff member is shown.
    SectionCard* card() const { return values_ ? card_ : nullptr; }
    QPushButton* saveButton() const { return values_ ? save_ : nullptr; }
    const std::optional<Json>& cardValues() const { return values_; }

protected:
    void start();

private:
    void loadStaff();
    void pick(std::optional<qint64> staffId);
    void buildCard();
    void showCard();

    PageApi api_;
    Criteria criteria_;
    std::optional<qint64> requestedCampus_;
    std::optional<qint64> chosen_;
    std::optional<Json> values_;

    QVBoxLayout* pickerHolder_;
    CriteriaPicker* picker_ = nullptr;
    PickDropdown* staffDrop_;
    ChoiceFailure* staffFailure_;
    QVBoxLayout* cardHolder_;
    RecordEditor* editor_ = nullptr;
    SectionCard* card_ = nullptr;
    QLabel* lines_[4] = {};
    QLabel* outNow_ = nullptr;
    QPushButton* save_ = nullptr;
    PageStart pageStart_{this, api_, [this] { start(); }, true};
};

}  // namespace zorvane
