#pragma once
// The remarks sheet at "/results/remarks": every student of one class-section for one exam
// held with the eleven remark fields of the result card. Only the cells changed since the
// sheet loaded are saved.

#include "core/http/errors.h"
#include "core/models/json.h"
#include "shared/admin_ui/criteria_picker.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/table_cells.h"

#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zorvane {

class ChoiceFailure;
class GridTable;
class SearchButton;
class SearchedRecord;

// The edits of the sheet: per student, per remark key, both in the order of the first edit.
class RemarkEdits {
public:
    void set(qint64 admissionId, const QString& key, const QString& text);
    std::optional<QString> value(qint64 admissionId, const QString& key) const;
    bool isEmpty() const { return students_.empty(); }
    void clear() { students_.clear(); }
    // One entry per edited student: "admissionId", then the edited keys.
    JsonRows entries() const;

private:
    std::vector<std::pair<qint64, std::vector<std::pair<QString, QString>>>> students_;
};

class AddExamRemarksScreen : public QWidget {
    Q_OBJECT
public:
    struct Sheet {
        qint64 examHeldId = 0;
        qint64 classSectionId = 0;
    };

    explicit AddExamRemarksScreen(QWidget* parent = nullptr);

    CriteriaPicker* picker() const { return picker_; }
    const std::optional<JsonRows>& rows() const { return rows_; }
    const QStringList& presets() const { return presets_; }
    const RemarkEdits& edits() const { return *edits_; }
    // The sheet on screen; none before one has come.
    std::optional<Sheet> sheet() const;
    SearchedRecord* searched() const { return searched_; }

protected:
    void start();

private:
    QCoro::Task<void> loadPresets();
    void search();
    void showSheet();
    TableCell remarkCell(int index, int fieldIndex) const;
    // Every cell as the sheet shows it ("<admission id>/<key>", so that two users who change
    // different cells keep both), and under "edited" the cells edited, in the order of the
    // edits: those are what a save sends.
    Json body() const;
    void keepTyped(const Json& typed);

    PageApi api_;
    Criteria criteria_;
    QStringList presets_;
    // The presets as a choice cell offers them (once each, none empty).
    QStringList offered_;
    std::optional<JsonRows> rows_;
    // Shared with the cells, which write into it without rebuilding the table.
    std::shared_ptr<RemarkEdits> edits_ = std::make_shared<RemarkEdits>();

    QVBoxLayout* criteriaBox_;
    CriteriaPicker* picker_ = nullptr;
    SearchButton* searchButton_;
    ChoiceFailure* presetsFailure_;
    QPushButton* save_;
    GridTable* table_;
    SearchedRecord* searched_;
    PageStart pageStart_{this, api_, [this] { start(); }, true};
};

}  // namespace zorvane
