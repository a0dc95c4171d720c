/*
 * Builds a message page for one kind of event, the kind deciding the texts, the criteria fields,
 * the columns and the server calls. The constructor lays out the cards and the send editor, and
 * start() later fills in what needs the API. Search copies the chosen criteria into asked_, the
 * loader reads them from there, and once the rows are shown they are copied on to viewed_. A send
 * builds its body from viewed_ and the ticked rows, except the date sheet, which uses the criteria
 * as they stand at the send.
 */
#include "features/admin/messages/event_message_screens.h"

#include "core/endpoints/hr_api.h"
#include "core/endpoints/message_menu_api.h"
#include "core/models/json_values.h"
#include "core/models/money.h"
#include "shared/admin_ui/month_field.h"
#include "shared/admin_ui/campus_drop.h"
#include "shared/admin_ui/row_helpers.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/numbers.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/time_boxes.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

namespace {

constexpr int kEventGap = 10;
constexpr int kEventHeaderGap = 8;
constexpr int kExcludeWidth = 420;

// The texts that tell the members apart.
struct EventTexts {
    // The sets below fill these fields by position, and nearly all are plain strings, so the
    // compiler would not notice two swapped. A field added or moved here must be added or moved in
    // all four sets.
    QString title;
    QString searchLabel;
    QString missing;      // the criteria check
    QString emptyAnswer;  // the snack and the table text after a load that found nothing
    QString countWord;    // after the number of rows found
    QString listTitle;
    QString sendLabel;
    QString hint;         // the table before any load
    QString noneTicked;
    QStringList headers;
};

// All four sets are built on the first call, whatever the kind, and last as long as the program. A
// returned reference therefore stays good, and a lambda need only keep the kind and ask again.
const EventTexts& eventTexts(EventKind kind)
{
    static const EventTexts attendance{
        QStringLiteral("Send Attendance"),
        QStringLiteral("Search"),
        QStringLiteral("Please select campus, class and section."),
        QStringLiteral("No attendance has been marked today for this class."),
        QStringLiteral(" students."),
        QStringLiteral("Attendance List"),
        QStringLiteral("Sent Message"),
        QStringLiteral("Choose the criteria and press Search."),
        QStringLiteral("Please select at least one student before continue"),
        {"Reg. No", "Name", "Father's Name", "Attendance", "Attendance Time", "Mobile"}};
    static const EventTexts issuedFee{
        QStringLiteral("Send Issued Fee"),
        QStringLiteral("View"),
        QStringLiteral("Please select month and campus before continue"),
        QStringLiteral("No fee slips found."),
        QStringLiteral(" fee slips."),
        QStringLiteral("Fee Issued List"),
        QStringLiteral("Send"),
        QStringLiteral("Choose the criteria and press View."),
        QStringLiteral("Please select at least one student to continue."),
        {"Reg. No", "Name", "Father Name", "Campus", "Class", "Section", "Month", "Amount", "Due Date"}};
    static const EventTexts dateSheet{
        QStringLiteral("Send Date Sheet"),
        QStringLiteral("Search"),
        QStringLiteral("Please select exam and campus before continue"),
        QStringLiteral("No datesheet data found"),
        QStringLiteral(" papers."),
        QStringLiteral("Date Sheet"),
        QStringLiteral("Send"),
        QStringLiteral("Choose the criteria and press Search."),
        QString(),
        {"Subject", "Date", "From", "To"}};
    static const EventTexts receivedFee{
        QStringLiteral("Send Receive Fee"),
        QStringLiteral("View"),
        QStringLiteral("Please select month and campus before continue"),
        QStringLiteral("No received fee found."),
        QStringLiteral(" receipts."),
        QStringLiteral("Received Fee List"),
        QStringLiteral("Sent Message"),
        QStringLiteral("Choose the campus and month and press View."),
        QStringLiteral("Please select at least one student to continue."),
        {"Reg. No", "Name", "Class", "Mobile", "Month", "Amount", "Date", "Time"}};
    switch (kind) {
    case EventKind::Attendance: return attendance;
    case EventKind::IssuedFee: return issuedFee;
    case EventKind::ReceivedFee: return receivedFee;
    // The date sheet leaves the switch and is answered below, so there is a return on every path.
    // A new kind without a case of its own would get the date sheet's texts.
    case EventKind::DateSheet: break;
    }
    return dateSheet;
}

QString eventText(const Json& row, const char* key) { return asText(member(row, key)); }

// "Mar, 2024"; "" when the value is not a date.
QString eventMonthShort(const Json& value)
{
    // English names held here, so the text does not follow the locale of the computer.
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::optional<QDate> date = writtenDay(value);
    if (!date)
        return QString();
    // QDate counts months from 1 and the array from 0: for March, month() is 3 and months[2] is
    // "Mar".
    return QLatin1String(months[date->month() - 1]) + QStringLiteral(", ") + QString::number(date->year());
}

// The time of day of a date-time on a 12-hour clock; "" when the value is not a date.
QString eventTimeOf(const Json& value)
{
    const std::optional<WrittenTime> written = writtenTime(value);
    if (!written)
        return QString();
    // Only the hour and minute are passed on; seconds are dropped.
    return clockText(two(written->time.hour()) + u':' + two(written->time.minute()));
}

// The cells of one row of a kind's list.
std::vector<TableCell> eventCells(EventKind kind, const Json& row)
{
    // The cells must stand in the order of the kind's headers in eventTexts() and match them in
    // number, since nothing but position ties a cell to its column.
    switch (kind) {
    case EventKind::Attendance:
        return {eventText(row, "registrationNo"), eventText(row, "studentName"), eventText(row, "fName"),
                eventText(row, "attendanceType"), dmyTime(member(row, "attendanceDate")), eventText(row, "mobile")};
    case EventKind::IssuedFee:
        return {eventText(row, "registrationNo"), eventText(row, "studentName"), eventText(row, "fName"),
                eventText(row, "campusName"), eventText(row, "className"), eventText(row, "sectionName"),
                dateText(member(row, "forMonth")), moneyText(member(row, "total")),
                dateText(member(row, "dueDate"))};
    case EventKind::ReceivedFee:
        // The entry date fills two columns: its day goes under "Date" and its time of day under
        // "Time".
        return {eventText(row, "registrationNo"), eventText(row, "studentName"), eventText(row, "className"),
                eventText(row, "mobileNo"), eventMonthShort(member(row, "forMonth")),
                moneyText(member(row, "received")), dateText(member(row, "entryDate")),
                eventTimeOf(member(row, "entryDate"))};
    case EventKind::DateSheet: break;
    }
    return {eventText(row, "subjectName"), dateText(member(row, "examDate")), eventText(row, "timeFrom"),
            eventText(row, "toTime")};
}

}  // namespace

// The month starts as the first day of the current one: on 17 March, addDays(1 - 17) goes back 16
// days to 1 March. A fee page therefore has a month before the user picks one.
EventMessageScreen::EventMessageScreen(EventKind kind, QWidget* parent)
    : QWidget(parent), kind_(kind), monthValue_(FieldClock::today().addDays(1 - FieldClock::today().day()))
{
    const EventTexts& texts = eventTexts(kind);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(texts.title);
    column->addWidget(page);

    // The order matters: criteriaCard() makes search_, which listCard() hands to the list, and
    // listCard() makes the list and Send button that the sender below works with.
    page->addChild(criteriaCard());
    page->addChild(listCard());

    sending_ = messageSender(this, api_, send_, sendOptions());
    // Rows just viewed hold nothing to send yet; a send names what they were viewed for.
    connect(list_, &RecordList::rowsShown, this, [this] {
        // A search changes asked_ at once, but viewed_ changes only here, when its rows are on
        // screen. Until then a send still names the criteria of the rows viewed before.
        viewed_ = *asked_;
        sending_->startAgain();
    });
}

QWidget* EventMessageScreen::criteriaCard()
{
    const EventKind kind = kind_;
    const EventTexts& texts = eventTexts(kind);
    auto* form = new QWidget;
    auto* grid = new FormGrid(form);
    grid->setMinCellWidth(200);
    if (kind == EventKind::ReceivedFee) {
        // A campus and a month only; the campus is set once the screen knows the user.
        campus_ = new CampusDrop(std::nullopt, CampusDrop::kWidth);
        // The received fee page keeps its campus in campusId_, apart from criteria_, which the
        // picker of the other kinds works with; search() brings the two together.
        connect(campus_, &PickDropdown::changed, this, [this](qint64 id) { campusId_ = id; });
        grid->addWidget(campus_);
    } else {
        // The picker needs the shell's API and campuses: it joins once the screen is shown.
        auto* pickerBox = new QWidget;
        // An empty place in the grid that start() fills with the picker, so the picker lands above
        // the month field although it is made later.
        pickerHolder_ = new QVBoxLayout(pickerBox);
        pickerHolder_->setContentsMargins(0, 0, 0, 0);
        grid->addWidget(pickerBox, FormSpan::Full);
    }
    if (kind == EventKind::IssuedFee || kind == EventKind::ReceivedFee) {
        const QString label = kind == EventKind::IssuedFee ? QStringLiteral("Fee Bill For Month:") : QStringLiteral("Month");
        month_ = new MonthField(label, monthValue_, 200);
        // The chosen month is kept in monthValue_ and also given back to the field, so what the
        // field shows and what the next search asks for agree.
        connect(month_, &MonthField::changed, this, [this](QDate value) {
            monthValue_ = value;
            month_->setValue(value);
        });
        grid->addWidget(month_, FormSpan::Normal);
    }
    search_ = new SearchButton(texts.searchLabel, [this] { search(); });
    return new SectionCard(QStringLiteral("Select Criteria"), form, search_);
}

QWidget* EventMessageScreen::listCard()
{
    const EventKind kind = kind_;
    const EventTexts& texts = eventTexts(kind);
    auto* header = new QWidget;
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(kEventHeaderGap);
    headerRow->addStretch(1);
    if (kind == EventKind::IssuedFee) {
        remarks_ = new QCheckBox(QStringLiteral("Include Issued fee Remarks"));
        // Ticked from the start, so remarks go with an issued fee message unless the user takes
        // the tick off.
        remarks_->setChecked(true);
        headerRow->addWidget(remarks_);
    }
    send_ = new SpinnerButton(texts.sendLabel, QStringLiteral("send_outlined"));
    headerRow->addWidget(send_);

    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);
    RecordList::Options options;
    options.headers = texts.headers;
    options.searchable = false;
    options.paged = false;
    // Until Search is pressed the list says what to choose.
    options.waitText = texts.hint;
    options.emptyText = texts.emptyAnswer;
    // The date sheet goes to a section rather than to ticked rows, so its list has no tick boxes
    // and body() asks for none.
    options.ticks = kind != EventKind::DateSheet;
    // With 25 rows on the attendance page this says "25 students."; with none it gives the same
    // text as the empty table. Only the kind is captured, so the list holds no pointer to the
    // screen here.
    options.foundText = [kind](std::int64_t count) {
        const EventTexts& said = eventTexts(kind);
        return count == 0 ? said.emptyAnswer : QString::number(count) + said.countWord;
    };
    options.loader = loader();
    options.searchButton = search_;
    options.rowBuilder = [kind](const Json& row, int) { return eventCells(kind, row); };
    list_ = new RecordList(std::move(options));
    list_->setObjectName(QStringLiteral("eventList"));
    bodyColumn->addWidget(list_);
    if (kind == EventKind::DateSheet) {
        bodyColumn->addSpacing(kEventGap);
        exclude_ = new QCheckBox(QStringLiteral("Don't Send to these students (put registration no. comma(,) seprated)"));
        bodyColumn->addWidget(exclude_);
        excludeText_ = new AppTextField(QStringLiteral("Registration Nos"));
        excludeText_->setMaximumWidth(kExcludeWidth);
        excludeText_->setVisible(false);
        bodyColumn->addWidget(excludeText_);
        // Hiding the field does not clear it: numbers typed before the box was unticked come back
        // when it is ticked again. body() leaves them out meanwhile.
        connect(exclude_, &QCheckBox::toggled, excludeText_, &QWidget::setVisible);
    }
    return new SectionCard(texts.listTitle, body, header);
}

// The editor keeps these functions, so those that need the screen hold a guarded pointer and
// answer with something empty once the screen is gone.
MessageSendOptions EventMessageScreen::sendOptions()
{
    const EventKind kind = kind_;
    const QPointer<EventMessageScreen> self(this);
    MessageSendOptions sending;
    sending.body = [self] { return self ? self->body() : Json::object(); };
    sending.check = [self]() -> FieldErrors {
        if (!self)
            return {};
        // No rows need to be viewed or ticked for a date sheet, so its refusal rests on the
        // criteria alone, the same test that search() makes.
        if (self->kind_ == EventKind::DateSheet) {
            if (const auto missing = self->criteriaMissing())
                return {{QStringLiteral("criteria"), *missing}};
            return {};
        }
        // Both are needed: the ticks say who gets the message, and viewed_, unset until the first
        // rows are shown, gives the campus and month that go with them.
        if (self->list_->tickedRows().isEmpty() || !self->viewed_)
            return {{QStringLiteral("regNos"), eventTexts(self->kind_).noneTicked}};
        return {};
    };
    // Works from the body alone and not from the screen, so what goes out is what was put together
    // when the send began, even if ticks change meanwhile.
    sending.send = [kind](AdminApi api, Json body) -> QCoro::Task<QString> {
        MessageMenuApi messages = api.messageMenu();
        if (kind == EventKind::DateSheet)
            co_return co_await messages.sendDateSheet(body);
        if (kind == EventKind::ReceivedFee)
            co_return co_await messages.sendReceivedFee(body);
        if (kind == EventKind::IssuedFee)
            co_return co_await messages.sendIssuedFee(body);
        // The attendance call takes a campus and a list of ids instead of a body, so they are read
        // back out of the JSON that body() made.
        QList<qint64> ids;
        for (const Json& id : member(body, "attendanceIds"))
            ids.append(asInt(id));
        const qint64 campusId = asInt(member(body, "campusId"));
        co_return co_await messages.sendAttendanceMessages(campusId, ids);
    };
    // The school writes event messages itself: the check counts today's.
    sending.typedMessage = false;
    return sending;
}

GridTable* EventMessageScreen::table() const { return list_->table(); }

// Called while the screen is still being built, so it only captures. The API and the criteria are
// looked up each time a load runs. The screen itself is not captured; asked_ is shared, which
// keeps the criteria alive for a load that outlasts it.
RecordList::Loader EventMessageScreen::loader() const
{
    const PageApi api = api_;
    const std::shared_ptr<Viewed> asked = asked_;
    const EventKind kind = kind_;
    return RecordList::wholeList([api, asked, kind]() -> QCoro::Task<JsonRows> {
        AdminApi local = apiIn(api);
        MessageMenuApi messages = local.messageMenu();
        // A copy for this load, so a later search that writes to the shared criteria cannot alter
        // it.
        const Viewed viewing = *asked;
        // search() has already refused criteria the kind needs but lacks. A 0 can still stand for
        // the class and section of received fee, which its call does not use.
        const qint64 campus = viewing.criteria.campusId.value_or(0);
        const qint64 classId = viewing.criteria.classId.value_or(0);
        const qint64 section = viewing.criteria.sectionId.value_or(0);
        if (kind == EventKind::ReceivedFee)
            co_return co_await messages.receivedFeeRows(campus, hrMonth(viewing.month));
        if (kind == EventKind::Attendance)
            co_return co_await messages.attendanceRows(campus, classId, section);
        // Here the month comes before the section, and in the date sheet call the exam does. All
        // the ids are plain numbers, so a swapped pair would still compile.
        if (kind == EventKind::IssuedFee)
            co_return co_await messages.issuedFeeRows(campus, classId, hrMonth(viewing.month), section);
        co_return co_await messages.dateSheetRows(campus, classId, viewing.criteria.examHeldId.value_or(0), section);
    });
}

// Run through pageStart_. The picker is made from *api_, so the API has to be there by now.
void EventMessageScreen::start()
{
    if (kind_ == EventKind::ReceivedFee) {
        // Set here as well as on the drop-down, so a search works with the first campus without
        // waiting for the user to change it.
        campusId_ = firstCampus(this);
        campus_->setValue(campusId_);
        return;
    }
    CriteriaPicker::Options options;
    options.showClass = true;
    options.showSection = true;
    options.showExam = kind_ == EventKind::DateSheet;
    // The date sheet sends by the criteria chosen: choosing them is not work to lose.
    const QPointer<EventMessageScreen> self(this);
    // Nothing in this class assigns criteria_: it is handed to the picker, and search(),
    // criteriaMissing() and body() read it.
    picker_ = new CriteriaPicker(*api_, campusesOf(this), criteria_, [self] {
        if (self && self->kind_ == EventKind::DateSheet)
            self->sending_->startAgain();
    }, options);
    pickerHolder_->addWidget(picker_);
    // Taken once more with the picker in place, so the criteria the page opens with do not count
    // as unsaved work.
    if (kind_ == EventKind::DateSheet)
        sending_->startAgain();
}

// Empty when the page may go ahead, otherwise the text to show. Only whether a value is set
// counts, so an id of 0 passes as chosen. The month is not tested because it has a value from the
// start.
std::optional<QString> EventMessageScreen::criteriaMissing() const
{
    if (kind_ == EventKind::ReceivedFee)
        return campusId_ ? std::nullopt : std::optional<QString>(eventTexts(kind_).missing);
    const bool missing = !criteria_.campusId || !criteria_.classId || !criteria_.sectionId
                         || (kind_ == EventKind::DateSheet && !criteria_.examHeldId);
    if (missing)
        return eventTexts(kind_).missing;
    return std::nullopt;
}

void EventMessageScreen::search()
{
    // Search can be pressed before the page has its API; the press then does nothing.
    if (!api_)
        return;
    if (const auto missing = criteriaMissing()) {
        showSnack(this, *missing, true);
        return;
    }
    Viewed asked{criteria_, monthValue_};
    // This page has no picker, so the campus comes from its own drop-down and the rest of the
    // criteria is left unset.
    if (kind_ == EventKind::ReceivedFee) {
        asked.criteria = Criteria{};
        asked.criteria.campusId = campusId_;
    }
    *asked_ = asked;
    // Must come after asked_ is written, because the loader reads the criteria from there when it
    // runs.
    runDetached(list_->startOver());
}

// Serves both as what is sent and as what the editor compares to find unsaved work, so it must
// give an answer at any time, even before rows were viewed.
Json EventMessageScreen::body() const
{
    if (kind_ == EventKind::DateSheet) {
        // The date sheet goes by the criteria chosen now; no rows need to have been viewed.
        const bool excluding = exclude_->isChecked();
        // The numbers go as one string, trimmed at the ends only: " 101, 102 " is sent as "101,
        // 102" and is not split here.
        return Json{{"campusId", criteria_.campusId.value_or(0)},
                    {"classId", criteria_.classId.value_or(0)},
                    {"sectionId", criteria_.sectionId.value_or(0)},
                    {"examHeldId", criteria_.examHeldId.value_or(0)},
                    {"excludeRegNos", (excluding ? excludeText_->text().trimmed() : QString()).toStdString()}};
    }
    // Before the first rows are shown this is an empty set with campus 0. Such a body is not sent,
    // since the check in sendOptions() refuses it.
    const Viewed viewed = viewed_.value_or(Viewed{});
    const qint64 campusId = viewed.criteria.campusId.value_or(0);
    const JsonRows ticked = list_->ticked();
    if (kind_ == EventKind::Attendance) {
        Json ids = Json::array();
        for (const Json& row : ticked)
            ids.push_back(asInt(member(row, "attendanceId")));
        return Json{{"campusId", campusId}, {"attendanceIds", ids}};
    }
    // The fee kinds name students by registration number, as text, where attendance names its
    // records by numeric id.
    Json regNos = Json::array();
    for (const Json& row : ticked)
        regNos.push_back(eventText(row, "registrationNo").toStdString());
    Json body{{"campusId", campusId}, {"month", hrMonth(viewed.month).toStdString()}};
    // Only the issued fee page makes the remarks box; remarks_ is null on the others.
    if (kind_ == EventKind::IssuedFee)
        body["includeRemarks"] = remarks_->isChecked();
    body["regNos"] = regNos;
    return body;
}

}  // namespace zorvane
