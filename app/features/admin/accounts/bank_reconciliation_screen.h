#pragma once
// Bank reconciliation at "/accounts/bank-reconciliation": the postings of a bank account in a
// date range, the statement date the user records for each, and the server's balances.

#include "core/endpoints/accounts_api.h"
#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_editor.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class QFrame;
class QLabel;
class QPushButton;

namespace zorvane {

class AppDropdown;
class ChoiceFailure;
class DateBox;
class GridTable;
class PickDropdown;
class RecordEditor;
class SearchButton;
struct TableCell;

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
    bool isBusy() const;
    GridTable* table() const { return table_; }

private:
    // The bank account, status and dates searched; the postings; what the books and the bank
    // say, and their difference.
    QWidget* criteriaRow();
    static GridTable* postingsTable();
    QFrame* totalsPanel();
    // The postings read for the criteria, and the statement dates picked saved over them as read
    // again.
    RecordEditorOptions editorOptions();
    // The criteria the postings were read for.
    struct Criteria {
        std::optional<qint64> bank;
        QDate from;
        QString status;
        QDate to;
    };
    // Reads the bank accounts, then the postings of the first.
    QCoro::Task<void> start();
    // The postings of `asked` with their statement dates as the server holds them, as a save
    // sends them.
    static Json bodyOf(const JsonRows& rows);
    // The postings with the statement dates in `dates`.
    static Json bodyOf(const JsonRows& rows, const QHash<qint64, std::optional<QDate>>& dates);
    QCoro::Task<JsonRows> postingsOf(Criteria asked);
    void pickDate(int row);
    // The statement date of the posting in row `row`, with its buttons.
    TableCell statementCell(int row);
    void showStatement(int row);
    void showRows();
    void showTotals();

    PageApi api_;
    // Search was pressed: the answer says how many records it found.
    bool sayCount_ = false;
    std::optional<qint64> bank_;
    QString status_ = QStringLiteral("Reconciled");
    QDate from_;
    QDate to_;
    Criteria shown_;
    JsonRows rows_;
    QHash<qint64, std::optional<QDate>> dates_;
    Json totals_ = Json::object();

    PickDropdown* bankBox_;
    ChoiceFailure* banksFailure_;
    AppDropdown* statusBox_;
    DateBox* fromBox_;
    DateBox* toBox_;
    GridTable* table_;
    QHash<QString, QLabel*> totalLabels_;
    SearchButton* searchButton_;
    QPushButton* saveButton_;
    RecordEditor* editor_ = nullptr;
    PageStart pageStart_{this, api_, [this] { runDetached(start()); }};
};

}  // namespace zorvane
