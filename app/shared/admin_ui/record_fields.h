#pragma once
// The declarative form kit of the campus-services screens and of the edit dialogs built on
// it: a screen describes each field of a record as a FieldSpec, and RecordFields lays out one
// control per field in a form grid, edits the values map its owner holds and shows the
// server's field errors under the fields; formBody turns the values into a request body.

#include "core/http/errors.h"
#include "core/models/json.h"
#include "core/models/typed_record.h"
#include "shared/admin_ui/student_search_dialog.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

class QCheckBox;
class QLabel;
class QTabWidget;

namespace zorvane {

class ChoiceFailure;

class AppDropdown;
class AppTextField;
class DateBox;
class DateTimeBox;
class FieldErrorText;
class FieldLineEdit;
class FormGrid;
class PickDropdown;
class TimeTextBox;

// Which control edits a field's value.
//   textChoice  a drop-down of texts (`texts`)
//   note        a line of muted text (the label) that edits nothing and is never sent
//   kept        nothing shown: a value the record carries and the form sends back as it stands
enum class FieldKind { Text, Number, Multiline, Time, Date, DateTime, Choice, Student, Check, TextChoice, Note, Kept };

// One field of a generic form.
//
// What the values map keeps under `key`, per kind: the text as typed for text, number and
// multiline; "HH:mm" for time; "yyyy-MM-dd" for date (the owner may give any date text
// parseDate reads); "yyyy-MM-dd HH:mm" for dateTime; the chosen id (a whole number) for choice;
// {"id", "label"} for student; true or false for check (a tick box captioned by the label); the
// chosen text for textChoice; anything for kept. A number field may also hold a number as
// loaded. Absent or null means no value.
struct FieldSpec {
    QString key{};    // values map key, errors map key and JSON key of the request body
    QString label{};  // caption of the control
    FieldKind kind = FieldKind::Text;
    QList<std::pair<qint64, QString>> options{};  // a choice field's ids and captions, in order
    double width = 260;     // the field box's width; also decides its span in the form grid
    bool required = false;  // the caption ends with " *"; no local check
    bool readOnly = false;
    bool integer = false;   // a number field is sent as a whole number
    StudentSearch studentSearch{};  // the search a student field runs
    int lines = 0;          // a multiline field's height in lines; 0: the usual 3
    // A text field stops taking characters there, and a one-line field shows "n/max" under it;
    // 0: no limit.
    int maxLength = 0;
    bool secret = false;    // a text field shows dots for what is typed (a password)
    QString placeholder{};  // a text field's hint, shown while it is empty
    // A choice field whose list of options could not be loaded: what failed, said under the
    // drop-down with "Try again" (which runs retryOptions). While it stands the form is not
    // sent (formBody refuses it), so a save never goes out without the choice the list was for.
    QString optionsFailure{};
    std::function<void()> retryOptions{};
    bool untrimmed = false;  // a text goes exactly as typed, blanks around it kept
    bool numeric = false;   // a number field is sent as a number (a typed "1,250" as 1250.0)
    QStringList texts{};    // a textChoice field's texts, in order
    // The tab the field stands on: fields with a tab go into a tab widget, one tab per name in
    // the order the names first come; fields without stand above it.
    QString tab{};
    // Not shown (another value hides it): the value stays in the values map and is sent as it
    // stands, unchecked (a number that does not read goes as 0).
    bool hidden = false;

    // The caption shown: the label, with " *" when required.
    QString shown() const;
};

// The lists a form's choices come from, read once from the server (a RecordScreen's lookups):
// one shared object, never copied, however many dialogs, saves and reads again hold it. The
// choices made of one of its lists are made on first asking and shared after (a school's
// thousands of copies are neither copied nor captioned again for every field, dialog or save).
class Lookups {
public:
    using Choices = QList<std::pair<qint64, QString>>;

    Lookups(Json json = Json::object());  // NOLINT: a Json is taken as the lookups it holds

    const Json& json() const { return data_->json; }
    operator const Json&() const { return data_->json; }  // NOLINT: read where a Json is
    // What `make` gives of these lookups, made on the first call for `name` and answered from
    // then on (a shared list: its copies cost nothing). What `make` throws reaches the caller,
    // and is thrown again on the next call.
    Choices choices(const std::string& name, const std::function<Choices(const Json&)>& make) const;

private:
    struct Data {
        Json json;
        std::map<std::string, Choices> made;
    };
    std::shared_ptr<Data> data_;
};

// The values map of a form. Its owner holds it; RecordFields writes into the same object. A new
// object given to RecordFields refills every text field from it (that is how a form is reset).
using RecordValues = std::shared_ptr<Json>;
RecordValues makeValues(Json object = Json::object());

// The request body of a form: one key per field, in the fields' order.
//   text, multiline   the value's text, trimmed unless `untrimmed` ("" without a value); a
//                     read-only text is sent
//   number            trimmed text, or with `integer` a whole number, or with `numeric` a number
//                     (a number held as loaded goes as it is; empty text as 0); left out when
//                     read-only
//   time, date,       the value's text; left out when read-only, none or empty
//   dateTime
//   choice            the chosen id (also when read-only); left out when none
//   student           the picked student's "id" as a whole number; left out when read-only or
//                     when the value is not a map
//   check             true when the value is true, else false
//   textChoice        the chosen text ("" without one)
//   note              nothing
//   kept              the value as it stands; left out when absent or null
// A shown number field that does not hold a number (or, with `integer`, a whole number) is refused:
// formBody throws an ApiException with "Enter a number" for each such field, so the form shows
// it under the field and nothing is sent.
Json formBody(const QList<FieldSpec>& fields, const Json& values);

// What an edit sends: the record as loaded (`loaded`, every key as the server gave it) with
// what the user changed written over it. `untouched` is the body the form gave for the record
// as loaded, `body` the one it gives now: a key whose value differs goes as `body` has it (null
// where the form no longer sends it), as does a key the record lacks, and one whose loaded value
// the form says otherwise than as its own way of writing it (a number as text, nothing as ""
// or 0, a day without its time); every other key goes back exactly as loaded (null stays null,
// a text stays a text). A changed record within the record (the same id, or none on both
// sides) and a changed list of records go the same way, key by key and entry by entry by their
// ids, so that a line left alone beside one changed goes back as loaded. Without an object
// loaded: `body`.
Json editedRecord(const Json& loaded, const Json& untouched, const Json& body);

// editedRecord for a page of typed records (typed_record.h): the keys the record names and the
// row holds go back through the record, so that what the user left alone goes back as loaded
// and what was changed is written in the type its key was loaded with (a count loaded as text
// as text); every other key as editedRecord writes it.
template <typename Record>
Json typedEdit(const Json& loaded, const Json& untouched, const Json& body)
{
    if (!loaded.is_object() || !body.is_object())
        return body;
    Record record = readRecord<Record>(loaded);
    Json others = body;
    Json othersUntouched = untouched;
    for (const RecordField<Record>& field : Record::fields()) {
        const auto now = body.find(field.key);
        if (now == body.end() || !loaded.contains(field.key))
            continue;
        const auto was = untouched.is_object() ? untouched.find(field.key) : untouched.end();
        const bool touched = !untouched.is_object() || was == untouched.end() || *was != *now;
        if (touched)
            takeValue(record, field.key, *now);
        others.erase(field.key);
        if (othersUntouched.is_object())
            othersUntouched.erase(field.key);
    }
    return editedRecord(writeRecord(record), othersUntouched, others);
}

// Which keys an edit sends: every key of the record as loaded (an endpoint that stores the
// record as it is given), or only the keys of the form's body (an endpoint that takes a body of
// its own, where keys of the record such as a role shown but never sent must not go), each
// left alone still going exactly as loaded.
enum class EditKeys { Record, Form };

// editedRecord, with only the keys of `body` when `keys` is Form.
Json editedRecord(const Json& loaded, const Json& untouched, const Json& body, EditKeys keys);

// The record as last read (as loaded, or as read again before a save) and the form's values
// for it: what an edit writes the user's changes over.
struct ReadRecord {
    Json record;
    Json values;
};

// What an edit of `read` sends for the form's `values`, where `bodyOf` turns a form's values
// into the page's body: the record as read with only what the user changed written over it
// (editedRecord of bodyOf(read.values) and bodyOf(values)). Every page that edits a loaded
// record builds its body here. A form's refusal of `values` (bodyOf throwing) goes to the
// caller; a record as read that makes no body sends every field as it now stands.
Json editedBody(const ReadRecord& read, const Json& values, const std::function<Json(const Json& values)>& bodyOf,
                EditKeys keys = EditKeys::Record);

// The fields formBody refuses, each with "Enter a number"; empty when the form can be sent.
FieldErrors numberErrors(const QList<FieldSpec>& fields, const Json& values);

// What a choice field whose options failed to load says under its drop-down when the form is
// sent: "The list could not be loaded. Try again.".
extern const QString kChoicesNotLoaded;
// The choice fields whose options failed to load, each with kChoicesNotLoaded.
FieldErrors choiceListErrors(const QList<FieldSpec>& fields);

// Holds a form's parts disabled while its save runs, so that nothing is typed that the save
// does not carry, and then gives them back as they were, the focus where it was (unless it
// went elsewhere meanwhile). A part disabled already is left as it is.
class SaveLock {
public:
    void lock(const QList<QWidget*>& parts);
    void unlock();
    bool isLocked() const { return !locked_.isEmpty(); }

private:
    QList<QPointer<QWidget>> locked_;
    QPointer<QWidget> focus_;
    QPointer<QWidget> focusAfterLock_;
};

// One control per field, in a form grid (cells at least 200 wide, 12 apart). Edits go into the
// values map at once and are reported through onChanged with the field's key; the owner may
// then pass a new list of fields (which may depend on the values typed so far) with update().
class RecordFields : public QWidget {
    Q_OBJECT
public:
    using OnChanged = std::function<void(const QString& key)>;

    RecordFields(QList<FieldSpec> fields, RecordValues values, FieldErrors errors, OnChanged onChanged,
             QWidget* parent = nullptr);

    // Shows these fields, values and errors. Controls of fields already shown stay (a text field
    // keeps what was typed); a different values object refills every text field from it.
    void update(QList<FieldSpec> fields, RecordValues values, FieldErrors errors);
    void setErrors(FieldErrors errors);

    const QList<FieldSpec>& fields() const { return fields_; }
    const RecordValues& values() const { return values_; }
    const FieldErrors& errors() const { return errors_; }

    // The cell of a field (the widget standing in the grid), and its parts; nullptr when the
    // field is not shown or is of another kind.
    QWidget* cell(const QString& key) const;
    AppTextField* textField(const QString& key) const;
    TimeTextBox* timeBox(const QString& key) const;
    DateBox* dateBox(const QString& key) const;
    PickDropdown* choiceBox(const QString& key) const;
    FieldLineEdit* studentBox(const QString& key) const;
    QCheckBox* checkBox(const QString& key) const;
    AppDropdown* textChoiceBox(const QString& key) const;
    QLabel* note(const QString& key) const;
    // The tab widget of fields with a tab; nullptr when no field has one.
    QTabWidget* tabs() const { return tabs_; }
    // The "n/max" under a text field with a maxLength.
    QLabel* counter(const QString& key) const;
    // The error line under a field that is not a text field.
    FieldErrorText* errorLine(const QString& key) const;

private:
    struct Cell {
        FieldKind kind = FieldKind::Text;
        QWidget* outer = nullptr;
        AppTextField* text = nullptr;
        TimeTextBox* time = nullptr;
        DateBox* date = nullptr;
        DateTimeBox* dateTime = nullptr;
        PickDropdown* choice = nullptr;
        FieldLineEdit* student = nullptr;
        QCheckBox* check = nullptr;
        AppDropdown* textChoice = nullptr;
        QLabel* note = nullptr;
        QLabel* counter = nullptr;
        FieldErrorText* error = nullptr;
        ChoiceFailure* failure = nullptr;  // a choice field's list that failed to load
    };

    Cell makeCell(const FieldSpec& spec);
    // By kind: a text box (with its counter when limited); a drop-down of texts; a line of text;
    // the other controls over their error lines, each made by addControl.
    Cell makeTextCell(const FieldSpec& spec);
    Cell makeTextChoiceCell(const FieldSpec& spec);
    Cell makeNoteCell(const FieldSpec& spec);
    Cell makeBoxedCell(const FieldSpec& spec);
    void addControl(Cell& cell, const FieldSpec& spec, QWidget* column);
    void showCell(Cell& cell, const FieldSpec& spec, bool refillText);
    void set(const QString& key, Json value);
    void pickStudent(const QString& key);
    const FieldSpec* specOf(const QString& key) const;
    const Cell* cellOf(const QString& key) const;
    void refresh(bool refillText);
    FormGrid* gridOf(const QString& tab);
    void showTabOfFirstError();

    QList<FieldSpec> fields_;
    RecordValues values_;
    FieldErrors errors_;
    OnChanged onChanged_;
    std::map<QString, Cell> cells_;
    FormGrid* grid_;
    QTabWidget* tabs_ = nullptr;
    QWidget* tabsCell_ = nullptr;
    std::map<QString, FormGrid*> tabGrids_;
    bool filling_ = false;
};

}  // namespace zorvane
