/*
 * Builds the filter fields of a report and keeps what is picked in them as strings in the caller's
 * value map. The pure functions work out each filter's starting value, whether it is switched on
 * and its error text. The form makes one control per filter and sends each user choice through
 * setValue, which stores it, redraws the fields and tells the owner. That redraw is also where
 * server drop-downs notice that their campus or class changed and load again. Loads are coroutines
 * that check the form is still alive once answered. The value and error maps are borrowed, so they
 * must outlive the form.
 */
#include "features/admin/reports/report_criteria.h"

#include "core/http/errors.h"
#include "core/support/async.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/flow_layout.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/status_lines.h"
#include "theme/icons.h"
#include "theme/keyboard.h"
#include "theme/theme.h"
#include "shared/admin_ui/outside_text.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace zorvane {

namespace {

constexpr double kCriteriaFieldWidth = 230;
constexpr int kCriteriaGap = 12;
constexpr int kCriteriaErrorGap = 8;
constexpr int kCriteriaMonthDialogWidth = 300;
constexpr double kCriteriaMonthCellWidth = 200;

// These patterns are how values are stored as well as shown: openPicker parses the stored text
// with the same pattern, so writing and reading must change together.
const QString kCriteriaDate = QStringLiteral("dd/MM/yyyy");
const QString kCriteriaMonth = QStringLiteral("MMMM yyyy");

// The lookup kind of each server drop-down type; "" for every other type.
QString criteriaLookupKind(const QString& type)
{
    // A type listed here gets a combo filled by loadLookup, may start at "-1" in reportDefault and
    // is not switched off by `enabledBy` in refreshField. A type missing here falls through to the
    // other controls.
    static const QMap<QString, QString> kinds{
        {QStringLiteral("campus"), QStringLiteral("campuses")},   {QStringLiteral("session"), QStringLiteral("sessions")},
        {QStringLiteral("class"), QStringLiteral("classes")},     {QStringLiteral("section"), QStringLiteral("sections")},
        {QStringLiteral("subject"), QStringLiteral("subjects")},  {QStringLiteral("exam"), QStringLiteral("exams")},
        {QStringLiteral("employee"), QStringLiteral("employees")},
    };
    return kinds.value(type);
}

// A missing value, an empty text and a text that is not a whole number all give none: "12" gives
// 12, "1.5" gives none.
std::optional<qint64> criteriaWhole(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 value = text->toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Every colon is dropped and a required field gets a star, so a required "Campus:" reads "Campus
// *". A tick box gets no star because ticked and unticked are both answers.
QString criteriaLabel(const ReportFilterInfo& filter)
{
    QString label = filter.label;
    label.remove(QLatin1Char(':'));
    if (filter.required && filter.type != QLatin1String("bool"))
        label += QStringLiteral(" *");
    return label;
}

// Month names are written and parsed in this fixed locale, so a stored "March 2025" can be read
// back whatever language the system runs in.
QLocale criteriaEnglish() { return QLocale(QLocale::English, QLocale::UnitedStates); }

// The frame of one field: the control with the error line under it.
class CriteriaFrame : public FormFieldFrame {
public:
    explicit CriteriaFrame(QWidget* parent = nullptr) : FormFieldFrame(parent) {}
    void hold(QWidget* control) { setControl(control); }

protected:
    // Left empty, so a change of error state does nothing of this class's own to the control it
    // holds.
    void errorChanged(bool) override {}
};

}  // namespace

// ---- The pure rules ---------------------------------------------------------------------------

QString reportMonthText(QDate date) { return criteriaEnglish().toString(date, kCriteriaMonth); }

// The keywords are resolved against `now`, and any other default is used as the value itself. On
// 15 March 2025, "today" gives "15/03/2025", "thismonth" gives "March 2025" for a month filter and
// "01/03/2025" for other types, "currentmonth" gives "3" and "currentyear" gives "2025".
std::optional<QString> reportDefault(const ReportFilterInfo& filter, const QDateTime& now)
{
    const QDate today = now.date();
    if (filter.defaultValue) {
        const QString& keyword = *filter.defaultValue;
        if (keyword == QLatin1String("today"))
            return today.toString(kCriteriaDate);
        if (keyword == QLatin1String("thismonth")) {
            const QDate first(today.year(), today.month(), 1);
            return filter.type == QLatin1String("month") ? reportMonthText(first) : first.toString(kCriteriaDate);
        }
        if (keyword == QLatin1String("currentmonth"))
            return QString::number(today.month());
        if (keyword == QLatin1String("currentyear"))
            return QString::number(today.year());
        return keyword;
    }
    if (filter.type == QLatin1String("bool"))
        return QStringLiteral("false");
    // A look-up that offers all starts at "-1". effectiveCampus accepts only ids from 1 up, so a
    // campus filter at "-1" falls back to the form's own campus.
    if (filter.all && !criteriaLookupKind(filter.type).isEmpty())
        return QStringLiteral("-1");
    // None means nothing was chosen yet, and showChoices then leaves the combo without a
    // selection.
    return std::nullopt;
}

// The rule is either a field name, whose value must be exactly "true", or "name:value", compared
// without regard to case. With the rule "mode:Monthly", the field is on while "mode" holds
// "monthly". A field missing from the values counts as empty.
bool reportEnabled(const ReportFilterInfo& filter, const ReportValues& values)
{
    if (!filter.enabledBy)
        return true;
    const QString& rule = *filter.enabledBy;
    // The search starts at the second character, so a colon in first place is part of the name and
    // the part before a split is not empty.
    const qsizetype colon = rule.indexOf(QLatin1Char(':'), 1);
    if (colon < 0)
        return values.value(rule).value_or(QString()) == QLatin1String("true");
    const QString name = rule.left(colon);
    const QString wanted = rule.mid(colon + 1);
    return values.value(name).value_or(QString()).toLower() == wanted.toLower();
}

// Local filters and those switched off are skipped, so a hidden requirement cannot block the
// report. With numbersOnly, only malformed numbers are reported and empty required fields pass.
ReportFieldErrors validateReport(const ReportInfo& report, const ReportValues& values, bool numbersOnly)
{
    ReportFieldErrors errors;
    for (const ReportFilterInfo& filter : report.filters) {
        if (filter.local || !reportEnabled(filter, values))
            continue;
        // Trimmed first, so a required field holding only spaces counts as empty.
        const QString value = values.value(filter.name).value_or(QString()).trimmed();
        // A number that is not one would reach the server as it was typed.
        if (filter.type == QLatin1String("number") && !value.isEmpty() && !readsAsNumber(value)) {
            errors.insert(filter.name, Validators::kNotANumber);
            continue;
        }
        // Tick boxes and radios are not reported as missing even when required. This test comes
        // after the number check, which therefore runs in both modes.
        if (numbersOnly || !filter.required || filter.type == QLatin1String("bool")
            || filter.type == QLatin1String("radio"))
            continue;
        if (value.isEmpty()) {
            QString label = filter.label;
            label.remove(QLatin1Char(':'));
            errors.insert(filter.name, label + QStringLiteral(" is required."));
        }
    }
    return errors;
}

// ---- ReportCriteriaForm -----------------------------------------------------------------------

struct ReportCriteriaForm::Field {
    ReportFilterInfo filter;
    QString kind;  // the lookup kind of a server drop-down, else ""
    // These widgets are plain pointers, not owned by this struct. Which of them is set tells
    // refreshField what kind of control it has: a picker has both `line` and `trailing`, so
    // `trailing` is tested before `line`.
    CriteriaFrame* frame = nullptr;
    FieldComboBox* combo = nullptr;     // lookups and "select"
    // The combo's choices: their texts as shown, and their values in the same order.
    QStringList texts;
    // Kept in step with `texts`, as the index the combo reports is used directly to find the value
    // here.
    QStringList values;
    QProgressBar* progress = nullptr;   // lookups while they load
    FieldLineEdit* line = nullptr;      // text, number and the picker boxes
    QToolButton* trailing = nullptr;    // the picker boxes' icon or clear button
    QCheckBox* check = nullptr;         // "bool"
    QButtonGroup* radios = nullptr;     // "radio"
    // Whether the picker may be emptied again; the trailing button turns into a clear button only
    // when this is set.
    bool clearable = false;
    // The state at the last refresh, none before the first one, so that a text field can tell when
    // it has just been switched on or off.
    std::optional<bool> shownEnabled;
    // A lookup's state: what it was last asked with, its items and its failure.
    std::optional<std::pair<std::optional<qint64>, std::optional<qint64>>> askedWith;
    std::optional<QList<LookupItem>> items;
    std::optional<QString> lookupError;
    // Numbers the loads of this field, so that an answer overtaken by a newer request is dropped.
    RequestSerial serial;
};

ReportCriteriaForm::ReportCriteriaForm(AdminApi api, ReportInfo report, ReportValues* values, qint64 campusId,
                                       const ReportFieldErrors* errors, std::function<void()> onChanged,
                                       QWidget* parent)
    : QWidget(parent),
      api_(std::move(api)),
      report_(std::move(report)),
      values_(values),
      campusId_(campusId),
      errors_(errors),
      onChanged_(std::move(onChanged))
{
    // Read once for all filters, so that their defaults agree even if midnight passes during the
    // loop.
    const QDateTime now = FieldClock::now();
    // Only missing names get a default, so values the caller already holds survive when the form
    // is made again. A stored none counts as present.
    for (const ReportFilterInfo& filter : report_.filters)
        if (!values_->contains(filter.name))
            values_->insert(filter.name, reportDefault(filter, now));
    build();
}

// Defined here because Field is complete only in this file, and destroying the owned fields needs
// the complete type.
ReportCriteriaForm::~ReportCriteriaForm() = default;

// The frame of the first filter with that name, or null when the report has no such filter.
FormFieldFrame* ReportCriteriaForm::field(const QString& name) const
{
    for (const auto& field : fields_)
        if (field->filter.name == name)
            return field->frame;
    return nullptr;
}

void ReportCriteriaForm::build()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kCriteriaErrorGap);
    // The one failure line shared by the lists and all look-ups; its retry asks again for whatever
    // failed.
    failure_ = new ChoiceFailure([this] { readFailedAgain(); }, this);
    failure_->setObjectName(QStringLiteral("criteriaFailure"));
    column->addWidget(failure_);
    auto* row = new QWidget(this);
    auto* flow = new FlowLayout(row, kCriteriaGap, kCriteriaGap);
    flow->setLineAlignment(Qt::AlignVCenter);
    column->addWidget(row);

    for (const ReportFilterInfo& filter : report_.filters) {
        // Each Field is allocated on its own so that its address stays the same while `fields_`
        // grows; the signal handlers and loadLookup keep that raw pointer.
        auto field = std::make_unique<Field>();
        Field* f = field.get();
        f->filter = filter;
        f->kind = criteriaLookupKind(filter.type);
        f->frame = new CriteriaFrame;
        f->frame->setObjectName(filter.name);
        const QString label = criteriaLabel(filter);
        const QString type = filter.type;
        // A look-up kind is tested first, then the type by name; a type not known here becomes a
        // text field.
        if (!f->kind.isEmpty() || type == QLatin1String("select"))
            holdChoice(f, label);
        else if (type == QLatin1String("radio"))
            holdRadios(f, label);
        else if (type == QLatin1String("bool"))
            holdTick(f);
        else
            holdText(f, label);
        flow->addWidget(new FieldBox(kCriteriaFieldWidth, f->frame, row));
        fields_.push_back(std::move(field));
    }
    refresh();
}

void ReportCriteriaForm::holdChoice(Field* f, const QString& label)
{
    const QString name = f->filter.name;
    auto* holder = new QWidget;
    auto* inside = new QVBoxLayout(holder);
    inside->setContentsMargins(0, 0, 0, 0);
    // Named by its label as the field names itself: a required one read as required.
    f->combo = new FieldComboBox(label, holder);
    if (f->filter.hint)
        f->combo->setAccessibleDescription(*f->filter.hint);
    inside->addWidget(f->combo);
    if (!f->kind.isEmpty()) {
        f->progress = progressLine(holder);
        f->progress->setAccessibleName(label);
        f->progress->hide();
        inside->addWidget(f->progress);
    }
    f->frame->hold(holder);
    // `activated` fires for a user's choice but not for setCurrentIndex, so a refresh that selects
    // an entry does not come back as a new choice.
    connect(f->combo, &QComboBox::activated, this, [this, f, name](int index) {
        if (index >= 0)
            setValue(name, f->values.value(index));
    });
}

void ReportCriteriaForm::holdRadios(Field* f, const QString& label)
{
    const QString name = f->filter.name;
    auto* holder = new QWidget;
    holder->setAccessibleName(keys::spokenLabel(label));
    auto* inside = new QVBoxLayout(holder);
    inside->setContentsMargins(0, 0, 0, 0);
    if (!label.isEmpty())
        inside->addWidget(kit::plainLabel(label, holder));
    f->radios = new QButtonGroup(holder);
    for (qsizetype i = 0; i < f->filter.options.size(); ++i) {
        auto* radio = new QRadioButton(buttonText(f->filter.options.at(i).second), holder);
        // The button id is the option's index, which both the click handler and refreshField use
        // to get from button to option.
        f->radios->addButton(radio, int(i));
        inside->addWidget(radio);
    }
    f->frame->hold(holder);
    connect(f->radios, &QButtonGroup::idClicked, this, [this, f, name](int id) {
        setValue(name, f->filter.options.at(id).first);
    });
}

void ReportCriteriaForm::holdTick(Field* f)
{
    const QString name = f->filter.name;
    // The box keeps the server's label as it is.
    f->check = new QCheckBox(buttonText(f->filter.label));
    f->check->setAccessibleName(f->filter.label);
    f->frame->hold(f->check);
    // `clicked` is used rather than `toggled` because refreshField calls setChecked, which would
    // otherwise run setValue again.
    connect(f->check, &QCheckBox::clicked, this, [this, name](bool on) {
        setValue(name, on ? QStringLiteral("true") : QStringLiteral("false"));
    });
}

void ReportCriteriaForm::holdText(Field* f, const QString& label)
{
    const QString name = f->filter.name;
    const QString type = f->filter.type;
    f->line = new FieldLineEdit(label);
    if (f->filter.hint) {
        setPlainToolTip(f->line, *f->filter.hint);
        f->line->setAccessibleDescription(*f->filter.hint);
    }
    const bool picker = type == QLatin1String("date") || type == QLatin1String("month") ||
                        type == QLatin1String("time");
    if (picker) {
        f->line->setPressable(true);
        f->trailing = new QToolButton;
        setButtonKind(f->trailing, ButtonKind::FieldIcon);
        f->trailing->setFocusPolicy(Qt::NoFocus);
        f->line->setTrailingButton(f->trailing);
        // A time can always be cleared, a date only when it is not required, and a month not at
        // all.
        f->clearable = type == QLatin1String("time") || (type == QLatin1String("date") && !f->filter.required);
        connect(f->line, &FieldLineEdit::pressed, this, [this, f] { openPicker(*f); });
        // The "clears" property is set by refreshField on each redraw, so one button either
        // empties the value or opens the picker, matching the icon it shows.
        connect(f->trailing, &QToolButton::clicked, this, [this, f, name] {
            if (f->trailing->property("clears").toBool())
                setValue(name, QString());
            else
                openPicker(*f);
        });
    } else {
        if (type == QLatin1String("number"))
            f->line->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        // `textEdited` leaves out setText, so filling the field from code does not store the value
        // a second time.
        connect(f->line, &QLineEdit::textEdited, this, [this, name](const QString& text) { setValue(name, text); });
    }
    f->line->setText(values_->value(name).value_or(QString()));
    f->frame->hold(f->line);
}

QLabel* ReportCriteriaForm::errorLine() const { return failure_->messageLabel(); }

// Called after a load succeeds. A failure of the lists has priority and keeps its message;
// otherwise the first field in report order that still fails is named, and the line is cleared
// once none is left.
void ReportCriteriaForm::sayWhatStillFails()
{
    if (listsFailed_)
        return;
    for (const auto& field : fields_)
        if (field->lookupError) {
            // The message is set again only when it differs from the one already showing.
            if (!failure_->failed() || failure_->messageLabel()->text() != *field->lookupError)
                failure_->setFailure(*field->lookupError);
            return;
        }
    if (failure_->failed())
        failure_->clear();
}

void ReportCriteriaForm::readFailedAgain()
{
    // The flag is taken down before asking, so the lists are requested once per retry and only if
    // they had failed.
    if (std::exchange(listsFailed_, false))
        runDetached(loadLists());
    // A look-up that failed is asked again as refresh() finds it not yet asked.
    for (const auto& field : fields_)
        if (field->lookupError) {
            // Both must go: without the second reset, refreshField would see the same inputs as
            // before and not ask again.
            field->lookupError.reset();
            field->askedWith.reset();
        }
    refresh();
}

// The lists are requested only if some filter names one. Look-ups are held back by refreshField
// until the page has started, so the refresh in build() asks the server for nothing.
void ReportCriteriaForm::start()
{
    const bool anyList = std::any_of(report_.filters.begin(), report_.filters.end(),
                                     [](const ReportFilterInfo& f) { return f.list.has_value(); });
    if (anyList)
        runDetached(loadLists());
    refresh();  // makes the server drop-downs
    // Once the first frame is up, the owner redraws with the starting values.
    const QPointer<ReportCriteriaForm> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->onChanged_)
            self->onChanged_();
    });
}

// The refresh asks again only for look-ups whose inputs change with it; while a campus filter
// holds an id of 1 or more, that filter decides instead.
void ReportCriteriaForm::setCampusId(qint64 campusId)
{
    campusId_ = campusId;
    refresh();
}

// The common path for user choices and for values taken over after a look-up. The refresh comes
// before the callback, so dependent drop-downs are already loading when the owner hears of the
// change.
void ReportCriteriaForm::setValue(const QString& name, std::optional<QString> value)
{
    values_->insert(name, std::move(value));
    refresh();
    if (onChanged_)
        onChanged_();
}

// The campus picked in the form if it is a real id, else the one the form was given. With
// campusId_ 7, a campus filter at "3" gives 3, while "-1" or an empty one gives 7.
std::optional<qint64> ReportCriteriaForm::effectiveCampus() const
{
    for (const ReportFilterInfo& filter : report_.filters) {
        if (filter.type != QLatin1String("campus"))
            continue;
        if (const auto id = criteriaWhole(values_->value(filter.name)); id && *id >= 1)
            return id;
    }
    return campusId_;
}

// Unlike the campus, a "-1" is passed on as it is; only a value that is not a whole number gives
// none.
std::optional<qint64> ReportCriteriaForm::classId() const
{
    for (const ReportFilterInfo& filter : report_.filters)
        if (filter.type == QLatin1String("class"))
            if (const auto id = criteriaWhole(values_->value(filter.name)))
                return id;
    return std::nullopt;
}

void ReportCriteriaForm::refresh()
{
    for (const auto& field : fields_)
        refreshField(*field);
}

// Brings one field in line with the values, the errors and its load state. It can run at any time
// and repeatedly, since nothing it sets on the controls comes back as a user's choice.
void ReportCriteriaForm::refreshField(Field& f)
{
    const QString& type = f.filter.type;
    const std::optional<QString> value = values_->value(f.filter.name);
    const QString text = value.value_or(QString());
    const bool enabled = reportEnabled(f.filter, *values_);
    std::optional<QString> error;
    if (errors_ && errors_->contains(f.filter.name))
        error = errors_->value(f.filter.name);

    if (!f.kind.isEmpty()) {
        // Server drop-downs ignore `enabledBy`; a new set of request inputs makes them anew.
        std::pair<std::optional<qint64>, std::optional<qint64>> inputs;
        // Only these types depend on other fields; the rest keep an empty pair and so are asked
        // once. If the class goes from 3 to 4 at campus 7, a section's pair goes from {7, 3} to
        // {7, 4} and loads again, while an exam's stays {7, none}.
        if (type == QLatin1String("section") || type == QLatin1String("subject"))
            inputs = {effectiveCampus(), classId()};
        else if (type == QLatin1String("exam") || type == QLatin1String("employee"))
            inputs = {effectiveCampus(), std::nullopt};
        if (pageStart_.started() && (!f.askedWith || *f.askedWith != inputs)) {
            // Recorded before the load starts, because loadLookup reads its campus and class from
            // here and a later refresh must not ask for the same inputs twice.
            f.askedWith = inputs;
            // The task runs at once up to its first wait, so the old items and error are already
            // gone when the lines below decide what to show.
            runDetached(loadLookup(&f));
        }
        // A failed load takes the place of a validation error, as there is nothing to choose from
        // until it is read again.
        if (f.lookupError)
            error = f.lookupError;
        // The combo shows only with items and the progress bar only while waiting; after a failure
        // both are hidden and the error text stands alone.
        f.combo->setVisible(f.items.has_value() && !f.lookupError);
        f.progress->setVisible(pageStart_.started() && !f.items && !f.lookupError);
        QStringList texts;
        QStringList values;
        for (const LookupItem& item : f.items.value_or(QList<LookupItem>())) {
            texts << item.text;
            values << item.value;
        }
        showChoices(f, std::move(texts), std::move(values), value);
    } else if (f.combo) {
        QStringList texts;
        QStringList values;
        // Fixed options take precedence over a named list. Until the lists have been read, a list
        // drop-down holds at most its "All" entry.
        if (!f.filter.options.isEmpty()) {
            for (const auto& [optionValue, optionText] : f.filter.options) {
                texts << optionText;
                values << optionValue;
            }
        } else if (f.filter.list) {
            if (f.filter.all) {
                texts << QStringLiteral("All");
                // "All" is "0" in these list drop-downs, not the "-1" that reportDefault gives to
                // look-ups.
                values << QStringLiteral("0");
            }
            if (lists_)
                for (const LookupItem& item : lists_->value(*f.filter.list)) {
                    texts << item.text;
                    values << item.value;
                }
        }
        showChoices(f, std::move(texts), std::move(values), value);
        f.combo->setEnabled(enabled);
    } else if (f.radios) {
        // With no value stored, the filter's own default decides which button is marked.
        const QString chosen = value ? *value : f.filter.defaultValue.value_or(QString());
        for (qsizetype i = 0; i < f.filter.options.size(); ++i)
            f.radios->button(int(i))->setChecked(f.filter.options.at(i).first == chosen);
    } else if (f.check) {
        f.check->setChecked(text == QLatin1String("true"));
        f.check->setEnabled(enabled);
    } else if (f.trailing) {
        f.line->setText(text);
        f.line->setEnabled(enabled);
        const bool clears = f.clearable && !text.isEmpty() && enabled;
        f.trailing->setProperty("clears", clears);
        const QString icon = clears                              ? QStringLiteral("close")
                             : type == QLatin1String("date")  ? QStringLiteral("calendar_today")
                             : type == QLatin1String("month") ? QStringLiteral("calendar_month")
                                                              : QStringLiteral("schedule");
        f.trailing->setIcon(materialIcon(icon, ColorRole::Muted, Metrics::fieldIconSize));
        f.trailing->setAccessibleName(clears ? QStringLiteral("Clear") : f.line->label());
        f.trailing->setEnabled(enabled);
    } else if (f.line) {
        // A text field is filled from the value when it is made and whenever it is switched on
        // or off; typing is left alone otherwise.
        if (f.shownEnabled && *f.shownEnabled != enabled)
            f.line->setText(text);
        f.line->setReadOnly(!enabled);
        f.line->setEnabled(enabled);
    }
    // Stored last, because the text branch above compares against the state of the previous
    // refresh.
    f.shownEnabled = enabled;
    f.frame->setErrorText(error);
}

void ReportCriteriaForm::showChoices(Field& f, QStringList texts, QStringList values,
                                     const std::optional<QString>& value)
{
    // The choices are put in at once, and only when they changed: a list of thousands of
    // employees is not made again for every value chosen elsewhere in the form.
    if (texts != f.texts || values != f.values) {
        f.combo->setTexts(texts);
        f.texts = std::move(texts);
        f.values = std::move(values);
    }
    // A value that is not among the choices gives -1, which leaves the combo with nothing selected
    // rather than a wrong entry.
    f.combo->setCurrentIndex(value ? int(f.values.indexOf(*value)) : -1);
}

// Reads the lists for the "select" filters in one request. What the request needs is copied
// beforehand, since the form may be closed while the answer is awaited.
QCoro::Task<void> ReportCriteriaForm::loadLists()
{
    const QPointer<ReportCriteriaForm> self(this);
    AdminApi api = api_;
    const QString key = report_.key;
    const qint64 campus = campusId_;
    std::optional<QString> failure;
    ReportLists lists;
    try {
        ReportsApi reports(api);
        lists = co_await reports.reportLists(key, campus);
    } catch (const ApiException& e) {
        failure = e.message();
    } catch (...) {
        failure = kGenericFailure;
    }
    // Nothing of the form may be touched before this check, as it may have been destroyed during
    // the wait.
    if (!self)
        co_return;
    if (failure) {
        listsFailed_ = true;
        failure_->setFailure(*failure);
        refresh();
        co_return;
    }
    lists_ = lists;
    listsFailed_ = false;
    sayWhatStillFails();
    for (const ReportFilterInfo& filter : report_.filters) {
        if (!filter.list)
            continue;
        const QString current = values_->value(filter.name).value_or(QString());
        const QList<LookupItem> items = lists.value(*filter.list);
        // A required field without an "All" entry takes the first item when it is still empty. The
        // values are written directly, so that several filters are filled with one refresh and one
        // callback at the end.
        if (current.isEmpty() && !items.isEmpty() && filter.required && !filter.all)
            values_->insert(filter.name, items.first().value);
    }
    refresh();
    if (onChanged_)
        onChanged_();
}

// Loads one drop-down and keeps its value if the new items still contain it. Otherwise the first
// item is taken, or for a session the first one marked selected, or none if the list is empty. If
// a section "14" is stored and the new class has "20" and "21", it becomes "20".
QCoro::Task<void> ReportCriteriaForm::loadLookup(Field* field)
{
    const QPointer<ReportCriteriaForm> self(this);
    // Taking a new ticket makes every earlier load of this field out of date.
    const auto ticket = field->serial.next();
    field->items.reset();
    field->lookupError.reset();
    AdminApi api = api_;
    const QString kind = field->kind;
    const bool all = field->filter.all;
    const std::optional<qint64> campusId = field->askedWith->first;
    const std::optional<qint64> classId = field->askedWith->second;
    QList<LookupItem> items;
    std::optional<QString> failure;
    try {
        ReportsApi reports(api);
        items = co_await reports.reportLookup(kind, all, campusId, classId);
    } catch (const ApiException& e) {
        failure = e.message();
    } catch (...) {
        failure = kGenericFailure;
    }
    // The form is tested first because the field is owned by it and must not be read once it is
    // gone.
    if (!self || !field->serial.isLatest(ticket))
        co_return;  // closed, or inputs changed again: a newer load has the say
    const QString name = field->filter.name;
    if (failure) {
        field->lookupError = failure;
        failure_->setFailure(*failure);
        refreshField(*field);
        co_return;
    }
    const std::optional<QString> current = values_->value(name);
    std::optional<QString> taken = current;
    const bool listed = current && std::any_of(items.begin(), items.end(),
                                                [&](const LookupItem& item) { return item.value == *current; });
    if (!listed) {
        taken.reset();
        if (!items.isEmpty()) {
            taken = items.first().value;
            if (field->filter.type == QLatin1String("session"))
                for (const LookupItem& item : items)
                    if (item.selected) {
                        taken = item.value;
                        break;
                    }
        }
    }
    // The items are stored and drawn before a new value is sent, so the combo can select it as
    // soon as setValue refreshes.
    field->items = items;
    sayWhatStillFails();
    refreshField(*field);
    // Skipping an unchanged value keeps dependent drop-downs from being refreshed and the owner
    // from being called for nothing.
    if (taken != current) {
        // Through the same path as a user's choice, once the items are on screen, so that
        // dependent drop-downs load again.
        const QPointer<ReportCriteriaForm> guard(this);
        QTimer::singleShot(0, this, [guard, name, taken] {
            if (guard)
                guard->setValue(name, taken);
        });
    }
}

void ReportCriteriaForm::openPicker(Field& f)
{
    // Checked here as well, so that a press on a field that is switched off opens nothing.
    if (!reportEnabled(f.filter, *values_))
        return;
    const QString name = f.filter.name;
    const QString text = values_->value(name).value_or(QString());
    const QPointer<ReportCriteriaForm> self(this);
    if (f.filter.type == QLatin1String("date")) {
        QDate initial = QDate::fromString(text, kCriteriaDate);
        // An empty or unreadable text opens the calendar at today.
        if (!initial.isValid())
            initial = FieldClock::today();
        DateTimePicker::current().pickDate(this, initial, QDate(2000, 1, 1), QDate(2100, 1, 1), [self, name](QDate date) {
            if (self && date.isValid())
                self->setValue(name, date.toString(kCriteriaDate));
        });
    } else if (f.filter.type == QLatin1String("time")) {
        DateTimePicker::current().pickTime(this, FieldClock::now().time(), [self, name](QTime time) {
            if (self && time.isValid())
                self->setValue(name, time.toString(QStringLiteral("HH:mm")));
        });
    } else {
        // The stored month text names no day; only the year and month matter to the dialog, which
        // returns the first of the month.
        QDate initial = criteriaEnglish().toDate(text, kCriteriaMonth);
        if (!initial.isValid())
            initial = FieldClock::today();
        auto* dialog = new ReportMonthDialog(initial, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // The dialog deletes itself on close, but through a deferred delete, so `chosen()` can
        // still be read while this signal is handled.
        connect(dialog, &QDialog::accepted, this, [self, dialog, name] {
            if (self)
                self->setValue(name, reportMonthText(dialog->chosen()));
        });
        // Opens without blocking; the result arrives through the connection above, and cancelling
        // leaves the value as it was.
        dialog->open();
    }
}

// ---- ReportMonthDialog ------------------------------------------------------------------------

ReportMonthDialog::ReportMonthDialog(QDate initial, QWidget* parent)
    : QDialog(parent), initial_(initial), year_(initial.year())
{
    setWindowTitle(QStringLiteral("Month"));
    auto* column = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    previous_ = new QPushButton(this);
    previous_->setIcon(materialIcon(QStringLiteral("chevron_left"), ColorRole::OnSurface, Metrics::clearIconSize));
    previous_->setAccessibleName(QStringLiteral("Previous year"));
    setButtonKind(previous_, ButtonKind::Icon);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then press
    // one the user did not mean, such as this first one.
    previous_->setAutoDefault(false);
    yearLabel_ = kit::plainLabel(QString(), this);
    yearLabel_->setAlignment(Qt::AlignCenter);
    kit::setText(yearLabel_, TextRole::TitleMedium, ColorRole::OnSurface);
    next_ = new QPushButton(this);
    next_->setIcon(materialIcon(QStringLiteral("chevron_right"), ColorRole::OnSurface, Metrics::clearIconSize));
    next_->setAccessibleName(QStringLiteral("Next year"));
    setButtonKind(next_, ButtonKind::Icon);
    next_->setAutoDefault(false);
    top->addWidget(previous_);
    top->addWidget(yearLabel_, 1);
    top->addWidget(next_);
    column->addLayout(top);

    auto* months = new QWidget(this);
    months->setFixedWidth(kCriteriaMonthDialogWidth);
    auto* grid = new FormGrid(months);
    grid->setMinCellWidth(kCriteriaMonthCellWidth);
    const QLocale english = criteriaEnglish();
    for (int month = 1; month <= 12; ++month) {
        auto* chip = new QPushButton(english.monthName(month, QLocale::ShortFormat), months);
        setButtonKind(chip, ButtonKind::Chip);
        chip->setCheckable(true);
        chip->setAutoDefault(false);
        grid->addWidget(chip, FormSpan::Auto);
        chips_ << chip;
        connect(chip, &QPushButton::clicked, this, [this, month] {
            // Set before accept(), which emits `accepted` straight away to a handler that reads
            // it. The year is the one on show at the click, so going to 2026 and pressing the
            // third chip gives 1 March 2026.
            chosen_ = QDate(year_, month, 1);
            accept();
        });
    }
    column->addWidget(months);

    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    setButtonKind(cancel_, ButtonKind::Text);
    cancel_->setAutoDefault(false);
    column->addWidget(cancel_, 0, Qt::AlignRight);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(previous_, &QPushButton::clicked, this, [this] {
        --year_;
        showYear();
    });
    connect(next_, &QPushButton::clicked, this, [this] {
        ++year_;
        showYear();
    });
    showYear();
}

// Marks the starting month only while its own year is shown: opened at March 2025, the chip at
// index 2 is checked in 2025 and no chip in 2024 or 2026.
void ReportMonthDialog::showYear()
{
    yearLabel_->setText(QString::number(year_));
    for (int i = 0; i < chips_.size(); ++i)
        chips_.at(i)->setChecked(year_ == initial_.year() && i + 1 == initial_.month());
}

}  // namespace zorvane
