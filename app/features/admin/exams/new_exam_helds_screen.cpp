#include "features/admin/exams/new_exam_helds_screen.h"

#include "core/endpoints/exams_api.h"
#include "core/models/json_values.h"
#include "features/admin/fees/fee_setup_parts.h"
#include "features/admin/router.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/flow_layout.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/save_merge.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <coroutine>
#include <memory>

namespace zorvane {

namespace {

constexpr double kHeldsExamWidth = 220;
constexpr double kHeldsDialogExamWidth = 320;
constexpr int kHeldsRowGap = 12;
constexpr int kHeldsDialogWidth = 560;
constexpr int kHeldsNameDialogWidth = 360;

QLabel* heldsDangerText(const QString& name)
{
    auto* label = new QLabel;
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    setTextColor(label, ColorRole::DangerFg);
    label->hide();
    return label;
}

void heldsShowText(QLabel* label, const std::optional<QString>& text)
{
    label->setText(text.value_or(QString()));
    label->setVisible(text.has_value());
}

// A date of a line as a cell: empty when the key is missing, null or no date.
QString heldsDateCell(const Json& line, const char* key, QString (*format)(QDate))
{
    const std::optional<QDate> date = writtenDay(member(line, key));
    return date && date->isValid() ? format(*date) : QString();
}

QString heldsDmy(QDate date) { return dmy(date); }

// The edit dialog's values of an exam held, one key per rule, so that two users who change
// different rules do not undo each other.
Json heldValues(qint64 examId, QDate month, const ExamRulesForm& rules)
{
    Json values = rules.toJson();
    values["examId"] = examId;
    values["month"] = ymd(month).toStdString();
    return values;
}

Json heldValuesOf(const Json& detail)
{
    const std::optional<QDate> month = writtenDay(member(detail, "month"));
    return heldValues(asInt(member(detail, "examId")), month && month->isValid() ? *month : QDate::currentDate(),
                      ExamRulesForm::fromJson(member(detail, "rules")));
}

// Asks for a new exam name; accepted means the trimmed text of the field is the answer.
class HeldsNameDialog : public QDialog {
public:
    explicit HeldsNameDialog(QWidget* parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("HeldsNameDialog"));
        setWindowTitle(QStringLiteral("Add New Exam"));
        setModal(true);
        auto* column = new QVBoxLayout(this);
        auto* title = new QLabel(QStringLiteral("Add New Exam"), this);
        title->setTextFormat(Qt::PlainText);
        setTextStyle(title, TextRole::TitleLarge);
        column->addWidget(title);
        name_ = new AppTextField(QStringLiteral("Exam Name"));
        name_->setObjectName(QStringLiteral("examName"));
        name_->setPlaceholderText(QStringLiteral("Exam Name"));
        name_->setMinimumWidth(dialogContentWidth(parent, kHeldsNameDialogWidth));
        column->addWidget(name_);
        auto* cancel = actionButton(QStringLiteral("Cancel"), QString(), ButtonKind::Text, this);
        auto* create = actionButton(QStringLiteral("Create"), QString(), ButtonKind::Filled, this);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        connect(create, &QPushButton::clicked, this, &QDialog::accept);
        connect(name_, &AppTextField::submitted, this, &QDialog::accept);
        column->addWidget(actionRow({cancel, create}));
        name_->input()->setFocus();
    }

    QString name() const { return name_->text().trimmed(); }

private:
    AppTextField* name_;
};

// Edits one exam held: its exam name, month and rules. Answers accepted once it has saved.
class HeldsEditDialog : public QDialog {
public:
    HeldsEditDialog(AdminApi api, qint64 id, JsonRows exams, QWidget* parent)
        : QDialog(parent), api_(std::move(api)), id_(id), exams_(std::move(exams)),
          month_(QDate::currentDate())
    {
        setObjectName(QStringLiteral("HeldsEditDialog"));
        setWindowTitle(QStringLiteral("ExamHeld Edit"));
        setModal(true);
        auto* column = new QVBoxLayout(this);
        auto* title = new QLabel(QStringLiteral("ExamHeld Edit"), this);
        title->setTextFormat(Qt::PlainText);
        setTextStyle(title, TextRole::TitleLarge);
        column->addWidget(title);

        content_ = new QWidget;
        const int width = dialogContentWidth(parent, kHeldsDialogWidth);
        content_->setFixedWidth(width);
        body_ = new QVBoxLayout(content_);
        body_->setContentsMargins(0, 0, 0, 0);
        loading_ = loadingBar(content_);
        body_->addWidget(loading_);
        error_ = heldsDangerText(QStringLiteral("editFailure"));
        body_->addWidget(error_);
        auto* scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(content_);
        scroll->setMinimumWidth(width);
        column->addWidget(scroll, 1);

        back_ = actionButton(QStringLiteral("Back"), QString(), ButtonKind::Text, this);
        save_ = filledSaveButton(QStringLiteral("Save"), this);
        save_->setEnabled(false);
        connect(back_, &QPushButton::clicked, this, &QDialog::reject);
        connect(save_, &QPushButton::clicked, this, [this] { runDetached(save()); });
        column->addWidget(actionRow({back_, save_}));
        runDetached(load());
    }

    void reject() override
    {
        // A save under way reports its outcome first.
        if (!saving_)
            QDialog::reject();
    }

private:
    QCoro::Task<void> load()
    {
        Alive<HeldsEditDialog> self(this);
        AdminApi api = api_;
        const qint64 id = id_;
        Json detail;
        std::optional<QString> failure;
        try {
            detail = co_await api.exams().heldDetail(id);
        } catch (const std::exception& e) {
            failure = failureText(e);
        }
        if (!self)
            co_return;
        loading_->hide();
        if (failure) {
            heldsShowText(error_, failure);
            co_return;
        }
        chosenExam_ = asInt(member(detail, "examId"));
        const std::optional<QDate> month = writtenDay(member(detail, "month"));
        month_ = month && month->isValid() ? *month : QDate::currentDate();
        loaded_ = heldValuesOf(detail);
        rules_ = ExamRulesFields::make(ExamRulesForm::fromJson(member(detail, "rules")), this);
        showForm();
    }

    void showForm()
    {
        examDrop_ = new PickDropdown(QStringLiteral("Exam"), kHeldsDialogExamWidth);
        examDrop_->setItems(examHeldsExamItems(exams_));
        // An exam no longer listed shows an empty drop-down; the loaded id is still saved.
        examDrop_->setValue(chosenExam_);
        connect(examDrop_, &PickDropdown::changed, this, [this](qint64 id) { chosenExam_ = id; });
        monthBox_ = new MonthBox(QStringLiteral("Month:"), month_);
        connect(monthBox_, &MonthBox::changed, this, [this](QDate first) { month_ = first; });
        rulesFields_ = new ExamRulesFields(*rules_);
        body_->insertWidget(body_->indexOf(error_), examDrop_);
        body_->insertWidget(body_->indexOf(error_), monthBox_);
        body_->insertWidget(body_->indexOf(error_), rulesFields_);
        save_->setEnabled(true);
    }

    QCoro::Task<void> save()
    {
        if (saving_ || !rules_ || !chosenExam_)
            co_return;
        const FieldErrors refused = ExamRulesFields::refusal(*rules_);
        rulesFields_->setErrors(refused);
        if (!refused.isEmpty())
            co_return;
        Alive<HeldsEditDialog> self(this);
        setSaving(true);
        heldsShowText(error_, std::nullopt);
        AdminApi api = api_;
        const qint64 id = id_;
        const qint64 exam = *chosenExam_;
        const QDate month = month_;
        const ExamRulesForm rules = ExamRulesFields::read(*rules_);
        const Json base = loaded_;
        const Json mine = heldValues(exam, month, rules);
        std::optional<QString> failure;
        bool cancelled = false;
        try {
            // Someone may have changed the exam since it was opened here (the exams office
            // raising the pass mark): what this user left alone goes back as it stands now.
            const Json fresh = co_await api.exams().heldDetail(id);
            if (!self)
                co_return;
            const Json values = co_await mergedForSave(this, base, mine, heldValuesOf(fresh));
            const std::optional<QDate> merged = writtenDay(member(values, "month"));
            co_await api.exams().updateHeld(id, asInt(member(values, "examId")), merged.value_or(month),
                                            ExamRulesForm::fromJson(values));
        } catch (const SaveCancelled&) {
            cancelled = true;
        } catch (const std::exception& e) {
            failure = failureText(e);
        }
        if (!self)
            co_return;
        setSaving(false);
        if (cancelled)
            co_return;
        if (failure) {
            heldsShowText(error_, failure);
            co_return;
        }
        accept();
    }

    void setSaving(bool saving)
    {
        saving_ = saving;
        save_->setEnabled(!saving);
        back_->setEnabled(!saving);
    }

    AdminApi api_;
    qint64 id_;
    Json loaded_;
    JsonRows exams_;
    std::optional<ExamRuleControllers> rules_;
    std::optional<qint64> chosenExam_;
    QDate month_;
    bool saving_ = false;

    QWidget* content_;
    QVBoxLayout* body_;
    QWidget* loading_;
    QLabel* error_;
    PickDropdown* examDrop_ = nullptr;
    MonthBox* monthBox_ = nullptr;
    ExamRulesFields* rulesFields_ = nullptr;
    QPushButton* back_;
    QPushButton* save_;
};

}  // namespace

PickDropdown::Items examHeldsExamItems(const JsonRows& exams)
{
    PickDropdown::Items items;
    for (const Json& exam : exams) {
        const qint64 id = asInt(member(exam, "id"));
        const QString name = asText(member(exam, "name"));
        auto same = std::find_if(items.begin(), items.end(), [id](const auto& item) { return item.first == id; });
        if (same != items.end())
            same->second = name;
        else
            items.append({id, name});
    }
    return items;
}

ExamRulesForm examHeldsDefaultRules()
{
    ExamRulesForm rules;
    rules.aPlus = 90;
    rules.a = 80;
    rules.bPlus = 70;
    rules.b = 60;
    rules.c = 50;
    rules.d = 40;
    rules.e = 33;
    rules.atLeastPercentage = 40;
    rules.coreFail = 1;
    return rules;
}

NewExamHeldsScreen::NewExamHeldsScreen(QWidget* parent)
    : QWidget(parent), month_(QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1))
{
    rules_ = ExamRulesFields::make(examHeldsDefaultRules(), this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("New Exam Helds"));
    column->addWidget(page);

    auto* form = new QWidget;
    auto* formColumn = new QVBoxLayout(form);
    formColumn->setContentsMargins(0, 0, 0, 0);
    auto* row = new QWidget;
    auto* flow = new FlowLayout(row, kHeldsRowGap, kHeldsRowGap);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->setLineAlignment(Qt::AlignVCenter);  // "New Exam" level with the drop-downs beside it
    auto* pickerHolder = new QWidget;
    pickerBox_ = new QVBoxLayout(pickerHolder);
    pickerBox_->setContentsMargins(0, 0, 0, 0);
    flow->addWidget(pickerHolder);
    examDrop_ = new PickDropdown(QStringLiteral("Exam"), kHeldsExamWidth);
    connect(examDrop_, &PickDropdown::changed, this, [this](qint64 id) { chosenExam_ = id; });
    flow->addWidget(examDrop_);
    auto* newExamButton = actionButton(QStringLiteral("New Exam"), QStringLiteral("add"), ButtonKind::Outlined);
    connect(newExamButton, &QPushButton::clicked, this, [this] { runDetached(newExam()); });
    flow->addWidget(newExamButton);
    monthBox_ = new MonthBox(QStringLiteral("Month:"), month_);
    connect(monthBox_, &MonthBox::changed, this, [this](QDate first) { month_ = first; });
    flow->addWidget(monthBox_);
    formColumn->addWidget(row);
    rulesFields_ = new ExamRulesFields(rules_);
    formColumn->addWidget(rulesFields_);
    create_ = filledSaveButton(QStringLiteral("Create"));
    connect(create_, &QPushButton::clicked, this, [this] { runDetached(submit()); });
    formColumn->addWidget(actionRow({create_}));
    page->addChild(new SectionCard(QStringLiteral("Add New Exam"), form));

    errorLabel_ = heldsDangerText(QStringLiteral("loadFailure"));
    page->addChild(errorLabel_);

    table_ = new GridTable({QStringLiteral("ExamName"), QStringLiteral("Month"), QStringLiteral("Start Date"),
                            QStringLiteral("End Date"), QStringLiteral("Action")},
                           QStringLiteral("No record found."));
    // Until the first list has come the loading sign stands in its place, or what failed with
    // "Try again": never "No record found." for a list on its way.
    auto* listBody = new QWidget;
    auto* listColumn = new QVBoxLayout(listBody);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listSign_ = new LoadSign([this] { runDetached(loadList()); });
    listSign_->hide();
    listColumn->addWidget(listSign_);
    listColumn->addWidget(table_);
    page->addChild(new SectionCard(QStringLiteral("Exams List"), listBody));
}

void NewExamHeldsScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    if (AdminApi* shellApi = apiOf(this))
        api_ = *shellApi;
    runDetached(loadExams());
    if (!api_)
        return;
    CriteriaPicker::Options options;
    picker_ = new CriteriaPicker(*api_, campusesOf(this), criteria_, [this] { pickerChanged(); }, options);
    pickerBox_->addWidget(picker_);
}

// A report of the picker forgets the listed campus; the list loads once the screen has been
// redrawn, and only when the campus differs from the one listed.
void NewExamHeldsScreen::pickerChanged()
{
    listedCampus_.reset();
    QTimer::singleShot(0, this, [this] { loadListIfNeeded(); });
}

void NewExamHeldsScreen::loadListIfNeeded()
{
    if (criteria_.campusId && criteria_.campusId != listedCampus_)
        runDetached(loadList());
}

void NewExamHeldsScreen::showError() { heldsShowText(errorLabel_, error_); }

QCoro::Task<void> NewExamHeldsScreen::loadExams()
{
    const auto ticket = examsSerial_.next();
    Alive<NewExamHeldsScreen> self(this);
    error_.reset();
    showError();
    std::optional<AdminApi> api = api_;
    JsonRows rows;
    std::optional<QString> failure;
    try {
        const Json answer = co_await usableApi(api).getMap(QStringLiteral("exams"));
        rows = rowsOf(answer, "exams");
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!self || !examsSerial_.isLatest(ticket))
        co_return;
    if (failure) {
        error_ = failure;
        showError();
        co_return;
    }
    exams_ = std::move(rows);
    examDrop_->setItems(examHeldsExamItems(exams_));
    examDrop_->setValue(chosenExam_);
}

QCoro::Task<void> NewExamHeldsScreen::loadList()
{
    const std::optional<qint64> campus = criteria_.campusId;
    if (!campus)
        co_return;
    // Recorded before the request, so redraws meanwhile do not ask again.
    listedCampus_ = campus;
    const auto ticket = listSerial_.next();
    Alive<NewExamHeldsScreen> self(this);
    error_.reset();
    showError();
    if (!lines_) {
        listSign_->setLoading();
        listSign_->setVisible(true);
        table_->hide();
    }
    std::optional<AdminApi> api = api_;
    JsonRows rows;
    std::optional<QString> failure;
    try {
        rows = co_await usableApi(api).exams().heldList(*campus);
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!self || !listSerial_.isLatest(ticket))
        co_return;
    if (failure) {
        if (lines_) {
            error_ = failure;
            showError();
        } else {
            listSign_->setFailed(*failure);
        }
        co_return;
    }
    lines_ = std::move(rows);
    listSign_->setDone();
    listSign_->hide();
    table_->show();
    showList();
}

void NewExamHeldsScreen::showList()
{
    if (!lines_)
        return;
    const QPointer<NewExamHeldsScreen> self(this);
    std::vector<GridTable::Row> rows;
    for (const Json& line : *lines_) {
        TableCell actions = TableCell::actionsOf(
            {CellAction{.icon = QStringLiteral("calendar_month"), .tooltip = QStringLiteral("Date Sheet"),
                        .onTriggered = [self, line] {
                            if (self)
                                self->openDateSheet(line);
                        }},
             CellAction{.icon = QStringLiteral("edit_outlined"), .tooltip = QStringLiteral("Edit"),
                        .onTriggered = [self, line] {
                            if (self)
                                runDetached(self->edit(line));
                        }},
             CellAction{.icon = QStringLiteral("delete_outline"), .tooltip = QStringLiteral("Delete"),
                        .onTriggered = [self, line] {
                            if (self)
                                runDetached(self->remove(line));
                        }}});
        rows.push_back({asText(member(line, "examName")), heldsDateCell(line, "entryDate", monthYear),
                        heldsDateCell(line, "startDate", heldsDmy), heldsDateCell(line, "endDate", heldsDmy),
                        actions});
    }
    table_->setRows(std::move(rows));
}

void NewExamHeldsScreen::setBusy(bool busy)
{
    busy_ = busy;
    create_->setEnabled(!busy);
}

QCoro::Task<void> NewExamHeldsScreen::newExam()
{
    if (busy_)
        co_return;
    Alive<NewExamHeldsScreen> self(this);
    auto* dialog = new HeldsNameDialog(window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    closeWithOpener(dialog, this);
    // The dialog deletes itself on closing: its answer is taken as it closes.
    auto answer = std::make_shared<QString>();
    connect(dialog, &QDialog::accepted, this, [dialog, answer] { *answer = dialog->name(); });
    dialog->open();
    const int result = co_await dialogResult(dialog);
    if (result != QDialog::Accepted || !self)
        co_return;
    const QString name = *answer;
    const std::optional<AdminApi> api = api_;
    ServerAction action = [api, name]() -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        co_await usableApi(local).exams().createExamName(name);
    };
    const auto busy = [self](bool on) {
        if (self)
            self->setBusy(on);
    };
    GuardOptions options;
    options.done = QStringLiteral("Successfully Stored data.");
    // Held on a lost answer until the exams have been read again.
    options.recheck = recheckThrough(this, &NewExamHeldsScreen::loadExams, &NewExamHeldsScreen::error_);
    const bool created = co_await guarded(this, busy, action, options);
    if (created && self)
        co_await loadExams();
}

QCoro::Task<void> NewExamHeldsScreen::submit()
{
    if (busy_)
        co_return;
    if (!criteria_.campusId) {
        showSnack(this, QStringLiteral("Campus is not Selected"), true);
        co_return;
    }
    if (!chosenExam_) {
        showSnack(this, QStringLiteral("Choose an exam."), true);
        co_return;
    }
    Alive<NewExamHeldsScreen> self(this);
    const FieldErrors refused = ExamRulesFields::refusal(rules_);
    rulesFields_->setErrors(refused);
    const qint64 campus = *criteria_.campusId;
    const qint64 exam = *chosenExam_;
    const QDate month = month_;
    const ExamRulesForm rules = ExamRulesFields::read(rules_);
    const std::optional<AdminApi> api = api_;
    ServerAction action = [api, campus, exam, month, rules, refused]() -> QCoro::Task<void> {
        throwIfRefused(refused);
        std::optional<AdminApi> local = api;
        co_await usableApi(local).exams().createHeld(campus, exam, month, rules);
    };
    const QPointer<NewExamHeldsScreen> guard(this);
    GuardOptions options;
    options.done = QStringLiteral("Record uploaded successfully.");
    options.onFieldErrors = [guard](const FieldErrors& errors) {
        if (guard)
            guard->rulesFields_->setErrors(errors);
    };
    std::function<void(bool)> busy = [guard](bool on) {
        if (guard)
            guard->setBusy(on);
    };
    // Held on a lost answer until the list has been read again.
    options.recheck = recheckThrough(
        this,
        [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->loadList();
        },
        [self]() -> std::optional<QString> {
            if (!self || !self->lines_)
                return kNothingReadAgain;
            return self->error_;
        });
    const bool created = co_await guarded(this, busy, action, options);
    if (created && self)
        co_await loadList();
}

QCoro::Task<void> NewExamHeldsScreen::edit(Json line)
{
    if (!api_)
        co_return;
    Alive<NewExamHeldsScreen> self(this);
    auto* dialog = new HeldsEditDialog(*api_, asInt(member(line, "id")), exams_, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    closeWithOpener(dialog, this);
    dialog->open();
    const int result = co_await dialogResult(dialog);
    if (result == QDialog::Accepted && self)
        co_await loadList();
}

QCoro::Task<void> NewExamHeldsScreen::remove(Json line)
{
    Alive<NewExamHeldsScreen> self(this);
    ConfirmRequest request;
    request.title = QStringLiteral("Delete");
    request.message = QStringLiteral("Are your sure to delete the selected record?");
    request.confirmLabel = QStringLiteral("Delete Confirm");
    request.destructive = true;
    const qint64 id = asInt(member(line, "id"));
    const std::optional<AdminApi> api = api_;
    ServerAction action = [api, id]() -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        co_await usableApi(local).exams().deleteHeld(id);
    };
    const std::optional<QString> done = QStringLiteral("Selected exam record has been deleted successfully.");
    const bool deleted = co_await deleteAfterAsking(this, request, action, done);
    if (deleted && self)
        co_await loadList();
}

// The line's ids go into the query as their text through the location encoder, so a server
// text cannot add keys; one that is not a whole number preselects nothing there.
void NewExamHeldsScreen::openDateSheet(const Json& line)
{
    Router* router = Router::of(this);
    if (!router)
        return;
    const QList<QPair<QString, QString>> query{{QStringLiteral("held"), asText(member(line, "id"))},
                                               {QStringLiteral("exam"), asText(member(line, "examId"))}};
    router->go(locationWith(QStringLiteral("/exams/datesheet"), query));
}

}  // namespace zorvane
