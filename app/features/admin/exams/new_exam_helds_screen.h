#pragma once
// The exams a campus holds, at "/exams" and "/exams/helds": exam names, a form that creates
// an exam held with its grading and promotion rules, and the campus's list with the date
// sheet, edit and delete of each line.

#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "core/support/async.h"
#include "shared/admin_ui/criteria_picker.h"
#include "shared/admin_ui/exam_rules_fields.h"
#include "shared/admin_ui/month_field.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/small_inputs.h"

#include <QDate>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zorvane {

class ChoiceFailure;

class RecordEditor;

// A month as the exam lists show it ("March, 2024"): the fee screens' text.
inline constexpr QString (*monthYear)(QDate) = &monthLong;

// The entries of the "Exam" drop-down: each exam name's "id" (asInt) and "name", in the order
// received; an id that comes again keeps its first place and takes the later name.
PickDropdown::Items examHeldsExamItems(const JsonRows& exams);

// What a new exam held starts with: A+ 90 down to E 33, passing at 40, one failed subject fails.
ExamRulesForm examHeldsDefaultRules();

// The exam names as read: the rows, and the drop-downs' entries made of them.
struct HeldsExams {
    JsonRows rows;
    PickDropdown::Items items;
};

class NewExamHeldsScreen : public QWidget {
    Q_OBJECT
public:
    explicit NewExamHeldsScreen(QWidget* parent = nullptr);

    const JsonRows& examNames() const { return exams_; }
    // The lines of the list on screen; none before its first answer.
    std::optional<JsonRows> lines() const;
    std::optional<qint64> chosenExam() const { return chosenExam_; }
    QDate month() const { return month_; }
    std::optional<qint64> listedCampus() const { return listedCampus_; }
    CriteriaPicker* picker() const { return picker_; }
    PickDropdown* examDrop() const { return examDrop_; }
    MonthBox* monthBox() const { return monthBox_; }
    ExamRulesFields* rulesFields() const { return rulesFields_; }
    bool isBusy() const;

protected:
    void start();

private:
    // The campus, the exam with "New Exam", and the month.
    QWidget* choiceRow();
    // The new exam held's create, with the rules typed.
    RecordEditorOptions creatingOptions();
    QCoro::Task<void> loadExams();
    void pickerChanged();
    void loadListIfNeeded();
    QCoro::Task<void> newExam();
    QCoro::Task<void> edit(Json line);
    QCoro::Task<void> remove(Json line);
    void openDateSheet(const Json& line);
    void showError();

    // Shared with the list's loads, which may outlive the screen: the API, and the campus listed.
    PageApi api_;
    std::shared_ptr<std::optional<qint64>> listCampus_ = std::make_shared<std::optional<qint64>>();
    std::shared_ptr<RecordListHandle> list_ = std::make_shared<RecordListHandle>();
    Criteria criteria_;
    JsonRows exams_;
    // The exams as the drop-downs offer them.
    PickDropdown::Items examItems_;
    QDate month_;
    ExamRuleControllers rules_;
    std::optional<qint64> chosenExam_;
    std::optional<QString> error_;
    std::optional<qint64> listedCampus_;
    RequestSerial examsSerial_;

    QVBoxLayout* pickerBox_;
    CriteriaPicker* picker_ = nullptr;
    PickDropdown* examDrop_;
    MonthBox* monthBox_;
    ExamRulesFields* rulesFields_;
    QPushButton* create_;
    RecordEditor* creator_;
    // The exams' failure, with "Try again", which reads them again.
    ChoiceFailure* examsLine_;
    QWidget* listHolder_;
    PageStart pageStart_{this, api_, [this] { start(); }};
};

}  // namespace zorvane
