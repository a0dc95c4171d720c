/*
 * Builds and runs three server changes to one student: expelling or correcting an expulsion,
 * joining a family by CNIC, and deleting. The expel dialog draws its fields and hands a record
 * editor a set of closures that read, compare and send; the editor calls them, and its busy and
 * held states come back to switch the controls. Linking and deleting have no dialog class here:
 * they describe their fields, texts and calls to shared helpers and await the answer. The closures
 * work on copies of the API and the ids, and reach the dialog through a guarded pointer, since a
 * request can outlast it.
 */
#include "features/admin/students/student_detail_actions.h"
#include "shared/admin_ui/outside_text.h"

#include "core/endpoints/students_api.h"
#include "core/models/json_values.h"
#include "core/support/async.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_delete.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/record_form.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"
#include "theme/keyboard.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <exception>
#include <memory>
#include <utility>

namespace zorvane {

namespace {

// Shared by the loading sign and the form's scroller, so the dialog keeps its width when one takes
// the other's place.
constexpr int kExpelContentWidth = 420;
constexpr double kLinkContentWidth = 380;

// The fields of the expel form in the order they stand, with their body keys.
struct ExpelFieldLine {
    const char* key;
    const char* label;
    int lines;
};
// The text fields are split in two because the date, which is no text field, stands between them.
// Together the tables must hold each key of kKeys except "date": body() and showRecord() look
// fields up by those keys and use the result without a null check.
constexpr ExpelFieldLine kExpelFieldsBeforeDate[] = {{"character", "Character", 1}};
constexpr ExpelFieldLine kExpelFieldsAfterDate[] = {
    {"slcNo", "SLC No.", 1},           {"lastClass", "Last Class", 1},   {"conduct", "Conduct", 1},
    {"lastSection", "Last Section", 1}, {"lastCampus", "Last Campus", 1}, {"expellType", "Type", 1},
    {"reason", "Reason/Notes", 2}};

QLabel* expelHeading(const QString& text, QWidget* parent)
{
    auto* heading = new QLabel(text, parent);
    // The heading contains the student's name, which must show as typed even if it looks like
    // markup.
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    setTextStyle(heading, TextRole::TitleLarge);
    return heading;
}

QPushButton* expelButton(const QString& label, ButtonKind kind, QWidget* parent)
{
    auto* button = new QPushButton(label, parent);
    setButtonKind(button, kind);
    // A push button in a QDialog is auto-default unless told otherwise, so Enter could press
    // whichever button has the focus, Cancel included.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

// ---- ExpelDialog ------------------------------------------------------------------------------------

namespace {

// What a correction says when the school holds no expulsion record to correct.
const QString kNoExpelRecord = QStringLiteral("This student's expulsion record could not be found.");

// The body of a stored expulsion as the form would send it untouched: its day (today when it
// has none, as the form starts), and its texts trimmed.
Json expelBody(const Json& record)
{
    // Must stay in step with ExpelDialog::body(): same keys, same day format, same trimming. A
    // stored reason " moved " reads "moved" on both sides, so an untouched field doesn't pass for
    // a change by the user.
    Json body = Json::object();
    const std::optional<QDate> date = writtenDay(member(record, "date"));
    body["date"] = ymd(date.value_or(FieldClock::today())).toStdString();
    // "date" is the first key and was written above, so mid(1) leaves the eight text keys. Moving
    // "date" within kKeys would break this loop and those in body() and showRecord().
    for (const QString& key : ExpelDialog::kKeys.mid(1))
        body[key.toStdString()] = asText(member(record, key.toStdString())).trimmed().toStdString();
    return body;
}

}  // namespace

// The order of the steps matters: expelFields() and buttonRow() create the widgets that the
// prefilling, the connections and the editor then use, and refresh() asks the editor whether it is
// busy, so it can't run before the editor exists.
ExpelDialog::ExpelDialog(StudentDetail student, AdminApi api, bool editing, QWidget* parent)
    : RecordDialog(parent), student_(std::move(student)), api_(std::move(api)), editing_(editing)
{
    const QString title = (editing_ ? QStringLiteral("Expel details of ") : QStringLiteral("Expel ")) + student_.name;
    setPlainWindowTitle(this, title);
    setModal(true);
    auto* column = new QVBoxLayout(this);
    title_ = expelHeading(title, this);
    column->addWidget(title_);

    // The closure names editor_ before it is assigned. That holds because it runs on a later
    // retry, not while the dialog is being built.
    auto* sign = new LoadSign([this] { runDetached(editor_->load()); }, this);
    sign->setFixedWidth(kExpelContentWidth);
    column->addWidget(sign);

    form_ = expelFields();
    column->addWidget(form_, 1);

    // Prefilled in both modes. For a correction these are placeholders that showRecord()
    // overwrites with the stored class, section and campus.
    fields_.value(QStringLiteral("lastClass"))->setText(student_.str(QStringLiteral("className")));
    fields_.value(QStringLiteral("lastSection"))->setText(student_.str(QStringLiteral("sectionName")));
    fields_.value(QStringLiteral("lastCampus"))->setText(student_.str(QStringLiteral("campusName")));

    column->addLayout(buttonRow());
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    editor_ = new RecordEditor(this, form_, sign, editorOptions(parent));
    editor_->setSaveButton(save_);
    connect(editor_, &RecordEditor::busyChanged, this, [this] { refresh(); });
    setEditor(editor_);
    refresh();
}

QWidget* ExpelDialog::expelFields()
{
    auto* scroller = new QScrollArea(this);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setFixedWidth(kExpelContentWidth);
    // Made without a parent because setWidget() below gives the scroll area ownership of it.
    auto* inner = new QWidget;
    auto* fields = new QVBoxLayout(inner);
    fields->setContentsMargins(0, 0, 0, 0);
    const auto addField = [&](const ExpelFieldLine& line) {
        auto* field = new AppTextField(QString::fromLatin1(line.label), line.lines, inner);
        field->setObjectName(QString::fromLatin1(line.key));
        fields->addWidget(field);
        fields_.insert(QString::fromLatin1(line.key), field);
    };
    for (const ExpelFieldLine& line : kExpelFieldsBeforeDate)
        addField(line);
    date_ = new AppDateField(QStringLiteral("Date"), QDate(1950, 1, 1), QDate(), inner);
    date_->setValue(FieldClock::today());
    fields->addWidget(date_);
    for (const ExpelFieldLine& line : kExpelFieldsAfterDate)
        addField(line);
    fields->addStretch();
    scroller->setWidget(inner);
    return scroller;
}

// Sets cancel_ and save_ as well as laying them out, so it has to run before the constructor
// connects or hands over either button.
QHBoxLayout* ExpelDialog::buttonRow()
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cancel_ = expelButton(QStringLiteral("Cancel"), ButtonKind::Text, this);
    save_ = expelButton(editing_ ? QStringLiteral("Update") : QStringLiteral("Expel"),
                        editing_ ? ButtonKind::Filled : ButtonKind::Danger, this);
    keys::markMainAction(save_);
    buttons->addWidget(cancel_);
    buttons->addWidget(save_);
    return buttons;
}

RecordEditorOptions ExpelDialog::editorOptions(QWidget* saysOn)
{
    const QPointer<ExpelDialog> self(this);
    const AdminApi calls = api_;
    const qint64 studentId = student_.id;
    const bool correcting = editing_;
    RecordEditorOptions options;
    if (editing_) {
        // The record as last read: a correction sends it with only what the user changed.
        const auto stored = std::make_shared<Json>(Json::object());
        // The editor and the closures below share this one object. A fresh read therefore assigns
        // through the pointer; pointing a closure at a new object would leave the editor with the
        // old record.
        options.record = stored;
        // The correction needs the stored record: nothing can be sent over the placeholders.
        options.load = [self, calls, studentId, stored]() -> QCoro::Task<std::function<void()>> {
            AdminApi call = calls;
            const Json record = co_await call.students().expelDetail(studentId);
            // An id of 0 counts as no record. Throwing here, before the closure that fills the
            // form is handed back, leaves both recordId_ and the stored copy as they were.
            if (asInt(member(record, "id")) == 0)
                throw ApiException(kNoExpelRecord);
            co_return [self, record, stored] {
                *stored = record;
                // The dialog may have been closed while the read was under way; the shared copy is
                // updated either way, the form only if it still exists.
                if (self)
                    self->showRecord(record);
            };
        };
        // Keeps the full record for the editor but answers in the reduced shape of body(), so that
        // the two can be compared key by key.
        options.reread = [calls, studentId, stored]() -> QCoro::Task<Json> {
            AdminApi call = calls;
            const Json record = co_await call.students().expelDetail(studentId);
            *stored = record;
            co_return expelBody(record);
        };
    }
    options.body = [self] { return self ? self->body() : Json::object(); };
    options.showErrors = [self](const FieldErrors& errors) {
        if (self)
            self->showErrors(errors);
    };
    options.send = [self, calls, correcting, studentId](Json body) -> QCoro::Task<QString> {
        AdminApi call = calls;
        if (correcting) {
            // A correction is addressed by the expulsion record's own id, which showRecord() set,
            // and a new expulsion by the student's id. The dialog is read before the wait and not
            // touched after it.
            const qint64 target = self ? self->recordId_.value_or(0) : 0;
            co_await call.students().updateExpel(target, std::move(body));
        } else {
            co_await call.students().expelStudent(studentId, std::move(body));
        }
        co_return QString();
    };
    const QString done = correcting ? QStringLiteral("Record updated.") : QStringLiteral("Student expelled.");
    options.savedMessage = done;
    options.reloadAfterSave = false;
    // Messages show on the window behind, which outlives the dialog.
    options.saysOn = saysOn;
    // Whether Cancel can be used depends on the held state as well as on busy, so a change of
    // either has to run refresh().
    options.onHeld = [self](bool) {
        if (self)
            self->refresh();
    };
    // After an answer that was lost the expulsion is read again: a correction by its record (the
    // editor's read again, what it changed reading as sent); a new expulsion by the student, who
    // then stands among the expelled. When the school holds it, the dialog ends as saved;
    // otherwise what was typed stays for another try.
    options.notSavedMessage =
        correcting ? QStringLiteral("The record was not updated.") : QStringLiteral("The student was not expelled.");
    if (!correcting) {
        // Turns the student's expelled flag into rows the editor can look through: for student 42
        // the answer is one row with id 42 when expelled, and no rows otherwise. The records
        // closure below names that same row as the one to find.
        options.readBack.rows = [calls, studentId](Json) -> QCoro::Task<JsonRows> {
            AdminApi call = calls;
            const StudentDetail student = co_await call.students().student(studentId);
            co_return student.isExpelled ? JsonRows{Json{{"id", studentId}}} : JsonRows{};
        };
        options.readBack.records = [studentId](const Json&) { return JsonRows{Json{{"id", studentId}}}; };
    }
    return options;
}

void ExpelDialog::start()
{
    runDetached(editor_->load());
}

bool ExpelDialog::isBusy() const { return editor_->isBusy(); }

bool ExpelDialog::isHeld() const { return editor_->isHeld(); }

bool ExpelDialog::isLoading() const { return editor_->sign()->state() == LoadSign::State::Loading; }

LoadSign* ExpelDialog::loadSign() const { return editor_->sign(); }

Json ExpelDialog::body() const
{
    Json body = Json::object();
    // A date field without a valid day sends today, so the body never goes out without a date.
    // Empty text fields are sent as empty strings, not left out.
    const QDate date = date_->value().isValid() ? date_->value() : FieldClock::today();
    body["date"] = ymd(date).toStdString();
    for (const QString& key : kKeys.mid(1))
        body[key.toStdString()] = fields_.value(key)->text().trimmed().toStdString();
    return body;
}

void ExpelDialog::showRecord(const Json& record)
{
    recordId_ = asInt(member(record, "id"));
    // A record without a readable day leaves the date field alone; on the first load that is
    // today, the same day expelBody() falls back to.
    if (const std::optional<QDate> date = writtenDay(member(record, "date")))
        date_->setValue(*date);
    for (const QString& key : kKeys.mid(1))
        fields_.value(key)->setText(asText(member(record, key.toStdString())));
}

void ExpelDialog::refresh()
{
    const bool busy = isBusy();
    for (AppTextField* field : fields_)
        field->setEnabled(!busy);
    // Cancel is off during an ordinary save or load, but on again once a save is held, so the user
    // can leave while its outcome is unknown.
    cancel_->setEnabled(!busy || editor_->isHeld());
}

void ExpelDialog::showErrors(const FieldErrors& errors)
{
    // Goes through all text fields, not just those with an error, so old messages disappear: if
    // one reply names "reason" and the next only "conduct", the text under "reason" is cleared.
    for (auto it = fields_.cbegin(); it != fields_.cend(); ++it) {
        const QString message = fieldErrorFor(errors, it.key());
        it.value()->setErrorText(message.isEmpty() ? std::nullopt : std::optional<QString>(message));
    }
}

// ---- LinkParentDialog ---------------------------------------------------------------------------

// ---- The flows ---------------------------------------------------------------------------------------

QCoro::Task<bool> expelStudentWithDialog(QWidget* context, AdminApi api, StudentDetail student, bool editing)
{
    auto* dialog = new ExpelDialog(std::move(student), std::move(api), editing, context->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    closeWithOpener(dialog, context);
    dialog->open();
    // The dialog deletes itself on closing, so the held question goes through a guarded pointer
    // and answers false once the dialog is gone.
    const QPointer<ExpelDialog> shown(dialog);
    const std::function<bool()> held = [shown] { return shown && shown->isHeld(); };
    co_return co_await savedOrHeld(dialog, held);
}

QCoro::Task<bool> linkStudentToParent(QWidget* context, AdminApi api, qint64 studentId, QString cnic)
{
    // The key "cnic" ties the parts together: the starting values, this field, the save and the
    // fresh read must all use it, or the typed text is not found or compared.
    const FieldsBuilder fields = [](const Json&) {
        return QList<FieldSpec>{
            {.key = QStringLiteral("note"),
             .label = QStringLiteral("Students with the same father CNIC are shown as one family. Enter the CNIC of "
                                     "the family to join."),
             .kind = FieldKind::Note, .width = kLinkContentWidth},
            {.key = QStringLiteral("cnic"), .label = QStringLiteral("Father CNIC"), .width = kLinkContentWidth}};
    };
    // The text trimmed; empty is an answer too.
    const FormSave save = [api, studentId](Json values) -> QCoro::Task<void> {
        AdminApi call = api;
        co_await call.students().linkParent(studentId, asText(member(values, "cnic")).trimmed());
    };
    // The student read again, before the save and after an answer that was lost: the CNIC the
    // student carries.
    const FreshValues reread = [api, studentId]() -> QCoro::Task<std::optional<Json>> {
        AdminApi call = api;
        const StudentDetail student = co_await call.students().student(studentId);
        co_return Json{{"cnic", student.cnic.toStdString()}};
    };
    co_return co_await RecordForm::inDialog(
        context, QStringLiteral("Link to parent"), Json{{"cnic", cnic.toStdString()}},
        {.fields = fields, .save = save, .reread = reread, .savedMessage = QStringLiteral("Linked to parent")},
        {.saveLabel = QStringLiteral("Link"), .name = QStringLiteral("LinkParentDialog")});
}

QCoro::Task<bool> deleteStudentAfterAsking(QWidget* context, AdminApi api, StudentDetail student, ActingRecords acting)
{
    // The id serves both the request and the entry in `acting`, so the deletion is registered
    // under the same student it is sent for.
    const qint64 id = student.id;
    const ServerAction action = [api, id]() -> QCoro::Task<void> {
        AdminApi call = api;
        co_await call.students().deleteStudent(id);
    };
    const std::optional<QString> done = QStringLiteral("Student deleted");
    co_return co_await deleteAfterAsking(
        context, {.record = QStringLiteral("Delete ") + student.name + QStringLiteral(" (") + student.registrationNo +
                            QStringLiteral(")? This cannot be undone."),
                  .question = QStringLiteral("Delete student?"),
                  .send = action,
                  .done = done,
                  .under = ActingRecord{std::move(acting), id}});
}

}  // namespace zorvane
