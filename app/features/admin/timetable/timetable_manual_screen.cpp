#include "features/admin/timetable/timetable_manual_screen.h"

#include "core/endpoints/timetable_api.h"
#include "core/models/json_values.h"
#include "features/admin/fees/fee_setup_parts.h"
#include "features/admin/router.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/snack.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

namespace {

constexpr double kManualPnoWidth = 60;
constexpr double kManualTimeWidth = 110;

const QString kManualBeforeSearch = QStringLiteral("Choose the class and press Search.");
const QString kManualNone = QStringLiteral("No subject found for this class.");
const QString kManualNoneSaved = QStringLiteral("No time table saved yet.");

// A text input of a line that writes what is typed straight into the line.
QWidget* manualInput(const QString& name, const QString& hint, double width, QString PeriodLine::*field,
                     const std::shared_ptr<PeriodLine>& line, bool number = false)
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

QString manualCell(const Json& row, const char* key) { return asText(member(row, key)); }

}  // namespace

PeriodLine PeriodLine::fromJson(const Json& row)
{
    PeriodLine line;
    line.id = asInt(member(row, "id"));
    line.subjectId = asInt(member(row, "subjectId"));
    line.staffId = asInt(member(row, "staffId"));
    line.subjectName = asText(member(row, "subjectName"));
    line.pno = asText(member(row, "pno"));
    line.timeFrom = asText(member(row, "timeFrom"));
    line.timeTo = asText(member(row, "timeTo"));
    return line;
}

std::optional<Json> PeriodLine::toSaveRow() const
{
    bool whole = false;
    const qint64 number = pno.trimmed().toLongLong(&whole, 10);
    if (!whole || number < 1)
        return std::nullopt;
    // The server names the subject without the teacher that some names carry in brackets.
    const qsizetype bracket = subjectName.indexOf(QStringLiteral(" ["));
    const QString subject = bracket < 0 ? subjectName : subjectName.left(bracket);
    Json row = Json::object();
    row["id"] = id;
    row["subjectId"] = subjectId;
    row["subjectName"] = subject.toStdString();
    row["staffId"] = staffId;
    row["pno"] = number;
    row["timeFrom"] = timeFrom.trimmed().toStdString();
    row["timeTo"] = timeTo.trimmed().toStdString();
    return row;
}

TimetableManualScreen::TimetableManualScreen(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Time Table In Manual"));
    column->addWidget(page);

    auto* criteria = new QWidget;
    criteriaBox_ = new QVBoxLayout(criteria);
    criteriaBox_->setContentsMargins(0, 0, 0, 0);
    auto* designer = actionButton(QStringLiteral("Auto Designer"), QStringLiteral("auto_awesome"), ButtonKind::Outlined);
    connect(designer, &QPushButton::clicked, this, [this] {
        // The designer takes this page's place; it is not stacked on top of it.
        if (Router* router = Router::of(this))
            router->go(QStringLiteral("/timetable/auto"));
    });
    searchButton_ = new SearchButton(QStringLiteral("Search"), [this] { runDetached(search()); });
    page->addChild(new SectionCard(QStringLiteral("Select Class"), criteria, actionRow({designer, searchButton_})));

    failureLabel_ = new QLabel;
    failureLabel_->setObjectName(QStringLiteral("loadFailure"));
    failureLabel_->setTextFormat(Qt::PlainText);
    failureLabel_->setWordWrap(true);
    setTextColor(failureLabel_, ColorRole::DangerFg);
    failureLabel_->hide();
    page->addChild(failureLabel_);

    table_ = new GridTable({QStringLiteral("P.No"), QStringLiteral("SubjectName"), QStringLiteral("From"),
                            QStringLiteral("To"), QStringLiteral("Action")},
                           kManualBeforeSearch);
    table_->setObjectName(QStringLiteral("periods"));
    save_ = filledSaveButton(QStringLiteral("Save"));
    save_->hide();
    connect(save_, &QPushButton::clicked, this, [this] { runDetached(save()); });
    page->addChild(new SectionCard(QStringLiteral("Time Table"), table_, save_));

    savedTable_ = new GridTable({QStringLiteral("P.No"), QStringLiteral("Class"), QStringLiteral("Section"),
                                 QStringLiteral("Time"), QStringLiteral("Subject")},
                                kManualNoneSaved);
    savedTable_->setObjectName(QStringLiteral("savedPeriods"));
    page->addChild(new SectionCard(QStringLiteral("Saved Time Tables"), savedTable_));
}

void TimetableManualScreen::showEvent(QShowEvent* event)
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
    // A change of choice only redraws: the lines stay until the next search.
    picker_ = new CriteriaPicker(*api_, campusesOf(this), criteria_, [] {}, options);
    criteriaBox_->insertWidget(0, picker_);
    runDetached(loadSaved());
}

void TimetableManualScreen::setSearching(bool searching)
{
    searching_ = searching;
    searchButton_->setBusy(searching);
}

void TimetableManualScreen::setSaving(bool saving)
{
    saving_ = saving;
    save_->setEnabled(!saving);
}

void TimetableManualScreen::showFailure()
{
    failureLabel_->setText(failure_.value_or(QString()));
    failureLabel_->setVisible(failure_.has_value());
}

void TimetableManualScreen::showLines()
{
    if (!lines_)
        return;
    table_->setEmptyText(kManualNone);
    save_->setVisible(!lines_->empty());
    const QPointer<TimetableManualScreen> self(this);
    std::vector<GridTable::Row> rows;
    for (const std::shared_ptr<PeriodLine>& line : *lines_) {
        TableCell pno = TableCell::control(
            [line] { return manualInput(QStringLiteral("P.No"), QString(), kManualPnoWidth, &PeriodLine::pno, line, true); });
        TableCell from = TableCell::control([line] {
            return manualInput(QStringLiteral("From"), QStringLiteral("08:00 AM"), kManualTimeWidth, &PeriodLine::timeFrom, line);
        });
        TableCell to = TableCell::control([line] {
            return manualInput(QStringLiteral("To"), QStringLiteral("08:40 AM"), kManualTimeWidth, &PeriodLine::timeTo, line);
        });
        TableCell action;
        if (line->id >= 1)
            action = TableCell::actionsOf(
                {CellAction{.icon = QStringLiteral("delete_outline"), .tooltip = QStringLiteral("Delete"),
                            .onTriggered = [self, line] {
                                if (self)
                                    runDetached(self->deleteLine(line));
                            }}});
        rows.push_back({pno, line->subjectName, from, to, action});
    }
    table_->setRows(std::move(rows));
}

void TimetableManualScreen::showSaved()
{
    std::vector<GridTable::Row> rows;
    for (const Json& period : saved_.value_or(JsonRows())) {
        const QString time = manualCell(period, "reminderTime") + QStringLiteral(" - ") + manualCell(period, "endTime");
        rows.push_back({manualCell(period, "pno"), manualCell(period, "className"), manualCell(period, "sectionName"),
                        time, manualCell(period, "reminderValue")});
    }
    savedTable_->setRows(std::move(rows));
}

QCoro::Task<void> TimetableManualScreen::loadSaved()
{
    const auto ticket = savedSerial_.next();
    Alive<TimetableManualScreen> self(this);
    failure_.reset();
    showFailure();
    std::optional<AdminApi> api = api_;
    JsonRows rows;
    std::optional<QString> failure;
    try {
        rows = co_await usableApi(api).timetable().savedTimetable();
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!self || !savedSerial_.isLatest(ticket))
        co_return;
    if (failure) {
        failure_ = failure;
        showFailure();
        co_return;
    }
    saved_ = std::move(rows);
    showSaved();
}

QCoro::Task<void> TimetableManualScreen::search(std::optional<Choice> again)
{
    if (searching_)
        co_return;
    const Criteria chosen = criteria_;
    if (!again && (!chosen.classId || !chosen.sectionId || !chosen.campusId)) {
        showSnack(this, QStringLiteral("Choose the campus, class and section."), true);
        co_return;
    }
    const Choice choice = again ? *again : Choice{*chosen.campusId, *chosen.classId, *chosen.sectionId};
    const auto ticket = searchSerial_.next();
    Alive<TimetableManualScreen> self(this);
    setSearching(true);
    failure_.reset();
    showFailure();
    std::optional<AdminApi> api = api_;
    JsonRows rows;
    std::optional<QString> failure;
    try {
        rows = co_await usableApi(api).timetable().manualTimetable(choice.classId, choice.sectionId, choice.campusId);
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!self)
        co_return;
    setSearching(false);
    if (!searchSerial_.isLatest(ticket))
        co_return;
    if (failure) {
        failure_ = failure;
        showFailure();
        co_return;
    }
    std::vector<std::shared_ptr<PeriodLine>> lines;
    for (const Json& row : rows)
        lines.push_back(std::make_shared<PeriodLine>(PeriodLine::fromJson(row)));
    lines_ = std::move(lines);
    listed_ = choice;
    showLines();
    // A search pressed says what it found; the lines read again after a save do not.
    if (!again)
        sayFound(this, std::int64_t(lines_->size()));
}

void TimetableManualScreen::reloadBoth()
{
    // Side by side: each answer fills only its own list. The lines come back for the
    // class-section they were saved for, whatever the picker shows now.
    runDetached(search(listed_));
    runDetached(loadSaved());
}

QCoro::Task<void> TimetableManualScreen::save()
{
    if (saving_ || !lines_ || !listed_)
        co_return;
    JsonRows rows;
    for (const std::shared_ptr<PeriodLine>& line : *lines_)
        if (std::optional<Json> row = line->toSaveRow())
            rows.push_back(std::move(*row));
    if (rows.empty()) {
        showSnack(this, QStringLiteral("Enter the period number (P.No) of at least one subject."), true);
        co_return;
    }
    Alive<TimetableManualScreen> self(this);
    const Choice choice = *listed_;
    const std::optional<AdminApi> api = api_;
    ServerAction action = [api, choice, rows]() -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        co_await usableApi(local).timetable().saveManualTimetable(choice.campusId, choice.classId, choice.sectionId, rows);
    };
    const QPointer<TimetableManualScreen> guard(this);
    GuardOptions options;
    options.done = QStringLiteral("success");
    std::function<void(bool)> busy = [guard](bool on) {
        if (guard)
            guard->setSaving(on);
    };
    // Held on a lost answer until the saved timetable has been read again.
    options.recheck = recheckThrough(
        this,
        [guard]() -> QCoro::Task<void> {
            if (guard)
                co_await guard->loadSaved();
        },
        [guard]() -> std::optional<QString> { return guard ? guard->failure_ : std::nullopt; });
    const bool saved = co_await guarded(this, busy, action, options);
    if (saved && self)
        reloadBoth();
}

QCoro::Task<void> TimetableManualScreen::deleteLine(std::shared_ptr<PeriodLine> line)
{
    Alive<TimetableManualScreen> self(this);
    ConfirmRequest request;
    request.title = QStringLiteral("Delete");
    request.message = QStringLiteral("Delete the period of %1?").arg(line->subjectName);
    request.confirmLabel = QStringLiteral("Delete");
    request.destructive = true;
    const qint64 id = line->id;
    const std::optional<AdminApi> api = api_;
    ServerAction action = [api, id]() -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        co_await usableApi(local).timetable().deletePeriod(id);
    };
    const std::optional<QString> done = QStringLiteral("Time Table record deleted successfully.");
    const bool deleted = co_await deleteAfterAsking(this, request, action, done);
    if (deleted && self)
        reloadBoth();
}

}  // namespace zorvane
