#include "features/admin/homework/homework_page_screen.h"

#include "core/endpoints/academics_api.h"
#include "core/http/errors.h"
#include "core/models/json_values.h"
#include "core/support/async.h"
#include "shared/admin_ui/action_buttons.h"
#include "shared/admin_ui/field_refusals.h"
#include "features/admin/homework/homework_record.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/flow_layout.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_delete.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/save_merge.h"
#include "shared/admin_ui/unsaved_edits.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/table_cells.h"
#include "shared/admin_ui/outside_text.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <coroutine>
#include <memory>

namespace zorvane {

namespace {

constexpr double kHomeworkDateWidth = 200;
constexpr int kHomeworkDescriptionWidth = 260;
constexpr int kHomeworkDescriptionLines = 2;

const QString kHomeworkNoList = QStringLiteral("Choose the class and subject to see the homework.");
const QString kHomeworkNone = QStringLiteral("No record found.");
const QString kHomeworkAttach = QStringLiteral("Attach Document");

// A day of a homework row; none when missing or not a date.
std::optional<QDate> homeworkDay(const Json& row, const char* key)
{
    return writtenDay(member(row, key));
}

QString homeworkDayText(const Json& row, const char* key)
{
    const std::optional<QDate> day = homeworkDay(row, key);
    return day ? dmy(*day) : QString();
}

// A homework's task in its cell: the column shows it on two lines, cut as it is drawn (see
// makeList); it is read, and shown where the pointer rests, whole.
TableCell homeworkDescriptionCell(const QString& text)
{
    TableCell cell(text);
    cell.tip = text;
    return cell;
}

QLabel* homeworkDangerText(const QString& name)
{
    auto* label = new QLabel;
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    setTextColor(label, ColorRole::DangerFg);
    label->hide();
    return label;
}

}  // namespace

HomeworkPageScreen::HomeworkPageScreen(QWidget* parent)
    : QWidget(parent), date_(FieldClock::today()), due_(FieldClock::today()),
      list_(std::make_shared<RecordListHandle>())
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    page_ = new SectionPage(QStringLiteral("Create Homework"));
    column->addWidget(page_);

    auto* criteria = new QWidget;
    criteriaBox_ = new QVBoxLayout(criteria);
    criteriaBox_->setContentsMargins(0, 0, 0, 0);
    page_->addChild(new SectionCard(QStringLiteral("Select Criteria"), criteria));

    auto* form = new QWidget;
    auto* formColumn = new QVBoxLayout(form);
    formColumn->setContentsMargins(0, 0, 0, 0);
    auto* line = new QWidget;
    auto* flow = new FlowLayout(line, int(FormGrid::kSpacing), int(FormGrid::kSpacing));
    flow->setLineAlignment(Qt::AlignVCenter);  // "Attach Document" level with the dates beside it
    dateBox_ = new DateBox(QStringLiteral("Homework Date"), kHomeworkDateWidth);
    connect(dateBox_, &DateBox::changed, this, [this](QDate day) {
        date_ = day;
        dateBox_->setValue(day);
    });
    flow->addWidget(dateBox_);
    dueBox_ = new DateBox(QStringLiteral("Submission Date"), kHomeworkDateWidth);
    connect(dueBox_, &DateBox::changed, this, [this](QDate day) {
        due_ = day;
        dueBox_->setValue(day);
    });
    flow->addWidget(dueBox_);
    attach_ = actionButton(kHomeworkAttach, QStringLiteral("attach_file"), ButtonKind::Outlined);
    attach_->setObjectName(QStringLiteral("attach"));
    connect(attach_, &QPushButton::clicked, this, [this] { runDetached(pick()); });
    flow->addWidget(attach_);
    remove_ = kit::pagerButton(QStringLiteral("close"), QStringLiteral("Remove"), line);
    connect(remove_, &QToolButton::clicked, this, [this] {
        attachment_.reset();
        showForm();
    });
    flow->addWidget(remove_);
    formColumn->addWidget(line);
    dueError_ = homeworkDangerText(QStringLiteral("dueDateError"));
    formColumn->addWidget(dueError_);
    description_ = new AppTextField(QStringLiteral("Description"), 5);
    description_->setObjectName(QStringLiteral("description"));
    description_->textEdit()->setAccessibleName(QStringLiteral("Description"));
    formColumn->addWidget(description_);
    failureLabel_ = homeworkDangerText(QStringLiteral("failure"));
    formColumn->addWidget(failureLabel_);

    cancel_ = actionButton(QStringLiteral("Cancel"), QString(), ButtonKind::Text);
    connect(cancel_, &QPushButton::clicked, this, [this] { reset(); });
    save_ = filledSaveButton(QStringLiteral("Create"));
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    formCard_ = new SectionCard(QStringLiteral("Create Homework"), form, actionRow({cancel_, save_}));
    page_->addChild(formCard_);

    page_->addChild(new SectionCard(QStringLiteral("Homework List"), makeList()));
    showForm();
    startEditor();
}

// The list of the class-section's homework in the subject: it waits for both to be chosen.
RecordList* HomeworkPageScreen::makeList()
{
    const QPointer<HomeworkPageScreen> self(this);
    RecordList::Options options;
    options.controller = list_;
    options.searchable = false;
    options.paged = false;
    options.waitText = kHomeworkNoList;
    options.emptyText = kHomeworkNone;
    // Choosing a subject is not a search: the list comes without a word on what it found.
    options.foundText = [](std::int64_t) { return QString(); };
    options.headers = {QStringLiteral("Campus"),         QStringLiteral("Class"),
                       QStringLiteral("Subject"),        QStringLiteral("HomeworkDate"),
                       QStringLiteral("SubmissionDate"), QStringLiteral("Description"),
                       QStringLiteral("Action")};
    const auto key = listKey_;
    options.loader = RecordList::wholeList([self, key]() -> QCoro::Task<JsonRows> {
        const std::optional<ListKey> listed = *key;
        if (!listed)
            co_return JsonRows{};
        PageApi api = self ? self->api_ : PageApi();
        co_return rowsOf(co_await apiIn(api).academics().homeworkList(listed->first, listed->second));
    });
    options.rowBuilder = [self](const Json& row, int) -> std::vector<TableCell> {
        // The row is kept once for both of its actions: a school's thousands of homework are
        // not copied twice over.
        const auto kept = std::make_shared<const Json>(row);
        TableCell actions = TableCell::editDelete(
            self,
            [self, kept] {
                if (self)
                    self->startEdit(*kept);
            },
            [self, kept] {
                if (self)
                    runDetached(self->deleteHomework(*kept));
            });
        return {asText(member(row, "campusName")), asText(member(row, "className")), asText(member(row, "subject")),
                homeworkDayText(row, "date"), homeworkDayText(row, "dueDate"),
                homeworkDescriptionCell(asText(member(row, "description"))),
                actions};
    };
    auto* list = new RecordList(std::move(options));
    list->setObjectName(QStringLiteral("homeworkList"));
    list->table()->setWrapWidth(5, kHomeworkDescriptionWidth, kHomeworkDescriptionLines);
    return list;
}

std::optional<JsonRows> HomeworkPageScreen::list() const
{
    const RecordList* shown = list_->grid();
    return shown ? shown->rows() : std::nullopt;
}

Json HomeworkPageScreen::values() const
{
    return homeworkValues(date_, due_, description_->text());
}

Json HomeworkPageScreen::body() const
{
    return homeworkBody(criteria_.classSectionId.value_or(0), criteria_.subjectId.value_or(0), values());
}

RecordEditorOptions HomeworkPageScreen::editorOptions()
{
    const QPointer<HomeworkPageScreen> self(this);
    RecordEditorOptions options;
    // The class-section and subject go with the values, so that a homework another user filed
    // under another subject stays there unless this user chose another.
    options.body = [self] { return self ? self->body() : Json::object(); };
    // What was typed or picked and not saved asks before the page is left, blanks and all; the
    // criteria chosen are no typed work.
    options.unsaved = [self] {
        if (!self)
            return Json::object();
        return Json{{"values", self->values()},
                    {"id", self->editingId_.value_or(0)},
                    {"description", self->description_->text().toStdString()},
                    {"attachment", self->attachment_ ? self->attachment_->name.toStdString() : std::string()}};
    };
    // Someone may have changed the homework since it was opened here: it is read again by its
    // id (under the subject it was listed under, else under the other subjects of its class),
    // and what this user left alone goes back as the server holds it now, its subject too. A
    // homework none of them lists is said gone and nothing is sent. A new one has nothing to
    // merge with.
    options.reread = [self]() -> QCoro::Task<Json> {
        const std::shared_ptr<SaveWork> work = self ? self->work_ : std::make_shared<SaveWork>();
        if (!work->editing)
            co_return work->values;
        PageApi api = self ? self->api_ : PageApi();
        co_return co_await currentHomework(apiIn(api), work->opened, *work->editing);
    };
    options.showErrors = [self](const FieldErrors& errors) {
        if (!self)
            return;
        self->fieldErrors_ = errors;
        self->failure_.reset();
        self->showErrors();
    };
    options.send = [self](Json values) -> QCoro::Task<QString> {
        const std::shared_ptr<SaveWork> work = self ? self->work_ : std::make_shared<SaveWork>();
        PageApi api = self ? self->api_ : PageApi();
        // The class-section and subject as merged: where the homework is filed.
        const Json body =
            homeworkBody(asInt(member(values, "classSectionId")), asInt(member(values, "subjectId")), values);
        work->target.classSectionId = asInt(member(body, "classSectionId"));
        work->target.subjectId = asInt(member(body, "subjectId"));
        qint64 id = 0;
        if (work->editing) {
            id = *work->editing;
            co_await apiIn(api).academics().editHomework(id, body);
        } else {
            const Json answer = co_await apiIn(api).academics().addHomework(body);
            id = asInt(member(answer, "id"));
            work->created = id;
        }
        co_return QString();
    };
    // The document goes after the homework, under its id, in a request of its own.
    auto sending = std::make_shared<std::shared_ptr<SaveWork>>();
    options.fileChosen = [self, sending] {
        *sending = self ? self->work_ : std::make_shared<SaveWork>();
        return (*sending)->attachment.has_value();
    };
    options.sendFile = [self, sending](Json) -> QCoro::Task<void> {
        const std::shared_ptr<SaveWork> work = *sending;
        const std::optional<qint64> id = work->editing ? work->editing : work->created;
        if (!work->attachment || !id)
            co_return;
        PageApi api = self ? self->api_ : PageApi();
        QByteArray bytes = work->attachment->bytes;
        QString name = work->attachment->name;
        co_await apiIn(api).academics().attachHomework(*id, std::move(bytes), std::move(name));
    };
    options.savedMessage = QStringLiteral("success");
    options.reloadAfterSave = false;
    options.texts = homeworkConflictTexts();
    // Every refusal shows on the form while it is there; after the page has gone, on the window.
    options.onRefusal = [self](const QString& message, const FieldErrors& errors) {
        if (self)
            self->showRefusal(message, errors);
    };
    // A homework stands in the list of its class and subject, where equal ones may stand; one
    // found booked without its document is edited from then on, so that the document goes to it.
    options.readBack.rows = [self](Json) -> QCoro::Task<JsonRows> {
        const std::shared_ptr<SaveWork> work = self ? self->work_ : std::make_shared<SaveWork>();
        PageApi api = self ? self->api_ : PageApi();
        if (work->target.classSectionId <= 0 || work->target.subjectId <= 0)
            throw ApiException(kNothingReadAgain);
        co_return rowsOf(co_await apiIn(api).academics().homeworkList(work->target.classSectionId, work->target.subjectId));
    };
    options.readBack.repeats = true;
    options.readBack.shows = list_;
    options.foundRecord = [self](const Json& row) {
        if (!self)
            return;
        const qint64 id = asInt(member(row, "id"));
        self->work_->created = id;
        self->editingId_ = id;
        self->opened_ = self->work_->target;
        self->showForm();
    };
    options.notSavedMessage = QStringLiteral("The homework was not saved.");
    return options;
}

void HomeworkPageScreen::showRefusal(const QString& message, const FieldErrors& errors)
{
    const std::shared_ptr<SaveWork> work = work_;
    // A homework created before the upload failed is edited from now on, so that
    // pressing the button again attaches the document to it instead of a second one.
    if (work->created) {
        editingId_ = *work->created;
        opened_ = work->target;
        editor_->startAgain();
    }
    if (!errors.isEmpty()) {
        const PlacedFieldErrors placed =
            placeFieldErrors(errors, {QStringLiteral("description"), QStringLiteral("dueDate")}, message);
        fieldErrors_ = placed.placed;
        if (!placed.unplaced.isEmpty())
            failure_ = placed.unplaced;
    } else {
        failure_ = message;
    }
    showForm();
}

void HomeworkPageScreen::startEditor()
{
    // Nothing to load: the form starts empty, and the sign never shows.
    auto* sign = new LoadSign({}, this);
    sign->hide();
    editor_ = new RecordEditor(this, nullptr, sign, editorOptions());
    editor_->setSaveButton(save_, false);
    connect(editor_, &RecordEditor::saved, this, [this] {
        reset();
        runDetached(list_->reload());
    });
}

void HomeworkPageScreen::start()
{
    if (!api_)
        return;
    CriteriaPicker::Options options;
    options.showClass = true;
    options.showSection = true;
    options.showSubject = true;
    picker_ = new CriteriaPicker(*api_, campusesOf(this), criteria_, [this] { criteriaChanged(); }, options);
    criteriaBox_->addWidget(picker_);
}

// Another class-section or subject: the rows of the one before give way to the loading sign at
// once; the same again reads its list again, its rows staying until the answer comes.
void HomeworkPageScreen::criteriaChanged()
{
    RecordList* list = list_->grid();
    if (!list)
        return;
    const Criteria chosen = criteria_;
    if (!chosen.classSectionId || !chosen.subjectId) {
        listKey_->reset();
        list->waitAgain();
        return;
    }
    const ListKey key{*chosen.classSectionId, *chosen.subjectId};
    if (*listKey_ == key && !list->waiting()) {
        runDetached(list->load());
        return;
    }
    *listKey_ = key;
    runDetached(list->startOver());
}

void HomeworkPageScreen::showForm()
{
    const bool editing = editingId_.has_value();
    const QString title = editing ? QStringLiteral("Edit Homework") : QStringLiteral("Create Homework");
    page_->header()->setTitle(title);
    formCard_->titleLabel()->setText(title);
    cancel_->setVisible(editing);
    save_->setText(editing ? QStringLiteral("Update") : QStringLiteral("Create"));
    dateBox_->setValue(date_);
    dueBox_->setValue(due_);
    setButtonText(attach_, attachment_ ? attachment_->name : kHomeworkAttach);
    remove_->setVisible(attachment_.has_value());
    showErrors();
}

void HomeworkPageScreen::showErrors()
{
    const QString due = fieldErrorFor(fieldErrors_, QStringLiteral("dueDate"));
    dueError_->setText(due);
    dueError_->setVisible(!due.isEmpty());
    showErrorOf(description_, fieldErrors_, QStringLiteral("description"));
    failureLabel_->setText(failure_.value_or(QString()));
    failureLabel_->setVisible(failure_.has_value());
}

void HomeworkPageScreen::startEdit(const Json& row)
{
    editingId_ = asInt(member(row, "id"));
    // The list on screen is the one the criteria chose.
    const std::optional<ListKey> listed = *listKey_;
    opened_ = HomeworkPlace{.classSectionId = listed ? listed->first : 0,
                            .subjectId = listed ? listed->second : 0,
                            .classId = criteria_.classId.value_or(0),
                            .campusId = criteria_.campusId.value_or(0)};
    date_ = homeworkDay(row, "date").value_or(FieldClock::today());
    due_ = homeworkDay(row, "dueDate").value_or(FieldClock::today());
    description_->setText(asText(member(row, "description")));
    attachment_.reset();
    showForm();
    editor_->startAgain();
}

void HomeworkPageScreen::reset()
{
    editingId_.reset();
    attachment_.reset();
    description_->setText(QString());
    fieldErrors_.clear();
    date_ = FieldClock::today();
    due_ = FieldClock::today();
    showForm();
    editor_->startAgain();
}

QCoro::Task<void> HomeworkPageScreen::pick()
{
    QPointer<HomeworkPageScreen> self(this);
    std::optional<PickedFile> picked;
    std::optional<QString> failure;
    try {
        picked = co_await FileDialogs::current().openFile(this, FileFilter::anyFile());
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!self)
        co_return;
    if (failure) {
        failure_ = failure;
        showErrors();
        co_return;
    }
    if (!picked)
        co_return;
    attachment_ = std::move(picked);
    showForm();
}

void HomeworkPageScreen::save()
{
    if (editor_->isBusy())
        return;
    const Criteria chosen = criteria_;
    if (!chosen.classSectionId || !chosen.subjectId) {
        showSnack(this, QStringLiteral("Choose the campus, class, section and subject."), true);
        return;
    }
    FieldErrors refused;
    if (description_->text().trimmed().isEmpty())
        refused.append({QStringLiteral("description"), Validators::kRequired});
    if (due_ < date_)
        refused.append({QStringLiteral("dueDate"), QStringLiteral("The due date cannot be before the homework date.")});
    if (!refused.isEmpty()) {
        fieldErrors_ = refused;
        showErrors();
        return;
    }
    // Taken now: the save goes where the form was shown, whatever is chosen meanwhile.
    auto work = std::make_shared<SaveWork>();
    work->editing = editingId_;
    work->opened = opened_;
    work->target = HomeworkPlace{.classSectionId = *chosen.classSectionId,
                                 .subjectId = *chosen.subjectId,
                                 .classId = chosen.classId.value_or(0),
                                 .campusId = chosen.campusId.value_or(0)};
    work->values = body();
    work->attachment = attachment_;
    work_ = work;
    editor_->press();
}

QCoro::Task<void> HomeworkPageScreen::deleteHomework(Json row)
{
    QPointer<HomeworkPageScreen> self(this);
    const qint64 id = asInt(member(row, "id"));
    const PageApi api = api_;
    ServerAction action = [api, id]() -> QCoro::Task<void> {
        PageApi local = api;
        co_await apiIn(local).academics().deleteHomework(id);
    };
    const std::optional<QString> done = QStringLiteral("delete");
    const bool deleted = co_await deleteAfterAsking(this, {.record = QStringLiteral("Delete this homework?"),
                                                           .question = QStringLiteral("Delete"),
                                                           .send = action,
                                                           .done = done,
                                                           .listed = {list_, id}});
    if (!deleted || !self)
        co_return;
    if (editingId_ == id)
        reset();
    co_await list_->reload();
}

}  // namespace zorvane
