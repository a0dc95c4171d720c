#pragma once
// The attendance of one class-section's students for one date, at "/attendance/by-class" and,
// with the father's name shown, at "/attendance/edit-student": the students are listed with
// the type recorded for them, and one type is saved for every ticked student at once.

#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "core/support/async.h"
#include "features/admin/academics/criteria_picker.h"
#include "shared/admin_ui/grid_table.h"

#include <QDate>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace zorvane {

class AttendanceMarkList;
class DateBox;
class SearchButton;

// The name of the type recorded in `row` ("typeId", a number or the text of a whole number);
// "" when none is recorded or no type matches.
QString classAttendanceStatus(const Json& row, const JsonRows& types);

class AttendanceByClassScreen : public QWidget {
    Q_OBJECT
public:
    explicit AttendanceByClassScreen(bool edit, QWidget* parent = nullptr);

    CriteriaPicker* picker() const { return picker_; }
    DateBox* dateBox() const { return date_; }
    SearchButton* searchButton() const { return search_; }
    AttendanceMarkList* list() const { return list_; }
    QLabel* errorLabel() const { return error_; }
    const std::optional<JsonRows>& rows() const { return rows_; }
    const JsonRows& types() const { return types_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> loadTypes();
    QCoro::Task<void> search();
    QCoro::Task<void> save();
    // The table's lines for the rows as last listed, with the statuses' names.
    std::vector<GridTable::Row> lines() const;
    void showError(std::optional<QString> text);
    void setSearching(bool on);
    void setSaving(bool on);

    bool edit_;
    bool started_ = false;
    std::optional<AdminApi> api_;
    Criteria criteria_;
    std::optional<qint64> listedClassSection_;
    JsonRows types_;
    std::optional<JsonRows> rows_;
    bool searching_ = false;
    bool saving_ = false;
    RequestSerial serial_;
    // Search was pressed: the answer says how many records it found.
    bool sayCount_ = false;

    QVBoxLayout* pickerHolder_;
    CriteriaPicker* picker_ = nullptr;
    DateBox* date_;
    SearchButton* search_;
    QLabel* error_;
    AttendanceMarkList* list_;
};

}  // namespace zorvane
