#pragma once
// The receipt shown after fees were received, which can be copied as text.

#include <QDialog>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <utility>

class QLabel;
class QPushButton;

namespace zorvane {

// ---- Fee receipt ----------------------------------------------------------------------------------

// The pairs of a receipt, (label, value), in display order.
using ReceiptLines = QList<std::pair<QString, QString>>;

// "Fee Receipt", a line break, then "label: value" per pair joined by line breaks.
QString feeReceiptText(const ReceiptLines& lines);

// What "Copy" says once the text is on the clipboard.
inline const QString kCopiedReceipt = QStringLiteral("Copied to the clipboard.");

// The receipt dialog: one row per pair, "Copy" (puts feeReceiptText on the clipboard, says so
// and stays open) and "Close". Deletes itself once closed.
class FeeReceiptDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kContentWidth = 380;
    static constexpr int kRowPadding = 3;

    explicit FeeReceiptDialog(ReceiptLines lines, QWidget* parent = nullptr);

    const ReceiptLines& lines() const { return lines_; }
    QLabel* titleLabel() const { return title_; }
    QPushButton* copyButton() const { return copy_; }
    QPushButton* closeButton() const { return close_; }
    // The label and value texts of each row, in order.
    QList<std::pair<QLabel*, QLabel*>> rows() const { return rows_; }

private:
    ReceiptLines lines_;
    QString copyText_;
    QLabel* title_;
    QPushButton* copy_;
    QPushButton* close_;
    QList<std::pair<QLabel*, QLabel*>> rows_;
};

// Opens the receipt over the window of `context` without waiting.
FeeReceiptDialog* openFeeReceipt(QWidget* context, ReceiptLines lines);
// Opens the receipt and completes once it is closed (or its window is gone).
QCoro::Task<void> showFeeReceipt(QWidget* context, ReceiptLines lines);

}  // namespace zorvane
