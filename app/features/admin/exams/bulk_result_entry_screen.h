#pragma once
// The marks sheet at "/results" and "/results/bulk": every student of one class-section for
// one subject of one exam held, with each student's obtained marks or "A" for absent, saved
// all at once; a student's stored result can be removed.

#include "core/models/json.h"
#include "shared/admin_ui/criteria_picker.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/table_cells.h"

#include <QMap>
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
class SectionCard;

// One student's line of the sheet; its marks field writes straight into it.
struct MarkRow {
    qint64 admissionId = 0;
    QString registrationNo;
    QString name;
    QString fatherName;
    bool stored = false;  // a result was stored when the sheet loaded
    QString marks;

    static MarkRow fromJson(const Json& row);
};

class BulkResultEntryScreen : public QWidget {
    Q_OBJECT
public:
    // What a sheet was loaded for; its save and deletes go for the same.
    struct Sheet {
        qint64 examHeldId = 0;
        qint64 classSectionId = 0;
        qint64 subjectId = 0;
        bool operator==(const Sheet&) const = default;
    };

    explicit BulkResultEntryScreen(QWidget* parent = nullptr);

    CriteriaPicker* picker() const { return picker_; }
    const std::optional<std::vector<std::shared_ptr<MarkRow>>>& rows() const { return rows_; }
    // The sheet on screen; none before the first one has come.
    std::optional<Sheet> sheet() const;
    double maxMarks() const { return maxMarks_; }
    // Messages under the marks fields, by admission id.
    const QMap<qint64, QString>& fieldErrors() const { return fieldErrors_; }
    SearchedRecord* searched() const { return searched_; }

protected:
    void start();

private:
    void search();
    void deleteRow(std::shared_ptr<MarkRow> row);
    void showSheet();
    TableCell marksCell(int index) const;
    // Every student's mark as the sheet would file it; a row left empty as its id alone.
    Json body() const;
    // The page's own refusal: a mark that is no number, negative or above the maximum under
    // its row, or nothing to file.
    FieldErrors check() const;
    void showErrors(const FieldErrors& errors);
    // Puts typed marks back over a sheet read again.
    void keepTyped(const Json& typed, const Json& loadedBefore);

    PageApi api_;
    Criteria criteria_;
    std::optional<std::vector<std::shared_ptr<MarkRow>>> rows_;
    double maxMarks_ = 0;
    QMap<qint64, QString> fieldErrors_;

    QVBoxLayout* criteriaBox_;
    CriteriaPicker* picker_ = nullptr;
    SearchButton* searchButton_;
    SectionCard* resultsCard_;
    QPushButton* save_;
    GridTable* table_;
    SearchedRecord* searched_;
    PageStart pageStart_{this, api_, [this] { start(); }, true};
};

}  // namespace zorvane
