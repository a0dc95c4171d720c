#pragma once
// A list of a campus for one date whose ticked rows all get one attendance type and time:
// the class-sections of "/attendance/selected-class" and the staff of "/attendance/edit-staff"
// differ only in what they list and where the marks go.

#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "core/support/async.h"
#include "features/admin/academics/criteria_picker.h"

#include <QStringList>
#include <QTime>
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
    QLabel* errorLabel() const { return error_; }
    const std::optional<JsonRows>& rows() const { return rows_; }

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
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> loadTypes();
    QCoro::Task<void> search();
    QCoro::Task<void> save();
    void showRows();
    void showError(std::optional<QString> text);
    void setSearching(bool on);
    void setSaving(bool on);

    const Marked marked_;
    const Texts texts_;
    bool started_ = false;
    std::optional<AdminApi> api_;
    Criteria criteria_;
    // The campus the shown rows were listed for: the marks go to it, whatever is chosen since.
    std::optional<qint64> listedCampus_;
    std::optional<JsonRows> rows_;
    bool searching_ = false;
    bool saving_ = false;
    RequestSerial serial_;
    // Search was pressed: the answer says how many records it found.
    bool sayCount_ = false;

    QVBoxLayout* pickerHolder_;
    CriteriaPicker* picker_ = nullptr;
    DateBox* date_;
    TimeBox* time_;
    SearchButton* search_;
    QLabel* error_;
    AttendanceMarkList* list_;
};

}  // namespace zorvane
