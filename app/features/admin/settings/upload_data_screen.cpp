/*
 * Draws a page of three cards that send Excel sheets of students, employees and exam results to
 * the server. load() reads the campuses, classes and exams in one go, then showChoices() copies
 * the state fields into the drop-downs and has showCard() redraw each card. The drop-downs write
 * the chosen ids back into those fields, and isReady() decides from them and the chosen file
 * whether a card can be uploaded. An upload runs through the card's RecordEditor, whose callbacks
 * from makeEditor() gather the criteria, call upload() and put the answer or refusal back in the
 * card. Cards must be built before their editors, since an editor takes over widgets the card
 * made. Work that touches the screen after a wait first checks a QPointer to it.
 */
#include "features/admin/settings/upload_data_screen.h"

#include "core/endpoints/settings_api.h"
#include "core/endpoints/students_api.h"
#include "core/models/json_values.h"
#include "shared/admin_ui/action_buttons.h"
#include "features/admin/settings/settings_common.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/flow_layout.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/unsaved_edits.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zorvane {

namespace {

constexpr double kUploadPickWidth = 260;
// Twice the pick width (2 x 260), so a note or a result line is as wide as two drop-downs, gaps
// aside.
constexpr double kUploadNoteWidth = 520;
constexpr int kUploadHeadingGap = 4;
constexpr int kUploadActionGap = 8;

// The stem of the object names of a card's widgets: "student" gives "studentSample",
// "studentUpload", "studentFile", "studentResult" and "studentFailure". Changing a word here
// renames all five for that card.
const char* uploadKindName(UploadDataScreen::Kind kind)
{
    switch (kind) {
    case UploadDataScreen::Kind::Student:
        return "student";
    case UploadDataScreen::Kind::Employee:
        return "employee";
    case UploadDataScreen::Kind::Result:
        return "result";
    }
    return "";
}

// The file name sample() hands to the save dialog, fixed here for each kind and not taken from the
// server's reply.
QString uploadSampleName(UploadDataScreen::Kind kind)
{
    switch (kind) {
    case UploadDataScreen::Kind::Student:
        return QStringLiteral("Student_Upload_Format.xlsx");
    case UploadDataScreen::Kind::Employee:
        return QStringLiteral("Employee_Upload_Format.xlsx");
    case UploadDataScreen::Kind::Result:
        return QStringLiteral("Student_Result_Upload_Sheet.xlsx");
    }
    return {};
}

// Options of "id" and "name" rows; an id that does not read as a whole number counts as 0.
PickDropdown::Items uploadOptions(const JsonRows& rows)
{
    PickDropdown::Items items;
    for (const Json& row : rows)
        items.append({asInt(member(row, "id")), asText(member(row, "name"))});
    return items;
}

// The same for the classes, whose ids are already the map's keys: nothing is parsed, and the
// options keep the order in which the map is walked.
PickDropdown::Items uploadOptions(const IdTextMap& map)
{
    PickDropdown::Items items;
    for (const auto& [id, text] : map)
        items.append({id, text});
    return items;
}

// A check box and the drop-down it turns on, side by side in one cell of the grid, so that
// the two stay together and level on every width.
QWidget* uploadChoicePair(QCheckBox* box, QWidget* choice)
{
    auto* pair = new QWidget;
    auto* row = new QHBoxLayout(pair);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(int(FormGrid::kSpacing));
    // Equal stretch gives each half of the row. A hidden widget takes no room in a box layout, so
    // the check box has the whole row while its drop-down is hidden.
    row->addWidget(box, 1);
    row->addWidget(choice, 1);
    return pair;
}

// Made without a parent, so the caller has to place it in a widget that takes it over.
QLabel* uploadNote(const QString& text)
{
    QLabel* note = kit::plainLabel(text, nullptr);
    kit::setText(note, TextRole::BodySmall, ColorRole::Muted);
    return note;
}

}  // namespace

UploadDataScreen::UploadDataScreen(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Upload Data"));
    column->addWidget(page);

    // The campuses, classes and exams the cards choose from: what failed, with "Try again".
    listsFailure_ = new ChoiceFailure;
    listsFailure_->setObjectName(QStringLiteral("loadError"));
    page->addChild(listsFailure_);

    page->addChild(studentCard());
    page->addChild(employeeCard());
    page->addChild(resultCard());

    // The editors come after all the cards: makeEditor() needs the upload button that buildCard()
    // stored and, for results, the monthsFailure_ box that resultCard() made.
    for (Kind kind : {Kind::Student, Kind::Employee, Kind::Result})
        makeEditor(kind);
    // Draws the first state with the lists still empty. It reaches widgets of all three cards, so
    // it can't run before the last of them is built.
    showChoices();
}

QWidget* UploadDataScreen::studentCard()
{
    auto* students = new QWidget;
    auto* studentGrid = new FormGrid(students);
    studentCampus_ = new PickDropdown(QStringLiteral("Campus"), kUploadPickWidth);
    studentCampus_->setObjectName(QStringLiteral("studentCampus"));
    // No other list hangs on the campus or the session here, so redrawing the card is enough to
    // weigh its readiness anew.
    connect(studentCampus_, &PickDropdown::changed, this, [this](qint64 id) {
        studentCampusId_ = id;
        showCard(Kind::Student);
    });
    session_ = new PickDropdown(QStringLiteral("Session"), kUploadPickWidth);
    session_->setObjectName(QStringLiteral("session"));
    connect(session_, &PickDropdown::changed, this, [this](qint64 id) {
        sessionId_ = id;
        showCard(Kind::Student);
    });
    selectClassBox_ = checkTile(QStringLiteral("Select Class"));
    // Ticked before the connect: a change of the tick after it would run showChoices(), which uses
    // drop-downs of cards that don't exist yet.
    selectClassBox_->setChecked(selectClass_);
    connect(selectClassBox_, &QCheckBox::toggled, this, [this](bool on) {
        selectClass_ = on;
        showChoices();
    });
    class_ = new PickDropdown(QStringLiteral("Class"), kUploadPickWidth);
    class_->setObjectName(QStringLiteral("studentClass"));
    classCell_ = class_;
    // The section list is made from the class, so this needs the full showChoices() and not just
    // showCard().
    connect(class_, &PickDropdown::changed, this, [this](qint64 id) {
        classId_ = id;
        sectionId_.reset();  // a section belongs to its class
        showChoices();
    });
    selectSectionBox_ = checkTile(QStringLiteral("Select Section"));
    selectSectionBox_->setChecked(selectSection_);
    connect(selectSectionBox_, &QCheckBox::toggled, this, [this](bool on) {
        selectSection_ = on;
        showChoices();
    });
    section_ = new PickDropdown(QStringLiteral("Section"), kUploadPickWidth);
    section_->setObjectName(QStringLiteral("section"));
    // A section has no part in isReady(), so nothing is redrawn; criteria() picks the id up when
    // the sheet is sent.
    connect(section_, &PickDropdown::changed, this, [this](qint64 id) { sectionId_ = id; });
    // The pair is kept as one widget so that showChoices() can hide the section's tick and its
    // drop-down together when no class is to be chosen.
    selectSectionCell_ = uploadChoicePair(selectSectionBox_, section_);
    studentGrid->addWidget(studentCampus_);
    studentGrid->addWidget(session_);
    studentGrid->addWidget(uploadChoicePair(selectClassBox_, classCell_), FormSpan::Wide);
    studentGrid->addWidget(selectSectionCell_, FormSpan::Wide);
    studentGrid->addWidget(fileBox(Kind::Student));
    studentGrid->addWidget(new FieldBox(
        kUploadNoteWidth,
        uploadNote(QStringLiteral("Note: Excel sheet required fields are RegistrationNo, StudentName, "
                                  "DOB/DateofBirth(dd/mm/yyyy), FatherName, AdmissionDate(dd/mm/yyyy), Class, Section"))));
    studentGrid->addWidget(new FieldBox(kUploadNoteWidth, resultArea(Kind::Student)));
    return buildCard(Kind::Student, QStringLiteral("Download Sample Sheet"), students);
}

// Employees need a campus and a sheet and nothing else, so a change of campus only redraws this
// card.
QWidget* UploadDataScreen::employeeCard()
{
    auto* employees = new QWidget;
    auto* employeeGrid = new FormGrid(employees);
    employeeCampus_ = new PickDropdown(QStringLiteral("Campus"), kUploadPickWidth);
    employeeCampus_->setObjectName(QStringLiteral("employeeCampus"));
    connect(employeeCampus_, &PickDropdown::changed, this, [this](qint64 id) {
        employeeCampusId_ = id;
        showCard(Kind::Employee);
    });
    employeeGrid->addWidget(employeeCampus_);
    employeeGrid->addWidget(fileBox(Kind::Employee));
    employeeGrid->addWidget(new FieldBox(kUploadNoteWidth, resultArea(Kind::Employee)));
    return buildCard(Kind::Employee, QStringLiteral("Download Sample Sheet"), employees);
}

// The months offered depend on both the campus and the exam, so a change of either forgets the
// month and reads the list again. The class and the month only affect whether the card is ready.
QWidget* UploadDataScreen::resultCard()
{
    auto* results = new QWidget;
    auto* resultGrid = new FormGrid(results);
    resultCampus_ = new PickDropdown(QStringLiteral("Campus"), kUploadPickWidth);
    resultCampus_->setObjectName(QStringLiteral("resultCampus"));
    connect(resultCampus_, &PickDropdown::changed, this, [this](qint64 id) {
        resultCampusId_ = id;
        // Forgotten before the redraw: otherwise the card would stay ready with a month of the
        // previous campus while the new months are being read.
        examHeldId_.reset();
        showChoices();
        runDetached(loadMonths());
    });
    resultClass_ = new PickDropdown(QStringLiteral("Class"), kUploadPickWidth);
    resultClass_->setObjectName(QStringLiteral("resultClass"));
    connect(resultClass_, &PickDropdown::changed, this, [this](qint64 id) {
        resultClassId_ = id;
        showCard(Kind::Result);
    });
    exam_ = new PickDropdown(QStringLiteral("Exam"), kUploadPickWidth);
    exam_->setObjectName(QStringLiteral("exam"));
    connect(exam_, &PickDropdown::changed, this, [this](qint64 id) {
        examId_ = id;
        examHeldId_.reset();
        showChoices();
        runDetached(loadMonths());
    });
    month_ = new PickDropdown(QStringLiteral("Month"), kUploadPickWidth);
    month_->setObjectName(QStringLiteral("month"));
    connect(month_, &PickDropdown::changed, this, [this](qint64 id) {
        examHeldId_ = id;
        showCard(Kind::Result);
    });
    // The months of the exam chosen: what failed to load them stands under the drop-down.
    auto* monthCell = new QWidget;
    auto* monthColumn = new QVBoxLayout(monthCell);
    monthColumn->setContentsMargins(0, 0, 0, 0);
    monthColumn->setSpacing(0);
    monthColumn->addWidget(month_);
    monthsFailure_ = new ChoiceFailure;
    monthsFailure_->setObjectName(QStringLiteral("monthsError"));
    monthColumn->addWidget(monthsFailure_);
    for (QWidget* w : {static_cast<QWidget*>(resultCampus_), static_cast<QWidget*>(resultClass_),
                       static_cast<QWidget*>(exam_), monthCell})
        resultGrid->addWidget(w);
    resultGrid->addWidget(fileBox(Kind::Result));
    resultGrid->addWidget(
        new FieldBox(kUploadNoteWidth, uploadNote(QStringLiteral("Note: Excel sheet required fields are RegNo, Marks, Subject"))));
    resultGrid->addWidget(new FieldBox(kUploadNoteWidth, resultArea(Kind::Result)));
    return buildCard(Kind::Result, QStringLiteral("Download Result Sample Sheet"), results);
}

// Ties a card to its RecordEditor: body says what would be sent, send performs it through
// upload(), and the other callbacks store the outcome in the card and redraw it. The card's upload
// button must exist by now.
void UploadDataScreen::makeEditor(Kind kind)
{
    const QPointer<UploadDataScreen> self(this);
    RecordEditorOptions options;
    // The sheet chosen and the criteria are the card's work.
    options.body = [this, kind] {
        Json body = criteria(kind);
        const std::optional<PickedFile>& file = card(kind).file;
        body["file"] = file ? file->name.toStdString() : std::string();
        return body;
    };
    // With the screen gone this throws, so the editor gets a failed send and not an empty answer
    // that would pass for a finished import.
    options.send = [self, kind](Json sent) -> QCoro::Task<QString> {
        if (!self)
            throw ApiException(kGenericFailure);
        co_return co_await self->upload(kind, std::move(sent));
    };
    // The server's answer (rows imported) shows in the card, as does a refusal.
    options.showAnswer = [self, kind](const QString& answer) {
        if (!self)
            return;
        self->card(kind).result = answer;
        self->showCard(kind);
    };
    options.onRefusal = [self, kind](const QString& message, const FieldErrors&) {
        if (!self)
            return;
        self->card(kind).failure = message;
        self->showCard(kind);
    };
    options.onBusy = [self, kind](bool busy) {
        if (!self)
            return;
        // Both lines are cleared only when an upload starts, so an old answer never stands beside
        // a new attempt. The end of the upload leaves them alone, so it doesn't matter whether it
        // is announced before or after the answer.
        if (busy) {
            self->card(kind).result.reset();
            self->card(kind).failure.reset();
        }
        self->showCard(kind);
    };
    // The sheet stays chosen after its upload; after an answer that was lost the upload is held
    // until the page is opened again: no read tells what a sheet imported.
    options.reloadAfterSave = false;
    Card& c = card(kind);
    c.editor = new RecordEditor(this, nullptr, nullptr, std::move(options));
    c.editor->sign()->hide();
    c.editor->setSaveButton(c.upload);
    // Every card chooses from the shared lists; only the result card depends on the months as
    // well.
    c.editor->needList(listsFailure_);
    if (kind == Kind::Result)
        c.editor->needList(monthsFailure_);
}

// Answers false as long as the card has no editor, so it can be asked before makeEditor() has run.
bool UploadDataScreen::isRunning(Kind kind) const
{
    return card(kind).editor && card(kind).editor->isBusy();
}

// The ids a card sends, by field name. An id not chosen is sent as null, with its key still
// present. A class left over from before counts only while its tick is on: with classId_ 7, the
// class unticked and the section ticked, both classId and sectionId are null. The field keeps the
// 7, so ticking the class again brings it back.
Json UploadDataScreen::criteria(Kind kind) const
{
    const auto id = [](const std::optional<qint64>& value) { return value ? Json(*value) : Json(); };
    switch (kind) {
    case Kind::Student:
        // A class or section that is not sent leaves the choice to the sheet.
        return Json{{"campusId", id(studentCampusId_)},
                    {"sessionId", id(sessionId_)},
                    {"classId", selectClass_ ? id(classId_) : Json()},
                    {"sectionId", selectClass_ && selectSection_ ? id(sectionId_) : Json()}};
    case Kind::Employee:
        return Json{{"campusId", id(employeeCampusId_)}};
    case Kind::Result:
        return Json{{"campusId", id(resultCampusId_)}, {"classId", id(resultClassId_)}, {"examHeldId", id(examHeldId_)}};
    }
    return Json::object();
}

// Puts the fields and the two buttons into a titled card. Only the sample button is connected
// here; the upload button is stored in the Card for makeEditor(), which hands it to the editor.
QWidget* UploadDataScreen::buildCard(Kind kind, const QString& sampleLabel, QWidget* fields)
{
    auto* sampleButton = actionButton(sampleLabel, QStringLiteral("download"), ButtonKind::Text);
    sampleButton->setObjectName(QString::fromLatin1(uploadKindName(kind)) + QStringLiteral("Sample"));
    connect(sampleButton, &QPushButton::clicked, this, [this, kind] { runDetached(sample(kind)); });
    Card& c = card(kind);
    c.upload = actionButton(QStringLiteral("Upload and Save"), QStringLiteral("save"), ButtonKind::Filled);
    c.upload->setObjectName(QString::fromLatin1(uploadKindName(kind)) + QStringLiteral("Upload"));
    auto* actions = new QWidget;
    auto* flow = new FlowLayout(actions, kUploadActionGap, kUploadActionGap);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->addWidget(sampleButton);
    flow->addWidget(c.upload);
    const QString title = kind == Kind::Student    ? QStringLiteral("Upload Student Data")
                          : kind == Kind::Employee ? QStringLiteral("Upload Employee Data")
                                                   : QStringLiteral("Upload Result Data");
    return new SectionCard(title, fields, actions);
}

QWidget* UploadDataScreen::fileBox(Kind kind)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QLabel* heading = kit::plainLabel(QStringLiteral("Select data file"), box);
    kit::setText(heading, TextRole::BodyMedium, ColorRole::OnSurface, QFont::DemiBold);
    column->addWidget(heading);
    column->addSpacing(kUploadHeadingGap);
    Card& c = card(kind);
    c.fileButton = actionButton(QStringLiteral("Choose the Excel sheet"), QStringLiteral("attach_file"),
                                ButtonKind::Outlined, box);
    c.fileButton->setObjectName(QString::fromLatin1(uploadKindName(kind)) + QStringLiteral("File"));
    // The button's text turns into the file's name once a sheet is chosen, so the description
    // keeps saying what the button is for.
    c.fileButton->setAccessibleDescription(QStringLiteral("Select data file"));
    connect(c.fileButton, &QPushButton::clicked, this, [this, kind] { runDetached(pickFile(kind)); });
    column->addWidget(c.fileButton, 0, Qt::AlignLeft);
    heading->setBuddy(c.fileButton);
    return new FieldBox(kUploadPickWidth, box);
}

// Makes the line for the server's answer and the one for a refusal. showCard() fills them and
// shows each only while the card holds such a text.
QWidget* UploadDataScreen::resultArea(Kind kind)
{
    auto* area = new QWidget;
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    Card& c = card(kind);
    c.resultLabel = kit::plainLabel(QString(), area);
    c.resultLabel->setObjectName(QString::fromLatin1(uploadKindName(kind)) + QStringLiteral("Result"));
    kit::setText(c.resultLabel, TextRole::BodyMedium, ColorRole::SuccessFg, QFont::Bold);
    c.failureLabel = dangerText(area);
    c.failureLabel->setObjectName(QString::fromLatin1(uploadKindName(kind)) + QStringLiteral("Failure"));
    column->addWidget(c.resultLabel);
    column->addWidget(c.failureLabel);
    c.resultLabel->hide();
    return area;
}

// load() copies api_ as it begins, so that has to be set by then; without it the read throws a
// ClientError and the lists stay empty.
void UploadDataScreen::start()
{
    runDetached(load());
}

// Tells whether a card has all it must have: a sheet and the ids its import can't do without. It
// tests that an id is present, not its value, so an id of 0 counts as chosen. For students a
// ticked class with none picked doesn't hold the upload back; criteria() then sends null for it.
bool UploadDataScreen::isReady(Kind kind) const
{
    if (!card(kind).file)
        return false;
    switch (kind) {
    case Kind::Student:
        return studentCampusId_ && sessionId_;
    case Kind::Employee:
        return employeeCampusId_.has_value();
    case Kind::Result:
        // The exam only serves to list its months.
        return resultCampusId_ && resultClassId_ && examHeldId_;
    }
    return false;
}

// Brings the drop-downs in line with the state fields, so code that changes a field or a list
// calls this afterwards. Each drop-down gets its items before its value, because the value is one
// of those items.
void UploadDataScreen::showChoices()
{
    studentCampus_->setItems(campuses_);
    studentCampus_->setValue(studentCampusId_);
    session_->setItems(uploadOptions(lookups_.sessions));
    session_->setValue(sessionId_);
    const IdTextMap classes = lookups_.classes();
    class_->setItems(uploadOptions(classes));
    class_->setValue(classId_);
    PickDropdown::Items sections;
    // Without a class the section list is emptied, so no sections of an earlier class remain on
    // offer.
    if (classId_)
        for (const ClassSectionOption& option : lookups_.sectionsOf(*classId_))
            sections.append({option.sectionId, option.sectionName});
    section_->setItems(sections);
    section_->setValue(sectionId_);
    classCell_->setVisible(selectClass_);
    selectSectionCell_->setVisible(selectClass_);
    // The same condition as for sectionId in criteria(): with the class ticked and the section
    // not, the section's tick is visible but its drop-down is hidden, and no section is sent.
    section_->setVisible(selectClass_ && selectSection_);

    employeeCampus_->setItems(campuses_);
    employeeCampus_->setValue(employeeCampusId_);

    resultCampus_->setItems(campuses_);
    resultCampus_->setValue(resultCampusId_);
    resultClass_->setItems(uploadOptions(classes));
    resultClass_->setValue(resultClassId_);
    exam_->setItems(exams_);
    exam_->setValue(examId_);
    month_->setItems(months_);
    month_->setValue(examHeldId_);

    for (Kind kind : {Kind::Student, Kind::Employee, Kind::Result})
        showCard(kind);
}

// Redraws one card from its stored file, answer and refusal and tells the editor whether it may
// save. It touches no drop-down, so a change to a list needs showChoices().
void UploadDataScreen::showCard(Kind kind)
{
    Card& c = card(kind);
    c.fileButton->setText(c.file ? c.file->name : QStringLiteral("Choose the Excel sheet"));
    // The test lets a card be drawn before makeEditor() has given it an editor.
    if (c.editor)
        c.editor->setCanSave(isReady(kind));
    c.resultLabel->setText(c.result.value_or(QString()));
    c.resultLabel->setVisible(c.result.has_value());
    c.failureLabel->setText(c.failure.value_or(QString()));
    c.failureLabel->setVisible(c.failure.has_value());
}

// Reads the lists for all three cards. The read returns a function that applies the results, so
// the screen's fields change in one step after the last reply.
QCoro::Task<void> UploadDataScreen::load()
{
    const QPointer<UploadDataScreen> self(this);
    const PageApi api = api_;
    // Failed, the drop-downs stay empty, so no upload can become ready.
    const ChoiceFailure::Read read = [self, api]() -> QCoro::Task<std::function<void()>> {
        if (!api)
            throw ClientError("the screen is not inside a shell");
        // The lambda's captured copy is const, so a local one is made; it lives in the coroutine's
        // frame through all the waits below.
        AdminApi local = *api;
        // The three requests run one after another, and a failure in any of them skips the
        // co_return, so lists from a half-finished read are never applied.
        const JsonRows campusRows = co_await local.settings().settingsCampuses();
        ClassLookups lookups = co_await local.students().classLookups();
        const QString examsPath = QStringLiteral("exams");
        const Json examReply = co_await local.getMap(examsPath);
        const JsonRows examRows = rowsOf(examReply, "exams");
        co_return [self, campusRows, lookups, examRows] {
            if (!self)
                return;
            self->campuses_ = uploadOptions(campusRows);
            self->lookups_ = lookups;
            self->exams_ = uploadOptions(examRows);
            // All three cards start on the first campus in the server's order: ids 3 and 5
            // preselect 3 everywhere. An empty list leaves the campus unset, and then no card can
            // become ready.
            const std::optional<qint64> firstCampus =
                self->campuses_.isEmpty() ? std::nullopt : std::optional<qint64>(self->campuses_.first().first);
            self->studentCampusId_ = firstCampus;
            self->employeeCampusId_ = firstCampus;
            self->resultCampusId_ = firstCampus;
            // Without a current session none is preselected, and the student card isn't ready
            // until the user picks one.
            self->sessionId_ = self->lookups_.currentSessionId ? std::optional<qint64>(*self->lookups_.currentSessionId)
                                                               : std::nullopt;
            self->showChoices();
            // The campus and session chosen for the user are where each card starts from, not
            // edits of the user's.
            for (Kind kind : {Kind::Student, Kind::Employee, Kind::Result})
                self->card(kind).editor->edits()->settle();
        };
    };
    const QString prefix;
    // The read and the prefix are locals of this coroutine, so both stay alive until the wait is
    // over.
    co_await listsFailure_->load(read, prefix);
}

// Replaces the months of the result card for the exam and campus now chosen. The callers have
// already reset examHeldId_, so the card can't be ready before a month is picked from the new
// list.
QCoro::Task<void> UploadDataScreen::loadMonths()
{
    // The months shown belong to the exam and campus before: none is offered until the new
    // ones come, so the marks cannot go into a month of the other exam.
    months_.clear();
    showChoices();
    // Months need both an exam and a campus. With either missing no request goes out and the list
    // stays empty; dropLoad() is called so that the failure box has no earlier read to follow.
    if (!examId_ || !resultCampusId_ || !api_) {
        monthsFailure_->dropLoad();
        co_return;
    }
    const QPointer<UploadDataScreen> self(this);
    const AdminApi api = *api_;
    // Taken by value, so this read keeps asking for the pair it began with even if the user picks
    // another exam or campus meanwhile.
    const qint64 exam = *examId_;
    const qint64 campus = *resultCampusId_;
    const ChoiceFailure::Read read = [self, api, exam, campus]() -> QCoro::Task<std::function<void()>> {
        AdminApi own = api;
        // Exam 12 at campus 3 is asked for as examId "12" and campusId "3".
        const std::optional<QueryMap> query =
            QueryMap{{"examId", QString::number(exam)}, {"campusId", QString::number(campus)}};
        const QString path = QStringLiteral("exams/held-months");
        const Json reply = co_await own.getMap(path, query);
        // The rows are taken from "items" when the reply has that key, otherwise from "months".
        // Their ids become examHeldId_ when picked, which is what the import sends in place of the
        // exam's own id.
        PickDropdown::Items months = uploadOptions(rowsOf(reply, reply.contains("items") ? "items" : "months"));
        co_return [self, months] {
            if (!self)
                return;
            self->months_ = months;
            self->showChoices();
        };
    };
    const QString prefix = QStringLiteral("The months could not be loaded. ");
    co_await monthsFailure_->load(read, prefix);
}

QCoro::Task<void> UploadDataScreen::pickFile(Kind kind)
{
    QPointer<UploadDataScreen> self(this);
    const std::optional<PickedFile> file = co_await pickSheet(this);
    // A cancelled choice leaves the sheet chosen before in place. The screen is checked first, as
    // it may have closed while the dialog was open.
    if (!self || !file)
        co_return;
    card(kind).file = file;
    showCard(kind);
}

// Sends the sheet with the criteria the editor gathered and returns the server's answer for the
// card. The ids come from `sent` and not from the fields, so the request matches what was gathered
// even if a drop-down changes afterwards.
QCoro::Task<QString> UploadDataScreen::upload(Kind kind, Json sent)
{
    if (!api_ || !card(kind).file)
        throw ApiException(kGenericFailure);
    // The file and the api are copied into the coroutine's frame. After the first wait nothing of
    // the screen is used, so a new choice of sheet or a closed screen doesn't disturb an upload
    // under way.
    const PickedFile file = *card(kind).file;
    AdminApi api = *api_;
    // Reads an id back from the body; null or a value that isn't a whole number gives none. From
    // campusId 3 and classId null come the campus 3 and no class.
    const auto id = [&sent](const char* key) -> std::optional<qint64> {
        const Json& value = member(sent, key);
        return value.is_number_integer() ? std::optional<qint64>(value.get<qint64>()) : std::nullopt;
    };
    if (kind == Kind::Student) {
        const qint64 campus = id("campusId").value_or(0);
        const qint64 session = id("sessionId").value_or(0);
        // Class and section stay optional all the way to the import, where the other ids fall back
        // to 0: a missing class means the sheet decides, and a 0 would lose that meaning.
        const std::optional<qint64> classId = id("classId");
        const std::optional<qint64> sectionId = id("sectionId");
        StudentsApi studentsApi = api.students();
        co_return co_await studentsApi.importStudents(file.bytes, file.name, campus, classId, sectionId, session);
    }
    if (kind == Kind::Employee) {
        const qint64 campus = id("campusId").value_or(0);
        SettingsApi settings = api.settings();
        co_return co_await settings.importEmployees(file.bytes, file.name, campus);
    }
    // Whatever is neither students nor employees is sent as results, so a new Kind needs its own
    // branch above this.
    const qint64 campus = id("campusId").value_or(0);
    const qint64 classId = id("classId").value_or(0);
    const qint64 held = id("examHeldId").value_or(0);
    SettingsApi settings = api.settings();
    // Campus, class and month are all plain qint64, so swapping two of them would still compile;
    // the order here has to match importResults().
    co_return co_await settings.importResults(file.bytes, file.name, campus, classId, held);
}

// Fetches the sample sheet of a card and offers it for saving. It handles its own failures because
// it is started detached, with no caller waiting for them.
QCoro::Task<void> UploadDataScreen::sample(Kind kind)
{
    if (!api_)
        co_return;
    AdminApi api = *api_;
    QPointer<UploadDataScreen> self(this);
    const QString name = uploadSampleName(kind);
    try {
        std::optional<QByteArray> bytes;
        if (kind == Kind::Student) {
            StudentsApi studentsApi = api.students();
            bytes = co_await studentsApi.importSample();
        } else if (kind == Kind::Employee) {
            SettingsApi settings = api.settings();
            bytes = co_await settings.employeeSample();
        } else {
            SettingsApi settings = api.settings();
            bytes = co_await settings.resultSample();
        }
        // A server without this sample: nothing to offer.
        if (!self || !bytes)
            co_return;
        const QByteArray content = *bytes;
        // Inside the try as well, so an exception from saving is shown in the same way as one from
        // the download.
        co_await FileDialogs::current().saveFile(this, name, content);
    } catch (const std::exception& e) {
        // The failure may arrive after the screen has closed, and then there is nothing left to
        // show it on.
        if (self)
            showSnack(this, failureText(e), true);
    }
}

}  // namespace zorvane
