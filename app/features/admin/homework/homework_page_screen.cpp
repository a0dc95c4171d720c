#include "features/admin/homework/homework_page_screen.h"

#include "core/endpoints/academics_api.h"
#include "core/http/errors.h"
#include "core/models/json_values.h"
#include "features/admin/fees/fee_setup_parts.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/flow_layout.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/save_merge.h"
#include "shared/admin_ui/unsaved_edits.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/outside_text.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <coroutine>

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

// The task text cut to two lines of the given width, the second ending in an ellipsis when
// more follows.
QString homeworkTwoLines(const QString& text, const QFont& font, int width)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList lines;
    int consumed = 0;
    for (int i = 0; i < kHomeworkDescriptionLines; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        consumed = line.textStart() + line.textLength();
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    if (consumed < text.size() && !lines.isEmpty()) {
        const QFontMetrics metrics(font);
        lines.last() = metrics.elidedText(lines.last() + QStringLiteral(" ") + text.mid(consumed).simplified(),
                                          Qt::ElideRight, width);
    }
    return lines.join(u'\n');
}

QLabel* homeworkDescriptionLabel(const QString& text)
{
    auto* label = new QLabel;
    label->setObjectName(QStringLiteral("description"));
    label->setTextFormat(Qt::PlainText);
    label->setFixedWidth(kHomeworkDescriptionWidth);
    label->setToolTip(plainToolTip(text));
    label->setText(homeworkTwoLines(text, label->font(), kHomeworkDescriptionWidth));
    return label;
}

// The form's values of a homework as a row of the list gives it.
Json homeworkValues(const Json& row)
{
    Json values = Json::object();
    values["date"] = ymd(homeworkDay(row, "date").value_or(QDate::currentDate())).toStdString();
    values["dueDate"] = ymd(homeworkDay(row, "dueDate").value_or(QDate::currentDate())).toStdString();
    values["description"] = asText(member(row, "description")).toStdString();
    return values;
}

ConflictTexts homeworkConflictTexts()
{
    ConflictTexts texts;
    texts.label = [](const std::string& key) {
        if (key == "date")
            return QStringLiteral("Homework Date");
        if (key == "dueDate")
            return QStringLiteral("Submission Date");
        return QStringLiteral("Description");
    };
    return texts;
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
    : QWidget(parent), date_(QDate::currentDate()), due_(QDate::currentDate())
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
    connect(save_, &QPushButton::clicked, this, [this] { runDetached(save()); });
    formCard_ = new SectionCard(QStringLiteral("Create Homework"), form, actionRow({cancel_, save_}));
    page_->addChild(formCard_);

    table_ = new GridTable({QStringLiteral("Campus"), QStringLiteral("Class"), QStringLiteral("Subject"),
                            QStringLiteral("HomeworkDate"), QStringLiteral("SubmissionDate"),
                            QStringLiteral("Description"), QStringLiteral("Action")},
                           kHomeworkNoList);
    // A list on its way shows the loading sign in its place, never an empty list.
    listSign_ = new LoadSign([this] { runDetached(loadList()); });
    listSign_->hide();
    auto* listBody = new QWidget;
    auto* listColumn = new QVBoxLayout(listBody);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->addWidget(listSign_);
    listColumn->addWidget(table_);
    page_->addChild(new SectionCard(QStringLiteral("Homework List"), listBody));
    showForm();
    // What was typed or picked and not saved asks before the page is left.
    edits_ = UnsavedEdits::comparing(this, [this] {
        return Json{{"id", editingId_.value_or(0)},
                    {"date", ymd(date_).toStdString()},
                    {"dueDate", ymd(due_).toStdString()},
                    {"description", description_->text().toStdString()},
                    {"attachment", attachment_ ? attachment_->name.toStdString() : std::string()}};
    });
    edits_->settle();
}

void HomeworkPageScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    if (AdminApi* shellApi = apiOf(this))
        api_ = *shellApi;
    if (!api_)
        return;
    CriteriaPicker::Options options;
    options.showClass = true;
    options.showSection = true;
    options.showSubject = true;
    picker_ = new CriteriaPicker(*api_, campusesOf(this), criteria_, [this] { criteriaChanged(); }, options);
    criteriaBox_->addWidget(picker_);
}

void HomeworkPageScreen::criteriaChanged() { runDetached(loadList()); }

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

void HomeworkPageScreen::setSaving(bool saving)
{
    saving_ = saving;
    save_->setEnabled(!saving);
}

void HomeworkPageScreen::showList()
{
    table_->setEmptyText(list_ ? kHomeworkNone : kHomeworkNoList);
    std::vector<GridTable::Row> rows;
    if (list_) {
        const QPointer<HomeworkPageScreen> self(this);
        for (const Json& row : *list_) {
            TableCell actions = TableCell::editDelete(self,
                [self, row] { self->startEdit(row); },
                [self, row] { runDetached(self->deleteHomework(row)); });
            rows.push_back({asText(member(row, "campusName")), asText(member(row, "className")),
                            asText(member(row, "subject")), homeworkDayText(row, "date"),
                            homeworkDayText(row, "dueDate"),
                            TableCell::control([text = asText(member(row, "description"))] {
                                return homeworkDescriptionLabel(text);
                            }),
                            actions});
        }
    }
    table_->setRows(std::move(rows));
}

QCoro::Task<void> HomeworkPageScreen::loadList()
{
    // Whatever is still on its way belongs to an earlier choice.
    const auto ticket = serial_.next();
    const Criteria chosen = criteria_;
    if (!chosen.classSectionId || !chosen.subjectId) {
        list_.reset();
        listKey_.reset();
        listSign_->hide();
        table_->show();
        showList();
        co_return;
    }
    const ListKey key{*chosen.classSectionId, *chosen.subjectId};
    if (listKey_ != key) {
        list_.reset();
        listKey_.reset();
        showList();
    }
    if (!list_) {
        listSign_->setLoading();
        listSign_->setVisible(true);
        table_->hide();
    }
    Alive<HomeworkPageScreen> self(this);
    std::optional<AdminApi> api = api_;
    JsonRows rows;
    std::optional<QString> failure;
    try {
        const Json reply = co_await usableApi(api).academics().homeworkList(key.first, key.second);
        rows = rowsOf(reply);
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!self || !serial_.isLatest(ticket))
        co_return;
    listFailure_ = failure;
    if (failure) {
        // Before the first rows, the failure stands in their place with "Try again".
        if (!list_) {
            listSign_->setFailed(*failure);
            co_return;
        }
        failure_ = failure;
        showErrors();
        co_return;
    }
    list_ = std::move(rows);
    listKey_ = key;
    listSign_->setDone();
    listSign_->hide();
    table_->show();
    showList();
}

void HomeworkPageScreen::startEdit(const Json& row)
{
    editingId_ = asInt(member(row, "id"));
    date_ = homeworkDay(row, "date").value_or(QDate::currentDate());
    due_ = homeworkDay(row, "dueDate").value_or(QDate::currentDate());
    description_->setText(asText(member(row, "description")));
    loaded_ = homeworkValues(row);
    attachment_.reset();
    showForm();
    edits_->settle();
}

void HomeworkPageScreen::reset()
{
    editingId_.reset();
    attachment_.reset();
    description_->setText(QString());
    fieldErrors_.clear();
    date_ = QDate::currentDate();
    due_ = QDate::currentDate();
    loaded_ = Json();
    showForm();
    edits_->settle();
}

QCoro::Task<void> HomeworkPageScreen::pick()
{
    Alive<HomeworkPageScreen> self(this);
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

QCoro::Task<void> HomeworkPageScreen::save()
{
    if (saving_)
        co_return;
    const Criteria chosen = criteria_;
    if (!chosen.classSectionId || !chosen.subjectId) {
        showSnack(this, QStringLiteral("Choose the campus, class, section and subject."), true);
        co_return;
    }
    const QString description = description_->text().trimmed();
    FieldErrors refused;
    if (description.isEmpty())
        refused.append({QStringLiteral("description"), Validators::kRequired});
    if (due_ < date_)
        refused.append({QStringLiteral("dueDate"), QStringLiteral("The due date cannot be before the homework date.")});
    if (!refused.isEmpty()) {
        fieldErrors_ = refused;
        showErrors();
        co_return;
    }
    Alive<HomeworkPageScreen> self(this);
    fieldErrors_.clear();
    failure_.reset();
    showErrors();
    Json mine = Json::object();
    mine["date"] = ymd(date_).toStdString();
    mine["dueDate"] = ymd(due_).toStdString();
    mine["description"] = description.toStdString();
    const qint64 classSectionId = *chosen.classSectionId;
    const qint64 subjectId = *chosen.subjectId;
    const std::optional<qint64> editing = editingId_;
    const Json base = loaded_;
    const std::optional<PickedFile> attachment = attachment_;
    const std::optional<AdminApi> api = api_;
    const auto created = std::make_shared<std::optional<qint64>>();
    const QPointer<HomeworkPageScreen> guard(this);
    ServerAction action = [api, classSectionId, subjectId, editing, base, mine, attachment, created,
                           guard]() -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        Json values = mine;
        qint64 id = 0;
        if (editing) {
            id = *editing;
            // Someone may have changed the homework since it was opened here: what this user
            // left alone goes back as the server holds it now.
            const Json reply = co_await usableApi(local).academics().homeworkList(classSectionId, subjectId);
            for (const Json& row : rowsOf(reply)) {
                if (asInt(member(row, "id")) != id)
                    continue;
                if (!guard)
                    throw SaveCancelled();
                const Json theirs = homeworkValues(row);
                values = co_await mergedForSave(guard.data(), base, mine, theirs, homeworkConflictTexts());
                break;
            }
        }
        Json body = Json::object();
        body["classSectionId"] = classSectionId;
        body["subjectId"] = subjectId;
        body["date"] = member(values, "date");
        body["dueDate"] = member(values, "dueDate");
        body["description"] = member(values, "description");
        if (editing) {
            co_await usableApi(local).academics().editHomework(id, body);
        } else {
            const Json answer = co_await usableApi(local).academics().addHomework(body);
            id = asInt(member(answer, "id"));
            *created = id;
        }
        if (attachment) {
            QByteArray bytes = attachment->bytes;
            QString name = attachment->name;
            co_await usableApi(local).academics().attachHomework(id, std::move(bytes), std::move(name));
        }
    };
    std::function<void(bool)> busy = [guard](bool on) {
        if (guard)
            guard->setSaving(on);
    };
    GuardOptions options;
    options.done = QStringLiteral("success");
    // Held on a lost answer until the list has been read again.
    options.recheck = recheckThrough(
        this,
        [guard]() -> QCoro::Task<void> {
            if (guard)
                co_await guard->loadList();
        },
        [guard]() -> std::optional<QString> {
            if (!guard || !guard->listKey_)
                return kNothingReadAgain;
            return guard->listFailure_;
        });
    // Every refusal shows on the form while it is there; after the page has gone, on the window.
    options.onRefusal = [guard, created, mine](const QString& message, const FieldErrors& errors) {
        if (!guard)
            return;
        // A homework created before the upload failed is edited from now on, so that
        // pressing the button again attaches the document to it instead of a second one.
        if (*created) {
            guard->editingId_ = *created;
            guard->loaded_ = mine;
        }
        if (!errors.isEmpty()) {
            const PlacedFieldErrors placed =
                placeFieldErrors(errors, {QStringLiteral("description"), QStringLiteral("dueDate")}, message);
            guard->fieldErrors_ = placed.placed;
            if (!placed.unplaced.isEmpty())
                guard->failure_ = placed.unplaced;
        } else {
            guard->failure_ = message;
        }
        guard->showForm();
    };
    const bool saved = co_await guarded(this, busy, action, options);
    if (!saved || !self)
        co_return;
    reset();
    co_await loadList();
}

QCoro::Task<void> HomeworkPageScreen::deleteHomework(Json row)
{
    Alive<HomeworkPageScreen> self(this);
    ConfirmRequest request;
    request.title = QStringLiteral("Delete");
    request.message = QStringLiteral("Delete this homework?");
    request.confirmLabel = QStringLiteral("Delete");
    request.destructive = true;
    const qint64 id = asInt(member(row, "id"));
    const std::optional<AdminApi> api = api_;
    ServerAction action = [api, id]() -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        co_await usableApi(local).academics().deleteHomework(id);
    };
    const std::optional<QString> done = QStringLiteral("delete");
    const bool deleted = co_await deleteAfterAsking(this, request, action, done);
    if (!deleted || !self)
        co_return;
    if (editingId_ == id)
        reset();
    co_await loadList();
}

}  // namespace zorvane
