/*
 * Draws a form from field specs over one shared JSON object of values, and turns those values back
 * into the body a save sends. Input goes from a control into that object, the page is told through
 * onChanged_, and refresh() lays the controls out again from the specs and values, keeping a
 * control whose key and kind still stand. For a save, formBody() first refuses lists that did not
 * load and numbers that do not read, then builds the body. editedRecord() compares that body with
 * the one the loaded record gives and writes what differs over the record as loaded. SaveLock
 * stands apart: it disables parts of a page during a save and gives them back with the focus.
 */
#include "shared/admin_ui/record_fields.h"
#include "shared/admin_ui/outside_text.h"

#include "core/models/json_values.h"
#include "core/models/money.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/numbers.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/time_boxes.h"
#include "theme/accessible_parts.h"
#include "theme/theme.h"

#include <QCheckBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace zorvane {

namespace {

// Used where a multiline field's spec gives no positive number of lines.
constexpr int kMultilineLines = 3;

// Keeps null apart from an empty text: null gives none, while "" gives a string of no length. The
// time and date-time boxes are filled through it.
std::optional<QString> textValue(const Json& value)
{
    if (value.is_null())
        return std::nullopt;
    return asText(value);
}

std::string keyOf(const FieldSpec& spec)
{
    return spec.key.toStdString();
}

// The whole number an integer field holds: a whole number in text ("7", " 7 ", "0x1F"), or a
// decimal whose value is whole ("12.0"). Fractions and other text do not read.
std::optional<std::int64_t> wholeNumberOf(const QString& trimmed)
{
    const std::string utf8 = trimmed.toStdString();
    // Tried before the decimal reading, so that a long whole number does not pass through a
    // double, which holds whole numbers exactly only up to 2^53.
    if (const auto whole = intFromText(utf8))
        return whole;
    const auto real = realFromText(utf8);
    // "12.0" equals its truncated value and gives 12; 12.5 truncates to 12, differs, and gives
    // none. The finite check is needed because infinity equals its own truncation.
    if (real && std::isfinite(*real) && std::trunc(*real) == *real)
        return truncInt(*real);
    return std::nullopt;
}

}  // namespace

// ---- FieldSpec ------------------------------------------------------------------------------------

QString FieldSpec::shown() const
{
    // The star is part of the label text, so showCell sees a change of `required` as a change of
    // label.
    return required ? label + QStringLiteral(" *") : label;
}

// Each call makes a new object, and that identity matters: RecordFields::update() fills the text
// fields again only when it is given another object than the one it holds.
RecordValues makeValues(Json object)
{
    return std::make_shared<Json>(std::move(object));
}

// ---- Lookups ---------------------------------------------------------------------------------------

Lookups::Lookups(Json json) : data_(std::make_shared<Data>(Data{std::move(json), {}})) {}

// Builds the choices of a name once and answers them from then on. The name alone is the key: a
// later call with the same name and another `make` gets what the first call built.
Lookups::Choices Lookups::choices(const std::string& name, const std::function<Choices(const Json&)>& make) const
{
    if (const auto it = data_->made.find(name); it != data_->made.end())
        return it->second;
    // Without a `make` the answer is an empty list, and that too is kept under the name.
    Choices made = make ? make(data_->json) : Choices{};
    data_->made.emplace(name, made);
    return made;
}

// ---- formBody -------------------------------------------------------------------------------------

FieldErrors numberErrors(const QList<FieldSpec>& fields, const Json& values)
{
    FieldErrors errors;
    for (const FieldSpec& spec : fields) {
        // The user cannot correct a field that is read-only or not shown, so neither is refused
        // here.
        if (spec.kind != FieldKind::Number || spec.readOnly || spec.hidden)
            continue;
        const Json& value = member(values, keyOf(spec));
        const QString text = asText(value).trimmed();
        // An empty field is no error here, and a numeric field whose value is already a JSON
        // number needs no reading as text.
        if (text.isEmpty() || (spec.numeric && value.is_number()))
            continue;
        // Three readings, the first that applies: whole numbers, amounts, then plain number text.
        // Validators::number answers an error message, so there a value means refused, hence the
        // negation. In an integer field "12.0" passes and "12.5" is refused.
        const bool reads = spec.integer   ? wholeNumberOf(text).has_value()
                           : spec.numeric ? Money::typed(text).has_value()
                                          : !Validators::number(text).has_value();
        if (!reads)
            errors.append({spec.key, Validators::kNotANumber});
    }
    return errors;
}

namespace {

// A date and time of day written "yyyy-MM-dd HH:mm" or in ISO form ("T", seconds, a zone);
// none for any other text.
std::optional<QDateTime> momentOf(const QString& text)
{
    // The shortest text accepted, such as "2024-05-01 09:30", has 16 characters with its separator
    // at index 10; the check also keeps at(10) within the text.
    if (text.size() < 16 || (text.at(10) != QLatin1Char('T') && text.at(10) != QLatin1Char(' ')))
        return std::nullopt;
    QString iso = text;
    // Qt's ISO reading is given the "T", so both ways of writing go through the same parser. A
    // text without a zone reads as local time.
    iso[10] = QLatin1Char('T');
    QDateTime at = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!at.isValid())
        at = QDateTime::fromString(iso, Qt::ISODate);
    return at.isValid() ? std::optional<QDateTime>(at) : std::nullopt;
}

// Whether the record's value and the form's body say the same, the form writing it its own way:
// a number as text or as a number, nothing as null, "" or 0, a day without its time of day; a
// list entry by entry, an entry by the keys the form writes of it.
bool sameValue(const Json& held, const Json& formed)
{
    // The two sides are not interchangeable: `held` is the record's value and `formed` the form's,
    // and the rules below on keys and on days allow only for what the form leaves out.
    if (held == formed)
        return true;
    if (held.is_array() && formed.is_array()) {
        // Lists are compared position by position, so the same entries in another order count as
        // different.
        if (held.size() != formed.size())
            return false;
        for (std::size_t i = 0; i < held.size(); ++i)
            if (!sameValue(held[i], formed[i]))
                return false;
        return true;
    }
    if (held.is_object() && formed.is_object()) {
        // Goes over the form's keys only: a key that just the record has makes no difference. A
        // key the record lacks is compared as null, so a form's "" still matches it.
        for (const auto& [key, value] : formed.items())
            if (!sameValue(held.contains(key) ? held[key] : Json(), value))
                return false;
        return true;
    }
    // Empty means null, blank text or the number 0. The text "0" is not empty here: it matches the
    // number 0 through the amounts below, but not "" or null.
    const auto empty = [](const Json& value) {
        return value.is_null() || (value.is_string() && asText(value).trimmed().isEmpty())
               || (value.is_number() && asNum(value) == 0);
    };
    if (empty(held) && empty(formed))
        return true;
    if (held.is_string() && formed.is_string()) {
        const QString had = asText(held).trimmed();
        const QString form = asText(formed).trimmed();
        // A day matches a moment on that day: the form's "2024-05-01" is the start of
        // "2024-05-01T00:00:00" up to the "T". Without the check for an empty form value, the test
        // would be for a text that merely starts with "T".
        if (had == form || (!form.isEmpty() && had.startsWith(form + QLatin1Char('T'))))
            return true;
        // A moment the form writes as "yyyy-MM-dd HH:mm" (on the office's clock) and the record
        // otherwise (with a "T", seconds or a zone).
        const std::optional<QDateTime> at = momentOf(had);
        const std::optional<QDateTime> typed = momentOf(form);
        if (!at || !typed)
            return false;
        // Sixteen characters carry no seconds, so minutes are compared: a record's 09:30:45
        // matches a form's 09:30. A longer form value must be the same instant.
        return form.size() == 16 ? at->toSecsSinceEpoch() / 60 == typed->toSecsSinceEpoch() / 60 : *at == *typed;
    }
    // Two texts have been answered above, so at least one side is a number here: the text "500"
    // and the number 500 are the same amount. A value that does not read as an amount matches
    // nothing.
    if ((held.is_number() || held.is_string()) && (formed.is_number() || formed.is_string())) {
        const std::optional<Money> had = Money::typed(asText(held));
        const std::optional<Money> form = Money::typed(asText(formed));
        return had && form && *had == *form;
    }
    return false;
}

// Whether a record within a record (or an entry of a list) is the same one in the form as
// loaded: both without an id, or both with the same.
bool sameEntry(const Json& held, const Json& formed)
{
    // Ids are compared as text, so 7 and "7" name the same entry. One side with an id and the
    // other without are different entries.
    const Json& was = member(held, "id");
    const Json& now = member(formed, "id");
    if (was.is_null() || now.is_null())
        return was.is_null() && now.is_null();
    return asText(was) == asText(now);
}

// The entry of `list` that is `entry` (by its id); none for an entry without one.
const Json* entryOf(const Json& list, const Json& entry)
{
    // An id that is null, "" or 0 marks an entry as not yet filed. Matching on it would pair a new
    // entry with an unrelated one, so such an entry finds nothing. Where an id stands twice in the
    // list, the first one is taken.
    const Json& id = member(entry, "id");
    if (!list.is_array() || id.is_null() || asText(id).isEmpty() || asText(id) == QLatin1String("0"))
        return nullptr;
    for (const Json& held : list)
        if (held.is_object() && sameEntry(held, entry))
            return &held;
    return nullptr;
}

// A part of the record that the user changed, with what was left alone in it still as loaded:
// a record within the record (the same one) key by key, a list of records entry by entry by
// their ids (an entry the form adds or writes without an id goes as the form has it);
// anything else as the form has it now.
Json editedPart(const Json& loaded, const Json& untouched, const Json& now)
{
    // Calls editedRecord, which calls back here for each changed key, so records nested in records
    // are merged at each depth. A record with another id fails the test and goes whole: keys of
    // the old record must not mix into the new one.
    if (loaded.is_object() && now.is_object() && sameEntry(loaded, now))
        return editedRecord(loaded, untouched.is_object() ? untouched : Json(), now);
    // Plain values end here, and so does a value that changed its type, such as a list where the
    // record held null.
    if (!loaded.is_array() || !now.is_array())
        return now;
    // The list is built from the form's entries in the form's order, so an entry the user removed
    // is not sent even though the loaded list still has it.
    Json list = Json::array();
    for (const Json& entry : now) {
        // With {id 7, a 1, b 2} loaded and {id 7, a 3} in the form, the entry goes as {id 7, a 3,
        // b 2}: `b`, which the form does not write, survives.
        const Json* held = entry.is_object() ? entryOf(loaded, entry) : nullptr;
        // An entry that was loaded but is not in `untouched` is merged against null, which makes
        // each key the form writes count as changed.
        const Json* was = held ? entryOf(untouched, entry) : nullptr;
        list.push_back(held ? editedPart(*held, was ? *was : Json(), entry) : entry);
    }
    return list;
}

}  // namespace

Json editedRecord(const Json& loaded, const Json& untouched, const Json& body)
{
    // Without a loaded record, as for a new one, there is nothing to lay the body over, and it
    // goes as it is.
    if (!loaded.is_object() || !body.is_object())
        return body;
    // Starting from the record keeps the keys the form has no field for, as well as nulls and
    // numbers written as text.
    Json sent = loaded;
    // Loaded {fee "500", note null, x 1}, untouched {fee 500, note ""} and body {fee 500, note
    // "hi"} give {fee "500", note "hi", x 1}: the fee is unchanged and keeps the record's text,
    // the note is the user's, and x was not on the form.
    for (const auto& [key, value] : body.items()) {
        const auto was = untouched.is_object() ? untouched.find(key) : untouched.end();
        // Touched is judged against the body the loaded record would give, not against the record
        // itself, because the form may write an unchanged value differently. With no such body,
        // each key counts as touched.
        const bool touched = !untouched.is_object() || was == untouched.end() || *was != value;
        // Left alone, a value goes back as loaded, unless the form meant it otherwise (a type
        // the form opens as another, a time the record holds in another key). Changed, a
        // record or list of records within goes entry by entry.
        if (!sent.contains(key))
            sent[key] = value;
        else if (touched)
            sent[key] = editedPart(sent[key], was == untouched.end() ? Json() : *was, value);
        else if (!sameValue(sent[key], value))
            sent[key] = value;
    }
    // A key the form wrote for the loaded record but no longer writes was emptied by the user:
    // formBody leaves out an empty date or a choice of none. It goes as null; without this step
    // the loaded value would be sent back and the clearing lost.
    if (untouched.is_object())
        for (const auto& [key, value] : untouched.items())
            if (!body.contains(key))
                sent[key] = nullptr;
    return sent;
}

Json editedRecord(const Json& loaded, const Json& untouched, const Json& body, EditKeys keys)
{
    Json sent = editedRecord(loaded, untouched, body);
    // EditKeys::Record takes the whole merged record. When either side is no object there are no
    // keys to pick from, and the result above goes as it is.
    if (keys == EditKeys::Record || !sent.is_object() || !body.is_object())
        return sent;
    Json only = Json::object();
    // Keys come from the body and values from the merge, so an unchanged value still goes as the
    // record wrote it. The nulls for emptied fields are not in the body and so do not go in this
    // form.
    for (const auto& [key, value] : body.items())
        only[key] = sent[key];
    return only;
}

Json editedBody(const ReadRecord& read, const Json& values, const std::function<Json(const Json& values)>& bodyOf,
                EditKeys keys)
{
    // Made outside the try: when the form as it now stands makes no body, the exception goes to
    // the caller and nothing is built to send.
    const Json body = bodyOf ? bodyOf(values) : values;
    Json untouched = Json::object();
    try {
        // The same function makes both bodies, so a difference between them comes from the values
        // and not from two ways of writing them.
        untouched = bodyOf ? bodyOf(read.values) : read.values;
    } catch (const std::exception&) {
        // The record as read does not make a body (a number field holding no number): every
        // field of the form goes as it now stands.
        untouched = Json();
    }
    // With `untouched` null after a failure above, editedRecord also sets no emptied key to null,
    // as it cannot know which keys were there before.
    return editedRecord(read.record, untouched, body, keys);
}

void SaveLock::lock(const QList<QWidget*>& parts)
{
    // A second lock while one holds changes nothing: the parts and the focus noted by the first
    // are the ones unlock() gives back.
    if (isLocked())
        return;
    for (QWidget* part : parts) {
        // A part the page had disabled itself is not noted, so unlock() does not enable it by
        // mistake.
        if (!part || !part->isEnabled())
            continue;
        // The window's focus, also while another window is active.
        QWidget* focus = part->window()->focusWidget();
        if (focus && (focus == part || part->isAncestorOf(focus)))
            focus_ = focus;
        // The focus has to be read before this, since Qt takes it off a widget that is disabled.
        part->setEnabled(false);
        locked_.append(part);
    }
    // Where Qt put the focus that the locked parts lost (on nothing, the window, or a container
    // around them): no choice of the user's.
    focusAfterLock_ = focus_ ? focus_->window()->focusWidget() : nullptr;
}

void SaveLock::unlock()
{
    // The list is taken out of the member before anything is enabled, so code that runs as a part
    // is enabled finds nothing left to unlock. A part deleted during the save is null here and is
    // passed over.
    for (const QPointer<QWidget>& part : std::exchange(locked_, {}))
        if (part)
            part->setEnabled(true);
    const QPointer<QWidget> before = std::exchange(focus_, nullptr);
    const QPointer<QWidget> parked = std::exchange(focusAfterLock_, nullptr);
    QWidget* now = before ? before->window()->focusWidget() : nullptr;
    // The focus goes back only when nobody has chosen another place since: it is nowhere, on a
    // window, where Qt left it at the lock, or on a container around the old place. A field the
    // user went to meanwhile keeps it.
    if (before && before->isEnabled() && before->isVisible() && (!now || now->isWindow() || now == parked || now->isAncestorOf(before)))
        before->setFocus(Qt::OtherFocusReason);
}

const QString kChoicesNotLoaded = QStringLiteral("The list could not be loaded. Try again.");

FieldErrors choiceListErrors(const QList<FieldSpec>& fields)
{
    FieldErrors errors;
    // A read-only choice sends the value the record keeps and needs no list, so the failure of its
    // list stops nothing.
    for (const FieldSpec& spec : fields)
        if (spec.kind == FieldKind::Choice && !spec.readOnly && !spec.optionsFailure.isEmpty())
            errors.append({spec.key, kChoicesNotLoaded});
    return errors;
}

Json formBody(const QList<FieldSpec>& fields, const Json& values)
{
    // Lists are checked before numbers and each check throws by itself, so a form with both
    // problems reports the numbers only once its lists have loaded. Each refusal carries the
    // errors of all its fields at once.
    if (FieldErrors refused = choiceListErrors(fields); !refused.isEmpty())
        throw ApiException(kChoicesNotLoaded, std::move(refused));
    if (FieldErrors refused = numberErrors(fields, values); !refused.isEmpty())
        throw ApiException(Validators::kNotANumber, std::move(refused));

    Json body = Json::object();
    for (const FieldSpec& spec : fields) {
        // A read-only text or choice shows what the record keeps, and goes with it.
        if (spec.readOnly && spec.kind != FieldKind::Text && spec.kind != FieldKind::Choice)
            continue;
        // `hidden` is not looked at here: a field without a control still sends what the values
        // hold for it, by the rule of its kind.
        const std::string key = keyOf(spec);
        const Json& value = member(values, key);
        switch (spec.kind) {
        case FieldKind::Text:
        case FieldKind::Multiline:
            // Blanks at the ends are dropped unless the spec asks for the text exactly as typed.
            body[key] = (spec.untrimmed ? asText(value) : asText(value).trimmed()).toStdString();
            break;
        case FieldKind::Number: {
            const QString text = asText(value).trimmed();
            // An integer field left empty goes as 0. In a field that is shown, other text that
            // does not read was refused above.
            if (spec.integer)
                body[key] = wholeNumberOf(text).value_or(0);
            else if (spec.numeric)
                body[key] = value.is_number() ? value : Money::typedOrZero(text).json();
            else
                body[key] = text.toStdString();
            break;
        }
        case FieldKind::Time:
        case FieldKind::Date:
        case FieldKind::DateTime: {
            const QString text = asText(value);
            // An empty time or date is left out rather than sent as "". Where the record had one,
            // editedRecord then finds the key gone from the body and sends null.
            if (!text.isEmpty())
                body[key] = text.toStdString();
            break;
        }
        case FieldKind::Choice:
            // A choice of none is left out, with the same effect in editedRecord as an emptied
            // date.
            if (!value.is_null())
                body[key] = value;
            break;
        case FieldKind::Student:
            // The values hold the student as an object with an id and a label; the body takes just
            // the id, as a number.
            if (value.is_object())
                body[key] = asInt(member(value, "id"));
            break;
        case FieldKind::Check:
            // Only the JSON value true counts: null, 1 and the text "true" all go as false.
            body[key] = value == Json(true);
            break;
        case FieldKind::TextChoice:
            body[key] = asText(value).toStdString();
            break;
        case FieldKind::Note:
            break;
        // A kept value has no control and goes back as the values hold it.
        case FieldKind::Kept:
            if (!value.is_null())
                body[key] = value;
            break;
        }
    }
    return body;
}

// ---- RecordFields -------------------------------------------------------------------------------------

RecordFields::RecordFields(QList<FieldSpec> fields, RecordValues values, FieldErrors errors, OnChanged onChanged, QWidget* parent)
    : QWidget(parent), fields_(std::move(fields)), values_(values ? std::move(values) : makeValues()),
      errors_(std::move(errors)), onChanged_(std::move(onChanged)), grid_(new FormGrid(this))
{
    grid_->setMinCellWidth(FormGrid::kDefaultMinCellWidth);
    refresh(true);
}

void RecordFields::update(QList<FieldSpec> fields, RecordValues values, FieldErrors errors)
{
    if (!values)
        values = makeValues();
    // Decided by which object it is, not by what it holds, and before the move below. The same
    // object given again leaves typed text and cursor alone, so a text changed in it from code
    // does not reach a field already on screen; a new object does.
    const bool refill = values.get() != values_.get();
    const bool newErrors = errors != errors_;
    fields_ = std::move(fields);
    values_ = std::move(values);
    errors_ = std::move(errors);
    refresh(refill);
    // Only errors that differ bring a tab forward, so a repeated update with the same errors does
    // not pull the user off the tab being worked on. The refresh comes first because the tab is
    // found through the cells it makes.
    if (newErrors)
        showTabOfFirstError();
}

void RecordFields::setErrors(FieldErrors errors)
{
    const bool newErrors = errors != errors_;
    errors_ = std::move(errors);
    // Shows the new messages without filling the text fields again, so what the user typed stays.
    refresh(false);
    if (newErrors)
        showTabOfFirstError();
}

void RecordFields::showTabOfFirstError()
{
    if (!tabs_)
        return;
    // The user sees why nothing was saved: the tab of the first field in error comes forward.
    for (const auto& [key, message] : errors_) {
        const FieldSpec* spec = specOf(key);
        // An error without a field on a tab, or whose field has no control, is passed over, and
        // the next error is tried.
        if (!spec || spec->tab.isEmpty() || !cellOf(key))
            continue;
        const auto grid = tabGrids_.find(spec->tab);
        if (grid != tabGrids_.end())
            tabs_->setCurrentWidget(grid->second->parentWidget());
        // Stops at the first match, or a later error would move the view on to its own tab.
        return;
    }
}

FormGrid* RecordFields::gridOf(const QString& tab)
{
    if (tab.isEmpty())
        return grid_;
    if (const auto it = tabGrids_.find(tab); it != tabGrids_.end())
        return it->second;
    // The tab widget is made with the first field that names a tab, so a form without tabs has
    // none. It and its pages are kept from then on, and refresh() only moves fields in and out of
    // them.
    if (!tabs_) {
        tabs_ = new QTabWidget;
        tabs_->setObjectName(QStringLiteral("fieldTabs"));
        keys::tellShownTab(tabs_->tabBar());
        tabsCell_ = new FormCell(FormSpan::Full, tabs_, this);
    }
    auto* page = new QWidget;
    auto* grid = new FormGrid(page);
    grid->setMinCellWidth(FormGrid::kDefaultMinCellWidth);
    grid->setContentsMargins(0, int(FormGrid::kSpacing), 0, 0);
    // A form grid's least height is the height of its narrowest layout, one field a row, and a
    // tab page would keep that height whatever the width: the pages are as tall as their fields
    // at the width they get.
    QSizePolicy policy = page->sizePolicy();
    policy.setVerticalPolicy(QSizePolicy::Ignored);
    page->setSizePolicy(policy);
    tabs_->addTab(page, buttonText(tab));
    tabGrids_.emplace(tab, grid);
    return grid;
}

// Handlers keep a field's key and ask here each time, because update() replaces fields_: a spec
// captured when the control was made would be stale, and a pointer from here holds only until
// then.
const FieldSpec* RecordFields::specOf(const QString& key) const
{
    for (const FieldSpec& spec : fields_) {
        if (spec.key == key)
            return &spec;
    }
    return nullptr;
}

// The pointer is into cells_, which refresh() replaces, so it must not be kept across a call that
// refreshes.
const RecordFields::Cell* RecordFields::cellOf(const QString& key) const
{
    const auto it = cells_.find(key);
    return it == cells_.end() ? nullptr : &it->second;
}

// This and the getters below answer null for a key without a control (hidden, kept or unknown),
// and a getter for one sort of control also does so when the field is of another kind.
QWidget* RecordFields::cell(const QString& key) const
{
    const Cell* c = cellOf(key);
    return c ? c->outer : nullptr;
}

AppTextField* RecordFields::textField(const QString& key) const
{
    const Cell* c = cellOf(key);
    return c ? c->text : nullptr;
}

TimeTextBox* RecordFields::timeBox(const QString& key) const
{
    const Cell* c = cellOf(key);
    return c ? c->time : nullptr;
}

DateBox* RecordFields::dateBox(const QString& key) const
{
    const Cell* c = cellOf(key);
    return c ? c->date : nullptr;
}

PickDropdown* RecordFields::choiceBox(const QString& key) const
{
    const Cell* c = cellOf(key);
    return c ? c->choice : nullptr;
}

FieldLineEdit* RecordFields::studentBox(const QString& key) const
{
    const Cell* c = cellOf(key);
    return c ? c->student : nullptr;
}

QCheckBox* RecordFields::checkBox(const QString& key) const
{
    const Cell* c = cellOf(key);
    return c ? c->check : nullptr;
}

AppDropdown* RecordFields::textChoiceBox(const QString& key) const
{
    const Cell* c = cellOf(key);
    return c ? c->textChoice : nullptr;
}

QLabel* RecordFields::note(const QString& key) const
{
    const Cell* c = cellOf(key);
    return c ? c->note : nullptr;
}

// Only a one-line field with a length limit has a counter.
QLabel* RecordFields::counter(const QString& key) const
{
    const Cell* c = cellOf(key);
    return c ? c->counter : nullptr;
}

// Null for text fields, which show their message themselves through setErrorText.
FieldErrorText* RecordFields::errorLine(const QString& key) const
{
    const Cell* c = cellOf(key);
    return c ? c->error : nullptr;
}

// Makes the control and its connections but shows no value; showCell() does that for new and
// reused controls alike, so what may change while a control lives belongs there.
RecordFields::Cell RecordFields::makeCell(const FieldSpec& spec)
{
    switch (spec.kind) {
    case FieldKind::Text:
    case FieldKind::Number:
    case FieldKind::Multiline:
        return makeTextCell(spec);
    case FieldKind::TextChoice:
        return makeTextChoiceCell(spec);
    case FieldKind::Note:
    case FieldKind::Kept:
        return makeNoteCell(spec);
    default:
        return makeBoxedCell(spec);
    }
}

// The length limit, the placeholder, the secret mark and the keyboard kind are set here and not in
// showCell(), so a control that is reused keeps those it was made with.
RecordFields::Cell RecordFields::makeTextCell(const FieldSpec& spec)
{
    Cell cell;
    cell.kind = spec.kind;
    const QString key = spec.key;
    const bool multi = spec.kind == FieldKind::Multiline;
    // A multiline field may have a limit too, but gets no counter.
    const bool counted = spec.maxLength > 0 && !multi;
    auto* box = new FieldBox(spec.width, nullptr, this);
    cell.outer = box;
    QWidget* column = counted ? new QWidget(box) : nullptr;
    cell.text = new AppTextField(spec.shown(), multi ? (spec.lines > 0 ? spec.lines : kMultilineLines) : 1,
                                 counted ? column : static_cast<QWidget*>(box));
    cell.text->setObjectName(key);
    if (spec.kind == FieldKind::Number)
        cell.text->setKeyboardKind(KeyboardKind::Number);
    // Typing stops at the limit; a longer text set from code stays whole.
    if (spec.maxLength > 0)
        cell.text->setMaxLength(spec.maxLength);
    if (spec.secret)
        cell.text->setSecret(true);
    if (!spec.placeholder.isEmpty())
        cell.text->setPlaceholderText(spec.placeholder);
    // Writes the value and tells the page but does not go through set(), so a keystroke causes no
    // refresh of the whole form by itself.
    connect(cell.text, &AppTextField::textEdited, this, [this, key](const QString& text) {
        // Text put in by showCell() comes from the values and is no edit, so it is neither written
        // back nor reported.
        if (filling_)
            return;
        (*values_)[key.toStdString()] = text.toStdString();
        if (onChanged_)
            onChanged_(key);
    });
    if (!counted) {
        box->setChild(cell.text);
        return cell;
    }
    // One line: typing stops at the length (text set from code is left whole), and a counter
    // under the field follows what it holds.
    auto* lines = new QVBoxLayout(column);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(0);
    lines->addWidget(cell.text);
    cell.counter = new QLabel(column);
    cell.counter->setObjectName(key + QStringLiteral("Counter"));
    cell.counter->setTextFormat(Qt::PlainText);
    cell.counter->setAlignment(Qt::AlignRight);
    setTextStyle(cell.counter, TextRole::BodySmall);
    setTextColor(cell.counter, ColorRole::Muted);
    lines->addWidget(cell.counter);
    const int max = spec.maxLength;
    QLabel* counter = cell.counter;
    AppTextField* text = cell.text;
    const auto count = [counter, text, max] {
        counter->setText(QStringLiteral("%1/%2").arg(text->text().size()).arg(max));
    };
    // Follows textChanged and not textEdited, so that text filled in from code is counted as well.
    // The counter is the connection's context, which ends the connection when the label goes.
    connect(cell.text->lineEdit(), &QLineEdit::textChanged, counter, count);
    // Gives the counter its first text, such as "0/50" for an empty field with a limit of 50,
    // before anything has changed.
    count();
    box->setChild(column);
    return cell;
}

RecordFields::Cell RecordFields::makeTextChoiceCell(const FieldSpec& spec)
{
    Cell cell;
    cell.kind = spec.kind;
    const QString key = spec.key;
    auto* box = new FieldBox(spec.width, nullptr, this);
    cell.textChoice = new AppDropdown(spec.shown(), box);
    cell.textChoice->setObjectName(key);
    connect(cell.textChoice, &AppDropdown::changed, this, [this, key](const QVariant& value) {
        const FieldSpec* current = specOf(key);
        if (current && current->readOnly) {
            // The dropdown has already moved to the pick, so the value the form still holds is put
            // back and the page hears nothing.
            textChoiceBox(key)->setValue(QVariant(asText(member(*values_, key.toStdString()))));
            return;
        }
        set(key, value.toString().toStdString());
    });
    cell.outer = cell.textChoice->parentWidget();
    static_cast<FieldBox*>(cell.outer)->setChild(cell.textChoice);
    return cell;
}

RecordFields::Cell RecordFields::makeNoteCell(const FieldSpec& spec)
{
    Cell cell;
    cell.kind = spec.kind;
    const QString key = spec.key;
    cell.note = kit::plainLabel(spec.label, nullptr);
    cell.note->setObjectName(key);
    setTextColor(cell.note, ColorRole::Muted);
    cell.outer = new FormCell(FormSpan::Full, cell.note, this);
    return cell;
}

// The other kinds: the control over its error line (a choice's failure between them), in a box.
// Each control is made inside what holds it: a styled widget moved under another parent is
// styled anew with all it holds.
RecordFields::Cell RecordFields::makeBoxedCell(const FieldSpec& spec)
{
    Cell cell;
    cell.kind = spec.kind;
    const QString key = spec.key;
    auto* box = new FieldBox(spec.width, nullptr, this);
    cell.outer = box;
    QWidget* column = new QWidget(box);
    // Sets exactly one of the cell's control pointers, and the chain below finds the control by
    // testing them. A new boxed kind needs its case there and its branch here, as the last branch
    // takes whatever is left for a student box.
    addControl(cell, spec, column);
    auto* lines = new QVBoxLayout(column);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(Metrics::fieldErrorGap);
    if (cell.time)
        lines->addWidget(cell.time);
    else if (cell.date)
        lines->addWidget(cell.date);
    else if (cell.dateTime)
        lines->addWidget(cell.dateTime);
    else if (cell.choice) {
        lines->addWidget(cell.choice);
        cell.failure = new ChoiceFailure(
            [this, key] {
                const FieldSpec* current = specOf(key);
                // A copy: the retry may give the fields anew, this spec with them.
                const std::function<void()> retry = current ? current->retryOptions : std::function<void()>();
                if (retry)
                    retry();
            },
            column);
        lines->addWidget(cell.failure);
    } else if (cell.check)
        lines->addWidget(cell.check);
    else
        lines->addWidget(cell.student);
    // The line knows its field by the key and is given the whole error list in showCell().
    cell.error = new FieldErrorText(key, column);
    lines->addWidget(cell.error);
    static_cast<FieldBox*>(cell.outer)->setChild(column);
    return cell;
}

void RecordFields::addControl(Cell& cell, const FieldSpec& spec, QWidget* column)
{
    const QString key = spec.key;
    switch (spec.kind) {
    case FieldKind::Time:
        cell.time = new TimeTextBox(spec.shown(), std::nullopt, spec.width, column);
        // These controls report through set(), which writes the value, tells the page and shows
        // the form again. Only the key is captured, as the spec may have been replaced by then.
        connect(cell.time, &TimeTextBox::changed, this, [this, key](const QString& value) { set(key, value.toStdString()); });
        break;
    case FieldKind::Date:
        cell.date = new DateBox(spec.shown(), spec.width, column);
        connect(cell.date, &DateBox::changed, this, [this, key](QDate value) { set(key, ymd(value).toStdString()); });
        break;
    case FieldKind::DateTime:
        cell.dateTime = new DateTimeBox(spec.shown(), std::nullopt, spec.width, column);
        connect(cell.dateTime, &DateTimeBox::changed, this,
                [this, key](const QString& value) { set(key, value.toStdString()); });
        break;
    case FieldKind::Choice:
        cell.choice = new PickDropdown(spec.shown(), spec.width, column);
        connect(cell.choice, &PickDropdown::changed, this, [this, key](qint64 id) {
            const FieldSpec* current = specOf(key);
            if (current && current->readOnly) {
                // The pick is ignored: show the kept value again.
                const auto kept = choiceBox(key)->value();
                // Goes through none first, so that the second call sets a value different from the
                // one the box then holds.
                choiceBox(key)->setValue(std::nullopt);
                choiceBox(key)->setValue(kept);
                return;
            }
            set(key, Json(id));
        });
        break;
    case FieldKind::Student:
        // Nothing is typed into this box: a press opens the search, and the text comes from the
        // label of the student picked.
        cell.student = pressableBox(spec.shown(), QStringLiteral("search"), column);
        connect(cell.student, &FieldLineEdit::pressed, this, [this, key] { pickStudent(key); });
        break;
    case FieldKind::Check:
        cell.check = new QCheckBox(spec.shown(), column);
        cell.check->setObjectName(spec.label);
        // Connected to clicked and not toggled: Qt sends clicked for the user's action but not for
        // setChecked(), so filling the box from the values does not come back as an edit.
        connect(cell.check, &QCheckBox::clicked, this, [this, key](bool on) {
            const FieldSpec* current = specOf(key);
            if (current && current->readOnly) {
                // The click is ignored: show the kept value again.
                checkBox(key)->setChecked(member(*values_, key.toStdString()) == Json(true));
                return;
            }
            set(key, Json(on));
        });
        break;
    // These kinds get their controls elsewhere. Naming them instead of using a default lets a
    // compiler warn when a new kind has no case here.
    case FieldKind::Text:
    case FieldKind::Number:
    case FieldKind::Multiline:
    case FieldKind::TextChoice:
    case FieldKind::Note:
    case FieldKind::Kept:
        break;
    }
}

// Brings a control in line with its spec, value and errors. `refillText` concerns only the text
// kinds: the other controls are set from the values each time, which set() has already updated,
// while rewriting a text under the user could disturb the typing.
void RecordFields::showCell(Cell& cell, const FieldSpec& spec, bool refillText)
{
    const Json& value = member(*values_, spec.key.toStdString());
    // A note's or kept value's cell is a full-width FormCell, not a FieldBox: no width to follow.
    if (auto* box = qobject_cast<FieldBox*>(cell.outer))
        box->setBoxWidth(spec.width);
    // Text fields, text choices and notes have no error line; a text field gets its message
    // further down.
    if (cell.error)
        cell.error->setErrors(errors_);

    switch (spec.kind) {
    case FieldKind::Text:
    case FieldKind::Number:
    case FieldKind::Multiline: {
        if (cell.text->label() != spec.shown())
            cell.text->setLabel(spec.shown());
        // A multiline field has no line edit and is reached through its text edit.
        if (cell.text->lineEdit())
            cell.text->lineEdit()->setReadOnly(spec.readOnly);
        else
            cell.text->textEdit()->setReadOnly(spec.readOnly);
        const QString message = fieldErrorFor(errors_, spec.key);
        cell.text->setErrorText(message.isEmpty() ? std::nullopt : std::optional<QString>(message));
        if (refillText) {
            // Tells the textEdited handler that this text comes from the values. It must enclose
            // the call, or filling the form could count as typing.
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
        // A value that does not read as a day shows as an empty box.
        cell.date->setValue(writtenDay(value).value_or(QDate()));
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
        // Null shows as nothing chosen. The options are given together with the value, so a list
        // that arrives late takes effect at the next refresh.
        cell.choice->setChoices(spec.options, value.is_null() ? std::nullopt : std::optional<qint64>(asInt(value)));
        // The failure is set again only when it is new or its message changed, so a refresh leaves
        // a failure already shown as it is.
        if (spec.optionsFailure.isEmpty())
            cell.failure->clear();
        else if (!cell.failure->failed() || cell.failure->messageLabel()->text() != spec.optionsFailure)
            cell.failure->setFailure(spec.optionsFailure);
        break;
    case FieldKind::Student:
        if (cell.student->label() != spec.shown())
            cell.student->setLabel(spec.shown());
        cell.student->setText(value.is_object() ? asText(member(value, "label")) : QString());
        break;
    case FieldKind::Check:
        cell.check->setText(buttonText(spec.shown()));
        cell.check->setChecked(value == Json(true));
        break;
    case FieldKind::TextChoice: {
        if (cell.textChoice->label() != spec.shown())
            cell.textChoice->setLabel(spec.shown());
        AppDropdown::Items items;
        for (const QString& text : spec.texts)
            items.append({QVariant(text), text});
        // The items are built anew from the spec each time but handed over only when they differ
        // from those in the box.
        if (items != cell.textChoice->items())
            cell.textChoice->setItems(items);
        cell.textChoice->setValue(QVariant(asText(value)));
        break;
    }
    case FieldKind::Note:
    case FieldKind::Kept:
        cell.note->setText(spec.label);
        break;
    }
}

void RecordFields::refresh(bool refillText)
{
    // Deletes the layout items and not the widgets in them; the controls stay children of the form
    // and are placed again below.
    while (QLayoutItem* item = grid_->takeAt(0))
        delete item;
    for (auto& [tab, grid] : tabGrids_)
        while (QLayoutItem* item = grid->takeAt(0))
            delete item;

    // Cells still wanted move from cells_ to `next`, so what remains in cells_ after the loop is
    // what no spec asks for. Until the swap at the end, cellOf() does not find the cells already
    // moved.
    std::map<QString, Cell> next;
    for (const FieldSpec& spec : fields_) {
        if (next.count(spec.key) || spec.hidden || spec.kind == FieldKind::Kept)
            continue;  // one control per key; none for what is not shown
        Cell cell;
        bool fresh = true;
        // A control is reused only when its kind is the same. If a key changes from text to date,
        // a new control is made and the old one stays in cells_ to be removed.
        if (auto it = cells_.find(spec.key); it != cells_.end() && it->second.kind == spec.kind) {
            cell = it->second;
            cells_.erase(it);
            fresh = false;
        } else {
            cell = makeCell(spec);
        }
        // A new control is filled even when the others keep their text, or it would stand empty
        // over a value the form holds.
        showCell(cell, spec, refillText || fresh);
        // Fields stand in the order of the specs, each within the grid of its own tab.
        gridOf(spec.tab)->addWidget(cell.outer);
        cell.outer->show();
        next.emplace(spec.key, cell);
    }
    for (auto& [key, stale] : cells_) {
        // Hidden at once but deleted later: the refresh may have been started by a signal of this
        // very control, which must still exist when its handler returns.
        stale.outer->hide();
        stale.outer->deleteLater();
    }
    cells_ = std::move(next);
    // The tabs are placed after the fields without a tab, wherever the specs name them.
    if (tabsCell_) {
        grid_->addWidget(tabsCell_);
        tabsCell_->show();
    }
}

void RecordFields::set(const QString& key, Json value)
{
    (*values_)[key.toStdString()] = std::move(value);
    // The page hears of the change before the refresh, with the value already written, so other
    // values or specs it changes in its handler are shown by the same refresh.
    if (onChanged_)
        onChanged_(key);
    refresh(false);
}

void RecordFields::pickStudent(const QString& key)
{
    const FieldSpec* spec = specOf(key);
    // A read-only field, or one whose spec gives no search, does nothing when pressed.
    if (!spec || spec->readOnly || !spec->studentSearch)
        return;
    auto* dialog = new StudentSearchDialog(spec->studentSearch, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<RecordFields> self(this);
    // open() below returns at once, so the choice arrives here later. The dialog deletes itself on
    // closing, and the guarded pointer covers a form that has gone by then.
    connect(dialog, &QDialog::finished, this, [self, dialog, key](int) {
        // Closed without a choice, the dialog leaves the field's value as it was.
        if (!self || !dialog->chosen())
            return;
        const Json& row = *dialog->chosen();
        // Holds the two parts the form uses: the id, which formBody() sends, and the label, which
        // showCell() writes in the box. Registration number "A-12" and name "N" give the label
        // "A-12 - N".
        Json picked = Json::object();
        picked["id"] = asInt(member(row, "id"));
        picked["label"] = (asText(member(row, "registrationNo")) + QStringLiteral(" - ") + asText(member(row, "name"))).toStdString();
        self->set(key, std::move(picked));
    });
    dialog->open();
}

}  // namespace zorvane
