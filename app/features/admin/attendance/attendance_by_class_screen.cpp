#include "features/admin/attendance/attendance_by_class_screen.h"

#include "core/endpoints/attendance_api.h"
#include "core/http/errors.h"
#include "core/models/json_values.h"
#include "features/admin/attendance/attendance_mark_parts.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

QString classAttendanceStatus(const Json& row, const JsonRows& types)
{
    const Json& recorded = member(row, "typeId");
    if (recorded.is_null())
        return {};
    const qint64 type = asInt(recorded);  // a number truncated, a text read as a whole number
    for (const Json& candidate : types)
        if (asInt(member(candidate, "id")) == type)
            return asText(member(candidate, "name"));
    return {};
}

AttendanceByClassScreen::AttendanceByClassScreen(bool edit, QWidget* parent) : QWidget(parent), edit_(edit)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(edit ? QStringLiteral("Edit Student Attendance") : QStringLiteral("Attendance By Class"));
    column->addWidget(page);

    auto* form = new QWidget;
    auto* grid = new FormGrid(form);
    // The picker needs the shell's API and campuses: it is put here once the screen is shown.
    auto* pickerBox = new QWidget;
    pickerHolder_ = new QVBoxLayout(pickerBox);
    pickerHolder_->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(pickerBox, FormSpan::Full);
    date_ = new DateBox(QStringLiteral("Date"), 200);
    date_->setValue(QDate::currentDate());
    connect(date_, &DateBox::changed, this, [this](QDate value) { date_->setValue(value); });
    grid->addWidget(date_);
    search_ = new SearchButton(QStringLiteral("Search"), [this] {
        sayCount_ = true;
        runDetached(search());
    });
    page->addChild(new SectionCard(QStringLiteral("Select Criteria"), form, search_));

    error_ = dangerText(nullptr);
    page->addChild(error_);

    QStringList headers{QStringLiteral("Reg No"), QStringLiteral("Name")};
    if (edit_)
        headers << QStringLiteral("Father's Name");
    headers << QStringLiteral("Status");
    list_ = new AttendanceMarkList(headers, QStringLiteral("Choose the class and press Search."));
    connect(list_, &AttendanceMarkList::saveRequested, this, [this] { runDetached(save()); });
    page->addChild(new SectionCard(QStringLiteral("Student Attendances List"), list_));
}

void AttendanceByClassScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    AdminApi* shellApi = apiOf(this);
    if (!shellApi)
        return;
    api_ = *shellApi;
    CriteriaPicker::Options options;
    options.showClass = true;
    options.showSection = true;
    picker_ = new CriteriaPicker(*api_, campusesOf(this), criteria_, [] {}, options);
    pickerHolder_->addWidget(picker_);
    runDetached(loadTypes());
}

void AttendanceByClassScreen::showError(std::optional<QString> text)
{
    error_->setText(text.value_or(QString()));
    error_->setVisible(text.has_value());
}

QCoro::Task<void> AttendanceByClassScreen::loadTypes()
{
    Alive<AttendanceByClassScreen> self(this);
    AdminApi api = *api_;
    JsonRows types;
    std::optional<QString> failure;
    try {
        types = co_await api.attendance().studentAttendanceTypes();
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!self)
        co_return;
    if (failure) {
        showError(failure);
        co_return;
    }
    types_ = std::move(types);
    list_->setTypes(types_);
    // The statuses get their names; what the user has ticked meanwhile stays.
    if (rows_)
        list_->retextLines(lines());
}

std::vector<GridTable::Row> AttendanceByClassScreen::lines() const
{
    std::vector<GridTable::Row> lines;
    for (const Json& row : *rows_) {
        GridTable::Row line{asText(member(row, "registrationNo")), asText(member(row, "name"))};
        if (edit_)
            line.push_back(asText(member(row, "fatherName")));
        line.push_back(classAttendanceStatus(row, types_));
        lines.push_back(std::move(line));
    }
    return lines;
}

void AttendanceByClassScreen::setSearching(bool on)
{
    searching_ = on;
    search_->setBusy(on);
}

void AttendanceByClassScreen::setSaving(bool on)
{
    saving_ = on;
    list_->setSaving(on);
}

QCoro::Task<void> AttendanceByClassScreen::search()
{
    // Only a press of Search says what it found, not a reload after a save.
    const bool sayCount = std::exchange(sayCount_, false);
    if (!api_ || searching_)
        co_return;
    if (!criteria_.classSectionId) {
        showSnack(this, QStringLiteral("Choose the campus, class and section."), true);
        co_return;
    }
    const qint64 classSection = *criteria_.classSectionId;
    const QDate date = date_->value();
    const auto ticket = serial_.next();
    setSearching(true);
    showError(std::nullopt);
    list_->clearTicks();
    Alive<AttendanceByClassScreen> self(this);
    AdminApi api = *api_;
    JsonRows rows;
    std::optional<QString> failure;
    try {
        rows = co_await api.attendance().classAttendanceRows(classSection, date);
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!self || !serial_.isLatest(ticket))
        co_return;
    if (failure) {
        showError(failure);
    } else {
        rows_ = std::move(rows);
        listedClassSection_ = classSection;
        list_->setLines(lines());
    }
    setSearching(false);
    if (sayCount && !failure)
        sayFound(this, std::int64_t(rows_->size()));
}

QCoro::Task<void> AttendanceByClassScreen::save()
{
    if (!api_ || !rows_ || !listedClassSection_ || saving_)
        co_return;
    if (list_->ticks().isEmpty()) {
        showSnack(this, QStringLiteral("Select at least one student."), true);
        co_return;
    }
    if (!list_->chosenType()) {
        showSnack(this, QStringLiteral("Choose the attendance type."), true);
        co_return;
    }
    const qint64 classSection = *listedClassSection_;
    const QDate date = date_->value();
    const qint64 type = *list_->chosenType();
    QList<qint64> admissions;
    for (int position : list_->ticks())
        admissions.append(asInt(member(rows_->at(std::size_t(position)), "admissionId")));
    Alive<AttendanceByClassScreen> self(this);
    const AdminApi api = *api_;
    const ServerAction action = [api, classSection, date, type, admissions]() -> QCoro::Task<void> {
        AdminApi local = api;
        co_await local.attendance().saveClassAttendance(classSection, date, type, admissions);
    };
    const auto busy = [self](bool on) {
        if (self)
            self->setSaving(on);
    };
    GuardOptions options;
    options.done = QStringLiteral("Attendance successfully saved for selected students.");
    // Held on a lost answer until the list has been read again.
    options.recheck = recheckThrough(this, &AttendanceByClassScreen::search, error_);
    const bool saved = co_await guarded(this, busy, action, options);
    if (saved && self)
        co_await search();
}

}  // namespace zorvane
