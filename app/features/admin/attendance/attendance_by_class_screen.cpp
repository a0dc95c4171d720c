/*
 * Puts a card with the class picker and the date above an AttendanceMarkList, and gives that list
 * the functions that read the types and rows, format a line and send the marks. The constructor
 * builds what needs no API; start() then adds the picker and starts the loading of the types.
 * search() packs the chosen class-section and the date into one JSON value, which the list hands
 * back to the read and send functions as their criteria.
 */
#include "features/admin/attendance/attendance_by_class_screen.h"

#include "core/endpoints/attendance_api.h"
#include "core/http/errors.h"
#include "core/models/json_values.h"
#include "features/admin/attendance/attendance_mark_parts.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

// The first type with the recorded id wins. With types 1 "Present" and 2 "Absent", a "typeId" of 2
// or "2" gives "Absent", while 9 or null gives an empty text.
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

AttendanceByClassScreen::AttendanceByClassScreen(bool edit, QWidget* parent) : QWidget(parent)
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
    date_->setValue(FieldClock::today());
    // The picked date is written back to the box, since search() and the save both read it from
    // there.
    connect(date_, &DateBox::changed, this, [this](QDate value) { date_->setValue(value); });
    grid->addWidget(date_);
    search_ = new SearchButton(QStringLiteral("Search"), [this] { search(); });
    page->addChild(new SectionCard(QStringLiteral("Select Criteria"), form, search_));

    AttendanceMarkList::Options options;
    options.headers = QStringList{QStringLiteral("Reg No"), QStringLiteral("Name")};
    if (edit)
        options.headers << QStringLiteral("Father's Name");
    options.headers << QStringLiteral("Status");
    options.beforeSearch = QStringLiteral("Choose the class and press Search.");
    const QPointer<AttendanceByClassScreen> self(this);
    const PageApi shared = api_;
    // The functions hold their own copy of api_ rather than the screen, and ask for the API inside
    // each call, not while the constructor runs. The local AdminApi lives in the coroutine's
    // frame, so it lasts until the awaited request is done.
    options.readTypes = [shared]() -> QCoro::Task<JsonRows> {
        AdminApi api = apiIn(shared);
        co_return co_await api.attendance().studentAttendanceTypes();
    };
    // The criteria come by value because the coroutine may outlive the caller's copy.
    options.readRows = [shared](Json criteria) -> QCoro::Task<JsonRows> {
        AdminApi api = apiIn(shared);
        const qint64 classSection = asInt(member(criteria, "classSectionId"));
        const QDate date = QDate::fromString(asText(member(criteria, "date")), Qt::ISODate);
        co_return co_await api.attendance().classAttendanceRows(classSection, date);
    };
    // The cells must follow the order of the headers above: three columns, or four when editing,
    // with the father's name before the status in both places.
    options.line = [edit](const Json& row, const JsonRows& types) {
        GridTable::Row line{asText(member(row, "registrationNo")), asText(member(row, "name"))};
        if (edit)
            line.push_back(asText(member(row, "fatherName")));
        line.push_back(classAttendanceStatus(row, types));
        return line;
    };
    // The marks go to the class-section listed, for the date shown at Save.
    options.send = [shared, self](Json criteria, JsonRows ticked, qint64 type) -> QCoro::Task<void> {
        AdminApi api = apiIn(shared);
        const qint64 classSection = asInt(member(criteria, "classSectionId"));
        // The class-section comes from the search but the date from the box. If the user searches
        // for 4 March and then moves the box to 5 March, the listed students are marked for 5
        // March.
        const QDate date = self ? self->date_->value() : QDate();
        QList<qint64> admissions;
        for (const Json& row : ticked)
            admissions.append(asInt(member(row, "admissionId")));
        co_await api.attendance().saveClassAttendance(classSection, date, type, admissions);
    };
    options.noneTicked = QStringLiteral("Select at least one student.");
    options.saved = QStringLiteral("Attendance successfully saved for selected students.");
    list_ = new AttendanceMarkList(std::move(options));
    page->addChild(new SectionCard(QStringLiteral("Student Attendances List"), list_));
}

// Each call would add another picker and load the types again, so it is meant to run once. The
// picker gets criteria_, which search() reads, and an empty change callback: choosing a class
// lists nothing until Search is pressed.
void AttendanceByClassScreen::start()
{
    CriteriaPicker::Options options;
    options.showClass = true;
    options.showSection = true;
    picker_ = new CriteriaPicker(*api_, campusesOf(this), criteria_, [] {}, options);
    pickerHolder_->addWidget(picker_);
    list_->start();
}

void AttendanceByClassScreen::search()
{
    // classSectionId is optional and is dereferenced below, so an incomplete choice has to stop
    // here.
    if (!criteria_.classSectionId) {
        showSnack(this, QStringLiteral("Choose the campus, class and section."), true);
        return;
    }
    // The two keys are the ones that the read and send functions in the constructor look up;
    // rename them together.
    list_->search(Json{{"classSectionId", *criteria_.classSectionId}, {"date", ymd(date_->value()).toStdString()}});
}

}  // namespace zorvane
