#pragma once
// One campus's school calendar at "/schedules": a month grid whose days carry the campus's
// entries (events and holidays) as coloured chips; tapping a day adds an entry, tapping a chip
// edits or removes it. Loads follow the campus and the month shown, the latest one counting.

#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "core/support/async.h"
#include "shared/admin_ui/criteria_picker.h"
#include "shared/admin_ui/page_start.h"

#include <QColor>
#include <QDate>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace zorvane {

class LoadSign;
class RecordEditor;
class SectionCard;

// An entry's colour text as a colour: "#rrggbb" (blanks around it ignored), four names in any
// letter case, and the standard blue for anything else.
QColor calendarColor(const QString& text);
// The colour as "#rrggbb" in lower case, without alpha.
QString calendarHex(const QColor& color);

// The grid of one month: weekday headers from Sunday, blanks up to the weekday of the 1st,
// then one cell per day; the last row stays partly filled.
class CalendarMonthGrid : public QWidget {
    Q_OBJECT
public:
    explicit CalendarMonthGrid(QWidget* parent = nullptr);
    // Replaces the cells; `dayCell` makes the cell of one day.
    void setMonth(QDate first, const std::function<QWidget*(QDate)>& dayCell);
    int leadingBlanks() const { return blanks_; }
    const QList<QWidget*>& dayCells() const { return days_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    int headerHeight() const;
    int rowCount() const;

    QList<QWidget*> headers_;
    QList<QWidget*> blankCells_;
    QList<QWidget*> days_;
    int blanks_ = 0;
};

class SchoolCalendarScreen : public QWidget {
    Q_OBJECT
public:
    explicit SchoolCalendarScreen(QWidget* parent = nullptr);

    CriteriaPicker* picker() const { return picker_; }
    QDate shownMonth() const { return month_; }
    const JsonRows& entries() const { return entries_; }
    // Stands in the month's place while its entries are on their way, or failed.
    LoadSign* loadSign() const { return loadSign_; }
    SectionCard* monthCard() const { return monthCard_; }
    CalendarMonthGrid* grid() const { return grid_; }
    // The cell of a day of the shown month, or nullptr.
    QWidget* dayCell(int day) const;

protected:
    void start();

private:
    void campusChanged();
    void moveMonth(int months);
    // Reads the entries of the month and campus shown.
    void loadMonth();
    void redraw();
    QCoro::Task<void> openEntry(QDate day, std::optional<Json> entry);
    QWidget* makeDayCell(QDate day);

    PageApi api_;
    Criteria criteria_;
    QDate month_;
    JsonRows entries_;
    // The month's entries as they load.
    RecordEditor* monthEntries_ = nullptr;

    QVBoxLayout* pickerHolder_;
    CriteriaPicker* picker_ = nullptr;
    LoadSign* loadSign_;
    SectionCard* monthCard_;
    CalendarMonthGrid* grid_;
    PageStart pageStart_{this, api_, [this] { start(); }, true};
};

}  // namespace zorvane
