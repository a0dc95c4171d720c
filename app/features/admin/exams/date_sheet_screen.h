#pragma once
// The date sheet of an exam held for one class, at "/exams/datesheet": for each subject the
// date of its paper, the time from and to and the total marks, loaded for the chosen criteria
// and saved all at once. The query keys "exam" and "held" preselect the exam and its month.

#include "core/models/json.h"
#include "shared/admin_ui/criteria_picker.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/table_cells.h"

#include <QDate>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zorvane {

class GridTable;
class SearchButton;
class SearchedRecord;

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
    DateSheetScreen(std::optional<qint64> examId, std::optional<qint64> examHeldId, QWidget* parent = nullptr);

    const Criteria& criteria() const { return criteria_; }
    CriteriaPicker* picker() const { return picker_; }
    const std::optional<std::vector<std::shared_ptr<DateSheetLine>>>& lines() const { return lines_; }
    SearchedRecord* sheet() const { return sheet_; }

protected:
    void start();

private:
    void load();
    void deleteLine(std::shared_ptr<DateSheetLine> line);
    void criteriaChanged();
    void showList();
    TableCell dateCell(int row) const;
    // The lines as a save sends them: the total marks as numbers where they read as one.
    Json body() const;

    PageApi api_;
    Criteria criteria_;
    std::optional<std::vector<std::shared_ptr<DateSheetLine>>> lines_;

    QVBoxLayout* criteriaBox_;
    CriteriaPicker* picker_ = nullptr;
    QLabel* allSections_;
    SearchButton* loadButton_;
    QPushButton* save_;
    GridTable* table_;
    SearchedRecord* sheet_;
    PageStart pageStart_{this, api_, [this] { start(); }, true};
};

}  // namespace zorvane
