#pragma once
// The screen at "/hr/bonus": adds a bonus or a deduction under a pay head to one employee's
// salary of one month, and lists the lines that salary already holds.

#include "core/endpoints/admin_api.h"
#include "core/http/errors.h"
#include "core/models/json.h"
#include "core/support/async.h"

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

class BonusDeductionScreen : public QWidget {
    Q_OBJECT
public:
    explicit BonusDeductionScreen(QWidget* parent = nullptr);

    const std::optional<JsonRows>& lines() const { return lines_; }
    EmployeeSelector* selector() const { return selector_; }
    GridTable* table() const { return table_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> loadPayHeads();
    QCoro::Task<void> reload();
    QCoro::Task<void> save();
    void setBusy(bool busy);
    void showErrors();
    void showLines();

    std::optional<AdminApi> api_;
    bool started_ = false;
    std::optional<qint64> campusId_;
    std::optional<qint64> employeeId_;
    QDate month_;
    std::optional<qint64> payHeadId_;
    // The pay heads could not be loaded: nothing is saved until they are.
    bool headsFailed_ = false;
    std::optional<JsonRows> lines_;
    std::optional<QString> linesError_;
    FieldErrors fieldErrors_;
    bool busy_ = false;
    RequestSerial serial_;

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
    QLabel* linesFailure_;
    GridTable* table_;
};

}  // namespace zorvane
