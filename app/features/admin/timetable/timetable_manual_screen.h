#pragma once
// The timetable of one class-section written by hand, at "/timetable/manual": the subjects of
// the chosen class-section with the period each holds, saved all at once, and below them every
// period saved so far. A button leads to the automatic designer.

#include "core/models/json.h"
#include "shared/admin_ui/criteria_picker.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_list.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QPushButton;
class QVBoxLayout;

namespace zorvane {

class GridTable;
class SearchButton;
class SearchedRecord;

// One subject of the class-section; the table's inputs write into it, so a rebuilt table
// keeps what was typed.
struct PeriodLine {
    qint64 id = 0;  // below 1: the subject has no saved period yet
    qint64 subjectId = 0;
    qint64 staffId = 0;
    QString subjectName;
    QString pno;
    QString timeFrom;
    QString timeTo;

    static PeriodLine fromJson(const Json& row);
    // The body row of a save; none when the period number is not a whole number of 1 or more.
    std::optional<Json> toSaveRow() const;
};

class TimetableManualScreen : public QWidget {
    Q_OBJECT
public:
    explicit TimetableManualScreen(QWidget* parent = nullptr);

    CriteriaPicker* picker() const { return picker_; }
    const std::optional<std::vector<std::shared_ptr<PeriodLine>>>& lines() const { return lines_; }
    // The periods saved so far; none before they have come.
    std::optional<JsonRows> saved() const;
    SearchedRecord* sheet() const { return sheet_; }
    RecordList* savedList() const { return savedList_->grid(); }

protected:
    void start();

private:
    void search();
    void deleteLine(std::shared_ptr<PeriodLine> line);
    void showLines();
    Json body() const;

    PageApi api_;
    Criteria criteria_;
    std::optional<std::vector<std::shared_ptr<PeriodLine>>> lines_;
    std::shared_ptr<RecordListHandle> savedList_ = std::make_shared<RecordListHandle>();

    QVBoxLayout* criteriaBox_;
    CriteriaPicker* picker_ = nullptr;
    SearchButton* searchButton_;
    QPushButton* save_;
    GridTable* table_;
    SearchedRecord* sheet_;
    QWidget* savedHolder_;
    PageStart pageStart_{this, api_, [this] { start(); }, true};
};

}  // namespace zorvane
