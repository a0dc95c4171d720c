#include "features/admin/exams/add_exam_remarks_screen.h"

#include "core/endpoints/exams_api.h"
#include "core/models/json_values.h"
#include "features/admin/exams/result_fields.h"
#include "features/admin/fees/fee_setup_parts.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/snack.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <coroutine>

namespace zorvane {

namespace {

constexpr double kRemarksChoiceWidth = 150;
constexpr double kRemarksTextWidth = 260;
constexpr double kRemarksAttendanceWidth = 110;
constexpr int kRemarksMaxLength = 250;

const QString kRemarksBeforeSearch = QStringLiteral("Choose the criteria and press Search.");
const QString kRemarksNone = QStringLiteral("No student found.");

// The text a cell shows: the edit of the student, else the stored value, else "".
QString remarksCurrent(const RemarkEdits& edits, const Json& row, const char* key)
{
    const qint64 admissionId = asInt(member(row, "admissionId"));
    if (const std::optional<QString> edited = edits.value(admissionId, QString::fromLatin1(key)))
        return *edited;
    const Json& remark = member(row, "remark");
    if (remark.is_object())
        return asText(member(remark, key));
    return QString();
}

QWidget* remarksTextCell(const RemarkField& field, const QString& current, std::function<void(const QString&)> record)
{
    auto* edit = new FieldLineEdit;
    edit->setObjectName(field.label);
    edit->setAccessibleName(field.label);
    edit->setValidator(new LengthValidator(kRemarksMaxLength, edit));
    edit->setText(current);
    QObject::connect(edit, &QLineEdit::textEdited, edit, std::move(record));
    const bool wide = QString::fromLatin1(field.key) == QStringLiteral("remarks");
    return new FieldBox(wide ? kRemarksTextWidth : kRemarksAttendanceWidth, edit);
}

}  // namespace

void RemarkEdits::set(qint64 admissionId, const QString& key, const QString& text)
{
    auto student = std::find_if(students_.begin(), students_.end(),
                                [admissionId](const auto& entry) { return entry.first == admissionId; });
    if (student == students_.end()) {
        students_.push_back({admissionId, {}});
        student = std::prev(students_.end());
    }
    auto& fields = student->second;
    auto field = std::find_if(fields.begin(), fields.end(), [&key](const auto& entry) { return entry.first == key; });
    if (field == fields.end())
        fields.push_back({key, text});
    else
        field->second = text;
}

std::optional<QString> RemarkEdits::value(qint64 admissionId, const QString& key) const
{
    for (const auto& [id, fields] : students_)
        if (id == admissionId)
            for (const auto& [fieldKey, text] : fields)
                if (fieldKey == key)
                    return text;
    return std::nullopt;
}

JsonRows RemarkEdits::entries() const
{
    JsonRows entries;
    for (const auto& [id, fields] : students_) {
        Json entry = Json::object();
        entry["admissionId"] = id;
        for (const auto& [key, text] : fields)
            entry[key.toStdString()] = text.toStdString();
        entries.push_back(std::move(entry));
    }
    return entries;
}

AddExamRemarksScreen::AddExamRemarksScreen(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Add Exam Remarks"));
    column->addWidget(page);

    auto* criteria = new QWidget;
    criteriaBox_ = new QVBoxLayout(criteria);
    criteriaBox_->setContentsMargins(0, 0, 0, 0);
    searchButton_ = new SearchButton(QStringLiteral("Search"), [this] {
        sayCount_ = true;
        runDetached(search());
    });
    page->addChild(new SectionCard(QStringLiteral("Select Criteria"), criteria, searchButton_));

    failureLabel_ = new QLabel;
    failureLabel_->setObjectName(QStringLiteral("loadFailure"));
    failureLabel_->setTextFormat(Qt::PlainText);
    failureLabel_->setWordWrap(true);
    setTextColor(failureLabel_, ColorRole::DangerFg);
    failureLabel_->hide();
    page->addChild(failureLabel_);

    QStringList headers{QStringLiteral("Reg. No"), QStringLiteral("Name")};
    for (const RemarkField& field : remarkFields())
        headers << field.label;
    table_ = new GridTable(headers, kRemarksBeforeSearch);
    save_ = filledSaveButton(QStringLiteral("Save"));
    save_->hide();
    connect(save_, &QPushButton::clicked, this, [this] { runDetached(save()); });
    page->addChild(new SectionCard(QStringLiteral("Student Remarks List"), table_, save_));
}

void AddExamRemarksScreen::showEvent(QShowEvent* event)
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
    options.showExam = true;
    // A change of the criteria only redraws: the rows stay until the next search.
    picker_ = new CriteriaPicker(*api_, campusesOf(this), criteria_, [] {}, options);
    criteriaBox_->addWidget(picker_);
    runDetached(loadPresets());
}

QCoro::Task<void> AddExamRemarksScreen::loadPresets()
{
    Alive<AddExamRemarksScreen> self(this);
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
    // The choice cells offer the presets: drawn again once, when they arrive.
    if (rows_ && !rows_->empty())
        showSheet();
}

void AddExamRemarksScreen::setLoading(bool loading)
{
    loading_ = loading;
    searchButton_->setBusy(loading);
}

void AddExamRemarksScreen::setSaving(bool saving)
{
    saving_ = saving;
    save_->setEnabled(!saving);
}

void AddExamRemarksScreen::showFailure()
{
    failureLabel_->setText(failure_.value_or(QString()));
    failureLabel_->setVisible(failure_.has_value());
}

void AddExamRemarksScreen::showSheet()
{
    showFailure();
    if (!rows_)
        return;
    table_->setEmptyText(kRemarksNone);
    save_->setVisible(!rows_->empty());
    const std::shared_ptr<RemarkEdits> edits = edits_;
    const QStringList presets = presets_;
    std::vector<GridTable::Row> cells;
    cells.reserve(rows_->size());
    for (const Json& row : *rows_) {
        GridTable::Row line{asText(member(row, "registrationNo")), asText(member(row, "name"))};
        const qint64 admissionId = asInt(member(row, "admissionId"));
        for (const RemarkField& field : remarkFields()) {
            const QString key = QString::fromLatin1(field.key);
            std::function<void(const QString&)> record = [edits, admissionId, key](const QString& text) {
                edits->set(admissionId, key, text);
            };
            const bool choice = field.choice;
            line.push_back(TableCell::control([edits, row, field, presets, record, choice]() -> QWidget* {
                const QString current = remarksCurrent(*edits, row, field.key);
                if (choice)
                    return remarkChoiceBox(field.label, false, kRemarksChoiceWidth, presets, current, record);
                return remarksTextCell(field, current, record);
            }));
        }
        cells.push_back(std::move(line));
    }
    table_->setRows(std::move(cells));
}

QCoro::Task<void> AddExamRemarksScreen::search()
{
    // Only a press of Search says what it found, not a reload after a save.
    const bool sayCount = std::exchange(sayCount_, false);
    const Criteria chosen = criteria_;
    if (!chosen.examHeldId || !chosen.classSectionId) {
        showSnack(this, QStringLiteral("Choose the campus, class, section, exam and month."), true);
        co_return;
    }
    const Sheet asked{*chosen.examHeldId, *chosen.classSectionId};
    const auto ticket = serial_.next();
    Alive<AddExamRemarksScreen> self(this);
    setLoading(true);
    failure_.reset();
    edits_->clear();
    showFailure();
    std::optional<AdminApi> api = api_;
    JsonRows rows;
    std::optional<QString> failure;
    try {
        rows = co_await usableApi(api).exams().remarksSheet(asked.examHeldId, asked.classSectionId);
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!self || !serial_.isLatest(ticket))
        co_return;
    setLoading(false);
    failure_ = failure;
    if (!failure) {
        rows_ = std::move(rows);
        sheet_ = asked;
    }
    showSheet();
    if (sayCount && !failure)
        sayFound(this, std::int64_t(rows_->size()));
}

QCoro::Task<void> AddExamRemarksScreen::save()
{
    if (saving_)
        co_return;
    if (!rows_ || !sheet_ || edits_->isEmpty()) {
        showSnack(this, QStringLiteral("Nothing was changed."), true);
        co_return;
    }
    Alive<AddExamRemarksScreen> self(this);
    const Sheet sheet = *sheet_;
    const JsonRows entries = edits_->entries();
    const std::optional<AdminApi> api = api_;
    ServerAction action = [api, sheet, entries]() -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        co_await usableApi(local).exams().saveRemarks(sheet.examHeldId, sheet.classSectionId, entries);
    };
    const auto busy = [self](bool on) {
        if (self)
            self->setSaving(on);
    };
    GuardOptions options;
    options.done = QStringLiteral("Remarks for Students saved successfully.");
    // Held on a lost answer until the sheet has been read again.
    options.recheck = recheckThrough(this, &AddExamRemarksScreen::search, &AddExamRemarksScreen::failure_);
    const bool saved = co_await guarded(this, busy, action, options);
    if (saved && self)
        co_await search();
}

}  // namespace zorvane
