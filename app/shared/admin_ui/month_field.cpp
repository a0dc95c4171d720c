/*
 * Shows a month as text in a pressable box with a calendar button and lets the user choose another
 * through the date picker. Pressing either opens the picker at the field's value, or at today when
 * it has none. The picked day goes out through `changed` as the first of its month; the pick is
 * not stored here, so the box shows it once `setValue` is called.
 */
#include "shared/admin_ui/month_field.h"

#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_fields.h"
#include "theme/icons.h"

#include <QBoxLayout>
#include <QPointer>
#include <QToolButton>

namespace zorvane {

// ---- MonthField ----------------------------------------------------------------------------------

QString monthLong(QDate date)
{
    static const char* const names[] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
    // An invalid date has month 0, which would read before the table; its empty text leaves the
    // box blank.
    if (!date.isValid())
        return {};
    return QStringLiteral("%1, %2").arg(QLatin1String(names[date.month() - 1])).arg(date.year());
}

MonthField::MonthField(const QString& label, QDate value, double width, QWidget* parent)
    : QWidget(parent), box_(new FieldLineEdit(label))
{
    box_->setPressable(true);
    auto* icon = new QToolButton;
    icon->setIcon(materialIcon(QStringLiteral("calendar_month"), ColorRole::Muted, 18));
    icon->setIconSize(QSize(18, 18));
    icon->setAutoRaise(true);
    icon->setFocusPolicy(Qt::NoFocus);
    box_->setTrailingButton(icon);
    connect(icon, &QToolButton::clicked, this, &MonthField::openPicker);
    connect(box_, &FieldLineEdit::pressed, this, &MonthField::openPicker);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new FieldBox(width, box_));
    setFocusProxy(box_);
    setValue(value);
}

void MonthField::setValue(QDate value)
{
    // Does not emit `changed`, so a handler of that signal can call it without a loop.
    value_ = value;
    box_->setText(monthLong(value));
}

void MonthField::openPicker()
{
    QPointer<MonthField> self(this);
    const QDate initial = value_.isValid() ? value_ : FieldClock::today();
    DateTimePicker::current().pickDate(
        this, initial, firstDate(), lastDate(),
        [self](QDate picked) {
            if (!self || !picked.isValid())
                return;
            Q_EMIT self->changed(QDate(picked.year(), picked.month(), 1));
        },
        QStringLiteral("Select any day of the month"));
}

}  // namespace zorvane
