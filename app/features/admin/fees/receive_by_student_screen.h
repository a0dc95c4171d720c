#pragma once
// The screen at "/fees/receive-student": one student's unpaid fee slips, paid by spreading an
// amount over them in the server's order or by ticking whole slips; after the save a receipt
// shows and the slips that are left load again. The student and the slips are a searched record:
// its loading sign, what failed with "Try again"; the save goes through its editor.

#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "core/models/money.h"
#include "core/support/async.h"
#include "shared/admin_ui/fee_receipt_dialog.h"
#include "shared/admin_ui/student_card_box.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/searched_record.h"
#include "shared/admin_ui/table_cells.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace zorvane {

class AppTextField;
class GridTable;
class SearchedRecord;
class StudentCardBox;

// One unpaid slip as the spreading sees it: what is due on it and what it takes.
struct SlipDue {
    Money due;
    Money received;
};

// Pays the slips in order, each in full while the amount lasts; the slip on which it runs
// out takes the rest, later ones nothing. A slip with nothing due takes nothing. Whatever is
// left after the last slip is booked on none. The amounts are split in whole cents, so what a
// slip takes is never a fraction of a cent off its due.
void spreadAmount(Money amount, QList<SlipDue>& slips);

class ReceiveByStudentScreen : public QWidget {
    Q_OBJECT
public:
    struct Slip {
        qint64 id = 0;
        std::optional<QDate> month;
        Money balance;
        QString lateFee;  // as typed
        Money received;
        // The late fee as the school held it when the slip was read.
        Money heldLate;
        std::optional<QString> lateError;
        Money late() const;
        Money due() const;  // balance + late
    };

    explicit ReceiveByStudentScreen(QWidget* parent = nullptr);

    const QList<Slip>& slips() const { return slips_; }
    const std::optional<Json>& card() const { return card_; }
    bool isBusy() const;
    Money totalReceivable() const;
    Money totalReceived() const;

private:
    // The date and registration number; the slips with the amount received and its totals.
    QWidget* lookupForm();
    QWidget* feeDetails();
    // The save of the slips ticked, and the student's read that the save sits in.
    RecordEditorOptions editorOptions();
    SearchedRecord::Options sheetOptions(RecordEditorOptions options);
    void lookup(const QString& reg);
    // Reads the slips of `reg` in place of those on screen.
    void showStudent(const QString& reg);
    // Shows the student `reg` names, with the unpaid slips.
    void take(const QString& reg, const Json& card, const JsonRows& unpaid);
    void distribute();
    void toggle(int index, bool ticked);
    // Marks the amounts that do not read as numbers; answers whether any was refused.
    bool refuseUnreadable();
    ReceiptLines receiptOf(const Json& sent) const;
    // A save went through: its receipt, then what is left unpaid.
    QCoro::Task<void> booked();
    void rebuildTable();
    void refresh();
    void refreshLine(int index);
    // Every line's tick and figures, after the amount was spread again.
    void refreshLines();
    // A slip's tick and its late fee, as the line stands.
    TableCell selectCell(int index);
    TableCell lateFeeCell(int index);
    // A line's figures as its cells show them.
    static QString receivedText(const Slip& slip);
    static QString balanceText(const Slip& slip);

    PageApi api_;
    PageStart pageStart_{this, api_, [] {}, true};
    QDate receivedOn_;
    std::optional<Json> card_;
    // The number the card and slips on screen were looked up with: the save goes to it.
    QString cardRegNo_;
    QList<Slip> slips_;
    bool sendMessage_ = false;
    // The receipt of the save under way.
    ReceiptLines receipt_;
    // What each slip of the save under way would owe once it was booked, in cents.
    struct SentSlip {
        qint64 id = 0;
        std::int64_t paidDown = 0;
    };
    QList<SentSlip> sentSlips_;
    std::optional<QString> regError_;
    std::optional<QString> amountError_;

    AppTextField* reg_;
    StudentCardBox* cardBox_;
    GridTable* table_;
    QCheckBox* sendBox_;
    QLabel* receivableBox_;
    AppTextField* amount_;
    QLabel* balanceBox_;
    QPushButton* save_;
    SearchedRecord* sheet_;
};

}  // namespace zorvane
