#pragma once
// The month field of the fee forms.

#include "shared/admin_ui/form_grid.h"

#include <QDate>
#include <QString>
#include <QWidget>

namespace zorvane {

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

}  // namespace zorvane
