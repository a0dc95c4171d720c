#pragma once
// Pieces the fee screens share with the payroll and message screens: the card of the student
// found by registration number, and the receipt shown after fees were received, which can
// be copied as text; the month field of the fee forms.

#include "core/models/json.h"
#include "shared/admin_ui/page_parts.h"

#include "shared/admin_ui/form_grid.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>

class QLabel;
class QPushButton;

namespace zorvane {

class FieldBox;
class FieldLineEdit;

// "March, 2024": the month's English name, ", " and the year; the day is ignored.
QString monthLong(QDate date);

// ---- MonthField ----------------------------------------------------------------------------------

// A read-only field showing a month in words; a click opens the calendar ("Select any day of
// the month") and reports the first day of the picked date's month. Shows whatever month it
// is given: the screen stores what it reports and hands it back with setValue.
class MonthField : public QWidget, public FormSpanned {
    Q_OBJECT
public:
    static QDate firstDate() { return QDate(2000, 1, 1); }
    static QDate lastDate() { return QDate(2100, 1, 1); }

    explicit MonthField(const QString& label, QDate value, double width = 200, QWidget* parent = nullptr);

    void setValue(QDate value);
    QDate value() const { return value_; }
    FieldLineEdit* box() const { return box_; }
    void openPicker();

    FormSpan formSpan() const override { return FormSpan::Normal; }

Q_SIGNALS:
    void changed(QDate firstOfMonth);

private:
    FieldLineEdit* box_;
    QDate value_;
};

// ---- StudentCardBox ----------------------------------------------------------------------------

// The student found on a fee screen: a person badge, the name, and the campus, class and
// section; placeholders while no student is found. An optional note (the month of a fee
// slip) stands in a strip under the rows.
class StudentCardBox : public Card {
    Q_OBJECT
public:
    static constexpr int kPadding = 14;
    static constexpr int kAvatarRadius = 28;
    static constexpr int kIconSize = 30;
    static constexpr int kNameSize = 17;
    // The row labels, in order.
    static const QStringList& rowLabels();

    // `student`: the student-card reply ("name", "campusName", "className", "sectionName"),
    // none while no student is found.
    explicit StudentCardBox(std::optional<Json> student = std::nullopt, std::optional<QString> note = std::nullopt,
                            QWidget* parent = nullptr);

    void setStudent(std::optional<Json> student);
    void setNote(std::optional<QString> note);
    const std::optional<Json>& student() const { return student_; }

    QLabel* nameLabel() const { return name_; }
    // The value shown in the row of the label (whole; drawn cut with an ellipsis when long).
    QString valueText(const QString& rowLabel) const;
    QLabel* valueLabel(const QString& rowLabel) const;
    // The note strip; hidden without a note.
    QLabel* noteLabel() const { return note_; }
    // The colour the person icon is drawn in.
    ColorRole iconRole() const;

private:
    void showStudent();

    std::optional<Json> student_;
    QWidget* avatar_;
    QLabel* name_;
    QList<std::pair<QString, QLabel*>> values_;
    QLabel* note_;
};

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
    const QString& copyText() const { return copyText_; }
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
