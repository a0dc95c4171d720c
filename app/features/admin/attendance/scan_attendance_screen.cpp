/*
 * Sends one typed code at a time to the server and keeps a running list of the answers. The editor
 * drives it: a press runs the check and the send, and answered() then stores the answer in last_
 * and entries_ and redraws the card and the table from them. The flags staff_ and pickType_ choose
 * the endpoints, the answer keys and the columns, so one class serves several screens. Coroutines
 * and callbacks that may outlast the widget hold it through a QPointer and test it before touching
 * any member.
 */
#include "features/admin/attendance/scan_attendance_screen.h"

#include "core/endpoints/attendance_api.h"
#include "core/http/errors.h"
#include "core/models/json.h"
#include "core/models/json_values.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/flow_layout.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/read_back.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/status_lines.h"

#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

namespace {

constexpr double kScanTypeWidth = 220;
constexpr double kScanCodeWidth = 240;

// Any value but the JSON boolean true counts as not found.
bool scanFound(const Json& answer) { return member(answer, "found") == Json(true); }

QLabel* scanText(const QString& text, bool bold = false)
{
    // Plain text is forced because QLabel would otherwise render text that looks like markup, and
    // these texts come from the server.
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

}  // namespace

// Works in three steps: normalise the blank to "T", insist on a leading date, then parse.
// "2024-03-05 14:07:00" becomes "2024-03-05T14:07:00" and gives "02:07 PM". A bare "14:07" has no
// date and gives an empty text, as does a date-time that does not parse.
QString scanTimeText(const Json& value)
{
    QString text = asText(value).trimmed();
    // Date and time may be parted by a blank instead of "T".
    static const QRegularExpression blankParted(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}) (\\d)"));
    text.replace(blankParted, QStringLiteral("\\1T\\2"));
    static const QRegularExpression withDate(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T"));
    if (!withDate.match(text).hasMatch())
        return {};
    // Text without a zone parses as Qt::LocalTime, while "Z" or an offset gives another time spec;
    // the choice of clock below rests on that. "2024-03-05T23:30:00+05:00" is therefore shown as
    // 18:30 UTC, "06:30 PM".
    QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!moment.isValid())
        return {};
    // A named zone is read in UTC; a time without one is taken as written, never as local time.
    const QTime time = moment.timeSpec() == Qt::LocalTime ? moment.time() : moment.toUTC().time();
    // Hours 0 and 12 both leave a remainder of 0 and must read 12: 00:30 is "12:30 AM" and 12:30
    // is "12:30 PM", while 14 becomes 2.
    const int hour = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return two(hour) + QStringLiteral(":") + two(time.minute()) +
           (time.hour() < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM"));
}

// The page is stacked from top to bottom: criteria, the place for the latest answer, then the
// list. criteriaCard() has to run before the editor is wired up, because it creates the save_ and
// code_ used there.
ScanAttendanceScreen::ScanAttendanceScreen(QString title, QString idLabel, bool staff, bool pickType, QWidget* parent)
    : QWidget(parent), idLabel_(std::move(idLabel)), staff_(staff), pickType_(pickType)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(std::move(title));
    column->addWidget(page);

    page->addChild(criteriaCard());

    // An empty holder keeps the answer's place between the two cards, so showAnswer() can replace
    // the card without disturbing the page's order.
    auto* answerBox = new QWidget;
    answerHolder_ = new QVBoxLayout(answerBox);
    answerHolder_->setContentsMargins(0, 0, 0, 0);
    page->addChild(answerBox);

    page->addChild(attendanceCard());

    editor_ = new RecordEditor(this, nullptr, new LoadSign({}, this), editorOptions());
    editor_->setSaveButton(save_);
    // Submitting the code field presses the editor directly, so codes can be entered one after
    // another without reaching for the button.
    connect(code_, &AppTextField::submitted, editor_, &RecordEditor::press);
}

// Creates the controls the other methods rely on. typeDrop_ and typesFailure_ exist only when
// pickType_ is set and stay null otherwise, so code that uses them must run under the same
// condition. The picker itself needs the API and is added to pickerHolder_ by start().
QWidget* ScanAttendanceScreen::criteriaCard()
{
    auto* form = new QWidget;
    auto* grid = new FormGrid(form);
    auto* pickerBox = new QWidget;
    pickerHolder_ = new QVBoxLayout(pickerBox);
    pickerHolder_->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(pickerBox, FormSpan::Full);
    if (pickType_) {
        typeDrop_ = new PickDropdown(QStringLiteral("Attendance"), kScanTypeWidth);
        connect(typeDrop_, &PickDropdown::changed, this, [this](qint64 id) {
            type_ = id;
            typeDrop_->setValue(id);
        });
        // Entry 0 is there from the beginning, so the drop-down has a valid choice before the
        // types arrive and also if they never do. It matches the initial value of type_.
        typeDrop_->setItems({{0, QStringLiteral("Auto (Present / Late coming)")}});
        typeDrop_->setValue(0);
        grid->addWidget(typeDrop_);
        typesFailure_ = new ChoiceFailure;
        typesFailure_->setObjectName(QStringLiteral("typesError"));
        grid->addWidget(typesFailure_, FormSpan::Full);
    }
    code_ = new AppTextField(idLabel_ + QStringLiteral(" *"));
    code_->setLeadingIcon(QStringLiteral("person_outline"));
    grid->addWidget(new FieldBox(kScanCodeWidth, code_));
    save_ = filledSaveButton(QStringLiteral("Save"));
    grid->addWidget(save_);
    return new SectionCard(QStringLiteral("Select Criteria"), form);
}

// The headers fix the number of cells showEntries() must build: six for students, six for staff
// without a type to pick, four for staff with one. A column changed here has to be changed there
// too, in the same position.
QWidget* ScanAttendanceScreen::attendanceCard()
{
    QStringList headers;
    if (!staff_)
        headers = {QStringLiteral("Reg No"), QStringLiteral("Name"), QStringLiteral("Father's Name"),
                   QStringLiteral("Class"), QStringLiteral("Time"), QStringLiteral("Status")};
    else if (!pickType_)
        headers = {QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Father's Name"),
                   QStringLiteral("Designation"), QStringLiteral("Time"), QStringLiteral("Status")};
    else
        headers = {QStringLiteral("Code No"), QStringLiteral("Name"), QStringLiteral("Time"), QStringLiteral("Status")};
    table_ = new GridTable(headers, QStringLiteral("No attendance entered yet."));
    return new SectionCard(staff_ ? QStringLiteral("Staff Attendance List") : QStringLiteral("Student Attendances List"),
                           table_);
}

RecordEditorOptions ScanAttendanceScreen::editorOptions()
{
    // Each code is a new record: nothing typed counts as unsaved, and the code, campus and
    // type go as they stand when it is sent.
    const QPointer<ScanAttendanceScreen> self(this);
    RecordEditorOptions options;
    // Only the code is required, and one made of blanks counts as empty. The campus may be
    // missing: it is sent as an optional.
    options.check = [this] {
        return code_->text().trimmed().isEmpty() ? FieldErrors{{QStringLiteral("code"), QStringLiteral("This field is required")}}
                                                 : FieldErrors{};
    };
    // A refusal stands under the code it was for.
    options.onRefusal = [self](const QString& message, const FieldErrors&) {
        if (self)
            self->code_->setErrorText(message);
    };
    options.showErrors = [self](const FieldErrors&) {
        if (self)
            self->code_->setErrorText(std::nullopt);
    };
    options.send = [self](Json) -> QCoro::Task<QString> {
        if (!self)
            throw SaveCancelled();
        // Everything the request needs is copied before the wait, so nothing after it depends on
        // the fields or on the screen still being there.
        PageApi api = self->api_;
        const QString code = self->code_->text().trimmed();
        const std::optional<qint64> campus = self->criteria_.campusId;
        // Stored before the request goes out, because the read after a lost answer needs it and no
        // code after the wait runs in that case.
        self->sentCampus_ = campus;
        const bool staff = self->staff_;
        // Screens without the drop-down send 0, the same value as the "Auto" entry.
        const qint64 type = self->pickType_ ? self->type_ : 0;
        const Json answer = co_await apiIn(api).attendance().scanAttendance(code, campus, staff, type);
        // Reached only when the server answered. A call that throws skips it, so the code stays in
        // the field and no entry is added.
        if (self)
            self->answered(answer, code);
        co_return QString();
    };
    options.savedMessage = QString();
    options.reloadAfterSave = false;
    // Held on a lost answer: the day's attendance of the campus is read again, but it counts
    // marks, not scans (a second scan of a code records the time out), and the scan sends no
    // record a read shows: whether this one was booked cannot be told, and the scan stays held.
    options.readBack.rows = [self](Json) -> QCoro::Task<JsonRows> {
        if (!self || !self->sentCampus_)
            throw ApiException(kNothingReadAgain);
        PageApi api = self->api_;
        // The campus of the scan is used rather than the picker's current one, which may have been
        // changed since.
        const qint64 campus = *self->sentCampus_;
        if (self->staff_)
            co_return co_await apiIn(api).attendance().staffRows(FieldClock::today(), campus);
        co_return co_await apiIn(api).attendance().selectedClassRows(FieldClock::today(), campus);
    };
    // The code and Save wait for the answer; then the code takes the next one.
    options.onBusy = [self](bool on) {
        if (!self)
            return;
        // The field is enabled before it is focused, since a disabled widget cannot take the
        // keyboard focus.
        self->code_->setEnabled(!on);
        if (!on)
            self->code_->focusInput();
    };
    return options;
}

// The code field gets the focus even without an API; the picker and the types are set up only when
// there is one.
void ScanAttendanceScreen::start()
{
    code_->focusInput();
    if (!api_)
        return;
    // The change callback is empty because nothing on this screen is loaded per campus: the campus
    // is read from criteria_ at the moment a code is sent.
    picker_ = new CriteriaPicker(*api_, campusesOf(this), criteria_, [] {}, CriteriaPicker::Options{});
    pickerHolder_->addWidget(picker_);
    if (pickType_)
        runDetached(loadTypes());
}

// Call it only when pickType_ is set, since it uses typesFailure_ and typeDrop_ unchecked. The
// read returns a closure that fills the drop-down, which keeps fetching apart from changing the
// widgets: a read that throws never produces the closure, and the entries stay as they were.
QCoro::Task<void> ScanAttendanceScreen::loadTypes()
{
    const QPointer<ScanAttendanceScreen> self(this);
    const AdminApi api = *api_;
    const bool staff = staff_;
    const ChoiceFailure::Read read = [self, api, staff]() -> QCoro::Task<std::function<void()>> {
        // Captures are const inside the lambda; this copy is a changeable client that lives in the
        // coroutine's own frame.
        AdminApi local = api;
        JsonRows types;
        if (staff)
            types = co_await local.attendance().staffAttendanceTypes();
        else
            types = co_await local.attendance().studentAttendanceTypes();
        co_return [self, types] {
            if (!self)
                return;
            // The new items replace the old list, so "Auto" has to be put in again, first and with
            // id 0.
            PickDropdown::Items items{{0, QStringLiteral("Auto (Present / Late coming)")}};
            for (const Json& type : types)
                items.append({asInt(member(type, "id")), asText(member(type, "name"))});
            self->typeDrop_->setItems(items);
            self->typeDrop_->setValue(self->type_);
        };
    };
    // Failed, "Auto" stays the one choice: a code can still be sent.
    const QString prefix = QStringLiteral("The attendance types could not be loaded. ");
    co_await typesFailure_->load(read, prefix);
}

// The entry is a copy of the answer with "code" filled in, so the table can read one key for every
// kind of line. A student found with registrationNo "R-12" gets code "R-12"; a code not found is
// listed as it was typed. last_ keeps the answer unaltered for the card.
void ScanAttendanceScreen::answered(const Json& answer, const QString& code)
{
    Json entry = answer;
    if (scanFound(answer))
        entry["code"] = member(answer, staff_ ? "code" : "registrationNo");
    else
        entry["code"] = code.toStdString();
    last_ = answer;
    // Newest first. Entries are never removed here, and the same code entered twice gives two
    // lines.
    entries_.insert(entries_.begin(), entry);
    code_->setText(QString());
    showAnswer();
    showEntries();
}

void ScanAttendanceScreen::showAnswer()
{
    // Deletion waits for the event loop, so the pointer is cleared at once and answerCard() cannot
    // return a card that is about to go.
    if (answerCard_)
        answerCard_->deleteLater();
    answerCard_ = nullptr;
    if (!last_)
        return;
    const Json& answer = *last_;
    auto* body = new QWidget;
    auto* row = new FlowLayout(body);
    const auto pair = [&](const QString& caption, const char* key, bool bold = false) {
        row->addWidget(scanText(caption + asText(member(answer, key)), bold));
    };
    QString title;
    if (scanFound(answer)) {
        // Staff cards are headed by the name, student cards by the registration number; the name
        // follows as a line in both.
        title = asText(member(answer, staff_ ? "name" : "registrationNo"));
        pair(QStringLiteral("Name: "), "name");
        if (!staff_)
            pair(QStringLiteral("Address: "), "address");
        pair(QStringLiteral("Campus: "), "campus");
        if (!staff_) {
            pair(QStringLiteral("Class: "), "className");
            pair(QStringLiteral("Section: "), "section");
        } else {
            pair(QStringLiteral("Designation: "), "designation");
        }
        pair(QStringLiteral("Status: "), "status", true);
    } else {
        title = QStringLiteral("Not Found");
        row->addWidget(scanText(asText(member(answer, "code")) + QStringLiteral(": ") + asText(member(answer, "status"))));
    }
    answerCard_ = new SectionCard(title, body);
    answerHolder_->addWidget(answerCard_);
}

// Rebuilds the whole table from entries_ after each answer, keeping its order.
void ScanAttendanceScreen::showEntries()
{
    std::vector<GridTable::Row> lines;
    for (const Json& entry : entries_) {
        TableCell status(asText(member(entry, "status")));
        status.strong = true;
        // Two cases are coloured as errors: a code that was not found, and a person who was found
        // but whose status is exactly "Error".
        if (!scanFound(entry) || member(entry, "status") == Json("Error"))
            status.color = ColorRole::Error;
        GridTable::Row line{asText(member(entry, "code")), asText(member(entry, "name"))};
        // Staff with a type to pick have no father's name or designation column. Code, name, time
        // and status make their four cells; the two added here bring the others to six, matching
        // attendanceCard().
        if (!(staff_ && pickType_)) {
            line.push_back(asText(member(entry, "fatherName")));
            line.push_back(asText(member(entry, staff_ ? "designation" : "className")));
        }
        line.push_back(scanTimeText(member(entry, "time")));
        line.push_back(status);
        lines.push_back(std::move(line));
    }
    table_->setRows(std::move(lines));
}

}  // namespace zorvane
