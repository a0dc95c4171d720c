#pragma once
// The time and date-time boxes of the record forms: boxes that cannot be typed in, keep their
// value as text and open a picker when pressed.

#include "shared/admin_ui/field_box.h"

#include <QString>

#include <optional>

namespace zorvane {

class FieldLineEdit;

// A box that cannot be typed in and opens something when pressed, with the icon at its end.
FieldLineEdit* pressableBox(const QString& label, const QString& icon, QWidget* parent = nullptr);

// "HH:mm" as a 12-hour clock: "13:05" gives "01:05 PM", "00:30" "12:30 AM". Parts that are
// not numbers count as 0; a text without ":" (and none) gives "".
QString clockText(const std::optional<QString>& value);

// A box that cannot be typed in, holding a time as "HH:mm" and showing it by clockText; a click
// opens the time picker.
class TimeTextBox : public FieldBox {
    Q_OBJECT
public:
    TimeTextBox(const QString& label, std::optional<QString> value, double width, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    void setValue(std::optional<QString> value);
    const std::optional<QString>& value() const { return value_; }
    FieldLineEdit* box() const { return box_; }
    void openPicker();

Q_SIGNALS:
    // The picked time as "HH:mm".
    void changed(const QString& value);

private:
    FieldLineEdit* box_;
    std::optional<QString> value_;
};

// A box that cannot be typed in, holding a date and time as "yyyy-MM-dd HH:mm" and showing it
// as "01/05/2024 02:30 PM"; a click opens the date picker, then the time picker. A value with
// a zone ("...+05:00", "...Z") is shown and picked on the computer's local clock, and a picked
// one goes back with that clock's offset ("2024-05-01T14:30:00+05:00").
class DateTimeBox : public FieldBox {
    Q_OBJECT
public:
    DateTimeBox(const QString& label, std::optional<QString> value, double width, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    void setValue(std::optional<QString> value);
    const std::optional<QString>& value() const { return value_; }
    FieldLineEdit* box() const { return box_; }
    void openPicker();

    // The text shown for a value; "" when it does not read as a date and time.
    static QString displayText(const std::optional<QString>& value);

Q_SIGNALS:
    // The picked date and time as "yyyy-MM-dd HH:mm", or with the local offset for a box whose
    // value had a zone.
    void changed(const QString& value);

private:
    FieldLineEdit* box_;
    std::optional<QString> value_;
};

}  // namespace zorvane
