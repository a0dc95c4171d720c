#pragma once
// One budget at "/budget/new" and "/budget/<id>": its name, period, type and notes, and the
// grid of lines that give a debit or credit amount to a ledger or a group, as the type says.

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

class AppDropdown;
class AppTextField;
class ChoiceFailure;
class DateBox;

class BudgetFormScreen : public LineGridForm {
    Q_OBJECT
public:
    // One line of the grid.
    struct LineRow {
        qint64 id = 0;                   // 0 for a line never saved
        std::optional<qint64> ledgerId;  // the chosen ledger or group
        QString crDr = QStringLiteral("Dr");
        QString amount = QStringLiteral("0");
    };

    explicit BudgetFormScreen(qint64 id, QWidget* parent = nullptr);

    QString type() const { return type_; }
    const ChoiceMap& targets() const { return targets_; }
    const std::vector<LineRow>& lineRows() const { return rows_; }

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
    std::size_t lineCount() const override { return rows_.size(); }
    qint64 lineIdAt(std::size_t line) const override { return rows_[line].id; }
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
    QCoro::Task<void> changeType(QString type);
    // Reads the ledgers or groups the lines of the chosen type may name.
    QCoro::Task<void> loadTargets();
    TableCell sideCell(std::size_t line) const;
    // The lines of a stored budget as the grid holds them (one empty line when it has none).
    static std::vector<LineRow> linesOf(const Json& budget);
    // The body of a budget from its parts, as a save sends it.
    static Json bodyFrom(const QString& name, const std::optional<QDate>& from, const std::optional<QDate>& to,
                         const QString& type, const QString& notes, const std::vector<LineRow>& rows);
    // What the form would send for `budget` had it loaded that record, untouched.
    static Json bodyOf(const Json& budget);

    QString type_;
    ChoiceMap targets_;
    std::optional<QDate> fromDate_;
    std::optional<QDate> toDate_;
    std::vector<LineRow> rows_;

    AppTextField* name_;
    DateBox* fromBox_;
    FieldErrorText* fromError_;
    DateBox* toBox_;
    FieldErrorText* toError_;
    AppDropdown* typeBox_;
    AppTextField* notes_;
    ChoiceFailure* targetsFailure_;
    QLabel* totalDebit_;
    QLabel* totalCredit_;
};

}  // namespace zorvane
