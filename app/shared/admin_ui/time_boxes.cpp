/*
 * Shows a stored time, or date and time, in a box whose press opens a picker, and writes the pick
 * back as text. In both box classes setValue keeps the text and shows a readable form of it, while
 * openPicker reads the kept text for its starting point and, after a pick, calls setValue and then
 * emits changed. setValue by itself emits nothing, so a value set from code is not reported as the
 * user's. A date and time with a zone is shown on the local clock and written back with an offset;
 * one without a zone stays without.
 */
#include "shared/admin_ui/time_boxes.h"

#include "core/models/json_values.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/small_inputs.h"
#include "theme/icons.h"

#include <QTime>
#include <QToolButton>

namespace zorvane {

namespace {

// The icon at the end of a box that opens a picker or a dialog.
QToolButton* boxIcon(const QString& name)
{
    auto* button = new QToolButton;
    button->setIcon(materialIcon(name, ColorRole::Muted, Metrics::fieldIconSize));
    button->setIconSize(QSize(Metrics::fieldIconSize, Metrics::fieldIconSize));
    // The icon is for the mouse only; the keyboard stops at the box itself, not a second time at
    // its icon.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// A part of "HH:mm" read as a whole number.
std::optional<std::int64_t> partOf(const QStringList& parts, int index)
{
    // The index is not checked here: callers first make sure that there are at least two parts.
    // Text that is no whole number gives an empty result, for which each caller has its own
    // default.
    return intFromText(parts[index].toStdString());
}

// A date and time as "yyyy-MM-dd HH:mm" text, read with the blank standing for "T".
std::optional<QDateTime> readDateTime(const std::optional<QString>& value)
{
    if (!value)
        return std::nullopt;
    QString text = *value;
    // Only the first blank is replaced, so "2024-05-03 14:05" becomes "2024-05-03T14:05"; text
    // that already has the "T" passes unchanged.
    const auto blank = text.indexOf(QLatin1Char(' '));
    if (blank >= 0)
        text[blank] = QLatin1Char('T');
    return parseDate(Json(text.toStdString()));
}

QString hourMinute(QTime time)
{
    return two(time.hour()) + QLatin1Char(':') + two(time.minute());
}

// A value with a zone names a moment: the office reads and picks it on its own clock (the
// computer's local time). A value without one is read as it stands.
std::optional<QDateTime> onOfficeClock(const std::optional<QString>& value)
{
    const auto read = readDateTime(value);
    if (read && read->timeSpec() != Qt::LocalTime)
        return read->toLocalTime();
    return read;
}

// An empty or unreadable value counts as having no zone, so the first pick in an empty box is
// written without one.
bool hasZone(const std::optional<QString>& value)
{
    const auto read = readDateTime(value);
    return read && read->timeSpec() != Qt::LocalTime;
}

// "yyyy-MM-ddTHH:mm:00+hh:mm": a date and time on the office's clock with that clock's offset
// on the day, so the server reads the moment the user picked.
QString withOfficeOffset(QDate date, QTime time)
{
    const QDateTime local(date, time, Qt::LocalTime);
    // A time the clocks skip takes the offset of the day before, as readDateTime does.
    const int offset = (local.isValid() ? local : QDateTime(date.addDays(-1), time, Qt::LocalTime)).offsetFromUtc();
    // The sign is taken off before the split, so it is written once, in front. An offset of -12600
    // seconds gives 210 minutes, thus 3 hours and 30 minutes behind a minus.
    const int minutes = qAbs(offset) / 60;
    return ymd(date) + QLatin1Char('T') + hourMinute(time) + QStringLiteral(":00")
        + (offset < 0 ? QLatin1Char('-') : QLatin1Char('+')) + two(minutes / 60) + QLatin1Char(':') + two(minutes % 60);
}

}  // namespace

// ---- Boxes that open a picker ----------------------------------------------------------------

FieldLineEdit* pressableBox(const QString& label, const QString& icon, QWidget* parent)
{
    auto* box = new FieldLineEdit(label, parent);
    box->setPressable(true);
    box->setTrailingButton(boxIcon(icon));
    // The icon's click is passed on as the box's own press, so users of the box have one signal to
    // connect.
    QObject::connect(box->trailingButton(), &QToolButton::clicked, box, &FieldLineEdit::pressed);
    return box;
}

// Reads the first two parts and ignores the rest, so "14:05:30" shows as 14:05 does. With fewer
// than two parts the result is empty; a part that is no number counts as 0.
QString clockText(const std::optional<QString>& value)
{
    const QStringList parts = value.value_or(QString()).split(QLatin1Char(':'));
    if (parts.size() < 2)
        return {};
    const std::int64_t hour = partOf(parts, 0).value_or(0);
    const std::int64_t minute = partOf(parts, 1).value_or(0);
    // The hour on a twelve-hour dial: 13 gives 1, while 0 and 12 both give 0 and are then shown as
    // 12. Adding 12 before the second remainder keeps a negative hour in range: -1 gives 11.
    std::int64_t twelve = ((hour % 12) + 12) % 12;
    if (twelve == 0)
        twelve = 12;
    const QString half = hour > 11 ? QStringLiteral("PM") : QStringLiteral("AM");
    return two(twelve) + QLatin1Char(':') + two(minute) + QLatin1Char(' ') + half;
}

// ---- TimeTextBox ----------------------------------------------------------------------------------

TimeTextBox::TimeTextBox(const QString& label, std::optional<QString> value, double width, QWidget* parent)
    : FieldBox(width, nullptr, parent), box_(pressableBox(label, QStringLiteral("schedule"), this))
{
    setChild(box_);
    // Focus given to this widget goes on to the inner box, which is the one that takes the keys.
    setFocusProxy(box_);
    connect(box_, &FieldLineEdit::pressed, this, &TimeTextBox::openPicker);
    setValue(std::move(value));
}

void TimeTextBox::setLabel(const QString& label)
{
    if (box_->label() != label)
        box_->setLabel(label);
}

void TimeTextBox::setValue(std::optional<QString> value)
{
    value_ = std::move(value);
    box_->setText(clockText(value_));
}

void TimeTextBox::openPicker()
{
    // The picker starts at 8:00 unless the value holds a valid time. An unreadable hour falls back
    // to 8 and an unreadable minute to 0, while an hour such as 25 makes the time invalid and
    // leaves 8:00.
    QTime initial(8, 0);
    const QStringList parts = value_.value_or(QString()).split(QLatin1Char(':'));
    if (parts.size() >= 2) {
        const QTime read(int(partOf(parts, 0).value_or(8)), int(partOf(parts, 1).value_or(0)));
        if (read.isValid())
            initial = read;
    }
    // The answer may come after the box is gone; the guarded pointer is then null and the pick is
    // dropped.
    QPointer<TimeTextBox> self(this);
    DateTimePicker::current().pickTime(this, initial, [self](QTime picked) {
        // An invalid time means nothing was picked: the value stays and changed is not emitted.
        if (!self || !picked.isValid())
            return;
        const QString text = hourMinute(picked);
        self->setValue(text);
        Q_EMIT self->changed(text);
    });
}

// ---- DateTimeBox ----------------------------------------------------------------------------------

DateTimeBox::DateTimeBox(const QString& label, std::optional<QString> value, double width, QWidget* parent)
    : FieldBox(width, nullptr, parent), box_(pressableBox(label, QStringLiteral("calendar_today"), this))
{
    setChild(box_);
    setFocusProxy(box_);
    connect(box_, &FieldLineEdit::pressed, this, &DateTimeBox::openPicker);
    setValue(std::move(value));
}

void DateTimeBox::setLabel(const QString& label)
{
    if (box_->label() != label)
        box_->setLabel(label);
}

// Date and time are both taken after the move to the local clock, so the day can differ from the
// one in the text: 22:00 UTC on 1 January shows as 3:00 AM on 2 January where the clock is five
// hours ahead.
QString DateTimeBox::displayText(const std::optional<QString>& value)
{
    const auto read = onOfficeClock(value);
    if (!read)
        return {};
    return dmy(read->date()) + QLatin1Char(' ') + clockText(hourMinute(read->time()));
}

void DateTimeBox::setValue(std::optional<QString> value)
{
    value_ = std::move(value);
    box_->setText(displayText(value_));
}

void DateTimeBox::openPicker()
{
    const auto read = onOfficeClock(value_);
    const QDate initial = read ? read->date() : FieldClock::today();
    const QTime initialTime = read ? read->time() : FieldClock::now().time();
    // Noted before the pickers open, so that the new text takes the same form, with or without an
    // offset, as the value the user started from.
    const bool zoned = hasZone(value_);
    QPointer<DateTimeBox> self(this);
    DateTimePicker::current().pickDate(this, initial, DateBox::defaultFirstDate(), DateBox::defaultLastDate(),
                                       [self, initialTime, zoned](QDate date) {
        if (!self || !date.isValid())
            return;
        // The time is asked for only once a date is picked, and nothing is stored until both are
        // there; leaving either picker without a pick keeps the old value whole.
        DateTimePicker::current().pickTime(self, initialTime, [self, date, zoned](QTime time) {
            if (!self || !time.isValid())
                return;
            const QString text =
                zoned ? withOfficeOffset(date, time) : ymd(date) + QLatin1Char(' ') + hourMinute(time);
            // The box takes the new text before the signal goes out, so whoever listens finds it
            // already up to date.
            self->setValue(text);
            Q_EMIT self->changed(text);
        });
    });
}

}  // namespace zorvane
