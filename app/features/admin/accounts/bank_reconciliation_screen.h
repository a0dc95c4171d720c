#pragma once
// Bank reconciliation at "/accounts/bank-reconciliation": the postings of a bank account in a
// date range, the statement date the user records for each, and the server's balances.

#include "core/endpoints/accounts_api.h"
#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "core/support/async.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QPushButton;

namespace zorvane {

class AppDropdown;
class DateBox;
class GridTable;
class PickDropdown;
class SearchButton;

class BankReconciliationScreen : public QWidget {
    Q_OBJECT
public:
    explicit BankReconciliationScreen(QWidget* parent = nullptr);

    std::optional<qint64> bankAccount() const { return bank_; }
    QDate dateFrom() const { return from_; }
    QDate dateTo() const { return to_; }
    const JsonRows& rows() const { return rows_; }
    // The statement date of a posting as the page holds it now.
    std::optional<QDate> statementDate(qint64 postingId) const { return dates_.value(postingId); }
    bool isBusy() const { return busy_; }
    GridTable* table() const { return table_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> loadBanks();
    QCoro::Task<void> search();
    QCoro::Task<void> save();
    void pickDate(qint64 postingId);
    void showRows();
    void showTotals();
    void showState();

    bool started_ = false;
    std::optional<AdminApi> api_;
    RequestSerial serial_;
    // Search was pressed: the answer says how many records it found.
    bool sayCount_ = false;
    std::optional<qint64> bank_;
    QString status_ = QStringLiteral("Reconciled");
    QDate from_;
    QDate to_;
    JsonRows rows_;
    QHash<qint64, std::optional<QDate>> dates_;
    Json totals_ = Json::object();
    bool busy_ = false;
    bool saving_ = false;
    std::optional<QString> error_;

    PickDropdown* bankBox_;
    AppDropdown* statusBox_;
    DateBox* fromBox_;
    DateBox* toBox_;
    QLabel* errorLabel_;
    GridTable* table_;
    QHash<QString, QLabel*> totalLabels_;
    SearchButton* searchButton_;
    QPushButton* saveButton_;
};

}  // namespace zorvane
