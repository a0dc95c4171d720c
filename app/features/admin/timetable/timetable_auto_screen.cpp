/*
 * Edits the timetable settings of one campus, has the server propose a timetable from them and
 * saves that proposal. Two RecordEditors carry the work: config_ loads, checks and saves the
 * settings, and table_ loads the proposal and saves its rows. Choosing a campus clears both and
 * loads its settings; Apply then checks the fields and loads a proposal. The loaders return
 * functions that fill the page, and they hold the screen by QPointer because it may be gone when
 * an answer comes. The other periods are shared line objects that the table's cells edit in place.
 */
#include "features/admin/timetable/timetable_auto_screen.h"

#include "core/endpoints/timetable_api.h"
#include "core/models/json_values.h"
#include "shared/admin_ui/action_buttons.h"
#include "shared/admin_ui/numbers.h"
#include "shared/admin_ui/row_helpers.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/flow_layout.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/searched_record.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/unsaved_edits.h"
#include "shared/admin_ui/typed_cells.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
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
    // " 40 " gives 40. An empty text, "4.5", "4x" and a number too large for 64 bits give none.
    // With base 10 given, "010" reads as 10 and not as octal.
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

AppTextField* autoNumberField(const QString& label)
{
    auto* field = new AppTextField(label);
    // The label doubles as the object name, so rewording a label also changes the name the field
    // is found by.
    field->setObjectName(label);
    field->setKeyboardKind(KeyboardKind::Number);
    return field;
}

QString autoText(const Json& row, const char* key) { return asText(member(row, key)); }

// A typed whole number as a number; other text as typed, which the check refuses.
Json autoNumber(const QString& text)
{
    // "45" becomes the number 45, while "4x" stays the text "4x". An empty text stays a text too
    // and does not turn into 0.
    const std::optional<qint64> whole = autoWhole(text);
    return whole ? Json(*whole) : Json(text.toStdString());
}

// The configuration as it is sent, from the fields' values or from the configuration the
// server gave, which the fields show: the same values give the same body. Empty or a number
// that is not whole goes as the periods a day 0; text that is no number at all stays for the
// check to refuse.
Json autoConfigBody(qint64 campus, QTime start, const QString& duration, const QString& perDay,
                    const std::vector<OtherPeriodLine>& lines)
{
    Json others = Json::array();
    for (const OtherPeriodLine& line : lines) {
        Json other = Json::object();
        other["periodNo"] = autoNumber(line.periodNo);
        // Trimmed for typed and loaded texts alike, so a space added at the end makes no
        // difference between two bodies.
        other["description"] = line.description.trimmed().toStdString();
        other["duration"] = autoNumber(line.duration);
        others.push_back(std::move(other));
    }
    Json config = Json::object();
    config["campusId"] = campus;
    // Only hours and minutes are sent, so a start loaded as "08:00:00" and the same time shown in
    // the box both give "08:00".
    config["schoolStartTime"] = start.toString(QStringLiteral("HH:mm")).toStdString();
    config["durationOfPeriod"] = autoNumber(duration);
    // Three outcomes: "7" is sent as 7, an empty text or "7.5" as 0, and "abc" as the text itself,
    // which refusal() reports by the same test.
    const bool noNumber = !perDay.trimmed().isEmpty() && !typedNumber(perDay);
    config["perDayPeriod"] = noNumber ? Json(perDay.toStdString()) : Json(autoWhole(perDay).value_or(0));
    config["otherPeriods"] = std::move(others);
    return config;
}

// The other periods of a configuration the server gave, as the table shows them.
std::vector<OtherPeriodLine> autoOthersOf(const Json& config)
{
    std::vector<OtherPeriodLine> lines;
    for (const Json& other : rowsOf(config, "otherPeriods"))
        lines.push_back({autoText(other, "periodNo"), autoText(other, "description"), autoText(other, "duration")});
    return lines;
}

}  // namespace

// Reads "hour:minute" and ignores anything after a second colon. Hour and minute fall back
// separately, to 8 and 0, so the result is a valid time for any text: "07:30:00" gives 7:30, "9"
// gives 9:00, "25:15" gives 8:15, "7:75" gives 7:00 and an empty text gives 8:00.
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
    const SettingsRow settings = settingsRow();
    bodyColumn->addWidget(settings.row);
    // Until the campus's configuration has come: the busy line, or what failed and "Try again".
    auto* configSign = new LoadSign([this] { runDetached(config_->load()); });
    // The sign's function reads config_ only when it runs, so the sign can be made before the
    // editor that it serves.
    bodyColumn->addWidget(configSign);
    QWidget* othersPart = otherPeriodsPart();
    bodyColumn->addWidget(othersPart);

    saveConfig_ = actionButton(QStringLiteral("Save Configuration"), QString(), ButtonKind::Outlined);
    apply_ = actionButton(QStringLiteral("Apply"), QString(), ButtonKind::Filled);
    connect(apply_, &QPushButton::clicked, this, [this] { pressApply(); });
    page->addChild(new SectionCard(QStringLiteral("Time Table Configuration"), body, actionRow({saveConfig_, apply_})));

    proposalTable_ = new GridTable({QStringLiteral("Class"), QStringLiteral("Section"), QStringLiteral("Period"),
                                    QStringLiteral("Time"), QStringLiteral("Subject")},
                                   kAutoNoProposal);
    proposalTable_->setObjectName(QStringLiteral("proposal"));
    saveTable_ = filledSaveButton(QStringLiteral("Save"));
    proposalCard_ = new SectionCard(QStringLiteral("Time Table"), proposalTable_, saveTable_);
    // Trying again goes through pressApply and not straight to the load, so fields changed since
    // the failure are checked first.
    auto* proposalSign = new LoadSign([this] { pressApply(); });
    page->addChild(proposalSign);
    page->addChild(proposalCard_);
    showOthers();

    config_ = new RecordEditor(this, othersPart, configSign, configOptions());
    // The campus picker is not among these parts. It has to stay usable while the editor is
    // cleared, since choosing a campus is what starts a load.
    for (QWidget* part : settings.configured)
        config_->addContent(part);
    config_->setSaveButton(saveConfig_, false);
    // The click is handled here so that a missing campus is answered with a message before the
    // editor is asked to save.
    connect(saveConfig_, &QPushButton::clicked, this, [this] {
        if (!criteria_.campusId)
            showSnack(this, QStringLiteral("Campus is not Selected"), true);
        else
            config_->press();
    });
    // Nothing shows until a campus is chosen.
    config_->clear();

    table_ = new RecordEditor(this, proposalCard_, proposalSign, proposalOptions());
    table_->setSaveButton(saveTable_);
    // Nothing shows until Apply.
    table_->clear();
}

TimetableAutoScreen::SettingsRow TimetableAutoScreen::settingsRow()
{
    auto* row = new QWidget;
    auto* flow = new FlowLayout(row, kAutoRowGap, kAutoRowGap);
    auto* pickerHolder = new QWidget;
    pickerBox_ = new QVBoxLayout(pickerHolder);
    pickerBox_->setContentsMargins(0, 0, 0, 0);
    flow->addWidget(pickerHolder);
    start_ = new TimeBox(QStringLiteral("First Period Start *"), kAutoStartWidth, QTime(8, 0));
    flow->addWidget(start_);
    duration_ = autoNumberField(QStringLiteral("Period Duration *"));
    // This and the 0 below are only starting texts; the first configuration loaded replaces both.
    duration_->setText(QStringLiteral("40"));
    auto* durationBox = new FieldBox(kAutoDurationWidth, duration_);
    flow->addWidget(durationBox);
    perDay_ = autoNumberField(QStringLiteral("No Of Period/Day *"));
    perDay_->setText(QStringLiteral("0"));
    // Matches the Auto box, which starts checked. The box is checked before its signal is
    // connected, so the handler does not run for the starting state. A disabled field still
    // counts: its text goes into the body as usual.
    perDay_->setEnabled(false);
    auto* perDayBox = new FieldBox(kAutoPerDayWidth, perDay_);
    flow->addWidget(perDayBox);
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
    // The height depends on the theme's screen class, so it is set once now and again at each
    // change of class. With autoBand as the connection's context, the updates end when the band is
    // destroyed.
    const auto fitBand = [autoBand] { autoBand->setFixedHeight(AdminTheme::instance().dims().controlHeight); };
    fitBand();
    connect(&AdminTheme::instance(), &AdminTheme::screenClassChanged, autoBand, fitBand);
    flow->addWidget(autoBand);
    return {row, {start_, durationBox, perDayBox, autoBand}};
}

QWidget* TimetableAutoScreen::otherPeriodsPart()
{
    auto* othersPart = new QWidget;
    auto* othersColumn = new QVBoxLayout(othersPart);
    othersColumn->setContentsMargins(0, 0, 0, 0);
    othersColumn->addSpacing(kAutoHeadingGap);
    auto* heading = new QLabel(QStringLiteral("Other(Period Break, Assembly etc)"));
    heading->setTextFormat(Qt::PlainText);
    setTextStyle(heading, TextRole::TitleSmall);
    othersColumn->addWidget(heading);
    othersTable_ = new GridTable({QStringLiteral("Period"), QStringLiteral("Describtion"), QStringLiteral("Duration"),
                                  QString()},
                                 kAutoNoOther);
    othersTable_->setObjectName(QStringLiteral("otherPeriods"));
    othersColumn->addWidget(othersTable_);
    auto* add = actionButton(QStringLiteral("Add"), QStringLiteral("add"), ButtonKind::Text);
    connect(add, &QPushButton::clicked, this, [this] {
        // The new line is empty, and refusal() turns down both Save Configuration and Apply until
        // its three texts are filled or it is removed.
        others_.push_back(std::make_shared<OtherPeriodLine>());
        showOthers();
        // Comes after showOthers, which gives the table the new row count. With two lines before,
        // the added one is the third and has row index 2.
        othersTable_->table()->focusRow(int(others_.size()) - 1);
        showSnack(this, rowAddedText(others_.size()));
    });
    othersColumn->addWidget(add, 0, Qt::AlignLeft);
    return othersPart;
}

RecordEditorOptions TimetableAutoScreen::configOptions()
{
    const QPointer<TimetableAutoScreen> self(this);
    RecordEditorOptions config;
    config.load = [self]() -> QCoro::Task<std::function<void()>> {
        PageApi api = self ? self->api_ : PageApi();
        // The campus is read before the wait, so the request is for the campus chosen when the
        // load starts.
        const qint64 campus = self ? self->criteria_.campusId.value_or(0) : 0;
        const Json loaded = co_await apiIn(api).timetable().timetableConfig(campus);
        // Read before anything is shown, so that a configuration that cannot be read leaves
        // the fields as they were.
        const std::vector<OtherPeriodLine> others = autoOthersOf(loaded);
        co_return [self, loaded, others] {
            if (!self)
                return;
            self->start_->setValue(startTimeOf(autoText(loaded, "schoolStartTime")));
            self->duration_->setText(autoText(loaded, "durationOfPeriod"));
            self->perDay_->setText(autoText(loaded, "perDayPeriod"));
            // An error shown for the former text would otherwise stay under the loaded value.
            self->perDay_->setErrorText(std::nullopt);
            self->others_.clear();
            // Each line gets an object of its own, which its cells then edit; the loaded copy
            // stays unchanged.
            for (const OtherPeriodLine& other : others)
                self->others_.push_back(std::make_shared<OtherPeriodLine>(other));
            self->showOthers();
        };
    };
    config.body = [this] { return configBody(); };
    // The campus is chosen in the picker (which asks before it replaces typed work), not typed:
    // what counts as unsaved is the configuration of the campus it was read for.
    config.unsaved = [this] {
        Json body = configBody();
        // The picker writes a new campus into criteria_ before campusChosen asks about unsaved
        // work. With campus 3 loaded and 4 just picked, the body would differ by its campus alone;
        // putting 3 back leaves only typed changes to count.
        body["campusId"] = configured_.value_or(0);
        return body;
    };
    // Read again before a save: what this user left alone goes back as the school now holds it.
    config.reread = [self]() -> QCoro::Task<Json> {
        PageApi api = self ? self->api_ : PageApi();
        const qint64 campus = self ? self->criteria_.campusId.value_or(0) : 0;
        const Json loaded = co_await apiIn(api).timetable().timetableConfig(campus);
        // The loaded texts take the same way as the fields, through startTimeOf and
        // autoConfigBody. Built differently, equal settings could look like changes.
        co_return autoConfigBody(campus, startTimeOf(autoText(loaded, "schoolStartTime")),
                                 autoText(loaded, "durationOfPeriod"), autoText(loaded, "perDayPeriod"),
                                 autoOthersOf(loaded));
    };
    config.check = [this] { return refusal(); };
    config.showErrors = [this](const FieldErrors& errors) { showErrors(errors); };
    config.send = [self](Json body) -> QCoro::Task<QString> {
        PageApi api = self ? self->api_ : PageApi();
        co_await apiIn(api).timetable().saveTimetableConfig(body);
        co_return QString();
    };
    config.savedMessage = QStringLiteral("success");
    return config;
}

RecordEditorOptions TimetableAutoScreen::proposalOptions()
{
    const QPointer<TimetableAutoScreen> self(this);
    RecordEditorOptions proposal;
    proposal.load = [self]() -> QCoro::Task<std::function<void()>> {
        PageApi api = self ? self->api_ : PageApi();
        // The proposal is asked for with the fields as they stand now, whether or not that
        // configuration has been saved.
        const Json sent = self ? self->configBody() : Json::object();
        const JsonRows rows = co_await apiIn(api).timetable().autoPreview(sent);
        co_return [self, rows] {
            if (!self)
                return;
            self->proposal_ = rows;
            self->showProposal();
        };
    };
    proposal.body = [this] { return proposalBody(); };
    proposal.send = [self](Json body) -> QCoro::Task<QString> {
        PageApi api = self ? self->api_ : PageApi();
        // proposalBody wraps the periods in an object; the endpoint takes the bare rows, so they
        // are unwrapped again here.
        const JsonRows rows = rowsOf(body, "rows");
        co_await apiIn(api).timetable().autoSave(rows);
        co_return QString();
    };
    proposal.savedMessage = QStringLiteral("success");
    // The load of this editor is autoPreview. Loading after a save would ask for a new proposal
    // instead of reading what was saved.
    proposal.reloadAfterSave = false;
    // Each period sent stands among the saved timetable's periods once saved; a timetable saved
    // anew replaces the periods that stood, so a period that stood as sent before cannot show it.
    proposal.notSavedMessage = QStringLiteral("The timetable was not saved.");
    proposal.readBack.rows = [self](Json) -> QCoro::Task<JsonRows> {
        PageApi api = self ? self->api_ : PageApi();
        co_return co_await apiIn(api).timetable().savedTimetable();
    };
    // Splits the sent body into its periods, so that each is looked for by itself in the saved
    // list.
    proposal.readBack.records = [](const Json& sent) { return rowsOf(sent, "rows"); };
    // The saved timetable lists a period's number, subject and times under names of its own.
    proposal.readBack.renamed = {{QStringLiteral("period"), QStringLiteral("pno")},
                                 {QStringLiteral("subjectName"), QStringLiteral("reminderValue")},
                                 {QStringLiteral("timeFrom"), QStringLiteral("reminderTime")},
                                 {QStringLiteral("timeTo"), QStringLiteral("endTime")}};
    proposal.readBack.replaces = true;
    return proposal;
}

// Run by pageStart_. Without an api there is no picker, so no campus can be chosen and both
// editors stay cleared.
void TimetableAutoScreen::start()
{
    if (!api_)
        return;
    picker_ = new CriteriaPicker(*api_, campusesOf(this), criteria_, [this] { campusChosen(); },
                                 CriteriaPicker::Options{});
    pickerBox_->addWidget(picker_);
}

// Must be called after lines are added to or removed from others_, since the table is told the
// number of rows here and not by the list itself.
void TimetableAutoScreen::showOthers()
{
    const QPointer<TimetableAutoScreen> self(this);
    // A period's cells are made from the lines the page keeps when its row is shown or asked for.
    othersTable_->setRowSource(int(others_.size()), [self](int row) -> GridTable::Row {
        // The table may ask for a row when the screen has gone or the list has become shorter; it
        // then gets an empty row.
        if (!self || row < 0 || row >= int(self->others_.size()))
            return {};
        GridTable* table = self->othersTable_;
        // The cells and the Remove handler share the line with others_, so text typed into a cell
        // is what configBody reads, and the line stays valid for them after it has left the list.
        const std::shared_ptr<OtherPeriodLine> line = self->others_[std::size_t(row)];
        TableCell period = lineCell(table, row, 0, {QStringLiteral("Period"), QString(), QString(), kAutoPeriodNoWidth, true},
                                    &OtherPeriodLine::periodNo, line);
        TableCell description = lineCell(table, row, 1, {QStringLiteral("Describtion"), QString(), QString(), kAutoDescriptionWidth},
                                         &OtherPeriodLine::description, line);
        TableCell duration = lineCell(table, row, 2, {QStringLiteral("Duration"), QString(), QString(), kAutoOtherDurationWidth, true},
                                      &OtherPeriodLine::duration, line);
        TableCell remove = TableCell::actionsOf(
            {CellAction{.icon = QStringLiteral("remove_circle_outline"), .tooltip = QStringLiteral("Remove"),
                        .onTriggered = [self, line] {
                            if (!self)
                                return;
                            // Removes by pointer and not by row number or text, so of two lines
                            // with equal texts only the pressed one goes. Showing again renumbers
                            // the rest: with row 1 of three removed, the former row 2 becomes row
                            // 1.
                            std::erase(self->others_, line);
                            self->showOthers();
                        }}});
        return movedRow(std::move(period), std::move(description), std::move(duration), std::move(remove));
    });
}

void TimetableAutoScreen::showProposal()
{
    if (!proposal_)
        return;
    // With no period proposed there is nothing to save, so the button goes and the table is left
    // with its empty text.
    saveTable_->setVisible(!proposal_->empty());
    const QPointer<TimetableAutoScreen> self(this);
    // A proposed period's row is made from the proposal the page keeps when it is shown.
    proposalTable_->setRowSource(int(proposal_->size()), [self](int index) -> GridTable::Row {
        if (!self || !self->proposal_ || index < 0 || index >= int(self->proposal_->size()))
            return {};
        const Json& row = (*self->proposal_)[std::size_t(index)];
        const QString time = autoText(row, "timeFrom") + QStringLiteral(" TO ") + autoText(row, "timeTo");
        QString subject = autoText(row, "subjectName");
        // A lesson names its teacher in brackets, as in "Maths [name]". A period flagged isOther,
        // such as a break, shows its name alone.
        if (!flagOf(row, "isOther"))
            subject += QStringLiteral(" [") + autoText(row, "staffName") + QStringLiteral("]");
        return {autoText(row, "className"), autoText(row, "sectionName"), autoText(row, "period"), time, subject};
    });
}

void TimetableAutoScreen::campusChosen()
{
    const std::optional<qint64> campus = criteria_.campusId;
    // Choosing the loaded campus again does nothing, so typed settings are kept and no request is
    // sent.
    if (!campus || campus == configured_)
        return;
    // For the first campus no settings have been loaded that could be lost, so nothing is asked.
    if (!configured_) {
        configure();
        return;
    }
    // Another campus replaces the periods typed for this one: asked first; kept, this campus
    // shows again.
    Criteria before = criteria_;
    // criteria_ already holds the new campus, so the copy gets back the loaded one. If putting it
    // back reports a change, campusChosen finds campus and configured_ equal and stops at its
    // first check.
    before.campusId = configured_;
    changeAfterAsking(
        this, [this] { configure(); },
        [this, before] {
            if (picker_)
                picker_->putBack(before);
        });
}

void TimetableAutoScreen::configure()
{
    // Read again and not handed over by campusChosen, because this may run only after the question
    // has been answered.
    const std::optional<qint64> campus = criteria_.campusId;
    if (!campus || campus == configured_)
        return;
    // Recorded before asking: a campus whose load fails is asked again by "Try again", or once
    // another campus has been chosen in between.
    configured_ = campus;
    // A proposal belongs to the campus it was made for. If it stayed, its rows could still be
    // saved while the page shows another campus.
    proposal_.reset();
    table_->clear();
    config_->clear();
    runDetached(config_->load());
}

Json TimetableAutoScreen::configBody() const
{
    // The lines are copied out of their shared objects, so the body is a snapshot that later
    // typing does not alter.
    std::vector<OtherPeriodLine> lines;
    for (const std::shared_ptr<OtherPeriodLine>& line : others_)
        lines.push_back(*line);
    // While no campus is chosen the body carries campus 0. Save Configuration and Apply both turn
    // that case away before anything is sent.
    return autoConfigBody(criteria_.campusId.value_or(0), start_->value(), duration_->text(), perDay_->text(), lines);
}

// The order of the checks matters: pressApply shows only the first error as a message, so the
// duration comes before the other periods and these before the periods a day.
FieldErrors TimetableAutoScreen::refusal() const
{
    FieldErrors errors;
    const std::optional<qint64> duration = autoWhole(duration_->text());
    // Both ends are allowed: 1 and 240 pass, 0 and 241 do not. "40.5" is refused too, as it is not
    // a whole number.
    if (!duration || *duration < 1 || *duration > 240)
        errors.append({QStringLiteral("durationOfPeriod"), QStringLiteral("Period duration must be between 1 and 240 minutes.")});
    for (const std::shared_ptr<OtherPeriodLine>& line : others_)
        if (!autoWhole(line->periodNo) || !autoWhole(line->duration) || line->description.trimmed().isEmpty()) {
            // One message covers the whole table, so the search ends at the first incomplete line.
            errors.append({QStringLiteral("otherPeriods"), kAutoFillOthers});
            break;
        }
    const QString perDay = perDay_->text();
    // An empty field passes, because autoConfigBody sends it as 0.
    if (!perDay.trimmed().isEmpty() && !typedNumber(perDay))
        errors.append({QStringLiteral("perDayPeriod"), QStringLiteral("Enter a number")});
    return errors;
}

void TimetableAutoScreen::showErrors(const FieldErrors& errors)
{
    const QString perDay = fieldErrorFor(errors, QStringLiteral("perDayPeriod"));
    // No error for this field clears the one shown before. Errors of the duration and the other
    // periods are not marked at their fields here.
    perDay_->setErrorText(perDay.isEmpty() ? std::nullopt : std::optional<QString>(perDay));
}

void TimetableAutoScreen::pressApply()
{
    if (!criteria_.campusId) {
        showSnack(this, QStringLiteral("Campus is not Selected"), true);
        return;
    }
    // Before the settings have arrived the fields hold starting texts or another campus's values,
    // so a proposal from them would be wrong. The press is ignored without a message.
    if (!config_->isLoaded() || config_->isBusy())
        return;
    const FieldErrors errors = refusal();
    // Called with an empty list as well, which takes away an error left by an earlier press.
    showErrors(errors);
    if (!errors.isEmpty()) {
        showSnack(this, errors.first().second, true);
        return;
    }
    runDetached(table_->load());
}

Json TimetableAutoScreen::proposalBody() const
{
    Json rows = Json::array();
    // Without a proposal the rows are an empty array, so the body keeps the same shape.
    if (proposal_)
        for (const Json& proposed : *proposal_) {
            Json row = Json::object();
            // Only these nine keys are sent. What the table shows besides them, such as className,
            // sectionName and staffName, stays on the page.
            for (const char* key : {"campusId", "classId", "sectionId", "subjectId", "staffId", "period", "subjectName",
                                    "timeFrom", "timeTo"})
                row[key] = member(proposed, key);
            rows.push_back(std::move(row));
        }
    // The key "rows" is read again by the send and readBack.records of proposalOptions, so the
    // three must keep the same name.
    return Json{{"rows", rows}};
}

}  // namespace zorvane
