#pragma once
// The date sheet of an exam held for one class, at "/exams/datesheet": for each subject the
// date of its paper, the time from and to and the total marks, loaded for the chosen criteria
// and saved all at once. The query keys "exam" and "held" preselect the exam and its month.

#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "core/support/async.h"
#include "features/admin/academics/criteria_picker.h"

#include <QDate>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zorvane {

class GridTable;
class SearchButton;

// One subject's line; the table's controls read and write it, so a rebuilt table keeps edits.
struct DateSheetLine {
    qint64 id = 0;  // below 1: nothing saved for the subject yet
    qint64 subjectId = 0;
    QString subject;
    QDate date;
    QString timeFrom;
    QString toTime;
    QString totalMarks;

    static DateSheetLine fromJson(const Json& row);
};

class DateSheetScreen : public QWidget {
    Q_OBJECT
public:
    // What a load was asked for; saves and deletes of its lines go for the same.
    struct Choice {
        qint64 examHeldId = 0;
        qint64 classId = 0;
        qint64 sectionId = -1;  // -1: no section or all sections
        qint64 campusId = 0;
    };

    DateSheetScreen(std::optional<qint64> examId, std::optional<qint64> examHeldId, QWidget* parent = nullptr);

    const Criteria& criteria() const { return criteria_; }
    CriteriaPicker* picker() const { return picker_; }
    const std::optional<std::vector<std::shared_ptr<DateSheetLine>>>& lines() const { return lines_; }
    const std::optional<Choice>& loadedChoice() const { return loaded_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> load();
    QCoro::Task<void> save();
    QCoro::Task<void> deleteLine(std::shared_ptr<DateSheetLine> line);
    void criteriaChanged();
    void setLoading(bool loading);
    void setSaving(bool saving);
    void showList();

    bool started_ = false;
    std::optional<AdminApi> api_;
    Criteria criteria_;
    RequestSerial serial_;
    // Search was pressed: the answer says how many records it found.
    bool sayCount_ = false;
    bool loading_ = false;
    bool saving_ = false;
    std::optional<std::vector<std::shared_ptr<DateSheetLine>>> lines_;
    std::optional<Choice> loaded_;
    std::optional<QString> failure_;

    QVBoxLayout* criteriaBox_;
    CriteriaPicker* picker_ = nullptr;
    QLabel* allSections_;
    SearchButton* loadButton_;
    QLabel* failureLabel_;
    QPushButton* save_;
    GridTable* table_;
};

}  // namespace zorvane
