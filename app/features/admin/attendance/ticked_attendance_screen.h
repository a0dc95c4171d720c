#pragma once
// A list of a campus for one date whose ticked rows all get one attendance type and time:
// the class-sections of "/attendance/selected-class" and the staff of "/attendance/edit-staff"
// differ only in what they list and where the marks go.

#include "core/models/json.h"
#include "shared/admin_ui/criteria_picker.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_list.h"

#include <QStringList>
#include <QTime>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace zorvane {

class AttendanceMarkList;
class DateBox;
class SearchButton;
class TimeBox;

class TickedAttendanceScreen : public QWidget {
    Q_OBJECT
public:
    // Whose attendance the ticked rows mark: every student of a class-section, or a staff member.
    enum class Marked { ClassSections, Staff };

    CriteriaPicker* picker() const { return picker_; }
    DateBox* dateBox() const { return date_; }
    TimeBox* timeBox() const { return time_; }
    SearchButton* searchButton() const { return search_; }
    AttendanceMarkList* list() const { return list_; }

protected:
    struct Texts {
        QString title;
        QString listTitle;
        QStringList headers;
        std::vector<const char*> keys;  // the row members shown under `headers`
        QString noneTicked;
        QString saved;
    };
    TickedAttendanceScreen(Marked marked, Texts texts, QWidget* parent);
    void start();

private:
    void search();

    PageApi api_;
    Criteria criteria_;

    QVBoxLayout* pickerHolder_;
    CriteriaPicker* picker_ = nullptr;
    DateBox* date_;
    TimeBox* time_;
    SearchButton* search_;
    AttendanceMarkList* list_;
    PageStart pageStart_{this, api_, [this] { start(); }, true};
};

}  // namespace zorvane
