#include "features/admin/exams/edit_student_results_screen.h"

#include "core/endpoints/exams_api.h"
#include "core/models/json_values.h"
#include "features/admin/exams/result_fields.h"
#include "features/admin/fees/fee_setup_parts.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/flow_layout.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/snack.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

namespace {

constexpr double kStudentMarksWidth = 100;
constexpr double kStudentRemarkWidth = 200;
constexpr double kStudentRemarksWideWidth = 320;

const QString kStudentNoResults = QStringLiteral("No result entered for this exam.");
const QString kStudentNotANumber = QStringLiteral("Enter a valid Number.");

QWidget* studentMarksCell(const std::shared_ptr<EditStudentResultsScreen::MarksLine>& line)
{
    auto* cell = new QWidget;
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* edit = new FieldLineEdit;
    edit->setObjectName(QStringLiteral("Marks"));
    edit->setAccessibleName(QStringLiteral("Marks"));
    edit->setPlaceholderText(QStringLiteral("A = absent"));
    edit->setText(line->text);
    QObject::connect(edit, &QLineEdit::textEdited, edit, [line](const QString& text) { line->text = text; });
    column->addWidget(new FieldBox(kStudentMarksWidth, edit));
    if (line->error) {
        auto* message = new QLabel(*line->error);
        message->setObjectName(QStringLiteral("marksError"));
        message->setTextFormat(Qt::PlainText);
        setTextColor(message, ColorRole::DangerFg);
        column->addWidget(message);
    }
    return cell;
}

}  // namespace

EditStudentResultsScreen::EditStudentResultsScreen(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Edit Student Result"));
    column->addWidget(page);

    auto* form = new QWidget;
    auto* grid = new FormGrid(form);
    auto* pickerBox = new QWidget;
    criteriaBox_ = new QVBoxLayout(pickerBox);
    criteriaBox_->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(pickerBox, FormSpan::Full);
    regNo_ = new AppTextField(QStringLiteral("Student's Reg. No."));
    regNo_->setObjectName(QStringLiteral("regNo"));
    regNo_->setInputName(QStringLiteral("Student's Reg. No."));
    regNo_->setPlaceholderText(QStringLiteral("student registration no"));
    grid->addWidget(regNo_);
    searchButton_ = new SearchButton(QStringLiteral("Search"), [this] {
        sayCount_ = true;
        runDetached(search());
    });
    page->addChild(new SectionCard(QStringLiteral("Select Criteria"), form, searchButton_));

    failureLabel_ = new QLabel;
    failureLabel_->setObjectName(QStringLiteral("loadFailure"));
    failureLabel_->setTextFormat(Qt::PlainText);
    failureLabel_->setWordWrap(true);
    setTextColor(failureLabel_, ColorRole::DangerFg);
    failureLabel_->hide();
    page->addChild(failureLabel_);

    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    table_ = new GridTable({QStringLiteral("Subject"), QStringLiteral("Marks"), QStringLiteral("Total")},
                           kStudentNoResults);
    bodyColumn->addWidget(table_);
    addRemarksBox_ = new QCheckBox(QStringLiteral("Add Exam Remarks"));
    connect(addRemarksBox_, &QCheckBox::toggled, this, [this](bool on) {
        addRemarks_ = on;
        remarksArea_->setVisible(on);
    });
    bodyColumn->addWidget(addRemarksBox_);
    remarksArea_ = new QWidget;
    remarksArea_->setObjectName(QStringLiteral("remarkFields"));
    new FlowLayout(remarksArea_, int(FormGrid::kSpacing), int(FormGrid::kSpacing));
    remarksArea_->hide();
    bodyColumn->addWidget(remarksArea_);
    save_ = filledSaveButton(QStringLiteral("Save"));
    connect(save_, &QPushButton::clicked, this, [this] { runDetached(save()); });
    resultCard_ = new SectionCard(QString(), body, save_);
    resultCard_->hide();
    page->addChild(resultCard_);
}

void EditStudentResultsScreen::showEvent(QShowEvent* event)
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
    options.showExam = true;
    // A change of the criteria only redraws: the loaded result stays.
    picker_ = new CriteriaPicker(*api_, campusesOf(this), criteria_, [] {}, options);
    criteriaBox_->addWidget(picker_);
    runDetached(loadPresets());
}

QCoro::Task<void> EditStudentResultsScreen::loadPresets()
{
    Alive<EditStudentResultsScreen> self(this);
    std::optional<AdminApi> api = api_;
    JsonRows items;
    std::optional<QString> failure;
    try {
        items = co_await usableApi(api).exams().remarkPresets();
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!self)
        co_return;
    if (failure) {
        failure_ = failure;
        showFailure();
        co_return;
    }
    presets_ = remarkPresetTexts(items);
    if (result_)
        showRemarkFields();
}

void EditStudentResultsScreen::setLoading(bool loading)
{
    loading_ = loading;
    searchButton_->setBusy(loading);
}

void EditStudentResultsScreen::setSaving(bool saving)
{
    saving_ = saving;
    save_->setEnabled(!saving);
}

void EditStudentResultsScreen::showFailure()
{
    failureLabel_->setText(failure_.value_or(QString()));
    failureLabel_->setVisible(failure_.has_value());
}

void EditStudentResultsScreen::showResult()
{
    showFailure();
    resultCard_->setVisible(result_.has_value());
    if (!result_)
        return;
    resultCard_->titleLabel()->setText(asText(member(*result_, "registrationNo")) + QStringLiteral(" - ")
                                       + asText(member(*result_, "name")));
    showMarks();
    {
        const QSignalBlocker quiet(addRemarksBox_);
        addRemarksBox_->setChecked(addRemarks_);
    }
    remarksArea_->setVisible(addRemarks_);
    showRemarkFields();
}

void EditStudentResultsScreen::showMarks()
{
    std::vector<GridTable::Row> rows;
    const JsonRows results = rowsOf(*result_, "results");
    for (std::size_t i = 0; i < results.size() && i < marks_.size(); ++i) {
        const Json& row = results[i];
        const Json& total = member(row, "totalMarks");
        const std::shared_ptr<MarksLine> line = marks_[i];
        rows.push_back({asText(member(row, "subject")), TableCell::control([line] { return studentMarksCell(line); }),
                        total.is_null() ? QString() : markText(asNum(total))});
    }
    table_->setRows(std::move(rows));
}

void EditStudentResultsScreen::showRemarkFields()
{
    QLayout* flow = remarksArea_->layout();
    while (QLayoutItem* item = flow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const RemarkField& field : remarkFields()) {
        const std::string key = field.key;
        // The sheet's header keeps its old spelling; here the field reads as a word.
        const QString label = key == "confid" ? QStringLiteral("Confidence") : field.label;
        const QString current = remarks_[key];
        if (field.choice) {
            flow->addWidget(remarkChoiceBox(label, true, kStudentRemarkWidth, presets_, current,
                                            [this, key](const QString& text) { remarks_[key] = text; }));
            continue;
        }
        auto* edit = new AppTextField(label);
        edit->setObjectName(label);
        edit->setInputName(label);
        edit->setText(current);
        connect(edit, &AppTextField::textEdited, this, [this, key](const QString& text) { remarks_[key] = text; });
        flow->addWidget(new FieldBox(key == "remarks" ? kStudentRemarksWideWidth : kStudentRemarkWidth, edit));
    }
}

QCoro::Task<void> EditStudentResultsScreen::search()
{
    // Only a press of Search says what it found, not a reload after a save.
    const bool sayCount = std::exchange(sayCount_, false);
    const Criteria chosen = criteria_;
    const QString regNo = regNo_->text().trimmed();
    if (!chosen.examHeldId || !chosen.campusId || regNo.isEmpty()) {
        showSnack(this, QStringLiteral("Choose the campus, exam, month and enter the registration no."), true);
        co_return;
    }
    const qint64 examHeldId = *chosen.examHeldId;
    const qint64 campusId = *chosen.campusId;
    const auto ticket = serial_.next();
    Alive<EditStudentResultsScreen> self(this);
    setLoading(true);
    failure_.reset();
    result_.reset();
    showResult();
    std::optional<AdminApi> api = api_;
    Json reply;
    JsonRows results;
    std::optional<QString> failure;
    try {
        reply = co_await usableApi(api).exams().studentResults(examHeldId, regNo, campusId);
        // No "results" (absent or null) is a student without results: the card still opens,
        // so the remarks can be kept. A "results" that is not a list of objects is a failure.
        results = rowsOf(reply, "results");
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!self || !serial_.isLatest(ticket))
        co_return;
    setLoading(false);
    failure_ = failure;
    if (!failure) {
        marks_.clear();
        for (const Json& row : results) {
            auto line = std::make_shared<MarksLine>();
            line->resultId = asInt(member(row, "id"));
            line->text = markFieldText(row);
            marks_.push_back(std::move(line));
        }
        const Json& remark = member(reply, "remark");
        remarks_.clear();
        for (const RemarkField& field : remarkFields())
            remarks_[field.key] = remark.is_object() ? asText(member(remark, field.key)) : QString();
        addRemarks_ = remark.is_object();
        result_ = std::move(reply);
        resultHeldId_ = examHeldId;
    }
    showResult();
    if (sayCount && !failure)
        sayFound(this, std::int64_t(marks_.size()));
}

QCoro::Task<void> EditStudentResultsScreen::save()
{
    if (saving_ || !result_)
        co_return;
    JsonRows marks;
    bool refused = false;
    for (const std::shared_ptr<MarksLine>& line : marks_) {
        line->error.reset();
        if (refused)
            continue;
        const TypedMark mark = TypedMark::read(line->text);
        switch (mark.kind) {
        case TypedMark::Kind::Empty:
            break;
        case TypedMark::Kind::Absent:
            marks.push_back(Json{{"resultId", line->resultId}, {"absent", true}});
            break;
        case TypedMark::Kind::Number:
            marks.push_back(Json{{"resultId", line->resultId}, {"marks", mark.value}});
            break;
        case TypedMark::Kind::Unreadable:
            line->error = kStudentNotANumber;
            refused = true;
            break;
        }
    }
    showMarks();
    if (refused) {
        showSnack(this, kStudentNotANumber, true);
        co_return;
    }
    Json body = Json::object();
    body["admissionId"] = asInt(member(*result_, "admissionId"));
    body["examHeldId"] = resultHeldId_;
    body["marks"] = marks;
    if (addRemarks_) {
        Json remarks = Json::object();
        for (const RemarkField& field : remarkFields())
            remarks[field.key] = remarks_[field.key].toStdString();
        body["remarks"] = std::move(remarks);
    }
    Alive<EditStudentResultsScreen> self(this);
    const std::optional<AdminApi> api = api_;
    ServerAction action = [api, body]() -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        co_await usableApi(local).exams().saveStudentResults(body);
    };
    const auto busy = [self](bool on) {
        if (self)
            self->setSaving(on);
    };
    GuardOptions options;
    options.done = QStringLiteral("Result records modified successfully.");
    // Held on a lost answer until the sheet has been read again.
    options.recheck = recheckThrough(this, &EditStudentResultsScreen::search, &EditStudentResultsScreen::failure_);
    const bool saved = co_await guarded(this, busy, action, options);
    if (saved && self)
        co_await search();
}

}  // namespace zorvane
