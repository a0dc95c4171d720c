#include "shared/admin_ui/small_inputs.h"

#include "core/models/json_values.h"
#include "shared/admin_ui/flow_layout.h"
#include "theme/icons.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QLocale>
#include <QPointer>
#include <QToolButton>

namespace zorvane {

namespace {

// The icon at the end of a box that opens a picker.
QToolButton* pickerIcon(const QString& name)
{
    auto* button = new QToolButton;
    button->setIcon(materialIcon(name, ColorRole::Muted, Metrics::fieldIconSize));
    button->setIconSize(QSize(Metrics::fieldIconSize, Metrics::fieldIconSize));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// A widget holding one field box, which keeps its own width or stretches as field boxes do.
QHBoxLayout* holder(QWidget* widget)
{
    auto* row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    return row;
}

}  // namespace

// ---- PickDropdown --------------------------------------------------------------------------------

// The texts of a drop-down's choices, read from its list as the drop-down asks for them: the
// list (implicitly shared, often the same one for every field and dialog of a page) is never
// copied into the drop-down, nor its thousands of texts into a list of their own.
class ChoiceTexts : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void setItems(const PickDropdown::Items& items)
    {
        beginResetModel();
        items_ = items;
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(items_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= items_.size())
            return {};
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return items_[index.row()].second;
        return {};
    }

private:
    PickDropdown::Items items_;
};

PickDropdown::PickDropdown(const QString& label, double width, QWidget* parent)
    : FieldBox(width, nullptr, parent), combo_(new FieldComboBox(label, this)), label_(label)
{
    setChild(combo_);
    texts_ = new ChoiceTexts(combo_);
    combo_->setModel(texts_);
    connect(combo_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < items_.size())
            Q_EMIT changed(items_[index].first);
    });
}

void PickDropdown::setLabel(const QString& label)
{
    if (label == label_)
        return;
    label_ = label;
    combo_->setLabel(label);
    refill(true);
}

void PickDropdown::setItems(const Items& items)
{
    // Other items (even as many as before) belong to another choice: they show the screen's
    // value, not whatever the field showed among the old ones. The same items keep the pick.
    // (The same list shared again is known at once, without comparing its texts.)
    if (items == items_)
        return;
    items_ = items;
    texts_->setItems(items_);
    refill(true);
}

void PickDropdown::setValue(std::optional<qint64> value)
{
    // The same value changes nothing only while the field shows it: a pick the screen never
    // took up (its load failed) must give way to the value the screen holds.
    if (value == value_ && shownValue() == value)
        return;
    value_ = value;
    refill(true);
}

void PickDropdown::setChoices(const Items& items, std::optional<qint64> value)
{
    // As setItems then setValue: other items start afresh on the value, and so does another
    // value or a field that shows another pick.
    if (items == items_ && value == value_ && shownValue() == value)
        return;
    if (items != items_) {
        items_ = items;
        texts_->setItems(items_);
    }
    value_ = value;
    refill(true);
}

std::optional<qint64> PickDropdown::shownValue() const
{
    const int index = combo_->currentIndex();
    if (index < 0 || index >= items_.size())
        return std::nullopt;
    return items_[index].first;
}

void PickDropdown::refill(bool fresh)
{
    const std::optional<qint64> shown = fresh ? value_ : shownValue();
    int index = -1;
    for (int i = 0; shown && i < items_.size(); ++i) {
        if (items_[i].first == *shown)
            index = i;
    }
    combo_->setCurrentIndex(index);
    combo_->update();
}

// ---- DateBox ---------------------------------------------------------------------------------------

DateBox::DateBox(const QString& label, double width, QWidget* parent)
    : QWidget(parent), fieldBox_(new FieldBox(width, nullptr, this)), box_(new FieldLineEdit(label, fieldBox_))
{
    box_->setPressable(true);
    box_->setTrailingButton(pickerIcon(QStringLiteral("calendar_today")));
    connect(box_->trailingButton(), &QToolButton::clicked, this, &DateBox::openPicker);
    connect(box_, &FieldLineEdit::pressed, this, &DateBox::openPicker);
    fieldBox_->setChild(box_);
    holder(this)->addWidget(fieldBox_);
    setFocusProxy(box_);
}

void DateBox::setValue(QDate value)
{
    value_ = value;
    box_->setText(value.isValid() ? dmy(value) : QString());
}

void DateBox::setFirstDate(QDate firstDate)
{
    first_ = firstDate;
}

void DateBox::setLastDate(QDate lastDate)
{
    last_ = lastDate;
}

void DateBox::openPicker()
{
    const QDate initial = value_.isValid() ? value_ : FieldClock::today();
    QPointer<DateBox> self(this);
    DateTimePicker::current().pickDate(this, initial, firstDate(), lastDate(), [self](QDate picked) {
        if (!self || !picked.isValid())
            return;
        self->setValue(picked);
        Q_EMIT self->changed(picked);
    });
}

// ---- TimeBox ---------------------------------------------------------------------------------------

TimeBox::TimeBox(QTime value, QWidget* parent) : TimeBox(QStringLiteral("Time"), kWidth, value, parent) {}

TimeBox::TimeBox(const QString& label, double width, QTime value, QWidget* parent)
    : QWidget(parent), box_(new FieldLineEdit(label))
{
    box_->setPressable(true);
    box_->setTrailingButton(pickerIcon(QStringLiteral("schedule")));
    connect(box_->trailingButton(), &QToolButton::clicked, this, &TimeBox::openPicker);
    connect(box_, &FieldLineEdit::pressed, this, &TimeBox::openPicker);
    holder(this)->addWidget(new FieldBox(width, box_));
    setFocusProxy(box_);
    setValue(value);
}

QString TimeBox::timeText(QTime time)
{
    if (!time.isValid())
        return {};
    return QLocale().toString(time, QLocale::ShortFormat);
}

void TimeBox::setValue(QTime value)
{
    value_ = value;
    box_->setText(timeText(value));
}

void TimeBox::openPicker()
{
    QPointer<TimeBox> self(this);
    DateTimePicker::current().pickTime(this, value_.isValid() ? value_ : QTime(0, 0), [self](QTime picked) {
        if (!self || !picked.isValid())
            return;
        self->setValue(picked);
        Q_EMIT self->changed(picked);
    });
}

// ---- MonthBox --------------------------------------------------------------------------------------

QList<int> MonthBox::offeredYears(int currentYear)
{
    QList<int> years;
    for (int year = currentYear - 6; year <= currentYear + 2; ++year)
        years.append(year);
    return years;
}

QStringList MonthBox::monthNames()
{
    return {QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"), QStringLiteral("April"),
            QStringLiteral("May"), QStringLiteral("June"), QStringLiteral("July"), QStringLiteral("August"),
            QStringLiteral("September"), QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December")};
}

MonthBox::MonthBox(const QString& label, QDate value, QWidget* parent)
    : QWidget(parent), month_(new FieldComboBox(label)), year_(new FieldComboBox(QStringLiteral("Year")))
{
    month_->addItems(monthNames());
    auto* flow = new FlowLayout(this, kGap, kGap);
    flow->addWidget(new FieldBox(kMonthWidth, month_));
    flow->addWidget(new FieldBox(kYearWidth, year_));
    setFocusProxy(month_);

    connect(month_, &QComboBox::activated, this, [this](int index) {
        if (index < 0)
            return;
        value_ = QDate(value_.year(), index + 1, 1);
        Q_EMIT changed(value_);
    });
    connect(year_, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || index >= years_.size())
            return;
        value_ = QDate(years_[index], value_.month(), 1);
        Q_EMIT changed(value_);
    });
    setValue(value.isValid() ? value : FieldClock::today());
}

void MonthBox::setValue(QDate value)
{
    value_ = value.isValid() ? QDate(value.year(), value.month(), 1) : QDate(FieldClock::today().year(), FieldClock::today().month(), 1);
    showValue();
}

void MonthBox::showValue()
{
    years_ = offeredYears(FieldClock::today().year());
    // A stored month outside the nine years is offered too, in its place, so it shows.
    if (!years_.contains(value_.year())) {
        years_.append(value_.year());
        std::sort(years_.begin(), years_.end());
    }
    year_->clear();
    for (int year : years_)
        year_->addItem(QString::number(year));
    year_->setCurrentIndex(int(years_.indexOf(value_.year())));
    month_->setCurrentIndex(value_.month() - 1);
}

}  // namespace zorvane
