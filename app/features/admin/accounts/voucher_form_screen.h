#pragma once
// One voucher of a kind at "/accounts/<kind>/new" and "/accounts/<kind>/<id>": the header
// (number, date, cash/bank ledger, cheque details unless paid in cash, notes) and the grid of
// lines. The server checks and keeps everything; the screen shows its field errors in place.

#include "core/endpoints/accounts_api.h"
#include "core/endpoints/admin_api.h"
#include "core/http/errors.h"
#include "core/support/async.h"

#include <QDate>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QHBoxLayout;
class QWidget;

namespace zorvane {

class AdaptiveDataTable;
struct AdaptiveRow;
struct TableCell;
class AppTextField;
class DateBox;
class FieldErrorText;
class LoadSign;
class PickDropdown;
class RecordEditor;
class SpinnerButton;

class VoucherFormScreen : public QWidget {
    Q_OBJECT
public:
    // One line of the grid: the line it edits and the texts typed for its amounts.
    struct LineRow {
        VoucherLine line;
        QString amount = QStringLiteral("0");
        QString debit = QStringLiteral("0");
        QString credit = QStringLiteral("0");
    };

    VoucherFormScreen(VoucherKind kind, qint64 id, QWidget* parent = nullptr);

    VoucherKind kind() const { return kind_; }
    qint64 id() const { return id_; }
    bool isLoaded() const;
    bool isBusy() const;
    const std::vector<LineRow>& lineRows() const { return rows_; }
    std::optional<qint64> ledgerId() const { return ledgerId_; }
    // True when the chosen cash/bank ledger is the school's cash ledger.
    bool isCash() const;
    AdaptiveDataTable* grid() const { return grid_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Reads the lookups and the voucher; answers how to show them.
    QCoro::Task<std::function<void()>> load();
    QCoro::Task<void> removeRow(int index);
    void takeRowOut(int index);
    void dropLine(qint64 lineId);
    QCoro::Task<void> recheckNew(Json sent);
    void showHeader();
    void showErrors();
    void showGrid();
    AdaptiveRow lineRow(std::size_t i) const;
    TableCell ledgerCell(std::size_t i) const;
    TableCell amountCell(std::size_t i, const char* field) const;
    QString ledgerName(std::optional<qint64> id) const;
    void showTotals();
    VoucherForm formToSend() const;
    FieldErrors refusal() const;
    void go(const QString& location);

    VoucherKind kind_;
    qint64 id_;
    bool started_ = false;
    std::optional<AdminApi> api_;
    std::optional<AccountLookups> lookups_;
    std::optional<QDate> voucherDate_;
    std::optional<QDate> chequeDate_;
    std::optional<qint64> ledgerId_;
    std::vector<LineRow> rows_;
    FieldErrors errors_;

    LoadSign* loading_;
    QWidget* page_;
    QLabel* formError_;
    AppTextField* voucherNo_;
    DateBox* voucherDateBox_;
    FieldErrorText* voucherDateError_;
    AppTextField* notes_;
    PickDropdown* ledger_;
    FieldErrorText* ledgerError_;
    QWidget* chequeDateCell_;
    DateBox* chequeDateBox_;
    QWidget* chequeNoCell_;
    AppTextField* chequeNo_;
    FieldErrorText* linesError_;
    AdaptiveDataTable* grid_;
    QLabel* totalAmount_ = nullptr;
    QLabel* totalDebit_ = nullptr;
    QLabel* totalCredit_ = nullptr;
    SpinnerButton* saveButton_;
    RecordEditor* editor_ = nullptr;
};

}  // namespace zorvane
