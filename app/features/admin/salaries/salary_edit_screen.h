#pragma once
// The screen at "/hr/salary-register/<id>": one employee's salary of one month with its
// lines and payments; a line's amount is changed in a small dialog, lines and payments are
// removed, and the employee's other months are reached by code or from the month list.

#include "core/endpoints/admin_api.h"
#include "core/endpoints/hr_api.h"
#include "core/models/json.h"
#include "core/support/async.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_list.h"

#include <QPointer>

#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace zorvane {

class AppTextField;
class GridTable;
class PickDropdown;
class RecordEditor;

class SalaryEditScreen : public QWidget {
    Q_OBJECT
public:
    explicit SalaryEditScreen(qint64 id, QWidget* parent = nullptr);

    std::optional<qint64> currentSalaryId() const { return currentId_; }
    const std::optional<Json>& salary() const { return salary_; }
    const std::optional<Json>& employee() const { return employee_; }
    AppTextField* codeField() const { return code_; }
    PickDropdown* monthDrop() const { return monthDrop_; }
    RecordEditor* editor() const { return editor_; }
    // The tables of the salary on screen; nullptr while none is loaded.
    GridTable* linesTable() const { return lines_; }
    GridTable* paymentsTable() const { return payments_; }

protected:
    void start();

private:
    // What the page reads: the salary of an id (its employee's code looked up, when asked), or
    // an employee's months by code and the last of them.
    struct Asked {
        std::optional<QString> code{};
        std::optional<qint64> salaryId{};
        bool lookupCode = false;
    };
    static QCoro::Task<std::function<void()>> read(PageApi api, Asked asked, QPointer<SalaryEditScreen> self);
    // A code lookup without an employee is a failed read.
    static SalaryLookup lookupEmployee(SalaryLookup found);
    void open(Asked asked);
    QCoro::Task<void> reload();
    QCoro::Task<void> editLine(Json line);
    QCoro::Task<void> deleteLine(Json line);
    QCoro::Task<void> deletePayment(Json payment);
    void showState();
    // The employee's card with the month's band; the salary's lines and its payments, each
    // row with Edit and Delete.
    QWidget* employeeCard() const;
    void showLines();
    void showPayments();
    void go(const QString& location);

    qint64 id_;
    PageApi api_;
    PageStart pageStart_{this, api_, [this] { start(); }};
    Asked asked_;
    std::optional<Json> employee_;
    JsonRows months_;
    std::optional<qint64> currentId_;
    // The salary on screen without its lists, and its lines and payments, whose rows are made
    // from them when they are shown.
    std::optional<Json> salary_;
    JsonRows salaryLines_;
    JsonRows salaryPayments_;
    RecordEditor* editor_;

    AppTextField* code_;
    PickDropdown* monthDrop_;
    QVBoxLayout* below_;
    QList<QWidget*> cards_;
    GridTable* lines_ = nullptr;
    GridTable* payments_ = nullptr;
    // The two lists stay across reloads (their rows replaced), so that the keyboard on one stays
    // there after an edit or a delete reads the salary again.
    GridTable* lineList_ = nullptr;
    GridTable* paymentList_ = nullptr;
    QWidget* linesCard_ = nullptr;
    QWidget* paymentsCard_ = nullptr;
};

}  // namespace zorvane
