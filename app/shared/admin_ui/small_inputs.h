#pragma once
// Small inputs of the criteria and form cards: a drop-down over ids, a date box, a time box
// and a month-and-year chooser. Each shows the value its screen passes in and reports a new
// one through its signal (and shows it at once).

#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_fields.h"

#include <QDate>
#include <QList>
#include <QTime>
#include <QWidget>

#include <optional>
#include <utility>

namespace zorvane {

class ChoiceTexts;

// A drop-down of ids shown by their texts, in a field box of the given width (its span follows
// the width). A value that is not among the ids shows the empty field. The choices are
// shown through a model over the list given (shared, not copied).
class PickDropdown : public FieldBox {
    Q_OBJECT
public:
    using Items = QList<std::pair<qint64, QString>>;

    PickDropdown(const QString& label, double width, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    QString label() const { return label_; }
    void setItems(const Items& items);
    const Items& items() const { return items_; }
    // The screen's value. A change of label, value or items starts the field afresh on this
    // value, whatever the user picked in it before; the same items again change nothing. The
    // same value again brings the field back to it when it shows another pick.
    void setValue(std::optional<qint64> value);
    // setItems and setValue in one: the choices are put in the field once, not once for each.
    void setChoices(const Items& items, std::optional<qint64> value);
    std::optional<qint64> value() const { return value_; }
    // What the field shows now.
    std::optional<qint64> shownValue() const;

    FieldComboBox* comboBox() const { return combo_; }

Q_SIGNALS:
    void changed(qint64 id);

private:
    void refill(bool fresh);

    FieldComboBox* combo_;
    ChoiceTexts* texts_;
    QString label_;
    Items items_;
    std::optional<qint64> value_;
};

// A date box that cannot be typed in: shows the date as dd/MM/yyyy and opens the calendar
// (from 2000-01-01, or the first date set, to lastDate or 2100-01-01) when clicked. A shown
// date outside that range is still offered by the calendar, so confirming it keeps it.
// States no span of its own.
class DateBox : public QWidget {
    Q_OBJECT
public:
    static QDate defaultFirstDate() { return QDate(2000, 1, 1); }
    static QDate defaultLastDate() { return QDate(2100, 1, 1); }

    explicit DateBox(const QString& label, double width = 200, QWidget* parent = nullptr);

    void setValue(QDate value);  // a null date shows the empty box
    QDate value() const { return value_; }
    void setFirstDate(QDate firstDate);  // null: 2000-01-01
    QDate firstDate() const { return first_.isValid() ? first_ : defaultFirstDate(); }
    void setLastDate(QDate lastDate);  // null: 2100-01-01
    QDate lastDate() const { return last_.isValid() ? last_ : defaultLastDate(); }

    FieldLineEdit* box() const { return box_; }
    FieldBox* fieldBox() const { return fieldBox_; }
    void openPicker();

Q_SIGNALS:
    void changed(QDate value);

private:
    FieldBox* fieldBox_;
    FieldLineEdit* box_;
    QDate value_;
    QDate first_;
    QDate last_;
};

// A time box that opens the time picker when clicked: 140 wide and labelled "Time" unless
// given its own label and width. States no span.
class TimeBox : public QWidget {
    Q_OBJECT
public:
    static constexpr double kWidth = 140;

    explicit TimeBox(QTime value = QTime(), QWidget* parent = nullptr);
    TimeBox(const QString& label, double width, QTime value = QTime(), QWidget* parent = nullptr);

    void setValue(QTime value);
    QTime value() const { return value_; }
    // The short time form of the locale (12-hour with AM/PM or 24-hour).
    static QString timeText(QTime time);

    FieldLineEdit* box() const { return box_; }
    void openPicker();

Q_SIGNALS:
    void changed(QTime value);

private:
    FieldLineEdit* box_;
    QTime value_;
};

// Month ("January".."December", 150 wide) and year (110 wide) side by side, 8 apart, the
// year wrapping under the month when the row is too narrow. Reports the first day of the
// chosen month. States no span.
class MonthBox : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMonthWidth = 150;
    static constexpr double kYearWidth = 110;
    static constexpr int kGap = 8;

    explicit MonthBox(const QString& label, QDate value = QDate(), QWidget* parent = nullptr);

    void setValue(QDate value);
    QDate value() const { return value_; }

    // The years offered: six before the current year to two after it.
    static QList<int> offeredYears(int currentYear);
    static QStringList monthNames();

    FieldComboBox* monthBox() const { return month_; }
    FieldComboBox* yearBox() const { return year_; }

Q_SIGNALS:
    void changed(QDate firstOfMonth);

private:
    void showValue();

    FieldComboBox* month_;
    FieldComboBox* year_;
    QList<int> years_;
    QDate value_;
};

}  // namespace zorvane
