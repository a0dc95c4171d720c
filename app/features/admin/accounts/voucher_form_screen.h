#pragma once
// One voucher of a kind at "/accounts/<kind>/new" and "/accounts/<kind>/<id>": the header
// (number, date, cash/bank ledger, cheque details unless paid in cash, notes) and the grid of
// lines. The server checks and keeps everything; the screen shows its field errors in place.

#include "core/endpoints/accounts_api.h"
#include "features/admin/accounts/line_grid_form.h"

#include <QDate>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

class QLabel;

namespace zorvane {

class AppTextField;
class DateBox;
class PickDropdown;

class VoucherFormScreen : public LineGridForm {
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
    const std::vector<LineRow>& lineRows() const { return rows_; }
    std::optional<qint64> ledgerId() const { return ledgerId_; }
    // True when the chosen cash/bank ledger is the school's cash ledger.
    bool isCash() const;

protected:
    QCoro::Task<std::function<void()>> loadRecord() override;
    Json body() const override;
    Json typed() const override;
    QCoro::Task<Json> storedRecord(qint64 id) override;
    Json recordBody(const Json& record) const override;
    QCoro::Task<QString> send(Json body) override;
    FieldErrors refusal() const override;
    QCoro::Task<void> deleteSavedLine(qint64 lineId) override;
    std::function<QCoro::Task<Json>(int page)> filedPages(const Json& sent) const override;
    bool mayBeFiled(const Json& row, const Json& sent) const override;
    Json comparable(Json body, const Json& sent) const override;
    std::size_t lineCount() const override { return rows_.size(); }
    qint64 lineIdAt(std::size_t line) const override { return rows_[line].line.id; }
    void addLine() override { rows_.push_back({}); }
    void eraseLine(std::size_t line) override;
    void clearLines() override { rows_.assign(1, LineRow{}); }
    std::vector<AdaptiveColumn> lineColumns() const override;
    TableCell cellAt(std::size_t line, int column) const override;
    void showHeader() override;
    void showFieldErrors() override;
    void showTotals() override;
    void clearHeader() override;

private:
    QString ledgerName(std::optional<qint64> id) const;
    TableCell lineAmountCell(std::size_t line, int column, const char* field) const;

    VoucherKind kind_;
    std::optional<AccountLookups> lookups_;
    std::optional<QDate> voucherDate_;
    std::optional<QDate> chequeDate_;
    std::optional<qint64> ledgerId_;
    std::vector<LineRow> rows_;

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
    QLabel* totalAmount_ = nullptr;
    QLabel* totalDebit_ = nullptr;
    QLabel* totalCredit_ = nullptr;
};

}  // namespace zorvane
