#pragma once
// The screens at "/hr/payment" and "/hr/payments/<id>/edit": a salary payment to one
// employee for one month from a cash or bank ledger, new or changed. Before a new amount is
// typed the server says what may still be paid; while it refuses, nothing can be saved.

#include "core/endpoints/admin_api.h"
#include "core/http/errors.h"
#include "core/models/json.h"
#include "core/support/async.h"

#include <QDate>
#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>

class QLabel;
class QPushButton;

namespace zorvane {

class AppTextField;
class EmployeeSelector;
class LoadBox;
class TextController;
class UnsavedEdits;

class SalaryPaymentScreen : public QWidget {
    Q_OBJECT
public:
    // No id: a new payment; an id: that payment is edited.
    explicit SalaryPaymentScreen(std::optional<qint64> id, QWidget* parent = nullptr);

    bool isReady() const { return ready_; }
    std::optional<qint64> employeeId() const { return employeeId_; }
    EmployeeSelector* selector() const { return selector_; }
    QPushButton* saveButton() const { return save_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> init();
    QCoro::Task<void> loadPayable();
    QCoro::Task<void> save();
    void reset();
    void buildPage();
    void showState();
    void setBusy(bool busy);
    // Save waits for the payable answer of the employee and month chosen now.
    bool canSave() const;
    bool isCash() const;
    // The body sent for the form as it stands.
    Json body() const;

    std::optional<qint64> id_;
    std::optional<AdminApi> api_;
    bool started_ = false;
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
    bool busy_ = false;
    bool ready_ = false;
    // An edit whose payment did not load: saving would put an empty form over it.
    bool loadFailed_ = false;
    int generation_ = 0;
    RequestSerial payableSerial_;
    // A payable check runs; the employee and month whose answer came last (an edit starts
    // with those of the stored payment).
    bool payablePending_ = false;
    std::optional<std::pair<qint64, QDate>> payableFor_;

    LoadBox* box_;
    EmployeeSelector* selector_ = nullptr;
    QPointer<AppTextField> voucherField_;
    QPointer<AppTextField> amountField_;
    QPointer<AppTextField> chequeNoField_;
    QPointer<QLabel> formErrors_;
    QPointer<QLabel> payableBox_;
    QPointer<QPushButton> payableAgain_;
    QPointer<QPushButton> save_;
    UnsavedEdits* edits_;
    // The payment as a save would have sent it right after loading it.
    Json loadedBody_ = Json::object();
};

}  // namespace zorvane
