/*
 * Builds admin forms and paged tables over loosely typed JSON. Q7Fields turns a list of FieldSpec
 * into one control per key, writes edits into a Json object it shares with its owner, and reports
 * the changed key through a callback. Time, date-time and student values come from pickers or a
 * search dialog instead of typing, and go back into that object as text or as a small object.
 * Q7Grid fetches pages through a caller's loader and has a caller's row builder draw them. The
 * student search and the grid both load in coroutines: a run takes a ticket first, and after the
 * wait its answer counts only if the widget still lives and no newer run has started.
 */
#include "features/admin/campus/q7_common.h"

#include "core/admin_q3.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/paged_table_controller.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/small_inputs.h"
#include "theme/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>

namespace zorvane {

namespace {

constexpr int kSearchDialogWidth = 420;
constexpr double kGridSearchWidth = 320;
constexpr int kGridSearchGap = 10;
constexpr int kProgressMargin = 12;
constexpr int kMultilineLines = 3;
constexpr int kSearchIconSize = 18;

// The icon at the end of a box that opens a picker or a dialog.
QToolButton* boxIcon(const QString& name)
{
    auto* button = new QToolButton;
    button->setIcon(materialIcon(name, ColorRole::Muted, Metrics::fieldIconSize));
    button->setIconSize(QSize(Metrics::fieldIconSize, Metrics::fieldIconSize));
    // The icon stays out of the tab order, so keyboard focus rests on the box itself.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// A box that cannot be typed in and opens something when pressed.
FieldLineEdit* pressableBox(const QString& label, const QString& icon)
{
    auto* box = new FieldLineEdit(label);
    box->setPressable(true);
    box->setTrailingButton(boxIcon(icon));
    // A click on the icon is passed on as the box's own pressed signal, so callers connect to
    // pressed once and serve both the box and its icon.
    QObject::connect(box->trailingButton(), &QToolButton::clicked, box, &FieldLineEdit::pressed);
    return box;
}

QProgressBar* progressLine(QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    // An empty range makes Qt draw a busy indicator with no percentage, as the length of a load is
    // not known.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(Metrics::progressThickness);
    return bar;
}

// A hidden line for failures. Plain text format shows a message holding markup characters
// literally.
QLabel* dangerText(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    setTextColor(label, ColorRole::DangerFg);
    label->hide();
    return label;
}

// A part of "HH:mm" read as a whole number.
std::optional<std::int64_t> partOf(const QStringList& parts, int index)
{
    // The index must exist: callers check the number of parts first. Text that is no number gives
    // no value, and each caller picks its own fallback.
    return intFromText(parts[index].toStdString());
}

// Keeps JSON null apart from text, so the time and date-time boxes receive "no value" instead of a
// converted null.
std::optional<QString> textValue(const Json& value)
{
    if (value.is_null())
        return std::nullopt;
    return asText(value);
}

// A date and time as "yyyy-MM-dd HH:mm" text, read with the blank standing for "T".
std::optional<QDateTime> readDateTime(const std::optional<QString>& value)
{
    if (!value)
        return std::nullopt;
    // Only the first blank is replaced: "2024-03-05 14:30" is parsed as "2024-03-05T14:30". Text
    // that has no blank goes to the parser unchanged.
    QString text = *value;
    const auto blank = text.indexOf(QLatin1Char(' '));
    if (blank >= 0)
        text[blank] = QLatin1Char('T');
    return parseDate(Json(text.toStdString()));
}

// The 24-hour form, which clockText and the time picker split again at the colon.
QString hourMinute(QTime time)
{
    return two(time.hour()) + QLatin1Char(':') + two(time.minute());
}

// A value with a zone names a moment: the office reads and picks it on its own clock (the
// computer's local time). A value without one is read as it stands.
std::optional<QDateTime> onOfficeClock(const std::optional<QString>& value)
{
    // For an office at +05:00, a value of 09:00 in UTC comes back as 14:00 local time. Text that
    // cannot be read stays without a value.
    const auto read = readDateTime(value);
    if (read && read->timeSpec() != Qt::LocalTime)
        return read->toLocalTime();
    return read;
}

// Tells which form a picked value must be written back in. Missing or unreadable text counts as
// having no zone.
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
    // The offset is in seconds and its sign is written separately, so the division works on the
    // absolute value. An offset of -12600 gives 210 minutes, written as "-03:30"; without qAbs
    // both parts would turn negative.
    const int minutes = qAbs(offset) / 60;
    return ymd(date) + QLatin1Char('T') + hourMinute(time) + QStringLiteral(":00")
        + (offset < 0 ? QLatin1Char('-') : QLatin1Char('+')) + two(minutes / 60) + QLatin1Char(':') + two(minutes % 60);
}

}  // namespace

// ---- FieldSpec ------------------------------------------------------------------------------------

QString FieldSpec::shown() const
{
    return required ? label + QStringLiteral(" *") : label;
}

// Holders of the returned pointer share one object and see each other's edits. Q7Fields::update
// compares these pointers, so passing a newly made object is what makes its text boxes refill.
Q7Values makeValues(Json object)
{
    return std::make_shared<Json>(std::move(object));
}

// Turns 24-hour text into a 12-hour clock: "14:05:00" gives hour 14 % 12 = 2 and so "02:05 PM",
// with the seconds ignored. No value, or text without a colon, gives an empty string. A part that
// is not a number counts as 0.
QString clockText(const std::optional<QString>& value)
{
    const QStringList parts = value.value_or(QString()).split(QLatin1Char(':'));
    if (parts.size() < 2)
        return {};
    const std::int64_t hour = partOf(parts, 0).value_or(0);
    const std::int64_t minute = partOf(parts, 1).value_or(0);
    // The second modulo keeps the result within 0 to 11 even for a negative hour. Hours 0 and 12
    // both end at 0 and are then shown as 12.
    std::int64_t twelve = ((hour % 12) + 12) % 12;
    if (twelve == 0)
        twelve = 12;
    const QString half = hour > 11 ? QStringLiteral("PM") : QStringLiteral("AM");
    return two(twelve) + QLatin1Char(':') + two(minute) + QLatin1Char(' ') + half;
}

// ---- TimeTextBox ----------------------------------------------------------------------------------

TimeTextBox::TimeTextBox(const QString& label, std::optional<QString> value, double width, QWidget* parent)
    : FieldBox(width, nullptr, parent), box_(pressableBox(label, QStringLiteral("schedule")))
{
    // The base is constructed before box_ exists, so it starts with no child and receives the box
    // here.
    setChild(box_);
    setFocusProxy(box_);
    connect(box_, &FieldLineEdit::pressed, this, &TimeTextBox::openPicker);
    setValue(std::move(value));
}

void TimeTextBox::setLabel(const QString& label)
{
    // Q7Fields passes the label on each refresh, so one that has not changed is left alone.
    if (box_->label() != label)
        box_->setLabel(label);
}

// Keeps the raw text and shows only its clock form. It does not emit changed, so Q7Fields can
// refill the box during a refresh without setting off another edit.
void TimeTextBox::setValue(std::optional<QString> value)
{
    value_ = std::move(value);
    box_->setText(clockText(value_));
}

void TimeTextBox::openPicker()
{
    // The picker opens at 08:00 when there is no usable value. An hour out of range, as in
    // "25:00", makes the QTime invalid and keeps this default; an unreadable hour or minute falls
    // back to 8 or 0.
    QTime initial(8, 0);
    const QStringList parts = value_.value_or(QString()).split(QLatin1Char(':'));
    if (parts.size() >= 2) {
        const QTime read(int(partOf(parts, 0).value_or(8)), int(partOf(parts, 1).value_or(0)));
        if (read.isValid())
            initial = read;
    }
    // The picker answers later, when the box may already be destroyed, so the callback checks this
    // pointer before touching anything.
    QPointer<TimeTextBox> self(this);
    DateTimePicker::current().pickTime(this, initial, [self](QTime picked) {
        if (!self || !picked.isValid())
            return;
        const QString text = hourMinute(picked);
        // The value is stored before the signal, so a listener that reads the box finds the new
        // time. An invalid pick returned earlier and left the old value alone.
        self->setValue(text);
        Q_EMIT self->changed(text);
    });
}

// ---- DateTimeBox ----------------------------------------------------------------------------------

DateTimeBox::DateTimeBox(const QString& label, std::optional<QString> value, double width, QWidget* parent)
    : FieldBox(width, nullptr, parent), box_(pressableBox(label, QStringLiteral("calendar_today")))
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

// Shows a value on the office clock, with the time in 12-hour form: 14:30 ends in "02:30 PM".
// Missing or unreadable text gives an empty box.
QString DateTimeBox::displayText(const std::optional<QString>& value)
{
    const auto read = onOfficeClock(value);
    if (!read)
        return {};
    return dmy(read->date()) + QLatin1Char(' ') + clockText(hourMinute(read->time()));
}

// Stores the text as received, zone included, because openPicker later needs to know whether there
// was one. Emits no signal.
void DateTimeBox::setValue(std::optional<QString> value)
{
    value_ = std::move(value);
    box_->setText(displayText(value_));
}

// Asks for a date and then a time, and stores nothing until both are picked. Abandoning either
// step leaves the old value. Without a readable value the pickers start at today and the current
// time.
void DateTimeBox::openPicker()
{
    const auto read = onOfficeClock(value_);
    const QDate initial = read ? read->date() : FieldClock::today();
    const QTime initialTime = read ? read->time() : QTime::currentTime();
    // Decided from the old value before the pickers open, so the new value keeps the same form: a
    // zoned one stays zoned and a plain one stays plain.
    const bool zoned = hasZone(value_);
    QPointer<DateTimeBox> self(this);
    DateTimePicker::current().pickDate(this, initial, DateBox::firstDate(), DateBox::defaultLastDate(),
                                       [self, initialTime, zoned](QDate date) {
        if (!self || !date.isValid())
            return;
        DateTimePicker::current().pickTime(self, initialTime, [self, date, zoned](QTime time) {
            if (!self || !time.isValid())
                return;
            // With an office offset of +05:00, a zoned value becomes "2024-03-05T14:30:00+05:00",
            // while a plain one becomes "2024-03-05 14:30".
            const QString text =
                zoned ? withOfficeOffset(date, time) : ymd(date) + QLatin1Char(' ') + hourMinute(time);
            self->setValue(text);
            Q_EMIT self->changed(text);
        });
    });
}

// ---- StudentSearchDialog --------------------------------------------------------------------------

StudentSearchDialog::StudentSearchDialog(StudentSearch search, QWidget* parent)
    : QDialog(parent), search_(std::move(search))
{
    setWindowTitle(QStringLiteral("Student Name"));
    setModal(true);
    auto* column = new QVBoxLayout(this);

    auto* title = new QLabel(QStringLiteral("Student Name"), this);
    setTextStyle(title, TextRole::TitleLarge);
    column->addWidget(title);

    auto* content = new QWidget(this);
    content->setFixedWidth(kSearchDialogWidth);
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(0, 0, 0, 0);
    field_ = new AppTextField(QStringLiteral("Name, father name or Reg No (2 letters at least)"), 1, content);
    body->addWidget(field_);
    progress_ = progressLine(content);
    progress_->hide();
    body->addWidget(progress_);
    error_ = dangerText(content);
    body->addWidget(error_);
    list_ = new QListWidget(content);
    // A click on a row is the choice itself and closes the dialog, so the list keeps no selection.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    body->addWidget(list_, 1);
    column->addWidget(content, 1);

    auto* actions = new QHBoxLayout;
    actions->addStretch();
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    setButtonKind(cancel_, ButtonKind::Text);
    // Qt makes push buttons in a dialog auto-default, so without this Enter in the search field
    // could press Cancel and not just start a search.
    cancel_->setAutoDefault(false);
    actions->addWidget(cancel_);
    column->addLayout(actions);

    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // An edit starts a search once two characters remain after trimming, so "a " does not. Earlier
    // searches are not cancelled; go() drops their answers by ticket.
    connect(field_, &AppTextField::textEdited, this, [this](const QString& text) {
        const QString trimmed = text.trimmed();
        if (trimmed.size() >= 2)
            runDetached(go(trimmed));
    });
    connect(field_, &AppTextField::submitted, this, [this] { runDetached(go(field_->text().trimmed())); });
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { choose(list_->row(item)); });
    setFocusProxy(field_->input());
    field_->input()->setFocus();
}

// The index is a list row and is used directly on rows_. This holds because showRows adds one item
// for each entry, in the same order, and go() replaces the rows and the list together without
// waiting in between.
void StudentSearchDialog::choose(int index)
{
    if (index < 0 || index >= int(rows_.size()))
        return;
    // Must be set before accept(), which emits finished: the handler in Q7Fields::pickStudent
    // reads the choice at that point.
    chosen_ = rows_[std::size_t(index)];
    accept();
}

void StudentSearchDialog::setBusy(bool busy)
{
    busy_ = busy;
    progress_->setVisible(busy);
}

// Takes the text by value, because a coroutine's reference parameter could dangle once the caller
// has returned.
QCoro::Task<void> StudentSearchDialog::go(QString text)
{
    const auto ticket = serial_.next();
    Alive<StudentSearchDialog> self(this);
    setBusy(true);
    error_->clear();
    error_->hide();
    // The copy lives in the coroutine, so the search function stays valid through the wait even if
    // the dialog is destroyed.
    const StudentSearch search = search_;

    JsonRows rows;
    std::optional<QString> failure;
    try {
        rows = co_await search(text);
    } catch (const std::exception& e) {
        failure = failureText(e);
    } catch (...) {
        failure = kGenericFailure;
    }
    // A dialog that has closed changes nothing; an answer to an older search is dropped.
    if (!self || !self->isVisible() || !self->serial_.isLatest(ticket))
        co_return;
    // Reached only by the latest search. An outdated one returns above without touching the
    // progress line, which then keeps running for the newer search.
    self->setBusy(false);
    // A failure leaves the rows of the last successful search in place, and they can still be
    // chosen.
    if (failure) {
        self->error_->setText(*failure);
        self->error_->show();
        co_return;
    }
    self->rows_ = std::move(rows);
    self->showRows();
}

// Rebuilds the list from rows_. The order must stay the same, since choose() maps a clicked row
// back to rows_ by position.
void StudentSearchDialog::showRows()
{
    list_->clear();
    for (const Json& row : rows_) {
        auto* item = new QListWidgetItem(list_);
        auto* tile = new QWidget;
        auto* lines = new QVBoxLayout(tile);
        lines->setContentsMargins(Metrics::inputInset, 4, Metrics::inputInset, 4);
        lines->setSpacing(0);
        auto* title = new QLabel(asText(member(row, "registrationNo")) + QStringLiteral(" - ") + asText(member(row, "name")), tile);
        // Names come from data, so they are shown as plain text and any markup in them is not
        // interpreted.
        title->setTextFormat(Qt::PlainText);
        setTextStyle(title, TextRole::BodyMedium);
        auto* subtitle = new QLabel(asText(member(row, "fatherName")), tile);
        subtitle->setTextFormat(Qt::PlainText);
        setTextStyle(subtitle, TextRole::BodySmall);
        setTextColor(subtitle, ColorRole::Muted);
        lines->addWidget(title);
        lines->addWidget(subtitle);
        // The item has no text of its own, so it must take its height from the tile or the two
        // lines would not fit.
        item->setSizeHint(tile->sizeHint());
        list_->setItemWidget(item, tile);
    }
}

// ---- Q7Fields -------------------------------------------------------------------------------------

Q7Fields::Q7Fields(QList<FieldSpec> fields, Q7Values values, FieldErrors errors, OnChanged onChanged, QWidget* parent)
    : QWidget(parent), fields_(std::move(fields)), values_(values ? std::move(values) : makeValues()),
      errors_(std::move(errors)), onChanged_(std::move(onChanged)), grid_(new FormGrid(this))
{
    grid_->setMinCellWidth(FormGrid::kDefaultMinCellWidth);
    // The first refresh finds no cells, so it builds all controls. A null values pointer was
    // replaced by an object above, so later code can dereference values_ without checking.
    refresh(true);
}

void Q7Fields::update(QList<FieldSpec> fields, Q7Values values, FieldErrors errors)
{
    if (!values)
        values = makeValues();
    // Text boxes are refilled only when a different object arrives. Passing the same object back,
    // as an owner may do after each keystroke, leaves the typed text and cursor alone. If the
    // owner changes text inside that same object, boxes already on screen do not show it; the
    // other kinds of control are reread on each refresh.
    const bool refill = values.get() != values_.get();
    fields_ = std::move(fields);
    values_ = std::move(values);
    errors_ = std::move(errors);
    refresh(refill);
}

void Q7Fields::setErrors(FieldErrors errors)
{
    errors_ = std::move(errors);
    refresh(false);
}

// Points into fields_, so the result must not be kept across update(), which replaces the list.
// With duplicate keys the first spec wins, the same one that refresh() builds a control for.
const FieldSpec* Q7Fields::specOf(const QString& key) const
{
    for (const FieldSpec& spec : fields_) {
        if (spec.key == key)
            return &spec;
    }
    return nullptr;
}

// The pointer is valid only until the next refresh(), which replaces the map.
const Q7Fields::Cell* Q7Fields::cellOf(const QString& key) const
{
    const auto it = cells_.find(key);
    return it == cells_.end() ? nullptr : &it->second;
}

QWidget* Q7Fields::cell(const QString& key) const
{
    const Cell* c = cellOf(key);
    return c ? c->outer : nullptr;
}

// Null if the key is unknown or its control is of another kind. The accessors below follow the
// same rule.
AppTextField* Q7Fields::textField(const QString& key) const
{
    const Cell* c = cellOf(key);
    return c ? c->text : nullptr;
}

TimeTextBox* Q7Fields::timeBox(const QString& key) const
{
    const Cell* c = cellOf(key);
    return c ? c->time : nullptr;
}

DateBox* Q7Fields::dateBox(const QString& key) const
{
    const Cell* c = cellOf(key);
    return c ? c->date : nullptr;
}

DateTimeBox* Q7Fields::dateTimeBox(const QString& key) const
{
    const Cell* c = cellOf(key);
    return c ? c->dateTime : nullptr;
}

PickDropdown* Q7Fields::choiceBox(const QString& key) const
{
    const Cell* c = cellOf(key);
    return c ? c->choice : nullptr;
}

FieldLineEdit* Q7Fields::studentBox(const QString& key) const
{
    const Cell* c = cellOf(key);
    return c ? c->student : nullptr;
}

// Also null for text, number and multiline fields: they show their message inside the text field
// and have no separate line.
FieldErrorText* Q7Fields::errorLine(const QString& key) const
{
    const Cell* c = cellOf(key);
    return c ? c->error : nullptr;
}

// Builds the control and its connections only; showCell supplies the values. Handlers capture the
// key and not the spec, because update() may replace the specs while the control lives on.
Q7Fields::Cell Q7Fields::makeCell(const FieldSpec& spec)
{
    Cell cell;
    cell.kind = spec.kind;
    const QString key = spec.key;
    switch (spec.kind) {
    case FieldKind::Text:
    case FieldKind::Number:
    case FieldKind::Multiline: {
        const bool multi = spec.kind == FieldKind::Multiline;
        cell.text = new AppTextField(spec.shown(), multi ? kMultilineLines : 1);
        if (spec.kind == FieldKind::Number)
            cell.text->setKeyboardKind(KeyboardKind::Number);
        // Typing writes straight to the shared object and skips set(), so no refresh follows each
        // keystroke. The value is stored as a JSON string for number fields too: typing 12 stores
        // "12". The filling_ check ignores text that showCell puts in itself.
        connect(cell.text, &AppTextField::textEdited, this, [this, key](const QString& text) {
            if (filling_)
                return;
            (*values_)[key.toStdString()] = text.toStdString();
            if (onChanged_)
                onChanged_(key);
        });
        cell.outer = new FieldBox(spec.width, cell.text, this);
        return cell;
    }
    case FieldKind::Time:
        cell.time = new TimeTextBox(spec.shown(), std::nullopt, spec.width);
        connect(cell.time, &TimeTextBox::changed, this, [this, key](const QString& value) { set(key, value.toStdString()); });
        break;
    case FieldKind::Date:
        cell.date = new DateBox(spec.shown(), spec.width);
        connect(cell.date, &DateBox::changed, this, [this, key](QDate value) { set(key, ymd(value).toStdString()); });
        break;
    case FieldKind::DateTime:
        cell.dateTime = new DateTimeBox(spec.shown(), std::nullopt, spec.width);
        connect(cell.dateTime, &DateTimeBox::changed, this,
                [this, key](const QString& value) { set(key, value.toStdString()); });
        break;
    case FieldKind::Choice:
        cell.choice = new PickDropdown(spec.shown(), spec.width);
        connect(cell.choice, &PickDropdown::changed, this, [this, key](qint64 id) {
            // Looked up when the user picks, because the field may have become read-only since its
            // control was built.
            const FieldSpec* current = specOf(key);
            if (current && current->readOnly) {
                // The pick is ignored: show the kept value again.
                const auto kept = choiceBox(key)->value();
                choiceBox(key)->setValue(std::nullopt);
                choiceBox(key)->setValue(kept);
                return;
            }
            set(key, Json(id));
        });
        break;
    case FieldKind::Student:
        cell.student = pressableBox(spec.shown(), QStringLiteral("search"));
        connect(cell.student, &FieldLineEdit::pressed, this, [this, key] { pickStudent(key); });
        break;
    }

    // The remaining kinds are stacked above their own error line. Both sit in one column, so the
    // grid places them as a single cell.
    auto* column = new QWidget;
    auto* lines = new QVBoxLayout(column);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(Metrics::fieldErrorGap);
    if (cell.time)
        lines->addWidget(cell.time);
    else if (cell.date)
        lines->addWidget(cell.date);
    else if (cell.dateTime)
        lines->addWidget(cell.dateTime);
    else if (cell.choice)
        lines->addWidget(cell.choice);
    else
        lines->addWidget(cell.student);
    cell.error = new FieldErrorText(key, column);
    lines->addWidget(cell.error);
    cell.outer = new FieldBox(spec.width, column, this);
    return cell;
}

// Brings a new or reused control in line with its current spec, value and errors. With refillText
// false the typed text stays, while labels, errors and the other kinds of value are still updated.
void Q7Fields::showCell(Cell& cell, const FieldSpec& spec, bool refillText)
{
    const Json& value = member(*values_, spec.key.toStdString());
    // The cast relies on makeCell giving each cell a FieldBox as its outer widget; keep that true
    // when adding a kind.
    static_cast<FieldBox*>(cell.outer)->setBoxWidth(spec.width);
    if (cell.error)
        cell.error->setErrors(errors_);

    switch (spec.kind) {
    case FieldKind::Text:
    case FieldKind::Number:
    case FieldKind::Multiline: {
        if (cell.text->label() != spec.shown())
            cell.text->setLabel(spec.shown());
        // A one-line field has a line edit and a multiline one has a text edit, so the flag goes
        // to whichever exists.
        if (cell.text->lineEdit())
            cell.text->lineEdit()->setReadOnly(spec.readOnly);
        else
            cell.text->textEdit()->setReadOnly(spec.readOnly);
        const QString message = fieldErrorFor(errors_, spec.key);
        cell.text->setErrorText(message.isEmpty() ? std::nullopt : std::optional<QString>(message));
        if (refillText) {
            // Marks the change as made by the program, so the textEdited handler does not store it
            // again or call onChanged_.
            filling_ = true;
            cell.text->setText(asText(value));
            filling_ = false;
        }
        break;
    }
    case FieldKind::Time:
        cell.time->setLabel(spec.shown());
        cell.time->setBoxWidth(spec.width);
        cell.time->setValue(textValue(value));
        break;
    case FieldKind::Date: {
        if (cell.date->box()->label() != spec.shown())
            cell.date->box()->setLabel(spec.shown());
        cell.date->fieldBox()->setBoxWidth(spec.width);
        const auto read = parseDate(value);
        // A missing or unreadable date becomes an invalid QDate, which stands for no date.
        cell.date->setValue(read ? read->date() : QDate());
        break;
    }
    case FieldKind::DateTime:
        cell.dateTime->setLabel(spec.shown());
        cell.dateTime->setBoxWidth(spec.width);
        cell.dateTime->setValue(textValue(value));
        break;
    case FieldKind::Choice:
        cell.choice->setLabel(spec.shown());
        cell.choice->setBoxWidth(spec.width);
        // Choices can differ between refreshes, so they are replaced before the value that refers
        // to them is set.
        cell.choice->setItems(spec.options);
        // Null means nothing chosen and must not be turned into an id.
        cell.choice->setValue(value.is_null() ? std::nullopt : std::optional<qint64>(asInt(value)));
        break;
    case FieldKind::Student:
        if (cell.student->label() != spec.shown())
            cell.student->setLabel(spec.shown());
        // Expects the object with id and label that pickStudent stores. A value of any other shape
        // leaves the box empty.
        cell.student->setText(value.is_object() ? asText(member(value, "label")) : QString());
        break;
    }
}

// Matches the controls to fields_ and reuses those whose key and kind are unchanged, which
// preserves focus and typed text. Going from keys a, b to b, c keeps b, builds c and removes a.
void Q7Fields::refresh(bool refillText)
{
    // Deleting a layout item does not delete its widget. The grid is emptied so the cells can be
    // added again in the order of fields_.
    while (QLayoutItem* item = grid_->takeAt(0))
        delete item;

    std::map<QString, Cell> next;
    for (const FieldSpec& spec : fields_) {
        if (next.count(spec.key))
            continue;  // one control per key
        Cell cell;
        bool fresh = true;
        // A cell found here moves out of cells_. If the kind has changed, the old cell stays
        // behind and is removed at the end along with those whose key is gone.
        if (auto it = cells_.find(spec.key); it != cells_.end() && it->second.kind == spec.kind) {
            cell = it->second;
            cells_.erase(it);
            fresh = false;
        } else {
            cell = makeCell(spec);
        }
        // A new text box is empty, so it is filled even when the others must keep their text.
        showCell(cell, spec, refillText || fresh);
        grid_->addWidget(cell.outer);
        cell.outer->show();
        next.emplace(spec.key, cell);
    }
    for (auto& [key, stale] : cells_) {
        // A refresh can run inside a signal sent by one of these very controls, through set() or
        // the callback. Deletion is therefore deferred, and hiding takes the control off the
        // screen at once.
        stale.outer->hide();
        stale.outer->deleteLater();
    }
    cells_ = std::move(next);
}

void Q7Fields::set(const QString& key, Json value)
{
    (*values_)[key.toStdString()] = std::move(value);
    // The callback runs before the refresh, so values or specs it changes, such as clearing a
    // dependent choice, show up in the same pass.
    if (onChanged_)
        onChanged_(key);
    refresh(false);
}

// Does nothing for a read-only field or one without a search function, although the box still
// reacts to the press.
void Q7Fields::pickStudent(const QString& key)
{
    const FieldSpec* spec = specOf(key);
    if (!spec || spec->readOnly || !spec->studentSearch)
        return;
    auto* dialog = new StudentSearchDialog(spec->studentSearch, this);
    // The dialog frees itself after closing. open() below returns at once, so the result arrives
    // through finished.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<Q7Fields> self(this);
    connect(dialog, &QDialog::finished, this, [self, dialog, key](int) {
        // The finished signal also comes on Cancel, when nothing is chosen and the old value
        // stays.
        if (!self || !dialog->chosen())
            return;
        const Json& row = *dialog->chosen();
        // Only the id and a display label are kept, not the whole row: a row with id 7 becomes an
        // object with id 7 and the label "<registrationNo> - <name>".
        Json picked = Json::object();
        picked["id"] = asInt(member(row, "id"));
        picked["label"] = (asText(member(row, "registrationNo")) + QStringLiteral(" - ") + asText(member(row, "name"))).toStdString();
        self->set(key, std::move(picked));
    });
    dialog->open();
}

// ---- Q7Grid ---------------------------------------------------------------------------------------

QCoro::Task<void> Q7GridController::reload()
{
    // Without an attached grid the reload completes at once. Otherwise the caller can await the
    // load, for instance after saving a record.
    const QPointer<Q7Grid> grid = grid_;
    if (!grid)
        co_return;
    co_await grid->load();
}

Q7Grid::Q7Grid(Options options, QWidget* parent) : QWidget(parent), options_(std::move(options))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setAlignment(Qt::AlignTop);

    if (options_.searchable) {
        searchField_ = new QLineEdit;
        searchField_->setPlaceholderText(options_.searchHint);
        searchField_->setAccessibleName(options_.searchHint);
        searchField_->addAction(materialIcon(QStringLiteral("search"), ColorRole::Muted, kSearchIconSize),
                                QLineEdit::LeadingPosition);
        connect(searchField_, &QLineEdit::returnPressed, this, [this] {
            // The search text is taken over only on Enter, so paging keeps using the last
            // submitted search whatever has been typed since. The page returns to 1 because the
            // new result may have fewer pages.
            search_ = searchField_->text().trimmed();
            page_ = 1;
            runDetached(load());
        });
        auto* box = new FieldBox(kGridSearchWidth, searchField_, this);
        column->addWidget(box, 0, Qt::AlignLeft);
        column->addSpacing(kGridSearchGap);
    }
    errorLabel_ = dangerText(this);
    column->addWidget(errorLabel_);
    progress_ = progressLine(this);
    column->addSpacing(0);
    // The holder carries the margins, and showState hides the holder, so no blank strip remains
    // when the progress line goes.
    auto* progressHolder = new QWidget(this);
    auto* progressRow = new QVBoxLayout(progressHolder);
    progressRow->setContentsMargins(kProgressMargin, kProgressMargin, kProgressMargin, kProgressMargin);
    progressRow->addWidget(progress_);
    column->addWidget(progressHolder);
    table_ = new GridTable(options_.headers, options_.emptyText, this);
    column->addWidget(table_);
    pager_ = new PagerBar([this](int page) { goTo(page); }, this);
    column->addWidget(pager_);

    // A controller serves one grid at a time; a newer grid takes it over.
    if (options_.controller)
        options_.controller->grid_ = this;
    showState();
    runDetached(load());
}

Q7Grid::~Q7Grid()
{
    // Detaches only if the controller still points here. When a replacement grid is built before
    // this one is destroyed, its registration must survive.
    if (options_.controller && options_.controller->grid_ == this)
        options_.controller->grid_ = nullptr;
}

void Q7Grid::goTo(int page)
{
    // The pager moves to the new page at once, while the old rows stay visible until the answer
    // arrives.
    page_ = page;
    showState();
    runDetached(load());
}

// Loads the current page and search. The loader, search text, page and size are copied first, so
// the request and the handling of its answer use one consistent set even if the members change
// during the wait.
QCoro::Task<void> Q7Grid::load()
{
    const auto ticket = serial_.next();
    Alive<Q7Grid> self(this);
    const Loader loader = options_.loader;
    const QString search = search_;
    const int page = page_;
    const int pageSize = options_.pageSize;

    Json answer;
    std::optional<QString> failure;
    try {
        answer = co_await loader(search, page, pageSize);
    } catch (const std::exception& e) {
        failure = failureText(e);
    } catch (...) {
        failure = kGenericFailure;
    }
    // A grid that has closed, or a newer load, makes this answer moot.
    if (!self || !self->serial_.isLatest(ticket))
        co_return;
    std::optional<int> stepBack;
    if (!failure) {
        // An answer of the wrong shape can throw while being read; it is then reported like a
        // failed request.
        try {
            JsonRows rows = rowsOf(answer);
            const std::int64_t total = asInt(member(answer, "total"));
            // A page that now starts past the end (its last records were deleted) is replaced
            // by the last page that exists, so the list never claims "nothing found" while
            // records exist, with no pager to go back.
            const int lastPage = pageCountFor(total, pageSize);
            // With 20 records, 10 to a page, an empty page 3 lies past last page 2, so page 2 is
            // loaded. An empty result with a total of 0 is accepted as it is.
            if (rows.empty() && total > 0 && page > lastPage) {
                stepBack = lastPage;
            } else {
                // Total and rows are both read before anything is stored, so an answer that fails
                // to parse leaves the previous rows and total intact.
                self->total_ = total;
                self->rows_ = std::move(rows);
                self->error_.clear();
            }
        } catch (const std::exception& e) {
            failure = failureText(e);
        }
    }
    if (stepBack) {
        self->page_ = *stepBack;
        // The nested load takes a new ticket and updates the display itself, so this run ends
        // without calling showState. It steps back again if still more records have gone by then.
        co_await self->load();
        co_return;
    }
    if (failure)
        self->error_ = *failure;
    self->showState();
}

// Derives what is visible from rows_ and error_. Before the first answer only the progress line
// shows. A failure after a successful load shows the message above the old rows, while a failed
// first load shows no table.
void Q7Grid::showState()
{
    errorLabel_->setText(error_);
    errorLabel_->setVisible(!error_.isEmpty());
    progress_->parentWidget()->setVisible(!rows_ && error_.isEmpty());
    table_->setVisible(rows_.has_value());
    if (rows_) {
        std::vector<GridTable::Row> cells;
        cells.reserve(rows_->size());
        // Counts within the page and starts at 0 each time, so the first row of page 2 is 0 as
        // well. Without a row builder each record becomes an empty row.
        int index = 0;
        for (const Json& row : *rows_)
            cells.push_back(options_.rowBuilder ? options_.rowBuilder(row, index++) : GridTable::Row{});
        table_->setRows(std::move(cells));
    }
    pager_->setState(page_, options_.pageSize, total_);
}

}  // namespace zorvane
