#pragma once
// Pieces the payroll setup screens share: the list card that switches between the load
// error, the spinner and the table, the edit dialog frame with "Cancel" and "Save", and the
// texts of pay-head types.

#include "core/models/json.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <optional>

class QPushButton;
class QVBoxLayout;

namespace zorvane {

class GridTable;
class LoadBox;

// "Deduction" for a type below 1, "Addition" otherwise.
QString payTypeText(std::int64_t type);

// The body of a list card: a LoadBox over a GridTable with "No record found.".
struct PayrollList {
    LoadBox* box;
    GridTable* table;
};
PayrollList payrollList(const QStringList& headers);
// The error alone while one is set, else the spinner until rows have arrived, else the table.
void showPayrollList(const PayrollList& list, bool hasRows, const std::optional<QString>& error);

// A dialog window on every window size: the title, the fields one under the other, then
// "Cancel" (closes with no answer) and a filled "Save". While busy neither Save nor a
// dismissal does anything.
class PayrollEditDialog : public QDialog {
    Q_OBJECT
public:
    PayrollEditDialog(const QString& title, QWidget* window);

    void addField(QWidget* field);
    // The width the dialog's fields take.
    double fieldWidth() const { return fieldWidth_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* saveButton() const { return save_; }
    bool isBusy() const { return busy_; }
    void setBusy(bool busy);

public Q_SLOTS:
    void reject() override;

private:
    QVBoxLayout* fields_;
    double fieldWidth_;
    QPushButton* cancel_;
    QPushButton* save_;
    bool busy_ = false;
};

// Opens the dialog over `opener`'s window (closed with the opener) and answers true when it
// was accepted.
QCoro::Task<bool> runEditDialog(QWidget* opener, QDialog* dialog);

}  // namespace zorvane
