/*
 * Fetches the dashboard's extra figures with one request, reads them into display data and shows
 * them as cards, bars, a session meter, a chart and tables. DashboardExtrasData::fromJson does its
 * reading before a widget is built, so the view works with finished texts and numbers. Missing
 * lists and objects read as empty, and the view leaves out a section that has nothing to show.
 * DashboardExtras shows one part at a time, either loading, content or failure, and numbers its
 * requests so that an outdated answer is dropped.
 */
#include "features/admin/dashboard_extras.h"

#include "core/models/json_values.h"
#include "core/http/errors.h"
#include "core/http/query_map.h"
#include "shared/admin_ui/bar_chart_card.h"
#include "shared/admin_ui/dashboard_pieces.h"
#include "shared/admin_ui/flow_layout.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/line_list.h"

#include <QBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace zorvane {

using dashboard::kChartHeight;
using dashboard::kPanelPadding;
using dashboard::kSectionAbove;
using dashboard::kSectionBelow;
using dashboard::usLocale;

// Grouping signs and month names stay the same whatever language the computer is set to. The
// locale is built on the first call and lasts until the program ends, so callers may keep the
// reference.
const QLocale& dashboard::usLocale()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

namespace {

constexpr int kBarLabelWidth = 96;
constexpr int kMeterHeight = 10;
constexpr int kMeterGap = 12;
constexpr int kStatGap = 24;
constexpr int kSpinnerAbove = 24;
constexpr int kSpinnerWidth = 120;
constexpr int kMessageGap = 8;
constexpr std::size_t kAttendanceColor = 1;  // the chart palette's second colour
constexpr std::size_t kSessionColor = 3;     // the chart palette's fourth colour

// The objects of the list under key; a missing key, or a value that is not a list, gives
// none, and elements that are not objects are skipped.
std::vector<const Json*> objectsOf(const Json& data, const char* key)
{
    // The pointers lead into the answer's own elements, so they are good only while data is alive
    // and unchanged.
    std::vector<const Json*> result;
    const Json& list = member(data, key);
    if (!list.is_array())
        return result;
    for (const Json& element : list)
        if (element.is_object())
            result.push_back(&element);
    return result;
}

// A member as a table cell: "" when missing or null, else its text form.
QString cell(const Json& row, const char* key) { return asText(member(row, key)); }

QString joinedClass(const Json& row)
{
    // The trim removes the joining space when one part is missing: "Five" without a section gives
    // "Five", not "Five ".
    return (cell(row, "className") + QStringLiteral(" ") + cell(row, "sectionName")).trimmed();
}

// A session figure: a number, or a text read as one; anything else 0.
double sessionNumber(const Json& session, const char* key) { return asNum(member(session, key)); }

// A date of the session line, "dd MMM yyyy" of its own fields; "" when absent or unreadable.
QString sessionDate(const Json& session, const char* key)
{
    const auto date = writtenDay(member(session, key));
    // The fifth of March 2024 gives "05 Mar 2024".
    return date ? usLocale().toString(*date, QStringLiteral("dd MMM yyyy")) : QString();
}

// The digits are not grouped: 1234.5 gives "1235", where groupedNumber would write "1,235".
QString roundedText(double value) { return QString::number(roundHalfAway(value)); }

// A figure in plain digits.
QString plainCount(const Json& data, const char* key) { return QString::number(asInt(member(data, key))); }

}  // namespace

// ---- Numbers -----------------------------------------------------------------------------

std::int64_t roundHalfAway(double value) { return truncInt(std::round(value)); }

QString groupedNumber(std::int64_t value) { return usLocale().toString(qlonglong(value)); }

// Rounds to whole units in integers, halves away from zero, whereas feeAmount cuts the cents off.
QString roundedGrouped(Money value)
{
    const std::int64_t cents = value.cents();
    // Integer division cuts towards zero, so a negative amount is mirrored, rounded as a positive
    // one and negated again. 1250 cents give 1300 / 100 = 13 and -1250 give -13, while 1249 give
    // 1299 / 100 = 12.
    return groupedNumber(cents < 0 ? -((50 - cents) / 100) : (cents + 50) / 100);
}

// ---- Reading the answer ------------------------------------------------------------------

QString feeAmount(const Json& value)
{
    // Cut to its whole part; an amount the client cannot hold shows as 0.
    return groupedNumber(Money::of(value).value_or(Money()).cents() / 100);
}

// Adds up the rows that share a class name and keeps the classes in the order in which they first
// appear. The rows Five 20, Six 15, Five 10 give Five 30 and Six 15. The hash only remembers each
// name's place in the list, because it has no order of its own. Rows without a name are summed
// together under an empty one.
std::vector<std::pair<QString, double>> classStrength(const Json& data)
{
    std::vector<std::pair<QString, double>> totals;
    QHash<QString, std::size_t> placeOf;
    for (const Json* row : objectsOf(data, "classStrength")) {
        const QString name = cell(*row, "className");
        const auto value = double(asInt(member(*row, "value")));
        const auto it = placeOf.constFind(name);
        if (it == placeOf.constEnd()) {
            // The size before the append is the index the new entry will get; with these two steps
            // swapped, each place would be one too high.
            placeOf.insert(name, totals.size());
            totals.emplace_back(name, value);
        } else {
            totals[*it].second += value;
        }
    }
    return totals;
}

SessionFigures sessionFigures(const Json& session)
{
    const double total = sessionNumber(session, "total");
    const double remaining = sessionNumber(session, "remaining");
    // A session whose length is not known (0 days, or not a sensible number) has no elapsed
    // part: the meter stays empty instead of claiming the whole session has passed.
    double elapsed = 0;
    double fraction = 0;
    // This also guards the division below against a total of zero.
    if (std::isfinite(total) && total > 0) {
        // With 300 days in total and 120 remaining, 180 have elapsed and the fraction is 0.6. If
        // 320 remain, the -20 is raised to 0; if -5 remain, the 305 is lowered to 300 and the
        // meter is full. A remaining figure that is not a number counts as 0, since clamp cannot
        // bound it.
        elapsed = std::clamp(total - (std::isnan(remaining) ? 0.0 : remaining), 0.0, total);
        fraction = elapsed / total;
    }
    SessionFigures f;
    f.dates = sessionDate(session, "start") + QStringLiteral(" to ") + sessionDate(session, "end");
    f.fraction = fraction;
    f.elapsed = roundedText(elapsed) + QStringLiteral(" days");
    f.remaining = roundedText(remaining) + QStringLiteral(" days");
    f.holidays = roundedText(sessionNumber(session, "holidays"));
    f.working = roundedText(sessionNumber(session, "working"));
    return f;
}

bool AttendanceTrend::shown() const
{
    // Missing days and zeroes alone do not make a trend: null, 0, 0 is not shown, while null, 0,
    // 85 is. Each value is tested for presence before it is read, and an empty list gives false.
    return std::any_of(values.begin(), values.end(), [](const auto& v) { return v && *v > 0; });
}

AttendanceTrend attendanceTrend(const Json& data)
{
    AttendanceTrend trend;
    const Json& object = member(data, "attendanceTrend");
    // The empty trend returned here makes shown() false, so the view leaves the chart out.
    if (!object.is_object())
        return trend;
    if (const Json& labels = member(object, "labels"); labels.is_array())
        for (const Json& label : labels)
            trend.labels << asText(label);
    // An entry that is not a number keeps its place as a missing value. Dropping it would move
    // each later value under the label of an earlier day.
    if (const Json& values = member(object, "data"); values.is_array())
        for (const Json& value : values)
            trend.values.push_back(value.is_number() ? std::optional<double>(value.get<double>()) : std::nullopt);
    return trend;
}

// In this and the next three functions the cells stand in the order of the headers that
// DashboardExtrasView gives the table; a change to one side needs the same change on the other.
QList<QStringList> feeByMonthRows(const Json& data)
{
    QList<QStringList> rows;
    for (const Json* row : objectsOf(data, "feeByMonth"))
        rows << QStringList{cell(*row, "label"), feeAmount(member(*row, "total")), feeAmount(member(*row, "received")),
                            feeAmount(member(*row, "balance"))};
    return rows;
}

QList<QStringList> feeDefaulterRows(const Json& data)
{
    QList<QStringList> rows;
    for (const Json* row : objectsOf(data, "feeDefaulters"))
        rows << QStringList{cell(*row, "name"), joinedClass(*row), feeAmount(member(*row, "balance"))};
    return rows;
}

QList<QStringList> pendingLeaveRows(const Json& data)
{
    QList<QStringList> rows;
    // These dates are shown as the answer writes them, unlike the session's, which sessionDate
    // formats.
    for (const Json* row : objectsOf(data, "pendingLeaves"))
        rows << QStringList{cell(*row, "name"), cell(*row, "dateFrom"), cell(*row, "dateTo"), cell(*row, "days")};
    return rows;
}

QList<QStringList> libraryOverdueRows(const Json& data)
{
    QList<QStringList> rows;
    for (const Json* row : objectsOf(data, "libraryOverdue"))
        rows << QStringList{cell(*row, "bookTitle"), cell(*row, "studentName"), cell(*row, "dueDate"),
                            cell(*row, "daysOverdue")};
    return rows;
}

// loadDashboardWidgets passes this to getMapRead as the reader of the answer. The result copies
// what it needs into texts and numbers, so it does not depend on the JSON afterwards.
DashboardExtrasData DashboardExtrasData::fromJson(const Json& data)
{
    DashboardExtrasData read;
    read.classes = plainCount(data, "classes");
    read.scholarships = plainCount(data, "scholarships");
    read.studentsPresent = plainCount(data, "studentsPresent");
    read.studentsOnLeave = plainCount(data, "studentsOnLeave");
    read.staffOnLeave = plainCount(data, "staffOnLeave");
    read.strength = classStrength(data);
    // Without a session object the member stays unset, which the view takes as the sign to leave
    // the section out.
    if (const Json& session = member(data, "session"); session.is_object())
        read.session = sessionFigures(session);
    read.trend = attendanceTrend(data);
    read.feeByMonth = feeByMonthRows(data);
    read.feeDefaulters = feeDefaulterRows(data);
    read.pendingLeaves = pendingLeaveRows(data);
    read.libraryOverdue = libraryOverdueRows(data);
    return read;
}

// The API is taken by value, so the coroutine's frame owns it for as long as the request runs.
QCoro::Task<DashboardExtrasData> loadDashboardWidgets(AdminApi api, std::optional<qint64> campusId)
{
    std::optional<QueryMap> query;
    // Without a campus the query stays unset altogether, rather than carrying an empty campusId.
    if (campusId)
        query = QueryMap{{QStringLiteral("campusId"), QString::number(*campusId)}};
    QString path = QStringLiteral("dashboard/widgets");
    co_return co_await api.getMapRead<DashboardExtrasData>(std::move(path), &DashboardExtrasData::fromJson,
                                                           std::move(query));
}

// ---- SessionMeter ------------------------------------------------------------------------

SessionMeter::SessionMeter(const Json& session, QWidget* parent) : SessionMeter(sessionFigures(session), parent) {}

// The constructor that takes JSON reads it with sessionFigures and then comes here. The body has
// to use figures_, because the parameter has already been moved from.
SessionMeter::SessionMeter(SessionFigures figures, QWidget* parent) : QWidget(parent), figures_(std::move(figures))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kMeterGap);

    dates_ = new QLabel(figures_.dates, this);
    dates_->setTextFormat(Qt::PlainText);
    kit::setText(dates_, TextRole::BodyMedium, ColorRole::Muted);
    column->addWidget(dates_);

    meter_ = new MeterBar(figures_.fraction, AdminTheme::instance().tones().chart[kSessionColor], kMeterHeight, this);
    // The bar holds a fixed colour, so it must be given the new one when the theme changes; the
    // label above names a colour role instead.
    kit::followTheme(meter_, [meter = meter_] { meter->setColor(AdminTheme::instance().tones().chart[kSessionColor]); });
    column->addWidget(meter_);

    auto* statsBox = new QWidget(this);
    auto* flow = new FlowLayout(statsBox, kStatGap, kMeterGap);
    const std::pair<const char*, QString> stats[] = {
        {"Elapsed", figures_.elapsed},
        {"Remaining", figures_.remaining},
        {"Holidays", figures_.holidays},
        {"Working", figures_.working},
    };
    for (const auto& [label, value] : stats) {
        auto* stat = new MiniStat(QString::fromUtf8(label), value, statsBox);
        stats_ << stat;
        flow->addWidget(stat);
    }
    column->addWidget(statsBox);
}

// ---- DashboardExtrasView -----------------------------------------------------------------

DashboardExtrasView::DashboardExtrasView(const Json& data, QWidget* parent)
    : DashboardExtrasView(DashboardExtrasData::fromJson(data), parent)
{
}

// Adds the sections from top to bottom and skips those without data, so sections_ and tables_ list
// only what is really on screen. The data is taken by value so that its lists can be moved into
// the widgets.
DashboardExtrasView::DashboardExtrasView(DashboardExtrasData data, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    addSection(column, QStringLiteral("Classes and leave"));
    auto* figures = new TileGrid({}, 4, 12, this);
    const auto addCard = [&](const char* icon, const char* label, QString value, std::optional<QString> caption,
                             int accent) {
        auto* card = new KpiCard(QString::fromUtf8(icon), QString::fromUtf8(label), std::move(value), std::move(caption),
                                 accent, std::nullopt, figures);
        cards_ << card;
        figures->addTile(card);
    };
    addCard("class", "Classes", data.classes, std::nullopt, 0);
    addCard("workspace_premium", "Scholarships", data.scholarships, std::nullopt, 2);
    addCard("how_to_reg", "Students present today", data.studentsPresent,
            data.studentsOnLeave + QStringLiteral(" on leave"), 1);
    addCard("event_busy", "Staff on leave today", data.staffOnLeave, std::nullopt, 4);
    column->addWidget(figures);

    if (!data.strength.empty()) {
        addSection(column, QStringLiteral("Class-wise student strength"));
        bars_ = new HBarList(std::move(data.strength), kBarLabelWidth);
        // Read by its title, which stands above it.
        bars_->list()->setAccessibleName(QStringLiteral("Class-wise student strength"));
        column->addWidget(new Panel(bars_, QMargins(kPanelPadding, kPanelPadding, kPanelPadding, kPanelPadding), {}, this));
    }

    if (data.session) {
        addSection(column, QStringLiteral("Current session"));
        session_ = new SessionMeter(*data.session);
        column->addWidget(new Panel(session_, QMargins(kPanelPadding, kPanelPadding, kPanelPadding, kPanelPadding), {}, this));
    }

    // Asking shown() matters because a trend of nothing but zeroes still has labels and values,
    // and would draw an empty chart.
    if (const AttendanceTrend& trend = data.trend; trend.shown()) {
        addSection(column, QStringLiteral("Attendance trend (last 14 days, %)"));
        chart_ = new BarChartCard(trend.labels, trend.values, QStringLiteral("%"),
                                  AdminTheme::instance().tones().chart[kAttendanceColor], kChartHeight);
        column->addWidget(new Panel(chart_, QMargins(kPanelPadding, kPanelPadding, kPanelPadding, kPanelPadding), {}, this));
    }

    // The rows come by a reference that is not const, so that they can be moved into the table;
    // the list in data must not be used after its call. The table is given its title directly, so
    // no heading is added with addSection, but the title is still recorded in sections_.
    const auto addTable = [&](const char* title, QStringList headers, QList<QStringList>& rows) {
        if (rows.empty())
            return;
        auto* table = new DashboardTable(QString::fromUtf8(title), std::move(headers), std::move(rows), this);
        tables_ << table;
        sections_ << QString::fromUtf8(title);
        column->addWidget(table);
    };
    addTable("Fee by month", {"Month", "Total", "Received", "Balance"}, data.feeByMonth);
    addTable("Fee defaulters", {"Student", "Class", "Balance"}, data.feeDefaulters);
    addTable("Pending leave approvals", {"Employee", "From", "To", "Days"}, data.pendingLeaves);
    addTable("Library overdue books", {"Book", "Student", "Due", "Days overdue"}, data.libraryOverdue);
}

void DashboardExtrasView::addSection(QVBoxLayout* column, const QString& title)
{
    sections_ << title;
    column->addWidget(new SectionTitle(title, std::nullopt, QMargins(0, kSectionAbove, 0, kSectionBelow), this));
}

// Compares the whole label, with upper and lower case distinct: "Classes" finds its card and
// "classes" gives nullptr.
KpiCard* DashboardExtrasView::card(const QString& label) const
{
    for (KpiCard* card : cards_)
        if (card->label() == label)
            return card;
    return nullptr;
}

// ---- DashboardExtras ---------------------------------------------------------------------

DashboardExtras::DashboardExtras(AdminApi api, std::optional<qint64> campusId, QWidget* parent)
    : QWidget(parent), api_(std::move(api)), campusId_(campusId), layout_(new QVBoxLayout(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    // A QCoro task runs at once up to its first wait, so the spinner is already in place when the
    // constructor returns. That needs layout_, which is why the call comes last.
    runDetached(reload());
}

// Replaces the part on screen with a new one and records the state.
void DashboardExtras::present(State state, QWidget* widget)
{
    state_ = state;
    if (current_) {
        current_->hide();
        // Deletion is put off because the old part may hold the "Retry" button whose click led
        // here; deleting it at once would destroy the button inside its own signal. Hiding it
        // keeps the two parts from showing together.
        current_->deleteLater();
    }
    current_ = widget;
    // These point into the part just replaced. Because they are cleared here, a caller must set
    // its own pointer after present, not before.
    view_ = nullptr;
    message_ = nullptr;
    retry_ = nullptr;
    spinner_ = nullptr;
    layout_->addWidget(widget);
}

// Shows the spinner, sends the request, then shows the content or a message with "Retry". It may
// be called again while an earlier request is still running.
QCoro::Task<void> DashboardExtras::reload()
{
    // When a second reload starts, the first one's ticket is no longer the latest, so its result
    // is dropped even if it arrives last.
    const auto ticket = serial_.next();

    auto* waiting = new QWidget(this);
    auto* waitingColumn = new QVBoxLayout(waiting);
    waitingColumn->setContentsMargins(0, kSpinnerAbove, 0, 0);
    auto* spinner = new QProgressBar(waiting);
    // An equal minimum and maximum of 0 make Qt draw a busy bar that shows no progress value.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedWidth(kSpinnerWidth);
    spinner->setAccessibleName(QStringLiteral("Loading"));
    waitingColumn->addWidget(spinner, 0, Qt::AlignHCenter);
    present(State::Loading, waiting);
    spinner_ = spinner;

    // The object can be destroyed during the wait, so what the request needs is copied first and
    // this pointer tells afterwards whether members may still be touched.
    QPointer<DashboardExtras> alive(this);
    AdminApi api = api_;
    const std::optional<qint64> campusId = campusId_;
    std::optional<DashboardExtrasData> answer;
    QString failure;
    try {
        answer = co_await loadDashboardWidgets(std::move(api), campusId);
    } catch (const std::exception& e) {
        failure = failureText(e);
    } catch (...) {
        failure = kGenericFailure;
    }
    // The pointer has to be tested first, since serial_ belongs to the object that may be gone.
    // The test stands before both outcomes, so a late failure of an older request cannot replace
    // newer content either.
    if (!alive || !serial_.isLatest(ticket))
        co_return;  // the part is gone, or a later request has the say

    if (answer) {
        // Building the view may throw as well. The spinner is still in place then, because present
        // gets only a finished view, and the code below replaces it with the message.
        try {
            auto* view = new DashboardExtrasView(std::move(*answer), this);
            present(State::Content, view);
            view_ = view;
            co_return;
        } catch (const std::exception& e) {
            failure = failureText(e);
        }
    }

    // Reached when the request failed or the view could not be built; in both cases failure holds
    // the text to show.
    auto* row = new QWidget(this);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, kSpinnerAbove, 0, 0);
    line->setSpacing(kMessageGap);
    auto* message = new QLabel(failure, row);
    // Without this QLabel guesses the format, and a failure text that looks like HTML would be
    // drawn as markup.
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    kit::setText(message, TextRole::BodyMedium, ColorRole::Muted);
    line->addWidget(message, 1);
    auto* retry = new QPushButton(QStringLiteral("Retry"), row);
    setButtonKind(retry, ButtonKind::Text);
    // With this object as the connection's context, the handler is disconnected when the object is
    // destroyed.
    connect(retry, &QPushButton::clicked, this, [this] { runDetached(reload()); });
    line->addWidget(retry);
    present(State::Failed, row);
    message_ = message;
    retry_ = retry;
}

}  // namespace zorvane
