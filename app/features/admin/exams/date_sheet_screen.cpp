#include "features/admin/exams/date_sheet_screen.h"

#include "core/endpoints/exams_api.h"
#include "core/models/json_values.h"
#include "features/admin/academics/exam_rules_fields.h"
#include "features/admin/fees/fee_setup_parts.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/snack.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <cmath>
#include <coroutine>

namespace zorvane {

namespace {

constexpr double kSheetDateWidth = 160;
constexpr double kSheetTimeWidth = 100;
constexpr double kSheetMarksWidth = 80;

const QString kSheetBeforeLoad = QStringLiteral("Choose the criteria and press Load.");
const QString kSheetNone = QStringLiteral("No subject found for this class.");

// A text input of a line that writes what is typed straight into the line.
QWidget* sheetInput(const QString& name, const QString& hint, double width, QString DateSheetLine::*field,
                    const std::shared_ptr<DateSheetLine>& line, bool number = false)
{
    auto* edit = new FieldLineEdit;
    edit->setObjectName(name);
    edit->setAccessibleName(name);
    edit->setPlaceholderText(hint);
    if (number)
        edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    edit->setText((*line).*field);
    QObject::connect(edit, &QLineEdit::textEdited, edit, [line, field](const QString& text) { (*line).*field = text; });
    return new FieldBox(width, edit);
}

}  // namespace

DateSheetLine DateSheetLine::fromJson(const Json& row)
{
    DateSheetLine line;
    line.id = asInt(member(row, "id"));
    line.subjectId = asInt(member(row, "subjectId"));
    line.subject = asText(member(row, "subject"));
    const std::optional<QDate> date = writtenDay(member(row, "date"));
    line.date = date && date->isValid() ? *date : QDate::currentDate();
    line.timeFrom = asText(member(row, "timeFrom"));
    line.toTime = asText(member(row, "toTime"));
    const double total = asNum(member(row, "totalMarks"));
    line.totalMarks = ExamRulesFields::decimalText(std::isfinite(total) ? total : 0);
    return line;
}

DateSheetScreen::DateSheetScreen(std::optional<qint64> examId, std::optional<qint64> examHeldId, QWidget* parent)
    : QWidget(parent)
{
    // Set before the picker first shows, so it shows them chosen.
    criteria_.examId = examId;
    criteria_.examHeldId = examHeldId;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("DateSheet Entry"));
    column->addWidget(page);

    auto* criteria = new QWidget;
    criteriaBox_ = new QVBoxLayout(criteria);
    criteriaBox_->setContentsMargins(0, 0, 0, 0);
    allSections_ = new QLabel(QStringLiteral("The date sheet will be saved for all sections of the class."));
    allSections_->setObjectName(QStringLiteral("allSectionsWarning"));
    allSections_->setWordWrap(true);
    setTextColor(allSections_, ColorRole::WarningFg);
    allSections_->hide();
    criteriaBox_->addWidget(allSections_);
    loadButton_ = new SearchButton(QStringLiteral("Load"), [this] {
        sayCount_ = true;
        runDetached(load());
    });
    page->addChild(new SectionCard(QStringLiteral("Select Criteria"), criteria, loadButton_));

    failureLabel_ = new QLabel;
    failureLabel_->setObjectName(QStringLiteral("loadFailure"));
    failureLabel_->setTextFormat(Qt::PlainText);
    failureLabel_->setWordWrap(true);
    setTextColor(failureLabel_, ColorRole::DangerFg);
    failureLabel_->hide();
    page->addChild(failureLabel_);

    table_ = new GridTable({QStringLiteral("Subject"), QStringLiteral("Date"), QStringLiteral("From"),
                            QStringLiteral("To"), QStringLiteral("T. Marks"), QStringLiteral("Action")},
                           kSheetBeforeLoad);
    save_ = filledSaveButton(QStringLiteral("Save"));
    save_->hide();
    connect(save_, &QPushButton::clicked, this, [this] { runDetached(save()); });
    page->addChild(new SectionCard(QStringLiteral("Subjects List"), table_, save_));
}

void DateSheetScreen::showEvent(QShowEvent* event)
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
    options.allSections = true;
    options.showExam = true;
    picker_ = new CriteriaPicker(*api_, campusesOf(this), criteria_, [this] { criteriaChanged(); }, options);
    criteriaBox_->insertWidget(0, picker_);
}

// A change of the criteria only redraws: the lines stay until the next load.
void DateSheetScreen::criteriaChanged()
{
    allSections_->setVisible(criteria_.sectionId == CriteriaPicker::kAllSections);
}

void DateSheetScreen::setLoading(bool loading)
{
    loading_ = loading;
    loadButton_->setBusy(loading);
}

void DateSheetScreen::setSaving(bool saving)
{
    saving_ = saving;
    save_->setEnabled(!saving);
}

void DateSheetScreen::showList()
{
    failureLabel_->setText(failure_.value_or(QString()));
    failureLabel_->setVisible(failure_.has_value());
    if (!lines_)
        return;
    table_->setEmptyText(kSheetNone);
    save_->setVisible(!lines_->empty());
    const QPointer<DateSheetScreen> self(this);
    std::vector<GridTable::Row> rows;
    for (const std::shared_ptr<DateSheetLine>& line : *lines_) {
        TableCell date = TableCell::control([line] {
            auto* box = new DateBox(QStringLiteral("Date"), kSheetDateWidth);
            box->setValue(line->date);
            QObject::connect(box, &DateBox::changed, box, [line](QDate day) { line->date = day; });
            return box;
        });
        TableCell from = TableCell::control(
            [line] { return sheetInput(QStringLiteral("From"), QStringLiteral("08:00 AM"), kSheetTimeWidth, &DateSheetLine::timeFrom, line); });
        TableCell to = TableCell::control(
            [line] { return sheetInput(QStringLiteral("To"), QStringLiteral("10:00 AM"), kSheetTimeWidth, &DateSheetLine::toTime, line); });
        TableCell total = TableCell::control([line] {
            return sheetInput(QStringLiteral("T. Marks"), QString(), kSheetMarksWidth, &DateSheetLine::totalMarks, line, true);
        });
        TableCell action;
        if (line->id >= 1)
            action = TableCell::actionsOf(
                {CellAction{.icon = QStringLiteral("delete_outline"), .tooltip = QStringLiteral("Delete"),
                            .onTriggered = [self, line] {
                                if (self)
                                    runDetached(self->deleteLine(line));
                            }}});
        rows.push_back({line->subject, date, from, to, total, action});
    }
    table_->setRows(std::move(rows));
}

QCoro::Task<void> DateSheetScreen::load()
{
    // Only a press of Search says what it found, not a reload after a save.
    const bool sayCount = std::exchange(sayCount_, false);
    if (loading_)
        co_return;
    const Criteria chosen = criteria_;
    if (!chosen.examHeldId || !chosen.classId || !chosen.campusId) {
        showSnack(this, QStringLiteral("Choose the campus, class, exam and month."), true);
        co_return;
    }
    const Choice choice{*chosen.examHeldId, *chosen.classId, chosen.sectionId.value_or(CriteriaPicker::kAllSections),
                        *chosen.campusId};
    const auto ticket = serial_.next();
    Alive<DateSheetScreen> self(this);
    setLoading(true);
    failure_.reset();
    showList();
    std::optional<AdminApi> api = api_;
    JsonRows rows;
    std::optional<QString> failure;
    try {
        rows = co_await usableApi(api).exams().datesheetGrid(choice.examHeldId, choice.classId, choice.sectionId,
                                                              choice.campusId);
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!self)
        co_return;
    setLoading(false);
    if (!serial_.isLatest(ticket))
        co_return;
    failure_ = failure;
    if (!failure) {
        std::vector<std::shared_ptr<DateSheetLine>> lines;
        for (const Json& row : rows)
            lines.push_back(std::make_shared<DateSheetLine>(DateSheetLine::fromJson(row)));
        lines_ = std::move(lines);
        loaded_ = choice;
    }
    showList();
    if (sayCount && !failure)
        sayFound(this, std::int64_t(lines_->size()));
}

QCoro::Task<void> DateSheetScreen::save()
{
    if (saving_ || !lines_ || lines_->empty() || !loaded_)
        co_return;
    JsonRows entries;
    for (const std::shared_ptr<DateSheetLine>& line : *lines_) {
        const std::optional<double> total = finiteFromText(line->totalMarks.trimmed().toStdString());
        if (!total) {
            showSnack(this, QStringLiteral("Enter the total marks of %1.").arg(line->subject), true);
            co_return;
        }
        Json entry = Json::object();
        entry["subjectId"] = line->subjectId;
        entry["date"] = ymd(line->date).toStdString();
        entry["timeFrom"] = line->timeFrom.trimmed().toStdString();
        entry["toTime"] = line->toTime.trimmed().toStdString();
        entry["totalMarks"] = *total;
        entries.push_back(std::move(entry));
    }
    Alive<DateSheetScreen> self(this);
    const Choice choice = *loaded_;
    const std::optional<AdminApi> api = api_;
    ServerAction action = [api, choice, entries]() -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        co_await usableApi(local).exams().saveDatesheet(choice.examHeldId, choice.classId, choice.sectionId,
                                                         choice.campusId, entries);
    };
    const QPointer<DateSheetScreen> guard(this);
    GuardOptions options;
    options.done = QStringLiteral("Datesheet records saved successfully.");
    std::function<void(bool)> busy = [guard](bool on) {
        if (guard)
            guard->setSaving(on);
    };
    // Held on a lost answer until the date sheet has been read again.
    options.recheck = recheckThrough(
        this,
        [guard]() -> QCoro::Task<void> {
            if (guard)
                co_await guard->load();
        },
        [guard]() -> std::optional<QString> { return guard ? guard->failure_ : std::nullopt; });
    const bool saved = co_await guarded(this, busy, action, options);
    if (saved && self)
        co_await load();
}

QCoro::Task<void> DateSheetScreen::deleteLine(std::shared_ptr<DateSheetLine> line)
{
    Alive<DateSheetScreen> self(this);
    ConfirmRequest request;
    request.title = QStringLiteral("Are you Sure to delete?");
    request.message = QStringLiteral("Delete the date of %1?").arg(line->subject);
    request.confirmLabel = QStringLiteral("Yes");
    request.destructive = true;
    const qint64 id = line->id;
    const std::optional<AdminApi> api = api_;
    ServerAction action = [api, id]() -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        co_await usableApi(local).exams().deleteDatesheetRow(id);
    };
    const std::optional<QString> done = QStringLiteral("Date deleted successfully.");
    const bool deleted = co_await deleteAfterAsking(this, request, action, done);
    if (deleted && self)
        co_await load();
}

}  // namespace zorvane
