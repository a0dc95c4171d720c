#pragma once
// The correction form of one student's result in one exam held, at "/results/student": the
// student is looked up by registration number; each subject's marks (or "A" for absent) and,
// when ticked, the eleven exam remarks are saved together.

#include "core/http/errors.h"
#include "core/models/json.h"
#include "shared/admin_ui/criteria_picker.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/table_cells.h"

#include <QStringList>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zorvane {

class ChoiceFailure;
class AppTextField;
class GridTable;
class SearchButton;
class SearchedRecord;
class SectionCard;

class EditStudentResultsScreen : public QWidget {
    Q_OBJECT
public:
    // One subject's marks field; the field writes straight into it.
    struct MarksLine {
        qint64 resultId = 0;
        QString text;
        std::optional<QString> error;
    };

    explicit EditStudentResultsScreen(QWidget* parent = nullptr);

    CriteriaPicker* picker() const { return picker_; }
    // The student's result on screen; none before one has come.
    std::optional<Json> result() const;
    const std::vector<std::shared_ptr<MarksLine>>& marks() const { return marks_; }
    // The remark texts, by key.
    const std::map<std::string, QString>& remarks() const { return remarks_; }
    bool addsRemarks() const { return addRemarks_; }
    SearchedRecord* searched() const { return searched_; }

protected:
    void start();

private:
    QCoro::Task<void> loadPresets();
    void search();
    void showResult();
    void showMarks();
    TableCell marksCell(int index, const QString& subject) const;
    void showRemarkFields();
    // The result as the page would save it: each subject's marks as an entry (subject by
    // subject), the tick and each remark as a field of its own.
    Json body() const;
    FieldErrors check() const;
    void showErrors(const FieldErrors& errors);
    void keepTyped(const Json& typed, const Json& loadedBefore);

    PageApi api_;
    Criteria criteria_;
    QStringList presets_;
    std::optional<Json> result_;
    std::vector<std::shared_ptr<MarksLine>> marks_;
    std::map<std::string, QString> remarks_;
    bool addRemarks_ = false;

    QVBoxLayout* criteriaBox_;
    CriteriaPicker* picker_ = nullptr;
    AppTextField* regNo_;
    SearchButton* searchButton_;
    ChoiceFailure* presetsFailure_;
    SectionCard* resultCard_;
    QPushButton* save_;
    GridTable* table_;
    QCheckBox* addRemarksBox_;
    QWidget* remarksArea_;
    SearchedRecord* searched_;
    PageStart pageStart_{this, api_, [this] { start(); }, true};
};

}  // namespace zorvane
