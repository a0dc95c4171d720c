/*
 * Supplies the input controls of a form: text fields, drop-downs and date fields, each made of a
 * control that paints or carries its own label inside a frame that shows the error beneath it.
 * User input passes through a validator while it is typed. A check run on validate() then turns
 * the finished value into an error message, which the frame shows and hands to the control as its
 * description. Values set from code take a separate path: they do not count as typing, so length
 * limits leave them whole. Dates come from a replaceable picker that answers through a callback,
 * and the current time comes from a clock that can be overridden.
 */
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/outside_text.h"

#include "core/models/json_values.h"
#include "theme/accessible_parts.h"
#include "theme/icons.h"
#include "theme/keyboard.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QCalendarWidget>
#include <QSpinBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QMetaMethod>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyleOptionComboBox>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace zorvane {

// ---- Validators -------------------------------------------------------------------------------

const QString Validators::kRequired = QStringLiteral("This field is required");
const QString Validators::kInvalidEmail = QStringLiteral("Enter a valid email address");
const QString Validators::kNotANumber = QStringLiteral("Enter a number");

namespace {

// Absent text and text made of whitespace alone count as the same. The email and number checks let
// both through, so an optional field may stay empty and required() alone objects.
bool blank(const std::optional<QString>& text)
{
    return !text || text->trimmed().isEmpty();
}

}  // namespace

std::optional<QString> Validators::email(const std::optional<QString>& text)
{
    if (blank(text))
        return std::nullopt;
    // Static, so the pattern is compiled once. The Unicode option makes \s cover spaces beyond
    // ASCII, such as the no-break space.
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    if (pattern.match(text->trimmed()).hasMatch())
        return std::nullopt;
    return kInvalidEmail;
}

bool readsAsNumber(const QString& text)
{
    // Trimmed first, so " 12 " is judged as "12". Either parser accepting the text is enough.
    const std::string utf8 = text.trimmed().toStdString();
    return intFromText(utf8).has_value() || finiteFromText(utf8).has_value();
}

std::optional<QString> Validators::number(const std::optional<QString>& text)
{
    if (blank(text))
        return std::nullopt;
    if (readsAsNumber(*text))
        return std::nullopt;
    return kNotANumber;
}

std::optional<QString> Validators::required(const std::optional<QString>& text)
{
    if (blank(text))
        return kRequired;
    return std::nullopt;
}

// The limit applies to the QLineEdit that is this object's parent. The inner validator, if there
// is one, judges text that has passed the length check. follow() runs here so that text already in
// the field is measured before the user types.
LengthValidator::LengthValidator(int maxLength, QObject* parent, const QValidator* inner)
    : QValidator(parent), max_(maxLength), allowed_(maxLength), inner_(inner)
{
    follow();
}

// Ties the validator to its parent line edit and keeps allowed_, the length in force now, which is
// never below max_. With max_ 10 and a 14-character text set from code, allowed_ is 14. Deleting
// down to 12 makes it max(10, min(14, 12)) = 12, and deleting down to 8 brings it to 10, where it
// stays while the user types.
void LengthValidator::follow() const
{
    const auto* edit = qobject_cast<const QLineEdit*>(parent());
    // A second call for the same line edit ends here; going on would connect textChanged again and
    // reset the allowance.
    if (!edit || edit == followed_)
        return;
    followed_ = edit;
    // Text the field holds from code stays whole; once the user has typed, the limit holds.
    allowed_ = edit->isUndoAvailable() ? max_ : qMax(max_, int(edit->text().size()));
    // What the user shortens stays held to the limit from then on.
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (followed_ && followed_->isUndoAvailable())
            allowed_ = qMax(max_, qMin(allowed_, int(text.size())));
    });
}

QValidator::State LengthValidator::validate(QString& input, int& pos) const
{
    // The parent can be set after construction, so the line edit is looked up again at each
    // validation.
    follow();
    // Text set from code (the line edit starts its undo history anew with it) is taken whole;
    // typed text, which the history records, is held to what is allowed.
    if (followed_ && !followed_->isUndoAvailable())
        allowed_ = qMax(max_, int(input.size()));
    // size() counts UTF-16 units, so a character outside the basic plane, such as most emoji,
    // takes two of the limit. Invalid makes the line edit refuse the edit.
    if (input.size() > allowed_)
        return Invalid;
    return inner_ ? inner_->validate(input, pos) : Acceptable;
}

void LengthValidator::fixup(QString& input) const
{
    if (inner_)
        inner_->fixup(input);
}

DecimalInputValidator::DecimalInputValidator(int decimals, bool allowNegative, QObject* parent)
    : QValidator(parent), decimals_(decimals), negative_(allowNegative)
{
}

// Builds the pattern from the settings: two decimals with a sign allowed give "-?", then digits
// and commas, then an optional point with up to two digits. So "1,234.5" fits and "1.234" is
// refused at the last key. A negative decimals_ puts no limit on the fraction.
QValidator::State DecimalInputValidator::validate(QString& input, int&) const
{
    const QString fraction = decimals_ < 0 ? QStringLiteral("[0-9]*") : QStringLiteral("[0-9]{0,%1}").arg(decimals_);
    const QRegularExpression pattern(QStringLiteral("^%1[0-9,]*(\\.%2)?$").arg(negative_ ? "-?" : "", fraction));
    if (!pattern.match(input).hasMatch())
        return Invalid;
    // Commas count for nothing here, so "-," is judged as "-". Beginnings such as a lone sign or
    // point may stand while typing goes on, but as Intermediate they hold back the line edit's
    // returnPressed.
    QString plain = input;
    plain.remove(u',');
    if (plain.isEmpty() || plain == u"-" || plain == u"." || plain == u"-.")
        return Intermediate;
    return Acceptable;
}

IntegerInputValidator::IntegerInputValidator(int maxDigits, bool allowNegative, QObject* parent)
    : QValidator(parent), maxDigits_(maxDigits), negative_(allowNegative)
{
}

// The sign is not counted as a digit: with maxDigits_ 3 and negatives allowed, "-123" fits and
// "1234" is refused.
QValidator::State IntegerInputValidator::validate(QString& input, int&) const
{
    const QRegularExpression pattern(QStringLiteral("^%1[0-9]{0,%2}$").arg(negative_ ? "-?" : "").arg(maxDigits_));
    if (!pattern.match(input).hasMatch())
        return Invalid;
    // Empty text and a lone minus must be let through, or the user could neither clear the field
    // nor begin a negative number.
    if (input.isEmpty() || input == u"-")
        return Intermediate;
    return Acceptable;
}

// ---- Today and the pickers --------------------------------------------------------------------

namespace {

// One slot shared by the FieldClock methods, created on first use. An empty function means the
// system clock is read.
std::function<QDateTime()>& nowOverride()
{
    static std::function<QDateTime()> now;
    return now;
}

// The picker used when none is installed. Both methods return at once and answer later through
// done, with a null date or time when the dialog was not accepted. So a caller hears back on
// Cancel too and must test what it gets.
class DialogPicker : public DateTimePicker {
public:
    void pickDate(QWidget* parent, QDate initial, QDate first, QDate last, std::function<void(QDate)> done,
                  QString helpText) override
    {
        auto* dialog = new CalendarDialog(initial, first, last, parent, helpText);
        // The dialog deletes itself on closing. finished arrives before that, so the handler can
        // still read the chosen value from it.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done](int result) {
            done(result == QDialog::Accepted ? dialog->selectedDate() : QDate());
        });
        dialog->open();
    }

    void pickTime(QWidget* parent, QTime initial, std::function<void(QTime)> done) override
    {
        auto* dialog = new TimeDialog(initial, parent);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done](int result) {
            done(result == QDialog::Accepted ? dialog->selectedTime() : QTime());
        });
        dialog->open();
    }
};

// Holds shared ownership of the installed picker; null stands for the built-in dialogs.
std::shared_ptr<DateTimePicker>& installedPicker()
{
    static std::shared_ptr<DateTimePicker> picker;
    return picker;
}

// Dialog buttons in the order given, at the end of the row; QDialogButtonBox would reorder
// them per platform.
QHBoxLayout* dialogButtons(QDialog* dialog, QPushButton*& cancel, QPushButton*& ok)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    ok = new QPushButton(QStringLiteral("OK"), dialog);
    setButtonKind(cancel, ButtonKind::Text);
    setButtonKind(ok, ButtonKind::Text);
    // Return pressed in the dialog clicks OK. That is why the calendar's year box has to take
    // Return for itself.
    ok->setDefault(true);
    row->addWidget(cancel);
    row->addWidget(ok);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    return row;
}

QLabel* dialogTitle(const QString& text, QWidget* parent)
{
    auto* title = new QLabel(text, parent);
    // Plain text, so a title that contains markup characters is shown as written.
    title->setTextFormat(Qt::PlainText);
    setTextStyle(title, TextRole::LabelLarge);
    setTextColor(title, ColorRole::Muted);
    return title;
}

}  // namespace

QDate FieldClock::today()
{
    return now().date();
}

// today() goes through here as well, so one override moves both the date and the time.
QDateTime FieldClock::now()
{
    if (nowOverride())
        return nowOverride()();
    return QDateTime::currentDateTime();
}

void FieldClock::setNow(std::function<QDateTime()> now)
{
    nowOverride() = std::move(now);
}

// Fixes the date but lets the time of day run on from the system clock. The function is asked
// again at each reading, so it may return a different day later. An empty function takes the
// override away, including one put in by setNow().
void FieldClock::setToday(std::function<QDate()> today)
{
    if (!today) {
        nowOverride() = {};
        return;
    }
    nowOverride() = [today = std::move(today)] { return QDateTime(today(), QTime::currentTime()); };
}

// The reference points at the picker installed now. install() lets go of that picker, so the
// reference should not be kept across a change.
DateTimePicker& DateTimePicker::current()
{
    static DialogPicker dialogs;
    if (installedPicker())
        return *installedPicker();
    return dialogs;
}

// Installing null brings the built-in dialogs back.
void DateTimePicker::install(std::shared_ptr<DateTimePicker> picker)
{
    installedPicker() = std::move(picker);
}

CalendarDialog::CalendarDialog(QDate initial, QDate first, QDate last, QWidget* parent, QString helpText)
    : QDialog(parent), calendar_(new QCalendarWidget(this))
{
    const QString title = helpText.isEmpty() ? QStringLiteral("Select date") : helpText;
    setPlainWindowTitle(this, title);
    const PhoneDependent inset = AdminTheme::instance().phoneDependent();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(inset.dialogInset, inset.dialogInset, Metrics::snackInset, Metrics::snackInset);
    column->addWidget(dialogTitle(title, this));
    // The day the calendar opens on is always offered, even outside the range the caller
    // gives: a stored 1985 date of birth opens on 1985, and OK keeps it.
    if (initial.isValid()) {
        first = std::min(first, initial);
        last = std::max(last, initial);
    }
    // The range is set before the selected date, because the calendar holds its selection within
    // its range.
    calendar_->setMinimumDate(first);
    calendar_->setMaximumDate(last);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar_->setGridVisible(false);
    // Weekends look like any other day; the weekday heading is muted.
    QTextCharFormat day;
    day.setForeground(AdminTheme::instance().colors().onSurface);
    calendar_->setWeekdayTextFormat(Qt::Saturday, day);
    calendar_->setWeekdayTextFormat(Qt::Sunday, day);
    QTextCharFormat heading;
    heading.setForeground(AdminTheme::instance().colors().onSurfaceVariant);
    heading.setFont(AdminTheme::instance().text().labelMedium.font());
    calendar_->setHeaderTextFormat(heading);
    // Without a valid initial date the calendar opens on the first day of the range.
    calendar_->setSelectedDate(initial.isValid() ? initial : first);
    column->addWidget(calendar_, 1);
    QPushButton* cancel = nullptr;
    QPushButton* ok = nullptr;
    column->addLayout(dialogButtons(this, cancel, ok));
    // A double click or Return on a day picks it and closes the dialog, with no need for OK.
    connect(calendar_, &QCalendarWidget::activated, this, &QDialog::accept);
    // Runs after the range and the selection are set, since it reads the page shown and the day
    // chosen for the first names.
    nameCalendarParts();
    calendar_->setFocus();
}

// The parts are inner widgets of QCalendarWidget and are found by their object names. One that is
// not found is skipped, so the picker still works, though that part stays unnamed.
void CalendarDialog::nameCalendarParts()
{
    // Qt leaves the month arrows, the month and the year out of Tab and unnamed: a keyboard
    // user could only page month by month, and a screen reader heard "16" alone. Each part is
    // named and is a stop; the year opens its box by Space, where a year is typed.
    const auto part = [this](const char* objectName, const QString& name, bool stop) {
        if (auto* widget = calendar_->findChild<QWidget*>(QLatin1String(objectName))) {
            widget->setAccessibleName(name);
            if (stop)
                widget->setFocusPolicy(Qt::TabFocus);
        }
    };
    part("qt_calendar_prevmonth", QStringLiteral("Previous month"), true);
    part("qt_calendar_nextmonth", QStringLiteral("Next month"), true);
    part("qt_calendar_monthbutton", QStringLiteral("Month"), true);
    part("qt_calendar_yearbutton", QStringLiteral("Year"), true);
    // The year box is no Tab stop of its own; it is reached through the year button.
    part("qt_calendar_yearedit", QStringLiteral("Year"), false);
    // The month and the year are read with what they show ("Month, March"), and told again
    // when the page of the picker turns.
    const auto namePage = [this] {
        const QDate shown(calendar_->yearShown(), calendar_->monthShown(), 1);
        const std::pair<const char*, QString> parts[] = {
            {"qt_calendar_monthbutton", QStringLiteral("Month, ") + QLocale().standaloneMonthName(shown.month())},
            {"qt_calendar_yearbutton", QStringLiteral("Year, ") + QString::number(shown.year())}};
        for (const auto& [objectName, name] : parts) {
            auto* widget = calendar_->findChild<QWidget*>(QLatin1String(objectName));
            // Only a name that really changed is announced: turning from March to April of the
            // same year speaks the month and leaves the year silent.
            if (!widget || widget->accessibleName() == name)
                continue;
            widget->setAccessibleName(name);
            QAccessibleEvent event(widget, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&event);
        }
    };
    connect(calendar_, &QCalendarWidget::currentPageChanged, this, namePage);
    // Called once by hand, because the page shown at the start sends no currentPageChanged to this
    // connection.
    namePage();
    // Return in the year box takes the year typed; it does not also press OK.
    if (auto* yearBox = calendar_->findChild<QSpinBox*>(QStringLiteral("qt_calendar_yearedit"))) {
        keys::markSubmitsItself(yearBox);
        // Brings the year box's keys to eventFilter(), which carries out what Return does there.
        yearBox->installEventFilter(this);
    }
    auto* grid = calendar_->findChild<QAbstractItemView*>(QStringLiteral("qt_calendar_calendarview"));
    // The grid comes last, so the names and the year box above are in place even if it is not
    // found.
    if (!grid)
        return;
    // The grid is named by the day it stands on, in full: the day's own cell says only "16".
    const auto nameGrid = [this, grid] {
        const QDate day = calendar_->selectedDate();
        // The name stays "Days" while the date goes into the description, so it is a change of
        // description that is announced.
        grid->setAccessibleName(QStringLiteral("Days"));
        grid->setAccessibleDescription(QLocale().toString(day, QStringLiteral("dddd d MMMM yyyy")));
        QAccessibleEvent event(grid, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    };
    connect(calendar_, &QCalendarWidget::selectionChanged, this, nameGrid);
    nameGrid();
}

// Acts on Return and Enter in the year box; other events go on to the base class. Returning true
// ends the key here, before it can reach the dialog's default button.
bool CalendarDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched->objectName() == QLatin1String("qt_calendar_yearedit")) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Taken here: passed on, the dialog would press OK with the year not yet set.
            auto* box = static_cast<QSpinBox*>(watched);
            // interpretText() has to come first, since it turns the typed text into the value read
            // below. editingFinished is sent by hand because the key that would bring it is
            // swallowed.
            box->interpretText();
            Q_EMIT box->editingFinished();
            // The day chosen moves to the year typed, and the keyboard back to the days, where
            // the arrows go on from it.
            const QDate was = calendar_->selectedDate();
            const int year = box->value();
            if (was.isValid() && year != was.year()) {
                // Keeps month and day where the new year has them. From 29 February 2024 to 2023,
                // the first of the month reports 28 days, so the choice becomes 28 February 2023.
                const QDate first(year, was.month(), 1);
                const QDate moved(year, was.month(), std::min(was.day(), first.daysInMonth()));
                // A day outside the range lands on its nearest end: with a maximum of 10 May 2025,
                // moving 20 May 2024 to 2025 gives 10 May 2025.
                calendar_->setSelectedDate(std::clamp(moved, calendar_->minimumDate(), calendar_->maximumDate()));
            }
            if (auto* grid = calendar_->findChild<QWidget*>(QStringLiteral("qt_calendar_calendarview")))
                grid->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QDate CalendarDialog::selectedDate() const
{
    return calendar_->selectedDate();
}

TimeDialog::TimeDialog(QTime initial, QWidget* parent) : QDialog(parent), editor_(new QTimeEdit(this))
{
    setWindowTitle(QStringLiteral("Select time"));
    const PhoneDependent inset = AdminTheme::instance().phoneDependent();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(inset.dialogInset, inset.dialogInset, Metrics::snackInset, Metrics::snackInset);
    column->addWidget(dialogTitle(QStringLiteral("Select time"), this));
    // The default locale's short format decides which sections can be edited, AM/PM among them
    // where the locale uses it.
    editor_->setDisplayFormat(QLocale().timeFormat(QLocale::ShortFormat));
    // An invalid time opens the editor at midnight.
    editor_->setTime(initial.isValid() ? initial : QTime(0, 0));
    column->addWidget(editor_);
    QPushButton* cancel = nullptr;
    QPushButton* ok = nullptr;
    column->addLayout(dialogButtons(this, cancel, ok));
    editor_->setFocus();
}

QTime TimeDialog::selectedTime() const
{
    return editor_->time();
}

// ---- Floating labels --------------------------------------------------------------------------

namespace {

// QLineEdit keeps this much room left of its text.
constexpr int kLineEditTextMargin = 2;

// Style rules that depend on a dynamic property are looked at again only when the widget is
// repolished. The comparison spares that work on calls that change nothing, and labels are updated
// on every text change. A property never set reads as false.
void setBoolProperty(QWidget* widget, const char* name, bool value)
{
    if (widget->property(name).toBool() == value)
        return;
    widget->setProperty(name, value);
    repolish(widget);
}

// What is cut in a field reads whole in its tooltip; a tooltip the screen gave stays.
void tipWhenCut(QWidget* widget, const QString& whole)
{
    // The property remembers the tooltip this function last set. A tooltip that differs from it
    // came from elsewhere and is left alone. An empty text clears a tooltip set here once nothing
    // is cut any more.
    static const char* const kOwnTip = "cutTextTip";
    const QString own = widget->property(kOwnTip).toString();
    if (!widget->toolTip().isEmpty() && widget->toolTip() != own)
        return;
    setPlainToolTip(widget, whole);
    // The tooltip is read back from the widget, not taken from the argument, so the next
    // comparison is with what the widget really holds.
    if (own != widget->toolTip())
        widget->setProperty(kOwnTip, widget->toolTip());
}

// Paints a field's label: small at the top edge when floating, else resting where the text
// would be. Answers whether the label had to be cut.
bool paintFieldLabel(QWidget* widget, const QString& label, bool floating, bool error, int left, int rightInset)
{
    if (label.isEmpty())
        return false;
    const AdminTheme& theme = AdminTheme::instance();
    const ColorScheme& s = theme.colors();
    // The later choice wins: disabled goes over error, and error over the floating or resting
    // colour.
    QColor color = floating ? s.primary : s.onSurfaceVariant;
    if (error)
        color = s.error;
    if (!widget->isEnabled()) {
        color = s.onSurface;
        color.setAlphaF(0.38f);
    }
    const TextStyle style = floating ? theme.text().bodySmall.withSize(13).withWeight(600) : theme.text().bodyMedium;
    const QFont font = style.font();
    const QFontMetrics metrics(font);
    // A field narrower than its insets gets width 0 rather than a negative one.
    const int width = std::max(0, widget->width() - left - rightInset);
    QRect rect;
    if (floating)
        rect = QRect(left, Metrics::floatingLabelTop, width, metrics.height());
    else
        rect = QRect(left, 0, width, widget->height());
    // Opens its own painter on the widget, so this must run inside the widget's paint event and
    // after the caller's painter has ended: a widget takes one active painter at a time.
    QPainter painter(widget);
    painter.setFont(font);
    painter.setPen(color);
    const QString shown = metrics.elidedText(label, Qt::ElideRight, width);
    painter.drawText(rect, Qt::AlignLeft | (floating ? Qt::AlignTop : Qt::AlignVCenter), shown);
    return shown != label;
}

}  // namespace

FieldLineEdit::FieldLineEdit(const QString& label, QWidget* parent) : QLineEdit(parent), label_(label)
{
    setAccessibleName(keys::spokenLabel(label));
    // textChanged comes for typed text and for text set from code, so the label rises and rests in
    // both cases.
    connect(this, &QLineEdit::textChanged, this, &FieldLineEdit::updateFloating);
    // Colours are read at painting time, so a repaint is enough to show a changed theme.
    connect(&AdminTheme::instance(), &AdminTheme::changed, this, qOverload<>(&QWidget::update));
    updateFloating();
}

void FieldLineEdit::setLabel(const QString& label)
{
    label_ = label;
    setAccessibleName(keys::spokenLabel(label));
    updateFloating();
    update();
}

bool FieldLineEdit::hasError() const
{
    return property("error").toBool();
}

// Worked out afresh from the field's state, while floating_ keeps what was last applied. A
// focused, empty, pressable field leaves its label resting, since nothing can be typed in its
// place.
bool FieldLineEdit::wantsFloating() const
{
    // A placeholder takes the place where the resting label would stand.
    return !label_.isEmpty() && (!text().isEmpty() || !placeholderText().isEmpty() || (hasFocus() && !pressable_));
}

void FieldLineEdit::updateFloating()
{
    const bool floating = wantsFloating();
    floating_ = floating;
    setBoolProperty(this, "floating", floating);
    update();
}

// Takes over the button given and disposes of the one before; null leaves the field without one.
// Passing the button already in place must do nothing, or it would be deleted while still in use.
void FieldLineEdit::setTrailingButton(QToolButton* button)
{
    if (button == trailing_)
        return;
    if (trailing_) {
        // It may be the sender of the click that replaced it.
        trailing_->hide();
        trailing_->deleteLater();
    }
    trailing_ = button;
    if (trailing_) {
        trailing_->setParent(this);
        setButtonKind(trailing_, ButtonKind::FieldIcon);
        trailing_->setCursor(Qt::ArrowCursor);
        // setParent() hides a widget, so it has to be shown again.
        trailing_->show();
    }
    updateTextMargins();
    placeTrailing();
}

void FieldLineEdit::setLeadingIcon(const QString& name)
{
    leading_ = name;
    updateTextMargins();
    update();
}

void FieldLineEdit::updateTextMargins()
{
    // The text already stands inputInset in from the edge, so just the rest of the icon box is
    // added: a box of 48 with an inset of 16 would add 32.
    const int iconRoom = Metrics::fieldIconBoxWidth - Metrics::inputInset;
    setTextMargins(leading_.isEmpty() ? 0 : iconRoom, 0, trailing_ ? iconRoom : 0, 0);
}

void FieldLineEdit::placeTrailing()
{
    if (!trailing_)
        return;
    const int box = Metrics::fieldIconBoxWidth;
    const int inset = 1;
    // Leaves one pixel free at the top, right and bottom of the field. The position depends on the
    // field's size, so resizeEvent() calls this again.
    trailing_->setGeometry(width() - box - inset, inset, box, height() - 2 * inset);
}

// Turns the field into a button that shows text: typing is off, and a click or an opening key
// emits pressed. The label rule depends on this state, so it is applied again.
void FieldLineEdit::setPressable(bool pressable)
{
    pressable_ = pressable;
    setReadOnly(pressable);
    setCursor(pressable ? Qt::PointingHandCursor : Qt::IBeamCursor);
    updateFloating();
}

void FieldLineEdit::paintEvent(QPaintEvent* event)
{
    // A placeholder set after the label (QLineEdit tells nobody) lifts the label on the
    // next turn; the text's padding follows the floating state.
    if (wantsFloating() != floating_)
        QMetaObject::invokeMethod(this, &FieldLineEdit::updateFloating, Qt::QueuedConnection);
    // The base class paints frame and text first; the icon and the label go on top.
    QLineEdit::paintEvent(event);
    int labelLeft = Metrics::inputInset + kLineEditTextMargin;
    if (!leading_.isEmpty()) {
        // The inset added above cancels out, which leaves the icon box's width plus the text
        // margin, where the text itself begins.
        labelLeft += Metrics::fieldIconBoxWidth - Metrics::inputInset;
        const int size = Metrics::clearIconSize;
        const QRect box(0, 0, Metrics::fieldIconBoxWidth, height());
        // QRect::center() rounds down, hence the added 1: for a box 48 wide the centre is 23, and
        // a 20-pixel icon starts at 23 - 10 + 1 = 14, with 14 pixels free on both sides.
        const QRect iconRect(box.center().x() - size / 2 + 1, box.center().y() - size / 2 + 1, size, size);
        QColor color = colorOf(ColorRole::Muted);
        if (!isEnabled())
            color.setAlphaF(0.38f);
        QPainter painter(this);
        painter.drawPixmap(iconRect, materialPixmap(leading_, color, size, devicePixelRatioF()));
    }
    // Asks wantsFloating() rather than floating_, so the label is already drawn in its right place
    // while the queued update is pending.
    const bool labelCut = paintFieldLabel(this, label_, wantsFloating(), hasError(), labelLeft,
                                          trailing_ ? Metrics::fieldIconBoxWidth : Metrics::inputInset);
    tipWhenCut(this, labelCut ? label_ : QString());
}

void FieldLineEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    updateFloating();
}

void FieldLineEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    updateFloating();
}

void FieldLineEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    placeTrailing();
}

void FieldLineEdit::mousePressEvent(QMouseEvent* event)
{
    if (pressable_) {
        // The base class is not reached on this path, so the focus is given by hand before
        // listeners hear of the press.
        setFocus(Qt::MouseFocusReason);
        Q_EMIT pressed();
        return;
    }
    QLineEdit::mousePressEvent(event);
}

// The keys that commonly open a drop-down open a pressable field too. Return stops here, so such a
// field does not emit returnPressed.
void FieldLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (pressable_) {
        const int key = event->key();
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F4
            || (key == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
            Q_EMIT pressed();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void FieldLineEdit::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    // The label and icon are painted here in a faded colour when disabled, so the change needs a
    // repaint of its own.
    if (event->type() == QEvent::EnabledChange)
        update();
}

FieldComboBox::FieldComboBox(const QString& label, QWidget* parent) : QComboBox(parent), label_(label)
{
    setAccessibleName(keys::spokenLabel(label));
    setItemDelegate(new QStyledItemDelegate(this));
    // A list of thousands of choices (copies, staff, ledgers) is laid out again whenever the
    // field's font or style changes (put in its row, its label floating): with one line per
    // choice, the first choice's height stands for all, so no choice is measured but that one.
    // Choices are elided to the list's width, which is the field's, not the longest choice's.
    if (auto* list = qobject_cast<QListView*>(view())) {
        list->setUniformItemSizes(true);
        list->setTextElideMode(Qt::ElideRight);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    // Keys pressed in the open list go to the view, not to this widget; the filter is what lets
    // typing search the choices.
    view()->installEventFilter(this);
    // Together with the minimum length of 1, this keeps the preferred width from following the
    // longest choice.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QComboBox::currentIndexChanged, this, &FieldComboBox::updateFloating);
    connect(&AdminTheme::instance(), &AdminTheme::changed, this, qOverload<>(&QWidget::update));
    updateFloating();
}

// The model is made on first use, owned by this widget and filled again later. Filling it drops
// the current choice, so a caller that wants to keep it must set it again, as
// AppDropdown::setItems() does.
void FieldComboBox::setTexts(const QStringList& texts)
{
    // One reset for all, however many the choices; a standard item each costs most of a list of
    // thousands.
    if (!texts_) {
        texts_ = new QStringListModel(this);
        setModel(texts_);
    }
    texts_->setStringList(texts);
}

void FieldComboBox::setLabel(const QString& label)
{
    label_ = label;
    setAccessibleName(keys::spokenLabel(label));
    updateFloating();
    update();
}

// The hint is drawn where the label would rest, so having one lifts the label.
void FieldComboBox::setHint(const QString& hint)
{
    if (hint == hint_)
        return;
    hint_ = hint;
    updateFloating();
}

void FieldComboBox::updateFloating()
{
    // An entry without text (the "any" choice of a filter) shows as an empty field.
    const bool shows = currentIndex() >= 0 && !currentText().isEmpty();
    // The result is kept in floating_ for paintEvent(), so whatever alters one of these conditions
    // has to call this method.
    const bool floating = !label_.isEmpty() && (shows || hasFocus() || !hint_.isEmpty());
    floating_ = floating;
    setBoolProperty(this, "floating", floating);
    update();
}

QSize FieldComboBox::sizeHint() const
{
    // Entries are elided rather than widening the field.
    QSize hint = QComboBox::sizeHint();
    hint.setWidth(std::min(hint.width(), Metrics::fieldNaturalWidth));
    return hint;
}

QSize FieldComboBox::minimumSizeHint() const
{
    QSize hint = QComboBox::minimumSizeHint();
    // Independent of the choices: the field can shrink to its arrow and insets, and the text is
    // elided to fit.
    hint.setWidth(Metrics::fieldIconBoxWidth + 2 * Metrics::inputInset);
    return hint;
}

void FieldComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The text is taken out of the option and drawn by hand below, which is how this method learns
    // whether it had to be cut.
    const QString text = option.currentText;
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    bool valueCut = false;
    // A chosen entry without text takes neither branch: the field stays empty, and the hint shows
    // only when nothing is chosen.
    if (!text.isEmpty() && currentIndex() >= 0) {
        QColor color = AdminTheme::instance().colors().onSurface;
        if (!isEnabled())
            color.setAlphaF(0.38f);
        painter.setPen(color);
        const QString shown = fontMetrics().elidedText(text, Qt::ElideRight, field.width());
        valueCut = shown != text;
        painter.drawText(field, Qt::AlignLeft | Qt::AlignVCenter, shown);
    } else if (currentIndex() < 0 && !hint_.isEmpty()) {
        QColor color = colorOf(ColorRole::Muted);
        if (!isEnabled())
            color.setAlphaF(0.38f);
        painter.setPen(color);
        painter.drawText(field, Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(hint_, Qt::ElideRight, field.width()));
    }
    // Has to end here, because paintFieldLabel() opens its own painter on this widget.
    painter.end();
    const bool labelCut =
        paintFieldLabel(this, label_, floating_, property("error").toBool(), Metrics::inputInset, Metrics::fieldIconBoxWidth);
    // There is one tooltip for two texts: a cut value goes before a cut label.
    tipWhenCut(this, valueCut ? text : labelCut ? label_ : QString());
}

void FieldComboBox::focusInEvent(QFocusEvent* event)
{
    QComboBox::focusInEvent(event);
    updateFloating();
}

// Ending the search brings the hidden rows back, so the next opening starts with the full list.
void FieldComboBox::hidePopup()
{
    QComboBox::hidePopup();
    setSearch(QString());
}

bool FieldComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != view() || event->type() != QEvent::KeyPress)
        return QComboBox::eventFilter(watched, event);
    // Typing in the open list searches it: only the choices whose text holds what was typed
    // stay, the first of them current; Backspace takes the last character back.
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers commands = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    const QString typed = key->text();
    // Shift is not among the commands, so capitals can be typed. A space is printable as well, so
    // it goes into the search instead of picking the current choice.
    if (!typed.isEmpty() && typed.at(0).isPrint() && !(key->modifiers() & commands)) {
        setSearch(search_ + typed);
        return true;
    }
    // Backspace carries a control character as its text, so it falls past the test above. With no
    // search going on it is left to the combo box.
    if (key->key() == Qt::Key_Backspace && !search_.isEmpty()) {
        setSearch(search_.chopped(1));
        return true;
    }
    // Nothing matches: Enter picks nothing (it would empty the field).
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (enter && !search_.isEmpty()) {
        const QModelIndex current = view()->currentIndex();
        // A search without a match leaves no current index. The test for hidden rows covers an
        // index that stands on a row the search has put away.
        if (!current.isValid() || hiddenRows_.contains(current.row()))
            return true;
    }
    return QComboBox::eventFilter(watched, event);
}

// Filters by hiding rows, so row numbers stay the same and still match the owner's list. For "an"
// among "Anna", "Bob" and "Dan", row 1 is hidden and row 0 becomes current.
void FieldComboBox::setSearch(const QString& search)
{
    if (search == search_)
        return;
    search_ = search;
    auto* list = qobject_cast<QListView*>(view());
    if (!list)
        return;
    // Rows hidden for the last search are shown first, since a shorter search may match them
    // again. Taking the list out also empties hiddenRows_ for the new pass.
    const QList<int> wereHidden = std::exchange(hiddenRows_, {});
    for (const int row : wereHidden)
        list->setRowHidden(row, false);
    QModelIndex first;
    // An empty search skips the loop, which leaves every row visible.
    for (int row = 0, rows = count(); row < rows && !search_.isEmpty(); ++row) {
        if (itemText(row).contains(search_, Qt::CaseInsensitive)) {
            if (!first.isValid())
                first = model()->index(row, modelColumn(), rootModelIndex());
        } else {
            hiddenRows_.append(row);
            list->setRowHidden(row, true);
        }
    }
    if (!search_.isEmpty()) {
        // With no match, first is invalid and this clears the current index, which is what
        // eventFilter() looks for when Enter is pressed.
        list->setCurrentIndex(first);
        if (first.isValid())
            list->scrollTo(first, QAbstractItemView::PositionAtTop);
    }
    showSearch();
}

// Shows the typed text in a line above the list, made at the first search and reused. If the popup
// has no box layout the filtering still works, without the line.
void FieldComboBox::showSearch()
{
    QWidget* popup = view()->parentWidget();
    auto* column = popup ? qobject_cast<QBoxLayout*>(popup->layout()) : nullptr;
    if (!column)
        return;
    if (!searchLine_) {
        if (search_.isEmpty())
            return;
        searchLine_ = new QLineEdit(popup);
        searchLine_->setObjectName(QStringLiteral("choiceSearch"));
        searchLine_->setAccessibleName(QStringLiteral("Search"));
        searchLine_->setReadOnly(true);
        // The line must not take the focus, or the keys would stop reaching the view and the
        // filter that gathers them.
        searchLine_->setFocusPolicy(Qt::NoFocus);
        searchLine_->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Hidden before the comparison below, so its first showing counts as a change and the
        // popup grows for it.
        searchLine_->hide();
        column->insertWidget(0, searchLine_);
    }
    const bool shown = !search_.isEmpty();
    searchLine_->setText(search_);
    // isHidden() tells the line's own state; isVisible() would also be false whenever the popup is
    // closed. Without this test the popup would grow again with each letter typed.
    if (shown == !searchLine_->isHidden())
        return;
    // The list keeps its height: the open list grows by the search line, shrinks when it goes.
    const int room = searchLine_->sizeHint().height() + column->spacing();
    searchLine_->setVisible(shown);
    if (popup->isVisible())
        popup->resize(popup->width(), popup->height() + (shown ? room : -room));
}

void FieldComboBox::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    updateFloating();
}

FieldTextEdit::FieldTextEdit(const QString& label, int lines, QWidget* parent)
    : QPlainTextEdit(parent), labelWidget_(new QLabel(label, this)), lines_(std::max(1, lines))
{
    setAccessibleName(keys::spokenLabel(label));
    // Tab moves to the next field instead of entering a tab character.
    setTabChangesFocus(true);
    labelWidget_->setTextFormat(Qt::PlainText);
    // A click on the label passes through to the editor beneath it.
    labelWidget_->setAttribute(Qt::WA_TransparentForMouseEvents);
    labelWidget_->setProperty("textStyle", QStringLiteral("fieldLabel"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&AdminTheme::instance(), &AdminTheme::changed, this, &FieldTextEdit::updateLook);
    updateLook();
}

void FieldTextEdit::setLabel(const QString& label)
{
    labelWidget_->setText(label);
    setAccessibleName(keys::spokenLabel(label));
    updateLook();
}

// Sets the label's colour and the field's fixed height together, because both depend on state that
// changes later. Focus, error, font, theme and label changes all come back here.
void FieldTextEdit::updateLook()
{
    ColorRole role = hasFocus() ? ColorRole::Primary : ColorRole::Muted;
    if (property("error").toBool())
        role = ColorRole::Error;
    setTextColor(labelWidget_, role);
    labelWidget_->adjustSize();
    const int labelHeight = labelWidget_->sizeHint().height();
    // Reserves a strip above the viewport for the label, so text scrolls below it and not behind
    // it.
    setViewportMargins(0, labelHeight, 0, 0);
    labelWidget_->move(Metrics::inputInset, Metrics::floatingLabelTop);
    // As tall as its lines, the label and the insets of an input.
    const int padV = (AdminTheme::instance().dims().controlHeight - Metrics::textLine) / 2;
    const QFontMetrics metrics(font());
    const int height = lines_ * metrics.lineSpacing() + int(2 * document()->documentMargin()) + labelHeight + 2 * padV;
    // The height is at least that of an ordinary control, however small the font.
    setFixedHeight(std::max(height, AdminTheme::instance().dims().controlHeight));
}

void FieldTextEdit::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    updateLook();
}

void FieldTextEdit::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    updateLook();
}

void FieldTextEdit::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    // Keeps the label between the insets as the field's width changes; the width is held at 0 or
    // more for a very narrow field.
    labelWidget_->setFixedWidth(std::max(0, width() - 2 * Metrics::inputInset));
}

// A new font or style changes the line spacing that the fixed height was worked out from.
void FieldTextEdit::changeEvent(QEvent* event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        updateLook();
}

// ---- FormFieldFrame ----------------------------------------------------------------------------

FormFieldFrame::FormFieldFrame(QWidget* parent)
    : QWidget(parent), column_(new QVBoxLayout(this)), errorLabel_(new QLabel(this))
{
    column_->setContentsMargins(0, 0, 0, Metrics::fieldBottomGap);
    column_->setSpacing(Metrics::fieldErrorGap);
    // Messages may come from a server, so they are shown as plain text and not read as markup.
    errorLabel_->setTextFormat(Qt::PlainText);
    errorLabel_->setWordWrap(true);
    errorLabel_->setProperty("textStyle", QStringLiteral("fieldError"));
    setTextColor(errorLabel_, ColorRole::Error);
    errorLabel_->setContentsMargins(Metrics::inputInset, 0, Metrics::inputInset, 0);
    errorLabel_->hide();
    column_->addWidget(errorLabel_);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Puts the control above the error label and makes it the focus proxy. setErrorText() finds the
// control through that proxy, so a subclass calls this while it is being built.
void FormFieldFrame::setControl(QWidget* control)
{
    column_->insertWidget(0, control);
    setFocusProxy(control);
}

void FormFieldFrame::setErrorText(const std::optional<QString>& text)
{
    const bool had = error_.has_value();
    error_ = text;
    errorLabel_->setText(text.value_or(QString()));
    errorLabel_->setVisible(text.has_value());
    // A screen reader reads the error with the field while it is shown.
    if (QWidget* control = focusProxy())
        keys::setDescription(control, text.value_or(QString()));
    // The hook runs when an error appears or goes away. Swapping one message for another changes
    // the text alone.
    if (had != text.has_value())
        errorChanged(text.has_value());
}

void FormFieldFrame::addUnderControl(QWidget* widget)
{
    // Goes in just before the error label, so several widgets keep the order they were added in
    // and the error stays last.
    column_->insertWidget(column_->indexOf(errorLabel_), widget);
}

int FormFieldFrame::bottomGap() const
{
    return column_->contentsMargins().bottom();
}

void FormFieldFrame::updateBottomGap()
{
    const int gap = formFieldBottom(this);
    // Setting margins asks for a new layout, so it is done only when the gap differs.
    if (gap != bottomGap())
        column_->setContentsMargins(0, 0, 0, gap);
}

// The gap depends on where the frame stands, so it is worked out again when the frame gets a new
// parent, is shown or polished, or is told that the form grid around it changed.
bool FormFieldFrame::event(QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::ParentChange || type == QEvent::Show || type == QEvent::Polish || type == formGridScopeEvent())
        updateBottomGap();
    return QWidget::event(event);
}

// ---- AppTextField -------------------------------------------------------------------------------

AppTextField::AppTextField(const QString& label, int maxLines, QWidget* parent)
    : FormFieldFrame(parent), label_(label), maxLines_(maxLines)
{
    // An error shown goes once the user puts the field right (its check passes; a message
    // from the server, which no check here can judge, once the user changes the field).
    connect(this, &AppTextField::textEdited, this, [this] {
        if (errorText() && (!check_ || !check_(text())))
            setErrorText(std::nullopt);
    });
    // Just one of line_ and multi_ is made, and it stays for the field's life; the other methods
    // choose their path by line_.
    if (maxLines_ <= 1) {
        line_ = new FieldLineEdit(label, this);
        connect(line_, &QLineEdit::textEdited, this, &AppTextField::textEdited);
        connect(line_, &QLineEdit::returnPressed, this, &AppTextField::submitted);
        setControl(line_);
    } else {
        multi_ = new FieldTextEdit(label, maxLines_, this);
        // QPlainTextEdit has no signal for the user's edits alone, so a multi-line field also
        // emits textEdited when setText() changes it.
        connect(multi_, &QPlainTextEdit::textChanged, this, [this] { Q_EMIT textEdited(multi_->toPlainText()); });
        setControl(multi_);
    }
    setKeyboardKind(maxLines_ <= 1 ? KeyboardKind::Text : KeyboardKind::Multiline);
}

QWidget* AppTextField::input() const
{
    return line_ ? static_cast<QWidget*>(line_) : static_cast<QWidget*>(multi_);
}

void AppTextField::setLabel(const QString& label)
{
    label_ = label;
    if (line_)
        line_->setLabel(label);
    else
        multi_->setLabel(label);
}

QString AppTextField::text() const
{
    return line_ ? line_->text() : multi_->toPlainText();
}

void AppTextField::setText(const QString& text)
{
    if (line_) {
        line_->setText(text);
    } else {
        // Marks the change as coming from code, so the length limit does not trim it. A line edit
        // needs no such mark, since setText() starts its undo history anew and LengthValidator
        // reads that.
        settingText_ = true;
        multi_->setPlainText(text);
        settingText_ = false;
    }
}

// The hints advise on-screen keyboards and do not stop other characters; that is the validator's
// work. They replace what was set before, so this has to come before setSecret(), which adds its
// own.
void AppTextField::setKeyboardKind(KeyboardKind kind)
{
    Qt::InputMethodHints hints = Qt::ImhNone;
    switch (kind) {
    case KeyboardKind::Text:
        break;
    case KeyboardKind::Multiline:
        hints = Qt::ImhMultiLine;
        break;
    case KeyboardKind::Phone:
        hints = Qt::ImhDialableCharactersOnly;
        break;
    case KeyboardKind::Number:
        hints = Qt::ImhFormattedNumbersOnly;
        break;
    case KeyboardKind::Email:
        hints = Qt::ImhEmailCharactersOnly;
        break;
    }
    input()->setInputMethodHints(hints);
}

// The line edit becomes the validator's owner. A multi-line field takes no validator, so there the
// object stays with the caller.
void AppTextField::setInputValidator(QValidator* validator)
{
    if (!line_)
        return;
    if (validator)
        validator->setParent(line_);
    // Kept apart from the line edit's validator, because with a maximum length a LengthValidator
    // stands in front of it. Its inner validator is fixed when it is made, so a new one is built.
    inputValidator_ = validator;
    if (maxLength_)
        setMaxLength(*maxLength_);  // the length validator asks this one after its own check
    else
        line_->setValidator(validator);
}

void AppTextField::setPlaceholderText(const QString& text)
{
    if (line_)
        line_->setPlaceholderText(text);
    else
        multi_->setPlaceholderText(text);
}

void AppTextField::setReadOnly(bool readOnly)
{
    if (line_)
        line_->setReadOnly(readOnly);
    else
        multi_->setReadOnly(readOnly);
}

void AppTextField::setInputName(const QString& name) { input()->setAccessibleName(keys::spokenLabel(name)); }

void AppTextField::setSecret(bool secret)
{
    if (!line_)
        return;
    line_->setEchoMode(secret ? QLineEdit::Password : QLineEdit::Normal);
    const Qt::InputMethodHints hints = Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                                       Qt::ImhNoAutoUppercase;
    // Shown for a moment (an eye button), the text stays kept from suggestions.
    if (secret)
        line_->setInputMethodHints(line_->inputMethodHints() | hints);
}

void AppTextField::setTrailingButton(QToolButton* button)
{
    if (line_)
        line_->setTrailingButton(button);
}

void AppTextField::setLeadingIcon(const QString& name)
{
    if (line_)
        line_->setLeadingIcon(name);
}

void AppTextField::focusInput() { input()->setFocus(); }

// Limits the two kinds of field differently: a line edit refuses the extra characters through a
// validator, while a multi-line field trims them afterwards and shows a counter.
void AppTextField::setMaxLength(int maxLength)
{
    if (line_) {
        maxLength_ = maxLength;
        if (lengthValidator_)
            lengthValidator_->deleteLater();
        lengthValidator_ = new LengthValidator(maxLength, line_, inputValidator_);
        line_->setValidator(lengthValidator_);
        return;
    }
    // The counter and its connections are made once, so a second call on a multi-line field leaves
    // the first limit in force.
    if (!multi_ || maxLength_)
        return;
    maxLength_ = maxLength;
    counter_ = new QLabel(this);
    counter_->setObjectName(QStringLiteral("counter"));
    counter_->setTextFormat(Qt::PlainText);
    counter_->setAlignment(Qt::AlignRight);
    counter_->setContentsMargins(Metrics::inputInset, 0, Metrics::inputInset, 0);
    setTextStyle(counter_, TextRole::BodySmall);
    setTextColor(counter_, ColorRole::Muted);
    addUnderControl(counter_);
    const auto count = [this] {
        counter_->setText(QStringLiteral("%1/%2").arg(multi_->toPlainText().size()).arg(*maxLength_));
    };
    // This signal comes ahead of textChanged and tells where text went in and how much. The
    // handler below relies on that order.
    connect(multi_->document(), &QTextDocument::contentsChange, this, [this](int position, int, int added) {
        typedAt_ = position;
        typedCount_ = added;
    });
    // Only what was just added is cut, so a longer text set from code keeps its length.
    connect(multi_, &QPlainTextEdit::textChanged, this, [this, count] {
        // Removing text sends textChanged again from within this handler; the flag stops that
        // inner call from trimming once more.
        if (trimming_)
            return;
        const int excess = int(multi_->toPlainText().size()) - *maxLength_;
        if (excess > 0 && typedCount_ > 0 && !settingText_) {
            // With a limit of 10 and 8 characters present, pasting 5 at position 3 gives 13:
            // excess is 3, end is 8, and positions 5 to 8 go, leaving two pasted characters. When
            // a 14-character text came from code, one typed letter gives an excess of 5 but cuts
            // just 1. end is held to the text's size, as the reported count can run past it.
            const int end = std::min(typedAt_ + typedCount_, int(multi_->toPlainText().size()));
            const int cut = std::min({excess, typedCount_, end});
            QTextCursor cursor(multi_->document());
            cursor.setPosition(end - cut);
            cursor.setPosition(end, QTextCursor::KeepAnchor);
            trimming_ = true;
            cursor.removeSelectedText();
            trimming_ = false;
        }
        // The count is spent, so a later textChanged without a new insertion trims nothing.
        typedCount_ = 0;
        count();
    });
    count();
}

void AppTextField::setCheck(std::function<std::optional<QString>(const std::optional<QString>&)> check)
{
    check_ = std::move(check);
}

// Shows the check's message or clears the one shown. Without a check it returns true and leaves a
// message set from outside where it is.
bool AppTextField::validate()
{
    if (!check_)
        return true;
    const auto message = check_(text());
    setErrorText(message);
    return !message;
}

// Qt calls this when something connects to a signal of this object. The constructor's link from
// returnPressed to submitted starts at the line edit, so it does not count as such a listener.
void AppTextField::connectNotify(const QMetaMethod& signal)
{
    // Return in a field that does work of its own (a lookup, the next field) does only that:
    // it does not also press the form's Save.
    if (line_ && signal == QMetaMethod::fromSignal(&AppTextField::submitted))
        keys::markSubmitsItself(line_);
    FormFieldFrame::connectNotify(signal);
}

void AppTextField::errorChanged(bool hasError)
{
    setFieldError(input(), hasError);
    // Setting the same label again makes the multi-line editor refresh its look, which reads the
    // error state; setFieldError() therefore has to come first.
    if (multi_)
        multi_->setLabel(label_);
}

// ---- AppDropdown --------------------------------------------------------------------------------

AppDropdown::AppDropdown(const QString& label, QWidget* parent) : FormFieldFrame(parent), combo_(new FieldComboBox(label, this))
{
    setControl(combo_);
    // activated comes from the user's choice and not from setValue(), so changed is not emitted
    // for values set from code. It also comes when the present choice is picked again.
    connect(combo_, &QComboBox::activated, this, [this](int index) {
        // An error shown goes once the choice puts it right, as in a text field.
        if (errorText() && (!check_ || !check_(value())))
            setErrorText(std::nullopt);
        if (index >= 0 && index < items_.size())
            Q_EMIT changed(items_[index].first);
    });
}

void AppDropdown::setLabel(const QString& label)
{
    combo_->setLabel(label);
}

QString AppDropdown::label() const
{
    return combo_->label();
}

void AppDropdown::setItems(const Items& items)
{
    // Read before items_ is replaced, since value() looks the current row up in items_. If the new
    // items lack this value, the field ends with nothing chosen and changed is not emitted.
    const auto keep = value();
    items_ = items;
    QStringList texts;
    texts.reserve(items_.size());
    for (const auto& [value, text] : items_)
        texts.append(text);
    combo_->setTexts(texts);
    setValue(keep);
}

// The first item with an equal value wins. No value, or one that is not among the items, leaves
// nothing chosen, so the hint can show.
void AppDropdown::setValue(const std::optional<QVariant>& value)
{
    int index = -1;
    if (value) {
        for (int i = 0; i < items_.size(); ++i) {
            if (items_[i].first == *value) {
                index = i;
                break;
            }
        }
    }
    combo_->setCurrentIndex(index);
}

std::optional<QVariant> AppDropdown::value() const
{
    const int index = combo_->currentIndex();
    // Nothing chosen gives an absent value, which differs from an item whose QVariant is empty:
    // that one is returned as it is.
    if (index < 0 || index >= items_.size())
        return std::nullopt;
    return items_[index].first;
}

void AppDropdown::setCheck(std::function<std::optional<QString>(const std::optional<QVariant>&)> check)
{
    check_ = std::move(check);
}

bool AppDropdown::validate()
{
    if (!check_)
        return true;
    const auto message = check_(value());
    setErrorText(message);
    return !message;
}

void AppDropdown::errorChanged(bool hasError)
{
    setFieldError(combo_, hasError);
}

// ---- AppDateField -------------------------------------------------------------------------------

QString dateFieldText(const QDate& date)
{
    if (!date.isValid())
        return {};
    // The month name is English whatever the system's locale: 5 March 2024 reads "Mar 5, 2024". An
    // invalid date gives empty text, so the label can rest.
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(date, QStringLiteral("MMM d, ")) + QString::number(date.year());
}

AppDateField::AppDateField(const QString& label, QDate firstDate, QDate lastDate, QWidget* parent)
    : FormFieldFrame(parent), box_(new FieldLineEdit(label, this)), first_(firstDate), last_(lastDate)
{
    box_->setPressable(true);
    setControl(box_);
    connect(box_, &FieldLineEdit::pressed, this, &AppDateField::openPicker);
    showValue();
}

// Does not emit changed; the clear button and the picker's answer do that themselves after calling
// it.
void AppDateField::setValue(QDate value)
{
    if (value == value_ && box_->trailingButton())
        return;
    value_ = value;
    showValue();
}

// Used the next time the picker opens; the value already held is not checked against it.
void AppDateField::setRange(QDate firstDate, QDate lastDate)
{
    first_ = firstDate;
    last_ = lastDate;
}

// Without a value the trailing button is the one that opens the calendar, so null is returned
// then.
QToolButton* AppDateField::clearButton() const
{
    return value_.isValid() ? box_->trailingButton() : nullptr;
}

void AppDateField::showValue()
{
    box_->setText(dateFieldText(value_));
    // A new button is made for each change, without a parent at first; setTrailingButton() then
    // takes ownership and lets the old one go.
    auto* button = new QToolButton;
    button->setIconSize(QSize(Metrics::clearIconSize, Metrics::clearIconSize));
    if (value_.isValid()) {
        button->setIcon(materialIcon(QStringLiteral("clear"), ColorRole::Muted, Metrics::clearIconSize));
        setPlainToolTip(button, QStringLiteral("Clear"));
        // Read with its field: beside several dates a bare "Clear" does not say which it clears.
        const QString field = box_->label().remove(QLatin1Char('*')).trimmed();
        button->setAccessibleName(field.isEmpty() ? QStringLiteral("Clear") : QStringLiteral("Clear %1").arg(field));
        button->setFocusPolicy(Qt::TabFocus);
        connect(button, &QToolButton::clicked, this, [this] {
            setValue(QDate());
            Q_EMIT changed(QDate());
        });
    } else {
        button->setIcon(materialIcon(QStringLiteral("calendar_today"), ColorRole::Muted, Metrics::clearIconSize));
        // No Tab stop is needed here, because the field itself opens the picker from the keyboard.
        // The clear button has no such key and is one.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, &AppDateField::openPicker);
    }
    box_->setTrailingButton(button);
}

void AppDateField::openPicker()
{
    const QDate initial = value_.isValid() ? value_ : FieldClock::today();
    // The picker may answer after the form has closed, so the callback holds a guarded pointer. A
    // null date means the choice was cancelled, and the value stays.
    QPointer<AppDateField> self(this);
    DateTimePicker::current().pickDate(this, initial, first_, lastDate(), [self](QDate picked) {
        if (!self || !picked.isValid())
            return;
        // The value is stored before the signal goes out, so a listener that reads the field finds
        // the new date.
        self->setValue(picked);
        Q_EMIT self->changed(picked);
    });
}

void AppDateField::errorChanged(bool hasError)
{
    setFieldError(box_, hasError);
}

}  // namespace zorvane
