#include "features/admin/timetable/timetable_auto_screen.h"

#include "core/endpoints/timetable_api.h"
#include "core/models/json_values.h"
#include "features/admin/fees/fee_setup_parts.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/flow_layout.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/snack.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

namespace {

constexpr int kAutoRowGap = 12;
constexpr int kAutoHeadingGap = 16;
constexpr double kAutoStartWidth = 170;
constexpr double kAutoDurationWidth = 150;
constexpr double kAutoPerDayWidth = 160;
constexpr double kAutoCheckWidth = 120;
constexpr double kAutoPeriodNoWidth = 70;
constexpr double kAutoDescriptionWidth = 200;
constexpr double kAutoOtherDurationWidth = 90;

const QString kAutoNoOther = QStringLiteral("No other period.");
const QString kAutoNoProposal = QStringLiteral("No teaching subjects are assigned yet (Time Table > Teaching Subject).");
const QString kAutoFillOthers = QStringLiteral("Fill the period, description and duration of every other period.");

// The trimmed text as a decimal whole number; none otherwise.
std::optional<qint64> autoWhole(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QWidget* autoInput(const QString& name, double width, QString OtherPeriodLine::*field,
                   const std::shared_ptr<OtherPeriodLine>& line, bool number)
{
    auto* edit = new FieldLineEdit;
    edit->setObjectName(name);
    edit->setAccessibleName(name);
    if (number)
        edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    edit->setText((*line).*field);
    QObject::connect(edit, &QLineEdit::textEdited, edit, [line, field](const QString& text) { (*line).*field = text; });
    return new FieldBox(width, edit);
}

AppTextField* autoNumberField(const QString& label)
{
    auto* field = new AppTextField(label);
    field->setObjectName(label);
    field->setKeyboardKind(KeyboardKind::Number);
    return field;
}

QString autoText(const Json& row, const char* key) { return asText(member(row, key)); }

}  // namespace

QTime TimetableAutoScreen::startTimeOf(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    std::optional<qint64> hour = autoWhole(parts.value(0));
    std::optional<qint64> minute = parts.size() >= 2 ? autoWhole(parts.at(1)) : std::optional<qint64>(0);
    if (!hour || *hour < 0 || *hour > 23)
        hour = 8;
    if (!minute || *minute < 0 || *minute > 59)
        minute = 0;
    return QTime(int(*hour), int(*minute));
}

TimetableAutoScreen::TimetableAutoScreen(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("TimeTableAutoDesigner"));
    column->addWidget(page);

    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    auto* row = new QWidget;
    auto* flow = new FlowLayout(row, kAutoRowGap, kAutoRowGap);
    auto* pickerHolder = new QWidget;
    pickerBox_ = new QVBoxLayout(pickerHolder);
    pickerBox_->setContentsMargins(0, 0, 0, 0);
    flow->addWidget(pickerHolder);
    start_ = new TimeBox(QStringLiteral("First Period Start *"), kAutoStartWidth, QTime(8, 0));
    flow->addWidget(start_);
    duration_ = autoNumberField(QStringLiteral("Period Duration *"));
    duration_->setText(QStringLiteral("40"));
    flow->addWidget(new FieldBox(kAutoDurationWidth, duration_));
    perDay_ = autoNumberField(QStringLiteral("No Of Period/Day *"));
    perDay_->setText(QStringLiteral("0"));
    perDay_->setEnabled(false);
    flow->addWidget(new FieldBox(kAutoPerDayWidth, perDay_));
    // Not part of the configuration: it only decides whether the periods a day can be edited.
    auto_ = checkTile(QStringLiteral("Auto"));
    auto_->setChecked(true);
    connect(auto_, &QCheckBox::toggled, this, [this](bool on) { perDay_->setEnabled(!on); });
    // The fields keep room for an error line under their boxes; the Auto box stands level
    // with the boxes, in a band of an input's height.
    auto* autoBand = new QWidget;
    auto* autoColumn = new QVBoxLayout(autoBand);
    autoColumn->setContentsMargins(0, 0, 0, 0);
    autoColumn->addWidget(new FieldBox(kAutoCheckWidth, auto_), 0, Qt::AlignVCenter);
    const auto fitBand = [autoBand] { autoBand->setFixedHeight(AdminTheme::instance().dims().controlHeight); };
    fitBand();
    connect(&AdminTheme::instance(), &AdminTheme::screenClassChanged, autoBand, fitBand);
    flow->addWidget(autoBand);
    bodyColumn->addWidget(row);
    bodyColumn->addSpacing(kAutoHeadingGap);
    auto* heading = new QLabel(QStringLiteral("Other(Period Break, Assembly etc)"));
    heading->setTextFormat(Qt::PlainText);
    setTextStyle(heading, TextRole::TitleSmall);
    bodyColumn->addWidget(heading);
    othersTable_ = new GridTable({QStringLiteral("Period"), QStringLiteral("Describtion"), QStringLiteral("Duration"),
                                  QString()},
                                 kAutoNoOther);
    othersTable_->setObjectName(QStringLiteral("otherPeriods"));
    bodyColumn->addWidget(othersTable_);
    auto* add = actionButton(QStringLiteral("Add"), QStringLiteral("add"), ButtonKind::Text);
    connect(add, &QPushButton::clicked, this, [this] {
        others_.push_back(std::make_shared<OtherPeriodLine>());
        showOthers();
        othersTable_->table()->focusRow(int(others_.size()) - 1);
        showSnack(this, rowAddedText(others_.size()));
    });
    bodyColumn->addWidget(add, 0, Qt::AlignLeft);

    saveConfig_ = actionButton(QStringLiteral("Save Configuration"), QString(), ButtonKind::Outlined);
    connect(saveConfig_, &QPushButton::clicked, this, [this] { runDetached(saveConfig()); });
    apply_ = actionButton(QStringLiteral("Apply"), QString(), ButtonKind::Filled);
    connect(apply_, &QPushButton::clicked, this, [this] { runDetached(generate()); });
    page->addChild(new SectionCard(QStringLiteral("Time Table Configuration"), body, actionRow({saveConfig_, apply_})));

    failureLabel_ = new QLabel;
    failureLabel_->setObjectName(QStringLiteral("loadFailure"));
    failureLabel_->setTextFormat(Qt::PlainText);
    failureLabel_->setWordWrap(true);
    setTextColor(failureLabel_, ColorRole::DangerFg);
    failureLabel_->hide();
    page->addChild(failureLabel_);

    proposalTable_ = new GridTable({QStringLiteral("Class"), QStringLiteral("Section"), QStringLiteral("Period"),
                                    QStringLiteral("Time"), QStringLiteral("Subject")},
                                   kAutoNoProposal);
    proposalTable_->setObjectName(QStringLiteral("proposal"));
    saveTable_ = filledSaveButton(QStringLiteral("Save"));
    connect(saveTable_, &QPushButton::clicked, this, [this] { runDetached(saveTable()); });
    proposalCard_ = new SectionCard(QStringLiteral("Time Table"), proposalTable_, saveTable_);
    proposalCard_->hide();
    page->addChild(proposalCard_);
    showOthers();
}

void TimetableAutoScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    if (AdminApi* shellApi = apiOf(this))
        api_ = *shellApi;
    if (!api_)
        return;
    picker_ = new CriteriaPicker(*api_, campusesOf(this), criteria_, [this] { runDetached(loadConfig()); },
                                 CriteriaPicker::Options{});
    pickerBox_->addWidget(picker_);
}

void TimetableAutoScreen::setBusy(bool busy)
{
    busy_ = busy;
    saveConfig_->setEnabled(!busy);
    apply_->setEnabled(!busy);
    saveTable_->setEnabled(!busy);
}

void TimetableAutoScreen::showFailure()
{
    failureLabel_->setText(failure_.value_or(QString()));
    failureLabel_->setVisible(failure_.has_value());
}

void TimetableAutoScreen::showOthers()
{
    const QPointer<TimetableAutoScreen> self(this);
    std::vector<GridTable::Row> rows;
    for (const std::shared_ptr<OtherPeriodLine>& line : others_) {
        TableCell period = TableCell::control([line] {
            return autoInput(QStringLiteral("Period"), kAutoPeriodNoWidth, &OtherPeriodLine::periodNo, line, true);
        });
        TableCell description = TableCell::control([line] {
            return autoInput(QStringLiteral("Describtion"), kAutoDescriptionWidth, &OtherPeriodLine::description, line, false);
        });
        TableCell duration = TableCell::control([line] {
            return autoInput(QStringLiteral("Duration"), kAutoOtherDurationWidth, &OtherPeriodLine::duration, line, true);
        });
        TableCell remove = TableCell::actionsOf(
            {CellAction{.icon = QStringLiteral("remove_circle_outline"), .tooltip = QStringLiteral("Remove"),
                        .onTriggered = [self, line] {
                            if (!self)
                                return;
                            std::erase(self->others_, line);
                            self->showOthers();
                        }}});
        rows.push_back({period, description, duration, remove});
    }
    othersTable_->setRows(std::move(rows));
}

void TimetableAutoScreen::showProposal()
{
    proposalCard_->setVisible(proposal_.has_value());
    if (!proposal_)
        return;
    saveTable_->setVisible(!proposal_->empty());
    std::vector<GridTable::Row> rows;
    for (const Json& row : *proposal_) {
        const QString time = autoText(row, "timeFrom") + QStringLiteral(" TO ") + autoText(row, "timeTo");
        QString subject = autoText(row, "subjectName");
        if (!flagOf(row, "isOther"))
            subject += QStringLiteral(" [") + autoText(row, "staffName") + QStringLiteral("]");
        rows.push_back({autoText(row, "className"), autoText(row, "sectionName"), autoText(row, "period"), time, subject});
    }
    proposalTable_->setRows(std::move(rows));
}

QCoro::Task<void> TimetableAutoScreen::loadConfig()
{
    const std::optional<qint64> campus = criteria_.campusId;
    if (!campus || campus == configured_)
        co_return;
    // Recorded before asking: a campus whose load fails is asked again only once another
    // campus has been chosen in between.
    configured_ = campus;
    const auto ticket = configSerial_.next();
    Alive<TimetableAutoScreen> self(this);
    failure_.reset();
    showFailure();
    std::optional<AdminApi> api = api_;
    Json config;
    std::optional<QString> failure;
    try {
        config = co_await usableApi(api).timetable().timetableConfig(*campus);
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!self || !configSerial_.isLatest(ticket))
        co_return;
    if (failure) {
        failure_ = failure;
        showFailure();
        co_return;
    }
    JsonRows others;
    try {
        others = rowsOf(config, "otherPeriods");
    } catch (const std::exception& e) {
        failure_ = failureText(e);
        showFailure();
        co_return;
    }
    start_->setValue(startTimeOf(autoText(config, "schoolStartTime")));
    duration_->setText(autoText(config, "durationOfPeriod"));
    perDay_->setText(autoText(config, "perDayPeriod"));
    perDay_->setErrorText(std::nullopt);
    others_.clear();
    for (const Json& other : others)
        others_.push_back(std::make_shared<OtherPeriodLine>(
            OtherPeriodLine{autoText(other, "periodNo"), autoText(other, "description"), autoText(other, "duration")}));
    showOthers();
    proposal_.reset();
    showProposal();
}

std::optional<Json> TimetableAutoScreen::body()
{
    perDay_->setErrorText(std::nullopt);
    if (!criteria_.campusId) {
        showSnack(this, QStringLiteral("Campus is not Selected"), true);
        return std::nullopt;
    }
    const std::optional<qint64> duration = autoWhole(duration_->text());
    if (!duration || *duration < 1 || *duration > 240) {
        showSnack(this, QStringLiteral("Period duration must be between 1 and 240 minutes."), true);
        return std::nullopt;
    }
    Json others = Json::array();
    for (const std::shared_ptr<OtherPeriodLine>& line : others_) {
        const std::optional<qint64> number = autoWhole(line->periodNo);
        const std::optional<qint64> length = autoWhole(line->duration);
        const QString description = line->description.trimmed();
        if (!number || !length || description.isEmpty()) {
            showSnack(this, kAutoFillOthers, true);
            return std::nullopt;
        }
        Json other = Json::object();
        other["periodNo"] = *number;
        other["description"] = description.toStdString();
        other["duration"] = *length;
        others.push_back(std::move(other));
    }
    // Empty or a number that is not whole goes as 0; text that is no number at all is refused
    // rather than sent as 0.
    const QString perDayText = perDay_->text();
    if (!perDayText.trimmed().isEmpty() && !typedNumber(perDayText)) {
        perDay_->setErrorText(QStringLiteral("Enter a number"));
        return std::nullopt;
    }
    Json config = Json::object();
    config["campusId"] = *criteria_.campusId;
    config["schoolStartTime"] = start_->value().toString(QStringLiteral("HH:mm")).toStdString();
    config["durationOfPeriod"] = *duration;
    config["perDayPeriod"] = autoWhole(perDayText).value_or(0);
    config["otherPeriods"] = std::move(others);
    return config;
}

QCoro::Task<void> TimetableAutoScreen::saveConfig()
{
    if (busy_)
        co_return;
    const std::optional<Json> config = body();
    if (!config)
        co_return;
    const std::optional<AdminApi> api = api_;
    const Json sent = *config;
    ServerAction action = [api, sent]() -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        co_await usableApi(local).timetable().saveTimetableConfig(sent);
    };
    const QPointer<TimetableAutoScreen> guard(this);
    GuardOptions options;
    options.done = QStringLiteral("success");
    // After a lost answer the campus's setting is read again; the typed one stays on screen,
    // which is what the server holds when the save was booked.
    const qint64 campus = member(sent, "campusId").get<qint64>();
    options.recheck = [api, campus]() -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        co_await usableApi(local).timetable().timetableConfig(campus);
    };
    std::function<void(bool)> busy = [guard](bool on) {
        if (guard)
            guard->setBusy(on);
    };
    co_await guarded(this, busy, action, options);
}

QCoro::Task<void> TimetableAutoScreen::generate()
{
    if (busy_)
        co_return;
    const std::optional<Json> config = body();
    if (!config)
        co_return;
    Alive<TimetableAutoScreen> self(this);
    setBusy(true);
    failure_.reset();
    showFailure();
    std::optional<AdminApi> api = api_;
    const Json sent = *config;
    JsonRows rows;
    std::optional<QString> failure;
    try {
        rows = co_await usableApi(api).timetable().autoPreview(sent);
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!self)
        co_return;
    setBusy(false);
    if (failure) {
        failure_ = failure;
        showFailure();
        co_return;
    }
    proposal_ = std::move(rows);
    showProposal();
}

QCoro::Task<void> TimetableAutoScreen::saveTable()
{
    if (busy_ || !proposal_ || proposal_->empty())
        co_return;
    // The rows go back as they came, absent values as null.
    JsonRows rows;
    for (const Json& proposed : *proposal_) {
        Json row = Json::object();
        for (const char* key : {"campusId", "classId", "sectionId", "subjectId", "staffId", "period", "subjectName",
                                "timeFrom", "timeTo"})
            row[key] = member(proposed, key);
        rows.push_back(std::move(row));
    }
    const std::optional<AdminApi> api = api_;
    ServerAction action = [api, rows]() -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        co_await usableApi(local).timetable().autoSave(rows);
    };
    const QPointer<TimetableAutoScreen> guard(this);
    GuardOptions options;
    options.done = QStringLiteral("success");
    // After a lost answer the saved timetable is read again.
    options.recheck = [api]() -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        co_await usableApi(local).timetable().savedTimetable();
    };
    std::function<void(bool)> busy = [guard](bool on) {
        if (guard)
            guard->setBusy(on);
    };
    co_await guarded(this, busy, action, options);
}

}  // namespace zorvane
