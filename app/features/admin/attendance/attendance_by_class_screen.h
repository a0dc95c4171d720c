#pragma once
// The attendance of one class-section's students for one date, at "/attendance/by-class" and,
// with the father's name shown, at "/attendance/edit-student": the students are listed with
// the type recorded for them, and one type is saved for every ticked student at once.

#include "core/models/json.h"
#include "shared/admin_ui/criteria_picker.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_list.h"

#include <QWidget>

#include <memory>
#include <optional>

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

protected:
    void start();

private:
    void search();

    PageApi api_;
    Criteria criteria_;

    QVBoxLayout* pickerHolder_;
    CriteriaPicker* picker_ = nullptr;
    DateBox* date_;
    SearchButton* search_;
    AttendanceMarkList* list_;
    PageStart pageStart_{this, api_, [this] { start(); }, true};
};

}  // namespace zorvane
