/*
 * Supplies widgets and texts for forms and tables: campus and employee pickers, a box that swaps
 * between spinner, error and content, labelled inputs, icon buttons and date strings. The pickers
 * work as a pair. The campus list fills itself once campuses can be found from its place in the
 * widget tree, and the selector sends each pick out through changed and waits for setChoice to
 * bring it back before it loads employees. The input and table helpers return new widgets without
 * a parent, so the caller has to place them in a layout or give them an owner. The date helpers
 * answer with empty text when a value cannot be parsed.
 */
#include "features/admin/staff/hr_common.h"

#include "shared/admin_ui/first_paint.h"

#include "core/admin_hr.h"
#include "core/admin_q3.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/kit_style.h"
#include "theme/icons.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVariantAnimation>

namespace zorvane {

namespace {

constexpr int kSpinnerSize = 36;
constexpr int kSpinnerMargin = 16;
constexpr int kActionIconSize = 19;
constexpr double kSectionTitleSize = 17;
constexpr int kSectionTitleAbove = 18;
constexpr int kSectionTitleBelow = 8;

// A turning arc in the primary colour.
class Spinner : public QWidget {
public:
    // One turn from 0 to 360 degrees takes a second and repeats without end; each new value only
    // asks for a repaint, and paintEvent reads the angle back from the animation.
    explicit Spinner(QWidget* parent = nullptr) : QWidget(parent), turn_(new QVariantAnimation(this))
    {
        setFixedSize(kSpinnerSize, kSpinnerSize);
        turn_->setStartValue(0);
        turn_->setEndValue(360);
        turn_->setDuration(1000);
        turn_->setLoopCount(-1);
        connect(turn_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }

protected:
    // The animation runs only while the widget is visible. As its loop never ends by itself, a
    // hidden spinner would otherwise keep waking the event loop.
    void showEvent(QShowEvent*) override { turn_->start(); }
    void hideEvent(QHideEvent*) override { turn_->stop(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(AdminTheme::instance().colors().primary, Metrics::progressThickness / 1.5);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        // The stroke is centred on the arc's outline, so half its width would fall outside the
        // widget; the extra pixel leaves room for antialiasing.
        const qreal inset = pen.widthF() / 2 + 1;
        const int angle = turn_->currentValue().toInt();
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The
        // negative start makes the arc turn clockwise: at 90 it starts at -1440, which is six
        // o'clock, and always spans 270 degrees.
        painter.drawArc(QRectF(rect()).adjusted(inset, inset, -inset, -inset), -angle * 16, 270 * 16);
    }

private:
    QVariantAnimation* turn_;
};

QString twelveHour(const QTime& time)
{
    // Hours 0 and 12 both leave remainder 0 and are written as 12, so midnight becomes 12 AM and
    // noon 12 PM, while 13 becomes 1 PM.
    const int hour = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return two(hour) + QLatin1Char(':') + two(time.minute()) + (time.hour() < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM"));
}

}  // namespace

// ---- CampusDrop ------------------------------------------------------------------------------------

CampusDrop::CampusDrop(std::optional<qint64> value, double width, QWidget* parent)
    : PickDropdown(QStringLiteral("Campus"), width, parent)
{
    // The value is set before any items exist when there is no parent; the list is then read
    // later, from event() or by a direct call to readCampuses.
    setValue(value);
    if (parent)
        readCampuses();
}

void CampusDrop::readCampuses()
{
    // An empty answer before the first successful read leaves read_ false, so event() tries again.
    // Once read_ is true, a direct call replaces the items even with an empty list.
    const QList<AdminCampus> campuses = campusesOf(this);
    if (campuses.isEmpty() && !read_)
        return;  // not in a shell yet: read when it gets there
    read_ = true;
    Items items;
    for (const AdminCampus& campus : campuses)
        items.append(std::make_pair(qint64(campus.id), campus.name));
    setItems(items);
}

bool CampusDrop::event(QEvent* event)
{
    // Either event can be the moment the campuses become reachable. After the first successful
    // read this check costs nothing more, and the event is passed on in every case.
    if (!read_ && (event->type() == QEvent::ParentChange || event->type() == QEvent::Show))
        readCampuses();
    return PickDropdown::event(event);
}

// ---- EmployeeSelector --------------------------------------------------------------------------------

std::pair<qint64, QString> employeeChoice(const Json& row)
{
    return {asInt(member(row, "id")), asText(member(row, "name"))};
}

// Answers nullopt when no campuses can be found from the given widget, so callers must be ready to
// have no default.
std::optional<qint64> firstCampus(const QWidget* context)
{
    const QList<AdminCampus> campuses = campusesOf(context);
    if (campuses.isEmpty())
        return std::nullopt;
    return campuses.first().id;
}

EmployeeSelector::EmployeeSelector(AdminApi api, std::optional<qint64> campusId, std::optional<qint64> employeeId,
                                   double width, QWidget* parent)
    : QWidget(parent),
      api_(std::move(api)),
      campusId_(campusId),
      employeeId_(employeeId),
      width_(width),
      campus_(new CampusDrop(campusId, kCampusWidth)),
      employee_(new PickDropdown(QStringLiteral("Employee"), kEmployeeWidth))
{
    auto* grid = new FormGrid(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setMinCellWidth(FormGrid::kDefaultMinCellWidth);
    grid->addWidget(campus_);
    grid->addWidget(employee_);
    employee_->setValue(employeeId);

    // The employee is dropped along with the old campus, since it may not exist in the new
    // campus's list.
    connect(campus_, &PickDropdown::changed, this, [this](qint64 id) { Q_EMIT changed(id, std::nullopt); });
    connect(employee_, &PickDropdown::changed, this, [this](qint64 id) { Q_EMIT changed(campusId_, id); });
}

void EmployeeSelector::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!started_) {
        // Raised before start() runs, so the first load happens once however often the widget is
        // hidden and shown.
        started_ = true;
        start();
    }
}

void EmployeeSelector::start()
{
    // Reads the campuses again now that the widget is being shown, in case they were out of reach
    // when the list was built.
    campus_->readCampuses();
    if (campusId_) {
        load(*campusId_);
        return;
    }
    // After the first frame rather than while the screen is being built.
    runAfterFirstPaint(this, [this] {
        // Only proposes the first campus. The employees are loaded when the owner passes it back
        // through setChoice; with no campuses, nothing is sent.
        if (const std::optional<qint64> first = firstCampus(this))
            Q_EMIT changed(*first, employeeId_);
    });
}

void EmployeeSelector::setChoice(std::optional<qint64> campusId, std::optional<qint64> employeeId)
{
    campusId_ = campusId;
    employeeId_ = employeeId;
    campus_->setValue(campusId);
    employee_->setValue(employeeId);
    // Before the first show the values are only stored, and start() uses them. Afterwards a
    // request goes out only for a campus other than the last one asked for, so choosing another
    // employee does not reload the list.
    if (started_ && campusId && campusId != lastLoad_)
        load(*campusId);
}

void EmployeeSelector::load(qint64 campusId)
{
    lastLoad_ = campusId;
    // Each load takes a new ticket. If campus 3 and then campus 5 are asked for, the ticket for 3
    // is no longer the latest, whichever reply comes first.
    runDetached(loadEmployees(campusId, serial_.next()));
}

QCoro::Task<void> EmployeeSelector::loadEmployees(qint64 campusId, std::uint64_t ticket)
{
    Alive<EmployeeSelector> self(this);
    // Copied so that the request does not depend on the widget, which may be gone before the reply
    // arrives; self is checked before any member is used again.
    AdminApi api = api_;
    PickDropdown::Items items;
    bool failed = false;
    try {
        HrApi hr = api.hr();
        auto request = hr.employeePick(campusId);
        const JsonRows rows = co_await std::move(request);
        for (const Json& row : rows)
            items.append(employeeChoice(row));
    } catch (...) {
        failed = true;
    }
    // A reply for a campus asked before the last one is dropped, failures included: they
    // must not empty the list of the later campus.
    if (!self || !self->serial_.isLatest(ticket))
        co_return;
    self->employees_ = failed ? PickDropdown::Items() : items;
    self->employee_->setItems(self->employees_);
    // Proposes the first employee only if none is chosen by the time the reply is in. The
    // selection itself changes when the owner calls setChoice.
    if (!failed && !self->employeeId_ && !items.isEmpty())
        Q_EMIT self->changed(campusId, items.first().first);
}

// ---- LoadBox --------------------------------------------------------------------------------------------

LoadBox::LoadBox(QWidget* parent) : QWidget(parent), stack_(new QStackedLayout(this)), error_(new QLabel)
{
    // Error text may come from elsewhere, so it is shown literally and not interpreted as rich
    // text.
    error_->setTextFormat(Qt::PlainText);
    error_->setWordWrap(true);
    error_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The theme's error colour (PalStatus::danger), following theme switches.
    kit::setText(error_, TextRole::BodyMedium, ColorRole::Error);

    spinnerPage_ = new QWidget;
    auto* centre = new QVBoxLayout(spinnerPage_);
    centre->setContentsMargins(kSpinnerMargin, kSpinnerMargin, kSpinnerMargin, kSpinnerMargin);
    spinner_ = new Spinner;
    centre->addWidget(spinner_, 0, Qt::AlignCenter);

    stack_->addWidget(error_);
    stack_->addWidget(spinnerPage_);
    // The error page was added first and would be the current one, so the spinner is selected
    // explicitly.
    stack_->setCurrentWidget(spinnerPage_);
}

void LoadBox::switchTo(State state, QWidget* page)
{
    state_ = state;
    stack_->setCurrentWidget(page);
}

void LoadBox::showError(const QString& error)
{
    error_->setText(error);
    switchTo(State::Error, error_);
}

void LoadBox::showLoading()
{
    switchTo(State::Loading, spinnerPage_);
}

// Takes over the content widget. The same widget may be passed again after an error or a loading
// phase: it stays in the stack meanwhile and is just brought back to the front. A different widget
// replaces the old one, which is destroyed.
void LoadBox::showContent(QWidget* content)
{
    if (content_ && content_ != content) {
        stack_->removeWidget(content_);
        // Deletion waits for the event loop, because this call may come from a handler of the old
        // content that is still running.
        content_->deleteLater();
    }
    content_ = content;
    if (stack_->indexOf(content) < 0)
        stack_->addWidget(content);
    switchTo(State::Content, content);
}

// ---- Inputs -------------------------------------------------------------------------------------------------

FieldBox* hrText(TextController* controller, const QString& label, HrTextOptions options)
{
    auto* field = new AppTextField(label, options.lines);
    if (options.number)
        field->setKeyboardKind(KeyboardKind::Number);
    // The field has either a single-line or a multi-line editor, depending on options.lines; a
    // null lineEdit() means the text edit is the one to set up.
    if (FieldLineEdit* line = field->lineEdit()) {
        line->setPlaceholderText(options.hint);
        line->setReadOnly(options.readOnly);
        bindText(line, controller);
    } else {
        field->textEdit()->setPlaceholderText(options.hint);
        field->textEdit()->setReadOnly(options.readOnly);
        bindText(field->textEdit(), controller);
    }
    field->setErrorText(options.error);
    if (options.onChanged)
        QObject::connect(field, &AppTextField::textEdited, field, options.onChanged);
    return new FieldBox(options.width, field);
}

FieldBox* hrChoice(const QString& label, const std::optional<QString>& value, const QStringList& options,
                   std::function<void(const QString&)> onChanged, HrChoiceOptions choice)
{
    auto* dropdown = new AppDropdown(label);
    AppDropdown::Items items;
    for (const QString& option : options)
        items.append(std::make_pair(QVariant(option), option));
    dropdown->setItems(items);
    // A value that is not among the options is left unselected, for example a stored one that has
    // since been removed from the list.
    if (value && options.contains(*value))
        dropdown->setValue(QVariant(*value));
    dropdown->setErrorText(choice.error);
    if (onChanged) {
        // Connected after the initial value is set, so filling the field cannot call onChanged.
        QObject::connect(dropdown, &AppDropdown::changed, dropdown,
                         [onChanged = std::move(onChanged)](const QVariant& picked) { onChanged(picked.toString()); });
    }
    return new FieldBox(choice.width, dropdown);
}

// ---- Table pieces and headings ------------------------------------------------------------------------

QToolButton* iconAction(const QString& tooltip, const QString& icon, std::function<void()> onPressed)
{
    auto* button = new QToolButton;
    setButtonKind(button, ButtonKind::Icon);
    button->setIcon(materialIcon(icon, ColorRole::Muted, kActionIconSize));
    button->setIconSize(QSize(kActionIconSize, kActionIconSize));
    button->setToolTip(tooltip);
    // The button shows only an icon, so the tooltip also gives screen readers its name.
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    // An empty callback gives a visible but disabled button, which keeps the action's place in the
    // row.
    button->setEnabled(static_cast<bool>(onPressed));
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
    for (QWidget* child : children)
        layout->addWidget(child);
    // A fixed width keeps the buttons together instead of letting the row stretch across its cell.
    row->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    return row;
}

QString serial(int index, int offset)
{
    // Row number counted from 1 across pages: index 0 with offset 20 gives 21. The sum is widened
    // to 64 bits first so that large offsets do not overflow int.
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

// ---- Date texts ------------------------------------------------------------------------------------------

QString dateText(const Json& value)
{
    const std::optional<QDateTime> date = parseDate(value);
    return date ? dmy(*date) : QString();
}

QString dmyTime(const Json& value)
{
    const std::optional<QDateTime> date = parseDate(value);
    // The time part uses the twelve-hour clock of twelveHour, separated from the date by a space.
    return date ? dmy(*date) + QLatin1Char(' ') + twelveHour(date->time()) : QString();
}

QString dateLong(const Json& value)
{
    // A fixed table keeps the month names in English whatever the system locale is.
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::optional<QDateTime> date = parseDate(value);
    if (!date)
        return QString();
    const QDate day = date->date();
    // QDate counts months from 1 and the table from 0, so March, month 3, reads entry 2.
    return two(day.day()) + QLatin1Char(' ') + QLatin1String(months[day.month() - 1]) + QLatin1Char(' ')
           + QString::number(day.year());
}

}  // namespace zorvane
