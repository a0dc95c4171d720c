/*
 * Lists the staff or the class-sections of a campus for one date and gives the ticked rows one
 * attendance type and time. The constructor builds the form and hands the list its callbacks for
 * reading types and rows and for sending marks; start() later adds the campus picker, which needs
 * the API. search() packs campus and date into a JSON criteria object, the form in which the row
 * reader and the sender take them.
 */
#include "features/admin/attendance/ticked_attendance_screen.h"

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

#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

TickedAttendanceScreen::TickedAttendanceScreen(Marked marked, Texts texts, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(texts.title);
    column->addWidget(page);

    auto* form = new QWidget;
    auto* grid = new FormGrid(form);
    auto* pickerBox = new QWidget;
    pickerHolder_ = new QVBoxLayout(pickerBox);
    pickerHolder_->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(pickerBox, FormSpan::Full);
    // One reading of the clock serves both boxes: two readings around midnight could pair the old
    // date with the new day's time.
    const QDateTime now = FieldClock::now();
    date_ = new DateBox(QStringLiteral("Date"), 200);
    date_->setValue(now.date());
    connect(date_, &DateBox::changed, this, [this](QDate value) { date_->setValue(value); });
    grid->addWidget(date_);
    // Seconds are dropped, so 09:41:37 starts the box at 09:41.
    time_ = new TimeBox(QTime(now.time().hour(), now.time().minute()));
    connect(time_, &TimeBox::changed, this, [this](QTime value) { time_->setValue(value); });
    grid->addWidget(time_);
    search_ = new SearchButton(QStringLiteral("Search"), [this] { search(); });
    page->addChild(new SectionCard(QStringLiteral("Select Criteria"), form, search_));

    const bool staff = marked == Marked::Staff;
    AttendanceMarkList::Options options;
    options.headers = texts.headers;
    options.beforeSearch = QStringLiteral("Choose the date and press Search.");
    // The callbacks hold their own copy of api_ and open it through apiIn when they run, not while
    // the screen is still being built.
    const PageApi shared = api_;
    options.readTypes = [shared, staff]() -> QCoro::Task<JsonRows> {
        AdminApi api = apiIn(shared);
        if (staff)
            co_return co_await api.attendance().staffAttendanceTypes();
        co_return co_await api.attendance().studentAttendanceTypes();
    };
    options.readRows = [shared, staff](Json criteria) -> QCoro::Task<JsonRows> {
        AdminApi api = apiIn(shared);
        const qint64 campus = asInt(member(criteria, "campusId"));
        // Reads back the text search() wrote with ymd(), such as 2025-03-05; both ends must keep
        // the same form.
        const QDate date = QDate::fromString(asText(member(criteria, "date")), Qt::ISODate);
        if (staff)
            co_return co_await api.attendance().staffRows(date, campus);
        co_return co_await api.attendance().selectedClassRows(date, campus);
    };
    // The copy holds pointers, not text: the key strings must outlive the list, as string literals
    // do. Their order must match texts.headers.
    const std::vector<const char*> keys = texts.keys;
    options.line = [keys](const Json& row, const JsonRows&) {
        GridTable::Row line;
        for (const char* key : keys)
            line.push_back(asText(member(row, key)));
        return line;
    };
    // The marks go to the campus listed, for the date and time shown at Save.
    const QPointer<TickedAttendanceScreen> self(this);
    options.send = [shared, self, staff](Json criteria, JsonRows ticked, qint64 type) -> QCoro::Task<void> {
        AdminApi api = apiIn(shared);
        Json ids = Json::array();
        for (const Json& row : ticked)
            ids.push_back(asInt(member(row, "id")));
        Json body = Json::object();
        // The body is complete before the first co_await, so a change in the boxes while the
        // request is under way does not reach it.
        body["date"] = ymd(self ? self->date_->value() : QDate()).toStdString();
        body["time"] = attendanceClock(self ? self->time_->value() : QTime()).toStdString();
        if (!staff)
            body["campusId"] = asInt(member(criteria, "campusId"));
        body["typeId"] = type;
        // Ticked staff rows with ids 4 and 9 go out as "staffIds": [4, 9] by PUT, without a
        // campus; class-sections go out as "classSectionIds" by POST, with their campus.
        body[staff ? "staffIds" : "classSectionIds"] = ids;
        if (staff) {
            const QString path = QStringLiteral("attendance/staff");
            co_await api.put(path, body);
        } else {
            const QString path = QStringLiteral("attendance/selected-classes");
            co_await api.post(path, body);
        }
    };
    options.noneTicked = texts.noneTicked;
    options.saved = texts.saved;
    list_ = new AttendanceMarkList(std::move(options));
    page->addChild(new SectionCard(texts.listTitle, list_));
}

void TickedAttendanceScreen::start()
{
    // The empty callback means that a new campus lists nothing by itself; the rows wait for
    // Search.
    picker_ = new CriteriaPicker(*api_, campusesOf(this), criteria_, [] {}, CriteriaPicker::Options{});
    pickerHolder_->addWidget(picker_);
    list_->start();
}

void TickedAttendanceScreen::search()
{
    // Without a campus there is nothing to list, and nothing to say.
    if (!criteria_.campusId)
        return;
    list_->search(Json{{"campusId", *criteria_.campusId}, {"date", ymd(date_->value()).toStdString()}});
}

}  // namespace zorvane
