#pragma once
// A staff member's short leave during the day, at "/attendance/short-leave": the campus and
// the staff member are chosen, their card shows whether they are out now, and one button
// records the time out or, while they are out, the time in; the server decides which.

#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "core/support/async.h"
#include "features/admin/academics/criteria_picker.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zorvane {

class PickDropdown;
class SectionCard;

class StaffShortLeaveScreen : public QWidget {
    Q_OBJECT
public:
    explicit StaffShortLeaveScreen(QWidget* parent = nullptr);

    CriteriaPicker* picker() const { return picker_; }
    PickDropdown* staffDrop() const { return staffDrop_; }
    QLabel* errorLabel() const { return error_; }
    // The staff member's card and its button; nullptr while no staff member is shown.
    SectionCard* card() const { return values_ ? card_ : nullptr; }
    QPushButton* saveButton() const { return values_ ? save_ : nullptr; }
    const std::optional<Json>& cardValues() const { return values_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loadStaff();
    QCoro::Task<void> fetchStaff(qint64 campus);
    void pick(std::optional<qint64> staffId);
    QCoro::Task<void> fetchCard(qint64 staffId);
    QCoro::Task<void> save();
    void buildCard();
    void showCard();
    void showError(std::optional<QString> text);
    void setBusy(bool on);

    bool started_ = false;
    bool busy_ = false;
    std::optional<AdminApi> api_;
    Criteria criteria_;
    std::optional<qint64> requestedCampus_;
    std::optional<qint64> chosen_;
    std::optional<Json> values_;
    RequestSerial staffSerial_;
    RequestSerial cardSerial_;

    QVBoxLayout* pickerHolder_;
    CriteriaPicker* picker_ = nullptr;
    PickDropdown* staffDrop_;
    QLabel* error_;
    QVBoxLayout* cardHolder_;
    SectionCard* card_ = nullptr;
    QLabel* lines_[4] = {};
    QLabel* outNow_ = nullptr;
    QPushButton* save_ = nullptr;
};

}  // namespace zorvane
