/*
 * Lists the homework of one class-section and subject for one date, and lets a listed homework be
 * corrected in a dialog or deleted. A press of Search runs search(), which takes the criteria and
 * date as they stand, asks the server and leaves the answer for showRows() to draw. The buttons
 * built into each row start edit() or deleteHomework(), and both run search() again after a
 * change. The dialog keeps its dates in members of its own and leaves the save to a record editor,
 * which works through the callbacks set up in editorOptions(). Work that waits holds copies and a
 * QPointer, because its widget may be gone when the wait ends.
 */
#include "features/admin/homework/homework_evaluate_screen.h"

#include "core/endpoints/academics_api.h"
#include "core/models/json_values.h"
#include "shared/admin_ui/action_buttons.h"
#include "shared/admin_ui/field_refusals.h"
#include "features/admin/homework/homework_record.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/flow_layout.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_delete.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/snack.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

namespace {

constexpr double kEvaluateDateWidth = 200;
constexpr int kEvaluateDialogWidth = 480;

// The table is built with the first text; showRows() puts the second in its place once rows have
// been received, so an empty table tells whether a search has been answered yet.
const QString kEvaluateBeforeSearch = QStringLiteral("Choose the criteria and press Search.");
const QString kEvaluateNone = QStringLiteral("No record found.");

// None when the field holds no readable day. The callers choose what stands in for it: today in
// the dialog, an empty cell in the table.
std::optional<QDate> evaluateDay(const Json& row, const char* key)
{
    return writtenDay(member(row, key));
}

QString evaluateDayText(const Json& row, const char* key)
{
    const std::optional<QDate> day = evaluateDay(row, key);
    return day ? dmy(*day) : QString();
}

}  // namespace

// The dates are read from homework_, not from the parameter, which has been moved from by then.
// This relies on homework_ being declared before date_ and due_ in the class, since members are
// initialised in that order.
EditHomeworkDialog::EditHomeworkDialog(AdminApi api, Json homework, HomeworkPlace place, QWidget* parent)
    : RecordDialog(parent), api_(std::move(api)), homework_(std::move(homework)), place_(place),
      date_(evaluateDay(homework_, "date").value_or(FieldClock::today())),
      due_(evaluateDay(homework_, "dueDate").value_or(FieldClock::today()))
{
    setObjectName(QStringLiteral("EditHomeworkDialog"));
    setWindowTitle(QStringLiteral("Edit"));
    setModal(true);
    auto* column = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Edit"), this);
    title->setTextFormat(Qt::PlainText);
    setTextStyle(title, TextRole::TitleLarge);
    column->addWidget(title);

    // Made without a parent; the scroll area takes ownership of it in setWidget().
    auto* content = new QWidget;
    const int width = dialogContentWidth(parent, kEvaluateDialogWidth);
    content->setFixedWidth(width);
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(0, 0, 0, 0);
    body->addWidget(dateRow());
    description_ = new AppTextField(QStringLiteral("Description"), 5);
    description_->setObjectName(QStringLiteral("description"));
    description_->textEdit()->setAccessibleName(QStringLiteral("Description"));
    description_->setText(asText(member(homework_, "description")));
    body->addWidget(description_);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    scroll->setMinimumWidth(width);
    column->addWidget(scroll, 1);

    cancel_ = actionButton(QStringLiteral("Cancel"), QString(), ButtonKind::Text, this);
    update_ = actionButton(QStringLiteral("Update"), QString(), ButtonKind::Filled, this);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    column->addWidget(actionRow({cancel_, update_}));

    // The fields are filled from the row handed in, so there is nothing to load and the sign stays
    // hidden.
    auto* sign = new LoadSign({}, this);
    sign->hide();
    // The editor comes after the fields and buttons: its callbacks read description_ and the
    // dates, and it takes update_ as its save button.
    editor_ = new RecordEditor(this, nullptr, sign, editorOptions(parent));
    editor_->setSaveButton(update_);
    setEditor(editor_);
}

QWidget* EditHomeworkDialog::dateRow()
{
    auto* dates = new QWidget;
    auto* flow = new FlowLayout(dates, int(FormGrid::kSpacing), int(FormGrid::kSpacing));
    dateBox_ = new DateBox(QStringLiteral("Homework Date"), kEvaluateDateWidth);
    dateBox_->setValue(date_);
    // values() reads date_ and not the box, so the picked day is kept here first and then written
    // to the box, which keeps the two alike. The submission date below works the same way.
    connect(dateBox_, &DateBox::changed, this, [this](QDate day) {
        date_ = day;
        dateBox_->setValue(day);
    });
    flow->addWidget(dateBox_);
    dueBox_ = new DateBox(QStringLiteral("Submission Date"), kEvaluateDateWidth);
    dueBox_->setValue(due_);
    connect(dueBox_, &DateBox::changed, this, [this](QDate day) {
        due_ = day;
        dueBox_->setValue(day);
    });
    flow->addWidget(dueBox_);
    return dates;
}

// A save may outlast the dialog, so the callbacks capture a QPointer, tested before each use, and
// their own copies of the id, the place and the client.
RecordEditorOptions EditHomeworkDialog::editorOptions(QWidget* saysOn)
{
    const QPointer<EditHomeworkDialog> self(this);
    const qint64 id = asInt(member(homework_, "id"));
    const HomeworkPlace place = place_;
    const AdminApi client = api_;
    RecordEditorOptions options;
    options.body = [self] { return self ? self->values() : Json::object(); };
    // The text exactly as it stands in the field, blanks included, whereas values() carries it
    // trimmed.
    options.typed = [self] { return self ? Json(self->description_->text().toStdString()) : Json(); };
    // Someone may have changed the homework since the list was read: it is read again by its id
    // (under its subject, else the other subjects of its class), and what this user left alone
    // goes back as the server holds it now, its subject too. A homework none of them lists is
    // said gone and nothing is sent.
    // A homework whose row does not say where it is listed cannot be read again: it goes as it
    // stands.
    if (place.classSectionId > 0 && place.subjectId > 0) {
        options.reread = [client, place, id]() -> QCoro::Task<Json> {
            co_return co_await currentHomework(client, place, id);
        };
    }
    // Only the text is checked here. A text of three spaces trims to nothing and is refused as
    // required, before anything is sent.
    options.check = [self] {
        FieldErrors refused;
        if (self && self->description_->text().trimmed().isEmpty())
            refused.append({QStringLiteral("description"), Validators::kRequired});
        return refused;
    };
    // Every refusal shows under the task text while the dialog is there.
    options.onRefusal = [self](const QString& message, const FieldErrors& errors) {
        if (!self)
            return;
        // The message meant for the description wins over the general one. If the errors name only
        // dueDate, nothing is found for the description and the general message is shown there
        // instead.
        const QString under = fieldErrorFor(errors, QStringLiteral("description"));
        self->description_->setErrorText(under.isEmpty() ? message : under);
    };
    options.showErrors = [self](const FieldErrors& errors) {
        if (self)
            showErrorOf(self->description_, errors, QStringLiteral("description"));
    };
    // The class-section and subject come from the values handed in, not from place: after the read
    // before the save they may name another subject, and the homework must stay filed there.
    options.send = [client, id](Json values) -> QCoro::Task<QString> {
        const Json body =
            homeworkBody(asInt(member(values, "classSectionId")), asInt(member(values, "subjectId")), values);
        // A captured value is const inside the lambda, so the call goes through a copy, which
        // lives in the coroutine until the answer comes.
        AdminApi copy = client;
        co_await copy.academics().editHomework(id, body);
        co_return QString();
    };
    options.savedMessage = QString();
    // The list belongs to the screen behind, and edit() reads it again once the dialog is done.
    options.reloadAfterSave = false;
    options.texts = homeworkConflictTexts();
    // After an answer that was lost the homework is read again where it now stands (the kit's
    // check, through the read before a save): when what the save changed reads as sent the
    // dialog ends as saved; as before it, what was typed stays for the user to save.
    options.notSavedMessage = QStringLiteral("The homework was not changed.");
    // The outcome of a save whose dialog has closed shows on the page behind it.
    options.saysOn = saysOn;
    return options;
}

Json EditHomeworkDialog::values() const
{
    return homeworkBody(place_.classSectionId, place_.subjectId, homeworkValues(date_, due_, description_->text()));
}

HomeworkEvaluateScreen::HomeworkEvaluateScreen(QWidget* parent) : QWidget(parent), date_(FieldClock::today())
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Homework Evaluate"));
    column->addWidget(page);

    auto* form = new QWidget;
    auto* grid = new FormGrid(form);
    // Stays empty until start() adds the picker, which needs the API.
    auto* pickerBox = new QWidget;
    criteriaBox_ = new QVBoxLayout(pickerBox);
    criteriaBox_->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(pickerBox, FormSpan::Full);
    dateBox_ = new DateBox(QStringLiteral("Date"), kEvaluateDateWidth);
    dateBox_->setValue(date_);
    // A new date leaves the table alone; it counts from the next search.
    connect(dateBox_, &DateBox::changed, this, [this](QDate day) {
        date_ = day;
        dateBox_->setValue(day);
    });
    grid->addWidget(dateBox_);
    searchButton_ = new SearchButton(QStringLiteral("Search"), [this] {
        // Set before search() starts, because search() takes the flag and clears it as its first
        // step.
        sayCount_ = true;
        runDetached(search());
    });
    page->addChild(new SectionCard(QStringLiteral("Select Criteria"), form, searchButton_));

    failureLabel_ = new QLabel;
    failureLabel_->setObjectName(QStringLiteral("loadFailure"));
    // Plain text, so that markup in a failure's message is shown as written.
    failureLabel_->setTextFormat(Qt::PlainText);
    failureLabel_->setWordWrap(true);
    setTextColor(failureLabel_, ColorRole::DangerFg);
    failureLabel_->hide();
    page->addChild(failureLabel_);

    // The order of these headings must match the order of the cells that showRows() puts in each
    // line.
    table_ = new GridTable({QStringLiteral("Campus"), QStringLiteral("Class"), QStringLiteral("Subject"),
                            QStringLiteral("HomeworkDate"), QStringLiteral("SubmissionDate"), QStringLiteral("Action")},
                           kEvaluateBeforeSearch);
    page->addChild(new SectionCard(QStringLiteral("Homework"), table_));
}

// Does nothing without an API. Each call that gets past this check adds another picker, so it
// should run once.
void HomeworkEvaluateScreen::start()
{
    if (!api_)
        return;
    CriteriaPicker::Options options;
    options.showClass = true;
    options.showSection = true;
    options.showSubject = true;
    // A change of the criteria only redraws: the rows stay until the next search.
    picker_ = new CriteriaPicker(*api_, campusesOf(this), criteria_, [] {}, options);
    criteriaBox_->addWidget(picker_);
}

void HomeworkEvaluateScreen::setLoading(bool loading)
{
    loading_ = loading;
    searchButton_->setBusy(loading);
}

// Draws the failure and the rows independently. After a failed search the rows of the last good
// one stay under the message; before any good one rows_ is unset and the table keeps its first
// text. An empty rows_ is an answer too, and shows that nothing was found.
void HomeworkEvaluateScreen::showRows()
{
    failureLabel_->setText(failure_.value_or(QString()));
    failureLabel_->setVisible(failure_.has_value());
    if (!rows_)
        return;
    table_->setEmptyText(kEvaluateNone);
    const QPointer<HomeworkEvaluateScreen> self(this);
    std::vector<GridTable::Row> lines;
    for (const Json& row : *rows_) {
        // Each action keeps its own copy of the row, so it still has its homework after rows_ has
        // been replaced.
        TableCell actions = TableCell::editDelete(self,
            [self, row] { runDetached(self->edit(row)); },
            [self, row] { runDetached(self->deleteHomework(row)); });
        lines.push_back({asText(member(row, "campusName")), asText(member(row, "className")),
                         asText(member(row, "subject")), evaluateDayText(row, "date"), evaluateDayText(row, "dueDate"),
                         actions});
    }
    table_->setRows(std::move(lines));
}

QCoro::Task<void> HomeworkEvaluateScreen::search()
{
    // Only a press of Search says what it found, not a reload after a save.
    const bool sayCount = std::exchange(sayCount_, false);
    const Criteria chosen = criteria_;
    // The flag has already been taken above, so a press refused here does not make a later reload
    // announce its count.
    if (!chosen.classSectionId || !chosen.subjectId) {
        showSnack(this, QStringLiteral("Choose the campus, class, section and subject."), true);
        co_return;
    }
    const QDate date = date_;
    const qint64 classSectionId = *chosen.classSectionId;
    const qint64 subjectId = *chosen.subjectId;
    // Drawn only after the criteria have passed, so that a refused press does not turn a search
    // still under way into an outdated one.
    const auto ticket = serial_.next();
    QPointer<HomeworkEvaluateScreen> self(this);
    setLoading(true);
    // The old failure goes at once, while the old rows stay on screen during the wait.
    failure_.reset();
    showRows();
    PageApi api = api_;
    JsonRows rows;
    // The outcome is held in locals: no member may be touched after the wait until the screen is
    // known to exist.
    std::optional<QString> failure;
    try {
        rows = co_await apiIn(api).academics().evaluateHomework(date, classSectionId, subjectId);
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    // If search A is overtaken by search B, the answer to A stops here, before setLoading(false),
    // so the button stays busy for B. The pointer is tested first because serial_ belongs to the
    // screen.
    if (!self || !serial_.isLatest(ticket))
        co_return;
    setLoading(false);
    failure_ = failure;
    if (!failure)
        rows_ = std::move(rows);
    showRows();
    // Counted from rows_, since the local rows have been moved away.
    if (sayCount && !failure)
        sayFound(this, std::int64_t(rows_->size()));
}

// The row is taken by value because the coroutine goes on after the button's handler has returned.
QCoro::Task<void> HomeworkEvaluateScreen::edit(Json row)
{
    if (!api_)
        co_return;
    QPointer<HomeworkEvaluateScreen> self(this);
    // Where the homework is listed, as its row names it (0 where the row does not), among the
    // subjects of the class and campus chosen.
    const Criteria chosen = criteria_;
    const HomeworkPlace place{.classSectionId = asInt(member(row, "classSectionId")),
                              .subjectId = asInt(member(row, "subjectId")),
                              .classId = chosen.classId.value_or(0),
                              .campusId = chosen.campusId.value_or(0)};
    // The window is the dialog's parent and thereby also its saysOn, where the outcome of a save
    // is told once the dialog has closed.
    auto* dialog = new EditHomeworkDialog(*api_, row, place, window());
    // The dialog deletes itself on closing, which is why it is watched through a QPointer below.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    closeWithOpener(dialog, this);
    dialog->open();
    // A save left while it was held may have been booked: the list is read again as after one.
    const QPointer<EditHomeworkDialog> shown(dialog);
    const bool saved = co_await savedOrHeld(dialog, [shown] { return shown && shown->mayHaveSaved(); });
    // This search uses the criteria and date as they are now, which may differ from those the row
    // was listed under.
    if (saved && self)
        co_await search();
}

// The id and the API are copied out first, so the request itself does not depend on the screen.
// The list is read again only after a deletion, and only if the screen is still there.
QCoro::Task<void> HomeworkEvaluateScreen::deleteHomework(Json row)
{
    QPointer<HomeworkEvaluateScreen> self(this);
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
                                                           .done = done});
    if (deleted && self)
        co_await search();
}

}  // namespace zorvane
