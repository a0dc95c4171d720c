/*
 * Edits one employee record or creates a new one. The values live in the screen's own members and
 * text controllers, while buildForm() makes the widgets anew from them after a load or when the
 * form is emptied. fill() turns a record into those members and body() turns them back into JSON;
 * the two must mirror each other, because bodyOf() runs both to learn what an untouched form would
 * send. A RecordEditor drives loading, checking and saving through the closures set in
 * editorOptions(). The photo is uploaded after the record, and afterSave() ends both paths.
 */
#include "features/admin/employees/employee_form_screen.h"

#include "core/endpoints/hr_api.h"
#include "core/models/json_values.h"
#include "core/models/money.h"
#include "core/support/async.h"
#include "shared/admin_ui/action_buttons.h"
#include "shared/admin_ui/field_refusals.h"
#include "features/admin/router.h"
#include "shared/admin_ui/campus_drop.h"
#include "shared/admin_ui/staff_inputs.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/file_dialogs.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/numbers.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/picture_view.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/record_fields.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/save_merge.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/unsaved_edits.h"
#include "shared/admin_ui/text_controller.h"
#include "theme/icons.h"
#include "theme/keyboard.h"
#include "theme/theme.h"
#include "shared/admin_ui/outside_text.h"

#include <QCheckBox>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdint>
#include <memory>

namespace zorvane {

namespace {
namespace employee_form_parts {

constexpr double kTextWidth = 260;
constexpr double kCampusWidth = 240;
constexpr double kTitleWidth = 120;
constexpr double kActiveWidth = 160;
constexpr double kAddressWidth = 360;
constexpr double kDateWidth = 220;
constexpr int kClearIcon = 18;
constexpr int kLineGap = 8;
constexpr int kPhotoRadius = 45;
constexpr int kPersonIcon = 44;
constexpr int kPhotoGap = 16;
constexpr int kButtonIcon = 18;

// One index ties three lists together: these options, the record key in kChoiceKeys and the
// current value in choices_. They run 0 gender, 1 title, 2 blood group, 3 marital status, 4 salary
// type. The first option is what a new form starts with and what stands in for a stored text not
// listed. The texts are shown, compared with the record and sent as they stand, so a changed
// spelling changes the saved data.
const QStringList kChoiceOptions[5] = {
    {"Male", "Female"},
    {"Mr", "Mrs", "Miss"},
    {"A+", "A-", "B+", "B-", "AB+", "AB-", "O+", "O-"},
    {"Single", "Marreid"},
    {"Monthly", "Daily wage"},
};
// In the order of kChoiceOptions; the keys also serve as the object names of the fields.
const char* const kChoiceKeys[5] = {"gender", "title", "bloodGroup", "maritalStatus", "salaryType"};

// Label and width of a line's four fields, and the record keys they hold.
struct LineField {
    const char* label;
    double width;
    const char* key;
};
// The order here is the order of a line's four controllers. fill(), body() and check() reach them
// by place, with the year at 2, so moving an entry means changing those methods too.
const LineField kQualFields[4] = {{"University", 220, "university"},
                                  {"Qualification", 200, "qualificationType"},
                                  {"Year", 100, "year"},
                                  {"Grade", 120, "grade"}};
// body() takes the keys of an experience from this table by place, and fill() passes the texts in
// the same order.
const LineField kExpFields[4] = {{"Institution", 220, "institution"},
                                 {"Designation", 200, "designation"},
                                 {"From [Year]", 120, "from"},
                                 {"To [Year]", 120, "to"}};

// Turns a lookup list into id and name pairs, in the order the server sent them, which also
// decides what firstId picks.
PickDropdown::Items optionsOf(const Json& lookups, const char* key)
{
    PickDropdown::Items items;
    for (const Json& row : rowsOf(lookups, key))
        items.append({asInt(member(row, "id")), asText(member(row, "name"))});
    return items;
}

// The default choice of a list; an empty list gives no choice at all.
std::optional<qint64> firstId(const PickDropdown::Items& items)
{
    return items.isEmpty() ? std::nullopt : std::optional<qint64>(items.first().first);
}

// An invalid date is how the form holds "no date"; it is sent as null.
Json dateValue(const QDate& date) { return date.isValid() ? Json(ymd(date).toStdString()) : Json(nullptr); }

// The reverse of dateValue: a value that gives no day becomes an invalid date, the form's "no
// date".
QDate dateOf(const Json& record, const char* key)
{
    return writtenDay(member(record, key)).value_or(QDate());
}

// What a stored daily wage shows: nothing for 0, otherwise the amount without separators.
QString wageText(const Json& value)
{
    // The fallback for a value that Money does not take loses its commas, so "1,500" shows as
    // "1500". A zero shows as an empty field, which is why fill() records it in storedZeroWage_
    // for body() to send back.
    const std::optional<Money> wage = Money::of(value);
    if (!wage)
        return amountText(asNum(value)).remove(u',');
    return wage->isZero() ? QString() : wage->typedText();
}

// The caption of a record key, for the question asked when another user changed it too.
QString labelOf(const std::string& key)
{
    // Built once and kept. A key that is not listed is shown as it is, so a field added to body()
    // also needs its caption here.
    static const QHash<QString, QString> labels{
        {"campusId", "Campus"},
        {"title", "Title"},
        {"code", "Employee Code"},
        {"gender", "Gender"},
        {"name", "Employee Name"},
        {"fatherName", "Father's Name"},
        {"dob", "Date of Birth"},
        {"cnic", "NIC No."},
        {"designationId", "Designation"},
        {"qualification", "Qualification"},
        {"bloodGroup", "Blood Group"},
        {"maritalStatus", "Marital Status"},
        {"joiningDate", "Joining Date"},
        {"terminationDate", "Termination Date"},
        {"salaryType", "Salary Type"},
        {"salaryPackageId", "Salary Package"},
        {"dailyWage", "Daily Wage"},
        {"narration", "Naration"},
        {"isActive", "Active"},
        {"address", "Address"},
        {"phone", "Phone Number"},
        {"mobile", "Mobile No"},
        {"email", "Email"},
        {"bankName", "Bank Name"},
        {"bankAccountNumber", "A/c NO"},
        {"branchName", "Branch Name"},
        {"branchCode", "Branch Code"},
        {"panNumber", "PAN Number"},
        {"pfNumber", "PF Number"},
        {"esiNumber", "ESI Number"},
        {"passportNo", "Pass Port No"},
        {"passportExpiryDate", "Passport Expiry Date"},
        {"visaNumber", "Visa Number"},
        {"visaExpiryDate", "Visa Expiry Date"},
        {"labourCardNumber", "Labour Card Number"},
        {"labourCardExpiryDate", "Labour Expiry Date"},
        {"qualifications", "Qualification"},
        {"experiences", "Professional Experiences"},
        {"subjectIds", "Subject Experties"},
    };
    const QString name = QString::fromStdString(key);
    return labels.value(name, name);
}

// The qualification or experience lines of a record merge line by line with another user's
// save: a stored line by its id, a new one by its place; the question names a line by its
// first two texts ("PU, BSc").
ListEntries lineEntries(const std::string& key)
{
    ListEntries lines = entriesById(key, "id");
    // Points at one of the two tables above, which last as long as the program, so the closure may
    // keep the bare pointer.
    const LineField* fields = key == "qualifications" ? kQualFields : kExpFields;
    lines.name = [fields](const Json& line) {
        QStringList texts;
        // An empty text is left out along with its comma: university "PU" without a qualification
        // gives "PU", and a line with neither gives an empty name.
        for (const int i : {0, 1}) {
            const QString text = asText(member(line, fields[i].key)).trimmed();
            if (!text.isEmpty())
                texts << text;
        }
        return texts.join(QStringLiteral(", "));
    };
    return lines;
}

// Stacks two widgets in one cell without a gap between them; `second` may be null. The holder
// becomes the parent of both.
QWidget* column(QWidget* first, QWidget* second)
{
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(first);
    if (second)
        layout->addWidget(second);
    return holder;
}

}  // namespace employee_form_parts
}  // namespace

namespace efp = employee_form_parts;

// These keys decide which text controllers exist and which texts fill() reads. A new one also
// needs its line in body(), its caption in labelOf() and its field in one of the cards.
const QStringList& EmployeeFormScreen::textKeys()
{
    static const QStringList keys{"code",          "name",          "fatherName", "cnic",     "qualification",
                                  "narration",     "dailyWage",     "address",    "phone",    "mobile",
                                  "email",         "bankName",      "bankAccountNumber",      "branchName",
                                  "branchCode",    "panNumber",     "pfNumber",   "esiNumber", "passportNo",
                                  "visaNumber",    "labourCardNumber"};
    return keys;
}

// A line is blank when its four texts are empty, whatever its id. body() leaves blank lines out,
// so emptying a stored line removes it from what is sent. Spaces count as text here, though body()
// trims them.
bool EmployeeFormScreen::Line::blank() const
{
    for (const TextController* text : texts)
        if (!text->text().isEmpty())
            return false;
    return true;
}

// Sets up the values and an empty holder, with no editor and no form; start() brings those.
// bodyOf() depends on this, as it makes a second screen just to convert a record.
EmployeeFormScreen::EmployeeFormScreen(std::optional<qint64> id, QWidget* parent) : QWidget(parent), id_(id)
{
    // body() and fill() use the controllers without a null test, so each text key must have one
    // from the start. The screen owns them, and they outlast the fields that show them.
    for (const QString& key : textKeys())
        texts_.insert(key, new TextController({}, this));
    for (int i = 0; i < 5; ++i)
        choices_[i] = efp::kChoiceOptions[i].first();
    // Both lists end in a blank line for the user to type in; fill(), emptyForm() and grow()
    // restore it.
    quals_.append(newLine());
    exps_.append(newLine());
    root_ = new QVBoxLayout(this);
    root_->setContentsMargins(0, 0, 0, 0);
    holder_ = new QWidget(this);
    auto* holderColumn = new QVBoxLayout(holder_);
    holderColumn->setContentsMargins(0, 0, 0, 0);
}

AppTextField* EmployeeFormScreen::field(const QString& key) const { return fields_.value(key); }

// The editor is made in start(); until then the screen answers as neither loaded nor busy, and
// without a sign.
bool EmployeeFormScreen::isLoaded() const { return editor_ && editor_->isLoaded(); }

bool EmployeeFormScreen::isBusy() const { return editor_ && editor_->isBusy(); }

LoadSign* EmployeeFormScreen::sign() const { return editor_ ? editor_->sign() : nullptr; }

void EmployeeFormScreen::start()
{
    startEditor(*api_);
}

// A line has four controllers in any case: value(i) gives an empty text where `texts` is shorter,
// so newLine() makes a blank line. The id goes back to the server in body().
EmployeeFormScreen::Line EmployeeFormScreen::newLine(qint64 id, const QStringList& texts)
{
    Line line;
    line.id = id;
    for (int i = 0; i < 4; ++i)
        line.texts.append(new TextController(texts.value(i), this));
    return line;
}

// The fields on the page still use these controllers when fill() or emptyForm() clears the lines.
// deleteLater keeps them alive until buildForm() has deleted that page.
void EmployeeFormScreen::clearLines(QList<Line>& lines)
{
    for (const Line& line : lines)
        for (TextController* text : line.texts)
            text->deleteLater();
    lines.clear();
}

// ---- Loading and saving through the record editor ------------------------------------------

RecordEditorOptions EmployeeFormScreen::editorOptions(const AdminApi& api)
{
    // The closures below may run after the screen is closed, so they hold this guarded pointer and
    // test it before use.
    const QPointer<EmployeeFormScreen> self(this);
    const std::optional<qint64> id = id_;
    RecordEditorOptions options;
    // The employee as last read, every key as it came: what a save writes the changes over.
    const auto loaded = id ? std::make_shared<Json>(Json::object()) : std::shared_ptr<Json>();
    // One JSON document shared by the editor, the load and the reread: what either of these writes
    // into it, the editor sees. It is null for a new employee.
    options.record = loaded;
    options.load = formLoad(api, loaded);
    options.body = [self] { return self ? self->body() : Json::object(); };
    // The next new employee keeps the designation, campus and choice lists of the last.
    if (!id)
        options.afresh = [self] {
            if (self)
                self->emptyForm();
        };
    // The photo is not part of body(), so that one was picked, and its file name, are reported
    // here. The picture's bytes are left out.
    options.typed = [self] {
        return self ? Json{{"photoPicked", self->picked_}, {"photoName", self->photoName_.toStdString()}} : Json::object();
    };
    if (id) {
        const qint64 employeeId = *id;
        // Someone else may have saved the record since it was loaded: what this user left alone
        // goes back as the server holds it now.
        options.reread = [api, employeeId, self, loaded]() -> QCoro::Task<Json> {
            // The captured api is const in this lambda; the copy can be used freely and lives in
            // the coroutine's own frame across the wait.
            AdminApi copy = api;
            const Json fresh = co_await copy.hr().employee(employeeId);
            // The page was closed while the record was being read, so the save is given up.
            if (!self)
                throw SaveCancelled();
            *loaded = fresh;
            // The fresh record is passed through the form's own conversion, so that it has the
            // same keys and the same normalised values as body() and the two can be compared.
            co_return self->bodyOf(fresh);
        };
    }
    options.check = [self] { return self ? self->check() : FieldErrors{}; };
    options.showErrors = [self](const FieldErrors& errors) {
        if (!self)
            return;
        // Kept in the screen as well as shown, because a form built again draws its messages from
        // errors_.
        self->errors_ = errors;
        self->showErrors();
    };
    // The employee's id the photo goes under: the one edited, or the one the save made.
    auto savedId = std::make_shared<qint64>(0);
    // Shared with the closures, so the upload can still report its outcome after the screen has
    // gone. An empty optional means that no photo failed.
    const auto failure = photoFailure_;
    options.send = [api, id, self, savedId, failure](Json body) -> QCoro::Task<QString> {
        // Forgets the failure of an earlier try; otherwise a save that went well would still be
        // announced as one without its photo.
        failure->reset();
        // A new employee found saved without its photo is the one this form now saves.
        const std::optional<qint64> target = id ? id : self ? self->created_ : std::nullopt;
        AdminApi copy = api;
        // With a target the record is updated and keeps that id; without one the id in the
        // server's answer is what the photo is filed under.
        const qint64 saved = co_await copy.hr().saveEmployee(body, target);
        *savedId = target ? *target : saved;
        co_return QString();
    };
    // The photo goes after the record, under its id, in a request of its own.
    struct Photo {
        QByteArray picture;
        QString fileName;
    };
    // fileChosen fills this and sendFile reads it. The copy fixes picture and name for the save
    // under way, so picking another photo meanwhile does not change what is uploaded.
    auto photo = std::make_shared<std::optional<Photo>>();
    // Answers whether there is a photo to send. One that merely came with the record does not
    // count: fill() leaves picked_ false for it.
    options.fileChosen = [self, photo] {
        photo->reset();
        if (self && self->picked_)
            *photo = Photo{self->photo_, self->photoName_.isEmpty() ? QStringLiteral("photo.jpg") : self->photoName_};
        return photo->has_value();
    };
    options.sendFile = [api, photo, savedId, failure](Json) -> QCoro::Task<void> {
        if (!*photo)
            co_return;
        // A new record whose answer names no id has no place of its own for the photo.
        if (*savedId < 1) {
            *failure = kUnexpectedAnswer;
            co_return;
        }
        // A failed upload is noted, not thrown, because the record has been saved by then. The
        // handler of the saved signal turns the note into a message.
        AdminApi copy = api;
        HrApi hr = copy.hr();
        *failure = co_await failureOf(hr.uploadEmployeePhoto(*savedId, (*photo)->picture, (*photo)->fileName));
    };
    // The page says how the save went once the photo is up.
    options.savedMessage = QString();
    // afterSave() settles the state itself: it takes the saved body as the new starting point, or
    // empties the form.
    options.reloadAfterSave = false;
    options.texts = ConflictTexts{.label = efp::labelOf};
    options.lists = {efp::lineEntries("qualifications"), efp::lineEntries("experiences")};
    // An edit is read again by its id. A new employee stands on the campus's register, found by
    // its code (by its name without one), where employees like it may already stand; one found
    // saved without its photo is the one the form saves from then on, so that the photo goes to
    // it.
    if (!id) {
        options.readBack.rows = [api](Json sent) -> QCoro::Task<JsonRows> {
            AdminApi copy = api;
            HrApi hr = copy.hr();
            // The code and name come from the body that was sent, not from the fields.
            const QString code = asText(member(sent, "code"));
            const QString search = code.isEmpty() ? asText(member(sent, "name")) : code;
            const qint64 campus = asInt(member(sent, "campusId"));
            JsonRows rows;
            // Pages are read until the rows collected reach the total. With 45 matches in pages of
            // 20 the count goes 20, 40, 45 and stops after the third. An empty page ends the loop
            // too, so a total larger than what the server delivers cannot keep it going.
            for (int page = 1;; ++page) {
                const Json found = co_await hr.employeeRegister(campus, page, search);
                const JsonRows items = rowsOf(found, "items");
                rows.insert(rows.end(), items.begin(), items.end());
                if (items.empty() || std::int64_t(rows.size()) >= asInt(member(found, "total")))
                    break;
            }
            co_return rows;
        };
        options.readBack.repeats = true;
        // Setting created_ changes the next save: body() adds the id and send uses it as its
        // target, so the employee is updated and not created twice.
        options.foundRecord = [self](const Json& row) {
            if (self)
                self->created_ = asInt(member(row, "id"));
        };
    }
    options.notSavedMessage =
        id_ ? QStringLiteral("The employee record was not changed.") : QStringLiteral("The employee was not saved.");
    return options;
}

std::function<QCoro::Task<std::function<void()>>()> EmployeeFormScreen::formLoad(const AdminApi& api,
                                                                                 std::shared_ptr<Json> loaded)
{
    const QPointer<EmployeeFormScreen> self(this);
    const std::optional<qint64> id = id_;
    // The requests run one after another: the lookups, then the record and, if it has one, the
    // photo. The form is untouched until the returned closure runs, so a failed load leaves the
    // fields and lists as they were.
    return [api, id, self, loaded]() -> QCoro::Task<std::function<void()>> {
        AdminApi copy = api;
        HrApi hr = copy.hr();
        const Json lookups = co_await hr.staffFormLookups();
        if (!self)
            co_return std::function<void()>();  // closed: nothing more is asked
        std::optional<Json> record;
        std::optional<QByteArray> photo;
        if (id) {
            record = co_await hr.employee(*id);
            if (!self)
                co_return std::function<void()>();
            if (member(*record, "hasPhoto") == Json(true))
                photo = co_await hr.employeePhoto(*id);
        }
        // Read now, so that a reply of the wrong shape fails the load rather than the page.
        const PickDropdown::Items designations = efp::optionsOf(lookups, "designations");
        const PickDropdown::Items packages = efp::optionsOf(lookups, "packages");
        const PickDropdown::Items subjects = efp::optionsOf(lookups, "subjects");
        co_return [self, designations, packages, subjects, record, photo, loaded] {
            if (!self)
                return;
            // Gives the editor the record as it came, with the keys this form does not show.
            if (record && loaded)
                *loaded = *record;
            self->designations_ = designations;
            self->packages_ = packages;
            self->subjectOptions_ = subjects;
            // A campus that is already set stays when the form is loaded again.
            if (!self->campusId_)
                self->campusId_ = firstCampus(self);
            // The defaults come before fill(). It replaces the designation in any case, but the
            // package only when the record names one, so a record without a package shows the
            // first of the list.
            self->designationId_ = efp::firstId(designations);
            self->packageId_ = efp::firstId(packages);
            if (record)
                self->fill(*record, photo);
            // Last, since the widgets take their lists and values from the members set above.
            self->buildForm();
        };
    };
}

void EmployeeFormScreen::lockNewFormWhileSaving()
{
    // A new employee's form starts again empty after its save: it takes no typing while the
    // save runs (or is held), so that nothing typed meanwhile is cleared with it. An edit
    // keeps what is typed meanwhile, unsaved.
    if (id_)
        return;
    // The parts are gathered when the editor asks for them, because buildForm() replaces content_
    // and with it the cards.
    editor_->lockWhileBusy([this] {
        // Every card but the one of Save (and "Reload and check" beside it), and its photo's
        // Browse.
        QList<QWidget*> parts;
        // The card holding Save is passed over, as locking it would lock Save too; its Browse
        // button is added singly below.
        for (SectionCard* card : content_->findChildren<SectionCard*>())
            if (!card->isAncestorOf(save_))
                parts.append(card);
        parts.append(content_->findChild<QPushButton*>(QStringLiteral("browse")));
        return parts;
    });
}

// The order matters: the editor has to exist before the lock is set up and before the load starts,
// whose closure ends in buildForm() and hands the editor its Save button.
void EmployeeFormScreen::startEditor(AdminApi api)
{
    editor_ = new RecordEditor(this, holder_, nullptr, editorOptions(api));
    lockNewFormWhileSaving();
    connect(editor_, &RecordEditor::saved, this, [this] {
        // The record is saved but its photo is not. This message takes the place of the usual one,
        // so afterSave() is told to stay quiet.
        if (*photoFailure_)
            showSnack(this,
                      QStringLiteral("Saved, but the photo was not uploaded: ") + **photoFailure_ +
                          QStringLiteral(" Open Edit to retry."),
                      true);
        afterSave(!*photoFailure_);
    });
    root_->addWidget(editor_->sign());
    root_->addWidget(holder_, 1);
    runDetached(editor_->load());
}

// Sets the members from a record and builds no widgets. The caller builds the form afterwards,
// except in bodyOf(), where none is wanted. Whatever is normalised here must come out the same
// from body(), or an untouched field would look changed.
void EmployeeFormScreen::fill(const Json& record, const std::optional<QByteArray>& photo)
{
    for (const QString& key : textKeys()) {
        const Json& value = member(record, key.toStdString());
        // The daily wage is the one text shown in a form of its own; the others go in as the
        // record has them.
        texts_.value(key)->setText(key == QLatin1String("dailyWage") ? efp::wageText(value) : asText(value));
    }
    campusId_ = asInt(member(record, "campusId"));
    designationId_ = asInt(member(record, "designationId"));
    for (int i = 0; i < 5; ++i) {
        const Json& value = member(record, efp::kChoiceKeys[i]);
        // A text that is not among the options is replaced by the first of them, as is a value
        // that is no text. bodyOf() does the same to a fresh record, so the replacement looks the
        // same on both sides.
        const QString text = value.is_string() ? asText(value) : QString();
        choices_[i] = efp::kChoiceOptions[i].contains(text) ? text : efp::kChoiceOptions[i].first();
    }
    // A null package leaves the one already set, which the caller has made the first of the list.
    if (!member(record, "salaryPackageId").is_null())
        packageId_ = asInt(member(record, "salaryPackageId"));
    dob_ = efp::dateOf(record, "dob");
    joining_ = efp::dateOf(record, "joiningDate");
    termination_ = efp::dateOf(record, "terminationDate");
    passportExpiry_ = efp::dateOf(record, "passportExpiryDate");
    visaExpiry_ = efp::dateOf(record, "visaExpiryDate");
    labourExpiry_ = efp::dateOf(record, "labourCardExpiryDate");
    // A missing flag, or anything other than true, reads as not active.
    active_ = member(record, "isActive") == Json(true);
    const Json& wage = member(record, "dailyWage");
    // The field is empty both for a wage of 0 and for none. This remembers which it was, for a
    // number 0 and for a text that reads as 0, so that body() can send 0 back instead of null.
    storedZeroWage_ = (wage.is_number() && wage.get<double>() == 0) ||
                      (wage.is_string() && finiteFromText(wage.get<std::string>()) == 0.0);

    clearLines(quals_);
    for (const Json& q : rowsOf(record, "qualifications")) {
        // Year 0 stands for none and is shown as an empty field; body() turns the empty field back
        // into 0.
        const qint64 year = asInt(member(q, "year"));
        quals_.append(newLine(asInt(member(q, "id")),
                              {asText(member(q, "university")), asText(member(q, "qualificationType")),
                               year != 0 ? QString::number(year) : QString(), asText(member(q, "grade"))}));
    }
    // The blank line at the end, which grow() needs to add further ones.
    quals_.append(newLine());
    clearLines(exps_);
    for (const Json& e : rowsOf(record, "experiences"))
        exps_.append(newLine(asInt(member(e, "id")), {asText(member(e, "institution")), asText(member(e, "designation")),
                                                      asText(member(e, "from")), asText(member(e, "to"))}));
    exps_.append(newLine());

    subjects_.clear();
    // Without an array in the record no subject is ticked.
    const Json& ids = member(record, "subjectIds");
    if (ids.is_array())
        for (const Json& subject : ids)
            subjects_.append(asInt(subject));

    photo_ = photo.value_or(QByteArray());
    photoName_.clear();
    // A photo from the server is not a picked one, so a save does not upload it again.
    picked_ = false;
}

// ---- The record -------------------------------------------------------------------------------

Json EmployeeFormScreen::body() const
{
    // A key given to this helper must be in textKeys(): for any other the lookup gives null, and
    // the call would crash. The texts are sent trimmed, whatever the field shows.
    const auto text = [this](const char* key) { return texts_.value(QLatin1String(key))->text().trimmed().toStdString(); };
    const auto id = [](const std::optional<qint64>& value) { return value ? Json(*value) : Json(nullptr); };
    Json b = Json::object();
    // A new employee found saved is that employee from then on.
    if (created_)
        b["id"] = *created_;
    b["campusId"] = id(campusId_);
    // The index is that of kChoiceKeys, not the order of these lines: 1 is the title, 0 the
    // gender.
    b["title"] = choices_[1].toStdString();
    b["code"] = text("code");
    b["gender"] = choices_[0].toStdString();
    b["name"] = text("name");
    b["fatherName"] = text("fatherName");
    b["dob"] = efp::dateValue(dob_);
    b["cnic"] = text("cnic");
    // No designation goes out as 0, while a missing campus or package goes out as null.
    b["designationId"] = designationId_.value_or(0);
    b["qualification"] = text("qualification");
    b["bloodGroup"] = choices_[2].toStdString();
    b["maritalStatus"] = choices_[3].toStdString();
    b["joiningDate"] = efp::dateValue(joining_);
    b["terminationDate"] = efp::dateValue(termination_);
    b["salaryType"] = choices_[4].toStdString();
    b["salaryPackageId"] = id(packageId_);
    const QString wage = texts_.value(QStringLiteral("dailyWage"))->text().trimmed();
    // Three cases: typed text such as "1500" is sent as an amount; an empty field is sent as 0 if
    // the record held a zero; otherwise it is sent as null.
    b["dailyWage"] = !wage.isEmpty() ? Money::typedOrZero(wage).json() : storedZeroWage_ ? Json(0) : Json(nullptr);
    b["narration"] = text("narration");
    b["isActive"] = active_;
    for (const char* key : {"address", "phone", "mobile", "email", "bankName", "bankAccountNumber", "branchName",
                            "branchCode", "panNumber", "pfNumber", "esiNumber", "passportNo"})
        b[key] = text(key);
    b["passportExpiryDate"] = efp::dateValue(passportExpiry_);
    b["visaNumber"] = text("visaNumber");
    b["visaExpiryDate"] = efp::dateValue(visaExpiry_);
    b["labourCardNumber"] = text("labourCardNumber");
    b["labourCardExpiryDate"] = efp::dateValue(labourExpiry_);

    const auto trimmed = [](const TextController* t) { return t->text().trimmed().toStdString(); };
    Json quals = Json::array();
    // Drops the blank line at the end, and with it any stored line whose four texts the user has
    // emptied.
    for (const Line& line : quals_) {
        if (line.blank())
            continue;
        Json q = Json::object();
        q["id"] = line.id;
        q["university"] = trimmed(line.texts[0]);
        q["qualificationType"] = trimmed(line.texts[1]);
        // A year that does not read as a whole number, an empty one included, goes as 0.
        q["year"] = intFromText(trimmed(line.texts[2])).value_or(0);
        q["grade"] = trimmed(line.texts[3]);
        quals.push_back(q);
    }
    b["qualifications"] = quals;
    Json exps = Json::array();
    for (const Line& line : exps_) {
        if (line.blank())
            continue;
        Json e = Json::object();
        e["id"] = line.id;
        // The controllers stand in the order of kExpFields, so place i gives both the key and its
        // text.
        for (int i = 0; i < 4; ++i)
            e[efp::kExpFields[i].key] = trimmed(line.texts[i]);
        exps.push_back(e);
    }
    b["experiences"] = exps;
    Json subjects = Json::array();
    for (qint64 subject : subjects_)
        subjects.push_back(subject);
    b["subjectIds"] = subjects;
    return b;
}

// Gives the body that an untouched form would send for `record`. A second screen is filled and
// read, so trimming, default choices and the handling of a zero wage follow the same code as the
// real form. It is never started and has no editor, so neither fill() nor body() may come to need
// one.
Json EmployeeFormScreen::bodyOf(const Json& record) const
{
    EmployeeFormScreen probe(id_);
    probe.campusId_ = campusId_;
    probe.designationId_ = efp::firstId(designations_);
    // Needed for a record without a package: fill() then leaves this value, just as it does in the
    // form itself.
    probe.packageId_ = efp::firstId(packages_);
    probe.fill(record, std::nullopt);
    return probe.body();
}

// ---- Photo and save ---------------------------------------------------------------------------

QCoro::Task<void> EmployeeFormScreen::pickPhoto()
{
    // The page may be closed while the file dialog is open, so this is tested before any member is
    // used again.
    QPointer<EmployeeFormScreen> self(this);
    std::optional<PickedFile> file;
    try {
        const FileFilter filter = FileFilter::images();
        file = co_await FileDialogs::current().openFile(this, filter);
    } catch (const FileAccessError& e) {
        if (self)
            showSnack(this, QString::fromUtf8(e.what()), true);
        co_return;
    }
    // A dialog left without a file changes nothing: a photo picked before stays.
    if (!self || !file)
        co_return;
    photo_ = file->bytes;
    photoName_ = file->name;
    // Marks the photo for upload with the next save.
    picked_ = true;
    // The view is looked up after the wait, as the form may have been built again while the dialog
    // was open.
    if (photoView_)
        photoView_->setBytes(photo_);
}

FieldErrors EmployeeFormScreen::check() const
{
    // A daily wage is read without its thousands separators; one that still does not read as
    // a number is refused rather than saved as 0.
    const QString wage = texts_.value(QStringLiteral("dailyWage"))->text();
    // The last argument says whether the text is acceptable; the key is the one the field was
    // registered under, which puts the message beneath it.
    FieldErrors refused = numberRefusal(QStringLiteral("dailyWage"), wage, !Money::refused(wage));
    // So is a qualification year that is not a number at all (a decimal one still goes as 0).
    for (int i = 0; i < quals_.size(); ++i) {
        // The index is the line's place in quals_, blank lines included, and matches the key
        // lineRow() gives the field. The second line's year is "qualifications.1.year" in both.
        const QString year = quals_[i].texts[2]->text();
        refused += numberRefusal(QStringLiteral("qualifications.%1.year").arg(i), year, typedNumber(year).has_value());
    }
    return refused;
}

void EmployeeFormScreen::afterSave(bool sayDone)
{
    // Not said when the photo failed, as the saved handler has already shown its own message.
    if (sayDone)
        showSnack(this, id_ ? QStringLiteral("Employee updated.")
                            : QStringLiteral("Information added to database successfully."));
    // What was saved is no longer an unsaved edit: the way back to the register asks nothing,
    // unless something was typed while the save ran, which is in no save. A new employee's
    // form starts afresh for the next one.
    if (id_)
        editor_->startAgain(editor_->loadedBody());
    else
        editor_->startAfresh();
    // After an edit the user returns to the register; after a new employee the emptied form stays
    // open for the next one.
    if (Router* router = Router::of(this); id_ && router)
        router->go(QStringLiteral("/hr/employees"));
}

// Clears what belongs to one employee and leaves campus, designation, package and the five choices
// as they are. The form is built last, from the cleared members.
void EmployeeFormScreen::emptyForm()
{
    for (TextController* text : texts_)
        text->setText(QString());
    // Goes into the page's object name, so each emptied form is named differently from the one
    // before it.
    ++generation_;
    clearLines(quals_);
    clearLines(exps_);
    quals_.append(newLine());
    exps_.append(newLine());
    subjects_.clear();
    photo_.clear();
    photoName_.clear();
    picked_ = false;
    // Without this the next employee would be saved over the one just created.
    created_.reset();
    dob_ = joining_ = termination_ = passportExpiry_ = visaExpiry_ = labourExpiry_ = QDate();
    active_ = true;
    storedZeroWage_ = false;
    buildForm();
}

// Keeps a blank line at the end while the user types. With two lines, text in the line at index 1
// adds a third; text at index 0 adds nothing, nor does emptying the last line. Only the new row is
// added, so the field being typed in stays as it is.
void EmployeeFormScreen::grow(bool qualifications, int index)
{
    QList<Line>& lines = qualifications ? quals_ : exps_;
    if (index != lines.size() - 1 || lines[index].blank())
        return;
    lines.append(newLine());
    // Null while no form has been built.
    QVBoxLayout* rows = qualifications ? qualRows_ : expRows_;
    if (rows)
        rows->addWidget(lineRow(qualifications, int(lines.size()) - 1));
}

// ---- The form ---------------------------------------------------------------------------------

void EmployeeFormScreen::buildForm()
{
    // These hold pointers into the page about to be deleted. They are cleared first because the
    // cards made below register their own fields, labels and buttons in the same members.
    fields_.clear();
    errorLabels_.clear();
    qualRows_ = expRows_ = nullptr;
    packageDrop_ = nullptr;
    dailyWageBox_ = nullptr;
    photoView_ = nullptr;
    save_ = nullptr;
    auto* page = new SectionPage(
        id_ ? QStringLiteral("Edit Employee") : QStringLiteral("Create Employee"),
        {personalCard(), linesCard(true), linesCard(false), subjectsCard(),
         keyedCard(QStringLiteral("Contact Informations"),
                   {{"address", "Address"}, {"phone", "Phone Number"}, {"mobile", "Mobile No"}, {"email", "Email"}}),
         keyedCard(QStringLiteral("Bank Account Information"), {{"bankName", "Bank Name"},
                                                                {"bankAccountNumber", "A/c NO"},
                                                                {"branchName", "Branch Name"},
                                                                {"branchCode", "Branch Code"}}),
         otherCard(), photoCard()});
    page->setObjectName(QStringLiteral("employeeForm%1").arg(generation_));
    // Deleted at once and not later, so that the holder does not contain two forms when the new
    // one goes in.
    delete content_;
    content_ = page;
    holder_->layout()->addWidget(content_);
    // Needs both salary widgets, which personalCard() has just made, and shows the one for the
    // current salary type.
    showSalaryField();
    // The fields are new and carry no messages yet, so those still in errors_ are put on them.
    showErrors();
    // The Save button is made anew with the form, so the editor is told of it after each build.
    editor_->setSaveButton(save_);
}

// The field shows the controller kept in texts_, so its text outlives the widget. Registering it
// in fields_ lets showErrors() find it by key.
QWidget* EmployeeFormScreen::textField(const QString& key, const QString& label, bool number, double width)
{
    FieldBox* box = hrText(texts_.value(key), label, {.number = number, .width = width});
    auto* input = static_cast<AppTextField*>(box->child());
    input->setObjectName(key);
    fields_.insert(key, input);
    return box;
}

// The handlers write through `date` for as long as the box lives, so it has to point at a member
// of the screen and not at a local. An empty errorKey gives a cell without an error line.
QWidget* EmployeeFormScreen::dateCell(const QString& label, QDate* date, bool clearable, const QString& errorKey)
{
    auto* row = new QWidget;
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    auto* box = new DateBox(label, efp::kDateWidth);
    // Staff are born, hired and left long before 2000.
    box->setFirstDate(earliestPastDate());
    // Set before the changed signal is connected, so showing the stored date does not count as a
    // change by the user.
    box->setValue(*date);
    rowLayout->addWidget(box, 1);
    QToolButton* clear = nullptr;
    if (clearable) {
        clear = new QToolButton;
        setPlainToolTip(clear, QStringLiteral("Clear"));
        clear->setAccessibleName(QStringLiteral("Clear ") + label);
        clear->setIcon(materialIcon(QStringLiteral("close"), ColorRole::Muted, efp::kClearIcon));
        clear->setIconSize(QSize(efp::kClearIcon, efp::kClearIcon));
        setButtonKind(clear, ButtonKind::Icon);
        clear->setVisible(date->isValid());
        rowLayout->addWidget(clear);
        // Clears the member itself along with the box, then hides the button, since there is
        // nothing left to clear.
        connect(clear, &QToolButton::clicked, box, [box, clear, date] {
            *date = QDate();
            box->setValue(QDate());
            clear->setVisible(false);
        });
    }
    // `clear` is null for a date that cannot be cleared, hence the test below. Where there is a
    // button, it shows only while a valid date is set.
    connect(box, &DateBox::changed, box, [date, clear](QDate value) {
        *date = value;
        if (clear)
            clear->setVisible(value.isValid());
    });
    QWidget* error = nullptr;
    if (!errorKey.isEmpty()) {
        auto* line = fieldError(errors_, errorKey);
        errorLabels_.append({errorKey, line});
        error = line;
    }
    return new FormCell(FormSpan::Normal, efp::column(row, error));
}

QWidget* EmployeeFormScreen::choiceCell(int choice, const QString& label, double width)
{
    FieldBox* box = hrChoice(
        label, choices_[choice], efp::kChoiceOptions[choice],
        [this, choice](const QString& value) {
            // An empty value is ignored, so choices_ keeps a real option.
            if (value.isEmpty())
                return;
            choices_[choice] = value;
            // Index 4 is the salary type, which decides between the package and the daily wage.
            if (choice == 4)
                showSalaryField();
        },
        {.width = width});
    box->child()->setObjectName(QLatin1String(efp::kChoiceKeys[choice]));
    return box;
}

QWidget* EmployeeFormScreen::personalCard()
{
    auto* body = new QWidget;
    auto* grid = new FormGrid(body);
    auto* campus = new CampusDrop(campusId_, efp::kCampusWidth);
    campus->setObjectName(QStringLiteral("campus"));
    connect(campus, &PickDropdown::changed, this, [this](qint64 id) { campusId_ = id; });
    grid->addWidget(campus);
    grid->addWidget(textField("code", QStringLiteral("Employee Code *")));
    grid->addWidget(choiceCell(0, QStringLiteral("Gender")));
    grid->addWidget(choiceCell(1, QStringLiteral("Title"), efp::kTitleWidth));
    grid->addWidget(textField("name", QStringLiteral("Employee Name *")));
    grid->addWidget(textField("fatherName", QStringLiteral("Father's Name *")));
    grid->addWidget(dateCell(QStringLiteral("Date of Birth *"), &dob_, false, QStringLiteral("dob")));
    grid->addWidget(textField("cnic", QStringLiteral("NIC No.")));

    auto* designation = new PickDropdown(QStringLiteral("Designation *"), efp::kTextWidth);
    designation->setObjectName(QStringLiteral("designation"));
    // The list goes in before the value that has to be found in it.
    designation->setItems(designations_);
    designation->setValue(designationId_);
    connect(designation, &PickDropdown::changed, this, [this](qint64 id) { designationId_ = id; });
    auto* designationError = fieldError(errors_, QStringLiteral("designationId"));
    // A dropdown is not a text field and has no place in fields_, so its message is shown by a
    // label kept in errorLabels_.
    errorLabels_.append({QStringLiteral("designationId"), designationError});
    grid->addWidget(new FormCell(FormSpan::Normal, efp::column(designation, designationError)));

    grid->addWidget(textField("qualification", QStringLiteral("Qualification")));
    grid->addWidget(choiceCell(2, QStringLiteral("Blood Group")));
    grid->addWidget(choiceCell(3, QStringLiteral("Marital Status")));
    grid->addWidget(dateCell(QStringLiteral("Joining Date *"), &joining_, false, QStringLiteral("joiningDate")));
    grid->addWidget(dateCell(QStringLiteral("Termination Date"), &termination_, true));
    grid->addWidget(choiceCell(4, QStringLiteral("Salary Type *")));

    // The package and the daily wage share one place; the one for the salary type shows.
    packageDrop_ = new PickDropdown(QStringLiteral("Salary Package *"), efp::kTextWidth);
    packageDrop_->setObjectName(QStringLiteral("salaryPackage"));
    packageDrop_->setItems(packages_);
    packageDrop_->setValue(packageId_);
    connect(packageDrop_, &PickDropdown::changed, this, [this](qint64 id) { packageId_ = id; });
    dailyWageBox_ = textField("dailyWage", QStringLiteral("Daily Wage"), true);
    // Both widgets sit in one cell of the grid, so swapping them does not move the fields after
    // it.
    grid->addWidget(new FormCell(FormSpan::Normal, efp::column(packageDrop_, dailyWageBox_)));

    grid->addWidget(textField("narration", QStringLiteral("Naration")));
    auto* active = new QCheckBox(QStringLiteral("Active"));
    active->setObjectName(QStringLiteral("active"));
    active->setChecked(active_);
    connect(active, &QCheckBox::toggled, this, [this](bool on) { active_ = on; });
    grid->addWidget(new FieldBox(efp::kActiveWidth, active));
    return new SectionCard(QStringLiteral("Personal Information"), body);
}

// Hiding a widget does not clear its value: body() sends the package and the daily wage whichever
// of them shows. The comparison uses the option's exact text from kChoiceOptions.
void EmployeeFormScreen::showSalaryField()
{
    // Covers a call made before the two widgets exist.
    if (!packageDrop_ || !dailyWageBox_)
        return;
    const bool monthly = choices_[4] == QLatin1String("Monthly");
    packageDrop_->setVisible(monthly);
    dailyWageBox_->setVisible(!monthly);
}

// The index is captured for as long as the row lives. That holds because lines are only added at
// the end; when they are cleared, the form is built again with them.
QWidget* EmployeeFormScreen::lineRow(bool qualifications, int index)
{
    const QList<Line>& lines = qualifications ? quals_ : exps_;
    const efp::LineField* lineFields = qualifications ? efp::kQualFields : efp::kExpFields;
    auto* row = new QWidget;
    auto* grid = new FormGrid(row);
    for (int i = 0; i < 4; ++i) {
        HrTextOptions options{.number = qualifications && i == 2, .width = lineFields[i].width};
        // Only a line's first field calls grow(), so text in the other three does not bring up a
        // new line until the first is typed in.
        if (i == 0)
            options.onChanged = [this, qualifications, index](const QString&) { grow(qualifications, index); };
        FieldBox* box = hrText(lines[index].texts[i], QLatin1String(lineFields[i].label), options);
        // For the first qualification's year this gives "qualifications.0.year", the form of key
        // that check() uses for its refusals.
        const QString key = QStringLiteral("%1.%2.%3")
                                .arg(qualifications ? "qualifications" : "experiences")
                                .arg(index)
                                .arg(QLatin1String(lineFields[i].key));
        box->child()->setObjectName(key);
        // Only a year refused on this screen shows under a line's field.
        if (options.number)
            fields_.insert(key, static_cast<AppTextField*>(box->child()));
        grid->addWidget(new FormCell(FormSpan::Short, box));
    }
    row->setContentsMargins(0, 0, 0, efp::kLineGap);
    return row;
}

QWidget* EmployeeFormScreen::linesCard(bool qualifications)
{
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    if (qualifications) {
        // The qualifications have a message for the list as a whole, above the lines; the
        // experiences have none.
        auto* error = fieldError(errors_, QStringLiteral("qualifications"));
        errorLabels_.append({QStringLiteral("qualifications"), error});
        layout->addWidget(error);
    }
    auto* rows = new QVBoxLayout;
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // Added to the card before it has any rows, and kept in qualRows_ or expRows_, where grow()
    // appends later ones.
    layout->addLayout(rows);
    (qualifications ? qualRows_ : expRows_) = rows;
    const int count = int((qualifications ? quals_ : exps_).size());
    for (int i = 0; i < count; ++i)
        rows->addWidget(lineRow(qualifications, i));
    return new SectionCard(qualifications ? QStringLiteral("Qualification") : QStringLiteral("Professional Experiences"),
                           body);
}

// One tick box for each subject offered. An id in the record that is not among them has no box,
// stays in subjects_ and goes back with the save.
QWidget* EmployeeFormScreen::subjectsCard()
{
    auto* body = new QWidget;
    auto* grid = new FormGrid(body);
    for (const auto& [id, name] : subjectOptions_) {
        auto* box = new QCheckBox(buttonText(name));
        box->setChecked(subjects_.contains(id));
        // `id = id` makes a plain copy of the structured binding for the closure, which outlives
        // the loop.
        connect(box, &QCheckBox::toggled, this, [this, id = id](bool on) {
            // The test keeps an id from being listed twice. A subject ticked again goes to the
            // end: 3, 5, 8 becomes 5, 8, 3 after unticking and ticking 3.
            if (on && !subjects_.contains(id))
                subjects_.append(id);
            else if (!on)
                subjects_.removeAll(id);
        });
        grid->addWidget(new FormCell(FormSpan::Short, box));
    }
    return new SectionCard(QStringLiteral("Subject Experties"), body);
}

QWidget* EmployeeFormScreen::keyedCard(const QString& title, const QList<QPair<QString, QString>>& fields)
{
    auto* body = new QWidget;
    auto* grid = new FormGrid(body);
    // Each key must be one of textKeys(), since textField() takes its controller from texts_. The
    // address gets a wider field than the rest.
    for (const auto& [key, label] : fields)
        grid->addWidget(textField(key, label, false, key == QLatin1String("address") ? efp::kAddressWidth : efp::kTextWidth));
    return new SectionCard(title, body);
}

QWidget* EmployeeFormScreen::otherCard()
{
    auto* body = new QWidget;
    auto* grid = new FormGrid(body);
    grid->addWidget(textField("panNumber", QStringLiteral("PAN Number")));
    grid->addWidget(textField("pfNumber", QStringLiteral("PF Number")));
    grid->addWidget(textField("esiNumber", QStringLiteral("ESI Number")));
    grid->addWidget(textField("passportNo", QStringLiteral("Pass Port No")));
    // The three dates on this card can be cleared, and a cleared one is sent as null.
    grid->addWidget(dateCell(QStringLiteral("Passport Expiry Date"), &passportExpiry_, true));
    grid->addWidget(textField("visaNumber", QStringLiteral("Visa Number")));
    grid->addWidget(dateCell(QStringLiteral("Visa Expiry Date"), &visaExpiry_, true));
    grid->addWidget(textField("labourCardNumber", QStringLiteral("Labour Card Number")));
    grid->addWidget(dateCell(QStringLiteral("Labour Expiry Date"), &labourExpiry_, true));
    return new SectionCard(QStringLiteral("Other Informations"), body);
}

QWidget* EmployeeFormScreen::photoCard()
{
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    photoView_ = new PictureView;
    photoView_->setObjectName(QStringLiteral("photo"));
    photoView_->setAccessibleName(QStringLiteral("Employee Photo"));
    photoView_->setRound(true);
    photoView_->setPlaceholder(QStringLiteral("person"), efp::kPersonIcon);
    photoView_->setFixedSize(2 * efp::kPhotoRadius, 2 * efp::kPhotoRadius);
    // Taken from photo_, so a photo picked but not yet saved is still shown after the form is
    // built again.
    photoView_->setBytes(photo_);
    row->addWidget(photoView_);
    row->addSpacing(efp::kPhotoGap);
    QPushButton* browse = actionButton(QStringLiteral("Browse"), QStringLiteral("attach_file"), ButtonKind::Outlined);
    browse->setObjectName(QStringLiteral("browse"));
    // The dialog runs as a detached coroutine, so this handler returns at once.
    connect(browse, &QPushButton::clicked, this, [this] { runDetached(pickPhoto()); });
    row->addWidget(browse);
    row->addStretch();
    layout->addLayout(row);
    // No click handler is set here; the button gets its work when buildForm() passes it to the
    // editor. That it sits in this card is also what keeps the card out of the lock on a new form.
    save_ = new SpinnerButton(QStringLiteral("Save"), QStringLiteral("save"));
    save_->setObjectName(QStringLiteral("save"));
    // Return in a field of any card of the form presses it.
    keys::markForm(this);
    setButtonKind(save_, ButtonKind::Filled);
    save_->setIconSize(QSize(efp::kButtonIcon, efp::kButtonIcon));
    layout->addWidget(save_, 0, Qt::AlignRight);
    return new SectionCard(QStringLiteral("Employee Photo"), body);
}

void EmployeeFormScreen::showErrors()
{
    // Goes through all registered fields and not just the refused ones, so a message from an
    // earlier check disappears once its key is no longer in errors_.
    for (auto it = fields_.constBegin(); it != fields_.constEnd(); ++it) {
        const QString message = fieldErrorFor(errors_, it.key());
        it.value()->setErrorText(message.isEmpty() ? std::nullopt : std::optional<QString>(message));
    }
    // The cast holds because the labels in this list are made by fieldError().
    for (const auto& [key, label] : errorLabels_)
        static_cast<FieldErrorText*>(label)->setErrors(errors_);
}

}  // namespace zorvane
