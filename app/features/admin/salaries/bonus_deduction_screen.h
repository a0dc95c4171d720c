#pragma once
// The screen at "/hr/bonus": adds a bonus or a deduction under a pay head to one employee's
// salary of one month, and lists the lines that salary already holds.

#include "core/endpoints/admin_api.h"
#include "core/http/errors.h"
#include "core/models/json.h"
#include "core/support/async.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/record_list.h"

#include <QDate>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zorvane {

class ChoiceFailure;
class AppTextField;
class EmployeeSelector;
class GridTable;
class MonthField;
class PickDropdown;
class RecordEditor;

class BonusDeductionScreen : public QWidget {
    Q_OBJECT
public:
    explicit BonusDeductionScreen(QWidget* parent = nullptr);

    // The lines of the employee's month on screen; none before their first answer.
    std::optional<JsonRows> lines() const;
    EmployeeSelector* selector() const { return selector_; }
    // The list of the month's lines; nullptr until an employee is chosen.
    RecordList* list() const { return list_->grid(); }
    GridTable* table() const;
    RecordEditor* editor() const { return editor_; }

protected:
    void start();

private:
    // The employee, month, pay head, amount and narration; the month's salary lines.
    QWidget* lineForm();
    QWidget* monthLines();
    // The line's save, and how a lost answer is told from the month's lines.
    RecordEditorOptions editorOptions();
    QCoro::Task<void> loadPayHeads();
    // The employee or the month changed: their lines load.
    void showMonth();
    void showErrors(const FieldErrors& errors);

    PageApi api_;
    PageStart pageStart_{this, api_, [this] { start(); }};
    std::optional<qint64> campusId_;
    std::optional<qint64> employeeId_;
    QDate month_;
    std::optional<qint64> payHeadId_;
    // The employee and month whose lines are listed, shared with the list's loads.
    struct Listed {
        qint64 employee = 0;
        QString month;
    };
    std::shared_ptr<Listed> listed_ = std::make_shared<Listed>();
    std::shared_ptr<RecordListHandle> list_ = std::make_shared<RecordListHandle>();

    QVBoxLayout* selectorHolder_;
    EmployeeSelector* selector_ = nullptr;
    MonthField* monthField_;
    PickDropdown* typeDrop_;
    AppTextField* amount_;
    AppTextField* narration_;
    QLabel* formError_;
    ChoiceFailure* headsFailure_;
    QPushButton* save_;
    QLabel* prompt_;
    QWidget* listHolder_;
    RecordEditor* editor_;
};

}  // namespace zorvane
