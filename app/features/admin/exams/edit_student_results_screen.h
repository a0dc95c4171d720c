#pragma once
// The correction form of one student's result in one exam held, at "/results/student": the
// student is looked up by registration number; each subject's marks (or "A" for absent) and,
// when ticked, the eleven exam remarks are saved together.

#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "core/support/async.h"
#include "features/admin/academics/criteria_picker.h"

#include <QStringList>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zorvane {

class AppTextField;
class GridTable;
class SearchButton;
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
    const std::optional<Json>& result() const { return result_; }
    const std::vector<std::shared_ptr<MarksLine>>& marks() const { return marks_; }
    // The remark texts, by key.
    const std::map<std::string, QString>& remarks() const { return remarks_; }
    bool addsRemarks() const { return addRemarks_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> loadPresets();
    QCoro::Task<void> search();
    QCoro::Task<void> save();
    void setLoading(bool loading);
    void setSaving(bool saving);
    void showFailure();
    void showResult();
    void showMarks();
    void showRemarkFields();

    bool started_ = false;
    std::optional<AdminApi> api_;
    Criteria criteria_;
    RequestSerial serial_;
    // Search was pressed: the answer says how many records it found.
    bool sayCount_ = false;
    bool loading_ = false;
    bool saving_ = false;
    QStringList presets_;
    std::optional<Json> result_;
    qint64 resultHeldId_ = 0;
    std::vector<std::shared_ptr<MarksLine>> marks_;
    std::map<std::string, QString> remarks_;
    bool addRemarks_ = false;
    std::optional<QString> failure_;

    QVBoxLayout* criteriaBox_;
    CriteriaPicker* picker_ = nullptr;
    AppTextField* regNo_;
    SearchButton* searchButton_;
    QLabel* failureLabel_;
    SectionCard* resultCard_;
    QPushButton* save_;
    GridTable* table_;
    QCheckBox* addRemarksBox_;
    QWidget* remarksArea_;
};

}  // namespace zorvane
