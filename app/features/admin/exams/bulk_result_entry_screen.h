#pragma once
// The marks sheet at "/results" and "/results/bulk": every student of one class-section for
// one subject of one exam held, with each student's obtained marks or "A" for absent, saved
// all at once; a student's stored result can be removed.

#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "core/support/async.h"
#include "features/admin/academics/criteria_picker.h"

#include <QMap>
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
    const std::optional<Sheet>& sheet() const { return sheet_; }
    double maxMarks() const { return maxMarks_; }
    // Messages under the marks fields, by admission id.
    const QMap<qint64, QString>& fieldErrors() const { return fieldErrors_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Search from the button: typed marks not saved ask "Discard changes?" first.
    QCoro::Task<void> searchAsked();
    // Loads the chosen sheet; `keepTyped` carries the marks typed and not saved into it by
    // student (the reload after a delete).
    QCoro::Task<void> search(bool keepTyped = false);
    QCoro::Task<void> save();
    // Whether a mark of the sheet differs from the one it was loaded with.
    bool hasTypedMarks() const;
    QCoro::Task<void> deleteRow(std::shared_ptr<MarkRow> row);
    void setLoading(bool loading);
    void setSaving(bool saving);
    void showSheet();

    bool started_ = false;
    std::optional<AdminApi> api_;
    Criteria criteria_;
    RequestSerial serial_;
    // Search was pressed: the answer says how many records it found.
    bool sayCount_ = false;
    bool loading_ = false;
    bool saving_ = false;
    std::optional<std::vector<std::shared_ptr<MarkRow>>> rows_;
    double maxMarks_ = 0;
    std::optional<Sheet> sheet_;
    std::optional<QString> failure_;
    QMap<qint64, QString> fieldErrors_;
    // The marks of the sheet as loaded, by student.
    QMap<qint64, QString> loadedMarks_;

    QVBoxLayout* criteriaBox_;
    CriteriaPicker* picker_ = nullptr;
    SearchButton* searchButton_;
    QLabel* failureLabel_;
    SectionCard* resultsCard_;
    QPushButton* save_;
    GridTable* table_;
};

}  // namespace zorvane
