#pragma once
// The screens at "/hr/payment" and "/hr/payments/<id>/edit": a salary payment to one
// employee for one month from a cash or bank ledger, new or changed. Before a new amount is
// typed the server says what may still be paid; while it refuses, nothing can be saved.

#include "core/endpoints/admin_api.h"
#include "core/http/errors.h"
#include "core/models/json.h"
#include "core/support/async.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/record_list.h"

#include <QDate>
#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>

class QLabel;
class QProgressBar;
class QPushButton;

namespace zorvane {

class AppTextField;
class EmployeeSelector;
class FormGrid;
class RecordEditor;
class TextController;

class SalaryPaymentScreen : public QWidget {
    Q_OBJECT
public:
    // No id: a new payment; an id: that payment is edited.
    explicit SalaryPaymentScreen(std::optional<qint64> id, QWidget* parent = nullptr);

    // The first load has ended (the form, or what failed with "Try again").
    bool isReady() const;
    std::optional<qint64> employeeId() const { return employeeId_; }
    EmployeeSelector* selector() const { return selector_; }
    QPushButton* saveButton() const { return save_; }
    RecordEditor* editor() const { return editor_; }

protected:
    void start();

private:
    QCoro::Task<void> loadPayable();
    // The payable read again once a held save's check has ended: found not booked, the typed
    // amount stays over what the school now proposes; found booked, the next payment has
    // started and keeps its own.
    QCoro::Task<void> payableAgain();
    // Empties the form and makes it anew (RecordEditorOptions::afresh).
    void reset();
    // The payment's read (the ledgers, and an edit's stored payment) and save.
    RecordEditorOptions editorOptions();
    // Shows the stored payment `p` in the form's values.
    void takeStored(const Json& p);
    void buildPage();
    // The form's parts: the employee, month, voucher, amount, ledger, cheque, type and notes;
    // the refusals and the payable amount with its busy line and "Try again".
    void addPaymentFields(FormGrid* form);
    void addPayableLines(FormGrid* form);
    void showState();
    // Save waits for the payable answer of the employee and month chosen now.
    bool canSave() const;
    bool isCash() const;
    // The body sent for the form as it stands.
    Json body() const;
    // What of the form is the user's own work (see RecordEditorOptions::unsaved).
    Json typedWork() const;
    // A new payment went through: its fields empty for the next one, whose amount is asked.
    QCoro::Task<void> startNext();

    std::optional<qint64> id_;
    PageApi api_;
    PageStart pageStart_{this, api_, [this] { start(); }};
    std::optional<qint64> campusId_;
    std::optional<qint64> employeeId_;
    QDate month_;
    std::optional<qint64> ledgerId_;
    QDate chequeDate_;
    QString paymentType_ = QStringLiteral("normal");
    TextController* voucher_;
    TextController* amount_;
    TextController* chequeNo_;
    TextController* notes_;
    // The amount the server proposed or stored, as it was put into the form.
    QString proposedAmount_;
    JsonRows ledgers_;
    FieldErrors fieldErrors_;
    std::optional<QString> payableMessage_;
    // The message is a failure to fetch the payable amount, not the server's refusal.
    bool payableFailed_ = false;
    int generation_ = 0;
    // How many times the next payment has started (startNext).
    int nextStarts_ = 0;
    RequestSerial payableSerial_;
    // A payable check runs; the employee and month whose answer came last (an edit starts
    // with those of the stored payment).
    bool payablePending_ = false;
    std::optional<std::pair<qint64, QDate>> payableFor_;

    QWidget* formHolder_;
    RecordEditor* editor_;
    EmployeeSelector* selector_ = nullptr;
    QPointer<AppTextField> voucherField_;
    QPointer<AppTextField> amountField_;
    QPointer<AppTextField> chequeNoField_;
    QPointer<QLabel> formErrors_;
    QPointer<QLabel> payableBox_;
    QPointer<QProgressBar> payableBusy_;
    QPointer<QPushButton> payableAgain_;
    QPointer<QPushButton> save_;
};

}  // namespace zorvane
