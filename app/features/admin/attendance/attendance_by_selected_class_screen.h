#pragma once
// Whole class-sections of a campus marked at once, at "/attendance/selected-class": the
// class-sections are listed with their counts for a date, and one type and time are saved
// for every student of the ticked class-sections.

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

class AttendanceBySelectedClassScreen : public QWidget {
    Q_OBJECT
public:
    explicit AttendanceBySelectedClassScreen(QWidget* parent = nullptr);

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
    std::optional<qint64> listedCampus_;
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
