#pragma once
// One budget at "/budget/new" and "/budget/<id>": its name, period, type and notes, and the
// grid of lines that give a debit or credit amount to a ledger or a group, as the type says.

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

namespace zorvane {

class AdaptiveDataTable;
struct AdaptiveRow;
struct TableCell;
class AppDropdown;
class AppTextField;
class ChoiceFailure;
class DateBox;
class FieldErrorText;
class LoadSign;
class RecordEditor;
class SpinnerButton;

class BudgetFormScreen : public QWidget {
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

    qint64 id() const { return id_; }
    bool isLoaded() const;
    bool isBusy() const;
    QString type() const { return type_; }
    const ChoiceMap& targets() const { return targets_; }
    const std::vector<LineRow>& lineRows() const { return rows_; }
    AdaptiveDataTable* grid() const { return grid_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Reads the budget and the targets of its type; answers how to show them.
    QCoro::Task<std::function<void()>> load();
    QCoro::Task<void> changeType(QString type);
    // Reads the ledgers or groups the lines of the chosen type may name.
    QCoro::Task<void> loadTargets();
    QCoro::Task<void> removeRow(int index);
    // After a line's delete whose answer was lost: the budget read again, and the line taken
    // out only when the server no longer holds it.
    // After a new budget's save whose answer was lost: a budget of its name that holds what
    // was sent opens as saved; otherwise what was typed stays.
    QCoro::Task<void> recheckNew(Json sent);
    void dropLine(qint64 lineId);
    void takeRowOut(int index);
    void showHeader();
    void showErrors();
    void showGrid();
    AdaptiveRow lineRow(std::size_t i) const;
    TableCell targetCell(std::size_t i) const;
    TableCell sideCell(std::size_t i) const;
    TableCell amountCell(std::size_t i) const;
    void showTotals();
    Json body() const;
    // The lines of a stored budget as the grid holds them (one empty line when it has none).
    static std::vector<LineRow> linesOf(const Json& budget);
    // The body of a budget from its parts, as a save sends it.
    static Json bodyFrom(const QString& name, const std::optional<QDate>& from, const std::optional<QDate>& to,
                         const QString& type, const QString& notes, const std::vector<LineRow>& rows);
    // What the form would send for `budget` had it loaded that record, untouched.
    static Json bodyOf(const Json& budget);
    FieldErrors refusal() const;
    void go(const QString& location);

    qint64 id_;
    bool started_ = false;
    std::optional<AdminApi> api_;
    QString type_;
    ChoiceMap targets_;
    std::optional<QDate> fromDate_;
    std::optional<QDate> toDate_;
    std::vector<LineRow> rows_;
    FieldErrors errors_;

    LoadSign* loading_;
    QWidget* page_;
    QLabel* formError_;
    AppTextField* name_;
    DateBox* fromBox_;
    FieldErrorText* fromError_;
    DateBox* toBox_;
    FieldErrorText* toError_;
    AppDropdown* typeBox_;
    AppTextField* notes_;
    FieldErrorText* linesError_;
    ChoiceFailure* targetsFailure_;
    AdaptiveDataTable* grid_;
    QLabel* totalDebit_;
    QLabel* totalCredit_;
    SpinnerButton* saveButton_;
    RecordEditor* editor_ = nullptr;
};

}  // namespace zorvane
