#include "features/admin/attendance/ticked_attendance_screen.h"

#include "core/endpoints/attendance_api.h"
#include "core/http/errors.h"
#include "core/models/json_values.h"
#include "features/admin/attendance/attendance_mark_parts.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"

#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

TickedAttendanceScreen::TickedAttendanceScreen(Marked marked, Texts texts, QWidget* parent)
    : QWidget(parent), marked_(marked), texts_(std::move(texts))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(texts_.title);
    column->addWidget(page);

    auto* form = new QWidget;
    auto* grid = new FormGrid(form);
    auto* pickerBox = new QWidget;
    pickerHolder_ = new QVBoxLayout(pickerBox);
    pickerHolder_->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(pickerBox, FormSpan::Full);
    const QDateTime now = QDateTime::currentDateTime();
    date_ = new DateBox(QStringLiteral("Date"), 200);
    date_->setValue(now.date());
    connect(date_, &DateBox::changed, this, [this](QDate value) { date_->setValue(value); });
    grid->addWidget(date_);
    time_ = new TimeBox(QTime(now.time().hour(), now.time().minute()));
    connect(time_, &TimeBox::changed, this, [this](QTime value) { time_->setValue(value); });
    grid->addWidget(time_);
    search_ = new SearchButton(QStringLiteral("Search"), [this] {
        sayCount_ = true;
        runDetached(search());
    });
    page->addChild(new SectionCard(QStringLiteral("Select Criteria"), form, search_));

    error_ = dangerText(nullptr);
    page->addChild(error_);

    list_ = new AttendanceMarkList(texts_.headers, QStringLiteral("Choose the date and press Search."));
    connect(list_, &AttendanceMarkList::saveRequested, this, [this] { runDetached(save()); });
    page->addChild(new SectionCard(texts_.listTitle, list_));
}

void TickedAttendanceScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    AdminApi* shellApi = apiOf(this);
    if (!shellApi)
        return;
    api_ = *shellApi;
    picker_ = new CriteriaPicker(*api_, campusesOf(this), criteria_, [] {}, CriteriaPicker::Options{});
    pickerHolder_->addWidget(picker_);
    runDetached(loadTypes());
}

void TickedAttendanceScreen::showError(std::optional<QString> text)
{
    error_->setText(text.value_or(QString()));
    error_->setVisible(text.has_value());
}

QCoro::Task<void> TickedAttendanceScreen::loadTypes()
{
    Alive<TickedAttendanceScreen> self(this);
    AdminApi api = *api_;
    const bool staff = marked_ == Marked::Staff;
    JsonRows types;
    std::optional<QString> failure;
    try {
        if (staff)
            types = co_await api.attendance().staffAttendanceTypes();
        else
            types = co_await api.attendance().studentAttendanceTypes();
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!self)
        co_return;
    if (failure)
        showError(failure);
    else
        list_->setTypes(types);
}

void TickedAttendanceScreen::showRows()
{
    std::vector<GridTable::Row> lines;
    for (const Json& row : *rows_) {
        GridTable::Row line;
        for (const char* key : texts_.keys)
            line.push_back(asText(member(row, key)));
        lines.push_back(std::move(line));
    }
    list_->setLines(std::move(lines));
}

void TickedAttendanceScreen::setSearching(bool on)
{
    searching_ = on;
    search_->setBusy(on);
}

void TickedAttendanceScreen::setSaving(bool on)
{
    saving_ = on;
    list_->setSaving(on);
}

QCoro::Task<void> TickedAttendanceScreen::search()
{
    // Only a press of Search says what it found, not a reload after a save.
    const bool sayCount = std::exchange(sayCount_, false);
    // Without a campus there is nothing to list, and nothing to say.
    if (!api_ || searching_ || !criteria_.campusId)
        co_return;
    const qint64 campus = *criteria_.campusId;
    const QDate date = date_->value();
    const bool staff = marked_ == Marked::Staff;
    const auto ticket = serial_.next();
    setSearching(true);
    showError(std::nullopt);
    list_->clearTicks();
    Alive<TickedAttendanceScreen> self(this);
    AdminApi api = *api_;
    JsonRows rows;
    std::optional<QString> failure;
    try {
        if (staff)
            rows = co_await api.attendance().staffRows(date, campus);
        else
            rows = co_await api.attendance().selectedClassRows(date, campus);
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!self || !serial_.isLatest(ticket))
        co_return;
    if (failure) {
        showError(failure);
    } else {
        rows_ = std::move(rows);
        listedCampus_ = campus;
        showRows();
    }
    setSearching(false);
    if (sayCount && !failure)
        sayFound(this, std::int64_t(rows_->size()));
}

QCoro::Task<void> TickedAttendanceScreen::save()
{
    if (!api_ || !rows_ || !listedCampus_ || saving_)
        co_return;
    if (list_->ticks().isEmpty()) {
        showSnack(this, texts_.noneTicked, true);
        co_return;
    }
    if (!list_->chosenType()) {
        showSnack(this, QStringLiteral("Choose the attendance type."), true);
        co_return;
    }
    const bool staff = marked_ == Marked::Staff;
    Json ids = Json::array();
    for (int position : list_->ticks())
        ids.push_back(asInt(member(rows_->at(std::size_t(position)), "id")));
    Json body = Json::object();
    body["date"] = ymd(date_->value()).toStdString();
    body["time"] = attendanceClock(time_->value()).toStdString();
    if (!staff)
        body["campusId"] = *listedCampus_;
    body["typeId"] = *list_->chosenType();
    body[staff ? "staffIds" : "classSectionIds"] = ids;
    Alive<TickedAttendanceScreen> self(this);
    const AdminApi api = *api_;
    const ServerAction action = [api, body, staff]() -> QCoro::Task<void> {
        AdminApi local = api;
        if (staff) {
            const QString path = QStringLiteral("attendance/staff");
            co_await local.put(path, body);
        } else {
            const QString path = QStringLiteral("attendance/selected-classes");
            co_await local.post(path, body);
        }
    };
    const auto busy = [self](bool on) {
        if (self)
            self->setSaving(on);
    };
    GuardOptions options;
    options.done = texts_.saved;
    // Held on a lost answer until the list has been read again.
    options.recheck = recheckThrough(this, &TickedAttendanceScreen::search, error_);
    const bool saved = co_await guarded(this, busy, action, options);
    if (saved && self)
        co_await search();
}

}  // namespace zorvane
