#include "features/admin/exams/new_exam_helds_screen.h"

#include "core/endpoints/exams_api.h"
#include "core/http/errors.h"
#include "core/models/json_values.h"
#include "shared/admin_ui/action_buttons.h"
#include "features/admin/router.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/flow_layout.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/record_act.h"
#include "shared/admin_ui/record_delete.h"
#include "shared/admin_ui/record_dialog.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/save_merge.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/unsaved_edits.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <coroutine>
#include <memory>
#include <unordered_map>
#include <utility>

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

// The rule fields as typed, so that a text that reads as no number counts as an edit.
Json heldRuleTexts(const ExamRuleControllers& rules)
{
    Json texts = Json::object();
    for (const auto& [key, controller] : rules.entries())
        texts[key.toStdString()] = controller->text().toStdString();
    return texts;
}

// How many lines of the list are an exam held of `examId` in the month of `month`.
// The month of an exam held as its list is compared with what was sent: "yyyy-MM".
QString heldMonth(QDate day)
{
    return day.toString(QStringLiteral("yyyy-MM"));
}

Json heldValuesOf(const Json& detail)
{
    const std::optional<QDate> month = writtenDay(member(detail, "month"));
    return heldValues(asInt(member(detail, "examId")), month && month->isValid() ? *month : FieldClock::today(),
                      ExamRulesForm::fromJson(member(detail, "rules")));
}

// Asks for a new exam name; accepted means the trimmed text of the field is the answer. A kit
// record dialog: a name typed is asked about before "Cancel", Escape or the window's close drops it.
class HeldsNameDialog : public RecordDialog {
public:
    explicit HeldsNameDialog(QWidget* parent) : RecordDialog(parent)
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
        new UnsavedEdits(this, [this] { return !name().isEmpty(); });
    }

    QString name() const { return name_->text().trimmed(); }

private:
    AppTextField* name_;
};

// Edits one exam held: its exam name, month and rules, loaded and saved through the record
// editor (read again and merged before the save, held after an answer that was lost). Answers
// accepted once it has saved; mayHaveSaved() tells a dialog left while its save was held. A kit
// record dialog: "Back", Escape and the window's close ask before typed changes are dropped.
class HeldsEditDialog : public RecordDialog {
public:
    HeldsEditDialog(AdminApi api, qint64 id, PickDropdown::Items exams, QWidget* parent)
        : RecordDialog(parent), exams_(std::move(exams)), month_(FieldClock::today())
    {
        setObjectName(QStringLiteral("HeldsEditDialog"));
        setWindowTitle(QStringLiteral("ExamHeld Edit"));
        setModal(true);
        auto* column = new QVBoxLayout(this);
        auto* title = new QLabel(QStringLiteral("ExamHeld Edit"), this);
        title->setTextFormat(Qt::PlainText);
        setTextStyle(title, TextRole::TitleLarge);
        column->addWidget(title);

        auto* content = new QWidget;
        const int width = dialogContentWidth(parent, kHeldsDialogWidth);
        content->setFixedWidth(width);
        auto* body = new QVBoxLayout(content);
        body->setContentsMargins(0, 0, 0, 0);
        fields_ = new QWidget;
        fieldsColumn_ = new QVBoxLayout(fields_);
        fieldsColumn_->setContentsMargins(0, 0, 0, 0);
        error_ = heldsDangerText(QStringLiteral("editFailure"));
        auto* scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(content);
        scroll->setMinimumWidth(width);
        column->addWidget(scroll, 1);

        back_ = actionButton(QStringLiteral("Back"), QString(), ButtonKind::Text, this);
        save_ = filledSaveButton(QStringLiteral("Save"), this);
        connect(back_, &QPushButton::clicked, this, &QDialog::reject);
        column->addWidget(actionRow({back_, save_}));

        editor_ = new RecordEditor(this, fields_, nullptr, options(std::move(api), id));
        body->addWidget(editor_->sign());
        body->addWidget(fields_);
        body->addWidget(error_);
        editor_->setSaveButton(save_);
        setEditor(editor_);
        runDetached(editor_->load());
    }

private:
    RecordEditorOptions options(AdminApi api, qint64 id)
    {
        const QPointer<HeldsEditDialog> self(this);
        RecordEditorOptions options;
        // The exam held as last read, every key as it came: an edit sends its keys of it with
        // only what the user changed written over them.
        const auto record = std::make_shared<Json>();
        options.load = [self, api, id, record]() -> QCoro::Task<std::function<void()>> {
            AdminApi local = api;
            const Json detail = co_await local.exams().heldDetail(id);
            co_return [self, detail, record] {
                if (!self)
                    return;
                *record = detail;
                self->showForm(detail);
            };
        };
        options.body = [self]() -> Json {
            if (!self || !self->rules_)
                return Json::object();
            return heldValues(self->chosenExam_.value_or(0), self->month_, ExamRulesFields::read(*self->rules_));
        };
        options.check = [self]() -> FieldErrors {
            return self && self->rules_ ? ExamRulesFields::refusal(*self->rules_) : FieldErrors{};
        };
        // Someone may have changed the exam since it was opened here (the exams office raising
        // the pass mark): what this user left alone goes back as it stands now.
        options.reread = [api, id, record]() -> QCoro::Task<Json> {
            AdminApi local = api;
            const Json detail = co_await local.exams().heldDetail(id);
            *record = detail;
            co_return heldValuesOf(detail);
        };
        options.send = [api, id, record](Json values) -> QCoro::Task<QString> {
            AdminApi local = api;
            const auto bodyOf = [](const Json& v) {
                const std::optional<QDate> month = writtenDay(member(v, "month"));
                return ExamsApi::heldBody(asInt(member(v, "examId")), month.value_or(FieldClock::today()),
                                          ExamRulesForm::fromJson(v));
            };
            const ReadRecord read{*record, heldValuesOf(*record)};
            co_await local.exams().updateHeld(id, editedBody(read, values, bodyOf, EditKeys::Form));
            co_return QString();
        };
        options.savedMessage = QString();
        options.reloadAfterSave = false;
        options.saysOn = parentWidget();
        options.showErrors = [self](const FieldErrors& errors) {
            if (!self)
                return;
            if (self->rulesFields_)
                self->rulesFields_->setErrors(errors);
            heldsShowText(self->error_, std::nullopt);
        };
        // A refusal is said on the dialog, under its fields.
        options.onRefusal = [self](const QString& message, const FieldErrors& errors) {
            if (!self)
                return;
            if (self->rulesFields_)
                self->rulesFields_->setErrors(errors);
            heldsShowText(self->error_, message);
        };
        return options;
    }

    void showForm(const Json& detail)
    {
        chosenExam_ = asInt(member(detail, "examId"));
        const std::optional<QDate> month = writtenDay(member(detail, "month"));
        month_ = month && month->isValid() ? *month : FieldClock::today();
        if (!rules_) {
            rules_ = ExamRulesFields::make(ExamRulesForm::fromJson(member(detail, "rules")), this);
            examDrop_ = new PickDropdown(QStringLiteral("Exam"), kHeldsDialogExamWidth);
            examDrop_->setItems(exams_);
            connect(examDrop_, &PickDropdown::changed, this, [this](qint64 id) { chosenExam_ = id; });
            monthBox_ = new MonthBox(QStringLiteral("Month:"), month_);
            connect(monthBox_, &MonthBox::changed, this, [this](QDate first) { month_ = first; });
            rulesFields_ = new ExamRulesFields(*rules_);
            fieldsColumn_->addWidget(examDrop_);
            fieldsColumn_->addWidget(monthBox_);
            fieldsColumn_->addWidget(rulesFields_);
        } else {
            // Read again after a held save: the rules as the server now holds them.
            QObject texts;
            const ExamRuleControllers fresh = ExamRulesFields::make(ExamRulesForm::fromJson(member(detail, "rules")), &texts);
            for (const auto& [key, controller] : fresh.entries())
                if (TextController* shown = rules_->value(key))
                    shown->setText(controller->text());
            monthBox_->setValue(month_);
        }
        // An exam no longer listed shows an empty drop-down; the loaded id is still saved.
        examDrop_->setValue(chosenExam_);
    }

    PickDropdown::Items exams_;
    std::optional<ExamRuleControllers> rules_;
    std::optional<qint64> chosenExam_;
    QDate month_;

    RecordEditor* editor_;
    QWidget* fields_;
    QVBoxLayout* fieldsColumn_;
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
    // Each id's place among the items, so that a school's thousands of exams are not each
    // looked for among all those before them.
    std::unordered_map<qint64, qsizetype> places;
    for (const Json& exam : exams) {
        const qint64 id = asInt(member(exam, "id"));
        const QString name = asText(member(exam, "name"));
        const auto [place, added] = places.try_emplace(id, items.size());
        if (!added)
            items[place->second].second = name;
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
    : QWidget(parent), month_(QDate(FieldClock::today().year(), FieldClock::today().month(), 1))
{
    rules_ = ExamRulesFields::make(examHeldsDefaultRules(), this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("New Exam Helds"));
    column->addWidget(page);

    auto* form = new QWidget;
    auto* formColumn = new QVBoxLayout(form);
    formColumn->setContentsMargins(0, 0, 0, 0);
    formColumn->addWidget(choiceRow());
    rulesFields_ = new ExamRulesFields(rules_);
    formColumn->addWidget(rulesFields_);
    create_ = filledSaveButton(QStringLiteral("Create"));
    formColumn->addWidget(actionRow({create_}));
    page->addChild(new SectionCard(QStringLiteral("Add New Exam"), form));

    creator_ = new RecordEditor(this, nullptr, new LoadSign({}, form), creatingOptions());
    creator_->setSaveButton(create_);
    connect(creator_, &RecordEditor::saved, this, [this] { runDetached(list_->reload()); });

    examsLine_ = new ChoiceFailure([this] { runDetached(loadExams()); });
    examsLine_->setObjectName(QStringLiteral("loadFailure"));
    page->addChild(examsLine_);

    // The list is made once the picker has a campus, since it loads at once.
    listHolder_ = new QWidget;
    auto* listColumn = new QVBoxLayout(listHolder_);
    listColumn->setContentsMargins(0, 0, 0, 0);
    page->addChild(new SectionCard(QStringLiteral("Exams List"), listHolder_));
}

QWidget* NewExamHeldsScreen::choiceRow()
{
    auto* row = new QWidget;
    auto* flow = new FlowLayout(row, kHeldsRowGap, kHeldsRowGap);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->setLineAlignment(Qt::AlignVCenter);  // "New Exam" level with the drop-downs beside it
    auto* pickerHolder = new QWidget;
    pickerBox_ = new QVBoxLayout(pickerHolder);
    pickerBox_->setContentsMargins(0, 0, 0, 0);
    flow->addWidget(pickerHolder);
    examDrop_ = new PickDropdown(QStringLiteral("Exam"), kHeldsExamWidth);
    examDrop_->setObjectName(QStringLiteral("examId"));
    connect(examDrop_, &PickDropdown::changed, this, [this](qint64 id) { chosenExam_ = id; });
    flow->addWidget(examDrop_);
    auto* newExamButton = actionButton(QStringLiteral("New Exam"), QStringLiteral("add"), ButtonKind::Outlined);
    connect(newExamButton, &QPushButton::clicked, this, [this] { runDetached(newExam()); });
    flow->addWidget(newExamButton);
    monthBox_ = new MonthBox(QStringLiteral("Month:"), month_);
    connect(monthBox_, &MonthBox::changed, this, [this](QDate first) { month_ = first; });
    flow->addWidget(monthBox_);
    return row;
}

RecordEditorOptions NewExamHeldsScreen::creatingOptions()
{
    // A new exam held is made through the record editor: the rules typed count as unsaved
    // until they are filed (the exam and month are chosen as a search's criteria are), and
    // they stay after a create, ready for another one.
    const QPointer<NewExamHeldsScreen> self(this);
    RecordEditorOptions creating;
    // The body carries the campus, exam and month it goes under; only the rules count as unsaved.
    creating.body = [this] {
        Json body = ExamRulesFields::read(rules_).toJson();
        body["campusId"] = criteria_.campusId ? Json(*criteria_.campusId) : Json();
        body["examId"] = chosenExam_ ? Json(*chosenExam_) : Json();
        body["month"] = heldMonth(month_).toStdString();
        return body;
    };
    creating.unsaved = [this] { return Json{{"rules", ExamRulesFields::read(rules_).toJson()}, {"typed", heldRuleTexts(rules_)}}; };
    creating.check = [this] {
        if (!criteria_.campusId)
            return FieldErrors{{QStringLiteral("campusId"), QStringLiteral("Campus is not Selected")}};
        if (!chosenExam_)
            return FieldErrors{{QStringLiteral("examId"), QStringLiteral("Choose an exam.")}};
        return ExamRulesFields::refusal(rules_);
    };
    creating.showErrors = [this](const FieldErrors& errors) { rulesFields_->setErrors(errors); };
    creating.send = [self](Json body) -> QCoro::Task<QString> {
        if (!self || !self->criteria_.campusId || !self->chosenExam_)
            throw SaveCancelled();
        const qint64 campus = asInt(member(body, "campusId"));
        const qint64 exam = asInt(member(body, "examId"));
        const QDate month = QDate::fromString(asText(member(body, "month")) + QStringLiteral("-01"), Qt::ISODate);
        AdminApi local = apiIn(self->api_);
        co_await local.exams().createHeld(campus, exam, month, ExamRulesForm::fromJson(body));
        co_return QString();
    };
    creating.savedMessage = QStringLiteral("Record uploaded successfully.");
    creating.reloadAfterSave = false;
    // An exam held stands among the campus's exams held by its exam and month, not its rules;
    // the same exam may be held in the month already, so they are counted before the create.
    creating.readBack.rows = [self](Json sent) -> QCoro::Task<JsonRows> {
        if (!self)
            throw ApiException(kNothingReadAgain);
        AdminApi local = apiIn(self->api_);
        const JsonRows lines = co_await local.exams().heldList(asInt(member(sent, "campusId")));
        JsonRows helds;
        for (const Json& line : lines) {
            const std::optional<QDate> entry = writtenDay(member(line, "entryDate"));
            helds.push_back(Json{{"examId", asInt(member(line, "examId"))},
                                 {"month", entry && entry->isValid() ? heldMonth(*entry).toStdString() : std::string()}});
        }
        co_return helds;
    };
    creating.readBack.records = [](const Json& sent) {
        return JsonRows{Json{{"examId", member(sent, "examId")}, {"month", member(sent, "month")}}};
    };
    creating.readBack.repeats = true;
    creating.readBack.shows = list_;
    creating.notSavedMessage = QStringLiteral("The exam held was not created.");
    return creating;
}

void NewExamHeldsScreen::start()
{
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
    if (!criteria_.campusId || criteria_.campusId == listedCampus_)
        return;
    // Recorded before the request, so redraws meanwhile do not ask again.
    listedCampus_ = criteria_.campusId;
    *listCampus_ = criteria_.campusId;
    const auto make = [&]() {
        RecordList::Options options;
        options.headers = {QStringLiteral("ExamName"), QStringLiteral("Month"), QStringLiteral("Start Date"),
                           QStringLiteral("End Date"), QStringLiteral("Action")};
        const PageApi api = api_;
        const auto campus = listCampus_;
        options.loader = RecordList::wholeList([api, campus]() -> QCoro::Task<JsonRows> {
            AdminApi local = apiIn(api);
            const qint64 listed = campus->value_or(0);
            co_return co_await local.exams().heldList(listed);
        });
        const QPointer<NewExamHeldsScreen> self(this);
        // A row's actions act on the line the list holds at their row when pressed, so that a
        // row holds no copy of it.
        options.rowBuilder = [self](const Json& line, int index) -> std::vector<TableCell> {
            const auto lineAt = [self, index]() -> std::optional<Json> {
                const RecordList* list = self ? self->list_->grid() : nullptr;
                const Json* held = list ? list->rowAt(index) : nullptr;
                return held ? std::optional<Json>(*held) : std::nullopt;
            };
            TableCell actions = TableCell::actionsOf(
                {CellAction{.icon = QStringLiteral("calendar_month"), .tooltip = QStringLiteral("Date Sheet"),
                            .onTriggered = [self, lineAt] {
                                if (const std::optional<Json> held = lineAt())
                                    self->openDateSheet(*held);
                            }},
                 CellAction{.icon = QStringLiteral("edit_outlined"), .tooltip = QStringLiteral("Edit"),
                            .onTriggered = [self, lineAt] {
                                if (std::optional<Json> held = lineAt())
                                    runDetached(self->edit(std::move(*held)));
                            }},
                 CellAction{.icon = QStringLiteral("delete_outline"), .tooltip = QStringLiteral("Delete"),
                            .onTriggered = [self, lineAt] {
                                if (std::optional<Json> held = lineAt())
                                    runDetached(self->remove(std::move(*held)));
                            }}});
            return {asText(member(line, "examName")), heldsDateCell(line, "entryDate", monthYear),
                    heldsDateCell(line, "startDate", heldsDmy), heldsDateCell(line, "endDate", heldsDmy), actions};
        };
        return options;
    };
    showOwnListFor(listHolder_, list_, make, QStringLiteral("heldList"));
}

std::optional<JsonRows> NewExamHeldsScreen::lines() const
{
    const RecordList* list = list_->grid();
    return list ? list->rows() : std::nullopt;
}

bool NewExamHeldsScreen::isBusy() const { return creator_->isBusy(); }

void NewExamHeldsScreen::showError()
{
    if (error_)
        examsLine_->setFailure(*error_);
    else if (examsLine_->failed())
        examsLine_->clear();
}

QCoro::Task<void> NewExamHeldsScreen::loadExams()
{
    const auto ticket = examsSerial_.next();
    QPointer<NewExamHeldsScreen> self(this);
    error_.reset();
    showError();
    PageApi api = api_;
    HeldsExams read;
    std::optional<QString> failure;
    try {
        // A school's thousands of exams are taken apart beside the window.
        read = co_await apiIn(api).getMapRead<HeldsExams>(QStringLiteral("exams"), [](const Json& answer) {
            JsonRows rows = rowsOf(answer, "exams");
            PickDropdown::Items items = examHeldsExamItems(rows);
            return HeldsExams{std::move(rows), std::move(items)};
        });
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
    exams_ = std::move(read.rows);
    examItems_ = std::move(read.items);
    examDrop_->setItems(examItems_);
    examDrop_->setValue(chosenExam_);
}

QCoro::Task<void> NewExamHeldsScreen::newExam()
{
    if (creator_->isBusy())
        co_return;
    QPointer<NewExamHeldsScreen> self(this);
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
    const PageApi api = api_;
    ServerAction action = [api, name]() -> QCoro::Task<void> {
        PageApi local = api;
        co_await apiIn(local).exams().createExamName(name);
    };
    RowAction creating{.send = std::move(action), .done = QStringLiteral("Successfully Stored data."), .on = creator_,
                       .reload = [self]() -> QCoro::Task<void> {
                           if (self)
                               co_await self->loadExams();
                       }};
    // An exam of the name sent stands among the school's exams once booked, read through the
    // page's drop-down (which then shows it); one of that name may stand already, so those are
    // counted before it goes.
    const std::function<QCoro::Task<void>()> read =
        recheckThrough(this, &NewExamHeldsScreen::loadExams, &NewExamHeldsScreen::error_);
    creating.readBack.rows = [read, self](Json) -> QCoro::Task<JsonRows> {
        co_await read();
        if (!self)
            throw ApiException(kNothingReadAgain);
        JsonRows names;
        for (const Json& exam : self->examNames())
            names.push_back(Json{{"name", asText(member(exam, "name")).trimmed().toStdString()}});
        co_return names;
    };
    creating.readBack.repeats = true;
    creating.sent = Json{{"name", name.trimmed().toStdString()}};
    creating.notDone = QStringLiteral("The exam was not created.");
    co_await actOnRow(this, std::move(creating));
}

QCoro::Task<void> NewExamHeldsScreen::edit(Json line)
{
    if (!api_)
        co_return;
    QPointer<NewExamHeldsScreen> self(this);
    auto* dialog = new HeldsEditDialog(*api_, asInt(member(line, "id")), examItems_, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    closeWithOpener(dialog, this);
    // A dialog left while its save was held may have saved: the list is read again.
    auto mayHaveSaved = std::make_shared<bool>(false);
    connect(dialog, &QDialog::finished, dialog, [dialog, mayHaveSaved] { *mayHaveSaved = dialog->mayHaveSaved(); });
    dialog->open();
    const int result = co_await dialogResult(dialog);
    if ((result == QDialog::Accepted || *mayHaveSaved) && self)
        co_await list_->reload();
}

QCoro::Task<void> NewExamHeldsScreen::remove(Json line)
{
    QPointer<NewExamHeldsScreen> self(this);
    const qint64 id = asInt(member(line, "id"));
    const PageApi api = api_;
    ServerAction action = [api, id]() -> QCoro::Task<void> {
        PageApi local = api;
        co_await apiIn(local).exams().deleteHeld(id);
    };
    const std::optional<QString> done = QStringLiteral("Selected exam record has been deleted successfully.");
    const bool deleted =
        co_await deleteAfterAsking(this, {.record = QStringLiteral("Are your sure to delete the selected record?"),
                                          .question = QStringLiteral("Delete"),
                                          .confirmLabel = QStringLiteral("Delete Confirm"),
                                          .send = action,
                                          .done = done});
    if (deleted && self)
        co_await list_->reload();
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
