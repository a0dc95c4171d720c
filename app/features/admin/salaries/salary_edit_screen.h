#pragma once
// The screen at "/hr/salary-register/<id>": one employee's salary of one month with its
// lines and payments; a line's amount is changed in a small dialog, lines and payments are
// removed, and the employee's other months are reached by code or from the month list.

#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "core/support/async.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace zorvane {

class AppTextField;
class GridTable;
class PickDropdown;

class SalaryEditScreen : public QWidget {
    Q_OBJECT
public:
    explicit SalaryEditScreen(qint64 id, QWidget* parent = nullptr);

    std::optional<qint64> currentSalaryId() const { return currentId_; }
    const std::optional<Json>& salary() const { return salary_; }
    const std::optional<Json>& employee() const { return employee_; }
    AppTextField* codeField() const { return code_; }
    PickDropdown* monthDrop() const { return monthDrop_; }
    // The tables of the salary on screen; nullptr while none is loaded.
    GridTable* linesTable() const { return lines_; }
    GridTable* paymentsTable() const { return payments_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> openSalary(qint64 id, bool lookupCode);
    QCoro::Task<void> searchCode();
    QCoro::Task<void> reload();
    QCoro::Task<void> editLine(Json line);
    QCoro::Task<void> deleteLine(Json line);
    QCoro::Task<void> deletePayment(Json payment);
    void setLookup(const Json& reply);
    void showState();
    void go(const QString& location);

    qint64 id_;
    std::optional<AdminApi> api_;
    bool started_ = false;
    std::optional<Json> employee_;
    JsonRows months_;
    std::optional<qint64> currentId_;
    std::optional<Json> salary_;
    std::optional<QString> error_;
    RequestSerial serial_;

    AppTextField* code_;
    PickDropdown* monthDrop_;
    QLabel* errorLabel_;
    QVBoxLayout* below_;
    QList<QWidget*> cards_;
    GridTable* lines_ = nullptr;
    GridTable* payments_ = nullptr;
};

}  // namespace zorvane
