#pragma once
// The timetable of one class-section written by hand, at "/timetable/manual": the subjects of
// the chosen class-section with the period each holds, saved all at once, and below them every
// period saved so far. A button leads to the automatic designer.

#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "core/support/async.h"
#include "features/admin/academics/criteria_picker.h"

#include <QString>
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
    // The class-section a search listed; saves and deletes of its lines go for it.
    struct Choice {
        qint64 campusId = 0;
        qint64 classId = 0;
        qint64 sectionId = 0;
    };

    explicit TimetableManualScreen(QWidget* parent = nullptr);

    CriteriaPicker* picker() const { return picker_; }
    const std::optional<std::vector<std::shared_ptr<PeriodLine>>>& lines() const { return lines_; }
    const std::optional<JsonRows>& saved() const { return saved_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> loadSaved();
    // A search of the chosen class-section, or again of the listed one after a save or delete.
    QCoro::Task<void> search(std::optional<Choice> again = std::nullopt);
    QCoro::Task<void> save();
    QCoro::Task<void> deleteLine(std::shared_ptr<PeriodLine> line);
    void reloadBoth();
    void setSearching(bool searching);
    void setSaving(bool saving);
    void showLines();
    void showSaved();
    void showFailure();

    bool started_ = false;
    std::optional<AdminApi> api_;
    Criteria criteria_;
    RequestSerial searchSerial_;
    RequestSerial savedSerial_;
    bool searching_ = false;
    bool saving_ = false;
    std::optional<std::vector<std::shared_ptr<PeriodLine>>> lines_;
    std::optional<Choice> listed_;
    std::optional<JsonRows> saved_;
    std::optional<QString> failure_;

    QVBoxLayout* criteriaBox_;
    CriteriaPicker* picker_ = nullptr;
    SearchButton* searchButton_;
    QLabel* failureLabel_;
    QPushButton* save_;
    GridTable* table_;
    GridTable* savedTable_;
};

}  // namespace zorvane
