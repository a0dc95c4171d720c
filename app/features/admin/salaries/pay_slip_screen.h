#pragma once
// The screen at "/hr/payslips": one employee's pay slip for one month as the server composes
// it, shown on screen and copied to the clipboard as plain text.

#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/line_list.h"
#include "shared/admin_ui/record_list.h"

#include <QDate>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zorvane {

class EmployeeSelector;
class MonthField;
class RecordEditor;

// The clipboard form of a slip: the heading, the employee, the lines, the net salary, the
// absence deduction when there is one, what was paid and the balance; each line ends in "\n".
QString paySlipText(const Json& slip);

// The month of a link's "yyyy-MM": its first day; the current month for no text or a
// text that does not read as a month.
QDate paySlipMonth(const std::optional<QString>& month);

class PaySlipScreen : public QWidget {
    Q_OBJECT
public:
    PaySlipScreen(std::optional<qint64> employeeId, std::optional<QString> month, std::optional<qint64> campusId,
                  QWidget* parent = nullptr);

    const std::optional<Json>& slip() const { return slip_; }
    QDate month() const { return month_; }
    EmployeeSelector* selector() const { return selector_; }
    RecordEditor* editor() const { return editor_; }

protected:
    void start();

private:
    // Show pressed: the slip of the employee and month chosen now.
    void showAsked();
    void copy();
    void showSlip(std::vector<LabelValueList::Line> lines);
    void showState();

    PageApi api_;
    PageStart pageStart_{this, api_, [this] { start(); }};
    std::optional<qint64> campusId_;
    std::optional<qint64> employeeId_;
    QDate month_;
    std::optional<Json> slip_;
    // Only the employee check's message: a failed load says so in the slip's place.
    std::optional<QString> error_;
    // The employee and month of the last Show.
    std::optional<std::pair<qint64, QDate>> asked_;
    RecordEditor* editor_;

    MonthField* monthField_;
    QVBoxLayout* selectorHolder_;
    EmployeeSelector* selector_ = nullptr;
    QLabel* errorLabel_;
    QPushButton* copy_;
    QPushButton* show_;
    QVBoxLayout* slipHolder_;
    QWidget* slipCard_ = nullptr;
};

}  // namespace zorvane
