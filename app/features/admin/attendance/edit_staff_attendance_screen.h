#pragma once
// Several staff members marked or corrected at once, at "/attendance/edit-staff": the staff of
// a campus are listed with their attendance for a date, and one type and time are saved for
// every ticked staff member.

#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "core/support/async.h"
#include "features/admin/academics/criteria_picker.h"

#include <QTime>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace zorvane {

class AttendanceMarkList;
class DateBox;
class SearchButton;
class TimeBox;

class EditStaffAttendanceScreen : public QWidget {
    Q_OBJECT
public:
    explicit EditStaffAttendanceScreen(QWidget* parent = nullptr);

    CriteriaPicker* picker() const { return picker_; }
    DateBox* dateBox() const { return date_; }
    TimeBox* timeBox() const { return time_; }
    SearchButton* searchButton() const { return search_; }
    AttendanceMarkList* list() const { return list_; }
    QLabel* errorLabel() const { return error_; }
    const std::optional<JsonRows>& rows() const { return rows_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> loadTypes();
    QCoro::Task<void> search();
    QCoro::Task<void> save();
    void showRows();
    void showError(std::optional<QString> text);
    void setSearching(bool on);
    void setSaving(bool on);

    bool started_ = false;
    std::optional<AdminApi> api_;
    Criteria criteria_;
    std::optional<JsonRows> rows_;
    bool searching_ = false;
    bool saving_ = false;
    RequestSerial serial_;

    QVBoxLayout* pickerHolder_;
    CriteriaPicker* picker_ = nullptr;
    DateBox* date_;
    TimeBox* time_;
    SearchButton* search_;
    QLabel* error_;
    AttendanceMarkList* list_;
};

}  // namespace zorvane
