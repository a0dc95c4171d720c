/*
 * Builds the widgets and texts that table rows and pages are put together from, keeping no state
 * between calls. The widget builders return new objects without a parent, so the caller has to
 * place them in a layout or own them. The date texts read the JSON value into an optional first,
 * and an empty optional becomes an empty string.
 */
#include "shared/admin_ui/row_helpers.h"
#include "shared/admin_ui/outside_text.h"

#include "core/models/json_values.h"
#include "shared/admin_ui/kit_style.h"
#include "theme/icons.h"

#include <QBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace zorvane {

namespace {

constexpr int kActionIconSize = 19;
constexpr double kSectionTitleSize = 17;
constexpr int kSectionTitleAbove = 18;
constexpr int kSectionTitleBelow = 8;

QString twelveHour(const QTime& time)
{
    // Hours 0 and 12 both leave remainder 0 and become 12, while 13 becomes 1.
    const int hour = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    // The half of the day comes from the 24-hour value, as hour no longer tells 00:05 from 12:05.
    return two(hour) + QLatin1Char(':') + two(time.minute()) + (time.hour() < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM"));
}

}  // namespace

QToolButton* iconAction(const QString& tooltip, const QString& icon, std::function<void()> onPressed)
{
    auto* button = new QToolButton;
    setButtonKind(button, ButtonKind::Icon);
    button->setIcon(materialIcon(icon, ColorRole::Muted, kActionIconSize));
    button->setIconSize(QSize(kActionIconSize, kActionIconSize));
    setPlainToolTip(button, tooltip);
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    button->setEnabled(static_cast<bool>(onPressed));
    // Calling an empty std::function would throw, so only a real action is connected. With the
    // button as context, the connection ends when the button is destroyed.
    if (onPressed)
        QObject::connect(button, &QToolButton::clicked, button, [onPressed = std::move(onPressed)] { onPressed(); });
    return button;
}

QWidget* rowActions(const QList<QWidget*>& children)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Adding a child to the layout makes row its parent, so the buttons are deleted with the row.
    for (QWidget* child : children)
        layout->addWidget(child);
    row->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    return row;
}

QString serial(int index, int offset)
{
    // Widened before adding, so large values cannot overflow int; index 4 with offset 20 gives 25.
    return QString::number(qint64(index) + offset + 1);
}

QLabel* sectionTitle(const QString& text)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setContentsMargins(0, kSectionTitleAbove, 0, kSectionTitleBelow);
    kit::setText(label, TextRole::TitleMedium, ColorRole::OnSurface, 700, kSectionTitleSize);
    return label;
}

QString dateText(const Json& value)
{
    const std::optional<QDate> date = writtenDay(value);
    return date ? dmy(*date) : QString();
}

QString dmyTime(const Json& value)
{
    const std::optional<WrittenTime> written = writtenTime(value);
    return written ? dmy(written->date) + QLatin1Char(' ') + twelveHour(written->time) : QString();
}

QString dateLong(const Json& value)
{
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::optional<QDate> date = writtenDay(value);
    if (!date)
        return QString();
    const QDate day = *date;
    // Months count from 1 and the table from 0, so this relies on writtenDay giving a valid date.
    return two(day.day()) + QLatin1Char(' ') + QLatin1String(months[day.month() - 1]) + QLatin1Char(' ')
           + QString::number(day.year());
}

// The number 1 and the string "true" both give false.
bool flagOf(const Json& row, const char* key) { return member(row, key) == Json(true); }

}  // namespace zorvane
